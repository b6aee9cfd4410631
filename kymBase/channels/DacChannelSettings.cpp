/*
 * Keeps one record of stimulator settings consistent: it derives the dependent values for the
 * chosen mode, clamps everything to the output's capability record, and saves and loads the record
 * as text. Update derives first and clamps afterwards, while ApplyLimits only clamps; edits by
 * step, by parameter change or by file end in one of the two. The capability record therefore has
 * to be in place before either runs. The three step sizes are not part of a record but shared by
 * all of them, although they are written and read with each one.
 */
#include "channels/DacChannelSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <wx/ffile.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#include "channels/OutputParamChange.h"
#include "foundation/TruncateToInt.h"

#include "foundation/CLocaleTextInputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/MemberLines.h"

namespace
{
// Shared by every record; the acquisition worker may read them while the user
// interface reads a settings file, so each is one atomic word.
std::atomic<float> s_frequency_step{1.0f};
std::atomic<float> s_amplitude_step{0.1f};
std::atomic<float> s_time_step{0.1f};

const wxString KEY_CUSTOM = wxS("DAC_CUSTOM_PARAMETERS");
const wxString KEY_PARAMETERS = wxS("DAC_PARAMETERS");
const wxString DAC_LIST_END = wxS("DAC_SETTINGS_END");
// Counts the fields after the key, as WriteParameters writes them. Fields beyond this number are
// ignored by the reader.
constexpr size_t PARAMETER_FIELD_COUNT = 27;

// The decimal sign is fixed to a point, so a file reads the same under each user's locale.
float ToFloat(const wxString& text)
{
    return static_cast<float>(CLocaleStringToDouble(text, wxT('.')));
}

// A whole number; the value stays when the field is not one.
void ToInt(const wxString& text, int32_t& value)
{
    // Parsing goes into a temporary, so a failed parse cannot disturb the value already there.
    int32_t parsed = 0;
    if (ParseMemberInt(text, parsed))
        value = parsed;
}

// A level into lo..hi; a level that is not a number becomes the allowed level
// nearest to 0. True when it changed.
bool ClampLevel(float& value, float lo, float hi)
{
    // Callers have to pass lo <= hi, which std::clamp demands. With limits 1 to 5 a NaN becomes 1,
    // and with -5 to 5 it becomes 0.
    const float before = value;
    if (std::isnan(value))
        value = std::clamp(0.0f, lo, hi);
    else if (value < lo)
        value = lo;
    else if (value > hi)
        value = hi;
    // Written as a negated equality so that a NaN, which equals nothing, counts as changed.
    return !(value == before);
}
} // namespace

// The step sizes are shared, so default construction sets them back for all records. Copy
// construction leaves them alone.
CDacChannelSettings::CDacChannelSettings()
{
    SetSteps(1.0f, 0.1f, 0.1f);
    SetDefaults();
}

CDacChannelSettings::CDacChannelSettings(const CDacChannelSettings& other)
{
    CopyFrom(other);
}

