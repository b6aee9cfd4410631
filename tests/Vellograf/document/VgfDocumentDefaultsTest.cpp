// Default settings, factory reset and the language choice of the document.
#include "document/VgfDocument.h"

#include "foundation/ResultCodes.h"
#include "platform/FolderLock.h"

#include "../../support/TempDir.h"

#include "support/ScopedEnv.h"
#include <gtest/gtest.h>

#include <wx/language.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace VgfDocumentDefaultsTestFile
{

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// A file that does not exist reads as an empty string, not as an error. Checks of the form "not
// equal to the old text" therefore pass both for a removed file and for one written afresh; a test
// that needs the file to exist has to check that separately.
std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Gives the answers that a test has put into its public fields and counts the questions, so that a
// test can tell a declined question from one never asked. Left as it is, it declines the reset,
// cancels the language choice and reports the reset key as up.
class CAnsweringUi : public IVgfDocumentUi
{
public:
    bool confirm_reset = false;
    int reset_questions = 0;
    int language_index = -1;
    int language_questions = 0;
    bool reset_key_down = false;

    ERecoverAnswer AskTryRecoverData() override { return ERecoverAnswer::No; }
    bool AskSetFactoryDefaults() override
    {
        ++reset_questions;
        return confirm_reset;
    }
    int ChooseLanguage(const wxArrayString& names) override
    {
        ++language_questions;
        // EXPECT and not ASSERT: the fatal form returns without a value and does not compile in a
        // function that returns int.
        EXPECT_EQ(names.size(), static_cast<size_t>(CVgfDocument::LANGUAGE_CHOICE_COUNT));
        return language_index;
    }
    bool IsFactoryResetKeyDown() override { return reset_key_down; }
    wxString ChooseWorkingFolder(const wxString&) override { return wxString(); }
    bool UpdateRecoveryProgress(int, const wxString&) override { return true; }
    void EndRecoveryProgress() override {}
    int ChooseRecoveryAction(int) override { return -1; }
    void ShowMessage(const wxString&) override {}
};

class VgfDocumentDefaultsTest : public ::testing::Test
{
protected:
    // Sets the variable before a document exists but does not create the folder. The tests depend
    // on that gap: they fill the folder with the remains of an earlier run, or put a link in its
    // place, before they call Start().
    void SetUp() override
    {
        m_folder = m_temp.Path() / "Vellograf";
        m_working_env.emplace("VGF_WORKING_FOLDER", m_folder.string());
    }
    void TearDown() override { m_working_env.reset(); }

    // The UI is attached before Initialize() because start-up itself may ask: the Ctrl test gets
    // its reset question inside this call. Answers and files meant for start-up must be in place
    // before it.
    std::unique_ptr<CVgfDocument> Start()
    {
        auto document = std::make_unique<CVgfDocument>();
        document->SetUi(&m_ui);
        document->Initialize();
        return document;
    }

    CTempDir m_temp;
    fs::path m_folder;
    CAnsweringUi m_ui;
    std::optional<CScopedEnv> m_working_env;
};

} // namespace

TEST(VgfDocumentLanguage, StoredNumbersMapToTheToolkitBothWays)
{
    const struct
    {
        int stored;
        int toolkit;
    } table[] = {
        {44, wxLANGUAGE_CHINESE},  {57, wxLANGUAGE_ENGLISH},   {58, wxLANGUAGE_ENGLISH_UK},
        {59, wxLANGUAGE_ENGLISH_US}, {72, wxLANGUAGE_ENGLISH_ZIMBABWE}, {79, wxLANGUAGE_FRENCH},
        {88, wxLANGUAGE_GERMAN},   {111, wxLANGUAGE_JAPANESE}, {154, wxLANGUAGE_PORTUGUESE_BRAZILIAN},
        {179, wxLANGUAGE_SPANISH},
    };
    for (const auto& row : table)
    {
        EXPECT_EQ(CVgfDocument::LanguageToToolkit(row.stored), row.toolkit) << row.stored;
        EXPECT_EQ(CVgfDocument::LanguageFromToolkit(row.toolkit), row.stored) << row.stored;
    }
    // Every English region has its own toolkit language and comes back as itself.
    for (int stored = 57; stored <= 72; ++stored)
        EXPECT_EQ(CVgfDocument::LanguageFromToolkit(CVgfDocument::LanguageToToolkit(stored)), stored);
    // Unknown numbers: the toolkit gets English (U.S.), a language without a
    // number becomes English.
    for (int stored : {0, 1, 43, 73, 88 + 1, 100000, -5})
        EXPECT_EQ(CVgfDocument::LanguageToToolkit(stored), wxLANGUAGE_ENGLISH_US) << stored;
    // The casts give the braced list a single element type; toolkit enumerators mixed with plain
    // ints would not deduce one.
    for (int toolkit : {static_cast<int>(wxLANGUAGE_KOREAN), static_cast<int>(wxLANGUAGE_UNKNOWN), -1, 999999})
        EXPECT_EQ(CVgfDocument::LanguageFromToolkit(toolkit), CVgfDocument::LANGUAGE_ENGLISH) << toolkit;
}

