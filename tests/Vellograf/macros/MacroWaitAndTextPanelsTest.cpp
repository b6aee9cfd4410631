// The Wait, Keyboard, Application, Send LSL Message and Message step panels:
// what each shows for a step and what it stores back. Expected lists are the
// step tables' own, written by hand; times by hand from their text forms
// ("01:30" is 1 minute and 30 seconds).
#include "kymBase/macros/MacroSteps.h"
#include "Vellograf/macros/ChooseEntry.h"
#include "support/CommaLocale.h"

#include "macros/MacroApplicationPanel.h"
#include "macros/MacroKeyboardPanel.h"
#include "macros/MacroLSLPanel.h"
#include "macros/MacroMessagePanel.h"
#include "macros/MacroWaitPanel.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace MacroWaitAndTextPanelsTestFile
{
namespace
{
// What a step holds before the panel stores into it: all of it is replaced
// or kept as the panel's table says, and kind and mark are never touched.
CMacroObject Before(int kind)
{
    // Every list is longer than what any of these panels writes: four ints against at most three,
    // three floats against two, three texts against one. A panel that only overwrote the front of
    // a list would leave a tail such as 97, 96 behind, and the comparisons would see it.
    CMacroObject step = Step(kind, {99, 98, 97, 96}, {9.f, 8.f, 7.f}, {wxT("old0"), wxT("old1"), wxT("old2")});
    step.m_addMark = 1;
    step.m_markText = wxT("mark");
    return step;
}

// Runs the panel's GetSettings on a fresh step from Before, so nothing carries over from one call
// to the next and any 99, 9.f or "old0" in the result is a value the panel left alone. The checks
// are EXPECT because a function that returns a value cannot use ASSERT, which returns without one.
template <class Panel>
CMacroObject Stored(Panel* panel, int kind)
{
    CMacroObject step = Before(kind);
    panel->GetSettings(step);
    EXPECT_EQ(step.m_kind, kind);
    EXPECT_EQ(step.m_addMark, 1);
    EXPECT_EQ(step.m_markText, wxT("mark"));
    return step;
}

// Gives each test its own frame. The tests create their panels with new as children of it and
// never delete them, because a wxWidgets parent deletes its children when it goes.
class MacroWaitAndTextPanelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("panels"), wxDefaultPosition, wxSize(900, 400));
        m_frame->Show();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        // Destroy only queues a top-level window for deletion. The idle pass carries it out, so
        // the frame and its panels are gone before the next test starts.
        wxTheApp->ProcessIdle();
    }
    wxFrame* m_frame = nullptr;
};

// Which controls of the Wait panel are visible for one kind of wait. The kind choice itself is not
// listed, since it shows for all of them.
struct SShown
{
    bool value, first, label, second;
    const wchar_t* labelText;   // when the label shows
};
}   // namespace

