#include "prefs/ChPrefBarPanel.h"

#include "channels/ChannelUnitsSettings.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CChPrefBarPanel, wxPanel);

int CChPrefBarPanel::s_current_channel = -1;
int CChPrefBarPanel::s_menu_bar_id = -1;
CDisplaySettings* CChPrefBarPanel::s_display_settings = nullptr;

CChPrefBarPanel::CChPrefBarPanel() = default;

CChPrefBarPanel::CChPrefBarPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, pos, size, style);
}

bool CChPrefBarPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    Centre();
    return true;
}

void CChPrefBarPanel::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    m_check = new wxCheckBox(this, ID_CHECK, wxT("R1"));
    m_title_text = new wxTextCtrl(this, ID_TITLE, _("Title") + wxT("..."));
    m_function_button = new wxButton(this, ID_FUNCTION, wxT("change function"));
    m_ymax_text = new wxTextCtrl(this, ID_YMAX, wxT("ymax"));
    m_ymin_text = new wxTextCtrl(this, ID_YMIN, wxT("ymin"));
    m_add_function_button = new wxButton(this, ID_ADD_FUNCTION, _("Add Function"));
    m_units_button = new wxButton(this, ID_UNITS, _("Units"));
    m_colour_button = new wxButton(this, ID_COLOUR, wxEmptyString);
    for (wxWindow* w : {static_cast<wxWindow*>(m_check), static_cast<wxWindow*>(m_title_text),
                        static_cast<wxWindow*>(m_function_button), static_cast<wxWindow*>(m_ymax_text),
                        static_cast<wxWindow*>(m_ymin_text), static_cast<wxWindow*>(m_add_function_button),
                        static_cast<wxWindow*>(m_units_button), static_cast<wxWindow*>(m_colour_button)})
        sizer->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    SetSizerAndFit(sizer);
}

void CChPrefBarPanel::SetChannel(CChannelUnitsSettings* units, CCompChannelSettings* comp, int kind, int index,
                                 bool on, CChannelUnitsSettings* analog_units)
{
    static constexpr int kFirst[] = {0, 65, 96, 128};
    m_units_settings = units;
    m_comp_settings = comp;
    m_analog_units = analog_units;
    m_channel_kind = kind;
    m_channel_number = kind >= 0 && kind <= 3 ? index + kFirst[kind] : index;
    m_check->SetValue(on);
}

void CChPrefBarPanel::SetColour(const wxColour& colour)
{
    SetBackgroundColour(colour);
    Refresh();
}

void CChPrefBarPanel::StoreRange()
{
}

bool CChPrefBarPanel::IsChannelOn() const
{
    return m_check && m_check->GetValue();
}

void CChPrefBarPanel::SetDisplaySettings(CDisplaySettings* display)
{
    s_display_settings = display;
}
