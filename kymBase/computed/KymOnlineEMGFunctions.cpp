#include "computed/KymOnlineEMGFunctions.h"

#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "computed/OnlineSourceChannel.h"
#include "channels/ValueFormatting.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vgf_emg_fn
{
// A window read from a definition: below one sample (or not a number) means none,
// and a window longer than the limit is refused the same way.
size_t WindowSamples(float n)
{
    if (!(n >= 1.0f) || n > CKymOnlineEMGtimedFn::MAX_WINDOW)
        return 0;
    return static_cast<size_t>(n);
}

// Sliding sum of term(in[i] - mean) over N samples: the first N/2 outputs take the sum
// of the first window, each later input index e adds its term and drops that of
// e - N; the outputs after the last take the last value. finish turns a sum into
// the output.
template <typename Term, typename Finish>
void SlidingWindow(const CSampleStore& in, CSampleStore& out, double mean, float n, Term term, Finish finish)
{
    const size_t m = in.size();
    const size_t window = static_cast<size_t>(n);
    double s = 0.0;
    for (size_t i = 0; i < window && i < m; ++i)
        s += term(in[i] - mean);
    double r = finish(s);
    size_t p = 0;
    for (; static_cast<float>(p) < n / 2.0f && p < m; ++p)
        out[p] = static_cast<float>(r);
    for (size_t e = window; e < m; ++e)
    {
        const size_t leaving = static_cast<size_t>(static_cast<float>(e) - n);
        s += term(in[e] - mean) - term(in[leaving] - mean);
        r = finish(s);
        out[p++] = static_cast<float>(r);
    }
    for (; p < m; ++p)
        out[p] = static_cast<float>(r);
}
} // namespace vgf_emg_fn

// ---------------------------------------------------------------- windowed measures

CKymOnlineEMGtimedFn::CKymOnlineEMGtimedFn(CCompChannelSettings& definition, int ringFactor)
    : CKymOnlineGenericFn(definition), m_source(CheckedSourceChannel(definition, 1))
{
    const double rate = definition.m_samplingRate;
    m_n = static_cast<float>(definition.GetParameter(1) * rate / 1000.0);
    m_b = static_cast<float>(definition.GetParameter(2) * rate);
    m_s = static_cast<float>(definition.GetParameter(3));
    m_window = vgf_emg_fn::WindowSamples(m_n);
    m_ring.assign(m_window * static_cast<size_t>(ringFactor), 0.0);
}

CKymOnlineEMGtimedFn::~CKymOnlineEMGtimedFn() = default;

void CKymOnlineEMGtimedFn::RecoverSum()
{
    // A NaN or infinite sample spoils a running sum for good: while the sum is not
    // finite it is formed afresh from the window, so the channel recovers once such a
    // sample has left the window.
    if (std::isfinite(m_sum))
        return;
    m_sum = 0.0;
    for (size_t k = 0; k < m_window; ++k)
        m_sum += m_ring[k];
}

float CKymOnlineEMGtimedFn::Calculate(const float* frame)
{
    return CalculateValue(FrameValue(frame, m_source));
}

float CKymOnlineEMGtimedFn::CalculateValue(float value)
{
    // The counter only matters while the mean is formed; it stops at its largest value.
    if (m_counter < std::numeric_limits<int32_t>::max())
        ++m_counter;
    if (m_b > 0.0f && m_b >= static_cast<float>(m_counter))
        m_mean += static_cast<double>(value / m_b);
    if (m_window == 0)
        return 0.0f;
    const double v = static_cast<double>(value) - m_mean;
    m_last = Step(v, static_cast<size_t>(m_index));
    if (static_cast<size_t>(++m_index) >= m_window)
        m_index = 0;
    return static_cast<float>(m_last);
}

