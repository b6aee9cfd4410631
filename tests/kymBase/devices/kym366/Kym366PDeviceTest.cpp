// The KYM366P amplifier driver against the simulated recorder: identification,
// its two input modes (microvolts, sign reversed), set-up and stop requests, a
// recording checked against the words the recorder sent, and the interactive
// hardware test with its questions answered by a scripted user interface and
// the amplifier's responses played by the simulated input.
#include "acquisition/AcquisitionSettings.h"
#include "devices/kym366/Kym366PDevice.h"
#include "platform/usb/SimulatedClassicRecorder.h"
#include "platform/usb/SimulatedUsbRegistry.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <deque>
#include <functional>
#include <thread>

namespace Kym366PDeviceTestFile
{

namespace {

// The amplifier reads +500 uV at raw 0 and -500 uV at raw 65535.
double MicroVoltsOf(uint16_t raw)
{
    return 500.0 - raw * (1000.0 / 65535.0);
}

// Answers the driver's questions from a script and keeps what was asked.
class CScriptedUserInterface : public IDeviceUserInterface
{
public:
    explicit CScriptedUserInterface(std::deque<bool> answers) : m_answers(std::move(answers))
    {
        CDevice::SetUserInterface(this);
    }
    ~CScriptedUserInterface() override { CDevice::SetUserInterface(nullptr); }
    bool AskYesNo(const wxString& text, const wxString& caption) override
    {
        m_questions.push_back(caption + wxS("|") + text);
        if (m_answers.empty())
            return false;
        const bool answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    void ShowMessage(const wxString&, const wxString&) override {}
    bool ShowHtmlMessage(const wxString&, const wxString&) override { return false; }

    std::vector<wxString> m_questions;

private:
    std::deque<bool> m_answers;
};

// What the amplifier puts out in each capture of the test, by its input word:
// a quiet shorted input, then for each high-pass filter a swing of 19.8 mV
// (13.0 mV at 100 Hz) in the window with the droop the filter should show,
// then for each gain stage a swing that gives about 2.06 mV or 0.6 mV.
uint16_t PassingAmplifier(uint64_t i, uint16_t word, bool recovers5Hz)
{
    auto spikes = [i](uint16_t high, uint16_t low, uint16_t rest) -> uint16_t {
        if (i == 1600)
            return high;
        if (i == 1700)
            return low;
        return rest;
    };
    switch (word)
    {
    case 0x3C: return 32768; // 0 uV
    case 0x04: return i >= 5000 && i < 6000 ? 25513 : spikes(36000, 23000, 32768);
    case 0x24: return i >= 5000 && i < 6000 ? 33378 : spikes(36000, 23000, 32768);
    case 0x64: return recovers5Hz && i == 2399 ? 36000 : spikes(36000, 23000, 32768);
    case 0xA4: return i == 2070 ? 36000 : spikes(36000, 23000, 32768);
    case 0xE4: return i == 2030 ? 36000 : spikes(36000, 27479, 32768);
    case 0x08: return i == 1800 ? 22700 : 20000;
    case 0x0C: return i == 1800 ? 26900 : 20000;
    case 0x10: return i == 1800 ? 33500 : 20000;
    case 0x14: return i == 1800 ? 47000 : 20000;
    case 0x18: return i == 1800 ? 39660 : 20000;
    case 0x1C: return i == 1800 ? 59321 : 20000;
    default: return 32768;
    }
}

class Kym366PDeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug("kym366p:serial=2021B55N123F5,clock=manual"); }
    CSimulatedClassicRecorder& Recorder() { return RecorderAt<CSimulatedClassicRecorder>(0); }
};

} // namespace

TEST_F(Kym366PDeviceTest, InitialisationIdentifiesTheAmplifier)
{
    CKym366PDevice device(0);
    EXPECT_EQ(30, device.GetModel());
    EXPECT_EQ(wxS("KYM366P"), device.GetDeviceName());
    EXPECT_EQ(wxS("2021B55N123F5"), device.GetSerial());
    EXPECT_EQ(55, device.GetBoardNumber());
    EXPECT_EQ(0, device.GetYear()); // the year is not read on this model
    EXPECT_EQ(8, device.GetReplyLength());
    EXPECT_FALSE(device.IsFilterStep());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    ASSERT_EQ(1u, device.GetAnalogChannels().size());
    EXPECT_EQ(1u, device.GetOutputChannels().size());
    EXPECT_EQ(1u, device.GetDigitalInputChannels().size());
    int modes = 0;
    device.GetAnalogChannel(0)->GetModeCount(modes);
    EXPECT_EQ(2, modes);
    EXPECT_EQ(wxS("Zebrafish"), device.GetAnalogChannel(0)->GetModeName());
    EXPECT_EQ(wxString::FromUTF8("\xC2\xB5V"), device.GetAnalogChannel(0)->GetModeUnits());
    // No final filter request and no wait after the input mode.
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {0, 0x0BF0, 0, 64},
                                                   {3, 0x7FFF, 0, 8},
                                                   {6, 0x7FFF, 0, 8},
                                                   {11, 21, 0x3C, 8},
                                               });

    // Another model at the index: 7 and "None"; a KYM366 driver refuses this one.
    Plug("kym366:clock=manual");
    CKym366PDevice other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    Plug("kym366p:clock=manual");
    CKym366Device classic(0);
    EXPECT_EQ(-1, classic.GetModel());

    // A simulated device: tables only, no traffic.
    Recorder().ClearRequestLog();
    CKym366PDevice simulated(-1, 30);
    EXPECT_EQ(30, simulated.GetModel());
    EXPECT_EQ(1u, simulated.GetAnalogChannels().size());
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
}

