/*
 * Turns sampled pressure and volume into one row of values per beat, fits the end-systolic and
 * end-diastolic relations through chosen beats and derives energy and elastance figures from them.
 * Recalculate finds the beats and fills the rows; the fit functions store each relation as text,
 * form, coefficients and a sampled curve, which Evaluate and the relation functions then use.
 * State carries over between calls: a fit that fails leaves the earlier relation in force,
 * m_v0_intercept has to hold the run's V0 before a fit with p0v0_from_file, and m_edpvr_coef is
 * the starting point of the next fit with a constant. The remaining functions build the export and
 * occlusion file texts and take constants back out of a relation text.
 */
#include "analysis/PVLoopAnalysis.h"

#include "analysis/CurveFit.h"
#include "analysis/NonlinearLeastSquares.h"
#include "foundation/CFormat.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// exp() of more than this overflows when multiplied by any sensible factor; the
// fit's model stops there so that no residual becomes infinite.
constexpr double MAX_EXPONENT = 700.0;

double BoundedExp(double x)
{
    // exp(700) is about 1e304, still below the largest double of about 1.8e308.
    return std::exp(std::min(x, MAX_EXPONENT));
}

// A coefficient as its "%f" text gives it back.
double Written(double value)
{
    // Stored coefficients take this rounding so that the curve drawn and the values evaluated
    // agree with the equation text the user sees.
    return CCurveFit::AsWritten(value);
}

// A number as "%g" writes it, read back.
double WrittenG(double value)
{
    return ReadLeadingNumberCLocale(FormatCLocale("%g", value));
}

double Mean(const std::vector<double>& v)
{
    double sum = 0.0;
    for (double x : v)
        sum += x;
    // No values give NaN, so callers test for an empty list first.
    return v.empty() ? std::numeric_limits<double>::quiet_NaN() : sum / static_cast<double>(v.size());
}
} // namespace

// ---- beats

bool CPVLoopAnalysis::Recalculate(const SRecalcInputs& in, const SRecalcSettings& settings, int32_t cursor1,
                                  int32_t cursor2)
{
    const int32_t N = in.count;
    if (!in.normalised_pressure || !in.dpdt || !in.pressure || !in.volume || N < 1)
        return false;
    // The cursors may come in either order. If both are negative, lower becomes 0 and upper stays
    // below it, and the search then runs to the end of the data.
    int32_t lower = std::max(std::min(cursor1, cursor2), 0);
    int32_t upper = std::max(cursor1, cursor2);
    if (upper < lower)
        upper = N;
    // The sensitivity divides the extremes of dP/dt, so a higher one gives thresholds nearer zero:
    // a maximum of 3000 with sensitivity 5 gives 600.
    const int32_t s = std::clamp(settings.sensitivity, 2, 10);
    const auto hi = static_cast<float>(in.dpdt_max / s);
    const auto lo = static_cast<float>(in.dpdt_min / s);

    CAutoMarkCalculation engine;
    std::vector<int32_t> starts;
    engine.FindPVLoopCycles(in.normalised_pressure, in.dpdt, starts, N, hi, lo, lower, upper);
    // A beat needs a start and the next start. Returning here, before any member is assigned,
    // keeps the previous results whole.
    if (starts.size() < 2)
        return false;

    m_lower_index = lower;
    m_upper_index = upper;
    m_upper_threshold = hi;
    m_lower_threshold = lo;
    m_cycle_starts = std::move(starts);
    const CAutoMarkQueue none;
    const CAutoMarkQueue& reference = settings.use_ecg && in.ecg ? *in.ecg : none;
    // n starts bound n - 1 cycles; cycle i runs from start i to start i + 1, and a last, open beat
    // is not counted.
    const size_t cycles = m_cycle_starts.size() - 1;
    m_cycle_results.clear();
    m_cycle_results.reserve(cycles);
    // The last index valid in both queues, or 0 when one is empty, so that the clamp below never
    // gets an upper bound under its lower one.
    const auto last = static_cast<double>(
        std::max<int64_t>(static_cast<int64_t>(std::min(in.pressure->size(), in.volume->size())) - 1, 0));
    for (size_t i = 0; i < cycles; ++i)
    {
        std::vector<double> row = engine.CalculatePVLoopParameters(
            *in.pressure, *in.volume, reference, in.rate, m_cycle_starts[i], m_cycle_starts[i + 1],
            settings.tau_limit, settings.es_offset, settings.es_method, settings.ed_offset);
        // Every row gets the full number of slots, so code that indexes by slot name stays in
        // range.
        row.resize(SLOTS, 0.0);
        // The values were read at the nearest sample; the indices say the same.
        for (size_t k = FIRST_INDEX_SLOT; k <= LAST_INDEX_SLOT; ++k)
            row[k] = std::clamp(row[k], 0.0, last);
        m_cycle_results.push_back(std::move(row));
    }
    return true;
}