int32_t CKymOnlineEMGtimedFn::CalculateBlock(const CSampleStore& input, CSampleStore& output)
{
    // The output may be the input's own store: work from a copy then.
    const CSampleStore copy = &input == &output ? input : CSampleStore();
    const CSampleStore& in = &input == &output ? copy : input;
    const size_t m = in.size();
    output.assign(m, 0.0f);
    double mean = 0.0;
    if (m_b != 0.0f)
    {
        if (m_b > static_cast<float>(m) || m_b < 0.0f)
            m_b = static_cast<float>(m);
        double sum = 0.0;
        for (size_t i = 0; static_cast<float>(i) < m_b; ++i)
            sum += in[i];
        mean = sum / m_b;
    }
    if (m_window == 0 || m == 0)
        return vgf::RESULT_OK;
    Block(in, output, mean);
    if (m_s > 1.0f)
        CentredMovingAverage(std::span<float>(output.data(), output.size()), TruncToInt32(m_s));
    FinishBlock(output);
    return vgf::RESULT_OK;
}

CKymOnlineEMGtimedRMSFn::CKymOnlineEMGtimedRMSFn(CCompChannelSettings& definition)
    : CKymOnlineEMGtimedFn(definition, 1)
{
}
CKymOnlineEMGtimedRMSFn::~CKymOnlineEMGtimedRMSFn() = default;

double CKymOnlineEMGtimedRMSFn::Step(double v, size_t i)
{
    const float f = static_cast<float>(v);
    m_sum -= m_ring[i];
    m_ring[i] = static_cast<double>(f * f);
    m_sum += m_ring[i];
    RecoverSum();
    // Rounding of the running sum must not take the root of a tiny negative number.
    return std::sqrt(std::max(m_sum, 0.0) / m_n);
}

void CKymOnlineEMGtimedRMSFn::Block(const CSampleStore& input, CSampleStore& output, double mean)
{
    vgf_emg_fn::SlidingWindow(
        input, output, mean, m_n, [](double u) { return u * u; },
        [n = m_n](double s) { return std::sqrt(std::max(s, 0.0) / n); });
}

CKymOnlineEMGtimedARVFn::CKymOnlineEMGtimedARVFn(CCompChannelSettings& definition)
    : CKymOnlineEMGtimedFn(definition, 1)
{
}
CKymOnlineEMGtimedARVFn::~CKymOnlineEMGtimedARVFn() = default;

double CKymOnlineEMGtimedARVFn::Step(double v, size_t i)
{
    m_sum -= m_ring[i];
    m_ring[i] = std::fabs(static_cast<double>(static_cast<float>(v)));
    m_sum += m_ring[i];
    RecoverSum();
    return m_sum / m_n;
}

void CKymOnlineEMGtimedARVFn::Block(const CSampleStore& input, CSampleStore& output, double mean)
{
    vgf_emg_fn::SlidingWindow(
        input, output, mean, m_n, [](double u) { return std::fabs(u); }, [n = m_n](double s) { return s / n; });
}

CKymOnlineEMGtimedTKEFn::CKymOnlineEMGtimedTKEFn(CCompChannelSettings& definition)
    : CKymOnlineEMGtimedFn(definition, 2)
{
}
CKymOnlineEMGtimedTKEFn::~CKymOnlineEMGtimedTKEFn() = default;

double CKymOnlineEMGtimedTKEFn::Step(double v, size_t i)
{
    // Each sample is kept twice, so the window is slots i + 1 .. i + N, oldest first.
    m_ring[i + m_window] = v;
    m_ring[i] = v;
    double sum = 0.0;
    for (size_t j = i + 2; j + 1 <= i + m_window; ++j)
    {
        const double psi = m_ring[j] * m_ring[j] - m_ring[j - 1] * m_ring[j + 1];
        sum += psi * psi;
    }
    return sum;
}

