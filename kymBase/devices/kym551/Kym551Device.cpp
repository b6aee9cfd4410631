/*
 * Turns channel and stimulus settings into request words and parameter blocks for a recorder with
 * filtered biopotential inputs, a voltage output and a current output, and takes the streamed
 * words apart again. PreStartSetup must run before StartAcquisition: it loads the stimuli and
 * works out the start words and the byte rate, and RestartSweep reuses the start words. Both
 * outputs remember what was last loaded, so an unchanged stimulus is fired without an upload. The
 * stimulator code publishes the current's amplitude through an atomic, from which ReadData draws
 * the trace of the current output.
 */
#include "devices/kym551/Kym551Device.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "channels/OutputTimeSteps.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym366/ClassicProtocol.h"

namespace {

constexpr int KYM551_BIO_MODE_ROOM = 4;
constexpr int KYM551_BIO_CONVERTER = 2;
constexpr float KYM551_RAW_TOP = 65535.0f;
constexpr uint16_t KYM551_IDENTIFY_LENGTH = 64;
constexpr uint16_t KYM551_SYNC_REPLY_LENGTH = 8;
constexpr uint16_t KYM551_LONG_REQUESTS = 8; // reply length from firmware 4 on

// The range here serves until SetInputMode replaces the limits of the mode with those computed by
// GainStageValue. For "0.3-30Hz 5mV" that turns 20 mV into a range of 5 mV.
struct Kym551BioMode
{
    const char* name;
    float range; // display and calibration: ±range mV over the raw counts
    int gainCode;
    int hardwareCode;
    // Millihertz keep a corner such as 0.03 Hz a whole number, 30, which GainStageValue can match
    // exactly in a switch.
    int highPassMilliHz;
    int lowPassHz;
};

const Kym551BioMode KYM551_BIO_MODES[] = {
    {wxTRANSLATE("DC"), 1000.0f, 0, 37, 0, 10000},
    {wxTRANSLATE("0.3-30Hz 5mV"), 20.0f, 6, 155, 300, 30},
    {wxTRANSLATE("0.03-150Hz  5mV"), 20.0f, 6, 153, 30, 150},
    {wxTRANSLATE("3-10KHz  5mV"), 20.0f, 6, 155, 3000, 10000},
    {wxTRANSLATE("0.3-30Hz  2.5mV"), 10.0f, 7, 163, 300, 30},
};

// Filter codes: the first threshold not below 100 x the corner in Hz.
constexpr double KYM551_FILTER_THRESHOLDS[] = {2076,    4152,    8304,    16610,    33220,    66430,
                                               132900,  265700,  531400,  1063000,  2126000,  4252000,
                                               8503000, 17010000, 34010000, 68030000};

int64_t Kym551Truncate(double value)
{
    // NaN becomes 0, and the clamp keeps the cast defined, since converting a double outside the
    // range of int64_t is undefined. The cast cuts towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (!(value == value))
        return 0;
    return static_cast<int64_t>(std::clamp(value, -9.0e15, 9.0e15));
}

// A field never wraps: a count beyond it is held at its largest value.
void Kym551Put16(uint8_t* p, int64_t value)
{
    // Negative values are held at 0. The low byte comes first: 300 (0x012C) is stored as 0x2C,
    // 0x01.
    const int64_t v = std::clamp<int64_t>(value, 0, 0xFFFF);
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Kym551Put24(uint8_t* p, int64_t value)
{
    // Unlike the 16-bit version this does not clamp, so a negative increment in two's complement
    // passes through unchanged. Callers must bring the value into 24 bits first, as IncrementCode
    // and the steps lambda of BuildCurrentBlock do.
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    p[2] = static_cast<uint8_t>((value >> 16) & 0xFF);
}

int64_t Kym551Ticks(float seconds, float tick)
{
    return Kym551Truncate(OutputTimeSteps(seconds, tick));
}

} // namespace

// ---------------------------------------------------------------------------
// Codes

uint16_t CKym551Device::LevelCode(float volts, float low, float high)
{
    if (!(volts == volts))
        volts = 0.0f;
    const float v = std::clamp(volts, std::max(low, -10.0f), std::min(high, 10.0f));
    // Maps -10 V to 0 and +10 V to 65535. 0 V gives 32767.5, which is cut to 32767. NaN was turned
    // into 0 V above, because the clamp would let it through.
    const float product = (v + 10.0f) * 65535.0f;
    return static_cast<uint16_t>(std::clamp<int64_t>(Kym551Truncate(static_cast<double>(product) / 20.0), 0, 65535));
}

uint32_t CKym551Device::IncrementCode(float volts)
{
    // Same scale as LevelCode but with 8 more fractional bits, so small steps do not vanish over a
    // long train. 1 V gives 838848 (0x0CCCC0); the mask makes -1 V its 24-bit two's complement,
    // 0xF33340.
    const float product = volts * 256.0f * 65535.0f;
    return static_cast<uint32_t>(Kym551Truncate(static_cast<double>(product) / 20.0)) & 0xFFFFFFu;
}

float CKym551Device::VoltageTick(const CDacChannelSettings& settings)
{
    // With a unit scale of 1 and the voltage output's time base of 0.00004 s, one tick is 40
    // microseconds.
    return static_cast<float>(settings.GetUnitScale()) * settings.m_capabilities.timeBase;
}

uint16_t CKym551Device::SwapNibbles(int bits)
{
    // Bits above the low byte are dropped: 0x1F becomes 0xF1.
    return static_cast<uint16_t>(((bits << 4) & 0xF0) | ((bits >> 4) & 0x0F));
}

uint8_t CKym551Device::ExpectedLoopback(uint8_t outputs)
{
    // The fixture crosses the lines: each nibble reversed, the nibbles swapped.
    uint8_t in = 0;
    // Bits 0 to 3 are expected on 3 to 0 and bits 4 to 7 on 7 to 4, so output 0x12 (bits 1 and 4)
    // is expected back as 0x84 (bits 2 and 7).
    for (int bit = 0; bit < 8; ++bit)
        if (outputs & (1u << bit))
            in |= static_cast<uint8_t>(1u << (bit < 4 ? 3 - bit : 11 - bit));
    return in;
}

bool CKym551Device::BuildVoltageBlock(CDacChannelSettings& settings, int firmware, int fire, uint8_t* block)
{
    const float tick = VoltageTick(settings);
    // Written this way the test also refuses NaN. It comes before the block is cleared, so a
    // refused call leaves the caller's buffer untouched.
    if (!(tick > 0.0f))
        return false;
    // Fields that the branches below skip must read as 0, for example the delay at 31 or the
    // increments at 17 to 22.
    std::fill(block, block + PARAMETER_BLOCK_BYTES, uint8_t{0});
    const float low = settings.m_capabilities.minAmplitude;
    const float high = settings.m_capabilities.maxAmplitude;

    const int32_t perTrain = settings.m_step_count;
    // The first pulse has the start amplitude and the last the stop amplitude, so there is one
    // step fewer than pulses: 1 V to 3 V in 5 pulses is 0.5 V. The result is written back into the
    // settings, and a single pulse gets no increment.
    settings.m_step_increment =
        perTrain > 1 ? (settings.m_stop_amplitude - settings.m_amplitude) / static_cast<float>(perTrain - 1) : 0.0f;
    const float increment = settings.m_step_increment;
    const bool pulse = settings.m_mode == CDacChannelSettings::MODE_PULSE;
    const bool train = settings.m_mode == CDacChannelSettings::MODE_TRAIN;
    const bool triangle = settings.m_mode == 6;
    const bool intervals = train && firmware >= 3;

    // A width below one tick is raised to one, so the pulse does not disappear.
    Kym551Put16(block + 1, std::max<int64_t>(Kym551Ticks(settings.m_pulse_width, tick), 1));
    Kym551Put16(block + 3, Kym551Ticks(settings.m_off_time, tick));
    if (intervals)
    {
        // These two intervals are kept in milliseconds, unlike the other times, which are in
        // seconds; hence the factor 0.001.
        Kym551Put16(block + 5, Kym551Truncate(OutputTimeSteps(settings.m_extra_interval1 * 0.001, tick)));
        Kym551Put16(block + 7, Kym551Truncate(OutputTimeSteps(settings.m_extra_interval2 * 0.001, tick)));
    }
    const int64_t interTrain = Kym551Ticks(settings.m_inter_train, tick);
    Kym551Put16(block + 9, pulse ? std::max<int64_t>(interTrain, 1) : interTrain);

    const int64_t delay = Kym551Ticks(settings.m_delay, tick);
    // Without increment and delay the amplitude is written directly. Otherwise the delay phase is
    // used, lasting at least one tick when there is an increment, and the start level must allow
    // for that increment.
    if (increment == 0.0f && delay == 0)
        Kym551Put16(block + 12, LevelCode(settings.m_amplitude, low, high));
    else
    {
        Kym551Put16(block + 31, increment == 0.0f ? delay : std::max<int64_t>(delay, 1));
        // The recorder adds one increment before the first pulse. A start below
        // the bottom rail is held there instead of wrapping to the top.
        const float a = std::clamp(settings.m_amplitude, low, high) + 10.0f - increment;
        // With a start of 1 V and steps of 0.5 V, a is 10.5 and the code 34405, the level of 0.5
        // V, so the first addition reaches 1 V. With a falling train the start may pass the upper
        // rail; Kym551Put16 then holds it at 65535.
        Kym551Put16(block + 12, a > 0.0f ? Kym551Truncate(a * 65535.0 / 20.0) : 0);
        Kym551Put16(block + 33, LevelCode(settings.m_delay_level, low, high));
    }
    Kym551Put16(block + 15, LevelCode(settings.m_time_off_level, low, high));
    if (!intervals)
    {
        Kym551Put24(block + 17, IncrementCode(increment));
        // A triangle gets the opposite second increment; the other shapes use the same one twice.
        Kym551Put24(block + 20, IncrementCode(triangle ? -increment : increment));
    }
    Kym551Put16(block + 23, LevelCode(settings.m_holding_level, low, high));
    Kym551Put16(block + 25, LevelCode(settings.m_holding_level, low, high));
    // A pulse is sent as its repetitions in one train. The other shapes send the pulses per train
    // here and the repetitions as the number of trains in the next field.
    Kym551Put16(block + 27, pulse ? settings.m_repetitions : perTrain);
    Kym551Put16(block + 29, pulse ? 1 : settings.m_repetitions);
    // The tick is sent in units of 5 microseconds, rounded up: 40 microseconds give 8.
    Kym551Put16(block + 35, Kym551Truncate(std::ceil(tick * 200000.0f)));
    block[37] = triangle ? 8 : (settings.m_off_time < tick ? 3 : 0);
    block[38] = static_cast<uint8_t>(fire ? 1 : 0);
    return true;
}

bool CKym551Device::BuildCustomWaveform(const CDacChannelSettings& settings, size_t values, CustomWaveform& out)
{
    // Emptied first, so a refusal leaves no entries of an earlier waveform behind.
    out = CustomWaveform();
    const double tickMs =
        static_cast<float>(static_cast<float>(settings.GetUnitScale()) * settings.m_capabilities.timeBase * 1000.0f);
    if (!(tickMs > 0.0))
        return false;
    const float low = settings.m_capabilities.minAmplitude;
    const float high = settings.m_capabilities.maxAmplitude;
    const std::vector<float>& points = settings.m_custom_points;
    // The caller may ask for more values than exist; bounding them here keeps the reads below
    // inside the points.
    values = std::min(values, points.size());

    auto put16 = [&](int64_t v) {
        out.entries.push_back(static_cast<uint8_t>(v & 0xFF));
        out.entries.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    };
    auto timeCode = [&](double ms) {
        return std::clamp<int64_t>(Kym551Truncate(OutputTimeSteps(ms, tickMs)), 0, 65535);
    };
    // A timed entry is 4 bytes, the time code and then the level. MODE_CUSTOM_VOLTAGE writes the
    // 2-byte level alone.
    auto entry = [&](double ms, float volts) {
        put16(timeCode(ms));
        put16(LevelCode(volts, low, high));
    };

    size_t count = 0;
    float final = 0.0f;
    bool timed = true;
    switch (settings.m_mode)
    {
    case CDacChannelSettings::MODE_CUSTOM_VOLTAGE:
        timed = false;
        count = std::min(values, MAX_CUSTOM_ENTRIES);
        for (size_t k = 0; k < count; ++k)
            put16(LevelCode(points[k], low, high));
        final = count > 0 ? points[count - 1] : 0.0f;
        break;
    case CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE:
        count = std::min(values / 2, MAX_CUSTOM_ENTRIES); // an odd last value is not sent
        for (size_t k = 0; k < count; ++k)
            entry(points[2 * k], points[2 * k + 1]);
        final = count > 0 ? points[2 * count - 1] : 0.0f;
        break;
    default:
    {
        // S1-S2-S3: the pulses, then the second and third stimulus after their
        // intervals. An interval beyond the time code is held at its longest.
        const double width = settings.m_pulse_width * 1000.0;
        if (settings.m_delay > 0.0f)
            entry(settings.m_delay * 1000.0, settings.m_delay_level);
        // The loop writes all pulses but the last together with their time off, and the last one
        // follows it. A count of 3 gives pulse, off, pulse, off, pulse, while 0 or 1 still gives
        // one pulse.
        for (int32_t i = 0; i + 1 < settings.m_pulse_count && i + 1 < static_cast<int32_t>(MAX_S123_PULSES); ++i)
        {
            entry(width, settings.m_amplitude);
            entry(settings.m_off_time * 1000.0, settings.m_time_off_level);
        }
        entry(width, settings.m_amplitude);
        // The extra intervals are in milliseconds already, so they are not multiplied by 1000 as
        // the width and time off are. An interval of 0 leaves out its stimulus as well.
        if (settings.m_extra_interval1 > 0.0f)
        {
            entry(settings.m_extra_interval1, settings.m_time_off_level);
            entry(width, settings.m_amplitude);
        }
        if (settings.m_extra_interval2 > 0.0f)
        {
            entry(settings.m_extra_interval2, settings.m_time_off_level);
            entry(width, settings.m_amplitude);
        }
        // Three pulses without delay are 5 entries, and two extra stimuli add 2 each: 36 bytes / 4
        // = 9.
        count = out.entries.size() / 4;
        final = settings.m_holding_level;
        break;
    }
    }
    // The top bit tells timed entries from plain levels, and the low bits carry the count: 9 timed
    // entries are announced as 0x8009.
    out.announceValue = static_cast<uint16_t>(count | (timed ? 0x8000u : 0u));
    // The tick is in milliseconds here, so the factor is 200 instead of 200000; 0.04 ms gives 8,
    // the same clock value as in BuildVoltageBlock.
    out.announceIndex = static_cast<uint16_t>(std::clamp<int64_t>(Kym551Truncate(std::ceil(tickMs * 200.0)), 0, 65535));
    out.finalLevel = LevelCode(final, low, high);
    return true;
}

bool CKym551Device::BuildCurrentBlock(const CDacChannelSettings& settings, bool disabled, uint8_t* block)
{
    const float resolution = settings.m_capabilities.timeBase;
    if (!(resolution > 0.0f))
        return false;
    const float amplitude = settings.m_amplitude;
    const float low = std::max(0.0f, settings.m_capabilities.minAmplitude);
    const float high = std::min(20.0f, settings.m_capabilities.maxAmplitude);
    // The negated form refuses NaN too. An amplitude is refused instead of being clamped to the
    // range, except for a disabled block, which carries level 0 and does not use it.
    if (!disabled && !(amplitude >= low && amplitude <= high))
        return false;
    std::fill(block, block + PARAMETER_BLOCK_BYTES, uint8_t{0});
    auto steps = [resolution](float seconds) {
        // Times are held at the largest 24-bit count. With a resolution of 20 microseconds that is
        // 16777215 steps, about 335.5 s.
        return std::clamp<int64_t>(Kym551Truncate(static_cast<float>(seconds / resolution)), 0, 0xFFFFFF);
    };
    block[0] = 1;
    // A disabled block describes one train of one pulse, one step wide, at level 0, so loading it
    // delivers no current.
    Kym551Put16(block + 1, disabled ? 1 : settings.m_pulse_count);
    Kym551Put16(block + 3, disabled ? 1 : settings.m_train_count);
    // The level has 12 bits over 20 mA: 20 mA gives 4095, and 10 mA gives 2047.5, cut to 2047.
    Kym551Put16(block + 5, disabled ? 0 : std::clamp<int64_t>(Kym551Truncate(amplitude * 4095.0 / 20.0), 0, 4095));
    Kym551Put24(block + 7, steps(settings.m_delay));
    Kym551Put24(block + 10, steps(settings.m_off_time + settings.m_inter_train));
    Kym551Put24(block + 13, disabled ? 1 : std::max<int64_t>(steps(settings.m_pulse_width), 1));
    Kym551Put24(block + 16, std::max<int64_t>(steps(settings.m_off_time), 1));
    return true;
}

bool CKym551Device::LowPassRequest(int lowPassHz, uint16_t& value, uint16_t& code)
{
    if (lowPassHz <= 0)
        return false;
    // The multiplication is done in 64 bits, since a large corner times 100 would overflow an int.
    const double x = static_cast<double>(static_cast<int64_t>(lowPassHz) * 100);
    int k = 0;
    for (size_t i = 0; i < std::size(KYM551_FILTER_THRESHOLDS); ++i)
    {
        if (KYM551_FILTER_THRESHOLDS[i] >= x)
        {
            k = static_cast<int>(i);
            break;
        }
    }
    // 10000 Hz makes x 1000000; the first threshold not below it is 1063000 at index 9, so the
    // value is 2048 - 2^19 * 2078 / 1000000 = 958 after cutting. For 30 Hz the index is 1 and the
    // value 629.
    value = static_cast<uint16_t>(Kym551Truncate(2048.0 - std::ldexp(1.0, k + 10) * 2078.0 / x));
    code = static_cast<uint16_t>(k);
    return true;
}

uint8_t CKym551Device::GainStageValue(int highPassMilliHz, int gainCode, bool recordedWithC, float& range)
{
    // The "0.3-30Hz 5mV" mode starts with gain code 6. The high-pass stage takes one step, leaving
    // 5, with g = 3 and h = 250; code 5 divides by 50, so the range is 5 mV. The byte is 6 * 4 + 3
    // * 32 = 120 when recorded and 121 when not.
    int n = gainCode;
    int g = 0;
    float h = 1000.0f;
    auto stage = [&](int unity, int gained) {
        // Gain code 0 keeps the stage at unity and the range at 1000. A higher code spends one
        // step here, which narrows the range to 250 before the second switch divides it further.
        if (n == 0)
            g = unity;
        else
        {
            --n;
            g = gained;
            h = 250.0f;
        }
    };
    switch (highPassMilliHz)
    {
    // Without a high-pass corner the stage lambda is not used, so the whole gain code is left for
    // the second switch.
    case 0: g = 4; break;
    case 30: stage(0, 1); break;
    case 300: stage(2, 3); break;
    case 3000: stage(6, 5); break;
    default: g = 0; break;
    }
    switch (n)
    {
    case 1: h /= 2.0f; break;
    case 2: h /= 5.0f; break;
    case 3: h /= 10.0f; break;
    case 4: h /= 20.0f; break;
    case 5: h /= 50.0f; break;
    case 6: h /= 100.0f; break;
    default: break;
    }
    range = h;
    const int bit0 = recordedWithC ? 0 : 1;
    return static_cast<uint8_t>((((n + 1) * 4) | (g * 32) | bit0) & 0xFF);
}

CKym551Device::OffsetStep CKym551Device::AdjustOffsets(double mean1, double mean2, int offset1, int offset2)
{
    OffsetStep result;
    auto step = [](double mean, float& percent) {
        // The distance from mid-scale as a percentage of the full span. It is filled in even when
        // no step follows, so the caller can report it.
        percent = static_cast<float>((mean - 32768.0) * 100.0 / 65536.0);
        // One offset step per 1000 counts: a mean of 40000 is 11 % high and gives -7. Within 1 %
        // of the middle nothing is corrected.
        int s = static_cast<int>(std::trunc((32768.0 - mean) / 1000.0));
        if (percent > -1.0f && percent < 1.0f)
            return 0;
        s = std::clamp(s, -40, 40);
        // Just outside the 1 % band the coarse division gives 0, so a finer one is used to keep
        // the adjustment moving. A mean of 33600 is 832 counts high: 832 / 1000 cuts to 0, but 832
        // / 450 gives a step of -1.
        if (s == 0)
            s = static_cast<int>(std::trunc((32768.0 - mean) / 450.0));
        return s;
    };
    result.step1 = step(mean1, result.percent1);
    result.step2 = step(mean2, result.percent2);
    // A channel stuck at the top with its offset at 0 starts again from the top.
    if (offset1 == 0 && result.percent1 > 49.0f && result.step1 < 30)
        result.step1 = 255;
    // Offsets are held to one byte, so a step past either end stops there instead of wrapping.
    result.offset1 = std::clamp(offset1 + result.step1, 0, 255);
    result.offset2 = std::clamp(offset2 + result.step2, 0, 255);
    return result;
}

// ---------------------------------------------------------------------------
// Construction and tables

CKym551Device::CKym551Device() : CDevice(-1)
{
}

CKym551Device::CKym551Device(int deviceIndex) : CDevice(deviceIndex)
{
    InitializeDevice();
}

CKym551Device::CKym551Device(int deviceIndex, int model) : CDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    m_model = model == MODEL_KYM551 ? model : -1;
}

