/*
 * Answers a simulated recorder's control requests and computes its sample words from the sub-frame
 * number. OnVendorRequest stores the channel code, timer reload and stream rate, then starts the
 * base class's stream. The two fill methods read that state back: FillSubFrames copies from a
 * prepared turn of words, FillSubFrame computes one word at a time, and both must lay out the same
 * words in the same order. The public getters take m_mutex. The overrides read the same members
 * without locking, so calling those getters from them with the lock held would deadlock.
 */
#include "platform/usb/SimulatedOju966Recorder.h"

#include "platform/usb/SimulatedSine.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace
{

uint16_t Oju966SimProduct(CSimulatedOju966Recorder::EModel model)
{
    switch (model)
    {
    case CSimulatedOju966Recorder::EModel::Oju969: return CSimulatedOju966Recorder::PRODUCT_OJU969;
    case CSimulatedOju966Recorder::EModel::Po2366: return CSimulatedOju966Recorder::PRODUCT_PO2366;
    default: return CSimulatedOju966Recorder::PRODUCT_OJU966;
    }
}

} // namespace

// A serial longer than 13 characters is cut to its first 13; a shorter one is handed on unchanged.
CSimulatedOju966Recorder::CSimulatedOju966Recorder(std::string family, EModel model, std::string serial)
    : CSimulatedUsbRecorder(std::move(family), Oju966SimProduct(model),
                            serial.size() > SERIAL_CHARACTERS ? serial.substr(0, SERIAL_CHARACTERS) : serial, IN_PIPE,
                            OUT_PIPE),
      m_model(model)
{
}

std::vector<uint8_t> CSimulatedOju966Recorder::GetIdentificationBlock() const
{
    return SerialBlock(GetSerial(), 64, 4, SERIAL_CHARACTERS);
}

void CSimulatedOju966Recorder::RefuseOffsetMeasurement(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuse = refuse;
}

bool CSimulatedOju966Recorder::IsMeasuringOffsets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_measuring;
}

uint16_t CSimulatedOju966Recorder::GetSamplingCode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_code;
}

uint16_t CSimulatedOju966Recorder::GetTimerReload() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reload;
}

uint16_t CSimulatedOju966Recorder::GetDigitalOutputs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_digitalOutputs;
}

uint16_t CSimulatedOju966Recorder::SignalWordOfSine(double sine)
{
    // For a sine within -1 .. 1 the result stays within 20768 .. 44768, so the cast cannot wrap.
    return static_cast<uint16_t>(32768 + CSimulatedSine::RoundHalfAway(12000.0 * sine));
}

uint16_t CSimulatedOju966Recorder::SignalWord(int input, uint64_t subFrame, double rate)
{
    // Before a start request sets a rate there is no time to place the sub-frame at, so the input
    // reads mid-scale.
    if (rate <= 0)
        return 32768;
    return SignalWordOfSine(CSimulatedSine::Wave(subFrame, static_cast<uint64_t>(input + 1), 1, rate));
}

uint16_t CSimulatedOju966Recorder::SaturationWord(uint64_t subFrame, double rate)
{
    const uint64_t seconds = rate > 0 ? static_cast<uint64_t>(static_cast<double>(subFrame) / rate) : 0;
    // At 100 sub-frames per second sub-frame 250 lies in second 2 and reads 98; second 3 is back
    // at 96.
    return static_cast<uint16_t>(96 + seconds % 3);
}

double CSimulatedOju966Recorder::ConversionsPerSecond(uint16_t value, uint16_t reload)
{
    // The sum needs an int because 65536 does not fit 16 bits. Reload 41536 leaves 24000 ticks,
    // hence 1000 conversions per second; reload 0 counts as no rate.
    const int ticks = 65536 - static_cast<int>(reload);
    if (ticks <= 0 || reload == 0)
        return 0.0;
    const double e = 24000000.0 / ticks;
    // Both bits of 0x0A00 must be set for the tenth; one of them alone keeps the full rate.
    return (value & 0x0A00) == 0x0A00 ? e / 10.0 : e;
}