TEST_F(VgfDocumentDefaultsTest, LanguageIsTakenFromTheSystemStoredOrChosen)
{
    auto document = Start();
    // A reference into the live display settings, so each case can plant a stored number before
    // the call and read back what the call stored.
    auto& stored = document->GetDataModule().GetDisplaySettings().m_language;
    // Korean has no number of its own, so this is LANGUAGE_ENGLISH, the same value a Korean system
    // would hand in.
    const int korean = CVgfDocument::LanguageFromToolkit(wxLANGUAGE_KOREAN);
    const struct
    {
        // 1 marks a language not chosen yet, and then the system's counts: stored 1 with system 88
        // gives 88. Any other number wins over the system's: 111 with system 59 stays 111.
        int stored;
        int system;
        int chooser;   // -2: no chooser; else the index answered (-1 cancelled)
        int expected;
        // True in exactly the rows that start from a stored 1, the last one included although a
        // chooser is shown there. It tells that no language was stored before, not that the user
        // was asked.
        bool chosen_now;
    } cases[] = {
        {1, 88, -2, 88, true},     // first start on a German system
        {1, korean, -2, 59, true}, // a system without a translation: English
        {1, 58, -2, 59, true},     // English (U.K.) system: not taken, English
        {1, 154, -2, 154, true},
        {58, 88, -2, 59, false},   // one English for all regions
        {111, 59, -2, 111, false},
        {4711, 88, -2, 59, false}, // a damaged stored number
        {88, 88, 5, 111, false},   // "Japanese" picked
        {88, 88, 6, 44, false},
        {88, 88, 3, 154, false},
        {88, 88, -1, 59, false},   // cancelled
        {1, 88, 7, 59, true},      // an index outside the list
    };
    for (const auto& c : cases)
    {
        stored = c.stored;
        // For rows without a chooser this puts -2 into the UI, which is not read: the call below
        // is told not to ask, and the question count proves it.
        m_ui.language_index = c.chooser;
        const int questions = m_ui.language_questions;
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails the check.
        bool chosen_now = !c.chosen_now;
        EXPECT_EQ(document->GetLanguage(chosen_now, c.chooser != -2, c.system), c.expected) << c.stored << " " << c.chooser;
        EXPECT_EQ(chosen_now, c.chosen_now) << c.stored;
        EXPECT_EQ(stored, c.expected) << "the result is stored";
        EXPECT_EQ(m_ui.language_questions, questions + (c.chooser != -2 ? 1 : 0));
    }
    // The log names the language (Japanese has no line of its own).
    const std::string log = ReadText(m_folder / "kymra.log");
    // Comes from the row that picks index 5: result 111 on system 88. The other row ending in 111
    // has system 59 and so cannot produce this line.
    EXPECT_NE(log.find("Unknown Language selected 111 , System Default = 88"), std::string::npos);
    EXPECT_NE(log.find("German Language selected 88 , System Default = 88"), std::string::npos);
    EXPECT_NE(log.find("English Language selected 59 , System Default = 58"), std::string::npos);
}

