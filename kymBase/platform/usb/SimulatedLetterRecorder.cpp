#include "platform/usb/SimulatedLetterRecorder.h"

#include "platform/usb/SimulatedSine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace
{

constexpr std::array<uint8_t, 8> LETTER_SIM_CODES_331 = {0x87, 0xC7, 0x97, 0xD7, 0xA7, 0xE7, 0xB7, 0xF7};
constexpr std::array<uint8_t, 4> LETTER_SIM_CODES_539 = {0x97, 0xD7, 0xA7, 0xE7};

// The number after the last occurrence of a letter; fallback without one.
int LetterSimNumberAfter(const std::string& text, char letter, bool last, int fallback)
{
    const size_t at = last ? text.rfind(letter) : text.find(letter);
    if (at == std::string::npos || at + 1 >= text.size())
        return fallback;
    const char* start = text.c_str() + at + 1;
    char* end = nullptr;
    const long value = std::strtol(start, &end, 10);
    return end == start ? fallback : static_cast<int>(value);
}

uint16_t LetterSimProduct(CSimulatedLetterRecorder::EModel model)
{
    switch (model)
    {
    case CSimulatedLetterRecorder::EModel::Kym539: return CSimulatedLetterRecorder::PRODUCT_KYM539;
    case CSimulatedLetterRecorder::EModel::Kym339: return CSimulatedLetterRecorder::PRODUCT_KYM339;
    default: return CSimulatedLetterRecorder::PRODUCT_KYM331;
    }
}

// The KYM331's counts: three bytes, the low one and each higher one plus 1.
uint64_t LetterSimCount(const uint8_t* b)
{
    return b[0] + 256u * static_cast<uint8_t>(b[1] - 1) + 65536u * static_cast<uint8_t>(b[2] - 1);
}

uint16_t LetterSim16(const uint8_t* b)
{
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

// The KYM331 counts its times at 20 kHz (the width field at 10 kHz, one count
// for each of the pulse's two phases).
constexpr double LETTER_SIM_331_TICK = 1.0 / 20000.0;
// The delay the host sends is 0.1 s longer: the recorder spends that time
// arming its outputs before their delay starts.
constexpr uint64_t LETTER_SIM_331_ARMING = 2000;
// The KYM539's segment table counts 10 us steps; a duration code of 0 is a
// full segment of 65535, any other the code less 257.
constexpr double LETTER_SIM_539_TICK = 1.0 / 100000.0;

// One output's 21 bytes of the KYM331's block (SimulatedLetterRecorder.h).
CSimulatedOutputProgram LetterSim331Program(const uint8_t* b)
{
    CSimulatedOutputProgram program(LETTER_SIM_331_TICK);
    const uint64_t delay = LetterSimCount(b);
    const uint64_t gap = LetterSimCount(b + 3);
    const uint64_t phase = LetterSimCount(b + 6);
    const uint64_t off = LetterSimCount(b + 9);
    const double holding = LetterSim16(b + 12) & 0xFFF;
    const double first = LetterSim16(b + 14) & 0xFFF;
    const double second = LetterSim16(b + 16) & 0xFFF;
    uint64_t pulses = b[18];
    const uint64_t trains = b[19];
    program.SetDelay(delay > LETTER_SIM_331_ARMING ? delay - LETTER_SIM_331_ARMING : 0, holding);
    if (b[20] == 10 || b[20] == 12)
    {
        // Steps: the width field is the whole step; the second level is the
        // increment's code (12 bits, a fall wrapped below 4096).
        pulses -= std::min<uint64_t>(pulses, b[20] == 12 ? 2 : 1);
        const double increment = second >= 2048 ? second - 4096.0 : second;
        if (pulses > 0)
        {
            program.AddGroup(pulses);
            program.AddSegment(first, phase, increment);
            program.AddSegment(holding, b[20] == 10 ? off : 0);
        }
        program.AddEntry(holding, gap);
    }
    else if (pulses > 0)
    {
        // Each pulse's two phases, the time off after each but the train's last,
        // which the gap to the next train follows instead.
        program.AddGroup(pulses - 1);
        program.AddSegment(first, phase);
        program.AddSegment(second, phase);
        program.AddSegment(holding, off);
        program.AddGroup(1);
        program.AddSegment(first, phase);
        program.AddSegment(second, phase);
        program.AddSegment(holding, gap);
    }
    program.SetRepeats(trains > 0 ? trains : 1);
    program.SetEndLevel(holding);
    return program;
}

} // namespace

CSimulatedLetterRecorder::CSimulatedLetterRecorder(std::string family, EModel model, std::string serial)
    : CSimulatedUsbRecorder(std::move(family), LetterSimProduct(model), serial, IN_PIPE, OUT_PIPE), m_model(model)
{
    int year = 0;
    int a = 0;
    int b = 0;
    int firmware = LetterSimNumberAfter(serial, 'F', true, 5);
    if (std::sscanf(serial.c_str(), "%d-%d-%d", &year, &a, &b) == 3 && year >= 2000)
    {
        year -= 2000;
        firmware = 5;
    }
    else
    {
        year = 20;
        a = LetterSimNumberAfter(serial, 'B', false, 60);
        b = LetterSimNumberAfter(serial, 'N', false, 1);
    }
    m_identification[4] = static_cast<uint8_t>(firmware);
    m_identification[5] = static_cast<uint8_t>(year);
    m_identification[6] = static_cast<uint8_t>(a);
    m_identification[7] = static_cast<uint8_t>(b);
    if (Is331())
        m_list = LETTER_SIM_CODES_331;
    else
        std::copy(LETTER_SIM_CODES_539.begin(), LETTER_SIM_CODES_539.end(), m_list.begin());
}

std::array<uint8_t, 8> CSimulatedLetterRecorder::GetIdentificationReply() const
{
    return m_identification;
}

bool CSimulatedLetterRecorder::IsSampling() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sampling;
}

