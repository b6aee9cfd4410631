// Step and macro blocks: the exact lines written, reading back, older Wait
// steps, damaged blocks, user texts holding key words, and the numbers and
// durations of steps.
#include "datamodule/ExperimentSettings.h"
#include "data/MemberText.h"
#include "data/StoredTextBlock.h"
#include "foundation/ByteOutputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "macros/MacroNumbers.h"
#include "macros/MacroVector.h"

#include "support/CommaLocale.h"

#include "kymBase/macros/MacroSteps.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace MacroBlocksTestFile
{

namespace
{
const wxString GS(wxChar(29));
const wxString FS(wxChar(28));
const wxString ESC(wxChar(27));

// The macro member as a data file holds it: written through the data module's
// writer into bytes, and those bytes read back into macros.
std::string MemberBytes(const std::vector<CMacroVector>& macros)
{
    CExperimentSettings saved;
    saved.m_macros = WriteMacroList(macros);
    CByteOutputStream memory;
    {
        wxCLocaleTextOutputStream out(memory, wxEOL_DOS, wxConvUTF8);
        saved.WriteMacros(out);
    }
    return memory.GetBytes();
}

std::vector<CMacroVector> ReadMember(const std::string& bytes)
{
    CMemberText text;
    EXPECT_TRUE(text.SetUtf8(bytes));
    CExperimentSettings read;
    EXPECT_TRUE(read.ReadMacros(text).Ok());
    return ReadMacroList(read.m_macros);
}

// One step of every kind with the full parameter lists its editor writes, and
// the values that are hard to keep: negative and extreme numbers, empty texts
// at the end of a list, line breaks, the block's own control characters.
std::vector<CMacroObject> OneStepOfEveryKind()
{
    const wxString awkward = wxT("tab\there") + GS + wxT("sep") + FS + wxT("fs") + ESC + wxT("G esc") + ESC;
    std::vector<CMacroObject> steps = {
        Step(MACRO_GENERAL, {2, 6}, {}, {wxString::FromUTF8("Gr\xC3\xBC\xC3\x9F" "e \xE2\x9C\x93")}),
        Step(MACRO_WAIT, {1, 0}, {0.25f, 3600.5f}),
        Step(MACRO_STIMULATOR, {31, 2, 0}, {-2.25f}, {wxT("a.kymstim")}),
        Step(MACRO_DIGITAL_OUTPUT, {255, INT32_MIN}),
        Step(MACRO_TEXT, {0, 3, 100, 360}, {}, {wxT("two\nlines"), wxT("rgb(1, 2, 3)"), wxT("")}),
        Step(MACRO_COLOR, {8, 2, 1}),
        Step(MACRO_MEDIA, {0}, {}, {wxT("*.jpg")}),
        Step(MACRO_SHEET, {0, 0}, {}, {wxT("")}),
        Step(MACRO_LOOP, {2, 1, INT32_MAX}),
        Step(MACRO_PARAMETER, {3, 2, -7}),
        Step(MACRO_MESSAGE, {1, 1}, {}, {awkward}),
        Step(MACRO_CONDITIONAL, {0, 1, 2, -5}),
        Step(MACRO_APP, {}, {}, {wxT("https://example.org/?a=1&b=2")}),
        Step(MACRO_KEYBOARD, {1, 0, 1}, {}, {wxT("")}),
        Step(MACRO_GAS_SWITCHER, {1, INT32_MIN}),
        Step(MACRO_LSL_MESSAGE, {}, {}, {wxT("marker 1")}),
    };
    steps[0].m_addMark = 1;
    steps[0].m_markText = wxT("saved");
    steps[10].m_addMark = -2;
    steps[10].m_markText = wxT("mark ") + GS + FS + ESC + wxT("E");
    steps[1].m_floatParams.push_back(1e-7f);
    steps[1].m_floatParams.push_back(3.0e38f);
    return steps;
}


}   // namespace

TEST(MacroBlocks, StimulatorStepIsWrittenLineByLineAndReadBack)
{
    const CMacroObject step = Step(2, {0, 3, 1}, {0.5f});
    wxArrayString lines;
    step.WriteMacroObjectSettings(lines);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], wxT("BEGIN_MACRO_OBJECT_SETTINGS:") + GS + wxT("2") + GS + wxT("0") + GS);
    EXPECT_EQ(lines[1], wxT("MACRO_OBJECT_INT_PARAM:") + GS + wxT("0") + GS + wxT("3") + GS + wxT("1"));
    EXPECT_EQ(lines[2], wxT("MACRO_OBJECT_FLOAT_PARAM:") + GS + wxT("0.5000000000000000"));
    EXPECT_EQ(lines[3], wxT("MACRO_OBJECT_STRING_PARAM:"));
    EXPECT_EQ(lines[4], wxT("END_MACRO_OBJECT_SETTINGS:"));
    CMacroObject back;
    size_t pos = 0;
    EXPECT_EQ(back.ReadMacroObjectSettings(lines, pos), 1);
    EXPECT_EQ(pos, 5u);
    EXPECT_EQ(back, step);
}

