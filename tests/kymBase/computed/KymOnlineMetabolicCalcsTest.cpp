#include "computed/KymOnlineMetabolicCalcs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "channels/ChannelUnitsSettings.h"
#include "analysis/KymOnlineCalcData.h"

namespace KymOnlineMetabolicCalcsTestFile
{

namespace
{
// Runs samples 0..last; fill sets the frame for sample n. Returns the samples whose
// call returned true.
std::vector<int> Drive(CKymOnlineGenericCalcFn& calc, int last, const std::function<void(int, float*)>& fill,
                       int first = 0)
{
    std::vector<float> frame(CKymOnlineGenericCalcFn::FRAME_SIZE, 0.0f);
    std::vector<int> hits;
    for (int n = first; n <= last; ++n)
    {
        fill(n, frame.data());
        if (calc.Calculate(frame.data()))
            hits.push_back(n);
    }
    return hits;
}

// The published row holds these (result index, value) pairs.
void ExpectEntries(const CKymOnlineCalcData& record, const std::vector<std::pair<size_t, double>>& entries,
                   const char* what)
{
    std::vector<double> row;
    record.ReadResults(row);
    for (const auto& [i, expected] : entries)
    {
        ASSERT_LT(i, row.size()) << what;
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(row[i])) << what << " result " << i << ": " << row[i];
        else
            EXPECT_NEAR(row[i], expected, 1e-6 * std::max(1.0, std::fabs(expected))) << what << " result " << i;
    }
}
} // namespace

TEST(KymMetabolic, SharedFormulas)
{
    using namespace KymMetabolic;
    struct Case
    {
        double rer;
        double caloric;
        double fat;
    };
    // The caloric equivalents are entries of the table (index (RER - 0.7) x 100 + 0.5,
    // limited to 0..30); fat share (1 - RER) x 100 / 0.3 limited to 0..100.
    const std::vector<Case> cases = {
        {0.85, 4.862, 50.0}, {0.65, 4.686, 100.0}, {1.2, 5.047, 0.0}, {0.70, 4.686, 100.0},
        {1.0, 5.047, 0.0},   {0.775, 4.776, 75.0}, {-3.0, 4.686, 100.0}, {1e300, 5.047, 0.0},
    };
    for (const Case& c : cases)
    {
        EXPECT_DOUBLE_EQ(CaloricEquivalent(c.rer), c.caloric) << c.rer;
        EXPECT_NEAR(FatShare(c.rer), c.fat, 1e-9) << c.rer;
    }
    // A not-a-number RER (zero VO2) gives the table's first entry, never an
    // undefined conversion, and a fat share that stays not-a-number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_DOUBLE_EQ(CaloricEquivalent(nan), 4.686);
    EXPECT_TRUE(std::isnan(FatShare(nan)));
    EXPECT_DOUBLE_EQ(EnergyExpenditure(1.0, 1.0), (3.94 + 1.1) * 1.44);
    EXPECT_DOUBLE_EQ(Mets(35.0), 10.0);
}

