// The Help menu as the user meets it: which file the manual and guide commands
// open, what is said when the manual is missing, the about box's text, the tip
// of the day's memory and the language message.
#include "Vellograf/document/TempDocumentFixture.h"
#include "support/CapturingLog.h"

#include "datamodule/DataModule.h"
#include "foundation/ErrorTexts.h"
#include "frame/MainFrame.h"
#include "shared/AboutDlg.h"

#include <wx/stattext.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/tipdlg.h>

#include <filesystem>
#include <fstream>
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
        return true;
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
        {"VGManual.pdf", (program / "VGManual.pdf").string()},
        {"help/VGManual.pdf", (program / "help" / "VGManual.pdf").string()},
        {"", "VGManual.pdf"},
    };
    for (const Case& c : cases)
    {
        fs::remove_all(program);
        fs::create_directories(program);
        if (*c.placed)
            Touch(program / c.placed);
        EXPECT_EQ(CMainFrame::FindHelpFile(wxT("VGManual.pdf"), folder).utf8_string(), c.expected)
            << "placed: " << c.placed;
    }
    // Both present: the one beside the program wins.
    Touch(program / "VGManual.pdf");
    Touch(program / "help" / "VGManual.pdf");
    EXPECT_EQ(CMainFrame::FindHelpFile(wxT("VGManual.pdf"), folder).utf8_string(), (program / "VGManual.pdf").string());
}

TEST_F(MainFrameHelpTest, ManualOpensFromTheCurrentFolderSaysWhenMissingAndWaitsWhileRecording)
{
    m_frame->Run(5009);
    EXPECT_TRUE(m_frame->opened.empty());
    EXPECT_TRUE(LogHas(wxT("Unable to open Help file: VGManual.pdf")));

    Touch(m_cwd / "VGManual.pdf");
    m_log.messages.clear();
    m_frame->acquiring = true;
    m_frame->Run(5009);
    EXPECT_TRUE(m_frame->opened.empty());
    EXPECT_TRUE(m_log.messages.empty());

    m_frame->acquiring = false;
    m_frame->Run(5009);
    ASSERT_EQ(m_frame->opened.size(), 1u);
    EXPECT_EQ(m_frame->opened[0], wxT("VGManual.pdf"));
    EXPECT_FALSE(LogHas(wxT("not available")));
}

TEST_F(MainFrameHelpTest, QuickStartGuidesOpenOnlyWhenPresentAndNeverComplain)
{
    m_frame->Run(11183);
    m_frame->Run(11184);
    EXPECT_TRUE(m_frame->opened.empty());
    EXPECT_TRUE(m_log.messages.empty());

    Touch(m_cwd / "DUV-Quick-Start.pdf");
    Touch(m_cwd / "VGQuickStart.pdf");
    m_frame->Run(11183);
    m_frame->Run(11184);
    EXPECT_EQ(m_frame->opened, (std::vector<wxString>{wxT("DUV-Quick-Start.pdf"), wxT("VGQuickStart.pdf")}));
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

TEST_F(MainFrameHelpTest, LanguageChoiceEndsWithTheRestartMessageEvenWhenCancelled)
{
    m_frame->Run(11186);   // the document's chooser answers "cancelled" here
    EXPECT_EQ(m_frame->plain_messages,
              (std::vector<wxString>{wxT("Message|Language change will be in effect when the application restarts")}));
}

}  // namespace MainFrameHelpTestFile
