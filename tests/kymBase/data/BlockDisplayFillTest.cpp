#include "data/Block.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "data/MarkWindowIndex.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <tuple>
#include <vector>

namespace BlockDisplayFillTestFile
{

namespace
{
// A saved block whose analog channels are read from buffer files in a temporary
// folder, as when a data file is opened.
class BlockDisplayFillTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetDisplayState(); }
    void TearDown() override { ResetDisplayState(); }

    // Writes channel `index` with `count` samples value(i) to the folder and loads it
    // into the block's analog channels.
    void AddChannel(int index, int count, const std::function<float(int)>& value)
    {
        CDataChannel writer(index);
        for (int i = 0; i < count; ++i)
            writer.AppendScaledValue(value(i));
        ASSERT_EQ(writer.WriteChannelFile(m_dir.Str(), false), 0);

        CDataChannel& loaded = m_block.GetAnalogChannels().emplace_back(index);
        int counter = 0;
        ASSERT_EQ(loaded.ReadChannelFile(m_dir.Str(), counter), 0);
        ASSERT_EQ(loaded.GetSampleCount(), count);
    }

    // Rate and point count; the channel list is rebuilt after the channels were added.
    void Finish(double rate, int32_t points)
    {
        m_block.RebuildChannelList();
        m_block.GetAcquisitionSettings().SetSpeed(rate);
        m_block.SetPointCount(points);
    }

    // One trace per channel number.
    void AddTraces(std::initializer_list<uint32_t> numbers)
    {
        m_traces.reserve(numbers.size());
        for (uint32_t n : numbers)
            m_traces.emplace_back(n, DISPLAY_KIND_ANALOG, &m_settings);
        for (CDisplayChannel& t : m_traces)
            t.ResetDisplayBuffer(0, 1);
    }

    int32_t Fill(double start, double remaining, float displayRate)
    {
        m_start = start;
        m_remaining = remaining;
        return m_block.FillDisplayChannels(m_start, m_remaining, displayRate, m_traces, m_marks, m_position);
    }

    std::vector<float> Points(size_t trace) const
    {
        const auto& buffer = m_traces[trace].GetDisplayBuffer();
        return {buffer.begin(), buffer.end()};
    }

    void AddMark(int32_t index, int32_t kind)
    {
        m_block.GetMarks().push_back(CMark("m", 0, index, -1, false, kind));
    }

    // Sample index of every display mark, with its display position.
    std::vector<std::pair<int32_t, int32_t>> DisplayMarks() const
    {
        std::vector<std::pair<int32_t, int32_t>> result;
        for (const CMark& m : m_marks)
            result.emplace_back(m.GetDatapointIndex(), m.GetDisplayIndex());
        return result;
    }

    CTempDir m_dir;
    CBlock m_block{0};
    CChannelUnitsSettings m_settings;
    std::vector<CDisplayChannel> m_traces;
    CMarkList m_marks;
    double m_start = 0.0;
    double m_remaining = 0.0;
    int32_t m_position = 0;
};

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

float Index(int i)
{
    return static_cast<float>(i);
}
} // namespace

TEST_F(BlockDisplayFillTest, WindowInsideTheBlockCopiesSamplesOneToOne)
{
    AddChannel(0, 5000, Index);
    AddChannel(1, 5000, [](int i) { return -0.5f * static_cast<float>(i); });
    Finish(1000.0, 5000);
    AddTraces({0, 1});

    struct Case
    {
        double start;
        double remaining;
        int first;
        int count;
        double remainingAfter;
    };
    const Case cases[] = {
        {4.9, 1.0, 4900, 100, 0.9},   // runs past the block's end
        {0.0, 0.25, 0, 250, 0.0},     // at the block's start
        {2.0, 0.5, 2000, 500, 0.0},
        {4.0, 1.0, 4000, 1000, 0.0},  // ends exactly at the last sample
        // A start one step of the doubles below 2.3 s names sample 2300, and so does
        // its end 3.3 s: one second shows samples 2300 to 3299.
        {std::nextafter(2.3, 0.0), 1.0, 2300, 1000, 0.0},
        {std::nextafter(1.7, 0.0), 0.5, 1700, 500, 0.0},
        // Between two samples: the one before the start is shown first, and a second
        // still shows 1000 samples (2000 to 2999, the last before 3.0005 s).
        {2.0005, 1.0, 2000, 1000, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "start " << c.start);
        for (CDisplayChannel& t : m_traces)
            t.ResetDisplayBuffer(0, 1);
        m_position = 7;
        EXPECT_EQ(Fill(c.start, c.remaining, 1000.0f), 0);
        EXPECT_EQ(m_start, 0.0);
        EXPECT_NEAR(m_remaining, c.remainingAfter, 1e-9);
        EXPECT_EQ(m_position, 7 + c.count);
        const std::vector<float> first = Points(0);
        const std::vector<float> second = Points(1);
        ASSERT_EQ(first.size(), static_cast<size_t>(c.count));
        ASSERT_EQ(second.size(), static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i)
        {
            ASSERT_EQ(first[i], static_cast<float>(c.first + i)) << i;
            ASSERT_EQ(second[i], -0.5f * static_cast<float>(c.first + i)) << i;
        }
    }
}

