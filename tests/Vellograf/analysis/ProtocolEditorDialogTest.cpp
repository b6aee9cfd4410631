// The exercise protocol editor: opened from the frame's metabolic menu, a stage
// edited on a duplicate and kept on OK; built-in protocols stay as they are;
// the equipment relabels the table; saving rules for cadence and short rows.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedAnalysisUi.h"
#include "analysis/metabolic/ProtocolEditorDialog.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/KymGrid.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace ProtocolEditorDialogTestFile
{
namespace
{
class ProtocolEditorTest : public CAnalysisFrameFixture
{
};

// Answers its own questions from the test's script.
class CScriptedEditor : public CMetabolicProtocolEditorDialog
{
public:
    using CMetabolicProtocolEditorDialog::CMetabolicProtocolEditorDialog;
    std::vector<wxString> names;   // next answers to a name question; none left: Cancel
    int deleteAnswer = wxYES;

protected:
    bool AskProtocolName(const wxString&, const wxString& initial, wxString& name) override
    {
        proposed = initial;
        if (names.empty())
            return false;
        name = names.front();
        names.erase(names.begin());
        return true;
    }
    int AskDelete(const wxString&) override { return deleteAnswer; }

public:
    wxString proposed;
};

void Select(CMetabolicProtocolEditorDialog& d, int index)
{
    d.GetProtocolCombo()->SetSelection(index);
    wxCommandEvent event(wxEVT_COMBOBOX, CMetabolicProtocolEditorDialog::ID_PROTOCOL_COMBO);
    d.OnProtocolSelected(event);
}

void Press(CMetabolicProtocolEditorDialog& d, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(&d);
    d.ProcessWindowEvent(event);
}

void ChooseEquipment(CMetabolicProtocolEditorDialog& d, int item)
{
    d.GetEquipmentChoice()->SetSelection(item);
    wxCommandEvent event(wxEVT_CHOICE, CMetabolicProtocolEditorDialog::ID_EQUIPMENT);
    event.SetEventObject(&d);
    d.ProcessWindowEvent(event);
}
} // namespace

TEST_F(ProtocolEditorTest, OpensFromTheMetabolicMenuEditsAStageAndKeepsItOnOk)
{
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const wxMenuItem* item = bar->FindItem(CVgfDocument::ID_METABOLIC_PROTOCOLS);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), "Exercise Protocols...");

    CDialogAnswers answers;
    bool opened = false;
    answers.answers.push_back([&](wxDialog* dialog) {
        auto* editor = dynamic_cast<CMetabolicProtocolEditorDialog*>(dialog);
        if (!editor)
            return static_cast<int>(wxID_CANCEL);
        opened = true;
        EXPECT_EQ(editor->GetProtocols().size(), 21u);
        Select(*editor, 1);   // Bruce
        Press(*editor, CMetabolicProtocolEditorDialog::ID_DUPLICATE);
        EXPECT_EQ(editor->GetCurrentIndex(), 21);
        editor->GetStageTable()->SetCellValue(0, 2, wxS("11"));
        editor->GetMessageField()->SetValue(wxS("Walk\nthen run"));
        return static_cast<int>(wxID_OK);
    });
    answers.answers.push_back(CDialogAnswers::EnterText(wxS("My Bruce")));
    Command(CVgfDocument::ID_METABOLIC_PROTOCOLS);
    ASSERT_TRUE(opened);

    std::vector<CMetabolicProtocol>& list = Module().GetMetabolicProtocols();
    ASSERT_EQ(list.size(), 22u);
    CMetabolicProtocol bruce;
    bruce.CreateBruceProtocol();
    EXPECT_EQ(list[1], bruce);
    const CMetabolicProtocol mine = list[21];
    EXPECT_EQ(mine.m_name, "My Bruce");
    EXPECT_EQ(mine.m_type, 0);
    EXPECT_EQ(mine.m_prestart_message, "Walk\nthen run");
    ASSERT_EQ(mine.m_stages.size(), 10u);
    EXPECT_FLOAT_EQ(mine.m_stages[0].m_param1, 11.0f);
    EXPECT_FLOAT_EQ(mine.m_stages[0].m_param2, 1.7f);

    // Saved with the data file's member and read back: the user's protocol only.
    wxMemoryOutputStream written;
    ASSERT_EQ(Module().WriteMetabolicProtocols(written), 0);
    Module().ResetProtocols();
    ASSERT_EQ(list.size(), 21u);
    wxMemoryInputStream read(written);
    EXPECT_EQ(Module().ReadMetabolicProtocols(read), 0);
    ASSERT_EQ(list.size(), 22u);
    EXPECT_EQ(list[21], mine) << list[21].m_name;

    // A damaged member is refused and the list stays as it was.
    const std::string damaged = "BEGIN_INDIVIDUAL_METABOLIC_PROTOCOL \r\nMETABOLIC_PROTOCOL_NAME^Cut\r\n";
    wxMemoryInputStream cut(damaged.data(), damaged.size());
    EXPECT_NE(Module().ReadMetabolicProtocols(cut), 0);
    ASSERT_EQ(list.size(), 22u);
    EXPECT_EQ(list[21], mine);
}

