// The mode pages of the stimulator page: which parameter rows each protocol mode
// shows, under which labels, units and ranges, and the two custom tables.
#include "prefs/StimPrefPanel.h"

#include "foundation/Folders.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"
#include "shared/KymGrid.h"
#include "shared/StimulatorModeList.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace
{
// The initial labels and unit texts of the rows (a page that names none shows these).
const char* const STIM_INITIAL_LABELS[CStimPrefPanel::ROW_COUNT] = {
    wxTRANSLATE("Delay"),           wxTRANSLATE("Delay Amplitude"), wxTRANSLATE("Amplitude"),
    wxTRANSLATE("Stop Amplitude"),  wxTRANSLATE("Rise time"),       wxTRANSLATE("Number of Pulses"),
    wxTRANSLATE("Pulse Width"),     nullptr,                        wxTRANSLATE("Time Off Amplitude"),
    wxTRANSLATE("Num Trains"),      wxTRANSLATE("InterTrain Duration"), wxTRANSLATE("Delta Time On"),
    wxTRANSLATE("# S2 pulses"),     wxTRANSLATE("Delta Time On"),   wxTRANSLATE("# S3 pulses"),
    wxTRANSLATE("Holding Potential"), wxTRANSLATE("Gain"),
};
// Unit texts; null for the unit choices and for the amplitude rows, which show
// the output's unit.
const char* const STIM_INITIAL_UNITS[CStimPrefPanel::ROW_COUNT] = {
    wxTRANSLATE("sec"), nullptr, nullptr, nullptr, wxTRANSLATE("sec"), "#", nullptr, nullptr, nullptr, "#",
    nullptr, wxTRANSLATE("ms"), "#", wxTRANSLATE("ms"), "#", nullptr, "#gain",
};

// The longest table the page builds, whatever a driver claims.
constexpr int STIM_MAX_TABLE_ROWS = 2 * static_cast<int>(CDacChannelSettings::MAX_CUSTOM_POINTS);

// The size of the output's segment memory, capped at STIM_MAX_TABLE_ROWS. The value may be
// negative; it is widened to 64 bits first because the magnitude of the most negative 32-bit
// integer does not fit in 32 bits.
int StimCustomPoints(const CDacChannelSettings& r)
{
    return static_cast<int>(std::min<int64_t>(std::llabs(static_cast<int64_t>(r.m_capabilities.segmentMemory)),
                                              STIM_MAX_TABLE_ROWS));
}

// Carries a channel number as the untyped client data of a choice entry. The pointer is only a
// number in disguise and must never be dereferenced or freed.
void* StimChannelCode(int code)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(code));
}
}   // namespace

void CStimPrefPanel::SetFieldRange(wxSpinCtrlDouble* field, double lo, double hi, double increment)
{
    // Written as a negation so that a NaN limit is caught as well as a reversed range; either way
    // the range shrinks to the single value lo.
    if (!(hi >= lo))
        hi = lo;
    field->SetRange(lo, hi);
    // An increment of 0.0 means "range only": the field keeps the increment and digits it had. The
    // delta and interval rows use this.
    if (increment > 0.0 && std::isfinite(increment))
    {
        field->SetIncrement(increment);
        // Enough digits for the increment, never fewer than three, so that a value
        // finer than the increment is not rounded away by the field.
        const int digits = static_cast<int>(std::ceil(-std::log10(increment) - 1e-9));
        // An increment of 0.00001 gives 5 digits, and 0.01 gives 2, raised to 3. The small 1e-9
        // above keeps rounding in the logarithm from adding a digit to an exact power of ten.
        field->SetDigits(static_cast<unsigned>(std::clamp(digits, 3, 6)));
    }
}

void CStimPrefPanel::ShowRow(int row, bool show)
{
    const size_t i = static_cast<size_t>(row);
    m_row_label[i]->Show(show);
    m_row_value[i]->Show(show);
    m_row_unit[i]->Show(show);
}

// Not for ROW_FREQUENCY, whose label is a choice box and not a text. The new label stays until
// HideAllParameters puts the initial one back.
void CStimPrefPanel::ShowRowAs(int row, const wxString& label)
{
    ShowRow(row);
    RowText(row)->SetLabel(label);
}

void CStimPrefPanel::ShowRepeatRows(const wxString& count)
{
    ShowRowAs(ROW_TRAINS, count);
    ShowRowAs(ROW_INTER_TRAIN, _("InterProtocol Duration"));
}

// Needs a current record; the callers check it. A negative repetition limit becomes 0, which
// leaves 0 as the sole value.
void CStimPrefPanel::ShowRepeatProtocolRow()
{
    ShowRowAs(ROW_TRAINS, _("Repeat Protocol"));
    IntField(ROW_TRAINS)->SetRange(0, std::max(m_current->m_capabilities.maxRepetitions, 0));
}

// ---- dispatcher and common reset

