#include "data/Mark.h"

#include "foundation/MemberLines.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"

#include <wx/tokenzr.h>

#include <algorithm>

std::atomic<int32_t> CMark::s_counter{0};

CMark::CMark(const wxString& label, int32_t block, int32_t index, int32_t channel, bool numbering, int32_t kind)
    : m_text(CleanText(label)), m_block(block), m_index(index), m_kind(kind),
      m_number(numbering ? NextNumber() : GetCounter())
{
    SetChannel(channel);
}

int32_t CMark::GetCounter() { return s_counter.load(std::memory_order_acquire); }

void CMark::SetCounter(int32_t value) { s_counter.store(value, std::memory_order_release); }

int32_t CMark::NextNumber()
{
    // Wraps to 1 rather than overflowing into negative identifiers.
    int32_t current = s_counter.load(std::memory_order_acquire);
    int32_t next;
    do
        next = current == INT32_MAX ? 1 : current + 1;
    while (!s_counter.compare_exchange_weak(current, next, std::memory_order_acq_rel));
    return next;
}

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

void CMark::SetChannel(int32_t channel) { m_channel = (channel >= 0 && channel < 256) ? channel : -1; }

void CMark::Shift(int32_t offset, int32_t block)
{
    if (block < 0 || block == m_block)
        m_display_position = static_cast<int32_t>(static_cast<int64_t>(m_index) - offset);
    else
        m_display_position = -1;
}

void CMark::AppendLabel(const wxString& text)
{
    if (!text.empty())
        m_text += "; " + CleanText(text);
}

int32_t CMark::MatchText(int32_t after, const wxString& text, wxString& outText, int32_t& outChannel, bool exact) const
{
    if (m_index <= after)
        return -1;
    const bool found = exact ? m_text == text : m_text.Find(text) != wxNOT_FOUND;
    if (!found)
        return -1;
    outText = m_text;
    outChannel = m_channel;
    return m_index;
}

bool CMark::AppendLabelIfInRange(int32_t from, int32_t to, wxString& out, const wxString& separator) const
{
    if (m_kind == MARK_KIND_NOT_JOINED || m_index < from || m_index >= to)
        return false;
    out += m_text;
    out += separator;
    return true;
}

bool CMark::MatchesPattern(const wxString& pattern) const
{
    // Iterative wildcard match with one back-tracking point: linear in practice and
    // no recursion depth to exhaust on long texts.
    const std::wstring text = m_text.ToStdWstring();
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
            p = starPat + 1;
            t = ++starText;
        }
        else
            return false;
    }
    while (p < pat.size() && pat[p] == L'*')
        ++p;
    return p == pat.size();
}

bool CMark::ListOrder(const CMark& a, const CMark& b)
{
    if (a.m_block != b.m_block)
        return a.m_block < b.m_block;
    return a.m_index < b.m_index;
}

bool CMark::Write(wxCLocaleTextOutputStream& out, int32_t offset, int32_t divisor) const
{
    // A mark before the offset lies outside what is written; truncating division alone
    // would move one just before it onto the first sample.
    if (divisor < 1 || m_index < offset)
        return false;
    const int64_t value = (static_cast<int64_t>(m_index) - offset) / divisor;
    const wxString gs(MARK_FIELD_SEPARATOR);
    // Texts are clean by construction, so each mark is exactly one line.
    out << m_text << gs << m_block << gs << static_cast<int32_t>(value) << gs << m_channel << gs << m_position
        << gs << m_width << gs << m_kind << gs << m_number << gs << m_flag << gs << m_second_text << gs << wxString("\n");
    return true;
}

bool CMark::ReadLine(const wxString& line, int32_t block)
{
    // A data line always holds separators; the header and empty lines never do. (A mark
    // text may well contain the word "BlockNumber".)
    if (line.empty() || line.Find(MARK_FIELD_SEPARATOR) == wxNOT_FOUND)
        return false;
    const wxArrayString pieces = wxStringTokenize(line, wxString(MARK_FIELD_SEPARATOR), wxTOKEN_RET_EMPTY_ALL);
    // Text, block number and index are required; the further values may be missing
    // (shorter lines of older writers) but must be numbers when present.
    if (pieces.size() < 3)
        return false;
    int32_t index = 0;
    if (!ParseMemberInt(pieces[2], index) || index < 0)
        return false;
    int32_t channel = -1, kind = 0, number = 0, flag = 0;
    double position = -1.0, width = 0.0;
    auto optionalInt = [&](size_t i, int32_t& v) {
        return i >= pieces.size() || pieces[i].empty() || ParseMemberInt(pieces[i], v);
    };
    auto optionalDouble = [&](size_t i, double& v) {
        return i >= pieces.size() || pieces[i].empty() || ParseMemberDouble(pieces[i], v);
    };
    if (!optionalInt(3, channel) || !optionalDouble(4, position) || !optionalDouble(5, width) ||
        !optionalInt(6, kind) || !optionalInt(7, number) || !optionalInt(8, flag))
        return false;
    // The stored number is not reused: identifiers must stay unique among the marks of
    // this session, whatever the file holds, so the mark takes the next one.
    CMark mark(pieces[0], block, index, channel, true, kind);
    mark.m_position = position;
    mark.m_width = width;
    mark.m_flag = flag;
    if (pieces.size() > 9)
        mark.SetSecondText(pieces[9]);
    *this = mark;
    return true;
}

void SortMarks(CMarkList& marks) { marks.sort(CMark::ListOrder); }

void WriteMarks(wxCLocaleTextOutputStream& out, const CMarkList& marks, int32_t offset, int32_t divisor)
{
    out << wxString("MarkValue") << wxString(",\t") << wxString("BlockNumber") << wxString(",\t")
        << wxString("DatapointIndex") << wxString(",\t") << wxString("Channel") << wxString(",\t")
        << wxString("Position") << wxString(",\t") << wxString("Width") << wxString(",\n");
    for (const CMark& mark : marks)
        mark.Write(out, offset, divisor);
}

int32_t ReadMarks(wxCLocaleTextInputStream& in, CMarkList& marks, int32_t block)
{
    int32_t skipped = 0;
    ForEachMemberLine(in, [&](const wxString& line) {
        CMark mark;
        if (mark.ReadLine(line, block))
            marks.push_back(mark);
        else if (!line.empty() && line.Find(MARK_FIELD_SEPARATOR) != wxNOT_FOUND)
            ++skipped;
    });
    return skipped;
}

CMarkTableEntry::CMarkTableEntry(const CMark& mark)
    : m_text(mark.GetText()), m_second_text(mark.GetSecondText()), m_channel(mark.GetChannel()),
      m_width(mark.GetWidth()), m_number(mark.GetNumber()), m_kind(mark.GetKind()), m_flag(mark.GetFlag()),
      m_block(mark.GetBlock()), m_index(mark.GetIndex()), m_position(mark.GetPosition())
{
}
