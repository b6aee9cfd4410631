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

namespace MacroBlocksTestFile
{

namespace
{
const wxString GS(wxChar(29));
const wxString FS(wxChar(28));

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
    // A field separator in a text becomes a blank: the text stays one field.
    CMacroObject step = Step(4, {0}, {}, {wxT("a") + GS + wxT("b"), wxT("c")});
    step.m_markText = wxT("x") + GS + wxT("y");
    wxArrayString lines;
    step.WriteMacroObjectSettings(lines);
    CMacroObject back;
    size_t pos = 0;
    back.ReadMacroObjectSettings(lines, pos);
    EXPECT_EQ(back.m_markText, wxT("x y"));
    ASSERT_EQ(back.m_stringParams.size(), 2u);
    EXPECT_EQ(back.m_stringParams[0], wxT("a b"));
}

}  // namespace MacroBlocksTestFile
