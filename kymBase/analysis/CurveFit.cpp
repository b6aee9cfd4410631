/*
 * Turns paired samples into model coefficients by two routes. The line, logarithm and exponential
 * models are reduced to one least-squares line through transformed points, built from running
 * sums; the polynomial goes through PolynomialFit to SolveL1, which lays out a tableau, lets
 * PivotL1 work on it in place and reads the solution back from the labels. Fit joins both routes:
 * it collects coefficients in a local vector, rejects non-finite ones, measures the residuals with
 * coefficients rounded as in the formula text, and hands the results out last. The class holds no
 * state, so calls do not depend on one another. FormulaText and EvaluateWritten must stay in step,
 * since one writes the expression whose value the other computes.
 */
#include "analysis/CurveFit.h"

#include "foundation/ResultCodes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>

namespace {

// Largest tableau (rows times columns) the simplex is given, about 128 MB.
constexpr size_t MAX_TABLEAU_VALUES = size_t{16} * 1024 * 1024;
// How far the simplex's minimum sum may stray from the sum of its solution,
// relative to the sum of |y| it started from.
constexpr double CONSISTENCY = 1e-6;

// Centred sums of two series over n values: S(u,v) = sum uv - sum u sum v / n.
struct CPairSums
{
    double su = 0, sv = 0, suu = 0, svv = 0, suv = 0;
    double n = 0;