TEST_F(Kym366PDeviceTest, InputModesReadMicrovoltsWithTheSignReversed)
{
    CKym366PDevice device(0);
    const struct
    {
        int mode;
        uint16_t lowPass;
        uint16_t word;
    } cases[] = {{0, 21, 0x3C}, {1, 21, 0x1C}};
    for (const auto& c : cases)
    {
        CAnalogInChannel* input = device.GetAnalogChannel(0);
        ASSERT_EQ(0, input->SetMode(c.mode));
        ASSERT_EQ(0, device.SetInputMode());
        EXPECT_EQ(c.lowPass, Recorder().GetLowPassIndex()) << c.mode;
        EXPECT_EQ(c.word, Recorder().GetGainHighPassWord()) << c.mode;
        EXPECT_NEAR(-500.0, input->RawToUnits(65535), 1e-3) << c.mode;
        EXPECT_NEAR(500.0, input->RawToUnits(0), 1e-3) << c.mode;
    }
}

TEST_F(Kym366PDeviceTest, SetupStopAndARecordingOfTheInput)
{
    CKym366PDevice device(0);
    Configure(device, 10000, 0, false, true);
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.PreStartSetup(nullptr));
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {3, 0x8000, 0x8000, 8},
                                                   {6, 0x7FFF, 0, 8}, // the output's settings: off
                                                   {11, 21, 0x3C, 8},
                                                   {1, 2, 1, 8}, // digital input, analog 0
                                                   {2, 0, 0xFFED, 8},
                                                   {4, 0, 0, 8},
                                               });
    ASSERT_EQ(0, device.StartDevice(0));
    Recorder().AdvanceClock(50000); // 500 samples of two words
    ASSERT_TRUE(WaitUntil([&] { return device.GetUsb().GetBytesAvailable() >= 2000; }));

    std::vector<float> values(1000, -999.0f);
    int frames = 500;
    std::atomic<bool> run{true};
    ASSERT_EQ(0, device.ReadData(values.data(), 1000, frames, nullptr, &run));
    ASSERT_EQ(500, frames);
    for (int i = 0; i < 500; ++i)
    {
        // The words as the recorder sent them, read back from its own record.
        const std::vector<uint8_t> frame = Recorder().GetSubFrame(static_cast<uint64_t>(i));
        ASSERT_EQ(4u, frame.size());
        const uint16_t analog = static_cast<uint16_t>(frame[0] | (frame[1] << 8));
        const uint16_t digital = static_cast<uint16_t>(frame[2] | (frame[3] << 8));
        // The 2 kHz low-pass of the mode bends a 1 Hz sine by far less than 0.5 uV.
        EXPECT_NEAR(MicroVoltsOf(analog), values[static_cast<size_t>(2 * i)], 0.5) << i;
        EXPECT_EQ(static_cast<float>(digital), values[static_cast<size_t>(2 * i + 1)]) << i;
    }

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.Stop());
    ExpectRequests(Recorder().GetRequestLog(), {{3, 0x8000, 0x8000, 8}, {14, 0, 0, 8}, {13, 0, 0, 8}});
    EXPECT_FALSE(Recorder().IsStreaming());
}

