// The eye-tracker set-up as the user reaches it: the dialog's controls and the
// values they move (the worked cases of its layout), and the whole road in the
// real frame: External Devices > Gazepoint EyeTracker > Setup, a recording from
// the simulated recorder with a simulated tracker, save, open again.
#include "../frame/DialogAnswers.h"
#include "../mainwin/FrameDocumentFixture.h"

#include "kymBase/computed/GazeSettingsGuard.h"
#include "support/CommaLocale.h"
#include "support/FullFolder.h"
#include "support/TempDir.h"

#include "computed/GazePointData.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "devices/eyetracker/SimulatedEyeTracker.h"
#include "shared/FrameIds.h"
#include "peripherals/EyeTrackerDialog.h"
#include "peripherals/EyeTrackerSession.h"
#include "displays/EyeTrackingDisplay.h"
#include "shared/HtmlMsgDialog.h"

#include <wx/button.h>
#include <wx/ffile.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/aui/aui.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>

namespace EyeTrackerDialogTestFile
{
using D = CEyeTrackingSetupDialog;

// Setting a wxChoice from code sends no event, so the dialog's handler would not run and the row's
// labels and fields would stay as they were. The event a user's pick causes is therefore built by
// hand, with the row added to the first shape id (row 3 gives ID_AOI_SHAPE + 3). In these tests
// shape 1 is the circle and 2 the rectangle.
void Choose(D& dialog, int row, int shape)
{
    dialog.GetShapeChoice(row)->SetSelection(shape);
    wxCommandEvent event(wxEVT_CHOICE, D::ID_AOI_SHAPE + row);
    event.SetInt(shape);
    event.SetEventObject(dialog.GetShapeChoice(row));
    dialog.GetShapeChoice(row)->ProcessWindowEvent(event);
}

// One dialog is used from top to bottom, so the blocks depend on their order: the as-built values
// must be read before SetSettings, and in, out and enabled carry over from one block to the next.
TEST(EyeTrackerDialog, ControlsAndTheValuesTheyMove)
{
    CGazeSettingsGuard guard;
    D dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Eye Tracking Setup Dialog");
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_TRUE(dialog.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    // As built, before any settings.
    EXPECT_TRUE(dialog.GetEnableBox()->GetValue());
    EXPECT_EQ(dialog.GetSpin(D::ID_GAZE_DURATION)->GetValue(), 3000);
    EXPECT_EQ(dialog.GetSpin(D::ID_TIME_OFFSET)->GetMin(), -10000);
    EXPECT_EQ(dialog.GetSpin(D::ID_HEATMAP_MAX)->GetMax(), 100000);
    EXPECT_EQ(dynamic_cast<wxCheckBox*>(dialog.FindWindow(D::ID_SHOW_HEATMAP))->GetValue(), false);
    EXPECT_EQ(dynamic_cast<wxStaticText*>(dialog.FindWindow(D::ID_AOI_LABEL + 2))->GetLabel(), "AOI#3");
    // Field ids step by eight per row with the pair added, so row 3, pair 3 is ID_COORD_FIELD +
    // 27. Rows and pairs both count from 0, while the labels count from 1.
    EXPECT_EQ(dialog.FindWindow(D::ID_COORD_FIELD + 8 * 3 + 3), dialog.GetCoordField(3, 3));
    EXPECT_EQ(dialog.GetDefaultItem()->GetId(), wxID_OK);
    EXPECT_NE(dialog.FindWindow(wxID_HELP), nullptr);

    UserEyeTrackerSetting in;
    // The settings hold seconds and the spin controls whole milliseconds: 2.5 shows as 2500, 0.1
    // as 100 and -0.25 as -250.
    in.gaze_duration = 2.5f;
    in.outlier_filter = 0.1f;
    in.time_offset = -0.25f;
    in.scaling = 40;
    in.show_heatmap = false;
    in.aoi[0] = {CGazeAreaOfInterest::SHAPE_NONE, 1.5f, 2.0f, 3.0f, 4.0f};
    // The four numbers are x, y, radius and one that a circle does not use. The 7 is there to show
    // that a value without a visible field still makes the round trip.
    in.aoi[1] = {CGazeAreaOfInterest::SHAPE_CIRCLE, 100.0f, 50.5f, 20.0f, 7.0f};
    in.aoi[2] = {CGazeAreaOfInterest::SHAPE_RECTANGLE, 10.0f, 20.0f, 300.0f, 400.0f};
    in.tracker_host = "lab-pc";
    in.tracker_port = 4343;
    // The second argument is the state of the Enable box. It was ticked as built, so false here
    // has to change it.
    ASSERT_EQ(dialog.SetSettings(in, false), 0);
    EXPECT_FALSE(dialog.GetEnableBox()->GetValue());
    EXPECT_EQ(dialog.GetSpin(D::ID_GAZE_DURATION)->GetValue(), 2500);
    EXPECT_EQ(dialog.GetSpin(D::ID_OUTLIER_FILTER)->GetValue(), 100);
    EXPECT_EQ(dialog.GetSpin(D::ID_TIME_OFFSET)->GetValue(), -250);
    EXPECT_EQ(dialog.GetCoordField(1, 1)->GetValue(), "50.5");
    // Hidden fields of "None" keep their texts; a circle's fourth pair is hidden.
    EXPECT_FALSE(dialog.GetCoordField(0, 0)->IsShown());
    EXPECT_EQ(dialog.GetCoordField(0, 0)->GetValue(), "1.5");
    EXPECT_TRUE(dialog.GetCoordField(1, 2)->IsShown());
    EXPECT_FALSE(dialog.GetCoordField(1, 3)->IsShown());
    EXPECT_EQ(dialog.GetCoordLabel(1, 2)->GetLabel(), "Radius:");
    EXPECT_EQ(dialog.GetCoordLabel(2, 3)->GetLabel(), "Y2");
    EXPECT_EQ(dialog.GetCoordLabel(2, 0)->GetLabel(), "X1:");

    UserEyeTrackerSetting out;
    // Starts as true, so that the false expected below can only have been written by GetSettings.
    bool enabled = true;
    ASSERT_EQ(dialog.GetSettings(out, enabled), 0);
    EXPECT_FALSE(enabled);
    EXPECT_TRUE(out.changed) << "set even when nothing changed";
    EXPECT_EQ(out.gaze_duration, 2.5f);
    // EXPECT_EQ compares floats exactly. 0.1 has no exact binary form, so this holds only if 100
    // ms is turned back into the very float that 0.1f stands for.
    EXPECT_EQ(out.outlier_filter, 0.1f);
    EXPECT_EQ(out.time_offset, -0.25f);
    EXPECT_EQ(out.scaling, 40);
    EXPECT_FALSE(out.show_heatmap);
    EXPECT_EQ(out.aoi[0].m_shape, CGazeAreaOfInterest::SHAPE_NONE);
    EXPECT_EQ(out.aoi[0].m_a, 1.5f);   // stored though hidden
    EXPECT_EQ(out.aoi[1].m_d, 7.0f);   // a circle's hidden fourth field
    EXPECT_EQ(out.aoi[2].m_c, 300.0f);
    EXPECT_EQ(out.tracker_host, "lab-pc");
    EXPECT_EQ(out.tracker_port, 4343);

    // 0.0015 s shows 1 ms and comes back as 0.001 s.
    in.gaze_duration = 0.0015f;
    dialog.SetSettings(in, true);
    // The half millisecond is dropped on the way into the control, so reading the settings back
    // cannot restore it.
    EXPECT_EQ(dialog.GetSpin(D::ID_GAZE_DURATION)->GetValue(), 1);
    dialog.GetSettings(out, enabled);
    EXPECT_EQ(out.gaze_duration, 0.001f);

    // Texts: the leading number, "." whatever the locale; none gives 0.
    {
        CScopedCommaLocale locale;
        VGF_REQUIRE_COMMA_LOCALE(locale);
        // "1,5" is the case that tells the locales apart: a parser following the comma locale
        // would give 1.5, while here reading stops at the comma and gives 1. The others show that
        // leading blanks are skipped, that trailing letters end the number, and that an exponent
        // counts, 2e2 being 200.
        const struct
        {
            const char* text;
            float value;
        } texts[] = {{"12abc", 12.0f}, {"", 0.0f}, {"  -3.25", -3.25f}, {"x1", 0.0f}, {"1,5", 1.0f}, {"2e2", 200.0f}};
        for (const auto& t : texts)
        {
            // Row 3 was not filled in above. Its shape does not matter here, since GetSettings
            // reads the fields whether they are shown or not.
            dialog.GetCoordField(3, 0)->SetValue(t.text);
            dialog.GetSettings(out, enabled);
            EXPECT_EQ(out.aoi[3].m_a, t.value) << t.text;
        }
    }

    // Rect, then Circle: the circle's labels and the fourth pair hidden again.
    Choose(dialog, 3, 2);
    EXPECT_TRUE(dialog.GetCoordField(3, 3)->IsShown());
    EXPECT_EQ(dialog.GetCoordLabel(3, 1)->GetLabel(), "Y1:");
    // Going through the rectangle first matters: it shows the fourth pair and relabels the row, so
    // the checks below prove that the circle undoes both.
    Choose(dialog, 3, 1);
    EXPECT_EQ(dialog.GetCoordLabel(3, 0)->GetLabel(), "X:");
    EXPECT_EQ(dialog.GetCoordLabel(3, 1)->GetLabel(), "Y:");
    EXPECT_EQ(dialog.GetCoordLabel(3, 2)->GetLabel(), "Radius:");
    EXPECT_FALSE(dialog.GetCoordField(3, 3)->IsShown());
    EXPECT_EQ(dialog.GetCoordLabel(3, 3)->GetLabel(), "");
    dialog.GetSettings(out, enabled);
    EXPECT_EQ(out.aoi[3].m_shape, CGazeAreaOfInterest::SHAPE_CIRCLE);

    // Help: the page in its own window, OK in place of Next, no Cancel, no gauge.
    struct SHelpSeen
    {
        wxString title, next, page;
        // Starts as true, so the check for a missing Cancel button fails if the callback never ran
        // or met some other dialog.
        bool cancelShown = true;
    } help;
    // Has to be in place before the Help click below, because the page is modal and the click does
    // not return until it is answered.
    CDialogAnswers answers;
    answers.answers = {[&help](wxDialog* shown) {
        auto* page = dynamic_cast<CHtmlMsgDialog*>(shown);
        if (page)
        {
            // The texts are copied out while the page is open; the checks run after the click has
            // returned, when the page need no longer exist.
            help.title = page->GetTitle();
            help.next = page->m_next_button->GetLabel();
            help.cancelShown = page->m_cancel_button->IsShown();
            help.page = page->GetPageText();
        }
        return static_cast<int>(wxID_OK);
    }};
    wxCommandEvent click(wxEVT_BUTTON, wxID_HELP);
    dialog.FindWindow(wxID_HELP)->ProcessWindowEvent(click);
    EXPECT_EQ(help.title, "Eye Tracking Help");
    EXPECT_EQ(help.next, "&OK");
    EXPECT_FALSE(help.cancelShown);
    EXPECT_TRUE(help.page.Contains("External Devices, Gazepoint EyeTracker, Setup"));
    EXPECT_TRUE(help.page.Contains("Typical Use:"));

    // Makes the dialog from its class name through the wxWidgets run-time class information. An
    // unregistered name gives null, which the cast passes on to the check. The unique_ptr owns the
    // new object.
    std::unique_ptr<wxObject> byName(wxCreateDynamicObject(wxS("CEyeTrackingSetupDialog")));
    EXPECT_NE(dynamic_cast<CEyeTrackingSetupDialog*>(byName.get()), nullptr);
}

// The tracker's address kept in the working folder: texts with carets and line
// ends come back whole; a damaged file or a port out of range changes nothing.
TEST(EyeTrackerAddressFile, RoundTripAndDamage)
{
    CGazeSettingsGuard guard;
    CTempDir dir;
    const wxString folder = dir.Path().string();
    // SaveAddress and LoadAddress are given only a folder; the address itself travels through
    // these shared settings, so writing through this reference decides what is saved and shows
    // what was loaded.
    CGazeDisplaySettings& settings = CGazePointData::DisplaySettings();
    // The host holds the separator, a line end and a whole line that looks like a port record.
    // Written as it stands, it would be cut at the caret and its second line could be taken for
    // port 1 instead of 5000.
    settings.tracker_host = "lab^pc\nEYETRACKER_PORT^1^";
    settings.tracker_port = 5000;
    ASSERT_TRUE(CEyeTrackerSession::SaveAddress(folder));
    {
        // On a full disk the old address stays and the failure says why (the
        // file's wxFFile was closed twice after a failed close before).
        const CFullFolder full(dir.Path() / "full", {{CEyeTrackerSession::ADDRESS_FILE, "EYETRACKER_PORT^4000^\r\n"}});
        wxString failure;
        EXPECT_FALSE(CEyeTrackerSession::SaveAddress(wxString(full.Str()), &failure));
        EXPECT_NE(failure.Find("No space left on device"), wxNOT_FOUND) << failure;
        EXPECT_NE(failure.Find(CEyeTrackerSession::ADDRESS_FILE), wxNOT_FOUND) << failure;
        // Opened in binary so that the line end is compared byte for byte with the old contents.
        std::ifstream in(full.Path() / CEyeTrackerSession::ADDRESS_FILE, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "EYETRACKER_PORT^4000^\r\n");
    }
    // Back to the defaults, so the host and port checked next can only have come from the file.
    settings = {};
    CEyeTrackerSession::LoadAddress(folder);
    EXPECT_EQ(settings.tracker_host, "lab^pc\nEYETRACKER_PORT^1^");
    EXPECT_EQ(settings.tracker_port, 5000);

    // 70000 is above 65535, the highest port. "12ab" is refused whole, unlike a coordinate text,
    // which would give 12, and an empty host leaves the default. The last row shows that bare line
    // feeds and a missing final line end are accepted.
    const struct
    {
        const char* text;
        const char* host;
        int port;
    } files[] = {{"EYETRACKER_PORT^70000^\r\n", "127.0.0.1", 4242},
                 {"EYETRACKER_PORT^12ab^\r\nEYETRACKER_HOST^^\r\n", "127.0.0.1", 4242},
                 {"garbage", "127.0.0.1", 4242},
                 {"EYETRACKER_HOST^simulated^\nEYETRACKER_PORT^4243^", "simulated", 4243}};
    for (const auto& f : files)
    {
        settings = {};
        // The temporary wxFFile is closed at the end of this statement, so the text is on disk
        // before LoadAddress reads it. "wb" replaces the previous case's file and leaves the line
        // ends alone.
        wxFFile(wxString(folder) + "/" + CEyeTrackerSession::ADDRESS_FILE, "wb").Write(wxString(f.text));
        CEyeTrackerSession::LoadAddress(folder);
        EXPECT_EQ(settings.tracker_host, f.host) << f.text;
        EXPECT_EQ(settings.tracker_port, f.port) << f.text;
    }
    settings = {};
    // A folder that does not exist leaves the defaults standing.
    CEyeTrackerSession::LoadAddress(folder + "/absent");
    EXPECT_EQ(settings.tracker_host, "127.0.0.1");
}

class EyeTrackerRoadTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_file_ui.answer = ESaveAnswer::Cancel;
        MakeFrame(wxSize(1000, 700));
    }
    // Looks the menu up afresh on each call instead of keeping a pointer. MakeFrame must have run,
    // as it does in SetUp.
    wxMenu* ExternalDevicesMenu()
    {
        return m_frame->GetMenuBar()->GetMenu(static_cast<size_t>(m_frame->GetExternalDevicesMenuIndex()));
    }
    // As a member it is built before SetUp and destroyed after TearDown, so it spans both.
    CGazeSettingsGuard m_guard;
};

