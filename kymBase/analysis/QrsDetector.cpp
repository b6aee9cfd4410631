#include "analysis/QrsDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
constexpr double LEARN_SECONDS = 2.0;
constexpr double WINDOW_SECONDS = 0.15;
constexpr double NARROW_QRS_MS = 40.0;
constexpr double REFRACTORY_OF_INTERVAL = 0.35;
constexpr double GAP_OF_INTERVAL = 1.66;
// The wait a lowered threshold is timed against before three R-R intervals are known:
// as long as the slowest heart's, whatever the complexes' width, so that the waves
// between the first beats are not taken for more of them.
constexpr double FIRST_INTERVAL_SECONDS = 2.0;
// The band the energy is taken in, and the wider one the steepness of a peak is
// taken in: a QRS complex's fast deflections (up to the aliased bursts of a monitor
// at 250/s) lie above 15 Hz, a T wave's do not.
constexpr double LOW_CUT_HZ = 5.0;
constexpr double HIGH_CUT_HZ = 15.0;
constexpr double SLOPE_CUT_HZ = 40.0;
// A peak this soon after a beat is judged for a T wave: longer than a human QT's
// steepest part lies after its QRS at any rate, fixed in time so that T waves taken
// for beats cannot widen it for more of them.
constexpr double T_WAVE_SECONDS = 0.45;
constexpr double T_WAVE_FULL_QRS_MS = 30.0;
// It is a T wave when it rises less than 0.6 as steeply as the beats while bending
// less than 0.7 as sharply, or bends less than 0.6 as sharply while rising less than
// 0.8 as steeply: a T wave as tall as its QRS is slower and smoother, and so is the
// noise of a moving patient between two beats.
constexpr double T_WAVE_SLOPE = 0.6;
constexpr double T_WAVE_STEEP_QRS = 0.8;
constexpr double T_WAVE_SHARP_QRS = 0.7;
// Anywhere, a peak rising less than this share as steeply as the beats is no QRS.
constexpr double CRAWLING_SHARE = 0.1;
// Of the steepest slope and bend of the first seconds, the level the first beats are
// held to.
constexpr double LEARNED_SLOPE_SHARE = 0.8;
// A beat waits this long to be taken when it may be a P wave, and a QRS complex
// carries this many times the energy of its P wave.
constexpr double P_WAVE_SECONDS = 0.25;
constexpr double P_WAVE_ENERGY_RATIO = 3.0;
constexpr double P_WAVE_SMALL = 0.5;
// A lead turns over when the median lean of its complexes passes this share of their
// median height.
constexpr double CLEAR_LEAN = 0.1;
// Of a complex that rises and falls, each deflection at least this share of the
// other, the first is its R wave.
constexpr double BOTH_WAYS_SHARE = 0.5;
constexpr double LOWEST_GAP_FACTOR = 0.25;
// Until three beats give their median, a beat moves the beat level by an eighth (a
// noise peak the noise level always), and by no more than three times the level:
// one artefact cannot lift the threshold above every beat that follows.
constexpr double LEVEL_WEIGHT = 0.125;
constexpr double LARGEST_STEP = 3.0;
// Then the beat level is the third lowest of the last eight beats' peaks: smaller
// beats of another kind among them (ventricular ones) stay above the threshold, and
// up to five bursts of noise taken for beats do not lift it.
constexpr double BEAT_LEVEL_SHARE = 0.375;
// Below the lower threshold, so that a comparator on the detection value ends the
// beat there and sees no second one inside the refractory time.
constexpr double HELD_VALUE = 0.49;
// The running sum of the window is summed again now and then, so that rounding
// cannot build up over a day of samples.
constexpr int64_t RESUM_PERIOD = 1 << 16;

double Finite(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}
} // namespace

