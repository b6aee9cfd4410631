// The display settings: defaults, the BEGIN_DISPLAY_SETTINGS block (round trip,
// old and damaged input), the device history and the preferences export.
#include "channels/DisplaySettings.h"

#include <wx/convauto.h>

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/mstream.h>

#include <functional>
#include <random>
#include <string>

namespace DisplaySettingsTestFile
{

namespace
{
// Reading a block and SetEveryFieldOffDefault both change the foreground colour, which is
// program-wide and not a member of the settings. Black is put back on both sides of a test, since
// WrittenBlockHasItsLinesInOrder expects FOREGROUND_COLOUR: 0: 0: 0.
class DisplaySettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetProgramForegroundColour(wxColour(0, 0, 0)); }
    void TearDown() override { SetProgramForegroundColour(wxColour(0, 0, 0)); }
};

// Returns the exact bytes that WriteSettings produces, so that tests can compare them, feed them
// to ReadBlock or match them with an exported file.
std::string WriteBlock(CDisplaySettings& settings)
{
    wxMemoryOutputStream memory;
    {
        // The text stream lives in its own scope, so it is gone, with nothing left to pass on,
        // before the memory stream is measured. The mode is native, yet the tests compare with CR
        // LF literals on whatever platform they run.
        wxCLocaleTextOutputStream out(memory, wxEOL_NATIVE, wxConvUTF8);
        EXPECT_EQ(settings.WriteSettings(out), 0);
    }
    std::string text(memory.GetLength(), '\0');
    // CopyTo fills bytes that already exist, so the string had to be given its full length first.
    memory.CopyTo(text.data(), text.size());
    return text;
}

// Reads the block from the text; returns what is left in the stream after it.
std::string ReadBlock(CDisplaySettings& settings, const std::string& text)
{
    // The memory stream reads straight from the caller's string and keeps no copy, so the text
    // must outlive this call.
    wxMemoryInputStream memory(text.data(), text.size());
    wxCLocaleTextInputStream in(memory, wxT(" \t"), wxConvUTF8);
    // Zero is expected for damaged, unterminated and empty input too; a bad line is not reported
    // as a failure.
    EXPECT_EQ(settings.ReadSettings(in), 0);
    std::string rest;
    // The rest is taken from the memory stream and not from the text stream. A reader that fetched
    // bytes beyond the END line would therefore show up as a shortened rest.
    while (memory.CanRead())
        rest += static_cast<char>(memory.GetC());
    return rest;
}

// Frames the body with the two marker lines. The body has to bring its own CR LF after its last
// line, or the END marker would be glued to that line.
std::string Block(const std::string& body)
{
    return "BEGIN_DISPLAY_SETTINGS\r\n" + body + "END_DISPLAY_SETTINGS\r\n";
}

// Gives the fields values that differ from the defaults, so that one forgotten in copying, writing
// or reading shows as a difference. The values must also lie in the ranges the reader accepts, or
// a round trip would fall back to a default. A new field belongs both here and in
// ExpectSameSettings.
void SetEveryFieldOffDefault(CDisplaySettings& s)
{
    s.m_raw_ch_bar = wxColour(1, 2, 3);
    s.m_comp_ch_bar = wxColour(4, 5, 6);
    s.m_dac_ch_bar = wxColour(7, 8, 9);
    s.m_din_ch_bar = wxColour(10, 11, 12);
    s.m_graph_background = wxColour(13, 14, 15);
    s.m_graph_disabled_background = wxColour(16, 17, 18);
    s.m_grid_colour = wxColour(19, 20, 21);
    s.m_grid_x_divisions = 5;
    s.m_grid_y_divisions = 6;
    s.m_minor_divisions = 3;
    s.m_minor_time_divisions = 4;
    s.m_display_scaling = 125;
    s.m_cursor_colour = wxColour(22, 23, 24);
    s.m_cursor_width = 3;
    s.m_cursor_click_width = 7;
    s.m_block_separator_colour = wxColour(25, 26, 27);
    s.m_block_separator_width = 4;
    s.m_mark_cursor_colour = wxColour(28, 29, 30);
    s.m_mark_line_width = 2;
    // A failing ASSERT leaves only this helper: the fields below would keep their defaults and the
    // calling test would go on.
    ASSERT_TRUE(s.m_voltmeter_font.SetNativeFontInfo("Serif 9"));
    ASSERT_TRUE(s.m_voltmeter_value_font.SetNativeFontInfo("Monospace Italic 14"));
    s.m_voltmeter = 2;
    s.m_journal_columns = 12;
    s.m_data_precision = 6;
    // Every second one of the 26 bits is set, from bit 1 to bit 25. If only the writer or only the
    // reader mirrored the order, 0x1555555 would come back.
    s.m_visible_functions = 0x2AAAAAA;
    s.m_data_separator = 3;
    s.m_graph_line_width = 5;
    s.m_max_display_length = 123456;
    s.m_max_online_display_length = 654321;
    s.m_language = 7;
    // The three start-up flags share one number in the file, worth 1, 2 and 4. False, false and
    // true here are written as 4.
    s.m_show_tips = false;
    s.m_startup_option2 = false;
    s.m_tip_index = 9;
    s.m_startup_option3 = true;
    // The colon also separates the numbers on other lines, so this name comes back whole only if
    // the reader takes everything up to the line end.
    s.m_last_used_hardware = "QVMU 4: rev B";
    // The codes are deliberately unsorted, because their order is part of the value.
    s.m_device_history = {22, 47, 3};
    s.m_analysis_button = 5;
    s.m_metabolic_analysis_type = 1;
    s.m_socket_server_port = 3000;
    SetProgramForegroundColour(wxColour(31, 32, 33));
}

