/*
 * Binds a row of controls to one channel's settings object and turns clicks into changes of that
 * object. Create builds the controls once; SetChannel then points them at a channel and may be
 * called again for another. The settings pointers are borrowed, so the page must bind the bar
 * again when its lists move. Option positions run one ahead of mode indexes: position 0 goes with
 * mode -1, position 1 with mode 0. Typed range texts reach the settings only through StoreRange.
 * Handlers record the bar in static members before a command goes up to the page, which reads them
 * to know the channel meant.
 */
#include "prefs/ChPrefBarPanel.h"

#include "analysis/CompChannelSettings.h"
#include "channelfunctions/SimpleUnitsDlg.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/ChartMenus.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/intl.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <memory>

wxIMPLEMENT_DYNAMIC_CLASS(CChPrefBarPanel, wxPanel);

// Bars share these control ids without a clash, because a control's event reaches its own parent
// bar first. Command events without an entry here, or skipped by their handler, go on up to the
// page.
wxBEGIN_EVENT_TABLE(CChPrefBarPanel, wxPanel)
    EVT_BUTTON(CChPrefBarPanel::ID_FUNCTION, CChPrefBarPanel::OnChangeFunction)
    EVT_BUTTON(CChPrefBarPanel::ID_ADD_FUNCTION, CChPrefBarPanel::OnAddFunction)
    EVT_BUTTON(CChPrefBarPanel::ID_UNITS, CChPrefBarPanel::OnUnits)
    EVT_BUTTON(CChPrefBarPanel::ID_COLOUR, CChPrefBarPanel::OnColour)
    EVT_CHECKBOX(CChPrefBarPanel::ID_CHECK, CChPrefBarPanel::OnCheck)
    EVT_MENU(CChartMenus::ID_INPUT_MANAGER, CChPrefBarPanel::OnInputManager)
    EVT_MENU_RANGE(CChartMenus::ID_FIRST_OPTION, CChartMenus::ID_LAST_OPTION, CChPrefBarPanel::OnOptionSelected)
wxEND_EVENT_TABLE()

int CChPrefBarPanel::s_current_channel = -1;
int CChPrefBarPanel::s_menu_bar_id = -1;
CDisplaySettings* CChPrefBarPanel::s_display_settings = nullptr;

namespace
{
// The channel number of each kind's first channel: analog inputs, outputs,
// digital inputs, computed channels.
constexpr int kFirstChannel[] = {0, 65, 96, 128};
constexpr int KIND_ANALOG = 0;
constexpr int KIND_COMPUTED = 3;
} // namespace

CChPrefBarPanel::CChPrefBarPanel() = default;

CChPrefBarPanel::CChPrefBarPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, pos, size, style);
}

bool CChPrefBarPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // A negative number marks a bar without a channel; the function, units and colour handlers do
    // nothing until SetChannel gives a number.
    m_channel_number = -1;
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    GetSizer()->SetSizeHints(this);
    Centre();
    return true;
}

// Takes the larger of the scaled least width and the measured width of a sample text plus padding.
// The page sizes its column headers with the same function, so a change here moves both together.
int CChPrefBarPanel::RangeTextWidth(const wxWindow& window)
{
    // GTK's entry takes some 30 pixels of padding and border around its text.
    constexpr int PADDING = 36;
    const int text = window.GetTextExtent(wxS("-88888.888888")).x;
    return std::max(ScaledPixels(RANGE_TEXT_WIDTH), text + ScaledPixels(PADDING));
}

// Asks for the best size, which follows the label, and not the minimum that SetCheckWidth sets;
// otherwise a column once widened could not become narrower again.
int CChPrefBarPanel::GetCheckLabelWidth() const
{
    return m_check->GetBestSize().x;
}

void CChPrefBarPanel::SetCheckWidth(int width)
{
    // A new minimum makes the toolkit measure the bar again: only when it changed.
    if (m_check->GetMinSize().x != width)
        m_check->SetMinSize(wxSize(width, -1));
}

