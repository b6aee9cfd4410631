// The MU5 driver against its simulated recorder: the model tables, the channel
// mask and firmware numbers, identification, the set-up exchange with the
// wireless link, and a recording through discovery whose values are checked
// against the words the recorder sent, converted here from the table's points.
#include "devices/mu5/kymMU5Device.h"
#include "platform/usb/SimulatedMu5Recorder.h"

#include "acquisition/AcquisitionModule.h"
#include "foundation/ErrorTexts.h"
#include "foundation/ResultCodes.h"
#include "support/PulseTrainSettings.h"
#include "support/RecorderDriverFixture.h"
#include "Mu5TestHost.h"

#include <wx/filename.h>

#include <gtest/gtest.h>

#include <initializer_list>

namespace kymMU5DeviceTestFile
{

namespace {

using Key = IMu5Host::EKey;

class Mu5DeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override
    {
        CkymMU5Device::SetFirmwareFolderForTesting(wxString());
        Plug("mu5:serial=2021B55N12345F9,clock=manual");
    }
    void TearDown() override { CkymMU5Device::SetFirmwareFolderForTesting(wxString()); }
    CSimulatedMu5Recorder& Recorder() { return RecorderAt<CSimulatedMu5Recorder>(0); }

    // Only the listed inputs, outputs and digital inputs recorded, at the rate.
    void Record(CDevice& device, double rate, std::initializer_list<int> inputs, std::initializer_list<int> outputs,
                bool digital)
    {
        device.SetFirstDevice(true);
        device.SetLastDevice(true);
        ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(m_settings));
        for (auto& entry : m_settings.m_ain_settings)
            entry.SetModeIndex(-1);
        for (auto& entry : m_settings.m_dac_settings)
            entry.SetModeIndex(-1);
        for (auto& entry : m_settings.m_din_settings)
            entry.SetModeIndex(-1);
        for (int i : inputs)
            m_settings.m_ain_settings.at(static_cast<size_t>(i)).SetModeIndex(0);
        for (int o : outputs)
            m_settings.m_dac_settings.at(static_cast<size_t>(o)).SetModeIndex(0);
        if (digital)
            m_settings.m_din_settings.at(0).SetModeIndex(0);
        m_settings.UpdateChannelMasks(false);
        m_settings.m_speed = rate;
        ASSERT_EQ(0, device.DeviceSetup(m_settings, 4096, 1));
    }

    // Host-to-device requests of one code, in order.
    std::vector<Mu5Transfer> Sent(uint8_t code) { return Mu5Sent(Recorder(), code); }

    std::vector<uint8_t> Codes()
    {
        std::vector<uint8_t> codes;
        for (const auto& p : Recorder().GetRequestLog())
            codes.push_back(p.request);
        return codes;
    }

    CMu5TestHost m_host;
};

int ModeCount(CHardwareChannel& channel)
{
    int n = 0;
    channel.GetModeCount(n);
    return n;
}

} // namespace

