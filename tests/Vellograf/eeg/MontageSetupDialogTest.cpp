// The montage editor as the user reaches it: Advanced > EEG > Edit Montages on
// a document whose analog inputs carry electrode labels. The dialog is driven
// through its own controls and handlers (montage box, Duplicate, Rename, the
// sheet's cells, the reference choice, OK and Cancel); what counts is the list,
// the current montage and the reference channel the data module holds after.
#include "../frame/DialogAnswers.h"
#include "../frame/ScriptedFrameFixture.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "eeg/EEGSettings.h"
#include "eeg/MontageSetupDialog.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>

#include <functional>

namespace MontageSetupDialogTestFile
{

// This index is used both for the montage box and for the module's list, so the two must keep the
// same order.
constexpr int R16_1_CZ = 14; // "Referential Montage: wrt Cz"

// ShowElectrodes prepares the document, Edit runs the editor through its menu command, and the
// tests then read the result from the data module. Checks inside an Edit callback must be EXPECT
// or ADD_FAILURE: the callback returns an int, and gtest's ASSERT macros only compile in functions
// returning void.
class MontageSetupDialogTest : public CScriptedFrameFixture
{
protected:
    // g_eeg_reference_channel is a global that tests here change, so the EEG settings are reset on
    // both sides of a test.
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        ResetEEGSettings();
    }
    void TearDown() override
    {
        ResetEEGSettings();
        CScriptedFrameFixture::TearDown();
    }

    // Analog inputs 0, 1, ... labelled as given and titled "EEG n".
    void ShowElectrodes(const std::vector<const char*>& labels)
    {
        CAcquisitionSettings s = Module().GetAcquisitionSettings();
        // assign replaces the whole input list, so a test may call this repeatedly without labels
        // from an earlier call staying behind.
        s.m_ain_settings.assign(labels.size(), CChannelUnitsSettings());
        for (size_t i = 0; i < labels.size(); ++i)
        {
            s.m_ain_settings[i].SetLabel(wxString::FromUTF8(labels[i]));
            s.m_ain_settings[i].SetTitle(wxString::Format("EEG %d", static_cast<int>(i + 1)));
        }
        // One bit per input: four labels give (1 << 4) - 1 = 15, bits 0 to 3. The shift is only
        // defined for fewer than 64 labels.
        s.m_analog_used = (uint64_t{1} << labels.size()) - 1;
        for (size_t i = 0; i < labels.size(); ++i)
            s.m_displayed.set(i);
        m_doc->SetAcquisitionSettings(s, false, true);
    }

    // Opens the editor from the menu and lets `act` work in it; `then` answers
    // the dialogs it opens in turn. The editor's own answer is act's.
    void Edit(std::function<int(CMontageSetupDialog&)> act, std::deque<CDialogAnswers::Answer> then = {})
    {
        // The answers are used in the order the dialogs open: the editor's first, then those in
        // `then`. A dialog opened from within act, such as the name prompt of Duplicate, is
        // therefore answered while act is still running.
        CDialogAnswers answers;
        answers.answers.push_back([act](wxDialog* dialog) {
            // Should another dialog come up first, it is reported by title and cancelled, so act
            // never works on a wrong type.
            auto* editor = dynamic_cast<CMontageSetupDialog*>(dialog);
            if (!editor)
            {
                ADD_FAILURE() << "not the montage editor: " << dialog->GetTitle();
                return static_cast<int>(wxID_CANCEL);
            }
            return act(*editor);
        });
        for (auto& answer : then)
            answers.answers.push_back(std::move(answer));
        Command(CVgfDocument::ID_EEG_EDIT_MONTAGES);
        // A failure here leaves only Edit. The calling test carries on, and m_titles keeps what it
        // held before.
        ASSERT_FALSE(answers.titles.empty());
        EXPECT_EQ(answers.titles[0], wxS("Montage Setup Dialog"));
        m_titles = answers.titles;
    }

    static void Select(CMontageSetupDialog& dialog, int index)
    {
        // SetSelection sends no event in wxWidgets, so the combobox event is built by hand.
        // Without it the box would show the new montage while the dialog's handler never ran.
        dialog.GetMontageBox()->SetSelection(index);
        wxCommandEvent event(wxEVT_COMBOBOX, CMontageSetupDialog::ID_MONTAGE);
        event.SetInt(index);
        event.SetEventObject(dialog.GetMontageBox());
        dialog.GetMontageBox()->ProcessWindowEvent(event);
    }

    // The item of the reference choice whose text begins with the label.
    static int ReferenceItem(CMontageSetupDialog& dialog, const wxString& label)
    {
        wxChoice* choice = dialog.GetReferenceChoice();
        // Items read "label:title", for example "F7:EEG 2". Including the colon keeps a label from
        // matching a longer one that starts the same way.
        for (unsigned i = 0; i < choice->GetCount(); ++i)
            if (choice->GetString(i).StartsWith(label + ":"))
                return static_cast<int>(i);
        return wxNOT_FOUND;
    }

