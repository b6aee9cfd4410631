/*
 * Edits the channel mapping of one unit through a row of choices per slot. SetSettings keeps a
 * copy of the setup and of the offered channels, and GetSettings later translates the selections
 * back through that copy. The controls must therefore exist before SetSettings, and the channel
 * list must keep the order in which the choices were filled. The document is changed only by
 * SaveSettingsToDocument.
 */
#include "displays/IMUSetupDialog.h"

#include "shared/SetupDialogBase.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <map>

wxIMPLEMENT_DYNAMIC_CLASS(CIMUSetupDialog, wxDialog);

CIMUSetupDialog::CIMUSetupDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Create(parent, id, title, pos, size, style);
}

bool CIMUSetupDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                             const wxSize& size, long style)
{
    return CSetupDialogBase::CreateDialogWindow(*this, parent, id, title, pos, ScaledDialogSize(size), style,
                                                [this] { CreateControls(); });
}

void CIMUSetupDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    top->Add(grid, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    const int cell = wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxALL;
    grid->Add(new wxStaticText(this, wxID_STATIC, _("Max Acceleration (g)")), 0, cell, 5);
    m_max_acceleration = new wxSpinCtrl(this, ID_MAX_ACCELERATION, wxS("1"), wxDefaultPosition, wxDefaultSize,
                                        wxSP_ARROW_KEYS, 1, 100, 1);
    grid->Add(m_max_acceleration, 0, cell, 5);
    // Roll is listed above pitch, although pitch has the lower slot.
    struct Row
    {
        int slot;
        wxString name;
    };
    // Every slot needs a row. With fewer initialisers than slots, the rest would be zeroed rows
    // for slot 0, and the missing slot's choice would stay null although SetSettings and
    // GetSettings dereference it.
    const Row rows[MAPPED_SLOTS] = {
        {IMUSettings::ACCEL_X, _("X-Acceleration")}, {IMUSettings::ACCEL_Y, _("Y-Acceleration")},
        {IMUSettings::ACCEL_Z, _("Z-Acceleration")}, {IMUSettings::ROLL, _("Roll")},
        {IMUSettings::PITCH, _("Pitch")},            {IMUSettings::YAW, _("Yaw")},
        {IMUSettings::MAG_X, _("X-Magnetic")},       {IMUSettings::MAG_Y, _("Y-Magnetic")},
        {IMUSettings::MAG_Z, _("Z-Magnetic")}};
    for (const Row& row : rows)
    {
        // Identifiers and the m_choices index follow the slot, not the row position, so rows can
        // be reordered without affecting the mapping.
        grid->Add(new wxStaticText(this, ID_FIRST_LABEL + row.slot, row.name + wxS(" ") + _("Channel")), 0, cell,
                  5);
        wxChoice*& choice = m_choices[static_cast<size_t>(row.slot)];
        choice = new wxChoice(this, ID_FIRST_CHOICE + row.slot);
        grid->Add(choice, 0, cell, 5);
    }
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 5);
}

void CIMUSetupDialog::SetSettings(const CIMUSetup& setup, const std::vector<ChannelEntry>& channels)
{
    // The full setup is kept because GetSettings starts from it, which is how further units
    // survive an edit.
    m_setup = setup;
    m_channels = channels;
    m_max_acceleration->SetValue(std::clamp(setup.max_acceleration, 1, 100));
    // A setup without units is shown with the defaults of IMUSettings.
    const IMUSettings unit = setup.units.empty() ? IMUSettings{} : setup.units.front();
    for (int slot = 0; slot < MAPPED_SLOTS; ++slot)
    {
        wxChoice* choice = m_choices[static_cast<size_t>(slot)];
        choice->Clear();
        choice->Append(_("None"));
        // Position 0 is "None", so channel i sits at i + 1. If channels 2 and 5 are offered and
        // the slot is mapped to 5, the match at i = 1 selects position 2, and GetSettings reads
        // m_channels[1] to get 5 back.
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
    // The channels in use, by ascending number.
    std::map<int, wxString> titles;
    document.GetChannelTitleMap(titles);
    SetSettings(document.GetIMUSetup(), std::vector<ChannelEntry>(titles.begin(), titles.end()));
}

CIMUSetup CIMUSetupDialog::GetSettings() const
{
    CIMUSetup setup = m_setup;
    setup.max_acceleration = std::clamp(m_max_acceleration->GetValue(), 1, 100);
    // Guarantees a first unit to write to, so accepting the dialog on an empty setup creates one.
    if (setup.units.empty())
        setup.units.emplace_back();
    IMUSettings& unit = setup.units.front();
    for (int slot = 0; slot < MAPPED_SLOTS; ++slot)
    {
        const int selected = m_choices[static_cast<size_t>(slot)]->GetSelection();
        // "None" and a choice without a selection both store -1. A mapped channel that was not
        // offered is shown as "None", so it is stored as -1 too.
        unit.channels[static_cast<size_t>(slot)] =
            selected >= 1 && static_cast<size_t>(selected) <= m_channels.size()
                ? m_channels[static_cast<size_t>(selected - 1)].first
                : -1;
    }
    return setup;
}

void CIMUSetupDialog::SaveSettingsToDocument(CVgfDocument& document) const
{
    // Replaces the setup as a whole, including the units copied when SetSettings ran.
    document.GetIMUSetup() = GetSettings();
}
