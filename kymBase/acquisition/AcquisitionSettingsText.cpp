// The two text formats of the acquisition settings: the data-file header
// (BEGIN_HEADER ... END_HEADER) and the acquisition-settings block
// (BEGIN_ACQUISITION_SETTINGS ... END_ACQUISITION_SETTINGS), with the conversion
// of older recorders' channel layouts.
//
// Both readers recognise a line by the key in its key field (the text before the
// first separator), never in its values, so that a title or a device name holding a
// key or an end line cannot end or redirect the block.
#include "acquisition/AcquisitionSettings.h"

#include <algorithm>
#include <bit>
#include <climits>

#include <wx/intl.h>
#include <wx/stream.h>

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/Colours.h"
#include "foundation/MemberLines.h"

namespace
{
// Spaces separate tokens in the header as well as tabs, so a start time splits into date, time and
// milliseconds. The settings block splits at tabs alone, which keeps a name with spaces in one
// field.
const wxString HEADER_SEPARATORS = wxS(" \t\r\n");
const wxString BLOCK_SEPARATORS = wxS("\t");

// Text values: fields between single tabs, an empty field counting, so that an
// empty name does not take the next one's place.
wxString TextField(const wxString& line, size_t n)
{
    // The line is split afresh here instead of reusing the caller's tokens. In "KEY", tab, tab,
    // "X", field 1 is empty and field 2 is "X". Field 0 is the key, so values start at 1, and a
    // field past the end reads as empty.
    const std::vector<wxString> fields = SplitFields(line, wxT('\t'));
    return n < fields.size() ? fields[n] : wxString();
}

// User texts are written inside one line: a line end in them would start a line
// of its own, which the reader might take for a key.
wxString OneLine(const wxString& text)
{
    // The two characters are replaced one by one, so a CR LF pair becomes two spaces. The caller's
    // text is untouched; the change is made on a copy.
    wxString safe(text);
    safe.Replace(wxS("\r"), wxS(" "));
    safe.Replace(wxS("\n"), wxS(" "));
    return safe;
}

// A missing token gives false, just like one that does not parse. Callers that need a valid number
// test the result together with a range before they assign to a member.
bool IntToken(const std::vector<wxString>& tokens, size_t n, int32_t& value)
{
    return n < tokens.size() && ParseMemberInt(tokens[n], value);
}

// Leaves value unchanged on failure, so a caller can pass a member directly and keep its earlier
// value when the field is absent or malformed.
bool UnsignedToken(const std::vector<wxString>& tokens, size_t n, uint32_t& value)
{
    if (n >= tokens.size())
        return false;
    wxString t(tokens[n]);
    t.Trim(true).Trim(false);
    unsigned long v = 0;
    // The minus sign has to be refused by hand, because C's unsigned conversion accepts "-1" and
    // wraps it to a huge number. The upper bound matters where unsigned long has 64 bits:
    // 4294967296 would otherwise be cut to 0.
    if (t.empty() || t[0] == wxT('-') || !t.ToCULong(&v, 10) || v > UINT32_MAX)
        return false;
    value = static_cast<uint32_t>(v);
    return true;
}

// A missing token yields 0.0, which cannot be told from a written zero. Callers that want to keep
// the earlier value therefore check the token count first.
double DoubleToken(const std::vector<wxString>& tokens, size_t n)
{
    return n < tokens.size() ? CLocaleStringToDouble(tokens[n], wxT('.')) : 0.0;
}

// A string of '0' and '1', most significant bit first, at most maxBits long.
bool ParseBits(const wxString& text, size_t maxBits, uint64_t& bits)
{
    // maxBits must not exceed 64, or the shift below would push leading digits out of the value.
    // Shorter strings are accepted and fill the low bits.
    if (text.empty() || text.length() > maxBits)
        return false;
    uint64_t value = 0;
    for (wxUniChar c : text)
    {
        if (c != wxT('0') && c != wxT('1'))
            return false;
        // For "101" the value runs 1, 2, 5. The last character ends up as bit 0, the order
        // BitString writes.
        value = (value << 1) | (c == wxT('1') ? 1u : 0u);
    }
    // Stored after the whole string has been checked, so a bad character halfway leaves the
    // caller's bits as they were.
    bits = value;
    return true;
}

// Writes exactly width digits with leading zeros: bits 5 at width 4 gives "0101". Bits at or above
// width are dropped, and width may be at most 64 for the shift to be defined.
wxString BitString(uint64_t bits, int width)
{
    wxString text;
    for (int n = width - 1; n >= 0; --n)
        text += ((bits >> n) & 1u) ? wxT('1') : wxT('0');
    return text;
}

// Both ends are included, so callers pass COUNT - 1 as the upper limit for an index and -1 as the
// lower one where "none" is allowed.
bool InRange(int32_t value, int32_t lo, int32_t hi) { return value >= lo && value <= hi; }

// Both conditions are needed. A blank line in the middle is empty without the end being reached,
// and a last line without a line end sets the end flag while still holding text to process.
bool AtEnd(const wxString& line, wxInputStream& stream) { return line.empty() && stream.Eof(); }

// The older channel layouts the reader can convert.
enum class Conversion
{
    None,
    Mu,
    Su171
};

// Applies a conversion to each analog entry right after it is read.
class CLayoutConverter
{
public:
    explicit CLayoutConverter(Conversion conversion) : m_conversion(conversion) {}

