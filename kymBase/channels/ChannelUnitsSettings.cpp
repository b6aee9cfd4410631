#include "channels/ChannelUnitsSettings.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include <wx/intl.h>
#include <wx/stream.h>
#include <wx/strconv.h>
#include <wx/tokenzr.h>

#include "channels/HardwareChannel.h"
#include "foundation/MemberLines.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"

namespace
{
// The units of a record that nobody gave units to.
const wxString DEFAULT_UNITS = wxS("Volt");
const wxString KEY_GENERAL = wxS("GENERAL");
const wxString KEY_COLOR = wxS("CHANNEL_COLOR");
const wxString KEY_OPTIONS = wxS("CHANNEL_OPTIONS");
const wxString KEY_OPTION_TYPE = wxS("CHANNEL_OPTION_TYPE");
const wxString KEY_MODE = wxS("CHANNEL_MODE_SETTING");
const wxString KEY_NORM_PARAMETERS = wxS("NORMALIZATION_PARAMETERS");
const wxString KEY_NORM_MICROMETER = wxS("NORMALIZATION_MICROMETER");
const wxString KEY_NORM_FORCE = wxS("NORMALIZATION_FORCE");
const wxString KEY_END = wxS("END_CHANNEL_SETTING");
const wxString CALIBRATION_LIST_END = wxS("CH_CALIBRATION_END");

// A text value of a line whose values are separated by ":" must hold no ":" and
// no line end, or the values after it would shift.
wxString LineSafe(const wxString& text)
{
    return OneLineField(text, wxS(":"));
}

wxString StripLeading(const wxString& text)
{
    return wxString(text).Trim(false);
}

int32_t ClampToInt32(long v)
{
    return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

// The slope token(s) of the GENERAL line. The reader takes a slope that reads as
// exactly 0 for a placeholder and uses the token after it, so a slope that would
// read as 0 must not be written as a lone zero: a true 0 is preceded by a
// placeholder 0 (older readers skip it the same way), and a non-zero slope too
// small for sixteen decimals is written with an exponent, which every reader parses.
wxString SlopeText(double slope)
{
    const wxString fixed = wxCLocaleTextOutputStream::FormatDouble(slope);
    if (CLocaleStringToDouble(fixed, '.') != 0.0)
        return fixed;
    if (slope == 0.0 || !std::isfinite(slope))
        return fixed + wxS(": ") + fixed;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, slope, std::chars_format::scientific, 16);
    return wxString::FromAscii(buf, static_cast<size_t>(res.ptr - buf));
}

void ReadFloatList(wxStringTokenizer& tokens, std::vector<float>& list)
{
    list.clear();
    while (tokens.HasMoreTokens())
    {
        // Tokens that hold no number, such as the tab after the last ":", are skipped.
        double value = 0.0;
        if (ParseMemberDouble(tokens.GetNextToken(), value))
            list.push_back(static_cast<float>(value));
    }
}

void WriteFloatList(wxCLocaleTextOutputStream& out, const wxString& key, const std::vector<float>& list)
{
    out << key;
    for (float v : list)
        out << v << wxS(":\t");
    out << wxS("\n");
}

// Reads an integer token; false (and v untouched) when it does not parse.
bool ReadLong(wxStringTokenizer& tokens, long& v)
{
    if (!tokens.HasMoreTokens())
        return false;
    const wxString token = wxString(tokens.GetNextToken()).Trim(true).Trim(false);
    long value = 0;
    if (!token.ToLong(&value, 10))
        return false;
    v = value;
    return true;
}

// The kind of a block line, decided by the line's key: the text before its first
// ":" with the indentation removed. User texts stand after the key, so a title that
// happens to hold a key name never decides the kind of its line.
enum class LineKind
{
    None,
    ListEnd,
    End,
    General,
    Color,
    Options,
    OptionType,
    Mode,
    NormParameters,
    NormMicrometer,
    NormForce
};

LineKind ClassifyLine(const wxString& keyToken)
{
    const wxString key = wxString(keyToken).Trim(true).Trim(false);
    if (key.Contains(CALIBRATION_LIST_END))
        return LineKind::ListEnd;
    static const std::pair<const wxString*, LineKind> order[] = {
        {&KEY_END, LineKind::End},
        {&KEY_GENERAL, LineKind::General},
        {&KEY_COLOR, LineKind::Color},
        {&KEY_OPTIONS, LineKind::Options},
        {&KEY_OPTION_TYPE, LineKind::OptionType},
        {&KEY_MODE, LineKind::Mode},
        {&KEY_NORM_PARAMETERS, LineKind::NormParameters},
        {&KEY_NORM_MICROMETER, LineKind::NormMicrometer},
        {&KEY_NORM_FORCE, LineKind::NormForce},
    };
    for (const auto& [name, kind] : order)
        if (key.StartsWith(*name))
            return kind;
    return LineKind::None;
}

// Keeps a normalisation parameters list at exactly five values when not empty.
void NormaliseParameters(std::vector<float>& list)
{
    if (!list.empty())
        list.resize(CChannelUnitsSettings::NORMALIZATION_PARAMETER_COUNT, 0.0f);
}
} // namespace

