// A stimulator protocol set up as the program sets it (the output's record in
// the acquisition settings, started with the recording), recorded through a
// simulated recorder of each family: the recorded channel that shows the
// output (its monitor word, or the input the recorder loops it back to) must
// hold the programmed pulses. The expected onsets, widths, levels and count are
// worked by hand from the protocol's parameters and the channel's scale, never
// from the protocol classes.
#include "acquisition/AcquisitionSettings.h"
#include "channels/DacChannelSettings.h"
#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"
#include "support/PulseTrainSettings.h"
#include "support/WaitingReadStepper.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace StimulatorLoopbackTestFile
{

using namespace recording_oracle;

struct LoopbackCase
{
    const char* name;
    const char* family;
    const char* options;
    int output;          // the output that plays, counted from 0 on the recorder
    int recordedChannel; // the channel number that shows it
    double speed;        // samples per second
    std::function<void(CDacChannelSettings&)> protocol;
    // By hand, in seconds and in the recorded channel's units.
    double delay;
    double period;
    double width;
    int count;
    double level;     // during a pulse
    double idle;      // before, between and after the pulses
    double tolerance; // of the levels: the converter's step or the monitor's resolution
    // The start of the stream that the driver drops (s): the pulses show that
    // much earlier in the recording.
    double dropped = 0.0;
};

std::ostream& operator<<(std::ostream& out, const LoopbackCase& c)
{
    return out << c.name;
}

std::function<void(CDacChannelSettings&)> Train(int mode, float amplitude, float width, float frequency, int count,
                                                float delay)
{
    return [=](CDacChannelSettings& s) { SetPulseTrain(s, mode, amplitude, width, frequency, count, delay); };
}

class StimulatorLoopbackTest : public CSimulatedRecorderTest, public ::testing::WithParamInterface<LoopbackCase>
{
protected:
    StimulatorLoopbackTest() : CSimulatedRecorderTest("LB", GetParam().family, GetParam().options) {}

    // The recorded samples of the case's channel over `seconds`: the protocol
    // starts with the recording, or with `applyAt` >= 0 it is applied that many
    // seconds into it (as the stimulator tool panel's Apply does). With `runOn`
    // the clock goes on moving for the reader after the start until the stream
    // is that long (s), as it does while a busy machine holds this thread.
    std::vector<float> Record(double seconds, double applyAt = -1.0, double runOn = 0.0)
    {
        const LoopbackCase& c = GetParam();
        wxLogNull quiet;
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        std::vector<CDacChannelSettings> table = m_module->GetDacSettings(true);
        EXPECT_GT(table.size(), static_cast<size_t>(c.output));
        if (table.size() <= static_cast<size_t>(c.output))
            return {};
        // Applied while recording, the protocol replaces an output that was off.
        const bool withRecording = applyAt < 0.0;
        const std::vector<CDacChannelSettings> idle = table;
        c.protocol(table[static_cast<size_t>(c.output)]);
        table[static_cast<size_t>(c.output)].m_start_with_recording = withRecording;
        m_module->SetOutputSettings(withRecording ? table : idle, 0, false);
        settings.m_start_outputs = withRecording ? 1 << c.output : 0;
        settings.m_speed = c.speed;
        for (int ch : {ANALOG, OUTPUT, DIGITAL})
            settings.SetChannelOption(ch, 0);
        settings.SetChannelOption(c.recordedChannel, 1);
        settings.UpdateChannelMasks(false);
        int started = 0;
        {
            // A start that waits for the first sub-frames gets them.
            CWaitingReadStepper stepper(*m_recorder);
            started = Start();
            if (started == 0 && runOn > 0.0)
                EXPECT_TRUE(WaitFor([&] {
                    return static_cast<double>(m_recorder->GetSubFramesSampled()) / m_recorder->GetSubFrameRate() >=
                           runOn;
                })) << "the stream did not run on";
        }
        // Where the stream that is kept started, on the recorder's clock (s). The
        // stepper moves the clock on for the reader until it is destroyed, for as
        // long as a busy machine holds this thread after the start: the stream may
        // already be far longer than the start needed, and every time below is
        // counted from its beginning.
        m_stream = (static_cast<double>(m_recorder->GetClockMicroseconds()) -
                    static_cast<double>(m_recorder->GetSubFramesSampled()) * 1e6 / m_recorder->GetSubFrameRate()) /
                   1e6;
        if (started != 0)
        {
            ADD_FAILURE() << "the recording did not start";
            return {};
        }
        if (!withRecording)
        {
            const int ms = static_cast<int>(std::lround(applyAt * 1000.0));
            EXPECT_TRUE(RecordUntilSamples(ms, static_cast<int>(applyAt * c.speed * 0.9)));
            const size_t requests = m_recorder->GetRequestLog().size();
            const size_t writes = m_recorder->GetBulkWrites().size();
            m_applied = static_cast<double>(m_recorder->GetClockMicroseconds()) / 1e6;
            m_module->SetOutputSettings(table, 1 << c.output, true);
            // The recorder's clock moves on a millisecond at a time until the
            // worker has fired the output (a block queued to the reader goes out
            // between two reads): the protocol starts within the last step.
            m_fired = 0.0;
            EXPECT_TRUE(PumpUntil([&] {
                if (FiredSince(requests, writes))
                    return true;
                m_recorder->AdvanceClock(1000);
                m_fired += 0.001;
                return false;
            })) << "never fired";
            seconds -= applyAt;
        }
        // The stream's length so far and the `seconds` stepped from here are all
        // to be recorded (the driver may drop the stream's first sub-frames).
        const double sampled = static_cast<double>(m_recorder->GetClockMicroseconds()) / 1e6 - m_stream;
        const int ms = static_cast<int>(std::ceil(seconds * 1000.0));
        EXPECT_TRUE(RecordUntilSamples(ms, static_cast<int>((sampled + seconds - 0.005) * c.speed)));
        m_module->Stop(false);
        if (m_module->GetBlockList().empty())
            return {};
        return BlockSamples(m_module->GetBlockList().back(), c.recordedChannel);
    }

    // Whether the request or block that starts the family's output came after
    // the first `requests` requests and `writes` blocks.
    bool FiredSince(size_t requests, size_t writes) const
    {
        const std::string family = GetParam().family;
        const std::vector<UsbSetupPacket> log = m_recorder->GetRequestLog();
        const std::vector<std::vector<uint8_t>> blocks = m_recorder->GetBulkWrites();
        auto request = [&](uint8_t code) {
            for (size_t i = requests; i < log.size(); ++i)
                if (log[i].request == code)
                    return true;
            return false;
        };
        auto block = [&](size_t size, size_t at, bool nonZero) {
            for (size_t i = writes; i < blocks.size(); ++i)
                if (blocks[i].size() == size && (!nonZero || blocks[i][at] != 0))
                    return true;
            return false;
        };
        if (family == "kym551")
            return request(7) || block(64, 0, true); // fire, or the current block that starts at once
        if (family == "kym556" || family == "kym553")
            return request(16);
        if (family.rfind("mu5", 0) == 0)
            return request(':');
        if (family == "kym769")
            return request(5);
        if (family == "kym9xx")
            return request(7) || block(64, 37, true);
        if (family == "kym331")
            return block(64, 0, false);
        if (family == "kym539")
            return request('P');
        return request(7); // lns366
    }

    // RecordUntil for any rate.
    ::testing::AssertionResult RecordUntilSamples(int milliseconds, int samples)
    {
        for (int done = 0; done < milliseconds; done += 100)
        {
            m_recorder->AdvanceClock(static_cast<uint64_t>(std::min(100, milliseconds - done)) * 1000);
            Pump();
        }
        if (!WaitFor([&] {
                Pump();
                return m_module->GetRecordedPointCount() >= samples;
            }))
            return ::testing::AssertionFailure() << "recorded " << m_module->GetRecordedPointCount() << " of "
                                                 << samples;
        return ::testing::AssertionSuccess();
    }

    // On the recorder's clock (s): the start of the stream the recording keeps,
    // the apply, and how long the output took to fire after it.
    double m_stream = 0.0;
    double m_applied = 0.0;
    double m_fired = 0.0;
};

// Samples: what the times, added up in seconds, may be off by in round-off. An
// onset on the edge of its window (origin + delay + 1 sample) is within it.
constexpr double ROUND_OFF = 1e-6;

// The samples of one recorded channel hold `count` pulses from `origin` on (s),
// the first `slack` seconds later at the most; levels are checked from `from` on.
void ExpectPulses(const std::vector<float>& v, const LoopbackCase& c, double origin, double slack = 0.0,
                  size_t from = 0)
{

    // A sample belongs to a pulse when it lies beyond the middle of idle and level.
    const double middle = 0.5 * (c.level + c.idle);
    const bool rising = c.level > c.idle;
    auto inPulse = [&](float x) { return rising ? x > middle : x < middle; };
    std::vector<size_t> onsets;
    std::vector<size_t> widths;
    int levelsChecked = 0;
    for (size_t i = 0; i < v.size(); ++i)
    {
        if (inPulse(v[i]) && (i == 0 || !inPulse(v[i - 1])))
        {
            onsets.push_back(i);
            widths.push_back(0);
        }
        // An edge may fall inside a sample, which then averages both levels: the
        // levels are those of the samples whose neighbours are on their side.
        const bool inner = i > 0 && i + 1 < v.size() && inPulse(v[i - 1]) == inPulse(v[i]) &&
                           inPulse(v[i + 1]) == inPulse(v[i]);
        if (inPulse(v[i]))
            ++widths.back();
        if (inner && i >= from)
        {
            EXPECT_NEAR(v[i], inPulse(v[i]) ? c.level : c.idle, c.tolerance) << "sample " << i;
            levelsChecked += inPulse(v[i]) ? 1 : 0;
        }
    }
    ASSERT_EQ(onsets.size(), static_cast<size_t>(c.count));
    EXPECT_GE(levelsChecked, c.count) << "every pulse has a sample within it";
    for (int k = 0; k < c.count; ++k)
    {
        const double expected = (origin + c.delay + k * c.period) * c.speed;
        const double onset = static_cast<double>(onsets[static_cast<size_t>(k)]);
        EXPECT_GE(onset, expected - 1.0 - ROUND_OFF) << "onset of pulse " << k;
        EXPECT_LE(onset, expected + 1.0 + slack * c.speed + ROUND_OFF) << "onset of pulse " << k;
        // Later pulses keep the period from the first, whenever it came.
        if (k > 0)
            EXPECT_NEAR(onset - static_cast<double>(onsets[0]), k * c.period * c.speed, 1.0) << "period " << k;
        EXPECT_NEAR(static_cast<double>(widths[static_cast<size_t>(k)]), c.width * c.speed, 1.0)
            << "width of pulse " << k;
    }
}

TEST_P(StimulatorLoopbackTest, TheRecordedChannelShowsTheProgrammedPulses)
{
    const LoopbackCase& c = GetParam();
    const double seconds = c.delay + c.count * c.period + 0.05;
    const std::vector<float> v = Record(seconds);
    ASSERT_GE(v.size(), static_cast<size_t>(seconds * c.speed * 0.9));
    // The protocol starts with the stream; the samples start after what the driver drops.
    ExpectPulses(v, c, -c.dropped);
}

TEST_P(StimulatorLoopbackTest, AProtocolAppliedWhileRecordingPlaysFromThen)
{
    const LoopbackCase& c = GetParam();
    constexpr double APPLIED_AT = 0.3;
    const double seconds = APPLIED_AT + c.delay + c.count * c.period + 0.05;
    // The stream has run on 0.2 s past its start before the apply is counted
    // from: the times are the stream's, however long the start took to return.
    const std::vector<float> v = Record(seconds, APPLIED_AT, 0.2);
    // The output fired within the clock's steps after the apply, until the
    // worker had sent it.
    SCOPED_TRACE(::testing::Message() << "fired " << m_fired << " s after the apply, "
                                      << m_applied - m_stream << " s into the stream");
    const double origin = m_applied - m_stream - c.dropped;
    // The recording goes on past the protocol's last pulse.
    ASSERT_GE(v.size(), static_cast<size_t>((origin + m_fired + c.delay + c.count * c.period) * c.speed));
    ExpectPulses(v, c, origin, m_fired, static_cast<size_t>((origin + m_fired) * c.speed + ROUND_OFF) + 1);
}

// Channel numbers: outputs from FIRST_OUTPUT_CHANNEL in the recorder's order.
constexpr int STIM1 = CAcquisitionSettings::FIRST_OUTPUT_CHANNEL;
constexpr int STIM2 = CAcquisitionSettings::FIRST_OUTPUT_CHANNEL + 1;

const LoopbackCase CASES[] = {
    // KYM551 output 1: +-10 V over 0..65535; 2 V is code 39321 (1.99998 V), the
    // idle 0x7FFF -0.00015 V. Five pulses of 4 ms at 100 Hz after 20 ms.
    {"kym551_voltage", "kym551", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 2.0, 0.0,
     2 * 20.0 / 65535},
    // KYM551 output 2: the current stimulator's trace is its amplitude x 1.005
    // while a pulse delivers: 5 mA reads 5.025 mA. Four pulses of 3 ms at 50 Hz
    // after 10 ms.
    {"kym551_current", "kym551", "", 1, STIM2, 1000.0,
     Train(CDacChannelSettings::MODE_HV_TRAIN, 5.0f, 0.003f, 50.0f, 4, 0.01f), 0.01, 0.02, 0.003, 4, 5.025, 0.0,
     1e-3},
    // QV-MU-556 S1: its level codes follow the recorder's calibration (zero
    // 0x8010, span 0xC020 for 7.5 V): gain 16400 / 16384, offset -16, so 2 V is
    // 1.0009765625 x (17 x 65535 / 30 + 16) = 37156.7, code 37156, read back as
    // 7.5 x (37156 - 32784) / 16400 = 1.99939 V; 0 V rests at 0x8010. The
    // delay of 0 counts as one 50 us tick.
    {"kym556_s1", "kym556", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99939, 0.0,
     2e-3},
    // QV-SU-171: the same S1, sampled ten times a sample (its outputs' words
    // are averaged): the levels hold within the edges.
    {"kym553_s1", "kym553", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99939, 0.0,
     2e-3},
    // QV-MU-NIVO S1: (x + 15) x 65535 / 30 with the recorder's zero 0x8000 and
    // span 0xC000 (7.5 V): 2 V is 37136, read back as 1.99951 V.
    {"mu5_s1", "mu5", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99951, 0.0,
     2e-3},
    // QV-MU-NIVO's high-voltage stimulator: 8 mA is 8 x 4096 / 11.3 = 2900 of
    // its 11.3 mA range (8.0005 mA), shown 100 codes a mA: 8.00 mA.
    {"mu5_hvs", "mu5", "", 2, STIM1 + 2, 1000.0,
     Train(CDacChannelSettings::MODE_HV_TRAIN, 8.0f, 0.003f, 50.0f, 4, 0.01f), 0.01, 0.02, 0.003, 4, 8.00, 0.0, 2e-3},
    // KYM769 output 1 (recorded as a 32-bit word of its level code): +10 V at
    // 65535, 0 V at 32767; 2 V is 12 x 65535 / 20 = 39321, 1.99997 V.
    {"kym769", "kym769", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99997, 0.0,
     2e-3},
    // JZ-366's output, a 12-bit code over +-5 V (+5 V at 4095): 2 V is
    // 7 x 4095 / 10 = 2866 (2866 x 10 / 4095 - 5 = 1.99878 V); 0 V rests at
    // 2047 (-0.00122 V). Its table's tick is 0.1 ms.
    {"lns366", "lns366", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99878, -0.00122,
     3e-3},
    // KYM331 output 1, a 12-bit code over +-10 V (+10 V at 4096): 2 V is
    // 12 x 4096 / 20 = 2457 (1.99707 V), 0 V 2048.
    {"kym331", "kym331", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99707, 0.0,
     1e-2},
    // KYM539's output, a 12-bit code over +-5 V (+5 V at 4096): 2 V is
    // truncate(7 x 409.5) = 2866 (1.99707 V), 0 V 2047 (-0.00244 V). Its start
    // throws the first two sub-frames away.
    {"kym539", "kym539", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99707, -0.00244,
     5e-3, 0.002},
    // KYM9xx's output (+10 V at 65535, 0 V at 32767): 2 V is 39321, 1.99997 V.
    {"kym9xx", "kym9xx", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99997, 0.0,
     2e-3},

    // The inputs wired to output 1 (S1), each +-10 V over 0 .. 65535 unless
    // said: they read the output's voltage within a code of the input.
    {"kym551_input10", "kym551", "", 0, 9, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 2.0, 0.0,
     2 * 20.0 / 65535},
    {"kym556_input4", "kym556", "", 0, 3, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99939, 0.0,
     2e-3},
    {"mu5_input4", "mu5", "", 0, 3, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99951, 0.0,
     2e-3},
    {"mu5su2_input2", "mu5su2", "", 0, 1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99951, 0.0,
     2e-3},
    {"kym769_input4", "kym769", "", 0, 3, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99997, 0.0,
     2e-3},
    {"kym9xx_input8", "kym9xx", "", 0, 7, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99997, 0.0,
     2e-3},
    {"kym331_input8", "kym331", "", 0, 7, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99707, 0.0,
     1e-2},
    // +-5 V inputs.
    {"kym539_input4", "kym539", "", 0, 3, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99707, -0.00244,
     5e-3, 0.002},
    {"lns366_input3", "lns366", "", 0, 2, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.004f, 100.0f, 5, 0.02f), 0.02, 0.01, 0.004, 5, 1.99878, -0.00122,
     3e-3},
};

