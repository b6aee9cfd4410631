#pragma once
// Closed-form curve fits to paired x/y values: a straight line, a logarithm, an
// exponential (fitted as a line through ln y) and an exponential with an
// offset, and the least-absolute-deviations polynomial solved by a simplex on
// a tableau. Every fit gives its coefficients, a correlation coefficient and
// the residual sum of squares of the curve as its formula text writes it
// (coefficients with six decimals).
//
// A failed fit returns its code with no coefficients, so that no caller can
// take a non-finite slope or time constant from it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum CurveFitModel : int32_t
{
    CURVE_FIT_LINE = 0,            // y = a x + b; coefficients b, a
    CURVE_FIT_POLYNOMIAL = 1,      // least absolute deviations; c0 ... cN
    CURVE_FIT_LOGARITHM = 2,       // y = a ln x + b; coefficients b, a
    CURVE_FIT_EXPONENTIAL = 3,     // y = a e^(b x); coefficients a, b
    CURVE_FIT_EXPONENTIAL_OFFSET = 4, // y = a e^(b x) + c; coefficients a, b, c
};

class CCurveFit
{
public:
    // Tolerance of the polynomial fit's simplex.
    static constexpr double L1_TOLERANCE = 1e-9;
    // Highest polynomial order taken; the tableau grows with the order times
    // the points, and higher orders fit nothing a caller could use.
    static constexpr int32_t MAX_POLYNOMIAL_ORDER = 30;

    CCurveFit() = default;
    virtual ~CCurveFit() = default;

    // Fits the model to the first n = min(x.size(), y.size()) points. Codes: 0
    // success; 20 fewer than two points (correlation and residual sum untouched);
    // 3 a logarithm of a value not above 0; 73 a polynomial of negative order;
    // 74 no finite fit (no spread of the abscissa, a non-finite value, the
    // simplex gave up, an order above MAX_POLYNOMIAL_ORDER, an unknown model).
    // On every failure the coefficients are empty and, except for 20,
    // correlation and residual sum are 0.
    int32_t Fit(int32_t model, const std::vector<double>& x, const std::vector<double>& y, double& correlation,
                double& residualSum, std::vector<double>& coefficients, int32_t order = 0);

    // Least-squares slope of y on x over the first n points; 0 when n < 2 or
    // the x values have no spread.
    static double Slope(const std::vector<double>& x, const std::vector<double>& y);

    // The least-absolute-deviations polynomial alone: coefficients becomes
    // c0 ... c_order followed by the solver's shift value. Returns the code of
    // the last solver run (0, 73 too few points, 74 the simplex gave up).
    int32_t PolynomialFit(const std::vector<double>& x, const std::vector<double>& y, int32_t order,
                          std::vector<double>& coefficients);

    // Minimises the sum over the points j of |y_j - sum_k design[j][k] solution[k]|
    // for K coefficients and M points; design rows are rowStride doubles apart.
    // solution gets K + 1 values (the last is the shift). 73 when K < 1 or
    // M < K + 1 or the arrays are too short; 74 when the simplex gives up or
    // ends with a minimum sum that its own solution does not reach (numbers
    // lost on badly scaled data).
    int32_t SolveL1(int32_t K, int32_t M, std::vector<double>& solution, std::span<const double> y,
                    std::span<const double> design, int32_t rowStride, double tolerance, double& minimumSum);
    // The same for the design row 1, x, x^2, ... x^order built by repeated
    // multiplication; 73 when order < 0 or M < order + 2.
    int32_t SolveL1Polynomial(int32_t order, int32_t M, std::vector<double>& solution, std::span<const double> x,
                              std::span<const double> y, double tolerance, double& minimumSum);
    // The simplex iterations on a tableau of K + 2 rows of rowStride doubles
    // (K + 1 = labelCount - M). columnLabels has M entries, rowLabels K + 1.
    // 0 when optimal, 74 when no pivot exists, the iterations run out or the
    // arrays do not fit the counts.
    int32_t PivotL1(std::vector<double>& tableau, int32_t rowStride, int32_t labelCount, int32_t M,
                    std::vector<int32_t>& columnLabels, std::vector<int32_t>& rowLabels, double tolerance);

    // The time constant -1 / b of an exponential fit (models 3 and 4, rate b
    // the second coefficient); false, and timeConstant untouched, when there
    // is no such coefficient, the rate is 0 or not finite, or -1 / b overflows.
    static bool TimeConstant(const std::vector<double>& coefficients, double& timeConstant);

    // The model's formula in the variable A with every coefficient written as
    // "%f" writes it in the C locale ("A" for an unknown model or too few
    // coefficients).
    static std::string FormulaText(int32_t model, const std::vector<double>& coefficients);
    // A coefficient as its formula text gives it back: rounded to six decimals.
    static double AsWritten(double value);
    // The model's formula text evaluated at x (coefficients rounded as written);
    // false where it has no value (a logarithm of a value not above 0, too few
    // coefficients, an unknown model).
    static bool ValueAsWritten(int32_t model, const std::vector<double>& coefficients, double x, double& value);
};
