// The macro runner against a host that records what the steps asked for: loops,
// conditionals, parameters, waits, outputs, files, sheets, media, messages,
// and the safety rules for macros that arrive inside other people's files.
#include "data/Event.h"
#include "macros/MacroRunner.h"
#include "macros/MacroTrust.h"

#include "support/TempDir.h"

#include "kymBase/macros/MacroSteps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace MacroRunnerTestFile
{

namespace fs = std::filesystem;

namespace
{
// Stands in for the program around the runner. No timer, device or window is behind it: requests
// are stored in lists and flags, and queries answer from public fields that a test sets
// beforehand. Nothing is cleared between runs, so a test that starts several macros sees the sum
// of them unless it clears a list itself.
class CRecordingHost : public IMacroHost
{
public:
    void StartMacroTimer(int ms) override
    {
        // The flag only says that a timer is pending; no time passes by itself. A test ends the
        // wait through Expire, while timerStarts keeps the whole history of requested lengths in
        // milliseconds.
        timer = true;
        timerStarts.push_back(ms);
    }
    void StopMacroTimer() override { timer = false; }
    bool IsMacroTimerRunning() const override { return timer; }
    bool IsAcquiring() const override { return acquiring; }
    void StartRecordingCommand() override { calls.push_back(wxT("record")); }
    void StopRecordingCommand() override { calls.push_back(wxT("stop")); }
    wxString GetCurrentFileName() const override { return currentFile; }
    void SaveDocument(const wxString& path) override
    {
        // The saved path becomes the current file, so a later GetCurrentFileName answers with it.
        // Screenshots go into the same saved list but leave the current file alone.
        currentFile = path;
        saved.push_back(path);
    }
    void NewFile() override
    {
        calls.push_back(wxT("new"));
        // The callback runs inside the runner's own call to the host, which lets a test start
        // another macro while a step is still being carried out.
        if (onNewFile)
            onNewFile();
    }
    void OpenFile(const wxString& path) override { calls.push_back(wxT("open ") + path); }
    bool SaveScreenshot(const wxString& path) override
    {
        saved.push_back(path);
        return true;
    }
    std::vector<wxString> GetMacroFileRoots() const override { return roots; }
    wxString GetMacroFileFolder() const override { return macroFolder; }
    wxString GetMediaFolder() const override { return mediaFolder; }
    void SetPumpSpeed(int speed) override { calls.push_back(wxString::Format(wxT("pump %d"), speed)); }
    // push_back copies the list, so what was recorded stays as it was at the moment of the call,
    // whatever the runner does with its own list afterwards.
    void ApplyOutputChanges(OutputParamChangeList& changes) override { applied.push_back(changes); }
    void RequestStartOutputs(uint32_t mask) override { calls.push_back(wxString::Format(wxT("start outputs %u"), mask)); }
    bool LoadOutputSettingsFile(int output, const wxString& path) override
    {
        calls.push_back(wxString::Format(wxT("load %d "), output) + path);
        return true;
    }
    void SetDigitalOutputs(int32_t on, int32_t off) override { calls.push_back(wxString::Format(wxT("digital %d %d"), on, off)); }
    void SetGasSwitcherPorts(int32_t on, int32_t off) override { calls.push_back(wxString::Format(wxT("gas %d %d"), on, off)); }
    void SetView(int index) override { calls.push_back(wxString::Format(wxT("view %d"), index)); }
    void SetWindow(int window) override { calls.push_back(wxString::Format(wxT("window %d"), window)); }
    void MarkRecord(const wxString& text) override { marks.push_back(text); }
    void AddSheetMark(const wxString& text) override { marks.push_back(wxT("sheet ") + text); }
    void ShowMacroText(const MacroTextStyle& style) override { calls.push_back(wxT("text ") + style.text); }
    void ShowMacroColour(const wxColour& colour, bool onDevice) override
    {
        calls.push_back(wxT("colour ") + colour.GetAsString(wxC2S_HTML_SYNTAX) + (onDevice ? wxT(" device") : wxT("")));
    }
    int PlayMediaFile(const wxString& path) override
    {
        media.push_back(path);
        return 1;
    }
    void ShowMacroMessage(const wxString& html) override
    {
        // The message counts as open until a test sets the flag back to false; no call to the host
        // closes it.
        messageShown = true;
        calls.push_back(wxT("message ") + html);
    }
    bool IsMacroMessageShown() const override { return messageShown; }
    void OpenWebAddress(const wxString& address) override { calls.push_back(wxT("web ") + address); }
    bool StartProgram(const std::vector<wxString>& argv) override
    {
        programs.push_back(argv);
        return true;
    }
    void TypeText(const wxString& text, bool enter) override { calls.push_back(wxT("type ") + text + (enter ? wxT("+enter") : wxT(""))); }
    bool ConfirmMacroFile(const wxString&) override
    {
        // Counts every question, whichever answer is given, so that tests can tell a remembered
        // confirmation from a repeated question.
        ++confirmations;
        return answer;
    }
    void PressOffTool() override { ++offPressed; }
    void ReportMacroProblem(const wxString& text) override { problems.push_back(text); }

    // Lets a started timer expire.
    void Expire(CMacroRunner& runner)
    {
        // A failed ASSERT leaves only this function, not the calling test, and the runner is then
        // not told of any expiry.
        ASSERT_TRUE(timer);
        // Cleared before the runner is told, because OnMacroTimer may go on to another wait and
        // start the timer again. Clearing it afterwards would wipe out that new start.
        timer = false;
        runner.OnMacroTimer();
    }

    std::function<void()> onNewFile;
    bool timer = false;
    std::vector<int> timerStarts;
    bool acquiring = false;
    wxString currentFile;
    std::vector<wxString> saved;
    std::vector<wxString> roots;
    wxString macroFolder;
    wxString mediaFolder;
    // One list for many kinds of request, so comparing it checks their order as well as their
    // content. Saves, marks, media, programs, output changes and problems have lists of their own
    // and do not show up here.
    std::vector<wxString> calls;
    // One entry per ApplyOutputChanges call: the outer size counts the calls, the inner size the
    // changes handed over together.
    std::vector<OutputParamChangeList> applied;
    std::vector<wxString> marks;
    std::vector<wxString> media;
    std::vector<std::vector<wxString>> programs;
    bool messageShown = false;
    int confirmations = 0;
    bool answer = true;
    int offPressed = 0;
    std::vector<wxString> problems;
};

// The three numbers are the zero-based parameter, the operation and the value. Operation 0 sets
// and 1 adds; the tests below also use 2 to subtract and 3 to take the value from a sheet cell.
CMacroObject SetP(int p, int v) { return Step(MACRO_PARAMETER, {p, 0, v}); }
CMacroObject AddP(int p, int v) { return Step(MACRO_PARAMETER, {p, 1, v}); }
// Wait mode 0 reads its length in seconds from the first float. The event and parameter waits
// further down put their time-out in the second one.
CMacroObject WaitFor(float s) { return Step(MACRO_WAIT, {0, 0}, {s, 0}); }
CMacroObject Stim(int output, int code, int op, float value) { return Step(MACRO_STIMULATOR, {output, code, op}, {value}); }

// Zero-based, while the program's own texts count from one: P(2) reads what a mark calls
// Parameter3.
int P(int k) { return g_macro_parameters[k].load(); }

class MacroRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The parameters are global and outlive the runner, so values left by one test would
        // otherwise be the starting values of the next. StartMacro does not reset them either;
        // several tests rely on sums carried from run to run.
        for (auto& p : g_macro_parameters)
            p.store(0);
    }
    void TearDown() override { SetUp(); }
    // Must be declared before the runner: members are built in this order and destroyed in
    // reverse, so the host exists when the runner is given it and outlasts it.
    CRecordingHost host;
    CMacroRunner runner{host};
};
}   // namespace

