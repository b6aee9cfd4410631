// Blood-pressure analysis of one hour at 1 kHz (4000 cycles of 900 samples) through
// the analysis window's recalculation, without drawing, against the engine pass
// alone (the cycle finder and the per-cycle measurement on the same prepared
// signals) in the same run. Goals: the window within 1.5 times the engine, and at
// least 1000 times real time. Needs a display (run under xvfb-run).
//
// Reported: wall and CPU seconds of each (best of the runs), their ratio, the
// real-time factor and the load average. The run checks its own work and fails when
// it is wrong: the window and the engine find the same cycles, as many as the wave
// has, and every cycle's start, start time, heart rate, peak and its time, minimum,
// mean, weighted mean and pulse height equal those worked out here by a plain loop
// over the wave (cycles start 5 samples before each foot, the last sample of the flat
// diastole, as the window bounds them; the time is the upstroke's onset, where the
// tangent at its steepest rise meets the diastolic level; the rate is 60 s over the
// wave's period). Every other column (the landmarks found on the smoothed
// derivatives: end diastole and systole, notch, their pressures, durations and
// time constants) is compared with the wave's period instead: the wave repeats
// every 900 samples, so each cycle but the first and the last must give the
// second's values and its sample indices 900 later a cycle.
// Their own rules (smoothing, four derivatives, searches between them, three
// fits of the pressure's fall) are no plain loop a benchmark can restate beside
// them: what this catches is a cycle measured otherwise than its neighbours (a
// lost, shifted or changed value), not a rule wrong for every cycle alike.
// VGF_BENCH_SPOIL=1 changes one cycle's peak and another's Weiss time constant
// before the comparisons.
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "BestTimes.h"
#include "LoadAverage.h"
#include "OutputCheck.h"
#include "RecordingDocument.h"
#include "analysis/BPCycleAnalysis.h"
#include "analysis/PressurePulses.h"
#include "analysis/bloodpressure/BPcalculationsdialog.h"
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"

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
constexpr int RATE = 1000;
constexpr int SECONDS = 3600;
constexpr int SAMPLES = RATE * SECONDS;
constexpr int PERIOD = 900;
constexpr int RUNS = 3;

// Half a cycle in: the feet (the last samples of the flat diastole) lie at 700 + 900 k.
// Diastole at 0 mmHg, half-cosine systole to 100 mmHg, fall 100 e^(-t / 40 ms).
float Wave(int i)
{
    const int phase = (i + PERIOD / 2) % PERIOD;
    if (phase < 250)
        return 0.0f;
    if (phase < 350)
        return static_cast<float>(100.0 * (1.0 - std::cos(M_PI * (phase - 250) / 100.0)) / 2.0);
    return static_cast<float>(100.0 * std::exp(-(phase - 350) / 40.0));
}

// The upstroke's onset after a foot: its tangent at the steepest rise (phase 300, 50
// mmHg, 100 pi / 200 mmHg a sample) meets 0 mmHg 50 / (pi / 2) samples earlier.
constexpr double ONSET_AFTER_FOOT = 50.0 - 50.0 / (M_PI / 2.0);

int Fail(const char* what)
{
    std::fprintf(stderr, "bench_bp_analysis: WRONG: %s\n", what);
    return 1;
}