TEST(MacroBlocks, LineBreaksOfTextsTravelAsCode28)
{
    CMacroObject message = Step(10, {0, 1}, {}, {wxT("first\nsecond")});
    wxArrayString lines;
    message.WriteMacroObjectSettings(lines);
    EXPECT_EQ(lines[3], wxT("MACRO_OBJECT_STRING_PARAM:") + GS + wxT("first") + FS + wxT("second"));
    EXPECT_EQ(message.m_stringParams[0], wxT("first\nsecond"));
    CMacroObject back;
    size_t pos = 0;
    back.ReadMacroObjectSettings(lines, pos);
    EXPECT_EQ(back.m_stringParams[0], wxT("first\nsecond"));
}

TEST(MacroBlocks, OlderWaitStepTakesItsTimesFromTexts)
{
    wxArrayString lines;
    lines.Add(wxT("BEGIN_MACRO_OBJECT_SETTINGS:") + GS + wxT("1") + GS + wxT("0") + GS);
    lines.Add(wxT("MACRO_OBJECT_INT_PARAM:") + GS + wxT("0"));
    lines.Add(wxT("MACRO_OBJECT_FLOAT_PARAM:"));
    lines.Add(wxT("MACRO_OBJECT_STRING_PARAM:") + GS + wxT("00:01:30") + GS + wxT("2 s"));
    lines.Add(wxT("END_MACRO_OBJECT_SETTINGS:"));
    CMacroObject step;
    size_t pos = 0;
    EXPECT_EQ(step.ReadMacroObjectSettings(lines, pos), 1);
    ASSERT_EQ(step.m_floatParams.size(), 2u);
    EXPECT_FLOAT_EQ(step.m_floatParams[0], 90.0f);
    EXPECT_FLOAT_EQ(step.m_floatParams[1], 2.0f);
}

TEST(MacroBlocks, MacroListRoundTripKeepsEveryMacroAndEmptyOnes)
{
    CMacroVector a;
    a.m_name = wxT("Stimulate");
    a.m_steps = {Step(0, {0}), Step(1, {0, 0}, {1.5f, 0}), Step(8, {0, 3, 0})};
    CMacroVector empty;
    empty.m_name = wxT("Nothing yet");
    CMacroVector b;
    b.m_name = wxT("Show");
    b.m_steps = {Step(4, {0, 1, 20, 45}, {}, {wxT("Hello"), wxT("red"), wxT("white")})};
    b.m_steps[0].m_addMark = 1;
    b.m_steps[0].m_markText = wxT("shown");

    const std::vector<CStoredTextBlock> records = WriteMacroList({a, empty, b});
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].GetLines()[0], wxT("BEGIN_MACRO_VECTOR_SETTINGS:") + GS + wxT("Stimulate"));
    EXPECT_EQ(records[0].GetLines().size(), 2u + 3u * 5u);
    const std::vector<CMacroVector> back = ReadMacroList(records);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[0], a);
    EXPECT_EQ(back[1], empty);
    EXPECT_EQ(back[2], b);

    // The read after the last step meets the end line.
    size_t pos = 1 + 3 * 5;
    CMacroObject after;
    EXPECT_EQ(after.ReadMacroObjectSettings(records[0].GetLines(), pos), -1000);
}

