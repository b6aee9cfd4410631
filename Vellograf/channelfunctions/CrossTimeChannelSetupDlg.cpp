/*
 * Edits a channel computed from up to four measurements, A to D, taken over time windows of a
 * selection, together with the rule that starts the selection. SetSettings and GetSettings are
 * mirror images: both look the channel up by index and use the same fixed layout of parameters and
 * extra parameters, so a change to one needs the same change in the other. The start list is
 * paired line by line with m_start_values, and the channel lists with their fillers. The formula,
 * and what is kept in the channel's units settings, go through the shared keypad.
 */
#include "channelfunctions/CrossTimeChannelSetupDlg.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/MeasurementLists.h"
#include "channels/ChannelUnitsSettings.h"
#include "foundation/TruncateToInt.h"
#include "shared/DialogScale.h"

#include <map>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CCrossTimeChannelSetupDlg, wxDialog);

// Only the start list is handled here; the keypad attaches its own handlers through BindEvents in
// CreateControls.
wxBEGIN_EVENT_TABLE(CCrossTimeChannelSetupDlg, wxDialog)
    EVT_COMBOBOX(CCrossTimeChannelSetupDlg::ID_START, CCrossTimeChannelSetupDlg::OnSelectionStartSelected)
wxEND_EVENT_TABLE()

namespace
{
constexpr int CROSS_TIME_LETTER_IDS[CCrossTimeChannelSetupDlg::LETTER_COUNT] = {
    CExpressionKeypad::ID_KEY_A, CExpressionKeypad::ID_KEY_B, CExpressionKeypad::ID_KEY_C,
    CExpressionKeypad::ID_KEY_D};
// The first button's label carries a blank; its key inserts the letter alone.
const char* const LETTER_LABELS[CCrossTimeChannelSetupDlg::LETTER_COUNT] = {"A ", "B", "C", "D"};

// Per letter, the extra parameters of measurement, window start and window end.
constexpr size_t MEASURE_ENTRY = 0;
constexpr size_t START_ENTRY = 1;
constexpr size_t END_ENTRY = 2;
// Letter k begins at entry k * 3, so C (k = 2) uses entries 6, 7 and 8. D ends at entry 11, which
// puts the crossing "to" value at 12 and the offset at 13.
constexpr size_t ENTRIES_PER_LETTER = 3;
constexpr size_t TO_ENTRY = 12;
constexpr size_t OFFSET_ENTRY = 13;

constexpr double INCREMENT = 0.001;
} // namespace

CCrossTimeChannelSetupDlg::CCrossTimeChannelSetupDlg() = default;

CCrossTimeChannelSetupDlg::CCrossTimeChannelSetupDlg(wxWindow* parent, int id, const wxString& title,
                                                     const wxSize& size, long style)
{
    CreateSetup(parent, id, title, size, style);
}

bool CCrossTimeChannelSetupDlg::Create(wxWindow* parent, int id, const wxString& title, const wxSize& size,
                                       long style)
{
    // Two-step creation takes the size as it stands.
    return CreateSetup(parent, id, title, size, style, true);
}

wxString CCrossTimeChannelSetupDlg::DefaultTitle()
{
    return _("Cross Time Channel") + wxS(" ") + _("Setup Dialog");
}

CSpinDouble* CCrossTimeChannelSetupDlg::NewSpin(int id, double value, double min, double max)
{
    auto* spin = new CSpinDouble(this, id, value, min, max, INCREMENT);
    // The narrow field width goes to the number; the theme's arrow buttons
    // alone would take it all.
    spin->GetText()->SetMinSize(wxSize(ScaledPixels(80), -1));
    // The sizer has to work out the control's minimum size again, or the text width set above
    // would not count in it.
    spin->GetSizer()->SetSizeHints(spin);
    return spin;
}

