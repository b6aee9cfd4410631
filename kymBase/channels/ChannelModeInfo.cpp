/*
 * Turns a channel mode into one colon-separated text line and back. WriteSetting and ReadSetting
 * share no field names, only an order: six floats, five integers, units, name, converter code. The
 * two must therefore change together. Reading stops where the tokens run out and leaves the later
 * numbers at the values they had. A mode built from a descriptor keeps the default parameters
 * until SetParameters replaces them.
 */
#include "channels/ChannelModeInfo.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <wx/intl.h>
#include <wx/strconv.h>
#include <wx/tokenzr.h>

#include "channels/UnitsConverter.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"

namespace
{
// The channel block reader recognises mode lines by the shorter prefix CHANNEL_MODE_SETTING, so
// this key must go on starting with it.
const wxString MODE_KEY_V2 = wxS("CHANNEL_MODE_SETTING_v2");

// Reads a decimal integer token into a 32-bit field. The field keeps its value when
// the token is not a decimal integer or lies outside [low, high]; values above
// INT32_MAX (the unsigned form some fields are written in) wrap to the signed field.
void ReadInt32Token(const wxString& token, int32_t& field, long long low, long long high)
{
    // Parsed into a local, so a rejected token cannot disturb the field.
    long value = 0;
    if (!token.ToLong(&value, 10))
        return;
    if (value < low || value > high)
        return;
    field = static_cast<int32_t>(static_cast<uint32_t>(value));
}

constexpr long long SIGNED_LOW = std::numeric_limits<int32_t>::min();
constexpr long long SIGNED_HIGH = std::numeric_limits<int32_t>::max();
constexpr long long UNSIGNED_HIGH = std::numeric_limits<uint32_t>::max();
} // namespace

CChannelMode::CChannelMode() : m_units(_("Volts")), m_name(_("BNC")) {}

CChannelMode::CChannelMode(const ChannelModeInfo& info)
    : m_top(info.m_top),
      m_bottom(info.m_bottom),
      m_unitsHigh(static_cast<float>(info.m_unitsHigh)),
      m_rawHigh(static_cast<float>(info.m_rawHigh)),
      m_unitsLow(static_cast<float>(info.m_unitsLow)),
      m_rawLow(static_cast<float>(info.m_rawLow)),
      m_gainCode(info.m_gainCode),
      m_units(info.m_units),
      m_name(info.m_name),
      m_hardwareCode(info.m_hardwareCode)
{
}

CChannelMode::CChannelMode(float top, float bottom, float unitsHigh, float rawHigh, float unitsLow,
                           float rawLow, int gainCode, const wxString& units, const wxString& name,
                           int hardwareCode)
    : m_top(top),
      m_bottom(bottom),
      m_unitsHigh(unitsHigh),
      m_rawHigh(rawHigh),
      m_unitsLow(unitsLow),
      m_rawLow(rawLow),
      m_gainCode(gainCode),
      m_units(units),
      m_name(name),
      m_hardwareCode(hardwareCode)
{
}

CChannelMode::~CChannelMode() = default;

// For example, (49.9, -0.5, 3) stores 49, 0 and 3.
void CChannelMode::SetParameters(float p1, float p2, int p3)
{
    m_parameter1 = TruncToInt32(p1);
    m_parameter2 = TruncToInt32(p2);
    m_parameter3 = p3;
}

bool CChannelMode::WriteSetting(wxOutputStream& out) const
{
    wxCLocaleTextOutputStream text(out, wxEOL_NATIVE, wxMBConvStrictUTF8());
    const wxString sep = wxS(": ");
    text << wxS("    ") << MODE_KEY_V2 << sep;
    text << m_top << sep << m_bottom << sep << m_unitsHigh << sep << m_rawHigh << sep << m_unitsLow
         << sep << m_rawLow << sep;
    text << m_gainCode << sep << m_parameter1 << sep << m_parameter2 << sep
         << static_cast<uint32_t>(m_hardwareCode) << sep << static_cast<uint32_t>(m_parameter3) << sep;
    // The name and the converter code come last, and the reader finds the code only as the token
    // right after the name.
    text << m_units << sep << m_name << wxS(":") << m_converterCode << wxS(":\n");
    return true;
}

bool CChannelMode::ReadSetting(wxString line)
{
    wxStringTokenizer tokens(line, wxS(":"), wxTOKEN_DEFAULT);
    const wxString key = tokens.GetNextToken();
    // The key token still carries the line's indentation, hence a search rather than a comparison.
    const bool version2 = key.Find(MODE_KEY_V2) != wxNOT_FOUND;

    float* const floats[] = {&m_top, &m_bottom, &m_unitsHigh, &m_rawHigh, &m_unitsLow, &m_rawLow};
    for (float* field : floats)
    {
        if (!tokens.HasMoreTokens())
            break;
        *field = static_cast<float>(CLocaleStringToDouble(tokens.GetNextToken(), wxT('.')));
    }

    struct IntField
    {
        int32_t* field;
        long long high;
    };
    const IntField ints[] = {{&m_gainCode, SIGNED_HIGH},
                             {&m_parameter1, SIGNED_HIGH},
                             {&m_parameter2, SIGNED_HIGH},
                             {&m_hardwareCode, UNSIGNED_HIGH},
                             {&m_parameter3, UNSIGNED_HIGH}};
    // A token is consumed even when its value is rejected, so the fields after it still line up.
    for (const IntField& f : ints)
    {
        if (!tokens.HasMoreTokens())
            break;
        ReadInt32Token(tokens.GetNextToken(), *f.field, SIGNED_LOW, f.high);
    }

    if (tokens.HasMoreTokens())
        m_units = tokens.GetNextToken();
    // Removes the blank that the writer puts after each separator; empty units, written as a lone
    // blank, come back empty.
    m_units.Trim(false);

    // The numbers read so far stay assigned, so after false the object may be half filled; the
    // channel block reader drops such a mode.
    if (!tokens.HasMoreTokens())
        return false;
    m_name = tokens.GetNextToken();
    m_name.Trim(false);
    // Under any other key, a token after the name is ignored and the converter code stays as it
    // was.
    if (version2 && tokens.HasMoreTokens())
        ReadInt32Token(tokens.GetNextToken(), m_converterCode, SIGNED_LOW, SIGNED_HIGH);
    return true;
}
