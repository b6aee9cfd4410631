// AutoFind: one step from the display's cursors to the next region the find settings
// describe (a time step, a mark, an extremum or a threshold crossing), optionally
// marking each end of the region.
#include "datamodule/DataModule.h"

#include "channels/DisplayState.h"

#include <algorithm>
#include <cmath>

namespace
{
// Rules of a cursor (the find settings' numbering).
enum EFindRule : int32_t
{
    RULE_KEEP = 0,
    RULE_OTHER_CURSOR = 1,
    RULE_BLOCK_START = 2,
    RULE_BLOCK_END = 3,
    RULE_MARK = 4,
    RULE_FIRST_SIGNAL = FIND_NEXT_MAXIMUM,
    RULE_LAST_SIGNAL = FIND_PREVIOUS_NEGATIVE_THRESHOLD
};

bool IsSignalRule(int32_t rule)
{
    return rule >= RULE_FIRST_SIGNAL && rule <= RULE_LAST_SIGNAL;
}

// The first mark of the list later than `after` whose text contains the cursor's
// text (every mark when that is empty); its time goes to `time`.
bool NextMark(const std::vector<MarkTimeEntry>& marks, double after, const wxString& wanted, double& time)
{
    for (const MarkTimeEntry& mark : marks)
    {
        if (mark.m_time > after && (wanted.empty() || mark.m_mark_value.Contains(wanted)))
        {
            time = mark.m_time;
            return true;
        }
    }
    return false;
}

// The cursor's signal search in the block from `into` seconds into it; the
// feature's time on the recording (the block starting at `start`) goes to `time`.
bool SearchSignal(const COnlineBlock& block, double start, double into, const CFindCalculation::Cursor& rule,
                  double& time)
{
    if (!IsSignalRule(rule.rule) ||
        !block.FindPosition(into, rule.channel, rule.rule, rule.high_threshold, rule.low_threshold))
        return false;
    time = start + into;
    return true;
}
} // namespace

int CDataModule::FindNext(bool count, double& cursor1, double& cursor2)
{
    const int result = FindNextRegion(count, cursor1, cursor2);
    // A region running on into the next block is looked for again: the run goes on.
    if (count && result == vgf::ERR_FOUND_REGION_CONTINUES)
        NoteFindEdits();
    else if (count && result != 0)
        FinishFindRun();
    return result;
}

