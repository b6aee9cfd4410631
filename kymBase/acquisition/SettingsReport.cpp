// The settings reports of CAcquisitionSettings: plain text for people, appended
// to the caller's text. Numbers go through the C locale so that a report pasted
// into a results file reads the same on every machine.
#include "acquisition/SettingsReport.h"

#include "acquisition/AcquisitionSettings.h"
#include "foundation/CFormat.h"

#include <wx/intl.h>

#include <bit>

namespace
{
wxString NameFromTable(int value, std::initializer_list<const char*> names)
{
    // The sign is tested before the cast, since a negative value would become a huge size_t. The
    // name is looked up on each call, so it follows the language in use at that moment.
    if (value >= 0 && static_cast<size_t>(value) < names.size())
        return wxGetTranslation(wxString::FromUTF8(names.begin()[value]));
    return FormatCLocale("? (%d)", value);
}

// The recorded time the reports print: a negative time asks for the settings' own.
double RecordedTime(const CAcquisitionSettings& s, double recordedSeconds)
{
    if (recordedSeconds >= 0.0)
        return recordedSeconds;
    // 5000 points at a speed of 1000 give 5 seconds. A speed of zero gives 0 instead of a division
    // by zero.
    return s.m_speed > 0.0 ? s.m_num_points / s.m_speed : 0.0;
}

void AppendHeadLines(const CAcquisitionSettings& s, wxString& text)
{
    // Label and number are joined as separate pieces: the label goes through translation, while
    // the number keeps its C locale form.
    text << _("Version") << FormatCLocale(" : %f\n", s.m_version);
    text << _("Hardware") << wxS(": ") << s.m_device_names << wxS("\n");
    text << _("Hardware Serial Number") << wxS(": ") << s.m_device_ids << wxS("\n");
}

void AppendStartTime(const CAcquisitionSettings& s, wxString& text)
{
    // Format needs a valid date, so a block without a start time gets no line at all. In wxWidgets
    // %l stands for the milliseconds.
    if (s.m_start_time.IsValid())
        text << s.m_start_time.Format(wxS("%Y-%m-%d    %H:%M:%S     %l\n"));
}

void AppendModeLine(const CAcquisitionSettings& s, wxString& text)
{
    text << _("Acquisition Mode") << wxS(" : ") << AcquisitionModeName(s.m_acquisition_mode) << wxS("\n");
}

void AppendSweepLines(const CAcquisitionSettings& s, wxString& text)
{
    text << wxS("\t") << _("Number of Sweeps :") << FormatCLocale(" : %d\n", s.m_num_sweeps);
    text << wxS("\t") << _("Delay Between Sweeps:") << FormatCLocale(" : %f\n", static_cast<double>(s.m_sweep_delay));
}

// Start mode with its trigger lines, stop mode, total recorded time.
void AppendStartStopLines(const CAcquisitionSettings& s, wxString& text, double recorded)
{
    text << _("Start Mode") << wxS(" : ") << StartModeName(s.m_start_mode) << wxS("\n");
    // Every start mode but 0 ("User") prints all four lines, so "Timed" lists the trigger channel
    // and levels too.
    if (s.m_start_mode > 0)
    {
        text << wxS("\t") << _("Trigger Channel") << FormatCLocale(" : %d\n", s.m_trigger_channel);
        text << wxS("\t") << _("High Value") << FormatCLocale(" : %f\n", static_cast<double>(s.m_trigger_high));
        text << wxS("\t") << _("Low Value") << FormatCLocale(" : %f\n", static_cast<double>(s.m_trigger_low));
        text << wxS("\t") << _("Time") << FormatCLocale(" : %f\n", static_cast<double>(s.m_pretrigger_ms));
    }
    text << _("Stop Mode") << wxS(" : ") << StopModeName(s.m_stop_mode) << wxS("\n");
    if (s.m_stop_mode > 0)
        text << wxS("\t") << _("Time") << FormatCLocale(" : %f\n", static_cast<double>(s.m_stop_time));
    // Takes the time already resolved by RecordedTime, not the caller's argument, which may be
    // negative. %g keeps six significant digits: 12.5 stays "12.5", but 1234567 becomes
    // "1.23457e+06".
    text << _("Total Recorded Time") << FormatCLocale(": %g ", recorded) << _("sec") << wxS("\n");
}

void AppendChannelDescriptions(const std::vector<CChannelUnitsSettings>& list, const wxString& label, wxString& text)
{
    // Numbers are positions in the list counted from 1, not hardware channel numbers. No line end
    // is added after a description, so the line breaks are those GetDescription supplies.
    int i = 1;
    for (const CChannelUnitsSettings& entry : list)
        text << label << FormatCLocale(": %d : ", i++) << entry.GetDescription();
}

// A computed channel's definition: function, sources, parameters, extra values.
void AppendCompDefinition(const CCompChannelSettings& c, wxString& text)
{
    text << FormatCLocale("    FUNCTION: %d, %d \n", c.m_functionType, c.m_functionOption);
    text << FormatCLocale("    Data From Channels: %d, %d, %d, %d \n", c.m_sourceChannels[0], c.m_sourceChannels[1],
                          c.m_sourceChannels[2], c.m_sourceChannels[3]);
    text << FormatCLocale("    PARAMETERS: %g, %g, %g, %g \n", c.m_parameters[0], c.m_parameters[1],
                          c.m_parameters[2], c.m_parameters[3]);
    text << wxS("    EXTRA_PARAM:");
    // Each value is followed by a comma, the last one included; an empty list leaves just the
    // label on its line.
    for (double v : c.m_extraParameters)
        text << FormatCLocale(" %g,", v);
    text << wxS("\n");
}
} // namespace

