#pragma once
// The rows that end both units conversion dialogs: "Unit Name =" with its text
// field, then "Units Off", Cancel and OK (the default button) at the right.
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// Returns the name field, which starts as "Volts".
inline wxTextCtrl* AddUnitNameRow(wxWindow* dialog, wxSizer* top, int labelId, int textId, int flags)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxGROW | flags, 5);
    row->Add(new wxStaticText(dialog, labelId, _("Unit Name ="), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT), 1,
             wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* text = new wxTextCtrl(dialog, textId, _("Volts"));
    row->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return text;
}

inline void AddUnitsOffRow(wxWindow* dialog, wxSizer* top, int unitsOffId)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    buttons->Add(new wxButton(dialog, unitsOffId, _("Units Off")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(dialog, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* ok = new wxButton(dialog, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}
