/*
 * Checks which kind and index the output and digital data channels report after construction,
 * copying and assignment, and how a digital input port accumulates bits. The first test reads its
 * channels through base-class pointers; the second feeds one port in sequence, so each expectation
 * depends on the earlier takes having emptied it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "channels/DacDataChannel.h"
#include "channels/DigInputChannel.h"
#include "channels/DinDataChannel.h"

namespace OutputAndDigitalDataChannelTestFile
{

TEST(OutputAndDigitalDataChannels, KindsWhateverTheIndex)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<CDataChannel> channel;
        int kind;
        int index;
    };
    // A number passed directly leaves the class's own kind in place, so output 3 stays an output.
    // Building from a CDataChannel takes over the source's kind instead: index 4 gives analog,
    // index 100 digital.
    Case cases[] = {
        {"output by default", std::make_unique<CDacDataChannel>(), CDataChannel::KIND_OUTPUT, -1},
        {"output from an analog number", std::make_unique<CDacDataChannel>(3), CDataChannel::KIND_OUTPUT, 3},
        {"output from its own number", std::make_unique<CDacDataChannel>(65), CDataChannel::KIND_OUTPUT, 65},
        {"digital by default", std::make_unique<CDinDataChannel>(), CDataChannel::KIND_DIGITAL, -1},
        {"digital from a computed number", std::make_unique<CDinDataChannel>(130), CDataChannel::KIND_DIGITAL, 130},
        {"digital from its own number", std::make_unique<CDinDataChannel>(96), CDataChannel::KIND_DIGITAL, 96},
        {"digital copied from an analog channel keeps analog",
         std::make_unique<CDinDataChannel>(CDataChannel(4)), CDataChannel::KIND_ANALOG, 4},
        {"output copied from a digital channel keeps digital",
         std::make_unique<CDacDataChannel>(CDataChannel(100)), CDataChannel::KIND_DIGITAL, 100},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.channel->GetKind(), c.kind) << c.what;
        EXPECT_EQ(c.channel->GetChannelIndex(), c.index) << c.what;
    }

    CDinDataChannel din(97);
    const double values[] = {1.0, 2.0};
    CDataChannel source(5);
    source.AppendValues(values, 2);
    // Assignment replaces the kind as well as the samples, so the digital channel 97 ends up
    // analog with two samples.
    din = source;
    EXPECT_EQ(din.GetSampleCount(), 2);
    EXPECT_EQ(din.GetKind(), CDataChannel::KIND_ANALOG);
}

TEST(DigInputChannel, GathersBitsUntilTaken)
{
    CDigInputChannel port;
    port.AddSample(uint16_t{0x0001});
    port.AddSample(uint32_t{0x0100});
    // Samples of both widths merge, 0x0001 with 0x0100 giving 0x0101, and taking them resets the
    // port to 0.
    EXPECT_EQ(port.TakeBits(), 0x0101u);
    EXPECT_EQ(port.TakeBits(), 0u);
    port.AddSample(uint32_t{0x80000000u});
    // The 16-bit word must widen without sign extension; otherwise the result would be 0xFFFF8000.
    port.AddSample(uint16_t{0x8000});
    EXPECT_EQ(port.TakeBits(), 0x80008000u);

    // A signed word goes the hardware channel's way and leaves the bits alone.
    port.AddSample(int16_t{0x0F});
    port.AddSample(int32_t{0x0F});
    EXPECT_EQ(port.TakeBits(), 0u);

    CDigInputChannel copy;
    port.AddSample(uint16_t{6});
    // Copied before any take, so the pending bits must travel with the assignment.
    copy = port;
    EXPECT_EQ(copy.TakeBits(), 6u);
}

}  // namespace OutputAndDigitalDataChannelTestFile
