// ECG waves and intervals of an averaged beat, and the beat pass of one block.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/QrsDetector.h"

#include "analysis/AutoMarkProgress.h"
#include "analysis/ECGBeatRecord.h"
#include "analysis/ECGWaveSearch.h"
#include "analysis/KymFilter.h"
#include "foundation/TruncateToInt.h"
#include "analysis/CompChannelSettings.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Entries of the ECG parameter vector.
enum
{
    P_DATA_RANGE = 0,
    P_RATE_LOWER = 3,
    P_RATE_UPPER = 4,
    P_QRS_WIDTH = 5,
    P_PRE_P = 6,
    P_MAX_PR = 7,
    P_MAX_RT = 8,
    P_ST_OFFSET = 9,
    P_QTC_TYPE = 10,
    P_UPPER_THRESHOLD = 17,
    P_LOWER_THRESHOLD = 18,
    P_ISOELECTRIC = 19,
    P_P_BEGIN_LEVEL = 20,
    P_P_END_METHOD = 21,
    P_P_END_LEVEL = 22,
    P_Q_BEGIN_METHOD = 23,
    P_Q_BEGIN_LEVEL = 24,
    P_S_END_METHOD = 25,
    P_S_END_LEVEL = 26,
    P_T_BEGIN_METHOD = 27,
    P_T_BEGIN_LEVEL = 28,
    P_T_END_METHOD = 29,
    P_T_END_LEVEL = 30,
    P_P_LARGER_THAN_R = 33,
    P_INVERTED_T = 34,
    P_IGNORE_FIRST = 35,
    P_CYCLE_DURATION = 36,
    P_MIN_RT = 37,
    P_P_BEGIN_METHOD = 45,
    P_SMOOTHING = 46,
    P_ISOELECTRIC_OFFSET = 47,
    P_INVERTED_QRS = 48,
    P_FIXED_THRESHOLD = 49,
    P_THRESHOLD_SENSITIVITY = 1,
};

// Entries of the result row.
enum
{
    R_HEART_RATE = 2,
    R_RR = 3,
    R_PR = 5,
    R_QRS = 6,
    R_QT = 7,
    R_QTC = 8,
    R_QR = 9,
    R_ST = 10,
    R_T_DURATION = 11,
    R_P_DURATION = 12,
    R_P_AMPLITUDE = 14,
    R_Q_AMPLITUDE = 15,
    R_R_AMPLITUDE = 16,
    R_S_AMPLITUDE = 17,
    R_T_AMPLITUDE = 18,
    R_ST_HEIGHT = 19,
    R_QR_AMPLITUDE = 20,
    R_T_AREA = 21,
    R_QAT = 22,
    R_QATN = 23,
    R_MAX_DRDT = 24,
    R_TO_R_FIRST = 25, // 25 .. 34: landmark - R
    R_TE_TP = 35,
    R_ISOELECTRIC = 36,
    R_P_BEGIN = 38,
    R_P_PEAK,
    R_P_END,
    R_Q_BEGIN,
    R_Q,
    R_R,
    R_S,
    R_S_END,
    R_T_BEGIN,
    R_T_PEAK,
    R_T_END,
};

constexpr double LOWEST_SLOPE = -3.4028234663852886e38;

// Samples of a beat or channel read at the nearest index inside it, so that a
// landmark or an offset beyond the samples never reads outside them. The caller
// makes sure the queue is not empty.
class CNearestSamples
{
public:
    explicit CNearestSamples(const CAutoMarkQueue& q) : m_q(q), m_last(static_cast<int64_t>(q.size()) - 1) {}
    float operator()(int64_t k) const { return m_q[static_cast<size_t>(std::clamp<int64_t>(k, 0, m_last))]; }
    bool Holds(int64_t k) const { return k >= 0 && k <= m_last; }
    int64_t Size() const { return m_last + 1; }

private:
    const CAutoMarkQueue& m_q;
    int64_t m_last;
};

