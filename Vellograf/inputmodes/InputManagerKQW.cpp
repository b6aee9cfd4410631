/*
 * Supplies the range list and the two filter spin controls for the frame dialog and converts them
 * to and from a mode's numbers. In a mode, m_gainCode is a position in RANGES, m_parameter1 the
 * high-pass cut-off in mHz and m_parameter2 the low-pass cut-off in Hz. The frame calls
 * ShowParameters to load the controls and StoreParameters to read them back; both act only on
 * modes with KQW_CONVERTER. Create must precede SetInputModes, which shows a mode at once and
 * needs the controls.
 */
#include "inputmodes/InputManagerKQW.h"

#include "shared/DialogScale.h"

#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

wxIMPLEMENT_DYNAMIC_CLASS(CInputManagerKQW, CInputManagerFrame);

namespace
{
// One input range: the value shown to the user and the word stored in m_hardwareCode for it.
struct Range
{
    int millivolts;
    int hardwareCode;
};
// Stored modes refer to these rows by position, so reordering or inserting rows would change the
// range of existing modes.
constexpr Range RANGES[] = {{12, 0x460},  {25, 0x560},  {50, 0x660},   {100, 0x760},  {200, 0x860},
                            {400, 0x800}, {800, 0x830}, {1200, 0x820}, {2400, 0x810}};
constexpr int RANGE_COUNT = static_cast<int>(sizeof(RANGES) / sizeof(RANGES[0]));

// The position is not checked here; callers keep it within 0 to RANGE_COUNT - 1. Position 7 gives
// "1200 mV".
wxString RangeText(int position)
{
    return wxString::Format(wxS("%g mV"), static_cast<double>(RANGES[position].millivolts));
}
} // namespace

CInputManagerKQW::CInputManagerKQW()
{
    Init();
}

CInputManagerKQW::CInputManagerKQW(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
{
    Init();
    // Only this constructor scales the size; a direct call of Create uses its size as given.
    Create(parent, id, caption, pos, wxSize(ScaledPixels(size.GetWidth()), ScaledPixels(size.GetHeight())), style);
}

// Runs before Create, which fills these pointers; run afterwards, it would lose the controls.
void CInputManagerKQW::Init()
{
    m_gain = nullptr;
    m_high_pass = nullptr;
    m_low_pass = nullptr;
}

bool CInputManagerKQW::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                              const wxSize& size, long style)
{
    return CreateFrame(parent, id, caption, pos, size, style, wxCB_DROPDOWN);
}

// Position 2 gives 0x660 and position 9 gives -1, which StoreParameters takes as a sign to leave
// the stored word alone.
int CInputManagerKQW::HardwareCodeOfRange(int position)
{
    return position >= 0 && position < RANGE_COUNT ? RANGES[position].hardwareCode : -1;
}

void CInputManagerKQW::CreateParameterRows(wxFlexGridSizer& grid)
{
    const wxSize narrow(ScaledPixels(80), -1);
    const long flags = wxALIGN_CENTER_VERTICAL | wxALL;

    wxArrayString ranges;
    for (int p = 0; p < RANGE_COUNT; ++p)
        ranges.Add(RangeText(p));
    grid.Add(new wxStaticText(this, wxID_STATIC, _("Gain")), 0, flags, 5);
    m_gain = new wxComboBox(this, ID_GAIN, ranges[2], wxDefaultPosition, wxDefaultSize, ranges, wxCB_READONLY);
    // Position 2 (50 mV) is only a starting state: ShowParameters clears and refills the list, and
    // also replaces the spin ranges set below.
    m_gain->SetSelection(2);
    grid.Add(m_gain, 0, flags, 5);
    grid.Add(new wxStaticText(this, wxID_STATIC, wxEmptyString), 0, flags, 5);

    grid.Add(new wxStaticText(this, wxID_STATIC, _("High pass Filter")), 0, flags, 5);
    m_high_pass = new wxSpinCtrlDouble(this, ID_HIGH_PASS_SPIN, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                       wxSP_ARROW_KEYS, 0.0, 100.0, 0.0, 0.1);
    // The step shows one digit; stored cut-offs are in mHz and must show whole.
    m_high_pass->SetDigits(3);
    grid.Add(m_high_pass, 0, flags, 5);
    grid.Add(new wxStaticText(this, wxID_STATIC, _("Hz")), 0, flags, 5);

    grid.Add(new wxStaticText(this, wxID_STATIC, _("Low Pass Filter")), 0, flags, 5);
    m_low_pass = new wxSpinCtrl(this, ID_LOW_PASS_SPIN, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                0, 100, 0);
    // GTK draws both arrow buttons beside the text: 80 pixels would cut one off.
    for (wxWindow* spin : {static_cast<wxWindow*>(m_high_pass), static_cast<wxWindow*>(m_low_pass)})
        spin->SetMinSize(wxSize(std::max(narrow.x, spin->GetBestSize().x), -1));
    grid.Add(m_low_pass, 0, flags, 5);
    grid.Add(new wxStaticText(this, wxID_STATIC, _("Hz")), 0, flags, 5);
}

