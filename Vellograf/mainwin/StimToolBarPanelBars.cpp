// The protocol bars of the stimulator tool panel: for each mode, which of the
// panel's fields are shown, their labels, units, ranges and increments. A bar
// never creates a control; it sets a field's range, then its increment, then
// its value, since the field clamps the value into its current range.
#include "mainwin/StimToolBarPanel.h"

#include "foundation/Folders.h"
#include "shared/StimulatorModeList.h"

#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr uint32_t CAP_STEP_REPEATS = 0x4;
constexpr uint32_t CAP_INTER_TRAIN_ZERO = 0x200;
constexpr uint32_t CAP_TRAIN_DELTAS = 0x8000;

} // namespace

namespace StimBarModes
{
enum : int
{
    MODE_OFF = 0,
    MODE_PULSE = 1,
    MODE_TRAIN = 2,
    MODE_CONSTANT = 3,
    MODE_STEP = 4,
    MODE_RAMP = 5,
    MODE_TRIANGLE = 6,
    MODE_CUSTOM_VOLTAGE = 7,
    MODE_HV_TRAIN = 8,
    MODE_CUSTOM_TIME_VOLTAGE = 9,
    MODE_S1S2S3 = 10,
    MODE_ANALOG = 11,
    MODE_DIFFERENTIAL = 12,
    MODE_SINE = 13,
    MODE_SQUARE = 14,
    MODE_BURST = 15,
    MODE_AUDIO = 16,
    MODE_SIMULATOR = 17,
    MODE_HV_TISSUE = 18,
    MODE_TTL_OUT = 19,
    MODE_HEATER = 20,
};
} // namespace StimBarModes
using namespace StimBarModes;

namespace
{
// Decimals that show the smaller of a field's step and its lowest positive
// bound, so that a field in seconds does not round a 40 us time step to 0.
unsigned DigitsFor(double step, double lo)
{
    double finest = step > 0.0 ? step : 1.0;
    if (lo > 0.0)
        finest = std::min(finest, lo);
    int digits = static_cast<int>(std::ceil(-std::log10(finest) - 1e-9));
    return static_cast<unsigned>(std::clamp(digits, 1, 6));
}

// Decimals the value itself needs (a float time read in ms carries noise in
// its last bits): a field whose lowest bound is 0 showed an inter-train time
// of 0.040 ms as "0.0".
unsigned DigitsOfValue(double value)
{
    for (int digits = 1; digits < 6; ++digits)
    {
        const double scaled = std::abs(value) * std::pow(10.0, digits);
        if (std::abs(scaled - std::round(scaled)) < 1e-3)
            return static_cast<unsigned>(digits);
    }
    return 6;
}

void SetRealField(wxSpinCtrlDouble* field, double lo, double hi, double step, double value)
{
    field->SetRange(lo, std::max(lo, hi));
    field->SetIncrement(step);
    field->SetDigits(std::max(DigitsFor(step, lo), DigitsOfValue(value)));
    field->SetValue(value);
}
} // namespace

void CStimToolBarPanel::SetHelp(wxWindow* window, const wxString& help)
{
    window->SetHelpText(help);
    window->SetToolTip(help);
}

void CStimToolBarPanel::ShowField(wxWindow* label, wxWindow* field, const wxString& help)
{
    label->Show();
    field->Show();
    if (!help.empty())
    {
        SetHelp(label, help);
        SetHelp(field, help);
    }
}

void CStimToolBarPanel::HideProtocolControls()
{
    for (wxWindow* w : std::initializer_list<wxWindow*>{
             m_simulation_choice, m_amplitude_label, m_amplitude, m_amplitude2_label, m_amplitude2,
             m_rise_time_label, m_rise_time, m_count_label, m_count, m_width_label, m_width, m_frequency_label,
             m_frequency, m_repeat_label, m_repeat, m_inter_train_label, m_inter_train, m_s2_time_label, m_s2_time,
             m_s2_count_label, m_s2_count, m_s3_time_label, m_s3_time, m_s3_count_label, m_s3_count,
             m_holding_label, m_holding})
        w->Hide();
}

