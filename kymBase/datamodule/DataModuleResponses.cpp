// Responses to document-level changes: the blocks' video records on the time
// line, and the display-window commands that act on the data module.
#include "datamodule/DataModule.h"

#include "channels/DisplayState.h"
#include "foundation/DiagnosticLog.h"

#include <wx/filefn.h>
#include <wx/filename.h>

void CDataModule::UpdateVideoRecords()
{
    UpdateBlockList();
    m_video_records.clear();
    m_video_records.reserve(m_block_list.size());
    double timeline = 0.0;
    for (const COnlineBlock& block : m_block_list)
    {
        VideoRecord v;
        v.manual_offset = block.m_video_offset;
        v.block_start = block.GetStartTime();
        const wxDateTime& captured = block.GetVideoCapture().m_start_time;
        v.video_start = captured.IsValid() ? captured : v.block_start;
        v.path = block.GetWorkingFolder() + wxFileName::GetPathSeparator() + wxS("vgvideo.mp4");
        if (block.GetWorkingFolder().empty() || !wxFileExists(v.path))
        {
            v.path.clear();
            v.video_start = v.block_start;
        }
        if (v.video_start.IsValid() && v.block_start.IsValid())
            v.start_difference = (v.video_start - v.block_start).GetMilliseconds().ToDouble() / 1000.0;
        v.offset = static_cast<float>(v.manual_offset + v.start_difference);
        v.timeline_start = static_cast<float>(v.offset + timeline);
        const double rate = block.GetRate();
        v.duration = rate > 0.0 ? static_cast<float>(block.GetPointCount() / rate) : 0.0f;
        timeline += v.duration;
        m_video_records.push_back(v);
    }
}

void CDataModule::OnDisplayZoom(double& start, double& span)
{
    int32_t first = -1;
    int32_t second = -1;
    DisplayState().GetCursorIndexRange(&first, &second);
    if (first >= 0 && first < second && m_current_max_speed > 0.0f)
    {
        span = static_cast<float>(second - first) / m_current_max_speed;
        start += static_cast<float>(first) / m_current_max_speed;
        const int32_t width = second - first;
        DisplayState().SetCursorIndices(width / 3, 2 * width / 3, IsAcquiring());
    }
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxString::Format(wxS("CDataModule::OnDisplayZoom: cur1 = %d  cur2 = %d \n"), first, second));
    float rate = m_current_max_speed;
    SetDisplayTime(start, span, rate);
}

int CDataModule::DoubleDisplayTime(double& start, double& span, int limit1, int limit2)
{
    ApplyDisplayWindowLimits(start, span, start - span * 0.5, span * 2.0, limit1, limit2);
    float rate = m_current_max_speed;
    return SetDisplayTime(start, span, rate);
}

int CDataModule::ShowWholeRecording(double& start, double& span, int limit1, int limit2)
{
    // The fill clamps the window to the recording, so all of it is shown.
    ApplyDisplayWindowLimits(start, span, start, m_total_time, limit1, limit2);
    float rate = m_current_max_speed;
    return SetDisplayTime(start, span, rate);
}
