// The calibration fits against numpy (np.polyfit, np.corrcoef; the offset of
// the offset exponential from its closed form), scipy.optimize.linprog for the
// least-absolute-deviations polynomial, and hand computations of the plot.
#include <gtest/gtest.h>

#include "analysis/MultipointCalFit.h"
#include "foundation/ResultCodes.h"
#include "support/CommaLocale.h"

#include <algorithm>
#include <cmath>

namespace MultipointCalFitTestFile
{
using namespace multipoint_cal;

TEST(MultipointCalFitTest, ModelsAgainstNumpy)
{
    struct Case
    {
        const char* name;
        int32_t model;
        std::vector<double> x, y;
        std::vector<double> coefficients; // CCurveFit's order
        double correlation;
        double errorSum; // of the formula as written (six decimals); -1: not checked
    };
    const Case cases[] = {
        {"line through the points", MODEL_LINE, {1, 2, 3}, {2, 4, 6}, {0, 2}, 1.0, 0.0},
        {"line, noisy", MODEL_LINE, {0, 1, 2, 3, 4}, {0.1, 2.3, 3.8, 6.2, 7.9}, {0.16, 1.95}, 0.998073, 0.147},
        {"equal calibrated values: R 0", MODEL_LINE, {1, 2, 3}, {5, 5, 5}, {5, 0}, 0.0, 0.0},
        {"logarithm", MODEL_LOGARITHM, {1, 2, 4, 8, 16}, {0.9, 2.2, 2.9, 4.1, 5.0}, {1.0, 1.457122}, 0.996732,
         0.067},
        {"exponential", MODEL_EXPONENTIAL, {0.5, 1, 2, 3, 4.5}, {1.3, 2.1, 3.9, 8.2, 19.5}, {1.012825, 0.670555},
         0.997766, -1},
        // e^x + 1: the offset comes from the end points, about -19, not 1. The end
        // points' sum in single precision (57.599998) gives c = -18.9724905 (numpy,
        // float32), where the sum in double would give -18.9724892; the error sum of
        // the written formula at the float32 points, fitted values in float32.
        {"exponential with offset", MODEL_EXPONENTIAL_OFFSET, {0, 1, 2, 3, 4}, {2, 3.718, 8.389, 21.09, 55.6},
         {17.710865310, 0.310561470, -18.972490541}, 0.943638, 243.285096776},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CFitResult r = Fit(c.model, c.x, c.y, 2);
        ASSERT_EQ(r.code, 0);
        ASSERT_EQ(r.coefficients.size(), c.coefficients.size());
        for (size_t i = 0; i < c.coefficients.size(); ++i)
            EXPECT_NEAR(r.coefficients[i], c.coefficients[i], 1e-6) << i;
        EXPECT_TRUE(r.hasCorrelation);
        EXPECT_NEAR(r.correlation, c.correlation, 1e-6);
        EXPECT_TRUE(r.hasErrorSum);
        if (c.errorSum >= 0)
            EXPECT_NEAR(r.errorSum, c.errorSum, 1e-9 * std::max(1.0, c.errorSum));
        EXPECT_EQ(r.points.size(), c.x.size());
        EXPECT_EQ(r.curve.size(), static_cast<size_t>(CURVE_POINTS));
    }
}

TEST(MultipointCalFitTest, FormulaAndEquationTextsInAnyLocale)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    const CFitResult line = Fit(MODEL_LINE, {1, 2, 3}, {2, 4, 6}, 2);
    EXPECT_EQ(line.formula, "2.000000*A+0.000000");
    EXPECT_EQ(line.equation, "y = 2.000000x + 0.000000");
    EXPECT_EQ(FormatFixed(line.correlation), "1.000000");
    EXPECT_EQ(FormatFixed(line.errorSum), "0.000000");

    // 1 + 2x - 0.5x^2 through four points: the L1 fit is exact.
    const CFitResult quad = Fit(MODEL_POLYNOMIAL, {0, 1, 2, 4}, {1, 2.5, 3, 1}, 2);
    ASSERT_EQ(quad.code, 0);
    EXPECT_EQ(quad.formula, "1.000000+A*2.000000+A*A*-0.500000");
    EXPECT_EQ(quad.equation, "y = 1.000000+2.000000x^1+-0.500000x^2");
    EXPECT_FALSE(quad.hasCorrelation);

