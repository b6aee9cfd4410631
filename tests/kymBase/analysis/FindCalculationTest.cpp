/*
 * Pins down how CFindCalculation turns its settings into text and back, how it copies, and how it
 * loads and saves files. A sample object and its exact bytes form the reference pair: one helper
 * writes an object to a string, another reads a string into a fresh object, and a third compares
 * field by field. The run counter is not among the compared fields, so tests that care about it
 * check it themselves. Refused files are tried on an already filled object, to show that its
 * contents survive.
 */
#include <gtest/gtest.h>

#include "analysis/FindCalculation.h"
#include "analysis/TextLineReader.h"
#include "kymBase/analysis/RecordText.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

namespace FindCalculationTestFile
{

namespace {

CFindCalculation Sample()
{
    CFindCalculation f;
    // The initializer order is channel, high threshold, low threshold, time, rule, text; the
    // written line has rule, time, channel, high, low, text instead. Hence 9 comes last among the
    // numbers here and first in SAMPLE_TEXT.
    f.m_cursor1 = {2, 1.5f, -0.5f, 0.25f, 9, wxS("Stim")};
    f.m_cursor2.rule = 3;
    // 0.1 has no exact float value, so the text shows the stored one to 16 decimals:
    // 0.1000000014901161.
    f.m_cursor2.time = 0.1f;
    f.m_repeat_mode = 1;
    f.m_repeat_count = 5;
    f.m_add_mark1 = true;
    f.m_mark_label1 = wxS("Peak");
    f.m_add_mark2 = true; // with an empty label: no line, so it reads back false
    f.m_export_file_name = wxS("/home/lab/found values.txt");
    f.m_dialog_mode = 2;
    // Copying sets the dialog mode to 0, so the one local is returned directly and is meant to
    // arrive with mode 2.
    return f;
}

const std::string SAMPLE_TEXT = "BEGIN_FIND_SETTING\r\n"
                                "  FIND_CURSOR1: 9: 0.2500000000000000: 2: 1.5000000000000000: -0.5000000000000000: "
                                "Stim: \r\n"
                                "  FIND_CURSOR2: 3: 0.1000000014901161: 0: 0.0000000000000000: 0.0000000000000000: "
                                ": \r\n"
                                "  FIND_REPEAT: 1: 5: \r\n"
                                "  FIND_MARK_CURSOR1: Peak: \r\n"
                                "FIND_EXPORTFILENAME\r\n"
                                "/home/lab/found values.txt\r\n"
                                "FIND_DIALOG_MODE:2: \r\n"
                                "END_FIND_SETTING\r\n";

std::string Written(const CFindCalculation& f)
{
    return WrittenBytes([&](wxOutputStream& out) { EXPECT_TRUE(f.WriteSettings(out)); });
}

// Takes references because a copy would already have changed the dialog mode and negative
// channels.
void ExpectSame(const CFindCalculation& a, const CFindCalculation& b)
{
    EXPECT_EQ(a.m_cursor1, b.m_cursor1);
    EXPECT_EQ(a.m_cursor2, b.m_cursor2);
    EXPECT_EQ(a.m_repeat_mode, b.m_repeat_mode);
    EXPECT_EQ(a.m_repeat_count, b.m_repeat_count);
    EXPECT_EQ(a.m_mark_label1, b.m_mark_label1);
    EXPECT_EQ(a.m_mark_label2, b.m_mark_label2);
    EXPECT_EQ(a.m_add_mark1, b.m_add_mark1);
    EXPECT_EQ(a.m_add_mark2, b.m_add_mark2);
    EXPECT_EQ(a.m_export_file_name, b.m_export_file_name);
    EXPECT_EQ(a.m_dialog_mode, b.m_dialog_mode);
}

// Expected is the result ReadSettings must return, not the contents.
CFindCalculation ReadText(const std::string& text, bool expected = true)
{
    CBytesStream stream(text);
    CFindCalculation f;
    // A non-zero start makes it visible that reading sets the counter to 0, even from an empty
    // stream.
    f.m_run_counter = 7;
    EXPECT_EQ(f.ReadSettings(stream), expected);
    return f;
}

} // namespace

TEST(FindCalculationTest, WritesAndReadsTheBlockInAnyLocale)
{
    CScopedCommaLocale comma;
    // With a decimal comma in force, locale-dependent formatting would give "0,25" and parsing
    // would stop at the point.
    VGF_REQUIRE_COMMA_LOCALE(comma);
    EXPECT_EQ(Written(Sample()), SAMPLE_TEXT);

    CFindCalculation expected = Sample();
    expected.m_add_mark2 = false;
    const CFindCalculation back = ReadText(SAMPLE_TEXT);
    ExpectSame(back, expected);
    EXPECT_EQ(back.m_run_counter, 0);
    // The bytes match although m_add_mark2 went from true to false: with an empty label neither
    // state writes a line.
    EXPECT_EQ(Written(back), SAMPLE_TEXT);
}

TEST(FindCalculationTest, ReadsTolerantly)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::function<void(const CFindCalculation&)> check;
    };
    // Each text is only a fragment, mostly without begin or end line, and ReadSettings must still
    // return true for it.
    const Case cases[] = {
        {"an empty stream gives the defaults", "",
         [](const CFindCalculation& f) {
             ExpectSame(f, CFindCalculation());
             EXPECT_EQ(f.m_run_counter, 0);
         }},
        {"a text field with a colon is cut there",
         "  FIND_CURSOR1: 1: 2.5: 3: 4: 5: a:b: \r\n",
         [](const CFindCalculation& f) {
             EXPECT_EQ(f.m_cursor1.mark_text, wxS("a"));
             EXPECT_EQ(f.m_cursor1.rule, 1);
             EXPECT_EQ(f.m_cursor1.time, 2.5f);
             EXPECT_EQ(f.m_cursor1.channel, 3);
         }},
        {"numbers that do not read keep the defaults",
         "  FIND_CURSOR2: x: 1,5: -: 7: y: \r\n  FIND_REPEAT: 2: many: \r\n",
         [](const CFindCalculation& f) {
             // Fields fail one by one: "x", "1,5", "-" and "y" leave their defaults, while the 7
             // between them still lands in the high threshold.
             EXPECT_EQ(f.m_cursor2.rule, 0);
             EXPECT_EQ(f.m_cursor2.time, 0.0f);
             EXPECT_EQ(f.m_cursor2.channel, 0);
             EXPECT_EQ(f.m_cursor2.high_threshold, 7.0f);
             EXPECT_EQ(f.m_cursor2.low_threshold, 0.0f);
             EXPECT_EQ(f.m_repeat_mode, 2);
             EXPECT_EQ(f.m_repeat_count, 1);
         }},
        {"a negative channel as read, and a float beyond range keeps its default",
         "  FIND_CURSOR1: 1: 1e60: -4: 0: 0: : \r\n",
         [](const CFindCalculation& f) {
             // Reading keeps the -4; it is copying that turns a negative channel into 0.
             EXPECT_EQ(f.m_cursor1.channel, -4);
             EXPECT_EQ(f.m_cursor1.time, 0.0f);
         }},
        {"a key inside a text is not the line's key",
         "  FIND_MARK_CURSOR1: see FIND_CURSOR2: \r\n",
         [](const CFindCalculation& f) {
             EXPECT_TRUE(f.m_add_mark1);
             EXPECT_EQ(f.m_mark_label1, wxS("see FIND_CURSOR2"));
             EXPECT_EQ(f.m_cursor2, CFindCalculation::Cursor());
         }},
        {"the block ends at its end line", "FIND_DIALOG_MODE:1: \r\nEND_FIND_SETTING\r\nFIND_DIALOG_MODE:2: \r\n",
         [](const CFindCalculation& f) { EXPECT_EQ(f.m_dialog_mode, 1); }},
        {"an export name at the end of the text without its line",
         "FIND_EXPORTFILENAME\r\n", [](const CFindCalculation& f) { EXPECT_TRUE(f.m_export_file_name.empty()); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.check(ReadText(c.text));
    }
}

TEST(FindCalculationTest, CopiesAsTheDialogExpects)
{
    CFindCalculation source = Sample();
    source.m_cursor1.channel = -3;
    source.m_cursor2.channel = -1;
    source.m_run_counter = 9;

    // Construction and assignment differ in the dialog mode: a new copy gets 0, while an assigned
    // object keeps its own. Both set the run counter and negative channels to 0.
    const CFindCalculation copy(source);
    EXPECT_EQ(copy.m_cursor1.channel, 0);
    EXPECT_EQ(copy.m_cursor2.channel, 0);
    EXPECT_EQ(copy.m_run_counter, 0);
    EXPECT_EQ(copy.m_dialog_mode, 0); // a copy starts in the first mode
    EXPECT_EQ(copy.m_cursor1.mark_text, wxS("Stim"));
    EXPECT_EQ(copy.m_export_file_name, source.m_export_file_name);

    CFindCalculation target;
    target.m_dialog_mode = 1;
    target.m_run_counter = 4;
    target = source;
    EXPECT_EQ(target.m_dialog_mode, 1); // assignment keeps the target's mode
    EXPECT_EQ(target.m_run_counter, 0);
    EXPECT_EQ(target.m_repeat_count, 5);
    EXPECT_EQ(target.m_cursor1.channel, 0);

    // Set again to non-zero because an ordinary assignment would clear it, which is how a missing
    // self-check would show.
    target.m_run_counter = 4;
    target = target;
    EXPECT_EQ(target.m_run_counter, 4); // assignment to itself does nothing
}

TEST(FindCalculationTest, Files)
{
    CTempDir dir;
    const wxString path = (dir.Path() / "FindSettings.kymfind").string();
    wxString error;
    ASSERT_TRUE(Sample().SaveFile(path, error)) << error;
    EXPECT_EQ(ReadBytesFile(dir.Path() / "FindSettings.kymfind"), SAMPLE_TEXT);
    CFindCalculation loaded;
    ASSERT_TRUE(loaded.LoadFile(path, error)) << error;
    EXPECT_EQ(loaded.m_cursor1, Sample().m_cursor1);
    // Loading takes the mode from the file, unlike assignment.
    EXPECT_EQ(loaded.m_dialog_mode, 2);

    // Damaged, oversized and missing files change nothing.
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The first case is a single line whose digits alone fill MAX_LINE_BYTES, so the key in front
    // pushes it over the limit.
    const Case cases[] = {
        {"long.kymfind", "FIND_CURSOR1: " + std::string(CTextLineReader::MAX_LINE_BYTES, '7') + "\n"},
        {"huge.kymfind",
         [] {
             std::string bytes(CFindCalculation::MAX_FILE_BYTES + 1, 'x');
             // A newline at every 1000th byte keeps lines to 999 characters, so this case is aimed
             // at the total size, one byte over the limit.
             for (size_t i = 999; i < bytes.size(); i += 1000)
                 bytes[i] = '\n';
             return bytes;
         }()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytesFile(dir.Path() / c.name, c.bytes);
        CFindCalculation kept = Sample();
        EXPECT_FALSE(kept.LoadFile((dir.Path() / c.name).string(), error));
        EXPECT_NE(error.Find(wxS("damaged")), wxNOT_FOUND) << error;
        // The object was filled beforehand, so a load that cleared or half-overwrote it before
        // failing would show here.
        ExpectSame(kept, Sample());
    }
    CFindCalculation kept = Sample();
    EXPECT_FALSE(kept.LoadFile((dir.Path() / "missing.kymfind").string(), error));
    EXPECT_FALSE(error.empty());
    ExpectSame(kept, Sample());
}

}  // namespace FindCalculationTestFile
