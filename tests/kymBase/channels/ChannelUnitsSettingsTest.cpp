#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <wx/mstream.h>

#include "channels/ChannelUnitsSettings.h"
#include "channels/HardwareChannel.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "support/CommaLocale.h"

namespace ChannelUnitsSettingsTestFile
{

namespace
{
std::string Write(CChannelUnitsSettings& s)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(s.WriteSetting(out));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// Reads consecutive blocks from the bytes; returns the results of every ReadSetting.
std::vector<bool> ReadAll(const std::string& bytes, std::vector<CChannelUnitsSettings>& records, size_t count)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    std::vector<bool> results;
    records.resize(count);
    for (size_t i = 0; i < count; ++i)
        results.push_back(records[i].ReadSetting(in));
    return results;
}

CChannelUnitsSettings ReadOne(const std::string& bytes, bool* result = nullptr)
{
    std::vector<CChannelUnitsSettings> records;
    const auto r = ReadAll(bytes, records, 1);
    if (result)
        *result = r[0];
    return records[0];
}

// The value the sixteen-decimal text of x stands for.
double AsWritten(double x)
{
    return CLocaleStringToDouble(wxCLocaleTextOutputStream::FormatDouble(x), '.');
}

std::vector<std::string> Lines(const std::string& bytes)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = bytes.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(bytes.substr(start, pos - start));
    if (start < bytes.size())
        lines.push_back(bytes.substr(start));
    return lines;
}

void ExpectSameRecord(const CChannelUnitsSettings& a, const CChannelUnitsSettings& b)
{
    EXPECT_EQ(a.GetUserTitle(), b.GetUserTitle());
    EXPECT_EQ(a.GetDefaultTitle(), b.GetDefaultTitle());
    EXPECT_EQ(a.GetUnits(), b.GetUnits());
    EXPECT_EQ(a.GetHardwareUnits(), b.GetHardwareUnits());
    EXPECT_EQ(a.GetSlope(), b.GetSlope());
    EXPECT_EQ(a.GetOffset(), b.GetOffset());
    EXPECT_EQ(a.GetTop(), b.GetTop());
    EXPECT_EQ(a.GetBottom(), b.GetBottom());
    EXPECT_EQ(a.GetModeIndex(), b.GetModeIndex());
    EXPECT_EQ(a.GetChartFunctionIndex(), b.GetChartFunctionIndex());
    EXPECT_EQ(a.GetColour(), b.GetColour());
    EXPECT_EQ(a.GetOptionNames(), b.GetOptionNames());
    EXPECT_EQ(a.GetOptionType(), b.GetOptionType());
    EXPECT_EQ(a.GetNormalizationParameters(), b.GetNormalizationParameters());
    EXPECT_EQ(a.GetNormalizationMicrometer(), b.GetNormalizationMicrometer());
    EXPECT_EQ(a.GetNormalizationForce(), b.GetNormalizationForce());
}
} // namespace

TEST(ChannelUnitsSettings, DefaultBlockTextAndReadBack)
{
    CChannelUnitsSettings s;
    const std::string bytes = Write(s);
    const auto lines = Lines(bytes);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "    GENERAL: : Raw Ch: Volt: Volt: 1.0000000000000000: 0.0000000000000000: "
                        "5.0000000000000000: -5.0000000000000000: 0: 0");
    EXPECT_EQ(lines[1], "        CHANNEL_COLOR: 0: 0: 255:");
    EXPECT_EQ(lines[2], "        CHANNEL_OPTIONS: 2: Off: Record: ");
    EXPECT_EQ(lines[3], "        CHANNEL_OPTION_TYPE: 0:");
    EXPECT_EQ(lines[4], "    END_CHANNEL_SETTING");
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");

    bool result = false;
    const CChannelUnitsSettings r = ReadOne(bytes, &result);
    EXPECT_TRUE(result);
    ExpectSameRecord(s, r);
    EXPECT_EQ(r.GetModeIndex(), -1);
    EXPECT_EQ(r.GetHardwareChannel(), nullptr);
}

