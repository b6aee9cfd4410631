// The block analysis passes over one hour of a 1 kHz recording of blood pressure
// (channel 0, a cycle every 800 samples) and ECG (channel 1, an R wave every 800
// samples). Goal: at least 100 times real time on one core for every pass, that is
// one hour in 36 s or less.
//
// Reported per pass (see RealTimeRuns.h): samples per second, x_real_time and
// x_real_time_cpu; each run checks that the pass produced what the recording holds
// (selections, cycles, beats, spikes or segments). The dose-response, ERP, ERG and
// chamber passes are measured by bench_block_passes.
#include "analysis/ECGBeatRecord.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/SpikeClassWindow.h"
#include "data/Block.h"
#include "RealTimeRuns.h"
#include "ToolkitMain.h"
#include "SyntheticEcg.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double RATE = 1000.0;
constexpr int64_t SAMPLES = 3600 * 1000;
constexpr int64_t PERIOD = 800;
constexpr int64_t FIRST_CYCLE = 400;
// The pressure peaks (a tenth of a cycle after each start) inside the hour.
constexpr int64_t PRESSURE_PEAKS = (SAMPLES - 1 - FIRST_CYCLE - PERIOD / 10) / PERIOD + 1;

// Rises from 80 to 120 mmHg over the first tenth of a cycle, falls back over the rest.
float Pressure(int64_t i)
{
    const int64_t k = ((i - FIRST_CYCLE) % PERIOD + PERIOD) % PERIOD;
    const int64_t rise = PERIOD / 10;
    if (k <= rise)
        return static_cast<float>(80.0 + 40.0 * static_cast<double>(k) / rise);
    return static_cast<float>(120.0 - 40.0 * static_cast<double>(k - rise) / static_cast<double>(PERIOD - rise));
}

struct CFixture
{
    CBlock block;
    std::vector<int64_t> beats;
    CFixture()
    {
        for (int64_t r = FIRST_CYCLE; r < SAMPLES - 500; r += PERIOD)
            beats.push_back(r);
        CAcquisitionSettings s;
        s.m_ain_settings.assign(2, CChannelUnitsSettings());
        s.SetAnalogChannelBits(3);
        s.SetSpeed(RATE);
        s.SetPointCount(static_cast<int32_t>(SAMPLES));
        block.GetAcquisitionSettings() = s;
        block.CreateChannels();
        CSampleStore& pressure = block.FindDataChannel(0)->GetSamplesForWriting();
        for (int64_t i = 0; i < SAMPLES; ++i)
            pressure.push_back(Pressure(i));
        block.FindDataChannel(1)->GetSamplesForWriting() = SyntheticEcg<CSampleStore>(SAMPLES, beats);
    }
};

CFixture& Fixture()
{
    static CFixture fixture;
    return fixture;
}

// Cycle detection on the pressure's slope: thresholds at half its extremes.
COfflineCalcData SlopeRecord()
{
    COfflineCalcData record;
    record.m_channels = {0};
    record.m_parameters.assign(49, 0.0);
    record.m_parameters[1] = 2.0;
    record.m_parameters[8] = 100.0;  // lead, ms
    record.m_parameters[9] = 500.0;  // window, ms
    record.m_parameters[10] = 1.0;   // by slope
    return record;
}

