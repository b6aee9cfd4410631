/*
 * Turns sampled gas, volume and pulse channels into rows of results, through three calculations of
 * which the first two share the KymMetabolic formulas. Each takes one frame per sample, adds to
 * its sums and, when its unit is full (a count of breaths, a number of samples, a block of
 * minutes), divides the sums, stores the results, clears the sums and publishes through m_data.
 * Breaths and beats come from cycle detectors whose index is -1 before the first crossing, 0
 * within a cycle and above 0 at its end. Times and rates follow from counting calls, so each
 * sample must be passed once and in order.
 */
#include "computed/KymOnlineMetabolicCalcs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "analysis/KymOnlineCalcData.h"
#include "foundation/ResultCodes.h"

namespace KymMetabolic
{
namespace
{
// Caloric equivalent of oxygen (kcal per litre) for non-protein RQ 0.70 to 1.00 in 0.01 steps.
constexpr double LUSK_TABLE[31] = {4.686, 4.690, 4.702, 4.714, 4.727, 4.739, 4.751, 4.764, 4.776, 4.788, 4.801,
                                   4.813, 4.825, 4.838, 4.850, 4.862, 4.875, 4.887, 4.899, 4.911, 4.924, 4.936,
                                   4.948, 4.961, 4.973, 4.985, 4.998, 5.010, 5.022, 5.035, 5.047};
} // namespace

// The result scales with the unit of the two gas volumes, so both must use the same one: 250 and
// 200 give (985 + 220) x 1.44 = 1735.2.
double EnergyExpenditure(double vo2, double vco2) { return (3.94 * vo2 + 1.1 * vco2) * 1.44; }

double Mets(double relativeVo2) { return relativeVo2 * 10.0 / 35.0; }

double FatShare(double rer)
{
    // Falls in a straight line from 100 at an RER of 0.7 to 0 at 1.0; 0.85 gives 50.
    const double share = (1.0 - rer) * 100.0 / 0.3;
    return std::isnan(share) ? share : std::clamp(share, 0.0, 100.0);
}

// Takes the nearest table step by adding half a step and truncating: 0.85 gives position 15.5,
// entry 15, 4.862. Ratios outside the table get its first or last entry.
double CaloricEquivalent(double rer)
{
    // Limited before the conversion: a non-number or huge RER must not reach the int cast.
    const double position = (rer - 0.7) * 100.0 + 0.5;
    // Written as a negation so that a NaN, which fails the comparison, also ends here.
    if (!(position >= 1.0))
        return LUSK_TABLE[0];
    if (position >= 30.0)
        return LUSK_TABLE[30];
    return LUSK_TABLE[static_cast<int>(position)];
}
} // namespace KymMetabolic

// ---------------------------------------------------------------------------
// Metabolic cart, breath by breath

CKymOnlineMBCartCalc::CKymOnlineMBCartCalc(CKymOnlineCalcData& data) : CKymOnlineGenericCalcFn(data)
{
    m_sums.assign(RESULT_COUNT, 0.0);
    m_o2Channel = ChannelAt(0, 3);
    m_co2Channel = ChannelAt(1, 3);
    // Without a volume channel the gases are still measured; the volumes are not.
    m_volumeChannel = OptionalChannelAt(2);
    m_thresholds.Setup(data);
    m_breathsLeft = static_cast<int32_t>(ParameterAt(6, 0.0));
    m_watch.Start(data, m_thresholds);
}

// The index returns to 0, not -1, because the crossing that ends one breath also opens the next.
// Maxima start low and minima high so that the new breath's samples replace them.
void CKymOnlineMBCartCalc::RestartBreath()
{
    m_cycle.index = 0;
    m_co2Max = 0.0;
    m_o2Min = 100.0;
    m_volumeMax = 0.0;
    m_volumeMin = 10000.0;
}

