/*
 * Edits the high-pass, low-pass and gain settings of a list of input modes, with choices that
 * depend on the amplifier kind. SetTables picks the tables for a kind, ShowParameters fills the
 * three lists from a mode, and StoreParameters writes the choices back into one. The tables must
 * be set before the lists are filled, which is why Init loads those of kind 2 before any control
 * exists. A gain is stored as its position in a table, so its meaning depends on the kind and, for
 * bio-potential inputs, on the high-pass filter.
 */
#include "inputmodes/InputManager551Bio.h"

#include "shared/DialogScale.h"

#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cstdint>

wxIMPLEMENT_DYNAMIC_CLASS(CInputManager551Bio, CInputManagerFrame);

wxBEGIN_EVENT_TABLE(CInputManager551Bio, CInputManagerFrame)
    EVT_COMBOBOX(CInputManagerFrame::ID_HIGH_PASS, CInputManager551Bio::OnHighPassSelected)
wxEND_EVENT_TABLE()

namespace
{
// Kind 2, and every kind without tables of its own.
const std::vector<int> HP_BIO = {0, 30, 300, 3000};
// Low-pass cutoffs are whole hertz, unlike the high-pass codes, which are thousandths of a hertz:
// 30 is shown as 0.03.
const std::vector<int> LP_BIO = {10,  20,  30,  40,   50,   60,   70,   80,   90,   100,  150,  200,  300,  400,  500,
                                 600, 700, 800, 900, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
// The position in a gain table is the code a mode stores, so reordering or inserting entries
// changes what stored modes mean. Code 3 is 50 here, but 100 in the DC table below.
const std::vector<float> GAIN_BIO = {1000, 250, 125, 50, 25, 10, 5, 2.5f};
// One entry shorter than the table above: code 7 has no counterpart here.
const std::vector<float> GAIN_BIO_DC = {1000, 500, 200, 100, 50, 20, 10};
// Kinds 3 and 7 (the KYM366 channel tables).
const std::vector<int> HP_366 = {50, 500, 5000, 30000, 100000};
const std::vector<int> LP_366 = {5,   10,  20,  30,  40,   50,   60,   70,   80,   90,   100,
                                 150, 200, 300, 400, 500,  600,  700,  800,  900,  1000, 2000,
                                 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
const std::vector<float> GAIN_366 = {250, 125, 50, 25, 12.5f, 5, 2.5f};
const std::vector<float> GAIN_366P = {50000, 25000, 10000, 5000, 2500, 1000, 500};
// Kinds 5 and 6.
const std::vector<int> HP_5 = {500, 5000, 10000, 100000};
const std::vector<int> LP_56 = {5, 25, 150, 2000, 10000};
const std::vector<float> GAIN_5 = {100, 200, 500, 1000};
const std::vector<float> GAIN_6 = {1, 2, 5, 10};

// Packs a number into an entry's client data. Nothing is allocated, so nothing has to be freed
// when a list is cleared.
void* Client(int value)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(value));
}

int ClientOf(const wxComboBox& combo, int position)
{
    // No selection is position -1 and yields 0 like any position past the end. As 0 is also a
    // valid code, a caller that must tell them apart has to check the position itself.
    if (position < 0 || static_cast<unsigned>(position) >= combo.GetCount())
        return 0;
    return static_cast<int>(reinterpret_cast<intptr_t>(combo.GetClientData(static_cast<unsigned>(position))));
}

wxString GainText(float gain)
{
    // Prints without trailing zeros: 12.5 stays 12.5 and 1000 stays 1000.
    return wxString::Format(wxS("%g"), static_cast<double>(gain));
}
} // namespace

CInputManager551Bio::CInputManager551Bio()
{
    Init();
}

CInputManager551Bio::CInputManager551Bio(wxWindow* parent, wxWindowID id, const wxString& caption,
                                         const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, wxSize(ScaledPixels(size.GetWidth()), ScaledPixels(size.GetHeight())), style);
}

void CInputManager551Bio::Init()
{
    m_gain = m_high_pass = m_low_pass = nullptr;
    // Must be null before SetTables runs, which sets the label's text whenever the pointer is not
    // null.
    m_unit = nullptr;
    SetTables(2);
    m_kind = 2;
}

