#include "platform/usb/SimulatedLns366Recorder.h"

#include "platform/usb/SimulatedSine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

enum : uint8_t
{
    LNS_IDENTIFY = 0,
    LNS_START = 1,
    LNS_CLOCK = 2,
    LNS_STOP = 3,
    LNS_ARM = 4,
    LNS_DIGITAL_OUT = 5,
    LNS_OUTPUT_ZERO = 6,
    LNS_FIRE = 7,
    LNS_ANNOUNCE = 8,
    LNS_TABLE_END = 9,
};

constexpr uint16_t LNS_IDENTIFY_VALUE = 0x0BF0;
constexpr uint16_t LNS_CLOCK_FLAG = 0x8800;

void LnsPutWord(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value & 0xFF);
    out[1] = static_cast<uint8_t>(value >> 8);
}

// The table's tick in milliseconds from the refire value, the low 16 bits of
// -(tick x 4000): one of the ticks the recorder offers (0.1 ms for another value).
double LnsTickMilliseconds(uint16_t refire)
{
    for (const double tick : {0.1, 1.0, 2.0, 5.0, 10.0, 100.0})
        if (static_cast<uint16_t>(-static_cast<int32_t>(tick * 4000.0)) == refire)
            return tick;
    return 0.1;
}

} // namespace

CSimulatedLns366Recorder::CSimulatedLns366Recorder(std::string family, std::string serial)
    : CSimulatedUsbRecorder(std::move(family), PRODUCT_LNS366,
                            serial.size() > SERIAL_CHARACTERS ? serial.substr(0, SERIAL_CHARACTERS) : serial, IN_PIPE,
                            OUT_PIPE)
{
}

bool CSimulatedLns366Recorder::IsSampling() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sampling;
}

uint16_t CSimulatedLns366Recorder::GetStartIndex() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_startIndex;
}

uint16_t CSimulatedLns366Recorder::GetClockCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clockCode;
}

uint16_t CSimulatedLns366Recorder::GetClockDivider() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_clockDivider;
}

uint16_t CSimulatedLns366Recorder::GetDigitalOutputs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_digitalOutputs;
}

bool CSimulatedLns366Recorder::IsOutputPlaying() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_playing;
}

std::vector<uint8_t> CSimulatedLns366Recorder::GetTable() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_table;
}

std::array<uint16_t, 4> CSimulatedLns366Recorder::GetTableWords() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tableWords;
}

uint16_t CSimulatedLns366Recorder::GetRefireValue() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refire;
}

uint16_t CSimulatedLns366Recorder::AnalogWordOfSine(int input, double sine)
{
    return static_cast<uint16_t>(32768 + CSimulatedSine::RoundHalfAway((4000.0 + 2000.0 * input) * sine));
}

uint16_t CSimulatedLns366Recorder::AnalogWord(int input, uint64_t subFrame, double rate)
{
    if (rate <= 0)
        return 32768;
    // A 1 Hz sine, input k an eighth of a turn ahead of input k - 1: i / R + k / 8 of
    // a turn is (8 i + k R) / (8 R), the wave of one eighth cycle a second at 8 i + k R.
    uint64_t n = 0;
    if (CSimulatedSine::StepsOfTurn(1, rate, n))
        return AnalogWordOfSine(
            input, CSimulatedSine::Wave(8 * subFrame + static_cast<uint64_t>(input) * n, 1, 8, rate));
    const double turns = static_cast<double>(subFrame) / rate + input / 8.0;
    return AnalogWordOfSine(input, std::sin(2.0 * std::numbers::pi * (turns - std::floor(turns))));
}

uint16_t CSimulatedLns366Recorder::FlowWord(double litresPerSecond)
{
    // -5 L/s at code 0, 5 L/s at 65535.
    const double code = (std::clamp(litresPerSecond, -5.0, 5.0) + 5.0) / 10.0 * 65535.0;
    return static_cast<uint16_t>(std::lround(code));
}