// Runs only after a breath has been summed, so n is at least 1. The sums are cleared last, once
// the results have been taken from them.
void CKymOnlineMBCartCalc::WriteRow()
{
    using namespace KymMetabolic;
    m_breathsLeft = static_cast<int32_t>(ParameterAt(6, 0.0));
    ++m_rowNumber;
    // Divided by the breaths really summed, which is the breaths per row unless the
    // window changed it during the row.
    const double n = static_cast<double>(m_breathsInRow);
    const double inspiredO2 = ParameterAt(3, 0.0);
    const double inspiredCo2 = ParameterAt(4, 0.0);
    const double weight = ParameterAt(5, 0.0);
    const double endTidalO2 = m_sumO2Min / n;
    const double endTidalCo2 = m_sumCo2Max / n;
    // Without a volume channel this NaN spreads to both gas volumes and to the energy and calories
    // computed from them, while the exchange ratio and fat share keep their values.
    const double tidalVolume =
        m_volumeChannel >= 0 ? m_sumTidalVolume / n : std::numeric_limits<double>::quiet_NaN();
    const double breathRate = m_sumBreathRate / n;
    // For example 21 inspired and 16 end-tidal, at 12 breaths per minute of 0.5 each, give 5 x 12
    // x 0.5 = 30.
    const double vo2 = (inspiredO2 - endTidalO2) * breathRate * tidalVolume;
    const double vco2 = (endTidalCo2 - inspiredCo2) * breathRate * tidalVolume;
    // Without volumes the exchange ratio still follows from the fractions alone.
    const double rer = m_volumeChannel >= 0 ? vco2 / vo2 : (endTidalCo2 - inspiredCo2) / (inspiredO2 - endTidalO2);
    SetResult(0, m_rowNumber);
    // The mean of the times at which the breaths ended, not the time of the row: ends at 10, 14
    // and 18 s give 14.
    SetResult(1, m_sumTime / n);
    SetResult(2, vo2);
    SetResult(3, vco2);
    SetResult(4, vo2 / weight);
    SetResult(5, vco2 / weight);
    SetResult(6, rer);
    SetResult(7, EnergyExpenditure(vo2, vco2));
    SetResult(8, Mets(vo2 / weight));
    SetResult(9, endTidalO2);
    SetResult(10, endTidalCo2);
    SetResult(11, tidalVolume);
    SetResult(12, breathRate);
    // Fat, carbohydrates and calories where a longer row has their places.
    const double fat = FatShare(rer);
    SetResult(17, fat);
    SetResult(18, 100.0 - fat);
    SetResult(19, CaloricEquivalent(rer) * vo2);
    m_sumO2Min = m_sumCo2Max = m_sumTidalVolume = m_sumBreathRate = m_sumTime = 0.0;
    m_breathsInRow = 0;
    m_data->PublishResults();
    m_watch.RowWritten(*m_data, m_thresholds);
}

bool CKymOnlineMBCartCalc::Calculate(const float* frame)
{
    const double rate = m_data->m_sampling_rate;
    const double x = FrameValue(frame, m_co2Channel);
    const double o = FrameValue(frame, m_o2Channel);
    const double v = m_volumeChannel >= 0 ? FrameValue(frame, m_volumeChannel) : 0.0;
    m_thresholds.Update(*m_data, m_rangeTop1, m_rangeBottom1);
    m_thresholds.Learn(x, rate);

    // A breath starts where CO2 rises past the upper threshold. The phase tested is the one the
    // previous sample left, since Step runs afterwards. The first crossing takes the index from -1
    // to 0 and opens a breath; the next takes it to 1 and closes that breath.
    if (m_cycle.phase == 1 && x > m_thresholds.upper)
    {
        m_watch.Crossed();
        if (m_cycle.index == -1)
            m_co2Max = x;
        ++m_cycle.index;
        // At 100 samples per second, 400 samples between crossings give 15 breaths per minute. The
        // first crossing sets a rate too, but the second replaces it before it is summed.
        m_breathRate = static_cast<float>(60.0 * rate / static_cast<double>(m_cycle.TakeInterval(m_counter)));
    }
    m_cycle.Step(x, m_thresholds.upper, m_thresholds.lower);

    bool row = false;
    if (m_cycle.index == 0)
    {
        m_co2Max = std::max(m_co2Max, x);
        m_o2Min = std::min(m_o2Min, o);
        m_volumeMax = std::max(m_volumeMax, v);
        m_volumeMin = std::min(m_volumeMin, v);
    }
    else if (m_cycle.index > 0)
    {
        // With a breaths-per-row parameter of 0 or less, breaths are still detected but none is
        // summed and no row is written.
        if (m_breathsLeft > 0)
        {
            m_sumO2Min += m_o2Min;
            m_sumCo2Max += m_co2Max;
            m_sumTidalVolume += m_volumeMax - m_volumeMin;
            m_sumBreathRate += static_cast<double>(m_breathRate);
            m_sumTime += static_cast<double>(m_counter) / rate;
            ++m_breathsInRow;
            if (--m_breathsLeft <= 0)
            {
                WriteRow();
                row = true;
            }
        }
        RestartBreath();
    }
    // Raised only after its use above, so the first sample counts as time 0.
    ++m_counter;
    m_watch.See(*m_data, m_thresholds, x);
    return row;
}

