#include "analysis/KymFilter.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "computed/CompChannelSettings.h"

namespace
{
constexpr int MAX_SAVGOL_DEGREE = 6;

// Solves a x = b in place (n <= 7) by Gaussian elimination with partial pivoting.
// Returns false for a singular system.
bool Solve(double a[][MAX_SAVGOL_DEGREE + 1], double* b, int n)
{
    for (int col = 0; col < n; ++col)
    {
        int pivot = col;
        for (int row = col + 1; row < n; ++row)
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col]))
                pivot = row;
        if (a[pivot][col] == 0.0)
            return false;
        if (pivot != col)
        {
            for (int k = 0; k < n; ++k)
                std::swap(a[pivot][k], a[col][k]);
            std::swap(b[pivot], b[col]);
        }
        for (int row = col + 1; row < n; ++row)
        {
            const double f = a[row][col] / a[col][col];
            for (int k = col; k < n; ++k)
                a[row][k] -= f * a[col][k];
            b[row] -= f * b[col];
        }
    }
    for (int row = n - 1; row >= 0; --row)
    {
        double s = b[row];
        for (int k = row + 1; k < n; ++k)
            s -= a[row][k] * b[k];
        b[row] = s / a[row][row];
    }
    return true;
}

// Windowed-sinc (Hamming) low-pass at fc (fraction of the Nyquist rate), DC gain 1.
// fc at or above 1 is a unit impulse; fc at or below 0 gives zeros.
void LowPass(std::vector<double>& h, double fc)
{
    const int taps = static_cast<int>(h.size());
    const int mid = (taps - 1) / 2;
    if (!(fc > 0.0))
    {
        std::fill(h.begin(), h.end(), 0.0);
        return;
    }
    if (fc >= 1.0)
    {
        std::fill(h.begin(), h.end(), 0.0);
        h[mid] = 1.0;
        return;
    }
    double sum = 0.0;
    for (int n = 0; n < taps; ++n)
    {
        const double m = n - mid;
        const double x = M_PI * fc * m;
        const double ideal = m == 0 ? fc : fc * std::sin(x) / x;
        const double window = taps > 1 ? 0.54 - 0.46 * std::cos(2.0 * M_PI * n / (taps - 1)) : 1.0;
        h[n] = ideal * window;
        sum += h[n];
    }
    for (double& v : h)
        v /= sum;
}
} // namespace

CKymFilter::CKymFilter() = default;
CKymFilter::~CKymFilter() = default;

CKymFilter::CKymFilter(const CCompChannelSettings& settings)
{
    if (settings.m_filterKind == CCompChannelSettings::FILTER_SAVITZKY_GOLAY)
    {
        m_type = CCompChannelSettings::FILTER_SAVITZKY_GOLAY;
        DesignSavitzkyGolay(settings.GetParameter(1), settings.GetParameter(3), settings.GetParameter(4));
    }
}

bool CKymFilter::DesignSavitzkyGolay(double degreeParam, double window, double selectorParam)
{
    m_coefficients.clear();
    m_taps = 0;
    auto bad = [] {
        std::fputs("\n Bad args in savgol.\n", stderr);
        return false;
    };
    // A window from a settings file is bounded before it sizes anything.
    if (!(window >= 0.0) || window >= MAX_SAVGOL_WINDOW)
        return bad();
    int32_t n = static_cast<int32_t>(window);
    if (n % 2 == 0)
        ++n;
    m_taps = n;
    m_coefficients.assign(static_cast<size_t>(n), 0.0);

    if (!(std::fabs(selectorParam) < 1e9) || !(std::fabs(degreeParam) < 1e9))
        return bad();
    const int selector = static_cast<int>(selectorParam);
    const int degree = static_cast<int>(degreeParam);
    if (selector < 0)
        return bad();
    if (selector == 0)
    {
        // Moving average: each weight 1/N, so that a constant passes unchanged.
        for (double& c : m_coefficients)
            c = 1.0 / n;
        return true;
    }
    const int order = selector - 1; // derivative order
    if (degree < 0 || degree > MAX_SAVGOL_DEGREE || degree >= n || order > degree)
        return bad();

    // Least-squares polynomial over offsets u = j / s (scaled for conditioning):
    // coefficient j = sum_i x_i u_j^i / s^order where (U^T U) x = e_order.
    const int half = (n - 1) / 2;
    const double s = half > 0 ? half : 1.0;
    const int m = degree + 1;
    double a[MAX_SAVGOL_DEGREE + 1][MAX_SAVGOL_DEGREE + 1] = {};
    double moments[2 * MAX_SAVGOL_DEGREE + 1] = {};
    for (int j = -half; j <= half; ++j)
    {
        const double u = j / s;
        double p = 1.0;
        for (int k = 0; k <= 2 * degree; ++k)
        {
            moments[k] += p;
            p *= u;
        }
    }
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c)
            a[r][c] = moments[r + c];
    double x[MAX_SAVGOL_DEGREE + 1] = {};
    x[order] = 1.0;
    if (!Solve(a, x, m))
        return bad();
    const double scale = std::pow(s, order);
    for (int j = -half; j <= half; ++j)
    {
        const double u = j / s;
        double p = 1.0, sum = 0.0;
        for (int k = 0; k < m; ++k)
        {
            sum += x[k] * p;
            p *= u;
        }
        m_coefficients[static_cast<size_t>(j + half)] = sum / scale;
    }
    return true;
}

bool CKymFilter::DesignFIR(float rate, float f1, float f2, int taps, int type)
{
    m_coefficients.clear();
    m_lowPassAtF1.clear();
    m_line.clear();
    m_taps = 0;
    m_position = 0;
    m_added = 0;
    m_type = type;
    if (taps % 2 == 0)
        ++taps;
    if (type != 0 || !(rate > 0.0f) || taps < 1 || taps > MAX_FIR_TAPS)
        return false;
    m_taps = taps;
    m_f1 = 2.0 * f1 / rate;
    m_f2 = 2.0 * f2 / rate;

    const size_t count = static_cast<size_t>(taps);
    std::vector<double> upper(count);
    m_lowPassAtF1.resize(count);
    LowPass(upper, m_f2);
    LowPass(m_lowPassAtF1, m_f1);
    m_coefficients.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_coefficients[i] = upper[i] - m_lowPassAtF1[i];
    m_line.assign(2 * count, 0.0);
    m_position = taps - 1;
    return true;
}

void CKymFilter::ClearHistory()
{
    std::fill(m_line.begin(), m_line.end(), 0.0);
    m_position = m_taps > 0 ? m_taps - 1 : 0;
    m_added = 0;
}

void CKymFilter::Push(double x)
{
    if (--m_position < 0)
        m_position += m_taps;
    m_line[static_cast<size_t>(m_position)] = x;
    m_line[static_cast<size_t>(m_position + m_taps)] = x;
    ++m_added;
}

double CKymFilter::FilterSample(double value)
{
    if (m_line.empty())
        return value;
    Push(value);
    const double* line = m_line.data() + m_position;
    double sum = 0.0;
    for (int32_t k = 0; k < m_taps; ++k)
        sum += m_coefficients[static_cast<size_t>(k)] * line[k];
    return sum;
}

double CKymFilter::FilterSampleHighPass(double x)
{
    if (m_line.empty())
        return 0.0;
    Push(x);
    if (m_added <= m_taps)
        return 0.0;
    const double* line = m_line.data() + m_position;
    double sum = 0.0;
    for (int32_t k = 0; k < m_taps; ++k)
        sum += m_lowPassAtF1[static_cast<size_t>(k)] * line[k];
    return line[(m_taps - 1) / 2] - sum;
}