CDacChannelSettings& CDacChannelSettings::operator=(const CDacChannelSettings& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

CDacChannelSettings::~CDacChannelSettings() = default;

// Both copy operations come through here. The step increment, step count and off-time flag stay
// those of the receiver, so Update has to run before they fit the copied fields. A new member has
// to be added to this list by hand, or copies will not carry it.
void CDacChannelSettings::CopyFrom(const CDacChannelSettings& other)
{
    if (this == &other)
        return;
    const float stepIncrement = m_step_increment;
    const int32_t stepCount = m_step_count;
    const bool offTimeFloor = m_off_time_floor;
    // Every field is a value; copy them all, then keep the derived ones.
    m_bipolar = other.m_bipolar;
    m_start_with_recording = other.m_start_with_recording;
    m_delay = other.m_delay;
    m_amplitude = other.m_amplitude;
    m_stop_amplitude = other.m_stop_amplitude;
    m_holding_level = other.m_holding_level;
    m_pulse_count = other.m_pulse_count;
    m_pulse_width = other.m_pulse_width;
    m_off_time = other.m_off_time;
    m_frequency = other.m_frequency;
    m_repetitions = other.m_repetitions;
    m_inter_train = other.m_inter_train;
    m_delay_level = other.m_delay_level;
    m_time_off_level = other.m_time_off_level;
    m_mode = other.m_mode;
    m_entry_flags = other.m_entry_flags;
    m_duration = other.m_duration;
    m_time_resolution = other.m_time_resolution;
    m_gain = other.m_gain;
    m_extra_interval1 = other.m_extra_interval1;
    m_extra_interval2 = other.m_extra_interval2;
    m_source_channel = other.m_source_channel;
    m_train_count = other.m_train_count;
    m_s2_pulse_count = other.m_s2_pulse_count;
    m_s3_pulse_count = other.m_s3_pulse_count;
    // The limits travel with the settings. An owner with limits of its own has to write them in
    // again, as CDacChannel does.
    m_capabilities = other.m_capabilities;
    m_file_name = other.m_file_name;
    m_custom_points = other.m_custom_points;
    m_points_per_unit = other.m_points_per_unit;
    m_step_increment = stepIncrement;
    m_step_count = stepCount;
    m_off_time_floor = offTimeFloor;
}

// Leaves the time resolution, custom points, entry flags and capabilities as they are. The loading
// methods reset the first two themselves before or after calling this.
void CDacChannelSettings::SetDefaults()
{
    m_pulse_count = 1;
    m_step_count = 1;
    m_train_count = 1;
    m_repetitions = 1;
    m_pulse_width = 1.0f;
    m_frequency = 1.0f;
    m_duration = 1.0f;
    m_gain = 1.0f;
    m_delay = 0.0f;
    m_amplitude = 0.0f;
    m_stop_amplitude = 0.0f;
    m_holding_level = 0.0f;
    m_delay_level = 0.0f;
    m_time_off_level = 0.0f;
    m_off_time = 0.0f;
    m_inter_train = 0.0f;
    m_step_increment = 0.0f;
    m_extra_interval1 = 0.0f;
    m_extra_interval2 = 0.0f;
    m_s2_pulse_count = 0;
    m_s3_pulse_count = 0;
    m_source_channel = 0;
    m_mode = MODE_OFF;
    m_bipolar = false;
    m_file_name.clear();
}

// Gives the number of base time steps in one step of the selected resolution; multiplied by the
// time base it is that step in seconds. With a base of 0.00001, resolution 4 gives 100 and thus
// 0.001 s, and resolution 2 gives the same through 10 to the power 2.
double CDacChannelSettings::GetUnitScale() const
{
    const double base = m_capabilities.timeBase;
    // The negated test also catches a NaN, so the divisions below have a positive divisor.
    if (!(base > 0.0))
        return 1.0;
    switch (m_time_resolution)
    {
    case 4: return 0.001 / base;
    case 5: return 0.01 / base;
    case 6: return 0.1 / base;
    case 7: return 0.002 / base;
    case 8: return 0.005 / base;
    case 9: return 0.0001 / base;
    case 10: return 0.0002 / base;
    default: break;
    }
    // The exponent is held at -30 or above, so a very low resolution read from a file does not
    // drive the result to 0.
    if (m_time_resolution <= 3)
        return std::pow(10.0, std::max(m_time_resolution, -30));
    return 1.0;
}

// Brings each field into range and reports which ones a user would notice as limited. The order
// matters: levels first, then the relation between frequency, width and off time, then the floors
// and ceilings that work on the result. The custom modes return early, because they take their
// shape from the point table and not from pulses.
DacLimitClamps CDacChannelSettings::ClampToOutputLimits()
{
    const DacOutputCapabilities& cap = m_capabilities;
    // The output's time limits are stated for the base step, so they grow with the resolution.
    // With the default capabilities and a scale of 100, the shortest time e is 0.001 s and the
    // longest width s is 50 s.
    const float b = static_cast<float>(GetUnitScale());
    const float e = b * cap.timeBase;
    const float s = b * cap.maxWidth;
    // Sorting the two limits keeps lo <= hi even when the record lists them the other way round.
    float lo = std::min(cap.minAmplitude, cap.maxAmplitude);
    float hi = std::max(cap.minAmplitude, cap.maxAmplitude);
    if (m_mode == MODE_HV_TISSUE)
    {
        // The tissue stimulator's own bound, never beyond what the output can give.
        lo = std::clamp(lo, -HV_TISSUE_LIMIT_MA, HV_TISSUE_LIMIT_MA);
        hi = std::clamp(hi, -HV_TISSUE_LIMIT_MA, HV_TISSUE_LIMIT_MA);
    }
    DacLimitClamps clamps;
    clamps.lowLevel = lo;
    clamps.highLevel = hi;
    // Bits are only ever added, so one field may be noted at several places.
    auto note = [&clamps](bool changed, DacLimitClamps::Field field) {
        if (changed)
            clamps.fields |= field;
    };
    auto level = [&](float& value, DacLimitClamps::Field field) { note(ClampLevel(value, lo, hi), field); };

    // Levels reach the recorder in every mode (the rest level of a custom table,
    // the delay level), so every mode clamps them.
    level(m_amplitude, DacLimitClamps::AMPLITUDE);
    level(m_stop_amplitude, DacLimitClamps::STOP_AMPLITUDE);
    level(m_delay_level, DacLimitClamps::DELAY_LEVEL);
    level(m_holding_level, DacLimitClamps::HOLDING_LEVEL);
    if (m_mode != MODE_AUDIO) // Audio keeps a time there
        level(m_time_off_level, DacLimitClamps::TIME_OFF_LEVEL);
    {
        // With e at 0.001, a delay of 0.0004 becomes 0 without a note, while -1 or a NaN becomes 0
        // and is noted.
        const float before = m_delay;
        if (std::isnan(m_delay) || m_delay < e)
            m_delay = 0.0f;
        else if (m_delay > b * cap.maxDelay)
            m_delay = b * cap.maxDelay;
        // A delay shorter than a time step is no delay, not a limit.
        note(m_delay != before && !(before >= 0.0f && before < e), DacLimitClamps::DELAY);
    }

    if (m_mode == MODE_CUSTOM_VOLTAGE || m_mode == MODE_CUSTOM_TIME_VOLTAGE)
    {
        const bool timed = m_mode == MODE_CUSTOM_TIME_VOLTAGE;
        // With a time step of 0.00001 s this comes to 650 s.
        const float longest = e * 65000.0f * 1000.0f;
        const size_t stride = timed ? 2 : 1;
        // A timed table alternates time and value, so it is walked in pairs; otherwise each entry
        // is a value. The bound keeps the access inside the table when its size is odd.
        for (size_t i = 0; i + stride <= m_custom_points.size(); i += stride)
        {
            if (timed)
            {
                float& time = m_custom_points[i];
                const float oldTime = time;
                if (std::isnan(time) || time < 0.0f)
                    time = 0.0f;
                else if (time > longest)
                    time = longest;
                note(time != oldTime, DacLimitClamps::CUSTOM_TIMES);
            }
            level(m_custom_points[i + stride - 1], DacLimitClamps::CUSTOM_VALUES);
        }
        // Points per unit of amplitude: one step over a span of -5 to 5 gives 0.1. A span of 0
        // gives 0, which avoids the division.
        const float span = cap.maxAmplitude - cap.minAmplitude;
        m_points_per_unit = span != 0.0f ? static_cast<float>(m_step_count) / span : 0.0f;
        return clamps;
    }

    // These modes have a single level, so the stop amplitude follows the amplitude. It is copied
    // after the clamping above and is therefore within the limits already.
    if (m_mode == MODE_PULSE || m_mode == MODE_TRAIN || m_mode == MODE_HV_TRAIN || m_mode == MODE_S1_S2_S3 ||
        m_mode == MODE_HV_TISSUE)
        m_stop_amplitude = m_amplitude;
    // Raised to its floor is no limit worth a word (Pulse keeps none at all);
    // cut to the output's longest rest is.
    const float interTrainBefore = m_inter_train;
    if (std::isnan(m_inter_train))
        m_inter_train = 0.0f;
    // Capability bit 9 allows a rest of 0 between trains; without it the rest is at least one time
    // step.
    if (cap.flags & (1u << 9))
    {
        if (m_inter_train < 0.0f)
            m_inter_train = 0.0f;
    }
    else if (m_inter_train < e)
        m_inter_train = e;
    if (m_inter_train > b * cap.maxInterTrain)
        m_inter_train = b * cap.maxInterTrain;
    if (std::isnan(m_pulse_width))
        m_pulse_width = e;
    // Entry flag bit 0 says that the frequency is the entered value and the off time follows: 10
    // per second with a width of 0.03 leaves 0.07. Without the bit the frequency follows: 0.02 off
    // and 0.03 on give 20.
    if (m_entry_flags & 1u)
        m_off_time = (m_frequency != 0.0f ? 1.0f / m_frequency : 0.0f) - m_pulse_width;
    else
    {
        // A period of 0 has no frequency, so the previous one is kept.
        const float period = m_off_time + m_pulse_width;
        if (period != 0.0f)
            m_frequency = 1.0f / period;
    }
    const float widthBefore = m_pulse_width;
    // An off time derived from the frequency is the user's value too.
    const float offBefore = std::isnan(m_off_time) ? 0.0f : m_off_time;
    if (m_pulse_width < e)
        m_pulse_width = e;
    // This also takes in the negative off time that results when the width is longer than the
    // period of the entered frequency.
    if (std::isnan(m_off_time) || m_off_time < e)
        m_off_time = 0.0f;
    // In the high-voltage modes the rest is at least as long as the pulse, so the width has to be
    // cut before the off time is compared with it.
    if (m_mode == MODE_HV_TRAIN || m_mode == MODE_HV_TISSUE)
    {
        m_pulse_width = std::min(m_pulse_width, HV_PULSE_WIDTH_LIMIT);
        m_off_time = std::max(m_off_time, m_pulse_width);
    }
    const int32_t pulsesBefore = m_pulse_count;
    const int32_t repetitionsBefore = m_repetitions;
    m_pulse_count = std::max(m_pulse_count, 0);
    // The inner maximum keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    m_repetitions = std::clamp(m_repetitions, 0, std::max(cap.maxRepetitions, 0));
    // A bipolar pulse takes two segments, so a limit of 15 leaves room for 7 of them.
    const int32_t h = m_bipolar ? cap.segmentLimit / 2 : cap.segmentLimit;
    if (m_mode == MODE_PULSE)
    {
        // In Pulse mode the pulses are played as repetitions, as UpdateAndClamp sets them up, so
        // the repetition limit applies here and not the segment limit.
        m_pulse_count = std::min(m_pulse_count, cap.maxRepetitions);
        m_pulse_width = std::min(m_pulse_width, b * cap.maxWidthMode1);
        m_off_time = std::min(m_off_time, b * cap.maxWidthMode1);
    }
    else
    {
        m_pulse_count = std::min(m_pulse_count, h);
        m_pulse_width = std::min(m_pulse_width, s);
        m_off_time = std::min(m_off_time, s);
    }
    if (cap.segmentMemory > 0 && m_mode != MODE_PULSE)
    {
        // Unused points of the table give more room for the rest after a train.
        const int32_t used = m_bipolar ? 2 * m_pulse_count : m_pulse_count;
        m_inter_train =
            std::min(m_inter_train, b * cap.maxInterTrain + static_cast<float>(cap.segmentMemory - used) * s);
    }
    // Raising 0 to one time step is not noted, while a cut or a negative start is. A NaN start
    // fails the comparison and is noted as well.
    note(!(m_inter_train >= interTrainBefore) || interTrainBefore < 0.0f, DacLimitClamps::INTER_TRAIN);
    note(m_pulse_width != widthBefore, DacLimitClamps::PULSE_WIDTH);
    // An off time under one time step is no pause, not a limit.
    note(m_off_time != offBefore && !(offBefore >= 0.0f && offBefore < e && m_off_time == 0.0f),
         DacLimitClamps::OFF_TIME);
    note(m_pulse_count != pulsesBefore, DacLimitClamps::PULSE_COUNT);
    note(m_repetitions != repetitionsBefore, DacLimitClamps::REPETITIONS);
    {
        // The longest duration is the segment count times the longest segment: 15 segments of 0.5
        // s allow 7.5 s.
        const float before = m_duration;
        if (std::isnan(m_duration) || m_duration < e)
            m_duration = e;
        else if (m_duration > static_cast<float>(h) * s)
            m_duration = static_cast<float>(h) * s;
        note(m_duration != before, DacLimitClamps::DURATION);
    }
    const float span = cap.maxAmplitude - cap.minAmplitude;
    m_points_per_unit = span != 0.0f ? static_cast<float>(m_step_count) / span : 0.0f;
    return clamps;
}

// Returns 1 only when a point of the custom table was changed. Changes to other fields are made
// without showing in the result; ClampToOutputLimits reports those.
int CDacChannelSettings::ApplyLimits()
{
    return ClampToOutputLimits().fields & (DacLimitClamps::CUSTOM_VALUES | DacLimitClamps::CUSTOM_TIMES) ? 1 : 0;
}

// Same result as ApplyLimits, but the dependent values are derived anew beforehand.
int CDacChannelSettings::Update()
{
    return UpdateAndClamp().fields & (DacLimitClamps::CUSTOM_VALUES | DacLimitClamps::CUSTOM_TIMES) ? 1 : 0;
}

// The train count and pulse count are the entered values, and repetitions and step count are
// derived from them. The mode then adjusts these, and clamping comes last so that derived values
// are limited too.
DacLimitClamps CDacChannelSettings::UpdateAndClamp()
{
    bool widthCut = false;
    const DacOutputCapabilities& cap = m_capabilities;
    // Whatever was written to the repetitions or the step count directly is replaced here.
    m_repetitions = m_train_count;
    m_step_count = m_pulse_count;
    if (m_mode == MODE_PULSE)
    {
        m_step_count = 1;
        m_repetitions = m_pulse_count;
    }
    // Capability bit 0 gives the output a delay level of its own, and bit 1 a separate off-time
    // level. Without them the levels are 0 and the holding level.
    if (!(cap.flags & 1u))
        m_delay_level = 0.0f;
    if (!(cap.flags & 2u))
        m_time_off_level = m_holding_level;
    // Set before the switch, so a mode only has to act when it wants the flag off.
    m_off_time_floor = true;
    switch (m_mode)
    {
    case MODE_OFF:
        // Off clears the levels but leaves one pulse and one repetition, so the counts are not 0.
        m_amplitude = m_stop_amplitude = m_holding_level = m_delay_level = m_time_off_level = 0.0f;
        m_repetitions = 1;
        m_inter_train = 0.0f;
        m_step_increment = 0.0f;
        m_pulse_count = 1;
        m_step_count = 1;
        break;
    case MODE_PULSE:
        m_repetitions = m_pulse_count;
        m_step_count = 1;
        m_step_increment = 0.0f;
        m_inter_train = 0.0f;
        break;
    case MODE_TRAIN:
        m_step_increment = 0.0f;
        break;
    case MODE_CONSTANT:
        // A constant output has no pulses: the level is carried by the holding level, and the
        // remaining fields are put to fixed neutral values whatever was entered before.
        m_holding_level = m_amplitude;
        m_repetitions = 1;
        m_inter_train = 0.0f;
        m_step_increment = 0.0f;
        m_pulse_count = 1;
        m_step_count = 1;
        m_pulse_width = 1.0f;
        m_off_time = 0.0f;
        m_bipolar = false;
        m_off_time_floor = false;
        break;
    case MODE_STEP:
        // Steps are entered by their off time, never by a frequency.
        if (m_entry_flags & 1u)
            m_entry_flags = (m_entry_flags & ~1u) | 4u;
        // Capability bit 4 permits bipolar steps.
        if (!(cap.flags & (1u << 4)))
            m_bipolar = false;
        // n levels have n - 1 gaps: from 1 to 5 in 5 steps the increment is 1. Fewer than two
        // steps would divide by 0 or less, so they get 0.
        m_step_increment = m_step_count < 2
                               ? 0.0f
                               : (m_stop_amplitude - m_amplitude) / static_cast<float>(m_step_count - 1);
        m_off_time_floor = false;
        break;
    case 5:
    case 6:
    {
        const float a = static_cast<float>(GetUnitScale()) * cap.timeBase;
        // One step is made per time step of the duration, cut to a whole number. A time step that
        // is not positive gives a single step and avoids the division.
        m_step_count = a > 0.0f ? TruncateToInt32(m_duration / a) : 1;
        const float d = m_step_count > 1 ? (m_stop_amplitude - m_amplitude) / static_cast<float>(m_step_count - 1)
                                         : 0.0f;
        const float r = cap.amplitudeResolution;
        // A resolution of 0 cannot be divided by, so the increment is then used unrounded.
        if (r != 0.0f)
        {
            // Rounded down to 1/256 of the amplitude resolution.
            const float q = std::trunc(d / r);
            // With d = 0.0023 and r = 0.001 the whole part q is 2 and the rest 0.3 becomes 76/256,
            // which gives about 0.002297. Truncation goes towards 0, so a falling slope gets the
            // mirrored value.
            m_step_increment = std::trunc((d / r - q) * 256.0f) * r / 256.0f + r * q;
        }
        else
            m_step_increment = d;
        // The shape is one unbroken row of steps, each one time step wide, so there is no pause
        // and no polarity change.
        m_off_time = 0.0f;
        m_bipolar = false;
        m_pulse_width = a;
        m_off_time_floor = false;
        break;
    }
    case MODE_HV_TRAIN:
    case MODE_HV_TISSUE:
        m_step_increment = 0.0f;
        m_delay_level = 0.0f;
        m_time_off_level = 0.0f;
        // The cut is remembered because the clamping below sees only the shortened width and would
        // not report it. Cutting here also lets the off time be compared with the width that is
        // really used.
        widthCut = m_pulse_width > HV_PULSE_WIDTH_LIMIT;
        if (widthCut)
            m_pulse_width = HV_PULSE_WIDTH_LIMIT;
        if (m_off_time < m_pulse_width)
            m_off_time = m_pulse_width;
        break;
    case MODE_S1_S2_S3:
        m_step_increment = 0.0f;
        // The entered train count itself is changed here, not just the repetitions derived from
        // it.
        m_train_count = 1;
        m_repetitions = 1;
        m_off_time_floor = false;
        break;
    case 13:
    case 14:
        m_step_increment = 0.0f;
        m_repetitions = 0;
        m_inter_train = 0.0f;
        // Half a period on and half a period off: a frequency of 50 gives 0.01 for each. A
        // frequency of 0 gives 0, and clamping then raises the width to one time step.
        m_pulse_width = m_off_time = m_frequency != 0.0f ? 0.5f / m_frequency : 0.0f;
        m_off_time_floor = false;
        break;
    case 15:
        m_repetitions = 1;
        m_off_time_floor = false;
        break;
    case 16:
        m_off_time_floor = false;
        break;
    default:
        break;
    }
    DacLimitClamps clamps = ClampToOutputLimits();
    // Added after clamping, since the clamping starts from an empty set of notes.
    if (widthCut)
        clamps.fields |= DacLimitClamps::PULSE_WIDTH;
    return clamps;
}

// Cuts the times down to whole time steps: with a step of 0.001, 0.0127 becomes 0.012. The
// calculation runs in double to keep the rounding error of the division small. Nothing is rounded
// when the time base is not positive, but the limits are still applied.
int CDacChannelSettings::QuantiseTimes()
{
    const double a = GetUnitScale() * m_capabilities.timeBase;
    if (a > 0.0)
    {
        auto quantise = [a](float& x) { x = static_cast<float>(std::trunc(x / a) * a); };
        quantise(m_delay);
        quantise(m_pulse_width);
        quantise(m_off_time);
        quantise(m_inter_train);
        quantise(m_duration);
        float timeStep = GetTimeStep();
        quantise(timeStep);
        // The shared time step is rounded as well. The other two are passed back unchanged because
        // they can only be set together.
        SetSteps(GetFrequencyStep(), GetAmplitudeStep(), timeStep);
        // The frequency's period becomes the nearest whole number of time steps
        // (at least one), so that a frequency never collapses to 0.
        if (m_frequency > 0.0f && std::isfinite(m_frequency))
        {
            // With a = 0.001, a frequency of 300 has 3.33 steps, which become 3 and give about
            // 333.3. A frequency of 5000 has 0.2 steps, which are raised to 1 and give 1000.
            const double steps = std::max(1.0, std::round(1.0 / (m_frequency * a)));
            m_frequency = static_cast<float>(1.0 / (steps * a));
        }
    }
    // The frequency has to be rounded before this call, because with entry flag bit 0 the off time
    // is derived from it here.
    return ApplyLimits();
}

// Update does the remaining work: it copies the level to the holding level, clears the pulse
// fields and clamps. The custom points are not touched in this mode, so the result is 0.
int CDacChannelSettings::SetConstantLevel(float level)
{
    m_amplitude = level;
    m_mode = MODE_CONSTANT;
    m_delay_level = 0.0f;
    return Update();
}

// Each bit of the flags is one button step. Several fields have two pairs of bits, and both pairs
// count: 0x4 and 0x10 together raise the amplitude by two steps, while up and down together cancel
// out. In Off mode nothing changes and the result is 0.
int CDacChannelSettings::StepParameters(uint32_t flags)
{
    if (m_mode == MODE_OFF)
        return 0;
    // Bit 1 ends the call before any field is stepped, whatever other bits are set.
    if (flags & 0x2u)
        return -1;
    const float amplitudeStep = GetAmplitudeStep();
    const float timeStep = GetTimeStep();
    const float frequencyStep = GetFrequencyStep();
    // Generic so that the same code serves the float levels and times and the whole-number counts.
    auto step = [flags](auto& value, uint32_t down, uint32_t up, auto size) {
        if (flags & down)
            value -= size;
        if (flags & up)
            value += size;
    };
    step(m_amplitude, 0x8u, 0x4u, amplitudeStep);
    step(m_holding_level, 0x200u, 0x100u, amplitudeStep);
    step(m_time_off_level, 0x800u, 0x400u, amplitudeStep);
    step(m_amplitude, 0x20u, 0x10u, amplitudeStep);
    step(m_stop_amplitude, 0x80u, 0x40u, amplitudeStep);
    step(m_pulse_width, 0x20000u, 0x10000u, timeStep);
    step(m_pulse_width, 0x80000u, 0x40000u, timeStep);
    step(m_off_time, 0x800000u, 0x400000u, timeStep);
    step(m_inter_train, 0x2000000u, 0x1000000u, timeStep);
    step(m_pulse_count, 0x8000u, 0x4000u, 1);
    step(m_pulse_count, 0x2000u, 0x1000u, 1);
    step(m_repetitions, 0x8000000u, 0x4000000u, 1);
    // The frequency rises before it falls.
    if (flags & 0x100000u)
        m_frequency += frequencyStep;
    if (flags & 0x200000u)
        m_frequency -= frequencyStep;
    Update();
    // Bit 0 steps nothing; it is handed back as the result.
    return static_cast<int>(flags & 1u);
}

// The operation selects set, add or subtract: operation 2 with value 0.5 turns an amplitude of 2
// into 1.5. An unknown operation or kind changes nothing before the limits are applied. Kinds 0
// and 1 touch no field and are answered with 1 and -1; the others give 0.
int CDacChannelSettings::ApplyParamChange(const OutputParamChange& change)
{
    auto apply = [&change](double current) {
        switch (change.operation)
        {
        case 0: return change.value;
        case 1: return current + change.value;
        case 2: return current - change.value;
        default: return current;
        }
    };
    auto applyFloat = [&apply](float& x) { x = static_cast<float>(apply(x)); };
    // Counts are calculated in double and then cut to a whole number, so 2.7 is stored as 2.
    auto applyInt = [&apply](int32_t& x) { x = TruncateToInt32(apply(x)); };
    switch (change.kind)
    {
    case 3:
    case 4: applyFloat(m_amplitude); break;
    case 5: applyFloat(m_stop_amplitude); break;
    case 6: applyFloat(m_holding_level); break;
    case 7: applyFloat(m_time_off_level); break;
    case 8: applyInt(m_step_count); break;
    case 9: applyInt(m_pulse_count); break;
    case 10:
    case 11: applyFloat(m_pulse_width); break;
    case 12: applyFloat(m_frequency); break;
    case 13: applyFloat(m_off_time); break;
    case 14: applyFloat(m_extra_interval1); break;
    case 15: applyFloat(m_extra_interval2); break;
    case 16: applyFloat(m_inter_train); break;
    case 17: applyInt(m_repetitions); break;
    default: break;
    }
    // Update would not do here: it would replace a changed step count or repetition count with the
    // pulse and train counts.
    ApplyLimits();
    if (change.kind == 0)
        return 1;
    if (change.kind == 1)
        return -1;
    return 0;
}

// Each bit stands for one field, so records that differ only in delay and mode give 0x1002. Entry
// flags, time resolution, capabilities and the derived step values are not compared.
uint32_t CDacChannelSettings::Compare(const CDacChannelSettings& other, bool& amplitudeChanged) const
{
    uint32_t result = 0;
    // Floats compare unequal when either is not a number.
    auto differ = [&result](int bit, bool different) {
        if (different)
            result |= uint32_t{1} << bit;
    };
    differ(0, m_bipolar != other.m_bipolar);
    differ(1, m_delay != other.m_delay);
    differ(2, m_holding_level != other.m_holding_level);
    differ(3, m_pulse_count != other.m_pulse_count);
    differ(4, m_pulse_width != other.m_pulse_width);
    differ(5, m_off_time != other.m_off_time);
    differ(6, m_frequency != other.m_frequency);
    differ(7, m_train_count != other.m_train_count);
    differ(8, m_s2_pulse_count != other.m_s2_pulse_count);
    differ(9, m_s3_pulse_count != other.m_s3_pulse_count);
    differ(10, m_inter_train != other.m_inter_train);
    differ(11, m_repetitions != other.m_repetitions);
    differ(12, m_mode != other.m_mode);
    differ(13, m_delay_level != other.m_delay_level);
    differ(14, m_time_off_level != other.m_time_off_level);
    differ(15, m_duration != other.m_duration);
    differ(16, m_file_name != other.m_file_name);
    // Sizes are compared first, so the loop only runs when each index is valid in both tables. It
    // stops at the first difference.
    bool points = m_custom_points.size() != other.m_custom_points.size();
    for (size_t i = 0; !points && i < m_custom_points.size(); ++i)
        points = m_custom_points[i] != other.m_custom_points[i];
    differ(17, points);
    differ(18, m_gain != other.m_gain);
    differ(19, m_extra_interval1 != other.m_extra_interval1);
    differ(20, m_extra_interval2 != other.m_extra_interval2);
    differ(21, m_start_with_recording != other.m_start_with_recording);
    differ(22, m_source_channel != other.m_source_channel);
    differ(23, m_stop_amplitude != other.m_stop_amplitude);
    differ(24, m_amplitude != other.m_amplitude);
    // Only ever set, never cleared: the caller has to start with false, and may pass the same
    // variable to several comparisons to collect the result.
    if (m_amplitude != other.m_amplitude)
        amplitudeChanged = true;
    return result;
}

// A mode without a case here gives an empty string. The step text shows the derived step count, so
// it is current only after Update.
wxString CDacChannelSettings::GetDescription() const
{
    const double a = m_amplitude;
    const double w = m_pulse_width;
    switch (m_mode)
    {
    case MODE_OFF: return wxS("Off");
    case MODE_PULSE:
        return wxString::Format(wxS("Pulse: A= %g N= %d W= %g"), a, m_pulse_count, w);
    case MODE_TRAIN:
        return wxString::Format(wxS("Train: A= %g N= %d W= %g T= %d"), a, m_pulse_count, w, m_train_count);
    case MODE_CONSTANT: return wxString::Format(wxS("Constant: A= %g"), a);
    case MODE_STEP:
        return wxString::Format(wxS("Step: A= %g,%g W= %g N= %d"), a, static_cast<double>(m_stop_amplitude), w,
                                m_step_count);
    case 5: return wxS("Ramp");
    case 6: return wxS("Triangle");
    case MODE_HV_TRAIN:
    case MODE_HV_TISSUE:
        return wxString::Format(wxS("HVC: A= %g N= %d W= %g"), a, m_pulse_count, w);
    case MODE_S1_S2_S3: return wxS("S1-S2-S3:");
    case 13: return wxS("Sinewave");
    case 14: return wxS("Squarewave");
    case 15: return wxS("Burst Pacing:");
    default: return wxString();
    }
}

wxString CDacChannelSettings::GetLongDescription() const
{
    const double delay = m_delay;
    const double a = m_amplitude;
    const int bipolar = m_bipolar ? 1 : 0;
    const double w = m_pulse_width;
    const double off = m_off_time;
    switch (m_mode)
    {
    case MODE_OFF: return wxS("Off");
    case MODE_PULSE:
        return wxString::Format(wxS("Pulse: Delay %g, Amp= %g, bipolar = %d, ontime = %g, offtime=%g, numpulses = %d"),
                                delay, a, bipolar, w, off, m_pulse_count);
    case MODE_TRAIN:
    case MODE_HV_TRAIN:
    case MODE_HV_TISSUE:
        // Both kinds of train share the text after the name, so the arguments must stay in the
        // order of that shared tail.
        return wxString::Format(
            wxString(m_mode == MODE_TRAIN ? wxS("Train") : wxS("HVC Train")) +
                wxS(": Delay %g, Amp= %g, bipolar = %d, ontime = %g, offtime=%g, numpulses = %d, numtrains=%d, "
                    "intertrainduration = %g"),
            delay, a, bipolar, w, off, m_pulse_count, m_train_count, static_cast<double>(m_inter_train));
    case MODE_CONSTANT: return wxString::Format(wxS("Constant: Delay %g, Amplitude= %g"), delay, a);
    case MODE_STEP:
        return wxString::Format(wxS("Step: Delay %g, Amp1= %g, Amp2=%g ontime = %g, offtime=%g, numsteps = %d, "),
                                delay, a, static_cast<double>(m_stop_amplitude), w, off, m_step_count);
    case 5: return wxS("Ramp");
    case 6: return wxS("Triangle");
    case MODE_S1_S2_S3: return wxS("S1-S2:");
    case 13: return wxS("Sinewave");
    case 14: return wxS("Squarewave");
    case 15: return wxS("Burst Pacing:");
    default: return wxString();
    }
}

bool CDacChannelSettings::SaveFile(const wxString& path) const
{
    wxLogNull quiet; // the caller reports a failed save
    // The data goes to a temporary file that takes the place of the target only on Commit. If
    // writing fails, an existing file keeps its content.
    wxTempFileOutputStream out(path);
    if (!out.IsOk())
        return false;
    WriteParameters(out);
    // WriteParameters returns true regardless, so a write error shows only in the state of the
    // stream.
    return out.IsOk() && out.Commit();
}

bool CDacChannelSettings::LoadFile(const wxString& path)
{
    wxFFile file;
    {
        wxLogNull quiet;
        file.Open(path, wxS("rb"));
    }
    // A file that cannot be opened leaves the record at its defaults, not at its former values, so
    // a caller that wants to keep those has to save them first.
    if (!file.IsOpened())
    {
        m_time_resolution = 0;
        SetDefaults();
        m_custom_points.clear();
        return false;
    }
    // The stream only refers to the file object, which therefore has to live longer than the
    // stream.
    wxFFileInputStream in(file);
    return ReadParameters(in);
}

// Writes two lines, the custom points and then the parameters. The reader goes by position, so
// fields have to stay in this order and new ones belong at the end.
bool CDacChannelSettings::WriteParameters(wxOutputStream& stream) const
{
    wxCLocaleTextOutputStream out(stream);
    out << "    DAC_CUSTOM_PARAMETERS";
    for (float point : m_custom_points)
    {
        out << ": ";
        out.WriteDouble(point);
    }
    out << ":" << endl;

    out << "    DAC_PARAMETERS: ";
    // Same order as the pointer array in ReadParametersAsWritten, where these are fields 1 to 10.
    const float firstFloats[] = {m_delay, m_amplitude, m_stop_amplitude, m_delay_level, m_time_off_level,
                                 m_holding_level, m_pulse_width, m_off_time, m_frequency, m_inter_train};
    for (float value : firstFloats)
    {
        out.WriteDouble(value);
        out << ": ";
    }
    // The entered counts are written, not the step count and repetitions, which Update derives
    // from them.
    out << m_pulse_count << ": " << m_train_count << ": ";
    out.WriteDouble(m_duration);
    out << ": ";
    out.WriteDouble(GetFrequencyStep());
    out << ": ";
    out.WriteDouble(GetAmplitudeStep());
    out << ": ";
    out.WriteDouble(GetTimeStep());
    out << ": " << m_mode << ": " << m_entry_flags << ": " << m_time_resolution << ": "
        << static_cast<int32_t>(m_bipolar ? 1 : 0);
    wxString fileName = m_file_name;
    // A colon separates the fields, so one inside a file name would shift those after it. The
    // reader turns the sign back.
    fileName.Replace(wxS(":"), wxS("^"));
    out << ":" << fileName << ":";
    out.WriteDouble(m_gain);
    out << ":";
    out.WriteDouble(m_extra_interval1);
    out << ":";
    out.WriteDouble(m_extra_interval2);
    out << ":" << m_source_channel << ":" << m_s2_pulse_count << ":" << m_s3_pulse_count << ":" << endl;
    return true;
}

bool CDacChannelSettings::ReadParameters(wxInputStream& stream)
{
    wxCLocaleTextInputStream text(stream, wxS("\t"));
    return ReadParameters(text);
}

// Reads and then clamps to the capabilities already in this record. The dependent values are not
// derived, which is left to Update.
bool CDacChannelSettings::ReadParameters(wxCLocaleTextInputStream& text)
{
    if (!ReadParametersAsWritten(text))
        return false;
    ApplyLimits();
    return true;
}

// The record is reset first, so fields that a shorter line lacks have their defaults. False means
// no parameter line was found: the input ended, the list's end line was read, or the line belongs
// to someone else.
bool CDacChannelSettings::ReadParametersAsWritten(wxCLocaleTextInputStream& text)
{
    m_time_resolution = 0;
    SetDefaults();
    m_custom_points.clear();

    wxInputStream& stream = text.GetInputStream();
    wxString line = text.ReadLine();
    // An empty line alone is not the end; the stream has to be exhausted too.
    if (line.empty() && stream.Eof())
        return false;
    // Keys are recognised in the key field only, so that a file name holding a key
    // does not end the list.
    std::vector<wxString> fields = SplitFields(line, wxT(':'));
    wxString key = fields.empty() ? wxString() : fields.front();
    if (key.Contains(DAC_LIST_END))
        return false;
    if (key.Contains(KEY_CUSTOM))
    {
        // The limit bounds the memory that one long line can take.
        for (size_t i = 1; i < fields.size() && m_custom_points.size() < MAX_CUSTOM_POINTS; ++i)
            m_custom_points.push_back(ToFloat(fields[i]));
        // The custom line is optional. Only when it was present is a second line read for the
        // parameters.
        line = text.ReadLine();
        fields = SplitFields(line, wxT(':'));
        key = fields.empty() ? wxString() : fields.front();
    }
    if (key.Contains(DAC_LIST_END))
        return false;
    if (!key.Contains(KEY_PARAMETERS) || key.Contains(KEY_CUSTOM))
    {
        // Not ours (a list without its end line): the enclosing reader gets it.
        if (!(line.empty() && stream.Eof()))
            PushBackLine(stream, line);
        return false;
    }

    float* const floats[] = {&m_delay, &m_amplitude, &m_stop_amplitude, &m_delay_level, &m_time_off_level,
                             &m_holding_level, &m_pulse_width, &m_off_time, &m_frequency, &m_inter_train};
    // Starting from the current shared sizes means that a line without these fields leaves them
    // unchanged.
    float frequencyStep = GetFrequencyStep();
    float amplitudeStep = GetAmplitudeStep();
    float timeStep = GetTimeStep();
    // The key has matched, so there is at least one field and the subtraction cannot wrap round.
    const size_t count = std::min(fields.size() - 1, PARAMETER_FIELD_COUNT);
    for (size_t n = 1; n <= count; ++n)
    {
        const wxString& f = fields[n];
        if (n <= 10)
            *floats[n - 1] = ToFloat(f);
        else if (n == 11)
            ToInt(f, m_pulse_count);
        else if (n == 12)
            ToInt(f, m_train_count);
        else if (n == 13)
            m_duration = ToFloat(f);
        else if (n == 14)
            frequencyStep = ToFloat(f);
        else if (n == 15)
            amplitudeStep = ToFloat(f);
        else if (n == 16)
            timeStep = ToFloat(f);
        else if (n == 17)
        {
            // The mode indexes the stimulator's tables: an unknown one is "Off".
            int32_t mode = MODE_OFF;
            ToInt(f, mode);
            m_mode = (mode >= 0 && mode < MODE_COUNT) ? mode : MODE_OFF;
        }
        else if (n == 18)
        {
            int32_t flags = 0;
            ToInt(f, flags);
            // Only the lower four bits are taken over from the file.
            m_entry_flags = static_cast<uint32_t>(flags) & 0xFu;
        }
        else if (n == 19)
            m_time_resolution = static_cast<int32_t>(std::clamp(CLocaleStringToDouble(f, wxT('.')), -1e6, 1e6));
        else if (n == 20)
            m_bipolar = CLocaleStringToDouble(f, wxT('.')) != 0.0;
        else if (n == 21)
        {
            wxString name = f;
            name.Replace(wxS("^"), wxS(":"));
            m_file_name = name.Strip(wxString::both);
        }
        else if (n == 22)
            m_gain = std::max(ToFloat(f), 1.0f);
        else if (n == 23)
            m_extra_interval1 = ToFloat(f);
        else if (n == 24)
            m_extra_interval2 = ToFloat(f);
        else if (n == 25)
        {
            // Analog input that the following modes follow.
            int32_t channel = 0;
            ToInt(f, channel);
            // Channels 0 to 63 are accepted; other numbers become 0.
            m_source_channel = (channel >= 0 && channel < 64) ? channel : 0;
        }
        else if (n == 26)
            ToInt(f, m_s2_pulse_count);
        else if (n == 27)
            ToInt(f, m_s3_pulse_count);
    }
    // The steps are stored once, after the whole line has been read, and from then on apply to all
    // records.
    SetSteps(frequencyStep, amplitudeStep, timeStep);
    return true;
}

float CDacChannelSettings::GetFrequencyStep() { return s_frequency_step.load(std::memory_order_acquire); }
float CDacChannelSettings::GetAmplitudeStep() { return s_amplitude_step.load(std::memory_order_acquire); }
float CDacChannelSettings::GetTimeStep() { return s_time_step.load(std::memory_order_acquire); }

// Each value is stored atomically, but not the three together: a reader on another thread may see
// the new frequency step with the old time step.
void CDacChannelSettings::SetSteps(float frequencyStep, float amplitudeStep, float timeStep)
{
    s_frequency_step.store(frequencyStep, std::memory_order_release);
    s_amplitude_step.store(amplitudeStep, std::memory_order_release);
    s_time_step.store(timeStep, std::memory_order_release);
}
