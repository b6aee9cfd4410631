// The document's start-up: working folder, analysis-only instance folders,
// the log's clean-end flag and the collection of crash data, with the user's
// answers given by a scripted UI.
#include "document/VgfDocument.h"

#include "acquisition/AcquisitionSettings.h"
#include "document/VgfDocumentDialogs.h"

#include "Vellograf/frame/ShownLogBoxes.h"

#include "platform/FolderLock.h"
#include "support/CapturingLog.h"
#include "support/CrashDataFiles.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/choicdlg.h>
#include <wx/mstream.h>
#include <wx/msgdlg.h>
#include <wx/platinfo.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>

namespace VgfDocumentTestFile
{

namespace fs = std::filesystem;

namespace {

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Scripted answers to the document's questions.
class CScriptedUi : public IVgfDocumentUi
{
public:
    ERecoverAnswer answer = ERecoverAnswer::Yes;
    int abort_at_step = -1;   // UpdateRecoveryProgress returns false from this step on
    int choice = -1;
    int preselected = -100;   // what the recover-or-reset choice opened with
    int asked = 0;
    int progress_calls = 0;
    bool progress_ended = false;
    std::vector<wxString> messages;

    ERecoverAnswer AskTryRecoverData() override
    {
        ++asked;
        return answer;
    }
    wxString ChooseWorkingFolder(const wxString&) override { return wxString(); }
    bool UpdateRecoveryProgress(int percent, const wxString&) override
    {
        ++progress_calls;
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
        return abort_at_step < 0 || progress_calls < abort_at_step;
    }
    void EndRecoveryProgress() override { progress_ended = true; }
    int ChooseRecoveryAction(int preselect) override
    {
        preselected = preselect;
        return choice;
    }
    void ShowMessage(const wxString& text) override { messages.push_back(text); }
    // "Pack them into another folder now?": the folder chosen, none to keep them.
    wxString elsewhere;
    std::vector<wxString> asked_elsewhere;
    bool AskPackElsewhere(const wxString& text) override
    {
        asked_elsewhere.push_back(text);
        return !elsewhere.empty() && asked_elsewhere.size() == 1;
    }
    wxString ChooseCrashDataFolder(const wxString&) override { return elsewhere; }
};

// Points the working folder at a temporary folder for one test.
class VgfDocumentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = m_temp.Path() / "Vellograf";
        m_working_env.emplace("VGF_WORKING_FOLDER", m_folder.string());
    }
    void TearDown() override { m_working_env.reset(); }

    std::unique_ptr<CVgfDocument> Start(bool analysis_only = false)
    {
        auto document = std::make_unique<CVgfDocument>();
        document->SetUi(&m_ui);
        document->SetAnalysisOnly(analysis_only);
        document->Initialize();
        return document;
    }

    // A block folder's settings as a recording at 1000 samples a second leaves them.
    static void WriteBlockSettings(const fs::path& block)
    {
        CAcquisitionSettings settings;
        settings.SetSpeed(1000.0);
        wxMemoryOutputStream bytes;
        settings.WriteSettings(bytes, -1.0, 0, 0);
        std::string text(bytes.GetLength(), '\0');
        bytes.CopyTo(text.data(), text.size());
        WriteText(block / "blk_setting.txt", text);
    }

    // The files of a run that was killed while recording.
    void LeaveCrashedRun()
    {
        WriteText(m_folder / "kymra.log", "2\n*****Vellograf: v 0.1.0 *****\nlast line before the crash\n");
        WriteText(m_folder / "cur_set.kymset", "settings of the crashed run");
        // A block as a recording leaves it: its settings and whole samples.
        WriteBlockSettings(m_folder / "cur_file" / "blk0");
        WriteText(m_folder / "cur_file" / "blk0" / "CH000.dat", std::string(998, '\x11'));
        WriteText(m_folder / "cur_file" / "blk0" / "CH001.dat", std::string(498, '\x22'));
        WriteText(m_folder / "cur_file" / "audit.txt", "audit");
    }

    CTempDir m_temp;
    fs::path m_folder;
    CScriptedUi m_ui;
    std::optional<CScopedEnv> m_working_env;
};

