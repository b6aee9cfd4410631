#pragma once
// A demonstration playback file the program makes itself: one minute of
// synthetic ECG, arterial blood pressure and respiration, three channels at
// 250 samples per second, so that the recording road can be tried without a
// recorder.
#include <vector>

#include <wx/string.h>

struct DemoPlaybackLayout
{
    // ECG (2 V per mV), blood pressure (30 mV per mmHg), respiratory flow
    // (4 V per L/s): the voltages a recorder's inputs see, within +-5 V.
    static constexpr int CHANNELS = 3;
    static constexpr int SPEED = 250;    // samples per second per channel
    static constexpr int SECONDS = 60;
    static constexpr int FRAMES = SPEED * SECONDS;
};

// The samples of the file, frame after frame (channel values interleaved),
// each exactly as the playback device reads it back from the text.
std::vector<float> MakeDemoPlaybackSamples();

// Writes the demo file (a zip container with the member "playback.txt") to
// path, atomically: 0, or 15 when it cannot be written (the old file stays).
int WriteDemoPlaybackFile(const wxString& path);