    // Must be called once after each push_back, with the new entry last. The conversions work on
    // the entry's number and reach back to lower entries, so the list has to grow in file order;
    // an empty list would make the index wrap.
    void ConvertAnalog(std::vector<CChannelUnitsSettings>& list)
    {
        const size_t k = list.size() - 1;
        if (m_conversion == Conversion::Mu)
            ConvertMu(list, k);
        else if (m_conversion == Conversion::Su171)
            ConvertSu171(list, k);
    }

    // Source channels of computed channels follow the analog entries they read.
    void RemapSources(CCompChannelSettings& settings) const
    {
        // The moved flags are set while the analog list is converted, so that list has to come
        // before the computed channels in the block, as WriteSettings places it.
        if (m_conversion != Conversion::Mu)
            return;
        for (int32_t& source : settings.m_sourceChannels)
        {
            // The chain of else-if moves a source one step at most per call: 12 becomes 11 and is
            // not then taken on to 10. A source stays put when its analog entry was not moved.
            if (source == 4 && m_pulse_moved)
                source = 7;
            else if (source == 11 && m_moved11)
                source = 10;
            else if (source == 12 && m_moved12)
                source = 11;
        }
    }

    bool NeedsSuWarning() const { return m_su_warning; }

private:
    static void ResetUnits(CChannelUnitsSettings& entry) { entry.SetUnits(entry.GetHardwareUnits()); }

    // Gives the target this entry's title and option index and switches this one off.
    static void Move(std::vector<CChannelUnitsSettings>& list, size_t from, size_t to)
    {
        // from and to must differ, since switching off from comes last and would undo the copy.
        // Units and colour stay with their entries; the target keeps its own.
        list[to].SetTitle(list[from].GetTitle());
        list[to].SetModeIndex(list[from].GetModeIndex());
        list[from].SetModeIndex(-1);
    }

    void ConvertMu(std::vector<CChannelUnitsSettings>& list, size_t k)
    {
        CChannelUnitsSettings& entry = list[k];
        // Taken before the switch, because the cases change the mode index on which the answer
        // depends.
        const bool inUse = !entry.IsOff();
        switch (k)
        {
        case 4:
            // A channel 5 that is switched on as "Pulse" in mode 0 gives up that role here. Entry
            // 7 has not been read yet, so the flag carries the fact forward to case 7.
            if (entry.GetTitle() == wxS("Pulse") && entry.GetModeIndex() == 0)
            {
                entry.SetTitle(wxS("Raw Ch 5"));
                entry.SetModeIndex(-1);
                m_pulse_moved = true;
            }
            break;
        case 7:
            ResetUnits(entry);
            entry.SetTitle(wxS("Pulse"));
            // Entry 7 gets the title in either case, but it is given mode 0 and the dark colour
            // only if entry 4 was in use as the pulse channel. Otherwise it keeps the mode that
            // was read.
            if (m_pulse_moved)
            {
                entry.SetModeIndex(0);
                entry.SetColour(wxColour(0, 0, 64));
            }
            break;
        case 8:
            ResetUnits(entry);
            entry.SetTitle(wxS("SpO2"));
            break;
        case 9:
            ResetUnits(entry);
            // Replaces the hardware units that were set one line earlier. The degree sign is given
            // as an escape, so the result does not depend on the encoding of the source file.
            entry.SetUnits(wxString(L"\u00B0C"));
            entry.SetTitle(wxS("Temperature"));
            break;
        case 10:
            if (inUse)
            {
                // Entry 6 was read earlier and is overwritten: it takes the title but gets the
                // fixed mode index 3 instead of entry 10's own. Entry 10 is switched off, which
                // frees it for entry 11.
                list[6].SetTitle(entry.GetTitle());
                list[6].SetModeIndex(3);
                entry.SetModeIndex(-1);
            }
            ResetUnits(entry);
            break;
        case 11:
        case 12:
            if (inUse)
            {
                // Works because entries arrive in ascending order: 11 goes to 10 first, then 12
                // goes to the place 11 has left. In reverse order, 12's data would be carried on
                // to 10.
                Move(list, k, k - 1);
                (k == 11 ? m_moved11 : m_moved12) = true;
            }
            ResetUnits(list[k]);
            // Nothing moves down into entry 12, so its old title is cleared. Entry 11 keeps its
            // title here, as entry 12 may still replace it on the next call.
            if (k == 12)
                list[k].SetTitle(wxString());
            break;
        case 13:
        case 14:
            ResetUnits(entry);
            entry.SetTitle(wxString());
            break;
        default:
            break;
        }
    }

