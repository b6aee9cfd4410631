#include "platform/usb/SimulatedKym55xRecorder.h"

#include "platform/usb/SimulatedSine.h"

#include <bit>
#include <cstring>

namespace {

enum : uint8_t
{
    K55SIM_IDENTIFY = 0,
    K55SIM_ENABLE = 2,
    K55SIM_SAMPLING = 3,
    K55SIM_STOP = 4,
    K55SIM_START = 5,
    K55SIM_SYNC_READ = 6,
    K55SIM_SYNC_DRIVE = 7,
    K55SIM_FRONT_END = 8,
    K55SIM_DIGITAL_OUT = 9,
    K55SIM_BAROMETER = 10,
    K55SIM_COEFFICIENTS = 11,
    K55SIM_SELF_TEST_RUN = 13,
    K55SIM_SELF_TEST_RESULT = 14,
    K55SIM_LEVEL = 15,
    K55SIM_START_OUTPUTS = 16,
    K55SIM_INIT = 17,
    K55SIM_CALIBRATION = 18,
    K55SIM_MODULE_COMMAND = 100,
    K55SIM_MODULE_CODES = 101,
    K55SIM_ANNOUNCE = 104,
    K55SIM_END = 105,
};

void K55SimPut16(std::array<uint8_t, 64>& block, size_t at, uint16_t word)
{
    block[at] = static_cast<uint8_t>(word & 0xFF);
    block[at + 1] = static_cast<uint8_t>(word >> 8);
}

uint16_t K55SimWord(const std::vector<uint8_t>& bytes, size_t word)
{
    return 2 * word + 1 < bytes.size() ? static_cast<uint16_t>(bytes[2 * word] | (bytes[2 * word + 1] << 8)) : 0;
}

// The time step of every output: 50 us, times the header's multiplier.
constexpr double K55SIM_TIME_STEP = 0.00005;
// Request 104 and 105 indexes of an output's header and table.
constexpr uint16_t K55SIM_DIGITAL_HEADER = 4;
constexpr uint16_t K55SIM_DIGITAL_TABLE = 3;

// An output's programme from its header (delay high and low, rest level,
// entries, repeats (0: until stopped), end level, multiplier) and its table.
CSimulatedOutputProgram K55SimProgram(const std::vector<uint8_t>& header, const std::vector<uint8_t>& table)
{
    const uint16_t multiplier = K55SimWord(header, 6);
    CSimulatedOutputProgram program(K55SIM_TIME_STEP * (multiplier > 0 ? multiplier : 1));
    program.SetDelay((static_cast<uint64_t>(K55SimWord(header, 0)) << 16) | K55SimWord(header, 1), K55SimWord(header, 2));
    program.AddLevelCountTable(table.data(), table.size(), K55SimWord(header, 3));
    program.SetRepeats(K55SimWord(header, 4));
    program.SetEndLevel(K55SimWord(header, 5));
    return program;
}

} // namespace

CSimulatedKym55xRecorder::CSimulatedKym55xRecorder(std::string family, uint16_t productId, std::string serial)
    : CSimulatedUsbRecorder(std::move(family), productId, serial.size() > 15 ? serial.substr(0, 15) : serial, IN_PIPE,
                            OUT_PIPE)
{
    // A calibrated recorder: every pair far enough apart, entry 7 within the
    // 556's limits, stimulator codes near the nominal ones.
    m_calibration[0] = 'Y';
    for (size_t k = 0; k < 7; ++k)
    {
        K55SimPut16(m_calibration, 15 + 4 * k, static_cast<uint16_t>(2000 + k));
        K55SimPut16(m_calibration, 17 + 4 * k, static_cast<uint16_t>(60000 - k));
    }
    K55SimPut16(m_calibration, 43, 50000);
    K55SimPut16(m_calibration, 45, 39000);
    K55SimPut16(m_calibration, 48, 0x8010);
    K55SimPut16(m_calibration, 50, 0xC020);
    K55SimPut16(m_calibration, 52, 0x7FF0);
    K55SimPut16(m_calibration, 54, 0xBFE0);
    // Barometer of kind 0 with c1 = 1: 51697 / 64 counts read about 759 mmHg at 25 degrees.
    m_coefficients[3] = 0x20;
    m_barometer = {0xC9, 0xF1, 0x06, 0x40, 0, 0, 0, 0};
    ResetOutputsLocked();
}

