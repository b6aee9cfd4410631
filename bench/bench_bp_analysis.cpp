// Blood-pressure analysis of one hour at 1 kHz (4000 cycles of 900 samples) through
// the analysis window's recalculation, without drawing, against the engine pass
// alone (the cycle finder and the per-cycle measurement on the same prepared
// signals) in the same run. Goals: the window within 1.5 times the engine, and at
// least 1000 times real time. Needs a display (run under xvfb-run).
//
// Reported: wall and CPU seconds of each (best of the runs), their ratio, the
// real-time factor and the load average. The run checks its own work and fails when
// it is wrong: the window and the engine find the same cycles, as many as the wave
// has, and a middle cycle's heart rate and peak are the wave's.
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "BestTimes.h"
#include "LoadAverage.h"
#include "RecordingDocument.h"
#include "analysis/BPCycleAnalysis.h"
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

// Half a cycle in: the troughs lie at 450 + 900 k. Diastolic rise 0 -> 12 mmHg,
// half-cosine systole to 112 mmHg, fall 112 e^(-t / 40 ms).
float Wave(int i)
{
    const int phase = (i + PERIOD / 2) % PERIOD;
    if (phase < 250)
        return static_cast<float>(12.0 * phase / 250.0);
    if (phase < 350)
        return static_cast<float>(12.0 + 100.0 * (1.0 - std::cos(M_PI * (phase - 250) / 100.0)) / 2.0);
    return static_cast<float>(112.0 * std::exp(-(phase - 350) / 40.0));
}

int Fail(const char* what)
{
    std::fprintf(stderr, "bench_bp_analysis: WRONG: %s\n", what);
    return 1;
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

            // The engines alone on the window's prepared signals.
            const CBPSignals& sig = dialog->m_signals;
            w = WallSeconds();
            c = ProcessCpuSeconds();
            CAutoMarkCalculation calc;
            CAutoMarkIndices bounds;
            calc.FindMinimaBetweenCrossings(sig.raw[0], sig.slope[0], bounds, SAMPLES, dialog->m_derivative_max / 5,
                                            dialog->m_derivative_min / 5, 0, SAMPLES - 1);
            std::vector<const CAutoMarkQueue*> pressures;
            for (const CAutoMarkQueue& q : sig.raw)
                pressures.push_back(&q);
            std::vector<std::vector<double>> rows;
            rows.reserve(bounds.size());
            for (size_t j = 0; j + 1 < bounds.size(); ++j)
            {
                const int32_t a = std::max(bounds[j] - 5, 0), e = bounds[j + 1];
                const int32_t f = j + 2 < bounds.size() ? bounds[j + 2] : std::min(e + (e - a), SAMPLES);
                rows.push_back(calc.CalculateCardiacParameters(dialog->m_calc_data, pressures, sig.slope, &sig.ecg,
                                                               sig.second, sig.fourth, RATE, a, e, f));
            }
            engine.Keep(WallSeconds() - w, ProcessCpuSeconds() - c);
            engineCycles = static_cast<int>(rows.size());
            if (!rows.empty())
                engineRow = rows[rows.size() / 2];
        }

        // The wave's troughs 450 + 900 k, k = 0 .. 3999, each followed by a whole rise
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
                const std::vector<double>& row = dialog->m_results[static_cast<size_t>(cycles / 2)];
                if (std::fabs(row[2] - 60000.0 / 905.0) > 1e-3 || std::fabs(row[8] - 112.0) > 1e-3)
                    status = Fail("a middle cycle's heart rate or peak is not the wave's");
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
        std::printf("load average: %.2f\n", LoadAverage());
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    fs::remove_all(root);
    wxEntryCleanup();
    return status;
}