// The last argument is ignored, because the converter code in each mode decides how it is shown.
void CInputManagerKQW::SetInputModes(const std::vector<CChannelMode>& modes, int current, int)
{
    SetWorkingList(modes, current);
}

void CInputManagerKQW::ShowControls(bool show)
{
    m_gain->Show(show);
    m_high_pass->Show(show);
    m_low_pass->Show(show);
    Layout();
}

bool CInputManagerKQW::ShowParameters(const CChannelMode& mode, int index)
{
    // The false result makes ShowMode leave m_current as it is, and the hidden controls cannot be
    // mistaken for this mode's values.
    if (mode.m_converterCode != KQW_CONVERTER)
    {
        ShowControls(false);
        return false;
    }
    ShowControls(true);
    const int g = mode.m_gainCode;
    // A negative stored cut-off is shown as an open filter: 10000 Hz for the low pass, 0 Hz for
    // the high pass. A stored m_parameter1 of 500 shows as 0.5 Hz.
    const int lp = mode.m_parameter2 < 0 ? 10000 : mode.m_parameter2;
    const double hp = mode.m_parameter1 < 0 ? 0.0 : mode.m_parameter1 / 1000.0;
    m_gain->Clear();
    // Indexes 0 to 20 are pinned; index 21 is the first that can be edited.
    if (index < FIXED_MODES)
    {
        // Pinned to the stored values.
        m_low_pass->SetRange(lp, lp);
        m_high_pass->SetRange(hp, hp);
        if (g >= 0 && g < RANGE_COUNT)
        {
            // The table position travels as client data because the list index does not match it
            // here. For code 5 the only entry is "400 mV" at index 0 with data 5, and
            // StoreParameters reads back 5, not 0.
            m_gain->Append(RangeText(g), reinterpret_cast<void*>(static_cast<intptr_t>(g)));
            m_gain->SetSelection(0);
        }
    }
    else
    {
        m_low_pass->SetRange(1, 10000);
        m_high_pass->SetRange(0.0, 1000.0);
        for (int p = 0; p < RANGE_COUNT; ++p)
            m_gain->Append(RangeText(p), reinterpret_cast<void*>(static_cast<intptr_t>(p)));
        m_gain->SetSelection(g >= 0 && g < RANGE_COUNT ? g : wxNOT_FOUND);
    }
    // Set after the ranges: while a control is still pinned to another mode's value, a new value
    // outside that range could be cut to it.
    m_low_pass->SetValue(lp);
    m_high_pass->SetValue(hp);
    return true;
}

void CInputManagerKQW::StoreParameters(CChannelMode& mode, int)
{
    // The controls do not stand for a mode of another converter, so its numbers must not be
    // overwritten.
    if (mode.m_converterCode != KQW_CONVERTER)
        return;
    const int selected = m_gain->GetSelection();
    // No range chosen (a stored code outside the table): the code stays.
    if (selected >= 0)
        mode.m_gainCode =
            static_cast<int32_t>(reinterpret_cast<intptr_t>(m_gain->GetClientData(static_cast<unsigned>(selected))));
    mode.m_parameter2 = m_low_pass->GetValue();
    // Rounded to the mHz: cutting the fraction would lower the cut-off on every store.
    mode.m_parameter1 = static_cast<int32_t>(std::lround(m_high_pass->GetValue() * 1000.0));
    mode.m_parameter3 = 0;
    // Keeps the word in step with the range: code 3 (100 mV) writes 0x760. A code outside the
    // table keeps the word already stored.
    if (const int code = HardwareCodeOfRange(mode.m_gainCode); code >= 0)
        mode.m_hardwareCode = code;
}
