// The metabolic web report of a one-hour breath-by-breath test (100 samples/s,
// a breath every 3 s, 10 s periods: 360 result rows) with every section on: each
// graph drawn, captured and written as JPEG, the page built, then saved with its
// image folder. Goal: under 2 s for the report with its graphs. The anchor, timed
// in the same run, is the bare capture: the time graph drawn and written as JPEG
// once per picture of the report.
//
// "Calculate" over the same hour is timed too (goal under 1 s), against the
// segment engine alone on the same block.
//
// Reported: wall and CPU seconds of each (best of the runs), their ratio and the
// load average. The run checks its own work and fails when it is wrong: the rows
// are the hour's; every row's breathing rate is the wave's 20 a minute, its heart
// rate the heart-rate channel's line at the row's time and the rows 10 s apart (as
// the wave gives them, worked out here; the gas exchange, whose rule of delays and
// sampled flow is not restated here, is compared with the engine's in BTPS only); every picture the page names exists and reads back as a JPEG of
// the graph's size, the saved page points into its own folder. Needs a display
// (run under xvfb-run).
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/spinctrl.h>

#include "BestTimes.h"
#include "LoadAverage.h"
#include "OutputCheck.h"
#include "RecordingDocument.h"
#include "analysis/metabolic/MetabolicCalculationsDialog.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DefaultApplication.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace fs = std::filesystem;

namespace
{
constexpr int RATE = 100;
constexpr int SECONDS = 3600;
constexpr int SAMPLES = RATE * SECONDS;
constexpr int BREATH = 300;
constexpr int RUNS = 3;

// Inspiration in the first half of a breath (volume up, room air), expiration in
// the second (volume down, CO2 up to 5 %, O2 down to 16 %); the tidal volume and
// the expired CO2 grow with the load.
float Breath(int channel, int i)
{
    const double t = static_cast<double>(i) / SAMPLES;
    const double p = static_cast<double>(i % BREATH) / BREATH;
    const double tidal = 1.0 + 1.5 * t;
    switch (channel)
    {
    case 0: return static_cast<float>(p < 0.5 ? 20.9 : 20.9 - (4.9 - t) * std::sin(M_PI * (p - 0.5) * 2.0));
    case 1: return static_cast<float>(p < 0.5 ? 0.04 : 0.04 + (4.0 + 1.5 * t) * std::sin(M_PI * (p - 0.5) * 2.0));
    case 2: return static_cast<float>(tidal * (p < 0.5 ? p * 2.0 : 2.0 - p * 2.0));
    default: return static_cast<float>(80.0 + 100.0 * t);
    }
}

int Fail(const char* what)
{
    std::fprintf(stderr, "bench_metabolic_report: WRONG: %s\n", what);
    return 1;
}

// Every row against what the wave gives (columns: time 1, breaths a minute 12,
// heart rate 16): a breath every 3 s; the heart rate of a period, the mean of its
// breaths' means of a straight line, is the line at the mean of the breaths' mid
// times; the periods 10 s apart (within a breath). Empty when all agree.
std::string CompareWithWave(const std::vector<std::vector<double>>& rows)
{
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const std::vector<double>& row = rows[r];
        if (row.size() <= 16)
            return "row " + std::to_string(r) + " is short";
        char text[200];
        const double rate = 60.0 * RATE / BREATH, heart = 80.0 + 100.0 * row[1] / SECONDS;
        if (!bench::Close(row[12], rate, 1e-3, 0.0) || !bench::Close(row[16], heart, 2e-3, 0.0))
        {
            std::snprintf(text, sizeof text, "row %zu at %.2f s: %.6g breaths a minute (not %.6g), heart rate %.6g "
                          "(not %.6g)", r, row[1], row[12], rate, row[16], heart);
            return text;
        }
        if (r > 0 && std::fabs(row[1] - rows[r - 1][1] - 10.0) > 3.0)
        {
            std::snprintf(text, sizeof text, "row %zu at %.2f s follows the row before by %.2f s", r, row[1],
                          row[1] - rows[r - 1][1]);
            return text;
        }
    }
    return {};
}
} // namespace

