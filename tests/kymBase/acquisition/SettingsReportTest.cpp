/*
 * Compares the text of the settings reports with one small made-up recording. SmallSettings fills
 * in the values, the short report is checked as a whole and the full report by searching for
 * single lines. The full report is then written again from altered settings, to reach the lines
 * that depend on mode, point count and pressure. The last test looks at numbers for which the mode
 * name tables have no entry. Spaces and doubled colons in the expected text are part of the
 * format.
 */
#include "acquisition/AcquisitionSettings.h"
#include "acquisition/SettingsReport.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

namespace SettingsReportTestFile
{

namespace
{
// A scope recording of two analog inputs (one off) with one pulse output.
CAcquisitionSettings SmallSettings()
{
    CAcquisitionSettings s;
    // Emptied first, so the lists hold just what is added below, whatever a new object starts
    // with.
    s.m_ain_settings.clear();
    s.m_dac_settings.clear();
    s.m_din_settings.clear();
    s.m_comp_settings.clear();
    s.m_comp_channels.clear();
    s.m_output_settings.clear();
    s.m_version = 26.021;
    s.m_device_names = wxS("KYM366 ");
    s.m_device_ids = wxS("2021B55E2E1F5 ");
    // A default wxDateTime is not a valid date, and the expected short report has no line for a
    // start time.
    s.m_start_time = wxDateTime();
    s.m_acquisition_mode = 2;
    s.m_num_sweeps = 5;
    s.m_sweep_delay = 0.5f;
    // Two numbers in one: the group in the upper 16 bits, the index within it in the lower. The
    // full report must take them apart again as 3 and 2.
    s.m_recording_index = (3u << 16) | 2u;
    s.m_save_every_blocks = 4;
    s.m_speed = 1000.0;
    s.m_start_mode = 2;
    s.m_trigger_channel = 1;
    s.m_trigger_high = 2.5f;
    s.m_trigger_low = -1.0f;
    s.m_pretrigger_ms = 10.0f;
    s.m_stop_mode = 1;
    s.m_stop_time = 3.0f;
    // Zero points and a pressure of -1 mean "not known"; the full report then leaves both lines
    // out.
    s.m_num_points = 0;
    s.m_barometric_pressure = -1;
    // One bit per channel. 0x1 has one bit set, so the report counts one analog input although two
    // are described.
    s.m_analog_used = 0x1;
    s.m_dac_used = 0x1;
    s.m_din_used = 0;

    CChannelUnitsSettings pressure;
    pressure.SetTitle(wxS("Pressure"));
    pressure.SetSlope(2.0);
    pressure.SetOffset(0.5);
    pressure.SetUnits(wxS("mmHg"));
    pressure.SetModeIndex(0);
    s.m_ain_settings.push_back(pressure);
    CChannelUnitsSettings ecg;
    ecg.SetTitle(wxS("ECG"));
    // A mode index of -1 marks the input as off: its line ends in "Off" and shows no slope, offset
    // or units.
    ecg.SetModeIndex(-1);
    s.m_ain_settings.push_back(ecg);

    CDacChannelSettings pulse;
    pulse.m_mode = CDacChannelSettings::MODE_PULSE;
    pulse.m_delay = 0.1f;
    pulse.m_amplitude = 5.0f;
    pulse.m_pulse_width = 0.002f;
    pulse.m_pulse_count = 3;
    s.m_output_settings.push_back(pulse);
    CDacChannelSettings off;
    // This output adds no line to the expected text; the stimulator line there comes from the
    // pulse.
    off.m_mode = CDacChannelSettings::MODE_OFF;
    s.m_output_settings.push_back(off);
    return s;
}

TEST(SettingsReportTest, ShortReportGoldenText)
{
    // The expected numbers have decimal points, so the report must not pick up the comma of the
    // locale.
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    const CAcquisitionSettings s = SmallSettings();
    // Some text is there beforehand to show that the report is appended and does not replace it.
    wxString text = wxS("Results\n");
    s.WriteSettingsReport(text, 12.5);
    const wxString expected = wxS("Results\n"
                                  "Version : 26.021000\n"
                                  "Hardware: KYM366 \n"
                                  "Hardware Serial Number: 2021B55E2E1F5 \n"
                                  "Acquisition Mode : Scope:Multiple\n"
                                  "\tNumber of Sweeps : : 5\n"
                                  "\tDelay Between Sweeps: : 0.500000\n"
                                  "Sampling Speed : 1000.000000\n"
                                  "Start Mode : Trigger\n"
                                  "\tTrigger Channel : 1\n"
                                  "\tHigh Value : 2.500000\n"
                                  "\tLow Value : -1.000000\n"
                                  "\tTime : 10.000000\n"
                                  "Stop Mode : Timed\n"
                                  "\tTime : 3.000000\n"
                                  "Total Recorded Time: 12.5 sec\n"
                                  "Analog Channel: 1 : Pressure : : slope = 2, offset = 0.5 : mmHg \n"
                                  "Analog Channel: 2 : ECG :Off \n"
                                  "Stimulator Protocol: Pulse : Delay = 0.1\t Amplitude = 5 \tPulse Width = 0.002 "
                                  "\tNum of Pulses =3\n");
    EXPECT_EQ(text, expected);
}

TEST(SettingsReportTest, FullReportLinesFollowTheSettings)
{
    CAcquisitionSettings s = SmallSettings();
    wxString text;
    // The time is given as 7 seconds, so it is printed as it is and not worked out from the
    // points.
    s.WritePropertiesReport(text, 7.0);
    EXPECT_NE(text.Find(wxS("\tRecording Group : 3\n\tIndex within Recording Group : 2\n\tSave File Every : 4 blocks\n")),
              wxNOT_FOUND);
    EXPECT_NE(text.Find(wxS("Number of Analog Input Channels : 1\nNumber of Analog Output Channels : 1\n"
                            "Number of Digital Input Channels : 0\n")),
              wxNOT_FOUND);
    EXPECT_NE(text.Find(wxS("Total Recorded Time: 7 sec\n")), wxNOT_FOUND);
    EXPECT_EQ(text.Find(wxS("Barometric")), wxNOT_FOUND);
    EXPECT_EQ(text.Find(wxS("Data Points")), wxNOT_FOUND);
    EXPECT_NE(text.Find(wxS("Analog Channel: 2 : ECG :Off \n")), wxNOT_FOUND);
    // The device's own report is still empty, so the heading is the last line.
    EXPECT_TRUE(text.EndsWith(wxS("Device Properties: \n")));

    // A block's settings (time -1): chart mode, the time from the points, the
    // user start mode without trigger lines.
    s.m_acquisition_mode = 0;
    s.m_start_mode = 0;
    // With a negative time the report divides points by speed: 50000 / 1000 = 50 seconds.
    s.m_num_points = 50000;
    s.m_barometric_pressure = 755;
    s.m_device_report = wxS("Firmware 5\n");
    // The report appends, so without this the searches below would also find lines of the first
    // one.
    text.clear();
    s.WritePropertiesReport(text, -1.0);
    EXPECT_EQ(text.Find(wxS("Number of Sweeps")), wxNOT_FOUND);
    EXPECT_EQ(text.Find(wxS("Trigger Channel")), wxNOT_FOUND);
    EXPECT_NE(text.Find(wxS("Acquisition Mode : Chart\n")), wxNOT_FOUND);
    EXPECT_NE(text.Find(wxS("Number of Data Points Recorded per Channel: 50000\n")), wxNOT_FOUND);
    EXPECT_NE(text.Find(wxS("Total Recorded Time: 50 sec\n")), wxNOT_FOUND);
    EXPECT_NE(text.Find(wxS("Barometric Pressure: 755 mmHg\n")), wxNOT_FOUND);
    EXPECT_TRUE(text.EndsWith(wxS("Device Properties: \nFirmware 5\n")));
}

TEST(SettingsReportTest, ModeNamesOutsideTheirTables)
{
    EXPECT_EQ(AcquisitionModeName(4), wxS("Chart:Multiple"));
    EXPECT_EQ(StartModeName(4), wxS("Digital Input"));
    // A number without a name appears in the text itself, so an unknown mode in a file stays
    // readable. Negative numbers take the same way and must not be used as an index.
    EXPECT_EQ(StopModeName(2), wxS("? (2)"));
    EXPECT_EQ(AcquisitionModeName(-1), wxS("? (-1)"));
}
} // namespace

}  // namespace SettingsReportTestFile
