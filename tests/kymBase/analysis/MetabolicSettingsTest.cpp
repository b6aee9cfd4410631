// The metabolic analysis's first channel choice from the titles, the BTPS factor
// and correction, and the bars of the trend graphs. Expected values by hand and
// with Python (PB / (PB - 47), positions (2k + 2) / (2n + 5)).
#include "analysis/MetabolicSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace MetabolicSettingsTestFile
{
namespace
{
using Map = std::vector<std::pair<int, wxString>>;
using Items = std::array<int, MetabolicSettings::CHOICES>;

Map Titles(std::initializer_list<const char*> titles)
{
    Map map;
    int number = 0;
    for (const char* t : titles)
        map.emplace_back(number++, wxString::FromUTF8(t));
    return map;
}
} // namespace

// Items: O2, CO2, volume (item k), then heart rate, energy, respiratory rate,
// cadence, SmO2 (item k + 1, item 0 "None").
TEST(MetabolicSettingsTest, ChoicesFromTitlesAndStoredNumbers)
{
    struct Case
    {
        const char* what;
        Map channels;
        std::vector<int32_t> stored;
        Items items;
    };
    const std::vector<Case> cases = {
        {"the four named channels", Titles({"O2", "CO2", "Volume", "Heart Rate"}), {}, {0, 1, 2, 4, 0, 0, 0, 0}},
        {"SmO2 goes to O2 when no O2 came before it", Titles({"SmO2", "O2", "CO2"}), {}, {0, 2, 0, 0, 0, 0, 0, 0}},
        {"a respiratory rate is taken for the heart rate", Titles({"Respiratory Rate", "HR"}), {},
         {1, 0, 0, 1, 0, 0, 0, 0}},
        {"one channel: the gases and volume on item 0", Titles({"Pressure"}), {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"four unknown channels: O2 item 1, volume item 3", Titles({"A", "B", "C", "D"}), {},
         {1, 0, 3, 0, 0, 0, 0, 0}},
        {"words and spellings", Titles({"Oxygen", "Carbon dioxide", "tidal vol", "Power Watt", "cadence", "SMO2"}),
         {}, {0, 1, 2, 0, 4, 0, 5, 6}},
        {"the respiratory-rate choice is never chosen by title", Titles({"HR rate", "resp rate"}), {},
         {1, 0, 0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetabolicSettings::ChoiceItems(c.channels, c.stored), c.items) << c.what;

    // By number: channels 0, 2 and 5; one channel may stand in several choices; a
    // stored channel that is gone selects nothing and the fallbacks apply.
    const Map numbered = {{0, "a"}, {2, "b"}, {5, "c"}};
    const std::vector<int32_t> stored = {5, 0, 2, -1, 2, 0, 1, 0, 5, 3, 9, 0};
    EXPECT_EQ(MetabolicSettings::ChoiceItems(numbered, stored), (Items{2, 0, 1, 0, 2, 3, 0, 1}));
    // Two entries already choose by number: the titles no longer count.
    EXPECT_EQ(MetabolicSettings::ChoiceItems(Titles({"Volume", "O2"}), {1, 7}), (Items{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(MetabolicSettingsTest, BtpsFactorFromTheBarometricPressure)
{
    struct Case
    {
        std::vector<double> extra;
        double measured;
        double expected;
    };
    const double keep = 1.2104;
    const std::vector<Case> cases = {
        {{760, 37, 47}, -1, 1.0659186535764376},
        {{730, 22, 10}, -1, 1.0688140556368961},
        {{760, 37}, -1, keep},                                      // too short: the factor stays
        {{760, 37, 47, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 700, 1.0719754977029097}, // the measured pressure
        {{700, 37, 47, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 300, 1.0659186535764376}, // implausible: 760
        {{40, 37, 47}, -1, keep},                                   // at or below water vapour: none
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MetabolicSettings::BtpsFactor(c.extra, c.measured, keep), c.expected) << c.extra[0];
}

TEST(MetabolicSettingsTest, BtpsScalesOnlyTheBreathVolumesOfTheMode)
{
    for (bool breaths : {true, false})
    {
        std::vector<std::vector<double>> rows(2, std::vector<double>(23, 2.0));
        MetabolicSettings::ApplyBtps(rows, breaths, 1.5);
        for (const std::vector<double>& row : rows)
            for (size_t c = 0; c < row.size(); ++c)
            {
                const bool scaled = c == 14 || (breaths && (c == 11 || c == 13));
                EXPECT_DOUBLE_EQ(row[c], scaled ? 3.0 : 2.0) << "breaths " << breaths << " column " << c;
            }
    }
}

TEST(MetabolicSettingsTest, NoUptakeGivesNoRatioAndNoFuelSplit)
{
    // Breath by breath: RER 6, fat 17, carbs 18; mixing chamber: RER 6, fat 9, carbs 10.
    struct Case
    {
        bool breaths;
        std::vector<size_t> blanked;
    };
    for (const Case& c : {Case{true, {6, 17, 18}}, Case{false, {6, 9, 10}}})
        for (double vo2 : {0.0, -0.2, 0.4})
        {
            std::vector<std::vector<double>> rows(1, std::vector<double>(23, 5.0));
            rows[0][2] = vo2;
            MetabolicSettings::BlankWithoutUptake(rows, c.breaths);
            for (size_t col = 0; col < rows[0].size(); ++col)
            {
                const bool blank = vo2 <= 0.0 && std::find(c.blanked.begin(), c.blanked.end(), col) != c.blanked.end();
                EXPECT_EQ(std::isnan(rows[0][col]), blank) << "breaths " << c.breaths << " VO2 " << vo2 << " col " << col;
            }
        }
}

TEST(MetabolicSettingsTest, TrendBarsOfEarlierTestsThenThisOne)
{
    using MetabolicSettings::STrendTest;
    std::vector<STrendTest> earlier(2);
    earlier[0].date = wxDateTime(3, wxDateTime::Feb, 2024, 10, 0, 0);
    earlier[0].values = {180, 150, 120};
    earlier[1].date = wxDateTime(17, wxDateTime::Jun, 2024, 9, 30, 0);
    earlier[1].values = {190, 160, 130};
    STrendTest current;
    current.date = wxDateTime(1, wxDateTime::Jan, 2025, 8, 0, 0);
    current.values = {200, 60, 130};
    // Heart rate on an axis from 60 to 200.
    const MetabolicSettings::STrend t = MetabolicSettings::BuildTrend(earlier, current, 200, 60);
    EXPECT_EQ(t.x_max, 9.0);
    const double left[3] = {2.0 / 9, 4.0 / 9, 6.0 / 9}, right[3] = {3.0 / 9, 5.0 / 9, 7.0 / 9};
    const double label[3] = {2.5 / 9, 4.5 / 9, 6.5 / 9};
    ASSERT_EQ(t.points[0].size(), 6u);
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_DOUBLE_EQ(t.points[0][2 * k].first, left[k]);
        EXPECT_DOUBLE_EQ(t.points[0][2 * k + 1].first, right[k]);
        EXPECT_DOUBLE_EQ(t.label_positions[k], label[k]);
    }
    // 180 bpm stands at 120 / 140 of the height, flat across its bar.
    EXPECT_DOUBLE_EQ(t.points[0][0].second, 120.0 / 140.0);
    EXPECT_DOUBLE_EQ(t.points[0][1].second, 120.0 / 140.0);
    EXPECT_DOUBLE_EQ(t.points[1][4].second, 0.0);
    EXPECT_DOUBLE_EQ(t.points[2][5].second, 70.0 / 140.0);
    EXPECT_EQ(t.labels, (std::vector<wxString>{"2024-02-03", "2024-06-17", "2025-01-01"}));

    // No earlier tests: X = 5, this test alone between 2/5 and 3/5. VO2 45 of 100: 0.45.
    STrendTest only;
    only.values = {45, 30, 20};
    const MetabolicSettings::STrend alone = MetabolicSettings::BuildTrend({}, only, 100, 0);
    EXPECT_EQ(alone.x_max, 5.0);
    ASSERT_EQ(alone.points[0].size(), 2u);
    EXPECT_DOUBLE_EQ(alone.points[0][0].first, 0.4);
    EXPECT_DOUBLE_EQ(alone.points[0][1].first, 0.6);
    EXPECT_DOUBLE_EQ(alone.points[0][0].second, 0.45);
    EXPECT_EQ(alone.labels, std::vector<wxString>{"-"});
}
} // namespace MetabolicSettingsTestFile
