#include "analysis/KymFFT.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

#include "analysis/FFTPlan.h"
#include "analysis/SmoothQueueMovingAverage.h"
#include "foundation/TruncateToInt.h"
#include "analysis/CompChannelSettings.h"
#include "foundation/ResultCodes.h"

// The passes below follow Singleton's published algorithm and count elements from 1,
// as it does: element k of the arrays is re[k - 1], im[k - 1].
namespace
{
struct CElements
{
    double* re;
    double* im;
    double& A(int32_t k) const { return re[k - 1]; }
    double& B(int32_t k) const { return im[k - 1]; }
};

// The rotation recurrence: advances (c, s) by the pass's angle and pulls the pair
// back onto the unit circle, which keeps rounding errors from growing with the length.
inline void AdvanceRotation(double& c, double& s, double cd, double sd)
{
    const double t = c - (cd * c + sd * s);
    s = (sd * c - cd * s) + s;
    c = 0.5 / (t * t + s * s) + 0.5;
    s = c * s;
    c = c * t;
}
} // namespace

CKymFFT::CKymFFT() = default;
CKymFFT::~CKymFFT() = default;
CKymFFT::CKymFFT(const CKymFFT&) {}
CKymFFT& CKymFFT::operator=(const CKymFFT&)
{
    return *this;
}

CKymFFT::EFactoring CKymFFT::Factor(int n)
{
    int32_t* const f = m_factors; // 1-based
    int32_t m = 0;
    int32_t k = n;
    auto append = [&](int32_t v) {
        if (m >= MAX_FACTORS)
            return false;
        f[++m] = v;
        return true;
    };
    while (k % 16 == 0)
    {
        if (!append(4))
            return EFactoring::OutOfRange;
        k /= 16;
    }
    int32_t j = 3;
    int64_t jj = 9;
    do
    {
        while (k % jj == 0)
        {
            if (!append(j))
                return EFactoring::OutOfRange;
            k /= static_cast<int32_t>(jj);
        }
        j += 2;
        jj = int64_t{j} * j;
    } while (jj <= k);
    int32_t kt = 0;
    if (k <= 4)
    {
        kt = m;
        if (k != 1 && !append(k))
            return EFactoring::OutOfRange;
    }
    else
    {
        if (k % 4 == 0)
        {
            if (!append(2))
                return EFactoring::OutOfRange;
            k /= 4;
        }
        kt = m;
        j = 2;
        do
        {
            if (k % j == 0)
            {
                if (!append(j))
                    return EFactoring::OutOfRange;
                k /= j;
            }
            j = ((j + 1) / 2) * 2 + 1;
        } while (j <= k);
    }
    for (int32_t s = kt; s >= 1; --s)
        if (!append(f[s]))
            return EFactoring::OutOfRange;
    m_m = m;
    m_kt = kt;

    for (int32_t s = 1; s <= m; ++s)
        if (f[s] > MAX_ODD_FACTOR)
            return EFactoring::OutOfRange;
    if (2 * kt + 1 < m)
    {
        int64_t product = 1;
        for (int32_t s = kt + 1; s <= m - kt; ++s)
            product *= f[s];
        if (product > MAX_SQUARE_FREE_PRODUCT)
        {
            return EFactoring::SquareFreeTooLarge;
        }
    }
    return EFactoring::Done;
}

void CKymFFT::BlackmanWindow(double* w, int n)
{
    for (int i = 0; i < n; ++i)
        w[i] = 0.42 - 0.5 * std::cos(2.0 * M_PI * i / n) + 0.08 * std::cos(4.0 * M_PI * i / n);
}

bool CKymFFT::IsTransformLength(int n)
{
    CKymFFT probe;
    return n >= 2 && probe.Factor(n) == EFactoring::Done;
}

int32_t CKymFFT::Transform(double* re, double* im, int ntot, int n, int nspan, int isn)
{
    if (!re || !im || isn == 0 || n < 2 || nspan < n || nspan % n != 0 || ntot < nspan ||
        ntot % nspan != 0)
        return vgf::ERR_INVALID_POINT_COUNT;
    const int64_t inc = std::llabs(static_cast<int64_t>(isn));
    if (inc * ntot > INT32_MAX - 2 * inc)
        return vgf::ERR_INVALID_POINT_COUNT;
    if (inc == 1 && ntot == n && CFFTPlan::IsPlanLength(n))
    {
        CFFTPlan::Get(n).Execute(re, im, isn > 0);
        return vgf::RESULT_OK;
    }
    const EFactoring factoring = Factor(n);
    if (factoring == EFactoring::SquareFreeTooLarge)
        std::fputs("product of square free factors exceeds allowed limit\n", stdout);
    if (factoring != EFactoring::Done)
        return vgf::ERR_INVALID_POINT_COUNT;

    m_isn = isn;
    m_inc = static_cast<int32_t>(inc);
    m_c72 = 0.30901699437494742;
    m_s72 = 0.95105651629515357;
    m_s120 = 0.86602540378443865;
    m_rad = 6.2831853071795865;
    if (isn < 0)
    {
        m_s72 = -m_s72;
        m_s120 = -m_s120;
        m_rad = -m_rad;
    }
    m_nt = m_inc * ntot;
    m_ks = m_inc * nspan;
    m_kspan = m_ks;
    m_nn = m_nt - m_inc;
    m_jc = m_ks / n;
    m_radf = m_rad * m_jc * 0.5;
    m_i = 0;
    m_jf = 0;

    for (;;)
    {
        const double angle = m_radf / m_kspan;
        m_cd = 2.0 * std::sin(angle) * std::sin(angle);
        m_sd = std::sin(angle + angle);
        m_kk = 1;
        ++m_i;
        const int32_t factor = m_factors[m_i];
        if (factor == 2)
        {
            if (PassOfTwo(re, im))
                break;
            continue;
        }
        if (factor == 4)
        {
            if (PassOfFour(re, im))
                break;
            continue;
        }
        m_kspnn = m_kspan;
        m_kspan /= factor;
        if (factor == 3)
            PassOfThree(re, im);
        else if (factor == 5)
            PassOfFive(re, im);
        else
            PassOfOddFactor(re, im, factor);
        if (m_i == m_m)
            break;
        Rotate(re, im);
    }
    Permute(re, im, n, ntot);
    return vgf::RESULT_OK;
}

