// A recorder's self-test runs on the acquisition worker and asks the user
// through the device dialogs: each question opens as a dialog on the GUI
// thread, its answer lets the test go on, and its report's newest line reaches
// the status line. Stopping the worker or closing the dialogs while a question
// is pending ends the wait with No, without either thread waiting forever.
#include "app/DeviceDialogs.h"
#include "app/VellografApp.h"

#include "acquisition/Device.h"
#include "acquisition/DeviceEvents.h"

#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/thread.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace DeviceDialogsWorkerTestFile
{

namespace
{
const wxString CAPTION = wxS("Testing QV-366P");
const wxString FIRST_QUESTION = wxS("Plug the shorting BNC plugs");
const wxString SECOND_QUESTION = wxS("Connect the +ve stim");

// Answers each modal dialog with the next scripted reply and keeps what the
// user would have read, and whether it opened on the GUI thread.
class CQuestionAnswers : public wxModalDialogHook
{
public:
    using Reply = std::function<int()>;
    std::deque<Reply> replies;
    std::vector<wxString> captions, messages;
    std::vector<bool> on_gui_thread;

    CQuestionAnswers() { Register(); }
    ~CQuestionAnswers() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        captions.push_back(dialog->GetTitle());
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            messages.push_back(box->GetMessage());
        else
            messages.push_back(wxString());
        on_gui_thread.push_back(wxIsMainThread());
        if (replies.empty())
            return wxID_NO;
        Reply reply = std::move(replies.front());
        replies.pop_front();
        return reply();
    }
    void Exit(wxDialog*) override {}
};

class DeviceDialogsWorkerTest : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        ASSERT_EQ(Module().Reset(), 0);
        static int run = 0;
        m_usb = std::make_unique<CScopedSimulatedUsb>("kym366p:serial=2021D77E4D" + std::to_string(++run) + "F5");
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);
        m_router.SetFrame(m_frame);
        m_router.Attach(*wxTheApp);
        m_dialogs = std::make_unique<CDeviceDialogs>(false);
        m_dialogs->Install();
    }
    void TearDown() override
    {
        if (m_doc)
            m_doc->Stop();
        m_dialogs.reset();
        m_router.Detach(*wxTheApp);
        m_router.SetFrame(nullptr);
        CScriptedFrameFixture::TearDown();
        m_usb.reset();
    }

    // Lets the GUI thread handle what is queued until the condition holds.
    bool PumpUntil(const std::function<bool()>& done)
    {
        return recording_oracle::WaitFor([&] {
            wxTheApp->ProcessPendingEvents();
            return done();
        });
    }
    bool WorkerEnded() { return Module().GetRunFlag() < 1; }
    wxString Status() const { return m_frame->GetStatusBar()->GetStatusText(0); }

    std::unique_ptr<CScopedSimulatedUsb> m_usb;
    CAppEventRouter m_router;
    std::unique_ptr<CDeviceDialogs> m_dialogs;
};

TEST_F(DeviceDialogsWorkerTest, QuestionsFromTheWorkerAreAnsweredOnTheGuiThread)
{
    CQuestionAnswers answers;
    wxString statusAtSecond;
    answers.replies = {[] { return wxID_YES; },
                       [&] {
                           // What the user sees behind the question.
                           wxTheApp->ProcessPendingEvents();
                           statusAtSecond = Status();
                           return wxID_NO;
                       }};
    ASSERT_EQ(Module().StartDeviceTest(), 0);
    ASSERT_TRUE(PumpUntil([&] { return answers.messages.size() >= 2 && WorkerEnded(); }));
    wxTheApp->ProcessPendingEvents();

    ASSERT_EQ(answers.messages.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(answers.captions[i], CAPTION) << i;
        EXPECT_TRUE(answers.on_gui_thread[i]) << i;
    }
    EXPECT_TRUE(answers.messages[0].StartsWith(FIRST_QUESTION)) << answers.messages[0];
    // The second question only comes after the first was answered Yes.
    EXPECT_TRUE(answers.messages[1].StartsWith(SECOND_QUESTION)) << answers.messages[1];
    // The last report before the second question is the input-noise table,
    // whose rows name their sampling rate, or its note of a short capture.
    EXPECT_TRUE(statusAtSecond.Contains(wxS(" sampling ")) || statusAtSecond.StartsWith(wxS("Short read: ")))
        << statusAtSecond;
}