void CStimPrefPanel::ShowModeParameters()
{
    // The common reset runs before the page, because the pages relabel rows and change the step
    // label on top of it. Layout follows the page, as rows have appeared or gone, and the final
    // request makes the idle handler read back and redraw the preview.
    UnitText(ROW_PULSES)->SetLabel(wxT("#"));
    HideAllParameters();
    m_amplitude_step_label->SetLabel(_("Amplitude (V)"));
    const int chosen = GetChosenStimulatorMode(m_mode_choice);
    // A choice without a valid mode is handled as mode 0, the off page, which resets the current
    // record to its defaults.
    switch (chosen < 0 ? 0 : chosen)
    {
    case 1: ShowPulsePage(); break;
    case 2: ShowTrainPage(); break;
    case 3: ShowConstantPage(); break;
    case 4: ShowStepPage(); break;
    case 5: ShowRampPage(); break;
    case 6: ShowTrianglePage(); break;
    case 7: ShowCustomVoltagePage(); break;
    case 8: ShowHVTrainPage(); break;
    case 9: ShowCustomTimeVoltagePage(); break;
    case 10: ShowS1S2S3Page(); break;
    case 11: ShowAnalogChannelPage(false); break;
    case 12: break;
    case 13: ShowSineWavePage(); break;
    case 14:
    {
        // Builds on the sine page and then replaces its frequency range, so the call has to come
        // first. The sine page returns quietly when there is no record, hence the separate check
        // before the record is used here.
        ShowSineWavePage();
        if (!m_current)
            break;
        const double m = ReadTimeResolution();
        const DacOutputCapabilities& cap = m_current->m_capabilities;
        const double factor = m_pulse_width_unit->GetSelection() == 0 ? 1000.0 : 1.0;
        const double step = m * cap.timeBase * factor;
        // Limits are held in seconds and the field shows milliseconds when the first unit is
        // selected. With a step of 0.0001 s and a limit of 6.5 s the range is 0.1 to 6500 ms.
        SetFieldRange(DoubleField(ROW_PULSE_WIDTH), step, m * cap.maxWidthMode1 * factor, step);
        if (cap.maxWidth > 0.0f && cap.timeBase > 0.0f)
            SetFieldRange(DoubleField(ROW_FREQUENCY), 1.0 / (2.0 * cap.maxWidth), 1.0 / (2.0 * cap.timeBase), 1.0);
        break;
    }
    case 15: ShowBurstPacingPage(); break;
    case 16: ShowAudioPage(); break;
    case 17: ShowSimulatorPage(); break;
    case 18: ShowHVTissuePage(); break;
    case 19: ShowAnalogChannelPage(true); break;
    case 20: ShowHeaterPage(); break;
    default: ShowOffPage(); break;
    }
    Layout();
    Refresh();
    RequestUpdate();
}

// Brings the page back to a neutral state, so that no label, unit or range set by one mode
// survives into the next. Pages call it themselves, so a page built on another one must call that
// page first and make its own changes afterwards.
void CStimPrefPanel::HideAllParameters()
{
    m_channel_choice->Hide();
    m_channel_label->Hide();
    for (int row = 0; row < ROW_COUNT; ++row)
    {
        ShowRow(row, false);
        // Null table entries are skipped: the frequency row has a choice box as its label, and
        // RowText does not apply to it. The tables only mark their texts for translation; the
        // lookup happens here, at run time.
        if (STIM_INITIAL_LABELS[row])
            RowText(row)->SetLabel(wxGetTranslation(STIM_INITIAL_LABELS[row]));
        if (STIM_INITIAL_UNITS[row])
            UnitText(row)->SetLabel(wxGetTranslation(STIM_INITIAL_UNITS[row]));
    }
    // These rows have null unit entries because their unit depends on the selected output. Pages
    // that need another unit, such as mA or deg C, set it after this reset.
    for (int row : {ROW_AMPLITUDE, ROW_STOP_AMPLITUDE, ROW_DELAY_AMPLITUDE, ROW_TIME_OFF_AMPLITUDE, ROW_HOLDING})
        UnitText(row)->SetLabel(m_amplitude_unit);
    m_custom_table->Hide();
    m_bipolar->Hide();
    // The output's range, and its resolution as the step (Audio's seconds leave
    // a step of 1 behind otherwise).
    if (m_current)
        SetFieldRange(DoubleField(ROW_TIME_OFF_AMPLITUDE), m_current->m_capabilities.minAmplitude,
                      m_current->m_capabilities.maxAmplitude, m_current->m_capabilities.amplitudeResolution);
}

// ---- common range settings

void CStimPrefPanel::SetDelayRange()
{
    // Must come before TimeStep: it stores the chosen resolution in the record from which the step
    // is worked out. The multiplier stretches the limit as well, so with a multiplier of 10 a
    // maximum delay of 6.5 s becomes 65 s.
    const double m = ReadTimeResolution();
    SetFieldRange(DoubleField(ROW_DELAY), 0.0, m * m_current->m_capabilities.maxDelay, TimeStep());
}

// The limit is in seconds and already includes the resolution multiplier. The smallest width is
// one time step, so a width of zero cannot be entered.
void CStimPrefPanel::SetWidthRange(double limit)
{
    // Called for its side effect only: TimeStep below relies on the stored resolution.
    ReadTimeResolution();
    const double factor = m_pulse_width_unit->GetSelection() == 0 ? 1000.0 : 1.0;
    const double step = TimeStep() * factor;
    SetFieldRange(DoubleField(ROW_PULSE_WIDTH), step, limit * factor, step);
}

