// The MU5 outputs against the simulated recorder: DAC codes, stimulator tables
// and headers, the high-voltage stimulator's words, the digital port, the ECG
// simulator's file upload, the audio block and tone table, output commands and
// the front-panel controls. Expected words come from the table rules worked by
// hand (dt = 0.1 ms, DAC gain 1 and offset 0 unless said).
#include "devices/mu5/kymMU5Device.h"
#include "platform/usb/SimulatedMu5Recorder.h"

#include "support/RecorderDriverFixture.h"
#include "Mu5TestHost.h"

#include <wx/filename.h>
#include <wx/wfstream.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kymMU5OutputsTestFile
{

namespace {

class Mu5OutputsTest : public CRecorderDriverTest
{
protected:
    void SetUp() override
    {
        CkymMU5Device::SetFirmwareFolderForTesting(wxString());
        Plug("mu5:serial=2021B55N12345F9,clock=manual");
        // A calibration without the tag keeps the default DAC codes.
        Recorder().SetCalibrationBlock({});
        m_device = std::make_unique<CkymMU5Device>(0);
        ASSERT_EQ(47, m_device->GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0));
        Clear();
    }
    void TearDown() override { m_device.reset(); }

    CSimulatedMu5Recorder& Recorder() { return RecorderAt<CSimulatedMu5Recorder>(0); }

    void Settings(int output, const std::function<void(CDacChannelSettings&)>& edit)
    {
        CDacChannelSettings s;
        edit(s);
        m_device->GetOutputChannels().at(static_cast<size_t>(output)).SetSettings(s);
    }

    void Clear()
    {
        Recorder().ClearRequestLog();
        Recorder().ClearTransfers();
    }

    std::vector<Mu5Transfer> Sent(uint8_t code) { return Mu5Sent(Recorder(), code); }

    // Entry i of an output's table as level and count.
    std::pair<int, int> Entry(int output, int i)
    {
        const uint32_t e = m_device->GetOutputPoint(output, i);
        return {static_cast<int>(e & 0xFFFF), static_cast<int>(e >> 16)};
    }

    CMu5TestHost m_host;
    std::unique_ptr<CkymMU5Device> m_device;
};

// code(x) = (x + 15) x 65535 / 30 for the +-15 V stimulators, truncated.
int S1Code(double volts)
{
    return static_cast<int>(std::clamp((volts + 15.0) * 65535.0 / 30.0, 0.0, 65535.0));
}

uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

} // namespace

TEST_F(Mu5OutputsTest, DacCodesOfLevels)
{
    CDacChannelSettings s = m_device->GetOutputChannels()[0].GetSettings();
    const double levels[] = {0.0, 7.5, -7.5, 15.0, 20.0, -20.0, 1.234};
    for (double v : levels)
        EXPECT_EQ(S1Code(v), m_device->DacCode(0, s, v)) << v;
}