TEST_F(MacroRunnerTest, LoopBodiesRunTheirCountAndAtLeastOnce)
{
    const struct
    {
        int count;
        int runs;
    } cases[] = {{3, 3}, {1, 1}, {0, 1}, {-5, 1}};
    for (const auto& c : cases)
    {
        // Called by hand because the table loop stays inside one test, where the framework does
        // not reset the parameters between cases.
        SetUp();
        runner.SetMacros({Macro(L"loop", {Step(MACRO_LOOP, {0, c.count, 0}), AddP(0, 1), AddP(1, 10),
                                          Step(MACRO_LOOP, {1, 0, 0}), AddP(2, 7)})});
        runner.StartMacro(0);
        // With a count of 3 the body adds 1 and 10 three times, giving 3 and 30, while the step
        // behind End Loop runs once and gives 7. Counts of 0 and -5 still give one pass, so 1 and
        // 10.
        EXPECT_EQ(P(0), c.runs) << c.count;
        EXPECT_EQ(P(1), 10 * c.runs) << c.count;
        EXPECT_EQ(P(2), 7) << c.count;
        EXPECT_FALSE(runner.IsRunning());
        EXPECT_EQ(runner.GetLoopDepth(), 0u);
    }
    // The host is shared by the four cases, and each finished run presses Off once.
    EXPECT_EQ(host.offPressed, 4);
}

