// The MU5 family's outputs: tables and headers built from the stimulator
// settings and downloaded between an announce ('C') and a done ('D') request,
// the digital port, the ECG simulator, the audio generator and the front-panel
// controls.
#include "devices/mu5/kymMU5Device.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include <wx/intl.h>

#include "channels/OutputTimeSteps.h"
#include "channels/SimulationFile.h"
#include "devices/kym366/ClassicProtocol.h"
#include "foundation/DiagnosticLog.h"

namespace {

// Turns stimulator settings into device programmes and sends them. SendDacParameters works on a
// copy of a channel's settings, and for S1, S2, the HVS and the digital port it builds a table in
// m_output_points plus a header of timings and levels. DownloadTable packs that table into the
// shared m_send_buffer, and SendAnnouncedBlocks sends it as announce, blocks, done; simulator
// samples and audio tones take the last part of the same path. m_output_settings holds what was
// last accepted, so an unchanged S1, S2 or HVS programme is only started again. StartDacs
// downloads first and starts afterwards with one request, so a refused download must return its
// error before any start.
constexpr int32_t MU5_MODE_ANALOG = 11;
constexpr int32_t MU5_MODE_DIFFERENTIAL = 12;
constexpr int32_t MU5_MODE_SINE = 13;
constexpr int32_t MU5_MODE_SQUARE = 14;
constexpr int32_t MU5_MODE_BURST = 15;
constexpr int32_t MU5_MODE_AUDIO = 16;
constexpr int32_t MU5_MODE_SIMULATOR = 17;
constexpr int32_t MU5_MODE_ANALOG_TTL = 19;

constexpr uint8_t MU5_KIND_OFF = 0;
constexpr uint8_t MU5_KIND_CONSTANT = 1;
constexpr uint8_t MU5_KIND_ANALOG = 2;
constexpr uint8_t MU5_KIND_DIFFERENTIAL = 3;
constexpr uint8_t MU5_KIND_TABLE = 4;
constexpr uint8_t MU5_KIND_ANALOG_TTL = 7;

// The bit of the mask returned by Compare that SendHvsParameters looks for: when it is the only
// bit set, the amplitude alone has changed and the table can stay as it is.
constexpr uint32_t MU5_AMPLITUDE_BIT = 1u << 24;

// Packs one table entry: the level in the low 16 bits and the number of steps in the high 16.
// Level 0x8000 for 10 steps gives 0x000A8000. A count above 65535 does not fit, which is why long
// rests are split into several entries.
uint32_t Mu5Entry(uint16_t level, uint32_t count)
{
    return static_cast<uint32_t>(level) | (static_cast<uint32_t>(count & 0xFFFF) << 16);
}

// Writes the low byte first by shifting, so the byte order sent does not depend on the host.
// 0x000A8000 becomes 00 80 0A 00.
void Mu5Store32(uint8_t* p, uint32_t v)
{
    for (int k = 0; k < 4; ++k)
        p[k] = static_cast<uint8_t>((v >> (8 * k)) & 0xFF);
}

void Mu5Store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v & 0xFF);
    p[1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// Cuts the fraction and then limits to one byte: 3.9 gives 3, -2 gives 0 and 300 gives 255.
uint8_t Mu5Byte(double v)
{
    return static_cast<uint8_t>(std::clamp(static_cast<int>(v), 0, 255));
}

} // namespace

// Both indices are checked by at(), which throws on a bad one. Entries past m_output_entries of
// that output are leftovers of earlier, longer tables, because building a table does not clear the
// rest.
uint32_t CkymMU5Device::GetOutputPoint(int output, int entry) const
{
    return m_output_points.at(static_cast<size_t>(output)).at(static_cast<size_t>(entry));
}

// Callers may correct the returned copy, for instance raise a negative delay to zero, without
// touching the channel's own settings. An output without a channel yields default settings.
CDacChannelSettings CkymMU5Device::CurrentSettings(int output)
{
    CDacChannelSettings settings;
    if (output >= 0 && output < static_cast<int>(m_output_channels.size()))
        settings = m_output_channels[static_cast<size_t>(output)].GetSettings();
    // A copy leaves out the derived values (the step count among them): derive them again.
    settings.Update();
    return settings;
}

double CkymMU5Device::TimeStep(const CDacChannelSettings& settings) const
{
    const double dt = settings.GetUnitScale() * settings.m_capabilities.timeBase;
    // A record without a time base (never limited to an output) takes the
    // stimulators' 0.1 ms, so that no duration is divided by zero.
    return dt > 0.0 && std::isfinite(dt) ? dt : 0.0001;
}

// Limits the step count to what an int can hold, so that no cast overflows: zero, negative and NaN
// results give 0, huge or infinite ones INT_MAX.
int CkymMU5Device::CountSteps(double seconds, double dt) const
{
    const double steps = OutputTimeSteps(seconds, dt);
    // Written as a negated comparison because NaN fails every comparison and must end here as
    // well.
    if (!(steps > 0.0))
        return 0;
    return steps >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(steps);
}

// Maps the output's range onto 0 to 65535 and applies the calibration, with the offset counted in
// codes. For a range of -10 to 10, gain 1 and offset 0 there are 3276.75 codes per unit, so level
// 5 gives 15 * 3276.75, cut to 49151, and level 0 gives 32767. Levels outside the range end at 0
// or 65535 instead of wrapping round.
uint16_t CkymMU5Device::DacCode(int output, const CDacChannelSettings& settings, double level) const
{
    const double low = settings.m_capabilities.minAmplitude;
    const double high = settings.m_capabilities.maxAmplitude;
    const size_t n = output == OUTPUT_S2 ? 1 : 0;
    // An empty or reversed range would divide by zero below; the middle code is returned instead.
    if (!(high > low))
        return 0x7FFF;
    const double t = m_dac_gain[n] * 65535.0 / (high - low);
    const double u = low - m_dac_offset[n] / (65535.0 / (high - low));
    const double code = (level - u) * t;
    if (!(code > 0.0))
        return 0;
    return code >= 65535.0 ? 65535 : static_cast<uint16_t>(code);
}

// The request has a fixed size of 64 bytes: shorter text is padded with zeros and longer text is
// cut. The limit counts UTF-8 bytes, not characters.
void CkymMU5Device::SendText(int index, const wxString& text)
{
    std::array<uint8_t, 64> block{};
    const wxScopedCharBuffer utf8 = text.utf8_str();
    std::memcpy(block.data(), utf8.data(), std::min<size_t>(utf8.length(), block.size()));
    Write(REQ_TEXT, 0, static_cast<uint16_t>(index), 64, block.data());
}

