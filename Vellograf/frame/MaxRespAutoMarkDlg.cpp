/*
 * Builds the dialog that collects the inputs of a peak analysis, fills its lists from a document
 * and turns the controls' state into a CPeakAnalysisSettings. Create must come first, as it makes
 * the controls; UpdateDialogWithData then fills the lists, and GetSettings reads the result. The
 * lists hold only display texts, so parallel vectors translate a list position into a channel
 * number, mark id or measurement bit, and each must grow in step with its list. Two event handlers
 * show or hide the text fields as the start and stop modes change.
 */
#include "frame/MaxRespAutoMarkDlg.h"

#include "analysis/PeakAnalysisSettings.h"
#include "channels/Mark.h"
#include "document/VgfDocument.h"
#include "shared/DialogScale.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cmath>
#include <map>

wxIMPLEMENT_DYNAMIC_CLASS(CMaxRespAutoMarkDlg, wxDialog);

// clang-format off
wxBEGIN_EVENT_TABLE(CMaxRespAutoMarkDlg, wxDialog)
    EVT_COMBOBOX(CMaxRespAutoMarkDlg::ID_START_MODE, CMaxRespAutoMarkDlg::OnStartFromSelected)
    EVT_COMBOBOX(CMaxRespAutoMarkDlg::ID_STOP_MODE, CMaxRespAutoMarkDlg::OnStopAtSelected)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// Each word is looked up on its own, so the translation catalogue needs the single words, not the
// pair.
wxString TwoWords(const char* first, const char* second)
{
    return wxGetTranslation(first) + wxT(" ") + wxGetTranslation(second);
}

// The order matters: GetSettings stores the position in this list as the mode, and the handlers
// compare it with the MODE_ constants. The extra entry for the stop list goes last so that the
// first four positions mean the same in both lists.
wxArrayString ModeNames(bool stop)
{
    wxArrayString names;
    names.Add(_("Mark beginning with"));
    names.Add(_("Block Start"));
    names.Add(_("Positive crossing at"));
    names.Add(_("Negative crossing at"));
    if (stop)
        names.Add(_("Selection Start"));
    return names;
}

// A label centred vertically with a 5-pixel border, as every label of the dialog.
void AddLabel(wxWindow* parent, wxSizer* sizer, const wxString& text, int flags = 0)
{
    sizer->Add(new wxStaticText(parent, wxID_STATIC, text), 0, wxALIGN_CENTER_VERTICAL | wxALL | flags, 5);
}
}   // namespace

CMaxRespAutoMarkDlg::CMaxRespAutoMarkDlg()
{
    Init();
}

// Only this constructor scales the size; a direct call of Create takes it as given.
CMaxRespAutoMarkDlg::CMaxRespAutoMarkDlg(wxWindow* parent, wxWindowID id, const wxString& caption,
                                         const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, ScaledDialogSize(size), style);
}

// Leaves every control pointer null until CreateControls runs. The lookup vectors are not touched
// here; UpdateDialogWithData clears them.
void CMaxRespAutoMarkDlg::Init()
{
    m_doc = nullptr;
    m_channel = m_range_start = m_range_stop = m_start_mode = m_stop_mode = m_peak_type = nullptr;
    m_first_peak = m_baseline = m_width_level = m_upper = m_lower = nullptr;
    m_mark_maximum = m_mark_minimum = nullptr;
    m_measurements = nullptr;
    m_start_text = m_stop_text = nullptr;
    m_start_offset = m_stop_offset = nullptr;
}