CQrsDetector::CQrsDetector(const CQrsDetectorSettings& settings)
    : m_settings(settings), m_spikes(settings.rate, settings.qrsWidthMs)
{
    double& rate = m_settings.rate;
    if (!(rate > 0.0) || !std::isfinite(rate))
        rate = 1000.0;
    const double qrs = Finite(m_settings.qrsWidthMs, 80.0);
    m_scale = qrs > 0.0 && qrs < NARROW_QRS_MS ? NARROW_QRS_MS / std::max(qrs, 1.0) : 1.0;
    const double highest = Finite(m_settings.highestRateBpm, 0.0) > 0.0 ? m_settings.highestRateBpm : 250.0;
    m_min_refractory = 60.0 / highest * rate;
    const double sensitivity = Finite(m_settings.sensitivity, 2.0) >= 1.0 ? m_settings.sensitivity : 2.0;
    m_fraction = 0.4 / sensitivity;
    m_low_cut = LOW_CUT_HZ;
    m_high_cut = HIGH_CUT_HZ * m_scale;
    m_slope_cut = SLOPE_CUT_HZ * m_scale;
    m_window = static_cast<int32_t>(std::clamp(std::lround(WINDOW_SECONDS * rate / m_scale), 1L, 1L << 24));
    m_per_window = 1.0 / static_cast<double>(m_window);
    m_learn_length = std::max<int64_t>(1, std::llround(LEARN_SECONDS * rate));
    // A rodent's T wave follows its QRS within tens of milliseconds: below a rabbit's
    // or a human's width the window shortens with the square of the complexes' width.
    const double narrow = std::min(1.0, std::max(qrs, 1.0) / T_WAVE_FULL_QRS_MS);
    m_t_wave_length = std::llround(T_WAVE_SECONDS * rate * narrow * narrow);
    m_first_interval = std::max<int64_t>(1, std::llround(FIRST_INTERVAL_SECONDS * rate));
    ResetSignalPath();
}

CQrsDetector::Section CQrsDetector::Butterworth(bool highPass, double cutoff, double rate)
{
    Section s;
    // Second-order Butterworth by the bilinear transform; a cut-off the rate cannot
    // carry leaves the section out (pass-through).
    if (!(cutoff > 0.0) || cutoff >= 0.45 * rate)
        return s;
    const double w = 2.0 * std::numbers::pi * cutoff / rate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / std::numbers::sqrt2;
    const double a0 = 1.0 + alpha;
    const double k = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
    s.b0 = k / a0;
    s.b1 = (highPass ? -2.0 : 2.0) * k / a0;
    s.b2 = k / a0;
    s.a1 = -2.0 * c / a0;
    s.a2 = (1.0 - alpha) / a0;
    return s;
}

void CQrsDetector::ResetSignalPath()
{
    m_high_pass = Butterworth(true, m_low_cut, m_settings.rate);
    m_low_pass = Butterworth(false, m_high_cut, m_settings.rate);
    m_slope_pass = Butterworth(false, m_slope_cut, m_settings.rate);
    m_started = false;
    m_first = m_last_input = m_previous = m_previous_wide = m_previous_slope = 0.0;
    m_ring.assign(static_cast<size_t>(m_window), 0.0);
    m_ring_position = 0;
    m_ring_sum = 0.0;
    m_since_resum = 0;
}

double CQrsDetector::Energy(double x)
{
    if (!std::isfinite(x))
        x = m_last_input; // a sample without a value holds the last one
    else
        m_last_input = x;
    if (!m_started)
    {
        // The band-pass starts as if the first sample had always been there: no
        // step at the start, whatever the signal's offset.
        m_started = true;
        m_first = x;
    }
    const double h = m_high_pass.Run(x - m_first);
    const double v = m_low_pass.Run(h);
    const double d = (v - m_previous) * m_settings.rate;
    m_previous = v;
    const double w = m_slope_pass.Run(h);
    const double dw = (w - m_previous_wide) * m_settings.rate;
    m_slope = std::fabs(dw);
    m_curvature = std::fabs(dw - m_previous_slope) * m_settings.rate;
    m_previous_slope = dw;
    m_previous_wide = w;
    const double e = d * d;
    m_ring_sum += e - m_ring[m_ring_position];
    m_ring[m_ring_position] = e;
    if (++m_ring_position == m_ring.size())
        m_ring_position = 0;
    if (++m_since_resum >= RESUM_PERIOD)
    {
        m_since_resum = 0;
        m_ring_sum = 0.0;
        for (double r : m_ring)
            m_ring_sum += r;
    }
    return std::max(m_ring_sum, 0.0) * m_per_window;
}

