// The main recording window: its controls, its readouts and the recording
// control driven by the simulated KYM366.
#include "mainwin/ProMainWindow.h"
#include "mainwin/StimToolBarPanel.h"

#include "../document/RecordedDocumentFixture.h"
#include "channels/DisplayState.h"
#include "data/Block.h"
#include "datamodule/DataModule.h"
#include "frame/MainFrame.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/MultiButton.h"
#include "support/CommaLocale.h"
#include "support/SimulatedUsb.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/scrolbar.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace ProMainWindowTestFile
{

namespace
{
// Hosts the window under test in a real top-level frame, bound to the document that the base
// fixture sets up. Errors the window reports are collected in m_errors, so a test can check that
// none came or inspect the one that did.
class ProMainWindowTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        // The base fixture has to run first, because the window is constructed with the m_doc
        // pointer it provides.
        CRecordedDocumentFixture::SetUp();
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("test"), wxDefaultPosition, wxSize(900, 600));
        // The window is a child of m_frame, which deletes it, so the fixture keeps a plain pointer
        // and never deletes it itself.
        m_window = new CProMainWindow(m_frame, CProMainWindow::ID_PRO_MAIN_WINDOW, wxDefaultPosition,
                                      wxDefaultSize, 0, m_doc.get());
        // This reporter keeps the code and the title and drops the message text. A test that needs
        // the text installs a reporter of its own.
        m_window->SetErrorReporterForTesting(
            [this](int code, const wxString&, const wxString& title) { m_errors.emplace_back(code, title); });
        m_frame->Show();
    }

    void TearDown() override
    {
        // A test may end with a recording still running, so the document is stopped while the
        // window still exists. The check covers a SetUp that failed before the document was made,
        // since TearDown runs then too.
        if (m_doc)
            m_doc->Stop();
        m_frame->Destroy();
        m_frame = nullptr;
        // Destroy() on a top-level frame only queues the deletion for idle time. Running the idle
        // step here deletes the frame and the window now, before the base fixture takes down the
        // document the window points to.
        wxTheApp->ProcessIdle();
        CRecordedDocumentFixture::TearDown();
    }

    wxFrame* m_frame = nullptr;
    CProMainWindow* m_window = nullptr;
    // Code and title of each reported error, in the order they came.
    std::vector<std::pair<int, wxString>> m_errors;
};

