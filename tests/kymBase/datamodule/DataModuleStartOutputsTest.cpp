// Outputs started while a recording runs, against a simulated JZ-366 whose
// clock the test steps. The recorder takes a segment table only between its
// announce and end requests; while recording, the table travels through the
// USB reader, so this checks that the recorder ends up holding the table, byte
// by byte, and heard the requests in the order announce, end, fire.
#include "acquisition/AcquisitionModule.h"
#include "channels/DacChannelSettings.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedLns366Recorder.h"
#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"
#include "support/UsbRequestLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace DataModuleStartOutputsTestFile
{

namespace {

constexpr size_t START_OUTPUTS_TABLE_BYTES = 1024;

uint16_t StartOutputsWord(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

class DataModuleStartOutputsTest : public CSimulatedRecorderTest
{
protected:
    DataModuleStartOutputsTest() : CSimulatedRecorderTest("S0T", "lns366") {}

    void SetUp() override
    {
        CSimulatedRecorderTest::SetUp();
        if (m_module)
            UseEventDrivenRuns();
    }

    CSimulatedLns366Recorder& Recorder() { return dynamic_cast<CSimulatedLns366Recorder&>(*m_recorder); }

    // Moves the recorder's clock on until the condition holds (at most a
    // minute of the recorder's time, each step waited on without a deadline
    // of its own), handling the module's events.
    bool StepUntil(const std::function<bool()>& condition)
    {
        for (int t = 0; t < 60000 && !condition(); t += 100)
        {
            m_recorder->AdvanceClock(100 * 1000);
            m_clock_ms += 100;
            recording_oracle::WaitFor(
                [&] {
                    Pump();
                    return condition();
                },
                50);
        }
        return PumpUntil(condition);
    }
};

} // namespace

TEST_F(DataModuleStartOutputsTest, TheRecorderKeepsTheTableLoadedWhileRecording)
{
    struct Segment
    {
        uint16_t level; // level code with the level flag
        uint16_t ticks;
    };
    struct Case
    {
        const char* name;
        std::function<void(CDacChannelSettings&)> program;
        bool startedWithTheSettings; // else by the start-outputs request, which does not fire
        std::vector<Segment> segments;
        uint16_t restTicks;     // the unused segments: 0 V for 1 s
        Req end;
        std::vector<Req> fire;
    };
    // Level code: (level + 5) x 4095 / 10, OR 0x3000; 0 V is 0x37FF.
    const std::vector<Case> cases = {
        {"constant +2.5 V in 0.1 ms ticks",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_CONSTANT;
             s.m_amplitude = 2.5f;
             s.m_holding_level = 2.5f; // a constant output stays at its level
             s.m_time_resolution = 0;
         },
         false,
         {{0x3BFF, 4999}}, // 0.5 s
         9999,
         {9, 0x3BFF, 1 * 256 + 1, 8},
         {}},
        {"three 1 ms pulses of +1 V in 1 ms ticks",
         [](CDacChannelSettings& s) {
             s.m_mode = CDacChannelSettings::MODE_PULSE;
             s.m_pulse_count = 3;
             s.m_train_count = 1;
             s.m_amplitude = 1.0f;
             s.m_pulse_width = 0.001f;
             s.m_off_time = 0.002f;
             s.m_time_off_level = -0.5f;
             s.m_holding_level = 0.25f;
             s.m_time_resolution = 4;
         },
         true,
         // +1 V is 2457, -0.5 V 1842, +0.25 V 2149; the last segment is held.
         {{0x3999, 1}, {0x3732, 2}, {0x3999, 1}, {0x3732, 2}, {0x3999, 1}, {0x3732, 2}, {0x3865, 65535}},
         1000,
         {9, 0x3865, 7 * 256 + 1, 8},
         {{7, 0xF060, 1, 8}}}, // refire: -4000 for 1 ms ticks
    };

    ASSERT_EQ(m_module->GetAcquisitionModule().GetPrimaryModel(), 23);
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(m_module->IsAcquiring());
    ASSERT_TRUE(RecordUntil(200, 100));

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<CDacChannelSettings> outputs = m_module->GetDacSettings(true);
        ASSERT_FALSE(outputs.empty());
        outputs[0] = CDacChannelSettings();
        c.program(outputs[0]);
        m_recorder->ClearRequestLog();
        if (c.startedWithTheSettings)
        {
            ASSERT_EQ(m_module->SetOutputSettings(outputs, 1, true), 0);
        }
        else
        {
            ASSERT_EQ(m_module->SetOutputSettings(outputs, 0, false), 0);
            m_module->RequestStartDacs(1);
        }
        const size_t requests = 2 + c.fire.size();
        ASSERT_TRUE(StepUntil([&] {
            return !m_recorder->GetBulkWrites().empty() && m_recorder->GetRequestLog().size() >= requests;
        })) << Describe(m_recorder->GetRequestLog());

        // Announced at 0 V without delay, ended with the holding level and
        // segment count x 256 + repeat byte, fired only when asked to.
        std::vector<Req> expected = {{8, 0x37FF, 0, 8}, c.end};
        expected.insert(expected.end(), c.fire.begin(), c.fire.end());
        ExpectRequests(m_recorder->GetRequestLog(), expected);
        ASSERT_EQ(m_recorder->GetBulkWrites().size(), 1u);

        const std::vector<uint8_t> table = Recorder().GetTable();
        ASSERT_EQ(table.size(), START_OUTPUTS_TABLE_BYTES) << "the recorder kept no table";
        const std::vector<uint8_t> sent = m_recorder->GetBulkWrites().front();
        ASSERT_GE(sent.size(), START_OUTPUTS_TABLE_BYTES);
        EXPECT_TRUE(std::equal(table.begin(), table.end(), sent.begin())) << "the table kept is the one sent";
        for (size_t k = 0; k < START_OUTPUTS_TABLE_BYTES / 4; ++k)
        {
            const Segment want = k < c.segments.size() ? c.segments[k] : Segment{0x37FF, c.restTicks};
            ASSERT_EQ(StartOutputsWord(table, 4 * k), want.level) << "segment " << k;
            ASSERT_EQ(StartOutputsWord(table, 4 * k + 2), want.ticks) << "segment " << k;
        }
        const std::array<uint16_t, 4> words = Recorder().GetTableWords();
        EXPECT_EQ(words[2], c.end.value);
        EXPECT_EQ(words[3], c.end.index);
        EXPECT_EQ(Recorder().IsOutputPlaying(), !c.fire.empty());
        EXPECT_TRUE(m_module->IsAcquiring());
    }
    EXPECT_EQ(m_module->Stop(true), 0);
}

}  // namespace DataModuleStartOutputsTestFile