// Compares member by member, so a failure names the field. Which background is in use and the
// program's foreground colour are not covered; tests that care about them check them separately.
void ExpectSameSettings(const CDisplaySettings& a, const CDisplaySettings& b)
{
    EXPECT_EQ(a.m_raw_ch_bar, b.m_raw_ch_bar);
    EXPECT_EQ(a.m_comp_ch_bar, b.m_comp_ch_bar);
    EXPECT_EQ(a.m_dac_ch_bar, b.m_dac_ch_bar);
    EXPECT_EQ(a.m_din_ch_bar, b.m_din_ch_bar);
    EXPECT_EQ(a.m_graph_background, b.m_graph_background);
    EXPECT_EQ(a.m_graph_disabled_background, b.m_graph_disabled_background);
    EXPECT_EQ(a.m_grid_colour, b.m_grid_colour);
    EXPECT_EQ(a.m_grid_x_divisions, b.m_grid_x_divisions);
    EXPECT_EQ(a.m_grid_y_divisions, b.m_grid_y_divisions);
    EXPECT_EQ(a.m_minor_divisions, b.m_minor_divisions);
    EXPECT_EQ(a.m_minor_time_divisions, b.m_minor_time_divisions);
    EXPECT_EQ(a.m_display_scaling, b.m_display_scaling);
    EXPECT_EQ(a.m_cursor_colour, b.m_cursor_colour);
    EXPECT_EQ(a.m_cursor_width, b.m_cursor_width);
    EXPECT_EQ(a.m_cursor_click_width, b.m_cursor_click_width);
    EXPECT_EQ(a.m_block_separator_colour, b.m_block_separator_colour);
    EXPECT_EQ(a.m_block_separator_width, b.m_block_separator_width);
    EXPECT_EQ(a.m_mark_cursor_colour, b.m_mark_cursor_colour);
    EXPECT_EQ(a.m_mark_line_width, b.m_mark_line_width);
    // Fonts are compared by their description text, which is also the form that has to survive the
    // file.
    EXPECT_EQ(a.m_voltmeter_font.GetNativeFontInfoDesc(), b.m_voltmeter_font.GetNativeFontInfoDesc());
    EXPECT_EQ(a.m_voltmeter_value_font.GetNativeFontInfoDesc(), b.m_voltmeter_value_font.GetNativeFontInfoDesc());
    EXPECT_EQ(a.m_voltmeter, b.m_voltmeter);
    EXPECT_EQ(a.m_journal_columns, b.m_journal_columns);
    EXPECT_EQ(a.m_data_precision, b.m_data_precision);
    EXPECT_EQ(a.m_visible_functions, b.m_visible_functions);
    EXPECT_EQ(a.m_data_separator, b.m_data_separator);
    EXPECT_EQ(a.m_graph_line_width, b.m_graph_line_width);
    EXPECT_EQ(a.m_max_display_length, b.m_max_display_length);
    EXPECT_EQ(a.m_max_online_display_length, b.m_max_online_display_length);
    EXPECT_EQ(a.m_language, b.m_language);
    EXPECT_EQ(a.m_show_tips, b.m_show_tips);
    EXPECT_EQ(a.m_startup_option2, b.m_startup_option2);
    EXPECT_EQ(a.m_tip_index, b.m_tip_index);
    EXPECT_EQ(a.m_startup_option3, b.m_startup_option3);
    EXPECT_EQ(a.m_last_used_hardware, b.m_last_used_hardware);
    EXPECT_EQ(a.m_device_history, b.m_device_history);
    EXPECT_EQ(a.m_analysis_button, b.m_analysis_button);
    EXPECT_EQ(a.m_metabolic_analysis_type, b.m_metabolic_analysis_type);
    EXPECT_EQ(a.m_socket_server_port, b.m_socket_server_port);
}

