// Block editing of the data module: cropping the recording to the cursors, the
// operations of "Edit Block..." and downsampling a block or the whole file.
#include "datamodule/DataModule.h"

#include "datamodule/BlockEditHost.h"
#include "foundation/CFormat.h"
#include "foundation/ErrorTexts.h"

#include <wx/intl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

namespace
{
// Rates offered for downsampling, samples per second.
constexpr std::array<int, 20> DOWNSAMPLE_RATES = {1,    2,    5,     10,    20,    50,     100,    200,    500,     1000,
                                                  2000, 5000, 10000, 20000, 50000, 100000, 200000, 500000, 1000000, 2000000};
const wxString CURSOR_TEXT = wxTRANSLATE("Please position the cursors properly.");
const wxString ACROSS_TEXT = wxTRANSLATE("Selection across multiple Blocks.");

double Duration(const CBlock& block)
{
    const double rate = block.GetRate();
    return rate > 0.0 ? block.GetPointCount() / rate : 0.0;
}

// Where moment t lies once the stretches [from, to) are gone; nothing when it lay in one.
std::optional<double> TimeAfterRemoving(double t, const std::vector<std::pair<double, double>>& removed)
{
    double shift = 0.0;
    for (const auto& [from, to] : removed)
    {
        if (t >= from && t < to)
            return std::nullopt;
        if (t >= to)
            shift += to - from;
    }
    return t - shift;
}

// Seconds as the edit questions show them.
wxString Seconds(double t)
{
    return wxString::Format("%.3f", t);
}

} // namespace

std::vector<int> CDataModule::GetDownSampleRatesBelow(float rate)
{
    std::vector<int> rates;
    for (int r : DOWNSAMPLE_RATES)
    {
        if (!(static_cast<float>(r) < rate))
            break;
        rates.push_back(r);
    }
    return rates;
}

std::list<COnlineBlock>::iterator CDataModule::FindBlockAtTime(double t, double& offset)
{
    offset = t;
    for (auto it = m_block_list.begin(); it != m_block_list.end(); ++it)
    {
        const double d = Duration(*it);
        if (offset < d)
            return it;
        offset -= d;
    }
    offset = t;
    return m_block_list.begin();
}

double CDataModule::CursorSeconds(int index) const
{
    // The index is turned into seconds in single precision, then added in double.
    const float rate = m_block_edit_host->GetDisplayRate();
    return m_display_start + static_cast<double>(static_cast<float>(index) / rate);
}

bool CDataModule::ReadEditCursors(int& first, int& second, int& count)
{
    m_block_edit_host->GetCursorIndexRange(first, second);
    count = (first >= 0 ? 1 : 0) + (second >= 0 ? 1 : 0);
    if (count == 0)
    {
        m_block_edit_host->ShowInfo(wxGetTranslation(CURSOR_TEXT));
        return false;
    }
    if (count == 2 && second < first)
        std::swap(first, second);
    if (count == 1 && first < 0)
        first = second;
    return true;
}

// Block edits are audited under kind 0.
void CDataModule::WriteBlockAudit(const wxString& text) { WriteAuditTrail(0, text); }

void CDataModule::KeepCursorTimes(const std::vector<std::pair<double, double>>& removed)
{
    m_cursors_after_edit = {};
    m_cursors_after_edit_pending = true;
    if (m_block_edit_host == nullptr || !(m_block_edit_host->GetDisplayRate() > 0.0f))
        return;
    int first = -1, second = -1;
    m_block_edit_host->GetCursorIndexRange(first, second);
    if (first >= 0)
        m_cursors_after_edit[0] = TimeAfterRemoving(CursorSeconds(first), removed);
    if (second >= 0)
        m_cursors_after_edit[1] = TimeAfterRemoving(CursorSeconds(second), removed);
}