// The crash data file the start just wrote: the working folder's only one, named
// with a time between `before` and `after` (seconds of time(nullptr)).
fs::path TheCrashDataFile(const fs::path& folder, long long before, long long after)
{
    const std::vector<fs::path> files = CrashDataFiles(folder);
    EXPECT_EQ(files.size(), 1u);
    if (files.empty())
        return folder / "no crash data file";
    const long long named = CrashDataNameTime(files.front().filename().string());
    EXPECT_GE(named, before - 1) << files.front();
    EXPECT_LE(named, after + 1) << files.front();
    return files.front();
}

long long Now()
{
    return static_cast<long long>(std::time(nullptr));
}

std::set<std::string> ArchiveFiles(const fs::path& path)
{
    std::set<std::string> names;
    wxFFileInputStream file(path.string());
    wxZipInputStream zip(file);
    while (std::unique_ptr<wxZipEntry> entry{zip.GetNextEntry()})
        if (!entry->IsDir())
            names.insert(entry->GetName(wxPATH_UNIX).ToStdString());
    return names;
}

} // namespace

TEST(VgfDocumentLog, FirstNumberTellsWhetherTheRunEndedCleanly)
{
    CTempDir temp;
    const fs::path log = temp.Path() / "kymra.log";
    const struct
    {
        const char* content;   // null: no file
        int state;
    } cases[] = {
        {nullptr, 0},  {"0", 0},     {"2\n***** banner\n", 2}, {"  2 trailing", 2},
        {"", 0},       {"junk\n", 0}, {"99999999999999999", 999999999}, {"-1", -1},
    };
    for (const auto& c : cases)
    {
        fs::remove(log);
        if (c.content)
            WriteText(log, c.content);
        EXPECT_EQ(CVgfDocument::ReadLogState(log.string()), c.state) << (c.content ? c.content : "(missing)");
    }

    ASSERT_TRUE(CVgfDocument::WriteLogBanner(log.string()));
    const std::string banner = ReadText(log);
    EXPECT_EQ(banner.rfind("2\n*****Vellograf: v ", 0), 0u) << banner;
    EXPECT_NE(banner.find("CVgfDocument::Created() *****\n OS ID = "), std::string::npos);
    EXPECT_NE(banner.find("\nOperating System : "), std::string::npos);
    // The system named as `uname -s -r -m` names it, and the kernel's release numbers;
    // asked here of the program itself.
    std::string system;
    if (FILE* pipe = popen("uname -s -r -m", "r"))
    {
        char line[512] = {};
        if (std::fgets(line, sizeof line, pipe))
            system = line;
        pclose(pipe);
    }
    ASSERT_FALSE(system.empty());
    EXPECT_NE(banner.find("\nOperating System : " + system), std::string::npos) << banner;
    int major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(system.c_str(), "%*s %d.%d", &major, &minor), 2) << system;
    // The memory available, as the kernel counts it, between 0 and all there is.
    double freeGb = -1.0;
    const size_t free = banner.find(" Free Mem = ");
    ASSERT_NE(free, std::string::npos) << banner;
    freeGb = std::strtod(banner.c_str() + free + 12, nullptr);
    long long totalKib = 0;
    if (FILE* meminfo = std::fopen("/proc/meminfo", "r"))
    {
        char line[256] = {};
        if (std::fgets(line, sizeof line, meminfo))
            std::sscanf(line, "MemTotal: %lld", &totalKib);
        std::fclose(meminfo);
    }
    ASSERT_GT(totalKib, 0);
    EXPECT_GT(freeGb, 0.0) << banner;
    EXPECT_LE(freeGb, totalKib / 1048576.0) << banner;
    if (system.rfind("Linux ", 0) == 0)
        EXPECT_NE(banner.find(" OS ID = " + std::to_string(static_cast<int>(wxOS_UNIX_LINUX)) + ", version = " +
                              std::to_string(major) + "." + std::to_string(minor) + "\n"),
                  std::string::npos)
            << banner;
    EXPECT_EQ(CVgfDocument::ReadLogState(log.string()), 2);

    ASSERT_TRUE(CVgfDocument::MarkLogCleanEnd(log.string()));
    EXPECT_EQ(ReadText(log), "0");
    // No temporary file is left beside the log.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.Path()), fs::directory_iterator()), 1);
}

