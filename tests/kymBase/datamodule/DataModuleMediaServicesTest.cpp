// The stimulus image under the middle of the display (kept inside the media
// folder whatever a mark's text says), the colour and image messages to the
// eye tracker, and the small services of the data module, with a simulated
// KYM366 where a recording is needed.
#include "channels/DacChannelSettings.h"
#include "datamodule/DataModule.h"
#include "foundation/ResultCodes.h"

#include "SimulatedRecorderFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/menu.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace recording_oracle;

namespace
{
MarkTimeEntry MediaMark(double time, const char* text, int kind)
{
    MarkTimeEntry e;
    e.m_time = time;
    e.m_mark_value = wxString::FromUTF8(text);
    e.m_kind = kind;
    return e;
}

bool SavePicture(const std::filesystem::path& path, int width, int height)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage picture(width, height);
    picture.SetRGB(0, 0, 10, 20, 30);
    return picture.SaveFile(wxString::FromUTF8(path.string()), wxBITMAP_TYPE_PNG);
}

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
        m_module.EditAllMarks() = c.marks;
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
    m.SetLastError(75);
    EXPECT_EQ(m.GetLastErrorText(), wxT("No Script Found. \n"));

    CDataModule::ScriptInfo one;
    one.menu_text = wxT("Mean export");
    one.export_mode = 2;
    one.export_points = 17;
    one.export_file = wxT("/lab/out.txt");
    CDataModule::ScriptInfo two = one;
    two.export_mode = 4;
    two.export_points = 3;
    two.export_file = wxT("/lab/min.txt");
    m.SetScripts({one, two});
    struct Case
    {
        int n;
        int result;
        const char* file;
        int points;
        int choice;
    };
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
    std::vector<CDacChannelSettings>& outputs = m.GetAcquisitionSettings().m_output_settings;
    outputs.assign(2, CDacChannelSettings());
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
        outputs[1].m_mode = 0;
        outputs[1].m_amplitude = 0.5f;
        CDacChannelSettings* result = m.LoadOutputSettingsFile(c.output, path);
        EXPECT_EQ(result != nullptr, c.taken);
        if (result)
            EXPECT_EQ(result, &outputs[1]);
        EXPECT_EQ(outputs[1].m_mode, c.taken ? c.mode : 0);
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
    m_recorder->AdvanceClock(300 * 1000);
    ASSERT_TRUE(WaitFor([&] { return m_module->GetRecordedPointCount() >= 300; }, 60000));
    EXPECT_EQ(m_module->SendColorUserData(), wxColour(255, 0, 0));
    m_module->SetStimulusColourValue(wxColour(1, 2, 3));
    m_module->SendColorUserData();
    m_module->TakeMediaImage(8, 26);
    EXPECT_TRUE(m_module->GetMediaPath().empty());
    ASSERT_TRUE(WaitFor([&] {
        m_recorder->AdvanceClock(100 * 1000);
        wxMilliSleep(1);
        return m_module->IsMarkSlotFree();
    }, 60000));
    // The eye link off: the colour is not sent.
    m_module->SetEyeLinkOn(false);
    m_module->SendColorUserData();
    ASSERT_EQ(m_module->Stop(true), 0);

    EXPECT_EQ(m_sent, (std::vector<wxString>{wxT("COLOR:RED"), wxT("COLOR:rgb(1, 2, 3)"),
                                             wxT("IMAGE:8:26:/lab/media/stim one.png")}));
    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    std::vector<wxString> texts;
    for (const CMark& mark : m_module->GetBlockList().front().GetMarks())
        if (mark.GetKind() == CDataModule::MEDIA_MARK_KIND)
            texts.push_back(mark.GetMarkValue());
    EXPECT_EQ(texts, std::vector<wxString>{wxT("stim one.png")});
    // Recorded and changed, then saved.
    m_module->SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    EXPECT_TRUE(m_module->IsModified());
    m_module->ClearModifiedFlags(~0);
    EXPECT_FALSE(m_module->IsModified());
}