// Breaths of ten samples at 10 per second on the CO2 channel (5 % for four samples,
// 0 otherwise), O2 dipping to 16 %, volume rising to 0.6 and back. The CO2 crosses
// the upper threshold 3 at samples 2, 12, 22, 32: the first crossing starts the
// first breath, the others complete breaths of rate 60 at times 1.2, 2.2, 3.2 s.
// Hand values: VO2 (20.93 - 16) x 60 x 0.6 = 177.48, VCO2 (5 - 0.03) x 60 x 0.6 =
// 178.92, relative / 70, RER 178.92 / 177.48, REE (3.94 VO2 + 1.1 VCO2) x 1.44.
TEST(KymOnlineMBCartCalc, BreathByBreathRows)
{
    const double co2[10] = {0, 0, 5, 5, 5, 5, 0, 0, 0, 0};
    const double o2[10] = {20, 20, 16, 16, 16, 16, 20, 20, 20, 20};
    const double volume[10] = {0, 0, 0.2, 0.4, 0.6, 0.4, 0.2, 0, 0, 0};
    const auto fill = [&](int n, float* frame) {
        frame[5] = static_cast<float>(o2[n % 10]);
        frame[6] = static_cast<float>(co2[n % 10]);
        frame[7] = static_cast<float>(volume[n % 10]);
    };
    struct Case
    {
        double breathsPerRow;
        std::vector<int> rows;
    };
    const std::vector<Case> cases = {{3, {32, 62}}, {0, {}}, {1, {12, 22, 32}}};
    for (const Case& c : cases)
    {
        CKymOnlineCalcData record;
        record.m_kind = CKymOnlineCalcData::KIND_METABOLIC_CART;
        record.m_channels = {5, 6, 7};
        record.m_parameters = {0, 1, 3, 20.93, 0.03, 70, c.breathsPerRow};
        record.m_window = 1;
        record.m_sampling_rate = 10.0;
        record.SetResultCount(13);
        CKymOnlineMBCartCalc calc(record);
        EXPECT_EQ(record.m_parameters[1], 3.0); // thresholds put in order
        const int last = c.rows.empty() ? 100 : c.rows.back();
        EXPECT_EQ(Drive(calc, last, fill), c.rows) << c.breathsPerRow;
        if (c.breathsPerRow != 3)
            continue;
        const double vo2 = (20.93 - 16) * 60 * 0.6;
        const double vco2 = (5 - 0.03) * 60 * 0.6;
        ExpectEntries(record,
                      {{0, 2}, {1, (4.2 + 5.2 + 6.2) / 3}, {2, vo2}, {3, vco2}, {4, vo2 / 70}, {5, vco2 / 70},
                       {6, vco2 / vo2}, {7, 1290.359808}, {8, vo2 / 70 * 10 / 35}, {9, 16}, {10, 5}, {11, 0.6},
                       {12, 60}},
                      "second row");
        EXPECT_EQ(record.m_results.size(), 13u); // nothing written past the row
    }
}

// The breaths above (CO2 5 % for four samples of ten). With no volume channel
// chosen ("None", stored as -1) the gases are measured and the exchange ratio
// follows from the fractions, (5 - 0.03) / (20.93 - 16), while the volumes and
// uptakes hold no value. With the upper threshold above the CO2's top no breath
// is found, and after five seconds the watch says why, naming the channel.
TEST(KymOnlineMBCartCalc, WithoutAVolumeAndWithoutABreath)
{
    const double co2[10] = {0, 0, 5, 5, 5, 5, 0, 0, 0, 0};
    const auto fill = [&](int n, float* frame) {
        frame[0] = 0.3f; // a flow on channel 0, never read as the volume
        frame[5] = co2[n % 10] > 0 ? 16.0f : 20.0f;
        frame[6] = static_cast<float>(co2[n % 10]);
    };
    CKymOnlineCalcData record;
    record.m_kind = CKymOnlineCalcData::KIND_METABOLIC_CART;
    record.m_channels = {5, 6, -1};
    record.m_parameters = {0, 1, 3, 20.93, 0.03, 70, 1};
    record.m_window = 1;
    record.m_sampling_rate = 10.0;
    record.SetResultCount(13);
    {
        CKymOnlineMBCartCalc calc(record);
        EXPECT_EQ(Drive(calc, 12, fill), (std::vector<int>{12}));
        const double none = std::nan("");
        ExpectEntries(record,
                      {{2, none}, {3, none}, {6, (5 - 0.03) / (20.93 - 16)}, {9, 16}, {10, 5}, {11, none}, {12, 60}},
                      "no volume");
    }
    record.m_parameters = {0, 6, 5.5, 20.93, 0.03, 70, 1};
    CKymOnlineMBCartCalc calc(record);
    EXPECT_TRUE(Drive(calc, 60, fill).empty());
    std::vector<double> watch;
    ASSERT_EQ(record.ReadWatch(watch), size_t{CKymOnlineCalcData::WATCH_COUNT});
    EXPECT_EQ(CKymCycleWatch::DescribeMissing(watch, 10.0, wxS("CO2"), wxS("%")),
              wxS("No beat found in \"CO2\": it stayed below the upper threshold 6.0 % (highest 5.0 %). Set the "
                  "thresholds (or the channel) in this bar's Setup."));
    EXPECT_TRUE(CKymCycleWatch::DescribeMissing(watch, 10.0, wxS("CO2"), wxS("%"), true)
                    .StartsWith(wxS("No breath found in \"CO2\": it stayed below the upper threshold 6.0 %")));
}

