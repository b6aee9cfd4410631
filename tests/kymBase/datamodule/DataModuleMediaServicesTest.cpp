// The stimulus image under the middle of the display (kept inside the media
// folder whatever a mark's text says), the colour and image messages to the
// eye tracker, and the small services of the data module, with a simulated
// KYM366 where a recording is needed.
#include "channels/DacChannelSettings.h"
#include "datamodule/DataModule.h"
#include "foundation/ResultCodes.h"

#include "SimulatedRecorderFixture.h"
#include "support/AnalogChannelsBlock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace DataModuleMediaServicesTestFile
{

using namespace recording_oracle;

namespace
{
// Only time, text and kind are set; the other fields keep what MarkTimeEntry gives them. In the
// cases below kind 2001 is an image mark and 2002 a colour mark.
MarkTimeEntry MediaMark(double time, const char* text, int kind)
{
    MarkTimeEntry e;
    e.m_time = time;
    e.m_mark_value = wxString::FromUTF8(text);
    e.m_kind = kind;
    return e;
}

// Writes a PNG whose top-left pixel is (10, 20, 30), which the image test reads back to show that
// the picture's contents were loaded. PNG is lossless, so the value can be compared exactly.
bool SavePicture(const std::filesystem::path& path, int width, int height)
{
    // wxWidgets can save PNG only once its handler is registered. The handler list is global to
    // the process, so the check keeps repeated calls from adding a second one; AddHandler takes
    // ownership of the pointer.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage picture(width, height);
    picture.SetRGB(0, 0, 10, 20, 30);
    return picture.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG);
}

// Gives each test a working folder of its own with pictures of different widths, so the width
// alone tells which file was loaded: 4 is cat.png, 5 is dog.png, and 6 and 7 lie outside the media
// folder. The folder member stands before the module, so the module is destroyed first, while its
// files still exist.
class DataModuleMediaImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(m_module.Initialize(wxString::FromUTF8((m_dir.Path() / "work").string())), 0);
        m_media = m_dir.Path() / "work" / "cur_file" / "Media";
        std::filesystem::create_directories(m_media);
        ASSERT_TRUE(SavePicture(m_media / "cat.png", 4, 3));
        ASSERT_TRUE(SavePicture(m_media / "dog.png", 5, 2));
        // Outside the media folder: never to be shown.
        ASSERT_TRUE(SavePicture(m_dir.Path() / "work" / "secret.png", 6, 6));
        ASSERT_TRUE(SavePicture(m_dir.Path() / "work" / "cur_file" / "private.png", 7, 7));
        // The link's own name lies inside the media folder but its target does not, so comparing
        // the path text is not enough to refuse it: the link has to be resolved.
        std::filesystem::create_symlink(m_dir.Path() / "work" / "secret.png", m_media / "link.png");
        m_module.SetDisplayWidth(10.0);   // the middle lies at 5 s
    }

    CTempDir m_dir;
    std::filesystem::path m_media;
    CDataModule m_module;
};
} // namespace

