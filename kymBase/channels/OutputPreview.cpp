/*
 * Turns the settings of one stimulator output into chart points, with x as a fraction of the
 * protocol's total time and y as a fraction of the vertical scale. Compute clears the previous
 * result, updates the record and picks one drawing method by mode; modes without a case of their
 * own are simulated sample by sample. A drawing method that uses Y must set m_bottom and m_divisor
 * before its first call. A protocol that can't be drawn ends in Refuse, which leaves a status text
 * instead of points.
 */
#include "channels/OutputPreview.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>

#include "channels/DacChannelSettings.h"
#include "foundation/TruncateToInt.h"

namespace
{
constexpr int MODE_RAMP = 5;
constexpr int MODE_TRIANGLE = 6;
constexpr int MODE_ANALOG = 11;
constexpr int MODE_DIFFERENTIAL = 12;
constexpr int MODE_SINE = 13;
constexpr int MODE_SQUARE = 14;
constexpr int MODE_BURST = 15;
constexpr int MODE_AUDIO = 16;
constexpr int MODE_SIMULATOR = 17;
constexpr int MODE_ANALOG_TTL = 19;

// S1-S2-S3 draws at most this many S1 pulses before the last one.
constexpr int S1_PULSE_LIMIT = 124;
// A sine period is drawn at 0.05 ms per point, but at most this many points.
constexpr int SINE_POINT_LIMIT = 500;

// How many whole time steps a time lasts: the quotient of 32-bit floats cut
// toward zero, never negative and never more than the buffer may hold.
size_t Steps(float time, float dt)
{
    const float q = time / dt;
    // Written as a negated comparison so that NaN, from 0 / 0 for instance, also gives no steps.
    if (!(q > 0.0f))
        return 0;
    // The limit is applied in double before the cast, because converting an infinite or oversized
    // float to size_t is undefined.
    return static_cast<size_t>(std::min<double>(q, static_cast<double>(COutputPreview::SAMPLE_HARD_LIMIT)));
}

bool Finite(double x) { return std::isfinite(x); }
} // namespace

float COutputPreview::TimeStep(const CDacChannelSettings& record)
{
    return static_cast<float>(record.GetUnitScale()) * record.m_capabilities.timeBase;
}

COutputPreview::Outcome COutputPreview::Compute(CDacChannelSettings& record)
{
    m_points.clear();
    m_samples.clear();
    m_has_status = false;
    m_status.clear();
    m_outcome = DRAW_SERIES;
    // Update comes before the time step and the mode are read, so the drawing uses the settings as
    // Update leaves them.
    m_custom_changed = record.Update() != 0;
    const float dt = TimeStep(record);
    switch (record.m_mode)
    {
    case CDacChannelSettings::MODE_CUSTOM_VOLTAGE: DrawCustomVoltage(record); break;
    case CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE: DrawCustomTimeVoltage(record, dt); break;
    case CDacChannelSettings::MODE_S1_S2_S3: DrawS1S2S3(record); break;
    case MODE_SINE: DrawSine(record); break;
    case MODE_BURST: DrawBurst(record); break;
    case MODE_AUDIO: DrawAudio(record); break;
    case MODE_ANALOG:
    case MODE_DIFFERENTIAL:
    case MODE_SIMULATOR:
    case MODE_ANALOG_TTL:
        // These modes add no points; the top and bottom both carry the level, so the caller gets a
        // value but no curve.
        m_outcome = CLEAR_CHART;
        m_top = m_bottom = record.m_time_off_level;
        break;
    default: SimulateSamples(record, dt); break;
    }
    return m_outcome;
}

// Drops whatever was collected so far, so a refused preview never carries part of a curve. The
// drawing methods return right after calling it.
void COutputPreview::Refuse(const wxString& why)
{
    m_points.clear();
    m_samples.clear();
    m_outcome = REFUSED;
    SetStatus(why);
}

void COutputPreview::SetStatus(const wxString& text)
{
    m_has_status = true;
    m_status = text;
}

// Widens the divisor by a tenth and lowers the bottom by a twentieth of that: levels 0 to 10 give
// r = 11 and a bottom of -0.55, so Y puts 0 at 0.05 and 10 at about 0.96. Callers handle hi == lo
// themselves, since r would be 0.
void COutputPreview::ScaleWithMargin(double lo, double hi)
{
    const double r = (hi - lo) * 1.1;
    m_bottom = lo - 0.05 * r;
    m_top = hi + 0.05 * r;
    m_divisor = r;
}

