#include "analysis/FFTPlan.h"

#include "foundation/CpuFeatures.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

// The vector arithmetic uses the compiler's vector extensions; the 4-wide kernel is
// compiled for AVX2 and FMA and chosen at run time, the 2-wide one runs anywhere.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"

namespace
{
typedef double FftV2 __attribute__((vector_size(16)));
typedef double FftV4 __attribute__((vector_size(32)));
typedef long long FftI2 __attribute__((vector_size(16)));
typedef long long FftI4 __attribute__((vector_size(32)));

#define FFT_INLINE inline __attribute__((always_inline))

// Lanes of a followed by b (0 .. W - 1 are a's); GCC and clang name the builtin
// differently (the libFuzzer build uses clang). Macros, as the lanes must be constants.
#if defined(__clang__)
#define FFT_SHUFFLE2(a, b, i, j) __builtin_shufflevector(a, b, i, j)
#define FFT_SHUFFLE4(a, b, i, j, k, l) __builtin_shufflevector(a, b, i, j, k, l)
#else
#define FFT_SHUFFLE2(a, b, i, j) __builtin_shuffle(a, b, FftI2{i, j})
#define FFT_SHUFFLE4(a, b, i, j, k, l) __builtin_shuffle(a, b, FftI4{i, j, k, l})
#endif
// The lanes of v in reverse order.
#define FFT_REVERSED2(v) FFT_SHUFFLE2(v, v, 1, 0)
#define FFT_REVERSED4(v) FFT_SHUFFLE4(v, v, 3, 2, 1, 0)

template <class V>
FFT_INLINE V FftLoad(const double* p)
{
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class V>
FFT_INLINE void FftStore(double* p, V v)
{
    std::memcpy(p, &v, sizeof v);
}

// Stores lane t of y0..y3 as the four consecutive values at p + 4t.
FFT_INLINE void FftStoreTransposed(double* p, FftV2 y0, FftV2 y1, FftV2 y2, FftV2 y3)
{
    FftStore(p, FFT_SHUFFLE2(y0, y1, 0, 2));
    FftStore(p + 2, FFT_SHUFFLE2(y2, y3, 0, 2));
    FftStore(p + 4, FFT_SHUFFLE2(y0, y1, 1, 3));
    FftStore(p + 6, FFT_SHUFFLE2(y2, y3, 1, 3));
}

FFT_INLINE void FftStoreTransposed(double* p, FftV4 y0, FftV4 y1, FftV4 y2, FftV4 y3)
{
    const FftV4 t0 = FFT_SHUFFLE4(y0, y1, 0, 4, 2, 6);
    const FftV4 t1 = FFT_SHUFFLE4(y0, y1, 1, 5, 3, 7);
    const FftV4 t2 = FFT_SHUFFLE4(y2, y3, 0, 4, 2, 6);
    const FftV4 t3 = FFT_SHUFFLE4(y2, y3, 1, 5, 3, 7);
    FftStore(p, FFT_SHUFFLE4(t0, t2, 0, 1, 4, 5));
    FftStore(p + 4, FFT_SHUFFLE4(t1, t3, 0, 1, 4, 5));
    FftStore(p + 8, FFT_SHUFFLE4(t0, t2, 2, 3, 6, 7));
    FftStore(p + 12, FFT_SHUFFLE4(t1, t3, 2, 3, 6, 7));
}

// One radix-4 butterfly on W lanes: inputs a..d, twiddles w1..w3 (forward sign; the
// inverse conjugates them), outputs y0..y3 in place of a..d.
template <class V, bool Inverse, bool Twiddled>
FFT_INLINE void FftButterfly(V& ar, V& ai, V& br, V& bi, V& cr, V& ci, V& dr, V& di, V w1r, V w1i, V w2r, V w2i,
                             V w3r, V w3i)
{
    const V apcR = ar + cr, apcI = ai + ci, amcR = ar - cr, amcI = ai - ci;
    const V bpdR = br + dr, bpdI = bi + di, bmdR = br - dr, bmdI = bi - di;
    // Forward: y1 = w1 ((a - c) - i (b - d)), y3 = w3 ((a - c) + i (b - d)).
    V z1r, z1i, z3r, z3i;
    if constexpr (Inverse)
    {
        z1r = amcR - bmdI;
        z1i = amcI + bmdR;
        z3r = amcR + bmdI;
        z3i = amcI - bmdR;
    }
    else
    {
        z1r = amcR + bmdI;
        z1i = amcI - bmdR;
        z3r = amcR - bmdI;
        z3i = amcI + bmdR;
    }
    const V z2r = apcR - bpdR, z2i = apcI - bpdI;
    ar = apcR + bpdR;
    ai = apcI + bpdI;
    if constexpr (!Twiddled)
    {
        br = z1r;
        bi = z1i;
        cr = z2r;
        ci = z2i;
        dr = z3r;
        di = z3i;
    }
    else if constexpr (Inverse)
    {
        br = z1r * w1r + z1i * w1i;
        bi = z1i * w1r - z1r * w1i;
        cr = z2r * w2r + z2i * w2i;
        ci = z2i * w2r - z2r * w2i;
        dr = z3r * w3r + z3i * w3i;
        di = z3i * w3r - z3r * w3i;
    }
    else
    {
        br = z1r * w1r - z1i * w1i;
        bi = z1i * w1r + z1r * w1i;
        cr = z2r * w2r - z2i * w2i;
        ci = z2i * w2r + z2r * w2i;
        dr = z3r * w3r - z3i * w3i;
        di = z3i * w3r + z3r * w3i;
    }
}

// The passes of one transform of n points (a power of two, n >= 4 W). The data go
// from the caller's arrays to the scratch ones and back; the last pass, whose
// butterflies each read and write the same places, always writes the caller's.
template <class V, bool Inverse>
FFT_INLINE void FftRun(int32_t n, const double* twiddles, double* re, double* im, double* scratchRe,
                       double* scratchIm)
{
    constexpr int32_t W = static_cast<int32_t>(sizeof(V) / sizeof(double));
    const V one = V{} + 1.0, zero = V{};
    double* xr = re;
    double* xi = im;
    double* yr = scratchRe;
    double* yi = scratchIm;
    int32_t length = n; // sub-length of this pass
    int32_t stride = 1;
    const double* tw = twiddles;
    while (length > 4)
    {
        const int32_t n1 = length / 4;
        if (stride == 1)
        {
            // The first pass: lanes run over p, and the outputs 4p + m are interleaved.
            for (int32_t p = 0; p < n1; p += W)
            {
                V ar = FftLoad<V>(xr + p), ai = FftLoad<V>(xi + p);
                V br = FftLoad<V>(xr + p + n1), bi = FftLoad<V>(xi + p + n1);
                V cr = FftLoad<V>(xr + p + 2 * n1), ci = FftLoad<V>(xi + p + 2 * n1);
                V dr = FftLoad<V>(xr + p + 3 * n1), di = FftLoad<V>(xi + p + 3 * n1);
                FftButterfly<V, Inverse, true>(ar, ai, br, bi, cr, ci, dr, di, FftLoad<V>(tw + p),
                                               FftLoad<V>(tw + n1 + p), FftLoad<V>(tw + 2 * n1 + p),
                                               FftLoad<V>(tw + 3 * n1 + p), FftLoad<V>(tw + 4 * n1 + p),
                                               FftLoad<V>(tw + 5 * n1 + p));
                FftStoreTransposed(yr + 4 * p, ar, br, cr, dr);
                FftStoreTransposed(yi + 4 * p, ai, bi, ci, di);
            }
        }
        else
        {
            for (int32_t p = 0; p < n1; ++p)
            {
                const V w1r = V{} + tw[p], w1i = V{} + tw[n1 + p];
                const V w2r = V{} + tw[2 * n1 + p], w2i = V{} + tw[3 * n1 + p];
                const V w3r = V{} + tw[4 * n1 + p], w3i = V{} + tw[5 * n1 + p];
                const int32_t in = stride * p, out = stride * 4 * p, q1 = stride * n1;
                for (int32_t q = 0; q < stride; q += W)
                {
                    V ar = FftLoad<V>(xr + in + q), ai = FftLoad<V>(xi + in + q);
                    V br = FftLoad<V>(xr + in + q1 + q), bi = FftLoad<V>(xi + in + q1 + q);
                    V cr = FftLoad<V>(xr + in + 2 * q1 + q), ci = FftLoad<V>(xi + in + 2 * q1 + q);
                    V dr = FftLoad<V>(xr + in + 3 * q1 + q), di = FftLoad<V>(xi + in + 3 * q1 + q);
                    FftButterfly<V, Inverse, true>(ar, ai, br, bi, cr, ci, dr, di, w1r, w1i, w2r, w2i, w3r, w3i);
                    FftStore(yr + out + q, ar);
                    FftStore(yi + out + q, ai);
                    FftStore(yr + out + stride + q, br);
                    FftStore(yi + out + stride + q, bi);
                    FftStore(yr + out + 2 * stride + q, cr);
                    FftStore(yi + out + 2 * stride + q, ci);
                    FftStore(yr + out + 3 * stride + q, dr);
                    FftStore(yi + out + 3 * stride + q, di);
                }
            }
        }
        tw += 6 * n1;
        std::swap(xr, yr);
        std::swap(xi, yi);
        length = n1;
        stride *= 4;
    }
    if (length == 4)
    {
        for (int32_t q = 0; q < stride; q += W)
        {
            V ar = FftLoad<V>(xr + q), ai = FftLoad<V>(xi + q);
            V br = FftLoad<V>(xr + stride + q), bi = FftLoad<V>(xi + stride + q);
            V cr = FftLoad<V>(xr + 2 * stride + q), ci = FftLoad<V>(xi + 2 * stride + q);
            V dr = FftLoad<V>(xr + 3 * stride + q), di = FftLoad<V>(xi + 3 * stride + q);
            FftButterfly<V, Inverse, false>(ar, ai, br, bi, cr, ci, dr, di, one, zero, one, zero, one, zero);
            FftStore(re + q, ar);
            FftStore(im + q, ai);
            FftStore(re + stride + q, br);
            FftStore(im + stride + q, bi);
            FftStore(re + 2 * stride + q, cr);
            FftStore(im + 2 * stride + q, ci);
            FftStore(re + 3 * stride + q, dr);
            FftStore(im + 3 * stride + q, di);
        }
    }
    else // length 2
    {
        for (int32_t q = 0; q < stride; q += W)
        {
            const V ar = FftLoad<V>(xr + q), ai = FftLoad<V>(xi + q);
            const V br = FftLoad<V>(xr + stride + q), bi = FftLoad<V>(xi + stride + q);
            FftStore(re + q, ar + br);
            FftStore(im + q, ai + bi);
            FftStore(re + stride + q, ar - br);
            FftStore(im + stride + q, ai - bi);
        }
    }
}

template <bool Inverse>
void FftRunPortable(int32_t n, const double* tw, double* re, double* im, double* sr, double* si)
{
    FftRun<FftV2, Inverse>(n, tw, re, im, sr, si);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
template <bool Inverse>
__attribute__((target("avx2,fma"))) void FftRunAvx2(int32_t n, const double* tw, double* re, double* im, double* sr,
                                                    double* si)
{
    FftRun<FftV4, Inverse>(n, tw, re, im, sr, si);
}
#endif

// The step that completes a real transform for the W pairs (k, n - k) from k on: the
// mirrors n - k - W + 1 .. n - k are read and written with their lanes reversed.
// Z = FFT(z): the even points' transform is E[k] = (Z[k] + conj Z[n-k]) / 2, the odd
// ones' O[k] = (Z[k] - conj Z[n-k]) / 2i; X[k] = E + w^k O and X[n-k] = conj(E - w^k O),
// w = exp(-i pi / n); h is half the scale.
template <class V>
FFT_INLINE void FftCompletePairs(int32_t n, int32_t k, const double* wRe, const double* wIm, double* re, double* im,
                                 double h)
{
    constexpr int32_t W = static_cast<int32_t>(sizeof(V) / sizeof(double));
    const int32_t j = n - k - (W - 1);
    const V hv = V{} + h;
    const V ar = FftLoad<V>(re + k), ai = FftLoad<V>(im + k);
    // The mirrors' lanes reversed, here in the body: a helper function returning a
    // wide vector would also be compiled for the baseline processor.
    const V mirrorRe = FftLoad<V>(re + j), mirrorIm = FftLoad<V>(im + j);
    V br, bi;
    if constexpr (W == 4)
    {
        br = FFT_REVERSED4(mirrorRe);
        bi = -FFT_REVERSED4(mirrorIm);
    }
    else if constexpr (W == 2)
    {
        br = FFT_REVERSED2(mirrorRe);
        bi = -FFT_REVERSED2(mirrorIm);
    }
    else
    {
        br = mirrorRe;
        bi = -mirrorIm;
    }
    const V er = hv * (ar + br), ei = hv * (ai + bi);
    // (A - B) / 2i
    const V or_ = hv * (ai - bi), oi = -hv * (ar - br);
    const V wr = FftLoad<V>(wRe + k), wi = FftLoad<V>(wIm + k);
    const V tr = wr * or_ - wi * oi, ti = wr * oi + wi * or_;
    FftStore(re + k, er + tr);
    FftStore(im + k, ei + ti);
    const V mr = er - tr, mi = -(ei - ti);
    if constexpr (W == 4)
    {
        FftStore(re + j, FFT_REVERSED4(mr));
        FftStore(im + j, FFT_REVERSED4(mi));
    }
    else if constexpr (W == 2)
    {
        FftStore(re + j, FFT_REVERSED2(mr));
        FftStore(im + j, FFT_REVERSED2(mi));
    }
    else
    {
        re[j] = mr;
        im[j] = mi;
    }
}

template <class V>
FFT_INLINE void FftCompleteReal(int32_t n, const double* wRe, const double* wIm, double* re, double* im, double scale)
{
    constexpr int32_t W = static_cast<int32_t>(sizeof(V) / sizeof(double));
    const double z0r = re[0], z0i = im[0];
    re[0] = scale * (z0r + z0i);
    im[0] = 0.0;
    re[n] = scale * (z0r - z0i);
    im[n] = 0.0;
    const double h = 0.5 * scale;
    int32_t k = 1;
    // Whole blocks below the middle, so that no block meets its own mirror; then the
    // rest one pair at a time, the middle (k = n - k) last.
    for (; k + W - 1 < n / 2; k += W)
        FftCompletePairs<V>(n, k, wRe, wIm, re, im, h);
    for (; k <= n / 2; ++k)
        FftCompletePairs<double>(n, k, wRe, wIm, re, im, h);
}

void FftCompleteRealPortable(int32_t n, const double* wRe, const double* wIm, double* re, double* im, double scale)
{
    FftCompleteReal<FftV2>(n, wRe, wIm, re, im, scale);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("avx2,fma"))) void FftCompleteRealAvx2(int32_t n, const double* wRe, const double* wIm, double* re,
                                                             double* im, double scale)
{
    FftCompleteReal<FftV4>(n, wRe, wIm, re, im, scale);
}
#endif
} // namespace

#undef FFT_REVERSED4
#undef FFT_REVERSED2
#undef FFT_SHUFFLE4
#undef FFT_SHUFFLE2
#pragma GCC diagnostic pop

bool CFFTPlan::IsPlanLength(int64_t n)
{
    return n >= MIN_LENGTH && n <= MAX_LENGTH && (n & (n - 1)) == 0;
}

namespace
{
// One slot per power of two; a slot, once set, never changes.
std::atomic<const CFFTPlan*> g_fftPlans[31];

// The calling thread's scratch arrays, kept between calls up to this many points;
// a longer transform has its own for the call.
constexpr size_t FFT_KEPT_SCRATCH = size_t{1} << 16;
struct CFftScratch
{
    std::vector<double> re, im;
};
thread_local CFftScratch t_fftScratch;
} // namespace

const CFFTPlan& CFFTPlan::Get(int32_t n)
{
    std::atomic<const CFFTPlan*>& slot = g_fftPlans[std::countr_zero(static_cast<uint32_t>(n))];
    const CFFTPlan* plan = slot.load(std::memory_order_acquire);
    if (plan)
        return *plan;
    // Two threads may both build the first plan of a length: the one that comes
    // second drops its own and takes the other's.
    auto made = std::make_unique<CFFTPlan>(n);
    if (slot.compare_exchange_strong(plan, made.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *made.release();
    return *plan;
}

CFFTPlan::CFFTPlan(int32_t n) : m_n(n)
{
    // Each factor straight from its angle (never by recurrence), so every twiddle is
    // within an ulp or two of the true value whatever the length.
    for (int32_t length = n; length > 4; length /= 4)
    {
        const int32_t n1 = length / 4;
        const size_t base = m_twiddles.size();
        m_twiddles.resize(base + 6 * static_cast<size_t>(n1));
        for (int32_t m = 1; m <= 3; ++m)
            for (int32_t p = 0; p < n1; ++p)
            {
                const double angle = -2.0 * M_PI * (static_cast<double>(m * p) / length);
                m_twiddles[base + static_cast<size_t>((2 * m - 2) * n1 + p)] = std::cos(angle);
                m_twiddles[base + static_cast<size_t>((2 * m - 1) * n1 + p)] = std::sin(angle);
            }
    }
    m_realRe.resize(static_cast<size_t>(n / 2 + 1));
    m_realIm.resize(static_cast<size_t>(n / 2 + 1));
    for (int32_t k = 0; k <= n / 2; ++k)
    {
        const double angle = -M_PI * (static_cast<double>(k) / n);
        m_realRe[static_cast<size_t>(k)] = std::cos(angle);
        m_realIm[static_cast<size_t>(k)] = std::sin(angle);
    }
}

void CFFTPlan::Execute(double* re, double* im, bool inverse) const
{
    const size_t n = static_cast<size_t>(m_n);
    std::unique_ptr<double[]> own;
    double* sr = nullptr;
    double* si = nullptr;
    if (n <= FFT_KEPT_SCRATCH)
    {
        CFftScratch& s = t_fftScratch;
        if (s.re.size() < n)
        {
            s.re.resize(n);
            s.im.resize(n);
        }
        sr = s.re.data();
        si = s.im.data();
    }
    else
    {
        own.reset(new double[2 * n]);
        sr = own.get();
        si = own.get() + n;
    }
    const double* const tw = m_twiddles.data();
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (vgf::HasAvx2Fma())
    {
        if (inverse)
            FftRunAvx2<true>(m_n, tw, re, im, sr, si);
        else
            FftRunAvx2<false>(m_n, tw, re, im, sr, si);
        return;
    }
#endif
    if (inverse)
        FftRunPortable<true>(m_n, tw, re, im, sr, si);
    else
        FftRunPortable<false>(m_n, tw, re, im, sr, si);
}

void CFFTPlan::ExecuteRealHalf(double* re, double* im, double scale) const
{
    Execute(re, im, false);
    const double* const wRe = m_realRe.data();
    const double* const wIm = m_realIm.data();
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    if (vgf::HasAvx2Fma())
    {
        FftCompleteRealAvx2(m_n, wRe, wIm, re, im, scale);
        return;
    }
#endif
    FftCompleteRealPortable(m_n, wRe, wIm, re, im, scale);
}
