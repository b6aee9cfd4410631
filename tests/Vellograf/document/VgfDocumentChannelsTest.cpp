// Channel operations through the document: hiding asks only where every view is
// affected, deleting a computed channel asks first, inverting and offsets change
// the recorded blocks, the input mode goes into the acquisition settings.
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "foundation/ResultCodes.h"
#include "shared/MainWinChView.h"
#include "RecordedDocumentFixture.h"

#include <algorithm>

namespace VgfDocumentChannelsTestFile
{

namespace
{
using namespace recording_oracle;

bool HasChart(const CMainWinChView& view, int channel)
{
    return std::any_of(view.m_chart_channels.begin(), view.m_chart_channels.end(),
                       [&](const Dspl_Channel_info& e) { return e.m_channel == channel; });
}

bool HasMeter(const CMainWinChView& view, int channel)
{
    return std::any_of(view.m_meter_channels.begin(), view.m_meter_channels.end(),
                       [&](const Dspl_Channel_info& e) { return e.m_channel == channel; });
}

class VgfDocumentChannelsTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        PlugRecorder();
        Module().OnAcquisitionSettingsChanged(false);
        m_doc->OnAcquisitionSettingsChanged();
        m_doc->SetChannelQuestion([this](const wxString& text, const wxString& caption) {
            m_questions.push_back(caption + wxT(": ") + text);
            return m_answer;
        });
    }

    void TearDown() override
    {
        CRecordedDocumentFixture::TearDown();
        ResetDisplayState();
    }

    void RecordBlocks(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            StartRecording();
            RecordOneSecond();
            ASSERT_EQ(m_doc->Stop(), 0);
        }
    }

    std::vector<wxString> m_questions;
    bool m_answer = false;
};

} // namespace

TEST_F(VgfDocumentChannelsTest, HidingAsksOnlyInTheDefaultViewAndThenAffectsEveryView)
{
    ASSERT_TRUE(HasChart(m_doc->GetViews().front(), ANALOG));

    // A user view: its chart loses the channel, its meter keeps it, nothing is asked.
    ASSERT_EQ(m_doc->CreateNewView(), 0);
    CMainWinChView& user = m_doc->GetCurrentView();
    user.m_meter_channels.emplace_back(ANALOG);
    EXPECT_EQ(m_doc->HideChannel(ANALOG), 0);
    EXPECT_FALSE(HasChart(m_doc->GetCurrentView(), ANALOG));
    EXPECT_TRUE(HasMeter(m_doc->GetCurrentView(), ANALOG));
    EXPECT_TRUE(m_questions.empty());
    EXPECT_TRUE(Module().GetAcquisitionSettings().m_displayed.test(ANALOG));

    // The default view: No changes nothing.
    ASSERT_EQ(m_doc->SetCurrentView(0), 0);
    m_answer = false;
    EXPECT_EQ(m_doc->HideChannel(DIGITAL), 0);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_TRUE(HasChart(m_doc->GetViews().front(), DIGITAL));
    EXPECT_TRUE(Module().GetAcquisitionSettings().m_displayed.test(DIGITAL));

    // Yes: the channel is off and gone from the chart lists of every view.
    ASSERT_EQ(m_doc->CreateNewView(), 0);
    ASSERT_TRUE(HasChart(m_doc->GetCurrentView(), DIGITAL));
    ASSERT_EQ(m_doc->SetCurrentView(0), 0);
    m_answer = true;
    EXPECT_EQ(m_doc->HideChannel(DIGITAL), 0);
    EXPECT_EQ(m_questions.size(), 2u);
    EXPECT_FALSE(Module().GetAcquisitionSettings().m_displayed.test(DIGITAL));
    for (const CMainWinChView& view : m_doc->GetViews())
        EXPECT_FALSE(HasChart(view, DIGITAL)) << view.m_name;
}

TEST_F(VgfDocumentChannelsTest, DeletingAComputedChannelAsksFirstAndPassesTheResultOn)
{
    m_answer = false;
    EXPECT_EQ(m_doc->DeleteChannel(40), 0);
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_TRUE(m_questions[0].Contains(wxT("Computed Channel")));

    m_answer = true;
    EXPECT_EQ(m_doc->DeleteChannel(40), vgf::ERR_INVALID_CHANNEL);
    EXPECT_EQ(m_questions.size(), 2u);
    // The views were rebuilt all the same.
    EXPECT_TRUE(HasChart(m_doc->GetViews().front(), ANALOG));
}

