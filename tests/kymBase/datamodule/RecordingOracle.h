#pragma once
// What the recording tests compare against: the samples a simulated KYM366
// produced, converted by a fresh driver set up with the same settings, and the
// samples a block or a buffer file holds.
#include "acquisition/AcquisitionSettings.h"
#include "channels/DataChannel.h"
#include "data/Block.h"
#include "devices/kym366/Kym366Device.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <gtest/gtest.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace recording_oracle {

inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 60000)
{
    wxStopWatch watch;
    while (!condition())
    {
        if (watch.Time() > milliseconds)
            return false;
        wxMilliSleep(1);
    }
    return true;
}

// Three channels of the KYM366: analog input 0, the recorded output and the digital input.
constexpr int ANALOG = 0;
constexpr int OUTPUT = CAcquisitionSettings::FIRST_OUTPUT_CHANNEL;
constexpr int DIGITAL = CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL;

// Records the three channels at the rate, nothing else of the settings changed.
inline void SelectThreeChannels(CAcquisitionSettings& settings, double speed)
{
    settings.m_speed = speed;
    settings.m_stop_mode = 0;
    settings.SetChannelOption(ANALOG, 1);
    settings.SetChannelOption(OUTPUT, 1);
    settings.SetChannelOption(DIGITAL, 1);
    settings.UpdateChannelMasks(false);
}

// Reads the channel's buffer file in the folder as the block reads it back.
inline std::vector<float> ReadBufferFile(const wxString& folder, int channel)
{
    CDataChannel reader(channel);
    int count = 0;
    if (reader.ReadChannelFile(folder, count) != 0)
        return {};
    std::vector<float> values;
    for (int i = 0; i < reader.GetSampleCount(); ++i)
        values.push_back(reader.GetSample(i));
    return values;
}

struct ExpectedFrames
{
    std::vector<float> analog, output, digital;
};

// The first frames of the recorder's current stream as the driver converts them.
inline ExpectedFrames ConvertSubFrames(const CSimulatedUsbRecorder& recorder, const CAcquisitionSettings& settings,
                                       int frames, int& oversampling)
{
    CAcquisitionSettings copy = settings;
    CKym366Device oracle(-1, CKym366Device::MODEL_KYM366);
    EXPECT_EQ(oracle.DeviceSetup(copy, 1024, 1), 0);
    oversampling = oracle.GetOversampling();
    ExpectedFrames expected;
    auto& analog = oracle.GetAnalogChannels().at(0);
    auto& output = oracle.GetOutputChannels().at(0);
    auto& digital = oracle.GetDigitalInputChannels().at(0);
    for (int f = 0; f < frames; ++f)
    {
        for (int s = 0; s < oversampling; ++s)
        {
            const std::vector<uint8_t> bytes = recorder.GetSubFrame(static_cast<uint64_t>(f) * oversampling + s);
            EXPECT_EQ(bytes.size(), 6u);
            auto word = [&](int i) { return static_cast<uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)); };
            analog.AddSample(word(0));
            output.AddSample(word(1));
            digital.AddSample(word(2));
        }
        expected.analog.push_back(static_cast<float>(analog.TakeAverage()));
        expected.output.push_back(static_cast<float>(output.TakeMaximum()));
        expected.digital.push_back(static_cast<float>(digital.TakeBits()));
    }
    return expected;
}

inline void ExpectSameSamples(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    size_t differing = 0;
    size_t first = 0;
    for (size_t i = 0; i < actual.size(); ++i)
        if (std::abs(actual[i] - expected[i]) > 1e-6f * std::max(1.0f, std::abs(expected[i])))
        {
            if (differing++ == 0)
                first = i;
        }
    EXPECT_EQ(differing, 0u) << what << ": first difference at sample " << first << ": " << actual[first]
                             << " instead of " << expected[first];
}

inline std::vector<float> ChannelSamples(const CDataChannel& channel)
{
    std::vector<float> values;
    for (int i = 0; i < channel.GetSampleCount(); ++i)
        values.push_back(channel.GetSample(i));
    return values;
}

// The samples the block holds for the channel number; empty when it has no such channel.
inline std::vector<float> BlockSamples(const CBlock& block, int number)
{
    for (const CDataChannel* channel : block.GetChannels())
        if (channel != nullptr && channel->GetChannelIndex() == number)
            return ChannelSamples(*channel);
    return {};
}

// The block holds, on each of the three channels, the first frames of the
// recorder's stream, once for each sweep (every sweep restarts the stream).
// skipFirstOutput leaves out the output channel's first sample of each sweep.
inline void ExpectBlockHolds(const CBlock& block, const CSimulatedUsbRecorder& recorder,
                             const CAcquisitionSettings& settings, int frames, int sweeps = 1,
                             bool skipFirstOutput = false)
{
    int oversampling = 0;
    const ExpectedFrames one = ConvertSubFrames(recorder, settings, frames, oversampling);
    ExpectedFrames expected;
    for (int i = 0; i < sweeps; ++i)
    {
        expected.analog.insert(expected.analog.end(), one.analog.begin(), one.analog.end());
        expected.output.insert(expected.output.end(), one.output.begin(), one.output.end());
        expected.digital.insert(expected.digital.end(), one.digital.begin(), one.digital.end());
    }
    EXPECT_EQ(block.GetPointCount(), frames * sweeps);
    ExpectSameSamples(BlockSamples(block, ANALOG), expected.analog, "analog input in the block");
    ExpectSameSamples(BlockSamples(block, DIGITAL), expected.digital, "digital input in the block");
    std::vector<float> output = BlockSamples(block, OUTPUT);
    if (skipFirstOutput && output.size() == expected.output.size())
        for (size_t i = 0; i < output.size(); i += static_cast<size_t>(frames))
            output[i] = expected.output[i];
    ExpectSameSamples(output, expected.output, "output in the block");
}

// Frames at which a window detector with thresholds low < high fires, from its
// definition, with its state fresh at frame `from`: an edge is counted when the value
// passes from below low to above high (rising) or back (falling); values inside the
// window change nothing.
inline std::vector<int> Edges(const std::vector<float>& values, double low, double high, bool rising,
                              size_t from = 0)
{
    std::vector<int> edges;
    int side = 0; // 1 below low, 2 above high, 0 not yet
    for (size_t i = from; i < values.size(); ++i)
    {
        const int now = values[i] > high ? 2 : (values[i] < low ? 1 : 0);
        if (now != 0)
        {
            if (side == (rising ? 1 : 2) && now == (rising ? 2 : 1))
                edges.push_back(static_cast<int>(i));
            side = now;
        }
    }
    return edges;
}

} // namespace recording_oracle