// Every field reads back as written, including slopes that the sixteen-decimal
// form would turn into a zero (which the reader takes for a placeholder).
TEST(ChannelUnitsSettings, RoundTripTable)
{
    struct Row
    {
        double slope, offset, top, bottom;
        const wchar_t* title;
        const wchar_t* units;
        const wchar_t* expectedTitle;
        const wchar_t* expectedUnits;
    };
    const Row rows[] = {
        {0.0, 1.5, 10.0, -10.0, L"Zero slope", L"mV", L"Zero slope", L"mV"},
        {-0.0, 2.0, 1.0, 0.0, L"neg zero", L"V", L"neg zero", L"V"},
        {1e-20, -0.25, 5.0, -5.0, L"tiny", L"pA", L"tiny", L"pA"},
        {-3e-18, 0.1, 3.0, -3.0, L"tiny negative", L"nA", L"tiny negative", L"nA"},
        {4.9e-17, 0.0, 1.0, -1.0, L"just below", L"u", L"just below", L"u"},
        {1e-16, 0.0, 1.0, -1.0, L"at the last decimal", L"u", L"at the last decimal", L"u"},
        {1.0, 0.0, 5.0, -5.0, L"Blood pressure ^A1", L"mm Hg", L"Blood pressure ^A1", L"mm Hg"},
        {-1234.5678, 98765.4321, 1e6, -1e6, L"A:B", L"cm^3:s", L"A B", L"cm^3 s"},
        {12.34, 100.1, 0.1, -0.1, L"  leading blanks", L"\u00B5V", L"leading blanks", L"\u00B5V"},
        {2.5, -7.0, 200.0, -100.0, L"title END_CHANNEL_SETTING inside", L"V", L"title END_CHANNEL_SETTING inside",
         L"V"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(wxString(row.title).ToStdString());
        CChannelUnitsSettings s;
        s.SetSlope(row.slope);
        s.SetOffset(row.offset);
        s.SetTop(row.top);
        s.SetBottom(row.bottom);
        s.SetTitle(row.title);
        s.SetUnits(row.units);
        s.SetHardwareUnits(wxS("Volt"));
        s.SetModeIndex(2);
        s.SetChartFunctionIndex(4);
        s.SetColour(wxColour(12, 200, 7));
        wxArrayString names;
        names.Add(wxS("Off"));
        names.Add(wxS("Range 10 V"));
        names.Add(wxS("Range ^ 1 V"));
        s.SetOptionNames(names);
        s.SetOptionType(3);
        s.SetNormalizationParameters({1.5f, 2.0f, -3.25f, 0.0f, 100.0f});
        s.SetNormalizationMicrometer({0.5f, 10.0f});
        s.SetNormalizationForce({-1.0f});

        const std::string bytes = Write(s);
        wxString recordTitle(row.title);
        recordTitle.Replace(wxS(":"), wxS(" "));
        EXPECT_EQ(s.GetUserTitle(), recordTitle); // colons become blanks in the record too
        // Two blocks in a row: a shifted field in the first would spoil the second.
        std::vector<CChannelUnitsSettings> r;
        const auto results = ReadAll(bytes + bytes, r, 2);
        EXPECT_TRUE(results[0]);
        EXPECT_TRUE(results[1]);
        for (const CChannelUnitsSettings& got : r)
        {
            EXPECT_EQ(got.GetUserTitle(), wxString(row.expectedTitle));
            EXPECT_EQ(got.GetUnits(), wxString(row.expectedUnits));
            EXPECT_EQ(got.GetHardwareUnits(), wxS("Volt"));
            if (std::fabs(row.slope) < 5e-17)
            {
                if (row.slope == 0.0)
                    EXPECT_EQ(got.GetSlope(), 0.0);
                else
                    EXPECT_NEAR(got.GetSlope() / row.slope, 1.0, 1e-14);
            }
            else
                EXPECT_EQ(got.GetSlope(), AsWritten(row.slope));
            EXPECT_EQ(got.GetOffset(), AsWritten(row.offset));
            EXPECT_EQ(got.GetTop(), AsWritten(row.top));
            EXPECT_EQ(got.GetBottom(), AsWritten(row.bottom));
            EXPECT_EQ(got.GetModeIndex(), 2);
            EXPECT_EQ(got.GetChartFunctionIndex(), 4);
            EXPECT_EQ(got.GetColour(), wxColour(12, 200, 7));
            EXPECT_EQ(got.GetOptionNames(), names);
            EXPECT_EQ(got.GetOptionType(), 3);
            EXPECT_EQ(got.GetNormalizationParameters(), (std::vector<float>{1.5f, 2.0f, -3.25f, 0.0f, 100.0f}));
            EXPECT_EQ(got.GetNormalizationMicrometer(), (std::vector<float>{0.5f, 10.0f}));
            EXPECT_EQ(got.GetNormalizationForce(), (std::vector<float>{-1.0f}));
        }
    }
}

// A zero slope is written after a placeholder zero: a reader that skips a zero
// slope (every reader of this format does) lands on the real slope, so the line
// stays readable by older readers too. Values that are not tiny keep the
// sixteen-decimal form.
TEST(ChannelUnitsSettings, SlopeTextForms)
{
    CChannelUnitsSettings s;
    s.SetSlope(0.0);
    EXPECT_EQ(Lines(Write(s))[0], "    GENERAL: : Raw Ch: Volt: Volt: 0.0000000000000000: 0.0000000000000000: "
                                  "0.0000000000000000: 5.0000000000000000: -5.0000000000000000: 0: 0");
    s.SetSlope(-3e-18);
    EXPECT_NE(Lines(Write(s))[0].find(": -2.9999999999999998e-18: 0.0000000000000000: 5.0"), std::string::npos);
    s.SetSlope(0.5);
    EXPECT_NE(Lines(Write(s))[0].find(": 0.5000000000000000: 0.0000000000000000: 5.0"), std::string::npos);
}

TEST(ChannelUnitsSettings, OldFilesWithPlaceholderZeroAndShortLines)
{
    // The placeholder rule of older files: a zero slope token is followed by the slope.
    CChannelUnitsSettings r = ReadOne("    GENERAL: T: D: mV: V: 0: 2: 3: 4: -4: 2: 1\r\n    END_CHANNEL_SETTING\r\n");
    EXPECT_EQ(r.GetSlope(), 2.0);
    EXPECT_EQ(r.GetOffset(), 3.0);
    EXPECT_EQ(r.GetTop(), 4.0);
    EXPECT_EQ(r.GetBottom(), -4.0);
    EXPECT_EQ(r.GetModeIndex(), 1);
    EXPECT_EQ(r.GetChartFunctionIndex(), 1);

    // Only a title and a default title: units and numbers keep their defaults, mode index 0.
    r = ReadOne("    GENERAL: Title: Default\r\n    END_CHANNEL_SETTING\r\n");
    EXPECT_EQ(r.GetTitle(), wxS("Title"));
    EXPECT_EQ(r.GetDefaultTitle(), wxS("Default"));
    EXPECT_EQ(r.GetUnits(), wxS("Volt"));
    EXPECT_EQ(r.GetSlope(), 1.0);
    EXPECT_EQ(r.GetTop(), 5.0);
    EXPECT_EQ(r.GetModeIndex(), 0);

    // Negative chart function index becomes 0; a block without end line ends with the stream.
    bool result = false;
    r = ReadOne("    GENERAL: a: b: c: d: 1: 0: 1: -1: 0: -7\r\n", &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(r.GetChartFunctionIndex(), 0);
    EXPECT_EQ(r.GetModeIndex(), -1);

    // Out-of-range integers are bounded, so writing the record back cannot overflow.
    r = ReadOne("    GENERAL: a: b: c: d: 1: 0: 1: -1: 99999999999: 99999999999\r\n");
    EXPECT_EQ(r.GetModeIndex(), INT32_MAX - 1);
    EXPECT_EQ(r.GetChartFunctionIndex(), INT32_MAX);
    EXPECT_NE(Write(r).find(": 2147483647: 2147483647\r\n"), std::string::npos);
    r = ReadOne("    GENERAL: a: b: c: d: 1: 0: 1: -1: -99: 0\r\n");
    EXPECT_EQ(r.GetModeIndex(), -1);
}

TEST(ChannelUnitsSettings, ListEndReturnsFalseWithDefaults)
{
    bool result = true;
    const CChannelUnitsSettings r = ReadOne("AIN_CH_CALIBRATION_END \r\n", &result);
    EXPECT_FALSE(result);
    ExpectSameRecord(CChannelUnitsSettings(), r);
}

// Key names inside user texts never decide what a line is: the end marker and the
// list end are recognised only as a line's own key.
TEST(ChannelUnitsSettings, KeyNamesInsideUserTexts)
{
    const wchar_t* titles[] = {L"END_CHANNEL_SETTING", L"x AIN_CH_CALIBRATION_END y", L"CHANNEL_COLOR",
                               L"NORMALIZATION_FORCE: 1"};
    for (const wchar_t* title : titles)
    {
        SCOPED_TRACE(wxString(title).ToStdString());
        CChannelUnitsSettings a;
        a.SetTitle(title);
        a.SetDefaultTitle(wxS("GENERAL END_CHANNEL_SETTING"));
        a.SetUnits(wxS("CH_CALIBRATION_END"));
        a.SetColour(wxColour(1, 2, 3));
        wxArrayString names;
        names.Add(wxS("Off"));
        names.Add(wxS("GENERAL"));
        names.Add(wxS("END_CHANNEL_SETTING"));
        a.SetOptionNames(names);
        a.SetOptionType(7);
        CChannelUnitsSettings b;
        b.SetTitle(wxS("second"));
        b.SetColour(wxColour(9, 8, 7));

        const std::string bytes = Write(a) + Write(b) + "AIN_CH_CALIBRATION_END \r\n";
        std::vector<CChannelUnitsSettings> r;
        const auto results = ReadAll(bytes, r, 3);
        EXPECT_TRUE(results[0]);
        EXPECT_TRUE(results[1]);
        EXPECT_FALSE(results[2]);
        ExpectSameRecord(a, r[0]);
        ExpectSameRecord(b, r[1]);
    }
}

TEST(ChannelUnitsSettings, NormalisationListsFromShortOrLongLines)
{
    // Three parameters in the file: the list is completed to five (missing ones 0)
    // and the writer writes five values without reading past the list.
    CChannelUnitsSettings r = ReadOne("    GENERAL: t: d: u: h: 1: 0: 5: -5: 1: 0\r\n"
                                      "        NORMALIZATION_PARAMETERS: 1.5:\t2:\t3:\t\r\n"
                                      "        NORMALIZATION_MICROMETER: 7:\tx:\t -8.5 :\t\r\n"
                                      "    END_CHANNEL_SETTING\r\n");
    EXPECT_EQ(r.GetNormalizationParameters(), (std::vector<float>{1.5f, 2.0f, 3.0f, 0.0f, 0.0f}));
    EXPECT_EQ(r.GetNormalizationMicrometer(), (std::vector<float>{7.0f, -8.5f}));
    const auto lines = Lines(Write(r));
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[4], "        NORMALIZATION_PARAMETERS: 1.5000000000000000:\t2.0000000000000000:\t"
                        "3.0000000000000000:\t0.0000000000000000:\t0.0000000000000000:\t");

    // Seven in the file: five kept, as the writer writes five.
    r = ReadOne("        NORMALIZATION_PARAMETERS: 1:\t2:\t3:\t4:\t5:\t6:\t7:\t\r\n    END_CHANNEL_SETTING\r\n");
    EXPECT_EQ(r.GetNormalizationParameters(), (std::vector<float>{1, 2, 3, 4, 5}));

    CChannelUnitsSettings s;
    s.SetNormalizationParameters({9.0f});
    EXPECT_EQ(s.GetNormalizationParameters(), (std::vector<float>{9, 0, 0, 0, 0}));
}

TEST(ChannelUnitsSettings, OptionCountFromFileIsBounded)
{
    struct Row
    {
        const char* count;
        size_t expected;
    };
    const Row rows[] = {
        {"2", 2}, {"4", 4}, {"-5", 0}, {"0", 0}, {"2147483647", CChannelUnitsSettings::MAX_OPTION_COUNT},
        {"99999999999999999", CChannelUnitsSettings::MAX_OPTION_COUNT}, {"abc", 0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.count);
        const std::string block = std::string("        CHANNEL_OPTIONS: ") + row.count +
                                  ": Off: Record: \r\n        CHANNEL_OPTION_TYPE: 5:\r\n    END_CHANNEL_SETTING\r\n";
        CChannelUnitsSettings second;
        second.SetTitle(wxS("next"));
        std::vector<CChannelUnitsSettings> r;
        ReadAll(block + Write(second), r, 2);
        ASSERT_EQ(r[0].GetOptionNames().size(), row.expected);
        if (row.expected >= 2)
        {
            EXPECT_EQ(r[0].GetOptionNames()[0], wxS("Off"));
            EXPECT_EQ(r[0].GetOptionNames()[1], wxS("Record"));
        }
        if (row.expected >= 4)
            EXPECT_EQ(r[0].GetOptionNames()[3], wxS("")); // missing names are empty
        EXPECT_EQ(r[0].GetOptionType(), 5);
        EXPECT_EQ(r[1].GetTitle(), wxS("next"));
    }
}

TEST(ChannelUnitsSettings, RoundTripUnderCommaLocale)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CChannelUnitsSettings s;
    s.SetTitle(wxS("Druck"));
    s.SetSlope(0.125);
    s.SetOffset(-1.5);
    s.SetTop(2.75);
    s.SetBottom(-0.5);
    s.SetModeIndex(0);
    s.SetNormalizationParameters({1.25f, 2.5f, 3.75f, 4.5f, 5.125f});
    s.SetNormalizationForce({0.5f});
    const std::string bytes = Write(s);
    EXPECT_EQ(bytes.find(','), std::string::npos);
    const CChannelUnitsSettings r = ReadOne(bytes);
    ExpectSameRecord(s, r);
    EXPECT_EQ(r.GetSlope(), 0.125);
}