TEST_F(Kym366PDeviceTest, HardwareTestMeasuresNoiseFiltersAndGain)
{
    CKym366PDevice device(0);
    const struct
    {
        const char* name;
        bool recovers5Hz;
        const char* fiveHzRow;
        const char* verdict;
    } cases[] = {
        {"passing", true, "5Hz\t400\t", "Congratulations!!!! Device Passed Test\n"},
        // The 5 Hz filter never lets the signal come back: droop 6000 - 2000.
        {"5 Hz never recovers", false, "5Hz\t4000\t", "Device Failed Test\n"},
    };
    for (const auto& c : cases)
    {
        Recorder().SetAnalogSource(
            [&c](uint64_t i, uint16_t word) { return PassingAmplifier(i, word, c.recovers5Hz); });
        Recorder().ClearRequestLog();
        const size_t writesBefore = Recorder().GetBulkWrites().size();
        CScriptedUserInterface ui({true, true});
        // Every report the test queued for the application to show, in order.
        wxString shown;
        auto collect = [&shown](wxCommandEvent& event) { shown += event.GetString(); };
        device.Bind(DEVICE_EVT_HARDWARE_NAME, collect);
        {
            CClockStepper stepper(Recorder());
            EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        }
        // The application hands on every queued report, in order (the last
        // carries the verdict).
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        EXPECT_TRUE(shown.EndsWith(wxString(c.verdict))) << shown;
        device.Unbind(DEVICE_EVT_HARDWARE_NAME, collect);
        const wxString& report = shown;
        ASSERT_EQ(2u, ui.m_questions.size()) << c.name;
        EXPECT_TRUE(ui.m_questions[0].StartsWith(wxS("Testing QV-366P|Plug the shorting BNC plugs"))) << c.name;
        EXPECT_TRUE(ui.m_questions[1].StartsWith(wxS("Testing QV-366P|Connect the +ve stim"))) << c.name;

        // Window 36000..23000 raw: 4.93164 - (-14.9048) = 19.8364 mV; droop
        // 4.93164 - (-11.0703) = 16.0019 mV (hand-computed from the codes).
        EXPECT_NE(wxNOT_FOUND, report.Find(wxS("0.05Hz\t16.0019\t4.93164\t-14.9048\t19.8364\t PASSED\n"))) << report;
        EXPECT_NE(wxNOT_FOUND, report.Find(wxS("30Hz\t71\t4.93164\t-14.9048\t19.8364\t PASSED\n"))) << report;
        EXPECT_NE(wxNOT_FOUND, report.Find(wxS("100Hz\t31\t4.93164\t-8.07037\t13.002\t PASSED\n"))) << report;
        EXPECT_NE(wxNOT_FOUND, report.Find(wxString(c.fiveHzRow))) << report;
        // 2700 counts x 50 / 65536 = 2.05994 mV; 19660 x 2 / 65536 = 0.599976 mV.
        EXPECT_NE(wxNOT_FOUND, report.Find(wxS("25mV\t2.0\t2.05994\t PASSED\n"))) << report;
        EXPECT_NE(wxNOT_FOUND, report.Find(wxS("1mV\t0.6\t0.599976\t PASSED\n"))) << report;
        EXPECT_TRUE(device.GetTestReport().EndsWith(wxString(c.verdict))) << device.GetTestReport();
        EXPECT_TRUE(device.GetTestReport().StartsWith(wxS("\nTesting \tGain Stages\n"))) << device.GetTestReport();
        if (!c.recovers5Hz)
            EXPECT_NE(wxNOT_FOUND, report.Find(wxS("FAILED\t Filter droop 300-500; Diff 18-22\n"))) << report;

        // A quiet input passes the noise stage at the first attempt.
        const auto log = Recorder().GetRequestLog();
        EXPECT_EQ(1u, CountRequests(log, {11, 21, 0x3C, 8})) << Describe(log);
        // Five filter and six gain captures, each with the test block.
        EXPECT_EQ(11u, Recorder().GetBulkWrites().size() - writesBefore);
        EXPECT_FALSE(device.GetUsb().IsOpen());
    }
}

TEST_F(Kym366PDeviceTest, HardwareTestStopsWhenTheUserSaysNoAndRepeatsANoisyAttempt)
{
    CKym366PDevice device(0);
    {
        // No to the first question: nothing is measured.
        CScriptedUserInterface ui({false});
        Recorder().ClearRequestLog();
        EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        EXPECT_EQ(1u, ui.m_questions.size());
        ExpectRequests(Recorder().GetRequestLog(), {{11, 21, 0x7C, 8}});
        EXPECT_TRUE(device.GetTestReport().empty());
    }
    {
        // A noisy input (a 1000-code swing, 15.2588 uV) fails both attempts;
        // No to the second question ends without a verdict.
        Recorder().SetAnalogSource([](uint64_t i, uint16_t) { return static_cast<uint16_t>(i % 2 ? 33768 : 32768); });
        CScriptedUserInterface ui({true, false});
        Recorder().ClearRequestLog();
        {
            CClockStepper stepper(Recorder());
            EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        }
        EXPECT_EQ(2u, ui.m_questions.size());
        EXPECT_EQ(2u, CountRequests(Recorder().GetRequestLog(), {11, 21, 0x3C, 8}));
        const wxString report = device.GetTestReport();
        // The raw row fails on its difference.
        EXPECT_NE(wxNOT_FOUND, report.Find(wxS("FAILED\t mean < 20; Diff < 10\n"))) << report;
        EXPECT_EQ(wxNOT_FOUND, report.Find(wxS("Device"))) << report;
        EXPECT_TRUE(Recorder().GetBulkWrites().empty());
    }
    {
        // A capture that brings less than it asked for never passes.
        Recorder().SetAnalogSource([](uint64_t, uint16_t) { return static_cast<uint16_t>(32768); });
        CScriptedUserInterface ui({true, false});
        Recorder().ClearRequestLog();
        Recorder().ShortenNextRead(0);
        {
            CClockStepper stepper(Recorder());
            EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        }
        // The first attempt was short, so a second one was made, which passed.
        EXPECT_EQ(2u, CountRequests(Recorder().GetRequestLog(), {11, 21, 0x3C, 8}));
    }
}

}  // namespace Kym366PDeviceTestFile