TEST_F(VgfDocumentChannelsTest, InvertingChangesEveryRecordedBlockButNotTheRunningOne)
{
    RecordBlocks(2);
    auto slope = [](COnlineBlock& block) {
        return block.GetAcquisitionSettings().GetAnalogUnitsSettings()[ANALOG].GetSlope();
    };
    const double before = slope(Module().GetBlockList().front());
    m_doc->InvertChannel(DISPLAY_KIND_ANALOG, ANALOG);
    for (COnlineBlock& block : Module().GetBlockList())
        EXPECT_DOUBLE_EQ(slope(block), -before);

    // While recording the worker owns the block being recorded: left as recorded.
    ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
    COnlineBlock* running = Module().GetRecordingBlock();
    ASSERT_NE(running, nullptr);
    const double runningSlope = slope(*running);
    m_doc->InvertChannel(DISPLAY_KIND_ANALOG, ANALOG);
    EXPECT_DOUBLE_EQ(slope(*running), runningSlope);
    ASSERT_EQ(m_doc->Stop(), 0);
}

TEST_F(VgfDocumentChannelsTest, OffsetMovesTheMeanBetweenTheCursorsToTheTarget)
{
    RecordBlocks(2);
    // A trace with mean 2.5 between the cursors, offset 1.0.
    CChannelUnitsSettings units = Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[ANALOG];
    units.SetOffset(1.0);
    units.SetTop(10.0);
    units.SetBottom(-10.0);
    CDisplayChannel trace(ANALOG, DISPLAY_KIND_ANALOG, &units);
    const int first = trace.GetCount();
    for (float v : {2.0f, 3.0f, 2.0f, 3.0f, 9.0f, 9.0f})
        trace.AppendValue(v);
    DisplayState().m_num_data_points = 6;
    DisplayState().m_display_start_index.Store(first);
    ASSERT_DOUBLE_EQ(trace.GetMeanBetween(0, 4), 2.5);

    struct Case
    {
        bool confirm;
        int choice;
        bool nextBlock;
        int changedBlocks;
    } cases[] = {{false, 1, false, 0}, {true, 1, false, 2}, {true, 0, true, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.choice);
        // The blocks are calibrated apart from the trace's settings (the next
        // recording's): the shift starts from the units of the block under the cursors.
        for (COnlineBlock& block : Module().GetBlockList())
        {
            CChannelUnitsSettings& recorded = block.GetAcquisitionSettings().GetAnalogUnitsSettings()[ANALOG];
            recorded.SetOffset(7.0);
            recorded.SetTop(20.0);
            recorded.SetBottom(-20.0);
        }
        Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[ANALOG].SetOffset(7.0);
        // The refill after a change moves the display; the trace's window is put back.
        DisplayState().m_num_data_points = 6;
        DisplayState().m_display_start_index.Store(first);
        double shownMean = 0.0;
        m_doc->SetOffsetDialog([&](double mean, double& value, bool& next, int& choice) {
            shownMean = mean;
            value = 0.0;
            next = c.nextBlock;
            choice = c.choice;
            return c.confirm;
        });
        EXPECT_EQ(m_doc->ApplyOffset(&trace, ANALOG, 0, 4), 0);
        EXPECT_DOUBLE_EQ(shownMean, 2.5);
        int changed = 0;
        for (COnlineBlock& block : Module().GetBlockList())
        {
            const CChannelUnitsSettings& now = block.GetAcquisitionSettings().GetAnalogUnitsSettings()[ANALOG];
            if (now.GetOffset() == 7.0)
                continue;
            ++changed;
            // 7 + (0 - 2.5); the range moves with it.
            EXPECT_DOUBLE_EQ(now.GetOffset(), 4.5);
            EXPECT_DOUBLE_EQ(now.GetTop(), 17.5);
            EXPECT_DOUBLE_EQ(now.GetBottom(), -22.5);
        }
        EXPECT_EQ(changed, c.changedBlocks);
        EXPECT_DOUBLE_EQ(Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[ANALOG].GetOffset(),
                         c.nextBlock ? 4.5 : 7.0);
    }
}

TEST_F(VgfDocumentChannelsTest, InputModeGoesIntoTheSettingsAndBadValuesAreIgnored)
{
    auto& units = Module().GetAcquisitionSettings().GetAnalogUnitsSettings();
    ASSERT_FALSE(units.empty());
    const int modes = static_cast<int>(units[ANALOG].GetModes().size());
    ASSERT_GT(modes, 0);
    m_doc->SetInputMode(ANALOG, modes - 1);
    EXPECT_EQ(Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[ANALOG].GetModeIndex(), modes - 1);
    // A mode the channel does not have and a channel that does not exist change nothing.
    m_doc->SetInputMode(ANALOG, modes);
    m_doc->SetInputMode(-1, 0);
    m_doc->SetInputMode(static_cast<int>(units.size()), 0);
    EXPECT_EQ(Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[ANALOG].GetModeIndex(), modes - 1);
}

}  // namespace VgfDocumentChannelsTestFile