INSTANTIATE_TEST_SUITE_P(Families, StimulatorLoopbackTest, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<LoopbackCase>& info) { return info.param.name; });

// The sample at which each pulse first shows, to the sample: a pulse that
// starts at t on the recorder's clock shows first in the sample taken at t
// (or the first one after it), in every family alike. ExpectPulses allows a
// sample either way; this does not.
class StimulatorOnsetTest : public StimulatorLoopbackTest
{
};

TEST_P(StimulatorOnsetTest, EachPulseShowsFirstInTheSampleOfItsStart)
{
    const LoopbackCase& c = GetParam();
    const double seconds = c.delay + c.count * c.period + 0.05;
    const std::vector<float> v = Record(seconds);
    ASSERT_GE(v.size(), static_cast<size_t>(seconds * c.speed * 0.9));
    const double middle = 0.5 * (c.level + c.idle);
    std::vector<size_t> onsets;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i] > middle && (i == 0 || v[i - 1] <= middle))
            onsets.push_back(i);
    ASSERT_EQ(onsets.size(), static_cast<size_t>(c.count));
    for (int k = 0; k < c.count; ++k)
    {
        // By hand: delay + k periods, in samples, all of them whole here.
        const size_t expected = static_cast<size_t>(std::lround((c.delay + k * c.period) * c.speed));
        EXPECT_EQ(onsets[static_cast<size_t>(k)], expected) << "pulse " << k;
    }
}

