/*
 * Holds the marks placed on recorded samples: builds and edits them, finds and matches them by
 * text, draws numbers out of their wording and stores each one as a line of text. Text from
 * callers passes through CleanText, which keeps the separator and line breaks out, so Write can
 * put one mark on one line and ReadSeparated can split it again. Reading a list runs from
 * ReadMarks through Read, which resets the mark, picks one of two line forms and then settles
 * width, position, identifier and block. The identifier counter and the image-mark switch are
 * atomics shared by all marks.
 */
#include "channels/Mark.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The last identifier handed out; NextId gives the value after it.
std::atomic<int32_t> CMark::s_counter{0};
std::atomic<bool> CMark::s_image_marks_shown{true};

namespace
{
// ASCII digits only, so the result does not depend on the locale.
bool IsDigit(wxUniChar c) { return c >= '0' && c <= '9'; }
bool IsBlank(wxUniChar c) { return c == ' ' || c == '\t'; }

// The decimal number ('.' separator) with which text[pos..end) begins, blanks skipped.
// Returns false when none begins there; `exact` tells whether nothing else follows it.
bool LeadingDouble(const wxString& text, size_t pos, size_t end, double& value, bool& exact)
{
    end = std::min(end, text.length());
    while (pos < end && IsBlank(text[pos]))
        ++pos;
    size_t i = pos;
    if (i < end && (text[i] == '+' || text[i] == '-'))
        ++i;
    // Digits on both sides of the point count together, so ".5" and "5." are numbers while a lone
    // "." or "-" is not.
    size_t digits = 0;
    for (; i < end && IsDigit(text[i]); ++i)
        ++digits;
    if (i < end && text[i] == '.')
        for (++i; i < end && IsDigit(text[i]); ++i)
            ++digits;
    if (digits == 0)
        return false;
    // The exponent is taken only when one to four digits follow it. Otherwise the number ends
    // before the "e": "3em" gives 3 with exact false.
    if (i + 1 < end && (text[i] == 'e' || text[i] == 'E'))
    {
        size_t j = i + 1;
        if (j < end && (text[j] == '+' || text[j] == '-'))
            ++j;
        size_t expDigits = 0;
        for (; j < end && IsDigit(text[j]); ++j)
            ++expDigits;
        if (expDigits > 0 && expDigits <= 4)
            i = j;
    }
    // The scan has fixed the extent, so the conversion sees just the number's own characters; a
    // result too large for a double is refused here.
    const double v = CLocaleStringToDouble(text.Mid(pos, i - pos), '.');
    if (!std::isfinite(v))
        return false;
    value = v;
    exact = i == end;
    return true;
}

wxString Trimmed(const wxString& s)
{
    wxString t(s);
    return t.Trim(true).Trim(false);
}

// The header line: no separator, and its second column's name after the first character.
bool IsHeaderLine(const wxString& line)
{
    return line.Find(MARK_FIELD_SEPARATOR) == wxNOT_FOUND && line.find("BlockNumber", 1) != wxString::npos;
}

// A stored position: an empty field or one that is not a finite number gives 0.
double PositionValue(const wxString& field)
{
    const double v = CLocaleStringToDouble(field, '.');
    return std::isfinite(v) ? v : 0.0;
}
}

CMark::CMark() = default;

