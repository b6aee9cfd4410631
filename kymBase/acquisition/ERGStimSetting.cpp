#include "acquisition/ERGStimSetting.h"

#include <wx/stream.h>

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

namespace
{
const wxString ERG_STIM_SEPARATORS = wxS("\t");
const wxString KEY_BEGIN = wxS("BEGIN_ERG_STIM_SETTING");
const wxString KEY_END = wxS("END_ERG_STIM_SETTING");
const wxString KEY_LED = wxS("ERG_LED");
const wxString KEY_SPECIES = wxS("ERG_SPECIES");
const wxString KEY_TYPE = wxS("ERG_TYPE");
const wxString KEY_SPOTSIZE = wxS("ERG_SPOTSIZE");
const wxString KEY_EYE = wxS("ERG_OD_OS_TYPE");
const wxString KEY_HEATER = wxS("ERG_HEATER_TEMP");
const wxString KEY_VERSION = wxS("ERG_STIM_VERSION");

void IntValue(const std::vector<wxString>& values, size_t n, int32_t& value)
{
    if (n < values.size())
        ParseMemberInt(values[n], value);
}

void FloatValue(const std::vector<wxString>& values, size_t n, float& value)
{
    double d = 0.0;
    if (n < values.size() && ParseMemberDouble(values[n], d))
        value = static_cast<float>(d);
}
} // namespace

bool ERGStimSetting::WriteSetting(wxOutputStream& stream) const
{
    if (!stream.IsOk())
        return false;
    wxCLocaleTextOutputStream out(stream);
    out << "BEGIN_ERG_STIM_SETTING " << endl;
    for (int k = 0; k < LIGHT_COUNT; ++k)
    {
        out << "  ERG_LED: \t" << m_on[k] << "\t";
        out.WriteDouble(m_amplitude[k]);
        out << "\t";
        out.WriteDouble(m_width_ms[k]);
        out << "\t";
        out.WriteDouble(m_delay_ms[k]);
        out << "\t" << m_background[k] << endl;
    }
    out << "  ERG_SPECIES: \t" << m_species << endl;
    out << "  ERG_TYPE: \t" << m_type << endl;
    out << "  ERG_SPOTSIZE: \t" << m_spot_size << endl;
    out << "  ERG_OD_OS_TYPE: \t" << m_eye << endl;
    out << "  ERG_HEATER_TEMP: \t" << m_heater_temp << endl;
    out << "  ERG_STIM_VERSION: \t" << BLOCK_VERSION << endl;
    out << "END_ERG_STIM_SETTING " << endl;
    return stream.IsOk();
}

bool ERGStimSetting::ReadSetting(wxInputStream& stream)
{
    wxCLocaleTextInputStream text(stream, ERG_STIM_SEPARATORS);
    return ReadSetting(text);
}

bool ERGStimSetting::ReadSetting(wxCLocaleTextInputStream& text)
{
    wxInputStream& stream = text.GetInputStream();
    int led = 0;
    for (;;)
    {
        const wxString line = text.ReadLine();
        if (line.empty() && stream.Eof())
            return false;
        const wxString key = LineKey(line, ERG_STIM_SEPARATORS);
        if (key.Contains(KEY_END))
            return true;
        if (key.Contains(wxS("END_")))
        {
            // The enclosing block ended without this block's end line.
            PushBackLine(stream, line);
            return false;
        }
        const std::vector<wxString> tokens = SplitTokens(line, ERG_STIM_SEPARATORS);
        const std::vector<wxString> values(tokens.begin() + (tokens.empty() ? 0 : 1), tokens.end());
        if (key.Contains(KEY_BEGIN))
            led = 0;
        else if (key.Contains(KEY_LED))
        {
            if (led < LIGHT_COUNT)
            {
                IntValue(values, 0, m_on[led]);
                FloatValue(values, 1, m_amplitude[led]);
                FloatValue(values, 2, m_width_ms[led]);
                FloatValue(values, 3, m_delay_ms[led]);
                IntValue(values, 4, m_background[led]);
            }
            ++led;
        }
        else if (key.Contains(KEY_SPECIES))
            IntValue(values, 0, m_species);
        else if (key.Contains(KEY_TYPE))
            IntValue(values, 0, m_type);
        else if (key.Contains(KEY_SPOTSIZE))
            IntValue(values, 0, m_spot_size);
        else if (key.Contains(KEY_EYE))
            IntValue(values, 0, m_eye);
        else if (key.Contains(KEY_HEATER))
            IntValue(values, 0, m_heater_temp);
        // ERG_STIM_VERSION and unknown lines: nothing to take.
    }
}

bool ERGStimSetting::operator==(const ERGStimSetting& o) const
{
    for (int k = 0; k < LIGHT_COUNT; ++k)
        if (m_on[k] != o.m_on[k] || m_amplitude[k] != o.m_amplitude[k] || m_width_ms[k] != o.m_width_ms[k] ||
            m_delay_ms[k] != o.m_delay_ms[k] || m_background[k] != o.m_background[k])
            return false;
    return m_species == o.m_species && m_type == o.m_type && m_reserved == o.m_reserved && m_eye == o.m_eye &&
           m_spot_size == o.m_spot_size && m_heater_temp == o.m_heater_temp && m_sweep_delay == o.m_sweep_delay &&
           m_num_sweeps == o.m_num_sweeps;
}