CChannelUnitsSettings::CChannelUnitsSettings() : m_units(DEFAULT_UNITS), m_hardware_units(DEFAULT_UNITS)
{
    SetDefaults();
}

CChannelUnitsSettings::CChannelUnitsSettings(const CChannelUnitsSettings& other)
    : m_chart_function_index(other.m_chart_function_index),
      m_slope(other.m_slope),
      m_offset(other.m_offset),
      m_units(other.m_units),
      m_hardware_units(other.m_hardware_units),
      m_default_title(other.m_default_title),
      m_top(other.m_top),
      m_bottom(other.m_bottom),
      m_colour(other.m_colour),
      m_option_names(other.m_option_names),
      m_option_type(other.m_option_type),
      m_mode_index(other.m_mode_index),
      m_modes(other.m_modes),
      m_hardware_channel(other.m_hardware_channel),
      m_norm_micrometer(other.m_norm_micrometer),
      m_norm_force(other.m_norm_force),
      m_norm_parameters(other.m_norm_parameters),
      m_title(other.m_title),
      m_label(other.m_label),
      m_range_from_data(other.m_range_from_data)
{
    if (m_hardware_channel)
        m_hardware_channel->SetModes(m_modes);
}

CChannelUnitsSettings& CChannelUnitsSettings::operator=(const CChannelUnitsSettings& other)
{
    if (this == &other)
        return *this;
    m_slope = other.m_slope;
    m_offset = other.m_offset;
    m_units = other.m_units;
    m_hardware_units = other.m_hardware_units;
    m_title = other.m_title;
    m_default_title = other.m_default_title;
    m_chart_function_index = other.m_chart_function_index;
    m_top = other.m_top;
    m_bottom = other.m_bottom;
    m_colour = other.m_colour;
    m_option_names = other.m_option_names;
    m_option_type = other.m_option_type;
    m_mode_index = other.m_mode_index;
    m_modes = other.m_modes;
    m_hardware_channel = other.m_hardware_channel;
    m_norm_micrometer = other.m_norm_micrometer;
    m_norm_force = other.m_norm_force;
    m_norm_parameters = other.m_norm_parameters;
    m_label = other.m_label;
    m_range_from_data = other.m_range_from_data;
    if (m_hardware_channel)
        m_hardware_channel->SetModes(m_modes);
    return *this;
}

CChannelUnitsSettings::~CChannelUnitsSettings() = default;

void CChannelUnitsSettings::SetDefaults()
{
    m_slope = 1.0;
    m_offset = 0.0;
    m_default_title = _("Raw Ch");
    m_title.clear();
    m_label.clear();
    m_units = m_hardware_units;
    m_top = 5.0;
    m_bottom = -5.0;
    m_colour = wxColour(0, 0, 255);
    m_option_names.Clear();
    m_option_names.Add(_("Off"));
    m_option_names.Add(_("Record"));
    m_mode_index = -1;
    m_option_type = 0;
    m_modes.clear();
    m_hardware_channel = nullptr;
    m_chart_function_index = 0;
    m_range_from_data = false;
}

void CChannelUnitsSettings::SetErgDefaults()
{
    SetDefaults();
    m_title = wxS("Clean ERG");
    m_default_title = m_title;
    m_hardware_units = wxString(L"\u00B5V");
    m_units = m_hardware_units;
    m_mode_index = 0;
    m_slope = 1.0;
    m_offset = 0.0;
    m_top = 200.0;
    m_bottom = -100.0;
    m_chart_function_index = 0;
    m_option_names.Clear();
    m_option_names.Add(wxS("Off"));
    m_option_names.Add(wxS("Record"));
    m_option_type = 0;
}

wxString CChannelUnitsSettings::GetTitle() const
{
    return m_title.empty() ? m_default_title : m_title;
}

void CChannelUnitsSettings::SetNormalizationParameters(const std::vector<float>& v)
{
    m_norm_parameters = v;
    NormaliseParameters(m_norm_parameters);
}

wxString CChannelUnitsSettings::GetDescription() const
{
    wxString text = GetTitle() + wxS(" :");
    if (m_mode_index == -1)
        return text + _("Off") + wxS(" \n");
    text += wxString::Format(wxS("Mode %d : slope = %g, offset = %g : "), m_mode_index + 1, m_slope, m_offset);
    if (m_hardware_channel)
    {
        int code = 0;
        m_hardware_channel->GetModeHardwareCode(code);
        text += wxString::Format(wxS("USB_value = % d : "), code);
    }
    return text + m_units + wxS(" \n");
}

