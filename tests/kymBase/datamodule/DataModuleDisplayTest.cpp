// The time axis of the data module: blocks end to end in start order, the
// conversions between display positions, block times and times of day, the
// display fills and the cursor texts.
#include "datamodule/DataModule.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "channels/ValueFormatting.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>

namespace DataModuleDisplayTestFile
{

namespace
{
wxDateTime At(int hour, int minute, int second)
{
    return wxDateTime(1, wxDateTime::Mar, 2026, hour, minute, second);
}

struct BlockSpec
{
    wxDateTime start;
    double rate;
    int32_t points;
};

class DataModuleDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        m_module = std::make_unique<CDataModule>();
        m_module->GetAcquisitionSettings().m_speed = 1000.0;
    }
    void TearDown() override
    {
        m_module.reset();
        ResetDisplayState();
    }

    // A 2 s block at 1000/s, a 3 s block at 500/s ten seconds later, a block
    // without a rate an hour later and a 1 s block at 2000/s after it: 6 s in all.
    void AddFourBlocks()
    {
        AddBlocks({{At(10, 0, 0), 1000.0, 2000},
                   {At(10, 0, 10), 500.0, 1500},
                   {At(11, 0, 0), 0.0, 100},
                   {At(11, 0, 5), 2000.0, 2000}});
    }
    void AddBlocks(const std::vector<BlockSpec>& specs)
    {
        for (const BlockSpec& spec : specs)
        {
            COnlineBlock& block = m_module->GetBlockList().emplace_back();
            block.GetAcquisitionSettings().SetSpeed(spec.rate);
            block.GetAcquisitionSettings().SetPointCount(spec.points);
            block.GetAcquisitionSettings().SetStartTime(spec.start);
        }
        m_module->UpdateTimeAxis();
    }
    void AddDisplayChannel(int mapped = 0)
    {
        CDisplayChannel& channel = m_module->GetDisplayChannels().emplace_back(0u, DISPLAY_KIND_ANALOG, &m_units);
        channel.SetMappedIndex(mapped);
    }
    // Shows the whole recording, so that display positions count at the highest rate.
    void ShowAll()
    {
        double start = 0.0;
        double span = 100.0;
        ASSERT_EQ(m_module->FillDisplayChannels(start, span), 0);
    }

    CChannelUnitsSettings m_units;
    std::unique_ptr<CDataModule> m_module;
};

TEST_F(DataModuleDisplayTest, BlockWalkFindsTheBlockAndTheTimeIntoIt)
{
    AddFourBlocks();
    EXPECT_DOUBLE_EQ(m_module->GetTotalTime(), 6.0);
    EXPECT_DOUBLE_EQ(m_module->GetLastBlockStart(), 5.0);
    EXPECT_EQ(m_module->GetStartTime(), At(10, 0, 0));

    struct Case
    {
        double t;
        wxDateTime start;
        double seconds;
    };
    const Case cases[] = {
        {0.0, At(10, 0, 0), 0.0},   {1.5, At(10, 0, 0), 1.5},   {2.0, At(10, 0, 10), 0.0},
        {4.75, At(10, 0, 10), 2.75}, {5.0, At(11, 0, 5), 0.0},  {5.5, At(11, 0, 5), 0.5},
        // Past the end: the last block with its full duration.
        {9.0, At(11, 0, 5), 1.0},
    };
    for (const Case& c : cases)
    {
        const CDataModule::BlockTime at = m_module->WalkBlocks(c.t);
        EXPECT_EQ(at.start, c.start) << "t=" << c.t;
        EXPECT_NEAR(at.seconds, c.seconds, 1e-9) << "t=" << c.t;
    }
}

