#pragma once
// Non-linear least squares for the fits that have no closed form (the
// dose-response curve, a pressure-volume relation with an offset): MINPACK's
// Levenberg-Marquardt method with a forward-difference Jacobian (cminpack's
// lmdif), variables scaled internally, an initial step bound of 100 and at most
// 100 (n + 1) evaluations for n parameters. The tolerances default to 30 times
// the machine epsilon, as the analyses fit.
#include <cfloat>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

struct CLeastSquaresControl
{
    static constexpr double DEFAULT_TOLERANCE = 30 * DBL_EPSILON; // 6.661338147750939e-15

    double ftol = DEFAULT_TOLERANCE;   // relative reduction of the sum of squares
    double xtol = DEFAULT_TOLERANCE;   // relative change of the parameters
    double gtol = DEFAULT_TOLERANCE;   // orthogonality of residuals and Jacobian columns
    double epsfcn = DEFAULT_TOLERANCE; // relative step of the difference Jacobian
    double factor = 100.0;             // initial step bound
    int32_t patience = 100;            // evaluations allowed per (parameter count + 1)
};

struct CLeastSquaresReport
{
    // MINPACK's termination: 1 to 4 converged by ftol, xtol, both or gtol; 6 to 8
    // no further progress possible at these tolerances (also converged); 5 the
    // evaluation limit was reached; 0 improper input; -1 the residuals were not
    // finite or the residual function gave up.
    int32_t status = 0;
    int32_t evaluations = 0;
    double residualSum = 0.0; // sum of squared residuals at the parameters returned
};

class CNonlinearLeastSquares
{
public:
    // Most parameters and largest Jacobian (points times parameters) taken.
    static constexpr int32_t MAX_PARAMETERS = 64;
    static constexpr size_t MAX_JACOBIAN_VALUES = size_t{16} * 1024 * 1024;

    // Fills the m residuals at the parameters; false abandons the fit.
    using ResidualFunction = std::function<bool(std::span<const double> parameters, std::span<double> residuals)>;
    // The model's value at x for the parameters.
    using CurveModel = std::function<double(double x, std::span<const double> parameters)>;

    CNonlinearLeastSquares() = default;
    explicit CNonlinearLeastSquares(const CLeastSquaresControl& control) : m_control(control) {}
    virtual ~CNonlinearLeastSquares() = default;

    // Minimises the sum of squares of m residuals over the parameters, starting
    // from their values. Codes: 0 converged; 20 fewer residuals than parameters
    // or no parameter (nothing changed); 74 no fit: improper input, the
    // evaluation limit, residuals that are not finite, or counts beyond the
    // bounds above. After 74 the parameters hold the last finite iterate
    // (evaluation limit) or their starting values (anything else).
    int32_t Minimise(int32_t m, std::vector<double>& parameters, const ResidualFunction& residuals,
                     CLeastSquaresReport* report = nullptr) const;

    // Fits y = model(x, parameters) to the first min(x.size(), y.size()) points.
    int32_t FitCurve(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& parameters,
                     const CurveModel& model, CLeastSquaresReport* report = nullptr) const;

    const CLeastSquaresControl& GetControl() const { return m_control; }

private:
    CLeastSquaresControl m_control;
};
