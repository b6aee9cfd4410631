// The spirometer set-up's syringe calibration and the calibration file it
// keeps. Expected values are hand computations: at 10 samples per second there
// is no smoothing (half-width 0), so a stroke of n samples at K steps on a flat
// curve c sums to n * K * c.
#include <gtest/gtest.h>

#include "analysis/FlowHeadCalibration.h"
#include "support/CommaLocale.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#include <wx/mstream.h>

#include <optional>
#include <string>
#include <vector>

namespace SpiroSyringeCalibrationTestFile
{
namespace sc = spiro_calibration;

namespace
{
void Append(std::vector<double>& d, int count, double value)
{
    d.insert(d.end(), static_cast<size_t>(count), value);
}

sc::SCurve Flat(size_t entries, double conductance)
{
    sc::SCurve c;
    c.step = 0.01;
    c.version = 2;
    c.volume_factor = 7.0;
    c.conductance.assign(entries, conductance);
    return c;
}

std::string Bytes(const FlowHeadCalibrationFile& file)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(file.Write(out));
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

// A 3 L syringe is taken as 2.94 L; the largest stroke sets the factor, a
// smaller one, a pull back and a stroke too soon after the last do not.
TEST(SpiroSyringeCalibration, VolumeFactorMakesTheLargestStrokeTheSyringe)
{
    constexpr double RATE = 10.0;
    std::vector<double> d;
    Append(d, 10, 0.0);
    Append(d, 20, 0.505); // 50 steps: 20 * 50 * 0.04 = 40
    Append(d, 10, 0.0);
    Append(d, 30, 0.505); // 60, the largest counted
    Append(d, 1, 0.0);
    Append(d, 4, 4.005);  // 400 steps, 64, but it ends 5 samples after the last end
    Append(d, 10, 0.0);
    Append(d, 10, -0.3);  // a pull back: never counted
    Append(d, 10, 0.0);
    Append(d, 15, 0.505); // 30
    Append(d, 10, 0.0);

    sc::SCurve curve = Flat(200, 0.04);
    const sc::SCurveResult r = sc::CalibrateCurve(d, RATE, 3.0, 0.0, curve);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_FALSE(r.default_loaded);
    EXPECT_EQ(r.strokes, 3);
    // 2.94 L * 10 / 60
    EXPECT_NEAR(curve.volume_factor, 0.49, 1e-6);
    // The 400-step samples lengthened the curve to 410 entries copying its last.
    ASSERT_EQ(curve.conductance.size(), 410u);
    EXPECT_EQ(curve.conductance[409], 0.04);
    EXPECT_EQ(curve.step, 0.01);
    EXPECT_EQ(curve.version, 2);

    // Without the largest stroke the first one (40) sets it: 29.4 / 40.
    std::vector<double> first(d.begin(), d.begin() + 40);
    sc::SCurve again = Flat(200, 0.04);
    ASSERT_TRUE(sc::CalibrateCurve(first, RATE, 3.0, 0.0, again).ok);
    EXPECT_NEAR(again.volume_factor, 0.735, 1e-6);

    // A baseline of the first 2 s (from the first tenth on) lifted by 0.1 V is removed.
    std::vector<double> lifted = first;
    for (double& v : lifted)
        v += 0.1;
    sc::SCurve base = Flat(200, 0.04);
    ASSERT_TRUE(sc::CalibrateCurve(lifted, RATE, 3.0, 0.5, base).ok);
    EXPECT_NEAR(base.volume_factor, 0.735, 1e-6);
}

// An empty head gets the default curve; no stroke gives the rate; a head with
// no step voltage (a file without one) or strokes without flow are refused and
// leave the curve as it was.
TEST(SpiroSyringeCalibration, DefaultCurveAndRefusals)
{
    const std::vector<double> curve = sc::DefaultCurve();
    ASSERT_EQ(curve.size(), 100u);
    EXPECT_DOUBLE_EQ(curve[0], 0.0396302465);
    EXPECT_NEAR(curve[99], 0.03624903777251, 1e-14);

    sc::SCurve empty;
    const sc::SCurveResult r = sc::CalibrateCurve({}, 250.0, 3.0, 10.0, empty);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.default_loaded);
    EXPECT_EQ(r.strokes, 0);
    EXPECT_EQ(empty.conductance, curve);
    EXPECT_EQ(empty.step, 0.01);
    EXPECT_EQ(empty.version, 2);
    EXPECT_EQ(empty.volume_factor, 250.0);