// The count is rounded up and each block is sent in full, so data must be readable up to the next
// multiple of BLOCK_BYTES. Callers therefore pass zero-padded buffers.
int CkymMU5Device::WriteBlocks(uint32_t bytes, const uint8_t* data, int pauseMs)
{
    WaitWhilePending(2, 1);
    const uint32_t blocks = (bytes + BLOCK_BYTES - 1) / BLOCK_BYTES;
    for (uint32_t k = 0; k < blocks; ++k)
    {
        // While recording the reader sends the block: a block it could not send is
        // refused too, before anything closes or starts the table.
        if (!m_usb.UsbDataWritePipeSent(BLOCK_BYTES, data + static_cast<size_t>(k) * BLOCK_BYTES))
            return vgf::ERR_STIM_BLOCK_WRITE;
        WaitMs(pauseMs);
    }
    WaitWhilePending(1, 1);
    return 0;
}

// Sends the first bytes of an output's table. The announce names the exact byte count, while the
// blocks carry the padded total, which may be larger. The buffer is shared by all table and
// simulator downloads and only ever grows here.
int CkymMU5Device::DownloadTable(int output, int announceIndex, uint32_t bytes, int blocks, int pauseMs,
                                 int announceWaitMs)
{
    // The table's bytes, zero-padded to whole blocks.
    const size_t total = static_cast<size_t>(blocks) * BLOCK_BYTES;
    if (m_send_buffer.size() < total)
        m_send_buffer.resize(total);
    // Clears what an earlier, longer download left in the buffer; otherwise it would go out as
    // padding behind this table.
    std::fill(m_send_buffer.begin(), m_send_buffer.begin() + static_cast<std::ptrdiff_t>(total), 0);
    // Three limits apply: the bytes asked for, the room in the blocks and the size of the table
    // itself, so neither the read nor the write below leaves its array.
    const size_t copy = std::min<size_t>(std::min<size_t>(bytes, total), TABLE_ENTRIES * 4);
    const auto& table = m_output_points[static_cast<size_t>(output)];
    for (size_t i = 0; i < copy / 4; ++i)
        Mu5Store32(&m_send_buffer[4 * i], table[i]);
    std::array<uint8_t, 8> announce{};
    Mu5Store32(announce.data(), bytes);
    // The request value counts entries, not bytes: 300 entries are announced as 300 here and as
    // 1200 in the data.
    const uint16_t value = static_cast<uint16_t>(std::min<uint32_t>(bytes / 4, 0xFFFF));
    const int result = SendAnnouncedBlocks(value, announceIndex, announce, static_cast<uint32_t>(total),
                                           m_send_buffer.data(), pauseMs, announceWaitMs);
    if (result != vgf::RESULT_OK)
        Log(wxString::Format(wxS("CkymMU5Device::DownloadTable: output %d: table refused\n"), output));
    return result;
}

// Announce and done carry the same value, index and 8 bytes, and the blocks go between them. The
// first refusal ends the sequence with an error, so a caller may start the output only on
// RESULT_OK.
int CkymMU5Device::SendAnnouncedBlocks(uint16_t value, int announceIndex, const std::array<uint8_t, 8>& announce,
                                       uint32_t total, const uint8_t* data, int pauseMs, int announceWaitMs)
{
    if (!Write(REQ_ANNOUNCE, value, static_cast<uint16_t>(announceIndex), 8, announce.data()))
        return vgf::ERR_STIM_BLOCK_WRITE;
    WaitMs(announceWaitMs);
    // A download the recorder refused part of is not closed: "done" would have it
    // run what arrived, and the caller does not start it.
    const int result = WriteBlocks(total, data, pauseMs);
    if (result != vgf::RESULT_OK)
        return result;
    if (!Write(REQ_DONE, value, static_cast<uint16_t>(announceIndex), 8, announce.data()))
        return vgf::ERR_STIM_BLOCK_WRITE;
    return vgf::RESULT_OK;
}