bool CInputManager551Bio::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    return CreateFrame(parent, id, caption, pos, size, style, wxCB_DROPDOWN | wxCB_READONLY);
}

// Adds three cells a row: label, list, unit. The entries made here are plain text without client
// data; they stand until ShowParameters clears the lists and fills them with codes attached.
void CInputManager551Bio::CreateParameterRows(wxFlexGridSizer& grid)
{
    const wxSize narrow(ScaledPixels(80), -1);
    const long flags = wxALIGN_CENTER_VERTICAL | wxALL;

    grid.Add(new wxStaticText(this, wxID_STATIC, _("High pass Filter")), 0, flags, 5);
    m_high_pass = new wxComboBox(this, ID_HIGH_PASS, wxS("0.03"), wxDefaultPosition, narrow, m_hp_names,
                                 wxCB_READONLY);
    // Position 1 is 0.03 in the table of kind 2, which Init has loaded by now.
    m_high_pass->SetSelection(1);
    grid.Add(m_high_pass, 0, flags, 5);
    grid.Add(new wxStaticText(this, wxID_STATIC, _("Hz")), 0, flags, 5);

    wxArrayString cutoffs;
    for (int cutoff : m_lp_cutoffs)
        cutoffs.Add(wxString::Format(wxS("%d"), cutoff));
    grid.Add(new wxStaticText(this, wxID_STATIC, _("Low Pass Filter")), 0, flags, 5);
    m_low_pass = new wxComboBox(this, ID_LOW_PASS, wxS("50"), wxDefaultPosition, narrow, cutoffs, wxCB_READONLY);
    m_low_pass->SetStringSelection(wxS("50"));
    grid.Add(m_low_pass, 0, flags, 5);
    grid.Add(new wxStaticText(this, wxID_STATIC, _("Hz")), 0, flags, 5);

    wxArrayString gains;
    for (float gain : m_gains)
        gains.Add(wxString::Format(wxS("%.1f"), static_cast<double>(gain)));
    grid.Add(new wxStaticText(this, wxID_STATIC, _("Gain")), 0, flags, 5);
    m_gain = new wxComboBox(this, ID_GAIN, wxS("1"), wxDefaultPosition, narrow, gains, wxCB_READONLY);
    grid.Add(m_gain, 0, flags, 5);
    m_unit = new wxStaticText(this, wxID_STATIC, _("mV"));
    grid.Add(m_unit, 0, flags, 5);
    FitLists();
    // GTK measures the room around a list's text only once the list is shown.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        // Lets other handlers of the show event run as well.
        event.Skip();
        if (event.IsShown())
            CallAfter([this] { FitLists(); });
    });
}

void CInputManager551Bio::FitLists()
{
    // Does nothing until all three lists exist.
    if (!m_high_pass || !m_low_pass || !m_gain)
        return;
    // At least the narrow width, and never narrower than the longest entry: a
    // cut "1000" reads "100(", a tenth of what is set.
    auto fit = [](wxComboBox* list, const wxArrayString& entries) {
        int widest = 0;
        for (const wxString& entry : entries)
            widest = std::max(widest, list->GetTextExtent(entry).x);
        // GetSizeFromTextSize adds the room for the border and the drop-down button to the bare
        // text width.
        const int width = std::max(ScaledPixels(80), list->GetSizeFromTextSize(widest).x);
        list->SetMinSize(wxSize(width, -1));
        list->SetSize(wxSize(width, list->GetSize().y));
    };
    wxArrayString cutoffs;
    for (int cutoff : m_lp_cutoffs)
        cutoffs.Add(wxString::Format(wxS("%d"), cutoff));
    wxArrayString gains;
    // Both gain tables are measured, because choosing another high-pass filter can swap them while
    // the dialog is open.
    for (const std::vector<float>* table : {&m_gains, &m_dc_gains})
        for (float gain : *table)
            gains.Add(GainText(gain));
    fit(m_high_pass, m_hp_names);
    fit(m_low_pass, cutoffs);
    fit(m_gain, gains);
    if (wxSizer* sizer = GetSizer())
    {
        const wxSize need = sizer->ComputeFittingWindowSize(this);
        const wxSize size = GetSize();
        // The window grows when the lists need more room but never shrinks, so a size the user has
        // chosen is kept where it suffices.
        if (need.x > size.x || need.y > size.y)
            SetSize(wxSize(std::max(need.x, size.x), std::max(need.y, size.y)));
        Layout();
    }
}