// Mixing chamber at 100 samples per second with a 15 s period: O2 16 %, CO2 4 %,
// the cumulative volume rising 0.01 per sample (15 per period), heart rate 120 and
// power 200 on channels four and five. Values from numpy: inspired N2 79.04, VE 60,
// Haldane VO2 3.1105263157894747, VCO2 2.3817813765182185, RER 0.7657165169855522,
// fat 78.09449433814926, Lusk index 7 (4.764), BTPS 760 / 713 in single precision.
TEST(KymOnlineMixingChamberCalc, PeriodRows)
{
    CKymOnlineCalcData record;
    record.m_kind = CKymOnlineCalcData::KIND_MIXING_CHAMBER;
    record.m_channels = {5, 6, 7, 8, 9};
    record.m_parameters = {15, 20.93, 0.03, 70};
    record.m_sampling_rate = 100.0;
    record.SetResultCount(21);
    record.m_results[17] = -1.0; // no ninth channel: no value
    record.PublishResults();
    CKymOnlineMixingChamberCalc calc(record);
    EXPECT_EQ(calc.GetPeriodLength(), 1500);
    EXPECT_NEAR(calc.GetInspiredN2(), 79.04, 1e-12);
    const auto fill = [](int n, float* frame) {
        frame[5] = 16.0f;
        frame[6] = 4.0f;
        frame[7] = static_cast<float>(n + 1) / 100.0f;
        frame[8] = 120.0f;
        frame[9] = 200.0f;
    };
    const uint32_t before = record.GetResultVersion();
    EXPECT_TRUE(Drive(calc, 1498, fill).empty());
    EXPECT_EQ(record.GetResultVersion(), before);
    // A row at the period's last sample, though the call never reports a cycle.
    EXPECT_TRUE(Drive(calc, 1499, fill, 1499).empty());
    EXPECT_EQ(record.GetResultVersion(), before + 1);
    EXPECT_TRUE(Drive(calc, 2999, fill, 1500).empty());
    EXPECT_EQ(record.GetResultVersion(), before + 2);
    const double vo2 = 3.1105263157894747;
    const double vco2 = 2.3817813765182185;
    const float btps = 760.0f / (760.0f - 47.0f);
    ExpectEntries(record,
                  {{0, 2},
                   {1, 30},
                   {2, vo2},
                   {3, vco2},
                   {4, vo2 * 1000 / 70},
                   {5, vco2 * 1000 / 70},
                   {6, 0.7657165169855522},
                   {7, (3.94 * vo2 + 1.1 * vco2) * 1.44},
                   {8, vo2 * 1000 / 70 * 10 / 35},
                   {9, 78.09449433814926},
                   {10, 100 - 78.09449433814926},
                   {11, 4.764 * vo2},
                   {12, 16},
                   {13, 4},
                   {14, 60.0 * static_cast<double>(btps)},
                   {15, 200},
                   {16, 120},
                   {17, std::nan("")}},
                  "second period");
}

// Heart rate, power and respiration set to "None" in the set-up (stored as 1000, or
// -1), or left out of a short list: their results hold no value, whatever channel 0
// carries; one chosen reads its channel's mean.
TEST(KymOnlineMixingChamberCalc, AChannelNotChosenHasNoValue)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> channels;
        double heartRate, power, respiration;
    };
    const double none = std::nan("");
    const Case cases[] = {
        {"all None", {5, 6, 7, 1000, 1000, 1000, 1000, 1000, 1000}, none, none, none},
        {"-1", {5, 6, 7, -1, -1, -1, -1, -1, -1}, none, none, none},
        {"short list", {5, 6, 7}, none, none, none},
        {"heart rate and respiration chosen", {5, 6, 7, 8, 1000, 1000, 1000, 1000, 10}, 120, none, 15},
    };
    for (const Case& c : cases)
    {
        CKymOnlineCalcData record;
        record.m_kind = CKymOnlineCalcData::KIND_MIXING_CHAMBER;
        record.m_channels = c.channels;
        record.m_parameters = {1, 20.93, 0.03, 70};
        record.m_sampling_rate = 10.0;
        record.SetResultCount(21);
        CKymOnlineMixingChamberCalc calc(record);
        Drive(calc, 10, [](int n, float* frame) {
            frame[0] = 0.07f;
            frame[5] = 16.0f;
            frame[6] = 4.0f;
            frame[7] = static_cast<float>(n + 1) / 10.0f;
            frame[8] = 120.0f;
            frame[10] = 15.0f;
        });
        ExpectEntries(record, {{0, 1}, {15, c.power}, {16, c.heartRate}, {17, c.respiration}}, c.name);
    }
}

