// Metabolic segments: gas exchange averaged over fixed periods of a recording, from
// breath-by-breath gas analysis or from a mixing chamber.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/SmoothedDerivative.h"
#include "analysis/AutoMarkProgress.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/SegmentMarks.h"
#include "foundation/ResultCodes.h"

#include <wx/intl.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>

const double CAutoMarkCalculation::LUSK_KCAL_PER_LITRE[31] = {
    4.686, 4.690, 4.702, 4.714, 4.727, 4.739, 4.751, 4.764, 4.776, 4.788, 4.801,
    4.813, 4.825, 4.838, 4.850, 4.862, 4.875, 4.887, 4.899, 4.911, 4.924, 4.936,
    4.948, 4.961, 4.973, 4.985, 4.998, 5.010, 5.022, 5.035, 5.047,
};

namespace
{
using Queue = CAutoMarkQueue;

// Slots of the breath-by-breath segment.
enum BreathSegmentSlot : size_t
{
    BB_TIME = 1, BB_VO2 = 2, BB_VCO2 = 3, BB_VO2_KG = 4, BB_VCO2_KG = 5, BB_RER = 6, BB_REE = 7, BB_METS = 8,
    BB_O2_MIN = 9, BB_CO2_MAX = 10, BB_TIDAL = 11, BB_RATE = 12, BB_VI = 13, BB_VE = 14, BB_POWER = 15,
    BB_HEART_RATE = 16, BB_FAT = 17, BB_CARBOHYDRATE = 18, BB_ENERGY = 19, BB_CADENCE = 21, BB_SMO2 = 22,
};

// Slots of the mixing-chamber segment.
enum ChamberSegmentSlot : size_t
{
    MC_TIME = 1, MC_VO2 = 2, MC_VCO2 = 3, MC_VO2_KG = 4, MC_VCO2_KG = 5, MC_RER = 6, MC_REE = 7, MC_METS = 8,
    MC_FAT = 9, MC_CARBOHYDRATE = 10, MC_ENERGY = 11, MC_FEO2 = 12, MC_FECO2 = 13, MC_VE = 14, MC_POWER = 15,
    MC_HEART_RATE = 16, MC_RESPIRATORY_RATE = 17, MC_LACTATE = 18, MC_CADENCE = 19, MC_SMO2 = 20,
};

// Where one segment layout keeps the quantities derived from VO2 and VCO2.
struct CDerivedSlots
{
    size_t vo2, vco2, vo2kg, vco2kg, rer, ree, mets, fat, carbohydrate, energy;
};
constexpr CDerivedSlots BREATH_SLOTS = {BB_VO2, BB_VCO2, BB_VO2_KG, BB_VCO2_KG, BB_RER,
                                        BB_REE, BB_METS, BB_FAT,    BB_CARBOHYDRATE, BB_ENERGY};
constexpr CDerivedSlots CHAMBER_SLOTS = {MC_VO2, MC_VCO2, MC_VO2_KG, MC_VCO2_KG, MC_RER,
                                         MC_REE, MC_METS, MC_FAT,    MC_CARBOHYDRATE, MC_ENERGY};

// RER, resting energy expenditure, substrate split and energy per minute from VO2 and
// VCO2 in l/min.
void DeriveEnergy(std::vector<double>& v, const CDerivedSlots& s)
{
    const double rer = v[s.rer];
    v[s.ree] = (3.94 * v[s.vo2] + 1.1 * v[s.vco2]) * 1000.0 * 1.44;
    v[s.fat] = std::clamp((1.0 - rer) * 100.0 / 0.3, 0.0, 100.0);
    v[s.carbohydrate] = 100.0 - v[s.fat];
    const double index = std::clamp((rer - 0.7) * 100.0 + 0.5, 0.0, 30.0);
    v[s.energy] = CAutoMarkCalculation::LUSK_KCAL_PER_LITRE[static_cast<int>(index)] * v[s.vo2];
}

// The period length in samples: averaging time times rate, never negative.
int64_t PeriodLength(double seconds, double rate)
{
    const double p = seconds * rate;
    return p >= 1.0 ? static_cast<int64_t>(std::min(p, static_cast<double>(INT32_MAX))) : 0;
}

void ShowSegmentCount(IAutoMarkProgress* status, int segments, bool last = false)
{
    if (!status)
        return;
    // The count is shown at most ten times a second: a pause after every segment
    // (an hour's test has hundreds) made the calculation seconds long for nothing.
    using Clock = std::chrono::steady_clock;
    static Clock::time_point shown;
    const Clock::time_point now = Clock::now();
    if (!last && segments > 1 && now - shown < std::chrono::milliseconds(100))
        return;
    shown = now;
    status->ShowStatus(wxString::Format(_("Calculating Segment # %d"), segments));
}

// The mean of q over [s, e); 0 for a companion that is not there.
double CompanionMean(const Queue& q, bool present, int64_t s, int64_t e)
{
    if (!present || e <= s)
        return 0.0;
    double sum = 0.0;
    for (int64_t i = s; i < e; ++i)
        sum += q[static_cast<size_t>(i)];
    return sum / static_cast<double>(e - s);
}

// Sums of the breaths of the open period.
struct CBreathSums
{
    double time = 0, co2 = 0, o2Minimum = 0, heartRate = 0, power = 0, cadence = 0, smo2 = 0, rate = 0;
    double tidal = 0, expired = 0, inspired = 0, vo2 = 0, vco2 = 0;
    int64_t count = 0;
};

struct CBreathByBreath
{
    const Queue& o2;
    const Queue& co2;
    const Queue& volume;
    const Queue& heartRate;
    const Queue& power;
    const Queue& cadence;
    const Queue& smo2;
    float rate;
    float fio2, fico2, fin2, weight, averagingTime;
    double analyserFlow;