// Long windows are filled trace by trace on several threads: every trace still
// holds its own channel's samples (channel c holds c * 100000 + i), a trace without
// a channel zeros, at the block's rate and interpolated at twice it.
TEST_F(BlockDisplayFillTest, LongWindowsFillEveryTraceFromItsOwnChannel)
{
    const int count = 40000;
    for (int c = 0; c < 5; ++c)
        AddChannel(c, count, [c](int i) { return static_cast<float>(c * 100000 + i); });
    Finish(1000.0, count);
    AddTraces({4, 0, 3, 9, 1, 2});
    const std::vector<int> channelOf = {4, 0, 3, -1, 1, 2};
    struct Case
    {
        double start;
        double remaining;
        float displayRate;
        int points;
    };
    for (const Case& c : {Case{0.0, 40.0, 1000.0f, 40000}, Case{10.0, 20.0, 2000.0f, 40000}})
    {
        SCOPED_TRACE(testing::Message() << "display rate " << c.displayRate);
        for (CDisplayChannel& t : m_traces)
            t.ResetDisplayBuffer(0, 1);
        m_position = 0;
        EXPECT_EQ(Fill(c.start, c.remaining, c.displayRate), 0);
        EXPECT_EQ(m_position, c.points);
        const int first = static_cast<int>(c.start * 1000.0);
        const double step = 1000.0 / c.displayRate;
        for (size_t t = 0; t < m_traces.size(); ++t)
        {
            const std::vector<float> points = Points(t);
            ASSERT_EQ(points.size(), static_cast<size_t>(c.points)) << "trace " << t;
            int wrong = 0;
            // An interpolated point lies within a sample of where it falls in the block.
            const double tolerance = step < 1.0 ? 1.0 : 0.0;
            for (int j = 0; j < c.points; ++j)
            {
                const double expected = channelOf[t] < 0 ? 0.0 : channelOf[t] * 100000.0 + first + j * step;
                wrong += std::fabs(points[static_cast<size_t>(j)] - expected) > tolerance ? 1 : 0;
            }
            EXPECT_EQ(wrong, 0) << "trace " << t;
        }
    }
}

TEST_F(BlockDisplayFillTest, NothingIsShownForWindowsWithoutTwoSamples)
{
    AddChannel(0, 1000, Index);
    Finish(1000.0, 1000);
    AddTraces({0});
    struct Case
    {
        const char* name;
        double start;
        double remaining;
    };
    const Case cases[] = {
        {"one sample", 0.5, 0.001},
        {"start at the end", 1.0, 1.0},
        {"start past the end", 3.0, 1.0},
        {"no time left", 0.2, 0.0},
        {"negative time", 0.2, -1.0},
        {"start not a number", std::nan(""), 1.0},
    };
    AddMark(500, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_position = 3;
        EXPECT_EQ(Fill(c.start, c.remaining, 1000.0f), 0);
        EXPECT_EQ(m_start, 0.0);
        if (!std::isnan(c.remaining))
            EXPECT_EQ(m_remaining, c.remaining);
        EXPECT_EQ(m_position, 3);
        EXPECT_EQ(m_traces[0].GetCount(), 0);
        EXPECT_TRUE(m_marks.empty());
    }
}