// Factor 2, with the rotation of its outputs folded in.
bool CKymFFT::PassOfTwo(double* re, double* im)
{
    const CElements e{re, im};
    const int32_t nt = m_nt, nn = m_nn, jc = m_jc, inc = m_inc;
    const double cd = m_cd, sd = m_sd;
    m_kspan /= 2;
    const int32_t kspan = m_kspan;
    int32_t k1 = kspan + 2;
    int32_t kk = m_kk;
    int32_t k2 = 0;
    do
    {
        do
        {
            k2 = kk + kspan;
            const double ak = e.A(k2), bk = e.B(k2);
            e.A(k2) = e.A(kk) - ak;
            e.B(k2) = e.B(kk) - bk;
            e.A(kk) += ak;
            e.B(kk) += bk;
            kk = k2 + kspan;
        } while (kk <= nn);
        kk -= nn;
    } while (kk <= jc);
    if (kk > kspan)
        return true;
    do
    {
        double c1 = 1.0 - cd;
        double s1 = sd;
        for (;;)
        {
            do
            {
                k2 = kk + kspan;
                const double ak = e.A(kk) - e.A(k2);
                const double bk = e.B(kk) - e.B(k2);
                e.A(kk) += e.A(k2);
                e.B(kk) += e.B(k2);
                e.A(k2) = c1 * ak - s1 * bk;
                e.B(k2) = s1 * ak + c1 * bk;
                kk = k2 + kspan;
            } while (kk < nt);
            k2 = kk - nt;
            c1 = -c1;
            kk = k1 - k2;
            if (kk > k2)
                continue;
            AdvanceRotation(c1, s1, cd, sd);
            kk += jc;
            if (kk < k2)
                continue;
            break;
        }
        k1 += inc + inc;
        kk = (k1 - kspan) / 2 + jc;
    } while (kk <= jc + jc);
    m_kk = kk;
    return false;
}