TEST_F(DataModuleDisplayTest, PositionsConvertToBlockTimesAndElapsedTimes)
{
    AddFourBlocks();
    AddDisplayChannel();
    ShowAll();
    // The window holds blocks of 1000, 500 and 2000/s: it is shown at 2000/s.
    ASSERT_FLOAT_EQ(m_module->GetCurrentMaxSpeed(), 2000.0f);

    struct Case
    {
        int position;
        wxDateTime start;
        double seconds;
        double elapsed;
    };
    const Case cases[] = {
        {0, At(10, 0, 0), 0.0, 0.0},
        {3999, At(10, 0, 0), 1.9995, 1.9995},
        {4000, At(10, 0, 10), 0.0, 10.0},     // the boundary belongs to the next block
        {10000, At(11, 0, 5), 0.0, 3605.0},   // the block without a rate is skipped
        {11000, At(11, 0, 5), 0.5, 3605.5},
        {50000, At(11, 0, 5), 1.0, 3606.0},   // past the end
    };
    for (const Case& c : cases)
    {
        wxDateTime start;
        double seconds = -1.0;
        m_module->PositionToBlockTime(c.position, start, seconds);
        EXPECT_EQ(start, c.start) << "position " << c.position;
        EXPECT_NEAR(seconds, c.seconds, 1e-9) << "position " << c.position;
        EXPECT_NEAR(m_module->PositionToElapsedTime(c.position), c.elapsed, 1e-9) << "position " << c.position;
    }
}

TEST_F(DataModuleDisplayTest, TimeOfDayConvertsToAxisTime)
{
    EXPECT_DOUBLE_EQ(m_module->TimeOfDayToPosition(30), 0.0); // no block
    AddFourBlocks();
    struct Case
    {
        int seconds;
        double axis;
    };
    const Case cases[] = {
        {0, 0.0},
        {1, 1.0},
        {11, 3.0},       // 1 s into the second block
        {5, -3.0},       // in the gap: the (negative) distance to the next block
        {3606, 6.0},     // the end of the last block (the block without a rate adds nothing)
        {3700, 6.0},     // past the end: all durations
    };
    for (const Case& c : cases)
        EXPECT_NEAR(m_module->TimeOfDayToPosition(c.seconds), c.axis, 1e-9) << c.seconds << " s";
}

TEST_F(DataModuleDisplayTest, ShowBlockShowsOneWholeBlock)
{
    AddFourBlocks();
    int block = 0;
    double start = -1.0;
    double span = 0.0;
    EXPECT_EQ(m_module->ShowBlock(block, start, span), vgf::ERR_NO_CHANNELS_SELECTED);

    AddDisplayChannel();
    struct Case
    {
        int block;
        int result;
        int shownBlock;
        double start;
        double span;
        float rate;
    };
    const Case cases[] = {
        {1, 0, 1, 2.0, 3.0, 500.0f},
        {-4, 0, 0, 0.0, 2.0, 1000.0f},
        {99, 0, 3, 5.0, 1.0, 2000.0f},
        {2, vgf::ERR_NO_SAMPLING_RATE, 2, 5.0, 0.0, 0.0f}, // the block without a rate
    };
    for (const Case& c : cases)
    {
        block = c.block;
        EXPECT_EQ(m_module->ShowBlock(block, start, span), c.result) << "block " << c.block;
        EXPECT_EQ(block, c.shownBlock) << "block " << c.block;
        EXPECT_DOUBLE_EQ(start, c.start) << "block " << c.block;
        EXPECT_DOUBLE_EQ(span, c.span) << "block " << c.block;
        EXPECT_FLOAT_EQ(m_module->GetCurrentMaxSpeed(), c.rate) << "block " << c.block;
        if (c.result == 0)
        {
            EXPECT_DOUBLE_EQ(m_module->GetDisplayStart(), c.start);
            EXPECT_DOUBLE_EQ(m_module->GetDisplayPoints(), c.span * c.rate);
            EXPECT_EQ(m_module->GetDisplayChannels().front().GetCount(), static_cast<int>(c.span * c.rate));
        }
    }
}

TEST_F(DataModuleDisplayTest, ShowBlockWithoutRecordingUsesTheAcquisitionRate)
{
    AddDisplayChannel();
    int block = 2;
    double start = 0.0;
    double span = 0.001;
    EXPECT_EQ(m_module->ShowBlock(block, start, span), 0);
    EXPECT_EQ(block, -1);
    EXPECT_DOUBLE_EQ(m_module->GetDisplayPoints(), 10.0);
    EXPECT_DOUBLE_EQ(span, 0.01);

    // No rate at all: the code, never a division by zero.
    m_module->GetAcquisitionSettings().m_speed = 0.0;
    EXPECT_EQ(m_module->ShowBlock(block, start, span), vgf::ERR_NO_SAMPLING_RATE);
}

