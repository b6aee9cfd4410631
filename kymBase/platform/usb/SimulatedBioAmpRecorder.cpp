#include "platform/usb/SimulatedBioAmpRecorder.h"

#include "platform/usb/SimulatedSine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstring>
#include <initializer_list>
#include <numbers>
#include <utility>

namespace {

enum : uint8_t
{
    BIO_REQ_IDENTIFY = 0,
    BIO_REQ_ARM = 1,
    BIO_REQ_INFO = 2,
    BIO_REQ_STOP = 3,
    BIO_REQ_SYNC_ROLE = 4,
    BIO_REQ_SYNC_PROBE = 5,
    BIO_REQ_RATE = 7,
    BIO_REQ_SYNC_READ = 13,
    BIO_REQ_SYNC_DRIVE = 14,
};

struct BioFamilyRow
{
    const char* name;
    CSimulatedBioAmpRecorder::Variant variant;
};

using BioDialect = CSimulatedBioAmpRecorder::Dialect;

const BioFamilyRow BIO_FAMILIES[] = {
    {"k7w", {0x0130, 24, BioDialect::K7W}},       {"ecg35v2", {0x0131, 25, BioDialect::K7W}},
    {"bio1v2", {0x0132, 26, BioDialect::K7W}},    {"bio9v2", {0x0133, 27, BioDialect::K7W}},
    {"gsr", {0x0134, 34, BioDialect::K7W}},       {"ecg8", {0x0135, 36, BioDialect::K7W}},
    {"ecg35", {0x0136, 18, BioDialect::ECG35}},   {"bio1", {0x0137, 19, BioDialect::ECG35}},
    {"bio9", {0x0138, 20, BioDialect::ECG35}},    {"eeg", {0x0139, 29, BioDialect::EEG}},
    {"durvanelpleck", {0x013A, 35, BioDialect::Pleck}}, {"brenvik", {0x013B, 500, BioDialect::Pleck}},
};

// The converter input (digit 1 to 8) of each of the EEG's 24 inputs, as its
// front end is wired.
constexpr int EEG_DIGITS[24] = {1, 2, 3, 3, 3, 4, 4, 5, 5, 2, 6, 6, 7, 7, 4, 8, 8, 1, 2, 5, 6, 7, 8, 1};

// The lead-off excitation of about 31.2 Hz, as the host reads it: it low-pass
// filters the input at 50 Hz (two Bessel sections, bilinear) and takes the peak
// to peak, its 260 and 5 being for the filtered wave. The recorder sends a
// period of a whole, even number of samples, larger by the filter's loss and
// ahead by its lag, so that the filtered wave's crest and trough fall on
// samples and every reading is the same.
struct SLeadOffWave
{
    int samples = 16;     // per period
    double gain = 1.0;    // of the host's filter at the wave's frequency
    double lag = 0.0;     // radians
};

SLeadOffWave LeadOffWave(double rate)
{
    SLeadOffWave wave;
    wave.samples = std::max(4, 2 * static_cast<int>(std::lround(rate / 31.2 / 2.0)));
    const double fraction = 50.0 / rate;
    // Rates below 189.4 per second leave the filter out.
    if (!(fraction > 0.0) || fraction > 0.264)
        return wave;
    const double t = std::tan(fraction * 0.4730553 * 3.14159);
    const double w = 2.0 * std::numbers::pi / wave.samples;
    // Each section: b (1 + z^-1)^2 / (1 - a1 z^-1 - a2 z^-2) at z = e^jw.
    std::complex<double> response = 1.0;
    const std::complex<double> z1 = std::polar(1.0, -w);
    for (const auto& [kFactor, tFactor] : {std::pair{11.4878, 4.2075788}, std::pair{9.14013, 5.79242}})
    {
        const double k = kFactor * t * t;
        const double b = k / (tFactor * t + 1.0 + k);
        const double a1 = 2.0 * b * (1.0 - k) / k;
        const double a2 = 1.0 - (4.0 * b + a1);
        response *= b * (1.0 + z1) * (1.0 + z1) / (1.0 - a1 * z1 - a2 * z1 * z1);
    }
    wave.gain = std::abs(response);
    wave.lag = -std::arg(response);
    return wave;
}

} // namespace

