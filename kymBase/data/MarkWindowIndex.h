#pragma once
// The marks of one block's mark list ordered by sample, for a caller that shows
// window after window of the same list (a counted find run shows every region it
// finds): a window's marks are found without a walk of the whole list.
//
// The index points into the list. It stays right only while nothing but
// appends has changed the list since Build or TakeAppended; the caller keeps it
// for a stretch in which it alone changes the list (and tells it of every
// append). Matches() catches a list that was replaced, cleared, shortened or
// grown behind the index's back, not a mark edited or the list reordered in place.
#include "channels/Mark.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

class CMarkWindowIndex
{
public:
    void Build(const CMarkList& marks);
    // Takes the marks appended to the list since Build or the last TakeAppended; a
    // list that was not only appended to (shorter, another first mark, another mark
    // before the new ones) is indexed afresh.
    void TakeAppended(const CMarkList& marks);
    // The list still has the index's length and the same first and last marks.
    bool Matches(const CMarkList& marks) const;

    // The marks a display fill of samples [first, end) has to look at, in list
    // order: the ordinary marks inside the window and every range mark (kinds 900
    // and 901) wherever it lies, as the pairing of ranges depends on all of them.
    // The list's other marks are outside the window and add nothing to a fill.
    void Window(int64_t first, int64_t end, std::vector<const CMark*>& marks) const;

private:
    struct SEntry
    {
        int32_t sample;
        size_t order;  // position in the list
        const CMark* mark;
        bool operator<(const SEntry& other) const
        {
            return sample != other.sample ? sample < other.sample : order < other.order;
        }
    };
    void Take(const CMark& mark);

    std::set<SEntry> m_by_sample;  // ordinary marks
    std::vector<SEntry> m_ranges;  // range marks, in list order
    size_t m_count = 0;
    const CMark* m_front = nullptr;
    const CMark* m_back = nullptr;
};