TEST_F(MacroRunnerTest, BrokenLoopsAndIndexesDoNoHarm)
{
    // End Loop without a Begin Loop, random counts and waits over empty or
    // reversed ranges, parameters and conditionals outside Parameter1-4, a
    // sheet row that does not exist.
    std::vector<CMacroObject> steps = {
        Step(MACRO_LOOP, {1, 0, 0}),
        Step(MACRO_LOOP, {2, 4, 4}), AddP(0, 1), Step(MACRO_LOOP, {1, 0, 0}),
        Step(MACRO_LOOP, {2, 5, 2}), AddP(1, 1), Step(MACRO_LOOP, {1, 0, 0}),
        Step(MACRO_WAIT, {1, 0}, {0, 0}),
        Step(MACRO_WAIT, {1, 0}, {2, 1}),
        AddP(2, 1),
    };
    // The stray End Loop is passed over. The loop over 4 to 4 runs four times and the one over 5
    // to 2 runs five times. The wait over 0 to 0 goes on at once without starting a timer, so the
    // wait over 2 to 1 is the only one that needs an expiry.
    runner.SetMacros({Macro(L"bad", steps)});
    runner.StartMacro(0);
    EXPECT_EQ(P(0), 4);   // the lower bound when the range is empty
    EXPECT_EQ(P(1), 5);
    ASSERT_EQ(host.timerStarts, std::vector<int>{2000});   // the reversed range waits its lower bound
    host.Expire(runner);
    EXPECT_EQ(P(2), 1);
    EXPECT_FALSE(runner.IsRunning());

    // Indexes 4 and -1 lie outside the valid 0 to 3 and must not be written to. The parameters are
    // not reset after the macro above, so P(0) still holds 4 when this one starts; had the If been
    // taken, it would be 104.
    runner.SetMacros({Macro(L"index", {Step(MACRO_PARAMETER, {4, 0, 9}), Step(MACRO_PARAMETER, {-1, 0, 9}),
                                       Step(MACRO_CONDITIONAL, {0, 7, 0, 0}), AddP(0, 100), Step(MACRO_CONDITIONAL, {1, 0, 0, 0}),
                                       Step(MACRO_SHEET, {1, 99}, {}, {wxT("")}), AddP(3, 1)})});
    runner.StartMacro(0);
    EXPECT_EQ(P(0), 4);    // the If on a parameter that does not exist is false: skipped
    EXPECT_EQ(P(3), 1);
    EXPECT_FALSE(runner.IsRunning());

    // Loops nest only so deep.
    std::vector<CMacroObject> deep(CMacroRunner::MAX_LOOP_DEPTH + 10, Step(MACRO_LOOP, {0, 2, 0}));
    // The wait holds the run open so that the depth can be read from outside; a run that has ended
    // reports depth 0.
    deep.push_back(WaitFor(1));
    runner.SetMacros({Macro(L"deep", deep)});
    runner.StartMacro(0);
    EXPECT_EQ(runner.GetLoopDepth(), CMacroRunner::MAX_LOOP_DEPTH);
}

TEST_F(MacroRunnerTest, ConditionalsSkipToThePastNextConditional)
{
    // The tested parameter holds 5 throughout. Comparison 0 is equal, 1 greater and 2 less, so {1,
    // 4} is taken because 5 > 4, while {1, 5} is not. Code 3 is no known comparison and counts as
    // false, even with the equal value 5.
    g_macro_parameters[1].store(5);
    const struct
    {
        int comparison;
        int value;
        bool taken;
    } cases[] = {{0, 5, true}, {0, 4, false}, {1, 4, true}, {1, 5, false}, {2, 6, true}, {2, 5, false}, {3, 5, false}};
    for (const auto& c : cases)
    {
        // Only the two result parameters are cleared. Calling SetUp here would also wipe the 5
        // that the conditions are tested against.
        g_macro_parameters[0].store(0);
        g_macro_parameters[2].store(0);
        runner.SetMacros({Macro(L"if", {Step(MACRO_CONDITIONAL, {0, 1, c.comparison, c.value}), AddP(0, 1),
                                        Step(MACRO_CONDITIONAL, {1, 0, 0, 0}), AddP(2, 1)})});
        runner.StartMacro(0);
        EXPECT_EQ(P(0), c.taken ? 1 : 0) << c.comparison << " " << c.value;
        // The step behind the closing conditional runs whether or not the branch was taken.
        EXPECT_EQ(P(2), 1);
    }
    // A second If inside the skipped range ends the skip at itself.
    g_macro_parameters[0].store(0);
    runner.SetMacros({Macro(L"if2", {Step(MACRO_CONDITIONAL, {0, 1, 0, 99}), AddP(0, 1),
                                     Step(MACRO_CONDITIONAL, {0, 1, 0, 5}), AddP(0, 10), AddP(0, 100)})});
    // The first If compares 5 with 99 and fails, which skips the +1. The skipping stops at the
    // second If, so +10 and +100 both run and make 110. No closing step is needed; the macro
    // simply ends.
    runner.StartMacro(0);
    EXPECT_EQ(P(0), 110);
}