TEST(MacroBlocks, DamagedBlocksLoseOnlyWhatIsDamaged)
{
    // A step block without its int line ends the macro before it.
    wxArrayString lines;
    lines.Add(wxT("BEGIN_MACRO_VECTOR_SETTINGS:") + GS + wxT("Cut"));
    Step(0, {1}).WriteMacroObjectSettings(lines);
    lines.Add(wxT("BEGIN_MACRO_OBJECT_SETTINGS:") + GS + wxT("0") + GS + wxT("0") + GS);
    lines.Add(wxT("END_MACRO_OBJECT_SETTINGS:"));
    lines.Add(wxT("END_MACRO_VECTOR_SETTINGS:"));
    CStoredTextBlock record;
    record.SetLines(lines);
    const std::vector<CMacroVector> macros = ReadMacroList({record});
    ASSERT_EQ(macros.size(), 1u);
    ASSERT_EQ(macros[0].m_steps.size(), 1u);
    EXPECT_EQ(macros[0].m_steps[0].m_intParams, std::vector<int32_t>{1});

    // Numbers that are no numbers, and huge ones, read as bounded values.
    wxArrayString bad;
    bad.Add(wxT("BEGIN_MACRO_OBJECT_SETTINGS:") + GS + wxT("x") + GS + wxT("99999999999999999999") + GS);
    bad.Add(wxT("MACRO_OBJECT_INT_PARAM:") + GS + wxT("-99999999999") + GS + wxT("12abc"));
    bad.Add(wxT("MACRO_OBJECT_FLOAT_PARAM:") + GS + wxT("nan") + GS + wxT("1e999"));
    bad.Add(wxT("MACRO_OBJECT_STRING_PARAM:"));
    bad.Add(wxT("END_MACRO_OBJECT_SETTINGS:"));
    CMacroObject step;
    size_t pos = 0;
    EXPECT_EQ(step.ReadMacroObjectSettings(bad, pos), 1);
    EXPECT_EQ(step.m_kind, 0);
    EXPECT_EQ(step.m_addMark, INT32_MAX);
    EXPECT_EQ(step.m_intParams, (std::vector<int32_t>{INT32_MIN, 12}));
    EXPECT_EQ(step.m_floatParams, (std::vector<float>{0.0f, 0.0f}));

    // An empty record gives no macro.
    EXPECT_TRUE(ReadMacroList({CStoredTextBlock()}).empty());
}

TEST(MacroBlocks, NestingChangeOfLoopsAndConditionals)
{
    EXPECT_EQ(Step(8, {0, 5}).GetNestingChange(), 1);
    EXPECT_EQ(Step(8, {2, 1, 9}).GetNestingChange(), 1);
    EXPECT_EQ(Step(8, {1, 0}).GetNestingChange(), -1);
    EXPECT_EQ(Step(11, {0, 1, 0, 3}).GetNestingChange(), 1);
    EXPECT_EQ(Step(11, {1, 0}).GetNestingChange(), -1);
    EXPECT_EQ(Step(8, {0}).GetNestingChange(), 0);
    EXPECT_EQ(Step(9, {0, 0, 1}).GetNestingChange(), 0);
    EXPECT_EQ(CMacroObject(0).m_intParams, std::vector<int32_t>{0});
    EXPECT_EQ(CMacroObject().m_kind, -1);
}