TEST_F(DataModuleMediaImageTest, TheLastImageMarkBeforeTheMiddleIsLoadedFromTheMediaFolder)
{
    struct Case
    {
        const char* name;
        std::vector<MarkTimeEntry> marks;
        int width;   // 0: no image
    };
    // The middle is at 5 s. In the fourth case the marks at 1 s and 2 s lie before it and the one
    // at 6 s after it, so the mark at 2 s wins and dog.png gives width 5. A colour mark replaces
    // an earlier image, while a mark of kind 0 leaves it standing.
    const Case cases[] = {
        {"no marks", {}, 0},
        {"exact file name", {MediaMark(1.0, "dog.png", 2001)}, 5},
        {"a name contained in a file's name", {MediaMark(1.0, "cat", 2001)}, 4},
        {"the last image mark before the middle", {MediaMark(1.0, "cat.png", 2001), MediaMark(2.0, "dog.png", 2001),
                                                   MediaMark(6.0, "cat.png", 2001)}, 5},
        {"a colour mark after it", {MediaMark(1.0, "cat.png", 2001), MediaMark(2.0, "red", 2002)}, 0},
        {"an image mark after a colour mark", {MediaMark(1.0, "red", 2002), MediaMark(2.0, "cat.png", 2001)}, 4},
        {"other kinds do not count", {MediaMark(1.0, "cat.png", 2001), MediaMark(2.0, "dog.png", 0)}, 4},
        {"empty name", {MediaMark(1.0, "", 2001)}, 0},
        {"no such file", {MediaMark(1.0, "horse", 2001)}, 0},
        {"a path out of the folder", {MediaMark(1.0, "../../secret.png", 2001)}, 0},
        {"a path one level up", {MediaMark(1.0, "../private.png", 2001)}, 0},
        {"an absolute path", {MediaMark(1.0, (m_dir.Path() / "work" / "secret.png").c_str(), 2001)}, 0},
        {"a link that leaves the folder", {MediaMark(1.0, "link.png", 2001)}, 0},
        {"a parent name", {MediaMark(1.0, "..", 2001)}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // One module serves all cases, so a case that expects no image also checks that the
        // picture loaded by an earlier case is gone.
        m_module.EditAllMarks() = c.marks;
        // The rectangle is far larger than the pictures, yet the expected widths are those of the
        // files: the image comes back unscaled.
        const wxImage& image = m_module.LoadMediaImage(wxRect(0, 0, 640, 480));
        if (c.width == 0)
        {
            EXPECT_FALSE(image.IsOk());
            continue;
        }
        ASSERT_TRUE(image.IsOk());
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_FALSE(image.HasAlpha());
        EXPECT_EQ(image.GetRed(0, 0), 10);
    }
}

TEST(DataModuleServicesTest, PathsScriptsAndErrorTexts)
{
    CDataModule m;
    m.SetWorkingFolder(wxT("/lab/work"));
    EXPECT_EQ(m.GetJournalFilePath(), wxT("/lab/work/journal.xml"));
    EXPECT_EQ(m.GetJournalTableFilePath(), wxT("/lab/work/jrnl_table.txt"));
    // 75 is also the result GetScriptInfo gives below for a script number outside the list.
    m.SetLastError(75);
    EXPECT_EQ(m.GetLastErrorText(), wxT("No Script Found. \n"));

    ScriptingInfo one;
    one.m_menuText = wxT("Mean export");
    one.m_exportMode = 2;
    one.m_numPoints = 17;
    one.m_exportFilePath = wxT("/lab/out.txt");
    ScriptingInfo two = one;
    two.m_exportMode = 4;
    two.m_numPoints = 3;
    two.m_exportFilePath = wxT("/lab/min.txt");
    m.SetScripts({one, two});
    struct Case
    {
        int n;
        int result;
        const char* file;
        int points;
        int choice;
    };
    // The choice is the export mode less one: mode 2 gives 1 and mode 4 gives 3. For a number
    // outside the list the three outputs must keep the values set before the call, hence the
    // unlikely -5 and -6.
    const Case cases[] = {{0, 0, "/lab/out.txt", 17, 1}, {1, 0, "/lab/min.txt", 3, 3},
                          {2, 75, "untouched", -5, -6},  {-1, 75, "untouched", -5, -6}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.n);
        wxString file = wxT("untouched");
        int points = -5, choice = -6;
        EXPECT_EQ(m.GetScriptInfo(c.n, file, points, choice), c.result);
        EXPECT_EQ(file, wxString::FromUTF8(c.file));
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(choice, c.choice);
    }
    // Nothing recorded: never modified, whatever the flags say.
    m.SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    EXPECT_FALSE(m.IsModified());
}

