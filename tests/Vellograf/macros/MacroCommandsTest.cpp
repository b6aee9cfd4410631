// The macro tool bar and its commands on a real frame: the tools follow the
// document's macro list, a macro tool runs its macro (text on the stimulus
// display, a message the user closes with Next), Off stops it, a received
// macro that writes files asks once, and the macro page edits, imports and
// exports macros.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "kymBase/macros/MacroSteps.h"

#include "datamodule/DataModule.h"
#include "displays/ImageDisplay.h"
#include "Vellograf/macros/MacroPageDriver.h"
#include "macros/MacroKeyboardPanel.h"
#include "macros/MacroMessagePanel.h"
#include "macros/MacroTables.h"
#include "macros/MacroRunner.h"
#include "macros/MacroTrust.h"
#include "shared/HtmlMsgDialog.h"

#include "data/Event.h"

#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/filename.h>
#include <wx/listbox.h>

#include <chrono>
#include <fstream>
#include <filesystem>
#include <thread>

namespace MacroCommandsTestFile
{

namespace fs = std::filesystem;

namespace
{
CMacroObject ShowText(const wchar_t* text, const wchar_t* background)
{
    return Step(MACRO_TEXT, {0, 1, 24, 0}, {}, {text, wxT("black"), background});
}

// Polls the event loop until the condition holds (generous: the machine may be loaded).
bool WaitUntil(const std::function<bool()>& ready)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end)
    {
        wxTheApp->Yield(true);
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready();
}

int g_confirmations = 0;
bool g_answer = false;
bool CountingConfirmer(const wxString&)
{
    ++g_confirmations;
    return g_answer;
}

std::vector<wxString> MacroToolLabels(wxAuiToolBar* bar)
{
    std::vector<wxString> labels;
    for (size_t i = 0; i < bar->GetToolCount(); ++i)
        labels.push_back(wxString::Format(wxT("%d "), bar->FindToolByIndex(static_cast<int>(i))->GetId()) +
                         bar->FindToolByIndex(static_cast<int>(i))->GetLabel());
    return labels;
}

class MacroCommandsTest : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        for (auto& p : g_macro_parameters)
            p.store(0);
        g_confirmations = 0;
        g_answer = false;
        m_frame->SetMacroConfirmer(&CountingConfirmer);
    }
    void TearDown() override
    {
        for (auto& p : g_macro_parameters)
            p.store(0);
        CScriptedFrameFixture::TearDown();
    }
    void SetMacros(const std::vector<CMacroVector>& macros)
    {
        Module().GetMacros() = WriteMacroList(macros);
        m_frame->EnableMenuItems();
    }
};
}   // namespace

TEST_F(MacroCommandsTest, ToolsFollowTheMacroList)
{
    wxAuiToolBar* bar = m_frame->GetMacroToolBar();
    ASSERT_NE(bar, nullptr);
    // The document's layout asks for the macro bar.
    m_doc->GetDocumentKeys().toolbarVisible |= 0x20000u;
    SetMacros({Macro(L"One", {}), Macro(L"Two", {}), Macro(L"Three", {})});
    EXPECT_EQ(MacroToolLabels(bar), (std::vector<wxString>{wxT("13625 "), wxT("13627 Off"), wxT("13628 One"),
                                                           wxT("13629 Two"), wxT("13630 Three")}));
    EXPECT_TRUE(m_frame->GetAuiManager().GetPane(bar).IsShown());
    // Renamed macros keep their tools.
    SetMacros({Macro(L"Uno", {}), Macro(L"Dos", {}), Macro(L"Tres", {}), Macro(L"Cuatro", {})});
    EXPECT_EQ(MacroToolLabels(bar), (std::vector<wxString>{wxT("13625 "), wxT("13627 Off"), wxT("13628 Uno"),
                                                           wxT("13629 Dos"), wxT("13630 Tres"), wxT("13631 Cuatro")}));
    SetMacros({Macro(L"Uno", {}), Macro(L"Dos", {}), Macro(L"Tres", {})});
    EXPECT_EQ(bar->FindTool(13631), nullptr);
    EXPECT_EQ(bar->GetToolCount(), 5u);
    // An empty list leaves only the Macro tool; a new macro brings Off back.
    SetMacros({});
    EXPECT_EQ(MacroToolLabels(bar), std::vector<wxString>{wxT("13625 ")});
    SetMacros({Macro(L"Again", {})});
    EXPECT_EQ(MacroToolLabels(bar), (std::vector<wxString>{wxT("13625 "), wxT("13627 Off"), wxT("13628 Again")}));
}

