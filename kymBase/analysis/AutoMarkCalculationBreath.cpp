// Respiration breath parameters: one vector of 17 values per breath.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/OfflineCalcData.h"

#include <algorithm>

namespace
{
// Slot 14 has no name here and keeps the 0 the vector starts with.
enum BreathSlot : size_t
{
    BR_MARKER = 0, BR_TIME = 1, BR_RATE = 2, BR_MINUTE_VOLUME = 3, BR_TIDAL = 4, BR_PEAK_INSPIRATORY = 5,
    BR_PEAK_EXPIRATORY = 6, BR_INSPIRATION = 7, BR_EXPIRATION = 8, BR_FRACTION = 9, BR_APNEA = 10,
    BR_COMPLIANCE = 11, BR_RESISTANCE = 12, BR_CONDUCTANCE = 13, BR_RISING = 15, BR_FALLING = 16,
};
} // namespace

// One pass over [start, end) finds the extremes; the level crossings are then searched from the
// volume's peak and from the start. Unusable input returns zeros, so a marker of 0 means that
// nothing was measured.
std::vector<double> CAutoMarkCalculation::CalculateBreathParameters(const COfflineCalcData& record,
                                                                    const CAutoMarkQueue& volume,
                                                                    const CAutoMarkQueue& flow,
                                                                    const CAutoMarkQueue& pressure, float rate,
                                                                    int32_t start, int32_t end, int32_t nextEnd)
{
    std::vector<double> v(BREATH_SLOTS, 0.0);
    const int64_t s = start, e = end;
    if (e - s < 2 || s < 0 || e > static_cast<int64_t>(volume.size()) || e > static_cast<int64_t>(flow.size()) ||
        !(rate > 0.0f))
        return v;
    auto A = [&volume](int64_t i) { return static_cast<double>(volume[static_cast<size_t>(i)]); };
    auto F = [&flow](int64_t i) { return static_cast<double>(flow[static_cast<size_t>(i)]); };
    auto P = [&pressure](int64_t i) { return static_cast<double>(pressure[static_cast<size_t>(i)]); };
    const double R = rate;
    const double length = static_cast<double>(e - s);

    double maxA = A(s), minA = A(s), maxF = F(s), minF = F(s);
    // The comparison below is strict, so the first of equal maxima is the top, and a flat breath
    // keeps top at s with an inspiration of 0.
    int64_t top = s;
    for (int64_t i = s; i < e; ++i)
    {
        if (A(i) > maxA)
        {
            maxA = A(i);
            top = i;
        }
        minA = std::min(minA, A(i));
        maxF = std::max(maxF, F(i));
        minF = std::min(minF, F(i));
    }
    v[BR_MARKER] = 1.0;
    v[BR_TIME] = static_cast<float>(s) / rate;
    // Breaths per minute: 3000 samples at a rate of 1000 give 60 x 1000 / 3000 = 20.
    v[BR_RATE] = 60.0 * R / length;
    v[BR_TIDAL] = maxA - minA;
    v[BR_MINUTE_VOLUME] = v[BR_TIDAL] * v[BR_RATE];
    // Inspiration counts as negative flow, so its peak is the smallest flow and that of expiration
    // the largest.
    v[BR_PEAK_INSPIRATORY] = minF;
    v[BR_PEAK_EXPIRATORY] = maxF;
    v[BR_INSPIRATION] = static_cast<double>(top - s) / R;
    v[BR_EXPIRATION] = static_cast<double>(e - top) / R;
    v[BR_FRACTION] = v[BR_INSPIRATION] * R / length;

    // Apnea: from the volume's fall below the end-of-breath level to its next rise
    // above it in the following breath.
    const double X = maxA * record.GetParameter(0) / 100.0;
    int64_t j1 = -1, j2 = -1;
    for (int64_t j = top; j < e; ++j)
        if (A(j) < X)
        {
            j1 = j;
            break;
        }
    const int64_t searchEnd = std::min<int64_t>(nextEnd, static_cast<int64_t>(volume.size()));
    for (int64_t j = e; j < searchEnd; ++j)
        if (A(j) > X)
        {
            j2 = j;
            break;
        }
    // With j1 = 2500, j2 = 3200 and a rate of 1000 this is 0.7 s.
    v[BR_APNEA] = static_cast<float>(j2 - j1) / rate;

    // Pressure is optional: when it is too short, the slots filled so far stand and those from
    // compliance on stay 0, the two isovolume indices included.
    if (static_cast<int64_t>(pressure.size()) < e)
        return v;
    const double d = P(top) - P(s);
    if (d != 0.0)
        v[BR_COMPLIANCE] = v[BR_TIDAL] / d;

    // Isovolume points: where the volume rises above and then falls below one level.
    const double L = minA + record.GetParameter(1) * v[BR_TIDAL] / 100.0;
    // The fall is looked for once the rise is found, and -1 stays where a crossing is missing. A
    // minimum of 0.2, a tidal volume of 0.5 and a parameter of 50 put L at 0.45.
    int64_t rising = -1, falling = -1;
    for (int64_t j = s; j < e && falling < 0; ++j)
    {
        if (rising < 0)
        {
            if (A(j) > L)
                rising = j;
        }
        else if (A(j) < L)
            falling = j;
    }
    v[BR_RISING] = static_cast<double>(rising);
    v[BR_FALLING] = static_cast<double>(falling);
    if (rising > 0 && falling > 0)
    {
        const double dP = P(falling) - P(rising);
        const double dF = F(falling) - F(rising);
        // Either difference can be 0 without the other, so each quotient checks its own divisor
        // and otherwise leaves its slot at 0.
        if (dF != 0.0)
            v[BR_RESISTANCE] = dP / dF;
        if (dP != 0.0)
            v[BR_CONDUCTANCE] = dF / dP;
    }
    return v;
}
