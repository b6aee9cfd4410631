// The QV-366J amplifier driver against its simulated recorder: the timer and
// impedance words, identification, the requests of set-up, sweeps and stop,
// the modes' input words, signed sample words recorded end to end and checked
// against the words the recorder sent, and the digital outputs.
#include "devices/qv366j/Kym566PDevice.h"
#include "platform/usb/SimulatedQv366jRecorder.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

namespace Kym566PDeviceTestFile
{

namespace {

constexpr int ZEBRAFISH = 0;
constexpr int IMPEDANCE = 1;
constexpr int GROUNDED = 2;

// The word of sub-frame i as the recorder sent it.
int16_t SentWord(CSimulatedQv366jRecorder& recorder, uint64_t i)
{
    const std::vector<uint8_t> bytes = recorder.GetSubFrame(i);
    return bytes.size() == 2 ? static_cast<int16_t>(bytes[0] | (bytes[1] << 8)) : 0;
}

class Kym566PDeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug("qv366j:serial=2021B55N1234F5,clock=manual"); }
    CSimulatedQv366jRecorder& Recorder() { return RecorderAt<CSimulatedQv366jRecorder>(0); }
};

} // namespace

TEST(Kym566PWordsTest, TimerAndImpedanceDriveWords)
{
    const struct
    {
        int inputs;
        int rate;
        uint16_t timer;
        uint16_t drive;
    } cases[] = {
        {1, 10000, 20, 1000}, // 200000 / 10000 - 1 + 1; 100000 / (20 x 5)
        {1, 100000, 2, 10000},
        {1, 200000, 1, 20000},
        {1, 100, 2000, 10},
        {2, 10000, 19, 1052},
    };
    for (const auto& c : cases)
    {
        uint16_t timer = 0;
        ASSERT_TRUE(CKym566PDevice::TimerWord(c.inputs, c.rate, timer));
        EXPECT_EQ(c.timer, timer) << c.rate;
        EXPECT_EQ(c.drive, CKym566PDevice::ImpedanceDriveWord(timer)) << c.rate;
    }
    uint16_t timer = 7;
    EXPECT_FALSE(CKym566PDevice::TimerWord(1, 0, timer));
    EXPECT_EQ(0, CKym566PDevice::ImpedanceDriveWord(0));
}

TEST_F(Kym566PDeviceTest, InitialisationIdentifiesTheAmplifier)
{
    CKym566PDevice device(0);
    EXPECT_EQ(31, device.GetModel());
    EXPECT_EQ(wxS("QV-366J"), device.GetDeviceName());
    EXPECT_EQ(wxS("2021B55N1234F5"), device.GetSerial()); // 14 characters from byte 2
    EXPECT_EQ(55, device.GetBoardNumber());
    EXPECT_EQ(5, device.GetFirmwareVersion());
    EXPECT_EQ(8, device.GetReplyLength());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    ASSERT_EQ(1u, device.GetAnalogChannels().size());
    EXPECT_TRUE(device.GetOutputChannels().empty());
    EXPECT_TRUE(device.GetDigitalInputChannels().empty());
    int modes = 0;
    device.GetAnalogChannel(0)->GetModeCount(modes);
    EXPECT_EQ(3, modes);
    // Before any set-up the timer word is 1: the impedance drive would be 20000.
    ExpectRequests(Recorder().GetRequestLog(), {{0, 0x0BF0, 0, 64}, {4, 0x7FFF, 0, 8}, {6, 0, 0, 8}});
    ASSERT_EQ(0, device.GetAnalogChannel(0)->SetMode(IMPEDANCE));
    ASSERT_EQ(31, device.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0));
    EXPECT_EQ(0, device.SetInputMode());
    EXPECT_EQ(20000, Recorder().GetImpedanceDrive());
    EXPECT_EQ(1, Recorder().GetInputCode());

    // Firmware 2: requests without reply bytes.
    Plug("qv366j:serial=2021B55N1234F2,clock=manual");
    CKym566PDevice old(0);
    EXPECT_EQ(0, old.GetReplyLength());
    EXPECT_EQ(0, Recorder().GetRequestLog().at(1).length);

    // Another model at the index: 7 and "None"; a silent one: 13.
    Plug("kym366:clock=manual");
    CKym566PDevice other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    Plug("qv366j:clock=manual");
    Recorder().FailNextRequests(1, 0);
    CKym566PDevice silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    EXPECT_FALSE(silent.GetUsb().IsOpen());
    Recorder().FailNextRequests(1, 0);
    EXPECT_EQ(13, silent.InitializeDevice());
}