TEST_F(VgfDocumentDefaultsTest, DefaultSettingsRemoveOnlyTheWorkingSettings)
{
    auto document = Start();
    for (const char* name : {"out_seq.txt", "journal.xml", "jrnl_table.txt", "erg_setting.txt", "macro.txt"})
        WriteText(m_folder / name, "old");
    WriteText(m_folder / "cur_set.kymset", "old settings");
    WriteText(m_folder / "cur_file" / "Media" / "clip.avi", "media");
    WriteText(m_folder / "cur_file" / "MacroFile" / "m.kymseq", "macro");
    // Recorded samples lie beside Media and MacroFile in cur_file, so removing cur_file as a whole
    // would fail this test.
    WriteText(m_folder / "cur_file" / "blk0" / "CH000.dat", "samples");
    // A link in place of a settings file goes as a link; its target stays.
    const fs::path outside = m_temp.Path() / "outside.txt";
    WriteText(outside, "not ours");
    // The plain file written by the loop above has to go first, as a link cannot be created over
    // an existing name.
    fs::remove(m_folder / "macro.txt");
    fs::create_symlink(outside, m_folder / "macro.txt");
    const fs::path outside_folder = m_temp.Path() / "outside_media";
    WriteText(outside_folder / "keep.txt", "not ours");
    // This link sits inside a folder that is itself removed, so the removal must delete the link
    // without descending into it.
    fs::create_directory_symlink(outside_folder, m_folder / "cur_file" / "MacroFile" / "linked");

    EXPECT_EQ(document->CreateDefaultSettings(), 0);
    // Gone, or written again by the fresh settings.
    for (const char* name : {"out_seq.txt", "journal.xml", "jrnl_table.txt", "erg_setting.txt"})
        EXPECT_NE(ReadText(m_folder / name), "old") << name;
    // symlink_status looks at the link itself. A plain exists() follows it, and would report a
    // leftover link as gone if its target had been deleted.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_folder / "macro.txt")));
    EXPECT_EQ(ReadText(outside), "not ours");
    EXPECT_TRUE(fs::exists(outside_folder / "keep.txt"));
    EXPECT_FALSE(fs::exists(m_folder / "cur_file" / "Media"));
    EXPECT_FALSE(fs::exists(m_folder / "cur_file" / "MacroFile"));
    EXPECT_TRUE(fs::exists(m_folder / "cur_file" / "blk0" / "CH000.dat")) << "the recorded data stay";
    // The settings are stored again, freshly.
    ASSERT_TRUE(fs::exists(m_folder / "cur_set.kymset"));
    // Needs the ASSERT before it: a missing file would read as empty and pass as different.
    EXPECT_NE(ReadText(m_folder / "cur_set.kymset"), "old settings");
}

TEST_F(VgfDocumentDefaultsTest, FactoryResetSparesCrashFilesRunningInstancesAndLinkTargets)
{
    auto document = Start();
    auto& display = document->GetDataModule().GetDisplaySettings();

    // Declined (or unanswered): nothing changes.
    display.m_cursor_width = 7;
    WriteText(m_folder / "vellograf.ini", "prefs");
    m_ui.confirm_reset = false;
    EXPECT_FALSE(document->SetFactoryDefaults());
    EXPECT_EQ(m_ui.reset_questions, 1);
    EXPECT_EQ(display.m_cursor_width, 7);
    EXPECT_TRUE(fs::exists(m_folder / "vellograf.ini"));
    // Without a UI nobody can confirm, which counts as declined. The UI is put back afterwards
    // because the confirmed reset below needs its answer.
    document->SetUi(nullptr);
    EXPECT_FALSE(document->SetFactoryDefaults());
    EXPECT_TRUE(fs::exists(m_folder / "vellograf.ini"));
    document->SetUi(&m_ui);

    // The recoveries' own files: one of an earlier version, two of separate
    // recoveries, the files two recoveries kept aside.
    const char* recovered[] = {"crash_data.kymdata", "crash_data_2025-03-04_10-15-30.kymdata",
                               "crash_data_2025-03-04_10-15-30_2.kymdata", "crash_kept_files/blk0/CH000.dat",
                               "crash_kept_files_2025-03-04_10-15-30/blk0/CH000.dat"};
    for (const char* name : recovered)
        WriteText(m_folder / name, "x");
    // A mix of names to keep and names to lose. crash_data_notes.txt shares its beginning with the
    // recovered data files but is expected to go, so sparing everything that starts with
    // crash_data would be too broad.
    for (const char* name : {"crash_info.txt", "crash_setting.kymset", "crash_cur_file/blk0/CH000.dat",
                             "cur_set.kymset", "journal.xml", "cur_file/blk0/CH000.dat", "Analysis/instance0/vellograf.ini",
                             "Analysis/instance1/vellograf.ini", "Media/x.wav", "crash_data_notes.txt"})
        WriteText(m_folder / name, "x");
    // Plays a second running program by holding the lock on instance1. instance0 has no holder and
    // counts as ended, so the same reset must remove one folder and leave its neighbour.
    CFolderLock running;
    ASSERT_TRUE(running.Acquire((m_folder / "Analysis" / "instance1").string()));
    const fs::path outside = m_temp.Path() / "outside";
    WriteText(outside / "precious.txt", "not ours");
    fs::create_directory_symlink(outside, m_folder / "linked_folder");
    fs::create_symlink(outside / "precious.txt", m_folder / "linked_file");

    m_ui.confirm_reset = true;
    EXPECT_TRUE(document->SetFactoryDefaults());
    EXPECT_EQ(display.m_cursor_width, 2) << "display preferences back to factory values";
    for (const char* gone : {"vellograf.ini", "cur_set.kymset", "journal.xml", "cur_file", "Media", "Analysis/instance0",
                             "crash_data_notes.txt"})
        EXPECT_FALSE(fs::exists(m_folder / gone)) << gone;
    for (const char* kept : {"crash_info.txt", "crash_setting.kymset", "crash_cur_file/blk0/CH000.dat",
                             "kymra.log", "Analysis/instance1/vellograf.ini"})
        EXPECT_TRUE(fs::exists(m_folder / kept)) << kept;
    for (const char* kept : recovered)
        EXPECT_TRUE(fs::exists(m_folder / kept)) << kept;
    EXPECT_EQ(CVgfDocument::ReadLogState((m_folder / "kymra.log").string()), CVgfDocument::LOG_RUNNING)
        << "the running marker of this run stays";
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_folder / "linked_folder")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_folder / "linked_file")));
    EXPECT_EQ(ReadText(outside / "precious.txt"), "not ours");

    // Once the instance has ended, the next reset takes its folder too.
    running.Release();
    // Confirmation is still switched on. With the lock released nothing holds Analysis back, so
    // the parent folder itself disappears as well.
    EXPECT_TRUE(document->SetFactoryDefaults());
    EXPECT_FALSE(fs::exists(m_folder / "Analysis"));
}

