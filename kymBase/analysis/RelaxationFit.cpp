/*
 * Fits one model per time constant to the stored points and turns each fit's second coefficient
 * into a constant; the three results are independent, so one failing leaves the others standing.
 */
#include "analysis/RelaxationFit.h"

#include "analysis/CurveFit.h"
#include "foundation/ResultCodes.h"

namespace
{
// -1 / (second coefficient) of a successful fit with at least `needed` coefficients.
double TimeConstantOf(int32_t model, const std::vector<double>& x, const std::vector<double>& y, size_t needed)
{
    CCurveFit fit;
    double correlation = 0.0, residual = 0.0, tau = CRelaxationFit::NOT_FITTED;
    std::vector<double> coefficients;
    if (fit.Fit(model, x, y, correlation, residual, coefficients) != vgf::RESULT_OK || coefficients.size() < needed)
        return CRelaxationFit::NOT_FITTED;
    // A second coefficient of -20 per second gives a time constant of 0.05 s.
    return CCurveFit::TimeConstant(coefficients, tau) ? tau : CRelaxationFit::NOT_FITTED;
}
} // namespace

void CRelaxationFit::Fit(double& weiss, double& logistic, double& glantz) const
{
    weiss = TimeConstantOf(CURVE_FIT_EXPONENTIAL, m_times, m_pressures, 2);
    // Three coefficients are needed here because the offset is fitted too.
    logistic = TimeConstantOf(CURVE_FIT_EXPONENTIAL_OFFSET, m_times, m_pressures, 3);
    glantz = TimeConstantOf(CURVE_FIT_LINE, m_pressures, m_slopes, 2);
}