// The mean of the first `count` samples (at most all of them). A stretch of no
// samples has no mean: the first sample stands for it, the limit of a stretch that
// shrinks to nothing.
double MeanOfFirst(const CAutoMarkQueue& q, int64_t count)
{
    count = std::min<int64_t>(count, static_cast<int64_t>(q.size()));
    if (count <= 0)
        return q.empty() ? 0.0 : static_cast<double>(q[0]);
    double sum = 0.0;
    for (int64_t k = 0; k < count; ++k)
        sum += q[static_cast<size_t>(k)];
    return sum / static_cast<double>(count);
}

} // namespace

int32_t CAutoMarkCalculation::FindECGWaves(const CAutoMarkQueue& beat, std::vector<double>& row, float rate,
                                           const std::vector<double>& parameters, ECGWaveFit* fit)
{
    const auto par = [&parameters](size_t k) { return ParameterOrZero(parameters, k); };
    const double r = rate;
    // A duration that is not a number (a damaged template) counts as 0 ms.
    const auto samplesOf = [r](double ms) { return std::isnan(ms) ? 0.0 : r * ms / 1000.0; };
    const double p = samplesOf(par(P_PRE_P));
    const int64_t R = TruncateToInt32(samplesOf(par(P_MAX_PR)) + p);
    const int64_t n = static_cast<int64_t>(beat.size());
    if (!(rate > 0.0f) || R < 0 || R >= n)
        return vgf::ERR_INSUFFICIENT_DATA;
    if (row.size() < ECG_ROW_SLOTS)
        row.resize(ECG_ROW_SLOTS, 0.0);

    // Isoelectric level.
    double I = 0.0;
    if (par(P_ISOELECTRIC) == 0.0)
        I = MeanOfFirst(beat, n);
    else if (par(P_ISOELECTRIC) == 1.0)
        I = MeanOfFirst(beat, TruncateToInt32(std::ceil(std::min(p, static_cast<double>(n)))));
    I += par(P_ISOELECTRIC_OFFSET);
    row[R_ISOELECTRIC] = I;

    // The wave points of a lead whose R lies below the isoelectric line (its
    // electrodes the other way round, or a complex that points down) are found on the
    // beat turned over, so that they lie where the upright lead's do; the amplitudes
    // keep the lead's own sign.
    ECGWaveFit found;
    if (beat[static_cast<size_t>(R)] < I)
    {
        CAutoMarkQueue upright(beat.size());
        for (size_t k = 0; k < beat.size(); ++k)
            upright[k] = -beat[k];
        CECGWaveSearch(upright, rate, parameters, row[R_RR]).Find(row, found);
    }
    else
        CECGWaveSearch(beat, rate, parameters, row[R_RR]).Find(row, found);
    if (fit)
        *fit = found;
    return MeasureECGIntervals(beat, row, rate, parameters);
}