// Three pulses of 5 ms at 10 Hz after 300 ms at 1000 samples/s: the pulses
// start at 0.300, 0.400 and 0.500 s, samples 300, 400 and 500 (each time is a
// whole number of every family's ticks: 7500 of 40 us, 6000 of 50 us). Levels
// as in the cases above.
const LoopbackCase ONSET_CASES[] = {
    {"kym551_voltage", "kym551", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.005f, 10.0f, 3, 0.3f), 0.3, 0.1, 0.005, 3, 2.0, 0.0,
     2 * 20.0 / 65535},
    {"kym551_input10", "kym551", "", 0, 9, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.005f, 10.0f, 3, 0.3f), 0.3, 0.1, 0.005, 3, 2.0, 0.0,
     2 * 20.0 / 65535},
    {"kym551_current", "kym551", "", 1, STIM2, 1000.0,
     Train(CDacChannelSettings::MODE_HV_TRAIN, 5.0f, 0.005f, 10.0f, 3, 0.3f), 0.3, 0.1, 0.005, 3, 5.025, 0.0, 1e-3},
    {"kym556_s1", "kym556", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.005f, 10.0f, 3, 0.3f), 0.3, 0.1, 0.005, 3, 1.99939, 0.0, 2e-3},
    {"mu5_s1", "mu5", "", 0, STIM1, 1000.0,
     Train(CDacChannelSettings::MODE_TRAIN, 2.0f, 0.005f, 10.0f, 3, 0.3f), 0.3, 0.1, 0.005, 3, 1.99951, 0.0, 2e-3},
};

INSTANTIATE_TEST_SUITE_P(Families, StimulatorOnsetTest, ::testing::ValuesIn(ONSET_CASES),
                         [](const ::testing::TestParamInfo<LoopbackCase>& info) { return info.param.name; });

} // namespace StimulatorLoopbackTestFile
