#include "prefs/StimPrefPanel.h"

#include "acquisition/AcquisitionSettings.h"
#include "channels/StimulatorModes.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "shared/DialogScale.h"
#include "shared/KymGrid.h"
#include "shared/StimulatorModeList.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

wxIMPLEMENT_DYNAMIC_CLASS(CStimPrefPanel, wxPanel);

// clang-format off
const CStimPrefPanel::SRowIds CStimPrefPanel::ROW_IDS[ROW_COUNT] = {
    {16910, 16911, 16912}, {16913, 16914, 16915}, {16916, 16917, 16918}, {16919, 16920, 16921},
    {16922, 16923, 16924}, {16925, 16926, 16927}, {16928, 16929, 16930}, {16933, 16937, 16932},
    {16934, 16935, 16936}, {16938, 16939, 16940}, {16941, 16942, 16943}, {16965, 16966, 16967},
    {16971, 16973, 16975}, {16968, 16969, 16970}, {16972, 16974, 16976}, {16944, 16945, 16946},
    {16947, 16948, 16949},
};

wxBEGIN_EVENT_TABLE(CStimPrefPanel, wxPanel)
    EVT_COMBOBOX(CStimPrefPanel::ID_STIMULATOR_CHOICE, CStimPrefPanel::OnStimulatorSelected)
    EVT_COMBOBOX(CStimPrefPanel::ID_FREQUENCY_TIME_OFF, CStimPrefPanel::OnFrequencyTimeOffSelected)
    EVT_COMBOBOX(CStimPrefPanel::ID_PULSE_WIDTH_UNIT, CStimPrefPanel::OnPulseWidthUnitSelected)
    EVT_COMBOBOX(CStimPrefPanel::ID_FREQUENCY_TIME_OFF_UNIT, CStimPrefPanel::OnTimeOffUnitSelected)
    EVT_COMBOBOX(CStimPrefPanel::ID_INTER_TRAIN_UNIT, CStimPrefPanel::OnInterTrainUnitSelected)
    EVT_COMBOBOX(CStimPrefPanel::ID_MODE_CHOICE, CStimPrefPanel::OnModeSelected)
    EVT_COMBOBOX(CStimPrefPanel::ID_TIME_RESOLUTION, CStimPrefPanel::OnTimeResolutionSelected)
    EVT_SPINCTRLDOUBLE(16911, CStimPrefPanel::OnSpinDoubleChanged)
    EVT_SPINCTRLDOUBLE(16917, CStimPrefPanel::OnSpinDoubleChanged)
    EVT_SPINCTRLDOUBLE(16920, CStimPrefPanel::OnSpinDoubleChanged)
    EVT_SPINCTRL(16926, CStimPrefPanel::OnSpinChanged)
    EVT_SPINCTRLDOUBLE(16929, CStimPrefPanel::OnSpinDoubleChanged)
    EVT_SPINCTRLDOUBLE(16937, CStimPrefPanel::OnSpinDoubleChanged)
    EVT_SPINCTRLDOUBLE(16923, CStimPrefPanel::OnSpinDoubleChanged)
    EVT_SPINCTRL(16939, CStimPrefPanel::OnSpinChanged)
    EVT_SPINCTRLDOUBLE(16942, CStimPrefPanel::OnSpinDoubleChanged)
    EVT_SPINCTRLDOUBLE(16945, CStimPrefPanel::OnSpinDoubleChanged)
    EVT_BUTTON(CStimPrefPanel::ID_PREVIEW, CStimPrefPanel::OnValueChanged)
    EVT_TEXT(16911, CStimPrefPanel::OnValueChanged)
    EVT_TEXT(16917, CStimPrefPanel::OnValueChanged)
    EVT_TEXT(16920, CStimPrefPanel::OnValueChanged)
    EVT_TEXT(16926, CStimPrefPanel::OnValueChanged)
    EVT_TEXT(16929, CStimPrefPanel::OnValueChanged)
    EVT_TEXT(16937, CStimPrefPanel::OnValueChanged)
    EVT_TEXT(16923, CStimPrefPanel::OnValueChanged)
    EVT_TEXT(16939, CStimPrefPanel::OnValueChanged)
    EVT_TEXT(16942, CStimPrefPanel::OnValueChanged)
    EVT_TEXT(16945, CStimPrefPanel::OnValueChanged)
    EVT_IDLE(CStimPrefPanel::OnIdle)
    EVT_CHECKBOX(CStimPrefPanel::ID_BIPOLAR, CStimPrefPanel::OnBipolarClick)
    EVT_CHECKBOX(CStimPrefPanel::ID_START_WITH_RECORDING, CStimPrefPanel::OnValueChanged)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// The shared width of the page's number fields: 80 pixels where the toolkit's
// spin buttons fit in it; GTK's, with their two buttons, need about 150.
constexpr int STIM_FIELD_WIDTH = 150;