TEST_F(ProMainWindowTest, BuildsItsControlsWithTheirIdsTextsAndVisibility)
{
    // The ids are written as plain numbers throughout this test, so renumbering a constant in the
    // window's header makes it fail.
    EXPECT_EQ(m_window->GetId(), 11192);
    EXPECT_TRUE(m_window->HasFlag(wxWANTS_CHARS));
    struct Row
    {
        int id;
        wxWindow* control;
        bool shown;
    };
    // Each row holds the expected id, the control and whether it starts out shown.
    const Row rows[] = {
        {13832, m_window->GetSpeedLabel(), true},
        {13833, m_window->GetDisplayTimeButton(), true},
        {13834, m_window->GetDisplayTimeBox(), true},
        {13835, m_window->GetMarkButton(), true},
        {13836, m_window->GetMarkText(), true},
        {13837, m_window->GetMarkChannelButton(), true},
        {13838, m_window->GetT2T1Button(), true},
        {13839, m_window->GetRecordButton(), false},
        {13841, m_window->GetSplitter(), true},
        {13842, m_window->GetChartHost(), true},
        {13843, static_cast<wxWindow*>(m_window->GetChartPanel()), true},
        {13852, m_window->GetRecordPictureButton(), false},
        {13844, m_window->GetTimeFormatButton(), true},
        {13872, m_window->GetDisplayScrollBar(), true},
        {15541, m_window->GetSweepScrollBar(), false},
        {13851, m_window->GetSweepGrid(), false},
        {13857, m_window->GetStimToolbarPanel(), false},
        {13856, m_window->GetErgPanel(), false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.id);
        // A missing control must end the test here, because the next checks dereference the
        // pointer.
        ASSERT_NE(row.control, nullptr);
        EXPECT_EQ(row.control->GetId(), row.id);
        // IsShown() gives the control's own flag and ignores its parents, so a control nested in a
        // hidden panel would still count as shown.
        EXPECT_EQ(row.control->IsShown(), row.shown);
        // FindWindow() searches nested children too, so controls inside the splitter or a panel
        // are found from the main window.
        EXPECT_EQ(m_window->FindWindow(row.id) != nullptr, true);
    }
    // The blood-pressure bars are made when first asked for, each with its id.
    for (int i = 0; i < CProMainWindow::BP_BAR_COUNT; ++i)
        EXPECT_EQ(m_window->GetBPBar(i)->GetId(), 13859 + i);
    // This has to follow the loop above: a bar has no window to find until GetBPBar() has been
    // called for it. Twelve ids are checked, 13858 to 13870 without 13867, and all of them must
    // start hidden.
    for (int id = 13858; id <= 13870; ++id)
        if (id != 13867)
        {
            wxWindow* bar = m_window->FindWindow(id);
            ASSERT_NE(bar, nullptr) << id;
            EXPECT_FALSE(bar->IsShown()) << id;
        }
    // The axis labels have consecutive ids, so label 0 is 13845 and label 4 is 13849.
    for (int i = 0; i < CProMainWindow::TIME_AXIS_LABEL_COUNT; ++i)
        EXPECT_EQ(m_window->GetTimeAxisLabel(i)->GetId(), 13845 + i);

    EXPECT_EQ(m_window->GetSpeedLabel()->GetLabel(), "Speed: 100 s/sec");
    EXPECT_EQ(m_window->GetDisplayTimeBox()->GetValue(), m_doc->GetDisplayTimeText());
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 10.0);
    EXPECT_EQ(m_window->GetT2T1Button()->GetLabel(), "T2 -T1 = 0.0000000 sec");
    EXPECT_EQ(m_window->GetTimeFormatButton()->GetLabel(), "Time of Block");
    EXPECT_EQ(m_window->GetMarkChannelButton()->GetLabel(), "ALL");
    EXPECT_EQ(m_window->GetRecordButton()->GetLabel(), "Record");
    EXPECT_TRUE(m_window->GetMarkButton()->HasDropDown());
    EXPECT_TRUE(m_window->GetMarkChannelButton()->IsFixedSize());
    EXPECT_FALSE(m_window->GetSplitter()->IsSplit());
    EXPECT_EQ(m_window->GetSplitter()->GetWindow1(), m_window->GetChartHost());
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_IDLE);
    EXPECT_TRUE(m_window->GetRecordFlag());
    // -1 means that no restart countdown is running.
    EXPECT_EQ(m_window->GetRestartCountdown(), -1);
}

TEST_F(ProMainWindowTest, ConsumedButtonCommandsDoNotReachTheParent)
{
    // Command events climb to the parent unless a handler consumes them, so the count on the frame
    // shows which ones the window let through.
    int reached = 0;
    m_frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++reached; });
    m_frame->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent&) { ++reached; });
    for (int id : {11969, 11970, 11972, 13852, 13871})
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(m_window);
        m_window->GetEventHandler()->ProcessEvent(event);
    }
    for (int id : {11971, 13836})
    {
        wxCommandEvent event(wxEVT_COMBOBOX, id);
        m_window->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(reached, 0);
    // An id the window does not handle goes on to the parent.
    wxCommandEvent other(wxEVT_BUTTON, 12345);
    m_window->GetEventHandler()->ProcessEvent(other);
    EXPECT_EQ(reached, 1);
}

TEST_F(ProMainWindowTest, SpeedTextForRates)
{
    // Rates of 1 and above are shown cut to whole numbers, so 199.9 gives 199. Rates below 1 are
    // shown as their reciprocal, also cut: 0.3 gives 1 / 0.3 = 3.33, shown as 3 sec/s.
    const std::pair<float, const char*> rows[] = {
        {100.0f, "Speed: 100 s/sec"}, {199.9f, "Speed: 199 s/sec"}, {0.5f, "Speed: 2 sec/s"},
        {0.3f, "Speed: 3 sec/s"},     {1.0f, "Speed: 1 s/sec"},     {20000.0f, "Speed: 20000 s/sec"},
    };
    for (const auto& [rate, text] : rows)
        EXPECT_EQ(CProMainWindow::FormatSpeedText(rate), text) << rate;
    m_window->SetSpeedLabel(0.5f);
    EXPECT_EQ(m_window->GetSpeedLabel()->GetLabel(), "Speed: 2 sec/s");
}