// The record's unit flag, not the unit choice, decides between seconds and milliseconds, so the
// flag has to be up to date before the call. Needs a current record.
void CStimPrefPanel::SetInterTrainRange()
{
    const double m = ReadTimeResolution();
    const double step = TimeStep();
    // Outputs with this capability bit accept trains without a pause; the others need at least one
    // time step.
    const double minimum = (m_capabilities & 0x200u) ? 0.0 : step;
    const double maximum = m * m_current->m_capabilities.maxInterTrain;
    wxSpinCtrlDouble* field = DoubleField(ROW_INTER_TRAIN);
    if (m_current->m_entry_flags & 8u)
    {
        SetFieldRange(field, minimum, maximum, step);
        // The value is written again after the range because the field may have been showing the
        // other unit. A pause of 0.5 s appears as 0.5 here and as 500 in the millisecond branch.
        field->SetValue(m_current->m_inter_train);
    }
    else
    {
        SetFieldRange(field, minimum * 1000.0, maximum * 1000.0, step * 1000.0);
        field->SetValue(m_current->m_inter_train * 1000.0);
    }
}

// Call it after ShowFrequencyTimeOffChoice: the time-off branch takes its unit from the selection
// in the unit choice, which still holds a lone "Hz" entry until that method has refilled it.
void CStimPrefPanel::UpdateFrequencyTimeOffRange()
{
    if (!m_current)
        return;
    const double m = ReadTimeResolution();
    const double step = TimeStep();
    const double maxPeriod = m * m_current->m_capabilities.maxWidth;
    wxSpinCtrlDouble* field = DoubleField(ROW_FREQUENCY);
    if (m_current->m_entry_flags & 1u)
    {
        // The guard avoids dividing by zero when the output reports no width or time base. A step
        // of 0.001 s gives at most 500 Hz, and a longest width of 50 s gives at least 0.01 Hz. The
        // frequency value itself is not rewritten here.
        if (maxPeriod > 0.0 && step > 0.0)
            SetFieldRange(field, 0.5 / maxPeriod, 0.5 / step, 0.01);
        return;
    }
    const double factor = m_frequency_unit->GetSelection() == 0 ? 1000.0 : 1.0;
    // With m_off_time_floor set, the time off cannot go below one step; otherwise zero is allowed.
    const double minimum = m_current->m_off_time_floor ? step * factor : 0.0;
    SetFieldRange(field, minimum, maxPeriod * factor, step * factor);
    field->SetValue(m_current->m_off_time * factor);
}

void CStimPrefPanel::ShowFrequencyTimeOffChoice()
{
    if (!m_current)
        return;
    const bool frequency = (m_current->m_entry_flags & 1u) != 0;
    // The frequency-only pages leave a single "Frequency (Hz)" entry behind. The list is rebuilt
    // only when it differs from the normal pair, so both the count and the first text are
    // compared.
    if (m_frequency_time_off->GetCount() != 2 || m_frequency_time_off->GetString(0) != _("Frequency"))
    {
        m_frequency_time_off->Clear();
        m_frequency_time_off->Append(_("Frequency"));
        m_frequency_time_off->Append(_("Time Off"));
    }
    m_frequency_time_off->SetSelection(frequency ? 0 : 1);
    // The number of entries tells which unit list is loaded: one for Hz, two for ms and sec. If it
    // already fits, the list and its selection are left alone; after a refill, bit 4 of the entry
    // flags selects sec.
    const unsigned wanted = frequency ? 1u : 2u;
    if (m_frequency_unit->GetCount() != wanted)
    {
        m_frequency_unit->Clear();
        if (frequency)
            m_frequency_unit->Append(_("Hz"));
        else
        {
            m_frequency_unit->Append(_("ms"));
            m_frequency_unit->Append(_("sec"));
        }
        m_frequency_unit->SetSelection(frequency ? 0 : ((m_current->m_entry_flags & 4u) ? 1 : 0));
    }
}

// Row 8 for the modes given by a frequency: one entry, its value the frequency.
static void StimFrequencyOnly(wxComboBox* label, wxSpinCtrlDouble* field, float frequency)
{
    // Leaves the user no "Time Off" entry to choose. ShowFrequencyTimeOffChoice restores the pair
    // for modes that offer both.
    label->Clear();
    label->Append(_("Frequency (Hz)"));
    label->SetSelection(0);
    // Written last, after the callers have set the range, because the field limits the value to
    // the range it has at that moment.
    field->SetValue(frequency);
}

// ---- the pages

void CStimPrefPanel::ShowOffPage()
{
    // Showing this page changes data: the current record goes back to its defaults. The rows are
    // already hidden by the dispatcher.
    if (m_current)
        m_current->SetDefaults();
}

// A single run of pulses, so the count goes up to the output's repetition limit and the width up
// to maxWidthMode1. The train page uses segmentLimit and maxWidth instead.
void CStimPrefPanel::ShowPulsePage()
{
    if (!m_current)
        return;
    HideAllParameters();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    ShowRow(ROW_DELAY);
    SetDelayRange();
    // The capability bits gate rows in the same way on several pages: 0x1 the delay amplitude, 0x2
    // the time-off amplitude and 0x10 the bipolar box.
    ShowRow(ROW_DELAY_AMPLITUDE, (m_capabilities & 0x1u) != 0);
    ShowRow(ROW_AMPLITUDE);
    ShowRow(ROW_PULSES);
    IntField(ROW_PULSES)->SetRange(0, std::max(cap.maxRepetitions, 0));
    ShowRow(ROW_PULSE_WIDTH);
    SetWidthRange(ReadTimeResolution() * cap.maxWidthMode1);
    ShowRow(ROW_FREQUENCY);
    ShowFrequencyTimeOffChoice();
    UpdateFrequencyTimeOffRange();
    ShowRow(ROW_TIME_OFF_AMPLITUDE, (m_capabilities & 0x2u) != 0);
    ShowRow(ROW_HOLDING);
    m_bipolar->Show((m_capabilities & 0x10u) != 0);
}

