// The Help menu as the user meets it: which file the manual and guide commands
// open, what is said when the manual is missing, the about box's text, the tip
// of the day's memory and the language message.
#include "Vellograf/document/TempDocumentFixture.h"
#include "support/CapturingLog.h"
#include "support/TestPaths.h"

#include "datamodule/DataModule.h"
#include "foundation/ErrorTexts.h"
#include "frame/HelpWindow.h"
#include "frame/MainFrame.h"
#include "shared/AboutDlg.h"

#include <wx/html/htmlwin.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/tipdlg.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace MainFrameHelpTestFile
{

namespace
{
namespace fs = std::filesystem;

void Touch(const fs::path& path, const std::string& text = "x")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// The frame with the desktop and the modal dialogs replaced by records.
class CHelpFrame : public CMainFrame
{
public:
    explicit CHelpFrame(CVgfDocument* doc)
        : CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                     wxDEFAULT_FRAME_STYLE, doc)
    {
    }
    bool acquiring = false;
    bool shift_ctrl = false;
    bool really_open = false;   // the program's own help window, not a record
    bool untick_tips = false;
    std::vector<wxString> opened;
    std::vector<wxString> browsed;
    std::vector<wxString> plain_messages;
    wxString about_text;
    wxString about_title;
    wxSize about_size;
    wxString tip_shown;

    void Run(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    }

protected:
    bool IsAcquiring() const override { return acquiring; }
    bool OpenHelperFile(const wxString& path) override
    {
        opened.push_back(path);
        return really_open ? CMainFrame::OpenHelperFile(path) : true;
    }
    bool LaunchBrowser(const wxString& address) override
    {
        browsed.push_back(address);
        return true;
    }
    bool AreShiftAndControlDown() const override { return shift_ctrl; }
    void ShowAboutBox(CAboutDlg& box) override
    {
        about_text = box.GetVersionLine()->GetLabel() + wxT("\n") + box.GetHardwareValue()->GetLabel();
        about_title = box.GetTitle();
        about_size = box.GetSize();
    }
    void ShowPlainMessage(const wxString& text, const wxString& caption) override
    {
        plain_messages.push_back(caption + wxT("|") + text);
    }
    // The dialog shows one tip, then the user closes it.
    bool ShowTipDialog(wxTipProvider* provider, bool show_at_startup) override
    {
        tip_shown = provider->GetTip();
        return untick_tips ? false : show_at_startup;
    }
};

class MainFrameHelpTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_old_cwd = wxGetCwd();
        m_cwd = m_dir.Path() / "cwd";
        fs::create_directories(m_cwd);
        ASSERT_TRUE(wxSetWorkingDirectory(wxString::FromUTF8(m_cwd.string())));
        m_frame = new CHelpFrame(m_doc.get());
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        wxSetWorkingDirectory(m_old_cwd);
        wxLog::SetActiveTarget(m_old_log);
        CTempDocumentFixture::TearDown();
    }
    bool LogHas(const wxString& text) const
    {
        for (const wxString& line : m_log.messages)
            if (line.Contains(text))
                return true;
        return false;
    }

    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    wxString m_old_cwd;
    fs::path m_cwd;
    CHelpFrame* m_frame = nullptr;
};
}   // namespace

TEST(MainFrameHelpFile, SearchedBesideTheProgramThenInItsHelpFolderThenByBareName)
{
    CTempDir dir;
    const fs::path program = dir.Path() / "bin";
    const wxString folder = wxString::FromUTF8(program.string());
    struct Case
    {
        const char* placed;   // relative to the program folder; empty: nowhere
        std::string expected;
    };
    const Case cases[] = {
        {"VGManual.html", (program / "VGManual.html").string()},
        {"help/VGManual.html", (program / "help" / "VGManual.html").string()},
        {"", "VGManual.html"},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(program);
        fs::create_directories(program);
        if (*c.placed)
            Touch(program / c.placed);
        EXPECT_EQ(CMainFrame::FindHelpFile(wxT("VGManual.html"), folder).utf8_string(), c.expected)
            << "placed: " << c.placed;
    }
    // Both present: the one beside the program wins.
    Touch(program / "VGManual.html");
    Touch(program / "help" / "VGManual.html");
    EXPECT_EQ(CMainFrame::FindHelpFile(wxT("VGManual.html"), folder).utf8_string(), (program / "VGManual.html").string());
}

