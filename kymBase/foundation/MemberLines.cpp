#include "foundation/MemberLines.h"

#include <cmath>

bool ParseMemberInt(const wxString& text, int32_t& value)
{
    wxString t(text);
    t.Trim(true).Trim(false);
    long v = 0;
    if (t.empty() || !t.ToCLong(&v, 10) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool ParseMemberDouble(const wxString& text, double& value)
{
    wxString t(text);
    t.Trim(true).Trim(false);
    // Checked by hand: the locale-independent parser stops quietly at a bad character.
    size_t i = 0;
    const size_t n = t.length();
    auto digits = [&]() {
        size_t start = i;
        while (i < n && t[i] >= '0' && t[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    size_t count = digits();
    if (i < n && t[i] == '.')
    {
        ++i;
        count += digits();
    }
    if (count == 0)
        return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E'))
    {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        // A longer exponent would overflow the parser's 32-bit exponent.
        const size_t expDigits = digits();
        if (expDigits == 0 || expDigits > 4)
            return false;
    }
    if (i != n)
        return false;
    const double v = CLocaleStringToDouble(t, '.');
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}
