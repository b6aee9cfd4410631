#include "platform/usb/SimulatedKym9xxRecorder.h"

#include "platform/usb/SimulatedPulseBlock.h"
#include "platform/usb/SimulatedSine.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

enum : uint8_t
{
    K9XX_REQ_IDENTIFY = 0,
    K9XX_REQ_START = 1,
    K9XX_REQ_TIMER = 2,
    K9XX_REQ_STOP = 3,
    K9XX_REQ_SYNC_MODE = 4,
    K9XX_REQ_DIGITAL_OUT = 5,
    K9XX_REQ_OUTPUT_OFF = 6,
    K9XX_REQ_FIRE = 7,
    K9XX_REQ_SELECT_GROUP = 8,
};
constexpr int K9XX_GROUP_INPUTS = 16;

void K9xxPutWord(uint8_t* out, uint16_t word)
{
    out[0] = static_cast<uint8_t>(word & 0xFF);
    out[1] = static_cast<uint8_t>(word >> 8);
}

} // namespace

int CSimulatedKym9xxRecorder::InputsOf(int model)
{
    switch (model)
    {
    case 12:
    case 52: return 8;
    case 13:
    case 53: return 16;
    case 14: return 32;
    case 15: return 50;
    default: return 0;
    }
}

uint16_t CSimulatedKym9xxRecorder::ProductIdOf(int model)
{
    return InputsOf(model) > 0 ? static_cast<uint16_t>(0x0200 + model) : 0;
}

CSimulatedKym9xxRecorder::CSimulatedKym9xxRecorder(std::string family, int model, std::string serial)
    : CSimulatedUsbRecorder(std::move(family), ProductIdOf(model),
                            serial.size() > SERIAL_CHARACTERS ? serial.substr(0, SERIAL_CHARACTERS) : serial, IN_PIPE,
                            OUT_PIPE),
      m_model(model)
{
}

std::vector<uint8_t> CSimulatedKym9xxRecorder::GetIdentificationBlock() const
{
    return SerialBlock(GetSerial(), IDENTIFICATION_BYTES, 4, SERIAL_CHARACTERS);
}

#define K9XX_GETTER(type, name, member)                                                                                \
    type CSimulatedKym9xxRecorder::name() const                                                                        \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(m_mutex);                                                                     \
        return member;                                                                                                 \
    }
K9XX_GETTER(bool, IsSampling, m_sampling)
K9XX_GETTER(uint16_t, GetChannelWord, m_channelWord)
K9XX_GETTER(uint16_t, GetAnalogSelection, static_cast<uint16_t>(m_selection & 0xFFFF))
K9XX_GETTER(uint64_t, GetInputSelection, m_selection)
K9XX_GETTER(uint16_t, GetDelayWord, m_delayWord)
K9XX_GETTER(uint16_t, GetSyncMode, m_syncMode)
K9XX_GETTER(uint16_t, GetDigitalOutputs, m_digitalOutputs)
K9XX_GETTER(bool, IsOutputOn, m_outputOn)
K9XX_GETTER(uint16_t, GetLastFireValue, m_fireValue)
#undef K9XX_GETTER

std::vector<uint8_t> CSimulatedKym9xxRecorder::GetOutputBlock() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_haveBlock ? std::vector<uint8_t>(m_block.begin(), m_block.end()) : std::vector<uint8_t>{};
}

uint16_t CSimulatedKym9xxRecorder::AnalogWordOfSine(int channel, double sine)
{
    const double volts = (8.0 - 0.1 * channel) * sine;
    return static_cast<uint16_t>(CSimulatedSine::RoundHalfAway((volts + 10.0) * 65535.0 / 20.0));
}

uint16_t CSimulatedKym9xxRecorder::AnalogWord(int channel, uint64_t subFrame, double rate)
{
    if (rate <= 0)
        return 0x7FFF;
    // 1 + ch / 4 cycles a second: (4 + ch) / 4.
    return AnalogWordOfSine(channel, CSimulatedSine::Wave(subFrame, static_cast<uint64_t>(4 + channel), 4, rate));
}

double CSimulatedKym9xxRecorder::RateFromDelay(uint16_t word, int inputs)
{
    // The host sends k - 200000 / c in 16 bits.
    const int ticks = inputs - static_cast<int16_t>(word);
    return ticks > 0 ? TIMER_CLOCK / ticks : 0.0;
}

int CSimulatedKym9xxRecorder::SelectedInputsLocked() const
{
    const int available = InputsOf(m_model);
    const uint64_t usable = available >= 64 ? ~uint64_t{0} : (uint64_t{1} << available) - 1u;
    return std::popcount(m_selection & usable);
}

void CSimulatedKym9xxRecorder::RestartStreamLocked()
{
    const int inputs = SelectedInputsLocked();
    const int words = inputs + ((m_channelWord & 1) ? 1 : 0) + ((m_channelWord & 2) ? 1 : 0);
    m_streamRate = m_delaySet ? RateFromDelay(m_delayWord, inputs) : 0.0;
    if (!m_sampling || words == 0 || m_streamRate <= 0)
    {
        StopStreamLocked();
        return;
    }
    StartStreamLocked(m_streamRate, static_cast<uint32_t>(2 * words));
}

