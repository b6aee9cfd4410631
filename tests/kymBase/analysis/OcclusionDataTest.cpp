/*
 * Checks how COcclusionData reads an occlusion run's text file, and what a full, partial, damaged
 * or missing file does to the object. The reading tests write one complete module file, or an
 * altered copy, to a temporary folder, call ReadFile and compare members. Two kinds of failure are
 * kept apart: a readable file that lacks a needed line returns false but keeps what was read,
 * while an over-long line or a missing file leaves the object as it was.
 */
#include <gtest/gtest.h>

#include "analysis/OcclusionData.h"
#include "analysis/TextLineReader.h"
#include "kymBase/analysis/RecordText.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

namespace OcclusionDataTestFile
{

namespace {

// The file as the pressure-volume module writes it: its lines in their order,
// every line ended by a line break, values in the sixteen-decimal C form.
const std::string MODULE_FILE = "BEGIN_PVLOOP_OCCULUSION_SETTING\r\n"
                                "  ESPVR: P = 2.5000*V - 10.0000: \r\n"
                                "  EDPVR: P = 0.3000*exp(0.0400*V): \r\n"
                                "  V0_intercept: 4.0000000000000000: \r\n"
                                "  ESV_MAX_VALUE: 120.5000000000000000: \r\n"
                                "  EDV_MAX_VALUE: -1000000.0000000000000000: \r\n"
                                "  PRSW_SLOPE_OFFSET: 1.2500000000000000:-3.0000000000000000: \r\n"
                                "  DPEDV_SLOPE_OFFSET: 0.5000000000000000:0.0000000000000000: \r\n"
                                "  PVAEDV_SLOPE_OFFSET: 7.0000000000000000:8.0000000000000000: \r\n"
                                "  PVAESP_SLOPE_OFFSET: -9.0000000000000000:10.5000000000000000: \r\n"
                                "  ED_ES_DSPL_STR: EDPVR fitted^ESPVR fitted: \r\n"
                                "BEGIN_PVLOOP_RAW_OCCULUSION_DATA\r\n"
                                "100.0000000000000000:8.0000000000000000\r\n"
                                "101.5000000000000000:9.2500000000000000\r\n"
                                "99.0000000000000000:80.0000000000000000\r\n"
                                "END_PVLOOP_RAW_OCCULUSION_DATA\r\n"
                                "BEGIN_PVLOOP_AVERAGE_OCCULUSION_DATA\r\n"
                                "100.2500000000000000:7.5000000000000000\r\n"
                                "98.7500000000000000:79.0000000000000000\r\n"
                                "END_PVLOOP_AVERAGE_OCCULUSION_DATA\r\n"
                                "END_PVLOOP_OCCULUSION_SETTING\r\n";

// Alters the first match only. When `from` is absent the check records a failure and the replace
// at npos throws std::out_of_range, so a case cannot run on an unaltered text by mistake.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

} // namespace

TEST(OcclusionDataTest, ReadsTheModulesFileInAnyLocale)
{
    // The locale must be in force before ReadFile: a parse that followed a decimal comma would
    // stop at the point and take 120.5 as 120.
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    CTempDir dir;
    std::filesystem::create_directory(dir.Path() / "runs");
    const auto path = dir.Path() / "runs" / "rat 3.kymocc";
    WriteBytesFile(path, MODULE_FILE);

    COcclusionData d;
    wxString error;
    ASSERT_TRUE(d.ReadFile(path.string(), &error)) << error;
    // The name comes from the path: folder and extension go, the blank inside stays.
    EXPECT_EQ(d.m_name, wxS("rat 3"));
    // The text starts right after the key's colon, so its leading blank is kept; the closing colon
    // and blank are cut. The display text below keeps them, and its ^ becomes a line break.
    EXPECT_EQ(d.m_espvr_text, wxS(" P = 2.5000*V - 10.0000"));
    EXPECT_EQ(d.m_edpvr_text, wxS(" P = 0.3000*exp(0.0400*V)"));
    EXPECT_EQ(d.m_display_text, wxS("EDPVR fitted\nESPVR fitted: "));
    EXPECT_EQ(d.m_v0_intercept, 4.0);
    EXPECT_EQ(d.m_esv_maximum, 120.5);
    EXPECT_EQ(d.m_edv_maximum, -1000000.0);
    EXPECT_EQ(d.m_prsw, (COcclusionData::SlopeOffset{1.25, -3.0}));
    EXPECT_EQ(d.m_dpedv, (COcclusionData::SlopeOffset{0.5, 0.0}));
    EXPECT_EQ(d.m_pvaedv, (COcclusionData::SlopeOffset{7.0, 8.0}));
    EXPECT_EQ(d.m_pvaesp, (COcclusionData::SlopeOffset{-9.0, 10.5}));
    // x stands left of the colon and y right of it, in file order without sorting: 99 stays behind
    // 101.5.
    EXPECT_EQ(d.m_raw_x, (std::vector<double>{100.0, 101.5, 99.0}));
    EXPECT_EQ(d.m_raw_y, (std::vector<double>{8.0, 9.25, 80.0}));
    EXPECT_EQ(d.m_average_x, (std::vector<double>{100.25, 98.75}));
    EXPECT_EQ(d.m_average_y, (std::vector<double>{7.5, 79.0}));
}

TEST(OcclusionDataTest, ReadsTolerantly)
{
    struct Case
    {
        const char* what;
        std::string text;
        bool result;
        std::function<void(const COcclusionData&)> check;
    };
    const Case cases[] = {
        {"the end-systolic relation and the display text are enough",
         Replace(MODULE_FILE, "  EDPVR: P = 0.3000*exp(0.0400*V): \r\n", ""), true,
         [](const COcclusionData& d) { EXPECT_EQ(d.m_edpvr_text, wxS("V")); }},
        {"without relations: false, and what was read stays",
         Replace(MODULE_FILE, "  ESPVR: P = 2.5000*V - 10.0000: \r\n", ""), false,
         [](const COcclusionData& d) {
             // "V" is what a relation holds when no line sets it. The raw points come after the
             // place of the removed ESPVR line, so having all three shows that reading went on.
             EXPECT_EQ(d.m_espvr_text, wxS("V"));
             EXPECT_EQ(d.m_raw_x.size(), 3u);
         }},
        {"point lines that do not read are skipped; key lines inside a list are not keys",
         Replace(MODULE_FILE, "101.5000000000000000:9.2500000000000000\r\n",
                 "1,5:2\r\nx:1\r\n  V0_intercept: 77: \r\n5\r\n101.5:9.25\r\n"),
         true,
         [](const COcclusionData& d) {
             // Of the five lines put in, only 101.5:9.25 has a number on both sides of the colon.
             // The 1 of 1,5 is not taken, and the V0_intercept line counts as a bad point here, so
             // 77 does not replace 4.
             EXPECT_EQ(d.m_raw_x, (std::vector<double>{100.0, 101.5, 99.0}));
             EXPECT_EQ(d.m_v0_intercept, 4.0);
         }},
        {"values that do not read keep theirs",
         Replace(MODULE_FILE, "  V0_intercept: 4.0000000000000000: ", "  V0_intercept: four: "), true,
         [](const COcclusionData& d) { EXPECT_EQ(d.m_v0_intercept, COcclusionData::UNSET_VALUE); }},
        {"a relation text that holds a key is still its own line",
         Replace(MODULE_FILE, "  EDPVR: P = 0.3000*exp(0.0400*V): ", "  EDPVR: like ESPVR and V0_intercept: "), true,
         [](const COcclusionData& d) {
             // A search for keys anywhere in the line would hand this text to ESPVR, whose own
             // line comes earlier and would be overwritten.
             EXPECT_EQ(d.m_edpvr_text, wxS(" like ESPVR and V0_intercept"));
             EXPECT_EQ(d.m_espvr_text, wxS(" P = 2.5000*V - 10.0000"));
         }},
        {"the reading ends at the end line", MODULE_FILE + "  ESPVR: later: \r\n", true,
         [](const COcclusionData& d) { EXPECT_EQ(d.m_espvr_text, wxS(" P = 2.5000*V - 10.0000")); }},
        {"an empty file", "", false, [](const COcclusionData& d) { EXPECT_TRUE(d.m_raw_x.empty()); }},
    };
    CTempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteBytesFile(dir.Path() / "case.kymocc", c.text);
        COcclusionData d;
        wxString error;
        EXPECT_EQ(d.ReadFile((dir.Path() / "case.kymocc").string(), &error), c.result);
        // An error text appears exactly when the result is false, even where data was kept.
        EXPECT_EQ(error.empty(), c.result);
        c.check(d);
    }
}

