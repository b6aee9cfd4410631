#pragma once
// The arithmetic of vessel normalisation in a wire myograph: from micrometer
// readings and passive forces (the first point is the reference), the internal
// circumference and wall tension of each stretch step, the pressure of each step
// (Laplace), an exponential fit of tension against circumference, the
// circumference at which the fit meets the isobar of the target pressure (IC100),
// a set fraction of it (IC1) and the micrometer reading that gives IC1.
//
// Single-precision steps (differences, stored circumferences and tensions, the
// logarithms) are kept where the stored lists are 32-bit, so the numbers match
// what the user has always been shown. The fitted curve is evaluated through the
// formula evaluator from its printed text, as the equation shows it.
#include <wx/string.h>

#include <vector>

struct SNormalizationInput
{
    std::vector<float> micrometer;   // X, micrometres; [0] is the reference
    std::vector<float> force;        // F, millinewtons; same length as micrometer
    double target_pressure = 13.3;   // used as entered, no unit conversion
    int ratio = 90;                  // L1/L100 in percent
    int wire_diameter = 40;          // microns
    double tissue_length = 1.0;
};

// A point of a graph series as a fraction of the plotted area (0..1, y up).
struct SNormalizationPoint
{
    double x = 0.0;
    double y = 0.0;
};

struct SNormalizationFit
{
    enum EError
    {
        FIT_OK = 0,
        FIT_TOO_FEW_POINTS,        // fewer than two points after the reference
        FIT_NO_TISSUE_LENGTH,      // tissue length 0 or below: tension has no value
        FIT_NOT_POSITIVE_TENSION,  // a force not above the reference force
        FIT_EQUAL_CIRCUMFERENCES,  // all stretch steps at one micrometer reading
        FIT_NO_FORMULA,            // a or b not finite: the formula text does not compile
        FIT_RANGE_TOO_WIDE,        // circumferences too far apart to scan by whole microns
    };
    EError error = FIT_OK;
    double a = 0.0, b = 0.0;                 // tension = a * exp(b * IC)
    wxString formula;                        // "%f*exp(%f*A)" in the C locale
    double top = 0.0, bottom = 0.0;          // tension axis
    double xlo = 0.0, xhi = 0.0;             // circumference axis
    int ic100 = 0;
    double ic1 = 0.0;
    int micrometer = 0;                      // micrometer reading for IC1
    std::vector<SNormalizationPoint> points, markers, isobar, curve;
};

namespace VesselNormalization
{
// Pressure of each row (row 0 included), NaN where it has no finite value
// (tissue length 0, a circumference of 0).
std::vector<double> Pressures(const SNormalizationInput& input);

SNormalizationFit Fit(const SNormalizationInput& input);

// What the user is told for a failed fit (translated); empty for FIT_OK.
wxString ErrorText(SNormalizationFit::EError error);
}
