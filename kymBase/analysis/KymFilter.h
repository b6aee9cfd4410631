#pragma once
// The digital filter of the base library: a linear-phase FIR filter with an odd number
// of taps, designed by the window method as low-pass, high-pass, band-pass or
// band-stop, or set up as a moving average or a Savitzky-Golay smoother, and applied
// sample by sample or to a whole block. Also the frequency response of a design, the
// window catalogue for a windowed-sinc low-pass, and the mains notch over an array.
//
// Cut-offs are fractions of the Nyquist frequency (2 f / rate): f1 = 0 means no lower
// cut-off, f2 = 1 no upper one. Coefficient c[k] applies to the k-th newest sample.
// The delay line holds every sample twice (at p and p + taps), so that the taps
// entries from p onward are the latest samples, newest first, without wrapping.
//
// Set-up checks what it is given (a record may come from a file): a tap count outside
// 1..MAX_FIR_TAPS, a rate that is not above 0 or a cut-off that is not a number leave
// an empty filter, which passes samples through unchanged.
#include <cstdint>
#include <vector>

#include "foundation/SampleStore.h"

class CCompChannelSettings;

class CKymFilter
{
public:
    // Longest filter accepted from any set-up.
    static constexpr int32_t MAX_FIR_TAPS = 1 << 20;
    // Highest polynomial order of the Savitzky-Golay smoother.
    static constexpr int MAX_SAVGOL_ORDER = 6;
    // Largest frequency-response size (points of the transform).
    static constexpr int32_t MAX_RESPONSE_SIZE = 1 << 24;

    // Filter kinds.
    enum { KIND_LOW_PASS = 0, KIND_HIGH_PASS = 1, KIND_BAND_PASS = 2, KIND_BAND_STOP = 3 };
    // Window types of the window design (as the filter setup dialog numbers them).
    enum
    {
        WINDOW_HAMMING = 0,
        WINDOW_RECTANGULAR = 1,
        WINDOW_BARTLETT = 2,
        WINDOW_HANNING = 3,
        WINDOW_BLACKMAN = 4,
        WINDOW_BLACKMAN_HARRIS = 5,
        WINDOW_RAISED_COSINE_LOW_PASS = 15
    };

    CKymFilter(); // empty: no taps; filters nothing until it is set up
    // A moving average of taps (made odd) samples.
    explicit CKymFilter(int taps);
    // SetupFromSettings on a copy of the record (the record itself keeps its tap count).
    explicit CKymFilter(const CCompChannelSettings& settings);
    virtual ~CKymFilter();
    CKymFilter(const CKymFilter&) = default;
    CKymFilter& operator=(const CKymFilter&) = default;

    // Re-initialises as the moving average of the tap-count constructor.
    bool InitDelayLines(int taps);
    // Function type 8 (smoothing): window type param4 0 gives a moving average of param3
    // taps, k >= 1 Savitzky-Golay coefficients of derivative order k - 1 and polynomial
    // order param1. Any other function type: the window design with f2 = 2 param1 / rate
    // and f1 = 2 param2 / rate, window type param4, and param3 taps, raised in the record
    // to the least count max(rate / param1 + 1, rate / param2 + 1) (truncated; a zero
    // cut-off contributes nothing). False (empty filter) for a record out of range.
    bool SetupFromSettings(CCompChannelSettings& settings);
    // Window type `window`, taps made odd, f1 = 2 fLow / rate, f2 = 2 fHigh / rate, then
    // ComputeCoefficients. False (empty filter) for arguments out of range.
    bool DesignFIR(float rate, float fLow, float fHigh, int taps, int window);
    // The window design from the tap count, f1, f2 and the window type (see the .cpp).
    void ComputeCoefficients();

