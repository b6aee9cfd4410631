/*
 * Derives pressures and a normalised micrometer setting from wire readings, with row 0 as the
 * reference for both. Pressures works row by row, while Fit goes from readings to circumference
 * and tension, fits a line to the logarithm of tension, and scans whole microns for the point
 * nearest the isobar. Both share the same two conversion helpers. Fit stops at the first failed
 * check and may leave earlier results filled in, so read `error` before the other fields.
 */
#include "computed/VesselNormalization.h"

#include "computed/ExprParser.h"
#include "foundation/CFormat.h"
#include "foundation/TruncateToInt.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double NORM_PI_PLUS_TWO = 5.14159;       // wire diameter share of the circumference
constexpr double NORM_TWO_PI_THOUSAND = 6283.1853; // circumference to radius, microns to mm
constexpr double NORM_ISOBAR_DIVISOR = 6283.0;
// More whole-micron steps than any myograph spans: beyond it the readings are wrong.
constexpr double NORM_MAX_SCAN_STEPS = 1.0e6;

// The micrometer travel counts twice, once for each side of the vessel, on top of the share the
// wires take. A travel of 100 with 40 micron wires gives 200 + 205.66 = 405.66.
double StretchCircumference(float x, float x0, int diameter)
{
    const float stretch = 2.0f * (x - x0);
    return static_cast<double>(stretch) + NORM_PI_PLUS_TWO * diameter;
}

// The force is shared by two walls, hence twice the length. `length` must not be 0; both callers
// check that it is above 0 first.
double WallTension(float f, float f0, double length)
{
    const float pull = f - f0;
    return pull / (2.0 * length);
}

// The formula evaluator for one variable, released on every path.
class CNormalizationCurve
{
public:
    CNormalizationCurve() { ExprParserInit(&m_parser); }
    ~CNormalizationCurve() { ExprParserFree(&m_parser); }
    // A copy would hold the same parser resources and free them a second time.
    CNormalizationCurve(const CNormalizationCurve&) = delete;
    CNormalizationCurve& operator=(const CNormalizationCurve&) = delete;

    bool Compile(const wxString& text)
    {
        // Here -1 is the success value. The single variable is named A, which must match the
        // letter printed into the formula by Fit.
        return ExprParserCompile(&m_parser, text.wc_str(), 1, 'A') == -1;
    }
    double At(double ic)
    {
        const double v = ExprParserEvaluate(&m_parser, ic);
        // A failed evaluation counts as 0, so the minimum search and the plotted curve still get a
        // number.
        return m_parser.m_evaluationError == EXPR_EVAL_OK ? v : 0.0;
    }

private:
    ExprParser m_parser;
};
}