TEST(MacroNumbers, DurationsReadAndWritten)
{
    const struct
    {
        const wchar_t* text;
        double seconds;
    } cases[] = {{L"01:30", 90}, {L"01:02:03", 3723}, {L"12.5", 12.5}, {L"2 s", 2}, {L"250 ms", 0.25}, {L"", 0}};
    for (const auto& c : cases)
    {
        EXPECT_DOUBLE_EQ(ParseMacroDuration(c.text), c.seconds) << c.text;
        EXPECT_NEAR(ParseMacroDuration(FormatMacroDuration(c.seconds)), c.seconds, 1e-6) << c.text;
    }
    EXPECT_EQ(FormatMacroDuration(0.25), wxT("250 ms"));
    EXPECT_EQ(FormatMacroDuration(12.5), wxT("12.5 s"));
    EXPECT_EQ(FormatMacroDuration(90.5), wxT("01:30.5"));
    EXPECT_EQ(FormatMacroDuration(3600), wxT("01:00:0"));
}

// Durations at the edges of their ranges, by hand: milliseconds round halves
// away from zero, seconds keep six digits, minutes and hours count from the
// whole minutes; texts are read by their unit or as hours:minutes:seconds.
TEST(MacroNumbers, DurationsAtTheEdgesOfTheirForms)
{
    const struct
    {
        double seconds;
        const wchar_t* text;
    } written[] = {{0, L"0 ms"},          {0.0004, L"0 ms"},        {0.0005, L"1 ms"},      {0.9994, L"999 ms"},
                   {0.9995, L"1000 ms"},  {-0.25, L"-250 ms"},      {1, L"1 s"},            {59.5, L"59.5 s"},
                   {1.234567, L"1.23457 s"}, {60, L"01:0"},         {61.25, L"01:1.25"},    {3599, L"59:59"},
                   {3723.5, L"01:02:3.5"}, {172800, L"48:00:0"},    {1000000, L"277:46:40"},
                   {std::numeric_limits<double>::quiet_NaN(), L"0 ms"}};
    for (const auto& c : written)
        EXPECT_EQ(FormatMacroDuration(c.seconds), wxString(c.text)) << c.seconds;

    const struct
    {
        const wchar_t* text;
        double seconds;
    } read[] = {{L"1.5 ms", 0.0015}, {L"2s", 2},          {L"-30 s", -30},        {L"00:00:10", 10},
                {L"10", 10},         {L":30", 30},        {L"1::5", 3605},          {L"1:2:3:4", 3784},
                {L"s", 0},           {L"abc", 0},         {L"1:30.5", 90.5},      {L"2 min", 2}};
    for (const auto& c : read)
        EXPECT_DOUBLE_EQ(ParseMacroDuration(c.text), c.seconds) << c.text;
}

// A time a step keeps is a float: one beyond its range is held at the largest
// float (3.4028235e38) instead of an undefined conversion.
TEST(MacroNumbers, StepDurationsStayInsideTheFloatRange)
{
    EXPECT_EQ(ParseMacroStepDuration(wxT("1e300 s")), std::numeric_limits<float>::max());
    EXPECT_EQ(ParseMacroStepDuration(wxT("-1e300")), -std::numeric_limits<float>::max());
    EXPECT_EQ(ParseMacroStepDuration(wxT("2.5 s")), 2.5f);
    EXPECT_EQ(ParseMacroStepDuration(wxT("01:30")), 90.f);
    EXPECT_EQ(ParseMacroStepDuration(wxT("nan")), 0.f);
}

TEST(MacroNumbers, WrittenWithAPointUnderACommaLocale)
{
    CScopedCommaLocale comma;
    ASSERT_TRUE(comma.IsActive());
    EXPECT_EQ(FormatMacroReal(0.5), wxT("0.5000000000000000"));
    EXPECT_EQ(FormatMacroReal(-2.25), wxT("-2.2500000000000000"));
    EXPECT_DOUBLE_EQ(ParseMacroReal(wxT("1.75")), 1.75);
    EXPECT_EQ(FormatMacroDuration(12.5), wxT("12.5 s"));
}

