// The breath-by-breath result bar of the main recording window as the user meets
// it: shown by the frame's "Online Calculations" command, its columns headed by
// the chosen parameters, its values in the display precision, and a new result
// reported to the journal once per result while the export is on.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/grid.h>
#include <wx/scrolbar.h>

#include "Vellograf/frame/DialogAnswers.h"
#include "ResultBarFixture.h"
#include "Vellograf/frame/RoutedFrameFixture.h"
#include "analysis/KymOnlineCalcData.h"
#include "shared/ResultsSheet.h"
#include "analysis/metabolic/MetabolicBarPanel.h"
#include "app/VellografApp.h"
#include "channelfunctions/OnlineMBSetupDlg.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "mainwin/ProMainWindow.h"

namespace MetabolicBarPanelTestFile
{
namespace
{
constexpr int CMD_ONLINE_CALCULATIONS = 11055;

// The tests share m_record, which points at the data module's own record of kind 10. Editing it
// after ShowBar therefore changes what the bar reads at its next UpdateFnGrid or UpdateResults,
// with no need to open the bar again.
class MetabolicBarPanelTest : public CResultBarFixture
{
protected:
    // The record of kind 10 with these chosen results, then the bar shown.
    CMetabolicBarPanel* ShowBar(std::vector<int32_t> chosen)
    {
        m_record = Module().GetOnlineCalcData(10);
        // The choice has to be in the record before the command is sent, because the columns are
        // built from it when the bar is shown.
        m_record->m_selectedResults = std::move(chosen);
        Command(CMD_ONLINE_CALCULATIONS);
        auto* bar = dynamic_cast<CMetabolicBarPanel*>(
            m_frame->GetProMainWindow()->FindWindow(CProMainWindow::ID_METABOLIC_BAR));
        // The command toggles the bar, so calling ShowBar while the bar is already visible hides
        // it and returns null. A test that loops must send the command once more at the end of
        // each pass.
        return bar && bar->IsShown() ? bar : nullptr;
    }
};
} // namespace

TEST_F(MetabolicBarPanelTest, AFreshBarIgnoresResults)
{
    // Created directly rather than by the command, so no grid has been built when the results
    // arrive. The frame is its parent and destroys it, so the test does not delete it.
    auto* bar = new CMetabolicBarPanel(m_frame, 10, wxID_ANY);
    bar->SetDocument(m_doc.get());
    Module().GetOnlineCalcData(10)->m_results.assign(13, 5.0);
    bar->UpdateResults();
    EXPECT_EQ(bar->m_sheet->GetColCount(), 0);
    EXPECT_EQ(bar->m_value_format, wxString());
}

TEST_F(MetabolicBarPanelTest, ColumnsFollowTheChosenParameters)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> chosen;
        std::vector<wxString> headers;
    };
    // Numbers 0 to 19, of which only the first thirteen become columns. An unknown number gets a
    // "?" column, as the damaged-file case shows, so a missing limit would show up here as extra
    // "?" headers.
    std::vector<int32_t> twenty(20);
    for (int i = 0; i < 20; ++i)
        twenty[static_cast<size_t>(i)] = i;
    const std::vector<Case> cases = {
        {"parameters 0, 2 and 6", {0, 2, 6}, {"#", "Abs.VO2", "  RER  "}},
        {"twenty chosen give thirteen columns", twenty,
         {"#", " Time ", "Abs.VO2", "Abs.VCO2", "Rel.VO2", "Rel.VCO2", "  RER  ", "  REE  ", " METS ", "FeO2Min",
          "FeCO2Max", " TV ", " RR "}},
        {"numbers from a damaged file", {99, -4, 12}, {"?", "?", " RR "}},
        {"none chosen", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CMetabolicBarPanel* bar = ShowBar(c.chosen);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(Headers(*bar), c.headers);
        Command(CMD_ONLINE_CALCULATIONS); // hidden again
        ASSERT_FALSE(bar->IsShown());
    }
}

TEST_F(MetabolicBarPanelTest, ColumnsAreAsWideAsTheRecordSays)
{
    CMetabolicBarPanel* bar = ShowBar({0, 2, 6});
    ASSERT_NE(bar, nullptr);
    // Rebuilt without the fitting that follows a setup: the widths as stored.
    m_record->m_columnWidths[2] = 80;
    // Widths are stored by parameter number, not by column position: entry 2 belongs to Abs.VO2,
    // which is column 1 here because 0, 2 and 6 are chosen.
    bar->UpdateFnGrid();
    EXPECT_EQ(bar->m_sheet->GetColSize(0), 50);
    EXPECT_EQ(bar->m_sheet->GetColSize(1), 80);
    EXPECT_EQ(bar->m_sheet->GetColSize(2), 50);
}

TEST_F(MetabolicBarPanelTest, ValuesShowInTheDisplayPrecision)
{
    struct Case
    {
        int precision;
        const char* shown;
    };
    // A precision from a settings file is limited to 0 .. 15.
    const Case cases[] = {{2, "1.23"}, {0, "1"}, {-3, "1"}, {99, "1.234560000000000"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.precision);
        Module().GetDisplaySettings().m_data_precision = c.precision;
        CMetabolicBarPanel* bar = ShowBar({0, 2});
        ASSERT_NE(bar, nullptr);
        // The row is indexed by parameter number as well, so column 1 (parameter 2) shows the
        // third value, 1.23456. Precision 99 becomes 15 and gives fifteen decimals; -3 becomes 0
        // and gives "1".
        Publish({4, 0, 1.23456});
        bar->UpdateResults();
        EXPECT_EQ(bar->m_sheet->GetCellText(0, 1), c.shown);
        // A chosen parameter the row does not hold yet shows nothing.
        m_record->m_selectedResults = {0, 12};
        // The published row has three values, so parameter 12 lies past its end. The columns are
        // rebuilt first, then filled, and the cell must come out blank.
        bar->UpdateFnGrid();
        bar->UpdateResults();
        EXPECT_EQ(bar->m_sheet->GetCellText(0, 1), wxString());
        Command(CMD_ONLINE_CALCULATIONS);
    }
}

