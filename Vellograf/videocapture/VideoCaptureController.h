#pragma once
// Keeps the chosen camera and microphone with their formats and the preview
// window, makes a new recorder for every choice, and starts and stops preview
// and recording. GUI thread only.
#include "videocapture/CaptureSources.h"
#include "videocapture/Recorder.h"

#include <memory>
#include <string>
#include <vector>

class CVideoCaptureController
{
public:
    CVideoCaptureController() = default;
    ~CVideoCaptureController();
    CVideoCaptureController(const CVideoCaptureController&) = delete;
    CVideoCaptureController& operator=(const CVideoCaptureController&) = delete;

    // False for an index outside the list (nothing changes then) or when no recorder could be made.
    bool SelectVideoSource(int source, uint32_t mediaType);
    // True for every index inside the list, also when no recorder could be made.
    bool SelectAudioSource(int source, uint32_t mediaType);

    bool StartPreview(const CaptureWindowPtr& window);
    // Needs a preview window given before; true when the recording was asked for.
    bool StartRecording(std::wstring file, uint32_t videoMode, uint32_t audioMode);
    bool StopPreview();
    bool StopRecording();

    std::vector<CaptureSourceChoice> GetVideoSources();
    std::vector<CaptureSourceChoice> GetAudioSources();

    // Whether the recorder's session runs, and why its last step failed.
    bool IsRunning() const { return m_recorder != nullptr && m_recorder->IsRunning(); }
    std::wstring GetLastError() const;

    const std::wstring& GetVideoLink() const { return m_video_link; }
    const std::wstring& GetAudioLink() const { return m_audio_link; }
    bool HasRecorder() const { return m_recorder != nullptr; }

private:
    void ReplaceRecorder();

    std::wstring m_video_link;
    std::wstring m_audio_link;
    uint32_t m_video_index = 0;
    uint32_t m_audio_index = 0;
    CaptureWindowPtr m_window;
    std::unique_ptr<Recorder> m_recorder;
    std::wstring m_error;
};