TEST_F(MacroCommandsTest, MacroToolShowsTheTextsOfItsStepsAndEnds)
{
    SetMacros({Macro(L"Show", {ShowText(L"Look here", L"yellow"), Step(MACRO_WAIT, {0, 0}, {0.2f, 0}),
                               ShowText(L"Now there", L"blue")})});
    Command(13628);
    kymImageDisplay* display = m_frame->GetImageDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_TRUE(m_frame->IsDisplayPaneShown(11095));
    EXPECT_EQ(display->GetSettings().text, wxT("Look here"));
    EXPECT_TRUE(m_frame->GetMacroRunner().IsRunning());
    ASSERT_TRUE(WaitUntil([&] { return !m_frame->GetMacroRunner().IsRunning(); }));
    EXPECT_EQ(display->GetSettings().text, wxT("Now there"));
    EXPECT_EQ(display->GetSettings().weight, 700);
    // What the subject sees: the display painted on blue.
    const wxImage picture = display->RenderBitmap().ConvertToImage();
    ASSERT_TRUE(picture.IsOk());
    EXPECT_EQ(wxColour(picture.GetRed(1, 1), picture.GetGreen(1, 1), picture.GetBlue(1, 1)), *wxBLUE);
    // The macro ended by itself: Off shows pressed.
    EXPECT_TRUE(m_frame->GetMacroToolBar()->GetToolToggled(ID_MACRO_OFF));
}

TEST_F(MacroCommandsTest, OffStopsAWaitingMacro)
{
    SetMacros({Macro(L"Slow", {Step(MACRO_WAIT, {0, 0}, {30, 0}), Step(MACRO_PARAMETER, {0, 0, 5})})});
    Command(13628);
    EXPECT_TRUE(m_frame->GetMacroRunner().IsRunning());
    Command(ID_MACRO_OFF);
    EXPECT_FALSE(m_frame->GetMacroRunner().IsRunning());
    EXPECT_EQ(m_frame->GetMacroRunner().GetPreviousMacroIndex(), 0);
    EXPECT_EQ(g_macro_parameters[0].load(), 0);
}

TEST_F(MacroCommandsTest, MessageWaitsForNext)
{
    SetMacros({Macro(L"Ask", {Step(MACRO_MESSAGE, {0, 1}, {}, {wxT("Breathe in\nand hold")}),
                              Step(MACRO_PARAMETER, {1, 0, 9})})});
    Command(13628);
    CHtmlMsgDialog* message = m_frame->GetMacroMessageDialog();
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->IsShown());
    EXPECT_TRUE(message->GetPageText().Contains(wxT("Breathe in<br>and hold")));
    EXPECT_FALSE(message->m_cancel_button->IsShown());
    // The macro holds while the message is open.
    wxMilliSleep(300);
    wxTheApp->Yield(true);
    EXPECT_EQ(g_macro_parameters[1].load(), 0);
    wxCommandEvent next(wxEVT_BUTTON, wxID_OK);
    next.SetEventObject(message->m_next_button);
    message->m_next_button->GetEventHandler()->ProcessEvent(next);
    EXPECT_FALSE(message->IsShown());
    EXPECT_TRUE(WaitUntil([&] { return g_macro_parameters[1].load() == 9; }));
}

