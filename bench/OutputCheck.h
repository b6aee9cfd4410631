#pragma once
// What every benchmark does with its output and its goal:
// - compares all of its output with values worked out apart from the code it
//   measures (every sample, within a tolerance) and fails when one differs; a
//   figure of wrong work is no figure;
// - with VGF_BENCH_SPOIL=1 spoils its own output before that comparison (one
//   sample changed), so that a test can see the comparison fail;
// - prints its goal and whether the run met it on one line of one format:
//     GOAL <benchmark>: <what> <measured> <op> <target> MET
//     GOAL <benchmark>: <what> <measured> <op> <target> NOT MET
//     GOAL <benchmark>: <what> (the work was wrong) NOT MET
//     GOAL <benchmark>: none (<why>)
// The checks are plain functions so that the test of the benchmarks can call them
// with spoiled data.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace bench
{
// True when the environment asks the benchmark to spoil its output (VGF_BENCH_SPOIL=1).
inline bool SpoilRequested()
{
    const char* spoil = std::getenv("VGF_BENCH_SPOIL");
    return spoil != nullptr && std::strcmp(spoil, "1") == 0;
}

// Whether `got` is within `absolute + relative |expected|` of `expected`; NaN only
// matches NaN, an infinity only itself.
inline bool Close(double got, double expected, double absolute, double relative)
{
    if (std::isnan(expected) || std::isnan(got))
        return std::isnan(expected) && std::isnan(got);
    if (std::isinf(expected) || std::isinf(got))
        return got == expected;
    return std::fabs(got - expected) <= absolute + relative * std::fabs(expected);
}

// Compares samples 0 .. n-1: got(i) against expected(i) (both callable, giving a
// double). Empty when all agree, else a text naming `what`, the number of samples
// that differ and the first of them.
template <typename Got, typename Expected>
std::string CompareEvery(const std::string& what, int64_t n, Got&& got, Expected&& expected, double absolute = 0.0,
                         double relative = 0.0)
{
    int64_t wrong = 0, first = -1;
    double firstGot = 0.0, firstExpected = 0.0;
    for (int64_t i = 0; i < n; ++i)
    {
        const double g = static_cast<double>(got(i)), e = static_cast<double>(expected(i));
        if (!Close(g, e, absolute, relative))
        {
            if (wrong++ == 0)
            {
                first = i;
                firstGot = g;
                firstExpected = e;
            }
        }
    }
    if (wrong == 0)
        return {};
    char text[256];
    std::snprintf(text, sizeof text, "%s: %lld of %lld samples differ, the first at %lld: %.9g instead of %.9g",
                  what.c_str(), static_cast<long long>(wrong), static_cast<long long>(n), static_cast<long long>(first),
                  firstGot, firstExpected);
    return text;
}

// The same for two arrays of equal length (a length that differs is a fault too).
template <typename A, typename B>
std::string CompareArrays(const std::string& what, const std::vector<A>& got, const std::vector<B>& expected,
                          double absolute = 0.0, double relative = 0.0)
{
    if (got.size() != expected.size())
        return what + ": " + std::to_string(got.size()) + " values instead of " + std::to_string(expected.size());
    return CompareEvery(
        what, static_cast<int64_t>(got.size()), [&](int64_t i) { return got[static_cast<size_t>(i)]; },
        [&](int64_t i) { return expected[static_cast<size_t>(i)]; }, absolute, relative);
}

// A value as a spoil changes it: by 1 and 1 % of its size, which moves every value
// (a change by 1 % of a signed value would cancel the 1 at -100).
template <typename T>
T Spoilt(T v)
{
    return static_cast<T>(v + 1 + (v < 0 ? -v : v) / 100);
}

// Every value of `values` (a container of numbers: size() and []) against
// expected(i), worked out apart from the code under test. With VGF_BENCH_SPOIL=1
// and `spoil`, the middle value is changed as it is read (the container stays as
// it is), so that the check must fail.
template <typename Values, typename Expected>
std::string CompareAll(const std::string& what, const Values& values, Expected&& expected, bool spoil = true,
                       double absolute = 0.0, double relative = 0.0)
{
    const int64_t n = static_cast<int64_t>(values.size());
    const int64_t spoilt = spoil && SpoilRequested() ? n / 2 : -1;
    return CompareEvery(
        what, n,
        [&](int64_t i) {
            const double v = static_cast<double>(values[static_cast<size_t>(i)]);
            return i == spoilt ? Spoilt(v) : v;
        },
        std::forward<Expected>(expected), absolute, relative);
}

// Compares the columns of one row of results with their expected values, each
// (column, value); empty when all agree, else a text naming `what` and the column.
inline std::string CompareColumns(const std::string& what, const std::vector<double>& row,
                                  const std::vector<std::pair<size_t, double>>& expected, double absolute,
                                  double relative)
{
    for (const auto& [column, value] : expected)
    {
        const double got = column < row.size() ? row[column] : std::nan("");
        if (!Close(got, value, absolute, relative))
        {
            char text[256];
            std::snprintf(text, sizeof text, "%s column %zu: %.9g instead of %.9g", what.c_str(), column, got, value);
            return text;
        }
    }
    return {};
}

// Changes one value of `values` (the middle one, as Spoilt does) when the
// environment asks for it; true when it did.
template <typename T>
bool SpoilIfRequested(std::vector<T>& values)
{
    if (!SpoilRequested() || values.empty())
        return false;
    T& v = values[values.size() / 2];
    v = Spoilt(v);
    return true;
}
template <typename T>
bool SpoilIfRequested(T& value)
{
    if (!SpoilRequested())
        return false;
    value = Spoilt(value);
    return true;
}

// A text as a check reads it: VGF_BENCH_SPOIL=1 changes it (a character more), so
// that a check that compares texts must fail.
inline std::string SpoiltText(std::string text)
{
    if (SpoilRequested())
        text += '#';
    return text;
}

// A count of results as a check reads it: VGF_BENCH_SPOIL=1 changes it, so that a
// check that compares only the number of results must fail too.
inline double SpoiltCount(size_t n)
{
    double count = static_cast<double>(n);
    SpoilIfRequested(count);
    return count;
}

// Whether `measured op target` holds; op is one of <, <=, >, >=.
inline bool GoalHolds(double measured, const std::string& op, double target)
{
    if (op == "<")
        return measured < target;
    if (op == "<=")
        return measured <= target;
    if (op == ">")
        return measured > target;
    if (op == ">=")
        return measured >= target;
    return false;
}

// The goal line (see the top of this file); the text it printed.
inline std::string GoalLine(const std::string& name, const std::string& what, double measured, const std::string& op,
                            double target)
{
    char text[512];
    std::snprintf(text, sizeof text, "GOAL %s: %s %.4g %s %.4g %s", name.c_str(), what.c_str(), measured, op.c_str(),
                  target, GoalHolds(measured, op, target) ? "MET" : "NOT MET");
    return text;
}
// A run whose work was wrong (`workRight` false) met no goal, whatever its figure.
inline bool PrintGoal(const std::string& name, const std::string& what, double measured, const std::string& op,
                      double target, bool workRight = true)
{
    if (!workRight)
    {
        std::printf("GOAL %s: %s (the work was wrong) NOT MET\n", name.c_str(), what.c_str());
        std::fflush(stdout);
        return false;
    }
    std::printf("%s\n", GoalLine(name, what, measured, op, target).c_str());
    std::fflush(stdout);
    return GoalHolds(measured, op, target);
}
// For a benchmark that states no goal, why.
inline void PrintNoGoal(const std::string& name, const std::string& why)
{
    std::printf("GOAL %s: none (%s)\n", name.c_str(), why.c_str());
    std::fflush(stdout);
}
// Says in the output what a benchmark's work is compared with, or why it has no
// independent anchor.
inline void PrintAnchor(const std::string& name, const std::string& anchor)
{
    std::printf("ANCHOR %s: %s\n", name.c_str(), anchor.c_str());
    std::fflush(stdout);
}
} // namespace bench
