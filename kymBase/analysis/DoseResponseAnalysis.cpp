/*
 * Turns gathered dose records into one result row per concentration, fits a four-parameter
 * logistic curve to points over log10 concentration, and works out axis ranges for the graph.
 * BuildDoseResponseRows fills the rows by DRV_ position and DoseResponseYRange reads the mean
 * responses back the same way, while FitDoseResponse works on plain x and y vectors and hands
 * DoseResponseModel to the least-squares solver. Values that cannot be computed are NaN, so code
 * that reads them has to test with isfinite. The text and decimals tables are function-local
 * statics filled on the first call.
 */
#include "analysis/DoseResponseAnalysis.h"

#include "analysis/DoseResponseData.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
using Table = std::array<wxString, DOSE_RESPONSE_PARAMETER_COUNT>;
constexpr double NOT_A_VALUE = std::numeric_limits<double>::quiet_NaN();
} // namespace

const wxString* DoseResponseTitles()
{
    // The seven entries stand in the order of DRV_ROW to DRV_STDDEV, as do the short names and the
    // decimals; a new column has to go into all three tables at the same place.
    static const Table titles = {wxS("Sel #(#)"), _("Concentration"), _("Baseline"), _("Response"),
                                 _("Residue"),    _("Num_Sel"),       _("StdDev")};
    return titles.data();
}

const wxString* DoseResponseShortNames()
{
    static const Table names = {wxS("Sel #(#)"), _("Conc."),   _("Baseline"), _("Response"),
                                _("Residue"),    _("Num_Sel"), _("StdDev")};
    return names.data();
}

const int32_t* DoseResponseDecimals()
{
    static const std::array<int32_t, DOSE_RESPONSE_PARAMETER_COUNT> decimals = {0, 3, 3, 3, 3, 0, 3};
    return decimals.data();
}

const wxString& DoseResponseHelpPage()
{
    static const wxString page =
        _("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"
          "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
          "<title>Dose Response Algorithms</title></head><body></body></html>");
    return page;
}

double DoseResponseModel(double x, const DoseResponseParameters& p)
{
    // At x equal to LogEC50 the power is 1 and the result lies midway: bottom 0 and top 10 give 5.
    // With a positive slope a larger x drives the power to 0 and the result to the top.
    return p[DRF_BOTTOM] + (p[DRF_TOP] - p[DRF_BOTTOM]) / (1.0 + std::pow(10.0, (p[DRF_LOG_EC50] - x) * p[DRF_SLOPE]));
}

SDoseResponseFit FitDoseResponse(const std::vector<double>& x, const std::vector<double>& y,
                                 const std::array<std::optional<double>, DRF_PARAMETER_COUNT>& guesses)
{
    SDoseResponseFit fit;
    fit.fitted.fill(NOT_A_VALUE);
    std::vector<double> px, py;
    // A pair is dropped whole when either half is not finite, so px and py stay aligned. The log10
    // of a zero concentration, minus infinity, drops out here.
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i)
        if (std::isfinite(x[i]) && std::isfinite(y[i]))
        {
            px.push_back(x[i]);
            py.push_back(y[i]);
        }
    fit.points = static_cast<int32_t>(px.size());
    // The initialisers follow the DRF_ order. Testing for an empty py avoids dereferencing the end
    // iterator that max_element would return.
    fit.start = {1.0, py.empty() ? 0.0 : *std::max_element(py.begin(), py.end()),
                 py.empty() ? 0.0 : *std::min_element(py.begin(), py.end()), 0.0};
    for (size_t r = 0; r < guesses.size(); ++r)
        if (guesses[r] && std::isfinite(*guesses[r]))
            fit.start[r] = *guesses[r];
    // The starting values and the point count are already set, so a caller gets them even when the
    // fit is refused.
    if (px.size() < DRF_PARAMETER_COUNT)
    {
        fit.code = vgf::ERR_INSUFFICIENT_DATA;
        return fit;
    }
    // With every dose at one concentration the slope and EC50 are not determined.
    const auto [lo, hi] = std::minmax_element(px.begin(), px.end());
    if (*lo == *hi)
    {
        fit.code = vgf::ERR_CALIBRATION_FIT;
        return fit;
    }
    // Equal responses fit any slope and EC50 between equal top and bottom: a
    // "converged" curve would say nothing.
    const auto [least, most] = std::minmax_element(py.begin(), py.end());
    if (*least == *most)
    {
        fit.code = vgf::ERR_CALIBRATION_FIT;
        fit.flat_responses = true;
        return fit;
    }
    std::vector<double> parameters(fit.start.begin(), fit.start.end());
    const CNonlinearLeastSquares solver;
    // The solver takes the starting values in the vector and leaves its result there; the lambda
    // rebuilds the array in DRF_ order.
    const int32_t code = solver.FitCurve(px, py, parameters, [](double at, std::span<const double> p) {
        return DoseResponseModel(at, {p[0], p[1], p[2], p[3]});
    });
    // A result with NaN or infinity counts as a failed fit even when the solver reports success,
    // so fitted holds either four finite numbers or four NaN.
    const bool finite = std::all_of(parameters.begin(), parameters.end(), [](double v) { return std::isfinite(v); });
    if (code != vgf::RESULT_OK || !finite)
    {
        fit.code = vgf::ERR_CALIBRATION_FIT;
        return fit;
    }
    fit.code = vgf::RESULT_OK;
    std::copy(parameters.begin(), parameters.end(), fit.fitted.begin());
    return fit;
}