struct SStimRowSpec
{
    const char* label;
    bool integer;
    double lo, hi, increment;
    const char* unit;   // null: a unit choice
};
// clang-format off
const SStimRowSpec STIM_ROW_SPECS[CStimPrefPanel::ROW_COUNT] = {
    {wxTRANSLATE("Delay"), false, 0, 650, 1, wxTRANSLATE("sec")},
    {wxTRANSLATE("Delay Amplitude"), false, -1000, 1000, 0.01, wxTRANSLATE("Volts")},
    {wxTRANSLATE("Amplitude"), false, -1000, 1000, 0.01, wxTRANSLATE("Volts")},
    {wxTRANSLATE("Stop Amplitude"), false, 0, 1000, 0.01, wxTRANSLATE("Volts")},
    {wxTRANSLATE("Rise time"), false, 0, 1000, 0.001, wxTRANSLATE("sec")},
    {wxTRANSLATE("Number of Pulses"), true, 0, 250, 1, "#"},
    {wxTRANSLATE("Pulse Width"), false, 0, 1000, 0.001, nullptr},
    {nullptr, false, 0, 10000, 1, nullptr},
    {wxTRANSLATE("Time Off Amplitude"), false, -1000, 1000, 0.001, wxTRANSLATE("Volts")},
    {wxTRANSLATE("Num Trains"), true, 0, 1000, 1, "#"},
    {wxTRANSLATE("InterTrain Duration"), false, 0, 1000, 0.01, nullptr},
    {wxTRANSLATE("Delta Time On"), false, 0, 10000, 0.001, wxTRANSLATE("ms")},
    {wxTRANSLATE("# S2 pulses"), true, 0, 1000, 1, "#"},
    {wxTRANSLATE("Delta Time On"), false, 0, 10000, 0.001, wxTRANSLATE("ms")},
    {wxTRANSLATE("# S3 pulses"), true, 0, 1000, 1, "#"},
    {wxTRANSLATE("Holding Potential"), false, -1000, 100, 0.001, wxTRANSLATE("Volts")},
    {wxTRANSLATE("Gain"), true, 1, 100, 1, "#gain"},
};
// clang-format on

// Time resolution entries in the order the choice lists them: code, capability
// bit (0: always offered), the multiple of the base step or the fixed text.
struct SStimResolution
{
    int code;
    uint32_t bit;
    double multiple;     // of the base step; 0 for a fixed step
    const char* fixed;   // the fixed step's number
};
const SStimResolution STIM_RESOLUTIONS[] = {
    {0, 0, 1, nullptr},          {1, 0x20, 10, nullptr},      {2, 0x40, 100, nullptr},
    {3, 0x80, 1000, nullptr},    {9, 0x20000, 0, "0.1 "},     {10, 0x40000, 0, "0.2 "},
    {4, 0x400, 0, "1 "},         {7, 0x2000, 0, "2 "},        {8, 0x4000, 0, "5 "},
    {5, 0x800, 0, "10 "},        {6, 0x1000, 0, "100 "},
};

void* StimCodeData(int code)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(code));
}

int StimDataCode(const wxComboBox* choice, int item)
{
    if (item < 0 || item >= static_cast<int>(choice->GetCount()) || !choice->HasClientUntypedData())
        return -1;
    return static_cast<int>(reinterpret_cast<intptr_t>(choice->GetClientData(static_cast<unsigned>(item))));
}

// The client data of the selection; a list without selection reads as its first entry.
int StimSelectedCode(const wxComboBox* choice, int fallback)
{
    const int selection = choice->GetSelection();
    const int code = StimDataCode(choice, selection < 0 ? 0 : selection);
    return code < 0 ? fallback : code;
}

void StimSelectByCode(wxComboBox* choice, int code)
{
    // The last matching entry wins; without a match the selection stays.
    for (int item = 0; item < static_cast<int>(choice->GetCount()); ++item)
        if (StimDataCode(choice, item) == code)
            choice->SetSelection(item);
}

// Reads the custom tables' cells: a number in the C or the user's notation.
bool StimCellNumber(const wxString& text, double& value)
{
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    if (trimmed.empty())
        return false;
    if (trimmed.ToCDouble(&value) || trimmed.ToDouble(&value))
        return std::isfinite(value);
    return false;
}

// One value of a custom table that was clamped: its cell, the value taken, and
// what the message says of it.
struct SStimClamp
{
    int row, col;
    double taken;
    wxString text;
};

// The page's one clamp of the custom table values to the output's limits:
// Custom_Voltage levels and Custom_Time_Voltage levels to min..max output, the
// durations to the longest period (a time within one base step of it passes).
// `rows` gives the table row of each value (of each pair). The device layer
// clamps again for every path; this one makes the page show it.
std::vector<SStimClamp> StimClampCustomValues(CDacChannelSettings& record, const std::vector<int>& rows,
                                              double longest, const wxString& unit)
{
    std::vector<SStimClamp> changes;
    const DacOutputCapabilities& cap = record.m_capabilities;
    const float lo = cap.minAmplitude;
    const float hi = cap.maxAmplitude;
    const bool pairs = record.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
    const size_t stride = pairs ? 2 : 1;
    for (size_t i = 0; i + stride - 1 < record.m_custom_points.size() && i / stride < rows.size(); i += stride)
    {
        const int row = rows[i / stride];
        if (pairs)
        {
            float& time = record.m_custom_points[i];
            if (time - longest > cap.timeBase)
            {
                changes.push_back({row, 0, longest * 1000.0,
                                   wxString::Format(_("Row %d: %g ms is longer than the output's longest period; "
                                                      "%g ms was taken."),
                                                    row + 1, static_cast<double>(time) * 1000.0, longest * 1000.0)});
                time = static_cast<float>(longest);
            }
        }
        float& value = record.m_custom_points[i + stride - 1];
        if (value > hi || value < lo)
        {
            const float limit = value > hi ? hi : lo;
            changes.push_back({row, 1, limit,
                               wxString::Format(value > hi
                                                    ? _("Row %d: %g %s is above the output's maximum; %g %s was taken.")
                                                    : _("Row %d: %g %s is below the output's minimum; %g %s was taken."),
                                                row + 1, static_cast<double>(value), unit,
                                                static_cast<double>(limit), unit)});
            value = limit;
        }
    }
    return changes;
}
}   // namespace

CStimPrefPanel::CStimPrefPanel()
{
    Init();
}

CStimPrefPanel::CStimPrefPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

void CStimPrefPanel::Init()
{
    m_capabilities = 0;
    m_start_mask = 0;
    m_pending_update = false;
    m_selected = 0;
    m_current = nullptr;
    m_amplitude_unit = _("Volts");
}