TEST_F(DataModuleDisplayTest, FillMovesAndWidensTheWindow)
{
    AddBlocks({{At(10, 0, 0), 1000.0, 2000}, {At(10, 0, 10), 2000.0, 2000}});
    double start = 0.0;
    double span = 1.0;
    EXPECT_EQ(m_module->FillDisplayChannels(start, span), vgf::ERR_NO_CHANNELS_SELECTED);
    AddDisplayChannel();
    // The first block sets the display to 1000/s, which the shortest window is measured in.
    int block = 0;
    ASSERT_EQ(m_module->ShowBlock(block, start, span), 0);

    struct Case
    {
        double start;
        double span;
        double shownStart;
        double shownSpan;
        float rate;
    };
    const Case cases[] = {
        {0.5, 0.001, 0.5, 0.01, 1000.0f},  // at least 10 points
        {10.0, 1.0, 2.0, 1.0, 2000.0f},    // beyond the end: ends at the end
        {-3.0, 50.0, 0.0, 3.0, 2000.0f},   // longer than the recording: all of it
        {1.5, 1.0, 1.5, 1.0, 2000.0f},     // across 1000/s and 2000/s: the higher rate
    };
    for (const Case& c : cases)
    {
        start = c.start;
        span = c.span;
        ASSERT_EQ(m_module->FillDisplayChannels(start, span), 0) << c.start;
        EXPECT_NEAR(start, c.shownStart, 1e-9) << c.start;
        EXPECT_NEAR(span, c.shownSpan, 1e-9) << c.start;
        EXPECT_FLOAT_EQ(m_module->GetCurrentMaxSpeed(), c.rate) << c.start;
        EXPECT_FLOAT_EQ(DisplayState().m_sampling_rate, c.rate) << c.start;
        EXPECT_NEAR(m_module->GetDisplayPoints(), c.shownSpan * c.rate, 1e-6) << c.start;
        EXPECT_EQ(m_module->GetDisplayChannels().front().GetCount(), static_cast<int>(std::lround(c.shownSpan * c.rate)))
            << c.start;
    }
    // The last case showed both blocks: one boundary between them, two titles.
    EXPECT_EQ(DisplayState().GetSweepEnds(), std::vector<int32_t>{1000});
    EXPECT_EQ(m_module->GetBlockTitles().size(), 2u);
}

// Nothing recorded: the display is shown at the rate the next recording is
// shown at, 1000 samples per second here.
TEST_F(DataModuleDisplayTest, FillWithNothingRecordedShowsTenZeros)
{
    AddDisplayChannel();
    double start = 0.0;
    double span = 0.001;
    const double rate = m_module->GetAcquisitionSettings().m_speed;
    ASSERT_GT(rate, 0.0);
    EXPECT_EQ(m_module->FillDisplayChannels(start, span), 0);
    EXPECT_DOUBLE_EQ(span, 10.0 / rate);
    EXPECT_EQ(m_module->GetDisplayChannels().front().GetCount(), 10);
}

