/*
 * Stores a view as a text block, reads it back, and edits its chart and meter lists in memory.
 * WriteToZip and ReadFromText are counterparts: they share the key strings, and the field order of
 * one must match that of the other. ReadFromText splits a line at its colons and hands chart and
 * meter lines to the line readers, which build entries through the small field parsers. Those
 * parsers throw CBadBlock on a bad value, and ReadFromText turns it into an error code, so the
 * exception never leaves it. Display channel pointers are not written, so entries read from text
 * have none until someone binds them.
 */
#include "shared/MainWinChView.h"

#include "channels/DisplayChannel.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"
#include "foundation/ResultCodes.h"

#include <wx/stream.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The reader compares keys exactly and passes over lines whose key it doesn't know. Renaming a key
// therefore raises no error: the values stored under the old name are just ignored.
const wxString KEY_BEGIN = wxT("BEGIN_VIEW");
const wxString KEY_END = wxT("END_VIEW");
const wxString KEY_CHART = wxT("CHART_CHANNEL");       // older files: size and channel per entry
const wxString KEY_CHART_V2 = wxT("CHART_V2_CHANNEL"); // size, channel and second channel
const wxString KEY_METER = wxT("VOLT_CHANNEL");
const wxString KEY_XY = wxT("XY_CHANNEL");
const wxString KEY_DISPLAY_TIME = wxT("VIEW_DSPL_TIME");
const wxString KEY_PANELS = wxT("SHOWXY_VOLTMETER");
// No value follows this key on its own line; the next line as a whole is the value.
const wxString KEY_PERSPECTIVE = wxT("VOLTMETER_PERSPECTIVE_STR");

// Fields of a meter entry in the forms written over the years: size and
// channel; then the function; then window and alarm mode; the full form adds
// both limits.
constexpr size_t METER_FIELD_FORMS[] = {2, 3, 4, 5, 7};

// Separates usable numbers (0 to 255) from the rest. The callers replace a number outside the
// range instead of rejecting the block, so -1 for "none" can pass through here.
bool InChannelRange(int32_t channel)
{
    return channel >= 0 && channel <= CMainWinChView::MAX_CHANNEL;
}

// Text written on one line of the block: line ends would split it.
wxString OneLine(const wxString& text)
{
    // Both characters are dropped without a blank in their place, so "A\nB" becomes "AB". If a
    // line end stayed in a name, the rest of the name would be read as a line of its own and could
    // even pass for a key.
    wxString line(text);
    line.Replace(wxT("\r"), wxEmptyString);
    line.Replace(wxT("\n"), wxEmptyString);
    return line;
}

// A damaged value makes the whole block damaged.
struct CBadBlock
{
};

// Failure is reported by the exception alone, so callers use the result without a test. The same
// holds for the other field parsers.
int32_t IntField(const wxString& field)
{
    int32_t value = 0;
    if (!ParseMemberInt(field, value))
        throw CBadBlock();
    return value;
}

double RealField(const wxString& field)
{
    double value = 0.0;
    if (!ParseMemberDouble(field, value))
        throw CBadBlock();
    return value;
}