// Each stage feeds the next: the dialog sets the address and enables the device, the recording
// needs both, and the saved file needs the recorded block. Where a later step could not go on, an
// ASSERT ends the test.
TEST_F(EyeTrackerRoadTest, SetUpRecordSaveAndOpenAgain)
{
    CSimulatedEyeTracker tracker(100.0);
    // Started before the dialog is opened, since the callback below asks the tracker for its port.
    ASSERT_TRUE(tracker.Start());
    // A device's menu ids are a first id plus the device's number; set-up, submenu and enable
    // entries each have their own first id.
    const int setup = ID_EXTERNAL_SETUP_FIRST + EYE_TRACKER_DEVICE;
    wxMenuItem* item = ExternalDevicesMenu()->FindItem(setup);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ExternalDevicesMenu()->FindItem(ID_EXTERNAL_MENU_FIRST + EYE_TRACKER_DEVICE)->GetItemLabelText(),
              "Gazepoint EyeTracker");

    // The user ticks Enable, points the tracker at the simulated one and draws a
    // rectangle as the first area of interest.
    CDialogAnswers answers;
    answers.answers = {[&](wxDialog* shown) {
        auto* d = dynamic_cast<CEyeTrackingSetupDialog*>(shown);
        if (!d)
            return static_cast<int>(wxID_CANCEL);
        d->GetEnableBox()->SetValue(true);
        d->GetHostField()->SetValue("127.0.0.1");
        d->GetPortField()->SetValue(tracker.GetPort());
        // Sends the choice event too, so the row is switched to a rectangle as it would be by hand
        // before its four corners are typed.
        Choose(*d, 0, 2);
        const char* corners[] = {"10", "20", "300", "400"};
        for (int pair = 0; pair < 4; ++pair)
            d->GetCoordField(0, pair)->SetValue(corners[pair]);
        // In milliseconds: -125 becomes the -0.125 s checked below, which a float holds exactly.
        d->GetSpin(D::ID_TIME_OFFSET)->SetValue(-125);
        return static_cast<int>(wxID_OK);
    }};
    // Off beforehand, so that the flag found set afterwards is the dialog's doing.
    ASSERT_FALSE(Module().GetOptionFlag(EYE_TRACKER_DEVICE));
    // The modal dialog opens and is answered inside this call, so its results can be checked on
    // the next line.
    Command(setup);
    EXPECT_TRUE(Module().GetOptionFlag(EYE_TRACKER_DEVICE));
    EXPECT_TRUE(MenuChecked(ID_EXTERNAL_ENABLE_FIRST + EYE_TRACKER_DEVICE));
    const CGazeAreaOfInterest rect = CGazePointData::DisplaySettings().aoi[0];
    EXPECT_EQ(rect.m_shape, CGazeAreaOfInterest::SHAPE_RECTANGLE);
    EXPECT_EQ(rect.m_d, 400.0f);
    EXPECT_EQ(CGazePointData::DisplaySettings().time_offset, -0.125f);

    // A recording: the tracker's records go into the block, tied to the user text
    // sent while it runs.
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    // A failed ASSERT inside a helper only leaves the helper; the wrapper makes it end this test
    // as well.
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    ASSERT_TRUE(Pump([&] { return Module().IsEyeLinkOn(); }));
    // Being connected does not yet mean that data has arrived, hence a second wait for the first
    // sample. The block is fetched anew on each turn, as it may still be null.
    ASSERT_TRUE(Pump([&] {
        const COnlineBlock* block = Module().GetRecordingBlock();
        return block && !const_cast<COnlineBlock*>(block)->GetGazeData().m_samples.empty();
    }));
    EXPECT_TRUE(m_frame->GetStatusBar()->GetStatusText(1).StartsWith("Eye tracker connected at 127.0.0.1:"))
        << m_frame->GetStatusBar()->GetStatusText(1);
    // Colons, a space and quotes are all in the text, and it must come back from the samples
    // unchanged.
    ASSERT_EQ(Module().SendUserData("IMAGE:40:50:face \"1\".png"), 0);
    ASSERT_TRUE(Pump([&] {
        const auto& samples = Module().GetRecordingBlock()->GetGazeData().m_samples;
        // The size test comes first, which also keeps back() from being called on an empty list.
        return samples.size() > 10 && samples.back().m_user_data == "IMAGE:40:50:face \"1\".png";
    }));
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    ASSERT_EQ(m_doc->Stop(), 0);
    // The condition is never true, so this runs to its limit and gives events still waiting after
    // the stop a chance to be handled.
    Pump([] { return false; }, 20);
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    // The status line says how many were taken (after the recording window's own
    // word), once the last records are in.
    EXPECT_TRUE(Pump([&] {
        // Counted again on each turn, because samples may still be added after the stop; text and
        // count agree only once both are final.
        const size_t n = Module().GetBlockList().front().GetGazeData().m_samples.size();
        return m_frame->GetStatusBar()->GetStatusText(1) ==
               wxString::Format("Eye tracking: %zu gaze samples recorded", n);
    }, 600)) << m_frame->GetStatusBar()->GetStatusText(1);
    // A copy, not a reference: opening the file below fills the block list again, and the samples
    // from before are still needed for comparison.
    const CGazePointData recorded = Module().GetBlockList().front().GetGazeData();
    ASSERT_GT(recorded.m_samples.size(), 10u);
    EXPECT_EQ(recorded.m_screen_width, 1280.0f);
    EXPECT_EQ(recorded.m_tracker_name, "Simulated tracker");
    EXPECT_TRUE(recorded.m_start_time.IsValid());
    EXPECT_TRUE(std::filesystem::exists(
        std::filesystem::path(Module().GetBlockList().front().GetWorkingFolder().ToStdString()) /
        CEyeTrackerSession::CAPTURE_FILE));

    // Save, forget the settings, open again: the samples and the settings return.
    const std::filesystem::path file = m_dir.Path() / "gaze.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), false, true), 0) << m_doc->GetLastFileError();
    // Wiped so that the area and the time offset found after opening must come from the file.
    CGazePointData::DisplaySettings() = {};
    ASSERT_EQ(m_doc->LoadFile(file.string(), nullptr, true, false), 0) << m_doc->GetLastFileError();
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    const CGazePointData& back = Module().GetBlockList().front().GetGazeData();
    ASSERT_EQ(back.m_samples.size(), recorded.m_samples.size());
    // The time may differ by up to a thousandth after the round trip, while the number of samples
    // and the user text must match exactly.
    EXPECT_NEAR(back.m_samples.back().m_time, recorded.m_samples.back().m_time, 1e-3);
    EXPECT_EQ(back.m_samples.back().m_user_data, recorded.m_samples.back().m_user_data);
    EXPECT_EQ(back.m_tracker_name, "Simulated tracker");
    EXPECT_EQ(CGazePointData::DisplaySettings().aoi[0].m_c, 300.0f);
    EXPECT_EQ(CGazePointData::DisplaySettings().time_offset, -0.125f);
    EXPECT_EQ(CGazePointData::DisplaySettings().tracker_port, CGazeDisplaySettings::DEFAULT_TRACKER_PORT)
        << "the address is no document's";
    EXPECT_EQ(Module().GetEyeTrackerData().m_tracker_name, "Simulated tracker");
    // It is this computer's: kept in the working folder since the set-up's OK.
    CEyeTrackerSession::LoadAddress(Module().GetWorkingFolder());
    EXPECT_EQ(CGazePointData::DisplaySettings().tracker_host, "127.0.0.1");
    // The port was at its default just above, so finding the tracker's port now shows that the
    // folder's file supplied it.
    EXPECT_EQ(CGazePointData::DisplaySettings().tracker_port, tracker.GetPort());

    // The eye-tracking window opens from the tracker's menu.
    ASSERT_NE(ExternalDevicesMenu()->FindItem(ID_EYE_TRACKING_WINDOW), nullptr);
    Command(ID_EYE_TRACKING_WINDOW);
    EXPECT_TRUE(m_frame->GetAuiManager().GetPane(m_frame->GetEyeTrackingDisplay()).IsShown());
}
// With nothing listening at the tracker's address the recording goes on without
// gaze data, and the status line names the address and the reason.
TEST_F(EyeTrackerRoadTest, NoTrackerListeningIsSaidAndTheRecordingGoesOn)
{
    int port = 0;
    {
        // Starting a tracker and letting it go at the closing brace yields a port number that was
        // usable a moment ago and has no listener now. Only the number leaves the block.
        CSimulatedEyeTracker gone;
        ASSERT_TRUE(gone.Start());
        port = gone.GetPort();
    }
    // The address is set directly, as this test is not about the dialog. It has to be there before
    // the recording starts.
    CGazePointData::DisplaySettings().tracker_host = "127.0.0.1";
    CGazePointData::DisplaySettings().tracker_port = port;
    ASSERT_TRUE(Module().ToggleExternalDevice(EYE_TRACKER_DEVICE));
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    // Only the start of the status text is compared, since the reason follows it and its wording
    // is not fixed here.
    const wxString expected = wxString::Format("no eye tracker answers at 127.0.0.1:%d", port);
    ASSERT_TRUE(Pump([&] { return m_frame->GetStatusBar()->GetStatusText(1).StartsWith(expected); }))
        << m_frame->GetStatusBar()->GetStatusText(1);
    // Recorded after the message has appeared, so the points counted at the end show that the
    // recorder carried on without the tracker.
    ASSERT_NO_FATAL_FAILURE(RecordOneSecond());
    ASSERT_EQ(m_doc->Stop(), 0);
    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    EXPECT_TRUE(Module().GetBlockList().front().GetGazeData().m_samples.empty());
    EXPECT_GE(Module().GetRecordedPointCount(), 1000);
}
} // namespace EyeTrackerDialogTestFile