// Also the base of the HV train page, and through it of HV Tissue, so a change to the rows or
// ranges here shows up in those modes unless they override it.
void CStimPrefPanel::ShowTrainPage()
{
    if (!m_current)
        return;
    HideAllParameters();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    const double m = ReadTimeResolution();
    ShowRow(ROW_DELAY);
    SetDelayRange();
    ShowRow(ROW_DELAY_AMPLITUDE, (m_capabilities & 0x1u) != 0);
    ShowRow(ROW_AMPLITUDE);
    ShowRow(ROW_PULSES);
    IntField(ROW_PULSES)->SetRange(1, std::max(cap.segmentLimit, 1));
    ShowRow(ROW_PULSE_WIDTH);
    SetWidthRange(m * cap.maxWidth);
    ShowRow(ROW_FREQUENCY);
    ShowFrequencyTimeOffChoice();
    UpdateFrequencyTimeOffRange();
    ShowRow(ROW_TIME_OFF_AMPLITUDE, (m_capabilities & 0x2u) != 0);
    ShowRow(ROW_TRAINS);
    ShowRow(ROW_INTER_TRAIN);
    // A zero pause can arrive from the triangle page, which clears it. It is raised to one time
    // step in the record before SetInterTrainRange copies it into the field.
    if (m_current->m_inter_train <= 0.0f)
        m_current->m_inter_train = static_cast<float>(TimeStep());
    SetInterTrainRange();
    ShowRow(ROW_HOLDING);
    if (m_capabilities & 0x8000u)
    {
        // The deltas are in milliseconds and signed, so that pulses or gaps can grow or shrink
        // along the train. A multiplier of 1 and a maximum width of 6.5 s give -6500 to 6500.
        const double span = m * cap.maxWidth * 1000.0;
        ShowRowAs(ROW_DELTA1, _("Delta Pulse Width"));
        SetFieldRange(DoubleField(ROW_DELTA1), -span, span, 0.0);
        ShowRowAs(ROW_DELTA2, _("Delta Time Off"));
        SetFieldRange(DoubleField(ROW_DELTA2), -span, span, 0.0);
    }
    m_bipolar->Show((m_capabilities & 0x10u) != 0);
}

// The heater page builds on this one, so a row added here appears there too.
void CStimPrefPanel::ShowConstantPage()
{
    if (!m_current)
        return;
    HideAllParameters();
    ShowRow(ROW_DELAY);
    ShowRow(ROW_DELAY_AMPLITUDE, (m_capabilities & 0x1u) != 0);
    ShowRow(ROW_AMPLITUDE);
}

// Reuses the pulse rows under step names: the pulse count is the number of steps, limited by
// segmentLimit, and the pulse width is the time spent on each.
void CStimPrefPanel::ShowStepPage()
{
    if (!m_current)
        return;
    HideAllParameters();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    const double m = ReadTimeResolution();
    ShowRow(ROW_DELAY);
    SetDelayRange();
    ShowRow(ROW_DELAY_AMPLITUDE, (m_capabilities & 0x1u) != 0);
    ShowRowAs(ROW_AMPLITUDE, _("Start Amplitude"));
    ShowRow(ROW_STOP_AMPLITUDE);
    ShowRowAs(ROW_PULSES, _("Number of Steps"));
    IntField(ROW_PULSES)->SetRange(0, std::max(cap.segmentLimit, 0));
    ShowRowAs(ROW_PULSE_WIDTH, _("Step Width"));
    SetWidthRange(m * cap.maxWidth);
    ShowRow(ROW_FREQUENCY);
    ShowFrequencyTimeOffChoice();
    UpdateFrequencyTimeOffRange();
    ShowRow(ROW_TIME_OFF_AMPLITUDE, (m_capabilities & 0x2u) != 0);
    ShowRow(ROW_HOLDING);
    if (m_capabilities & 0x4u)
    {
        ShowRepeatRows(_("Repeat Count"));
    }
    // Runs even when the repeat rows stay hidden, because the read-back stores hidden controls
    // too; the field therefore has to hold the record's pause in the right unit.
    SetInterTrainRange();
    m_bipolar->Show((m_capabilities & 0x10u) != 0);
}