// ---------------------------------------------------------------------------
// Factor 4, with the rotations of its three outputs by single, double and triple angle.
//
// The rotations run through the recurrence in their usual order, but a block of them
// is kept and applied group by group: with the groups a power-of-two stride apart,
// going through every group for each rotation would touch addresses that share one
// set of the processor's cache and miss on nearly every access. The butterflies are
// independent of each other, so the results are the same. On contiguous data the
// next block's rotations are worked out between the butterflies of the first group,
// where the processor overlaps the recurrence (a chain of dependent steps) with them,
// and two neighbouring butterflies go through the vector unit at once.
namespace
{
constexpr int32_t ROTATION_BLOCK = 16;

// A block of rotations, one array per value so that neighbours load together.
struct CRotationBlock
{
    alignas(16) double c1[ROTATION_BLOCK];
    alignas(16) double s1[ROTATION_BLOCK];
    alignas(16) double c2[ROTATION_BLOCK];
    alignas(16) double s2[ROTATION_BLOCK];
    alignas(16) double c3[ROTATION_BLOCK];
    alignas(16) double s3[ROTATION_BLOCK];
};

// The rotation of one butterfly and its double and triple angle.
class CRotationChain
{
public:
    CRotationChain(double cd, double sd) : m_cd(cd), m_sd(sd) {}
    // Stores the current rotation at b and advances to the next one.
    void Next(CRotationBlock& block, int32_t b)
    {
        block.c1[b] = m_c1;
        block.s1[b] = m_s1;
        block.c2[b] = m_c2;
        block.s2[b] = m_s2;
        block.c3[b] = m_c3;
        block.s3[b] = m_s3;
        AdvanceRotation(m_c1, m_s1, m_cd, m_sd);
        m_c2 = m_c1 * m_c1 - m_s1 * m_s1;
        m_s2 = 2.0 * m_c1 * m_s1;
        m_c3 = m_c2 * m_c1 - m_s2 * m_s1;
        m_s3 = m_c2 * m_s1 + m_s2 * m_c1;
    }

private:
    double m_cd, m_sd;
    double m_c1 = 1.0, m_s1 = 0.0, m_c2 = 1.0, m_s2 = 0.0, m_c3 = 1.0, m_s3 = 0.0;
};

using CPair = double __attribute__((vector_size(16)));

// Lanes I and J of a followed by b (0 and 1 are a's, 2 and 3 b's); GCC and clang
// name the builtin differently.
template <int I, int J>
inline CPair Shuffle(CPair a, CPair b)
{
#if defined(__clang__)
    return __builtin_shufflevector(a, b, I, J);
#else
    using CMask = long long __attribute__((vector_size(16)));
    return __builtin_shuffle(a, b, CMask{I, J});
#endif
}

inline double Load(const double* p, double) { return *p; }
inline CPair Load(const double* p, CPair)
{
    CPair v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(double* p, double v) { *p = v; }
inline void Store(double* p, CPair v) { __builtin_memcpy(p, &v, sizeof v); }

// The radix-4 butterfly on four values of each array, in place: a0 takes the sum and
// a1, a2, a3 the unrotated outputs (likewise b).
template <bool FORWARD, class T>
inline void Radix4(T& a0, T& a1, T& a2, T& a3, T& b0, T& b1, T& b2, T& b3)
{
    T akp = a0 + a2;
    T akm = a0 - a2;
    T ajp = a1 + a3;
    const T ajm = a1 - a3;
    a0 = akp + ajp;
    ajp = akp - ajp;
    T bkp = b0 + b2;
    T bkm = b0 - b2;
    T bjp = b1 + b3;
    const T bjm = b1 - b3;
    b0 = bkp + bjp;
    bjp = bkp - bjp;
    if (FORWARD)
    {
        akp = akm + bjm;
        akm = akm - bjm;
        bkp = bkm - ajm;
        bkm = bkm + ajm;
    }
    else
    {
        akp = akm - bjm;
        akm = akm + bjm;
        bkp = bkm + ajm;
        bkm = bkm - ajm;
    }
    a1 = akp;
    a2 = ajp;
    a3 = akm;
    b1 = bkp;
    b2 = bjp;
    b3 = bkm;
}

// One radix-4 butterfly (or two neighbouring ones, T = CPair) on the elements at
// x, x + span, x + 2 span, x + 3 span of both arrays (0-based pointers). The rotation
// comes from the block at b; `rotate` false stores the outputs unrotated (the first
// rotation of a pass is exactly 1).
template <bool FORWARD, class T>
[[gnu::always_inline]] inline void Butterfly4(double* re, double* im, int32_t span, const CRotationBlock& r, int32_t b,
                                              bool rotate, bool firstUnrotated = false)
{
    const T z{};
    double* const a[4] = {re, re + span, re + 2 * span, re + 3 * span};
    double* const c[4] = {im, im + span, im + 2 * span, im + 3 * span};
    T a0 = Load(a[0], z), a1 = Load(a[1], z), a2 = Load(a[2], z), a3 = Load(a[3], z);
    T b0 = Load(c[0], z), b1 = Load(c[1], z), b2 = Load(c[2], z), b3 = Load(c[3], z);
    Radix4<FORWARD>(a0, a1, a2, a3, b0, b1, b2, b3);
    Store(a[0], a0);
    Store(c[0], b0);
    if (!rotate)
    {
        Store(a[1], a1);
        Store(c[1], b1);
        Store(a[2], a2);
        Store(c[2], b2);
        Store(a[3], a3);
        Store(c[3], b3);
        return;
    }
    const T c1 = Load(r.c1 + b, z), s1 = Load(r.s1 + b, z);
    const T c2 = Load(r.c2 + b, z), s2 = Load(r.s2 + b, z);
    const T c3 = Load(r.c3 + b, z), s3 = Load(r.s3 + b, z);
    T o0 = a1 * c1 - b1 * s1, o1 = a1 * s1 + b1 * c1, o2 = a2 * c2 - b2 * s2;
    T o3 = a2 * s2 + b2 * c2, o4 = a3 * c3 - b3 * s3, o5 = a3 * s3 + b3 * c3;
    if constexpr (!std::is_same_v<T, double>)
    {
        // The pair that starts a pass: its first butterfly stays unrotated.
        if (firstUnrotated)
        {
            o0 = Shuffle<0, 3>(a1, o0);
            o1 = Shuffle<0, 3>(b1, o1);
            o2 = Shuffle<0, 3>(a2, o2);
            o3 = Shuffle<0, 3>(b2, o3);
            o4 = Shuffle<0, 3>(a3, o4);
            o5 = Shuffle<0, 3>(b3, o5);
        }
    }
    Store(a[1], o0);
    Store(c[1], o1);
    Store(a[2], o2);
    Store(c[2], o3);
    Store(a[3], o4);
    Store(c[3], o5);
}

// The last pass over contiguous elements, where each butterfly takes four neighbours
// and needs no rotation: two butterflies at once, their elements regrouped into pairs.
template <bool FORWARD>
void LastPassOfFour(double* re, double* im, int32_t nt)
{
    const CPair z{};
    int32_t x = 0;
    for (; x + 8 <= nt; x += 8)
    {
        const CPair r0 = Load(re + x, z), r1 = Load(re + x + 2, z), r2 = Load(re + x + 4, z), r3 = Load(re + x + 6, z);
        const CPair i0 = Load(im + x, z), i1 = Load(im + x + 2, z), i2 = Load(im + x + 4, z), i3 = Load(im + x + 6, z);
        CPair a0 = Shuffle<0, 2>(r0, r2), a1 = Shuffle<1, 3>(r0, r2);
        CPair a2 = Shuffle<0, 2>(r1, r3), a3 = Shuffle<1, 3>(r1, r3);
        CPair b0 = Shuffle<0, 2>(i0, i2), b1 = Shuffle<1, 3>(i0, i2);
        CPair b2 = Shuffle<0, 2>(i1, i3), b3 = Shuffle<1, 3>(i1, i3);
        Radix4<FORWARD>(a0, a1, a2, a3, b0, b1, b2, b3);
        Store(re + x, Shuffle<0, 2>(a0, a1));
        Store(re + x + 2, Shuffle<0, 2>(a2, a3));
        Store(re + x + 4, Shuffle<1, 3>(a0, a1));
        Store(re + x + 6, Shuffle<1, 3>(a2, a3));
        Store(im + x, Shuffle<0, 2>(b0, b1));
        Store(im + x + 2, Shuffle<0, 2>(b2, b3));
        Store(im + x + 4, Shuffle<1, 3>(b0, b1));
        Store(im + x + 6, Shuffle<1, 3>(b2, b3));
    }
    for (; x + 4 <= nt; x += 4)
    {
        double* a = re + x;
        double* b = im + x;
        Radix4<FORWARD>(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3]);
    }
}

// The pass over contiguous elements (single-variate, unit stride): rotations of a
// block apply to neighbouring elements of every group.
template <bool FORWARD>
void PassOfFourContiguous(double* re, double* im, int32_t nt, int32_t kspan, int32_t kspnn, double cd, double sd)
{
    if (kspan == 1)
    {
        LastPassOfFour<FORWARD>(re, im, nt);
        return;
    }
    const int32_t rotations = kspan;
    const int32_t groups = nt / kspnn;
    CRotationBlock blocks[2];
    CRotationChain chain(cd, sd);
    for (int32_t b = 0; b < std::min(ROTATION_BLOCK, rotations); ++b)
        chain.Next(blocks[0], b);
    int32_t current = 0;
    for (int32_t r0 = 0; r0 < rotations; r0 += ROTATION_BLOCK)
    {
        const CRotationBlock& r = blocks[current];
        CRotationBlock& next = blocks[current ^ 1];
        const int32_t count = std::min(ROTATION_BLOCK, rotations - r0);
        const int32_t nextCount = std::clamp(rotations - r0 - ROTATION_BLOCK, 0, ROTATION_BLOCK);
        for (int32_t g = 0; g < groups; ++g)
        {
            const int32_t base = r0 + g * kspnn;
            const int32_t produce = g == 0 ? nextCount : 0;
            int32_t b = 0;
            for (; b + 2 <= count; b += 2)
            {
                Butterfly4<FORWARD, CPair>(re + base + b, im + base + b, kspan, r, b, true, r0 + b == 0);
                if (b < produce)
                    chain.Next(next, b);
                if (b + 1 < produce)
                    chain.Next(next, b + 1);
            }
            for (; b < count; ++b)
            {
                Butterfly4<FORWARD, double>(re + base + b, im + base + b, kspan, r, b, r0 + b != 0);
                if (b < produce)
                    chain.Next(next, b);
            }
        }
        current ^= 1;
    }
}
} // namespace

