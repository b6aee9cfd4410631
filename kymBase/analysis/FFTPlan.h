#pragma once
// The transform of one power-of-two length, with everything it needs prepared once:
// the twiddle factors of every pass in the order the passes read them, and those of
// the step that completes a real transform. The passes are radix 4 (one radix-2
// pass closes an odd power of two), in the self-sorting order, so no bit-reversal
// pass is needed. Runs with 4-wide vectors where the processor has AVX2 and FMA,
// 2-wide otherwise.
//
// One plan per length serves the whole process (Get): it is built on first use and
// never changes afterwards, so any number of threads may transform with it at once.
// The passes go back and forth through scratch arrays of the calling thread.
#include <cstdint>
#include <vector>

class CFFTPlan
{
public:
    // Smallest length a plan is made for (shorter transforms cost next to nothing).
    static constexpr int32_t MIN_LENGTH = 16;
    // Longest length a plan is made for.
    static constexpr int32_t MAX_LENGTH = int32_t{1} << 30;

    // n: a power of two from MIN_LENGTH to MAX_LENGTH (IsPlanLength).
    explicit CFFTPlan(int32_t n);
    CFFTPlan(const CFFTPlan&) = delete;
    CFFTPlan& operator=(const CFFTPlan&) = delete;

    static bool IsPlanLength(int64_t n);
    // The process's plan of n points (IsPlanLength(n)), built by the first caller;
    // lock-free once built. A plan lives until the process ends.
    static const CFFTPlan& Get(int32_t n);

    int32_t GetLength() const { return m_n; }

    // In place over n points: X[k] = sum x[j] exp(-+2 pi i jk / n), minus sign forward;
    // the inverse is not scaled.
    void Execute(double* re, double* im, bool inverse) const;

    // The forward transform X of 2n real points x[0 .. 2n - 1], its lower half: given
    // the even points in re[0 .. n - 1] and the odd ones in im[0 .. n - 1], afterwards
    // re[k] + i im[k] = scale X[k] for k = 0 .. n (re and im hold n + 1 entries; the
    // entries above n are not touched). The upper half is the mirror image,
    // X[2n - k] = conj X[k].
    void ExecuteRealHalf(double* re, double* im, double scale) const;

private:
    int32_t m_n;
    // Per radix-4 pass (sub-length L, while L > 4): six runs of L / 4 values, the
    // real and imaginary parts of exp(-2 pi i m p / L) for m = 1, 2, 3.
    std::vector<double> m_twiddles;
    // exp(-2 pi i k / 2n), k = 0 .. n / 2, for the real transform's last step.
    std::vector<double> m_realRe, m_realIm;
};