TEST_F(Mu5OutputsTest, PulseTrainsAndRests)
{
    // Pulse, 10 steps wide, nothing after it: one entry; word 3 the number of pulses.
    Settings(0, [](CDacChannelSettings& s) {
        s.m_mode = CDacChannelSettings::MODE_PULSE;
        s.m_amplitude = 5.0f;
        s.m_pulse_width = 0.001f;
        s.m_pulse_count = 3;
    });
    ASSERT_EQ(0, m_device->SendDacParameters(0, true, false));
    EXPECT_EQ(1, m_device->GetOutputEntries(0));
    EXPECT_EQ(std::make_pair(S1Code(5.0), 10), Entry(0, 0));
    const auto& header = m_device->GetOutputHeader(0);
    EXPECT_EQ(1u, header[0]);  // no delay: 1 step
    EXPECT_EQ(1u, header[2]);
    EXPECT_EQ(3u, header[3]);
    EXPECT_EQ(1u, header[4]);
    EXPECT_EQ(static_cast<uint32_t>(S1Code(0.0)), header[5]);
    // Text, kind, header, announce, blocks, done, kind with the entry count.
    const auto text = Sent('E');
    ASSERT_EQ(1u, text.size());
    EXPECT_EQ(0, std::string(text[0].data.begin(), text[0].data.begin() + 3).compare("S1:"));
    const auto kinds = Sent('9');
    ASSERT_EQ(2u, kinds.size());
    EXPECT_EQ(0x8000, kinds[0].setup.value);
    EXPECT_EQ(4, kinds[0].data[0]);
    EXPECT_EQ(1, kinds[1].setup.value);
    const auto downloads = Recorder().GetDownloads();
    ASSERT_EQ(1u, downloads.size());
    EXPECT_EQ(1, downloads[0].value);
    EXPECT_EQ(0x0001, downloads[0].index);
    EXPECT_TRUE(downloads[0].done);
    EXPECT_EQ(4u, Le32(downloads[0].announce, 0));
    ASSERT_EQ(512u, downloads[0].bytes.size()); // floor(4 / 512) + 1 blocks
    EXPECT_EQ(static_cast<uint32_t>(S1Code(5.0)) | (10u << 16), Le32(downloads[0].bytes, 0));
    EXPECT_EQ(0u, Le32(downloads[0].bytes, 4));

    // Unchanged settings are not sent again unless forced; a start still starts.
    Clear();
    ASSERT_EQ(0, m_device->SendDacParameters(0, false, true));
    EXPECT_EQ(1u, Recorder().GetDownloads().size());
    ASSERT_EQ(1u, Sent(':').size());
    EXPECT_EQ(1, Sent(':')[0].setup.index);

    // Bipolar: two half-width entries, the second at the negative level.
    Settings(1, [](CDacChannelSettings& s) {
        s.m_mode = CDacChannelSettings::MODE_PULSE;
        s.m_amplitude = 2.0f;
        s.m_pulse_width = 0.001f;
        s.m_bipolar = true;
    });
    ASSERT_EQ(0, m_device->SendDacParameters(1, true, false));
    EXPECT_EQ(2, m_device->GetOutputEntries(1));
    EXPECT_EQ(std::make_pair(S1Code(2.0), 5), Entry(1, 0));
    EXPECT_EQ(std::make_pair(S1Code(-2.0), 5), Entry(1, 1));
    EXPECT_EQ(0x0101, Recorder().GetDownloads().back().index);

    // A train of two pulses 2 ms apart with the longest rest the settings allow
    // (6.55 s = 65500 steps at the holding level).
    Settings(0, [](CDacChannelSettings& s) {
        s.m_mode = CDacChannelSettings::MODE_TRAIN;
        s.m_amplitude = 1.0f;
        s.m_time_off_level = 0.0f;
        s.m_pulse_width = 0.001f;
        s.m_off_time = 0.002f;
        s.m_pulse_count = 2;
        s.m_train_count = 4;
        s.m_inter_train = 20.0f;
    });
    ASSERT_EQ(0, m_device->SendDacParameters(0, true, false));
    ASSERT_EQ(5, m_device->GetOutputEntries(0));
    EXPECT_EQ(std::make_pair(S1Code(1.0), 10), Entry(0, 0));
    EXPECT_EQ(std::make_pair(S1Code(0.0), 20), Entry(0, 1));
    EXPECT_EQ(std::make_pair(S1Code(1.0), 10), Entry(0, 2));
    EXPECT_EQ(std::make_pair(S1Code(0.0), 65500), Entry(0, 4));
    EXPECT_EQ(4u, m_device->GetOutputHeader(0)[3]); // the trains repeat
}