    const CFitResult ln = Fit(MODEL_LOGARITHM, {1, 2, 4}, {1, 1 + std::log(2.0) * 3, 1 + std::log(4.0) * 3}, 2);
    EXPECT_EQ(ln.formula, "3.000000*log(A)+1.000000");
    EXPECT_EQ(ln.equation, "y = 3.000000log(x) + 1.000000");
    const CFitResult ex = Fit(MODEL_EXPONENTIAL, {0, 1, 2}, {2, 2 * std::exp(0.5), 2 * std::exp(1.0)}, 2);
    EXPECT_EQ(ex.formula, "2.000000*exp(0.500000*A)");
    EXPECT_EQ(ex.equation, "y = 2.000000exp(0.500000x)");
    const CFitResult off = Fit(MODEL_EXPONENTIAL_OFFSET, {0, 1, 2, 3, 4}, {2, 3.718, 8.389, 21.09, 55.6}, 2);
    EXPECT_EQ(off.formula, "17.710865*exp(0.310561*A)+-18.972491");
    EXPECT_EQ(off.equation, "y = 17.710865exp(0.310561x)+ -18.972491");
}

// The least-absolute-deviations polynomial: the sum of absolute residuals is
// scipy.optimize.linprog's optimum (the coefficients need not be unique).
TEST(MultipointCalFitTest, PolynomialIsTheL1Fit)
{
    struct Case
    {
        const char* name;
        std::vector<double> x, y;
        int32_t order, fitted;
        double l1Sum;
        std::vector<double> unique; // when the optimum is unique
    };
    const Case cases[] = {
        {"outlier ignored", {0, 1, 2, 3, 4}, {1, 3, 5, 7, 100}, 1, 1, 91.0, {1, 2}},
        {"quadratic", {-2, -1, 0, 0.5, 1, 2, 3, 4}, {9.1, 3.2, 1.05, 0.4, 1.9, 4.8, 11.3, 17.2}, 2, 2,
         4.647916666666667, {1.05, -0.80833333, 1.34166667}},
        {"order 5 on four rows fits order 2", {0, 1, 2, 4}, {1, 2.5, 3, 1}, 5, 2, 0.0, {1, 2, -0.5}},
        {"two rows fit a constant", {1, 2}, {3, 5}, 4, 0, 2.0, {}},
        {"non-unique line", {1, 2, 3, 4}, {2, 4, 6, 8.5}, 1, 1, 0.5, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CFitResult r = Fit(MODEL_POLYNOMIAL, c.x, c.y, c.order);
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(r.order, c.fitted);
        ASSERT_EQ(r.coefficients.size(), static_cast<size_t>(c.fitted + 1));
        double sum = 0.0;
        for (size_t i = 0; i < c.x.size(); ++i)
        {
            double p = 0.0;
            for (size_t k = r.coefficients.size(); k-- > 0;)
                p = p * c.x[i] + r.coefficients[k];
            sum += std::fabs(c.y[i] - p);
        }
        EXPECT_NEAR(sum, c.l1Sum, 1e-9);
        for (size_t k = 0; k < c.unique.size(); ++k)
            EXPECT_NEAR(r.coefficients[k], c.unique[k], 1e-7);
    }
}

TEST(MultipointCalFitTest, FailuresGiveNoFormula)
{
    struct Case
    {
        const char* name;
        int32_t model;
        std::vector<double> x, y;
        int32_t code;
    };
    const Case cases[] = {
        {"one row", MODEL_LINE, {1}, {2}, vgf::ERR_INSUFFICIENT_DATA},
        {"logarithm of 0", MODEL_LOGARITHM, {0, 1, 2}, {1, 2, 3}, vgf::ERR_FIT_LOGARITHM},
        {"exponential of a negative value", MODEL_EXPONENTIAL, {0, 1, 2}, {1, -2, 3}, vgf::ERR_FIT_LOGARITHM},
        // Equal current values: the slope would be nan and the formula "nan*A+nan".
        {"equal current values", MODEL_LINE, {2, 2, 2}, {1, 2, 3}, vgf::ERR_CALIBRATION_FIT},
        {"equal current values, exponential", MODEL_EXPONENTIAL, {2, 2}, {1, 2}, vgf::ERR_CALIBRATION_FIT},
        // A calibrated 0 has no logarithm, whatever the offset (here -13, which
        // would leave every y - c positive).
        {"offset exponential of 0", MODEL_EXPONENTIAL_OFFSET, {0, 1, 2, 3, 4}, {0, 2, 5, 12, 30},
         vgf::ERR_FIT_LOGARITHM},
        {"offset exponential of a negative value", MODEL_EXPONENTIAL_OFFSET, {0, 1, 2, 3}, {3, -1, 5, 9},
         vgf::ERR_FIT_LOGARITHM},
        // Every value positive, but the offset (32 / 7 = 4.571) above the first:
        // ln(y - c) would be nan.
        {"offset above a value", MODEL_EXPONENTIAL_OFFSET, {0, 1, 2, 3}, {1, 5, 4, 1}, vgf::ERR_CALIBRATION_FIT},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CFitResult r = Fit(c.model, c.x, c.y, 2);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.formula.empty());
        EXPECT_TRUE(r.equation.empty());
        EXPECT_TRUE(r.curve.empty());
    }
}

