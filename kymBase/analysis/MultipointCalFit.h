#pragma once
// The fits of the multipoint calibration: a table of (current value, calibrated
// value) points and one of six models give the calibration formula in A (C
// locale, six decimals), the equation shown to the user, the correlation and
// the squared-error sum of the formula as written, and the points and curve of
// the XY plot scaled to 0..1. Also the reader of a calibration table in CSV.
//
// A fit that fails gives its code and no formula, so that no formula holding
// "nan" or "inf" is ever stored.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace multipoint_cal
{
// Models in the order of the dialog's model list.
enum Model : int32_t
{
    MODEL_LINE = 0,
    MODEL_POLYNOMIAL = 1,
    MODEL_LOGARITHM = 2,
    MODEL_EXPONENTIAL = 3,
    MODEL_EXPONENTIAL_OFFSET = 4,
    MODEL_INTERPOLATION = 5,
    MODEL_COUNT = 6,
};

// Orders the polynomial model offers.
constexpr int32_t MIN_ORDER = 2;
constexpr int32_t MAX_ORDER = 10;
// Points of the plotted curve.
constexpr int CURVE_POINTS = 100;

using XY = std::pair<double, double>;

struct CFitResult
{
    // 0; vgf::ERR_INSUFFICIENT_DATA with fewer than two points (nothing else
    // set); vgf::ERR_FIT_LOGARITHM for a logarithm of a value not above 0;
    // vgf::ERR_CALIBRATION_FIT when the points give no finite fit or the
    // polynomial's solver gives up. On failure only `code` is meaningful.
    int32_t code = 0;
    int32_t order = 0;                // polynomial order fitted (lowered for short tables)
    std::vector<double> coefficients; // in the order of CCurveFit
    std::string formula;              // in A; empty for the interpolation, which keeps the formula
    std::string equation;             // "y = ..."; empty for the interpolation
    bool hasCorrelation = false;      // not for the polynomial or the interpolation
    double correlation = 0.0;
    bool hasErrorSum = false; // not for the interpolation
    double errorSum = 0.0;
    std::vector<XY> points; // the table's points on the plot
    std::vector<XY> lines;  // interpolation: p0, p1, p1, p2, p2, ...
    std::vector<XY> curve;  // the fitted formula, CURVE_POINTS pairs
};

// Fits `model` (0..5) to the points (x[i], y[i]); `order` is the polynomial's.
CFitResult Fit(int32_t model, const std::vector<double>& x, const std::vector<double>& y, int32_t order);

// The sub-type a model is stored as: 100 + order for the polynomial, else the
// model; and back (a stored value above 100 is the polynomial of that order
// minus 100, anything else the model itself, limited to the list).
int32_t SubTypeOf(int32_t model, int32_t order);
void ModelOf(int32_t subType, int32_t& model, int32_t& order);

// Pairs of numbers read from CSV text: each line split at commas; a line
// counts when its first two fields are numbers in their entirety (leading
// blanks allowed, C locale); further fields are ignored, other lines skipped.
std::vector<XY> ReadCsvTable(const std::string& text);

// A number as a cell shows it: "%f" or "%g", C locale.
std::string FormatFixed(double value);
std::string FormatGeneral(double value);
} // namespace multipoint_cal