TEST_F(Mu5OutputsTest, WavesAndCustomPoints)
{
    // A 1 Hz sine in 2048 points: 10000 steps, decimated by 5 to 2000 entries.
    Settings(0, [](CDacChannelSettings& s) {
        s.m_mode = 13;
        s.m_amplitude = 4.0f;
        s.m_frequency = 1.0f;
    });
    ASSERT_EQ(0, m_device->SendDacParameters(0, true, false));
    EXPECT_EQ(2000, m_device->GetOutputEntries(0));
    EXPECT_EQ(5u, m_device->GetOutputHeader(0)[4]);
    EXPECT_EQ(0u, m_device->GetOutputHeader(0)[3]);
    EXPECT_EQ(S1Code(4.0), Entry(0, 500).first); // a quarter period
    EXPECT_EQ(S1Code(0.0), Entry(0, 0).first);

    // A 10 Hz square: two entries of 0.05 s = 500 steps.
    Settings(0, [](CDacChannelSettings& s) {
        s.m_mode = 14;
        s.m_amplitude = 3.0f;
        s.m_frequency = 10.0f;
        s.m_pulse_width = s.m_off_time = 0.05f;
    });
    ASSERT_EQ(0, m_device->SendDacParameters(0, true, false));
    ASSERT_EQ(2, m_device->GetOutputEntries(0));
    EXPECT_EQ(std::make_pair(S1Code(3.0), 500), Entry(0, 0));
    EXPECT_EQ(std::make_pair(S1Code(-3.0), 500), Entry(0, 1));

    // Frequency 0: no period, no table; the output is switched off.
    for (int mode : {13, 14})
    {
        Settings(0, [mode](CDacChannelSettings& s) {
            s.m_mode = mode;
            s.m_amplitude = 3.0f;
        });
        CDacChannelSettings& live = m_device->GetOutputChannels()[0].GetSettings();
        live.m_frequency = 0.0f;
        const size_t before = Recorder().GetDownloads().size();
        Clear();
        EXPECT_EQ(vgf::ERR_DIVISION_BY_ZERO, m_device->SendDacParameters(0, true, false)) << mode;
        EXPECT_EQ(before, Recorder().GetDownloads().size());
        ASSERT_FALSE(Sent('9').empty());
        EXPECT_EQ(0, Sent('9').back().data[0]);
    }

    // 3000 custom pairs from a settings file: the table takes 2048 and the
    // download announces exactly those.
    Settings(0, [](CDacChannelSettings& s) {
        s.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
        for (int i = 0; i < 3000; ++i)
        {
            s.m_custom_points.push_back(0.0002f);
            s.m_custom_points.push_back(static_cast<float>(i % 10));
        }
    });
    m_device->GetOutputChannels()[0].GetSettings().m_capabilities.segmentMemory = 2048;
    ASSERT_EQ(0, m_device->SendDacParameters(0, true, false));
    const int entries = m_device->GetOutputEntries(0);
    EXPECT_LE(entries, 2048);
    EXPECT_GE(entries, 2047);
    EXPECT_EQ(static_cast<uint32_t>(entries), m_device->GetOutputHeader(0)[2]);
    const auto download = Recorder().GetDownloads().back();
    EXPECT_EQ(static_cast<uint32_t>(4 * entries), Le32(download.announce, 0));
    EXPECT_EQ(static_cast<size_t>((4 * entries / 512 + 1) * 512), download.bytes.size());
    EXPECT_EQ(std::make_pair(S1Code(7.0), 2), Entry(0, 7));
}