CStimToolBarPanel::TimeLimits CStimToolBarPanel::LimitsOf(const CDacChannelSettings& entry, bool raiseTimeStep)
{
    const DacOutputCapabilities& cap = entry.m_capabilities;
    const double scale = entry.GetUnitScale();
    TimeLimits limits;
    limits.minimum = scale * cap.timeBase;
    limits.longestWidth = scale * cap.maxWidthMode1;
    limits.longestPeriod = scale * cap.maxWidth;
    limits.longestInterTrain = scale * cap.maxInterTrain;
    // The raised step stays for every output and every later bar.
    if (raiseTimeStep && CDacChannelSettings::GetTimeStep() < static_cast<float>(limits.minimum))
        CDacChannelSettings::SetSteps(CDacChannelSettings::GetFrequencyStep(),
                                      CDacChannelSettings::GetAmplitudeStep(), static_cast<float>(limits.minimum));
    return limits;
}

void CStimToolBarPanel::SetTimeField(wxStaticText* label, wxSpinCtrlDouble* field, double lo, double hi,
                                     double value, bool seconds, const wxString& secondsLabel,
                                     const wxString& msLabel)
{
    const double step = CDacChannelSettings::GetTimeStep();
    if (seconds)
    {
        label->SetLabel(secondsLabel);
        SetRealField(field, lo, hi, step, value);
    }
    else
    {
        label->SetLabel(msLabel);
        SetRealField(field, lo * 1000.0, hi * 1000.0, step * 1000.0, value * 1000.0);
    }
}

void CStimToolBarPanel::SetWidthField(const CDacChannelSettings& entry, const TimeLimits& limits, double hi)
{
    SetTimeField(m_width_label, m_width, limits.minimum, hi, entry.m_pulse_width,
                 (entry.m_entry_flags & UNIT_WIDTH_S) != 0, _("W(s)"), _("W(ms)"));
}

void CStimToolBarPanel::SetFrequencyField(const CDacChannelSettings& entry, const TimeLimits& limits, double hi)
{
    if (entry.m_entry_flags & UNIT_FREQUENCY)
    {
        m_frequency_label->SetLabel(_("F (Hz)"));
        const double lo = hi > 0.0 ? 0.5 / hi : 0.0;
        const double top = limits.minimum > 0.0 ? 0.5 / limits.minimum : 1.0e6;
        SetRealField(m_frequency, lo, top, CDacChannelSettings::GetFrequencyStep(), entry.m_frequency);
        SetHelp(m_frequency_label, _("Frequency"));
        SetHelp(m_frequency, _("Frequency"));
    }
    else
    {
        SetTimeField(m_frequency_label, m_frequency, limits.minimum, hi, entry.m_off_time,
                     (entry.m_entry_flags & UNIT_OFF_S) != 0, _("T off(s)"), _("T off(ms)"));
        SetHelp(m_frequency_label, _("Time Off Duration"));
        SetHelp(m_frequency, _("Time Off Duration"));
    }
}

void CStimToolBarPanel::SetInterTrainField(const CDacChannelSettings& entry, const TimeLimits& limits,
                                           const wxString& secondsLabel, const wxString& msLabel)
{
    const double lo = (entry.m_capabilities.flags & CAP_INTER_TRAIN_ZERO) ? 0.0 : limits.minimum;
    SetTimeField(m_inter_train_label, m_inter_train, lo, limits.longestInterTrain, entry.m_inter_train,
                 (entry.m_entry_flags & UNIT_INTER_TRAIN_S) != 0, secondsLabel, msLabel);
}

