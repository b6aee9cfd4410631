// The macro page driven as a user drives it: its enable states, adding steps
// (a block start brings its end step, an end step comes alone), moving and
// removing steps, the nesting shown in the step list, new, rename and delete of
// macros, the macro file written byte for byte, the resource files copied into
// the document's macro file folder, and OK and Cancel of the preferences.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "Vellograf/macros/MacroPageDriver.h"
#include "kymBase/macros/MacroSteps.h"

#include "data/Event.h"
#include "datamodule/DataModule.h"
#include "foundation/SavingFile.h"
#include "shared/FrameIds.h"
#include "macros/MacroLoopPanel.h"
#include "macros/MacroTables.h"

#include <wx/aui/auibar.h>
#include <wx/checkbox.h>
#include <wx/choicdlg.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace MacroSetupDialogTestFile
{
namespace fs = std::filesystem;

namespace
{
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

wxString Wx(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// Ticks the entries of a multiple-choice dialog and presses OK.
CDialogAnswers::Answer Tick(std::vector<int> entries)
{
    return [entries](wxDialog* dialog) {
        auto* choice = dynamic_cast<wxMultiChoiceDialog*>(dialog);
        if (!choice)
            return static_cast<int>(wxID_CANCEL);
        wxArrayInt chosen;
        for (int e : entries)
            chosen.Add(e);
        choice->SetSelections(chosen);
        // What the dialog's OK button does before it closes.
        choice->TransferDataFromWindow();
        return static_cast<int>(wxID_OK);
    };
}

// Keeps the text a text-entry dialog offers, types another and presses OK.
CDialogAnswers::Answer Retype(wxString& offered, const wxString& text)
{
    return [&offered, text](wxDialog* dialog) {
        auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
        if (!entry)
            return static_cast<int>(wxID_CANCEL);
        offered = entry->GetValue();
        entry->SetValue(text);
        return static_cast<int>(wxID_OK);
    };
}

class MacroSetupDialogTest : public CScriptedFrameFixture
{
protected:
    void TearDown() override
    {
        if (m_page)
            m_page->Destroy();
        CScriptedFrameFixture::TearDown();
    }
    // The page on the document's macros, as the preferences dialog fills it.
    CMacroSetupDialog* Page(const std::vector<CMacroVector>& macros)
    {
        Module().GetMacros() = WriteMacroList(macros);
        m_page = new CMacroSetupDialog(m_frame);
        m_page->ReadSettingsFromDocument(*m_doc);
        return m_page;
    }
    bool Enabled(int id) { return m_page->GetButton(id)->IsEnabled(); }
    fs::path MacroFolder() { return fs::path(m_doc->GetMacroFilePath().utf8_string()); }

    CMacroSetupDialog* m_page = nullptr;
};

// As the Wait panel stores it: the value field holds at least 1.
const CMacroObject WAIT = Step(MACRO_WAIT, {0, 1}, {1.5f, 0});
const CMacroObject PARAMETER = Step(MACRO_PARAMETER, {0, 0, 1});
const CMacroObject BEGIN_LOOP = Step(MACRO_LOOP, {0, 3, 0});
const CMacroObject END_LOOP = Step(MACRO_LOOP, {1, 0});
}   // namespace

TEST_F(MacroSetupDialogTest, ADocumentWithoutMacrosLeavesOnlyNewImportAndTheFileRow)
{
    CMacroSetupDialog* page = Page({});
    EXPECT_EQ(page->GetId(), 16574);
    EXPECT_EQ(page->GetMacroChoice()->GetCount(), 0u);
    EXPECT_FALSE(page->GetSplitter()->IsEnabled());
    for (int id : {CMacroSetupDialog::ID_RENAME, CMacroSetupDialog::ID_DELETE, CMacroSetupDialog::ID_EXPORT})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {CMacroSetupDialog::ID_NEW, CMacroSetupDialog::ID_IMPORT, CMacroSetupDialog::ID_MANAGE_MEDIA,
                   CMacroSetupDialog::ID_IMPORT_SHEET, CMacroSetupDialog::ID_IMPORT_STIMULATOR})
        EXPECT_TRUE(Enabled(id)) << id;
    // No files imported yet: nothing to delete.
    EXPECT_FALSE(Enabled(CMacroSetupDialog::ID_DELETE_SHEET));
    EXPECT_FALSE(Enabled(CMacroSetupDialog::ID_DELETE_STIMULATOR));
    EXPECT_EQ(page->GetHelpPage(), g_macroPageHelp);

    // "New" makes the editor usable, on an empty macro.
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("Run")));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_NEW));
    EXPECT_EQ(answers.titles, std::vector<wxString>{wxT("Create New Sequence Dialog")});
    EXPECT_TRUE(page->GetSplitter()->IsEnabled());
    EXPECT_TRUE(Enabled(CMacroSetupDialog::ID_EXPORT));
    EXPECT_EQ(MacroChoices(page), std::vector<wxString>{wxT("Run")});
    EXPECT_EQ(page->GetMacroNameLabel()->GetLabel(), wxT("Run"));
    EXPECT_TRUE(StepLines(page).empty());
}

