// The K7W-family driver against its simulated recorder: data-rate codes and
// dividers, the six models' tables, identification, the setup block that each
// mode choice sends, the requests of set-up, sweeps, sync and stop, a
// recording found by discovery and checked against the words the recorder
// sent, and the self-test (including a recorder that sends nothing).
#include "devices/bioamp/kymK7WDevice.h"

#include "kymBase/devices/bioamp/BioAmpFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kymK7WDeviceTestFile
{

namespace {

// Bio-potential mode rows (0-based).
constexpr int BIO_DC_25MV = 5;
constexpr int BIO_DC_100MV = 7;
constexpr int BIO_DC_2400MV = 12;
constexpr int BIO_MV_BIO_OHM = 14;
// Skin-conductance rows.
constexpr int SKIN_ZV_BIO_20K = 8;

class K7WDeviceTest : public CBioAmpTest
{
};

} // namespace

TEST(K7WWordsTest, DataRateCodesAndDividers)
{
    const struct
    {
        int rate;
        uint8_t code;
        uint16_t divider;
    } cases[] = {
        {10000, 0xC1, 20}, {8001, 0xC1, 24}, {8000, 0xC2, 25}, {4001, 0xC2, 49}, {4000, 0xC3, 50},
        {2000, 0xC4, 100}, {1001, 0xC4, 199}, {1000, 0xC5, 200}, {501, 0xC5, 399}, {500, 0xC6, 400},
        {100, 0xC6, 2000},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.code, CkymBioAmpDevice::DataRateCode(c.rate)) << c.rate;
        uint16_t divider = 0;
        ASSERT_TRUE(CkymBioAmpDevice::RateDivider(c.rate, divider));
        EXPECT_EQ(c.divider, divider) << c.rate;
    }
    uint16_t divider = 7;
    EXPECT_FALSE(CkymBioAmpDevice::RateDivider(0, divider));
    EXPECT_EQ(7, divider);
}

TEST(K7WTablesTest, EachModelGetsItsNameChannelsAndModes)
{
    const struct
    {
        int model;
        const char* name;
        size_t channels;
        int firstModes; // modes of channel 1
        int otherModes; // modes of the others
        const char* lastModeOfLastChannel;
        uint8_t byte4, byte13, byte22, byte23;
    } cases[] = {
        {24, "QV-K7W", 4, 9, 18, "SV-BIO", 0x03, 0x00, 0xF2, 0x20},
        {99, "QV-K7W", 4, 9, 18, "SV-BIO", 0x03, 0x00, 0xF2, 0x20},
        {34, "QV-GSR", 1, 9, 9, "ZV-BIO", 0x03, 0x00, 0xF2, 0x20},
        {26, "QV-BIO1v2", 8, 19, 19, "EMG 25mV", 0x02, 0x00, 0x00, 0x00},
        {27, "QV-BIO9v2", 4, 19, 19, "EMG 25mV", 0x02, 0x00, 0x00, 0x00},
        {25, "QV-ECG35v2", 8, 16, 16, "1-300Hz 25mV", 0x03, 0x03, 0x00, 0x00},
        {36, "QV-ECG8", 2, 5, 5, "DC-10kHz 100mV", 0x03, 0x03, 0x00, 0x00},
    };
    for (const auto& c : cases)
    {
        CkymK7WDevice device(-1, c.model);
        EXPECT_EQ(wxString(c.name), device.GetDeviceName()) << c.model;
        ASSERT_EQ(c.channels, device.GetAnalogChannels().size()) << c.model;
        EXPECT_EQ(c.firstModes, ModeCount(device, 0)) << c.model;
        EXPECT_EQ(c.otherModes, ModeCount(device, static_cast<int>(c.channels) - 1)) << c.model;
        CAnalogInChannel* last = device.GetAnalogChannel(static_cast<int>(c.channels) - 1);
        EXPECT_EQ(wxString(c.lastModeOfLastChannel), last->GetModeAt(c.otherModes - 1)->m_name) << c.model;
        EXPECT_EQ(0, device.GetAnalogChannel(0)->GetMode());
        const auto& block = device.GetSetupBlock();
        EXPECT_EQ(c.byte4, block[4]) << c.model;
        EXPECT_EQ(c.byte13, block[13]) << c.model;
        EXPECT_EQ(c.byte13, block[14]) << c.model;
        EXPECT_EQ(c.byte22, block[22]) << c.model;
        EXPECT_EQ(c.byte23, block[23]) << c.model;
        EXPECT_EQ(0xD1, block[25]);
        EXPECT_EQ(0x08, block[33]);
        EXPECT_EQ(2, device.GetBytesPerValue());
        EXPECT_EQ(10000.0f, device.GetMaxRate());
        EXPECT_EQ(1000.0f, device.GetFirstRateFloor());
        EXPECT_EQ(1000.0f, device.GetSecondRateFloor());
        EXPECT_EQ(10, device.GetRestartIndex());
        EXPECT_EQ(2, device.GetSyncFamily());
        EXPECT_TRUE(device.GetOutputChannels().empty());
    }

    // K7W channel 1 starts in "GSR" (uS); the respiration modes carry the fixed suffix.
    CkymK7WDevice k7w(-1, 24);
    CAnalogInChannel* skin = k7w.GetAnalogChannel(0);
    EXPECT_EQ(wxS("GSR"), skin->GetModeName());
    EXPECT_EQ(wxS("uS"), skin->GetModeUnits());
    EXPECT_EQ(wxS("Resp 0.01 - 10"), skin->GetModeAt(1)->m_name);
    EXPECT_EQ(wxString::FromUTF8("\xC2\xB0" "C"), skin->GetModeAt(5)->m_units);
    CkymK7WDevice gsr(-1, 34);
    EXPECT_EQ(wxS("Resp1 "), gsr.GetAnalogChannel(0)->GetModeAt(1)->m_name);

    // In "DC-10kHz 25mV" 65535 reads 25 mV and 0 reads -25 mV; in 2400 mV the ends are +-2400.
    CAnalogInChannel* bio = k7w.GetAnalogChannel(1);
    ASSERT_EQ(0, bio->SetMode(BIO_DC_25MV));
    EXPECT_NEAR(25.0, bio->RawToUnits(65535), 1e-4);
    EXPECT_NEAR(-25.0, bio->RawToUnits(0), 1e-4);
    ASSERT_EQ(0, bio->SetMode(BIO_DC_2400MV));
    EXPECT_NEAR(2400.0, bio->RawToUnits(65535), 1e-2);
    EXPECT_NEAR(-2400.0, bio->RawToUnits(0), 1e-2);
}

