// The view text block: written and read back (also under a comma locale), the
// older line forms still read, and damaged blocks refused without a partial view.
#include "shared/MainWinChView.h"

#include "foundation/ResultCodes.h"
#include "support/CommaLocale.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <string>

namespace MainWinChViewTestFile
{

namespace
{

// Checks the text form of a CMainWinChView by sending views through memory streams. Write turns a
// view into bytes and Read parses text into a view, returning the result code so that a test can
// expect success or refusal. SampleView supplies one filled view as the starting point of several
// tests, and ExpectSameEntries compares channel lists field by field. The last two tests leave the
// streams aside and check the list editing calls and the one-line description. No state is shared
// between tests.
std::string Write(const CMainWinChView& view)
{
    wxMemoryOutputStream out;
    EXPECT_EQ(view.WriteToZip(out), vgf::RESULT_OK);
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The stream reads straight from the caller's buffer, so text has to outlive the call. The code is
// handed back unchecked because the damage tests expect a failure here.
int Read(const std::string& text, CMainWinChView& view)
{
    wxMemoryInputStream in(text.data(), text.size());
    return view.ReadFromText(in);
}

// The fractions 2.5, 0.75, 120.5 and -20.25 are exact in binary, which lets the tests compare them
// with plain equality after a trip through text. Keep the name and the perspective free of commas,
// since the round trip test searches the whole block for one.
CMainWinChView SampleView()
{
    CMainWinChView view;
    view.m_name = wxT("Pressure & ECG");
    Dspl_Channel_info a(3);
    a.m_size_factor = 2.5f;
    a.m_second_channel = 130;
    Dspl_Channel_info b(65);
    b.m_size_factor = 0.0f;
    view.m_chart_channels = {a, b};
    Dspl_Channel_info m(3);
    m.m_size_factor = 0.75f;
    m.m_meter_function = 4;
    m.m_meter_window = 10;
    m.m_meter_alarm_mode = 3;
    m.m_high_limit = 120.5f;
    m.m_low_limit = -20.25f;
    view.m_meter_channels = {m, Dspl_Channel_info(96)};
    view.m_xy_channel_x = 0;
    view.m_xy_channel_y = 128;
    view.m_display_time = 2.5;
    // The top bit is set on purpose: the mask is 2147483666 as an unsigned number and would turn
    // negative if it passed through a signed 32-bit integer.
    view.m_shown_panels = 0x80000012u;
    // Holds colons, the character that separates fields on the other lines, so the perspective has
    // to come back as one whole line.
    view.m_perspective = wxT("layout2|name=Meter;caption=Meter:dock=1|");
    return view;
}

// The size check must come first and must be an ASSERT, because the loop indexes want by the size
// of got. It leaves only this function; the calling test carries on. Both display channel pointers
// must be null in entries that were read, whatever want holds.
void ExpectSameEntries(const std::vector<Dspl_Channel_info>& got, const std::vector<Dspl_Channel_info>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t n = 0; n < got.size(); ++n)
    {
        SCOPED_TRACE(n);
        EXPECT_EQ(got[n].m_size_factor, want[n].m_size_factor);
        EXPECT_EQ(got[n].m_channel, want[n].m_channel);
        EXPECT_EQ(got[n].m_second_channel, want[n].m_second_channel);
        EXPECT_EQ(got[n].m_meter_function, want[n].m_meter_function);
        EXPECT_EQ(got[n].m_meter_window, want[n].m_meter_window);
        EXPECT_EQ(got[n].m_meter_alarm_mode, want[n].m_meter_alarm_mode);
        EXPECT_EQ(got[n].m_high_limit, want[n].m_high_limit);
        EXPECT_EQ(got[n].m_low_limit, want[n].m_low_limit);
        EXPECT_EQ(got[n].m_display_channel, nullptr);
        EXPECT_EQ(got[n].m_second_display_channel, nullptr);
    }
}

TEST(MainWinChViewTest, RoundTripUnderCommaLocaleKeepsEveryStoredField)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CMainWinChView view = SampleView();
    // The outer blanks are written as they are, which gives three spaces after the colon of
    // BEGIN_VIEW, and are trimmed when the block is read.
    view.m_name = wxT("  Pressure & ECG ");
    // Run-time links are never stored.
    view.m_chart_channels[0].m_display_channel = reinterpret_cast<CDisplayChannel*>(&view);
    const std::string text = Write(view);

