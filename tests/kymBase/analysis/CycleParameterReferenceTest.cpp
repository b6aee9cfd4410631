// The per-cycle measurements against values computed with numpy from the definitions
// of each measure (tests/fixtures/analysis/make_cycle_parameter_reference.py): synthetic
// action potentials, ventricular and aortic pressure cycles with an ECG, averaged
// cycles and pressure-volume loops. The script runs into a folder of the test's own;
// without Debian's python3-numpy the test is skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

#include "analysis/AutoMarkCalculation.h"
#include "kymBase/analysis/AnalysisInputs.h"
#include "analysis/OfflineCalcData.h"
#include "kymBase/analysis/ReferenceCases.h"

namespace CycleParameterReferenceTestFile
{

namespace
{
// Rounds to the nearest integer before narrowing: a value read as 119.9999999 gives 120, where a
// plain cast would cut it to 119 and move a cycle bound by one sample.
int32_t Int(const CReferenceCase& c, const std::string& key)
{
    return static_cast<int32_t>(std::lround(c.Value(key)));
}

// Every checked slot within the case's relative tolerance (absolute below 1).
void ExpectSlots(const CReferenceCase& c, const std::vector<double>& result)
{
    // Two parallel lists: slots[k] is an index into the result and values[k] the number expected
    // there. Result slots that are not listed are not compared.
    const std::vector<double>& slots = c.Values("slots");
    const std::vector<double>& values = c.Values("values");
    ASSERT_EQ(slots.size(), values.size()) << c.name;
    const double tolerance = c.Value("tolerance");
    for (size_t k = 0; k < slots.size(); ++k)
    {
        const size_t slot = static_cast<size_t>(slots[k]);
        // Checked before indexing. ASSERT leaves only this helper, so the test goes on with its
        // next case.
        ASSERT_LT(slot, result.size()) << c.name;
        // With a tolerance of 1e-6, an expected 250 may differ by 2.5e-4, while an expected 0.01
        // may still differ by 1e-6.
        EXPECT_NEAR(result[slot], values[k], tolerance * std::max(1.0, std::fabs(values[k])))
            << c.name << " slot " << slot;
    }
}

// Runs the calculation that c.model selects and returns its numbers in the order that ExpectSlots
// indexes. For model 4 these are the cycle marks themselves.
std::vector<double> Measure(const CReferenceCase& c)
{
    CAutoMarkCalculation calc;
    // The cycle search of model 4 takes no rate, so its cases are not asked for one.
    const float rate = c.model < 4 ? static_cast<float>(c.Value("rate")) : 0.0f;
    switch (c.model)
    {
    case 0:
        return calc.CalculateCycleParameterTable(Record(c.Values("parameters")), ToQueue(c.Values("data")),
                                                 ToQueue(c.Values("derivative")), rate, Int(c, "start"),
                                                 Int(c, "stop"), Int(c, "latency"));
    case 1:
    {
        // Named locals, because the call below takes their addresses and they must live until it
        // returns.
        const CAutoMarkQueue p0 = ToQueue(c.Values("pressure0")), p1 = ToQueue(c.Values("pressure1"));
        const CAutoMarkQueue ecg = ToQueue(c.Values("ecg"));
        const std::vector<CAutoMarkQueue> slopes{ToQueue(c.Values("slope0")), ToQueue(c.Values("slope1"))};
        return calc.CalculateCardiacParameters(Record(c.Values("parameters")), {&p0, &p1}, slopes, &ecg,
                                               ToQueue(c.Values("second")), ToQueue(c.Values("fourth")), rate,
                                               Int(c, "start"), Int(c, "stop"), Int(c, "end2"));
    }
    case 2:
        return calc.CalculateAveragedCardiacParameters(
            Record(c.Values("parameters")), {ToQueue(c.Values("pressure0")), ToQueue(c.Values("pressure1"))},
            ToQueue(c.Values("ecg")), rate, Int(c, "peak"), Int(c, "block_index"));
    case 3:
    {
        // The settings go by position: 0 is passed as a float, 1 to 3 as integers. at() throws on
        // a list that is too short instead of reading past its end.
        const std::vector<double>& settings = c.Values("settings");
        return calc.CalculatePVLoopParameters(
            ToQueue(c.Values("pressure")), ToQueue(c.Values("volume")), ToQueue(c.Values("ecg")), rate, Int(c, "start"),
            Int(c, "stop"), static_cast<float>(settings.at(0)), static_cast<int32_t>(settings.at(1)),
            static_cast<int32_t>(settings.at(2)), static_cast<int32_t>(settings.at(3)));
    }
    // Reached by model 4 alone, since the test asserts the range 0 to 4 before it calls Measure.
    default:
    {
        const CAutoMarkQueue signal = ToQueue(c.Values("signal")), reference = ToQueue(c.Values("reference"));
        // The search takes plain float pointers, so both series are copied into contiguous
        // vectors. The one length passed is the signal's.
        std::vector<float> s(signal.begin(), signal.end()), r(reference.begin(), reference.end());
        const std::vector<double>& thresholds = c.Values("thresholds");
        const std::vector<double>& bounds = c.Values("bounds");
        // The list goes in with an entry already there; a 99 left in front would move every later
        // mark up one slot and raise the count.
        CAutoMarkIndices cycles{99};
        // The thresholds are passed in reverse, the case's second before its first, whereas the
        // bounds keep their order. EXPECT is used because ASSERT cannot stand in a function that
        // returns a value.
        EXPECT_EQ(calc.FindPVLoopCycles(s.data(), r.data(), cycles, static_cast<int32_t>(s.size()),
                                        static_cast<float>(thresholds.at(1)), static_cast<float>(thresholds.at(0)),
                                        static_cast<int32_t>(bounds.at(0)), static_cast<int32_t>(bounds.at(1))),
                  0);
        // ExpectSlots looks only at listed slots and would miss surplus marks, so the number of
        // marks is compared here.
        EXPECT_EQ(static_cast<int64_t>(cycles.size()), std::lround(c.Value("count"))) << c.name;
        return std::vector<double>(cycles.begin(), cycles.end());
    }
    }
}
} // namespace

TEST(CycleParameterReferenceTest, MatchesNumpyOnSyntheticCycles)
{
    // The probe names the same interpreter path as the run below, so both depend on the same
    // Python installation.
    if (std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3-numpy is not installed";
    // The process id keeps test runs that overlap out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vgf-cycle-reference-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string out = (folder / "cycle_parameter_reference.txt").string();
    const std::string command = "/usr/bin/python3 '" + FixturesFolder() +
                                "/analysis/make_cycle_parameter_reference.py' '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const std::vector<CReferenceCase> cases = LoadReferenceCasesFrom(out);
    // The cases are in memory by now, so the folder can go before the checks, and a failing check
    // leaves no files behind.
    std::filesystem::remove_all(folder);

    // Counts the cases per model. Without the final check, a script that wrote no cases would let
    // the loop pass without measuring anything.
    int kinds[5] = {0, 0, 0, 0, 0};
    for (const CReferenceCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The model indexes kinds below, so a value outside 0 to 4 must end the test first.
        ASSERT_GE(c.model, 0);
        ASSERT_LE(c.model, 4);
        ++kinds[c.model];
        ExpectSlots(c, Measure(c));
    }
    // Every kind of measurement was checked.
    for (int k = 0; k < 5; ++k)
        EXPECT_GE(kinds[k], 2) << "kind " << k;
}

}  // namespace CycleParameterReferenceTestFile