TEST(ChannelUnitsSettings, RangeOperationsAndDescription)
{
    CChannelUnitsSettings s;
    s.RescaleRange(-2.0, 1.0, wxS("mV"));
    EXPECT_DOUBLE_EQ(s.GetTop(), 11.0);
    EXPECT_DOUBLE_EQ(s.GetBottom(), -9.0);
    EXPECT_EQ(s.GetSlope(), -2.0);
    EXPECT_EQ(s.GetUnits(), wxS("mV"));

    CChannelUnitsSettings t;
    t.SetTop(5);
    t.SetBottom(-2);
    t.SetSlope(2);
    t.SetOffset(1);
    t.Invert();
    EXPECT_EQ(t.GetTop(), 2.0);
    EXPECT_EQ(t.GetBottom(), -5.0);
    EXPECT_EQ(t.GetSlope(), -2.0);
    EXPECT_EQ(t.GetOffset(), -1.0);

    CChannelUnitsSettings d;
    d.SetTitle(wxS("Flow"));
    d.SetModeIndex(1);
    d.SetSlope(0.5);
    d.SetOffset(0);
    d.SetUnits(wxS("mV"));
    EXPECT_EQ(d.GetDescription(), wxS("Flow :Mode 2 : slope = 0.5, offset = 0 : mV \n"));
    d.SetModeIndex(-1);
    EXPECT_EQ(d.GetDescription(), wxS("Flow :Off \n"));
}