// With nothing recorded the display still spans the width asked for, in
// points of the acquisition rate: the time axis and the cursor read-out, both
// counted in those points, name the times of that width (a 10 s display at
// 250/s ends at 9.996 s, its cursors at a third and two thirds stand at 3.332 s
// and 6.664 s).
TEST_F(DataModuleDisplayTest, FillWithNothingRecordedSpansTheWidthAsked)
{
    AddDisplayChannel();
    struct Case
    {
        double rate, span;
        int points;
        const char* last;   // the time-axis label of the last point
        const char* readout;
    };
    const Case cases[] = {
        {100.0, 10.0, 1000, "9.990 sec", "T2-T1(6.660 sec - 3.330 sec)= 3.330 sec"},
        {250.0, 10.0, 2500, "9.996 sec", "T2-T1(6.664 sec - 3.332 sec)= 3.332 sec"},
        {1000.0, 2.0, 2000, "1.999 sec", "T2-T1(1.333 sec - 666 ms)= 667 ms"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        m_module->GetAcquisitionSettings().m_speed = c.rate;
        ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
        m_module->GetDisplayChannels().clear();
        AddDisplayChannel();
        double start = 0.0;
        double span = c.span;
        float rate = 0.0f;
        ASSERT_EQ(m_module->SetDisplayTime(start, span, rate), 0);
        EXPECT_DOUBLE_EQ(span, c.span);
        EXPECT_FLOAT_EQ(rate, static_cast<float>(c.rate));
        EXPECT_DOUBLE_EQ(m_module->GetDisplayPoints(), c.points);
        EXPECT_EQ(m_module->GetDisplayChannels().front().GetCount(), c.points);
        EXPECT_EQ(DisplayState().m_num_data_points, c.points);
        wxArrayString labels;
        m_module->GetTimeAxisLabels(labels);
        ASSERT_EQ(labels.size(), 5u);
        EXPECT_EQ(labels[0].Strip(wxString::both).ToStdString(), "0");
        EXPECT_EQ(labels[4].Strip(wxString::both).ToStdString(), c.last);
        DisplayState().SetCursorIndices(c.points / 3, 2 * c.points / 3, false);
        wxString label;
        wxString value;
        EXPECT_EQ(m_module->GetCursorReadout(label, value).ToStdString(), c.readout);
    }

    // An hour is more points than a display shows (300000): the width stays and
    // the points spread over it, 300000 / 3700 a second; the last of them
    // stands at 299999 / (300000 / 3700) = 3699.988 s, which the axis names as
    // hours, minutes and seconds.
    m_module->GetAcquisitionSettings().m_speed = 200.0;
    ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
    m_module->GetDisplayChannels().clear();
    AddDisplayChannel();
    double start = 0.0;
    double span = 3700.0;
    float rate = 0.0f;
    ASSERT_EQ(m_module->SetDisplayTime(start, span, rate), 0);
    EXPECT_DOUBLE_EQ(span, 3700.0);
    EXPECT_NEAR(rate, 300000.0 / 3700.0, 1e-4);
    EXPECT_DOUBLE_EQ(m_module->GetDisplayPoints(), 300000.0);
    EXPECT_EQ(m_module->GetDisplayChannels().front().GetCount(), 300000);
    wxArrayString labels;
    m_module->GetTimeAxisLabels(labels);
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[4].Strip(wxString::both).ToStdString(), "1:01:39.988");
    // A new recorder's rate is taken afresh, not the lowered display rate.
    span = 10.0;
    ASSERT_EQ(m_module->SetDisplayTime(start, span, rate), 0);
    EXPECT_FLOAT_EQ(rate, 200.0f);
    EXPECT_DOUBLE_EQ(m_module->GetDisplayPoints(), 2000.0);
}

TEST_F(DataModuleDisplayTest, FindsDisplayChannelsByMappedIndex)
{
    EXPECT_EQ(m_module->FindDsplChannelByMappedIndex(-1), nullptr);
    AddDisplayChannel(5);
    AddDisplayChannel(2);
    std::vector<CDisplayChannel>& channels = m_module->GetDisplayChannels();
    EXPECT_EQ(m_module->FindDsplChannelByMappedIndex(2), &channels[1]);
    EXPECT_EQ(m_module->FindDsplChannelByMappedIndex(5), &channels[0]);
    EXPECT_EQ(m_module->FindDsplChannelByMappedIndex(-1), &channels[0]);
    EXPECT_EQ(m_module->FindDsplChannelByMappedIndex(7), nullptr);
    const std::vector<CDisplayChannel*> list = m_module->GetDisplayChannelList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1], &channels[1]);
}

