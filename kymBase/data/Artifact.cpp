/*
 * Orders, clips, writes and reads the list of a block's unusable sample stretches. Indices arrive
 * as signed 32-bit numbers and are compared as unsigned 64-bit ones, so -1 turns into the largest
 * index and sorts last. WriteArtifacts and ReadArtifacts share one column order and one separator,
 * so a change to either has to be made in both.
 */
#include "data/Artifact.h"

#include "foundation/MemberLines.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"

#include <wx/tokenzr.h>

#include <algorithm>

namespace
{
const wxString GS(wxUniChar(0x1D));
}

CArtifact CArtifact::FromSigned(int32_t start, int32_t end, int32_t channel)
{
    return CArtifact(WidenArtifactIndex(start), WidenArtifactIndex(end), channel);
}

void SortArtifacts(CArtifactList& list)
{
    std::sort(list.begin(), list.end(), [](const CArtifact& a, const CArtifact& b) { return a.m_start < b.m_start; });
}

void ClipArtifacts(CArtifactList& list, int32_t first, int32_t last)
{
    const uint64_t f = WidenArtifactIndex(first);
    const uint64_t l = WidenArtifactIndex(last);
    CArtifactList kept;
    kept.reserve(list.size());
    for (CArtifact a : list)
    {
        if (a.m_start > f)
        {
            // Beginning after the kept stretch: nothing of it survives the clip.
            if (a.m_start > l)
                continue;
            a.m_start -= f;
        }
        else if (a.m_end < f)
            continue;
        else
            a.m_start = 0;
        // Both ends are inclusive and become relative to first: clipping to 100..199 turns
        // 150..250 into 50..99 and 50..120 into 0..20.
        a.m_end = std::min(a.m_end, l) - f;
        kept.push_back(a);
    }
    list.swap(kept);
}

void WriteArtifacts(wxCLocaleTextOutputStream& out, const CArtifactList& list, int32_t offset, int32_t divisor)
{
    // A zero or negative divisor would divide by zero or flip the indices.
    const uint64_t div = divisor < 1 ? 1 : static_cast<uint64_t>(divisor);
    const uint64_t off = WidenArtifactIndex(offset);
    out << wxString("Start") << GS << wxString("End") << GS << wxString("Channel") << wxString("\n");
    for (const CArtifact& a : list)
    {
        // Has to come before the subtraction below, which is unsigned and would wrap for an
        // earlier start.
        if (a.m_start < off)
            continue;
        // The division rounds down: with offset 100 and divisor 4, the stretch 150..250 is written
        // as 12 and 37.
        const auto start = static_cast<int32_t>((a.m_start - off) / div);
        const auto end = static_cast<int32_t>((a.m_end - off) / div);
        out << start << GS << end << GS << a.m_channel << wxString("\n");
    }
}

int32_t ReadArtifacts(wxCLocaleTextInputStream& in, CArtifactList& list)
{
    int32_t skipped = 0;
    ForEachMemberLine(in, [&](const wxString& line) {
        // Blank lines and the header are passed over without counting as skipped.
        if (line.empty() || line.Find("Start") != wxNOT_FOUND)
            return;
        // Empty pieces are kept, so that a missing value does not shift the later columns to the
        // left.
        const wxArrayString pieces = wxStringTokenize(line, GS, wxTOKEN_RET_EMPTY_ALL);
        int32_t start = 0, end = 0, channel = -1;
        if (pieces.size() < 3 || !ParseMemberInt(pieces[0], start) || !ParseMemberInt(pieces[1], end) ||
            !ParseMemberInt(pieces[2], channel) || channel < -1 || channel > 255)
        {
            ++skipped;
            return;
        }
        list.push_back(CArtifact::FromSigned(start, end, channel));
    });
    return skipped;
}
