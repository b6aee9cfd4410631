#include "analysis/BPMarkValues.h"

#include "analysis/BPParameters.h"
#include "foundation/CLocaleTextInputStream.h"

#include <wx/intl.h>

#include <charconv>
#include <cmath>
#include <string>

std::optional<double> ReadLeadingNumber(const wxString& text)
{
    const std::string s = text.ToStdString(wxConvUTF8);
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r' || s[i] == '\f' ||
                            s[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    // Only a digit or a point may follow: from_chars would also take "inf" and "nan".
    if (i >= s.size() || !(std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.'))
        return std::nullopt;
    double value = 0.0;
    const auto [end, error] = std::from_chars(s.data() + i, s.data() + s.size(), value, std::chars_format::general);
    if (error != std::errc() || end == s.data() + i || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

namespace
{
// The text from `skip` characters after the key's position up to the first
// `terminator` after that point, or to the end.
wxString ValueText(const wxString& label, size_t keyAt, size_t skip, const wxString& terminator)
{
    const size_t from = keyAt + skip;
    if (from >= label.length())
        return wxString();
    const size_t to = label.find(terminator, from);
    return label.Mid(from, to == wxString::npos ? wxString::npos : to - from);
}
} // namespace

void ReadBPMarkValues(const wxString& label, std::vector<double>& row)
{
    if (row.size() < BPMarkText || label.empty())
        return;
    const wxString degree = wxString(wxUniChar(0xB0)) + "C";

    // Values are read from right after the key: both readers skip the blank that
    // usually follows it, and a number written without one keeps its first digit.
    const wxString baroKey = "Baro.P.=";
    if (const size_t at = label.find(baroKey); at != wxString::npos)
        if (auto v = ReadLeadingNumber(ValueText(label, at, baroKey.length(), _("mmHg"))))
            row[BPMarkBarometric] = *v;
    const wxString roomKey = _("Temp.=");
    if (const size_t at = label.find(roomKey); at != wxString::npos)
        if (auto v = ReadLeadingNumber(ValueText(label, at, roomKey.length(), degree + ":")))
            row[BPMarkTemperature1] = *v;

    for (size_t k = 1; k <= BPMarkSensorCount; ++k)
    {
        const wxString act = wxString::Format("Act%zu=", k);
        if (const size_t at = label.find(act); at != wxString::npos)
            row[BPMarkActivity1 + k - 1] = CLocaleStringToDouble(ValueText(label, at, act.length(), "#"), '.');
        const wxString temp = wxString::Format("Temp%zu=", k);
        if (const size_t at = label.find(temp); at != wxString::npos)
            row[BPMarkTemperature1 + k - 1] =
                CLocaleStringToDouble(ValueText(label, at, temp.length(), degree), '.');
    }
}
