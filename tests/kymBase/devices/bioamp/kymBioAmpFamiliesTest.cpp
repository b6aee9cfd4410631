// The other bio-amplifier drivers against the simulated recorder: the ECG35
// generation (requests without data stage, its sync role and probe, a block
// that ignores the modes), the reduced GSR driver, and the 24-bit Durvanel
// Pleck and Brenvik (their tables, the setup bytes their modes send, a
// recording through discovery and a self-test that reads their 32-bit words).
#include "devices/bioamp/kymDurvanelPleckDevice.h"
#include "devices/bioamp/kymECG35Device.h"
#include "devices/bioamp/kymK7WDevice.h"

#include "kymBase/devices/bioamp/BioAmpFixture.h"

namespace kymBioAmpFamiliesTestFile
{

namespace {

// Adds nothing to CBioAmpTest. GoogleTest names a TEST_F suite after its fixture class, so the
// subclass gives these tests their own suite name while they keep the recording and self-test
// helpers.
class BioAmpFamiliesTest : public CBioAmpTest
{
};

// These are positions in an input's mode list, as passed to ConfigureModes, SetMode and GetModeAt.
// They hold for one driver only: the 200 mV range is index 1 on the Pleck and index 3 on the
// Brenvik.
constexpr int ECG35_RECORD = 3;
constexpr int PLECK_ECG = 0;
constexpr int PLECK_200MV = 1;
constexpr int PLECK_400MV = 2;
constexpr int BRENVIK_OV556 = 5;
constexpr int BRENVIK_200MV = 3;

} // namespace

// ---------------------------------------------------------------------------
// ECG35 generation

TEST(ECG35TablesTest, ModelsAndSyncRoles)
{
    // Model 77 must come out exactly like model 18. The byte columns are offsets in the setup
    // block; byte12 is checked at offset 13 as well, because the two bytes carry the same value.
    const struct
    {
        int model;
        const char* name;
        size_t channels;
        uint8_t byte3, byte12;
    } cases[] = {
        {18, "QV-ECG35", 8, 0x03, 0x03}, {19, "QV-BIO1", 8, 0x02, 0x00},
        {20, "QV-BIO9", 4, 0x02, 0x00},  {77, "QV-ECG35", 8, 0x03, 0x03},
    };
    for (const auto& c : cases)
    {
        // Index -1 with an explicit model needs no plugged recorder, so this test reads only what
        // the constructor fills in.
        CkymECG35Device device(-1, c.model);
        EXPECT_EQ(wxString(c.name), device.GetDeviceName());
        ASSERT_EQ(c.channels, device.GetAnalogChannels().size());
        EXPECT_EQ(c.byte3, device.GetSetupBlock()[3]);
        EXPECT_EQ(c.byte12, device.GetSetupBlock()[12]);
        EXPECT_EQ(c.byte12, device.GetSetupBlock()[13]);
        EXPECT_EQ(0x43, device.GetSetupBlock()[0]);
        EXPECT_EQ(0x0F, device.GetSetupBlock()[19]);
        EXPECT_TRUE(device.IsRateShared());
        EXPECT_EQ(100000.0f, device.GetMaxRate());
        // The mode count is checked on the first input, but names and scaling on the last, so both
        // ends of the channel list are covered.
        CAnalogInChannel* channel = device.GetAnalogChannel(static_cast<int>(c.channels) - 1);
        ASSERT_EQ(4, ModeCount(device, 0));
        EXPECT_EQ(wxS("0.5-25Hz"), channel->GetModeName());
        EXPECT_EQ(wxS("Record"), channel->GetModeAt(ECG35_RECORD)->m_name);
        // r x 400 / 65535 - 200 mV.
        EXPECT_NEAR(200.0, channel->RawToUnits(65535), 1e-3);
        EXPECT_NEAR(-200.0, channel->RawToUnits(0), 1e-3);
    }
    // A disabled sync gives role 0 even for a first device in mode 1, which otherwise gets role 1.
    // For a later device the numbers cross over: mode 2 gives role 3, mode 3 gives role 2, and
    // mode 1 gives 0.
    const struct
    {
        bool enabled, first;
        int mode;
        uint16_t role;
    } roles[] = {{false, true, 1, 0}, {true, true, 1, 1}, {true, true, 0, 0}, {true, false, 2, 3},
                 {true, false, 3, 2}, {true, false, 1, 0}};
    for (const auto& r : roles)
        EXPECT_EQ(r.role, CkymECG35Device::SyncRole(r.enabled, r.first, r.mode)) << r.mode;
}

TEST_F(BioAmpFamiliesTest, ECG35RequestsGoWithoutDataStage)
{
    Plug("ecg35:serial=ECG35N7F4,clock=manual");
    CkymECG35Device device(0);
    EXPECT_EQ(18, device.GetModel());
    EXPECT_EQ(4, device.GetFirmwareVersion());
    // Checked before any setup, because constructing the driver already talks to the recorder: one
    // request, whose last number is 64 where the setup requests below have 0.
    ExpectRequests(Recorder().GetRequestLog(), {{0, 0x0BF0, 0, 64}});

    // Three inputs at A = 1000: the block does not depend on the modes.
    std::vector<std::vector<uint8_t>> blocks;
    // Runs the same setup with the first and the last mode of the list and keeps a copy of each
    // block, so that the two can be compared after the loop.
    for (int mode : {0, ECG35_RECORD})
    {
        ConfigureModes(device, 1000, {mode, mode, mode});
        Recorder().ClearRequestLog();
        SetUpRecording(device);
        // The 7 is the mask of recorded inputs: three inputs set bits 0 to 2. RestartSweep sends
        // the same mask again below.
        ExpectRequests(Recorder().GetRequestLog(), {{1, 0, 7, 0}, {2, 0, 200, 0}, {4, 0, 0, 0}});
        // 3 inputs x 1000 per second x 2 bytes per value = 6000.
        EXPECT_EQ(6000, device.GetBytesPerSecond());
        blocks.push_back(Recorder().GetSetupBlock());
        Recorder().ClearRequestLog();
        EXPECT_EQ(0, device.StopSweep());
        EXPECT_EQ(0, device.RestartSweep(0));
        EXPECT_EQ(0, device.Stop());
        // StopSweep and Stop send the same request. RestartSweep repeats request 1 alone, without
        // requests 2 and 4 of the full setup.
        ExpectRequests(Recorder().GetRequestLog(), {{3, 0x7FFF, 0, 0}, {1, 0, 7, 0}, {3, 0x7FFF, 0, 0}});
    }
    // Fatal on purpose: the comparison of byte 4 below indexes into this block.
    ASSERT_EQ(64u, blocks[0].size());
    EXPECT_EQ(blocks[0], blocks[1]);
    EXPECT_EQ(0x60, blocks[0][4]);

    Recorder().ClearRequestLog();
    device.ProbeSync(1, 1, 0);
    device.ProbeSync(0, 1, 1);
    ExpectRequests(Recorder().GetRequestLog(), {{14, 3, 0, 8}, {13, 3, 0, 8}, {13, 0, 0, 8}});
    // The two probes above are checked only for the requests they send. This one checks the
    // answer, which must be true once the simulated sync input is on.
    Recorder().SetSyncInput(true);
    EXPECT_TRUE(device.ProbeSync(1, 0, 0));
}

TEST_F(BioAmpFamiliesTest, ECG35RecordsThroughDiscoveryAndPassesItsSelfTest)
{
    Plug("bio9:serial=B9N1F2,clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    // The cast shows that discovery picked the ECG35 driver for this recorder; any other class
    // gives null, and the assert stops the test before the pointer is used.
    auto* device = dynamic_cast<CkymECG35Device*>(module.GetFoundDevice(0));
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(wxS("QV-BIO9"), device->GetDeviceName());
    ConfigureModes(*device, 1000, {ECG35_RECORD, ECG35_RECORD, ECG35_RECORD});
    // With more than one converter sample per value, value k would no longer correspond to
    // sub-frame k, and the comparison below would lose its meaning.
    ASSERT_EQ(1, device->GetOversampling());
    // Record appends whole reads of up to 300 frames, so it may return more than the 800 x 3 =
    // 2400 values asked for. One code is 400 / 65535 = 0.0061 mV, so the tolerance of 0.005
    // catches an error of a single code.
    const std::vector<float> all = Record(*device, 3, 800);
    ASSERT_GE(all.size(), 2400u);
    // No 128 bytes to drop on this generation: value k is sub-frame k.
    for (size_t k = 0; k < 800; ++k)
        for (size_t p = 0; p < 3; ++p)
            ASSERT_NEAR(SentWord(k, p) * 400.0 / 65535.0 - 200.0, all[3 * k + p], 5e-3) << k;
    EXPECT_EQ(0, device->Stop());

    RunSelfTest(*device);
    const wxString report = device->GetTestReport();
    EXPECT_TRUE(report.EndsWith(wxS("Congratulations!!!! Device Passed Test\n"))) << report;
    EXPECT_EQ(4u, Occurrences(report, wxS(" : PASSED\n"))) << report;

    Plug("ecg35:serial=E1F1,clock=manual");
    CkymECG35Device silent(0);
    // TestHardware is expected to return 0 even when the recorder vanishes halfway, so the failure
    // shows only in the report text.
    RunSilentSelfTest(silent);
    EXPECT_TRUE(silent.GetTestReport().EndsWith(wxS("Device Failed Test\n"))) << silent.GetTestReport();
}

// ---------------------------------------------------------------------------
// The reduced GSR driver

TEST_F(BioAmpFamiliesTest, GSRDriverHasShorterListsAndNoOptionBits)
{
    // Model 99 must match model 36. The QV-K7W has a short list on its first input and a long one
    // on its last; the QV-GSR has a single input, so both columns describe the same one.
    const struct
    {
        int model;
        const char* name;
        size_t channels;
        int firstModes, lastModes;
    } cases[] = {{36, "QV-K7W", 4, 6, 16}, {99, "QV-K7W", 4, 6, 16}, {34, "QV-GSR", 1, 6, 6},
                 {26, "QV-BIO1v2", 8, 16, 16}, {27, "QV-BIO9v2", 4, 16, 16}, {25, "QV-ECG35v2", 8, 11, 11}};
    for (const auto& c : cases)
    {
        CkymGSRDevice device(-1, c.model);
        EXPECT_EQ(wxString(c.name), device.GetDeviceName()) << c.model;
        ASSERT_EQ(c.channels, device.GetAnalogChannels().size()) << c.model;
        EXPECT_EQ(c.firstModes, ModeCount(device, 0)) << c.model;
        EXPECT_EQ(c.lastModes, ModeCount(device, static_cast<int>(c.channels) - 1)) << c.model;
    }
    CkymGSRDevice k7w(-1, 24);
    EXPECT_EQ(wxS("Resp1 "), k7w.GetAnalogChannel(0)->GetModeAt(1)->m_name);
    EXPECT_EQ(wxS("OV-BIO"), k7w.GetAnalogChannel(1)->GetModeAt(15)->m_name);

    // A QV-ECG8 is not this driver's.
    Plug("ecg8:clock=manual");
    // A recorder of another family does not stop construction: the object exists, with model -1
    // and the name "None".
    CkymGSRDevice ecg8(0);
    EXPECT_EQ(-1, ecg8.GetModel());
    EXPECT_EQ(wxS("None"), ecg8.GetDeviceName());

    // "MV-BIO ohm" (option 2, converter 105) marks the impedance bits only.
    Plug("bio1v2:clock=manual");
    CkymGSRDevice bio(0);
    // Mode 14 goes to input 0 and mode 5 to input 1. Byte 15 holds one bit per input, so only bit
    // 0 is set and the expected value is 0x01.
    ConfigureModes(bio, 1000, {14, 5});
    SetUpRecording(bio);
    std::vector<uint8_t> sent = Recorder().GetSetupBlock();
    EXPECT_EQ(0x01, sent[15]);
    EXPECT_EQ(0x13, sent[4]);
    EXPECT_EQ(0x00, sent[13]);
    EXPECT_EQ(0x00, sent[14]);
    EXPECT_EQ(0, bio.Stop());
    // The same device is set up again without the impedance mode, which shows that the bit from
    // the previous recording is cleared and not carried over.
    ConfigureModes(bio, 1000, {5, 5});
    SetUpRecording(bio);
    sent = Recorder().GetSetupBlock();
    EXPECT_EQ(0x00, sent[15]);
    EXPECT_EQ(0x00, sent[16]);
}

// ---------------------------------------------------------------------------
// The 24-bit recorders

TEST(WideRecordersTablesTest, DurvanelPleckAndBrenvik)
{
    // Each driver replaces a model number that is not its own: 24 becomes 35 here, and 35, the
    // Pleck's number, becomes 500 in the Brenvik driver.
    CkymDurvanelPleckDevice pleck(-1, 24);
    EXPECT_EQ(35, pleck.GetModel());
    EXPECT_EQ(wxS("Durvanel Pleck"), pleck.GetDeviceName());
    CkymBrenvikDevice brenvik(-1, 35);
    EXPECT_EQ(500, brenvik.GetModel());
    EXPECT_EQ(wxS("Brenvik"), brenvik.GetDeviceName());
    // The casts give both list elements one type; without them the loop's braced list could not be
    // deduced from two different pointer types.
    for (CkymBioAmpDevice* device : {static_cast<CkymBioAmpDevice*>(&pleck), static_cast<CkymBioAmpDevice*>(&brenvik)})
    {
        ASSERT_EQ(4u, device->GetAnalogChannels().size());
        EXPECT_EQ(4, device->GetBytesPerValue());
        EXPECT_EQ(1000.0f, device->GetMaxRate());
        EXPECT_EQ(1000.0f, device->GetFirstRateFloor());
        EXPECT_EQ(4000.0f, device->GetSecondRateFloor());
        EXPECT_EQ(0, device->GetSyncFamily());
        // The first input has a single mode, so later tests can only give it index 0 or leave it
        // out with -1.
        EXPECT_EQ(1, ModeCount(*device, 0));
        EXPECT_EQ(wxS("Respiration"), device->GetAnalogChannel(0)->GetModeName());
        EXPECT_EQ(wxS("#"), device->GetAnalogChannel(0)->GetModeUnits());
        EXPECT_EQ(0xF2, device->GetSetupBlock()[22]);
        EXPECT_EQ(0x20, device->GetSetupBlock()[23]);
        EXPECT_FALSE(device->ProbeSync(1, 1, 0));
    }
    EXPECT_EQ(0x0A, pleck.GetSetupBlock()[24]);
    EXPECT_EQ(0xE3, pleck.GetSetupBlock()[25]);
    EXPECT_EQ(0x08, brenvik.GetSetupBlock()[24]);
    EXPECT_EQ(0xD1, brenvik.GetSetupBlock()[25]);
    EXPECT_EQ(6, ModeCount(pleck, 3));
    EXPECT_EQ(wxS("ECG"), pleck.GetAnalogChannel(3)->GetModeName());
    EXPECT_EQ(8, ModeCount(brenvik, 2));
    EXPECT_EQ(6, ModeCount(brenvik, 3));
    EXPECT_EQ(wxS("200mV"), brenvik.GetAnalogChannel(3)->GetModeName());

    // 2400 mV ranges: 16777215 reads +2400 on the Pleck and Brenvik channel 2,
    // -2400 on the Brenvik's inverted channel 4.
    const struct
    {
        // Channels count from 0 here, so the Brenvik's inverted channel 4 is index 3. Its top code
        // gives the negative end of the range.
        CDevice* device;
        int channel, mode;
        double top, bottom;
    } ranges[] = {{&pleck, 1, 5, 2400, -2400}, {&pleck, 2, 1, 200, -200}, {&brenvik, 1, 7, 2400, -2400},
                  {&brenvik, 3, 4, -2400, 2400}};
    for (const auto& r : ranges)
    {
        CAnalogInChannel* channel = r.device->GetAnalogChannel(r.channel);
        // The mode must be set before converting, because RawToUnits scales by the range of the
        // selected mode.
        ASSERT_EQ(0, channel->SetMode(r.mode));
        EXPECT_NEAR(r.top, channel->RawToUnits(16777215), 1e-2);
        EXPECT_NEAR(r.bottom, channel->RawToUnits(0), 1e-2);
    }
}

TEST_F(BioAmpFamiliesTest, WideRecordersSendTheirModeBytes)
{
    Plug("durvanelpleck:serial=DP1F3,clock=manual");
    CkymDurvanelPleckDevice pleck(0);
    EXPECT_EQ(35, pleck.GetModel());
    // The expected version matches the F3 that ends the serial, as F4 did for the ECG35.
    EXPECT_EQ(3, pleck.GetFirmwareVersion());
    // At 1000 per second the converter runs at 4000 (O = 4).
    ConfigureModes(pleck, 1000, {0, PLECK_ECG, PLECK_400MV, PLECK_ECG});
    EXPECT_EQ(4, pleck.GetOversampling());
    Recorder().ClearRequestLog();
    SetUpRecording(pleck);
    ExpectRequests(Recorder().GetRequestLog(), {{1, 50, 0x0F, 8}, {4, 0, 0, 8}});
    // 4 inputs x 1000 per second x 4 converter samples x 4 bytes = 64000.
    EXPECT_EQ(64000, pleck.GetBytesPerSecond());
    std::vector<uint8_t> sent = Recorder().GetSetupBlock();
    ASSERT_EQ(64u, sent.size());
    // Pairs of block offset and expected value. Bytes 5 to 8 belong to inputs 0 to 3: inputs 1 and
    // 3 are both in ECG mode and both give 0x60, while the 400 mV input between them gives 0x00.
    const std::pair<size_t, uint8_t> pleckBytes[] = {{1, 0xC3}, {5, 0x10}, {6, 0x60}, {7, 0x00}, {8, 0x60},
                                                     {26, 0},   {29, 0},   {34, 0},   {4, 0x03}, {13, 0},
                                                     {14, 0},   {15, 0},   {16, 0},   {24, 0x0A}, {25, 0xE3}};
    for (const auto& [at, value] : pleckBytes)
        EXPECT_EQ(value, sent[at]) << at;
    // Emptied first so that the check proves the probe sends nothing at all on this recorder,
    // besides returning false.
    Recorder().ClearRequestLog();
    EXPECT_FALSE(pleck.ProbeSync(1, 1, 0));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    EXPECT_EQ(0, pleck.Stop());

    Plug("brenvik:serial=BR1F1,clock=manual");
    CkymBrenvikDevice brenvik(0);
    EXPECT_EQ(500, brenvik.GetModel());
    // Only the fourth input changes. Its impedance bit is 1 << 3 = 0x08, in bytes 15 and 16 alike.
    // The second case goes back to mode 0 on the same device, so bits left over from the first
    // would fail it.
    const struct
    {
        int mode4;
        uint8_t byte8, byte29, impedance, byte4;
    } cases[] = {{BRENVIK_OV556, 0x10, 0x08, 0x08, 0x13}, {0, 0x60, 0x00, 0x00, 0x13}};
    for (const auto& c : cases)
    {
        ConfigureModes(brenvik, 1000, {0, 0, 0, c.mode4});
        SetUpRecording(brenvik);
        sent = Recorder().GetSetupBlock();
        EXPECT_EQ(c.byte8, sent[8]);
        EXPECT_EQ(c.byte29, sent[29]);
        EXPECT_EQ(c.impedance, sent[15]);
        EXPECT_EQ(c.impedance, sent[16]);
        EXPECT_EQ(c.byte4, sent[4]);
        EXPECT_EQ(0, sent[13]);
        EXPECT_EQ(0x60, sent[6]);
        EXPECT_EQ(0, brenvik.Stop());
    }

    // Other models are refused.
    Plug("k7w:clock=manual");
    // With a real index the model comes from the plugged recorder, and a foreign one gives -1.
    // This differs from index -1, where an unsuitable number is replaced by the driver's own.
    CkymDurvanelPleckDevice notPleck(0);
    EXPECT_EQ(-1, notPleck.GetModel());
    Plug("durvanelpleck:clock=manual");
    CkymBrenvikDevice notBrenvik(0);
    EXPECT_EQ(-1, notBrenvik.GetModel());
    EXPECT_EQ(wxS("None"), notBrenvik.GetDeviceName());
}

TEST_F(BioAmpFamiliesTest, WideRecordersRecordAndTestTheirThirtyTwoBitWords)
{
    const struct
    {
        const char* family;
        int range200;
    } cases[] = {{"durvanelpleck", PLECK_200MV}, {"brenvik", BRENVIK_200MV}};
    for (const auto& c : cases)
    {
        const char* family = c.family;
        Plug(std::string(family) + ":serial=W1F1,clock=manual");
        CAcquisitionModule module;
        ASSERT_EQ(0, module.FindDevices(0));
        // Cast to the common base, because the loop runs over two different driver classes.
        auto* device = dynamic_cast<CkymBioAmpDevice*>(module.GetFoundDevice(0));
        ASSERT_NE(nullptr, device);
        // Asked for 4000 per second: one converter sample per value, the rate
        // then held to the recorder's 1000.
        ConfigureModes(*device, 4000, {-1, c.range200, c.range200});
        ASSERT_EQ(1, device->GetOversampling());
        ASSERT_EQ(1000.0f, device->GetRate());
        // Input 0 is not recorded, so each frame holds two values and position 0 is input 1.
        const std::vector<float> all = Record(*device, 2, 600);
        ASSERT_GE(all.size(), 1200u);
        // Guards the comparison itself: a signal that never dropped below -1 mV, about code
        // 8346664, would leave the negative half of the scale untested.
        bool sawNegative = false;
        for (size_t k = 0; k < 600; ++k)
            for (size_t p = 0; p < 2; ++p)
            {
                // The word is unsigned with zero volts at mid-scale: code 0 is -200 mV, 8388608 is
                // about 0 and 16777215 is +200 mV.
                const double expected = SentWord(k, p) * 400.0 / 16777215.0 - 200.0;
                sawNegative = sawNegative || expected < -1.0;
                ASSERT_NEAR(expected, all[2 * k + p], 2e-3) << family << " " << k;
            }
        EXPECT_TRUE(sawNegative);
        EXPECT_EQ(0, device->Stop());

        // The self-test reads four inputs of 32-bit words: the 2.0 mV test
        // signal spans 83886 of 16777216 codes over 400 mV.
        Recorder().ClearRequestLog();
        RunSelfTest(*device);
        const wxString report = device->GetTestReport();
        EXPECT_TRUE(report.EndsWith(wxS("Congratulations!!!! Device Passed Test\n"))) << family << report;
        EXPECT_EQ(4u, Occurrences(report, wxS(" : PASSED\n"))) << report;
        // 41943 is half of 83886 codes, which gives 0.99999905 mV. With the six digits of %g the
        // report must contain 0.999999, -0.999999 and 2, and the tabs make the search match whole
        // fields.
        const double half = 41943 * 400.0 / 16777216.0;
        EXPECT_NE(wxString::npos, report.find(wxString::Format("\t%g\t%g\t%g\t", half, -half, 2 * half))) << report;
        // The self-test starts the recorder twice, with all four inputs in the mask, although the
        // recording before it used only two.
        EXPECT_EQ(2u, CountRequests(Recorder().GetRequestLog(), {1, 200, 0x0F, 8}));
    }
    Plug("brenvik:serial=W2F1,clock=manual");
    CkymBrenvikDevice silent(0);
    RunSilentSelfTest(silent);
    EXPECT_TRUE(silent.GetTestReport().EndsWith(wxS("Device Failed Test\n"))) << silent.GetTestReport();
}

// ---------------------------------------------------------------------------
// The test-signal limits of the 16-bit self-tests

TEST_F(BioAmpFamiliesTest, TestSignalLimitsDecideTheVerdict)
{
    // Peak to peak in codes of 400 mV over 65536: 328 is 2.002 mV, 324 is
    // 1.978 mV, 311 is 1.898 mV, 338 is 2.063 mV.
    const struct
    {
        // 324 codes appear for both families on purpose: 1.978 mV lies inside the wider limits and
        // outside the narrower ones, so swapped limits would fail the test.
        const char* family;
        uint32_t codes;
        bool passes;
    } cases[] = {
        {"bio9v2", 324, true},  // K7W family: 1.95 to 2.05
        {"bio9v2", 311, false},
        {"bio9v2", 338, false},
        {"bio9", 328, true},    // ECG35 generation: 1.99 to 2.01
        {"bio9", 324, false},
    };
    for (const auto& c : cases)
    {
        Plug(std::string(c.family) + ":serial=L1F1,clock=manual");
        // Must follow Plug, which provides the recorder, and come before the self-test that
        // measures the signal.
        Recorder().SetTestSignalCodes(c.codes);
        std::unique_ptr<CkymBioAmpDevice> device;
        // Converted to std::string because == on two const char pointers would compare addresses,
        // not text.
        if (std::string(c.family) == "bio9")
            device = std::make_unique<CkymECG35Device>(0);
        else
            device = std::make_unique<CkymK7WDevice>(0);
        RunSelfTest(*device);
        const wxString report = device->GetTestReport();
        EXPECT_EQ(c.passes, report.EndsWith(wxS("Congratulations!!!! Device Passed Test\n"))) << c.family << " "
                                                                                                << c.codes << report;
        // The altered signal fails all four inputs or none, so any count in between is an error.
        EXPECT_EQ(c.passes ? 0u : 4u, Occurrences(report, wxS(": FAILED\n"))) << report;
        // The measured span must be printed whatever the verdict: 311 codes give 1.89819 in the
        // report even though the test fails.
        const double span = c.codes * 400.0 / 65536.0;
        EXPECT_NE(wxString::npos, report.find(wxString::Format("\t%g\t", span))) << report;
    }
}

}  // namespace kymBioAmpFamiliesTestFile