void COutputPreview::ScaleCustom(double lo, double hi, const DacOutputCapabilities& cap)
{
    // A constant curve has no height of its own to scale by, so it is shown within the output's
    // full range.
    if (hi == lo)
    {
        m_bottom = cap.minAmplitude;
        m_top = cap.maxAmplitude;
        m_divisor = static_cast<double>(cap.maxAmplitude) - cap.minAmplitude;
    }
    else
        ScaleWithMargin(lo, hi);
}

double COutputPreview::Y(double level) const
{
    // An output whose range is empty would divide by zero: its levels all sit at
    // the bottom instead.
    const double d = m_divisor != 0.0 && Finite(m_divisor) ? m_divisor : 1.0;
    return (level - m_bottom) / d;
}

// The points alternate duration and level; an odd last value is ignored. With a delay of 1, dt of
// 0.5 and the pairs (2, 1) and (3, 4), the total is 6.5: level 1 runs from 0.15 to 0.46 and level
// 4 on to 0.92. The added dt keeps the end of the curve just short of 1.
void COutputPreview::DrawCustomTimeVoltage(const CDacChannelSettings& r, float dt)
{
    const std::vector<float>& v = r.m_custom_points;
    const size_t pairs = v.size() / 2;
    if (pairs < 2)
    {
        // Compute has already emptied the points, so this outcome goes out with neither points nor
        // a status.
        m_outcome = KEEP;
        return;
    }
    const DacOutputCapabilities& cap = r.m_capabilities;
    // Each bound starts at the opposite end of the output's range, so levels inside the range pull
    // both to their real extremes.
    double lo = cap.maxAmplitude;
    double hi = cap.minAmplitude;
    double sum = 0.0;
    for (size_t i = 0; i < pairs; ++i)
    {
        const double value = v[2 * i + 1];
        lo = std::min(lo, value);
        hi = std::max(hi, value);
        sum += v[2 * i];
    }
    ScaleCustom(lo, hi, cap);
    const double delay = r.m_delay;
    const double total = sum + delay + dt;
    // The negated test also catches NaN, and every x below is divided by this total.
    if (!(total > 0.0) || !Finite(total))
    {
        Refuse(_("Status: The protocol's total time is zero: nothing to preview."));
        return;
    }
    Add(0.0, Y(0.0));
    Add(delay / total, Y(0.0));
    double c = 0.0;
    for (size_t i = 0; i < pairs; ++i)
    {
        const double duration = v[2 * i];
        // A pair without duration takes no room on the time axis, though its level has already
        // counted for the scale.
        if (!(duration > 0.0))
            continue;
        const double value = v[2 * i + 1];
        Add((delay + c) / total, Y(value));
        Add((delay + c + duration) / total, Y(value));
        c += duration;
    }
}

// Only levels are given here, so each gets an equal share of the width: with four values, the
// second spans 0.25 to 0.5. Two points per value make the curve a staircase, with a vertical edge
// where neighbours share an x.
void COutputPreview::DrawCustomVoltage(const CDacChannelSettings& r)
{
    const std::vector<float>& v = r.m_custom_points;
    const size_t n = v.size();
    if (n < 2)
    {
        m_outcome = KEEP;
        return;
    }
    const DacOutputCapabilities& cap = r.m_capabilities;
    // The output plays no level beyond its range; the drawing shows what it plays,
    // the read-back's warning says why a typed value is not reached.
    auto played = [&cap](float value) { return std::clamp(value, cap.minAmplitude, std::max(cap.minAmplitude, cap.maxAmplitude)); };
    double lo = cap.maxAmplitude;
    double hi = cap.minAmplitude;
    for (float value : v)
    {
        const double level = played(value);
        lo = std::min(lo, level);
        hi = std::max(hi, level);
    }
    ScaleCustom(lo, hi, cap);
    m_points.reserve(2 * n);
    const double count = static_cast<double>(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double y = Y(played(v[i]));
        Add(static_cast<double>(i) / count, y);
        Add(static_cast<double>(i + 1) / count, y);
    }
}