// A single-precision field; the written form of the largest single may read
// back a hair beyond it.
float FloatField(const wxString& field)
{
    // The clamp also keeps the cast defined, since a double beyond the range of float must not be
    // converted. For example, 3.4028235e+38 lies just above FLT_MAX and becomes FLT_MAX.
    const double value = RealField(field);
    return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

uint32_t UnsignedField(const wxString& field)
{
    wxString text(field);
    text.Trim(true).Trim(false);
    unsigned long long value = 0;
    // The conversion accepts a minus sign and wraps the number round. "-1" would already fail the
    // 32-bit limit, but "-18446744073709551615" would come out as 1, hence the separate test for
    // the sign.
    if (text.empty() || !text.ToULongLong(&value) || value > 0xFFFFFFFFull || text.StartsWith(wxT("-")))
        throw CBadBlock();
    return static_cast<uint32_t>(value);
}

// The entry count after the key: 0..MAX_ENTRIES, else the block is damaged.
size_t CountField(const std::vector<wxString>& fields)
{
    // This test also protects the callers, which subtract 2 from the number of fields without
    // checking it again.
    if (fields.size() < 2)
        throw CBadBlock();
    const int32_t count = IntField(fields[1]);
    if (count < 0 || count > CMainWinChView::MAX_ENTRIES)
        throw CBadBlock();
    return static_cast<size_t>(count);
}

// The two fields every entry begins with: size factor and channel.
Dspl_Channel_info ReadSizeAndChannel(const std::vector<wxString>& fields, size_t& f)
{
    Dspl_Channel_info entry;
    entry.m_size_factor = FloatField(fields[f++]);
    // Written as a negated comparison so that NaN is refused along with negative factors; zero is
    // allowed.
    if (!(entry.m_size_factor >= 0.0f))
        throw CBadBlock();
    const int32_t channel = IntField(fields[f++]);
    // A number out of range doesn't damage the block: 300, for instance, becomes channel 0. Only
    // text that is not a number does.
    entry.m_channel = InChannelRange(channel) ? channel : 0;
    return entry;
}

// Appends to the list, so several chart lines in one block add up, and the limit of 256 applies to
// their sum. The whole line is checked before the first entry is added.
void ReadChartLine(const std::vector<wxString>& fields, bool withSecond, std::vector<Dspl_Channel_info>& charts)
{
    const size_t count = CountField(fields);
    const size_t perEntry = withSecond ? 3 : 2;
    if (fields.size() - 2 != count * perEntry || charts.size() + count > CMainWinChView::MAX_ENTRIES)
        throw CBadBlock();
    // The index f starts behind the key and the count. ReadSizeAndChannel takes it by reference
    // and moves it on by two, so the order of the reads is the order of the fields.
    for (size_t n = 0, f = 2; n < count; ++n)
    {
        Dspl_Channel_info entry = ReadSizeAndChannel(fields, f);
        if (withSecond)
        {
            const int32_t second = IntField(fields[f++]);
            // Unlike the first channel, a second channel out of range falls back to -1, meaning
            // that nothing else is drawn in the chart.
            entry.m_second_channel = InChannelRange(second) ? second : -1;
        }
        charts.push_back(entry);
    }
}

void ReadMeterLine(const std::vector<wxString>& fields, std::vector<Dspl_Channel_info>& meters)
{
    // A meter line replaces the entries of an earlier one, whereas chart lines add up.
    meters.clear();
    const size_t count = CountField(fields);
    const size_t values = fields.size() - 2;
    // Has to come before the form test below, which divides by the count.
    if (count == 0)
    {
        if (values != 0)
            throw CBadBlock();
        return;
    }
    // Every entry of a line has the same form; which one follows from the count.
    if (values % count != 0 ||
        std::find(std::begin(METER_FIELD_FORMS), std::end(METER_FIELD_FORMS), values / count) ==
            std::end(METER_FIELD_FORMS))
        throw CBadBlock();
    // With a count of 2 and 6 values, each entry has 3: size factor, channel and function. With a
    // count of 1, the same 6 values match no form and the block is damaged. Fields missing from a
    // shorter form keep the defaults of a new entry.
    const size_t perEntry = values / count;
    for (size_t n = 0, f = 2; n < count; ++n)
    {
        Dspl_Channel_info entry = ReadSizeAndChannel(fields, f);
        if (perEntry >= 3)
        {
            const int32_t function = IntField(fields[f++]);
            entry.m_meter_function =
                function >= 0 && function <= Dspl_Channel_info::MAX_METER_FUNCTION ? function : 0;
        }
        if (perEntry >= 5)
        {
            entry.m_meter_window = IntField(fields[f++]);
            entry.m_meter_alarm_mode = IntField(fields[f++]);
        }
        if (perEntry >= 7)
        {
            entry.m_high_limit = FloatField(fields[f++]);
            entry.m_low_limit = FloatField(fields[f++]);
        }
        meters.push_back(entry);
    }
}

} // namespace

// ===================================================================== entry