TEST_F(Mu5OutputsTest, HighVoltageStimulatorWords)
{
    const struct
    {
        double amplitude;
        uint16_t word;
    } words[] = {
        {5.0, 1812},                  // 5 x 4096 / 11.3 rounded, low range
        {-20.0, 0xC000 | 803},        // 20 x 4096 / 102 rounded, high range, negative
        {10.0, 3625},                 // the low range's top
        {10.5, 0x4000 | 422},         // 10.5 x 4096 / 102
        {0.0, 0},
    };
    for (const auto& w : words)
        EXPECT_EQ(w.word, CkymMU5Device::HvsAmplitudeWord(w.amplitude)) << w.amplitude;

    // Two positive pulses of 0.5 ms (10 steps of 50 us), 1 ms apart.
    Settings(2, [](CDacChannelSettings& s) {
        s.m_mode = CDacChannelSettings::MODE_TRAIN;
        s.m_amplitude = 5.0f;
        s.m_pulse_width = 0.0005f;
        s.m_off_time = 0.001f;
        s.m_pulse_count = 2;
    });
    ASSERT_EQ(0, m_device->SendDacParameters(2, true, false));
    const int words_ = m_device->GetOutputEntries(2);
    ASSERT_GE(words_, 4);
    EXPECT_EQ(0xC000000Au, m_device->GetOutputPoint(2, 0));
    EXPECT_EQ(20u, m_device->GetOutputPoint(2, 1));
    EXPECT_EQ(0xC000000Au, m_device->GetOutputPoint(2, 2));
    const auto& header = m_device->GetHvsHeader();
    EXPECT_EQ(1812, header[8] | (header[9] << 8));
    EXPECT_EQ(1, header[11]);
    EXPECT_EQ(37, header[12]);
    EXPECT_EQ(113, header[14] | (header[15] << 8));
    EXPECT_EQ(1020, header[16] | (header[17] << 8));
    EXPECT_EQ(words_, header[4] | (header[5] << 8));
    const auto download = Recorder().GetDownloads().back();
    EXPECT_EQ(0x201, download.index);
    EXPECT_EQ(static_cast<size_t>((4 * words_ + 511) / 512 * 512), download.bytes.size());
    ASSERT_FALSE(Sent(';').empty());
    EXPECT_EQ(20, Sent(';').back().setup.value);

    // Biphasic with an interphase gap of 0.1 ms (2 steps): halves with the gap between.
    CkymMU5Device& d = *m_device;
    Settings(2, [](CDacChannelSettings& s) {
        s.m_mode = CDacChannelSettings::MODE_TRAIN;
        s.m_amplitude = -5.0f;
        s.m_bipolar = true;
        s.m_pulse_width = 0.001f;
        s.m_extra_interval2 = 0.1f;
    });
    ASSERT_EQ(0, d.SendDacParameters(2, true, false));
    EXPECT_EQ(0x8000000Au, d.GetOutputPoint(2, 0)); // 20 steps halved, negative first
    EXPECT_EQ(2u, d.GetOutputPoint(2, 1));
    EXPECT_EQ(0xC000000Au, d.GetOutputPoint(2, 2));
}

TEST_F(Mu5OutputsTest, DigitalPortAndOutputCommands)
{
    Settings(3, [](CDacChannelSettings& s) {
        s.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
        for (int i = 0; i < 300; ++i)
        {
            s.m_custom_points.push_back(0.001f);
            s.m_custom_points.push_back(static_cast<float>(i));
        }
    });
    ASSERT_EQ(0, m_device->SendDacParameters(3, true, false));
    EXPECT_EQ(300, m_device->GetOutputEntries(3));
    EXPECT_EQ(std::make_pair(255, 10), Entry(3, 299)); // levels held to 0-255
    const auto download = Recorder().GetDownloads().back();
    EXPECT_EQ(0x301, download.index);
    EXPECT_EQ(1200u, Le32(download.announce, 0));
    EXPECT_EQ(3u * 512u, download.bytes.size());
    const auto header = Recorder().GetLastData(';');
    ASSERT_EQ(16u, header.size());
    EXPECT_EQ(300, header[6] | (header[7] << 8));
    EXPECT_EQ(4, header[14]);

    // Output commands: nothing to set and everything kept changes no line.
    Clear();
    CSequenceMessage::Command command;
    command.outputValue = 0;
    command.keptBits = -1;
    EXPECT_EQ(0, m_device->ChangeOutputCommand(command));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    command.outputValue = 0x0A;
    EXPECT_EQ(0, m_device->ChangeOutputCommand(command));
    ASSERT_EQ(1u, Sent('9').size());
    EXPECT_EQ(0x0A, Sent('9')[0].setup.value);
    EXPECT_EQ(3, Sent('9')[0].setup.index);
    EXPECT_EQ(1, Sent('9')[0].data[0]);
    EXPECT_EQ(0x0A, m_device->GetDigitalOutputState());
    m_device->GetUsb().CloseUsbDev();
    EXPECT_EQ(8, m_device->SetDigitalOutputs(1));
}