TEST_F(VgfDocumentTest, FreshStartWritesBannerAndCleanEndLeavesZero)
{
    {
        auto document = Start();
        EXPECT_EQ(document->GetWorkingFolder(), wxString(m_folder.string()));
        EXPECT_FALSE(document->IsCrashed());
        EXPECT_TRUE(document->IsCrashCheckDone());
        EXPECT_EQ(document->GetInstanceNumber(), 0);
        EXPECT_EQ(CVgfDocument::ReadLogState((m_folder / "kymra.log").string()), 2);
        EXPECT_TRUE(fs::is_directory(m_folder / "cur_file"));
        EXPECT_EQ(g_current_subject.load(), &document->GetSubject());
        EXPECT_EQ(m_ui.asked, 0);
    }
    EXPECT_EQ(ReadText(m_folder / "kymra.log"), "0");
    EXPECT_TRUE(fs::file_size(m_folder / "cur_set.kymset") > 0) << "the working settings were not stored";
    EXPECT_EQ(g_current_subject.load(), nullptr);
    EXPECT_FALSE(fs::exists(m_folder / "crash_info.txt"));
    // The next start after a clean end finds nothing to recover.
    auto again = Start();
    EXPECT_FALSE(again->IsCrashed());
}

TEST_F(VgfDocumentTest, UncleanEndIsDetectedAndItsBufferFilesArePacked)
{
    LeaveCrashedRun();
    const std::string old_log = ReadText(m_folder / "kymra.log");
    const long long before = Now();
    auto document = Start();

    EXPECT_TRUE(document->IsCrashed());
    EXPECT_EQ(m_ui.asked, 0) << "asked only once the main frame is there";
    EXPECT_TRUE(m_ui.progress_ended);
    EXPECT_EQ(ReadText(m_folder / "crash_info.txt"), old_log);
    EXPECT_EQ(ReadText(m_folder / "crash_setting.kymset"), "settings of the crashed run");
    const fs::path file = TheCrashDataFile(m_folder, before, Now());
    ASSERT_EQ(document->GetCrashDataPath(), wxString(file.string()));
    const std::set<std::string> packed = ArchiveFiles(file);
    for (const char* name : {"blk0/blk_setting.txt", "blk0/CH000.dat", "blk0/CH001.dat", "audit.txt", "Views.txt",
                             "acq_setting.txt"})
        EXPECT_TRUE(packed.count(name)) << name << ": entries are named as in a data file";
    const CrashRecoveryReport& report = document->GetCrashRecoveryReport();
    EXPECT_EQ(report.files_added, 4);
    EXPECT_TRUE(report.missing.empty());
    EXPECT_TRUE(m_ui.messages.empty());
    EXPECT_FALSE(fs::exists(m_folder / "crash_data.kymdata.tmp"));
    // The new run has started its own log.
    EXPECT_EQ(CVgfDocument::ReadLogState((m_folder / "kymra.log").string()), 2);

    m_ui.choice = 0;
    EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
    EXPECT_EQ(m_ui.asked, 1);
    EXPECT_EQ(m_ui.preselected, 0);
    for (int choice : {-1, 2})
    {
        m_ui.choice = choice;
        EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::Continue);
    }
    // A factory reset the user does not confirm leaves the program running.
    m_ui.choice = 3;
    EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::Continue);

    // A second start-up in the same run (factory reset) does not check again.
    WriteText(m_folder / "kymra.log", "2");
    document->Initialize();
    EXPECT_EQ(m_ui.asked, 1);
}

// Whatever the answer to "Try to recover Data?", the interrupted recording is
// packed before the data module empties its folder; the answer only decides
// whether the data are offered for opening, and a later "Recover Data" still
// opens them. The user is told where they are kept.
TEST_F(VgfDocumentTest, EveryAnswerKeepsTheRecordingAndOnlyDecidesWhetherItIsOffered)
{
    const struct
    {
        ERecoverAnswer answer;
        int preselected;   // "Recover Data" after Yes, "Load last used settings" otherwise
    } cases[] = {{ERecoverAnswer::Yes, 0}, {ERecoverAnswer::No, 2}, {ERecoverAnswer::Cancel, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.answer));
        fs::remove_all(m_folder);
        LeaveCrashedRun();
        m_ui = CScriptedUi();
        m_ui.answer = c.answer;
        m_ui.choice = 2;
        const long long before = Now();
        auto document = Start();
        EXPECT_TRUE(document->IsCrashed());
        const fs::path packed = TheCrashDataFile(m_folder, before, Now());
        ASSERT_EQ(document->GetCrashDataPath(), wxString(packed.string()));
        EXPECT_EQ(ArchiveFiles(packed).count("blk0/CH000.dat"), 1u);
        EXPECT_TRUE(fs::exists(m_folder / "crash_info.txt"));
        EXPECT_TRUE(fs::exists(m_folder / "crash_setting.kymset"));
        EXPECT_TRUE(document->GetCrashRecoveryReport().missing.empty());

        EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::Continue);
        EXPECT_EQ(m_ui.asked, 1);
        EXPECT_EQ(m_ui.preselected, c.preselected);
        EXPECT_EQ(document->GetCrashRecoveryReport().answer, c.answer);
        ASSERT_FALSE(m_ui.messages.empty());
        EXPECT_NE(m_ui.messages.back().Find(wxString(packed.string())), wxNOT_FOUND) << m_ui.messages.back();
        EXPECT_TRUE(fs::exists(packed));

        // Choosing "Recover Data" after all opens what was packed.
        m_ui.choice = 0;
        EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
        EXPECT_EQ(m_ui.asked, 1) << "the question is asked once";
    }
}

