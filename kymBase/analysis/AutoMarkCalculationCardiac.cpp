// Cardiac cycle parameters of up to four pressure channels, for single heart cycles and
// for averaged cycles. Both locate the cycle's points in their own way and then share
// the measurement.
#include "analysis/AutoMarkCalculation.h"

#include "analysis/CheckedSamples.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/RelaxationFit.h"
#include "analysis/RunningExtremum.h"
#include "analysis/SmoothedDerivative.h"

#include <algorithm>
#include <cmath>

namespace
{
// Slots of channel 0; channels 1 to 3 use the same offsets from 26 k for the slots
// below 33.
enum CardiacSlot : size_t
{
    CS_MEASURED = 0,
    CS_START_TIME = 1,
    CS_HEART_RATE = 2,
    CS_SYSTOLIC_DURATION = 3,
    CS_DIASTOLIC_DURATION = 4,
    CS_CYCLE_DURATION = 5,
    CS_FILL_TIME = 6,
    CS_ES_TO_NEXT_ED = 7,
    CS_MAXIMUM = 8,
    CS_MINIMUM = 9,
    CS_SLOPE_MAX = 10,
    CS_SLOPE_MIN = 11,
    CS_MEAN = 12,
    CS_WEIGHTED_MEAN = 13,
    CS_CONTRACTILITY = 14,
    CS_RELAXATION_INDEX = 15,
    CS_PULSE_HEIGHT = 16,
    CS_ESP = 17,
    CS_EDP = 18,
    CS_DEVELOPED = 19,
    CS_LVEDP = 20,
    CS_NOTCH_PRESSURE = 21,
    CS_TAU_WEISS = 22,
    CS_TAU_LOGISTIC = 23,
    CS_TAU_GLANTZ = 24,
    CS_HALF_FALL = 25,
    CS_TIME_TO_PEAK = 26,
    CS_EJECTION = 27,
    CS_RECOVERY = 28,
    CS_TENSION_TIME = 29,
    CS_RELAXATION_TIME = 30,
    CS_SLOPE_AT_A = 31,
    CS_SLOPE_AT_B = 32,
    CS_ISOVOLUMETRIC = 33,
    CS_ES_INDEX = 139,
    CS_ED_INDEX = 140,
    CS_SLOPE_MAX_INDEX = 141,
    CS_SLOPE_MIN_INDEX = 142,
    CS_MAXIMUM_INDEX = 143,
    CS_MINIMUM_INDEX = 144,
    CS_NOTCH_INDEX = 145,
    CS_FILL_END_INDEX = 146,
    CS_NEXT_ED_INDEX = 147,
    CS_CYCLE_START = 148,
};
constexpr size_t CHANNEL_BLOCK = 26;
// Samples before a known cycle start from which its points are looked for.
constexpr int64_t CYCLE_LEAD = 5;
constexpr size_t MAX_CHANNELS = 4;

// Parameters of the analysis record: a group of seven per pressure channel k at 7 k.
enum CardiacParameter : size_t
{
    CP_FIT_LIMIT = 0,       // mmHg above the ED pressure
    CP_RECOVERY_LEVEL = 1,  // percent of Pmax - Pmin (channel 0)
    CP_RELAXATION_LEVEL = 2, // percent of the smallest dP/dt (channel 0)
    CP_LEVEL_A = 3,
    CP_LEVEL_B = 4,
    CP_TYPE = 5,            // 0 arterial, 1 ventricular
    CP_GROUP = 7,
    CP_ED_FROM_ECG = 33,
};

struct CChannelParameters
{
    double fitLimit, recoveryLevel, relaxationLevel, levelA, levelB, type;
    CChannelParameters(const COfflineCalcData& record, size_t k)
    {
        const size_t g = CP_GROUP * k;
        fitLimit = record.GetParameter(g + CP_FIT_LIMIT);
        recoveryLevel = record.GetParameter(g + CP_RECOVERY_LEVEL);
        relaxationLevel = record.GetParameter(g + CP_RELAXATION_LEVEL);
        levelA = record.GetParameter(g + CP_LEVEL_A);
        levelB = record.GetParameter(g + CP_LEVEL_B);
        type = record.GetParameter(g + CP_TYPE);
    }
    bool Arterial() const { return type == 0.0; }
    bool Ventricular() const { return type == 1.0; }
};

using CRunning = CRunningExtremum<float>;

// Going down from just below `top` while above `bottom`, the first index with P at or
// below `level`, and dP/dt there; 0 when there is none.
double SlopeAtLevel(const CCheckedSamples& p, const CCheckedSamples& v, int64_t top, int64_t bottom, double level)
{
    for (int64_t i = top - 1; i > bottom; --i)
        if (p(i) <= level)
            return v(i);
    return 0.0;
}

// From `from` while the fourth derivative is negative and the index above `bottom`,
// going down; the index after the stop. A start at or beyond the end of the queue (a
// next cycle found at the very end of an averaged window) does not search: from + 1.
int64_t EndDiastoleFromFourth(const CCheckedSamples& d4, int64_t from, int64_t bottom)
{
    if (from >= d4.Size())
        return from + 1;
    int64_t i = from;
    while (i > bottom && d4(i) < 0.0f)
        --i;
    return i + 1;
}

// The three time constants of the pressure fall that begins at `from`: points while
// below `end` and P above edp + fit limit, the pressures lifted above 0 by twice a
// negative minimum. Only ventricular channels are fitted; the others keep -1.
void TimeConstants(const CCheckedSamples& p, const CCheckedSamples& v, const CChannelParameters& parameters,
                   float minimum, double edp, int64_t from, int64_t end, float rate, double* out)
{
    out[0] = out[1] = out[2] = CRelaxationFit::NOT_FITTED;
    if (!parameters.Ventricular())
        return;
    const double offset = minimum < 0.0f ? 2.0 * std::fabs(minimum) : 0.0;
    const double limit = edp + parameters.fitLimit;
    CRelaxationFit fit;
    int64_t count = 1;
    for (int64_t i = std::max<int64_t>(from, 1); i < end && p(i) > limit; ++i, ++count)
        fit.Add(static_cast<double>(count) * 1000.0 / rate, p(i) + offset, v(i) / 1000.0);
    fit.Fit(out[0], out[1], out[2]);
}

// slope / pressure, left 0 when the pressure is 0.
void IndexAt(double slope, float pressure, double& out)
{
    if (pressure != 0.0f)
        out = slope / pressure;
}

// Channels 1 to 3 over the cycle [s, e) at channel 0's ES and ED: extremes starting
// from the values at s, mean, indices, pressures at ES and ED, the slopes at the
// channel's levels and its time constants.
void MeasureOtherChannel(const COfflineCalcData& record, size_t k, const CCheckedSamples& p, const CCheckedSamples& v,
                         int64_t s, int64_t e, int64_t es, int64_t ed, float rate, std::vector<double>& out)
{
    const CChannelParameters parameters(record, k);
    CRunning maximum{p(s), s}, minimum{p(s), s}, slopeMax{v(s), s}, slopeMin{v(s), s};
    double sum = 0.0;
    for (int64_t i = s; i < e; ++i)
    {
        const float x = p(i);
        maximum.Max(x, i);
        minimum.Min(x, i);
        sum += x;
        slopeMax.Max(v(i), i);
        slopeMin.Min(v(i), i);
    }
    double* b = out.data() + CHANNEL_BLOCK * k;
    b[CS_MAXIMUM] = maximum.value;
    b[CS_MINIMUM] = minimum.value;
    b[CS_SLOPE_MAX] = slopeMax.value;
    b[CS_SLOPE_MIN] = slopeMin.value;
    b[CS_MEAN] = sum / static_cast<double>(e - s);
    b[CS_WEIGHTED_MEAN] = (2.0 * minimum.value + maximum.value) / 3.0;
    IndexAt(slopeMax.value, p(slopeMax.index), b[CS_CONTRACTILITY]);
    IndexAt(slopeMin.value, p(slopeMin.index), b[CS_RELAXATION_INDEX]);
    b[CS_PULSE_HEIGHT] = static_cast<double>(maximum.value) - minimum.value;
    const double esp = es >= 0 ? p(es) : -1.0;
    const double edp = ed >= 0 ? p(ed) : -1.0;
    b[CS_ESP] = esp;
    b[CS_EDP] = edp;
    b[CS_DEVELOPED] = esp - edp;
    TimeConstants(p, v, parameters, minimum.value, edp, slopeMin.index, e, rate, b + CS_TAU_WEISS);
    b[CS_SLOPE_AT_A] = SlopeAtLevel(p, v, maximum.index, s, parameters.levelA);
    b[CS_SLOPE_AT_B] = SlopeAtLevel(p, v, maximum.index, s, parameters.levelB);
}

// The located points of channel 0 and the bounds of the measurement.
struct CCardiacCycle
{
    int64_t s = 0, e = 0;    // the cycle
    int64_t levelBound = 0;  // the level search stays above it
    int64_t notchBound = 0;  // the arterial notch search stays below it
    CRunning pmax{}, pmin{}; // pressure extremes (the minimum before the maximum)
    CRunning slopeMax{}, slopeMin{};
    int64_t lvedp0 = 0, nextLvedp = 0, es = 0, ed = 0, nextEd = 0, notch = 0;
};

// ES from the fourth derivative between the pressure peak and the steepest fall,
// then back towards their midpoint while the fourth derivative stays above 0.
int64_t EndSystole(CAutoMarkCalculation& calc, const CCheckedSamples& d4, int64_t pmaxIndex, int64_t slopeMinIndex)
{
    int64_t es = calc.FindMaxIndex(static_cast<int32_t>(pmaxIndex), static_cast<int32_t>(slopeMinIndex), d4.Samples());
    const int64_t mid = (es + pmaxIndex) / 2;
    while (es > mid)
    {
        --es;
        if (!(d4(es) > 0.0f))
            break;
    }
    return es;
}

double Ms(int64_t samples, float rate)
{
    return static_cast<double>(samples) * 1000.0 / rate;
}

// Everything that follows from the located points of channel 0, and channels 1 to 3.
void MeasureCycle(const COfflineCalcData& record, const CCheckedSamples& p, const CCheckedSamples& v,
                  CCardiacCycle& c, float rate, std::vector<double>& out)
{
    const CChannelParameters parameters(record, 0);
    const int64_t s = c.s, e = c.e;
    // End diastole and LVEDP come no later than the steepest rise.
    c.ed = std::min(c.ed, c.slopeMax.index);
    const int64_t lvedp = std::min(std::max(c.lvedp0, c.ed), c.slopeMax.index);
    double esp = -1.0, edp = -1.0;
    if (c.es >= 0 && c.ed >= 0 && lvedp >= 0)
    {
        esp = p(c.es);
        edp = p(c.ed);
    }
    out[CS_NOTCH_PRESSURE] = p(c.notch);
    out[CS_NOTCH_INDEX] = static_cast<double>(c.notch);

    if (parameters.Arterial())
    {
        // ES: the lowest pressure before the notch down to which the pressure stays at
        // or below the notch's; the notch: the highest after it while the pressure
        // stays at or above. Each moves only when its walk meets a sample.
        const float notchPressure = p(c.notch);
        bool any = false;
        float best = 0.0f;
        for (int64_t j = c.notch - 1; j > c.pmax.index && !(p(j) > notchPressure); --j)
            if (!any || p(j) < best)
            {
                any = true;
                best = p(j);
                c.es = j;
            }
        any = false;
        for (int64_t j = c.notch + 1; j < c.notchBound && !(p(j) < notchPressure); ++j)
            if (!any || p(j) > best)
            {
                any = true;
                best = p(j);
                c.notch = j;
            }
        esp = p(c.es);
        out[CS_NOTCH_PRESSURE] = p(c.notch);
        out[CS_NOTCH_INDEX] = static_cast<double>(c.notch);
    }

    // The next end diastole follows this end systole.
    if (c.nextEd <= c.es)
        c.nextEd = std::max(c.nextLvedp, c.es);
    int64_t fillEnd = c.nextEd;
    for (int64_t j = c.es; j < e; ++j)
        if (p(j) <= edp)
        {
            fillEnd = j;
            break;
        }
    out[CS_FILL_TIME] = Ms(fillEnd - c.es, rate);
    out[CS_ES_TO_NEXT_ED] = Ms(c.nextEd - c.es, rate);
    out[CS_FILL_END_INDEX] = static_cast<double>(fillEnd);
    out[CS_NEXT_ED_INDEX] = static_cast<double>(c.nextEd);

    out[CS_MEASURED] = 1.0;
    out[CS_HEART_RATE] = static_cast<float>(rate * 60.0 / static_cast<double>(e - s));
    out[CS_MAXIMUM] = c.pmax.value;
    out[CS_MINIMUM] = c.pmin.value;
    out[CS_SLOPE_MAX] = c.slopeMax.value;
    out[CS_SLOPE_MIN] = c.slopeMin.value;
    out[CS_WEIGHTED_MEAN] = (2.0 * c.pmin.value + c.pmax.value) / 3.0;
    IndexAt(c.slopeMax.value, p(c.slopeMax.index), out[CS_CONTRACTILITY]);
    IndexAt(c.slopeMin.value, p(c.slopeMin.index), out[CS_RELAXATION_INDEX]);
    out[CS_PULSE_HEIGHT] = static_cast<double>(c.pmax.value) - c.pmin.value;
    out[CS_ESP] = esp;
    out[CS_EDP] = edp;
    out[CS_DEVELOPED] = esp - edp;
    out[CS_LVEDP] = p(lvedp);
    out[CS_SYSTOLIC_DURATION] = Ms(c.slopeMin.index - lvedp, rate);
    out[CS_DIASTOLIC_DURATION] = Ms(c.nextLvedp - c.slopeMin.index, rate);
    out[CS_CYCLE_DURATION] = Ms(c.nextLvedp - lvedp, rate);
    out[CS_TIME_TO_PEAK] = Ms(c.pmax.index - c.ed, rate);
    out[CS_EJECTION] = Ms(c.slopeMin.index - c.ed, rate);
    out[CS_ISOVOLUMETRIC] = Ms(c.slopeMax.index - lvedp, rate);
    out[CS_ES_INDEX] = static_cast<double>(c.es);
    out[CS_ED_INDEX] = static_cast<double>(c.ed);
    out[CS_SLOPE_MAX_INDEX] = static_cast<double>(c.slopeMax.index);
    out[CS_SLOPE_MIN_INDEX] = static_cast<double>(c.slopeMin.index);
    out[CS_MAXIMUM_INDEX] = static_cast<double>(c.pmax.index);
    out[CS_MINIMUM_INDEX] = static_cast<double>(c.pmin.index);

    double tension = 0.0;
    for (int64_t j = lvedp; j < c.slopeMax.index; ++j)
        tension += p(j);
    out[CS_TENSION_TIME] = tension;

    out[CS_SLOPE_AT_A] = SlopeAtLevel(p, v, c.pmax.index, c.levelBound, parameters.levelA);
    out[CS_SLOPE_AT_B] = SlopeAtLevel(p, v, c.pmax.index, c.levelBound, parameters.levelB);

    // Relaxation time (dP/dt back above a share of its minimum) and half-fall time
    // (pressure below the midpoint of the pressure at the steepest fall and Pmin).
    const double relaxationLevel = c.slopeMin.value * parameters.relaxationLevel / 100.0;
    const float halfLevel =
        static_cast<float>((static_cast<double>(p(c.slopeMin.index)) - c.pmin.value) * 0.5 + c.pmin.value);
    bool relaxed = false, halved = false;
    int64_t count = 1;
    for (int64_t i = c.slopeMin.index + 1; i < e && !(relaxed && halved); ++i, ++count)
    {
        if (!relaxed && v(i) > relaxationLevel)
        {
            relaxed = true;
            out[CS_RELAXATION_TIME] = Ms(count, rate);
        }
        if (!halved && p(i) < halfLevel)
        {
            halved = true;
            out[CS_HALF_FALL] = Ms(count, rate);
        }
    }

    const double recoveryLevel =
        c.pmin.value + (static_cast<double>(c.pmax.value) - c.pmin.value) * parameters.recoveryLevel / 100.0;
    int64_t recovered = c.pmax.index + 1;
    while (recovered < e && !(p(recovered) <= recoveryLevel))
        ++recovered;
    out[CS_RECOVERY] = Ms(std::min(recovered, e) - c.ed, rate);

    TimeConstants(p, v, parameters, c.pmin.value, edp, c.slopeMin.index, e, rate, out.data() + CS_TAU_WEISS);
}

// Channels 1 to 3 that have pressure and slope queues covering [0, e).
void MeasureOtherChannels(const COfflineCalcData& record, const std::vector<const CAutoMarkQueue*>& pressures,
                          const std::vector<const CAutoMarkQueue*>& slopes, const CCardiacCycle& c, float rate,
                          std::vector<double>& out)
{
    for (size_t k = 1; k < std::min(pressures.size(), MAX_CHANNELS); ++k)
    {
        if (!pressures[k] || k >= slopes.size() || !slopes[k])
            continue;
        const CCheckedSamples p(*pressures[k]), v(*slopes[k]);
        if (p.Size() < c.e || v.Size() < c.e)
            continue;
        MeasureOtherChannel(record, k, p, v, c.s, c.e, c.es, c.ed, rate, out);
    }
}

bool UsableRate(float rate)
{
    return rate > 0.0f && std::isfinite(rate);
}

// Half the width of a QRS complex.
constexpr double QRS_HALF_SECONDS = 0.06;
// A change of the ECG at least this share of the steepest of a stretch is part of a QRS.
constexpr double QRS_SLOPE_SHARE = 0.5;
// The R wave of a pulse lies within this share of the cycle before its foot: its
// transit to the pressure is shorter than a cycle, and the beat before lies earlier.
constexpr double TRANSIT_CYCLE_SHARE = 0.8;

// The R wave of the beat whose pulse rises steepest at `rise`: the last QRS of the ECG
// in [earliest, rise] (its last change at least half as steep as the steepest there),
// at the largest sample within a QRS's half width of it (the nearest of equal ones), so
// that an RS complex whose S is the deeper gives its R. -1 when the ECG does not reach
// the stretch or is flat there.
int64_t RWaveBefore(const CCheckedSamples& ecg, int64_t earliest, int64_t rise, float rate)
{
    const int64_t from = std::max<int64_t>(earliest, 0), to = std::min(rise, ecg.Size() - 1);
    if (to - from < 2)
        return -1;
    float steepest = 0.0f;
    for (int64_t i = from; i < to; ++i)
        steepest = std::max(steepest, std::fabs(ecg(i + 1) - ecg(i)));
    if (!(steepest > 0.0f))
        return -1;
    int64_t qrs = to;
    for (int64_t i = to - 1; i >= from; --i)
        if (std::fabs(ecg(i + 1) - ecg(i)) >= QRS_SLOPE_SHARE * steepest)
        {
            qrs = i;
            break;
        }
    const auto half = std::max<int64_t>(1, std::llround(QRS_HALF_SECONDS * rate));
    int64_t r = std::max(from, qrs - half);
    for (int64_t i = r + 1; i <= std::min(to, qrs + half); ++i)
        if (ecg(i) > ecg(r) || (ecg(i) == ecg(r) && std::abs(i - qrs) < std::abs(r - qrs)))
            r = i;
    return r;
}
} // namespace

