#include "channels/DacChannelSettings.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <wx/stream.h>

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
constexpr size_t PARAMETER_FIELD_COUNT = 27;

float ToFloat(const wxString& text)
{
    return static_cast<float>(CLocaleStringToDouble(text, wxT('.')));
}

// A whole number; the value stays when the field is not one.
void ToInt(const wxString& text, int32_t& value)
{
    int32_t parsed = 0;
    if (ParseMemberInt(text, parsed))
        value = parsed;
}

void Clamp(float& value, float lo, float hi)
{
    if (value < lo)
        value = lo;
    else if (value > hi)
        value = hi;
}
} // namespace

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
    m_capabilities = other.m_capabilities;
    m_file_name = other.m_file_name;
    m_custom_points = other.m_custom_points;
    m_points_per_unit = other.m_points_per_unit;
    m_step_increment = stepIncrement;
    m_step_count = stepCount;
    m_off_time_floor = offTimeFloor;
}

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

double CDacChannelSettings::GetUnitScale() const
{
    const double base = m_capabilities.timeBase;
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
    if (m_time_resolution <= 3)
        return std::pow(10.0, std::max(m_time_resolution, -30));
    return 1.0;
}

int CDacChannelSettings::ApplyLimits()
{
    const DacOutputCapabilities& cap = m_capabilities;
    const float b = static_cast<float>(GetUnitScale());
    const float e = b * cap.timeBase;
    const float s = b * cap.maxWidth;
    float lo = cap.minAmplitude;
    float hi = cap.maxAmplitude;
    int result = 0;

    if (m_mode == MODE_CUSTOM_TIME_VOLTAGE)
    {
        const size_t pairs = m_custom_points.size() / 2;
        const size_t m = std::min<size_t>(pairs, static_cast<size_t>(std::abs(static_cast<int64_t>(cap.segmentMemory))));
        const float longest = e * 65000.0f * 1000.0f;
        for (size_t i = 0; i < m; ++i)
        {
            float& time = m_custom_points[2 * i];
            float& value = m_custom_points[2 * i + 1];
            const float oldTime = time;
            const float oldValue = value;
            if (time > longest)
                time = longest;
            Clamp(value, lo, hi);
            if (time != oldTime || value != oldValue)
                result = 1;
        }
    }
    else if (m_mode != MODE_CUSTOM_VOLTAGE)
    {
        if (m_mode == MODE_HV_TISSUE)
        {
            lo = -100.0f;
            hi = 100.0f;
        }
        Clamp(m_amplitude, lo, hi);
        Clamp(m_stop_amplitude, lo, hi);
        Clamp(m_delay_level, lo, hi);
        Clamp(m_holding_level, lo, hi);
        if (m_mode != 16)
        {
            Clamp(m_time_off_level, lo, hi);
            if (m_mode == 1 || m_mode == 2 || m_mode == 8 || m_mode == 10 || m_mode == 18)
                m_stop_amplitude = m_amplitude;
        }
        if (m_delay < e)
            m_delay = 0.0f;
        else if (m_delay > b * cap.maxDelay)
            m_delay = b * cap.maxDelay;
        if (cap.flags & (1u << 9))
        {
            if (m_inter_train < 0.0f)
                m_inter_train = 0.0f;
        }
        else if (m_inter_train < e)
            m_inter_train = e;
        if (m_inter_train > b * cap.maxInterTrain)
            m_inter_train = b * cap.maxInterTrain;
        if (m_entry_flags & 1u)
            m_off_time = (m_frequency != 0.0f ? 1.0f / m_frequency : 0.0f) - m_pulse_width;
        else
        {
            const float period = m_off_time + m_pulse_width;
            if (period != 0.0f)
                m_frequency = 1.0f / period;
        }
        if (m_pulse_width < e)
            m_pulse_width = e;
        if (m_off_time < e)
            m_off_time = 0.0f;
        if (m_mode == 8 || m_mode == 18)
        {
            m_pulse_width = std::min(m_pulse_width, 0.01f);
            m_off_time = std::max(m_off_time, m_pulse_width);
        }
        m_pulse_count = std::max(m_pulse_count, 0);
        m_repetitions = std::clamp(m_repetitions, 0, std::max(cap.maxRepetitions, 0));
        const int32_t h = m_bipolar ? cap.segmentLimit / 2 : cap.segmentLimit;
        if (m_mode == MODE_PULSE)
        {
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
            const int32_t used = m_bipolar ? 2 * m_pulse_count : m_pulse_count;
            m_inter_train = std::min(m_inter_train, b * cap.maxInterTrain + static_cast<float>(cap.segmentMemory - used) * s);
        }
        if (m_duration < e)
            m_duration = e;
        else if (m_duration > static_cast<float>(h) * s)
            m_duration = static_cast<float>(h) * s;
    }
    const float span = cap.maxAmplitude - cap.minAmplitude;
    m_points_per_unit = span != 0.0f ? static_cast<float>(m_step_count) / span : 0.0f;
    return result;
}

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
    const float firstFloats[] = {m_delay, m_amplitude, m_stop_amplitude, m_delay_level, m_time_off_level,
                                 m_holding_level, m_pulse_width, m_off_time, m_frequency, m_inter_train};
    for (float value : firstFloats)
    {
        out.WriteDouble(value);
        out << ": ";
    }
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

bool CDacChannelSettings::ReadParameters(wxCLocaleTextInputStream& text)
{
    m_time_resolution = 0;
    SetDefaults();
    m_custom_points.clear();

    wxInputStream& stream = text.GetInputStream();
    wxString line = text.ReadLine();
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
        for (size_t i = 1; i < fields.size() && m_custom_points.size() < MAX_CUSTOM_POINTS; ++i)
            m_custom_points.push_back(ToFloat(fields[i]));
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
    float frequencyStep = GetFrequencyStep();
    float amplitudeStep = GetAmplitudeStep();
    float timeStep = GetTimeStep();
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
            m_source_channel = (channel >= 0 && channel < 64) ? channel : 0;
        }
        else if (n == 26)
            ToInt(f, m_s2_pulse_count);
        else if (n == 27)
            ToInt(f, m_s3_pulse_count);
    }
    SetSteps(frequencyStep, amplitudeStep, timeStep);
    ApplyLimits();
    return true;
}

float CDacChannelSettings::GetFrequencyStep() { return s_frequency_step.load(std::memory_order_acquire); }
float CDacChannelSettings::GetAmplitudeStep() { return s_amplitude_step.load(std::memory_order_acquire); }
float CDacChannelSettings::GetTimeStep() { return s_time_step.load(std::memory_order_acquire); }

void CDacChannelSettings::SetSteps(float frequencyStep, float amplitudeStep, float timeStep)
{
    s_frequency_step.store(frequencyStep, std::memory_order_release);
    s_amplitude_step.store(amplitudeStep, std::memory_order_release);
    s_time_step.store(timeStep, std::memory_order_release);
}