std::array<uint8_t, 8> CSimulatedLetterRecorder::GetChannelList() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_list;
}

uint16_t CSimulatedLetterRecorder::GetRecordingMask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recording;
}

uint16_t CSimulatedLetterRecorder::GetTimerWord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timerWord;
}

uint16_t CSimulatedLetterRecorder::GetChannelCountWord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_countWord;
}

uint16_t CSimulatedLetterRecorder::GetInputModeIndex() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_inputMode;
}

uint16_t CSimulatedLetterRecorder::GetOutputLevel(int output) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return output == 1 ? m_levels[1] : m_levels[0];
}

uint16_t CSimulatedLetterRecorder::GetDigitalOutputs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_digitalOutputs;
}

uint16_t CSimulatedLetterRecorder::GetDigitalOutputFlag() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_digitalFlag;
}

UsbSetupPacket CSimulatedLetterRecorder::GetSegmentRequest() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_segmentRequest;
}

void CSimulatedLetterRecorder::SetTriggerSubFrame(uint64_t index)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_trigger = index;
}

uint16_t CSimulatedLetterRecorder::AnalogWordOfSine(double sine)
{
    return static_cast<uint16_t>(32768 + CSimulatedSine::RoundHalfAway(12000.0 * sine));
}

uint16_t CSimulatedLetterRecorder::AnalogWord(int input, uint64_t subFrame, double rate)
{
    if (rate <= 0)
        return 32768;
    // input + 1 cycles a second (none for an input the list does not know).
    return AnalogWordOfSine(CSimulatedSine::Wave(subFrame, static_cast<uint64_t>(std::max(input + 1, 0)), 1, rate));
}

double CSimulatedLetterRecorder::RateFromTimer(uint16_t timerWord, int inputs)
{
    // The host sends 100000 / r - n + 1.
    const int ticks = static_cast<int>(timerWord) + inputs - 1;
    return ticks > 0 ? TIMER_CLOCK / ticks : 0.0;
}

int CSimulatedLetterRecorder::InputOfCode(uint8_t code) const
{
    if (Is331())
    {
        for (size_t i = 0; i < LETTER_SIM_CODES_331.size(); ++i)
            if (LETTER_SIM_CODES_331[i] == code)
                return static_cast<int>(i);
        return -1;
    }
    for (size_t i = 0; i < LETTER_SIM_CODES_539.size(); ++i)
        if (LETTER_SIM_CODES_539[i] == code)
            return static_cast<int>(i);
    return -1;
}

int CSimulatedLetterRecorder::OutputWordsLocked() const
{
    if (Is331())
        return ((m_recording & 1) ? 1 : 0) + ((m_recording & 2) ? 1 : 0);
    return (m_countWord & 0x100) ? 1 : 0;
}

void CSimulatedLetterRecorder::RestartStreamLocked()
{
    const int inputs = InputsLocked();
    const double rate = RateFromTimer(m_timerWord, inputs);
    const int words = inputs + OutputWordsLocked() + (DigitalWordLocked() ? 1 : 0);
    if (!m_sampling || !m_timerSet || rate <= 0 || words == 0)
    {
        StopStreamLocked();
        return;
    }
    m_streamRate = rate;
    m_streamInputs = inputs;
    StartStreamLocked(rate, static_cast<uint32_t>(2 * words));
}

