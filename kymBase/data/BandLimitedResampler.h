#pragma once
// A signal taken to another sampling rate without bending it: libsamplerate's best
// sinc converter, which keeps the band below the lower of the two Nyquist
// frequencies and leaves no images of it above. Used where an import must put a
// signal into a block of another rate; a signal at the block's own rate is copied.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CBandLimitedResampler
{
public:
    // How the conversion is named in what an import tells the user.
    static wxString MethodText();

    // Samples of the same span: n samples at inRate cover n / inRate seconds, which
    // hold this many samples at outRate (a count a hair below a whole number, from
    // the rates' rounding, counts as that number).
    static int64_t ConvertedCount(int64_t n, double inRate, double outRate);

    // `count` samples at outRate from the n samples of `in` at inRate: output k lies
    // at time k / outRate as input i lies at i / inRate. The straight line from the
    // first to the last input is taken off before the conversion and put back after,
    // so that the ends do not ring where the signal does not start or end at 0; past
    // the last input the line holds the last value. Rates more than 256 times apart
    // are converted in several passes. False, with the library's reason in `error`,
    // when it refuses.
    static bool Resample(const float* in, size_t n, double inRate, double outRate, size_t count,
                         std::vector<float>& out, wxString& error);
};