void CDataModule::PlaceCursorsAfterEdit()
{
    if (!m_cursors_after_edit_pending || IsAcquiring())
        return;
    m_cursors_after_edit_pending = false;
    CDisplayState& state = DisplayState();
    const double rate = m_current_max_speed;
    // The samples on show: a display longer than what is left of the recording runs
    // on past its end, where no cursor can measure anything.
    int32_t points = state.m_num_data_points;
    if (rate > 0.0)
        points = static_cast<int32_t>(
            std::clamp(std::floor((m_total_time - m_display_start) * rate + 1e-6), 0.0, static_cast<double>(points)));
    auto index = [&](const std::optional<double>& t) {
        if (!t || !(rate > 0.0))
            return -1;
        const double p = std::floor((*t - m_display_start) * rate + 0.5);
        return p >= 0.0 && p < points ? static_cast<int>(p) : -1;
    };
    const int first = index(m_cursors_after_edit[0]);
    const int second = index(m_cursors_after_edit[1]);
    // Cursors on one sample would measure nothing: they go apart.
    if (state.m_cursor_mode == 2)
    {
        if (first >= 0 && second > first)
            state.SetCursors(first, second);
        else
            state.SetCursors(points / 3, 2 * points / 3);
    }
    else if (state.m_cursor_mode == 1)
        state.SetCursors(first >= 0 ? first : points / 2, state.m_cursor2);
    m_cursors_after_edit = {};
}

int CDataModule::CropData()
{
    if (m_block_edit_host == nullptr || IsAcquiring())
        return 0;
    int a = -1, b = -1, placed = 0;
    m_block_edit_host->GetCursorIndexRange(a, b);
    // Cursors on one sample would keep nothing at all.
    if (a < 0 || b < 0 || a == b)
    {
        m_block_edit_host->ShowInfo(wxGetTranslation(CURSOR_TEXT));
        return 0;
    }
    ReadEditCursors(a, b, placed);
    const float rate = m_block_edit_host->GetDisplayRate();
    double start = CursorSeconds(a);
    const double length = static_cast<double>(static_cast<float>(b - a) / rate);
    // A first cursor past the recording would otherwise delete every block.
    double recorded = 0.0;
    for (const COnlineBlock& block : m_block_list)
        recorded += Duration(block);
    if (!(start < recorded))
    {
        m_block_edit_host->ShowInfo(wxGetTranslation(CURSOR_TEXT));
        return 0;
    }
    // The whole recording is cut at once and cannot be had back: the user agrees first.
    const double end = std::min(start + length, recorded);
    if (!m_block_edit_host->Confirm(
            wxString::Format(_("Crop Data keeps only the data between the cursors, from %s s to %s s of the "
                               "recording, and deletes the rest of every block: %s s of the %s s recorded.\n"
                               "This cannot be undone.\n\nCrop the data?"),
                             Seconds(start), Seconds(end), Seconds(recorded - (end - start)), Seconds(recorded)),
            _("Crop Data")))
        return 0;
    KeepCursorTimes({{0.0, start}, {start + length, recorded}});
    // The trail is a file: its numbers are written in the C locale.
    const wxString audit = _("Crop data between cursors: ") + FormatCLocale("%.3f", start) + _(" s to ") +
                           FormatCLocale("%.3f", end) + _(" s of the recording");
    CBlockEditBusy busy(*m_block_edit_host);

    int count = 0;
    while (!m_block_list.empty() && !(start < Duration(m_block_list.front())))
    {
        start -= Duration(m_block_list.front());
        ++count;
        ShowStatus(wxString::Format(_("Deleting Data Before First Cursor: Deleting Block# %d"), count));
        m_block_list.pop_front();
    }
    if (!m_block_list.empty())
    {
        ShowStatus(_("Deleting Data Before First Cursor"));
        COnlineBlock& firstBlock = m_block_list.front();
        firstBlock.RebuildChannelList();
        const int32_t result =
            firstBlock.Crop(m_progress_sink, m_status_sink, CBlock::CROP_KEEP_BETWEEN, start, length, "_c");
        if (result != vgf::RESULT_OK)
            m_block_edit_host->ShowMessage(GetErrorText(result), _("Crop Data"));
    }

    double g = 0.0;
    bool ended = false;
    for (auto it = m_block_list.begin(); it != m_block_list.end();)
    {
        if (ended)
        {
            ++count;
            ShowStatus(wxString::Format(_("Deleting Data After Second Cursor: Deleting Block# %d"), count));
            it = m_block_list.erase(it);
            continue;
        }
        if (!(length > 0.0))
            ended = true;
        else
        {
            // The first block now starts at the first cursor. The block in which the
            // second cursor falls is cut after it; a cursor on a block's end keeps
            // that block whole (and leaves no empty block behind it).
            const double end = g + Duration(*it);
            if (g < length && length <= end)
            {
                ShowStatus(_("Deleting Data After Second Cursor"));
                it->RebuildChannelList();
                const int32_t result =
                    it->Crop(m_progress_sink, m_status_sink, CBlock::CROP_DELETE_AFTER, 0.0, length - g, "_c");
                if (result != vgf::RESULT_OK)
                    m_block_edit_host->ShowMessage(GetErrorText(result), _("Crop Data"));
                ended = true;
            }
            g = end;
        }
        ++it;
    }
    WriteBlockAudit(audit);
    ShowStatus(_("Loading Cropped Data"));
    OnDoneReadingFile();
    m_modified_flags |= MODIFIED_DOCUMENT;
    return 0;
}