TEST_F(ProMainWindowTest, TypedDisplayTimes)
{
    // Colons separate base-60 places: 1:02:03.5 is 1 * 3600 + 2 * 60 + 3.5 = 3723.5 seconds. An
    // empty place counts as zero, text after the number is ignored except for ms, which scales to
    // seconds, and input without a number gives 0.
    const std::pair<const char*, double> rows[] = {
        {"1:30", 90.0},      {"1:02:03.5", 3723.5}, {"45", 45.0},       {"0", 0.0},
        {"abc", 0.0},        {"12abc", 12.0},       {"10.000 sec", 10.0}, {"2:5.000 ", 125.0},
        {"500.00 ms", 0.5},  {":7", 7.0},           {"", 0.0},          {" 3 ", 3.0},
    };
    for (const auto& [text, seconds] : rows)
        EXPECT_NEAR(CProMainWindow::ParseDisplayTime(text), seconds, 1e-9) << text;

    m_window->ApplyTypedDisplayTime(wxT("45"));
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 45.0);
    // A result of 0 is never applied as a width. Both "0" and unreadable text parse to 0, so the
    // document keeps its 45 seconds.
    m_window->ApplyTypedDisplayTime(wxT("0"));
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 45.0);
    m_window->ApplyTypedDisplayTime(wxT("nonsense"));
    EXPECT_DOUBLE_EQ(m_doc->GetDisplayTime(), 45.0);
    // The width shown in the box, entered as it stands, keeps the width.
    for (double width : {0.25, 45.0, 150.0, 7300.0})
    {
        m_window->ApplyTypedDisplayTime(wxString::Format("%g", width));
        m_window->SetDisplayTimeLabel(false);
        const wxString shown = m_window->GetDisplayTimeBox()->GetValue();
        EXPECT_EQ(shown, m_doc->GetDisplayTimeText());
        m_window->ApplyTypedDisplayTime(shown);
        // The box shows rounded text, so the width may come back slightly changed. The tolerance
        // is relative: 0.25 ms for a width of 0.25 s, 7.3 s for one of 7300 s.
        EXPECT_NEAR(m_doc->GetDisplayTime(), width, width * 1e-3) << shown;
    }
}

TEST_F(ProMainWindowTest, CommaLocaleReadsTypedWidthInTheUsersLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    EXPECT_DOUBLE_EQ(CProMainWindow::ParseDisplayTime("2,5"), 2.5);
    // The decimal comma has to work after a colon as well: 1 * 60 + 2.5 = 62.5.
    EXPECT_DOUBLE_EQ(CProMainWindow::ParseDisplayTime("1:2,5"), 62.5);
}