TEST(Mu5TablesTest, EachModelHasItsInputsOutputsAndModes)
{
    CMu5TestHost host;
    const struct
    {
        int model;
        std::vector<int> modes;
        std::vector<const char*> outputs;
        size_t digitalInputs;
    } cases[] = {
        {47, {4, 3, 4, 4, 5, 5, 6, 4, 3, 2, 10, 10, 2, 2, 2, 1, 1, 2}, {"S1", "S2", "HVS", "D_IO", "Sim", "Audio"}, 1},
        {48, {4, 4, 5, 5, 6, 1, 1}, {"S1", "S2"}, 0},
        {49, {4, 4, 5, 5, 6, 1, 1}, {"S1", "S2", "HVS"}, 0},
    };
    const char* names[] = {"", "QV-MU-NIVO", "QV-SU2", "QV-SU2T"};
    for (const auto& c : cases)
    {
        for (int run = 0; run < 2; ++run)
        {
            CkymMU5Device device(-1, c.model);
            if (run == 1)
                device.CommonInitialization(c.model, true); // a second build gives the same tables
            ASSERT_EQ(c.modes.size(), device.GetAnalogChannels().size()) << c.model;
            for (size_t i = 0; i < c.modes.size(); ++i)
                EXPECT_EQ(c.modes[i], ModeCount(device.GetAnalogChannels()[i])) << c.model << " input " << i;
            ASSERT_EQ(c.outputs.size(), device.GetOutputChannels().size()) << c.model;
            for (size_t n = 0; n < c.outputs.size(); ++n)
                EXPECT_EQ(wxString(c.outputs[n]), device.GetOutputChannels()[n].GetName());
            EXPECT_EQ(c.digitalInputs, device.GetDigitalInputChannels().size());
            EXPECT_EQ(wxString(names[c.model - 46]), device.GetDeviceName());
            EXPECT_EQ(100000.0f, device.GetMaxRate());
            EXPECT_EQ(c.model, device.GetModel());
        }
    }

    CkymMU5Device nivo(-1, 47);
    auto& ch = nivo.GetAnalogChannels();
    EXPECT_EQ(wxS("PT"), ch[7].GetName());
    EXPECT_EQ(wxS("En"), ch[17].GetName());
    EXPECT_EQ(wxS("R1"), ch[10].GetName());
    // Points of the table, as raw -> value pairs.
    const struct
    {
        int input;
        int mode;
        float raw1, value1, raw2, value2;
        int hw;
    } points[] = {
        {0, 0, 27621, 0, 15000, 8.0f, 0},              // spirometer calibration entry 0
        {1, 0, 32768, 0, 41349, 100.0f, 0},            // pressure in mmHg
        {1, 1, 32768, 0, 41349, 1.93368f, 0},          // in PSI: high value x 0.0193368
        {2, 0, 65535, 10, 0, -10, 0},                  // BNC
        {4, 3, -1, 1, 0, 0, 5},                        // MV-356
        {9, 0, 12800, 100, 0, 0, 0},                   // temperature
        {10, 0, 65535, -50, 0, 50, 1632},              // 25mV, ADS1292R columns
        {10, 5, 1, 1, 0, 0, 1381},                     // test signal
        {14, 0, 65536, 13.33f, 0, -13.33f, 0},         // AccZ before generation 4
        {17, 0, 2, 1, 0, 0, 0},                        // encoder
    };
    for (const auto& p : points)
    {
        CChannelMode* mode = ch[static_cast<size_t>(p.input)].GetModeAt(p.mode);
        ASSERT_NE(nullptr, mode);
        EXPECT_FLOAT_EQ(p.raw1, mode->m_rawHigh) << p.input << "/" << p.mode;
        EXPECT_FLOAT_EQ(p.value1, mode->m_unitsHigh) << p.input << "/" << p.mode;
        EXPECT_FLOAT_EQ(p.raw2, mode->m_rawLow) << p.input << "/" << p.mode;
        EXPECT_FLOAT_EQ(p.value2, mode->m_unitsLow) << p.input << "/" << p.mode;
        EXPECT_EQ(p.hw, mode->m_hardwareCode) << p.input << "/" << p.mode;
    }
    const DacOutputCapabilities& s2 = nivo.GetOutputChannels()[1].GetOutputCapabilities();
    EXPECT_EQ(330, s2.segmentLimit);
    EXPECT_FLOAT_EQ(0.0001f, s2.timeBase);
    EXPECT_EQ(2048, s2.segmentMemory);
    EXPECT_EQ(0x0008FE1Fu, static_cast<uint32_t>(s2.offeredModes)); // bytes 1F FE 08 00
    EXPECT_EQ(0x0006FF7Fu, s2.flags);                               // bytes 7F FF 06 00
    EXPECT_EQ(32, nivo.GetOutputChannels()[5].GetOutputCapabilities().segmentMemory);
    // S1 records 7.5 V at its span code 0xC000 and 0 V at its zero code 0x8000.
    CChannelMode* s1 = nivo.GetOutputChannels()[0].GetModeAt(0);
    EXPECT_FLOAT_EQ(49152.0f, s1->m_rawHigh);
    EXPECT_FLOAT_EQ(7.5f, s1->m_unitsHigh);
    EXPECT_FLOAT_EQ(32768.0f, s1->m_rawLow);
    // Peripheral configuration presets.
    const auto& config = nivo.GetPeripheralConfig();
    EXPECT_EQ(0x20, config[0]);
    EXPECT_EQ(0x53, config[1]);
    EXPECT_EQ(0x03, config[6]);
    EXPECT_EQ(0x06, config[17]);
    EXPECT_EQ(6, config[18]);
    EXPECT_EQ(0x0A, config[31]);
}

