/*
 * Plays a gas analyser with a pump: it answers vendor requests and streams one 16-bit word for
 * each selected channel. OnVendorRequest keeps the channel mask and starts the stream;
 * FillSubFrame then asks WordLocked for each word, which takes flow and gas from the simulated
 * subject, room air or the calibration gas, as m_line says. Status replies use separately set
 * readings, and warm-up and calibration advance with the status reads, not with time. The mask
 * must be complete before the start request, which sizes the sub-frame from it. The request and
 * fill handlers rely on their caller holding m_mutex.
 */
#include "platform/usb/SimulatedGasAnalyserRecorder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace {

enum : uint8_t
{
    GAS_IDENTIFY = 0,
    GAS_PUMP_TYPE = 1,
    GAS_CHANNELS = 2,
    GAS_DIVISOR = 3,
    GAS_STOP = 4,
    GAS_START = 5,
    GAS_PUMP = 6,
    GAS_PUMP_SPEED = 7,
    GAS_O2 = 8,
    GAS_CO2 = 9,
    GAS_SENSOR_BLOCK = 12,
    GAS_PORT_SCAN = 101,
};

constexpr uint16_t GAS_IDENTIFY_VALUE = 0x0BF0;
constexpr uint8_t GAS_CALIBRATING = 0x08;

// Writes the high byte first, the opposite of the stream's words, and writes a pair whole or not
// at all: at offset 1, a request for 2 bytes gets nothing and one for 3 gets both.
void GasPutBigEndian(uint8_t* data, uint16_t length, size_t at, uint16_t value)
{
    if (at + 1 < length)
    {
        data[at] = static_cast<uint8_t>(value >> 8);
        data[at + 1] = static_cast<uint8_t>(value & 0xFF);
    }
}

} // namespace

CSimulatedGasAnalyserRecorder::CSimulatedGasAnalyserRecorder(std::string family, uint16_t productId,
                                                             std::string serial)
    : CSimulatedUsbRecorder(std::move(family), productId,
                            serial.size() > SERIAL_CHARACTERS ? serial.substr(0, SERIAL_CHARACTERS) : serial, IN_PIPE,
                            OUT_PIPE)
{
}

void CSimulatedGasAnalyserRecorder::SetPumpTypeCode(uint8_t code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pumpType = code;
}

// The O2 and CO2 set here appear in the status replies, not in the stream, whose gas follows
// m_line. The pressure appears in both: in the CO2 status reply and as channel 5.
void CSimulatedGasAnalyserRecorder::SetReadings(float o2Percent, float co2Percent, uint16_t pressureHpa)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_o2 = o2Percent;
    m_co2 = co2Percent;
    m_pressure = pressureHpa;
}

void CSimulatedGasAnalyserRecorder::SetStatusFlags(uint8_t o2Flags, uint8_t co2Flags)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_o2Flags = o2Flags;
    m_co2Flags = co2Flags;
}

// Starts no calibration: a calibration request copies the busy count into its sensor's countdown,
// and the outcome bits are added to the status once that has run out.
void CSimulatedGasAnalyserRecorder::SetCalibration(int busyReads, uint8_t o2Outcome, uint8_t co2Outcome)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busyReads = busyReads;
    m_o2Outcome = o2Outcome;
    m_co2Outcome = co2Outcome;
}

// With 2 first-phase reads, 3 stabilisation reads and a step of 100, CO2 status reads 1 and 2
// carry 0x02, reads 3 to 5 carry neither warm-up bit while the counter goes 100, 200, 300, and
// read 6 onwards carries 0x01.
void CSimulatedGasAnalyserRecorder::SetWarmup(int firstPhaseReads, int stabilisationReads, uint16_t counterStep)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_warmFirst = firstPhaseReads;
    m_warmSecond = stabilisationReads;
    m_counterStep = counterStep;
    m_counter = 0;
}

bool CSimulatedGasAnalyserRecorder::IsSampling() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sampling;
}

bool CSimulatedGasAnalyserRecorder::IsPumpOn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pumpOn;
}

