#include "platform/usb/SimulatedKym769Recorder.h"

#include "platform/usb/SimulatedPulseBlock.h"
#include "platform/usb/SimulatedSine.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

enum : uint8_t
{
    K769_REQ_IDENTIFY = 0,
    K769_REQ_AVAILABILITY = 1,
    K769_REQ_STOP_OUTPUTS = 3,
    K769_REQ_FIRE = 5,
    K769_REQ_DIGITAL_OUT = 7,
    K769_REQ_TIMER = 9,
    K769_REQ_STOP_SAMPLING = 10,
    K769_REQ_INPUT_MODE = 11,
    K769_REQ_SYNC_READ = 12,
    K769_REQ_SYNC_DRIVE = 13,
};

void K769PutWord32(uint8_t* out, uint32_t word)
{
    out[0] = static_cast<uint8_t>(word & 0xFF);
    out[1] = static_cast<uint8_t>((word >> 8) & 0xFF);
    out[2] = static_cast<uint8_t>((word >> 16) & 0xFF);
    out[3] = static_cast<uint8_t>((word >> 24) & 0xFF);
}

uint16_t K769Field16(const std::array<uint8_t, CSimulatedKym769Recorder::BLOCK_BYTES>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The output's block as the recorder plays it, in steps u of a quarter of its
// 40 us time base times the block's scale: after the delay (bytes 36-37, in u)
// at the delay level, count B trains of count A pulses, each pulse its width
// (bytes 5-6, in 2 u) at its level, the amplitude moved on by the step
// increment from one pulse to the next (halves at the level and its mirror
// when bipolar), then the time off (bytes 7-8, in 2 u) at the off level; the
// inter-train interval (bytes 13-14, in u) at the holding level after each
// train. A Triangle comes back down by the second increment. An Off block
// holds the holding level.
CSimulatedOutputProgram K769Program(const std::array<uint8_t, CSimulatedKym769Recorder::BLOCK_BYTES>& b)
{
    const uint8_t flags = b[3];
    const double holding = K769Field16(b, 28);
    if (!(flags & 0x08))
        return CSimulatedOutputProgram::Constant(holding);
    const double u = 0.00004 * 0.25 * (b[4] > 0 ? b[4] : 1);
    CSimulatedOutputProgram program(u);
    const uint64_t width = 2 * uint64_t{K769Field16(b, 5)};
    const uint64_t off = 2 * uint64_t{K769Field16(b, 7)};
    const double level = K769Field16(b, 18);
    const double up = CSimulatedPulseBlock::Increment(b.data() + 20);
    const uint64_t pulses = static_cast<uint64_t>(b[32] | (b[33] << 8));
    const uint64_t trains = static_cast<uint64_t>(b[34] | (b[35] << 8));
    program.SetDelay(K769Field16(b, 36), K769Field16(b, 26));
    if (pulses > 0)
    {
        program.AddGroup(pulses);
        if (flags & 0x02)
        {
            program.AddSegment(level, width / 2, up);
            program.AddSegment(65535.0 - level, width - width / 2, -up);
        }
        else
            program.AddSegment(level, width, up);
        program.AddSegment(K769Field16(b, 15), off);
        if ((flags & 0x01) && !(flags & 0x02))
        {
            const double down = CSimulatedPulseBlock::Increment(b.data() + 23);
            program.AddGroup(pulses);
            program.AddSegment(level + static_cast<double>(pulses - 1) * up + down, width, down);
            program.AddSegment(K769Field16(b, 15), off);
        }
    }
    program.AddEntry(holding, K769Field16(b, 13));
    program.SetRepeats(trains > 0 ? trains : 1);
    program.SetEndLevel(holding);
    return program;
}

} // namespace

int CSimulatedKym769Recorder::ChannelsOf(int model)
{
    switch (model)
    {
    case 7:
    case 202:
    case 206: return 4;
    case 8:
    case 203: return 8;
    case 9:
    case 204: return 16;
    default: return 0;
    }
}

uint16_t CSimulatedKym769Recorder::ProductIdOf(int model)
{
    // Models 7 to 9 sit above the MU5 family's 0x0203 to 0x0209.
    if (ChannelsOf(model) <= 0)
        return 0;
    return static_cast<uint16_t>(model < 100 ? 0x0210 + model : 0x0200 + model);
}

CSimulatedKym769Recorder::CSimulatedKym769Recorder(std::string family, int model, std::string serial)
    : CSimulatedUsbRecorder(std::move(family), ProductIdOf(model),
                            serial.size() > SERIAL_CHARACTERS ? serial.substr(0, SERIAL_CHARACTERS) : serial, IN_PIPE,
                            OUT_PIPE),
      m_model(model), m_channels(ChannelsOf(model))
{
    m_availability = m_channels >= 16 ? 0xFFFF : static_cast<uint16_t>((1u << m_channels) - 1u);
    for (CSimulatedOutputTrack& track : m_tracks)
        track.Reset(0x7FFF);
}

