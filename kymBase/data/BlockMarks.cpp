// The block's mark operations, its search for marks and signal features, its
// title and the closing of its sample count.
#include "data/Block.h"

#include "foundation/CFormat.h"

#include <wx/intl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <unordered_map>

wxDateTime AddBlockSeconds(const wxDateTime& start, double seconds)
{
    if (!start.IsValid() || !std::isfinite(seconds) || std::fabs(seconds) > 1e12)
        return wxDateTime();
    // Split into whole seconds and fraction, a sample's time lost a millisecond
    // (115 samples at 100/s: 1.15 s, whose fraction is 149.99... ms). A time a
    // rounding below a whole millisecond, as a sample's count over the rate can
    // be, is that millisecond.
    const double ms = seconds * 1000.0;
    const double tolerance = ms >= 0.0 ? 1e-6 : -1e-6;
    return start + wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(std::trunc(ms + tolerance)));
}

namespace
{
// Follows a run of samples for FindPosition. Steps from i by dir; `stop` is the first
// index that may not be looked at. Returns false when the run reaches stop.
template <typename Pred>
bool Skip(const CSampleStore& s, int64_t& i, int64_t dir, int64_t stop, Pred keepGoing)
{
    while (i != stop && keepGoing(s[i]))
        i += dir;
    return i != stop;
}
}

bool MarkTokenChannel(const wxString& token, int32_t& channel)
{
    if (token.empty())
        return false;
    int64_t n = 0;
    for (size_t i = 1; i < token.length() && token[i] >= '0' && token[i] <= '9'; ++i)
        n = std::min<int64_t>(n * 10 + (token[i] - '0'), 1000000);  // far beyond any channel
    int64_t mapped;
    switch (static_cast<wchar_t>(token[0].GetValue()))
    {
    case L'A': mapped = n - 1; break;
    case L'S': mapped = n + 64; break;
    case L'D': mapped = n + 95; break;
    case L'C': mapped = n + 127; break;
    default: return false;
    }
    channel = IsChannelNumber(static_cast<int32_t>(mapped)) ? static_cast<int32_t>(mapped) : -1;
    return true;
}

// ---------------------------------------------------------------- adding marks

int32_t CBlock::AddMark(const wxString& text, int32_t sample, int32_t channel)
{
    // A mark before the first sample could never be saved or shown.
    if (sample < 0)
        return vgf::ERR_INVALID_MARK;
    wxString label = text;
    if (label.empty())
        label = _("mark") + wxString::Format(" #%d", static_cast<int>(m_marks.size()));

    // The default tokenizer mode keeps the empty tokens between carets but not a trailing one.
    const wxArrayString tokens = wxStringTokenize(label, "^", wxTOKEN_RET_EMPTY);
    if (tokens.size() <= 1)
    {
        m_marks.emplace_back(label, m_block_number, sample, channel, true, 0);
        return vgf::RESULT_OK;
    }
    int32_t tokenChannel = channel;
    int64_t index = sample;
    for (size_t i = 1; i < tokens.size() && index <= INT32_MAX; ++i, ++index)
    {
        MarkTokenChannel(tokens[i], tokenChannel);
        m_marks.emplace_back(tokens[0], m_block_number, static_cast<int32_t>(index), tokenChannel, true, 0);
    }
    return vgf::RESULT_OK;
}

int32_t CBlock::AddMarkAtTime(const wxString& text, double seconds, int32_t channel)
{
    int32_t sample = 0;
    if (!SecondsToSample(seconds, sample))
        return vgf::ERR_INVALID_MARK;
    auto existing = std::find_if(m_marks.begin(), m_marks.end(),
                                 [&](const CMark& mark) { return mark.GetDatapointIndex() == sample; });
    if (existing != m_marks.end())
    {
        existing->AppendText(text);
        return vgf::RESULT_OK;
    }
    return AddMark(text, sample, channel);
}

int32_t CBlock::AddMarkAtTime(const wxString& text, double seconds, int32_t channel, SMarkSampleIndex& index)
{
    int32_t sample = 0;
    if (!SecondsToSample(seconds, sample))
        return vgf::ERR_INVALID_MARK;
    if (index.count != m_marks.size())
    {
        // The first mark of the list at a sample is the one that takes a text.
        index.at.clear();
        for (CMark& mark : m_marks)
            index.at.emplace(mark.GetDatapointIndex(), &mark);
        index.count = m_marks.size();
    }
    const auto existing = index.at.find(sample);
    if (existing != index.at.end())
    {
        existing->second->AppendText(text);
        return vgf::RESULT_OK;
    }
    const size_t before = m_marks.size();
    const int32_t result = AddMark(text, sample, channel);
    // The new marks are the list's last ones.
    auto added = m_marks.end();
    for (size_t n = m_marks.size() - before; n > 0; --n)
        --added;
    for (; added != m_marks.end(); ++added)
        index.at.emplace(added->GetDatapointIndex(), &*added);
    index.count = m_marks.size();
    return result;
}