TEST_F(MacroSetupDialogTest, OpeningShowsTheFirstStepOfTheFirstMacro)
{
    CMacroSetupDialog* page = Page({Macro(L"Alpha", {PARAMETER, WAIT}), Macro(L"Beta", {})});
    EXPECT_EQ(MacroChoices(page), (std::vector<wxString>{wxT("Alpha"), wxT("Beta")}));
    EXPECT_EQ(page->GetMacroChoice()->GetSelection(), 0);
    EXPECT_EQ(page->GetMacroNameLabel()->GetLabel(), wxT("Alpha"));
    EXPECT_EQ(StepLines(page).size(), 2u);
    EXPECT_EQ(page->GetStepList()->GetSelection(), 0);
    EXPECT_EQ(page->GetSelectedStepIndex(), 0);
    EXPECT_EQ(page->GetOperationsList()->GetSelection(), MACRO_PARAMETER);
    EXPECT_TRUE(page->GetStepPanel(MACRO_PARAMETER)->IsShown());
    EXPECT_EQ(page->GetHelpPage(), g_macroHelpPages[MACRO_PARAMETER]);
    for (int id : {CMacroSetupDialog::ID_UPDATE, CMacroSetupDialog::ID_REMOVE, CMacroSetupDialog::ID_ADD})
        EXPECT_TRUE(Enabled(id)) << id;
    // Choosing an operation starts a new step: Update and Remove no longer apply.
    ChooseOperation(page, MACRO_LOOP);
    EXPECT_TRUE(page->GetStepPanel(MACRO_LOOP)->IsShown());
    EXPECT_FALSE(Enabled(CMacroSetupDialog::ID_UPDATE));
    EXPECT_FALSE(Enabled(CMacroSetupDialog::ID_REMOVE));
    EXPECT_TRUE(Enabled(CMacroSetupDialog::ID_ADD));
    // A macro without steps: empty list, the page's help.
    ChooseMacro(page, 1);
    EXPECT_TRUE(StepLines(page).empty());
    EXPECT_EQ(page->GetHelpPage(), g_macroPageHelp);
    EXPECT_EQ(page->GetMacroNameLabel()->GetLabel(), wxT("Beta"));
}

