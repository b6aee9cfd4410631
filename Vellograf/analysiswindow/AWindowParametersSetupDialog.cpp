/*
 * Lets the user edit one number, the baseline time in seconds, in a dialog built in wxWidgets' two
 * steps. Construction goes through Init, and Create then makes the window, its text field and the
 * OK and Cancel buttons. The caller writes the number with SetSettings, shows the dialog, and
 * after OK reads it back with GetSettings. Both work directly on the text field, so they need a
 * Create that succeeded.
 */
#include "analysiswindow/AWindowParametersSetupDialog.h"

#include "foundation/CFormat.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cfloat>

wxIMPLEMENT_DYNAMIC_CLASS(CAWindowParametersSetupDialog, wxDialog);

CAWindowParametersSetupDialog::CAWindowParametersSetupDialog()
{
    Init();
}

CAWindowParametersSetupDialog::CAWindowParametersSetupDialog(wxWindow* parent, wxWindowID id,
                                                             const wxString& caption, const wxPoint& pos,
                                                             const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

bool CAWindowParametersSetupDialog::Create(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& pos, const wxSize& size, long style)
{
    // Command events of the controls stop at this dialog and do not climb to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, caption, pos, size, style, wxT("dialog")))
        return false;
    CreateControls();
    if (GetSizer())
    {
        // The size passed in is only provisional: Fit shrinks the dialog to its controls, and
        // SetSizeHints makes that the smallest size the user can drag it to.
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    Centre(wxBOTH);
    return true;
}

void CAWindowParametersSetupDialog::Init()
{
    m_baseline_text = nullptr;
}

void CAWindowParametersSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Baseline =")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_baseline_text = new wxTextCtrl(this, ID_BASELINE, wxS("0"), wxDefaultPosition, wxSize(ScaledPixels(50), -1), 0);
    row->Add(m_baseline_text, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, _("seconds before Cursor 1")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
             5);
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    // Enter in the field confirms, as in the program's other small dialogs.
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
}

void CAWindowParametersSetupDialog::SetSettings(float seconds)
{
    // %g keeps six significant digits: 1234.5678 appears as 1234.57, and an unedited field is read
    // back as that.
    m_baseline_text->SetValue(FormatCLocale("%g", static_cast<double>(seconds)));
}

void CAWindowParametersSetupDialog::GetSettings(float* seconds) const
{
    if (!seconds)
        return;
    // A number beyond a float's range would not convert.
    const double value = ReadLeadingNumberCLocale(m_baseline_text->GetValue());
    *seconds = static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}