void CStimPrefPanel::ShowRampPage()
{
    if (!m_current)
        return;
    HideAllParameters();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    ReadTimeResolution();
    const double step = TimeStep();
    ShowRow(ROW_DELAY);
    SetDelayRange();
    ShowRow(ROW_DELAY_AMPLITUDE, (m_capabilities & 0x1u) != 0);
    ShowRowAs(ROW_AMPLITUDE, _("Start Amplitude"));
    ShowRow(ROW_STOP_AMPLITUDE);
    ShowRow(ROW_RISE_TIME);
    // The rise is made of time steps, from one up to segmentLimit of them. With a step of 0.001 s
    // and a limit of 4000 the longest rise is 4 s. The limit is raised to at least 1 so that the
    // maximum never falls below the minimum.
    SetFieldRange(DoubleField(ROW_RISE_TIME), step, std::max(cap.segmentLimit, 1) * step, step);
    IntField(ROW_PULSES)->SetRange(0, std::max(cap.segmentLimit, 0));
    ShowRepeatRows(_("Num Ramps"));
    ShowRow(ROW_HOLDING);
}

// A ramp page without the pause between repeats. The ramp page goes first, since it would show the
// pause row and the "Num Ramps" label again.
void CStimPrefPanel::ShowTrianglePage()
{
    if (!m_current)
        return;
    ShowRampPage();
    ShowRow(ROW_INTER_TRAIN, false);
    RowText(ROW_TRAINS)->SetLabel(_("Num Triangles"));
    m_current->m_inter_train = 0.0f;
    DoubleField(ROW_INTER_TRAIN)->SetValue(0.0);
}

void CStimPrefPanel::ShowCustomVoltagePage()
{
    if (!m_current)
        return;
    HideAllParameters();
    ShowRepeatProtocolRow();
    // Stores the chosen resolution before the table is filled, because the time column is computed
    // from TimeStep.
    ReadTimeResolution();
    FillCustomVoltageTable();
    m_custom_table->Show();
    m_status->SetLabel(_("Custom Stimulator Mode:\nVoltage values have to be between +10 and -10 V.\n The Time "
                         "Resolution sets the frequency with which the stimulator is updated\n"));
}

// Takes over the train page and then narrows it. The order matters, as ShowTrainPage resets every
// label, unit and range that is changed below.
void CStimPrefPanel::ShowHVTrainPage()
{
    if (!m_current)
        return;
    ShowTrainPage();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    const double m = ReadTimeResolution();
    IntField(ROW_PULSES)->SetRange(0, std::max(cap.segmentLimit, 0));
    // The width is held to 10 ms even if the output allows more: with a limit of 6.5 s the smaller
    // value, 0.01 s, wins.
    SetWidthRange(std::min(0.01, m * cap.maxWidthMode1));
    ShowRow(ROW_HOLDING, false);
    UnitText(ROW_AMPLITUDE)->SetLabel(_("mA"));
    if (m_capabilities & 0x10u)
    {
        // On bipolar outputs this row changes meaning from the train page's "Delta Time Off" to an
        // offset, which cannot be negative. The same field therefore has to be interpreted by
        // mode.
        ShowRowAs(ROW_DELTA2, _("Bipolar Offset"));
        SetFieldRange(DoubleField(ROW_DELTA2), 0.0, m * cap.maxWidth * 1000.0, 0.0);
    }
    // The dispatcher sets this label to volts before each page, so it needs no undoing when
    // another mode is chosen.
    m_amplitude_step_label->SetLabel(_("Amplitude (mA)"));
    m_bipolar->Show((m_capabilities & 0x10u) != 0);
}

void CStimPrefPanel::ShowCustomTimeVoltagePage()
{
    if (!m_current)
        return;
    HideAllParameters();
    // One capability bit governs both the delay and its amplitude here, whereas the pulse and
    // train pages show the delay in any case.
    const bool delayLevel = (m_capabilities & 0x1u) != 0;
    ShowRow(ROW_DELAY, delayLevel);
    if (delayLevel)
        SetDelayRange();
    ShowRow(ROW_DELAY_AMPLITUDE, delayLevel);
    ShowRepeatProtocolRow();
    // The table shows the record's pairs at once: a table left for another mode
    // and chosen again has kept them.
    FillCustomTimeVoltageTable();
    m_custom_table->Show();
    m_status->SetLabel(_("Custom Stimulator Mode:\ntime values have to be less than 655 msec,\nVoltage values have "
                         "to be between the limits of the stimulator. \n the time in the table is delta time.\n"));
}

void CStimPrefPanel::ShowS1S2S3Page()
{
    if (!m_current)
        return;
    HideAllParameters();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    const double m = ReadTimeResolution();
    // The pulse limit comes from the table capacity. A segment memory of 1024 gives 1024 / 2 - 4 =
    // 508 S1 pulses and 508 / 3 = 169 each for S2 and S3. A very small memory gives 1 S1 pulse and
    // none of the others.
    const int n = std::max(StimCustomPoints(*m_current) / 2 - 4, 1);
    ShowRow(ROW_DELAY);
    ShowRow(ROW_DELAY_AMPLITUDE);
    ShowRow(ROW_TIME_OFF_AMPLITUDE);
    ShowRow(ROW_AMPLITUDE);
    ShowRowAs(ROW_PULSES, _("# S1 pulses"));
    IntField(ROW_PULSES)->SetRange(1, n);
    ShowRow(ROW_PULSE_WIDTH);
    SetWidthRange(m * cap.maxWidthMode1);
    ShowRow(ROW_FREQUENCY);
    ShowFrequencyTimeOffChoice();
    UpdateFrequencyTimeOffRange();
    const double interval = m * cap.maxWidthMode1 * 1000.0;
    ShowRowAs(ROW_DELTA1, _("S1-S2 interval"));
    SetFieldRange(DoubleField(ROW_DELTA1), 0.0, interval, 0.0);
    ShowRowAs(ROW_DELTA2, _("S2-S3 interval"));
    SetFieldRange(DoubleField(ROW_DELTA2), 0.0, interval, 0.0);
    ShowRow(ROW_S2_PULSES);
    IntField(ROW_S2_PULSES)->SetRange(0, n / 3);
    ShowRow(ROW_S3_PULSES);
    IntField(ROW_S3_PULSES)->SetRange(0, n / 3);
    ShowRow(ROW_HOLDING);
    ShowRow(ROW_GAIN);
    // Replaces the output's own unit, set by HideAllParameters, on these three rows; the holding
    // row keeps it.
    const wxString unit = (m_capabilities & 0x10000u) ? _("mA") : _("Volts");
    for (int row : {ROW_DELAY_AMPLITUDE, ROW_AMPLITUDE, ROW_TIME_OFF_AMPLITUDE})
        UnitText(row)->SetLabel(unit);
    m_bipolar->Show((m_capabilities & 0x10u) != 0);
}

