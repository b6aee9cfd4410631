/*
 * Lets the user reorder a list of device names with Up and Down buttons. The caller's array is the
 * one true order: a move changes it at once, and the list box is then refilled from it. The array
 * is not copied, so it must outlive the dialog's use of it.
 */
#include "shared/HardwareSelDlg.h"

#include "shared/SetupDialogBase.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CHardwareSelDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CHardwareSelDlg, wxDialog)
    EVT_BUTTON(CHardwareSelDlg::ID_UP, CHardwareSelDlg::OnUp)
    EVT_BUTTON(CHardwareSelDlg::ID_DOWN, CHardwareSelDlg::OnDown)
    EVT_MOUSEWHEEL(CHardwareSelDlg::OnMouseWheel)
wxEND_EVENT_TABLE()

CHardwareSelDlg::CHardwareSelDlg()
{
    Init();
}

CHardwareSelDlg::CHardwareSelDlg(wxWindow* parent, wxArrayString* devices, wxWindowID id, const wxString& caption,
                                 const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    // The size is scaled here; Create passes on the size it is given.
    Create(parent, devices, id, caption, pos, ScaledDialogSize(size), style);
}

bool CHardwareSelDlg::Create(wxWindow* parent, wxArrayString* devices, wxWindowID id, const wxString& caption,
                             const wxPoint& pos, const wxSize& size, long style)
{
    m_devices = devices;
    // The controls are made through the callback during this call, so the list box exists by the
    // time FillList needs it.
    if (!CSetupDialogBase::CreateDialogWindow(*this, parent, id, caption, pos, size, style,
                                              [this] { CreateControls(); }))
        return false;
    FillList();
    return true;
}

void CHardwareSelDlg::Init()
{
    m_devices = nullptr;
    m_list = nullptr;
}

void CHardwareSelDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC, _("Choose Hardware Order")), 0, wxALL, 5);
    m_list = new wxListBox(this, ID_LIST, wxDefaultPosition, wxSize(ScaledPixels(250), ScaledPixels(100)), 0,
                           nullptr, wxLB_SINGLE);
    top->Add(m_list, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    row->Add(new wxButton(this, ID_UP, _("Up")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    row->Add(new wxButton(this, ID_DOWN, _("Down")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

void CHardwareSelDlg::FillList()
{
    m_list->Clear();
    // Without an array the list stays empty, and MoveSelectedItem does nothing.
    if (m_devices)
        m_list->Append(*m_devices);
}

void CHardwareSelDlg::MoveSelectedItem(bool up)
{
    const int selected = m_list->GetSelection();
    // The selection is an index into the list box, so it is checked against the array before it is
    // used there.
    if (!m_devices || selected == wxNOT_FOUND || selected >= static_cast<int>(m_devices->GetCount()))
        return;
    const size_t from = static_cast<size_t>(selected);
    // The first item cannot go up nor the last one down.
    if (up ? from == 0 : from + 1 >= m_devices->GetCount())
        return;
    const size_t to = up ? from - 1 : from + 1;
    // A copy, since the array's own element is gone after RemoveAt.
    const wxString text = (*m_devices)[from];
    // The target index also holds after the removal: moving B down in A, B, C (from 1 to 2) leaves
    // A, C, and inserting at 2 gives A, C, B.
    m_devices->RemoveAt(from);
    m_devices->Insert(text, to);
    FillList();
}

void CHardwareSelDlg::OnUp(wxCommandEvent&)
{
    MoveSelectedItem(true);
}

void CHardwareSelDlg::OnDown(wxCommandEvent&)
{
    MoveSelectedItem(false);
}

void CHardwareSelDlg::OnMouseWheel(wxMouseEvent& event)
{
    const int count = static_cast<int>(m_list->GetCount());
    const int selected = m_list->GetSelection();
    // Turning the wheel down moves the selection one item on, from no selection to the first item,
    // and stops at the last.
    if (event.GetWheelRotation() < 0)
    {
        if (selected == wxNOT_FOUND)
        {
            if (count > 0)
                m_list->SetSelection(0);
        }
        else if (selected + 1 < count)
        {
            m_list->SetSelection(selected + 1);
        }
    }
    else if (selected != wxNOT_FOUND)
    {
        // Turning up from the first item clears the selection, the state from which turning down
        // starts again.
        if (selected == 0)
            m_list->SetSelection(wxNOT_FOUND);
        else
            m_list->SetSelection(selected - 1);
    }
    // The event is passed on for its default handling as well.
    event.Skip();
}
