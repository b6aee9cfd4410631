// The one-line step descriptions of the macro page: the texts of every kind and
// sub-kind (the English texts, by hand from the pieces each line is made of),
// the older Wait steps and out-of-range indices that describing repairs in the
// step, and indices from files that name nothing.
#include "macros/MacroObject.h"

#include "kymBase/macros/MacroSteps.h"

#include <gtest/gtest.h>

#include <climits>
#include <limits>

namespace MacroDescriptionTestFile
{

// A step with too few parameters for its sub-kind can fall back to the bare prefix, such as
// "Wait:" for {2} without an event number. A sub-kind that has no text does the same, while a kind
// outside the table, -1 or 16, gives an empty line.
TEST(MacroDescription, EveryKindAndSubKind)
{
    // Named, so that it lives until the test ends. The stimulator rows expect names counted from
    // 1, such as "Stim 2" for index 1.
    const CStartupStimulatorNames names;
    // Times change form with their size: 0.25 s reads 250 ms, 1.5 stays in seconds and 90.5
    // becomes 01:30.5. Bit masks show their low eight bits, highest first: 261 is 256 + 5 and
    // reads 00000101, 0x1FF reads 11111111, and INT32_MIN, with bit 31 alone set, reads 00000000.
    const struct
    {
        // Some parameters are shown with an offset. Save File options 3 and 6 read Parameter 1 and
        // 4, and so do wait modes 3 and 6. View, parameter and stimulator indices are shown plus
        // 1, but the column numbers of colour and sheet steps are shown as they are.
        CMacroObject step;
        // An angle of 0 is left out of a Text line, while 45 is shown. Style 3 reads Bold Italic
        // and style 9 leaves its place empty. Floats have six significant digits, so 1234567 reads
        // 1.23457e+06.
        const wchar_t* text;
    } cases[] = {
        {Step(MACRO_GENERAL, {0}), L"General:  Start Recording"},
        {Step(MACRO_GENERAL, {1}), L"General:  Stop Recording"},
        {Step(MACRO_GENERAL, {3}), L"General: New File"},
        {Step(MACRO_GENERAL, {2, 3}, {}, {L"run"}), L"General:  Save File: run : Append Parameter 1"},
        {Step(MACRO_GENERAL, {2, 6}, {}, {L"run"}), L"General:  Save File: run : Append Parameter 4"},
        {Step(MACRO_GENERAL, {2, 0}, {}, {L"run"}), L"General:  Save File: run"},
        {Step(MACRO_GENERAL, {2, 1}, {}, {L"run"}), L"General:  Save File: run : Increment"},
        {Step(MACRO_GENERAL, {2, 3}), L"General:  Save File: "},
        {Step(MACRO_GENERAL, {4}, {}, {L"/data/a.kymdata"}), L"General: Open File: /data/a.kymdata"},
        {Step(MACRO_GENERAL, {5}, {}, {L"/data"}), L"General: File Directory: /data"},
        {Step(MACRO_GENERAL, {6}), L"General: Resume Previously Running Macro"},
        {Step(MACRO_GENERAL, {7}), L"General: Mark Record:"},
        {Step(MACRO_GENERAL, {8, 2}, {}, {L"shot"}), L"General: Save Screen Image: shot : DateTime"},
        {Step(MACRO_GENERAL, {9}, {}, {L"250"}), L"General: Set Pump Speed: 250"},
        {Step(MACRO_GENERAL, {10, 0}), L"General: Set View #1"},
        {Step(MACRO_GENERAL, {10}), L"General: "},
        {Step(MACRO_GENERAL, {11, 1}), L"General: Set Window:Analysis Window"},
        {Step(MACRO_GENERAL, {11, 4}), L"General: "},
        {Step(MACRO_GENERAL, {}), L"General: "},
        {Step(MACRO_WAIT, {0, 0}, {1.5f, 0}), L"Wait for:1.5 s"},
        {Step(MACRO_WAIT, {1, 0}, {0.25f, 90.5f}), L"Wait between:250 ms and 01:30.5"},
        {Step(MACRO_WAIT, {2, 3}, {0, 30}), L"Wait for Event: 3: Timeout30 s: "},
        {Step(MACRO_WAIT, {2}, {0, 30}), L"Wait:"},
        {Step(MACRO_WAIT, {3, 12}, {0, 5}), L"Wait until Parameter 1 equals: 12"},
        {Step(MACRO_WAIT, {6, -1}, {0, 5}), L"Wait until Parameter 4 equals: -1"},
        {Step(MACRO_WAIT, {7, 0}, {0, 0}), L"Wait until Recording"},
        {Step(MACRO_WAIT, {8, 0}, {0, 0}), L"Wait:"},
        {Step(MACRO_WAIT, {0}, {5}), L"Wait:"},
        {Step(MACRO_WAIT, {0}, {}, {L"12.5"}), L"Wait:"},
        {Step(MACRO_STIMULATOR, {1, 3, 1}, {0.5f}), L"Stim 2: Pulse Amplitude: inc by: 0.5"},
        {Step(MACRO_STIMULATOR, {0, 2, 0}, {}, {L"a.kymstim"}), L"Stim 1: Load from File: Load: a.kymstim"},
        {Step(MACRO_STIMULATOR, {31, 1, 0}), L"Stim 32: Off: "},
        {Step(MACRO_STIMULATOR, {0, 12, 3}, {1234567.0f}), L"Stim 1: Pulse Frequency: Column #: 1.23457e+06"},
        {Step(MACRO_STIMULATOR, {0, 3}), L"Stimulator:"},
        {Step(MACRO_DIGITAL_OUTPUT, {5, 2}), L"Digital Output: On:00000101; Off:00000010"},
        {Step(MACRO_DIGITAL_OUTPUT, {261, 0}), L"Digital Output: On:00000101; Off:00000000"},
        {Step(MACRO_DIGITAL_OUTPUT, {5}), L"Digital Output: "},
        {Step(MACRO_GAS_SWITCHER, {0x1FF, INT32_MIN}), L"Gas Port Switcher: On:11111111; Off:00000000"},
        {Step(MACRO_TEXT, {0, 3, 12, 0}, {}, {L"Hi", L"red", L"white"}),
         L"Text: Hi: Bold Italic, size:12 , Color:red, Background:white"},
        {Step(MACRO_TEXT, {0, 3, 12, 45}, {}, {L"Hi", L"red", L"white"}),
         L"Text: Hi: Bold Italic, size:12 , Angle:45, Color:red, Background:white"},
        {Step(MACRO_TEXT, {0, 9, 20, 0}, {}, {L"Hi", L"rgb(1, 2, 3)", L""}),
         L"Text: Hi: , size:20 , Color:rgb(1, 2, 3), Background:"},
        {Step(MACRO_TEXT, {1, 0, 12, 0}), L"Text:From Spreadsheet"},
        {Step(MACRO_TEXT, {0, 0, 12, 0}, {}, {L"Hi", L"red"}), L"Text: "},
        {Step(MACRO_TEXT, {0, 0, 12}), L"Text: "},
        {Step(MACRO_COLOR, {8, 2, 0}), L"Color: Spreadsheet: Column 2: Display on: Monitor"},
        {Step(MACRO_COLOR, {6}), L"Color: Red"},
        {Step(MACRO_COLOR, {1, 0, 1}), L"Color: Blue: Display on: MU-NIVO"},
        {Step(MACRO_COLOR, {9}), L"Color: "},
        {Step(MACRO_MEDIA, {0}, {}, {L"*.jpg"}), L"Media: Wildcard: *.jpg"},
        {Step(MACRO_MEDIA, {1}, {}, {L"3"}), L"Media: SpreadSheet: Column: 3"},
        {Step(MACRO_MEDIA, {100}, {}, {L"clip.png"}), L"clip.png"},
        {Step(MACRO_MEDIA, {0}), L"Media: "},
        {Step(MACRO_SHEET, {0, 0}, {}, {L"words.csv"}), L"SpreadSheet: Select: words.csv"},
        {Step(MACRO_SHEET, {1, 4}, {}, {L""}), L"SpreadSheet: Row Number=4"},
        {Step(MACRO_SHEET, {2, 0}, {}, {L""}), L"SpreadSheet: Next Row"},
        {Step(MACRO_SHEET, {3, 0}, {}, {L""}), L"SpreadSheet: Next Random Row can Repeat"},
        {Step(MACRO_SHEET, {4, 0}, {}, {L""}), L"SpreadSheet: Next Random Row no Repeat"},
        {Step(MACRO_SHEET, {5, 2}, {}, {L""}), L"SpreadSheet: Mark from Column 2"},
        {Step(MACRO_SHEET, {9, 0}, {}, {L""}), L"Sheet: "},
        {Step(MACRO_SHEET, {2, 0}), L"Sheet: "},
        {Step(MACRO_LOOP, {0, 3}), L"Begin Loop: Count =3"},
        {Step(MACRO_LOOP, {1, 0}), L"End Loop"},
        {Step(MACRO_LOOP, {2, 1, 9}), L"Begin Loop: Count between 1 and 9"},
        {Step(MACRO_LOOP, {2, 1}), L"Loop: "},
        {Step(MACRO_PARAMETER, {0, 1, 5}), L"Parameter1: inc by 5"},
        {Step(MACRO_PARAMETER, {3, 7, 5}), L"Parameter4: "},
        {Step(MACRO_PARAMETER, {3, 0}), L"Parameter: "},
        {Step(MACRO_MESSAGE, {0, 1}, {}, {L"Hi"}), L"Message: Text:Wait: Hi"},
        {Step(MACRO_MESSAGE, {1, 0}, {}, {L"Hi"}), L"Message: HTML:Hi"},
        {Step(MACRO_MESSAGE, {0}, {}, {L"two\nlines"}), L"Message: Text:two\nlines"},
        {Step(MACRO_CONDITIONAL, {0, 1, 1, 5}), L"If: Parameter2 >5"},
        {Step(MACRO_CONDITIONAL, {0, 0, 2, -3}), L"If: Parameter1 <-3"},
        {Step(MACRO_CONDITIONAL, {1, 0}), L"End If"},
        {Step(MACRO_CONDITIONAL, {0, 1}), L"Conditional: "},
        {Step(MACRO_APP, {}, {}, {L"https://example.org"}), L"App: https://example.org"},
        {Step(MACRO_APP, {}), L"App: "},
        {Step(MACRO_KEYBOARD, {1, 1, 0}, {}, {L"abc"}), L"Keyboard: abc:Shift:Enter"},
        {Step(MACRO_KEYBOARD, {0, 1, 1}, {}, {L"abc"}), L"Keyboard: abc:Shift:Ctrl"},
        {Step(MACRO_KEYBOARD, {1}, {}, {L"abc"}), L"Keyboard: abc"},
        {Step(MACRO_LSL_MESSAGE, {}, {}, {L"go"}), L"LSL Message: go"},
        {Step(-1, {}), L""},
        {Step(16, {0}), L""},
    };
    for (const auto& c : cases)
    {
        // Describing can rewrite the step, as the next test shows, so it runs on a copy; the row
        // is const, and the failure message prints its kind as given.
        CMacroObject step = c.step;
        EXPECT_EQ(step.GetDescription(), wxString(c.text)) << c.step.m_kind << " " << c.text;
    }
}

// Describing brings older and damaged steps to a form that runs, in the step,
// once: the second description is the same text and changes nothing.
TEST(MacroDescription, RepairsTheStepOnce)
{
    const CStartupStimulatorNames names;
    // A Wait with no parameters becomes mode 0 with the times 1 and 1. One with a mode and no
    // times gets them from its two texts: "00:01:00" is 60 and "90 s" is 90, and the texts stay.
    // With a mode and one time, {0} and {5}, nothing is repaired and the line is the bare "Wait:".
    const struct
    {
        // Stimulator parameters 25, 20 and -1 name nothing and become 0, Fire, with the operation
        // left as it was, even at -1. Where the parameter is known, only the operation is reset:
        // {0, 3, 7} becomes {0, 3, 0}, equals.
        CMacroObject step;
        const wchar_t* text;
        CMacroObject after;
    } cases[] = {
        {Step(MACRO_WAIT, {}), L"Wait for:1 s", Step(MACRO_WAIT, {0}, {1, 1})},
        {Step(MACRO_WAIT, {1}, {}, {L"00:01:00", L"90 s"}), L"Wait between:01:0 and 01:30",
         Step(MACRO_WAIT, {1}, {60, 90}, {L"00:01:00", L"90 s"})},
        {Step(MACRO_WAIT, {0}, {5}), L"Wait:", Step(MACRO_WAIT, {0}, {5})},
        {Step(MACRO_STIMULATOR, {0, 25, 1}), L"Stim 1: Fire: ", Step(MACRO_STIMULATOR, {0, 0, 1})},
        {Step(MACRO_STIMULATOR, {0, 3, 7}), L"Stim 1: Pulse Amplitude: equals", Step(MACRO_STIMULATOR, {0, 3, 0})},
        {Step(MACRO_STIMULATOR, {0, -1, -1}, {2}), L"Stim 1: Fire: ", Step(MACRO_STIMULATOR, {0, 0, -1}, {2})},
        {Step(MACRO_STIMULATOR, {0, 20, 2}), L"Stim 1: Fire: ", Step(MACRO_STIMULATOR, {0, 0, 2})},
    };
    for (const auto& c : cases)
    {
        // Both descriptions use this one copy, since the second has to start from the repaired
        // step and not from the row.
        CMacroObject step = c.step;
        EXPECT_EQ(step.GetDescription(), wxString(c.text)) << c.text;
        EXPECT_EQ(step, c.after) << c.text;
        // A repair that did its work again, for example adding the times 1 and 1 to a Wait that
        // already has them, would fail from here on.
        EXPECT_EQ(step.GetDescription(), wxString(c.text)) << c.text;
        EXPECT_EQ(step, c.after) << c.text;
    }
}

// Indices of damaged or foreign files that name no entry of a table, and the
// extremes of 32-bit numbers: a text that says so, never a read outside a table.
TEST(MacroDescription, IndicesOutsideTheTablesNameNoEntry)
{
    const CStartupStimulatorNames names;
    // Numbers shown plus 1 must not overflow: 40 reads Stim 41 and -5 reads Stim -4, but INT32_MAX
    // stays 2147483647, and the same holds for parameter and view numbers. An unknown display is
    // given as its number, an unknown comparison as "?", and an unknown colour or window as
    // nothing.
    const struct
    {
        CMacroObject step;
        // Extreme times still give a text: infinity and NaN read 0 ms, and -3e38 s stops at
        // -2147483648 ms, the lowest 32-bit number. 3e38 s is not cut off like that but split into
        // hours, minutes and seconds, with 35 digits of hours.
        const wchar_t* text;
    } cases[] = {
        {Step(MACRO_STIMULATOR, {40, 3, 0}, {1}), L"Stim 41: Pulse Amplitude: equals: 1"},
        {Step(MACRO_STIMULATOR, {-5, 1, 0}), L"Stim -4: Off: "},
        {Step(MACRO_STIMULATOR, {INT32_MAX, 0, 0}), L"Stim 2147483647: Fire: "},
        {Step(MACRO_COLOR, {0, 0, 7}), L"Color: Black: Display on: 7"},
        {Step(MACRO_COLOR, {-1, 0, -1}), L"Color: : Display on: -1"},
        {Step(MACRO_CONDITIONAL, {0, 0, 9, 1}), L"If: Parameter1 ?1"},
        {Step(MACRO_CONDITIONAL, {0, INT32_MAX, -1, INT32_MIN}), L"If: Parameter2147483647 ?-2147483648"},
        {Step(MACRO_PARAMETER, {INT32_MAX, 0, 1}), L"Parameter2147483647: equals 1"},
        {Step(MACRO_GENERAL, {10, INT32_MAX}), L"General: Set View #2147483647"},
        {Step(MACRO_GENERAL, {11, -1}), L"General: "},
        {Step(MACRO_GENERAL, {INT32_MIN, 3}), L"General: "},
        {Step(MACRO_WAIT, {0, 0}, {std::numeric_limits<float>::infinity(), 0}), L"Wait for:0 ms"},
        {Step(MACRO_WAIT, {0, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}), L"Wait for:0 ms"},
        {Step(MACRO_WAIT, {1, 0}, {-3e38f, 3e38f}),
         L"Wait between:-2147483648 ms and 83333333486048759817372495752724480:28:32"},
    };
    for (const auto& c : cases)
    {
        CMacroObject step = c.step;
        EXPECT_EQ(step.GetDescription(), wxString(c.text)) << c.text;
    }
}

// The macro page's indentation: four spaces per open block.
TEST(MacroDescription, NestingOfLoopsAndConditionals)
{
    // Only complete steps count: {0, 5} and {2, 1, 9} open a loop, {1, 0} closes one, and {0}
    // alone changes nothing. That agrees with the texts, where a loop step with too few parameters
    // reads "Loop: " and not "Begin Loop". Kinds 9 and 0 stay at 0 whatever these rows give them.
    const struct
    {
        CMacroObject step;
        int change;
    } cases[] = {{Step(8, {0, 5}), 1},         {Step(8, {2, 1, 9}), 1}, {Step(8, {1, 0}), -1},
                 {Step(11, {0, 1, 0, 3}), 1},  {Step(11, {1, 0}), -1},  {Step(8, {0}), 0},
                 {Step(11, {0}), 0},           {Step(8, {3, 0}), 0},    {Step(9, {0, 0, 1}), 0},
                 {Step(0, {1, 0}), 0}};
    // Called on the const row itself: unlike GetDescription(), counting the nesting does not write
    // to the step, so no copy is needed.
    for (const auto& c : cases)
        EXPECT_EQ(c.step.GetNestingChange(), c.change) << c.step.m_kind;
}

// The step list of a macro: nested blocks indented, an unmatched closing step
// taking the level below 0 without spaces, and older steps brought up to date
// in the macro itself.
TEST(MacroDescription, StepListIndentsOpenBlocks)
{
    // The level each line is written at, after a closing step has lowered it.
    CMacroVector macro = Macro(L"Nested", {Step(MACRO_LOOP, {1, 0}),               // -1, unmatched
                                           Step(MACRO_GENERAL, {0}),                // -1
                                           Step(MACRO_LOOP, {0, 2}),                // -1, then 0
                                           Step(MACRO_LOOP, {0, 3}),                // 0, then 1
                                           Step(MACRO_CONDITIONAL, {0, 0, 0, 1}),   // 1, then 2
                                           Step(MACRO_WAIT, {}),                    // 2, an older Wait
                                           Step(MACRO_CONDITIONAL, {1, 0}),         // 1
                                           Step(MACRO_LOOP, {1, 0}),                // 0
                                           Step(MACRO_LOOP, {2, 1, 4}),             // 0, then 1
                                           Step(MACRO_PARAMETER, {1, 1, 2}),        // 1
                                           Step(MACRO_LOOP, {1, 0})});              // 0
    // A closing step lowers the level before its own line is written and an opening step raises it
    // afterwards, so both stand at the same depth. The unmatched End Loop takes the level to -1
    // and the next loop only brings it back to 0. The loop inside that one is therefore still
    // unindented, and the If at level 1 is the first line with four spaces.
    const std::vector<wxString> expected = {L"End Loop",
                                            L"General:  Start Recording",
                                            L"Begin Loop: Count =2",
                                            L"Begin Loop: Count =3",
                                            L"    If: Parameter1 =1",
                                            L"        Wait for:1 s",
                                            L"    End If",
                                            L"End Loop",
                                            L"Begin Loop: Count between 1 and 4",
                                            L"    Parameter2: inc by 2",
                                            L"End Loop"};
    // Works on the macro itself, so its steps may have changed after this call; the check of step
    // 5 below relies on that.
    const wxArrayString lines = DescribeMacroSteps(macro);
    EXPECT_EQ(std::vector<wxString>(lines.begin(), lines.end()), expected);
    // Step 5, counted from 0, is the Wait without parameters. It gets the same repair as in
    // RepairsTheStepOnce, and its line in the list already shows the repaired time of 1 s.
    EXPECT_EQ(macro.m_steps[5], Step(MACRO_WAIT, {0}, {1, 1}));
    // A macro without steps gives no lines at all, not one empty line.
    CMacroVector empty;
    EXPECT_TRUE(DescribeMacroSteps(empty).empty());
}

}  // namespace MacroDescriptionTestFile