// ---------------------------------------------------------------------------
// Mixing chamber

CKymOnlineMixingChamberCalc::CKymOnlineMixingChamberCalc(CKymOnlineCalcData& data, double barometricMmHg)
    : CKymOnlineGenericCalcFn(data)
{
    m_o2Channel = ChannelAt(0, 3);
    m_co2Channel = ChannelAt(1, 3);
    m_volumeChannel = ChannelAt(2, 3);
    // Heart rate, power and respiration are optional: one not chosen is not read.
    m_heartRateChannel = OptionalChannelAt(3);
    m_powerChannel = OptionalChannelAt(4);
    m_respirationChannel = OptionalChannelAt(8);
    // A record without its four parameters (never made by the setup dialog): a
    // minute's period in room air.
    const double period = ParameterAt(0, 60.0);
    m_inspiredO2 = ParameterAt(1, 20.93);
    m_inspiredCo2 = ParameterAt(2, 0.03);
    // The floor of 1 keeps the per-kilogram results from dividing by 0; with 1.0 as the first
    // argument, a NaN weight also becomes 1.
    m_weight = std::max(1.0, ParameterAt(3, 1.0));
    const double length = std::trunc(data.m_sampling_rate * period);
    // At least one sample, so that a period always ends and is never divided by 0.
    m_periodLength = std::isfinite(length) ? static_cast<int32_t>(std::clamp(length, 1.0, 2.0e9)) : 1;
    m_inspiredN2 = 100.0 - (m_inspiredO2 + m_inspiredCo2);
    // The factor divides by the pressure less 47, so a pressure that would make this zero or
    // negative is replaced by 760, which gives 760 / 713, about 1.066.
    const double pressure = std::isfinite(barometricMmHg) && barometricMmHg > 47.0 ? barometricMmHg : 760.0;
    m_btps = static_cast<float>(pressure) / (static_cast<float>(pressure) - 47.0f);
}

