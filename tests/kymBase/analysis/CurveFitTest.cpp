#include <gtest/gtest.h>

#include "analysis/CurveFit.h"
#include "analysis/NonlinearLeastSquares.h"
#include "kymBase/analysis/ReferenceCases.h"
#include "support/CommaLocale.h"

#include <cmath>
#include <limits>

namespace CurveFitTestFile
{

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

void ExpectNear(const std::vector<double>& actual, const std::vector<double>& expected, double relative)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], relative * std::max(1.0, std::fabs(expected[i]))) << "index " << i;
}

} // namespace

// Every closed-form model against numpy.polyfit / numpy.corrcoef and the
// polynomial against scipy's linear-programming solution of the same problem
// (tests/fixtures/analysis/curve_fit_reference.txt, made by the script beside it).
TEST(CurveFitTest, MatchesNumpyAndScipyReference)
{
    const auto cases = LoadReferenceCases("analysis/curve_fit_reference.txt");
    int checked = 0;
    for (const CReferenceCase& c : cases)
    {
        if (c.model >= 100)
            continue;
        SCOPED_TRACE(c.name);
        CCurveFit fit;
        double correlation = -9, residual = -9;
        std::vector<double> coefficients;
        ASSERT_EQ(fit.Fit(c.model, c.Values("x"), c.Values("y"), correlation, residual, coefficients, c.order), 0);
        ExpectNear(coefficients, c.Values("coefficients"), 1e-8);
        EXPECT_NEAR(correlation, c.Value("correlation"), 1e-12);
        EXPECT_NEAR(residual, c.Value("residual"), 1e-9 * std::max(1.0, c.Value("residual")));
        if (c.model == CURVE_FIT_POLYNOMIAL)
        {
            std::vector<double> solution;
            double minimum = -1;
            ASSERT_EQ(fit.SolveL1Polynomial(c.order, static_cast<int32_t>(c.Values("x").size()), solution,
                                            c.Values("x"), c.Values("y"), CCurveFit::L1_TOLERANCE, minimum),
                      0);
            EXPECT_NEAR(minimum, c.Value("minimum_sum"), 1e-8 * c.Value("minimum_sum"));
            ASSERT_EQ(solution.size(), static_cast<size_t>(c.order + 2)); // coefficients and the shift
            std::vector<double> polynomial;
            ASSERT_EQ(fit.PolynomialFit(c.Values("x"), c.Values("y"), c.order, polynomial), 0);
            polynomial.pop_back();
            ExpectNear(polynomial, c.Values("coefficients"), 1e-8);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 7);
}

TEST(CurveFitTest, WorkedExamples)
{
    CCurveFit fit;
    double correlation = 0, residual = 0;
    std::vector<double> c;

    // y = 2 e^(-x) + 1 at x = 0, 0.1, ... 10: the offset estimate is 0.98687 and
    // the coefficients come back as a, b, c.
    std::vector<double> x, y;
    for (int i = 0; i <= 100; ++i)
    {
        x.push_back(i / 10.0);
        y.push_back(2.0 * std::exp(-x.back()) + 1.0);
    }
    ASSERT_EQ(fit.Fit(CURVE_FIT_EXPONENTIAL_OFFSET, x, y, correlation, residual, c), 0);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_NEAR(c[2], 0.98687, 0.000005);
    EXPECT_GT(c[0], 0.0);
    EXPECT_LT(c[1], 0.0);

    // Model 1 with order 4 and four points: the order is lowered to 2.
    ASSERT_EQ(fit.Fit(CURVE_FIT_POLYNOMIAL, {0, 1, 2, 3}, {1, 0, 3, 2}, correlation, residual, c, 4), 0);
    EXPECT_EQ(c.size(), 3u);
    EXPECT_EQ(correlation, 0.0);

    // x longer than y: only the first length-of-y points count.
    std::vector<double> line;
    ASSERT_EQ(fit.Fit(CURVE_FIT_LINE, {0, 1, 2, 3, 100}, {1, 3, 5, 7}, correlation, residual, line), 0);
    ASSERT_EQ(line.size(), 2u);
    EXPECT_NEAR(line[0], 1.0, 1e-12); // intercept first
    EXPECT_NEAR(line[1], 2.0, 1e-12);
    EXPECT_NEAR(correlation, 1.0, 1e-12);
    EXPECT_NEAR(residual, 0.0, 1e-20);

    // Constant y: the line is flat and the correlation stays 0.
    ASSERT_EQ(fit.Fit(CURVE_FIT_LINE, {0, 1, 2}, {0.1, 0.1, 0.1}, correlation, residual, line), 0);
    EXPECT_EQ(correlation, 0.0);
    EXPECT_NEAR(line[1], 0.0, 1e-15);

    // A flat exponential fits (rate 0) but has no time constant.
    ASSERT_EQ(fit.Fit(CURVE_FIT_EXPONENTIAL, {0, 1, 2}, {1, 1, 1}, correlation, residual, c), 0);
    double tau = 99;
    EXPECT_FALSE(CCurveFit::TimeConstant(c, tau));
    EXPECT_EQ(tau, 99);
    EXPECT_TRUE(CCurveFit::TimeConstant({4.0, -0.25}, tau));
    EXPECT_EQ(tau, 4.0);
    EXPECT_FALSE(CCurveFit::TimeConstant({4.0}, tau));
    // A subnormal rate is finite and not 0, but -1 / b overflows to infinity.
    EXPECT_FALSE(CCurveFit::TimeConstant({4.0, 4.9e-324}, tau));
    EXPECT_EQ(tau, 4.0);

    EXPECT_DOUBLE_EQ(CCurveFit::Slope({0, 1, 2, 3}, {1, 3, 5, 7, 9}), 2.0);
    EXPECT_EQ(CCurveFit::Slope({1}, {1}), 0.0);
    EXPECT_EQ(CCurveFit::Slope({2, 2, 2}, {1, 2, 3}), 0.0);
}

TEST(CurveFitTest, FormulaTextsInAnyLocale)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    struct Case
    {
        int32_t model;
        std::vector<double> coefficients;
        const char* text;
    };
    const Case cases[] = {
        {CURVE_FIT_POLYNOMIAL, {1.5, -0.25, 0.01}, "1.500000+A*-0.250000+A*A*0.010000"},
        {CURVE_FIT_LINE, {-1.0, 2.5}, "2.500000*A+-1.000000"},
        {CURVE_FIT_LOGARITHM, {0.5, 3.0}, "3.000000*log(A)+0.500000"},
        {CURVE_FIT_EXPONENTIAL, {4.0, -0.3}, "4.000000*exp(-0.300000*A)"},
        {CURVE_FIT_EXPONENTIAL_OFFSET, {2.0, -1.0, 0.9868748}, "2.000000*exp(-1.000000*A)+0.986875"},
        {7, {1.0, 2.0}, "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCurveFit::FormulaText(c.model, c.coefficients), c.text);
    // A coefficient below half a millionth counts as 0 in the text.
    EXPECT_EQ(CCurveFit::AsWritten(0.0000004), 0.0);
    EXPECT_EQ(CCurveFit::AsWritten(1.2345678), 1.234568);
}

// The residual sum is that of the written formula: a slope of 2.0000004 is
// written as 2.000000, so a perfect line leaves 0.0000004 x per point.
TEST(CurveFitTest, ResidualUsesTheWrittenCoefficients)
{
    CCurveFit fit;
    double correlation = 0, residual = 0;
    std::vector<double> c;
    const double slope = 2.0000004;
    ASSERT_EQ(fit.Fit(CURVE_FIT_LINE, {0, 10, 20}, {0, 10 * slope, 20 * slope}, correlation, residual, c), 0);
    EXPECT_NEAR(c[1], slope, 1e-12);
    const double expected = std::pow(10 * 0.0000004, 2) + std::pow(20 * 0.0000004, 2);
    EXPECT_NEAR(residual, expected, 1e-6 * expected);
}

// Failures are reported with their code and never leave a coefficient behind,
// so that no caller takes a non-finite slope or time constant from them.
TEST(CurveFitTest, FailuresLeaveNoCoefficients)
{
    struct Case
    {
        const char* what;
        int32_t model;
        std::vector<double> x, y;
        int32_t order;
        int32_t code;
    };
    // Abscissae of a ten-thousandth: their squares fall below the simplex's
    // tolerance, and the simplex finds no pivot for them.
    std::vector<double> tinyX, wavyY;
    for (int j = 0; j < 8; ++j)
    {
        tinyX.push_back(std::fmod(j * 1.1 + 2.1, 1.0) * 1e-4);
        wavyY.push_back(std::sin(j * 2.1 + 1.1));
    }
    const Case cases[] = {
        {"two points at the same x", CURVE_FIT_LINE, {1, 1}, {2, 3}, 0, 74},
        {"x without spread that does not cancel exactly", CURVE_FIT_LINE, {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1},
         {1, 2, 3, 4, 5, 6, 7}, 0, 74},
        {"exponential at one x: no time constant", CURVE_FIT_EXPONENTIAL, {3, 3, 3}, {1, 2, 3}, 0, 74},
        {"offset exponential at one x", CURVE_FIT_EXPONENTIAL_OFFSET, {0.3, 0.3, 0.3, 0.3}, {5, 3, 2, 1}, 0, 74},
        {"logarithm at one x", CURVE_FIT_LOGARITHM, {2, 2, 2}, {1, 2, 3}, 0, 74},
        {"a zero y under the logarithm", CURVE_FIT_EXPONENTIAL, {0, 1, 2}, {1, 0, 2}, 0, 3},
        {"a negative x under the logarithm", CURVE_FIT_LOGARITHM, {1, -1, 2}, {1, 2, 3}, 0, 3},
        {"constant y leaves no offset", CURVE_FIT_EXPONENTIAL_OFFSET, {0, 1, 2, 3}, {2, 2, 2, 2}, 0, 74},
        {"a missing value", CURVE_FIT_LINE, {0, 1, 2}, {1, NaN, 3}, 0, 74},
        {"a missing value in the polynomial", CURVE_FIT_POLYNOMIAL, {0, 1, 2, 3}, {1, NaN, 3, 4}, 1, 74},
        {"an unknown model", 9, {0, 1, 2}, {1, 2, 3}, 0, 74},
        {"a negative order", CURVE_FIT_POLYNOMIAL, {0, 1, 2}, {1, 2, 3}, -1, 73},
        {"an order beyond the limit", CURVE_FIT_POLYNOMIAL, std::vector<double>(40, 1.0), std::vector<double>(40, 2.0),
         31, 74},
        {"powers that overflow", CURVE_FIT_POLYNOMIAL, {1e200, 2e200, 3e200, 4e200}, {1, 2, 3, 4}, 2, 74},
        // The solver gives up (no pivot), which the polynomial fit passes on.
        {"the simplex gives up", CURVE_FIT_POLYNOMIAL, tinyX, wavyY, 2, 74},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CCurveFit fit;
        double correlation = 5, residual = 5;
        std::vector<double> coefficients = {42.0};
        EXPECT_EQ(fit.Fit(c.model, c.x, c.y, correlation, residual, coefficients, c.order), c.code);
        EXPECT_TRUE(coefficients.empty());
        EXPECT_EQ(correlation, 0.0);
        EXPECT_EQ(residual, 0.0);
    }

    // Fewer than two points: 20, correlation and residual sum untouched.
    CCurveFit fit;
    double correlation = 5, residual = 6;
    std::vector<double> coefficients = {1.0};
    EXPECT_EQ(fit.Fit(CURVE_FIT_LINE, {1.0}, {2.0, 3.0}, correlation, residual, coefficients), 20);
    EXPECT_TRUE(coefficients.empty());
    EXPECT_EQ(correlation, 5.0);
    EXPECT_EQ(residual, 6.0);
}

TEST(CurveFitTest, L1SolverLimits)
{
    CCurveFit fit;
    std::vector<double> solution;
    double minimum = 0;
    const std::vector<double> y = {1, 2, 3};
    const std::vector<double> design = {1, 1, 1};
    // K >= 1 and M >= K + 1, and the arrays must hold what the counts say.
    EXPECT_EQ(fit.SolveL1(0, 3, solution, y, design, 1, 1e-9, minimum), 73);
    EXPECT_EQ(fit.SolveL1(1, 1, solution, y, design, 1, 1e-9, minimum), 73);
    EXPECT_EQ(fit.SolveL1(1, 4, solution, y, design, 1, 1e-9, minimum), 73);
    EXPECT_EQ(fit.SolveL1Polynomial(-1, 3, solution, y, y, 1e-9, minimum), 73);
    EXPECT_EQ(fit.SolveL1Polynomial(2, 3, solution, y, y, 1e-9, minimum), 73);

    // The median is the L1 fit of a constant: K = 1, y = 1, 2, 7 gives 2 and a sum of 6.
    ASSERT_EQ(fit.SolveL1(1, 3, solution, std::vector<double>{1.0, 7.0, 2.0}, design, 1, 1e-9, minimum), 0);
    EXPECT_NEAR(solution[0], 2.0, 1e-12);
    EXPECT_NEAR(minimum, 6.0, 1e-12);

    // A tableau whose entering row has no positive entry offers no pivot.
    std::vector<double> tableau = {-1, 1, 1, /**/ -1, -1, -1, /**/ 0, 0, 0};
    std::vector<int32_t> columns = {0, 1};
    std::vector<int32_t> rows = {2, 3};
    EXPECT_EQ(fit.PivotL1(tableau, 3, 4, 2, columns, rows, 1e-9), 74);
    // Counts that do not fit the arrays.
    EXPECT_EQ(fit.PivotL1(tableau, 3, 40, 2, columns, rows, 1e-9), 74);
}

// Levenberg-Marquardt against scipy.optimize.curve_fit (method "lm") on the
// same data and start values.
TEST(NonlinearLeastSquaresTest, MatchesScipyReference)
{
    const auto cases = LoadReferenceCases("analysis/curve_fit_reference.txt");
    const CNonlinearLeastSquares::CurveModel models[] = {
        [](double t, std::span<const double> p) { return p[0] * std::exp(p[1] * t) + p[2]; },
        [](double t, std::span<const double> p) {
            return p[0] + (p[1] - p[0]) / (1.0 + std::pow(10.0, (p[2] - t) * p[3]));
        },
    };
    int checked = 0;
    for (const CReferenceCase& c : cases)
    {
        if (c.model < 100)
            continue;
        SCOPED_TRACE(c.name);
        std::vector<double> parameters = c.Values("start");
        CLeastSquaresReport report;
        ASSERT_EQ(CNonlinearLeastSquares().FitCurve(c.Values("x"), c.Values("y"), parameters, models[c.model - 100],
                                                    &report),
                  0)
            << "status " << report.status;
        ExpectNear(parameters, c.Values("coefficients"), 1e-6);
        EXPECT_NEAR(report.residualSum, c.Value("residual"), 1e-9 * std::max(1.0, c.Value("residual")));
        EXPECT_LE(report.evaluations, 100 * (static_cast<int>(parameters.size()) + 1));
        ++checked;
    }
    EXPECT_EQ(checked, 2);
}

TEST(NonlinearLeastSquaresTest, FailuresAreReported)
{
    const std::vector<double> x = {0, 1, 2, 3, 4};
    const std::vector<double> y = {5, 3, 2, 1.5, 1.2};
    auto exponential = [](double t, std::span<const double> p) { return p[0] * std::exp(p[1] * t) + p[2]; };

    // Fewer points than parameters: refused, nothing changed.
    std::vector<double> p = {1, -1, 0};
    EXPECT_EQ(CNonlinearLeastSquares().FitCurve({0, 1}, {1, 2}, p, exponential), 20);
    EXPECT_EQ(p, (std::vector<double>{1, -1, 0}));
    std::vector<double> none;
    EXPECT_EQ(CNonlinearLeastSquares().FitCurve(x, y, none, exponential), 20);

    // Residuals that stop being finite end the fit: 74, the start values stay.
    CLeastSquaresReport report;
    p = {1, -1, 0};
    auto poisoned = [](double t, std::span<const double> q) { return t > 3 ? std::log(-1.0) : q[0] + q[1] * t; };
    EXPECT_EQ(CNonlinearLeastSquares().FitCurve(x, y, p, poisoned, &report), 74);
    EXPECT_EQ(report.status, -1);
    EXPECT_EQ(p, (std::vector<double>{1, -1, 0}));

    // A residual function that gives up.
    p = {1, -1, 0};
    EXPECT_EQ(CNonlinearLeastSquares().Minimise(5, p, [](auto, auto) { return false; }, &report), 74);
    EXPECT_EQ(p, (std::vector<double>{1, -1, 0}));

    // Start values that are not finite.
    p = {NaN, -1, 0};
    EXPECT_EQ(CNonlinearLeastSquares().FitCurve(x, y, p, exponential), 74);

    // The evaluation limit: one evaluation per parameter and one more is not
    // enough to converge; reported as 74 with the last (finite) iterate. The
    // limit is checked after a step, so the step that reaches it is completed.
    CLeastSquaresControl hurried;
    hurried.patience = 1;
    p = {1, -0.1, 0};
    EXPECT_EQ(CNonlinearLeastSquares(hurried).FitCurve(x, y, p, exponential, &report), 74);
    EXPECT_EQ(report.status, 5);
    EXPECT_GE(report.evaluations, 4);
    for (double v : p)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(NonlinearLeastSquaresTest, ControlDefaults)
{
    const CLeastSquaresControl control;
    EXPECT_DOUBLE_EQ(control.ftol, 6.661338147750939e-15);
    EXPECT_DOUBLE_EQ(control.epsfcn, 6.661338147750939e-15);
    EXPECT_EQ(control.factor, 100.0);
    EXPECT_EQ(control.patience, 100);
}

}  // namespace CurveFitTestFile