// Copies the CDevice part; members declared in this class start with their initial values.
CKym551Device::CKym551Device(const CKym551Device& other) : CDevice(other)
{
}

CKym551Device& CKym551Device::operator=(const CKym551Device& other)
{
    // Takes over the CDevice part and leaves the members declared in this class as they were.
    CDevice::operator=(other);
    return *this;
}

CKym551Device::~CKym551Device() = default;

void CKym551Device::ClearOutput1Cache()
{
    // With the kind set to None neither comparison in the output 1 code can match, so the next
    // start uploads in full. This is needed after the stimulus was stopped, and before a load of
    // the other kind is noted.
    m_output1_kind = Output1Load::None;
    m_output1_block.fill(0);
    m_output1_custom = CustomWaveform();
}

void CKym551Device::CommonInitialization(int model)
{
    m_sync_family = SYNC_FAMILY;
    m_trace_amplitude.store(0.0f, std::memory_order_release);
    m_bytes_per_second = 100;
    m_delay_word = 1;
    m_start_index = 10;
    ClearOutput1Cache();
    ClearOutput2Cache();
    // The resets above apply to whatever model was passed; the channel tables below are built for
    // the KYM551 alone.
    if (model != MODEL_KYM551)
        return;

    SetDeviceName(wxS("KYM551"));
    m_num_digital_inputs = 8;
    m_num_digital_outputs = 8;
    m_bytes_per_sample = 2;
    m_max_rate = 200000.0f;
    m_max_rate_is_aggregate = true;
    m_single_base_rate = 1000.0f;
    m_min_hw_rate = 1000.0f;

    m_analog_channels.assign(ANALOG_CHANNELS, CAnalogInChannel());
    for (int i = 0; i < BIO_CHANNELS; ++i)
    {
        CAnalogInChannel& bio = m_analog_channels[static_cast<size_t>(i)];
        bio.SetModeCount(KYM551_BIO_MODE_ROOM, 0);
        for (const Kym551BioMode& mode : KYM551_BIO_MODES)
        {
            ChannelModeInfo info{mode.range, -mode.range,    mode.range,        KYM551_RAW_TOP, -mode.range,
                                 0.0,        mode.gainCode, wxString(), wxString(), mode.hardwareCode};
            bio.AddMode(info, _("mV"), wxGetTranslation(mode.name), mode.highPassMilliHz, mode.lowPassHz, 0,
                        KYM551_BIO_CONVERTER);
        }
        bio.SetMode(0);
    }
    for (int i = BIO_CHANNELS; i < ANALOG_CHANNELS; ++i)
    {
        CAnalogInChannel& input = m_analog_channels[static_cast<size_t>(i)];
        input.SetModeCount(1, 0);
        ChannelModeInfo info{10.0f, -10.0f, 10.0, KYM551_RAW_TOP, -10.0, 0.0, 1, wxString(), wxString(), 0};
        input.AddMode(info, _("Volts"), _("Record"), -1, -1, 0, 0);
        input.SetMode(0);
    }

    // The order is fixed: index 0, mask bit 1, is the voltage output and index 1, mask bit 2, the
    // current output. The stop, start and read code relies on it.
    m_output_channels.assign(2, CDacChannel());
    {
        CDacChannel& voltage = m_output_channels[0];
        voltage.SetModeCount(1, 0);
        ChannelModeInfo info{10.0f, -10.0f, 10.0, KYM551_RAW_TOP, -10.0, 0.0, 1, wxString(), wxString(), 0};
        voltage.AddMode(info, _("Volts"), _("Record"), -1, -1, 0, 0);
        DacOutputCapabilities caps;
        caps.maxDelay = 0.6f;
        caps.minAmplitude = -10.0f;
        caps.maxAmplitude = 10.0f;
        caps.amplitudeResolution = 0.001f;
        caps.segmentLimit = 65000;
        caps.timeBase = 0.00004f;
        caps.maxWidth = 1.2f;
        caps.maxWidthMode1 = 1.2f;
        caps.maxRepetitions = 30000;
        caps.maxInterTrain = 1.2f;
        caps.segmentMemory = static_cast<int32_t>(0xFFFFFF00u);
        caps.offeredModes = 0x6FF;
        caps.flags = 0xFF6F;
        voltage.SetOutputCapabilities(caps);
    }
    {
        CDacChannel& current = m_output_channels[1];
        current.SetModeCount(1, 0);
        ChannelModeInfo info{20.0f, 0.0f, 10.0, 4096.0, 0.0, 2048.0, 1, wxString(), wxString(), 0};
        current.AddMode(info, _("mA"), _("Record"), -1, -1, 0, 0);
        DacOutputCapabilities caps;
        caps.maxDelay = 335.0f;
        caps.minAmplitude = 0.0f;
        caps.maxAmplitude = 20.0f;
        caps.amplitudeResolution = 0.01f;
        caps.segmentLimit = 65000;
        caps.timeBase = 0.00002f;
        caps.maxWidth = 160.0f;
        caps.maxWidthMode1 = 0.01f;
        caps.maxRepetitions = 65000;
        caps.maxInterTrain = 160.0f;
        caps.segmentMemory = 0;
        caps.offeredModes = 0x101;
        caps.flags = 0x300;
        current.SetOutputCapabilities(caps);
    }
    // One channel stands for all eight lines, whose states arrive together in one byte.
    m_din_channels.assign(1, CDigInputChannel());
}