void CQrsDetector::Learn(const float* samples, size_t count)
{
    if (!samples || count == 0)
        return;
    // The levels of what the detector will see: the stretch without its spikes, from
    // where the lead first shows anything (a lead that comes on late is flat before),
    // as far as it takes to learn them.
    CQrsDetector probe(m_settings);
    const auto gather = [&probe](float clean)
    {
        const double energy = probe.Energy(clean);
        if (energy > 0.0 || probe.m_learn.count > 0)
            probe.Gather(energy);
    };
    size_t i = 0;
    for (float clean = 0.0f; i < count && probe.m_learn.count < m_learn_length; ++i)
        if (probe.m_spikes.Push(samples[i], clean))
            gather(clean);
    if (i == count)
        for (float clean : probe.m_spikes.Drain())
            if (probe.m_learn.count < m_learn_length)
                gather(clean);
    m_learn = probe.m_learn;
    TakeLearnedLevels();
}

void CQrsDetector::Gather(double energy)
{
    m_learn.largest = std::max(m_learn.largest, energy);
    m_learn.sum += energy;
    m_learn.steepest = std::max(m_learn.steepest, m_slope);
    m_learn.sharpest = std::max(m_learn.sharpest, m_curvature);
    ++m_learn.count;
}

void CQrsDetector::TakeLearnedLevels()
{
    // A flat stretch tells no level at all: the next one is learnt from instead.
    if (!(m_learn.largest > 0.0))
    {
        m_learn = CLearned();
        return;
    }
    m_signal_level = 0.25 * m_learn.largest;
    m_noise_level = m_learn.count > 0 ? 0.5 * m_learn.sum / static_cast<double>(m_learn.count) : 0.0;
    // The steepest complexes of the first seconds are QRS complexes, not the T waves
    // that may follow them: the first beats are judged against them.
    m_slope_level = LEARNED_SLOPE_SHARE * m_learn.steepest;
    m_curvature_level = LEARNED_SLOPE_SHARE * m_learn.sharpest;
    m_learned = true;
    // Levels learnt from an artefact would leave the detector deaf: they fall, as
    // after a pause, while no beat comes.
    m_wait_from = m_n;
}

void CQrsDetector::CRecent::Add(double value)
{
    values[next] = value;
    next = (next + 1) % values.size();
    count = std::min(count + 1, values.size());
}

double CQrsDetector::CRecent::Median() const
{
    return Quantile(0.5);
}

double CQrsDetector::CRecent::Quantile(double share) const
{
    if (count == 0)
        return 0.0;
    std::array<double, 8> sorted = values;
    const auto middle = sorted.begin() + static_cast<ptrdiff_t>(std::min<double>(count - 1, std::floor(share * count)));
    std::nth_element(sorted.begin(), middle, sorted.begin() + static_cast<ptrdiff_t>(count));
    return *middle;
}

void CQrsDetector::ClassifyCandidate()
{
    const CPeak c = m_open;
    if (m_pending)
    {
        // A beat waits to be taken: a peak many times as large soon after it is the
        // QRS complex whose P wave it was.
        if (!m_candidate_refractory && m_candidate_raw_height >= UPPER_THRESHOLD &&
            m_candidate_start <= m_pending_until && c.peak > P_WAVE_ENERGY_RATIO * m_pending_peak.peak)
        {
            m_pending = false;
            AcceptBeat({c.peak, c.index, m_candidate_raw_height, c.slope, c.curvature, c.steepest});
        }
        else if (!m_candidate_refractory && m_candidate_raw_height >= UPPER_THRESHOLD)
        {
            // Not its QRS complex but a peak of its own: the waiting beat is taken
            // now, and this peak is judged at the next sample, after it.
            m_pending = false;
            AcceptBeat(m_pending_peak);
            m_rejudge = true;
        }
        return;
    }
    // The refractory time is fixed when a beat is accepted: the detection value is held
    // down for just that long, and a later peak is judged against the same end.
    const bool outside = m_last_beat < 0 || c.index > m_hold_until;
    // A wave that rises far more slowly than every QRS complex (the tail of a T wave, a
    // swell of the baseline) is none, unless a long wait lowered the threshold to it:
    // the beats of a lead whose complexes shrank, judged against stale levels.
    const bool crawling = c.slope < CRAWLING_SHARE * m_slope_level && c.peak >= GetThreshold();
    if (c.height >= UPPER_THRESHOLD && c.peak > 0.0 && !crawling)
    {
        // A beat found only because a long wait lowered the threshold may be the P
        // wave of the beat that ends the wait, and before the first beats have set the
        // levels one much smaller than the level learnt may be a P wave too: it is
        // taken once the longest P-R interval has passed without a much larger peak.
        if (m_levels_from_beats ? c.peak < GetThreshold() : c.peak < P_WAVE_SMALL * m_signal_level)
        {
            m_pending = true;
            m_pending_peak = c;
            m_pending_until = c.index + SamplesOf(P_WAVE_SECONDS);
        }
        else
            AcceptBeat(c);
    }
    else if (outside && !LooksLikeTWave())
        m_noise_level += LEVEL_WEIGHT * (c.peak - m_noise_level);
}

