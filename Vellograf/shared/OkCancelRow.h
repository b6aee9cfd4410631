#pragma once
// The OK and Cancel row that ends every set-up dialog, added to its sizer with
// the dialog's own alignment and a 5-pixel border; and the plain right-aligned
// row of dialogs that place Cancel before a default OK themselves.
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>

inline void AddOkCancelRow(wxWindow* dialog, wxSizer* sizer, int flags)
{
    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(dialog, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(dialog, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    sizer->Add(buttons, 0, flags | wxALL, 5);
}

inline void AddCancelOkRow(wxWindow* dialog, wxSizer* sizer)
{
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
    buttons->Add(new wxButton(dialog, wxID_CANCEL, _("&Cancel")), 0, wxALL, 5);
    auto* ok = new wxButton(dialog, wxID_OK, _("&OK"));
    ok->SetDefault();
    buttons->Add(ok, 0, wxALL, 5);
}

// Cancel and a default OK as the last row of a two-column grid, each centred in
// its cell.
inline void AddGridCancelOkRow(wxWindow* dialog, wxSizer* grid)
{
    grid->Add(new wxButton(dialog, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER | wxALL, 5);
    auto* ok = new wxButton(dialog, wxID_OK, _("&OK"));
    ok->SetDefault();
    grid->Add(ok, 0, wxALIGN_CENTER | wxALL, 5);
}