TEST_F(Mu5OutputsTest, AudioTonesAndTables)
{
    const struct
    {
        float frequency;
        int byte14;
        int byte15;
        int samples; // tone table, 0 for none
        float written;
    } tones[] = {
        {1000, 0xFD, 10, 0, 1000},
        {700, 0xFC, 1, 68, 700},    // 48000 / 700 = 68 samples, announced as 136 bytes
        {750, 0xFC, 0, 0, 700},     // rounded down to 700: the table sent is still right
        {50, 0xFD, 1, 0, 100},      // below the first step: the lowest tone
    };
    for (const auto& t : tones)
    {
        m_device->StopDacs(0x3F);
        Settings(5, [&](CDacChannelSettings& s) {
            s.m_mode = 16;
            s.m_amplitude = 62.0f;
            s.m_frequency = t.frequency;
            s.m_entry_flags = 1; // the frequency is given, not derived from the times
        });
        m_device->GetOutputChannels()[5].GetSettings().m_frequency = t.frequency;
        const size_t downloads = Recorder().GetDownloads().size();
        ASSERT_EQ(0, m_device->SendAudioParameters(false));
        const auto& block = m_device->GetAudioBlock();
        EXPECT_EQ(t.byte14, block[14]) << t.frequency;
        EXPECT_EQ(t.byte15, block[15]) << t.frequency;
        EXPECT_EQ(static_cast<int>(t.written), block[10] | (block[11] << 8)) << t.frequency;
        EXPECT_EQ(2, block[12]);
        if (t.samples > 0)
        {
            ASSERT_EQ(downloads + 1, Recorder().GetDownloads().size()) << t.frequency;
            const auto d = Recorder().GetDownloads().back();
            EXPECT_EQ(2 * t.samples, d.value);
            EXPECT_EQ(0x501, d.index);
            EXPECT_EQ(512u, d.bytes.size());
            // Sample 17 of 68: 30000 x sin(2 pi 17 / 68) = 30000.
            EXPECT_EQ(30000, static_cast<int16_t>(d.bytes[34] | (d.bytes[35] << 8)));
        }
        else
            EXPECT_EQ(downloads, Recorder().GetDownloads().size()) << t.frequency;
    }
    // The block is sent once; unchanged it is not sent again, and after Stop it is.
    Clear();
    ASSERT_EQ(0, m_device->SendAudioParameters(false));
    EXPECT_TRUE(Sent(';').empty());
}

TEST_F(Mu5OutputsTest, SimulatorFilesAreTrustedOnlyAsFarAsTheyGo)
{
    wxString dir = wxFileName::CreateTempFileName(wxS("mu5sim"));
    wxRemoveFile(dir);
    ASSERT_TRUE(wxFileName::Mkdir(dir));
    auto write = [&](const wxString& name, int32_t rate, int32_t headerCount, int32_t samples) {
        wxFileOutputStream out(dir + wxS("/") + name + wxS(".kymsim"));
        std::vector<uint8_t> bytes(32 + 4 * static_cast<size_t>(samples), 0);
        auto put = [&](size_t at, uint32_t v) {
            for (int k = 0; k < 4; ++k)
                bytes[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
        };
        put(0, static_cast<uint32_t>(rate));
        put(4, 1);
        put(8, static_cast<uint32_t>(headerCount));
        for (int32_t i = 0; i < samples; ++i)
            put(32 + 4 * static_cast<size_t>(i), static_cast<uint32_t>(1000 + i));
        out.WriteAll(bytes.data(), bytes.size());
    };
    write(wxS("short"), 500, 100000, 50);   // the header claims far more than the file holds
    write(wxS("long"), 1000, 20000, 20000); // 20 s: more than 16383 samples
    const struct
    {
        const char* name;
        float delay;
        float width;
        int samples;
        uint32_t first;
    } cases[] = {
        {"short", 0.0f, 1.0f, 50, 1000},
        {"short", 0.02f, 1.0f, 40, 1010}, // from sample 10 to the end of what was read
        {"long", 0.0f, 20.0f, 16383, 1000},
    };
    for (const auto& c : cases)
    {
        Settings(4, [&](CDacChannelSettings& s) {
            s.m_mode = 17;
            s.m_file_name = dir + wxS("/") + c.name;
            s.m_delay = c.delay;
            s.m_pulse_width = c.width;
        });
        CDacChannelSettings& live = m_device->GetOutputChannels()[4].GetSettings();
        live.m_delay = c.delay;
        live.m_pulse_width = c.width;
        const size_t before = Recorder().GetDownloads().size();
        ASSERT_EQ(0, m_device->SendECGSimParameters(true));
        ASSERT_EQ(before + 1, Recorder().GetDownloads().size()) << c.name;
        const auto d = Recorder().GetDownloads().back();
        EXPECT_EQ(0x401, d.index);
        EXPECT_EQ(static_cast<uint32_t>(4 * c.samples), d.value) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(4 * c.samples), Le32(d.announce, 0));
        EXPECT_EQ(static_cast<uint32_t>(c.samples), Le32(d.announce, 4));
        EXPECT_EQ(static_cast<size_t>((4 * c.samples + 511) / 512 * 512), d.bytes.size());
        EXPECT_EQ(c.first, Le32(d.bytes, 0));
        EXPECT_EQ(c.first + static_cast<uint32_t>(c.samples) - 1, Le32(d.bytes, 4 * static_cast<size_t>(c.samples - 1)));
        ASSERT_FALSE(Sent('A').empty());
    }
    // A missing file sends nothing but the start.
    Settings(4, [&](CDacChannelSettings& s) {
        s.m_mode = 17;
        s.m_file_name = dir + wxS("/missing");
    });
    const size_t before = Recorder().GetDownloads().size();
    ASSERT_EQ(0, m_device->SendECGSimParameters(true));
    EXPECT_EQ(before, Recorder().GetDownloads().size());
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}

