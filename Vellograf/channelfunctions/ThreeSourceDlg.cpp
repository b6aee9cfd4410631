/*
 * Builds three labelled channel lists from the table in m_kind and moves three source channel
 * numbers between them and a channel definition. The index k ties everything together: label,
 * control id, list, filler and source slot share it. SetSettings collects the offered titles and
 * then sizes the window, TransferToControls fills the lists from those titles, and
 * TransferFromControls reads the choices back into the same slots.
 */
#include "channelfunctions/ThreeSourceDlg.h"

#include "analysis/CompChannelSettings.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/SourceChannelTitles.h"
#include "foundation/DiagnosticLog.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

void CThreeSourceDlg::CreateControls()
{
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    SetSizer(grid);
    for (int k = 0; k < SOURCES; ++k)
    {
        grid->Add(new wxStaticText(this, wxID_STATIC, wxGetTranslation(m_kind.labels[k])), 0,
                  m_kind.label_alignment | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        m_lists[k] = new wxComboBox(this, m_kind.ids[k], wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                    wxCB_DROPDOWN | wxCB_READONLY);
        grid->Add(m_lists[k], 0, wxALIGN_CENTER | wxALL, 5);
    }
    AddGridCancelOkRow(this, grid);
}

void CThreeSourceDlg::SetSettings(CAcquisitionSettings& settings, int index)
{
    // TransferToControls fills the lists from m_titles, so the titles have to be in place before
    // the settings go to the controls.
    m_titles = SourceChannelTitles(settings, index);
    CSetupDialogBase::SetSettings(settings, index);
    // The lists widen to the longest title.
    GetSizer()->SetSizeHints(this);
    Fit();
    Centre();
}

void CThreeSourceDlg::TransferToControls(const CCompChannelSettings& d)
{
    for (int k = 0; k < SOURCES; ++k)
        m_channels[k].Fill(*m_lists[k], m_titles, d.m_sourceChannels[k], CChannelListFiller::Policy::NoLine);
}

void CThreeSourceDlg::GetSettings(CAcquisitionSettings& settings)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("%s::GetSettings: m_cur_ch_index = %d \n"),
                                            wxString::FromAscii(m_kind.class_name), m_index));
    CSetupDialogBase::GetSettings(settings);
}

void CThreeSourceDlg::TransferFromControls(CCompChannelSettings& d)
{
    // The slot's present value goes in as the fallback, so the definition must still hold the old
    // sources when this runs.
    for (int k = 0; k < SOURCES; ++k)
        d.m_sourceChannels[k] = m_channels[k].Selected(*m_lists[k], d.m_sourceChannels[k]);
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxString::FromAscii(m_kind.channels_line), d.m_sourceChannels[0],
                                            d.m_sourceChannels[1], d.m_sourceChannels[2]));
}