// The words the message window shows, as a plain-text Message step has them
// typed: brackets, ampersands and quotes are words, not markup; an HTML step
// keeps its markup.
TEST_F(MacroCommandsTest, APlainTextMessageShowsEveryCharacterAsTyped)
{
    struct SRow
    {
        int format;
        const wxChar* typed;
        const wxChar* shown;
    };
    const SRow rows[] = {
        {0, wxT("Press <ok> when ready"), wxT("Press <ok> when ready")},
        {0, wxT("Salt & water\n<b>not bold</b>"), wxT("Salt & water\n<b>not bold</b>")},
        {0, wxT("<html>as text</html>"), wxT("<html>as text</html>")},
        {1, wxT("<b>bold</b> &amp; plain"), wxT("bold & plain")},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.typed);
        SetMacros({Macro(L"Say", {Step(MACRO_MESSAGE, {row.format, 0}, {}, {row.typed})})});
        Command(13628);
        CHtmlMsgDialog* message = m_frame->GetMacroMessageDialog();
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->IsShownOnScreen());
        ASSERT_NE(message->m_html_window, nullptr);
        EXPECT_EQ(message->m_html_window->ToText(), row.shown);
        message->Hide();
    }
}

TEST_F(MacroCommandsTest, AReceivedMacroWritesFilesOnlyAfterTheUserConfirmedItOnce)
{
    const fs::path data = m_dir.Path() / "data";
    fs::create_directories(data);
    m_frame->SetDataFolder(wxString::FromUTF8(data.string()));
    SetMacros({Macro(L"Save", {Step(MACRO_GENERAL, {8, 1}, {}, {wxT("shot")}),
                               Step(MACRO_GENERAL, {8, 1}, {}, {wxT("../../outside")})})});
    Command(13628);
    EXPECT_EQ(g_confirmations, 1);
    EXPECT_FALSE(fs::exists(data / "shot1.jpg"));
    EXPECT_TRUE(m_frame->GetMacroToolBar()->GetToolToggled(ID_MACRO_OFF));

    g_answer = true;
    Command(13628);
    EXPECT_EQ(g_confirmations, 2);
    EXPECT_TRUE(fs::exists(data / "shot1.jpg"));
    EXPECT_FALSE(fs::exists(m_dir.Path() / "outside2.jpg"));
    EXPECT_FALSE(fs::exists(data / ".." / ".." / "outside2.jpg"));
    // The confirmation is kept in the user's working folder and holds next time.
    EXPECT_TRUE(fs::exists(m_dir.Path() / "work" / "macro_trust.txt"));
    g_answer = false;
    Command(13628);
    EXPECT_EQ(g_confirmations, 2);
    EXPECT_TRUE(fs::exists(data / "shot1.jpg"));
    const wxImage shot(wxString::FromUTF8((data / "shot1.jpg").string()), wxBITMAP_TYPE_JPEG);
    EXPECT_TRUE(shot.IsOk());
    EXPECT_GT(shot.GetWidth(), 0);
}

// A Message step as a user makes it: the Macro tool opens the macro page, the
// operation "Message" is chosen, the text typed and the step added (the
// Integers field as the page shows it, or emptied); the new macro's tool then
// shows the message.
TEST_F(MacroCommandsTest, AMessageStepMadeOnTheMacroPageShowsItsText)
{
    struct SRow
    {
        const char* name;
        int format;              // 0 plain text, 1 HTML
        const char* page_text;   // what the message dialog shows
    };
    const SRow rows[] = {
        {"plain text", 0, "Hello subject<br>relax"},
        {"HTML message", 1, "Hello subject\nrelax"},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SetMacros({});
        CDialogAnswers answers;
        wxString page_title;
        answers.answers.push_back([&](wxDialog* dialog) {
            CMacroSetupDialog* page = MacroPageOf(dialog);
            if (!page)
                return static_cast<int>(wxID_CANCEL);
            page_title = dialog->GetTitle();
            answers.answers.push_back(CDialogAnswers::EnterText(wxT("Greet")));
            EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_NEW));
            ChooseOperation(page, MACRO_MESSAGE);
            auto* panel = dynamic_cast<CMacroMessagePanel*>(page->GetStepPanel(MACRO_MESSAGE));
            if (!panel)
            {
                ADD_FAILURE() << "the Message kind has no message panel";
                return static_cast<int>(wxID_CANCEL);
            }
            panel->m_format_choice->SetSelection(row.format);
            panel->m_text->ChangeValue(wxT("Hello subject\nrelax"));
            EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_ADD));
            return static_cast<int>(wxID_OK);
        });
        Command(ID_EDIT_MACRO);
        ASSERT_EQ(answers.titles.size(), 2u);
        EXPECT_EQ(page_title, wxT("Preferences Dialog"));
        ASSERT_NE(m_frame->GetMacroToolBar()->FindTool(13628), nullptr);

        Command(13628);
        CHtmlMsgDialog* message = m_frame->GetMacroMessageDialog();
        ASSERT_NE(message, nullptr) << "the Message step showed nothing";
        EXPECT_TRUE(message->IsShown());
        EXPECT_EQ(message->GetTitle(), wxT("Message"));
        EXPECT_TRUE(message->GetPageText().Contains(wxString::FromUTF8(row.page_text))) << message->GetPageText();
        // Nobody asked to wait: the macro has ended with the message open.
        EXPECT_FALSE(m_frame->GetMacroRunner().IsRunning());
        // Read: the next row's message must show itself.
        message->Hide();
    }
}

