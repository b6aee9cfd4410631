#pragma once
// Runs one camera (and optionally one microphone) through the capture library:
// a preview in a window, or a recording into an MP4 file (H.264, AAC) with the
// same preview.
#include "videocapture/CaptureLibrary.h"

#include <memory>
#include <string>

class IRecorder
{
public:
    virtual ~IRecorder() = default;
    virtual void StartPreview(const CaptureWindowPtr& window) = 0;
    virtual void StartRecording(const CaptureWindowPtr& window, std::wstring file, uint32_t videoMode, uint32_t audioMode) = 0;
    virtual void Stop() = 0;
};

class Recorder : public IRecorder
{
public:
    Recorder() = default;
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void Initialize(const std::wstring& videoLink, uint32_t videoIndex, const std::wstring& audioLink,
                    uint32_t audioIndex, const CaptureLibraryPtr& control);

    void StartPreview(const CaptureWindowPtr& window) override;
    void StartRecording(const CaptureWindowPtr& window, std::wstring file, uint32_t videoMode, uint32_t audioMode) override;
    void Stop() override;

    // Whether a session runs, and why the last start or stop failed (empty when it did not).
    bool IsRunning() const { return m_session != nullptr; }
    const std::wstring& GetLastError() const { return m_error; }

private:
    void StartSession(const std::vector<CaptureNodePtr>& sources);

    std::wstring m_video_link;
    uint32_t m_video_index = 0;
    std::wstring m_audio_link;
    uint32_t m_audio_index = 0;
    CaptureLibraryPtr m_control;
    CaptureSessionPtr m_session;
    std::wstring m_error;
};

// A recorder on the library, or null when the library cannot be had (the reason in `error`).
std::unique_ptr<Recorder> CreateRecorder(std::wstring videoLink, uint32_t videoIndex, std::wstring audioLink,
                                         uint32_t audioIndex, std::wstring* error = nullptr);
