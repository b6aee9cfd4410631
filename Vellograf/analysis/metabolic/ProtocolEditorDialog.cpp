/*
 * Moves exercise-test protocols between a working list and the dialog's controls, one protocol at
 * a time. SetSettings fills the list, ShowCurrentProtocol copies the entry at m_cur_protocol_index
 * into the controls, and SaveCurrentProtocol reads them back into that same entry. A handler that
 * switches to another entry therefore has to save before it changes the index and show afterwards.
 * Combo items and m_protocols stay in the same order, so a combo position is also a list index.
 * GetSettings does a last save and hands the list back.
 */
#include "analysis/metabolic/ProtocolEditorDialog.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"
#include "shared/KymGrid.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <cstdlib>

namespace
{
// The equipment names by code; built once.
const wxArrayString& EquipmentNames()
{
    static const wxArrayString names = [] {
        wxArrayString list;
        // wxTRANSLATE only marks the literals for the message catalogue; wxGetTranslation does the
        // lookup when the list is built. The order matters, because a position in this array is
        // used as the equipment code.
        for (const char* name : {wxTRANSLATE("Treadmill"), wxTRANSLATE("Bike"), wxTRANSLATE("Ergometer"),
                                 wxTRANSLATE("None")})
            list.Add(wxGetTranslation(name));
        return list;
    }();
    return names;
}

// The item that names an equipment code: a bike whose stages carry a cadence is a bike.
int EquipmentItem(int equipment)
{
    // BIKE_WITH_CADENCE has no item of its own in the equipment list. SaveCurrentProtocol works
    // the distinction out again from the fourth column of the table.
    if (equipment == CMetabolicProtocol::BIKE_WITH_CADENCE)
        return CMetabolicProtocol::BIKE;
    // A code outside the array falls back to item 0, so both -1 and 7 give Treadmill.
    return equipment >= 0 && equipment < static_cast<int>(EquipmentNames().size()) ? equipment : 0;
}

// Cell text in the user's locale.
wxString CellNumber(double value)
{
    return wxString::Format("%g", value);
}

// The leading number of a cell, 0 when it has none.
double LeadingNumber(const wxString& text)
{
    // Text after the number is ignored: "3 min" gives 3 and "abc" gives 0. The UTF-8 buffer is a
    // temporary that lives only until the end of this statement, so no pointer into it may be
    // kept.
    return std::strtod(text.utf8_str(), nullptr);
}

// True when the whole cell (blanks aside) is a number in the user's locale.
bool WholeNumber(const wxString& text, double& value)
{
    wxString trimmed(text);
    trimmed.Trim(true).Trim(false);
    return !trimmed.empty() && trimmed.ToDouble(&value);
}
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CMetabolicProtocolEditorDialog, wxDialog);

// Only the controls that change what is shown have handlers. Message, baseline, recovery, speed
// units and table cells are simply read when SaveCurrentProtocol runs.
wxBEGIN_EVENT_TABLE(CMetabolicProtocolEditorDialog, wxDialog)
    EVT_COMBOBOX(ID_PROTOCOL_COMBO, CMetabolicProtocolEditorDialog::OnProtocolSelected)
    EVT_BUTTON(ID_DUPLICATE, CMetabolicProtocolEditorDialog::OnDuplicate)
    EVT_BUTTON(ID_DELETE, CMetabolicProtocolEditorDialog::OnDelete)
    EVT_BUTTON(ID_RENAME, CMetabolicProtocolEditorDialog::OnRename)
    EVT_CHOICE(ID_EQUIPMENT, CMetabolicProtocolEditorDialog::OnEquipmentSelected)
wxEND_EVENT_TABLE()

CMetabolicProtocolEditorDialog::CMetabolicProtocolEditorDialog(wxWindow* parent, wxWindowID id,
                                                               const wxString& caption, const wxPoint& pos,
                                                               const wxSize& size, long style)
{
    // Keeps command events from the controls from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, ScaledDialogSize(size), style, wxS("dialog"));
    CreateControls();
    // Takes the minimum size from the sizer and fits the dialog to it, so it has to follow
    // CreateControls, which installs that sizer.
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
}

