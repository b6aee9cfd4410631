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

#include "CpuTime.h"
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
#include <fstream>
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

double Wall()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct STimes
{
    double wall = 1e30, cpu = 1e30;
    void Keep(double w, double c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

int Fail(const char* what)
{
    std::fprintf(stderr, "bench_bp_analysis: WRONG: %s\n", what);
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    int toolkitArgc = std::min(argc, 1);
    wxApp::SetInstance(new wxApp());
    if (!wxEntryStart(toolkitArgc, argv) || !wxTheApp->CallOnInit())
    {
        std::fprintf(stderr, "the toolkit does not start (no display? run under xvfb-run -a)\n");
        return 1;
    }
    wxLogNull quiet;
    const fs::path root = fs::temp_directory_path() / ("bench_bp_analysis." + std::to_string(getpid()));
    fs::create_directories(root / "work");
    setenv("VGF_WORKING_FOLDER", (root / "work").c_str(), 1);
    int status = 0;
    {
        CVgfDocument doc;
        doc.Initialize();
        CDataModule& module = doc.GetDataModule();
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_analog_used = 1;
        s.m_displayed.set(0);
        s.m_speed = RATE;
        s.SetPointCount(SAMPLES);
        module.GetBlockList().clear();
        COnlineBlock& block = module.GetBlockList().emplace_back();
        block.GetAcquisitionSettings() = s;
        block.SetBlockNumber(0);
        block.CreateChannels();
        CSampleStore& store = block.FindDataChannel(0)->GetSamplesForWriting();
        store.reserve(SAMPLES);
        for (int i = 0; i < SAMPLES; ++i)
            store.push_back(Wave(i));
        module.UpdateBlockList();
        doc.SetAcquisitionSettings(s, false, true);
        // The whole hour on the display (the user raises the display limit in the
        // display settings to analyse it in one selection).
        module.GetDisplaySettings().m_max_display_length = SAMPLES;
        doc.SetDisplayTime(SECONDS);
        if (DisplayState().m_num_data_points != SAMPLES)
        {
            std::fprintf(stderr, "display holds %d samples\n", DisplayState().m_num_data_points);
            status = Fail("the display does not show the hour");
        }

        auto* dialog = new CBPcalculationsdialog(nullptr, 11029, "BP", wxDefaultPosition, wxSize(800, 600));
        const double prepareStart = Wall();
        dialog->UpdateDialogWithData(&doc);
        const double prepare = Wall() - prepareStart;
        dialog->m_data_chart->SetCursorPositions(0.0f, static_cast<float>(SAMPLES - 1));

        STimes window, engine;
        int engineCycles = -1;
        std::vector<double> engineRow;
        for (int run = 0; run < RUNS && status == 0; ++run)
        {
            double w = Wall(), c = ProcessCpuSeconds();
            dialog->m_recalc_requested = true;
            dialog->Recalculate();
            window.Keep(Wall() - w, ProcessCpuSeconds() - c);

            // The engines alone on the window's prepared signals.
            const CBPSignals& sig = dialog->m_signals;
            w = Wall();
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
            engine.Keep(Wall() - w, ProcessCpuSeconds() - c);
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
        std::printf("load average: %s\n", LoadAverage().c_str());
        dialog->Destroy();
        wxTheApp->ProcessIdle();
    }
    fs::remove_all(root);
    wxEntryCleanup();
    return status;
}
