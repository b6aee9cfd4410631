// Action-potential analysis of 10 000 action potentials recorded at 10 kHz (one every
// 50 ms: 500 s of recording) through the analysis window's "Calculate" over the
// selection, against the real time the recording took. Goal: at least 1000 times
// real time. Also reported: preparing the channel (on opening the window or
// changing the channel) and the idle-time update after "Calculate" that fills the
// results table with the 10 000 rows and draws the AP graph. Needs a display (run
// under xvfb-run).
//
// Reported: wall and CPU seconds of each (best of the runs), the real-time factors
// and the load average. The run checks its own work and fails when it is wrong:
// 10 000 APs, and every one's apex, maximum, start, rise time, period and baseline
// equal those worked out here by a plain loop over the wave in its window.
// VGF_BENCH_SPOIL=1 changes one AP's maximum before that comparison.
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>

#include "BestTimes.h"
#include "LoadAverage.h"
#include "RecordingDocument.h"
#include "analysis/actionpotential/APcalculationsdialog.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "OutputCheck.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
constexpr int RATE = 10000;
constexpr int PERIOD = 500;                  // samples between apexes
constexpr int EVENTS = 10000;                // analysed: every one, the last too
constexpr int SAMPLES = EVENTS * PERIOD + PERIOD;
constexpr double SECONDS = static_cast<double>(SAMPLES) / RATE;
constexpr int RUNS = 3;

// Resting at -70 mV; apexes at 250 + 500 k: a 2 ms rise to +30 mV and an 8 ms fall.
float Wave(int i)
{
    const int phase = (i - 250 + 20) % PERIOD;
    if (i < 230 || phase >= 100 || i >= 230 + PERIOD * EVENTS)
        return -70.0f;
    if (phase <= 20)
        return -70.0f + 5.0f * static_cast<float>(phase);
    return 30.0f - 1.25f * static_cast<float>(phase - 20);
}

int Fail(const char* what)
{
    std::fprintf(stderr, "bench_action_potential: WRONG: %s\n", what);
    return 1;
}