wxString CInputManager551Bio::GetUnitText() const
{
    return m_unit ? m_unit->GetLabel() : wxString();
}

void CInputManager551Bio::SetTables(int kind)
{
    // Emptied first because only the default branch fills it. A non-empty DC table is what marks
    // the bio tables, here and in GainTable.
    m_dc_gains.clear();
    switch (kind)
    {
    case 3:
    case 7:
        // The number of leading modes in the list that ShowParameters treats as the recorder's
        // own. With 5, indexes 0 to 4 offer just their stored values and index 5 is the first with
        // full lists.
        m_fixed = kind == 3 ? 5 : 1;
        m_hp_codes = HP_366;
        m_lp_cutoffs = kind == 3 ? LP_366 : std::vector<int>{2000};
        m_gains = kind == 3 ? GAIN_366 : GAIN_366P;
        break;
    case 5:
        m_fixed = 3;
        m_hp_codes = HP_5;
        m_lp_cutoffs = LP_56;
        m_gains = GAIN_5;
        break;
    case 6:
        m_fixed = 0;
        m_hp_codes = {0};
        m_lp_cutoffs = LP_56;
        m_gains = GAIN_6;
        break;
    default:
        m_fixed = 4;
        m_hp_codes = HP_BIO;
        m_lp_cutoffs = LP_BIO;
        m_gains = GAIN_BIO;
        m_dc_gains = GAIN_BIO_DC;
        break;
    }
    // Code 0 reads DC with the bio tables only; kind 6, which also has it, shows 0. Other codes
    // are divided by 1000, so 500 reads 0.5 and 100000 reads 100.
    const bool bio = !m_dc_gains.empty();
    m_hp_names.Clear();
    for (int code : m_hp_codes)
        m_hp_names.Add(bio && code == 0 ? _("DC") : wxString::Format(wxS("%g"), code / 1000.0));
    // Null while Init runs, before the rows are built; the label is then created with mV, the
    // right unit for kind 2.
    if (m_unit)
    {
        // Spelt in UTF-8 bytes: a narrow literal would be read in the user's locale.
        const wxString micro = wxGetTranslation(wxString::FromUTF8("\xC2\xB5V"));
        m_unit->SetLabel(kind == 7 ? micro : kind == 5 ? wxString() : kind == 6 ? _("Volts") : _("mV"));
    }
}

void CInputManager551Bio::SetInputModes(const std::vector<CChannelMode>& modes, int current, int kind)
{
    m_kind = kind;
    // The tables come first: FitLists measures their entries, and ShowParameters needs them as
    // soon as a mode of the new list is to be shown.
    SetTables(kind);
    FitLists();
    Layout();
    SetWorkingList(modes, current);
}

// Position 0 of the bio table is DC. A position of -1, a code found in no table row, also leads to
// the DC gains. Kinds without a DC table ignore the position.
const std::vector<float>& CInputManager551Bio::GainTable(int highPassPosition) const
{
    // Without a high-pass filter the bio amplifier offers other gains.
    if (!m_dc_gains.empty() && highPassPosition <= 0)
        return m_dc_gains;
    return m_gains;
}

void CInputManager551Bio::FillGains(int highPassPosition)
{
    // Clearing drops the selection too, so callers that want to keep it must read it before and
    // set it again afterwards.
    m_gain->Clear();
    const std::vector<float>& table = GainTable(highPassPosition);
    for (size_t p = 0; p < table.size(); ++p)
        m_gain->Append(GainText(table[p]), Client(static_cast<int>(p)));
}