// A user's texts that hold the block lines' key words, a field separator or a
// lone carriage return: saved in a document's macro member and read again, the
// macros are those that were saved (a key counts only where it opens a line; a
// text on its line never ends it or splits its field).
TEST(MacroBlocks, UserTextsHoldingKeyWordsSurviveTheMacroMember)
{
    const wxString keys[] = {wxT("END_MACRO_VECTOR_SETTINGS"), wxT("MACRO_OBJECT_INT_PARAM:"),
                             wxT("BEGIN_MACRO_VECTOR_SETTINGS:"), wxT("END_ALL_MACRO_SETTINGS:"),
                             wxT("END_MACRO_OBJECT_SETTINGS:")};
    for (const wxString& key : keys)
    {
        CMacroVector macro;
        macro.m_name = wxT("Rest ") + key;
        macro.m_steps = {Step(4, {0, 1, 20, 45}, {}, {wxT("Say ") + key + wxT("\rnow"), wxT("red")}),
                         Step(1, {0, 0}, {1.5f, 0.0f})};
        macro.m_steps[0].m_addMark = 1;
        macro.m_steps[0].m_markText = key + wxT(" shown");
        CMacroVector second;
        second.m_name = wxT("After");
        second.m_steps = {Step(0, {0})};

        CExperimentSettings saved;
        saved.m_macros = WriteMacroList({macro, second});
        CByteOutputStream memory;
        {
            wxCLocaleTextOutputStream out(memory, wxEOL_DOS, wxConvUTF8);
            saved.WriteMacros(out);
        }
        CMemberText text;
        ASSERT_TRUE(text.SetUtf8(memory.GetBytes()));
        CExperimentSettings read;
        ASSERT_TRUE(read.ReadMacros(text).Ok()) << key;
        const std::vector<CMacroVector> back = ReadMacroList(read.m_macros);
        ASSERT_EQ(back.size(), 2u) << key;
        EXPECT_EQ(back[0].m_name, macro.m_name) << key;
        ASSERT_EQ(back[0].m_steps.size(), 2u) << key;
        EXPECT_EQ(back[0].m_steps[0].m_markText, macro.m_steps[0].m_markText) << key;
        // A lone CR is a line break of the text, kept as one.
        EXPECT_EQ(back[0].m_steps[0].m_stringParams[0], wxT("Say ") + key + wxT("\nnow")) << key;
        EXPECT_EQ(back[0].m_steps[1], macro.m_steps[1]) << key;
        EXPECT_EQ(back[1], second) << key;
    }
    // A field separator in a text stays in the text, which stays one field.
    CMacroObject step = Step(4, {0}, {}, {wxT("a") + GS + wxT("b"), wxT("c")});
    step.m_markText = wxT("x") + GS + wxT("y");
    wxArrayString lines;
    step.WriteMacroObjectSettings(lines);
    CMacroObject back;
    size_t pos = 0;
    back.ReadMacroObjectSettings(lines, pos);
    EXPECT_EQ(back.m_markText, wxT("x") + GS + wxT("y"));
    ASSERT_EQ(back.m_stringParams.size(), 2u);
    EXPECT_EQ(back.m_stringParams[0], wxT("a") + GS + wxT("b"));
    EXPECT_EQ(back.m_stringParams[1], wxT("c"));
}


