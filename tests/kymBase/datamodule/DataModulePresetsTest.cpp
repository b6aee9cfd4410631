// Preset-mark texts, the user's scripts (argument vector, working folder, time
// limit) and the column titles of the journal texts.
#include "channels/DisplayState.h"
#include "datamodule/DataModule.h"
#include "CountingBlocks.h"
#include "platform/ScriptRunner.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/filefn.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace DataModulePresetsTestFile
{

namespace
{
// Polls the condition every 50 ms and returns as soon as it holds, so the long limit costs time
// only when a test fails.
bool WaitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 1200; ++i)   // up to 60 s
    {
        if (done())
            return true;
        wxMilliSleep(50);
    }
    // One more look after the last sleep, so a condition that came true during it still counts.
    return done();
}

// Reads the file without the line ends. A file that cannot be opened gives an empty vector, so the
// caller's comparison fails instead of throwing.
std::vector<std::string> Lines(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A script that writes its working folder and then its arguments, one a line,
// into "args.out" in its working folder.
std::filesystem::path WriteEchoScript(const std::filesystem::path& folder)
{
    // The space in the name is deliberate: a start that split the program path at blanks would not
    // find this script.
    const std::filesystem::path script = folder / "echo args.sh";
    // The output is collected under another name and renamed when complete. The test waits for
    // "args.out" to exist, so writing to it directly could let the test read half the lines.
    std::ofstream(script) << "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > args.out.tmp\n"
                             "mv args.out.tmp args.out\n";
    // A file made by a stream has no execute permission. The temporary stream above is already
    // closed here, so the script is complete on disk before anything starts it.
    chmod(script.c_str(), 0755);
    return script;
}
} // namespace

TEST(DataModulePresetsTest, PresetMarkTexts)
{
    CDataModule module;
    // The keys on both sides of each change of naming: 0 to 11 are F1 to F12, 12 to 21 are Alt0 to
    // Alt9, and past those the number is the key plus one, so 22 gives "Mark23".
    const std::pair<int, const char*> defaults[] = {{0, "F1"}, {11, "F12"}, {12, "Alt0"}, {21, "Alt9"}, {22, "Mark23"}};
    for (const auto& [key, text] : defaults)
        EXPECT_EQ(module.GetPresetMarkText(key), wxString(text)) << key;
    wxArrayString stored;
    for (const char* t : {"one", "two", "three", "four"})
        stored.Add(t);
    EXPECT_EQ(module.SetPresetMarks(stored), 0);
    // Stored texts replace the defaults only for the keys they cover. Four texts cover keys 0 to
    // 3, so key 4 still answers its default, F5.
    EXPECT_EQ(module.GetPresetMarkText(3), wxS("four"));
    EXPECT_EQ(module.GetPresetMarkText(4), wxS("F5"));
}

// Checks the argument vector alone; no process is started, so the paths need not exist.
TEST(DataModulePresetsTest, ScriptArgumentsByExportKind)
{
    ScriptingInfo info;
    info.m_programPath = wxS("/opt/p");
    info.m_parameters = wxS("-x");
    struct Case
    {
        const char* file;
        int count;
        std::vector<wxString> tail;   // the arguments after "-x"
        const char* folder;
    };
    // With txt and dat the script gets one numbered name per exported file, without the folder: a
    // count of 2 turns run.txt into run1.txt and run2.txt. With xls the names are numbered for a
    // count of 2, while a count of 1 passes the full path as it stands. The csv row adds no name
    // but still sets the folder.
    const Case cases[] = {
        {"/data/run.txt", 2, {"run1.txt", "run2.txt"}, "/data"},
        {"/data/run.dat", 1, {"run1.dat"}, "/data"},
        {"/data/run.xls", 2, {"run1.xls", "run2.xls"}, "/data"},
        {"/data/run.xls", 1, {"/data/run.xls"}, "/data"},
        // One argument, spaces and all: no quoting is needed without a shell.
        {"/my data/run.mat", 3, {"/my data/run.mat"}, "/my data"},
        {"/data/run.csv", 2, {}, "/data"},
        {"", 2, {}, ""},
    };
    for (const Case& c : cases)
    {
        info.m_exportFilePath = wxString::FromUTF8(c.file);
        // A marker value, so the row with an empty path proves that the folder is really set to
        // empty and not just left alone.
        wxString folder = wxS("unchanged");
        std::vector<wxString> want{wxS("/opt/p"), wxS("-x")};
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(CDataModule::BuildScriptArguments(info, c.count, folder), want) << c.file;
        EXPECT_EQ(folder, wxString::FromUTF8(c.folder)) << c.file;
    }
    // Parameters with quotes stay one argument each; ";" is no command separator.
    info.m_exportFilePath.clear();
    info.m_parameters = wxS("-a \"two words\" ; rm");
    wxString folder;
    // With no export file the vector ends after the parameters.
    EXPECT_EQ(CDataModule::BuildScriptArguments(info, 0, folder),
              (std::vector<wxString>{wxS("/opt/p"), wxS("-a"), wxS("two words"), wxS(";"), wxS("rm")}));
}