std::vector<uint8_t> CSimulatedKym769Recorder::GetIdentificationBlock() const
{
    return SerialBlock(GetSerial(), IDENTIFICATION_BYTES, 4, SERIAL_CHARACTERS);
}

void CSimulatedKym769Recorder::SetAvailability(uint16_t mask)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_availability = mask;
}

void CSimulatedKym769Recorder::SetTriggerSubFrames(std::set<uint64_t> subFrames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_triggers = std::move(subFrames);
}

void CSimulatedKym769Recorder::SetAnalogSource(AnalogSource source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_source = std::move(source);
}

void CSimulatedKym769Recorder::SetSyncLine(uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_syncLine = value;
}

#define K769_GETTER(type, name, member)                                                                                \
    type CSimulatedKym769Recorder::name() const                                                                        \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(m_mutex);                                                                     \
        return member;                                                                                                 \
    }
K769_GETTER(bool, IsSampling, m_sampling)
K769_GETTER(uint16_t, GetTimerReload, m_reload)
K769_GETTER(uint16_t, GetChannelOffMask, m_offMask)
K769_GETTER(uint16_t, GetInputModeValue, m_inputMode)
K769_GETTER(uint16_t, GetWordCount, m_wordCount)
K769_GETTER(uint16_t, GetDigitalOutputs, m_digitalOutputs)
K769_GETTER(uint16_t, GetLastFireMask, m_fireMask)
K769_GETTER(uint16_t, GetStoppedOutputsWord, m_stoppedWord)
#undef K769_GETTER

std::vector<uint8_t> CSimulatedKym769Recorder::GetOutputBlock(int output) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (output < 0 || output >= 16 || !m_haveBlock[static_cast<size_t>(output)])
        return {};
    const auto& block = m_blocks[static_cast<size_t>(output)];
    return std::vector<uint8_t>(block.begin(), block.end());
}

uint32_t CSimulatedKym769Recorder::LoopbackWord(uint16_t output)
{
    // The output's code (0 V at 32767, 10 V at 65535) as the input's 32-bit word.
    const double volts = (static_cast<double>(output) - 32767.0) * 10.0 / 32768.0;
    return static_cast<uint32_t>(CSimulatedSine::RoundHalfAway(ZERO_VOLT_RAW + volts * RAW_PER_VOLT)) & ~1u;
}

uint32_t CSimulatedKym769Recorder::AnalogWordOfSine(int channel, double sine)
{
    const double volts = (8.0 - 0.4 * channel) * sine;
    const auto raw = static_cast<uint32_t>(CSimulatedSine::RoundHalfAway(ZERO_VOLT_RAW + volts * RAW_PER_VOLT));
    return raw & ~1u;
}

uint32_t CSimulatedKym769Recorder::AnalogWord(int channel, uint64_t subFrame, double rate)
{
    if (rate <= 0)
        return static_cast<uint32_t>(ZERO_VOLT_RAW);
    return AnalogWordOfSine(channel, CSimulatedSine::Wave(subFrame, static_cast<uint64_t>(channel + 1), 1, rate));
}

void CSimulatedKym769Recorder::LayOutLocked()
{
    m_inputs.clear();
    m_outputs.clear();
    for (int i = 0; i < m_channels; ++i)
    {
        const bool off = (m_offMask >> i) & 1u;
        if (off || !m_haveBlock[static_cast<size_t>(i)])
            continue;
        if (m_blocks[static_cast<size_t>(i)][43] != 0)
            m_inputs.push_back(i);
    }
    for (int i = 0; i < m_channels; ++i)
    {
        const bool off = (m_offMask >> i) & 1u;
        if (!off && m_haveBlock[static_cast<size_t>(i)] && m_blocks[static_cast<size_t>(i)][44] != 0)
            m_outputs.push_back(i);
    }
}

bool CSimulatedKym769Recorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    if (!BeginVendorIn(setup, data, transferred))
        return false;
    switch (setup.request)
    {
    case K769_REQ_IDENTIFY:
        if (setup.value != IDENTIFICATION_VALUE)
            return false;
        Answer(GetIdentificationBlock(), setup, data, transferred);
        return true;
    case K769_REQ_AVAILABILITY:
        Answer({static_cast<uint8_t>(~m_availability & 0xFF), static_cast<uint8_t>((~m_availability >> 8) & 0xFF)},
               setup, data, transferred);
        return true;
    case K769_REQ_STOP_OUTPUTS:
    {
        m_stoppedWord = setup.value;
        // The value is the complement of the outputs to stop; 0 stops them all.
        const uint16_t stopped = static_cast<uint16_t>(~setup.value);
        for (int o = 0; o < m_channels; ++o)
            if (stopped & (1u << o))
                m_tracks[static_cast<size_t>(o)].Hold(ChangeMicrosecondsLocked(), 0x7FFF);
        return true;
    }
    case K769_REQ_FIRE:
        m_fireMask = static_cast<uint16_t>(~setup.index);
        for (int o = 0; o < m_channels; ++o)
            if ((m_fireMask & (1u << o)) && m_haveBlock[static_cast<size_t>(o)])
                m_tracks[static_cast<size_t>(o)].Play(ChangeMicrosecondsLocked(),
                                                      K769Program(m_blocks[static_cast<size_t>(o)]));
        return true;
    case K769_REQ_DIGITAL_OUT: m_digitalOutputs = setup.value & 0xFF; return true;
    case K769_REQ_TIMER:
        m_reload = setup.value;
        m_offMask = setup.index;
        m_sampling = true;
        LayOutLocked();
        m_streamRate = RateFromReload(m_reload);
        if (m_inputs.size() + m_outputs.size() == 0)
            StopStreamLocked();
        else
            StartStreamLocked(m_streamRate, static_cast<uint32_t>(4 * (m_inputs.size() + m_outputs.size())));
        return true;
    case K769_REQ_STOP_SAMPLING:
        m_sampling = false;
        StopStreamLocked();
        return true;
    case K769_REQ_INPUT_MODE:
        m_inputMode = setup.value;
        m_wordCount = setup.index;
        return true;
    case K769_REQ_SYNC_READ:
        if (data && setup.length > 0)
            data[0] = m_syncLine;
        return true;
    case K769_REQ_SYNC_DRIVE: return true;
    default: return false;
    }
}

