// Responses to document-level changes: the blocks' video records on the time
// line, and the display-window commands that act on the data module.
#include "datamodule/DataModule.h"

#include "channels/DisplayState.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/SharedConstants.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/wfstream.h>

void CDataModule::UpdateVideoReferences()
{
    double before = 0.0;   // the durations of the blocks before this one
    for (COnlineBlock& block : m_block_list)
    {
        CVideoCaptureData& video = block.GetVideoCapture();
        const wxString folder = block.GetWorkingFolder();
        video.m_block_start_time = block.GetStartTime();
        video.m_file = folder.empty() ? wxString() : folder + wxFileName::GetPathSeparator() + VIDEO_FILE;
        const bool hasVideo = !video.m_file.empty() && wxFileExists(video.m_file);
        if (!hasVideo)
            video.m_file.clear();
        else if (!video.m_settings_read)
        {
            // A video recorded with this block: the capture left its start in the
            // folder's reference, which the block takes so that saving keeps it.
            // A video copied in by hand has no reference: that is no error to show.
            const wxString reference = folder + wxFileName::GetPathSeparator() + VIDEOCAPTURE_FILE;
            if (wxFileExists(reference))
            {
                wxFFileInputStream in(reference, "rb");
                if (in.IsOk())
                {
                    wxCLocaleTextInputStream text(in, " \t", wxConvUTF8);
                    video.ReadSettings(text);
                }
            }
        }
        // Without a video, or a video without a known start, the video starts
        // with its block (the start kept for the member stays as it is).
        video.m_start_delay = 0.0;
        if (hasVideo && video.m_start_time.IsValid() && video.m_block_start_time.IsValid())
            video.m_start_delay = (video.m_start_time - video.m_block_start_time).GetMilliseconds().ToDouble() / 1000.0;
        video.m_block_video_start = static_cast<float>(video.m_time_offset + video.m_start_delay);
        video.m_timeline_start = static_cast<float>(video.m_block_video_start + before);
        video.m_block_duration = static_cast<float>(block.GetDurationSeconds());
        before += video.m_block_duration;
    }
}

std::vector<CVideoCaptureData*> CDataModule::GetVideoRecords()
{
    std::vector<CVideoCaptureData*> records;
    records.reserve(m_block_list.size());
    for (COnlineBlock& block : m_block_list)
        records.push_back(&block.GetVideoCapture());
    return records;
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