void CSimulatedKym55xRecorder::ResetOutputsLocked()
{
    // The stimulators rest at the code their own calibration found for 0 V.
    for (size_t o = 0; o < m_tracks.size(); ++o)
        m_tracks[o].Reset(o < 2 ? StimulatorZeroLocked(static_cast<int>(o)) : 0.0);
}

uint16_t CSimulatedKym55xRecorder::StimulatorZeroLocked(int output) const
{
    const size_t at = output == 0 ? 48 : 52;
    return static_cast<uint16_t>(m_calibration[at] | (m_calibration[at + 1] << 8));
}

uint16_t CSimulatedKym55xRecorder::LoopbackWordLocked(uint16_t s1) const
{
    // S1's code in volts by the recorder's own calibration (7.5 V at its span),
    // read by the +-10 V input.
    const double zero = StimulatorZeroLocked(0);
    const double span = m_calibration[50] | (m_calibration[51] << 8);
    const double volts = span != zero ? 7.5 * (s1 - zero) / (span - zero) : 0.0;
    return SimulatedInputCode(volts, -10.0, 10.0);
}

void CSimulatedKym55xRecorder::StartOutputsLocked(uint16_t mask)
{
    const double now = ChangeMicrosecondsLocked();
    for (int o = 0; o < 3; ++o)
        if (mask & (1u << o))
        {
            const auto header = m_blocks.find(static_cast<uint16_t>(256 * o));
            const auto table = m_blocks.find(static_cast<uint16_t>(256 * o + 1));
            if (header != m_blocks.end() && table != m_blocks.end())
                m_tracks[static_cast<size_t>(o)].Play(now, K55SimProgram(header->second, table->second));
        }
    if (mask & 8u)
    {
        const auto header = m_blocks.find(K55SIM_DIGITAL_HEADER);
        const auto table = m_blocks.find(K55SIM_DIGITAL_TABLE);
        if (header != m_blocks.end() && table != m_blocks.end())
            m_tracks[3].Play(now, K55SimProgram(header->second, table->second));
    }
}

void CSimulatedKym55xRecorder::SetCalibrationBlock(const std::array<uint8_t, 64>& block)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calibration = block;
    ResetOutputsLocked();
}

std::array<uint8_t, 64> CSimulatedKym55xRecorder::GetCalibrationBlock() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calibration;
}

void CSimulatedKym55xRecorder::SetBarometerReply(const std::array<uint8_t, 8>& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_barometer = reply;
}

void CSimulatedKym55xRecorder::SetCoefficientReply(const std::array<uint8_t, 16>& reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_coefficients = reply;
}

void CSimulatedKym55xRecorder::SetModuleCodes(const std::array<uint8_t, 8>& codes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_moduleCodes = codes;
}

void CSimulatedKym55xRecorder::SetSelfTestResult(const std::array<uint8_t, 8>& result, uint32_t replyBytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_selfTest = result;
    m_selfTestBytes = replyBytes;
}

void CSimulatedKym55xRecorder::SetSyncSeen(bool seen)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_syncSeen = seen;
}

uint16_t CSimulatedKym55xRecorder::GetChannelGroup(uint16_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (index < 4)
        return m_analogGroups[index];
    return index == 16 ? m_outputGroup : index == 32 ? m_dinGroup : 0;
}

uint16_t CSimulatedKym55xRecorder::GetDivider() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_divider;
}

uint16_t CSimulatedKym55xRecorder::GetStartWord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_startWord;
}

uint16_t CSimulatedKym55xRecorder::GetSyncRole() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_syncRole;
}

uint16_t CSimulatedKym55xRecorder::GetFrontEndValue() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frontEndValue;
}

uint16_t CSimulatedKym55xRecorder::GetFrontEndIndex() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frontEndIndex;
}

uint16_t CSimulatedKym55xRecorder::GetDigitalOutputs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_digitalOutputs;
}

bool CSimulatedKym55xRecorder::IsSelfTestRun() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_selfTestRun;
}

std::map<uint16_t, uint16_t> CSimulatedKym55xRecorder::GetOutputLevels() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_levels;
}

