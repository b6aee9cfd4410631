// The delay between the sweeps of a multiple-sweep recording, started with the
// frame's Record tool: a dialog counts down to the next sweep while the windows
// keep painting; its Cancel ends the run with the sweeps recorded so far, and a
// delay left alone goes on to the next sweep.
#include "../mainwin/FrameDocumentFixture.h"

#include "datamodule/DataModule.h"
#include "shared/FrameIds.h"
#include "frame/SweepDelayProgress.h"

#include <wx/button.h>
#include <wx/progdlg.h>

#include <functional>
#include <string>
#include <vector>

namespace SweepDelayProgressTestFile
{

namespace
{
class SweepDelayProgressTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 700));
        PlugRecorder();
        ASSERT_NE(m_frame->GetSweepDelayProgress(), nullptr);
    }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    // Half a second of the recorder's clock: the running sweep ends.
    void FinishSweep(size_t blocks_before)
    {
        m_usb->Recorders().front()->AdvanceClock(600 * 1000);
        ASSERT_TRUE(Pump([&] { return Module().GetBlockList().size() > blocks_before || m_in_wait; }));
    }

    bool m_in_wait = false;
};
}   // namespace

TEST_F(SweepDelayProgressTest, TheDelayShowsACountdownThatKeepsTheWindowsPaintedAndCancels)
{
    struct SRow
    {
        const char* name;
        float delay;              // seconds between sweep starts
        bool cancel;              // the user presses Cancel in the dialog
        size_t blocks;            // sweeps recorded when the run is over
    };
    const SRow rows[] = {
        {"cancelled", 60.0f, true, 1},
        {"left to run out", 1.0f, false, 2},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        Module().GetBlockList().clear();
        CAcquisitionSettings& settings = Module().GetAcquisitionSettings();
        settings.m_acquisition_mode = CDataModule::MODE_SCOPE_MULTIPLE;
        settings.m_stop_time = 0.5f;
        settings.m_num_sweeps = 2;
        settings.m_sweep_delay = row.delay;

        // What the user sees during the wait.
        int updates = 0;
        wxString title, message;
        bool shown = false;
        int paints_asked_at = 0;
        int paints = 0;
        wxWindow* charts = m_frame->GetProMainWindow();
        auto count_paint = [&paints](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        };
        charts->Bind(wxEVT_PAINT, count_paint);
        // However the row ends, the hooks into its locals go with it.
        struct SUnhook
        {
            std::function<void()> unhook;
            ~SUnhook() { unhook(); }
        } unhook{[&] {
            m_frame->GetSweepDelayProgress()->m_on_update = nullptr;
            charts->Unbind(wxEVT_PAINT, count_paint);
        }};
        m_frame->GetSweepDelayProgress()->m_on_update = [&](wxProgressDialog& dialog) {
            m_in_wait = true;
            ++updates;
            if (updates == 1)
            {
                title = dialog.GetTitle();
                message = dialog.GetMessage();
                shown = dialog.IsShown();
                // Something covers the window and goes: it must paint again.
                paints_asked_at = paints;
                charts->Refresh();
            }
            // The user cancels once the window has been seen to paint.
            if (row.cancel && paints > paints_asked_at)
            {
                auto* cancel = wxDynamicCast(dialog.FindWindow(wxID_CANCEL), wxButton);
                ASSERT_NE(cancel, nullptr);
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(cancel);
                cancel->GetEventHandler()->ProcessEvent(click);
            }
        };

        m_in_wait = false;
        Command(ID_RECORD_TOOL);
        ASSERT_TRUE(Module().IsAcquiring());
        ASSERT_NO_FATAL_FAILURE(FinishSweep(0));
        // The wait happens inside the event that ended the sweep. A delay of a second
        // can be over before a loaded machine has handled the sweep's end: then the
        // next sweep starts with no wait at all.
        ASSERT_TRUE(Pump([&] {
            if (row.cancel)
                return m_in_wait && !Module().IsWaitingBetweenSweeps();
            return Module().GetBlockList().size() >= 2;
        }));
        if (!row.cancel)
        {
            // The next sweep started after the delay; it ends the run.
            ASSERT_TRUE(Pump([&] { return Module().IsAcquiring(); }));
            ASSERT_NO_FATAL_FAILURE(FinishSweep(1));
        }
        ASSERT_TRUE(Pump([&] { return !Module().IsAcquiring() && !m_frame->IsRecording(); }));
        // The cancelled wait updates until the window painted, so more than once;
        // whether and how often a wait left to run out updates depends on the load.
        if (row.cancel)
        {
            EXPECT_GT(updates, 1);
            EXPECT_GT(paints, paints_asked_at) << "the window did not paint during the delay";
        }
        if (updates > 0)
        {
            EXPECT_EQ(title, "Delay Between Sweeps");
            EXPECT_TRUE(message.StartsWith("Waiting to start next sweep: ")) << message;
            EXPECT_TRUE(shown);
        }
        EXPECT_EQ(m_frame->GetSweepDelayProgress()->GetDialog(), nullptr) << "the dialog stays after the wait";
        EXPECT_EQ(Module().GetBlockList().size(), row.blocks);
    }
}

}  // namespace SweepDelayProgressTestFile