uint16_t CSimulatedLns366Recorder::DigitalWord(uint64_t subFrame, double rate)
{
    if (rate <= 0)
        return 0;
    // Four counts a second; at a whole rate in integers.
    uint64_t n = 0;
    if (CSimulatedSine::StepsOfTurn(1, rate, n))
        return static_cast<uint16_t>((4 * subFrame / n) & 0xF);
    return static_cast<uint16_t>(static_cast<uint64_t>(std::floor(static_cast<double>(subFrame) * 4.0 / rate)) & 0xF);
}

int CSimulatedLns366Recorder::InputsLocked() const
{
    return std::popcount(static_cast<unsigned>(m_startIndex & 0x0F));
}

uint32_t CSimulatedLns366Recorder::SubFrameBytesLocked() const
{
    const int words = InputsLocked() + ((m_startIndex & 0x10) ? 1 : 0) + ((m_startIndex & 0x20) ? 1 : 0);
    return static_cast<uint32_t>(words) * 2;
}

void CSimulatedLns366Recorder::RestartStreamLocked()
{
    if (!m_sampling || !m_clockSet || m_clockDivider == 0)
    {
        StopStreamLocked();
        return;
    }
    m_streamRate = CLOCK / m_clockDivider;
    StartStreamLocked(m_streamRate, SubFrameBytesLocked());
}

bool CSimulatedLns366Recorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    if (!BeginVendorIn(setup, data, transferred))
        return false;
    switch (setup.request)
    {
    case LNS_IDENTIFY:
        if (setup.value != LNS_IDENTIFY_VALUE)
            return false;
        Answer(SerialBlock(GetSerial(), IDENTIFICATION_BYTES, 4, SERIAL_CHARACTERS), setup, data, transferred);
        return true;
    case LNS_START:
        m_startIndex = setup.index;
        m_sampling = true;
        RestartStreamLocked();
        return true;
    case LNS_CLOCK:
    {
        // 0x8800 + divider, clock code; the divider of 200000 ticks per second.
        const uint16_t divider = static_cast<uint16_t>(setup.value - LNS_CLOCK_FLAG);
        if ((setup.value & 0xFF00) != LNS_CLOCK_FLAG || divider == 0)
            return false;
        m_clockDivider = divider;
        m_clockCode = setup.index;
        m_clockSet = true;
        RestartStreamLocked();
        return true;
    }
    case LNS_STOP:
        m_sampling = false;
        m_playing = false;
        m_track.Hold(ChangeMicrosecondsLocked(), ZERO_VOLT_WORD);
        StopStreamLocked();
        return true;
    case LNS_ARM: return true;
    case LNS_DIGITAL_OUT: m_digitalOutputs = setup.value & 0xFF; return true;
    case LNS_OUTPUT_ZERO:
        m_playing = false;
        m_track.Hold(ChangeMicrosecondsLocked(), ZERO_VOLT_WORD);
        return true;
    case LNS_FIRE:
        m_refire = setup.value;
        m_playing = !m_table.empty();
        if (m_playing)
            m_track.Play(ChangeMicrosecondsLocked(), ProgramLocked());
        return true;
    case LNS_ANNOUNCE:
        m_tableWords[0] = setup.value;
        m_tableWords[1] = setup.index;
        m_pendingTable.clear();
        return true;
    case LNS_TABLE_END:
        // The table takes effect with its end request.
        if (m_pendingTable.size() != TABLE_BYTES)
            return false;
        m_table = m_pendingTable;
        m_tableWords[2] = setup.value;
        m_tableWords[3] = setup.index;
        return true;
    default: return false;
    }
}

uint16_t CSimulatedLns366Recorder::LoopbackWord(uint16_t output)
{
    // The output's 12-bit code (+5 V at 4095) as the +-5 V input reads it.
    return SimulatedInputCode(static_cast<double>(output & 0xFFF) * 10.0 / 4095.0 - 5.0, -5.0, 5.0);
}