TEST_F(Mu5OutputsTest, FrontPanelEncoderStepsTheStimulator)
{
    Settings(0, [](CDacChannelSettings& s) {
        s.m_mode = CDacChannelSettings::MODE_PULSE;
        s.m_amplitude = 1.0f;
        s.m_pulse_width = 0.001f;
    });
    Recorder().SetEncoder(103);
    m_device->SetStimulatorControlsSelector(0x21); // S1 amplitude in steps of 0.1
    EXPECT_EQ(1, m_device->ReadStimulatorControls());
    EXPECT_NEAR(1.3, m_device->GetOutputChannels()[0].GetSettings().m_amplitude, 1e-5);
    const auto text = Sent('E');
    ASSERT_EQ(1u, text.size());
    EXPECT_EQ(0, text[0].setup.index);
    EXPECT_EQ(0, std::string(text[0].data.begin(), text[0].data.begin() + 3).compare("S1:"));
    // At rest and not pressed: nothing.
    Recorder().SetEncoder(100);
    EXPECT_EQ(0, m_device->ReadStimulatorControls());
    // The switch downloads and starts S1.
    Recorder().SetSwitch(true);
    Clear();
    EXPECT_EQ(1, m_device->ReadStimulatorControls());
    ASSERT_FALSE(Sent(':').empty());
    EXPECT_EQ(1, Sent(':').back().setup.index);
    m_device->SetStimulatorControlsSelector(0);
    EXPECT_EQ(0, m_device->ReadStimulatorControls());
}

