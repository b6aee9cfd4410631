// The dose-response numbers: the logistic fit against scipy.optimize.curve_fit
// (method "lm", tolerances 1e-14, same starting values) on synthetic data, the
// refusals, the rows per concentration worked by hand, and the tables' texts.
#include <gtest/gtest.h>

#include "analysis/DoseResponseAnalysis.h"
#include "analysis/DoseResponseData.h"
#include "foundation/ResultCodes.h"

#include <cmath>
#include <string>
#include <vector>

namespace DoseResponseAnalysisTestFile
{
namespace
{
// The fit takes decimal logarithms: 0.01 becomes -2. A concentration of 0 would become minus
// infinity, which RefusedFits passes in directly.
std::vector<double> Log10(const std::vector<double>& c)
{
    std::vector<double> x;
    for (double v : c)
        x.push_back(std::log10(v));
    return x;
}

// The remaining fields keep their defaults; the rows checked below depend on these three.
CDoseResponseData Dose(double concentration, double baseline, double response)
{
    CDoseResponseData d;
    d.m_concentration = concentration;
    d.m_baseline = baseline;
    d.m_response = response;
    return d;
}
} // namespace

// Eleven concentrations 1e-3 .. 100 (half decades), y = model(Slope 1.2, Top 95,
// Bottom 5, LogEC50 -0.5) plus fixed noise; scipy's fit of the same points.
TEST(DoseResponseAnalysisTest, FitMatchesScipyCurveFit)
{
    const std::vector<double> conc = {0.001, 0.003, 0.01, 0.03, 0.1, 0.3, 1, 3, 10, 30, 100};
    const std::vector<double> y = {5.88991008991009,  4.235095038923095, 6.904149601764665, 9.732659311077974,
                                   24.468400802179154, 47.67810653336498, 77.13159919782085, 88.03179145500694,
                                   94.29585039823534,  94.21993391815533, 95.51008991008992};
    const SDoseResponseFit fit = FitDoseResponse(Log10(conc), y);
    // Stops here on a refusal, because the fitted values would then be NaN and each comparison
    // below would fail as well.
    ASSERT_EQ(fit.code, vgf::RESULT_OK);
    EXPECT_EQ(fit.points, 11);
    // The automatic start is slope 1, the largest response as top, the smallest as bottom and 0 as
    // log EC50. The smallest response, 4.235, belongs to the second point, so bottom is a true
    // minimum and not simply the first response.
    EXPECT_DOUBLE_EQ(fit.start[DRF_SLOPE], 1.0);
    EXPECT_DOUBLE_EQ(fit.start[DRF_TOP], 95.51008991008992);
    EXPECT_DOUBLE_EQ(fit.start[DRF_BOTTOM], 4.235095038923095);
    EXPECT_DOUBLE_EQ(fit.start[DRF_LOG_EC50], 0.0);
    // The expected numbers are the fit of the noisy points, not the parameters that generated
    // them: the slope is 1.155 where the curve was drawn with 1.2. Top and bottom get a wider
    // tolerance, as they lie on the scale of the responses.
    EXPECT_NEAR(fit.fitted[DRF_SLOPE], 1.1554107388236114, 1e-6);
    EXPECT_NEAR(fit.fitted[DRF_TOP], 95.28286284963822, 1e-5);
    EXPECT_NEAR(fit.fitted[DRF_BOTTOM], 4.874475739516046, 1e-5);
    EXPECT_NEAR(fit.fitted[DRF_LOG_EC50], -0.496308086825141, 1e-6);
}

// Four exact points of a falling curve (Slope -0.8, Top 2, Bottom 10, LogEC50
// 0.3): the fit passes through them (scipy lands on the mirrored parameters
// 0.8, 10, 2, 0.3, which give the same curve).
TEST(DoseResponseAnalysisTest, FitThroughFourExactPoints)
{
    // Four points are the fewest that the fit accepts for four parameters; RefusedFits shows three
    // being turned down.
    const std::vector<double> x = Log10({0.01, 0.1, 1, 10});
    // At concentration 1 the logarithm is 0, and the model gives 10 + (2 - 10) / (1 + 10^((0.3 -
    // 0) * -0.8)) = 10 - 8 / 1.5754 = 4.922, the third value.
    const std::vector<double> y = {2.113987560131827, 2.6686289834438925, 4.922053319581466, 8.27242947110252};
    const SDoseResponseFit fit = FitDoseResponse(x, y);
    ASSERT_EQ(fit.code, vgf::RESULT_OK);
    // Compares the curve instead of top and bottom, since swapping those two and negating the
    // slope describes the same curve.
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR(DoseResponseModel(x[i], fit.fitted), y[i], 1e-7) << i;
    EXPECT_NEAR(fit.fitted[DRF_LOG_EC50], 0.3, 1e-6);
    // Either sign is accepted, as it depends on which of the two equivalent solutions the fit
    // reaches.
    EXPECT_NEAR(std::fabs(fit.fitted[DRF_SLOPE]), 0.8, 1e-6);
}

TEST(DoseResponseAnalysisTest, GuessesReplaceTheAutomaticStart)
{
    const std::vector<double> x = Log10({0.01, 0.1, 1, 10, 100});
    const std::vector<double> y = {1, 2, 3, 4, 5};
    // The guesses come in the order slope, top, bottom, log EC50, and an empty one keeps the
    // automatic value. Top starts at 7.5 instead of the largest response 5, while bottom stays at
    // the smallest, 1. Only the start is checked, not the outcome of the fit.
    const SDoseResponseFit fit = FitDoseResponse(x, y, {std::nullopt, 7.5, std::nullopt, -1.0});
    EXPECT_DOUBLE_EQ(fit.start[DRF_SLOPE], 1.0);
    EXPECT_DOUBLE_EQ(fit.start[DRF_TOP], 7.5);
    EXPECT_DOUBLE_EQ(fit.start[DRF_BOTTOM], 1.0);
    EXPECT_DOUBLE_EQ(fit.start[DRF_LOG_EC50], -1.0);
}

// What gives no fit: every fitted value NaN (blank cells).
TEST(DoseResponseAnalysisTest, RefusedFits)
{
    const double nan = NAN;
    const struct
    {
        // The label is also test data: the loop expects flat_responses exactly where it begins
        // with "responses all", so rewording it changes the expectation.
        const char* what;
        std::vector<double> x, y;
        // Too few usable points give ERR_INSUFFICIENT_DATA. Enough points without any spread in
        // dose or response give ERR_CALIBRATION_FIT.
        int32_t code;
        // Counts the pairs that remain once those with a NaN response or an infinite logarithm are
        // dropped. Five points with two NaN leave 3, which is too few; the 3.5 case keeps 4,
        // passes the count and is refused for being flat.
        int32_t points;
    } cases[] = {
        {"no point", {}, {}, vgf::ERR_INSUFFICIENT_DATA, 0},
        {"three points for four parameters", {-1, 0, 1}, {1, 2, 3}, vgf::ERR_INSUFFICIENT_DATA, 3},
        {"five points, two without a response", {-2, -1, 0, 1, 2}, {1, nan, 2, nan, 3}, vgf::ERR_INSUFFICIENT_DATA, 3},
        {"flat dose range", {0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}, vgf::ERR_CALIBRATION_FIT, 5},
        {"responses all 0", {-2, -1, 0, 1, 2}, {0, 0, 0, 0, 0}, vgf::ERR_CALIBRATION_FIT, 5},
        {"responses all 3.5", {-2, -1, 0, 1, 2}, {3.5, 3.5, nan, 3.5, 3.5}, vgf::ERR_CALIBRATION_FIT, 4},
        {"log of a zero concentration", {-INFINITY, 0, 1, 2}, {1, 2, 3, 4}, vgf::ERR_INSUFFICIENT_DATA, 3},
    };
    for (const auto& c : cases)
    {
        const SDoseResponseFit fit = FitDoseResponse(c.x, c.y);
        EXPECT_EQ(fit.code, c.code) << c.what;
        EXPECT_EQ(fit.points, c.points) << c.what;
        EXPECT_EQ(fit.flat_responses, std::string(c.what).starts_with("responses all")) << c.what;
        for (double v : fit.fitted)
            EXPECT_TRUE(std::isnan(v)) << c.what;
    }
}

// Concentration 1: responses 2, 4, 9 (mean 5, deviations -3, -1, 4, sample SD
// sqrt(26 / 2)), baselines 1, 1, 4 (mean 2); 10: one dose (no SD); 100: none.
TEST(DoseResponseAnalysisTest, RowsPerConcentration)
{
    // The doses at concentration 1 are not neighbours in the list, so the rows must group by value
    // and not by runs.
    const std::vector<CDoseResponseData> doses = {Dose(1, 1, 2), Dose(10, 0.5, 5), Dose(1, 1, 4), Dose(1, 4, 9)};
    // The second list fixes the number and order of the rows; 100 has no dose and still gets one.
    const auto rows = BuildDoseResponseRows(doses, {1, 10, 100});
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& row : rows)
        ASSERT_EQ(row.size(), static_cast<size_t>(DRV_ROW_SIZE));
    EXPECT_DOUBLE_EQ(rows[0][DRV_CONCENTRATION], 1.0);
    EXPECT_DOUBLE_EQ(rows[0][DRV_BASELINE], 2.0);
    EXPECT_DOUBLE_EQ(rows[0][DRV_RESPONSE], 5.0);
    EXPECT_DOUBLE_EQ(rows[0][DRV_COUNT], 3.0);
    EXPECT_NEAR(rows[0][DRV_STDDEV], std::sqrt(13.0), 1e-12);
    EXPECT_DOUBLE_EQ(rows[0][DRV_RESIDUE], 0.0);
    EXPECT_DOUBLE_EQ(rows[1][DRV_RESPONSE], 5.0);
    EXPECT_DOUBLE_EQ(rows[1][DRV_BASELINE], 0.5);
    // The sample deviation divides by n - 1, which is 0 for a single dose, so the result is NaN
    // and not 0.
    EXPECT_TRUE(std::isnan(rows[1][DRV_STDDEV]));
    EXPECT_DOUBLE_EQ(rows[2][DRV_COUNT], 0.0);
    EXPECT_TRUE(std::isnan(rows[2][DRV_RESPONSE]));
    EXPECT_TRUE(std::isnan(rows[2][DRV_BASELINE]));

