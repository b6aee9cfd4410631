/*
 * Reduces the recorded words of one output to the largest converted value per sample, and keeps
 * the settings that output plays within its limits. Single words go through AddRaw into a running
 * maximum that TakeAverage hands out and resets; AddWordsAndTake does the same for whole blocks.
 * The limits are held twice, in the channel and in its settings record, and the channel's copy is
 * the master that is written over the other.
 */
#include "channels/DacChannel.h"

#include <algorithm>
#include <limits>

#include "channels/DacChannelSettings.h"
#include "channels/UnitsConverter.h"
#include "channels/WordBatches.h"

CDacChannel::CDacChannel() : m_settings(std::make_unique<CDacChannelSettings>())
{
    m_settings->m_capabilities = m_capabilities;
}

// The settings object is cloned, so the copy and the original can be edited independently.
CDacChannel::CDacChannel(const CDacChannel& other)
    : CHardwareChannel(other), m_capabilities(other.m_capabilities),
      m_settings(std::make_unique<CDacChannelSettings>(*other.m_settings))
{
}

CDacChannel& CDacChannel::operator=(const CDacChannel& other)
{
    if (this != &other)
    {
        CHardwareChannel::operator=(other);
        // The settings are assigned into the existing object, so a reference obtained from
        // GetSettings survives the assignment.
        m_capabilities = other.m_capabilities;
        *m_settings = *other.m_settings;
    }
    return *this;
}

CDacChannel::~CDacChannel() = default;

void CDacChannel::SetOutputCapabilities(const DacOutputCapabilities& capabilities)
{
    // Only the records change here. The stored levels and times meet the new limits when they are
    // next clamped, for example in GetSettings.
    m_capabilities = capabilities;
    m_settings->m_capabilities = capabilities;
}

void CDacChannel::SetSegmentMemory(int32_t count)
{
    m_capabilities.segmentMemory = count;
    m_settings->m_capabilities = m_capabilities;
}

CDacChannelSettings& CDacChannel::GetSettings()
{
    // Every driver writes from this record: it is held to this output's own
    // limits, whatever a caller did to the copy of them it carries.
    m_settings->m_capabilities = m_capabilities;
    // A non-const channel selects this overload, so even a plain read derives and clamps the
    // stored record again.
    m_settings->Update();
    return *m_settings;
}

int CDacChannel::StepParameters(uint32_t flags)
{
    return m_settings->StepParameters(flags);
}

int CDacChannel::SetSettings(CDacChannelSettings& entry, bool /*modified*/)
{
    // The capability record goes in first because ApplyLimits clamps against the one the entry
    // carries.
    entry.m_capabilities = m_capabilities;
    entry.ApplyLimits();
    *m_settings = entry;
    return 0;
}

double CDacChannel::TakeAverage()
{
    // Samples 3, 7 and 5 give 7, not their mean. A second take without a new sample gives the
    // lowest double.
    const double largest = m_largest;
    m_largest = std::numeric_limits<double>::lowest();
    return largest;
}

void CDacChannel::StartRun()
{
    CHardwareChannel::StartRun();
    m_largest = std::numeric_limits<double>::lowest();
}

void CDacChannel::AddRaw(float raw)
{
    const double value = m_converter ? m_converter->Convert(raw) : raw;
    // A NaN fails this comparison and is passed over.
    if (value > m_largest)
        m_largest = value;
}

void CDacChannel::AddWordsAndTake(const uint8_t* words, size_t strideBytes, int samples, int subFrames, float* out,
                                  size_t outStride)
{
    constexpr double NONE = std::numeric_limits<double>::lowest();
    // With one word a sample and nothing carried over, each word is its own maximum, so m_largest
    // is neither needed nor changed.
    if (subFrames == 1 && m_largest == NONE)
    {
        // One word a sample: the largest of it alone, the lowest double for a value
        // that is not larger (a NaN).
        double values[BATCH_WORDS];
        // A negative sample count becomes 0, and nothing is written.
        for (size_t done = 0; done < static_cast<size_t>(std::max(samples, 0));)
        {
            const size_t n = std::min(BATCH_WORDS, static_cast<size_t>(samples) - done);
            ConvertWords(words + done * strideBytes, strideBytes, n, values, 1.0f, 0.0f);
            float* to = out + done * outStride;
            for (size_t i = 0; i < n; ++i)
                to[i * outStride] = static_cast<float>(values[i] > NONE ? values[i] : NONE);
            done += n;
        }
        return;
    }
    // Work starts from the value earlier calls left, and the remainder goes back into m_largest at
    // the end, so a sample period may be spread over several calls.
    double largest = m_largest;
    // Without a converter the raw word itself (slope 1, offset 0 give it exactly); no filter.
    GatherWordBatches<BATCH_WORDS>(
        samples, subFrames, out, outStride,
        [&](size_t first, size_t n, double* values) {
            ConvertWords(words + first * strideBytes, strideBytes, n, values, 1.0f, 0.0f);
        },
        [&](double v) {
            if (v > largest)
                largest = v;
        },
        [&] {
            const double result = largest; // as TakeMaximum
            largest = std::numeric_limits<double>::lowest();
            return result;
        });
    m_largest = largest;
}

int CDacChannel::AddSample(const uint16_t& raw)
{
    AddRaw(static_cast<float>(raw));
    return 0;
}

int CDacChannel::AddSample(const uint32_t& raw)
{
    AddRaw(static_cast<float>(raw));
    return 0;
}

int CDacChannel::AddSample(const int16_t& raw)
{
    AddRaw(static_cast<float>(raw));
    return 0;
}

int CDacChannel::AddSample(const int32_t& raw)
{
    AddRaw(static_cast<float>(raw));
    return 0;
}