void COutputPreview::DrawS1S2S3(const CDacChannelSettings& r)
{
    const DacOutputCapabilities& cap = r.m_capabilities;
    m_bottom = cap.minAmplitude;
    m_top = cap.maxAmplitude;
    // The extra tenth leaves headroom: for a range of -5 to 5 the divisor is 11, and the highest
    // level is drawn at about 0.91.
    m_divisor = (static_cast<double>(cap.maxAmplitude) - cap.minAmplitude) * 1.1;
    const double width = r.m_pulse_width;
    const double off = r.m_off_time;
    // The two extra intervals are in thousandths of the unit used by the other times, hence the
    // 0.001: an interval of 300 adds 0.3.
    const double total = (r.m_off_time + r.m_pulse_width) * static_cast<double>(r.m_pulse_count) + r.m_delay +
                         (static_cast<double>(r.m_extra_interval1) + r.m_extra_interval2) * 0.001;
    if (!(total > 0.0) || !Finite(total))
    {
        Refuse(_("Status: The protocol's total time is zero: nothing to preview."));
        return;
    }
    const double a = r.m_amplitude;
    double x = r.m_delay / total;
    Add(0.0, Y(r.m_delay_level));
    Add(x, Y(r.m_delay_level));
    // Stops one short of the pulse count because the last S1 pulse is drawn after the loop,
    // without the off time that would separate it from S2. A count of 200 draws 124 pulses here
    // and one below.
    for (int i = 0; i < r.m_pulse_count - 1 && i < S1_PULSE_LIMIT; ++i)
    {
        if (!r.m_bipolar)
        {
            Add(x, Y(a));
            x += width / total;
            Add(x, Y(a));
        }
        else
        {
            // A bipolar pulse spends half its width at the amplitude and half at its negative, so
            // it takes as much time as a unipolar one.
            Add(x, Y(a));
            x += width / (2.0 * total);
            Add(x, Y(a));
            Add(x, Y(-a));
            x += width / (2.0 * total);
            Add(x, Y(-a));
        }
        Add(x, Y(r.m_time_off_level));
        x += off / total;
        Add(x, Y(r.m_time_off_level));
    }
    // The last S1 pulse is never split.
    Add(x, Y(a));
    x += width / total;
    Add(x, Y(a));
    // Captures x by reference, so the S3 pulses continue where the S2 pulses ended. Each pulse is
    // preceded by its interval at the off level; an interval or count of zero or less draws
    // nothing.
    auto extra = [&](double delta, int count) {
        if (!(delta > 0.0) || count <= 0)
            return;
        for (int i = 0; i < count; ++i)
        {
            Add(x, Y(r.m_time_off_level));
            x += delta * 0.001 / total;
            Add(x, Y(r.m_time_off_level));
            Add(x, Y(a));
            x += width / total;
            Add(x, Y(a));
        }
    };
    extra(r.m_extra_interval1, r.m_s2_pulse_count);
    extra(r.m_extra_interval2, r.m_s3_pulse_count);
    Add(x, Y(r.m_holding_level));
    // Carries the holding level to the right edge.
    Add(1.0, Y(r.m_holding_level));
}

// Draws five periods of k points each around m_stop_amplitude.
void COutputPreview::DrawSine(const CDacChannelSettings& r)
{
    const double f = r.m_frequency;
    if (!(f > 0.0) || !Finite(f))
    {
        Refuse(_("Status: The frequency is 0 Hz: nothing to preview."));
        return;
    }
    int k = TruncateToInt32((1000.0 / f) / 0.05);
    // The whole-number divisor brings k to the limit or below: 10 Hz asks for 2000 points, and
    // 2000 / (4 + 1) gives 400. Exactly 500 stays as it is.
    if (k > SINE_POINT_LIMIT)
        k = k / (k / SINE_POINT_LIMIT + 1);
    // Above 20000 Hz a period is shorter than one 0.05 ms point, so k is 0 and the divisions by k
    // below would fail.
    if (k < 1)
    {
        Refuse(_("Status: The frequency is too high to preview."));
        return;
    }
    const DacOutputCapabilities& cap = r.m_capabilities;
    m_bottom = cap.minAmplitude;
    m_top = cap.maxAmplitude;
    m_divisor = (static_cast<double>(cap.maxAmplitude) - cap.minAmplitude) * 1.1;
    m_points.reserve(static_cast<size_t>(5 * k));
    for (int p = 0; p < 5; ++p)
        for (int i = 0; i < k; ++i)
        {
            // Counting from 1 makes the last point of the fifth period land exactly on x = 1.
            const int n = p * k + i + 1;
            const double level = std::sin(i * 6.2831853 / k) * r.m_amplitude + r.m_stop_amplitude;
            Add(static_cast<double>(n) / (5.0 * k), Y(level));
        }
}