// Every block kind, written and read back: the step blocks of every step kind,
// a macro block holding them, and the list block of the data file's member,
// under the C locale and under a comma-decimal one.
TEST(MacroBlocks, EveryKindOfBlockReadsBackAsWritten)
{
    const std::vector<CMacroVector> macros = {Macro(L"Every kind", OneStepOfEveryKind()),
                                              Macro(L"Name with " L"\x1D" L" separator", {Step(MACRO_GENERAL, {1})})};
    for (const bool comma : {false, true})
    {
        SCOPED_TRACE(comma ? "comma locale" : "C locale");
        std::optional<CScopedCommaLocale> locale;
        if (comma)
        {
            locale.emplace();
            VGF_REQUIRE_COMMA_LOCALE(*locale);
        }
        // Step blocks one by one.
        for (const CMacroObject& step : macros[0].m_steps)
        {
            wxArrayString lines;
            step.WriteMacroObjectSettings(lines);
            ASSERT_EQ(lines.size(), 5u);
            CMacroObject back;
            size_t pos = 0;
            EXPECT_EQ(back.ReadMacroObjectSettings(lines, pos), 1) << step.m_kind;
            EXPECT_EQ(back, step) << step.m_kind;
        }
        // The macro block.
        wxArrayString lines;
        macros[0].WriteMacroVectorSettings(lines);
        EXPECT_EQ(lines.size(), 2u + 5u * macros[0].m_steps.size());
        CMacroVector macro;
        size_t pos = 0;
        EXPECT_TRUE(macro.ReadMacroVectorSettings(lines, pos));
        EXPECT_EQ(pos, lines.size());
        EXPECT_EQ(macro, macros[0]);
        // The list block, as bytes of the data file's member.
        const std::string bytes = MemberBytes(macros);
        EXPECT_EQ(bytes.rfind("BEGIN_ALL_MACRO_SETTINGS:\t1\t2\r\n", 0), 0u);
        EXPECT_NE(bytes.find("MACRO_OBJECT_FLOAT_PARAM:\x1D" "0.2500000000000000\x1D" "3600.5000000000000000"),
                  std::string::npos);
        EXPECT_EQ(ReadMember(bytes), macros);
    }
}

// The escapes of the control characters a text can hold, line by line, and a
// text that ends in empty texts; read back to the same texts.
TEST(MacroBlocks, TextsHoldingTheBlockCharactersAreEscaped)
{
    CMacroObject step = Step(MACRO_MESSAGE, {0, 0}, {},
                             {wxT("a") + GS + wxT("b"), wxT("c") + FS + wxT("d"), wxT("e") + ESC + wxT("f"),
                              wxT("g\r\nh\ri\nj"), wxT("")});
    step.m_markText = wxT("m") + GS + wxT("n\no");
    wxArrayString lines;
    step.WriteMacroObjectSettings(lines);
    EXPECT_EQ(lines[0], wxT("BEGIN_MACRO_OBJECT_SETTINGS:") + GS + wxT("10") + GS + wxT("0") + GS + wxT("m") + ESC +
                            wxT("Gn o"));
    EXPECT_EQ(lines[3], wxT("MACRO_OBJECT_STRING_PARAM:") + GS + wxT("a") + ESC + wxT("Gb") + GS + wxT("c") + ESC +
                            wxT("Fd") + GS + wxT("e") + ESC + wxT("Ef") + GS + wxT("g") + FS + wxT("h") + FS + wxT("i") +
                            FS + wxT("j") + GS);
    CMacroObject back;
    size_t pos = 0;
    ASSERT_EQ(back.ReadMacroObjectSettings(lines, pos), 1);
    EXPECT_EQ(back.m_markText, wxT("m") + GS + wxT("n o"));   // a mark text is one line
    EXPECT_EQ(back.m_stringParams, (std::vector<wxString>{wxT("a") + GS + wxT("b"), wxT("c") + FS + wxT("d"),
                                                          wxT("e") + ESC + wxT("f"), wxT("g\nh\ni\nj"), wxT("")}));
}

