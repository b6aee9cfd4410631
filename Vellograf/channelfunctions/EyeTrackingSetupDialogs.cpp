/*
 * Lets the user edit the parameters of an eye-tracking channel in one of two small dialogs. The
 * static Edit builds the dialog on the stack and hands over to the base class's Edit; the
 * TransferToControls overrides copy the channel definition into the controls, and the
 * TransferFromControls overrides write it back. Both dialogs store a list position as a number in
 * m_parameters[0], and the area dialog adds its mode in [1] and the image name in m_expression.
 * Slot [2] holds a toggle for both, so neither can use it for another setting.
 */
#include "channelfunctions/EyeTrackingSetupDialogs.h"

#include "analysis/CompChannelSettings.h"
#include "shared/OkCancelRow.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/TruncateToInt.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CEyeTrackingAOISetupDlg, wxDialog);
wxIMPLEMENT_DYNAMIC_CLASS(CEyeTrackingPupilDiaSetupDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CEyeTrackingAOISetupDlg, wxDialog)
    EVT_CHOICE(CEyeTrackingAOISetupDlg::ID_MODE, CEyeTrackingAOISetupDlg::OnModeSelected)
    EVT_BUTTON(wxID_HELP, CEyeTrackingAOISetupDlg::OnHelpClick)
wxEND_EVENT_TABLE()

namespace
{
// Item `value` (truncated) of the choice when it has one; otherwise the choice
// stays as it is, so a damaged number never selects past the items.
void SelectStored(wxChoice* choice, double value)
{
    // With four items a stored 3.9 truncates to 3 and selects the last one, while 4 or -1 changes
    // nothing and the selection made in CreateControls stays.
    const int item = TruncateToInt32(value);
    if (item >= 0 && static_cast<unsigned>(item) < choice->GetCount())
        choice->SetSelection(item);
}

// Every OK flips the change toggle.
double Flipped(double toggle)
{
    // A stored 0 becomes 1, and the next OK brings it back to 0. A positive number counts as set,
    // so 5 becomes 0, and a negative one becomes 1: the result differs from the input in each
    // case.
    return toggle > 0.0 ? 0.0 : 1.0;
}
} // namespace

// ---- Area of interest

CEyeTrackingAOISetupDlg::CEyeTrackingAOISetupDlg(wxWindow* parent, const wxString& title)
{
    // Called from this class's own constructor body, where a virtual call already reaches the
    // overrides of this class; from a base constructor it would not.
    CreateSetup(parent, ID_DIALOG,
                title.empty() ? _("Eye Tracking Area of Interest") + wxS(" ") + _("Setup Dialog") : title,
                wxSize(400, 300), STYLE_TABBING);
}

int CEyeTrackingAOISetupDlg::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index)
{
    CEyeTrackingAOISetupDlg dialog(parent, title);
    // The base name is spelled out because the static Edit of this class hides the base class's
    // Edit, whatever its parameters.
    return dialog.CSetupDialogBase::Edit(settings, index);
}

void CEyeTrackingAOISetupDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("The Areas of Interest are defined under the Setup for Eye Tracking.\n"
                                "External Devices->Eye Tracking->Setup")),
             0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_LEFT | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Eye Tracking Area of Interest #")), 0,
              wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The position in this list is the number stored in m_parameters[0], so AOI#1 is 0 and AOI#4
    // is 3. Reordering the names would change what stored definitions mean.
    const wxString areas[] = {_("AOI#1"), _("AOI#2"), _("AOI#3"), _("AOI#4")};
    m_aoi_choice = new wxChoice(this, ID_AOI, wxDefaultPosition, wxDefaultSize, 4, areas);
    m_aoi_choice->SetSelection(0);
    grid->Add(m_aoi_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const wxString modes[] = {_("Enable for all images"), _("Enable if image name contains")};
    m_mode_choice = new wxChoice(this, ID_MODE, wxDefaultPosition, wxDefaultSize, 2, modes);
    m_mode_choice->SetSelection(0);
    grid->Add(m_mode_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_image_name_text = new wxTextCtrl(this, ID_IMAGE_NAME, wxEmptyString);
    grid->Add(m_image_name_text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer;
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->AddButton(new wxButton(this, wxID_HELP, _("&Help")));
    // Realize puts the buttons in the order of the platform, so it has to come after the last
    // AddButton.
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

// Selecting an item in code sends no wxEVT_CHOICE, so OnModeSelected does not run here and the
// name field has to be shown or hidden by this method as well.
void CEyeTrackingAOISetupDlg::TransferToControls(const CCompChannelSettings& definition)
{
    SelectStored(m_aoi_choice, definition.m_parameters[0]);
    SelectStored(m_mode_choice, definition.m_parameters[1]);
    m_image_name_text->ChangeValue(definition.m_expression);
    // Shown or hidden in its place: the dialog is not laid out again.
    m_image_name_text->Show(m_mode_choice->GetSelection() != 0);
}

void CEyeTrackingAOISetupDlg::TransferFromControls(CCompChannelSettings& definition)
{
    WriteDiagnosticLog(wxString::Format(wxS("CEyeTrackingAOISetupDlg::GetSettings: m_cur_ch_index = %d \n"),
                                        GetChannelIndex()));
    definition.m_parameters[0] = m_aoi_choice->GetSelection();
    definition.m_parameters[1] = m_mode_choice->GetSelection();
    // Kept whatever the mode, so switching back finds the text again.
    definition.m_expression = m_image_name_text->GetValue();
    definition.m_parameters[2] = Flipped(definition.m_parameters[2]);
}

void CEyeTrackingAOISetupDlg::OnModeSelected(wxCommandEvent&)
{
    // Hiding the field leaves its text in place, and TransferFromControls still reads it.
    m_image_name_text->Show(m_mode_choice->GetSelection() != 0);
}

void CEyeTrackingAOISetupDlg::OnHelpClick(wxCommandEvent& event)
{
    // Skip lets the search for a handler go on after this one.
    event.Skip();
}

// ---- Pupil diameter

CEyeTrackingPupilDiaSetupDlg::CEyeTrackingPupilDiaSetupDlg(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG,
                title.empty() ? _("Eye Tracking Pupil Diameter") + wxS(" ") + _("Setup Dialog") : title,
                wxSize(400, 300), STYLE_TABBING);
}

int CEyeTrackingPupilDiaSetupDlg::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings,
                                       int index)
{
    CEyeTrackingPupilDiaSetupDlg dialog(parent, title);
    return dialog.CSetupDialogBase::Edit(settings, index);
}

void CEyeTrackingPupilDiaSetupDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Pupil Diameter of :")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const wxString eyes[] = {_("Left Eye"), _("Right Eye"), _("Mean of Both Eyes")};
    m_eye_choice = new wxChoice(this, ID_EYE, wxDefaultPosition, wxDefaultSize, 3, eyes);
    // The mean is only the starting selection: a stored 0 replaces it with the left eye, and it
    // stays when the stored number is outside 0 to 2.
    m_eye_choice->SetSelection(2);
    row->Add(m_eye_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

void CEyeTrackingPupilDiaSetupDlg::TransferToControls(const CCompChannelSettings& definition)
{
    SelectStored(m_eye_choice, definition.m_parameters[0]);
}

void CEyeTrackingPupilDiaSetupDlg::TransferFromControls(CCompChannelSettings& definition)
{
    WriteDiagnosticLog(wxString::Format(wxS("CEyeTrackingPupilDiaSetupDlg::GetSettings: m_cur_ch_index = %d \n"),
                                        GetChannelIndex()));
    // Slot [1] is left as it was, since this dialog has no second setting.
    definition.m_parameters[0] = m_eye_choice->GetSelection();
    definition.m_parameters[2] = Flipped(definition.m_parameters[2]);
}
