#pragma once
// The discrete Fourier transform of the base library: Singleton's mixed-radix FFT,
// in place over separate arrays of real and imaginary parts, for any length whose
// odd prime factors are at most 23 and whose square-free factors multiply to at most
// 210 (1024, 1600 and 65536 points all qualify; 330 = 2·3·5·11 does not). Lengths
// outside that range are refused with a result code before any element is touched.
//
// Besides the transform: the scaled forward transform most callers use (every bin
// times 2/n, the DC bin included), band sums of power, accumulation of spectra, the
// step that completes a real transform of 2n points, and three block-wise spectral
// measures over sliding Blackman windows for the computed channels.
//
// Power-of-two lengths from 16 points take the planned radix-4 passes of CFFTPlan,
// whose plans the whole process shares: only the first transform of a length in the
// process builds its plan, and threads may transform at once. One instance holds the
// working state of a transform of any other length, so one thread uses one instance
// at a time.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/SampleStore.h"

class CCompChannelSettings;

class CKymFFT
{
public:
    // Largest odd factor and largest product of square-free factors handled.
    static constexpr int32_t MAX_ODD_FACTOR = 23;
    static constexpr int32_t MAX_SQUARE_FREE_PRODUCT = 210;
    // Longest list of factors one length can give (int32 lengths need fewer).
    static constexpr int32_t MAX_FACTORS = 40;

    CKymFFT();
    virtual ~CKymFFT();
    CKymFFT(const CKymFFT&);
    CKymFFT& operator=(const CKymFFT&);

    // Transform of the n-point dimension of a multivariate array of ntot complex values
    // (re[j], im[j]); the dimension's elements lie nspan / n apart, and |isn| apart in
    // memory. isn < 0: forward, X[k] = sum x[j] exp(-2 pi i jk / n); isn > 0: inverse
    // without scaling. 0, or vgf::ERR_INVALID_POINT_COUNT (arrays untouched) for n
    // below 2, an odd factor above 23, a square-free product above 210 (with the
    // message "product of square free factors exceeds allowed limit"), isn 0, or
    // spans that do not nest (nspan a multiple of n, ntot a multiple of nspan).
    int32_t Transform(double* re, double* im, int ntot, int n, int nspan, int isn);
    // Forward transform of n points, then every bin times 2 / n. Same results as Transform.
    int32_t ForwardTransform(double* re, double* im, int n);
    // ForwardTransform of n real points given in re (im is only written): the same bins,
    // all n of them, through a transform of n / 2 points where n / 2 has a plan.
    int32_t ForwardRealTransform(double* re, double* im, int n);
    // Forward transform (unscaled); bins lo..hi (clamped to 0..n-1) scaled by 2 / n
    // and their powers re² + im² summed. -1 when the length is refused.
    double SumPower(double* re, double* im, int n, int lo, int hi);
    // Scaled forward transform, then acc[k] += power (or magnitude) of bin k, k < n.
    int32_t AccumulateSpectrum(double* acc, double* re, double* im, int n, bool power);
    // isn < 0 completes the transform of 2n real points packed as n complex points
    // x[2j] + i x[2j+1] and already transformed forward: afterwards re[k] + i im[k]
    // = 2 X[k] for k = 0..n. isn > 0 is the first step back: from X[0..n] it forms the
    // packed points' transform, twice over, so that an inverse Transform then gives 2n
    // times the packed points. Both arrays hold n + 1 entries. 0, or
    // vgf::ERR_INVALID_POINT_COUNT for n below 1 or isn 0.
    int32_t SplitRealTransform(double* re, double* im, int n, int isn);

    // True when Transform accepts n points.
    static bool IsTransformLength(int n);
    // The Blackman window over n points with denominator n (not n - 1):
    // w[i] = 0.42 - 0.5 cos(2 pi i / n) + 0.08 cos(4 pi i / n), i = 0 .. n - 1.
    static void BlackmanWindow(double* w, int n);

    // Spectral measures over windows of b samples with hops of b / 5 samples, each
    // window weighted by a Blackman window (denominator b) and transformed with
    // ForwardTransform; the value of a window is held on the output for one hop and
    // the output after the last window holds the last value (0 when none fitted).
    // count is clamped to the sizes of source and output. 0 also when the window is
    // below 8 samples (output untouched); vgf::ERR_INVALID_POINT_COUNT (output
    // untouched) for a window length the transform refuses.
    //
    // Window = rate x param1 / 1000; the measure of sub_fn_type 5 to 10 (mean, median
    // or peak frequency, total or mean power, band ratio of the extra parameters, which
    // become 10, rate/4, rate/4, rate/2 when fewer than 4); the output then smoothed
    // by a centred moving average of param2 samples when param2 > 1.
    int32_t CalculateSpectralParameter(const CSampleStore& source, CSampleStore& output, int count,
                                       CCompChannelSettings& settings);
    // Window = param3; power between param2 Hz (low edge) and param1 Hz (high edge).
    int32_t CalculateBandPower(const CSampleStore& source, CSampleStore& output, int count,
                               const CCompChannelSettings& settings);
    // Window = param3; summed power of param1 numerator bands over that of param2
    // denominator bands, band edges (Hz) in the extra parameters.
    int32_t CalculateBandRatio(const CSampleStore& source, CSampleStore& output, int count,
                               const CCompChannelSettings& settings);

private:
    enum class EFactoring
    {
        Done,
        OutOfRange,         // an odd factor above 23, or too many factors
        SquareFreeTooLarge  // square-free factors multiplying to more than 210
    };
    // Factors n into m_factors (square factors, square-free ones, squares mirrored).
    EFactoring Factor(int n);
    void Permute(double* re, double* im, int n, int ntot);
    void ReverseSquareDigits(double* re, double* im, int n) const;
    // The passes of one factor; true when that was the last factor.
    bool PassOfTwo(double* re, double* im);
    bool PassOfFour(double* re, double* im);
    void PassOfThree(double* re, double* im);
    void PassOfFive(double* re, double* im);
    void PassOfOddFactor(double* re, double* im, int factor);
    void Rotate(double* re, double* im);

    // The working state of one transform, rebuilt by every Transform call.
    int32_t m_isn = 0;
    int32_t m_inc = 0;
    int32_t m_nt = 0;
    int32_t m_ks = 0;
    int32_t m_kspan = 0;
    int32_t m_kspnn = 0;
    int32_t m_nn = 0;
    int32_t m_jc = 0;
    int32_t m_m = 0;  // number of factors
    int32_t m_kt = 0; // number of square factors
    int32_t m_i = 0;  // the factor being processed (1-based)
    int32_t m_kk = 0;
    int32_t m_jf = 0; // the odd factor of the current rotation table
    double m_c72 = 0.0, m_s72 = 0.0, m_s120 = 0.0, m_rad = 0.0, m_radf = 0.0;
    double m_cd = 0.0, m_sd = 0.0;
    // 1-based work arrays, as the algorithm counts.
    int32_t m_factors[MAX_FACTORS + 2] = {};
    int32_t m_perm[MAX_SQUARE_FREE_PRODUCT + 1] = {};
    double m_at[MAX_ODD_FACTOR + 1] = {};
    double m_bt[MAX_ODD_FACTOR + 1] = {};
    double m_ck[MAX_ODD_FACTOR + 1] = {};
    double m_sk[MAX_ODD_FACTOR + 1] = {};
};