// Second step for a default-constructed dialog, whose control pointers are null until this has
// run. The size is used as given, whereas the constructor passes it through ScaledDialogSize.
bool CMetabolicProtocolEditorDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                            const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog"));
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

// Builds the rows from top to bottom. The dialog owns the controls as their parent and the top
// sizer owns the nested ones, so nothing here is deleted by hand. Must run before SetSettings,
// which uses the controls without checking them.
void CMetabolicProtocolEditorDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const int border = wxALL | wxALIGN_CENTER_VERTICAL;

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row1, 0, wxALL, 5);
    row1->Add(new wxStaticText(this, wxID_STATIC, _("Current Protocol")), 0, border, 5);
    m_protocol_combo = new wxComboBox(this, ID_PROTOCOL_COMBO, wxEmptyString, wxDefaultPosition,
                                      wxSize(ScaledPixels(220), -1), 0, nullptr, wxCB_READONLY);
    row1->Add(m_protocol_combo, 0, border, 5);
    row1->Add(new wxButton(this, ID_DUPLICATE, _("Duplicate")), 0, border, 5);
    m_delete_button = new wxButton(this, ID_DELETE, _("Delete"));
    row1->Add(m_delete_button, 0, border, 5);
    m_rename_button = new wxButton(this, ID_RENAME, _("Rename"));
    row1->Add(m_rename_button, 0, border, 5);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row2, 0, wxALL, 5);
    row2->Add(new wxStaticText(this, wxID_STATIC, _("Equipment")), 0, border, 5);
    // Initial items only; ShowCurrentProtocol clears and refills this list for the protocol it
    // shows.
    const wxString equipment[] = {_("Treadmill"), _("Bike"), _("Ergometer")};
    m_equipment_choice = new wxChoice(this, ID_EQUIPMENT, wxDefaultPosition, wxDefaultSize, 3, equipment);
    m_equipment_choice->SetSelection(0);
    row2->Add(m_equipment_choice, 0, border, 5);
    m_speed_units_label = new wxStaticText(this, ID_SPEED_UNITS_LABEL, _("Speed Units ="));
    row2->Add(m_speed_units_label, 0, border, 5);
    // The position is the stored value: 0 for mph, 1 for kph.
    const wxString units[] = {_("mph"), _("kph")};
    m_speed_units_choice = new wxChoice(this, ID_SPEED_UNITS, wxDefaultPosition, wxDefaultSize, 2, units);
    row2->Add(m_speed_units_choice, 0, border, 5);

    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row3, 0, wxALL | wxEXPAND, 5);
    row3->Add(new wxStaticText(this, wxID_STATIC, _("Initial Message")), 0, border, 5);
    m_message_textctrl = new wxTextCtrl(this, ID_MESSAGE, wxEmptyString, wxDefaultPosition,
                                        wxSize(-1, ScaledPixels(60)), wxTE_MULTILINE);
    row3->Add(m_message_textctrl, 1, wxALL, 5);

    auto* row4 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row4, 0, wxALL | wxEXPAND, 5);
    row4->Add(new wxStaticText(this, wxID_STATIC, _("Record Baseline for the first")), 0, border, 5);
    m_baseline_spin = new wxSpinCtrl(this, ID_BASELINE, wxS("10"), wxDefaultPosition, wxDefaultSize,
                                     wxSP_ARROW_KEYS, 0, 10000, 10);
    SetFieldWidth(m_baseline_spin, 80);
    row4->Add(m_baseline_spin, 0, border, 5);
    row4->Add(new wxStaticText(this, wxID_STATIC, _("seconds")), 0, border, 5);

    auto* row5 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row5, 0, wxALL | wxEXPAND, 5);
    m_recovery_label = new wxStaticText(this, ID_RECOVERY_LABEL, _("Recovery: Gradient = 0: Speed ="));
    row5->Add(m_recovery_label, 0, border, 5);
    m_recovery_spin = new wxSpinCtrlDouble(this, ID_RECOVERY, wxS("10"), wxDefaultPosition, wxDefaultSize,
                                           wxSP_ARROW_KEYS, 0.0, 10000.0, 10.0, 0.1);
    m_recovery_spin->SetDigits(1);
    SetFieldWidth(m_recovery_spin, 80);
    row5->Add(m_recovery_spin, 0, border, 5);

    m_stage_table = new kymGrid(this, ID_STAGE_TABLE, wxDefaultPosition,
                                wxSize(ScaledPixels(250), ScaledPixels(425)), wxSUNKEN_BORDER | wxWANTS_CHARS);
    // The grid needs its table before rows and columns can be added; SetSettings gives it its real
    // size.
    m_stage_table->CreateGrid(0, 0);
    top->Add(m_stage_table, 1, wxLEFT | wxRIGHT | wxTOP | wxEXPAND, 5);

    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALL | wxEXPAND, 5);
}