TEST(KymOnlineMixingChamberCalc, ZeroUptakeKeepsTheRespiratoryQuotient)
{
    CKymOnlineCalcData record;
    record.m_channels = {5, 6, 7};
    record.m_parameters = {1, 20.93, 0.03, 0.2}; // a weight below 1 counts as 1
    record.m_sampling_rate = 10.0;
    record.SetResultCount(21);
    CKymOnlineMixingChamberCalc calc(record);
    // The volume reading stays at 2: the first period's VE comes from the start
    // value 0, the second's is 0, so its VO2 is 0.
    const auto fill = [](int, float* frame) {
        frame[5] = 16.0f;
        frame[6] = 4.0f;
        frame[7] = 2.0f;
    };
    Drive(calc, 9, fill);
    EXPECT_EQ(record.m_results[0], 1.0);
    const double rer = record.m_results[6];
    EXPECT_NEAR(rer, 0.7657165169855522, 1e-9); // the same gas fractions as above
    EXPECT_NEAR(record.m_results[4], record.m_results[2] * 1000.0, 1e-9);
    Drive(calc, 19, fill, 10);
    EXPECT_EQ(record.m_results[0], 2.0);
    EXPECT_EQ(record.m_results[2], 0.0);
    EXPECT_EQ(record.m_results[6], rer);
}

TEST(KymOnlineOSBCalc, BlocksBandsAndHeldValues)
{
    CChannelUnitsSettings pulseRange;
    pulseRange.SetTop(100.0);
    pulseRange.SetBottom(0.0);
    CChannelUnitsSettings co2Range;
    co2Range.SetTop(10.0);
    co2Range.SetBottom(0.0);
    CKymOnlineCalcData record;
    record.m_kind = CKymOnlineCalcData::KIND_OSB;
    record.m_channels = {5, 6, 7};
    record.m_parameters = {0, 50, 10}; // levels at 60 and 40 % of each range
    record.m_window = 1;
    record.m_sampling_rate = 200.0;
    record.m_rangeSettings1 = &pulseRange;
    record.m_rangeSettings2 = &co2Range;
    record.SetResultCount(10);
    CKymOnlineOSBCalc calc(record);
    // One minute at 200 per second; low band bins 2..8, high band 10..23.
    EXPECT_EQ(calc.GetBlockLength(), 12000);
    EXPECT_EQ(calc.GetLowBandFirst(), 2);
    EXPECT_EQ(calc.GetLowBandEnd(), 9);
    EXPECT_EQ(calc.GetHighBandFirst(), 10);
    EXPECT_EQ(calc.GetHighBandEnd(), 24);

    // First block: pulse square wave of 1 s (20 / 80: 60 beats per minute, 1000 ms,
    // amplitude 60), CO2 square wave of 5 s (0 / 8 %: 12 breaths per minute,
    // end-tidal 8), SpO2 97.
    const auto first = [](int n, float* frame) {
        frame[5] = (n % 200) < 100 ? 20.0f : 80.0f;
        frame[6] = (n % 1000) < 500 ? 0.0f : 8.0f;
        frame[7] = 97.0f;
    };
    EXPECT_EQ(Drive(calc, 11999, first), std::vector<int>{11999});
    ExpectEntries(record, {{0, 1}, {1, 1}, {2, 60}, {3, 1000}, {4, 8}, {5, 97}, {6, 60}, {7, 12}}, "first block");
    EXPECT_TRUE(std::isfinite(record.m_results[8]));
    EXPECT_TRUE(std::isfinite(record.m_results[9]));

    // Second block: no pulse crossing; heart rate, interval and amplitude keep their values.
    const auto second = [&](int n, float* frame) {
        first(n, frame);
        frame[5] = 20.0f;
        frame[7] = 95.0f;
    };
    EXPECT_EQ(Drive(calc, 11999, second), std::vector<int>{11999});
    // A steady beat period leaves nothing for the variability bands (8 and 9).
    ExpectEntries(record, {{0, 2}, {1, 2}, {2, 60}, {3, 1000}, {5, 95}, {6, 60}, {8, 0}, {9, 0}}, "second block");
}