// The displayed range follows a new calibration into the new units; where either
// calibration has slope 0 there is no range to carry over and it stays as it was
// (never infinite, not a number or flat). Expected values by hand:
// (value - old offset) / old slope * new slope + new offset.
TEST(ChannelUnitsSettings, RescaleRangeCarriesTheRangeOrKeepsIt)
{
    struct Case
    {
        const char* name;
        double slope, offset, top, bottom;     // before
        double new_slope, new_offset;
        double want_top, want_bottom;
    };
    const Case cases[] = {
        // base range 10..0 -> 10 * 50 - 50 = 450, 0 * 50 - 50 = -50
        {"two-point example", 2.0, 1.0, 21.0, 1.0, 50.0, -50.0, 450.0, -50.0},
        // base 10..0 -> -100 + 20, 0 + 20: swapped so the top stays above
        {"negative slope swaps", 2.0, 1.0, 21.0, 1.0, -10.0, 20.0, 20.0, -80.0},
        {"same calibration", 2.0, 1.0, 21.0, 1.0, 2.0, 1.0, 21.0, 1.0},
        {"old slope 0", 0.0, 5.0, 10.0, 0.0, 2.0, 0.0, 10.0, 0.0},
        {"new slope 0", 2.0, 1.0, 21.0, 1.0, 0.0, 3.0, 21.0, 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CChannelUnitsSettings s;
        s.SetSlope(c.slope);
        s.SetOffset(c.offset);
        s.SetTop(c.top);
        s.SetBottom(c.bottom);
        s.RescaleRange(c.new_slope, c.new_offset, wxS("mmHg"));
        EXPECT_DOUBLE_EQ(s.GetTop(), c.want_top);
        EXPECT_DOUBLE_EQ(s.GetBottom(), c.want_bottom);
        EXPECT_EQ(s.GetSlope(), c.new_slope);
        EXPECT_EQ(s.GetOffset(), c.new_offset);
        EXPECT_EQ(s.GetUnits(), wxS("mmHg"));
    }
}

// With a hardware channel whose current mode has a converter code, the modes are
// written as mode lines and come back with the block; copies hand their modes to
// the attached channel.
TEST(ChannelUnitsSettings, ModesWithHardwareChannel)
{
    CHardwareChannel hw;
    hw.SetModeCount(2, 0);
    ChannelModeInfo info = {10.0f, -10.0f, 10.0, 65535.0, -10.0, 0.0, 1, wxS("V"), wxS("Wide"), 3};
    hw.AddMode(info, wxS("V"), wxS("Wide"), 1000, 100, 0, 4);
    hw.AddMode(info, wxS("mV"), wxS("  Narrow"), 500, 50, 0, 4);

    CChannelUnitsSettings s;
    EXPECT_EQ(s.AttachHardwareChannel(&hw), 0);
    EXPECT_EQ(s.GetOptionType(), 4);
    ASSERT_EQ(s.GetOptionNames().size(), 3u);
    EXPECT_EQ(s.GetOptionNames()[1], wxS("Wide"));
    EXPECT_EQ(s.GetHardwareUnits(), wxS("V"));
    ASSERT_EQ(s.GetModes().size(), 2u);

    const std::string bytes = Write(s);
    EXPECT_NE(bytes.find("    CHANNEL_MODE_SETTING_v2: "), std::string::npos);
    const CChannelUnitsSettings r = ReadOne(bytes);
    ASSERT_EQ(r.GetModes().size(), 2u);
    EXPECT_EQ(r.GetModes()[0].m_name, wxS("Wide"));
    EXPECT_EQ(r.GetModes()[1].m_name, wxS("Narrow"));
    EXPECT_EQ(r.GetModes()[1].m_converterCode, 4);
    EXPECT_EQ(r.GetModes()[1].m_parameter1, 500);
    EXPECT_EQ(r.GetHardwareChannel(), nullptr);

    // SetModes strips leading blanks from the stored names and rebuilds the options.
    std::vector<CChannelMode> modes = hw.GetModes();
    modes.resize(1);
    s.SetModes(modes, true);
    EXPECT_EQ(s.GetOptionNames().size(), 2u);
    EXPECT_EQ(hw.GetModes().size(), 1u);

    // A copy hands its modes to the attached channel.
    CChannelUnitsSettings other = s;
    EXPECT_EQ(other.GetHardwareChannel(), &hw);
    EXPECT_EQ(hw.GetModes().size(), 1u);
}

// A chart says what the channel's values are: the units of the recorder's mode
// (mV, bpm), unless the user converted the channel into units of their own.
TEST(ChannelUnitsSettings, TheUnitsShownFollowTheModeUntilTheUserGivesTheirOwn)
{
    struct Case
    {
        const char* what;
        const char* units;          // before
        const char* hardwareUnits;  // before
        double slope, offset;
        const char* taken;          // the mode's units
        const char* shown;          // after
    };
    const Case cases[] = {
        {"a record nobody touched", "Volt", "Volt", 1.0, 0.0, "bpm", "bpm"},
        {"the units followed before", "mV", "mV", 1.0, 0.0, "Volts", "Volts"},
        {"a settings file of the time the units stayed Volt", "Volt", "mV", 1.0, 0.0, "mV", "mV"},
        {"converted into mmHg", "mmHg", "mV", 0.5, 3.0, "Volts", "mmHg"},
        {"renamed with slope 1", "mmHg", "Volt", 1.0, 0.0, "Volt", "mmHg"},
        {"Volt chosen with a conversion", "Volt", "mV", 0.001, 0.0, "mV", "Volt"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CChannelUnitsSettings s;
        s.SetUnits(wxString::FromUTF8(c.units));
        s.SetHardwareUnits(wxString::FromUTF8(c.hardwareUnits));
        s.SetSlope(c.slope);
        s.SetOffset(c.offset);
        s.TakeHardwareUnits(wxString::FromUTF8(c.taken));
        EXPECT_EQ(s.GetHardwareUnits(), wxString::FromUTF8(c.taken));
        EXPECT_EQ(s.GetUnits(), wxString::FromUTF8(c.shown));
    }

    // Attached to a channel, a new record shows the channel's mode units.
    CHardwareChannel hw;
    hw.SetModeCount(1, 0);
    const ChannelModeInfo info = {200.0f, 0.0f, 1.0, 1.0, 0.0, 0.0, 1, wxS("bpm"), wxS("HR"), 0};
    hw.AddMode(info, wxS("bpm"), wxS("HR"), -1, -1, 0, 0);
    CChannelUnitsSettings attached;
    attached.AttachHardwareChannel(&hw);
    EXPECT_EQ(attached.GetUnits(), wxS("bpm"));
}

}  // namespace ChannelUnitsSettingsTestFile
