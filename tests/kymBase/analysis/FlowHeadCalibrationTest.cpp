// The flow-head calibration against an independent computation of the same
// steps, and its calibration file: exact bytes, round trip, reduced layout and
// damaged files.
#include <gtest/gtest.h>

#include "analysis/FlowHeadCalibration.h"
#include "support/CommaLocale.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#include <wx/mstream.h>
#include <wx/sstream.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace FlowHeadCalibrationTestFile
{

namespace
{
constexpr int DISPLAY_LENGTH = 4000;
constexpr float RATE = 100.0f;

double Triangle(int i, int start, int length, double amplitude)
{
    if (i < start || i >= start + length)
        return 0.0;
    return amplitude * (1.0 - std::fabs(2.0 * (i - start + 0.5) / length - 1.0));
}

// 0.2 V of offset, then five rounds of syringe strokes: a slow one (1 V over
// 2 s), a pull back (-0.5 V), a fast one (2 V over 0.8 s), another pull back.
float Strokes(int i, bool withFast)
{
    double v = 0.2;
    for (int t0 : {200, 900, 1600, 2300, 3000})
    {
        v += Triangle(i, t0, 200, 1.0);
        if (withFast)
            v += Triangle(i, t0 + 250, 100, -0.5) + Triangle(i, t0 + 400, 80, 2.0) + Triangle(i, t0 + 550, 100, -0.5);
    }
    return static_cast<float>(v);
}

FlowHeadCalibrationInput Input(bool withFast)
{
    FlowHeadCalibrationInput in;
    in.value = [withFast](int i) { return i >= 0 && i < DISPLAY_LENGTH ? Strokes(i, withFast) : 0.0; };
    // The cursors in reverse order: the region is samples 20 to 3949.
    in.cursor1 = 3950.7;
    in.cursor2 = 20.3;
    in.display_length = DISPLAY_LENGTH;
    in.sampling_rate = RATE;
    in.baseline_seconds = 1.0f;
    in.volume_litres = 1.0f;
    return in;
}

std::string Text(const FlowHeadCalibration& c)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(c.Write(out));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

bool ReadText(const std::string& text, FlowHeadCalibrationFile& file, wxString& error)
{
    wxMemoryInputStream in(text.data(), text.size());
    return file.Read(in, error);
}
} // namespace

// Expected values from a numpy one-off that follows the calibration's steps
// (baseline, 13-sample smoothing, both passes, the per-bin correction) on the
// same float32 samples; printed with repr().
TEST(FlowHeadCalibrationTest, StrokesOfTwoSpeedsCorrectTheBinsTheyCross)
{
    FlowHeadCalibration c;
    c.Calibrate(Input(true));
    EXPECT_DOUBLE_EQ(c.m_step, 0.005);
    ASSERT_EQ(c.m_bin_count, 1001);
    ASSERT_EQ(c.m_raw.size(), 1001u);
    ASSERT_EQ(c.m_bin_samples.size(), 1001u);
    const struct
    {
        int bin;
        double conductance;
        double samples;
    } bins[] = {
        {0, 0.005660740649723186, 573}, // never corrected: the first-pass conductance g0
        {1, 0.0054564789591457635, 30}, {2, 0.005047955577990915, 10},  {100, 0.005047955577990915, 10},
        {190, 0.005047955577990915, 10}, {199, 0.005660740649723186, 0}, {202, 0.005660740649723186, 0},
        {366, 0.005660740649723186, 0},  {367, 0.006273525721455459, 10}, {368, 0.005660740649723186, 0},
        {1000, 0.005660740649723186, 0},
    };
    for (const auto& b : bins)
    {
        SCOPED_TRACE(b.bin);
        EXPECT_NEAR(c.m_raw[static_cast<size_t>(b.bin)], b.conductance, 1e-15);
        EXPECT_EQ(c.m_bin_samples[static_cast<size_t>(b.bin)], b.samples);
    }
    double sum = 0.0;
    int measured = 0;
    for (int j = 0; j < 1001; ++j)
    {
        sum += c.m_raw[static_cast<size_t>(j)];
        measured += j > 0 && c.m_bin_samples[static_cast<size_t>(j)] > 0;
    }
    EXPECT_NEAR(sum, 5.63188116466539, 1e-12);
    EXPECT_EQ(measured, 126);
    EXPECT_EQ(c.m_coefficients.size(), 5u);
}

// Five equal strokes on a head with the curved first table: every stroke
// comes out 0.96825 of the syringe, so the measured bins stay on the curve
// scaled by that ratio and the fit finds it exactly:
// c = g0 r (1, 0.0037 / 0.0386, -0.0024 / 0.0386, 0, 0) (numpy, as above).
TEST(FlowHeadCalibrationTest, CurvedHeadFitsItsCurveScaledByTheStrokes)
{
    FlowHeadCalibrationInput in = Input(false);
    in.master_model_code = 22;
    FlowHeadCalibration c;
    c.Calibrate(in);
    ASSERT_EQ(c.m_coefficients.size(), 5u);
    const double expected[] = {0.004887681944147778, 0.00046850837288463156, -0.0003038973229521934, 0.0, 0.0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_NEAR(c.m_coefficients[i], expected[i], 1e-9) << i;
    // Unmeasured bins keep the curve of the first pass; the fitted list is the polynomial.
    EXPECT_NEAR(c.m_raw[1000], -0.0003792505486055331, 1e-15);
    const double x = 500 * 0.005;
    EXPECT_NEAR(c.m_fitted[500], expected[0] + expected[1] * x + expected[2] * x * x, 1e-9);
}

TEST(FlowHeadCalibrationTest, RegionsWithoutUsableStrokesGiveFlatTables)
{
    struct Case
    {
        const char* what;
        double cursor1, cursor2;
        float rate;
        int model;
        std::function<double(int)> value;
        double step;
    } cases[] = {
        {"equal cursors: no sample", 500.0, 500.9, RATE, 0, [](int i) { return Strokes(i, true); }, 0.005},
        // Pull backs only: the positive excursions are under a quarter of them.
        {"no positive stroke", 20.0, 3950.0, RATE, 0, [](int i) { return -Triangle(i % 700, 100, 200, 1.0); },
         0.005},
        // A small signal on the KYM569 takes the fine step.
        {"fine step", 20.0, 3950.0, RATE, 3, [](int i) { return -0.3 * Triangle(i % 700, 100, 200, 1.0); },
         0.001},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.what);
        FlowHeadCalibration c;
        // Coefficients of an earlier calibration in the same dialog stay.
        c.m_coefficients = {1.0, 2.0};
        FlowHeadCalibrationInput in = Input(true);
        in.value = k.value;
        in.cursor1 = k.cursor1;
        in.cursor2 = k.cursor2;
        in.master_model_code = k.model;
        c.Calibrate(in);
        EXPECT_DOUBLE_EQ(c.m_step, k.step);
        ASSERT_EQ(c.m_bin_count, 1001);
        for (int j = 0; j < 1001; ++j)
        {
            ASSERT_EQ(c.m_raw[static_cast<size_t>(j)], 0.0) << j;
            ASSERT_EQ(c.m_fitted[static_cast<size_t>(j)], 0.0) << j;
        }
        EXPECT_EQ(c.m_coefficients, (std::vector<double>{1.0, 2.0}));
    }
}

TEST(FlowHeadCalibrationTest, LargeSignalsTakeTheirStepInSinglePrecision)
{
    const struct
    {
        double peak;
        double slope;
        double step;
    } cases[] = {
        {5.0, 1.0, static_cast<double>(5.0f / 1000.0f)},   // f = 5 is not exceeded
        {7.5, 1.0, static_cast<double>(8.5f / 1000.0f)},   // f = peak + 1
        {7.5, 10.0, static_cast<double>(50.0f / 1000.0f)}, // the channel's range covers it
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.peak * 100 + k.slope);
        FlowHeadCalibrationInput in = Input(true);
        in.value = [&](int i) { return i == 2000 ? k.peak : 0.0; };
        in.units_slope = k.slope;
        in.sampling_rate = 10.0f; // no smoothing
        FlowHeadCalibration c;
        c.Calibrate(in);
        EXPECT_EQ(c.m_step, k.step);
    }
}