    int32_t Run(std::vector<std::vector<double>>& results, std::vector<wxString>& labels, IAutoMarkProgress* status,
                const ISegmentMarks& marks) const;
};

int32_t CBreathByBreath::Run(std::vector<std::vector<double>>& results, std::vector<wxString>& labels,
                             IAutoMarkProgress* status, const ISegmentMarks& marks) const
{
    const int64_t N = std::min({co2.size(), o2.size(), volume.size()});
    const double R = rate;
    const int64_t P = PeriodLength(averagingTime, R);
    const bool hasHeartRate = static_cast<int64_t>(heartRate.size()) >= N;
    const bool hasPower = static_cast<int64_t>(power.size()) >= N;
    const bool hasCadence = static_cast<int64_t>(cadence.size()) >= N;
    const bool hasSmo2 = static_cast<int64_t>(smo2.size()) >= N;
    auto O2 = [this](int64_t i) { return o2[static_cast<size_t>(i)]; };
    auto CO2 = [this](int64_t i) { return co2[static_cast<size_t>(i)]; };
    auto VOL = [this](int64_t i) { return volume[static_cast<size_t>(i)]; };

    // Breaths are the cycles of the CO2 signal, with a hysteresis of a tenth of its
    // swing (at most 10 %) around its middle.
    double largest = 0.0, smallest = 10.0;
    for (int64_t i = 0; i < N; ++i)
    {
        largest = std::max(largest, static_cast<double>(CO2(i)));
        smallest = std::min(smallest, static_cast<double>(CO2(i)));
    }
    const double mid = (smallest + largest) / 2.0;
    const double swing = std::min(largest - smallest, 10.0);
    CAutoMarkIndices C;
    C.reserve(static_cast<size_t>(std::max(0.0, static_cast<double>(N) / (5.0 * R))));
    CAutoMarkCalculation().FindCycles(co2, co2, C, static_cast<int32_t>(N), static_cast<float>(mid + swing / 20.0),
                                      static_cast<float>(mid - swing / 20.0), 0, static_cast<int32_t>(N), 0, status);
    if (C.size() < 3)
        return vgf::RESULT_OK;

    // The O2 signal lags the CO2 signal: measured on the first cycle from its start to
    // the O2 trough before the CO2 trough.
    const CAutoMarkQueue& o2q = o2;
    const int64_t firstCo2Minimum = CAutoMarkCalculation().FindMinIndex(C[0], C[1], co2);
    int64_t lag = CAutoMarkCalculation().FindMinIndex(C[0], static_cast<int32_t>(firstCo2Minimum), o2q) - C[0];

    // The first breath is the first whole CO2 cycle [C0, C1): its volume window
    // starts at the volume trough of the stretch of one such cycle before it.
    const int64_t firstLength = static_cast<int64_t>(C[1]) - C[0];
    int64_t anchor = CAutoMarkCalculation().FindMinIndex(
        static_cast<int32_t>(std::max<int64_t>(static_cast<int64_t>(C[0]) - firstLength, 0)), C[0], volume);
    // The periods run from where the breathing reaches the sensor: the rise of
    // the CO2 that ends at the first peak. Each breath counts in the period that
    // holds its middle (the time the row shows), so no breath is left out at a
    // period's end and each row's time lies in its own period.
    int64_t periodStart = C[0];
    while (periodStart > 0 && CO2(periodStart - 1) >= static_cast<float>(mid + swing / 20.0))
        --periodStart;
    const int64_t step = std::max<int64_t>(P, 1);
    int64_t periodEnd = periodStart + step;
    int64_t previousEnd = 0;
    int segments = 0;
    const double sampledPerSample = (analyserFlow / 60.0) / (R * 1000.0);
    CBreathSums sums;
    std::vector<double> v(CAutoMarkCalculation::BREATH_BY_BREATH_SLOTS, 0.0);

    int64_t lastUsedEnd = 0;
    // Closes the open period: a row when it holds a breath. A period no breath's
    // middle falls in (one breath spans it) gives no row; its marks go to the next.
    auto closePeriod = [&] {
        if (sums.count > 0)
        {
            const double m = static_cast<double>(sums.count);
            v[BB_TIME] = sums.time / m;
            v[BB_VO2] = sums.vo2 / m;
            v[BB_VCO2] = sums.vco2 / m;
            v[BB_O2_MIN] = sums.o2Minimum / m;
            v[BB_CO2_MAX] = sums.co2 / m;
            v[BB_TIDAL] = sums.tidal / m;
            v[BB_RATE] = sums.rate / m;
            v[BB_POWER] = sums.power / m;
            v[BB_HEART_RATE] = sums.heartRate / m;
            v[BB_CADENCE] = sums.cadence / m;
            v[BB_SMO2] = sums.smo2 / m;
            v[BB_VE] = v[BB_RATE] * sums.expired / m;
            v[BB_VI] = v[BB_RATE] * sums.inspired / m;
            if (v[BB_VO2] > 0.0)
                v[BB_RER] = v[BB_VCO2] / v[BB_VO2];
            v[BB_VO2_KG] = v[BB_VO2] / weight;
            v[BB_VCO2_KG] = v[BB_VCO2] / weight;
            v[BB_METS] = v[BB_VO2_KG] * 10.0 / 35.0;
            v[BB_VO2] /= 1000.0;
            v[BB_VCO2] /= 1000.0;
            DeriveEnergy(v, BREATH_SLOTS);
            results.push_back(v);
            wxString label;
            for (size_t mark = 0; mark < marks.GetMarkCount(); ++mark)
                marks.AppendLabelIfInRange(mark, static_cast<int32_t>(previousEnd),
                                           static_cast<int32_t>(std::min<int64_t>(periodEnd, INT32_MAX)), label);
            labels.push_back(label);
            v.assign(CAutoMarkCalculation::BREATH_BY_BREATH_SLOTS, 0.0);
            previousEnd = periodEnd;
            sums = CBreathSums();
            ShowSegmentCount(status, ++segments);
        }
        periodEnd += step;
    };

    for (size_t k = 1; k < C.size(); ++k)
    {
        const int64_t s = C[k - 1];
        const int64_t e = C[k];
        const int64_t n = e - s;
        const int64_t previousAnchor = anchor;
        anchor = s;
        if (n < 1 || e + lag >= N)
            continue;

        const double c = CO2(s);
        const int64_t co2Minimum = CAutoMarkCalculation().FindMinIndex(static_cast<int32_t>(s),
                                                                       static_cast<int32_t>(e), co2);
        anchor = CAutoMarkCalculation().FindMinIndex(static_cast<int32_t>(s), static_cast<int32_t>(e), volume);
        const double meanHeartRate = CompanionMean(heartRate, hasHeartRate, s, e);
        const double meanPower = CompanionMean(power, hasPower, s, e);
        const double meanCadence = CompanionMean(cadence, hasCadence, s, e);
        const double meanSmo2 = CompanionMean(smo2, hasSmo2, s, e);
        const int64_t o2Minimum = co2Minimum > s ? CAutoMarkCalculation().FindMinIndex(
                                                       static_cast<int32_t>(s), static_cast<int32_t>(co2Minimum), o2q)
                                                 : s;
        lag = o2Minimum - s;
        // The aligned O2 window of this breath must lie inside the recording too.
        if (o2Minimum + n > N)
            continue;

        double oMax = O2(s), vi = 0.0, ve = 0.0, o2Sum = 0.0, co2Sum = 0.0;
        for (int64_t j = 0; j < n; ++j)
        {
            const int64_t at = previousAnchor + j;
            const double dV = at >= 1 ? static_cast<double>(VOL(at)) - VOL(at - 1) : 0.0;
            const double o = O2(o2Minimum + j);
            const double q = CO2(s + j);
            oMax = std::max(oMax, o);
            if (dV >= 0.0)
                vi += dV - sampledPerSample;
            else
            {
                const double x = -dV + sampledPerSample;
                ve += x;
                o2Sum += o * x;
                co2Sum += q * x;
            }
        }
        const double f = static_cast<float>(60.0f * rate / static_cast<float>(n));
        const double o2Min = O2(o2Minimum);
        const double co2Min = CO2(co2Minimum);
        const double nitrogen = 100.0 - (o2Min + c);
        // Without an expired volume there is no expired gas to measure: no uptake.
        double vo2 = 0.0, vco2 = 0.0;
        if (ve != 0.0)
        {
            vo2 = (nitrogen * oMax / fin2 - std::fabs(o2Sum / ve)) * 10.0 * std::fabs(ve);
            vco2 = (std::fabs(co2Sum / ve) - nitrogen * co2Min / fin2) * 10.0 * std::fabs(ve);
        }
        const double time = static_cast<double>(s + e) / (2.0 * R);

        while (s + e >= 2 * periodEnd)
            closePeriod();
        sums.time += time;
        sums.co2 += c;
        sums.o2Minimum += o2Min;
        sums.heartRate += meanHeartRate;
        sums.power += meanPower;
        sums.cadence += meanCadence;
        sums.smo2 += meanSmo2;
        sums.rate += f;
        sums.tidal += std::fabs(ve);
        sums.expired += std::fabs(ve);
        sums.inspired += vi;
        sums.vo2 += f * vo2;
        sums.vco2 += f * vco2;
        ++sums.count;
        lastUsedEnd = e;
    }
    // A period is whole when no breath left (the one running at the end, or one
    // whose gas window passes the end) can have its middle in it.
    if (lastUsedEnd > 0)
        while (2 * periodEnd <= lastUsedEnd + N - std::max<int64_t>(lag, 0))
            closePeriod();
    if (segments > 0)
        ShowSegmentCount(status, segments, true);
    return vgf::RESULT_OK;
}
} // namespace