bool CSimulatedKym9xxRecorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    if (!BeginVendorIn(setup, data, transferred))
        return false;
    switch (setup.request)
    {
    case K9XX_REQ_IDENTIFY:
        if (setup.value != IDENTIFICATION_VALUE)
            return false;
        Answer(GetIdentificationBlock(), setup, data, transferred);
        return true;
    case K9XX_REQ_START:
        m_channelWord = setup.value;
        m_selection = (m_selection & ~uint64_t{0xFFFF}) | setup.index;
        m_sampling = true;
        RestartStreamLocked();
        return true;
    case K9XX_REQ_TIMER:
        m_delayWord = setup.index;
        m_delaySet = true;
        if (IsStreamingLocked())
        {
            m_streamRate = RateFromDelay(m_delayWord, SelectedInputsLocked());
            ChangeRateLocked(m_streamRate);
        }
        else
            RestartStreamLocked();
        return true;
    case K9XX_REQ_STOP:
        m_sampling = false;
        m_outputOn = false;
        m_track.Hold(ChangeMicrosecondsLocked(), 0x7FFF);
        StopStreamLocked();
        return true;
    case K9XX_REQ_SELECT_GROUP:
    {
        // Only a group the model has: the 8- and 16-input models know no request 8.
        const int group = setup.value;
        if (group < 1 || group * K9XX_GROUP_INPUTS >= InputsOf(m_model))
            return false;
        const int shift = group * K9XX_GROUP_INPUTS;
        m_selection = (m_selection & ~(uint64_t{0xFFFF} << shift)) | (uint64_t{setup.index} << shift);
        return true;
    }
    case K9XX_REQ_SYNC_MODE: m_syncMode = setup.value; return true;
    case K9XX_REQ_DIGITAL_OUT: m_digitalOutputs = setup.value & 0xFF; return true;
    case K9XX_REQ_OUTPUT_OFF:
        m_outputOn = false;
        m_track.Hold(ChangeMicrosecondsLocked(), 0x7FFF);
        return true;
    case K9XX_REQ_FIRE:
        m_fireValue = setup.value;
        m_outputOn = m_haveBlock;
        if (m_outputOn)
            m_track.Play(ChangeMicrosecondsLocked(), CSimulatedPulseBlock::Decode(m_block.data(), -1));
        return true;
    default: return false;
    }
}

bool CSimulatedKym9xxRecorder::OnBulkWrite(const uint8_t* data, uint32_t length)
{
    if (length != BLOCK_BYTES)
        return false;
    std::memcpy(m_block.data(), data, BLOCK_BYTES);
    m_haveBlock = true;
    m_fireValue = data[37];
    m_outputOn = data[37] != 0;
    // A block with its fire byte set plays at once.
    if (m_outputOn)
        m_track.Play(ChangeMicrosecondsLocked(), CSimulatedPulseBlock::Decode(m_block.data(), -1));
    return true;
}

void CSimulatedKym9xxRecorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // At a whole rate every input's sine from a turn of its words (a turn of four
    // seconds holds all of them); other rates word by word.
    uint64_t n = 0;
    if (!CSimulatedSine::StepsOfTurn(4, m_streamRate, n))
    {
        CSimulatedUsbRecorder::FillSubFrames(first, count, out);
        return;
    }
    const double* sines = m_sines.Turn(n);
    const size_t stride = StreamSubFrameBytesLocked();
    const int available = InputsOf(m_model);
    uint8_t* column = out;
    for (int ch = 0; ch < available; ++ch)
    {
        if (!((m_selection >> ch) & 1u))
            continue;
        if (ch == LOOPBACK_INPUT)
        {
            FillTrackColumnLocked(m_track, first, count, column, stride, LoopbackWord);
            column += 2;
            continue;
        }
        const uint16_t* words = m_inputWords[static_cast<size_t>(ch)].Get(
            n, 0, [&](uint64_t k) { return AnalogWordOfSine(ch, sines[k]); });
        const auto p = static_cast<uint64_t>(4 + ch);
        simulated_columns::FillFromTurn16(column, stride, count, words, CSimulatedSine::StepOf(first, p, n), p % n, n);
        column += 2;
    }
    if (m_channelWord & 1)
    {
        FillTrackColumnLocked(m_track, first, count, column, stride);
        column += 2;
    }
    if (m_channelWord & 2)
        simulated_columns::Fill16(column, stride, count, [first](uint64_t j) { return ((first + j) / 100) % 16; });
}

uint16_t CSimulatedKym9xxRecorder::LoopbackWord(uint16_t output)
{
    // The output's code (0 V at 32767, 10 V at 65535) as the +-10 V input reads it.
    return SimulatedInputCode((static_cast<double>(output) - 32767.0) * 10.0 / 32768.0, -10.0, 10.0);
}

void CSimulatedKym9xxRecorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    const int available = InputsOf(m_model);
    for (int ch = 0; ch < available; ++ch)
    {
        if (!((m_selection >> ch) & 1u))
            continue;
        K9xxPutWord(out, ch == LOOPBACK_INPUT ? LoopbackWord(m_track.WordAt(SubFrameMicrosecondsLocked(index)))
                                             : AnalogWord(ch, index, m_streamRate));
        out += 2;
    }
    if (m_channelWord & 1)
    {
        K9xxPutWord(out, m_track.WordAt(SubFrameMicrosecondsLocked(index)));
        out += 2;
    }
    if (m_channelWord & 2)
        K9xxPutWord(out, static_cast<uint16_t>((index / 100) % 16));
}