std::vector<uint8_t> CSimulatedKym55xRecorder::GetCapturedBlock(uint16_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_blocks.find(index);
    return it == m_blocks.end() ? std::vector<uint8_t>{} : it->second;
}

uint16_t CSimulatedKym55xRecorder::GetAnnouncedLength(uint16_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_lengths.find(index);
    return it == m_lengths.end() ? 0 : it->second;
}

int CSimulatedKym55xRecorder::WordsPerSubFrame() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return AnalogCountLocked() + OutputCountLocked() + DinCountLocked();
}

int CSimulatedKym55xRecorder::AnalogCountLocked() const
{
    int n = 0;
    for (uint16_t g : m_analogGroups)
        n += std::popcount(g);
    return n;
}

int CSimulatedKym55xRecorder::OutputCountLocked() const
{
    return std::popcount(static_cast<unsigned>(m_outputGroup & 0xF));
}

int CSimulatedKym55xRecorder::DinCountLocked() const
{
    return m_dinGroup & 1;
}

uint16_t CSimulatedKym55xRecorder::Word(uint64_t i, int position, int analog, int outputs)
{
    if (position < analog)
        return static_cast<uint16_t>((1000u * static_cast<unsigned>(position + 1) + 37u * i) & 0xFFFF);
    if (position < analog + outputs)
        return static_cast<uint16_t>(0x8000 + 256 * (position - analog) + (i & 0xFF));
    return static_cast<uint16_t>(i & 0xFF);
}

void CSimulatedKym55xRecorder::StartLocked()
{
    m_analogCount = AnalogCountLocked();
    m_outputCount = OutputCountLocked();
    m_analogOrder.clear();
    for (int g = 0; g < 4; ++g)
        for (int b = 0; b < 16; ++b)
            if (m_analogGroups[static_cast<size_t>(g)] & (1u << b))
                m_analogOrder.push_back(16 * g + b);
    m_outputOrder.clear();
    for (int o = 0; o < 4; ++o)
        if (m_outputGroup & (1u << o))
            m_outputOrder.push_back(o);
    m_words = m_analogCount + m_outputCount + DinCountLocked();
    if (m_words == 0 || m_divider == 0)
    {
        StopStreamLocked();
        return;
    }
    StartStreamLocked(TIMER_CLOCK / m_divider, static_cast<uint32_t>(2 * m_words));
}

bool CSimulatedKym55xRecorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    if (!BeginVendorIn(setup, data, transferred))
        return false;
    auto answer = [&](const uint8_t* bytes, size_t count) {
        const size_t n = std::min<size_t>(count, setup.length);
        std::memcpy(data, bytes, n);
    };
    switch (setup.request)
    {
    case K55SIM_IDENTIFY:
        if (setup.value != 0x0BF0)
            return false;
        Answer(SerialBlock(GetSerial(), 64, 2, 15), setup, data, transferred);
        return true;
    case K55SIM_ENABLE:
        if (setup.index < 4)
            m_analogGroups[setup.index] = setup.value;
        else if (setup.index == 16)
            m_outputGroup = setup.value;
        else if (setup.index == 32)
            m_dinGroup = setup.value;
        return true;
    case K55SIM_SAMPLING:
        m_divider = static_cast<uint16_t>(setup.value + 1);
        m_startWord = setup.index;
        StartLocked();
        return true;
    case K55SIM_STOP: StopStreamLocked(); return true;
    case K55SIM_START:
        m_syncRole = setup.value;
        m_divider = static_cast<uint16_t>(setup.index + 1);
        StartLocked();
        // The outputs of the sampling set-up's start word start with the sampling.
        StartOutputsLocked(m_startWord & 0x0F);
        return true;
    case K55SIM_SYNC_READ:
        if (setup.length > 0)
            data[0] = m_syncSeen ? 1 : 0;
        return true;
    case K55SIM_SYNC_DRIVE: return true;
    case K55SIM_FRONT_END:
        m_frontEndValue = setup.value;
        m_frontEndIndex = setup.index;
        return true;
    case K55SIM_DIGITAL_OUT:
        m_digitalOutputs = setup.value;
        m_tracks[3].Hold(ChangeMicrosecondsLocked(), setup.value & 0xFF);
        return true;
    case K55SIM_BAROMETER:
        if (!Is556())
            return false;
        answer(m_barometer.data(), m_barometer.size());
        return true;
    case K55SIM_COEFFICIENTS: answer(m_coefficients.data(), m_coefficients.size()); return true;
    case K55SIM_SELF_TEST_RUN: m_selfTestRun = true; return true;
    case K55SIM_SELF_TEST_RESULT:
    {
        std::array<uint8_t, 64> reply{};
        std::memcpy(reply.data(), m_selfTest.data(), m_selfTest.size());
        answer(reply.data(), std::min<size_t>(m_selfTestBytes, reply.size()));
        transferred = std::min<uint32_t>(m_selfTestBytes, setup.length);
        return true;
    }
    case K55SIM_LEVEL:
        m_levels[setup.index] = setup.value;
        // A level for S1 or S2 (0, 1), a type-11 level (256 + output) or the
        // calibrated zero (0x300 + output) ends what the output played.
        if (setup.index < 2 || (setup.index >= 256 && setup.index < 258))
            m_tracks[setup.index & 1].Hold(ChangeMicrosecondsLocked(), setup.value);
        else if (setup.index >= 0x300 && setup.index < 0x302)
            m_tracks[setup.index & 1].Hold(ChangeMicrosecondsLocked(), StimulatorZeroLocked(setup.index & 1));
        return true;
    case K55SIM_START_OUTPUTS: StartOutputsLocked(setup.index); return true;
    case K55SIM_INIT: return true;
    case K55SIM_CALIBRATION: answer(m_calibration.data(), m_calibration.size()); return true;
    case K55SIM_MODULE_COMMAND: return true;
    case K55SIM_MODULE_CODES: answer(m_moduleCodes.data(), m_moduleCodes.size()); return true;
    case K55SIM_ANNOUNCE:
        m_announced = setup.index;
        m_lengths[setup.index] = setup.value;
        m_blocks[setup.index].clear();
        return true;
    case K55SIM_END: m_announced = -1; return true;
    default: return false;
    }
}