// Adding with the second of three steps selected: the new step goes third; a
// block start brings its end step right after it, an end step comes alone.
TEST_F(MacroSetupDialogTest, AddInsertsAfterTheSelectedStepAndABlockStartBringsItsEnd)
{
    const struct
    {
        const char* name;
        CMacroObject added;
        std::vector<CMacroObject> inserted;
    } rows[] = {
        {"Begin Loop", BEGIN_LOOP, {BEGIN_LOOP, END_LOOP}},
        {"Begin Loop between", Step(MACRO_LOOP, {2, 2, 5}), {Step(MACRO_LOOP, {2, 2, 5}), END_LOOP}},
        {"If", Step(MACRO_CONDITIONAL, {0, 1, 0, 4}), {Step(MACRO_CONDITIONAL, {0, 1, 0, 4}), Step(MACRO_CONDITIONAL, {1, 0})}},
        {"End Loop alone", Step(MACRO_LOOP, {1, 0, 0}), {Step(MACRO_LOOP, {1, 0, 0})}},
        {"Wait", WAIT, {WAIT}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (m_page)
            m_page->Destroy();
        const CMacroObject first = Step(MACRO_PARAMETER, {0, 0, 1});
        const CMacroObject second = Step(MACRO_PARAMETER, {1, 0, 2});
        const CMacroObject third = Step(MACRO_PARAMETER, {2, 0, 3});
        CMacroSetupDialog* page = Page({Macro(L"M", {first, second, third})});
        ClickStepLine(page, 1);
        ChooseOperation(page, row.added.m_kind);
        page->SetStepSettings(row.added);
        EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_ADD));
        std::vector<CMacroObject> expected = {first, second};
        expected.insert(expected.end(), row.inserted.begin(), row.inserted.end());
        expected.push_back(third);
        // The panels write their own full lists: compare kinds and sub-kinds.
        const std::vector<CMacroObject>& steps = page->GetMacros()[0].m_steps;
        ASSERT_EQ(steps.size(), expected.size());
        for (size_t i = 0; i < steps.size(); ++i)
        {
            EXPECT_EQ(steps[i].m_kind, expected[i].m_kind) << i;
            EXPECT_EQ(steps[i].m_intParams.at(0), expected[i].m_intParams.at(0)) << i;
        }
        // The end step made by the page is exactly the end step of the block.
        if (row.inserted.size() == 2)
            EXPECT_EQ(steps[3], row.inserted[1]);
        EXPECT_EQ(steps.back(), third);
        EXPECT_EQ(page->GetSelectedStepIndex(), 2);
        EXPECT_EQ(page->GetStepList()->GetSelection(), 2);
        EXPECT_EQ(StepLines(page).size(), expected.size());
    }
}

TEST_F(MacroSetupDialogTest, RemovingTheOnlyStepKeepsItsPanelAndAddPutsItBack)
{
    CMacroSetupDialog* page = Page({Macro(L"M", {PARAMETER})});
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_REMOVE));
    EXPECT_TRUE(page->GetMacros()[0].m_steps.empty());
    EXPECT_TRUE(StepLines(page).empty());
    EXPECT_EQ(page->GetSelectedStepIndex(), -1);
    EXPECT_TRUE(page->GetStepPanel(MACRO_PARAMETER)->IsShown());
    EXPECT_EQ(page->GetHelpPage(), g_macroPageHelp);
    for (int id : {CMacroSetupDialog::ID_UPDATE, CMacroSetupDialog::ID_REMOVE, CMacroSetupDialog::ID_ADD})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_ADD));
    EXPECT_EQ(page->GetMacros()[0].m_steps, std::vector<CMacroObject>{PARAMETER});
    EXPECT_EQ(page->GetSelectedStepIndex(), 0);
    // With steps and no step selected, the next step goes first.
    page->ShowMacro(-1);
    ChooseOperation(page, MACRO_WAIT);
    page->SetStepSettings(WAIT);
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_ADD));
    EXPECT_EQ(page->GetMacros()[0].m_steps, (std::vector<CMacroObject>{WAIT, PARAMETER}));
    EXPECT_EQ(page->GetSelectedStepIndex(), 0);
}