// Loads the working copy and shows the entry at *index. A null doc gives an empty list and a null
// index means entry 0; an index outside the list also becomes 0.
void CMetabolicProtocolEditorDialog::SetSettings(CVgfDocument* doc, int* index)
{
    m_protocols = doc ? doc->GetDataModule().GetMetabolicProtocols() : std::vector<CMetabolicProtocol>();
    m_cur_protocol_index = index ? *index : 0;
    m_protocol_combo->Clear();
    // Items are appended in list order, which is what lets the handlers use a combo selection as
    // an index into m_protocols.
    for (const CMetabolicProtocol& protocol : m_protocols)
        m_protocol_combo->Append(protocol.m_name);
    if (!IndexValid(m_cur_protocol_index))
        m_cur_protocol_index = 0;
    if (IndexValid(m_cur_protocol_index))
        m_protocol_combo->SetSelection(m_cur_protocol_index);

    // Adds only the rows that are lacking, so a second call does not make the table longer.
    if (m_stage_table->GetNumberRows() < STAGE_ROWS)
        m_stage_table->AppendRows(STAGE_ROWS - m_stage_table->GetNumberRows());
    m_stage_table->SetNumberCols(4);
    const char* labels[] = {wxTRANSLATE("Stage"), wxTRANSLATE("Elapsed Time(min)"), wxTRANSLATE("Parameter1"),
                            wxTRANSLATE("Parameter2")};
    for (int col = 0; col < 4; ++col)
        m_stage_table->SetColLabelValue(col, wxGetTranslation(labels[col]));
    ShowCurrentProtocol();
}

// Edits still sitting in the controls are saved first, otherwise changes to the protocol on
// display would be lost. Either pointer may be null, and that part is then skipped.
void CMetabolicProtocolEditorDialog::GetSettings(CVgfDocument* doc, int* index)
{
    SaveCurrentProtocol();
    if (doc)
        doc->GetDataModule().GetMetabolicProtocols() = m_protocols;
    if (index)
        *index = m_cur_protocol_index;
}