// ---- relations

double CPVLoopAnalysis::Evaluate(int form, const std::array<double, 3>& c, double v)
{
    // Polynomial coefficients go from the constant upwards, while exponential ones are factor,
    // rate and constant. Any other form gives NaN, which fails every range test, so SampleCurve
    // then returns no points.
    switch (form)
    {
    case FORM_POLYNOMIAL:
        return c[0] + c[1] * v + c[2] * v * v;
    case FORM_EXPONENTIAL:
        return c[0] * std::exp(c[1] * v) + c[2];
    default:
        return std::numeric_limits<double>::quiet_NaN();
    }
}

double CPVLoopAnalysis::EvaluateEspvr(double v) const
{
    return Evaluate(m_espvr_form, m_espvr_c, v);
}

double CPVLoopAnalysis::EvaluateEdpvr(double v) const
{
    return Evaluate(m_edpvr_form, m_edpvr_c, v);
}

CPVLoopAnalysis::Relation CPVLoopAnalysis::EspvrRelation() const
{
    // The form and coefficients are captured by value, so the function returned keeps describing
    // this relation after a later fit and does not depend on the object's lifetime.
    const int form = m_espvr_form;
    const auto c = m_espvr_c;
    return [form, c](double v) { return Evaluate(form, c, v); };
}

CPVLoopAnalysis::Relation CPVLoopAnalysis::EdpvrRelation() const
{
    const int form = m_edpvr_form;
    const auto c = m_edpvr_c;
    return [form, c](double v) { return Evaluate(form, c, v); };
}

// Samples a relation in steps of one hundredth of the x range and returns points as fractions of
// the plot area. With xMin 20 and xMax 120, step 50 evaluates volume 70 and stores x = 0.5.
CPVLoopAnalysis::CurvePoints CPVLoopAnalysis::SampleCurve(const Relation& relation, double xMin, double xMax,
                                                          double yMin, double yMax, double xLimit)
{
    CurvePoints points;
    const double ySpan = yMax - yMin;
    // A flat or non-finite y range cannot be scaled, and an empty relation cannot be called, so
    // the curve stays empty.
    if (!relation || ySpan == 0.0 || !std::isfinite(ySpan))
        return points;
    points.reserve(CURVE_POINTS);
    for (int j = 0; j < CURVE_POINTS; ++j)
    {
        const double x = j / 100.0;
        if (x > xLimit)
            break;
        const double y = (relation(xMin + (xMax - xMin) * x) - yMin) / ySpan;
        // Points above or below the plot are left out rather than clamped; NaN fails the test too.
        if (y >= 0.0 && y <= 1.0)
            points.emplace_back(x, y);
    }
    return points;
}

void CPVLoopAnalysis::SetEspvr(const wxString& text, int form, std::array<double, 3> c, const SFitInputs& in,
                               double xLimit)
{
    m_espvr_text = text;
    m_espvr_form = form;
    m_espvr_c = c;
    // The form and coefficients must be stored before this line, because EspvrRelation copies them
    // from the members.
    m_espvr_curve = SampleCurve(EspvrRelation(), in.x_min, in.x_max, in.y_min, in.y_max, xLimit);
    m_espvr_changed = true;
}

void CPVLoopAnalysis::SetEdpvr(const wxString& text, std::array<double, 3> c, const SFitInputs& in)
{
    m_edpvr_text = text;
    m_edpvr_form = FORM_EXPONENTIAL;
    m_edpvr_c = c;
    m_edpvr_curve = SampleCurve(EdpvrRelation(), in.x_min, in.x_max, in.y_min, in.y_max);
    m_edpvr_changed = true;
}

void CPVLoopAnalysis::FitPressureVolumeRelations(const SFitInputs& in)
{
    m_fit_summary_text.clear();
    // The flags tell the caller which relations this call replaced. A fit that returns early
    // leaves its flag false and its old text, coefficients and curve in place.
    m_espvr_changed = m_edpvr_changed = false;
    FitEspvr(in);
    FitEdpvr(in);
}