void CStimToolBarPanel::ShowProtocolBar(CDacChannelSettings* entry)
{
    int mode = GetChosenStimulatorMode(m_protocol_choice);
    if (mode < 0)
        mode = MODE_OFF;
    auto labels = [this](const wxString& amplitude, const wxString& count) {
        m_amplitude_label->SetLabel(amplitude);
        m_count_label->SetLabel(count);
    };
    switch (mode)
    {
    case MODE_OFF:
        labels(_("Amp"), wxT("#"));
        HideProtocolControls();
        if (entry)
        {
            entry->m_mode = MODE_OFF;
            entry->Update();
        }
        break;
    case MODE_PULSE:
        labels(_("Amp"), _("#pulses"));
        ShowPulseBar(entry);
        break;
    case MODE_TRAIN:
        labels(_("Amp"), wxT("#p"));
        ShowTrainBar(entry);
        break;
    case MODE_CONSTANT:
        labels(_("Amplitude"), wxT("#"));
        ShowConstantBar(entry);
        break;
    case MODE_STEP:
        labels(_("A1"), _("#steps"));
        ShowStepBar(entry);
        break;
    case MODE_RAMP:
        labels(_("A1"), wxT("#"));
        ShowRampBar(entry);
        break;
    case MODE_TRIANGLE:
        labels(_("A1"), wxT("#"));
        ShowRampBar(entry);
        m_repeat_label->SetLabel(wxT("#T"));
        SetHelp(m_repeat_label, wxT("#T"));
        SetHelp(m_repeat, wxT("#T"));
        m_inter_train_label->Hide();
        m_inter_train->Hide();
        break;
    case MODE_HV_TRAIN:
    case MODE_HV_TISSUE:
        labels(_("Amp"), wxT("#p"));
        ShowTrainBar(entry);
        if (entry)
            entry->m_mode = mode;
        break;
    case MODE_S1S2S3:
        ShowS1S2S3Bar(entry);
        break;
    case MODE_SINE:
        ShowSineWaveBar(entry);
        break;
    case MODE_SQUARE:
        ShowSquareWaveBar(entry);
        break;
    case MODE_BURST:
        ShowBurstPacingBar(entry);
        break;
    case MODE_AUDIO:
        ShowAudioBar(entry);
        break;
    case MODE_SIMULATOR:
        ShowSimulatorBar(entry);
        break;
    case MODE_HEATER:
        ShowHeaterBar(entry);
        break;
    case MODE_TTL_OUT:
        // Its input channel, threshold and tolerance are the page's.
        HideProtocolControls();
        if (entry)
            entry->m_mode = MODE_TTL_OUT;
        break;
    default:
        // Custom tables and the analog-following modes have no parameters
        // in this row: the page edits them.
        HideProtocolControls();
        break;
    }
    // The row changes width with its fields: the window that holds it follows.
    RefitFields();
    InvalidateBestSize();
    Layout();
    if (GetParent())
        GetParent()->Layout();
    Refresh(true);
}

void CStimToolBarPanel::ShowPulseBar(CDacChannelSettings* entry)
{
    HideProtocolControls();
    ShowField(m_amplitude_label, m_amplitude, _("Pulse Amplitude"));
    ShowField(m_count_label, m_count, _("Num Pulses"));
    ShowField(m_width_label, m_width, _("Pulse Width"));
    ShowField(m_frequency_label, m_frequency);
    ShowField(m_holding_label, m_holding);
    if (!entry)
        return;
    entry->m_mode = MODE_PULSE;
    const TimeLimits limits = LimitsOf(*entry, true);
    m_count->SetRange(0, entry->m_capabilities.maxRepetitions);
    SetWidthField(*entry, limits, limits.longestWidth);
    SetFrequencyField(*entry, limits, limits.longestWidth);
    entry->Update();
}