TEST_F(K7WDeviceTest, IdentificationAndRefusals)
{
    Plug("k7w:serial=K7W-0042F12,clock=manual");
    CkymK7WDevice device(0);
    EXPECT_EQ(24, device.GetModel());
    EXPECT_EQ(wxS("QV-K7W"), device.GetDeviceName());
    EXPECT_EQ(wxS("K7W-0042F12"), device.GetSerial());
    EXPECT_EQ(12, device.GetFirmwareVersion());
    EXPECT_EQ(0xFFu, device.GetAnalogMask());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    ExpectRequests(Recorder().GetRequestLog(), {{3, 0, 0, 8}, {0, 0x0BF0, 0, 64}, {2, 0, 0, 64}});

    // Only the digits after the last F count; 13 characters from byte 4.
    Plug("bio1v2:serial=2021FB7F3N0F7XYZ,clock=manual");
    CkymK7WDevice bio(0);
    EXPECT_EQ(26, bio.GetModel());
    EXPECT_EQ(wxS("2021FB7F3N0F7"), bio.GetSerial());
    EXPECT_EQ(7, bio.GetFirmwareVersion());

    // Another family at the index: 7, "None", model -1; a silent one: 13.
    Plug("kym366:clock=manual");
    CkymK7WDevice other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    EXPECT_EQ(7, other.InitializeDevice());
    Plug("ecg8:clock=manual");
    Recorder().FailNextRequests(1, 0);
    CkymK7WDevice silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    EXPECT_FALSE(silent.GetUsb().IsOpen());
    Recorder().FailNextRequests(1, 0);
    EXPECT_EQ(13, silent.InitializeDevice());
    // A device whose recorder was never identified refuses to record.
    EXPECT_EQ(7, silent.PreStartSetup(nullptr));
    EXPECT_EQ(7, silent.StartAcquisition(0));
}

