// The KYM551's stimulator sends through the device (block caches, refused
// currents, failed writes), its bio-channel offset calibration against the
// simulated recorder's offset model, and its interactive hardware test with
// the questions answered by a scripted user interface.
#include "devices/kym551/Kym551Device.h"
#include "channels/DacChannelSettings.h"
#include "platform/usb/SimulatedKym551Recorder.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <thread>

namespace Kym551SelfTestTestFile
{

namespace {

// Answers the questions from a script (1 yes, 0 no, -1 cancel) and keeps them.
class CKym551ScriptedUser : public IDeviceUserInterface
{
public:
    explicit CKym551ScriptedUser(std::deque<int> answers) : m_answers(std::move(answers))
    {
        CDevice::SetUserInterface(this);
    }
    ~CKym551ScriptedUser() override { CDevice::SetUserInterface(nullptr); }
    bool AskYesNo(const wxString& text, const wxString& caption) override { return Next(text, caption) > 0; }
    int AskYesNoCancel(const wxString& text, const wxString& caption) override { return Next(text, caption); }
    void ShowMessage(const wxString&, const wxString&) override {}
    bool ShowHtmlMessage(const wxString&, const wxString&) override { return false; }

    std::vector<wxString> m_questions;

private:
    int Next(const wxString& text, const wxString& caption)
    {
        m_questions.push_back(caption + wxS("|") + text);
        if (m_answers.empty())
            return 0;
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    std::deque<int> m_answers;
};

class Kym551SelfTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug("kym551:serial=2021B55N123F5,clock=manual"); }
    CSimulatedKym551Recorder& Recorder() { return RecorderAt<CSimulatedKym551Recorder>(0); }
    // Opens the transport as a recording's set-up leaves it.
    void Open(CKym551Device& device) { ASSERT_EQ(0, device.CheckDevice()); }
};

} // namespace

TEST(Kym551LoopbackTest, FixtureCrossesTheDigitalLines)
{
    const struct
    {
        uint8_t out;
        uint8_t in;
    } cases[] = {{0, 0}, {1, 8}, {2, 4}, {4, 2}, {8, 1}, {16, 128}, {32, 64}, {64, 32}, {128, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(c.in, CKym551Device::ExpectedLoopback(c.out)) << int(c.out);
}

TEST_F(Kym551SelfTest, VoltageOutputLoadsOnceAndRefires)
{
    CKym551Device device(0);
    Open(device);
    CDacChannelSettings& train = device.GetOutputChannels()[0].GetSettings();
    train.m_mode = CDacChannelSettings::MODE_TRAIN;
    train.m_amplitude = 2.0f;
    train.m_pulse_count = 3;
    train.m_pulse_width = 0.001f;
    train.m_off_time = 0.001f;
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.SendDacParameters(0, 1, true));
    ASSERT_EQ(0, device.SendDacParameters(0, 1, true));
    ASSERT_EQ(1u, Recorder().GetBulkWrites().size());
    EXPECT_EQ(64u, Recorder().GetBulkWrites()[0].size());
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 8}, {7, 1, 0, 8}, {6, 0x7FFF, 0, 8}, {7, 1, 0, 8}});
    EXPECT_TRUE(Recorder().IsOutput1Running());

    // A failed write leaves the cache: the next send writes again.
    train.m_amplitude = 3.0f;
    Recorder().FailNextBulkWrites(1);
    EXPECT_EQ(31, device.SendDacParameters(0, 1, true));
    ASSERT_EQ(0, device.SendDacParameters(0, 1, true));
    EXPECT_EQ(2u, Recorder().GetBulkWrites().size());

    // Loading without firing leaves the output off whatever the protocol.
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.SendDacParameters(0, 0, true));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 8}});

    // Constant: one level request after the off request, nothing written.
    train.m_mode = CDacChannelSettings::MODE_CONSTANT;
    train.m_amplitude = 2.5f;
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.SendDacParameters(0, 1, true));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 8}, {6, 40959, 0, 8}});
    EXPECT_EQ(40959, Recorder().GetOutput1Level());
    EXPECT_TRUE(Recorder().GetBulkWrites().empty());
}