// A step as the user makes it: the operation chosen, its panel set, Add.
static void AddStep(CMacroSetupDialog* page, const CMacroObject& step)
{
    ChooseOperation(page, step.m_kind);
    page->SetStepSettings(step);
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_ADD));
}

TEST_F(MacroCommandsTest, MacroPageEditsImportsAndExports)
{
    auto* page = new CMacroSetupDialog(m_frame);
    page->SetMacros({Macro(L"First", {Step(MACRO_PARAMETER, {0, 0, 1})})});
    EXPECT_EQ(MacroChoices(page), std::vector<wxString>{wxT("First")});
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("Second")));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_NEW));
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("Stimulus")));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_RENAME));
    EXPECT_EQ(MacroChoices(page), (std::vector<wxString>{wxT("First"), wxT("Stimulus")}));
    EXPECT_EQ(page->GetMacroNameLabel()->GetLabel(), wxT("Stimulus"));
    // The loop brings its end step; the next steps go in after the selected one.
    AddStep(page, Step(MACRO_LOOP, {0, 3, 0}));
    AddStep(page, Step(MACRO_WAIT, {0, 0}, {1.5f, 0}));
    CMacroObject text = Step(MACRO_MESSAGE, {0, 1}, {}, {wxT("two\nlines")});
    text.m_addMark = 1;
    text.m_markText = wxT("asked");
    AddStep(page, text);
    // What the step list shows: each step's description, the loop's body indented.
    EXPECT_EQ(StepLines(page), (std::vector<wxString>{wxT("Begin Loop: Count =3"), wxT("    Wait for:1.5 s"),
                                                      wxT("    Message: Text:Wait: two\nlines"), wxT("End Loop")}));
    const CMacroVector& made = page->GetMacros()[1];
    EXPECT_EQ(made.m_name, wxT("Stimulus"));
    ASSERT_EQ(made.m_steps.size(), 4u);
    EXPECT_EQ(made.m_steps[2], text);
    EXPECT_EQ(made.m_steps[3], Step(MACRO_LOOP, {1, 0}));
    // The help shown is that of the step in the editor; a macro shows its first step.
    ChooseMacro(page, 0);
    EXPECT_EQ(page->GetHelpPage(), g_macroHelpPages[MACRO_PARAMETER]);
    ChooseMacro(page, 1);
    EXPECT_EQ(page->GetHelpPage(), g_macroHelpPages[MACRO_LOOP]);
    ClickStepLine(page, 2);
    EXPECT_TRUE(page->GetHelpPage().StartsWith(wxT("<html><body>Display a Text or HTML message."))) << page->GetHelpPage();
    ClickStepLine(page, 1);
    EXPECT_TRUE(page->GetHelpPage().Contains(wxT("<b>HH:MM:SS.msec</b>"))) << page->GetHelpPage();
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_DOWN));
    EXPECT_EQ(page->GetMacros()[1].m_steps[2].m_kind, MACRO_WAIT);
    EXPECT_EQ(page->GetStepList()->GetSelection(), 2);

    const wxString file = wxString::FromUTF8((m_dir.Path() / "stimulus.kymseq").string());
    answers.answers.push_back(CDialogAnswers::ChooseFile(file));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_EXPORT));
    ASSERT_FALSE(answers.messages.empty());
    EXPECT_EQ(answers.messages.back(), wxT("Macro File Exported"));
    answers.answers.push_back(CDialogAnswers::ChooseFile(file));
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("Stimulus")));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_IMPORT));
    ASSERT_EQ(page->GetMacros().size(), 3u);
    EXPECT_EQ(page->GetMacros()[2], page->GetMacros()[1]);
    EXPECT_EQ(page->GetCurrentMacroIndex(), 2);
    // A file with no macro block imports nothing, and says so.
    {
        std::ofstream((m_dir.Path() / "junk.kymseq").string()) << "not a macro\r\n";
    }
    answers.answers.push_back(CDialogAnswers::ChooseFile(wxString::FromUTF8((m_dir.Path() / "junk.kymseq").string())));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_IMPORT));
    EXPECT_EQ(page->GetMacros().size(), 3u);
    ASSERT_FALSE(answers.messages.empty());
    EXPECT_TRUE(answers.messages.back().Contains(wxT("holds no macro"))) << answers.messages.back();
    page->Destroy();
}