int CDataModule::EditBlock()
{
    if (m_block_edit_host == nullptr || IsAcquiring())
        return 0;
    int a = -1, b = -1, placed = 0;
    if (!ReadEditCursors(a, b, placed))
        return 0;
    const bool single = placed == 1;
    const double t = CursorSeconds(a);
    const double length = single ? 0.0 : static_cast<double>(static_cast<float>(b - a) / m_block_edit_host->GetDisplayRate());

    double offset = 0.0;
    auto block = FindBlockAtTime(t, offset);
    if (block == m_block_list.end())
        return 0;
    if (!single)
    {
        // The block holding the end: start < t + length <= its end.
        double blockStart = t - offset;
        int count = 0;
        for (auto it = block; it != m_block_list.end(); ++it)
        {
            ++count;
            const double end = blockStart + Duration(*it);
            if (t + length <= end)
                break;
            blockStart = end;
        }
        if (count >= 2)
        {
            m_block_edit_host->ShowInfo(wxGetTranslation(ACROSS_TEXT));
            return 0;
        }
    }

    wxArrayString choices;
    choices.Add(_("Edit Block Name"));
    choices.Add(_("Delete All Data in Block"));
    choices.Add(_("Delete To First Cursor"));
    if (!single)
    {
        choices.Add(_("Delete From Second Cursor"));
        choices.Add(_("Crop data between Cursors"));
        choices.Add(_("Delete data between Cursors"));
    }
    const int choice =
        m_block_edit_host->ChooseOne(_("Choose the operation you would like to perform"), _("Edit Block"), choices);
    if (choice < 0 || choice >= static_cast<int>(choices.size()))
        return 0;

    // What each operation takes out of the recording, for the cursors afterwards.
    const double blockStart = t - offset;
    const double blockEnd = blockStart + Duration(*block);
    const double first = blockStart + offset;
    const double second = first + length;
    std::vector<std::pair<double, double>> removed;
    switch (choice)
    {
    case 1: removed = {{blockStart, blockEnd}}; break;
    case 2: removed = {{blockStart, first}}; break;
    case 3: removed = {{second, blockEnd}}; break;
    case 4: removed = {{blockStart, first}, {second, blockEnd}}; break;
    case 5: removed = {{first, second}}; break;
    default: break;
    }
    bool changed = false;
    CBlockEditBusy busy(*m_block_edit_host);
    // A cut whose members could not be written leaves its block as it was; the user is told.
    auto cropped = [this](COnlineBlock& target, int how, double from, double span, const char* suffix) {
        const int32_t result = target.Crop(m_progress_sink, m_status_sink, how, from, span, suffix);
        if (result != vgf::RESULT_OK)
            m_block_edit_host->ShowMessage(GetErrorText(result), _("Edit Block"));
        return result == vgf::RESULT_OK;
    };
    switch (choice)
    {
    case 0:
    {
        wxString title = block->GetTitle();
        changed = m_block_edit_host->AskText(_("Please enter the new title"), _("Edit Block Name Dialog"), title);
        if (changed)
            block->GetAcquisitionSettings().SetTitle(title);
        break;
    }
    case 1:
        if (m_block_edit_host->AskYesNoCancel(_("Are you sure you want to delete all data in Block?"),
                                              _("Delete Block")) == CBlockEditHost::YES)
        {
            WriteBlockAudit(_("Delete All Data in Block") + block->GetTitle());
            m_block_list.erase(block);
            changed = true;
        }
        break;
    case 2:
    case 3:
    case 4:
        block->RebuildChannelList();
        if (!cropped(*block, choice, offset, length, "_c"))
            break;
        WriteBlockAudit(_("Crop data between cursors in Block") + block->GetTitle());
        changed = true;
        break;
    default:
    {
        // The block keeps what lies before the first cursor, a copy inserted after it
        // keeps what lies after the second.
        COnlineBlock copy(*block);
        copy.AssignFrom(*block);
        copy.GetArtifacts() = block->GetArtifacts();
        // The copy is cut first: when either cut fails the block stays whole.
        auto inserted = m_block_list.insert(std::next(block), std::move(copy));
        if (!cropped(*inserted, CBlock::CROP_DELETE_BEFORE, offset + length, -1.0, "_b"))
        {
            m_block_list.erase(inserted);
            break;
        }
        block->RebuildChannelList();
        if (!cropped(*block, CBlock::CROP_DELETE_AFTER, 0.0, offset, "_a"))
        {
            m_block_list.erase(inserted);
            break;
        }
        WriteBlockAudit(_("Delete data between cursors in Block") + inserted->GetTitle());
        changed = true;
        break;
    }
    }
    // An edit that did not happen leaves the cursors' moments where they were.
    KeepCursorTimes(changed ? removed : std::vector<std::pair<double, double>>{});
    OnDoneReadingFile();
    if (changed)
        m_modified_flags |= MODIFIED_DOCUMENT;
    return 0;
}

