// A recorder's question or message asked while a modal set-up is open (the gas
// analyser's "Calibrate the Gas Analyzer?" from the metabolic set-up's
// Hardware page) belongs to that set-up: it comes up over it, and once it is
// answered the set-up is still on top of the main frame, where the user can
// reach it. Given the frame, the message raised the frame over the set-up,
// which kept the input, so the frame ignored every click.
#include "app/DeviceDialogs.h"
#include "support/ScreenShot.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <dlfcn.h>

namespace DeviceDialogsParentTestFile
{
namespace
{
const wxColour FRAME_COLOUR(0, 0, 255);
const wxColour SETUP_COLOUR(255, 0, 0);

bool IsColour(const wxImage& image, int x, int y, const wxColour& colour)
{
    return image.IsOk() && image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
           image.GetBlue(x, y) == colour.Blue();
}

// Lets each message the code shows come up for real, keeps the window it was
// given and answers it as the user does once it is on the screen.
class CRealMessageAnswers : public wxModalDialogHook
{
public:
    CRealMessageAnswers() { Register(); }
    ~CRealMessageAnswers() override { Unregister(); }
    std::vector<wxWindow*> parents;
    std::vector<bool> setup_seen_beside;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (!dynamic_cast<wxMessageDialog*>(dialog))
            return wxID_NONE;
        parents.push_back(dialog->GetParent());
        m_timer = std::make_unique<wxTimer>();
        m_timer->Bind(wxEVT_TIMER, [this, dialog](wxTimerEvent&) { AnswerWhenShown(dialog); });
        m_timer->Start(50);
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    void AnswerWhenShown(wxDialog* dialog)
    {
        // GTK builds the native message window inside ShowModal.
        using Mapped = int (*)(void*);
        auto mapped = reinterpret_cast<Mapped>(dlsym(RTLD_DEFAULT, "gtk_widget_get_mapped"));
        auto* widget = dialog->GetHandle();
        if (!widget || !mapped || !mapped(widget))
            return;
        m_timer->Stop();
        using Response = void (*)(void*, int);
        auto respond = reinterpret_cast<Response>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
        ASSERT_NE(nullptr, respond);
        constexpr int GTK_RESPONSE_OK = -5;
        respond(widget, GTK_RESPONSE_OK);
    }
    std::unique_ptr<wxTimer> m_timer;
};

wxPanel* FilledWith(wxWindow* parent, const wxColour& colour)
{
    auto* panel = new wxPanel(parent);
    panel->SetBackgroundColour(colour);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel, 1, wxEXPAND);
    parent->SetSizer(sizer);
    return panel;
}
} // namespace

TEST(DeviceDialogsParent, AMessageDuringAModalSetupComesOverItAndLeavesItOverTheFrame)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Frame"), wxPoint(0, 0), wxSize(600, 500));
    FilledWith(frame, FRAME_COLOUR);
    frame->Show();
    wxWindow* formerTop = wxTheApp->GetTopWindow();
    wxTheApp->SetTopWindow(frame);

    auto* setup = new wxDialog(frame, wxID_ANY, wxS("Online Metabolic Setup Dialog"), wxPoint(0, 0), wxSize(400, 300));
    FilledWith(setup, SETUP_COLOUR);

    CDeviceDialogs dialogs(false);
    CRealMessageAnswers answers;
    // Inside the set-up: a point the set-up covers and the frame also would.
    const wxPoint inside(200, 150);
    wxImage before, after;
    setup->CallAfter([&] {
        before = WaitForScreen([] { return wxRect(0, 0, 600, 500); }, [] { return true; },
                               [&](const wxImage& shot) { return IsColour(shot, inside.x, inside.y, SETUP_COLOUR); });
        dialogs.ShowMessage(wxS("The calibration gas was not sent"), wxS("Hardware Gas Calibration"));
        const bool answeredYes = dialogs.AskYesNo(wxS("Calibrate the Gas Analyzer?"), wxS("Calibrate"));
        EXPECT_FALSE(answeredYes);
        after = WaitForScreen([] { return wxRect(0, 0, 600, 500); }, [] { return true; },
                              [&](const wxImage& shot) { return IsColour(shot, inside.x, inside.y, SETUP_COLOUR); });
        setup->EndModal(wxID_OK);
    });
    setup->ShowModal();

    EXPECT_TRUE(IsColour(before, inside.x, inside.y, SETUP_COLOUR));
    ASSERT_EQ(2u, answers.parents.size());
    EXPECT_EQ(setup, answers.parents[0]);
    EXPECT_EQ(setup, answers.parents[1]);
    // What the user sees once both are answered: the set-up, not the frame.
    EXPECT_TRUE(IsColour(after, inside.x, inside.y, SETUP_COLOUR));

    // Without a set-up open the frame is where they belong.
    answers.parents.clear();
    dialogs.ShowMessage(wxS("Hardware Gas Analyzer Calibration Completed."), wxS("Message"));
    ASSERT_EQ(1u, answers.parents.size());
    EXPECT_EQ(frame, answers.parents[0]);

    setup->Destroy();
    wxTheApp->SetTopWindow(formerTop);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}
} // namespace DeviceDialogsParentTestFile
