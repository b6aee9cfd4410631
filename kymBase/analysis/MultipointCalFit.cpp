#include "analysis/MultipointCalFit.h"

#include "analysis/CurveFit.h"
#include "foundation/ResultCodes.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace multipoint_cal
{
namespace
{
// The plot's scale: the span from `low` to a tenth above `high`.
double PlotSpan(double low, double high)
{
    const double span = 1.1 * high + 0.00001 - low;
    if (span > 0 && std::isfinite(span))
        return span;
    // Negative values can make that span 0 or negative; the plain span (or 1)
    // still keeps every point on the plot.
    return high > low ? high - low : 1.0;
}

std::string EquationText(int32_t model, const std::vector<double>& c)
{
    switch (model)
    {
    case MODEL_LINE:
        return "y = " + FormatFixed(c[1]) + "x + " + FormatFixed(c[0]);
    case MODEL_POLYNOMIAL:
    {
        std::string text = "y = " + FormatFixed(c[0]);
        for (size_t j = 1; j < c.size(); ++j)
            text += "+" + FormatFixed(c[j]) + "x^" + std::to_string(j);
        return text;
    }
    case MODEL_LOGARITHM:
        return "y = " + FormatFixed(c[1]) + "log(x) + " + FormatFixed(c[0]);
    case MODEL_EXPONENTIAL:
        return "y = " + FormatFixed(c[0]) + "exp(" + FormatFixed(c[1]) + "x)";
    case MODEL_EXPONENTIAL_OFFSET:
        return "y = " + FormatFixed(c[0]) + "exp(" + FormatFixed(c[1]) + "x)+ " + FormatFixed(c[2]);
    default:
        return std::string();
    }
}

// The exponential with offset as the calibration has always fitted it: the offset
// from the sums of y and y^2 with the first and the last point, the sum of those two
// and its product with n / 2 in single precision, the current and calibrated values
// as single-precision copies; a calibrated value of 0 or below is refused, as for
// the plain exponential. Coefficients a, b, c.
int32_t FitOffsetExponential(const std::vector<double>& x, const std::vector<double>& y, size_t n,
                             std::vector<double>& coefficients, double& correlation)
{
    double sx = 0, sy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; ++i)
    {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        syy += y[i] * y[i];
    }
    const double count = static_cast<double>(n);
    const float s = static_cast<float>(y.front()) + static_cast<float>(y[n - 1]);
    const float half = static_cast<float>(n) * s * 0.5f;
    const double c = (syy - 0.5 * s * sy) / (sy - half);
    double sw = 0, sww = 0, sxw = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const auto yi = static_cast<double>(static_cast<float>(y[i]));
        if (!(yi > 0))
            return vgf::ERR_FIT_LOGARITHM;
        // An offset at or above a calibrated value has no logarithm: no formula
        // with "nan" in it.
        if (!(yi - c > 0))
            return vgf::ERR_CALIBRATION_FIT;
        const double w = std::log(yi - c);
        sw += w;
        sww += w * w;
        sxw += static_cast<double>(static_cast<float>(x[i])) * w;
    }
    const double Sxx = sxx - sx * sx / count;
    sxw -= sw * sx / count;
    const double b = sxw / Sxx;
    const double a = std::exp(sw / count - b * sx / count);
    sww -= sw * sw / count;
    coefficients = {a, b, c};
    if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        return vgf::ERR_CALIBRATION_FIT;
    correlation = sww == 0 ? 0.0 : sxw / std::sqrt(sww * Sxx);
    return 0;
}

// The squared errors of the formula as written at the single-precision points,
// each fitted value kept in single precision; points where it has no value are
// left out.
double ErrorSumAsWritten(int32_t model, const std::vector<double>& coefficients, const std::vector<double>& x,
                         const std::vector<double>& y, size_t n)
{
    double sum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        double value = 0;
        if (!CCurveFit::ValueAsWritten(model, coefficients, static_cast<float>(x[i]), value) || !std::isfinite(value))
            continue;
        const double d = static_cast<double>(static_cast<float>(y[i])) - static_cast<double>(static_cast<float>(value));
        sum += d * d;
    }
    return sum;
}

// A number in its entirety, after optional leading blanks.
bool ParseField(std::string_view field, double& value)
{
    size_t start = field.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return false;
    field.remove_prefix(start);
    if (!field.empty() && field.front() == '+')
        field.remove_prefix(1);
    double parsed = 0.0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), parsed);
    if (error != std::errc() || end != field.data() + field.size() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}
} // namespace