// A Keyboard step made on the macro page acts on other windows: the macro it
// is in runs only once the user confirmed that macro list, asked when a tool
// starts it; refused, nothing of the macro runs.
TEST_F(MacroCommandsTest, AKeyboardStepMadeOnThePageRunsOnlyOnceConfirmed)
{
    SetMacros({});
    CDialogAnswers answers;
    answers.answers.push_back([&](wxDialog* dialog) {
        CMacroSetupDialog* page = MacroPageOf(dialog);
        if (!page)
            return static_cast<int>(wxID_CANCEL);
        answers.answers.push_back(CDialogAnswers::EnterText(wxT("Typist")));
        EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_NEW));
        AddStep(page, Step(MACRO_PARAMETER, {3, 0, 4}));
        ChooseOperation(page, MACRO_KEYBOARD);
        auto* panel = dynamic_cast<CMacroKeyboardPanel*>(page->GetStepPanel(MACRO_KEYBOARD));
        if (!panel)
        {
            ADD_FAILURE() << "the Keyboard kind has no keyboard panel";
            return static_cast<int>(wxID_CANCEL);
        }
        panel->m_text->ChangeValue(wxT("hello"));
        EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_ADD));
        return static_cast<int>(wxID_OK);
    });
    Command(ID_EDIT_MACRO);
    const std::vector<CMacroVector> stored = ReadMacroList(Module().GetMacros());
    ASSERT_EQ(stored.size(), 1u);
    ASSERT_EQ(stored[0].m_steps.size(), 2u);
    EXPECT_EQ(stored[0].m_steps[1].m_kind, MACRO_KEYBOARD);
    EXPECT_TRUE(IsGuardedMacroStep(stored[0].m_steps[1]));
    // Refused: asked once, the macro's first step did not run either.
    g_answer = false;
    Command(13628);
    EXPECT_EQ(g_confirmations, 1);
    EXPECT_EQ(g_macro_parameters[3].load(), 0);
    EXPECT_FALSE(m_frame->GetMacroRunner().IsRunning());
}

TEST_F(MacroCommandsTest, ExperimentEventsStartAndContinueMacros)
{
    SetMacros({Macro(L"Waiting", {Step(MACRO_WAIT, {2, 3}, {0, 0}), Step(MACRO_PARAMETER, {0, 0, 1})}),
               Macro(L"Fired", {Step(MACRO_PARAMETER, {2, 1, 5})})});
    CEvent runs;
    runs.SetAction(1);
    CEvent other;
    other.SetAction(EVENT_ACTION_NONE);
    Module().GetEvents() = {runs, other, other};
    // An event whose action names macro 1 starts it.
    m_frame->OnEventFired(0);
    EXPECT_EQ(g_macro_parameters[2].load(), 5);
    // A macro waiting for the third event goes on only when that one fires.
    Command(13628);
    EXPECT_EQ(m_frame->GetMacroRunner().GetAwaitedEvent(), 2);
    m_frame->OnEventFired(1);
    EXPECT_EQ(g_macro_parameters[0].load(), 0);
    m_frame->OnEventFired(2);
    EXPECT_EQ(g_macro_parameters[0].load(), 1);
    EXPECT_FALSE(m_frame->GetMacroRunner().IsRunning());
    // Events out of the list's range run nothing.
    m_frame->OnEventFired(7);
    EXPECT_EQ(g_macro_parameters[2].load(), 5);
}