bool CKymFFT::PassOfFour(double* re, double* im)
{
    const int32_t nt = m_nt, jc = m_jc, inc = m_inc;
    const double cd = m_cd, sd = m_sd;
    const bool forward = m_isn < 0;
    m_kspnn = m_kspan;
    m_kspan /= 4;
    const int32_t kspan = m_kspan, kspnn = m_kspnn;
    if (jc == 1 && inc == 1)
    {
        if (forward)
            PassOfFourContiguous<true>(re, im, nt, kspan, kspnn, cd, sd);
        else
            PassOfFourContiguous<false>(re, im, nt, kspan, kspnn, cd, sd);
        return kspan == jc;
    }
    // Multivariate or strided: the rotation of index t applies to the elements
    // first + t jc of every group, for each offset first within jc.
    const int32_t groups = nt / kspnn;
    const int32_t rotations = kspan / jc;
    CRotationBlock block;
    for (int32_t first = 1; first <= jc; first += inc)
    {
        CRotationChain chain(cd, sd);
        for (int32_t r0 = 0; r0 < rotations; r0 += ROTATION_BLOCK)
        {
            const int32_t count = std::min(ROTATION_BLOCK, rotations - r0);
            for (int32_t b = 0; b < count; ++b)
                chain.Next(block, b);
            for (int32_t g = 0; g < groups; ++g)
                for (int32_t b = 0; b < count; ++b)
                {
                    const int32_t at = first - 1 + (r0 + b) * jc + g * kspnn; // 0-based
                    const bool rotate = r0 + b != 0;
                    if (forward)
                        Butterfly4<true, double>(re + at, im + at, kspan, block, b, rotate);
                    else
                        Butterfly4<false, double>(re + at, im + at, kspan, block, b, rotate);
                }
        }
    }
    return kspan == jc;
}

void CKymFFT::PassOfThree(double* re, double* im)
{
    const CElements e{re, im};
    const int32_t nn = m_nn, kspan = m_kspan;
    const double s120 = m_s120;
    int32_t kk = m_kk;
    do
    {
        do
        {
            const int32_t k1 = kk + kspan;
            const int32_t k2 = k1 + kspan;
            double ak = e.A(kk), bk = e.B(kk);
            double aj = e.A(k1) + e.A(k2);
            double bj = e.B(k1) + e.B(k2);
            e.A(kk) = ak + aj;
            e.B(kk) = bk + bj;
            ak = -0.5 * aj + ak;
            bk = -0.5 * bj + bk;
            aj = (e.A(k1) - e.A(k2)) * s120;
            bj = (e.B(k1) - e.B(k2)) * s120;
            e.A(k1) = ak - bj;
            e.B(k1) = bk + aj;
            e.A(k2) = ak + bj;
            e.B(k2) = bk - aj;
            kk = k2 + kspan;
        } while (kk < nn);
        kk -= nn;
    } while (kk <= kspan);
    m_kk = kk;
}

void CKymFFT::PassOfFive(double* re, double* im)
{
    const CElements e{re, im};
    const int32_t nn = m_nn, kspan = m_kspan;
    const double c72 = m_c72, s72 = m_s72;
    const double c2 = c72 * c72 - s72 * s72;
    const double s2 = 2.0 * c72 * s72;
    int32_t kk = m_kk;
    do
    {
        do
        {
            const int32_t k1 = kk + kspan;
            const int32_t k2 = k1 + kspan;
            const int32_t k3 = k2 + kspan;
            const int32_t k4 = k3 + kspan;
            const double akp = e.A(k1) + e.A(k4);
            const double akm = e.A(k1) - e.A(k4);
            const double bkp = e.B(k1) + e.B(k4);
            const double bkm = e.B(k1) - e.B(k4);
            const double ajp = e.A(k2) + e.A(k3);
            const double ajm = e.A(k2) - e.A(k3);
            const double bjp = e.B(k2) + e.B(k3);
            const double bjm = e.B(k2) - e.B(k3);
            const double aa = e.A(kk);
            const double bb = e.B(kk);
            e.A(kk) = aa + akp + ajp;
            e.B(kk) = bb + bkp + bjp;
            double ak = akp * c72 + ajp * c2 + aa;
            double bk = bkp * c72 + bjp * c2 + bb;
            double aj = akm * s72 + ajm * s2;
            double bj = bkm * s72 + bjm * s2;
            e.A(k1) = ak - bj;
            e.A(k4) = ak + bj;
            e.B(k1) = bk + aj;
            e.B(k4) = bk - aj;
            ak = akp * c2 + ajp * c72 + aa;
            bk = bkp * c2 + bjp * c72 + bb;
            aj = akm * s2 - ajm * s72;
            bj = bkm * s2 - bjm * s72;
            e.A(k2) = ak - bj;
            e.A(k3) = ak + bj;
            e.B(k2) = bk + aj;
            e.B(k3) = bk - aj;
            kk = k4 + kspan;
        } while (kk < nn);
        kk -= nn;
    } while (kk <= kspan);
    m_kk = kk;
}

