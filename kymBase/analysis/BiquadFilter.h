#pragma once
// Two cascaded second-order sections: a fourth-order Bessel low-pass or
// high-pass (bilinear transform, pre-warped), or a one- or two-frequency notch.
// Runs once per raw sample on the acquisition thread: no allocation after design.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

// The NaN hold's value, opaque to if-conversion so that the hold stays a branch:
// prediction takes a branch off the chain from one output to the next, where a
// select (the compilers' choice) adds its latency to every step of the recursion.
inline double BiquadHoldOnNaN(double previous)
{
#if defined(__GNUC__)
    asm volatile("" : "+m"(previous));
#endif
    return previous;
}

class CBiquadFilter
{
public:
    CBiquadFilter();   // pass-through
    ~CBiquadFilter();
    CBiquadFilter(const CBiquadFilter&) = default;
    CBiquadFilter& operator=(const CBiquadFilter&) = default;

    // Back to pass-through; the rate stays and the priming buffer keeps its capacity.
    void Reset(double ignored = 0.0);
    // kind 0 low-pass, 1 high-pass; priming 1 gives a primed high-pass.
    // fraction = cut-off / rate; above 0.264 (or not positive) the filter stays pass-through.
    bool Design(double fraction, double rate, int kind, int priming);
    // Notch at fraction1 of the rate, and a second one at fraction2 when 0 < fraction2 < 0.5.
    bool DesignNotch(double fraction1, double fraction2);

    double Filter(double x)         // first sample seeds the state; NaN holds the last output
    {
        // A pass-through returns a finite, non-zero x unchanged once the state it
        // reads is finite: skip the arithmetic but keep the state it would leave.
        if (m_passThrough && m_finiteRun >= 2 && PassesUnchanged(x))
        {
            ShiftInAll(x);
            return x;
        }
        if (m_count == 0 || m_passThrough) [[unlikely]]
            return FilterStep(x);
        return Step(x, true);
    }
    double FilterPrimed(double x);  // collects N samples first (0 returned), then primes
    // Filter over n values in place: the same outputs and the same state after.
    void FilterRun(double* values, size_t n);
    // For a caller that knows a run of at least three values to be finite and
    // non-zero, ending in a, b, c: a pass-through whose state is finite returns such
    // a run unchanged; then its state takes a, b, c and the answer is true. False
    // (nothing changed) for another filter or state: the run must be filtered.
    bool TakeUnchangedRun(double a, double b, double c)
    {
        if (!m_passThrough || m_finiteRun < 2)
            return false;
        ShiftInAll(a);
        ShiftInAll(b);
        ShiftInAll(c);
        return true;
    }

    double GetRate() const { return m_rate; }
    int32_t GetPrimingLength() const { return m_primingLength; }
    bool IsPassThrough() const;

private:
    struct Section
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    };
    static void SetLowPassSection(Section& s, double t, double kFactor, double tFactor);

    // One step of one section (in, out: [n-2], [n-1], [n]); with nanHold a NaN
    // output keeps the previous one. Inline: it runs for every raw sample.
    static double StepSection(const Section& s, double* in, double* out, double x, bool nanHold)
    {
        in[0] = in[1];
        in[1] = in[2];
        in[2] = x;
        out[0] = out[1];
        out[1] = out[2];
        double y = s.b0 * x + s.b1 * in[1] + s.b2 * in[0] + s.a1 * out[1] + s.a2 * out[0];
        if (nanHold && std::isnan(y)) [[unlikely]]
            y = BiquadHoldOnNaN(out[1]);
        out[2] = y;
        return y;
    }
    double Step(double x, bool nanHold)
    {
        return StepSection(m_s2, m_q, m_r, StepSection(m_s1, m_x, m_p, x, nanHold), nanHold);
    }
    void SetState(double v);
    // Filter's rare steps: the first (seeding the state) and the pass-through's.
    double FilterStep(double x);
    void UpdatePassThrough();
    static void ShiftIn(double* v, double x)
    {
        v[0] = v[1];
        v[1] = v[2];
        v[2] = x;
    }
    void ShiftInAll(double x)
    {
        ShiftIn(m_x, x);
        ShiftIn(m_p, x);
        ShiftIn(m_q, x);
        ShiftIn(m_r, x);
    }
    // Finite and non-zero: what a pass-through with a finite state returns unchanged.
    static bool PassesUnchanged(double x)
    {
        const double magnitude = x < 0.0 ? -x : x;
        return magnitude > 0.0 && magnitude <= DBL_MAX;
    }

    double m_rate = 0.0;
    int32_t m_primingLength = -1; // N; -1 = no priming
    Section m_s1, m_s2;
    double m_x[3] = {0, 0, 0};    // x[n-2], x[n-1], x[n]
    double m_p[3] = {0, 0, 0};
    double m_q[3] = {0, 0, 0};
    double m_r[3] = {0, 0, 0};
    int32_t m_count = 0;
    // Both sections are the identity; and how many steps in a row left only finite
    // values in the state (the fast path of Filter needs the last two).
    bool m_passThrough = true;
    int32_t m_finiteRun = 0;
    std::vector<double> m_priming;
};
