#pragma once
// The entry of a benchmark program whose code uses the toolkit's strings and
// translations: the toolkit is initialised around the benchmark run.
#include <benchmark/benchmark.h>
#include <wx/init.h>

inline int RunBenchmarksWithToolkit(int argc, char** argv)
{
    wxInitializer init;
    if (!init.IsOk())
        return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
