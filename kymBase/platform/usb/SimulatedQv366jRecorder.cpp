/*
 * Answers the vendor requests of a simulated amplifier and streams either a 1 Hz sine or a
 * constant impedance word. The start and timer requests may arrive in either order: each stores
 * its fields, and RestartStreamLocked starts the stream only when both are there and an analog
 * input is selected. The fill methods then derive the words from the stream rate and input code,
 * one from a prepared turn and the other word by word, and must agree. The public getters take
 * m_mutex, while the request and fill methods use the members without locking.
 */
#include "platform/usb/SimulatedQv366jRecorder.h"

#include "platform/usb/SimulatedSine.h"

#include <cmath>
#include <cstring>
#include <numbers>

namespace {

enum : uint8_t
{
    QV_REQ_IDENTIFY = 0,
    QV_REQ_START = 2,
    QV_REQ_TIMER = 3,
    QV_REQ_STOP = 4,
    QV_REQ_SYNC_MODE = 5,
    QV_REQ_INPUT_MODE = 6,
    QV_REQ_DIGITAL_OUT = 8,
};

// The input code that makes the stream carry IMPEDANCE_WORD instead of the sine.
constexpr uint16_t QV_IMPEDANCE_CODE = 1;

} // namespace

CSimulatedQv366jRecorder::CSimulatedQv366jRecorder(std::string family, std::string serial)
    : CSimulatedUsbRecorder(std::move(family), PRODUCT_QV366J,
                            serial.size() > SERIAL_CHARACTERS ? serial.substr(0, SERIAL_CHARACTERS) : serial, IN_PIPE,
                            OUT_PIPE)
{
}

std::vector<uint8_t> CSimulatedQv366jRecorder::GetIdentificationBlock() const
{
    return SerialBlock(GetSerial(), IDENTIFICATION_BYTES, 2, SERIAL_CHARACTERS);
}

// True from the start request until the stop request, even while no stream runs because the timer
// is still to come.
bool CSimulatedQv366jRecorder::IsSampling() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sampling;
}

uint16_t CSimulatedQv366jRecorder::GetTimerWord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timerWord;
}

uint16_t CSimulatedQv366jRecorder::GetInputCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inputCode;
}

uint16_t CSimulatedQv366jRecorder::GetImpedanceDrive() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_impedanceDrive;
}

uint16_t CSimulatedQv366jRecorder::GetSyncMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_syncMode;
}

uint16_t CSimulatedQv366jRecorder::GetDigitalOutputs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_digitalOutputs;
}

int16_t CSimulatedQv366jRecorder::AnalogWord(uint64_t subFrame, double rate, uint16_t inputCode)
{
    // Tested before the rate, so the impedance word is returned even when the rate is 0.
    if (inputCode == QV_IMPEDANCE_CODE)
        return IMPEDANCE_WORD;
    if (rate <= 0)
        return 0;
    return AnalogWordOfSine(CSimulatedSine::Wave(subFrame, 1, 1, rate));
}

int16_t CSimulatedQv366jRecorder::AnalogWordOfSine(double sine)
{
    // The result stays within -2000 .. 2000 for a sine within -1 .. 1, which fits the signed word.
    return static_cast<int16_t>(CSimulatedSine::RoundHalfAway(2000.0 * sine));
}

double CSimulatedQv366jRecorder::RateFromTimer(uint16_t timerWord, int analogInputs)
{
    // The host sends 200000 / r - n + 1.
    const int ticks = static_cast<int>(timerWord) + analogInputs - 1;
    return ticks > 0 ? TIMER_CLOCK / ticks : 0.0;
}

void CSimulatedQv366jRecorder::RestartStreamLocked()
{
    // A missing condition stops a running stream as well, so a start request that selects no
    // analog input ends the previous sampling.
    if (!m_sampling || !m_timerSet || AnalogInputsLocked() == 0)
    {
        StopStreamLocked();
        return;
    }
    m_streamRate = RateFromTimer(m_timerWord, AnalogInputsLocked());
    StartStreamLocked(m_streamRate, static_cast<uint32_t>(2 * AnalogInputsLocked()));
}

bool CSimulatedQv366jRecorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    if (!BeginVendorIn(setup, data, transferred))
        return false;

    switch (setup.request)
    {
    case QV_REQ_IDENTIFY:
    {
        if (setup.value != IDENTIFICATION_VALUE)
            return false;
        Answer(GetIdentificationBlock(), setup, data, transferred);
        return true;
    }
    case QV_REQ_START:
        m_channelWord = setup.value;
        m_analogSelection = setup.index;
        m_sampling = true;
        RestartStreamLocked();
        return true;
    case QV_REQ_TIMER:
        m_timerWord = setup.value;
        m_timerSet = true;
        // A running stream only changes its rate. Otherwise this timer word may be what an earlier
        // start request was waiting for.
        if (IsStreamingLocked())
        {
            m_streamRate = RateFromTimer(m_timerWord, AnalogInputsLocked());
            ChangeRateLocked(m_streamRate);
        }
        else
            RestartStreamLocked();
        return true;
    case QV_REQ_STOP:
        // The timer word stays set, so a later start request can stream at once without a new one.
        m_sampling = false;
        StopStreamLocked();
        return true;
    case QV_REQ_SYNC_MODE:
        m_syncMode = setup.value;
        return true;
    case QV_REQ_INPUT_MODE:
        // No restart is needed: the fill methods read the input code afresh, so the change shows
        // in the next sub-frames filled.
        m_impedanceDrive = setup.value;
        m_inputCode = setup.index;
        return true;
    case QV_REQ_DIGITAL_OUT:
        m_digitalOutputs = setup.value & 0xFF;
        return true;
    default:
        return false; // no other request belongs to this amplifier (no sync probe, no stimulator)
    }
}

void CSimulatedQv366jRecorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // The 1 Hz sine at a whole rate from one turn of words; the impedance word and
    // other rates word by word.
    uint64_t n = 0;
    if (m_inputCode == QV_IMPEDANCE_CODE || !CSimulatedSine::StepsOfTurn(1, m_streamRate, n))
    {
        CSimulatedUsbRecorder::FillSubFrames(first, count, out);
        return;
    }
    const double* sines = m_sines.Turn(n);
    const int16_t* words = m_words.Get(n, 0, [&](uint64_t k) { return AnalogWordOfSine(sines[k]); });
    const size_t stride = StreamSubFrameBytesLocked();
    // The phase comes from the absolute sub-frame number, so the sine runs on without a jump from
    // one call to the next. With n = 1000 and first = 2998 the entries are 998, 999, 0.
    uint64_t k = CSimulatedSine::StepOf(first, 1, n);
    for (uint64_t j = 0; j < count; ++j, out += stride)
    {
        // The bytes are taken from the unsigned pattern: -2000 is 0xF830 and goes out as 30 F8.
        const auto word = static_cast<uint16_t>(words[k]);
        out[0] = static_cast<uint8_t>(word & 0xFF);
        out[1] = static_cast<uint8_t>(word >> 8);
        if (++k == n)
            k = 0;
    }
}

// Serves the cases the turn of words cannot, with the same low-byte-first layout.
void CSimulatedQv366jRecorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    const uint16_t word = static_cast<uint16_t>(AnalogWord(index, m_streamRate, m_inputCode));
    out[0] = static_cast<uint8_t>(word & 0xFF);
    out[1] = static_cast<uint8_t>(word >> 8);
}
