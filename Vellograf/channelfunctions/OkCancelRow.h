#pragma once
// The OK and Cancel row that ends every set-up dialog, added to its sizer with
// the dialog's own alignment and a 5-pixel border.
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