// Each unit's slots name display channels by mapped index: an empty slot (-1)
// stays empty although -1 finds the first channel, and a channel not displayed
// gives none.
TEST_F(DataModuleDisplayTest, IMUDisplayChannelsFollowTheSlots)
{
    AddDisplayChannel(5);
    AddDisplayChannel(2);
    std::vector<CDisplayChannel>& channels = m_module->GetDisplayChannels();
    EXPECT_TRUE(m_module->GetIMUDisplayChannels().empty());
    IMUSettings first;
    first.channels = {2, 5, 2, -1, 9, -1, -1, -1, -1};
    IMUSettings second;
    second.channels[IMUSettings::MAG_Z] = 5;
    m_module->GetIMUSetup().units = {first, second};
    const auto lists = m_module->GetIMUDisplayChannels();
    ASSERT_EQ(lists.size(), 2u);
    const CDisplayChannel* want[9] = {&channels[1], &channels[0], &channels[1], nullptr, nullptr,
                                      nullptr,      nullptr,      nullptr,      nullptr};
    for (size_t k = 0; k < 9; ++k)
        EXPECT_EQ(lists[0][k], want[k]) << "slot " << k;
    for (size_t k = 0; k < 9; ++k)
        EXPECT_EQ(lists[1][k], k == IMUSettings::MAG_Z ? &channels[0] : nullptr) << "slot " << k;
}

TEST_F(DataModuleDisplayTest, FindsTheEEGReferenceChannels)
{
    CChannelUnitsSettings cz;
    cz.SetTitle(wxS("cz"));
    std::vector<CDisplayChannel> channels;
    channels.emplace_back(0u, DISPLAY_KIND_ANALOG, &m_units).SetMappedIndex(0);
    channels.emplace_back(1u, DISPLAY_KIND_ANALOG, &cz).SetMappedIndex(1);
    channels.emplace_back().SetMappedIndex(2); // no source: never a result
    int czIndex = 0;
    int reference = 0;
    CDataModule::FindEEGReferenceChannels(channels, 0, czIndex, reference);
    EXPECT_EQ(czIndex, 1);
    EXPECT_EQ(reference, 0);
    CDataModule::FindEEGReferenceChannels(channels, 2, czIndex, reference);
    EXPECT_EQ(reference, -1);
}

TEST_F(DataModuleDisplayTest, CursorReadoutsAcrossBlocks)
{
    AddFourBlocks();
    AddDisplayChannel();
    ShowAll();
    CDisplayState& state = DisplayState();
    state.m_cursor_mode = 2;
    state.m_cursor1 = 5000;  // 0.5 s into the second block: 10.5 s into the file
    state.m_cursor2 = 11000; // 0.5 s into the last block, which starts 3605 s into the file

    struct Case
    {
        int kind;
        const char* label;
        const char* value;
    };
    const Case cases[] = {
        {0, "T2-T1", "T2-T1( 1:00:05.500  - 10.500 sec)=  59:55.000"},
        {1, "T2-T1", "T2-T1 = 59:55.000"},
        {2, "Time", "Time1 =10.500 sec"},
        {3, "Time", "Time2 =500 ms"}, // the time into its block, in every mode
    };
    for (const Case& c : cases)
    {
        m_module->SetReadoutKind(c.kind);
        wxString label;
        wxString value;
        EXPECT_EQ(m_module->GetCursorReadout(label, value), value);
        EXPECT_EQ(label, wxString::FromUTF8(c.label)) << "kind " << c.kind;
        EXPECT_EQ(value, wxString::FromUTF8(c.value)) << "kind " << c.kind;
    }

    wxString t1;
    wxString t2;
    wxString difference;
    m_module->GetCursorTimeTexts(t1, t2, difference);
    EXPECT_EQ(t1, wxS("500 ms"));
    EXPECT_EQ(t2, wxS("500 ms"));
    EXPECT_EQ(difference, wxS("3595"));

    // One cursor only: both texts are the first cursor's, no difference.
    state.m_cursor_mode = 1;
    m_module->GetCursorTimeTexts(t1, t2, difference);
    EXPECT_EQ(t2, t1);
    EXPECT_EQ(difference, wxS("0"));
}

TEST_F(DataModuleDisplayTest, ReadoutWithoutRecordingShowsTheAcquiredTime)
{
    wxString label;
    wxString value;
    DisplayState().m_cursor_mode = 0;
    m_module->GetCursorReadout(label, value);
    EXPECT_EQ(value, wxS("Time =0"));
}

