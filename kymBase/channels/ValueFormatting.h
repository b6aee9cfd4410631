#pragma once
// Short texts of numbers for time labels and cursor readouts, the colour scale of the
// head maps, and small signal routines that channel functions and analyses share.
#include <wx/colour.h>
#include <wx/datetime.h>
#include <wx/string.h>

#include <span>
#include <vector>

// Time display modes of the readouts and labels.
constexpr int TIME_MODE_FILE = 0;  // seconds since the recording's start
constexpr int TIME_MODE_BLOCK = 1; // seconds since the block's start
constexpr int TIME_MODE_DAY = 2;   // clock time

// A time as text. With a valid start and TIME_MODE_DAY: the local clock time of
// start + seconds ("%X", whole seconds). Otherwise the seconds as a duration:
// "0" below 10 microseconds, milliseconds below 1 s, minutes:seconds above 60 s,
// hours:minutes:seconds above an hour, else seconds with the decimals given
// (below 1: three significant digits). Numbers are formatted in the C locale.
wxString FormatTimeValue(double seconds, const wxDateTime& start, int timeMode, int decimals);

// A number with an SI prefix for axis labels: M above a million, K above a thousand,
// m below 0.001, u below 0.000001 (0 stays "0"); "%g", or "%.2g" when that is longer
// than five characters (1500 gives 1.5K, 0.0005 gives 0.5m, 123456 gives 1.2e+02K).
wxString FormatWithSIPrefix(double value);

// A formatted number without the sign of a value that rounded to zero: "-0.000"
// (a tiny negative value at three decimals) reads "0.000"; other texts are kept.
wxString WithoutNegativeZero(const wxString& number);

// The head-map colour of a value between 0 (blue) and the maximum (red), through
// cyan, green and yellow; values outside are clamped, opaque. A value without a
// place on the scale (a NaN, or 0 of a maximum of 0) is blue.
wxColour MakeHeatColour(float value, float maximum);

// Replaces each sample by the mean of the `window` entry samples centred on it:
// output p (from window / 2 to n - window + window / 2 - 1) is the mean of the entry
// samples p - window / 2 + 1 to p - window / 2 + window. The outputs before that range
// take the first mean and those after it the last. The sums always divide by the
// window, also when there are fewer samples. Nothing happens for a window below 1.
// One pass with a running sum; it keeps at most `window` entry samples aside.
void CentredMovingAverage(std::span<float> samples, int window);

// erf(x) by the rational approximation of Abramowitz and Stegun 7.1.26.
double ErrorFunction(double x);

// The downward zero crossings of `samples` that are preceded by an excursion to
// |hysteresis| or above and followed by one below -|hysteresis|: each entry is the
// index of the first negative sample of the crossing. NaN samples take part in no
// excursion. `crossings` is cleared first.
void FindFallingZeroCrossings(std::span<const float> samples, float hysteresis, std::vector<int>& crossings);
