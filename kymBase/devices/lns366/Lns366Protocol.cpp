/*
 * Turns output settings and sampling choices into the words and bytes that the recorder's requests
 * carry, without any USB access. For an output, TickMs gives the tick length, BuildProgram lays
 * the protocol out as level-and-duration segments, and EncodeTable packs them through LevelCode
 * and Ticks. No state is kept between calls, but BuildProgram writes corrected pulse counts back
 * into the settings it receives.
 */
#include "devices/lns366/Lns366Protocol.h"

#include <algorithm>
#include <cmath>

#include "channels/DacChannelSettings.h"

namespace {

struct Lns366ClockRow
{
    int rate;
    uint16_t code;
    uint16_t divider;
};

// In each row rate times divider is 200000, the recorder's clock ticks per second; a new row has
// to keep this. The first row doubles as the fallback in Clock.
constexpr Lns366ClockRow LNS366_CLOCKS[] = {
    {1000, 6, 200}, {2000, 6, 100}, {5000, 5, 40}, {10000, 4, 20},
    {20000, 3, 10}, {50000, 2, 4},  {100000, 1, 2}, {200000, 1, 1},
};

// A pulse's segments: the level, its mirror when bipolar, then the time off.
void Lns366AddPulse(std::vector<Lns366Segment>& out, const CDacChannelSettings& s, float level)
{
    out.push_back({level, s.m_pulse_width});
    if (s.m_bipolar)
        out.push_back({-level, s.m_pulse_width});
    if (s.m_off_time > 0.0f)
        out.push_back({s.m_time_off_level, s.m_off_time});
}

// Clamps instead of casting, because a count of 256 would otherwise wrap to 0.
uint8_t Lns366RepeatByte(int32_t count)
{
    return static_cast<uint8_t>(std::clamp<int32_t>(count, 0, 255));
}

} // namespace

// Only an exact match counts: 3000 is refused, not rounded to a neighbour.
bool CLns366Protocol::Clock(int subFrameRate, uint16_t& code, uint16_t& divider)
{
    for (const Lns366ClockRow& row : LNS366_CLOCKS)
        if (row.rate == subFrameRate)
        {
            code = row.code;
            divider = row.divider;
            return true;
        }
    code = LNS366_CLOCKS[0].code;
    divider = LNS366_CLOCKS[0].divider;
    return false;
}

// Inputs 1 to 4 with the output and the digital input give 0x0F + 0x10 + 0x20 = 0x3F.
uint16_t CLns366Protocol::StartIndexWord(uint64_t analogMask, uint32_t outputMask, uint32_t digitalMask)
{
    uint16_t word = static_cast<uint16_t>(analogMask & 0xFFFFu);
    if (outputMask & 1u)
        word |= 0x10;
    if (digitalMask & 1u)
        word |= 0x20;
    return word;
}

uint16_t CLns366Protocol::LevelCode(float volts)
{
    // True only for NaN, which gets 2047, the same code as 0 V; it would pass through the clamp
    // below unchanged.
    if (!(volts == volts))
        return MAX_LEVEL_CODE / 2;
    // For 0 V this is 5 * 4095 / 10 = 2047.5, rounded down to 2047.
    const float product = (volts + 5.0f) * 4095.0f;
    const double code = std::floor(static_cast<double>(product) / 10.0);
    return static_cast<uint16_t>(std::clamp(code, 0.0, static_cast<double>(MAX_LEVEL_CODE)));
}

uint16_t CLns366Protocol::Ticks(float seconds, float tickMs)
{
    const float product = seconds * 1000.0f;
    const double ticks = static_cast<double>(product) / static_cast<double>(tickMs);
    // Written as a negated comparison so that NaN is caught too. At a 1 ms tick, 0.5 s gives 500,
    // while 70 s would need 70000 and takes 65535.
    if (!(ticks >= 0.0) || ticks > 65535.0)
        return 0xFFFF;
    return static_cast<uint16_t>(ticks);
}

float CLns366Protocol::TickMs(int timeUnitCode)
{
    switch (timeUnitCode)
    {
    case 4: return 1.0f;
    case 5: return 10.0f;
    case 6: return 100.0f;
    case 7: return 2.0f;
    case 8: return 5.0f;
    // Unlisted codes take 0.1 ms, so the result is never 0 and can be divided by.
    default: return 0.1f;
    }
}