TEST_F(MacroRunnerTest, ParameterStepsAndTheirMarks)
{
    CMacroObject set = SetP(2, 40);
    set.m_addMark = 1;
    set.m_markText = wxT("ignored");
    CMacroObject sub = Step(MACRO_PARAMETER, {2, 2, 15});
    sub.m_addMark = 1;
    runner.SetMacros({Macro(L"p", {set, AddP(2, 2), sub})});
    runner.StartMacro(0);
    // 40, then 42 after the addition, then 27 after subtracting 15. The addition carries no mark
    // flag and leaves no mark, so 42 is missing from the list. A mark shows the value after its
    // step, and the step's own mark text is not used.
    EXPECT_EQ(P(2), 27);
    EXPECT_EQ(host.marks, (std::vector<wxString>{wxT("Parameter3: 40"), wxT("Parameter3: 27")}));
    // Adding beyond the 32-bit range stays at its end.
    runner.SetMacros({Macro(L"big", {SetP(0, INT32_MAX), AddP(0, 5)})});
    runner.StartMacro(0);
    EXPECT_EQ(P(0), INT32_MAX);
}

TEST_F(MacroRunnerTest, WaitsPauseTheRunUntilTheirTimerOrEvent)
{
    // The second integer of wait mode 2 counts events from one: 3 waits for event index 2, and 2
    // for index 1. Each AddP(0, 1) behind a wait makes P(0) count the waits that are over.
    runner.SetMacros({Macro(L"w", {WaitFor(2.5f), AddP(0, 1), WaitFor(0), AddP(0, 1),
                                   Step(MACRO_WAIT, {2, 3}, {0, 4}), AddP(0, 1),
                                   Step(MACRO_WAIT, {2, 2}, {0, 0}), AddP(0, 1),
                                   Step(MACRO_WAIT, {4, 12}, {0, 1.5f}), AddP(0, 1)})});
    runner.StartMacro(0);
    EXPECT_EQ(host.timerStarts, std::vector<int>{2500});
    EXPECT_EQ(P(0), 0);
    host.Expire(runner);
    // Wait for 0 s goes on at once; the event wait arms its time-out.
    EXPECT_EQ(P(0), 2);
    EXPECT_EQ(runner.GetAwaitedEvent(), 2);
    EXPECT_EQ(host.timerStarts.back(), 4000);
    // An event other than the awaited one is turned down with false and leaves the wait in place.
    // The awaited one returns true, stops the time-out timer and runs the following steps within
    // the same call.
    EXPECT_FALSE(runner.OnEventFired(0));
    EXPECT_TRUE(runner.OnEventFired(2));
    EXPECT_FALSE(host.timer);
    // Event wait without time-out: only the event ends it.
    EXPECT_EQ(P(0), 3);
    EXPECT_EQ(runner.GetAwaitedEvent(), 1);
    EXPECT_TRUE(runner.OnEventFired(1));
    EXPECT_EQ(runner.GetAwaitedParameterIndex(), 1);
    EXPECT_EQ(runner.GetAwaitedParameterValue(), 12);
    EXPECT_EQ(host.timerStarts.back(), 1500);
    // Parameter index 1 never reaches 12, so the time-out of 1.5 s ends this wait, and the last
    // addition brings the count to 5.
    host.Expire(runner);
    EXPECT_EQ(P(0), 5);
    EXPECT_FALSE(runner.IsRunning());
}

TEST_F(MacroRunnerTest, WaitUntilRecordingHaltsUntilTheRecordCommand)
{
    // Wait mode 7 halts the run until OnRecordingStarted is called. If the host is already
    // acquiring when the step is reached, the run goes straight through it, which the second start
    // shows.
    runner.SetMacros({Macro(L"rec", {Step(MACRO_WAIT, {7, 0}, {0, 0}), AddP(0, 1)})});
    runner.StartMacro(0);
    EXPECT_TRUE(runner.IsHalted());
    EXPECT_EQ(P(0), 0);
    runner.OnRecordingStarted();
    EXPECT_EQ(P(0), 1);
    host.acquiring = true;   // previewing: no halt
    runner.StartMacro(0);
    EXPECT_EQ(P(0), 2);
}

TEST_F(MacroRunnerTest, StimulatorChangesGoToTheDevicesAsOneList)
{
    // Changes are gathered until a wait or the end of the macro, then handed over in one call:
    // three before the wait, two at the end. The step for output 2 with code 0 is no change but a
    // start request, and its mask has bit 2 set, hence 4.
    runner.SetMacros({Macro(L"stim", {Stim(0, 3, 0, 2.0f), Stim(1, 11, 1, 0.5f), Stim(0, 12, 2, 10.0f), WaitFor(1),
                                      Stim(2, 0, 0, 0), Stim(1, 4, 0, 1.0f), Stim(0, 3, 0, 3.0f)})});
    runner.StartMacro(0);
    ASSERT_EQ(host.applied.size(), 1u);   // before the wait starts
    ASSERT_EQ(host.applied[0].size(), 3u);
    EXPECT_EQ(host.applied[0][1].output, 1);
    EXPECT_EQ(host.applied[0][1].kind, 11);
    EXPECT_EQ(host.applied[0][1].operation, 1);
    EXPECT_DOUBLE_EQ(host.applied[0][1].value, 0.5);
    host.Expire(runner);
    // Fire with nothing pending starts output 2; the last two are applied at the end.
    EXPECT_EQ(host.calls, std::vector<wxString>{wxT("start outputs 4")});
    ASSERT_EQ(host.applied.size(), 2u);
    EXPECT_EQ(host.applied[1].size(), 2u);
    EXPECT_FALSE(runner.IsRunning());
}

