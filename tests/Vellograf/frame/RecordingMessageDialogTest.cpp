// The recording's texts for the user reach the screen the moment the worker sends
// them, whatever is open: the low-disk warning in a window that leaves the frame
// usable, the buffer files' failure in its place at once (the warning below it);
// and while a modal dialog of the user is open, above that dialog, modal, where it
// can be closed, the failure again taking the warning's place there.
#include "RoutedFrameFixture.h"
#include "frame/RecordingMessageDialog.h"
#include "support/ScreenShot.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>
#include <thread>

namespace RecordingMessageDialogTestFile
{

namespace
{
const wxString WARNING = wxT("The disk of the recording's buffer folder /rec/blk0 is running low: 303.4 MB are free, "
                             "room for about 26 seconds more.");
const wxString FAILURE = wxT("The buffer files of the recording in /rec/blk0 cannot be written (No space left on "
                             "device).");

class RecordingMessageDialogTest : public CRoutedFrameFixture
{
protected:
    void SetUp() override
    {
        CRoutedFrameFixture::SetUp();
        m_frame->Show();
    }

    // Sent from another thread, as the acquisition worker sends it.
    void SendFromWorker(const wxString& text)
    {
        std::thread worker([&] { Module().PostUserMessage(text); });
        worker.join();
    }

    CRecordingMessageDialog* Shown() const { return m_frame->GetRecordingMessageDialog(); }
};

// Runs onModal in a dialog's own loop once it is shown modally, and onEnded once
// its loop has ended.
class CModalSteps : public wxModalDialogHook
{
public:
    std::function<void(wxDialog*)> onModal, onEnded;
    CModalSteps() { Register(); }
    ~CModalSteps() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (onModal)
            dialog->CallAfter([this, dialog] { onModal(dialog); });
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (onEnded)
            onEnded(dialog);
    }
};

// Repeats `check` through the event queue (the modal loops run meanwhile) until it
// holds, then runs `then`.
void WhenThen(wxEvtHandler* on, std::function<bool()> check, std::function<void()> then)
{
    if (check())
    {
        then();
        return;
    }
    on->CallAfter([on, check, then] { WhenThen(on, check, then); });
}
} // namespace

TEST_F(RecordingMessageDialogTest, TheFailureTakesTheWarningsPlaceAtOnce)
{
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    const wxImage before = ScreenShot(screen);
    ASSERT_TRUE(before.IsOk());
    SendFromWorker(WARNING);
    Module().ProcessPendingEvents();
    CRecordingMessageDialog* dialog = Shown();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_FALSE(dialog->IsModal()) << "the frame stays usable: the recording can be stopped";
    EXPECT_TRUE(m_frame->IsEnabled());
    EXPECT_EQ(dialog->GetNewestText(), WARNING);
    EXPECT_EQ(dialog->GetEarlierText(), wxString());

    SendFromWorker(FAILURE);
    Module().ProcessPendingEvents();
    ASSERT_EQ(Shown(), dialog) << "one window: the failure takes the warning's place";
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetNewestText(), FAILURE);
    EXPECT_EQ(dialog->GetEarlierText(), WARNING);
    // On the screen, over the frame.
    const wxRect rect = dialog->GetScreenRect().Intersect(screen);
    const wxImage under = before.GetSubImage(rect);
    const auto covers = [&](const wxImage& picture) {
        return DifferingPixels(under, picture) > rect.width * rect.height / 4;
    };
    EXPECT_TRUE(covers(WaitForScreen([&] { return rect; }, [] { return true; }, covers)));

    // Closed, the next text opens it again.
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    dialog->ProcessWindowEvent(ok);
    EXPECT_FALSE(dialog->IsShown());
    SendFromWorker(WARNING);
    Module().ProcessPendingEvents();
    ASSERT_NE(Shown(), nullptr);
    EXPECT_TRUE(Shown()->IsShown());
    EXPECT_EQ(Shown()->GetNewestText(), WARNING);
}

TEST_F(RecordingMessageDialogTest, AboveAModalDialogTheTextComesUpModalAndCanBeClosed)
{
    // The user works in a modal set-up while the recording runs.
    wxDialog open(m_frame, wxID_ANY, wxT("Preferences Dialog"), wxDefaultPosition, wxSize(500, 400));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(&open, wxID_ANY, wxT("Channel")), 0, wxALL, 20);
    open.SetSizer(sizer);

    CModalSteps steps;
    bool warned = false, failed = false, closed = false;
    wxWindow* messageParent = nullptr;
    wxTimer safety;
    safety.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (Shown() && Shown()->IsModal())
            Shown()->EndModal(wxID_CANCEL);
        if (open.IsModal())
            open.EndModal(wxID_CANCEL);
    });
    safety.StartOnce(120000);
    steps.onModal = [&](wxDialog* dialog) {
        if (dialog == &open)
        {
            // The warning comes while the set-up is open.
            SendFromWorker(WARNING);
            return;
        }
        auto* message = dynamic_cast<CRecordingMessageDialog*>(dialog);
        ASSERT_NE(message, nullptr);
        messageParent = message->GetParent();
        warned = message->GetNewestText() == WARNING && message->IsShownOnScreen();
        // The failure follows while the warning is open above the set-up.
        SendFromWorker(FAILURE);
        WhenThen(
            message, [&] { return Shown() != message || message->GetNewestText() == FAILURE; },
            [&, message] {
                failed = Shown() == message && message->GetNewestText() == FAILURE &&
                         message->GetEarlierText() == WARNING;
                message->EndModal(wxID_OK);
            });
    };
    // The set-up is closed once the message's own loop has ended.
    steps.onEnded = [&](wxDialog* dialog) {
        if (dialog != &open)
            open.CallAfter([&] {
                closed = true;
                open.EndModal(wxID_OK);
            });
    };
    open.ShowModal();
    safety.Stop();
    EXPECT_TRUE(closed) << "the chain of steps ended on the safety timer";
    EXPECT_TRUE(warned) << "the warning came up modal above the set-up, on the screen";
    EXPECT_EQ(messageParent, &open);
    EXPECT_TRUE(failed) << "the failure took the warning's place in the same window";
}

} // namespace RecordingMessageDialogTestFile