TEST(DataModulePresetsTest, ScriptRunsInTheExportFolderWithoutMovingOurs)
{
    wxLogNull quiet;
    CTempDir dir;
    const std::filesystem::path exportFolder = dir.Path() / "exports here";
    std::filesystem::create_directory(exportFolder);
    const std::filesystem::path script = WriteEchoScript(dir.Path());
    // The current folder belongs to the whole process, so a start that changed it, even briefly,
    // would shift relative paths in other threads.
    const wxString before = wxGetCwd();

    CDataModule module;
    ScriptingInfo info;
    info.m_programPath = wxString::FromUTF8(script.string());
    info.m_parameters = wxS("-x");
    info.m_exportFilePath = wxString::FromUTF8((exportFolder / "run.txt").string());
    module.SetScripts({info});
    EXPECT_EQ(module.StartScript(0, 2), 0);
    EXPECT_EQ(wxGetCwd(), before);
    const std::filesystem::path out = exportFolder / "args.out";
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(out); }));
    // The first line is the script's own working folder, which shows that it ran in the export
    // folder although the script file lies one level up.
    EXPECT_EQ(Lines(out), (std::vector<std::string>{exportFolder.string(), "-x", "run1.txt", "run2.txt"}));
    // The output file appears before the shell has exited, so the end of the script needs a wait
    // of its own.
    EXPECT_TRUE(WaitUntil([&] { return module.GetRunningScriptCount() == 0; }));
    EXPECT_EQ(wxGetCwd(), before);
    // RunScript answers 0 for an index outside the list too.
    EXPECT_EQ(module.RunScript(5, 1), 0);
}

TEST(DataModulePresetsTest, ScriptsNotNamedInFullOrNotExecutableDoNotStart)
{
    wxLogNull quiet;
    CTempDir dir;
    // A program in the current folder and one on PATH are never looked up.
    const std::filesystem::path plain = dir.Path() / "plain.sh";
    std::ofstream(plain) << "#!/bin/sh\ntouch ran\n";
    CDataModule module;
    ScriptingInfo info;
    struct Case
    {
        wxString program;
        wxString exportFile;
        int result;
    };
    // Each row breaks one condition. The folder rows name /bin/true, which passes the program
    // checks, so only the folder can be the cause of the refusal.
    const Case cases[] = {
        {wxS("sh"), wxEmptyString, CScriptRunner::NOT_ABSOLUTE},
        {wxS("./plain.sh"), wxEmptyString, CScriptRunner::NOT_ABSOLUTE},
        {wxString::FromUTF8(plain.string()), wxEmptyString, CScriptRunner::NOT_EXECUTABLE},   // mode 0644
        {wxString::FromUTF8(dir.Str()), wxEmptyString, CScriptRunner::NOT_EXECUTABLE},      // a folder
        {wxS("/bin/true"), wxS("relative/run.txt"), CScriptRunner::BAD_FOLDER},
        {wxS("/bin/true"), wxString::FromUTF8((dir.Path() / "missing" / "run.txt").string()), CScriptRunner::BAD_FOLDER},
    };
    for (const Case& c : cases)
    {
        info.m_programPath = c.program;
        info.m_exportFilePath = c.exportFile;
        // The list is handed over again in each round because the module gets the script's data
        // through this call; index 0 is then the row under test.
        module.SetScripts({info});
        EXPECT_EQ(module.StartScript(0, 1), c.result) << c.program;
    }
    // Unlike RunScript, which answers 0 for an index outside the list, StartScript reports an
    // error.
    EXPECT_EQ(module.StartScript(-1, 1), vgf::ERR_CHANNEL_INFO_UNAVAILABLE);
    EXPECT_EQ(module.GetRunningScriptCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "ran"));
}

TEST(DataModulePresetsTest, AScriptPastItsTimeLimitIsEnded)
{
    CScriptRunner runner;
    // The last argument is the time limit. The program sleeps 600 s, ten times as long as
    // WaitUntil waits, so it cannot end by itself within the test.
    ASSERT_EQ(runner.Start({wxS("/bin/sleep"), wxS("600")}, wxEmptyString, 1), CScriptRunner::STARTED);
    EXPECT_EQ(runner.GetRunningCount(), 1);   // Start returned at once
    ASSERT_TRUE(WaitUntil([&] { return runner.GetRunningCount() == 0; }));
    // A count of running scripts that drops to 0 would also fit a normal end; this counter tells
    // that the limit was the cause.
    EXPECT_EQ(runner.GetTimedOutCount(), 1);
}