// Fits a line or a parabola to the end-systolic points. Without a run's V0 the fit is free and V0
// follows from it; with one, the curve is forced through (V0, 0) and m_v0_intercept is only read.
void CPVLoopAnalysis::FitEspvr(const SFitInputs& in)
{
    const double xSpan = in.x_max - in.x_min;
    // The parabola is drawn only up to the largest end-systolic volume, given as a fraction of the
    // x range: with x from 20 to 120 and esv_max 70 it stops at 0.5.
    const double quadraticLimit = xSpan != 0.0 ? (in.esv_max - in.x_min) / xSpan : 1.0;
    const bool quadratic = in.espvr_kind == ESPVR_QUADRATIC;
    CCurveFit fit;
    double r = 0.0, sse = 0.0;
    std::vector<double> c;

    auto quadraticLines = [&](double q2, double q1, double q0, double v0, bool withIntercept)
    {
        m_fit_summary_text += _("ESPVR") + wxS(":\n  ") + _("Equation") +
                              FormatCLocale(": \tP = %.6f*V^2 + %.6f*V + %.3f)\n    ", q2, q1, q0);
        m_fit_summary_text += _("SSE Value") + FormatCLocale(" = \t%.3f\n    ", sse);
        // At a zero of the parabola the size of its slope is sqrt(D), so this needs no evaluation
        // at V0. For -0.01*V^2 + 2*V - 19, D is 3.24 and the slope at V = 10 is 1.8. Without a
        // real root both lines are left out.
        const double D = q1 * q1 - 4.0 * q2 * q0;
        if (withIntercept && D >= 0.0 && q2 != 0.0)
        {
            m_fit_summary_text += _("Intercept(V0)") + FormatCLocale(" = \t%.3f\n    ", v0);
            m_fit_summary_text += _("ESPVR slope") + FormatCLocale(" (sqrt(b2_4ac)) = \t%.3f\n", std::sqrt(D));
        }
    };
    auto setQuadratic = [&](double q2, double q1, double q0)
    {
        SetEspvr(FormatCLocale("%f*V*V + %f*V + %f", q2, q1, q0), FORM_POLYNOMIAL,
                 {Written(q0), Written(q1), Written(q2)}, in, quadraticLimit);
    };
    auto setLinear = [&](double a, double b)
    {
        SetEspvr(FormatCLocale("%f*V + %f", a, b), FORM_POLYNOMIAL, {Written(b), Written(a), 0.0}, in, 1.0);
    };

    if (!in.p0v0_from_file)
    {
        if (!quadratic)
        {
            if (fit.Fit(CURVE_FIT_LINE, in.esv, in.esp, r, sse, c) != 0 || c.size() < 2)
                return;
            // The constant comes first in the fit's coefficients. For P = 2*V - 20, b is -20, a is
            // 2 and V0 becomes 10.
            const double b = c[0], a = c[1];
            setLinear(a, b);
            // A flat line meets the volume axis nowhere: V0 stays.
            if (a != 0.0)
                m_v0_intercept = -b / a;
            m_fit_summary_text += _("ESPVR") + wxS(":\n  ") + _("Equation") +
                                  FormatCLocale(": \tP = %.6f*V + %.6f\n    ", a, b);
            m_fit_summary_text += _("R Value") + FormatCLocale(" = \t%.3f\n    ", r);
            m_fit_summary_text += _("SSE Value") + FormatCLocale(" = \t%.3f\n    ", sse);
            m_fit_summary_text += _("Intercept(V0)") + FormatCLocale(" = \t%.3f\n    ", m_v0_intercept);
            m_fit_summary_text += _("ESPVR slope") + FormatCLocale("= \t%.3f\n", a);
            return;
        }
        if (fit.Fit(CURVE_FIT_POLYNOMIAL, in.esv, in.esp, r, sse, c, 2) != 0 || c.size() < 3)
            return;
        const double q0 = c[0], q1 = c[1], q2 = c[2];
        setQuadratic(q2, q1, q0);
        // A parabola that never reaches zero pressure gets V0 = 0, so that no value from an
        // earlier fit remains.
        m_v0_intercept = 0.0;
        const double D = q1 * q1 - 4.0 * q2 * q0;
        // The sign of q2 decides which formula gives the smaller root, so both are computed. With
        // q2 = -0.01, q1 = 2 and q0 = -19 they give 190 and 10, and V0 is 10.
        if (D >= 0.0 && q2 != 0.0)
            m_v0_intercept = std::min((-q1 - std::sqrt(D)) / (2.0 * q2), (std::sqrt(D) - q1) / (2.0 * q2));
        quadraticLines(q2, q1, q0, m_v0_intercept, true);
        return;
    }

    // Through the occlusion run's V0: slopes of the points seen from (V0, 0).
    const double V0 = m_v0_intercept;
    // A parabola with a zero at V0 can be written P = (V - V0) * (q2*(V + V0) + q1). Dividing by V
    // - V0 leaves a straight line in V + V0, so a line fit yields q2 as its slope and q1 as its
    // constant. With V0 = 10, the point (30, 40) becomes x = 40, y = 2.
    std::vector<double> x, y;
    const size_t n = std::min(in.esv.size(), in.esp.size());
    for (size_t i = 0; i < n; ++i)
    {
        const double dv = in.esv[i] - V0;
        if (dv == 0.0)
            continue; // a point at V0 has no slope of its own
        y.push_back(in.esp[i] / dv);
        x.push_back(in.esv[i] + V0);
    }
    if (!quadratic)
    {
        if (y.empty())
            return;
        // The slope is the plain mean of the points' slopes seen from V0; b = -a * V0 then puts
        // the line's zero at V0. A slope of 2 with V0 = 10 gives b = -20.
        const double a = Mean(y), b = -a * V0;
        setLinear(a, b);
        m_fit_summary_text += _("ESPVR") + wxS(":\n  ") + _("Equation") +
                              FormatCLocale(": \tP = %.6f*V + %.6f\n    ", a, b);
        m_fit_summary_text += _("Intercept(V0)") + FormatCLocale(" = \t%.3f\n\t", V0);
        m_fit_summary_text += _("ESPVR slope") + FormatCLocale("= \t%.3f\n", a);
        return;
    }
    if (y.size() < 2 || fit.Fit(CURVE_FIT_LINE, x, y, r, sse, c) != 0 || c.size() < 2)
        return;
    // q0 is not fitted but chosen so that the pressure at V0 is zero.
    const double q2 = c[1], q1 = c[0], q0 = -(q2 * V0 * V0 + q1 * V0);
    setQuadratic(q2, q1, q0);
    quadraticLines(q2, q1, q0, V0, true);
}

