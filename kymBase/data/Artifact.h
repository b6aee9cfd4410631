#pragma once
// A stretch of samples of one channel (or of all channels) declared unusable,
// and the "artifacts.txt" member text of a block's artifact list.
#include <cstdint>
#include <vector>

class wxCLocaleTextOutputStream;
class wxCLocaleTextInputStream;

class CArtifact
{
public:
    CArtifact() = default;
    CArtifact(uint64_t start, uint64_t end, int32_t channel) : m_start(start), m_end(end), m_channel(channel) {}
    // Signed 32-bit sample indices as the list operations receive them, widened with their sign.
    static CArtifact FromSigned(int32_t start, int32_t end, int32_t channel);
    CArtifact(const CArtifact&) = default;
    CArtifact& operator=(const CArtifact&) = default;
    virtual ~CArtifact() = default;

    bool operator==(const CArtifact& other) const
    {
        return m_start == other.m_start && m_end == other.m_end && m_channel == other.m_channel;
    }

    uint64_t m_start = ~uint64_t(0);  // first sample
    uint64_t m_end = ~uint64_t(0);    // last sample, inclusive
    int32_t m_channel = -1;           // -1: every channel
};

using CArtifactList = std::vector<CArtifact>;

// Widens a signed 32-bit index with its sign, as every artifact comparison expects.
inline uint64_t WidenArtifactIndex(int32_t value) { return static_cast<uint64_t>(static_cast<int64_t>(value)); }

// Sorts by ascending start (not stable).
void SortArtifacts(CArtifactList& list);

// Rewrites the list for a block that keeps only the samples first..last. Artifacts
// that begin after the kept stretch are dropped.
void ClipArtifacts(CArtifactList& list, int32_t first, int32_t last);

// Header "Start", "End", "Channel", then one line per artifact; an artifact that
// begins before offset is left out. A divisor below 1 is taken as 1.
void WriteArtifacts(wxCLocaleTextOutputStream& out, const CArtifactList& list, int32_t offset, int32_t divisor);

// Appends one artifact per data line. Lines with fewer than three pieces, pieces that
// are not 32-bit decimal integers, or a channel outside -1..255 are skipped; returns
// the number of lines skipped.
int32_t ReadArtifacts(wxCLocaleTextInputStream& in, CArtifactList& list);