// Nobody to ask (an unattended run): the data are packed, nothing is opened,
// and the message with the crash data file's full path goes to the log.
TEST_F(VgfDocumentTest, UnattendedRunSaysWhereTheCrashDataAre)
{
    LeaveCrashedRun();
    CCapturingLog* log = new CCapturingLog;
    std::unique_ptr<wxLog> previous(wxLog::SetActiveTarget(log));
    auto document = std::make_unique<CVgfDocument>();
    document->Initialize();
    const CrashChoiceResult result = document->RunCrashRecoveryChoice();
    const std::vector<wxString> messages = log->messages;
    delete wxLog::SetActiveTarget(previous.release());
    EXPECT_EQ(result, CrashChoiceResult::Continue);
    EXPECT_FALSE(document->GetCrashRecoveryReport().asked);
    const std::vector<fs::path> files = CrashDataFiles(m_folder);
    ASSERT_EQ(files.size(), 1u);
    const wxString path(files.front().string());
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(), [&](const wxString& m) { return m.Contains(path); }), 1);
}

TEST_F(VgfDocumentTest, StoppedCollectionIsReportedWithTheMissingFiles)
{
    LeaveCrashedRun();
    WriteText(m_folder / "crash_data.kymdata", "older crash data");
    m_ui.abort_at_step = 2;
    auto document = Start();
    const CrashRecoveryReport& report = document->GetCrashRecoveryReport();
    EXPECT_TRUE(report.aborted);
    EXPECT_TRUE(document->GetCrashDataPath().empty());
    EXPECT_EQ(report.missing.size(), 4u);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_NE(m_ui.messages[0].Find(wxT("cur_file/blk0/CH000.dat")), wxNOT_FOUND) << m_ui.messages[0];
    // A stopped collection leaves neither a half-written archive nor a damaged old one.
    EXPECT_FALSE(fs::exists(m_folder / "crash_data.kymdata.tmp"));
    EXPECT_EQ(ReadText(m_folder / "crash_data.kymdata"), "older crash data");
    // Stopped by the user: the buffer files are not kept.
    EXPECT_TRUE(report.kept_folder.empty());
    EXPECT_FALSE(fs::exists(m_folder / "crash_cur_file"));
}

TEST_F(VgfDocumentTest, BufferFilesThatCannotBePackedAreMovedAsideNotEmptied)
{
    LeaveCrashedRun();
    // The archive cannot be written: a folder stands where its temporary file goes.
    fs::create_directories(m_folder / "crash_data.kymdata.tmp" / "x");
    auto document = Start();
    const CrashRecoveryReport& report = document->GetCrashRecoveryReport();
    EXPECT_TRUE(document->IsCrashed());
    EXPECT_FALSE(report.aborted);
    EXPECT_TRUE(document->GetCrashDataPath().empty());
    EXPECT_EQ(report.missing.size(), 4u);
    EXPECT_EQ(report.kept_folder, wxString((m_folder / "crash_cur_file").string()));
    EXPECT_EQ(ReadText(m_folder / "crash_cur_file" / "blk0" / "CH000.dat"), std::string(998, '\x11'));
    ASSERT_EQ(m_ui.asked_elsewhere.size(), 1u);
    EXPECT_NE(m_ui.asked_elsewhere[0].Find(wxT("crash_cur_file")), wxNOT_FOUND);
    EXPECT_NE(m_ui.asked_elsewhere[0].Find(wxT("Is a directory")), wxNOT_FOUND) << m_ui.asked_elsewhere[0];
    // The new run still gets its empty buffer folder.
    EXPECT_TRUE(fs::is_directory(m_folder / "cur_file"));
    EXPECT_TRUE(fs::is_empty(m_folder / "cur_file"));

    // "Recover Data" after "Keep for the Next Start": nothing opens now, and the
    // user is told where the files wait and when they are recovered, not that
    // nothing could be recovered.
    m_ui.messages.clear();
    m_ui.choice = 0;
    EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::Continue);
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_FALSE(m_ui.messages[0].Contains("No data of the last run could be recovered")) << m_ui.messages[0];
    EXPECT_TRUE(m_ui.messages[0].Contains((m_folder / "crash_cur_file").string() + " and are recovered at the next start"))
        << m_ui.messages[0];
    document.reset();
    fs::remove_all(m_folder / "crash_data.kymdata.tmp");   // the archive can be written now
    auto next = Start();
    EXPECT_EQ(CrashDataFiles(m_folder).size(), 1u) << "recovered at the next start";
    EXPECT_FALSE(fs::exists(m_folder / "crash_cur_file"));
}