// A table the recorder refuses (its announce or one of its blocks failed at the
// transport) is not closed with "done", not given its entry count and not
// started; the refusal is the send's result (31, whose text the user is shown),
// and the same settings are downloaded in full on the next send.
TEST_F(Mu5OutputsTest, RefusedTableIsNeitherClosedNorStarted)
{
    struct SCase
    {
        const char* what;
        bool refuseAnnounce;  // else the first bulk block fails
        bool throughStartDacs; // else SendDacParameters with a start
    };
    const SCase cases[] = {
        {"a block refused, send and start", false, false},
        {"the announce refused, send and start", true, false},
        {"a block refused, start of both stimulators", false, true},
        {"the announce refused, start of both stimulators", true, true},
    };
    const auto pulse = [](float amplitude) {
        return [amplitude](CDacChannelSettings& s) {
            s.m_mode = CDacChannelSettings::MODE_PULSE;
            s.m_amplitude = amplitude;
            s.m_pulse_width = 0.001f;
            s.m_pulse_count = 1;
        };
    };
    float amplitude = 1.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // New settings each time, so that nothing counts as sent before.
        amplitude += 1.0f;
        Settings(0, pulse(amplitude));
        Settings(1, pulse(-amplitude));
        Clear();
        const size_t before = Recorder().GetDownloads().size();
        if (c.refuseAnnounce)
            Recorder().FailNextRequests(1, 'C');
        else
            Recorder().FailNextBulkWrites(1);
        if (c.throughStartDacs)
            EXPECT_EQ(31, m_device->StartDacs(0x03, true, false));
        else
            EXPECT_EQ(31, m_device->SendDacParameters(0, false, true));
        // Output 0: no done, and the only kind request is the one that opened the table.
        const std::vector<Mu5Download> downloads = Recorder().GetDownloads();
        const size_t expected = (c.refuseAnnounce ? 0u : 1u) + (c.throughStartDacs ? 1u : 0u);
        ASSERT_EQ(before + expected, downloads.size());
        for (size_t i = before; i < downloads.size(); ++i)
            if (downloads[i].index == 0x0001)
                EXPECT_FALSE(downloads[i].done);
        size_t kindsOfOutput0 = 0;
        for (const Mu5Transfer& t : Sent('9'))
            if (t.setup.index == 0)
            {
                ++kindsOfOutput0;
                EXPECT_EQ(0x8000, t.setup.value);
            }
        EXPECT_EQ(1u, kindsOfOutput0);
        if (c.throughStartDacs)
        {
            // Output 1 went through and alone is started.
            EXPECT_EQ(0x0101, downloads.back().index);
            EXPECT_TRUE(downloads.back().done);
            ASSERT_EQ(1u, Sent(':').size());
            EXPECT_EQ(0x02, Sent(':')[0].setup.index);
        }
        else
            EXPECT_TRUE(Sent(':').empty());

        // The same settings again, unforced: downloaded in full, closed and started.
        Clear();
        ASSERT_EQ(0, m_device->SendDacParameters(0, false, true));
        const std::vector<Mu5Download> again = Recorder().GetDownloads();
        ASSERT_EQ(downloads.size() + 1, again.size());
        EXPECT_EQ(0x0001, again.back().index);
        EXPECT_TRUE(again.back().done);
        ASSERT_EQ(512u, again.back().bytes.size());
        EXPECT_EQ(static_cast<uint32_t>(S1Code(amplitude)) | (10u << 16), Le32(again.back().bytes, 0));
        ASSERT_EQ(1u, Sent(':').size());
        EXPECT_EQ(0x01, Sent(':')[0].setup.index);
    }
}

TEST_F(Mu5OutputsTest, StartStopAndColour)
{
    Clear();
    EXPECT_EQ(0, m_device->StopDacs(0x15));
    EXPECT_EQ(0, m_device->StopDacs(0));
    ASSERT_EQ(1u, Sent('<').size());
    EXPECT_EQ(0x15, Sent('<')[0].setup.index);
    EXPECT_EQ(0, m_device->SetColour(0x302010)); // blue 0x30, green 0x20, red 0x10
    const auto colour = Sent('G');
    ASSERT_EQ(1u, colour.size());
    EXPECT_EQ(0x30, colour[0].setup.value);
    EXPECT_EQ(0x2010, colour[0].setup.index);
    EXPECT_EQ((std::vector<uint8_t>{0x10, 1, 2, 3, 4}), std::vector<uint8_t>(colour[0].data.begin(), colour[0].data.begin() + 5));
    EXPECT_EQ(1, m_device->StopOutputs());
    // StartDacs without force starts what it sent, never the digital port.
    Clear();
    EXPECT_EQ(0, m_device->StartDacs(0x0B, true, false));
    ASSERT_FALSE(Sent(':').empty());
    EXPECT_EQ(0x03, Sent(':').back().setup.index);
}

}  // namespace kymMU5OutputsTestFile