void BM_BloodPressureSelections(benchmark::State& state)
{
    CFixture& f = Fixture();
    COfflineCalcData record;
    record.m_channels = {0, -1, -1, -1, 1};
    record.m_parameters.assign(42, 0.0);
    record.m_parameters[30] = 10.0; // 10 s selections every 10 s
    record.m_parameters[31] = 1.0;
    record.m_parameters[32] = 10.0;
    record.m_parameters[33] = 1.0; // the ECG averaged too
    record.m_parameters[34] = 4.0;
    record.m_parameters[38] = 240.0;
    record.m_parameters[39] = 40.0;
    record.m_parameters[41] = 800.0;
    std::vector<CSampleStore> traces;
    std::vector<std::vector<double>> rows;
    std::vector<wxString> marks;
    RunTimedPasses(state, SAMPLES, RATE, [&] {
        traces.clear();
        rows.clear();
        marks.clear();
        f.block.AnalyzeBloodPressure(record, traces, rows, marks, nullptr, wxDateTime());
        benchmark::DoNotOptimize(rows.data());
    });
    // Every selection, the last one ending with the block.
    if (bench::SpoiltCount(rows.size()) != SAMPLES / 10000)
        state.SkipWithError("not one row per selection");
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_BloodPressureSelections)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_ActionPotentialRows(benchmark::State& state)
{
    CFixture& f = Fixture();
    const COfflineCalcData record = SlopeRecord();
    std::vector<CSampleStore> traces;
    std::vector<std::vector<double>> rows;
    std::vector<wxString> marks, labels;
    RunTimedPasses(state, SAMPLES, RATE, [&] {
        traces.clear();
        rows.clear();
        marks.clear();
        labels.clear();
        f.block.AnalyzeActionPotentials(record, traces, rows, marks, labels);
        benchmark::DoNotOptimize(rows.data());
    });
    // One row per pressure peak but the last, whose window runs past the end.
    if (bench::SpoiltCount(rows.size()) != PRESSURE_PEAKS - 1)
        state.SkipWithError("not one row per cycle");
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_ActionPotentialRows)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_LymphCycles(benchmark::State& state)
{
    CFixture& f = Fixture();
    const COfflineCalcData record = SlopeRecord();
    std::vector<std::vector<double>> rows;
    std::vector<wxString> labels;
    RunTimedPasses(state, SAMPLES, RATE, [&] {
        rows.clear();
        labels.clear();
        f.block.AnalyzeLymphContractions(record, rows, labels);
        benchmark::DoNotOptimize(rows.data());
    });
    // The peaks bound one cycle fewer than their number.
    if (bench::SpoiltCount(rows.size()) != PRESSURE_PEAKS - 1)
        state.SkipWithError("not one row per cycle");
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_LymphCycles)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_HeartRateBeats(benchmark::State& state)
{
    CFixture& f = Fixture();
    // At most 200 beats/min, QRS 40 ms, pre-P 100 ms, P-R 200 ms, R-T 450 ms, cycle
    // 700 ms, detector thresholds.
    std::vector<double> p(49, 0.0);
    p[4] = 200, p[5] = 40, p[6] = 100, p[7] = 200, p[8] = 450, p[17] = 1e8, p[18] = 1e6, p[19] = 1, p[36] = 700;
    std::vector<ECGBeatRecord> records;
    std::vector<CSampleStore> windows;
    RunTimedPasses(state, SAMPLES, RATE, [&] {
        records.clear();
        windows.clear();
        f.block.AnalyzeHeartRate(1, records, windows, 0, -1, p, wxDateTime(), nullptr);
        benchmark::DoNotOptimize(records.data());
    });
    // Every placed beat is found, the last too (its QRS lies whole inside the
    // block); two summary rows follow.
    if (!records.empty())
        bench::SpoilIfRequested(records[records.size() / 2].m_r_index);
    bool same = records.size() == f.beats.size() + 2;
    for (size_t k = 0; same && k < f.beats.size(); ++k)
        same = records[k].m_r_index == f.beats[k];
    if (!same)
        state.SkipWithError("the beats found are not the beats placed");
    state.counters["beats"] = static_cast<double>(records.size() - 2);
}
BENCHMARK(BM_HeartRateBeats)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_SpikePeaks(benchmark::State& state)
{
    CFixture& f = Fixture();
    // Every pressure peak (120 mmHg) rises through 115 and falls back below 100: one
    // spike per cycle, with a 100 ms snippet each.
    const std::vector<double> p = {0, 0, 0, 115, 100, 0.1};
    std::vector<int32_t> positions;
    std::vector<SpikeRecord> records;
    std::vector<CSampleStore> waveforms;
    RunTimedPasses(state, SAMPLES, RATE, [&] {
        positions.clear();
        records.clear();
        waveforms.clear();
        f.block.AnalyzeSpikes(0, positions, records, waveforms, 0, -1, p, nullptr, 0.0);
        benchmark::DoNotOptimize(records.data());
    });
    const auto peaks = static_cast<double>(PRESSURE_PEAKS);
    // The list ends in its two range records.
    if (std::abs(bench::SpoiltCount(records.size()) - 2.0 - peaks) > 1.0)
        state.SkipWithError("not one spike per pressure peak");
    state.counters["spikes"] = static_cast<double>(records.size());
}
BENCHMARK(BM_SpikePeaks)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_MetabolicSegments(benchmark::State& state)
{
    CFixture& f = Fixture();
    // The pressure and ECG stand in for the gas and volume signals: the pass does the
    // same work whatever the values; 30 s segments.
    COfflineCalcData record;
    record.m_channels = {0, 1, 0};
    record.m_parameters = {20.9, 0.04, 30.0, 70, 0, 0, 0};
    std::vector<std::vector<double>> results;
    std::vector<wxString> labels;
    RunTimedPasses(state, SAMPLES, RATE, [&] {
        results.clear();
        labels.clear();
        f.block.AnalyzeSegments(record, results, labels, 0, nullptr);
        benchmark::DoNotOptimize(results.data());
    });
    if (bench::SpoiltCount(results.size()) != static_cast<double>(SAMPLES / static_cast<int64_t>(RATE) / 30))
        state.SkipWithError("not one result per 30 s segment");
    state.counters["segments"] = static_cast<double>(results.size());
}
BENCHMARK(BM_MetabolicSegments)->Unit(benchmark::kMillisecond)->Iterations(4);
} // namespace

int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_block_analysis_passes",
                       "the heart-rate pass's every beat against the places the synthetic ECG put them; the other "
                       "passes only for their number of results (one per selection, cycle, spike or segment): their "
                       "values are not restated here, so they have no anchor");
    AddCounterGoal("", "x_real_time_cpu", ">=", 100.0, "x real time on one core");
    return RunBenchmarksWithToolkit(argc, argv);
}