    sc::SCurve noStep = Flat(5, 0.04);
    noStep.step = -1.0;
    std::vector<double> d(20, 0.0);
    Append(d, 20, 0.5);
    Append(d, 5, 0.0);
    const sc::SCurveResult refused = sc::CalibrateCurve(d, 10.0, 3.0, 0.0, noStep);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.Contains("step voltage")) << refused.error;
    EXPECT_EQ(noStep.volume_factor, 7.0);
    EXPECT_EQ(noStep.conductance.size(), 5u);

    // Strokes below the first step hold no flow: the factor would divide by 0.
    std::vector<double> small(10, 0.0);
    Append(small, 20, 0.005);
    Append(small, 5, 0.0);
    sc::SCurve flat = Flat(5, 0.04);
    const sc::SCurveResult none = sc::CalibrateCurve(small, 10.0, 3.0, 0.0, flat);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.strokes, 1);
    EXPECT_EQ(flat.volume_factor, 7.0);
}

// Volts per liter through the cubic characteristic: a 20-sample stroke of 0.5 V
// at 10/s integrates to 20 * (9 - 1.05 * 0.25) * 0.5 / 10 = 8.7375 L; 3 L gives
// q = 0.343348 and (1.3 - q) * 0.5 * 1.1 = 0.52615881 (float32 by numpy).
// Without strokes q = 1: 0.165, 0.605 ("1000", q / 5), 0.5698 ("166Y", q * 0.264).
TEST(SpiroSyringeCalibration, VoltsPerLiterOfFixedHeads)
{
    std::vector<double> d(10, 0.0);
    Append(d, 20, 0.5);
    Append(d, 10, 0.0);
    EXPECT_FLOAT_EQ(sc::VoltsPerLiter(d, 0.5, 0.0, 10.0, 3.0, sc::HEAD_300), 0.5261588096618652f);
    EXPECT_FLOAT_EQ(sc::VoltsPerLiter(d, 0.5, 0.0, 10.0, 3.0, sc::HEAD_TL8), 0.5261588096618652f);
    // A stroke that ends within half a second of the start is not counted.
    std::vector<double> quick(3, 0.5);
    quick.push_back(0.0);
    EXPECT_FLOAT_EQ(sc::VoltsPerLiter(quick, 0.5, 0.0, 10.0, 3.0, sc::HEAD_300), 0.165f);
    EXPECT_FLOAT_EQ(sc::VoltsPerLiter({}, 0.0, 0.0, 250.0, 3.0, sc::HEAD_300), 0.165f);
    EXPECT_FLOAT_EQ(sc::VoltsPerLiter({}, 0.0, 0.0, 250.0, 3.0, sc::HEAD_1000), 0.605f);
    EXPECT_FLOAT_EQ(sc::VoltsPerLiter({}, 0.0, 0.0, 250.0, 3.0, sc::HEAD_166Y), 0.5698f);
}