wxString AcquisitionModeName(int mode)
{
    // A name's position is its mode number, so a new name belongs at the end; inserting one
    // earlier would rename the modes after it.
    return NameFromTable(mode, {"Chart", "Scope:Repetitive", "Scope:Multiple", "Scope:Averaged", "Chart:Multiple"});
}

wxString StartModeName(int mode)
{
    return NameFromTable(mode, {"User", "Timed", "Trigger", "Channel", "Digital Input"});
}

wxString StopModeName(int mode)
{
    return NameFromTable(mode, {"User", "Timed"});
}

// A negative recordedSeconds does two things here: the recorded time is worked out from the
// settings, and the definitions of the computed channels are added. With a time of zero or more
// those definitions are left out.
void CAcquisitionSettings::WritePropertiesReport(wxString& text, double recordedSeconds) const
{
    const double recorded = RecordedTime(*this, recordedSeconds);
    AppendHeadLines(*this, text);
    text << _("User Name") << wxS(": ") << m_pc_user_name << wxS("\n");
    text << _("Settings") << wxS(": ") << m_settings_name << wxS("\n");
    AppendStartTime(*this, text);
    AppendModeLine(*this, text);
    // Mode 0 ("Chart") has no sweep or group lines; the other modes print them.
    if (m_acquisition_mode > 0)
    {
        AppendSweepLines(*this, text);
        // One number holds both values: the group above the low 16 bits, the index within them.
        // 0x00020005 prints group 2 and index 5.
        text << FormatCLocale("\tRecording Group : %d\n", static_cast<int>(m_recording_index >> 16));
        text << FormatCLocale("\tIndex within Recording Group : %d\n", static_cast<int>(m_recording_index & 0xFFFF));
        text << FormatCLocale("\tSave File Every : %d blocks\n", m_save_every_blocks);
    }
    text << _("Sampling Speed") << FormatCLocale(" : %f\n", m_speed);
    if (m_num_points > 0)
        text << _("Number of Data Points Recorded per Channel") << FormatCLocale(": %ld\n", static_cast<long>(m_num_points));
    // The used channels are kept as bit masks, so the count is the number of set bits: binary 1011
    // gives 3.
    text << _("Number of Analog Input Channels") << FormatCLocale(" : %d\n", std::popcount(m_analog_used));
    text << _("Number of Analog Output Channels") << FormatCLocale(" : %d\n", std::popcount(m_dac_used));
    text << _("Number of Digital Input Channels") << FormatCLocale(" : %d\n", std::popcount(m_din_used));
    AppendStartStopLines(*this, text, recorded);
    // A pressure of zero or below leaves the line out.
    if (m_barometric_pressure > 0)
        text << FormatCLocale("Barometric Pressure: %d mmHg\n", m_barometric_pressure);

    AppendChannelDescriptions(m_ain_settings, _("Analog Channel"), text);
    AppendChannelDescriptions(m_dac_settings, _("Stimulator Channel"), text);
    AppendChannelDescriptions(m_din_settings, _("Digital Input Channel"), text);
    // The counter serves as the printed number and as the way into m_comp_channels, so it advances
    // at the end of the body. The two lists may differ in length: an entry with no matching
    // definition prints its description alone.
    int i = 1;
    for (const CChannelUnitsSettings& entry : m_comp_settings)
    {
        text << _("Computed Channel") << FormatCLocale(": %d : ", i) << entry.GetDescription();
        // Computed channel i (counted from 1) is defined by definition i - 1.
        if (recordedSeconds < 0.0 && static_cast<size_t>(i) <= m_comp_channels.size())
            AppendCompDefinition(m_comp_channels[static_cast<size_t>(i - 1)], text);
        ++i;
    }
    // The device report is appended as it stands, with no line end added after it.
    text << wxS("Device Properties: \n") << m_device_report;
}

// Here a negative recordedSeconds just selects the settings' own time; computed channels are not
// listed in this report.
void CAcquisitionSettings::WriteSettingsReport(wxString& text, double recordedSeconds) const
{
    const double recorded = RecordedTime(*this, recordedSeconds);
    AppendHeadLines(*this, text);
    AppendStartTime(*this, text);
    AppendModeLine(*this, text);
    if (m_acquisition_mode > 0)
        AppendSweepLines(*this, text);
    text << _("Sampling Speed") << FormatCLocale(" : %f\n", m_speed);
    AppendStartStopLines(*this, text, recorded);

    int i = 1;
    for (const CChannelUnitsSettings& entry : m_ain_settings)
    {
        // The number advances before the test for an off channel, so the numbering has no gaps:
        // with channel 2 off, the next line still reads 3.
        text << _("Analog Channel") << FormatCLocale(": %d : ", i++) << entry.GetTitle() << wxS(" :");
        // An off channel ends its line here, without slope, offset or units.
        if (entry.IsOff())
        {
            text << _("Off") << wxS(" \n");
            continue;
        }
        text << FormatCLocale(" : slope = %g, offset = %g : ", entry.GetSlope(), entry.GetOffset())
             << entry.GetUnits() << wxS(" \n");
    }
    for (const CDacChannelSettings& output : m_output_settings)
    {
        // Outputs in another mode are passed over silently. The pulse line carries no output
        // number, so its place in the text does not tell which output it belongs to.
        if (output.m_mode != CDacChannelSettings::MODE_PULSE)
            continue;
        text << FormatCLocale("Stimulator Protocol: Pulse : Delay = %g\t Amplitude = %g \tPulse Width = %g "
                              "\tNum of Pulses =%d\n",
                              static_cast<double>(output.m_delay), static_cast<double>(output.m_amplitude),
                              static_cast<double>(output.m_pulse_width), output.m_pulse_count);
    }
}
