/*
 * Builds the common part of the input-mode dialogs and carries the edits between the list, the
 * controls and m_modes. CreateFrame must come first, because it creates the list box that
 * SetWorkingList fills. The handlers share m_current, the index of the mode the controls stand
 * for: they change m_modes and m_current, then RefillModeList rebuilds the list and shows the mode
 * again. The derived class only translates between one mode and its controls, through
 * ShowParameters and StoreParameters.
 */
#include "inputmodes/InputManagerFrame.h"

#include "channels/ChannelUnitsSettings.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

// Abstract run-time class information: the class cannot be created by name, since the parameter
// hooks are pure virtual.
wxIMPLEMENT_ABSTRACT_CLASS(CInputManagerFrame, wxDialog);

// A derived dialog without an event table of its own, such as CInputManagerKQW, inherits these
// entries.
wxBEGIN_EVENT_TABLE(CInputManagerFrame, wxDialog)
    EVT_COMBOBOX(CInputManagerFrame::ID_MODE_LIST, CInputManagerFrame::OnModeSelected)
    EVT_BUTTON(CInputManagerFrame::ID_RENAME, CInputManagerFrame::OnRenameMode)
    EVT_BUTTON(CInputManagerFrame::ID_NEW, CInputManagerFrame::OnNewMode)
    EVT_BUTTON(CInputManagerFrame::ID_DELETE, CInputManagerFrame::OnDeleteMode)
    EVT_BUTTON(CInputManagerFrame::ID_SAVE, CInputManagerFrame::OnSaveMode)
wxEND_EVENT_TABLE()