// A set-up's calibration file: exact bytes (C-locale numbers and date-time
// whatever the locale), read back whole under a comma-decimal locale, and a
// curve of 100 entries allowed only with the volume factor line.
TEST(SpiroSyringeCalibration, CalibrationFileBytesAndRoundTrip)
{
    FlowHeadCalibrationFile file;
    file.version = 2;
    file.step = 0.01;
    file.has_volume_factor = true;
    file.volume_factor = 50.5;
    file.calibrated = wxDateTime(4, wxDateTime::Mar, 2026, 5, 6, 7);
    file.conductance = {0.04, 0.0395};
    const std::string expected = "FLOW_CAL_VERSION:2\r\n"
                                 "FLOW_CAL_STEP_VOLTAGE, 0.0100000000000000\r\n"
                                 "FLOW_CAL_VOLUME_FACTOR, 50.5000000000000000\r\n"
                                 "FLOW_CAL_DATE_TIME, 2026-03-04 05:06:07\r\n"
                                 "FLOW_CAL_CONDUCTANCE_VCTR, 0.0400000000000000, 0.0395000000000000, \r\n"
                                 "END_FLOW_CAL_FILE\r\n";
    CTempDir dir;
    const wxString path = wxString((dir.Path() / "syringe.kymfcd").string());
    for (const bool comma : {false, true})
    {
        SCOPED_TRACE(comma ? "comma locale" : "C locale");
        std::optional<CScopedCommaLocale> guard;
        if (comma)
        {
            guard.emplace();
            VGF_REQUIRE_COMMA_LOCALE(*guard);
        }
        EXPECT_EQ(Bytes(file), expected);
        ASSERT_TRUE(file.Save(path));
        EXPECT_EQ(test_files::ReadFile(dir.Path() / "syringe.kymfcd"), expected);
        FlowHeadCalibrationFile back;
        wxString error;
        ASSERT_TRUE(back.Load(path, error)) << error;
        EXPECT_EQ(back.version, 2);
        EXPECT_EQ(back.step, 0.01);
        EXPECT_TRUE(back.has_volume_factor);
        EXPECT_EQ(back.volume_factor, 50.5);
        EXPECT_EQ(back.conductance, file.conductance);
        ASSERT_TRUE(back.calibrated.IsValid());
        EXPECT_EQ(back.calibrated.Format("%Y-%m-%d %H:%M:%S"), "2026-03-04 05:06:07");
    }
    // The default curve's 100 entries round trip too.
    file.conductance = sc::DefaultCurve();
    FlowHeadCalibrationFile back;
    wxString error;
    ASSERT_TRUE(ReadText(Bytes(file), back, error)) << error;
    ASSERT_EQ(back.conductance.size(), 100u);
    for (size_t k = 0; k < 100; ++k)
        EXPECT_NEAR(back.conductance[k], file.conductance[k], 1e-16) << k;
    // A file without a date-time says so by an invalid one.
    file.calibrated = wxDateTime();
    ASSERT_TRUE(ReadText(Bytes(file), back, error)) << error;
    EXPECT_FALSE(back.calibrated.IsValid());
}

TEST(SpiroSyringeCalibration, DamagedSetupFilesAreRefusedWithTheirFault)
{
    const std::string head = "FLOW_CAL_VERSION:2\r\nFLOW_CAL_STEP_VOLTAGE, 0.01\r\n";
    const std::string tail = "FLOW_CAL_CONDUCTANCE_VCTR, 0.04, 0.0395, \r\nEND_FLOW_CAL_FILE\r\n";
    const struct
    {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"comma-decimal factor", head + "FLOW_CAL_VOLUME_FACTOR, 50,5\r\n" + tail,
         "line 3: the volume factor \"50,5\" is not a positive number"},
        {"comma-decimal step", "FLOW_CAL_STEP_VOLTAGE, 2,5\r\n" + tail,
         "line 1: the step voltage \"2,5\" is not a positive number"},
        {"zero factor", head + "FLOW_CAL_VOLUME_FACTOR, 0\r\n" + tail, "line 3: the volume factor \"0\""},
        {"local date-time", head + "FLOW_CAL_VOLUME_FACTOR, 1\r\nFLOW_CAL_DATE_TIME, 04.03.2026 05:06\r\n" + tail,
         "line 4: the date-time \"04.03.2026 05:06\" is not of the form YYYY-MM-DD hh:mm:ss"},
        {"date-time with more", head + "FLOW_CAL_VOLUME_FACTOR, 1\r\nFLOW_CAL_DATE_TIME, 2026-03-04 05:06:07x\r\n" +
                                    tail,
         "line 4: the date-time"},
        {"short curve without factor", head + tail, "2 entries instead of 1001"},
        {"cut short", head + "FLOW_CAL_VOLUME_FACTOR, 1\r\n" + tail.substr(0, 30), "ends without its last line"},
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.what);
        FlowHeadCalibrationFile file;
        wxString error;
        EXPECT_FALSE(ReadText(k.text, file, error));
        EXPECT_TRUE(error.Contains(k.error)) << error;
        EXPECT_TRUE(file.conductance.empty());
        EXPECT_FALSE(file.has_volume_factor);
        EXPECT_FALSE(file.calibrated.IsValid());
    }
}
} // namespace SpiroSyringeCalibrationTestFile