int32_t CAutoMarkCalculation::MeasureECGIntervals(const CAutoMarkQueue& beat, std::vector<double>& row, float rate,
                                                  const std::vector<double>& parameters)
{
    if (beat.empty() || !(rate > 0.0f))
        return vgf::ERR_INSUFFICIENT_DATA;
    if (row.size() < ECG_ROW_SLOTS)
        row.resize(ECG_ROW_SLOTS, 0.0);
    const CNearestSamples s(beat);
    const double r = rate;
    const double I = row[R_ISOELECTRIC];
    const auto x = [&s](double k) { return static_cast<double>(s(TruncateToInt32(k))); };
    const auto ms = [r](double samples) { return samples * 1000.0 / r; };
    const double Pb = row[R_P_BEGIN], P = row[R_P_PEAK], Pe = row[R_P_END], Qb = row[R_Q_BEGIN], Q = row[R_Q],
                 R = row[R_R], S = row[R_S], Se = row[R_S_END], Tb = row[R_T_BEGIN], T = row[R_T_PEAK],
                 Te = row[R_T_END];

    row[R_P_AMPLITUDE] = x(P) - I;
    row[R_Q_AMPLITUDE] = x(Q) - I;
    row[R_R_AMPLITUDE] = x(R) - I;
    row[R_S_AMPLITUDE] = x(S) - I;
    row[R_T_AMPLITUDE] = x(T) - I;
    row[R_QR_AMPLITUDE] = row[R_R_AMPLITUDE] - row[R_Q_AMPLITUDE];

    row[R_PR] = ms(Qb - Pb);
    row[R_QRS] = ms(Se - Qb);
    const double QT = ms(Te - Qb);
    row[R_QT] = QT;
    row[R_QR] = ms(R - Qb);
    row[R_ST] = ms(Tb - Se);
    row[R_T_DURATION] = ms(Te - Tb);
    row[R_P_DURATION] = ms(Pe - Pb);
    row[R_QAT] = ms(T - Qb);
    const double toR[] = {Pb, P, Pe, Qb, Q, S, Se, Tb, T, Te};
    for (size_t k = 0; k < std::size(toR); ++k)
        row[R_TO_R_FIRST + k] = ms(toR[k] - R);
    row[R_TE_TP] = ms(Te - T);

    const int64_t st = TruncateToInt32(S + r * ParameterOrZero(parameters, P_ST_OFFSET) / 1000.0);
    row[R_ST_HEIGHT] = s.Holds(st) ? static_cast<double>(s(st)) - I : -1.0;

    row[R_QTC] = -1.0;
    if (row[R_RR] > 0.0)
    {
        const double rr = row[R_RR] / 1000.0;
        const double type = ParameterOrZero(parameters, P_QTC_TYPE);
        if (type == 0.0)
            row[R_QTC] = QT / std::sqrt(rr);
        else if (type == 1.0)
            row[R_QTC] = QT / std::pow(rr, 1.0 / 3.0);
        else if (type == 2.0)
            row[R_QTC] = QT + 154.0 * (1.0 - rr);
        else if (type == 3.0)
            row[R_QTC] = QT + 1.75 * (row[R_HEART_RATE] - 60.0);
    }

    // A lead whose R lies below the isoelectric line is measured as if turned over: its
    // lowest point after S (QATN) is its highest, its steepest rise to R the steepest
    // fall, with the lead's own sign.
    const bool down = x(R) < I;
    const int32_t tEnd = TruncateToInt32(Te);
    row[R_QATN] = ms(static_cast<double>(down ? FindMaxIndex(TruncateToInt32(Se), tEnd, beat)
                                              : FindMinIndex(TruncateToInt32(Se), tEnd, beat)) -
                     Q);

    // Landmarks normally lie inside the beat; the loops stop at its end whatever the
    // row holds, so that a damaged row cannot make them run for billions of samples.
    const double n = static_cast<double>(s.Size());
    double area = 0.0;
    for (int64_t k = TruncateToInt32(Tb + 1.0); static_cast<double>(k) < std::min(Te, n); ++k)
        area += static_cast<double>(s(k - 1) + s(k)) - 2.0 * I;
    row[R_T_AREA] = area * 1000.0 / (2.0 * r);

    // Steepest rise from Q to R: the slope of two 3-sample sums three samples apart,
    // the samples before Q taken as the one at Q.
    // Outside the beat every sum reads the same edge sample: the slope there is 0.
    const int64_t q = TruncateToInt32(Q), rIndex = TruncateToInt32(R);
    const auto sum3 = [&](int64_t k)
    {
        const auto at = [&](int64_t j) { return s(std::max(j, q)); };
        return at(k - 2) + at(k - 1) + at(k);
    };
    double steepest = LOWEST_SLOPE;
    const int64_t from = std::max<int64_t>(q, 0), to = std::min<int64_t>(rIndex, s.Size() + 5);
    if ((q < 0 && q < rIndex) || rIndex > to)
        steepest = 0.0;
    const double toward = down ? -1.0 : 1.0;
    for (int64_t k = from; k < to; ++k)
        steepest = std::max(steepest, toward * static_cast<double>(sum3(k) - sum3(k - 3)) * r / 9.0);
    row[R_MAX_DRDT] = steepest == LOWEST_SLOPE ? steepest : toward * steepest;
    return vgf::RESULT_OK;
}