TEST_F(MacroRunnerTest, SheetsAreReadWhateverTheCaseOfTheirExtension)
{
    CTempDir dir;
    // Only the last extension counts, in any mix of cases, so c.csv.bak is left out along with
    // notes.txt. The temporary stream is closed at the end of the statement, so the contents are
    // written before the folder is read.
    for (const char* name : {"ROWS.CSV", "b.Csv", "notes.txt", "c.csv.bak"})
        std::ofstream((dir.Path() / name).string()) << "apple,1\n";
    runner.LoadMacroSheets(wxString::FromUTF8(dir.Str()));
    std::vector<wxString> names;
    for (const auto& [name, sheet] : runner.GetSheets())
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<wxString>{wxT("ROWS.CSV"), wxT("b.Csv")}));
}

TEST_F(MacroRunnerTest, SheetStepsMoveRowsAndMark)
{
    CTempDir dir;
    const wxString folder = wxString::FromUTF8(dir.Str());
    {
        std::ofstream((dir.Path() / "words.csv").string()) << "apple,1.5,red\nbanana,,#0000FF\ncherry,7,green\n";
    }
    runner.LoadMacroSheets(folder);
    EXPECT_EQ(runner.GetCurrentSheetName(), wxT("words.csv"));
    host.acquiring = true;
    CMacroObject next = Step(MACRO_SHEET, {2, 0}, {}, {wxT("")});
    next.m_addMark = 1;
    // Rows count from zero: {1, 2} goes to cherry, the last row, and {1, 1} to banana. The cell
    // marks {5, 1} and {5, 2} and the parameter step count columns from one, yet the colour step's
    // 2 picks the third cell, #0000FF, so it counts from zero.
    runner.SetMacros({Macro(L"s", {Step(MACRO_SHEET, {1, 2}, {}, {wxT("")}), next, Step(MACRO_SHEET, {5, 1}, {}, {wxT("")}),
                                   Step(MACRO_SHEET, {1, 1}, {}, {wxT("")}), Step(MACRO_SHEET, {5, 2}, {}, {wxT("")}),
                                   Step(MACRO_PARAMETER, {0, 3, 0}, {2}), Step(MACRO_COLOR, {8, 2, 0})})});
    runner.StartMacro(0);
    // Next Row from the last row returns to row 0 and marks it; an empty cell marks nothing.
    EXPECT_EQ(host.marks, (std::vector<wxString>{wxT("Row 0"), wxT("sheet apple")}));
    EXPECT_EQ(P(0), 0);   // banana's second cell is empty
    EXPECT_EQ(host.calls, std::vector<wxString>{wxT("colour #0000FF")});
}

TEST_F(MacroRunnerTest, MediaWildcardShowsEachFileOnceBeforeRepeating)
{
    CTempDir dir;
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.png"})
        std::ofstream((dir.Path() / name).string()) << "x";
    host.mediaFolder = wxString::FromUTF8(dir.Str());
    runner.SetMacros({Macro(L"m", {Step(MACRO_MEDIA, {0}, {}, {wxT("*.jpg")}), Step(MACRO_MEDIA, {0}, {}, {wxT("*.jpg")}),
                                   Step(MACRO_MEDIA, {0}, {}, {wxT("*.jpg")}), WaitFor(1), Step(MACRO_MEDIA, {0}, {}, {wxT("*.jpg")}),
                                   Step(MACRO_MEDIA, {2}, {}, {wxT("../escape.jpg")})})});
    runner.StartMacro(0);
    ASSERT_EQ(host.media.size(), 3u);
    const std::set<wxString> first(host.media.begin(), host.media.end());
    // The order of the files is left open; the set only shows that three steps played three
    // different ones. d.png does not match the pattern and must not be among them.
    EXPECT_EQ(first.size(), 3u);
    for (const wxString& m : first)
        EXPECT_TRUE(m.EndsWith(wxT(".jpg"))) << m;
    host.Expire(runner);
    EXPECT_EQ(host.media.size(), 4u);   // a new round; the name with a folder is not played
}