TEST_F(Kym566PDeviceTest, ModesSendTheirHardwareCodeAndDriveWord)
{
    CKym566PDevice device(0);
    const struct
    {
        int mode;
        uint16_t drive;
        uint16_t code;
    } cases[] = {{IMPEDANCE, 1000, 1}, {GROUNDED, 0, 4}, {ZEBRAFISH, 0, 0}};
    for (const auto& c : cases)
    {
        Configure(device, 1000, c.mode, false, false);
        EXPECT_EQ(10, device.GetOversampling());
        EXPECT_EQ(20, device.GetReadFrameBytes()) << c.mode; // 10 sub-frames of one word
        Recorder().ClearRequestLog();
        {
            CClockStepper stepper(Recorder(), 100000);
            ASSERT_EQ(0, device.PreStartSetup(nullptr));
        }
        ExpectRequests(Recorder().GetRequestLog(), {
                                                       {4, 0x8000, 0x8000, 8},
                                                       {6, c.drive, c.code, 8},
                                                       {2, 0, 1, 8},  // analog input 0
                                                       {3, 20, 0, 8}, // 200000 / 10000 - 1 + 1
                                                       {5, 0, 0, 8},  // stand-alone
                                                   });
        EXPECT_EQ(20000, device.GetBytesPerSecond());
        EXPECT_EQ(0, device.Stop());
    }
}

TEST_F(Kym566PDeviceTest, SignedWordsAreRecordedEndToEnd)
{
    CKym566PDevice device(0);
    Configure(device, 10000, ZEBRAFISH, false, false);
    ASSERT_EQ(1, device.GetOversampling());
    std::vector<float> all;
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
        ASSERT_EQ(0, device.StartDevice(0));
        std::atomic<bool> run{true};
        std::vector<float> values(1000);
        ASSERT_TRUE(WaitUntil([&] {
            int frames = 1000;
            const int result = device.ReadData(values.data(), 1000, frames, nullptr, &run);
            EXPECT_TRUE(result == 0 || result == -3) << result;
            all.insert(all.end(), values.begin(), values.begin() + frames);
            return all.size() >= 6000;
        }));
    }
    // The set-up drained 128 bytes: the first delivered word is sub-frame 64.
    // -5000 uV per 65535 counts, 0 at 0; the sine's negative half comes after 0.5 s.
    bool sawNegativeWord = false;
    for (size_t k = 0; k < 6000; ++k)
    {
        const int16_t word = SentWord(Recorder(), 64 + k);
        sawNegativeWord = sawNegativeWord || word < 0;
        ASSERT_NEAR(word * (-5000.0 / 65535.0), all[k], 1e-3) << k;
    }
    EXPECT_TRUE(sawNegativeWord);
    // A word of -16384 reads about +1250 uV.
    EXPECT_NEAR(1250.02, -16384 * (-5000.0 / 65535.0), 0.01);

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StopSweep());
    EXPECT_EQ(0, device.RestartSweep(0));
    EXPECT_EQ(0, device.Stop());
    ExpectRequests(Recorder().GetRequestLog(), {{4, 0x7FFF, 0, 8}, {2, 0, 1, 8}, {4, 0x8000, 0x8000, 8}});
    EXPECT_FALSE(Recorder().IsStreaming());
}

TEST_F(Kym566PDeviceTest, ImpedanceReadsKiloOhmsAndOutputsOnlyTakeDigitalBits)
{
    CKym566PDevice device(0);
    Configure(device, 1000, IMPEDANCE, false, false);
    ASSERT_EQ(10, device.GetOversampling()); // each value the mean of ten words
    std::vector<float> values(100);
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
        ASSERT_EQ(0, device.StartDevice(0));
        std::atomic<bool> run{true};
        int frames = 100;
        ASSERT_EQ(0, device.ReadData(values.data(), 100, frames, nullptr, &run));
        ASSERT_EQ(100, frames);
    }
    // 0.6197979 kOhm at 0, 0.6228418 at 1: the recorder's 1000 reads 3.6636979.
    for (float v : values)
        EXPECT_NEAR(0.6197979 + 1000 * (0.6228418 - 0.6197979), v, 1e-4);

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.StartDacs(1, true, true));
    EXPECT_EQ(0, device.StopDacs(1));
    EXPECT_FALSE(device.ProbeSync(1, 1, 0));
    EXPECT_EQ(0, device.TestHardware(0, 0, 0));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());

    CSequenceMessage::Command command;
    command.outputValue = 0x1A5;
    command.keptBits = -1;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_EQ(0xA5, Recorder().GetDigitalOutputs());
    command.outputValue = 0;
    EXPECT_EQ(0, device.ChangeOutputCommand(command)); // nothing set, all kept
    ExpectRequests(Recorder().GetRequestLog(), {{8, 0xA5, 0, 8}});
    EXPECT_EQ(1, device.StopOutputs());
    EXPECT_EQ(0, device.Stop());
    device.GetUsb().CloseUsbDev();
    EXPECT_EQ(8, device.SetDigitalOutputs(1));
}

}  // namespace Kym566PDeviceTestFile
