// The correct-response set-up: the channel list of digital inputs, the two
// times and the sixteen row marks stored in the formula, each closed by the
// group separator (character 29), as the channel reads them.
#include "channelfunctions/RightResponseDialog.h"

#include "../frame/DialogAnswers.h"
#include "SourceChannelSettings.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "shared/AppResources.h"
#include "shared/GridAdapter.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace RightResponseDialogTestFile
{
using D = CRightResponseDialog;
// Closes a row's text rather than parting two rows, so sixteen rows carry sixteen of these
// characters, the last row included. The count at the end of the table test relies on that.
const wxString GS(1, wxChar(29));

// Computed channel 2 as a correct-response channel; digital inputs 96
// "Trigger", 97 "Key A" and 98 "Key B" when `inputs`, none otherwise.
CAcquisitionSettings Settings(bool inputs, int ch1, const wxString& formula)
{
    // The lambda fills in the definition under test, which the tests later read back at index 2.
    // Source channel 0 and parameters 0 and 1 are the fields that the dialog's channel list, time
    // limit and pulse width are checked against.
    CAcquisitionSettings s = source_channels::Make([&](CCompChannelSettings& d) {
        d.m_functionType = 19;
        d.m_functionOption = 4;
        d.m_sourceChannels[0] = ch1;
        d.m_parameters[0] = 500;
        d.m_parameters[1] = 100;
        d.m_expression = formula;
    });
    // A reference, so that clearing or resizing changes the list inside `s` itself and is part of
    // what is returned.
    auto& digital = s.GetDigitalInputUnitsSettings();
    if (!inputs)
        digital.clear();
    else
    {
        digital.resize(3);
        const wxString titles[] = {"Trigger", "Key A", "Key B"};
        for (int k = 0; k < 3; ++k)
        {
            digital[static_cast<size_t>(k)].SetTitle(titles[k]);
            digital[static_cast<size_t>(k)].SetModeIndex(0);
        }
    }
    return s;
}

wxString Marks(std::initializer_list<const char*> rows)
{
    // An empty row still adds its separator, which keeps later rows in place: {"", "", "tone"}
    // gives two bare separators, then the text and a third.
    wxString text;
    for (const char* row : rows)
        text << row << GS;
    return text;
}

// Opens the dialog through the dispatcher, lets `user` work on it, presses
// `button`; the shown texts of the grid rows come back in `shown`.
void RunDialog(CAcquisitionSettings& settings, const std::function<void(D&)>& user, int button,
         std::vector<wxString>* shown = nullptr, std::vector<wxString>* channels = nullptr)
{
    CDialogAnswers answers;
    // The answer is queued before the dialog is opened below, and its return value stands for the
    // button pressed. Everything captured by reference outlives the call, because the opening
    // happens inside this function.
    answers.answers.push_back([&](wxDialog* dialog) {
        auto* d = dynamic_cast<D*>(dialog);
        // A dialog of another class is aborted without running `user`. The cast to int gives both
        // return statements the same type, which a lambda without a declared return type needs.
        if (!d)
            return static_cast<int>(wxID_ABORT);
        // Rows and channel lines are copied before `user` runs, so they show what the dialog
        // filled in and not what the user changed.
        if (shown)
            for (int row = 0; row < D::ROWS; ++row)
                shown->push_back(d->GetMarkGrid()->GetCellValue(row, 0));
        if (channels)
            *channels = source_channels::Items(*d->GetResponseChoice());
        user(*d);
        return button;
    });
    // Channel number 130 leads to computed entry 2, the one Settings() prepares: computed channels
    // are numbered from 128, and 128 + 2 = 130.
    AppResources::OnFnSetup(&settings, 130, nullptr, nullptr);
    // A failed ASSERT leaves only this helper, not the calling test. It guards the index on the
    // next line; callers that need the collected rows check their number themselves.
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], wxS("Correct Response Dialog"));
}

