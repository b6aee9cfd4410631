// The video-capture set-up file of the working folder, applied to a list of
// sources of the moment.
#include "FuzzSupport.h"

#include "videocapture/VideoCaptureSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    {
        CVideoCaptureSetup setup;
        wxString error;
        if (setup.Read(vgf::fuzz::CFuzzFolder::Get().WriteInput("videocapture_setup.txt", data, size), error))
        {
            CVideoCaptureSettings settings;
            settings.video_sources = {{L"Camera A", {L"640x480 YUYV", L"1280x720 MJPG"}}, {L"Camera B", {}}};
            settings.audio_sources = {{L"Microphone", {L"48000 Hz"}}};
            setup.ApplyTo(settings);
            setup.TakeFrom(settings, setup.record_video, setup.video_size);
        }
    }
    vgf::fuzz::AfterCall();
    return 0;
}
