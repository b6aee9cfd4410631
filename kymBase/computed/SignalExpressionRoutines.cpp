// Block-wise expression, calibration, ECG-lead, correlation, wall-stress, cross-time and
// baseline routines of the signal family.
#include "computed/SignalRecomputeRoutines.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/SmoothedDerivative.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/MeasurementLists.h"
#include "computed/ComputedDataChannel.h"
#include "computed/ExprParser.h"
#include "computed/KymOnlineExpressionFunctions.h"
#include "computed/KymOnlineMOBD_ECGData.h"
#include "channels/ValueFormatting.h"
#include "channels/Mark.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace signal_recompute
{
using namespace detail;
using Lists = CMeasurementLists;

namespace expression_detail
{
// Compiled once per call; freed however the routine ends.
struct CCompiled
{
    ExprParser parser;
    CCompiled() { ExprParserInit(&parser); }
    ~CCompiled() { ExprParserFree(&parser); }
    CCompiled(const CCompiled&) = delete;
    CCompiled& operator=(const CCompiled&) = delete;
};

// Samples per run of the block evaluator: the columns fit in the first-level cache.
constexpr size_t RUN = 512;

// The conversions into and out of the evaluator's columns: a whole run has a
// fixed length, which the compiler's cheapest vectorising takes (it leaves loops of
// unknown length scalar).
template <typename From, typename To>
void CastRun(const From* __restrict in, To* __restrict out, size_t n)
{
    if (n == RUN)
    {
        for (size_t i = 0; i < RUN; ++i)
            out[i] = static_cast<To>(in[i]);
        return;
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<To>(in[i]);
}

// Evaluates the compiled formula for samples 0..n-1 of `out`: variable k reads
// sample i of variables[k] (0 when it is null or shorter), and the variable after
// them, when `time` is set, the time i / rate in seconds rounded to float (a column of
// 0 when the rate is not above 0).
// A sample whose evaluation fails is 0. Returns the evaluation error of the last sample.
int EvaluateColumns(ExprParser& parser, std::span<const CSampleStore* const> variables, bool time, double rate,
                    CSampleStore& out, size_t n)
{
    const size_t count = variables.size() + (time ? 1 : 0);
    std::vector<double> buffers(count * RUN);
    std::vector<const double*> columns(count, nullptr);
    std::vector<double> scratch(std::max<size_t>(ExprParserBlockScratchSize(&parser), 1));
    std::array<double, RUN> results{};
    std::array<unsigned char, RUN> errors{};
    int last = EXPR_EVAL_OK;
    for (size_t first = 0; first < n; first += RUN)
    {
        const size_t run = std::min(RUN, n - first);
        for (size_t k = 0; k < variables.size(); ++k)
        {
            const CSampleStore* v = variables[k];
            if (v == nullptr)
                continue; // a null column reads as 0
            double* column = buffers.data() + k * RUN;
            const size_t have = v->size() > first ? std::min(run, v->size() - first) : 0;
            CastRun(v->data() + first, column, have);
            std::fill(column + have, column + run, 0.0);
            columns[k] = column;
        }
        if (time && rate > 0.0)
        {
            double* column = buffers.data() + variables.size() * RUN;
            for (size_t i = 0; i < run; ++i)
                column[i] = static_cast<float>(static_cast<double>(first + i) / rate);
            columns[variables.size()] = column;
        }
        ExprParserEvaluateBlock(&parser, columns.data(), run, results.data(), errors.data(), scratch.data());
        CastRun(results.data(), out.data() + first, run);
        last = errors[run - 1];
    }
    return last;
}

bool Compile(CCompiled& compiled, const wxString& text, std::span<const int> letters)
{
    const std::wstring wide = text.ToStdWstring();
    return ExprParserCompileLetters(&compiled.parser, wide.c_str(), static_cast<int>(letters.size()),
                                    letters.data()) == -1;
}

} // namespace expression_detail

using namespace expression_detail;

int32_t RecalcArithmetic(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (in == nullptr)
        return vgf::RESULT_OK;
    const CCompChannelSettings& d = job.definition;
    if (d.m_functionOption == CKymOnlineMultipointCalData::SUB_CURVE)
        return ValueByValue<CKymOnlineMultipointCalData>(job);
    if (d.m_expression == wxS("A"))
    {
        if (in != &out)
            out = *in;
        return vgf::RESULT_OK;
    }
    CCompiled compiled;
    static constexpr int LETTERS[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'T'};
    if (!Compile(compiled, d.m_expression, LETTERS))
    {
        out.clear();
        return ERR_PARSING_FUNCTION_STRING;
    }
    Context::SetOwnOffset(job, LargestSourceOffset(job));
    std::array<const CSampleStore*, 8> variables{};
    for (int k = 0; k < 4; ++k)
        variables[static_cast<size_t>(k)] = Context::Store(job, d.GetSource(k + 1));
    if (d.m_functionType == 6 && d.m_extraParameters.size() >= 4)
        for (size_t k = 0; k < 4; ++k)
            variables[4 + k] = Context::Store(job, ToInt(d.m_extraParameters[k]));
    // A variable whose letter the text does not hold cannot change the value: its
    // column is not converted (it reads as 0), nor the time made without a T.
    auto uses = [&d](wchar_t letter) { return d.m_expression.Find(wxUniChar(letter)) != wxNOT_FOUND; };
    for (size_t k = 0; k < variables.size(); ++k)
        if (!uses(static_cast<wchar_t>(L'A' + k)))
            variables[k] = nullptr;
    EvaluateColumns(compiled.parser, variables, true, uses(L'T') ? job.settings.GetSpeed() : 0.0, out, out.size());
    return vgf::RESULT_OK;
}

int32_t RecalcECGLeads(CComputedChannelJob& job)
{
    const CSampleStore* x = Context::JobSource(job, 1);
    const CSampleStore* y = Context::JobSource(job, 2);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (x == nullptr || y == nullptr)
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    const CCompChannelSettings& d = job.definition;
    Context::SetOwnOffset(job, std::max(Context::Offset(job, d.GetSource(1)), Context::Offset(job, d.GetSource(2))));
    const int32_t sub = d.m_functionOption;
    static const wchar_t* const LEADS[] = {L"y-x", L"(-y-x)*0.57735", L"(2*x-y)*0.57735", L"(2*y-x)*0.57735"};
    if (sub < 0 || sub > 4)
        return vgf::ERR_FUNCTION_NOT_SUPPORTED;
    const size_t n = std::min({out.size(), x->size(), y->size()});
    if (sub <= 3)
    {
        CCompiled compiled;
        static constexpr int LETTERS[] = {'x', 'y'};
        if (!Compile(compiled, LEADS[sub], LETTERS))
            return ERR_PARSING_FUNCTION_STRING;
        const CSampleStore* const variables[] = {x, y};
        return n == 0 ? vgf::RESULT_OK : EvaluateColumns(compiled.parser, variables, false, 0.0, out, n);
    }
    // Electrical axis from the peak-to-peak amplitudes of the two leads since the last beat.
    CCompChannelSettings own = Context::OwnDefinition(job);
    CKymOnlineMOBD_ECGData detector(own);
    float max1 = -10000000.0f, min1 = 10000000.0f, max2 = -10000000.0f, min2 = 10000000.0f;
    float axis = 0.0f;
    bool inBeat = false;
    for (size_t i = 0; i < n; ++i)
    {
        const float a = (*x)[i];
        const float b = (*y)[i];
        const float detection = static_cast<float>(UpdateBeatDetector(detector, a));
        if (!inBeat && detection > 0.1f)
        {
            const double a1 = max1 - min1;
            const double a2 = max2 - min2;
            axis = static_cast<float>(std::atan((2.0 * a2 - a1) / (a1 * 1.7320508)) * 57.29578);
            max1 = min1 = a;
            max2 = min2 = b;
            inBeat = true;
        }
        out[i] = axis;
        if (detection < 0.1f)
            inBeat = false;
        max1 = std::max(max1, a);
        min1 = std::min(min1, a);
        max2 = std::max(max2, b);
        min2 = std::min(min2, b);
    }
    return vgf::RESULT_OK;
}

int32_t RecalcTemplateCorrelation(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    const std::vector<double>& T = job.definition.m_extraParameters;
    const size_t n = out.size();
    const size_t m = T.size();
    const size_t a = m / 2;
    if (in == nullptr || m <= 1 || 2 * a >= n || in->size() < n)
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    const int64_t edge = static_cast<int64_t>(a) + Context::Offset(job, job.definition.GetSource(1));
    // The edges are filled from the inner samples; with a window (and the source's own
    // offset) of half the block or more there are none, and the channel stays empty
    // rather than filled from outside the block.
    if (edge < 0 || 2 * edge >= static_cast<int64_t>(n))
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    const float* x = in->data();
    double S = 0.0;
    for (size_t k = 0; k < m; ++k)
        S += x[k];
    size_t zeroFrom = a; // the output index of the last window
    for (size_t j = 0; j + m < n; ++j)
    {
        if (j > 0)
            S += static_cast<double>(x[j + m - 1]) - x[j - 1];
        const double mean = S / static_cast<double>(m);
        double Q = 0.0, P = 0.0;
        for (size_t k = 0; k < m; ++k)
        {
            const double v = x[j + k] - mean;
            Q += v * v;
            P += v * T[k];
        }
        const double dev = std::sqrt(std::fabs((Q - S * S / static_cast<double>(m)) / static_cast<double>(m - 1)));
        out[a + j] = dev != 0.0 ? static_cast<float>(P / dev) : 0.0f;
        zeroFrom = a + j;
    }
    std::fill(out.data() + zeroFrom, out.data() + n, 0.0f);
    EdgeFill(job, out, static_cast<int32_t>(edge), n - static_cast<size_t>(edge));
    return vgf::RESULT_OK;
}

int32_t RecalcBaselineSubtract(CComputedChannelJob& job)
{
    const CSampleStore* in = Context::JobSource(job, 1);
    const CSampleStore* reference = Context::JobSource(job, 2);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (in == nullptr)
        return vgf::RESULT_OK;
    const size_t n = std::min(out.size(), in->size());
    auto ref = [&](size_t i) -> double {
        return reference != nullptr && i < reference->size() ? (*reference)[i] : 0.0;
    };
    const int32_t length = ToInt(job.definition.GetParameter(1) * job.settings.GetSpeed());
    const size_t L = length >= 1 ? std::min(static_cast<size_t>(length), n) : 0;
    double mean = 0.0;
    if (L >= 1)
    {
        double sum = 0.0;
        for (size_t i = 0; i < L; ++i)
            sum += (*in)[i] - ref(i);
        mean = sum / static_cast<double>(L);
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>((*in)[i] - ref(i) - mean);
    return vgf::RESULT_OK;
}

int32_t RecalcPVLWallStress(CComputedChannelJob& job)
{
    const CSampleStore* s1 = Context::JobSource(job, 1);
    const CSampleStore* s2 = Context::JobSource(job, 2);
    const CSampleStore* s3 = Context::JobSource(job, 3);
    CSampleStore& out = job.channel.GetSamplesForWriting();
    if (s1 == nullptr || s2 == nullptr || s3 == nullptr)
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    const size_t n = std::min({out.size(), s1->size(), s2->size(), s3->size()});
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(static_cast<double>((*s1)[i]) * (*s2)[i] * 0.5 / (*s3)[i]);
    return vgf::RESULT_OK;
}

// The measurement of each variable is a position of the cross-time measurement list.
int32_t RecalcCrossTime(CComputedChannelJob& job)
{
    CSampleStore& out = job.channel.GetSamplesForWriting();
    const CCompChannelSettings& d = job.definition;
    const std::vector<double>& p = d.m_extraParameters;
    const size_t n = out.size();
    const double rate = job.settings.GetSpeed();
    const int32_t W = ToInt(d.GetParameter(1) * rate);
    if (p.size() < 14 || W < 0 || n <= static_cast<size_t>(W))
    {
        out.clear();
        return vgf::RESULT_OK;
    }
    CCompiled compiled;
    static constexpr int LETTERS[] = {'A', 'B', 'C', 'D'};
    if (!Compile(compiled, d.m_expression, LETTERS))
    {
        out.clear();
        return ERR_PARSING_FUNCTION_STRING;
    }
    std::array<const CSampleStore*, 4> variable{};
    for (int k = 0; k < 4; ++k)
        if (d.GetSource(k + 1) != -1 && d.m_expression.Find(wxUniChar('A' + k)) != wxNOT_FOUND)
            variable[static_cast<size_t>(k)] = Context::Store(job, d.GetSource(k + 1));
    const int32_t trigger = ToInt(d.GetParameter(3));
    const float arm = static_cast<float>(d.GetParameter(4));
    const bool byMarks = trigger == -1 && !d.m_markString.empty();
    Context::SetOwnOffset(job, LargestSourceOffset(job));

    std::array<int32_t, 4> kind{}, from{}, to{};
    for (size_t k = 0; k < 4; ++k)
    {
        kind[k] = ToInt(p[3 * k]);
        from[k] = ToInt(rate * p[3 * k + 1]);
        to[k] = ToInt(rate * p[3 * k + 2] + 1.0);
    }
    const float level = static_cast<float>(p[12]);
    const float shift = static_cast<float>(rate * p[13]);
    const size_t skip = static_cast<size_t>(std::clamp<int64_t>(ToInt(rate * d.GetParameter(2)), 0, static_cast<int64_t>(n)));
    std::fill_n(out.data(), skip, 0.0f);

    // Events: a crossing of the trigger level after a crossing of the arming level, at
    // most one per window; or the marks that carry the mark string.
    std::vector<int64_t> events;
    if (const CSampleStore* t = trigger >= 0 ? Context::Store(job, trigger) : nullptr; t != nullptr && !byMarks)
    {
        const size_t end = std::min(n, t->size());
        bool armed = true;
        for (size_t i = skip; i < end;)
        {
            const float x = (*t)[i];
            if (armed)
                armed = level < arm ? !(x > arm) : !(x < arm);
            else if (level < arm ? x < level : x > level)
            {
                if (i + static_cast<size_t>(W) > n)
                    break;
                events.push_back(static_cast<int64_t>(i));
                armed = true;
                i += static_cast<size_t>(W) + 1;
                continue;
            }
            ++i;
        }
    }
    else if (byMarks)
    {
        for (const CMark& mark : job.marks)
        {
            const int64_t M = mark.GetDatapointIndex();
            if (M >= 0 && M + W < static_cast<int64_t>(n) && mark.GetMarkValue().Contains(d.m_markString))
                events.push_back(M);
        }
    }

    // Peaks (falling zero crossings of the smoothed derivative) of the variables that need them.
    std::array<std::vector<int>, 4> peaks;
    for (size_t k = 0; k < 4; ++k)
    {
        if (variable[k] == nullptr || (kind[k] != Lists::CROSS_PEAK_MAX && kind[k] != Lists::CROSS_TIME_TO_PEAK))
            continue;
        CSampleStore derivative(n, 0.0f);
        // The peak threshold is a share of the largest slope, whatever its sign.
        SmoothedDerivativeState slope;
        slope.m_largest_output = -std::numeric_limits<double>::infinity();
        SmoothedDerivative(slope, variable[k]->data(), derivative.data(), static_cast<float>(rate), 6,
                           static_cast<int32_t>(std::min({n, variable[k]->size(), size_t{INT32_MAX}})), 0);
        const double largest = std::isfinite(slope.m_largest_output) ? slope.m_largest_output : 0.0;
        FindFallingZeroCrossings(std::span<const float>(derivative.data(), derivative.size()),
                                 static_cast<float>(largest / 20.0), peaks[k]);
    }

    const CSampleStore* first = Context::JobSource(job, 1);
    const int64_t N1 = first != nullptr ? static_cast<int64_t>(first->size()) : 0;
    int32_t result = vgf::RESULT_OK;
    size_t fill = skip;
    float value = 0.0f;
    for (const int64_t e : events)
    {
        const int64_t base = static_cast<int64_t>(static_cast<float>(e) + shift);
        const int64_t end = base + W;
        std::array<double, 4> v{};
        for (size_t k = 0; k < 4; ++k)
        {
            const CSampleStore* ch = variable[k];
            if (ch == nullptr)
                continue;
            const int64_t size = static_cast<int64_t>(ch->size());
            const int64_t lo = base + from[k];
            const int64_t hi = std::min({base + to[k], N1, size});
            // A window that starts outside the channel has nothing to measure: 0.
            if (lo < 0 || lo >= size)
                continue;
            double r = (*ch)[static_cast<size_t>(lo)];
            double x = kind[k] == Lists::CROSS_MEAN ? 0.0 : r;
            for (int64_t s = lo; s < hi; ++s)
            {
                const double y = (*ch)[static_cast<size_t>(s)];
                switch (kind[k])
                {
                case Lists::CROSS_MEAN: x += y; break;
                case Lists::CROSS_MAXIMUM: x = y > x ? y : x; break;
                case Lists::CROSS_MINIMUM: x = y < x ? y : x; break;
                case Lists::CROSS_TIME_TO_MAX:
                    if (y > r) { x = static_cast<double>(s - base) / rate; r = y; }
                    break;
                case Lists::CROSS_TIME_TO_MIN:
                    if (y < r) { x = static_cast<double>(s - base) / rate; r = y; }
                    break;
                default: break;
                }
            }
            if (kind[k] == Lists::CROSS_MEAN && to[k] != from[k])
                x /= static_cast<double>(to[k] - from[k]);
            if (kind[k] == Lists::CROSS_PEAK_MAX || kind[k] == Lists::CROSS_TIME_TO_PEAK)
            {
                const auto it = std::lower_bound(peaks[k].begin(), peaks[k].end(), lo);
                if (it != peaks[k].end() && *it < hi)
                    x = kind[k] == Lists::CROSS_PEAK_MAX ? static_cast<double>((*ch)[static_cast<size_t>(*it)])
                                     : static_cast<double>(*it - base) / rate;
            }
            v[k] = x;
        }
        value = static_cast<float>(ExprParserEvaluateValues(&compiled.parser, v.data()));
        if (compiled.parser.m_evaluationError != EXPR_EVAL_OK)
        {
            value = 0.0f;
            result = compiled.parser.m_evaluationError;
        }
        const size_t stop = static_cast<size_t>(std::clamp<int64_t>(end, 0, static_cast<int64_t>(n)));
        for (; fill < stop; ++fill)
            out[fill] = value;
        fill = static_cast<size_t>(std::max<int64_t>(end, 0)); // marks out of order move it back
    }
    for (; fill < n; ++fill)
        out[fill] = value;
    return result;
}
} // namespace signal_recompute