// ---------------------------------------------------------------------------
// Requests and identification

bool CKym551Device::RequestWithLength(uint8_t code, uint16_t value, uint16_t index, uint16_t length, uint8_t* reply)
{
    return m_usb.UsbVendorCmdRead(code, value, index, length, reply);
}

bool CKym551Device::Request(uint8_t code, uint16_t value, uint16_t index)
{
    // The reply goes into the shared scratch buffer, so the next request may overwrite it. Its
    // length is 0 until identification has found firmware 4 or later, then 8.
    return RequestWithLength(code, value, index, m_request_length, m_scratch.data());
}

int CKym551Device::InitializeDevice()
{
    Log(wxS("CKym551Device::InitializeDevice() entered\n"));
    m_usb.CloseUsbDev();
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    // A length left from an earlier recorder must not survive, because the firmware is not known
    // yet. The identification below passes its own length.
    m_request_length = 0;
    if (m_model != MODEL_KYM551)
        return RefuseModel();
    CommonInitialization(MODEL_KYM551);
    wxMilliSleep(10);
    std::array<uint8_t, KYM551_IDENTIFY_LENGTH> block{};
    if (!RequestWithLength(REQ_IDENTIFY, CClassicProtocol::IDENTIFY_VALUE, 0, KYM551_IDENTIFY_LENGTH, block.data()))
        return AbandonIdentification();
    const ClassicIdentification id = CClassicProtocol::ParseIdentification(block.data(), block.size(), false);
    SetSerial(id.serial);
    m_firmware_version = id.firmware;
    if (m_firmware_version > 3)
        m_request_length = KYM551_LONG_REQUESTS;
    // Set before SetInputMode, which reads this mask to decide the recorded bit of the gain byte.
    m_analog_mask = 0xFF;
    m_output_mask = 0;
    // Both stimulators are switched off here, before the input modes are sent.
    Request(REQ_OUTPUT_LEVEL, OUTPUT1_OFF_LEVEL, 0);
    Request(REQ_OUTPUT_LEVEL, 0, 1);
    if (m_firmware_version == 1)
    {
        SetBioOffsets();
        SetBioOffsets();
    }
    SetInputMode();
    // The transport is left closed, so later entry points such as PreStartSetup begin with
    // CheckDevice.
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

int CKym551Device::SetInputMode()
{
    Log(wxS("CKym551Device::SetInputMode() entered\n"));
    if (m_analog_channels.size() < BIO_CHANNELS)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    for (int channel = 0; channel < BIO_CHANNELS; ++channel)
    {
        CAnalogInChannel& bio = m_analog_channels[static_cast<size_t>(channel)];
        // Selects the input: both requests below add or pass this index, so the two inputs share
        // the same value coding.
        const uint16_t part = channel == 0 ? 0 : CHANNEL2_INDEX;
        int highPass = 0;
        int lowPass = 0;
        int gainCode = 0;
        int c = 0;
        uint16_t value = 0;
        uint16_t code = 0;
        // A mode without a low-pass corner has no filter word: nothing is sent.
        if (bio.GetModeParameters(highPass, lowPass, gainCode, c) != 0 || !LowPassRequest(lowPass, value, code))
            return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
        if (!Request(REQ_LOW_PASS, value, static_cast<uint16_t>(code + part)))
            return vgf::ERR_SENDING_COMMAND;
        float range = 0.0f;
        // The bit needs both a selected input and a converter in the mode.
        const bool recorded = ((m_analog_mask >> channel) & 1u) != 0 && c != 0;
        const uint8_t stage = GainStageValue(highPass, gainCode, recorded, range);
        if (!Request(REQ_GAIN_STAGE, stage, part))
            return vgf::ERR_SENDING_COMMAND;
        // From firmware 2 on, raw 32768 is 0 mV and the top lies a ninth beyond the range: a 5 mV
        // mode reaches about 5.56 mV at 65535. Firmware 1 spreads minus to plus range over the
        // whole raw span.
        if (m_firmware_version >= 2)
            bio.SetModeLimits(-1, range * 10.0f / 9.0f, KYM551_RAW_TOP, 0.0f, 32768.0f);
        else
            bio.SetModeLimits(-1, range, KYM551_RAW_TOP, -range, 0.0f);
    }
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Recording

int CKym551Device::ConversionRate() const
{
    return static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
}

int CKym551Device::PreStartSetup(wxStatusBar*)
{
    Log(wxS("CKym551Device::PreStartSetup() entered\n"));
    const int check = CheckDevice();
    if (check != 0)
        return check;
    // A rate below one conversion per second has no delay word: refuse before
    // anything reaches the recorder.
    const int c = ConversionRate();
    if (c < 1)
    {
        Log(wxS("CKym551Device::PreStartSetup: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    if (m_firmware_version == 1)
    {
        std::array<uint8_t, 8> stored{};
        RequestWithLength(REQ_READ_OFFSETS, 0, 0, 8, stored.data());
        if (stored[0] == 46 && stored[1] == 47)
            SetBioOffsets();
    }
    m_start_index = static_cast<uint16_t>(m_analog_mask & 0xFFFF);
    // The digital inputs travel in the same status word as the current output, so recording either
    // one sets bit 2.
    m_start_value = static_cast<uint16_t>((m_output_mask & 3u) | ((m_din_mask & 1u) ? 2u : 0u));
    const int analog = std::popcount(m_analog_mask);
    // The word is the channel count minus the scan period in 5 microsecond units, as 16-bit two's
    // complement: 4 inputs at 1000 conversions per second give 4 - 200 = -196, sent as 65340. The
    // check above ensures that c is not 0 here.
    m_delay_word = static_cast<uint16_t>(analog - 200000 / c);

    // A programme the recorder refused: the recording does not start without its stimulus.
    for (int output = 0; output < 2; ++output)
        if (SendDacParameters(output, (m_start_outputs >> output) & 1u, true) == vgf::ERR_STIM_BLOCK_WRITE)
            return vgf::ERR_STIM_BLOCK_WRITE;

    // Digital-only recordings still stream their status word.
    const int words = analog > 0 ? analog : std::max(m_active_total, 1);
    m_bytes_per_second = c * m_bytes_per_sample * words;
    SetInputMode();

    Request(REQ_START, m_start_value, m_start_index);
    Request(REQ_TIMER, 0, m_delay_word);
    Request(REQ_SYNC_MODE, CClassicProtocol::SyncModeWord(m_sync_enabled, m_is_first, m_sync_mode), 0);
    return vgf::RESULT_OK;
}

int CKym551Device::StartAcquisition(int)
{
    Log(wxS("CKym551Device::StartAcquisition() entered\n"));
    const int check = CheckDevice();
    if (check != 0)
        return check;
    // Counts the words of one sub-frame. The status word is counted once even when both the
    // digital inputs and the current output are recorded: two inputs with everything else on give
    // 4 words, 8 bytes.
    int words = std::popcount(m_analog_mask);
    if ((m_din_mask & 1u) || (m_output_mask & 2u))
        ++words;
    if (m_output_mask & 1u)
        ++words;
    return m_usb.StartRecordingDataFromDevice(m_bytes_per_second, words * 2);
}

int CKym551Device::ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                            const std::atomic<bool>* runFlag)
{
    const bool output1 = (m_output_mask & 1u) != 0 && !m_output_channels.empty();
    const bool output2 = (m_output_mask & 2u) != 0 && m_output_channels.size() > 1;
    // Current output and digital inputs then share one word but fill two places in the values, so
    // a frame has one word fewer than a scan has values.
    const bool shared = output2 && !m_active_dins.empty();
    const int valuesPerScan = m_active_total;
    const int frameWords = valuesPerScan - (shared ? 1 : 0);
    const int subFrames = std::max(m_oversampling, 1);
    // With two inputs, both outputs and the digital inputs, a scan has 5 values but 4 words; at an
    // oversampling of 2 it takes 4 * 2 * 2 = 16 bytes.
    const int scanBytes = frameWords * m_bytes_per_sample * subFrames;
    const bool channelsMatch = frameWords > 0;

    // Only scans that have arrived are taken, bounded by the values' room and
    // the sample buffer; a read after the run flag clears takes what is there
    // and never anything twice.
    int take = 0;
    const int result = CClassicProtocol::TakeWantedFrames(m_usb, m_read_buffer, scanBytes, valuesPerScan, channelsMatch,
                                                          capacity, frames, runFlag, take);
    if (result != vgf::RESULT_OK)
        return result;

    CDacChannel* voltage = output1 ? &m_output_channels[0] : nullptr;
    CDacChannel* current = output2 ? &m_output_channels[1] : nullptr;
    // Read once, so all scans of this call are drawn with the same amplitude. The acquire pairs
    // with the release in the stimulator code.
    const float amplitude = m_trace_amplitude.load(std::memory_order_acquire);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_read_buffer.data());
    const size_t subFrameBytes = static_cast<size_t>(frameWords) * 2;
    const size_t stride = static_cast<size_t>(valuesPerScan);
    // The analog inputs and the voltage output lead each sub-frame: each channel
    // takes its words of every scan at once (its state is its own).
    size_t word = 0;
    for (CAnalogInChannel* channel : m_active_analog)
    {
        // The raw words are subFrameBytes apart and the results stride values apart, so each
        // channel fills its own column of the interleaved scans.
        channel->AddWordsAndTake(bytes + 2 * word, subFrameBytes, take, subFrames, values + word, stride);
        ++word;
    }
    if (voltage)
    {
        voltage->AddWordsAndTake(bytes + 2 * word, subFrameBytes, take, subFrames, values + word, stride);
        ++word;
    }
    // The status word (the current output's delivery, its compliance and the
    // digital inputs), or the digital inputs' own words, scan by scan.
    for (int scan = 0; scan < take; ++scan)
    {
        // Points to the first word after the analog inputs and the voltage output, in the first
        // sub-frame of this scan.
        const uint8_t* scanBytes = bytes + static_cast<size_t>(scan) * subFrames * subFrameBytes + 2 * word;
        float* out = values + static_cast<size_t>(scan) * stride + word;
        // One delivering sub-frame is enough to show the current for the whole scan, so a pulse
        // shorter than a scan still appears in the trace.
        bool delivering = false;
        for (int s = 0; s < subFrames; ++s)
        {
            const uint8_t* at = scanBytes + static_cast<size_t>(s) * subFrameBytes;
            if (current)
            {
                const uint16_t status = CClassicProtocol::LittleEndianWord(at);
                if (status & STATUS_DELIVERING)
                {
                    delivering = true;
                    // The IsSet test keeps the first mark: later scans, or a mark the caller
                    // already holds, are not overwritten. The scan number counts from the start of
                    // this call's values.
                    if (!(status & STATUS_IN_COMPLIANCE) && mark && !mark->IsSet())
                        mark->Set(scan, _("Out of Compliance"));
                }
                if (!m_active_dins.empty())
                    m_active_dins.front()->AddSample(static_cast<uint16_t>(status & 0xFF));
            }
            else
            {
                for (CDigInputChannel* channel : m_active_dins)
                {
                    // Without the current output the channel has a word of its own, of which the
                    // low byte holds the lines.
                    channel->AddSample(static_cast<uint16_t>(CClassicProtocol::LittleEndianWord(at) & 0xFF));
                    at += 2;
                }
            }
        }
        if (current)
        {
            const float value = delivering ? amplitude : 0.0f;
            current->AddFloatSample(value);
            *out++ = value;
        }
        // TakeBits must come after the sub-frame loop, when the samples of the whole scan have
        // been added.
        for (CDigInputChannel* channel : m_active_dins)
            *out++ = static_cast<float>(channel->TakeBits());
    }
    frames = take;
    return vgf::RESULT_OK;
}

int CKym551Device::StopSweep()
{
    return StopSweepWith([this] { Request(REQ_STOP, STOP_VALUE, 0); });
}

int CKym551Device::RestartSweep(int)
{
    // Repeats the start request with the words PreStartSetup stored, so the channel selection must
    // not change between sweeps.
    return RestartSweepWith([this] { return Request(REQ_START, m_start_value, m_start_index); });
}

int CKym551Device::Stop()
{
    Log(wxS("CKym551Device::Stop() entered\n"));
    // The reader is stopped first and given 100 ms; the outputs are then switched off before the
    // request that stops sampling.
    m_usb.Stop();
    wxMilliSleep(100);
    if (m_usb.IsOpen())
    {
        StopDacs(3);
        if (!Request(REQ_STOP, STOP_VALUE, 0))
            return vgf::ERR_SENDING_COMMAND;
        wxMilliSleep(10);
        std::array<uint8_t, KYM551_IDENTIFY_LENGTH> block{};
        RequestWithLength(REQ_IDENTIFY, CClassicProtocol::IDENTIFY_VALUE, 0, KYM551_IDENTIFY_LENGTH, block.data());
    }
    m_usb.CloseUsbDev();
    m_read_buffer.clear();
    m_read_buffer.shrink_to_fit();
    m_start_outputs = 0;
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Outputs, digital outputs and synchronisation

int CKym551Device::StopOutputs()
{
    // The stimuli are replaced by the off levels, so a later start has to upload them again.
    ClearOutput1Cache();
    ClearOutput2Cache();
    if (!m_usb.IsOpen())
        return 0;
    // Both stimulators are switched off before sampling stops: stopping the
    // outputs never leaves one running.
    Request(REQ_OUTPUT_LEVEL, OUTPUT1_OFF_LEVEL, 0);
    Request(REQ_OUTPUT_LEVEL, 0, 1);
    m_trace_amplitude.store(0.0f, std::memory_order_release);
    return Request(REQ_STOP, STOP_VALUE, 0) ? 1 : 0;
}

int CKym551Device::StartDacs(uint32_t mask, bool fire, bool load)
{
    // Each output's block or table fires it: a refused one starts nothing, and is the result.
    int result = vgf::RESULT_OK;
    if (m_usb.IsOpen())
    {
        // A load without fire switches output 1 off and gives output 2 a block without current.
        SendOutputProgrammes(mask, 2, result, [&](int n) { return SendDacParameters(n, fire ? 1 : 0, load); });
        Log(wxString::Format(wxS("CKym551Device::StartDacs: dac_fire = %d \n"), static_cast<int>(mask)));
    }
    return result;
}

int CKym551Device::StopDacs(uint32_t mask)
{
    if (!m_usb.IsOpen())
        return vgf::RESULT_OK;
    if (mask & 1u)
    {
        Request(REQ_OUTPUT_LEVEL, OUTPUT1_OFF_LEVEL, 0);
        ClearOutput1Cache();
    }
    if (mask & 2u)
    {
        Request(REQ_OUTPUT_LEVEL, 0, 1);
        ClearOutput2Cache();
        // ReadData draws the current from this value, so it must drop to 0 together with the
        // output.
        m_trace_amplitude.store(0.0f, std::memory_order_release);
    }
    return vgf::RESULT_OK;
}

int CKym551Device::SetDigitalOutputs(int bits)
{
    // The nibbles are swapped just for the request; the caller's bits keep their normal order.
    return SendDigitalOutputsWith(bits, 0xFF, m_digital_output_state,
                                  [this](uint16_t state) { return Request(REQ_DIGITAL_OUT, SwapNibbles(state), 0); });
}

bool CKym551Device::ProbeSync(int level, int drive, int readOnly)
{
    CheckDevice();
    if (!m_usb.IsOpen())
        return false;
    uint16_t probe = 0;
    if (!readOnly)
    {
        // Bit 1 asks for the line to be driven and the level sits below it: driving level 1 sends
        // 3. A read-only probe sends no drive request and reads with 0.
        probe = static_cast<uint16_t>(drive ? (level | 2) : level);
        Request(REQ_SYNC_DRIVE, probe, 0);
    }
    // The input line comes back in reply byte 0, whatever the request length.
    m_scratch[0] = 0;
    // Byte 0 was cleared above, so a read that delivers nothing counts as a low line instead of
    // returning an older reply.
    RequestWithLength(REQ_SYNC_READ, probe, 0, KYM551_SYNC_REPLY_LENGTH, m_scratch.data());
    return m_scratch[0] != 0;
}

int CKym551Device::ChangeOutputSetting(const OutputParamChange& change)
{
    // The change carries the output number of the whole system; subtracting the first output gives
    // the index within this recorder. Changes for other recorders are ignored.
    const int local = change.output - m_first_output;
    if (m_first_output < 0 || local < 0 || local >= static_cast<int>(m_output_channels.size()))
        return vgf::RESULT_OK;
    CDacChannelSettings& settings = m_output_channels[static_cast<size_t>(local)].GetSettings();
    const int start = settings.ApplyParamChange(change);
    const uint32_t mask = 1u << local;
    if (start < 0 || settings.m_mode == CDacChannelSettings::MODE_OFF)
        return StopDacs(mask);
    // Load is false, so a custom waveform already in the recorder is simply fired, while a pulse
    // or train is built again from the changed settings.
    return StartDacs(mask, true, false);
}

int CKym551Device::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    const int stepped = StepOutputs(command, 2);
    // The digital outputs are set even when stepping the stimulators failed; the result returned
    // is that of the stimulators.
    CClassicProtocol::ApplyDigitalOutputCommand(*this, command, m_first_digital_output, m_digital_output_state);
    return stepped;
}

// ---------------------------------------------------------------------------
// Stimulators

int CKym551Device::SendDacParameters(int output, int fire, bool load)
{
    Log(wxS("CKym551Device::SendDacParameters \n"));
    // An output number outside the table works on these defaults, so the reference below has
    // something to bind to.
    CDacChannelSettings defaults;
    CDacChannelSettings& settings = output >= 0 && output < static_cast<int>(m_output_channels.size())
                                        ? m_output_channels[static_cast<size_t>(output)].GetSettings()
                                        : defaults;
    if (output == 1)
        return SendCurrentDacParameters(settings, fire, load);

    // Output 1 goes to its off level before a new programme is sent or fired. For an off mode, or
    // a load without fire, nothing more is needed.
    Request(REQ_OUTPUT_LEVEL, OUTPUT1_OFF_LEVEL, 0);
    if (settings.m_mode == CDacChannelSettings::MODE_OFF || (load && !fire))
        return vgf::RESULT_OK;
    const float low = settings.m_capabilities.minAmplitude;
    const float high = settings.m_capabilities.maxAmplitude;
    if (settings.m_mode == CDacChannelSettings::MODE_CONSTANT)
    {
        Request(REQ_OUTPUT_LEVEL, LevelCode(settings.m_amplitude, low, high), 0);
        return vgf::RESULT_OK;
    }
    if (settings.m_mode == CDacChannelSettings::MODE_CUSTOM_VOLTAGE ||
        settings.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE ||
        settings.m_mode == CDacChannelSettings::MODE_S1_S2_S3)
    {
        // Custom waveforms are uploaded only on a load. Without one the request below fires the
        // table the recorder holds.
        if (load)
            return SendCustomDacParameters(settings);
        Request(REQ_FIRE, static_cast<uint16_t>(fire), 0);
        return vgf::RESULT_OK;
    }

    std::array<uint8_t, PARAMETER_BLOCK_BYTES> block{};
    if (!BuildVoltageBlock(settings, m_firmware_version, fire, block.data()))
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    // The kind must match as well as the bytes, since a custom table loaded in between replaces
    // the block. On a match the upload is saved and the fire request suffices.
    if (m_output1_kind == Output1Load::Block &&
        std::equal(block.begin(), block.begin() + OUTPUT1_COMPARE_BYTES, m_output1_block.begin()))
    {
        Request(REQ_FIRE, static_cast<uint16_t>(fire), 0);
        return vgf::RESULT_OK;
    }
    // The fire request acts on the block loaded: while recording, the block
    // (queued to the reader) must have gone out first.
    if (!m_usb.UsbDataWritePipeSent(static_cast<uint32_t>(block.size()), block.data()))
        return vgf::ERR_STIM_BLOCK_WRITE;
    // Noted only after the write succeeded. Clearing first also drops a remembered custom
    // waveform, which this block has replaced.
    ClearOutput1Cache();
    m_output1_kind = Output1Load::Block;
    m_output1_block = block;
    Request(REQ_FIRE, static_cast<uint16_t>(fire), 0);
    return vgf::RESULT_OK;
}

int CKym551Device::SendCustomDacParameters(CDacChannelSettings& settings)
{
    size_t n = std::min(settings.m_custom_points.size(), MAX_CUSTOM_VALUES);
    const bool timed = settings.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE ||
                       settings.m_mode == CDacChannelSettings::MODE_S1_S2_S3;
    if (m_firmware_version < 3 && timed)
    {
        wxLogMessage(_("These protocols are supported by Firmware v3.0 and up."));
        n = 0;
    }
    // One value makes no waveform, so the output is switched off and the call still succeeds.
    // S1-S2-S3 is exempt because it is built from the pulse settings and not from the custom
    // points.
    if (n < 2 && settings.m_mode != CDacChannelSettings::MODE_S1_S2_S3)
    {
        Request(REQ_OUTPUT_LEVEL, OUTPUT1_OFF_LEVEL, 0);
        ClearOutput1Cache();
        return vgf::RESULT_OK;
    }
    CustomWaveform waveform;
    if (!BuildCustomWaveform(settings, n, waveform))
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    // The whole load is compared: entries, their count, clock and final level.
    if (m_output1_kind == Output1Load::Custom && waveform == m_output1_custom)
    {
        Request(REQ_FIRE, 1, 1);
        return vgf::RESULT_OK;
    }
    // The order is announce, block, end: the count and clock go first, and the end request brings
    // the level that follows the last entry.
    Request(REQ_CUSTOM_ANNOUNCE, waveform.announceValue, waveform.announceIndex);
    std::array<uint8_t, CUSTOM_BLOCK_BYTES> block{};
    // The block goes out at its full size whatever the entry count; the rest stays 0 and the
    // announced count says how much of it is used.
    std::copy(waveform.entries.begin(), waveform.entries.end(), block.begin());
    // The end request closes the announced block: it must have gone out first.
    if (!m_usb.UsbDataWritePipeSent(static_cast<uint32_t>(block.size()), block.data()))
        return vgf::ERR_STIM_BLOCK_WRITE;
    ClearOutput1Cache();
    m_output1_kind = Output1Load::Custom;
    m_output1_custom = waveform;
    Request(REQ_CUSTOM_END, 1, waveform.finalLevel);
    return vgf::RESULT_OK;
}

int CKym551Device::SendCurrentDacParameters(CDacChannelSettings& settings, int fire, bool load)
{
    if (settings.m_mode == CDacChannelSettings::MODE_OFF)
    {
        // Switching off also sets the amplitude in the settings to 0, so the former current is not
        // kept there.
        settings.m_amplitude = 0.0f;
        m_trace_amplitude.store(0.0f, std::memory_order_release);
        Request(REQ_OUTPUT_LEVEL, 0, 1);
        ClearOutput2Cache();
        return vgf::RESULT_OK;
    }
    const bool disabled = !fire && load;
    std::array<uint8_t, PARAMETER_BLOCK_BYTES> block{};
    if (!BuildCurrentBlock(settings, disabled, block.data()))
    {
        // A current the output cannot make is refused: the output is switched off.
        Log(wxS("CKym551Device::SendCurrentDacParameters: amplitude outside the output's range\n"));
        // The trace and the cache are reset with the output, so nothing is drawn and the next
        // valid programme is uploaded in full.
        m_trace_amplitude.store(0.0f, std::memory_order_release);
        Request(REQ_OUTPUT_LEVEL, 0, 1);
        ClearOutput2Cache();
        return vgf::ERR_GENERIC;
    }
    // Published before the block goes out, so ReadData has the amplitude when the first delivering
    // status word arrives.
    m_trace_amplitude.store(settings.m_amplitude * 1.005f, std::memory_order_release);
    // A disabled block skips this shortcut, because firing the loaded programme again would
    // deliver current.
    if (!disabled && std::equal(block.begin(), block.begin() + OUTPUT2_COMPARE_BYTES, m_output2_cache.begin()))
    {
        Request(REQ_FIRE, 0, 1);
        return vgf::RESULT_OK;
    }
    if (disabled)
    {
        // The output is switched off and its trace set to 0 first; the block without current is
        // then uploaded over the old programme.
        Request(REQ_OUTPUT_LEVEL, 0, 1);
        m_trace_amplitude.store(0.0f, std::memory_order_release);
    }
    if (!m_usb.UsbDataWritePipeSent(static_cast<uint32_t>(block.size()), block.data()))
        return vgf::ERR_STIM_BLOCK_WRITE;
    // Remembered once the write has succeeded. No fire request follows an upload here, unlike on
    // output 1.
    m_output2_cache = block;
    return vgf::RESULT_OK;
}