TEST_F(MacroSetupDialogTest, RemoveUpAndDownActOnTheSelectedStepOnly)
{
    const CMacroObject a = Step(MACRO_PARAMETER, {0, 0, 1});
    const CMacroObject b = Step(MACRO_PARAMETER, {1, 0, 2});
    const CMacroObject c = Step(MACRO_PARAMETER, {2, 0, 3});
    CMacroSetupDialog* page = Page({Macro(L"M", {a, b, c})});
    auto steps = [&] { return page->GetMacros()[0].m_steps; };
    // Up on the first step and Down on the last change nothing.
    ClickStepLine(page, 0);
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_UP));
    EXPECT_EQ(steps(), (std::vector<CMacroObject>{a, b, c}));
    ClickStepLine(page, 2);
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_DOWN));
    EXPECT_EQ(steps(), (std::vector<CMacroObject>{a, b, c}));
    // Up moves the step and the selection with it; the help shows the page's.
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_UP));
    EXPECT_EQ(steps(), (std::vector<CMacroObject>{a, c, b}));
    EXPECT_EQ(page->GetStepList()->GetSelection(), 1);
    EXPECT_EQ(page->GetHelpPage(), g_macroPageHelp);
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_DOWN));
    EXPECT_EQ(steps(), (std::vector<CMacroObject>{a, b, c}));
    EXPECT_EQ(page->GetStepList()->GetSelection(), 2);
    // Removing the last step selects and shows the new last one.
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_REMOVE));
    EXPECT_EQ(steps(), (std::vector<CMacroObject>{a, b}));
    EXPECT_EQ(page->GetStepList()->GetSelection(), 1);
    EXPECT_EQ(page->GetSelectedStepIndex(), 1);
    // Removing in the middle: the later step moves up and is selected.
    ClickStepLine(page, 0);
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_REMOVE));
    EXPECT_EQ(steps(), std::vector<CMacroObject>{b});
    EXPECT_EQ(page->GetStepList()->GetSelection(), 0);
    // With nothing selected, Remove, Up and Down do nothing.
    page->GetStepList()->SetSelection(-1);
    for (int id : {CMacroSetupDialog::ID_REMOVE, CMacroSetupDialog::ID_UP, CMacroSetupDialog::ID_DOWN})
        ClickPageButton(page, id);
    EXPECT_EQ(steps(), std::vector<CMacroObject>{b});
}

// The step list indents a block's inner steps by four spaces; the level is
// not clamped, so unmatched end steps hold the indentation off.
TEST_F(MacroSetupDialogTest, StepListIndentsTheStepsOfABlock)
{
    const wxString begin = wxT("Begin Loop: Count =3");
    const wxString end = wxT("End Loop");
    const wxString wait = wxT("Wait for:1.5 s");
    const wxString in = wxT("    ");
    const struct
    {
        const char* name;
        std::vector<CMacroObject> steps;
        std::vector<wxString> lines;
    } rows[] = {
        {"one block", {BEGIN_LOOP, WAIT, END_LOOP}, {begin, in + wait, end}},
        {"nested", {BEGIN_LOOP, BEGIN_LOOP, WAIT, END_LOOP, END_LOOP},
         {begin, in + begin, in + in + wait, in + end, end}},
        {"unmatched end first", {END_LOOP, WAIT, BEGIN_LOOP, WAIT, END_LOOP}, {end, wait, begin, wait, end}},
        {"two unmatched ends", {END_LOOP, END_LOOP, BEGIN_LOOP, BEGIN_LOOP, BEGIN_LOOP, WAIT},
         {end, end, begin, begin, begin, in + wait}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        if (m_page)
            m_page->Destroy();
        CMacroSetupDialog* page = Page({Macro(L"M", row.steps)});
        EXPECT_EQ(StepLines(page), row.lines);
    }
}

TEST_F(MacroSetupDialogTest, EditsGetIntoAStepOnlyThroughUpdateOrAdd)
{
    CMacroSetupDialog* page = Page({Macro(L"M", {BEGIN_LOOP, Step(MACRO_LOOP, {0, 7, 0})})});
    auto* loop = static_cast<CMacroLoopPanel*>(page->GetStepPanel(MACRO_LOOP));
    // Changed, then another step chosen: the edit is dropped.
    loop->m_count_spin->SetValue(9);
    ClickStepLine(page, 1);
    EXPECT_EQ(page->GetMacros()[0].m_steps[0], BEGIN_LOOP);
    EXPECT_EQ(loop->m_count_spin->GetValue(), 7);
    // Changed and updated: stored, and the list shows it.
    loop->m_count_spin->SetValue(12);
    page->GetMarkCheckBox()->SetValue(true);
    page->GetMarkText()->ChangeValue(wxT("lap"));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_UPDATE));
    CMacroObject updated = Step(MACRO_LOOP, {0, 12, 0});
    updated.m_addMark = 1;
    updated.m_markText = wxT("lap");
    EXPECT_EQ(page->GetMacros()[0].m_steps[1], updated);
    EXPECT_EQ(StepLines(page)[1], wxT("    Begin Loop: Count =12"));
    EXPECT_EQ(page->GetHelpPage(), g_macroPageHelp);
    // Showing the step again shows its kind's help and its mark.
    ClickStepLine(page, 0);
    EXPECT_FALSE(page->GetMarkCheckBox()->GetValue());
    ClickStepLine(page, 1);
    EXPECT_TRUE(page->GetMarkCheckBox()->GetValue());
    EXPECT_EQ(page->GetMarkText()->GetValue(), wxT("lap"));
    EXPECT_EQ(page->GetHelpPage(), g_macroHelpPages[MACRO_LOOP]);
}