// A channel of 0 or more is used as given and a caret then stays in the text. A negative one lets
// the text name the channel: "Start^A3" becomes text "Start" on channel 2.
CMark::CMark(const wxString& text, int32_t block, int32_t index, int32_t channel, bool newId, int32_t kind)
{
    wxString value = CleanText(text);
    // 64 bits wide, so that adding an offset to a huge parsed number cannot overflow before the
    // range check.
    int64_t chosen = channel;
    if (channel < 0)
    {
        // "Text^A3": the suffix names the channel and is cut from the text.
        const int caret = value.Find('^');
        // A caret that ends the text names nothing and stays part of it.
        if (caret != wxNOT_FOUND && static_cast<size_t>(caret) + 1 < value.length())
        {
            int32_t n = -1;
            if (!ParseLeadingInt(value, n, caret + 2))
                n = -1;
            switch (static_cast<wchar_t>(value[caret + 1].GetValue()))
            {
            case L'A': chosen = int64_t{n} - 1; break;
            case L'C': chosen = int64_t{n} + 127; break;
            case L'D': chosen = int64_t{n} + 95; break;
            case L'S': chosen = int64_t{n} + 64; break;
            default: break;
            }
            // The cut happens for an unknown letter too; the channel then stays negative and ends
            // as -1.
            value.Truncate(caret);
        }
    }
    m_block_number = block;
    m_datapoint_index = m_display_index = index;
    // Channels index the 256-entry tables: anything else is no channel.
    m_channel = (chosen >= 0 && chosen < 256) ? static_cast<int32_t>(chosen) : -1;
    // A mark without a channel has position -1; Read and UpdateFromTimeEntry keep the same rule.
    m_position = m_channel >= 0 ? 0.5 : -1.0;
    m_mark_value = value;
    m_width = static_cast<int32_t>(value.length());
    // Without newId the mark carries the latest identifier given out, and the counter does not
    // move.
    m_mark_id = newId ? NextId() : GetCounter();
    m_kind = kind;
}

// Gives the state of a mark that lies nowhere: index, block, channel and identifier are -1, and
// the width fits the placeholder text.
void CMark::Reset()
{
    m_display_index = m_datapoint_index = m_block_number = m_channel = -1;
    m_position = -1.0;
    m_mark_value = "Mark";
    m_width = 4;
    m_kind = m_colour_index = m_extra_value = 0;
    m_mark_id = -1;
}

int32_t CMark::GetCounter() { return s_counter.load(std::memory_order_acquire); }

void CMark::SetCounter(int32_t value) { s_counter.store(value, std::memory_order_release); }

int32_t CMark::NextId()
{
    // Wraps to 1 rather than overflowing into negative identifiers.
    int32_t current = s_counter.load(std::memory_order_acquire);
    int32_t next;
    // When another thread moves the counter first, the failed exchange reloads current and next is
    // worked out again, so two callers don't get the same value.
    do
        next = current == INT32_MAX ? 1 : current + 1;
    while (!s_counter.compare_exchange_weak(current, next, std::memory_order_acq_rel));
    return next;
}

bool CMark::GetImageMarksShown() { return s_image_marks_shown.load(std::memory_order_acquire); }

void CMark::SetImageMarksShown(bool shown) { s_image_marks_shown.store(shown, std::memory_order_release); }

// Each offending character becomes one blank, so the length, and any width taken from it, stays
// the same.
wxString CMark::CleanText(const wxString& text)
{
    wxString clean(text);
    for (auto it = clean.begin(); it != clean.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == MARK_FIELD_SEPARATOR || c == '\r' || c == '\n')
            *it = ' ';
    }
    return clean;
}

void CMark::SetText(const wxString& text)
{
    m_mark_value = CleanText(text);
    m_width = static_cast<int32_t>(m_mark_value.length());
}

void CMark::AppendText(const wxString& text)
{
    if (!text.empty())
        m_mark_value += "; " + CleanText(text);
}

void CMark::SetChannel(int32_t channel) { m_channel = (channel >= 0 && channel < 256) ? channel : -1; }

// A negative block means the mark's own block. With start 1000, a mark at 1250 shows at 250; one
// in another block gets -1.
void CMark::UpdateDisplayIndex(int32_t start, int32_t block)
{
    if (block < 0 || block == m_block_number)
    {
        // Widened before subtracting, as a negative start could push the difference past 32 bits;
        // the result is then clamped.
        const int64_t index = static_cast<int64_t>(m_datapoint_index) - start;
        m_display_index = static_cast<int32_t>(std::clamp<int64_t>(index, INT32_MIN, INT32_MAX));
    }
    else
        m_display_index = -1;
}

// Width 0 hides a mark whatever its kind. Kinds from MARK_KIND_IMAGE_FIRST upwards also depend on
// the shared switch.
bool CMark::IsVisible(int32_t width, int32_t kind)
{
    if (width == 0 || kind == MARK_KIND_HIDDEN || kind == MARK_KIND_RANGE_START || kind == MARK_KIND_RANGE_END)
        return false;
    return kind < MARK_KIND_IMAGE_FIRST || GetImageMarksShown();
}

bool CMark::IsVisible() const { return IsVisible(m_width, m_kind); }