void CChPrefBarPanel::CreateControls()
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    SetSizer(sizer);
    // Scales a width for the display and leaves the height, -1, to the toolkit.
    auto width = [](int pixels) { return wxSize(ScaledPixels(pixels), -1); };
    const int centre = wxALIGN_CENTER_VERTICAL;

    // The widths line up with the page's column headers.
    m_check = new wxCheckBox(this, ID_CHECK, wxT("R1"), wxDefaultPosition, width(CHECK_WIDTH));
    sizer->Add(m_check, 0, centre | wxALL, 1);
    m_title_text = new wxTextCtrl(this, ID_TITLE, _("Title") + wxT("..."), wxDefaultPosition, width(50));
    // Proportion 1 gives the title the spare width; the other controls have 0 and keep theirs, as
    // the page's header does.
    sizer->Add(m_title_text, 1, centre | wxLEFT | wxRIGHT, 1);
    m_function_button = new wxButton(this, ID_FUNCTION, wxT("change function"), wxDefaultPosition, width(150));
    sizer->Add(m_function_button, 0, centre | wxLEFT | wxRIGHT, 1);
    const wxSize range(RangeTextWidth(*this), -1);
    m_ymax_text = new wxTextCtrl(this, ID_YMAX, wxT("ymax"), wxDefaultPosition, range);
    sizer->Add(m_ymax_text, 0, centre | wxLEFT | wxRIGHT, 1);
    m_ymin_text = new wxTextCtrl(this, ID_YMIN, wxT("ymin"), wxDefaultPosition, range);
    sizer->Add(m_ymin_text, 0, centre | wxLEFT | wxRIGHT, 1);
    m_add_function_button = new wxButton(this, ID_ADD_FUNCTION, _("Add Function"), wxDefaultPosition, width(100));
    sizer->Add(m_add_function_button, 0, centre | wxLEFT | wxRIGHT, 1);
    m_units_button = new wxButton(this, ID_UNITS, _("Units"), wxDefaultPosition, width(50));
    sizer->Add(m_units_button, 0, centre | wxLEFT | wxRIGHT, 1);
    m_colour_button = new wxButton(this, ID_COLOUR, wxEmptyString, wxDefaultPosition, width(50), wxBORDER_NONE);
    sizer->Add(m_colour_button, 0, centre | wxALL, 5);
}

// Points the bar at a channel and refreshes its controls from the settings. Pointers and numbers
// are stored first, so a bar bound to null units still drops its old settings, and StoreRange and
// the editing handlers then leave the former channel alone.
void CChPrefBarPanel::SetChannel(CChannelUnitsSettings* units, CCompChannelSettings* comp, int kind, int index,
                                 bool on, CChannelUnitsSettings* analog_units)
{
    m_analog_units = analog_units;
    m_units_settings = units;
    m_channel_kind = kind;
    // Turns the index within a kind into the channel number used across kinds: digital input 0
    // becomes 96 and computed channel 2 becomes 130. An unknown kind keeps its index as the
    // number.
    m_channel_number = kind >= 0 && kind <= 3 ? index + kFirstChannel[kind] : index;
    m_comp_settings = kind == KIND_COMPUTED ? comp : nullptr;
    m_check->SetValue(on);

    // The background the page gave, unless it is the tint of an earlier binding.
    if (!m_tint.IsOk() || GetBackgroundColour() != m_tint)
        m_page_colour = GetBackgroundColour();
    // Stays invalid unless a label below asks for a tint; the end of the method tests this.
    wxColour tint;
    if (!units)
        return;
    // ChangeValue sends no text event, so filling the bar does not look like typing.
    m_title_text->ChangeValue(units->GetTitle());
    ShowRange();
    m_colour_button->SetLabel(_("color"));
    m_colour_button->SetBackgroundColour(units->GetColour());
    // Text and background share the channel's colour, which hides the label and makes the button a
    // plain swatch.
    m_colour_button->SetForegroundColour(units->GetColour());
    m_check->SetLabel(units->GetLabel());

    switch (kind)
    {
    case KIND_COMPUTED: m_function_button->SetLabel(comp ? comp->m_channelName : wxString()); break;
    case KIND_ANALOG:
    {
        const wxString& name = units->GetLabel();
        // Current inputs and the recorder's extra inputs stand out from the others.
        if (name != wxT("-") && name.StartsWith(wxT("i")))
        {
            const wxColour base = m_page_colour;
            // Lowers red and green and sets blue to full: a page colour of 240, 240, 240 gives
            // 210, 210, 255.
            tint = wxColour(static_cast<unsigned char>((base.Red() - 30) & 0xFF),
                            static_cast<unsigned char>((base.Green() - 30) & 0xFF), 255);
        }
        else if (name != wxT("-") && name.StartsWith(wxT("E")))
            tint = wxColour(220, 220, 255);
        ShowOption(units->GetModeIndex() + 1);
        break;
    }
    case 1:
    case 2: ShowOption(units->GetModeIndex() + 1); break;
    default: m_function_button->SetLabel(_("Change Function")); break;
    }
    // A tinted bar is painted anew, and one that has just lost its tint goes back to the page's
    // colour; a bar with neither needs no repaint.
    if (tint.IsOk())
        Paint(tint);
    else if (m_tint.IsOk())
        Paint(m_page_colour);
    // Kept so that the next binding can tell this tint from a colour the page set.
    m_tint = tint;
}

