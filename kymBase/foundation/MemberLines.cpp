/*
 * Parses and writes the values of line-based text records. The parsers work on a copy or an index
 * and set the output argument only after every check has passed, so a caller's default survives a
 * failed parse. The splitters cut one line into fields or tokens, which the parsers can then take
 * one by one. The start time parser builds on the integer parser for its milliseconds.
 */
#include "foundation/MemberLines.h"

#include <cmath>
#include <string>

bool ParseMemberInt(const wxString& text, int32_t& value)
{
    wxString t(text);
    t.Trim(true).Trim(false);
    long v = 0;
    // ToCLong demands that the whole text is a number. Where long has 64 bits it accepts
    // 2147483648, so the range test is what keeps the cast below from changing the value.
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
    // Moves i past a run of digits and returns how many there were; the steps below share i, so
    // their order is the number's grammar.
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
    // Digits on either side of the point are enough: "5." and ".5" pass, "." and "-" do not.
    if (count == 0)
        return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E'))
    {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        // A longer exponent would overflow the parser's 32-bit exponent.
        const size_t expDigits = digits();
        // "1e5" passes, while "1e" and "1e00005" are refused, the latter for its five digits even
        // though its value is small.
        if (expDigits == 0 || expDigits > 4)
            return false;
    }
    if (i != n)
        return false;
    const double v = CLocaleStringToDouble(t, '.');
    // A short exponent can still exceed the range of a double, so the result is tested as well.
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

wxString LineKey(const wxString& line, const wxString& separators)
{
    const size_t end = line.find_first_of(separators);
    // Without a separator the whole line is the key.
    return end == wxString::npos ? line : line.substr(0, end);
}

wxString OneLineField(const wxString& text, const wxString& separators)
{
    wxString safe(text);
    // Characters are replaced one for one, so the text keeps its length.
    for (wxString::iterator it = safe.begin(); it != safe.end(); ++it)
        if (*it == '\r' || *it == '\n' || separators.find(*it) != wxString::npos)
            *it = ' ';
    return safe;
}

void PushBackLine(wxInputStream& stream, const wxString& line)
{
    const wxString text = line + wxS("\n");
    const std::string bytes = text.utf8_string();
    stream.Ungetch(bytes.data(), bytes.size());
    // A last line without line end left the stream at its end; the line put back
    // is still to be read.
    if (stream.GetLastError() == wxSTREAM_EOF)
        stream.Reset();
}

bool ParseLeadingInt(const wxString& text, int32_t& value, size_t pos)
{
    const size_t n = text.length();
    while (pos < n && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < n && (text[pos] == '+' || text[pos] == '-'))
        negative = text[pos++] == '-';
    auto digit = [&](size_t i) { return i < n && text[i] >= '0' && text[i] <= '9'; };
    if (!digit(pos))
        return false;
    int64_t v = 0;
    for (; digit(pos); ++pos)
    {
        v = v * 10 + (text[pos].GetValue() - '0');
        // Tested after each digit, so v stays small enough that the next multiplication cannot
        // overflow, however long the digit run. One above INT32_MAX is let through for
        // -2147483648; the same digits without the minus fail the range test after the loop.
        if (v > static_cast<int64_t>(INT32_MAX) + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Fields are cut from the characters in place: one copy per field, however long the line.
std::vector<wxString> SplitFields(const wxString& line, wxUniChar separator)
{
    std::vector<wxString> fields;
    const wchar_t* text = line.wc_str(); // the string's own characters: no copy
    const size_t n = line.length();
    const auto cut = static_cast<wchar_t>(separator.GetValue());
    size_t start = 0;
    for (size_t i = 0; i < n; ++i)
        if (text[i] == cut)
        {
            fields.emplace_back(text + start, i - start);
            start = i + 1;
        }
    // With ',' as separator, "a,,b," gives "a", "" and "b": start then equals n, so nothing
    // follows the last comma. An empty line gives no fields.
    if (start < n)
        fields.emplace_back(text + start, n - start);
    return fields;
}

std::vector<wxString> SplitTokens(const wxString& line, const wxString& separators)
{
    std::vector<wxString> tokens;
    const wchar_t* text = line.wc_str(); // the string's own characters: no copy
    const size_t n = line.length();
    const std::wstring cuts = separators.ToStdWstring();
    size_t start = 0;
    // Runs one step past the last character so that the end of the line closes the last token; i
    // == n is tested first, before text[i] is looked up. With "; " as separators, ";a; b" gives
    // "a" and "b".
    for (size_t i = 0; i <= n; ++i)
        if (i == n || cuts.find(text[i]) != std::wstring::npos)
        {
            if (i > start)
                tokens.emplace_back(text + start, i - start);
            start = i + 1;
        }
    return tokens;
}

bool ParseMemberStartTime(const wxString& date, const wxString& timeOfDay, const wxString& milliseconds,
                          wxDateTime& time)
{
    const wxString text = wxString(date).Strip(wxString::both) + " " + wxString(timeOfDay).Strip(wxString::both);
    wxDateTime parsed;
    wxString::const_iterator end;
    // The end check refuses text left over after the seconds.
    if (!parsed.ParseFormat(text, "%Y-%m-%d %H:%M:%S", &end) || end != text.end())
        return false;
    int32_t ms = 0;
    // Milliseconds of "250" add a quarter second; "", "-1" or "1000" are ignored and the time
    // still counts as parsed, to the whole second.
    if (ParseMemberInt(milliseconds, ms) && ms >= 0 && ms <= 999)
        parsed += wxTimeSpan::Milliseconds(ms);
    time = parsed;
    return true;
}