// The plot by hand: (1, 10) and (3, 30) land at 0 and at
// (2 / (3.3 + 0.00001 - 1), 20 / (33 + 0.00001 - 10)).
TEST(MultipointCalFitTest, InterpolationPlot)
{
    const CFitResult r = Fit(MODEL_INTERPOLATION, {1, 3, 2}, {10, 30, 20}, 2);
    ASSERT_EQ(r.code, 0);
    EXPECT_TRUE(r.formula.empty());
    EXPECT_TRUE(r.equation.empty());
    EXPECT_FALSE(r.hasCorrelation);
    EXPECT_FALSE(r.hasErrorSum);
    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[0], XY(0, 0));
    EXPECT_NEAR(r.points[1].first, 0.8695614366894056, 1e-12);
    EXPECT_NEAR(r.points[1].second, 0.8695648393196349, 1e-12);
    ASSERT_EQ(r.lines.size(), 4u);
    EXPECT_EQ(r.lines[0], r.points[0]);
    EXPECT_EQ(r.lines[1], r.points[1]);
    EXPECT_EQ(r.lines[2], r.points[1]);
    EXPECT_EQ(r.lines[3], r.points[2]);
    EXPECT_TRUE(r.curve.empty());

    // The fitted line y = 2x on x = 1..3: Ylow 2, Yhigh 6; the curve starts at
    // x = 1 (0, 0) and its point 50 is at x = 1 + 2.30001 / 2.
    const CFitResult line = Fit(MODEL_LINE, {1, 2, 3}, {2, 4, 6}, 2);
    const double Dx = 1.1 * 3 + 0.00001 - 1;
    const double Dy = 1.1 * 6 + 0.00001 - 2;
    EXPECT_NEAR(line.curve[0].second, 0.0, 1e-12);
    EXPECT_NEAR(line.curve[50].first, 0.5, 1e-12);
    EXPECT_NEAR(line.curve[50].second, (2 * (1 + Dx / 2) - 2) / Dy, 1e-12);
    EXPECT_NEAR(line.points[2].first, 2 / Dx, 1e-12);
    EXPECT_NEAR(line.points[2].second, 4 / Dy, 1e-12);
}

TEST(MultipointCalFitTest, SubTypes)
{
    struct Case
    {
        int32_t subType, model, order;
    };
    const Case cases[] = {{0, 0, 2}, {104, 1, 4}, {5, 5, 2}, {2, 2, 2}, {110, 1, 10}, {6, 0, 2}, {-3, 0, 2}};
    for (const Case& c : cases)
    {
        int32_t model = -1, order = -1;
        ModelOf(c.subType, model, order);
        EXPECT_EQ(model, c.model) << c.subType;
        EXPECT_EQ(order, c.order) << c.subType;
    }
    EXPECT_EQ(SubTypeOf(MODEL_POLYNOMIAL, 3), 103);
    EXPECT_EQ(SubTypeOf(MODEL_INTERPOLATION, 3), 5);
}

TEST(MultipointCalFitTest, CsvTable)
{
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    // Header, 0,0, 1.5,10, "2, 20, x", a lone value, an empty line; then a
    // blank before the comma, an empty first field and CR LF line ends.
    const std::string text = "Current,Calibrated\n0,0\n1.5,10\n2, 20, x\n3\n\n4 ,5\n,7\r\n-2.5e1,6\r\n";
    const std::vector<XY> pairs = ReadCsvTable(text);
    const std::vector<XY> expected = {{0, 0}, {1.5, 10}, {2, 20}, {-25, 6}};
    EXPECT_EQ(pairs, expected);
    EXPECT_TRUE(ReadCsvTable("").empty());
    EXPECT_EQ(FormatGeneral(1.5), "1.5");
    EXPECT_EQ(FormatFixed(-0.0000004), "-0.000000");
}
} // namespace MultipointCalFitTestFile
