#pragma once
// The waveform simulation file (".kymsim") that the stimulator's ECG simulator
// replays: a 32-byte header of eight little-endian 32-bit integers (the sample rate,
// the number of channels packed into each sample word, the sample count, then five
// zeros) and one little-endian 32-bit sample word per sample.
//
// A word holds the first channel in its low 16 bits and the second (0 when there is
// none) in its high 16 bits, each a signed count of microvolts of a channel in
// millivolts, rounded half away from zero and held to -32768..32767, so that sample
// n of the file is time n / rate for both channels.
//
// Least form: the writer the block export needs; the reader comes with the simulator.
#include <wx/string.h>

#include <cstdint>

class CSampleStore;

class SimulationFile
{
public:
    static constexpr int32_t HEADER_BYTES = 32;

    // Writes count samples of the channels from sample `first` on, atomically (the
    // old file stays when writing fails). A channel that ends early continues with 0.
    // 0; 15 the file could not be written; 20 nothing to write (no first channel, a
    // count not above 0, a rate not above 0 or a negative first sample).
    static int32_t Write(const wxString& path, int32_t rate, int32_t count, int32_t first,
                         const CSampleStore* channel1, const CSampleStore* channel2);
    // The sample word of a pair of values in millivolts.
    static uint32_t PackSample(float channel1, float channel2);
};