void CPVLoopAnalysis::AppendWallVolumeLine(double k, double wall)
{
    // The stiffness rate has the unit of one over volume, so multiplying by the wall volume
    // removes the unit. Zero or a negative wall volume means there is none to use.
    if (wall > 0.0)
        m_fit_summary_text += wxS("\t") + _("dimensionless chamber stiffness index") +
                              FormatCLocale(" = \t%.3f\n", wall * k);
    else
        m_fit_summary_text +=
            wxS("\t") + _("dimensionless chamber stiffness index calculation requires ventricular wall volume") +
            wxS("\n");
}

// Tries the fits from simplest to most general and stops at the first that works: the run's own
// constants, a plain exponential, an exponential on raised pressures when some are negative, and
// last an iterative fit with a free constant.
void CPVLoopAnalysis::FitEdpvr(const SFitInputs& in)
{
    const double W = static_cast<float>(in.wall_volume);
    CCurveFit fit;
    double r = 0.0, sse = 0.0;
    std::vector<double> c;

    if (in.p0v0_from_file)
    {
        // The run's multiplier and constant; the rate from the checked beats.
        const double a = in.edpvr_a, C = in.edpvr_c;
        std::vector<double> rates;
        const size_t n = std::min(in.edv.size(), in.edp.size());
        for (size_t i = 0; i < n; ++i)
        {
            // Solves P = a*exp(b*V) + C for b at one beat: a = 2, C = 1, P = 5 and V = 50 give
            // ln(2)/50, about 0.0139. A zero volume or a quotient that is not positive gives no
            // finite rate and the beat is left out.
            const double b = std::log((in.edp[i] - C) / a) / in.edv[i];
            if (std::isfinite(b))
                rates.push_back(b);
        }
        if (rates.empty())
            return; // nothing to average: the relation in force stays
        const double b = Mean(rates);
        SetEdpvr(FormatCLocale("%f*exp(%f*V)", a, b), {Written(a), Written(b), 0.0}, in);
        m_fit_summary_text += _("EDPVR") + wxS(":\n    ") + _("Equation") +
                              FormatCLocale(": \tP = %.6fexp(%.6f*V)\n    ", a, b);
        m_fit_summary_text += _("Stiffness") + FormatCLocale(" = \t%.3f\n", b);
        AppendWallVolumeLine(b, W);
        return;
    }

    if (in.edpvr_kind == EDPVR_EXPONENTIAL)
    {
        if (fit.Fit(CURVE_FIT_EXPONENTIAL, in.edv, in.edp, r, sse, c) == 0 && c.size() >= 2)
        {
            const double a = c[0], b = c[1];
            SetEdpvr(FormatCLocale("%f*exp(%f*V)", a, b), {Written(a), Written(b), 0.0}, in);
            m_fit_summary_text += _("EDPVR") + wxS(":\n    ") + _("Equation") +
                                  FormatCLocale(": \tP = %.6fexp(%.6f*V)\n    ", a, b);
            m_fit_summary_text += _("Stiffness") + FormatCLocale(" = \t%.3f\n    ", b);
            m_fit_summary_text += _("R Value") + FormatCLocale(" = \t%.3f\n", r);
            AppendWallVolumeLine(b, W);
            return;
        }
        // The plain exponential failed, so control falls through to the fits below instead of
        // giving up.
        m_fit_summary_text += wxS("Negative Pressures: Switching to Exponential Fit with constant.\n");
    }

    if (in.min_pmin < 0.0)
    {
        // The smallest pressure is raised to exactly 1, which keeps the values positive for the
        // exponential fit: with min_pmin = -3, s is 4. The same 4 is subtracted again in the
        // relation.
        const double s = 1.0 - in.min_pmin;
        std::vector<double> shifted(in.edp);
        for (double& p : shifted)
            p += s;
        if (fit.Fit(CURVE_FIT_EXPONENTIAL, in.edv, shifted, r, sse, c) == 0 && c.size() >= 2)
        {
            const double a = c[0], b = c[1];
            // The text writes s with "%g", so the stored constant is rounded the same way, unlike
            // the "%f" coefficients.
            SetEdpvr(FormatCLocale("%f*exp(%f*V)-%g", a, b, s), {Written(a), Written(b), -WrittenG(s)}, in);
            m_fit_summary_text += _("EDPVR") + wxS(":\n    ") + _("Equation") +
                                  FormatCLocale(": \tP = %.6fexp(%.6f*V) - %g\n    ", a, b, s);
            m_fit_summary_text += _("Stiffness") + FormatCLocale(" = \t%.3f\n    ", b);
            m_fit_summary_text += _("R Value") + FormatCLocale(" = \t%.3f\n", r);
            AppendWallVolumeLine(b, W);
            return;
        }
    }

    if (in.edv.empty())
        return;
    // Raises negative pressures by the same amount as above; FitEdpvrWithConstant takes the shift
    // off again, so C below is in the original pressure scale.
    const double shift = in.min_pmin < 0.0 ? 1.0 - in.min_pmin : 0.0;
    const int32_t code = FitEdpvrWithConstant(in.edv, in.edp, shift);
    if (code != 0)
    {
        m_fit_summary_text += _("EDPVR") + wxS(": ") +
                              (code == vgf::ERR_INSUFFICIENT_DATA
                                   ? _("too few points for the fit with a constant")
                                   : _("the fit with a constant found no solution")) +
                              wxS("\n");
        // The reason is in the summary, and the earlier relation stays in force.
        return;
    }
    const double A = m_edpvr_coef[0], B = m_edpvr_coef[1], C = m_edpvr_coef[2];
    SetEdpvr(FormatCLocale("%f*exp(%f*V) + %f", A, B, C), {Written(A), Written(B), Written(C)}, in);
    // The translated text is itself the format, so a translation must keep the four number fields
    // in this order: A, B, C and B again as the stiffness.
    m_fit_summary_text += FormatCLocale(
        wxGetTranslation(wxS("EDPVR:\n    Equation: \tP = %.6fexp(%.6f*V) + %.6f\n    Stiffness = \t%.3f  \n"))
            .utf8_str(),
        A, B, C, B);
    AppendWallVolumeLine(B, W);
}

