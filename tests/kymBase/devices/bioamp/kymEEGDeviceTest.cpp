// The EEG driver against its simulated recorder: its 24-channel table with
// electrode names and positions, identification, the requests of set-up and
// sweeps, lead-off detection switching every EEG input in and (the fault
// mended here) out again, a recording found by discovery and checked against
// the signed words the recorder sent, and the three-phase self-test,
// including a recorder that goes silent.
#include "devices/bioamp/kymEEGDevice.h"

#include "kymBase/devices/bioamp/BioAmpFixture.h"

#include <algorithm>

namespace kymEEGDeviceTestFile
{

namespace {

constexpr int DC_250 = 0;
constexpr int BAND_05_30 = 1;
constexpr int LEAD_OFF = 2;

class EEGDeviceTest : public CBioAmpTest
{
protected:
    void SetUp() override { Plug("eeg:serial=EEG2021N0042F9X,clock=manual"); }
};

} // namespace

TEST(EEGTablesTest, TwentyFourNamedChannels)
{
    CkymEEGDevice device(-1, 3);
    EXPECT_EQ(29, device.GetModel());
    EXPECT_EQ(wxS("QV-EEG"), device.GetDeviceName());
    ASSERT_EQ(24u, device.GetAnalogChannels().size());
    EXPECT_EQ(4, device.GetBytesPerValue());
    EXPECT_EQ(500.0f, device.GetMaxRate());
    EXPECT_EQ(500.0f, device.GetFirstRateFloor());
    EXPECT_EQ(500.0f, device.GetSecondRateFloor());
    const struct
    {
        int channel;
        const char* name;
        int modes;
        const char* lastMode;
        const char* firstUnits;
        float x, y, z;
    } cases[] = {
        {0, "FP1", 3, "Lead OFF All Channels", "mV", 0.9511f, 0.3090f, 0.0001f},
        {1, "FP2", 3, "Lead OFF", "mV", 0.9511f, -0.3091f, 0.0f},
        {9, "Cz", 3, "Lead OFF", "mV", 0.0002f, 0.0f, 1.0f},
        {19, "Oz", 3, "Lead OFF", "mV", -1.0f, 0.0f, 0.0f},
        {20, "B1", 3, "Lead OFF", "mV", 1000.0f, 1000.0f, 1000.0f},
        {22, "GSR", 2, "OV-BIO", "kohm", 1000.0f, 1000.0f, 1000.0f},
        {23, "EM", 1, "EM", "V", 1000.0f, 1000.0f, 1000.0f},
    };
    for (const auto& c : cases)
    {
        CAnalogInChannel* channel = device.GetAnalogChannel(c.channel);
        EXPECT_EQ(wxString(c.name), channel->GetName());
        EXPECT_EQ(c.modes, ModeCount(device, c.channel)) << c.name;
        EXPECT_EQ(wxString(c.lastMode), channel->GetModeAt(c.modes - 1)->m_name) << c.name;
        EXPECT_EQ(0, channel->GetMode());
        EXPECT_EQ(wxString(c.firstUnits), channel->GetModeUnits()) << c.name;
        EXPECT_FLOAT_EQ(c.x, channel->GetElectrodePosition()[0]) << c.name;
        EXPECT_FLOAT_EQ(c.y, channel->GetElectrodePosition()[1]) << c.name;
        EXPECT_FLOAT_EQ(c.z, channel->GetElectrodePosition()[2]) << c.name;
    }
    const auto& block = device.GetSetupBlock();
    const uint8_t defaults[] = {0x00, 0x95, 0xC2, 0x65, 0x00, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60,
                                0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x00};
    for (size_t i = 0; i < std::size(defaults); ++i)
        EXPECT_EQ(defaults[i], block[i]) << i;
    EXPECT_STREQ("A2", CkymEEGDevice::ConverterLabel(10));
    EXPECT_STREQ("A1", CkymEEGDevice::ConverterLabel(24));
}

TEST_F(EEGDeviceTest, IdentificationSetUpAndSweeps)
{
    CkymEEGDevice device(0);
    EXPECT_EQ(29, device.GetModel());
    EXPECT_EQ(wxS("EEG2021N0042F9"), device.GetSerial()); // 14 characters from byte 2
    EXPECT_EQ(9, device.GetFirmwareVersion());
    ExpectRequests(Recorder().GetRequestLog(), {{3, 0, 0, 8}, {0, 0x0BF0, 0, 64}, {2, 0, 0, 64}});

    const struct
    {
        double speed;
        int inputs;
        int oversampling;
        uint16_t value, index, divider;
        int bytesPerSecond;
    } cases[] = {
        {500, 24, 1, 0x00FF, 0xFFFF, 400, 24 * 4 * 500},
        {200, 24, 2, 0x00FF, 0xFFFF, 500, 24 * 4 * 400},
        {500, 3, 1, 0x0000, 0x0007, 400, 3 * 4 * 500},
    };
    for (const auto& c : cases)
    {
        ConfigureModes(device, c.speed, std::vector<int>(static_cast<size_t>(c.inputs), 0));
        EXPECT_EQ(c.oversampling, device.GetOversampling());
        Recorder().ClearRequestLog();
        SetUpRecording(device);
        ExpectRequests(Recorder().GetRequestLog(), {{1, c.value, c.index, 8}, {7, c.divider, 0, 8}, {4, 0, 0, 8}});
        EXPECT_EQ(c.bytesPerSecond, device.GetBytesPerSecond());
        Recorder().ClearRequestLog();
        EXPECT_EQ(0, device.StopSweep());
        EXPECT_EQ(0, device.RestartSweep(0));
        EXPECT_EQ(0, device.Stop());
        ExpectRequests(Recorder().GetRequestLog(),
                       {{3, 0x7FFF, 0, 8}, {1, c.value, c.index, 8}, {7, c.divider, 0, 8}, {3, 0x7FFF, 0, 8}});
    }
    // Another model at the index is refused.
    Plug("k7w:clock=manual");
    CkymEEGDevice other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
}

TEST_F(EEGDeviceTest, LeadOffSwitchesEveryInputInAndOut)
{
    CkymEEGDevice device(0);
    // Input 5 ("Fz") records 0.5-30 Hz, the others DC-250 Hz.
    std::vector<int> modes(24, DC_250);
    modes[4] = BAND_05_30;
    ConfigureModes(device, 500, modes);

    // Channel 1 in "Lead OFF All Channels": the block goes out in lead-off
    // detection and the EEG inputs read their impedance.
    ASSERT_EQ(0, device.GetAnalogChannel(0)->SetMode(LEAD_OFF));
    SetUpRecording(device);
    std::vector<uint8_t> sent = Recorder().GetSetupBlock();
    ASSERT_EQ(64u, sent.size());
    EXPECT_EQ(0x0A, sent[4]);
    for (size_t i = 5; i <= 12; ++i)
        EXPECT_EQ(0x10, sent[i]) << i;
    EXPECT_EQ(0xFF, sent[15]);
    EXPECT_EQ(0xFF, sent[16]);
    for (int ch = 1; ch < 22; ++ch)
        EXPECT_EQ(LEAD_OFF, device.GetAnalogChannel(ch)->GetMode()) << ch;
    EXPECT_EQ(0, device.GetAnalogChannel(22)->GetMode()); // GSR keeps its mode
    EXPECT_EQ(0, device.GetAnalogChannel(23)->GetMode()); // EM too
    EXPECT_EQ(wxS("kohm"), device.GetAnalogChannel(7)->GetModeUnits());
    EXPECT_EQ(0, device.Stop());

    // Channel 1 leaves lead-off: the block returns to its defaults and no
    // input stays stuck reading lead-off; each gets its own mode back.
    ASSERT_EQ(0, device.GetAnalogChannel(0)->SetMode(DC_250));
    SetUpRecording(device);
    sent = Recorder().GetSetupBlock();
    EXPECT_EQ(0x00, sent[4]);
    EXPECT_EQ(0x60, sent[5]);
    EXPECT_EQ(0x00, sent[15]);
    EXPECT_EQ(0x00, sent[16]);
    for (int ch = 1; ch < 22; ++ch)
        EXPECT_EQ(ch == 4 ? BAND_05_30 : DC_250, device.GetAnalogChannel(ch)->GetMode()) << ch;
    EXPECT_EQ(wxS("mV"), device.GetAnalogChannel(7)->GetModeUnits());
    EXPECT_EQ(0, device.Stop());

    // One input set to "Lead OFF" alone: the front end is not in detection,
    // so the block keeps its defaults and the input does not read lead-off.
    ASSERT_EQ(0, device.GetAnalogChannel(6)->SetMode(LEAD_OFF));
    SetUpRecording(device);
    sent = Recorder().GetSetupBlock();
    EXPECT_EQ(0x00, sent[4]);
    EXPECT_EQ(0x00, sent[15]);
    EXPECT_EQ(DC_250, device.GetAnalogChannel(6)->GetMode());
    EXPECT_EQ(0, device.Stop());
}

TEST_F(EEGDeviceTest, RecordingThroughDiscoveryMatchesTheSignedWords)
{
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(1, module.GetDeviceCount());
    auto* device = dynamic_cast<CkymEEGDevice*>(module.GetFoundDevice(0));
    ASSERT_NE(nullptr, device);
    // FP1, FP2 and F7 in DC-250 Hz (no filter at 500 per second).
    ConfigureModes(*device, 500, {DC_250, DC_250, DC_250});
    ASSERT_EQ(1, device->GetOversampling());
    const std::vector<float> all = Record(*device, 3, 500);
    ASSERT_GE(all.size(), 1500u);
    EXPECT_EQ(500.0, Recorder().GetSubFrameRate());
    bool sawNegative = false;
    for (size_t k = 0; k < 500; ++k)
        for (size_t p = 0; p < 3; ++p)
        {
            const double expected = static_cast<int32_t>(SentWord(k, p)) * 187.5 / 2147483392.0;
            sawNegative = sawNegative || expected < -0.2;
            ASSERT_NEAR(expected, all[3 * k + p], 1e-4) << k << " " << p;
        }
    EXPECT_TRUE(sawNegative);

    // A new sweep starts the stream again: its first value is sub-frame 0 of
    // the new stream (the 128 bytes the recorder sends first are dropped).
    ASSERT_EQ(0, device->StopSweep());
    ASSERT_EQ(0, device->RestartSweep(0));
    std::vector<float> sweep;
    {
        CClockStepper stepper(Recorder(), 100000);
        std::atomic<bool> run{true};
        std::vector<float> values(300);
        ASSERT_TRUE(WaitUntil([&] {
            int frames = 100;
            if (device->ReadData(values.data(), 300, frames, nullptr, &run) == 0)
                sweep.insert(sweep.end(), values.begin(), values.begin() + 3 * frames);
            return sweep.size() >= 300;
        }));
    }
    for (size_t k = 0; k < 100; ++k)
        for (size_t p = 0; p < 3; ++p)
            ASSERT_NEAR(static_cast<int32_t>(SentWord(k, p)) * 187.5 / 2147483392.0, sweep[3 * k + p], 1e-4) << k;
    EXPECT_EQ(0, device->Stop());
}

// The simulated electrodes have 5 + n kilohms on input n. The reading is the
// peak to peak of the input after the host's 50 Hz low-pass, less 260, over 5:
// it used to take the recorder's unfiltered wave for the filtered one, and read
// FP1 -2, FP2 -1, F7 and F3 0 kilohms.
TEST_F(EEGDeviceTest, LeadOffReadsEachElectrodesImpedance)
{
    for (const double speed : {500.0, 200.0}) // 200: twice oversampled, the host filters at 400
    {
        SCOPED_TRACE(speed);
        Plug("eeg:serial=EEG2021N0042F9X,clock=manual");
        CAcquisitionModule module;
        ASSERT_EQ(0, module.FindDevices(0));
        auto* device = dynamic_cast<CkymEEGDevice*>(module.GetFoundDevice(0));
        ASSERT_NE(nullptr, device);
        constexpr int INPUTS = 22;
        std::vector<int> modes(INPUTS, DC_250);
        modes[0] = LEAD_OFF; // "Lead OFF All Channels"
        ConfigureModes(*device, speed, modes);
        // Three seconds; the first two readings (0.64 s) hold the filter's start.
        const size_t frames = static_cast<size_t>(3 * speed);
        const std::vector<float> all = Record(*device, INPUTS, frames);
        ASSERT_GE(all.size(), frames * INPUTS);
        for (int n = 0; n < INPUTS; ++n)
        {
            EXPECT_EQ(wxS("kohm"), device->GetAnalogChannel(n)->GetModeUnits()) << n;
            float low = 1e9f, high = -1e9f;
            for (size_t k = frames / 3; k < frames; ++k)
            {
                low = std::min(low, all[k * INPUTS + static_cast<size_t>(n)]);
                high = std::max(high, all[k * INPUTS + static_cast<size_t>(n)]);
            }
            EXPECT_NEAR(5.0 + n, low, 0.01) << device->GetAnalogChannel(n)->GetName();
            EXPECT_NEAR(5.0 + n, high, 0.01) << device->GetAnalogChannel(n)->GetName();
        }
        EXPECT_EQ(0, device->Stop());
    }
}

TEST_F(EEGDeviceTest, SelfTestPassesAGoodRecorderAndFailsASilentOne)
{
    CkymEEGDevice device(0);
    const auto before = device.GetSetupBlock();
    Recorder().ClearRequestLog();
    RunSelfTest(device);
    const wxString report = device.GetTestReport();
    EXPECT_TRUE(report.EndsWith(wxS("Congratulations!!!! Device Passed Test\n"))) << report;
    // The report ends with the last lead-off stage (converter input 8),
    // passed on its first attempt: "C8" (input 16), "B8" (17) and "A8" (23)
    // show the 65 uV excitation, the others nothing.
    EXPECT_NE(wxString::npos, report.find(wxS("Testing Channel 8.  Count = 1All values in uV\n"))) << report;
    EXPECT_EQ(1u, Occurrences(report, wxS("TEST PASSED"))) << report;
    const double span = 744460 * 187500.0 / 2147483392.0;
    const wxString excited = wxString::Format("\t%g\t%g\t%g \t\t PASSED\n", span / 2, -span / 2, span);
    for (const char* row : {"16\tC8\t", "17\tB8\t", "23\tA8\t"})
    {
        const size_t at = report.find(wxString(row));
        ASSERT_NE(wxString::npos, at) << row;
        const wxString line = report.Mid(at).BeforeFirst('\n') + wxS("\n");
        EXPECT_TRUE(line.EndsWith(excited)) << line;
    }
    EXPECT_NE(wxString::npos, report.find(wxS("18\tB1\t0\t0\t0\t0 \t\t PASSED\n"))) << report;
    EXPECT_EQ(wxString::npos, report.find(wxS("\tA1\t")));
    // Each attempt armed all 24 inputs at 500 frames per second.
    EXPECT_EQ(10u, CountRequests(Recorder().GetRequestLog(), {1, 0x00FF, 0xFFFF, 8}));
    EXPECT_EQ(10u, CountRequests(Recorder().GetRequestLog(), {7, 400, 0, 8}));
    EXPECT_EQ(before, device.GetSetupBlock());
    EXPECT_FALSE(device.GetUsb().IsOpen());

    // Silent after the first block: no phase may pass.
    Plug("eeg:serial=EEG9F1,clock=manual");
    CkymEEGDevice silent(0);
    RunSilentSelfTest(silent);
    const wxString failed = silent.GetTestReport();
    EXPECT_TRUE(failed.EndsWith(wxS("Device Failed Test\n"))) << failed;
    EXPECT_NE(wxString::npos, failed.find(wxS("Short read")));
    EXPECT_EQ(wxString::npos, failed.find(wxS("PASSED")));
}

}  // namespace kymEEGDeviceTestFile