    // Equal responses: SD 0, never the root of a rounded negative.
    const auto equal = BuildDoseResponseRows({Dose(2, 0, 0.1), Dose(2, 0, 0.1), Dose(2, 0, 0.1)}, {2});
    // Compared exactly: 0.1 has no exact binary form and three of them add up to
    // 0.30000000000000004, so a variance taken from rounded sums could miss 0 slightly. NaN would
    // fail here too.
    EXPECT_EQ(equal[0][DRV_STDDEV], 0.0);
}

// Means 5, none, 20; the range starts reversed at the data range (30, -2), grows
// to 5 .. 20, then a tenth of 15 on each side.
TEST(DoseResponseAnalysisTest, ConcentrationGraphRange)
{
    std::vector<std::vector<double>> rows(3, std::vector<double>(DRV_ROW_SIZE, 0.0));
    rows[0][DRV_RESPONSE] = 5;
    rows[1][DRV_RESPONSE] = NAN;
    rows[2][DRV_RESPONSE] = 20;
    double yMax = 0, yMin = 0;
    // The maximum starts at -2 and the minimum at 30, so the first real mean replaces both. The
    // NaN row must leave them alone. The margin is 1.5, giving 20 + 1.5 and 5 - 1.5.
    DoseResponseYRange(rows, 30, -2, yMax, yMin);
    EXPECT_DOUBLE_EQ(yMax, 21.5);
    EXPECT_DOUBLE_EQ(yMin, 3.5);

    // Equal responses: a tenth of their value on each side, or 1 about 0, so the
    // axis has a range to label.
    for (auto& row : rows)
        row[DRV_RESPONSE] = 0.0;
    DoseResponseYRange(rows, 30, -2, yMax, yMin);
    EXPECT_DOUBLE_EQ(yMax, 1.0);
    EXPECT_DOUBLE_EQ(yMin, -1.0);
    for (auto& row : rows)
        row[DRV_RESPONSE] = -20.0;
    // The lower data limit is -30 here because the maximum starts from it: from -2, responses of
    // -20 would never take its place. The margin is a tenth of 20, so 2 on each side.
    DoseResponseYRange(rows, 30, -30, yMax, yMin);
    EXPECT_DOUBLE_EQ(yMax, -18.0);
    EXPECT_DOUBLE_EQ(yMin, -22.0);
}