void CStimToolBarPanel::ShowTrainBar(CDacChannelSettings* entry)
{
    HideProtocolControls();
    if (!entry)
        return;
    ShowField(m_amplitude_label, m_amplitude, _("Pulse Amplitude"));
    ShowField(m_count_label, m_count, _("Num Pulses"));
    ShowField(m_width_label, m_width, _("Pulse Width"));
    ShowField(m_frequency_label, m_frequency);
    ShowField(m_repeat_label, m_repeat);
    m_repeat_label->SetLabel(wxT("#T"));
    ShowField(m_inter_train_label, m_inter_train, _("InterTrain Duration"));
    const bool deltas = (entry->m_capabilities.flags & CAP_TRAIN_DELTAS) != 0;
    if (deltas)
    {
        ShowField(m_s2_time_label, m_s2_time);
        m_s2_time_label->SetLabel(wxT("dW"));
        ShowField(m_s3_time_label, m_s3_time);
        m_s3_time_label->SetLabel(wxT("dToff"));
    }
    ShowField(m_holding_label, m_holding, _("Holding Potential"));
    entry->m_mode = MODE_TRAIN;
    const TimeLimits limits = LimitsOf(*entry, true);
    m_count->SetRange(0, entry->m_capabilities.segmentLimit);
    SetWidthField(*entry, limits, limits.longestPeriod);
    SetFrequencyField(*entry, limits, limits.longestPeriod);
    SetInterTrainField(*entry, limits, _("IT (s)"), _("IT (ms)"));
    if (deltas)
    {
        const double span = 1000.0 * limits.longestPeriod;
        m_s2_time->SetRange(-span, span);
        m_s3_time->SetRange(-span, span);
    }
    entry->Update();
}

void CStimToolBarPanel::ShowConstantBar(CDacChannelSettings* entry)
{
    HideProtocolControls();
    if (!entry)
        return;
    ShowField(m_amplitude_label, m_amplitude);
    SetHelp(m_amplitude, _("Amplitude"));
    entry->m_mode = MODE_CONSTANT;
    entry->Update();
}

void CStimToolBarPanel::ShowStepBar(CDacChannelSettings* entry)
{
    HideProtocolControls();
    ShowField(m_amplitude_label, m_amplitude, _("Start Amplitude"));
    ShowField(m_amplitude2_label, m_amplitude2, _("Stop Amplitude"));
    m_amplitude2_label->SetLabel(wxT("A2"));
    ShowField(m_count_label, m_count, _("Num Steps"));
    ShowField(m_width_label, m_width, _("Step Width"));
    ShowField(m_frequency_label, m_frequency, _("Inter Step Duration"));
    ShowField(m_holding_label, m_holding, _("Holding Potential"));
    if (!entry)
        return;
    const TimeLimits limits = LimitsOf(*entry, true);
    m_count->SetRange(0, entry->m_capabilities.segmentLimit);
    if (entry->m_capabilities.flags & CAP_STEP_REPEATS)
    {
        ShowField(m_repeat_label, m_repeat, _("Num Step Protocols"));
        m_repeat_label->SetLabel(wxT("#R"));
        ShowField(m_inter_train_label, m_inter_train, _("InterProtocol Duration"));
    }
    entry->m_mode = MODE_STEP;
    SetWidthField(*entry, limits, limits.longestPeriod);
    // The pause between steps is always a time off.
    if (entry->m_entry_flags & UNIT_FREQUENCY)
        entry->m_entry_flags = (entry->m_entry_flags & ~UNIT_FREQUENCY) | UNIT_OFF_S;
    SetTimeField(m_frequency_label, m_frequency, 0.0, limits.longestPeriod, entry->m_off_time,
                 (entry->m_entry_flags & UNIT_OFF_S) != 0, _("T off(s)"), _("T off(ms)"));
    SetInterTrainField(*entry, limits, _("IP (s)"), _("IP (ms)"));
    entry->Update();
}

void CStimToolBarPanel::ShowRampBar(CDacChannelSettings* entry)
{
    HideProtocolControls();
    if (!entry)
        return;
    ShowField(m_amplitude_label, m_amplitude, _("Start Amplitude"));
    ShowField(m_amplitude2_label, m_amplitude2, _("Stop Amplitude"));
    m_amplitude2_label->SetLabel(wxT("A2"));
    ShowField(m_rise_time_label, m_rise_time, _("Rise time"));
    m_rise_time_label->SetLabel(_("Rise time"));
    ShowField(m_repeat_label, m_repeat, _("Num Ramps"));
    m_repeat_label->SetLabel(_("Num Ramps"));
    ShowField(m_inter_train_label, m_inter_train);
    SetHelp(m_inter_train_label, _("Inter Ramp Duration"));
    ShowField(m_holding_label, m_holding, _("Holding Potential"));
    const TimeLimits limits = LimitsOf(*entry, false);
    m_count->SetRange(0, entry->m_capabilities.segmentLimit);
    m_rise_time->SetValue(entry->m_duration);
    SetInterTrainField(*entry, limits, _("IR (s)"), _("IR (ms)"));
}