void CChannelUnitsSettings::Invert()
{
    m_slope = -m_slope;
    m_offset = -m_offset;
    const double top = m_top;
    m_top = -m_bottom;
    m_bottom = -top;
}

void CChannelUnitsSettings::RescaleRange(double slope, double offset, const wxString& units)
{
    double top = (m_top - m_offset) / m_slope * slope + offset;
    double bottom = (m_bottom - m_offset) / m_slope * slope + offset;
    if (bottom > top)
        std::swap(top, bottom);
    // A slope of 0 (old or new) leaves no range to carry over: the displayed
    // range stays as it was rather than becoming infinite, not a number or flat.
    if (std::isfinite(top) && std::isfinite(bottom) && top > bottom)
    {
        m_top = top;
        m_bottom = bottom;
    }
    m_slope = slope;
    m_offset = offset;
    m_units = units;
}

void CChannelUnitsSettings::SetModes(const std::vector<CChannelMode>& modes, bool apply)
{
    if (&modes != &m_modes)
        m_modes = modes;
    m_option_names.Clear();
    m_option_names.Add(_("Off"));
    for (CChannelMode& mode : m_modes)
    {
        mode.m_name.Trim(false);
        m_option_names.Add(mode.m_name);
    }
    if (apply && m_hardware_channel)
        m_hardware_channel->SetModes(m_modes);
}

int CChannelUnitsSettings::AttachHardwareChannel(CHardwareChannel* channel)
{
    m_hardware_channel = channel;
    if (channel)
    {
        channel->FillOptions(m_option_names, m_option_type, m_modes);
        TakeHardwareUnits(channel->GetModeUnits());
    }
    return 0;
}

void CChannelUnitsSettings::TakeHardwareUnits(const wxString& units)
{
    const bool untouched = m_units == m_hardware_units ||
                           (m_units == DEFAULT_UNITS && m_slope == 1.0 && m_offset == 0.0);
    m_hardware_units = units;
    if (untouched)
        m_units = units;
}

bool CChannelUnitsSettings::TakeModeRange()
{
    float top = 0.0f;
    float bottom = 0.0f;
    if (m_mode_index >= 0 && static_cast<size_t>(m_mode_index) < m_modes.size())
    {
        top = m_modes[static_cast<size_t>(m_mode_index)].m_top;
        bottom = m_modes[static_cast<size_t>(m_mode_index)].m_bottom;
    }
    else if (!m_hardware_channel || m_hardware_channel->GetModeRange(top, bottom) != 0)
        return false;
    // The mode's limits are hardware units; the chart shows the user's units.
    const double first = top * m_slope + m_offset;
    const double second = bottom * m_slope + m_offset;
    if (!std::isfinite(first) || !std::isfinite(second) || first == second)
        return false;
    m_top = std::max(first, second);
    m_bottom = std::min(first, second);
    return true;
}

bool CChannelUnitsSettings::WriteSetting(wxOutputStream& stream)
{
    m_title = LineSafe(m_title);
    return static_cast<const CChannelUnitsSettings&>(*this).WriteSetting(stream);
}

bool CChannelUnitsSettings::WriteSetting(wxOutputStream& stream) const
{
    wxCLocaleTextOutputStream out(stream, wxEOL_NATIVE, wxMBConvStrictUTF8());
    const wxString sep = wxS(": ");
    out << wxS("    GENERAL: ") << LineSafe(m_title) << sep << LineSafe(m_default_title) << sep << LineSafe(m_units) << sep
        << LineSafe(m_hardware_units) << sep << SlopeText(m_slope) << sep << m_offset << sep << m_top << sep
        << m_bottom << sep << static_cast<int32_t>(m_mode_index + 1) << sep << m_chart_function_index << wxS("\n");

    out << wxS("        CHANNEL_COLOR: ") << static_cast<int32_t>(m_colour.Red()) << sep
        << static_cast<int32_t>(m_colour.Green()) << sep << static_cast<int32_t>(m_colour.Blue()) << wxS(":\n");

    out << wxS("        CHANNEL_OPTIONS: ") << static_cast<int32_t>(m_option_names.size()) << sep;
    for (const wxString& name : m_option_names)
        out << LineSafe(name) << sep;
    out << wxS("\n");

    out << wxS("        CHANNEL_OPTION_TYPE: ") << m_option_type << wxS(":\n");

    // Bound to a recorder, the modes go with a mode that converts; unbound (a
    // recording opened without its recorder), the entry writes the modes it
    // holds, those its file gave it, so that a save keeps them.
    if (m_hardware_channel ? m_hardware_channel->GetModeConverterType() > 0 : !m_modes.empty())
        for (const CChannelMode& mode : m_modes)
            mode.WriteSetting(stream);

    if (!m_norm_parameters.empty())
    {
        std::vector<float> five(m_norm_parameters);
        NormaliseParameters(five);
        WriteFloatList(out, wxS("        NORMALIZATION_PARAMETERS: "), five);
    }
    if (!m_norm_micrometer.empty())
        WriteFloatList(out, wxS("        NORMALIZATION_MICROMETER: "), m_norm_micrometer);
    if (!m_norm_force.empty())
        WriteFloatList(out, wxS("        NORMALIZATION_FORCE: "), m_norm_force);

    out << wxS("    END_CHANNEL_SETTING\n");
    return true;
}

