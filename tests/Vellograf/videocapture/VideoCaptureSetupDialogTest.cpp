// The video-capture set-up dialog: the size filter over a camera's formats,
// the format chosen when none was, the microphone's "None", and the record
// left alone when there is no camera. Choices are made through the controls
// and their own events, as a user makes them.
#include "videocapture/VideoCaptureSetupDialog.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <string>
#include <vector>

namespace VideoCaptureSetupDialogTestFile
{

// Checks the set-up dialog and the small file that keeps its choices. The dialog tests fill the
// controls with SetSettings, change them through Pick, and take the outcome with GetSettings.
// Positions in FOUR_FORMATS serve as the camera's own format numbers, which must survive the size
// filter although the list on screen is shorter. The file test compares the written text to the
// letter, reads it back, and then tries damaged files and no file.
const std::vector<std::wstring> FOUR_FORMATS = {
    L"Width: 320, Height: 240, Frame rate: 30", L"Width: 640, Height: 480, Frame rate: 30",
    L"Width: 1024, Height: 768, Frame rate: 30", L"Width: 1280, Height: 720, Frame rate: 30"};

class VideoCaptureSetupDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dialog = new CVideoCaptureSetupDialog(nullptr, wxID_ANY, wxT("Video Capture Setup")); }
    // A wxWidgets top-level window is ended with Destroy and not with delete, since events for it
    // may still be pending.
    void TearDown() override { m_dialog->Destroy(); }

    // Null when the id belongs to no choice control. Pick and Items use the result unchecked, so
    // they must be given the ids of the dialog's lists.
    wxChoice* Choice(int id) { return dynamic_cast<wxChoice*>(m_dialog->FindWindow(id)); }
    void Pick(int id, int item)
    {
        wxChoice* choice = Choice(id);
        choice->SetSelection(item);
        // Setting the selection sends no event by itself; without this one the dialog would not
        // refill the lists that depend on the choice.
        wxCommandEvent event(wxEVT_CHOICE, id);
        event.SetEventObject(choice);
        event.SetInt(item);
        choice->GetEventHandler()->ProcessEvent(event);
    }
    std::vector<wxString> Items(int id)
    {
        std::vector<wxString> items;
        for (unsigned i = 0; i < Choice(id)->GetCount(); ++i)
            items.push_back(Choice(id)->GetString(i));
        return items;
    }
    static CVideoCaptureSettings TwoCameras()
    {
        CVideoCaptureSettings settings;
        // The second camera has a single format, found nowhere in the first one's list, so a list
        // left over from the other camera shows at once.
        settings.video_sources = {{L"Camera A", FOUR_FORMATS}, {L"Camera B", {L"Width: 800, Height: 600"}}};
        settings.audio_sources = {{L"Mic", {L"44100 Hz, Bits: 16"}}};
        return settings;
    }

    CVideoCaptureSetupDialog* m_dialog = nullptr;
};

