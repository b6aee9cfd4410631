// Locale-free numbers and durations of macro steps.
#include "macros/MacroNumbers.h"

#include <wx/intl.h>

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

namespace
{
std::string Leading(const wxString& text, bool& negative)
{
    std::string s = text.ToStdString(wxConvUTF8);
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
        ++i;
    negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
    {
        negative = s[i] == '-';
        ++i;
    }
    return s.substr(i);
}

}   // namespace

wxString FormatMacroShort(double value)
{
    if (std::isnan(value))
        return wxT("nan");
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return wxString::FromUTF8(buffer, static_cast<size_t>(r.ptr - buffer));
}

int32_t ParseMacroInt(const wxString& text)
{
    bool negative = false;
    const std::string s = Leading(text, negative);
    long long value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    if (r.ec == std::errc::result_out_of_range)
        value = LLONG_MAX;
    else if (r.ec != std::errc())
        return 0;
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

double ParseMacroReal(const wxString& text)
{
    bool negative = false;
    const std::string s = Leading(text, negative);
    double value = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
    if (r.ec != std::errc() || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
}

bool ParseWholeMacroInt(const wxString& text, int32_t& value)
{
    long parsed = 0;
    wxString t = text;
    t.Trim(true).Trim(false);
    if (t.empty() || !t.ToCLong(&parsed, 10) || parsed > INT32_MAX || parsed < INT32_MIN)
        return false;
    value = static_cast<int32_t>(parsed);
    return true;
}

wxString FormatMacroInt(int32_t value)
{
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return wxString::FromUTF8(buffer, static_cast<size_t>(r.ptr - buffer));
}

wxString FormatMacroReal(double value)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 16);
    return wxString::FromUTF8(buffer, static_cast<size_t>(r.ptr - buffer));
}

wxString FormatMacroDuration(double s)
{
    // A time that is no number (a damaged file) shows as none; minutes and
    // hours are counted in double precision, so that no time overflows them.
    if (!std::isfinite(s))
        s = 0;
    if (s < 1)
    {
        const double ms = std::clamp(std::round(s * 1000), double(INT32_MIN), double(INT32_MAX));
        return wxString::Format(wxT("%d "), static_cast<int>(ms)) + _("ms");
    }
    if (s < 60)
        return FormatMacroShort(s) + wxT(" s");
    const double rest = std::fmod(s, 60.0);
    const double m = (s - rest) / 60;
    const float seconds = static_cast<float>(rest);
    if (s < 3600)
        return wxString::Format(wxT("%02.0f:"), m) + FormatMacroShort(seconds);
    const double minutes = std::fmod(m, 60.0);
    return wxString::Format(wxT("%02.0f:%02.0f:"), (m - minutes) / 60, minutes) + FormatMacroShort(seconds);
}

double ParseMacroDuration(const wxString& text)
{
    const int p = text.Find(_("s"));
    if (p < 1)
    {
        const int last = text.Find(wxT(':'), true);
        double seconds = ParseMacroReal(last == wxNOT_FOUND ? text : text.Mid(static_cast<size_t>(last) + 1));
        if (last != wxNOT_FOUND)
        {
            const wxString before = text.Left(static_cast<size_t>(last));
            if (!before.empty())
            {
                const int second = before.Find(wxT(':'), true);
                seconds += 60.0 * ParseMacroInt(second == wxNOT_FOUND ? before : before.Mid(static_cast<size_t>(second) + 1));
                if (second != wxNOT_FOUND)
                {
                    const wxString hours = before.Left(static_cast<size_t>(second));
                    if (!hours.empty())
                        seconds += 3600.0 * ParseMacroInt(hours);
                }
            }
        }
        return seconds;
    }
    const int q = text.Find(_("ms"));
    if (q < 1)
        return ParseMacroReal(text.Left(static_cast<size_t>(p)));
    return ParseMacroReal(text.Left(static_cast<size_t>(q))) / 1000.0;
}

float ParseMacroStepDuration(const wxString& text)
{
    return static_cast<float>(std::clamp(ParseMacroDuration(text), double(-FLT_MAX), double(FLT_MAX)));
}