// Every AP's row against a plain loop over the wave in its window (5 ms before the
// apex, 20 ms long, the baseline its first 2 ms); empty when all agree. Columns:
// period 3 (s since the apex before, -1 for the first), maximum 5, start 10 (the lowest value before the apex), rise 20 (ms
// from the last sample at the start's level to the apex), baseline 24, apex 32.
std::string CompareWithWave(const std::vector<std::vector<double>>& rows)
{
    int previous = -1;
    for (size_t j = 0; j < rows.size(); ++j)
    {
        const std::vector<double>& row = rows[j];
        if (row.size() <= 32)
            return "row " + std::to_string(j) + " is short";
        const int from = 250 + PERIOD * static_cast<int>(j) - 50, to = from + 200;
        int apex = from;
        for (int i = from; i < to; ++i)
            apex = Wave(i) > Wave(apex) ? i : apex;
        double start = Wave(from), baseline = 0.0;
        for (int i = from; i < apex; ++i)
            start = std::min<double>(start, Wave(i));
        int foot = from;
        for (int i = from; i < apex; ++i)
            foot = Wave(i) == start ? i : foot;
        for (int i = from; i < from + 20; ++i)
            baseline += Wave(i) / 20.0;
        const double period = previous < 0 ? -1.0 : static_cast<double>(apex - previous) / RATE;
        previous = apex;
        const std::string wrong = bench::CompareColumns(
            "AP " + std::to_string(j), row,
            {{32, apex}, {5, Wave(apex)}, {10, start}, {20, 1000.0 * (apex - foot) / RATE}, {3, period}, {24, baseline}},
            1e-4, 1e-6);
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
    const fs::path root = MakeRunFolder("bench_action_potential");
    int status = 0;
    {
        CVgfDocument doc;
        doc.Initialize();
        LoadRecording(doc, OneInputSettings(RATE, SAMPLES), [](int, int i) { return Wave(i); });
        // The whole recording on the display (the display limit raised in the display
        // settings, as a user does to analyse it in one selection).
        if (!ShowWholeRecording(doc, SAMPLES, SECONDS))
            status = Fail("the display does not show the recording");

        auto* dialog = new CAPcalculationsdialog(nullptr, 11035, "AP", wxDefaultPosition, wxSize(800, 600));
        SBestTimes prepare, calculate, update, table;
        double w = WallSeconds(), c = ProcessCpuSeconds();
        dialog->UpdateDialogWithData(&doc);
        prepare.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
        // Selection; windows 5 ms before the peak, 20 ms long; baseline their first 2 ms.
        dialog->m_data_combo->SetSelection(0);
        dialog->m_offset_spin->SetValue(5.0);
        dialog->m_length_spin->SetValue(20);
        dialog->m_baseline_to_spin->SetValue(2.0);
        dialog->m_data_chart->SetCursorPositions(0.0f, static_cast<float>(SAMPLES - 1));

        for (int run = 0; run < RUNS && status == 0; ++run)
        {
            if (run > 0)
            {
                w = WallSeconds();
                c = ProcessCpuSeconds();
                wxCommandEvent changed;
                dialog->OnChChanged(changed);
                prepare.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
                dialog->m_data_chart->SetCursorPositions(0.0f, static_cast<float>(SAMPLES - 1));
            }
            wxCommandEvent click(wxEVT_BUTTON, CAPcalculationsdialog::ID_CALCULATE);
            w = WallSeconds();
            c = ProcessCpuSeconds();
            dialog->OnCalculate(click);
            calculate.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
            w = WallSeconds();
            c = ProcessCpuSeconds();
            dialog->UpdateGraph();
            update.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
            // The results table alone (the analysis-window base fills it).
            w = WallSeconds();
            c = ProcessCpuSeconds();
            dialog->UpdateResultsTable();
            table.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
        }

        const int count = dialog->m_row_count;
        std::printf("action potentials: %d\n", count);
        if (status == 0)
        {
            if (count != EVENTS || dialog->m_results.size() != static_cast<size_t>(EVENTS))
                status = Fail("the count is not the wave's");
            else
            {
                std::vector<std::vector<double>> rows(dialog->m_results.begin(), dialog->m_results.end());
                if (bench::SpoilRequested())
                    rows[rows.size() / 3][5] += 1.0;
                const std::string wrong = CompareWithWave(rows);
                if (!wrong.empty())
                    status = Fail(wrong.c_str());
                else if (dialog->m_selected_series.empty())
                    status = Fail("the AP graph was not drawn");
            }
        }
        std::printf("recording: %d samples at %d Hz = %.1f s\n", SAMPLES, RATE, SECONDS);
        std::printf("\"Calculate\" (detection and %d parameter vectors): %.3f s wall, %.3f s CPU (best of %d)\n",
                    EVENTS, calculate.wall, calculate.cpu, RUNS);
        std::printf("preparing the channel (derivative, data chart):  %.3f s wall, %.3f s CPU\n", prepare.wall,
                    prepare.cpu);
        std::printf("idle update (results table of %d rows, graph):  %.3f s wall, %.3f s CPU\n", EVENTS,
                    update.wall, update.cpu);
        std::printf("  of which the base's results table fill:       %.3f s wall, %.3f s CPU\n", table.wall, table.cpu);
        std::printf("real time, \"Calculate\": %.0f x wall, %.0f x CPU (goal >= 1000)\n", SECONDS / calculate.wall,
                    SECONDS / calculate.cpu);
        const double all = calculate.wall + prepare.wall + update.wall;
        std::printf("real time, all three:   %.0f x wall, %.0f x CPU\n", SECONDS / all,
                    SECONDS / (calculate.cpu + prepare.cpu + update.cpu));
        std::printf("load average: %.2f\n", LoadAverage());
        bench::PrintAnchor("bench_action_potential",
                           "every AP's apex, maximum, start, rise, period and baseline against a plain loop over "
                           "the wave");
        bench::PrintGoal("bench_action_potential", "Calculate x real time (wall)", SECONDS / calculate.wall, ">=",
                         1000.0, status == 0);
        if (status == 0 && SECONDS / calculate.wall < 1000.0)
            std::printf("below the goal of 1000 x real time\n");
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    fs::remove_all(root);
    wxEntryCleanup();
    return status;
}