// There are two sets of defaults: a new object shows 26 journal columns, SetDefaults gives 10.
// SetDefaults also restores only some of the fields, and this test pins down which ones it leaves
// alone.
TEST_F(DisplaySettingsTest, ConstructorAndFactoryValues)
{
    CDisplaySettings s;
    EXPECT_EQ(s.m_raw_ch_bar, wxColour(200, 200, 255));
    EXPECT_EQ(s.m_comp_ch_bar, wxColour(200, 255, 200));
    EXPECT_EQ(s.m_din_ch_bar, wxColour(120, 120, 255));
    EXPECT_EQ(s.GetBackground(), wxColour(255, 255, 255));
    EXPECT_EQ(s.m_journal_columns, 26);
    // 0x3FFFFFF is 26 one bits, one for each function, so all of them start visible.
    EXPECT_EQ(s.m_visible_functions, 0x3FFFFFFu);
    EXPECT_EQ(s.m_voltmeter_font.GetPointSize(), 12);
    EXPECT_EQ(s.m_voltmeter_font.GetWeight(), wxFONTWEIGHT_BOLD);

    s.m_journal_columns = 30;
    s.m_grid_x_divisions = 4;
    s.m_language = 3;
    s.m_cursor_width = 9;
    s.m_last_used_hardware = "ELVIS";
    s.m_device_history = {1};
    // The choice of background is reset by SetDefaults as well, although it is not written to the
    // block as a setting of its own.
    s.UseDisabledBackground(true);
    s.SetDefaults();
    EXPECT_EQ(s.m_journal_columns, 10);        // factory differs from the constructor
    EXPECT_EQ(s.m_cursor_width, 2);
    EXPECT_EQ(s.m_grid_x_divisions, 4);        // left alone by the factory
    EXPECT_EQ(s.m_language, 3);
    EXPECT_EQ(s.m_last_used_hardware, "ELVIS");
    EXPECT_EQ(s.m_device_history.size(), 1u);
    EXPECT_FALSE(s.IsDisabledBackgroundInUse());
}

// Copy construction and assignment differ on purpose in this test: a copy takes over which
// background is in use, while an assignment transfers the settings and leaves the target's own
// choice.
TEST_F(DisplaySettingsTest, CopyKeepsTheBackgroundInUse)
{
    CDisplaySettings source;
    SetEveryFieldOffDefault(source);
    source.UseDisabledBackground(true);

    CDisplaySettings copy(source);
    ExpectSameSettings(copy, source);
    EXPECT_TRUE(copy.IsDisabledBackgroundInUse());
    EXPECT_EQ(copy.GetBackground(), wxColour(16, 17, 18));
    // GetBackground returns a reference, so the addresses can be compared. A copy still referring
    // to the source's colour would pass the value check above and dangle once the source is gone.
    EXPECT_NE(&copy.GetBackground(), &source.GetBackground());   // its own colour, not the source's

    CDisplaySettings assigned;
    assigned = source;
    ExpectSameSettings(assigned, source);
    EXPECT_FALSE(assigned.IsDisabledBackgroundInUse());
    // Self-assignment must leave the values standing, which matters if the operator ever clears a
    // field before copying it.
    assigned = assigned;
    EXPECT_EQ(assigned.m_tip_index, 9);
}

TEST_F(DisplaySettingsTest, WrittenBlockHasItsLinesInOrder)
{
    CDisplaySettings s;
    s.m_device_history = {3, 5, 7};
    s.m_last_used_hardware = "MUN";
    const std::string text = WriteBlock(s);
    // Grid divisions are stored as the count less one, so 8 by 8 appears as 7: 7. The last number
    // of GRAPH_BACKGROUND is the line width. The text stops after the voltmeter number because
    // font descriptions follow, and those depend on the platform.
    const std::string expectedStart =
        "BEGIN_DISPLAY_SETTINGS\r\n"
        "RAW_CH_BAR: 200: 200: 255:\r\n"
        "COMP_CH_BAR: 200: 255: 200:\r\n"
        "DAC_CH_BAR: 255: 200: 200:\r\n"
        "DIN_CH_BAR: 120: 120: 255:\r\n"
        "FOREGROUND_COLOUR: 0: 0: 0:\r\n"
        "GRAPH_BACKGROUND: 255: 255: 255: 2:\r\n"
        "GRID: 210: 210: 210: 7: 7: 2: 0:\r\n"
        "MAIN_CURSOR: 255: 0: 0: 2: 5:\r\n"
        "BLOCK_SEPARATOR: 0: 0: 0: 3:\r\n"
        "MARK_CURSOR: 0: 0: 0: 1:\r\n"
        "VOLTMETER: 1: ";
    EXPECT_EQ(text.substr(0, expectedStart.size()), expectedStart);
    // STARTUP_DISPLAY_OPTIONS is 3 because the first two flags are on (1 + 2) and the third is
    // off. VISIBLE_FUNCTIONS gives the number of digits and then one digit for each function.
    const std::string expectedEnd =
        "DATA_PRECISION: 3\r\n"
        "DATA_SEPARATOR: 1\r\n"
        "LANGUAGE: 1\r\n"
        "VISIBLE_FUNCTIONS: 26: 11111111111111111111111111\r\n"
        "MAX_DISPLAY_LENGTH: 300000\r\n"
        "MAX_ONLINE_DISPLAY_LENGTH: 300000\r\n"
        "STARTUP_DISPLAY_OPTIONS: 3\r\n"
        "STARTUP_TIP_INDEX: 0\r\n"
        "LAST_USED_HARDWARE: MUN\r\n"
        "GRAPH_DISABLED_BACKGROUND: 240: 240: 240:\r\n"
        "ANALYSIS_BUTTON_INDEX: 0\r\n"
        "SOCKET_SERVER_PORT: 0\r\n"
        "METABOLIC_ANALYSIS_TYPE: 0\r\n"
        "NUM_COLUMN_IN_JOURNAL_SHEET: 26\r\n"
        "DISPLAY_SCALING: 100\r\n"
        "DEVICE_HISTORY_ARRAY: 3:5:7:\r\n"
        "END_DISPLAY_SETTINGS\r\n";
    // Without this guard a short text would make the unsigned subtraction below wrap round, and
    // substr would throw.
    ASSERT_GE(text.size(), expectedEnd.size());
    EXPECT_EQ(text.substr(text.size() - expectedEnd.size()), expectedEnd);
    size_t lines = 0;
    size_t lineFeeds = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // At the last character compare sees only what is left, so the two-character test does not
        // run past the end.
        lines += text.compare(i, 2, "\r\n") == 0;
        lineFeeds += text[i] == '\n';
    }
    // Twelve lines from BEGIN to VOLTMETER and seventeen from DATA_PRECISION to END make 29, so no
    // further line can hide between the two compared parts.
    EXPECT_EQ(lines, 29u);
    EXPECT_EQ(lineFeeds, lines);   // every line ends in CR LF
}