TEST(FlowHeadCalibrationTest, FileHasTheLayoutByteForByte)
{
    FlowHeadCalibration c;
    c.m_step = 0.005;
    c.m_bin_count = 2;
    c.m_fitted = {0.25, -1.5};
    c.m_raw = {0.125, 2.0};
    c.m_coefficients = {0.5};
    const std::string expected = "FLOW_CAL_VERSION:2\r\n"
                                 "FLOW_CAL_STEP_VOLTAGE, 0.0050000000000000\r\n"
                                 "FLOW_CAL_CONDUCTANCE_VCTR, 0.2500000000000000, -1.5000000000000000, \r\n"
                                 "RAW_CONDUCTANCE_VCTR, 0.1250000000000000, 2.0000000000000000, \r\n"
                                 "FLOW_CAL_COEFF_VCTR, 0.5000000000000000, \r\n"
                                 "END_FLOW_CAL_FILE\r\n";
    for (const bool comma : {false, true})
    {
        SCOPED_TRACE(comma ? "de_DE.UTF-8" : "C");
        std::optional<CScopedCommaLocale> guard;
        if (comma)
        {
            guard.emplace();
            VGF_REQUIRE_COMMA_LOCALE(*guard);
        }
        EXPECT_EQ(Text(c), expected);
        FlowHeadCalibrationFile file;
        wxString error;
        // Two bins is not a full table: a version-2 file must hold all 1001.
        EXPECT_FALSE(ReadText(expected, file, error));
        EXPECT_TRUE(error.Contains("2 entries instead of 1001")) << error;
    }
    // Before any calibration: no lists, an empty coefficient line.
    FlowHeadCalibration empty;
    EXPECT_EQ(Text(empty), "FLOW_CAL_VERSION:2\r\nFLOW_CAL_STEP_VOLTAGE, 0.0000000000000000\r\n"
                           "FLOW_CAL_COEFF_VCTR, \r\nEND_FLOW_CAL_FILE\r\n");
}