int32_t CMark::GetDisplayText(wxString& out) const
{
    // The width may be negative: its magnitude limits the characters copied, while the caller gets
    // it back with its sign. Widening first keeps the magnitude of INT32_MIN representable.
    const int64_t count = std::llabs(static_cast<int64_t>(m_width));
    out = m_mark_value.Left(static_cast<size_t>(std::min<int64_t>(count, m_mark_value.length())));
    return m_width;
}

// The range is half open: a mark at from is included, one at to is not, so adjoining ranges don't
// repeat a label.
bool CMark::AppendLabelIfInRange(int32_t from, int32_t to, wxString& out, const wxString& separator) const
{
    if (m_kind == MARK_KIND_HIDDEN || m_datapoint_index < from || m_datapoint_index >= to)
        return false;
    out += m_mark_value;
    out += separator;
    return true;
}

// Only a mark strictly after the given index counts, so passing the last hit back in moves the
// search on. On -1 the two outputs are untouched.
int32_t CMark::FindAfter(int32_t after, const wxString& text, wxString& foundText, int32_t& channel, bool exact) const
{
    if (m_datapoint_index <= after)
        return -1;
    const bool found = exact ? m_mark_value == text : m_mark_value.Find(text) != wxNOT_FOUND;
    if (!found)
        return -1;
    foundText = m_mark_value;
    channel = m_channel;
    return m_datapoint_index;
}

bool CMark::MatchesPattern(const wxString& pattern) const
{
    // Iterative wildcard match with one back-tracking point: linear in practice and
    // no recursion depth to exhaust on long texts.
    const std::wstring text = m_mark_value.ToStdWstring();
    const std::wstring pat = pattern.ToStdWstring();
    size_t t = 0, p = 0;
    size_t starPat = std::wstring::npos, starText = 0;
    while (t < text.size())
    {
        if (p < pat.size() && (pat[p] == L'?' || pat[p] == text[t]))
        {
            ++t;
            ++p;
        }
        else if (p < pat.size() && pat[p] == L'*')
        {
            starPat = p++;
            starText = t;
        }
        else if (starPat != std::wstring::npos)
        {
            // On a mismatch the last star swallows one more character and matching resumes behind
            // it. For "a*c" on "abcc" the star takes "b", then "bc", and the final "c" matches.
            p = starPat + 1;
            t = ++starText;
        }
        else
            return false;
    }
    // The text is used up; stars left in the pattern can stand for nothing, anything else means no
    // match.
    while (p < pat.size() && pat[p] == L'*')
        ++p;
    return p == pat.size();
}

// The sample index goes out separately, and the entry's date is left invalid here.
void CMark::ToTimeEntry(MarkTimeEntry& entry, int32_t& index) const
{
    index = m_datapoint_index;
    entry.m_mark_value = m_mark_value;
    entry.m_channel = m_channel;
    entry.m_width = m_width;
    entry.m_date_time = wxDateTime();
    entry.m_mark_id = m_mark_id;
    entry.m_kind = m_kind;
    entry.m_colour_index = m_colour_index;
    entry.m_extra_value = m_extra_value;
    entry.m_extra_text = m_extra_text;
}

// The identifier ties the entry to its mark; an entry of another mark changes nothing. Block and
// sample index are not touched.
bool CMark::UpdateFromTimeEntry(const MarkTimeEntry& entry)
{
    if (entry.m_mark_id != m_mark_id)
        return false;
    // The entry was edited in a dialog: its texts enter the mark like any other text.
    m_mark_value = CleanText(entry.m_mark_value);
    SetChannel(entry.m_channel);
    m_width = entry.m_width;
    m_kind = entry.m_kind;
    m_colour_index = entry.m_colour_index;
    m_extra_value = entry.m_extra_value;
    m_extra_text = CleanText(entry.m_extra_text);
    if (m_channel < 0)
        m_position = -1.0;
    return true;
}