TEST(Mu5TablesTest, TheAcquisitionModuleMakesEveryModelAndItsSimulatedForm)
{
    CMu5TestHost host;
    for (int model : {47, 48, 49, 10000, 10001, 10002})
    {
        const DeviceFactoryRow* row = CAcquisitionModule::LookUpModel(model);
        ASSERT_NE(nullptr, row) << model;
        EXPECT_TRUE(CAcquisitionModule::IsDriverAvailable(row->driver)) << model;
    }
    CAcquisitionModule module;
    wxString playback;
    ASSERT_EQ(0, module.CreateDummyDevice({47, 48, 49, 10000}, playback));
    ASSERT_EQ(3, module.GetDeviceCount()); // the firmware-waiting identity is never offered
    const size_t outputs[] = {6, 2, 3};
    for (int k = 0; k < 3; ++k)
    {
        auto* device = dynamic_cast<CkymMU5Device*>(module.GetFoundDevice(k));
        ASSERT_NE(nullptr, device) << k;
        EXPECT_EQ(47 + k, device->GetModel());
        EXPECT_EQ(outputs[k], device->GetOutputChannels().size());
        EXPECT_FALSE(device->GetUsb().IsOpen());
    }
}

TEST(Mu5NumbersTest, ChannelMasksAndFirmwareNumbers)
{
    const struct
    {
        int model;
        uint64_t mask;
        uint64_t sent;
    } masks[] = {
        {48, (1u << 0) | (1u << 5) | (1u << 7), (1u << 2) | (1u << 15) | (1u << 18)},
        {49, 0x1F, 0x7C},
        {48, 1u << 6, 1u << 16},
        {47, 0x3FFFF, 0x3FFFF},
        {48, uint64_t{1} << 45, uint64_t{1} << 56},
    };
    for (const auto& m : masks)
        EXPECT_EQ(m.sent, CkymMU5Device::RecorderChannelMask(m.model, m.mask)) << m.model << " " << m.mask;

    // F x 10^8 + M x 10^6 + HVS x 10^4 + WH x 100 + WP, beyond 32 bits for high F.
    EXPECT_EQ(1915031410LL, CkymMU5Device::FirmwareNumber(19, 15, 3, 14, 10));
    EXPECT_EQ(25757551515LL, CkymMU5Device::FirmwareNumber(255, 255, 255, 15, 15));
}

TEST_F(Mu5DeviceTest, IdentificationReadsTheRecorder)
{
    CkymMU5Device device(0);
    EXPECT_EQ(47, device.GetModel());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    // Requests: stop, identity, refresh, status, calibration, input modes.
    const std::vector<uint8_t> expected = {'5', 0, '4', 5, 6, '3'};
    EXPECT_EQ(expected, Codes());
    const auto log = Recorder().GetRequestLog();
    ASSERT_EQ(6u, log.size());
    EXPECT_TRUE(log[1] == (Req{0, 0x0BF0, 0, 64}));
    EXPECT_TRUE(log[3] == (Req{5, 1, 0, 16}));
    EXPECT_TRUE(log[4] == (Req{6, 0, 0, 64}));
    EXPECT_EQ(0x0BF0, log[5].value);
    EXPECT_EQ(64, log[5].length);

    EXPECT_EQ(wxS("2021B55N12345F9  F:19:15:3   Nivo:14:10"), device.GetSerial());
    EXPECT_EQ(1915031410LL, device.GetFirmwareNumber());
    // Bit 0 (host above 6) and bit 6 (USB above 15); nothing to update.
    EXPECT_EQ(0x41, device.GetUpdateFlags());
    EXPECT_TRUE(device.IsPeripheralRev4());
    EXPECT_TRUE(device.IsAds1192());
    EXPECT_EQ('D', device.GetAccelerometerType());
    bool valid = false;
    EXPECT_EQ(742, device.GetBarometricPressure(valid));
    // The recorder's calibration: entry 0 and 1 low and high raw codes; S2 zero 0x8010.
    const auto& cal = device.GetInputCalibration();
    EXPECT_EQ(27000, cal.lowRaw[0]);
    EXPECT_EQ(15500, cal.highRaw[0]);
    EXPECT_EQ(32000, cal.lowRaw[1]);
    EXPECT_EQ(42000, cal.highRaw[1]);
    EXPECT_EQ(0, cal.lowRaw[2]); // 0 is not above 1000
    EXPECT_DOUBLE_EQ(1.0, device.GetDacGain(1));
    EXPECT_DOUBLE_EQ(16.0, device.GetDacOffset(1));
    // ADS1192 columns for the front end: 25mV spans +-200 mV.
    CChannelMode* r1 = device.GetAnalogChannels()[10].GetModeAt(0);
    EXPECT_FLOAT_EQ(-200.0f, r1->m_unitsHigh);
    EXPECT_EQ(96, r1->m_hardwareCode);
    // The information text, with the serial escaped for HTML.
    EXPECT_TRUE(device.GetDeviceInformation().StartsWith(wxS("<b>QV-MU-NIVO</b><br>Serial Number: 2021B55N12345F9")));
    EXPECT_NE(wxNOT_FOUND, device.GetDeviceInformation().Find(wxS("Barometric Pressure = 742 mmHg<br>")));
    EXPECT_NE(wxNOT_FOUND, device.GetDeviceInformation().Find(wxS("PT Sensor: PPG-756.<br>")));
}

