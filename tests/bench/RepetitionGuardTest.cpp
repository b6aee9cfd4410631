// A benchmark whose first repetition fails: the program must go on to report
// every repetition as failed, with the first one's message, not die in the
// library's statistics of the repetitions.
#include "BenchmarkMain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Keeps what the library reports.
class CCollectingReporter : public benchmark::BenchmarkReporter
{
public:
    // Answering true lets the library go on to the benchmarks; false would end the run before the
    // first of them.
    bool ReportContext(const Context&) override { return true; }
    // Runs are appended because the library may report in several calls, and the aggregates of the
    // repetitions arrive here beside the single runs.
    void ReportRuns(const std::vector<Run>& runs) override { m_runs.insert(m_runs.end(), runs.begin(), runs.end()); }
    std::vector<Run> m_runs;
};

TEST(BenchRepetitionGuard, AFailedFirstRepetitionFailsTheLaterOnesAndTheProgramGoesOn)
{
    struct Row
    {
        const char* name;
        // The counter in the benchmark stands at 1 in the first repetition, so 0 matches none and
        // means that nothing fails.
        int failing; // the repetition that fails, from 1
    };
    for (const Row row : {Row{"FirstFails", 1}, Row{"SecondFails", 2}, Row{"NoneFails", 0}})
    {
        int repetition = 0;
        int ran = 0;
        // Registrations outlast a pass of this loop. Without clearing them, the row before would
        // run again, with a lambda whose references to its counters dangle.
        benchmark::ClearRegisteredBenchmarks();
        benchmark::RegisterBenchmark(row.name,
                                     [&](benchmark::State& state) {
                                         const CRepetitionGuard guard(state, row.name);
                                         ++repetition;
                                         // Asked before ran is raised, so that ran counts just the
                                         // repetitions that reach the timed loop, while repetition
                                         // counts the skipped ones too.
                                         if (guard.Skipped())
                                             return;
                                         ++ran;
                                         for (auto _ : state)
                                             if (repetition == row.failing)
                                             {
                                                 // SkipWithError marks the run as failed but does not
                                                 // leave the loop; the break does that.
                                                 state.SkipWithError("the output differs");
                                                 break;
                                             }
                                             else
                                                 state.SetIterationTime(0.001);
                                     })
            ->Iterations(5)
            ->Repetitions(3)
            ->UseManualTime();
        CCollectingReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);

        std::vector<std::string> errors;
        // Aggregate rows are left out, which leaves one entry for each of the three repetitions,
        // empty where no error occurred.
        for (const auto& run : reporter.m_runs)
            if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Iteration)
                errors.push_back(run.error_occurred ? run.error_message : "");
        ASSERT_EQ(errors.size(), 3u) << row.name;
        for (int i = 0; i < 3; ++i)
        {
            const int r = i + 1;
            if (row.failing == 0 || r < row.failing)
                EXPECT_EQ(errors[static_cast<size_t>(i)], "") << row.name << " repetition " << r;
            else if (r == row.failing)
                EXPECT_EQ(errors[static_cast<size_t>(i)], "the output differs") << row.name;
            else
                EXPECT_NE(errors[static_cast<size_t>(i)].find("an earlier repetition"), std::string::npos)
                    << row.name << " repetition " << r;
        }
        // With failing = 2, repetitions 1 and 2 enter the loop and 3 is skipped, so ran is 2; with
        // failing = 0 it is 3.
        EXPECT_EQ(ran, row.failing == 0 ? 3 : row.failing) << row.name;
    }
}
} // namespace