bool CKymOnlineMixingChamberCalc::Calculate(const float* frame)
{
    using namespace KymMetabolic;
    ++m_counter;
    ++m_samplesInPeriod;
    m_sumO2 += FrameValue(frame, m_o2Channel);
    m_sumCo2 += FrameValue(frame, m_co2Channel);
    if (m_heartRateChannel >= 0)
        m_sumHeartRate += FrameValue(frame, m_heartRateChannel);
    if (m_powerChannel >= 0)
        m_sumPower += FrameValue(frame, m_powerChannel);
    if (m_respirationChannel >= 0)
        m_sumRespiration += FrameValue(frame, m_respirationChannel);
    // Until the period is full only the sums grow; the results of the last period stay as they
    // were.
    if (m_samplesInPeriod < m_periodLength)
        return false;

    const double rate = m_data->m_sampling_rate;
    const double n = static_cast<double>(m_periodLength);
    const double v = FrameValue(frame, m_volumeChannel);
    ++m_periodNumber;
    m_samplesInPeriod = 0;
    // The volume channel is read as a running total, so its rise over the period is scaled to a
    // minute: a rise of 20 over 3000 samples at 100 per second gives 40. The first period is
    // measured from 0.
    const double ve = (v - m_previousVolume) * rate * 60.0 / n;
    const double feO2 = m_sumO2 / n;
    const double feCo2 = m_sumCo2 / n;
    // Worked through with room air (nitrogen 79.04), expired O2 16.93, CO2 4.03 and a ventilation
    // of 40: expired nitrogen is also 79.04, so uptake is 4 x 40 / 100 = 1.6, CO2 output is 1.6
    // and the ratio is 1.
    const double expiredN2 = 100.0 - (feCo2 + feO2);
    // Haldane transformation: nitrogen is neither taken up nor given off.
    const double vo2 = (expiredN2 * m_inspiredO2 / m_inspiredN2 - feO2) * ve / 100.0;
    const double vco2 = (feCo2 - m_inspiredCo2 * expiredN2 / m_inspiredN2) * ve / 100.0;
    SetResult(0, m_periodNumber);
    SetResult(1, static_cast<double>(m_counter) / rate);
    SetResult(2, vo2);
    SetResult(3, vco2);
    SetResult(4, vo2 * 1000.0 / m_weight);
    SetResult(5, vco2 * 1000.0 / m_weight);
    // With no uptake the ratio has no value, so result 6 keeps its earlier one, which the fat
    // share and calories below then use.
    if (vo2 != 0.0)
        SetResult(6, vco2 / vo2);
    const double rer = GetResult(6);
    const double fat = FatShare(rer);
    SetResult(9, fat);
    SetResult(10, 100.0 - fat);
    SetResult(11, CaloricEquivalent(rer) * vo2);
    // Reads result 4 back, so it must come after that result is set.
    SetResult(8, Mets(GetResult(4)));
    SetResult(7, EnergyExpenditure(vo2, vco2));
    SetResult(12, feO2);
    SetResult(13, feCo2);
    m_previousVolume = v;
    // Only this reported ventilation carries the BTPS factor; the gas volumes above use the
    // uncorrected one.
    SetResult(14, ve * static_cast<double>(m_btps));
    // A channel not chosen has no value (its cell stays empty).
    const double none = std::numeric_limits<double>::quiet_NaN();
    SetResult(16, m_heartRateChannel >= 0 ? m_sumHeartRate / n : none);
    SetResult(15, m_powerChannel >= 0 ? m_sumPower / n : none);
    SetResult(17, m_respirationChannel >= 0 ? m_sumRespiration / n : none);
    m_sumO2 = m_sumCo2 = m_sumHeartRate = m_sumPower = m_sumRespiration = 0.0;
    m_data->PublishResults();
    return false;
}

// ---------------------------------------------------------------------------
// OSB: pulse, SpO2, CO2 and heart-rate variability over blocks of minutes