uint16_t CLns366Protocol::RefireValue(float tickMs)
{
    const int64_t ticks = static_cast<int64_t>(tickMs * 4000.0f);
    // A 1 ms tick gives -4000, sent as 61536.
    return static_cast<uint16_t>(static_cast<uint64_t>(-ticks) & 0xFFFFu);
}

Lns366Program CLns366Protocol::BuildProgram(CDacChannelSettings& s, float tickMs)
{
    Lns366Program program;
    std::vector<Lns366Segment>& out = program.segments;
    switch (s.m_mode)
    {
    case CDacChannelSettings::MODE_PULSE:
        if (s.m_pulse_count != 0 && s.m_train_count != 0)
        {
            for (int32_t i = 0; i < s.m_pulse_count && out.size() <= MAX_PROGRAM_SEGMENTS; ++i)
                Lns366AddPulse(out, s, s.m_amplitude);
            // This duration comes to 1000000 ticks at any tick length, so Ticks encodes the
            // holding level with the maximum of 65535.
            out.push_back({s.m_holding_level, tickMs * 1000.0f});
            program.repeat = 1;
        }
        else
        {
            // A zero pulse or train count means one pulse. The counts are stored in the caller's
            // settings, which then show what is played.
            s.m_pulse_count = 1;
            s.m_train_count = 0;
            Lns366AddPulse(out, s, s.m_amplitude);
            program.repeat = 0;
        }
        break;
    case CDacChannelSettings::MODE_TRAIN:
    case CDacChannelSettings::MODE_STEP:
    {
        const int32_t most = s.m_bipolar ? 50 : 100;
        // At least two pulses keep n - 1 above zero in the division below. The upper limits keep
        // the program within 201 segments, so it is not cut.
        s.m_pulse_count = std::max<int32_t>(std::min(s.m_pulse_count, most), 2);
        const int32_t n = s.m_pulse_count;
        // Five pulses from 1 V to 3 V rise by 0.5 V each.
        const float increment = (s.m_stop_amplitude - s.m_amplitude) / static_cast<float>(n - 1);
        for (int32_t i = 0; i < n; ++i)
            Lns366AddPulse(out, s, s.m_amplitude + static_cast<float>(i) * increment);
        out.push_back({s.m_holding_level, s.m_inter_train});
        program.repeat = Lns366RepeatByte(s.m_train_count);
        break;
    }
    case CDacChannelSettings::MODE_CONSTANT:
        out.push_back({s.m_amplitude, 0.5f});
        program.repeat = 1;
        break;
    // Points come as time, level, time, level; a leftover single value at the end is ignored.
    case CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE:
        // Custom times are kept in milliseconds, like every output's custom pairs.
        for (size_t k = 0; k + 1 < s.m_custom_points.size() && out.size() <= MAX_PROGRAM_SEGMENTS; k += 2)
            out.push_back({s.m_custom_points[k + 1], s.m_custom_points[k] / 1000.0f});
        program.repeat = Lns366RepeatByte(s.m_train_count);
        break;
    default: break;
    }
    if (out.size() > MAX_PROGRAM_SEGMENTS)
    {
        // Keep the first segments and the final one, so that the output still
        // ends on the level the protocol ends on.
        const Lns366Segment last = out.back();
        out.resize(MAX_PROGRAM_SEGMENTS);
        // A custom program keeps just its first 255 segments, since its loop stops at 256 and the
        // last one built need not be the protocol's own end. For pulses the last one is the
        // holding level.
        if (s.m_mode != CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
            out.back() = last;
        program.shortened = true;
    }
    return program;
}

CLns366Protocol::Table CLns366Protocol::EncodeTable(const std::vector<Lns366Segment>& segments, float tickMs)
{
    Table table{};
    for (size_t k = 0; k < TABLE_SEGMENTS; ++k)
    {
        const Lns366Segment segment = k < segments.size() ? segments[k] : Lns366Segment{};
        const uint16_t level = static_cast<uint16_t>(LevelCode(segment.level) | LEVEL_FLAG);
        const uint16_t ticks = Ticks(segment.duration, tickMs);
        // Both words go low byte first: 0 V for 0.5 s at a 1 ms tick is 0x37FF and 0x01F4, stored
        // as FF 37 F4 01.
        table[4 * k] = static_cast<uint8_t>(level & 0xFF);
        table[4 * k + 1] = static_cast<uint8_t>(level >> 8);
        table[4 * k + 2] = static_cast<uint8_t>(ticks & 0xFF);
        table[4 * k + 3] = static_cast<uint8_t>(ticks >> 8);
    }
    return table;
}