double CMark::GetLactateValue() const
{
    if (m_mark_value.Find(wxGetTranslation("Lactate")) == wxNOT_FOUND)
        return -1.0;
    const wxArrayString words = wxStringTokenize(m_mark_value, " ", wxTOKEN_STRTOK);
    // "Lactate 2 4.5" (a stage number first) or "Lactate = 4.5": the value is the third
    // word, unless the first word is itself an integer.
    bool integer = false;
    if (!words.empty())
    {
        const wxString& w = words[0];
        size_t i = (!w.empty() && (w[0] == '+' || w[0] == '-')) ? 1 : 0;
        integer = i < w.length();
        for (; i < w.length() && integer; ++i)
            integer = IsDigit(w[i]);
    }
    // "Lactate = 4.5" reads word 2, while "3 4.5 Lactate" begins with an integer and reads word 1;
    // both give 4.5.
    const size_t at = integer ? 1 : 2;
    if (at >= words.size())
        return -1.0;
    double value = -1.0;
    bool exact = false;
    const wxString& word = words[at];
    if (!word.empty() && !IsBlank(word[0]) && LeadingDouble(word, 0, word.length(), value, exact))
        return value;
    return -1.0;
}

// Looks at two places after the keyword, and a number in the second wins over one in the first.
// With the key "power", "power = 250" finds none at "=" and then 250, "power 200 W" keeps 200, and
// "power 200 250" gives 250.
double CMark::GetPowerValue() const
{
    const wxString key = wxGetTranslation("power");
    const int found = m_mark_value.Find(key);
    if (found == wxNOT_FOUND)
        return -1.0;
    const size_t n = m_mark_value.length();
    const size_t d = static_cast<size_t>(found) + key.length() + 1;  // the key and one separator
    double remembered = -1.0;
    double value = 0.0;
    bool exact = false;
    if (d <= n && LeadingDouble(m_mark_value, d, n, value, exact))
    {
        if (exact)
            return value;
        remembered = value;
    }
    if (d >= n)
        return remembered;
    // Steps over the first word after the key; without a blank and a further word, what was
    // remembered stands.
    size_t e = d;
    while (e < n && !IsBlank(m_mark_value[e]))
        ++e;
    if (e >= n || e == d)
        return remembered;
    size_t stop = e + 1;
    while (stop < n && !IsBlank(m_mark_value[stop]))
        ++stop;
    if (LeadingDouble(m_mark_value, e, stop, value, exact))
        remembered = value;
    return remembered;
}

// Orders by block first, then by sample; marks at the same place compare as equal, as a sort's
// strict ordering needs.
bool CompareMarks(const CMark& a, const CMark& b)
{
    if (a.GetBlockNumber() != b.GetBlockNumber())
        return a.GetBlockNumber() < b.GetBlockNumber();
    return a.GetDatapointIndex() < b.GetDatapointIndex();
}

void CMark::WriteHeader(wxCLocaleTextOutputStream& out)
{
    out << "MarkValue,\tBlockNumber,\tDatapointIndex,\tChannel,\tPosition,\tWidth,\n";
}

bool CMark::Write(wxCLocaleTextOutputStream& out, int32_t offset, int32_t step) const
{
    // A mark before the offset lies outside what is written; truncating division alone
    // would move one just before it onto the first sample.
    if (step < 1 || m_datapoint_index < offset)
        return false;
    // The index is rewritten for the output's own sampling: with offset 100 and step 4, sample 110
    // becomes (110 - 100) / 4 = 2.
    const int64_t index = (static_cast<int64_t>(m_datapoint_index) - offset) / step;
    const wxString gs(MARK_FIELD_SEPARATOR);
    // Texts are clean by construction, so each mark is exactly one line.
    out << m_mark_value << gs << m_block_number << gs << static_cast<int32_t>(index) << gs << m_channel << gs;
    out.WriteDouble(m_position);
    // ReadSeparated finds these fields by position, so their order must change in both places
    // together.
    out << gs << m_width << gs << m_kind << gs << m_colour_index << gs << m_extra_value << gs << m_extra_text << gs
        << "\n";
    return true;
}

