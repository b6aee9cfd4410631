// Output sequences of older files as macros: the worked sequences, every kind
// of state, the digital line changes gathered once and in order, and codes the
// table lacks or no category knows. Expected steps are written out by hand
// from the table of which state becomes which step.
#include "channels/DacChannelSettings.h"
#include "channels/OutputSequence.h"
#include "channels/OutputState.h"
#include "macros/MacroVector.h"

#include "kymBase/macros/MacroSteps.h"

#include <gtest/gtest.h>

namespace MacroConversionTestFile
{

namespace
{
// A state code is its category times 1000 plus an index, so 38002 is category 38, index 2. The
// codes are taken by value and moved in, which lets a test pass a braced list.
COutputSequence Sequence(const wchar_t* name, int32_t repeat, std::vector<int32_t> codes)
{
    COutputSequence sequence;
    sequence.m_name = name;
    sequence.m_repeat_count = repeat;
    sequence.m_states = std::move(codes);
    return sequence;
}

// Splits the code into category and index: 48002 becomes kind 48 and index 2. The text fills both
// name and value, so an expected text does not tell which of the two the conversion read. A state
// given no mark gets -2, the flag its marked steps then carry.
COutputState State(int32_t code, const wxString& text, int32_t mark = -2)
{
    COutputState state;
    state.m_kind = code / 1000;
    state.m_index = code % 1000;
    state.m_name = text;
    state.m_value = text;
    state.m_aux = mark;
    return state;
}

COutputStateMap Table(std::initializer_list<COutputState> states)
{
    COutputStateMap table;
    for (const COutputState& state : states)
        table[state.Key()] = state;
    return table;
}

CMacroObject Marked(CMacroObject step, int32_t flag, const wxString& text)
{
    step.m_addMark = flag;
    step.m_markText = text;
    return step;
}

// Comes first in each result, even for a sequence without codes, and stays outside the loop that a
// repeat count adds. GetDescription() words this step as "Wait until Recording".
const CMacroObject WAIT_UNTIL_RECORDING = Step(MACRO_WAIT, {7, 0}, {0, 0});

// Returns the steps alone; the macro's name is checked once, in the Protocol case. The macro
// starts with a step of its own, so a conversion that appended instead of replacing would show a
// text step in front.
std::vector<CMacroObject> Converted(const COutputSequence& sequence, const COutputStateMap& table)
{
    CMacroVector macro;
    macro.m_steps = {Step(MACRO_TEXT, {1})};   // destroyed by the conversion
    macro.ConvertOutputSequencesToMacros(sequence, table);
    return macro.m_steps;
}

// The stimulator's tool bar steps for one test, put back afterwards.
class CToolbarSteps
{
public:
    CToolbarSteps(float frequency, float amplitude, float time)
        : m_frequency(CDacChannelSettings::GetFrequencyStep()),
          m_amplitude(CDacChannelSettings::GetAmplitudeStep()),
          m_time(CDacChannelSettings::GetTimeStep())
    {
        // The initializer list has already run here, so the old steps are saved before this call
        // overwrites them.
        CDacChannelSettings::SetSteps(frequency, amplitude, time);
    }
    // Also runs when an ASSERT leaves the test early, so the static settings do not carry over
    // into the next test of the process.
    ~CToolbarSteps() { CDacChannelSettings::SetSteps(m_frequency, m_amplitude, m_time); }

private:
    float m_frequency;
    float m_amplitude;
    float m_time;
};
}   // namespace

TEST(MacroConversion, WorkedSequences)
{
    COutputStateMap catalogue;
    BuildDefaultOutputStates(catalogue);
    CToolbarSteps steps(1.0f, 1.0f, 1.0f);

    CMacroVector protocol;
    protocol.ConvertOutputSequencesToMacros(Sequence(L"Protocol", 1, {}), catalogue);
    EXPECT_EQ(protocol.m_name, wxT("Protocol"));
    EXPECT_EQ(protocol.m_steps, std::vector<CMacroObject>{WAIT_UNTIL_RECORDING});

    // A repeat count of 3 puts the steps between a loop start {0, 3} and a loop end {1, 0}; the
    // cases with a count of 1 get no such pair. 38002 is a wait of 2 s, and 35000 a record mark
    // whose flag -1 and text come from the catalogue.
    EXPECT_EQ(Converted(Sequence(L"R", 3, {38002, 35000}), catalogue),
              (std::vector<CMacroObject>{WAIT_UNTIL_RECORDING, Step(MACRO_LOOP, {0, 3}),
                                         Step(MACRO_WAIT, {0, 0}, {2, 0}),
                                         Marked(Step(MACRO_GENERAL, {7}), -1, wxT("Mark 1")),
                                         Step(MACRO_LOOP, {1, 0})}));

    // Line n sets bit n - 1: 33001 and 33003 give 1 + 4 = 5 in the on mask. 34000 sets each bit of
    // the off mask, which is -1, and leaves the on mask alone. The wait of 500 ms releases both as
    // one step before itself, marked with the text of the last change.
    EXPECT_EQ(Converted(Sequence(L"D", 1, {33001, 33003, 34000, 37500}), catalogue),
              (std::vector<CMacroObject>{WAIT_UNTIL_RECORDING,
                                         Marked(Step(MACRO_DIGITAL_OUTPUT, {5, -1}), -2, wxT("All Off")),
                                         Step(MACRO_WAIT, {0, 0}, {0.5f, 0})}));

    // The thousands are the stimulator, the rest is the value: 2003 is stimulator 2, value 3,
    // which lowers parameter 3 by the amplitude step of 1. Values 28 and 999 map to no change, but
    // still make a step, with zeros.
    EXPECT_EQ(Converted(Sequence(L"S", 1, {2003, 28, 2999}), catalogue),
              (std::vector<CMacroObject>{WAIT_UNTIL_RECORDING,
                                         Marked(Step(MACRO_STIMULATOR, {2, 3, 2}, {1}), -2,
                                                wxT("Decrement Pulse Amplitude")),
                                         Marked(Step(MACRO_STIMULATOR, {0, 0, 0}, {0}), -2, wxT("")),
                                         Marked(Step(MACRO_STIMULATOR, {2, 0, 0}, {0}), -2, wxT(""))}));

    // The event wait takes the timeout of the code after it, which it consumes;
    // its event is the state's, counted from 1 as the Wait step counts them.
    const COutputStateMap events = Table({State(48002, wxT("Wait for Event 3")), State(48100, wxT("00:00:10")),
                                          State(48004, wxT("Wait for Event 5"))});
    // Index 2 of 48002 becomes event 3. The text "00:00:10" of the following 48100 is read as 10 s
    // and becomes the second time of the wait; the first stays 0.
    EXPECT_EQ(Converted(Sequence(L"E", 1, {48002, 48100, 48004}), events),
              (std::vector<CMacroObject>{WAIT_UNTIL_RECORDING, Step(MACRO_WAIT, {2, 3}, {0, 10})}));

    // Indices 999 and 990 become wildcard steps, first parameter 0. Index 100 becomes a step for
    // one file, first parameter 100, and is kept even though its text is empty.
    EXPECT_EQ(Converted(Sequence(L"M", 1, {43999, 43990, 43100}), catalogue),
              (std::vector<CMacroObject>{WAIT_UNTIL_RECORDING, Step(MACRO_MEDIA, {0}, {}, {wxT("*.jpg")}),
                                         Step(MACRO_MEDIA, {0}, {}, {wxT("Wildcard media1")}),
                                         Step(MACRO_MEDIA, {100}, {}, {wxT("")})}));

    // A code the table lacks is a default state: no text, so no mark; a
    // negative code is of no category.
    EXPECT_EQ(Converted(Sequence(L"X", 1, {36031, -1, -38002}), Table({})),
              (std::vector<CMacroObject>{WAIT_UNTIL_RECORDING,
                                         Marked(Step(MACRO_MESSAGE, {0, 1}, {}, {wxT("")}), -2, wxT(""))}));
}

// Digital line changes are gathered until a wait and given once: a later wait
// or the end repeats nothing, and the last change of a line decides it.
TEST(MacroConversion, DigitalLineChangesAreGivenOnceAndInOrder)
{
    const COutputStateMap table = Table({State(33001, wxT("D0 On")), State(33002, wxT("D1 On")),
                                         State(34001, wxT("D0 Off")), State(34000, wxT("All Off")),
                                         State(32001, wxT("Update"), 1)});
    const struct
    {
        const char* what;
        // 37100, 38001 and 39001 wait 100 ms, 1 s and 1 min. 45500 and 46003 wait between 0 and
        // 0.5 s and between 0 and 3 s, and release the gathered changes just as the fixed waits
        // do.
        std::vector<int32_t> codes;
        // Holds the steps after the leading recording wait, which the loop below puts in front.
        // The masks are {on, off}: D0 is bit 0, value 1, and D1 is bit 1, value 2, so ~2 is each
        // line but D1.
        std::vector<CMacroObject> steps;
    } cases[] = {
        {"one change, three waits",
         {33001, 37100, 38001, 39001},
         {Marked(Step(MACRO_DIGITAL_OUTPUT, {1, 0}), -2, wxT("D0 On")), Step(MACRO_WAIT, {0, 0}, {0.1f, 0}),
          Step(MACRO_WAIT, {0, 0}, {1, 0}), Step(MACRO_WAIT, {0, 0}, {60, 0})}},
        {"off, then on: on",
         {34001, 33001, 38001},
         {Marked(Step(MACRO_DIGITAL_OUTPUT, {1, 0}), -2, wxT("D0 On")), Step(MACRO_WAIT, {0, 0}, {1, 0})}},
        {"all off, then one on: that one on, the others off",
         {34000, 33002},
         {Marked(Step(MACRO_DIGITAL_OUTPUT, {2, ~2}), -2, wxT("D1 On"))}},
        {"on, then off: in both, which turns it off",
         {33001, 34001},
         {Marked(Step(MACRO_DIGITAL_OUTPUT, {1, 1}), -2, wxT("D0 Off"))}},
        {"the update code gives the changes with its own mark, and only once",
         {33001, 32001, 32001, 38002},
         {Marked(Step(MACRO_DIGITAL_OUTPUT, {1, 0}), 1, wxT("Update")), Step(MACRO_WAIT, {0, 0}, {2, 0})}},
        {"changes after a wait are a second step",
         {33001, 45500, 34001, 46003},
         {Marked(Step(MACRO_DIGITAL_OUTPUT, {1, 0}), -2, wxT("D0 On")), Step(MACRO_WAIT, {1, 0}, {0, 0.5f}),
          Marked(Step(MACRO_DIGITAL_OUTPUT, {0, 1}), -2, wxT("D0 Off")), Step(MACRO_WAIT, {1, 0}, {0, 3})}},
        {"an event wait does not give them; the end does",
         {33002, 48000},
         {Step(MACRO_WAIT, {2, 0}, {0, 0}), Marked(Step(MACRO_DIGITAL_OUTPUT, {2, 0}), -2, wxT("D1 On"))}},
        {"lines beyond 32 are no lines", {33033, 34999, 38001}, {Step(MACRO_WAIT, {0, 0}, {1, 0})}},
    };
    for (const auto& c : cases)
    {
        std::vector<CMacroObject> expected = {WAIT_UNTIL_RECORDING};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        EXPECT_EQ(Converted(Sequence(L"Lines", 1, c.codes), table), expected) << c.what;
    }
}

// Stimulator states: the parameter, the direction and the size of each value;
// the sizes are the tool bar steps at the time of the conversion.
TEST(MacroConversion, StimulatorStatesChangeTheirParameterByTheToolbarSteps)
{
    // Three different sizes show which tool bar step a value uses: 5 for frequency, 0.25 for
    // amplitude, 0.002 for time. Parameters 8, 9 and 17 use none of them and change by a fixed 1.
    CToolbarSteps steps(5.0f, 0.25f, 0.002f);
    const struct
    {
        int32_t value;
        // For values 2 to 22 this is value / 2 + 2 in whole numbers: 7 gives 3 + 2 = 5. The rule
        // ends there, as 25 gives 16 and 26 gives 17. Even values raise (operation 1) and odd ones
        // lower (operation 2), from 2 to 27.
        int32_t parameter;
        int32_t operation;
        float size;
    } cases[] = {{0, 0, 0, 0},          {1, 1, 0, 0},        {2, 3, 1, 0.25f},   {3, 3, 2, 0.25f},
                 {4, 4, 1, 0.25f},      {7, 5, 2, 0.25f},    {8, 6, 1, 0.25f},   {11, 7, 2, 0.25f},
                 {12, 8, 1, 1},         {15, 9, 2, 1},       {16, 10, 1, 0.002f}, {19, 11, 2, 0.002f},
                 {20, 12, 1, 5},        {21, 12, 2, 5},      {22, 13, 1, 0.002f}, {25, 16, 2, 0.002f},
                 {26, 17, 1, 1},        {27, 17, 2, 1},      {28, 0, 0, 0},       {999, 0, 0, 0}};
    for (const auto& c : cases)
    {
        const std::vector<CMacroObject> made = Converted(Sequence(L"Stim", 1, {31000 + c.value}), Table({}));
        // Stops here when the step is missing, since made[1] below would read past the end.
        ASSERT_EQ(made.size(), 2u) << c.value;
        EXPECT_EQ(made[1], Marked(Step(MACRO_STIMULATOR, {31, c.parameter, c.operation}, {c.size}), -2, wxT("")))
            << c.value;
    }
}

// The other categories, one code each.
TEST(MacroConversion, EveryCategoryOfState)
{
    // The entries for 42003, 43200, 43985 and 44006 have a mark of 1 too, yet their steps are
    // expected without it; 41005 keeps its mark.
    const COutputStateMap table = Table({State(32000, wxT("Stop Recording")), State(32002, wxT("Resume"), 1),
                                         State(36001, wxT("Rest now"), 1), State(41005, wxT("tone.wav"), 1),
                                         State(42003, wxT("/usr/bin/true"), 1), State(43200, wxT("face.png"), 1),
                                         State(43985, wxT("*.bmp"), 1), State(44006, wxT("Red"), 1)});
    // An index counts in the unit of its category: 39002 is 2 min or 120 s, 40002 is 2 h or 7200
    // s. The time for 37333 is divided in double and then narrowed, because a float division could
    // differ in the last bit.
    const struct
    {
        int32_t code;
        // An empty list means the code makes no step, as for INT32_MAX, whose category is 2147483.
        // The table has no entry for 43995 and 43998, so "*.tiff" and "*.png" come from the
        // conversion itself. 50005 starts a loop of 5 rounds and 50999 ends one.
        std::vector<CMacroObject> steps;
    } cases[] = {
        {32000, {Marked(Step(MACRO_GENERAL, {1}), -2, wxT("Stop Recording"))}},
        {32002, {Marked(Step(MACRO_GENERAL, {6}), 1, wxT("Resume"))}},
        {32003, {}},
        {36001, {Marked(Step(MACRO_MESSAGE, {0, 1}, {}, {wxT("Rest now")}), 1, wxT("Rest now"))}},
        {37333, {Step(MACRO_WAIT, {0, 0}, {static_cast<float>(static_cast<double>(333.0f) / 1000), 0})}},
        {38007, {Step(MACRO_WAIT, {0, 0}, {7, 0})}},
        {39002, {Step(MACRO_WAIT, {0, 0}, {120, 0})}},
        {40002, {Step(MACRO_WAIT, {0, 0}, {7200, 0})}},
        {41005, {Marked(Step(MACRO_MEDIA, {100}, {}, {wxT("tone.wav")}), 1, wxT("tone.wav"))}},
        {42003, {Step(MACRO_APP, {}, {}, {wxT("/usr/bin/true")})}},
        {43200, {Step(MACRO_MEDIA, {100}, {}, {wxT("face.png")})}},
        {43985, {Step(MACRO_MEDIA, {0}, {}, {wxT("*.bmp")})}},
        {43995, {Step(MACRO_MEDIA, {0}, {}, {wxT("*.tiff")})}},
        {43998, {Step(MACRO_MEDIA, {0}, {}, {wxT("*.png")})}},
        {44006, {Step(MACRO_COLOR, {6})}},
        {45250, {Step(MACRO_WAIT, {1, 0}, {0, 0.25f})}},
        {46004, {Step(MACRO_WAIT, {1, 0}, {0, 4})}},
        {47002, {Step(MACRO_WAIT, {1, 0}, {0, 120})}},
        {48003, {Step(MACRO_WAIT, {2, 0}, {0, 0})}},   // a code the table lacks names no event
        {49000, {}},
        {50005, {Step(MACRO_LOOP, {0, 5})}},
        {50999, {Step(MACRO_LOOP, {1, 0})}},
        {51000, {}},
        {INT32_MAX, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<CMacroObject> expected = {WAIT_UNTIL_RECORDING};
        expected.insert(expected.end(), c.steps.begin(), c.steps.end());
        EXPECT_EQ(Converted(Sequence(L"One", 1, {c.code}), table), expected) << c.code;
    }
}

}  // namespace MacroConversionTestFile