// A script past its limit is ended with everything it started: a program it
// left running would hold on to files and outputs nobody watches any more.
TEST(DataModulePresetsTest, AScriptPastItsTimeLimitIsEndedWithWhatItStarted)
{
    CTempDir dir;
    const std::filesystem::path script = dir.Path() / "starts-a-child";
    const std::filesystem::path pidFile = dir.Path() / "child.pid";
    // The shell stores the process number of its background child and then waits for it, so the
    // script itself is still running when the limit strikes.
    std::ofstream(script) << "#!/bin/sh\nsleep 600 &\necho $! > '" << pidFile.string() << "'\nwait\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    CScriptRunner runner;
    ASSERT_EQ(runner.Start({wxString::FromUTF8(script.string())}, wxEmptyString, 1), CScriptRunner::STARTED);
    ASSERT_TRUE(WaitUntil([&] { return runner.GetRunningCount() == 0; }));
    int child = 0;
    std::ifstream(pidFile) >> child;
    // If the script never wrote the file, the number stays 0 and the test stops here, before it
    // looks up a meaningless process.
    ASSERT_GT(child, 0);
    // Gone, or a zombie waiting for its new parent: no longer running either way.
    const auto running = [child] {
        // The line begins with the process number, the command in parentheses and the state, as in
        // "4242 (sleep) S". Reading by blanks works because this command name has none. For a
        // process that is gone the file cannot be opened, the read fails and the result is false.
        std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
        std::string pid, name, state;
        return static_cast<bool>(stat >> pid >> name >> state) && state != "Z";
    };
    EXPECT_TRUE(WaitUntil([&] { return !running(); }));
}

TEST(DataModulePresetsTest, FunctionTitles)
{
    CDataModule module;
    module.GetDisplaySettings().m_data_separator = 2;   // ", "
    module.GetAwinFns() = {FnColumnInfo{0, 0, 70, wxS("Mean")}, FnColumnInfo{0, 1, 70, wxS("Max")}};
    module.GetFFTWinFns().clear();
    module.GetXYWinFns() = {FnColumnInfo{0, 0, 70, wxS("X")}};
    // The last argument selects titles (0 and 1) or the unit once per column (2). Each column is
    // followed by the separator, the last one too, so two columns give "mV, mV, " with a trailing
    // separator.
    EXPECT_EQ(module.GetFunctionTitlesText(1, wxS("mV"), 0), wxS("Title, Mean, Max, "));
    EXPECT_EQ(module.GetFunctionTitlesText(2, wxS("mV"), 1), wxS("Mean, Max, "));
    EXPECT_EQ(module.GetFunctionTitlesText(1, wxS("mV"), 2), wxS("mV, mV, "));
    EXPECT_EQ(module.GetFunctionTitlesText(3, wxS("mV"), 0), wxS("X, "));
    EXPECT_EQ(module.GetFunctionTitlesText(4, wxS("mV"), 0), wxS(""));
    EXPECT_EQ(module.GetFunctionTitlesText(5, wxS("mV"), 0), wxS(""));
    const std::pair<int, const char*> separators[] = {{0, "    "}, {1, "\t"}, {2, ", "}, {3, "; "}, {4, ": "}};
    for (const auto& [i, s] : separators)
    {
        // The same module is asked after each change, so the separator must follow the current
        // setting.
        module.GetDisplaySettings().m_data_separator = i;
        EXPECT_EQ(module.GetExportSeparator(), wxString(s));
    }
}

TEST(DataModulePresetsTest, PresetMarkGoesToTheFirstCursorAndTheAuditTrail)
{
    wxLogNull quiet;
    // The display state is shared by the whole process; cursors left by another test would
    // otherwise carry over.
    ResetDisplayState();
    CTempDir dir;
    CDataModule module;
    module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    module.SetTempFolder(wxString::FromUTF8(dir.Str()));
    AppendCountingBlocks(module, dir, 1);
    module.GetAcquisitionSettings().SetSpeed(100.0);
    module.OnAcquisitionSettingsChanged(false);
    module.UpdateBlockList();
    // Keeps the cursor positions used below, up to 700, inside the displayed points.
    DisplayState().m_num_data_points = 1000;
    DisplayState().SetCursorIndices(250, 400, false);
    wxArrayString stored;
    stored.Add("Drug A");
    module.SetPresetMarks(stored);
    EXPECT_EQ(module.AddPresetMark(0), 0);
    // Marks at one sample share one mark: the second goes to another sample.
    DisplayState().SetCursorIndices(600, 700, false);
    EXPECT_EQ(module.AddPresetMark(13), 0);
    const CMarkList& marks = module.GetBlockList().front().GetMarks();
    std::vector<wxString> texts;
    for (const CMark& m : marks)
        texts.push_back(m.GetMarkValue());
    // Key 0 takes the one stored text. Key 13 lies past the stored list and falls back to its
    // default, Alt1.
    EXPECT_EQ(texts, (std::vector<wxString>{wxS("Drug A"), wxS("Alt1")}));
    module.UpdateAuditFilePath();
    bool audited = false;
    for (const auto& entry : module.GetAuditTrail())
        audited = audited || entry.m_message.Contains(wxS("Added PresetMark: Drug A"));
    EXPECT_TRUE(audited);
}

}  // namespace DataModulePresetsTestFile