bool CSimulatedKym769Recorder::OnBulkWrite(const uint8_t* data, uint32_t length)
{
    if (length != BLOCK_BYTES)
        return false;
    const int output = data[0] & 0x0F;
    if (output >= m_channels)
        return false;
    std::memcpy(m_blocks[static_cast<size_t>(output)].data(), data, BLOCK_BYTES);
    m_haveBlock[static_cast<size_t>(output)] = true;
    return true;
}

void CSimulatedKym769Recorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // The recorder's own sines at a whole rate from a turn of each input's words; a
    // test's source and other rates word by word.
    uint64_t n = 0;
    if (m_source || !CSimulatedSine::StepsOfTurn(1, m_streamRate, n))
    {
        CSimulatedUsbRecorder::FillSubFrames(first, count, out);
        return;
    }
    const double* sines = m_sines.Turn(n);
    struct Column
    {
        const uint32_t* words;
        uint64_t step;
        uint64_t k;
    };
    std::array<Column, 16> columns{};
    size_t inputs = 0;
    for (int channel : m_inputs)
    {
        const uint32_t* words = m_inputWords[static_cast<size_t>(channel)].Get(
            n, 0, [&](uint64_t k) { return AnalogWordOfSine(channel, sines[k]); });
        const auto p = static_cast<uint64_t>(channel + 1);
        columns[inputs++] = {words, p % n, CSimulatedSine::StepOf(first, p, n)};
    }
    const size_t outputs = m_outputs.size();
    uint8_t* const start = out;
    const size_t stride = 4 * (inputs + outputs);
    auto trigger = m_triggers.lower_bound(first);
    for (uint64_t j = 0; j < count; ++j)
    {
        const uint64_t index = first + j;
        const bool marked = trigger != m_triggers.end() && *trigger == index;
        if (marked)
            ++trigger;
        for (size_t c = 0; c < inputs; ++c)
        {
            Column& column = columns[c];
            K769PutWord32(out, column.words[column.k] | (marked ? 1u : 0u));
            out += 4;
            column.k += column.step;
            if (column.k >= n)
                column.k -= n;
        }
        out += 4 * outputs;
    }
    // The last input, wired to output 1, and each recorded output's monitor, down
    // their columns.
    for (size_t c = 0; c < inputs; ++c)
        if (m_inputs[c] == m_channels - 1)
            m_tracks[0].ForEachWord(SubFrameMicrosecondsLocked(first), SubFrameSpacingMicrosecondsLocked(), count,
                                    [&](uint64_t j, uint16_t word) {
                                        uint8_t* at = start + j * stride + 4 * c;
                                        K769PutWord32(at, LoopbackWord(word) | (at[0] & 1u));
                                    });
    for (size_t o = 0; o < outputs; ++o)
        m_tracks[static_cast<size_t>(m_outputs[o])].ForEachWord(
            SubFrameMicrosecondsLocked(first), SubFrameSpacingMicrosecondsLocked(), count,
            [&](uint64_t j, uint16_t word) { K769PutWord32(start + j * stride + 4 * (inputs + o), word); });
}

void CSimulatedKym769Recorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    const bool trigger = m_triggers.count(index) != 0;
    for (int channel : m_inputs)
    {
        const uint32_t word = m_source                     ? m_source(channel, index)
                              : channel == m_channels - 1 ? LoopbackWord(m_tracks[0].WordAt(SubFrameMicrosecondsLocked(index)))
                                                          : AnalogWord(channel, index, m_streamRate);
        K769PutWord32(out, (word & ~1u) | (trigger ? 1u : 0u));
        out += 4;
    }
    for (int output : m_outputs)
    {
        K769PutWord32(out, m_tracks[static_cast<size_t>(output)].WordAt(SubFrameMicrosecondsLocked(index)));
        out += 4;
    }
}