bool CSimulatedOju966Recorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    if (!BeginVendorIn(setup, data, transferred))
        return false;
    switch (setup.request)
    {
    case 84:
        if (setup.value != 0x0BF0)
            return false;
        Answer(GetIdentificationBlock(), setup, data, transferred);
        return true;
    case 85:
        // The answer needs room for one byte, and the oximeter has no offset measurement.
        if (IsOximeter() || setup.length < 1)
            return false;
        data[0] = m_refuse ? 255 : 0;
        // A refused request still succeeds as a transfer but leaves the measuring state as it was.
        // Otherwise a value other than 1 ends the measurement.
        if (!m_refuse)
            m_measuring = setup.value == 1;
        return true;
    case 82:
    {
        // The code is stored first because InputMaskLocked and DigitalWordLocked work from m_code.
        m_code = setup.value;
        m_reload = setup.index;
        const int inputs = std::popcount(static_cast<unsigned>(InputMaskLocked()));
        const double e = ConversionsPerSecond(setup.value, setup.index);
        const int words = inputs + (DigitalWordLocked() ? 1 : 0);
        // Without a listed input there is nothing to convert, even if the digital word is asked
        // for. The request then stops a running stream and still succeeds.
        if (inputs == 0 || e <= 0 || words == 0)
        {
            StopStreamLocked();
            return true;
        }
        // The digital word takes no conversion time. Code 0x13 with reload 41536 shares 1000
        // conversions between two inputs: 500 sub-frames per second of three words, 6 bytes each.
        m_streamRate = e / inputs;
        StartStreamLocked(m_streamRate, static_cast<uint32_t>(2 * words));
        return true;
    }
    case 80: StopStreamLocked(); return true;
    case 83:
        if (IsOximeter())
            return false;
        m_digitalOutputs = static_cast<uint16_t>(setup.value & 0xF);
        return true;
    default: return false;
    }
}

bool CSimulatedOju966Recorder::OnBulkWrite(const uint8_t*, uint32_t)
{
    return false; // no stimulator
}

void CSimulatedOju966Recorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // The recorder's own sines at a whole rate from one turn of words; the offset
    // measurement, the oximeter and other rates word by word.
    uint64_t n = 0;
    if (m_measuring || IsOximeter() || !CSimulatedSine::StepsOfTurn(1, m_streamRate, n))
    {
        CSimulatedUsbRecorder::FillSubFrames(first, count, out);
        return;
    }
    const double* sines = m_sines.Turn(n);
    const uint16_t* words = m_words.Get(n, 0, [&](uint64_t k) { return SignalWordOfSine(sines[k]); });
    const size_t stride = StreamSubFrameBytesLocked();
    const uint16_t mask = InputMaskLocked();
    uint8_t* column = out;
    for (int input = 0; input < 4; ++input)
    {
        if (!(mask & (1u << input)))
            continue;
        const auto p = static_cast<uint64_t>(input + 1);
        // Input p - 1 runs at p Hz, so it walks the 1 Hz turn p entries at a time. The step is
        // taken modulo n because a low rate can make the turn shorter than p: n = 2 and p = 3 step
        // by 1.
        simulated_columns::FillFromTurn16(column, stride, count, words, CSimulatedSine::StepOf(first, p, n), p % n, n);
        // Moves on for listed inputs only, so the words stay packed: with code 0x5 input 2 lies at
        // byte 2.
        column += 2;
    }
    if (DigitalWordLocked())
        simulated_columns::Fill16(column, stride, count, [first](uint64_t j) { return ((first + j) / 10) & 0xF; });
}

void CSimulatedOju966Recorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    // Writes a word low byte first and moves out past it, so the order of the calls is the order
    // in the sub-frame.
    auto put = [&out](uint16_t word)
    {
        *out++ = static_cast<uint8_t>(word & 0xFF);
        *out++ = static_cast<uint8_t>(word >> 8);
    };
    const uint16_t mask = InputMaskLocked();
    for (int k = 0; k < 4; ++k)
    {
        if (!(mask & (1u << k)))
            continue;
        if (m_measuring)
            put(OffsetWord(k));
        else if (IsOximeter() && k == 1)
            put(SaturationWord(index, m_streamRate));
        else
            put(SignalWord(k, index, m_streamRate));
    }
    if (DigitalWordLocked())
        put(static_cast<uint16_t>((index / 10) & 0xF));
}