TEST_F(BlockDisplayFillTest, EmptyAndBrokenBlocksAppendNothing)
{
    // No channels, no points: nothing to read and nothing to crash on.
    AddTraces({0, 1});
    for (double rate : {1000.0, 0.0, -5.0})
    {
        Finish(rate, 0);
        EXPECT_EQ(Fill(0.0, 10.0, 1000.0f), 0);
        EXPECT_EQ(m_remaining, 10.0);
        EXPECT_EQ(m_position, 0);
    }
    // A point count without rate gives no window either.
    Finish(0.0, 100);
    EXPECT_EQ(Fill(0.0, 10.0, 1000.0f), 0);
    EXPECT_EQ(m_traces[0].GetCount(), 0);
}

TEST_F(BlockDisplayFillTest, TracesWithoutDataGetZerosAndShortChannelsAreNotReadPastTheirEnd)
{
    AddChannel(0, 1000, Index);
    AddChannel(1, 600, [](int i) { return 1.0f + static_cast<float>(i); });
    Finish(1000.0, 1000);
    m_block.SetPointCount(1000);  // the listed channels may be shorter than the block
    AddTraces({0, 1, 9});

    for (float displayRate : {1000.0f, 2000.0f, 2500.0f, 3300.0f})
    {
        SCOPED_TRACE(testing::Message() << "display rate " << displayRate);
        for (CDisplayChannel& t : m_traces)
            t.ResetDisplayBuffer(0, 1);
        m_position = 0;
        Fill(0.5, 10.0, displayRate);
        const std::vector<float> full = Points(0);
        const std::vector<float> part = Points(1);
        const std::vector<float> none = Points(2);
        ASSERT_EQ(static_cast<int32_t>(full.size()), m_position);
        ASSERT_EQ(part.size(), full.size());
        ASSERT_EQ(none.size(), full.size());
        for (float v : none)
            ASSERT_EQ(v, 0.0f);
        // Channel 1 ends at sample 599 (value 600): nothing beyond that value appears,
        // and every point after the interpolation toward the end is 0.
        for (float v : part)
            ASSERT_LE(v, 600.0f);
        EXPECT_EQ(part.back(), 0.0f);
        EXPECT_EQ(part.front(), 501.0f);
    }
}

TEST_F(BlockDisplayFillTest, HigherDisplayRatesInterpolateBetweenSamples)
{
    struct Case
    {
        const char* name;
        double rate;
        float displayRate;
        int32_t points;
        std::function<float(int)> sample;
        std::vector<float> expected;
    };
    const Case cases[] = {
        {"pps 2", 1000.0, 2000.0f, 4, [](int i) { return 10.0f * i; }, {0, 0, 0, 5, 10, 15, 20, 25}},
        {"pps 2.5", 400.0, 1000.0f, 4, [](int i) { return 4.0f * i; },
         {0, 1, 2, 3, 4, 5.6f, 7.2f, 8.8f, 10.4f, 12}},
        {"pps 2.5, two samples", 400.0, 1000.0f, 2, [](int i) { return 4.0f * i; }, {0, 1, 2, 3, 4}},
        {"odd window", 1000.0, 2000.0f, 5, [](int i) { return 10.0f * i; }, {0, 0, 0, 5, 10, 15, 20, 25}},
        {"pps 4", 100.0, 400.0f, 2, [](int i) { return 8.0f * i; }, {0, 0, 0, 0, 0, 2, 4, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_block.GetAnalogChannels().clear();
        AddChannel(0, c.points, c.sample);
        Finish(c.rate, c.points);
        m_traces.clear();
        AddTraces({0});
        m_position = 0;
        Fill(0.0, 100.0, c.displayRate);
        const std::vector<float> got = Points(0);
        ASSERT_EQ(got.size(), c.expected.size());
        EXPECT_EQ(m_position, static_cast<int32_t>(c.expected.size()));
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], c.expected[i]) << i;
        // Only whole pairs of samples are consumed.
        EXPECT_NEAR(m_remaining, 100.0 - (c.points / 2 * 2) / c.rate, 1e-12);
    }
}