TEST_F(Kym551SelfTest, CustomWaveformCacheComparesTheWholeLoad)
{
    CKym551Device device(0);
    Open(device);
    CDacChannelSettings& custom = device.GetOutputChannels()[0].GetSettings();
    custom.m_mode = CDacChannelSettings::MODE_CUSTOM_VOLTAGE;
    custom.m_custom_points = {0.0f, 5.0f, 2.0f};
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.SendDacParameters(0, 1, true));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 8}, {8, 3, 8, 8}, {9, 1, 39321, 8}});
    ASSERT_EQ(1u, Recorder().GetBulkWrites().size());
    EXPECT_EQ(1024u, Recorder().GetBulkWrites()[0].size());
    EXPECT_EQ(0xBF, Recorder().GetBulkWrites()[0][3]);

    // The same load again: only the refire.
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.SendDacParameters(0, 1, true));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 8}, {7, 1, 1, 8}});

    // Two points that are the start of the three sent: a new waveform, loaded.
    custom.m_custom_points = {0.0f, 5.0f};
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.SendDacParameters(0, 1, true));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 8}, {8, 2, 8, 8}, {9, 1, 49151, 8}});
    // The same points at another time unit: another clock (0.4 ms x 200 from
    // the single-precision tick), loaded again.
    custom.m_time_resolution = 1;
    const float tickMs = 10.0f * 0.00004f * 1000.0f;
    const auto divider = static_cast<uint16_t>(std::ceil(static_cast<double>(tickMs) * 200.0));
    ASSERT_TRUE(divider == 80 || divider == 81);
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.SendDacParameters(0, 1, true));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 8}, {8, 2, divider, 8}, {9, 1, 49151, 8}});
    EXPECT_EQ(1u, Recorder().GetBulkWrites().size());

    // Stopping clears the cache: the next send loads again.
    ASSERT_EQ(0, device.StopDacs(1));
    ASSERT_EQ(0, device.SendDacParameters(0, 1, true));
    EXPECT_EQ(2u, Recorder().GetBulkWrites().size());

    // Timed protocols need firmware 3: on firmware 2 the output is switched off.
    Plug("kym551:serial=2021B55N123F2,clock=manual");
    CKym551Device old(0);
    Open(old);
    CDacChannelSettings& timed = old.GetOutputChannels()[0].GetSettings();
    timed.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
    timed.m_custom_points = {1.0f, 5.0f, 2.0f, 0.0f};
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, old.SendDacParameters(0, 1, true));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0x7FFF, 0, 0}, {6, 0x7FFF, 0, 0}});
    EXPECT_TRUE(Recorder().GetBulkWrites().empty());
}

TEST_F(Kym551SelfTest, CurrentOutputRefusesCurrentsItCannotMake)
{
    CKym551Device device(0);
    Open(device);
    CDacChannelSettings settings = device.GetOutputChannels()[1].GetSettings();
    settings.m_mode = CDacChannelSettings::MODE_HV_TRAIN;
    settings.m_pulse_width = 0.001f;
    settings.m_off_time = 0.002f;
    for (float bad : {-2.0f, 35.0f})
    {
        settings.m_amplitude = bad;
        Recorder().ClearRequestLog();
        EXPECT_NE(0, device.SendCurrentDacParameters(settings, 1, true)) << bad;
        ExpectRequests(Recorder().GetRequestLog(), {{6, 0, 1, 8}});
        EXPECT_TRUE(Recorder().GetBulkWrites().empty()) << bad;
        EXPECT_FALSE(Recorder().IsOutput2Delivering());
        EXPECT_EQ(0.0f, device.GetOutput2TraceAmplitude());
    }
    // 10 mA is loaded and delivered; unchanged, only refired; disabled, written again.
    settings.m_amplitude = 10.0f;
    ASSERT_EQ(0, device.SendCurrentDacParameters(settings, 1, true));
    EXPECT_TRUE(Recorder().IsOutput2Delivering());
    EXPECT_NEAR(10.05f, device.GetOutput2TraceAmplitude(), 1e-4);
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device.SendCurrentDacParameters(settings, 1, true));
    ExpectRequests(Recorder().GetRequestLog(), {{7, 0, 1, 8}});
    ASSERT_EQ(0, device.SendCurrentDacParameters(settings, 0, true));
    ASSERT_EQ(0, device.SendCurrentDacParameters(settings, 0, true));
    ASSERT_EQ(2u, Recorder().GetBulkWrites().size()); // since the log was cleared
    EXPECT_EQ(0, Recorder().GetBulkWrites()[1][5]);
    EXPECT_FALSE(Recorder().IsOutput2Delivering());
    // "Off" zeroes the amplitude in the settings.
    settings.m_mode = CDacChannelSettings::MODE_OFF;
    settings.m_amplitude = 5.0f;
    ASSERT_EQ(0, device.SendCurrentDacParameters(settings, 1, true));
    EXPECT_EQ(0.0f, settings.m_amplitude);
    // Stopping the outputs switches both stimulators off.
    settings.m_mode = CDacChannelSettings::MODE_HV_TRAIN;
    settings.m_amplitude = 4.0f;
    ASSERT_EQ(0, device.SendCurrentDacParameters(settings, 1, true));
    ASSERT_TRUE(Recorder().IsOutput2Delivering());
    EXPECT_EQ(1, device.StopOutputs());
    EXPECT_FALSE(Recorder().IsOutput2Delivering());
    EXPECT_FALSE(Recorder().IsOutput1Running());
}