// Sends one output's programme. S1 and S2 are handled here and the other outputs by their own
// methods. Off, analog, differential and constant need no table and return after one or two
// requests; the remaining modes build header and table. With force the table goes out even if
// nothing changed, and with start the output is started once the programme is in place.
int CkymMU5Device::SendDacParameters(int output, bool force, bool start)
{
    switch (output)
    {
    case OUTPUT_HVS: return SendHvsParameters(force, start);
    case OUTPUT_DIO: return SendDOUTParameters(force, start);
    case OUTPUT_SIM: return SendECGSimParameters(force);
    case OUTPUT_AUDIO: return SendAudioParameters(force);
    case OUTPUT_S1:
    case OUTPUT_S2: break;
    default: return 0;
    }
    const int n = output;
    CDacChannelSettings s = CurrentSettings(n);
    SendText(n, (n == 0 ? wxS("S1:") : wxS("S2:")) + s.GetDescription());
    WaitMs(10);
    const uint16_t index = static_cast<uint16_t>(n);
    auto code = [&](double level) { return DacCode(n, s, level); };
    switch (s.m_mode)
    {
    case CDacChannelSettings::MODE_OFF:
        WriteByte(REQ_OUTPUT_KIND, 0, index, MU5_KIND_OFF);
        // Keeping the off settings makes the next table mode compare against them rather than
        // against the table sent before.
        m_output_settings[static_cast<size_t>(n)] = s;
        return 0;
    case MU5_MODE_ANALOG:
    case MU5_MODE_ANALOG_TTL:
    {
        const uint16_t hold = code(s.m_holding_level);
        // The source channel goes in the high byte and the output in the low one: source 2 for
        // output 1 gives 0x0201, and with the 0x80 flag 0x0281. The hold value tested is a DAC
        // code, so it is 0 only at the bottom of the range, not at level zero.
        uint16_t route = static_cast<uint16_t>(s.m_source_channel * 256 + n);
        if (s.m_source_channel > 1 || hold != 0)
            route |= 0x80;
        WriteByte(REQ_ROUTE, hold, route, 0);
        WriteByte(REQ_OUTPUT_KIND, static_cast<uint16_t>(s.m_gain), index,
                  s.m_mode == MU5_MODE_ANALOG ? MU5_KIND_ANALOG : MU5_KIND_ANALOG_TTL);
        return 0;
    }
    case MU5_MODE_DIFFERENTIAL: WriteByte(REQ_OUTPUT_KIND, 0x7FFF, index, MU5_KIND_DIFFERENTIAL); return 0;
    case CDacChannelSettings::MODE_CONSTANT: WriteByte(REQ_OUTPUT_KIND, code(s.m_amplitude), index, MU5_KIND_CONSTANT); return 0;
    default: break;
    }
    bool amplitudeChanged = false;
    // Zero means the settings equal those of the last accepted download, so the table in the
    // device still fits and at most a start is needed.
    if (!force && m_output_settings[static_cast<size_t>(n)].Compare(s, amplitudeChanged) == 0)
    {
        if (start)
            WriteByte(REQ_OUTPUT_START, 0, static_cast<uint16_t>(1u << n), 0);
        return 0;
    }
    if ((s.m_mode == MU5_MODE_SINE || s.m_mode == MU5_MODE_SQUARE) && !(s.m_frequency > 0.0f))
    {
        // A wave without a frequency has no period: the output is switched off
        // rather than given a table built from a division by zero.
        Log(wxS("CkymMU5Device::SendDacParameters: wave without a frequency, output off\n"));
        WriteByte(REQ_OUTPUT_KIND, 0, index, MU5_KIND_OFF);
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    // The table kind is selected before the download and again after it, the second time with the
    // entry count as the value.
    WriteByte(REQ_OUTPUT_KIND, 0x8000, index, MU5_KIND_TABLE);
    if (s.m_delay < 0.0f)
        s.m_delay = 0.0f;
    double dt = TimeStep(s);
    auto& header = m_output_headers[static_cast<size_t>(n)];
    header.fill(0);
    // Reads dt by reference, so calling it again after the sine branch has changed dt gives the
    // delay in the new steps. The delay is at least one step.
    auto delaySteps = [&] { return static_cast<uint32_t>(std::max(CountSteps(s.m_delay, dt), 1)); };
    // The header holds, in order, the delay in steps, the delay level, the entry count, the
    // repetitions, the unit scale and the holding level. The entry count in slot 2 is known only
    // after the table is built, and some modes replace slots 0, 3 and 4 further down.
    header[0] = delaySteps();
    header[1] = code(s.m_delay_level);
    header[3] = static_cast<uint32_t>(s.m_repetitions);
    header[4] = static_cast<uint32_t>(std::max(static_cast<int>(s.GetUnitScale()), 0));
    header[5] = code(s.m_holding_level);
    // The device's segment memory sets the limit, but never above the size of the local table.
    const int limit = std::clamp(static_cast<int>(s.m_capabilities.segmentMemory), 0, TABLE_ENTRIES);
    auto& table = m_output_points[static_cast<size_t>(n)];
    int entries = 0;
    auto push = [&](uint16_t level, uint32_t count) {
        if (entries < TABLE_ENTRIES)
            table[static_cast<size_t>(entries++)] = Mu5Entry(level, count);
    };
    const uint32_t w = static_cast<uint16_t>(CountSteps(s.m_pulse_width, dt));
    const uint32_t o = static_cast<uint16_t>(CountSteps(s.m_off_time, dt));
    // A bipolar pulse shares its width between two opposite halves, so a width of 50 steps becomes
    // 25 and 25. The second half converts the negated level afresh, since negating a DAC code
    // would not mirror it around zero.
    auto pulse = [&](double amplitude, bool bipolar) {
        if (bipolar)
        {
            push(code(amplitude), w >> 1);
            push(code(-amplitude), w >> 1);
        }
        else
            push(code(amplitude), w);
    };
    // Keeps entries free so that a pulse is not cut in half. With a limit of 100, room(3) lets a
    // round begin at 96 entries at the latest; two halves and an off time bring it to 99, which
    // leaves one for the rest. room(2) lets a round of three entries end exactly at the limit.
    auto room = [&](int spare) { return entries < limit - spare; };
    // Sine and square clear this flag: a rest behind the period would break the wave each time the
    // table repeats.
    bool rest = true;
    if (s.m_mode == MU5_MODE_SINE)
    {
        // The points of one period at 0.1 ms each: 50 Hz gives 200.
        int p = static_cast<int>(10000.0 / s.m_frequency);
        int k = 1;
        if (p > limit && limit > 0)
        {
            // A period too long for the table is thinned out, with each point held for k time-base
            // steps. At 1 Hz and a limit of 4096, 10000 points give k = 3 and p = 3333. The added
            // 1 makes sure that p ends within the limit.
            k = p / limit + 1;
            p /= k;
        }
        header[4] = static_cast<uint32_t>(k);
        dt = k * s.m_capabilities.timeBase;
        if (!(dt > 0.0))
            dt = TimeStep(s);
        // The delay was first counted in the old step length and must be counted again now that dt
        // has changed.
        header[0] = delaySteps();
        // One entry per point, one step long. m_stop_amplitude serves as the offset the wave
        // swings around, and dividing by the shortened p keeps the table at one full period.
        for (int i = 0; i < p && i < limit; ++i)
            push(code(s.m_amplitude * std::sin(2.0 * std::numbers::pi * i / p) + s.m_stop_amplitude), 1);
        header[3] = 0;
        rest = false;
    }
    else if (s.m_mode == MU5_MODE_SQUARE)
    {
        // Each half period is one entry, so it must fit 16 bits and must not be empty. At 50 Hz
        // and 0.1 ms steps a half is about 100 steps.
        const uint32_t h = static_cast<uint32_t>(std::clamp(CountSteps(0.5 / s.m_frequency, dt), 1, 0xFFFF));
        push(code(s.m_stop_amplitude + s.m_amplitude), h);
        push(code(s.m_stop_amplitude - s.m_amplitude), h);
        header[3] = 0;
        rest = false;
    }
    else if (s.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
    {
        // However many points a settings file brought, the table holds at most its entries.
        const size_t pairs = s.m_custom_points.size() / 2;
        // The points are stored as time in seconds followed by level; a single number left over at
        // the end is ignored.
        for (size_t i = 0; i < pairs && entries < limit; ++i)
            push(code(s.m_custom_points[2 * i + 1]),
                 static_cast<uint16_t>(CountSteps(s.m_custom_points[2 * i], dt)));
    }
    else if (s.m_mode == MU5_MODE_BURST)
    {
        // From the second train on, the off time grows by m_extra_interval2, given in
        // milliseconds, and as the duration is fixed the pulses get fewer. With 100 ms duration, 2
        // ms width, 10 ms off time and 5 ms extra, the first train has 100 / 12 = 8 pulses and the
        // second 100 / 17 = 5.
        double off = s.m_off_time;
        for (int t = 0; t < s.m_train_count; ++t)
        {
            if (t > 0)
                off += s.m_extra_interval2 / 1000.0;
            const double period = off + s.m_pulse_width;
            // A period of zero gives no pulses instead of a division by zero, and the cap keeps
            // the quotient within an int before the cast.
            const int count = period > 0.0 ? static_cast<int>(std::min(s.m_duration / period, 1e9)) : 0;
            const uint32_t ot = static_cast<uint16_t>(CountSteps(off, dt));
            for (int i = 0; i < count && room(3); ++i)
            {
                push(code(s.m_amplitude), w);
                push(code(s.m_time_off_level), ot);
            }
        }
    }
    else
    {
        // Declared outside the loop because the S2 and S3 pulses below reuse the amplitude of the
        // last step. Amplitude 1 with an increment of 0.5 over three steps gives 1, 1.5 and 2, and
        // the extra pulses then use 2.
        double amplitude = s.m_amplitude;
        for (int k = 0; k < s.m_step_count && room(3); ++k)
        {
            amplitude = s.m_amplitude + k * static_cast<double>(s.m_step_increment);
            pulse(amplitude, s.m_bipolar);
            if (o != 0)
                push(code(s.m_time_off_level), o);
        }
        if (s.m_mode == CDacChannelSettings::MODE_S1_S2_S3)
        {
            header[3] = 1;
            // Adds pulses that each follow a pause of the given interval. When an off time is set,
            // the S1 loop ends with it, and dropLast removes it so that the S2 interval replaces
            // it rather than adding to it. After S2 the table ends with a pulse, so S3 has nothing
            // to remove. The early return comes first, so an unused group leaves the table
            // untouched.
            auto extra = [&](float intervalMs, int count, bool dropLast) {
                if (!(intervalMs > 0.0f) || count <= 0 || !room(2))
                    return;
                const uint32_t interval = static_cast<uint16_t>(CountSteps(intervalMs * 0.001, dt));
                if (dropLast && entries > 0)
                    --entries;
                for (int i = 0; i < count && room(2); ++i)
                {
                    push(code(s.m_time_off_level), interval);
                    pulse(amplitude, s.m_bipolar);
                }
            };
            extra(s.m_extra_interval1, s.m_s2_pulse_count, true);
            extra(s.m_extra_interval2, s.m_s3_pulse_count, false);
        }
    }
    if (rest)
    {
        // One entry holds at most 65535 steps, so a longer rest takes several: 150000 steps become
        // 65535, 65535 and 18930. If the table fills up first, the remainder is dropped.
        int64_t r = CountSteps(s.m_inter_train, dt);
        const uint16_t hold = code(s.m_holding_level);
        while (r > 65535 && entries < limit)
        {
            push(hold, 65535);
            r -= 65535;
        }
        if (r > 0 && r < 65536 && entries < limit)
            push(hold, static_cast<uint32_t>(r));
    }
    header[2] = static_cast<uint32_t>(entries);
    m_output_entries[static_cast<size_t>(n)] = entries;

    WaitWhilePending(2, 1);
    std::array<uint8_t, 64> headerBytes{};
    for (size_t k = 0; k < header.size(); ++k)
        Mu5Store32(&headerBytes[4 * k], header[k]);
    Write(REQ_OUTPUT_HEADER, 0, index, 64, headerBytes.data());
    const uint32_t bytes = static_cast<uint32_t>(4 * entries);
    // The block count is the whole blocks plus one, so even an empty table sends one block of
    // zeros. The index carries the output in its high byte, as the fixed 0x201 to 0x501 of the
    // other downloads do.
    if (const int sent = DownloadTable(n, (n << 8) + 1, bytes, static_cast<int>(bytes / BLOCK_BYTES) + 1, 2, 10);
        sent != vgf::RESULT_OK)
    {
        // Not kept as sent: the next send downloads the table again.
        m_output_settings[static_cast<size_t>(n)] = CDacChannelSettings();
        return sent;
    }
    WaitMs(5);
    WriteByte(REQ_OUTPUT_KIND, static_cast<uint16_t>(entries), index, MU5_KIND_TABLE);
    // Stored only after the download was accepted, so a later Compare is made against what the
    // device really holds.
    m_output_settings[static_cast<size_t>(n)] = s;
    if (start)
    {
        WaitMs(5);
        WriteByte(REQ_OUTPUT_START, 0, static_cast<uint16_t>(1u << n), 0);
    }
    return 0;
}

// Bit 15 is the sign, bit 14 selects the large range and the low 12 bits are the value. Magnitudes
// up to 10 are scaled to 4096 per 11.3, larger ones to 4096 per 102. So 5 gives 1812, or 0x0714,
// and -50 gives 2008 with both flags, or 0xC7D8.
uint16_t CkymMU5Device::HvsAmplitudeWord(double amplitude)
{
    const double a = std::fabs(amplitude);
    uint32_t word = 0;
    if (a > std::min(10.0, 11.3 - 0.5))
        word = static_cast<uint32_t>(std::lround(a * 4096.0 / 102.0)) | 0x4000u;
    else
        word = static_cast<uint32_t>(std::lround(a * 4096.0 / 11.3));
    // Full scale would round to 4096 and spill into bit 12: 102 is held at 4095. The range bit is
    // set aside first so that the limit does not remove it.
    word = (word & 0x4000u) | std::min<uint32_t>(word & 0x3FFFu, 0x0FFF);
    if (amplitude < 0.0)
        word |= 0x8000u;
    return static_cast<uint16_t>(word);
}

// Appends one pulse and moves index on; words past the end of the table are dropped. Bit 31 marks
// a pulse, bit 30 its positive polarity, and the low 30 bits are its length; a pause has both top
// bits clear. A positive bipolar pulse of 10 steps with a gap of 2 becomes 0xC0000005, 2,
// 0x80000005. The size of the amplitude is not in these words but in the header.
void CkymMU5Device::AppendHvsPulseWords(int& index, const CDacChannelSettings& settings, uint32_t code, uint32_t gap)
{
    auto& table = m_output_points[OUTPUT_HVS];
    auto put = [&](uint32_t word) {
        if (index >= 0 && index < TABLE_ENTRIES)
            table[static_cast<size_t>(index++)] = word;
    };
    const uint32_t positive = 0xC0000000u;
    const uint32_t negative = 0x80000000u;
    const bool up = settings.m_amplitude >= 0.0f;
    if (!settings.m_bipolar)
    {
        put((code & 0x3FFFFFFFu) | (up ? positive : negative));
        return;
    }
    const uint32_t half = (code >> 1) & 0x3FFFFFFFu;
    put(half | (up ? positive : negative));
    if (gap != 0)
        put(gap & 0x3FFFFFFFu);
    put(half | (up ? negative : positive));
}

// Rebuilds table and header on each changed or forced send, then decides how much must travel: an
// amplitude change alone can go without the table. The header is kept in m_hvs_header between
// calls, so switching off changes only the amplitude and the byte at 11 and leaves the rest as
// last set.
int CkymMU5Device::SendHvsParameters(bool force, bool start)
{
    CDacChannelSettings s = CurrentSettings(OUTPUT_HVS);
    if (force)
        SendText(OUTPUT_HVS, wxS("HVS:") + s.GetDescription());
    WaitMs(10);
    auto headerBytes = [this] {
        std::array<uint8_t, 64> bytes{};
        std::copy(m_hvs_header.begin(), m_hvs_header.end(), bytes.begin());
        return bytes;
    };
    if (s.m_mode == CDacChannelSettings::MODE_OFF)
    {
        Mu5Store16(&m_hvs_header[8], 0);
        m_hvs_header[11] = 0;
        if (force || F() < 9)
        {
            const auto bytes = headerBytes();
            Write(REQ_OUTPUT_HEADER, 20, OUTPUT_HVS, 64, bytes.data());
            WaitMs(10);
        }
        WriteByte(REQ_OUTPUT_KIND, 0, OUTPUT_HVS, MU5_KIND_OFF);
        m_output_settings[OUTPUT_HVS] = s;
        return 0;
    }
    bool amplitudeChanged = false;
    // Compared before the delay is corrected and the header rewritten, so that an unchanged
    // programme leaves the kept header as it is.
    const uint32_t diff = m_output_settings[OUTPUT_HVS].Compare(s, amplitudeChanged);
    if (!force && diff == 0)
    {
        if (start)
            WriteByte(REQ_OUTPUT_START, 0, 1u << OUTPUT_HVS, 0);
        return 0;
    }
    const bool onlyAmplitude = diff == MU5_AMPLITUDE_BIT;
    if (s.m_delay < 0.0f)
        s.m_delay = 0.0f;
    const double dt = TimeStep(s);
    Mu5Store16(&m_hvs_header[14], 113);
    Mu5Store16(&m_hvs_header[16], 1020);
    Mu5Store16(&m_hvs_header[8], HvsAmplitudeWord(s.m_amplitude));
    Mu5Store16(&m_hvs_header[4], 1);
    m_hvs_header[11] = 1;
    // The unit scale is sent in tenths in a single byte: 1.5 becomes 15, and anything from 25.5 up
    // stays at 255.
    m_hvs_header[10] = static_cast<uint8_t>(std::clamp(static_cast<int>(s.GetUnitScale() * 10.0), 0, 255));
    Mu5Store32(&m_hvs_header[0], static_cast<uint32_t>(std::max(CountSteps(s.m_delay, dt), 1)));
    m_hvs_header[12] = 37;
    m_hvs_header[13] = 37;
    m_hvs_header[18] = 0;
    m_hvs_header[19] = 0;
    int steps = s.m_step_count;
    int repeat = s.m_repetitions;
    // With zero steps the loop below would write no pulse at all. These two modes put a single
    // pulse into the table and send 0 as the repeat count.
    if ((s.m_mode == CDacChannelSettings::MODE_HV_TRAIN || s.m_mode == CDacChannelSettings::MODE_HV_TISSUE) &&
        steps == 0)
    {
        repeat = 0;
        steps = 1;
    }
    const int limit = std::clamp(static_cast<int>(s.m_capabilities.segmentMemory), 0, TABLE_ENTRIES);
    auto& table = m_output_points[OUTPUT_HVS];
    int words = 0;
    // The mask clears the two top bits, without which a long pause would read as a pulse. A pause
    // of zero steps takes up no word.
    auto pause = [&](uint32_t count) {
        if (count != 0 && words < TABLE_ENTRIES)
            table[static_cast<size_t>(words++)] = count & 0x3FFFFFFFu;
    };
    const uint32_t w = static_cast<uint16_t>(CountSteps(s.m_pulse_width, dt));
    const uint32_t o = static_cast<uint16_t>(CountSteps(s.m_off_time, dt));
    if (s.m_mode == MU5_MODE_BURST)
    {
        // Same train arithmetic as for S1 and S2: the off time grows from train to train and the
        // pulse count follows from the fixed duration.
        double off = s.m_off_time;
        for (int t = 0; t < s.m_train_count; ++t)
        {
            if (t > 0)
                off += s.m_extra_interval2 / 1000.0;
            const double period = off + s.m_pulse_width;
            const int count = period > 0.0 ? static_cast<int>(std::min(s.m_duration / period, 1e9)) : 0;
            const uint32_t ot = static_cast<uint16_t>(CountSteps(off, dt));
            for (int i = 0; i < count && words < limit - 3; ++i)
            {
                AppendHvsPulseWords(words, s, w, 0);
                pause(ot);
            }
        }
    }
    else if (s.m_mode == CDacChannelSettings::MODE_S1_S2_S3)
    {
        for (int k = 0; k < steps && words < limit - 3; ++k)
        {
            AppendHvsPulseWords(words, s, w, 0);
            pause(o);
        }
        // As with S1 and S2, this mode ignores the repetitions setting and sends a count of 1.
        repeat = 1;
        auto extra = [&](float intervalMs, int count, bool dropLast) {
            if (!(intervalMs > 0.0f) || count <= 0 || words >= limit - 2)
                return;
            const uint32_t interval = static_cast<uint16_t>(CountSteps(intervalMs * 0.001, dt));
            // Takes away the off time written last, when there is one, so that the S2 interval
            // stands in its place.
            if (dropLast && words > 0)
                --words;
            for (int i = 0; i < count && words < limit - 2; ++i)
            {
                pause(interval);
                AppendHvsPulseWords(words, s, w, 0);
            }
        };
        extra(s.m_extra_interval1, s.m_s2_pulse_count, true);
        extra(s.m_extra_interval2, s.m_s3_pulse_count, false);
    }
    else
    {
        // Here m_extra_interval2 is the gap between the halves of a bipolar pulse. It is in
        // milliseconds, so the step length is scaled to milliseconds too. With the gap a round
        // takes up to four words, which the limit - 3 test still lets fit.
        const uint32_t g = static_cast<uint32_t>(CountSteps(s.m_extra_interval2, dt * 1000.0));
        for (int k = 0; k < steps && words < limit - 3; ++k)
        {
            AppendHvsPulseWords(words, s, w, g);
            pause(o);
        }
    }
    // Pause words are wider than the 16-bit counts of S1 and S2, so a rest is split only above
    // 0x0FFFFFFF steps, which stays clear of the two marker bits.
    int64_t r = CountSteps(s.m_inter_train, dt);
    while (r > 0 && words < limit)
    {
        const int64_t part = std::min<int64_t>(r, 0x0FFFFFFF);
        pause(static_cast<uint32_t>(part));
        r -= part;
    }
    // Repeat and word counts go in last, since the mode decides the first and the finished table
    // the second.
    Mu5Store16(&m_hvs_header[6], static_cast<uint32_t>(repeat));
    Mu5Store16(&m_hvs_header[4], static_cast<uint32_t>(words));
    m_output_entries[OUTPUT_HVS] = words;
    // The download is skipped only if nothing but the amplitude changed, the send is not forced
    // and HvsFirmware() is at least 2. In every other case the table goes out before the header
    // that describes it.
    if (!(onlyAmplitude && !force && HvsFirmware() >= 2))
    {
        WaitWhilePending(2, 1);
        const uint32_t bytes = static_cast<uint32_t>(4 * words);
        std::array<uint8_t, 8> announce{};
        Mu5Store32(announce.data(), bytes);
        const int blocks = static_cast<int>((bytes + BLOCK_BYTES - 1) / BLOCK_BYTES);
        // The announce names the words, as the header does.
        if (const int sent = DownloadTable(OUTPUT_HVS, 0x201, bytes, blocks, 20, 10); sent != vgf::RESULT_OK)
        {
            m_output_settings[OUTPUT_HVS] = CDacChannelSettings();
            return sent;
        }
        WaitMs(1);
    }
    // The amplitude word alone can travel as the value of the kind request; otherwise the whole
    // header is written.
    if (onlyAmplitude && !force && F() > 8)
        WriteByte(REQ_OUTPUT_KIND, Mu5Get16Hvs(), OUTPUT_HVS, MU5_KIND_TABLE);
    else
    {
        const auto bytes = headerBytes();
        Write(REQ_OUTPUT_HEADER, 20, OUTPUT_HVS, 64, bytes.data());
    }
    WaitMs(10);
    m_output_settings[OUTPUT_HVS] = s;
    if (start && F() < 9)
        WriteByte(REQ_OUTPUT_START, 0, 1u << OUTPUT_HVS, 0);
    return 0;
}

// Reads back the amplitude word that Mu5Store16 put into the header, low byte first.
uint16_t CkymMU5Device::Mu5Get16Hvs() const
{
    return static_cast<uint16_t>(m_hvs_header[8] | (m_hvs_header[9] << 8));
}

// Builds and downloads the digital port's table on each call, with no comparison against the last
// one. Levels are plain port values of one byte, not DAC codes. Constant, unless forced, and off
// need only a single request.
int CkymMU5Device::SendDOUTParameters(bool force, bool start)
{
    CDacChannelSettings s = CurrentSettings(OUTPUT_DIO);
    if (!force && s.m_mode == CDacChannelSettings::MODE_CONSTANT)
    {
        WriteByte(REQ_OUTPUT_KIND, static_cast<uint16_t>(std::clamp(static_cast<int>(s.m_amplitude), 0, 0xFFFF)),
                  OUTPUT_DIO, MU5_KIND_CONSTANT);
        return 0;
    }
    if (s.m_mode == CDacChannelSettings::MODE_OFF)
    {
        WriteByte(REQ_OUTPUT_KIND, static_cast<uint16_t>(std::clamp(static_cast<int>(s.m_amplitude), 0, 0xFFFF)),
                  OUTPUT_DIO, MU5_KIND_OFF);
        return 0;
    }
    const double dt = TimeStep(s);
    auto& table = m_output_points[OUTPUT_DIO];
    int entries = 0;
    if (s.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
    {
        // Same layout of time and level pairs as for S1 and S2, but the level becomes a byte and
        // the limit is the table size, not the segment memory.
        const size_t pairs = s.m_custom_points.size() / 2;
        for (size_t i = 0; i < pairs && entries < TABLE_ENTRIES; ++i)
            table[static_cast<size_t>(entries++)] =
                Mu5Entry(Mu5Byte(s.m_custom_points[2 * i + 1]), static_cast<uint16_t>(CountSteps(s.m_custom_points[2 * i], dt)));
    }
    int64_t r = CountSteps(s.m_inter_train, dt);
    const uint16_t hold = Mu5Byte(s.m_holding_level);
    // The rest is split into entries of at most 65535 steps, as for S1 and S2, and holds the port
    // at the holding level.
    while (r > 65535 && entries < TABLE_ENTRIES)
    {
        table[static_cast<size_t>(entries++)] = Mu5Entry(hold, 65535);
        r -= 65535;
    }
    if (r > 0 && r < 65536 && entries < TABLE_ENTRIES)
        table[static_cast<size_t>(entries++)] = Mu5Entry(hold, static_cast<uint32_t>(r));
    m_output_entries[OUTPUT_DIO] = entries;
    m_dout_header.fill(0);
    // This header mixes sizes: a 32-bit delay of at least one step at offset 0, then 16-bit fields
    // for the delay level, entry count, repetitions, holding level and unit scale, and one byte at
    // 14 that is 4 for a custom table and 0 otherwise.
    Mu5Store32(&m_dout_header[0], static_cast<uint32_t>(std::max(CountSteps(std::max(s.m_delay, 0.0f), dt), 1)));
    Mu5Store16(&m_dout_header[4], Mu5Byte(s.m_delay_level));
    Mu5Store16(&m_dout_header[6], static_cast<uint32_t>(entries));
    Mu5Store16(&m_dout_header[8], static_cast<uint32_t>(s.m_repetitions));
    Mu5Store16(&m_dout_header[10], hold);
    Mu5Store16(&m_dout_header[12], static_cast<uint32_t>(std::max(static_cast<int>(s.GetUnitScale()), 0)));
    m_dout_header[14] = s.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE ? 4 : 0;
    if (s.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
        WriteByte(REQ_OUTPUT_KIND, static_cast<uint16_t>(entries), OUTPUT_DIO, MU5_KIND_TABLE);
    Write(REQ_OUTPUT_HEADER, 0, OUTPUT_DIO, 16, m_dout_header.data());
    WaitMs(10);
    WaitWhilePending(2, 1);
    const uint32_t bytes = static_cast<uint32_t>(4 * entries);
    // At least one block is sent and at most 8192 bytes, which is room for 2048 entries.
    const int blocks = std::min(static_cast<int>(bytes / BLOCK_BYTES) + 1, 8192 / BLOCK_BYTES);
    if (const int sent = DownloadTable(OUTPUT_DIO, 0x301, bytes, blocks, 20, 10); sent != vgf::RESULT_OK)
        return sent;
    if (start)
        WriteByte(REQ_OUTPUT_START, 0, 1u << OUTPUT_DIO, 0);
    return 0;
}

// Sends a segment of a simulation file and then starts it. In any mode but the simulator's it only
// stops the output. The file is read and sent when its name differs from the last one or when
// forced; otherwise the segment already in the device is started again.
int CkymMU5Device::SendECGSimParameters(bool force)
{
    CDacChannelSettings s = CurrentSettings(OUTPUT_SIM);
    if (s.m_mode != MU5_MODE_SIMULATOR)
    {
        WriteByte(REQ_OUTPUT_STOP, 0, 1u << OUTPUT_SIM, 0);
        return 0;
    }
    if (force || s.m_file_name != m_last_simulation_file)
    {
        SimulationFile file;
        const int32_t header = file.Read(s.m_file_name);
        m_last_simulation_file = s.m_file_name;
        const int64_t count = static_cast<int64_t>(file.GetSamples().size());
        if (header == SimulationFile::READ_FAILED || count == 0)
            Log(wxS("CkymMU5Device::SendECGSimParameters: no samples in ") + s.m_file_name + wxS("\n"));
        else
        {
            // Only the samples that were read count, whatever the header claims.
            const double rate = file.GetRate();
            auto samplesIn = [rate](double seconds) {
                // The small factor keeps the cast from losing a sample to rounding: 100 samples
                // per second times 0.29 s comes out just below 29 and would be cut to 28. The cap
                // keeps the product within 64 bits.
                const double n = rate * seconds * (1.0 + 1e-6);
                return n > 0.0 ? static_cast<int64_t>(std::min(n, 1e15)) : int64_t{0};
            };
            // In this mode m_delay is the starting point in the file and m_pulse_width the length,
            // both in seconds. With 2000 samples at 1000 per second, a delay of 0.5 and a width of
            // 2, first is 500, end is limited to 2000 and 1500 samples are sent.
            const int64_t first = std::clamp<int64_t>(samplesIn(s.m_delay), 0, count);
            const int64_t end = std::clamp<int64_t>(samplesIn(s.m_pulse_width) + first, 0, count);
            int64_t c = end - first;
            if (c > MAX_SIMULATION_SAMPLES)
            {
                // The announce carries the byte count in 16 bits: a longer
                // segment is shortened rather than announced wrongly.
                Log(wxS("CkymMU5Device::SendECGSimParameters: segment shortened to 16383 samples\n"));
                c = MAX_SIMULATION_SAMPLES;
            }
            if (c > 0)
            {
                // Four bytes per sample: 16383 samples make 65532 bytes, which fits the 16-bit
                // request value, while one more would need 65536. The announce holds the byte
                // count followed by the sample count.
                const uint32_t b = static_cast<uint32_t>(4 * c);
                std::array<uint8_t, 8> announce{};
                Mu5Store32(announce.data(), b);
                Mu5Store32(announce.data() + 4, static_cast<uint32_t>(c));
                const size_t total = (b + BLOCK_BYTES - 1) / BLOCK_BYTES * BLOCK_BYTES;
                if (m_send_buffer.size() < total)
                    m_send_buffer.resize(total);
                std::fill(m_send_buffer.begin(), m_send_buffer.begin() + static_cast<std::ptrdiff_t>(total), 0);
                for (int64_t i = 0; i < c; ++i)
                    Mu5Store32(&m_send_buffer[static_cast<size_t>(4 * i)],
                               static_cast<uint32_t>(file.GetSamples()[static_cast<size_t>(first + i)]));
                // A refused segment is not started.
                if (const int sent = SendAnnouncedBlocks(static_cast<uint16_t>(b), 0x401, announce,
                                                         static_cast<uint32_t>(total), m_send_buffer.data(), 20, 20);
                    sent != vgf::RESULT_OK)
                    return sent;
                WaitMs(10);
            }
        }
    }
    WriteByte(REQ_SIM_START, static_cast<uint16_t>(s.m_repetitions), 1, 0);
    return 0;
}

// Sets the audio output to analog, off or tones. Tones are described by a 16-byte-style block sent
// as header, and only those that do not divide 48000 evenly, or lie above 4800 Hz, also need a
// downloaded sine period.
int CkymMU5Device::SendAudioParameters(bool force)
{
    CDacChannelSettings s = CurrentSettings(OUTPUT_AUDIO);
    if (s.m_mode == MU5_MODE_ANALOG)
    {
        if (F() >= 17)
        {
            WriteByte(REQ_ROUTE, 0, static_cast<uint16_t>((s.m_source_channel * 256 + OUTPUT_AUDIO) | 0x80), 0);
            WaitMs(2);
        }
        WriteByte(REQ_OUTPUT_KIND, static_cast<uint16_t>(s.m_gain), OUTPUT_AUDIO, MU5_KIND_ANALOG);
        return 0;
    }
    if (s.m_mode != MU5_MODE_AUDIO)
    {
        WriteByte(REQ_OUTPUT_KIND, static_cast<uint16_t>(s.m_gain), OUTPUT_AUDIO, MU5_KIND_OFF);
        return 0;
    }
    if (s.m_amplitude > 64.0f)
        s.m_amplitude = 0.0f;
    if (s.m_stop_amplitude > 64.0f)
        s.m_stop_amplitude = 0.0f;
    // Tones come in steps of 100 Hz; below the first step there is no tone
    // period, so such a setting plays the lowest tone, 100 Hz.
    int f = static_cast<int>(s.m_frequency) / 100 * 100;
    if (f < 100)
        f = 100;
    // The rounded frequency goes back into the copy, so Compare sees the tone that is played: 710
    // and 790 Hz both become 700 and count as the same.
    s.m_frequency = static_cast<float>(f);
    m_audio_block.fill(0);
    // Times are converted from seconds to whole milliseconds. For tones m_time_off_level holds a
    // time as well, not a level.
    Mu5Store16(&m_audio_block[0], static_cast<uint32_t>(std::lround(s.m_delay * 1000.0)));
    Mu5Store16(&m_audio_block[2], static_cast<uint32_t>(s.m_pulse_count));
    Mu5Store16(&m_audio_block[4], static_cast<uint32_t>(std::lround(s.m_pulse_width * 1000.0)));
    Mu5Store16(&m_audio_block[6], static_cast<uint32_t>(std::lround(s.m_time_off_level * 1000.0)));
    Mu5Store16(&m_audio_block[8], static_cast<uint32_t>(s.m_repetitions));
    Mu5Store16(&m_audio_block[10], static_cast<uint32_t>(f));
    // Shifts the setting down by 60 and stores it as a signed byte: 64 becomes 4, 60 becomes 0,
    // and 0 becomes -60, stored as 0xC4.
    m_audio_block[12] = static_cast<uint8_t>(static_cast<int>(s.m_amplitude) - 60);
    m_audio_block[13] = static_cast<uint8_t>(static_cast<int>(s.m_stop_amplitude) - 60);
    // These tones need no table: the frequency is sent in hundreds, so 400 Hz gives 4. 700 Hz does
    // not divide 48000 and takes the other branch, as does 6000 Hz, which divides it but lies
    // above 4800.
    if (f <= 4800 && 48000 % f == 0)
    {
        m_audio_block[14] = 0xFD;
        m_audio_block[15] = static_cast<uint8_t>(f / 100);
    }
    else
    {
        m_audio_block[14] = 0xFC;
        bool amplitudeChanged = false;
        // The byte at 15 is 1 only when a new sine period goes out with this call; for an
        // unchanged tone it stays 0 and nothing is downloaded.
        if (m_output_settings[OUTPUT_AUDIO].Compare(s, amplitudeChanged) != 0)
        {
            m_audio_block[15] = 1;
            // One period at 48000 samples per second, rounded down: 700 Hz gives 68 samples. That
            // is also the longest table, 136 bytes, because each 100 Hz step below 700 divides
            // 48000 and needs none.
            const int samples = 48000 / f;
            m_tone_table.assign(static_cast<size_t>(samples), 0);
            for (int i = 0; i < samples; ++i)
                m_tone_table[static_cast<size_t>(i)] =
                    static_cast<int16_t>(30000.0 * std::sin(2.0 * std::numbers::pi * i / samples));
            std::array<uint8_t, 8> announce{};
            Mu5Store32(announce.data(), static_cast<uint32_t>(2 * samples));
            std::array<uint8_t, BLOCK_BYTES> block{};
            for (int i = 0; i < samples && 2 * i + 1 < BLOCK_BYTES; ++i)
                Mu5Store16(&block[static_cast<size_t>(2 * i)], static_cast<uint16_t>(m_tone_table[static_cast<size_t>(i)]));
            // A refused tone is neither given its header nor kept as sent: the
            // next send downloads it again.
            if (const int sent = SendAnnouncedBlocks(static_cast<uint16_t>(2 * samples), 0x501, announce, BLOCK_BYTES,
                                                     block.data(), 10, 1);
                sent != vgf::RESULT_OK)
                return sent;
            WaitMs(1);
            // Stored only here, so the kept audio settings describe the last downloaded period;
            // tones without a table leave them alone.
            m_output_settings[OUTPUT_AUDIO] = s;
        }
    }
    // Comes after both branches on purpose of order: it replaces the 0xFD or 0xFC they set when a
    // forced send meets an output that is not enabled.
    if (force && (m_output_enable & (1u << OUTPUT_AUDIO)) == 0)
        m_audio_block[14] = 0x9D;
    // Compares the finished bytes rather than the settings, so the header goes out only when it
    // differs from the last one. The flag covers the first send, when there is nothing to compare
    // with.
    if (!m_audio_sent_valid || m_audio_block != m_audio_sent)
    {
        std::array<uint8_t, 64> bytes{};
        std::copy(m_audio_block.begin(), m_audio_block.end(), bytes.begin());
        Write(REQ_OUTPUT_HEADER, 0, OUTPUT_AUDIO, 64, bytes.data());
        WaitMs(1);
        m_audio_sent = m_audio_block;
        m_audio_sent_valid = true;
    }
    return 0;
}

// Each programme is sent with start off, and a single request then starts the outputs together
// instead of one after another as their downloads finish. With force the programmes are only sent,
// not started.
int CkymMU5Device::StartDacs(uint32_t mask, bool, bool force)
{
    if (!m_usb.IsOpen())
        return 0;
    // A refused programme is the result; its output is not started (the others are).
    int result = vgf::RESULT_OK;
    // The mask of programmes that went through, without the digital port: its table is downloaded
    // here but it is not part of the common start.
    const uint32_t started =
        SendOutputProgrammes(mask, std::min<int>(OUTPUTS, static_cast<int>(m_output_channels.size())), result,
                             [&](int n) { return SendDacParameters(n, force, false); }) &
        ~(1u << OUTPUT_DIO);
    if (!force && started != 0)
        WriteByte(REQ_OUTPUT_START, 0, static_cast<uint16_t>(started), 0);
    return result;
}

int CkymMU5Device::StopDacs(uint32_t mask)
{
    if (m_usb.IsOpen() && mask != 0)
        WriteByte(REQ_OUTPUT_STOP, 0, static_cast<uint16_t>(mask), 0);
    return 0;
}

// Unlike its neighbours it returns 1 when the stop was sent and 0 when the device is closed or the
// write failed.
int CkymMU5Device::StopOutputs()
{
    if (!m_usb.IsOpen())
        return 0;
    return WriteByte(REQ_STOP, 0, 0, 0) ? 1 : 0;
}

// The state is remembered before the write, because ChangeOutputCommand passes it on as the
// starting point for the next change.
int CkymMU5Device::SetDigitalOutputs(int bits)
{
    if (!m_usb.IsOpen())
        return vgf::ERR_DEVICE_NOT_OPENED;
    m_digital_output_state = static_cast<uint16_t>(bits);
    return WriteByte(REQ_OUTPUT_KIND, m_digital_output_state, OUTPUT_DIO, MU5_KIND_CONSTANT) ? vgf::RESULT_OK
                                                                                            : vgf::ERR_SENDING_COMMAND;
}

// Red is the lowest byte of colour, then green, then blue. 0x112233 is sent with value 0x0011 for
// blue and index 0x2233 for green and red, and red is repeated as the first byte of the block.
int CkymMU5Device::SetColour(int colour)
{
    if (F() <= 7)
        return vgf::ERR_FUNCTION_NOT_SUPPORTED;
    const int red = colour & 0xFF;
    const int green = (colour >> 8) & 0xFF;
    const int blue = (colour >> 16) & 0xFF;
    std::array<uint8_t, 64> block{};
    block[0] = static_cast<uint8_t>(red);
    block[1] = 1;
    block[2] = 2;
    block[3] = 3;
    block[4] = 4;
    Write(REQ_COLOUR, static_cast<uint16_t>(blue), static_cast<uint16_t>(green * 256 + red), 64, block.data());
    return 0;
}

// Steps the analog outputs first and then writes the digital port, but only if the command yields
// a new state. The result reports the stepping alone, not the port write.
int CkymMU5Device::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    const int stepped = StepOutputs(command, m_output_channels.size());
    uint16_t state = 0;
    if (CClassicProtocol::DigitalOutputState(static_cast<uint32_t>(command.outputValue),
                                             static_cast<uint32_t>(command.keptBits), m_first_digital_output,
                                             m_digital_output_state, state))
    {
        m_digital_output_state = state;
        SetDigitalOutputs(state);
    }
    return stepped;
}

// Applies a turn or press of the front-panel control. In setup byte 2 the low half selects the
// target, in pairs for S1, S2 and HVS with odd for amplitude and even for pulse count, and the
// high half the scale. The turn is counted from 100, so setup 0x23 with a reading of 103 adds 3 *
// 0.1 to the amplitude of S2. Returns 1 if something was turned or pressed.
int CkymMU5Device::ReadStimulatorControls()
{
    RefreshStatus(false);
    const int sel = GetSetupByte(2) & 0x0F;
    const int e = GetSetupByte(2) >> 4;
    if (sel == 0)
        return 0;
    double d = static_cast<int>(m_identity[2]) - 100;
    const bool pressed = (m_identity[0] & 0x40) != 0;
    if (d == 0.0 && !pressed)
        return 0;
    static const double scales[5] = {0.001, 0.01, 0.1, 1, 10};
    // Only five scales exist; a larger selector would read past the array.
    if (e < 0 || e > 4)
        return 0;
    d *= scales[e];
    const int output = sel <= 2 ? OUTPUT_S1 : (sel <= 4 ? OUTPUT_S2 : OUTPUT_HVS);
    if (sel > 6 || output >= static_cast<int>(m_output_channels.size()))
        return 0;
    // A reference this time, not the copy from CurrentSettings: the change must stay in the
    // channel.
    CDacChannelSettings& s = m_output_channels[static_cast<size_t>(output)].GetSettings();
    // Both targets are limited to the channel's capabilities. For the pulse count the change is
    // cut to a whole number, so a turn of 3 at scale 0.1 leaves it as it was.
    if (sel % 2 == 1)
        s.m_amplitude = static_cast<float>(
            std::clamp(s.m_amplitude + d, static_cast<double>(s.m_capabilities.minAmplitude),
                       static_cast<double>(s.m_capabilities.maxAmplitude)));
    else
        s.m_pulse_count = std::clamp(s.m_pulse_count + static_cast<int>(d), 0, s.m_capabilities.maxRepetitions);
    if (d != 0.0)
    {
        static const wxString prefixes[3] = {wxS("S1:"), wxS("S2:"), wxS("HVS:")};
        SendText(0, prefixes[output] + s.GetDescription());
        wxCommandEvent event(EVT_STIM_CONTROLS_CHANGED);
        // wxQueueEvent takes ownership of its event and delivers it later, so it needs a heap copy
        // and not the local object.
        wxQueueEvent(this, event.Clone());
    }
    // A press sends the changed programme and starts it. S1 is not forced, so an unchanged S1
    // table is only started again, while S2 and HVS are always sent in full.
    if (pressed)
        SendDacParameters(output, output != OUTPUT_S1, true);
    return 1;
}