// The same buffer files packed into another folder the user chooses at that
// start: the crash data file is there, under a name that takes no file's place,
// and holds them; nothing is kept for the next start.
TEST_F(VgfDocumentTest, BufferFilesThatCannotBePackedGoIntoAnotherFolderTheUserChooses)
{
    LeaveCrashedRun();
    fs::create_directories(m_folder / "crash_data.kymdata.tmp" / "x");
    const fs::path other = m_temp.Path() / "other";
    WriteText(other / "crash_data.kymdata", "a file of the user's");
    m_ui.elsewhere = wxString(other.string());
    auto document = Start();
    const CrashRecoveryReport& report = document->GetCrashRecoveryReport();
    ASSERT_EQ(m_ui.asked_elsewhere.size(), 1u);
    const std::vector<fs::path> written = CrashDataFiles(other);
    ASSERT_EQ(written.size(), 1u);
    const fs::path packed = written.front();
    ASSERT_EQ(document->GetCrashDataPath(), wxString(packed.string()));
    EXPECT_EQ(ReadText(other / "crash_data.kymdata"), "a file of the user's");
    EXPECT_EQ(ArchiveFiles(packed).count("blk0/CH000.dat"), 1u);
    EXPECT_TRUE(report.missing.empty()) << report.missing.front();
    EXPECT_TRUE(report.pack_failure.empty());
    EXPECT_TRUE(report.kept_for_next_start.empty());
    EXPECT_FALSE(fs::exists(m_folder / "crash_cur_file")) << "packed: nothing waits for the next start";
    m_ui.choice = 0;
    EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
    document.reset();
    EXPECT_FALSE(Start()->IsCrashed());
}