TEST_F(MainFrameHelpTest, ManualOpensFromTheCurrentFolderSaysWhenMissingAndWaitsWhileRecording)
{
    m_frame->Run(5009);
    EXPECT_TRUE(m_frame->opened.empty());
    EXPECT_TRUE(LogHas(wxT("Unable to open Help file: VGManual.html")));

    Touch(m_cwd / "VGManual.html");
    m_log.messages.clear();
    m_frame->acquiring = true;
    m_frame->Run(5009);
    EXPECT_TRUE(m_frame->opened.empty());
    EXPECT_TRUE(m_log.messages.empty());

    m_frame->acquiring = false;
    m_frame->Run(5009);
    ASSERT_EQ(m_frame->opened.size(), 1u);
    EXPECT_EQ(m_frame->opened[0], wxT("VGManual.html"));
    EXPECT_FALSE(LogHas(wxT("not available")));
}

TEST_F(MainFrameHelpTest, QuickStartGuidesOpenOnlyWhenPresentAndNeverComplain)
{
    m_frame->Run(11183);
    m_frame->Run(11184);
    EXPECT_TRUE(m_frame->opened.empty());
    EXPECT_TRUE(m_log.messages.empty());

    Touch(m_cwd / "DUV-Quick-Start.html");
    Touch(m_cwd / "VGQuickStart.html");
    m_frame->Run(11183);
    m_frame->Run(11184);
    EXPECT_EQ(m_frame->opened, (std::vector<wxString>{wxT("DUV-Quick-Start.html"), wxT("VGQuickStart.html")}));
}

TEST_F(MainFrameHelpTest, WebPageGoesToTheBrowserVideosAndUpdatesOpenNothing)
{
    m_frame->SetWebPageAddress(wxT("https://lab.example/vellograf"));
    m_frame->Run(11180);
    m_frame->Run(11185);
    m_frame->Run(11188);
    EXPECT_EQ(m_frame->browsed, (std::vector<wxString>{wxT("https://lab.example/vellograf")}));
    EXPECT_TRUE(m_frame->opened.empty());
    EXPECT_TRUE(LogHas(wxT("Not Yet Implemented")));
}

TEST_F(MainFrameHelpTest, AboutBoxNamesTheVersionAndSaysWhenNoRecorderIsConnected)
{
    m_frame->shift_ctrl = true;   // also starts the device test, which finds no device here
    m_frame->Run(5014);
    EXPECT_EQ(m_frame->about_title, wxT("About Dialog"));
    EXPECT_TRUE(m_frame->about_text.StartsWith(wxT("Vellograf Version: 0.")));
    EXPECT_TRUE(m_frame->about_text.EndsWith(wxT("\nNone")));
    // The hardware test that could not start says why, and opens no report.
    ASSERT_EQ(m_frame->plain_messages.size(), 1u);
    EXPECT_EQ(m_frame->plain_messages[0], wxT("Hardware Test|") + GetErrorText(7));
    EXPECT_EQ(m_frame->GetTestReportDialog(), nullptr);
}

TEST_F(MainFrameHelpTest, TipOfTheDayContinuesWithTheNextTipAndRemembersTheStartUpBox)
{
    CDisplaySettings& shown = Module().GetDisplaySettings();
    shown.m_show_tips = true;
    shown.m_tip_index = 1;

    // Without the tips file nothing happens.
    m_frame->Run(11179);
    EXPECT_TRUE(m_frame->tip_shown.empty());
    EXPECT_EQ(shown.m_tip_index, 1);

    Touch(m_cwd / "Tips.txt", "First tip\nSecond tip\nThird tip\n");
    m_frame->untick_tips = true;
    m_frame->Run(11179);
    EXPECT_EQ(m_frame->tip_shown, wxT("Second tip"));
    EXPECT_FALSE(Module().GetDisplaySettings().m_show_tips);
    EXPECT_EQ(Module().GetDisplaySettings().m_tip_index, 2);

    m_frame->untick_tips = false;
    m_frame->Run(11179);
    EXPECT_EQ(m_frame->tip_shown, wxT("Third tip"));
    EXPECT_TRUE(Module().GetDisplaySettings().m_show_tips);
}