void CStimToolBarPanel::ShowS1S2S3Bar(CDacChannelSettings* entry)
{
    HideProtocolControls();
    m_amplitude_label->SetLabel(_("Amp"));
    ShowField(m_amplitude_label, m_amplitude, _("Pulse Amplitude"));
    ShowField(m_count_label, m_count, _("# S1 Pulses"));
    m_count_label->SetLabel(_("#S1"));
    ShowField(m_width_label, m_width, _("Pulse Width"));
    ShowField(m_frequency_label, m_frequency);
    ShowField(m_holding_label, m_holding);
    if (!entry)
        return;
    entry->m_mode = MODE_S1S2S3;
    const TimeLimits limits = LimitsOf(*entry, true);
    const int64_t points = std::llabs(static_cast<int64_t>(entry->m_capabilities.segmentMemory));
    m_count->SetRange(0, static_cast<int>(points / 2));
    SetWidthField(*entry, limits, limits.longestWidth);
    SetFrequencyField(*entry, limits, limits.longestWidth);
    ShowField(m_s2_time_label, m_s2_time);
    m_s2_time_label->SetLabel(wxT("S1-S2"));
    ShowField(m_s2_count_label, m_s2_count);
    ShowField(m_s3_time_label, m_s3_time);
    m_s3_time_label->SetLabel(wxT("S2-S3"));
    ShowField(m_s3_count_label, m_s3_count);
    // The intervals are milliseconds between pulses: never negative.
    const double span = 1000.0 * limits.longestPeriod;
    m_s2_time->SetRange(0.0, span);
    m_s3_time->SetRange(0.0, span);
    m_s2_count->SetRange(0, static_cast<int>(points / 4));
    m_s3_count->SetRange(0, static_cast<int>(points / 4));
    entry->Update();
}

namespace
{
// Sine waves need 20 time steps per period, square waves 2.
constexpr double SINE_STEPS_PER_PERIOD = 20.0;
constexpr double SQUARE_STEPS_PER_PERIOD = 2.0;
} // namespace

void CStimToolBarPanel::ShowSineWaveBar(CDacChannelSettings* entry)
{
    ShowWaveBar(entry, MODE_SINE, SINE_STEPS_PER_PERIOD);
}

void CStimToolBarPanel::ShowSquareWaveBar(CDacChannelSettings* entry)
{
    ShowWaveBar(entry, MODE_SQUARE, SQUARE_STEPS_PER_PERIOD);
}

// A wave's frequency runs from one period per longest pulse width to one per
// the time steps a period needs.
void CStimToolBarPanel::ShowWaveBar(CDacChannelSettings* entry, int mode, double stepsPerPeriod)
{
    if (!entry)
        return;
    entry->m_mode = mode;
    const TimeLimits limits = LimitsOf(*entry, true);
    HideProtocolControls();
    m_amplitude_label->SetLabel(_("Amp"));
    ShowField(m_amplitude_label, m_amplitude, _("Pulse Amplitude"));
    ShowField(m_frequency_label, m_frequency, _("Frequency"));
    m_frequency_label->SetLabel(_("F (Hz)"));
    SetRealField(m_frequency, 1.0 / (stepsPerPeriod * limits.longestWidth), 1.0 / (stepsPerPeriod * limits.minimum),
                 CDacChannelSettings::GetFrequencyStep(), entry->m_frequency);
    entry->Update();
}