// Fits y = A*exp(B*V) + C by least squares, on pressures raised by shift. Returns 0 and stores the
// coefficients in m_edpvr_coef, or returns an error code and leaves them alone.
int32_t CPVLoopAnalysis::FitEdpvrWithConstant(const std::vector<double>& edv, const std::vector<double>& edp,
                                              double shift)
{
    const size_t n = std::min(edv.size(), edp.size());
    if (n < 3)
        return vgf::ERR_INSUFFICIENT_DATA;
    // Three parameters need three different volumes: through fewer, every curve of a
    // family fits exactly and the one returned means nothing.
    std::vector<double> distinct(edv.begin(), edv.begin() + static_cast<std::ptrdiff_t>(n));
    // unique removes only neighbouring duplicates, so the copy is sorted first; x and y below keep
    // the original order and pairing.
    std::sort(distinct.begin(), distinct.end());
    if (std::unique(distinct.begin(), distinct.end()) - distinct.begin() < 3)
        return vgf::ERR_INSUFFICIENT_DATA;
    std::vector<double> x(edv.begin(), edv.begin() + static_cast<std::ptrdiff_t>(n));
    std::vector<double> y(edp.begin(), edp.begin() + static_cast<std::ptrdiff_t>(n));
    for (double& p : y)
        p += shift;
    const auto model = [](double v, std::span<const double> p) { return p[0] * BoundedExp(p[1] * v) + p[2]; };
    auto sumOfSquares = [&](const std::vector<double>& p)
    {
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i)
        {
            const double r = y[i] - model(x[i], p);
            sum += r * r;
        }
        // Infinity instead of NaN keeps the comparison of starting points meaningful: an unusable
        // start loses to any finite estimate.
        return std::isfinite(sum) ? sum : std::numeric_limits<double>::infinity();
    };

    // The previous coefficients, unless a log-linear estimate through the lowest
    // pressure lies closer: with volumes in uL the default start (1, 1, 0) sits
    // at exp(100) and more, where the minimiser finds only a flat plain.
    std::vector<double> start(m_edpvr_coef.begin(), m_edpvr_coef.end());
    const double lowest = *std::min_element(y.begin(), y.end());
    std::vector<double> lifted(y);
    // The lowest pressure becomes 1, so the log-linear fit has only positive values. With a lowest
    // value of 4, 3 is subtracted here and returns as the constant of the estimate.
    for (double& p : lifted)
        p -= lowest - 1.0;
    CCurveFit line;
    double r = 0.0, sse = 0.0;
    std::vector<double> c;
    if (line.Fit(CURVE_FIT_EXPONENTIAL, x, lifted, r, sse, c) == 0 && c.size() >= 2)
    {
        const std::vector<double> estimate{c[0], c[1], lowest - 1.0};
        if (sumOfSquares(estimate) < sumOfSquares(start))
            start = estimate;
    }

    CNonlinearLeastSquares solver;
    // start goes in as the first guess and holds the fitted coefficients afterwards.
    const int32_t code = solver.FitCurve(x, y, start, model);
    if (code != 0)
        return code;
    // Only a successful fit gets here, so a failure cannot spoil the starting point of the next
    // call.
    m_edpvr_coef = {start[0], start[1], start[2] - shift};
    return 0;
}