CSimulatedOutputProgram CSimulatedLns366Recorder::ProgramLocked() const
{
    // After the announced delay at its level, the end request's count of
    // segments, played as often as its repeat byte says (0 and 1: once), then
    // the holding level.
    CSimulatedOutputProgram program(LnsTickMilliseconds(m_refire) / 1000.0);
    program.SetDelay(m_tableWords[1], m_tableWords[0]);
    program.AddLevelCountTable(m_table.data(), m_table.size(), m_tableWords[3] >> 8);
    const uint16_t repeats = m_tableWords[3] & 0xFF;
    program.SetRepeats(repeats > 0 ? repeats : 1);
    program.SetEndLevel(m_tableWords[2]);
    return program;
}

bool CSimulatedLns366Recorder::OnBulkWrite(const uint8_t* data, uint32_t length)
{
    if (length < TABLE_BYTES)
        return false;
    m_pendingTable.assign(data, data + TABLE_BYTES);
    return true;
}

void CSimulatedLns366Recorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // At a whole rate each input's sine from a turn of its words (eight steps a
    // sub-frame in a turn of 8 R); other rates word by word.
    uint64_t rate = 0;
    if (!CSimulatedSine::StepsOfTurn(1, m_streamRate, rate))
    {
        CSimulatedUsbRecorder::FillSubFrames(first, count, out);
        return;
    }
    const uint64_t n = 8 * rate;
    if (n > CSimulatedSine::MAX_STEPS)
    {
        CSimulatedUsbRecorder::FillSubFrames(first, count, out);
        return;
    }
    const double* sines = m_sines.Turn(n);
    const size_t stride = StreamSubFrameBytesLocked();
    uint8_t* column = out;
    for (int input = 0; input < 4; ++input)
    {
        if (!(m_startIndex & (1u << input)))
            continue;
        if (input == FLOW_INPUT)
        {
            simulated_columns::Fill16(column, stride, count, [this, first](uint64_t j) {
                return FlowWord(m_breathing.Flow(static_cast<double>(first + j) / m_streamRate));
            });
            column += 2;
            continue;
        }
        if (input == LOOPBACK_INPUT)
        {
            FillTrackColumnLocked(m_track, first, count, column, stride, LoopbackWord);
            column += 2;
            continue;
        }
        const uint16_t* words = m_inputWords[static_cast<size_t>(input)].Get(
            n, 0, [&](uint64_t k) { return AnalogWordOfSine(input, sines[k]); });
        const uint64_t k = (8 * (first % rate) + static_cast<uint64_t>(input) * rate) % n;
        simulated_columns::FillFromTurn16(column, stride, count, words, k, 8, n);
        column += 2;
    }
    if (m_startIndex & 0x10)
    {
        FillTrackColumnLocked(m_track, first, count, column, stride);
        column += 2;
    }
    if (m_startIndex & 0x20)
        simulated_columns::Fill16(column, stride, count,
                                  [first, rate](uint64_t j) { return (4 * (first + j) / rate) & 0xF; });
}

void CSimulatedLns366Recorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    size_t at = 0;
    for (int input = 0; input < 4; ++input)
        if (m_startIndex & (1u << input))
        {
            LnsPutWord(out + at, input == FLOW_INPUT && m_streamRate > 0
                                     ? FlowWord(m_breathing.Flow(static_cast<double>(index) / m_streamRate))
                                 : input == LOOPBACK_INPUT
                                     ? LoopbackWord(m_track.WordAt(SubFrameMicrosecondsLocked(index)))
                                     : AnalogWord(input, index, m_streamRate));
            at += 2;
        }
    if (m_startIndex & 0x10)
    {
        LnsPutWord(out + at, m_track.WordAt(SubFrameMicrosecondsLocked(index)));
        at += 2;
    }
    if (m_startIndex & 0x20)
        LnsPutWord(out + at, DigitalWord(index, m_streamRate));
}