TEST_F(ProMainWindowTest, ReadoutFormatsTimeFormatsAndTheMeterFollowTheDocument)
{
    // The meter belongs to the frame rather than to the window, which only gets a pointer to it.
    auto* meter = new wxStaticText(m_frame, wxID_ANY, wxEmptyString);
    m_window->SetTimeMeter(meter);
    for (int format = 0; format < 4; ++format)
    {
        SCOPED_TRACE(format);
        wxCommandEvent chosen(wxEVT_MENU, CProMainWindow::ID_READOUT_FIRST + format);
        m_window->GetEventHandler()->ProcessEvent(chosen);
        EXPECT_EQ(Module().GetReadoutKind(), format);
        wxString label;
        wxString value;
        // Asked for after the command, so the expected text already uses the new readout kind. The
        // two output strings are not checked.
        const wxString expected = m_doc->GetCursorReadout(label, value);
        EXPECT_EQ(m_window->GetT2T1Button()->GetLabel(), expected);
        // The button has its new text straight after the command, while the meter is checked only
        // after a draw.
        m_window->DrawGraph(true);
        EXPECT_EQ(meter->GetLabel(), expected);
    }
    const char* names[] = {"Time of File", "Time of Block", "Time of Day"};
    // The window starts in mode 1, "Time of Block". Going 2, 0, 1 makes every pass a real change,
    // so no check passes on a leftover label.
    for (int mode : {2, 0, 1})
    {
        wxCommandEvent chosen(wxEVT_MENU, CProMainWindow::ID_TIME_FORMAT_FIRST + mode);
        m_window->GetEventHandler()->ProcessEvent(chosen);
        EXPECT_EQ(Module().GetTimeMode(), mode);
        EXPECT_EQ(m_window->GetTimeFormatButton()->GetLabel(), names[mode]);
        wxArrayString axis;
        Module().GetTimeAxisLabels(axis);
        // Stops the test before the loop below can index past the end of a shorter list.
        ASSERT_EQ(axis.size(), 5u);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(m_window->GetTimeAxisLabel(i)->GetLabel(), axis[static_cast<size_t>(i)]);
        EXPECT_TRUE(m_window->IsRedrawNeeded());
    }
}

TEST_F(ProMainWindowTest, RecordsAndStopsThroughTheWindowAndTheBlockHoldsEverySample)
{
    PlugRecorder();
    m_window->StartRecording(true);
    ASSERT_TRUE(Module().IsAcquiring());
    // Only "not idle" is required here, since the started notification has not been delivered yet.
    EXPECT_NE(m_window->GetRecordingState(), CProMainWindow::STATE_IDLE);
    EXPECT_TRUE(m_errors.empty());
    // A second request while one runs or is pending changes nothing.
    m_window->OnRecordingStarted(true);
    // The started notification takes the window from pending to recording. Only then does the
    // button offer "Stop", and the scroll bar stays disabled until the stop has finished.
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_RECORDING);
    EXPECT_EQ(m_window->GetRecordButton()->GetLabel(), "Stop");
    EXPECT_FALSE(m_window->GetDisplayScrollBar()->IsEnabled());
    EXPECT_TRUE(Module().IsRecordColour());

    RecordOneSecond();
    // A second simulated second after RecordOneSecond(). At 1000 points per second the wait below
    // needs 2000 points, and it has to wait because the points arrive asynchronously.
    m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
    ASSERT_TRUE(recording_oracle::WaitFor([&] { return Module().GetRecordedPointCount() >= 2000; }));
    // Stopping takes two steps. Acquisition ends within this call, but the window stays pending
    // until OnRecordingStopped() brings it back to idle.
    EXPECT_EQ(m_window->StopRecording(true), 0);
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_PENDING);
    EXPECT_FALSE(Module().IsAcquiring());
    m_window->OnRecordingStopped(false, false);
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_IDLE);
    EXPECT_EQ(m_window->GetRestartCountdown(), -1);
    EXPECT_TRUE(m_window->GetDisplayScrollBar()->IsEnabled());
    EXPECT_TRUE(m_window->IsRedrawNeeded());

    // Must be an ASSERT, since front() on an empty list is undefined.
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    const COnlineBlock& block = Module().GetBlockList().front();
    EXPECT_GE(block.GetPointCount(), 2000);
    // Compares the whole block with what the simulated recorder sent, not just its length.
    recording_oracle::ExpectBlockHolds(block, *m_usb->Recorders().front(), Module().GetAcquisitionSettings(),
                                       block.GetPointCount());
    // The last screen of the recording is shown.
    EXPECT_NEAR(m_doc->GetDisplayStartTime() + m_doc->GetDisplayTime(), m_doc->GetTotalTime(), 1e-6);
}