void CKymOnlineEMGtimedTKEFn::Block(const CSampleStore& input, CSampleStore& output, double mean)
{
    const size_t m = input.size();
    auto psi = [&](size_t i) {
        const double u0 = input[i - 1] - mean;
        const double u1 = input[i] - mean;
        const double u2 = input[i + 1] - mean;
        const double p = u1 * u1 - u0 * u2;
        return p * p;
    };
    const size_t h = static_cast<size_t>(m_n * 0.5f);
    double sum = 0.0;
    // Within a block shorter than the window only the samples present count.
    for (size_t i = 1; static_cast<float>(i) < m_n - 1.0f && i + 1 < m; ++i)
        sum += psi(i);
    size_t p = 0;
    for (; p < h && p < m; ++p)
        output[p] = static_cast<float>(sum);
    if (h < m && h < m - h)
    {
        // Output p sums psi over p - h + 1 .. p + h - 2: a running sum, one term in
        // and one out per output, formed afresh every REFORM outputs (and after a
        // value that is not finite) so that rounding cannot pile up over an hour.
        constexpr size_t REFORM = 4096;
        for (p = h; p + h < m; ++p)
        {
            if ((p - h) % REFORM == 0 || !std::isfinite(sum))
            {
                sum = 0.0;
                for (size_t j = p - h + 1; j + 2 <= p + h; ++j)
                    sum += psi(j);
            }
            else if (h >= 2) // a window of fewer than four samples has no inner pair
            {
                sum += psi(p + h - 2);
                sum -= psi(p - h);
            }
            output[p] = static_cast<float>(sum);
        }
    }
    for (; p < m; ++p)
        output[p] = static_cast<float>(sum);
}

CKymOnlineEMGMVCFn::CKymOnlineEMGMVCFn(CCompChannelSettings& definition)
    : CKymOnlineEMGtimedRMSFn(definition), m_mvc(definition.GetParameter(4))
{
}
CKymOnlineEMGMVCFn::~CKymOnlineEMGMVCFn() = default;

float CKymOnlineEMGMVCFn::CalculateValue(float value)
{
    const float r = CKymOnlineEMGtimedRMSFn::CalculateValue(value);
    return m_mvc > 0.0 ? static_cast<float>(r / m_mvc) : r;
}

void CKymOnlineEMGMVCFn::FinishBlock(CSampleStore& output)
{
    if (m_mvc > 0.0)
        for (float& v : output)
            v = static_cast<float>(v * 100.0 / m_mvc);
}

// ---------------------------------------------------------------- threshold

CKymOnlineEMGThresholdFn::CKymOnlineEMGThresholdFn(CCompChannelSettings& definition)
    : CKymOnlineGenericFn(definition),
      m_threshold(static_cast<float>(definition.GetParameter(1))),
      m_min_run(static_cast<float>(definition.GetParameter(2) * definition.m_samplingRate / 1000.0)),
      m_source(CheckedSourceChannel(definition, 1))
{
}
CKymOnlineEMGThresholdFn::~CKymOnlineEMGThresholdFn() = default;

float CKymOnlineEMGThresholdFn::Calculate(const float* frame)
{
    return CalculateValue(FrameValue(frame, m_source));
}

float CKymOnlineEMGThresholdFn::CalculateValue(float value)
{
    if (m_calls < std::numeric_limits<int32_t>::max())
        ++m_calls;
    return value >= m_threshold ? 1.0f : 0.0f;
}

int32_t CKymOnlineEMGThresholdFn::CalculateBlock(const CSampleStore& input, CSampleStore& output)
{
    const CSampleStore copy = &input == &output ? input : CSampleStore();
    const CSampleStore& in = &input == &output ? copy : input;
    const size_t m = in.size();
    output.assign(m, 0.0f);
    size_t run_start = 0;
    for (size_t i = 0; i < m; ++i)
    {
        const float state = in[i] >= m_threshold ? 1.0f : 0.0f;
        output[i] = state;
        if (i > 0 && (in[i - 1] >= m_threshold) != (state != 0.0f))
        {
            // A run shorter than the minimum takes the state that ends it.
            if (static_cast<float>(i - run_start) < m_min_run)
                for (size_t k = run_start; k < i; ++k)
                    output[k] = state;
            run_start = i;
        }
    }
    return vgf::RESULT_OK;
}
