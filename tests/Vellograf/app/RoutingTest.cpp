// The program's own events, posted to the data module as its worker does, reach
// the frame's methods through the application's router on the GUI thread; once
// the program is exiting, new-data and recording-stopped events are dropped.
#include "support/CapturingLog.h"
#include "app/VellografApp.h"

#include "acquisition/Device.h"
#include "acquisition/DeviceEvents.h"
#include "acquisition/USB.h"
#include "channels/DisplayChannel.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "devices/mu5/kymMU5Device.h"
#include "frame/MainFrame.h"
#include "frame/RecordingMessageDialog.h"
#include "shared/MainWinChView.h"
#include "Vellograf/document/TempDocumentFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>

#include <functional>
#include <thread>

namespace RoutingTestFile
{

namespace
{
class RoutingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_frame = new CMainFrame(nullptr);
        m_router.SetFrame(m_frame);
        m_router.Attach(*wxTheApp);
    }
    void TearDown() override
    {
        m_router.Detach(*wxTheApp);
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        wxLog::SetActiveTarget(m_old_log);
    }

    // Posts from another thread, as the acquisition worker does, then lets the
    // GUI thread handle what is queued.
    void PostFromWorker(wxEventType type, int id = -1, int value = 0)
    {
        std::thread worker([&] {
            auto* event = new wxCommandEvent(type, id);
            event->SetInt(value);
            wxQueueEvent(&m_module, event);
        });
        worker.join();
        m_module.ProcessPendingEvents();
    }

    const CFrameEventCounts& Counts() const { return m_frame->GetEventCounts(); }

    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    CDataModule m_module;
    CAppEventRouter m_router;
    CMainFrame* m_frame = nullptr;
};

TEST_F(RoutingTest, EachEventReachesItsFrameMethod)
{
    struct SRow
    {
        const char* name;
        wxEventType type;
        std::function<int(const CFrameEventCounts&)> count;
    };
    const SRow rows[] = {
        {"recording started", wxEVT_RECORDING_STARTED, [](auto& c) { return c.update_record_tool[1]; }},
        {"acquisition started", wxEVT_ACQUISITION_STARTED, [](auto& c) { return c.update_record_tool[0]; }},
        {"trigger received", wxEVT_RECORDING_BEGUN, [](auto& c) { return c.record_button; }},
        {"recording stopped", wxEVT_RECORDING_STOPPED, [](auto& c) { return c.recording_stopped[0]; }},
        {"worker ended", wxEVT_WORKER_ENDED, [](auto& c) { return c.recording_stopped[1]; }},
        {"display changed", wxEVT_DISPLAY_CHANNEL_CHANGED, [](auto& c) { return c.mark_dirty; }},
        {"display time changed", wxEVT_REDRAW, [](auto& c) { return c.redraw; }},
        {"new data", wxEVT_NEW_DATA, [](auto& c) { return c.new_data; }},
        {"settings changed", wxEVT_ACQ_SETTINGS_CHANGED, [](auto& c) { return c.acq_settings_changed; }},
        {"pv results", wxEVT_PV_RESULTS_CHANGED, [](auto& c) { return c.journal_text[CMainFrame::JOURNAL_PV_LOOP]; }},
        {"metabolic results", wxEVT_METABOLIC_RESULTS_CHANGED,
         [](auto& c) { return c.journal_text[CMainFrame::JOURNAL_METABOLIC]; }},
        {"osb results", wxEVT_OSB_RESULTS_CHANGED, [](auto& c) { return c.journal_text[CMainFrame::JOURNAL_OSB]; }},
        {"show image", wxEVT_SHOW_STIMULUS_IMAGE, [](auto& c) { return c.show_image; }},
        {"play media", wxEVT_PLAY_MEDIA, [](auto& c) { return c.play_media; }},
        {"hardware name", DEVICE_EVT_HARDWARE_NAME, [](auto& c) { return c.hardware_name; }},
        {"stimulator", wxEVT_STIMULATOR_CHANGED, [](auto& c) { return c.stim_toolbar; }},
        {"device test report", EVT_DEVICE_TEST_REPORT, [](auto& c) { return c.hardware_name; }},
        {"stimulator controls", EVT_STIM_CONTROLS_CHANGED, [](auto& c) { return c.stim_toolbar; }},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        const int before = row.count(Counts());
        PostFromWorker(row.type);
        EXPECT_EQ(row.count(Counts()), before + 1);
    }

    // Events that carry data: the experiment event's index in the id, the
    // blood-pressure result set in the integer.
    PostFromWorker(BLOCK_EVT_EVENT_FIRED, 7);
    EXPECT_EQ(Counts().event_fired, 1);
    EXPECT_EQ(Counts().last_event_index, 7);
    PostFromWorker(wxEVT_BP_RESULTS_CHANGED, -1, 3);
    EXPECT_EQ(Counts().journal_text[CMainFrame::JOURNAL_BP], 1);
    EXPECT_EQ(Counts().last_bp_row, 3);
    // A recording's text for the user (the disk running low, the block full) is
    // shown in the recording's message window.
    std::thread worker([&] { m_module.PostUserMessage("room for about 4 minutes more"); });
    worker.join();
    m_module.ProcessPendingEvents();
    EXPECT_EQ(Counts().recording_messages, 1);
    ASSERT_NE(m_frame->GetRecordingMessageDialog(), nullptr);
    EXPECT_TRUE(m_frame->GetRecordingMessageDialog()->IsShown());
    EXPECT_EQ(m_frame->GetRecordingMessageDialog()->GetNewestText(), "room for about 4 minutes more");

    // An unhandled menu command 11138 opens the metabolic analysis.
    wxCommandEvent metabolic(wxEVT_MENU, ID_OFFLINE_METABOLIC);
    m_module.ProcessEvent(metabolic);
    EXPECT_EQ(Counts().offline_metabolic, 1);

    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wxTheApp->ProcessEvent(wheel);
    EXPECT_EQ(Counts().mouse_wheel, 1);
    EXPECT_TRUE(wheel.GetSkipped());
}