TEST_F(MacroSetupDialogTest, NewRenameAndDeleteChangeThePagesList)
{
    CMacroSetupDialog* page = Page({Macro(L"A", {PARAMETER}), Macro(L"B", {WAIT}), Macro(L"C", {})});
    CDialogAnswers answers;
    // A name is taken as typed: empty, or one that exists already.
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("")));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_NEW));
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("A")));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_NEW));
    EXPECT_EQ(MacroChoices(page), (std::vector<wxString>{wxT("A"), wxT("B"), wxT("C"), wxT(""), wxT("A")}));
    EXPECT_EQ(page->GetCurrentMacroIndex(), 4);
    // New cancelled adds nothing.
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_NEW));
    EXPECT_EQ(page->GetMacros().size(), 5u);
    // Rename the current one; the prompt offers its name.
    wxString offered;
    answers.answers.push_back(Retype(offered, wxT("A2")));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_RENAME));
    EXPECT_EQ(offered, wxT("A"));
    EXPECT_EQ(MacroChoices(page)[4], wxT("A2"));
    EXPECT_EQ(page->GetMacroNameLabel()->GetLabel(), wxT("A2"));

    // Delete: asked with the name; No and Cancel keep it.
    const struct
    {
        int choose;
        int answer;
        std::vector<wxString> names;
        int current;
    } rows[] = {
        {1, wxID_NO, {wxT("A"), wxT("B"), wxT("C"), wxT(""), wxT("A2")}, 1},
        {1, wxID_CANCEL, {wxT("A"), wxT("B"), wxT("C"), wxT(""), wxT("A2")}, 1},
        // Any but the first: the one before becomes current.
        {1, wxID_YES, {wxT("A"), wxT("C"), wxT(""), wxT("A2")}, 0},
        // The first: the next becomes current.
        {0, wxID_YES, {wxT("C"), wxT(""), wxT("A2")}, 0},
        {2, wxID_YES, {wxT("C"), wxT("")}, 1},
    };
    for (const auto& row : rows)
    {
        ChooseMacro(page, row.choose);
        const wxString name = page->GetMacros()[static_cast<size_t>(row.choose)].m_name;
        answers.messages.clear();
        answers.answers.push_back(CDialogAnswers::Reply(row.answer));
        EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_DELETE));
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], wxT("Delete Macro ") + name + wxT("?"));
        EXPECT_EQ(MacroChoices(page), row.names);
        EXPECT_EQ(page->GetCurrentMacroIndex(), row.current);
        EXPECT_EQ(page->GetMacroChoice()->GetSelection(), row.current);
    }
    // Deleting the last ones leaves the editor disabled.
    for (int i = 0; i < 2; ++i)
    {
        answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
        EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_DELETE));
    }
    EXPECT_TRUE(page->GetMacros().empty());
    EXPECT_EQ(page->GetMacroChoice()->GetCount(), 0u);
    EXPECT_FALSE(page->GetSplitter()->IsEnabled());
    EXPECT_FALSE(Enabled(CMacroSetupDialog::ID_RENAME));
    EXPECT_FALSE(Enabled(CMacroSetupDialog::ID_DELETE));
    EXPECT_FALSE(Enabled(CMacroSetupDialog::ID_EXPORT));
}