// Every cycle's columns that follow from the wave alone, against a plain loop over
// it; empty when all agree. Row r is the cycle from 5 samples before foot r
// (700 + 900 r) to foot r + 1; its heart rate is one cycle of the wave's, from one
// upstroke to the next.
std::string CompareWithWave(const std::vector<std::vector<double>>& rows, int count)
{
    // Columns of a row: start time 1, heart rate 2, peak 8, minimum 9, mean 12,
    // weighted mean 13, pulse height 16, peak index 143, minimum index 144, start 148.
    constexpr size_t START_TIME = 1, RATE_BPM = 2, PEAK = 8, MINIMUM = 9, MEAN = 12, WEIGHTED = 13, PULSE = 16,
                     PEAK_AT = 143, MINIMUM_AT = 144, START = 148;
    if (static_cast<int>(rows.size()) < count)
        return "the window holds " + std::to_string(rows.size()) + " rows";
    for (int r = 0; r < count; ++r)
    {
        const std::vector<double>& row = rows[static_cast<size_t>(r)];
        if (row.size() <= START)
            return "row " + std::to_string(r) + " is short";
        const int foot = 700 + PERIOD * r, s = foot - 5, e = foot + PERIOD;
        double sum = 0.0, peak = Wave(s), low = Wave(s);
        int peakAt = s, lowAt = s;
        for (int i = s; i < e; ++i)
        {
            sum += Wave(i);
            if (Wave(i) > peak)
            {
                peak = Wave(i);
                peakAt = i;
            }
            if (Wave(i) < low)
            {
                low = Wave(i);
                lowAt = i;
            }
        }
        std::string wrong = bench::CompareColumns(
            "cycle " + std::to_string(r), row,
            {{START, s}, {RATE_BPM, 60.0 * RATE / PERIOD}, {PEAK, peak}, {MINIMUM, low}, {MEAN, sum / (e - s)},
             {WEIGHTED, (2.0 * low + peak) / 3.0}, {PULSE, peak - low}, {PEAK_AT, peakAt}, {MINIMUM_AT, lowAt}},
            1e-4, 1e-5);
        // The onset is found on the smoothed pressure: within a sample of the tangent's.
        if (wrong.empty())
            wrong = bench::CompareColumns("cycle " + std::to_string(r), row,
                                          {{START_TIME, (foot + ONSET_AFTER_FOOT) / RATE}}, 1.0 / RATE, 0.0);
        if (!wrong.empty())
            return wrong;
    }
    return {};
}