// Any other odd factor: partial sums of the symmetric and antisymmetric pairs,
// combined with a table of cos and sin of the multiples of 2 pi / factor.
void CKymFFT::PassOfOddFactor(double* re, double* im, int factor)
{
    const CElements e{re, im};
    const int32_t nn = m_nn, kspan = m_kspan, kspnn = m_kspnn;
    double* const at = m_at;
    double* const bt = m_bt;
    double* const ck = m_ck;
    double* const sk = m_sk;
    if (factor != m_jf)
    {
        m_jf = factor;
        const double step = m_rad / factor;
        const double c1 = std::cos(step);
        const double s1 = std::sin(step);
        ck[factor] = 1.0;
        sk[factor] = 0.0;
        int32_t k = factor;
        int32_t j = 1;
        do
        {
            ck[j] = ck[k] * c1 + sk[k] * s1;
            sk[j] = ck[k] * s1 - sk[k] * c1;
            --k;
            ck[k] = ck[j];
            sk[k] = -sk[j];
            ++j;
        } while (j < k);
    }
    const int32_t jf = m_jf;
    int32_t kk = m_kk;
    do
    {
        do
        {
            int32_t k1 = kk;
            int32_t k2 = kk + kspnn;
            const double aa = e.A(kk), bb = e.B(kk);
            double ak = aa, bk = bb;
            int32_t j = 1;
            k1 += kspan;
            do
            {
                k2 -= kspan;
                ++j;
                at[j] = e.A(k1) + e.A(k2);
                ak += at[j];
                bt[j] = e.B(k1) + e.B(k2);
                bk += bt[j];
                ++j;
                at[j] = e.A(k1) - e.A(k2);
                bt[j] = e.B(k1) - e.B(k2);
                k1 += kspan;
            } while (k1 < k2);
            e.A(kk) = ak;
            e.B(kk) = bk;
            k1 = kk;
            k2 = kk + kspnn;
            j = 1;
            int32_t k = 0;
            do
            {
                k1 += kspan;
                k2 -= kspan;
                int32_t jj = j;
                ak = aa;
                bk = bb;
                double aj = 0.0, bj = 0.0;
                k = 1;
                do
                {
                    ++k;
                    ak += at[k] * ck[jj];
                    bk += bt[k] * ck[jj];
                    ++k;
                    aj += at[k] * sk[jj];
                    bj += bt[k] * sk[jj];
                    jj += j;
                    if (jj > jf)
                        jj -= jf;
                } while (k < jf);
                k = jf - j;
                e.A(k1) = ak - bj;
                e.B(k1) = bk + aj;
                e.A(k2) = ak + bj;
                e.B(k2) = bk - aj;
                ++j;
            } while (j < k);
            kk += kspnn;
        } while (kk <= nn);
        kk -= nn;
    } while (kk <= kspan);
    m_kk = kk;
}

// The rotation factors after a pass of 3, 5 or another odd factor.
void CKymFFT::Rotate(double* re, double* im)
{
    const CElements e{re, im};
    const int32_t nt = m_nt, jc = m_jc, inc = m_inc, kspan = m_kspan, kspnn = m_kspnn;
    const double cd = m_cd, sd = m_sd;
    int32_t kk = jc + 1;
    do
    {
        double c2 = 1.0 - cd;
        double s1 = sd;
        do
        {
            double c1 = c2;
            double s2 = s1;
            kk += kspan;
            for (;;)
            {
                do
                {
                    const double ak = e.A(kk);
                    e.A(kk) = c2 * ak - s2 * e.B(kk);
                    e.B(kk) = s2 * ak + c2 * e.B(kk);
                    kk += kspnn;
                } while (kk <= nt);
                const double ak = s1 * s2;
                s2 = s1 * c2 + c1 * s2;
                c2 = c1 * c2 - ak;
                kk = kk - nt + kspan;
                if (kk > kspnn)
                    break;
            }
            AdvanceRotation(c1, s1, cd, sd);
            c2 = c1;
            kk = kk - kspnn + jc;
        } while (kk <= kspan);
        kk = kk - kspan + jc + inc;
    } while (kk <= jc + jc);
    m_kk = kk;
}

// The exchanges of the square factors' digit reversal on contiguous single-variate
// data, done tile by tile: with F the first factor, index h (M F) + mid F + l goes
// to l (M F) + mid' F + h, mid' being mid with its own square digits reversed (the
// square-free digits in the middle stay). The F x F elements of a tile lie in F short
// runs, so each cache line is used for several exchanges before it is left; the
// element-by-element walk jumps across the whole array on every exchange. The
// exchanges are the same, so is the result.
void CKymFFT::ReverseSquareDigits(double* re, double* im, int n) const
{
    const int32_t* const f = m_factors; // 1-based
    const int32_t m = m_m, kt = m_kt;
    const int32_t F = f[1];
    const int32_t M = n / (F * F);
    const int32_t row = M * F;
    // The inner digits, positions 2 .. m - 1, the last one counting fastest.
    int32_t weight[MAX_FACTORS + 2] = {};
    int32_t digit[MAX_FACTORS + 2] = {};
    for (int32_t i = m - 1, w = 1; i >= 2; --i)
    {
        weight[i] = w;
        w *= f[i];
    }
    auto exchange = [re, im](int32_t a, int32_t b) {
        std::swap(re[a], re[b]);
        std::swap(im[a], im[b]);
    };
    for (int32_t mid = 0; mid < M; ++mid)
    {
        int32_t partner = 0;
        for (int32_t i = 2; i <= m - 1; ++i)
        {
            const bool square = i <= kt || i > m - kt;
            partner += digit[square ? m + 1 - i : i] * weight[i];
        }
        if (mid < partner)
        {
            for (int32_t h = 0; h < F; ++h)
                for (int32_t l = 0; l < F; ++l)
                    exchange(h * row + mid * F + l, l * row + partner * F + h);
        }
        else if (mid == partner)
        {
            for (int32_t h = 0; h < F; ++h)
                for (int32_t l = h + 1; l < F; ++l)
                    exchange(h * row + mid * F + l, l * row + mid * F + h);
        }
        for (int32_t i = m - 1; i >= 2; --i)
        {
            if (++digit[i] < f[i])
                break;
            digit[i] = 0;
        }
    }
}