void CStimToolBarPanel::ShowBurstPacingBar(CDacChannelSettings* entry)
{
    HideProtocolControls();
    if (!entry)
        return;
    m_amplitude_label->SetLabel(_("Amp"));
    ShowField(m_amplitude_label, m_amplitude, _("Pulse Amplitude"));
    ShowField(m_rise_time_label, m_rise_time, _("Burst Period"));
    m_rise_time_label->SetLabel(_("Burst Period(s)"));
    ShowField(m_width_label, m_width, _("Pulse Width"));
    ShowField(m_frequency_label, m_frequency);
    ShowField(m_s3_time_label, m_s3_time);
    m_s3_time_label->SetLabel(wxT("dToff"));
    entry->m_mode = MODE_BURST;
    const TimeLimits limits = LimitsOf(*entry, true);
    m_rise_time->SetValue(entry->m_duration);
    SetWidthField(*entry, limits, limits.longestWidth);
    SetFrequencyField(*entry, limits, limits.longestWidth);
    m_s3_time->SetRange(-1000.0, 1000.0);
    m_s3_time->SetValue(entry->m_extra_interval2);
}

void CStimToolBarPanel::ShowAudioBar(CDacChannelSettings* entry)
{
    HideProtocolControls();
    if (!entry)
        return;
    ShowField(m_amplitude_label, m_amplitude);
    m_amplitude_label->SetLabel(_("L. Amp(%)"));
    ShowField(m_amplitude2_label, m_amplitude2);
    m_amplitude2_label->SetLabel(_("R. Amp(%)"));
    ShowField(m_count_label, m_count);
    m_count_label->SetLabel(_("#Beeps"));
    ShowField(m_width_label, m_width);
    ShowField(m_frequency_label, m_frequency, _("Frequency"));
    m_frequency_label->SetLabel(_("F (Hz)"));
    ShowField(m_repeat_label, m_repeat);
    m_repeat_label->SetLabel(wxT("Repeat Count"));
    entry->m_mode = MODE_AUDIO;
    const TimeLimits limits = LimitsOf(*entry, false);
    SetWidthField(*entry, limits, limits.longestWidth);
    SetRealField(m_frequency, 100.0, 8000.0, 100.0, entry->m_frequency);
}

void CStimToolBarPanel::ShowSimulatorBar(CDacChannelSettings* entry)
{
    HideProtocolControls();
    if (!entry)
        return;
    entry->m_mode = MODE_SIMULATOR;
    m_simulation_choice->Show();
    const wxString folder = GetSimulationFilesFolder();
    const wxString wanted = entry->m_file_name.empty() ? wxString() : wxFileName(entry->m_file_name).GetName();
    wxArrayString files;
    if (wxDir::Exists(folder))
        wxDir::GetAllFiles(folder, &files, wxT("*.kymsim"), wxDIR_FILES);
    m_simulation_files.Clear();
    m_simulation_choice->Clear();
    for (const wxString& file : files)
    {
        const wxString name = wxFileName(file).GetName();
        m_simulation_choice->Append(name);
        m_simulation_files.Add(name);
    }
    if (wanted.empty())
        m_simulation_choice->SetSelection(files.empty() ? wxNOT_FOUND : 0);
    else
        m_simulation_choice->SetSelection(m_simulation_choice->FindString(wanted, true));
    ShowField(m_width_label, m_width);
    SetHelp(m_width_label, _("Duration"));
    const bool seconds = (entry->m_entry_flags & UNIT_WIDTH_S) != 0;
    m_width_label->SetLabel(seconds ? _("W(s)") : _("W(ms)"));
    SetRealField(m_width, 0.0, 100000.0, 1.0, seconds ? entry->m_pulse_width : entry->m_pulse_width * 1000.0);
}

// A heater holds a temperature: the set point is the one parameter of the row.
void CStimToolBarPanel::ShowHeaterBar(CDacChannelSettings* entry)
{
    HideProtocolControls();
    if (!entry)
        return;
    ShowField(m_amplitude_label, m_amplitude, _("Temperature"));
    m_amplitude_label->SetLabel(_("Temp (deg C)"));
    entry->m_mode = MODE_HEATER;
    entry->Update();
}
