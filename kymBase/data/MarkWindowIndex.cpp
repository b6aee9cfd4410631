/*
 * Splits a mark list into ordinary marks sorted by sample and range marks kept in list order,
 * holding pointers to the list's own nodes. Building and appending both feed marks through one
 * step that numbers them by list position. A window query uses those numbers to put its hits back
 * in list order.
 */
#include "data/MarkWindowIndex.h"

#include <algorithm>
#include <iterator>
#include <limits>

void CMarkWindowIndex::Build(const CMarkList& marks)
{
    m_by_sample.clear();
    m_ranges.clear();
    m_count = 0;
    m_front = m_back = nullptr;
    for (const CMark& mark : marks)
        Take(mark);
    if (!marks.empty())
    {
        m_front = &marks.front();
        m_back = &marks.back();
    }
}

void CMarkWindowIndex::TakeAppended(const CMarkList& marks)
{
    if (marks.size() == m_count && Matches(marks))
        return;
    if (marks.size() < m_count)
    {
        Build(marks);
        return;
    }
    // The new marks are the list's last ones, after the last mark the index holds;
    // a list changed otherwise is indexed afresh.
    auto added = marks.end();
    // With 5 marks indexed and 7 in the list, this steps back 2 from the end, to the sixth mark;
    // the one before it must still be the fifth, the old last mark.
    std::advance(added, -static_cast<std::ptrdiff_t>(marks.size() - m_count));
    if (m_count > 0 && (&marks.front() != m_front || &*std::prev(added) != m_back))
    {
        Build(marks);
        return;
    }
    for (; added != marks.end(); ++added)
        Take(*added);
    m_front = &marks.front();
    m_back = &marks.back();
}

void CMarkWindowIndex::Take(const CMark& mark)
{
    // The count before the increment is the mark's list position, so m_ranges stays sorted by
    // order, as the merge in Window requires.
    const SEntry entry{mark.GetDatapointIndex(), m_count++, &mark};
    const int32_t kind = mark.GetKind();
    if (kind == MARK_KIND_RANGE_START || kind == MARK_KIND_RANGE_END)
        m_ranges.push_back(entry);
    else
        m_by_sample.insert(m_by_sample.end(), entry);
}

bool CMarkWindowIndex::Matches(const CMarkList& marks) const
{
    if (marks.size() != m_count)
        return false;
    return marks.empty() || (&marks.front() == m_front && &marks.back() == m_back);
}

void CMarkWindowIndex::Window(int64_t first, int64_t end, std::vector<const CMark*>& marks) const
{
    marks.clear();
    if (end <= first && m_ranges.empty())
        return;
    std::vector<SEntry> inside;
    // Clamping keeps the cast to the 32-bit sample in range. Order 0 in the search key sorts
    // before or level with every entry at that sample, so none is missed.
    const int64_t low = std::clamp<int64_t>(first, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max());
    for (auto it = m_by_sample.lower_bound(SEntry{static_cast<int32_t>(low), 0, nullptr});
         it != m_by_sample.end() && it->sample < end; ++it)
        if (it->sample >= first)
            inside.push_back(*it);
    const auto byOrder = [](const SEntry& a, const SEntry& b) { return a.order < b.order; };
    std::sort(inside.begin(), inside.end(), byOrder);
    std::vector<SEntry> merged;
    merged.reserve(inside.size() + m_ranges.size());
    std::merge(inside.begin(), inside.end(), m_ranges.begin(), m_ranges.end(), std::back_inserter(merged), byOrder);
    marks.reserve(merged.size());
    for (const SEntry& entry : merged)
        marks.push_back(entry.mark);
}