TEST_F(DeviceDialogsWorkerTest, StopOrCloseWhileAskedEndsTheWaitWithNo)
{
    struct SRow
    {
        const char* name;
        std::function<void()> act;
    };
    const SRow rows[] = {
        // The GUI thread stops the worker and waits for it while the question is open.
        {"stopped", [this] { m_doc->Stop(); }},
        // The program shuts its dialogs down while the question is open.
        {"closed", [this] { m_dialogs.reset(); }},
    };
    for (const SRow& row : rows)
    {
        if (!m_dialogs)
        {
            m_dialogs = std::make_unique<CDeviceDialogs>(false);
            m_dialogs->Install();
        }
        m_frame->SetStatusText(wxString(), 0);
        CQuestionAnswers answers;
        // The user's Yes comes too late: the worker has stopped waiting.
        answers.replies = {[&] {
            row.act();
            return wxID_YES;
        }};
        ASSERT_EQ(Module().StartDeviceTest(), 0) << row.name;
        ASSERT_TRUE(PumpUntil([&] { return !answers.messages.empty() && WorkerEnded(); })) << row.name;
        m_doc->Stop();
        wxTheApp->ProcessPendingEvents();

        ASSERT_EQ(answers.messages.size(), 1u) << row.name;
        EXPECT_TRUE(answers.messages[0].StartsWith(FIRST_QUESTION)) << row.name;
        // Answered No: the test never got to its first report.
        EXPECT_FALSE(Status().Contains(wxS("QV366P"))) << row.name << ": " << Status();
        EXPECT_FALSE(Status().Contains(wxS("sampling"))) << row.name << ": " << Status();
    }
}

TEST_F(DeviceDialogsWorkerTest, UnattendedRunAnswersNoWithoutADialog)
{
    m_dialogs = std::make_unique<CDeviceDialogs>(true);
    m_dialogs->Install();
    CQuestionAnswers answers;
    ASSERT_EQ(Module().StartDeviceTest(), 0);
    ASSERT_TRUE(PumpUntil([&] { return WorkerEnded(); }));
    wxTheApp->ProcessPendingEvents();
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_FALSE(Status().Contains(wxS("QV366P"))) << Status();
}

TEST(DeviceTestReportStatus, TheNewestLineWithTextShows)
{
    const struct
    {
        const char* report;
        const char* shown;
    } rows[] = {
        {"Testing \tQV366P \n SN \t2021D77E4D1F5 \n ", "SN  2021D77E4D1F5"},
        {"Testing \tInput shorted Noise \n ", "Testing  Input shorted Noise"},
        {"10K sampling\t3\t1\t-2\t5\t PASSED\n", "10K sampling 3 1 -2 5  PASSED"},
        {"\nTesting \tGain Stages\nDevice Failed Test\n", "Device Failed Test"},
        {" \n\t\n", ""},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CMainFrame::NewestReportLine(wxString::FromUTF8(row.report)), wxString::FromUTF8(row.shown))
            << row.report;
}

TEST(DeviceTestReportStatus, ReportEventsFromTheWorkerReachTheStatusLine)
{
    auto* frame = new CMainFrame(nullptr);
    CAppEventRouter router;
    router.SetFrame(frame);
    router.Attach(*wxTheApp);
    for (wxEventType type : {static_cast<wxEventType>(DEVICE_EVT_HARDWARE_NAME),
                             static_cast<wxEventType>(EVT_DEVICE_TEST_REPORT)})
    {
        frame->SetStatusText(wxString(), 0);
        wxEvtHandler device;
        std::thread worker([&] {
            auto* event = new wxCommandEvent(type);
            event->SetString(wxS("Testing \tQV366P \n SN \t2021D77E4D1F5 \n "));
            wxQueueEvent(&device, event);
        });
        worker.join();
        device.ProcessPendingEvents();
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), wxS("SN  2021D77E4D1F5")) << type;
    }
    router.Detach(*wxTheApp);
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

} // namespace

}  // namespace DeviceDialogsWorkerTestFile