// Forgetting the tint makes the next SetChannel take this colour as the page's own.
void CChPrefBarPanel::SetColour(const wxColour& colour)
{
    m_page_colour = colour;
    m_tint = wxColour();
    Paint(colour);
}

void CChPrefBarPanel::Paint(const wxColour& colour)
{
    SetBackgroundColour(colour);
    // The check box is left to show through: painted, GTK fills its box with the
    // colour and the tick all but disappears on the light bar colours.
    for (wxWindow* w : {static_cast<wxWindow*>(m_title_text), static_cast<wxWindow*>(m_ymax_text),
                        static_cast<wxWindow*>(m_ymin_text), static_cast<wxWindow*>(m_function_button),
                        static_cast<wxWindow*>(m_add_function_button), static_cast<wxWindow*>(m_units_button)})
        w->SetBackgroundColour(colour);
    Refresh();
}

wxString CChPrefBarPanel::OptionName(int p) const
{
    if (!m_units_settings)
        return wxString();
    const wxArrayString& names = m_units_settings->GetOptionNames();
    // A position below 0 counts as "Off".
    if (p < 0)
        p = 0;
    return static_cast<size_t>(p) < names.size() ? names[static_cast<size_t>(p)] : wxString();
}

void CChPrefBarPanel::ShowOption(int p)
{
    m_function_button->SetLabel(OptionName(p));
}

// Needs units settings to be bound; it does not test for null, so callers check first.
void CChPrefBarPanel::ShowRange()
{
    m_ymax_text->ChangeValue(wxString::Format("%f", m_units_settings->GetTop()));
    m_ymin_text->ChangeValue(wxString::Format("%f", m_units_settings->GetBottom()));
}

void CChPrefBarPanel::StoreRange()
{
    if (!m_units_settings)
        return;
    // A text that is not a number keeps the range end it stands for.
    double top = m_units_settings->GetTop();
    double bottom = m_units_settings->GetBottom();
    AppResources::ParseUserNumber(m_ymax_text->GetValue(), top);
    AppResources::ParseUserNumber(m_ymin_text->GetValue(), bottom);
    m_units_settings->SetTop(top);
    m_units_settings->SetBottom(bottom);
}

bool CChPrefBarPanel::IsChannelOn() const
{
    // The check box is null until Create has run.
    return m_check && m_check->GetValue();
}

void CChPrefBarPanel::SetDisplaySettings(CDisplaySettings* display)
{
    s_display_settings = display;
}

void CChPrefBarPanel::MarkCurrent(int barId)
{
    s_menu_bar_id = barId;
    s_current_channel = m_channel_number;
}

void CChPrefBarPanel::OnChangeFunction(wxCommandEvent&)
{
    if (m_channel_number < 0)
        return;
    // Recorded before the menu opens, since the page reads both values when a function is picked.
    // The positive id means the function of this channel is replaced, not a new channel added.
    MarkCurrent(GetId());
    const std::unique_ptr<wxMenu> menu(
        AppResources::BuildChannelFunctionMenu(m_comp_settings, m_units_settings, s_display_settings));
    AppResources::PopupMenu(*this, *menu);
}