std::vector<double> CAutoMarkCalculation::CalculateCardiacParameters(
    const COfflineCalcData& record, const std::vector<const CAutoMarkQueue*>& pressures,
    const std::vector<CAutoMarkQueue>& slopes, const CAutoMarkQueue* ecg, const CAutoMarkQueue& secondDerivative,
    const CAutoMarkQueue& fourthDerivative, float rate, int32_t start, int32_t end, int32_t end2)
{
    std::vector<double> out(CARDIAC_SLOTS, 0.0);
    const int64_t s = start, e = end;
    if (e - s < 2 || pressures.empty() || !pressures[0] || static_cast<int64_t>(pressures[0]->size()) < e ||
        s < 0 || slopes.empty() || !UsableRate(rate))
        return out;
    try
    {
        std::vector<double> result(CARDIAC_SLOTS, 0.0);
        const CCheckedSamples p(*pressures[0]), v(slopes[0]), d2(secondDerivative), d4(fourthDerivative);
        const bool ecgMode = record.GetParameter(CP_ED_FROM_ECG) == 1.0 && ecg &&
                             static_cast<int64_t>(ecg->size()) >= e;

        result[CS_START_TIME] = static_cast<float>(static_cast<float>(s) / rate);
        result[CS_CYCLE_START] = static_cast<double>(s);

        CCardiacCycle c;
        c.s = s;
        c.e = e;
        c.levelBound = s;
        c.pmax = {p(s), s};
        c.slopeMax = {0.0f, s};
        c.slopeMin = {0.0f, s};
        double sum = 0.0;
        for (int64_t i = s; i < e; ++i)
        {
            const float x = p(i);
            sum += x;
            c.pmax.Max(x, i);
        }
        // The steepest rise is the upstroke's, up to the peak, and the steepest fall the
        // relaxation's, after it: the durations between the cycle's points are never
        // negative.
        for (int64_t i = s; i <= c.pmax.index; ++i)
            c.slopeMax.Max(v(i), i);
        c.slopeMin = {0.0f, c.pmax.index};
        for (int64_t i = c.pmax.index; i < e; ++i)
            c.slopeMin.Min(v(i), i);
        // The smallest pressure of the cycle: before its peak lies only its foot, which a
        // cycle that starts at its peak (a square wave) does not have.
        c.pmin = {p(s), s};
        for (int64_t i = s; i < e; ++i)
            c.pmin.Min(p(i), i);
        result[CS_MEAN] = sum / static_cast<double>(e - s);

        c.lvedp0 = FindMaxIndex(start, static_cast<int32_t>(c.slopeMax.index), d2.Samples());
        const int64_t nextPeak = FindMaxIndex(end, end2, p.Samples());
        c.nextLvedp = FindMaxIndex(end, static_cast<int32_t>(nextPeak), d2.Samples());
        c.es = EndSystole(*this, d4, c.pmax.index, c.slopeMin.index);
        if (ecgMode)
        {
            // End diastole is the R wave of the beat whose pulse the cycle holds, before
            // its upstroke, and the next one's before the next upstroke.
            const CCheckedSamples ecgSamples(*ecg);
            const auto reach = static_cast<int64_t>(TRANSIT_CYCLE_SHARE * static_cast<double>(e - s));
            const int64_t nextRise = FindMaxIndex(end, static_cast<int32_t>(std::max<int64_t>(nextPeak, e)), v.Samples());
            const int64_t r = RWaveBefore(ecgSamples, c.slopeMax.index - reach, c.slopeMax.index, rate);
            const int64_t next = RWaveBefore(ecgSamples, nextRise - reach, nextRise, rate);
            c.ed = r >= 0 ? r : EndDiastoleFromFourth(d4, c.lvedp0, s);
            c.nextEd = next >= 0 ? next : c.nextLvedp;
        }
        else
        {
            c.ed = EndDiastoleFromFourth(d4, c.lvedp0, s);
            c.nextEd = EndDiastoleFromFourth(d4, c.nextLvedp, s);
        }

        // Dicrotic notch: the peak of the second derivative between the pressure peak
        // and the last stretch of positive second derivative before the cycle's end.
        int64_t j = e;
        while (j > c.pmax.index && d2(j) > 0.0f)
            --j;
        c.notchBound = j;
        c.notch = FindMaxIndex(static_cast<int32_t>(c.pmax.index), static_cast<int32_t>(j), d2.Samples());

        MeasureCycle(record, p, v, c, rate, result);
        std::vector<const CAutoMarkQueue*> slopeList;
        for (const CAutoMarkQueue& q : slopes)
            slopeList.push_back(&q);
        MeasureOtherChannels(record, pressures, slopeList, c, rate, result);
        return result;
    }
    catch (const CSampleIndexOutside&)
    {
        return out;
    }
}