bool CSimulatedBioAmpRecorder::VariantOf(const std::string& family, Variant& variant)
{
    for (const BioFamilyRow& row : BIO_FAMILIES)
        if (family == row.name)
        {
            variant = row.variant;
            return true;
        }
    return false;
}

const std::vector<std::string>& CSimulatedBioAmpRecorder::FamilyNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const BioFamilyRow& row : BIO_FAMILIES)
            list.emplace_back(row.name);
        return list;
    }();
    return names;
}

int CSimulatedBioAmpRecorder::EegConverterDigit(int input)
{
    return input >= 0 && input < 24 ? EEG_DIGITS[input] : 0;
}

CSimulatedBioAmpRecorder::CSimulatedBioAmpRecorder(std::string family, const Variant& variant, std::string serial)
    : CSimulatedUsbRecorder(std::move(family), variant.productId, serial.substr(0, 14), IN_PIPE, OUT_PIPE),
      m_variant(variant)
{
}

std::vector<uint8_t> CSimulatedBioAmpRecorder::GetIdentificationBlock() const
{
    // The EEG holds 14 characters from byte 2, the others 13 from byte 4.
    if (m_variant.dialect == Dialect::EEG)
        return SerialBlock(GetSerial(), IDENTIFICATION_BYTES, 2, 14);
    return SerialBlock(GetSerial(), IDENTIFICATION_BYTES, 4, 13);
}

std::vector<uint8_t> CSimulatedBioAmpRecorder::GetSetupBlock() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_block;
}

uint32_t CSimulatedBioAmpRecorder::GetChannelMask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mask;
}

uint16_t CSimulatedBioAmpRecorder::GetDivider() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_divider;
}

uint16_t CSimulatedBioAmpRecorder::GetSyncRole() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_syncRole;
}

bool CSimulatedBioAmpRecorder::IsSampling() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sampling;
}

void CSimulatedBioAmpRecorder::SetTestSignalCodes(uint32_t peakToPeak)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_square16 = peakToPeak;
}

void CSimulatedBioAmpRecorder::SetSyncInput(bool seen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_syncSeen = seen;
}

uint32_t CSimulatedBioAmpRecorder::InputWord(int input, uint64_t subFrame) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return InputWordLocked(input, subFrame);
}

int CSimulatedBioAmpRecorder::ChannelByteLocked(int input) const
{
    // The ECG35's block starts one register earlier than the others'.
    const size_t first = m_variant.dialect == Dialect::ECG35 ? 4 : 5;
    const size_t at = first + static_cast<size_t>(input % 8);
    return at < m_block.size() ? m_block[at] : 0x60;
}

bool CSimulatedBioAmpRecorder::RecordsSineLocked(int input) const
{
    const int setting = ChannelByteLocked(input);
    if (setting == 0x61 || setting == 0x65)
        return false;
    if (m_variant.dialect != Dialect::EEG)
        return true;
    // The EEG's lead-off modes drive its inputs instead.
    const uint8_t byte4 = m_block.size() > 4 ? m_block[4] : 0;
    return byte4 != 0x01 && byte4 != 0x0A;
}

uint32_t CSimulatedBioAmpRecorder::RecordingWordOfSine(int input, double sine) const
{
    if (m_variant.dialect == Dialect::EEG)
    {
        // Recording: a 2 Hz sine of 20 to 160 mV, visible on the inputs' +-180 mV.
        const double mv = 20.0 * (input % 8 + 1) * sine;
        return static_cast<uint32_t>(static_cast<int32_t>(CSimulatedSine::RoundHalfAway(mv * 2147483392.0 / 187.5)));
    }
    // Recording: a 2 Hz sine over (input + 1) / 16 of the half range.
    const bool wide = m_variant.dialect == Dialect::Pleck;
    const double mid = wide ? 8388608.0 : 32768.0;
    const double top = wide ? 16777215.0 : 65535.0;
    const double amplitude = (input + 1) * (top / 2) / 16.0;
    return static_cast<uint32_t>(CSimulatedSine::RoundHalfAway(std::fmin(std::fmax(mid + amplitude * sine, 0.0), top)));
}