TEST_F(ProMainWindowTest, RecordCommandStartsAndStopsAndAPendingRequestIsIgnored)
{
    PlugRecorder();
    wxCommandEvent record(wxEVT_BUTTON, CProMainWindow::ID_RECORD_BUTTON);
    m_window->GetEventHandler()->ProcessEvent(record);
    ASSERT_TRUE(Module().IsAcquiring());
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_PENDING);
    EXPECT_EQ(m_window->GetRecordButton()->GetLabel(), "Wait");
    // The record state is a set of flags, so only this bit is tested.
    EXPECT_EQ(Module().GetRecordState() & RECORD_TO_FILE, RECORD_TO_FILE);

    // Pending: neither the command nor the frame's tools start or stop anything.
    m_window->GetEventHandler()->ProcessEvent(record);
    m_window->StartRecording(false);
    EXPECT_TRUE(Module().IsAcquiring());
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_PENDING);
    // The ignored StartRecording(false) is not without trace: the record flag, true in a new
    // window, now reads false.
    EXPECT_FALSE(m_window->GetRecordFlag());

    // Without this notification the window would stay pending and ignore the next command just as
    // it did above.
    m_window->OnRecordingStarted(true);
    RecordOneSecond();
    // The same command now stops the recording, because the window is in the recording state.
    m_window->GetEventHandler()->ProcessEvent(record);
    EXPECT_FALSE(Module().IsAcquiring());
    EXPECT_EQ(m_window->GetRecordButton()->GetLabel(), "Wait");
    // Permission to restart has no effect here, since the first argument says the run did not end
    // by itself.
    m_window->OnRecordingStopped(false, true);
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_IDLE);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(ProMainWindowTest, FailedStartLeavesTheWindowIdleAndShowsTheError)
{
    // No recorder: the document refuses the start.
    m_window->StartRecording(true);
    EXPECT_FALSE(Module().IsAcquiring());
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_IDLE);
    ASSERT_EQ(m_errors.size(), 1u);
    EXPECT_NE(m_errors[0].first, 0);
    // The sign of the code selects the title: a negative code is a warning, a positive one an
    // error.
    EXPECT_EQ(m_errors[0].second, m_errors[0].first < 0 ? "Warning Dialog" : "Error Dialog");
}

// The blood-pressure sensor alone has no channels: the refusal says which
// device it is and where it is used.
TEST_F(ProMainWindowTest, AStartOnTheBloodPressureSensorAloneNamesIt)
{
    CScopedSimulatedUsb usb("qvnibp");
    wxArrayString report;
    ASSERT_EQ(m_doc->FindHardware(report, 1), 1);
    std::vector<std::pair<int, wxString>> shown;
    // Replaces the fixture's reporter, because this test is about the message text that the other
    // one drops.
    m_window->SetErrorReporterForTesting(
        [&](int code, const wxString& text, const wxString&) { shown.emplace_back(code, text); });
    m_window->StartRecording(true);
    EXPECT_FALSE(Module().IsAcquiring());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, 14);
    // Find() returns a position, which may be 0, so the result is compared with wxNOT_FOUND
    // instead of being used as a boolean.
    EXPECT_NE(shown[0].second.Find(wxT("No channels have been Selected")), wxNOT_FOUND) << shown[0].second;
    EXPECT_NE(shown[0].second.Find(wxT("The QV-NIBP sensor has no recording channels")), wxNOT_FOUND)
        << shown[0].second;
}