CKymOnlineOSBCalc::CKymOnlineOSBCalc(CKymOnlineCalcData& data) : CKymOnlineGenericCalcFn(data)
{
    m_pulseChannel = SourceAt(0);
    m_co2Channel = SourceAt(1);
    m_spo2Channel = SourceAt(2);
    // What the calculation has not got yet (a beat, a breath), or cannot get from
    // a channel it was not given, is no value: the bar leaves it empty, not 0.
    const double none = std::numeric_limits<double>::quiet_NaN();
    for (size_t i : {2u, 3u, 4u, 6u, 7u})
        SetResult(i, none);
    if (m_spo2Channel < 0)
        SetResult(5, none);
    if (m_pulseChannel < 0)
    {
        SetResult(8, none);
        SetResult(9, none);
    }
    const double rate = data.m_sampling_rate;
    // Blocks shorter than a minute are never set up by the dialog: one minute then.
    const double minutes = std::max(1, data.m_window);
    const double length = std::trunc(minutes * 60.0 * rate);
    m_blockLength = std::isfinite(length) ? static_cast<int32_t>(std::clamp(length, 1.0, 1.0e8)) : 1;
    const size_t n = static_cast<size_t>(m_blockLength);
    m_re.assign(n + 10, 0.0);
    m_im.assign(n + 10, 0.0);
    m_weights.assign(n + 10, 0.0);
    const double twoPi = 2.0 * std::numbers::pi;
    for (size_t j = 0; j < n; ++j)
    {
        const double x = static_cast<double>(j) / static_cast<double>(n);
        // A Blackman window: the weight is 0 at the start of the block and 1 at its middle, which
        // limits leakage from the block's edges into the bands.
        m_weights[j] = 0.42 - 0.5 * std::cos(twoPi * x) + 0.08 * std::cos(2.0 * twoPi * x);
    }
    const float nf = static_cast<float>(m_blockLength);
    // Bin k stands for k x rate / length Hz, so a frequency f falls in bin f x length / rate,
    // truncated. Five minutes at 100 samples per second are 30000 samples: the low band runs from
    // bin 12 up to but not including 48, the high band from 54 up to but not including 120.
    m_lowFirst = static_cast<int32_t>(static_cast<double>(nf * 0.04f) / rate);
    m_lowEnd = static_cast<int32_t>(static_cast<double>(m_blockLength) * 0.16 / rate);
    m_highFirst = static_cast<int32_t>(static_cast<double>(nf * 0.18f) / rate);
    m_highEnd = static_cast<int32_t>(static_cast<double>(m_blockLength) * 0.4 / rate);
    // At very low sampling rates the upper band edges would lie beyond the block; the limit keeps
    // BandPower inside the arrays.
    m_lowEnd = std::clamp(m_lowEnd, 0, m_blockLength);
    m_highEnd = std::clamp(m_highEnd, 0, m_blockLength);
    // A block length the transform refuses (a large prime factor) is found here,
    // once, rather than at every block on the worker.
    m_transformUsable = m_fft.ForwardTransform(m_re.data(), m_im.data(), m_blockLength) == vgf::RESULT_OK;
    std::fill(m_re.begin(), m_re.end(), 0.0);
    std::fill(m_im.begin(), m_im.end(), 0.0);
    m_beatMax = m_rangeBottom1;
    m_beatMin = m_rangeTop1;
    m_breath.lastCrossing = 0;
    m_beat.lastCrossing = 0;
}

int32_t CKymOnlineOSBCalc::SourceAt(size_t i) const
{
    // "None" in the set-up's list: the record gives no such channel.
    const std::vector<int32_t>& channels = m_data->m_channels;
    // The size test comes first so that indexes 0 to 2 are within the list.
    if (channels.size() >= 3 && channels[i] == NO_CHANNEL)
        return NO_CHANNEL;
    return ChannelAt(i, 3);
}

// Sums half the squared magnitude of the bins from first up to, but not including, end, times
// 1000. An empty band gives 0. It reads what the transform left in m_re and m_im, so it is valid
// only between the transform and the next block's first sample.
double CKymOnlineOSBCalc::BandPower(int32_t first, int32_t end) const
{
    double sum = 0.0;
    for (int32_t k = std::max(first, 0); k < end; ++k)
    {
        const size_t i = static_cast<size_t>(k);
        sum += 0.5 * (m_re[i] * m_re[i] + m_im[i] * m_im[i]);
    }
    return 1000.0 * sum;
}

