#pragma once
// A signal taken to another sampling rate without bending it: interpolation by a
// Kaiser-windowed sinc. The band up to PASSBAND of the lower rate's Nyquist
// frequency passes flat within half a step of the signal's resolution (16 bits for
// EDF, 24 for BDF and text), and what lies from that Nyquist frequency up (the
// images an up-conversion makes, the aliases of a down-conversion) is kept below
// half a step. The taps reach (A - 7.95) / (4.57 pi (1 - PASSBAND)) / 2 samples of
// the lower rate either side, A the attenuation in dB: 132 at 16 bits, 199 at 24.
// Used where an import must put a signal into a block of another rate; a signal at
// the block's own rate is copied.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <vector>

class CBandLimitedResampler
{
public:
    // The share of the lower Nyquist frequency that passes flat.
    static constexpr double PASSBAND = 0.95;

    // The conversion from inRate to outRate (samples a second) for a signal of
    // `bits` bits of resolution (8 to 32). Unusable when a rate is not a positive
    // finite number.
    CBandLimitedResampler(double inRate, double outRate, int bits);

    bool IsUsable() const { return m_usable; }
    // The highest frequency that passes flat, Hz.
    double GetPassband() const { return m_passband; }
    // How the conversion is named in what an import tells the user.
    wxString Describe() const;

    // `count` samples at outRate from the n samples of `in`: output k lies at time
    // k / outRate as input i lies at i / inRate. The straight line from the first
    // to the last input is taken off before the conversion and put back after, so
    // that the ends do not ring where the signal does not start or end at 0; past
    // the last input the line holds the last value. False when unusable. The
    // converter is not changed: threads may share it.
    bool Convert(const float* in, size_t n, size_t count, std::vector<float>& out) const;

    // Samples of the same span: n samples at inRate cover n / inRate seconds, which
    // hold this many samples at outRate (a count a hair below a whole number, from
    // the rates' rounding, counts as that number).
    static int64_t ConvertedCount(int64_t n, double inRate, double outRate);

    // `count` samples at outRate from the n samples of `in` at inRate held step by
    // step: output k takes the last input at or before its time (the last input
    // after the end), so that codes keep their values. False when a rate is no rate.
    static bool Hold(const float* in, size_t n, double inRate, double outRate, size_t count, std::vector<float>& out);


private:
    // The taps of one output whose time lies `phase` of an input interval past
    // input sample i: they weigh inputs i - HALF + 1 .. i + HALF.
    const double* Taps(size_t phase) const { return m_bank.data() + phase * m_taps; }

    bool m_usable = false;
    int m_bits = 24;
    double m_in = 0.0, m_out = 0.0;
    double m_passband = 0.0;
    // Output k lies at input time k * m_down / m_up when the ratio is rational
    // (m_up > 0); otherwise at k * m_step.
    int64_t m_up = 0, m_down = 0;
    double m_step = 0.0;
    // m_phases + 1 rows of m_taps taps (a multiple of the vector width): row p for
    // the time p / m_phases of an input interval past the window's centre sample,
    // the last row for a whole interval. With as many phases as m_up every output
    // has its own row; otherwise two neighbouring rows are blended.
    size_t m_taps = 0;
    size_t m_half = 0;
    size_t m_phases = 0;
    bool m_exact_phases = false;
    std::vector<double> m_bank;
};
