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

#include <chrono>
#include <thread>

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