bool CKymOnlineOSBCalc::Calculate(const float* frame)
{
    const double rate = m_data->m_sampling_rate;
    const double c = FrameValue(frame, m_co2Channel);
    const double q = FrameValue(frame, m_pulseChannel);
    const double s = FrameValue(frame, m_spo2Channel);
    ++m_counter;
    ++m_samplesInBlock;
    m_sumSpo2 += s;
    const bool co2Given = m_co2Channel != NO_CHANNEL;
    const bool pulseGiven = m_pulseChannel != NO_CHANNEL;

    const double threshold = ParameterAt(1, 50.0);
    const double tolerance = ParameterAt(2, 10.0);
    // The two limits lie either side of the threshold so that noise around it does not count as
    // extra cycles: with 50, 10 and a range of 0 to 200 they are 120 and 80.
    const double co2Upper = m_rangeBottom2 + (m_rangeTop2 - m_rangeBottom2) * (threshold + tolerance) / 100.0;
    const double co2Lower = m_rangeBottom2 + (m_rangeTop2 - m_rangeBottom2) * (threshold - tolerance) / 100.0;
    const double pulseUpper = m_rangeBottom1 + (m_rangeTop1 - m_rangeBottom1) * (threshold + tolerance) / 100.0;
    const double pulseLower = m_rangeBottom1 + (m_rangeTop1 - m_rangeBottom1) * (threshold - tolerance) / 100.0;

    if (co2Given && m_breath.phase == 1 && c > co2Upper)
    {
        if (m_breath.index == -1)
            m_breathMax = c;
        ++m_breath.index;
        m_breathRate = 60.0 * rate / static_cast<double>(m_breath.TakeInterval(m_counter));
    }
    if (co2Given)
        m_breath.Step(c, co2Upper, co2Lower);
    if (m_breath.index == 0)
        m_breathMax = std::max(m_breathMax, c);
    else if (m_breath.index > 0)
    {
        ++m_breaths;
        m_sumBreathMax += m_breathMax;
        m_sumBreathRate += m_breathRate;
        m_breath.index = 0;
        m_breathMax = 0.0;
        m_breathRate = 0.0;
    }

    if (pulseGiven && m_beat.phase == 1 && q > pulseUpper)
    {
        if (m_beat.index == -1)
            m_beatMax = m_beatMin = q;
        ++m_beat.index;
        const double interval = static_cast<double>(m_beat.TakeInterval(m_counter));
        m_beatRate = 60.0 * rate / interval;
        // The old period must be saved before the new one overwrites it, as their difference is
        // the signal being transformed.
        m_previousBeatPeriod = m_beatPeriod;
        m_beatPeriod = interval / rate;
    }
    if (pulseGiven)
        m_beat.Step(q, pulseUpper, pulseLower);
    if (m_beat.index == 0)
    {
        m_beatMax = std::max(m_beatMax, q);
        m_beatMin = std::min(m_beatMin, q);
    }
    else if (m_beat.index > 0)
    {
        ++m_beats;
        m_sumBeatRate += m_beatRate;
        m_sumBeatExcursion += m_beatMax - m_beatMin;
        m_beat.index = 0;
        m_beatMax = m_rangeBottom1;
        m_beatMin = m_rangeTop1;
    }

    // The change of the beat period at the last beat, held from beat to beat.
    const size_t k = static_cast<size_t>(m_samplesInBlock - 1);
    // Writing a value at each sample turns the uneven beats into an evenly spaced series: periods
    // of 0.80 then 0.85 s give 0.05 until the next beat. The transform overwrites these arrays,
    // but each block refills them completely before it runs again.
    m_re[k] = (m_beatPeriod - m_previousBeatPeriod) * m_weights[k];
    m_im[k] = 0.0;
    if (m_samplesInBlock < m_blockLength)
        return false;

    ++m_blockNumber;
    SetResult(0, m_blockNumber);
    SetResult(1, static_cast<double>(m_counter) / (rate * 60.0));
    // A block without a finished breath keeps the earlier results, or the NaN set at construction;
    // the same holds for beats below.
    if (m_breaths > 0)
    {
        SetResult(4, m_sumBreathMax / m_breaths);
        SetResult(7, m_sumBreathRate / m_breaths);
    }
    if (m_spo2Channel != NO_CHANNEL)
        SetResult(5, m_sumSpo2 / m_samplesInBlock);
    if (m_beats > 0)
    {
        const double heartRate = m_sumBeatRate / m_beats;
        SetResult(2, heartRate);
        // The beat period in milliseconds, taken from the mean rate rather than averaged over the
        // periods: 75 beats per minute give 800.
        SetResult(3, 60000.0 / heartRate);
        SetResult(6, m_sumBeatExcursion / m_beats);
    }
    // A block length the transform refuses keeps the previous band powers.
    if (pulseGiven && m_transformUsable && m_fft.ForwardTransform(m_re.data(), m_im.data(), m_blockLength) == vgf::RESULT_OK)
    {
        SetResult(8, BandPower(m_lowFirst, m_lowEnd));
        SetResult(9, BandPower(m_highFirst, m_highEnd));
    }
    // The detectors and the current extremes are not reset, so a breath or beat that spans two
    // blocks is counted in the one where it ends.
    m_sumBreathMax = m_sumBreathRate = m_sumBeatRate = m_sumBeatExcursion = m_sumSpo2 = 0.0;
    m_breaths = m_beats = 0;
    m_samplesInBlock = 0;
    m_data->PublishResults();
    return true;
}