uint16_t CSimulatedGasAnalyserRecorder::GetPumpSpeed() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pumpSpeed;
}

uint32_t CSimulatedGasAnalyserRecorder::GetChannelMask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mask;
}

uint16_t CSimulatedGasAnalyserRecorder::GetDivisor() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_divisor;
}

int CSimulatedGasAnalyserRecorder::GetStatusReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statusReads;
}

// Codes per litre/s of flow: 13106 / 20 is 655.3 codes per cmH2O, divided by the litres/s that the
// head passes per cmH2O.
double CSimulatedGasAnalyserRecorder::FlowWordsPerLitre()
{
    // 13106 codes are 20 cmH2O on these models.
    return 13106.0 / 20.0 / HEAD_LITRES_PER_CMH2O;
}

// Replaces the subject without resetting the stream's time, so a running stream goes on with the
// new subject at the same t.
void CSimulatedGasAnalyserRecorder::SetBreathing(const CSimulatedBreathing::SOptions& options)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_breathing = CSimulatedBreathing(options);
}

CSimulatedBreathing::SOptions CSimulatedGasAnalyserRecorder::GetBreathingOptions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_breathing.GetOptions();
}

void CSimulatedGasAnalyserRecorder::SetCalibrationGas(float o2Percent, float co2Percent)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_cal_o2 = o2Percent;
    m_cal_co2 = co2Percent;
}

void CSimulatedGasAnalyserRecorder::GetCalibrationGas(float& o2Percent, float& co2Percent) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    o2Percent = m_cal_o2;
    co2Percent = m_cal_co2;
}

CSimulatedGasAnalyserRecorder::EGasLine CSimulatedGasAnalyserRecorder::GetGasLine() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_line;
}

// Any connection other than the two sampling ones puts the line back to the subject, so no
// separate reset is needed after a gas test.
void CSimulatedGasAnalyserRecorder::OnTestConnection(EUsbTestConnection connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    switch (connection)
    {
    case EUsbTestConnection::SampleRoomAir: m_line = EGasLine::RoomAir; break;
    case EUsbTestConnection::SampleCalibrationGas: m_line = EGasLine::CalibrationGas; break;
    default: m_line = EGasLine::Subject; break;
    }
}

// Although const, this may extend the subject's mutable list of breaths, and CSimulatedBreathing
// does no locking of its own, so the lock matters here even for reading.
int16_t CSimulatedGasAnalyserRecorder::WordLocked(int channel, uint64_t subFrame, double rate) const
{
    const double t = rate > 0 ? static_cast<double>(subFrame) / rate : 0.0;
    const double phase = std::fmod(t, 1.0);
    // Sensor noise, the same for a sub-frame whenever it is rendered: -0.5 to 0.5.
    const auto noise = [subFrame, channel] {
        // Hashing the sub-frame and channel, rather than drawing from a running generator, gives
        // the same noise in whatever order sub-frames are rendered. Unsigned products wrap by
        // definition, and the 53 bits kept at the end fit a double exactly.
        uint64_t z = subFrame * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(channel + 1) * 0xD1B54A32D192ED03ull;
        z = (z ^ (z >> 31)) * 0xBF58476D1CE4E5B9ull;
        z ^= z >> 29;
        return static_cast<double>(z >> 11) / static_cast<double>(1ull << 53) - 0.5;
    };
    // Clamping first keeps the rounded value within int16_t, so a flow beyond the range saturates
    // instead of changing sign.
    const auto clamp16 = [](double v) {
        return static_cast<int16_t>(std::lround(std::clamp(v, -32768.0, 32767.0)));
    };
    double o2 = CSimulatedBreathing::ROOM_O2;
    double co2 = CSimulatedBreathing::ROOM_CO2;
    if (m_line == EGasLine::CalibrationGas)
    {
        o2 = m_cal_o2;
        co2 = m_cal_co2;
    }
    switch (channel)
    {
    case 0:
    {
        double flow = 0.0;
        if (m_line == EGasLine::Subject)
        {
            // Flow is in litres/s, and dividing by 60000 brings the pump's ml/min to the same
            // unit. With a mixing chamber nothing is added.
            flow = m_breathing.Flow(t);
            // Once the mouthpiece is on, the pump draws its sample through the head.
            if (!m_breathing.GetOptions().chamber && t >= CSimulatedBreathing::QUIET_SECONDS)
                flow += SAMPLE_FLOW_ML_PER_MIN / 60000.0;
        }
        return clamp16(flow * FlowWordsPerLitre() + 3.0 * noise());
    }
    // Room air at 20.93 % is 418.6 codes. With half a code of noise either way, about 60 % of the
    // words are 419 and the rest 418, so their mean comes back to 20.93 %.
    case 1:
        if (m_line == EGasLine::Subject)
            o2 = m_breathing.O2(t);
        // One code is 0.05 %: the noise dithers it, so that a mean reads finer.
        return clamp16(o2 * 20.0 + noise());
    // One code is 0.001 % here but 0.01 % in the CO2 status reply: 5 % is 5000 in the stream and
    // 500 in the status.
    case 2:
        if (m_line == EGasLine::Subject)
            co2 = m_breathing.CO2(t);
        return clamp16(co2 * 1000.0 + 4.0 * noise());
    case 3: return phase < 0.5 ? 1 : 0;
    case 4: return 37;
    case 5: return static_cast<int16_t>(m_pressure);
    case 6: return 3000;
    // Channels above 6 carry the sub-frame number modulo 32768, which stays non-negative in a
    // signed word.
    default: return static_cast<int16_t>(subFrame & 0x7FFF);
    }
}