wxString Dspl_Channel_info::GetMeterReading(bool live, double& value, double& position) const
{
    // Without a bound display channel the caller's value and position stay as they were, so an
    // empty text means they must not be used as a new reading.
    if (m_display_channel == nullptr)
        return wxString();
    // The channel fills floats while the caller holds doubles, so the results pass through locals.
    // They start at zero, which is what the caller gets if the channel sets nothing.
    float v = 0.0f;
    float p = 0.0f;
    const wxString text = m_display_channel->FormatFunctionValueScaled(&v, &p, m_meter_function, m_meter_window, live);
    value = v;
    position = p;
    return text;
}

// ====================================================================== view

bool CMainWinChView::AddMeterChannel(const Dspl_Channel_info& entry)
{
    // Limits and size factor take no part in the comparison: an entry that differs only in its
    // limits is refused, and the limits already stored remain.
    for (const Dspl_Channel_info& meter : m_meter_channels)
        if (meter.SameMeter(entry))
            return false;
    m_meter_channels.push_back(entry);
    return true;
}

int CMainWinChView::RemoveChannel(int channel)
{
    // Looks at the main channel only; a chart that has the number as its second channel stays. The
    // result is 0 whether or not an entry was found.
    auto it = std::find_if(m_chart_channels.begin(), m_chart_channels.end(),
                           [channel](const Dspl_Channel_info& e) { return e.m_channel == channel; });
    if (it != m_chart_channels.end())
        m_chart_channels.erase(it);
    return 0;
}

int CMainWinChView::SetMeterChannel(int channel, bool add, CDisplayChannel* displayChannel)
{
    if (add)
    {
        // The new meter starts with the defaults: size factor 1, function 0 and limits at the ends
        // of the float range. The pointer is stored as given, and the view never deletes it.
        Dspl_Channel_info entry(channel);
        entry.m_display_channel = displayChannel;
        m_meter_channels.push_back(entry);
        return 0;
    }
    auto it = std::find_if(m_meter_channels.begin(), m_meter_channels.end(),
                           [channel](const Dspl_Channel_info& e) { return e.m_channel == channel; });
    if (it != m_meter_channels.end())
        m_meter_channels.erase(it);
    return 0;
}

int CMainWinChView::RemoveUnassignedChannels()
{
    auto unassigned = [](const Dspl_Channel_info& e) { return e.m_channel == -1; };
    std::erase_if(m_chart_channels, unassigned);
    std::erase_if(m_meter_channels, unassigned);
    // Counts charts only: of three charts with one unassigned, the result is 2, however many
    // meters were dropped.
    return static_cast<int>(m_chart_channels.size());
}

