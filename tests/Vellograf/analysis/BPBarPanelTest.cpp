// The blood-pressure bars of the main recording window as the user meets them:
// shown through the frame's "Online Toolbar" command, their columns named after
// the chosen parameters, and each new result appended to the export file that the
// settings name, only once the user has agreed to that file.
#include <gtest/gtest.h>

#include <wx/app.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "analysis/KymOnlineCalcData.h"
#include "shared/ResultsSheet.h"
#include "analysis/bloodpressure/BPBarPanel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

namespace BPBarPanelTestFile
{

namespace
{
constexpr int FIRST_BAR_COMMAND = 11046;

class BPBarPanelTest : public CScriptedFrameFixture
{
protected:
    void TearDown() override
    {
        CBPBarPanel::SetExportConfirmation(nullptr);
        CScriptedFrameFixture::TearDown();
    }
    // Bar 3 (calculation type 5) shown from the frame's command.
    CBPBarPanel* ShowBar(CKymOnlineCalcData*& record)
    {
        record = Module().GetOnlineCalcData(5);
        record->SetResultCount(17);
        record->m_selectedResults = {2, 12};
        Command(FIRST_BAR_COMMAND + 3);
        auto* bar = dynamic_cast<CBPBarPanel*>(m_frame->GetProMainWindow()->GetBPBar(3));
        return bar && bar->IsShown() ? bar : nullptr;
    }
    std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
};
} // namespace

TEST_F(BPBarPanelTest, NewResultsAreAppendedOnceTheUserAgreedToTheFile)
{
    CKymOnlineCalcData* record = nullptr;
    CBPBarPanel* bar = ShowBar(record);
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->m_column_count, 2);
    EXPECT_EQ(bar->m_sheet->GetColLabel(0), "HR");
    EXPECT_EQ(bar->m_sheet->GetColLabel(1), "P1:Pmean");

    const std::string path = (m_dir.Path() / "online.txt").string();
    record->m_exportMode = CKymOnlineCalcData::EXPORT_FILE;
    record->m_exportFile = wxString::FromUTF8(path).ToStdWstring();
    record->m_switched_on = 1; // a recording started with the bar shown
    std::vector<wxString> asked;
    CBPBarPanel::SetExportConfirmation([&](wxWindow*, const wxString& p) {
        asked.push_back(p);
        return true;
    });

    record->m_results[0] = 41;
    record->m_results[2] = 71.456;
    record->m_results[12] = 93.25;
    bar->UpdateFnValues();
    // The display precision (3) in the bar, "%g" in the file.
    EXPECT_EQ(bar->m_sheet->GetCellText(0, 0), "71.456");
    // Other values change but the beat does not: no new row.
    record->m_results[2] = 80;
    bar->UpdateFnValues();
    record->m_results[0] = 42;
    bar->UpdateFnValues();
    EXPECT_EQ(Read(path), "HR, P1:Pmean, \n71.456, 93.25, \n80, 93.25, \n");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], wxString::FromUTF8(path));
}

// What the bar's cells read: the beat number whole ("14", not "14.000"), a value that
// rounds to zero without a sign ("0.000", not "-0.000"), a value not got yet empty.
TEST_F(BPBarPanelTest, CellsReadAsTheUserExpects)
{
    CKymOnlineCalcData* record = nullptr;
    CBPBarPanel* bar = ShowBar(record);
    ASSERT_NE(bar, nullptr);
    record->m_selectedResults = {0, 2, 12};
    bar->UpdateFnGrid();
    ASSERT_EQ(bar->m_column_count, 3);
    record->m_results[0] = 14;
    record->m_results[2] = -0.0002;
    record->m_results[12] = std::nan("");
    bar->UpdateFnValues();
    EXPECT_EQ(bar->m_sheet->GetCellText(0, 0), "14");
    EXPECT_EQ(bar->m_sheet->GetCellText(0, 1), "0.000");
    EXPECT_EQ(bar->m_sheet->GetCellText(0, 2), "");
    record->m_results[2] = -0.0006;
    bar->UpdateFnValues();
    EXPECT_EQ(bar->m_sheet->GetCellText(0, 1), "-0.001");
}

TEST_F(BPBarPanelTest, AFileTheUserRefusesIsNeverWritten)
{
    CKymOnlineCalcData* record = nullptr;
    CBPBarPanel* bar = ShowBar(record);
    ASSERT_NE(bar, nullptr);
    const std::string path = (m_dir.Path() / "refused.txt").string();
    record->m_exportMode = CKymOnlineCalcData::EXPORT_FILE;
    record->m_exportFile = wxString::FromUTF8(path).ToStdWstring();
    int asked = 0;
    CBPBarPanel::SetExportConfirmation([&](wxWindow*, const wxString&) {
        ++asked;
        return false;
    });
    for (int beat = 1; beat <= 3; ++beat)
    {
        record->m_results[0] = beat;
        bar->UpdateFnValues();
    }
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(std::ifstream(path).good());

    // A relative path from the settings is not used at all.
    record->m_exportFile = L"relative.txt";
    record->m_results[0] = 9;
    bar->UpdateFnValues();
    EXPECT_EQ(asked, 1);
}

}  // namespace BPBarPanelTestFile
