// The macro page with its step panels, opened from the frame's Macro command:
// choosing a kind that has a panel shows that panel instead of the raw fields,
// the values set in it go into the saved macro, and a step selected again shows
// them in its panel; a kind without a panel keeps the raw fields.
#include "Vellograf/frame/DialogAnswers.h"
#include "Vellograf/frame/ScriptedFrameFixture.h"
#include "kymBase/macros/MacroSteps.h"
#include "Vellograf/macros/ChooseEntry.h"

#include "datamodule/DataModule.h"
#include "frame/FrameIds.h"
#include "macros/MacroEditDialog.h"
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
// The user clicks line `index` of the step list.
void ClickStep(CMacroEditDialog* page, int index)
{
    wxListBox* list = page->GetStepList();
    list->SetSelection(index);
    wxCommandEvent event(wxEVT_LISTBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(index);
    list->ProcessWindowEvent(event);
}

// Only the panel of the kind is shown, and the raw fields only for a kind without one.
void ExpectEditorOf(CMacroEditDialog* page, int kind)
{
    for (int k = 0; k < MACRO_KIND_COUNT; ++k)
        if (wxPanel* panel = page->GetStepPanel(k))
            EXPECT_EQ(panel->IsShown(), k == kind) << "panel of kind " << k;
    EXPECT_EQ(page->GetIntegersText()->IsShown(), page->GetStepPanel(kind) == nullptr);
    EXPECT_EQ(page->GetTextsText()->IsShown(), page->GetStepPanel(kind) == nullptr);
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
        answers.answers.push_back([](wxDialog* dialog) {
            auto* page = dynamic_cast<CMacroEditDialog*>(dialog);
            if (!page)
                return static_cast<int>(wxID_CANCEL);
            // The page opens on the General panel.
            ExpectEditorOf(page, MACRO_GENERAL);
            page->AddMacro(wxT("Experiment"));
            ChooseEntry(page->GetKindChoice(), MACRO_STIMULATOR);
            ExpectEditorOf(page, MACRO_STIMULATOR);
            auto* stim = static_cast<CmacroStimulatorPanel*>(page->GetStepPanel(MACRO_STIMULATOR));
            ChooseEntry(stim->m_stimulator_choice, 1);
            ChooseEntry(stim->m_parameter_choice, 3);   // "Pulse Amplitude"
            EXPECT_TRUE(stim->m_value_spin->IsShown());
            stim->m_value_spin->SetValue(2.5);
            page->AddStepFromFields();

            ChooseEntry(page->GetKindChoice(), MACRO_TEXT);
            ExpectEditorOf(page, MACRO_TEXT);
            auto* text = static_cast<CMacroTextPanel*>(page->GetStepPanel(MACRO_TEXT));
            text->m_text->SetValue(wxT("Relax now"));
            text->m_size_spin->SetValue(30);
            page->AddStepFromFields();

            // A kind without a panel is edited in the raw fields.
            ChooseEntry(page->GetKindChoice(), MACRO_MESSAGE);
            ExpectEditorOf(page, MACRO_MESSAGE);
            EXPECT_EQ(page->GetStepList()->GetCount(), 2u);
            return static_cast<int>(wxID_OK);
        });
        Command(ID_EDIT_MACRO);
        ASSERT_EQ(answers.titles.size(), 1u);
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
            auto* page = dynamic_cast<CMacroEditDialog*>(dialog);
            if (!page)
                return static_cast<int>(wxID_CANCEL);
            EXPECT_EQ(page->GetStepList()->GetCount(), 2u);
            ClickStep(page, 1);
            ExpectEditorOf(page, MACRO_TEXT);
            auto* text = static_cast<CMacroTextPanel*>(page->GetStepPanel(MACRO_TEXT));
            EXPECT_EQ(text->m_text->GetValue(), wxT("Relax now"));
            EXPECT_EQ(text->m_size_spin->GetValue(), 30);
            ClickStep(page, 0);
            ExpectEditorOf(page, MACRO_STIMULATOR);
            EXPECT_EQ(page->GetKindChoice()->GetSelection(), MACRO_STIMULATOR);
            auto* stim = static_cast<CmacroStimulatorPanel*>(page->GetStepPanel(MACRO_STIMULATOR));
            EXPECT_EQ(stim->m_stimulator_choice->GetSelection(), 1);
            EXPECT_EQ(stim->m_parameter_choice->GetSelection(), 3);
            EXPECT_DOUBLE_EQ(stim->m_value_spin->GetValue(), 2.5);
            ChooseEntry(stim->m_operation_choice, 1);   // "inc by"
            stim->m_value_spin->SetValue(0.75);
            page->ReplaceStepFromFields();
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
            auto* page = dynamic_cast<CMacroEditDialog*>(dialog);
            if (!page)
                return static_cast<int>(wxID_CANCEL);
            ClickStep(page, 0);
            static_cast<CmacroStimulatorPanel*>(page->GetStepPanel(MACRO_STIMULATOR))->m_value_spin->SetValue(9.0);
            page->ReplaceStepFromFields();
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
    CMacroEditDialog page(m_frame, {Macro(L"M", {loop, Step(MACRO_WAIT, {0, 0}, {1.f, 0.f})})});
    ClickStep(&page, 0);
    ExpectEditorOf(&page, MACRO_LOOP);
    auto* panel = static_cast<CMacroLoopPanel*>(page.GetStepPanel(MACRO_LOOP));
    EXPECT_EQ(panel->m_count_spin->GetValue(), 4);
    // The mark is the page's: the panel leaves it, the page stores it.
    EXPECT_EQ(page.GetStepFromFields(), loop);
    ClickStep(&page, 1);
    ExpectEditorOf(&page, MACRO_WAIT);
    EXPECT_EQ(page.GetStepFromFields(), Step(MACRO_WAIT, {0, 0}, {1.f, 0.f}));
    // A step of no known kind is shown as a General step.
    page.SetStepFields(Step(-1, {}));
    ExpectEditorOf(&page, MACRO_GENERAL);
}

}   // namespace MacroPageStepPanelsTestFile
