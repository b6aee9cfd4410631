/*
 * Edits the reset mode, reset time and zero period of one integral definition. SetSettings picks
 * the definition by index and hands it to SetCompChSettingsToDialog, which tidies the stored
 * values and shows them; GetCompChSettingsFromDialog reads the controls back. m_parameters[0]
 * holds the reset time in seconds, [1] the mode and [2] the seconds at the start taken as zero.
 * The mode also decides whether the reset time is visible.
 */
#include "channelfunctions/IntegralPrefDialog.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "channelfunctions/IntegralResetModeNames.h"
#include "foundation/TruncateToInt.h"
#include "shared/AppResources.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CIntegralPrefDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CIntegralPrefDialog, wxDialog)
    EVT_COMBOBOX(CIntegralPrefDialog::ID_RESET_MODE, CIntegralPrefDialog::OnResetModeSelected)
wxEND_EVENT_TABLE()

namespace
{
// Modes whose reset time counts, and those without one (5 never resets either).
bool UsesResetTime(int mode)
{
    return mode == 1 || mode == 3 || mode == 4;
}
// Not the opposite of UsesResetTime: for a code such as 6 or -1 both are false, and filling the
// dialog then leaves the stored time and the field's visibility alone.
bool HasNoResetTime(int mode)
{
    return mode == 0 || mode == 2 || mode == 5;
}
} // namespace

CIntegralPrefDialog::CIntegralPrefDialog(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("Integral Setup") : title, wxSize(400, 300), STYLE_FIXED);
}

void CIntegralPrefDialog::CreateControls()
{
    auto* grid = new wxFlexGridSizer(3, 3, 0, 0);
    SetSizer(grid);
    m_mode = new wxComboBox(this, ID_RESET_MODE, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                            IntegralResetModeNames(), wxCB_READONLY);
    m_mode->SetSelection(0);
    grid->Add(m_mode, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_reset_time = new wxTextCtrl(this, ID_RESET_TIME, wxEmptyString);
    grid->Add(m_reset_time, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    m_sec = new wxStaticText(this, ID_SEC_LABEL, _("sec"));
    grid->Add(m_sec, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, _("Use first")), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL,
              5);
    m_zero_period = new wxTextCtrl(this, ID_ZERO_PERIOD, wxEmptyString);
    grid->Add(m_zero_period, 0, wxALIGN_CENTER_VERTICAL | wxALL, 2);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("seconds as zero")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    grid->Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new wxButton(this, wxID_CANCEL, _("&Cancel")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* ok = new wxButton(this, wxID_OK, _("&OK"));
    ok->SetDefault();
    grid->Add(ok, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
}

bool CIntegralPrefDialog::LeadingNumber(const wxString& text, double& value)
{
    // Trim works in place, hence the copy; false strips the left side. For "2.5 sec" ever shorter
    // beginnings are tried until one parses. Blank text never enters the loop, so value stays as
    // it was.
    const wxString trimmed = wxString(text).Trim(false);
    // The longest beginning that reads as a number.
    for (size_t length = trimmed.length(); length > 0; --length)
        if (AppResources::ParseUserNumber(trimmed.Left(length), value))
            return true;
    return false;
}

void CIntegralPrefDialog::ShowResetTimeFor(int mode)
{
    if (!UsesResetTime(mode) && !HasNoResetTime(mode))
        return;
    const bool show = UsesResetTime(mode);
    m_reset_time->Show(show);
    m_sec->Show(show);
    Layout();
}

void CIntegralPrefDialog::SetCompChSettingsToDialog(CCompChannelSettings& d)
{
    const int mode = TruncateToInt32(d.m_parameters[1]);
    // A time left over from another mode is cleared in the definition itself, so the field starts
    // at zero if the user then picks a mode that uses it.
    if (HasNoResetTime(mode))
        d.m_parameters[0] = 0.0;
    ShowResetTimeFor(mode);
    // Mode 5 never resets, as "No Reset" does; a code of no mode shows no line
    // and OK keeps it.
    const int line = mode == 5 ? 0 : mode;
    m_mode->SetSelection(line >= 0 && line < static_cast<int>(m_mode->GetCount()) ? line : wxNOT_FOUND);
    m_reset_time->ChangeValue(CSpinDouble::Format(d.m_parameters[0]));
    // The negated test also catches NaN, which a plain check for negative values would let
    // through.
    if (!(d.m_parameters[2] > 0.0))
        d.m_parameters[2] = 0.0;
    m_zero_period->ChangeValue(CSpinDouble::Format(d.m_parameters[2]));
    // Has to follow ShowResetTimeFor, because hidden controls do not count towards the size the
    // window is fitted to.
    GetSizer()->SetSizeHints(this);
}

void CIntegralPrefDialog::GetCompChSettingsFromDialog(CCompChannelSettings& d)
{
    const int line = m_mode->GetSelection();
    if (line >= 0)
    {
        d.m_parameters[1] = line;
        if (UsesResetTime(line))
            LeadingNumber(m_reset_time->GetValue(), d.m_parameters[0]);
        else
            d.m_parameters[0] = 0.0;
    }
    double zero = d.m_parameters[2];
    if (LeadingNumber(m_zero_period->GetValue(), zero))
        d.m_parameters[2] = std::max(zero, 0.0); // a zero period is a length
    LogDefinitionReadBack(wxS("CIntegralPrefDialog"), d);
}

void CIntegralPrefDialog::SetSettings(CAcquisitionSettings& settings, int index)
{
    m_index = index;
    auto& list = settings.GetCompChannelSettings();
    if (index >= 0 && static_cast<size_t>(index) < list.size())
        SetCompChSettingsToDialog(list[static_cast<size_t>(index)]);
}

void CIntegralPrefDialog::OnResetModeSelected(wxCommandEvent& event)
{
    // Only visibility changes here; text in a hidden time field reappears when a mode that uses it
    // is chosen again.
    ShowResetTimeFor(event.GetSelection());
}

int CIntegralPrefDialog::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index)
{
    CIntegralPrefDialog dialog(parent, title);
    // Qualified because the static Edit here hides the base class's two-argument one.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
