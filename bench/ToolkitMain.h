#pragma once
// The entry of a benchmark program whose code uses the toolkit's strings and
// translations: the toolkit is initialised around the benchmark run. The program
// fails (exit status 1) when a benchmark reported an error: a benchmark whose work
// was wrong has no figure to give.
#include <benchmark/benchmark.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

// The console's table, counting the runs that ended in an error.
class CErrorCountingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            m_errors += run.error_occurred ? 1 : 0;
        ConsoleReporter::ReportRuns(runs);
    }
    int GetErrors() const { return m_errors; }

private:
    int m_errors = 0;
};

inline int RunInitialisedBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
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

inline int RunBenchmarksWithToolkit(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    return RunInitialisedBenchmarks(argc, argv);
}

// For benchmarks that draw or build windows: a real application object starts the
// GUI toolkit (under xvfb-run without a display).
inline int RunBenchmarksWithWindows(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    wxInitializer init(argc, argv);
    if (!init.IsOk())
        return 2;
    // Messages go to the terminal: a message box would wait for a click.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return RunInitialisedBenchmarks(argc, argv);
}