TEST_F(K7WDeviceTest, ModeChoicesGoIntoTheSetupBlock)
{
    Plug("k7w:serial=K7W1F1,clock=manual");
    CkymK7WDevice device(0);
    const struct
    {
        std::vector<int> modes;
        double speed;
        int oversampling;
        uint8_t rateCode;
        uint16_t divider;
        uint16_t mask;
        int bytesPerSecond;
        std::vector<std::pair<size_t, uint8_t>> bytes;
        bool highCode;
    } cases[] = {
        // "ZV-BIO_20k" on channel 1: code 0x100B60; "DC-10kHz 100mV" on channel 2: 0x0760.
        {{SKIN_ZV_BIO_20K, BIO_DC_100MV, BIO_DC_2400MV, -1}, 1000, 1, 0xC5, 200, 0x07, 6000,
         {{5, 0x60}, {26, 0x0B}, {34, 1}, {6, 0x60}, {27, 0x07}, {7, 0x10}, {28, 0x08}, {15, 0}, {16, 0}, {4, 0x03},
          {13, 0}, {14, 0}, {1, 0xC5}},
         true},
        // "MV-BIO ohm" on channel 3: impedance bits and byte 4; option 2 bits.
        {{0, BIO_DC_25MV, BIO_MV_BIO_OHM, BIO_DC_25MV}, 8000, 1, 0xC2, 25, 0x0F, 64000,
         {{5, 0x10}, {26, 0x0B}, {34, 1}, {7, 0x60}, {28, 0x05}, {15, 0x04}, {16, 0x04}, {4, 0x13}, {13, 0x04},
          {14, 0x04}},
         true},
        // Back to a voltage range: the impedance and option bits clear, byte 4 keeps 0x13.
        {{1, BIO_DC_25MV, BIO_DC_25MV, BIO_DC_25MV}, 100, 10, 0xC5, 200, 0x0F, 8000,
         {{15, 0}, {16, 0}, {13, 0}, {14, 0}, {4, 0x13}, {34, 0}, {5, 0x10}, {26, 0x08}},
         false},
    };
    for (const auto& c : cases)
    {
        ConfigureModes(device, c.speed, c.modes);
        EXPECT_EQ(c.oversampling, device.GetOversampling());
        Recorder().ClearRequestLog();
        SetUpRecording(device);
        EXPECT_EQ(c.divider, device.GetRateDivider());
        EXPECT_EQ(c.bytesPerSecond, device.GetBytesPerSecond());
        EXPECT_EQ(c.highCode, device.GetHighCodeFlag());
        ExpectRequests(Recorder().GetRequestLog(), {{1, c.divider, c.mask, 8}, {4, 0, 0, 8}});
        const std::vector<uint8_t> sent = Recorder().GetSetupBlock();
        ASSERT_EQ(64u, sent.size());
        EXPECT_EQ(c.rateCode, sent[1]);
        for (const auto& [at, value] : c.bytes)
            EXPECT_EQ(value, sent[at]) << "byte " << at << " speed " << c.speed;
        // Sweeps re-arm with exactly the set-up's request; stop quiets the recorder.
        Recorder().ClearRequestLog();
        EXPECT_EQ(0, device.StopSweep());
        EXPECT_EQ(0, device.RestartSweep(0));
        EXPECT_EQ(0, device.Stop());
        ExpectRequests(Recorder().GetRequestLog(), {{3, 0x7FFF, 0, 8}, {1, c.divider, c.mask, 8}, {3, 0x7FFF, 0, 8}});
    }
}

TEST_F(K7WDeviceTest, SyncProbeAndStopRefusal)
{
    Plug("bio9v2:clock=manual");
    CkymK7WDevice device(0);
    Recorder().ClearRequestLog();
    EXPECT_FALSE(device.ProbeSync(1, 1, 0));
    Recorder().SetSyncInput(true);
    EXPECT_TRUE(device.ProbeSync(1, 0, 0));
    EXPECT_TRUE(device.ProbeSync(1, 1, 1));
    ExpectRequests(Recorder().GetRequestLog(), {{5, 3, 0, 8}, {5, 1, 0, 8}, {5, 0, 0, 8}});
    EXPECT_EQ(1, device.StopOutputs());
    Recorder().FailNextRequests(1, 3);
    EXPECT_EQ(9, device.Stop());
    // No sampling rate: no divider exists, nothing is armed.
    ConfigureModes(device, 0, {BIO_DC_25MV});
    Recorder().ClearRequestLog();
    EXPECT_EQ(1, device.PreStartSetup(nullptr));
    EXPECT_EQ(0u, CountRequests(Recorder().GetRequestLog(), {1, 0, 1, 8}));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    EXPECT_EQ(0, device.ChangeOutputSetting(OutputParamChange{}));
    EXPECT_EQ(0, device.SetDigitalOutputs(3));
    EXPECT_EQ(0, device.StartDacs(1, true, false));
    EXPECT_EQ(0, device.StopDacs(1));
}

