// Peak analysis over a block: the stretch, the peak search by mode, the marks and
// the journal table. The block holds two triangular pulses on a zero baseline, so
// the expected rows follow from the pulses' heights.
#include "data/Block.h"

#include "analysis/PeakAnalysisSettings.h"
#include "channels/DisplaySettings.h"
#include "support/CommaLocale.h"
#include "support/OneChannelBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace BlockPeaksTestFile
{

namespace
{
// 1000 Hz, 3000 samples: pulses of height 4 at sample 1000 and 8 at sample 2000, each
// rising over 100 samples and falling over 100.
struct PeaksFixture
{
    CBlock block{0};
    CDisplaySettings display; // precision 3, tab separator

    PeaksFixture()
    {
        std::vector<float> samples;
        for (int i = 0; i < 3000; ++i)
        {
            const auto pulse = [&](int centre, float height) {
                const int d = std::abs(i - centre);
                return d < 100 ? height * (1.0f - static_cast<float>(d) / 100.0f) : 0.0f;
            };
            samples.push_back(pulse(1000, 4.0f) + pulse(2000, 8.0f));
        }
        FillOneChannelBlock(block, 1000.0, samples);
    }
    std::vector<std::pair<wxString, int32_t>> Marks() const
    {
        std::vector<std::pair<wxString, int32_t>> out;
        for (const CMark& m : block.GetMarks())
            out.emplace_back(m.GetMarkValue(), m.GetDatapointIndex());
        return out;
    }
};

CPeakAnalysisSettings Request(double startMode, double startOffset, double endMode, double endOffset)
{
    CPeakAnalysisSettings s;
    s.m_parameters[CPeakAnalysisSettings::PARAM_START_MODE] = startMode;
    s.m_parameters[CPeakAnalysisSettings::PARAM_START_OFFSET] = startOffset;
    s.m_parameters[CPeakAnalysisSettings::PARAM_END_MODE] = endMode;
    s.m_parameters[CPeakAnalysisSettings::PARAM_END_OFFSET] = endOffset;
    s.m_parameters[6] = 90.0; // top, mid and low levels in %
    s.m_parameters[7] = 50.0;
    s.m_parameters[8] = 10.0;
    s.m_start_threshold = 1.0;
    s.m_end_threshold = 1.0;
    return s;
}
} // namespace

TEST(BlockPeaksTest, FindsMeasuresMarksAndTablesPeaks)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    const std::string header = "Peak#\tMax Amplitude\t\n";
    struct Case
    {
        const char* what;
        CPeakAnalysisSettings request;
        uint32_t marks, columns;
        int32_t end;
        std::string expected;
        std::vector<std::pair<wxString, int32_t>> placed;
        int32_t nextNumber;
    };
    const std::vector<Case> cases = {
        // From the block start: exactly one peak over samples 500 .. 1499.
        {"block start", Request(1, 0.5, 1, 1.5), 0, 0x1, 3000, header + "1\t4.000 \t\n", {}, 2},
        // Rising through 1 (sample 925, then 1913), 100 samples earlier; falling through
        // 1 (sample 1075, then 2088), 10 samples later.
        {"threshold crossings", Request(2, -0.1, 3, 0.01), CPeakAnalysisSettings::MARK_MAXIMUM, 0x1, 3000,
         header + "1\t4.000 \t\n2\t8.000 \t\n", {{"Peak_Max#1", 1000}, {"Peak_Max#2", 2000}}, 3},
        {"a peak ending past the stretch", Request(2, -0.1, 3, 0.01), 0, 0x1, 2050, header + "1\t4.000 \t\n", {},
         2},
        {"marks without a table", Request(2, -0.1, 3, 0.01),
         CPeakAnalysisSettings::MARK_MAXIMUM | CPeakAnalysisSettings::MARK_MINIMUM, 0, 3000, "",
         // The minimum is the first zero of each stretch: its first sample (825, 1813).
         {{"Peak_Max#1", 1000}, {"Peak_Min#1", 825}, {"Peak_Max#2", 2000}, {"Peak_Min#2", 1813}}, 3},
    };
    for (const Case& c : cases)
    {
        PeaksFixture f;
        CPeakAnalysisSettings request = c.request;
        request.m_flags |= c.marks;
        request.m_columns = c.columns;
        wxString output;
        uint8_t firstBlock = 1;
        EXPECT_EQ(f.block.MeasurePeaks(request, output, 0, c.end, f.display, firstBlock), 0) << c.what;
        EXPECT_EQ(output.utf8_string(), c.expected) << c.what;
        EXPECT_EQ(firstBlock, 0) << c.what;
        EXPECT_EQ(request.m_peak_number, c.nextNumber) << c.what;
        auto placed = f.Marks();
        std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        auto expectedMarks = c.placed;
        std::sort(expectedMarks.begin(), expectedMarks.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        EXPECT_EQ(placed, expectedMarks) << c.what;
    }
}

TEST(BlockPeaksTest, StretchBetweenMarksAcrossBlocks)
{
    // The start mark lies in the first block, the end mark in the second: the header
    // comes once, the first block is measured from the mark on, the second up to its mark.
    PeaksFixture a, b;
    a.block.AddMark("from", 1500, -1);
    b.block.AddMark("to", 1500, -1);
    CPeakAnalysisSettings request = Request(2, -0.1, 3, 0.01);
    request.m_start_mark = a.block.GetMarks().front().GetMarkId();
    request.m_end_mark = b.block.GetMarks().front().GetMarkId();
    request.m_columns = 0x1;
    wxString output;
    uint8_t firstBlock = 1;
    EXPECT_EQ(a.block.AutoMarkPeaks(request, output, a.display, firstBlock), 0);
    EXPECT_TRUE(request.m_flags & CPeakAnalysisSettings::START_MET);
    EXPECT_EQ(b.block.AutoMarkPeaks(request, output, b.display, firstBlock), 0);
    EXPECT_TRUE(request.m_flags & CPeakAnalysisSettings::END_MET);
    EXPECT_EQ(output.utf8_string(), "Peak#\tMax Amplitude\t\n1\t8.000 \t\n2\t4.000 \t\n");
    // Once the end mark was met, later blocks add nothing.
    PeaksFixture c;
    EXPECT_EQ(c.block.AutoMarkPeaks(request, output, c.display, firstBlock), 0);
    EXPECT_EQ(output.utf8_string(), "Peak#\tMax Amplitude\t\n1\t8.000 \t\n2\t4.000 \t\n");

    // A channel the block does not have: nothing at all.
    PeaksFixture d;
    CPeakAnalysisSettings missing = Request(1, 0.5, 1, 1.5);
    missing.m_channel = 9;
    missing.m_columns = 0x1;
    wxString none;
    firstBlock = 1;
    EXPECT_EQ(d.block.MeasurePeaks(missing, none, 0, 3000, d.display, firstBlock), 0);
    EXPECT_TRUE(none.empty());
}

// Every column of the table has a bit of its own: one chosen entry gives one column.
// The two time-at-slope columns once shared the bits of the low and mid widths.
TEST(BlockPeaksTest, EachColumnBitSelectsOneColumn)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    const std::pair<uint32_t, const char*> rows[] = {
        {0x800, "Low Width"},          {0x1000, "Mid Width"},         {0x2000, "Top Width"},
        {0x4000, "Time at Max Slope"}, {0x8000, "Time at Min Slope"}, {0x4, "Max-Min Amplitude"},
    };
    for (const auto& [bit, title] : rows)
    {
        PeaksFixture f;
        CPeakAnalysisSettings request = Request(1, 0.5, 1, 1.5);
        request.m_columns = bit;
        wxString output;
        uint8_t firstBlock = 1;
        EXPECT_EQ(f.block.MeasurePeaks(request, output, 0, 3000, f.display, firstBlock), 0) << title;
        const std::string text = output.utf8_string();
        const std::string header = text.substr(0, text.find('\n') + 1);
        EXPECT_EQ(header, std::string("Peak#\t") + title + "\t\n") << bit;
        // The one row has as many fields as the header.
        const std::string row = text.substr(header.size());
        EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 2) << title << ": " << row;
    }
}

