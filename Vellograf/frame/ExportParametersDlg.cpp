/*
 * Builds the two export dialogs and sizes them to their contents. Each constructor creates the
 * window, lays its controls in a vertical sizer and then has ExportDialogFitAtLeast settle the
 * size. The simulation dialog is filled through SetChannels and read through GetChannels, which
 * must agree that "None" shifts the second list by one.
 */
#include "frame/ExportParametersDlg.h"

#include "channels/DisplayChannel.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{
// The dialog keeps the size it was given unless its controls need more.
void ExportDialogFitAtLeast(wxDialog* dialog, const wxSize& size)
{
    // SetSizeHints fits the dialog to its controls and makes that its minimum, so the size read
    // next is the least one possible. With a least size of 420 x 250 and a given size of 400 x 300
    // the dialog becomes 420 x 300.
    dialog->GetSizer()->SetSizeHints(dialog);
    const wxSize least = dialog->GetSize();
    // A size with -1 in either direction leaves the fitted size as it is.
    if (size.IsFullySpecified())
        dialog->SetSize(std::max(least.x, size.x), std::max(least.y, size.y));
    dialog->Centre(wxBOTH);
}
} // namespace

CExportParametersDlg::CExportParametersDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                                           const wxPoint& pos, const wxSize& size, long style)
{
    // Keeps the controls' command events from travelling on to the parent window.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    ExportDialogFitAtLeast(this, size);
}

void CExportParametersDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, _("Export")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // The selection is read by position, not by the translated label, so the order must stay; the
    // count given to wxChoice must match this array.
    const wxString modes[] = {_("Value at"), _("Mean Value of"), _("Max Value of"), _("Min Value of")};
    m_export_mode = new wxChoice(this, ID_EXPORT_MODE, wxDefaultPosition, wxDefaultSize, 4, modes);
    m_export_mode->SetSelection(0);
    row->Add(m_export_mode, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, _("every")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_every = new wxSpinCtrl(this, ID_EVERY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                             1000000, 1);
    row->Add(m_every, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    row->Add(new wxStaticText(this, wxID_STATIC, _("data points")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    top->Add(row, 0, wxEXPAND | wxALL, 5);
    // Each box joins the sizer as it is made, so the order of the calls below is the order on
    // screen.
    const auto check = [&](int id, const wxString& label, bool value) {
        auto* box = new wxCheckBox(this, id, label);
        box->SetValue(value);
        top->Add(box, 0, wxLEFT | wxRIGHT | wxTOP, 10);
        return box;
    };
    m_titles = check(ID_TITLES, _("Include Titles"), true);
    m_time = check(ID_TIME, _("Include time values"), true);
    m_time_of_day = check(ID_TIME_OF_DAY, _("Include time of Day"), false);
    m_separate = check(ID_SEPARATE, _("Separate file for each Block"), false);
    // Takes up the extra height when the dialog is enlarged, which keeps the buttons at the bottom
    // edge.
    top->AddStretchSpacer();
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
}

ExportSimulationDataFile::ExportSimulationDataFile(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                   const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxStaticText(this, wxID_STATIC,
                              _("Select up to 2 channels to export.\nEach is written in microvolts, converted "
                                "from its unit (V, mV, uV or nV).")),
             0, wxALL, 10);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->AddGrowableCol(1);
    m_channel_1 = new wxChoice(this, ID_CHANNEL_1);
    m_channel_2 = new wxChoice(this, ID_CHANNEL_2);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Channel 1")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(m_channel_1, 1, wxEXPAND | wxALL, 5);
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Channel 2")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    grid->Add(m_channel_2, 1, wxEXPAND | wxALL, 5);
    top->Add(grid, 0, wxEXPAND | wxALL, 5);
    top->AddStretchSpacer();
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(top);
    // Puts "None" into the second list before the dialog is measured; until real channels are set,
    // nothing is selected.
    SetChannels({});
    ExportDialogFitAtLeast(this, size);
}

void ExportSimulationDataFile::SetChannels(const std::vector<CDisplayChannel*>& channels)
{
    // The first channel is always exported; the second may be "None". An
    // entry's position is its channel's position in the list.
    m_channel_1->Clear();
    m_channel_2->Clear();
    m_channel_2->Append(_("None"));
    for (const CDisplayChannel* channel : channels)
    {
        // A null channel still gets an entry, with an empty title, so that the positions after it
        // stay in step with the list.
        const wxString title = channel != nullptr ? channel->GetTitle() : wxString();
        m_channel_1->Append(title);
        m_channel_2->Append(title);
    }
    // Untouched, both lists name the first channel; without channels neither
    // list has a selection.
    if (!channels.empty())
    {
        m_channel_1->SetSelection(0);
        // Position 0 is "None" here, so 1 is the first channel.
        m_channel_2->SetSelection(1);
    }
}

void ExportSimulationDataFile::GetChannels(int& first, int& second) const
{
    // wxNOT_FOUND (-1) while nothing is selected: the export takes any
    // negative position as no channel.
    first = m_channel_1->GetSelection();
    // Takes off the "None" entry: selection 0 gives -1, selection 2 gives channel 1, and no
    // selection (-1) gives -2.
    second = m_channel_2->GetSelection() - 1;
}
