/*
 * Writes one or two channels as a file of packed 32-bit samples and reads such a file back.
 * Microvolts scales and limits a value to 16 bits; the first channel fills the low half of a word
 * and the second the high half. Write sends a three-word header and then the samples in chunks,
 * and Read unpacks header and words in the same byte order.
 */
#include "channels/SimulationFile.h"

#include "foundation/CheckedFile.h"
#include "foundation/ResultCodes.h"
#include "foundation/SampleStore.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace
{
// Lowest byte first, whatever the byte order of the machine; the word lambda in Read is the
// counterpart.
void PutWord(uint8_t* at, uint32_t word)
{
    at[0] = static_cast<uint8_t>(word);
    at[1] = static_cast<uint8_t>(word >> 8);
    at[2] = static_cast<uint8_t>(word >> 16);
    at[3] = static_cast<uint8_t>(word >> 24);
}

constexpr double LOWEST_MICROVOLTS = -32768.0;
constexpr double HIGHEST_MICROVOLTS = 32767.0;

// The 16 bits of a value times its factor, counting into `held` what they cannot hold.
uint16_t Microvolts(float value, double factor, SimulationFile::SHeld* held)
{
    // Must come first: comparisons with NaN are false, so the clamp below would let it through,
    // and converting NaN to an integer is undefined.
    if (std::isnan(value))
    {
        if (held != nullptr)
            ++held->not_numbers;
        return 0;
    }
    const double uv = std::round(static_cast<double>(value) * factor);
    if (held != nullptr && (uv < LOWEST_MICROVOLTS || uv > HIGHEST_MICROVOLTS))
    {
        // The first value out of range is always taken, later ones only when larger in magnitude.
        // The value is kept with its sign and before scaling.
        if (held->beyond++ == 0 || std::fabs(value) > std::fabs(held->farthest))
            held->farthest = value;
    }
    // Going through int16_t and then uint16_t keeps the sign in 16 bits, so a negative low half
    // does not spill into the high half. With factor 1000, 40.0 gives 40000 and is held at 32767.
    return static_cast<uint16_t>(static_cast<int16_t>(std::clamp(uv, LOWEST_MICROVOLTS, HIGHEST_MICROVOLTS)));
}
} // namespace

uint32_t SimulationFile::PackSample(float channel1, float channel2)
{
    // 1.0 and -1.0 become 1000 (0x03E8) and -1000 (0xFC18), packed as 0xFC1803E8.
    return static_cast<uint32_t>(Microvolts(channel1, 1000.0, nullptr)) |
           (static_cast<uint32_t>(Microvolts(channel2, 1000.0, nullptr)) << 16);
}

int32_t SimulationFile::Write(const wxString& path, int32_t rate, int32_t count, int32_t first,
                              const CSampleStore* channel1, const CSampleStore* channel2, double microvolts1,
                              double microvolts2, SHeld* held)
{
    if (channel1 == nullptr || count <= 0 || rate <= 0 || first < 0)
        return vgf::ERR_INSUFFICIENT_DATA;
    SHeld kept[2];
    auto valueAt = [](const CSampleStore* store, int64_t i) {
        // An index past the end of the store reads as 0, so a shorter channel is filled up and the
        // file still holds the count its header states.
        return store != nullptr && i < static_cast<int64_t>(store->size()) ? (*store)[static_cast<size_t>(i)] : 0.0f;
    };
    // Written beside the target and renamed over it when whole; a failure keeps
    // its reason for the caller's message.
    const wxString failure = CCheckedFile::ReplaceWith(path, [&](CCheckedFile& out) {
        std::array<uint8_t, HEADER_BYTES> header{};
        PutWord(&header[0], static_cast<uint32_t>(rate));
        PutWord(&header[4], channel2 != nullptr ? 2u : 1u);
        PutWord(&header[8], static_cast<uint32_t>(count));
        bool ok = out.Write(header.data(), header.size());
        // Written in pieces so that an hour of samples never needs a second copy in memory.
        constexpr int64_t CHUNK = 16384;
        std::vector<uint8_t> bytes;
        kept[0] = kept[1] = SHeld();
        for (int64_t done = 0; ok && done < count; done += CHUNK)
        {
            // A count of 40000 is written as chunks of 16384, 16384 and 7232 samples.
            const int64_t n = std::min<int64_t>(CHUNK, count - done);
            bytes.assign(static_cast<size_t>(n) * 4, 0);
            for (int64_t k = 0; k < n; ++k)
            {
                // Computed in 64 bits, so a large first plus count cannot overflow.
                const int64_t i = first + done + k;
                const uint32_t low = Microvolts(valueAt(channel1, i), microvolts1, &kept[0]);
                const uint32_t high = channel2 != nullptr ? Microvolts(valueAt(channel2, i), microvolts2, &kept[1]) : 0;
                PutWord(&bytes[static_cast<size_t>(k) * 4], low | (high << 16));
            }
            ok = out.Write(bytes.data(), bytes.size());
        }
        return ok;
    });
    // The caller's array needs room for two entries, even for one channel. It is filled after a
    // failed write too, with what was counted up to then.
    if (held != nullptr)
    {
        held[0] = kept[0];
        held[1] = kept[1];
    }
    return failure.empty() ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}

int32_t SimulationFile::Read(const wxString& path)
{
    // Cleared before anything can fail, so a failed read does not leave samples of an earlier file
    // behind.
    m_samples.clear();
    m_rate = 0;
    m_second = 0;
    m_header_count = 0;
    wxFileName name(path);
    // The extension is replaced whatever it was, so a path of another file with the same base name
    // leads to its simulation file.
    name.SetExt(wxT("kymsim"));
    m_path = name.GetFullPath();
    wxLogNull quiet; // the caller reports the result
    if (!name.FileExists())
        return READ_FAILED;
    wxFileInputStream in(m_path);
    std::array<uint8_t, HEADER_BYTES> header{};
    if (!in.IsOk() || !in.ReadAll(header.data(), header.size()))
        return READ_FAILED;
    auto word = [](const uint8_t* p) {
        // The bytes are widened to unsigned first, because shifting a high byte into the sign bit
        // of an int is best avoided; the cast then restores negative values.
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    };
    m_rate = word(&header[0]);
    m_second = word(&header[4]);
    m_header_count = word(&header[8]);
    std::array<uint8_t, 65536> chunk{};
    while (m_samples.size() < MAX_SAMPLES)
    {
        in.Read(chunk.data(), chunk.size());
        // Only whole words count: 10 bytes read give two samples and the last two bytes are
        // dropped.
        const size_t got = in.LastRead() / 4;
        for (size_t k = 0; k < got && m_samples.size() < MAX_SAMPLES; ++k)
            m_samples.push_back(word(&chunk[4 * k]));
        if (in.LastRead() < chunk.size())
            break;
    }
    // This is the count from the header, which can differ from the number of samples read when the
    // file is shorter or longer or MAX_SAMPLES is reached.
    return m_header_count;
}
