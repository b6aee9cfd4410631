/*
 * Exercises the settings record through its text form and its derived state. Most checks fill a
 * record, write it to a memory stream, read the text into another record and compare the two, or
 * damage one line of the text first and check the result code and the values kept. The remaining
 * tests work on the record directly: channel numbering, masks, list sizes, recording index and
 * outputs derived from a stimulus. The conversion host and the published pressure are static state
 * shared by all records, so a test that installs a host has to remove it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <wx/mstream.h>

#include "acquisition/AcquisitionSettings.h"
#include "foundation/Colours.h"
#include "support/CommaLocale.h"

namespace AcquisitionSettingsTestFile
{

namespace
{
// A mode index of -1 stands for a channel that is off, so an entry made without the second
// argument leaves its mask bit clear; 0 and above select an option and count as on.
CChannelUnitsSettings Titled(const wxString& title, int modeIndex = -1)
{
    CChannelUnitsSettings s;
    s.SetTitle(title);
    s.SetModeIndex(modeIndex);
    return s;
}

// Negative defaults mean that no display line is written, which the golden text below relies on.
// The status is checked with EXPECT because the ASSERT macros return without a value and cannot be
// used in a function that returns a string.
std::string Write(const CAcquisitionSettings& a, double displayTime = -1.0, int d1 = -1, int d2 = -1)
{
    wxMemoryOutputStream out;
    EXPECT_EQ(a.WriteSettings(out, displayTime, d1, d2), 0);
    // The string gets its full length first because CopyTo fills an existing buffer and does not
    // grow it. The bytes are taken unchanged, so the \r\n line ends stay visible to the
    // comparisons.
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

// Yields the header block alone, ending after its END_HEADER line, so header cases can be edited
// without the much longer settings block.
std::string WriteHeader(const CAcquisitionSettings& a)
{
    wxMemoryOutputStream out;
    EXPECT_EQ(a.WriteHeader(out), 0);
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

// The reader takes its three extra results by reference, so they land in locals first and are
// handed on only where the caller passed a pointer. An empty code is the default; the SU
// conversion test is the one that passes another.
int Read(CAcquisitionSettings& a, const std::string& text, double* displayTime = nullptr, int* d1 = nullptr,
         int* d2 = nullptr, const wxString& code = wxString())
{
    // The stream reads straight from the memory of text and makes no copy, so text has to outlive
    // it.
    wxMemoryInputStream in(text.data(), text.size());
    double t = 0;
    int x = 0, y = 0;
    const int result = a.ReadSettings(in, t, x, y, code);
    if (displayTime)
        *displayTime = t;
    if (d1)
        *d1 = x;
    if (d2)
        *d2 = y;
    return result;
}

int ReadHeader(CAcquisitionSettings& a, const std::string& text)
{
    wxMemoryInputStream in(text.data(), text.size());
    return a.ReadHeader(in);
}

// Replaces the first line that starts with key (not the first line) by the given text.
std::string ReplaceLine(std::string text, const std::string& key, const std::string& line)
{
    // The leading line feed ties the match to the start of a line, so a key that also occurs
    // inside a user text is not hit. The key is a prefix, so the line's blank, tab and values need
    // not be given. The first line has no line feed before it and cannot be found this way.
    size_t at = text.find("\n" + key);
    EXPECT_NE(at, std::string::npos) << key;
    ++at;
    // Only the characters before the line end are replaced, so the new text must not end with one.
    // It may contain \r\n inside: "STARTTIME ...\r\nSPEED \t250.0" put in place of SPEED adds a
    // line before it.
    const size_t end = text.find("\r\n", at);
    return text.replace(at, end - at, line);
}

// A record with every written field away from its default.
CAcquisitionSettings Sample()
{
    CAcquisitionSettings a;
    a.m_speed = 2000.0;
    // The last argument is milliseconds. A value of 45 rather than 450 shows whether the zero
    // padding of the written 045 survives.
    a.m_start_time = wxDateTime(1, wxDateTime::Mar, 2024, 10, 20, 30, 45);
    a.m_num_points = 12345;
    a.m_binary_data = 2;
    a.m_options_flag = true;
    a.m_acquisition_mode = 3;
    // The text holds blanks, a letter beyond ASCII and two keys of the format, so a reader that
    // searched for keys anywhere in a line would end the block here or take a wrong start mode.
    a.m_acquisition_mode_text = wxString(L"Run 1 \u00e4 START_MODE END_ACQUISITION_SETTINGS");
    a.m_num_sweeps = 5;
    a.m_sweep_delay = 0.25f;
    a.m_recording_index = 0x00030007u;
    a.m_save_every_blocks = 2;
    a.m_start_mode = 2;
    a.m_trigger_channel = 97;
    a.m_trigger_high = 1.5f;
    a.m_trigger_low = -2.5f;
    a.m_start_outputs = 6;
    a.m_trigger_condition = 2;
    a.m_pretrigger_ms = 12.5f;
    a.m_stop_mode = 1;
    a.m_stop_time = 30.5f;
    a.m_num_analog_inputs = 16;
    a.m_num_outputs = 2;
    a.m_num_digital_inputs = 4;
    a.m_num_digital_outputs = 8;
    a.m_max_rate = 40000.0f;
    a.m_rate_is_aggregate = true;
    a.m_audio_channel = 1;
    // The trailing blank is part of the value, so a reader that trimmed the field would fail the
    // comparison.
    a.m_device_names = wxS("KYM366 KYM366 ");
    a.m_device_ids = wxS("SN1SN2");
    a.m_barometric_pressure = 745;
    a.m_pc_user_name = wxS("lab user");
    // The top bit is set, so the value exceeds the range of a signed 32-bit integer and has to be
    // written and parsed as unsigned.
    a.m_hardware_setup = 0xF0000001u;
    // The modes 0, -1 and 2 give the analog mask 0b101: entries 0 and 2 are on, entry 1 is off.
    // The entry that is off is still written, with its title and colour.
    a.m_ain_settings = {Titled(wxS("ECG"), 0), Titled(wxS("BP"), -1), Titled(wxS("Resp"), 2)};
    a.m_ain_settings[1].SetColour(wxColour(1, 2, 3));
    a.m_dac_settings = {Titled(wxS("Stim"), 0), Titled(wxS("Stim 2"), -1)};
    a.m_din_settings = {Titled(wxS("Door"), 0)};
    a.m_comp_settings = {Titled(wxS("Rate")), Titled(wxS("Mean"))};
    // One computed channel for each entry of m_comp_settings: the settings hold title and units,
    // the channel holds function, sources and parameters, and both are looked up with the same
    // index.
    a.m_comp_channels.resize(2);
    a.m_comp_channels[0].m_functionType = 3;
    a.m_comp_channels[0].m_functionOption = 1;
    a.m_comp_channels[0].m_channelName = wxS("Heart rate");
    a.m_comp_channels[0].m_sourceChannels[0] = 2;
    a.m_comp_channels[0].m_samplingRate = 2000.0;
    a.m_comp_channels[0].m_parameters[3] = 0.5;
    a.m_comp_channels[1].m_functionType = 14;
    a.m_comp_channels[1].m_sourceChannels[1] = 96;
    a.m_output_settings.resize(2);
    a.m_output_settings[0].m_mode = CDacChannelSettings::MODE_PULSE;
    a.m_output_settings[0].m_amplitude = 2.5f;
    a.m_output_settings[0].m_pulse_width = 0.002f;
    a.m_output_settings[0].m_off_time = 0.098f;
    a.m_output_settings[0].m_pulse_count = 7;
    a.m_output_settings[1].m_mode = CDacChannelSettings::MODE_CONSTANT;
    a.m_output_settings[1].m_amplitude = -1.0f;
    a.m_output_settings[1].m_file_name = wxS("C:stim");
    a.m_erg_stim.m_on[2] = 1;
    a.m_erg_stim.m_amplitude[2] = 3.5f;
    a.m_erg_stim.m_width_ms[1] = 4.0f;
    a.m_erg_stim.m_delay_ms[3] = 20.0f;
    a.m_erg_stim.m_background[0] = 9;
    a.m_erg_stim.m_species = 1;
    a.m_erg_stim.m_type = 1;
    a.m_erg_stim.m_eye = 1;
    a.m_erg_stim.m_spot_size = 3;
    a.m_erg_stim.m_heater_temp = 37;
    // Comes last because the masks are derived from the lists filled above. The header writes both
    // the masks and a channel count, here 2 analog + 1 output + 1 digital = 4, and the reader
    // rejects a header in which they disagree.
    a.UpdateChannelMasks(false);
    return a;
}

// The order of arguments matters: a is the record that was written or copied, b the one that came
// out. Shown channels, requested speed and similar fields that do not survive a round trip are
// left out. An ASSERT in here leaves this helper only, and the calling test goes on.
void ExpectSameWritten(const CAcquisitionSettings& a, const CAcquisitionSettings& b)
{
    EXPECT_EQ(a.m_version, b.m_version);
    EXPECT_EQ(a.m_speed, b.m_speed);
    EXPECT_EQ(a.m_start_time, b.m_start_time);
    EXPECT_EQ(a.m_num_points, b.m_num_points);
    EXPECT_EQ(a.m_binary_data, b.m_binary_data);
    EXPECT_EQ(a.m_options_flag, b.m_options_flag);
    EXPECT_EQ(a.m_analog_used, b.m_analog_used);
    EXPECT_EQ(a.m_dac_used, b.m_dac_used);
    // The text has room for four digital bits, so higher bits of the source are masked away. The
    // other side is left unmasked so that a stray bit in it still fails.
    EXPECT_EQ(a.m_din_used & 0xFu, b.m_din_used);
    EXPECT_EQ(a.m_acquisition_mode, b.m_acquisition_mode);
    EXPECT_EQ(a.m_acquisition_mode_text, b.m_acquisition_mode_text);
    EXPECT_EQ(a.m_num_sweeps, b.m_num_sweeps);
    EXPECT_EQ(a.m_sweep_delay, b.m_sweep_delay);
    EXPECT_EQ(a.m_recording_index, b.m_recording_index);
    EXPECT_EQ(a.m_save_every_blocks, b.m_save_every_blocks);
    EXPECT_EQ(a.m_start_mode, b.m_start_mode);
    EXPECT_EQ(a.m_trigger_channel, b.m_trigger_channel);
    EXPECT_EQ(a.m_trigger_high, b.m_trigger_high);
    EXPECT_EQ(a.m_trigger_low, b.m_trigger_low);
    EXPECT_EQ(a.m_start_outputs, b.m_start_outputs);
    EXPECT_EQ(a.m_trigger_condition, b.m_trigger_condition);
    EXPECT_EQ(a.m_pretrigger_ms, b.m_pretrigger_ms);
    EXPECT_EQ(a.m_stop_mode, b.m_stop_mode);
    EXPECT_EQ(a.m_stop_time, b.m_stop_time);
    EXPECT_EQ(a.m_num_analog_inputs, b.m_num_analog_inputs);
    EXPECT_EQ(a.m_num_outputs, b.m_num_outputs);
    EXPECT_EQ(a.m_num_digital_inputs, b.m_num_digital_inputs);
    EXPECT_EQ(a.m_num_digital_outputs, b.m_num_digital_outputs);
    EXPECT_EQ(a.m_max_rate, b.m_max_rate);
    EXPECT_EQ(a.m_rate_is_aggregate, b.m_rate_is_aggregate);
    EXPECT_EQ(a.m_audio_channel, b.m_audio_channel);
    EXPECT_EQ(a.m_device_names, b.m_device_names);
    EXPECT_EQ(a.m_device_ids, b.m_device_ids);
    EXPECT_EQ(a.m_barometric_pressure, b.m_barometric_pressure);
    EXPECT_EQ(a.m_pc_user_name, b.m_pc_user_name);
    EXPECT_EQ(a.m_hardware_setup, b.m_hardware_setup);
    // Pairs of pointers let one loop compare four lists without copying them.
    const std::pair<const std::vector<CChannelUnitsSettings>*, const std::vector<CChannelUnitsSettings>*> lists[] = {
        {&a.m_ain_settings, &b.m_ain_settings},
        {&a.m_dac_settings, &b.m_dac_settings},
        {&a.m_din_settings, &b.m_din_settings},
        {&a.m_comp_settings, &b.m_comp_settings}};
    for (const auto& [x, y] : lists)
    {
        // The sizes have to match before the loop indexes both lists with the same k.
        ASSERT_EQ(x->size(), y->size());
        for (size_t k = 0; k < x->size(); ++k)
        {
            EXPECT_EQ((*x)[k].GetTitle(), (*y)[k].GetTitle());
            EXPECT_EQ((*x)[k].GetModeIndex(), (*y)[k].GetModeIndex());
            EXPECT_EQ((*x)[k].GetColour(), (*y)[k].GetColour());
        }
    }
    ASSERT_EQ(a.m_comp_channels.size(), b.m_comp_channels.size());
    for (size_t k = 0; k < a.m_comp_channels.size(); ++k)
    {
        EXPECT_EQ(a.m_comp_channels[k].m_functionType, b.m_comp_channels[k].m_functionType);
        EXPECT_EQ(a.m_comp_channels[k].m_functionOption, b.m_comp_channels[k].m_functionOption);
        EXPECT_EQ(a.m_comp_channels[k].m_channelName, b.m_comp_channels[k].m_channelName);
        EXPECT_EQ(a.m_comp_channels[k].m_samplingRate, b.m_comp_channels[k].m_samplingRate);
        for (int n = 0; n < CCompChannelSettings::SOURCE_COUNT; ++n)
            EXPECT_EQ(a.m_comp_channels[k].m_sourceChannels[n], b.m_comp_channels[k].m_sourceChannels[n]);
        for (int n = 0; n < CCompChannelSettings::PARAMETER_COUNT; ++n)
            EXPECT_EQ(a.m_comp_channels[k].m_parameters[n], b.m_comp_channels[k].m_parameters[n]);
    }
    ASSERT_EQ(a.m_output_settings.size(), b.m_output_settings.size());
    for (size_t k = 0; k < a.m_output_settings.size(); ++k)
    {
        EXPECT_EQ(a.m_output_settings[k].m_mode, b.m_output_settings[k].m_mode);
        // Compares with the tolerance of a few units in the last place, unlike the exact checks on
        // the other fields.
        EXPECT_FLOAT_EQ(a.m_output_settings[k].m_amplitude, b.m_output_settings[k].m_amplitude);
        EXPECT_EQ(a.m_output_settings[k].m_pulse_count, b.m_output_settings[k].m_pulse_count);
        EXPECT_EQ(a.m_output_settings[k].m_file_name, b.m_output_settings[k].m_file_name);
    }
    // The stimulus is copied because a is const. Taking over the other side's m_reserved keeps
    // that field from deciding the equality test.
    ERGStimSetting expected = a.m_erg_stim;
    expected.m_reserved = b.m_erg_stim.m_reserved; // not part of the block
    EXPECT_TRUE(expected == b.m_erg_stim);
}

// Answers the conversion question and records the messages shown.
class CTestHost : public ISettingsConversionHost
{
public:
    // The object installs itself for as long as it lives, so it has to be created before the Read
    // that it should answer. The setting is static: two hosts alive at once would replace each
    // other, and the first one destroyed would remove the other.
    explicit CTestHost(bool answer) : m_answer(answer) { CAcquisitionSettings::SetConversionHost(this); }
    // Back to no host, so that later tests read their records without being asked for a
    // conversion.
    ~CTestHost() override { CAcquisitionSettings::SetConversionHost(nullptr); }
    // Gives the same answer to every question and keeps only the last caption, which tells the
    // test which conversion was offered. An m_asked that stays empty would mean nothing was asked.
    bool AskConversion(const wxString& caption, const wxString&) override
    {
        m_asked = caption;
        return m_answer;
    }
    void ShowMessage(const wxString&, const wxString& message) override { m_shown = message; }

    bool m_answer;
    wxString m_asked;
    wxString m_shown;
};
} // namespace

// Pins the values a new record starts with. Tolerant reading depends on them, since a line absent
// from the text leaves its field at this value.
TEST(AcquisitionSettings, Defaults)
{
    CAcquisitionSettings a;
    EXPECT_EQ(a.m_version, 26.021);
    EXPECT_EQ(a.m_speed, 100.0);
    EXPECT_EQ(a.m_requested_speed, -1.0);
    // Five bits are set here but only four channels are shown, so the two masks do not start out
    // equal.
    EXPECT_EQ(a.m_analog_used, 0x1Fu);
    EXPECT_EQ(a.m_displayed.count(), 4u);
    EXPECT_TRUE(a.m_displayed.test(0) && a.m_displayed.test(3));
    EXPECT_EQ(a.m_trigger_channel, -1);
    EXPECT_EQ(a.m_trigger_condition, 4);
    EXPECT_EQ(a.m_trigger_high, 10.0f);
    EXPECT_EQ(a.m_trigger_low, -10.0f);
    EXPECT_EQ(a.m_start_outputs, 1);
    EXPECT_EQ(a.m_num_sweeps, 1);
    EXPECT_EQ(a.m_audio_channel, -1);
    EXPECT_EQ(a.m_barometric_pressure, -1);
    EXPECT_FALSE(a.m_start_time.IsValid());
    EXPECT_TRUE(a.m_ain_settings.empty());
    // Stops the test before the loop indexes the four entries.
    ASSERT_EQ(a.m_din_settings.size(), 4u);
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(a.m_din_settings[k].GetTitle(), wxS("Digital Input"));
        EXPECT_EQ(a.m_din_settings[k].GetColour(), *GetPaletteColour(k));
        EXPECT_TRUE(a.m_din_settings[k].IsOff());
    }
    // The mask says five analog inputs, but there are no entries: the lists decide.
    a.UpdateChannelMasks(false);
    // UpdateChannelMasks rebuilds the mask from m_ain_settings, so with an empty list the five
    // default bits disappear.
    EXPECT_EQ(a.m_analog_used, 0u);
}

TEST(AcquisitionSettings, CopyAndAssignCopyTheWholeRecord)
{
    const CAcquisitionSettings a = Sample();
    CAcquisitionSettings copy(a);
    ExpectSameWritten(a, copy);
    CAcquisitionSettings assigned;
    assigned = a;
    ExpectSameWritten(a, assigned);
    // The reference makes source and target the same object. An assignment that emptied its lists
    // before copying would lose them here, and the comparison with a would show it.
    CAcquisitionSettings& self = assigned;
    assigned = self;
    ExpectSameWritten(a, assigned);
}

// Channel numbers share one range: analog inputs from 0, outputs from 65, digital inputs from 96,
// computed channels from 128. The entry index is the number minus the start of its group, so 66 is
// output entry 1 and 129 is computed entry 1.
TEST(AcquisitionSettings, ChannelLookupByNumber)
{
    CAcquisitionSettings a = Sample();
    struct Row
    {
        int channel;
        const char* title;
    };
    // Each group is probed at its entries and just past its end, and the table also takes numbers
    // outside the whole range. All numbers without an entry give the title "None", including -1
    // and 256.
    const Row rows[] = {
        {0, "ECG"}, {2, "Resp"}, {3, "None"}, {64, "None"}, {65, "Stim"}, {66, "Stim 2"}, {67, "None"},
        {96, "Door"}, {97, "None"}, {128, "Rate"}, {129, "Mean"}, {130, "None"}, {-1, "None"}, {256, "None"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(a.GetChannelTitle(row.channel), wxString(row.title)) << row.channel;
    // The lookup returns a pointer into the record's own vector and not a copy, so changes through
    // it reach the record, and resizing that list makes the pointer invalid.
    EXPECT_EQ(a.GetChannelSettings(65), &a.m_dac_settings[0]);
    EXPECT_EQ(a.GetUnitsSettings(97), nullptr);
    EXPECT_EQ(a.GetCompChannelSettings(129), &a.m_comp_channels[1]);
    // 127 lies one below the first computed channel; a lookup that subtracted 128 without a lower
    // bound would index entry -1.
    EXPECT_EQ(a.GetCompChannelSettings(127), nullptr);

    // Channel 64 is analog entry 64, present only with 65 analog entries.
    a.m_ain_settings.resize(65);
    // With 65 entries the analog group reaches up to number 64, directly below the first output at
    // 65.
    a.m_ain_settings[64].SetTitle(wxS("Extra"));
    EXPECT_EQ(a.GetChannelTitle(64), wxS("Extra"));
}

TEST(AcquisitionSettings, MasksTitlesAndOptions)
{
    CAcquisitionSettings a = Sample();
    EXPECT_EQ(a.m_analog_used, 0b101u);
    EXPECT_EQ(a.m_dac_used, 0b1u);
    EXPECT_EQ(a.m_din_used, 0b1u);
    EXPECT_TRUE(a.m_displayed.test(0) && !a.m_displayed.test(1) && a.m_displayed.test(2));
    // The shown set uses channel numbers and not entry indexes: output entry 0 is bit 65, output
    // entry 1 is off and leaves bit 66 clear, digital entry 0 is bit 96.
    EXPECT_TRUE(a.m_displayed.test(65) && !a.m_displayed.test(66) && a.m_displayed.test(96));

    std::map<int, wxString> titles;
    a.GetChannelTitleMap(titles);
    // Inputs and outputs appear only when on, so BP (1) and Stim 2 (66) are absent. The computed
    // channels appear although their mode index is -1.
    const std::map<int, wxString> expected = {{0, "ECG"},    {2, "Resp"},   {65, "Stim"},
                                              {96, "Door"},  {128, "Rate"}, {129, "Mean"}};
    EXPECT_EQ(titles, expected);

    // Option 0 switches off; the option count or more changes nothing.
    a.SetChannelOption(0, 0);
    EXPECT_TRUE(a.m_ain_settings[0].IsOff());
    // Option numbers are one above mode indexes, as option 0 means off. Option 1 therefore gives
    // mode 0.
    a.SetChannelOption(1, 1);
    EXPECT_EQ(a.m_ain_settings[1].GetModeIndex(), 0);
    // The number of option names is the first value past the valid options, so it is refused and
    // the mode stays 0.
    a.SetChannelOption(1, static_cast<int>(a.m_ain_settings[1].GetOptionNames().size()));
    EXPECT_EQ(a.m_ain_settings[1].GetModeIndex(), 0);
    a.SetChannelOption(300, 1); // no such channel: nothing

    // Nothing shown: ensure_shown switches on the first analog inputs...
    CAcquisitionSettings b;
    // All six inputs start off. The four default digital inputs are removed next, which leaves the
    // analog list as the only one with entries.
    b.m_ain_settings.resize(6);
    b.m_din_settings.clear();
    b.UpdateChannelMasks(true);
    // Only the first four of the six inputs are switched on: 0b1111 = 0xF. The mode of the entries
    // changes along with the mask, since the mask is derived from them.
    EXPECT_EQ(b.m_analog_used, 0xFu);
    EXPECT_EQ(b.m_ain_settings[3].GetModeIndex(), 0);
    EXPECT_TRUE(b.m_ain_settings[4].IsOff());
    // ... but not when a computed channel is shown.
    CAcquisitionSettings c;
    c.m_ain_settings.resize(6);
    c.m_din_settings.clear();
    // Setting the bit is enough; no computed channel exists in the lists. The shown set is thus
    // consulted before it is rebuilt.
    c.m_displayed.set(130);
    c.UpdateChannelMasks(true);
    EXPECT_EQ(c.m_analog_used, 0u);
}

// With false the analog and output lists only grow to the device counts, so settings of surplus
// channels survive a smaller device; true also cuts them. New entries are off and have a palette
// colour, and m_output_settings keeps the size of the output list.
TEST(AcquisitionSettings, AdjustChannelListsToDeviceCounts)
{
    CAcquisitionSettings a;
    a.m_num_analog_inputs = 8;
    a.m_num_outputs = 2;
    a.m_num_digital_inputs = 0;
    EXPECT_EQ(a.AdjustChannelLists(false), 0);
    ASSERT_EQ(a.m_ain_settings.size(), 8u);
    EXPECT_EQ(a.m_ain_settings[5].GetColour(), *GetPaletteColour(5));
    EXPECT_TRUE(a.m_ain_settings[5].IsOff());
    ASSERT_EQ(a.m_dac_settings.size(), 2u);
    EXPECT_EQ(a.m_dac_settings[1].GetTitle(), wxS("Stim"));
    EXPECT_EQ(a.m_output_settings.size(), 2u);
    // The digital list does not wait for the flag: a count of 0 removes the four default entries
    // although false was passed.
    EXPECT_TRUE(a.m_din_settings.empty());

    a.m_num_analog_inputs = 4;
    a.m_num_outputs = 1;
    a.m_num_digital_inputs = 2;
    a.AdjustChannelLists(false);
    EXPECT_EQ(a.m_ain_settings.size(), 8u);
    // Two digital inputs give a single entry, so this list does not simply take the device count.
    EXPECT_EQ(a.m_din_settings.size(), 1u);
    a.AdjustChannelLists(true);
    EXPECT_EQ(a.m_ain_settings.size(), 4u);
    EXPECT_EQ(a.m_dac_settings.size(), 1u);
    EXPECT_EQ(a.m_output_settings.size(), 1u);

    // A device count beyond the numbering's room is bounded.
    a.m_num_analog_inputs = 1 << 30;
    a.AdjustChannelLists(false);
    EXPECT_EQ(a.m_ain_settings.size(), static_cast<size_t>(CAcquisitionSettings::MAX_ANALOG_INPUTS));
}

// The recording index holds two 16-bit halves. A new recording adds one to the upper half and sets
// the lower half to 1, so two calls from 0 give 0x00010001 and then 0x00020001.
TEST(AcquisitionSettings, RecordingIndexPulseProtocolAndPressure)
{
    CAcquisitionSettings a;
    a.NextRecordingIndex();
    EXPECT_EQ(a.NextRecordingIndex(), 0x00020001u);
    // The upper half wraps from 0xFFFF to 0 and the lower half restarts at 1 rather than
    // continuing from 5.
    a.m_recording_index = 0xFFFF0005u;
    EXPECT_EQ(a.NextRecordingIndex(), 0x00000001u);
    EXPECT_EQ(a.GetSweepInfo().sweep_identifier, 1u);
    // The members in order are sweep count, delay, identifier and blocks between saves. The
    // identifier is stored as the recording index, which is why 7 comes back from
    // GetSweepIdentifier.
    a.SetSweepInfo(SweepInfo{5, 0.25f, 7u, 2});
    EXPECT_EQ(a.m_num_sweeps, 5);
    EXPECT_EQ(a.GetSweepIdentifier(), 7u);

    int pulses = 0;
    // Starts at -1 so that the 0 checked below has to be written by the call. Without a pulse
    // output the call reports one pulse, period 0 and delay 0.
    float period = -1.0f;
    EXPECT_EQ(a.GetPulseProtocol(pulses, period), 0.0f);
    EXPECT_EQ(pulses, 1);
    EXPECT_EQ(period, 0.0f);
    a.m_output_settings.resize(3);
    // Entries 0 and 1 keep their default mode and are passed over, so the answer comes from entry
    // 2. Its period is width plus off time, 0.25 + 0.5 = 0.75, and the return value is the delay.
    // These fractions are exact in binary, which allows exact comparison.
    a.m_output_settings[2].m_mode = CDacChannelSettings::MODE_PULSE;
    a.m_output_settings[2].m_pulse_count = 4;
    a.m_output_settings[2].m_pulse_width = 0.25f;
    a.m_output_settings[2].m_off_time = 0.5f;
    a.m_output_settings[2].m_delay = 0.125f;
    EXPECT_EQ(a.GetPulseProtocol(pulses, period), 0.125f);
    EXPECT_EQ(pulses, 4);
    EXPECT_EQ(period, 0.75f);

    a.SetStartBarometricPressure(752);
    EXPECT_EQ(a.m_barometric_pressure, 752);
    // The published value is static and belongs to no record, so it stays after this record is
    // gone.
    EXPECT_EQ(CAcquisitionSettings::GetPublishedBarometricPressure(), 752.0f);
}

TEST(AcquisitionSettings, ErgStimulusDerivesOutputs)
{
    // Three cases in one stimulus: entry 0 is on with its own timing, entry 1 is on with default
    // timing, and entry 2 has an amplitude but is off, so it must not start its output.
    ERGStimSetting stim;
    stim.m_on[0] = 1;
    stim.m_amplitude[0] = 2.0f;
    stim.m_width_ms[0] = 5.0f;
    stim.m_delay_ms[0] = 20.0f;
    stim.m_on[1] = 1;
    stim.m_amplitude[1] = 1.0f;
    stim.m_on[2] = 0;
    stim.m_amplitude[2] = 3.0f;
    stim.m_sweep_delay = 1.5f;
    stim.m_num_sweeps = 6;

    // Ganzfeld with three outputs: output 0 is switched off again.
    CAcquisitionSettings a;
    a.m_output_settings.resize(3);
    // Bit 8 belongs to none of the three outputs and shows that other bits are preserved. Entries
    // 0 and 1 are on, output 0 is then taken out, and 0x100 with bit 1 gives 0x102.
    a.m_start_outputs = 0x100;
    a.SetERGStimParameters(stim);
    // Stimulus times are in milliseconds and output times in seconds: 20 becomes 0.02 and 5
    // becomes 0.005. The timing is derived even though output 0 does not start with the recording.
    EXPECT_FLOAT_EQ(a.m_output_settings[0].m_delay, 0.02f);
    EXPECT_FLOAT_EQ(a.m_output_settings[0].m_pulse_width, 0.005f);
    EXPECT_FALSE(a.m_output_settings[0].m_start_with_recording);
    EXPECT_TRUE(a.m_output_settings[1].m_start_with_recording);
    EXPECT_EQ(a.m_output_settings[1].m_mode, CDacChannelSettings::MODE_PULSE);
    EXPECT_FALSE(a.m_output_settings[2].m_start_with_recording);
    EXPECT_EQ(a.m_start_outputs, 0x102);
    EXPECT_EQ(a.m_sweep_delay, 1.5f);
    EXPECT_EQ(a.m_num_sweeps, 6);

    // Focal with three outputs: only mask bits 1 to 3 are cleared, the flags stay.
    stim.m_type = 1;
    CAcquisitionSettings b;
    b.m_output_settings.resize(3);
    b.SetERGStimParameters(stim);
    EXPECT_TRUE(b.m_output_settings[0].m_start_with_recording);
    EXPECT_TRUE(b.m_output_settings[1].m_start_with_recording);
    // Bit 0 remains and bit 1 is cleared, although output 1 still has its own start flag set. Mask
    // and flags can therefore differ for this stimulus type.
    EXPECT_EQ(b.m_start_outputs, 0x1);

    // Checks that the values come back in milliseconds and not in the seconds held by the outputs.
    const ERGStimSetting& back = b.GetERGStimParameters();
    EXPECT_FLOAT_EQ(back.m_delay_ms[0], 20.0f);
    EXPECT_FLOAT_EQ(back.m_width_ms[0], 5.0f);
    EXPECT_EQ(back.m_num_sweeps, 6);
}

// Fixes the exact bytes of the format: key spelling, blanks before tabs, order of lines and number
// of decimals. A change here changes what is stored in files, so the reader has to accept the old
// and the new text.
TEST(AcquisitionSettings, GoldenTextOfSmallDefaultRecord)
{
    CAcquisitionSettings a;
    // Leaves all lists empty, so each list is just a begin line with count 0 and an end line.
    a.m_din_settings.clear();
    const std::string zeros32(32, '0');
    // Masks are written with the highest bit first at fixed widths: 64 analog digits (59 + 5), 32
    // for outputs, 4 digital, 256 shown (252 + 4). NUM_CHANNELS is the number of bits in the first
    // three masks. There is no STARTTIME line, as the time is invalid. 26.021 has no exact double,
    // hence the 8 at its sixteenth decimal.
    const std::string expected =
        "BEGIN_HEADER \r\n"
        "VERSION \t26.0210000000000008\r\n"
        "SPEED \t100.0000000000000000\r\n"
        "ANALOG_CH_USED \t" + std::string(59, '0') + "11111\r\n"
        "DAC_CHANNELS_USED \t" + zeros32 + "\r\n"
        "DIN_CHANNELS_USED \t0000\r\n"
        "NUM_CHANNELS \t5\r\n"
        "NUM_CH_POINTS \t0\r\n"
        "BINARY_DATA \t0\r\n"
        "ACQ_SETTINGS_OPTIONS: 0\r\n"
        "END_HEADER \r\n"
        "BEGIN_ACQUISITION_SETTINGS \r\n"
        "NUM_CH_DISPLAYED \t" + std::string(252, '0') + "1111\r\n"
        "ACQUISITION_MODE \t0\t\r\n"
        "SWEEP_INFO \t1\t0.0000000000000000\t0\t0\r\n"
        "START_MODE \t0\t-1\t10.0000000000000000\t-10.0000000000000000\t1\r\n"
        "TRIGGER \t4\t0.0000000000000000\r\n"
        "STOP_MODE \t0\t0.0000000000000000\r\n"
        "DEVICE_SETTINGS \t0\t0\t0\t0\t0.0000000000000000\t0\r\n"
        "AIN_CH_CALIBRATION_BEGIN \t0\r\n"
        "AIN_CH_CALIBRATION_END \r\n"
        "DAC_CH_CALIBRATION_BEGIN \t0\r\n"
        "DAC_CH_CALIBRATION_END \r\n"
        "DIN_CH_CALIBRATION_BEGIN \t0\r\n"
        "DIN_CH_CALIBRATION_END \r\n"
        "COMP_CH_CALIBRATION_BEGIN \t0\r\n"
        "COMP_CH_CALIBRATION_END \r\n"
        "COMP_CH_SETTINGS_BEGIN \t0\r\n"
        "COMP_CH_SETTINGS_END \r\n"
        "DAC_SETTINGS_BEGIN \t0\r\n"
        "DAC_SETTINGS_END \r\n"
        "AUDIO_CHANNEL:\t-1\r\n"
        "DEVICE_NAME_SN:\t\t\r\n"
        "START_BAROMETRIC_PRESSURE:\t-1\r\n"
        "PC_USERNAME:\t\r\n"
        "DEVICE_HARDWARE_SETUP:\t0\r\n"
        "BEGIN_ACQUISITION_ERG_SETTINGS:\r\n"
        "BEGIN_ERG_STIM_SETTING \r\n"
        "  ERG_LED: \t0\t0.0000000000000000\t0.0000000000000000\t0.0000000000000000\t0\r\n"
        "  ERG_LED: \t0\t0.0000000000000000\t0.0000000000000000\t0.0000000000000000\t0\r\n"
        "  ERG_LED: \t0\t0.0000000000000000\t0.0000000000000000\t0.0000000000000000\t0\r\n"
        "  ERG_LED: \t0\t0.0000000000000000\t0.0000000000000000\t0.0000000000000000\t0\r\n"
        "  ERG_SPECIES: \t0\r\n"
        "  ERG_TYPE: \t0\r\n"
        "  ERG_SPOTSIZE: \t0\r\n"
        "  ERG_OD_OS_TYPE: \t0\r\n"
        "  ERG_HEATER_TEMP: \t20\r\n"
        "  ERG_STIM_VERSION: \t3\r\n"
        "END_ERG_STIM_SETTING \r\n"
        "END_ACQUISITION_SETTINGS \r\n";
    EXPECT_EQ(Write(a), expected);

    // Reading it back: block readers get display time 10 and -1, -1.
    CAcquisitionSettings b;
    // Starts at a value other than the expected 10, so the default has to come from the reader
    // when the text has no display line.
    double displayTime = 0;
    int d1 = 0, d2 = 0;
    EXPECT_EQ(Read(b, expected, &displayTime, &d1, &d2), 0);
    EXPECT_EQ(displayTime, 10.0);
    EXPECT_EQ(d1, -1);
    EXPECT_EQ(d2, -1);
    // The new record had four digital entries; a list line with count 0 replaces them with none,
    // unlike a missing line, which keeps them.
    EXPECT_TRUE(b.m_din_settings.empty());
}

// Writing and reading both run while the guard is in scope. Numbers have to keep their decimal
// point whatever the locale says, or values such as 0.25 and 12.5 would be cut or changed.
TEST(AcquisitionSettings, RoundTripEveryField)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    const CAcquisitionSettings a = Sample();
    const std::string text = Write(a, 12.5, 3, 4);
    CAcquisitionSettings b;
    b.m_ain_settings.resize(9); // replaced by the list read
    double displayTime = 0;
    int d1 = 0, d2 = 0;
    EXPECT_EQ(Read(b, text, &displayTime, &d1, &d2), 0);
    ExpectSameWritten(a, b);
    EXPECT_EQ(displayTime, 12.5);
    EXPECT_EQ(d1, 3);
    EXPECT_EQ(d2, 4);
    // The shown channels are written, not read.
    EXPECT_EQ(b.m_displayed.count(), 4u);
    EXPECT_TRUE(b.m_displayed.test(3));
    // The header read alone leaves the stream after it.
    CAcquisitionSettings c;
    wxMemoryInputStream in(text.data(), text.size());
    EXPECT_EQ(c.ReadHeader(in), 0);
    // Holds the 27 characters of the key with its trailing blank plus a terminating zero. A header
    // reader that took one line too many, or buffered ahead, would fail here.
    char next[28] = {};
    in.Read(next, 27);
    EXPECT_STREQ(next, "BEGIN_ACQUISITION_SETTINGS ");
}

TEST(AcquisitionSettings, HeaderReader)
{
    CAcquisitionSettings a;
    // Two digital bits in addition to the five default analog bits, so the header states 7
    // channels.
    a.m_din_used = 0b1010;
    const std::string header = WriteHeader(a);
    EXPECT_EQ(header.find("STARTTIME"), std::string::npos); // invalid start time: no line

    // The check is a plain function pointer, so the lambdas in the table cannot capture anything.
    // A null check means that only the result code matters.
    struct Case
    {
        const char* name;
        std::string text;
        int result;
        void (*check)(const CAcquisitionSettings&);
    };
    // Result 25 reports that the used channels and NUM_CHANNELS do not agree, for example 9 stated
    // against 7 in the masks. A bit string with a foreign character, or with 33 digits where 32
    // fit, leaves its mask unchanged and also ends in 25. Malformed times and unknown lines do not
    // affect the result.
    const Case cases[] = {
        {"plain", header, 0,
         [](const CAcquisitionSettings& r) {
             EXPECT_FALSE(r.m_start_time.IsValid());
             EXPECT_EQ(r.m_din_used, 0b1010u);
         }},
        {"points zero keeps the count", ReplaceLine(header, "NUM_CH_POINTS", "NUM_CH_POINTS \t0"), 0,
         [](const CAcquisitionSettings& r) { EXPECT_EQ(r.m_num_points, 77); }},
        {"points negative keeps the count", ReplaceLine(header, "NUM_CH_POINTS", "NUM_CH_POINTS \t-5"), 0,
         [](const CAcquisitionSettings& r) { EXPECT_EQ(r.m_num_points, 77); }},
        {"options 1 sets", ReplaceLine(header, "ACQ_SETTINGS_OPTIONS", "ACQ_SETTINGS_OPTIONS: 1"), 0,
         [](const CAcquisitionSettings& r) { EXPECT_TRUE(r.m_options_flag); }},
        {"options 2 clears", ReplaceLine(header, "ACQ_SETTINGS_OPTIONS", "ACQ_SETTINGS_OPTIONS: 2"), 0,
         [](const CAcquisitionSettings& r) { EXPECT_FALSE(r.m_options_flag); }},
        {"start time with milliseconds",
         ReplaceLine(header, "SPEED", "STARTTIME \t2024-03-01    10:20:30     045\r\nSPEED \t250.0"), 0,
         [](const CAcquisitionSettings& r) {
             EXPECT_EQ(r.m_start_time, wxDateTime(1, wxDateTime::Mar, 2024, 10, 20, 30, 45));
             // The speed follows the inserted time line, so this also shows that reading went on
             // normally after it.
             EXPECT_EQ(r.m_speed, 250.0);
         }},
        {"bad start time stays", ReplaceLine(header, "SPEED", "STARTTIME \t2024-13-45    xx     1\r\nSPEED \t1"), 0,
         [](const CAcquisitionSettings& r) { EXPECT_FALSE(r.m_start_time.IsValid()); }},
        {"count mismatch", ReplaceLine(header, "NUM_CHANNELS", "NUM_CHANNELS \t9"), 25, nullptr},
        {"bad bit string is skipped", ReplaceLine(header, "ANALOG_CH_USED", "ANALOG_CH_USED \t10x1"), 25,
         [](const CAcquisitionSettings& r) { EXPECT_EQ(r.m_analog_used, 0x1Fu); }},
        {"too long bit string", ReplaceLine(header, "DAC_CHANNELS_USED", "DAC_CHANNELS_USED \t" + std::string(33, '1')),
         25, [](const CAcquisitionSettings& r) { EXPECT_EQ(r.m_dac_used, 0u); }},
        {"unknown lines skipped", ReplaceLine(header, "BINARY_DATA", "SOMETHING ELSE\r\nBINARY_DATA \t3"), 0,
         [](const CAcquisitionSettings& r) { EXPECT_EQ(r.m_binary_data, 3); }},
        {"empty stream", std::string(), 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings r;
        // The starting values differ from what the texts hold, which separates a field that was
        // kept (77 points) from one that was read (3 for the binary format).
        r.m_num_points = 77;
        r.m_din_used = 0;
        r.m_binary_data = 9;
        // An empty stream gives neither masks nor a count. With the default five analog bits
        // cleared, the record has no used channels, which agrees with the missing count and gives
        // 0.
        r.m_analog_used = c.text.empty() ? 0 : r.m_analog_used;
        EXPECT_EQ(ReadHeader(r, c.text), c.result);
        if (c.check)
            c.check(r);
    }

    // A digital input of number 4 or more is counted but not written: 25 on reading.
    CAcquisitionSettings d;
    // The count includes this channel, 5 + 1 = 6, but the four written digits are 0000. The reader
    // finds only five channels in the masks.
    d.m_din_used = 1u << 5;
    CAcquisitionSettings e;
    EXPECT_EQ(ReadHeader(e, WriteHeader(d)), 25);
}

// An imported file's identification travels in the header, each text whole (its
// blanks, other keys' names and letters beyond ASCII kept), and is read back as it
// was written; a header without it reads none, and a settings object read anew
// forgets the one it held. Lines for a channel outside 0 .. 255 are not taken.
TEST(AcquisitionSettings, AnImportedFilesIdentityTravelsInTheHeader)
{
    CAcquisitionSettings a;
    a.m_din_used = 0b1010;
    // The two blanks in a row, the letter of two UTF-8 bytes and the words SPEED 9 each test one
    // way a text could be damaged or mistaken for another line.
    a.m_identity.patient = wxString::FromUTF8("MCH-0234567 F 02-MAY-1951 M\xC3\xBCller  SPEED 9");
    a.m_identity.recording = wxS("Startdate 02-MAR-2002 PSG-1234/2002 NN Telemetry03 END_HEADER");
    a.m_identity.SetChannel(0, wxS("AgAgCl cup electrode"), wxS("HP:0.1Hz LP:75Hz N:50Hz"));
    // One half of the pair is empty and the other contains a tab, which is also the field
    // separator. The writer turns it into a blank.
    a.m_identity.SetChannel(7, wxString(), wxS("LP:10Hz\tnotch"));
    a.m_identity.SetChannel(200, wxS("Thermistor: NUM_CHANNELS 3"), wxString());
    const std::string header = WriteHeader(a);
    EXPECT_NE(header.find("SOURCE_PATIENT \tMCH-0234567 F 02-MAY-1951 M\xC3\xBCller  SPEED 9\r\n"), std::string::npos)
        << header;

    CAcquisitionSettings r;
    // Differs from the 100 that was written, so the check below fails if the SPEED line is not
    // read, and also if the 9 inside the patient text is taken.
    r.m_speed = 250.0;
    ASSERT_EQ(ReadHeader(r, header), 0);
    EXPECT_EQ(r.m_identity.patient, a.m_identity.patient);
    EXPECT_EQ(r.m_identity.recording, a.m_identity.recording);
    // Stops here if entries are missing, since the next lines dereference the pointers that
    // Channel returns.
    ASSERT_EQ(r.m_identity.channels.size(), 3u);
    EXPECT_EQ(r.m_identity.Channel(0)->transducer, wxS("AgAgCl cup electrode"));
    EXPECT_EQ(r.m_identity.Channel(0)->prefiltering, wxS("HP:0.1Hz LP:75Hz N:50Hz"));
    EXPECT_EQ(r.m_identity.Channel(7)->transducer, wxString());
    EXPECT_EQ(r.m_identity.Channel(7)->prefiltering, wxS("LP:10Hz notch")) << "a tab would end the field";
    EXPECT_EQ(r.m_identity.Channel(200)->transducer, wxS("Thermistor: NUM_CHANNELS 3"));
    EXPECT_EQ(r.m_speed, a.m_speed) << "a key inside a text is no key";
    EXPECT_EQ(r.m_din_used, 0b1010u);

    // The whole settings block carries it too, and a recording's header has none.
    CAcquisitionSettings whole;
    // Reads through the full settings path, as the block starts with the same header.
    ASSERT_EQ(Read(whole, Write(a)), 0);
    EXPECT_EQ(whole.m_identity, r.m_identity);
    CAcquisitionSettings plain;
    plain.m_din_used = 0b1010;
    EXPECT_EQ(WriteHeader(plain).find("SOURCE_"), std::string::npos);
    // Reuses the record that already holds an identity. Reading a header has to clear it first, or
    // the earlier file's texts would stay attached to another recording.
    ASSERT_EQ(ReadHeader(whole, WriteHeader(plain)), 0);
    EXPECT_TRUE(whole.m_identity.IsEmpty());

    // The inserted lines name a channel just above the range, one just below it and one that is no
    // number. They are skipped without an error code, and the three real channels stay.
    const std::string outside =
        ReplaceLine(header, "BINARY_DATA", "SOURCE_TRANSDUCER \t256\tGone\r\nSOURCE_PREFILTERING \t-1\tGone\r\n"
                                           "SOURCE_TRANSDUCER \tx\tGone\r\nBINARY_DATA \t0");
    CAcquisitionSettings bounded;
    ASSERT_EQ(ReadHeader(bounded, outside), 0);
    EXPECT_EQ(bounded.m_identity.channels.size(), 3u);
    EXPECT_EQ(bounded.m_identity.Channel(256), nullptr);
}

TEST(AcquisitionSettings, ReaderIsTolerantAndBoundsWhatItReads)
{
    const CAcquisitionSettings a = Sample();
    const std::string text = Write(a);

    // User texts holding keys or end lines do not end the block.
    {
        CAcquisitionSettings s = Sample();
        s.m_device_names = wxS("END_ACQUISITION_SETTINGS DEVICE_SETTINGS");
        // A line feed inside a value would split its line, and its second half would then end the
        // block. It is written as a blank, as the value read back shows.
        s.m_pc_user_name = wxS("AIN_CH_CALIBRATION_BEGIN\nEND_ACQUISITION_SETTINGS");
        s.m_ain_settings[0].SetTitle(wxS("CH_CALIBRATION_END END_CHANNEL_SETTING"));
        s.m_output_settings[1].m_file_name = wxS("DAC_SETTINGS_END");
        s.m_comp_channels[0].m_channelName = wxS("COMP_CH_SETTINGS_END");
        CAcquisitionSettings r;
        EXPECT_EQ(Read(r, Write(s)), 0);
        EXPECT_EQ(r.m_device_names, s.m_device_names);
        EXPECT_EQ(r.m_pc_user_name, wxS("AIN_CH_CALIBRATION_BEGIN END_ACQUISITION_SETTINGS"));
        EXPECT_EQ(r.m_ain_settings.size(), 3u);
        EXPECT_EQ(r.m_output_settings.size(), 2u);
        EXPECT_EQ(r.m_output_settings[1].m_file_name, wxS("DAC_SETTINGS_END"));
        EXPECT_EQ(r.m_comp_channels.size(), 2u);
        // The hardware setup line comes after the texts with keys in them, so reading it proves
        // that none of them ended the block early.
        EXPECT_EQ(r.m_hardware_setup, s.m_hardware_setup);
    }

    struct Case
    {
        const char* name;
        std::string text;
        int result;
        void (*check)(const CAcquisitionSettings&);
    };
    // Everything before the settings block, for the case that supplies a short block of its own.
    const std::string header = text.substr(0, text.find("BEGIN_ACQUISITION_SETTINGS"));
    const Case cases[] = {
        {"missing lines keep defaults, unknown skipped",
         header + "BEGIN_ACQUISITION_SETTINGS \r\nWHATEVER\t1\r\nAUDIO_CHANNEL:\t3\r\nEND_ACQUISITION_SETTINGS \r\n", 0,
         [](const CAcquisitionSettings& r) {
             EXPECT_EQ(r.m_audio_channel, 3);
             EXPECT_EQ(r.m_trigger_channel, -1);
             EXPECT_EQ(r.m_num_sweeps, 1);
             // No digital list line is present, so the four default entries remain.
             EXPECT_EQ(r.m_din_settings.size(), 4u);
         }},
        {"truncated", text.substr(0, text.find("DEVICE_NAME_SN")), CAcquisitionSettings::ERR_SETTINGS_TRUNCATED,
         [](const CAcquisitionSettings& r) {
             // Lines before the cut are kept although the result reports truncation; the device
             // names come after it and stay empty. A caller thus gets a partly filled record along
             // with the error.
             EXPECT_EQ(r.m_audio_channel, 1);
             EXPECT_EQ(r.m_device_names, wxString());
             EXPECT_EQ(r.m_ain_settings.size(), 3u);
         }},
        {"truncated in a list", text.substr(0, text.find("DAC_CH_CALIBRATION_BEGIN") - 40),
         CAcquisitionSettings::ERR_SETTINGS_TRUNCATED,
         [](const CAcquisitionSettings& r) { EXPECT_EQ(r.m_ain_settings.size(), 2u); }},
        {"absurd list count", ReplaceLine(text, "AIN_CH_CALIBRATION_BEGIN", "AIN_CH_CALIBRATION_BEGIN \t2000000000"),
         CAcquisitionSettings::ERR_SETTINGS_INDEX,
         [](const CAcquisitionSettings& r) {
             // The stated count is not used as a size. The list ends at its end line with the
             // three blocks present, and the error is reported in the result.
             EXPECT_EQ(r.m_ain_settings.size(), 3u);
             // This line comes after the faulty list, so an index error does not stop the reading.
             EXPECT_EQ(r.m_audio_channel, 1);
         }},
        {"negative list count", ReplaceLine(text, "DAC_SETTINGS_BEGIN", "DAC_SETTINGS_BEGIN \t-4"),
         CAcquisitionSettings::ERR_SETTINGS_INDEX,
         [](const CAcquisitionSettings& r) {
             EXPECT_TRUE(r.m_output_settings.empty());
             EXPECT_EQ(r.m_pc_user_name, wxS("lab user"));
         }},
        {"count 0 reads no blocks", ReplaceLine(text, "DIN_CH_CALIBRATION_BEGIN", "DIN_CH_CALIBRATION_BEGIN \t0"), 0,
         [](const CAcquisitionSettings& r) {
             EXPECT_TRUE(r.m_din_settings.empty());
             EXPECT_EQ(r.m_comp_settings.size(), 2u);
         }},
        {"mode and channel out of range",
         ReplaceLine(ReplaceLine(text, "START_MODE", "START_MODE \t9\t300\t1.0\t2.0\t1"), "ACQUISITION_MODE",
                     "ACQUISITION_MODE \t-2\tx"),
         CAcquisitionSettings::ERR_SETTINGS_INDEX,
         [](const CAcquisitionSettings& r) {
             // Values are checked one by one: mode 9 and channel 300 are refused and keep their
             // defaults, while the trigger level 1.0 of the same line is accepted.
             EXPECT_EQ(r.m_start_mode, 0);
             EXPECT_EQ(r.m_trigger_channel, -1);
             EXPECT_EQ(r.m_acquisition_mode, 0);
             EXPECT_EQ(r.m_trigger_high, 1.0f);
         }},
        {"absurd device count", ReplaceLine(text, "DEVICE_SETTINGS", "DEVICE_SETTINGS \t100000\t2\t4\t8\t1.0\t0"),
         CAcquisitionSettings::ERR_SETTINGS_INDEX,
         [](const CAcquisitionSettings& r) {
             EXPECT_EQ(r.m_num_analog_inputs, 0);
             // Only the count out of range is dropped; the next number of the line is still used.
             EXPECT_EQ(r.m_num_outputs, 2);
         }},
        {"list without its end line",
         ReplaceLine(text, "DAC_SETTINGS_END", "DSPL_TIME:\t7.5\t1\t2"), 0,
         [](const CAcquisitionSettings& r) { EXPECT_EQ(r.m_output_settings.size(), 2u); }},
        {"nested blocks without their end lines, last line without line end",
         ReplaceLine(ReplaceLine(text, "END_ERG_STIM_SETTING", "  ERG_HEATER_TEMP: \t33"), "COMP_CH_SETTINGS_END",
                     "DAC_SETTINGS_BEGIN \t0")
             .substr(0, text.size() - 2),
         0,
         [](const CAcquisitionSettings& r) {
             // A line in the place of the missing end line is still read as part of the stimulus,
             // so 33 replaces the earlier 37. The block then ends at the next line of the outer
             // level.
             EXPECT_EQ(r.m_erg_stim.m_heater_temp, 33);
             EXPECT_EQ(r.m_erg_stim.m_spot_size, 3);
             EXPECT_EQ(r.m_comp_channels.size(), 2u);
         }},
        {"garbage", std::string("\x01\xff\xfe garbage\r\n\t\t\t\r\nEND_"), CAcquisitionSettings::ERR_SETTINGS_TRUNCATED,
         nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new record for each case, since values kept from an earlier one would hide a line that
        // was not read.
        CAcquisitionSettings r;
        EXPECT_EQ(Read(r, c.text), c.result);
        if (c.check)
            c.check(r);
    }

    // Empty names keep their place; names with spaces come back whole, a tab cuts.
    CAcquisitionSettings s;
    // The names and the serial numbers share one tab-separated line. An empty first field must
    // leave its tab in place, or the serial numbers would move into the names.
    s.m_device_names.clear();
    s.m_device_ids = wxS("SN 7");
    CAcquisitionSettings r;
    Read(r, Write(s));
    EXPECT_EQ(r.m_device_names, wxString());
    EXPECT_EQ(r.m_device_ids, wxS("SN 7"));
    s.m_device_names = wxS("A\tB");
    Read(r, Write(s));
    // Device names are written as they are, so the tab ends the field and the rest is not part of
    // the name. The identification texts differ: there a tab becomes a blank.
    EXPECT_EQ(r.m_device_names, wxS("A"));
}

// The limits belong to the entries that exist before reading and are not taken from the text. The
// list therefore has to be sized, and its limits set, before Read; the level 8 ends as 5 or 8
// depending on them.
TEST(AcquisitionSettings, OutputSettingsKeepTheirLimitsWhenRead)
{
    CAcquisitionSettings a;
    a.m_output_settings.resize(1);
    a.m_output_settings[0].m_mode = CDacChannelSettings::MODE_CONSTANT;
    a.m_output_settings[0].m_amplitude = 8.0f;
    a.m_output_settings[0].m_capabilities.maxAmplitude = 10.0f;
    const std::string text = Write(a);

    // Entry 0 exists with the default limits of +-5 V: the level is clamped there.
    CAcquisitionSettings b;
    b.m_output_settings.resize(1);
    EXPECT_EQ(Read(b, text), 0);
    EXPECT_EQ(b.m_output_settings[0].m_amplitude, 5.0f);
    // An entry with wider limits keeps them and the level.
    CAcquisitionSettings c;
    c.m_output_settings.resize(1);
    c.m_output_settings[0].m_capabilities.maxAmplitude = 10.0f;
    EXPECT_EQ(Read(c, text), 0);
    EXPECT_EQ(c.m_output_settings[0].m_amplitude, 8.0f);
    EXPECT_EQ(c.m_output_settings[0].m_capabilities.maxAmplitude, 10.0f);
}

// The same text is read with no host, with a host that declines and with one that agrees, which
// shows that the conversion depends on the answer and not on the text alone.
TEST(AcquisitionSettings, OlderLayoutConversions)
{
    // An MU record: pulse on entry 4, channels 10 to 12 in use, a computed
    // channel reading the pulse and entry 12.
    CAcquisitionSettings mu;
    mu.m_ain_settings.resize(15);
    mu.m_ain_settings[4] = Titled(wxS("Pulse"), 0);
    mu.m_ain_settings[10] = Titled(wxS("Ten"), 1);
    mu.m_ain_settings[11] = Titled(wxS("Eleven"), 2);
    mu.m_ain_settings[12] = Titled(wxS("Twelve"), 0);
    mu.m_comp_channels.resize(1);
    mu.m_comp_channels[0].m_sourceChannels[0] = 4;
    mu.m_comp_channels[0].m_sourceChannels[1] = 12;
    mu.m_comp_channels[0].m_sourceChannels[2] = 3;
    const std::string text = Write(mu);

    {
        // Without a host (no Ctrl, no question) nothing is converted.
        CAcquisitionSettings r;
        EXPECT_EQ(Read(r, text), 0);
        EXPECT_EQ(r.m_ain_settings[4].GetTitle(), wxS("Pulse"));
        EXPECT_EQ(r.m_comp_channels[0].m_sourceChannels[0], 4);
    }
    {
        CTestHost declined(false);
        CAcquisitionSettings r;
        EXPECT_EQ(Read(r, text), 0);
        // The question was asked although nothing was changed, so the layout was recognised and
        // the answer alone prevented the conversion.
        EXPECT_EQ(declined.m_asked, wxS("Convert MU Settings"));
        EXPECT_EQ(r.m_ain_settings[4].GetTitle(), wxS("Pulse"));
    }
    {
        CTestHost yes(true);
        CAcquisitionSettings r;
        EXPECT_EQ(Read(r, text), 0);
        const auto& l = r.m_ain_settings;
        // The vacated entry gets a neutral title with a number counted from one, so entry 4
        // becomes Ch 5, and it is switched off.
        EXPECT_EQ(l[4].GetTitle(), wxS("Raw Ch 5"));
        EXPECT_TRUE(l[4].IsOff());
        // Entries move as 4 to 7, 10 to 6, 11 to 10 and 12 to 11, taking their titles along. A
        // mode may be renumbered on the way: Ten goes from 1 to 3, while Eleven keeps 2.
        EXPECT_EQ(l[7].GetTitle(), wxS("Pulse"));
        EXPECT_EQ(l[7].GetModeIndex(), 0);
        EXPECT_EQ(l[7].GetColour(), wxColour(0, 0, 64));
        EXPECT_EQ(l[8].GetTitle(), wxS("SpO2"));
        EXPECT_EQ(l[9].GetTitle(), wxS("Temperature"));
        EXPECT_EQ(l[9].GetUnits(), wxString(L"\u00B0C"));
        EXPECT_EQ(l[6].GetTitle(), wxS("Ten"));
        EXPECT_EQ(l[6].GetModeIndex(), 3);
        EXPECT_EQ(l[10].GetTitle(), wxS("Eleven"));
        EXPECT_EQ(l[10].GetModeIndex(), 2);
        EXPECT_EQ(l[11].GetTitle(), wxS("Twelve"));
        EXPECT_TRUE(l[12].IsOff());
        // Computed channels refer to inputs by number, so their sources have to follow the moves:
        // 4 becomes 7 and 12 becomes 11. Source 3 was not moved and stays.
        const int32_t* sources = r.m_comp_channels[0].m_sourceChannels;
        EXPECT_EQ(sources[0], 7);
        EXPECT_EQ(sources[1], 11);
        EXPECT_EQ(sources[2], 3);
    }
    {
        // SU-171 to SU2, with the warning for an enabled old input.
        CAcquisitionSettings su;
        // Eleven entries, of which only 3 and 10 are on: entry 3 to trigger the warning, entry 10
        // to follow a channel to its new place.
        su.m_ain_settings.resize(11);
        su.m_ain_settings[3] = Titled(wxS("Old3"), 1);
        su.m_ain_settings[10] = Titled(wxS("Old10"), 0);
        CTestHost yes(true);
        CAcquisitionSettings r;
        // The code SU2 makes the reader offer this conversion instead of the MU one.
        EXPECT_EQ(Read(r, Write(su), nullptr, nullptr, nullptr, wxS("SU2")), 0);
        EXPECT_EQ(yes.m_asked, wxS("Convert SU Settings"));
        EXPECT_EQ(yes.m_shown, wxS("Channel A3, A4, A6 or A7 were enabled in the SU-171 settings"));
        EXPECT_EQ(r.m_ain_settings[2].GetTitle(), wxS("Temp"));
        // The input had mode 1 at entry 3 and mode 0 at entry 10. Entries 2 and 8 come out with
        // these modes under new titles, so the on state survives while the names are replaced.
        EXPECT_EQ(r.m_ain_settings[2].GetModeIndex(), 1);
        EXPECT_EQ(r.m_ain_settings[3].GetTitle(), wxS("Em1")); // takes old entry 4, which was off
        EXPECT_TRUE(r.m_ain_settings[3].IsOff());
        EXPECT_EQ(r.m_ain_settings[8].GetTitle(), wxS("Ostra"));
        EXPECT_EQ(r.m_ain_settings[8].GetModeIndex(), 0);
        EXPECT_TRUE(r.m_ain_settings[10].IsOff());
    }
}

}  // namespace AcquisitionSettingsTestFile
