// The macro step panels one by one: a step shown in a panel and stored back
// gives the parameter lists that its kind's table defines, indices that name
// nothing fall back as each panel's rules say, and the controls a step does not
// use are hidden. Expected values are the step tables' own (hand-written here),
// never the panels' output.
#include "Vellograf/document/TempDocumentFixture.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "kymBase/macros/MacroSteps.h"
#include "Vellograf/macros/ChooseEntry.h"
#include "Vellograf/prefs/ColourChoiceAnswer.h"

#include "macros/MacroColorPanel.h"
#include "macros/MacroConditionalPanel.h"
#include "macros/MacroDoutPanel.h"
#include "macros/MacroGeneralPanel.h"
#include "macros/MacroImagePanel.h"
#include "macros/MacroLoopPanel.h"
#include "macros/MacroSheetPanel.h"
#include "macros/MacroStimulatorPanel.h"
#include "macros/MacroTextPanel.h"
#include "macros/MacroVariablePanel.h"
#include "macros/MacroWT1Panel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dirdlg.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <fstream>

namespace MacroStepPanelsTestFile
{

namespace
{
// Copies the texts in display order, so comparing the result pins the number, the order and the
// wording of the entries at once.
std::vector<wxString> Entries(const wxChoice* choice)
{
    std::vector<wxString> entries;
    for (unsigned i = 0; i < choice->GetCount(); ++i)
        entries.push_back(choice->GetString(i));
    return entries;
}

// The step as the panel stores it into a step of the same kind that holds
// something else before (the panel owns its lists: nothing may survive).
template <class Panel>
CMacroObject Stored(Panel* panel, int kind)
{
    // Five ints, two floats and four texts are more than any panel here stores. A list that a
    // panel owns must come back at its own length, and one it does not own still shows 99, 9 or
    // "old" afterwards. That is how the General test sees its floats as {9, 9} and the switch test
    // counts four texts.
    CMacroObject step = Step(kind, {99, 99, 99, 99, 99}, {9.f, 9.f}, {wxT("old"), wxT("old"), wxT("old"), wxT("x")});
    // The mark belongs to the step and not to the panels, so it gets values that differ from an
    // empty mark and must come through GetSettings unchanged.
    step.m_addMark = 1;
    step.m_markText = wxT("mark");
    panel->GetSettings(step);
    // The caller has to pass the kind that fits the panel. GetSettings fills in parameters and
    // must not turn the step into another kind.
    EXPECT_EQ(step.m_kind, kind);
    EXPECT_EQ(step.m_addMark, 1);
    EXPECT_EQ(step.m_markText, wxT("mark"));
    return step;
}

// Panels are created as children of m_frame and go away with it, which is why no test deletes one.
// The document and its folders come from the base fixture, so everything here is set up after it
// and undone before it.
class MacroStepPanelsTest : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because m_doc is used on the next line.
        CTempDocumentFixture::SetUp();
        m_doc->LoadMediaFileLists();
        // A new frame per test, so no panel state crosses from one test to another. Within a test
        // one panel usually serves all rows, and there the carried state is part of what is
        // checked.
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("panels"), wxDefaultPosition, wxSize(900, 600));
        m_frame->Show();
    }
    void TearDown() override
    {
        // Destroy on a top-level window only schedules the deletion. The idle pass after it
        // carries the deletion out, so the panels are gone before the folders and the document
        // are.
        m_frame->Destroy();
        wxTheApp->ProcessIdle();
        // The name lists are the program's: empty again for the tests after.
        wxFileName::Rmdir(m_doc->GetMacroFilePath(), wxPATH_RMDIR_RECURSIVE);
        // Both folders must be gone before the lists are read again, and both paths come from
        // m_doc, so this has to come before the base TearDown.
        wxFileName::Rmdir(m_doc->GetMediaFolderPath(), wxPATH_RMDIR_RECURSIVE);
        m_doc->LoadMediaFileLists();
        CTempDocumentFixture::TearDown();
    }
    // Plain files in a folder of the document, then the lists read again.
    void AddFiles(const wxString& folder, const std::vector<const char*>& names)
    {
        // The full flag creates missing parents and accepts a folder that is already there, so a
        // test need not prepare the document's folders first.
        wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
        for (const char* name : names)
            std::ofstream(wxFileName(folder, wxString::FromUTF8(name)).GetFullPath().utf8_string()) << "x\n";
        // Without this the new names would not be in the program's lists. A panel that already
        // exists picks them up with its next SetSettings, as the stimulator, image and sheet tests
        // rely on.
        m_doc->LoadMediaFileLists();
    }

    wxFrame* m_frame = nullptr;
};
}   // namespace

