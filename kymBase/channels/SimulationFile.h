#pragma once
// The waveform simulation file (".kymsim") that the stimulator's ECG simulator
// replays: a 32-byte header of eight little-endian 32-bit integers (the sample rate,
// the number of channels packed into each sample word, the sample count, then five
// zeros) and one little-endian 32-bit sample word per sample.
//
// A word holds the first channel in its low 16 bits and the second (0 when there is
// none) in its high 16 bits, each a signed count of microvolts, rounded half away
// from zero and held to -32768..32767, so that sample n of the file is time n / rate
// for both channels. Each channel's values are converted to microvolts by a factor
// of its unit's.
//
// The reader trusts nothing of the header: the samples are those the file holds.
#include <wx/string.h>

#include <cstdint>
#include <vector>

class CSampleStore;

class SimulationFile
{
public:
    static constexpr int32_t HEADER_BYTES = 32;

    // What a channel's values became that a word cannot hold: how many lay beyond
    // -32768..32767 microvolts and were held at those ends (with the value farthest
    // out, in the channel's unit), and how many were not numbers and became 0.
    struct SHeld
    {
        int64_t beyond = 0;
        float farthest = 0.0f;
        int64_t not_numbers = 0;
    };
    // Writes count samples of the channels from sample `first` on, atomically (the
    // old file stays when writing fails). A channel that ends early continues with 0.
    // Each channel's values are multiplied by its factor (microvolts per unit of the
    // channel: 1000 for millivolts); `held`, when given, points to two records that
    // receive what each channel could not keep. 0; 15 the file could not be written;
    // 20 nothing to write (no first channel, a count not above 0, a rate not above 0
    // or a negative first sample).
    static int32_t Write(const wxString& path, int32_t rate, int32_t count, int32_t first,
                         const CSampleStore* channel1, const CSampleStore* channel2, double microvolts1 = 1000.0,
                         double microvolts2 = 1000.0, SHeld* held = nullptr);
    // The sample word of a pair of values in millivolts.
    static uint32_t PackSample(float channel1, float channel2);

    // Result of Read when the file cannot be opened or has no whole header.
    static constexpr int32_t READ_FAILED = 15;
    // Files beyond this many samples are read only this far.
    static constexpr size_t MAX_SAMPLES = size_t{1} << 24;

    // Reads the file (the extension becomes "kymsim"): the header's sample count,
    // or READ_FAILED with no samples. The samples are every whole word after the
    // header, whatever count the header gives.
    int32_t Read(const wxString& path);
    const wxString& GetPath() const { return m_path; }
    int32_t GetRate() const { return m_rate; }
    int32_t GetSecondValue() const { return m_second; }
    int32_t GetHeaderCount() const { return m_header_count; }
    const std::vector<int32_t>& GetSamples() const { return m_samples; }

private:
    wxString m_path;
    int32_t m_rate = 0;
    int32_t m_second = 0;
    int32_t m_header_count = 0;
    std::vector<int32_t> m_samples;
};