void CMetabolicProtocolEditorDialog::ShowCurrentProtocol()
{
    // The code below needs an entry to show, so an empty list receives a Bruce protocol. It
    // becomes a normal member of the list and GetSettings will write it back with the rest.
    if (m_protocols.empty())
    {
        CMetabolicProtocol bruce;
        bruce.CreateBruceProtocol();
        m_protocols.push_back(bruce);
        m_protocol_combo->Append(bruce.m_name);
    }
    if (!IndexValid(m_cur_protocol_index))
        m_cur_protocol_index = 0;
    m_protocol_combo->SetSelection(m_cur_protocol_index);
    const CMetabolicProtocol& protocol = m_protocols[static_cast<size_t>(m_cur_protocol_index)];

    m_baseline_spin->SetValue(protocol.m_baseline);
    m_speed_units_choice->SetSelection(protocol.m_speed_units == 1 ? 1 : 0);
    m_recovery_spin->SetValue(protocol.m_recovery);

    // Cells left over from a longer protocol would be read as stages at the next save: after one
    // with 10 stages, one with 7 would gain rows 8 to 10.
    m_stage_table->ClearGrid();
    m_stage_table->SetColLabelValue(0, _("Stage"));
    m_stage_table->SetColLabelValue(1, _("Elapsed Time(min)"));
    SetEquipmentColumns(protocol.m_equipment);

    const wxArrayString& names = EquipmentNames();
    // Type 1 marks a built-in protocol; OnDuplicate gives its copies type 0.
    const bool builtIn = protocol.m_type == 1;
    m_delete_button->Show(!builtIn);
    m_rename_button->Show(!builtIn);
    m_equipment_choice->Clear();
    // A built-in protocol gets a single item, so its selection is 0 whatever the equipment and is
    // not a code. SaveCurrentProtocol and OnEquipmentSelected both leave type 1 alone before they
    // would read it as one.
    if (builtIn)
    {
        m_equipment_choice->Append(names[static_cast<size_t>(EquipmentItem(protocol.m_equipment))]);
        m_equipment_choice->SetSelection(0);
    }
    else
    {
        // For a user protocol the items stand in code order, since SaveCurrentProtocol stores the
        // selected position directly as the equipment code.
        for (size_t i = 0; i < 3; ++i)
            m_equipment_choice->Append(names[i]);
        // A user protocol copied from one without equipment keeps that code.
        if (protocol.m_equipment == CMetabolicProtocol::NO_EQUIPMENT)
            m_equipment_choice->Append(names[CMetabolicProtocol::NO_EQUIPMENT]);
        m_equipment_choice->SetSelection(EquipmentItem(protocol.m_equipment));
    }
    m_stage_table->EnableEditing(!builtIn);

    // Off the treadmill, a negative second parameter means that none was given, and its cell stays
    // blank. A bike stage with 80 shows "80", one with -1 shows nothing.
    const bool treadmill = protocol.m_equipment == CMetabolicProtocol::TREADMILL;
    const size_t rows = std::min(protocol.m_stages.size(), static_cast<size_t>(m_stage_table->GetNumberRows()));
    for (size_t i = 0; i < rows; ++i)
    {
        const ProtocolStage& stage = protocol.m_stages[i];
        const int row = static_cast<int>(i);
        m_stage_table->SetCellValue(row, 0, wxString::Format("%d", stage.m_stage_number));
        m_stage_table->SetCellValue(row, 1, CellNumber(stage.m_time));
        m_stage_table->SetCellValue(row, 2, CellNumber(stage.m_param1));
        if (treadmill || stage.m_param2 >= 0.0f)
            m_stage_table->SetCellValue(row, 3, CellNumber(stage.m_param2));
    }
    m_stage_table->SetRowLabelSize(ScaledPixels(40));
    const int widths[] = {75, 150, 75, 75};
    for (int col = 0; col < 4; ++col)
        m_stage_table->SetColSize(col, ScaledPixels(widths[col]));
    m_message_textctrl->SetValue(protocol.m_prestart_message);
    // Comes after the buttons, labels and columns are set, because the size needed depends on
    // which controls are visible.
    GrowToFit();
    Layout();
}

void CMetabolicProtocolEditorDialog::GrowToFit()
{
    // Shown again, Delete and Rename must not fall off the dialog's right edge.
    const wxSize need = GetSizer()->ComputeFittingClientSize(this);
    const wxSize have = GetClientSize();
    // Each direction grows on its own: with 400 x 700 available and 460 x 650 needed, the client
    // area becomes 460 x 700.
    if (need.x > have.x || need.y > have.y)
    {
        SetMinClientSize(need);
        SetClientSize(wxSize(std::max(need.x, have.x), std::max(need.y, have.y)));
    }
}

