// The user's road: Edit > Video Capture... picks the test source and a format
// and switches recording on; the choices are kept and shown again; a recording
// from the simulated KYM366 then leaves a playable "vgvideo.mp4" (checked with
// gst-discoverer-1.0) and "videocapture.txt" with its start in the block's
// working folder, while the preview window shows the picture.
#include "Vellograf/mainwin/FrameDocumentFixture.h"
#include "../frame/DialogAnswers.h"
#include "shared/FrameIds.h"
#include "videocapture/VideoCaptureRun.h"
#include "videocapture/VideoCaptureSetupDialog.h"
#include "videocapture/VideoPreviewPanel.h"

#include "CaptureFileProbe.h"

#include "datamodule/DataModule.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/tokenzr.h>

namespace VideoCaptureRoadTestFile
{

// Goes the whole way from a menu command to finished files, with a frame, its document and a
// simulated recorder. Command and Pick send the events that menu and controls would send, and
// m_dialogs answers a modal dialog with the next queued function. The choices made there reach a
// file in the working folder, are read back by a second CVideoCaptureRun, and take effect when
// recording starts. Capture starts and ends alongside the recording, so the test pumps until it
// runs and again until it has stopped, and then compares the files with the block.
class VideoCaptureRoadTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        MakeFrame(wxSize(1000, 700));
    }
    // The event is handled before ProcessWindowEvent returns, so a modal dialog opened by the
    // command has been answered and closed when Command is done.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }
    // The fatal checks leave Pick alone, not the function that called it; after a failure the rest
    // of the dialog's answer still runs.
    static void Pick(wxDialog* dialog, int id, const wxString& item)
    {
        auto* choice = dynamic_cast<wxChoice*>(dialog->FindWindow(id));
        ASSERT_NE(choice, nullptr);
        const int at = choice->FindString(item);
        ASSERT_NE(at, wxNOT_FOUND) << item;
        choice->SetSelection(at);
        // SetSelection changes the control without sending an event. The dialog refills its
        // dependent lists on wxEVT_CHOICE, so the event is sent by hand, with the position a real
        // one would carry.
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(choice);
        event.SetInt(at);
        choice->GetEventHandler()->ProcessEvent(event);
    }
    CDialogAnswers m_dialogs;
};