// Peaks of a signal a person would mark by eye: four Gaussian pulses of different
// heights and widths, their centres between samples, on a slow sine that shifts the
// last top. Each window runs from 50 ms before the rise through 1 to 50 ms after the
// fall through 1, so it holds one pulse, and the maximum mark lies on that pulse's top.
// Expected tops from scipy.signal.find_peaks(x, height=1.0) over the same float
// samples (x = 0.2 sin(2 pi i / 1700) + sum a exp(-((i - c) / s)^2 / 2)):
// [612, 1481, 2333, 3303]. The negated signal, searched from falling to rising
// crossings of -1, puts the minimum marks on the same samples.
TEST(BlockPeaksTest, MaximumMarksLieOnTheTopsFindPeaksFinds)
{
    const struct
    {
        double c, a, s;
    } pulses[] = {{612.3, 3.0, 20.0}, {1480.7, 5.0, 45.0}, {2333.1, 2.2, 12.0}, {3301.9, 4.0, 70.0}};
    const std::vector<int32_t> tops = {612, 1481, 2333, 3303};
    for (const bool negated : {false, true})
    {
        std::vector<float> samples;
        for (int i = 0; i < 4000; ++i)
        {
            double x = 0.2 * std::sin(2.0 * M_PI * i / 1700.0);
            for (const auto& p : pulses)
                x += p.a * std::exp(-0.5 * ((i - p.c) / p.s) * ((i - p.c) / p.s));
            samples.push_back(static_cast<float>(negated ? -x : x));
        }
        CBlock block{0};
        FillOneChannelBlock(block, 1000.0, samples);
        CDisplaySettings display;
        CPeakAnalysisSettings request = negated ? Request(CPeakAnalysisSettings::MODE_FALLING, -0.05,
                                                          CPeakAnalysisSettings::MODE_RISING, 0.05)
                                                : Request(CPeakAnalysisSettings::MODE_RISING, -0.05,
                                                          CPeakAnalysisSettings::MODE_FALLING, 0.05);
        request.m_start_threshold = negated ? -1.0 : 1.0;
        request.m_end_threshold = request.m_start_threshold;
        request.m_parameters[4] = negated ? 1.0 : 0.0;   // peak type
        request.m_flags |= negated ? CPeakAnalysisSettings::MARK_MINIMUM : CPeakAnalysisSettings::MARK_MAXIMUM;
        request.m_peak_number = 10;
        wxString output;
        uint8_t firstBlock = 1;
        EXPECT_EQ(block.MeasurePeaks(request, output, 0, 4000, display, firstBlock), 0);
        std::vector<std::pair<wxString, int32_t>> placed;
        for (const CMark& m : block.GetMarks())
            placed.emplace_back(m.GetMarkValue(), m.GetDatapointIndex());
        std::vector<std::pair<wxString, int32_t>> expected;
        for (size_t k = 0; k < tops.size(); ++k)
            expected.emplace_back(wxString::Format(negated ? "Peak_Min#%d" : "Peak_Max#%d", static_cast<int>(10 + k)),
                                  tops[k]);
        EXPECT_EQ(placed, expected) << (negated ? "negated" : "upright");
        EXPECT_EQ(request.m_peak_number, 14);
    }
}

}  // namespace BlockPeaksTestFile