// Into natural order: digit reversal over the square factors by exchanging pairs,
// then the square-free factors by following the cycles of their permutation.
void CKymFFT::Permute(double* re, double* im, int n, int ntot)
{
    const CElements e{re, im};
    int32_t* const nfac = m_factors;
    int32_t* const np = m_perm;
    const int32_t inc = m_inc, ks = m_ks, m = m_m;
    int32_t kt = m_kt;
    int32_t jc = m_jc;
    int32_t nt = m_nt;
    int32_t k3 = 0;
    auto swap = [&e](int32_t a, int32_t b) {
        std::swap(e.A(a), e.A(b));
        std::swap(e.B(a), e.B(b));
    };

    np[1] = ks;
    if (kt != 0)
    {
        int32_t k = kt + kt + 1;
        if (m < k)
            --k;
        int32_t j = 1;
        np[k + 1] = jc;
        do
        {
            np[j + 1] = np[j] / nfac[j];
            np[k] = np[k + 1] * nfac[j];
            ++j;
            --k;
        } while (j < k);
        k3 = np[k + 1];
        if (n == ntot && inc == 1)
            ReverseSquareDigits(re, im, n);
        else
        {
            const int32_t kspan = np[2];
            int32_t kk = jc + 1;
            int32_t k2 = kspan + 1;
            j = 1;
            // Advances k2 to the next reversed index (the carry over the digits).
            auto nextReversed = [&]() {
                do
                {
                    k2 -= np[j];
                    ++j;
                    k2 = np[j + 1] + k2;
                } while (k2 > np[j]);
                j = 1;
            };
            // From each index to its reversed one: single elements in a single-variate
            // transform, runs of jc elements in a multivariate one.
            const bool single = n == ntot;
            auto exchangeRuns = [&]() {
                if (single)
                {
                    do
                    {
                        swap(kk, k2);
                        kk += inc;
                        k2 += kspan;
                    } while (k2 < ks);
                    return;
                }
                for (;;)
                {
                    const int32_t end = kk + jc;
                    do
                    {
                        swap(kk, k2);
                        kk += inc;
                        k2 += inc;
                    } while (kk < end);
                    kk += ks - jc;
                    k2 += ks - jc;
                    if (kk < nt)
                        continue;
                    k2 = k2 - nt + kspan;
                    kk = kk - nt + jc;
                    if (k2 >= ks)
                        return;
                }
            };
            const int32_t step = single ? inc : jc;
            bool exchange = true;
            for (;;)
            {
                if (exchange)
                    exchangeRuns();
                nextReversed();
                exchange = false;
                for (;;)
                {
                    if (kk < k2)
                    {
                        exchange = true;
                        break;
                    }
                    kk += step;
                    k2 += kspan;
                    if (k2 >= ks)
                        break;
                }
                if (!exchange && kk >= ks)
                    break;
            }
        }
        jc = k3;
    }

    if (2 * kt + 1 >= m)
        return;
    const int32_t kspnn = np[kt + 1];

    // The permutation of the square-free part, as cycles (visited entries negative).
    int32_t j = m - kt;
    nfac[j + 1] = 1;
    do
    {
        nfac[j] *= nfac[j + 1];
        --j;
    } while (j != kt);
    ++kt;
    const int32_t nn = nfac[kt] - 1; // below MAX_SQUARE_FREE_PRODUCT (checked by Factor)
    int32_t jj = 0;
    for (j = 1; j <= nn; ++j)
    {
        int32_t k2 = nfac[kt];
        int32_t k = kt + 1;
        int32_t kk = nfac[k];
        jj += kk;
        while (jj >= k2)
        {
            jj -= k2;
            k2 = kk;
            ++k;
            kk = nfac[k];
            jj += kk;
        }
        np[j] = jj;
    }
    j = 0;
    for (;;)
    {
        int32_t kk = 0;
        do
        {
            ++j;
            kk = np[j];
        } while (kk < 0);
        if (kk != j)
        {
            int32_t k = 0;
            do
            {
                k = kk;
                kk = np[k];
                np[k] = -kk;
            } while (kk != j);
            k3 = kk;
            continue;
        }
        np[j] = -j;
        if (j == nn)
            break;
    }

    // Moves along each cycle, at most MAX_ODD_FACTOR elements at a time through the scratch.
    const int32_t maxf = inc * MAX_ODD_FACTOR;
    double* const at = m_at;
    double* const bt = m_bt;
    j = k3 + 1;
    nt -= kspnn;
    int32_t ii = nt - inc + 1;
    while (nt >= 0)
    {
        do
        {
            do
                --j;
            while (np[j] < 0);
            jj = jc;
            do
            {
                const int32_t kspan = jj > maxf ? maxf : jj;
                jj -= kspan;
                int32_t k = np[j];
                int32_t kk = jc * k + ii + jj;
                int32_t k1 = kk + kspan;
                int32_t k2 = 0;
                do
                {
                    ++k2;
                    at[k2] = e.A(k1);
                    bt[k2] = e.B(k1);
                    k1 -= inc;
                } while (k1 != kk);
                do
                {
                    k1 = kk + kspan;
                    k2 = k1 - jc * (k + np[k]);
                    k = -np[k];
                    do
                    {
                        e.A(k1) = e.A(k2);
                        e.B(k1) = e.B(k2);
                        k1 -= inc;
                        k2 -= inc;
                    } while (k1 != kk);
                    kk = k2;
                } while (k != j);
                k1 = kk + kspan;
                k2 = 0;
                do
                {
                    ++k2;
                    e.A(k1) = at[k2];
                    e.B(k1) = bt[k2];
                    k1 -= inc;
                } while (k1 != kk);
            } while (jj != 0);
        } while (j != 1);
        j = k3 + 1;
        nt -= kspnn;
        ii = nt - inc + 1;
    }
}

int32_t CKymFFT::ForwardTransform(double* re, double* im, int n)
{
    const int32_t result = Transform(re, im, n, n, n, -1);
    if (result != vgf::RESULT_OK)
        return result;
    const double scale = 2.0 / n;
    for (int k = 0; k < n; ++k)
    {
        re[k] *= scale;
        im[k] *= scale;
    }
    return vgf::RESULT_OK;
}

