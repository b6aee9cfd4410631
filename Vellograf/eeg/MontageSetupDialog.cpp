/*
 * Lets the user choose, edit, rename and duplicate montages and pick the EEG reference channel.
 * EditMontages drives it: SetSettings copies the list in, the event handlers work on that copy,
 * and after OK GetSettings hands it back for the data module to take over. The sheet shows the
 * montage at m_current, and its edits reach the list through SaveCurrentMontage, which therefore
 * has to run before m_current changes or the sheet is refilled. Items of the montage box and
 * entries of m_montages share their indices.
 */
#include "eeg/MontageSetupDialog.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "document/VgfDocument.h"
#include "eeg/EEGSettings.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include <map>

namespace
{
// The electrode cells: a list to pick from that takes typed names too. The key
// that starts the editing is the name's first character, not lost.
class CElectrodeCellEditor : public wxGridCellChoiceEditor
{
public:
    // The `true` lets the cell accept text that is not among the choices.
    explicit CElectrodeCellEditor(const wxArrayString& choices) : wxGridCellChoiceEditor(choices, true) {}
    CElectrodeCellEditor(const CElectrodeCellEditor&) = default;
    // The inherited Clone would make a plain choice editor and lose the StartingKey below.
    wxGridCellEditor* Clone() const override { return new CElectrodeCellEditor(*this); }
    void StartingKey(wxKeyEvent& event) override
    {
        const wxChar typed = event.GetUnicodeKey();
        if (typed != WXK_NONE && wxIsprint(typed) && Combo())
        {
            // The character replaces the cell's old text, and the cursor goes behind it so that
            // the next key appends instead of overwriting.
            Combo()->SetValue(wxString(typed));
            Combo()->SetInsertionPointEnd();
            return;
        }
        event.Skip();
    }
};
} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CMontageSetupDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CMontageSetupDialog, wxDialog)
    EVT_COMBOBOX(CMontageSetupDialog::ID_MONTAGE, CMontageSetupDialog::OnMontageSelected)
    EVT_BUTTON(CMontageSetupDialog::ID_RENAME, CMontageSetupDialog::OnRename)
    EVT_BUTTON(CMontageSetupDialog::ID_DUPLICATE, CMontageSetupDialog::OnDuplicate)
wxEND_EVENT_TABLE()

CMontageSetupDialog::CMontageSetupDialog()
{
    Init();
}

CMontageSetupDialog::CMontageSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                         const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

wxString CMontageSetupDialog::DefaultTitle()
{
    return _("Montage") + wxS(" ") + _("Setup Dialog");
}

bool CMontageSetupDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    // Keeps the controls' command events from travelling on to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog")))
        return false;
    CreateControls();
    // Fit sets the size from the controls, so the size passed in is no more than a starting value.
    if (GetSizer())
        GetSizer()->Fit(this);
    Centre(wxBOTH);
    return true;
}

void CMontageSetupDialog::Init()
{
    m_montages.clear();
    m_current = 0;
    m_document = nullptr;
    m_cz_channel = -1;
    m_reference_channel = -1;
}

void CMontageSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    const int centred = wxALIGN_CENTER_VERTICAL | wxALL;

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row1, 0, 0, 0);
    m_montage_box = new wxComboBox(this, ID_MONTAGE, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                   wxCB_DROPDOWN);
    row1->Add(m_montage_box, 1, centred, 5);
    m_rename = new wxButton(this, ID_RENAME, _("Rename"));
    row1->Add(m_rename, 0, centred, 5);
    row1->Add(new wxButton(this, ID_DUPLICATE, _("Duplicate")), 0, centred, 5);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row2, 0, wxALL, 5);
    row2->Add(new wxStaticText(this, wxID_STATIC, _("Reference Channel:")), 0, centred, 5);
    // Wide enough for "label:title" of an EEG input.
    m_reference = new wxChoice(this, ID_REFERENCE, wxDefaultPosition, wxSize(ScaledPixels(200), -1));
    row2->Add(m_reference, 1, centred, 5);

    auto* row3 = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row3, 0, wxALL, 5);
    row3->Add(new wxStaticText(this, wxID_STATIC, _("Yaxis range")), 0, centred, 5);
    m_range = new wxSpinCtrlDouble(this, ID_RANGE, wxS("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0.0,
                                   10000.0, 0.0, 0.1);
    m_range->SetDigits(3);
    row3->Add(m_range, 0, centred, 5);
    m_units = new wxStaticText(this, ID_UNITS, _("Units"));
    row3->Add(m_units, 0, centred, 5);

    m_sheet = new wxGrid(this, ID_SHEET, wxDefaultPosition, wxSize(ScaledPixels(250), -1), wxSUNKEN_BORDER);
    // These rows serve to measure the sheet: its minimum size is taken from them below, and
    // UpdateSheet later sets the row count to suit the montage.
    m_sheet->CreateGrid(21, 2);
    m_sheet->SetColLabelValue(0, _("Active Electrode"));
    m_sheet->SetColLabelValue(1, _("Reference Electrode"));
    m_sheet->AutoSize();
    // Read after AutoSize, so neither column can be dragged narrower than the first one's fitted
    // width.
    m_sheet->SetColMinimalAcceptableWidth(m_sheet->GetColSize(0));
    const wxSize extent = m_sheet->GetVirtualSize() + wxSize(20, 20);
    m_sheet->SetMinSize(extent);
    m_sheet->SetSize(extent);
    top->Add(m_sheet, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void CMontageSetupDialog::SetSettings(const CEEGMontageList& montages, int current, CVgfDocument* document)
{
    // With a null document both numbers stay -1 and the title map stays empty, so the reference
    // list has no items.
    m_document = document;
    m_cz_channel = -1;
    m_reference_channel = -1;
    if (m_document)
        m_document->GetDataModule().FindEEGReferenceChannels(m_cz_channel, m_reference_channel);

    m_reference->Clear();
    // Runs parallel to the items of m_reference: entry i is the channel number of item i. The two
    // must be cleared and filled together.
    m_reference_numbers.clear();
    std::map<int, wxString> titles;
    if (m_document)
        m_document->GetChannelTitleMap(titles);

    m_montages = montages;
    // An index outside the list falls back to the first montage: 7 in a list of five becomes 0.
    m_current = current >= 0 && static_cast<size_t>(current) < m_montages.size() ? current : 0;
    m_montage_box->Clear();
    for (const CEEGMontage& montage : m_montages)
        m_montage_box->Append(montage.m_name);
    if (HasCurrent())
        m_montage_box->SetSelection(m_current);
    UpdateSheet();

    m_electrodes.Clear();
    int referenceItem = wxNOT_FOUND;
    int czItem = wxNOT_FOUND;
    // The map runs in ascending channel number, which sets the order of the items. m_document can
    // be used unchecked here, since the map has entries only when there is a document.
    for (const auto& [number, title] : titles)
    {
        CDisplayChannel* channel = m_document->FindDsplChannelByMappedIndex(number);
        wxString text = title;
        // A channel without settings is still offered as a reference, by its title alone, but adds
        // no electrode name for the cells.
        if (channel && channel->GetSettings())
        {
            const wxString& label = channel->GetSettings()->GetLabel();
            m_electrodes.Add(label);
            text = label + wxS(":") + title;
        }
        const int item = m_reference->Append(text);
        m_reference_numbers.push_back(number);
        if (number == m_reference_channel && referenceItem == wxNOT_FOUND)
            referenceItem = item;
        if (number == m_cz_channel && czItem == wxNOT_FOUND)
            czItem = item;
    }
    m_electrodes.Add(wxS("Gnd"));
    // Picking the blank empties a cell: SaveCurrentMontage trims it to nothing and leaves that row
    // out.
    m_electrodes.Add(wxS(" "));

    // The cells offer the electrodes and take any other name typed.
    for (int col = 0; col < 2; ++col)
    {
        // The grid takes over the attribute and the attribute its editor, so neither is deleted
        // here. Each column gets its own pair.
        auto* attr = new wxGridCellAttr;
        attr->SetEditor(new CElectrodeCellEditor(m_electrodes));
        m_sheet->SetColAttr(col, attr);
    }

    // The reference channel found by the data module wins, then Cz; with neither in the list
    // nothing is selected.
    m_reference->SetSelection(referenceItem != wxNOT_FOUND ? referenceItem : czItem);
    GetSizer()->Fit(this);
    Refresh();
}

void CMontageSetupDialog::UpdateSheet()
{
    if (m_montages.empty())
        return;
    if (!HasCurrent())
        m_current = 0;
    const CEEGMontage& montage = m_montages[static_cast<size_t>(m_current)];
    m_range->SetValue(montage.m_yaxis_range);

    const int traces = static_cast<int>(montage.m_channels.size());
    // A user montage gets at least USER_ROWS rows, so that there are empty ones to type new traces
    // into; a built-in one shows exactly its traces.
    const int rows = montage.IsUserMontage() && traces < USER_ROWS ? USER_ROWS : traces;
    // An open editor has to go before rows are deleted or refilled. Text it still writes to its
    // cell is overwritten by the loop below, so callers that want to keep it save first.
    if (m_sheet->IsCellEditControlShown())
        m_sheet->DisableCellEditControl();
    if (m_sheet->GetNumberRows() > rows)
        m_sheet->DeleteRows(rows, m_sheet->GetNumberRows() - rows);
    else if (m_sheet->GetNumberRows() < rows)
        m_sheet->AppendRows(rows - m_sheet->GetNumberRows());
    // Rows beyond the traces are blanked explicitly, as they may still hold the names of the
    // montage shown before.
    for (int row = 0; row < rows; ++row)
    {
        const bool filled = row < traces;
        const CMontageChannelData* trace = filled ? &montage.m_channels[static_cast<size_t>(row)] : nullptr;
        m_sheet->SetCellValue(row, 0, trace ? trace->m_active_electrode : wxString());
        m_sheet->SetCellValue(row, 1, trace ? trace->m_reference_electrode : wxString());
    }
    m_rename->Enable(montage.IsUserMontage());
    Layout();
    Refresh();
}

// Moves the range and the sheet into the montage at m_current, which must still be the one on
// display.
void CMontageSetupDialog::SaveCurrentMontage()
{
    if (m_montages.empty() || !HasCurrent())
        return;
    // A cell still being typed in counts.
    if (m_sheet->IsCellEditControlShown())
        m_sheet->SaveEditControlValue();
    CEEGMontage& montage = m_montages[static_cast<size_t>(m_current)];
    // Stored ahead of the type check, so the range of a built-in montage can be changed too.
    montage.m_yaxis_range = m_range->GetValue();
    // Built-in montages keep their electrodes whatever the sheet shows.
    if (!montage.IsUserMontage())
        return;
    // The traces are rebuilt from the names alone, so anything else the old entries held is gone;
    // EditMontages gets bound channels back from the data module.
    montage.m_channels.clear();
    for (int row = 0; row < m_sheet->GetNumberRows(); ++row)
    {
        wxString active = m_sheet->GetCellValue(row, 0);
        wxString reference = m_sheet->GetCellValue(row, 1);
        active.Trim(true).Trim(false);
        reference.Trim(true).Trim(false);
        // A row needs both names, and gaps close up: C3/Cz, C4/blank, O1/Cz leaves two traces,
        // C3/Cz and O1/Cz.
        if (!active.empty() && !reference.empty())
            montage.m_channels.emplace_back(active, reference);
    }
}

void CMontageSetupDialog::OnMontageSelected(wxCommandEvent&)
{
    // Must come before m_current moves, or the old sheet would be stored in the newly chosen
    // montage.
    SaveCurrentMontage();
    const int selection = m_montage_box->GetSelection();
    if (selection != wxNOT_FOUND)
        m_current = selection;
    UpdateSheet();
}

void CMontageSetupDialog::OnRename(wxCommandEvent&)
{
    if (!HasCurrent() || !m_montages[static_cast<size_t>(m_current)].IsUserMontage())
        return;
    CEEGMontage& montage = m_montages[static_cast<size_t>(m_current)];
    wxTextEntryDialog dialog(this, _("Rename Montage"), _("Create New Montage Dialog"), montage.m_name,
                             wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    montage.m_name = dialog.GetValue();
    // The box keeps its own copy of the name. Selecting the item again brings the new text into
    // the edit field.
    m_montage_box->SetString(static_cast<unsigned int>(m_current), montage.m_name);
    m_montage_box->SetSelection(m_current);
}

void CMontageSetupDialog::OnDuplicate(wxCommandEvent&)
{
    if (m_montages.empty() || !HasCurrent())
        return;
    // Brings unsaved edits into the copy. They also stay in the original, even when the name
    // prompt is cancelled.
    SaveCurrentMontage();
    // A copy by value, since the push_back below may move the list's elements and leave a
    // reference dangling.
    CEEGMontage copy = m_montages[static_cast<size_t>(m_current)];
    copy.m_name += wxS(" ") + _("Copy");
    wxTextEntryDialog dialog(this, _("Name of New Montage"), _("Create New Montage Dialog"), copy.m_name,
                             wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    copy.m_name = dialog.GetValue();
    // Whatever it was copied from, the new montage can be edited and renamed.
    copy.m_type = CEEGMontage::TYPE_USER;
    m_montages.push_back(copy);
    // With five montages before, the copy gets index 5, which is also the position of the item
    // appended to the box.
    m_current = static_cast<int>(m_montages.size()) - 1;
    m_montage_box->Append(copy.m_name);
    m_montage_box->SetSelection(m_current);
    UpdateSheet();
}

void CMontageSetupDialog::GetSettings(CEEGMontageList& montages, int& current)
{
    // Takes in the edits made since the last change of montage, including a cell still open.
    SaveCurrentMontage();
    int reference = -1;
    const int item = m_reference->GetSelection();
    if (item != wxNOT_FOUND && static_cast<size_t>(item) < m_reference_numbers.size())
    {
        const int number = m_reference_numbers[static_cast<size_t>(item)];
        // Cz is where "Ref" goes without a choice: no number needed.
        reference = number == m_cz_channel ? -1 : number;
    }
    // The reference leaves through this global and not through the parameters, so a call changes
    // more than its two results.
    g_eeg_reference_channel = reference;
    montages = m_montages;
    current = m_current;
}

bool CMontageSetupDialog::EditMontages(wxWindow* parent, CVgfDocument& document, CEEGMontageList& montages,
                                       int& current)
{
    CMontageSetupDialog dialog(parent);
    dialog.SetSettings(montages, current, &document);
    // The dialog has worked on its own copy, so Cancel leaves the caller's list, the index and the
    // global reference as they were.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    dialog.GetSettings(montages, current);
    CDataModule& module = document.GetDataModule();
    // The list goes first, because the index counts within the new list.
    module.SetMontages(montages);
    module.SetCurrentMontage(current);
    // The caller's copy carries the channels the data module bound.
    montages = module.GetMontages();
    // Read back as well, so that the caller holds the index the module really uses.
    current = module.GetCurrentMontage();
    return true;
}