TEST(DoseResponseAnalysisTest, ZeroStandInAndDecades)
{
    EXPECT_DOUBLE_EQ(ZeroConcentrationStandIn({0, 5, 0.2}), 0.002);
    EXPECT_DOUBLE_EQ(ZeroConcentrationStandIn({0}), 10000000.0);
    EXPECT_DOUBLE_EQ(ZeroConcentrationStandIn({0, -3}), 10000000.0);

    const struct
    {
        std::vector<double> c;
        bool set;
        // The limits are the whole decades strictly beyond the data: 100 has logarithm 2 and gives
        // 3, 50 has about 1.7 and gives 2, 0.5 has about -0.3 and gives -1, and 0.001 gives -4.
        double xMax, xMin;
    } cases[] = {
        {{0.001, 0.1, 100}, true, 3, -4},
        {{0.5, 1, 50}, true, 2, -1},
        {{1, 10}, false, 9, 8},
        {{0, 1, 10}, false, 9, 8},
    };
    for (const auto& c : cases)
    {
        // Starting values that no successful case expects. Where the function returns false they
        // must come back unchanged, which is why those cases list 9 and 8.
        double xMax = 9, xMin = 8;
        EXPECT_EQ(DoseResponseDecades(c.c, xMax, xMin), c.set);
        EXPECT_DOUBLE_EQ(xMax, c.xMax);
        EXPECT_DOUBLE_EQ(xMin, c.xMin);
    }
}