bool CInputManagerFrame::CreateFrame(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style, long modeListStyle)
{
    // Keeps command events of the controls from travelling on to the dialog's parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog")))
        return false;

    m_top = new wxBoxSizer(wxVERTICAL);
    auto* modeRow = new wxBoxSizer(wxHORIZONTAL);
    m_top->Add(modeRow, 0, wxALIGN_LEFT | wxALL, 5);
    modeRow->Add(new wxStaticText(this, wxID_STATIC, _("Current Mode :")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_mode_list = new wxComboBox(this, ID_MODE_LIST, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 modeListStyle);
    modeRow->Add(m_mode_list, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    m_top->Add(buttons, 0, wxGROW | wxALL, 5);
    buttons->Add(new wxButton(this, ID_RENAME, _("Rename"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_NEW, _("New"), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT), 0,
                 wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_DELETE, _("Delete")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, ID_SAVE, _("Save")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* grid = new wxFlexGridSizer(0, 3, 0, 0);
    m_top->Add(grid, 0, wxGROW | wxALL, 5);
    // A virtual call into the derived class, so CreateFrame may run from a derived constructor but
    // not from a constructor of this class. The grid has three columns: a row that adds fewer than
    // three items would shift the rows after it.
    CreateParameterRows(*grid);

    auto* standard = new wxStdDialogButtonSizer;
    standard->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    standard->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    standard->Realize();
    m_top->Add(standard, 0, wxGROW | wxALL, 5);

    SetSizer(m_top);
    // Fits the dialog to its contents and makes that the minimum size, so the size passed in gives
    // way to what the controls need.
    m_top->SetSizeHints(this);
    Centre();
    return true;
}

// Copies the modes, so the caller's list stays as it is. A current index outside the list ends as
// -1 with nothing selected.
void CInputManagerFrame::SetWorkingList(const std::vector<CChannelMode>& modes, int current)
{
    m_modes = modes;
    m_current = current;
    RefillModeList();
}

int CInputManagerFrame::SelectedIndex() const
{
    return m_mode_list ? m_mode_list->GetSelection() : -1;
}

void CInputManagerFrame::GetInputModes(CChannelUnitsSettings& channel, CChannelUnitsSettings& source)
{
    // The controls are stored before the list is handed over; otherwise the last edits of the
    // shown mode would be missing from both copies.
    m_current = SelectedIndex();
    StoreMode(m_current);
    // The hardware copy is the device's: it takes the modes when the mode is applied.
    source.SetModes(m_modes, false);
    channel.SetModes(m_modes, false);
    channel.SetModeIndex(m_current);
}

// The reference is to the live working list, which later edits in the dialog change.
const std::vector<CChannelMode>& CInputManagerFrame::GetModeList()
{
    m_current = SelectedIndex();
    StoreMode(m_current);
    return m_modes;
}

// The controls are reloaded from the stored mode, so values not yet stored by StoreMode are
// replaced.
void CInputManagerFrame::RefillModeList()
{
    m_mode_list->Clear();
    for (CChannelMode& mode : m_modes)
    {
        // Leading blanks are cut from the working copy itself, so the shortened name also reaches
        // the channel.
        mode.m_name.Trim(false);
        m_mode_list->Append(mode.m_name);
    }
    m_mode_list->SetSelection(IsInList(m_current) ? m_current : wxNOT_FOUND);
    if (!IsInList(m_current))
        m_mode_list->SetValue(wxEmptyString);
    // Selecting an entry from code sends no selection event, so the mode has to be shown
    // explicitly.
    ShowMode(m_current);
}

void CInputManagerFrame::ShowMode(int index)
{
    // When the mode cannot be shown, m_current keeps its value. The list selection is not moved
    // here: RefillModeList and OnModeSelected have set it before they call.
    if (IsInList(index) && !ShowParameters(m_modes[static_cast<size_t>(index)], index))
        return;
    m_current = SelectedIndex();
}

void CInputManagerFrame::StoreMode(int index)
{
    if (IsInList(index))
        StoreParameters(m_modes[static_cast<size_t>(index)], index);
}

void CInputManagerFrame::OnModeSelected(wxCommandEvent&)
{
    // The controls still hold the mode that was left, and m_current still names it. Going from
    // mode 2 to mode 5, the values are stored in 2 first; reading the selection earlier would
    // write them into 5.
    StoreMode(m_current);
    m_current = SelectedIndex();
    ShowMode(m_current);
}

bool CInputManagerFrame::AskName(const wxString& message, const wxString& caption, const wxString& initial,
                                 wxString& name)
{
    wxTextEntryDialog prompt(this, message, caption, initial, wxTextEntryDialogStyle | wxCENTRE);
    if (prompt.ShowModal() != wxID_OK)
        return false;
    // A name of blanks alone counts as empty. Duplicate names are accepted, as modes are addressed
    // by position.
    const wxString typed = wxString(prompt.GetValue()).Trim(true).Trim(false);
    if (typed.empty())
    {
        wxMessageBox(_("An input mode needs a name: nothing was changed."), caption, wxOK | wxICON_ERROR, this);
        return false;
    }
    name = typed;
    return true;
}

void CInputManagerFrame::OnRenameMode(wxCommandEvent&)
{
    m_current = SelectedIndex();
    if (!IsInList(m_current))
        return;
    // A cancelled prompt keeps the name.
    wxString name;
    if (!AskName(_("Rename input mode to:"), _("Rename Input Mode"), m_mode_list->GetString(m_current), name))
        return;
    m_modes[static_cast<size_t>(m_current)].m_name = name;
    RefillModeList();
}

void CInputManagerFrame::OnNewMode(wxCommandEvent&)
{
    if (!IsInList(m_current))
    {
        wxMessageBox(_("Choose the input mode the new one starts from: there is none to copy."),
                     _("Create Input Mode"), wxOK | wxICON_ERROR, this);
        return;
    }
    // The copy is the stored mode, without unsaved changes of the controls.
    CChannelMode copy = m_modes[static_cast<size_t>(m_current)];
    wxString name;
    if (!AskName(_("Name of Input Mode:"), _("Create Input Mode"), _("new mode"), name))
        return;
    copy.m_name = name;
    // Added at the end, so the existing modes keep their positions, which decide in the derived
    // dialogs which modes are pinned. With 21 modes the copy gets index 21.
    m_modes.push_back(copy);
    m_current = static_cast<int>(m_modes.size()) - 1;
    RefillModeList();
}

void CInputManagerFrame::OnDeleteMode(wxCommandEvent&)
{
    m_current = SelectedIndex();
    if (!IsInList(m_current))
        return;
    const wxString question =
        wxString::Format(_("Are you sure you want to delete %s?"), m_modes[static_cast<size_t>(m_current)].m_name);
    if (wxMessageBox(question, _("Delete Input Mode"), wxYES_NO | wxCANCEL | wxICON_QUESTION, this) != wxYES)
        return;
    m_modes.erase(m_modes.begin() + m_current);
    // The mode before the deleted one is shown next: deleting 3 selects 2, deleting 0 selects the
    // new 0, and deleting the only mode leaves -1.
    --m_current;
    if (m_current < 0 && !m_modes.empty())
        m_current = 0;
    RefillModeList();
}

// Saves into the working copy only; the channel is not touched here.
void CInputManagerFrame::OnSaveMode(wxCommandEvent&)
{
    m_current = SelectedIndex();
    StoreMode(m_current);
}