void CQrsDetector::AcceptBeat(const CPeak& c)
{
    // The levels of the beats are medians of the last ones: a burst of noise taken
    // for beats lifts neither the threshold above the beats after it nor the
    // slope they must reach. A beat found only because a long wait lowered the
    // threshold shows those levels stale (the beats after a burst of noise, or a lead
    // whose beats shrank): they start again from it.
    const bool stale = m_levels_from_beats && c.peak < GetThreshold();
    if (stale)
    {
        m_last_peaks = CRecent();
        m_last_slopes = CRecent();
        m_last_curvatures = CRecent();
    }
    const double step = m_signal_level > 0.0 ? std::min(c.peak, LARGEST_STEP * m_signal_level) : c.peak;
    m_last_peaks.Add(stale ? c.peak : step);
    m_last_slopes.Add(c.slope);
    m_last_curvatures.Add(c.curvature);
    m_levels_from_beats = m_levels_from_beats || m_last_peaks.count >= 3;
    if (m_levels_from_beats)
    {
        m_signal_level = m_last_peaks.Quantile(BEAT_LEVEL_SHARE);
        m_slope_level = m_last_slopes.Median();
        m_curvature_level = m_last_curvatures.Median();
    }
    else
    {
        m_signal_level += LEVEL_WEIGHT * (step - m_signal_level);
        // The first beats are QRS complexes the T waves after them are judged against,
        // also where the first seconds held none (a lead that came on late).
        m_slope_level = std::max(m_slope_level, LEARNED_SLOPE_SHARE * c.slope);
        m_curvature_level = std::max(m_curvature_level, LEARNED_SLOPE_SHARE * c.curvature);
    }
    // A beat's place in time is where its rise is steepest: its QRS complex, whatever
    // T or P wave its energy peak ran into.
    const int64_t at = c.steepest;
    if (m_last_beat >= 0)
    {
        // An interval across missed beats would stretch the refractory time and
        // the gap timing: only plausible ones are remembered.
        const int64_t interval = at - m_last_beat;
        if (m_median_interval <= 0.0 || static_cast<double>(interval) < 2.0 * m_median_interval)
        {
            m_intervals[static_cast<size_t>(m_interval_next)] = interval;
            m_interval_next = (m_interval_next + 1) % static_cast<int32_t>(m_intervals.size());
            m_interval_count = std::min<int32_t>(m_interval_count + 1, static_cast<int32_t>(m_intervals.size()));
            if (m_interval_count >= 3)
            {
                std::array<int64_t, 8> sorted = m_intervals;
                const auto middle = sorted.begin() + m_interval_count / 2;
                std::nth_element(sorted.begin(), middle, sorted.begin() + m_interval_count);
                m_median_interval = static_cast<double>(*middle);
            }
        }
    }
    m_last_beat = at;
    m_wait_from = at;
    m_accepted = c.index;
    m_accepted_height = c.height;
    if (!m_history.empty())
    {
        // Two R waves closer than the refractory time are one beat placed twice (a
        // noisy complex whose marks moved towards each other): the second is not
        // a beat of its own.
        const int64_t r = LocateInHistory(m_accepted);
        if (r >= 0 && (m_last_r < 0 || r - m_last_r >= GetRefractoryLength()))
        {
            m_accepted_r = r;
            m_last_r = r;
        }
    }
    m_hold_until = at + GetRefractoryLength();
    // A peak that rose before the beat was taken and within its refractory time
    // belongs to it.
    if (m_has_candidate && m_candidate_start <= m_hold_until)
        m_candidate_refractory = true;
}

