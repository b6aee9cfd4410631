#include "channelfunctions/EMGFrequencyAnalysisDialog.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "channelfunctions/OkCancelRow.h"
#include "foundation/TruncateToInt.h"

#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(EMGFrequencyAnalysisDialog, wxDialog);

EMGFrequencyAnalysisDialog::EMGFrequencyAnalysisDialog(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("EMG Frequency Analysis Dialog") : title, wxSize(400, 300),
                STYLE_TABBING, true);
}

void EMGFrequencyAnalysisDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Window Length")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_length = new wxChoice(this, ID_LENGTH);
    grid->Add(m_length, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Moving Average Points")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
              5);
    // The toolkit's own width: GTK's spin buttons leave nothing of a narrower field.
    m_points = new wxSpinCtrl(this, ID_POINTS, wxS("1000"), wxDefaultPosition, wxDefaultSize,
                              wxSP_ARROW_KEYS, 0, 100000, 1000);
    grid->Add(m_points, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The seven lengths before any definition is shown.
    m_lengths.Fill(*m_length, 1000.0);
    AddOkCancelRow(this, top, wxALIGN_RIGHT);
}

void EMGFrequencyAnalysisDialog::SetCompChSettingsToDialog(const CCompChannelSettings& d)
{
    m_lengths.Fill(*m_length, d.m_parameters[0]);
    m_points->SetValue(TruncateToInt32(d.m_parameters[1]));
    GetSizer()->SetSizeHints(this);
}

void EMGFrequencyAnalysisDialog::GetCompChSettingsFromDialog(CCompChannelSettings& d)
{
    // No line selected keeps the stored length rather than storing 0.
    d.m_parameters[0] = m_lengths.Selected(*m_length, d.m_parameters[0]);
    d.m_parameters[1] = m_points->GetValue();
    LogDefinitionReadBack(wxS("EMGFrequencyAnalysisDialog"), d);
}

int EMGFrequencyAnalysisDialog::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings,
                                     int index)
{
    EMGFrequencyAnalysisDialog dialog(parent, title);
    return dialog.CSetupDialogBase::Edit(settings, index);
}
