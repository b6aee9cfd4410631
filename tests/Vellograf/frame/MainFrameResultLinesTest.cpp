// A result bar's report, posted to the data module as the bars and the worker
// do, reaches the frame through the application's router, and the frame keeps
// the data module's result line (header first) for the journal; the recent-files
// submenu shows the data files the data module lists.
#include "app/VellografApp.h"
#include "analysis/KymOnlineCalcData.h"
#include "datamodule/DataModule.h"
#include "frame/MainFrame.h"

#include "RoutedFrameFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/menu.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace MainFrameResultLinesTestFile
{

namespace
{
// Fill sets up a calculation's store and Report announces it, so a store must be filled before its
// event is reported.
class MainFrameResultLinesTest : public CRoutedFrameFixture
{
protected:
    void Report(wxEventType type)
    {
        // The queue takes ownership of the heap-allocated event. ProcessPendingEvents then handles
        // it before Report returns, so a test can check the outcome on its next line without
        // running an event loop.
        wxQueueEvent(&Module(), new wxCommandEvent(type, -1));
        Module().ProcessPendingEvents();
    }
    // The selected numbers are zero-based indices into values, and their order sets the column
    // order: {0, 1.5, 72} with {2, 1} gives 72, then 1.5.
    static void Fill(CKymOnlineCalcData& store, std::vector<double> values, std::vector<int32_t> selected)
    {
        store.m_results = std::move(values);
        store.PublishResults();
        store.m_selectedResults = std::move(selected);
        store.m_switched_on = 1;
    }
};
} // namespace

TEST_F(MainFrameResultLinesTest, EachReportAddsItsCalculationsLine)
{
    // The tabs in the expected journal text depend on this setting, so it comes before the first
    // report.
    Module().GetDisplaySettings().m_data_separator = 1;   // tab
    Fill(*Module().GetOnlineCalcData(10), {0, 12, 0.25}, {1, 2});
    Fill(*Module().GetOnlineCalcData(12), {3, 0, 61}, {2});
    const std::string pvFile = (m_dir.Path() / "pv.txt").string();
    CKymOnlineCalcData& pv = *Module().GetOnlineCalcData(1);
    Fill(pv, {0, 1.5, 72}, {2, 1});
    // In this mode the line goes to m_exportFile and leaves the journal text untouched.
    pv.m_exportMode = CKymOnlineCalcData::EXPORT_FILE;
    pv.m_exportFile = wxString::FromUTF8(pvFile).ToStdWstring();

    Report(wxEVT_METABOLIC_RESULTS_CHANGED);
    // Indices 1 and 2 pick 12 and 0.25; the 0 at index 0 is not selected and does not appear.
    EXPECT_EQ(m_frame->GetJournalResults(), wxString(" Time \tAbs.VO2\t\n12.000000\t0.250000\t\n"));
    Report(wxEVT_METABOLIC_RESULTS_CHANGED);
    Report(wxEVT_OSB_RESULTS_CHANGED);
    // The pressure-volume loop writes to its results file instead.
    Report(wxEVT_PV_RESULTS_CHANGED);
    // A repeated report of the same calculation adds only its values, while the change to another
    // calculation brings a new header line.
    EXPECT_EQ(m_frame->GetJournalResults(), wxString(" Time \tAbs.VO2\t\n12.000000\t0.250000\t\n"
                                                     "12.000000\t0.250000\t\n"
                                                     "Heart Rate\t\n61.000000\t\n"));
    std::ifstream in(pvFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The file's columns are separated by commas although the display setting is tab.
    EXPECT_EQ(text.str(), " HR , Time, \n72, 1.5, \n");
}

TEST_F(MainFrameResultLinesTest, RecentFilesMenuShowsTheDataFilesOnly)
{
    CDataModule& module = Module();
    module.AddRecentFile(wxT("/lab/one.kymdata"));
    module.AddRecentFile(wxT("/lab/two.KYMDATA"));
    module.AddRecentFile(wxT("/lab/settings.kymset"));
    module.AddRecentFile(wxT("/lab/three.kymdata"));
    // Adding a path again must not list it twice.
    module.AddRecentFile(wxT("/lab/one.kymdata"));
    m_frame->UpdateRecentFilesMenu();
    wxMenu* menu = m_frame->GetRecentFilesMenu();
    ASSERT_NE(menu, nullptr);
    // Five additions leave two items: the settings file, the upper-case extension and the repeated
    // path add none.
    ASSERT_EQ(menu->GetMenuItemCount(), 2u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), wxT("/lab/one.kymdata"));
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), wxT("/lab/three.kymdata"));
    EXPECT_EQ(menu->FindItemByPosition(1)->GetId(), ID_RECENT_FILE_FIRST + 1);
}

TEST(DataModuleScriptMenuTest, ScriptItemsGetConsecutiveIdsUpToTheLimit)
{
    CDataModule m;
    std::vector<ScriptingInfo> scripts(3);
    scripts[0].m_menuText = wxT("Mean export");
    scripts[1].m_menuText = wxT("Min export");
    scripts[2].m_menuText = wxT("Third");
    m.SetScripts(scripts);
    wxMenu menu;
    // With three scripts and a limit of 2, ids 13496 and 13497 are used and "Third" is left out.
    m.AppendScriptMenuItems(&menu, 13496, 2);
    ASSERT_EQ(menu.GetMenuItemCount(), 2u);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), 13496);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), wxT("Mean export"));
    EXPECT_EQ(menu.FindItemByPosition(1)->GetId(), 13497);
    EXPECT_EQ(menu.FindItemByPosition(1)->GetHelp(), wxString());
    EXPECT_EQ(menu.FindItemByPosition(1)->GetKind(), wxITEM_NORMAL);
}

}  // namespace MainFrameResultLinesTestFile
