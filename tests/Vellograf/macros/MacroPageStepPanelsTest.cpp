// The macro page with its step panels, opened from the frame's Macro command:
// choosing an operation shows the panel of its kind, the values set in it go
// into the saved macro, and a step selected again shows them in its panel; a
// kind without a panel of its own is edited in its raw fields.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "kymBase/macros/MacroSteps.h"
#include "Vellograf/macros/ChooseEntry.h"

#include "datamodule/DataModule.h"
#include "shared/FrameIds.h"
#include "Vellograf/macros/MacroPageDriver.h"
#include "macros/MacroMessagePanel.h"
#include "macros/MacroTables.h"
#include "macros/MacroLoopPanel.h"
#include "macros/MacroStimulatorPanel.h"
#include "macros/MacroTextPanel.h"

#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

namespace MacroPageStepPanelsTestFile
{

namespace
{
// Only the panel of the kind is shown (none for a kind outside 0 to 15); the
// mark row shows whatever the kind.
void ExpectEditorOf(CMacroSetupDialog* page, int kind)
{
    for (int k = 0; k < MACRO_KIND_COUNT; ++k)
        EXPECT_EQ(page->GetStepPanel(k)->IsShown(), k == kind) << "panel of kind " << k;
    EXPECT_TRUE(page->GetMarkCheckBox()->IsShown());
    EXPECT_TRUE(page->GetMarkText()->IsShown());
}

class MacroPageStepPanelsTest : public CScriptedFrameFixture
{
protected:
    std::vector<CMacroVector> SavedMacros() { return ReadMacroList(Module().GetMacros()); }
};
}   // namespace

TEST_F(MacroPageStepPanelsTest, StepsMadeInTheirPanelsAreSavedAndShownAgain)
{
    CStartupStimulatorNames names;
    Module().GetMacros().clear();
    m_frame->EnableMenuItems();
    {
        CDialogAnswers answers;
        answers.answers.push_back([&answers](wxDialog* dialog) {
            CMacroSetupDialog* page = MacroPageOf(dialog);
            if (!page)
                return static_cast<int>(wxID_CANCEL);
            // A document without macros: no panel, the page's help.
            ExpectEditorOf(page, -1);
            EXPECT_EQ(page->GetHelpPage(), g_macroPageHelp);
            answers.answers.push_back(CDialogAnswers::EnterText(wxT("Experiment")));
            EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_NEW));
            ChooseOperation(page, MACRO_STIMULATOR);
            ExpectEditorOf(page, MACRO_STIMULATOR);
            auto* stim = static_cast<CmacroStimulatorPanel*>(page->GetStepPanel(MACRO_STIMULATOR));
            ChooseEntry(stim->m_stimulator_choice, 1);
            ChooseEntry(stim->m_parameter_choice, 3);   // "Pulse Amplitude"
            EXPECT_TRUE(stim->m_value_spin->IsShown());
            stim->m_value_spin->SetValue(2.5);
            EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_ADD));

