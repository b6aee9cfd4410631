// The frame's seldom-used docked panes (journal, XY, EEG montage, closed
// chamber) are made at their first use. A pane a saved view shows must still
// come back in its place when the file is opened in a new frame.
#include "../mainwin/FrameDocumentFixture.h"

#include "shared/FrameIds.h"

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>

#include <filesystem>

namespace LatePanesTestFile
{
namespace
{
constexpr int SAVE_VIEW = 11560;

struct SPane
{
    const char* name;  // in the frame's layout
    int window;        // the pane's window id
    int command;       // the menu command that shows it
    wxDirection side;  // where it docks
};

const SPane PANES[] = {
    {"Journal", ID_JOURNAL_PANEL, ID_TOGGLE_JOURNAL, wxRIGHT},
    {"XY", ID_XY_PANEL, 11092, wxRIGHT},
    {"EEG Montage", 11199, 11149, wxBOTTOM},
    {"RARA System", 11202, 11156, wxLEFT},
};

class LatePanesTest : public CFrameDocumentFixture
{
protected:
    void NewFrame()
    {
        if (m_frame)
        {
            m_router.Detach(*wxTheApp);
            m_frame->Destroy();
            wxTheApp->ProcessIdle();
        }
        MakeFrame(wxSize(1000, 700));
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    wxAuiPaneInfo& Pane(const char* name) { return wxAuiManager::GetManager(m_frame)->GetPane(wxString(name)); }
};
} // namespace

TEST_F(LatePanesTest, APaneTheSavedViewShowsComesBackInItsPlace)
{
    for (const SPane& pane : PANES)
    {
        SCOPED_TRACE(pane.name);
        NewFrame();
        EXPECT_EQ(m_frame->FindWindow(pane.window), nullptr) << "made before anything needed it";
        EXPECT_FALSE(Pane(pane.name).IsOk());
        Command(pane.command);
        ASSERT_TRUE(Pane(pane.name).IsOk());
        ASSERT_TRUE(Pane(pane.name).IsShown());
        Command(SAVE_VIEW);
        const std::filesystem::path file = m_dir.Path() / (std::string("late-") + std::to_string(pane.window) + ".kymdata");
        m_file_ui.save_path = wxString(file.string());
        m_file_ui.save_filter = 0;
        ASSERT_TRUE(m_frame->SaveFileAs(true));

        NewFrame();
        EXPECT_EQ(m_frame->FindWindow(pane.window), nullptr);
        m_file_ui.answer = ESaveAnswer::No;
        m_file_ui.open_path = wxString(file.string());
        Command(ID_FILE_OPEN);
        ASSERT_TRUE(Pane(pane.name).IsOk()) << "the view's pane was not made";
        EXPECT_TRUE(Pane(pane.name).IsShown());
        ASSERT_NE(m_frame->FindWindow(pane.window), nullptr);
        EXPECT_TRUE(m_frame->FindWindow(pane.window)->IsShown());
        const int dock = pane.side == wxRIGHT ? wxAUI_DOCK_RIGHT : pane.side == wxLEFT ? wxAUI_DOCK_LEFT : wxAUI_DOCK_BOTTOM;
        EXPECT_EQ(Pane(pane.name).dock_direction, dock);
    }
}

} // namespace LatePanesTestFile