TEST(DoseResponseAnalysisTest, Tables)
{
    // All three arrays follow the parameter order and are read up to
    // DOSE_RESPONSE_PARAMETER_COUNT, so a new parameter needs an entry in each. The two text lists
    // differ only in the concentration's name.
    const wxString names[] = {"Sel #(#)", "Concentration", "Baseline", "Response", "Residue", "Num_Sel", "StdDev"};
    const wxString titles[] = {"Sel #(#)", "Conc.", "Baseline", "Response", "Residue", "Num_Sel", "StdDev"};
    // The selection number and the count are whole numbers and show no decimals; the measured
    // columns show three.
    const int32_t decimals[] = {0, 3, 3, 3, 3, 0, 3};
    for (int i = 0; i < DOSE_RESPONSE_PARAMETER_COUNT; ++i)
    {
        EXPECT_EQ(DoseResponseTitles()[i], names[i]) << i;
        EXPECT_EQ(DoseResponseShortNames()[i], titles[i]) << i;
        EXPECT_EQ(DoseResponseDecimals()[i], decimals[i]) << i;
    }
    const wxString& page = DoseResponseHelpPage();
    EXPECT_TRUE(page.Contains("<title>Dose Response Algorithms</title>"));
    EXPECT_TRUE(page.Contains("charset=iso-8859-1"));
    EXPECT_TRUE(page.Contains("HTML 4.01"));
    // The body is expected to be empty, so giving the page any content means changing this check.
    EXPECT_TRUE(page.Contains("<body></body>"));
}
} // namespace DoseResponseAnalysisTestFile