// One panel takes all rows in order, and a step with fewer parameters leaves the missing ones as
// the previous row set them. The rows therefore cannot be reordered or removed singly: "shot" is
// still stored by the window rows because the screenshot row put it there.
TEST_F(MacroStepPanelsTest, GeneralPanelShowsTheFieldsOfEachCommandAndStoresTwoIntsAndOneText)
{
    auto* panel = new CMacroGeneralPanel(m_frame, wxID_ANY);
    // Two views make index 1 the last valid one for the view command; the row with index 5 then
    // has to end with no selection, -1.
    panel->m_view_names.Add(wxT("Heart"));
    panel->m_view_names.Add(wxT("Lungs"));
    struct SRow
    {
        const char* name;
        CMacroObject step;
        int command, option;      // shown selections
        // Expected visibility in the order label, text field, option choice, browse button.
        bool label, text, options, browse;
        // The stored int list, always command then option. The option is stored even when its
        // choice is hidden, so "start recording" gives {0, 3} with the 3 left from the row before.
        std::vector<int32_t> ints;
        const wchar_t* file;
    };
    const SRow rows[] = {
        {"save file, parameter 1 appended", Step(0, {2, 3}, {}, {wxT("run")}), 2, 3, true, true, true, false, {2, 3},
         L"run"},
        {"start recording keeps the text", Step(0, {0}), 0, 3, false, false, false, false, {0, 3}, L"run"},
        {"command 12 is Start Recording", Step(0, {12, 0}, {}, {wxT("a")}), 0, 0, false, false, false, false, {0, 0},
         L"a"},
        {"negative command", Step(0, {-1}), 0, 0, false, false, false, false, {0, 0}, L"a"},
        {"open file", Step(0, {4}, {}, {wxT("/data/x.kymx")}), 4, 0, true, true, false, false, {4, 0},
         L"/data/x.kymx"},
        {"file directory", Step(0, {5}, {}, {wxT("/data")}), 5, 0, false, true, false, true, {5, 0}, L"/data"},
        {"pump speed without the label", Step(0, {9}, {}, {wxT("120")}), 9, 0, false, true, false, false, {9, 0},
         L"120"},
        {"screenshot with the date", Step(0, {8, 2}, {}, {wxT("shot")}), 8, 2, true, true, true, false, {8, 2},
         L"shot"},
        {"window XY", Step(0, {11, 2}), 11, 2, false, false, true, false, {11, 2}, L"shot"},
        {"second view", Step(0, {10, 1}), 10, 1, false, false, true, false, {10, 1}, L"shot"},
        {"view beyond the list", Step(0, {10, 5}), 10, -1, false, false, true, false, {10, -1}, L"shot"},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        // An unknown command falls back to 0: both 12, one past the last of the twelve commands,
        // and -1 select entry 0. An unknown option is treated differently and becomes -1.
        panel->SetSettings(row.step);
        EXPECT_EQ(panel->m_action_choice->GetSelection(), row.command);
        EXPECT_EQ(panel->m_file_label->IsShown(), row.label);
        EXPECT_EQ(panel->m_file_text->IsShown(), row.text);
        EXPECT_EQ(panel->m_option_choice->IsShown(), row.options);
        EXPECT_EQ(panel->m_browse_button->IsShown(), row.browse);
        // The selection is compared where the choice is visible. For a hidden one the stored ints
        // below still show which option was kept.
        if (row.options)
            EXPECT_EQ(panel->m_option_choice->GetSelection(), row.option);
        const CMacroObject stored = Stored(panel, MACRO_GENERAL);
        EXPECT_EQ(stored.m_intParams, row.ints);
        // A list of exactly one text: the four old ones must be replaced, not have their first
        // entry overwritten.
        EXPECT_EQ(stored.m_stringParams, std::vector<wxString>{row.file});
        EXPECT_EQ(stored.m_floatParams, (std::vector<float>{9.f, 9.f})) << "floats are not the panel's";
    }

    // The lists the option choice is filled with, by command.
    panel->SetSettings(Step(0, {2, 0}));
    // The order ties the stored number to its meaning: the first row's option 3 is "Append
    // Parameter1", counted from zero.
    EXPECT_EQ(Entries(panel->m_option_choice),
              (std::vector<wxString>{wxT("Append nothing"), wxT("Increment"), wxT("Append Date"),
                                     wxT("Append Parameter1"), wxT("Append Parameter2"), wxT("Append Parameter3"),
                                     wxT("Append Parameter4")}));
    panel->SetSettings(Step(0, {11, 0}));
    // The same choice control serves several commands, so its entries must be replaced when the
    // command changes. Leftovers of the seven suffixes would fail here.
    EXPECT_EQ(Entries(panel->m_option_choice), (std::vector<wxString>{wxT("Main Window"), wxT("Analysis Window"),
                                                                      wxT("XY Window"), wxT("FFT Window")}));
    panel->SetSettings(Step(0, {10, 0}));
    // These are the names added to the panel at the top of the test, in the order they were added.
    EXPECT_EQ(Entries(panel->m_option_choice), (std::vector<wxString>{wxT("Heart"), wxT("Lungs")}));

    // Choosing Save File refills the suffixes without a selection: -1 stored.
    panel->SetSettings(Step(0, {4}));
    // From here on the command changes through the choice and not through SetSettings, so the
    // panel's own reaction has to refill the options and update what is visible.
    ChooseEntry(panel->m_action_choice, 2);
    EXPECT_TRUE(panel->m_option_choice->IsShown());
    EXPECT_EQ(Stored(panel, MACRO_GENERAL).m_intParams, (std::vector<int32_t>{2, -1}));
    // Switching on to Open File hides the suffix but keeps it, and stores it.
    ChooseEntry(panel->m_option_choice, 1);
    // The suffix index 1 chosen just before must outlive the switch, although Open File does not
    // show it.
    ChooseEntry(panel->m_action_choice, 4);
    EXPECT_FALSE(panel->m_option_choice->IsShown());
    EXPECT_EQ(Stored(panel, MACRO_GENERAL).m_intParams, (std::vector<int32_t>{4, 1}));
    // The command labels, the eighth being "Save Screenshot".
    EXPECT_EQ(panel->m_action_choice->GetCount(), 12u);
    // Index 8 counted from zero, the same 8 that the screenshot row has as its first int.
    EXPECT_EQ(panel->m_action_choice->GetString(8), wxT("Save Screenshot"));
    // Ids are compared as plain numbers, so a renumbering in the panel shows up here even if its
    // code stays consistent in itself.
    EXPECT_EQ(panel->m_action_choice->GetId(), 10016);
    EXPECT_EQ(panel->m_browse_button->GetId(), 10020);
}