// A display of 1000 points shows 400 samples at 2.5 points a sample, 500 at 2: a
// start whose product with the rate comes out just below a sample's number (as after
// steps of 97.3 s) loses none of them at the right edge.
TEST_F(BlockDisplayFillTest, InterpolatedWindowsFillTheDisplayWhereverTheyStart)
{
    AddChannel(0, 5000, Index);
    Finish(1000.0, 5000);
    AddTraces({0});
    struct Case
    {
        double start;
        double remaining;
        float displayRate;
        float firstValue;
    };
    const Case cases[] = {
        {std::nextafter(2.3, 0.0), 0.4, 2500.0f, 2300.0f},
        {std::nextafter(1.7, 0.0), 0.5, 2000.0f, 1700.0f},
        {2.0005, 0.4, 2500.0f, 2000.0f},
        {3.0, 0.4, 2500.0f, 3000.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "start " << c.start << ", " << c.displayRate << " points/s");
        m_traces[0].ResetDisplayBuffer(0, 1);
        m_position = 0;
        Fill(c.start, c.remaining, c.displayRate);
        EXPECT_EQ(m_position, 1000);
        const std::vector<float> got = Points(0);
        ASSERT_EQ(got.size(), 1000u);
        EXPECT_EQ(got.front(), c.firstValue);
        EXPECT_NEAR(m_remaining, 0.0, 1e-9);
    }
}

TEST_F(BlockDisplayFillTest, FractionalRatiosKeepTracesInStepWithTheDisplayPosition)
{
    // pps 10/3: point j lies j / pps samples in; the first sample is held for its span.
    AddChannel(0, 300, [](int i) { return 3.0f * i; });
    AddChannel(1, 300, Index);
    Finish(300.0, 300);
    AddTraces({0, 1});
    m_position = 0;
    Fill(0.0, 0.2, 1000.0f);  // 60 samples
    const float pps = 1000.0f / 300.0f;
    const int32_t expectedPoints = static_cast<int32_t>(60 * static_cast<double>(pps));
    EXPECT_EQ(m_position, expectedPoints);
    const std::vector<float> got = Points(0);
    ASSERT_EQ(static_cast<int32_t>(got.size()), expectedPoints);
    ASSERT_EQ(m_traces[1].GetCount(), expectedPoints);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(got[j], 0.0f) << j;
    // Beyond the first span: 3 * (j / pps - 1) = 0.9 j - 3.
    for (int j = 4; j < expectedPoints; ++j)
        EXPECT_NEAR(got[j], 0.9f * j - 3.0f, 1e-3) << j;
    EXPECT_LE(got.back(), 3.0f * 59);
}