// A failed USB read ends the run exactly as the worker's own end does: the
// frame is back to idle with its menus and tools enabled.
TEST_F(RoutingTest, UsbReadErrorEndsLikeStop)
{
    PostFromWorker(wxEVT_RECORDING_STARTED);
    ASSERT_TRUE(m_frame->IsRecording());
    ASSERT_FALSE(m_frame->GetMenuBar()->IsEnabledTop(0));
    PostFromWorker(USB_EVT_ERROR);
    EXPECT_EQ(Counts().recording_stopped[1], 1);
    EXPECT_FALSE(m_frame->IsRecording());
    for (size_t i = 0; i < m_frame->GetMenuBar()->GetMenuCount(); ++i)
        EXPECT_TRUE(m_frame->GetMenuBar()->IsEnabledTop(i)) << i;
}

TEST_F(RoutingTest, NewDataAndRecordingStoppedAreDroppedWhileExiting)
{
    PostFromWorker(wxEVT_RECORDING_STARTED);
    m_router.SetExiting(true);
    PostFromWorker(wxEVT_NEW_DATA);
    PostFromWorker(wxEVT_RECORDING_STOPPED);
    EXPECT_EQ(Counts().new_data, 0);
    EXPECT_EQ(Counts().recording_stopped[0], 0);
    EXPECT_TRUE(m_frame->IsRecording());
    // The worker's own end still comes through.
    PostFromWorker(wxEVT_WORKER_ENDED);
    EXPECT_EQ(Counts().recording_stopped[1], 1);
    m_router.SetExiting(false);
    PostFromWorker(wxEVT_NEW_DATA);
    EXPECT_EQ(Counts().new_data, 1);
}

// The end of a multiple-sweep recording: in "Chart:Multiple" mode the document
// is saved once at its last part and the main window's selection is reset.
class RoutingDocumentTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                                 wxDEFAULT_FRAME_STYLE, m_doc.get());
        // No dialog in a test: the Save As of an untitled recording is cancelled.
        m_frame->UseUnattendedFileUi();
        m_router.SetFrame(m_frame);
        m_router.SetDocument(m_doc.get());
        m_router.Attach(*wxTheApp);
    }
    void TearDown() override
    {
        m_router.Detach(*wxTheApp);
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        wxLog::SetActiveTarget(m_old_log);
        CTempDocumentFixture::TearDown();
    }

    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    CAppEventRouter m_router;
    CMainFrame* m_frame = nullptr;
};

TEST_F(RoutingDocumentTest, LastPartOfAMultipleChartRecordingSavesOnce)
{
    for (int mode : {CDataModule::MODE_MULTIPLE_CHART, CDataModule::MODE_CHART})
    {
        SCOPED_TRACE(mode);
        Module().GetAcquisitionSettings().m_acquisition_mode = mode;
        const CFrameEventCounts before = m_frame->GetEventCounts();
        Module().PostEvent(wxEVT_PART_ACQUIRED);
        Module().ProcessPendingEvents();
        const CFrameEventCounts& after = m_frame->GetEventCounts();
        EXPECT_EQ(after.final_saves - before.final_saves, mode == CDataModule::MODE_MULTIPLE_CHART ? 1 : 0);
        EXPECT_EQ(after.multiple_chart_saves, before.multiple_chart_saves);
        EXPECT_EQ(after.reset_selection - before.reset_selection, 1);
    }
}

// A settings change announced by the data module (a computed channel deleted, a
// new file, a hardware search) rebuilds the document's views before the frame
// shows them.
TEST_F(RoutingDocumentTest, ASettingsChangeRebuildsTheDocumentsViewsBeforeTheFrame)
{
    m_doc->GetViews().front().m_name = "stale";
    Module().GetAcquisitionSettings().m_acquisition_mode = CDataModule::MODE_MULTIPLE_CHART;
    const int before = m_frame->GetEventCounts().acq_settings_changed;
    Module().PostEvent(wxEVT_ACQ_SETTINGS_CHANGED);
    Module().ProcessPendingEvents();
    EXPECT_EQ(m_frame->GetEventCounts().acq_settings_changed, before + 1);
    EXPECT_EQ(m_doc->GetViews().front().m_name, _("Default View"));
    EXPECT_EQ(m_doc->GetAcquisitionModeCopy(), CDataModule::MODE_MULTIPLE_CHART);
}
}

}  // namespace RoutingTestFile