int32_t CAutoMarkCalculation::CalculateSegments(const COfflineCalcData& record, const CAutoMarkQueue& o2,
                                                const CAutoMarkQueue& co2, const CAutoMarkQueue& volume,
                                                const CAutoMarkQueue& heartRate, const CAutoMarkQueue& power,
                                                const CAutoMarkQueue& respiratoryRate, const CAutoMarkQueue& cadence,
                                                const CAutoMarkQueue& smo2, std::vector<std::vector<double>>& results,
                                                std::vector<wxString>& labels, float rate, int32_t breathByBreath,
                                                IAutoMarkProgress* status, const ISegmentMarks& marks)
{
    if (status)
        status->ShowStatus(_("Starting Calculations"));
    const float fio2 = static_cast<float>(record.GetParameter(0));
    const float fico2 = static_cast<float>(record.GetParameter(1));
    const float averagingTime = static_cast<float>(record.GetParameter(2));
    const float weight = std::max(static_cast<float>(record.GetParameter(3)), 1.0f);
    if (breathByBreath == 0)
        return CalculateMixingChamberSegments(o2, co2, volume, heartRate, power, respiratoryRate, cadence, smo2,
                                              results, labels, rate, status, marks, fio2, fico2, weight,
                                              averagingTime);
    const float fin2 = 100.0f - (fio2 + fico2);
    // No nitrogen in the inspired gas, or no rate, leaves nothing to divide by.
    if (!(fin2 > 0.0f) || !(rate > 0.0f))
        return vgf::RESULT_OK;
    const CBreathByBreath pass{o2,   co2,   volume, heartRate, power,  cadence,       smo2,
                               rate, fio2, fico2,  fin2,      weight, averagingTime, record.GetParameter(6)};
    return pass.Run(results, labels, status, marks);
}