// The macro file as written, byte for byte from the block format: a begin line
// with the separator (29) and the name, five lines per step, the end line,
// each line ended by CR LF; read back through Import it is the same macro.
TEST_F(MacroSetupDialogTest, ExportWritesOneMacroBlockThatImportReadsBack)
{
    CMacroObject end = END_LOOP;
    end.m_addMark = 1;
    end.m_markText = wxT("round");
    const CMacroObject stim = Step(MACRO_STIMULATOR, {0, 3, 0}, {0.5f});
    CMacroSetupDialog* page = Page({Macro(L"Exp", {stim, end})});
    const fs::path file = m_dir.Path() / "exp.kymseq";
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(file)));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_EXPORT));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], wxT("Macro File Exported"));
    const std::string G = "\x1d";
    const std::string expected = "BEGIN_MACRO_VECTOR_SETTINGS:" + G + "Exp\r\n"
                                 "BEGIN_MACRO_OBJECT_SETTINGS:" + G + "2" + G + "0" + G + "\r\n"
                                 "MACRO_OBJECT_INT_PARAM:" + G + "0" + G + "3" + G + "0\r\n"
                                 "MACRO_OBJECT_FLOAT_PARAM:" + G + "0.5000000000000000\r\n"
                                 "MACRO_OBJECT_STRING_PARAM:\r\n"
                                 "END_MACRO_OBJECT_SETTINGS:\r\n"
                                 "BEGIN_MACRO_OBJECT_SETTINGS:" + G + "8" + G + "1" + G + "round\r\n"
                                 "MACRO_OBJECT_INT_PARAM:" + G + "1" + G + "0\r\n"
                                 "MACRO_OBJECT_FLOAT_PARAM:\r\n"
                                 "MACRO_OBJECT_STRING_PARAM:\r\n"
                                 "END_MACRO_OBJECT_SETTINGS:\r\n"
                                 "END_MACRO_VECTOR_SETTINGS:\r\n";
    EXPECT_EQ(ReadAll(file), expected);

    // Imported under the name the user confirms (the stored one is offered).
    wxString offered;
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(file)));
    answers.answers.push_back(Retype(offered, wxT("Again")));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_IMPORT));
    EXPECT_EQ(offered, wxT("Exp"));
    ASSERT_EQ(page->GetMacros().size(), 2u);
    EXPECT_EQ(page->GetMacros()[1].m_name, wxT("Again"));
    EXPECT_EQ(page->GetMacros()[1].m_steps, (std::vector<CMacroObject>{stim, end}));
    EXPECT_EQ(MacroChoices(page), (std::vector<wxString>{wxT("Exp"), wxT("Again")}));
    EXPECT_EQ(page->GetCurrentMacroIndex(), 1);

    // An export that cannot be written says so, and reports no success.
    answers.messages.clear();
    // (a folder stands where the file's temporary copy would go, named as
    // every save's partial file).
    fs::create_directories(CSavingFile::PathFor(Wx(m_dir.Path() / "blocked.kymseq")).ToStdString());
    WriteAll(m_dir.Path() / "blocked.kymseq", "old\r\n");
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(m_dir.Path() / "blocked.kymseq")));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_OK));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_EXPORT));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].Contains(wxT("could not be written"))) << answers.messages[0];
    EXPECT_EQ(ReadAll(m_dir.Path() / "blocked.kymseq"), "old\r\n");

    // A macro without steps writes its two lines only; importing it adds nothing.
    answers.answers.push_back(CDialogAnswers::EnterText(wxT("Empty")));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_NEW));
    const fs::path empty = m_dir.Path() / "empty.kymseq";
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(empty)));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_EXPORT));
    EXPECT_EQ(ReadAll(empty), "BEGIN_MACRO_VECTOR_SETTINGS:" + G + "Empty\r\nEND_MACRO_VECTOR_SETTINGS:\r\n");
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(empty)));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_IMPORT));
    EXPECT_EQ(page->GetMacros().size(), 3u);
}

