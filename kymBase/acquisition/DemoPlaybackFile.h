#pragma once
// A demonstration playback file the program makes itself: one minute of
// synthetic ECG, arterial blood pressure and respiration of one resting
// subject (the heart of CSimulatedHeart: 72 beats a minute that drift slowly
// and quicken on inspiration, 15 breaths a minute), three channels at 250
// samples per second, so that the recording road can be tried without a
// recorder. The minute holds whole beats and breaths: played again and again
// it shows no seam.
#include <vector>

#include <wx/string.h>

struct DemoPlaybackLayout
{
    // ECG in mV (P, QRS and T waves), arterial pressure in mmHg (about 120/80
    // with its dicrotic notch) and lung volume above the resting level in L
    // (tidal volume about half a litre); each channel named in the file, with
    // its units and the range a chart opens on.
    static constexpr int CHANNELS = 3;
    static constexpr int SPEED = 250;    // samples per second per channel
    static constexpr int SECONDS = 60;
    static constexpr int FRAMES = SPEED * SECONDS;
    static constexpr int ECG = 0;
    static constexpr int PRESSURE = 1;
    static constexpr int RESPIRATION = 2;
};

// The samples of the file, frame after frame (channel values interleaved),
// each exactly as the playback device reads it back from the text.
std::vector<float> MakeDemoPlaybackSamples();

// Writes the demo file (a zip container with the member "playback.txt") to
// path, atomically: 0, or 15 when it cannot be written (the old file stays).
int WriteDemoPlaybackFile(const wxString& path);
