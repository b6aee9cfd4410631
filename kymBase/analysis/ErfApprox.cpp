/*
 * Evaluates the polynomial on |x| and restores the sign last, which keeps the result odd.
 */
#include "analysis/ErfApprox.h"

#include <cmath>

double ErfApprox(double x)
{
    const double a = std::fabs(x);
    const double t = 1.0 / (1.0 + 0.3275911 * a);
    const double poly =
        t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + t * 1.061405429))));
    const double y = 1.0 - poly * std::exp(-a * a);
    // The coefficients sum to 0.999999999, so y would be about 1e-9 here.
    if (x == 0.0)
        return 0.0; // sign(0) is 0
    return x < 0.0 ? -y : y;
}