namespace VesselNormalization
{
std::vector<double> Pressures(const SNormalizationInput& in)
{
    const size_t n = std::min(in.micrometer.size(), in.force.size());
    std::vector<double> out(n, std::numeric_limits<double>::quiet_NaN());
    // Written as a negated comparison so that a NaN length is refused too; the rows then stay NaN.
    if (n == 0 || !(in.tissue_length > 0.0))
        return out;
    for (size_t i = 0; i < n; ++i)
    {
        const double radius = StretchCircumference(in.micrometer[i], in.micrometer[0], in.wire_diameter) / NORM_TWO_PI_THOUSAND;
        // Row 0 has no pull over itself, so its pressure is 0 unless its radius is 0 too, in which
        // case 0 / 0 leaves NaN.
        const double pressure = WallTension(in.force[i], in.force[0], in.tissue_length) / radius;
        if (std::isfinite(pressure))
            out[i] = pressure;
    }
    return out;
}

SNormalizationFit Fit(const SNormalizationInput& in)
{
    SNormalizationFit fit;
    const size_t rows = std::min(in.micrometer.size(), in.force.size());
    if (rows < 3)
    {
        fit.error = SNormalizationFit::FIT_TOO_FEW_POINTS;
        return fit;
    }
    if (!(in.tissue_length > 0.0))
    {
        fit.error = SNormalizationFit::FIT_NO_TISSUE_LENGTH;
        return fit;
    }
    // The reference row is left out because its tension is 0 and has no logarithm; row j + 1 lands
    // in entry j.
    const size_t n = rows - 1;
    const float x0 = in.micrometer[0];
    std::vector<float> ic(n), t(n);
    double sumIc = 0.0, sumIc2 = 0.0, sumLn = 0.0, sumIcLn = 0.0;
    for (size_t j = 0; j < n; ++j)
    {
        const double icd = StretchCircumference(in.micrometer[j + 1], x0, in.wire_diameter);
        ic[j] = static_cast<float>(icd);
        t[j] = static_cast<float>(WallTension(in.force[j + 1], in.force[0], in.tissue_length));
        sumIc += icd;
        sumIc2 += icd * icd;
    }
    for (size_t j = 0; j < n; ++j)
    {
        if (!(t[j] > 0.0f))
        {
            fit.error = SNormalizationFit::FIT_NOT_POSITIVE_TENSION;
            return fit;
        }
        const float ln = std::log(t[j]);
        sumLn += ln;
        sumIcLn += static_cast<double>(ic[j]) * ln;
    }
    const double dn = static_cast<double>(n);
    // Sum of squared deviations from the mean circumference, the divisor of the slope.
    // Circumferences 400, 500 and 600 give 770000 - 750000 = 20000.
    const double spread = sumIc2 - sumIc * sumIc / dn;
    // Rounding leaves a trace of spread where all circumferences are equal.
    if (!(spread > 1e-9 * std::max(1.0, std::fabs(sumIc2))))
    {
        fit.error = SNormalizationFit::FIT_EQUAL_CIRCUMFERENCES;
        return fit;
    }
    // Least squares on ln(tension) = ln(a) + b * IC; the intercept is turned back into a by exp.
    fit.b = (sumIcLn - sumLn * sumIc / dn) / spread;
    fit.a = std::exp(sumLn / dn - fit.b * sumIc / dn);
    // %f prints six decimals, and the curve is evaluated from this text: a b of 0.0123456 acts as
    // 0.012346 there, while fit.b keeps the full value.
    fit.formula = FormatCLocale("%f*exp(%f*A)", fit.a, fit.b);

    CNormalizationCurve curve;
    if (!std::isfinite(fit.a) || !std::isfinite(fit.b) || !curve.Compile(fit.formula))
    {
        fit.error = SNormalizationFit::FIT_NO_FORMULA;
        return fit;
    }

    const auto [icMin, icMax] = std::minmax_element(ic.begin(), ic.end());
    const auto [tMin, tMax] = std::minmax_element(t.begin(), t.end());
    double fitMin = std::numeric_limits<double>::max(), fitMax = std::numeric_limits<double>::lowest();
    for (float c : ic)
    {
        const double y = curve.At(c);
        fitMin = std::min(fitMin, y);
        fitMax = std::max(fitMax, y);
    }
    fit.top = 1.05 * std::max<double>(*tMax, fitMax);
    fit.bottom = 0.95 * std::min<double>(*tMin, fitMin);
    fit.xlo = 0.95 * *icMin;
    fit.xhi = 1.05 * *icMax;
    // The scan below takes one step and stores two points per micron, so this limit has to be
    // checked before it.
    if (fit.xhi - fit.xlo > NORM_MAX_SCAN_STEPS)
    {
        fit.error = SNormalizationFit::FIT_RANGE_TOO_WIDE;
        return fit;
    }
    const double width = fit.xhi - fit.xlo, height = fit.top - fit.bottom;
    auto gx = [&](double v) { return (v - fit.xlo) / width; };
    auto gy = [&](double v) { return (v - fit.bottom) / height; };

    for (size_t j = 0; j < n; ++j)
        fit.points.push_back({gx(ic[j]), gy(t[j])});

    const double slope = in.target_pressure / (2.0 * in.tissue_length);
    double best = fit.top;
    double first = std::trunc(fit.xlo);
    double ic100 = first;
    // Starting from the truncated lower limit can put the first point slightly left of the plot:
    // with xlo = 380.5 the scan begins at 380.
    for (double k = first; k < fit.xhi; k += 1.0)
    {
        const double yFit = curve.At(k);
        const double yIso = k * slope / NORM_ISOBAR_DIVISOR;
        const double distance = std::fabs(gy(yIso) - gy(yFit));
        // Strictly less, so the smallest circumference wins among equal distances.
        if (distance < best)
        {
            best = distance;
            ic100 = k;
        }
        fit.isobar.push_back({gx(k), gy(yIso)});
        fit.curve.push_back({gx(k), gy(yFit)});
    }
    fit.ic100 = TruncateToInt32(ic100);
    // A ratio of 90 and an IC100 of 400 give 360.
    fit.ic1 = in.ratio / 100.0 * fit.ic100;
    const double ic1Whole = std::trunc(fit.ic1);
    // Two vertical lines, each as a pair of end points: IC100 first, then IC1.
    fit.markers = {{gx(fit.ic100), -1.0}, {gx(fit.ic100), 1.0}, {gx(ic1Whole), -1.0}, {gx(ic1Whole), 1.0}};
    // Reverses StretchCircumference: for IC1 = 360, 40 micron wires and x0 = 1000, half of 360 -
    // 205.66 is 77.17, which gives 1077.
    fit.micrometer = TruncateToInt32((fit.ic1 - NORM_PI_PLUS_TWO * in.wire_diameter) * 0.5 + x0);
    return fit;
}

wxString ErrorText(SNormalizationFit::EError error)
{
    switch (error)
    {
    case SNormalizationFit::FIT_OK: return wxString();
    case SNormalizationFit::FIT_TOO_FEW_POINTS:
        return _("The fit needs the reference point and at least two more points.");
    case SNormalizationFit::FIT_NO_TISSUE_LENGTH: return _("The tissue length must be above 0.");
    case SNormalizationFit::FIT_NOT_POSITIVE_TENSION: return _("Log functions take only positive numbers");
    case SNormalizationFit::FIT_EQUAL_CIRCUMFERENCES:
        return _("The micrometer readings after the reference must not all be equal.");
    case SNormalizationFit::FIT_NO_FORMULA: return _("The readings give no exponential fit.");
    case SNormalizationFit::FIT_RANGE_TOO_WIDE: return _("The micrometer readings are too far apart.");
    }
    // Reached only by a value outside the enumeration.
    return wxString();
}
}