TEST_F(Kym551SelfTest, DigitalOutputsAndCommands)
{
    CKym551Device device(0);
    Open(device);
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.SetDigitalOutputs(0x1E));
    ExpectRequests(Recorder().GetRequestLog(), {{5, 0xE1, 0, 8}});
    EXPECT_EQ(0x1E, device.GetDigitalOutputState());
    EXPECT_EQ(0x1E, Recorder().GetDigitalOutputs());
    CSequenceMessage::Command command;
    command.outputValue = 0x1;
    command.keptBits = 0xF;
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_EQ(0x0F, Recorder().GetDigitalOutputs()); // (1 | 0x1E) & 0xF
    Recorder().SetSyncInput(true);
    EXPECT_TRUE(device.ProbeSync(1, 1, 0));
    EXPECT_EQ(1u, CountRequests(Recorder().GetRequestLog(), {14, 3, 0, 0}));
    EXPECT_EQ(1u, CountRequests(Recorder().GetRequestLog(), {13, 3, 0, 0}));
    device.GetUsb().CloseUsbDev();
    EXPECT_EQ(8, device.SetDigitalOutputs(1));
}

TEST_F(Kym551SelfTest, StagedCalibrationSettlesEveryStage)
{
    Plug("kym551:serial=2021B55N123F2,clock=manual");
    Recorder().SetInputs(CSimulatedKym551Recorder::Inputs::Grounded);
    CKym551Device device(0);
    Open(device);
    {
        CClockStepper stepper(Recorder());
        EXPECT_EQ(0, device.CalibrateBioOffsets()) << device.GetTestReport();
    }
    // The recorder's ideal offsets: 40 + slot (channel 2: 40 + slot + 8).
    const struct
    {
        int slot;
        int value;
    } slots[] = {{6, 46}, {14, 54}, {3, 46}, {11, 54}, {2, 42}, {10, 50}, {5, 45}, {13, 53},
                 {1, 45}, {9, 53},  {4, 44}, {12, 52}, {0, 44}, {8, 52},  {7, 46}, {15, 46}};
    for (const auto& s : slots)
        EXPECT_EQ(s.value, Recorder().GetStoredOffset(s.slot)) << s.slot;
    EXPECT_TRUE(device.GetTestReport().Contains(wxS("Bio Channel Offsets: set"))) << device.GetTestReport();

    // No data: the calibration ends at once and says it failed.
    Recorder().FailNextRequests(1000, 1); // sampling never starts
    EXPECT_EQ(20, device.CalibrateBioOffsets());
    EXPECT_TRUE(device.GetTestReport().Contains(wxS("FAILED"))) << device.GetTestReport();

    // A cancel ends it before its next burst.
    Recorder().FailNextRequests(0, 1);
    device.CancelSelfTest();
    EXPECT_EQ(250, device.CalibrateBioOffsets());
}

TEST_F(Kym551SelfTest, HardwareTestAsksAndReportsOnlyWhatItMeasured)
{
    CKym551Device device(0);
    {
        // Cancel at the start: only output 1 set near 0 V.
        CKym551ScriptedUser user({-1});
        Recorder().ClearRequestLog();
        EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        ExpectRequests(Recorder().GetRequestLog(), {{6, 0x8000, 0, 8}});
        ASSERT_EQ(1u, user.m_questions.size());
        EXPECT_TRUE(user.m_questions[0].StartsWith(wxS("Testing QV551|Connect the Grounding plugs")));
    }
    {
        // No to everything: nothing measured, nothing passed.
        CKym551ScriptedUser user({0, 0, 0});
        EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        EXPECT_EQ(3u, user.m_questions.size());
        EXPECT_TRUE(device.GetTestReport().StartsWith(wxS("Testing QV551 \n ")));
        EXPECT_FALSE(device.GetTestReport().Contains(wxS("Passed")));
        EXPECT_TRUE(device.GetTestReport().Contains(wxS("not tested")));
    }
    {
        // Grounded inputs: every input quiet, the test passes.
        Recorder().SetInputs(CSimulatedKym551Recorder::Inputs::Grounded);
        CKym551ScriptedUser user({0, 1, 0});
        CClockStepper stepper(Recorder());
        EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        const wxString report = device.GetTestReport();
        EXPECT_TRUE(report.StartsWith(wxS("Channel\tMean\tMax\tMin\tMax-Min\tStdDev\n"))) << report;
        EXPECT_EQ(10u, report.Freq('\n') - 2) << report;
        EXPECT_TRUE(report.Contains(wxS("\t0.0305176\t-0.0305176\t0.0610352\t"))) << report; // bio inputs: 32767..32769
        EXPECT_TRUE(report.EndsWith(wxS("Congratulations!!!! Device Passed Test\n"))) << report;
    }
    {
        // The signal on every input: the noise test fails both attempts.
        Recorder().SetInputs(CSimulatedKym551Recorder::Inputs::Signal);
        CKym551ScriptedUser user({0, 1, 0});
        CClockStepper stepper(Recorder());
        EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        EXPECT_TRUE(device.GetTestReport().Contains(wxS(": FAILED\n")));
        EXPECT_TRUE(device.GetTestReport().EndsWith(wxS("Device Failed Test\n")));
    }
    {
        // A noise capture that never comes is a failure, not a pass.
        Recorder().SetInputs(CSimulatedKym551Recorder::Inputs::Grounded);
        Recorder().FailNextRequests(2, 1);
        CKym551ScriptedUser user({0, 1, 0});
        CClockStepper stepper(Recorder());
        EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        EXPECT_TRUE(device.GetTestReport().Contains(wxS("Short read"))) << device.GetTestReport();
        EXPECT_TRUE(device.GetTestReport().EndsWith(wxS("Device Failed Test\n")));
    }
}