uint32_t CSimulatedBioAmpRecorder::InputWordLocked(int input, uint64_t subFrame) const
{
    const double rate = m_streamRate > 0 ? m_streamRate : 1000.0;
    if (RecordsSineLocked(input))
        return RecordingWordOfSine(input, CSimulatedSine::Wave(subFrame, 2, 1, rate));
    // A 1 Hz square: high in the first half of each second.
    const bool high = CSimulatedSine::InFirstHalf(subFrame, 1, 1, rate);
    const int setting = ChannelByteLocked(input);
    const uint8_t byte4 = m_block.size() > 4 ? m_block[4] : 0;

    if (m_variant.dialect == Dialect::EEG)
    {
        auto word = [](double v) { return static_cast<uint32_t>(static_cast<int32_t>(std::lround(v))); };
        if (setting == 0x61)
            return 0;
        if (setting == 0x65)
            return word(high ? EEG_SQUARE / 2 : -(EEG_SQUARE / 2));
        const int digit = EegConverterDigit(input);
        if (byte4 == 0x01 && m_block.size() > 15 && digit > 0 && (m_block[15] & (1u << (digit - 1))))
        {
            // The excitation: a square wave of about 31 Hz.
            const bool up = (subFrame / 8) % 2 == 0;
            return word(up ? EEG_LEAD_OFF_SQUARE / 2 : -(EEG_LEAD_OFF_SQUARE / 2));
        }
        if (byte4 == 0x01)
            return 0;
        if (byte4 == 0x0A)
        {
            // Lead-off detection: the lead-off scale reads raw / 1e6, and the
            // host gives (peak to peak after its 50 Hz low-pass - 260) / 5 kilohms.
            const SLeadOffWave wave = LeadOffWave(rate);
            const double peakToPeak = (5.0 * LeadOffKilohms(input) + 260.0) * 1e6 / wave.gain;
            const double phase = 2.0 * std::numbers::pi * static_cast<double>(subFrame % wave.samples) / wave.samples;
            return word(peakToPeak / 2 * std::cos(phase + wave.lag));
        }
        return 0; // the recording's sine is RecordsSineLocked's
    }

    const bool wide = m_variant.dialect == Dialect::Pleck;
    const double mid = wide ? 8388608.0 : 32768.0;
    const double square = wide ? SQUARE_24 : m_square16;
    const double top = wide ? 16777215.0 : 65535.0;
    const bool skinInput = m_variant.model == 24 && input == 0;
    auto clamp = [top](double v) { return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0), top))); };
    if (setting == 0x61 || setting == 0x65)
    {
        if (skinInput)
            return K7W_SKIN_LEVEL;
        if (setting == 0x61)
            return clamp(mid);
        return clamp(high ? mid + square / 2 : mid - square / 2);
    }
    return clamp(mid); // the recording's sine is RecordsSineLocked's
}

void CSimulatedBioAmpRecorder::RestartLocked()
{
    m_inputs.clear();
    // The QV-BIO9 has four inputs whatever the host enables.
    const uint32_t mask = m_variant.model == 20 ? (m_mask & 0x0F) : m_mask;
    for (int b = 0; b < 32; ++b)
        if (mask & (1u << b))
            m_inputs.push_back(b);
    if (!m_sampling || m_divider == 0 || m_inputs.empty())
    {
        StopStreamLocked();
        return;
    }
    m_streamRate = CONVERTER_CLOCK / m_divider;
    StartStreamLocked(m_streamRate, static_cast<uint32_t>(m_inputs.size() * static_cast<size_t>(WordBytes())));
    // The front end answers a new start with 128 bytes the host drops (not the
    // ECG35, whose driver reads none).
    if (m_variant.dialect != Dialect::ECG35 && m_discardPending)
        SendBeforeStreamLocked(std::vector<uint8_t>(DISCARD_BYTES, 0));
    m_discardPending = 0;
}

