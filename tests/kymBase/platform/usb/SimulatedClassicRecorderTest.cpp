// The simulated classic recorder on its own: its answers to the protocol's
// requests, its sampling clock and the bytes of its sub-frames.
#include "platform/usb/SimulatedClassicRecorder.h"

#include "support/UsbRequestLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace SimulatedClassicRecorderTestFile
{

namespace {

bool Request(CSimulatedClassicRecorder& recorder, uint8_t code, uint16_t value, uint16_t index, uint8_t* reply = nullptr,
             uint16_t length = 0)
{
    uint32_t moved = 0;
    return recorder.Control({USB_REQUEST_TYPE_VENDOR_IN, code, value, index, length}, reply, moved);
}

std::vector<uint8_t> Read(CSimulatedClassicRecorder& recorder, uint32_t length)
{
    std::vector<uint8_t> bytes(length);
    uint32_t got = 0;
    EXPECT_TRUE(recorder.ReadBulk(CSimulatedClassicRecorder::IN_PIPE, bytes.data(), length, 50, got, nullptr));
    bytes.resize(got);
    return bytes;
}

} // namespace

TEST(SimulatedClassicRecorder, TimerWordGivesTheSubFrameRate)
{
    struct Case
    {
        uint16_t timer;
        int inputs;
        double rate;
    };
    const Case cases[] = {
        {0xFFED, 1, 10000.0}, // 1 - 200000 / 10000 = -19
        {0xFF39, 1, 1000.0},  // 1 - 200 = -199
        {0x0000, 1, 200000.0},
        {0x0001, 1, 0.0},     // no tick left: no valid rate
        {0x0005, 1, 0.0},
        {0xFFEC, 0, 10000.0}, // outputs or digital inputs alone
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.rate, CSimulatedClassicRecorder::RateFromTimer(c.timer, c.inputs)) << c.timer;
}

TEST(SimulatedClassicRecorder, IdentificationHoldsAtMostThirteenCharacters)
{
    CSimulatedClassicRecorder longSerial("kym366", CSimulatedClassicRecorder::PRODUCT_KYM366, "2019B49N0001F4XYZ");
    EXPECT_EQ("2019B49N0001F", longSerial.GetSerial());
    CSimulatedClassicRecorder shortSerial("kym366", CSimulatedClassicRecorder::PRODUCT_KYM366, "B7N1F2");
    const auto block = shortSerial.GetIdentificationBlock();
    EXPECT_EQ('B', block[4]);
    EXPECT_EQ('2', block[14]);
    for (size_t i = 0; i < block.size(); ++i)
    {
        if (i < 4 || i > 14 || i % 2)
        {
            EXPECT_EQ(0, block[i]) << i; // a zero character ends the text
        }
    }

    // Asked with a shorter length, the recorder sends only that much; another value is refused.
    uint8_t reply[8] = {};
    EXPECT_TRUE(Request(shortSerial, 0, CSimulatedClassicRecorder::IDENTIFICATION_VALUE, 0, reply, 8));
    EXPECT_EQ('B', reply[4]);
    EXPECT_FALSE(Request(shortSerial, 0, 0x1234, 0, reply, 8));
    EXPECT_FALSE(Request(shortSerial, 10, 0, 0)); // not a request of this family
}

TEST(SimulatedClassicRecorder, SamplesOnlyBetweenStartAndStopWithATimer)
{
    CSimulatedClassicRecorder recorder("kym366", CSimulatedClassicRecorder::PRODUCT_KYM366, "2021B55N123F5");
    recorder.SetManualClock(true);
    ASSERT_TRUE(Request(recorder, 1, 0, 1)); // analog input 0 only
    EXPECT_TRUE(recorder.IsSampling());
    EXPECT_FALSE(recorder.IsStreaming()); // no timer word yet
    ASSERT_TRUE(Request(recorder, 2, 0, 0xFFED));
    EXPECT_EQ(2u, recorder.GetSubFrameBytes());

    recorder.AdvanceClock(1050); // 10.5 sub-frames: 10 sampled
    EXPECT_EQ(10u, recorder.GetSubFramesSampled());
    // A read may split a sub-frame; the rest comes with the next read.
    const auto first = Read(recorder, 7);
    const auto rest = Read(recorder, 100);
    ASSERT_EQ(7u, first.size());
    ASSERT_EQ(13u, rest.size());
    std::vector<uint8_t> all(first);
    all.insert(all.end(), rest.begin(), rest.end());
    for (uint64_t i = 0; i < 10; ++i)
    {
        const uint16_t word = static_cast<uint16_t>(all[2 * i] | (all[2 * i + 1] << 8));
        EXPECT_EQ(CSimulatedClassicRecorder::AnalogWord(i, 10000.0), word) << i;
    }
    EXPECT_EQ(32768, CSimulatedClassicRecorder::AnalogWord(0, 10000.0));
    EXPECT_EQ(40768, CSimulatedClassicRecorder::AnalogWord(2500, 10000.0)); // quarter period: top of the sine

    // After the stop nothing comes: the read times out.
    ASSERT_TRUE(Request(recorder, 3, 0x8000, 0x8000));
    recorder.AdvanceClock(10000);
    uint8_t buffer[8];
    uint32_t got = 0;
    EXPECT_FALSE(recorder.ReadBulk(CSimulatedClassicRecorder::IN_PIPE, buffer, 8, 20, got, nullptr));
    EXPECT_EQ(0u, got);
}

// On the wall clock a streaming read (the transport's reader, with its run flag)
// ends with all the bytes it asked for, as a bulk transfer of a recorder that goes
// on sampling does, in order; on a stepped clock it takes whatever is there.
TEST(SimulatedClassicRecorder, StreamingReadsOnTheWallClockEndFull)
{
    CSimulatedClassicRecorder recorder("kym366", CSimulatedClassicRecorder::PRODUCT_KYM366, "2021B55N124F5");
    ASSERT_TRUE(Request(recorder, 1, 0, 1));      // analog input 0 only
    ASSERT_TRUE(Request(recorder, 2, 0, 0xFFED)); // 10000 sub-frames a second
    const std::atomic<bool> running{true};
    std::vector<uint8_t> stream;
    for (const uint32_t length : {2000u, 777u, 2000u})
    {
        std::vector<uint8_t> bytes(length);
        uint32_t got = 0;
        ASSERT_TRUE(recorder.ReadBulk(CSimulatedClassicRecorder::IN_PIPE, bytes.data(), length, 60000, got, &running));
        ASSERT_EQ(length, got);
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    // Whole words of the stream from its start, a read splitting one of them.
    for (uint64_t i = 0; i < stream.size() / 2; ++i)
        ASSERT_EQ(CSimulatedClassicRecorder::AnalogWord(i, 10000.0), stream[2 * i] | (stream[2 * i + 1] << 8)) << i;

    recorder.SetManualClock(true);
    recorder.AdvanceClock(1000); // ten more sub-frames
    std::vector<uint8_t> bytes(2000);
    uint32_t got = 0;
    ASSERT_TRUE(recorder.ReadBulk(CSimulatedClassicRecorder::IN_PIPE, bytes.data(), 2000, 60000, got, &running));
    EXPECT_GT(got, 0u);
    EXPECT_LT(got, 2000u);
}

TEST(SimulatedClassicRecorder, SubFrameHoldsAnalogOutputAndDigitalWords)
{
    CSimulatedClassicRecorder recorder("kym366", CSimulatedClassicRecorder::PRODUCT_KYM366, "2021B55N123F5");
    recorder.SetManualClock(true);
    ASSERT_TRUE(Request(recorder, 2, 0, 0xFFED));
    ASSERT_TRUE(Request(recorder, 1, 3, 1));
    ASSERT_EQ(6u, recorder.GetSubFrameBytes());

    auto frame = recorder.GetSubFrame(0);
    EXPECT_EQ(32767, frame[2] | (frame[3] << 8)); // no stimulator block: 0 V
    EXPECT_EQ(1, frame[4] | (frame[5] << 8));     // first half second of the square wave
    EXPECT_EQ(0, CSimulatedClassicRecorder::DigitalWord(5000, 10000.0));

    // A parameter block with its fire flag runs the output at its start level.
    uint8_t block[64] = {};
    block[12] = 0x34;
    block[13] = 0x12;
    block[15] = 0xFF;
    block[16] = 0x7F;
    block[38] = 1;
    uint32_t moved = 0;
    ASSERT_TRUE(recorder.WriteBulk(CSimulatedClassicRecorder::OUT_PIPE, block, 64, moved));
    EXPECT_TRUE(recorder.IsOutputRunning());
    frame = recorder.GetSubFrame(1);
    EXPECT_EQ(0x1234, frame[2] | (frame[3] << 8));
    ASSERT_TRUE(Request(recorder, 6, 0x7FFF, 0));
    frame = recorder.GetSubFrame(1);
    EXPECT_EQ(0x7FFF, frame[2] | (frame[3] << 8)); // off level
    EXPECT_FALSE(recorder.WriteBulk(0x03, block, 64, moved)); // not this family's OUT pipe
}

TEST(SimulatedClassicRecorder, SyncLineAndSettingsRequests)
{
    CSimulatedClassicRecorder recorder("kym366", CSimulatedClassicRecorder::PRODUCT_KYM366, "2021B55N123F5");
    uint8_t reply[8] = {0xFF};
    ASSERT_TRUE(Request(recorder, 13, 0, 0, reply, 8));
    EXPECT_EQ(0, reply[0]);
    recorder.SetSyncInput(true);
    ASSERT_TRUE(Request(recorder, 13, 0, 0, reply, 8));
    EXPECT_NE(0, reply[0]);
    ASSERT_TRUE(Request(recorder, 14, 2, 0, reply, 8)); // drive the output low
    EXPECT_EQ(0, recorder.GetSyncOutputLevel());
    ASSERT_TRUE(Request(recorder, 13, 2, 0, reply, 8));
    EXPECT_NE(0, reply[0]); // the input still reads what the cable brings

    ASSERT_TRUE(Request(recorder, 4, 3, 0));
    ASSERT_TRUE(Request(recorder, 5, 0x1A5, 0));
    ASSERT_TRUE(Request(recorder, 11, 21, 0x3C));
    EXPECT_EQ(3, recorder.GetSyncMode());
    EXPECT_EQ(0xA5, recorder.GetDigitalOutputs());
    EXPECT_EQ(21, recorder.GetLowPassIndex());
    EXPECT_EQ(0x3C, recorder.GetGainHighPassWord());
}

TEST(SimulatedClassicRecorder, UnreadSubFramesBeyondItsBufferAreDropped)
{
    CSimulatedClassicRecorder recorder("kym366", CSimulatedClassicRecorder::PRODUCT_KYM366, "2021B55N123F5");
    recorder.SetManualClock(true);
    ASSERT_TRUE(Request(recorder, 2, 0, 0)); // 200000 sub-frames/s
    ASSERT_TRUE(Request(recorder, 1, 0, 1));
    recorder.AdvanceClock(10'000'000); // 2 000 000 sub-frames of 2 bytes, far beyond 1 MiB
    const uint64_t kept = CSimulatedUsbRecorder::FIFO_BYTES / 2;
    const auto bytes = Read(recorder, 4);
    EXPECT_EQ(2'000'000u - kept, recorder.GetDroppedSubFrames());
    // The oldest sub-frame still held comes first.
    const auto expected = recorder.GetSubFrame(2'000'000u - kept);
    EXPECT_EQ(expected[0], bytes[0]);
    EXPECT_EQ(expected[1], bytes[1]);
}

// A test that steps the clock for a waiting read gives it one step for each look
// at the clock. Stepping as long as a read is counted as waiting gave a read that
// was woken but not yet run (a busy machine) step after step: 2 s steps overran
// the recorder's 1 MiB buffer within 27 ms and dropped the start of a capture.
TEST(SimulatedClassicRecorder, AWaitingReadGetsOneClockStepForEachLook)
{
    struct Case
    {
        const char* name;
        uint64_t step;
        uint64_t clockMoved; // microseconds: the steps the read needed, no more
    } cases[] = {
        // One step brings 20000 sub-frames, more than the read asks for.
        {"one step is enough", 2'000'000, 2'000'000},
        // Ten sub-frames a step: 1024 steps for 10240 sub-frames.
        {"many steps", 1000, 1'024'000},
    };
    for (const Case& c : cases)
    {
        CSimulatedClassicRecorder recorder("kym366", CSimulatedClassicRecorder::PRODUCT_KYM366, "2021B55N123F5");
        recorder.SetManualClock(true);
        ASSERT_TRUE(Request(recorder, 1, 0, 1));      // analog input 0 only
        ASSERT_TRUE(Request(recorder, 2, 0, 0xFFED)); // 10000 sub-frames a second
        // The manual clock starts where the wall clock had come since the recorder was made.
        const uint64_t start = recorder.GetClockMicroseconds();
        EXPECT_FALSE(recorder.AdvanceClockForWaitingRead(c.step)) << c.name; // nobody waits
        EXPECT_EQ(start, recorder.GetClockMicroseconds()) << c.name;

        constexpr uint32_t CAPTURE = 20480;
        std::vector<uint8_t> bytes(CAPTURE);
        uint32_t got = 0;
        bool read = false;
        std::atomic<bool> done{false};
        // A read of the driver's own thread: it ends when all it asked for has come.
        std::thread reader([&] {
            read = recorder.ReadBulk(CSimulatedClassicRecorder::IN_PIPE, bytes.data(), CAPTURE, 600000, got, nullptr);
            done = true;
        });
        ASSERT_TRUE(WaitUntil([&] { return recorder.GetWaitingReads() > 0; })) << c.name;
        // Far more tries than the read needs, as fast as they come: those made
        // before the read has looked again move nothing.
        while (!done.load())
            recorder.AdvanceClockForWaitingRead(c.step);
        reader.join();
        ASSERT_TRUE(read) << c.name;
        ASSERT_EQ(CAPTURE, got) << c.name;
        EXPECT_EQ(c.clockMoved, recorder.GetClockMicroseconds() - start) << c.name;
        EXPECT_EQ(0u, recorder.GetDroppedSubFrames()) << c.name;
        // The capture from its first sub-frame on.
        for (uint64_t i = 0; i < CAPTURE / 2; ++i)
            ASSERT_EQ(CSimulatedClassicRecorder::AnalogWord(i, 10000.0), bytes[2 * i] | (bytes[2 * i + 1] << 8))
                << c.name << " " << i;
        EXPECT_FALSE(recorder.AdvanceClockForWaitingRead(c.step)) << c.name;
    }
}

}  // namespace SimulatedClassicRecorderTestFile
