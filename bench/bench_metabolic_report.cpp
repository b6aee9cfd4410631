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
// the wave gives them, worked out here); every row's gas exchange (VO2, VCO2, per
// kilogram, RER, REE, METs, O2 minimum, CO2 maximum, tidal volume, breathing rate,
// inspired and expired volumes per minute, fat, carbohydrate and energy) against
// the documented breath-by-breath rule restated here in plain loops over the same
// samples (breaths between the CO2 peaks, the O2 lag, the aligned windows, the
// analyser's sampled flow, the nitrogen correction, Lusk's table), the volumes
// in BTPS (the documented 1.2104 without a barometric pressure); every picture the
// page names exists and reads back as a JPEG of the graph's size, the saved page
// points into its own folder. Needs a display (run under xvfb-run).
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
// The settings the rule reads: FiO2, FiCO2, averaging time, weight, analyser flow.
struct SGasSettings
{
    double fio2, fico2, averaging, weight, analyserFlow;
};

// The breath-by-breath rule as documented, in plain loops over the wave's samples:
// one row a closed period, its columns laid out as the window shows them (volumes
// 11, 13 and 14 in BTPS).
std::vector<std::vector<double>> RestatedGasExchange(const SGasSettings& g)
{
    static const double LUSK[31] = {4.686, 4.690, 4.702, 4.714, 4.727, 4.739, 4.751, 4.764, 4.776, 4.788, 4.801,
                                    4.813, 4.825, 4.838, 4.850, 4.862, 4.875, 4.887, 4.899, 4.911, 4.924, 4.936,
                                    4.948, 4.961, 4.973, 4.985, 4.998, 5.010, 5.022, 5.035, 5.047};
    constexpr double BTPS = 1.2104;
    const int64_t N = SAMPLES;
    const double R = RATE;
    std::vector<float> o2(N), co2(N), volume(N), heart(N);
    for (int64_t i = 0; i < N; ++i)
    {
        o2[i] = Breath(0, static_cast<int>(i));
        co2[i] = Breath(1, static_cast<int>(i));
        volume[i] = Breath(2, static_cast<int>(i));
        heart[i] = Breath(3, static_cast<int>(i));
    }
    const auto firstMin = [](const std::vector<float>& q, int64_t a, int64_t b) {
        int64_t at = a;
        for (int64_t i = a; i < b; ++i)
            if (q[i] < q[at])
                at = i;
        return at;
    };
    // The cycles: each breath's CO2 peak (first index of its largest sample); the
    // wave's CO2 crosses both thresholds once a way every breath.
    std::vector<int64_t> C;
    for (int64_t b = 0; b + BREATH <= N; b += BREATH)
    {
        int64_t at = b;
        for (int64_t i = b; i < b + BREATH; ++i)
            if (co2[i] > co2[at])
                at = i;
        C.push_back(at);
    }
    const float fin2 = 100.0f - static_cast<float>(static_cast<float>(g.fio2) + static_cast<float>(g.fico2));
    const int64_t P = static_cast<int64_t>(static_cast<float>(g.averaging) * R);
    const double weight = std::max(static_cast<float>(g.weight), 1.0f);
    const double b = (g.analyserFlow / 60.0) / (R * 1000.0);
    int64_t lag = firstMin(o2, C[0], firstMin(co2, C[0], C[1])) - C[0];
    // The first breath is the first whole cycle [C0, C1); its volume window starts
    // at the volume trough of one cycle's length before C0.
    int64_t anchor = firstMin(volume, std::max<int64_t>(C[0] - (C[1] - C[0]), 0), C[0]);
    // The periods run from the CO2's rise to its first peak: back from C0 while the
    // sample before stands at or above the upper threshold, the middle of the CO2's
    // range plus a twentieth of its swing (the swing at most 10 %).
    double largest = 0.0, smallest = 10.0;
    for (int64_t i = 0; i < N; ++i)
    {
        largest = std::max(largest, static_cast<double>(co2[i]));
        smallest = std::min(smallest, static_cast<double>(co2[i]));
    }
    const float upper = static_cast<float>((smallest + largest) / 2.0 + std::min(largest - smallest, 10.0) / 20.0);
    int64_t periodStart = C[0];
    while (periodStart > 0 && co2[periodStart - 1] >= upper)
        --periodStart;
    int64_t E = periodStart + std::max<int64_t>(P, 1);
    double sTime = 0, sC = 0, sO2 = 0, sHeart = 0, sRate = 0, sExpired = 0, sInspired = 0, sVo2 = 0, sVco2 = 0;
    int64_t count = 0, lastUsedEnd = 0;
    std::vector<std::vector<double>> rows;
    // A period that holds a breath's middle gives a row of their means; one that
    // holds none gives none.
    const auto close = [&] {
        if (count > 0)
        {
            std::vector<double> v(20, 0.0);
            const double m = static_cast<double>(count);
            v[1] = sTime / m;
            v[2] = sVo2 / m;
            v[3] = sVco2 / m;
            v[9] = sO2 / m;
            v[10] = sC / m;
            v[11] = sExpired / m * BTPS;
            v[12] = sRate / m;
            v[13] = v[12] * sInspired / m * BTPS;
            v[14] = v[12] * sExpired / m * BTPS;
            v[16] = sHeart / m;
            if (v[2] > 0.0)
                v[6] = v[3] / v[2];
            v[4] = v[2] / weight;
            v[5] = v[3] / weight;
            v[8] = v[4] * 10.0 / 35.0;
            v[2] /= 1000.0;
            v[3] /= 1000.0;
            v[7] = (3.94 * v[2] + 1.1 * v[3]) * 1000.0 * 1.44;
            v[17] = std::clamp((1.0 - v[6]) * 100.0 / 0.3, 0.0, 100.0);
            v[18] = 100.0 - v[17];
            v[19] = LUSK[static_cast<int>(std::clamp((v[6] - 0.7) * 100.0 + 0.5, 0.0, 30.0))] * v[2];
            rows.push_back(v);
            sTime = sC = sO2 = sHeart = sRate = sExpired = sInspired = sVo2 = sVco2 = 0.0;
            count = 0;
        }
        E += std::max<int64_t>(P, 1);
    };
    for (size_t k = 1; k < C.size(); ++k)
    {
        const int64_t s = C[k - 1], e = C[k], n = e - s;
        const int64_t vPrev = anchor;
        anchor = s;
        if (n < 1 || e + lag >= N)
            continue;
        const double c = co2[s];
        const int64_t co2Min = firstMin(co2, s, e);
        anchor = firstMin(volume, s, e);
        double heartSum = 0.0;
        for (int64_t i = s; i < e; ++i)
            heartSum += heart[i];
        const double heartMean = heartSum / static_cast<double>(n);
        const int64_t o2Min = co2Min > s ? firstMin(o2, s, co2Min) : s;
        lag = o2Min - s;
        if (o2Min + n > N)
            continue;
        double oMax = o2[s], vi = 0, ve = 0, o2Sum = 0, co2Sum = 0;
        for (int64_t j = 0; j < n; ++j)
        {
            const int64_t at = vPrev + j;
            const double dV = at >= 1 ? static_cast<double>(volume[at]) - volume[at - 1] : 0.0;
            const double o = o2[o2Min + j];
            oMax = std::max(oMax, o);
            if (dV >= 0.0)
                vi += dV - b;
            else
            {
                ve += -dV + b;
                o2Sum += o * (-dV + b);
                co2Sum += co2[s + j] * (-dV + b);
            }
        }
        const double f = static_cast<float>(60.0f * static_cast<float>(R) / static_cast<float>(n));
        const double nitrogen = 100.0 - (static_cast<double>(o2[o2Min]) + c);
        double vo2 = 0.0, vco2 = 0.0;
        if (ve != 0.0)
        {
            vo2 = (nitrogen * oMax / fin2 - std::fabs(o2Sum / ve)) * 10.0 * std::fabs(ve);
            vco2 = (std::fabs(co2Sum / ve) - nitrogen * co2[co2Min] / fin2) * 10.0 * std::fabs(ve);
        }
        // The breath counts in the period that holds its middle.
        while (s + e >= 2 * E)
            close();
        sTime += static_cast<double>(s + e) / (2.0 * R);
        sC += c;
        sO2 += o2[o2Min];
        sHeart += heartMean;
        sRate += f;
        sExpired += std::fabs(ve);
        sInspired += vi;
        sVo2 += f * vo2;
        sVco2 += f * vco2;
        ++count;
        lastUsedEnd = e;
    }
    // A period is whole once no breath left (the one running at the end, or one
    // whose gas window passes it) can have its middle in it.
    if (lastUsedEnd > 0)
        while (2 * E <= lastUsedEnd + N - std::max<int64_t>(lag, 0))
            close();
    return rows;
}

