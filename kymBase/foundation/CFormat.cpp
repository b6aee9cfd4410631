/*
 * Converts numbers to text and back with "." as the decimal mark, whatever locale the user has
 * set. The printf-style and strtod calls work through one shared C locale object, while
 * fixed-decimal output uses std::to_chars, which consults no locale. Sampling rates take the
 * printf route and are then trimmed.
 */
#include "foundation/CFormat.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string_view>
#include <vector>

namespace
{
locale_t CLocale()
{
    // Made once, never freed: it lives as long as the process.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}
} // namespace

wxString FormatCLocale(const char* format, ...)
{
    // uselocale affects the calling thread only, and the previous locale must be put back before
    // returning. If no C locale could be made, the current one stays in force.
    const locale_t c = CLocale();
    const locale_t previous = c ? uselocale(c) : static_cast<locale_t>(nullptr);

    char small[256];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // The count excludes the closing NUL, so 255 characters still fit and 256 need the second
    // pass, which reads the copied arguments because this call uses up args.
    const int needed = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);

    wxString text;
    if (needed >= 0 && static_cast<size_t>(needed) < sizeof small)
        text = wxString::FromUTF8(small, static_cast<size_t>(needed));
    else if (needed >= 0)
    {
        std::vector<char> big(static_cast<size_t>(needed) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        text = wxString::FromUTF8(big.data(), static_cast<size_t>(needed));
    }
    va_end(copy);

    if (c)
        uselocale(previous);
    return text;
}

wxString FormatFixedCLocale(double value, int decimals)
{
    if (!std::isfinite(value))
        return wxString();
    // Enough for the largest double: a sign, 309 digits, the point and 15 decimals make 326.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, std::clamp(decimals, 0, 15));
    if (result.ec != std::errc())
        return wxString();
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    // A minus before nothing but zeros reads as a value below zero that is not there.
    if (text.size() > 1 && text.front() == '-' && text.find_first_not_of("0.", 1) == std::string_view::npos)
        text.remove_prefix(1);
    return wxString::FromAscii(text.data(), text.size());
}

wxString FormatSamplingRate(double rate)
{
    wxString text = FormatCLocale("%.3f", rate);
    // Only zeros behind a point may go: "100.000" becomes "100", never "1".
    if (text.Contains(wxT(".")))
    {
        while (text.EndsWith(wxT("0")))
            text.RemoveLast();
        if (text.EndsWith(wxT(".")))
            text.RemoveLast();
    }
    return text;
}

double ReadLeadingNumberCLocale(const wxString& text)
{
    const locale_t c = CLocale();
    if (!c)
        return 0.0;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const double value = strtod_l(utf8.data(), nullptr, c);
    return std::isfinite(value) ? value : 0.0;
}