bool CSimulatedBioAmpRecorder::OnBulkWrite(const uint8_t* data, uint32_t length)
{
    m_block.assign(data, data + length);
    m_discardPending = DISCARD_BYTES;
    return true;
}

bool CSimulatedBioAmpRecorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    if (!BeginVendorIn(setup, data, transferred))
        return false;
    switch (setup.request)
    {
    case BIO_REQ_IDENTIFY:
        if (setup.value != IDENTIFICATION_VALUE)
            return false;
        Answer(GetIdentificationBlock(), setup, data, transferred);
        return true;
    case BIO_REQ_ARM:
        m_sampling = true;
        if (m_variant.dialect == Dialect::EEG)
        {
            m_mask = (static_cast<uint32_t>(setup.value) << 16) | setup.index;
            // The EEG starts when its rate arrives (request 7).
            return true;
        }
        m_mask = setup.index;
        if (m_variant.dialect != Dialect::ECG35)
        {
            m_divider = setup.value;
            RestartLocked();
        }
        return true;
    case BIO_REQ_INFO:
        if (m_variant.dialect == Dialect::ECG35 && setup.index != 0)
        {
            m_divider = setup.index;
            RestartLocked();
        }
        return true;
    case BIO_REQ_RATE:
        if (m_variant.dialect != Dialect::EEG)
            return false;
        m_divider = setup.value;
        // Every start of the EEG is followed by its 128 bytes.
        m_discardPending = DISCARD_BYTES;
        RestartLocked();
        return true;
    case BIO_REQ_STOP:
        m_sampling = false;
        StopStreamLocked();
        return true;
    case BIO_REQ_SYNC_ROLE:
        m_syncRole = setup.value;
        return true;
    case BIO_REQ_SYNC_PROBE:
    case BIO_REQ_SYNC_READ:
        if (setup.length > 0)
            data[0] = m_syncSeen ? 1 : 0;
        return true;
    case BIO_REQ_SYNC_DRIVE:
        return true;
    default:
        return false;
    }
}

void CSimulatedBioAmpRecorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // The recording's 2 Hz sines at a whole rate from a turn of each input's words;
    // the test modes and other rates word by word.
    uint64_t n = 0;
    if (m_streamRate <= 0 || !CSimulatedSine::StepsOfTurn(1, m_streamRate, n) || m_inputs.size() > m_inputWords.size())
    {
        CSimulatedUsbRecorder::FillSubFrames(first, count, out);
        return;
    }
    const double* sines = m_sines.Turn(n);
    const int bytes = WordBytes();
    const size_t stride = StreamSubFrameBytesLocked();
    uint8_t* column = out;
    for (size_t c = 0; c < m_inputs.size(); ++c, column += bytes)
    {
        const int input = m_inputs[c];
        uint8_t* at = column;
        if (!RecordsSineLocked(input))
        {
            for (uint64_t j = 0; j < count; ++j, at += stride)
            {
                const uint32_t word = InputWordLocked(input, first + j);
                for (int b = 0; b < bytes; ++b)
                    at[b] = static_cast<uint8_t>(word >> (8 * b));
            }
            continue;
        }
        const uint32_t* words = m_inputWords[c].Get(n, static_cast<uint64_t>(input),
                                                    [&](uint64_t k) { return RecordingWordOfSine(input, sines[k]); });
        const uint64_t step = 2 % n;
        uint64_t k = CSimulatedSine::StepOf(first, 2, n);
        for (uint64_t j = 0; j < count; ++j, at += stride)
        {
            const uint32_t word = words[k];
            for (int b = 0; b < bytes; ++b)
                at[b] = static_cast<uint8_t>(word >> (8 * b));
            k += step;
            if (k >= n)
                k -= n;
        }
    }
}

void CSimulatedBioAmpRecorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    const int bytes = WordBytes();
    for (int input : m_inputs)
    {
        const uint32_t word = InputWordLocked(input, index);
        for (int k = 0; k < bytes; ++k)
            *out++ = static_cast<uint8_t>(word >> (8 * k));
    }
}