bool CChannelUnitsSettings::ReadSetting(wxInputStream& stream)
{
    SetDefaults();
    m_hardware_channel = nullptr;
    m_modes.clear();
    m_norm_micrometer.clear();
    m_norm_force.clear();
    m_norm_parameters.clear();
    m_chart_function_index = 0;

    wxCLocaleTextInputStream in(stream, wxS(" \t"), wxMBConvStrictUTF8());
    // The end of the stream (or a read error) ends the block as its end line would.
    if (!stream.IsOk())
        return true;

    for (;;)
    {
        const wxString line = in.ReadLine();
        wxStringTokenizer tokens(line, wxS(":"), wxTOKEN_DEFAULT);
        const wxString key = tokens.GetNextToken();

        switch (ClassifyLine(key))
        {
        case LineKind::ListEnd:
            return false;
        case LineKind::End:
            return true;
        case LineKind::General:
        {
            m_title = StripLeading(tokens.GetNextToken());
            m_default_title = StripLeading(tokens.GetNextToken());
            if (tokens.HasMoreTokens())
            {
                m_units = StripLeading(tokens.GetNextToken());
                m_hardware_units = StripLeading(tokens.GetNextToken());
            }
            m_mode_index = 0;
            if (tokens.HasMoreTokens())
            {
                m_slope = CLocaleStringToDouble(tokens.GetNextToken(), '.');
                // A zero here is a placeholder: the slope follows it.
                if (m_slope == 0.0 && tokens.HasMoreTokens())
                    m_slope = CLocaleStringToDouble(tokens.GetNextToken(), '.');
            }
            if (tokens.HasMoreTokens())
                m_offset = CLocaleStringToDouble(tokens.GetNextToken(), '.');
            if (tokens.HasMoreTokens())
                m_top = CLocaleStringToDouble(tokens.GetNextToken(), '.');
            if (tokens.HasMoreTokens())
                m_bottom = CLocaleStringToDouble(tokens.GetNextToken(), '.');
            long v = 0;
            if (ReadLong(tokens, v))
                m_mode_index = static_cast<int32_t>(std::clamp<long>(v, 0, INT32_MAX) - 1);
            if (ReadLong(tokens, v))
                m_chart_function_index = std::max<int32_t>(ClampToInt32(v), 0);
            break;
        }
        case LineKind::Color:
        {
            long rgb[3] = {m_colour.Red(), m_colour.Green(), m_colour.Blue()};
            for (long& c : rgb)
                ReadLong(tokens, c);
            m_colour = wxColour(static_cast<unsigned char>(rgb[0] & 0xFF), static_cast<unsigned char>(rgb[1] & 0xFF),
                                static_cast<unsigned char>(rgb[2] & 0xFF));
            break;
        }
        case LineKind::Options:
        {
            long count = 0;
            ReadLong(tokens, count);
            m_option_names.Clear();
            // The count comes from the file: bounded, so a damaged value cannot
            // exhaust memory; names missing from the line are empty.
            count = std::min(count, MAX_OPTION_COUNT);
            for (long i = 0; i < count; ++i)
                m_option_names.Add(tokens.HasMoreTokens() ? StripLeading(tokens.GetNextToken()) : wxString());
            break;
        }
        case LineKind::OptionType:
        {
            long v = 0;
            if (ReadLong(tokens, v))
                m_option_type = ClampToInt32(v);
            break;
        }
        case LineKind::Mode:
        {
            CChannelMode mode;
            if (mode.ReadSetting(line))
                m_modes.push_back(std::move(mode));
            break;
        }
        case LineKind::NormParameters:
            ReadFloatList(tokens, m_norm_parameters);
            NormaliseParameters(m_norm_parameters);
            break;
        case LineKind::NormMicrometer:
            ReadFloatList(tokens, m_norm_micrometer);
            break;
        case LineKind::NormForce:
            ReadFloatList(tokens, m_norm_force);
            break;
        case LineKind::None:
            break;
        }

        if (!stream.IsOk())
            return true;
    }
}