// Both panels keep two masks, on first and off second, where bit n stands for box n. The digital
// panel has 8 boxes per mask and the gas panel 32, so the gas masks use the whole int32 including
// its sign bit.
TEST_F(MacroStepPanelsTest, SwitchPanelsTickBitNForOutputNAndStoreBothMasks)
{
    auto* dout = new CMacroDoutPanel(m_frame, wxID_ANY);
    auto* gas = new CMacroWT1Panel(m_frame, wxID_ANY);
    // Bits by hand: 5 = outputs 0 and 2, 160 = 32 + 128 = outputs 5 and 7.
    struct SRow
    {
        const char* name;
        std::vector<int32_t> ints;
        // Box numbers, not masks: {0, 2} is what the mask 5 = 1 + 4 must tick.
        std::vector<int> on, off;   // ticked boxes
        std::vector<int32_t> stored;
    };
    // Row order matters for "one int": the previous row ticked all eight on boxes, and an
    // incomplete step must not touch them. Had the 3 been taken, boxes 0 and 1 alone would be
    // ticked and 3 stored, not 255. The value 256 is bit 8, one past the last box, so it ticks
    // nothing and comes back as 0. An output in both masks stays in both; the panel does not
    // resolve the conflict.
    const SRow dout_rows[] = {
        {"5 and 160", {5, 160}, {0, 2}, {5, 7}, {5, 160}},
        {"bit 8 counts for nothing", {256, 0}, {}, {}, {0, 0}},
        {"all on, none off", {255, 0}, {0, 1, 2, 3, 4, 5, 6, 7}, {}, {255, 0}},
        {"one int leaves the boxes", {3}, {0, 1, 2, 3, 4, 5, 6, 7}, {}, {255, 0}},
        {"an output in both masks", {16, 16}, {4}, {4}, {16, 16}},
    };
    for (const SRow& row : dout_rows)
    {
        SCOPED_TRACE(row.name);
        dout->SetSettings(Step(MACRO_DIGITAL_OUTPUT, row.ints));
        for (int n = 0; n < 8; ++n)
        {
            // The count is 1 when box n is listed and 0 otherwise, so the comparison gives the
            // expected tick as a bool. Boxes that are not listed are thereby checked to be clear.
            EXPECT_EQ(dout->m_on_boxes[n]->GetValue(), std::count(row.on.begin(), row.on.end(), n) == 1) << n;
            EXPECT_EQ(dout->m_off_boxes[n]->GetValue(), std::count(row.off.begin(), row.off.end(), n) == 1) << n;
        }
        const CMacroObject stored = Stored(dout, MACRO_DIGITAL_OUTPUT);
        EXPECT_EQ(stored.m_intParams, row.stored);
        EXPECT_EQ(stored.m_stringParams.size(), 4u) << "texts are not the panel's";
    }
    for (int n = 0; n < 8; ++n)
    {
        EXPECT_EQ(dout->m_on_boxes[n]->GetId(), 10025 + n);
        // The off ids follow directly on the eight on ids: 10025 + 8 = 10033.
        EXPECT_EQ(dout->m_off_boxes[n]->GetId(), 10033 + n);
    }

    // Gas ports: box 8 x (unit - 1) + port; unit 2 port 3 is bit 11 (2048).
    const SRow gas_rows[] = {
        {"unit 1 port 0 on, unit 4 port 7 off", {1, INT32_MIN}, {0}, {31}, {1, INT32_MIN}},
        {"unit 2 port 3 on", {2048, 0}, {11}, {}, {2048, 0}},
        {"every port", {-1, -1}, {}, {}, {-1, -1}},
    };
    for (const SRow& row : gas_rows)
    {
        SCOPED_TRACE(row.name);
        // INT32_MIN has bit 31 alone set, which is box 8 x (4 - 1) + 7 = 31, the last port of the
        // last unit. It goes through the sign bit, so building the mask must not lose or spread
        // it.
        gas->SetSettings(Step(MACRO_GAS_SWITCHER, row.ints));
        // -1 has all 32 bits set. That row leaves its box lists empty instead of naming every box,
        // so the ticks are skipped and the stored masks alone are checked.
        if (row.ints[0] != -1)
            for (int i = 0; i < 32; ++i)
            {
                EXPECT_EQ(gas->m_on_boxes[i]->GetValue(), std::count(row.on.begin(), row.on.end(), i) == 1) << i;
                EXPECT_EQ(gas->m_off_boxes[i]->GetValue(), std::count(row.off.begin(), row.off.end(), i) == 1) << i;
            }
        EXPECT_EQ(Stored(gas, MACRO_GAS_SWITCHER).m_intParams, row.stored);
    }
    EXPECT_EQ(gas->m_on_boxes[11]->GetId(), 10025 + 11);
    // The off ids start at 10058 here and not at 10033, because the 32 on boxes take the ids from
    // 10025 to 10056.
    EXPECT_EQ(gas->m_off_boxes[31]->GetId(), 10058 + 31);
    // The user ticks a box: its bit goes into the mask.
    gas->SetSettings(Step(MACRO_GAS_SWITCHER, {0, 0}));
    // SetValue sends no event, so the bit can reach the mask only if GetSettings reads the boxes
    // themselves when it stores.
    gas->m_on_boxes[8 * 2 + 5]->SetValue(true);   // unit 3, port 5: bit 21
    EXPECT_EQ(Stored(gas, MACRO_GAS_SWITCHER).m_intParams, (std::vector<int32_t>{1 << 21, 0}));
}

