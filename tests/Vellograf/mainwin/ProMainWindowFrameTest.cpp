// The road of a recording from the frame's Record tool through the main
// recording window, the document and the simulated KYM366, and back through
// the application's event routing.
#include "mainwin/ProMainWindow.h"

#include "FrameDocumentFixture.h"
#include "app/VellografApp.h"
#include "datamodule/DataModule.h"
#include "frame/MainFrame.h"

#include <wx/app.h>
#include <wx/button.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace ProMainWindowFrameTestFile
{

namespace
{
class ProMainWindowFrameTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        // Every question is cancelled: nothing here may write a file.
        m_file_ui.answer = ESaveAnswer::Cancel;
        MakeFrame(wxSize(900, 600));
    }

    void Tool(int id)
    {
        wxCommandEvent event(wxEVT_TOOL, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
};

TEST_F(ProMainWindowFrameTest, FrameHoldsTheRecordingWindowInItsCentre)
{
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetId(), 11192);
    EXPECT_EQ(window->GetDocument(), m_doc.get());
    EXPECT_EQ(m_frame->FindWindow(11192), window);
    ASSERT_NE(window->GetContainingSizer(), nullptr);
    EXPECT_EQ(window->GetContainingSizer()->GetItem(window)->GetProportion(), 1);
}

TEST_F(ProMainWindowFrameTest, RecordToolRecordsAndStopsAndTheBlockHoldsEverySample)
{
    PlugRecorder();
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_NE(window, nullptr);

    Tool(ID_RECORD_TOOL);
    ASSERT_TRUE(Module().IsAcquiring());
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_RECORDING; }));
    EXPECT_TRUE(m_frame->IsRecording());
    EXPECT_TRUE(m_frame->IsRecordToolFlag());
    EXPECT_EQ(window->GetRecordButton()->GetLabel(), "Stop");

    RecordOneSecond();
    Tool(ID_RECORD_TOOL);
    EXPECT_FALSE(Module().IsAcquiring());
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_IDLE; }));
    EXPECT_FALSE(m_frame->IsRecording());
    EXPECT_EQ(window->GetRestartCountdown(), -1);

    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    const COnlineBlock& block = Module().GetBlockList().front();
    EXPECT_GE(block.GetPointCount(), 1000);
    recording_oracle::ExpectBlockHolds(block, *m_usb->Recorders().front(), Module().GetAcquisitionSettings(),
                                       block.GetPointCount());
}

// Record during a preview turns the running preview into the recording: the run
// goes on, and at the stop the block holds the stream from the switch onwards.
TEST_F(ProMainWindowFrameTest, RecordToolDuringAPreviewKeepsTheRecordingMadeAfterTheSwitch)
{
    PlugRecorder();
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_NE(window, nullptr);
    Tool(ID_PREVIEW_TOOL);
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_PREVIEW; }));

    Tool(ID_RECORD_TOOL);
    EXPECT_TRUE(Module().IsAcquiring()) << "the preview goes on into the recording";
    // The switch comes with the next samples the worker takes.
    CSimulatedUsbRecorder& recorder = *m_usb->Recorders().front();
    recorder.AdvanceClock(1000 * 1000);
    ASSERT_TRUE(Pump([&] { return (Module().GetRecordState() & RECORD_TO_FILE) != 0; }));
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_RECORDING; }));
    EXPECT_TRUE(m_frame->IsRecordToolFlag());
    // The count is the recording's own from the switch on, not the preview's:
    // waiting on it means a second of samples really went into the recording.
    recorder.AdvanceClock(1000 * 1000);
    ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= 1000; }));

    Tool(ID_RECORD_TOOL);
    EXPECT_FALSE(Module().IsAcquiring());
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_IDLE; }));

    ASSERT_EQ(Module().GetBlockList().size(), 1u) << "the recording made after the switch is kept";
    const COnlineBlock& block = Module().GetBlockList().front();
    const int count = block.GetPointCount();
    ASSERT_GE(count, 1000);
    // The block is one unbroken stretch of the recorder's stream, ending no
    // later than what the recorder sampled.
    int oversampling = 0;
    const CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
    recording_oracle::ConvertSubFrames(recorder, settings, 1, oversampling);
    ASSERT_GT(oversampling, 0);
    const int frames = static_cast<int>(recorder.GetSubFramesSampled()) / oversampling;
    const recording_oracle::ExpectedFrames stream =
        recording_oracle::ConvertSubFrames(recorder, settings, frames, oversampling);
    ASSERT_LE(count, frames);
    const std::vector<float> analog = recording_oracle::BlockSamples(block, recording_oracle::ANALOG);
    ASSERT_EQ(static_cast<int>(analog.size()), count);
    auto slice = [&](const std::vector<float>& all, int first) {
        return std::vector<float>(all.begin() + first, all.begin() + first + count);
    };
    int first = -1;
    for (int k = 0; k + count <= frames && first < 0; ++k)
        if (slice(stream.analog, k) == analog)
            first = k;
    ASSERT_GE(first, 0) << "the recorded samples are not a stretch of the stream";
    EXPECT_GT(first, 0) << "the preview before the switch is not part of the recording";
    recording_oracle::ExpectSameSamples(recording_oracle::BlockSamples(block, recording_oracle::DIGITAL),
                                        slice(stream.digital, first), "digital input in the block");
    recording_oracle::ExpectSameSamples(recording_oracle::BlockSamples(block, recording_oracle::OUTPUT),
                                        slice(stream.output, first), "output in the block");
}

TEST_F(ProMainWindowFrameTest, PreviewToolPreviewsWithoutRecordingAndStops)
{
    PlugRecorder();
    CProMainWindow* window = m_frame->GetProMainWindow();
    Tool(ID_PREVIEW_TOOL);
    ASSERT_TRUE(Module().IsAcquiring());
    EXPECT_EQ(Module().GetRecordState() & RECORD_TO_FILE, 0);
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_PREVIEW; }));
    EXPECT_FALSE(window->GetRecordFlag());
    Tool(ID_PREVIEW_TOOL);
    EXPECT_FALSE(Module().IsAcquiring());
    ASSERT_TRUE(Pump([&] { return window->GetRecordingState() == CProMainWindow::STATE_IDLE; }));
}
}

}  // namespace ProMainWindowFrameTestFile