bool CStimPrefPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    m_current = nullptr;
    m_capabilities = 0;
    m_pending_update = false;
    m_selected = 0;
    m_channel_titles.clear();
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    if (GetSizer())
    {
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    Centre();
    return true;
}

void CStimPrefPanel::CreateControls()
{
    auto* page = new wxBoxSizer(wxVERTICAL);
    SetSizer(page);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    page->Add(top, 0, wxEXPAND | wxALL, 2);

    // Left column: output, import/export, mode, options, time resolution, steps.
    auto* left = new wxBoxSizer(wxVERTICAL);
    top->Add(left, 0, wxALL, 2);
    auto* outputRow = new wxBoxSizer(wxHORIZONTAL);
    left->Add(outputRow, 0, wxALIGN_LEFT);
    m_stimulator_choice = new wxComboBox(this, ID_STIMULATOR_CHOICE, wxEmptyString, wxDefaultPosition,
                                         wxSize(ScaledPixels(120), -1), wxArrayString(), wxCB_READONLY);
    outputRow->Add(m_stimulator_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_import_button = new wxButton(this, ID_IMPORT, _("Import"));
    outputRow->Add(m_import_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_export_button = new wxButton(this, ID_EXPORT, _("Export"));
    outputRow->Add(m_export_button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    m_mode_choice = CreateStimulatorModeList(this, ID_MODE_CHOICE);
    // Wide enough for the longest name, so that the page does not move when
    // another output's list is filled.
    m_mode_choice->SetMinSize(wxSize(ScaledPixels(200), -1));
    left->Add(m_mode_choice, 0, wxALIGN_LEFT | wxALL, 5);
    m_bipolar = new wxCheckBox(this, ID_BIPOLAR, _("Bipolar"));
    m_bipolar->SetValue(false);
    left->Add(m_bipolar, 0, wxALIGN_LEFT | wxALL, 5);
    m_start_with_recording = new wxCheckBox(this, ID_START_WITH_RECORDING, _("Start Stimulator with Recording"));
    left->Add(m_start_with_recording, 0, wxALIGN_LEFT | wxALL, 5);

    auto* resolutionRow = new wxBoxSizer(wxHORIZONTAL);
    left->Add(resolutionRow, 0, wxALIGN_LEFT);
    resolutionRow->Add(new wxStaticText(this, wxID_STATIC, _("Time Resolution")), 0,
                       wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_time_resolution = new wxComboBox(this, ID_TIME_RESOLUTION, wxEmptyString, wxDefaultPosition,
                                       wxSize(ScaledPixels(120), -1), wxArrayString(), wxCB_READONLY);
    resolutionRow->Add(m_time_resolution, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);

    auto* stepsBox = new wxStaticBoxSizer(wxVERTICAL, this, _("Toolbar Steps"));
    left->Add(stepsBox, 0, wxALIGN_LEFT | wxALL, 5);
    auto* steps = new wxFlexGridSizer(2, 0, 0);
    stepsBox->Add(steps, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 2);
    auto addStep = [this, steps](const wxString& label, int id, double increment, wxStaticText** labelOut) {
        auto* text = new wxStaticText(this, wxID_STATIC, label);
        steps->Add(text, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        if (labelOut)
            *labelOut = text;
        // Sized for the widest range a refresh gives (0.5 / step Hz), then 0 to 100.
        auto* field = new wxSpinCtrlDouble(this, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                           wxSP_ARROW_KEYS, 0, 100000, 0, increment);
        field->SetDigits(3);
        SetFieldWidth(field, STIM_FIELD_WIDTH);
        field->SetRange(0, 100);
        steps->Add(field, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        return field;
    };
    m_frequency_step = addStep(_("Frequency"), ID_FREQUENCY_STEP, 1, nullptr);
    m_amplitude_step = addStep(_("Amplitude (V)"), ID_AMPLITUDE_STEP, 0.1, &m_amplitude_step_label);
    m_time_step = addStep(_("Time"), ID_TIME_STEP, 0.1, nullptr);

    m_preview_button = new wxButton(this, ID_PREVIEW, _("Preview Stimulator Protocol"));
    left->Add(m_preview_button, 0, wxALIGN_LEFT | wxALL, 5);

    // Right column: the channel choice above the parameter rows.
    auto* right = new wxBoxSizer(wxVERTICAL);
    top->Add(right, 1, wxALL, 2);
    auto* channelRow = new wxBoxSizer(wxHORIZONTAL);
    right->Add(channelRow, 0, wxALIGN_LEFT);
    m_channel_label = new wxStaticText(this, ID_CHANNEL_LABEL, _("Analog") + wxT(" ") + _("Channel"));
    channelRow->Add(m_channel_label, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxArrayString units;
    units.Add(_("ms"));
    units.Add(_("sec"));
    m_channel_choice = new wxComboBox(this, ID_CHANNEL_CHOICE, _("ms"), wxDefaultPosition,
                                      wxSize(ScaledPixels(160), -1), units, wxCB_READONLY);
    channelRow->Add(m_channel_choice, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_parameter_grid = new wxFlexGridSizer(3, 0, 0);
    right->Add(m_parameter_grid, 0, wxALL, 2);
    CreateParameterRows(this, m_parameter_grid);

    // The custom table sits below the rows (the custom modes show one or two):
    // beside them it would not fit the dialog's width with GTK's wide spin fields.
    m_custom_table = new kymGrid(this, ID_CUSTOM_TABLE, wxDefaultPosition,
                                 wxSize(ScaledPixels(300), ScaledPixels(300)), wxSUNKEN_BORDER | wxWANTS_CHARS);
    m_custom_table->CreateGrid(0, 2);
    m_custom_table->Hide();
    right->Add(m_custom_table, 0, wxALL, 2);
    // Table edits ask for a preview like any other edit (and bring the limits
    // check at once).
    m_custom_table->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& event) {
        RequestUpdate();
        event.Skip();
    });

    m_status = new wxStaticText(this, ID_STATUS, _("Status"));
    page->Add(m_status, 0, wxALIGN_LEFT | wxALL, 5);

    // The preview: the axis panel beside the chart.
    m_graph_row = new wxBoxSizer(wxHORIZONTAL);
    page->Add(m_graph_row, 1, wxEXPAND | wxALL, 2);
    m_axis = new CAxisPanel(this, ID_AXIS, wxDefaultPosition, wxSize(ScaledPixels(65), -1), 0);
    m_graph_row->Add(m_axis, 0, wxEXPAND);
    m_chart = new CXYDataChart(this, ID_CHART, wxDefaultPosition, wxSize(-1, ScaledPixels(100)),
                               wxSUNKEN_BORDER | wxTAB_TRAVERSAL);
    m_chart->SetName(wxT("Stim Pref Graph"));
    m_chart->Hide();
    m_graph_row->Add(m_chart, 1, wxEXPAND);
    BindFilesAndPreview();
}

void CStimPrefPanel::CreateParameterRows(wxWindow* parent, wxFlexGridSizer* grid)
{
    wxArrayString units;
    units.Add(_("ms"));
    units.Add(_("sec"));
    for (int row = 0; row < ROW_COUNT; ++row)
    {
        const SStimRowSpec& spec = STIM_ROW_SPECS[row];
        const SRowIds& ids = ROW_IDS[row];
        wxWindow* label = nullptr;
        if (row == ROW_FREQUENCY)
        {
            wxArrayString entries;
            entries.Add(_("Frequency"));
            entries.Add(_("Time Off"));
            label = m_frequency_time_off = new wxComboBox(parent, ids.label, entries[0], wxDefaultPosition,
                                                          wxDefaultSize, entries, wxCB_READONLY);
        }
        else
            label = new wxStaticText(parent, ids.label, wxGetTranslation(spec.label));
        wxWindow* value = nullptr;
        if (spec.integer)
        {
            auto* field = new wxSpinCtrl(parent, ids.value, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                         wxSP_ARROW_KEYS, static_cast<int>(spec.lo), static_cast<int>(spec.hi),
                                         static_cast<int>(spec.lo));
            SetFieldWidth(field, STIM_FIELD_WIDTH);
            value = field;
        }
        else
        {
            auto* field = new wxSpinCtrlDouble(parent, ids.value, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                               wxSP_ARROW_KEYS, spec.lo, spec.hi, 0, spec.increment);
            field->SetDigits(3);
            SetFieldWidth(field, STIM_FIELD_WIDTH);
            value = field;
        }
        wxWindow* unit = nullptr;
        if (spec.unit)
            unit = new wxStaticText(parent, ids.unit, wxGetTranslation(spec.unit));
        else
        {
            auto* choice = new wxComboBox(parent, ids.unit, units[0], wxDefaultPosition, wxDefaultSize, units,
                                          wxCB_READONLY);
            choice->SetSelection(0);
            unit = choice;
            if (row == ROW_PULSE_WIDTH)
                m_pulse_width_unit = choice;
            else if (row == ROW_FREQUENCY)
                m_frequency_unit = choice;
            else
                m_inter_train_unit = choice;
        }
        grid->Add(label, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
        grid->Add(value, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        grid->Add(unit, 0, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL | wxALL, 3);
        m_row_label[static_cast<size_t>(row)] = label;
        m_row_value[static_cast<size_t>(row)] = value;
        m_row_unit[static_cast<size_t>(row)] = unit;
    }
    m_frequency_time_off->SetSelection(0);
}

wxSpinCtrlDouble* CStimPrefPanel::DoubleField(int row) const
{
    return dynamic_cast<wxSpinCtrlDouble*>(m_row_value[static_cast<size_t>(row)]);
}

wxSpinCtrl* CStimPrefPanel::IntField(int row) const
{
    return dynamic_cast<wxSpinCtrl*>(m_row_value[static_cast<size_t>(row)]);
}

wxStaticText* CStimPrefPanel::RowText(int row) const
{
    return dynamic_cast<wxStaticText*>(m_row_label[static_cast<size_t>(row)]);
}

wxStaticText* CStimPrefPanel::UnitText(int row) const
{
    return dynamic_cast<wxStaticText*>(m_row_unit[static_cast<size_t>(row)]);
}

// ---- filling and saving

void CStimPrefPanel::ReadSettingsFromDocument(const CAcquisitionSettings& settings, bool analogGainOffset)
{
    m_analog_gain_offset = analogGainOffset;
    m_start_mask = static_cast<uint32_t>(settings.m_start_outputs);
    CAcquisitionSettings copy(settings);
    m_channel_titles.clear();
    copy.GetChannelTitleMap(m_channel_titles);
    SetStimulatorList(settings.m_output_settings, settings.m_dac_settings);
}

void CStimPrefPanel::SetStimulatorList(const std::vector<CDacChannelSettings>& outputs,
                                       const std::vector<CChannelUnitsSettings>& channels)
{
    m_outputs = outputs;
    m_output_channels = channels;
    m_current = nullptr;
    m_stimulator_choice->Clear();
    for (size_t n = 0; n < m_outputs.size(); ++n)
    {
        wxString label;
        if (n < m_output_channels.size() && m_output_channels[n].GetLabel() != wxT("-"))
            label = m_output_channels[n].GetLabel();
        if (label.empty())
            label = wxString::Format(wxT("%s %d"), _("Stim"), static_cast<int>(n) + 1);
        m_stimulator_choice->Append(label);
    }
    m_selected = 0;
    if (!m_outputs.empty())
        m_stimulator_choice->SetSelection(0);
    SelectStimulator();
}

void CStimPrefPanel::SelectStimulator()
{
    if (m_outputs.empty())
        return;
    int index = m_stimulator_choice->GetSelection();
    if (index < 0 || index >= static_cast<int>(m_outputs.size()))
    {
        index = 0;
        m_stimulator_choice->SetSelection(0);
    }
    m_selected = index;
    m_current = &m_outputs[static_cast<size_t>(index)];
    m_amplitude_unit = _("Volts");
    if (static_cast<size_t>(index) < m_output_channels.size())
        m_amplitude_unit = m_output_channels[static_cast<size_t>(index)].GetUnits();
    m_capabilities = m_current->m_capabilities.flags & 0x7FFFFu;
    m_import_button->Show(m_outputs.size() > 1);

    m_mode_choice->Clear();
    m_time_resolution->Clear();
    FillStimulatorModeList(m_mode_choice, static_cast<uint32_t>(m_current->m_capabilities.offeredModes));

    const double baseMs = m_current->m_capabilities.timeBase * 1000.0;
    for (const SStimResolution& entry : STIM_RESOLUTIONS)
    {
        if (entry.bit != 0 && !(m_capabilities & entry.bit))
            continue;
        const wxString text = entry.fixed ? wxString(entry.fixed) + _("ms")
                                          : wxString::Format(wxT("%.2f %s"), entry.multiple * baseMs, _("ms"));
        m_time_resolution->Append(text, StimCodeData(entry.code));
        if (entry.code == 0 || entry.code == m_current->m_time_resolution)
            m_time_resolution->SetSelection(static_cast<int>(m_time_resolution->GetCount()) - 1);
    }
    SetSettingsToControls();
}

void CStimPrefPanel::UpdateControls()
{
    m_chart->Show();
    Layout();
    Refresh();
}

void CStimPrefPanel::SaveSettingsToDocument(CAcquisitionSettings& settings)
{
    GetSettingsFromControls();
    // The values the preview would derive and clamp reach the settings as well.
    if (m_current)
        m_current->Update();
    if (&settings.m_output_settings != &m_outputs)
        settings.m_output_settings = m_outputs;
    if (m_current && m_selected >= 0 && m_selected < 32)
    {
        const uint32_t bit = 1u << m_selected;
        m_start_mask = m_start_with_recording->GetValue() ? (m_start_mask | bit) : (m_start_mask & ~bit);
    }
    settings.m_start_outputs = static_cast<int32_t>(m_start_mask);
}

// ---- small handlers

void CStimPrefPanel::RequestUpdate()
{
    if (m_current)
        m_pending_update = true;
}

void CStimPrefPanel::OnStimulatorSelected(wxCommandEvent&)
{
    // The output left keeps what was typed for it since the last preview (its
    // table and start box included).
    GetSettingsFromControls();
    SelectStimulator();
    GetSettingsFromControls();
}

void CStimPrefPanel::OnSpinDoubleChanged(wxSpinDoubleEvent&)
{
    RequestUpdate();
}

void CStimPrefPanel::OnSpinChanged(wxSpinEvent&)
{
    RequestUpdate();
}

void CStimPrefPanel::OnValueChanged(wxCommandEvent&)
{
    RequestUpdate();
}

void CStimPrefPanel::OnBipolarClick(wxCommandEvent&)
{
    RequestUpdate();
}

void CStimPrefPanel::OnModeSelected(wxCommandEvent&)
{
    // A table typed into and left for another mode keeps what was typed: it is
    // read into the record before the other mode's rows are shown.
    if (m_current && m_custom_table->IsShown() &&
        (m_current->m_mode == CDacChannelSettings::MODE_CUSTOM_VOLTAGE ||
         m_current->m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE))
        ReadCustomTables();
    ShowModeParameters();
}

void CStimPrefPanel::OnPulseWidthUnitSelected(wxCommandEvent&)
{
    if (!m_current)
        return;
    const double m = ReadTimeResolution();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    const double factor = m_pulse_width_unit->GetSelection() == 0 ? 1000.0 : 1.0;
    wxSpinCtrlDouble* field = DoubleField(ROW_PULSE_WIDTH);
    const double step = m * cap.timeBase * factor;
    field->SetRange(step, m * cap.maxWidthMode1 * factor);
    field->SetIncrement(step);
    field->SetValue(m_current->m_pulse_width * factor);
    m_pending_update = true;
}

void CStimPrefPanel::OnTimeOffUnitSelected(wxCommandEvent&)
{
    if (!m_current)
        return;
    UpdateFrequencyTimeOffRange();
    m_pending_update = true;
}

void CStimPrefPanel::OnInterTrainUnitSelected(wxCommandEvent&)
{
    if (!m_current)
        return;
    const double m = ReadTimeResolution();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    double step = m * cap.timeBase;
    double maximum = m * cap.maxInterTrain;
    double minimum = (m_capabilities & 0x200u) ? 0.0 : step;
    double value = m_current->m_inter_train;
    if (m_inter_train_unit->GetSelection() == 0)
    {
        m_current->m_entry_flags &= ~8u;
        value *= 1000.0;
        step *= 1000.0;
        minimum *= 1000.0;
        maximum *= 1000.0;
    }
    else
        m_current->m_entry_flags |= 8u;
    wxSpinCtrlDouble* field = DoubleField(ROW_INTER_TRAIN);
    field->SetRange(minimum, maximum);
    field->SetIncrement(step);
    field->SetValue(value);
    m_pending_update = true;
}

void CStimPrefPanel::OnFrequencyTimeOffSelected(wxCommandEvent&)
{
    wxBusyCursor busy;
    GetSettingsFromControls();
    if (!m_current)
        return;
    const int s = m_frequency_time_off->GetSelection();
    CDacChannelSettings& r = *m_current;
    if (s == 0 && !(r.m_entry_flags & 1u))
    {
        r.m_entry_flags |= 1u;
        const float period = r.m_off_time + r.m_pulse_width;
        if (period > 0.0f)
            r.m_frequency = 1.0f / period;
    }
    else if (s == 1 && (r.m_entry_flags & 1u))
    {
        r.m_entry_flags &= ~1u;
        if (r.m_frequency > 0.0f)
            r.m_off_time = 1.0f / r.m_frequency - r.m_pulse_width;
    }
    Layout();
    Refresh();
    SetSettingsToControls();
}

void CStimPrefPanel::OnTimeResolutionSelected(wxCommandEvent&)
{
    if (m_current)
    {
        m_current->m_time_resolution = StimSelectedCode(m_time_resolution, 0);
        m_current->QuantiseTimes();
    }
    SetSettingsToControls();
}

void CStimPrefPanel::OnIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_pending_update)
        return;
    m_pending_update = false;
    wxBusyCursor busy;
    GetSettingsFromControls();
    UpdatePreview();
    m_pending_update = false;
}

void CStimPrefPanel::ShowLimitMessage(const wxString& text, const wxString& caption)
{
    wxMessageBox(text, caption, wxOK, this);
}

// ---- the refresh and the read-back

double CStimPrefPanel::ReadTimeResolution()
{
    if (!m_current)
        return 1.0;
    m_current->m_time_resolution = StimSelectedCode(m_time_resolution, m_current->m_time_resolution);
    return m_current->GetUnitScale();
}

double CStimPrefPanel::TimeStep() const
{
    return m_current ? m_current->GetUnitScale() * m_current->m_capabilities.timeBase : 0.0;
}

void CStimPrefPanel::HVTissueRange(double& lo, double& hi) const
{
    lo = -100.0;
    hi = 100.0;
    if (!m_current)
        return;
    lo = std::max(lo, static_cast<double>(m_current->m_capabilities.minAmplitude));
    hi = std::min(hi, static_cast<double>(m_current->m_capabilities.maxAmplitude));
    if (lo > hi)
        lo = hi;
}

void CStimPrefPanel::SetSettingsToControls()
{
    if (!m_current)
        return;
    CDacChannelSettings& r = *m_current;
    StimSelectByCode(m_time_resolution, r.m_time_resolution);
    StimSelectByCode(m_mode_choice, r.m_mode);

    m_pulse_width_unit->SetSelection((r.m_entry_flags & 2u) ? 1 : 0);
    m_frequency_unit->Clear();
    if (m_frequency_time_off->GetCount() < 2)
        m_frequency_time_off->Append(_("Time Off"));
    if (r.m_entry_flags & 1u)
    {
        m_frequency_time_off->SetSelection(0);
        m_frequency_unit->Append(_("Hz"));
        m_frequency_unit->SetSelection(0);
    }
    else
    {
        m_frequency_time_off->SetSelection(1);
        m_frequency_unit->Append(_("ms"));
        m_frequency_unit->Append(_("sec"));
        m_frequency_unit->SetSelection((r.m_entry_flags & 4u) ? 1 : 0);
    }
    m_inter_train_unit->SetSelection((r.m_entry_flags & 8u) ? 1 : 0);

    ShowModeParameters();

    if (m_selected >= 0 && m_selected < 32)
        m_start_with_recording->SetValue((m_start_mask >> m_selected) & 1u);
    if (!(m_capabilities & 0x10u))
        r.m_bipolar = false;
    m_bipolar->SetValue(r.m_bipolar);

    const DacOutputCapabilities& cap = r.m_capabilities;
    const double lo = cap.minAmplitude;
    const double hi = cap.maxAmplitude;
    const double resolution = cap.amplitudeResolution;
    auto setLevel = [](wxSpinCtrlDouble* field, double min, double max, double increment, double value) {
        field->SetRange(min, max);
        if (increment > 0.0)
            field->SetIncrement(increment);
        field->SetValue(value);
    };
    DoubleField(ROW_DELAY)->SetValue(r.m_delay);
    if (r.m_mode == CDacChannelSettings::MODE_HV_TISSUE)
    {
        double hvLo = 0.0, hvHi = 0.0;
        HVTissueRange(hvLo, hvHi);
        setLevel(DoubleField(ROW_AMPLITUDE), hvLo, hvHi, resolution, r.m_amplitude);
    }
    else
        setLevel(DoubleField(ROW_AMPLITUDE), lo, hi, resolution, r.m_amplitude);
    setLevel(DoubleField(ROW_STOP_AMPLITUDE), lo, hi, resolution, r.m_stop_amplitude);
    IntField(ROW_PULSES)->SetValue(r.m_pulse_count);
    r.m_time_resolution = StimSelectedCode(m_time_resolution, r.m_time_resolution);
    setLevel(DoubleField(ROW_DELAY_AMPLITUDE), lo, hi, resolution, r.m_delay_level);
    DoubleField(ROW_RISE_TIME)->SetValue(r.m_duration);
    DoubleField(ROW_PULSE_WIDTH)->SetValue((r.m_entry_flags & 2u) ? r.m_pulse_width : r.m_pulse_width * 1000.0);
    if (r.m_entry_flags & 1u)
        DoubleField(ROW_FREQUENCY)->SetValue(r.m_frequency);
    else
        DoubleField(ROW_FREQUENCY)->SetValue((r.m_entry_flags & 4u) ? r.m_off_time : r.m_off_time * 1000.0);
    IntField(ROW_TRAINS)->SetValue(r.m_train_count);
    IntField(ROW_S2_PULSES)->SetValue(r.m_s2_pulse_count);
    IntField(ROW_S3_PULSES)->SetValue(r.m_s3_pulse_count);
    DoubleField(ROW_INTER_TRAIN)->SetValue((r.m_entry_flags & 8u) ? r.m_inter_train : r.m_inter_train * 1000.0);
    setLevel(DoubleField(ROW_HOLDING), lo, hi, resolution, r.m_holding_level);
    if (r.m_mode == 16)
        setLevel(DoubleField(ROW_TIME_OFF_AMPLITUDE), 0, 100000, 1000, r.m_time_off_level);
    else
        setLevel(DoubleField(ROW_TIME_OFF_AMPLITUDE), lo, hi, resolution, r.m_time_off_level);
    DoubleField(ROW_DELTA1)->SetValue(r.m_extra_interval1);
    DoubleField(ROW_DELTA2)->SetValue(r.m_extra_interval2);

    IntField(ROW_TRAINS)->SetRange(0, std::max(cap.maxRepetitions, 0));
    IntField(ROW_TRAINS)->SetValue(r.m_train_count);

    const double step = TimeStep();
    m_amplitude_step->SetRange(lo, hi);
    if (resolution > 0.0)
        m_amplitude_step->SetIncrement(resolution);
    m_frequency_step->SetRange(0.0, step > 0.0 ? 0.5 / step : 100.0);
    m_frequency_step->SetIncrement(0.1);
    m_time_step->SetRange(step, r.GetUnitScale() * cap.maxWidth);
    if (step > 0.0)
        m_time_step->SetIncrement(step);
    m_frequency_step->SetValue(CDacChannelSettings::GetFrequencyStep());
    m_amplitude_step->SetValue(CDacChannelSettings::GetAmplitudeStep());
    m_time_step->SetValue(CDacChannelSettings::GetTimeStep());

    if (r.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
    {
        EndTableEdit();
        FillCustomTimeVoltageTable();
    }
    else if (r.m_mode == CDacChannelSettings::MODE_CUSTOM_VOLTAGE)
    {
        EndTableEdit();
        FillCustomVoltageTable();
    }
    IntField(ROW_GAIN)->SetValue(static_cast<int>(r.m_gain));
}

void CStimPrefPanel::EndTableEdit()
{
    // The typed text stays in the cell.
    if (m_custom_table->IsCellEditControlEnabled())
    {
        m_custom_table->SaveEditControlValue();
        m_custom_table->DisableCellEditControl();
    }
}

void CStimPrefPanel::GetSettingsFromControls()
{
    EndTableEdit();
    if (!m_current)
        return;
    CDacChannelSettings& r = *m_current;
    const CDacChannelSettings before(r);

    const bool start = m_start_with_recording->GetValue();
    if (m_selected >= 0 && m_selected < 32)
    {
        const uint32_t bit = 1u << m_selected;
        m_start_mask = start ? (m_start_mask | bit) : (m_start_mask & ~bit);
    }
    r.m_start_with_recording = start;
    r.m_bipolar = m_bipolar->GetValue();
    CDacChannelSettings::SetSteps(static_cast<float>(m_frequency_step->GetValue()),
                                  static_cast<float>(m_amplitude_step->GetValue()),
                                  static_cast<float>(m_time_step->GetValue()));

    r.m_delay = static_cast<float>(DoubleField(ROW_DELAY)->GetValue());
    r.m_amplitude = static_cast<float>(DoubleField(ROW_AMPLITUDE)->GetValue());
    r.m_stop_amplitude = static_cast<float>(DoubleField(ROW_STOP_AMPLITUDE)->GetValue());
    r.m_pulse_count = IntField(ROW_PULSES)->GetValue();

    // A time shown in seconds (its unit bit set) or, with entry 0 of its unit
    // choice, in milliseconds (bit cleared).
    auto shownTime = [&r](double shown, const wxComboBox* unit, uint32_t bit) {
        r.m_entry_flags |= bit;
        if (unit->GetSelection() != 0)
            return static_cast<float>(shown);
        r.m_entry_flags &= ~bit;
        return static_cast<float>(shown / 1000.0);
    };
    r.m_pulse_width = shownTime(DoubleField(ROW_PULSE_WIDTH)->GetValue(), m_pulse_width_unit, 2u);

    if (r.m_entry_flags & 1u)
    {
        r.m_frequency = static_cast<float>(DoubleField(ROW_FREQUENCY)->GetValue());
        if (r.m_frequency > 0.0f)
            r.m_off_time = 1.0f / r.m_frequency - r.m_pulse_width;
    }
    else
    {
        r.m_off_time = shownTime(DoubleField(ROW_FREQUENCY)->GetValue(), m_frequency_unit, 4u);
        const float period = r.m_off_time + r.m_pulse_width;
        if (period > 0.0f)
            r.m_frequency = 1.0f / period;
    }

    r.m_train_count = IntField(ROW_TRAINS)->GetValue();
    r.m_s2_pulse_count = IntField(ROW_S2_PULSES)->GetValue();
    r.m_s3_pulse_count = IntField(ROW_S3_PULSES)->GetValue();

    r.m_inter_train = shownTime(DoubleField(ROW_INTER_TRAIN)->GetValue(), m_inter_train_unit, 8u);

    r.m_holding_level = static_cast<float>(DoubleField(ROW_HOLDING)->GetValue());
    const int mode = GetChosenStimulatorMode(m_mode_choice);
    r.m_mode = mode < 0 ? CDacChannelSettings::MODE_OFF : mode;
    r.m_time_off_level = static_cast<float>(DoubleField(ROW_TIME_OFF_AMPLITUDE)->GetValue());
    r.m_delay_level = static_cast<float>(DoubleField(ROW_DELAY_AMPLITUDE)->GetValue());
    r.m_duration = static_cast<float>(DoubleField(ROW_RISE_TIME)->GetValue());

    r.m_time_resolution = StimSelectedCode(m_time_resolution, r.m_time_resolution);

    if (r.m_mode == 11 || r.m_mode == 19)
        r.m_source_channel = StimSelectedCode(m_channel_choice, r.m_source_channel);
    else if (r.m_mode == 17)
    {
        const int selection = m_channel_choice->GetSelection();
        if (selection >= 0 && selection < static_cast<int>(m_simulation_files.size()))
            r.m_file_name = m_simulation_files[static_cast<size_t>(selection)];
    }
    else
        r.m_source_channel = 0;

    r.m_extra_interval1 = static_cast<float>(DoubleField(ROW_DELTA1)->GetValue());
    r.m_extra_interval2 = static_cast<float>(DoubleField(ROW_DELTA2)->GetValue());
    r.m_gain = static_cast<float>(IntField(ROW_GAIN)->GetValue());

    // A protocol of no length or a frequency of 0 Hz has no period to play:
    // refused, with the values as they were before.
    wxString refusal;
    const bool frequencyGiven = (r.m_entry_flags & 1u) != 0 || r.m_mode == 13 || r.m_mode == 14 ||
                                r.m_mode == 16 || r.m_mode == CDacChannelSettings::MODE_HV_TISSUE;
    const bool periodic = r.m_mode != CDacChannelSettings::MODE_OFF && r.m_mode != CDacChannelSettings::MODE_CONSTANT &&
                          r.m_mode != 20 && r.m_mode != 11 && r.m_mode != 12 && r.m_mode != 17 && r.m_mode != 19 &&
                          r.m_mode != CDacChannelSettings::MODE_CUSTOM_VOLTAGE &&
                          r.m_mode != CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
    if (periodic && frequencyGiven && !(r.m_frequency > 0.0f))
        refusal = wxString::Format(_("A frequency of %g Hz gives no period to play; the frequency stays %g Hz."),
                                   static_cast<double>(r.m_frequency),
                                   before.m_frequency > 0.0f ? static_cast<double>(before.m_frequency) : 1.0);
    else if (r.m_mode == 15 && !(static_cast<double>(r.m_train_count) * r.m_duration > 0.0))
        refusal = _("Burst Pacing needs at least one burst and a burst period above 0; the values were not taken.");
    else if (r.m_mode == 16 && !(static_cast<double>(r.m_pulse_count) * (r.m_pulse_width + r.m_time_off_level) > 0.0))
        refusal = _("Audio needs at least one beep of some duration; the values were not taken.");
    else if (r.m_mode == CDacChannelSettings::MODE_S1_S2_S3 &&
             !((r.m_off_time + r.m_pulse_width) * static_cast<double>(r.m_pulse_count) + r.m_delay +
                   (r.m_extra_interval1 + r.m_extra_interval2) * 0.001 > 0.0))
        refusal = _("The protocol has a total time of 0; the values were not taken.");
    else if (periodic && !frequencyGiven && !(r.m_off_time + r.m_pulse_width > 0.0f))
        refusal = _("A pulse width and time off of 0 give a total time of 0; the values were not taken.");
    if (!refusal.empty())
    {
        const uint32_t mask = m_start_mask;
        r = before;
        m_start_mask = mask;
        // A record that came with no frequency gets the default one.
        if (frequencyGiven && !(r.m_frequency > 0.0f))
            r.m_frequency = 1.0f;
        SetSettingsToControls();
        ShowLimitMessage(refusal, _("Stimulator Parameter Refused"));
        return;
    }

    // A record switched to another mode keeps its custom values: only the two
    // custom modes read their table.
    if (r.m_mode == CDacChannelSettings::MODE_CUSTOM_VOLTAGE ||
        r.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
        ReadCustomTables();
}

void CStimPrefPanel::ReadCustomTables()
{
    if (!m_current)
        return;
    CDacChannelSettings& r = *m_current;
    const int rows = m_custom_table->GetNumberRows();
    std::vector<float> values;
    std::vector<int> sourceRows;
    if (r.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
    {
        for (int row = 0; row < rows; ++row)
        {
            double t = 0.0, v = 0.0;
            if (!StimCellNumber(m_custom_table->GetCellValue(row, 0), t))
                continue;
            if (!StimCellNumber(m_custom_table->GetCellValue(row, 1), v))
                continue;
            values.push_back(static_cast<float>(t / 1000.0));
            values.push_back(static_cast<float>(v));
            sourceRows.push_back(row);
        }
    }
    else if (r.m_mode == CDacChannelSettings::MODE_CUSTOM_VOLTAGE)
    {
        for (int row = 0; row < rows; ++row)
        {
            double v = 0.0;
            if (!StimCellNumber(m_custom_table->GetCellValue(row, 1), v))
                break;
            values.push_back(static_cast<float>(v));
            sourceRows.push_back(row);
        }
    }
    else
        return;
    r.m_custom_points = std::move(values);

    const double longest = r.GetUnitScale() * r.m_capabilities.maxWidth;
    const std::vector<SStimClamp> changes = StimClampCustomValues(r, sourceRows, longest, m_amplitude_unit);
    if (changes.empty())
        return;
    // The cells show what the output will play.
    for (const SStimClamp& change : changes)
        m_custom_table->SetCellValue(change.row, change.col, wxString::Format(wxT("%g"), change.taken));
    const double lo = r.m_capabilities.minAmplitude;
    const double hi = r.m_capabilities.maxAmplitude;
    wxString text =
        r.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE
            ? wxString::Format(_("Values beyond the limits of the output (%g to %g %s, longest period %g ms) were "
                                 "clamped:"),
                               lo, hi, m_amplitude_unit, longest * 1000.0)
            : wxString::Format(_("Values beyond the limits of the output (%g to %g %s) were clamped:"), lo, hi,
                               m_amplitude_unit);
    constexpr size_t LISTED = 10;
    for (size_t i = 0; i < changes.size() && i < LISTED; ++i)
        text << wxT("\n") << changes[i].text;
    if (changes.size() > LISTED)
        text << wxT("\n") << wxString::Format(_("... and %zu more."), changes.size() - LISTED);
    ShowLimitMessage(text, _("Stimulator Parameter Exceeded"));
}