int32_t CKymFFT::ForwardRealTransform(double* re, double* im, int n)
{
    if (!re || !im)
        return vgf::ERR_INVALID_POINT_COUNT;
    if (n % 2 != 0 || !CFFTPlan::IsPlanLength(n / 2))
    {
        std::fill(im, im + std::max(n, 0), 0.0);
        return ForwardTransform(re, im, n);
    }
    // The even points as real parts, the odd ones as imaginary parts (reading ahead of
    // the writes), the lower half of the bins scaled, the upper half its mirror image.
    const int32_t half = n / 2;
    for (int32_t j = 0; j < half; ++j)
        im[j] = re[2 * j + 1];
    for (int32_t j = 0; j < half; ++j)
        re[j] = re[2 * j];
    CFFTPlan::Get(half).ExecuteRealHalf(re, im, 2.0 / n);
    for (int32_t k = 1; k < half; ++k)
    {
        re[n - k] = re[k];
        im[n - k] = -im[k];
    }
    return vgf::RESULT_OK;
}

double CKymFFT::SumPower(double* re, double* im, int n, int lo, int hi)
{
    if (Transform(re, im, n, n, n, -1) != vgf::RESULT_OK)
        return -1.0;
    const double scale = 2.0 / n;
    double sum = 0.0;
    for (int k = std::max(lo, 0); k <= std::min(hi, n - 1); ++k)
    {
        re[k] *= scale;
        im[k] *= scale;
        sum += re[k] * re[k] + im[k] * im[k];
    }
    return sum;
}

int32_t CKymFFT::AccumulateSpectrum(double* acc, double* re, double* im, int n, bool power)
{
    if (!acc)
        return vgf::ERR_INVALID_POINT_COUNT;
    const int32_t result = ForwardTransform(re, im, n);
    if (result != vgf::RESULT_OK)
        return result;
    for (int k = 0; k < n; ++k)
    {
        const double p = re[k] * re[k] + im[k] * im[k];
        acc[k] += power ? p : std::sqrt(p);
    }
    return vgf::RESULT_OK;
}

int32_t CKymFFT::SplitRealTransform(double* re, double* im, int n, int isn)
{
    if (!re || !im || n < 1 || isn == 0)
        return vgf::ERR_INVALID_POINT_COUNT;
    // The pairs (k, n - k) are combined with exp(-i pi k / n) forward and its
    // conjugate, started at -1, backward; the angle steps by the same recurrence
    // as the transform's rotations.
    const double half = 0.5 * M_PI / n;
    const double cd = 2.0 * std::sin(half) * std::sin(half);
    double sd = std::sin(half + half);
    double cn = 1.0;
    double sn = 0.0;
    if (isn < 0)
    {
        sd = -sd;
        re[n] = re[0];
        im[n] = im[0];
    }
    else
        cn = -1.0;
    for (int j = 0; j <= n / 2; ++j)
    {
        const int k = n - j;
        const double aa = re[j] + re[k];
        const double ab = re[j] - re[k];
        const double ba = im[j] + im[k];
        const double bb = im[j] - im[k];
        const double r = cn * ba + sn * ab;
        const double i = sn * ba - cn * ab;
        im[k] = i - bb;
        im[j] = i + bb;
        re[k] = aa - r;
        re[j] = aa + r;
        AdvanceRotation(cn, sn, cd, sd);
    }
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Spectral measures over sliding windows

namespace
{
// The window length a setting asks for, truncated; -1 for below 8 or not a number.
int32_t WindowLength(double b)
{
    if (!(b >= 8.0))
        return -1;
    return TruncateToInt32(b);
}

// The common frame: windows of b samples every b / 5 samples, Blackman-weighted and
// transformed; reduce(re, im) gives the value held for one hop, reading no bin above
// `highest`.
template <class Reduce>
int32_t SlideWindows(CKymFFT& fft, const CSampleStore& source, CSampleStore& output, int count, int32_t b,
                     int32_t highest, Reduce reduce)
{
    if (b < 8)
        return vgf::RESULT_OK;
    const int64_t limit = static_cast<int64_t>(std::min(source.size(), output.size()));
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::min<int64_t>(limit, INT32_MAX)));
    const int32_t hop = b / 5;
    const int32_t windows = n >= b ? (n - b) / hop : 0;
    if (windows > 0 && !CKymFFT::IsTransformLength(b))
        return vgf::ERR_INVALID_POINT_COUNT;

    int32_t written = 0;
    float last = 0.0f;
    if (windows > 0)
    {
        const size_t size = static_cast<size_t>(b) + 10;
        std::vector<double> re(size), im(size), window(size);
        CKymFFT::BlackmanWindow(window.data(), b);
        // Where the half length has a plan, the weighted samples go straight into the
        // even and odd halves of its input, as ForwardRealTransform would put them, and
        // only the upper bins that a measure reads are mirrored.
        const int32_t half = b / 2;
        const CFFTPlan* plan = b % 2 == 0 && CFFTPlan::IsPlanLength(half) ? &CFFTPlan::Get(half) : nullptr;
        const int32_t mirrored = std::min(highest, b - 1);
        for (int32_t k = 0; k < windows; ++k)
        {
            const float* x = source.data() + static_cast<size_t>(k) * static_cast<size_t>(hop);
            const double* w = window.data();
            if (plan)
            {
                for (int32_t j = 0; j < half; ++j)
                {
                    re[static_cast<size_t>(j)] = x[2 * j] * w[2 * j];
                    im[static_cast<size_t>(j)] = x[2 * j + 1] * w[2 * j + 1];
                }
                plan->ExecuteRealHalf(re.data(), im.data(), 2.0 / b);
                for (int32_t j = half + 1; j <= mirrored; ++j)
                {
                    re[static_cast<size_t>(j)] = re[static_cast<size_t>(b - j)];
                    im[static_cast<size_t>(j)] = -im[static_cast<size_t>(b - j)];
                }
            }
            else
            {
                for (int32_t i = 0; i < b; ++i)
                    re[static_cast<size_t>(i)] = x[i] * w[i];
                fft.ForwardRealTransform(re.data(), im.data(), b);
            }
            last = static_cast<float>(reduce(re.data(), im.data()));
            for (int32_t t = 0; t < hop && written < n; ++t)
                output[static_cast<size_t>(written++)] = last;
        }
    }
    while (written < n)
        output[static_cast<size_t>(written++)] = last;
    return vgf::RESULT_OK;
}

// Bin of a frequency for a window of b samples: int(b f / rate), rate in single precision.
int32_t Bin(int32_t b, double f, float rate)
{
    return TruncateToInt32(b * f / rate);
}

