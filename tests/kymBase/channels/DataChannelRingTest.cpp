// The display ring shared by the acquisition thread (writer) and the live charts
// (readers). Run under ThreadSanitizer this shows whether the sharing is race-free;
// in any build it checks that readers only ever see whole written samples.
#include "channels/ChannelUnitsSettings.h"
#include "channels/DataChannel.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

namespace DataChannelRingTestFile
{

TEST(DataChannelRingTest, LiveReadersSeeWholeSamplesWhileTheWorkerRecords)
{
    ResetDisplayState();
    constexpr int RING = 512;
    constexpr int SAMPLES = 200000;
    CDataChannel recorder(0);
    recorder.SetupDisplayRing(RING, 0);
    std::array<CDisplayRing*, 4> rings{};
    std::array<CSampleStore*, 4> stores{};
    recorder.ExposeRecordingBuffers(rings, stores);
    ASSERT_NE(rings[0], nullptr);

    CChannelUnitsSettings settings;
    settings.SetTop(1.0);
    settings.SetBottom(0.0);
    CDisplayChannel live(0u, DISPLAY_KIND_ANALOG, &settings);
    live.AttachOnlineBuffer(rings[0], RING, RING, nullptr);

    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < SAMPLES; ++i)
        {
            // Samples are whole numbers, each written at its ring position.
            recorder.RecordSample(static_cast<float>(i), i % RING);
            if (i % RING == RING - 1)
                DisplayState().m_buffer_start_index = (i + 1) % RING;
        }
        done.store(true, std::memory_order_release);
    });
    int bad = 0;
    int64_t reads = 0;
    while (!done.load(std::memory_order_acquire) || reads == 0)
    {
        for (int p = 0; p < RING; ++p, ++reads)
        {
            const float v = live.GetOnlineValue(p);
            // A sample recorded at position p is p, p + RING, p + 2 RING, ... (or 0 before).
            if (v != 0.0f && (v != std::floor(v) || static_cast<int>(v) % RING != p || v >= SAMPLES))
                ++bad;
        }
    }
    worker.join();
    EXPECT_EQ(bad, 0);
    // After the last sample every position holds its final value.
    for (int p = 0; p < RING; ++p)
        EXPECT_EQ(live.GetOnlineValue(p), static_cast<float>(SAMPLES - RING + ((p - SAMPLES % RING + RING) % RING)))
            << p;
    live.AttachOnlineBuffer(nullptr, 0, 0, nullptr);
    ResetDisplayState();
}

}  // namespace DataChannelRingTestFile