// Serves modes 11 and 19, which differ only in the labels of the two optional rows. Those rows
// appear only if the hardware flag passed to ReadSettingsFromDocument allows gain and offset.
void CStimPrefPanel::ShowAnalogChannelPage(bool ttl)
{
    if (!m_current)
        return;
    HideAllParameters();
    if (m_analog_gain_offset)
    {
        ShowRowAs(ROW_HOLDING, ttl ? _("Threshold") : _("Offset"));
        ShowRowAs(ROW_GAIN, ttl ? _("Tolerance (ADC count)") : _("Gain"));
    }
    m_channel_label->SetLabel(_("Analog") + wxT(" ") + _("Channel"));
    m_channel_label->Show();
    m_channel_choice->Show();
    FillChannelChoice();
}

void CStimPrefPanel::ShowSineWavePage()
{
    if (!m_current)
        return;
    HideAllParameters();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    ShowRow(ROW_DELAY);
    SetDelayRange();
    ShowRow(ROW_DELAY_AMPLITUDE, (m_capabilities & 0x1u) != 0);
    ShowRow(ROW_AMPLITUDE);
    ShowRowAs(ROW_STOP_AMPLITUDE, _("Offset"));
    // The mode is defined by a frequency, so the record is switched to frequency entry. The label
    // and value are shown one by one because ShowRow would also bring up the unit choice, while
    // the unit is already part of the label.
    m_current->m_entry_flags |= 1u;
    m_row_label[ROW_FREQUENCY]->Show();
    m_row_value[ROW_FREQUENCY]->Show();
    // The limits are reciprocals and need both capabilities above zero. A time base of 0.0001 s
    // gives at most 500 Hz and a maximum width of 5 s at least 0.01 Hz.
    if (cap.maxWidth > 0.0f && cap.timeBase > 0.0f)
        SetFieldRange(DoubleField(ROW_FREQUENCY), 1.0 / (20.0 * cap.maxWidth), 1.0 / (20.0 * cap.timeBase), 1.0);
    StimFrequencyOnly(m_frequency_time_off, DoubleField(ROW_FREQUENCY), m_current->m_frequency);
    IntField(ROW_PULSES)->SetValue(0);
}

void CStimPrefPanel::ShowBurstPacingPage()
{
    if (!m_current)
        return;
    HideAllParameters();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    const double m = ReadTimeResolution();
    ShowRow(ROW_DELAY);
    ShowRow(ROW_DELAY_AMPLITUDE, (m_capabilities & 0x1u) != 0);
    ShowRow(ROW_AMPLITUDE);
    ShowRowAs(ROW_RISE_TIME, _("Burst Period"));
    ShowRow(ROW_PULSE_WIDTH);
    SetWidthRange(m * cap.maxWidthMode1);
    // Cleared before the two calls below, which read this bit: the page then opens with "Time Off"
    // and its ms and sec units, even after a frequency-only mode.
    m_current->m_entry_flags &= ~1u;
    ShowRow(ROW_FREQUENCY);
    ShowFrequencyTimeOffChoice();
    UpdateFrequencyTimeOffRange();
    ShowRowAs(ROW_TRAINS, _("# Bursts"));
    const double span = m * cap.maxWidthMode1 * 1000.0;
    ShowRowAs(ROW_DELTA2, _("Delta TimeOff"));
    SetFieldRange(DoubleField(ROW_DELTA2), -span, span, 0.0);
}