// Sheets and stimulator settings are copied into "cur_file/MacroFile" of the
// document's working folder; success is said only after a copy that worked.
TEST_F(MacroSetupDialogTest, ImportedSheetsAndStimulatorSettingsLandInTheMacroFileFolder)
{
    CMacroSetupDialog* page = Page({Macro(L"M", {PARAMETER})});
    const fs::path folder = MacroFolder();
    EXPECT_EQ(folder, m_dir.Path() / "work" / "cur_file" / "MacroFile");
    EXPECT_FALSE(fs::exists(folder));
    const fs::path sheet = m_dir.Path() / "words.csv";
    WriteAll(sheet, "text,size\r\nhello,12\r\n");
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(sheet)));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_IMPORT_SHEET));
    EXPECT_EQ(ReadAll(folder / "words.csv"), "text,size\r\nhello,12\r\n");
    EXPECT_EQ(answers.messages, std::vector<wxString>{wxT("Imported file are now available under Spreadsheet.")});
    EXPECT_TRUE(Enabled(CMacroSetupDialog::ID_DELETE_SHEET));
    EXPECT_FALSE(Enabled(CMacroSetupDialog::ID_DELETE_STIMULATOR));

    // The same name again: the user is told it is replaced, then it is.
    WriteAll(sheet, "text\r\nbye\r\n");
    answers.messages.clear();
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(sheet)));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_IMPORT_SHEET));
    EXPECT_EQ(answers.messages, (std::vector<wxString>{wxT("Replacing existing file with new version"),
                                                       wxT("Imported file are now available under Spreadsheet.")}));
    EXPECT_EQ(ReadAll(folder / "words.csv"), "text\r\nbye\r\n");

    // A stimulator settings file: copied, no closing message, its delete enabled.
    const fs::path stim = m_dir.Path() / "train.kymstim";
    WriteAll(stim, "stimulator\r\n");
    answers.messages.clear();
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(stim)));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_IMPORT_STIMULATOR));
    EXPECT_TRUE(answers.messages.empty());
    EXPECT_EQ(ReadAll(folder / "train.kymstim"), "stimulator\r\n");
    EXPECT_TRUE(Enabled(CMacroSetupDialog::ID_DELETE_STIMULATOR));

    // A link of that name in the folder would carry the copy outside: refused.
    const fs::path outside = m_dir.Path() / "outside.csv";
    WriteAll(outside, "keep\r\n");
    fs::create_symlink(outside, folder / "linked.csv");
    const fs::path linked = m_dir.Path() / "src" / "linked.csv";
    fs::create_directories(linked.parent_path());
    WriteAll(linked, "evil\r\n");
    answers.messages.clear();
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(linked)));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_IMPORT_SHEET));
    EXPECT_EQ(ReadAll(outside), "keep\r\n");
    ASSERT_FALSE(answers.messages.empty());
    EXPECT_TRUE(answers.messages.back().StartsWith(wxT("Error!: Unable to copy the file: linked.csv")))
        << answers.messages.back();
    for (const wxString& message : answers.messages)
        EXPECT_NE(message, wxT("Imported file are now available under Spreadsheet."));
    // A hidden name would not be offered to the steps: refused as well.
    const fs::path hidden = m_dir.Path() / ".hidden.csv";
    WriteAll(hidden, "x\r\n");
    answers.messages.clear();
    answers.answers.push_back(CDialogAnswers::ChooseFile(Wx(hidden)));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_IMPORT_SHEET));
    EXPECT_FALSE(fs::exists(folder / ".hidden.csv"));
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_TRUE(answers.messages[0].StartsWith(wxT("Error!: Unable to copy the file: .hidden.csv")));
    fs::remove(folder / "linked.csv");

    // Delete Sheet offers the sheets and deletes the ticked ones; the button stays.
    answers.answers.push_back(Tick({0}));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_DELETE_SHEET));
    EXPECT_EQ(answers.titles.back(), wxT("Delete Macro files"));
    EXPECT_FALSE(fs::exists(folder / "words.csv"));
    EXPECT_TRUE(fs::exists(folder / "train.kymstim"));
    EXPECT_TRUE(Enabled(CMacroSetupDialog::ID_DELETE_SHEET));
    // Cancelled: nothing deleted.
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_DELETE_STIMULATOR));
    EXPECT_TRUE(fs::exists(folder / "train.kymstim"));
    answers.answers.push_back(Tick({0}));
    EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_DELETE_STIMULATOR));
    EXPECT_FALSE(fs::exists(folder / "train.kymstim"));
}