TEST_F(MacroRunnerTest, MessageHoldsTheMacroWhileItIsOpen)
{
    runner.SetMacros({Macro(L"msg", {Step(MACRO_MESSAGE, {0, 1}, {}, {wxT("one\ntwo")}), AddP(0, 1)})});
    runner.StartMacro(0);
    EXPECT_EQ(host.calls.back(), wxT("message <html><head><title></title></head><body>one<br>two</body></html>"));
    // The runner learns of the closed message by asking the host each time a 100 ms timer expires.
    // While the message is open, an expiry only starts the next timer, hence two starts of 100.
    // Closing it moves nothing until the following expiry.
    EXPECT_TRUE(runner.IsWaitingForMessage());
    host.Expire(runner);
    EXPECT_EQ(host.timerStarts, (std::vector<int>{100, 100}));
    EXPECT_EQ(P(0), 0);
    host.messageShown = false;
    host.Expire(runner);
    EXPECT_EQ(P(0), 1);
}

TEST_F(MacroRunnerTest, OffThenResumeContinuesTheInterruptedMacro)
{
    runner.SetMacros({Macro(L"long", {AddP(0, 1), WaitFor(5), AddP(0, 10), AddP(0, 100)}),
                      Macro(L"resume", {AddP(1, 1), Step(MACRO_GENERAL, {6, 0}, {}, {wxT("")})})});
    runner.StartMacro(0);
    EXPECT_EQ(runner.GetStepIndex(), 2);   // the wait counts as done
    runner.StartMacro(-1);   // Off while the wait runs
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(runner.GetPreviousMacroIndex(), 0);
    EXPECT_EQ(runner.GetPreviousStepIndex(), 2);
    // With nothing running, starting macro 1 leaves the remembered place in macro 0 alone. Its
    // General step 6 then resumes that macro at index 3 instead of 2, so +10 is passed over and 1
    // + 100 makes 101.
    runner.StartMacro(1);
    // The step that was due next is passed over.
    EXPECT_EQ(P(0), 101);
    EXPECT_EQ(P(1), 1);
    EXPECT_FALSE(runner.IsRunning());

    runner.SetMacros({Macro(L"empty", {})});
    runner.StartMacro(0);
    EXPECT_TRUE(runner.IsRunning());   // stays current until Off
    runner.StartMacro(-1);
    EXPECT_EQ(runner.GetPreviousMacroIndex(), 0);
    runner.StartMacro(-1);   // Off again clears the remembered macro
    EXPECT_EQ(runner.GetPreviousMacroIndex(), -1);
}

TEST_F(MacroRunnerTest, ReceivedMacrosActOnTheComputerOnlyAfterConfirmation)
{
    CTempDir dir;
    fs::create_directories(dir.Path() / "data");
    const wxString data = wxString::FromUTF8((dir.Path() / "data").string());
    // The runner hands over paths with links resolved, and a temporary folder may itself be
    // reached through a link. The expected names are therefore built from the canonical folder,
    // although the root is given in its plain form.
    const std::string real = fs::canonical(dir.Path() / "data").string();
    host.roots = {data};
    CMacroTrustStore store(wxString::FromUTF8((dir.Path() / "trust.txt").string()));
    runner.SetTrustStore(&store);
    const std::vector<CMacroVector> macros = {
        Macro(L"act", {Step(MACRO_APP, {}, {}, {wxT("/bin/true")}), Step(MACRO_KEYBOARD, {1, 0, 0}, {}, {wxT("abc")}),
                       Step(MACRO_GENERAL, {2, 1}, {}, {wxT("run")}), Step(MACRO_GENERAL, {2, 1}, {}, {wxT("run")}),
                       Step(MACRO_GENERAL, {8, 0}, {}, {wxT("shot")}), AddP(0, 1)}),
        Macro(L"harmless", {AddP(1, 1)})};

    // Declined: nothing acts, nothing is remembered, and it asks again next time.
    host.answer = false;
    runner.SetMacros(macros);
    runner.StartMacro(0);
    EXPECT_EQ(host.confirmations, 1);
    EXPECT_FALSE(runner.IsRunning());
    EXPECT_TRUE(host.programs.empty());
    EXPECT_TRUE(host.saved.empty());
    EXPECT_EQ(P(0), 0);
    EXPECT_FALSE(store.IsTrusted(runner.GetFingerprint()));
    // A refusal is not stored, so the same list brings up the question again and the count goes to
    // 2.
    runner.StartMacro(0);
    EXPECT_EQ(host.confirmations, 2);

    // Confirmed once: it runs, and is not asked again for the same content.
    host.answer = true;
    runner.StartMacro(0);
    EXPECT_EQ(host.confirmations, 3);
    ASSERT_EQ(host.programs.size(), 1u);
    EXPECT_EQ(host.programs[0], std::vector<wxString>{wxT("/bin/true")});
    EXPECT_EQ(host.calls, std::vector<wxString>{wxT("type abc+enter")});
    // The flag 1 in a save step adds a number to the name that goes up with each save of the run:
    // run1, then run2. The screenshot name gets none.
    EXPECT_EQ(host.saved, (std::vector<wxString>{wxString::FromUTF8(real + "/run1.kymdata"),
                                                  wxString::FromUTF8(real + "/run2.kymdata"),
                                                  wxString::FromUTF8(real + "/shot.jpg")}));
    EXPECT_EQ(P(0), 1);
    runner.StartMacro(0);
    EXPECT_EQ(host.confirmations, 3);
    EXPECT_EQ(host.saved[3], wxString::FromUTF8(real + "/run1.kymdata"));   // the counter starts again

    // A changed macro list is another file; a list without such steps never asks.
    std::vector<CMacroVector> changed = macros;
    // One changed string is enough to make the earlier confirmation not apply, so the question
    // comes a fourth time.
    changed[0].m_steps[0].m_stringParams[0] = wxT("/bin/false");
    runner.SetMacros(changed);
    host.answer = false;
    runner.StartMacro(0);
    EXPECT_EQ(host.confirmations, 4);
    runner.SetMacros({macros[1]});
    runner.StartMacro(0);
    // The count stays at 4 and the macro runs although the host would answer no: a list without
    // steps that act outside the program never gets as far as the question.
    EXPECT_EQ(host.confirmations, 4);
    EXPECT_EQ(P(1), 1);
}