TEST_F(ProMainWindowTest, RecordingThatEndedByItselfRestartsAfterTheCountdown)
{
    PlugRecorder();
    m_window->StartRecording(true);
    m_window->OnRecordingStarted(true);
    RecordOneSecond();

    // The worker ended the run; the frame allows a restart.
    m_window->OnRecordingStopped(true, true);
    EXPECT_FALSE(Module().IsAcquiring());
    EXPECT_EQ(m_window->GetRecordButton()->GetLabel(), "ReStarting");
    EXPECT_EQ(m_window->GetRestartCountdown(), 1);
    // The countdown is tested with times computed from this start, so the test never has to wait
    // for the real clock.
    const wxDateTime start = m_window->GetRestartStart();
    ASSERT_TRUE(start.IsValid());
    // The stop's own notification finishes the stop.
    m_window->OnRecordingStopped(false, true);
    // The window must be idle before the countdown runs out, because a start requested while it is
    // pending is ignored.
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_IDLE);

    // One millisecond short of the two seconds: nothing may start yet and the countdown must stay
    // armed.
    m_window->TestRestartCountdown(start + wxTimeSpan::Milliseconds(1999));
    EXPECT_FALSE(Module().IsAcquiring());
    EXPECT_EQ(m_window->GetRestartCountdown(), 1);
    // Exactly two seconds is enough. The restart clears the countdown and goes through the usual
    // pending state, again recording to file.
    m_window->TestRestartCountdown(start + wxTimeSpan::Seconds(2));
    EXPECT_TRUE(Module().IsAcquiring());
    EXPECT_EQ(m_window->GetRestartCountdown(), -1);
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_PENDING);
    EXPECT_EQ(Module().GetRecordState() & RECORD_TO_FILE, RECORD_TO_FILE);
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(ProMainWindowTest, NoRestartWithoutPermissionOrAfterARequestedStop)
{
    PlugRecorder();
    m_window->StartRecording(true);
    m_window->OnRecordingStarted(true);
    // The run ended by itself but the restart is not allowed, so the button returns to "Record"
    // instead of "ReStarting".
    m_window->OnRecordingStopped(true, false);
    EXPECT_FALSE(Module().IsAcquiring());
    EXPECT_EQ(m_window->GetRestartCountdown(), -1);
    EXPECT_EQ(m_window->GetRecordButton()->GetLabel(), "Record");
    m_window->OnRecordingStopped(false, false);

    // The window asked for the stop itself: an ended event just finishes it.
    m_window->StartRecording(true);
    m_window->OnRecordingStarted(true);
    // Asking for the stop first is what makes the difference: the event below has the same
    // arguments that start a countdown in the test above.
    m_window->StopRecording(true);
    m_window->OnRecordingStopped(true, true);
    EXPECT_EQ(m_window->GetRestartCountdown(), -1);
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_IDLE);
}

TEST_F(ProMainWindowTest, ResetStateAndRecordButtonLabels)
{
    // In the idle state the argument picks the label and colour: false gives the pink "Preview",
    // true the green "Record".
    m_window->UpdateRecordButton(false);
    EXPECT_EQ(m_window->GetRecordButton()->GetLabel(), "Preview");
    EXPECT_EQ(m_window->GetRecordButton()->GetBackgroundColour(), wxColour(255, 200, 200));
    EXPECT_FALSE(Module().IsRecordColour());
    m_window->UpdateRecordButton(true);
    EXPECT_EQ(m_window->GetRecordButton()->GetLabel(), "Record");
    EXPECT_EQ(m_window->GetRecordButton()->GetBackgroundColour(), wxColour(200, 255, 200));
    EXPECT_TRUE(Module().IsRecordColour());
    // After this call the same UpdateRecordButton(false) gives "Stop" instead of "Preview", so the
    // label depends on the window's state as well as on the argument.
    m_window->StopRecording(false);
    m_window->UpdateRecordButton(false);
    EXPECT_EQ(m_window->GetRecordButton()->GetLabel(), "Stop");
    // Brings back the state and record flag of a new window and asks for a redraw.
    m_window->ResetState();
    EXPECT_EQ(m_window->GetRecordingState(), CProMainWindow::STATE_IDLE);
    EXPECT_TRUE(m_window->GetRecordFlag());
    EXPECT_TRUE(m_window->IsRedrawNeeded());
}
}