// ---- energetics and elastance

void CPVLoopAnalysis::CalculateEnergetics(std::vector<std::vector<double>>& results, double rate,
                                          const Relation& espvr, const Relation& edpvr)
{
    // The first row has no earlier peak, so its heart rate is left as it was.
    double previous = -1.0;
    for (std::vector<double>& row : results)
    {
        if (row.size() < SLOTS)
            row.resize(SLOTS, 0.0);
        const double peak = std::trunc(row[PMAX_INDEX]);
        // Heart rate is the distance between successive pressure peaks in beats per minute: at
        // 1000 samples a second, peaks 800 samples apart give 75. Two equal peak indices would
        // divide by zero and are skipped.
        if (previous > 0.0 && peak != previous)
            row[HEART_RATE] = rate * 60.0 / (peak - previous);
        previous = peak;

        // Where the two relations meet, searched below ESV; only a meeting closer
        // than ESP counts.
        const double esv = row[ESV], edv = row[EDV];
        // The start value of best is the limit: unless the relations come closer to each other
        // than ESP, vx stays 0 and the areas start at zero volume. The search moves in thousandths
        // of ESV.
        double best = row[ESP], vx = 0.0;
        for (int j = 1; j < 1000; ++j)
        {
            const double v = j * esv / 1000.0;
            const double d = std::fabs(espvr(v) - edpvr(v));
            if (d < best)
            {
                best = d;
                vx = v;
            }
        }
        auto integrate = [vx](const Relation& f, double end)
        {
            const double h = (end - vx) / 100.0;
            double sum = 0.0;
            // An end at or below the meeting point, or NaN, contributes no area.
            if (!(h > 0.0))
                return sum;
            double x = vx, last = f(vx);
            // Exactly 100 trapezoids: x < end alone would add a 101st past the end
            // whenever the sum of the steps rounds below it.
            for (int step = 0; step < 100; ++step)
            {
                x += h;
                const double g = f(x);
                // Only steps that end at a positive pressure count, so the stretch where a
                // relation lies below zero does not reduce the area.
                if (g > 0.0)
                    sum += (g + last) * 0.5 * h;
                last = g;
            }
            return sum;
        };
        // The pressure-volume area: the area under the systolic relation up to ESV plus the
        // filling area, less the area under the diastolic relation up to EDV. What exceeds the
        // loop itself is stored as potential energy.
        const double pva = integrate(espvr, esv) + row[FILLING_AREA] - integrate(edpvr, edv);
        row[STROKE_WORK] = row[LOOP_AREA] * ENERGY_FACTOR;
        // The ratio is taken before ENERGY_FACTOR, which would cancel out. A loop area of 6000 in
        // a total of 10000 is 60 percent; a zero total gives NaN.
        row[EFFICIENCY] = pva != 0.0 ? row[LOOP_AREA] * 100.0 / pva : std::numeric_limits<double>::quiet_NaN();
        row[PVA] = pva * ENERGY_FACTOR;
        row[POTENTIAL_ENERGY] = (pva - row[LOOP_AREA]) * ENERGY_FACTOR;
    }
}