bool CSimulatedKym55xRecorder::OnBulkWrite(const uint8_t* data, uint32_t length)
{
    if (m_announced < 0)
        return true;
    std::vector<uint8_t>& block = m_blocks[static_cast<uint16_t>(m_announced)];
    block.insert(block.end(), data, data + length);
    return true;
}

void CSimulatedKym55xRecorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // Down each word's column, the word moving on from one sub-frame to the next as
    // Word gives it.
    const size_t stride = StreamSubFrameBytesLocked();
    for (int w = 0; w < m_words; ++w)
    {
        uint8_t* at = out + 2 * w;
        if (w < m_analogCount && m_analogOrder[static_cast<size_t>(w)] == LOOPBACK_INPUT)
            FillTrackColumnLocked(m_tracks[0], first, count, at, stride,
                                  [this](uint16_t word) { return LoopbackWordLocked(word); });
        else if (w < m_analogCount)
        {
            // (1000 (w + 1) + 37 i) mod 2^16
            const uint16_t start = Word(first, w, m_analogCount, m_outputCount);
            simulated_columns::Fill16(at, stride, count, [start](uint64_t j) { return start + 37u * j; });
        }
        else if (w < m_analogCount + m_outputCount)
            FillTrackColumnLocked(m_tracks[static_cast<size_t>(m_outputOrder[static_cast<size_t>(w - m_analogCount)])],
                                  first, count, at, stride);
        else
            simulated_columns::Fill16(at, stride, count, [first](uint64_t j) { return (first + j) & 0xFFu; });
    }
}

void CSimulatedKym55xRecorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    for (int w = 0; w < m_words; ++w)
    {
        const bool output = w >= m_analogCount && w < m_analogCount + m_outputCount;
        const bool loopback = w < m_analogCount && m_analogOrder[static_cast<size_t>(w)] == LOOPBACK_INPUT;
        const double t = SubFrameMicrosecondsLocked(index);
        const uint16_t word =
            output     ? m_tracks[static_cast<size_t>(m_outputOrder[static_cast<size_t>(w - m_analogCount)])].WordAt(t)
            : loopback ? LoopbackWordLocked(m_tracks[0].WordAt(t))
                       : Word(index, w, m_analogCount, m_outputCount);
        out[2 * w] = static_cast<uint8_t>(word & 0xFF);
        out[2 * w + 1] = static_cast<uint8_t>(word >> 8);
    }
}