    // Titles of the dialogs opened by the last Edit, the editor's own first; the size tells
    // whether a further dialog appeared.
    std::vector<wxString> m_titles;
};

TEST_F(MontageSetupDialogTest, DuplicatingABuiltInMontageMakesAnEditableUserMontage)
{
    ShowElectrodes({"FP1", "F7", "F3", "Cz"});
    Edit(
        [](CMontageSetupDialog& dialog) {
            // The first montage is shown: 18 rows, no renaming of a built-in montage.
            EXPECT_EQ(dialog.GetMontageBox()->GetCount(), 23u);
            EXPECT_EQ(dialog.GetSheet()->GetNumberRows(), 18);
            EXPECT_FALSE(dialog.GetRenameButton()->IsEnabled());
            EXPECT_EQ(dialog.GetSheet()->GetCellValue(0, 0), wxS("FP1"));
            EXPECT_EQ(dialog.GetSheet()->GetCellValue(0, 1), wxS("F7"));
            // The cells offer the electrodes, then "Gnd" and a blank.
            const wxArrayString& offered = dialog.GetElectrodeChoices();
            // Four labels plus "Gnd" and the blank make six. The size is tested again below
            // because EXPECT does not stop the callback before the entries are indexed.
            EXPECT_EQ(offered.size(), 6u);
            if (offered.size() == 6u)
            {
                EXPECT_EQ(offered[0], wxS("FP1"));
                EXPECT_EQ(offered[3], wxS("Cz"));
                EXPECT_EQ(offered[4], wxS("Gnd"));
                EXPECT_EQ(offered[5], wxS(" "));
            }
            EXPECT_EQ(dialog.GetReferenceChoice()->GetString(0), wxS("FP1:EEG 1"));
            Select(dialog, R16_1_CZ);
            // The name dialog opens and is answered during this click, so the new montage is
            // already in the box on the next line.
            ClickButton(&dialog, CMontageSetupDialog::ID_DUPLICATE);
            // The 23 montages present at the start take indices 0 to 22, so the copy is number 24
            // at index 23.
            EXPECT_EQ(dialog.GetMontageBox()->GetCount(), 24u);
            EXPECT_EQ(dialog.GetMontageBox()->GetSelection(), 23);
            EXPECT_EQ(dialog.GetMontageBox()->GetString(23), wxS("Referential Montage: R-16.1 wrt Cz Copy"));
            wxGrid* sheet = dialog.GetSheet();
            // The 16 copied pairs fill rows 0 to 15, and the sheet of a user montage is padded
            // with blank rows to 20.
            EXPECT_EQ(sheet->GetNumberRows(), 20);
            EXPECT_TRUE(dialog.GetRenameButton()->IsEnabled());
            EXPECT_EQ(sheet->GetCellValue(15, 0), wxS("T6"));
            for (int row = 16; row < 20; ++row)
                EXPECT_TRUE(sheet->GetCellValue(row, 0).empty() && sheet->GetCellValue(row, 1).empty()) << row;
            // Row 17 gets F3 against Cz; row 18 only an active electrode.
            sheet->SetCellValue(16, 0, wxS(" F3 "));
            sheet->SetCellValue(16, 1, wxS("Cz"));
            sheet->SetCellValue(17, 0, wxS("FP1"));
            return static_cast<int>(wxID_OK);
        },
        {[](wxDialog* dialog) {
            // The proposed name is accepted as it stands.
            auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
            EXPECT_NE(entry, nullptr);
            EXPECT_EQ(entry ? entry->GetValue() : wxString(), wxS("Referential Montage: R-16.1 wrt Cz Copy"));
            return static_cast<int>(wxID_OK);
        }});
    ASSERT_GE(m_titles.size(), 2u);
    EXPECT_EQ(m_titles[1], wxS("Create New Montage Dialog"));

    const CEEGMontageList& list = Module().GetMontages();
    ASSERT_EQ(list.size(), 24u);
    EXPECT_EQ(Module().GetCurrentMontage(), 23);
    const CEEGMontage& copy = list[23];
    EXPECT_EQ(copy.m_type, 0);
    // 16 copied pairs plus F3 against Cz. The row with only FP1 and the two blank rows do not
    // become channels.
    ASSERT_EQ(copy.m_channels.size(), 17u);
    // The cell was given " F3 "; the blanks around an electrode name are dropped.
    EXPECT_EQ(copy.m_channels[16].m_active_electrode, wxS("F3"));
    EXPECT_EQ(copy.m_channels[16].m_reference_electrode, wxS("Cz"));
    // Bound by the data module: F3 and Cz are channels 2 and 3.
    ASSERT_NE(copy.m_channels[16].m_active_channel, nullptr);
    EXPECT_EQ(copy.m_channels[16].m_active_channel->GetChannelIndex(), 2);
    EXPECT_EQ(copy.m_channels[16].m_reference_channel->GetChannelIndex(), 3);
    // The source montage is untouched.
    EXPECT_EQ(list[R16_1_CZ].m_type, 2);
    EXPECT_EQ(list[R16_1_CZ].m_channels.size(), 16u);
}

