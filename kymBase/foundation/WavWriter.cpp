/*
 * Resamples a channel to 16-bit values, gathered in a buffer that is flushed in chunks to a
 * temporary file. The header goes out first with placeholder lengths, which are filled in by
 * seeking back once the total is known. The temporary file takes the target's name only after it
 * has closed without error; a failure once it is open removes it.
 */
#include "foundation/WavWriter.h"

#include "foundation/CheckedFile.h"

#include "foundation/ResultCodes.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/ffile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t OUTPUT_RATE = 48000;
constexpr size_t HEADER_SIZE = 44;
constexpr size_t CHUNK_SIZE = 65536;

// Low byte first, as WAV requires, whatever the host's byte order.
void PutU16(std::vector<unsigned char>& out, uint16_t v)
{
    out.push_back(static_cast<unsigned char>(v & 0xFF));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

void PutU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<unsigned char>((v >> shift) & 0xFF));
}

void PutText(std::vector<unsigned char>& out, const char* text)
{
    out.insert(out.end(), text, text + std::strlen(text));
}
}

int16_t WavSampleValue(float value, float scale, float centre)
{
    const float scaled = (value - centre) * scale;
    // A NaN would pass both range tests below and reach the integer cast, which is undefined for
    // it. The scale is infinite when upper equals lower.
    if (std::isnan(scaled) || std::isinf(scale))
        return 0;
    // Held at the ends of the range: a wrapped value would be a loud click of the opposite sign.
    if (scaled >= 32767.0f)
        return 32767;
    if (scaled <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(static_cast<int32_t>(scaled));
}

int WriteWavFile(const wxString& fileName, const std::deque<float>& samples, int samplingRate, float upper,
                 float lower)
{
    const size_t n = samples.size();
    // Also keeps the divisions by the reduced rate below from dividing by zero.
    if (n == 0 || samplingRate <= 0)
        return vgf::ERR_INSUFFICIENT_DATA;

    std::vector<unsigned char> bytes;
    bytes.reserve(CHUNK_SIZE + 2);
    // The dashes hold the places of the two lengths, at offsets 4 and 40; the fields up to the
    // first sample add up to HEADER_SIZE.
    PutText(bytes, "RIFF----WAVEfmt ");
    PutU32(bytes, 16);
    PutU16(bytes, 1);
    PutU16(bytes, 1);
    PutU32(bytes, OUTPUT_RATE);
    PutU32(bytes, OUTPUT_RATE * 2);
    PutU16(bytes, 2);
    PutU16(bytes, 16);
    PutText(bytes, "data----");

    // Written beside the target, then renamed over it: a failed write keeps the old file.
    wxLogNull quiet;
    const wxString temp = fileName + wxT(".part");
    CCheckedFile file(temp, "wb");
    if (!file.IsOpened())
        return vgf::ERR_OPEN_FILE_WRITE;
    auto fail = [&]() {
        file.Close();
        wxRemoveFile(temp);
        return static_cast<int>(vgf::ERR_OPEN_FILE_WRITE);
    };
    uint64_t written = 0;
    auto flush = [&]() {
        const bool ok = file.Write(bytes.data(), bytes.size());
        written += bytes.size();
        bytes.clear();
        return ok;
    };

    // With lower 1 and upper 3 the scale is 16384 and the centre 2: 3 gives 16384, and 5 would
    // give 49152, so it is held at 32767.
    const float scale = 32768.0f / (upper - lower);
    const float centre = (upper + lower) * 0.5f;

    // Ratio of input to output rate with the factors 2 and 5 removed.
    int64_t a = samplingRate;
    int64_t u = OUTPUT_RATE;
    while (a % 2 == 0 && u % 2 == 0)
    {
        a /= 2;
        u /= 2;
    }
    while (a % 5 == 0 && u % 5 == 0)
    {
        a /= 5;
        u /= 5;
    }
    // For 44100 the rates reduce to a = 441 and u = 480: 211680 ticks, an input step every 480 and
    // an output every 441.
    const int64_t ticks = std::min<int64_t>(1000000, u * a);
    const int64_t perInput = ticks / a;
    const int64_t perOutput = ticks / u;

    // Sample-and-hold on the common tick grid; the output test comes before the
    // input step of the same tick. Ticks on which neither happens are skipped.
    int64_t nextOut = perOutput;
    int64_t nextIn = perInput;
    size_t j = 0;
    for (int64_t i = 0; j < n;)
    {
        if (i > nextOut)
        {
            nextOut += perOutput;
            PutU16(bytes, static_cast<uint16_t>(WavSampleValue(samples[j], scale, centre)));
            if (bytes.size() >= CHUNK_SIZE && !flush())
                return fail();
        }
        if (i > nextIn)
        {
            ++j;
            nextIn += perInput;
        }
        ++i;
        // Both tests are strict, so the next tick that matters is one past the nearer mark: with
        // marks 441 and 480, i goes from 0 to 442, then to 481.
        i = std::max(i, std::min(nextOut, nextIn) + 1);
    }
    if (!flush())
        return fail();
    // The RIFF lengths are 32 bits wide.
    if (written > 0xFFFFFFFFull)
        return fail();
    unsigned char length[4];
    auto patch = [&](wxFileOffset at, uint64_t value) {
        for (int k = 0; k < 4; ++k)
            length[k] = static_cast<unsigned char>((value >> (8 * k)) & 0xFF);
        return file.Seek(at, SEEK_SET) && file.Write(length, 4);
    };
    // The data length leaves out the whole header, the RIFF length only its first 8 bytes. Closing
    // comes before the rename, so a late write error still keeps the old file.
    if (!patch(40, written - HEADER_SIZE) || !patch(4, written - 8) || !file.Flush() || !file.Close())
        return fail();
    if (!wxRenameFile(temp, fileName, true))
    {
        wxRemoveFile(temp);
        return vgf::ERR_OPEN_FILE_WRITE;
    }
    return vgf::RESULT_OK;
}