void COutputPreview::DrawBurst(const CDacChannelSettings& r)
{
    const int count = r.m_train_count;
    const float period = r.m_duration;
    const double total = static_cast<double>(count) * period;
    if (!(total > 0.0) || !Finite(total))
    {
        Refuse(_("Status: The protocol's total time is zero: nothing to preview."));
        return;
    }
    const DacOutputCapabilities& cap = r.m_capabilities;
    float off = r.m_off_time;
    // Widened to 64 bits before the subtraction, so a memory of fewer than three segments gives a
    // negative limit: no pulse is drawn and the warning is set.
    const int64_t limit = static_cast<int64_t>(cap.segmentMemory) - 3;
    double top = std::max(r.m_amplitude, r.m_delay_level);
    // The scale reaches down to the output's minimum only for a negative amplitude; otherwise it
    // starts at 0. The 5 % margin is then added on both sides.
    double bottom = r.m_amplitude < 0.0f ? cap.minAmplitude : 0.0;
    const double m = std::abs((top - bottom) * 0.05);
    bottom -= m;
    top += m;
    m_top = top;
    m_bottom = bottom;
    m_divisor = top - bottom;

    double x = r.m_delay / total;
    Add(0.0, Y(r.m_delay_level));
    Add(x, Y(r.m_delay_level));
    int64_t t = 0;
    const double width = r.m_pulse_width;
    for (int b = 0; b < count && t < limit; ++b)
    {
        const float cycle = off + r.m_pulse_width;
        // Only whole pulses that fit the period are drawn: a period of 1 with a cycle of 0.3 gives
        // 3. A cycle of zero would divide by zero and gives none.
        const int q = cycle > 0.0f ? TruncateToInt32(period / cycle) : 0;
        for (int i = 0; i < q && t < limit; ++i)
        {
            Add(x, Y(r.m_amplitude));
            x += width / total;
            Add(x, Y(r.m_amplitude));
            Add(x, Y(0.0));
            x += off / total;
            Add(x, Y(0.0));
            // Each pulse counts as two transitions, one up and one down, and both loops stop once
            // the limit is reached.
            t += 2;
        }
        // The off time grows after each train, so with a positive interval later trains have wider
        // gaps and may hold fewer pulses.
        off += r.m_extra_interval2 / 1000.0f;
    }
    if (t < limit)
        SetStatus(_("Protocol Displayed below."));
    else
        SetStatus(wxString::Format(_("Warning!!!  Number of transitions exceeds %d"), static_cast<int>(limit)));
}

// Draws each sound as a box around the middle line. The heights are chart fractions already, so Y
// and its scale are not used. In this mode m_time_off_level is read as the gap's duration: on 1,
// gap 3 and two repetitions give boxes at 0 to 0.125 and 0.5 to 0.625.
void COutputPreview::DrawAudio(const CDacChannelSettings& r)
{
    m_top = m_bottom = r.m_time_off_level;
    const double on = static_cast<double>(r.m_pulse_width) * 1000.0;
    const double gap = static_cast<double>(r.m_time_off_level) * 1000.0;
    const int n = r.m_pulse_count;
    const double total = (gap + on) * n;
    if (!(total > 0.0) || !Finite(total))
    {
        Refuse(_("Status: The protocol's total time is zero: nothing to preview."));
        return;
    }
    const double w = on / total;
    Add(0.0, 0.5);
    double x = 0.0;
    for (int i = 0; i < n; ++i)
    {
        Add(x, 0.5);
        Add(x, 0.75);
        Add(x + w, 0.75);
        Add(x + w, 0.25);
        Add(x, 0.25);
        Add(x, 0.5);
        x += gap / total + w;
        Add(x, 0.5);
    }
    Add(1.0, 0.5);
}