    void ConvertSu171(std::vector<CChannelUnitsSettings>& list, size_t k)
    {
        // The old inputs the warning names (A3, A4, A6, A7) by their entry numbers.
        if ((k == 3 || k == 4 || k == 6 || k == 7) && !list[k].IsOff())
            m_su_warning = true;
        // Entries shift down to close gaps: 3 to 2, 4 to 3, 7 to 5, 8 to 6, and from 9 on by two,
        // so 9 goes to 7 and 10 to 8. Entries 0 to 2, 5 and 6 are not moved.
        size_t target = 0;
        wxString title;
        if (k == 3)
            target = 2, title = wxS("Temp");
        else if (k == 4)
            target = 3, title = wxS("Em1");
        else if (k == 7)
            target = 5, title = wxS("I1:2");
        else if (k == 8)
            target = 6, title = wxS("I1:3");
        else if (k >= 9)
            target = k - 2, title = wxS("Ostra");
        else
            return;
        // Targets lie below k, so they are already in the list, and the warning test above has to
        // run first because this switches entry k off. The title copied here is replaced at once;
        // what survives is the mode index, including -1 for an unused entry.
        Move(list, k, target);
        list[target].SetTitle(title);
    }

    Conversion m_conversion;
    // These flags record what happened to earlier entries. They are not reset, so a converter
    // serves one block and a new one is made for the next.
    bool m_pulse_moved = false;
    bool m_moved11 = false;
    bool m_moved12 = false;
    bool m_su_warning = false;
};

// Reads the count of a list's BEGIN line; false (and 0) when it is not a count.
bool ListCount(const std::vector<wxString>& tokens, int32_t& count)
{
    // Zeroed at the start and again on failure, so a negative or partly parsed number does not
    // reach the callers, which use the count for reserve and as a loop condition.
    count = 0;
    if (!IntToken(tokens, 1, count) || count < 0)
    {
        count = 0;
        return false;
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------- header

int CAcquisitionSettings::WriteHeader(wxOutputStream& stream) const
{
    if (!stream.IsOk())
        return vgf::ERR_OPEN_FILE_WRITE;
    wxCLocaleTextOutputStream out(stream);
    out << "BEGIN_HEADER " << endl;
    out << "VERSION \t";
    out.WriteDouble(HEADER_VERSION);
    out << endl;
    // Without a valid start time the line is left out, and a reader then keeps whatever start time
    // it had. The date, the time and the milliseconds become tokens 1, 2 and 3 for ReadHeader.
    if (m_start_time.IsValid())
        out << "STARTTIME \t" << m_start_time.Format(wxS("%Y-%m-%d    %H:%M:%S     %l")) << endl;
    out << "SPEED \t";
    out.WriteDouble(m_speed);
    out << endl;
    out << "ANALOG_CH_USED \t" << BitString(m_analog_used, 64) << endl;
    out << "DAC_CHANNELS_USED \t" << BitString(m_dac_used, 32) << endl;
    out << "DIN_CHANNELS_USED \t" << BitString(m_din_used, 4) << endl;
    // Derived from the three masks written above instead of being stored separately. ReadHeader
    // counts the bits again and compares, so a change to the masks written here has to be
    // reflected in this sum.
    const int32_t channels = std::popcount(m_analog_used) + std::popcount(m_dac_used) + std::popcount(m_din_used);
    out << "NUM_CHANNELS \t" << channels << endl;
    out << "NUM_CH_POINTS \t" << m_num_points << endl;
    out << "BINARY_DATA \t" << m_binary_data << endl;
    out << "ACQ_SETTINGS_OPTIONS: " << static_cast<uint32_t>(m_options_flag ? 1 : 0) << endl;
    m_identity.WriteLines(out);
    out << "END_HEADER " << endl;
    return vgf::RESULT_OK;
}

int CAcquisitionSettings::ReadHeader(wxInputStream& stream)
{
    // These two are reset because their lines may be absent. The other header fields are not
    // cleared and keep their earlier values when the header has no line for them.
    m_binary_data = 0;
    m_identity = CRecordingIdentity();
    // Stays 0 when there is no NUM_CHANNELS line, so a header that marks channels as used but
    // lacks the count is reported as a mismatch.
    int32_t channels = 0;
    bool damaged = false;
    wxCLocaleTextInputStream text(stream, HEADER_SEPARATORS);
    for (;;)
    {
        const wxString line = text.ReadLine();
        if (AtEnd(line, stream))
            break;
        const std::vector<wxString> tokens = SplitTokens(line, HEADER_SEPARATORS);
        if (tokens.empty())
            continue;
        const wxString& key = tokens[0];
        // Its values are texts of another program: taken whole, never searched for keys.
        if (m_identity.ReadLine(key, line))
            continue;
        if (key.Contains(wxS("END_HEADER")))
            break;
        if (key.Contains(wxS("BEGIN_ACQUISITION_SETTINGS")))
        {
            // A header without its end line: the block is its reader's.
            PushBackLine(stream, line);
            break;
        }
        // Keys are matched by containment, so a trailing colon, as in "ACQ_SETTINGS_OPTIONS:",
        // does not matter. A new key must therefore not contain, or be contained in, one tested
        // earlier in the chain.
        if (key.Contains(wxS("VERSION")))
        {
            if (tokens.size() > 1)
                m_version = DoubleToken(tokens, 1);
        }
        else if (key.Contains(wxS("STARTTIME")))
        {
            wxDateTime date;
            wxDateTime time;
            wxString::const_iterator end;
            // Comparing end with the token's end makes the parse cover the whole token, so
            // trailing characters are refused. If either part fails, the start time is left alone.
            if (tokens.size() > 2 && date.ParseFormat(tokens[1], wxS("%Y-%m-%d"), &end) && end == tokens[1].end() &&
                time.ParseFormat(tokens[2], wxS("%H:%M:%S"), &end) && end == tokens[2].end())
            {
                wxDateTime start = date;
                start.SetHour(time.GetHour());
                start.SetMinute(time.GetMinute());
                start.SetSecond(time.GetSecond());
                // The time was parsed without milliseconds, so they start at 0 and are replaced
                // only by a token between 0 and 999. A missing or odd third token does not cost
                // the rest of the time.
                start.SetMillisecond(0);
                int32_t ms = 0;
                if (IntToken(tokens, 3, ms) && InRange(ms, 0, 999))
                    start.SetMillisecond(static_cast<wxDateTime::wxDateTime_t>(ms));
                m_start_time = start;
            }
        }
        else if (key.Contains(wxS("SPEED")))
        {
            if (tokens.size() > 1)
                m_speed = DoubleToken(tokens, 1);
        }
        else if (key.Contains(wxS("ANALOG_CH_USED")))
        {
            uint64_t bits = 0;
            // A bad mask keeps the previous one and marks the header damaged. Reading goes on, so
            // the remaining fields are still filled before the error is returned.
            if (tokens.size() > 1 && ParseBits(tokens[1], 64, bits))
                m_analog_used = bits;
            else
                damaged = true;
        }
        else if (key.Contains(wxS("DAC_CHANNELS_USED")))
        {
            uint64_t bits = 0;
            if (tokens.size() > 1 && ParseBits(tokens[1], 32, bits))
                m_dac_used = static_cast<uint32_t>(bits);
            else
                damaged = true;
        }
        else if (key.Contains(wxS("DIN_CHANNELS_USED")))
        {
            uint64_t bits = 0;
            // Only the first four characters are considered, so a longer string is accepted here,
            // unlike for the other two masks.
            if (tokens.size() > 1 && ParseBits(tokens[1].Left(4), 4, bits))
                m_din_used = static_cast<uint32_t>(bits);
            else
                damaged = true;
        }
        else if (key.Contains(wxS("NUM_CHANNELS")))
            IntToken(tokens, 1, channels);
        else if (key.Contains(wxS("NUM_CH_POINTS")))
        {
            int32_t points = 0;
            // Zero and negative counts are ignored without marking the header damaged; the earlier
            // number of points stays.
            if (IntToken(tokens, 1, points) && points > 0)
                m_num_points = points;
        }
        else if (key.Contains(wxS("BINARY_DATA")))
            IntToken(tokens, 1, m_binary_data);
        else if (key.Contains(wxS("ACQ_SETTINGS_OPTIONS")))
        {
            int32_t options = 0;
            if (IntToken(tokens, 1, options))
                m_options_flag = (options & 1) != 0;
        }
    }
    const int32_t used = std::popcount(m_dac_used) + std::popcount(m_analog_used) + std::popcount(m_din_used);
    // For example, masks with two analog bits and one digital bit need NUM_CHANNELS 3. The fields
    // read so far stay assigned even when the error is returned.
    return (damaged || used != channels) ? ERR_HEADER_CHANNEL_COUNT : vgf::RESULT_OK;
}

// ---------------------------------------------------------------- settings block

int CAcquisitionSettings::WriteSettings(wxOutputStream& stream, double displayTime, int display1,
                                        int display2) const
{
    WriteHeader(stream);
    // WriteHeader checks the stream before its own output, so a failure during the header shows up
    // here.
    if (!stream.IsOk())
        return vgf::ERR_OPEN_FILE_WRITE;
    wxCLocaleTextOutputStream out(stream);
    out << "BEGIN_ACQUISITION_SETTINGS " << endl;
    wxString shown;
    // Written from the highest channel down, like the masks in the header, so channel 0 is the
    // last character.
    for (int n = CHANNEL_TABLE_SIZE - 1; n >= 0; --n)
        shown += m_displayed.test(static_cast<size_t>(n)) ? wxT('1') : wxT('0');
    out << "NUM_CH_DISPLAYED \t" << shown << endl;
    out << "ACQUISITION_MODE \t" << m_acquisition_mode << "\t" << OneLine(m_acquisition_mode_text) << endl;
    out << "SWEEP_INFO \t" << m_num_sweeps << "\t";
    out.WriteDouble(m_sweep_delay);
    out << "\t" << m_recording_index << "\t" << m_save_every_blocks << endl;
    out << "START_MODE \t" << m_start_mode << "\t" << m_trigger_channel << "\t";
    out.WriteDouble(m_trigger_high);
    out << "\t";
    out.WriteDouble(m_trigger_low);
    out << "\t" << m_start_outputs << endl;
    out << "TRIGGER \t" << m_trigger_condition << "\t";
    out.WriteDouble(m_pretrigger_ms);
    out << endl;
    out << "STOP_MODE \t" << m_stop_mode << "\t";
    out.WriteDouble(m_stop_time);
    out << endl;
    out << "DEVICE_SETTINGS \t" << m_num_analog_inputs << "\t" << m_num_outputs << "\t" << m_num_digital_inputs
        << "\t" << m_num_digital_outputs << "\t";
    out.WriteDouble(m_max_rate);
    out << "\t" << static_cast<int32_t>(m_rate_is_aggregate ? 1 : 0) << endl;

    // One layout serves the four lists: a BEGIN line with the count, the entries, an END line. The
    // name prefix must agree with the keys ReadSettings tests, such as "AIN" for
    // AIN_CH_CALIBRATION_BEGIN.
    const auto writeUnitsList = [&](const char* name, const std::vector<CChannelUnitsSettings>& list) {
        out << name << "_CH_CALIBRATION_BEGIN \t" << static_cast<int32_t>(list.size()) << endl;
        for (const CChannelUnitsSettings& entry : list)
            entry.WriteSetting(stream);
        out << name << "_CH_CALIBRATION_END " << endl;
    };
    writeUnitsList("AIN", m_ain_settings);
    writeUnitsList("DAC", m_dac_settings);
    writeUnitsList("DIN", m_din_settings);
    writeUnitsList("COMP", m_comp_settings);

    out << "COMP_CH_SETTINGS_BEGIN \t" << static_cast<int32_t>(m_comp_channels.size()) << endl;
    for (const CCompChannelSettings& definition : m_comp_channels)
        definition.WriteSettings(stream);
    out << "COMP_CH_SETTINGS_END " << endl;

    out << "DAC_SETTINGS_BEGIN \t" << static_cast<int32_t>(m_output_settings.size()) << endl;
    for (const CDacChannelSettings& output : m_output_settings)
        output.WriteParameters(stream);
    out << "DAC_SETTINGS_END " << endl;

    // A negative display time leaves the line out; ReadSettings then returns its own starting
    // values, 10.0 and -1 for both displays.
    if (displayTime >= 0.0)
    {
        out << "DSPL_TIME:\t";
        out.WriteDouble(displayTime);
        out << "\t" << static_cast<int32_t>(display1) << "\t" << static_cast<int32_t>(display2) << endl;
    }
    out << "AUDIO_CHANNEL:\t" << m_audio_channel << endl;
    out << "DEVICE_NAME_SN:\t" << OneLine(m_device_names) << "\t" << OneLine(m_device_ids) << endl;
    out << "START_BAROMETRIC_PRESSURE:\t" << m_barometric_pressure << endl;
    out << "PC_USERNAME:\t" << OneLine(m_pc_user_name) << endl;
    out << "DEVICE_HARDWARE_SETUP:\t" << m_hardware_setup << endl;
    out << "BEGIN_ACQUISITION_ERG_SETTINGS:" << endl;
    m_erg_stim.WriteSetting(stream);
    out << "END_ACQUISITION_SETTINGS " << endl;
    return stream.IsOk() ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

int CAcquisitionSettings::ReadSettings(wxInputStream& stream)
{
    double displayTime = 0.0;
    int display1 = 0;
    int display2 = 0;
    // For callers without use for the display values, which are dropped. The hardware code is not
    // "SU2", so with a host present the question asked is the MU one.
    return ReadSettings(stream, displayTime, display1, display2, wxString());
}

int CAcquisitionSettings::ReadSettings(wxInputStream& stream, double& displayTime, int& display1, int& display2,
                                       const wxString& hardwareCode)
{
    // Defaults come first because lines may be missing or refused: whatever the block does not
    // supply stays at its default.
    SetDefaults();
    m_output_settings_as_written.clear();

    Conversion conversion = Conversion::None;
    // Loaded once and kept, so the question before reading and the message afterwards go to the
    // same host. Without a host nothing is asked and the layout is taken as it is.
    ISettingsConversionHost* host = s_conversion_host.load(std::memory_order_acquire);
    if (host != nullptr)
    {
        if (hardwareCode == wxS("SU2"))
        {
            if (host->AskConversion(_("Convert SU Settings"), wxS("Try to Convert SU-171 Settings file to SU2 settings")))
                conversion = Conversion::Su171;
        }
        else if (host->AskConversion(_("Convert MU Settings"), wxS("Try to Convert MU Settings file to MU-NIVO settings")))
            conversion = Conversion::Mu;
    }
    // The answer has to be known before the first line is read, since analog entries are converted
    // while their list is being filled.
    CLayoutConverter converter(conversion);

    displayTime = 10.0;
    display1 = -1;
    display2 = -1;
    // Its result is not used, so a channel count mismatch in the header does not stop the block
    // from being read. Callers that need that check call ReadHeader themselves.
    ReadHeader(stream);

    wxCLocaleTextInputStream text(stream, BLOCK_SEPARATORS);
    m_acquisition_mode = 0;
    m_acquisition_mode_text.clear();

    bool damaged = false;
    bool ended = false;
    // Reads the CHANNEL_SETTING blocks of one list; the list keeps at most max.
    const auto readUnitsList = [&](const std::vector<wxString>& tokens, std::vector<CChannelUnitsSettings>& list, int max,
                                   bool paletteColour, bool analog) {
        int32_t count = 0;
        // A wrong count marks the block damaged, yet the entries are still read. The reserve below
        // is capped at max, so a huge number in the file cannot cause a huge allocation.
        damaged |= !ListCount(tokens, count) || count > max;
        list.clear();
        list.reserve(static_cast<size_t>(std::min(count, max)));
        // The count decides whether there is a list, not how often the loop runs: it ends when an
        // entry does not read or the stream ends. With a count of 0, the END line goes back to the
        // main loop, which ignores it.
        for (int32_t k = 0; count > 0 && stream.IsOk(); ++k)
        {
            CChannelUnitsSettings entry;
            // Set before reading, so the palette colour is a starting value. The palette is
            // addressed from 1 here: entry 0 takes colour 1.
            if (paletteColour)
                entry.SetColour(*GetPaletteColour(k + 1));
            if (!entry.ReadSetting(stream) || stream.Eof())
                break;
            // Surplus entries are still read and then dropped, so that their lines are consumed
            // here and do not reach the key tests of the main loop.
            if (static_cast<int>(list.size()) >= max)
            {
                damaged = true;
                continue;
            }
            list.push_back(entry);
            if (analog)
                converter.ConvertAnalog(list);
        }
    };

    for (;;)
    {
        const wxString line = text.ReadLine();
        if (AtEnd(line, stream))
            break;
        // The key comes from the line itself and the values from the tokens. A line whose key
        // matches nothing below, such as BEGIN_ACQUISITION_SETTINGS or a list's END line, is
        // passed over.
        const wxString key = LineKey(line, BLOCK_SEPARATORS);
        const std::vector<wxString> tokens = SplitTokens(line, BLOCK_SEPARATORS);
        if (key.Contains(wxS("END_ACQUISITION_SETTINGS")))
        {
            ended = true;
            break;
        }
        if (key.Contains(wxS("NUM_CH_DISPLAYED")))
            continue; // written, not read: the shown channels keep their defaults
        if (key.Contains(wxS("ACQUISITION_MODE")))
        {
            int32_t mode = 0;
            // An index outside the known modes is refused, the member keeps its value and the
            // block counts as damaged. Start mode, stop mode and the channel numbers follow the
            // same pattern.
            if (IntToken(tokens, 1, mode) && InRange(mode, 0, ACQUISITION_MODE_COUNT - 1))
                m_acquisition_mode = mode;
            else
                damaged = true;
            if (tokens.size() > 2)
                m_acquisition_mode_text = TextField(line, 2);
        }
        else if (key.Contains(wxS("SWEEP_INFO")))
        {
            int32_t sweeps = 0;
            if (IntToken(tokens, 1, sweeps) && sweeps >= 0)
                m_num_sweeps = sweeps;
            else
                damaged = true;
            if (tokens.size() > 2)
                m_sweep_delay = static_cast<float>(DoubleToken(tokens, 2));
            // These trailing fields are optional: a line that ends earlier is not counted as
            // damaged.
            UnsignedToken(tokens, 3, m_recording_index);
            IntToken(tokens, 4, m_save_every_blocks);
        }
        else if (key.Contains(wxS("START_MODE")))
        {
            int32_t mode = 0;
            int32_t channel = 0;
            if (IntToken(tokens, 1, mode) && InRange(mode, 0, START_MODE_COUNT - 1))
                m_start_mode = mode;
            else
                damaged = true;
            // -1 is allowed besides the table's own indices. Mode and channel are judged
            // separately, so a bad one does not discard the other.
            if (IntToken(tokens, 2, channel) && InRange(channel, -1, CHANNEL_TABLE_SIZE - 1))
                m_trigger_channel = channel;
            else
                damaged = true;
            if (tokens.size() > 3)
                m_trigger_high = static_cast<float>(DoubleToken(tokens, 3));
            if (tokens.size() > 4)
                m_trigger_low = static_cast<float>(DoubleToken(tokens, 4));
            IntToken(tokens, 5, m_start_outputs);
        }
        else if (key.Contains(wxS("TRIGGER")))
        {
            IntToken(tokens, 1, m_trigger_condition);
            if (tokens.size() > 2)
                m_pretrigger_ms = static_cast<float>(DoubleToken(tokens, 2));
        }
        else if (key.Contains(wxS("STOP_MODE")))
        {
            int32_t mode = 0;
            if (IntToken(tokens, 1, mode) && InRange(mode, 0, STOP_MODE_COUNT - 1))
                m_stop_mode = mode;
            else
                damaged = true;
            if (tokens.size() > 2)
                m_stop_time = static_cast<float>(DoubleToken(tokens, 2));
        }
        else if (key.Contains(wxS("DEVICE_SETTINGS")))
        {
            // Device counts size the channel lists later: bounded like the lists.
            const std::pair<int32_t*, int32_t> counts[] = {{&m_num_analog_inputs, MAX_ANALOG_INPUTS},
                                                           {&m_num_outputs, MAX_OUTPUTS},
                                                           {&m_num_digital_inputs, MAX_DIGITAL_INPUTS},
                                                           {&m_num_digital_outputs, 64}};
            for (size_t n = 0; n < std::size(counts); ++n)
            {
                int32_t value = 0;
                // Token 0 is the key, hence n + 1. A refused count leaves its member alone while
                // the rest of the line is still used.
                if (IntToken(tokens, n + 1, value) && InRange(value, 0, counts[n].second))
                    *counts[n].first = value;
                else
                    damaged = true;
            }
            if (tokens.size() > 5)
                m_max_rate = static_cast<float>(DoubleToken(tokens, 5));
            int32_t aggregate = 0;
            if (IntToken(tokens, 6, aggregate))
                m_rate_is_aggregate = aggregate > 0;
        }
        else if (key.Contains(wxS("AIN_CH_CALIBRATION_BEGIN")))
            readUnitsList(tokens, m_ain_settings, MAX_ANALOG_INPUTS, true, true);
        else if (key.Contains(wxS("DAC_CH_CALIBRATION_BEGIN")))
            readUnitsList(tokens, m_dac_settings, MAX_OUTPUTS, true, false);
        else if (key.Contains(wxS("DIN_CH_CALIBRATION_BEGIN")))
            readUnitsList(tokens, m_din_settings, MAX_DIGITAL_INPUTS, false, false);
        else if (key.Contains(wxS("COMP_CH_CALIBRATION_BEGIN")))
            readUnitsList(tokens, m_comp_settings, MAX_COMPUTED_CHANNELS, false, false);
        else if (key.Contains(wxS("COMP_CH_SETTINGS_BEGIN")))
        {
            int32_t count = 0;
            damaged |= !ListCount(tokens, count) || count > MAX_COMPUTED_CHANNELS;
            m_comp_channels.clear();
            m_comp_channels.reserve(static_cast<size_t>(std::min(count, MAX_COMPUTED_CHANNELS)));
            // One record for the whole list: a definition inherits the lines its
            // block leaves out from the one before.
            CCompChannelSettings definition;
            while (count > 0 && stream.IsOk())
            {
                if (!definition.ReadSettings(text) || stream.Eof())
                    break;
                converter.RemapSources(definition);
                if (static_cast<int>(m_comp_channels.size()) < MAX_COMPUTED_CHANNELS)
                    m_comp_channels.push_back(definition);
                else
                    damaged = true;
            }
        }
        else if (key.Contains(wxS("DAC_SETTINGS_BEGIN")))
        {
            int32_t count = 0;
            damaged |= !ListCount(tokens, count) || count > MAX_OUTPUT_SETTINGS;
            for (size_t j = 0; count > 0 && stream.IsOk(); ++j)
            {
                // Entry j keeps what the lines do not carry (its output's limits).
                CDacChannelSettings output = j < m_output_settings.size() ? m_output_settings[j] : CDacChannelSettings();
                if (!output.ReadParametersAsWritten(text))
                    break;
                // Stored before ApplyLimits, so this list holds the values as they stood in the
                // file while m_output_settings gets the limited ones. Swapping the two steps would
                // lose the difference.
                if (m_output_settings_as_written.size() < static_cast<size_t>(MAX_OUTPUT_SETTINGS))
                    m_output_settings_as_written.push_back(output);
                output.ApplyLimits();
                // Existing entries are overwritten in place and further ones appended up to the
                // maximum. The list is not cleared first, so entries beyond those in the file keep
                // their defaults.
                if (j < m_output_settings.size())
                    m_output_settings[j] = output;
                else if (m_output_settings.size() < static_cast<size_t>(MAX_OUTPUT_SETTINGS))
                    m_output_settings.push_back(output);
                else
                    damaged = true;
            }
        }
        else if (key.Contains(wxS("DSPL_TIME")))
        {
            if (tokens.size() > 1)
                displayTime = DoubleToken(tokens, 1);
            // Shared by both displays, which is why each result is tested before it is copied; an
            // absent field leaves that display at -1.
            int32_t value = 0;
            if (IntToken(tokens, 2, value))
                display1 = value;
            if (IntToken(tokens, 3, value))
                display2 = value;
        }
        else if (key.Contains(wxS("AUDIO_CHANNEL")))
        {
            int32_t channel = 0;
            if (IntToken(tokens, 1, channel) && InRange(channel, -1, CHANNEL_TABLE_SIZE - 1))
                m_audio_channel = channel;
            else
                damaged = true;
        }
        else if (key.Contains(wxS("DEVICE_NAME_SN")))
        {
            // Read by field position because either text may be empty: with no device name, the
            // identifiers must still be taken from field 2.
            m_device_names = TextField(line, 1);
            m_device_ids = TextField(line, 2);
        }
        else if (key.Contains(wxS("START_BAROMETRIC_PRESSURE")))
            IntToken(tokens, 1, m_barometric_pressure);
        else if (key.Contains(wxS("PC_USERNAME")))
            m_pc_user_name = TextField(line, 1);
        else if (key.Contains(wxS("DEVICE_HARDWARE_SETUP")))
            UnsignedToken(tokens, 1, m_hardware_setup);
        else if (key.Contains(wxS("BEGIN_ACQUISITION_ERG_SETTINGS")))
            m_erg_stim.ReadSetting(text);
    }

    // Shown after the loop, so several affected channels give one message. It appears even if the
    // block turns out to be truncated.
    if (converter.NeedsSuWarning() && host != nullptr)
        host->ShowMessage(_("Message"), wxS("Channel A3, A4, A6 or A7 were enabled in the SU-171 settings"));
    // A missing end line outranks damaged fields: a block with both problems returns the
    // truncation error. In either case the values read so far stay in the object.
    if (!ended)
        return ERR_SETTINGS_TRUNCATED;
    return damaged ? ERR_SETTINGS_INDEX : vgf::RESULT_OK;
}