TEST(FlowHeadCalibrationTest, SavedFileReadsBackItsStepAndFittedList)
{
    CTempDir dir;
    FlowHeadCalibration c;
    c.Calibrate(Input(true));
    const wxString path = wxString((dir.Path() / "head.kymfcd").string());
    // An older file of the same name is replaced only when the new one is whole.
    test_files::WriteFile(dir.Path() / "head.kymfcd", "old");
    ASSERT_TRUE(c.Save(path));
    const std::string bytes = test_files::ReadFile(dir.Path() / "head.kymfcd");
    EXPECT_EQ(bytes.rfind("FLOW_CAL_VERSION:2\r\n", 0), 0u);
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);

    for (const bool comma : {false, true})
    {
        std::optional<CScopedCommaLocale> guard;
        if (comma)
        {
            guard.emplace();
            VGF_REQUIRE_COMMA_LOCALE(*guard);
        }
        FlowHeadCalibrationFile file;
        wxString error;
        ASSERT_TRUE(file.Load(path, error)) << error;
        EXPECT_EQ(file.version, 2);
        EXPECT_DOUBLE_EQ(file.step, 0.005);
        ASSERT_EQ(file.conductance.size(), 1001u);
        for (size_t j = 0; j < 1001; ++j)
            ASSERT_NEAR(file.conductance[j], c.m_fitted[j], 1e-15) << j;
    }

    // The reduced layout of the spirometer calibration: version 1.
    FlowHeadCalibrationFile reduced;
    wxString error;
    ASSERT_TRUE(ReadText("FLOW_CAL_STEP_VOLTAGE, 0.0010000000000000\r\n"
                         "FLOW_CAL_CONDUCTANCE_VCTR, 1.5000000000000000, 2.5000000000000000, \r\n"
                         "END_FLOW_CAL_FILE\r\n",
                         reduced, error))
        << error;
    EXPECT_EQ(reduced.version, 1);
    EXPECT_DOUBLE_EQ(reduced.step, 0.001);
    EXPECT_EQ(reduced.conductance, (std::vector<double>{1.5, 2.5}));

    // A key is found anywhere in its line: after blanks, a byte-order mark or
    // a prefix another program wrote; the raw list and coefficients still go
    // unread, and a line that merely holds the end key ends the file.
    std::string list = "#1 FLOW_CAL_CONDUCTANCE_VCTR, ";
    std::vector<double> expected;
    for (int j = 0; j < 1001; ++j)
    {
        list += std::to_string(j) + ".25, ";
        expected.push_back(j + 0.25);
    }
    FlowHeadCalibrationFile prefixed;
    ASSERT_TRUE(ReadText("\xEF\xBB\xBF" "FLOW_CAL_VERSION:2\r\n"
                         "  FLOW_CAL_STEP_VOLTAGE, 0.0050000000000000\r\n" +
                             list + "\r\n"
                             "x RAW_CONDUCTANCE_VCTR, 9.0, \r\n"
                             "\tFLOW_CAL_COEFF_VCTR, 8.0, \r\n"
                             "-- END_FLOW_CAL_FILE --\r\n"
                             "FLOW_CAL_STEP_VOLTAGE, 7.0\r\n",
                         prefixed, error))
        << error;
    EXPECT_EQ(prefixed.version, 2);
    EXPECT_DOUBLE_EQ(prefixed.step, 0.005);
    EXPECT_EQ(prefixed.conductance, expected);
}