// Builds the signal one time step at a time in m_samples, then scales it into points. It writes to
// the record: square mode replaces m_time_off_level and triangle mode clears m_inter_train, so the
// caller sees both changes.
void COutputPreview::SimulateSamples(CDacChannelSettings& r, float dt)
{
    if (!(dt > 0.0f) || !std::isfinite(dt))
    {
        Refuse(_("Status: The output has no time step: nothing to preview."));
        return;
    }
    const int repetitions = r.m_repetitions == 0 ? 1 : r.m_repetitions;
    const int steps = r.m_step_count <= 0 ? 10 : r.m_step_count;
    float start = r.m_amplitude;
    if (r.m_mode == MODE_SQUARE)
    {
        if (!(r.m_frequency > 0.0f) || !std::isfinite(r.m_frequency))
        {
            Refuse(_("Status: The frequency is 0 Hz: nothing to preview."));
            return;
        }
        // The square wave swings around m_stop_amplitude: with 1 there and an amplitude of 2, it
        // alternates between 3 and -1.
        start = r.m_stop_amplitude + r.m_amplitude;
        r.m_time_off_level = r.m_stop_amplitude - r.m_amplitude;
    }
    float length = ((r.m_off_time + r.m_pulse_width) * static_cast<float>(steps) + r.m_inter_train) *
                   static_cast<float>(repetitions);
    if (r.m_mode == MODE_TRIANGLE)
    {
        length = 2.0f * length;
        r.m_inter_train = 0.0f;
    }
    const float needed = (length + r.m_delay) / dt;
    if (!(needed >= 1.0f))
    {
        Refuse(_("Status: The protocol's total time is zero: nothing to preview."));
        return;
    }
    size_t limit = SAMPLE_LIMIT;
    bool drawDelay = false;
    // A protocol that fits is drawn whole, including its delay. A longer one leaves the delay out,
    // so that the limited samples go to the pulses.
    if (needed < static_cast<float>(SAMPLE_LIMIT + 1))
    {
        limit = static_cast<size_t>(needed);
        drawDelay = true;
        SetStatus(_("Status: Ok"));
    }
    else
        SetStatus(_("Status: Delay not shown. Only part of the protocol displayed"));

    double hi = std::max({r.m_delay_level, r.m_time_off_level, r.m_holding_level});
    double lo = std::min({r.m_delay_level, r.m_time_off_level, r.m_holding_level});
    std::vector<float>& s = m_samples;
    auto append = [&s](float level, size_t count) {
        // The inner min keeps the unsigned subtraction from wrapping; at the hard limit the
        // remaining room is 0 and nothing is added.
        count = std::min(count, SAMPLE_HARD_LIMIT - std::min(SAMPLE_HARD_LIMIT, s.size()));
        s.insert(s.end(), count, level);
    };
    if (drawDelay)
        append(r.m_delay_level, Steps(r.m_delay, dt));
    // This interval is in thousandths of the time unit, so the step is multiplied by 1000 to
    // match.
    const size_t gap = Steps(r.m_extra_interval2, dt * 1000.0f);
    const float resolution = r.m_capabilities.amplitudeResolution;
    auto quantise = [resolution](float level) {
        // Cuts toward zero to a multiple of the resolution: with 0.5, a level of 1.3 becomes 1.0
        // and -1.3 becomes -1.0. A resolution of 0 leaves the level as it is.
        return resolution != 0.0f ? std::trunc(level / resolution) * resolution : level;
    };
    const float increment = r.m_step_increment;
    const size_t width = Steps(r.m_pulse_width, dt);
    const size_t offSteps = Steps(r.m_off_time, dt);
    // The soft limit is tested only between repetitions, so one repetition may run past it; append
    // enforces the hard limit within it.
    for (int rep = 0; rep < repetitions && s.size() < limit && s.size() < SAMPLE_HARD_LIMIT; ++rep)
    {
        // Starts one increment low because the loop adds the increment before using the level,
        // which makes the first pulse start at `start`.
        float level = start - increment;
        for (int j = 0; j < steps; ++j)
        {
            level += increment;
            const float q = quantise(level);
            lo = std::min<double>(lo, level);
            hi = std::max<double>(hi, level);
            if (!r.m_bipolar)
                append(q, width);
            else
            {
                // Both halves are cut to whole samples, so a width of 5 gives 2 and 2. The gap at
                // zero level lies between them.
                const size_t h = static_cast<size_t>(static_cast<double>(width) * 0.5);
                append(q, h);
                append(0.0f, gap);
                append(-q, h);
                lo = std::min<double>(lo, -level);
                hi = std::max<double>(hi, -level);
            }
            append(r.m_time_off_level, offSteps);
        }
        // Steps down before each sample run, so the peak is not repeated: a rise of 1, 2, 3 is
        // followed by 2, 1, 0, without off time between the levels.
        if (r.m_mode == MODE_TRIANGLE)
            for (int j = 0; j < steps; ++j)
            {
                level -= increment;
                append(quantise(level), width);
            }
        append(r.m_holding_level, Steps(r.m_inter_train, dt));
    }
    // Two closing samples make the holding level visible even when there is no time between
    // trains. A repetition count of 0, simulated as one, gets none.
    if (r.m_repetitions > 0 && s.size() < limit)
        append(r.m_holding_level, 2);

    // A flat signal gets a fixed scale around zero, so a level of 0 sits at mid-height.
    if (hi == lo)
    {
        m_bottom = -5.0;
        m_top = 5.0;
        m_divisor = 10.0;
    }
    else
        ScaleWithMargin(lo, hi);
    const size_t n = s.size();
    m_points.reserve(n);
    const double count = static_cast<double>(n);
    // Dividing by the sample count keeps the last x just below 1; with no samples the loop body
    // never runs, so there is no division by 0.
    for (size_t i = 0; i < n; ++i)
        Add(static_cast<double>(i) / count, Y(s[i]));
}