TEST_F(BlockDisplayFillTest, MarksLandOnTheirDisplayPoints)
{
    AddChannel(0, 1000, Index);
    Finish(1000.0, 1000);
    AddTraces({0});
    m_traces[0].AppendValue(0.0f, 7);  // points of an earlier block: base 7

    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> marks;  // index, kind
        float displayRate;
        Pairs expected;                                  // index, display position
    };
    const Case cases[] = {
        {"range around the window", {{100, 900}, {900, 901}}, 2000.0f, {{100, 0}, {900, 807}}},
        {"ordinary marks at both ends", {{200, 0}, {600, 0}, {599, 0}}, 2000.0f, {{200, 7}, {599, 805}}},
        {"range inside the window", {{250, 900}, {300, 901}}, 1000.0f, {{250, 57}, {300, 107}}},
        {"range begun before, ends inside", {{50, 900}, {210, 901}}, 1000.0f, {{50, 0}, {210, 17}}},
        {"range inside, ends after", {{300, 900}, {800, 901}}, 2000.0f, {{300, 207}, {800, 807}}},
        {"range closed before the window", {{50, 900}, {60, 901}, {210, 901}}, 1000.0f, {}},
        {"range ending right after the window", {{50, 900}, {600, 901}}, 1000.0f, {{50, 0}, {600, 407}}},
        {"display rate below the block rate", {{300, 0}}, 500.0f, {{300, 107}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_block.GetMarks().clear();
        for (const auto& [index, kind] : c.marks)
            AddMark(index, kind);
        m_marks.clear();
        m_traces[0].ResetDisplayBuffer(0, 1);
        m_traces[0].AppendValue(0.0f, 7);
        Fill(0.2, 0.4, c.displayRate);  // samples 200 to 599
        EXPECT_EQ(DisplayMarks(), c.expected);
    }
}

TEST_F(BlockDisplayFillTest, MarksAreAppendedToWhatTheDisplayListHolds)
{
    AddChannel(0, 1000, Index);
    Finish(1000.0, 1000);
    AddTraces({0});
    AddMark(100, 900);
    AddMark(900, 901);
    // The range start was already shown by an earlier block: only the end is added.
    m_marks.push_back(CMark("earlier", 0, 5, -1, false, 0));
    Fill(0.2, 0.4, 1000.0f);
    ASSERT_EQ(m_marks.size(), 2u);
    EXPECT_EQ(m_marks.back().GetDatapointIndex(), 900);
    EXPECT_EQ(m_marks.back().GetDisplayIndex(), 400);
    EXPECT_EQ(m_block.GetMarks().front().GetDisplayIndex(), 100);  // the block's own marks are untouched
}

namespace
{
// Everything a display mark carries that a chart reads.
using Shown = std::tuple<int32_t, int32_t, int32_t, int32_t, std::string>;  // sample, point, kind, id, text
std::vector<Shown> ShownMarks(const CMarkList& marks)
{
    std::vector<Shown> shown;
    for (const CMark& m : marks)
        shown.emplace_back(m.GetDatapointIndex(), m.GetDisplayIndex(), m.GetKind(), m.GetMarkId(),
                           m.GetMarkValue().ToStdString());
    return shown;
}
} // namespace

// A fill through an index of the block's marks shows exactly the marks of a
// fill that walks the whole list: lists in no order of samples, ranges begun and
// ended before, inside and after the window, ranges closed in the list before
// they open, marks on the window's first and last samples and just outside,
// hidden kinds, display lists that already hold marks of an earlier block.
TEST_F(BlockDisplayFillTest, MarksThroughAnIndexAreTheMarksOfTheWholeWalk)
{
    AddChannel(0, 1000, Index);
    Finish(1000.0, 1000);
    AddTraces({0});
    using Marks = std::vector<std::pair<int32_t, int32_t>>;  // sample, kind
    // The window of every fill below is samples 200 to 599 (start 0.2 s, 0.4 s).
    const std::vector<std::pair<const char*, Marks>> lists = {
        {"unsorted ordinary marks on and around the edges",
         {{600, 0}, {199, 0}, {200, 0}, {599, 0}, {350, 3}, {0, 0}, {999, 2000}, {350, 0}}},
        {"range around the window, listed end first", {{900, 901}, {100, 900}, {400, 0}}},
        {"range around the window", {{100, 900}, {900, 901}, {450, 0}, {201, 0}}},
        {"range begun before, ends inside", {{210, 901}, {50, 900}, {300, 0}, {50, 900}, {210, 901}}},
        {"ranges inside and after", {{300, 900}, {800, 901}, {250, 900}, {260, 901}, {599, 900}, {600, 901}}},
        {"range closed before the window, then one ending after",
         {{50, 900}, {60, 901}, {210, 901}, {150, 900}, {700, 901}, {580, 0}}},
        {"range starting on the first sample, ending on the last",
         {{200, 900}, {599, 901}, {200, 0}, {599, 0}, {199, 900}, {600, 901}}},
        {"nested starts and stray ends", {{500, 901}, {100, 900}, {150, 900}, {300, 901}, {400, 901}, {700, 900}}},
    };
    struct Fill
    {
        float displayRate;
        int32_t base;         // points of an earlier block in the traces
        bool earlierMark;     // the display list holds a mark of an earlier block
    };
    const Fill fills[] = {{1000.0f, 0, false}, {2000.0f, 7, false}, {2500.0f, 3, true}, {500.0f, 0, true}};

    const auto fillOnce = [&](const CMarkWindowIndex* index, const Fill& f) {
        m_marks.clear();
        if (f.earlierMark)
            m_marks.push_back(CMark("earlier", 0, 5, -1, false, 0));
        m_traces[0].ResetDisplayBuffer(0, 1);
        m_traces[0].AppendValue(0.0f, f.base);
        m_start = 0.2;
        m_remaining = 0.4;
        m_position = f.base;
        EXPECT_EQ(m_block.FillDisplayChannels(m_start, m_remaining, f.displayRate, m_traces, m_marks, m_position,
                                              index),
                  0);
        return ShownMarks(m_marks);
    };
    const auto compare = [&](const char* name) {
        CMarkWindowIndex index;
        index.Build(m_block.GetMarks());
        for (const Fill& f : fills)
        {
            SCOPED_TRACE(testing::Message() << name << ", display rate " << f.displayRate);
            const std::vector<Shown> walked = fillOnce(nullptr, f);
            EXPECT_EQ(fillOnce(&index, f), walked);
        }
    };
    for (const auto& [name, marks] : lists)
    {
        m_block.GetMarks().clear();
        for (const auto& [sample, kind] : marks)
            m_block.GetMarks().push_back(CMark(wxString::Format("m%d", sample), 0, sample, -1, true, kind));
        compare(name);
    }

    // Two lists worked out by hand, so that the walk itself is held to what it shows.
    m_block.GetMarks().clear();
    for (const auto& [sample, kind] : Marks{{900, 901}, {100, 900}, {599, 0}, {600, 0}, {200, 0}})
        m_block.GetMarks().push_back(CMark("m", 0, sample, -1, false, kind));
    CMarkWindowIndex index;
    index.Build(m_block.GetMarks());
    // The end listed before its start closes no open range, so the start (before
    // the window) is never shown: only the ordinary marks, in list order.
    std::vector<std::pair<int32_t, int32_t>> got;
    fillOnce(&index, fills[0]);
    for (const CMark& m : m_marks)
        got.emplace_back(m.GetDatapointIndex(), m.GetDisplayIndex());
    EXPECT_EQ(got, (Pairs{{599, 399}, {200, 0}}));

    // Lists drawn at random from the edges of the window, every kind in play.
    std::mt19937 random(20261219);
    const int32_t samples[] = {0, 100, 199, 200, 201, 399, 598, 599, 600, 601, 999};
    const int32_t kinds[] = {0, 0, 0, 3, 2000, MARK_KIND_RANGE_START, MARK_KIND_RANGE_END};
    for (int list = 0; list < 300; ++list)
    {
        m_block.GetMarks().clear();
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i)
            m_block.GetMarks().push_back(CMark(wxString::Format("r%d", i), 0, samples[random() % std::size(samples)],
                                               -1, true, kinds[random() % std::size(kinds)]));
        compare("random list");
    }
}