TEST(DataModuleServicesTest, AStimulatorFileIsTakenOnlyInAModeTheOutputAllows)
{
    CTempDir dir;
    CDataModule m;
    // A reference into the module's own list, so the checks below see what the load changed there.
    // The list must not be resized after this, or the address compared with the result would no
    // longer hold.
    std::vector<CDacChannelSettings>& outputs = m.GetAcquisitionSettings().m_output_settings;
    outputs.assign(2, CDacChannelSettings());
    // Bit n stands for mode n. The mask is 1 + 8 = 9, so mode 3 is offered and mode 1, whose bit
    // is clear, is not.
    outputs[1].m_capabilities.offeredModes = (1 << 0) | (1 << 3);   // off and constant level only
    outputs[1].m_amplitude = 0.5f;
    struct Case
    {
        const char* name;
        int output;
        int mode;
        bool taken;
    };
    const Case cases[] = {
        {"allowed mode", 1, 3, true},
        {"mode the output does not offer", 1, 1, false},
        {"output number past the list", 2, 3, false},
        {"negative output number", -1, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDacChannelSettings file;
        file.m_mode = c.mode;
        file.m_amplitude = 2.25f;
        const wxString path = wxString::FromUTF8((dir.Path() / "stim.txt").string());
        ASSERT_TRUE(file.SaveFile(path));
        // Put back before every load, because the allowed case leaves mode 3 and amplitude 2.25
        // behind, and the refused cases after it compare with the starting values.
        outputs[1].m_mode = 0;
        outputs[1].m_amplitude = 0.5f;
        CDacChannelSettings* result = m.LoadOutputSettingsFile(c.output, path);
        EXPECT_EQ(result != nullptr, c.taken);
        if (result)
            EXPECT_EQ(result, &outputs[1]);
        EXPECT_EQ(outputs[1].m_mode, c.taken ? c.mode : 0);
        // A refused file must change nothing at all: taking over the amplitude while refusing the
        // mode would fail here.
        EXPECT_FLOAT_EQ(outputs[1].m_amplitude, c.taken ? 2.25f : 0.5f);
    }
    EXPECT_EQ(m.LoadOutputSettingsFile(1, wxString::FromUTF8((dir.Path() / "absent.txt").string())), nullptr);
    EXPECT_EQ(outputs[1].m_mode, 0);
}

namespace
{
class DataModuleEyeLinkTest : public CSimulatedRecorderTest
{
protected:
    DataModuleEyeLinkTest() : CSimulatedRecorderTest("EYE") {}

    void SetUp() override
    {
        CSimulatedRecorderTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this one still
        // runs and must not use a module that was not made.
        if (!m_module)
            return;
        m_module->SetUserDataSender([this](const wxString& text) {
            m_sent.push_back(text);
            return true;
        });
    }

    std::vector<wxString> m_sent;
};
} // namespace

TEST_F(DataModuleEyeLinkTest, ColourAndImageGoToTheEyeTrackerOnlyWhileAcquiring)
{
    m_module->SetStimulusColourValue(wxColour(255, 0, 0));
    m_module->SetEyeLinkOn(true);
    m_module->SetMediaPath(wxT("/lab/media/stim one.png"));
    // Not acquiring: nothing is sent, the path stays, no block gets a mark.
    EXPECT_EQ(m_module->SendColorUserData(), wxColour(255, 0, 0));
    m_module->TakeMediaImage(8, 26);
    EXPECT_TRUE(m_sent.empty());
    EXPECT_EQ(m_module->GetMediaPath(), wxT("/lab/media/stim one.png"));

    double width = 10.0;
    ASSERT_EQ(m_module->Start(RECORD_TO_FILE, width, false, wxString()), 0);
    // The clock is advanced in microseconds: 300 * 1000 is 300 ms, which is 300 samples at 1000
    // samples per second.
    m_recorder->AdvanceClock(300 * 1000);
    ASSERT_TRUE(WaitFor([&] { return m_module->GetRecordedPointCount() >= 300; }, 60000));
    EXPECT_EQ(m_module->SendColorUserData(), wxColour(255, 0, 0));
    m_module->SetStimulusColourValue(wxColour(1, 2, 3));
    m_module->SendColorUserData();
    m_module->TakeMediaImage(8, 26);
    // A path is used once: taking the image while acquiring clears it, whereas the call before the
    // start left it in place.
    EXPECT_TRUE(m_module->GetMediaPath().empty());
    // The simulated clock moves only when told to, so each try advances it by 100 ms to keep
    // samples coming until the mark slot is free. Only then is the recording stopped and its marks
    // read.
    ASSERT_TRUE(WaitFor([&] {
        m_recorder->AdvanceClock(100 * 1000);
        wxMilliSleep(1);
        return m_module->IsMarkSlotFree();
    }, 60000));
    // The eye link off: the colour is not sent.
    m_module->SetEyeLinkOn(false);
    m_module->SendColorUserData();
    ASSERT_EQ(m_module->Stop(true), 0);

    // Of the four colour calls only the two made while acquiring with the link on arrive. Pure red
    // goes out by name, and a colour without one as its rgb numbers.
    EXPECT_EQ(m_sent, (std::vector<wxString>{wxT("COLOR:RED"), wxT("COLOR:rgb(1, 2, 3)"),
                                             wxT("IMAGE:8:26:/lab/media/stim one.png")}));
    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    std::vector<wxString> texts;
    for (const CMark& mark : m_module->GetBlockList().front().GetMarks())
        if (mark.GetKind() == CDataModule::MEDIA_MARK_KIND)
            texts.push_back(mark.GetMarkValue());
    // The mark holds the bare file name, while the message to the eye tracker carries the full
    // path and the two numbers.
    EXPECT_EQ(texts, std::vector<wxString>{wxT("stim one.png")});
    // Recorded and changed, then saved.
    m_module->SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    EXPECT_TRUE(m_module->IsModified());
    m_module->ClearModifiedFlags(~0);
    EXPECT_FALSE(m_module->IsModified());
}

TEST(DataModuleServicesTest, HidingClearsTheShownBitAndDisablingSwitchesTheChannelOff)
{
    struct Case
    {
        const char* name;
        int channel;
        bool disable;
        int list;     // 0 analog, 1 output, 2 digital, 3 computed
        size_t entry;
    };
    // The entry is the channel number less the first number of its kind: 66 - 65 = 1 for outputs,
    // 97 - 96 = 1 for digital inputs and 130 - 128 = 2 for computed channels. Analog channels
    // start at 0.
    const Case cases[] = {
        {"analog 2 hidden only", 2, false, 0, 2},
        {"analog 2 disabled", 2, true, 0, 2},
        {"output 66 disabled", 66, true, 1, 1},
        {"digital 97 disabled", 97, true, 2, 1},
        {"computed 130 disabled", 130, true, 3, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDataModule m;
        CAcquisitionSettings& s = m.GetAcquisitionSettings();
        std::vector<CChannelUnitsSettings>* lists[4] = {&s.GetAnalogUnitsSettings(), &s.GetOutputUnitsSettings(),
                                                        &s.GetDigitalInputUnitsSettings(), &s.GetComputedUnitsSettings()};
        for (auto* list : lists)
        {
            list->assign(4, CChannelUnitsSettings());
            for (CChannelUnitsSettings& u : *list)
                u.SetModeIndex(1);
        }
        s.m_displayed.set(2);
        // Channel 3 is a bystander that is hidden in no case, so its bit must still be set
        // afterwards.
        s.m_displayed.set(3);
        s.m_displayed.set(static_cast<size_t>(c.channel));
        EXPECT_EQ(m.HideChannel(c.channel, c.disable), 0);
        EXPECT_FALSE(s.m_displayed.test(static_cast<size_t>(c.channel)));
        EXPECT_TRUE(s.m_displayed.test(3));
        // Checks all 16 entries, so a change to a neighbour or to the same entry of another list
        // shows. With 66 disabled only entry 1 of the output list becomes -1; a channel that is
        // merely hidden leaves every mode at 1.
        for (int l = 0; l < 4; ++l)
            for (size_t e = 0; e < 4; ++e)
                EXPECT_EQ((*lists[l])[e].GetModeIndex(), c.disable && l == c.list && e == c.entry ? -1 : 1)
                    << l << " " << e;
    }
}

TEST(DataModuleServicesTest, InvertingChangesEveryBlockAndAsksForOneRedraw)
{
    CDataModule m;
    for (int i = 0; i < 3; ++i)
    {
        m.GetBlockList().emplace_back();
        FillAnalogChannelsBlock(m.GetBlockList().back(), 100.0, {{1.0f, -2.0f}, {4.0f, 5.0f}});
    }
    int redraws = 0;
    m.Bind(wxEVT_REDRAW, [&](wxCommandEvent&) { ++redraws; });
    EXPECT_EQ(m.InvertChannel(CHANNEL_KIND_ANALOG, 1), 0);
    // No event loop runs in the test, so queued events are delivered here, before the count is
    // compared.
    m.ProcessPendingEvents();
    // Three blocks change but one redraw is expected, so the request belongs to the whole call and
    // not to each block.
    EXPECT_EQ(redraws, 1);
    for (COnlineBlock& block : m.GetBlockList())
    {
        const CSampleStore& inverted = block.FindDataChannel(1)->GetSamples();
        EXPECT_EQ(std::vector<float>(inverted.begin(), inverted.end()), (std::vector<float>{-4.0f, -5.0f}));
        const CSampleStore& kept = block.FindDataChannel(0)->GetSamples();
        EXPECT_EQ(std::vector<float>(kept.begin(), kept.end()), (std::vector<float>{1.0f, -2.0f}));
    }
}

TEST(DataModuleServicesTest, TheAuditTableIsReadAgainOnlyAfterANewEntry)
{
    CTempDir dir;
    CDataModule m;
    ASSERT_EQ(m.Initialize(wxString::FromUTF8((dir.Path() / "work").string())), 0);
    m.SetLoginName(wxT("tester"));
    m.UpdateAuditFilePath();
    EXPECT_EQ(m.GetAuditFilePath(), wxString::FromUTF8((dir.Path() / "work" / "cur_file" / "audit.txt").string()));
    ASSERT_TRUE(m.WriteAuditTrail(1, wxT("first")));
    // The later sizes are compared with this one, so the test does not depend on how many entries
    // the trail already holds.
    const size_t first = m.GetAuditTrail().size();
    ASSERT_GE(first, 1u);
    EXPECT_TRUE(std::any_of(m.GetAuditTrail().begin(), m.GetAuditTrail().end(),
                            [](const CAuditTrailEntry& e) { return e.m_message == wxT("first"); }));
    // A line the data module did not write is not seen until it writes one.
    {
        std::ofstream out((dir.Path() / "work" / "cur_file" / "audit.txt").string(), std::ios::app | std::ios::binary);
        // The literals are split after \x1D because a hex escape takes in every hex digit that
        // follows: the 1 of the time and the B of Block would otherwise become part of it. The o
        // of outside is no hex digit and needs no split.
        out << "other\x1D" << "10:00:00\x1D" << "Block\x1Doutside\r\n";
    }
    EXPECT_EQ(m.GetAuditTrail().size(), first);
    ASSERT_TRUE(m.WriteAuditTrail(2, wxT("third")));
    // Two more than before: the line added from outside and the new entry. The table is therefore
    // read again from the file; adding only the new entry to the held table would give one more.
    EXPECT_EQ(m.GetAuditTrail().size(), first + 2);
}

}  // namespace DataModuleMediaServicesTestFile