// A stimulator protocol loaded from a file and a network message are acts
// outside the program too: unconfirmed they do not happen, and say so.
TEST_F(MacroRunnerTest, ProtocolFilesAndNetworkMessagesWaitForConfirmation)
{
    CTempDir dir;
    fs::create_directories(dir.Path() / "macros");
    std::ofstream(dir.Path() / "macros" / "train.kymstim") << "x";
    host.macroFolder = wxString::FromUTF8((dir.Path() / "macros").string());
    const wxString file = host.macroFolder + wxT("/train.kymstim");
    CMacroTrustStore store(wxString::FromUTF8((dir.Path() / "trust.txt").string()));
    runner.SetTrustStore(&store);
    const std::vector<CMacroVector> macros = {
        Macro(L"outside", {Step(MACRO_STIMULATOR, {1, 2, 0}, {0}, {wxT("train.kymstim")}),
                           Step(MACRO_LSL_MESSAGE, {}, {}, {wxT("trial 1")}), AddP(0, 1)})};
    const wxString notRun = wxT("did not run: the macro file is not confirmed.");

    host.answer = false;
    runner.SetMacros(macros);
    runner.StartMacro(0);
    EXPECT_EQ(host.confirmations, 1);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(P(0), 0);
    EXPECT_EQ(host.problems, std::vector<wxString>{wxT("The macro was not started: its file was not confirmed.")});
    host.problems.clear();

    host.answer = true;
    runner.StartMacro(0);
    EXPECT_EQ(host.calls, std::vector<wxString>{wxT("load 1 ") + file});
    EXPECT_EQ(P(0), 1);
    // A step that cannot do its work does not stop the run: the addition behind it still counts.
    // The missing outlet is reported on the first run only, so the second start leaves the list at
    // one entry.
    ASSERT_EQ(host.problems.size(), 1u);   // the outlet is missing, said once
    EXPECT_TRUE(host.problems[0].Contains(wxT("LSL"))) << host.problems[0];
    EXPECT_FALSE(host.problems[0].Contains(notRun));
    runner.StartMacro(0);
    EXPECT_EQ(host.problems.size(), 1u);
    EXPECT_EQ(P(0), 2);

    // Without a store nothing is ever confirmed: each such step says why it did not run.
    CMacroRunner alone(host);
    host.calls.clear();
    host.problems.clear();
    // This runner shares the host and the global parameters, so P(0) goes on from 2 to 3. Unlike a
    // refused question, which keeps the whole macro from starting, the missing store lets it run:
    // the two outside steps are passed over with a report each, and the addition is carried out.
    alone.SetMacros(macros);
    alone.StartMacro(0);
    EXPECT_TRUE(host.calls.empty());
    ASSERT_EQ(host.problems.size(), 2u);
    EXPECT_TRUE(host.problems[0].Contains(wxT("\"Load from File\" ") + notRun)) << host.problems[0];
    EXPECT_TRUE(host.problems[1].Contains(wxT("\"Send LSL Message\" ") + notRun)) << host.problems[1];
    EXPECT_EQ(P(0), 3);
}