TEST_F(MacroWaitAndTextPanelsTest, WaitPanelShowsTheFieldsOfEachKindAndStoresTwoIntsTwoTimesNoText)
{
    auto* panel = new CMacroWaitPanel(m_frame, CMacroWaitPanel::ID_PANEL);
    EXPECT_EQ(panel->GetName(), wxT("panel"));
    // As created: "Wait for", value 1, "100 ms" and "1 s".
    EXPECT_EQ(panel->m_kind_choice->GetSelection(), 0);
    EXPECT_EQ(panel->m_value_spin->GetValue(), 1);
    EXPECT_EQ(panel->m_first_time->GetValue(), wxT("100 ms"));
    EXPECT_EQ(panel->m_second_time->GetValue(), wxT("1 s"));
    // The selected index is the number stored as the step's first int, so the count and order of
    // the entries are part of the step format and not just wording.
    EXPECT_EQ(panel->m_kind_choice->GetCount(), 8u);
    EXPECT_EQ(panel->m_kind_choice->GetString(7), wxT("Wait until Recording"));
    // The ids are spelled out as numbers, so renumbering a control makes the test fail here.
    EXPECT_EQ(panel->m_kind_choice->GetId(), 10012);
    EXPECT_EQ(panel->m_value_spin->GetId(), 10016);
    EXPECT_EQ(panel->m_first_time->GetId(), 10013);
    EXPECT_EQ(panel->m_middle_label->GetId(), 10014);
    EXPECT_EQ(panel->m_second_time->GetId(), 10015);

    // Fields by kind, as the kind table lists them.
    const SShown byKind[8] = {
        {false, true, false, false, L""},           {false, true, true, true, L"and"},
        {true, false, true, true, L"Timeout ="},    {true, false, true, true, L"Timeout ="},
        {true, false, true, true, L"Timeout ="},    {true, false, true, true, L"Timeout ="},
        {true, false, true, true, L"Timeout ="},    {false, false, false, false, L""},
    };
    // One step to load, what the controls must show afterwards, and what storing straight away
    // must give. The two sides can differ: 0.9994 s shows as "999 ms" and is stored as 0.999,
    // because the store reads the field's text and not the loaded number.
    struct SRow
    {
        const char* name;
        CMacroObject step;
        // The expected selection and spin value, not the step's own ints: a step with kind 9 is
        // expected as 0, and event number 0 as 1.
        int kind, value;
        const wchar_t *first, *second;   // shown
        std::vector<int32_t> ints;       // stored
        std::vector<float> reals;
    };
    // The rows share one panel and their order matters. "No parameters" and "one int" expect the
    // value 4 and the times 24:00:0 and 999 ms that "a day" left in the fields. The time texts
    // change form with size: milliseconds below 1 s, seconds below 60 s, then colon forms whose
    // last part is not padded, so 3661.5 = 3600 + 60 + 1.5 gives "01:01:1.5". The last row has
    // both floats and texts, and the floats win.
    const SRow rows[] = {
        {"wait for 0.1 s, second time 1 s", Step(1, {0, 1}, {0.1f, 1.f}), 0, 1, L"100 ms", L"1 s", {0, 1}, {0.1f, 1.f}},
        {"between 90 s and an hour", Step(1, {1, 1}, {90.f, 3600.f}), 1, 1, L"01:30", L"01:00:0", {1, 1}, {90.f, 3600.f}},
        {"event 7, timeout 2.5 s", Step(1, {2, 7}, {0.f, 2.5f}), 2, 7, L"0 ms", L"2.5 s", {2, 7}, {0.f, 2.5f}},
        {"parameter 1 equals 0", Step(1, {3, 0}, {1.f, 60.f}), 3, 0, L"1 s", L"01:0", {3, 0}, {1.f, 60.f}},
        {"parameter 4 equals -25", Step(1, {6, -25}, {0.5f, 3661.5f}), 6, -25, L"500 ms", L"01:01:1.5", {6, -25},
         {0.5f, 3661.5f}},
        {"parameter 2 equals 100000", Step(1, {4, 100000}, {59.5f, 3599.f}), 4, 100000, L"59.5 s", L"59:59",
         {4, 100000}, {59.5f, 3599.f}},
        {"an event counts from 1", Step(1, {2, 0}, {0.f, 1.f}), 2, 1, L"0 ms", L"1 s", {2, 1}, {0.f, 1.f}},
        {"recording: hidden fields still stored", Step(1, {7, 3}, {2.f, 5.f}), 7, 3, L"2 s", L"5 s", {7, 3},
         {2.f, 5.f}},
        {"a kind that names none is Wait for", Step(1, {9, 5}, {1.f, 1.f}), 0, 5, L"1 s", L"1 s", {0, 5},
         {1.f, 1.f}},
        {"older step: times as texts", Step(1, {0, 4}, {}, {wxT("2 s"), wxT("5 s")}), 0, 4, L"2 s", L"5 s", {0, 4},
         {2.f, 5.f}},
        {"a day", Step(1, {0, 4}, {86400.f, 0.9994f}), 0, 4, L"24:00:0", L"999 ms", {0, 4}, {86400.f, 0.999f}},
        {"no parameters: Wait for, the rest as before", Step(1, {}), 0, 4, L"24:00:0", L"999 ms", {0, 4},
         {86400.f, 0.999f}},
        {"one int: kind only", Step(1, {1}), 1, 4, L"24:00:0", L"999 ms", {1, 4}, {86400.f, 0.999f}},
        {"four ints, three floats, texts", Step(1, {5, 12, 77, 78}, {3.f, 4.f, 5.f}, {wxT("x"), wxT("y")}), 5, 12,
         L"3 s", L"4 s", {5, 12}, {3.f, 4.f}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(row.step);
        EXPECT_EQ(panel->m_kind_choice->GetSelection(), row.kind);
        EXPECT_EQ(panel->m_value_spin->GetValue(), row.value);
        EXPECT_EQ(panel->m_first_time->GetValue(), wxString(row.first));
        EXPECT_EQ(panel->m_second_time->GetValue(), wxString(row.second));
        // Indexed by the expected kind, which must stay within 0 to 7. Using the step's own first
        // int would run past the table for the row with kind 9.
        const SShown& shown = byKind[row.kind];
        EXPECT_EQ(panel->m_value_spin->IsShown(), shown.value);
        EXPECT_EQ(panel->m_first_time->IsShown(), shown.first);
        EXPECT_EQ(panel->m_middle_label->IsShown(), shown.label);
        EXPECT_EQ(panel->m_second_time->IsShown(), shown.second);
        if (shown.label)
            EXPECT_EQ(panel->m_middle_label->GetLabel(), wxString(shown.labelText));
        EXPECT_TRUE(panel->m_kind_choice->IsShown());
        // Nothing is edited between loading and storing, so this is a plain round trip through the
        // controls. Hidden fields take part too: a recording step shows neither time nor value but
        // still gives back 3, 2 s and 5 s.
        const CMacroObject stored = Stored(panel, MACRO_WAIT);
        EXPECT_EQ(stored.m_intParams, row.ints);
        // Stops the test when the size is wrong, since the next two lines index the vector.
        ASSERT_EQ(stored.m_floatParams.size(), 2u);
        EXPECT_FLOAT_EQ(stored.m_floatParams[0], row.reals[0]);
        EXPECT_FLOAT_EQ(stored.m_floatParams[1], row.reals[1]);
        // The three old texts must be cleared and not kept. Times can also be loaded from texts
        // when a step has no floats, as the "older step" row does.
        EXPECT_TRUE(stored.m_stringParams.empty());
    }
}

TEST_F(MacroWaitAndTextPanelsTest, WaitPanelReadsEveryTimeFormAndTextWithoutDigitsAsZero)
{
    auto* panel = new CMacroWaitPanel(m_frame, wxID_ANY);
    // Entry 1, "between", is the one kind that shows both time fields.
    ChooseEntry(panel->m_kind_choice, 1);
    // A text to type and the seconds it stands for. A bare number counts as seconds, "ms" divides
    // by 1000, and colons count in sixties from the right, so "2:3" is 2 * 60 + 3 = 123. A minus
    // sign is kept.
    struct SRow
    {
        const wchar_t* text;
        double seconds;
    };
    // Seconds by hand: 1:02:03.5 = 3600 + 120 + 3.5.
    const SRow rows[] = {
        {L"01:30", 90},     {L"1:00:00", 3600},  {L"250 ms", 0.25}, {L"2.5 s", 2.5},   {L"abc", 0},
        {L"", 0},           {L"1000 ms", 1},     {L"0.5", 0.5},     {L"2:3", 123},     {L"1:02:03.5", 3723.5},
        {L"12", 12},        {L"  7 s", 7},       {L"ms", 0},        {L"01:0", 60},     {L"-3 s", -3},
        {L"1e300 s", 3.4028234663852886e38},   // the largest float: no time beyond it
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(wxString(row.text).utf8_string());
        // Both fields get the same text, so the two must read it alike.
        panel->m_first_time->SetValue(row.text);
        panel->m_second_time->SetValue(row.text);
        const CMacroObject stored = Stored(panel, MACRO_WAIT);
        ASSERT_EQ(stored.m_floatParams.size(), 2u);
        // The cast is exact for the last row, because the table already holds the largest float as
        // a double and not 1e300, which does not fit a float.
        EXPECT_FLOAT_EQ(stored.m_floatParams[0], static_cast<float>(row.seconds));
        EXPECT_FLOAT_EQ(stored.m_floatParams[1], static_cast<float>(row.seconds));
    }
}

TEST_F(MacroWaitAndTextPanelsTest, WaitTimesAreWrittenAndReadWithAPointUnderACommaLocale)
{
    // Must be a named object made before the panel. An unnamed temporary would end with its own
    // statement, before any time is written or read.
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    auto* panel = new CMacroWaitPanel(m_frame, wxID_ANY);
    panel->SetSettings(Step(MACRO_WAIT, {1, 1}, {1.5f, 90.5f}));
    EXPECT_EQ(panel->m_first_time->GetValue(), wxT("1.5 s"));
    EXPECT_EQ(panel->m_second_time->GetValue(), wxT("01:30.5"));
    // Only the first field is typed over. The second still holds the panel's own "01:30.5", so its
    // check covers reading back what the panel wrote. A reader that followed the locale would stop
    // at the point and give 2 and 90.
    panel->m_first_time->SetValue(wxT("2.25 s"));
    const CMacroObject stored = Stored(panel, MACRO_WAIT);
    ASSERT_EQ(stored.m_floatParams.size(), 2u);
    EXPECT_FLOAT_EQ(stored.m_floatParams[0], 2.25f);
    EXPECT_FLOAT_EQ(stored.m_floatParams[1], 90.5f);
}

TEST_F(MacroWaitAndTextPanelsTest, WaitUntilAParameterEqualsZeroCanBeEntered)
{
    auto* panel = new CMacroWaitPanel(m_frame, wxID_ANY);
    // The user picks "Wait until Parameter3 equals" and types 0, then -7.
    ChooseEntry(panel->m_kind_choice, 5);
    // A new panel starts on "Wait for", where the spin is hidden. This check therefore needs the
    // panel to react to the choice, and a bare SetSelection in wxWidgets sends no event.
    EXPECT_TRUE(panel->m_value_spin->IsShown());
    panel->m_value_spin->SetValue(0);
    EXPECT_EQ(Stored(panel, MACRO_WAIT).m_intParams, (std::vector<int32_t>{5, 0}));
    panel->m_value_spin->SetValue(-7);
    EXPECT_EQ(Stored(panel, MACRO_WAIT).m_intParams, (std::vector<int32_t>{5, -7}));
    // Every parameter entry offers the same controls; only the index differs.
    for (int kind = 3; kind <= 6; ++kind)
    {
        // The parameter kinds share one range that includes negative numbers, so -7 must survive
        // each switch without being clamped.
        ChooseEntry(panel->m_kind_choice, kind);
        EXPECT_EQ(panel->m_value_spin->GetValue(), -7) << kind;
        EXPECT_EQ(Stored(panel, MACRO_WAIT).m_intParams, (std::vector<int32_t>{kind, -7}));
    }
    // An event number counts from 1: switching to the event wait brings 0 up to 1.
    ChooseEntry(panel->m_kind_choice, 2);
    // The spin now has the event range, so setting 0 is raised to 1 and the stored pair is {2, 1}.
    panel->m_value_spin->SetValue(0);
    EXPECT_EQ(Stored(panel, MACRO_WAIT).m_intParams, (std::vector<int32_t>{2, 1}));
    // A fresh panel (event range) shows a parameter step's 0 as 0.
    auto* fresh = new CMacroWaitPanel(m_frame, wxID_ANY);
    // Loading has to apply the kind before the value. In the other order the 0 would meet the
    // event range of the new panel and become 1 before the range is widened.
    fresh->SetSettings(Step(MACRO_WAIT, {3, 0}, {0.f, 10.f}));
    EXPECT_EQ(fresh->m_value_spin->GetValue(), 0);
    EXPECT_EQ(Stored(fresh, MACRO_WAIT).m_intParams, (std::vector<int32_t>{3, 0}));
}

TEST_F(MacroWaitAndTextPanelsTest, KeyboardPanelStoresTheTextAndEnterShiftCtrlAsThreeInts)
{
    auto* panel = new CMacroKeyboardPanel(m_frame, CMacroKeyboardPanel::ID_PANEL);
    // Shift and Ctrl stay hidden, yet they are loaded from the step and stored back like Enter, so
    // a step that has them set does not lose them by passing through the panel.
    EXPECT_FALSE(panel->m_shift_check->IsShown());
    EXPECT_FALSE(panel->m_ctrl_check->IsShown());
    EXPECT_TRUE(panel->m_enter_check->IsShown());
    EXPECT_EQ(panel->m_label->GetLabel(), wxT("Text"));
    EXPECT_EQ(panel->m_text->GetId(), 10111);
    EXPECT_EQ(panel->m_enter_check->GetId(), 10114);
    struct SRow
    {
        const char* name;
        CMacroObject step;
        bool enter, shift, ctrl;
        const wchar_t* text;
        std::vector<int32_t> ints;
    };
    // Again one panel for all rows, in order. In "two ints" Ctrl is still on from the first row
    // and the text "x" comes from the second. Storing writes all three ints even when fewer were
    // loaded, so {0} comes back as {0, 1, 1}, and any non-zero number comes back as 1: {-5, 7, 0}
    // gives {1, 1, 0}.
    const SRow rows[] = {
        {"all three", Step(13, {1, 1, 1}, {}, {wxT("hello")}), true, true, true, L"hello", {1, 1, 1}},
        // One int sets Enter only: Shift and Ctrl keep what they showed.
        {"one int", Step(13, {0}, {}, {wxT("x")}), false, true, true, L"x", {0, 1, 1}},
        {"two ints: enter and shift", Step(13, {1, 0}), true, false, true, L"x", {1, 0, 1}},
        {"nothing: nothing changes", Step(13, {}), true, false, true, L"x", {1, 0, 1}},
        {"any non-zero ticks", Step(13, {-5, 7, 0}, {}, {wxT(" two  spaces ")}), true, true, false,
         L" two  spaces ", {1, 1, 0}},
        {"typed as it stands", Step(13, {0, 0, 0}, {}, {wxT("a; rm -rf ~ && $(x) `y` \"q\"")}), false, false, false,
         L"a; rm -rf ~ && $(x) `y` \"q\"", {0, 0, 0}},
        {"empty text", Step(13, {0, 0, 0}, {}, {wxString()}), false, false, false, L"", {0, 0, 0}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(row.step);
        EXPECT_EQ(panel->m_enter_check->GetValue(), row.enter);
        EXPECT_EQ(panel->m_shift_check->GetValue(), row.shift);
        EXPECT_EQ(panel->m_ctrl_check->GetValue(), row.ctrl);
        EXPECT_EQ(panel->m_text->GetValue(), wxString(row.text));
        const CMacroObject stored = Stored(panel, MACRO_KEYBOARD);
        EXPECT_EQ(stored.m_intParams, row.ints);
        EXPECT_EQ(stored.m_stringParams, std::vector<wxString>{row.text});
        EXPECT_EQ(stored.m_floatParams, (std::vector<float>{9.f, 8.f, 7.f})) << "floats are kept";
    }
}

TEST_F(MacroWaitAndTextPanelsTest, ApplicationAndStreamMessagePanelsStoreOnlyTheirTextAsTyped)
{
    auto* app = new CMacroApplicationPanel(m_frame, CMacroApplicationPanel::ID_PANEL);
    auto* lsl = new CMacroLSLPanel(m_frame, CMacroLSLPanel::ID_PANEL);
    EXPECT_FALSE(app->m_text->IsMultiLine());
    EXPECT_TRUE(lsl->m_text->IsMultiLine());
    EXPECT_EQ(app->m_text->GetId(), 10101);
    EXPECT_EQ(lsl->m_text->GetId(), 10081);
    // The same numbers as in Before. The two must be changed together, or the "untouched" checks
    // below fail.
    const std::vector<int32_t> ints{99, 98, 97, 96};
    const std::vector<float> reals{9.f, 8.f, 7.f};
    // Three texts come back as one, the field's; ints and floats untouched.
    app->SetSettings(Step(12, {}, {}, {wxT("firefox https://example.org/?a=1&b=2"), wxT("b"), wxT("c")}));
    EXPECT_EQ(app->m_text->GetValue(), wxT("firefox https://example.org/?a=1&b=2"));
    CMacroObject stored = Stored(app, MACRO_APP);
    EXPECT_EQ(stored.m_stringParams, std::vector<wxString>{wxT("firefox https://example.org/?a=1&b=2")});
    EXPECT_EQ(stored.m_intParams, ints);
    EXPECT_EQ(stored.m_floatParams, reals);
    // A step without text keeps what the field shows.
    app->SetSettings(Step(12, {}));
    EXPECT_EQ(app->m_text->GetValue(), wxT("firefox https://example.org/?a=1&b=2"));
    app->m_text->SetValue(wxString());
    // An emptied field is stored as one empty text, not as an empty list. The difference matters
    // on loading: a step with no text at all leaves the field as it was.
    EXPECT_EQ(Stored(app, MACRO_APP).m_stringParams, std::vector<wxString>{wxString()});

    // Holds a line break, a blank line, leading spaces and a trailing space, so trimming or
    // joining lines would show.
    const wxString message = wxT("marker start\nsubject 7\n\n  trial=3 ");
    lsl->SetSettings(Step(15, {}, {}, {message, wxT("x"), wxT("y")}));
    stored = Stored(lsl, MACRO_LSL_MESSAGE);
    EXPECT_EQ(stored.m_stringParams, std::vector<wxString>{message});
    EXPECT_EQ(stored.m_intParams, ints);
    EXPECT_EQ(stored.m_floatParams, reals);
}

TEST_F(MacroWaitAndTextPanelsTest, MessagePanelStoresFormatWaitAndTheMessageWithItsLineBreaks)
{
    auto* panel = new CMacroMessagePanel(m_frame, CMacroMessagePanel::ID_PANEL);
    EXPECT_EQ(panel->m_format_choice->GetCount(), 2u);
    EXPECT_EQ(panel->m_format_choice->GetString(1), wxT("HTML"));
    EXPECT_EQ(panel->m_format_choice->GetSelection(), 0);
    EXPECT_FALSE(panel->m_wait_check->GetValue());
    EXPECT_TRUE(panel->m_text->IsMultiLine());
    EXPECT_EQ(panel->m_format_choice->GetId(), 10080);
    EXPECT_EQ(panel->m_wait_check->GetId(), 10082);
    struct SRow
    {
        const char* name;
        CMacroObject step;
        int format;
        bool wait;
        const wchar_t* text;
        std::vector<int32_t> ints;
    };
    // The rows build on each other here too. A single int is ignored as a whole: {0} does not even
    // move the choice back to Text, unlike the Keyboard panel, where one int sets Enter. In the
    // last row format 4 falls back to 0 and the wait value 2 is stored as 1, while its empty text
    // clears the field.
    const SRow rows[] = {
        {"HTML, waiting", Step(10, {1, 1}, {}, {wxT("<b>Rest</b>\n<i>now</i>")}), 1, true, L"<b>Rest</b>\n<i>now</i>",
         {1, 1}},
        {"one int keeps choice and switch", Step(10, {0}, {}, {wxT("two\nlines")}), 1, true, L"two\nlines", {1, 1}},
        {"text, not waiting", Step(10, {0, 0}), 0, false, L"two\nlines", {0, 0}},
        {"a format that names none is Text", Step(10, {4, 2}, {}, {wxString()}), 0, true, L"", {0, 1}},
    };
    for (const SRow& row : rows)
    {
        SCOPED_TRACE(row.name);
        panel->SetSettings(row.step);
        EXPECT_EQ(panel->m_format_choice->GetSelection(), row.format);
        EXPECT_EQ(panel->m_wait_check->GetValue(), row.wait);
        EXPECT_EQ(panel->m_text->GetValue(), wxString(row.text));
        const CMacroObject stored = Stored(panel, MACRO_MESSAGE);
        EXPECT_EQ(stored.m_intParams, row.ints);
        EXPECT_EQ(stored.m_stringParams, std::vector<wxString>{row.text});
        EXPECT_EQ(stored.m_floatParams, (std::vector<float>{9.f, 8.f, 7.f})) << "floats are kept";
    }
}

TEST_F(MacroWaitAndTextPanelsTest, PanelsAreKnownToTheToolkitByName)
{
    for (const char* name : {"CMacroWaitPanel", "CMacroKeyboardPanel", "CMacroApplicationPanel", "CMacroLSLPanel",
                             "CMacroMessagePanel"})
    {
        SCOPED_TRACE(name);
        // Looks the name up in the wxWidgets class table and builds the object with its default
        // constructor. The result is null when no class is registered under that name.
        wxObject* made = wxCreateDynamicObject(wxString::FromUTF8(name));
        ASSERT_NE(made, nullptr);
        auto* panel = dynamic_cast<wxPanel*>(made);
        ASSERT_NE(panel, nullptr);
        // Deleted by hand because the object has no parent, so the frame's teardown would not free
        // it.
        delete panel;   // never created as a window
    }
}
}   // namespace MacroWaitAndTextPanelsTestFile
