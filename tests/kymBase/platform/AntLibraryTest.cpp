// The ANT library over its byte link: the serial messages as the stick takes
// them (checksums worked out by hand), the receive thread's delivery of
// broadcast pages into the registered buffer, and the simulated stick's
// answers.
#include "platform/AntMessage.h"
#include "platform/AntSerialLibrary.h"
#include "platform/AntSimulatedStick.h"

#include "kymBase/datamodule/RecordingOracle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace AntLibraryTestFile
{
namespace
{
using recording_oracle::WaitFor;

std::atomic<int> g_broadcasts{0};
std::atomic<int> g_last_event{-1};
uint8_t g_buffer[ANT_MESSAGE_BUFFER_SIZE];
uint8_t g_seen[9];

bool OnEvent(uint8_t, uint8_t event)
{
    g_last_event.store(event);
    if (event == ANT_EVENT_RX_BROADCAST)
    {
        std::copy(g_buffer, g_buffer + 9, g_seen);
        g_broadcasts.fetch_add(1);
    }
    return event == ANT_EVENT_RX_BROADCAST;
}
} // namespace

TEST(AntLibraryTest, MessagesAreFramedAndParsedWithTheirChecksum)
{
    // Reset: A4 01 4A 00, checksum A4 ^ 01 ^ 4A ^ 00 = EF.
    const uint8_t zero[] = {0};
    EXPECT_EQ(ant::Frame(0x4A, zero, 1), (std::vector<uint8_t>{0xA4, 0x01, 0x4A, 0x00, 0xEF}));
    // Open channel 2: A4 01 4B 02, checksum A4 ^ 01 ^ 4B ^ 02 = EC.
    const uint8_t two[] = {2};
    EXPECT_EQ(ant::Frame(0x4B, two, 1), (std::vector<uint8_t>{0xA4, 0x01, 0x4B, 0x02, 0xEC}));

    // A stream with noise before the sync byte, a message with a bad
    // checksum, and a good one split in two pieces.
    const std::vector<uint8_t> stream = {0x00, 0x55, 0xA4, 0x01, 0x4B, 0x02, 0xED, 0xA4, 0x01, 0x4B, 0x02, 0xEC};
    ant::CMessageParser parser;
    std::vector<ant::Message> taken;
    auto take = [&](const ant::Message& m) { taken.push_back(m); };
    parser.Feed(stream.data(), 9, take);
    parser.Feed(stream.data() + 9, stream.size() - 9, take);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].id, 0x4B);
    EXPECT_EQ(taken[0].data, std::vector<uint8_t>{0x02});
    EXPECT_EQ(parser.GetDropped(), 1);
}

TEST(AntLibraryTest, BroadcastPagesReachTheChannelFunctionInItsBuffer)
{
    CAntSimulatedStick stick("stick:port=1,sensors=none");
    stick.SetInstantNaps(true);
    CAntSerialLibrary library(stick);
    EXPECT_FALSE(library.Init(0, 57600, 0, 0)) << "no stick at number 0";
    ASSERT_TRUE(library.Init(1, 57600, 0, 0));
    EXPECT_FALSE(library.Init(1, 57600, 0, 0)) << "one stick at a time";
    library.AssignChannelEventFunction(3, &OnEvent, g_buffer);
    const uint8_t key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(library.SetNetworkKey(0, key));
    ASSERT_TRUE(library.AssignChannel(3, 0, 0));
    ASSERT_TRUE(library.SetChannelId(3, 0, 120, 0));
    ASSERT_TRUE(library.SetChannelRFFreq(3, 57));
    ASSERT_TRUE(library.OpenChannel(3));
    ASSERT_TRUE(WaitFor([&] { return stick.GetChannel(3).open; }));
    EXPECT_EQ(stick.GetChannel(3).device_type, 120);
    EXPECT_EQ(stick.GetChannel(3).frequency, 57);
    EXPECT_TRUE(stick.HasNetworkKey());

    const int before = g_broadcasts.load();
    ASSERT_TRUE(stick.InjectPage(3, {0x04, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x48}));
    ASSERT_TRUE(WaitFor([&] { return g_broadcasts.load() == before + 1; }));
    const uint8_t expected[9] = {3, 0x04, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x48};
    EXPECT_TRUE(std::equal(expected, expected + 9, g_seen));

    // Closing the channel: the stick's closed event reaches the channel
    // function with its code, not as data.
    ASSERT_TRUE(library.CloseChannel(3));
    ASSERT_TRUE(WaitFor([&] { return g_last_event.load() == ant::EVENT_CHANNEL_CLOSED; }));
    EXPECT_EQ(g_broadcasts.load(), before + 1);
    EXPECT_FALSE(stick.InjectPage(3, {})) << "a closed channel receives nothing";

    // Unassigned, the function is never called again.
    library.AssignChannelEventFunction(3, nullptr, nullptr);
    library.Close();
    EXPECT_FALSE(library.OpenChannel(3)) << "nothing is sent to a closed stick";
    EXPECT_FALSE(stick.IsOpen());
}

