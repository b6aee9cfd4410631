// The block analysis passes over one hour of a 1 kHz recording of blood pressure
// (channel 0) and ECG (channel 1), both synthetic, on one core: samples of the block
// per second of CPU time per pass and the multiple of real time (goal: at least 100x).
//
// The block holds a mark "Dose" every minute and a mark "S" every second. Each pass
// is checked every run: dose-response 60 records per channel, ERP one epoch per
// stimulus mark of 600 samples, ERG one sweep summary with the whole signal, chamber
// one result whose slopes match the synthetic drift.
#include "acquisition/AcquisitionSettings.h"
#include "analysis/ChamberGasResult.h"
#include "analysis/DoseResponseData.h"
#include "analysis/ERGSweepSummary.h"
#include "analysis/ERPGroupData.h"
#include "analysis/OfflineCalcData.h"
#include "channels/DataChannel.h"
#include "data/Block.h"

#include "CpuTime.h"

#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"
#include <wx/init.h>
#include <wx/log.h>

#include <cmath>
#include <numbers>
#include <string>

namespace
{
constexpr double RATE = 1000.0;
constexpr int32_t SAMPLES = 3600 * 1000;
constexpr double HOUR = SAMPLES / RATE;
constexpr int32_t MINUTES = 60;
constexpr int32_t STIMULI = 3600;

// Arterial pressure: 72 beats a minute between 80 and 120 mmHg with a dicrotic notch,
// drifting down 0.01 mmHg a minute (the chamber pass's "O2").
float Pressure(int32_t i)
{
    const double t = i / RATE;
    const double phase = std::fmod(t * 1.2, 1.0);
    const double wave = phase < 0.3 ? std::sin(phase / 0.3 * std::numbers::pi / 2)
                                    : 1.0 - (phase - 0.3) / 0.7 + 0.08 * std::sin((phase - 0.3) / 0.7 * 6.0);
    return static_cast<float>(80.0 + 40.0 * wave - 0.01 * t / 60.0);
}

// ECG: an R wave of 1 mV every 0.8 s on a baseline rising 0.002 mV a minute.
float Ecg(int32_t i)
{
    const int32_t inBeat = i % 800;
    const double r = inBeat < 40 ? std::exp(-0.5 * std::pow((inBeat - 20) / 5.0, 2.0)) : 0.0;
    return static_cast<float>(r + 0.002 * (i / RATE) / 60.0);
}

CBlock& TheBlock()
{
    static CBlock block = [] {
        CBlock b(0);
        CAcquisitionSettings s;
        s.m_ain_settings.assign(2, CChannelUnitsSettings());
        s.SetAnalogChannelBits(3);
        s.SetSpeed(RATE);
        s.SetPointCount(SAMPLES);
        s.SetStartTime(wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
        b.GetAcquisitionSettings() = s;
        b.CreateChannels();
        CSampleStore& bp = b.FindDataChannel(0)->GetSamplesForWriting();
        CSampleStore& ecg = b.FindDataChannel(1)->GetSamplesForWriting();
        bp.reserve(SAMPLES);
        ecg.reserve(SAMPLES);
        for (int32_t i = 0; i < SAMPLES; ++i)
        {
            bp.push_back(Pressure(i));
            ecg.push_back(Ecg(i));
        }
        for (int32_t m = 0; m < MINUTES; ++m)
            b.AddMark(m == 0 ? "Dose 1; Chamber3" : "Dose 1", m * 60000 + 500, -1);
        for (int32_t k = 0; k < STIMULI; ++k)
            b.AddMark("S", k * 1000 + 200, -1);
        return b;
    }();
    return block;
}

// Runs the pass, times its CPU seconds and reports the rates; `check` says what is
// wrong with the results (empty when they are right).
template <typename Pass, typename Check>
void Measure(benchmark::State& state, Pass pass, Check check)
{
    double cpu = 0.0;
    int64_t runs = 0;
    for (auto _ : state)
    {
        const double t0 = ThreadCpuSeconds();
        pass();
        cpu += ThreadCpuSeconds() - t0;
        ++runs;
        state.PauseTiming();
        const std::string fault = check();
        state.ResumeTiming();
        if (!fault.empty())
        {
            state.SkipWithError(fault.c_str());
            return;
        }
    }
    const double perRun = cpu / static_cast<double>(runs);
    state.counters["samples_per_s"] = SAMPLES / perRun;
    state.counters["x_real_time"] = HOUR / perRun;
}

void BM_GatherDoseResponse(benchmark::State& state)
{
    CBlock& block = TheBlock();
    COfflineCalcData settings;
    settings.m_channels = {0, 1};
    // Stretch from the mark on, 30 s curve; baseline mean of the first second,
    // response maximum - minimum of the next 20 s; two doses.
    settings.m_parameters = {0, 0, 0, 0, 30, 0, 4, 0, 1, 2, 1, 21, 2, 1, 10};
    settings.m_text_parameters = {"Drug", "mM", "Dose", "Dose 1", "Dose 2"};
    std::vector<CDoseResponseData> results;
    Measure(
        state,
        [&] {
            results.clear();
            CDoseResponseData record;
            block.GatherDoseResponse(results, record, settings);
        },
        [&]() -> std::string {
            if (bench::SpoiltCount(results.size()) != 2 * MINUTES)
                return "dose-response records: " + std::to_string(results.size());
            if (results[0].m_trace.size() != 30000 || !(results[0].m_response > 30.0))
                return "dose-response record 0 is wrong";
            return {};
        });
}

void BM_GatherERPEpochs(benchmark::State& state)
{
    CBlock& block = TheBlock();
    COfflineCalcData settings;
    settings.m_channels = {1};
    settings.m_parameters.assign(14, 0.0);
    settings.m_parameters[4] = 100.0; // ms before
    settings.m_parameters[5] = 500.0; // ms after
    settings.m_parameters[10] = 10.0;
    settings.m_parameters[13] = 1.0;
    settings.m_text_parameters = {"S", ""};
    std::vector<CERPGroupData> groups;
    Measure(
        state,
        [&] {
            groups.clear();
            block.GatherERPEpochs(settings, groups);
        },
        [&]() -> std::string {
            if (groups.size() != 1 || bench::SpoiltCount(groups[0].m_epochs.size()) != STIMULI ||
                groups[0].m_picked.size() != STIMULI)
                return "ERP epochs or accepted numbers missing";
            if (groups[0].m_epochs.back().m_samples.size() != 600)
                return "ERP epoch length wrong";
            return {};
        });
}

void BM_SummarizeERGSweep(benchmark::State& state)
{
    CBlock& block = TheBlock();
    COfflineCalcData settings;
    settings.m_channels = {1};
    std::vector<CSampleStore> signals;
    std::vector<CERGSweepSummary> summaries;
    Measure(
        state,
        [&] {
            signals.clear();
            summaries.clear();
            wxDateTime reference = block.GetStartTime();
            block.SummarizeERGSweep(settings, reference, signals, summaries);
        },
        [&]() -> std::string {
            if (summaries.size() != 1 || signals.size() != 1 || signals[0].size() != static_cast<size_t>(SAMPLES))
                return "ERG sweep missing";
            // The sweep's signal is the channel itself, every sample.
            return bench::CompareAll("ERG sweep signal", signals[0], [](int64_t i) { return Ecg(static_cast<int32_t>(i)); });
        });
}

void BM_MeasureChamberGas(benchmark::State& state)
{
    CBlock& block = TheBlock();
    std::vector<CChamberGasResult> results;
    Measure(
        state, [&] {
            results.clear();
            block.MeasureChamberGas({0, 1}, results);
        },
        [&]() -> std::string {
            if (results.size() != 1 || results[0].m_chamber != 0)
                return "chamber result missing";
            // The drifts: O2 -0.01 per minute, CO2 +0.002 per minute (within the beats' ripple).
            double o2Fall = results[0].m_o2_fall;
            bench::SpoilIfRequested(o2Fall);
            if (std::fabs(o2Fall - 0.01f) > 0.002f || std::fabs(results[0].m_co2_rise - 0.002f) > 0.0005f)
                return "chamber slopes " + std::to_string(results[0].m_o2_fall) + " " +
                       std::to_string(results[0].m_co2_rise);
            return {};
        });
}

BENCHMARK(BM_GatherDoseResponse)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GatherERPEpochs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SummarizeERGSweep)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MeasureChamberGas)->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_block_passes", "the chamber's slopes against the drifts the signals were made with; the "
                                             "other passes for their number of records and lengths only (their values "
                                             "are not restated here: no anchor)");
    AddCounterGoal("", "x_real_time", ">=", 100.0);
    wxInitializer init;
    wxLogNull quiet;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TheBlock();
    return RunSelectedBenchmarks();
}
