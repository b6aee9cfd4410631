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
#include "macros/MacroEditDialog.h"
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
// kind "Message" is chosen, the text typed and the step added (the Integers
// field as the page shows it, or emptied); the new macro's tool then shows the
// message.
TEST_F(MacroCommandsTest, AMessageStepMadeOnTheMacroPageShowsItsText)
{
    struct SRow
    {
        const char* name;
        bool choose_kind;        // the kind chosen from the list (else set without its event)
        const char* integers;    // typed over the field; null leaves it as shown
        const char* page_text;   // what the message dialog shows
    };
    const SRow rows[] = {
        {"kind chosen, integers as shown", true, nullptr, "Hello subject<br>relax"},
        {"integers left at the page's first value", false, nullptr, "Hello subject<br>relax"},
        {"integers emptied", true, "", "Hello subject<br>relax"},
        {"HTML message", true, "1", "Hello subject\nrelax"},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        SetMacros({});
        CDialogAnswers answers;
        wxString page_title;
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* page = dynamic_cast<CMacroEditDialog*>(dialog);
            if (!page)
                return static_cast<int>(wxID_CANCEL);
            page_title = page->GetTitle();
            page->AddMacro(wxT("Greet"));
            wxChoice* kind = page->GetKindChoice();
            kind->SetSelection(MACRO_MESSAGE);
            if (row.choose_kind)
            {
                wxCommandEvent chosen(wxEVT_CHOICE, kind->GetId());
                chosen.SetEventObject(kind);
                chosen.SetInt(MACRO_MESSAGE);
                kind->ProcessWindowEvent(chosen);
            }
            if (row.integers)
                page->GetIntegersText()->ChangeValue(wxString::FromUTF8(row.integers));
            page->GetTextsText()->ChangeValue(wxT("Hello subject\\nrelax"));
            page->AddStepFromFields();
            return static_cast<int>(wxID_OK);
        });
        Command(ID_EDIT_MACRO);
        ASSERT_EQ(answers.titles.size(), 1u);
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

TEST_F(MacroCommandsTest, MacroPageEditsImportsAndExports)
{
    CMacroEditDialog dialog(m_frame, {Macro(L"First", {Step(MACRO_PARAMETER, {0, 0, 1})})});
    EXPECT_EQ(dialog.GetTitle(), wxT("Preferences Dialog"));
    EXPECT_EQ(dialog.GetMacroList()->GetString(0), wxT("First"));
    dialog.AddMacro(wxT("Second"));
    dialog.GetNameText()->SetValue(wxT("Stimulus"));
    EXPECT_EQ(dialog.GetMacroList()->GetString(1), wxT("Stimulus"));
    dialog.SetStepFields(Step(MACRO_LOOP, {0, 3, 0}));
    dialog.AddStepFromFields();
    dialog.SetStepFields(Step(MACRO_WAIT, {0, 0}, {1.5f, 0}));
    dialog.AddStepFromFields();
    CMacroObject text = Step(MACRO_MESSAGE, {0, 1}, {}, {wxT("two\nlines")});
    text.m_addMark = 1;
    text.m_markText = wxT("asked");
    dialog.SetStepFields(text);
    dialog.AddStepFromFields();
    dialog.SetStepFields(Step(MACRO_LOOP, {1, 0, 0}));
    dialog.AddStepFromFields();
    // What the step list shows: each step's description, the loop's body indented.
    ASSERT_EQ(dialog.GetStepList()->GetCount(), 4u);
    EXPECT_EQ(dialog.GetStepList()->GetString(0), wxT("Begin Loop: Count =3"));
    EXPECT_EQ(dialog.GetStepList()->GetString(1), wxT("    Wait for:1.5 s"));
    EXPECT_EQ(dialog.GetStepList()->GetString(2), wxT("    Message: Text:Wait: two\nlines"));
    EXPECT_EQ(dialog.GetStepList()->GetString(3), wxT("End Loop"));
    const CMacroVector& made = dialog.GetMacros()[1];
    EXPECT_EQ(made.m_name, wxT("Stimulus"));
    ASSERT_EQ(made.m_steps.size(), 4u);
    EXPECT_EQ(made.m_steps[2], text);
    // The help shown is the page's own until a step is in the editor, then that
    // of the step's kind.
    dialog.SelectMacro(0);
    EXPECT_EQ(dialog.GetHelpPage(), g_macroPageHelp);
    dialog.SelectMacro(1);
    EXPECT_EQ(dialog.GetHelpPage(), g_macroPageHelp);
    dialog.SelectStep(2);
    EXPECT_TRUE(dialog.GetHelpPage().StartsWith(wxT("<html><body>Display a Text or HTML message."))) << dialog.GetHelpPage();
    dialog.SelectStep(1);
    EXPECT_TRUE(dialog.GetHelpPage().Contains(wxT("<b>HH:MM:SS.msec</b>"))) << dialog.GetHelpPage();
    dialog.MoveStep(1);
    EXPECT_EQ(dialog.GetMacros()[1].m_steps[2].m_kind, MACRO_WAIT);

    const wxString file = wxString::FromUTF8((m_dir.Path() / "stimulus.kymseq").string());
    ASSERT_TRUE(CMacroEditDialog::ExportMacroFile(file, dialog.GetMacros()[1]));
    CMacroVector back;
    ASSERT_TRUE(CMacroEditDialog::ImportMacroFile(file, back));
    EXPECT_EQ(back, dialog.GetMacros()[1]);
    // A file with no macro block imports nothing.
    {
        std::ofstream((m_dir.Path() / "junk.kymseq").string()) << "not a macro\r\n";
    }
    EXPECT_FALSE(CMacroEditDialog::ImportMacroFile(wxString::FromUTF8((m_dir.Path() / "junk.kymseq").string()), back));
    EXPECT_EQ(back, dialog.GetMacros()[1]);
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