TEST_F(MacroCommandsTest, AMacroHaltedForRecordingStaysHaltedWithoutARecorder)
{
    SetMacros({Macro(L"Record", {Step(MACRO_WAIT, {7, 0}, {0, 0}), Step(MACRO_PARAMETER, {3, 0, 4})})});
    Command(13628);
    EXPECT_TRUE(m_frame->GetMacroRunner().IsHalted());
    Command(ID_RECORD_TOOL);   // no recording hardware: the document says so, nothing starts
    EXPECT_TRUE(m_frame->GetMacroRunner().IsHalted());
    EXPECT_EQ(g_macro_parameters[3].load(), 0);
}

TEST_F(MacroCommandsTest, MediaStepShowsAPictureOfTheMediaFolder)
{
    const wxString folder = m_doc->GetMediaFolderPath();
    ASSERT_TRUE(wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);   // the program loads all handlers at start
    wxImage red(40, 30);
    red.SetRGB(wxRect(0, 0, 40, 30), 200, 10, 20);
    ASSERT_TRUE(red.SaveFile(folder + wxT("/red.png"), wxBITMAP_TYPE_PNG));
    SetMacros({Macro(L"Picture", {Step(MACRO_MEDIA, {2}, {}, {wxT("red.png")})})});
    Command(13628);
    kymImageDisplay* display = m_frame->GetImageDisplay();
    ASSERT_TRUE(m_frame->IsDisplayPaneShown(11095));
    ASSERT_TRUE(display->GetPicture().IsOk());
    EXPECT_EQ(display->GetPicture().GetWidth(), 40);
    const wxImage shown = display->GetPicture().ConvertToImage();
    EXPECT_EQ(wxColour(shown.GetRed(5, 5), shown.GetGreen(5, 5), shown.GetBlue(5, 5)), wxColour(200, 10, 20));
}

// A Set View step makes the view current and presses its tool on the views
// tool bar, releasing the one pressed before; an index past the views selects
// the default view.
TEST_F(MacroCommandsTest, SetViewStepPressesTheViewsTool)
{
    wxAuiToolBar* views = m_frame->GetViewsToolBar();
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(m_doc->CreateNewView(), 0);
    ASSERT_EQ(m_doc->CreateNewView(), 0);
    ASSERT_EQ(m_doc->SetCurrentView(0), 0);
    m_frame->UpdateViewToolBar();
    auto pressed = [&] {
        std::vector<int> tools;
        for (int k = 0; k < 3; ++k)
            if (views->GetToolToggled(ID_FIRST_VIEW + k))
                tools.push_back(k);
        return tools;
    };
    ASSERT_EQ(pressed(), std::vector<int>{0});
    const struct
    {
        int view;
        int current;
    } cases[] = {{2, 2}, {1, 1}, {7, 0}, {2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.view);
        SetMacros({Macro(L"View", {Step(MACRO_GENERAL, {10, c.view})})});
        Command(13628);
        ASSERT_TRUE(WaitUntil([&] { return !m_frame->GetMacroRunner().IsRunning(); }));
        EXPECT_EQ(m_doc->GetCurrentViewIndex(), c.current);
        EXPECT_EQ(pressed(), std::vector<int>{c.current});
    }
}

TEST_F(MacroCommandsTest, MacroBarShowsOnlyWhenTheDocumentLayoutAsksForIt)
{
    wxAuiToolBar* bar = m_frame->GetMacroToolBar();
    ASSERT_NE(bar, nullptr);
    constexpr uint32_t macro_bar_bit = 0x20000;
    struct Case
    {
        bool bit;
        bool shown;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(c.bit ? "bit set" : "bit clear");
        uint32_t& word = m_doc->GetDocumentKeys().toolbarVisible;
        word = c.bit ? (word | macro_bar_bit) : (word & ~macro_bar_bit);
        SetMacros({Macro(c.bit ? L"Shown" : L"Hidden", {})});
        EXPECT_EQ(bar->GetToolCount(), 3u);
        EXPECT_EQ(m_frame->GetAuiManager().GetPane(bar).IsShown(), c.shown);
        EXPECT_EQ(bar->IsShown(), c.shown);
    }
}

}  // namespace MacroCommandsTestFile