// The guard stays alive through writing and reading, so a number or font size that picked up the
// decimal comma in either direction would show.
TEST_F(DisplaySettingsTest, RoundTripOfEveryFieldUnderCommaLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CDisplaySettings written;
    SetEveryFieldOffDefault(written);
    const std::string text = WriteBlock(written);
    // Black is set between writing and reading; otherwise the colour check below would pass on
    // what SetEveryFieldOffDefault left behind.
    SetProgramForegroundColour(wxColour(0, 0, 0));

    CDisplaySettings read;
    // The extra line must remain in the stream untouched: reading stops right after the END line,
    // so another block can follow in the same stream.
    EXPECT_EQ(ReadBlock(read, text + "NEXT BLOCK\r\n"), "NEXT BLOCK\r\n");
    ExpectSameSettings(read, written);
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(31, 32, 33));
    // Writing once more and comparing bytes also covers what ExpectSameSettings does not look at,
    // such as the foreground colour.
    EXPECT_EQ(WriteBlock(read), text);
}

// The last-used hardware name must come back exactly as written, however often
// the settings are saved and loaded again (it used to gain a blank each time).
TEST_F(DisplaySettingsTest, LastUsedHardwareDoesNotGrowOnEverySave)
{
    CDisplaySettings settings;
    settings.SetLastUsedHardware("QVMU");
    const std::string first = WriteBlock(settings);
    std::string text = first;
    for (int cycle = 0; cycle < 20; ++cycle)
    {
        // A new object is used in each cycle, so the name can come only from the text and not from
        // an earlier pass.
        CDisplaySettings again;
        ReadBlock(again, text);
        ASSERT_EQ(again.m_last_used_hardware, "QVMU") << "cycle " << cycle;
        text = WriteBlock(again);
    }
    EXPECT_EQ(text, first);

    // A line break in the name cannot split the line and end the block early.
    CDisplaySettings broken;
    broken.SetLastUsedHardware("QVMU\nEND_DISPLAY_SETTINGS\r\nLANGUAGE: 9");
    broken.m_language = 4;
    CDisplaySettings reread;
    ReadBlock(reread, WriteBlock(broken));
    // Each line break character becomes one blank: the LF gives one, the CR LF pair gives two.
    EXPECT_EQ(reread.m_last_used_hardware, "QVMU END_DISPLAY_SETTINGS  LANGUAGE: 9");
    // The real LANGUAGE line stands before the hardware name in the block. Had the name been split
    // and reading gone on, its LANGUAGE: 9 would have come later and won.
    EXPECT_EQ(reread.m_language, 4);
    // Reading begins with the factory value 10, so 26 can come only from the
    // NUM_COLUMN_IN_JOURNAL_SHEET line, which is written after the name.
    EXPECT_EQ(reread.m_journal_columns, 26);   // read on past the name

    // Files saved while the fault was there are healed on reading.
    CDisplaySettings grown;
    // All leading blanks are dropped, however many have gathered.
    ReadBlock(grown, Block("LAST_USED_HARDWARE:      QVMU\r\n"));
    EXPECT_EQ(grown.m_last_used_hardware, "QVMU");
}