TEST_F(VideoCaptureSetupDialogTest, SizeFilterAndChosenFormat)
{
    struct SCase
    {
        const char* what;
        int format; // in the record
        // 0 is All, 1 Small, 2 Med and 3 Large.
        int size;   // picked in the dialog
        std::vector<int> listed; // formats listed, by their width's position in FOUR_FORMATS
        // Counted in the filtered list on screen, unlike the format above, which is counted in the
        // camera's own list.
        int selected;            // item selected, -1 none
    };
    // With no format chosen the 640 one, position 1, is the aim. Small leaves it out and falls
    // back to the item before it, the 320 one; under Large nothing listed comes before it, so
    // nothing is selected. A format already chosen stays listed whatever the filter: format 3
    // under Small gives 0 and 3, with the second item selected.
    const std::vector<SCase> cases = {
        {"All, none chosen: the 640 one", -1, 0, {0, 1, 2, 3}, 1},
        {"Small: the item before the left-out 640", -1, 1, {0}, 0},
        {"Med", -1, 2, {1}, 0},
        {"Large: no 640 listed, nothing selected", -1, 3, {2, 3}, -1},
        {"a chosen 320 stays under Large", 0, 3, {0, 2, 3}, 0},
        {"a chosen 1280 under Small", 3, 1, {0, 3}, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CVideoCaptureSettings settings = TwoCameras();
        settings.video_format = c.format;
        // The same dialog serves all the cases, so SetSettings has to replace whatever the case
        // before left in the controls.
        m_dialog->SetSettings(settings, false);
        Pick(CVideoCaptureSetupDialog::ID_VIDEO_SIZE, c.size);
        std::vector<wxString> expected;
        for (int i : c.listed)
            expected.push_back(wxString(FOUR_FORMATS[static_cast<size_t>(i)]));
        EXPECT_EQ(Items(CVideoCaptureSetupDialog::ID_VIDEO_FORMAT), expected);
        EXPECT_EQ(Choice(CVideoCaptureSetupDialog::ID_VIDEO_FORMAT)->GetSelection(), c.selected);
        // OK gives the position in the camera's own list, not in the filtered one.
        CVideoCaptureSettings out = settings;
        // Starts as the opposite of what the dialog was given, so that false proves the value was
        // written.
        bool record = true;
        m_dialog->GetSettings(out, record);
        EXPECT_FALSE(record);
        // The way back from screen to camera: in the last case item 1 of the listed 0 and 3 gives
        // format 3. With nothing selected the record keeps the format it came with, here -1.
        EXPECT_EQ(out.video_format,
                  c.selected < 0 ? c.format : c.listed[static_cast<size_t>(c.selected)]);
        EXPECT_EQ(m_dialog->GetOwnSettings().video_size, c.size);
    }
}

TEST_F(VideoCaptureSetupDialogTest, CameraMicrophoneAndRecordSwitch)
{
    CVideoCaptureSettings settings = TwoCameras();
    settings.video_format = 3;
    m_dialog->SetSettings(settings, true);
    EXPECT_EQ(Items(CVideoCaptureSetupDialog::ID_VIDEO_SOURCE), (std::vector<wxString>{"Camera A", "Camera B"}));
    EXPECT_EQ(Items(CVideoCaptureSetupDialog::ID_AUDIO_SOURCE), (std::vector<wxString>{"None", "Mic"}));
    EXPECT_EQ(Choice(CVideoCaptureSetupDialog::ID_AUDIO_SOURCE)->GetSelection(), 0);
    // The size shown is Med although the chosen format is 1280 wide: the filter is a choice of its
    // own and does not follow from the format.
    EXPECT_EQ(Choice(CVideoCaptureSetupDialog::ID_VIDEO_SIZE)->GetStringSelection(), "Med");
    EXPECT_TRUE(dynamic_cast<wxCheckBox*>(m_dialog->FindWindow(CVideoCaptureSetupDialog::ID_RECORD_VIDEO))->GetValue());

    // Another camera: its own formats, and none of the first camera's index.
    Pick(CVideoCaptureSetupDialog::ID_VIDEO_SIZE, 0);
    Pick(CVideoCaptureSetupDialog::ID_VIDEO_SOURCE, 1);
    // The first camera's format 3 must not follow to a camera with one format, where it would
    // point past the end.
    EXPECT_EQ(Items(CVideoCaptureSetupDialog::ID_VIDEO_FORMAT), (std::vector<wxString>{"Width: 800, Height: 600"}));
    Pick(CVideoCaptureSetupDialog::ID_VIDEO_FORMAT, 0);
    Pick(CVideoCaptureSetupDialog::ID_AUDIO_SOURCE, 1);
    CVideoCaptureSettings out = settings;
    bool record = false;
    m_dialog->GetSettings(out, record);
    EXPECT_TRUE(record);
    EXPECT_EQ(out.video_source, 1);
    EXPECT_EQ(out.video_format, 0);
    // "None" takes item 0 of the list, so the microphone picked as item 1 is number 0 among the
    // sources.
    EXPECT_EQ(out.audio_source, 0);

    // Without any camera OK changes nothing.
    CVideoCaptureSettings none;
    // Microphones are still offered, so it is the missing camera alone that keeps the record as it
    // was.
    none.audio_sources = settings.audio_sources;
    m_dialog->SetSettings(none, false);
    CVideoCaptureSettings kept = settings;
    // Filled with values that differ from what the dialog was just given, as is the switch below,
    // so that anything written by OK would show.
    kept.video_source = 1;
    kept.audio_source = 0;
    bool keptRecord = true;
    m_dialog->GetSettings(kept, keptRecord);
    EXPECT_TRUE(keptRecord);
    EXPECT_EQ(kept.video_source, 1);
    EXPECT_EQ(kept.audio_source, 0);
    EXPECT_EQ(kept.video_format, 3);
}

TEST_F(VideoCaptureSetupDialogTest, ByClassName)
{
    // wxWidgets finds the class by its registered name and runs the default constructor; the
    // controls appear with the call to Create, so that must come before any look for them.
    wxObject* made = wxCreateDynamicObject("CVideoCaptureSetupDialog");
    ASSERT_NE(made, nullptr);
    auto* dialog = dynamic_cast<CVideoCaptureSetupDialog*>(made);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->Create(nullptr, wxID_ANY, wxT("Video Capture Setup")));
    EXPECT_NE(dialog->FindWindow(CVideoCaptureSetupDialog::ID_VIDEO_FORMAT), nullptr);
    dialog->Destroy();
}