TEST_F(Mu5DeviceTest, IdentificationCases)
{
    // Serial texts go into HTML escaped.
    Plug("mu5:serial=<b>A&B,clock=manual");
    {
        CkymMU5Device device(0);
        EXPECT_TRUE(device.GetDeviceInformation().StartsWith(wxS("<b>QV-MU-NIVO</b><br>Serial Number: &lt;b&gt;A&amp;B")))
            << device.GetDeviceInformation();
    }
    // An implausible USB firmware number: restart request and message, then identification goes on.
    Plug("mu5:firmware=255,clock=manual");
    {
        CkymMU5Device device(0);
        EXPECT_EQ(47, device.GetModel());
        ASSERT_EQ(1u, m_host.m_messages.size());
        EXPECT_EQ(wxS("Please restart the QV-MU-NIVO\n Then click ok"), m_host.m_messages[0]);
        EXPECT_EQ(1u, Sent('?').size());
        EXPECT_EQ(25515031410LL, device.GetFirmwareNumber()); // beyond 32 bits
    }
    // Host 13 and peripheral 9: both wireless updates offered; host 14: only the peripheral's.
    const struct
    {
        uint8_t byte7;
        uint8_t flags45;
    } wireless[] = {{13 | (9 << 4), 0x30}, {14 | (9 << 4), 0x20}, {12 | (8 << 4), 0x00}};
    for (const auto& w : wireless)
    {
        Plug("mu5:clock=manual");
        Recorder().SetStatusByte(7, w.byte7);
        CkymMU5Device device(0);
        EXPECT_EQ(w.flags45, device.GetUpdateFlags() & 0x30) << int(w.byte7);
    }
    // Ctrl held offers every update and appends the status report.
    Plug("mu5:clock=manual");
    m_host.m_keys = {Key::Control};
    {
        CkymMU5Device device(0);
        EXPECT_EQ(0x32, device.GetUpdateFlags() & 0x32);
        EXPECT_NE(wxNOT_FOUND, device.GetDeviceInformation().Find(wxS("Firmware:\tUSB: 19 , m451: 15 ")));
    }
    // Shift held sends the restart request first.
    m_host.m_keys = {Key::Shift};
    Recorder().ClearRequestLog();
    {
        CkymMU5Device device(0);
        EXPECT_EQ('?', Codes().at(0));
    }
    m_host.m_keys.clear();
    // Old firmware asks for the main update.
    Plug("mu5:firmware=9,clock=manual");
    {
        CkymMU5Device device(0);
        EXPECT_EQ(0x02, device.GetUpdateFlags() & 0x02);
        EXPECT_NE(wxNOT_FOUND, device.GetDeviceInformation().Find(wxS("Firmware Update Available")));
    }
    // Models 48 and 49 carry no wireless numbers and clear those flags.
    Plug("mu5su2:serial=SU2X,clock=manual");
    {
        CkymMU5Device device(0);
        EXPECT_EQ(48, device.GetModel());
        EXPECT_EQ(wxS("SU2X  F:19:15:3"), device.GetSerial());
        EXPECT_EQ(0, device.GetUpdateFlags() & 0x71);
        EXPECT_EQ(7u, device.GetAnalogChannels().size());
    }
    // Another family: 7 and "None"; a silent identity block: 13.
    Plug("qv366j:clock=manual");
    {
        CkymMU5Device device(0);
        EXPECT_EQ(-1, device.GetModel());
        EXPECT_EQ(wxS("None"), device.GetDeviceName());
        EXPECT_EQ(7, device.InitializeDevice());
    }
    Plug("mu5:clock=manual");
    Recorder().FailNextRequests(1, 0);
    {
        CkymMU5Device device(0);
        EXPECT_EQ(-1, device.GetModel());
        EXPECT_FALSE(device.GetUsb().IsOpen());
        Recorder().FailNextRequests(1, 0);
        EXPECT_EQ(13, device.InitializeDevice());
    }
}