            ChooseOperation(page, MACRO_TEXT);
            ExpectEditorOf(page, MACRO_TEXT);
            auto* text = static_cast<CMacroTextPanel*>(page->GetStepPanel(MACRO_TEXT));
            text->m_text->SetValue(wxT("Relax now"));
            text->m_size_spin->SetValue(30);
            EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_ADD));

            ChooseOperation(page, MACRO_MESSAGE);
            ExpectEditorOf(page, MACRO_MESSAGE);
            EXPECT_NE(dynamic_cast<CMacroMessagePanel*>(page->GetStepPanel(MACRO_MESSAGE)), nullptr);
            EXPECT_EQ(page->GetStepList()->GetCount(), 2u);
            return static_cast<int>(wxID_OK);
        });
        Command(ID_EDIT_MACRO);
        ASSERT_EQ(answers.titles.size(), 2u);
        EXPECT_EQ(answers.titles[0], wxT("Preferences Dialog"));
        EXPECT_EQ(answers.titles[1], wxT("Create New Sequence Dialog"));
    }
    std::vector<CMacroVector> saved = SavedMacros();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].m_name, wxT("Experiment"));
    ASSERT_EQ(saved[0].m_steps.size(), 2u);
    // Stimulator 2 (index 1), parameter 3 "Pulse Amplitude", operation 0 "equals", 2.5, no file.
    EXPECT_EQ(saved[0].m_steps[0], Step(MACRO_STIMULATOR, {1, 3, 0}, {2.5f}));
    // Custom, Normal, 30 points, angle 0, black on white.
    EXPECT_EQ(saved[0].m_steps[1],
              Step(MACRO_TEXT, {0, 0, 30, 0}, {}, {wxT("Relax now"), wxT("black"), wxT("white")}));

    // Opened again: each step shows in its panel, and a change is saved.
    {
        CDialogAnswers answers;
        answers.answers.push_back([](wxDialog* dialog) {
            CMacroSetupDialog* page = MacroPageOf(dialog);
            if (!page)
                return static_cast<int>(wxID_CANCEL);
            EXPECT_EQ(page->GetStepList()->GetCount(), 2u);
            ClickStepLine(page, 1);
            ExpectEditorOf(page, MACRO_TEXT);
            auto* text = static_cast<CMacroTextPanel*>(page->GetStepPanel(MACRO_TEXT));
            EXPECT_EQ(text->m_text->GetValue(), wxT("Relax now"));
            EXPECT_EQ(text->m_size_spin->GetValue(), 30);
            ClickStepLine(page, 0);
            ExpectEditorOf(page, MACRO_STIMULATOR);
            EXPECT_EQ(page->GetOperationsList()->GetSelection(), MACRO_STIMULATOR);
            auto* stim = static_cast<CmacroStimulatorPanel*>(page->GetStepPanel(MACRO_STIMULATOR));
            EXPECT_EQ(stim->m_stimulator_choice->GetSelection(), 1);
            EXPECT_EQ(stim->m_parameter_choice->GetSelection(), 3);
            EXPECT_DOUBLE_EQ(stim->m_value_spin->GetValue(), 2.5);
            ChooseEntry(stim->m_operation_choice, 1);   // "inc by"
            stim->m_value_spin->SetValue(0.75);
            EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_UPDATE));
            return static_cast<int>(wxID_OK);
        });
        Command(ID_EDIT_MACRO);
    }
    saved = SavedMacros();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].m_steps.size(), 2u);
    EXPECT_EQ(saved[0].m_steps[0], Step(MACRO_STIMULATOR, {1, 3, 1}, {0.75f}));

    // Cancelled, nothing changes.
    {
        CDialogAnswers answers;
        answers.answers.push_back([](wxDialog* dialog) {
            CMacroSetupDialog* page = MacroPageOf(dialog);
            if (!page)
                return static_cast<int>(wxID_CANCEL);
            ClickStepLine(page, 0);
            static_cast<CmacroStimulatorPanel*>(page->GetStepPanel(MACRO_STIMULATOR))->m_value_spin->SetValue(9.0);
            EXPECT_TRUE(ClickPageButton(page, CMacroSetupDialog::ID_UPDATE));
            return static_cast<int>(wxID_CANCEL);
        });
        Command(ID_EDIT_MACRO);
    }
    EXPECT_EQ(SavedMacros()[0].m_steps[0], Step(MACRO_STIMULATOR, {1, 3, 1}, {0.75f}));
}

TEST_F(MacroPageStepPanelsTest, KindOfAStepDecidesItsEditorAndTheMarkStaysThePages)
{
    CMacroObject loop = Step(MACRO_LOOP, {0, 4, 0});
    loop.m_addMark = 1;
    loop.m_markText = wxT("pass");
    auto* page = new CMacroSetupDialog(m_frame);
    page->SetMacros({Macro(L"M", {loop, Step(MACRO_WAIT, {0, 1}, {1.f, 0.f})})});
    ClickStepLine(page, 0);
    ExpectEditorOf(page, MACRO_LOOP);
    auto* panel = static_cast<CMacroLoopPanel*>(page->GetStepPanel(MACRO_LOOP));
    EXPECT_EQ(panel->m_count_spin->GetValue(), 4);
    // The mark is the page's: the panel leaves it, the page stores it.
    CMacroObject stored(MACRO_LOOP);
    page->GetStepSettings(stored);
    EXPECT_EQ(stored, loop);
    ClickStepLine(page, 1);
    ExpectEditorOf(page, MACRO_WAIT);
    stored.Reset(MACRO_WAIT);
    page->GetStepSettings(stored);
    EXPECT_EQ(stored, Step(MACRO_WAIT, {0, 1}, {1.f, 0.f}));
    // A step of no known kind shows no panel and the page's help.
    page->SetStepSettings(Step(-1, {}));
    ExpectEditorOf(page, -1);
    EXPECT_EQ(page->GetHelpPage(), g_macroPageHelp);
    page->Destroy();
}

}   // namespace MacroPageStepPanelsTestFile