TEST_F(VgfDocumentDefaultsTest, WorkingFolderGivenAsALinkIsNotEmptied)
{
    const fs::path real = m_temp.Path() / "real";
    WriteText(real / "vellograf.ini", "prefs");
    // Works because SetUp only computed the name m_folder. The link must exist before Start(),
    // which then uses the real folder through it.
    fs::create_directory_symlink(real, m_folder);
    auto document = Start();
    m_ui.confirm_reset = true;
    // The result is not checked; what counts is that the file behind the link survives a confirmed
    // reset.
    document->SetFactoryDefaults();
    EXPECT_TRUE(fs::exists(real / "vellograf.ini"));
}

TEST_F(VgfDocumentDefaultsTest, CtrlAtStartUpResetsAfterTheCrashFilesAreSaved)
{
    // The previous run died; Ctrl is held at this start and the reset confirmed.
    WriteText(m_folder / "kymra.log", "2\nlast line before the crash\n");
    WriteText(m_folder / "cur_set.kymset", "settings of the crashed run");
    WriteText(m_folder / "cur_file" / "blk0" / "CH000.dat", "samples");
    WriteText(m_folder / "journal.xml", "journal");
    // Both answers must be set before Start(), since the key is looked at and the question asked
    // during initialization.
    m_ui.reset_key_down = true;
    m_ui.confirm_reset = true;
    auto document = Start();
    EXPECT_TRUE(document->IsCrashed());
    EXPECT_EQ(m_ui.reset_questions, 1);
    // The text proves the order: had the reset come first, cur_set.kymset would have been gone
    // before it could be copied.
    EXPECT_EQ(ReadText(m_folder / "crash_setting.kymset"), "settings of the crashed run");
    EXPECT_NE(ReadText(m_folder / "crash_info.txt").find("last line before the crash"), std::string::npos);
    EXPECT_FALSE(fs::exists(m_folder / "journal.xml"));
    EXPECT_TRUE(fs::is_directory(m_folder / "cur_file")) << "the data module's folders are made again";
}

TEST_F(VgfDocumentDefaultsTest, RecoveryDialogOffersDefaultSettingsAndAConfirmedFactoryReset)
{
    // A log holding just this one line is enough for the next start to count as following a crash.
    WriteText(m_folder / "kymra.log", "2\n");
    auto document = Start();
    ASSERT_TRUE(document->IsCrashed());
    // Inherits the reset answer and adds a selectable dialog choice. It replaces m_ui after
    // start-up, so the two answers can change between calls on the same document.
    struct CChoiceUi : CAnsweringUi
    {
        int choice = -1;
        int ChooseRecoveryAction(int) override { return choice; }
    } ui;
    document->SetUi(&ui);

    WriteText(m_folder / "macro.txt", "old");
    ui.choice = 1;
    EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::Continue);
    EXPECT_NE(ReadText(m_folder / "macro.txt"), "old");

    ui.choice = 3;
    ui.confirm_reset = false;
    // Choice 3 asks for confirmation. Declined, it leaves the settings file and the program
    // carries on; confirmed, it returns EndProgram.
    EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::Continue);
    EXPECT_TRUE(fs::exists(m_folder / "cur_set.kymset"));
    ui.confirm_reset = true;
    EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::EndProgram);
    // Unlike the default settings of choice 1, a factory reset does not store fresh settings in
    // their place. The crash report made at start-up outlives it.
    EXPECT_FALSE(fs::exists(m_folder / "cur_set.kymset"));
    EXPECT_TRUE(fs::exists(m_folder / "crash_info.txt"));
}

}  // namespace VgfDocumentDefaultsTestFile
