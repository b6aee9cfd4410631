// Display themes as the user saves and loads them from the Settings menu: the
// file holds the display settings and brings them back; a file that is no theme
// changes nothing, and a theme that cannot be written is said.
#include "Vellograf/document/TempDocumentFixture.h"
#include "support/CapturingLog.h"

#include "datamodule/DataModule.h"
#include "frame/MainFrame.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace MainFrameThemesTestFile
{

namespace
{
// Runs the two theme commands through a real main frame, with the path a user would pick set
// beforehand by the test. A command goes to the frame as a menu event and is handled before the
// call returns, so its effect can be checked on the next line. The settings belong to the module
// and not to the frame, so the tests write and read them there. Log messages are captured for the
// life of each test, which shows whether the frame reported anything.
class CThemeFrame : public CMainFrame
{
public:
    explicit CThemeFrame(CVgfDocument* doc)
        : CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                     wxDEFAULT_FRAME_STYLE, doc)
    {
    }
    wxString chosen;
    void Run(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        ProcessWindowEvent(event);
    }

protected:
    wxString ChooseThemeFile(bool) override { return chosen; }
};

class MainFrameThemesTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        // The old target is kept because m_log dies with the fixture; TearDown has to put it back.
        m_old_log = wxLog::SetActiveTarget(&m_log);
        m_frame = new CThemeFrame(m_doc.get());
    }
    void TearDown() override
    {
        // Destroy only schedules a frame for deletion. The idle pass deletes it while the document
        // and the captured log still exist.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        wxLog::SetActiveTarget(m_old_log);
        CTempDocumentFixture::TearDown();
    }
    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    CThemeFrame* m_frame = nullptr;
};
}   // namespace

TEST_F(MainFrameThemesTest, SavedThemeBringsTheDisplaySettingsBackAndOtherFilesChangeNothing)
{
    CDisplaySettings& shown = Module().GetDisplaySettings();
    shown.m_graph_line_width = 7;
    shown.m_data_precision = 5;
    const std::filesystem::path theme = m_dir.Path() / "lab.theme";
    m_frame->chosen = wxString::FromUTF8(theme.string());
    m_frame->Run(11132);   // Save Theme...
    std::stringstream text;
    text << std::ifstream(theme).rdbuf();
    EXPECT_NE(text.str().find("BEGIN_DISPLAY_SETTINGS"), std::string::npos);

    // Other values than the saved 7 and 5, so the load alone can bring those back.
    shown.m_graph_line_width = 1;
    shown.m_data_precision = 2;
    m_frame->Run(11133);   // Load Theme...
    EXPECT_EQ(Module().GetDisplaySettings().m_graph_line_width, 7);
    EXPECT_EQ(Module().GetDisplaySettings().m_data_precision, 5);

    const std::filesystem::path other = m_dir.Path() / "notes.theme";
    std::ofstream(other) << "not a theme\n";
    m_frame->chosen = wxString::FromUTF8(other.string());
    // 3 differs from the 7 in lab.theme, so a wrongly applied theme would show.
    shown.m_graph_line_width = 3;
    m_frame->Run(11133);
    EXPECT_EQ(Module().GetDisplaySettings().m_graph_line_width, 3);

    m_frame->chosen.clear();   // cancelled
    m_frame->Run(11133);
    m_frame->Run(11132);
    EXPECT_EQ(Module().GetDisplaySettings().m_graph_line_width, 3);
    EXPECT_TRUE(m_log.messages.empty());
}

TEST_F(MainFrameThemesTest, ThemeThatCannotBeWrittenIsSaid)
{
    m_frame->chosen = wxString::FromUTF8((m_dir.Path() / "no such folder" / "lab.theme").string());
    m_frame->Run(11132);
    // Stops the test here when nothing was logged, since the next line reads the first message.
    ASSERT_EQ(m_log.messages.size(), 1u);
    EXPECT_TRUE(m_log.messages[0].Contains(wxT("Unable to save the theme file")));
}

}  // namespace MainFrameThemesTestFile
