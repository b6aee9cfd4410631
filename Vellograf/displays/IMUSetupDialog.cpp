#include "displays/IMUSetupDialog.h"

#include "channels/DisplayChannel.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>

CIMUSetupDialog::CIMUSetupDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style)
{
    const wxString labels[MAPPED_SLOTS] = {_("X-Acceleration"), _("Y-Acceleration"), _("Z-Acceleration"),
                                           _("Roll"),           _("Pitch"),          _("X-Magnetic"),
                                           _("Y-Magnetic"),     _("Z-Magnetic")};
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, wxSize(ScaledPixels(8), ScaledPixels(4)));
    grid->AddGrowableCol(1, 1);
    grid->Add(new wxStaticText(this, wxID_ANY, _("Maximum Acceleration (g)")), 0, wxALIGN_CENTER_VERTICAL);
    m_max_acceleration = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                        wxSP_ARROW_KEYS, 1, 100, 1);
    grid->Add(m_max_acceleration, 0, wxEXPAND);
    for (int slot = 0; slot < MAPPED_SLOTS; ++slot)
    {
        grid->Add(new wxStaticText(this, wxID_ANY, labels[slot]), 0, wxALIGN_CENTER_VERTICAL);
        m_choices[static_cast<size_t>(slot)] = new wxChoice(this, wxID_ANY);
        grid->Add(m_choices[static_cast<size_t>(slot)], 0, wxEXPAND);
    }
    top->Add(grid, 1, wxEXPAND | wxALL, ScaledPixels(10));
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM,
             ScaledPixels(10));
    SetSizer(top);
    // The fields set the least size; the size asked for may be larger.
    SetMinSize(GetBestSize());
    SetSize(wxSize(std::max(size.x, GetBestSize().x), std::max(size.y, GetBestSize().y)));
}

void CIMUSetupDialog::SetSettings(const CIMUSetup& setup, const std::vector<ChannelEntry>& channels)
{
    m_setup = setup;
    m_channels = channels;
    m_max_acceleration->SetValue(std::clamp(setup.max_acceleration, 1, 100));
    const IMUSettings unit = setup.units.empty() ? IMUSettings{} : setup.units.front();
    for (int slot = 0; slot < MAPPED_SLOTS; ++slot)
    {
        wxChoice* choice = m_choices[static_cast<size_t>(slot)];
        choice->Clear();
        choice->Append(_("None"));
        int selected = 0;
        for (size_t i = 0; i < channels.size(); ++i)
        {
            choice->Append(channels[i].second);
            if (channels[i].first == unit.channels[static_cast<size_t>(slot)])
                selected = static_cast<int>(i) + 1;
        }
        choice->SetSelection(selected);
    }
}

void CIMUSetupDialog::SetSettings(CVgfDocument& document)
{
    std::vector<ChannelEntry> channels;
    std::vector<CDisplayChannel*> list;
    for (CDisplayChannel* channel : document.GetDisplayChannelList(list))
    {
        if (channel)
            channels.emplace_back(channel->GetMappedIndex(), channel->GetTitle());
    }
    SetSettings(document.GetIMUSetup(), channels);
}

CIMUSetup CIMUSetupDialog::GetSettings() const
{
    CIMUSetup setup = m_setup;
    setup.max_acceleration = std::clamp(m_max_acceleration->GetValue(), 1, 100);
    if (setup.units.empty())
        setup.units.emplace_back();
    IMUSettings& unit = setup.units.front();
    for (int slot = 0; slot < MAPPED_SLOTS; ++slot)
    {
        const int selected = m_choices[static_cast<size_t>(slot)]->GetSelection();
        unit.channels[static_cast<size_t>(slot)] =
            selected >= 1 && static_cast<size_t>(selected) <= m_channels.size()
                ? m_channels[static_cast<size_t>(selected - 1)].first
                : -1;
    }
    return setup;
}

void CIMUSetupDialog::SaveSettingsToDocument(CVgfDocument& document) const
{
    document.GetIMUSetup() = GetSettings();
}