bool CSimulatedLetterRecorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    const bool read = setup.requestType == USB_REQUEST_TYPE_VENDOR_IN;
    const char letter = static_cast<char>(setup.request);
    const bool readLetter =
        letter == 'H' || letter == 'K' || letter == 'M' || (Is331() && (letter == 'L' || letter == 'U'));
    const bool writeLetter = letter == 'J' || letter == 'O' ||
                             (Is331() ? (letter == 'Q' || letter == 'T') : (letter == 'N' || letter == 'P'));
    if (readLetter)
    {
        if (!read || !BeginVendorIn(setup, data, transferred))
            return false;
    }
    else if (!writeLetter || setup.requestType != USB_REQUEST_TYPE_VENDOR_OUT)
        return false;

    auto putWord = [this](size_t at, uint16_t word)
    {
        m_list[at] = static_cast<uint8_t>(word & 0xFF);
        m_list[at + 1] = static_cast<uint8_t>(word >> 8);
    };
    switch (letter)
    {
    case 'H':
        if (setup.value != IDENTIFICATION_VALUE)
            return false;
        Answer(std::vector<uint8_t>(m_identification.begin(), m_identification.end()), setup, data, transferred);
        return true;
    case 'K':
        putWord(0, setup.value);
        putWord(2, setup.index);
        return true;
    case 'L':
        putWord(4, setup.value);
        putWord(6, setup.index);
        return true;
    case 'U': m_recording = setup.value; return true;
    case 'M':
        m_timerWord = setup.value;
        m_countWord = setup.index;
        m_timerSet = true;
        // The KYM539's stop loads 100 and 1: sampling ends.
        if (!Is331() && setup.value == 100 && setup.index == 1)
            m_sampling = false;
        RestartStreamLocked();
        return true;
    case 'J':
        m_sampling = true;
        RestartStreamLocked();
        return true;
    case 'O':
        m_levels[0] = static_cast<uint16_t>(setup.value & 0xFFF);
        m_tracks[0].Hold(ChangeMicrosecondsLocked(), m_levels[0]);
        return true;
    case 'Q':
        m_levels[1] = static_cast<uint16_t>(setup.value & 0xFFF);
        m_tracks[1].Hold(ChangeMicrosecondsLocked(), m_levels[1]);
        return true;
    case 'T':
        m_digitalOutputs = setup.value;
        m_digitalFlag = setup.index;
        return true;
    case 'N': m_inputMode = setup.index; return true;
    case 'P':
        m_segmentRequest = setup;
        if (m_segments.size() == 128)
            m_tracks[0].Play(ChangeMicrosecondsLocked(), SegmentProgramLocked());
        return true;
    default: return false;
    }
}

bool CSimulatedLetterRecorder::OnBulkWrite(const uint8_t* data, uint32_t length)
{
    if (Is331())
    {
        if (length != 64)
            return false;
        // The block starts both outputs at once.
        m_levels[0] = static_cast<uint16_t>((data[14] | (data[15] << 8)) & 0xFFF);
        m_levels[1] = static_cast<uint16_t>((data[35] | (data[36] << 8)) & 0xFFF);
        for (size_t o = 0; o < 2; ++o)
            m_tracks[o].Play(ChangeMicrosecondsLocked(), LetterSim331Program(data + 21 * o));
        return true;
    }
    if (length != 128)
        return false;
    m_levels[0] = static_cast<uint16_t>((data[0] | (data[1] << 8)) & 0xFFF);
    m_segments.assign(data, data + length);
    return true;
}

CSimulatedOutputProgram CSimulatedLetterRecorder::SegmentProgramLocked() const
{
    // After the delay of 'P' at the level the output held, its count of
    // segments as often as its train count says (0: once), then the last
    // segment's level.
    CSimulatedOutputProgram program(LETTER_SIM_539_TICK);
    auto ticks = [](uint16_t code) { return code == 0 ? uint64_t{65535} : (code > 257 ? code - 257u : 0u); };
    const size_t count = std::min<size_t>(m_segmentRequest.value & 0xFF, 32);
    const uint64_t trains = m_segmentRequest.value >> 8;
    program.SetDelay(ticks(m_segmentRequest.index), m_tracks[0].LevelAt(ChangeMicrosecondsLocked()));
    double last = 0x800;
    for (size_t k = 0; k < count; ++k)
    {
        last = LetterSim16(m_segments.data() + 4 * k) & 0xFFF;
        program.AddEntry(last, ticks(LetterSim16(m_segments.data() + 4 * k + 2)));
    }
    program.SetRepeats(trains > 0 ? trains : 1);
    program.SetEndLevel(last);
    return program;
}

void CSimulatedLetterRecorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // At a whole rate the inputs' sines from one turn of words; other rates word by word.
    uint64_t n = 0;
    if (!CSimulatedSine::StepsOfTurn(1, m_streamRate, n))
    {
        CSimulatedUsbRecorder::FillSubFrames(first, count, out);
        return;
    }
    const double* sines = m_sines.Turn(n);
    const uint16_t* words = m_words.Get(n, 0, [&](uint64_t k) { return AnalogWordOfSine(sines[k]); });
    struct Column
    {
        uint64_t step;
        uint64_t k;
    };
    std::array<Column, 8> columns{};
    const int inputs = std::min(m_streamInputs, static_cast<int>(m_list.size()));
    for (int i = 0; i < inputs; ++i)
    {
        const auto p = static_cast<uint64_t>(std::max(InputOfCode(m_list[static_cast<size_t>(i)]) + 1, 0));
        columns[static_cast<size_t>(i)] = {p % n, CSimulatedSine::StepOf(first, p, n)};
    }
    const size_t bytes = StreamSubFrameBytesLocked();
    uint8_t* const start = out;
    for (uint64_t j = 0; j < count; ++j, out += bytes)
    {
        uint8_t* at = out;
        auto put = [&at](uint16_t word) {
            *at++ = static_cast<uint8_t>(word & 0xFF);
            *at++ = static_cast<uint8_t>(word >> 8);
        };
        for (int i = 0; i < inputs; ++i)
        {
            Column& column = columns[static_cast<size_t>(i)];
            put(words[column.k]);
            column.k += column.step;
            if (column.k >= n)
                column.k -= n;
        }
        PutTrailingWordsLocked(first + j, at, false);
    }
    // The recorded outputs (bit 15 on the trigger's sub-frame) and the input
    // wired to output 1, down their columns.
    const std::array<bool, 2> recorded = {Is331() ? (m_recording & 1) != 0 : (m_countWord & 0x100) != 0,
                                          Is331() && (m_recording & 2) != 0};
    uint8_t* column = start + 2 * inputs;
    for (size_t o = 0; o < 2; ++o)
    {
        if (!recorded[o])
            continue;
        FillTrackColumnLocked(m_tracks[o], first, count, column, bytes);
        if (m_trigger >= first && m_trigger - first < count)
            column[(m_trigger - first) * bytes + 1] |= 0x80;
        column += 2;
    }
    for (int i = 0; i < inputs; ++i)
        if (InputOfCode(m_list[static_cast<size_t>(i)]) == LoopbackInput())
            FillTrackColumnLocked(m_tracks[0], first, count, start + 2 * i, bytes,
                                  [this](uint16_t word) { return LoopbackWordLocked(word); });
}

int CSimulatedLetterRecorder::LoopbackInput() const
{
    return Is331() ? 7 : 3;
}

uint16_t CSimulatedLetterRecorder::LoopbackWordLocked(uint16_t output) const
{
    // The output's 12-bit code over its span (+-10 V over 4096 codes on the
    // KYM331, +-5 V on the KYM539), read by an input of the same span.
    const double span = Is331() ? 10.0 : 5.0;
    const double volts = static_cast<double>(output & 0xFFF) * 2.0 * span / 4096.0 - span;
    return SimulatedInputCode(volts, -span, span);
}

void CSimulatedLetterRecorder::PutTrailingWordsLocked(uint64_t index, uint8_t* out, bool outputs) const
{
    auto put = [&out](uint16_t word)
    {
        *out++ = static_cast<uint8_t>(word & 0xFF);
        *out++ = static_cast<uint8_t>(word >> 8);
    };
    const uint16_t flag = index == m_trigger ? 0x8000 : 0;
    const double t = SubFrameMicrosecondsLocked(index);
    // Without `outputs` their words are left for their columns.
    auto output = [&](size_t o) {
        if (outputs)
            put(static_cast<uint16_t>(m_tracks[o].WordAt(t) | flag));
        else
            out += 2;
    };
    if (Is331())
    {
        if (m_recording & 1)
            output(0);
        if (m_recording & 2)
            output(1);
    }
    else if (m_countWord & 0x100)
        output(0);
    if (DigitalWordLocked())
        put(static_cast<uint16_t>((index / 10) & 0xF));
}

void CSimulatedLetterRecorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    auto put = [&out](uint16_t word)
    {
        *out++ = static_cast<uint8_t>(word & 0xFF);
        *out++ = static_cast<uint8_t>(word >> 8);
    };
    for (int i = 0; i < m_streamInputs && i < static_cast<int>(m_list.size()); ++i)
    {
        const int input = InputOfCode(m_list[static_cast<size_t>(i)]);
        put(input == LoopbackInput() ? LoopbackWordLocked(m_tracks[0].WordAt(SubFrameMicrosecondsLocked(index)))
                                     : AnalogWord(input, index, m_streamRate));
    }
    PutTrailingWordsLocked(index, out, true);
}