int64_t CQrsDetector::GetTWaveLength() const
{
    return m_t_wave_length;
}

bool CQrsDetector::LooksLikeTWave() const
{
    // A T wave is part of the beat before it: neither a beat nor noise, so that a tall
    // one lifts no level. The test can only turn false as the peak grows (its slope and
    // bend only grow), so that what the detection value showed is what is judged.
    if (!m_candidate_after_beat || m_open.steepest - m_last_beat > m_t_wave_length)
        return false;
    // A wide wave bends less sharply than a QRS; a QRS that rises nearly as steeply
    // as the others is one however it bends (a notched or aberrant complex), and one
    // that bends nearly as sharply is one however slowly it rises (a noisy or
    // premature one).
    return (m_open.slope < T_WAVE_SLOPE * m_slope_level && m_open.curvature < T_WAVE_SHARP_QRS * m_curvature_level) ||
           (m_open.curvature < T_WAVE_SLOPE * m_curvature_level && m_open.slope < T_WAVE_STEEP_QRS * m_slope_level);
}

int64_t CQrsDetector::GetRefractoryLength() const
{
    return static_cast<int64_t>(std::ceil(std::max(m_min_refractory, REFRACTORY_OF_INTERVAL * m_median_interval)));
}

void CQrsDetector::KeepHistory()
{
    const double rate = m_settings.rate;
    // A beat is judged at most a window after its energy peak; its R wave lies up to a
    // window and the location's reach before that peak, and the location filters its
    // stretch with a quarter of a second either side.
    const double seconds = (0.05 + 0.06 + 0.25 + P_WAVE_SECONDS) / m_scale;
    const size_t length = static_cast<size_t>(2 * m_window + 2) + static_cast<size_t>(std::ceil(seconds * rate)) + 1;
    m_history.assign(length, 0.0f);
    m_history_line.assign(length, 0.0f);
    m_history_position = 0;
}

int64_t CQrsDetector::LocateInHistory(int64_t peak)
{
    // m_n samples given so far; the ring holds the last min(m_n, size) of them.
    const int64_t size = static_cast<int64_t>(m_history.size());
    const int64_t held = std::min<int64_t>(m_n, size);
    const int64_t base = m_n - held;
    for (int64_t k = 0; k < held; ++k)
    {
        const size_t slot = (m_history_position + static_cast<size_t>(size - held + k)) % m_history.size();
        m_history_line[static_cast<size_t>(k)] = m_history[slot];
    }
    const CComplex complex = LocateComplex(m_history_line.data(), 0, held, peak - base);
    if (complex.centre < 0)
        return -1;
    m_leans[m_lean_next] = complex.lean;
    m_heights[m_lean_next] = complex.height;
    m_lean_next = (m_lean_next + 1) % m_leans.size();
    m_lean_count = std::min(m_lean_count + 1, m_leans.size());
    const bool down = PointsDownward(m_leans.data(), m_heights.data(), m_lean_count, m_direction);
    const int64_t r = down ? complex.bottom : complex.top;
    return r < 0 ? -1 : r + base;
}

double CQrsDetector::Step(double x)
{
    float clean = 0.0f;
    if (!m_spikes.Push(static_cast<float>(x), clean))
    {
        m_accepted = -1;
        m_accepted_r = -1;
        return 0.0;
    }
    return Process(clean);
}

bool CQrsDetector::Drain(double* value)
{
    if (!m_draining)
    {
        m_draining = true;
        m_held = m_spikes.Drain();
        m_held_next = 0;
    }
    m_accepted = -1;
    m_accepted_r = -1;
    if (m_held_next >= m_held.size())
        return false;
    const double y = Process(m_held[m_held_next++]);
    if (value)
        *value = y;
    return true;
}