// The buffer files an earlier start kept because it could not pack them come
// first, the oldest first: whether the last run ended cleanly or not, they are
// packed and offered (a clean end has no crash of its own to report), and never
// an empty buffer folder in their place. A recording the last run left as well
// is kept for the next start, which offers it then.
TEST_F(VgfDocumentTest, BufferFilesAnEarlierStartKeptComeFirstAndANewerRecordingWaitsForTheNext)
{
    // A buffer folder with one block whose channel file `channel` holds samples.
    const auto recording = [&](const fs::path& folder, const std::string& channel) {
        WriteBlockSettings(folder / "blk0");
        WriteText(folder / "blk0" / channel, std::string(998, '\x11'));
    };
    struct Case
    {
        const char* name;
        bool clean_end;                        // the last run's log reads "0"
        std::vector<std::string> pending;      // kept folders, each with a recording
        bool current_recorded;                 // "cur_file" holds a recording too
        std::string packed_channel;            // the channel file of what is packed
        std::vector<std::string> left_pending; // kept for the next start afterwards
    };
    const Case cases[] = {
        {"a clean end, an empty buffer folder", true, {"crash_cur_file"}, false, "CH001.dat", {}},
        {"an unclean end without a recording", false, {"crash_cur_file"}, false, "CH001.dat", {}},
        {"an unclean end with a recording", false, {"crash_cur_file"}, true, "CH001.dat", {"crash_cur_file"}},
        {"two kept, the oldest first", false, {"crash_cur_file.2", "crash_cur_file"}, false, "CH002.dat",
         {"crash_cur_file.2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_folder);
        m_ui = CScriptedUi();
        m_ui.choice = 2;
        WriteText(m_folder / "kymra.log", c.clean_end ? "0" : "2\n");
        fs::create_directories(m_folder / "cur_file");
        if (c.current_recorded)
            recording(m_folder / "cur_file", "CH005.dat");
        // crash_cur_file (the first kept) holds CH002, crash_cur_file.2 holds CH001:
        // renumbered so that the numbers say the order, not the names' sorting.
        for (const std::string& name : c.pending)
            recording(m_folder / name, name == "crash_cur_file" ? (c.pending.size() > 1 ? "CH002.dat" : "CH001.dat")
                                                                : "CH001.dat");
        const long long before = Now();
        auto document = Start();
        ASSERT_TRUE(document->IsCrashed());
        EXPECT_EQ(document->WasEndedForRecovery(), c.clean_end) << "a bug report only after a crash of its own";
        EXPECT_EQ(fs::exists(m_folder / "crash_info.txt"), !c.clean_end);
        const fs::path packed = TheCrashDataFile(m_folder, before, Now());
        ASSERT_EQ(document->GetCrashDataPath(), wxString(packed.string()));
        const std::string packedBytes = ReadText(packed);
        const std::set<std::string> names = ArchiveFiles(packed);
        EXPECT_TRUE(names.count("blk0/" + c.packed_channel)) << "the oldest kept recording";
        EXPECT_EQ(std::count_if(names.begin(), names.end(),
                                [](const std::string& n) { return n.rfind("blk", 0) == 0 && n.find("/CH") != n.npos; }),
                  1)
            << "one recording's channel, no other";
        EXPECT_FALSE(names.count("blk1/blk_setting.txt"));
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(m_folder))
            if (entry.path().filename().string().rfind("crash_cur_file", 0) == 0)
                left.push_back(entry.path().filename().string());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left_pending);
        if (c.current_recorded)
            EXPECT_TRUE(fs::exists(m_folder / "crash_cur_file" / "blk0" / "CH005.dat"));
        EXPECT_EQ(document->RunCrashRecoveryChoice(), CrashChoiceResult::Continue);
        EXPECT_EQ(m_ui.asked, 1);
        // One closing message names every recording kept, the one recovered now
        // first, then those the next starts recover.
        ASSERT_FALSE(m_ui.messages.empty());
        const wxString& said = m_ui.messages.back();
        const int recovered = said.Find(wxString(packed.string()));
        EXPECT_NE(recovered, wxNOT_FOUND) << said;
        for (const std::string& waiting : c.left_pending)
        {
            const int at = said.Find(wxString((m_folder / waiting).string()));
            EXPECT_GT(at, recovered) << said;
        }
        if (!c.left_pending.empty())
            EXPECT_TRUE(said.Contains("recovered at the next start")) << said;

        // After a clean end the next start offers what was kept, until nothing
        // is, into a file of its own: the earlier recovery's file stays as it was.
        document.reset();
        EXPECT_EQ(ReadText(m_folder / "kymra.log"), "0");
        auto next = Start();
        EXPECT_EQ(next->IsCrashed(), !c.left_pending.empty());
        EXPECT_EQ(ReadText(packed), packedBytes) << "an earlier recovery's file was written over";
        const std::vector<fs::path> files = CrashDataFiles(m_folder);
        EXPECT_EQ(files.size(), c.left_pending.empty() ? 1u : 2u);
        if (!c.left_pending.empty())
        {
            ASSERT_NE(next->GetCrashDataPath(), wxString(packed.string()));
            const std::set<std::string> later = ArchiveFiles(next->GetCrashDataPath().utf8_string());
            EXPECT_TRUE(later.count(c.current_recorded ? "blk0/CH005.dat" : "blk0/CH001.dat"));
        }
    }
}

// The start's own dialogs, each answered as the user would: Yes to "Try to
// recover Data?", "Recover Data" in the choice.
class CAnsweredDialogs : public CVgfDocumentDialogs
{
protected:
    int RunModal(wxDialog& dialog) override
    {
        if (auto* choice = dynamic_cast<wxSingleChoiceDialog*>(&dialog))
        {
            choice->SetSelection(0);
            return wxID_OK;
        }
        return dynamic_cast<wxMessageDialog*>(&dialog) ? wxID_YES : wxID_CANCEL;
    }
};