TEST_F(Mu5DeviceTest, SetUpWithoutWirelessSendsSetupAndStarts)
{
    CkymMU5Device device(0);
    Record(device, 1000, {2, 3}, {0, 2}, true);
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    const auto setup = Recorder().GetLastData('2');
    ASSERT_EQ(16u, setup.size());
    EXPECT_EQ(0x0C, setup[0]);   // inputs 2 and 3
    EXPECT_EQ(1, setup[6]);      // the oversampling count
    EXPECT_EQ(0x9E, setup[7]);   // spirometer mode has code 0
    EXPECT_EQ(0x85, setup[8]);   // outputs 0 and 2, digital input 0
    EXPECT_EQ(100, setup[9]);    // 100000 / 1000
    EXPECT_EQ(0, setup[10]);     // no output on
    EXPECT_EQ(200, setup[11]);
    EXPECT_EQ(100, device.GetRateDivider());
    EXPECT_TRUE(Sent('>').empty()); // no wireless channel: no link wait
    ASSERT_EQ(1u, Sent('6').size());
    EXPECT_EQ(0, Sent('6')[0].setup.value);
    // Channel flags: group 0 turns on the first eight.
    const auto flags = Recorder().GetLastData('=');
    ASSERT_EQ(16u, flags.size());
    EXPECT_EQ(1, flags[7]);
    EXPECT_EQ(0, flags[8]);
    EXPECT_TRUE(Recorder().IsSampling());
    EXPECT_EQ(5u, Recorder().GetSubFrameWords());
    EXPECT_EQ(0, device.Stop());
    EXPECT_FALSE(Recorder().IsSampling());
}

// A stimulator programme the recorder refuses at the start (its first table
// block fails at the transport) stops the start with 31, the text the user is
// shown: the recorder is not started, so no recording runs without its stimulus.
TEST_F(Mu5DeviceTest, RefusedProgrammeStopsTheStart)
{
    CkymMU5Device device(0);
    Record(device, 1000, {2}, {0}, false);
    CDacChannelSettings pulse;
    pulse.m_mode = CDacChannelSettings::MODE_PULSE;
    pulse.m_amplitude = 3.0f;
    pulse.m_pulse_width = 0.001f;
    pulse.m_pulse_count = 1;
    device.GetOutputChannels().at(0).SetSettings(pulse);
    Recorder().ClearRequestLog();
    Recorder().ClearTransfers();
    Recorder().FailNextBulkWrites(1);
    EXPECT_EQ(vgf::ERR_STIM_BLOCK_WRITE, device.PreStartSetup(nullptr));
    EXPECT_TRUE(Sent('6').empty());
    EXPECT_TRUE(Sent('2').empty());
    EXPECT_FALSE(Recorder().IsSampling());
    EXPECT_EQ(wxS("Error: Downloading Dac Settings \n SendDacValues Failed\n"), GetErrorText(31));
    // Accepted the next time, the programme is closed and the recorder started.
    Recorder().ClearRequestLog();
    Recorder().ClearTransfers();
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_FALSE(Recorder().GetDownloads().empty());
    EXPECT_TRUE(Recorder().GetDownloads().back().done);
    EXPECT_EQ(1u, Sent('6').size());
    EXPECT_EQ(0, device.Stop());
}