bool CMaxRespAutoMarkDlg::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                 const wxSize& size, long style)
{
    Init();
    // Keeps command events of the dialog's controls from travelling on to the parent window.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style);
    CreateControls();
    // Fits the window to its contents and makes that the minimum size, so it has to follow
    // CreateControls, and centring has to wait until the size is final.
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

void CMaxRespAutoMarkDlg::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 0, wxEXPAND | wxALL, 0);

    auto* general = new wxStaticBoxSizer(wxVERTICAL, this, _("General Setup"));
    row->Add(general, 0, wxEXPAND | wxALL, 5);
    auto* generalGrid = new wxFlexGridSizer(2, 0, 0);
    general->Add(generalGrid, 0, wxEXPAND | wxALL, 0);
    AddLabel(this, generalGrid, _("Channel"));
    m_channel = new wxComboBox(this, ID_CHANNEL, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                               wxCB_READONLY);
    generalGrid->Add(m_channel, 0, wxEXPAND | wxALL, 5);
    AddLabel(this, generalGrid, _("Start From"));
    m_range_start = new wxComboBox(this, ID_RANGE_START, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                   wxCB_READONLY);
    generalGrid->Add(m_range_start, 0, wxEXPAND | wxALL, 5);
    AddLabel(this, generalGrid, _("Stop At"));
    m_range_stop = new wxComboBox(this, ID_RANGE_STOP, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                  wxCB_READONLY);
    generalGrid->Add(m_range_stop, 0, wxEXPAND | wxALL, 5);
    generalGrid->Add(new wxStaticText(this, wxID_STATIC, _("Starting Mark Index")), 0,
                     wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_first_peak = new wxSpinCtrl(this, ID_FIRST_PEAK, wxT("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                  0, 100000, 0);
    SetFieldWidth(m_first_peak, 80);
    generalGrid->Add(m_first_peak, 0, wxALL, 5);

    auto* place = new wxStaticBoxSizer(wxVERTICAL, this, _("Place Marks At"));
    row->Add(place, 0, wxEXPAND | wxALL, 5);
    m_mark_maximum = new wxCheckBox(this, ID_MARK_MAXIMUM, TwoWords("Maximum", "Amplitude"));
    place->Add(m_mark_maximum, 0, wxALL, 5);
    m_mark_minimum = new wxCheckBox(this, ID_MARK_MINIMUM, TwoWords("Minimum", "Amplitude"));
    place->Add(m_mark_minimum, 0, wxALL, 5);

    auto* journal = new wxStaticBoxSizer(wxVERTICAL, this, _("Export to Journal"));
    row->Add(journal, 1, wxEXPAND | wxALL, 5);
    // Extended selection lets the user pick several measurements, which GetSettings combines into
    // one bit mask.
    m_measurements = new wxListBox(this, ID_MEASUREMENTS, wxDefaultPosition, wxSize(-1, ScaledPixels(100)), 0,
                                   nullptr, wxLB_EXTENDED);
    journal->Add(m_measurements, 1, wxEXPAND | wxALL, 5);

    auto* selection = new wxStaticBoxSizer(wxHORIZONTAL, this, _("Selection Setup"));
    top->Add(selection, 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* selectionGrid = new wxFlexGridSizer(6, 0, 0);
    selection->Add(selectionGrid, 0, wxALL, 0);
    // Makes one row of the selection grid and stores the new controls through the reference
    // parameters, so the start and stop rows can't drift apart. The grid has six columns, so a
    // call must add exactly six items (label, mode, text, plus sign, offset, unit); one more or
    // less would shift everything after it.
    const auto addWindowRow = [&](const wxString& label, int modeId, bool stop, int textId, int offsetId,
                                  wxComboBox*& mode, wxTextCtrl*& text, wxSpinCtrlDouble*& offset) {
        AddLabel(this, selectionGrid, label);
        const wxArrayString modes = ModeNames(stop);
        mode = new wxComboBox(this, modeId, modes[0], wxDefaultPosition, wxDefaultSize, modes, wxCB_READONLY);
        mode->SetSelection(0);
        selectionGrid->Add(mode, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        text = new wxTextCtrl(this, textId, wxEmptyString);
        selectionGrid->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        AddLabel(this, selectionGrid, wxT("+"), wxALIGN_CENTER_HORIZONTAL);
        // The offset is signed, so -0.5 after the plus sign is a valid entry. It runs from -100 to
        // 100 in steps of a millisecond.
        offset = new wxSpinCtrlDouble(this, offsetId, wxT("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                      -100, 100, 0, 0.001);
        SetFieldWidth(offset, 80);
        selectionGrid->Add(offset, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
        AddLabel(this, selectionGrid, _("sec"), wxALIGN_CENTER_HORIZONTAL);
    };
    addWindowRow(_("Start From"), ID_START_MODE, false, ID_START_TEXT, ID_START_OFFSET, m_start_mode, m_start_text,
                 m_start_offset);
    addWindowRow(_("Stop At"), ID_STOP_MODE, true, ID_STOP_TEXT, ID_STOP_OFFSET, m_stop_mode, m_stop_text,
                 m_stop_offset);

    auto* analysis = new wxStaticBoxSizer(wxVERTICAL, this, _("Peak Analysis Setup"));
    top->Add(analysis, 0, wxEXPAND | wxALL, 5);
    auto* typeRow = new wxBoxSizer(wxHORIZONTAL);
    analysis->Add(typeRow, 0, wxALL, 0);
    AddLabel(this, typeRow, _("Peak Type"));
    wxArrayString types;
    types.Add(_("Positive"));
    types.Add(_("Negative"));
    m_peak_type = new wxComboBox(this, ID_PEAK_TYPE, types[0], wxDefaultPosition, wxDefaultSize, types,
                                 wxCB_DROPDOWN);
    m_peak_type->SetSelection(0);
    typeRow->Add(m_peak_type, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    auto* baselineRow = new wxBoxSizer(wxHORIZONTAL);
    analysis->Add(baselineRow, 0, wxALL, 0);
    AddLabel(this, baselineRow, _("Use first"));
    m_baseline = new wxSpinCtrl(this, ID_BASELINE, wxT("0"), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 0,
                                100, 0);
    SetFieldWidth(m_baseline, 80);
    baselineRow->Add(m_baseline, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    AddLabel(this, baselineRow, _("seconds as zero"));
    auto* levels = new wxFlexGridSizer(3, 0, 0);
    analysis->Add(levels, 0, wxEXPAND | wxALL, 0);
    const wxString percent = wxT("% ") + _("of max amplitude");
    // Adds the three items that fill one row of the three-column grid and returns the spin control
    // for the caller to keep.
    const auto addLevel = [&](const wxString& label, int id, int initial) {
        AddLabel(this, levels, label);
        // 80 pixels, not scaled; wide enough for GTK's arrows.
        auto* field = new wxSpinCtrl(this, id, wxString::Format(wxT("%d"), initial), wxDefaultPosition,
                                     wxSize(80, -1), wxSP_ARROW_KEYS, 0, 100, initial);
        // The larger width wins: a best width of 110 gives 110, while 70 gives 80.
        field->SetMinSize(wxSize(std::max(80, field->GetBestSize().GetWidth()), -1));
        levels->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
        AddLabel(this, levels, percent);
        return field;
    };
    m_width_level = addLevel(_("Measure Pulse width at"), ID_WIDTH_LEVEL, 50);
    m_upper = addLevel(_("Upper Threshold"), ID_UPPER, 75);
    m_lower = addLevel(_("Lower Threshold"), ID_LOWER, 25);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    // Puts the buttons in the platform's usual order, so it must follow the last AddButton.
    buttons->Realize();
    top->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);
}

// Can be called again for another document, since every list and its lookup vector are emptied
// together first. The document is kept by address, not copied.
void CMaxRespAutoMarkDlg::UpdateDialogWithData(CVgfDocument& doc)
{
    m_doc = &doc;
    const std::vector<MarkTimeEntry>& marks = doc.GetMarks(false);
    std::map<int, wxString> titles;
    doc.GetChannelTitleMap(titles);

    m_channel->Clear();
    m_range_start->Clear();
    m_range_stop->Clear();
    m_channel_values.clear();
    m_range_values.clear();
    // The map runs in ascending channel number, so the list follows the numbers and not the
    // titles.
    for (const auto& [number, title] : titles)
    {
        m_channel->Append(title);
        m_channel_values.push_back(number);
    }
    m_range_start->Append(_("Document Start"));
    m_range_stop->Append(_("Document End"));
    // One vector serves both range lists because they are filled in parallel. Position 0 is the
    // document's start in one and its end in the other, and -1 means "no mark" for both.
    m_range_values.push_back(-1);
    for (const MarkTimeEntry& mark : marks)
    {
        m_range_start->Append(mark.m_mark_value);
        m_range_stop->Append(mark.m_mark_value);
        m_range_values.push_back(mark.m_mark_id);
    }

    m_measurements->Clear();
    m_measurement_bits.clear();
    for (const SPeakColumn& column : PEAK_COLUMNS)
    {
        m_measurements->Append(PeakColumnTitle(column));
        m_measurement_bits.push_back(column.bit);
    }

    m_range_start->SetSelection(0);
    // Picks the last entry: with 3 marks the list has 4 entries and position 3, the last mark, is
    // chosen. Without marks this is position 0, the document's end.
    m_range_stop->SetSelection(static_cast<int>(m_range_stop->GetCount()) - 1);
    if (!m_channel_values.empty())
        m_channel->SetSelection(0);
}

// Blank text, text that isn't wholly a number, and infinite or NaN values all give 0, so the
// caller can't tell them from a typed 0. " 2.5 " gives 2.5, but "2,5" and "3 mV" give 0.
double CMaxRespAutoMarkDlg::LevelOf(const wxString& text)
{
    wxString trimmed(text);
    trimmed.Trim(true).Trim(false);
    double value = 0.0;
    // A number as the C locale writes it, whatever the user's locale.
    return !trimmed.empty() && trimmed.ToCDouble(&value) && std::isfinite(value) ? value : 0.0;
}

// Starts from a default object, so nothing the caller had in `settings` survives. It changes no
// control and may be called repeatedly.
void CMaxRespAutoMarkDlg::GetSettings(CPeakAnalysisSettings& settings) const
{
    settings = CPeakAnalysisSettings();
    const int channel = m_channel->GetSelection();
    // With no channel selected the position is -1, and the channel number falls back to 0.
    settings.m_channel =
        channel >= 0 && static_cast<size_t>(channel) < m_channel_values.size() ? m_channel_values[channel] : 0;
    // Position 0 and "nothing selected" both become -1. With mark ids 7 and 9 the vector is -1, 7,
    // 9, so position 2 gives 9.
    const auto rangeValue = [&](const wxComboBox* list) {
        const int at = list->GetSelection();
        return at > 0 && static_cast<size_t>(at) < m_range_values.size() ? m_range_values[at] : -1;
    };
    settings.m_start_mark = rangeValue(m_range_start);
    settings.m_end_mark = rangeValue(m_range_stop);
    settings.m_peak_number = m_first_peak->GetValue();
    settings.m_start_threshold = LevelOf(m_start_text->GetValue());
    // The raw texts are kept beside the numbers because a mode may need words, which LevelOf turns
    // into 0. "Stim" and "12" give "Stim^^12" with thresholds 0 and 12. A hidden field keeps its
    // text and is read all the same.
    settings.m_texts = m_start_text->GetValue() + wxT("^^") + m_stop_text->GetValue();
    settings.m_end_threshold = LevelOf(m_stop_text->GetValue());

    std::vector<double>& p = settings.m_parameters;
    // Sizes the vector before the indexed writes below, which need room for positions 0 to 8; any
    // further positions stay 0.
    p.assign(CPeakAnalysisSettings::PARAMETER_COUNT, 0.0);
    p[0] = m_start_mode->GetSelection();
    p[1] = m_start_offset->GetValue();
    p[2] = m_stop_mode->GetSelection();
    p[3] = m_stop_offset->GetValue();
    p[4] = m_peak_type->GetSelection();   // -1 once the user has typed into the list
    p[5] = m_baseline->GetValue();
    // The order from here is upper, width, lower, unlike the screen, where the width comes first.
    // Untouched controls give 75, 50, 25.
    p[6] = m_upper->GetValue();
    p[7] = m_width_level->GetValue();
    p[8] = m_lower->GetValue();

    settings.m_flags = CPeakAnalysisSettings::VALID;
    if (m_mark_maximum->GetValue())
        settings.m_flags |= CPeakAnalysisSettings::MARK_MAXIMUM;
    if (m_mark_minimum->GetValue())
        settings.m_flags |= CPeakAnalysisSettings::MARK_MINIMUM;
    settings.m_columns = 0;
    // The position in the list selects the bit, and the second bound keeps the lookup inside the
    // vector. With nothing selected the mask stays 0.
    for (unsigned i = 0; i < m_measurements->GetCount() && i < m_measurement_bits.size(); ++i)
        if (m_measurements->IsSelected(static_cast<int>(i)))
            settings.m_columns |= m_measurement_bits[i];
}

// The block start needs no text, so the field is hidden for that mode and shown for the others.
// Hiding doesn't clear it, so the text is back when the user returns to another mode.
void CMaxRespAutoMarkDlg::OnStartFromSelected(wxCommandEvent&)
{
    m_start_text->Show(m_start_mode->GetSelection() != MODE_BLOCK_START);
    Layout();
    Refresh();
}

void CMaxRespAutoMarkDlg::OnStopAtSelected(wxCommandEvent&)
{
    const int mode = m_stop_mode->GetSelection();
    // Two modes go without a text here, because only the stop list offers the selection start.
    m_stop_text->Show(mode != MODE_BLOCK_START && mode != MODE_SELECTION_START);
    // Showing or hiding a control doesn't move its neighbours by itself; the sizers have to run
    // again.
    Layout();
    Refresh();
}
