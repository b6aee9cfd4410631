// The simulated recorders' inputs during a hardware test run through the
// acquisition module: by default they follow what the user confirms to the
// test's prompts (grounding plugs, test cable), so a user who follows them sees
// the test pass, and the end of the test takes them out again; the entry
// option inputs=... fixes them, and the recorder's own signal fails the test.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "platform/usb/SimulatedClassicRecorder.h"
#include "platform/usb/SimulatedKym551Recorder.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <vector>

namespace HardwareTestBenchTestFile
{

namespace
{
// Answers the questions in turn (1 Yes, 0 No; Yes when the script is out) and keeps them.
class CAnsweringUser : public IDeviceUserInterface
{
public:
    explicit CAnsweringUser(std::vector<int> answers) : m_answers(std::move(answers))
    {
        CDevice::SetUserInterface(this);
    }
    ~CAnsweringUser() override { CDevice::SetUserInterface(nullptr); }
    bool AskYesNo(const wxString& text, const wxString& caption) override { return AskYesNoCancel(text, caption) > 0; }
    int AskYesNoCancel(const wxString& text, const wxString&) override
    {
        const size_t i = m_questions.size();
        m_questions.push_back(text);
        return i < m_answers.size() ? m_answers[i] : 1;
    }
    void ShowMessage(const wxString&, const wxString&) override {}
    bool ShowHtmlMessage(const wxString&, const wxString&) override { return false; }

    std::vector<wxString> m_questions;

private:
    std::vector<int> m_answers;
};

class HardwareTestBenchTest : public CRecorderDriverTest
{
};
}   // namespace

TEST_F(HardwareTestBenchTest, InputsFollowTheConfirmedPromptsAndAFixedSignalFails)
{
    struct SRow
    {
        const char* entry;
        std::vector<int> answers;   // Yes to all when empty
        size_t questions;
        const char* verdict;                   // the report's last line
        std::vector<const char*> report_has;   // lines of the report
        EUsbTestConnection after;              // on the inputs once the test is over
    };
    const SRow rows[] = {
        {"kym366p:clock=manual",
         {},
         2,
         "Congratulations!!!! Device Passed Test\n",
         {"0.05Hz\t", "5Hz\t", "100Hz\t", "25mV\t2.0\t", "0.5mV\t0.6\t"},
         EUsbTestConnection::None},
        {"kym366p:clock=manual,inputs=signal", {}, 2, "Device Failed Test\n", {"FAILED"}, EUsbTestConnection::None},
        // Quiet inputs pass the noise rows but have no answer to the test pulse.
        {"kym366p:clock=manual,inputs=grounded",
         {},
         2,
         "Device Failed Test\n",
         {"FAILED\t Filter droop"},
         EUsbTestConnection::InputsGrounded},
        {"kym551:clock=manual",
         {},
         3,
         "Congratulations!!!! Device Passed Test\n",
         {"Channel\tMean\tMax\tMin\tMax-Min\tStdDev\n", "RESULT:\tPASS\tPASS\tPASS\tPASS\tPASS\tPASS\tPASS\tPASS\tPASS"
                                                        "\tPASS\tPASS\t\n"},
         EUsbTestConnection::None},
        // Straight to the noise test (No sets no offsets, No skips the fixture).
        {"kym551:clock=manual,inputs=signal",
         {0, 1, 0},
         3,
         "Device Failed Test\n",
         {": FAILED\n"},
         EUsbTestConnection::None},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.entry);
        Plug(row.entry);
        CAcquisitionModule module;
        ASSERT_EQ(0, module.FindDevices(0));
        ASSERT_EQ(1, module.GetDeviceCount());
        CDevice* device = module.GetFoundDevice(0);
        // Every report text the test showed, in order.
        wxString shown;
        auto collect = [&shown](wxCommandEvent& event) { shown += event.GetString(); };
        device->Bind(DEVICE_EVT_HARDWARE_NAME, collect);
        CAnsweringUser user(row.answers);
        {
            CClockStepper stepper(*m_recorders.front());
            EXPECT_EQ(0, module.TestHardware(0, 0, 0));
        }
        // The application hands on every queued text, in order; the last carries the verdict.
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        EXPECT_TRUE(shown.EndsWith(wxString::FromUTF8(row.verdict))) << shown;
        device->Unbind(DEVICE_EVT_HARDWARE_NAME, collect);

        EXPECT_EQ(user.m_questions.size(), row.questions);
        EXPECT_TRUE(device->GetTestReport().EndsWith(wxString::FromUTF8(row.verdict))) << device->GetTestReport();
        for (const char* line : row.report_has)
            EXPECT_NE(shown.Find(wxString::FromUTF8(line)), wxNOT_FOUND) << line << "\n" << shown;
        if (auto* classic = dynamic_cast<CSimulatedClassicRecorder*>(m_recorders.front().get()))
            EXPECT_EQ(classic->GetTestConnection(), row.after);
        if (auto* k551 = dynamic_cast<CSimulatedKym551Recorder*>(m_recorders.front().get()))
            EXPECT_EQ(k551->GetTestConnection(), row.after);
    }
}

// What the simulated amplifier answers on the test cable, read back the way
// the test reads it: the first sample at or above the level before the pulse
// comes when the critically damped recovery crosses it, at the time constant.
TEST(SimulatedTestCable, TheHighPassRecoveryCrossesAtItsTimeConstant)
{
    const struct
    {
        uint16_t word;
        uint64_t crossing;   // 2000 samples of pulse delay + tau x 10000 samples/s
    } rows[] = {{0x64, 2400}, {0xA4, 2075}, {0xE4, 2030}};
    for (const auto& row : rows)
    {
        EXPECT_EQ(CSimulatedClassicRecorder::TestCableWord(1999, row.word, 0x41, 10000.0), 32768) << row.word;
        EXPECT_LT(CSimulatedClassicRecorder::TestCableWord(2000, row.word, 0x41, 10000.0), 32768) << row.word;
        EXPECT_LT(CSimulatedClassicRecorder::TestCableWord(row.crossing - 1, row.word, 0x41, 10000.0), 32768)
            << row.word;
        EXPECT_EQ(CSimulatedClassicRecorder::TestCableWord(row.crossing, row.word, 0x41, 10000.0), 32768) << row.word;
    }
    // The 2 mV pulse (start-level byte 6) in the 25 mV range (50 mV span):
    // 2 x 65536 / 50 = 2621.44 codes between its two levels.
    const int low = CSimulatedClassicRecorder::TestCableWord(1999, 0x08, 6, 10000.0);
    const int high = CSimulatedClassicRecorder::TestCableWord(2000, 0x08, 6, 10000.0);
    EXPECT_NEAR(high - low, 2621.44, 1.0);
}

}  // namespace HardwareTestBenchTestFile