// At start-up the tip shows only while "Show tips at startup" is ticked, and
// goes on from the tip the last one left; unticked there, the next start shows none.
TEST_F(MainFrameHelpTest, TheStartShowsATipWhileTheStartUpBoxIsTicked)
{
    CDisplaySettings& shown = Module().GetDisplaySettings();
    shown.m_show_tips = true;
    shown.m_tip_index = 0;
    Touch(m_cwd / "Tips.txt", "First tip\nSecond tip\nThird tip\n");

    m_frame->untick_tips = true;
    m_frame->ShowStartupTip();
    EXPECT_EQ(m_frame->tip_shown, wxT("First tip"));
    EXPECT_FALSE(Module().GetDisplaySettings().m_show_tips);
    EXPECT_EQ(Module().GetDisplaySettings().m_tip_index, 1);

    m_frame->tip_shown.clear();
    m_frame->ShowStartupTip();
    EXPECT_TRUE(m_frame->tip_shown.empty());
    EXPECT_EQ(Module().GetDisplaySettings().m_tip_index, 1);

    // Ticked again from the menu's tip, the next start shows the one after it.
    m_frame->untick_tips = false;
    m_frame->Run(11179);
    EXPECT_EQ(m_frame->tip_shown, wxT("Second tip"));
    m_frame->tip_shown.clear();
    m_frame->ShowStartupTip();
    EXPECT_EQ(m_frame->tip_shown, wxT("Third tip"));
}

// What the build ships in the program's "help" folder: Help ( Manual ) shows
// the manual made from the README and docs/ in the program's own help window,
// with its table of contents and every picture it names beside it; QuickStart
// shows the quick start there; Tip of the day reads the shipped tips when the
// current folder has none.
TEST_F(MainFrameHelpTest, ShippedManualQuickStartAndTipsOpenFromTheProgramsHelpFolder)
{
    const fs::path program = fs::path(ApplicationExecutable()).parent_path();
    const fs::path help = program / "help";
    m_frame->SetProgramFolderForTesting(wxString::FromUTF8(program.string()));
    m_frame->really_open = true;

    // Every picture the manual names lies beside it.
    std::ifstream page(help / "VGManual.html");
    ASSERT_TRUE(page) << (help / "VGManual.html");
    const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
    size_t pictures = 0;
    for (size_t at = html.find("<img src=\""); at != std::string::npos; at = html.find("<img src=\"", at + 1))
    {
        const size_t from = at + 10;
        const std::string source = html.substr(from, html.find('"', from) - from);
        EXPECT_TRUE(fs::exists(help / source)) << source;
        ++pictures;
    }
    EXPECT_GE(pictures, 50u);
    // The README's sections, in its order, under the contents that link to them.
    for (const char* heading : {"Building and testing", "Recorders without hardware", "A first recording",
                                "Channel functions", "The floors of the base library"})
        EXPECT_NE(html.find(std::string("\">") + heading), std::string::npos) << heading;
    EXPECT_LT(html.find("<b>Contents</b>"), html.find("<h2>"));

    m_frame->Run(5009);
    ASSERT_EQ(m_frame->opened.size(), 1u);
    EXPECT_EQ(m_frame->opened[0], wxString::FromUTF8((help / "VGManual.html").string()));
    EXPECT_FALSE(LogHas(wxT("Unable to open Help file")));
    CHelpWindow* window = m_frame->GetHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), wxT("Vellograf Manual"));
    // The page as shown: its text holds the README's opening and a later section.
    const wxString shown = window->GetHtml()->ToText();
    EXPECT_TRUE(shown.Contains(wxT("bash scripts/run"))) << shown.Left(300);
    EXPECT_TRUE(shown.Contains(wxT("Recorders without hardware")));

    m_frame->Run(11183);
    EXPECT_EQ(window->GetTitle(), wxT("Vellograf Quick Start"));
    const wxString quick = window->GetHtml()->ToText();
    EXPECT_TRUE(quick.Contains(wxT("A first recording, set up from the preferences")));
    EXPECT_TRUE(quick.Contains(wxT("Edit > Preferences opens the preferences dialog")));
    EXPECT_FALSE(quick.Contains(wxT("Building and testing")));

    // Closing hides the window for the next page.
    window->Close();
    EXPECT_FALSE(window->IsShown());
    m_frame->Run(5009);
    EXPECT_EQ(m_frame->GetHelpWindow(), window);
    EXPECT_TRUE(window->IsShown());

    // The tips: the shipped file's first tip (its comment line is no tip).
    Module().GetDisplaySettings().m_tip_index = 0;
    m_frame->Run(11179);
    EXPECT_TRUE(m_frame->tip_shown.StartsWith(wxT("Without a recorder, Tools > Find Hardware offers the playback "
                                                 "device;")))
        << m_frame->tip_shown;
}

TEST_F(MainFrameHelpTest, LanguageChoiceEndsWithTheRestartMessageEvenWhenCancelled)
{
    m_frame->Run(11186);   // the document's chooser answers "cancelled" here
    EXPECT_EQ(m_frame->plain_messages,
              (std::vector<wxString>{wxT("Message|Language change will be in effect when the application restarts")}));
}

}  // namespace MainFrameHelpTestFile