// One row of the reading test: a name for failure messages, the lines to put between the markers,
// and the checks to run on the settings read from them.
struct SLineCase
{
    const char* name;
    std::string body;
    std::function<void(const CDisplaySettings&)> check;
};

TEST_F(DisplaySettingsTest, ReadingSingleLines)
{
    // Worked values: 256, 511 and 300 keep their low 8 bits and give 0, 255 and 44. The digits 101
    // give 4 + 1 = 5. A display length of 100000 ends as 300000, while 100001 is taken as it is,
    // so the limit itself is excluded.
    const SLineCase cases[] = {
        {"graph background without width", "GRAPH_BACKGROUND: 1: 2: 3:\r\n",
         [](const CDisplaySettings& s) {
             EXPECT_EQ(s.m_graph_background, wxColour(1, 2, 3));
             // A missing width leaves the default 2, whereas a width that is present but out of
             // range, such as 0 or 11 in the next cases, ends as 1.
             EXPECT_EQ(s.m_graph_line_width, 2);
         }},
        {"graph line width 0", "GRAPH_BACKGROUND: 1: 2: 3: 0:\r\n",
         [](const CDisplaySettings& s) { EXPECT_EQ(s.m_graph_line_width, 1); }},
        {"graph line width 11", "GRAPH_BACKGROUND: 1: 2: 3: 11:\r\n",
         [](const CDisplaySettings& s) { EXPECT_EQ(s.m_graph_line_width, 1); }},
        {"grid with the two counts only", "GRID: 9: 9: 9: 7: 7:\r\n",
         [](const CDisplaySettings& s) {
             // The file holds the count less one, so the 7 on the line means 8 divisions.
             EXPECT_EQ(s.m_grid_x_divisions, 8);
             EXPECT_EQ(s.m_grid_y_divisions, 8);
             EXPECT_EQ(s.m_minor_divisions, 2);
             EXPECT_EQ(s.m_minor_time_divisions, 0);
         }},
        {"main cursor without click width", "MAIN_CURSOR: 0: 0: 255: 4:\r\n",
         [](const CDisplaySettings& s) {
             EXPECT_EQ(s.m_cursor_colour, wxColour(0, 0, 255));
             EXPECT_EQ(s.m_cursor_width, 4);
             // Older lines end before the click width, and the field then keeps its default.
             EXPECT_EQ(s.m_cursor_click_width, 5);
         }},
        {"max display length 100000", "MAX_DISPLAY_LENGTH: 100000\r\n",
         [](const CDisplaySettings& s) { EXPECT_EQ(s.m_max_display_length, 300000); }},
        {"max display length 100001", "MAX_DISPLAY_LENGTH: 100001\r\n",
         [](const CDisplaySettings& s) { EXPECT_EQ(s.m_max_display_length, 100001); }},
        {"start-up options 5", "STARTUP_DISPLAY_OPTIONS: 5\r\n",
         [](const CDisplaySettings& s) {
             // 5 is 1 + 4: the first and third flags are on and the second is off.
             EXPECT_TRUE(s.m_show_tips);
             EXPECT_FALSE(s.m_startup_option2);
             EXPECT_TRUE(s.m_startup_option3);
         }},
        {"device history", "DEVICE_HISTORY_ARRAY: 3:5:7:\r\n",
         [](const CDisplaySettings& s) { EXPECT_EQ(s.m_device_history, (std::deque<int32_t>{3, 5, 7})); }},
        {"device history key alone", "DEVICE_HISTORY_ARRAY: \r\n",
         [](const CDisplaySettings& s) { EXPECT_TRUE(s.m_device_history.empty()); }},
        {"disabled background only", "GRAPH_DISABLED_BACKGROUND: 1: 2: 3:\r\n",
         [](const CDisplaySettings& s) {
             EXPECT_EQ(s.m_graph_disabled_background, wxColour(1, 2, 3));
             // One key is not to be mistaken for the other: the line for the disabled background
             // must leave the normal one white.
             EXPECT_EQ(s.m_graph_background, wxColour(255, 255, 255));
         }},
        {"colours cut to 8 bits", "RAW_CH_BAR: 256: 511: 300:\r\n",
         [](const CDisplaySettings& s) { EXPECT_EQ(s.m_raw_ch_bar, wxColour(0, 255, 44)); }},
        {"short visible-function string", "VISIBLE_FUNCTIONS: 3: 101\r\n",
         [](const CDisplaySettings& s) { EXPECT_EQ(s.m_visible_functions, 5u); }},
        {"journal columns 0", "NUM_COLUMN_IN_JOURNAL_SHEET: 0\r\n",
         [](const CDisplaySettings& s) { EXPECT_EQ(s.m_journal_columns, 10); }},
        {"hardware name with a key inside", "LAST_USED_HARDWARE: GRID END_DISPLAY_SETTINGS\r\nLANGUAGE: 4\r\n",
         [](const CDisplaySettings& s) {
             EXPECT_EQ(s.m_last_used_hardware, "GRID END_DISPLAY_SETTINGS");
             // The word GRID inside the name must not be treated as a grid line; keys count only
             // where a line starts.
             EXPECT_EQ(s.m_grid_x_divisions, 8);
             EXPECT_EQ(s.m_language, 4);   // reading went on
         }},
        {"any order, lines without key",
         "just a remark\r\n\r\nLANGUAGE: 2\r\nDATA_PRECISION: 5\r\nRAW_CH_BAR: 9: 9: 9:\r\n",
         [](const CDisplaySettings& s) {
             EXPECT_EQ(s.m_language, 2);
             EXPECT_EQ(s.m_data_precision, 5);
             EXPECT_EQ(s.m_raw_ch_bar, wxColour(9, 9, 9));
             EXPECT_EQ(s.m_journal_columns, 10);   // missing lines: factory values
             EXPECT_EQ(s.m_max_display_length, 300000);
         }},
    };
    for (const SLineCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case gets new settings, so nothing read in one can satisfy the checks of the next.
        CDisplaySettings s;
        ReadBlock(s, Block(c.body));
        c.check(s);
    }
}