CQrsDetectorSettings EcgQrsDetectorSettings(const std::vector<double>& parameters, double rate)
{
    CQrsDetectorSettings s;
    s.rate = rate;
    const double qrs = ParameterOrZero(parameters, P_QRS_WIDTH);
    if (qrs > 0.0)
        s.qrsWidthMs = qrs;
    const double highest = ParameterOrZero(parameters, P_RATE_UPPER);
    if (highest > 0.0)
        s.highestRateBpm = highest;
    const double sensitivity = ParameterOrZero(parameters, P_THRESHOLD_SENSITIVITY);
    if (sensitivity >= 1.0)
        s.sensitivity = sensitivity;
    return s;
}

int32_t CAutoMarkCalculation::FindRWaveCycles(const CAutoMarkQueue& channel, std::vector<ECGBeatRecord>& records,
                                              std::vector<CAutoMarkQueue>& windows, float rate, int32_t start,
                                              int32_t end, const std::vector<double>& parameters, double blockStart,
                                              int32_t blockNumber, IAutoMarkProgress* progress,
                                              double blockTimeOffset)
{
    const auto par = [&parameters](size_t k) { return ParameterOrZero(parameters, k); };
    const wxString prefix = progress ? progress->GetStatusText() : wxString();
    const auto show = [progress](const wxString& text)
    {
        if (progress)
            progress->ShowStatus(text);
    };
    const double r = rate;
    const int64_t N = static_cast<int64_t>(channel.size());

    if (par(P_DATA_RANGE) > 0.0 && par(P_IGNORE_FIRST) > 0.0)
        start = TruncateToInt32(r * par(P_IGNORE_FIRST));
    show(_("Calculating Derivative"));
    show(_("Detecting R waves"));
    show(prefix + _("  : Finding Cycles"));

    if (start > N || start < 0)
        start = 0;
    // Half the least R-R interval. Without a usable highest rate (0, negative or not a
    // number) there is no least interval and beats are only kept apart by one sample.
    const double rateUpper = par(P_RATE_UPPER);
    const int64_t h = rateUpper > 0.0 ? TruncateToInt32(60.0 * r / rateUpper) / 2 : 0;
    const int64_t first = std::max<int64_t>(start, h + 1);
    const int32_t spacing = static_cast<int32_t>(std::min<int64_t>(2 * h + 1, std::numeric_limits<int32_t>::max()));
    if (end < 0)
        end = static_cast<int32_t>(std::min<int64_t>(N, std::numeric_limits<int32_t>::max()));

    const double pre = r * par(P_PRE_P) / 1000.0;
    const int64_t L = TruncateToInt32(r * par(P_CYCLE_DURATION) / 1000.0);
    const int64_t m = TruncateToInt32(r * par(P_MAX_PR) / 1000.0 + pre);
    const int64_t BL = std::max(L, m + 1);
    const int64_t qrs = TruncateToInt32(r * par(P_QRS_WIDTH) / 1000.0);
    const int32_t secondary = par(P_P_LARGER_THAN_R) > 0.0 ? TruncateToInt32(r * par(P_MAX_PR) / 1000.0) : 0;

    CAutoMarkIndices beats;
    std::vector<bool> downward;
    const int32_t firstIndex = static_cast<int32_t>(std::min<int64_t>(first, std::numeric_limits<int32_t>::max()));
    const bool fixedThreshold = par(P_FIXED_THRESHOLD) > 0.0;
    const bool inverted = par(P_INVERTED_QRS) > 0.0;
    if (fixedThreshold)
        FindBeats(channel, beats, static_cast<float>(par(P_UPPER_THRESHOLD)), static_cast<float>(par(P_LOWER_THRESHOLD)),
                  firstIndex, end, spacing, nullptr, secondary, static_cast<int32_t>(qrs));
    else
        FindQrsBeats(channel, beats, EcgQrsDetectorSettings(parameters, r), firstIndex, end, spacing, nullptr, inverted,
                     &downward);
    const int64_t K = static_cast<int64_t>(beats.size()) - 1;
    // An R-R interval above twice the block's median spans beats that were not found
    // (or a stretch without signal): its beat keeps its measures, but the interval is
    // flagged so that heart rate and R-R series leave it out. Before three intervals
    // tell the median, only one longer than the lowest rate allows is such a gap.
    std::vector<int64_t> deltas;
    for (int64_t k = 0; k < K; ++k)
        deltas.push_back(static_cast<int64_t>(beats[static_cast<size_t>(k + 1)]) - beats[static_cast<size_t>(k)]);
    double longestDelta = std::numeric_limits<double>::infinity();
    if (K >= 3)
    {
        std::vector<int64_t> sorted = deltas;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<ptrdiff_t>(sorted.size() / 2), sorted.end());
        longestDelta = 2.0 * static_cast<double>(sorted[sorted.size() / 2]);
    }
    else if (par(P_RATE_LOWER) > 0.0)
        longestDelta = 60.0 * r / par(P_RATE_LOWER);
    // Every beat is a cycle, the last one too when another came before it.
    const int64_t cycles = K >= 1 ? K + 1 : 0;
    show(prefix + wxString::Format(_("Detected %d cycles"), static_cast<int>(cycles)));

    double lowest[ECGBeatRecord::PARAMETER_COUNT], highest[ECGBeatRecord::PARAMETER_COUNT];
    if (records.size() >= 3)
    {
        const ECGBeatRecord maxRow = records.back();
        records.pop_back();
        const ECGBeatRecord minRow = records.back();
        records.pop_back();
        std::copy(std::begin(minRow.m_parameters), std::end(minRow.m_parameters), lowest);
        std::copy(std::begin(maxRow.m_parameters), std::end(maxRow.m_parameters), highest);
    }
    else
    {
        std::fill(std::begin(lowest), std::end(lowest), 1e9);
        std::fill(std::begin(highest), std::end(highest), -1e9);
        highest[ECGBeatRecord::HEART_RATE] = 0.0;
        highest[ECGBeatRecord::NOISE] = 0.0;
    }

    // The window must hold R (m >= 0) for its baseline and extremes to mean anything.
    const int64_t P = std::clamp<int64_t>(TruncateToInt32(pre), 0, BL);
    const int64_t tEnd = std::min<int64_t>(BL, TruncateToInt32(r * par(P_MAX_RT) / 1000.0 + static_cast<double>(m)));
    const double baselineChoice = par(P_ISOELECTRIC);
    int32_t appended = 0;
    int64_t previous = 0;
    for (int64_t k = 0; k < cycles; ++k)
    {
        if (progress && k % 10 == 0)
            show(prefix + wxString::Format(_("  :Calculating Parameters for cycle# %d"), static_cast<int>(k)));
        const int64_t i = beats[static_cast<size_t>(k)];
        // The last beat has no interval of its own: it shows the rate it came at, and
        // the group's heart rate leaves it out.
        const bool last = k == K;
        const int64_t delta = last ? i - beats[static_cast<size_t>(k - 1)] : beats[static_cast<size_t>(k + 1)] - i;
        int64_t R = i;
        // The QRS detector has placed its marks on the R wave already, inverted or not.
        if (inverted && fixedThreshold)
            R = FindMinIndex(static_cast<int32_t>(i), static_cast<int32_t>(std::min<int64_t>(i + delta, N)), channel);

        ECGBeatRecord record;
        double* v = record.m_parameters;
        v[ECGBeatRecord::HEART_RATE] = 60.0 * r / static_cast<double>(delta);
        v[ECGBeatRecord::RR_CHANGE] =
            last ? 0.0 : static_cast<float>(static_cast<float>(delta - previous) * 1000.0f / rate);
        previous = delta;
        record.m_time = static_cast<double>(static_cast<float>(R) / rate) + blockTimeOffset;
        record.m_rr_gap = !last && static_cast<double>(delta) > longestDelta;
        record.m_rr_unknown = last;

        // A beat near the end of the samples keeps the part of its window they hold,
        // once its QRS complex is whole.
        if (m < 0 || R - m <= 0 || N - R < std::max<int64_t>(qrs, 1))
            continue;
        const int64_t length = std::min(BL, N - (R - m));
        CAutoMarkQueue window(static_cast<size_t>(length));
        float xmin = channel[static_cast<size_t>(R)];
        for (int64_t j = 0; j < length; ++j)
        {
            const float x = channel[static_cast<size_t>(R - m + j)];
            window[static_cast<size_t>(j)] = x;
            xmin = std::min(xmin, x);
        }
        double B = 0.0;
        if (baselineChoice == 0.0)
            B = MeanOfFirst(window, length);
        else if (baselineChoice == 1.0)
            B = MeanOfFirst(window, std::min(P, length));

        double activity = 0.0, squares = 0.0;
        for (int64_t j = 0; j < length; ++j)
        {
            const float x = window[static_cast<size_t>(j)];
            if (j > 0)
                activity += std::fabs(x - window[static_cast<size_t>(j - 1)]);
            squares += (x - B) * (x - B);
        }
        const auto largest = [&](int64_t from, int64_t to)
        {
            float best = xmin;
            for (int64_t j = std::max<int64_t>(from, 0); j < std::min(to, length); ++j)
                best = std::max(best, window[static_cast<size_t>(j)]);
            return static_cast<double>(best);
        };
        // A lead whose complexes point downward has its R wave below the baseline: its
        // height counts downward, so that the artifact limits take its beats as they
        // take an upright lead's. "Inverted QRS" chosen keeps the signed value.
        const bool fromBelow = !inverted && static_cast<size_t>(k) < downward.size() && downward[static_cast<size_t>(k)];
        v[ECGBeatRecord::R_AMPLITUDE] = (channel[static_cast<size_t>(R)] - B) * (fromBelow ? -1.0 : 1.0);
        v[ECGBeatRecord::ACTIVITY] = activity;
        v[ECGBeatRecord::NOISE] = std::sqrt(squares);
        v[ECGBeatRecord::MINIMUM] = B - xmin;
        v[ECGBeatRecord::P_AMPLITUDE] = largest(P, m - qrs / 2) - B;
        v[ECGBeatRecord::T_AMPLITUDE] = largest(m + qrs / 2, tEnd) - B;

        windows.push_back(std::move(window));
        for (int j = 0; j < ECGBeatRecord::PARAMETER_COUNT; ++j)
        {
            if (v[j] < lowest[j])
                lowest[j] = v[j];
            if (v[j] > highest[j])
                highest[j] = v[j];
        }
        record.m_status = 1;
        record.m_r_index = static_cast<int32_t>(R);
        record.m_block_start = blockStart;
        record.m_block_number = blockNumber;
        record.m_beat_number = ++appended;
        records.push_back(record);
    }

    // A stretch without beats from the start of the range to its first cycle, or from
    // its last cycle to the end, is a gap like one between beats: the cycles found say
    // nothing of it, so it is told with them.
    if (appended > 0)
    {
        ECGBeatRecord& firstCycle = records[records.size() - static_cast<size_t>(appended)];
        ECGBeatRecord& lastCycle = records.back();
        const double before = static_cast<double>(firstCycle.m_r_index - std::max<int64_t>(start, 0));
        const double after = static_cast<double>(std::min<int64_t>(end, N) - lastCycle.m_r_index);
        if (before > longestDelta)
            firstCycle.m_silent_before = before / r;
        if (after > longestDelta)
            lastCycle.m_silent_after = after / r;
    }
    for (const double* extremes : {lowest, highest})
    {
        ECGBeatRecord row;
        std::copy(extremes, extremes + ECGBeatRecord::PARAMETER_COUNT, row.m_parameters);
        row.m_block_number = -1;
        row.m_beat_number = -1;
        records.push_back(row);
    }
    show(_("Done: Detecting R waves"));
    return vgf::RESULT_OK;
}
