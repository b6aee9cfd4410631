#include "analysis/NonlinearLeastSquares.h"

#include "foundation/ResultCodes.h"

#include <cminpack.h>

#include <algorithm>
#include <cmath>

namespace {

struct CCallContext
{
    const CNonlinearLeastSquares::ResidualFunction* residuals = nullptr;
};

// Stops the minimiser (a negative flag) when the residuals cannot be had or
// are not finite: MINPACK has no way of stepping around them.
int Evaluate(void* p, int m, int n, const double* x, double* fvec, int /*iflag*/)
{
    const auto& context = *static_cast<const CCallContext*>(p);
    if (!(*context.residuals)(std::span<const double>(x, static_cast<size_t>(n)),
                              std::span<double>(fvec, static_cast<size_t>(m))))
        return -1;
    for (int i = 0; i < m; ++i)
        if (!std::isfinite(fvec[i]))
            return -1;
    return 0;
}

bool Converged(int info)
{
    return (info >= 1 && info <= 4) || (info >= 6 && info <= 8);
}

} // namespace

int32_t CNonlinearLeastSquares::Minimise(int32_t m, std::vector<double>& parameters,
                                         const ResidualFunction& residuals, CLeastSquaresReport* report) const
{
    CLeastSquaresReport local;
    CLeastSquaresReport& out = report ? *report : local;
    out = {};
    const int32_t n = static_cast<int32_t>(std::min<size_t>(parameters.size(), INT32_MAX));
    if (n < 1 || m < n)
        return vgf::ERR_INSUFFICIENT_DATA;
    if (n > MAX_PARAMETERS || static_cast<size_t>(m) > MAX_JACOBIAN_VALUES / static_cast<size_t>(n) || !residuals ||
        !std::all_of(parameters.begin(), parameters.end(), [](double v) { return std::isfinite(v); }))
        return vgf::ERR_CALIBRATION_FIT;

    const std::vector<double> start = parameters;
    std::vector<double> x = parameters;
    std::vector<double> fvec(m), diag(n), fjac(static_cast<size_t>(m) * n), qtf(n);
    std::vector<double> wa1(n), wa2(n), wa3(n), wa4(m);
    std::vector<int> ipvt(n);
    int nfev = 0;
    CCallContext context{&residuals};
    const int maxfev = m_control.patience * (n + 1);
    const int mode = 1; // variables scaled internally
    const int info = lmdif(Evaluate, &context, m, n, x.data(), fvec.data(), m_control.ftol, m_control.xtol,
                           m_control.gtol, maxfev, m_control.epsfcn, diag.data(), mode, m_control.factor, 0, &nfev,
                           fjac.data(), m, ipvt.data(), qtf.data(), wa1.data(), wa2.data(), wa3.data(), wa4.data());
    out.status = info < 0 ? -1 : info;
    out.evaluations = nfev;

    const bool finiteParameters = std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
    double sum = 0.0;
    for (double r : fvec)
        sum += r * r;
    // fvec belongs to the returned parameters only when the run ended normally.
    const bool finiteSum = info >= 0 && std::isfinite(sum);
    if (finiteParameters && finiteSum && (Converged(info) || info == 5))
    {
        parameters = x;
        out.residualSum = sum;
        return Converged(info) ? 0 : vgf::ERR_CALIBRATION_FIT;
    }
    parameters = start;
    return vgf::ERR_CALIBRATION_FIT;
}

int32_t CNonlinearLeastSquares::FitCurve(const std::vector<double>& x, const std::vector<double>& y,
                                         std::vector<double>& parameters, const CurveModel& model,
                                         CLeastSquaresReport* report) const
{
    const size_t points = std::min({x.size(), y.size(), static_cast<size_t>(INT32_MAX)});
    if (!model)
        return vgf::ERR_CALIBRATION_FIT;
    return Minimise(
        static_cast<int32_t>(points), parameters,
        [&](std::span<const double> p, std::span<double> r) {
            for (size_t i = 0; i < points; ++i)
                r[i] = y[i] - model(x[i], p);
            return true;
        },
        report);
}
