// Marks, cursors and find through the document: the windows add and list marks
// here, and find-and-show moves the display and the cursors onto what the
// search found.
#include "document/VgfDocument.h"

#include "channels/DisplayState.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"

#include <wx/utils.h>

#include <cmath>
#include <limits>

int CVgfDocument::AddOfflineMark(const wxString& text, int channel)
{
    // A "%" in the text would be taken as a format directive by the log line.
    if (!text.Contains(wxT("%")))
        WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::AddOfflineMark:%s, ch= %d \n"), text, channel));
    return m_data_module.AddMark(text, channel);
}

int CVgfDocument::SetMarkPosition(int index, int channel, double position)
{
    wxBusyCursor busy;
    return m_data_module.SetMarkPosition(index, channel, position);
}

int CVgfDocument::DeleteMark(int index)
{
    return m_data_module.DeleteMark(index);
}

void CVgfDocument::ResetMarkLocations()
{
    wxBusyCursor busy;
    m_data_module.ResetMarkLocations();
}

int CVgfDocument::AddMarkAt(const wxString& text, int channel, int position, int kind)
{
    // While acquiring the recording block belongs to the worker: the mark goes
    // through the one-slot request (or, with the display paused, to the cursor).
    if (m_data_module.IsAcquiring())
        return m_data_module.AddMarkAt(text, channel, position, kind);

    // Nothing is recording, so nobody would ever take the request from the slot
    // (and the next recording would receive a stale mark): the mark goes
    // straight into the recorded data. Without a sample position (the newest
    // sample does not exist offline) it goes to the first cursor.
    if (position < 0)
        return m_data_module.AddMark(text, channel);
    const double rate = m_data_module.GetAcquisitionSettings().m_speed;
    if (!(rate > 0.0))
        return vgf::ERR_NO_SAMPLING_RATE;
    double offset = 0.0;
    auto block = m_data_module.FindBlockAtTime(position / rate, offset);
    if (block == m_data_module.GetBlockList().end())
        return vgf::ERR_NO_DATA_RECORDED;
    const double blockRate = block->GetRate();
    const double index = std::floor(offset * blockRate + 0.5);
    if (!(blockRate > 0.0) || index < 0.0 || index >= static_cast<double>(block->GetPointCount()))
        return vgf::ERR_INVALID_MARK; // the position lies beyond the recording
    const int result = block->AddMark(text, channel, static_cast<int32_t>(index), false, kind);
    if (result == 0)
    {
        m_data_module.WriteAuditTrail(3, _("Added Mark") + wxT(": ") + text);
        m_data_module.NoteBlockEdit(*block);
    }
    m_data_module.UpdateBlockList();
    return result;
}

void CVgfDocument::CentreRegion(double from, double to, double& start, double& width)
{
    if (width < to - from)
        width = 1.5 * (to - from);
    start = (from + to - width) / 2.0;
}

int CVgfDocument::FindAndShow(bool repeat)
{
    if (!m_find_search)
        return CDataModule::ERR_NOT_AVAILABLE;
    double from = 0.0;
    double to = 0.0;
    int result = m_find_search(repeat, from, to);
    if (result == vgf::ERR_FOUND_REGION_CONTINUES)
    {
        // The region runs on into the next block: show what there is, then look again.
        ShowFoundRegion(from, to);
        result = m_find_search(repeat, from, to);
    }
    if (result != 0)
        return result;
    ShowFoundRegion(from, to);
    return 0;
}

void CVgfDocument::ShowFoundRegion(double from, double to)
{
    double start = GetDisplayStartTime();
    double width = m_dspl_time;
    CentreRegion(from, to, start, width);
    SetDisplayStartTime(start);
    SetDisplayTime(width);
    SetCursorTimes(from, to);
}

const std::vector<MarkTimeEntry>& CVgfDocument::GetMarks(bool rebuild)
{
    wxBusyCursor busy;
    if (rebuild)
        m_data_module.UpdateBlockList();
    return m_data_module.GetAllMarks();
}

void CVgfDocument::ApplyMarks(const std::vector<MarkTimeEntry>& rows)
{
    wxBusyCursor busy;
    m_data_module.ApplyMarkEntries(rows);
}

CMarkList& CVgfDocument::GetMarkList()
{
    return m_data_module.GetMarkList();
}

wxArrayString& CVgfDocument::GetPresetMarks()
{
    wxBusyCursor busy;
    return m_data_module.GetPresetMarks();
}

void CVgfDocument::RebuildBlockTimes()
{
    wxBusyCursor busy;
    m_data_module.UpdateBlockList();
}

int CVgfDocument::SetCursorTimes(double t1, double t2)
{
    // The cursors are sample positions in the displayed range.
    const double speed = m_data_module.GetCurrentMaxSpeed();
    const double start = m_data_module.GetDisplayStart();
    auto toPosition = [&](double t) {
        const double p = std::floor((t - start) * speed + 0.5);
        if (!std::isfinite(p) || p < 0.0)
            return int32_t{0};
        return p > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                         : static_cast<int32_t>(p);
    };
    DisplayState().SetCursorIndices(toPosition(t1), toPosition(t2), false);
    return 0;
}

wxString CVgfDocument::GetCursorReadout(wxString& label, wxString& value)
{
    return m_data_module.GetCursorReadout(label, value);
}
