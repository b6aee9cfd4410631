// Row exports of a block: segments around marks and RR intervals. The expected rows
// are spelled out here from the samples the fixture holds.
#include "data/Block.h"

#include "support/CommaLocale.h"
#include "support/OneChannelBlock.h"

#include <gtest/gtest.h>
#include <wx/sstream.h>

#include <string>
#include <vector>

namespace
{
// A block at `rate` whose channel 0 holds `samples`, starting 2024-01-01 10:00:00 local time.
struct ExportFixture
{
    CBlock block{0};

    ExportFixture(double rate, const std::vector<float>& samples) { FillOneChannelBlock(block, rate, samples); }
};

std::vector<float> Ramp(int n, float step)
{
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<float>(i) * step);
    return out;
}

// "%f," in the C locale for each sample from..to-1 of a ramp of step 0.5, spelled
// out digit by digit (the test runs under a comma-decimal locale).
std::string HalfRampCells(int from, int to)
{
    std::string out;
    for (int i = from; i < to; ++i)
        out += std::to_string(i / 2) + (i % 2 == 0 ? ".000000," : ".500000,");
    return out;
}

std::string Repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}
} // namespace

TEST(BlockExportsTest, SegmentsAroundMarks)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> marks;
        wxString markText, skipText;
        double start, duration;
        std::string expected;
    };
    // 1000 Hz, 100 samples, sample i = 0.5 i.
    const std::vector<Case> cases = {
        {"padded before the first sample", {{"A", 50}}, "A", "", 0.1, 0.06,
         "2024-01-01 10:00:00.050," + Repeat("0,", 50) + HalfRampCells(0, 10) + "\n"},
        {"cut at the end", {{"A", 95}}, "", "", 0.0, 0.01,
         "2024-01-01 10:00:00.095," + HalfRampCells(95, 100) + "\n"},
        {"only marks beginning with the text", {{"A1", 10}, {"B", 20}, {"A2", 30}}, "A", "", 0.0, 0.002,
         "2024-01-01 10:00:00.010," + HalfRampCells(10, 12) + "\n2024-01-01 10:00:00.030," +
             HalfRampCells(30, 32) + "\n"},
        {"a skip mark on the last sample", {{"S", 10}, {"X", 20}}, "S", "X", 0.0, 0.01, ""},
        {"a skip mark past the last sample", {{"S", 10}, {"X", 21}}, "S", "X", 0.0, 0.01,
         "2024-01-01 10:00:00.010," + HalfRampCells(10, 20) + "\n"},
    };
    for (const Case& c : cases)
    {
        ExportFixture f(1000.0, Ramp(100, 0.5f));
        for (const auto& [text, index] : c.marks)
            f.block.AddMark(text, index, -1);
        CSegmentExportData data;
        data.m_mark_text = c.markText;
        data.m_skip_text = c.skipText;
        data.m_start = c.start;
        data.m_duration = c.duration;
        wxString text;
        wxStringOutputStream out(&text);
        EXPECT_EQ(f.block.ExportSegments(out, data), 0) << c.what;
        EXPECT_EQ(text.utf8_string(), c.expected) << c.what;
    }
    // A channel the block does not have writes nothing.
    ExportFixture f(1000.0, Ramp(10, 1.0f));
    f.block.AddMark("A", 5, -1);
    CSegmentExportData data;
    data.m_channel = 3;
    data.m_duration = 0.001;
    wxString text;
    wxStringOutputStream out(&text);
    EXPECT_EQ(f.block.ExportSegments(out, data), 43);
    EXPECT_TRUE(text.empty());
}

TEST(BlockExportsTest, RRIntervals)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    struct Case
    {
        const char* what;
        double rate;
        std::vector<float> samples;
        bool cycles;
        std::string expected;
    };
    // A heart rate of 120 for 1 s, then 60 (100 Hz): beats at 0, 0.5, 1, 2 and 3 s.
    std::vector<float> heartRate(100, 120.0f);
    heartRate.resize(400, 60.0f);
    // Pulses starting at samples 100, 1100 and 2300 (1000 Hz).
    std::vector<float> pulses(3000, 0.0f);
    for (int start : {100, 1100, 2300})
        for (int i = start; i < start + 20; ++i)
            pulses[static_cast<size_t>(i)] = 10.0f;
    std::vector<float> withGaps = {0.0f, -5.0f};
    withGaps.resize(102, 60.0f); // 0 and below are passed over, then beats at 2 and 102 (beyond)
    const std::vector<Case> cases = {
        {"from a heart rate", 100.0, heartRate, false, "0.500000\n0.500000\n1.000000\n1.000000\n1.000000\n"},
        {"rates not above 0 passed over", 100.0, withGaps, false, "1.000000\n"},
        {"no beats at all", 100.0, std::vector<float>(50, 0.0f), false, ""},
        {"between cycle starts", 1000.0, pulses, true, "1\n1.2\n"},
    };
    for (const Case& c : cases)
    {
        ExportFixture f(c.rate, c.samples);
        wxString text;
        wxStringOutputStream out(&text);
        EXPECT_EQ(f.block.ExportRRIntervals(5.0, 2.0, 0, out, c.cycles), 0) << c.what;
        EXPECT_EQ(text.utf8_string(), c.expected) << c.what;
    }
    // A missing channel writes nothing.
    ExportFixture f(100.0, heartRate);
    wxString text;
    wxStringOutputStream out(&text);
    EXPECT_EQ(f.block.ExportRRIntervals(5.0, 2.0, 7, out, false), 0);
    EXPECT_TRUE(text.empty());
}