TEST_F(VideoCaptureRoadTest, SetUpThenRecordLeavesAPlayableVideo)
{
    // The menu carries the item.
    wxMenuBar* bar = m_frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    wxMenuItem* item = bar->FindItem(ID_VIDEO_CAPTURE_SETUP);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabelText(), "Video Capture...");

    // Queued before the command is sent, because the command opens the dialog and does not return
    // until it is answered.
    m_dialogs.answers.push_back([](wxDialog* dialog) {
        // Source, size, format, in this order: the first two decide which formats are listed, and
        // "Small" keeps the 320 x 240 one.
        Pick(dialog, CVideoCaptureSetupDialog::ID_VIDEO_SOURCE, "Test pattern (no camera)");
        Pick(dialog, CVideoCaptureSetupDialog::ID_VIDEO_SIZE, "Small");
        Pick(dialog, CVideoCaptureSetupDialog::ID_VIDEO_FORMAT, "Width: 320, Height: 240, Frame rate: 30");
        // SetValue sends no event either, so the switch counts by its state when the dialog is
        // closed with OK.
        dynamic_cast<wxCheckBox*>(dialog->FindWindow(CVideoCaptureSetupDialog::ID_RECORD_VIDEO))->SetValue(true);
        return static_cast<int>(wxID_OK);
    });
    Command(ID_VIDEO_CAPTURE_SETUP);
    ASSERT_EQ(m_dialogs.titles.size(), 1u);
    EXPECT_EQ(m_dialogs.titles[0], "Video Capture Setup");
    const wxString setupFile = wxFileName(m_doc->GetWorkingFolder(), "videocapture_setup.txt").GetFullPath();
    ASSERT_TRUE(wxFileName::FileExists(setupFile));

    // Opened again, the dialog shows what was chosen (the test only looks, then cancels).
    wxString source, size, format;
    // Starts as false, so that true further down can come from nothing but the check box.
    bool record = false;
    m_dialogs.answers.push_back([&](wxDialog* dialog) {
        source = dynamic_cast<wxChoice*>(dialog->FindWindow(CVideoCaptureSetupDialog::ID_VIDEO_SOURCE))->GetStringSelection();
        size = dynamic_cast<wxChoice*>(dialog->FindWindow(CVideoCaptureSetupDialog::ID_VIDEO_SIZE))->GetStringSelection();
        format = dynamic_cast<wxChoice*>(dialog->FindWindow(CVideoCaptureSetupDialog::ID_VIDEO_FORMAT))->GetStringSelection();
        record = dynamic_cast<wxCheckBox*>(dialog->FindWindow(CVideoCaptureSetupDialog::ID_RECORD_VIDEO))->GetValue();
        return static_cast<int>(wxID_CANCEL);
    });
    Command(ID_VIDEO_CAPTURE_SETUP);
    EXPECT_EQ(source, "Test pattern (no camera)");
    EXPECT_EQ(size, "Small");
    EXPECT_EQ(format, "Width: 320, Height: 240, Frame rate: 30");
    EXPECT_TRUE(record);
    // And so does the program's next start, which reads the file.
    CVideoCaptureRun next(nullptr);
    // Giving the folder is enough to load the kept choices; no separate read is needed before
    // GetSetup.
    next.SetSetupFolder(m_doc->GetWorkingFolder());
    EXPECT_TRUE(next.GetSetup().record_video);
    EXPECT_EQ(next.GetSetup().video_name, "Test pattern (no camera)");
    // Positions, not texts: format 0 is the first in the camera's list, size 1 is "Small", and -1
    // below stands for no microphone.
    EXPECT_EQ(next.GetSetup().video_format, 0);
    EXPECT_EQ(next.GetSetup().video_size, 1);
    EXPECT_EQ(next.GetSetup().audio_source, -1);

    // Recording.
    ASSERT_NO_FATAL_FAILURE(PlugRecorder());
    ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
    // A fatal check inside a helper returns from the helper alone; the wrapper ends the test too,
    // instead of going on without a recording.
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    CVideoCaptureRun* capture = m_frame->GetVideoCapture();
    ASSERT_NE(capture, nullptr);
    // An error ends the wait as well, so a failed start is reported by the next line with its
    // reason rather than by running out of time.
    ASSERT_TRUE(Pump([&] { return capture->IsCapturing() || !capture->GetLastError().empty(); }));
    ASSERT_TRUE(capture->IsCapturing()) << capture->GetLastError();
    ASSERT_NE(capture->GetPreviewFrame(), nullptr);
    EXPECT_TRUE(capture->GetPreviewFrame()->IsShown());
    EXPECT_EQ(capture->GetPreviewFrame()->GetTitle(), "Video Capture");
    // The preview shows the moving test picture.
    ASSERT_TRUE(Pump([&] { return capture->GetPreviewPanel()->HasPicture(); }));
    // The recorder's clock is simulated and moved on by hand; the wait below is for at least 1000
    // points to have arrived from it.
    m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
    ASSERT_TRUE(recording_oracle::WaitFor([&] { return Module().GetRecordedPointCount() >= 1000; }));
    // Asked for while capture still runs, to be held against the block's working folder after the
    // stop.
    const wxString folder = capture->GetCaptureFolder();
    ASSERT_EQ(m_doc->Stop(), 0);
    // Capture may end a little after the document has stopped. The probe has to wait for that, or
    // it would meet an unfinished file.
    ASSERT_TRUE(Pump([&] { return !capture->IsCapturing(); }));
    EXPECT_TRUE(capture->GetLastError().empty()) << capture->GetLastError();
    EXPECT_FALSE(capture->GetPreviewFrame()->IsShown());

    ASSERT_EQ(Module().GetBlockList().size(), 1u);
    COnlineBlock& block = Module().GetBlockList().front();
    EXPECT_EQ(block.GetWorkingFolder(), folder);
    const SMediaProbe probe = ProbeMediaFile(wxFileName(folder, "vgvideo.mp4").GetFullPath().ToStdString());
    ASSERT_TRUE(probe.ran) << probe.text;
    EXPECT_GT(probe.seconds, 0.0) << probe.text;
    EXPECT_NE(probe.text.find("Width: 320"), std::string::npos) << probe.text;

    // "videocapture.txt": the start line, read by hand, lies at or after the block's start.
    wxString text;
    ASSERT_TRUE(wxFFile(wxFileName(folder, "videocapture.txt").GetFullPath()).ReadAll(&text));
    EXPECT_TRUE(text.StartsWith("BEGIN_VIDEOCAPTURE_DATA_SETTINGS\r\n")) << text;
    wxString startLine;
    // Both characters of a line end are separators and empty pieces are dropped, so "\r\n" leaves
    // no blank lines between the real ones.
    for (const wxString& line : wxStringTokenize(text, "\r\n", wxTOKEN_STRTOK))
        if (line.StartsWith("STARTTIME^"))
            startLine = line;
    // Empty fields are kept here, so that a missing value cannot shift the rest: 0 is the key, 1
    // the date, 2 the time and 3 the milliseconds.
    const wxArrayString f = wxStringTokenize(startLine, "^", wxTOKEN_RET_EMPTY_ALL);
    ASSERT_GE(f.size(), 4u) << text;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = -1;
    ASSERT_EQ(std::sscanf(f[1].c_str(), "%d-%d-%d", &y, &mo, &d), 3) << startLine;
    ASSERT_EQ(std::sscanf(f[2].c_str(), "%d:%d:%d", &h, &mi, &s), 3) << startLine;
    ASSERT_EQ(std::sscanf(f[3].c_str(), "%d", &ms), 1) << startLine;
    // The milliseconds are padded to three digits: 7 must be written as "007".
    ASSERT_EQ(f[3].length(), 3u);
    // The constructor takes the day first and the year third, and wxDateTime counts months from 0,
    // so a 3 in the file becomes 2, March.
    wxDateTime start(static_cast<wxDateTime::wxDateTime_t>(d), static_cast<wxDateTime::Month>(mo - 1), y,
                     static_cast<wxDateTime::wxDateTime_t>(h), static_cast<wxDateTime::wxDateTime_t>(mi),
                     static_cast<wxDateTime::wxDateTime_t>(s), static_cast<wxDateTime::wxDateTime_t>(ms));
    ASSERT_TRUE(start.IsValid());
    EXPECT_GE(start.GetValue(), block.GetStartTime().GetValue()) << startLine;
    EXPECT_LE(start.GetValue(), wxDateTime::UNow().GetValue());
    // The block carries the same start into the data file.
    EXPECT_EQ(block.GetVideoCapture().m_start_time.GetValue(), start.GetValue());
}

} // namespace VideoCaptureRoadTestFile
