// Sweep and artifact editing of the data module (deleting sweeps and sweep groups,
// sweep titles, artifact intervals from the cursors or from a value range) and the
// limits that keep a requested display window inside the recording.
#include "datamodule/DataModule.h"

#include "datamodule/BlockEditHost.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>

#include <algorithm>
#include <iterator>
#include <optional>

namespace
{
// Where a time of the recording's axis lies: the block's index in the list and
// the seconds into it; index -1 when the time lies beyond every block.
struct SBlockPlace
{
    int index = -1;
    double offset = 0.0;
};

// Walks the blocks and takes each duration off the time. With blocks of 2 s and 3 s, 2.5 becomes
// index 1 and offset 0.5. The comparison is strict, so 2.0 belongs to the start of the second
// block and 5.0 lies beyond both.
SBlockPlace PlaceTime(const std::list<COnlineBlock>& blocks, double t)
{
    int index = 0;
    for (const COnlineBlock& block : blocks)
    {
        const double duration = block.GetDurationSeconds();
        if (t < duration)
            return {index, t};
        t -= duration;
        ++index;
    }
    return {-1, t};
}

// The block's sample position at `offset` seconds, the display rate's samples truncated.
int32_t SamplePosition(double offset, float rate) { return static_cast<int32_t>(offset * rate); }

// Walks the list from its beginning without a range check: the callers must pass an index that is
// already known to be valid.
COnlineBlock& BlockAt(std::list<COnlineBlock>& blocks, int index)
{
    return *std::next(blocks.begin(), index);
}

// Copies the lists before an edit, so that NoteArtifactEdits can tell afterwards which blocks
// really changed.
std::vector<CArtifactList> ArtifactsOf(const std::list<COnlineBlock>& blocks)
{
    std::vector<CArtifactList> lists;
    for (const COnlineBlock& block : blocks)
        lists.push_back(block.GetArtifacts());
    return lists;
}

// Artifacts are part of the recording: a block whose list changed is an edit
// of the document.
void NoteArtifactEdits(CDataModule& module, std::list<COnlineBlock>& blocks, const std::vector<CArtifactList>& before)
{
    // Copies and blocks are paired by position, so no block may be added, removed or moved between
    // ArtifactsOf and this call.
    size_t i = 0;
    for (COnlineBlock& block : blocks)
        if (i < before.size() && !(before[i++] == block.GetArtifacts()))
            module.NoteBlockEdit(block);
}

// The two cursors as seconds of the recording, smaller first; false unless both are placed.
bool CursorTimes(const CBlockEditHost& host, float rate, double displayStart, double& t1, double& t2)
{
    int first = -1, second = -1;
    host.GetCursorIndexRange(first, second);
    if (first < 0 || second < 0)
        return false;
    // Cursor indexes count samples from the left edge of the display. At rate 100 and display
    // start 10, cursors at 500 and 200 give 12 s and 15 s. The rate must be above zero, which the
    // callers check first.
    t1 = std::min(first, second) / static_cast<double>(rate) + displayStart;
    t2 = std::max(first, second) / static_cast<double>(rate) + displayStart;
    return true;
}
} // namespace

// Deletes only after a yes from the user; without a host nobody can be asked, and the sweep stays.
int CDataModule::DeleteSweep(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_block_list.size())
        return vgf::WARN_INDEX_OUT_OF_RANGE;
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    auto it = std::next(m_block_list.begin(), index);
    if (m_block_edit_host == nullptr ||
        m_block_edit_host->AskYesNoCancel(_("Are you sure you want to delete") + wxS(" ") + it->GetTitle() + wxS("?"),
                                          _("Delete Sweep")) != CBlockEditHost::YES)
        return vgf::ERR_NOT_CONFIRMED;
    m_block_list.erase(it);
    UpdateBlockList();
    // The groups are given the index the sweep had before the erase, so each deletion must be
    // passed on exactly once.
    for (CSweepGroup& group : m_sweep_groups)
        group.RemoveDeletedSweep(index);
    NoteDocumentChange();
    return vgf::RESULT_OK;
}

// Removes only the group's entry; the block list is not touched, so the sweeps themselves stay in
// the recording.
int CDataModule::DeleteSweepGroup(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_sweep_groups.size())
        return vgf::WARN_INDEX_OUT_OF_RANGE;
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    const auto it = m_sweep_groups.begin() + index;
    if (m_block_edit_host == nullptr ||
        m_block_edit_host->AskYesNoCancel(
            _("Are you sure you want to delete") + wxS(" ") + it->GetGroupName() + wxS("?"), _("Delete Sweep Group")) !=
            CBlockEditHost::YES)
        return vgf::ERR_NOT_CONFIRMED;
    m_sweep_groups.erase(it);
    NoteDocumentChange();
    return vgf::RESULT_OK;
}