std::vector<double> CQrsDetector::Trace(const float* samples, size_t count)
{
    std::vector<double> trace;
    trace.reserve(count);
    const auto delay = static_cast<size_t>(GetDelay());
    for (size_t i = 0; i < count; ++i)
    {
        const double y = Step(samples[i]);
        if (i >= delay)
            trace.push_back(y);
    }
    for (double y = 0.0; trace.size() < count && Drain(&y);)
        trace.push_back(y);
    trace.resize(count, 0.0);
    return trace;
}

void CQrsDetector::OpenCandidate(int64_t i, double energy)
{
    m_has_candidate = true;
    m_open.peak = energy;
    m_open.index = i;
    m_candidate_start = i;
    m_open.height = 0.0;
    m_candidate_raw_height = 0.0;
    m_open.slope = m_rise_slope;
    m_open.steepest = m_rise_steepest;
    m_open.curvature = m_rise_curvature;
    // A peak that begins to rise inside the refractory time belongs to the beat
    // before it (or comes too soon): it is never one.
    m_candidate_refractory = i <= m_hold_until;
    m_candidate_after_beat = !m_candidate_refractory && m_last_beat >= 0;
}

double CQrsDetector::Process(double x)
{
    m_accepted = -1;
    m_accepted_r = -1;
    if (!m_history.empty())
    {
        m_history[m_history_position] = static_cast<float>(x);
        if (++m_history_position == m_history.size())
            m_history_position = 0;
    }
    const int64_t i = m_n++;
    m_last_sample = static_cast<float>(x);
    const double energy = Energy(x);
    if (!m_learned)
    {
        Gather(energy);
        if (m_learn.count >= m_learn_length)
            TakeLearnedLevels();
        m_energy_before = energy;
        return 0.0;
    }

    // A long wait for the next beat lowers the threshold, down to a quarter: the
    // beats after a quiet or saturated stretch are found again at once.
    double factor = 1.0;
    const double interval = m_median_interval > 0.0 ? m_median_interval : static_cast<double>(m_first_interval);
    const double late = static_cast<double>(i - m_wait_from) - GAP_OF_INTERVAL * interval;
    if (late > 0.0)
        factor = std::max(LOWEST_GAP_FACTOR, std::exp2(-late / interval));
    const double threshold = GetThreshold() * factor;

    // The threshold changes far less often than every sample: a division only then.
    if (threshold != m_threshold_of_inverse)
    {
        m_threshold_of_inverse = threshold;
        m_inverse_threshold = threshold > 0.0 ? 1.0 / threshold : 0.0;
    }
    const double value = energy * m_inverse_threshold;
    bool judged = false;
    if (m_rejudge)
    {
        m_rejudge = false;
        m_candidate_after_beat = !m_candidate_refractory && m_last_beat >= 0;
        m_open.height = m_candidate_raw_height;
        ClassifyCandidate();
        m_has_candidate = false;
    }
    // A peak that began to rise within reach of the waiting beat is judged first.
    if (m_pending && i > m_pending_until &&
        !(m_has_candidate && !m_candidate_refractory && m_candidate_start <= m_pending_until))
    {
        m_pending = false;
        AcceptBeat(m_pending_peak);
    }
    // The refractory time is over: whatever peak rose inside it ends unjudged, and the
    // next rise starts afresh.
    if (m_has_candidate && m_candidate_refractory && i > m_hold_until)
        m_has_candidate = false;
    // How steeply the energy's rise from its last valley went, the part of it inside a
    // refractory time too: a premature beat that began to rise there keeps its slope.
    if (energy > m_energy_before)
    {
        if (!m_rising || m_slope > m_rise_slope)
        {
            m_rise_slope = m_slope;
            m_rise_steepest = i;
        }
        m_rise_curvature = m_rising ? std::max(m_rise_curvature, m_curvature) : m_curvature;
        m_rising = true;
    }
    else
        m_rising = false;
    if (!m_has_candidate)
    {
        if (energy > m_energy_before)
            OpenCandidate(i, energy);
    }
    else
    {
        if (m_slope > m_open.slope)
        {
            m_open.slope = m_slope;
            m_open.steepest = i;
        }
        m_open.curvature = std::max(m_open.curvature, m_curvature);
        if (energy > m_open.peak)
        {
            m_open.peak = energy;
            m_open.index = i;
        }
        else if (energy < 0.5 * m_open.peak || i - m_open.index > m_window)
        {
            ClassifyCandidate();
            m_has_candidate = m_rejudge;
            judged = true;
        }
    }
    m_energy_before = energy;

    // What the output shows decides: a peak that began outside the refractory time is
    // a beat when its value reached the threshold at any of its samples (the threshold
    // may fall while it rises). Other peaks, and the falling side of a judged one,
    // stay below the lower threshold.
    if (judged || !m_has_candidate || m_candidate_refractory)
        return std::min(value, HELD_VALUE);
    // While a beat waits to be taken the output stays down: a comparator has seen it
    // rise already.
    m_candidate_raw_height = std::max(m_candidate_raw_height, value);
    if (m_pending || LooksLikeTWave())
        return std::min(value, HELD_VALUE);
    m_open.height = std::max(m_open.height, value);
    return value;
}

