/*
 * Builds capture graphs and keeps at most one running session per recorder. Each start first stops
 * the current session and clears the error, then creates the nodes from the far end back to the
 * sources, since each node is handed the one it feeds. The finished source nodes go to
 * StartSession, which alone sets m_session. Failures are not thrown: they leave a text in m_error
 * and no session.
 */
#include "videocapture/Recorder.h"

#include "videocapture/CaptureClient.h"

std::unique_ptr<Recorder> CreateRecorder(std::wstring videoLink, uint32_t videoIndex, std::wstring audioLink,
                                         uint32_t audioIndex, std::wstring* error)
{
    CaptureLibraryPtr control = OpenCaptureLibrary(error);
    if (control == nullptr)
        return nullptr;
    auto recorder = std::make_unique<Recorder>();
    recorder->Initialize(videoLink, videoIndex, audioLink, audioIndex, control);
    return recorder;
}

Recorder::~Recorder()
{
    // The session is stopped and closed while m_control still holds the library it was built from.
    Stop();
    m_control.reset();
}

void Recorder::Initialize(const std::wstring& videoLink, uint32_t videoIndex, const std::wstring& audioLink,
                          uint32_t audioIndex, const CaptureLibraryPtr& control)
{
    if (control == nullptr)
        return;
    m_control = control;
    // The factories are shared by all recorders, so a later recorder skips this once an attempt is
    // on record.
    if (!SharedEncoderFactories().attempted)
        OpenEncoderFactories(m_control.get());
    m_video_link = videoLink;
    m_video_index = videoIndex;
    m_audio_link = audioLink;
    m_audio_index = audioIndex;
}

void Recorder::Stop()
{
    if (m_session == nullptr)
        return;
    // The error text is read before the session is released. A failed stop still goes on to close
    // and drop the session, so IsRunning() is false afterwards either way.
    if (CaptureFailed(m_session->Stop()))
        m_error = m_session->GetLastError();
    m_session->Close();
    m_session.reset();
}

void Recorder::StartSession(const std::vector<CaptureNodePtr>& sources)
{
    // Kept local until Start succeeds, so m_session never holds a session that failed to start.
    CaptureSessionPtr session;
    if (CaptureFailed(BuildSession(m_control.get(), sources, &session)) || session == nullptr)
    {
        m_error = m_control->GetLastError();
        // A null session can come with a success code and no library error, so this text keeps the
        // failure from looking like success.
        if (m_error.empty())
            m_error = L"The capture graph could not be made.";
        return;
    }
    if (CaptureFailed(session->Start(0)))
    {
        m_error = session->GetLastError();
        session->Close();
        return;
    }
    m_session = session;
}

void Recorder::StartPreview(const CaptureWindowPtr& window)
{
    Stop();
    // Cleared after Stop(), so an error from ending the previous session does not pass for a
    // failure of this start.
    m_error.clear();
    if (m_control == nullptr)
        return;
    CaptureNodePtr windowNode;
    CaptureNodePtr sourceNode;
    // The order matters: the source node takes windowNode as its target, and || skips building it
    // when the window node failed.
    if (CaptureFailed(m_control->CreateWindowOutputNode(window, windowNode)) ||
        CaptureFailed(BuildSourceNode(m_control.get(), m_video_link, 0, m_video_index, windowNode, &sourceNode)))
    {
        m_error = L"The camera's picture cannot be shown.";
        return;
    }
    StartSession({sourceNode});
}

void Recorder::StartRecording(const CaptureWindowPtr& window, std::wstring file, uint32_t videoMode, uint32_t audioMode)
{
    Stop();
    m_error.clear();
    if (m_control == nullptr)
        return;
    // An empty microphone link means a video-only recording, and every audio step below is
    // skipped.
    const bool audio = !m_audio_link.empty();
    ICaptureLibrary* control = m_control.get();
    const SCaptureEncoderFactories& factories = SharedEncoderFactories();

    // Returns void, so "return fail(...)" records the reason and leaves the method in one
    // statement.
    auto fail = [&](const wchar_t* why) { m_error = why; };
    CaptureNodePtr windowNode;
    if (CaptureFailed(control->CreateWindowOutputNode(window, windowNode)))
        return fail(L"The camera's picture cannot be shown.");
    CaptureMediaTypePtr videoType;
    CaptureMediaTypePtr audioType;
    if (CaptureFailed(QuerySourceMediaType(control, m_video_link, 0, m_video_index, &videoType)))
        return fail(L"The chosen camera format is not available.");
    if (audio && CaptureFailed(QuerySourceMediaType(control, m_audio_link, 0, m_audio_index, &audioType)))
        return fail(L"The chosen microphone format is not available.");
    if (factories.h264 == nullptr)
        return fail(L"No H.264 encoder is installed (x264enc, package gstreamer1.0-plugins-ugly).");
    CaptureMediaTypePtr videoCompressed;
    CaptureMediaTypePtr audioCompressed;
    BuildCompressedMediaType(control, factories.h264, videoType, &videoCompressed);
    if (audio)
    {
        if (factories.aac == nullptr)
            return fail(L"No AAC encoder is installed (avenc_aac, package gstreamer1.0-libav).");
        BuildCompressedMediaType(control, factories.aac, audioType, &audioCompressed);
    }
    // The order here fixes the order of fileNodes: video is 0, audio is 1. Without a microphone
    // the list has one entry, and fileNodes[1] is never read.
    std::vector<CaptureMediaTypePtr> compressed{videoCompressed};
    if (audio)
        compressed.push_back(audioCompressed);
    std::vector<CaptureNodePtr> fileNodes;
    if (CaptureFailed(BuildFileSinkNodes(control, compressed, file, &fileNodes)) ||
        fileNodes.size() < compressed.size() || fileNodes[0] == nullptr || (audio && fileNodes[1] == nullptr))
        return fail(L"The video file cannot be written.");

    CaptureNodePtr videoEncoder;
    CaptureNodePtr audioEncoder;
    if (CaptureFailed(BuildEncoderNode(control, factories.h264, videoType, videoMode, fileNodes[0], &videoEncoder)))
        return fail(L"The video encoder cannot be made.");
    if (audio &&
        CaptureFailed(BuildEncoderNode(control, factories.aac, audioType, audioMode, fileNodes[1], &audioEncoder)))
        return fail(L"The audio encoder cannot be made.");
    CaptureNodePtr spreader;
    // Splits the camera's stream in two, one branch to the encoder and file, the other to the
    // preview window.
    if (CaptureFailed(BuildSpreaderNode(control, videoEncoder, windowNode, &spreader)))
        return fail(L"The camera's picture cannot be shown and recorded at once.");
    CaptureNodePtr videoSource;
    CaptureNodePtr audioSource;
    if (CaptureFailed(BuildSourceNode(control, m_video_link, 0, m_video_index, spreader, &videoSource)))
        return fail(L"The camera cannot be opened.");
    if (audio && CaptureFailed(BuildSourceNode(control, m_audio_link, 0, m_audio_index, audioEncoder, &audioSource)))
        return fail(L"The microphone cannot be opened.");
    // One source per stream: the camera leads to the spreader, the microphone straight to its
    // encoder.
    std::vector<CaptureNodePtr> sources{videoSource};
    if (audio)
        sources.push_back(audioSource);
    StartSession(sources);
}