// A bad index, a missing host, a running acquisition and a cancelled dialog all end quietly with
// RESULT_OK. The dialog starts from the present title.
int CDataModule::EditSweepTitle(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_block_list.size() || m_block_edit_host == nullptr ||
        IsAcquiring())
        return vgf::RESULT_OK;
    COnlineBlock& block = BlockAt(m_block_list, index);
    wxString title = block.GetTitle();
    if (m_block_edit_host->AskText(_("Please enter the new title"), _("Edit Sweep Title"), title))
        SetSweepTitle(index, title);
    return vgf::RESULT_OK;
}

// Unlike EditSweepTitle, this reports a bad index or a running acquisition to the caller by its
// result code.
int CDataModule::SetSweepTitle(int index, const wxString& title)
{
    if (index < 0 || static_cast<size_t>(index) >= m_block_list.size())
        return vgf::WARN_INDEX_OUT_OF_RANGE;
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    BlockAt(m_block_list, index).GetAcquisitionSettings().SetTitle(title);
    UpdateBlockList();
    m_modified_flags |= MODIFIED_DOCUMENT;
    return vgf::RESULT_OK;
}

int CDataModule::AddArtifactBetweenCursors(int channel)
{
    // Written as a negated comparison so that a NaN rate is turned away along with zero and
    // negative ones; the rate is a divisor in CursorTimes.
    if (m_display_channels.empty() || m_block_edit_host == nullptr || IsAcquiring() || !(m_current_max_speed > 0.0f))
        return vgf::RESULT_OK;
    double t1 = 0.0, t2 = 0.0;
    if (!CursorTimes(*m_block_edit_host, m_current_max_speed, m_display_start, t1, t2))
        return vgf::RESULT_OK;
    const SBlockPlace from = PlaceTime(m_block_list, t1);
    if (from.index < 0)
        return vgf::RESULT_OK;
    SBlockPlace to = PlaceTime(m_block_list, t2);
    // A second cursor past the recording covers the last block to its end.
    const bool toEnd = to.index < 0;
    // The list cannot be empty here, because the first cursor was already placed in one of its
    // blocks.
    if (toEnd)
        to.index = static_cast<int>(m_block_list.size()) - 1;
    // Positions count from the start of their own block. With blocks of 2, 3 and 4 s at rate 100,
    // cursors at 1.5 s and 6 s give start 150 in block 0 and end 100 in block 2; block 1 is
    // covered whole. An end of -1 stands for the end of the block.
    const int32_t startPos = SamplePosition(from.offset, m_current_max_speed);
    const int32_t endPos = toEnd ? -1 : SamplePosition(to.offset, m_current_max_speed);

    const std::vector<CArtifactList> before = ArtifactsOf(m_block_list);
    // One block needs its own case: the loop below would take its first branch, run the artifact
    // to the end of the block and lose endPos.
    if (from.index == to.index)
    {
        BlockAt(m_block_list, from.index).AddArtifact(startPos, endPos, channel);
        NoteArtifactEdits(*this, m_block_list, before);
        return vgf::RESULT_OK;
    }
    int index = 0;
    for (COnlineBlock& block : m_block_list)
    {
        if (index == from.index)
            block.AddArtifact(startPos, -1, channel);
        else if (index == to.index)
            block.AddArtifact(0, endPos, channel);
        else if (index > from.index && index < to.index)
            block.AddArtifact(0, -1, channel);
        ++index;
    }
    NoteArtifactEdits(*this, m_block_list, before);
    return vgf::RESULT_OK;
}

// Both cursors must be placed, although only the earlier one picks the artifact.
int CDataModule::DeleteArtifactAtCursor(int channel)
{
    if (m_block_edit_host == nullptr || IsAcquiring() || !(m_current_max_speed > 0.0f))
        return vgf::RESULT_OK;
    double t = 0.0, later = 0.0;
    if (!CursorTimes(*m_block_edit_host, m_current_max_speed, m_display_start, t, later))
        return vgf::RESULT_OK;
    const SBlockPlace at = PlaceTime(m_block_list, t);
    if (at.index < 0)
        return vgf::RESULT_OK;
    const std::vector<CArtifactList> before = ArtifactsOf(m_block_list);
    BlockAt(m_block_list, at.index).RemoveArtifactAt(SamplePosition(at.offset, m_current_max_speed), channel);
    NoteArtifactEdits(*this, m_block_list, before);
    return vgf::RESULT_OK;
}

// Asks for no confirmation and needs no host; blocks that had no artifacts compare equal
// afterwards and are not noted as edited.
int CDataModule::ClearAllArtifacts()
{
    if (IsAcquiring())
        return vgf::RESULT_OK;
    const std::vector<CArtifactList> before = ArtifactsOf(m_block_list);
    for (COnlineBlock& block : m_block_list)
        block.ClearArtifacts();
    NoteArtifactEdits(*this, m_block_list, before);
    return vgf::RESULT_OK;
}