TEST_F(MontageSetupDialogTest, BuiltInMontagesKeepTheirElectrodesButTakeARange)
{
    ShowElectrodes({"FP1", "F7"});
    Edit([](CMontageSetupDialog& dialog) {
        // SetCellValue writes to the grid directly, whatever the cell allows a user to type. The
        // text must be gone when the montage is shown again.
        dialog.GetSheet()->SetCellValue(0, 0, wxS("XX"));
        dialog.GetRangeControl()->SetValue(2.5);
        // Leaving the montage keeps its range.
        Select(dialog, 3);
        // Montage 3 still shows 0.5, so the 2.5 belongs to montage 0 alone and did not carry over
        // with the control.
        EXPECT_EQ(dialog.GetRangeControl()->GetValue(), 0.5);
        Select(dialog, 0);
        EXPECT_EQ(dialog.GetRangeControl()->GetValue(), 2.5);
        EXPECT_EQ(dialog.GetSheet()->GetCellValue(0, 0), wxS("FP1"));
        // Rename does nothing for a built-in montage.
        ClickButton(&dialog, CMontageSetupDialog::ID_RENAME);
        return static_cast<int>(wxID_OK);
    });
    EXPECT_EQ(m_titles.size(), 1u); // no rename dialog
    const CEEGMontage& first = Module().GetMontages()[0];
    EXPECT_EQ(first.m_yaxis_range, 2.5);
    EXPECT_EQ(first.m_channels[0].m_active_electrode, wxS("FP1"));
    EXPECT_EQ(first.m_name, wxS("Longitudinal Bipolar Montage: LB-18.1"));
}

TEST_F(MontageSetupDialogTest, RenamingAndEditingAUserMontageSurviveSwitchingMontages)
{
    ShowElectrodes({"C3", "C4"});
    CEEGMontageList list = Module().GetMontages();
    CEEGMontage mine;
    mine.m_name = wxS("mine");
    mine.m_channels = {CMontageChannelData(wxS("C3"), wxS("C4"))};
    list.push_back(mine);
    Module().SetMontages(list);
    // The list must be set first: index 23 exists only once the user montage has been appended to
    // the 23 others.
    Module().SetCurrentMontage(23);
    Edit(
        [](CMontageSetupDialog& dialog) {
            EXPECT_EQ(dialog.GetMontageBox()->GetSelection(), 23);
            EXPECT_EQ(dialog.GetSheet()->GetNumberRows(), 20);
            dialog.GetSheet()->SetCellValue(1, 0, wxS("C4"));
            dialog.GetSheet()->SetCellValue(1, 1, wxS("Gnd"));
            // Going to another montage and back makes the sheet reload, so the next check reads
            // what the dialog stored and not what was left in the cells.
            Select(dialog, 5);
            Select(dialog, 23);
            EXPECT_EQ(dialog.GetSheet()->GetCellValue(1, 1), wxS("Gnd"));
            ClickButton(&dialog, CMontageSetupDialog::ID_RENAME);
            // Unlike an electrode cell, a montage name is kept exactly as typed, outer blanks
            // included.
            EXPECT_EQ(dialog.GetMontageBox()->GetString(23), wxS("  Left ^ right "));
            return static_cast<int>(wxID_OK);
        },
        {CDialogAnswers::EnterText(wxS("  Left ^ right "))});
    const CEEGMontage& edited = Module().GetMontages()[23];
    EXPECT_EQ(edited.m_name, wxS("  Left ^ right "));
    ASSERT_EQ(edited.m_channels.size(), 2u);
    EXPECT_EQ(edited.m_channels[1].m_reference_electrode, wxS("Gnd"));
}