// Columns 1 to 19 of every row against the restated rule; the same double
// arithmetic on the same float samples, in the same order: a few steps of
// rounding of each sum.
std::string CompareGasExchange(const std::vector<std::vector<double>>& rows, const SGasSettings& g)
{
    const std::vector<std::vector<double>> expected = RestatedGasExchange(g);
    if (rows.size() != expected.size())
        return std::to_string(rows.size()) + " rows instead of the rule's " + std::to_string(expected.size());
    for (size_t r = 0; r < rows.size(); ++r)
    {
        std::vector<std::pair<size_t, double>> columns;
        for (size_t k = 1; k < 20; ++k)
            if (k != 15) // no power channel
                columns.emplace_back(k, expected[r][k]);
        const std::string wrong =
            bench::CompareColumns("row " + std::to_string(r) + " (gas exchange)", rows[r], columns, 1e-9, 1e-9);
        if (!wrong.empty())
            return wrong;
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
            // Spoilt: one row's heart rate and another's VO2, one for each check.
            if (bench::SpoilRequested())
            {
                shown[shown.size() / 3][16] += 1.0;
                shown[shown.size() / 2][2] *= 1.01;
            }
            std::string wrong = CompareWithWave(shown);
            const COfflineCalcData& settings = dialog->m_calc_data;
            const std::string gas = std::fabs(dialog->m_stpd_to_btps - 1.2104) > 1e-12
                                        ? "the volumes are not corrected by the documented 1.2104 without a "
                                          "barometric pressure"
                                        : CompareGasExchange(shown, {settings.GetParameter(0), settings.GetParameter(1),
                                                                     settings.GetParameter(2), settings.GetParameter(3),
                                                                     settings.GetParameter(6)});
            wrong += (wrong.empty() || gas.empty() ? "" : "; ") + gas;
            const std::vector<double>& middle = shown[shown.size() / 2];
            std::printf("row %zu at %.1f s: VO2 %.4g l/min, VCO2 %.4g l/min, RER %.4g, VE %.4g l/min\n",
                        shown.size() / 2, middle[1], middle[2], middle[3], middle[6], middle[14]);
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
                           "its gas exchange against the documented breath-by-breath rule restated in plain loops; "
                           "every picture read back as a JPEG");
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