TEST(AntLibraryTest, SimulatedSticksAreChosenByTheirText)
{
    CAntSimulatedStick sticks("stick;stick:port=3,sensors=hr+moxy;mouse;stick:sensors=none");
    ASSERT_EQ(sticks.Sticks().size(), 3u);
    EXPECT_EQ(sticks.Sticks()[0].port, 0);
    EXPECT_EQ(sticks.Sticks()[0].sensors, unsigned{CAntSimulatedStick::SENSOR_ALL});
    EXPECT_EQ(sticks.Sticks()[1].port, 3);
    EXPECT_EQ(sticks.Sticks()[1].sensors,
              unsigned{CAntSimulatedStick::SENSOR_HEART_RATE | CAntSimulatedStick::SENSOR_MUSCLE_OXYGEN});
    EXPECT_EQ(sticks.Sticks()[2].port, 2);
    EXPECT_EQ(sticks.Sticks()[2].sensors, 0u);
}

TEST(AntLibraryTest, SimulatedSensorsSendTheirPagesOnlyOnAnOpenAntPlusChannel)
{
    CAntSimulatedStick stick("stick:sensors=power");
    CAntSerialLibrary library(stick);
    ASSERT_TRUE(library.Init(0, 57600, 0, 0));
    library.AssignChannelEventFunction(1, &OnEvent, g_buffer);
    const uint8_t key[8] = {};
    library.SetNetworkKey(0, key);
    library.AssignChannel(1, 0, 0);
    library.SetChannelId(1, 0, 11, 0);
    library.SetChannelRFFreq(1, 57);
    const int before = g_broadcasts.load();
    library.OpenChannel(1);
    ASSERT_TRUE(WaitFor([&] { return g_broadcasts.load() >= before + 2; }));
    EXPECT_EQ(g_seen[0], 1);
    EXPECT_EQ(g_seen[1], 0x10) << "the standard power-only page";
    const int power = g_seen[7] | (g_seen[8] << 8);
    EXPECT_GE(power, 150);
    EXPECT_LE(power, 250);
    EXPECT_GE(g_seen[4], 80);
    EXPECT_LE(g_seen[4], 90);
    library.AssignChannelEventFunction(1, nullptr, nullptr);
    library.Close();
}
// What a receiver works out from the heart-rate sensor's pages must agree
// with what the page says: the rate of the last R-R interval (the two event
// times, 1/1024 s) is the computed heart rate, the beat count follows the
// event times, and two minutes of pages hold 144 beats (the simulated heart's
// 72 per minute) at rates that rise and fall with breathing.
TEST(AntLibraryTest, TheHeartRatePagesAgreeWithTheirBeatTimes)
{
    CAntSimulatedStick stick("stick:sensors=hr");
    constexpr int PAGES = 4 * 120;
    int lastCount = -1;
    int lastEvent = -1;
    int beats = 0;
    int lowest = 255, highest = 0;
    int background = 0;
    for (int n = 0; n < PAGES; ++n)
    {
        SCOPED_TRACE(n);
        const std::array<uint8_t, 8> page = stick.HeartRatePageAt(0.25 * (n + 1));
        const int number = page[0] & 0x7F;
        EXPECT_EQ((page[0] & 0x80) != 0, (n / 4) % 2 == 1) << "the toggle bit changes every fourth page";
        // Four background pages close every block of 65: operating time, maker, product.
        if (n % 65 >= 61)
        {
            ++background;
            EXPECT_EQ(number, 1 + (n / 65) % 3);
        }
        else
            ASSERT_EQ(number, 4);
        const int event = page[4] | (page[5] << 8);
        const int count = page[6];
        const int rate = page[7];
        lowest = std::min(lowest, rate);
        highest = std::max(highest, rate);
        if (lastCount >= 0)
        {
            const int newBeats = (count - lastCount + 256) % 256;
            // At 4 pages a second and about 72 beats a minute, at most one beat per page.
            ASSERT_LE(newBeats, 1);
            EXPECT_EQ(newBeats == 0, event == lastEvent) << "a new beat, a new event time";
            beats += newBeats;
        }
        if (number == 4)
        {
            const int previous = page[2] | (page[3] << 8);
            const int rr = (event - previous + 65536) % 65536;
            ASSERT_GT(rr, 0);
            EXPECT_NEAR(rate, 60.0 * 1024.0 / rr, 0.5 + 1e-9) << "the rate of the last R-R interval";
            if (lastCount >= 0 && count != lastCount)
                EXPECT_EQ(previous, lastEvent) << "the beat before is the one the last page named";
        }
        lastCount = count;
        lastEvent = event;
    }
    EXPECT_EQ(background, 4 * (PAGES / 65));
    EXPECT_NEAR(beats, 144, 1);
    // 72 per minute, 68 to 76 with drift and breathing: never one rate.
    EXPECT_GE(lowest, 68);
    EXPECT_LE(highest, 76);
    EXPECT_GE(highest - lowest, 5);
}
} // namespace AntLibraryTestFile