// A stored -1 means that no channel was chosen explicitly, and the dialog then shows Cz if there
// is one. Picking Cz stores -1 again and not its index 1, while picking F7 stores its index 2.
TEST_F(MontageSetupDialogTest, TheReferenceChoiceSetsTheChannelThatRefStandsFor)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> labels;
        int reference;     // g_eeg_reference_channel before
        const char* shown; // label of the item selected when the dialog opens; "" none
        const char* pick;  // label to pick; "" keep
        int want;          // g_eeg_reference_channel after OK
    };
    const std::vector<Case> cases = {
        {"no Cz, no reference: nothing chosen", {"FP1", "F7"}, -1, "", "", -1},
        {"Cz chosen by default, kept as -1", {"FP1", "Cz", "F7"}, -1, "Cz", "", -1},
        {"another channel", {"FP1", "Cz", "F7"}, -1, "Cz", "F7", 2},
        {"the chosen one shown, Cz picked back", {"FP1", "Cz", "F7"}, 2, "F7", "Cz", -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShowElectrodes(c.labels);
        g_eeg_reference_channel = c.reference;
        Edit([&c](CMontageSetupDialog& dialog) {
            const int shown = dialog.GetReferenceChoice()->GetSelection();
            // An empty string's first character is zero, so "" in the table selects the
            // expectation that nothing is chosen.
            EXPECT_EQ(shown, *c.shown ? ReferenceItem(dialog, wxString::FromUTF8(c.shown)) : wxNOT_FOUND);
            if (*c.pick)
                dialog.GetReferenceChoice()->SetSelection(ReferenceItem(dialog, wxString::FromUTF8(c.pick)));
            return static_cast<int>(wxID_OK);
        });
        EXPECT_EQ(g_eeg_reference_channel, c.want);
    }
}

TEST_F(MontageSetupDialogTest, TheKeyThatStartsEditingACellIsTheNamesFirstCharacter)
{
    ShowElectrodes({"FP1", "F7"});
    Edit(
        [](CMontageSetupDialog& dialog) {
            // The first montage has 18 pairs in rows 0 to 17, so row 18 of its copy is the first
            // blank one.
            ClickButton(&dialog, CMontageSetupDialog::ID_DUPLICATE);
            wxGrid* sheet = dialog.GetSheet();
            sheet->SetGridCursor(18, 0);
            // The editor's control has to be open before StartingKey and GetControl can work on
            // it.
            sheet->EnableCellEditControl();
            EXPECT_TRUE(sheet->IsCellEditControlShown());
            wxGridCellEditor* editor = sheet->GetCellEditor(18, 0);
            wxKeyEvent key(wxEVT_CHAR);
            // The character is set in both fields, since an editor may read either the key code or
            // the Unicode value.
            key.m_keyCode = 'T';
            key.m_uniChar = 'T';
            editor->StartingKey(key);
            // GetCellEditor hands out a counted reference that the caller must release. The grid
            // holds its own, so the editor can still be used below.
            editor->DecRef();
            auto* box = dynamic_cast<wxComboBox*>(editor->GetControl());
            EXPECT_NE(box, nullptr);
            // Appending after the starting key must give "T5"; had the key been lost, the cell
            // would hold "5" alone.
            if (box)
                box->AppendText(wxS("5"));
            sheet->SaveEditControlValue();
            EXPECT_EQ(sheet->GetCellValue(18, 0), wxS("T5"));
            // A pair needs both electrodes to be kept. Neither T5 nor O1 is a label of this
            // document, yet the pair is stored, giving 18 + 1 = 19 channels.
            sheet->SetCellValue(18, 1, wxS("O1"));
            return static_cast<int>(wxID_OK);
        },
        {CDialogAnswers::Reply(wxID_OK)});
    const CEEGMontage& copy = Module().GetMontages().back();
    ASSERT_EQ(copy.m_channels.size(), 19u);
    EXPECT_EQ(copy.m_channels[18].m_active_electrode, wxS("T5"));
}

TEST_F(MontageSetupDialogTest, CancelChangesNothing)
{
    ShowElectrodes({"FP1", "Cz", "F7"});
    // The reference channel and current montage start away from their usual values, so a reset
    // would be noticed as well as a change.
    g_eeg_reference_channel = 2;
    Module().SetCurrentMontage(4);
    const size_t before = Module().GetMontages().size();
    Edit(
        [](CMontageSetupDialog& dialog) {
            Select(dialog, 1);
            dialog.GetRangeControl()->SetValue(9.0);
            // Duplicating moves the selection from montage 1 to the copy, so the range of 9.0 has
            // been left behind in the dialog by the time it is cancelled.
            ClickButton(&dialog, CMontageSetupDialog::ID_DUPLICATE);
            // With OK this choice would store -1; after Cancel the 2 must remain.
            dialog.GetReferenceChoice()->SetSelection(ReferenceItem(dialog, wxS("Cz")));
            return static_cast<int>(wxID_CANCEL);
        },
        {CDialogAnswers::Reply(wxID_OK)});
    EXPECT_EQ(Module().GetMontages().size(), before);
    EXPECT_EQ(Module().GetCurrentMontage(), 4);
    EXPECT_EQ(Module().GetMontages()[1].m_yaxis_range, 0.5);
    EXPECT_EQ(g_eeg_reference_channel, 2);
}

} // namespace MontageSetupDialogTestFile