// Changes state on each call. With a busy count of 2, the first two reads after a calibration
// request carry GAS_CALIBRATING and the third carries the outcome bits, as do later ones until the
// calibration is cancelled.
uint8_t CSimulatedGasAnalyserRecorder::O2StatusLocked()
{
    uint8_t status = m_o2Flags;
    if (m_o2Busy > 0)
    {
        --m_o2Busy;
        status |= GAS_CALIBRATING;
    }
    else if (m_o2Calibrated)
        status |= m_o2Outcome;
    return status;
}

// Moves two independent countdowns in one read, the warm-up first and then the calibration, so a
// reply can show both at once.
uint8_t CSimulatedGasAnalyserRecorder::CO2StatusLocked()
{
    uint8_t status = m_co2Flags;
    if (m_warmFirst > 0)
    {
        --m_warmFirst;
        status |= 0x02;
    }
    else if (m_warmSecond > 0)
    {
        --m_warmSecond;
        m_counter = static_cast<uint16_t>(m_counter + m_counterStep);
    }
    else
        status |= 0x01;
    if (m_co2Busy > 0)
    {
        --m_co2Busy;
        status |= GAS_CALIBRATING;
    }
    else if (m_co2Calibrated)
        status |= m_co2Outcome;
    return status;
}

bool CSimulatedGasAnalyserRecorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data,
                                                    uint32_t& transferred)
{
    if (!BeginVendorIn(setup, data, transferred))
        return false;
    switch (setup.request)
    {
    case GAS_IDENTIFY:
        if (setup.value != GAS_IDENTIFY_VALUE)
            return false;
        Answer(SerialBlock(GetSerial(), 64, 2, SERIAL_CHARACTERS), setup, data, transferred);
        return true;
    case GAS_PUMP_TYPE:
        if (setup.length > 0)
            data[0] = m_pumpType;
        return true;
    case GAS_CHANNELS:
        // The 32-bit mask arrives in two halves, index 0 for channels 0 to 15 and any other index
        // for 16 to 31; each request keeps the other half.
        if (setup.index == 0)
            m_mask = (m_mask & 0xFFFF0000u) | setup.value;
        else
            m_mask = (m_mask & 0xFFFFu) | (static_cast<uint32_t>(setup.value) << 16);
        return true;
    // Leaves the rate of a running stream alone, and the next start request replaces this divisor
    // with one from its own index.
    case GAS_DIVISOR: m_divisor = static_cast<uint16_t>(setup.value + 1); return true;
    case GAS_STOP:
        m_sampling = false;
        StopStreamLocked();
        return true;
    case GAS_START:
    {
        // An index of 99 gives a divisor of 100 and so CLOCK / 100 sub-frames per second. The rate
        // is kept because WordLocked turns sub-frame numbers into time with it.
        m_divisor = static_cast<uint16_t>(setup.index + 1);
        m_sampling = true;
        m_streamRate = CLOCK / m_divisor;
        const int words = std::popcount(m_mask);
        StartStreamLocked(m_streamRate, static_cast<uint32_t>(words) * 2);
        return true;
    }
    // Any value other than 1 turns the pump off.
    case GAS_PUMP: m_pumpOn = setup.value == 1; return true;
    case GAS_PUMP_SPEED: m_pumpSpeed = setup.value; return true;
    case GAS_O2:
        switch (setup.index)
        {
        case 11:
            // The read is counted even when no bytes are asked for, but the calibration countdown
            // moves only when a status byte is returned.
            ++m_statusReads;
            if (setup.length > 0)
                data[0] = O2StatusLocked();
            // On the calibration gas the sensor reads it; otherwise its set reading.
            GasPutBigEndian(data, setup.length, 1,
                            static_cast<uint16_t>(std::lround(
                                (m_line == EGasLine::CalibrationGas ? m_cal_o2 : m_o2) * 20.0f)));
            return true;
        case 6:
            // The gas the user named is the one connected.
            m_cal_o2 = static_cast<float>(setup.value) / 20.0f;
            [[fallthrough]];
        case 7:
            m_o2Busy = m_busyReads;
            m_o2Calibrated = true;
            return true;
        // Takes the outcome bits out of later replies; a countdown already under way still runs to
        // its end.
        case 10: m_o2Calibrated = false; return true;
        default: return false;
        }
    case GAS_CO2:
        switch (setup.index)
        {
        case 3:
            ++m_statusReads;
            // Has to come before the counter is written, because CO2StatusLocked may advance
            // m_counter and the same reply carries the new value.
            if (setup.length > 0)
                data[0] = CO2StatusLocked();
            GasPutBigEndian(data, setup.length, 1,
                            static_cast<uint16_t>(std::lround(
                                (m_line == EGasLine::CalibrationGas ? m_cal_co2 : m_co2) * 100.0f)));
            GasPutBigEndian(data, setup.length, 3, m_counter);
            GasPutBigEndian(data, setup.length, 5, m_pressure);
            return true;
        case 2:
            // CO2 is named in hundredths of a percent, unlike O2 above: 500 means 5 %.
            m_cal_co2 = static_cast<float>(setup.value) / 100.0f;
            [[fallthrough]];
        case 1:
            m_co2Busy = m_busyReads;
            m_co2Calibrated = true;
            return true;
        default: return false;
        }
    case GAS_SENSOR_BLOCK:
        for (uint16_t i = 0; i < setup.length && i < 16; ++i)
            data[i] = static_cast<uint8_t>(0xA0 + i);
        return true;
    case GAS_PORT_SCAN: return true; // no plug-in module in either port
    default: return false;
    }
}

// Words are packed in rising channel order with no gaps for channels left out: a mask of 0x5 puts
// channel 0 in bytes 0 and 1 and channel 2 in bytes 2 and 3.
void CSimulatedGasAnalyserRecorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    size_t at = 0;
    for (int channel = 0; channel < 32; ++channel)
        if (m_mask & (1u << channel))
        {
            const uint16_t word =
                static_cast<uint16_t>(WordLocked(channel, index, m_streamRate));
            // Low byte first; a negative word keeps its two's complement bits, so -2 goes out as
            // 0xFE, 0xFF.
            out[at] = static_cast<uint8_t>(word & 0xFF);
            out[at + 1] = static_cast<uint8_t>(word >> 8);
            at += 2;
        }
}