int CDataModule::FindNextRegion(bool count, double& cursor1, double& cursor2)
{
    if (!(m_total_time > 0.0))
        return vgf::ERR_NO_DATA_RECORDED;
    // The search reads the blocks' samples and may add marks to them.
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    CFindCalculation& find = m_find_calculation;
    if (count)
    {
        ++find.m_run_counter;
        if (find.m_repeat_mode == 0 && find.m_run_counter > find.m_repeat_count)
            return vgf::ERR_NOTHING_FOUND;
    }
    // Within a run nothing else changes the blocks; between runs anything may.
    if (!count || find.m_run_counter <= 1)
    {
        CloseFindRun();
        m_find_run_open = count;
    }
    // A new run has found nothing yet: the region of an earlier run or of a
    // Find Next step, where the cursors still stand, is its first.
    if (count && find.m_run_counter == 1)
        m_find_hit_start = m_find_hit_end = -1.0;

    // The cursors' display positions as seconds of the recording: the times of the
    // samples under them, which is where the display puts the cursors back.
    const double speed = m_current_max_speed;
    if (!(speed > 0.0))
        return vgf::ERR_NOTHING_FOUND;
    const CDisplayState& display = DisplayState();
    // A missing cursor (-1) stands at the display's left edge.
    cursor1 = std::max(display.m_cursor1, 0) / speed + m_display_start;
    cursor2 = std::max(display.m_cursor2, 0) / speed + m_display_start;

    const AxisBlock first = BlockAtAxisTime(cursor1);
    if (first.block == nullptr || BlockAtAxisTime(cursor2).block == nullptr)
        return vgf::ERR_NOTHING_FOUND;

    const CFindCalculation::Cursor& rule1 = find.m_cursor1;
    const CFindCalculation::Cursor& rule2 = find.m_cursor2;
    double c1 = cursor1;
    double c2 = cursor2;
    bool found = false;
    switch (rule1.rule)
    {
    case RULE_KEEP: found = true; break;
    case RULE_OTHER_CURSOR:
        c1 = cursor2;
        found = true;
        break;
    case RULE_BLOCK_START:
        c1 = first.start;
        found = true;
        break;
    case RULE_BLOCK_END:
        c1 = first.end;
        found = true;
        break;
    case RULE_MARK:
        found = NextMark(m_all_marks, std::max({cursor1, m_find_hit_start, cursor1 - rule1.time}), rule1.mark_text,
                         c1);
        break;
    default: found = SearchSignal(*first.block, first.start, first.into, rule1, c1); break;
    }
    // A time-mode run shows its first region where the cursor already is.
    if (!(find.m_dialog_mode == 0 && find.m_run_counter == 1))
        c1 += rule1.time;

    // The block that ends a document-wide run's step when nothing more is found.
    const COnlineBlock* lastBlock = BlockAtAxisTime(cursor2).block;
    // The blocks that got a mark of the run (usually one; two when the second
    // cursor's region lies in the next block).
    CBlock* marked1 = nullptr;
    CBlock* marked2 = nullptr;
    if (found)
    {
        found = false;
        const AxisBlock at1 = BlockAtAxisTime(c1);
        if (at1.block != nullptr)
        {
            const wxString number = wxString::Format("%d", static_cast<int>(find.m_run_counter));
            if (find.m_add_mark1 && !find.m_mark_label1.empty())
                if (PlaceFindMark(*at1.block, find.m_mark_label1 + number, at1.into) == 0)
                    marked1 = at1.block;
            bool second = true;
            switch (rule2.rule)
            {
            case RULE_MARK: second = NextMark(m_all_marks, c1, rule2.mark_text, c2); break;
            case RULE_BLOCK_START: c2 = at1.start; break;
            case RULE_BLOCK_END: c2 = at1.end; break;
            default:
                if (IsSignalRule(rule2.rule))
                    second = SearchSignal(*at1.block, at1.start, at1.into, rule2, c2);
                else
                    c2 = c1;
                break;
            }
            if (second)
            {
                c2 += rule2.time;
                // A region is one block's: one that would run on over a seam ends at its
                // block's last sample, so that no value of it is read in the next block.
                // The block's end itself (the seam) is a place a rule may name.
                const AxisBlock beyond = BlockAtAxisTime(c2);
                const double rate = at1.block->GetRate();
                const bool seam = rule2.rule == RULE_BLOCK_END && rule2.time == 0.0f;
                if (!seam && beyond.block != nullptr && beyond.block != at1.block && c2 > c1 && rate > 0.0)
                    c2 = std::max(c1, at1.end - 1.0 / rate);
                const AxisBlock at2 = BlockAtAxisTime(c2);
                if (at2.block != nullptr)
                {
                    lastBlock = at2.block;
                    found = true;
                    if (find.m_add_mark2 && !find.m_mark_label2.empty())
                        if (PlaceFindMark(*at2.block, find.m_mark_label2 + number, at2.into) == 0)
                            marked2 = at2.block;
                }
            }
        }
    }
    // The marks are edits of the recording, for the recovery after a crash too. A run
    // writes each marked block's folder once, when it ends (FinishFindRun): rewriting
    // a folder's marks for every region would make a long run quadratic.
    for (CBlock* block : {marked1, marked2 != marked1 ? marked2 : nullptr})
    {
        if (block == nullptr)
            continue;
        if (count)
        {
            m_find_edited_blocks.insert(block);
            m_modified_flags |= MODIFIED_DOCUMENT;
        }
        else
            NoteBlockEdit(*block);
    }

    cursor1 = c1;
    cursor2 = c2;
    if (c1 == c2)
        found = false;
    if (c1 != m_find_hit_start || c2 != m_find_hit_end)
    {
        m_find_hit_start = c1;
        m_find_hit_end = c2;
        if (found)
        {
            if (c1 < 0.0 || c2 < 0.0 || c1 > m_total_time || c2 > m_total_time)
            {
                m_find_hit_start = m_find_hit_end = -1.0;
                return vgf::ERR_FOUND_REGION_OUTSIDE;
            }
            return 0;
        }
    }

    // Nothing new: a document-wide run goes on just after the end of the block.
    if (find.m_repeat_mode == 2 && lastBlock != nullptr)
    {
        double end = 0.0;
        for (const COnlineBlock& block : m_block_list)
        {
            end += block.GetDurationSeconds();
            if (&block == lastBlock)
                break;
        }
        const double rate = lastBlock->GetRate();
        cursor1 = end + 2.0 / rate;
        cursor2 = cursor1 + 4.0 / rate;
        m_find_hit_start = cursor1;
        m_find_hit_end = cursor2;
        if (lastBlock != &m_block_list.back())
            return vgf::ERR_FOUND_REGION_CONTINUES;
    }
    m_find_hit_start = m_find_hit_end = -1.0;
    return vgf::ERR_NOTHING_FOUND;
}

int32_t CDataModule::PlaceFindMark(CBlock& block, const wxString& text, double seconds)
{
    const int32_t result = block.AddMarkAtTime(text, seconds, -1, m_find_mark_index[&block]);
    const auto window = m_find_window_index.find(&block);
    if (window != m_find_window_index.end())
        window->second.TakeAppended(block.GetMarks());
    return result;
}

const CMarkWindowIndex* CDataModule::FindRunMarkIndex(const CBlock& block)
{
    if (!m_find_run_open || IsAcquiring())
        return nullptr;
    const auto [window, added] = m_find_window_index.try_emplace(&block);
    if (added || !window->second.Matches(block.GetMarks()))
        window->second.Build(block.GetMarks());
    return &window->second;
}

void CDataModule::CloseFindRun()
{
    m_find_run_open = false;
    m_find_window_index.clear();
    m_find_mark_index.clear();
}

void CDataModule::FinishFindRun()
{
    CloseFindRun();
    m_find_hit_start = m_find_hit_end = -1.0;
    NoteFindEdits();
}

void CDataModule::NoteFindEdits()
{
    std::set<CBlock*> edited;
    edited.swap(m_find_edited_blocks);
    for (CBlock* block : edited)
        NoteBlockEdit(*block);
}