// The choices kept between runs: written, read back (names with the field
// separator and line ends stay whole), and damaged files refused with a reason.
TEST(VideoCaptureSetupFileTest, KeptChoicesReadBack)
{
    const wxString path = wxFileName::CreateTempFileName("vgf-capture-setup");
    CVideoCaptureSetup setup;
    setup.record_video = true;
    setup.video_source = 2;
    // The separator and the line end would break the line format, so both are written as spaces.
    // "Cam ^2" becomes "Cam", two spaces and "2", one of them its own and one in place of the "^".
    setup.video_name = "Cam ^2\nleft";
    setup.video_format = 7;
    setup.video_size = 3;
    setup.audio_source = 0;
    setup.audio_name = "Mic";
    wxString error;
    {
        // Holds until the closing brace, which brings the former locale back, so the rest of the
        // test does not run under German settings.
        wxLocale german(wxLANGUAGE_GERMAN); // numbers stay in the C locale
        ASSERT_TRUE(setup.Write(path, error)) << error;
    }
    wxString text;
    ASSERT_TRUE(wxFFile(path).ReadAll(&text));
    EXPECT_EQ(text, "BEGIN_VIDEOCAPTURE_SETUP\r\nRECORD_VIDEO^1^\r\nVIDEO_SOURCE^2^Cam  2 left^\r\n"
                    "VIDEO_FORMAT^7^\r\nVIDEO_SIZE^3^\r\nAUDIO_SOURCE^0^Mic^\r\nEND_VIDEOCAPTURE_SETUP\r\n");
    CVideoCaptureSetup back;
    ASSERT_TRUE(back.Read(path, error)) << error;
    EXPECT_TRUE(back.record_video);
    EXPECT_EQ(back.video_source, 2);
    // Reading back gives the name as written, with its spaces, not the one first set.
    EXPECT_EQ(back.video_name, "Cam  2 left");
    EXPECT_EQ(back.video_format, 7);
    EXPECT_EQ(back.video_size, 3);
    EXPECT_EQ(back.audio_source, 0);
    EXPECT_EQ(back.audio_name, "Mic");

    struct SCase
    {
        const char* what;
        const char* text;
        const char* says;
    };
    // A file without its end line counts as incomplete even if the lines it has are good, and so
    // does a text of another kind. A number that cannot be read is reported as a bad line.
    const SCase bad[] = {
        {"cut off", "BEGIN_VIDEOCAPTURE_SETUP\r\nRECORD_VIDEO^1^\r\n", "incomplete"},
        {"no number", "BEGIN_VIDEOCAPTURE_SETUP\r\nVIDEO_FORMAT^seven^\r\nEND_VIDEOCAPTURE_SETUP\r\n", "bad line"},
        {"not ours", "hello\r\n", "incomplete"},
    };
    for (const SCase& c : bad)
    {
        SCOPED_TRACE(c.what);
        // Binary mode keeps the line ends as given and empties the old file. The temporary wxFFile
        // closes at the end of the statement, so the text is on disk before it is read.
        ASSERT_TRUE(wxFFile(path, "wb").Write(wxString(c.text)));
        // A copy of good choices, so that a refused read can be seen to have left them alone.
        CVideoCaptureSetup kept = setup;
        error.clear();
        EXPECT_FALSE(kept.Read(path, error));
        EXPECT_NE(error.find(c.says), wxString::npos) << error;
        EXPECT_NE(error.find(path), wxString::npos) << error;
        EXPECT_EQ(kept.video_format, 7); // nothing half-read is taken
    }
    // Removing the file also sets up the last check: the same path now names nothing.
    wxRemoveFile(path);
    // No file yet: the defaults, and no error.
    CVideoCaptureSetup fresh;
    error.clear();
    // A missing file counts as success and not as a failure, so a first start shows no message.
    EXPECT_TRUE(fresh.Read(path, error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(fresh.record_video);
}

} // namespace VideoCaptureSetupDialogTestFile