void CStimPrefPanel::ShowAudioPage()
{
    if (!m_current)
        return;
    HideAllParameters();
    const DacOutputCapabilities& cap = m_current->m_capabilities;
    const double m = ReadTimeResolution();
    ShowRow(ROW_DELAY);
    SetDelayRange();
    ShowRowAs(ROW_AMPLITUDE, _("Left Amp"));
    // The two amplitudes are plain numbers for the left and right side, so the output's unit is
    // replaced.
    UnitText(ROW_AMPLITUDE)->SetLabel(wxT("#"));
    ShowRowAs(ROW_STOP_AMPLITUDE, _("Right Amp"));
    UnitText(ROW_STOP_AMPLITUDE)->SetLabel(wxT("#"));
    ShowRowAs(ROW_PULSES, _("Number of Beeps"));
    ShowRowAs(ROW_PULSE_WIDTH, _("Beep") + wxT(" ") + _("Duration"));
    SetWidthRange(m * cap.maxWidthMode1);
    m_current->m_entry_flags |= 1u;
    m_row_label[ROW_FREQUENCY]->Show();
    m_row_value[ROW_FREQUENCY]->Show();
    SetFieldRange(DoubleField(ROW_FREQUENCY), 100.0, 8000.0, 100.0);
    StimFrequencyOnly(m_frequency_time_off, DoubleField(ROW_FREQUENCY), m_current->m_frequency);
    // This amplitude row holds a time in seconds here, so its label, unit and range all change.
    // HideAllParameters undoes all three for the next mode.
    ShowRowAs(ROW_TIME_OFF_AMPLITUDE, _("Time Between Beeps"));
    UnitText(ROW_TIME_OFF_AMPLITUDE)->SetLabel(_("sec"));
    SetFieldRange(DoubleField(ROW_TIME_OFF_AMPLITUDE), 0.0, 100000.0, 1.0);
    ShowRepeatRows(_("Repeat Count"));
}

void CStimPrefPanel::ShowSimulatorPage()
{
    if (!m_current)
        return;
    HideAllParameters();
    ShowRowAs(ROW_DELAY, _("Start Time"));
    ShowRowAs(ROW_PULSE_WIDTH, _("Duration"));
    SetFieldRange(DoubleField(ROW_PULSE_WIDTH), 0.0, 100000.0, 0.0);
    ShowRowAs(ROW_TRAINS, _("Repeat Count"));
    // The choice box that lists channels in the analog modes lists files here. These entries carry
    // no channel number as client data, so the mode has to be known before a selection is
    // interpreted.
    m_channel_label->SetLabel(_("Simulation File"));
    m_channel_label->Show();
    m_channel_choice->Show();
    FillSimulationFiles();
}

// Third layer on top of the HV train and train pages. It tightens the amplitude, frequency and
// pause ranges and also writes the mode, the entry flags and the pause into the record.
void CStimPrefPanel::ShowHVTissuePage()
{
    if (!m_current)
        return;
    ShowHVTrainPage();
    CDacChannelSettings& r = *m_current;
    const DacOutputCapabilities& cap = r.m_capabilities;
    double lo = 0.0, hi = 0.0;
    HVTissueRange(lo, hi);
    SetFieldRange(DoubleField(ROW_AMPLITUDE), lo, hi, cap.amplitudeResolution);
    // Written after the new range, so that the field shows the record's amplitude within the
    // narrower limits.
    DoubleField(ROW_AMPLITUDE)->SetValue(r.m_amplitude);
    r.m_entry_flags |= 1u;
    // The train page has shown the unit choice; with "Frequency (Hz)" as the label it has to go
    // again.
    m_row_unit[ROW_FREQUENCY]->Hide();
    if (cap.maxWidth > 0.0f && cap.timeBase > 0.0f)
        SetFieldRange(DoubleField(ROW_FREQUENCY), 1.0 / (20.0 * cap.maxWidth), 1.0 / (400.0 * cap.timeBase), 1.0);
    StimFrequencyOnly(m_frequency_time_off, DoubleField(ROW_FREQUENCY), r.m_frequency);
    r.m_mode = CDacChannelSettings::MODE_HV_TISSUE;
    // The pause is at least 0.1 s in this mode. A stored 0.02 s becomes 0.1 s, shown as 100 when
    // the unit is ms.
    if (r.m_inter_train < 0.1f)
        r.m_inter_train = 0.1f;
    const double maximum = ReadTimeResolution() * cap.maxInterTrain;
    wxSpinCtrlDouble* field = DoubleField(ROW_INTER_TRAIN);
    // Here the unit choice decides and the record's flag follows it, the opposite of
    // SetInterTrainRange, which follows the flag.
    if (m_inter_train_unit->GetSelection() == 1)
    {
        r.m_entry_flags |= 8u;
        SetFieldRange(field, 0.1, maximum, 1.0);
        field->SetValue(r.m_inter_train);
    }
    else
    {
        r.m_entry_flags &= ~8u;
        SetFieldRange(field, 100.0, maximum * 1000.0, 10.0);
        field->SetValue(r.m_inter_train * 1000.0);
    }
}

void CStimPrefPanel::ShowHeaterPage()
{
    if (!m_current)
        return;
    ShowConstantPage();
    RowText(ROW_AMPLITUDE)->SetLabel(_("Temperature"));
    UnitText(ROW_AMPLITUDE)->SetLabel(_("deg C"));
}

// ---- custom tables and the channel choice