    // One sample through the filter. Until more than taps/2 samples have been seen the
    // input comes back unchanged; then the output of the kind, taps/2 samples late.
    // Without a set-up the input comes back unchanged.
    double FilterSample(double x);
    // The centre sample less the low-pass at f1; 0 until more than taps samples have
    // been seen (and without a set-up).
    double FilterHighPass(double x);
    // Filters count samples of source into output, delay-compensated: output[i] is the
    // filter's output centred on source[i]; output[0] and the last taps/2 outputs are 0.
    // The output is extended with zeros to count samples when shorter; count is limited
    // to the source's size. The delay line continues from its state.
    void FilterBlock(const CSampleStore& source, CSampleStore& output, int count);
    // The same on arrays of count samples; the last taps/2 outputs come from feeding the
    // end of the source again in reverse order (the end reflected).
    void FilterArray(const float* source, float* output, int count);
    // Window type 1, quadratic Savitzky-Golay smoothing coefficients over taps (made odd).
    bool SetupSmoothing(int taps);
    // Notches at frequency and 3 x frequency (and, with `second`, at 2 x frequency in a
    // second pass over the output), designed as the hardware channel's second-order notch.
    static void NotchMains(const float* source, float* output, int count, int rate, int frequency,
                           bool second);

    // The response of the response coefficients in display units: 0.9 for 0 dB, 0 for
    // -90 dB, out[0] = 0. size below the tap count (or negative) becomes 1024, doubled
    // until it reaches the tap count. Returns size / 2 (the points of out), or -1 for a
    // size that is not a power of two or above MAX_RESPONSE_SIZE.
    int GetFrequencyResponse(std::vector<float>& out, int size);
    // In-place forward transform of size complex values (interleaved re, im); -1 when
    // size is not a power of two.
    static int Radix2Transform(double* data, int size);

    // Savitzky-Golay coefficients of a least-squares polynomial of order m over np points,
    // derivative order ld, into A (A[0] for the leftmost point), in single precision and
    // with no factor for the derivative order or the sampling interval. Arguments out of
    // range print "\n Bad args in savgol.\n" and leave A unchanged.
    void SavitzkyGolay(int np, int ld, int m);
    // Crout's LU decomposition with implicit partial pivoting (single precision), in
    // place; `singular` is set (and nothing more done) for a row without an element of
    // magnitude 1e-12 or more.
    static void LuDecompose(float a[][MAX_SAVGOL_ORDER + 1], int size, int* index, float& parity,
                            bool& singular);
    static void LuSolve(const float a[][MAX_SAVGOL_ORDER + 1], int size, const int* index, float* b);

    // Windowed-sinc low-pass at fc (fraction of Nyquist) into out (taps entries), windowed
    // by the catalogue window of the filter's window type (exponent b), normalised.
    void DesignWindowedSinc(std::vector<double>& out, float fc, double b);
    // Multiplies the first N coefficients by the catalogue window of `kind`, tapered over
    // the fraction a of them, with exponent b (kind 6); kinds above 11 change nothing.
    static void ApplyWindow(std::vector<double>& coefficients, int N, int kind, double a, double b,
                            bool normalise);
    static double BesselI0(double x);
    static double Sinc(double x);
    static float MinFloat(float a, float b);

    bool IsDesigned() const { return m_taps > 0; }
    int32_t GetTapCount() const { return m_taps; }
    int32_t GetKind() const { return m_kind; }
    int32_t GetWindowType() const { return m_windowType; }
    float GetLowCutoff() const { return m_f1; }
    float GetHighCutoff() const { return m_f2; }
    const std::vector<double>& GetCoefficients() const { return m_a; }
    const std::vector<double>& GetLowCutCoefficients() const { return m_b; }
    const std::vector<double>& GetResponseCoefficients() const { return m_c; }

private:
    // Sizes the coefficient sets and the delay line for taps (made odd) and clears them;
    // false (empty filter) for a count outside 1..MAX_FIR_TAPS.
    bool Size(int taps);
    void Clear();
    // Pushes x, computes a (and b when the kind needs it) over the line.
    void Push(double x, double& a, double& b);
    double Output(double centre, double a, double b) const;
    // The delay-compensated pass of FilterBlock and FilterArray over count samples.
    template <class Source, class Destination>
    void FilterRun(const Source& source, Destination& output, size_t count);
    void Advance();

    std::vector<double> m_a;     // low-pass at f2 (or the smoother)
    std::vector<double> m_b;     // low-pass at f1
    std::vector<double> m_c;     // impulse response of the designed kind
    int32_t m_taps = 0;
    std::vector<double> m_line;  // 2 x taps
    int32_t m_p = 0;
    float m_f1 = 0.0f;
    float m_f2 = 1.0f;
    int32_t m_windowType = WINDOW_HAMMING;
    int32_t m_sampleCount = 0;
    int32_t m_kind = KIND_LOW_PASS;
};