void CCrossTimeChannelSetupDlg::CreateControls()
{
    const int flags = wxALIGN_CENTER_VERTICAL | wxALL;
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* delayRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(delayRow);
    delayRow->Add(new wxStaticText(this, wxID_STATIC, _("Initial Delay")), 0, flags, 5);
    m_delay = NewSpin(ID_DELAY, 0.0, 0.0, 100.0);
    delayRow->Add(m_delay, 0, flags, 5);
    delayRow->Add(new wxStaticText(this, wxID_STATIC, _("seconds")), 0, flags, 5);

    auto* durationRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(durationRow);
    durationRow->Add(new wxStaticText(this, wxID_STATIC, _("Selection") + wxS(" ") + _("Duration")), 0, flags, 5);
    m_duration = NewSpin(ID_DURATION, 1.0, 0.0, 100.0);
    durationRow->Add(m_duration, 0, flags, 5);
    durationRow->Add(new wxStaticText(this, wxID_STATIC, _("seconds")), 0, flags, 5);

    auto* startRow = new wxBoxSizer(wxHORIZONTAL);
    // The mark text takes the room the crossing values leave.
    top->Add(startRow, 0, wxEXPAND);
    startRow->Add(new wxStaticText(this, wxID_STATIC, _("Selection starts when")), 0, flags, 5);
    m_start = new wxComboBox(this, ID_START);
    startRow->Add(m_start, 0, flags, 5);
    // The labels around the crossing values are kept in members because they are shown and hidden
    // together with the fields.
    m_crosses_label = new wxStaticText(this, ID_CROSSES_LABEL, _("data crosses from"));
    startRow->Add(m_crosses_label, 0, flags, 5);
    m_from = NewSpin(ID_FROM, 1.0, -100.0, 100.0);
    startRow->Add(m_from, 0, flags, 5);
    m_to_label = new wxStaticText(this, ID_TO_LABEL, _("to"));
    startRow->Add(m_to_label, 0, flags, 5);
    m_to = NewSpin(ID_TO, 1.0, -100.0, 100.0);
    startRow->Add(m_to, 0, flags, 5);
    m_mark_text = new wxTextCtrl(this, ID_MARK_TEXT, wxEmptyString);
    startRow->Add(m_mark_text, 1, flags, 5);
    m_plus_label = new wxStaticText(this, ID_PLUS_LABEL, wxS(" + "));
    startRow->Add(m_plus_label, 0, flags, 5);
    m_offset = NewSpin(ID_OFFSET, 0.0, -100.0, 100.0);
    startRow->Add(m_offset, 0, flags, 5);
    m_seconds_label = new wxStaticText(this, ID_PLUS_LABEL, _("seconds"));
    startRow->Add(m_seconds_label, 0, flags, 5);
    // The mark text shares its row with the crossing values, which belong to the other way of
    // starting. It begins hidden, and UpdateSelectionStartControls sets the visibility once there
    // are settings.
    m_mark_text->Hide();

    // Key widths are given in dialog units, so they follow the dialog's font.
    const auto units = [this](double du) { return ConvertDialogToPixels(wxSize(static_cast<int>(du * ui_scale_factor), 0)).x; };
    // Eight columns hold one letter per row: key, channel, measurement, text, window start, text,
    // window end, text. Adding a control to the loop without changing this number would shift all
    // later rows.
    auto* grid = new wxFlexGridSizer(8, 0, 0);
    top->Add(grid, 0, wxALL, 5);
    const std::vector<wxString>& measures = CMeasurementLists::CrossTimeMeasures();
    for (size_t k = 0; k < LETTER_COUNT; ++k)
    {
        CExpressionKeypad::AddLetterKey(this, grid, CROSS_TIME_LETTER_IDS[k], wxString::FromAscii(LETTER_LABELS[k]), units(20));
        m_channels[k] = new wxChoice(this, ID_CHANNEL[k]);
        grid->Add(m_channels[k], 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 2);
        // The line's position is what gets stored, so the order of CrossTimeMeasures gives saved
        // definitions their meaning.
        m_measures[k] = new wxChoice(this, ID_MEASURE[k], wxDefaultPosition, wxDefaultSize,
                                     static_cast<int>(measures.size()), measures.data());
        m_measures[k]->SetSelection(0);
        grid->Add(m_measures[k], 0, wxALIGN_CENTER | wxLEFT | wxRIGHT, 2);
        grid->Add(new wxStaticText(this, wxID_STATIC, _("of data from time")), 0, wxALIGN_CENTER | wxALL, 5);
        m_window_starts[k] = NewSpin(ID_WINDOW_START[k], 0.0, 0.0, 100.0);
        grid->Add(m_window_starts[k], 0, wxALIGN_CENTER | wxALL, 5);
        grid->Add(new wxStaticText(this, wxID_STATIC, _("sec. to")), 0, wxALIGN_CENTER | wxALL, 5);
        m_window_ends[k] = NewSpin(ID_WINDOW_END[k], 0.0, 0.0, 100.0);
        grid->Add(m_window_ends[k], 0, wxALIGN_CENTER | wxALL, 5);
        grid->Add(new wxStaticText(this, wxID_STATIC, _("sec.")), 0, wxALIGN_CENTER | wxALL, 5);
    }

    CExpressionKeypad::Look look;
    look.narrow = units(20);
    look.wide = units(26);
    look.last_blank_border = 5;
    look.equals_border = 0;
    auto* keypad = new wxFlexGridSizer(CExpressionKeypad::KEYPAD_COLUMNS, 0, 0);
    top->Add(keypad, 0, wxALL, 5);
    for (int row = 0; row < CExpressionKeypad::KEYPAD_ROWS; ++row)
        m_keypad.AddKeypadRow(this, keypad, row, look);

    top->Add(m_keypad.CreateExpressionRow(this, look), 0, wxEXPAND | wxALL, 5);
    top->Add(CExpressionKeypad::CreateButtonRow(this), 0, wxALIGN_RIGHT);
    m_keypad.BindEvents(this);
}