int32_t CAutoMarkCalculation::CalculateMixingChamberSegments(
    const CAutoMarkQueue& o2, const CAutoMarkQueue& co2, const CAutoMarkQueue& volume, const CAutoMarkQueue& heartRate,
    const CAutoMarkQueue& power, const CAutoMarkQueue& respiratoryRate, const CAutoMarkQueue& cadence,
    const CAutoMarkQueue& smo2, std::vector<std::vector<double>>& results, std::vector<wxString>& labels, float rate,
    IAutoMarkProgress* status, const ISegmentMarks& marks, double fio2, double fico2, double weight,
    double averagingTime)
{
    const float fin2 = 100.0f - static_cast<float>(fio2 + fico2);
    if (!(fin2 > 0.0f) || !(rate > 0.0f))
        return vgf::RESULT_OK;
    weight = std::max(weight, 1.0);
    const int64_t N = std::min({co2.size(), o2.size(), volume.size()});
    const double R = rate;
    const int64_t P = PeriodLength(averagingTime, R);
    auto present = [N](const Queue& q) { return static_cast<int64_t>(q.size()) >= N; };
    const bool hasHeartRate = present(heartRate), hasPower = present(power), hasRespiration = present(respiratoryRate);
    const bool hasCadence = present(cadence), hasSmo2 = present(smo2);
    auto at = [](const Queue& q, int64_t i) { return static_cast<double>(q[static_cast<size_t>(i)]); };

    // Flow: the smoothed first derivative of the volume (sum of three samples less the
    // three before, times rate / 9) at the last sample of the older sum; the last three
    // samples, which have no newer sum, repeat the last one computed.
    Queue flow(static_cast<size_t>(N), 0.0f);
    if (N >= 10)
    {
        SmoothedDerivativeState state;
        SmoothedDerivative(state, volume.data(), flow.data(), rate, 0, static_cast<int32_t>(N), 0);
        std::fill(flow.end() - 3, flow.end(), flow[static_cast<size_t>(N) - 4]);
    }
    auto F = [&flow](int64_t i) { return static_cast<double>(flow[static_cast<size_t>(i)]); };

    std::vector<double> v(MIXING_CHAMBER_SLOTS, 0.0);
    int64_t m = 0, lo = 0, hi = P;
    double previousVolume = 0.0, rememberedPower = 0.0;
    int segments = 0;
    for (int64_t i = 0; i < N; ++i)
    {
        v[MC_LACTATE] = -1.0;
        // The gas samples reach the analyser 8 s after the others.
        const float later = static_cast<float>(i) + 8.0f * rate;
        const int64_t d = later < static_cast<float>(N - 1) ? static_cast<int64_t>(later) : N - 1;
        v[MC_FEO2] += at(o2, d);
        v[MC_FECO2] += at(co2, d);
        if (hasHeartRate)
            v[MC_HEART_RATE] += at(heartRate, i);
        if (hasPower)
            v[MC_POWER] += at(power, i);
        if (hasRespiration)
            v[MC_RESPIRATORY_RATE] += at(respiratoryRate, i);
        if (hasCadence)
            v[MC_CADENCE] += at(cadence, i);
        if (hasSmo2)
            v[MC_SMO2] += at(smo2, i);
        ++m;
        if (m < P)
            continue;

        const double count = static_cast<double>(m);
        for (size_t slot : {MC_FEO2, MC_FECO2, MC_POWER, MC_HEART_RATE, MC_RESPIRATORY_RATE, MC_CADENCE, MC_SMO2})
            v[slot] /= count;
        v[MC_FECO2] = std::max(v[MC_FECO2], 0.0);
        const double feo2 = v[MC_FEO2], feco2 = v[MC_FECO2];
        const double fen2 = 100.0 - (feco2 + feo2);
        v[MC_VE] = (at(volume, i) - previousVolume) * R * 60.0 / count;

        // Whole breaths: from the end of the first expiration in the period to the
        // start of the first inspiration after it, when that gives less.
        const int64_t end = std::min(hi, N);
        double peakFlow = -10.0;
        for (int64_t k = lo; k < end; ++k)
            peakFlow = std::max(peakFlow, F(k));
        const double M = 0.25 * peakFlow;
        int64_t k = lo;
        while (k < end && !(F(k) <= M))
            ++k;
        k = std::min(k, N - 1);
        while (k > 0 && !(F(k) > M))
            --k;
        while (k < end && !(F(k) <= 0.0))
            ++k;
        const int64_t a = std::max<int64_t>(k - 1, 0);
        if (a < hi)
        {
            int64_t b = hi;
            while (b < N && !(F(b) <= M))
                ++b;
            while (b < N && !(F(b) > M))
                ++b;
            if (a < b)
            {
                const int64_t g = std::min(b + 1, N - 1);
                const float whole = static_cast<float>((at(volume, g) - at(volume, a)) * R * 60.0 /
                                                       static_cast<double>(g - a + 1));
                if (whole < static_cast<float>(v[MC_VE]))
                    v[MC_VE] = whole;
            }
        }
        previousVolume = at(volume, i);
        v[MC_TIME] = static_cast<double>(i) / R;
        const double ve = v[MC_VE];
        v[MC_VO2] = (fio2 * fen2 / fin2 - feo2) * ve / 100.0;
        v[MC_VCO2] = (feco2 - fico2 * fen2 / fin2) * ve / 100.0;
        v[MC_VO2_KG] = v[MC_VO2] * 1000.0 / weight;
        v[MC_VCO2_KG] = v[MC_VCO2] * 1000.0 / weight;
        if (v[MC_VO2] != 0.0)
            v[MC_RER] = v[MC_VCO2] / v[MC_VO2];
        v[MC_METS] = v[MC_VO2_KG] * 10.0 / 35.0;
        DeriveEnergy(v, CHAMBER_SLOTS);

        wxString label;
        if (!hasPower)
            v[MC_POWER] = rememberedPower;
        const int32_t from = static_cast<int32_t>(std::min<int64_t>(lo, INT32_MAX));
        const int32_t to = static_cast<int32_t>(std::min<int64_t>(hi, INT32_MAX));
        for (size_t mark = 0; mark < marks.GetMarkCount(); ++mark)
        {
            if (!marks.AppendLabelIfInRange(mark, from, to, label))
                continue;
            const double lactate = marks.GetLactateValue(mark);
            if (lactate > 0.0)
                v[MC_LACTATE] = lactate;
            const double markPower = marks.GetPowerValue(mark);
            if (!hasPower && markPower >= 0.0)
            {
                v[MC_POWER] = markPower;
                rememberedPower = markPower;
            }
        }
        results.push_back(v);
        labels.push_back(label);
        v.assign(MIXING_CHAMBER_SLOTS, 0.0);
        ShowSegmentCount(status, ++segments);
        m = 0;
        lo = hi;
        hi += P;
    }
    if (segments > 0)
        ShowSegmentCount(status, segments, true);
    return vgf::RESULT_OK;
}
