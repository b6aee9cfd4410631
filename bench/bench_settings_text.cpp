// Writing the data module's settings texts: "out_seq.txt" of a reset module, the
// 1013 built-in output states (1022 lines, 55 064 bytes), as every save and every
// comparison of settings writes it (into a byte string, as the comparison and
// the member writers gather it). Counter "tables/s" = tables written per CPU
// second; the run stops when a table does not have its size and its 1022 lines
// (the table's text has no rule to restate here but the program's own).
#include <benchmark/benchmark.h>

#include "BenchmarkMain.h"

#include "CpuTime.h"

#include "datamodule/DataModule.h"
#include "datamodule/SettingsMemberKind.h"

#include "foundation/ByteOutputStream.h"

namespace
{
constexpr size_t TABLE_BYTES = 55064;
constexpr size_t TABLE_LINES = 1022;

void BM_WriteDefaultOutputStateTable(benchmark::State& state)
{
    CDataModule module;
    if (module.Reset() != 0)
    {
        state.SkipWithError("the data module does not reset");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state)
    {
        const double start = ThreadCpuSeconds();
        CByteOutputStream memory;
        uint32_t total = 0;
        const int result = module.WriteSettingsFile(memory, total, SETTINGS_MEMBER_SEQUENCES);
        seconds += ThreadCpuSeconds() - start;
        // Its size and its lines (CR LF each), counted here; VGF_BENCH_SPOIL=1
        // changes the size as read (the check must catch it).
        const auto& bytes = memory.GetBytes();
        size_t lines = 0;
        for (size_t i = 1; i < bytes.size(); ++i)
            lines += bytes[i - 1] == '\r' && bytes[i] == '\n' ? 1 : 0;
        const auto size = static_cast<size_t>(bench::SpoiltCount(bytes.size()));
        if (result != 0 || size != TABLE_BYTES || lines != TABLE_LINES)
        {
            state.SkipWithError(("the table was not written whole: " + std::to_string(size) + " bytes, " +
                                 std::to_string(lines) + " lines instead of " + std::to_string(TABLE_BYTES) + ", " +
                                 std::to_string(TABLE_LINES))
                                    .c_str());
            return;
        }
    }
    state.counters["tables/s"] = static_cast<double>(state.iterations()) / (seconds > 0.0 ? seconds : 1e-9);
    state.counters["ms/table"] = seconds * 1000.0 / static_cast<double>(state.iterations());
}
} // namespace

BENCHMARK(BM_WriteDefaultOutputStateTable)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv)
{
    bench::PrintAnchor("bench_settings_text",
                       "the table's size and its 1022 lines only: its text has no rule to restate here but the program's "
                       "own; no timing anchor: tables a CPU second only");
    NoGoal("the benchmark states none");
    return RunInitialisedBenchmarks(argc, argv);
}