// Fills the lists anew for the mode at this index, in one of two ways: one fixed entry a list for
// the recorder's own modes, the full tables for the rest.
bool CInputManager551Bio::ShowParameters(const CChannelMode& mode, int index)
{
    const int g = mode.m_gainCode;
    const int h = mode.m_parameter1;
    const int l = mode.m_parameter2;
    const wxString lpText = wxString::Format(wxS("%d"), l);
    m_low_pass->Clear();
    m_high_pass->Clear();
    m_gain->Clear();
    if (index < m_fixed)
    {
        // The recorder's own modes: only the stored values are offered.
        m_low_pass->Append(lpText, Client(l));
        m_low_pass->SetSelection(0);
        // Remembers the place in the full table, since the one-entry list would report 0 for
        // whatever filter is set, and GainTable would take that for DC. A code not in the table
        // leaves the list empty.
        int matched = -1;
        for (size_t p = 0; p < m_hp_codes.size(); ++p)
            if (m_hp_codes[p] == h)
            {
                m_high_pass->Append(m_hp_names[p], Client(h));
                if (matched < 0)
                    matched = static_cast<int>(p);
            }
        if (m_high_pass->GetCount() > 0)
            m_high_pass->SetSelection(0);
        const std::vector<float>& table = GainTable(matched);
        // A code beyond the table is shown as no gain and kept as it is.
        if (g >= 0 && static_cast<size_t>(g) < table.size())
        {
            // The code goes along as client data because the entry's position here is 0 whatever
            // the gain: code 3 must be stored again as 3.
            m_gain->Append(GainText(table[static_cast<size_t>(g)]), Client(g));
            m_gain->SetSelection(0);
        }
        return true;
    }
    for (int cutoff : m_lp_cutoffs)
        m_low_pass->Append(wxString::Format(wxS("%d"), cutoff), Client(cutoff));
    // A cutoff that is not in the table selects nothing.
    m_low_pass->SetSelection(m_low_pass->FindString(lpText, true));
    // A high-pass code that is not in the table shows the first entry.
    int selected = 0;
    for (size_t p = 0; p < m_hp_codes.size(); ++p)
    {
        m_high_pass->Append(m_hp_names[p], Client(m_hp_codes[p]));
        if (m_hp_codes[p] == h)
            selected = static_cast<int>(p);
    }
    m_high_pass->SetSelection(selected);
    // The high-pass position has to be settled first, as it decides which gains are offered.
    // Positions in this full list equal the codes, so the stored code can be selected directly.
    FillGains(selected);
    m_gain->SetSelection(g >= 0 && static_cast<unsigned>(g) < m_gain->GetCount() ? g : wxNOT_FOUND);
    return true;
}

// Takes gain and high-pass from the client data of the chosen entries, which works for one-entry
// and full lists alike. With entries but no selection, the first entry counts.
void CInputManager551Bio::StoreParameters(CChannelMode& mode, int)
{
    // An empty list (a stored value no table holds) keeps the stored value.
    if (m_gain->GetCount() > 0)
        mode.m_gainCode = ClientOf(*m_gain, std::max(m_gain->GetSelection(), 0));
    long cutoff = 0;
    // The cutoff is read from the text shown, not from client data; a text that is not a number
    // stores 1000.
    mode.m_parameter2 = m_low_pass->GetValue().ToLong(&cutoff) ? static_cast<int32_t>(cutoff) : 1000;
    if (m_high_pass->GetCount() > 0)
        mode.m_parameter1 = ClientOf(*m_high_pass, std::max(m_high_pass->GetSelection(), 0));
    // No control here edits this value, so it is reset.
    mode.m_parameter3 = 0;
}

void CInputManager551Bio::OnHighPassSelected(wxCommandEvent&)
{
    // Read before FillGains clears the list.
    const int position = m_gain->GetSelection();
    // A recorder's own mode lists one entry: its place in the table counts.
    const int code = ClientOf(*m_high_pass, m_high_pass->GetSelection());
    // Looks the code up in the full table; the first match ends the loop.
    int tablePosition = -1;
    for (size_t p = 0; p < m_hp_codes.size() && tablePosition < 0; ++p)
        if (m_hp_codes[p] == code)
            tablePosition = static_cast<int>(p);
    FillGains(tablePosition);
    // The position is kept, not the gain itself: going from DC to 0.03, position 3 changes from
    // 100 to 50. Position 7 has no entry among the seven DC gains, so nothing is selected on the
    // way back to DC.
    m_gain->SetSelection(position >= 0 && static_cast<unsigned>(position) < m_gain->GetCount() ? position
                                                                                              : wxNOT_FOUND);
}