std::vector<double> CAutoMarkCalculation::CalculateAveragedCardiacParameters(
    const COfflineCalcData& record, const std::vector<CAutoMarkQueue>& averaged, const CAutoMarkQueue& ecg,
    float rate, int32_t peak, int32_t blockIndex, int32_t cycleStart, int32_t cycleEnd)
{
    std::vector<double> out(CARDIAC_SLOTS, 0.0);
    out[CS_START_TIME] = static_cast<float>(static_cast<float>(blockIndex) / rate);
    out[CS_CYCLE_START] = static_cast<double>(blockIndex);
    if (averaged.empty() || !UsableRate(rate))
        return out;
    const CAutoMarkQueue& pressure = averaged[0];
    const int64_t n = static_cast<int64_t>(pressure.size());
    const int64_t pk = peak;
    if (pk < 0 || pk >= n)
        return out;
    const bool given = cycleStart >= 0 && cycleStart < cycleEnd && cycleEnd <= n && cycleStart <= pk && pk < cycleEnd;
    try
    {
        std::vector<double> result = out;
        const bool ecgMode = record.GetParameter(CP_ED_FROM_ECG) == 1.0;
        const CCheckedSamples p(pressure), e(ecg);


        // Derivatives over the whole window.
        const int32_t count = static_cast<int32_t>(n);
        std::vector<CAutoMarkQueue> d(4, CAutoMarkQueue(static_cast<size_t>(n), 0.0f));
        static constexpr int32_t EDGES[4] = {6, 6, 9, 12};
        for (size_t k = 0; k < 4; ++k)
        {
            SmoothedDerivativeState state;
            SmoothedDerivative(state, k == 0 ? pressure : d[k - 1], d[k], rate, EDGES[k], count, 0);
        }
        const CCheckedSamples d1(d[0]), d2(d[1]), d4(d[3]);

        double total = 0.0;
        for (int64_t i = 0; i < n; ++i)
            total += p(i);
        const float mean = static_cast<float>(total / static_cast<double>(n));

        int64_t t = 0, u = n, q = n;
        if (given)
        {
            // The next cycle's points lie where its upstroke climbs back to the mean.
            t = cycleStart;
            u = cycleEnd;
            q = u;
            while (q < n && p(q) < mean)
                ++q;
        }
        else
        {
            // Cycle start: the lowest point of the stretch below the mean before the peak.
            for (int64_t i = pk - 1; i >= 1; --i)
                if (p(i) < mean)
                {
                    t = i;
                    break;
                }
            CRunning low{p(t), t};
            for (int64_t i = t - 1; i >= 1 && p(i) < mean; --i)
                low.Min(p(i), i);
            t = low.index;

            // Cycle end: the lowest point of the first stretch below the mean after the
            // peak; q is where that stretch ends.
            u = pk + 1;
            while (u < n && !(p(u) < mean))
                ++u;
            if (u < n)
            {
                CRunning endLow{p(u), u};
                for (q = u + 1; q < n && p(q) < mean; ++q)
                    endLow.Min(p(q), q);
                u = endLow.index;
            }
        }
        if (u == t)
            return out;

        CCardiacCycle c;
        c.s = t;
        c.e = u;
        // A cycle whose start is known is searched from a few samples before it, as a
        // single cycle is; otherwise from the window's start.
        const int64_t bound = given ? std::max<int64_t>(t - CYCLE_LEAD, 0) : 0;
        c.levelBound = bound;
        c.notchBound = u;
        c.pmax = {p(pk), pk};
        c.pmin = {p(t), t};
        c.slopeMax = {0.0f, 0};
        c.slopeMin = {0.0f, 0};
        double sum = 0.0;
        for (int64_t i = t; i < u; ++i)
        {
            sum += p(i);
            c.pmin.Min(p(i), i);
            if (i <= pk)
                c.slopeMax.Max(d1(i), i);
            if (i >= pk)
                c.slopeMin.Min(d1(i), i);
        }
        result[CS_MEAN] = static_cast<float>(sum / static_cast<double>(u - t));

        c.lvedp0 = FindMaxIndex(static_cast<int32_t>(bound), static_cast<int32_t>(c.slopeMax.index), d[1]);
        c.nextLvedp = FindMaxIndex(static_cast<int32_t>(u), static_cast<int32_t>(q), d[1]);
        c.es = EndSystole(*this, d4, pk, c.slopeMin.index);
        if (ecgMode && e.Size() > 0)
        {
            // The R waves before this cycle's upstroke and before the next one's.
            const auto reach = static_cast<int64_t>(TRANSIT_CYCLE_SHARE * static_cast<double>(u - t));
            const int64_t nextRise = FindMaxIndex(static_cast<int32_t>(u), static_cast<int32_t>(std::max(q, u)), d[0]);
            const int64_t r = RWaveBefore(e, c.slopeMax.index - reach, c.slopeMax.index, rate);
            const int64_t next = RWaveBefore(e, nextRise - reach, nextRise, rate);
            c.ed = r >= 0 ? r : EndDiastoleFromFourth(d4, c.lvedp0, bound);
            c.nextEd = next >= 0 ? next : c.nextLvedp;
        }
        else
        {
            c.ed = EndDiastoleFromFourth(d4, c.lvedp0, bound);
            c.nextEd = EndDiastoleFromFourth(d4, c.nextLvedp, bound);
        }
        c.notch = FindMaxIndex(static_cast<int32_t>(pk), static_cast<int32_t>(u), d[1]);

        MeasureCycle(record, p, d1, c, rate, result);

        std::vector<CAutoMarkQueue> slopes(std::min(averaged.size(), MAX_CHANNELS));
        std::vector<const CAutoMarkQueue*> pressures, slopeList;
        for (size_t k = 0; k < slopes.size(); ++k)
        {
            pressures.push_back(&averaged[k]);
            slopeList.push_back(&slopes[k]);
            if (k == 0)
                continue;
            slopes[k] = CAutoMarkQueue(averaged[k].size(), 0.0f);
            SmoothedDerivativeState state;
            SmoothedDerivative(state, averaged[k], slopes[k], rate, EDGES[0], static_cast<int32_t>(averaged[k].size()),
                               0);
        }
        MeasureOtherChannels(record, pressures, slopeList, c, rate, result);

        for (size_t slot = CS_ES_INDEX; slot <= CS_NEXT_ED_INDEX; ++slot)
            result[slot] += blockIndex;
        return result;
    }
    catch (const CSampleIndexOutside&)
    {
        return out;
    }
}