    // The centred sums divide by n, so at least one pair must be added before they are read. For
    // (1,2), (2,4), (3,6): Suu = 14 - 36/3 = 2 and Suv = 28 - 72/3 = 4, so the slope is 2 and the
    // intercept 12/3 - 2*6/3 = 0.
    void Add(double u, double v)
    {
        su += u;
        sv += v;
        suu += u * u;
        svv += v * v;
        suv += u * v;
        n += 1;
    }
    double Suu() const { return suu - su * su / n; }
    double Svv() const { return svv - sv * sv / n; }
    double Suv() const { return suv - su * sv / n; }
    // Slope of v on u and the intercept of that line.
    double Slope() const { return Suv() / Suu(); }
    double Intercept(double slope) const { return sv / n - slope * su / n; }
    // Correlation of u and v; 0 when either has no spread.
    double Correlation() const
    {
        // The test on the product keeps a zero or slightly negative rounding result, and NaN, away
        // from the square root and the division.
        const double product = Svv() * Suu();
        return product > 0 ? Suv() / std::sqrt(product) : 0.0;
    }
};

// NaN differs from everything, itself included, so a series of two or more values holding one does
// not count as equal; Fit then catches the NaN through its check of the coefficients.
bool AllEqual(std::span<const double> values)
{
    return std::adjacent_find(values.begin(), values.end(), std::not_equal_to<>()) == values.end();
}

bool AllFinite(const std::vector<double>& values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

std::string FormatFixed(double value)
{
    // The longest finite double needs 309 integer digits, a sign, a point and six decimals, 317
    // characters in all, so 400 suffice and the conversion result needs no check. std::to_chars
    // ignores the locale, which keeps the decimal point a point.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// The value of the model's formula text at x, evaluated as the text reads
// (rounded coefficients, left to right); false where the formula has no value.
bool EvaluateWritten(int32_t model, const std::vector<double>& written, double x, double& value)
{
    switch (model)
    {
    case CURVE_FIT_LINE:
        value = written[1] * x + written[0];
        return true;
    case CURVE_FIT_POLYNOMIAL:
    {
        value = written[0];
        for (size_t k = 1; k < written.size(); ++k)
        {
            // Multiplies in the order of the text "A*A*c" rather than by std::pow or Horner's
            // scheme, so that rounding follows the written formula.
            double term = x;
            for (size_t i = 1; i < k; ++i)
                term *= x;
            value += term * written[k];
        }
        return true;
    }
    case CURVE_FIT_LOGARITHM:
        if (!(x > 0))
            return false;
        value = written[1] * std::log(x) + written[0];
        return true;
    case CURVE_FIT_EXPONENTIAL:
        value = written[0] * std::exp(written[1] * x);
        return true;
    case CURVE_FIT_EXPONENTIAL_OFFSET:
        value = written[0] * std::exp(written[1] * x) + written[2];
        return true;
    default:
        return false;
    }
}

// Fits v = slope u + intercept to the transformed points and appends the
// coefficients in the model's order. False when the abscissa has no spread.
bool FitTransformedLine(std::span<const double> u, std::span<const double> v, bool exponential,
                        std::vector<double>& coefficients, double& correlation)
{
    if (AllEqual(u))
        return false;
    CPairSums sums;
    for (size_t i = 0; i < u.size(); ++i)
        sums.Add(u[i], v[i]);
    const double slope = sums.Slope();
    const double intercept = sums.Intercept(slope);
    // For the exponential, v is ln y, so the intercept is ln a and has to be raised back; the
    // coefficient order also turns round, factor first and rate second.
    if (exponential)
        coefficients = {std::exp(intercept), slope};
    else
        coefficients = {intercept, slope};
    correlation = sums.Correlation();
    return true;
}

} // namespace

int32_t CCurveFit::Fit(int32_t model, const std::vector<double>& x, const std::vector<double>& y,
                       double& correlation, double& residualSum, std::vector<double>& coefficients, int32_t order)
{
    // Cleared before the first return, so a caller that passes in an old result never keeps it
    // after a failure.
    coefficients.clear();
    const size_t n = std::min(x.size(), y.size());
    if (n < 2)
        return vgf::ERR_INSUFFICIENT_DATA;
    correlation = 0.0;
    residualSum = 0.0;
    const std::span<const double> xs(x.data(), n);
    const std::span<const double> ys(y.data(), n);

    std::vector<double> fitted;
    double r = 0.0;
    switch (model)
    {
    case CURVE_FIT_LINE:
        if (!FitTransformedLine(xs, ys, false, fitted, r))
            return vgf::ERR_CALIBRATION_FIT;
        break;
    case CURVE_FIT_LOGARITHM:
    {
        std::vector<double> u(n);
        for (size_t i = 0; i < n; ++i)
        {
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // values.
            if (!(xs[i] > 0))
                return vgf::ERR_FIT_LOGARITHM;
            u[i] = std::log(xs[i]);
        }
        if (!FitTransformedLine(u, ys, false, fitted, r))
            return vgf::ERR_CALIBRATION_FIT;
        break;
    }
    case CURVE_FIT_EXPONENTIAL:
    case CURVE_FIT_EXPONENTIAL_OFFSET:
    {
        double offset = 0.0;
        if (model == CURVE_FIT_EXPONENTIAL_OFFSET)
        {
            // The offset that the sums of y and y^2 give with the two end points.
            double sy = 0, syy = 0;
            for (double value : ys)
            {
                sy += value;
                syy += value * value;
            }
            const double s = ys.front() + ys.back();
            // For y = a e^(b x) + c, the integral of y(y - c) equals s/2 times the integral of (y
            // - c); with plain sums in place of integrals this solves for c. No x enters, so the
            // relation relies on points in x order at about equal spacing. The divisor is 0 for
            // two points (sy equals s) and for a constant series, and the finite check below turns
            // both into a failure.
            offset = (syy - s * sy / 2) / (sy - s * static_cast<double>(n) / 2);
            if (!std::isfinite(offset))
                return vgf::ERR_CALIBRATION_FIT;
        }
        std::vector<double> v(n);
        for (size_t i = 0; i < n; ++i)
        {
            // The offset is only an estimate and can lie above some of the y values, in which case
            // the logarithm code is returned even though the input may be all positive.
            if (!(ys[i] - offset > 0))
                return vgf::ERR_FIT_LOGARITHM;
            v[i] = std::log(ys[i] - offset);
        }
        if (!FitTransformedLine(xs, v, true, fitted, r))
            return vgf::ERR_CALIBRATION_FIT;
        if (model == CURVE_FIT_EXPONENTIAL_OFFSET)
            fitted.push_back(offset);
        break;
    }
    case CURVE_FIT_POLYNOMIAL:
    {
        if (order < 0)
            return vgf::ERR_CALIBRATION_INSUFFICIENT_DATA;
        const int32_t points = static_cast<int32_t>(std::min<size_t>(n, INT32_MAX));
        // The solver needs at least order + 2 points, so a short series lowers the order instead
        // of failing: 4 points with order 5 are fitted with order 2, and 2 points give a constant.
        // As n is at least 2 here, the result is not negative.
        const int32_t used = points < order + 2 ? points - 2 : order;
        std::vector<double> solution;
        const int32_t code = PolynomialFit(std::vector<double>(xs.begin(), xs.end()),
                                           std::vector<double>(ys.begin(), ys.end()), used, solution);
        if (code != 0)
            return code;
        // The solver's last value is the shift, already subtracted from the others, so it is
        // dropped. r is not set on this path, so a polynomial reports a correlation of 0.
        fitted.assign(solution.begin(), solution.begin() + used + 1);
        break;
    }
    default:
        return vgf::ERR_CALIBRATION_FIT;
    }

    // A coefficient that is not finite would give no formula to evaluate.
    if (!AllFinite(fitted))
        return vgf::ERR_CALIBRATION_FIT;

    std::vector<double> written(fitted.size());
    std::transform(fitted.begin(), fitted.end(), written.begin(), AsWritten);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        double value = 0.0;
        // The residuals are in units of y for every model, whereas the correlation of the
        // logarithmic and exponential fits belongs to the transformed points.
        if (EvaluateWritten(model, written, xs[i], value))
            sum += (value - ys[i]) * (value - ys[i]);
    }
    // The outputs are assigned only here, after the last possible failure, which keeps the zeros
    // and the empty vector set at the start valid on every earlier return.
    coefficients = std::move(fitted);
    correlation = r;
    residualSum = sum;
    return 0;
}

double CCurveFit::Slope(const std::vector<double>& x, const std::vector<double>& y)
{
    const size_t n = std::min(x.size(), y.size());
    if (n < 2 || AllEqual(std::span<const double>(x.data(), n)))
        return 0.0;
    CPairSums sums;
    for (size_t i = 0; i < n; ++i)
        sums.Add(x[i], y[i]);
    return sums.Slope();
}

int32_t CCurveFit::PolynomialFit(const std::vector<double>& x, const std::vector<double>& y, int32_t order,
                                 std::vector<double>& coefficients)
{
    if (order > MAX_POLYNOMIAL_ORDER)
        return vgf::ERR_CALIBRATION_FIT;
    const int32_t points = static_cast<int32_t>(std::min<size_t>(std::min(x.size(), y.size()), INT32_MAX));
    double minimumSum = 0.0;
    // This run also screens the arguments: a negative order comes back as an error here, before it
    // could size the design matrix below.
    int32_t code = SolveL1Polynomial(order, points, coefficients, x, y, L1_TOLERANCE, minimumSum);
    if (code != 0)
        return code;
    // The same problem once more on the design written with the power function;
    // its solution is the one returned.
    const int32_t count = order + 1;
    std::vector<double> design(static_cast<size_t>(points) * count);
    for (int32_t j = 0; j < points; ++j)
        for (int32_t k = 0; k < count; ++k)
            design[static_cast<size_t>(j) * count + k] = std::pow(x[j], k);
    return SolveL1(count, points, coefficients, y, design, count, L1_TOLERANCE, minimumSum);
}

int32_t CCurveFit::SolveL1Polynomial(int32_t order, int32_t M, std::vector<double>& solution,
                                     std::span<const double> x, std::span<const double> y, double tolerance,
                                     double& minimumSum)
{
    if (order < 0 || M < order + 2 || x.size() < static_cast<size_t>(M) || y.size() < static_cast<size_t>(M))
        return vgf::ERR_CALIBRATION_INSUFFICIENT_DATA;
    if (order > MAX_POLYNOMIAL_ORDER)
        return vgf::ERR_CALIBRATION_FIT;
    const int32_t count = order + 1;
    std::vector<double> design(static_cast<size_t>(M) * count);
    for (int32_t j = 0; j < M; ++j)
    {
        double power = 1.0;
        for (int32_t k = 0; k < count; ++k)
        {
            design[static_cast<size_t>(j) * count + k] = power;
            power *= x[j];
        }
    }
    return SolveL1(count, M, solution, y, design, count, tolerance, minimumSum);
}

int32_t CCurveFit::SolveL1(int32_t K, int32_t M, std::vector<double>& solution, std::span<const double> y,
                           std::span<const double> design, int32_t rowStride, double tolerance, double& minimumSum)
{
    // The order of the tests matters: once M and rowStride are known to be positive, the size
    // product in the last test cannot go negative. The last design row needs only its K values,
    // not a full stride.
    if (K < 1 || M < K + 1 || rowStride < K || y.size() < static_cast<size_t>(M) ||
        design.size() < static_cast<size_t>(M - 1) * rowStride + K)
        return vgf::ERR_CALIBRATION_INSUFFICIENT_DATA;
    const size_t stride = static_cast<size_t>(M) + 1;
    const size_t rows = static_cast<size_t>(K) + 2;
    // Dividing the limit instead of multiplying the sizes avoids overflow. With K = 31 there are
    // 33 rows, which allows up to 508399 points.
    if (rows > MAX_TABLEAU_VALUES / stride)
        return vgf::ERR_CALIBRATION_FIT;

    // Every coefficient is the difference of a non-negative variable and a
    // common non-negative shift; each point's row is signed so that its y is
    // not negative.
    std::vector<double> T(rows * stride, 0.0);
    std::vector<int32_t> columnLabels(M);
    std::vector<int32_t> rowLabels(K + 1);
    auto at = [&](size_t r, size_t c) -> double& { return T[r * stride + c]; };
    for (int32_t j = 0; j < M; ++j)
    {
        // Row 0 starts with the residuals of the all-zero solution, |y|, and its corner with minus
        // their sum. Rows 1 to K carry the signed basis values and row K + 1 their negated sum,
        // which is the common shift's row; column 0 holds the negated total of each row.
        const double s = y[j] < 0 ? -1.0 : 1.0;
        const double* row = design.data() + static_cast<size_t>(j) * rowStride;
        at(0, j + 1) = s * y[j];
        at(0, 0) -= std::fabs(y[j]);
        double rowSum = 0.0;
        for (int32_t k = 0; k < K; ++k)
        {
            at(k + 1, j + 1) = s * row[k];
            at(k + 1, 0) -= s * row[k];
            rowSum += s * row[k];
        }
        at(K + 1, j + 1) = -rowSum;
        at(K + 1, 0) += rowSum;
        columnLabels[j] = j * static_cast<int32_t>(s);
    }
    // Labels from M upwards mean coefficient variables, M + K being the shift; labels below M,
    // negative ones included, mean points. PivotL1 and the read-back below both depend on this
    // split.
    for (int32_t k = 0; k <= K; ++k)
        rowLabels[k] = M + k;

    const int32_t code = PivotL1(T, static_cast<int32_t>(stride), K + M + 1, M, columnLabels, rowLabels, tolerance);

    // Solution and minimum sum are filled in even when the pivoting failed, so only the returned
    // code tells whether they are usable.
    minimumSum = -at(0, 0);
    std::vector<double> value(K + 1, 0.0);
    // A variable that was pivoted into a column has its value in row 0; one still labelling a row
    // is zero, which the initial fill supplies.
    for (int32_t j = 0; j < M; ++j)
        if (columnLabels[j] >= M)
            value[columnLabels[j] - M] = at(0, j + 1);
    solution.assign(K + 1, 0.0);
    for (int32_t k = 0; k < K; ++k)
        solution[k] = value[k] - value[K];
    solution[K] = value[K];
    if (code != 0)
        return code;

    // On badly scaled data the tableau can lose the problem (entries below the
    // tolerance, cancellation) and still end as optimal; its own sum then
    // disagrees with the sum of the solution it gives.
    double actual = 0.0;
    double start = 0.0;
    for (int32_t j = 0; j < M; ++j)
    {
        const double* row = design.data() + static_cast<size_t>(j) * rowStride;
        double fitted = 0.0;
        for (int32_t k = 0; k < K; ++k)
            fitted += row[k] * solution[k];
        actual += std::fabs(y[j] - fitted);
        start += std::fabs(y[j]);
    }
    // The negated comparison also fails on NaN. When all y are 0 the two sums have to agree
    // exactly.
    if (!(std::fabs(actual - minimumSum) <= CONSISTENCY * start))
        return vgf::ERR_CALIBRATION_FIT;
    return 0;
}

// Works in place on tableau and labels. With K = 1, a constant design and y = 1, 2, 6, the corner
// starts at -9. The first pivot brings in the coefficient at value 1 (corner -6); the second flips
// point 0 and moves the value to 2 (corner -5). No cost is negative then, and the median 2 with
// sum 1 + 0 + 4 = 5 is the answer.
int32_t CCurveFit::PivotL1(std::vector<double>& tableau, int32_t rowStride, int32_t labelCount, int32_t M,
                           std::vector<int32_t>& columnLabels, std::vector<int32_t>& rowLabels, double tolerance)
{
    const int32_t rows = labelCount - M + 1; // K + 2
    if (M < 1 || rows < 2 || rowStride < M + 1 || columnLabels.size() < static_cast<size_t>(M) ||
        rowLabels.size() < static_cast<size_t>(rows - 1) ||
        tableau.size() < static_cast<size_t>(rows) * static_cast<size_t>(rowStride))
        return vgf::ERR_CALIBRATION_FIT;
    const size_t stride = static_cast<size_t>(rowStride);
    auto at = [&](int32_t r, int32_t c) -> double& { return tableau[r * stride + c]; };

    // Bounds the loop in case degenerate pivots cycle; K = 1 and M = 3 give 20 * (5 + 3) = 160
    // rounds.
    const int64_t limit = 20 * (static_cast<int64_t>(labelCount) + M);
    for (int64_t iteration = 0; iteration < limit; ++iteration)
    {
        // Entering row: the most negative reduced cost; a point's row may also
        // enter flipped to the other side of its residual.
        int32_t r = -1;
        double best = 0.0;
        bool flip = false;
        for (int32_t i = 1; i < rows; ++i)
        {
            const double v = at(i, 0);
            if (v < best)
            {
                best = v;
                r = i;
                flip = false;
            }
            // A residual's two signs have costs that add up to 2, so a cost above 2 on one side
            // means a gain on the other: 3 gives -1. Coefficient rows have no such second side.
            if (rowLabels[i - 1] < M && 2.0 - v < best)
            {
                best = 2.0 - v;
                r = i;
                flip = true;
            }
        }
        if (r < 0 || best >= -tolerance)
            return 0;

        // Leaving column by the smallest ratio.
        int32_t c = -1;
        double ratio = 0.0;
        for (int32_t j = 1; j <= M; ++j)
        {
            const double p = flip ? -at(r, j) : at(r, j);
            if (p > tolerance)
            {
                const double q = at(0, j) / p;
                // Taking the smallest ratio keeps the entries of row 0 from turning negative; on a
                // tie the first column stays.
                if (c < 0 || q < ratio)
                {
                    ratio = q;
                    c = j;
                }
            }
        }
        if (c < 0)
            return vgf::ERR_CALIBRATION_FIT;

        if (flip)
        {
            // Must precede the elimination, which uses this cost to update the corner. The row
            // itself is not negated: after the subtraction it is the flipped row with all signs
            // reversed, and dividing by the equally reversed pivot cancels that.
            at(r, 0) -= 2.0;
            rowLabels[r - 1] = -rowLabels[r - 1];
        }
        std::swap(rowLabels[r - 1], columnLabels[c - 1]);

        const double P = at(r, c);
        // Only the pivot column does not cancel the reversed sign of a flipped row, so it is
        // divided by the magnitude. Without a flip the pivot is positive and both are the same.
        const double magnitude = std::fabs(P);
        for (int32_t i = 0; i < rows; ++i)
        {
            if (i == r)
                continue;
            const double f = at(i, c) / P;
            for (int32_t k = 0; k <= M; ++k)
                if (k != c)
                    at(i, k) -= f * at(r, k);
            at(i, c) /= magnitude;
        }
        // The pivot row changes last because the elimination above reads its old values for every
        // other row.
        for (int32_t k = 0; k <= M; ++k)
            if (k != c)
                at(r, k) = -at(r, k) / P;
        at(r, c) = 1.0 / magnitude;
    }
    return vgf::ERR_CALIBRATION_FIT;
}

bool CCurveFit::TimeConstant(const std::vector<double>& coefficients, double& timeConstant)
{
    // The model is not known here, so the caller has to make sure that the second coefficient is a
    // rate. A rate of -0.5 gives 2; a growing exponential gives a negative time constant.
    if (coefficients.size() < 2 || coefficients[1] == 0.0 || !std::isfinite(coefficients[1]))
        return false;
    // A rate so small that -1 / b overflows has no finite time constant either.
    const double tau = -1.0 / coefficients[1];
    if (!std::isfinite(tau))
        return false;
    timeConstant = tau;
    return true;
}

// Signs stay with the numbers, so a negative term reads "+-": line coefficients {-1, 2} give
// "2.000000*A+-1.000000". A polynomial {1, 2, 3} gives "1.000000+A*2.000000+A*A*3.000000".
std::string CCurveFit::FormulaText(int32_t model, const std::vector<double>& c)
{
    switch (model)
    {
    case CURVE_FIT_LINE:
        if (c.size() >= 2)
            return FormatFixed(c[1]) + "*A+" + FormatFixed(c[0]);
        break;
    case CURVE_FIT_POLYNOMIAL:
    {
        if (c.empty())
            break;
        std::string text = FormatFixed(c[0]);
        for (size_t k = 1; k < c.size(); ++k)
        {
            text += '+';
            for (size_t i = 0; i < k; ++i)
                text += "A*";
            text += FormatFixed(c[k]);
        }
        return text;
    }
    case CURVE_FIT_LOGARITHM:
        if (c.size() >= 2)
            return FormatFixed(c[1]) + "*log(A)+" + FormatFixed(c[0]);
        break;
    case CURVE_FIT_EXPONENTIAL:
        if (c.size() >= 2)
            return FormatFixed(c[0]) + "*exp(" + FormatFixed(c[1]) + "*A)";
        break;
    case CURVE_FIT_EXPONENTIAL_OFFSET:
        if (c.size() >= 3)
            return FormatFixed(c[0]) + "*exp(" + FormatFixed(c[1]) + "*A)+" + FormatFixed(c[2]);
        break;
    default:
        break;
    }
    return "A";
}

// Going through the text itself guarantees the same rounding as the formula: 1.23456789 becomes
// 1.234568, and 0.0000004 becomes 0.
double CCurveFit::AsWritten(double value)
{
    if (!std::isfinite(value))
        return value;
    const std::string text = FormatFixed(value);
    double parsed = value;
    std::from_chars(text.data(), text.data() + text.size(), parsed);
    return parsed;
}

bool CCurveFit::ValueAsWritten(int32_t model, const std::vector<double>& coefficients, double x, double& value)
{
    // Indexed by the model number, so the entries follow the order of CurveFitModel and the range
    // test has to come first. A polynomial needs one coefficient and uses as many as it is given.
    static constexpr size_t NEEDED[] = {2, 1, 2, 2, 3};
    if (model < 0 || model > CURVE_FIT_EXPONENTIAL_OFFSET || coefficients.size() < NEEDED[model])
        return false;
    std::vector<double> written(coefficients.size());
    std::transform(coefficients.begin(), coefficients.end(), written.begin(), AsWritten);
    return EvaluateWritten(model, written, x, value);
}