// Every column of cycles 2 .. count - 2 against cycle 1's, its sample indices 900
// later a cycle (the start time, a float of the start, is the wave's check's).
// The wave repeats sample for sample, so the same float operations give the same
// values; a float step of the derivatives' running sums (restarted every 4096
// samples) is allowed them, none the indices. Empty when all agree, else the
// first column that differs.
std::string CompareWithPeriod(const std::vector<std::vector<double>>& rows, int count)
{
    constexpr size_t START_TIME = 1, FIRST_INDEX = 139, LAST_INDEX = 148;
    if (count < 4)
        return "too few cycles to compare with the period";
    const std::vector<double>& second = rows[1];
    for (int r = 2; r + 1 < count; ++r)
    {
        const std::vector<double>& row = rows[static_cast<size_t>(r)];
        if (row.size() != second.size())
            return "cycle " + std::to_string(r) + " has " + std::to_string(row.size()) + " columns";
        std::vector<std::pair<size_t, double>> values, indices;
        for (size_t k = 0; k < second.size(); ++k)
            if (k >= FIRST_INDEX && k <= LAST_INDEX)
                indices.emplace_back(k, second[k] + PERIOD * (r - 1));
            else if (k != START_TIME)
                values.emplace_back(k, second[k]);
        const std::string what = "cycle " + std::to_string(r) + " against the period";
        std::string wrong = bench::CompareColumns(what, row, values, 0.0, 1e-6);
        if (wrong.empty())
            wrong = bench::CompareColumns(what, row, indices, 0.0, 0.0);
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
    const fs::path root = MakeRunFolder("bench_bp_analysis");
    int status = 0;
    {
        CVgfDocument doc;
        doc.Initialize();
        LoadRecording(doc, OneInputSettings(RATE, SAMPLES), [](int, int i) { return Wave(i); });
        // The whole hour on the display (the user raises the display limit in the
        // display settings to analyse it in one selection).
        if (!ShowWholeRecording(doc, SAMPLES, SECONDS))
            status = Fail("the display does not show the hour");

        auto* dialog = new CBPcalculationsdialog(nullptr, 11029, "BP", wxDefaultPosition, wxSize(800, 600));
        const double prepareStart = WallSeconds();
        dialog->UpdateDialogWithData(&doc);
        const double prepare = WallSeconds() - prepareStart;
        dialog->m_data_chart->SetCursorPositions(0.0f, static_cast<float>(SAMPLES - 1));

        SBestTimes window, engine;
        int engineCycles = -1;
        std::vector<double> engineRow;
        for (int run = 0; run < RUNS && status == 0; ++run)
        {
            double w = WallSeconds(), c = ProcessCpuSeconds();
            dialog->m_recalc_requested = true;
            dialog->Recalculate();
            window.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);

            // The engine alone on the window's prepared signals, the whole display selected.
            const CBPSignals& sig = dialog->m_signals;
            w = WallSeconds();
            c = ProcessCpuSeconds();
            CBPSelection selection;
            selection.cursor1 = 0;
            selection.cursor2 = SAMPLES - 1;
            selection.rate = RATE;
            selection.display_length = SAMPLES;
            selection.range = BPPhysiologicalRange(dialog->m_pressure_channels[0]->GetUnitsText());
            CBPCycleResults found;
            CalculateBPCycles(dialog->m_calc_data, sig, selection, found);
            const std::vector<std::vector<double>>& rows = found.rows;
            engine.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
            engineCycles = static_cast<int>(rows.size());
            if (!rows.empty())
                engineRow = rows[rows.size() / 2];
        }

        // The wave's feet 700 + 900 k, k = 0 .. 3999, each followed by a whole rise
        // inside the hour: 3999 cycles.
        const int cycles = dialog->m_row_count;
        std::printf("cycles: window %d, engine %d\n", cycles, engineCycles);
        if (status == 0)
        {
            if (cycles != engineCycles)
                status = Fail("the window and the engine found different cycles");
            else if (cycles != 3999)
                status = Fail("the cycle count is not the wave's");
            else
            {
                std::vector<std::vector<double>> rows(dialog->m_results.begin(),
                                                      dialog->m_results.begin() + cycles);
                // Spoilt: one cycle's peak and another's Weiss time constant, for each check.
                if (bench::SpoilRequested())
                {
                    rows[static_cast<size_t>(cycles / 3)][8] *= 1.01;
                    rows[static_cast<size_t>(cycles / 2)][22] += 1.0;
                }
                const std::vector<double>& row = dialog->m_results[static_cast<size_t>(cycles / 2)];
                const std::string byWave = CompareWithWave(rows, cycles), byPeriod = CompareWithPeriod(rows, cycles);
                const std::string wrong = byWave + (byWave.empty() || byPeriod.empty() ? "" : "; ") + byPeriod;
                if (!wrong.empty())
                    status = Fail(wrong.c_str());
                else if (engineRow.size() < 9 || std::fabs(engineRow[8] - row[8]) > 0 || engineRow[2] != row[2])
                    status = Fail("the window's row differs from the engine's");
            }
        }
        std::printf("preparing the signals once (channel change): %.3f s wall\n", prepare);
        std::printf("window recalculation: %.3f s wall, %.3f s CPU (best of %d)\n", window.wall, window.cpu, RUNS);
        std::printf("engine pass alone:    %.3f s wall, %.3f s CPU (best of %d)\n", engine.wall, engine.cpu, RUNS);
        std::printf("ratio window / engine: %.2f wall, %.2f CPU (goal <= 1.5)\n", window.wall / engine.wall,
                    window.cpu / engine.cpu);
        std::printf("real time: %.0f x (goal >= 1000)\n", SECONDS / window.wall);
        bench::PrintAnchor("bench_bp_analysis", "every cycle's start, rate, peak, minimum, means and pulse height "
                                                "against a plain loop over the wave; every column of every inner "
                                                "cycle against the wave's period (the derivative landmarks' own "
                                                "rules are not restated)");
        bench::PrintGoal("bench_bp_analysis", "window / engine wall", window.wall / engine.wall, "<=", 1.5, status == 0);
        bench::PrintGoal("bench_bp_analysis", "x real time", SECONDS / window.wall, ">=", 1000.0, status == 0);
        std::printf("load average: %.2f\n", LoadAverage());
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    fs::remove_all(root);
    wxEntryCleanup();
    return status;
}