// For each sample offset after end diastole, fits a line through the pressure and volume of the
// checked beats at that offset. Its slope is the elastance at that moment, and the largest slope
// gives Emax and its time.
CPVLoopAnalysis::SElastance CPVLoopAnalysis::CalculateElastance(const std::vector<std::vector<double>>& results,
                                                                const std::vector<bool>& checked,
                                                                const CAutoMarkQueue& pressure,
                                                                const CAutoMarkQueue& volume, double rate, double v0)
{
    SElastance e;
    // A tenth of a second of samples, used when the first row has no heart rate.
    int32_t n = static_cast<int32_t>(rate / 10.0);
    if (!results.empty() && results[0].size() > HEART_RATE && results[0][HEART_RATE] > 0.0)
    {
        // One beat long, rounded down to a multiple of ten samples: at rate 1000 and 70 beats a
        // minute, 85.7 becomes 85 and n is 850. The range test below keeps the conversion to
        // int32_t defined.
        const double steps = std::floor(rate * 6.0 / results[0][HEART_RATE]) * 10.0;
        if (std::isfinite(steps) && steps >= 0.0 && steps < 1e7)
            n = static_cast<int32_t>(steps);
    }
    e.points = n;
    const size_t N = std::min(pressure.size(), volume.size());
    e.slopes.reserve(static_cast<size_t>(std::max(n + 1, 0)));
    for (int32_t t = 0; t <= n; ++t)
    {
        double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
        int k = 0;
        for (size_t c = 0; c < results.size(); ++c)
        {
            if (c >= checked.size() || !checked[c] || results[c].size() <= ED_INDEX)
                continue;
            const double at = static_cast<double>(t) + results[c][ED_INDEX];
            // Written as a negated test so that a NaN index is refused too; beats that run past
            // the recording drop out one by one.
            if (!(at >= 0.0) || at >= static_cast<double>(N))
                continue;
            const auto d = static_cast<size_t>(at);
            const double x = volume[d] - v0, y = pressure[d];
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
            ++k;
        }
        // As t grows, beats only drop out at the end of the recording, so with end-diastolic
        // indices of zero or more the skipped offsets all lie at the tail. Entry i of slopes
        // therefore belongs to offset i, which ElastanceRows relies on.
        if (k == 0)
            continue;
        // The least-squares slope over k beats. With a single beat it is 0/0, and the resulting
        // NaN changes neither extreme but is still stored to keep the positions.
        const double slope = (sxy - sy * sx / k) / (sxx - sx * sx / k);
        if (slope > e.emax)
        {
            e.emax = slope;
            // The intercept belongs to volumes measured from v0, not to the raw volume.
            e.emax_intercept = sy / k - slope * sx / k;
            e.tmax = t;
        }
        if (slope < e.emin)
            e.emin = slope;
        e.slopes.push_back(slope);
    }
    return e;
}

wxString CPVLoopAnalysis::ElastanceLine(const SElastance& e, double rate)
{
    // tmax counts samples: 200 at a rate of 500 is 400 ms.
    const double ms = rate > 0.0 ? e.tmax * 1000.0 / rate : 0.0;
    return FormatCLocale(wxGetTranslation(wxS("Emax = \t%.3f\t at \t%g\t msec after ED\n")).utf8_str(), e.emax, ms);
}

// ---- text exports

wxString CPVLoopAnalysis::ExportText(int kind, int32_t samplingSpeed,
                                     const std::vector<std::pair<double, double>>& rows, bool commaSeparated)
{
    wxString text;
    switch (kind)
    {
    case EXPORT_AVERAGE_LOOP:
        text = wxGetTranslation(wxS("Average PV Loop Export \n"));
        break;
    case EXPORT_SELECTED_LOOPS:
        text = wxGetTranslation(wxS("Selected PV Loops Export \n"));
        break;
    default:
        text = wxGetTranslation(wxS("E(t) Vs Time Export \n"));
        break;
    }
    text += _("Sampling Speed") + FormatCLocale(": %d\n", samplingSpeed);
    if (kind == EXPORT_ELASTANCE)
        text += wxGetTranslation(wxS("Time(ms) \t E(t)\n "));
    else
        text += _("Pressure") + wxS(" \t ") + _("Volume") + wxS("\n");
    for (const auto& [a, b] : rows)
        text += FormatCLocale("%g\t%g\n", a, b);
    text += wxS("\n");
    // Replacing the tabs at the end converts the headings and the rows alike. The numbers are
    // written with a decimal point whatever the user's locale, so they add no commas of their own.
    if (commaSeparated)
        text.Replace(wxS("\t"), wxS(","));
    return text;
}