// Covers parameters that need a value or nothing at all; the one that needs a file has its own
// test below. The operation choice and the value field appear and disappear together.
TEST_F(MacroStepPanelsTest, StimulatorPanelStoresStimulatorParameterOperationValueAndFile)
{
    // Constructed before the panel, because the stimulator choice is already filled when the
    // panel's constructor returns.
    CStartupStimulatorNames names;
    auto* panel = new CmacroStimulatorPanel(m_frame, wxID_ANY);
    EXPECT_EQ(Entries(panel->m_stimulator_choice),
              (std::vector<wxString>{wxT("Stim 1"), wxT("Stim 2"), wxT("Stim 3"), wxT("Stim 4")}));
    // Twenty entries make 19 the last valid index, so the row with parameter 20 tests the first
    // one outside.
    EXPECT_EQ(panel->m_parameter_choice->GetCount(), 20u);
    EXPECT_EQ(panel->m_parameter_choice->GetString(3), wxT("Pulse Amplitude"));
    EXPECT_EQ(panel->m_operation_choice->GetString(1), wxT("inc by"));
    struct SRow
    {
        const char* name;
        CMacroObject step;
        int stimulator, parameter, operation;
        // The first flag stands for both the operation choice and the value field.
        bool operation_shown, file_shown;
        std::vector<int32_t> ints;
        float value;
        std::vector<wxString> texts;
    };
    // Each of the three indices falls back to 0 by itself: in {5, 12, 4} the 12 is valid and
    // stays. With fewer than three ints none is taken, so {3, 5} gives three zeros, while its
    // float 6 is still used. The NaN row depends on that 6: a value that is no number leaves the
    // field alone, and 6 is stored again. Infinity is a matter of range and is cut to -1000, as
    // 1500 is cut to 1000.
    const SRow rows[] = {
        {"stim 2 pulse amplitude up by 2.5", Step(2, {1, 3, 1}, {2.5f}), 1, 3, 1, true, false, {1, 3, 1}, 2.5f, {}},
        {"fire", Step(2, {0, 0, 0}, {0.f}), 0, 0, 0, false, false, {0, 0, 0}, 0.f, {}},
        {"off keeps the value shown", Step(2, {3, 1, 0}), 3, 1, 0, false, false, {3, 1, 0}, 0.f, {}},
        {"parameter 20 is Fire", Step(2, {0, 20, 2}, {1.f}), 0, 0, 2, false, false, {0, 0, 2}, 1.f, {}},
        {"stimulator 5 of 4 and operation 4 are 0", Step(2, {5, 12, 4}, {-3.f}), 0, 12, 0, true, false,
         {0, 12, 0}, -3.f, {}},
        {"negative indices are 0", Step(2, {-1, -2, -3}, {7.f}), 0, 0, 0, false, false, {0, 0, 0}, 7.f, {}},
        {"1500 is shown and stored as 1000", Step(2, {0, 16, 0}, {1500.f}), 0, 16, 0, true, false, {0, 16, 0},
         1000.f, {}},
        {"column 4 of the sheet", Step(2, {2, 4, 3}, {4.f}), 2, 4, 3, true, false, {2, 4, 3}, 4.f, {}},
        {"two ints: all indices 0", Step(2, {3, 5}, {6.f}), 0, 0, 0, false, false, {0, 0, 0}, 6.f, {}},
        {"a value that is no number", Step(2, {0, 3, 0}, {std::nanf("")}), 0, 3, 0, true, false, {0, 3, 0}, 6.f,
         {}},
        {"an infinite value is limited", Step(2, {0, 3, 0}, {-INFINITY}), 0, 3, 0, true, false, {0, 3, 0}, -1000.f,
         {}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(row.step);
        EXPECT_EQ(panel->m_stimulator_choice->GetSelection(), row.stimulator);
        EXPECT_EQ(panel->m_parameter_choice->GetSelection(), row.parameter);
        EXPECT_EQ(panel->m_operation_choice->GetSelection(), row.operation);
        EXPECT_EQ(panel->m_operation_choice->IsShown(), row.operation_shown);
        EXPECT_EQ(panel->m_value_spin->IsShown(), row.operation_shown);
        EXPECT_EQ(panel->m_file_choice->IsShown(), row.file_shown);
        const CMacroObject stored = Stored(panel, MACRO_STIMULATOR);
        // Operation and value are stored even when hidden: parameter 20 becomes 0, hides the
        // operation, and still stores operation 2.
        EXPECT_EQ(stored.m_intParams, row.ints);
        // Exactly one float must replace the two from before. NaN never equals itself, so a NaN
        // let through would fail this comparison too.
        EXPECT_EQ(stored.m_floatParams, std::vector<float>{row.value});
        // Empty in all rows: without the file parameter the panel has to clear the old texts
        // rather than leave them.
        EXPECT_EQ(stored.m_stringParams, row.texts);
    }
    // Choosing a parameter shows what it needs.
    ChooseEntry(panel->m_parameter_choice, 2);
    // Parameter 2 takes a file in place of an operation and a value, and parameter 11 the reverse.
    // Going from one to the other checks that each set hides again.
    EXPECT_TRUE(panel->m_file_choice->IsShown());
    EXPECT_FALSE(panel->m_value_spin->IsShown());
    ChooseEntry(panel->m_parameter_choice, 11);
    EXPECT_TRUE(panel->m_value_spin->IsShown());
    EXPECT_FALSE(panel->m_file_choice->IsShown());
}

// The panel outlives both parts of the test: first the macro folder has no settings files, then
// some are added and the same panel has to show them.
TEST_F(MacroStepPanelsTest, StimulatorLoadFromFileNamesAFileOfTheMacroFolderOrWarns)
{
    CStartupStimulatorNames names;
    auto* panel = new CmacroStimulatorPanel(m_frame, wxID_ANY);
    {
        // No settings file imported: the placeholder, a warning, no file name.
        CDialogAnswers answers;
        panel->SetSettings(Step(2, {0, 2, 0}, {0.f}, {wxT("a.kymstim")}));
        // The placeholder keeps the choice from being empty. It is not a file, so its text must
        // not end up in the step.
        EXPECT_EQ(Entries(panel->m_file_choice), std::vector<wxString>{wxT("StimFile1")});
        EXPECT_TRUE(panel->m_file_choice->IsShown());
        const CMacroObject stored = Stored(panel, MACRO_STIMULATOR);
        EXPECT_EQ(stored.m_intParams, (std::vector<int32_t>{0, 2, 0}));
        // No text at all, unlike the vanished file further down, which stores one empty text.
        EXPECT_TRUE(stored.m_stringParams.empty());
        // One message for showing and storing together: a panel that warned in both calls would
        // give two.
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], wxT("Warning!!!. No Stimulator files imported."));
        EXPECT_EQ(answers.titles[0], wxT("Message"));
        // Any other parameter stores no file and asks nothing.
        panel->SetSettings(Step(2, {0, 3, 0}, {1.f}));
        EXPECT_TRUE(Stored(panel, MACRO_STIMULATOR).m_stringParams.empty());
        // The count still includes the earlier warning, so an unchanged 1 means that this store
        // raised none.
        EXPECT_EQ(answers.messages.size(), 1u);
    }
    // The sheet is there to be left out: it lies in the same folder, but it is no stimulator
    // settings file.
    AddFiles(m_doc->GetMacroFilePath(), {"slow.kymstim", "fast.kymstim", "sheet.csv"});
    // A fresh recorder, made after the one in the inner block has gone, so the check for no
    // messages at the end covers just the part with files present.
    CDialogAnswers answers;
    panel->SetSettings(Step(2, {1, 2, 0}, {0.f}, {wxT("fast.kymstim")}));
    EXPECT_EQ(panel->m_file_choice->GetCount(), 2u) << "only stimulator settings files";
    // Compared by name and not by index, so the test does not depend on the order in which the
    // folder is listed.
    EXPECT_EQ(panel->m_file_choice->GetStringSelection(), wxT("fast.kymstim"));
    EXPECT_EQ(Stored(panel, MACRO_STIMULATOR).m_stringParams, std::vector<wxString>{wxT("fast.kymstim")});
    // A step without a file shows the first; a file that is gone shows none and stores an empty name.
    panel->SetSettings(Step(2, {1, 2, 0}, {0.f}));
    EXPECT_EQ(panel->m_file_choice->GetSelection(), 0);
    panel->SetSettings(Step(2, {1, 2, 0}, {0.f}, {wxT("gone.kymstim")}));
    EXPECT_EQ(panel->m_file_choice->GetSelection(), wxNOT_FOUND);
    // One empty text takes the place of the old ones, so the lost name is not written back and no
    // other file is put in its stead.
    EXPECT_EQ(Stored(panel, MACRO_STIMULATOR).m_stringParams, std::vector<wxString>{wxString()});
    EXPECT_TRUE(answers.messages.empty());
}