void CBlock::AddLactateMarks(const std::map<float, float>& lactate)
{
    for (const auto& [time, value] : lactate)
    {
        int32_t sample = 0;
        if (!SecondsToSample(time, sample))
            continue;
        const wxString text = _("Lactate") + " = " + FormatCLocale("%g", value) + " " + _("mmol/L");
        AddMark(text, sample, -1);
    }
}

// ---------------------------------------------------------------- mark table and edits

void CBlock::CollectMarks(std::vector<MarkTimeEntry>& table, double& offset)
{
    m_time_offset = offset;
    const double rate = GetRate();
    const int32_t count = GetPointCount();
    const bool timed = rate > 0.0 && std::isfinite(rate);
    const wxDateTime start = GetStartTime();
    for (const CMark& mark : m_marks)
    {
        MarkTimeEntry entry;
        int32_t c = 0;
        mark.ToTimeEntry(entry, c);
        if (c >= count || c < 0)
            continue;
        const double seconds = timed ? c / rate : 0.0;
        entry.m_time = seconds + offset;
        entry.m_date_time = AddBlockSeconds(start, seconds);
        const CDataChannel* data = FindDataChannel(mark.GetChannel());
        entry.m_value = (data != nullptr && c < data->GetSampleCount()) ? data->GetSample(c) : 0.0;
        table.push_back(entry);
    }
    offset += GetDurationSeconds();
}

void CBlock::UpdateMarks(const std::vector<MarkTimeEntry>& entries, double& start)
{
    const double duration = GetDurationSeconds();
    // Rows find their marks by number through an index: a list of 100 000 marks
    // would otherwise be walked once per row. The first mark of a number is the
    // one a row edits; marks that repeat a number wait in list order.
    std::unordered_map<int32_t, CMarkList::iterator> byId;
    std::unordered_map<int32_t, std::deque<CMarkList::iterator>> repeated;
    byId.reserve(m_marks.size());
    for (auto it = m_marks.begin(); it != m_marks.end(); ++it)
        if (!byId.emplace(it->GetMarkId(), it).second)
            repeated[it->GetMarkId()].push_back(it);
    for (const MarkTimeEntry& entry : entries)
    {
        const double t = entry.m_time - start;
        if (!(t >= 0.0 && t < duration))
            continue;
        const auto found = byId.find(entry.m_mark_id);
        if (found == byId.end())
            continue;
        const CMarkList::iterator it = found->second;
        it->UpdateFromTimeEntry(entry);
        // A row deleted in the list comes back without its date-time.
        if (entry.m_date_time.IsValid())
            continue;
        m_marks.erase(it);
        byId.erase(found);
        const auto waiting = repeated.find(entry.m_mark_id);
        if (waiting != repeated.end() && !waiting->second.empty())
        {
            byId.emplace(entry.m_mark_id, waiting->second.front());
            waiting->second.pop_front();
        }
    }
    start += duration;
}

int32_t CBlock::FindMarkById(int32_t block, int32_t identifier, CMarkList::iterator& found)
{
    if (block != m_block_number)
        return vgf::ERR_INVALID_BLOCK;
    found = std::find_if(m_marks.begin(), m_marks.end(),
                         [&](const CMark& mark) { return mark.GetMarkId() == identifier; });
    return found == m_marks.end() ? vgf::ERR_INVALID_MARK : vgf::RESULT_OK;
}

int32_t CBlock::DeleteMark(int32_t block, int32_t identifier)
{
    CMarkList::iterator it;
    const int32_t result = FindMarkById(block, identifier, it);
    if (result == vgf::RESULT_OK)
        m_marks.erase(it);
    return result;
}

int32_t CBlock::SetMarkPosition(int32_t block, int32_t identifier, int32_t channel, double position)
{
    CMarkList::iterator it;
    const int32_t result = FindMarkById(block, identifier, it);
    if (result == vgf::RESULT_OK)
    {
        it->SetChannel(channel);
        it->SetPosition(position);
    }
    return result;
}

// ---------------------------------------------------------------- search

int32_t CBlock::FindMark(int32_t after, const wxString& text, wxString& foundText, int32_t& foundChannel,
                         bool exact) const
{
    foundText.clear();
    for (const CMark& mark : m_marks)
    {
        const int32_t index = mark.FindAfter(after, text, foundText, foundChannel, exact);
        if (index >= 0)
            return index;
    }
    return -1;
}