// The buffer files an earlier start kept meet a later crash that recorded too:
// what the user reads first, the box's headline, names both recordings, the
// one recovered now before the one the next start recovers.
TEST_F(VgfDocumentTest, TheHeadlineNamesBothRecordingsTheOneRecoveredNowFirst)
{
    WriteText(m_folder / "kymra.log", "2\n");
    WriteBlockSettings(m_folder / "crash_cur_file" / "blk0");
    WriteText(m_folder / "crash_cur_file" / "blk0" / "CH001.dat", std::string(998, '\x11'));
    WriteBlockSettings(m_folder / "cur_file" / "blk0");
    WriteText(m_folder / "cur_file" / "blk0" / "CH005.dat", std::string(998, '\x22'));

    CShownLogBoxes shown;
    CAnsweredDialogs dialogs;
    CVgfDocument document;
    document.SetUi(&dialogs);
    document.Initialize();
    ASSERT_TRUE(document.IsCrashed());
    EXPECT_EQ(document.RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
    shown.Show();
    ASSERT_EQ(shown.boxes.size(), 1u);
    const wxString& headline = shown.boxes[0].headline;
    const int recovered = headline.Find(document.GetCrashDataPath());
    const int later = headline.Find(wxString((m_folder / "crash_cur_file").string()) + " ");
    ASSERT_NE(recovered, wxNOT_FOUND) << headline;
    ASSERT_NE(later, wxNOT_FOUND) << headline;
    EXPECT_LT(recovered, later) << headline;
    EXPECT_TRUE(headline.Contains("Two recordings")) << headline;
    EXPECT_TRUE(ArchiveFiles(document.GetCrashDataPath().utf8_string()).count("blk0/CH001.dat"));
    EXPECT_TRUE(fs::exists(m_folder / "crash_cur_file" / "blk0" / "CH005.dat"));
}

TEST_F(VgfDocumentTest, AnalysisOnlyInstanceTakesTheNextFreeFolderAndNeverChecksForACrash)
{
    LeaveCrashedRun();
    WriteText(m_folder / "vellograf.ini", "preferences");
    fs::create_directories(m_folder / "Analysis" / "instance0");
    {
        auto document = Start(true);
        EXPECT_EQ(document->GetInstanceNumber(), 2);
        const fs::path instance = m_folder / "Analysis" / "instance1";
        EXPECT_EQ(document->GetWorkingFolder(), wxString(instance.string()));
        EXPECT_FALSE(document->IsCrashed());
        EXPECT_EQ(m_ui.asked, 0);
        EXPECT_EQ(ReadText(instance / "vellograf.ini").rfind("preferences", 0), 0u);
        EXPECT_EQ(CVgfDocument::ReadLogState((instance / "kymra.log").string()), 2);
        // The main instance's unclean log is left for the main instance.
        EXPECT_EQ(CVgfDocument::ReadLogState((m_folder / "kymra.log").string()), 2);
        EXPECT_FALSE(fs::exists(m_folder / "crash_info.txt"));
    }

    // No folder number left: no log and no data module for this run.
    for (int i = 0; i < CVgfDocument::MAX_ANALYSIS_INSTANCES; ++i)
        fs::create_directories(m_folder / "Analysis" / ("instance" + std::to_string(i)));
    auto full = Start(true);
    EXPECT_EQ(full->GetWorkingFolder(), wxString(m_folder.string()));
    ASSERT_EQ(m_ui.messages.size(), 1u);
    EXPECT_NE(m_ui.messages[0].Find(wxT("Error: Creating Application Folder")), wxNOT_FOUND);
}

TEST_F(VgfDocumentTest, MainInstanceRemovesOldInstanceFoldersButSparesOneInUse)
{
    WriteText(m_folder / "Analysis" / "instance0" / "kymra.log", "0");
    WriteText(m_folder / "Analysis" / "instance1" / "kymra.log", "2");
    CFolderLock in_use;
    ASSERT_TRUE(in_use.Acquire((m_folder / "Analysis" / "instance1").string()));

    auto document = Start();
    EXPECT_FALSE(fs::exists(m_folder / "Analysis" / "instance0"));
    EXPECT_TRUE(fs::exists(m_folder / "Analysis" / "instance1" / "kymra.log"));

    in_use.Release();
    document.reset();
    auto next = Start();
    EXPECT_FALSE(fs::exists(m_folder / "Analysis"));
}

}  // namespace VgfDocumentTestFile
