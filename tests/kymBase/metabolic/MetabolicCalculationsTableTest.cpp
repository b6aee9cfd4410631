// The calculations table of the metabolic report against hand-worked rows: the
// heart rate at the threshold, the dates of earlier tests, the recovery rows,
// the means copied as shown, and the summary written into the subject.
#include "metabolic/MetabolicCalculationsTable.h"

#include <gtest/gtest.h>

namespace MetabolicCalculationsTableTestFile
{

namespace
{
// Rows with relative VO2 10, 12, 15 and HR 100, 110, 121.
SMetabolicCalculationsInput ThreeRows(double at)
{
    SMetabolicCalculationsInput in;
    in.rel_vo2 = {10, 12, 15};
    in.rel_vco2 = {9, 11, 16};
    in.hr = {100, 110, 121};
    in.zone = {0, 1, 4};
    in.has_hr_channel = true;
    in.at_value = at;
    in.lower_slope = 0.5;
    in.lower_intercept = 2;
    in.max_hr = 121;
    in.max_hr_row = 2;
    in.max_rel_vo2 = 15;
    in.max_rel_vco2 = 16;
    in.test_start = wxDateTime(5, wxDateTime::Mar, 2026, 10, 0, 0);
    return in;
}

SubjectTimedData Earlier(int day, int maxHr, double meanRer)
{
    SubjectTimedData t;
    t.m_start_time = wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), wxDateTime::Jan, 2026, 9, 0, 0);
    t.m_max_hr = maxHr;
    t.m_mean_rer = meanRer;
    t.m_hr_rec1 = 30;
    return t;
}
} // namespace

TEST(MetabolicCalculationsTable, HeartRateAtTheThreshold)
{
    // (110 + 121) x 0.5 = 115.5 -> 115; AT 10: (100 + 110) x 0.5 = 105; below every row: the
    // first row's own 100; at or above the last: none.
    const struct
    {
        double at;
        int expected;
    } cases[] = {{12, 115}, {9, 100}, {10, 105}, {15, -1}, {20, -1}};
    for (const auto& c : cases)
    {
        CSubject subject;
        SMetabolicCalculationsState state;
        BuildMetabolicCalculationsTable(ThreeRows(c.at), state, subject);
        EXPECT_EQ(state.hr_at_threshold, c.expected) << c.at;
        EXPECT_EQ(subject.m_current_test.m_hr_at_threshold, c.expected) << c.at;
    }
}

TEST(MetabolicCalculationsTable, RowsBesideEarlierTests)
{
    CSubject subject;
    subject.m_history = {Earlier(10, 180, 0.91), Earlier(20, 185, 0.95)};
    SMetabolicCalculationsInput in = ThreeRows(12);
    in.mean_rer = wxS("0.987");
    in.mean_ree = wxS("2100");
    in.mean_mets = wxS("abc");
    in.mean_ve = wxS("55.25");
    SMetabolicCalculationsState state;
    const wxString html = BuildMetabolicCalculationsTable(in, state, subject);
    EXPECT_TRUE(html.StartsWith(wxS("<br><table style= border='1' cellpadding='1' cellspacing='1'><tr><th>Calculation"
                                    "</th><th>2026-01-10</th><th>2026-01-20</th><th>2026-03-05</th><th>Units"
                                    "</th></tr>\n")))
        << html;
    EXPECT_NE(html.Find(wxS("<tr><td>Maximum Heart Rate</td><td>180</td><td>185</td><td>121</td><td>beats per min"
                            "</td></tr>\n")),
              wxNOT_FOUND)
        << html;
    EXPECT_NE(html.Find(wxS("<tr><td>Heartrate at Threshold</td><td>0</td><td>0</td><td>115 </td><td>beats per min")),
              wxNOT_FOUND);
    // Aerobic base: the first row of the second zone (row 1).
    EXPECT_NE(html.Find(wxS("<tr><td>VO2 at aerobic base</td><td>0.0</td><td>0.0</td><td>12.0 </td><td>ml/kg/min"
                            "</td></tr>\n")),
              wxNOT_FOUND);
    // VCO2 at the threshold on the lower line: 0.5 x 12 + 2 = 8.
    EXPECT_NE(html.Find(wxS("<td>8.0 </td><td>ml/kg/min")), wxNOT_FOUND);
    // Means: earlier tests with one decimal, this one as the sheet shows it.
    EXPECT_NE(html.Find(wxS("<tr><td>Mean RER</td><td>0.9</td><td>0.9</td><td>0.987</td><td></td></tr>\n")),
              wxNOT_FOUND)
        << html;
    EXPECT_TRUE(html.EndsWith(wxS("</table>\n")));
    const SubjectTimedData& t = subject.m_current_test;
    EXPECT_DOUBLE_EQ(t.m_mean_rer, 0.987);
    EXPECT_DOUBLE_EQ(t.m_mean_ree, 2100);
    EXPECT_DOUBLE_EQ(t.m_mean_mets, 0);
    EXPECT_DOUBLE_EQ(t.m_mean_ve, 55.25);
    EXPECT_EQ(t.m_start_time, in.test_start);
    EXPECT_EQ(t.m_max_hr, 121);
    EXPECT_EQ(t.m_hr_at_base, 110);
    EXPECT_DOUBLE_EQ(t.m_vo2_at_base, 12);
    EXPECT_DOUBLE_EQ(t.m_vco2_at_base, 11);
    EXPECT_DOUBLE_EQ(t.m_vco2_at_threshold, 8);
    EXPECT_DOUBLE_EQ(t.m_vo2_max, 15);
}

