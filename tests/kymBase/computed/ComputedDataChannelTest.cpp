#include "computed/ComputedDataChannel.h"

#include <gtest/gtest.h>

#include <cmath>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "analysis/KymOnlineCalcData.h"
#include "computed/KymOnlineGenericFn.h"
#include "foundation/ResultCodes.h"

namespace ComputedDataChannelTestFile
{

namespace
{
CCompChannelSettings Definition(int32_t type, int32_t sub, int32_t source = 2)
{
    CCompChannelSettings d;
    d.m_functionType = type;
    d.m_functionOption = sub;
    d.m_sourceChannels[0] = source;
    return d;
}

std::array<float, 256> Frame()
{
    std::array<float, 256> frame{};
    for (size_t k = 0; k < frame.size(); ++k)
        frame[k] = static_cast<float>(k) + 0.5f;
    return frame;
}
} // namespace

TEST(ComputedDataChannel, FactoryByTypeAndSubType)
{
    struct Case
    {
        int32_t type;
        int32_t sub;
        int32_t code;
    };
    const Case cases[] = {
        // Raw copy and the rows that name the generic function: built, no error.
        {0, 0, 0}, {0, -5, 0}, {9, 0, 0}, {10, 3, 0}, {23, 1, 0}, {26, 0, 0}, {-1, 0, 0}, {1, 6, 0}, {1, 17, 0},
        {4, 5, 0}, {11, 5, 0}, {11, 8, 0}, {12, 17, 0}, {14, 7, 0}, {17, 4, 0}, {21, 3, 0}, {24, 1, 0}, {25, 5, 0},
        // Sensor functions that yield 0 from this frame (no lead, missing sources, results
        // filled block-wise).
        {11, -1, 0}, {17, 5, 0}, {102, 0, 0}, {103, 0, 0},
        // Built functions that give 0 for this frame (no cycle yet, no marks, no window).
        {1, 16, 0}, {19, 4, 0}, {25, 4, 0}};
    const std::array<float, 256> frame = Frame();
    for (const Case& c : cases)
    {
        CComputedDataChannel channel(130);
        EXPECT_EQ(channel.CreateOnlineFunction(Definition(c.type, c.sub), 1000.0, nullptr), c.code)
            << c.type << "/" << c.sub;
        EXPECT_EQ(IsOnlineFunctionAvailable(c.type, c.sub), c.code == 0) << c.type << "/" << c.sub;
        ASSERT_TRUE(channel.HasFunction());
        int pos = 0;
        EXPECT_EQ(channel.CalculateSample(frame.data(), pos), c.type == 0 ? 2.5f : 0.0f) << c.type << "/" << c.sub;
    }

    // Copy, integral, derivative, filters, cyclic, digital-input, time-shift and
    // event-marker functions are built; their first sample from the frame (source 1
    // holds 2.5) as worked by hand: the filters pass their first samples through, the
    // derivative is (2.5 - 0) x 1000 / 9, the others have no cycle, edge or bit yet
    // (a rate without a cycle has no value: NaN).
    const struct
    {
        int32_t type;
        int32_t sub;
        float first;
    } built[] = {{1, 0, NAN},  {1, 15, 0.0f}, {2, 0, 0.0f},  {3, 0, 2.5f * 1000.0f / 9.0f},
                 {7, 0, 2.5f},  {7, 1, 2.5f},  {8, 0, 2.5f},  {12, 3, 2.5f},
                 {14, 0, 0.0f}, {14, 6, 0.0f}, {18, 0, 2.5f}, {19, 0, 0.0f},
                 {5, 0, 2.5f},  {6, 0, 2.5f},  {15, 0, 0.0f}};
    for (const auto& c : built)
    {
        CComputedDataChannel channel(130);
        EXPECT_EQ(channel.CreateOnlineFunction(Definition(c.type, c.sub), 1000.0, nullptr), 0) << c.type << "/" << c.sub;
        EXPECT_TRUE(IsOnlineFunctionAvailable(c.type, c.sub)) << c.type << "/" << c.sub;
        int pos = 0;
        const float first = channel.CalculateSample(frame.data(), pos);
        if (std::isnan(c.first))
            EXPECT_TRUE(std::isnan(first)) << c.type << "/" << c.sub << ": " << first;
        else
            EXPECT_FLOAT_EQ(first, c.first) << c.type << "/" << c.sub;
    }

    // Types 100 and 101 need one and two online calculation records.
    CKymOnlineCalcData record;
    std::vector<CKymOnlineCalcData*> one = {&record};
    for (int32_t type : {100, 101})
    {
        CCompChannelSettings d = Definition(type, 1);
        d.m_contextCalcData = &one;
        CComputedDataChannel channel(128);
        EXPECT_EQ(channel.CreateOnlineFunction(d, 100.0, nullptr),
                  type == 100 ? vgf::RESULT_OK : vgf::ERR_CHANNEL_INFO_UNAVAILABLE);
        EXPECT_EQ(channel.HasFunction(), type == 100);
    }
}

TEST(ComputedDataChannel, BeatDetectorChannelRecordsTheDetectionSignal)
{
    // Worked by hand from the detector's definition: 10000 x the four absolute steps
    // before this sample, plus three quarters of the previous output from the third
    // accepted sample on; a step above the sum of all steps so far is skipped (the
    // previous output comes back).
    struct Step
    {
        float input;
        float expected;
    };
    const Step steps[] = {
        {10.0f, 0.0f},         // fewer than four steps before it
        {11.0f, 0.0f},
        {13.0f, 0.0f},
        {16.0f, 0.0f},
        {20.0f, 600000.0f},    // 1e4 x 3 x 2 x 1 x 10
        {25.0f, 690000.0f},    // 1e4 x 4 x 3 x 2 x 1 + 0.75 x 600000
        {31.0f, 1717500.0f},   // 1e4 x 5 x 4 x 3 x 2 + 0.75 x 690000
        {1000.0f, 1717500.0f}, // a step of 969 against a sum of 31: skipped
        {38.0f, 4888125.0f},   // 1e4 x 6 x 5 x 4 x 3 + 0.75 x 1717500
    };
    CComputedDataChannel channel(130);
    ASSERT_EQ(channel.CreateOnlineFunction(Definition(11, 8, 3), 1000.0, nullptr), 0);
    std::array<float, 256> frame{};
    const int pos = 0;
    for (const Step& step : steps)
    {
        frame[3] = step.input;
        frame[2] = -step.input; // another channel, not read
        EXPECT_FLOAT_EQ(channel.CalculateSample(frame.data(), pos), step.expected) << step.input;
    }
    // Every recording starts from a zeroed detector.
    ASSERT_EQ(channel.CreateOnlineFunction(Definition(11, 8, 3), 1000.0, nullptr), 0);
    for (size_t k = 0; k < 5; ++k)
    {
        frame[3] = steps[k].input;
        EXPECT_FLOAT_EQ(channel.CalculateSample(frame.data(), pos), steps[k].expected) << k;
    }
}

TEST(ComputedDataChannel, FactoryPreparesTheChannelsOwnCopy)
{
    struct Case
    {
        const char* name;
        CCompChannelSettings given;
        void (*check)(const CCompChannelSettings&);
    };
    CCompChannelSettings filter = Definition(7, 3);
    filter.m_parameters[2] = 5.0;
    filter.m_parameters[3] = 6.0;
    CCompChannelSettings notch = filter;
    notch.m_functionOption = 0;
    const Case cases[] = {
        {"trigger fallback", Definition(1, 0, 4),
         [](const CCompChannelSettings& d) { EXPECT_EQ(d.m_sourceChannels[1], 4); }},
        {"filter sub-type 3", filter,
         [](const CCompChannelSettings& d) {
             EXPECT_EQ(d.m_parameters[2], 0.0);
             EXPECT_EQ(d.m_parameters[3], 0.0);
         }},
        {"filter sub-type 0", notch,
         [](const CCompChannelSettings& d) {
             EXPECT_EQ(d.m_parameters[2], 5.0);
             EXPECT_EQ(d.m_parameters[3], 6.0);
         }},
        {"EEG delta filter", Definition(12, 3),
         [](const CCompChannelSettings& d) {
             EXPECT_EQ(d.m_parameters[0], 3.0);
             EXPECT_EQ(d.m_parameters[1], 0.10000000149011612);
             // 51 taps, raised by the filter's set-up to trunc(250 / 0.1f + 1) = 2500.
             EXPECT_EQ(d.m_parameters[2], 2500.0);
         }},
        {"EEG delta power", Definition(12, 10),
         [](const CCompChannelSettings& d) {
             EXPECT_EQ(d.m_parameters[0], 3.0);
             EXPECT_EQ(d.m_parameters[1], 1.0);
             EXPECT_EQ(d.m_parameters[2], 1.0);
         }},
        {"EEG other", Definition(12, 40), [](const CCompChannelSettings& d) { EXPECT_EQ(d.m_parameters[2], 51.0); }},
        {"template", Definition(16, 0),
         [](const CCompChannelSettings& d) { EXPECT_EQ(d.m_extraParameters, (std::vector<double>{1.0, 0.5, 0.0})); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CComputedDataChannel channel(129);
        const CCompChannelSettings before = c.given;
        channel.CreateOnlineFunction(c.given, 250.0, nullptr);
        EXPECT_EQ(channel.GetDefinition().m_samplingRate, 250.0);
        c.check(channel.GetDefinition());
        EXPECT_TRUE(c.given == before) << "the caller's record is unchanged";
    }
}

TEST(ComputedDataChannel, RawCopyPerSampleAndScaling)
{
    CComputedDataChannel channel(128);
    EXPECT_EQ(channel.GetKind(), CDataChannel::KIND_COMPUTED);
    channel.SetPendingCalibration(2.0, 1.0);
    ASSERT_EQ(channel.CreateOnlineFunction(Definition(0, 0, 5), 100.0, nullptr), 0);
    std::array<float, 256> frame{};
    const int pos = 0;
    for (float v : {3.0f, -1.0f, 0.25f})
    {
        frame[5] = v;
        EXPECT_EQ(channel.CalculateSample(frame.data(), pos), v * 2.0f + 1.0f);
    }
    ASSERT_EQ(channel.GetSamples().size(), 3u);
    EXPECT_EQ(channel.GetSamples()[0], 7.0f);

    // Scope modes: written at position + offset, the sample store untouched.
    channel.SetupDisplayRing(600, 0);
    frame[5] = 3.0f;
    const int at = 10;
    const int offset = 500;
    EXPECT_EQ(channel.CalculateScaledSample(frame.data(), at, offset), 7.0f);
    EXPECT_EQ(channel.GetSamples().size(), 3u);

    // A source outside the frame yields 0 rather than reading beyond it.
    CComputedDataChannel bad(129);
    CCompChannelSettings d = Definition(0, 0, 5);
    d.m_sourceChannels[0] = 999;
    bad.CreateOnlineFunction(d, 100.0, nullptr);
    EXPECT_EQ(bad.CalculateSample(frame.data(), pos), 0.0f);

    // Building again leaves one function object in its initial state; assigning a data
    // channel drops it; copies carry the definition, not the function.
    channel.CreateOnlineFunction(Definition(0, 0, 6), 100.0, nullptr);
    EXPECT_NE(channel.GetFunction(), nullptr);
    CComputedDataChannel copy(channel);
    EXPECT_FALSE(copy.HasFunction());
    EXPECT_EQ(copy.GetDefinition().m_sourceChannels[0], 6);
    channel = CDataChannel(128);
    EXPECT_FALSE(channel.HasFunction());
    EXPECT_EQ(channel.GetKind(), CDataChannel::KIND_COMPUTED);
}

TEST(ComputedDataChannel, DefinitionReplacedWhileRecordingIsHandedOverWithoutRace)
{
    CComputedDataChannel channel(130);
    ASSERT_EQ(channel.CreateOnlineFunction(Definition(0, 0, 1), 100.0, nullptr), 0);
    std::array<float, 256> frame{};
    frame[1] = 1.0f;
    frame[2] = 2.0f;
    frame[3] = 3.0f;

    // The worker computes samples while the user-interface thread replaces the
    // definition again and again; every sample must come from one whole definition.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<int> samples{0};
    std::thread worker([&] {
        const int pos = 0;
        while (!stop.load(std::memory_order_acquire))
        {
            const float v = channel.CalculateScaledSample(frame.data(), pos, pos);
            if (v != 1.0f && v != 2.0f && v != 3.0f)
                bad.fetch_add(1);
            samples.fetch_add(1, std::memory_order_release);
        }
    });
    for (int k = 0; k < 2000; ++k)
        channel.OfferDefinition(Definition(0, 0, 2 + k % 2), 100.0, nullptr);
    // Bounded wait for the worker to take the last offer.
    for (int k = 0; k < 60000 && channel.IsReplacementPending(); ++k)
    {
        channel.CollectRetired();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.store(true, std::memory_order_release);
    worker.join();
    EXPECT_EQ(bad.load(), 0);
    EXPECT_GT(samples.load(), 0);
    EXPECT_FALSE(channel.IsReplacementPending());
    EXPECT_EQ(channel.GetDefinition().m_sourceChannels[0], 3);
    const int pos = 0;
    EXPECT_EQ(channel.CalculateScaledSample(frame.data(), pos, pos), 3.0f);
    channel.CollectRetired();
}

}  // namespace ComputedDataChannelTestFile