bool CBlock::FindPosition(double& seconds, int32_t channel, int32_t rule, float high, float low) const
{
    const double rate = GetRate();
    const CDataChannel* data = FindDataChannel(channel);
    if (data == nullptr || !(rate > 0.0) || !std::isfinite(seconds))
        return false;
    const CSampleStore& s = data->GetSamples();
    // Never look past the samples the channel really holds.
    const int64_t n = std::min<int64_t>(GetPointCount(), static_cast<int64_t>(s.size()));
    if (n <= 0)
        return false;
    const double start = std::trunc(seconds * rate);
    const bool forward = rule == FIND_NEXT_MAXIMUM || rule == FIND_NEXT_MINIMUM ||
                         rule == FIND_NEXT_POSITIVE_THRESHOLD || rule == FIND_NEXT_NEGATIVE_THRESHOLD;
    const bool backward = rule == FIND_PREVIOUS_MAXIMUM || rule == FIND_PREVIOUS_MINIMUM ||
                          rule == FIND_PREVIOUS_POSITIVE_THRESHOLD || rule == FIND_PREVIOUS_NEGATIVE_THRESHOLD;
    if (!forward && !backward)
        return false;
    const int64_t dir = forward ? 1 : -1;
    int64_t d;
    if (forward)
    {
        if (start >= static_cast<double>(n))
            return false;
        d = start < 0.0 ? 0 : static_cast<int64_t>(start);
    }
    else
        d = start >= static_cast<double>(n) ? n - 1 : (start < 0.0 ? 0 : static_cast<int64_t>(start));

    auto above = [&](float v) { return v > low; };     // "skip samples above L"
    auto below = [&](float v) { return v < high; };    // "skip samples below H"

    int64_t i = d;
    int64_t found = -1;
    switch (rule)
    {
    case FIND_NEXT_POSITIVE_THRESHOLD:
        if (Skip(s, i, 1, n, above) && Skip(s, i, 1, n, below))
            found = i;
        break;
    case FIND_NEXT_NEGATIVE_THRESHOLD:
        if (Skip(s, i, 1, n, below) && Skip(s, i, 1, n, above))
            found = i;
        break;
    case FIND_PREVIOUS_POSITIVE_THRESHOLD:
        // Running into the first sample ends the search there.
        found = (Skip(s, i, -1, 0, above) && Skip(s, i, -1, 0, below)) ? i : 0;
        break;
    case FIND_PREVIOUS_NEGATIVE_THRESHOLD:
        found = (Skip(s, i, -1, 0, below) && Skip(s, i, -1, 0, above)) ? i : 0;
        break;
    default:
    {
        // Maxima and minima: skip the two runs, then follow the extreme while the signal
        // stays on its side, at least five samples past the end of the first skip.
        const bool maximum = rule == FIND_NEXT_MAXIMUM || rule == FIND_PREVIOUS_MAXIMUM;
        const int64_t stop = forward ? n : 0;
        // Maximum: skip above L, then below H. Minimum: skip below H, then above L.
        if (!(maximum ? Skip(s, i, dir, stop, above) : Skip(s, i, dir, stop, below)))
            break;
        const int64_t minimumEnd = i + 5 * dir;
        if (!(maximum ? Skip(s, i, dir, stop, below) : Skip(s, i, dir, stop, above)))
            break;
        found = i;
        float best = s[i];
        for (; i != stop; i += dir)
        {
            const float v = s[i];
            const bool within = forward ? i < minimumEnd : i > minimumEnd;
            if (!(maximum ? v > low : v < high) && !within)
                break;
            if (maximum ? v > best : v < best)
            {
                best = v;
                found = i;
            }
        }
        break;
    }
    }
    if (found < 0)
        return false;
    seconds = static_cast<double>(found) / rate;
    return true;
}

// ---------------------------------------------------------------- title and sample count

wxString CBlock::GetTitle() const
{
    const wxString& title = m_acquisition_settings.GetTitle();
    if (!title.empty())
        return title;
    const uint32_t sweep = m_acquisition_settings.GetSweepIdentifier();
    if (sweep != 0)
        return wxString::Format("%d:%d", static_cast<int>(sweep >> 16), static_cast<int>(sweep & 0xFFFFu));
    return wxString::Format("%d", m_block_number + 1);
}

void CBlock::UpdateSampleCount(bool trim)
{
    int32_t count = GetPointCount();
    for (const CDataChannel* channel : m_channels)
        count = std::max(count, channel->GetSampleCount());
    if (trim)
    {
        if (count > m_settling_count)
            count -= m_settling_count;
        m_settling_count = 0;
    }
    count = std::max(count, 0);
    SetPointCount(count);
    for (CDataChannel* channel : m_channels)
        channel->Resize(count);
}