// Writes the controls into the entry at m_cur_protocol_index, so it must run while they still show
// that entry. Does nothing for an empty list or a built-in protocol; whatever was typed into the
// fields of a built-in one is dropped at the next show.
void CMetabolicProtocolEditorDialog::SaveCurrentProtocol()
{
    if (!IndexValid(m_cur_protocol_index))
        m_cur_protocol_index = 0;
    if (!IndexValid(m_cur_protocol_index))
        return;
    CMetabolicProtocol& protocol = m_protocols[static_cast<size_t>(m_cur_protocol_index)];
    if (protocol.m_type == 1)
        return;
    protocol.m_prestart_message = m_message_textctrl->GetValue();
    // GetSelection gives -1 when nothing is selected; max turns that into code 0.
    protocol.m_equipment = std::max(0, m_equipment_choice->GetSelection());
    protocol.m_speed_units = std::max(0, m_speed_units_choice->GetSelection());
    protocol.m_recovery = m_recovery_spin->GetValue();
    protocol.m_baseline = m_baseline_spin->GetValue();
    // The stages are rebuilt from the table, so clearing a row's cells is how a stage is removed.
    protocol.m_stages.clear();
    for (int row = 0; row < m_stage_table->GetNumberRows(); ++row)
    {
        const wxString number = m_stage_table->GetCellValue(row, 0);
        const wxString time = m_stage_table->GetCellValue(row, 1);
        const wxString first = m_stage_table->GetCellValue(row, 2);
        // A stage needs its number, time and first parameter. Incomplete rows are skipped and the
        // gap closes: with rows 1 and 3 filled, two stages are stored, and they appear in rows 1
        // and 2 when next shown.
        if (number.empty() || time.empty() || first.empty())
            continue;
        ProtocolStage stage;
        stage.m_stage_number = static_cast<int>(std::strtol(number.utf8_str(), nullptr, 10));
        stage.m_time = static_cast<float>(LeadingNumber(time));
        stage.m_param1 = static_cast<float>(LeadingNumber(first));
        double second = 0.0;
        // The fourth cell is optional and counts only if it is a number throughout; otherwise -1
        // is stored. On a bike, one such number is enough to change the whole protocol's code:
        // cells "60" and "" give parameters 60 and -1 with BIKE_WITH_CADENCE. With no number in
        // the column, the code stays BIKE.
        if (WholeNumber(m_stage_table->GetCellValue(row, 3), second))
        {
            stage.m_param2 = static_cast<float>(second);
            if (protocol.m_equipment == CMetabolicProtocol::BIKE)
                protocol.m_equipment = CMetabolicProtocol::BIKE_WITH_CADENCE;
        }
        else
            stage.m_param2 = -1.0f;
        protocol.m_stages.push_back(stage);
    }
}

// Adapts labels and visibility to an equipment code without touching cell values or the stored
// protocol. The settings for equipment that is neither treadmill nor bike come first, and the
// branches below override them.
void CMetabolicProtocolEditorDialog::SetEquipmentColumns(int equipment)
{
    m_speed_units_label->Hide();
    // A hidden choice keeps its selection, and SaveCurrentProtocol still stores it.
    m_speed_units_choice->Hide();
    m_stage_table->SetColLabelValue(2, _("Watts"));
    m_stage_table->SetColLabelValue(3, _("-"));
    m_recovery_label->SetLabel(_("Recovery: Watts ="));
    if (equipment == CMetabolicProtocol::TREADMILL)
    {
        m_stage_table->SetColLabelValue(2, _("Gradient"));
        m_stage_table->SetColLabelValue(3, _("Speed"));
        m_recovery_label->SetLabel(_("Recovery: Gradient = 0: Speed ="));
        m_speed_units_label->Show();
        m_speed_units_choice->Show();
    }
    else if (equipment == CMetabolicProtocol::BIKE || equipment == CMetabolicProtocol::BIKE_WITH_CADENCE)
        m_stage_table->SetColLabelValue(3, _("Rec. RPM"));
    GrowToFit();
    // GrowToFit does not resize a dialog that is already large enough, so the rows are laid out
    // here in any case after labels and visibility changed.
    Layout();
}

void CMetabolicProtocolEditorDialog::OnProtocolSelected(wxCommandEvent&)
{
    // The controls still hold the previous protocol and the index still points to it; taking the
    // new index first would write those values into the wrong entry.
    SaveCurrentProtocol();
    m_cur_protocol_index = m_protocol_combo->GetSelection();
    ShowCurrentProtocol();
}

