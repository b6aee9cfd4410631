// The road of a range change while recording: the user presses the recording
// window's AutoScale button, the traces take the range of the live data, and a
// computed channel whose thresholds follow that range starts counting cycles.
#include "FrameDocumentFixture.h"

#include "analysis/CompChannelSettings.h"

#include <gtest/gtest.h>

#include <vector>

namespace LiveRangeRoadTestFile
{

namespace
{
constexpr int RATE = 1000;
constexpr int FREQUENCY_CHANNEL = CAcquisitionSettings::FIRST_COMPUTED_CHANNEL;

class LiveRangeRoadTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 700));
    }

    // Steps the recorder's clock by whole seconds and waits for the worker.
    void RecordSeconds(int from, int to)
    {
        for (int s = from + 1; s <= to; ++s)
        {
            m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
            const int32_t expected = s * RATE;
            ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= expected; }));
        }
    }
};
} // namespace

// The simulated KYM366's analog input 0 is a 1 Hz sine of a few millivolts. A
// frequency channel on it with thresholds at 50 % +- 5 % of the displayed range;
// the range starts far above the sine, so nothing crosses and the channel shows 0
// until the AutoScale button brings the range (and the thresholds) onto the sine.
TEST_F(LiveRangeRoadTest, AutoScaleWhileRecordingMovesThresholdsThatFollowTheDisplay)
{
    PlugRecorder();
    CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    ASSERT_FALSE(settings.m_ain_settings.empty());
    settings.m_ain_settings.front().SetTop(100.0);
    settings.m_ain_settings.front().SetBottom(50.0);
    CCompChannelSettings frequency;
    frequency.m_functionType = 1;
    frequency.m_functionOption = 1;
    frequency.m_sourceChannels[0] = 0;
    frequency.m_sourceChannels[1] = 0;
    frequency.SetParameter(3, 50.0);
    frequency.SetParameter(4, 10.0);
    settings.m_comp_channels = {frequency};
    settings.m_comp_settings.assign(1, CChannelUnitsSettings());
    ASSERT_NO_FATAL_FAILURE(ShowEveryChannel());

    ASSERT_NO_FATAL_FAILURE(StartRecording());
    ASSERT_NO_FATAL_FAILURE(RecordSeconds(0, 2));
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_NE(window, nullptr);
    wxCommandEvent press(wxEVT_BUTTON, CProMainWindow::ID_AUTO_SCALE);
    press.SetEventObject(window);
    window->ProcessWindowEvent(press);
    const CChannelUnitsSettings& shown = settings.m_ain_settings.front();
    EXPECT_LT(shown.GetTop(), 50.0) << "the range follows the live data";
    // The range travels to the worker with the trace's event.
    Pump([] { return false; }, 20);
    ASSERT_NO_FATAL_FAILURE(RecordSeconds(2, 6));
    ASSERT_EQ(m_doc->Stop(), 0);
    Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_IDLE; });

    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    std::vector<float> out;
    for (const CComputedDataChannel& channel : Module().GetBlockList().front().GetComputedChannels())
        if (channel.GetChannelIndex() == FREQUENCY_CHANNEL)
            out.assign(channel.GetSamples().begin(), channel.GetSamples().end());
    ASSERT_GE(out.size(), static_cast<size_t>(6 * RATE));
    for (size_t i = 0; i < static_cast<size_t>(2 * RATE); ++i)
        ASSERT_EQ(out[i], 0.0f) << "sample " << i;
    EXPECT_NEAR(out.back(), 1.0f, 1e-3f) << "a 1 Hz sine";
}

}  // namespace LiveRangeRoadTestFile