int CMainWinChView::WriteToZip(wxOutputStream& stream) const
{
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    out << KEY_BEGIN << ": " << OneLine(m_name) << ":\n";
    // The newer key is written even when no entry has a second channel. An entry for channel 3
    // alone gives the size factor, 3 and -1, the three values per entry that ReadChartLine expects
    // for this key.
    out << "    " << KEY_CHART_V2 << ": " << static_cast<int32_t>(m_chart_channels.size()) << ": ";
    for (const Dspl_Channel_info& e : m_chart_channels)
        out << e.m_size_factor << ": " << e.m_channel << ": " << e.m_second_channel << ": ";
    out << "\n";
    out << "    " << KEY_METER << ": " << static_cast<int32_t>(m_meter_channels.size()) << ": ";
    for (const Dspl_Channel_info& e : m_meter_channels)
        out << e.m_size_factor << ": " << e.m_channel << ": " << e.m_meter_function << ": " << e.m_meter_window
            << ": " << e.m_meter_alarm_mode << ": " << e.m_high_limit << ": " << e.m_low_limit << ": ";
    out << "\n";
    out << "    " << KEY_XY << ": " << m_xy_channel_x << ": " << m_xy_channel_y << ": \n";
    // Without this line the view reads back with DISPLAY_TIME_UNCHANGED, which the reader sets
    // before it starts.
    if (m_display_time > 0.0)
        out << "    " << KEY_DISPLAY_TIME << ": " << m_display_time << "\n";
    out << "    " << KEY_PANELS << ": " << m_shown_panels << "\n";
    out << KEY_PERSPECTIVE << "\n";
    out << OneLine(m_perspective) << "\n";
    out << KEY_END << "\n";
    return stream.IsOk() ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

int CMainWinChView::ReadFromText(wxInputStream& stream)
{
    // Chart lines append, so entries from an earlier use of this object would otherwise mix with
    // those of the block.
    m_chart_channels.clear();
    m_meter_channels.clear();
    m_display_time = DISPLAY_TIME_UNCHANGED;
    m_shown_panels = 0;

    wxCLocaleTextInputStream in(stream, wxT(" \t"), wxConvUTF8);
    try
    {
        while (stream.IsOk())
        {
            wxString line = in.ReadLine();
            // The key is the line's first field, so that a name or a value that
            // happens to hold a key is never taken for one.
            std::vector<wxString> fields = SplitFields(wxString(line).Trim(true), wxUniChar(':'));
            if (fields.empty())
                continue;
            // The writer indents most keys by four blanks, so the blanks must go before the
            // comparison.
            const wxString key = wxString(fields[0]).Trim(true).Trim(false);
            if (key == KEY_END)
                return vgf::RESULT_OK;
            if (key == KEY_BEGIN)
            {
                if (fields.size() > 1)
                    m_name = wxString(fields[1]).Trim(true).Trim(false);
            }
            else if (key == KEY_CHART || key == KEY_CHART_V2)
                ReadChartLine(fields, key == KEY_CHART_V2, m_chart_channels);
            else if (key == KEY_METER)
                ReadMeterLine(fields, m_meter_channels);
            else if (key == KEY_XY)
            {
                if (fields.size() < 3)
                    throw CBadBlock();
                const int32_t x = IntField(fields[1]);
                const int32_t y = IntField(fields[2]);
                // A number out of range means no XY channel, while text that is not a number
                // damages the block.
                m_xy_channel_x = InChannelRange(x) ? x : -1;
                m_xy_channel_y = InChannelRange(y) ? y : -1;
            }
            else if (key == KEY_DISPLAY_TIME)
            {
                if (fields.size() < 2)
                    throw CBadBlock();
                m_display_time = RealField(fields[1]);
            }
            else if (key == KEY_PANELS)
            {
                if (fields.size() < 2)
                    throw CBadBlock();
                m_shown_panels = UnsignedField(fields[1]);
            }
            else if (key == KEY_PERSPECTIVE)
            {
                // If the data ends at the key, there is no line left to read, and an empty text
                // would replace the current layout.
                if (!stream.IsOk())
                    throw CBadBlock();
                // Taken whole, without splitting or a key test, so colons in the layout survive.
                m_perspective = in.ReadLine();
            }
        }
    }
    catch (const CBadBlock&)
    {
    }
    // Damaged, or the data ended before "END_VIEW".
    m_chart_channels.clear();
    // Entries read before the damage would otherwise look like a complete view. The other members
    // keep whatever had been read by then.
    m_meter_channels.clear();
    return vgf::ERR_OPEN_FILE_READ;
}

wxString CMainWinChView::ToText() const
{
    wxString text = wxT("View Info ") + m_name + wxT(": ");
    for (const Dspl_Channel_info& e : m_chart_channels)
    {
        // A second channel follows its chart's channel without any mark. A view "Main" with one
        // chart of channels 0 and 1, a meter on 2 and no XY channels gives "View Info Main: 0, 1,
        // And 2,  And xy_channels -1, -1".
        text << wxString::Format(wxT("%d, "), e.m_channel);
        if (e.m_second_channel >= 0)
            text << wxString::Format(wxT("%d, "), e.m_second_channel);
    }
    text << wxT(" And ");
    for (const Dspl_Channel_info& e : m_meter_channels)
        text << wxString::Format(wxT("%d, "), e.m_channel);
    text << wxString::Format(wxT(" And xy_channels %d, %d\n"), m_xy_channel_x, m_xy_channel_y);
    return text;
}
