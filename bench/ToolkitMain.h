#pragma once
// The entry of a benchmark program whose code uses the toolkit's strings and
// translations: the toolkit is initialised around the benchmark run. The program
// fails (exit status 1) when a benchmark reported an error (see BenchmarkMain.h).
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include "BenchmarkMain.h"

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