TEST(FlowHeadCalibrationTest, DamagedFilesAreRefusedWithTheirFault)
{
    const std::string good = "FLOW_CAL_STEP_VOLTAGE, 0.0010000000000000\r\n"
                             "FLOW_CAL_CONDUCTANCE_VCTR, 1.5, 2.5, \r\n"
                             "END_FLOW_CAL_FILE\r\n";
    std::string tooLong = "FLOW_CAL_STEP_VOLTAGE, 0.001\r\nFLOW_CAL_CONDUCTANCE_VCTR, ";
    for (int i = 0; i < 1002; ++i)
        tooLong += "1.0, ";
    tooLong += "\r\nEND_FLOW_CAL_FILE\r\n";
    const struct
    {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"cut short", good.substr(0, good.size() - 19), "ends without its last line \"END_FLOW_CAL_FILE\""},
        {"empty", "", "ends without its last line"},
        {"step not a number", "FLOW_CAL_STEP_VOLTAGE, abc\r\n" + good.substr(good.find("FLOW_CAL_C")),
         "line 1: the step voltage \"abc\" is not a positive number"},
        {"negative step", "FLOW_CAL_STEP_VOLTAGE, -0.5\r\n" + good.substr(good.find("FLOW_CAL_C")),
         "line 1: the step voltage \"-0.5\" is not a positive number"},
        {"comma decimal", "FLOW_CAL_STEP_VOLTAGE, 0.001\r\nFLOW_CAL_CONDUCTANCE_VCTR, 1.5, 2,5x, \r\nEND_FLOW_CAL_FILE\r\n",
         "line 2: entry 3 of the conductance list, \"5x\", is not a number"},
        {"no step", "FLOW_CAL_CONDUCTANCE_VCTR, 1.5, \r\nEND_FLOW_CAL_FILE\r\n", "no \"FLOW_CAL_STEP_VOLTAGE\" line"},
        {"no list", "FLOW_CAL_STEP_VOLTAGE, 0.001\r\nEND_FLOW_CAL_FILE\r\n", "no conductance list"},
        {"unknown version", "FLOW_CAL_VERSION:7\r\n" + good, "line 1: version \"7\""},
        {"list too long", tooLong, "more than 1001 entries"},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        FlowHeadCalibrationFile file;
        file.step = 3.0;
        wxString error;
        EXPECT_FALSE(ReadText(k.text, file, error));
        EXPECT_TRUE(error.Contains(k.error)) << error;
        // Nothing half-read is left.
        EXPECT_EQ(file.step, -1.0);
        EXPECT_TRUE(file.conductance.empty());
        EXPECT_EQ(file.version, 1);
    }
    FlowHeadCalibrationFile file;
    wxString error;
    EXPECT_FALSE(file.Load("/nonexistent/head.kymfcd", error));
    EXPECT_TRUE(error.Contains("/nonexistent/head.kymfcd cannot be opened")) << error;
}

TEST(FlowHeadCalibrationTest, ChosenNameKeepsTheExtensionTyped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/data/head", "/data/head.kymfcd"},
        {"/data/head.kymfcd", "/data/head.kymfcd"},
        {"/data/head.cal", "/data/head.cal"},
        {"/data/head.KYMFCD", "/data/head.KYMFCD"},
    };
    for (const auto& [chosen, path] : cases)
        EXPECT_EQ(FlowHeadCalibration::PathForChosenName(chosen), path) << chosen;
}

}  // namespace FlowHeadCalibrationTestFile