void CCrossTimeChannelSetupDlg::UpdateSelectionStartControls()
{
    const int line = m_start->GetSelection();
    m_mark_text->Show(line == 0);
    const bool crossing = line > 0;
    m_crosses_label->Show(crossing);
    m_from->Show(crossing);
    m_to_label->Show(crossing);
    m_to->Show(crossing);
    // Hiding a control does not move its neighbours; the new layout closes the gaps and gives the
    // mark text the free width.
    Layout();
}

void CCrossTimeChannelSetupDlg::OnSelectionStartSelected(wxCommandEvent&)
{
    UpdateSelectionStartControls();
}

void CCrossTimeChannelSetupDlg::SetSettings(CAcquisitionSettings& settings, int index)
{
    // Kept even when the channel is not found, so that GetSettings looks up the same index and
    // likewise does nothing.
    m_index = index;
    CCompChannelSettings* definition = nullptr;
    CChannelUnitsSettings* units = nullptr;
    if (!CExpressionKeypad::FindChannel(settings, index, definition, units))
        return;
    const CCompChannelSettings& d = *definition;
    const std::map<int, wxString> offered = CExpressionKeypad::ChannelsBefore(settings, index);
    m_keypad.Fill(d.m_expression, *units);
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    m_mark_text->ChangeValue(d.m_markString);
    m_duration->SetValue(d.m_parameters[0]);
    m_delay->SetValue(d.m_parameters[1]);
    m_from->SetValue(d.m_parameters[3]);

    // A stored channel that is not offered leaves its list without a line, so
    // that OK keeps it.
    for (size_t k = 0; k < LETTER_COUNT; ++k)
        m_fillers[k].Fill(*m_channels[k], offered, d.m_sourceChannels[k], CChannelListFiller::Policy::NoLine);

    m_start->Clear();
    m_start_values.clear();
    m_start->Append(_("Mark contains"));
    m_start_values.push_back(START_BY_MARK);
    for (const auto& [number, title] : offered)
    {
        m_start->Append(title);
        m_start_values.push_back(number);
    }
    // The start is stored as a double and compared exactly. A value that matches no line leaves
    // the list without a selection, and GetSettings then keeps the stored value.
    for (size_t line = 0; line < m_start_values.size(); ++line)
        if (static_cast<double>(m_start_values[line]) == d.m_parameters[2])
            m_start->SetSelection(static_cast<int>(line));

    const std::vector<double>& extra = d.m_extraParameters;
    // The check covers entries 0 to 12, which are read below. With a shorter vector the letter
    // rows and the "to" value keep what they show, which in a new dialog are the values from
    // CreateControls.
    if (extra.size() >= EXTRA_WITHOUT_OFFSET)
    {
        for (size_t k = 0; k < LETTER_COUNT; ++k)
        {
            const size_t first = k * ENTRIES_PER_LETTER;
            // A position outside the list selects nothing. That includes the -1 GetSettings writes
            // for a letter without a measurement, so this state survives saving and reopening.
            const int position = TruncateToInt32(extra[first + MEASURE_ENTRY]);
            m_measures[k]->SetSelection(position >= 0 && static_cast<unsigned>(position) < m_measures[k]->GetCount()
                                            ? position
                                            : wxNOT_FOUND);
            m_window_starts[k]->SetValue(extra[first + START_ENTRY]);
            m_window_ends[k]->SetValue(extra[first + END_ENTRY]);
        }
        m_to->SetValue(extra[TO_ENTRY]);
    }
    // A definition with 13 entries has no offset yet and is shown with 0.
    m_offset->SetValue(extra.size() > OFFSET_ENTRY ? extra[OFFSET_ENTRY] : 0.0);

    // Selecting a line from code sends no event, so OnSelectionStartSelected has not run and the
    // visibility must be set here.
    UpdateSelectionStartControls();
}