TEST_F(MetabolicBarPanelTest, EachNewResultIsReportedOnceWhileTheExportIsOn)
{
    Module().GetDisplaySettings().m_data_separator = 1; // tab
    CMetabolicBarPanel* bar = ShowBar({0, 2});
    ASSERT_NE(bar, nullptr);
    m_record->m_switched_on = 1; // a recording started with the bar shown

    // Export off: nothing is reported, whatever the values.
    Publish({4, 0, 0.5});
    bar->UpdateResults();
    // Pending events are run before the journal is read, so a report still waiting in the queue
    // cannot be mistaken for no report.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_frame->GetJournalResults(), wxString());

    // Result 4 came while the export was off and is not made up for later: the journal begins with
    // result 5.
    m_record->m_exportMode = CKymOnlineCalcData::EXPORT_JOURNAL;
    Publish({5, 0, 0.5});
    bar->UpdateResults();
    bar->UpdateResults(); // the same result again
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_frame->GetJournalResults(), wxString("Sel\tAbs.VO2\t\n5.000000\t0.500000\t\n"));
    // A new result adds only its own row; the heading line was written with the first report and
    // is not repeated.
    Publish({6, 0, 0.75});
    bar->UpdateResults();
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(m_frame->GetJournalResults(),
              wxString("Sel\tAbs.VO2\t\n5.000000\t0.500000\t\n6.000000\t0.750000\t\n"));
}

TEST_F(MetabolicBarPanelTest, SetupFromTheBarMenuRebuildsTheGrid)
{
    CMetabolicBarPanel* bar = ShowBar({0});
    ASSERT_NE(bar, nullptr);
    CDialogAnswers answers;
    // Runs in place of the user when the dialog opens. A dialog of another type is cancelled, so
    // the test fails on its checks instead of waiting for input.
    answers.answers.push_back([](wxDialog* dialog) {
        auto* setup = dynamic_cast<ConlineMBsetupdlg*>(dialog);
        if (!setup)
            return static_cast<int>(wxID_CANCEL);
        // These selections add to parameter 0, which was already chosen, so the rebuilt grid has
        // three columns: 0, 3 and 6.
        setup->GetParameterList()->SetSelection(3);
        setup->GetParameterList()->SetSelection(6);
        return static_cast<int>(wxID_OK);
    });
    wxCommandEvent setup(wxEVT_MENU, COnlineResultBar::ID_SETUP);
    bar->ProcessWindowEvent(setup);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Online Metabolic Calculations Setup");
    EXPECT_EQ(Headers(*bar), (std::vector<wxString>{"#", "Abs.VCO2", "  RER  "}));
    EXPECT_EQ(m_record->m_kind, 10);
}

TEST_F(MetabolicBarPanelTest, ColumnsLeftOfTheScrollBarAreHiddenWhenTheyDoNotFit)
{
    std::vector<int32_t> all(13);
    for (int i = 0; i < 13; ++i)
        all[static_cast<size_t>(i)] = i;
    CMetabolicBarPanel* bar = ShowBar(all);
    ASSERT_NE(bar, nullptr);
    m_record->m_columnWidths.assign(13, 300); // far wider than the window
    // Thirteen columns of 300 need 3900 pixels. This first rebuild takes in the new widths before
    // the thumb is moved; the second one applies the thumb position.
    bar->UpdateFnGrid();
    bar->m_scroll_bar->SetThumbPosition(2);
    bar->UpdateFnGrid();
    // The thumb position counts columns, not pixels: at 2, columns 0 and 1 shrink to zero width
    // and column 2 keeps its 300. The rebuild must also leave the thumb where it was.
    EXPECT_EQ(bar->m_sheet->GetColSize(0), 0);
    EXPECT_EQ(bar->m_sheet->GetColSize(1), 0);
    EXPECT_EQ(bar->m_sheet->GetColSize(2), 300);
    EXPECT_EQ(bar->m_scroll_bar->GetThumbPosition(), 2);
}

TEST_F(MetabolicBarPanelTest, CancellingTheFontSizePromptChangesNothing)
{
    CMetabolicBarPanel* bar = ShowBar({0, 2});
    ASSERT_NE(bar, nullptr);
    const int before = bar->m_sheet->GetCellFont(0, 0).GetPointSize();
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    wxCommandEvent command(wxEVT_MENU, COnlineResultBar::ID_SET_FONT_SIZE);
    bar->ProcessWindowEvent(command);
    // The recorded title proves that the prompt did open, so the unchanged font comes from the
    // cancel and not from a command that was never handled.
    EXPECT_EQ(answers.titles, (std::vector<wxString>{"Set Font Size Dialog"}));
    EXPECT_EQ(bar->m_sheet->GetCellFont(0, 0).GetPointSize(), before);
    EXPECT_EQ(bar->m_font_size, 10);
}
} // namespace MetabolicBarPanelTestFile
