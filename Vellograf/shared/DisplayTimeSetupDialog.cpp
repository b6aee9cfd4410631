/*
 * Edits a list of numbers held only as text in a list box: times are formatted into it, entries
 * are added or removed there, and the result is parsed back out. Numbers typed into the field and
 * numbers read from the list both pass through ReadNumber. Create must have run before the times
 * are set or read, because it makes the controls those methods use. OK and Cancel have no handler
 * here and are left to wxDialog.
 */
#include "shared/DisplayTimeSetupDialog.h"

#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CDisplayTimeSetupDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CDisplayTimeSetupDialog, wxDialog)
    EVT_BUTTON(CDisplayTimeSetupDialog::ID_ADD, CDisplayTimeSetupDialog::OnAdd)
    EVT_BUTTON(CDisplayTimeSetupDialog::ID_DELETE, CDisplayTimeSetupDialog::OnDelete)
wxEND_EVENT_TABLE()

namespace
{
// Typed and shown as the user's locale writes numbers. "nan" and "inf" read as
// numbers too, but are no width, and a NaN would break the sorting.
bool ReadNumber(const wxString& text, double& value)
{
    return text.Strip(wxString::both).ToDouble(&value) && std::isfinite(value);
}
}   // namespace

CDisplayTimeSetupDialog::CDisplayTimeSetupDialog()
{
    Init();
}

CDisplayTimeSetupDialog::CDisplayTimeSetupDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    // The scaling happens only here: a caller of Create passes the final pixel size. At a factor
    // of 1.5 the default 400 x 300 becomes 600 x 450.
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CDisplayTimeSetupDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                     const wxPoint& pos, const wxSize& size, long style)
{
    // Keeps command events of the controls from travelling on to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxT("dialog")))
        return false;
    CreateControls();
    // The sizer gives the least size; the dialog keeps the size it was asked for.
    if (GetSizer())
        SetMinClientSize(GetSizer()->CalcMin());
    Layout();
    Centre(wxBOTH);
    return true;
}

void CDisplayTimeSetupDialog::Init()
{
    m_value = nullptr;
    m_list = nullptr;
}

void CDisplayTimeSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(0, 5, 0, wxALL, 0);

    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    top->Add(columns, 1, wxEXPAND | wxALL, 5);
    auto* left = new wxBoxSizer(wxVERTICAL);
    columns->Add(left, 1, wxEXPAND | wxALL, 5);
    m_value = new wxTextCtrl(this, ID_VALUE, wxEmptyString);
    left->Add(m_value, 0, wxEXPAND | wxALL, 5);
    m_list = new wxListBox(this, ID_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    left->Add(m_list, 1, wxEXPAND | wxALL, 5);

    auto* right = new wxBoxSizer(wxVERTICAL);
    columns->Add(right, 0, wxALIGN_TOP | wxALL, 5);
    right->Add(new wxButton(this, ID_ADD, _("Add")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    right->Add(new wxButton(this, ID_DELETE, _("Delete")), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

void CDisplayTimeSetupDialog::SetDisplayTimes(std::vector<double> times)
{
    m_list->Clear();
    std::sort(times.begin(), times.end());
    // Six decimals are all that survives: 0.1234567 is listed as 0.123457 and read back as that.
    for (double time : times)
        m_list->Append(wxString::Format(wxT("%f"), time));
}

std::vector<double> CDisplayTimeSetupDialog::GetDisplayTimes() const
{
    std::vector<double> times;
    for (unsigned n = 0; n < m_list->GetCount(); ++n)
    {
        double value = 0.0;
        // An entry that does not parse is left out; duplicates are kept.
        if (ReadNumber(m_list->GetString(n), value))
            times.push_back(value);
    }
    std::sort(times.begin(), times.end());
    return times;
}

void CDisplayTimeSetupDialog::OnAdd(wxCommandEvent&)
{
    double value = 0.0;
    // The new entry goes to the end, out of order until GetDisplayTimes sorts its copy. Unreadable
    // text adds nothing and stays in the field.
    if (ReadNumber(m_value->GetValue(), value))
        m_list->Append(wxString::Format(wxT("%f"), value));
}

void CDisplayTimeSetupDialog::OnDelete(wxCommandEvent&)
{
    const int selected = m_list->GetSelection();
    // Without a selection the index is -1, which the cast would turn into a huge position.
    if (selected != wxNOT_FOUND)
        m_list->Delete(static_cast<unsigned>(selected));
}