// Blocks as files written before the escape hold them: an ESC followed by any
// other character, or at a text's end, reads as it stands; code 28 is a line
// break; empty texts at the end of the text line are kept (they were written,
// one separator each), while a number line's trailing separator adds nothing.
TEST(MacroBlocks, BlocksOfOlderFilesReadAsWritten)
{
    wxArrayString lines;
    lines.Add(wxT("BEGIN_MACRO_OBJECT_SETTINGS:") + GS + wxT("4") + GS + wxT("1") + GS + wxT("x") + ESC + wxT("Qy") + ESC);
    lines.Add(wxT("MACRO_OBJECT_INT_PARAM:") + GS + wxT("0") + GS + wxT("1") + GS + wxT("20") + GS + wxT("45") + GS);
    lines.Add(wxT("MACRO_OBJECT_FLOAT_PARAM:"));
    lines.Add(wxT("MACRO_OBJECT_STRING_PARAM:") + GS + wxT("one") + FS + wxT("two") + ESC + wxT("z") + GS +
              wxT("red") + GS);
    lines.Add(wxT("END_MACRO_OBJECT_SETTINGS:"));
    CMacroObject step;
    size_t pos = 0;
    ASSERT_EQ(step.ReadMacroObjectSettings(lines, pos), 1);
    EXPECT_EQ(step.m_markText, wxT("x") + ESC + wxT("Qy") + ESC);
    EXPECT_EQ(step.m_intParams, (std::vector<int32_t>{0, 1, 20, 45}));
    EXPECT_EQ(step.m_stringParams,
              (std::vector<wxString>{wxT("one\ntwo") + ESC + wxT("z"), wxT("red"), wxT("")}));

    // A Message whose only text is empty stays a Message with one text.
    const CMacroObject message = Step(MACRO_MESSAGE, {0, 1}, {}, {wxT("")});
    wxArrayString written;
    message.WriteMacroObjectSettings(written);
    EXPECT_EQ(written[3], wxT("MACRO_OBJECT_STRING_PARAM:") + GS);
    CMacroObject back;
    pos = 0;
    back.ReadMacroObjectSettings(written, pos);
    EXPECT_EQ(back, message);
    EXPECT_TRUE(back.HasWhatItNeeds());
}

// The list block of a data file: a macro without steps keeps every macro
// after it; the number in the begin line says only whether macros follow.
TEST(MacroBlocks, MacroListsReadEveryMacroTheirBlocksHold)
{
    auto block = [](const char* name, bool withStep) {
        std::string text = std::string("BEGIN_MACRO_VECTOR_SETTINGS:\x1D") + name + "\r\n";
        if (withStep)
            text += "BEGIN_MACRO_OBJECT_SETTINGS:\x1D" "0\x1D" "0\x1D\r\nMACRO_OBJECT_INT_PARAM:\x1D" "1\r\n"
                    "MACRO_OBJECT_FLOAT_PARAM:\r\nMACRO_OBJECT_STRING_PARAM:\r\nEND_MACRO_OBJECT_SETTINGS:\r\n";
        return text + "END_MACRO_VECTOR_SETTINGS:\r\n";
    };
    const struct
    {
        const char* what;
        std::string member;
        std::vector<wxString> names;
    } cases[] = {
        {"empty macro in the middle",
         "BEGIN_ALL_MACRO_SETTINGS:\t1\t3\r\n" + block("A", true) + block("B", false) + block("C", true) +
             "END_ALL_MACRO_SETTINGS:\r\n",
         {wxT("A"), wxT("B"), wxT("C")}},
        {"every macro empty", "BEGIN_ALL_MACRO_SETTINGS:\t1\t2\r\n" + block("A", false) + block("B", false) +
                                  "END_ALL_MACRO_SETTINGS:\r\n",
         {wxT("A"), wxT("B")}},
        {"number 0: none", "BEGIN_ALL_MACRO_SETTINGS:\t1\t0\r\n" + block("A", true) + "END_ALL_MACRO_SETTINGS:\r\n",
         {}},
        {"number above the blocks", "BEGIN_ALL_MACRO_SETTINGS:\t1\t9\r\n" + block("A", true) + block("B", true) +
                                        "END_ALL_MACRO_SETTINGS:\r\n",
         {wxT("A"), wxT("B")}},
        {"LF line ends", "BEGIN_ALL_MACRO_SETTINGS:\t1\t1\n" + block("A", true) + "END_ALL_MACRO_SETTINGS:\n",
         {wxT("A")}},
    };
    for (const auto& c : cases)
    {
        std::vector<wxString> names;
        for (const CMacroVector& macro : ReadMember(c.member))
            names.push_back(macro.m_name);
        EXPECT_EQ(names, c.names) << c.what;
    }
    const std::vector<CMacroVector> back = ReadMember(cases[0].member);
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back[1].m_steps.empty());
    EXPECT_EQ(back[2].m_steps, std::vector<CMacroObject>{Step(MACRO_GENERAL, {1})});
}