TEST_F(Mu5DeviceTest, WirelessChannelsWaitForTheLink)
{
    CkymMU5Device device(0);
    // 2000 Hz with four wireless channels: rate word 0x0407, P = 30, byte 4 = 243.
    Recorder().SetLinkAfterReads(3);
    Record(device, 2000, {10, 11, 12, 13}, {}, false);
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    const auto config = Recorder().GetLastData('>');
    ASSERT_EQ(64u, config.size());
    EXPECT_EQ(0x0F, config[2]);
    EXPECT_EQ(30, config[3]);
    EXPECT_EQ(243, config[4]);
    EXPECT_EQ(0x07, config[5]);
    EXPECT_EQ(0x04, config[6]);
    EXPECT_EQ(0x94, config[21]); // accelerometer 'D'
    EXPECT_EQ(0x20, config[24]); // generation 4
    EXPECT_EQ(96, config[9]);    // mode code of channel 11 (ADS1192 25mV)
    EXPECT_EQ(96, config[10]);
    EXPECT_EQ(2, config[29]);
    EXPECT_EQ(1u, Sent('6').size());
    EXPECT_EQ(4, device.GetLastLinkWaitUpdates()); // three reads without the link, the fourth with it
    EXPECT_EQ(0, device.Stop());

    // A link that never comes up: 500 updates, no configuration and no start.
    Recorder().ClearRequestLog();
    Recorder().SetLinkAfterReads(-1);
    m_host.m_updates = 0;
    EXPECT_EQ(CkymMU5Device::ERR_WIRELESS_LINK, device.PreStartSetup(nullptr));
    EXPECT_EQ(500, device.GetLastLinkWaitUpdates());
    EXPECT_EQ(500, m_host.m_updates);
    EXPECT_TRUE(Sent('>').empty() || Sent('>').size() == 1u); // the earlier run's only
    for (const auto& p : Recorder().GetRequestLog())
    {
        EXPECT_NE('>', p.request);
        EXPECT_NE('6', p.request);
    }
    EXPECT_FALSE(Recorder().IsSampling());

    // Cancelled after ten updates: also not started.
    Recorder().ClearRequestLog();
    m_host.m_updates = 0;
    m_host.m_cancel_after = 10;
    EXPECT_EQ(CkymMU5Device::ERR_WIRELESS_LINK, device.PreStartSetup(nullptr));
    EXPECT_EQ(10, device.GetLastLinkWaitUpdates());
    for (const auto& p : Recorder().GetRequestLog())
        EXPECT_NE('6', p.request);
    m_host.m_cancel_after = -1;
    EXPECT_EQ(0, device.Stop());
}

TEST_F(Mu5DeviceTest, NoRateIsRefusedWithoutDividing)
{
    CkymMU5Device device(0);
    Record(device, 1000, {2}, {}, false);
    // A rate of 0 (settings edited by hand) would divide by zero.
    CAcquisitionSettings broken = m_settings;
    broken.m_speed = 0;
    ASSERT_EQ(0, device.DeviceSetup(broken, 4096, 1));
    Recorder().ClearRequestLog();
    EXPECT_EQ(vgf::ERR_DIVISION_BY_ZERO, device.PreStartSetup(nullptr));
    for (const auto& p : Recorder().GetRequestLog())
        EXPECT_NE('6', p.request);
}

TEST_F(Mu5DeviceTest, SweepsStopAndSyncAndWirelessReset)
{
    CkymMU5Device device(0);
    Record(device, 1000, {2}, {}, false);
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ASSERT_EQ(0, device.StartDevice(0));
    // A restart the recorder did not take is the sending error, not success.
    ASSERT_EQ(0, device.StopSweep());
    Recorder().FailNextRequests(1, '6');
    EXPECT_EQ(vgf::ERR_SENDING_COMMAND, device.RestartSweep(0));
    Recorder().FailNextRequests(0);
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StopSweep());
    EXPECT_EQ(0, device.RestartSweep(0));
    EXPECT_EQ(0, device.Stop());
    EXPECT_EQ((std::vector<uint8_t>{'5', '6', '5'}), Codes());
    EXPECT_FALSE(device.GetUsb().IsOpen());

    Recorder().SetSyncInput(true);
    Recorder().ClearRequestLog();
    EXPECT_TRUE(device.ProbeSync(1, 1, 0));
    const auto log = Recorder().GetRequestLog();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ('7', log[0].request);
    EXPECT_EQ(3, log[0].value);
    EXPECT_TRUE(log[1] == (Req{3, 3, 0, 8}));
    Recorder().SetSyncInput(false);
    EXPECT_FALSE(device.ProbeSync(0, 0, 1));

    // Wireless host 6: no reset, 11.
    Plug("mu5:clock=manual");
    Recorder().SetStatusByte(7, 6 | (4 << 4));
    CkymMU5Device old(0);
    ASSERT_GE(old.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0), 0);
    Recorder().ClearRequestLog();
    EXPECT_EQ(11, old.ResetWirelessConnection());
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    Recorder().SetStatusByte(7, 7 | (4 << 4));
    old.RefreshStatus(false);
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, old.ResetWirelessConnection());
    ASSERT_EQ(1u, Recorder().GetRequestLog().size());
    EXPECT_EQ('F', Recorder().GetRequestLog()[0].request);
    EXPECT_EQ(1, Recorder().GetRequestLog()[0].value);
}

