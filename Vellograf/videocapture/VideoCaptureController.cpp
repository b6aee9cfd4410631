/*
 * Turns an index from a freshly read source list into a stored link and format, and builds a
 * recorder from the stored pair of camera and microphone. Each selection goes through
 * ReplaceRecorder, so a choice made earlier for the other device is used again. Preview must be
 * asked for before recording, because StartRecording uses the window that StartPreview kept.
 * Errors come from two places, the recorder itself and m_error, and GetLastError joins them.
 */
#include "videocapture/VideoCaptureController.h"

namespace VideoCaptureControllerFile
{
std::vector<CaptureSourceChoice> Choices(const std::vector<CaptureSourceEntry>& entries)
{
    std::vector<CaptureSourceChoice> choices;
    choices.reserve(entries.size());
    for (const CaptureSourceEntry& entry : entries)
        choices.push_back({entry.name, entry.texts});
    return choices;
}
} // namespace VideoCaptureControllerFile

CVideoCaptureController::~CVideoCaptureController()
{
    // A recording still running is finished, so that its file plays.
    if (m_recorder != nullptr)
        m_recorder->Stop();
}

void CVideoCaptureController::ReplaceRecorder()
{
    if (m_recorder != nullptr)
    {
        // The old recorder is stopped and destroyed before CreateRecorder runs, so the two never
        // exist side by side.
        m_recorder->Stop();
        m_recorder.reset();
    }
    m_error.clear();
    m_recorder = CreateRecorder(m_video_link, m_video_index, m_audio_link, m_audio_index, &m_error);
}

bool CVideoCaptureController::SelectVideoSource(int source, uint32_t mediaType)
{
    const std::vector<CaptureSourceEntry> sources = GetVideoCaptureSources(&m_error);
    // The index is checked against a list read just now: with two sources, 0 and 1 pass while -1
    // and 2 leave link, format and recorder alone.
    if (source < 0 || source >= static_cast<int>(sources.size()))
        return false;
    m_video_link = sources[static_cast<size_t>(source)].link;
    m_video_index = mediaType;
    ReplaceRecorder();
    return m_recorder != nullptr;
}

bool CVideoCaptureController::SelectAudioSource(int source, uint32_t mediaType)
{
    const std::vector<CaptureSourceEntry> sources = GetAudioCaptureSources(&m_error);
    if (source < 0 || source >= static_cast<int>(sources.size()))
        return false;
    m_audio_link = sources[static_cast<size_t>(source)].link;
    m_audio_index = mediaType;
    ReplaceRecorder();
    return true;
}

bool CVideoCaptureController::StartPreview(const CaptureWindowPtr& window)
{
    if (window == nullptr || m_recorder == nullptr)
        return false;
    m_window = window;
    m_recorder->StartPreview(window);
    return true;
}

bool CVideoCaptureController::StartRecording(std::wstring file, uint32_t videoMode, uint32_t audioMode)
{
    if (m_window == nullptr || m_recorder == nullptr)
        return false;
    // True means only that the call was passed on; whether the session runs is told by IsRunning.
    m_recorder->StartRecording(m_window, std::move(file), videoMode, audioMode);
    return true;
}

bool CVideoCaptureController::StopPreview()
{
    if (m_recorder == nullptr)
        return false;
    m_recorder->Stop();
    return true;
}

bool CVideoCaptureController::StopRecording()
{
    // Preview and recording share one recorder, so a single Stop ends both.
    return StopPreview();
}

std::vector<CaptureSourceChoice> CVideoCaptureController::GetVideoSources()
{
    return VideoCaptureControllerFile::Choices(GetVideoCaptureSources(&m_error));
}

std::vector<CaptureSourceChoice> CVideoCaptureController::GetAudioSources()
{
    return VideoCaptureControllerFile::Choices(GetAudioCaptureSources(&m_error));
}

std::wstring CVideoCaptureController::GetLastError() const
{
    // The recorder's own text comes first; m_error holds what listing the sources or creating the
    // recorder left there.
    if (m_recorder != nullptr && !m_recorder->GetLastError().empty())
        return m_recorder->GetLastError();
    return m_error;
}