TEST_F(K7WDeviceTest, RecordingThroughDiscoveryMatchesTheSentWords)
{
    Plug("k7w:serial=K7W7F2,clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(1, module.GetDeviceCount());
    auto* device = dynamic_cast<CkymK7WDevice*>(module.GetFoundDevice(0));
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(24, device->GetModel());

    // Channels 2 to 4 in "DC-10kHz 25mV" at 1000 per second: one converter
    // sample per value (floors 1000), A = 1000, no filter.
    ConfigureModes(*device, 1000, {-1, BIO_DC_25MV, BIO_DC_25MV, BIO_DC_25MV});
    ASSERT_EQ(1, device->GetOversampling());
    const std::vector<float> all = Record(*device, 3, 1000);
    ASSERT_GE(all.size(), 3000u);
    EXPECT_EQ(1000.0, Recorder().GetSubFrameRate());
    // The 128 bytes after arming were dropped: value k is sub-frame k.
    bool sawNegative = false;
    for (size_t k = 0; k < 1000; ++k)
        for (size_t p = 0; p < 3; ++p)
        {
            const double expected = SentWord(k, p) * 50.0 / 65535.0 - 25.0;
            sawNegative = sawNegative || expected < -1.0;
            ASSERT_NEAR(expected, all[3 * k + p], 2e-3) << k << " " << p;
        }
    EXPECT_TRUE(sawNegative);
    EXPECT_EQ(0, device->Stop());
}

TEST_F(K7WDeviceTest, SelfTestPassesAGoodRecorderAndFailsASilentOne)
{
    const struct
    {
        const char* family;
        const char* title;
        int inputs;
    } cases[] = {
        {"bio1v2", "Testing QV-BIO1 \n SN \t", 8},
        {"k7w", "Testing QV-K7W \n SN \t", 4},
        {"gsr", "Testing QV-K7W \n SN \t", 4},
    };
    for (const auto& c : cases)
    {
        Plug(std::string(c.family) + ":serial=ST1F1,clock=manual");
        CkymK7WDevice device(0);
        const auto before = device.GetSetupBlock();
        RunSelfTest(device);
        const wxString report = device.GetTestReport();
        EXPECT_TRUE(report.EndsWith(wxS("Congratulations!!!! Device Passed Test\n"))) << c.family << report;
        // The final report holds the test-signal table: one passed row per input.
        EXPECT_EQ(static_cast<size_t>(c.inputs), Occurrences(report, wxS("PASSED"))) << report;
        // 2.0 mV square wave: 164 codes either side of mid-scale.
        const double half = 164 * 400.0 / 65536.0;
        EXPECT_NE(wxString::npos, report.find(wxString::Format("\t%g\t%g\t%g\t", half, -half, 2 * half))) << report;
        EXPECT_EQ(before, device.GetSetupBlock());
        EXPECT_EQ(200, device.GetRateDivider());
        EXPECT_FALSE(device.GetUsb().IsOpen());
        const std::vector<uint8_t> sent = Recorder().GetSetupBlock();
        ASSERT_EQ(64u, sent.size());
        EXPECT_EQ(0x30, sent[2]);
        EXPECT_EQ(0x65, sent[5]);
        EXPECT_EQ(0x65, sent[12]);
    }

    // The K7W's input 1 reads 65000 shorted: 196.7 mV, within its own limits.
    Plug("k7w:serial=ST2F1,clock=manual");
    {
        CkymK7WDevice device(0);
        Recorder().ClearRequestLog();
        RunSelfTest(device);
        // Model 24 ends the test-signal phase after one analysed attempt.
        EXPECT_EQ(2u, CountRequests(Recorder().GetRequestLog(), {1, 200, 0xFF, 8}));
    }

    // A recorder that goes silent must not pass: every attempt is a short read.
    Plug("bio9v2:serial=ST3F1,clock=manual");
    CkymK7WDevice silent(0);
    RunSilentSelfTest(silent);
    const wxString report = silent.GetTestReport();
    EXPECT_TRUE(report.EndsWith(wxS("Device Failed Test\n"))) << report;
    EXPECT_NE(wxString::npos, report.find(wxS("Short read")));
    EXPECT_EQ(wxString::npos, report.find(wxS("PASSED")));

    // A first capture that comes up short is retried; the second passes.
    Plug("bio9v2:serial=ST4F1,clock=manual");
    CkymK7WDevice retried(0);
    Recorder().ShortenNextRead(0);
    RunSelfTest(retried);
    EXPECT_TRUE(retried.GetTestReport().EndsWith(wxS("Congratulations!!!! Device Passed Test\n")))
        << retried.GetTestReport();

    // A recorder that is gone: no test, no report.
    Recorder().Disconnect();
    CkymK7WDevice gone(-1, 27);
    EXPECT_EQ(0, gone.TestHardware(0, 0, 0));
    EXPECT_TRUE(gone.GetTestReport().empty());
}

}  // namespace kymK7WDeviceTestFile
