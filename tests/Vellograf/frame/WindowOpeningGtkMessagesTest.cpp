// The windows the user opens from the menus, each opened as the user opens it
// on a recording of four channels (1000 Hz, 10 s of slow sine waves), drawn on
// the screen, and each page of its notebooks shown in turn: GTK has nothing to
// complain about on stderr (no critical, no warning), which it does when a
// window lays out a control in less room than GTK needs to draw it.
#include "Vellograf/analysis/OneChannelRecording.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "prefs/PrefDialog.h"
#include "support/GtkMessages.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <map>

#include <cmath>

namespace WindowOpeningGtkMessagesTestFile
{
namespace
{
constexpr int RATE = 1000;
constexpr int SAMPLES = 10000;
constexpr int PREFERENCES_COMMAND = 5022;

float Sine(int i, double period_s, double amplitude, double offset)
{
    return static_cast<float>(offset + amplitude * std::sin(2.0 * std::acos(-1.0) * i / (RATE * period_s)));
}

// A window as the user reaches it: a menu command, and the analysis slot the
// frame keeps it in (-1: a modal dialog, shown while the command runs).
struct SWindow
{
    const char* name;
    int command;
    int slot;
};

const SWindow WINDOWS[] = {
    {"Preferences", PREFERENCES_COMMAND, -1},
    {"PV loop", 11135, 0},
    {"Blood pressure", 11136, 1},
    {"ECG", 11137, 2},
    {"Metabolic", 11138, 4},
    {"Dose response", 11140, 5},
    {"Calcium transients", 11141, 6},
    {"Action potential", 11142, 7},
    {"Respiration", 11144, 9},
    {"ERP", 11151, 10},
    {"Lymphatic contractions", 11152, 12},
    {"Spikes", 11145, 13},
};

void FindBooks(wxWindow& window, std::vector<wxBookCtrlBase*>& books)
{
    for (wxWindow* child : window.GetChildren())
    {
        if (child->IsTopLevel())
            continue;
        if (auto* book = wxDynamicCast(child, wxBookCtrlBase))
            books.push_back(book);
        FindBooks(*child, books);
    }
}

// Drawn once, then with each page of its notebooks that the user can reach
// (shown ones) selected in turn. False when a drawing did not come.
bool DrawEachPage(wxWindow& dialog)
{
    bool drawn = WaitUntilDrawn(dialog);
    std::vector<wxBookCtrlBase*> books;
    FindBooks(dialog, books);
    for (wxBookCtrlBase* book : books)
        for (size_t i = 0; i < book->GetPageCount(); ++i)
            if (book->IsShownOnScreen() && static_cast<int>(i) != book->GetSelection())
            {
                book->SetSelection(i);
                drawn = WaitUntilDrawn(dialog) && drawn;
            }
    return drawn;
}

class WindowOpeningGtkMessagesTest : public COneChannelRecordingFixture
{
protected:
    void RecordChannels()
    {
        Record({{"Pressure", 120.0, 0.0, true, [](int i) { return Sine(i, 0.8, 40.0, 80.0); }},
                {"Volume", 160.0, 60.0, true, [](int i) { return Sine(i, 0.8, 25.0, 120.0); }},
                {"ECG", 0.0, 0.0, true, [](int i) { return Sine(i, 0.8, 1.0, 0.0); }},
                {"Respiration", 0.0, 0.0, true, [](int i) { return Sine(i, 4.0, 0.5, 0.0); }}},
               RATE, SAMPLES);
    }
};
} // namespace

TEST_F(WindowOpeningGtkMessagesTest, EachWindowOpensWithoutGtkCriticalsOrWarnings)
{
    ASSERT_TRUE(CGtkMessageWatch::IsAvailable()) << "the test program's GLib log writer is not in place";
    RecordChannels();
    for (const SWindow& window : WINDOWS)
    {
        SCOPED_TRACE(window.name);
        std::vector<wxString> messages, squeezed, squeezed_then;
        bool opened = false, drawn = false;
        {
            CGtkMessageWatch watch;
            CDialogAnswers answers;
            // A modal window is shown as ShowModal would show it, drawn, and
            // cancelled; any other dialog on the way is cancelled unseen.
            answers.answers.push_back([&](wxDialog* dialog) {
                if (window.slot < 0 && dynamic_cast<CPrefDialog*>(dialog))
                {
                    opened = true;
                    dialog->Show();
                    drawn = DrawEachPage(*dialog);
                    messages = watch.Messages();
                    squeezed_then = watch.Squeezed();
                    squeezed = SqueezedWindows(*dialog);
                    dialog->Hide();
                }
                return static_cast<int>(wxID_CANCEL);
            });
            Command(window.command);
            if (window.slot >= 0)
            {
                wxWindow* dialog = m_frame->GetAnalysisDialog(window.slot);
                opened = dialog != nullptr && dialog->IsShown();
                if (opened)
                {
                    drawn = DrawEachPage(*dialog);
                    messages = watch.Messages();
                    squeezed_then = watch.Squeezed();
                    squeezed = SqueezedWindows(*dialog);
                    dialog->Close(true);
                    Idle();
                }
            }
        }
        wxString logged;
        for (const wxString& text : m_log.messages)
            logged << wxS("\n  ") << text;
        ASSERT_TRUE(opened) << "the window did not open; logged:" << logged;
        EXPECT_TRUE(drawn);
        auto lines = [](const std::vector<wxString>& texts) {
            wxString joined;
            for (const wxString& text : texts)
                joined << wxS("\n  ") << text;
            return joined.utf8_string();
        };
        EXPECT_TRUE(messages.empty()) << "GTK said:" << lines(messages)
                                      << "\nwindows with less room than GTK needs as it said so:" << lines(squeezed_then)
                                      << "\nwindows with less room than GTK needs once drawn:" << lines(squeezed);
    }
}
} // namespace WindowOpeningGtkMessagesTestFile

namespace WindowOpeningGtkMessagesTestFile
{
// Each analysis window opened on a recording not saved yet names its analysis
// and the document as the frame does, "Untitled"; none reads " : ".
TEST_F(WindowOpeningGtkMessagesTest, EachAnalysisWindowOnAnUntitledRecordingNamesItsAnalysis)
{
    RecordChannels();
    ASSERT_TRUE(m_doc->GetFilePath().empty());
    const std::map<int, const char*> titles = {
        {0, "PVLoop Calculations : Untitled"},
        {1, "Blood Pressure Calculations : Untitled"},
        {2, "ECG Calculations : Untitled"},
        {4, "Metabolic Calculations Dialog : Untitled"},
        {5, "Dose Response Calculations : Untitled"},
        {6, "Calcium Transients Calculations : Untitled"},
        {7, "Action Potential Calculations : Untitled"},
        {9, "RESP Calculations : Untitled"},
        {10, "ERP Calculations : Untitled"},
        {12, "Lymphatic Contraction Calculations : Untitled"},
        {13, "Spike Calculations : Untitled"},
    };
    for (const SWindow& window : WINDOWS)
    {
        if (window.slot < 0)
            continue;
        SCOPED_TRACE(window.name);
        CDialogAnswers answers;
        Command(window.command);
        auto* dialog = dynamic_cast<wxTopLevelWindow*>(m_frame->GetAnalysisDialog(window.slot));
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsShown());
        ASSERT_EQ(titles.count(window.slot), 1u);
        EXPECT_EQ(dialog->GetTitle(), wxString::FromUTF8(titles.at(window.slot)));
        dialog->Close(true);
        Idle();
    }
}
} // namespace WindowOpeningGtkMessagesTestFile