// The ints are source, style, size and angle; the texts are the text, its colour and the
// background colour. Colours live in the panel as colours and become text when stored, which is
// why the spelling can change on the way.
TEST_F(MacroStepPanelsTest, TextPanelStoresSourceStyleSizeAngleTextAndColoursAsText)
{
    auto* panel = new CMacroTextPanel(m_frame, wxID_ANY);
    // The first stored step: the initial values (12 points, black on white).
    const CMacroObject first = Stored(panel, MACRO_TEXT);
    // Stored without any SetSettings before, so these are the values the constructor left in the
    // controls.
    EXPECT_EQ(first.m_intParams, (std::vector<int32_t>{0, 0, 12, 0}));
    EXPECT_EQ(first.m_stringParams, (std::vector<wxString>{wxT(""), wxT("black"), wxT("white")}));
    struct SRow
    {
        const char* name;
        CMacroObject step;
        bool custom_shown;
        std::vector<int32_t> ints;
        std::vector<wxString> texts;
    };
    // The rows build on each other. The empty step resets source and style to 0 but keeps 24, 45,
    // the text and both colours. Three ints count as incomplete: source and style reset again, and
    // the 8 is ignored, so 100 and 360 stay from the limited 500 and 400. A colour with a name in
    // the database is stored by that name, so #FF0000 becomes red and rgb(0, 0, 0) black. An
    // unknown colour name leaves the colour as it was, here red.
    const SRow rows[] = {
        {"bold italic, a colour outside the database",
         Step(4, {0, 3, 24, 45}, {}, {wxT("two\nlines"), wxT("red"), wxT("rgb(12, 34, 56)")}), true, {0, 3, 24, 45},
         {wxT("two\nlines"), wxT("red"), wxT("rgb(12, 34, 56)")}},
        {"a new step keeps text, size, angle and colours", CMacroObject(MACRO_TEXT), true, {0, 0, 24, 45},
         {wxT("two\nlines"), wxT("red"), wxT("rgb(12, 34, 56)")}},
        {"from the sheet", Step(4, {1, 2, 30, 90}, {}, {wxT("sheet"), wxT("blue"), wxT("yellow")}), false,
         {1, 2, 30, 90}, {wxT("sheet"), wxT("blue"), wxT("yellow")}},
        {"size and angle beyond their ranges", Step(4, {0, 1, 500, 400}, {}, {wxT("t"), wxT("#FF0000"),
         wxT("rgb(0, 0, 0)")}), true, {0, 1, 100, 360}, {wxT("t"), wxT("red"), wxT("black")}},
        {"three ints: the style resets, the rest stays", Step(4, {1, 3, 8}), true, {0, 0, 100, 360},
         {wxT("t"), wxT("red"), wxT("black")}},
        {"a style that names nothing", Step(4, {0, 7, 12, 0}, {}, {wxT("t"), wxT("no such colour"), wxT("white")}),
         true, {0, -1, 12, 0}, {wxT("t"), wxT("red"), wxT("white")}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(row.step);
        EXPECT_EQ(panel->m_text->IsShown(), row.custom_shown);
        EXPECT_EQ(panel->m_style_choice->IsShown(), row.custom_shown);
        EXPECT_EQ(panel->m_size_spin->IsShown(), row.custom_shown);
        // Text, style, size and background stand for the controls that belong to custom text; all
        // of them follow the one flag.
        EXPECT_EQ(panel->m_background_button->IsShown(), row.custom_shown);
        // The source choice has to stay visible in both modes, or the user could not get back from
        // the sheet to custom text.
        EXPECT_TRUE(panel->m_source_choice->IsShown());
        const CMacroObject stored = Stored(panel, MACRO_TEXT);
        // Hidden controls are stored as well: the sheet row still gives style 2, size 30 and angle
        // 90.
        EXPECT_EQ(stored.m_intParams, row.ints);
        EXPECT_EQ(stored.m_stringParams, row.texts);
    }
    // The colour outside the database comes back as the same colour.
    panel->SetSettings(Step(4, {0, 0, 12, 0}, {}, {wxT("x"), wxT("rgb(12, 34, 56)"), wxT("white")}));
    // The button's background is where the chosen colour can be seen, so it is compared as a
    // colour and not as text.
    EXPECT_EQ(panel->m_text_colour_button->GetBackgroundColour(), wxColour(12, 34, 56));
    // From Sheet, then Custom: the text and style come back with the step's values.
    panel->SetSettings(Step(4, {1, 1, 20, 10}, {}, {wxT("kept"), wxT("black"), wxT("white")}));
    ChooseEntry(panel->m_source_choice, 0);
    EXPECT_TRUE(panel->m_text->IsShown());
    EXPECT_EQ(panel->m_text->GetValue(), wxT("kept"));
    // The step set style 1, Bold, while the choice was hidden; showing it again must not reset it.
    EXPECT_EQ(panel->m_style_choice->GetSelection(), 1);
    EXPECT_EQ(Entries(panel->m_style_choice),
              (std::vector<wxString>{wxT("Normal"), wxT("Bold"), wxT("Italic"), wxT("Bold Italic")}));
}

// The ints are colour, sheet column and display. Each missing int leaves its control as it is, and
// the three handle bad values differently: the colour falls back to 0, the column is limited, the
// display ends with no selection.
TEST_F(MacroStepPanelsTest, ColorPanelStoresColourColumnAndDisplay)
{
    auto* panel = new CMacroColorPanel(m_frame, wxID_ANY);
    // Initially White on the Monitor, column 1.
    EXPECT_EQ(Stored(panel, MACRO_COLOR).m_intParams, (std::vector<int32_t>{7, 1, 0}));
    struct SRow
    {
        const char* name;
        std::vector<int32_t> ints;
        bool column_shown;
        std::vector<int32_t> stored;
    };
    // Order matters here. {9} is one past the last colour, 8, and gives 0, while column 3 and
    // display 1 remain from the first row. {-1, 5} then changes the column to 5 and keeps display
    // 1. {3, 4} stores display 0 because the red row set it.
    const SRow rows[] = {
        {"sheet column 3 to the device", {8, 3, 1}, true, {8, 3, 1}},
        {"colour 9 is Black, display kept", {9}, false, {0, 3, 1}},
        {"colour -1 is Black", {-1, 5}, false, {0, 5, 1}},
        {"red on the monitor", {6, 2, 0}, false, {6, 2, 0}},
        {"two ints keep the display", {3, 4}, false, {3, 4, 0}},
        {"a display that names nothing", {2, 1, 5}, false, {2, 1, -1}},
        {"column beyond 100", {8, 250, 0}, true, {8, 100, 0}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(Step(MACRO_COLOR, row.ints));
        // The column matters just for entry 8, the colour from the sheet; label and field go
        // together.
        EXPECT_EQ(panel->m_column_label->IsShown(), row.column_shown);
        EXPECT_EQ(panel->m_column_spin->IsShown(), row.column_shown);
        EXPECT_EQ(Stored(panel, MACRO_COLOR).m_intParams, row.stored);
    }
    // The same rule through the choice itself: entry 8 brings the column up, entry 1 takes it
    // away.
    ChooseEntry(panel->m_colour_choice, 8);
    EXPECT_TRUE(panel->m_column_spin->IsShown());
    ChooseEntry(panel->m_colour_choice, 1);
    EXPECT_FALSE(panel->m_column_spin->IsShown());
    EXPECT_EQ(Entries(panel->m_display_choice), (std::vector<wxString>{wxT("Monitor"), wxT("MU-NIVO")}));
}

// The source choice has two fixed entries followed by the media files, so file i of the list sits
// at index i + 2. The step also stores the file's name, and the name wins over the index.
TEST_F(MacroStepPanelsTest, ImagePanelStoresAPatternAColumnOrAMediaFileByName)
{
    auto* panel = new CMacroImagePanel(m_frame, wxID_ANY);
    panel->SetSettings(Step(MACRO_MEDIA, {0}, {}, {wxT("*.jpg")}));
    EXPECT_EQ(Entries(panel->m_source_choice), (std::vector<wxString>{wxT("Wildcard"), wxT("Spreadsheet")}))
        << "no media files: the two sources alone";

    AddFiles(m_doc->GetMediaFolderPath(), {"cat.jpg", "dog.png"});
    // The order is taken from the program's list and not assumed, because the expected indices
    // depend on which file comes first.
    const wxArrayString& media = CVgfDocument::GetMediaFileList();
    ASSERT_EQ(media.size(), 2u);
    const wxString first = media[0], second = media[1];
    struct SRow
    {
        const char* name;
        CMacroObject step;
        bool label_shown, value_shown;
        std::vector<int32_t> ints;
        wxString text;
    };
    // Index 2 with the second file's name gives 3, since the name is looked up and the entry moved
    // to it. A name that is gone leaves index 2 in force, and the file at that place is stored.
    // Index 7 is past the four entries and gives -1; the value field then shows and takes
    // "gone.jpg", which the last row, having no text of its own, stores again.
    const SRow rows[] = {
        {"pattern", Step(6, {0}, {}, {wxT("*.jpg")}), false, true, {0}, wxT("*.jpg")},
        {"sheet column", Step(6, {1}, {}, {wxT("3")}), true, true, {1}, wxT("3")},
        {"second media file", Step(6, {3}, {}, {second}), false, false, {3}, second},
        {"a file found by its name at its new place", Step(6, {2}, {}, {second}), false, false, {3}, second},
        {"a file that is gone keeps the stored entry", Step(6, {2}, {}, {wxT("gone.jpg")}), false, false, {2}, first},
        {"an index beyond the list selects none", Step(6, {7}, {}, {wxT("gone.jpg")}), false, true, {-1},
         wxT("gone.jpg")},
        {"no text leaves the value", Step(6, {0}), false, true, {0}, wxT("gone.jpg")},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(row.step);
        // Two sources and two files, in every row: a SetSettings that added the files again
        // without clearing would count more.
        EXPECT_EQ(panel->m_source_choice->GetCount(), 4u);
        EXPECT_EQ(panel->m_column_label->IsShown(), row.label_shown);
        EXPECT_EQ(panel->m_value_text->IsShown(), row.value_shown);
        const CMacroObject stored = Stored(panel, MACRO_MEDIA);
        EXPECT_EQ(stored.m_intParams, row.ints);
        EXPECT_EQ(stored.m_stringParams, std::vector<wxString>{row.text});
    }
}

// The ints are the mode and one number, which is a row in mode 1 and a column in mode 5. The sheet
// name is stored in every mode, even where its choice is hidden.
TEST_F(MacroStepPanelsTest, SheetPanelStoresModeNumberAndSheetName)
{
    auto* panel = new CMacroSheetPanel(m_frame, wxID_ANY);
    {
        // No sheet imported: "Sheet" alone, stored, with one warning per store.
        CDialogAnswers answers;
        panel->SetSettings(Step(MACRO_SHEET, {2, 1}));
        EXPECT_EQ(Entries(panel->m_sheet_choice), std::vector<wxString>{wxT("Sheet")});
        const CMacroObject stored = Stored(panel, MACRO_SHEET);
        EXPECT_EQ(stored.m_intParams, (std::vector<int32_t>{2, 1}));
        // The placeholder text itself is stored here, whereas the stimulator panel stores nothing
        // in the same situation.
        EXPECT_EQ(stored.m_stringParams, std::vector<wxString>{wxT("Sheet")});
        // Mode 2 does not show the sheet choice, yet storing warns: the missing sheet matters to
        // all modes.
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], wxT("Warning!!!. No Sheet files imported."));
        EXPECT_EQ(answers.titles[0], wxT("Message"));
    }
    // The settings file in the same folder must not be offered as a sheet, which the count of 2
    // below checks.
    AddFiles(m_doc->GetMacroFilePath(), {"words.csv", "colours.csv", "stim.kymstim"});
    CDialogAnswers answers;
    struct SRow
    {
        const char* name;
        CMacroObject step;
        bool sheet_shown, number_shown;
        std::vector<int32_t> ints;
        wxString sheet;
    };
    // The last row needs the one before it: {4} lacks the number, so the mode falls back to 0
    // instead of becoming 4, and the number stays at 100, the limit the 1000 was cut to. A sheet
    // that is gone leaves no selection and is stored as one empty text.
    const SRow rows[] = {
        {"choose a sheet", Step(7, {0, 1}, {}, {wxT("colours.csv")}), true, false, {0, 1}, wxT("colours.csv")},
        {"row 7", Step(7, {1, 7}, {}, {wxT("words.csv")}), false, true, {1, 7}, wxT("words.csv")},
        {"next row", Step(7, {2, 7}, {}, {wxT("words.csv")}), false, false, {2, 7}, wxT("words.csv")},
        {"random, can repeat", Step(7, {3, 1}, {}, {wxT("words.csv")}), false, false, {3, 1}, wxT("words.csv")},
        {"random, no repeat", Step(7, {4, 1}, {}, {wxT("words.csv")}), false, false, {4, 1}, wxT("words.csv")},
        {"mark from column 2", Step(7, {5, 2}, {}, {wxT("words.csv")}), false, true, {5, 2}, wxT("words.csv")},
        {"a sheet no longer imported", Step(7, {0, 1}, {}, {wxT("gone.csv")}), true, false, {0, 1}, wxT("")},
        {"row beyond 100", Step(7, {1, 1000}, {}, {wxT("words.csv")}), false, true, {1, 100}, wxT("words.csv")},
        {"one int: Choose Sheet, number kept", Step(7, {4}, {}, {wxT("words.csv")}), true, false, {0, 100},
         wxT("words.csv")},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(row.step);
        EXPECT_EQ(panel->m_sheet_choice->GetCount(), 2u) << "only the sheets";
        EXPECT_EQ(panel->m_sheet_choice->IsShown(), row.sheet_shown);
        EXPECT_EQ(panel->m_number_spin->IsShown(), row.number_shown);
        const CMacroObject stored = Stored(panel, MACRO_SHEET);
        EXPECT_EQ(stored.m_intParams, row.ints);
        EXPECT_EQ(stored.m_stringParams, std::vector<wxString>{row.sheet});
    }
    // Also covers the row whose sheet is gone: the warning is about having no sheets at all, not
    // about a name that is not found.
    EXPECT_TRUE(answers.messages.empty()) << "sheets are imported: no warning";
}