TEST_F(DisplaySettingsTest, ReadingStartsFromDefaultsAndStopsAtTheEnd)
{
    CDisplaySettings s;
    // These values differ from the defaults, so the checks below show that reading resets the
    // object first instead of only overlaying the lines it finds.
    s.m_cursor_width = 9;
    s.m_language = 5;
    s.m_voltmeter_font = wxFont(wxFontInfo(30));
    s.UseDisabledBackground(true);
    // No END line: the block ends with the stream, the last line without line end.
    ReadBlock(s, "BEGIN_DISPLAY_SETTINGS\r\nDATA_SEPARATOR: 2");
    EXPECT_EQ(s.m_cursor_width, 2);
    // Reading resets more than SetDefaults does: SetDefaults leaves the language alone, but here 5
    // has gone back to 1.
    EXPECT_EQ(s.m_language, 1);
    EXPECT_EQ(s.m_voltmeter_font.GetPointSize(), 12);
    EXPECT_EQ(s.m_data_separator, 2);
    EXPECT_FALSE(s.IsDisabledBackgroundInUse());

    CDisplaySettings empty;
    EXPECT_EQ(ReadBlock(empty, ""), "");
    // Even an empty stream has an effect: the 26 columns of the constructor become the factory
    // value 10.
    EXPECT_EQ(empty.m_journal_columns, 10);
}

// Damaged values never crash the reader and never reach a field out of range:
// the field keeps the value it had.
TEST_F(DisplaySettingsTest, DamagedValuesLeaveFieldsAlone)
{
    // Far more codes than the history may hold, on one very long line, to show that the list is
    // capped while the line is still read to its end.
    std::string manyCodes = "DEVICE_HISTORY_ARRAY: ";
    for (int i = 0; i < 100000; ++i)
        manyCodes += std::to_string(i) + ":";
    // Each line breaks one rule: too large, negative, too long for 32 bits, not a number, or cut
    // short. They share one block, so the test also shows that a bad line does not stop the lines
    // after it.
    const std::string body =
        "GRID: 1: 2: 3: 2147483647: -5: 99999999999: x:\r\n"
        "DATA_PRECISION: 100000\r\n"
        "DATA_SEPARATOR: 9\r\n"
        "MAX_DISPLAY_LENGTH: 2147483647\r\n"
        "MAX_ONLINE_DISPLAY_LENGTH: -1\r\n"
        "MAIN_CURSOR: 1:\r\n"
        "MARK_CURSOR: a: b: c: -4:\r\n"
        "VISIBLE_FUNCTIONS: 26: 10x1\r\n"
        "NUM_COLUMN_IN_JOURNAL_SHEET: 99999999\r\n"
        "SOCKET_SERVER_PORT: 70000\r\n"
        "ANALYSIS_BUTTON_INDEX: 11\r\n"
        "METABOLIC_ANALYSIS_TYPE: -1\r\n"
        "STARTUP_TIP_INDEX: -3\r\n"
        "VOLTMETER: zz: : \r\n"
        "DISPLAY_SCALING: 0\r\n"
        "LANGUAGE: 12abc\r\n"
        + manyCodes + "\r\n";
    CDisplaySettings s;
    ReadBlock(s, Block(body));
    const CDisplaySettings defaults;
    // The valid colour is accepted although the counts on the same line are bad; values are judged
    // one by one and not by the line.
    EXPECT_EQ(s.m_grid_colour, wxColour(1, 2, 3));
    // Adding the one that the file leaves out to 2147483647 would overflow 32 bits, so such a
    // count has to be refused before the addition.
    EXPECT_EQ(s.m_grid_x_divisions, 8);
    EXPECT_EQ(s.m_grid_y_divisions, 8);
    EXPECT_EQ(s.m_minor_divisions, 2);
    EXPECT_EQ(s.m_minor_time_divisions, 0);
    EXPECT_EQ(s.m_data_precision, 3);
    EXPECT_EQ(s.m_data_separator, 1);
    EXPECT_EQ(s.m_max_display_length, 300000);
    EXPECT_EQ(s.m_max_online_display_length, 300000);
    EXPECT_EQ(s.m_cursor_colour, wxColour(1, 0, 0));   // only red given
    EXPECT_EQ(s.m_cursor_width, 2);
    EXPECT_EQ(s.m_mark_cursor_colour, wxColour(0, 0, 0));
    EXPECT_EQ(s.m_mark_line_width, 1);
    // One character other than 0 or 1 discards the whole digit string; the valid digits before it
    // are not used.
    EXPECT_EQ(s.m_visible_functions, 0x3FFFFFFu);
    EXPECT_EQ(s.m_journal_columns, 10);
    // 70000 is above 65535, the highest port number there is.
    EXPECT_EQ(s.m_socket_server_port, 0);
    EXPECT_EQ(s.m_analysis_button, 0);
    EXPECT_EQ(s.m_metabolic_analysis_type, 0);
    EXPECT_EQ(s.m_tip_index, 0);
    EXPECT_EQ(s.m_voltmeter, 1);
    EXPECT_EQ(s.m_voltmeter_font.GetNativeFontInfoDesc(), defaults.m_voltmeter_font.GetNativeFontInfoDesc());
    EXPECT_EQ(s.m_display_scaling, 100);
    // 12abc is refused as a whole and is not read as 12.
    EXPECT_EQ(s.m_language, 1);
    EXPECT_EQ(s.m_device_history.size(), CDisplaySettings::MAX_DEVICE_HISTORY);
    // The codes at the front of the line are the ones kept, and the surplus behind them is
    // dropped.
    EXPECT_EQ(s.m_device_history.front(), 0);
}

