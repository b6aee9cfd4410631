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
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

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
    // Two seconds of the simulated recorder, recorded with the Record tool.
    void RecordTwoSecondsWithTheTool(CProMainWindow& window)
    {
        PlugRecorder();
        Tool(ID_RECORD_TOOL);
        ASSERT_TRUE(Pump([&] { return window.GetRecordingState() == CProMainWindow::STATE_RECORDING; }));
        RecordOneSecond();
        RecordOneSecond();
        Tool(ID_RECORD_TOOL);
        ASSERT_TRUE(Pump([&] { return window.GetRecordingState() == CProMainWindow::STATE_IDLE; }));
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

// After a zoom or a scroll step the window shows what a full repaint of it
// shows: the redraw repaints the charts and what changed, not the whole window,
// and must leave nothing of the picture before behind (the read-out, the time
// labels, the scroll bar, the display-time box).
TEST_F(ProMainWindowFrameTest, AfterAZoomAndAScrollStepTheWindowShowsWhatAFullRepaintShows)
{
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NO_FATAL_FAILURE(RecordTwoSecondsWithTheTool(*window));
    m_frame->Raise();
    // What the display shows of the window now, read back from the server.
    auto screen = [&] {
        Pump([] { return false; }, 60);
        const wxSize size = window->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC memory(bitmap);
            wxClientDC client(window);
            memory.Blit(0, 0, size.x, size.y, &client, 0, 0);
        }
        return bitmap.ConvertToImage();
    };
    // The pixels that differ, leaving out the box that has the keyboard focus: its
    // text cursor blinks.
    auto differing = [&](const wxImage& a, const wxImage& b) {
        if (a.GetSize() != b.GetSize())
            return -1;
        wxRect blinking;
        if (wxWindow* focus = wxWindow::FindFocus(); focus != nullptr && focus != window)
            blinking = wxRect(window->ScreenToClient(focus->GetScreenPosition()), focus->GetSize());
        int n = 0;
        for (int y = 0; y < a.GetHeight(); ++y)
            for (int x = 0; x < a.GetWidth(); ++x)
                if (!blinking.Contains(x, y) && (a.GetRed(x, y) != b.GetRed(x, y) || a.GetGreen(x, y) != b.GetGreen(x, y) ||
                                                 a.GetBlue(x, y) != b.GetBlue(x, y)))
                    ++n;
        return n;
    };
    const double width = m_doc->GetDisplayTime();
    Command(ID_HALF_DISPLAY_TIME);
    Command(ID_HALF_DISPLAY_TIME);
    const wxImage before = screen();
    wxScrollEvent step(wxEVT_SCROLL_LINEDOWN, CProMainWindow::ID_DISPLAY_SCROLL, 0, wxHORIZONTAL);
    step.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(step);
    const wxImage scrolled = screen();
    ASSERT_DOUBLE_EQ(m_doc->GetDisplayTime(), width / 4.0);
    ASSERT_GT(m_doc->GetDisplayStartTime(), 0.0) << "the step moved the display";
    EXPECT_GT(differing(before, scrolled), 0) << "the step changed the picture";
    Command(ID_DOUBLE_DISPLAY_TIME);
    const wxImage doubled = screen();
    ASSERT_DOUBLE_EQ(m_doc->GetDisplayTime(), width / 2.0);
    // The toolkit's own repaint of everything, at its next frame.
    window->Refresh();
    const wxImage repainted = screen();
    EXPECT_EQ(differing(doubled, repainted), 0);
    // And once more for the step alone.
    window->GetEventHandler()->ProcessEvent(step);
    const wxImage stepped = screen();
    window->Refresh();
    EXPECT_EQ(differing(stepped, screen()), 0);
}

// A command that changes the display's width redraws the window as it is taken,
// as a scroll step does, before the event loop runs again: left to the idle time,
// a frame the toolkit ran first for another change went without the new charts.
TEST_F(ProMainWindowFrameTest, AWidthCommandRedrawsTheWindowBeforeTheEventLoopRunsAgain)
{
    CProMainWindow* window = m_frame->GetProMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NO_FATAL_FAILURE(RecordTwoSecondsWithTheTool(*window));
    Pump([] { return false; }, 20);
    constexpr int UNDO_ZOOM = 11062; // the View menu's Undo Zoom
    const struct
    {
        int command;
        double factor;
    } rows[] = {{ID_HALF_DISPLAY_TIME, 0.5}, {ID_HALF_DISPLAY_TIME, 0.5}, {ID_DOUBLE_DISPLAY_TIME, 2.0},
                {UNDO_ZOOM, 0.5}};
    for (const auto& row : rows)
    {
        const double width = m_doc->GetDisplayTime();
        const wxString boxBefore = window->GetDisplayTimeBox()->GetValue();
        const int thumbBefore = window->GetDisplayScrollBar()->GetThumbSize();
        Command(row.command);
        ASSERT_DOUBLE_EQ(m_doc->GetDisplayTime(), width * row.factor) << row.command;
        // No idle time nor any toolkit frame has run since the command.
        EXPECT_EQ(window->GetDisplayTimeBox()->GetValue(), m_doc->GetDisplayTimeText()) << row.command;
        EXPECT_NE(window->GetDisplayTimeBox()->GetValue(), boxBefore) << row.command;
        EXPECT_NE(window->GetDisplayScrollBar()->GetThumbSize(), thumbBefore) << row.command;
        Pump([] { return false; }, 5);
    }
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