namespace
{
TEST(MultiButtonTest, ClicksOnTheMainAndArrowPartsAndLabelFitting)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("test"));
    // One button has an arrow part and may grow with its label, the other has no arrow and a fixed
    // size. The checks below set the two against each other.
    auto* fitted = new CMultiButton(frame, 1, wxT("Mark"), wxDefaultPosition, wxSize(70, 20),
                                    CMultiButton::MULTIBUTTON_DROPDOWN);
    auto* fixed = new CMultiButton(frame, 2, wxT("ALL"), wxDefaultPosition, wxSize(40, 20),
                                   CMultiButton::MULTIBUTTON_FIXED_SIZE);
    std::vector<std::pair<int, bool>> clicks;   // id, arrow part
    // Both events climb from the buttons to the frame, so a single list records the clicks in
    // order together with the part that was hit.
    frame->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) { clicks.emplace_back(e.GetId(), false); });
    frame->Bind(wxEVT_MULTIBUTTON_DROPDOWN, [&](wxCommandEvent& e) { clicks.emplace_back(e.GetId(), true); });
    // Taken before the label changes, since it serves both to aim at the arrow and as the size the
    // button must outgrow.
    const int width = fitted->GetClientSize().x;
    fitted->ClickAt(1);
    fitted->ClickAt(width - 1);
    // The right edge of a button without an arrow counts as its main part.
    fixed->ClickAt(fixed->GetClientSize().x - 1);
    const std::vector<std::pair<int, bool>> expected = {{1, false}, {1, true}, {2, false}};
    EXPECT_EQ(clicks, expected);

    fitted->SetLabel(wxT("A much longer label than before"));
    EXPECT_GT(fitted->GetSize().x, width);
    fixed->SetLabel(wxT("Channel 12 with a long name"));
    EXPECT_EQ(fixed->GetSize(), wxSize(40, 20));
    frame->Destroy();
    wxTheApp->ProcessIdle();
}

// While recording, a typed width resizes the live window (no wider than the
// online buffer) and the time-axis labels count back from the newest sample,
// so the part of the window before the recording began reads negative times.
TEST_F(ProMainWindowTest, LiveLabelsAndWidthFollowTheRecording)
{
    PlugRecorder();
    // Limits the live window to 20000 points, which is 20 seconds at the 1000 points per second
    // recorded here.
    Module().GetDisplaySettings().m_max_online_display_length = 20000;
    m_window->StartRecording(true);
    ASSERT_TRUE(Module().IsAcquiring());
    // An ASSERT inside the helper only leaves the helper, so this wrapper is needed to end the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    // Let the worker take any last frames of the second.
    ASSERT_TRUE(recording_oracle::WaitFor(
        [&] { return DisplayState().GetOnlineWindow().NewestPosition() == Module().GetRecordedPointCount() - 1; }));
    // The labels below hold only for exactly 1000 points, which put the newest sample at 1 second.
    ASSERT_EQ(Module().GetRecordedPointCount(), 1000);

    // The last label is the newest time, 1 s, and the other four go back in steps of a quarter of
    // the width. For 10 s the first is 1 - 10 = -9 s and the step 2.5 s. Typing 1:00 asks for
    // 60000 points, is cut to 20000 and so shows 20 s in steps of 5 s. For 0.4 s the labels start
    // at 600 ms.
    const struct
    {
        const char* typed;
        const char* box;
        int points;
        std::vector<wxString> labels;
    } cases[] = {
        {"10", "10.000 sec", 10000, {"-9.000 sec", "-6.500 sec", "-4.000 sec", "-1.500 sec", "1.000 sec"}},
        {"4", "4.000 sec", 4000, {"-3.000 sec", "-2.000 sec", "-1.000 sec", "0", "1.000 sec"}},
        {"1:00", "20.000 sec", 20000, {"-19.000 sec", "-14.000 sec", "-9.000 sec", "-4.000 sec", "1.000 sec"}},
        {"0.4", "400.00 ms", 400, {"600 ms", "700 ms", "800 ms", "900 ms", "1.000 sec"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        m_window->ApplyTypedDisplayTime(c.typed);
        EXPECT_EQ(DisplayState().m_num_data_points, c.points);
        // The display state and its online window each hold a point count, and a new width has to
        // change both.
        EXPECT_EQ(DisplayState().GetOnlineWindow().m_count, c.points);
        EXPECT_EQ(m_window->GetDisplayTimeBox()->GetValue(), c.box);
        std::vector<wxString> labels;
        for (int i = 0; i < 5; ++i)
            labels.push_back(m_window->GetTimeAxisLabel(i)->GetLabel());
        EXPECT_EQ(labels, c.labels);
    }
    // The recording is stopped in the test itself, so that a stop that fails is noticed here.
    ASSERT_EQ(m_window->StopRecording(true), 0);
}
}

}  // namespace ProMainWindowTestFile
