#pragma once
// The error function by the rational approximation of Abramowitz and Stegun 7.1.26
// (absolute error below 1.5e-7): smooth steps such as the cycle envelope use it.

// erf(x); odd in x, 0 at 0, tends to +-1; a NaN gives NaN.
double ErfApprox(double x);