// A value that rounds to zero at one decimal is written "0.0", without a minus:
// the lower line 0.5 x 12 - 6.04 gives -0.04 at the threshold.
TEST(MetabolicCalculationsTable, AValueNearZeroShowsNoMinus)
{
    CSubject subject;
    SMetabolicCalculationsInput in = ThreeRows(12);
    in.lower_intercept = -6.04;
    SMetabolicCalculationsState state;
    const wxString html = BuildMetabolicCalculationsTable(in, state, subject);
    EXPECT_NE(html.Find(wxS("<tr><td>VCO2 at Threshold</td><td>0.0 </td><td>ml/kg/min")), wxNOT_FOUND) << html;
    EXPECT_EQ(html.Find(wxS("-0.0")), wxNOT_FOUND) << html;
    EXPECT_NEAR(subject.m_current_test.m_vco2_at_threshold, -0.04, 1e-12);
}

// Recovery rows lie 60 / period and twice that after the maximum's row.
TEST(MetabolicCalculationsTable, RecoveryRows)
{
    const struct
    {
        const char* name;
        int average;
        int max_row;
        bool first, second;
        int rec1, rec2;
    } cases[] = {
        // Period 30 s, maximum in row 1: rows 3 and 5 (HR 150 and 140 from 170).
        {"both", 30, 1, true, true, 20, 30},
        // Maximum in row 3: row 5 exists, row 7 does not.
        {"first only", 30, 3, true, false, 30, 0},
        // Maximum in the last row: neither row; blank, and no earlier value kept.
        {"last row", 30, 5, false, false, 0, 0},
        // Periods above a minute have no recovery row.
        {"period 90 s", 90, 1, false, false, 0, 0},
    };
    for (const auto& c : cases)
    {
        SMetabolicCalculationsInput in;
        in.has_hr_channel = true;
        in.hr = {160, 170, 165, 150, 145, 140};
        in.rel_vo2 = {1, 2, 3, 4, 5, 6};
        in.rel_vco2 = in.rel_vo2;
        in.zone.assign(6, 3);
        in.max_hr = 170;
        in.max_hr_row = c.max_row;
        in.average_seconds = c.average;
        CSubject subject;
        subject.m_current_test.m_hr_rec1 = -5;
        subject.m_current_test.m_hr_rec2 = -7;
        SMetabolicCalculationsState state;
        const wxString html = BuildMetabolicCalculationsTable(in, state, subject);
        // The rows are always there; a recovery without its row is a blank cell.
        EXPECT_EQ(html.Contains(wxS("One Minute Recovery Heartrate</td><td> </td>")), !c.first) << c.name;
        EXPECT_EQ(html.Contains(wxS("Two Minute Recovery Heartrate</td><td> </td>")), !c.second) << c.name;
        EXPECT_EQ(subject.m_current_test.m_hr_rec1, c.rec1) << c.name;
        EXPECT_EQ(subject.m_current_test.m_hr_rec2, c.rec2) << c.name;
        if (c.first)
            EXPECT_TRUE(html.Contains(wxString::Format(wxS("<td>%d </td><td>beats per min"), c.rec1))) << c.name;
    }
}

TEST(MetabolicCalculationsTable, NoHeartRateChannelStillWritesTheSummary)
{
    SMetabolicCalculationsInput in = ThreeRows(12);
    in.has_hr_channel = false;
    CSubject subject;
    SMetabolicCalculationsState state;
    state.hr_at_base = 77;
    EXPECT_TRUE(BuildMetabolicCalculationsTable(in, state, subject).empty());
    const SubjectTimedData& t = subject.m_current_test;
    EXPECT_EQ(t.m_start_time, in.test_start);
    EXPECT_DOUBLE_EQ(t.m_vo2_at_at, 12);
    EXPECT_EQ(t.m_max_hr, 121);
    EXPECT_DOUBLE_EQ(t.m_vo2_max, 15);
    EXPECT_DOUBLE_EQ(t.m_vco2_max, 16);
    EXPECT_EQ(t.m_hr_at_base, 77);
    EXPECT_EQ(t.m_hr_rec1, 0);
}

} // namespace MetabolicCalculationsTableTestFile
