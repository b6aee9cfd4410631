#pragma once
// The end of every benchmark program's main: the benchmarks run with the output the
// flags choose (--benchmark_format, --benchmark_out), and the program fails (exit
// status 1) when a run reported an error: a benchmark whose work was wrong has no
// figure to give.
#include "OutputCheck.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A goal on a counter of the runs whose name starts with `prefix` ("" for every
// run): GOAL lines are printed for each such run as it is reported. "wall_ms" and
// "cpu_ms", where the run has no counter of that name, are its time per iteration
// in milliseconds.
struct CCounterGoal
{
    std::string prefix, counter, op;
    double target;
    std::string what; // printed instead of the counter's name when not empty
};
inline std::vector<CCounterGoal>& CounterGoals()
{
    static std::vector<CCounterGoal> goals;
    return goals;
}
inline void AddCounterGoal(const std::string& prefix, const std::string& counter, const std::string& op, double target,
                           const std::string& what = {})
{
    CounterGoals().push_back({prefix, counter, op, target, what});
}
// A goal on a run's wall time per iteration over that of an earlier run (its
// anchor), both named by the start of their names.
struct CRatioGoal
{
    std::string prefix, anchor, op;
    double target;
};
inline std::vector<CRatioGoal>& RatioGoals()
{
    static std::vector<CRatioGoal> goals;
    return goals;
}
inline void AddRatioGoal(const std::string& prefix, const std::string& anchor, const std::string& op, double target)
{
    RatioGoals().push_back({prefix, anchor, op, target});
}
// For a program that states no goal: the GOAL line that says so, printed at once.
inline void NoGoal(const std::string& why)
{
    bench::PrintNoGoal(std::filesystem::read_symlink("/proc/self/exe").filename().string(), why);
}

// The program's name, the first part of every GOAL line.
inline std::string BenchmarkProgramName()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string("benchmark") : self.filename().string();
}

// At the top of a benchmark that repeats. The benchmark library (1.7) reads
// statistics that a failed run never got when the first repetition of a benchmark
// failed and two or more later ones did not: the program then dies in the library
// (exit 139) and the failure's message is never printed. So once a repetition has
// failed, the later repetitions of the same benchmark (`key`: its name, with its
// arguments where it has any) fail at once too; `Skipped` then says to return.
class CRepetitionGuard
{
public:
    CRepetitionGuard(benchmark::State& state, std::string key) : m_state(state), m_key(std::move(key))
    {
        m_skipped = Failed().count(m_key) > 0;
        if (m_skipped)
            state.SkipWithError("an earlier repetition of this benchmark failed (its error is above)");
    }
    ~CRepetitionGuard()
    {
        if (m_state.error_occurred())
            Failed().insert(m_key);
    }
    CRepetitionGuard(const CRepetitionGuard&) = delete;
    CRepetitionGuard& operator=(const CRepetitionGuard&) = delete;
    bool Skipped() const { return m_skipped; }

private:
    static std::set<std::string>& Failed()
    {
        static std::set<std::string> failed;
        return failed;
    }

    benchmark::State& m_state;
    const std::string m_key;
    bool m_skipped = false;
};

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
        for (const Run& run : runs)
            PrintGoals(run);
    }
    void Finalize() override { m_display->Finalize(); }
    int GetErrors() const { return m_errors; }

private:
    static void PrintGoals(const Run& run)
    {
        if (run.run_type != Run::RT_Iteration)
            return;
        const std::string name = run.benchmark_name();
        for (const CCounterGoal& goal : CounterGoals())
        {
            if (name.compare(0, goal.prefix.size(), goal.prefix) != 0)
                continue;
            const std::string line = BenchmarkProgramName() + "/" + name;
            const std::string what = goal.what.empty() ? goal.counter : goal.what;
            if (run.error_occurred)
            {
                std::printf("GOAL %s: %s (the run failed) NOT MET\n", line.c_str(), what.c_str());
                continue;
            }
            double value = 0.0;
            const double toMs = benchmark::GetTimeUnitMultiplier(run.time_unit) > 0
                                    ? 1e3 / benchmark::GetTimeUnitMultiplier(run.time_unit)
                                    : 1.0;
            if (const auto it = run.counters.find(goal.counter); it != run.counters.end())
                value = it->second.value;
            else if (goal.counter == "wall_ms")
                value = run.GetAdjustedRealTime() * toMs;
            else if (goal.counter == "cpu_ms")
                value = run.GetAdjustedCPUTime() * toMs;
            else
                continue;
            bench::PrintGoal(line, what, value, goal.op, goal.target);
        }
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        if (!run.error_occurred)
            AnchorWalls()[name] = seconds;
        for (const CRatioGoal& goal : RatioGoals())
        {
            if (name.compare(0, goal.prefix.size(), goal.prefix) != 0)
                continue;
            const std::string line = BenchmarkProgramName() + "/" + name;
            const std::string what = "wall / " + goal.anchor + " wall";
            double anchor = 0.0;
            for (const auto& [seen, wall] : AnchorWalls())
                if (seen.compare(0, goal.anchor.size(), goal.anchor) == 0)
                    anchor = wall;
            if (run.error_occurred || !(anchor > 0.0))
                std::printf("GOAL %s: %s (%s) NOT MET\n", line.c_str(), what.c_str(),
                            run.error_occurred ? "the run failed" : "no anchor run");
            else
                bench::PrintGoal(line, what, seconds / anchor, goal.op, goal.target);
        }
    }
    static std::map<std::string, double>& AnchorWalls()
    {
        static std::map<std::string, double> walls;
        return walls;
    }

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