void CMetabolicProtocolEditorDialog::OnDuplicate(wxCommandEvent&)
{
    // Saving first puts pending edits into the source, so the copy includes them.
    SaveCurrentProtocol();
    m_cur_protocol_index = m_protocol_combo->GetSelection();
    if (IndexValid(m_cur_protocol_index))
    {
        // A copy by value, since push_back may move the vector's elements and leave a reference
        // dangling.
        CMetabolicProtocol copy = m_protocols[static_cast<size_t>(m_cur_protocol_index)];
        wxString name;
        if (AskProtocolName(_("Duplicate Protocol Dialog"), copy.m_name + _("_copy"), name))
        {
            copy.m_name = name;
            // Makes the copy editable even when its source is built in.
            copy.m_type = 0;
            m_protocols.push_back(copy);
            m_protocol_combo->Append(name);
            m_cur_protocol_index = static_cast<int>(m_protocols.size()) - 1;
        }
    }
    // Also runs after a cancelled prompt, when it redraws the same protocol from the values just
    // saved.
    ShowCurrentProtocol();
}

void CMetabolicProtocolEditorDialog::OnDelete(wxCommandEvent&)
{
    const int selection = m_protocol_combo->GetSelection();
    if (!IndexValid(selection))
        return;
    const wxString question =
        wxString::Format(_("Delete Protocol %s?"), m_protocols[static_cast<size_t>(selection)].m_name);
    // No and Cancel both leave the list as it is.
    if (AskDelete(question) != wxYES)
        return;
    // List and combo lose the same position, which keeps their indexes matched. There is no save
    // beforehand, as the edits in the controls belong to the protocol being removed.
    m_protocols.erase(m_protocols.begin() + selection);
    m_protocol_combo->Delete(static_cast<unsigned>(selection));
    // Selects the entry that moved into the gap, or the new last one: deleting position 2 of three
    // gives min(2, 1) = 1. Deleting the only entry gives -1, and ShowCurrentProtocol then adds a
    // Bruce protocol and goes to 0.
    m_cur_protocol_index = std::min(selection, static_cast<int>(m_protocols.size()) - 1);
    ShowCurrentProtocol();
}

void CMetabolicProtocolEditorDialog::OnRename(wxCommandEvent&)
{
    const int selection = m_protocol_combo->GetSelection();
    if (!IndexValid(selection))
        return;
    CMetabolicProtocol& protocol = m_protocols[static_cast<size_t>(selection)];
    wxString name;
    if (!AskProtocolName(_("Rename Protocol Dialog"), protocol.m_name, name))
        return;
    // Only the name changes, so the other controls are neither saved nor redrawn and pending edits
    // stay in them.
    protocol.m_name = name;
    m_protocol_combo->SetString(static_cast<unsigned>(selection), name);
    m_protocol_combo->SetSelection(selection);
}

void CMetabolicProtocolEditorDialog::OnEquipmentSelected(wxCommandEvent&)
{
    if (!IndexValid(m_cur_protocol_index))
        m_cur_protocol_index = 0;
    // Only the display changes here; the protocol receives its new equipment code at the next
    // SaveCurrentProtocol.
    if (IndexValid(m_cur_protocol_index) && m_protocols[static_cast<size_t>(m_cur_protocol_index)].m_type != 1)
        SetEquipmentColumns(m_equipment_choice->GetSelection());
}

bool CMetabolicProtocolEditorDialog::AskProtocolName(const wxString& caption, const wxString& initial,
                                                     wxString& name)
{
    wxTextEntryDialog dialog(this, _("Protocol Name"), caption, initial, wxOK | wxCANCEL | wxCENTRE);
    // On cancel, name is left untouched.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    name = dialog.GetValue();
    return true;
}

int CMetabolicProtocolEditorDialog::AskDelete(const wxString& question)
{
    // The question serves as both message and window title.
    return wxMessageBox(question, question, wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
}
