#include "channelfunctions/CardiacDlg.h"

#include "analysis/CompChannelSettings.h"
#include "shared/OkCancelRow.h"
#include "channelfunctions/SourceChannelTitles.h"
#include "foundation/DiagnosticLog.h"

#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

wxIMPLEMENT_DYNAMIC_CLASS(CCardiacDlg, wxDialog);

CCardiacDlg::CCardiacDlg(wxWindow* parent, const wxString& title)
{
    CreateSetup(parent, ID_DIALOG, title.empty() ? _("Cardiac Setup") : title, wxSize(800, 400), STYLE_FIXED);
}

void CCardiacDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);

    auto row = [&](const wxString& label, int id, const wxString& prompt) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
        auto* list = new wxComboBox(this, id, prompt, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_DROPDOWN);
        grid->Add(list, 0, wxALIGN_CENTER | wxALL, 5);
        return list;
    };
    m_lead1 = row(_("Lead I"), ID_LEAD_I, wxS("Choose Lead I Channel Name"));
    m_lead2 = row(_("Lead II"), ID_LEAD_II, wxS("Choose Lead II Channel Name"));

    AddOkCancelRow(this, top, wxALIGN_CENTER_HORIZONTAL);
}

void CCardiacDlg::SetSettings(CAcquisitionSettings& settings, int index)
{
    // The titles have to be in place first, because TransferToControls fills both lists from
    // m_titles.
    m_titles = SourceChannelTitles(settings, index);
    CSetupDialogBase::SetSettings(settings, index);
    // The lists widen to the longest title.
    GetSizer()->SetSizeHints(this);
    // Centring comes after Fit, since its result depends on the final size.
    Fit();
    Centre();
}

void CCardiacDlg::TransferToControls(const CCompChannelSettings& d)
{
    // A stored channel that is not among the titles leaves its list without a line, which lets
    // TransferFromControls keep it.
    m_lead1_channels.Fill(*m_lead1, m_titles, d.m_sourceChannels[0], CChannelListFiller::Policy::NoLine);
    m_lead2_channels.Fill(*m_lead2, m_titles, d.m_sourceChannels[1], CChannelListFiller::Policy::NoLine);
}

void CCardiacDlg::GetSettings(CAcquisitionSettings& settings)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("CCardiacDlg::GetSettings: m_cur_ch_index = %d \n"), m_index));
    CSetupDialogBase::GetSettings(settings);
}

void CCardiacDlg::TransferFromControls(CCompChannelSettings& d)
{
    // A lead left without a selection keeps its stored channel instead of channel 0.
    d.m_sourceChannels[0] = m_lead1_channels.Selected(*m_lead1, d.m_sourceChannels[0]);
    d.m_sourceChannels[1] = m_lead2_channels.Selected(*m_lead2, d.m_sourceChannels[1]);
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("\t: ch1 = %d ch2 = %d \n"), d.m_sourceChannels[0],
                                            d.m_sourceChannels[1]));
}

int CCardiacDlg::Edit(wxWindow* parent, const wxString& title, CAcquisitionSettings& settings, int index)
{
    CCardiacDlg dialog(parent, title);
    // The base class has to be named: the static Edit of this class hides the inherited one.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