// An index told of the marks appended since it was made finds them; a list that
// was changed otherwise (replaced, shortened, a mark taken out before the new
// ones) is indexed afresh, and a fill with an index that no longer matches the
// list walks the list.
TEST_F(BlockDisplayFillTest, AnIndexFollowsAppendsAndIsNotUsedOnceTheListChangedOtherwise)
{
    AddChannel(0, 1000, Index);
    Finish(1000.0, 1000);
    AddTraces({0});
    CMarkList& list = m_block.GetMarks();
    const auto add = [&](int32_t sample, int32_t kind) { list.push_back(CMark("m", 0, sample, -1, true, kind)); };
    const auto shown = [&](const CMarkWindowIndex* index) {
        m_marks.clear();
        m_traces[0].ResetDisplayBuffer(0, 1);
        m_start = 0.2;
        m_remaining = 0.4;
        m_position = 0;
        m_block.FillDisplayChannels(m_start, m_remaining, 1000.0f, m_traces, m_marks, m_position, index);
        std::vector<int32_t> samples;
        for (const CMark& m : m_marks)
            samples.push_back(m.GetDatapointIndex());
        return samples;
    };
    add(300, 0);
    add(700, 0);
    CMarkWindowIndex index;
    index.Build(list);
    EXPECT_EQ(shown(&index), (std::vector<int32_t>{300}));

    add(250, 0);
    add(100, MARK_KIND_RANGE_START);
    add(400, MARK_KIND_RANGE_END);
    EXPECT_FALSE(index.Matches(list));
    index.TakeAppended(list);
    EXPECT_TRUE(index.Matches(list));
    // The range start before the window is shown only when the display list is
    // still empty at its end.
    EXPECT_EQ(shown(&index), (std::vector<int32_t>{300, 250, 400}));
    EXPECT_EQ(shown(&index), shown(nullptr));

    // A mark taken out before the new one: indexed afresh.
    list.erase(list.begin());
    add(500, 0);
    index.TakeAppended(list);
    EXPECT_TRUE(index.Matches(list));
    EXPECT_EQ(shown(&index), (std::vector<int32_t>{250, 400, 500}));

    // Replaced by a copy of the same length (the marks put back after a cancel):
    // the index no longer matches and the fill walks the list.
    CMarkList copy = list;
    copy.front().SetDatapointIndex(210);
    list = std::move(copy);
    EXPECT_FALSE(index.Matches(list));
    EXPECT_EQ(shown(&index), (std::vector<int32_t>{210, 250, 400, 500}));
    list.clear();
    EXPECT_FALSE(index.Matches(list));
    EXPECT_TRUE(shown(&index).empty());
}

}  // namespace BlockDisplayFillTestFile