TEST_F(ProtocolEditorTest, BuiltInsStayReadOnlyAndUserProtocolsFollowTheSavingRules)
{
    auto* d = new CScriptedEditor(m_frame, wxID_ANY, wxS("Exercise Protocols"));
    int index = 4;   // Modified Balke
    d->SetSettings(m_doc.get(), &index);
    EXPECT_FALSE(d->GetDeleteButton()->IsShown());
    EXPECT_EQ(d->GetEquipmentChoice()->GetCount(), 1u);
    EXPECT_EQ(d->GetEquipmentChoice()->GetString(0), "Treadmill");
    EXPECT_EQ(d->GetStageTable()->GetCellValue(7, 3), "3.2");
    d->GetStageTable()->SetCellValue(0, 1, wxS("99"));
    Select(*d, 11);   // Bike 3-20-100
    EXPECT_EQ(d->GetProtocols()[4], CreateBuiltInProtocols()[4]);
    EXPECT_EQ(d->GetStageTable()->GetColLabelValue(2), "Watts");
    EXPECT_EQ(d->GetStageTable()->GetColLabelValue(3), "Rec. RPM");
    EXPECT_EQ(d->GetStageTable()->GetCellValue(0, 3), "");   // no cadence

    // Cancel in the name question still shows the current protocol again.
    Press(*d, CMetabolicProtocolEditorDialog::ID_DUPLICATE);
    EXPECT_EQ(d->proposed, "Bike 3-20-100_copy");
    EXPECT_EQ(d->GetProtocols().size(), 21u);

    d->names = {wxS("Ramp")};
    Press(*d, CMetabolicProtocolEditorDialog::ID_DUPLICATE);
    ASSERT_EQ(d->GetProtocols().size(), 22u);
    EXPECT_EQ(d->GetCurrentIndex(), 21);
    EXPECT_TRUE(d->GetDeleteButton()->IsShown());
    EXPECT_EQ(d->GetEquipmentChoice()->GetCount(), 3u);

    // Treadmill relabels at once; the protocol changes only when saved.
    ChooseEquipment(*d, 0);
    EXPECT_EQ(d->GetStageTable()->GetColLabelValue(2), "Gradient");
    EXPECT_EQ(d->GetRecoveryLabel()->GetLabel(), "Recovery: Gradient = 0: Speed =");
    EXPECT_EQ(d->GetProtocols()[21].m_equipment, 1);
    ChooseEquipment(*d, 1);
    EXPECT_EQ(d->GetRecoveryLabel()->GetLabel(), "Recovery: Watts =");

    // A cadence makes a bike with cadence; a row of two cells is dropped.
    kymGrid* table = d->GetStageTable();
    table->SetCellValue(1, 3, wxS("80"));
    table->SetCellValue(20, 0, wxS("20"));
    table->SetCellValue(20, 1, wxS("60"));
    int shown = -1;
    d->GetSettings(m_doc.get(), &shown);
    EXPECT_EQ(shown, 21);
    const CMetabolicProtocol& ramp = Module().GetMetabolicProtocols()[21];
    EXPECT_EQ(ramp.m_name, "Ramp");
    EXPECT_EQ(ramp.m_equipment, CMetabolicProtocol::BIKE_WITH_CADENCE);
    ASSERT_EQ(ramp.m_stages.size(), 18u);
    EXPECT_FLOAT_EQ(ramp.m_stages[1].m_param2, 80.0f);
    EXPECT_FLOAT_EQ(ramp.m_stages[0].m_param2, -1.0f);

    // Deleting the last protocol makes the one before it current.
    d->deleteAnswer = wxNO;
    Press(*d, CMetabolicProtocolEditorDialog::ID_DELETE);
    EXPECT_EQ(d->GetProtocols().size(), 22u);
    d->deleteAnswer = wxYES;
    Press(*d, CMetabolicProtocolEditorDialog::ID_DELETE);
    EXPECT_EQ(d->GetProtocols().size(), 21u);
    EXPECT_EQ(d->GetCurrentIndex(), 20);
    EXPECT_EQ(d->GetProtocolCombo()->GetCount(), 21u);
    d->Destroy();
}

} // namespace ProtocolEditorDialogTestFile