// The ints are mode, count and upper count, and all three are stored whatever the mode shows.
TEST_F(MacroStepPanelsTest, LoopPanelStoresModeCountAndUpperCount)
{
    auto* panel = new CMacroLoopPanel(m_frame, wxID_ANY);
    struct SRow
    {
        const char* name;
        std::vector<int32_t> ints;
        int mode;
        bool count_shown, between_shown;
        std::vector<int32_t> stored;
    };
    // The 9 of the first row runs through the next three, because none of them has a third int.
    // {1, 0} sets the count to 0, which the step without ints then keeps while its mode goes to 0.
    // Mode 3 is one past the last entry and gives no selection; the count stays visible then and
    // the upper one is hidden, since mode 1 alone hides the count and mode 2 alone shows the upper
    // count.
    const SRow rows[] = {
        {"between 1 and 9", {2, 1, 9}, 2, true, true, {2, 1, 9}},
        {"the closing step the page adds", {1, 0}, 1, false, false, {1, 0, 9}},
        {"a new loop keeps both counts", {}, 0, true, false, {0, 0, 9}},
        {"ten times", {0, 10}, 0, true, false, {0, 10, 9}},
        {"counts beyond 10000", {2, 20000, 12000}, 2, true, true, {2, 10000, 10000}},
        {"a mode that names nothing", {3, 4, 5}, -1, true, false, {-1, 4, 5}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(Step(MACRO_LOOP, row.ints));
        EXPECT_EQ(panel->m_mode_choice->GetSelection(), row.mode);
        EXPECT_EQ(panel->m_count_spin->IsShown(), row.count_shown);
        EXPECT_EQ(panel->m_and_label->IsShown(), row.between_shown);
        EXPECT_EQ(panel->m_upper_spin->IsShown(), row.between_shown);
        EXPECT_EQ(Stored(panel, MACRO_LOOP).m_intParams, row.stored);
    }
    // Both ends through the choice: mode 2 shows the second count, and mode 1 hides even the
    // first.
    ChooseEntry(panel->m_mode_choice, 2);
    EXPECT_TRUE(panel->m_upper_spin->IsShown());
    ChooseEntry(panel->m_mode_choice, 1);
    EXPECT_FALSE(panel->m_count_spin->IsShown());
}

// The ints are parameter, operation and value, taken together or not at all: with fewer than
// three, parameter and value go to 0 and the operation stays.
TEST_F(MacroStepPanelsTest, ParameterPanelStoresParameterOperationAndValue)
{
    auto* panel = new CMacroVariablePanel(m_frame, wxID_ANY);
    EXPECT_EQ(Entries(panel->m_parameter_choice), (std::vector<wxString>{wxT("Parameter1"), wxT("Parameter2"),
                                                                         wxT("Parameter3"), wxT("Parameter4")}));
    EXPECT_EQ(Entries(panel->m_operation_choice),
              (std::vector<wxString>{wxT("equals"), wxT("inc by"), wxT("dec by"), wxT("Column #")}));
    struct SRow
    {
        const char* name;
        std::vector<int32_t> ints;
        std::vector<int32_t> stored;
    };
    // A bad parameter index falls back to 0, a bad operation to -1, and the value is cut to 100000
    // either way from zero. In the row with two ints the operation was already 0 from the row
    // before, so the 2 in that step is seen not to be taken.
    const SRow rows[] = {
        {"parameter 3 down by 7", {2, 2, 7}, {2, 2, 7}},
        {"parameter 4 from column 5", {3, 3, 5}, {3, 3, 5}},
        {"parameter index 4 is Parameter1", {4, 1, -3}, {0, 1, -3}},
        {"parameter index -1 is Parameter1", {-1, 0, 12}, {0, 0, 12}},
        {"two ints: Parameter1 and 0, the operation kept", {3, 2}, {0, 0, 0}},
        {"values beyond the range", {1, 1, 200000}, {1, 1, 100000}},
        {"an operation that names nothing", {1, 9, -200000}, {1, -1, -100000}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(Step(MACRO_PARAMETER, row.ints));
        EXPECT_EQ(Stored(panel, MACRO_PARAMETER).m_intParams, row.stored);
    }
    // Operation 2 is set first so that keeping it can be told from resetting it to 0; parameter
    // and value do go to 0.
    panel->SetSettings(Step(MACRO_PARAMETER, {0, 2, 1}));
    panel->SetSettings(Step(MACRO_PARAMETER, {}));
    EXPECT_EQ(Stored(panel, MACRO_PARAMETER).m_intParams, (std::vector<int32_t>{0, 2, 0}))
        << "the operation chosen last stays";
}

// The ints are mode, parameter, comparison and value. Indices count from zero, so {0, 1, 2, 3}
// reads as If, second parameter, entry 2 which is "<", value 3.
TEST_F(MacroStepPanelsTest, ConditionalPanelStoresModeParameterComparisonAndValue)
{
    auto* panel = new cmacroconditionalpanel(m_frame, wxID_ANY);
    EXPECT_EQ(Entries(panel->m_comparison_choice), (std::vector<wxString>{wxT("="), wxT(">"), wxT("<")}));
    struct SRow
    {
        const char* name;
        std::vector<int32_t> ints;
        bool condition_shown;
        std::vector<int32_t> stored;
    };
    // The condition is taken when all four ints are there. {0, 3} is an If without a full
    // condition, so its 3 is dropped and zeros are stored. With four ints each is judged alone:
    // parameter 4 becomes 0 while comparison 1 and value 2 stay, and comparison 3, past the three
    // entries, becomes -1.
    const SRow rows[] = {
        {"if parameter 2 < 3", {0, 1, 2, 3}, true, {0, 1, 2, 3}},
        {"the closing step the page adds", {1, 0}, false, {1, 0, 0, 0}},
        {"if parameter 4 > -5", {0, 3, 1, -5}, true, {0, 3, 1, -5}},
        {"an If with two ints", {0, 3}, true, {0, 0, 0, 0}},
        {"parameter index 4", {0, 4, 1, 2}, true, {0, 0, 1, 2}},
        {"no ints: If", {}, true, {0, 0, 0, 0}},
        {"a comparison that names nothing", {0, 2, 3, 1}, true, {0, 2, -1, 1}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(Step(MACRO_CONDITIONAL, row.ints));
        EXPECT_EQ(panel->m_parameter_choice->IsShown(), row.condition_shown);
        EXPECT_EQ(panel->m_comparison_choice->IsShown(), row.condition_shown);
        EXPECT_EQ(panel->m_value_spin->IsShown(), row.condition_shown);
        // Four ints are stored for an End If as well, so the two-int closing step {1, 0} comes
        // back longer, filled up with zeros.
        EXPECT_EQ(Stored(panel, MACRO_CONDITIONAL).m_intParams, row.stored);
    }
    // An If shown, then an End If: storing keeps it an End If.
    panel->SetSettings(Step(MACRO_CONDITIONAL, {0, 2, 1, 8}));
    panel->SetSettings(Step(MACRO_CONDITIONAL, {1, 0}));
    // Just the mode is compared; what happens to the rest of a closing step is in the table above.
    EXPECT_EQ(Stored(panel, MACRO_CONDITIONAL).m_intParams[0], 1);
    // Back to If through the choice, where the condition's controls have to reappear.
    ChooseEntry(panel->m_mode_choice, 0);
    EXPECT_TRUE(panel->m_value_spin->IsShown());
}

// The two dialogs the panels open: the directory chooser of File Directory
// and the colour dialog of the Text step's colour buttons; cancelled, both
// leave what was there.
TEST_F(MacroStepPanelsTest, ChosenDirectoryAndColoursGoIntoTheStep)
{
    // Command 5, File Directory, is the one in the General table that shows the browse button.
    auto* general = new CMacroGeneralPanel(m_frame, wxID_ANY);
    general->SetSettings(Step(MACRO_GENERAL, {5}, {}, {wxT("/nowhere")}));
    {
        // The native chooser gives its folder only when a person confirms it:
        // confirmed here without one, it must not empty the field.
        CDialogAnswers answers;
        wxString message;
        // The queued answers are used in order, one per dialog: the first click is cancelled and
        // the second confirmed by the function below.
        answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* chooser = dynamic_cast<wxDirDialog*>(dialog);
            // Any other kind of dialog is cancelled and leaves the message empty, so the
            // comparison of the message below fails instead of the test reaching into the wrong
            // class.
            if (!chooser)
                return static_cast<int>(wxID_CANCEL);
            message = chooser->GetMessage();
            return static_cast<int>(wxID_OK);
        });
        ClickButton(general, CMacroGeneralPanel::ID_BROWSE);
        EXPECT_EQ(general->m_file_text->GetValue(), wxT("/nowhere"));
        ClickButton(general, CMacroGeneralPanel::ID_BROWSE);
        // One title per dialog, so both clicks really opened one. An unchanged field would
        // otherwise prove nothing.
        EXPECT_EQ(answers.titles.size(), 2u);
        EXPECT_EQ(message, wxT("Choose the Default directory"));
    }
    EXPECT_EQ(Stored(general, MACRO_GENERAL).m_stringParams, std::vector<wxString>{wxT("/nowhere")});

    auto* text = new CMacroTextPanel(m_frame, wxID_ANY);
    // Made after the block above has ended, so the first recorder is gone and the count of titles
    // starts again at zero.
    CDialogAnswers answers;
    // The answers match the clicks below in order: text colour, background, then the text colour
    // again, cancelled.
    answers.answers.push_back(PickColour(wxColour(12, 34, 56)));
    answers.answers.push_back(PickColour(wxColour(0, 0, 255)));
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    ClickButton(text, CMacroTextPanel::ID_TEXT_COLOUR);
    ClickButton(text, CMacroTextPanel::ID_BACKGROUND);
    ClickButton(text, CMacroTextPanel::ID_TEXT_COLOUR);
    // The third dialog must have opened, or the unchanged text colour would not show that
    // cancelling keeps it.
    EXPECT_EQ(answers.titles.size(), 3u);
    const CMacroObject stored = Stored(text, MACRO_TEXT);
    // Text 1 is the text colour, still the first pick after the cancelled dialog; it has no name
    // in the database and is stored in rgb form. Text 2 is the background, and (0, 0, 255) does
    // have a name.
    EXPECT_EQ(stored.m_stringParams[1], wxT("rgb(12, 34, 56)"));
    EXPECT_EQ(stored.m_stringParams[2], wxT("blue"));
}

}   // namespace MacroStepPanelsTestFile
