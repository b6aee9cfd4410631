// The program starts, shows its main frame and ends with exit code 0 when the
// frame is closed; also the frame's fixed identity that other windows rely on.
#include "frame/MainFrame.h"
#include "document/VgfDocument.h"
#include "datamodule/DataModule.h"
#include "support/CrashDataFiles.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <utility>
#include <vector>
#include <unistd.h>

namespace StartupTestFile
{

TEST(MainFrame, HasItsIdSizeAndClosesCleanly)
{
    auto* frame = new CMainFrame(nullptr);
    EXPECT_EQ(frame->GetId(), ID_MAIN_FRAME);
    EXPECT_EQ(frame->GetSize(), wxSize(800, 600));
    EXPECT_EQ(frame->GetTitle(), "Vellograf");
    EXPECT_TRUE(frame->Close(false));
    // Destruction is deferred to idle time; let it happen.
    wxTheApp->ProcessIdle();
}

namespace {
bool WindowVisible(pid_t pid, const std::string& title = "(^| - )Vellograf$")
{
    const std::string cmd = "xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '" + title +
                            "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

int WaitExit(pid_t pid, std::chrono::seconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end)
    {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The program started as a child process on a private data folder, so that
// no test touches the user's real home folder. Standard error goes to a file.
class CAppProcess
{
public:
    // `args`: the command-line arguments after the program; `env`: variables set
    // in the child besides the private folders.
    // `out_file`: where standard output goes (empty: the test's own).
    CAppProcess(const std::filesystem::path& data_home, const std::filesystem::path& err_file,
                std::vector<std::string> args = {}, const std::vector<std::pair<std::string, std::string>>& env = {},
                const std::filesystem::path& out_file = {})
    {
        std::string exe = ApplicationExecutable();
        std::vector<char*> argv = {exe.data()};
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0)
        {
            setenv("XDG_DATA_HOME", data_home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (data_home / "config").c_str(), 1);
            unsetenv("VGF_WORKING_FOLDER");
            // No one answers dialogs here: questions take their cautious answers.
            setenv("VGF_UNATTENDED", "1", 1);
            for (const auto& [name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            if (!freopen(err_file.c_str(), "w", stderr))
                _exit(126);
            if (!out_file.empty() && !freopen(out_file.c_str(), "w", stdout))
                _exit(126);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
    }
    // A test that stops early must not leave the program running: ctest would
    // wait for it (it holds the test's output) until the time limit.
    ~CAppProcess() { Kill(); }
    CAppProcess(const CAppProcess&) = delete;
    CAppProcess& operator=(const CAppProcess&) = delete;
    pid_t Pid() const { return m_pid; }
    // Waits (generously, for a loaded machine) until a window of the program
    // whose title matches the pattern is visible.
    bool WaitShown(const std::string& title = "(^| - )Vellograf$")
    {
        for (int i = 0; i < 600; ++i)
        {
            if (WindowVisible(m_pid, title))
                return true;
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            {
                m_pid = -1;   // ended before it showed anything
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // Waits for the program to end by itself: its exit status, -1 when it was
    // still running at the limit (it is killed then).
    int WaitEnd(std::chrono::seconds limit = std::chrono::seconds(120))
    {
        if (m_pid <= 0)
            return -1;
        const int result = WaitExit(m_pid, limit);
        m_pid = -1;
        return result;
    }
    // A termination request closes the frame like the user would.
    // Both only for a child still there: kill(-1, ...) would reach every process.
    int Terminate()
    {
        if (m_pid <= 0)
            return -1;
        kill(m_pid, SIGTERM);
        const int result = WaitExit(m_pid, std::chrono::seconds(60));
        m_pid = -1;   // reaped: the number may soon name another process
        return result;
    }
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        WaitExit(m_pid, std::chrono::seconds(60));
        m_pid = -1;
    }
    // Kills the program and waits until it has died, without collecting it: it
    // stays a zombie, as under a parent that does not wait for its children.
    // Kill() collects it later.
    bool KillAndLeaveUnreaped()
    {
        if (m_pid <= 0)
            return false;
        kill(m_pid, SIGKILL);
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) == 0;
    }

private:
    pid_t m_pid = -1;
};

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A run of the program that is killed once its frame shows: the next start
// finds a crashed run.
bool RunAndKill(const std::filesystem::path& home)
{
    CAppProcess first(home, home / "first.txt");
    if (!first.WaitShown())
        return false;
    first.Kill();
    return true;
}
} // namespace

TEST(Application, StartsShowsFrameAndExitsWithZeroOnClose)
{
    CTempDir home;
    CAppProcess app(home.Path(), home.Path() / "stderr.txt");
    ASSERT_GT(app.Pid(), 0);
    EXPECT_TRUE(app.WaitShown()) << "the main frame did not appear";
    EXPECT_EQ(app.Terminate(), 0);
    // The working folder was made in the private data folder and the log
    // says that the run ended cleanly.
    EXPECT_EQ(ReadText(home.Path() / "Vellograf" / "kymra.log"), "0");
    EXPECT_TRUE(std::filesystem::exists(home.Path() / "Vellograf" / "cur_set.kymset"));
}

TEST(Application, KilledRunIsDetectedAtTheNextStartAndACleanEndIsNot)
{
    CTempDir home;
    const std::filesystem::path folder = home.Path() / "Vellograf";
    ASSERT_TRUE(RunAndKill(home.Path()));
    EXPECT_EQ(CVgfDocument::ReadLogState((folder / "kymra.log").string()), 2);
    EXPECT_FALSE(std::filesystem::exists(folder / "crash_info.txt"));
    {
        CAppProcess second(home.Path(), home.Path() / "second.txt");
        ASSERT_TRUE(second.WaitShown());
        EXPECT_EQ(second.Terminate(), 0);
    }
    // The crash was detected: the log of the killed run was kept as the crash report.
    EXPECT_EQ(CVgfDocument::ReadLogState((folder / "crash_info.txt").string()), 2);
    // Nobody was asked, so the buffer files were packed rather than dropped into
    // a crash data file of this recovery's own, and standard error says where.
    const std::vector<std::filesystem::path> packed = CrashDataFiles(folder);
    ASSERT_EQ(packed.size(), 1u);
    EXPECT_NE(ReadText(home.Path() / "second.txt").find(packed.front().string()), std::string::npos)
        << ReadText(home.Path() / "second.txt");
    EXPECT_EQ(ReadText(folder / "kymra.log"), "0");

    std::filesystem::remove(folder / "crash_info.txt");
    {
        CAppProcess third(home.Path(), home.Path() / "third.txt");
        ASSERT_TRUE(third.WaitShown());
        EXPECT_EQ(third.Terminate(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "crash_info.txt")) << "a clean end was taken for a crash";
}

TEST(Application, SecondInstanceRunsAnalysisOnlyInItsOwnFolder)
{
    CTempDir home;
    const std::filesystem::path folder = home.Path() / "Vellograf";
    CAppProcess first(home.Path(), home.Path() / "first.txt");
    ASSERT_TRUE(first.WaitShown());
    CAppProcess second(home.Path(), home.Path() / "second.txt");
    ASSERT_TRUE(second.WaitShown());
    EXPECT_TRUE(std::filesystem::exists(folder / "Analysis" / "instance0" / "kymra.log"));
    EXPECT_EQ(second.Terminate(), 0);
    EXPECT_EQ(first.Terminate(), 0);
    EXPECT_NE(ReadText(home.Path() / "second.txt")
                  .find("Another program instance is already running, Setting Analysis ONLY mode."),
              std::string::npos);
    EXPECT_EQ(ReadText(home.Path() / "first.txt").find("Analysis ONLY"), std::string::npos);
    EXPECT_EQ(ReadText(folder / "Analysis" / "instance0" / "kymra.log"), "0");
    EXPECT_EQ(ReadText(folder / "kymra.log"), "0");
}

// A run that died without ending leaves its lock file behind. Neither a dead run
// not yet collected by its parent nor a lock file naming a process number that a
// later, unrelated process now has (after a power cut and a restart) may keep the
// next start from recording.
TEST(Application, ALockLeftByADeadRunDoesNotMakeTheNextStartAnalysisOnly)
{
    enum class Case
    {
        UNREAPED,
        NUMBER_NOW_OTHERS
    };
    for (const Case c : {Case::UNREAPED, Case::NUMBER_NOW_OTHERS})
    {
        SCOPED_TRACE(c == Case::UNREAPED ? "not yet collected" : "its number now another process's");
        CTempDir home;
        CAppProcess first(home.Path(), home.Path() / "first.txt");
        ASSERT_TRUE(first.WaitShown());
        if (c == Case::UNREAPED)
            ASSERT_TRUE(first.KillAndLeaveUnreaped());
        else
        {
            first.Kill();
            // The lock files now name this test's process, which is alive.
            int rewritten = 0;
            for (const auto& entry : std::filesystem::directory_iterator(home.Path()))
                if (entry.path().filename().string().rfind("VellografStudio-", 0) == 0)
                {
                    std::ofstream(entry.path(), std::ios::trunc) << getpid() << '\n';
                    ++rewritten;
                }
            ASSERT_GT(rewritten, 0) << "no lock file beside the working folder";
        }
        {
            CAppProcess second(home.Path(), home.Path() / "second.txt");
            ASSERT_TRUE(second.WaitShown());
            EXPECT_EQ(second.Terminate(), 0);
        }
        first.Kill();
        EXPECT_EQ(ReadText(home.Path() / "second.txt").find("Analysis ONLY"), std::string::npos)
            << ReadText(home.Path() / "second.txt");
        EXPECT_FALSE(std::filesystem::exists(home.Path() / "Vellograf" / "Analysis" / "instance0"));
    }
}

namespace {
// Keys typed into the program's main frame, as a user would.
bool TypeIntoFrame(pid_t pid, const std::string& keys)
{
    const std::string cmd = "w=$(xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                            " --name ' - Vellograf$' | head -1) && [ -n \"$w\" ] && xdotool windowfocus --sync $w && "
                            "xdotool key " + keys + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A key typed into the program's window of that title (a dialog's Escape).
bool CloseWindowByKey(pid_t pid, const std::string& title, const std::string& key)
{
    const std::string cmd = "w=$(xdotool search --all --onlyvisible --pid " + std::to_string(pid) + " --name '^" +
                            title + "$' | head -1) && [ -n \"$w\" ] && xdotool windowfocus --sync $w && xdotool key " +
                            key + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

bool WaitUntil(const std::function<bool()>& condition)
{
    for (int i = 0; i < 1200; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// The window with the keyboard focus has this title.
bool HasFocus(const std::string& title)
{
    const std::string cmd = "[ \"$(xdotool getwindowfocus getwindowname 2>/dev/null)\" = '" + title + "' ]";
    return std::system(cmd.c_str()) == 0;
}

// Some channel file of the block folder holds whole samples.
bool HasSamples(const std::filesystem::path& block)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(block, ec))
        if (entry.path().extension() == ".dat" && entry.file_size(ec) > 1024)
            return true;
    return false;
}
} // namespace

// The system's termination request (the desktop session ends) asks nothing,
// although the document holds an unsaved recording: the program ends at once,
// the recording stays in the working folder, and the next start offers it for
// recovery (and no crash report: nothing crashed).
TEST(Application, ATerminationRequestAsksNothingAndKeepsTheUnsavedRecording)
{
    CTempDir home;
    const std::filesystem::path folder = home.Path() / "Vellograf";
    {
        // Someone at the screen: questions are real dialogs.
        CAppProcess app(home.Path(), home.Path() / "first.txt", {},
                        {{"VGF_SIMULATED_USB", "kym366"}, {"VGF_UNATTENDED", "0"}});
        // The title names the recorder once it is connected; a key before that
        // finds nothing to record from.
        // A first start shows the tip of the day ("Show tips at startup" is
        // ticked) before it looks for the recorder; the user closes it.
        ASSERT_TRUE(app.WaitShown("^Tip of the Day$"));
        ASSERT_TRUE(CloseWindowByKey(app.Pid(), "Tip of the Day", "Escape"));
        ASSERT_TRUE(app.WaitShown(" - KYM366 - Vellograf$"));
        // The device status window comes up after the title and takes the focus
        // a moment after it shows (longer on a slow or loaded machine): a key
        // typed into the frame before it has taken it would land there instead.
        ASSERT_TRUE(app.WaitShown("^DeviceStatusDialog$"));
        ASSERT_TRUE(WaitUntil([] { return HasFocus("DeviceStatusDialog"); }))
            << "the device status window did not take the focus";
        ASSERT_TRUE(TypeIntoFrame(app.Pid(), "ctrl+r"));
        ASSERT_TRUE(WaitUntil([&] { return HasSamples(folder / "cur_file" / "blk0"); })) << "nothing was recorded";
        ASSERT_TRUE(TypeIntoFrame(app.Pid(), "ctrl+r"));
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(folder / "cur_file" / "acq_setting.txt"); }))
            << "the recording did not stop";
        EXPECT_EQ(app.Terminate(), 0) << "the program did not end on its own (a question held it up)";
    }
    EXPECT_EQ(CVgfDocument::ReadLogState((folder / "kymra.log").string()), CVgfDocument::LOG_KEPT_FOR_RECOVERY);
    {
        CAppProcess second(home.Path(), home.Path() / "second.txt");
        ASSERT_TRUE(second.WaitShown());
        EXPECT_EQ(second.Terminate(), 0);
    }
    const std::vector<std::filesystem::path> files = CrashDataFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    const std::filesystem::path packed = files.front();
    CScopedEnv reading("VGF_WORKING_FOLDER", (home.Path() / "reader").string());
    CVgfDocument recovered;
    recovered.Initialize();
    ASSERT_EQ(recovered.LoadFile(packed.string(), nullptr, true, false), 0) << recovered.GetLastFileError();
    ASSERT_EQ(recovered.GetDataModule().GetBlockList().size(), 1u);
    EXPECT_GT(recovered.GetDataModule().GetBlockList().front().GetPointCount(), 0);
}

// A termination request ends the program even when what it stores on the way
// out cannot be stored (the working folder was removed under it): the failures
// are said on standard error, not in message boxes that would wait for an OK
// that nobody gives.
TEST(Application, ATerminationRequestEndsWhenTheWorkingFolderIsGone)
{
    CTempDir home;
    const std::filesystem::path work = home.Path() / "work";
    // Someone at the screen: a message would be a real message box.
    CAppProcess app(home.Path(), home.Path() / "stderr.txt", {},
                    {{"VGF_UNATTENDED", "0"}, {"VGF_WORKING_FOLDER", work.string()}});
    ASSERT_TRUE(app.WaitShown());
    // The first start's tip of the day, closed as the user closes it.
    ASSERT_TRUE(app.WaitShown("^Tip of the Day$"));
    ASSERT_TRUE(CloseWindowByKey(app.Pid(), "Tip of the Day", "Escape"));
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(work / "cur_set.kymset"); }));
    // The program may still be writing there: removed until it is gone, then a
    // plain file in its place, so that nothing can be made in it again.
    ASSERT_TRUE(WaitUntil([&] {
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
        return !std::filesystem::exists(work);
    }));
    std::ofstream(work) << "not a folder";
    EXPECT_EQ(app.Terminate(), 0) << "the program did not end on its own (a message box held it up)";
    const std::string errors = ReadText(home.Path() / "stderr.txt");
    EXPECT_NE(errors.find((work / "cur_set.kymset").string()), std::string::npos) << errors;
}

// A termination request that comes while the start asks its first question
// (here whether to mail a report on the killed run) ends the program as well:
// the question runs before the program's own event loop, and the request must
// not wait for it.
TEST(Application, ATerminationRequestDuringAStartQuestionEndsTheProgram)
{
    CTempDir home;
    const std::filesystem::path folder = home.Path() / "Vellograf";
    ASSERT_TRUE(RunAndKill(home.Path()));
    CAppProcess second(home.Path(), home.Path() / "second.txt", {}, {{"VGF_UNATTENDED", "0"}});
    ASSERT_TRUE(second.WaitShown("^Bug Report$")) << "the start did not ask about the killed run";
    EXPECT_EQ(second.Terminate(), 0) << "the program did not end on its own (the start's question held it up)";
    // What the question was about stays on the disk.
    EXPECT_EQ(CrashDataFiles(folder).size(), 1u);
}

// Runs pointed at two working folders of one parent are two first instances:
// neither is pushed into analysis-only mode by the other.
TEST(Application, RunsInTwoWorkingFoldersOfOneParentBothRecord)
{
    CTempDir home;
    const std::filesystem::path a = home.Path() / "a";
    const std::filesystem::path b = home.Path() / "b";
    CAppProcess first(home.Path(), home.Path() / "first.txt", {}, {{"VGF_WORKING_FOLDER", a.string()}});
    ASSERT_TRUE(first.WaitShown());
    CAppProcess second(home.Path(), home.Path() / "second.txt", {}, {{"VGF_WORKING_FOLDER", b.string()}});
    ASSERT_TRUE(second.WaitShown());
    EXPECT_EQ(second.Terminate(), 0);
    EXPECT_EQ(first.Terminate(), 0);
    EXPECT_EQ(ReadText(home.Path() / "second.txt").find("Analysis ONLY"), std::string::npos)
        << ReadText(home.Path() / "second.txt");
    EXPECT_FALSE(std::filesystem::exists(b / "Analysis"));
    EXPECT_EQ(ReadText(b / "kymra.log"), "0");
}

// A file named on the command line is opened at start-up: the title names it.
TEST(Application, OpensTheFileNamedOnTheCommandLine)
{
    CTempDir home;
    const std::filesystem::path file = home.Path() / "experiment.kymdata";
    {
        // The file is a document saved by this program.
        CScopedEnv folder("VGF_WORKING_FOLDER", (home.Path() / "saving").string());
        CVgfDocument document;
        document.Initialize();
        ASSERT_EQ(document.SaveFile(file.string(), false, true), 0) << document.GetLastFileError();
    }
    CAppProcess app(home.Path(), home.Path() / "stderr.txt", {file.string()},
                    {{"VGF_SIMULATED_USB", "kym366"}, {"VGF_WORKING_FOLDER", (home.Path() / "work").string()}});
    ASSERT_GT(app.Pid(), 0);
    const bool opened = app.WaitShown("^experiment - ");
    const std::string errors = ReadText(home.Path() / "stderr.txt");
    if (app.Pid() > 0)
        EXPECT_EQ(app.Terminate(), 0);
    EXPECT_TRUE(opened) << "no main frame titled with the file's name; standard error:\n" << errors;
    EXPECT_EQ(errors.find("Unexpected parameter"), std::string::npos) << errors;
    EXPECT_EQ(ReadText(home.Path() / "work" / "kymra.log"), "0");
}

namespace {
// The titles of the program's visible windows, each matched here: xdotool's own
// name matching also takes a window whose title is not yet set.
std::vector<std::string> VisibleTitles(pid_t pid)
{
    const std::string cmd = "for w in $(xdotool search --all --onlyvisible --pid " + std::to_string(pid) +
                            " --name . 2>/dev/null); do xdotool getwindowname $w 2>/dev/null; done";
    std::vector<std::string> titles;
    if (FILE* pipe = popen(cmd.c_str(), "r"))
    {
        char line[512];
        while (std::fgets(line, sizeof line, pipe) != nullptr)
        {
            std::string title(line);
            while (!title.empty() && (title.back() == '\n' || title.back() == '\r'))
                title.pop_back();
            titles.push_back(title);
        }
        pclose(pipe);
    }
    return titles;
}

bool HasTitleStartingWith(const std::vector<std::string>& titles, const std::string& start)
{
    for (const std::string& title : titles)
        if (title.rfind(start, 0) == 0)
            return true;
    return false;
}

// A recording with samples to chart, at `file`: the fixture of a fixed
// recording (one block, tests/fixtures/document).
void CopyRecording(const std::filesystem::path& file)
{
    std::filesystem::copy_file(std::filesystem::path(FixturesFolder()) / "document" / "fixed_recording.kymdata", file);
}
} // namespace

// A fresh start shows the tip of the day; with a file named on the command line
// the tip comes over that file, already open in the main frame, never between
// the start and the file.
TEST(Application, TheTipOfTheDayComesOverTheFileNamedOnTheCommandLine)
{
    CTempDir home;
    const std::filesystem::path file = home.Path() / "experiment.kymdata";
    CopyRecording(file);
    CAppProcess app(home.Path(), home.Path() / "stderr.txt", {file.string()},
                    {{"VGF_UNATTENDED", "0"}, {"VGF_WORKING_FOLDER", (home.Path() / "work").string()}});
    ASSERT_TRUE(WaitUntil([&] { return HasTitleStartingWith(VisibleTitles(app.Pid()), "Tip of the Day"); }))
        << "no tip of the day at a fresh start; standard error:\n" << ReadText(home.Path() / "stderr.txt");
    // The tip is modal: while it stands, the frame's title names the file.
    const std::vector<std::string> titles = VisibleTitles(app.Pid());
    std::string shown;
    for (const std::string& title : titles)
        shown += "'" + title + "' ";
    EXPECT_TRUE(HasTitleStartingWith(titles, "experiment - ")) << "windows while the tip stands: " << shown;
    EXPECT_TRUE(CloseWindowByKey(app.Pid(), "Tip of the Day", "Escape"));
    EXPECT_EQ(app.Terminate(), 0);
}

// A start that measures how long the file named on its command line takes to
// show (VGF_END_AFTER_FIRST_CHART=1, attended as a user starts it) ends once the
// file's first chart is painted, the tip of the day notwithstanding; a box that
// comes before the file (here the question on a killed run) ends it at once with
// status 3, naming the box, where it would have waited for an answer.
TEST(Application, AMeasuredStartEndsAtTheFilesFirstChartOrFailsAtABoxBeforeIt)
{
    struct Case
    {
        const char* name;
        bool killed_before;
        int status;
        const char* said;
    };
    const Case cases[] = {
        {"fresh start, tip on", false, 0, "first chart painted"},
        {"after a killed run", true, 3,
         "a box stood between the start and the file named on its command line: \"Bug Report\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempDir home;
        const std::filesystem::path file = home.Path() / "experiment.kymdata";
        CopyRecording(file);
        if (c.killed_before)
            ASSERT_TRUE(RunAndKill(home.Path()));
        CAppProcess app(home.Path(), home.Path() / "stderr.txt", {file.string()},
                        {{"VGF_UNATTENDED", "0"}, {"VGF_END_AFTER_FIRST_CHART", "1"}}, home.Path() / "stdout.txt");
        const int status = app.WaitEnd();
        const std::string said = ReadText(home.Path() / "stdout.txt");
        EXPECT_EQ(status, c.status) << "standard output:\n"
                                    << said << "standard error:\n"
                                    << ReadText(home.Path() / "stderr.txt");
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        if (c.status != 0)
            continue;
        // It ends as the program's own end does: the log says so, and the next
        // start in the same folder finds no crash to report or recover.
        const std::filesystem::path folder = home.Path() / "Vellograf";
        EXPECT_EQ(ReadText(folder / "kymra.log"), "0");
        CAppProcess next(home.Path(), home.Path() / "next.txt");
        ASSERT_TRUE(next.WaitShown());
        EXPECT_EQ(next.Terminate(), 0);
        EXPECT_FALSE(std::filesystem::exists(folder / "crash_info.txt")) << "the measured start was taken for a crash";
    }
}

}  // namespace StartupTestFile