// Sum of re² + im² over the bins lo..hi inclusive, kept inside the transform.
double BandSum(const double* re, const double* im, int32_t b, int32_t lo, int32_t hi)
{
    double sum = 0.0;
    for (int32_t j = std::max(lo, 0); j <= std::min(hi, b - 1); ++j)
        sum += re[j] * re[j] + im[j] * im[j];
    return sum;
}
} // namespace

int32_t CKymFFT::CalculateSpectralParameter(const CSampleStore& source, CSampleStore& output, int count,
                                            CCompChannelSettings& settings)
{
    const double rate = settings.m_samplingRate;
    if (!(rate > 0.0))
        return vgf::ERR_NO_SAMPLING_RATE;
    const int32_t b = WindowLength(rate * settings.GetParameter(1) / 1000.0);
    if (b < 0)
        return vgf::RESULT_OK;
    const float rateF = static_cast<float>(rate);
    const float df = rateF / static_cast<float>(b);
    const int32_t bins = b / 2;
    const int32_t sub = settings.m_functionOption;

    int32_t lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
    if (sub == 10)
    {
        std::vector<double>& e = settings.m_extraParameters;
        if (e.size() < 4)
            e = {10.0, rateF / 4.0f, rateF / 4.0f, rateF / 2.0f};
        lo1 = std::max(0, Bin(b, e[0], rateF));
        hi1 = std::min(bins, Bin(b, e[1], rateF));
        lo2 = std::max(0, Bin(b, e[2], rateF));
        hi2 = std::min(bins, Bin(b, e[3], rateF));
    }
    auto reduce = [&](const double* re, const double* im) -> double {
        auto power = [&](int32_t j) { return static_cast<float>(re[j] * re[j] + im[j] * im[j]); };
        switch (sub)
        {
        case 5:
        case 8:
        case 9:
        {
            float total = 0.0f, moment = 0.0f;
            for (int32_t j = 0; j < bins; ++j)
            {
                const float p = power(j);
                total += p;
                moment += static_cast<float>(j) * df * p;
            }
            if (sub == 8)
                return total;
            if (sub == 9)
                return total / static_cast<float>(bins);
            return total > 0.0f ? moment / total : 0.0f; // a silent window has no mean frequency
        }
        case 6:
        {
            float total = 0.0f;
            for (int32_t j = 0; j < bins; ++j)
                total += power(j);
            if (total == 0.0f)
                return 0.0;
            float running = 0.0f;
            int32_t k = 0;
            while (k < bins && running < total / 2.0f)
                running += power(k++);
            return static_cast<float>(k) * df;
        }
        case 7:
        {
            float peak = power(0);
            int32_t at = 0;
            for (int32_t j = 1; j < bins; ++j)
            {
                const float p = power(j);
                if (p > peak)
                {
                    peak = p;
                    at = j;
                }
            }
            return static_cast<float>(at) * df;
        }
        case 10:
        {
            double numerator = 0.0, denominator = 0.0;
            for (int32_t j = lo1; j < hi1; ++j)
                numerator += re[j] * re[j] + im[j] * im[j];
            for (int32_t j = lo2; j < hi2; ++j)
                denominator += re[j] * re[j] + im[j] * im[j];
            return denominator > 0.0 ? numerator / denominator : 0.0;
        }
        default:
            return 0.0;
        }
    };
    // Every measure reads bins below b / 2 only.
    const int32_t result = SlideWindows(*this, source, output, count, b, bins, reduce);
    if (result != vgf::RESULT_OK)
        return result;
    const int32_t smoothing = TruncateToInt32(settings.GetParameter(2));
    if (smoothing > 1)
        SmoothQueueMovingAverage(output, smoothing);
    return vgf::RESULT_OK;
}

int32_t CKymFFT::CalculateBandPower(const CSampleStore& source, CSampleStore& output, int count,
                                    const CCompChannelSettings& settings)
{
    const float rate = static_cast<float>(settings.m_samplingRate);
    if (!(rate > 0.0f))
        return vgf::ERR_NO_SAMPLING_RATE;
    const int32_t b = WindowLength(settings.GetParameter(3));
    if (b < 0)
        return vgf::RESULT_OK;
    const int32_t lo = Bin(b, settings.GetParameter(2), rate);
    const int32_t hi = Bin(b, settings.GetParameter(1), rate);
    return SlideWindows(*this, source, output, count, b, hi,
                        [&](const double* re, const double* im) { return BandSum(re, im, b, lo, hi); });
}

int32_t CKymFFT::CalculateBandRatio(const CSampleStore& source, CSampleStore& output, int count,
                                    const CCompChannelSettings& settings)
{
    const float rate = static_cast<float>(settings.m_samplingRate);
    if (!(rate > 0.0f))
        return vgf::ERR_NO_SAMPLING_RATE;
    const int32_t b = WindowLength(settings.GetParameter(3));
    const int32_t g = TruncateToInt32(settings.GetParameter(1));
    const int32_t h = TruncateToInt32(settings.GetParameter(2));
    const std::vector<double>& e = settings.m_extraParameters;
    if (b < 0 || g <= 0 || h <= 0 || static_cast<int64_t>(e.size()) < 2 * (int64_t{g} + h))
        return vgf::RESULT_OK;
    // Band edges in bins: numerator bands first, then the denominator bands.
    std::vector<int32_t> edges(e.size());
    for (size_t i = 0; i < e.size(); ++i)
        edges[i] = Bin(b, e[i], rate);
    int32_t highest = 0;
    for (size_t i = 1; i < edges.size(); i += 2)
        highest = std::max(highest, edges[i]);
    return SlideWindows(*this, source, output, count, b, highest, [&](const double* re, const double* im) {
        double numerator = 0.0, denominator = 0.0;
        for (int32_t i = 0; i < g; ++i)
            numerator += BandSum(re, im, b, edges[2 * i], edges[2 * i + 1]);
        for (int32_t i = 0; i < h; ++i)
            denominator += BandSum(re, im, b, edges[2 * (g + i)], edges[2 * (g + i) + 1]);
        return denominator != 0.0 ? numerator / denominator : 0.0;
    });
}