// An OSB record of one-minute blocks, levels at 60 and 40 % of the one range.
CKymOnlineCalcData OSBRecord(const std::vector<int32_t>& channels, double rate, CChannelUnitsSettings& range)
{
    CKymOnlineCalcData record;
    record.m_kind = CKymOnlineCalcData::KIND_OSB;
    record.m_channels = channels;
    record.m_parameters = {0, 50, 10};
    record.m_window = 1;
    record.m_sampling_rate = rate;
    record.m_rangeSettings1 = &range;
    record.m_rangeSettings2 = &range;
    record.SetResultCount(10);
    return record;
}

// At 199 samples per second a one-minute block has 11940 = 4 x 3 x 5 x 199 points,
// a length the transform refuses: the block's other results are still written and
// the variability bands keep their values.
TEST(KymOnlineOSBCalc, ABlockLengthTheTransformRefusesKeepsTheBands)
{
    CChannelUnitsSettings range;
    range.SetTop(100.0);
    range.SetBottom(0.0);
    CKymOnlineCalcData record = OSBRecord({5, 6, 7}, 199.0, range);
    record.m_results[8] = -7.0;
    record.m_results[9] = -8.0;
    CKymOnlineOSBCalc calc(record);
    EXPECT_EQ(calc.GetBlockLength(), 11940);
    EXPECT_EQ(Drive(calc, 11939, [](int n, float* frame) {
                  frame[5] = (n % 199) < 100 ? 20.0f : 80.0f;
                  frame[7] = 96.0f;
              }),
              std::vector<int>{11939});
    ExpectEntries(record, {{0, 1}, {1, 1}, {2, 60}, {5, 96}, {8, -7}, {9, -8}}, "refused length");
}

// What a block has not got is no value, not 0: before the first beat or breath,
// and from a channel the set-up gave as "None" (-1). The CO2 square wave of 5 s
// (0 / 8 %) gives 12 breaths per minute and an end-tidal 8 %, as above.
TEST(KymOnlineOSBCalc, ValuesNotGotAreNoValue)
{
    CChannelUnitsSettings range;
    range.SetTop(10.0);
    range.SetBottom(0.0);
    struct Case
    {
        const char* name;
        std::vector<int32_t> channels;   // pulse, CO2, SpO2
        std::vector<size_t> none;        // results left without a value
        std::vector<std::pair<size_t, double>> values;
    };
    const Case cases[] = {
        {"flat pulse, SpO2 97", {5, 6, 7}, {2, 3, 6}, {{0, 1}, {1, 1}, {4, 8}, {5, 97}, {7, 12}}},
        {"no pulse, no SpO2", {-1, 6, -1}, {2, 3, 5, 6, 8, 9}, {{0, 1}, {1, 1}, {4, 8}, {7, 12}}},
        {"no CO2", {5, -1, 7}, {2, 3, 4, 6, 7}, {{0, 1}, {5, 97}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CKymOnlineCalcData record = OSBRecord(c.channels, 200.0, range);
        CKymOnlineOSBCalc calc(record);
        EXPECT_EQ(Drive(calc, 11999, [](int n, float* frame) {
                      frame[5] = 2.0f;
                      frame[6] = (n % 1000) < 500 ? 0.0f : 8.0f;
                      frame[7] = 97.0f;
                  }),
                  std::vector<int>{11999});
        for (size_t i : c.none)
            EXPECT_TRUE(std::isnan(record.m_results[i])) << "result " << i << ": " << record.m_results[i];
        ExpectEntries(record, c.values, c.name);
    }
}

}  // namespace KymOnlineMetabolicCalcsTestFile