TEST_F(Kym551SelfTest, InputOutputTestWithTheFixture)
{
    CKym551Device device(0);
    Recorder().SetInputs(CSimulatedKym551Recorder::Inputs::Fixture);
    CKym551ScriptedUser user({0, 0, 1});
    CClockStepper stepper(Recorder());
    EXPECT_EQ(0, device.TestHardware(0, 0, 0));
    const wxString report = device.GetTestReport();
    EXPECT_TRUE(report.Contains(wxS("\n-10:\t"))) << report;
    EXPECT_TRUE(report.Contains(wxS("1:8\t"))) << report;   // pattern 1 reads 8
    EXPECT_TRUE(report.Contains(wxS("128:16\t"))) << report;
    EXPECT_TRUE(report.Contains(wxS("\nRESULT:\tPASS\tPASS\tPASS\tPASS\tPASS\tPASS\tPASS\tPASS\tPASS\tPASS\tPASS\t\n")))
        << report;
    EXPECT_TRUE(report.EndsWith(wxS("Congratulations!!!! Device Passed Test\n"))) << report;
    // The level sent after the last step is 5.5 V.
    EXPECT_EQ(1u, CountRequests(Recorder().GetRequestLog(), {6, 50790, 0, 0}));
}

TEST_F(Kym551SelfTest, StepCommandsFireOrStopEachOutput)
{
    CKym551Device device(0);
    Open(device);
    CDacChannelSettings& current = device.GetOutputChannels()[1].GetSettings();
    current.m_mode = CDacChannelSettings::MODE_HV_TRAIN;
    current.m_amplitude = 5.0f;
    const int second = device.GetFirstOutput() + 1;
    ASSERT_LT(second, CSequenceMessage::PARAMETER_COUNT);

    // A step of output 2 (bit 0: a parameter moved) loads and fires output 2 only.
    CSequenceMessage::Command command;
    command.keptBits = -1;
    command.parameters[static_cast<size_t>(second)] = 1;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    EXPECT_TRUE(Recorder().IsOutput2Delivering());
    ASSERT_EQ(1u, Recorder().GetBulkWrites().size());
    EXPECT_EQ(1, Recorder().GetBulkWrites()[0][0]);
    EXPECT_EQ(0u, CountRequests(Recorder().GetRequestLog(), {6, 0x7FFF, 0, 0})); // output 1 untouched

    // Bit 1 stops it.
    command.parameters[static_cast<size_t>(second)] = 2;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device.ChangeOutputCommand(command));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 0, 1, 8}});
    EXPECT_FALSE(Recorder().IsOutput2Delivering());
    EXPECT_EQ(0.0f, device.GetOutput2TraceAmplitude());
}

TEST_F(Kym551SelfTest, HardwareTestStopsWhenCancelled)
{
    // The noise capture waits for samples that never come (the clock stands
    // still); a cancel from another thread ends the test with a failed verdict.
    CKym551Device device(0);
    Recorder().SetInputs(CSimulatedKym551Recorder::Inputs::Grounded);
    CKym551ScriptedUser user({0, 1, 1});
    std::atomic<bool> done{false};
    std::thread test([&] {
        device.TestHardware(0, 0, 0);
        done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return Recorder().GetWaitingReads() > 0; }));
    device.CancelSelfTest();
    EXPECT_TRUE(WaitUntil([&] { return done.load(); }));
    test.join();
    EXPECT_TRUE(device.GetTestReport().EndsWith(wxS("Test cancelled: Device Failed Test\n"))) << device.GetTestReport();
    EXPECT_EQ(2u, user.m_questions.size()); // the input-output test was not asked for
    EXPECT_EQ(0u, CountRequests(Recorder().GetRequestLog(), {5, 0x10, 0, 0}));
}

}  // namespace Kym551SelfTestTestFile