int CDataModule::MarkArtifactsOutsideRange(float upper, float lower, int channel)
{
    if (m_display_channels.empty() || IsAcquiring())
        return vgf::RESULT_OK;
    // The optional keeps the busy object alive until the method returns, and lets the marking run
    // without a host too.
    std::optional<CBlockEditBusy> busy;
    if (m_block_edit_host != nullptr)
        busy.emplace(*m_block_edit_host);
    const std::vector<CArtifactList> before = ArtifactsOf(m_block_list);
    for (COnlineBlock& block : m_block_list)
    {
        // The computed channels are calculated before the range test, which may be asked for one
        // of them.
        block.CalculateComputedChannels(m_acq_settings, m_status_sink);
        block.AddArtifactsOutsideRange(upper, lower, channel);
    }
    NoteArtifactEdits(*this, m_block_list, before);
    return vgf::RESULT_OK;
}

// On entry start and width hold the old window, on return the permitted one. newStart and newWidth
// bring the request and are also overwritten as working values.
void CDataModule::LimitDisplayWindow(double& start, double& width, double& newStart, double& newWidth, int maxPoints,
                                     int maxSamples)
{
    if (m_total_time == 0.0 || IsAcquiring())
    {
        // Without a display rate no width follows from a point count: the window stays.
        if (!(m_current_max_speed > 0.0f))
            return;
        // Only the width is limited here, to at least 10 points and at most maxSamples; start
        // stays. At rate 100 a request of 0.05 s is 5 points, raised to 10, so the width becomes
        // 0.1 s. The upper limit is applied last and wins.
        double points = m_current_max_speed * newWidth;
        if (points < 10.0)
            points = 10.0;
        if (points > maxSamples)
            points = maxSamples;
        m_display_points = points;
        width = points / m_current_max_speed;
        return;
    }

    // Taken before anything writes to start or width, since the old window is still needed below.
    const double oldEnd = start + width;
    double newEnd = newStart + newWidth;
    if (newEnd > m_total_time)
    {
        // A window past the end is moved left before it is cut. In a recording of 10 s, a request
        // of 4 s from 8 starts at 6; a request of 12 s starts at 0 and shrinks to 10.
        newStart = std::max(0.0, m_total_time - newWidth);
        newEnd = m_total_time;
    }
    newWidth = newEnd - newStart;

    // The fastest rate each window covers; the block holding a window's end does
    // not count.
    bool inOld = false;
    bool inNew = false;
    double startOffset = 0.0;
    double endOffset = 0.0;
    double endBlockDuration = 0.0;
    float oldRate = 0.0f;
    float newRate = 0.0f;
    double a = 0.0;
    // Here a is the block's start on the recording's axis and c its end, which becomes the next
    // block's start.
    for (const COnlineBlock& block : m_block_list)
    {
        const double duration = block.GetDurationSeconds();
        const double c = a + duration;
        const auto rate = static_cast<float>(block.GetRate());
        if (a <= start && start < c)
        {
            inOld = true;
            startOffset = start - a;
        }
        if (a <= newStart && newStart < c)
            inNew = true;
        // Must follow the test for the start and come before the rate is taken, so that a block
        // holding both ends of the window does not count.
        if (a <= newEnd && newEnd <= c)
            inNew = false;
        if (oldEnd < a || oldEnd > c)
        {
            if (inOld)
                oldRate = std::max(oldRate, rate);
        }
        else
        {
            // An old end exactly on a border is found in both neighbouring blocks, and the values
            // of the later one remain.
            endOffset = oldEnd - a;
            inOld = false;
            endBlockDuration = duration;
        }
        if (inNew)
            newRate = std::max(newRate, rate);
        a = c;
    }

    // A request inside a single block leaves newRate at 0, so this test fails and the requested
    // width is taken.
    if (maxPoints < newWidth * newRate)
    {
        if (newRate <= oldRate)
        {
            // The allowed span, centred on the requested window.
            m_display_points = maxPoints;
            // With maxPoints 10000 and newRate 1000 the span is 10 s; a request from 20 to 40 s
            // becomes 25 to 35 s. The span is shorter than the request, so it cannot leave the
            // recording.
            width = maxPoints / static_cast<double>(newRate);
            start = (newEnd + newStart) / 2.0 - width / 2.0;
            return;
        }
        // Grow the old window towards the borders of the blocks it lies in.
        double rest = maxPoints - oldRate * width;
        const double tail = endBlockDuration - endOffset;
        if (startOffset < rest)
        {
            rest -= startOffset;
            newStart = start - startOffset;
        }
        if (tail < rest)
            newEnd = oldEnd + tail;
        newWidth = newEnd - newStart;
        width = newWidth;
    }
    else
        width = newWidth;
    start = newStart;
}

// The request comes by value, so the changes LimitDisplayWindow makes to it do not reach the
// caller. Unless both limits are positive, the request is taken as it stands, even beyond the
// recording's end.
void CDataModule::ApplyDisplayWindowLimits(double& start, double& span, double newStart, double newSpan, int maxPoints,
                                           int maxSamples)
{
    if (maxPoints > 0 && maxSamples > 0)
    {
        LimitDisplayWindow(start, span, newStart, newSpan, maxPoints, maxSamples);
        return;
    }
    start = newStart;
    span = newSpan;
}
