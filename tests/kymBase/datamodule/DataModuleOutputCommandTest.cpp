// The output command of the user interface (digital bits to set and to keep)
// reaches the recorder through the acquisition worker while recording, once.
#include "platform/usb/SimulatedClassicRecorder.h"

#include "SimulatedRecorderFixture.h"

namespace DataModuleOutputCommandTestFile
{

namespace {

class DataModuleOutputCommandTest : public CSimulatedRecorderTest
{
protected:
    DataModuleOutputCommandTest() : CSimulatedRecorderTest("C8D") {}

    CSimulatedClassicRecorder& Recorder() { return static_cast<CSimulatedClassicRecorder&>(*m_recorder); }

    size_t DigitalOutputRequests() const
    {
        size_t n = 0;
        for (const UsbSetupPacket& packet : m_recorder->GetRequestLog())
            n += packet.request == 5 ? 1 : 0; // the classic digital-output request
        return n;
    }
};

} // namespace

TEST_F(DataModuleOutputCommandTest, DigitalBitsReachTheRecorderWhileRecording)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(200, 100));
    const size_t before = DigitalOutputRequests();

    CSequenceMessage::Command command;
    command.outputValue = 0x05; // set bits 0 and 2
    command.keptBits = -1;
    ASSERT_EQ(m_module->PostOutputCommand(command), 0);
    int advanced = 0;
    ASSERT_TRUE(recording_oracle::WaitFor([&] {
        m_recorder->AdvanceClock(10000);
        advanced += 10;
        return Recorder().GetDigitalOutputs() == 0x05;
    }));
    m_clock_ms += advanced;
    ASSERT_TRUE(RecordUntil(m_clock_ms - m_block_start_ms + 300, 100));
    EXPECT_EQ(DigitalOutputRequests(), before + 1); // taken once

    // Bit 0 no longer kept.
    command.outputValue = 0;
    command.keptBits = ~1;
    ASSERT_EQ(m_module->PostOutputCommand(command), 0);
    ASSERT_TRUE(recording_oracle::WaitFor([&] {
        m_recorder->AdvanceClock(10000);
        return Recorder().GetDigitalOutputs() == 0x04;
    }));
    EXPECT_TRUE(m_module->IsAcquiring());
    EXPECT_EQ(m_module->Stop(true), 0);
}

}  // namespace DataModuleOutputCommandTestFile