// The hardware set-up word the preferences read: intensity maximum 100 in
// byte 1 for every model; in byte 3, bit 24 wireless host above 6, bit 25 USB
// firmware above 4 and below 19, bits 26-27 the wireless model only, bit 28
// host 13, bit 29 peripheral 9, bit 30 USB firmware above 15.
TEST_F(Mu5DeviceTest, TheSetupWordSaysWhatTheRecorderOffers)
{
    const struct
    {
        const char* entry;
        uint8_t wireless; // status byte 7: host in the low nibble, peripheral in the high
        uint32_t word;
    } cases[] = {
        {"mu5:clock=manual", 14 | (10 << 4), 0x4D006400u},
        {"mu5:firmware=9,clock=manual", 13 | (9 << 4), 0x3F006400u},
        {"mu5:clock=manual", 13 | (10 << 4), 0x5D006400u},
        {"mu5:clock=manual", 6 | (4 << 4), 0x4C006400u},
        {"mu5su2:clock=manual", 14 | (10 << 4), 0x00006400u},
        {"mu5su2:firmware=9,clock=manual", 13 | (9 << 4), 0x02006400u},
    };
    for (const auto& c : cases)
    {
        Plug(c.entry);
        Recorder().SetStatusByte(7, c.wireless);
        CkymMU5Device device(0);
        EXPECT_EQ(c.word, static_cast<uint32_t>(device.GetHardwareSetup())) << c.entry << " " << int(c.wireless);
    }
}

// Byte 0 of the word chooses how many of the 16 digital lines are outputs
// when the input mode is sent (a value beyond 4 counts as 0); byte 2 what the
// encoder drives.
TEST_F(Mu5DeviceTest, TheSetupWordDrivesTheDigitalSplitAndTheEncoder)
{
    CkymMU5Device device(0);
    const struct
    {
        uint8_t split;
        int outputs;
    } splits[] = {{0, 8}, {1, 12}, {2, 4}, {3, 0}, {4, 16}, {9, 8}};
    for (const auto& c : splits)
    {
        device.SetHardwareSetup(static_cast<int>(0x4D006400u | c.split));
        Record(device, 1000, {2}, {}, false);
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
        const auto flags = Recorder().GetLastData('=');
        ASSERT_EQ(16u, flags.size());
        for (int line = 0; line < 16; ++line)
            EXPECT_EQ(line < c.outputs ? 1 : 0, flags[static_cast<size_t>(line)]) << int(c.split) << " " << line;
        EXPECT_EQ(0, device.Stop());
    }
    // S2 amplitude (function 3) in steps of 1 (step 3): the encoder 2 above rest adds 2 V.
    device.SetHardwareSetup(static_cast<int>(0x4D006400u | (3u << 16) | (3u << 20)));
    CDacChannelSettings& s2 = device.GetOutputChannels().at(1).GetSettings();
    s2.m_mode = CDacChannelSettings::MODE_PULSE;
    s2.m_amplitude = 1.5f;
    s2.m_pulse_width = 0.001f;
    Recorder().SetEncoder(102);
    ASSERT_GE(device.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0), 0);
    EXPECT_EQ(1, device.ReadStimulatorControls());
    EXPECT_NEAR(3.5, device.GetOutputChannels().at(1).GetSettings().m_amplitude, 1e-5);
}

// A recorder unplugged after it was found: the reset and the wireless updates
// say they did not happen.
TEST_F(Mu5DeviceTest, AnUnpluggedRecorderIsNotResetOrUpdated)
{
    // Someone reads the instructions and goes on.
    struct CReader : IDeviceUserInterface
    {
        bool AskYesNo(const wxString&, const wxString&) override { return false; }
        void ShowMessage(const wxString&, const wxString&) override {}
        bool ShowHtmlMessage(const wxString&, const wxString&) override { return true; }
    } reader;
    CDevice::SetUserInterface(&reader);
    CkymMU5Device device(0);
    Recorder().Disconnect();
    EXPECT_EQ(17, device.ResetWirelessConnection());
    const wxString folder = wxFileName::GetTempDir();
    CkymMU5Device::SetFirmwareFolderForTesting(folder);
    m_host.m_answer = IMu5Host::EAnswer::Yes;
    EXPECT_EQ(17, device.UpdateHostFirmware());
    EXPECT_EQ(17, device.UpdatePeripheralFirmware());
    Recorder().Reconnect();
    EXPECT_EQ(0, device.ResetWirelessConnection());
    EXPECT_EQ(0, device.UpdateHostFirmware());
    EXPECT_EQ(1u, Mu5Sent(Recorder(), 'H').size());
    CDevice::SetUserInterface(nullptr);
}

