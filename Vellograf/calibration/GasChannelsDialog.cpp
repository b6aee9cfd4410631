/*
 * Asks for two channels by title and gives back their numbers. Both lists are filled from
 * m_channels in its order, so a list position is also an index into it, which ChannelAt uses to
 * turn a selection into a number. OnOk keeps the dialog open until both choices exist and differ.
 */
#include "calibration/GasChannelsDialog.h"

#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

CGasChannelsDialog::CGasChannelsDialog(wxWindow* parent, const std::vector<std::pair<int32_t, wxString>>& channels,
                                       int32_t o2, int32_t co2)
    : wxDialog(parent, wxID_ANY, _("Gas Calibration Channels"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE),
      m_channels(channels)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new wxStaticText(this, wxID_STATIC,
                                 _("The gas calibration reads the O2 and the CO2 channel of the mixing-chamber "
                                   "calculation.\nChoose them; the mixing-chamber set-up keeps them.")),
                0, wxALL, 8);
    wxArrayString titles;
    for (const auto& channel : m_channels)
        titles.Add(channel.second);
    auto* grid = new wxFlexGridSizer(2, 2, 4, 8);
    auto add = [&](int id, const wxString& label, int32_t chosen) {
        grid->Add(new wxStaticText(this, wxID_STATIC, label), 0, wxALIGN_CENTER_VERTICAL);
        auto* list = new wxChoice(this, id, wxDefaultPosition, wxSize(ScaledPixels(220), -1), titles);
        // A number that is not among the channels leaves the list without a selection, so the user
        // has to choose.
        for (size_t i = 0; i < m_channels.size(); ++i)
            if (m_channels[i].first == chosen)
                list->SetSelection(static_cast<int>(i));
        grid->Add(list, 1, wxEXPAND);
        return list;
    };
    m_o2 = add(ID_O2_CHANNEL, _("O2 Channel"), o2);
    m_co2 = add(ID_CO2_CHANNEL, _("CO2 Channel"), co2);
    column->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(column);
    CentreOnParent();
    // Bound on the dialog itself, so it sees the click before wxDialog's own handling of OK.
    Bind(wxEVT_BUTTON, &CGasChannelsDialog::OnOk, this, wxID_OK);
}

// An empty selection is a negative position, so it fails the first test and never becomes an
// index.
int32_t CGasChannelsDialog::ChannelAt(const wxChoice* list) const
{
    const int at = list->GetSelection();
    return at >= 0 && static_cast<size_t>(at) < m_channels.size() ? m_channels[static_cast<size_t>(at)].first : -1;
}

int32_t CGasChannelsDialog::GetO2Channel() const { return ChannelAt(m_o2); }

int32_t CGasChannelsDialog::GetCO2Channel() const { return ChannelAt(m_co2); }

void CGasChannelsDialog::OnOk(wxCommandEvent& event)
{
    // One trace cannot be both gases.
    if (GetO2Channel() < 0 || GetCO2Channel() < 0 || GetO2Channel() == GetCO2Channel())
    {
        wxMessageBox(_("Choose two different channels, one for O2 and one for CO2."), _("Gas Calibration"),
                     wxOK | wxICON_INFORMATION, this);
        return;
    }
    // Skipping passes the click on to wxDialog, which closes with wxID_OK; the return above
    // withholds it and so keeps the dialog open.
    event.Skip();
}