int CDataModule::DownSampleBlock()
{
    if (m_block_edit_host == nullptr || IsAcquiring())
        return 0;
    RebuildTotalTime();
    if (!(m_total_time > 0.0))
    {
        m_block_edit_host->ShowMessage(_("No Data has been recorded"), _("DownSample Block"));
        return 0;
    }
    const CBlockEditHost::EAnswer whole = m_block_edit_host->AskYesNoCancel(
        _("Press Yes to downsample complete file.\n Press No to downsample the current block."), _("Downsample File"));
    if (whole == CBlockEditHost::CANCEL)
        return 0;

    auto choose = [this](float current, int& rate) {
        const std::vector<int> rates = GetDownSampleRatesBelow(current);
        wxArrayString names;
        for (int r : rates)
            names.Add(wxString::Format("%d", r));
        const int chosen = m_block_edit_host->ChooseOne(_("Choose the new Sampling Speed"), _("DownSample Block"), names);
        if (chosen < 0 || chosen >= static_cast<int>(rates.size()))
            return false;
        rate = rates[static_cast<size_t>(chosen)];
        return true;
    };
    // A block whose members could not be rewritten stays as it was; the user is told.
    // The audit trail names the rate the block now has, which averaging may have
    // made another than the one chosen.
    auto downsample = [this](COnlineBlock& block, int rate) {
        const int32_t result = block.DownSample(static_cast<float>(rate), m_progress_sink, m_status_sink);
        if (result != vgf::RESULT_OK)
        {
            m_block_edit_host->ShowMessage(GetErrorText(result), _("DownSample Block"));
            return false;
        }
        WriteBlockAudit(_("Downsample Block") + block.GetTitle() + _(" to ") + FormatSamplingRate(block.GetRate()));
        return true;
    };
    // Blocks that averaging would leave as they are stay out.
    auto lowered = [](COnlineBlock& block, int rate) {
        return CBlock::DownSampleFactor(block.GetRate(), static_cast<float>(rate)) >= 2;
    };
    auto finish = [this] {
        UpdateBlockList();
        m_modified_flags |= MODIFIED_DOCUMENT;
    };

    if (whole == CBlockEditHost::YES)
    {
        int rate = 0;
        if (!choose(static_cast<float>(m_acq_settings.GetSpeed()), rate))
            return 0;
        std::vector<COnlineBlock*> blocks;
        for (COnlineBlock& block : m_block_list)
            blocks.push_back(&block);
        if (!AgreeDownSampleRate(blocks, rate))
            return 0;
        KeepCursorTimes({});
        CBlockEditBusy busy(*m_block_edit_host);
        for (COnlineBlock* block : blocks)
            if (lowered(*block, rate) && !downsample(*block, rate))
                break;
        if (!m_block_list.empty())
            m_acq_settings.SetSpeed(m_block_list.front().GetRate());
        finish();
        return 0;
    }

    int a = -1, b = -1, placed = 0;
    if (!ReadEditCursors(a, b, placed))
        return 0;
    double offset = 0.0;
    auto block = m_block_list.end();
    if (placed == 1)
        block = FindBlockAtTime(m_display_start, offset);
    else
    {
        const double t = CursorSeconds(a);
        const double end = t + static_cast<double>(static_cast<float>(b - a) / m_block_edit_host->GetDisplayRate());
        block = FindBlockAtTime(t, offset);
        if (block != m_block_list.end() && end > t - offset + Duration(*block))
        {
            m_block_edit_host->ShowInfo(wxGetTranslation(ACROSS_TEXT));
            return 0;
        }
    }
    if (block == m_block_list.end())
        return 0;
    int rate = 0;
    if (!choose(static_cast<float>(block->GetRate()), rate))
        return 0;
    if (!AgreeDownSampleRate({&*block}, rate))
        return 0;
    KeepCursorTimes({});
    CBlockEditBusy busy(*m_block_edit_host);
    downsample(*block, rate);
    finish();
    return 0;
}