TEST_F(Mu5DeviceTest, RecordsThroughDiscoveryEndToEnd)
{
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    auto* device = dynamic_cast<CkymMU5Device*>(module.GetPrimaryDevice());
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(47, device->GetModel());
    // Two BNC inputs, S1 and the HVS recorded, the digital input: five words a
    // frame. S1 plays ten pulses of 3 V, 5 ms wide at 50 Hz, the HVS ten of
    // 5 mA, 2 ms wide at 100 Hz, both started with the sampling.
    Record(*device, 1000, {2, 3}, {0, 2}, true);
    SetPulseTrain(m_settings.m_output_settings.at(0), CDacChannelSettings::MODE_TRAIN, 3.0f, 0.005f, 50.0f, 10);
    SetPulseTrain(m_settings.m_output_settings.at(2), CDacChannelSettings::MODE_HV_TRAIN, 5.0f, 0.002f, 100.0f, 10);
    m_settings.m_start_outputs = 0x5;
    ASSERT_EQ(0, device->DeviceSetup(m_settings, 4096, 1));
    ASSERT_EQ(1, device->GetOversampling());
    ASSERT_EQ(0, device->PreStartSetup(nullptr));
    ASSERT_EQ(0, device->StartDevice(0));
    std::atomic<bool> run{true};
    std::vector<float> values(5 * 100);
    int frames = 0;
    EXPECT_EQ(-3, device->ReadData(values.data(), 500, frames, nullptr, &run)); // nothing yet
    Deliver(*device, 4000, 4 * 10);                                           // four frames
    frames = 0;
    ASSERT_EQ(0, device->ReadData(values.data(), 500, frames, nullptr, &run));
    EXPECT_EQ(4, frames);
    std::vector<float> all(values.begin(), values.begin() + 5 * frames);
    Deliver(*device, 2000000, 10 * 2000);
    while (all.size() < 5 * 2000)
    {
        frames = 100;
        ASSERT_EQ(0, device->ReadData(values.data(), 500, frames, nullptr, &run));
        all.insert(all.end(), values.begin(), values.begin() + 5 * frames);
    }
    for (size_t i = 0; i < 2000; ++i)
    {
        const float* v = &all[5 * i];
        // BNC: 0 -> -10 V, 65535 -> 10 V.
        ASSERT_NEAR(-10.0 + CSimulatedMu5Recorder::AnalogWord(2, i) * 20.0 / 65535.0, v[0], 1e-4) << i;
        // S1: the recorder's zero code 0x8000 is 0 V, its span 0xC000 7.5 V. Its
        // pulses start one 0.1 ms step after the start (a delay of 0 is sent as
        // one step): sample i at i ms lies in pulse k for 20 k + 0.1 <= i < 20 k
        // + 5.1. 3 V is code 18 x 65535 / 30 = 39321 (2.99973 V), 0 V between
        // the pulses code 32767 (-0.00046 V).
        const bool s1Pulse = i < 200 && i % 20 >= 1 && i % 20 <= 5;
        ASSERT_NEAR(s1Pulse ? (39321 - 32768.0) * 7.5 / 16384.0 : 0.0, v[2], 1e-3) << i;
        // The second BNC input is wired to S1: it reads S1's voltage within a code.
        ASSERT_NEAR(s1Pulse ? (39321 - 32768.0) * 7.5 / 16384.0 : 0.0, v[1], 1e-3) << i;
        // HVS: 32768 -> 0 mA, 32868 -> 1 mA. 5 mA is 1812 of 4096 in the
        // 11.3 mA range (4.999 mA, read back as the code below, 4.99 mA); its
        // pulses lie at 10 k + 0.05 <= i < 10 k + 2.05 ms.
        const bool hvsPulse = i < 100 && i % 10 >= 1 && i % 10 <= 2;
        ASSERT_NEAR(hvsPulse ? 4.99 : 0.0, v[3], 1e-3) << i;
        // The digital input is the word's low byte.
        ASSERT_EQ(static_cast<float>(i % 256), v[4]) << i;
    }
    EXPECT_EQ(0, device->Stop());
}

}  // namespace kymMU5DeviceTestFile