TEST_F(DisplaySettingsTest, RandomBytesNeverCrashTheReader)
{
    // The fixed seed makes each run produce the same texts, so a failing round can be repeated.
    std::mt19937 random(7);
    // No VOLTMETER lines here: a font description naming an unknown face makes the
    // toolkit fall back to the system font, which needs a display.
    const std::string keys[] = {"GRID:", "LAST_USED_HARDWARE:", "DEVICE_HISTORY_ARRAY:", "RAW_CH_BAR:",
                                "VISIBLE_FUNCTIONS:", ":", "\r\n", "\n"};
    for (int round = 0; round < 200; ++round)
    {
        std::string text = "BEGIN_DISPLAY_SETTINGS\r\n";
        const int pieces = static_cast<int>(random() % 60);
        for (int i = 0; i < pieces; ++i)
        {
            // About half the pieces are real keys and line ends, which lead the reader into its
            // line parsers. The others are single bytes of any value, including zero bytes and
            // invalid UTF-8.
            if (random() % 2)
                text += keys[random() % std::size(keys)];
            else
                text += static_cast<char>(random() % 256);
        }
        CDisplaySettings s;
        ReadBlock(s, text);
        // Little can be said about values read from noise, so only limits are checked; the main
        // result is that ReadBlock returns at all, and with 0.
        EXPECT_GE(s.m_data_separator, 0);
        EXPECT_LE(s.m_device_history.size(), CDisplaySettings::MAX_DEVICE_HISTORY);
    }
}

TEST_F(DisplaySettingsTest, DeviceHistory)
{
    CDisplaySettings s;
    s.m_device_history = {3, 5, 7};
    // A device already in the list moves to the front and is not entered a second time; the others
    // keep their order.
    s.AddDeviceToHistory(5);
    EXPECT_EQ(s.m_device_history, (std::deque<int32_t>{5, 3, 7}));

    s.m_device_history = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11};
    // The list is full with ten entries and 5 is new, so the oldest entry at the back, 11, falls
    // out.
    s.AddDeviceToHistory(5);
    EXPECT_EQ(s.m_device_history, (std::deque<int32_t>{5, 1, 2, 3, 4, 6, 7, 8, 9, 10}));

    s.m_device_history = {4, 4, 2, 4};
    // All earlier entries of the same device are removed, not just the first, so a list that
    // already holds duplicates is cleaned up: 4, 4, 2, 4 becomes 4, 2.
    s.AddDeviceToHistory(4);
    EXPECT_EQ(s.m_device_history, (std::deque<int32_t>{4, 2}));

    s.SetLastUsedHardware("JZ366");
    EXPECT_EQ(s.m_last_used_hardware, "JZ366");
}