std::vector<std::vector<double>> BuildDoseResponseRows(const std::vector<CDoseResponseData>& records,
                                                       const std::vector<double>& concentrations)
{
    std::vector<std::vector<double>> rows;
    rows.reserve(concentrations.size());
    for (double c : concentrations)
    {
        std::vector<double>& row = rows.emplace_back(DRV_ROW_SIZE, 0.0);
        double baselines = 0.0, sum = 0.0, squares = 0.0;
        int32_t n = 0;
        // The match is exact, without tolerance, so the listed concentrations must be the stored
        // values themselves. A concentration listed twice gives two equal rows.
        for (const CDoseResponseData& record : records)
            if (record.m_concentration == c)
            {
                baselines += record.m_baseline;
                sum += record.m_response;
                // Running sums spare a second pass for the deviation: responses 2, 4 and 6 give
                // sum 12 and squares 56, so (56 - 48) / 2 = 4 and the deviation is 2.
                squares += record.m_response * record.m_response;
                ++n;
            }
        row[DRV_CONCENTRATION] = c;
        row[DRV_COUNT] = n;
        row[DRV_BASELINE] = n > 0 ? baselines / n : NOT_A_VALUE;
        row[DRV_RESPONSE] = n > 0 ? sum / n : NOT_A_VALUE;
        // Rounding can leave a tiny negative sum for equal responses.
        row[DRV_STDDEV] = n > 1 ? std::sqrt(std::max(0.0, (squares - sum * sum / n) / (n - 1))) : NOT_A_VALUE;
    }
    return rows;
}

void DoseResponseYRange(const std::vector<std::vector<double>>& rows, double dataMax, double dataMin, double& yMax,
                        double& yMin)
{
    // The swapped start lets the first mean set both ends: data from 0 to 10 with means 2 and 5
    // shrink to 2..5, and the margin of 0.3 makes it 1.7..5.3.
    yMax = dataMin;
    yMin = dataMax;
    for (const std::vector<double>& row : rows)
    {
        const double mean = row.size() > DRV_RESPONSE ? row[DRV_RESPONSE] : NOT_A_VALUE;
        if (!std::isfinite(mean))
            continue;
        yMax = std::max(yMax, mean);
        yMin = std::min(yMin, mean);
    }
    // Without a span the margin comes from the value itself: means all 5 give 4.5..5.5, means all
    // 0 give -1..1.
    const double span = yMax - yMin;
    // Equal responses (all 0, say) still get a range the axis can label.
    const double margin = span != 0.0 ? span / 10.0 : (yMax != 0.0 ? std::fabs(yMax) / 10.0 : 1.0);
    yMax += margin;
    yMin -= margin;
}

double ZeroConcentrationStandIn(const std::vector<double>& concentrations)
{
    double smallest = 1e9;
    for (double c : concentrations)
        if (c > 0.0 && c < smallest)
            smallest = c;
    return smallest / 100.0;
}

bool DoseResponseDecades(const std::vector<double>& concentrations, double& xMax, double& xMin)
{
    // The first and last entries are taken as the ends, so the list has to be in ascending order.
    // The negated comparisons also turn NaN away.
    if (concentrations.size() <= 2 || !(concentrations.front() > 0.0) || !(concentrations.back() > 0.0))
        return false;
    // trunc rounds toward zero: 0.5 to 200 has logarithms -0.30 and 2.30, which gives -1 and 3.
    xMax = std::trunc(std::log10(concentrations.back())) + 1.0;
    xMin = std::trunc(std::log10(concentrations.front())) - 1.0;
    return true;
}