TEST_F(MacroRunnerTest, ConfirmedMacrosStillStayInsideTheirFolders)
{
    CTempDir dir;
    fs::create_directories(dir.Path() / "data" / "sub");
    const wxString data = wxString::FromUTF8((dir.Path() / "data").string());
    const std::string real = fs::canonical(dir.Path() / "data").string();
    host.roots = {data};
    host.currentFile = wxT("/etc/shadow");
    CMacroTrustStore store(wxT(""));
    runner.SetTrustStore(&store);
    runner.SetMacros({Macro(L"files", {Step(MACRO_GENERAL, {2, 0}, {}, {wxT("../../out")}),
                                       Step(MACRO_GENERAL, {2, 0}, {}, {wxT("/tmp/out")}),
                                       Step(MACRO_GENERAL, {2, 0}, {}, {wxT("")}),
                                       Step(MACRO_GENERAL, {5, 0}, {}, {wxT("/")}),
                                       Step(MACRO_GENERAL, {4, 0}, {}, {wxT("/etc/hostname")}),
                                       Step(MACRO_GENERAL, {5, 0}, {}, {wxT("sub")}),
                                       Step(MACRO_GENERAL, {2, 0}, {}, {wxT("in")}),
                                       Step(MACRO_APP, {}, {}, {wxT("true")}),
                                       Step(MACRO_APP, {}, {}, {wxT("https://example.org/x")}),
                                       Step(MACRO_APP, {}, {}, {wxT("httpd.conf")})})});
    runner.StartMacro(0);
    // Folder step 5 accepts sub because it lies inside the root, and the save that follows lands
    // there. The refused folder / before it must not have changed where names are resolved.
    EXPECT_EQ(host.saved, std::vector<wxString>{wxString::FromUTF8(real + "/sub/in.kymdata")});
    EXPECT_TRUE(host.programs.empty());   // a bare name is never looked up
    EXPECT_EQ(host.calls, std::vector<wxString>{wxT("web https://example.org/x")});
    // Ten steps, of which three succeed: the folder sub, the save into it and the web address. The
    // first five, the bare name true and httpd.conf report one problem each; starting with http
    // does not make a name an address.
    EXPECT_EQ(host.problems.size(), 7u);
}

TEST_F(MacroRunnerTest, GeneralStepsCallTheirCommands)
{
    runner.SetMacros({Macro(L"g", {Step(MACRO_GENERAL, {0}), Step(MACRO_GENERAL, {1}), Step(MACRO_GENERAL, {3}),
                                   Step(MACRO_GENERAL, {9}, {}, {wxT("250")}), Step(MACRO_GENERAL, {10, 2}),
                                   Step(MACRO_GENERAL, {11, 3}), Step(MACRO_GENERAL, {11, 9}), Step(MACRO_GENERAL, {10}),
                                   Step(MACRO_DIGITAL_OUTPUT, {5, 2}), Step(MACRO_GAS_SWITCHER, {0x101, 0}),
                                   Step(MACRO_COLOR, {6}), Step(MACRO_COLOR, {2, 0, 1}), Step(MACRO_COLOR, {12}),
                                   Step(MACRO_TEXT, {0, 3, 30, 0}, {}, {wxT("Look"), wxT("red"), wxT("black")}),
                                   Step(MACRO_TEXT, {0, 3, 30}), Step(MACRO_LSL_MESSAGE, {}, {}, {wxT("x")}),
                                   Step(42, {1, 2, 3})})});
    runner.StartMacro(0);
    // Seventeen steps make eleven calls. Window 9, the view step without a number, colour 12, the
    // text step without strings and the unknown type 42 are passed over without ending the run,
    // and the LSL step does not reach this list. Gas mask 0x101 appears in decimal as 257.
    EXPECT_EQ(host.calls, (std::vector<wxString>{wxT("record"), wxT("stop"), wxT("new"), wxT("pump 250"), wxT("view 2"),
                                                 wxT("window 3"), wxT("digital 5 2"), wxT("gas 257 0"), wxT("colour #FF0000"),
                                                 wxT("colour #00FFFF device"), wxT("text Look")}));
    // The 3 in the text step switches on bold and italic together, and the 30 is the size in
    // points.
    EXPECT_EQ(runner.GetTextStyle().weight, 700);
    EXPECT_TRUE(runner.GetTextStyle().italic);
    EXPECT_EQ(runner.GetTextStyle().pointSize, 30.0f);
    EXPECT_FALSE(runner.IsRunning());
}

TEST_F(MacroRunnerTest, AMacroStartedWhileAStepWaitsForTheUserBeginsAtItsFirstStep)
{
    // The New File step asks the user; meanwhile an event starts macro 1.
    runner.SetMacros({Macro(L"outer", {Step(MACRO_GENERAL, {3}), AddP(0, 1)}),
                      Macro(L"inner", {AddP(1, 1), AddP(1, 10)})});
    host.onNewFile = [this] {
        host.onNewFile = nullptr;
        runner.StartMacro(1);
    };
    runner.StartMacro(0);
    // Macro 1 is started and finished while StartMacro(0) is still on the call stack. Had it begun
    // at the outer macro's position, its first step would be missing and the sum 10. Once control
    // returns, the outer run must notice that it was replaced and stop, or P(0) would become 1.
    EXPECT_EQ(P(1), 11);   // both steps of the new macro ran
    EXPECT_EQ(P(0), 0);    // the interrupted macro did not go on
    EXPECT_EQ(runner.GetPreviousMacroIndex(), 0);
    EXPECT_FALSE(runner.IsRunning());
}

}  // namespace MacroRunnerTestFile
