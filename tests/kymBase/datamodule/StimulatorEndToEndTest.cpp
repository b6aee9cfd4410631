// Stimulator protocols from the user interface's road to the recorder's wire:
// a record edited in the data module's output list, applied with a start while
// a simulated recorder records (CDataModule::SetOutputSettings, as the
// stimulator page and tool panel apply them through the document), until the
// recorder holds the words of that family's protocol. Each family also gets a
// value beyond its output's range, which must arrive clamped. Expected words
// are worked by hand from each family's output protocol.
#include "channels/DacChannelSettings.h"
#include "data/OnlineBlock.h"
#include "foundation/ResultCodes.h"
#include "platform/usb/SimulatedKym551Recorder.h"
#include "platform/usb/SimulatedKym55xRecorder.h"
#include "platform/usb/SimulatedKym769Recorder.h"
#include "platform/usb/SimulatedLetterRecorder.h"
#include "platform/usb/SimulatedMu5Recorder.h"
#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace StimulatorEndToEndTestFile
{

namespace
{
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes.at(at) | (bytes.at(at + 1) << 8) | (bytes.at(at + 2) << 16) |
           (static_cast<uint32_t>(bytes.at(at + 3)) << 24);
}

uint16_t Le16(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

// The voltage protocol every family gets on its first output: three pulses of
// 2 V, 1 ms wide, at 100 Hz (9 ms apart). 1/100 - 0.001 is stored a hair
// below 9 ms in single precision: each family must still count whole steps of
// 9 ms, not one fewer.
void PulseTrain(CDacChannelSettings& s)
{
    s.m_mode = CDacChannelSettings::MODE_TRAIN;
    s.m_amplitude = 2.0f;
    s.m_pulse_width = 0.001f;
    s.m_entry_flags = 1; // the frequency is given
    s.m_frequency = 100.0f;
    s.m_pulse_count = 3;
}

// A current protocol beyond a 20 mA output: HV Train of 30 mA, two pulses of
// 1 ms at 40 Hz (24 ms apart).
void OverRangeCurrent(CDacChannelSettings& s)
{
    s.m_mode = CDacChannelSettings::MODE_HV_TRAIN;
    s.m_amplitude = 30.0f;
    s.m_pulse_width = 0.001f;
    s.m_entry_flags = 1;
    s.m_frequency = 40.0f;
    s.m_pulse_count = 2;
}

// The last bulk block from the `from`-th on that the test picks out.
std::vector<uint8_t> LastBlock(const CSimulatedUsbRecorder& recorder, size_t from,
                               const std::function<bool(const std::vector<uint8_t>&)>& pick)
{
    const std::vector<std::vector<uint8_t>> writes = recorder.GetBulkWrites();
    for (size_t i = writes.size(); i > from; --i)
        if (pick(writes[i - 1]))
            return writes[i - 1];
    return {};
}

class CStimulatorEndToEndTest : public CSimulatedRecorderTest
{
protected:
    explicit CStimulatorEndToEndTest(std::string family) : CSimulatedRecorderTest("E2E", std::move(family)) {}

    // The data module's output list with the edits, as the page hands it back.
    std::vector<CDacChannelSettings> Edited(const std::function<void(std::vector<CDacChannelSettings>&)>& edit)
    {
        std::vector<CDacChannelSettings> table = m_module->GetDacSettings(true);
        edit(table);
        return table;
    }

    // Records, applies the list with a start of the masked outputs and steps the
    // recorder's clock until it holds what the test waits for; then stops.
    ::testing::AssertionResult ApplyWhileRecording(const std::vector<CDacChannelSettings>& table, int mask,
                                                   const std::function<bool()>& arrived)
    {
        wxLogNull quiet;
        if (Start() != 0)
            return ::testing::AssertionFailure() << "the recording did not start";
        // Recording: the worker has taken its first frames.
        if (!recording_oracle::WaitFor([&] {
                m_recorder->AdvanceClock(10 * 1000);
                Pump();
                return m_module->GetRecordedPointCount() > 0;
            }))
            return ::testing::AssertionFailure() << "nothing recorded";
        m_writes_before = m_recorder->GetBulkWrites().size();
        m_module->SetOutputSettings(table, mask, true);
        const bool ok = recording_oracle::WaitFor([&] {
            m_recorder->AdvanceClock(10 * 1000);
            Pump();
            return arrived();
        });
        m_module->Stop(false);
        if (!ok)
            return ::testing::AssertionFailure() << "the recorder never received the protocol";
        return ::testing::AssertionSuccess();
    }
    // A bulk block sent since the apply.
    std::vector<uint8_t> BlockSinceApply(const std::function<bool(const std::vector<uint8_t>&)>& pick) const
    {
        return LastBlock(*m_recorder, m_writes_before, pick);
    }

    size_t m_writes_before = 0;
};

// ---------------------------------------------------------------------------
// MU5: stimulators S1 and S2 (+-15 V, 0.1 ms steps) take a table of (level code,
// steps) entries downloaded between an announce ('C', index 256 n + 1) and a
// done ('D'); the high-voltage stimulator (+-20 mA, 50 us steps) a table of
// pulse words (index 0x201) and a header (';' index 2) whose bytes 8-9 carry
// the amplitude word.

class Mu5EndToEndTest : public CStimulatorEndToEndTest
{
protected:
    Mu5EndToEndTest() : CStimulatorEndToEndTest("mu5") {}
    CSimulatedMu5Recorder& Recorder() { return dynamic_cast<CSimulatedMu5Recorder&>(*m_recorder); }

    const Mu5Download* Download(uint16_t index) const
    {
        const std::vector<Mu5Download> all = dynamic_cast<CSimulatedMu5Recorder&>(*m_recorder).GetDownloads();
        m_downloads = all;
        for (auto it = m_downloads.rbegin(); it != m_downloads.rend(); ++it)
            if (it->index == index && it->done)
                return &*it;
        return nullptr;
    }
    bool Started(uint16_t bit) const
    {
        for (const Mu5Transfer& t : dynamic_cast<CSimulatedMu5Recorder&>(*m_recorder).GetTransfers())
            if (t.setup.request == ':' && (t.setup.index & bit) != 0)
                return true;
        return false;
    }
    mutable std::vector<Mu5Download> m_downloads;
};

// S1 code(x) = (x + 15) x 65535 / 30, truncated (the simulated recorder's
// calibration gives gain 1 and offset 0).
constexpr uint32_t MU5_S1_ZERO = 32767;     // 15 x 65535 / 30 = 32767.5
constexpr uint32_t MU5_S1_TWO_VOLTS = 37136; // 17 x 65535 / 30 = 37136.5
} // namespace

TEST_F(Mu5EndToEndTest, APulseTrainReachesTheStimulatorAndTheHighVoltageCurrentArrivesClamped)
{
    const std::vector<CDacChannelSettings> table = Edited([](std::vector<CDacChannelSettings>& t) {
        ASSERT_GE(t.size(), 3u);
        PulseTrain(t[0]);
        // HVS: HV Tissue at 150 mA, beyond both its 20 mA and the mode's 100 mA:
        // two pulses of 1 ms at 50 Hz (19 ms apart).
        CDacChannelSettings& hvs = t[2];
        hvs.m_mode = CDacChannelSettings::MODE_HV_TISSUE;
        hvs.m_amplitude = 150.0f;
        hvs.m_pulse_width = 0.001f;
        hvs.m_entry_flags = 1;
        hvs.m_frequency = 50.0f;
        hvs.m_pulse_count = 2;
    });
    ASSERT_TRUE(ApplyWhileRecording(table, 0x5, [&] {
        return Download(0x0001) && Download(0x0201) && Started(0x1) && Started(0x4);
    }));

    // S1: (2 V, 10 steps), (0 V, 90 steps), three times; no rest (the output
    // allows an inter-train time of 0).
    const Mu5Download* s1 = Download(0x0001);
    ASSERT_NE(s1, nullptr);
    EXPECT_EQ(Le32(s1->announce, 0), 24u); // 6 entries of 4 bytes
    const uint32_t pulse = MU5_S1_TWO_VOLTS | (10u << 16);
    const uint32_t pause = MU5_S1_ZERO | (90u << 16);
    const std::vector<uint32_t> entries = {pulse, pause, pulse, pause, pulse, pause, 0u};
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(Le32(s1->bytes, 4 * i), entries[i]) << "entry " << i;

    // HVS: 20 mA (the output's maximum): 20 x 4096 / 102 = 803.1, the high range (bit 14).
    std::vector<uint8_t> hvsHeader;
    for (const Mu5Transfer& t : Recorder().GetTransfers())
        if (t.setup.request == ';' && t.setup.index == 2)
            hvsHeader = t.data;
    ASSERT_GE(hvsHeader.size(), 10u);
    EXPECT_EQ(Le16(hvsHeader, 8), 0x4000 | 803);
    // Pulse words: 20 steps with bits 31 and 30 (positive), pauses of 380 steps.
    const Mu5Download* hv = Download(0x0201);
    ASSERT_NE(hv, nullptr);
    EXPECT_EQ(Le32(hv->bytes, 0), 0xC0000014u);
    EXPECT_EQ(Le32(hv->bytes, 4), 380u);
    EXPECT_EQ(Le32(hv->bytes, 8), 0xC0000014u);
    EXPECT_EQ(Le32(hv->bytes, 12), 380u);
    EXPECT_EQ(hvsHeader[4] | (hvsHeader[5] << 8), 4);
    // The module's list shows what the output plays.
    EXPECT_EQ(m_module->GetDacSettings(true)[2].m_amplitude, 20.0f);
}


// A table the MU5 refuses while it records (every bulk block fails at the
// transport from the apply on) is told to the user with the download error's
// text, and neither closed with done nor started.
TEST_F(Mu5EndToEndTest, ATableTheRecorderRefusesIsToldAndNotStarted)
{
    const std::vector<CDacChannelSettings> table = Edited([](std::vector<CDacChannelSettings>& t) {
        ASSERT_GE(t.size(), 1u);
        PulseTrain(t[0]);
    });
    std::vector<wxString> messages;
    m_module->Bind(BLOCK_EVT_MESSAGE, [&](wxCommandEvent& e) { messages.push_back(e.GetString()); });
    wxLogNull quiet;
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(recording_oracle::WaitFor([&] {
        m_recorder->AdvanceClock(10 * 1000);
        Pump();
        return m_module->GetRecordedPointCount() > 0;
    }));
    const size_t before = Recorder().GetDownloads().size();
    Recorder().FailNextBulkWrites(1000);
    m_module->SetOutputSettings(table, 0x1, true);
    const bool told = recording_oracle::WaitFor([&] {
        m_recorder->AdvanceClock(10 * 1000);
        Pump();
        return !messages.empty();
    });
    m_module->Stop(false);
    Pump();
    ASSERT_TRUE(told);
    EXPECT_EQ(messages.front(), wxString("Error: Downloading Dac Settings \n SendDacValues Failed\n"));
    const std::vector<Mu5Download> downloads = Recorder().GetDownloads();
    ASSERT_GT(downloads.size(), before);
    for (size_t i = before; i < downloads.size(); ++i)
        EXPECT_FALSE(downloads[i].done) << "download " << i;
    EXPECT_FALSE(Started(0x1));
}

// ---------------------------------------------------------------------------
// 556: S1 and S2 (+-15 V, 50 us steps) take a header (index 256 n) and a table
// of (level code, ticks) entries (index 256 n + 1) between requests 104 and
// 105; level codes follow the recorder's calibration: gain (0xC020 - 0x8010) /
// 2^14 = 1.0009765625 and offset 0x8010 - gain x 32768 = -16 on the nominal
// (x + 15) x 65535 / 30. The current stimulator (0..20 mA) gets its level with
// request 15 (index 2: mA x 400 / 20.6) and a table of 400 codes over 20 mA.

class Kym556EndToEndTest : public CStimulatorEndToEndTest
{
protected:
    Kym556EndToEndTest() : CStimulatorEndToEndTest("kym556") {}
    CSimulatedKym55xRecorder& Recorder() { return dynamic_cast<CSimulatedKym55xRecorder&>(*m_recorder); }
    static std::pair<uint16_t, uint16_t> Entry(const std::vector<uint8_t>& table, size_t i)
    {
        return {Le16(table, 4 * i), Le16(table, 4 * i + 2)};
    }
};

TEST_F(Kym556EndToEndTest, APulseTrainReachesS1AndTheCurrentArrivesClamped)
{
    const std::vector<CDacChannelSettings> table = Edited([](std::vector<CDacChannelSettings>& t) {
        ASSERT_GE(t.size(), 3u);
        PulseTrain(t[0]);
        OverRangeCurrent(t[2]);
    });
    ASSERT_TRUE(ApplyWhileRecording(table, 0x5, [&] {
        return Recorder().GetCapturedBlock(1).size() >= 24 && Recorder().GetCapturedBlock(513).size() >= 16 &&
               Recorder().GetOutputLevels().count(2) != 0;
    }));
    // gain x (nominal(2) - 16) = 1.0009765625 x 37120.5 = 37156.7; 0 V: 32783.5.
    const std::vector<uint8_t> s1 = Recorder().GetCapturedBlock(1);
    const std::pair<uint16_t, uint16_t> pulse{37156, 20}, pause{32783, 180};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(Entry(s1, i), i % 2 == 0 ? pulse : pause) << "entry " << i;
    EXPECT_EQ(Le16(Recorder().GetCapturedBlock(0), 6), 6); // header word 3: six entries
    // 30 mA is 20 mA, the output's maximum: 20 x 400 / 20.6 = 388 (30 mA would be 582).
    EXPECT_EQ(Recorder().GetOutputLevels().at(2), 388);
    const std::vector<uint8_t> hv = Recorder().GetCapturedBlock(513);
    EXPECT_EQ(Entry(hv, 0), (std::pair<uint16_t, uint16_t>{400, 20}));
    EXPECT_EQ(Entry(hv, 1), (std::pair<uint16_t, uint16_t>{0, 480}));
    EXPECT_EQ(Entry(hv, 2), (std::pair<uint16_t, uint16_t>{400, 20}));
    EXPECT_EQ(m_module->GetDacSettings(true)[2].m_amplitude, 20.0f);
}

// ---------------------------------------------------------------------------
// KYM551: the voltage output (+-10 V, 40 us ticks) takes a 64-byte parameter
// block (level codes (x + 10) x 65535 / 20), the current output (0..20 mA,
// 20 us steps) a 64-byte block marked 1 in byte 0 (amplitude x 4095 / 20).

class Kym551EndToEndTest : public CStimulatorEndToEndTest
{
protected:
    Kym551EndToEndTest() : CStimulatorEndToEndTest("kym551") {}
    static uint32_t Le24(const std::vector<uint8_t>& b, size_t at)
    {
        return b.at(at) | (b.at(at + 1) << 8) | (static_cast<uint32_t>(b.at(at + 2)) << 16);
    }
    std::vector<uint8_t> Block(uint8_t first) const
    {
        return BlockSinceApply([first](const std::vector<uint8_t>& b) { return b.size() == 64 && b[0] == first; });
    }
};

TEST_F(Kym551EndToEndTest, APulseTrainReachesTheVoltageOutputAndTheCurrentArrivesClamped)
{
    const std::vector<CDacChannelSettings> table = Edited([](std::vector<CDacChannelSettings>& t) {
        ASSERT_GE(t.size(), 2u);
        PulseTrain(t[0]);
        OverRangeCurrent(t[1]);
    });
    ASSERT_TRUE(ApplyWhileRecording(table, 0x3, [&] { return !Block(0).empty() && !Block(1).empty(); }));
    const std::vector<uint8_t> v = Block(0);
    EXPECT_EQ(Le16(v, 1), 25);     // 1 ms / 40 us
    EXPECT_EQ(Le16(v, 3), 225);    // 9 ms
    EXPECT_EQ(Le16(v, 12), 39321); // 2 V: 12 x 65535 / 20 = 39321
    EXPECT_EQ(Le16(v, 15), 32767); // 0 V between the pulses
    EXPECT_EQ(Le16(v, 27), 3);     // pulses per train
    EXPECT_EQ(Le16(v, 29), 1);     // trains
    EXPECT_EQ(v[38], 1);           // fired
    // The current: 30 mA clamped to 20 mA = 4095 (the driver refuses, and
    // switches off, a current beyond its output).
    const std::vector<uint8_t> c = Block(1);
    EXPECT_EQ(Le16(c, 1), 2);       // pulses
    EXPECT_EQ(Le16(c, 3), 1);       // trains
    EXPECT_EQ(Le16(c, 5), 4095);
    EXPECT_EQ(Le24(c, 10), 1200u);  // 24 ms off, no rest
    EXPECT_EQ(Le24(c, 13), 50u);    // 1 ms / 20 us
    EXPECT_EQ(Le24(c, 16), 1200u);
}

// ---------------------------------------------------------------------------
// KYM769: each output gets a 64-byte block; times in units of a quarter base
// step (10 us) halved (width and time off), levels (x + 10) x 65535 / 20. A
// level beyond +-10 V is sent as the rail whatever the record says, so the
// clamp shows in a time: a pulse of 2 s on an output whose longest is 1.2 s.

class Kym769EndToEndTest : public CStimulatorEndToEndTest
{
protected:
    Kym769EndToEndTest() : CStimulatorEndToEndTest("kym769") {}
    CSimulatedKym769Recorder& Recorder() { return dynamic_cast<CSimulatedKym769Recorder&>(*m_recorder); }
};

TEST_F(Kym769EndToEndTest, APulseTrainReachesTheOutputAndAnOverlongPulseArrivesClamped)
{
    const std::vector<CDacChannelSettings> table = Edited([](std::vector<CDacChannelSettings>& t) {
        ASSERT_GE(t.size(), 2u);
        PulseTrain(t[0]);
        CDacChannelSettings& p = t[1];
        p.m_mode = CDacChannelSettings::MODE_PULSE;
        p.m_amplitude = 1.0f;
        p.m_pulse_width = 2.0f;
        p.m_off_time = 0.5f;
        p.m_pulse_count = 1;
    });
    // Blocks of output n carry 16 + n in byte 0 when the outputs are started.
    auto block = [&](uint8_t output) {
        return BlockSinceApply([output](const std::vector<uint8_t>& b) { return b.size() == 64 && b[0] == 16 + output; });
    };
    ASSERT_TRUE(ApplyWhileRecording(table, 0x3, [&] {
        return !block(0).empty() && !block(1).empty() && Recorder().GetOutputBlock(1) == block(1);
    }));
    const std::vector<uint8_t> b = block(0);
    EXPECT_EQ(Le16(b, 5), 50);     // 1 ms x 0.5 / 10 us
    EXPECT_EQ(Le16(b, 7), 450);    // 9 ms x 0.5 / 10 us
    EXPECT_EQ(Le16(b, 18), 39321); // 2 V
    EXPECT_EQ(Le16(b, 15), 32767); // 0 V between the pulses
    EXPECT_EQ(Le16(b, 32), 3);
    EXPECT_EQ(Le16(b, 34), 1);
    // 1.2 s x 0.5 / 10 us = 60000 (2 s would be 100000, sent as 65535).
    EXPECT_EQ(Le16(block(1), 5), 60000);
    EXPECT_FLOAT_EQ(m_module->GetDacSettings(true)[1].m_pulse_width, 1.2f);
}

// ---------------------------------------------------------------------------
// KYM331: one 64-byte block for both outputs (21 bytes each); counts as three
// bytes, each one more than the count's byte (a low byte of 0 sent as 1);
// levels (x + 10) x 4096 / 20; the delay counts 20 kHz ticks of delay + 0.1 s,
// the width 10 kHz ticks, the time off 20 kHz ticks. A pulse count is one
// byte: 400 pulses would wrap to 144, the output's limit is 250.

class Kym331EndToEndTest : public CStimulatorEndToEndTest
{
protected:
    Kym331EndToEndTest() : CStimulatorEndToEndTest("kym331") {}
    static std::vector<uint8_t> Count24(int v)
    {
        const uint8_t low = static_cast<uint8_t>(v & 0xFF);
        return {low == 0 ? uint8_t{1} : low, static_cast<uint8_t>(((v >> 8) & 0xFF) + 1),
                static_cast<uint8_t>(((v >> 16) & 0xFF) + 1)};
    }
    static std::vector<uint8_t> Bytes(const std::vector<uint8_t>& b, size_t at, size_t n)
    {
        return std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(at),
                                    b.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
};

TEST_F(Kym331EndToEndTest, APulseTrainReachesOutputOneAndAnOverlongTrainArrivesClamped)
{
    const std::vector<CDacChannelSettings> table = Edited([](std::vector<CDacChannelSettings>& t) {
        ASSERT_GE(t.size(), 2u);
        PulseTrain(t[0]);
        CDacChannelSettings& second = t[1];
        second.m_mode = CDacChannelSettings::MODE_TRAIN;
        second.m_amplitude = 1.0f;
        second.m_pulse_width = 0.001f;
        second.m_off_time = 0.001f;
        second.m_pulse_count = 400;
    });
    auto block = [&] {
        return BlockSinceApply([](const std::vector<uint8_t>& b) { return b.size() == 64 && b[42] == 3; });
    };
    ASSERT_TRUE(ApplyWhileRecording(table, 0x3, [&] { return !block().empty(); }));
    const std::vector<uint8_t> b = block();
    EXPECT_EQ(Bytes(b, 0, 3), Count24(2000)); // 0.1 s x 20 kHz
    EXPECT_EQ(Bytes(b, 6, 3), Count24(10));   // 1 ms x 10 kHz
    EXPECT_EQ(Bytes(b, 9, 3), Count24(180));  // 9 ms x 20 kHz
    EXPECT_EQ(Le16(b, 12), 2048);             // 0 V holding level
    EXPECT_EQ(Le16(b, 14), 2457);             // 2 V: 12 x 4096 / 20 = 2457.6
    EXPECT_EQ(b[18], 3);
    EXPECT_EQ(b[19], 1);
    EXPECT_EQ(b[20], 9);
    EXPECT_EQ(Le16(b, 21 + 14), 2252); // 1 V: 11 x 4096 / 20 = 2252.8
    EXPECT_EQ(b[21 + 18], 250);
    EXPECT_EQ(m_module->GetDacSettings(true)[1].m_pulse_count, 250);
}

// ---------------------------------------------------------------------------
// A stimulator programme the recorder refuses is never reported as started, on
// every family with a downloaded programme: a simulated recorder plugged in
// with blocks=refuse fails every bulk block it is sent. A recording started
// with the output on does not start (31, the text "Downloading Dac Settings"),
// and once it takes blocks again the recording starts, but a programme applied
// with a start while it records and refused again is told to the user; neither
// reaches the recorder's request that fires or starts an output. The request
// codes are the families' output protocols.

namespace
{
// One family's recorder, refusing every block, set up as the fixture does.
class CRefusingRecorder : public CSimulatedRecorderTest
{
public:
    explicit CRefusingRecorder(const std::string& family)
        : CSimulatedRecorderTest("REFUSE", family, "blocks=refuse,")
    {
    }
    using CSimulatedRecorderTest::m_module;
    using CSimulatedRecorderTest::m_recorder;
    using CSimulatedRecorderTest::Pump;
    using CSimulatedRecorderTest::SetUp;
    using CSimulatedRecorderTest::Start;
    using CSimulatedRecorderTest::TearDown;
    void TestBody() override {}
};

// The MU5's audio output: a 700 Hz tone, which takes a tone table (48000 / 700
// is no whole number).
void Tone(CDacChannelSettings& s)
{
    s.m_mode = 16;
    s.m_amplitude = 62.0f;
    s.m_frequency = 700.0f;
    s.m_entry_flags = 1;
}

size_t RequestsOf(const CSimulatedUsbRecorder& recorder, const std::vector<uint8_t>& codes)
{
    size_t n = 0;
    for (const UsbSetupPacket& p : recorder.GetRequestLog())
        for (uint8_t c : codes)
            if (p.request == c)
                ++n;
    return n;
}
} // namespace

TEST(RefusedStimulatorTest, ARefusedProgrammeIsTheResultAndNothingStarts)
{
    struct SCase
    {
        const char* family;
        int output;
        std::function<void(CDacChannelSettings&)> programme;
        std::vector<uint8_t> starts; // requests that fire or start an output
    };
    const SCase cases[] = {
        {"kym366", 0, PulseTrain, {7}},    // fire
        {"kym9xx", 0, PulseTrain, {7}},    // fire
        {"kym551", 0, PulseTrain, {7}},    // fire
        {"kym551", 1, PulseTrain, {7}},    // fire, the current output
        {"kym556", 0, PulseTrain, {16}},   // start outputs
        {"kym553", 0, PulseTrain, {16}},   // start outputs
        {"kym769", 0, PulseTrain, {5}},    // fire
        {"mu5", 0, PulseTrain, {':'}},     // output start
        {"mu5", 5, Tone, {':'}},           // output start, the audio output
    };
    wxLogNull quiet;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.family) + " output " + std::to_string(c.output));
        CRefusingRecorder r(c.family);
        r.SetUp();
        if (::testing::Test::HasFatalFailure())
            return;
        std::vector<CDacChannelSettings> table = r.m_module->GetDacSettings(true);
        ASSERT_GT(table.size(), static_cast<size_t>(c.output));
        c.programme(table[static_cast<size_t>(c.output)]);
        const int mask = 1 << c.output;
        ASSERT_EQ(0, r.m_module->SetOutputSettings(table, 0, false));

        // A recording with the output on.
        r.m_module->GetAcquisitionSettings().m_start_outputs = mask;
        r.m_recorder->ClearRequestLog();
        EXPECT_EQ(vgf::ERR_STIM_BLOCK_WRITE, r.Start());
        EXPECT_FALSE(r.m_recorder->IsStreaming());
        EXPECT_EQ(0u, RequestsOf(*r.m_recorder, c.starts));
        r.m_module->Stop(false);

        // Taken again, the recording starts; an apply with a start while it
        // records (new values, so that nothing counts as sent) is refused: the
        // user is told and the output is not started.
        r.m_recorder->FailNextBulkWrites(0);
        r.m_module->GetAcquisitionSettings().m_start_outputs = 0;
        ASSERT_EQ(0, r.Start());
        ASSERT_TRUE(recording_oracle::WaitFor([&] {
            r.m_recorder->AdvanceClock(10 * 1000);
            r.Pump();
            return r.m_module->GetRecordedPointCount() > 0;
        }));
        std::vector<wxString> messages;
        r.m_module->Bind(BLOCK_EVT_MESSAGE, [&](wxCommandEvent& e) { messages.push_back(e.GetString()); });
        table[static_cast<size_t>(c.output)].m_pulse_count += 1;
        r.m_recorder->FailNextBulkWrites(1000000);
        r.m_recorder->ClearRequestLog();
        r.m_module->SetOutputSettings(table, mask, true);
        const bool told = recording_oracle::WaitFor([&] {
            r.m_recorder->AdvanceClock(10 * 1000);
            r.Pump();
            return !messages.empty();
        });
        r.m_module->Stop(false);
        r.Pump();
        EXPECT_TRUE(told);
        if (told)
            EXPECT_EQ(wxString("Error: Downloading Dac Settings \n SendDacValues Failed\n"), messages.front());
        EXPECT_EQ(0u, RequestsOf(*r.m_recorder, c.starts));
        r.TearDown();
    }
}

} // namespace StimulatorEndToEndTestFile