void CCrossTimeChannelSetupDlg::GetSettings(CAcquisitionSettings& settings)
{
    CExpressionKeypad::LogReadBackStart(wxS("CCrossTimeChannelSetupDlg"), m_index);
    CCompChannelSettings* definition = nullptr;
    CChannelUnitsSettings* units = nullptr;
    if (!CExpressionKeypad::FindChannel(settings, m_index, definition, units))
        return;
    CCompChannelSettings& d = *definition;
    d.m_expression = m_keypad.GetExpression();
    d.m_markString = m_mark_text->GetValue();
    // The stored channel is passed along as the fallback for a list without a selection.
    for (size_t k = 0; k < LETTER_COUNT; ++k)
        d.m_sourceChannels[k] = m_fillers[k].Selected(*m_channels[k], d.m_sourceChannels[k]);
    const int line = m_start->GetSelection();
    if (line >= 0 && static_cast<size_t>(line) < m_start_values.size())
        d.m_parameters[2] = m_start_values[static_cast<size_t>(line)];
    m_keypad.ReadBack(*units);
    d.m_parameters[0] = m_duration->GetValue();
    d.m_parameters[1] = m_delay->GetValue();
    d.m_parameters[3] = m_from->GetValue();

    std::vector<double>& extra = d.m_extraParameters;
    // A shorter vector grows to 14 entries and a longer one is cut. Each entry is then written
    // below, so an old definition without an offset gains one on the first OK.
    extra.resize(EXTRA_COUNT);
    for (size_t k = 0; k < LETTER_COUNT; ++k)
    {
        const size_t first = k * ENTRIES_PER_LETTER;
        extra[first + MEASURE_ENTRY] = m_measures[k]->GetSelection(); // -1 without a choice
        extra[first + START_ENTRY] = m_window_starts[k]->GetValue();
        extra[first + END_ENTRY] = m_window_ends[k]->GetValue();
    }
    extra[TO_ENTRY] = m_to->GetValue();
    extra[OFFSET_ENTRY] = m_offset->GetValue();
    CExpressionKeypad::LogReadBackEnd(d);
}

int CCrossTimeChannelSetupDlg::Edit(wxWindow* parent, CAcquisitionSettings& settings, int index)
{
    CCrossTimeChannelSetupDlg dialog(parent);
    // The static Edit of this class hides the inherited one, so the base class must be named.
    return dialog.CSetupDialogBase::Edit(settings, index);
}