std::vector<std::pair<double, double>> CPVLoopAnalysis::ElastanceRows(const SElastance& e, int32_t samplingSpeed)
{
    std::vector<std::pair<double, double>> rows;
    // A speed below 1 gives no usable time axis and would allow a division by zero.
    if (samplingSpeed < 1)
        return rows;
    rows.reserve(e.slopes.size());
    // Time comes from the position alone: entry 3 at 500 samples a second is 6 ms.
    for (size_t i = 0; i < e.slopes.size(); ++i)
        rows.emplace_back(static_cast<double>(i) * 1000.0 / samplingSpeed, e.slopes[i]);
    return rows;
}

// ---- occlusion runs

wxString CPVLoopAnalysis::OcclusionFileText(const COcclusionData& run)
{
    // Fixed notation with 16 decimals and a decimal point, so the file reads the same under any
    // locale.
    auto number = [](double v) { return FormatCLocale("%.16f", v); };
    wxString text = wxS("BEGIN_PVLOOP_OCCULUSION_SETTING\n");
    text += wxS("  ESPVR: ") + run.m_espvr_text + wxS(": \n");
    text += wxS("  EDPVR: ") + run.m_edpvr_text + wxS(": \n");
    text += wxS("  V0_intercept: ") + number(run.m_v0_intercept) + wxS(": \n");
    text += wxS("  ESV_MAX_VALUE: ") + number(run.m_esv_maximum) + wxS(": \n");
    text += wxS("  EDV_MAX_VALUE: ") + number(run.m_edv_maximum) + wxS(": \n");
    const std::pair<const char*, const COcclusionData::SlopeOffset*> lines[] = {
        {"  PRSW_SLOPE_OFFSET: ", &run.m_prsw},
        {"  DPEDV_SLOPE_OFFSET: ", &run.m_dpedv},
        {"  PVAEDV_SLOPE_OFFSET: ", &run.m_pvaedv},
        {"  PVAESP_SLOPE_OFFSET: ", &run.m_pvaesp},
    };
    for (const auto& [key, line] : lines)
        text += wxString::FromAscii(key) + number(line->slope) + wxS(":") + number(line->offset) + wxS(": \n");
    wxString summary = run.m_display_text;
    // Dropping "\r" first turns "\r\n" into a single "^", so the summary fits on one line.
    summary.Replace(wxS("\r"), wxEmptyString);
    summary.Replace(wxS("\n"), wxS("^"));
    text += wxS("  ED_ES_DSPL_STR: ") + summary + wxS(": \n");
    auto block = [&](const char* begin, const char* end, const std::vector<double>& p, const std::vector<double>& v) {
        text += wxString::FromAscii(begin) + wxS("\n");
        // Lists of unequal length are cut to the shorter one, since each line needs both values.
        const size_t n = std::min(p.size(), v.size());
        for (size_t i = 0; i < n; ++i)
            text += number(p[i]) + wxS(":") + number(v[i]) + wxS("\n");
        text += wxString::FromAscii(end) + wxS("\n");
    };
    block("BEGIN_PVLOOP_RAW_OCCULUSION_DATA", "END_PVLOOP_RAW_OCCULUSION_DATA", run.m_raw_x, run.m_raw_y);
    block("BEGIN_PVLOOP_AVERAGE_OCCULUSION_DATA", "END_PVLOOP_AVERAGE_OCCULUSION_DATA", run.m_average_x,
          run.m_average_y);
    text += wxS("END_PVLOOP_OCCULUSION_SETTING\n");
    return text;
}

void CPVLoopAnalysis::EdpvrConstants(const wxString& text, double& a, double& c)
{
    auto read = [](wxString part, double& value) {
        part.Trim(true).Trim(false);
        // Parsed into a local first, because ToCDouble can store a partial value even when it
        // reports failure.
        double v = 0.0;
        if (part.ToCDouble(&v) && std::isfinite(v))
            value = v;
    };
    const size_t cut = text.find_first_of(wxS(":*"));
    read(text.substr(0, cut), a);
    c = 0.0;
    const size_t plus = text.find(wxS('+'));
    if (plus != wxString::npos)
    {
        const size_t next = text.find(wxS('+'), plus + 1);
        read(text.substr(plus + 1, next == wxString::npos ? wxString::npos : next - plus - 1), c);
        return;
    }
    // The shifted form "a*exp(b*V)-s" has no "+": its constant is -s, not 0.
    const size_t minus = text.find(wxS(")-"));
    if (minus != wxString::npos)
    {
        double s = 0.0;
        read(text.substr(minus + 2), s);
        c = -s;
    }
}

void CPVLoopAnalysis::SetRelationTexts(const wxString& espvr, const wxString& edpvr)
{
    m_espvr_text = espvr;
    m_edpvr_text = edpvr;
    // The texts come without coefficients, so both relations evaluate to NaN until the next
    // successful fit; the coefficients and curves held from before are not cleared.
    m_espvr_form = m_edpvr_form = FORM_TEXT_ONLY;
}
