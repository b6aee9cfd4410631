// The dialog over the recalculation of computed channels behind the display: the
// user's Cancel leaves the recorded block's computed samples as they were; a run
// left alone gives the new definitions' samples.
#include "../mainwin/FrameDocumentFixture.h"

#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "frame/RecalculationProgress.h"

#include <wx/button.h>
#include <wx/progdlg.h>

#include <vector>

namespace RecalculationProgressTestFile
{

namespace
{
using Samples = std::vector<std::vector<float>>;

class RecalculationProgressTest : public CFrameDocumentFixture
{
protected:
    static constexpr int COMPUTED_COUNT = 3;

    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 700));
        ASSERT_NE(m_frame->GetRecalculationProgress(), nullptr);
        // Every walk shows the dialog, however short.
        m_frame->GetRecalculationProgress()->SetShowDelay(0);
    }

    // Computed channels that copy the recorded channel (function 0, unit scaling).
    void CopyOf(int source)
    {
        CAcquisitionSettings& s = Module().GetAcquisitionSettings();
        CCompChannelSettings copy;
        copy.m_functionType = 0;
        copy.m_sourceChannels[0] = source;
        s.m_comp_channels.assign(COMPUTED_COUNT, copy);
        s.m_comp_settings.assign(COMPUTED_COUNT, CChannelUnitsSettings());
    }

    COnlineBlock& Block() { return Module().GetBlockList().front(); }

    Samples Computed()
    {
        Samples out;
        for (const CComputedDataChannel& c : Block().GetComputedChannels())
            out.emplace_back(c.GetSamples().begin(), c.GetSamples().end());
        return out;
    }

    // The recorded samples of the channel, as many times as there are computed channels.
    Samples Copies(int source)
    {
        const CDataChannel* channel = Block().FindDataChannel(source);
        if (channel == nullptr)
            return {};
        std::vector<float> values;
        for (int i = 0; i < channel->GetSampleCount(); ++i)
            values.push_back(channel->GetSample(i));
        return Samples(COMPUTED_COUNT, values);
    }

    // The user changes the display time: the display is filled again, and the
    // computed channels behind it are recalculated. When `cancel_after` > 0 the
    // user presses the dialog's Cancel once that many channels are done.
    void Redisplay(int cancel_after)
    {
        CRecalculationProgress* progress = m_frame->GetRecalculationProgress();
        m_dialog_seen = false;
        m_message.clear();
        Module().SetRecalculationWatcher([this, progress, cancel_after](int block, int done, int total) {
            const bool go = progress->Watch(block, done, total);
            wxProgressDialog* dialog = progress->GetDialog();
            if (dialog != nullptr && done > 0)
            {
                m_dialog_seen = dialog->IsShown();
                m_message = dialog->GetMessage();
                if (done == cancel_after)
                {
                    auto* cancel = wxDynamicCast(dialog->FindWindow(wxID_CANCEL), wxButton);
                    EXPECT_NE(cancel, nullptr);
                    if (cancel != nullptr)
                    {
                        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                        click.SetEventObject(cancel);
                        cancel->GetEventHandler()->ProcessEvent(click);
                    }
                    // The dialog answers the press at its next step.
                    return progress->Watch(block, done, total);
                }
            }
            return go;
        });
        m_width += 0.25;
        m_doc->SetDisplayTime(m_width);
        EXPECT_EQ(progress->GetDialog(), nullptr) << "the dialog closes with the walk";
    }

    double m_width = 0.5;
    bool m_dialog_seen = false;
    wxString m_message;
};

TEST_F(RecalculationProgressTest, CancelLeavesTheBlockAsItWasAndARunLeftAloneChangesIt)
{
    RecordOneBlock();
    const Samples analog = Copies(recording_oracle::ANALOG);
    const Samples output = Copies(recording_oracle::OUTPUT);
    ASSERT_FALSE(analog.empty());
    ASSERT_FALSE(analog.front().empty());
    ASSERT_NE(analog, output) << "the two sources must differ for the change to show";

    // New computed channels; the user cancels after the first: the block gets none.
    CopyOf(recording_oracle::ANALOG);
    Redisplay(1);
    EXPECT_TRUE(m_dialog_seen);
    EXPECT_TRUE(Computed().empty());
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Calculation cancelled: Block 1 is unchanged");

    // Left alone, the walk computes them all.
    Redisplay(0);
    EXPECT_TRUE(m_dialog_seen);
    EXPECT_EQ(m_message, "Calculated data for Block 1: Computed Channel 3 of 3");
    EXPECT_EQ(Computed(), analog);

    // They now copy the output; a cancel after the second channel keeps the old samples.
    CopyOf(recording_oracle::OUTPUT);
    Redisplay(2);
    EXPECT_EQ(Computed(), analog);
    EXPECT_EQ(m_frame->GetStatusBar()->GetStatusText(0), "Calculation cancelled: Block 1 is unchanged");

    Redisplay(0);
    EXPECT_EQ(Computed(), output);
}

TEST_F(RecalculationProgressTest, AShortWalkShowsNoDialog)
{
    RecordOneBlock();
    m_frame->GetRecalculationProgress()->SetShowDelay(CRecalculationProgress::DEFAULT_SHOW_DELAY * 1000);
    CopyOf(recording_oracle::ANALOG);
    Redisplay(0);
    EXPECT_FALSE(m_dialog_seen);
    EXPECT_EQ(Computed(), Copies(recording_oracle::ANALOG));
}
} // namespace

}  // namespace RecalculationProgressTestFile
