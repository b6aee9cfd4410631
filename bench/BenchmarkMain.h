#pragma once
// The end of every benchmark program's main: the benchmarks run with the output the
// flags choose (--benchmark_format, --benchmark_out), and the program fails (exit
// status 1) when a run reported an error: a benchmark whose work was wrong has no
// figure to give.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

// Hands everything to the display reporter the flags choose, counting the runs that
// ended in an error.
class CErrorCountingReporter : public benchmark::BenchmarkReporter
{
public:
    // After benchmark::Initialize, which reads the flags. The library keeps the
    // display reporter it makes for the life of the program.
    CErrorCountingReporter() : m_display(benchmark::CreateDefaultDisplayReporter()) {}

    bool ReportContext(const Context& context) override { return m_display->ReportContext(context); }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_errors += run.error_occurred ? 1 : 0;
        m_display->ReportRuns(runs);
    }
    void Finalize() override { m_display->Finalize(); }
    int GetErrors() const { return m_errors; }

private:
    benchmark::BenchmarkReporter* m_display;
    int m_errors = 0;
};

// After benchmark::Initialize: runs the benchmarks the flags select and shuts the
// library down; 1 when any of them reported an error.
inline int RunSelectedBenchmarks()
{
    CErrorCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.GetErrors() > 0)
    {
        std::fprintf(stderr, "%d benchmark runs reported an error\n", reporter.GetErrors());
        return 1;
    }
    return 0;
}

// The same from the program's arguments; 1 too for an argument not understood.
inline int RunInitialisedBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    return RunSelectedBenchmarks();
}