void CQrsDetector::Finish()
{
    m_accepted = -1;
    m_accepted_r = -1;
    // A peak still rising at the end is judged too when it has reached the threshold:
    // a QRS complex near the end of the samples, which the caller keeps when it is
    // whole.
    if (m_learned && m_has_candidate && (m_open.index < m_n - 1 || m_open.height >= UPPER_THRESHOLD))
        ClassifyCandidate();
    m_has_candidate = false;
    if (m_pending)
    {
        m_pending = false;
        AcceptBeat(m_pending_peak);
    }
}

void CQrsDetector::ComplexStretch(int64_t peak, int64_t first, int64_t last, int64_t& from, int64_t& to) const
{
    // The complex lies up to a window and a reach before the energy's peak, and a reach
    // after it; the high-pass settles over a quarter of a second either side.
    const int64_t reach = SamplesOf(0.05);
    const int64_t pad = SamplesOf(0.25);
    const int64_t a = std::clamp(peak - m_window - reach, first, last - 1);
    const int64_t b = std::clamp(peak + reach, first, last - 1);
    from = std::max(first, a - pad);
    to = std::min(last, b + pad + 1);
}

CQrsDetector::CComplex CQrsDetector::LocateComplex(const float* samples, int64_t first, int64_t last,
                                                   int64_t peak) const
{
    CComplex complex;
    if (!samples || first < 0 || last <= first)
        return complex;
    const double rate = m_settings.rate;
    const int64_t reach = SamplesOf(0.05);
    const int64_t half = std::max<int64_t>(1, SamplesOf(0.06));
    const int64_t a = std::clamp(peak - m_window - reach, first, last - 1);
    const int64_t b = std::clamp(peak + reach, first, last - 1);
    if (b < a)
        return complex;
    int64_t from = 0, to = 0;
    ComplexStretch(peak, first, last, from, to);
    // The spikes that ride on the complex out of the way, where its waves and their
    // centre are measured (the rest of the stretch only lets the high-pass settle).
    std::vector<float> clean(samples + from, samples + to);
    {
        const int64_t margin = 2 * m_spikes.GetDelay();
        const int64_t lo = std::max(from, a - half - margin), hi = std::min(to, b + half + margin + 1);
        m_spikes.ApplyRiding(clean.data() + (lo - from), static_cast<size_t>(hi - lo));
    }
    const auto x = [&clean, from](int64_t k) { return clean[static_cast<size_t>(k - from)]; };

    // The high-passed signal forward and backward: no delay, so its energy lies where
    // the complex is, whatever the filter's phase. Left without a low-pass, it keeps
    // the fast deflections of a QRS complex that a T or P wave lacks.
    std::vector<double> z(clean.size());
    double hold = 0.0;
    for (int64_t k = from; k < to; ++k)
        if (std::isfinite(x(k)))
        {
            hold = x(k);
            break;
        }
    const double origin = hold;
    Section hp = Butterworth(true, m_low_cut, rate);
    for (int64_t k = from; k < to; ++k)
    {
        if (std::isfinite(x(k)))
            hold = x(k);
        z[static_cast<size_t>(k - from)] = hp.Run(hold - origin);
    }
    hp = Butterworth(true, m_low_cut, rate);
    const double end = z.back();
    for (size_t k = z.size(); k-- > 0;)
        z[k] = hp.Run(z[k] - end);

    // The centre of the complex's high-passed energy: the middle of a wide beat whose
    // two deflections are about as large, where the larger of them would be either.
    double weight = 0.0, moment = 0.0;
    for (int64_t k = a; k <= b; ++k)
    {
        const double e = z[static_cast<size_t>(k - from)] * z[static_cast<size_t>(k - from)];
        weight += e;
        moment += e * static_cast<double>(k - a);
    }
    complex.centre = weight > 0.0 ? a + static_cast<int64_t>(std::llround(moment / weight)) : peak;

    // The median of the stretch stands for its baseline: the complex and its T wave
    // are too short a part of it to move it far. Evenly spread samples of it tell
    // the median well enough at a fraction of the cost.
    constexpr int64_t MEDIAN_SAMPLES = 64;
    const int64_t stride = std::max<int64_t>(1, (to - from) / MEDIAN_SAMPLES);
    std::vector<float> finite;
    finite.reserve(static_cast<size_t>(MEDIAN_SAMPLES + 1));
    for (int64_t k = from; k < to; k += stride)
        if (std::isfinite(x(k)))
            finite.push_back(x(k));
    if (finite.empty())
        return complex;
    auto middle = finite.begin() + static_cast<ptrdiff_t>(finite.size() / 2);
    std::nth_element(finite.begin(), middle, finite.end());
    const double baseline = *middle;
    float highest = -std::numeric_limits<float>::infinity(), lowest = std::numeric_limits<float>::infinity();
    int64_t atHighest = -1, atLowest = -1;
    for (int64_t k = std::max(from, complex.centre - half); k <= std::min(to - 1, complex.centre + half); ++k)
    {
        const float v = x(k);
        if (!std::isfinite(v))
            continue;
        if (v > highest)
        {
            highest = v;
            atHighest = k;
        }
        if (v < lowest)
        {
            lowest = v;
            atLowest = k;
        }
    }
    if (highest >= lowest)
    {
        const double up = static_cast<double>(highest) - baseline, down = baseline - static_cast<double>(lowest);
        // An R wave before a deeper S is still the R wave; the same rule on the lead
        // turned over finds the same wave, the first of the two.
        if (up >= BOTH_WAYS_SHARE * down && down >= BOTH_WAYS_SHARE * up)
            complex.lean = atHighest < atLowest ? up : -down;
        else
            complex.lean = up >= down ? up : -down;
        complex.height = static_cast<double>(highest) - static_cast<double>(lowest);
        complex.top = atHighest;
        complex.bottom = atLowest;
    }
    return complex;
}

bool CQrsDetector::PointsDownward(const double* leans, const double* heights, size_t count, int& direction)
{
    // The median lean, not a count of signs, and only a clear one turns the lead over:
    // complexes whose two deflections are about as large lean barely either way, and
    // the rounding of one of them must not move R to the other deflection (the same
    // lead read the other way round would then point elsewhere).
    if (count == 0)
        return direction < 0;
    const auto median = [count](const double* values) {
        std::vector<double> sorted(values, values + count);
        std::sort(sorted.begin(), sorted.end());
        return count % 2 ? sorted[count / 2] : 0.5 * (sorted[count / 2 - 1] + sorted[count / 2]);
    };
    const double lean = median(leans);
    if (direction == 0 || std::fabs(lean) > CLEAR_LEAN * median(heights))
    {
        double sum = 0.0;
        for (size_t k = 0; k < count; ++k)
            sum += leans[k];
        direction = lean < 0.0 || (lean == 0.0 && sum < 0.0) ? -1 : 1;
    }
    return direction < 0;
}

int64_t CQrsDetector::SamplesOf(double seconds) const
{
    return static_cast<int64_t>(std::llround(seconds * m_settings.rate / m_scale));
}