TEST(OcclusionDataTest, DamagedOrMissingFilesChangeNothing)
{
    CTempDir dir;
    WriteBytesFile(dir.Path() / "good.kymocc", MODULE_FILE);
    COcclusionData good;
    ASSERT_TRUE(good.ReadFile((dir.Path() / "good.kymocc").string()));

    // A valid ESPVR line comes before the one that is a byte too long, so a reader that stored
    // values as it went would leave "x" in the object.
    WriteBytesFile(dir.Path() / "long.kymocc",
                   "  ESPVR: x: \r\n" + std::string(CTextLineReader::MAX_LINE_BYTES + 1, '1') + "\r\n");
    for (const char* name : {"long.kymocc", "missing.kymocc"})
    {
        SCOPED_TRACE(name);
        COcclusionData d = good;
        wxString error;
        EXPECT_FALSE(d.ReadFile((dir.Path() / name).string(), &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(d, good);
    }
}

TEST(OcclusionDataTest, ResetKeepsNameAndDisplayText)
{
    COcclusionData d;
    d.m_name = wxS("run");
    d.m_display_text = wxS("shown");
    d.m_espvr_text = wxS("x");
    d.m_raw_x = {1.0};
    d.m_v0_intercept = 3.0;
    d.Reset();
    EXPECT_EQ(d.m_name, wxS("run"));
    EXPECT_EQ(d.m_display_text, wxS("shown"));
    EXPECT_EQ(d.m_espvr_text, wxS("V"));
    EXPECT_EQ(d.m_edpvr_text, wxS("V"));
    EXPECT_TRUE(d.m_raw_x.empty());
    // The module file carries this same number for EDV_MAX_VALUE, so a value written as unset
    // reads back as unset.
    EXPECT_EQ(d.m_v0_intercept, -1000000.0);
}

}  // namespace OcclusionDataTestFile