std::string FormatFixed(double value)
{
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

std::string FormatGeneral(double value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

int32_t SubTypeOf(int32_t model, int32_t order)
{
    return model == MODEL_POLYNOMIAL ? 100 + order : model;
}

void ModelOf(int32_t subType, int32_t& model, int32_t& order)
{
    order = MIN_ORDER;
    if (subType > 100)
    {
        model = MODEL_POLYNOMIAL;
        order = std::clamp(subType - 100, MIN_ORDER, MAX_ORDER);
        return;
    }
    // No stored value outside the list names a model; the line is the first.
    model = subType >= 0 && subType < MODEL_COUNT ? subType : MODEL_LINE;
}

CFitResult Fit(int32_t model, const std::vector<double>& x, const std::vector<double>& y, int32_t order)
{
    CFitResult result;
    const size_t n = std::min(x.size(), y.size());
    if (n < 2)
    {
        result.code = vgf::ERR_INSUFFICIENT_DATA;
        return result;
    }
    const auto [xLow, xHigh] = std::minmax_element(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
    const auto [yLow, yHigh] = std::minmax_element(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n));
    const double Dx = PlotSpan(*xLow, *xHigh);

    if (model == MODEL_INTERPOLATION)
    {
        const double Dy = PlotSpan(*yLow, *yHigh);
        for (size_t i = 0; i < n; ++i)
        {
            result.points.emplace_back((x[i] - *xLow) / Dx, (y[i] - *yLow) / Dy);
            if (i > 0)
                result.lines.push_back(result.points.back());
            if (i + 1 < n)
                result.lines.push_back(result.points.back());
        }
        return result;
    }
    if (model < 0 || model >= MODEL_COUNT)
    {
        result.code = vgf::ERR_CALIBRATION_FIT;
        return result;
    }

    // Tables too short for the order take the highest order they can carry.
    if (model == MODEL_POLYNOMIAL)
        result.order = std::min<int32_t>(order, static_cast<int32_t>(n) - 2);
    CCurveFit fit;
    double correlation = 0.0;
    double errorSum = 0.0;
    std::vector<double> coefficients;
    int32_t code = 0;
    if (model == MODEL_EXPONENTIAL_OFFSET)
    {
        code = FitOffsetExponential(x, y, n, coefficients, correlation);
        if (code == 0)
            errorSum = ErrorSumAsWritten(model, coefficients, x, y, n);
    }
    else
        code = fit.Fit(model, std::vector<double>(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n)),
                       std::vector<double>(y.begin(), y.begin() + static_cast<std::ptrdiff_t>(n)), correlation,
                       errorSum, coefficients, result.order);
    if (code != 0)
    {
        result.code = code;
        return result;
    }
    result.coefficients = coefficients;
    result.formula = CCurveFit::FormulaText(model, coefficients);
    result.equation = EquationText(model, coefficients);
    result.hasCorrelation = model != MODEL_POLYNOMIAL;
    result.correlation = correlation;
    result.hasErrorSum = true;
    result.errorSum = errorSum;

    // The plot shows the formula as written; where it has no value it counts 0.
    auto valueAt = [&](double at) {
        double value = 0.0;
        if (!CCurveFit::ValueAsWritten(model, coefficients, at, value) || !std::isfinite(value))
            return 0.0;
        return value;
    };
    double low = *yLow;
    double high = *yHigh;
    for (size_t i = 0; i < n; ++i)
    {
        const double f = valueAt(x[i]);
        low = std::min(low, f);
        high = std::max(high, f);
    }
    const double Dy = PlotSpan(low, high);
    for (int j = 0; j < CURVE_POINTS; ++j)
    {
        const double t = Dx * j / CURVE_POINTS + *xLow;
        result.curve.emplace_back(static_cast<double>(j) / CURVE_POINTS, (valueAt(t) - low) / Dy);
    }
    for (size_t i = 0; i < n; ++i)
        result.points.emplace_back((x[i] - *xLow) / Dx, (y[i] - low) / Dy);
    return result;
}

std::vector<XY> ReadCsvTable(const std::string& text)
{
    std::vector<XY> pairs;
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t comma = line.find(',');
        if (comma == std::string_view::npos)
            continue;
        std::string_view second = line.substr(comma + 1);
        second = second.substr(0, second.find(','));
        double a = 0.0;
        double b = 0.0;
        if (ParseField(line.substr(0, comma), a) && ParseField(second, b))
            pairs.emplace_back(a, b);
    }
    return pairs;
}
} // namespace multipoint_cal
