// The device dialogs' progress window, which the gas analysers' calibration
// and warm-up wait run behind: it opens with its title and message, shows
// each new message, is gone when ended, and an unattended run shows nothing
// and never reports the abort button.
#include "app/DeviceDialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/progdlg.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

namespace DeviceDialogsProgressTestFile
{

namespace {

wxTopLevelWindow* FindShown(const wxString& title)
{
    for (wxWindow* window : wxTopLevelWindows)
    {
        auto* top = dynamic_cast<wxTopLevelWindow*>(window);
        if (top && top->IsShown() && top->GetTitle() == title)
            return top;
    }
    return nullptr;
}

bool HasText(wxWindow* window, const wxString& text)
{
    for (wxWindow* child : window->GetChildren())
    {
        auto* label = dynamic_cast<wxStaticText*>(child);
        if (label && label->GetLabel() == text)
            return true;
        if (HasText(child, text))
            return true;
    }
    return false;
}

} // namespace

TEST(DeviceDialogsProgress, ShowsEachMessageAndClosesAtTheEnd)
{
    CDeviceDialogs dialogs(false);
    dialogs.BeginProgress(wxS("Calibrating"), wxS("Sampling Room Air..."), 1000);
    wxTheApp->ProcessIdle();
    wxTopLevelWindow* window = FindShown(wxS("Calibrating"));
    ASSERT_NE(nullptr, window);
    EXPECT_TRUE(HasText(window, wxS("Sampling Room Air...")));
    EXPECT_TRUE(dialogs.UpdateProgress(1, wxS("Precal :  O2 = 20.9,  Time (sec) = 0")));
    EXPECT_TRUE(HasText(window, wxS("Precal :  O2 = 20.9,  Time (sec) = 0")));
    // A value at or beyond the range keeps the window open.
    EXPECT_TRUE(dialogs.UpdateProgress(5000, wxS("Calibrating : O2 = 20.9,  Time (sec) = 3")));
    EXPECT_NE(nullptr, FindShown(wxS("Calibrating")));
    dialogs.EndProgress();
    wxTheApp->ProcessIdle();
    EXPECT_EQ(nullptr, FindShown(wxS("Calibrating")));
}

TEST(DeviceDialogsProgress, UnattendedShowsNothing)
{
    CDeviceDialogs dialogs(true);
    dialogs.BeginProgress(wxS("Warming"), wxS("Waiting For Gas Analyzer to Warmup"), 400);
    EXPECT_EQ(nullptr, FindShown(wxS("Warming")));
    EXPECT_TRUE(dialogs.UpdateProgress(3, wxS("Warmup")));
    dialogs.EndProgress();
    EXPECT_FALSE(dialogs.IsShiftDown());
}

}  // namespace DeviceDialogsProgressTestFile
