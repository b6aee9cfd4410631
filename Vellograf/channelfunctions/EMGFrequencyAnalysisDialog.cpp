/*
 * Lets the user edit an EMG spectral definition: CEmgWindowLengthList creates, fills and reads the
 * two rows, while this class supplies the window, the layout and the log line.
 */
#include "channelfunctions/EMGFrequencyAnalysisDialog.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "shared/OkCancelRow.h"

#include <wx/sizer.h>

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
    m_rows.CreateRows(this, *grid, ID_LENGTH, ID_POINTS);
    AddCancelOkRow(this, top);
}

void EMGFrequencyAnalysisDialog::SetCompChSettingsToDialog(const CCompChannelSettings& d)
{
    m_rows.Show(d);
    // Sets the smallest window size from the sizer and fits the window to it, hence after the rows
    // are filled.
    GetSizer()->SetSizeHints(this);
}

void EMGFrequencyAnalysisDialog::GetCompChSettingsFromDialog(CCompChannelSettings& d)
{
    m_rows.Read(d);
    // Logged after Read, so the line shows the values just taken from the controls.
    LogDefinitionReadBack(wxS("EMGFrequencyAnalysisDialog"), d);
}

int EMGFrequencyAnalysisDialog::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings,
                                     int index)
{
    EMGFrequencyAnalysisDialog dialog(parent, title);
    // Naming the base class reaches the inherited Edit, which the static one hides.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
