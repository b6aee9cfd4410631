#pragma once
// The transform of one power-of-two length, with everything it needs prepared once:
// the twiddle factors of every pass in the order the passes read them, and a
// scratch pair of arrays. The passes are radix 4 (one radix-2 pass closes an odd
// power of two), in the self-sorting order, so no bit-reversal pass is needed.
// Runs with 4-wide vectors where the processor has AVX2 and FMA, 2-wide otherwise.
//
// A plan is built once per length and reused; Execute allocates nothing. One thread
// uses one plan at a time (the scratch arrays are the plan's own).
#include <cstdint>
#include <vector>

class CFFTPlan
{
public:
    // Smallest length a plan is made for (shorter transforms cost next to nothing).
    static constexpr int32_t MIN_LENGTH = 16;

    // n: a power of two of at least MIN_LENGTH (IsPlanLength).
    explicit CFFTPlan(int32_t n);

    static bool IsPlanLength(int64_t n);
    int32_t GetLength() const { return m_n; }

    // In place over n points: X[k] = sum x[j] exp(-+2 pi i jk / n), minus sign forward;
    // the inverse is not scaled.
    void Execute(double* re, double* im, bool inverse);

    // The forward transform of 2n real points x[0 .. 2n - 1], unscaled: re[k] + i im[k]
    // = X[k] for k = 0 .. 2n - 1 (the upper half the mirror image of the lower).
    // x may be re itself; re and im hold 2n entries.
    void ExecuteReal(const double* x, double* re, double* im);

private:
    int32_t m_n;
    // Per radix-4 pass (sub-length L, while L > 4): six runs of L / 4 values, the
    // real and imaginary parts of exp(-2 pi i m p / L) for m = 1, 2, 3.
    std::vector<double> m_twiddles;
    // exp(-2 pi i k / 2n), k = 0 .. n - 1, for the real transform's last step.
    std::vector<double> m_realRe, m_realIm;
    std::vector<double> m_scratchRe, m_scratchIm;
};