// Damaged and foreign blocks: what can be read is read, nothing more is made
// of them, and no count from the file makes the reader allocate without bound.
TEST(MacroBlocks, MalformedBlocksReadBoundedAndWithoutHarm)
{
    const wxString begin = wxT("BEGIN_MACRO_OBJECT_SETTINGS:") + GS + wxT("3") + GS + wxT("0") + GS;
    wxString many = wxT("MACRO_OBJECT_INT_PARAM:");
    wxString texts = wxT("MACRO_OBJECT_STRING_PARAM:");
    for (int i = 0; i < 10000; ++i)
    {
        many << GS << wxT("1");
        texts << GS;
    }
    const struct
    {
        const char* what;
        std::vector<wxString> lines;
        int result;
        size_t ints;
        size_t texts;
    } cases[] = {
        {"a step cut off at the end", {begin, wxT("MACRO_OBJECT_INT_PARAM:") + GS + wxT("1")}, -1, 1, 0},
        {"only the end line", {wxT("END_MACRO_OBJECT_SETTINGS:")}, -3, 0, 0},
        {"the macro's end first", {wxT("END_MACRO_VECTOR_SETTINGS:"), begin}, -1000, 0, 0},
        {"ten thousand numbers and texts", {begin, many, wxT("MACRO_OBJECT_FLOAT_PARAM:"), texts,
                                            wxT("END_MACRO_OBJECT_SETTINGS:")}, 1, 256, 256},
        {"lines of no key and a key inside a text",
         {begin, wxT("garbage"), wxT("MACRO_OBJECT_INT_PARAM:") + GS + wxT("x") + GS + wxT("7"),
          wxT("MACRO_OBJECT_FLOAT_PARAM:"), wxT("MACRO_OBJECT_STRING_PARAM:") + GS + wxT("END_MACRO_OBJECT_SETTINGS:"),
          wxT("END_MACRO_OBJECT_SETTINGS:")}, 1, 2, 1},
        {"an empty line", {wxT("")}, -3, 0, 0},
    };
    for (const auto& c : cases)
    {
        wxArrayString lines;
        for (const wxString& line : c.lines)
            lines.Add(line);
        CMacroObject step;
        size_t pos = 0;
        EXPECT_EQ(step.ReadMacroObjectSettings(lines, pos), c.result) << c.what;
        EXPECT_LE(pos, lines.size()) << c.what;
        EXPECT_EQ(step.m_intParams.size(), c.ints) << c.what;
        EXPECT_EQ(step.m_stringParams.size(), c.texts) << c.what;
        step.GetDescription();   // whatever was read, describing it does no harm
    }
    // A macro whose first step is incomplete is no macro; one whose later step
    // is incomplete keeps the steps before it.
    wxArrayString lines;
    lines.Add(wxT("BEGIN_MACRO_VECTOR_SETTINGS:") + GS + wxT("Broken"));
    lines.Add(begin);
    lines.Add(wxT("END_MACRO_VECTOR_SETTINGS:"));
    CMacroVector macro;
    size_t pos = 0;
    EXPECT_FALSE(macro.ReadMacroVectorSettings(lines, pos));
    EXPECT_EQ(pos, lines.size());
}

}  // namespace MacroBlocksTestFile