// Through the frame's macro command: OK hands the page's list to the document
// and the tool bar shows it; Cancel leaves the document's macros as they were.
TEST_F(MacroSetupDialogTest, OkStoresIntoTheDocumentAndCancelStoresNothing)
{
    m_doc->GetDocumentKeys().toolbarVisible |= 0x20000u;
    Module().GetMacros() = WriteMacroList({Macro(L"Old", {PARAMETER})});
    m_frame->EnableMenuItems();
    for (int answer : {wxID_CANCEL, wxID_OK})
    {
        SCOPED_TRACE(answer);
        CDialogAnswers answers;
        answers.answers.push_back([&answers, answer](wxDialog* dialog) {
            CMacroSetupDialog* page = MacroPageOf(dialog);
            if (!page)
                return static_cast<int>(wxID_CANCEL);
            auto* prefs = static_cast<CPrefDialog*>(dialog);
            EXPECT_EQ(prefs->GetNotebook()->GetPageCount(), 1u);
            EXPECT_EQ(prefs->GetNotebook()->GetPageText(0), wxT("Macro"));
            answers.answers.push_back(CDialogAnswers::EnterText(wxT("Fresh")));
            EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_NEW));
            ChooseOperation(page, MACRO_LOOP);
            EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_ADD));
            // An edit never confirmed with Update is stored by OK.
            static_cast<CMacroLoopPanel*>(page->GetStepPanel(MACRO_LOOP))->m_count_spin->SetValue(5);
            return answer;
        });
        Command(ID_EDIT_MACRO);
        const std::vector<CMacroVector> stored = ReadMacroList(Module().GetMacros());
        if (answer == wxID_CANCEL)
        {
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_EQ(stored[0], Macro(L"Old", {PARAMETER}));
            continue;
        }
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[1].m_name, wxT("Fresh"));
        EXPECT_EQ(stored[1].m_steps, (std::vector<CMacroObject>{Step(MACRO_LOOP, {0, 5, 0}), END_LOOP}));
        ASSERT_NE(m_frame->GetMacroToolBar()->FindTool(13629), nullptr);
        EXPECT_EQ(m_frame->GetMacroToolBar()->FindTool(13629)->GetLabel(), wxT("Fresh"));
    }
}

// After the media manager closes, the page says that media files are offered
// exactly when the media folder holds some, whether or not any were imported.
TEST_F(MacroSetupDialogTest, ManageMediaSaysSoWhenTheMediaFolderHoldsFiles)
{
    CMacroSetupDialog* page = Page({Macro(L"M", {PARAMETER})});
    const wxString offered = wxT("Imported Media Files are now available under Image & Media Operation");
    for (bool files : {false, true})
    {
        SCOPED_TRACE(files);
        if (files)
        {
            const fs::path media(m_doc->GetMediaFolderPath().utf8_string());
            fs::create_directories(media);
            WriteAll(media / "face.png", "png");
        }
        CDialogAnswers answers;
        EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_MANAGE_MEDIA));
        const bool said = std::find(answers.messages.begin(), answers.messages.end(), offered) != answers.messages.end();
        EXPECT_EQ(said, files);
    }
}

// An event that runs a macro follows it by its name when macros before it are
// deleted on the page, with the events page in the same dialog or without it.
TEST_F(MacroSetupDialogTest, EventsFollowTheirMacrosToTheirNewPlaces)
{
    for (int mask : {int(CPrefDialog::PAGE_MACRO), CPrefDialog::PAGE_MACRO | CPrefDialog::PAGE_EVENTS})
    {
        SCOPED_TRACE(mask);
        Module().GetMacros() = WriteMacroList({Macro(L"A", {PARAMETER}), Macro(L"B", {WAIT})});
        CEvent runs_b;
        runs_b.SetAction(1);
        runs_b.SetMacroName(wxT("B"));
        Module().SetEvents({runs_b});
        auto* dialog = new CPrefDialog(m_frame, mask, m_doc->GetAcquisitionSettings());
        dialog->ReadSettingsFromDocument(*m_doc);
        CMacroSetupDialog* page = dialog->GetMacroPage();
        ASSERT_NE(page, nullptr);
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
        ChooseMacro(page, 0);
        EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_DELETE));
        dialog->SaveSettingsToDocument(*m_doc);
        dialog->Destroy();
        ASSERT_EQ(ReadMacroList(Module().GetMacros()).size(), 1u);
        ASSERT_EQ(Module().GetEvents().size(), 1u);
        EXPECT_EQ(Module().GetEvents()[0].GetAction(), 0);
        EXPECT_EQ(Module().GetEvents()[0].GetMacroName(), wxT("B"));
    }
}

}   // namespace MacroSetupDialogTestFile