void CStimPrefPanel::PrepareCustomTable(int rows, const wxString& valueTitle, bool timesReadOnly)
{
    kymGrid* table = m_custom_table;
    // The batch stays open on return so that the caller can fill the cells without repainting.
    // Each caller must reach EndBatch, or the grid stays frozen.
    table->BeginBatch();
    if (table->GetNumberRows() > 0)
        table->DeleteRows(0, table->GetNumberRows());
    table->AppendRows(rows);
    table->SetColLabelValue(0, _("Time (ms)"));
    table->SetColLabelValue(1, valueTitle);
    // The grid takes over the reference to the attribute, so it is not released here. Passing null
    // removes an earlier one, which makes the time column editable again after a table with fixed
    // times.
    wxGridCellAttr* times = nullptr;
    if (timesReadOnly)
    {
        times = new wxGridCellAttr();
        times->SetReadOnly(true);
        times->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    }
    table->SetColAttr(0, times);
    table->SetColAttr(1, nullptr);
    table->SetRowLabelSize(ScaledPixels(50));
    table->SetColSize(0, ScaledPixels(110));
    table->SetColSize(1, ScaledPixels(110));
}

void CStimPrefPanel::FillCustomVoltageTable()
{
    if (!m_current)
        return;
    const CDacChannelSettings& r = *m_current;
    // One value per row, so there are twice as many rows as in the time and voltage table, which
    // puts two values in each. Both tables thus cover the same number of stored values, up to the
    // cap.
    const int rows = std::min(2 * StimCustomPoints(r), STIM_MAX_TABLE_ROWS);
    kymGrid* table = m_custom_table;
    PrepareCustomTable(rows, _("Voltage"), true);
    const double stepMs = TimeStep() * 1000.0;
    const size_t shown = std::min(r.m_custom_points.size(), static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row)
    {
        // Times follow from the row number: with a step of 0.5 ms, row 3 reads 1.50. Rows beyond
        // the stored points get an empty value.
        table->SetCellValue(row, 0, wxString::Format(wxT("%.2f"), row * stepMs));
        table->SetCellValue(row, 1, static_cast<size_t>(row) < shown
                                        ? wxString::Format(wxT("%g"), static_cast<double>(r.m_custom_points[row]))
                                        : wxString());
    }
    table->EndBatch();
}

void CStimPrefPanel::FillCustomTimeVoltageTable()
{
    if (!m_current)
        return;
    const CDacChannelSettings& r = *m_current;
    const int rows = StimCustomPoints(r);
    kymGrid* table = m_custom_table;
    PrepareCustomTable(rows, _("Value"), false);
    // The points are stored as time, value, time, value, with times in seconds. The points 0.005,
    // 1, 0.01, -1 fill two rows, 5 with 1 and 10 with -1. An odd last element has no partner and
    // is not shown.
    const size_t pairs = std::min(r.m_custom_points.size() / 2, static_cast<size_t>(rows));
    for (size_t i = 0; i < pairs; ++i)
    {
        const int row = static_cast<int>(i);
        table->SetCellValue(row, 0, wxString::Format(wxT("%g"), r.m_custom_points[2 * i] * 1000.0));
        table->SetCellValue(row, 1, wxString::Format(wxT("%g"), static_cast<double>(r.m_custom_points[2 * i + 1])));
    }
    table->EndBatch();
}

// Fills the choice in ascending channel number, the order of the map, and selects the record's
// source channel. If that channel is not listed the first entry is selected, and an empty list has
// no selection.
void CStimPrefPanel::FillChannelChoice()
{
    m_channel_choice->Clear();
    int selection = wxNOT_FOUND;
    for (const auto& [number, title] : m_channel_titles)
    {
        if (number >= 65)
            continue;
        // The channel number travels with the entry because gaps in the numbering make the list
        // position useless as a channel number.
        m_channel_choice->Append(AppResources::GetChannelLabel(number) + wxT(":") + title, StimChannelCode(number));
        if (m_current && number == m_current->m_source_channel)
            selection = static_cast<int>(m_channel_choice->GetCount()) - 1;
    }
    if (selection == wxNOT_FOUND && m_channel_choice->GetCount() > 0)
        selection = 0;
    if (selection != wxNOT_FOUND)
        m_channel_choice->SetSelection(selection);
}

void CStimPrefPanel::FillSimulationFiles()
{
    wxString current;
    // Only the file name is compared with the list, so a record holding a full path still finds
    // its entry.
    if (m_current && !m_current->m_file_name.empty())
        current = wxFileName(m_current->m_file_name).GetFullName();
    m_simulation_files.clear();
    const wxString folder = GetSimulationFilesFolder();
    wxDir dir;
    // Tested first because opening a missing folder makes wxDir log an error. Without the folder
    // the list is simply empty.
    if (wxDir::Exists(folder) && dir.Open(folder))
    {
        wxString name;
        // Any case of the extension: a file copied from another system may be
        // "*.KYMSIM".
        for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
            if (wxFileName(name).GetExt().Lower() == wxT("kymsim"))
                m_simulation_files.push_back(name);
    }
    // Directory order is not defined, so the names are sorted before they go into the choice; the
    // vector and the entries are then in the same order.
    std::sort(m_simulation_files.begin(), m_simulation_files.end());
    m_channel_choice->Clear();
    int selection = wxNOT_FOUND;
    for (const wxString& name : m_simulation_files)
    {
        m_channel_choice->Append(name);
        if (selection == wxNOT_FOUND && name == current)
            selection = static_cast<int>(m_channel_choice->GetCount()) - 1;
    }
    // Unlike the channel choice there is no fallback to the first entry: if the record's file is
    // not in the folder, nothing is selected.
    if (selection != wxNOT_FOUND)
        m_channel_choice->SetSelection(selection);
}