    EXPECT_NE(text.find("BEGIN_VIEW:   Pressure & ECG :\r\n"), std::string::npos) << text;
    // The count 2 is followed by size, channel and second channel for each entry. A second channel
    // that is not set is written as -1, and a size of 0 is stored like any other.
    EXPECT_NE(text.find("    CHART_V2_CHANNEL: 2: 2.5000000000000000: 3: 130: 0.0000000000000000: 65: -1: \r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    VIEW_DSPL_TIME: 2.5000000000000000\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    SHOWXY_VOLTMETER: 2147483666\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find(','), std::string::npos) << "numbers in the C locale: " << text;
    EXPECT_EQ(text.substr(text.size() - 10), "END_VIEW\r\n");

    CMainWinChView back;
    ASSERT_EQ(Read(text, back), vgf::RESULT_OK);
    // A fresh sample is needed for comparison, because view now has a padded name and a channel
    // pointer.
    const CMainWinChView want = SampleView();
    EXPECT_EQ(back.m_name, wxT("Pressure & ECG"));
    ExpectSameEntries(back.m_chart_channels, {want.m_chart_channels[0], want.m_chart_channels[1]});
    ExpectSameEntries(back.m_meter_channels, want.m_meter_channels);
    EXPECT_EQ(back.m_xy_channel_x, 0);
    EXPECT_EQ(back.m_xy_channel_y, 128);
    EXPECT_EQ(back.m_display_time, 2.5);
    EXPECT_EQ(back.m_shown_panels, 0x80000012u);
    EXPECT_EQ(back.m_perspective, want.m_perspective);
}

TEST(MainWinChViewTest, ViewWithoutDisplayWidthWritesNoWidthLineAndReadsMinusOne)
{
    for (const double width : {0.0, -1.0, -3.0})
    {
        SCOPED_TRACE(width);
        CMainWinChView view;
        view.m_display_time = width;
        const std::string text = Write(view);
        EXPECT_EQ(text.find("VIEW_DSPL_TIME"), std::string::npos);
        CMainWinChView back;
        // The target starts with other values to show that a block without a width line resets the
        // width to -1 instead of keeping 7. The panel mask likewise goes from 5 to 0.
        back.m_display_time = 7.0;
        back.m_shown_panels = 5;
        ASSERT_EQ(Read(text, back), vgf::RESULT_OK);
        EXPECT_EQ(back.m_display_time, -1.0);
        EXPECT_EQ(back.m_shown_panels, 0u);
        EXPECT_TRUE(back.m_chart_channels.empty());
    }
}

TEST(MainWinChViewTest, NameOrPerspectiveHoldingAKeyDoNotEndTheBlock)
{
    CMainWinChView view = SampleView();
    view.m_name = wxT("my END_VIEW XY_CHANNEL");
    // The perspective stands on the line after its key, so that line has to be taken as data even
    // when it reads exactly like the end key.
    view.m_perspective = wxT("END_VIEW");
    const std::string text = Write(view) + "BEGIN_VIEW: next:\r\n";
    CMainWinChView back;
    // The stream is created here instead of through Read because its position after the block is
    // checked below.
    wxMemoryInputStream in(text.data(), text.size());
    ASSERT_EQ(back.ReadFromText(in), vgf::RESULT_OK);
    EXPECT_EQ(back.m_name, wxT("my END_VIEW XY_CHANNEL"));
    EXPECT_EQ(back.m_perspective, wxT("END_VIEW"));
    EXPECT_EQ(back.m_chart_channels.size(), 2u);
    // The stream stands right after the block.
    char rest[64] = {};
    // One byte less than the buffer is read, so the last zero stays and the comparison gets a
    // terminated string.
    in.Read(rest, sizeof rest - 1);
    EXPECT_STREQ(rest, "BEGIN_VIEW: next:\r\n");
}

TEST(MainWinChViewTest, OlderLineFormsAreRead)
{
    struct Case
    {
        const char* what;
        const char* text;
        std::vector<Dspl_Channel_info> charts;
        std::vector<Dspl_Channel_info> meters;
        int x, y;
    };
    // Fields not set here keep the constructor's values, so the comparison also requires the
    // reader to leave those at their defaults.
    auto chart = [](float size, int channel, int second) {
        Dspl_Channel_info e(channel);
        e.m_size_factor = size;
        e.m_second_channel = second;
        return e;
    };
    auto meter = [](float size, int channel, int function, int window, int alarm) {
        Dspl_Channel_info e(channel);
        e.m_size_factor = size;
        e.m_meter_function = function;
        e.m_meter_window = window;
        e.m_meter_alarm_mode = alarm;
        return e;
    };
    // The number of values per entry tells the meter forms apart: 4 values for 2 meters mean size
    // and channel, 10 values mean five fields each. Out of range numbers do not fail the block: a
    // chart channel of 300 becomes 0, while a second channel of 300 and xy channels of 256 or -5
    // become -1. The cases also cover LF, CR and CR LF line ends.
    const std::vector<Case> cases = {
        {"chart lines without second channel, LF ends", "BEGIN_VIEW: v:\n  CHART_CHANNEL: 2: 1.5: 4: 1: 7: \nEND_VIEW\n",
         {chart(1.5f, 4, -1), chart(1, 7, -1)}, {}, -1, -1},
        {"chart channels out of range", "BEGIN_VIEW: v:\r\nCHART_V2_CHANNEL: 1: 2.5: 300: 300: \r\nEND_VIEW\r\n",
         {chart(2.5f, 0, -1)}, {}, -1, -1},
        {"entries of several chart lines accumulate",
         "BEGIN_VIEW: v:\rCHART_CHANNEL: 1: 1: 2: \rCHART_V2_CHANNEL: 1: 1: 3: 5: \rEND_VIEW\r",
         {chart(1, 2, -1), chart(1, 3, 5)}, {}, -1, -1},
        {"meters of size and channel only",
         "BEGIN_VIEW: v:\r\nVOLT_CHANNEL: 2: 1: 5: 2: 6: \r\nEND_VIEW\r\n", {}, {meter(1, 5, 0, 0, 0), meter(2, 6, 0, 0, 0)},
         -1, -1},
        {"meters with function, window and alarm mode; function 9 reads as 0",
         "BEGIN_VIEW: v:\r\nVOLT_CHANNEL: 2: 1: 5: 9: 3: 1: 1: 6: 2: 0: 3: \r\nEND_VIEW\r\n", {},
         {meter(1, 5, 0, 3, 1), meter(1, 6, 2, 0, 3)}, -1, -1},
        {"xy channels out of range", "BEGIN_VIEW: v:\r\nXY_CHANNEL: 256: -5: \r\nEND_VIEW\r\n", {}, {}, -1, -1},
        {"keys in any order, lines before the name", "XY_CHANNEL: 1: 2: \r\nBEGIN_VIEW: v:\r\nEND_VIEW\r\n", {}, {}, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new view for each case matters, since xy channels absent from a block keep their
        // earlier values and most cases expect -1.
        CMainWinChView view;
        ASSERT_EQ(Read(c.text, view), vgf::RESULT_OK);
        EXPECT_EQ(view.m_name, wxT("v"));
        ExpectSameEntries(view.m_chart_channels, c.charts);
        ExpectSameEntries(view.m_meter_channels, c.meters);
        EXPECT_EQ(view.m_xy_channel_x, c.x);
        EXPECT_EQ(view.m_xy_channel_y, c.y);
    }
}

TEST(MainWinChViewTest, BlockWithoutNameOrXyKeepsThePreviousValues)
{
    CMainWinChView view;
    ASSERT_EQ(Read("BEGIN_VIEW: first:\r\nXY_CHANNEL: 3: 4: \r\nVOLTMETER_PERSPECTIVE_STR\r\np1\r\nEND_VIEW\r\n", view), 0);
    // This block has no BEGIN_VIEW line and is still accepted. Name, xy channels and perspective
    // stay, unlike the display width and panel mask, which fall back to defaults when their lines
    // are absent.
    ASSERT_EQ(Read("CHART_CHANNEL: 1: 1: 9: \r\nEND_VIEW\r\n", view), 0);
    EXPECT_EQ(view.m_name, wxT("first"));
    EXPECT_EQ(view.m_xy_channel_x, 3);
    EXPECT_EQ(view.m_xy_channel_y, 4);
    EXPECT_EQ(view.m_perspective, wxT("p1"));
    ASSERT_EQ(view.m_chart_channels.size(), 1u);
    EXPECT_EQ(view.m_chart_channels[0].m_channel, 9);
}

// Each bad line sits in an otherwise valid block. Values must match the count exactly: 3 chart
// entries of the V2 form need 9 values, so 3 values are too few, and 4 values for 1 entry are too
// many. Numbers are refused rather than cut short, so 1,5 does not read as 1. The mask 4294967296
// is one above the largest 32-bit value.
TEST(MainWinChViewTest, DamagedBlocksAreRefusedAndLeaveNoEntries)
{
    const struct
    {
        const char* what;
        const char* line;
    } cases[] = {
        {"negative chart count", "CHART_V2_CHANNEL: -1: "},
        {"absurd chart count", "CHART_V2_CHANNEL: 2000000000: 1: 1: 1: "},
        {"count beyond the channel numbers", "CHART_CHANNEL: 257: 1: 1: "},
        {"count larger than the entries given", "CHART_V2_CHANNEL: 3: 1: 2: -1: "},
        {"more values than the count", "CHART_V2_CHANNEL: 1: 1: 2: -1: 4: "},
        {"missing count", "CHART_V2_CHANNEL:"},
        {"channel not a number", "CHART_V2_CHANNEL: 1: 1: two: -1: "},
        {"empty size", "CHART_V2_CHANNEL: 1: : 2: -1: "},
        {"negative size", "CHART_V2_CHANNEL: 1: -2: 2: -1: "},
        {"size not finite", "CHART_V2_CHANNEL: 1: nan: 2: -1: "},
        {"comma decimal", "CHART_V2_CHANNEL: 1: 1,5: 2: -1: "},
        {"negative meter count", "VOLT_CHANNEL: -3: "},
        {"meter entries of six fields", "VOLT_CHANNEL: 1: 1: 2: 0: 0: 0: 5: "},
        {"meter entries of uneven fields", "VOLT_CHANNEL: 2: 1: 2: 0: 1: 3: "},
        {"meter count 0 with values", "VOLT_CHANNEL: 0: 1: 2: "},
        {"one xy channel", "XY_CHANNEL: 1: "},
        {"display width not a number", "VIEW_DSPL_TIME: soon"},
        {"negative panel mask", "SHOWXY_VOLTMETER: -1"},
        {"panel mask beyond 32 bits", "SHOWXY_VOLTMETER: 4294967296"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The view starts with entries and the block adds valid ones ahead of the bad line, so a
        // refusal has to drop both the old lists and those already parsed.
        CMainWinChView view = SampleView();
        const std::string text = std::string("BEGIN_VIEW: v:\r\nCHART_CHANNEL: 1: 1: 1: \r\nVOLT_CHANNEL: 1: 1: 1: \r\n") +
                                 c.line + "\r\nEND_VIEW\r\n";
        EXPECT_EQ(Read(text, view), vgf::ERR_OPEN_FILE_READ);
        EXPECT_TRUE(view.m_chart_channels.empty());
        EXPECT_TRUE(view.m_meter_channels.empty());
    }
    // The data ends before the block does.
    for (const char* text : {"BEGIN_VIEW: v:\r\nCHART_CHANNEL: 1: 1: 1: \r\n", "", "BEGIN_VIEW: v:\r\nVOLTMETER_PERSPECTIVE_STR"})
    {
        SCOPED_TRACE(text);
        // The first text holds a complete chart line, yet without END_VIEW its entry must not
        // remain. The last text stops after the perspective key, before its value line.
        CMainWinChView view;
        EXPECT_EQ(Read(text, view), vgf::ERR_OPEN_FILE_READ);
        EXPECT_TRUE(view.m_chart_channels.empty());
    }
}

TEST(MainWinChViewTest, EditOperations)
{
    CMainWinChView view = SampleView();
    // Differing limits and size do not make a new meter, so this one counts as a duplicate and is
    // turned down. A different window does make one.
    Dspl_Channel_info limitsOnly = view.m_meter_channels[0];
    limitsOnly.m_high_limit = 1.0f;
    limitsOnly.m_low_limit = 0.0f;
    limitsOnly.m_size_factor = 9.0f;
    EXPECT_FALSE(view.AddMeterChannel(limitsOnly));
    EXPECT_EQ(view.m_meter_channels.size(), 2u);
    Dspl_Channel_info otherWindow = view.m_meter_channels[0];
    otherWindow.m_meter_window = 60;
    EXPECT_TRUE(view.AddMeterChannel(otherWindow));
    EXPECT_EQ(view.m_meter_channels.size(), 3u);

    // Channel 5 occurs twice and the size 4 marks the later one. After the removal the order is
    // -1, 6, 5, with the marked entry at index 2.
    view.m_chart_channels = {Dspl_Channel_info(5), Dspl_Channel_info(-1), Dspl_Channel_info(6), Dspl_Channel_info(5)};
    view.m_chart_channels[3].m_size_factor = 4.0f;
    EXPECT_EQ(view.RemoveChannel(5), 0);
    ASSERT_EQ(view.m_chart_channels.size(), 3u);
    EXPECT_EQ(view.m_chart_channels[2].m_size_factor, 4.0f) << "only the first entry goes";
    // Removing a channel that is not listed also returns 0 and changes nothing.
    EXPECT_EQ(view.RemoveChannel(77), 0);
    EXPECT_EQ(view.m_chart_channels.size(), 3u);

    view.m_meter_channels = {Dspl_Channel_info(-1), Dspl_Channel_info(2)};
    EXPECT_EQ(view.SetMeterChannel(2, true, nullptr), 0);
    EXPECT_EQ(view.m_meter_channels.size(), 3u) << "no duplicate test when added this way";
    EXPECT_EQ(view.SetMeterChannel(2, false, nullptr), 0);
    EXPECT_EQ(view.m_meter_channels.size(), 2u);
    // The result counts both lists: one entry with channel -1 is left among the charts and one
    // among the meters.
    EXPECT_EQ(view.RemoveUnassignedChannels(), 2);
    ASSERT_EQ(view.m_meter_channels.size(), 1u);
    EXPECT_EQ(view.m_meter_channels[0].m_channel, 2);

    Dspl_Channel_info entry(3);
    entry.m_meter_function = 5;
    entry.Reset();
    EXPECT_EQ(entry.m_channel, -1);
    EXPECT_EQ(entry.m_meter_function, 0);
    EXPECT_EQ(entry.m_high_limit, Dspl_Channel_info::DEFAULT_HIGH_LIMIT);
}

TEST(MainWinChViewTest, DescriptionLine)
{
    const CMainWinChView view = SampleView();
    // The second channel 130 follows its own entry's channel 3, while the unset second channel of
    // entry 65 is left out instead of showing as -1.
    EXPECT_EQ(view.ToText(), wxT("View Info Pressure & ECG: 3, 130, 65,  And 3, 96,  And xy_channels 0, 128\n"));
}

} // namespace

}  // namespace MainWinChViewTestFile