bool CMark::ReadSeparated(const wxString& line)
{
    const wxArrayString f = wxStringTokenize(line, wxString(MARK_FIELD_SEPARATOR), wxTOKEN_RET_EMPTY_ALL);
    if (f.size() < 4)
        return false;
    m_mark_value = Trimmed(f[0]);
    // The block field must be filled, but its value is not used: Read assigns the block its caller
    // names.
    const wxString block = Trimmed(f[1]), index = Trimmed(f[2]), channel = Trimmed(f[3]);
    if (block.empty() || index.empty() || channel.empty())
        return false;
    // The index places the mark in the block's sample stores: it must be a real sample.
    if (!ParseLeadingInt(index, m_datapoint_index) || m_datapoint_index < 0)
        return false;
    int32_t value = -1;
    if (ParseLeadingInt(channel, value))
        SetChannel(value);
    if (f.size() > 4 && !Trimmed(f[4]).empty())
        m_position = PositionValue(Trimmed(f[4]));
    const wxString width = f.size() > 5 ? Trimmed(f[5]) : wxString();
    // -1 stands for "no width given"; Read replaces it with the text's length.
    if (width.empty() || !ParseLeadingInt(width, m_width))
        m_width = -1;
    int32_t* const optional[] = {&m_kind, &m_colour_index, &m_extra_value};
    // A line that ends early keeps the zeros from Reset for the fields it lacks.
    for (size_t i = 0; i < 3 && 6 + i < f.size(); ++i)
        ParseLeadingInt(Trimmed(f[6 + i]), *optional[i]);
    if (f.size() > 9)
        m_extra_text = CleanText(f[9]);
    return true;
}

bool CMark::ReadCommaForm(const wxString& line)
{
    const wxArrayString f = wxStringTokenize(line, ",", wxTOKEN_RET_EMPTY_ALL);
    const size_t n = f.size();
    // The text may hold commas: the last five fields are the numbers.
    size_t k = 1;
    m_mark_value = f.empty() ? wxString() : f[0];
    // With "a,b,1,200,3,0.5,4" there are 7 fields, so one more joins the text: "a,b", then block
    // 1, sample 200, channel 3, position 0.5 and width 4.
    for (; n > 6 && k <= n - 6; ++k)
        m_mark_value += "," + f[k];
    if (k >= n || Trimmed(f[k]).empty())
        return false;
    ++k;
    if (k >= n || !ParseLeadingInt(f[k], m_datapoint_index) || m_datapoint_index < 0)
        return false;
    int32_t value = -1;
    if (++k < n && ParseLeadingInt(Trimmed(f[k]), value))
        SetChannel(value);
    if (++k < n && !Trimmed(f[k]).empty())
        m_position = PositionValue(Trimmed(f[k]));
    if (++k >= n || !ParseLeadingInt(Trimmed(f[k]), m_width))
        m_width = -1;
    return true;
}

// An empty or header line leaves the mark as it was; a later failure leaves it reset and partly
// filled, so use it only after true.
bool CMark::Read(const wxString& line, int32_t block)
{
    if (line.empty())
        return false;
    // The current form always holds separators, which the header never does; so a mark
    // whose text holds the header's word "BlockNumber" still reads back.
    if (IsHeaderLine(line))
        return false;
    const bool separated = line.Find(MARK_FIELD_SEPARATOR) != wxNOT_FOUND;
    Reset();
    // An empty text writes the separator first: it is still the current form.
    if (!(separated ? ReadSeparated(line) : ReadCommaForm(line)))
        return false;
    if (m_width < 0)
        m_width = static_cast<int32_t>(m_mark_value.length());
    if (m_channel < 0)
        m_position = -1.0;
    // Ids are never taken from a file: they must stay unique among this session's marks.
    m_mark_id = NextId();
    m_block_number = block;
    return true;
}

void SortMarks(CMarkList& marks) { marks.sort(CompareMarks); }

// The header is written even when no mark passes Write's checks.
void WriteMarks(wxCLocaleTextOutputStream& out, const CMarkList& marks, int32_t offset, int32_t step)
{
    CMark::WriteHeader(out);
    for (const CMark& mark : marks)
        mark.Write(out, offset, step);
}

// Appends in file order without sorting. The result counts refused lines, leaving out blank ones
// and the header.
int32_t ReadMarks(wxCLocaleTextInputStream& in, CMarkList& marks, int32_t block)
{
    int32_t skipped = 0;
    ForEachMemberLine(in, [&](const wxString& line) {
        CMark mark;
        if (mark.Read(line, block))
            marks.push_back(mark);
        else if (!Trimmed(line).empty() && !IsHeaderLine(line))
            ++skipped;
    });
    return skipped;
}