// Averaging groups of F samples gives rate / F: a chosen rate that does not divide
// a block's own is reached only approximately, and one above half of it not at all.
bool CDataModule::AgreeDownSampleRate(const std::vector<COnlineBlock*>& blocks, int chosen)
{
    const COnlineBlock* unreached = nullptr;
    const COnlineBlock* approximate = nullptr;
    bool any = false;
    for (const COnlineBlock* block : blocks)
    {
        const int32_t factor = CBlock::DownSampleFactor(block->GetRate(), static_cast<float>(chosen));
        if (factor < 2)
        {
            if (unreached == nullptr)
                unreached = block;
            continue;
        }
        any = true;
        if (approximate == nullptr && block->GetRate() / factor != static_cast<double>(chosen))
            approximate = block;
    }
    if (!any)
    {
        const double rate = unreached != nullptr ? unreached->GetRate() : 0.0;
        m_block_edit_host->ShowMessage(
            wxString::Format(_("%s samples per second cannot be lowered to %d samples per second: averaging takes "
                               "whole groups of samples, and the highest lower rate it reaches is %s samples per "
                               "second (groups of 2).\nNothing has been changed."),
                             FormatSamplingRate(rate), chosen, FormatSamplingRate(rate / 2.0)),
            _("DownSample Block"));
        return false;
    }
    if (approximate == nullptr)
        return true;
    const double rate = approximate->GetRate();
    const int32_t factor = CBlock::DownSampleFactor(rate, static_cast<float>(chosen));
    const wxString reached = FormatSamplingRate(rate / factor);
    return m_block_edit_host->Confirm(
        wxString::Format(_("%s samples per second cannot be lowered to exactly %d samples per second: averaging "
                           "groups of %d samples gives %s samples per second.\n\nDownsample to %s samples per "
                           "second?"),
                         FormatSamplingRate(rate), chosen, static_cast<int>(factor), reached, reached),
        _("DownSample Block"));
}