void CChPrefBarPanel::OnOptionSelected(wxCommandEvent& event)
{
    // The option ids are consecutive, so the difference is the position in the channel's option
    // list. Position 3 is stored below as mode 2, and position 0 as mode -1.
    const int p = event.GetId() - CChartMenus::ID_FIRST_OPTION;
    // Only the options the channel offers; position 0 is "Off".
    if (!m_units_settings || static_cast<size_t>(p) >= m_units_settings->GetOptionNames().size())
        return;
    ShowOption(p);
    m_units_settings->SetModeIndex(p - 1);
}

void CChPrefBarPanel::OnInputManager(wxCommandEvent&)
{
    if (!m_units_settings)
        return;
    // Digital and computed bars are bound without an analog list, so their own settings stand in.
    if (!m_analog_units)
        m_analog_units = m_units_settings;
    const int kind = CChartMenus::ConverterType(*m_units_settings);
    // Kind 6 amplifiers keep a list of their own.
    AppResources::ShowInputManager(this, kind, m_units_settings, kind == 6 ? m_units_settings : m_analog_units);
    // Read the mode again, as the input manager works on these same settings.
    ShowOption(m_units_settings->GetModeIndex() + 1);
}

void CChPrefBarPanel::OnAddFunction(wxCommandEvent&)
{
    if (m_channel_number < 0)
        return;
    // The minus tells the page a new channel is to be made from this one.
    MarkCurrent(-GetId());
    AppResources::PopupAddFunctionMenu(*this, s_display_settings);
}

void CChPrefBarPanel::OnUnits(wxCommandEvent&)
{
    if (m_channel_number < 0 || !m_units_settings)
        return;
    MarkCurrent(GetId());
    CSimpleUnitsDlg dialog(this, m_units_settings, CSimpleUnitsDlg::ID_DIALOG, _("Simple Units Conversion"),
                           wxDefaultPosition, wxSize(400, 300), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // Must run before the slope, offset and units name are read below.
    dialog.ComputeConversion();
    // The range as typed is carried over to the new units and shown, so that
    // saving the page keeps it rather than the texts of the old units.
    StoreRange();
    m_units_settings->RescaleRange(dialog.GetSlope(), dialog.GetOffset(), dialog.GetUnitsName());
    // Replaces the typed texts; the old ones would otherwise be read back as values in the new
    // units at the next StoreRange.
    ShowRange();
}

void CChPrefBarPanel::OnColour(wxCommandEvent&)
{
    if (m_channel_number < 0 || !m_units_settings)
        return;
    s_menu_bar_id = GetId();
    const wxColour colour = AppResources::ChooseColour(this, m_units_settings->GetColour());
    m_units_settings->SetColour(colour);
    m_colour_button->SetBackgroundColour(colour);
    m_colour_button->SetForegroundColour(colour);
    m_colour_button->Refresh();
}

// Switches an input's mode, or asks the page to delete a computed channel. Skip marks the event to
// go on to the page, which handles it after this method has returned; a computed box being ticked
// stops here.
void CChPrefBarPanel::OnCheck(wxCommandEvent& event)
{
    s_current_channel = m_channel_number;
    s_menu_bar_id = -1;
    if (!m_units_settings)
        return;
    const bool computed = m_channel_kind == KIND_COMPUTED;
    if (event.IsChecked())
    {
        if (computed)
            m_units_settings->SetModeIndex(0);
        else
        {
            // Only an input that is off gets the first mode; one that already has a mode keeps it.
            if (m_units_settings->GetModeIndex() < 0)
            {
                ShowOption(1);
                m_units_settings->SetModeIndex(0);
            }
            // The page's speed list follows the inputs in use.
            event.Skip();
        }
        return;
    }
    if (computed)
    {
        // The page deletes the computed channel.
        if (m_channel_number >= 0)
        {
            // The page takes the channel and its settings out of the lists and binds the remaining
            // computed bars again, so this branch leaves the settings untouched.
            MarkCurrent(GetId());
            event.Skip();
        }
        return;
    }
    // Position 0 and mode -1 are the same "Off" state, and the page then rebuilds its speed list
    // without this input.
    ShowOption(0);
    m_units_settings->SetModeIndex(-1);
    event.Skip();
}