// The return value and the stored mask are two different things. They agree for levels 1 and 0,
// but level -1 stores 0x8F and returns all 26 bits, so a caller must not take one for the other.
TEST_F(DisplaySettingsTest, DefaultVisibleFunctions)
{
    struct
    {
        int32_t level;
        uint32_t mask;
        uint32_t result;
    } const cases[] = {{1, 0x3FFFFFF, 0x3FFFFFF}, {0, 0x741DDF, 0x741DDF}, {-1, 0x8F, 0x3FFFFFF}};
    for (const auto& c : cases)
    {
        CDisplaySettings s;
        EXPECT_EQ(s.SetDefaultVisibleFunctions(c.level), c.result) << c.level;
        EXPECT_EQ(s.m_visible_functions, c.mask) << c.level;
    }
    CDisplaySettings s;
    s.SetDefaultVisibleFunctions(-1);
    // 0x8F has bits 0 to 3 and bit 7 set, so function 7 is visible and 4 is not. Index 26 lies
    // past the last bit, 25, and counts as not visible.
    EXPECT_TRUE(s.IsFunctionVisible(7));
    EXPECT_FALSE(s.IsFunctionVisible(4));
    EXPECT_FALSE(s.IsFunctionVisible(26));
}

// Every choice of the preferences page's analysis button (None to Respiration,
// 0 to 10) comes back from the file; the next number does not.
TEST_F(DisplaySettingsTest, EveryAnalysisButtonChoiceReadsBack)
{
    for (int index = 0; index <= 11; ++index)
    {
        CDisplaySettings s;
        ReadBlock(s, Block("ANALYSIS_BUTTON_INDEX: " + std::to_string(index) + "\r\n"));
        EXPECT_EQ(s.m_analysis_button, index <= 10 ? index : 0) << index;
    }
}

TEST_F(DisplaySettingsTest, PreferencesExportAndImport)
{
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "Vellograf-Preferences.kympref").string());
    CDisplaySettings exported;
    SetEveryFieldOffDefault(exported);
    ASSERT_EQ(exported.ExportPreferences(path), 0);

    // Binary mode shows the bytes as they are on disk; text mode could translate CR LF on Windows
    // and hide a wrong line end.
    wxFFile file(path, "rb");
    wxString content;
    ASSERT_TRUE(file.ReadAll(&content, wxConvUTF8));
    file.Close();
    EXPECT_TRUE(content.StartsWith("BEGIN_DISPLAY_SETTINGS\r\n"));   // the block alone
    EXPECT_TRUE(content.EndsWith("END_DISPLAY_SETTINGS\r\n"));
    EXPECT_EQ(content.ToStdString(), WriteBlock(exported));

    // Black is set again so that the colour check after the import proves that the file brought
    // the colour.
    SetProgramForegroundColour(wxColour(0, 0, 0));
    CDisplaySettings imported;
    ASSERT_EQ(imported.ImportPreferences(path), 0);
    ExpectSameSettings(imported, exported);
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(31, 32, 33));

    // A file without the block, or no file at all, changes nothing.
    const wxString other = wxString::FromUTF8((dir.Path() / "other.kympref").string());
    // The temporary file object is destroyed at the end of this statement, which closes the file
    // before the import opens it.
    wxFFile(other, "wb").Write(wxString("some text\r\nDATA_PRECISION: 9\r\n"));
    CDisplaySettings untouched;
    untouched.m_cursor_width = 9;
    // 16 is the result for any file that cannot be used, missing or unsuitable alike; a failed
    // export gives 15.
    EXPECT_EQ(untouched.ImportPreferences(other), 16);
    EXPECT_EQ(untouched.ImportPreferences(path + ".missing"), 16);
    EXPECT_EQ(untouched.m_cursor_width, 9);
    EXPECT_EQ(untouched.m_data_precision, 3);

    // A file cut short after its first lines (no end marker) is no preferences
    // file either: neither the settings nor the foreground colour change.
    const wxString cut = wxString::FromUTF8((dir.Path() / "cut.kympref").string());
    wxFFile(cut, "wb").Write(wxString("BEGIN_DISPLAY_SETTINGS\r\nFOREGROUND_COLOUR: 9: 9: 9:\r\n"
                                      "DATA_PRECISION: 9\r\n"));
    SetProgramForegroundColour(wxColour(1, 2, 3));
    // ReadSettings accepts a block without its END line, but the import does not. It has to know
    // that the block is complete before anything is applied, because the foreground colour is
    // global and would otherwise already be changed.
    EXPECT_EQ(untouched.ImportPreferences(cut), 16);
    EXPECT_EQ(untouched.m_cursor_width, 9);
    EXPECT_EQ(untouched.m_data_precision, 3);
    EXPECT_EQ(GetProgramForegroundColour(), wxColour(1, 2, 3));

    // An export that cannot be written reports it and leaves no file.
    const wxString unwritable = wxString::FromUTF8((dir.Path() / "no-such-folder" / "p.kympref").string());
    EXPECT_EQ(exported.ExportPreferences(unwritable), 15);
    EXPECT_FALSE(wxFileExists(unwritable));
}
}  // namespace

}  // namespace DisplaySettingsTestFile