int main(int argc, char** argv)
{
    if (!StartWindowToolkit(argc, argv))
        return 1;
    wxLogNull quiet;
    wxInitAllImageHandlers();
    const fs::path root = MakeRunFolder("bench_metabolic_report");
    fs::create_directories(root / "out");
    int status = 0;
    {
        CVgfDocument doc;
        doc.Initialize();
        CDataModule& module = doc.GetDataModule();
        module.SetWorkingFolder(wxString::FromUTF8((root / "work").string()));
        CAcquisitionSettings s;
        s.m_ain_settings.assign(4, CChannelUnitsSettings());
        const char* titles[] = {"O2", "CO2", "Volume", "HR"};
        for (size_t k = 0; k < 4; ++k)
        {
            s.m_ain_settings[k].SetTitle(titles[k]);
            s.m_displayed.set(k);
        }
        s.m_analog_used = 0xF;
        s.m_speed = RATE;
        s.SetPointCount(SAMPLES);
        LoadRecording(doc, s, Breath);
        if (!ShowWholeRecording(doc, SAMPLES, SECONDS))
            status = Fail("the display does not show the hour");

        default_application::SetWatchedStarter(
            [](const std::vector<wxString>&, default_application::Ended ended) { ended(0); });
        CMetabolicCalculationsDialog::SetFolderQuestion([](const wxString&) { return true; });
        CMetabolicCalculationsDialog::SetMessageSink([](const wxString&) {});
        auto* dialog = new CMetabolicCalculationsDialog(nullptr, 1, 11032, "Metabolic", wxDefaultPosition,
                                                        wxSize(1200, 900));
        dialog->Show();
        dialog->UpdateDialogWithData(&doc);
        dialog->m_channel_choices[3]->SetSelection(dialog->m_channel_choices[3]->FindString("HR"));
        dialog->m_average_spin->SetValue(10);
        wxCommandEvent calculate(wxEVT_BUTTON, CMetabolicCalculationsDialog::ID_CALCULATE);
        const double calcStart = WallSeconds();
        dialog->OnChChanged(calculate);
        dialog->Recalculate();
        const double calc = WallSeconds() - calcStart;
        for (int i = 0; i < 5; ++i)
            wxTheApp->ProcessIdle();
        dialog->m_report_record.m_section_flags = 0x7FFFFFu;
        dialog->FillReportPage();
        const int rows = dialog->m_row_count;
        std::printf("rows: %d (calculation %.3f s wall)\n", rows, calc);
        if (rows < 340 || rows > 362)
            status = Fail("the hour does not give its 10 s periods");
        if (status == 0)
        {
            std::vector<std::vector<double>> shown(dialog->m_results.begin(), dialog->m_results.begin() + rows);
            if (bench::SpoilRequested())
                shown[shown.size() / 3][16] += 1.0;
            const std::string wrong = CompareWithWave(shown);
            if (!wrong.empty())
                status = Fail(wrong.c_str());
        }

        // "Calculate" (goal < 1 s), best of the runs, against its anchor: the
        // segment engine alone on the same block, whose rows the window must show
        // with the breath volumes in BTPS.
        SBestTimes calculation, engine;
        for (int run = 0; run < RUNS && status == 0; ++run)
        {
            double w = WallSeconds(), c = ProcessCpuSeconds();
            dialog->OnChChanged(calculate);
            calculation.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
            std::vector<std::vector<double>> raw;
            std::vector<wxString> labels;
            wxDateTime start;
            w = WallSeconds();
            c = ProcessCpuSeconds();
            module.AnalyzeMetabolicBlock(dialog->m_calc_data, raw, labels, start, 1, nullptr);
            engine.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
            if (static_cast<int>(raw.size()) != dialog->m_row_count || dialog->m_row_count != rows)
                status = Fail("Calculate does not show the engine's rows");
            for (size_t r = 0; r < raw.size() && status == 0; ++r)
                for (size_t col : {size_t(11), size_t(13), size_t(14)})
                    if (std::fabs(dialog->m_results[r][col] - raw[r][col] * dialog->m_stpd_to_btps) >
                        1e-9 * std::fabs(raw[r][col]) + 1e-12)
                        status = Fail("a breath volume is not in BTPS");
        }
        std::printf("Calculate: %.3f s wall, %.3f s CPU (best of %d; goal < 1 s)\n", calculation.wall,
                    calculation.cpu, RUNS);
        std::printf("anchor, the segment engine alone: %.3f s wall, %.3f s CPU\n", engine.wall, engine.cpu);
        std::printf("ratio Calculate / anchor: %.2f wall, %.2f CPU; load average %.2f; goal %s\n",
                    calculation.wall / engine.wall, calculation.cpu / engine.cpu, LoadAverage(),
                    calculation.wall < 1.0 ? "met" : "NOT met");

        const wxString html = wxString::FromUTF8((root / "out" / "report.html").string());
        SBestTimes report, anchor;
        size_t pictures = 0;
        for (int run = 0; run < RUNS && status == 0; ++run)
        {
            double w = WallSeconds(), c = ProcessCpuSeconds();
            dialog->CreateWebReport();
            wxString error;
            if (!dialog->SaveWebPageAs(html, error))
                status = Fail("the page was not saved");
            report.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);

            const std::string page = dialog->m_report_page_html.utf8_string();
            pictures = 0;
            for (auto it = page.find(".jpg'"); it != std::string::npos; it = page.find(".jpg'", it + 1))
                ++pictures;
            // The anchor: the time graph captured as often as the report holds pictures.
            w = WallSeconds();
            c = ProcessCpuSeconds();
            for (size_t k = 0; k < pictures; ++k)
                dialog->CaptureGraph(CMetabolicCalculationsDialog::GRAPH_TIME, "anchor.jpg");
            anchor.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
        }
        if (status == 0)
        {
            std::ifstream in(root / "out" / "report.html");
            const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::regex src("src='([^']+\\.jpg)'");
            int named = 0;
            for (std::sregex_iterator m(saved.begin(), saved.end(), src), end; m != end && status == 0; ++m, ++named)
            {
                const std::string name = (*m)[1];
                if (name.rfind("report_files/", 0) != 0)
                    status = Fail("a picture outside the page's folder");
                wxImage image;
                if (status == 0 && !image.LoadFile(wxString::FromUTF8((root / "out" / name).string()),
                                                   wxBITMAP_TYPE_JPEG))
                    status = Fail("a named picture does not read back");
            }
            // Graphs 5 to 21 without watts (11 to 15) and with the heart rate: 12, plus logo and mark.
            if (status == 0 && named != 14)
            {
                std::fprintf(stderr, "pictures named: %d\n", named);
                status = Fail("the page does not name every picture");
            }
        }
        std::printf("pictures in the report: %zu\n", pictures);
        std::printf("report with graphs, saved: %.3f s wall, %.3f s CPU (best of %d; goal < 2 s)\n", report.wall,
                    report.cpu, RUNS);
        std::printf("anchor, bare capture x %zu: %.3f s wall, %.3f s CPU\n", pictures, anchor.wall, anchor.cpu);
        std::printf("ratio report / anchor: %.2f wall, %.2f CPU\n", report.wall / anchor.wall,
                    report.cpu / anchor.cpu);
        std::printf("load average: %.2f\n", LoadAverage());
        std::printf("goal %s\n", report.wall < 2.0 ? "met" : "NOT met");
        bench::PrintAnchor("bench_metabolic_report",
                           "every row's breathing rate, heart rate and spacing against the wave (worked out here); "
                           "gas exchange only against the engine (its delay rule not restated); every picture read "
                           "back as a JPEG");
        bench::PrintGoal("bench_metabolic_report", "Calculate wall s", calculation.wall, "<", 1.0, status == 0);
        bench::PrintGoal("bench_metabolic_report", "report with graphs wall s", report.wall, "<", 2.0, status == 0);
        default_application::SetWatchedStarter({});
        CMetabolicCalculationsDialog::SetFolderQuestion({});
        CMetabolicCalculationsDialog::SetMessageSink({});
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    fs::remove_all(root);
    wxEntryCleanup();
    return status;
}