TEST_F(DataModuleDisplayTest, TimeAxisLabelsInFileAndBlockModes)
{
    AddBlocks({{At(10, 0, 0), 1000.0, 2000}, {At(10, 0, 10), 1000.0, 2000}});
    AddDisplayChannel();
    double start = 1.0;
    double span = 2.0;
    ASSERT_EQ(m_module->FillDisplayChannels(start, span), 0);

    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    wxArrayString labels;
    labels.Add(wxS("stale"));
    m_module->GetTimeAxisLabels(labels);
    // Axis times 1, 1.5, 2 (the second block, 10 s after the first), 2.5, 2.999.
    const wxString file[] = {wxS("1.000 sec"), wxS("1.500 sec"), wxS("10.000 sec"), wxS("10.500 sec"),
                             wxS("10.999 sec")};
    ASSERT_EQ(labels.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(labels[i], file[i]) << i;

    m_module->SetTimeMode(TIME_MODE_BLOCK);
    m_module->GetTimeAxisLabels(labels);
    EXPECT_EQ(labels[2], wxS("0"));
    EXPECT_EQ(labels[3], wxS("500 ms"));
}

// Five scope sweeps of 153 samples at 100 Hz, started 3 s apart. Each sweep
// shown alone is labelled from its own start: 3 k s plus 0, 0.38, 0.76, 1.14
// and 1.52 s (samples 0, 38, 76, 114 and 152). The display start, a sum of the
// sweeps' durations, used to fall a rounding error short of the sweep, and the
// leftmost label named the previous sweep's end.
TEST_F(DataModuleDisplayTest, EachSweepShownAloneIsLabelledFromItsStart)
{
    std::vector<BlockSpec> sweeps;
    for (int k = 0; k < 5; ++k)
        sweeps.push_back({At(10, 0, 3 * k), 100.0, 153});
    AddBlocks(sweeps);
    AddDisplayChannel();
    const char* const expected[5][5] = {
        {"0", "380 ms", "760 ms", "1.140 sec", "1.520 sec"},
        {"3.000 sec", "3.380 sec", "3.760 sec", "4.140 sec", "4.520 sec"},
        {"6.000 sec", "6.380 sec", "6.760 sec", "7.140 sec", "7.520 sec"},
        {"9.000 sec", "9.380 sec", "9.760 sec", "10.140 sec", "10.520 sec"},
        {"12.000 sec", "12.380 sec", "12.760 sec", "13.140 sec", "13.520 sec"},
    };
    for (int k = 0; k < 5; ++k)
    {
        int block = k;
        double start = 0.0;
        double span = 0.0;
        ASSERT_EQ(m_module->ShowBlock(block, start, span), 0);
        wxArrayString labels;
        m_module->GetTimeAxisLabels(labels);
        ASSERT_EQ(labels.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(labels[i].Strip(wxString::both).ToStdString(), expected[k][i])
                << "sweep " << k + 1 << ", label " << i;
    }
}

TEST_F(DataModuleDisplayTest, GazeAndVideoRecordsFollowTheBlockWalk)
{
    AddBlocks({{At(10, 0, 0), 1000.0, 2000}, {At(10, 0, 10), 1000.0, 2000}});
    double seconds = 0.0;
    wxDateTime start;
    EXPECT_EQ(m_module->GetGazeDataAtTime(seconds, start, 2.5f), &m_module->GetBlockList().back().GetGazeData());
    EXPECT_NEAR(seconds, 0.5, 1e-6);
    EXPECT_EQ(start, At(10, 0, 10));

    m_module->SetDisplayWidth(1.0);
    m_module->GetBlockList().front().GetVideoCapture().m_time_offset = 0.25f;
    m_module->UpdateVideoRecords();
    EXPECT_EQ(m_module->GetVideoAtDisplayCentre(seconds), &m_module->GetBlockList().front().GetVideoCapture());
    EXPECT_NEAR(seconds, 0.25, 1e-6);
    m_module->SetDisplayWidth(10.0);
    EXPECT_EQ(m_module->GetVideoAtDisplayCentre(seconds), nullptr);
}
} // namespace

}  // namespace DataModuleDisplayTestFile