TEST(RightResponseDialog, FillsAndReadsBack)
{
    struct Case
    {
        const char* name;
        bool inputs;
        int ch1;
        wxString formula;
        std::function<void(D&)> user;
        std::vector<wxString> channels; // listed
        std::vector<wxString> shownRows; // first rows shown (the rest empty)
        int storedCh1;
        double limit, width;
        wxString storedFormula;
    };
    const auto none = [](D&) {};
    // In the rows without user actions, OK alone rewrites the definition: analog channel 0 becomes
    // 96, and a bare "A" gains its separator plus fifteen empty rows. With no inputs the list
    // holds one placeholder line, and 96 is stored all the same.
    const Case cases[] = {
        // A new channel on an analog input: the first digital input, "A" in row 0.
        {"new channel", true, 0, "A", none, {"Trigger", "Key A", "Key B"}, {"A"}, 96, 500, 100,
         wxString("A") + Marks({"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""})},
        {"no digital input", false, 0, "A", none, {"Digital Input"}, {"A"}, 96, 500, 100,
         wxString("A") + Marks({"", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""})},
        {"stored input 98 is selected", true, 98, Marks({"x", "y"}), none, {"Trigger", "Key A", "Key B"},
         {"x", "y"}, 98, 500, 100, Marks({"x", "y", "", "", "", "", "", "", "", "", "", "", "", "", "", ""})},
        {"marks in rows 2 and 5", true, 96, "",
         [](D& d) {
             d.GetMarkGrid()->SetCellValue(2, 0, "tone");
             d.GetMarkGrid()->SetCellValue(5, 0, "light");
             d.GetResponseChoice()->SetSelection(1);
             dynamic_cast<wxSpinCtrl*>(wxWindow::FindWindowById(D::ID_TIME_LIMIT, &d))->SetValue(750);
             dynamic_cast<wxSpinCtrl*>(wxWindow::FindWindowById(D::ID_PULSE_WIDTH, &d))->SetValue(20);
         },
         {"Trigger", "Key A", "Key B"}, {}, 97, 750, 20,
         Marks({"", "", "tone", "", "", "light", "", "", "", "", "", "", "", "", "", ""})},
        {"empty pieces kept on reopening", true, 96,
         Marks({"", "", "tone", "", "", "light", "", "", "", "", "", "", "", "", "", ""}), none,
         {"Trigger", "Key A", "Key B"}, {"", "", "tone", "", "", "light"}, 96, 500, 100,
         Marks({"", "", "tone", "", "", "light", "", "", "", "", "", "", "", "", "", ""})},
        {"twenty pieces: the last four are lost", true, 96,
         Marks({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17",
                "18", "19"}),
         none, {"Trigger", "Key A", "Key B"},
         {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}, 96, 500, 100,
         Marks({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built anew for each row, since OK writes into the settings and would otherwise carry one
        // case into the next.
        CAcquisitionSettings settings = Settings(c.inputs, c.ch1, c.formula);
        std::vector<wxString> shown, channels;
        RunDialog(settings, c.user, wxID_OK, &shown, &channels);
        EXPECT_EQ(channels, c.channels);
        // Stops the test when the dialog never opened and no rows were collected.
        ASSERT_EQ(shown.size(), static_cast<size_t>(D::ROWS));
        // Rows past the end of the listed texts must be empty, so a case names only the leading
        // rows that matter.
        for (size_t row = 0; row < shown.size(); ++row)
            EXPECT_EQ(shown[row], row < c.shownRows.size() ? c.shownRows[row] : wxString()) << "row " << row;
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[2];
        EXPECT_EQ(d.m_sourceChannels[0], c.storedCh1);
        EXPECT_EQ(d.m_parameters[0], c.limit);
        EXPECT_EQ(d.m_parameters[1], c.width);
        EXPECT_EQ(d.m_expression, c.storedFormula);
        // Sixteen separators are expected whatever was stored before: none for "", one missing for
        // "A", or twenty in the overlong case.
        EXPECT_EQ(d.m_expression.Freq(wxChar(29)), 16);
    }
}

TEST(RightResponseDialog, CancelChangesNothing)
{
    CAcquisitionSettings settings = Settings(true, 96, "A");
    CCompChannelSettings before = settings.GetCompChannelSettings()[2];
    RunDialog(settings, [](D& d) { d.GetMarkGrid()->SetCellValue(0, 0, "changed"); }, wxID_CANCEL);
    // After the set-up call the entry is expected to carry the acquisition speed as its sampling
    // rate even on Cancel, so the expected copy takes it before the whole definitions are
    // compared.
    before.m_samplingRate = settings.m_speed;
    EXPECT_EQ(settings.GetCompChannelSettings()[2], before);
}

// The mark is still in the cell's editor when OK is pressed.
TEST(RightResponseDialog, MarkBeingTypedIsStored)
{
    CAcquisitionSettings settings = Settings(true, 96, "");
    D* dialog = new D(nullptr);
    dialog->SetSettings(settings, 2);
    dialog->Show();
    CGridAdapter* grid = dialog->GetMarkGrid();
    // The grid opens its editor on the cursor cell, so the cursor has to be placed first.
    grid->SetGridCursor(3, 0);
    grid->EnableCellEditControl();
    wxGridCellEditor* editor = grid->GetCellEditor(3, 0);
    auto* text = dynamic_cast<wxTextCtrl*>(editor->GetControl());
    // GetCellEditor hands out a counted reference that the caller must release. The text control
    // stays usable, because the grid keeps its own reference to the editor.
    editor->DecRef();
    ASSERT_NE(text, nullptr);
    text->SetValue("beep");
    // The cell has not been left, so "beep" exists only in the edit control at this point. Reading
    // the settings has to commit the open editor first, or row 3 would come back empty.
    dialog->GetSettings(settings);
    EXPECT_EQ(settings.GetCompChannelSettings()[2].m_expression,
              Marks({"", "", "", "beep", "", "", "", "", "", "", "", "", "", "", "", ""}));
    dialog->Hide();
    dialog->Destroy();
}

TEST(RightResponseDialog, GridLabels)
{
    CAcquisitionSettings settings = Settings(true, 96, "A");
    D dialog(nullptr);
    dialog.SetSettings(settings, 2);
    CGridAdapter* grid = dialog.GetMarkGrid();
    EXPECT_EQ(grid->GetNumberRows(), 16);
    EXPECT_EQ(grid->GetNumberCols(), 1);
    EXPECT_EQ(grid->GetCornerLabelValue(), wxS("Digital Input"));
    EXPECT_EQ(grid->GetColLabelValue(0), wxS("Stimulus Mark"));
    // Row labels count from 0, so a label equals the position of that row's piece in the stored
    // formula: "3" marks the fourth piece.
    EXPECT_EQ(grid->GetRowLabelValue(0), wxS("0"));
    EXPECT_EQ(grid->GetRowLabelValue(15), wxS("15"));
}
} // namespace RightResponseDialogTestFile
