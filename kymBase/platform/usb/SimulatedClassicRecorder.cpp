/*
 * Answers the classic family's vendor requests from stored state and renders the sampled stream
 * from that same state. OnVendorRequest keeps the settings; a start request and a timer word, in
 * either order, together start the stream, whose sub-frames are then built from the test's analog
 * source, the test bench or the built-in sine. Stimulator blocks arrive through OnBulkWrite and
 * show up as the recorded output word. One mutex guards the fields: the getters and setters of
 * that state take it, while the request, bulk and fill handlers do not, so they rely on their
 * caller holding it.
 */
#include "platform/usb/SimulatedClassicRecorder.h"

#include "platform/usb/SimulatedSine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Request codes of the classic protocol.
enum : uint8_t
{
    REQ_IDENTIFY = 0,
    REQ_START = 1,
    REQ_TIMER = 2,
    REQ_STOP = 3,
    REQ_SYNC_MODE = 4,
    REQ_DIGITAL_OUT = 5,
    REQ_OUTPUT_OFF = 6,
    REQ_FIRE = 7,
    REQ_CUSTOM_ANNOUNCE = 8,
    REQ_CUSTOM_END = 9,
    REQ_INPUT_MODE = 11,
    REQ_SYNC_READ = 13,
    REQ_SYNC_DRIVE = 14,
};

// Output word reported until a parameter block has arrived; it is one code below the 32768 that
// the analog input uses as its middle.
constexpr uint16_t ZERO_VOLT_CODE = 32767;

// Stream words go out low byte first: 40768 (0x9F40) becomes 0x40, 0x9F.
void PutWord(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value & 0xFF);
    out[1] = static_cast<uint8_t>(value >> 8);
}

} // namespace

CSimulatedClassicRecorder::CSimulatedClassicRecorder(std::string family, uint16_t productId, std::string serial)
    : CSimulatedUsbRecorder(std::move(family), productId,
                            serial.size() > SERIAL_CHARACTERS ? serial.substr(0, SERIAL_CHARACTERS) : serial, IN_PIPE,
                            OUT_PIPE)
{
}

std::array<uint8_t, CSimulatedClassicRecorder::IDENTIFICATION_BYTES>
CSimulatedClassicRecorder::GetIdentificationBlock() const
{
    // One serial character per 16-bit unit from byte 4 on, low byte used.
    const std::vector<uint8_t> bytes = SerialBlock(GetSerial(), IDENTIFICATION_BYTES, 4, SERIAL_CHARACTERS);
    std::array<uint8_t, IDENTIFICATION_BYTES> block{};
    std::copy(bytes.begin(), bytes.end(), block.begin());
    return block;
}

bool CSimulatedClassicRecorder::IsSampling() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sampling;
}

uint16_t CSimulatedClassicRecorder::GetChannelWord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_channelWord;
}

uint16_t CSimulatedClassicRecorder::GetAnalogSelection() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_analogSelection;
}

bool CSimulatedClassicRecorder::IsTimerSet() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timerSet;
}

uint16_t CSimulatedClassicRecorder::GetTimerWord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timerWord;
}

uint16_t CSimulatedClassicRecorder::GetSyncMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_syncMode;
}

uint16_t CSimulatedClassicRecorder::GetDigitalOutputs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_digitalOutputs;
}

uint16_t CSimulatedClassicRecorder::GetLowPassIndex() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lowPassIndex;
}

uint16_t CSimulatedClassicRecorder::GetGainHighPassWord() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_gainHighPass;
}

bool CSimulatedClassicRecorder::IsOutputRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outputRunning;
}

void CSimulatedClassicRecorder::SetSyncInput(bool active)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_syncInput = active;
}

int CSimulatedClassicRecorder::GetSyncOutputLevel() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_syncDriven ? (m_syncLevel ? 1 : 0) : -1;
}

// Takes effect with the next sub-frame rendered, without restarting the stream. FillSubFrame calls
// the source with the lock held, so the source must not call back into methods that lock m_mutex,
// which is not recursive.
void CSimulatedClassicRecorder::SetAnalogSource(AnalogSource source)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_analogSource = std::move(source);
}

void CSimulatedClassicRecorder::OnTestConnection(EUsbTestConnection connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bench.Follow(connection);
}

bool CSimulatedClassicRecorder::SetTestInputs(const std::string& option)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bench.SetFromOption(option);
}

EUsbTestConnection CSimulatedClassicRecorder::GetTestConnection() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bench.Get();
}

// Depends on its arguments alone, so a sub-frame reads the same however the stream is cut into
// blocks. The input word is looked up among the high-pass settings, then among the gain settings;
// no word is in both tables.
uint16_t CSimulatedClassicRecorder::TestCableWord(uint64_t subFrame, uint16_t inputWord, uint8_t pulseByte,
                                                  double rate)
{
    struct SHighPass
    {
        uint16_t word;
        double drop_mv;
        double tau_s;
    };
    static constexpr SHighPass HIGH_PASS[] = {
        {0x04, 20.0, 3.18}, {0x24, 20.0, 0.56}, {0x64, 20.0, 0.040}, {0xA4, 19.0, 0.0075}, {0xE4, 13.0, 0.003},
    };
    struct SGain
    {
        uint16_t word;
        double span_mv;
    };
    static constexpr SGain GAIN[] = {{0x08, 50.0}, {0x0C, 20.0}, {0x10, 10.0}, {0x14, 5.0}, {0x18, 2.0}, {0x1C, 1.0}};
    constexpr double PULSE_START_S = 0.2;
    constexpr double PULSE_LENGTH_S = 0.5;
    constexpr double HIGH_PASS_SPAN_MV = 100.0;
    // Without a rate there is no time axis, and the division below needs a rate above zero.
    if (rate <= 0)
        return 32768;
    // Time since the pulse began, negative before it: at 1000 sub-frames/s, sub-frame 200 is t =
    // 0.
    const double t = static_cast<double>(subFrame) / rate - PULSE_START_S;
    // The clamp comes before the narrowing to 16 bits, so an overdriven signal sticks at 0 or
    // 65535 instead of wrapping round.
    const auto word = [](double codes) {
        return static_cast<uint16_t>(std::clamp<long>(std::lround(32768.0 + codes), 0, 65535));
    };
    for (const SHighPass& row : HIGH_PASS)
        if (row.word == inputWord)
        {
            if (t < 0)
                return 32768;
            const double x = t / row.tau_s;
            // For word 0x04 the drop is 20 mV: at x = 0 the word is 19661, at x = 1 the curve
            // crosses mid-scale, and at x = 2 it peaks about 2.7 mV above it before dying away.
            const double mv = -row.drop_mv * std::exp(-x) * (1.0 - x);
            return word(mv * 65536.0 / HIGH_PASS_SPAN_MV);
        }
    for (const SGain& row : GAIN)
        if (row.word == inputWord)
        {
            const double pulse_mv = 0.6 + 0.28 * (static_cast<double>(pulseByte) - 1.0);
            // Half the pulse height goes on each side of mid-scale. A byte of 6 is 2.0 mV; in the
            // 10 mV span half of it is 6553.6 codes, so the word is 39322 during the pulse and
            // 26214 outside it. In the 1 mV span half is about 65536 codes, and the clamp gives
            // 65535 and 0.
            const double half = pulse_mv * 65536.0 / row.span_mv / 2.0;
            return word(t >= 0 && t < PULSE_LENGTH_S ? half : -half);
        }
    return 32768;
}

// A sine within -1 to 1 gives 24768 to 40768. Both the block path and the single sub-frame path
// convert through here, which keeps their words equal.
uint16_t CSimulatedClassicRecorder::AnalogWordOfSine(double sine)
{
    return static_cast<uint16_t>(32768 + CSimulatedSine::RoundHalfAway(8000.0 * sine));
}

uint16_t CSimulatedClassicRecorder::AnalogWord(uint64_t subFrame, double rate)
{
    if (rate <= 0)
        return 32768;
    return AnalogWordOfSine(CSimulatedSine::Wave(subFrame, 1, 1, rate));
}

// Has to agree with the 2 * k < n test in FillSubFrames, which renders the same square wave.
uint16_t CSimulatedClassicRecorder::DigitalWord(uint64_t subFrame, double rate)
{
    return CSimulatedSine::InFirstHalf(subFrame, 1, 1, rate) ? 1 : 0;
}

// For one analog input at 2000 sub-frames/s the word is 1 - 100 = -99, sent as 0xFF9D; read as
// signed it gives back 100 ticks, and 200000 / 100 = 2000. Zero or negative ticks give 0, meaning
// no valid rate.
double CSimulatedClassicRecorder::RateFromTimer(uint16_t timerWord, int analogInputs)
{
    // The host sends n - 200000 / r in 16 bits; a negative value wraps.
    const int ticks = analogInputs - static_cast<int16_t>(timerWord);
    return ticks > 0 ? TIMER_CLOCK / ticks : 0.0;
}

int CSimulatedClassicRecorder::AnalogInputsLocked() const
{
    return (m_analogSelection & 1) ? 1 : 0;
}

// Must count exactly the words that FillSubFrame and FillSubFrames write: with the analog input
// and both channel bits set it is 6 bytes. A word added in one place and not in the others would
// put the stream out of step.
uint32_t CSimulatedClassicRecorder::SubFrameBytesLocked() const
{
    const uint32_t words = static_cast<uint32_t>(AnalogInputsLocked()) + ((m_channelWord & 1) ? 1u : 0u) +
                           ((m_channelWord & 2) ? 1u : 0u);
    return words * 2;
}

// Called after a start or a timer request, so whichever comes second starts the stream. The rate
// depends on the number of analog inputs as well as on the timer word, so it is worked out here,
// once both are known.
void CSimulatedClassicRecorder::RestartStreamLocked()
{
    // Sampling needs both the start request and a timer word.
    if (!m_sampling || !m_timerSet)
    {
        StopStreamLocked();
        return;
    }
    m_streamRate = RateFromTimer(m_timerWord, AnalogInputsLocked());
    StartStreamLocked(m_streamRate, SubFrameBytesLocked());
}

uint16_t CSimulatedClassicRecorder::OutputWordLocked() const
{
    if (!m_haveParameterBlock)
        return ZERO_VOLT_CODE;
    // Each level is stored low byte first, in bytes 12 and 13 or in bytes 15 and 16.
    const size_t at = m_outputRunning ? 12 : 15; // start level, or off level
    return static_cast<uint16_t>(m_parameterBlock[at] | (m_parameterBlock[at + 1] << 8));
}

bool CSimulatedClassicRecorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    // Every command of this family is a device-to-host vendor request; replies
    // other than the identification and the sync read are zero bytes.
    if (!BeginVendorIn(setup, data, transferred))
        return false;

    switch (setup.request)
    {
    case REQ_IDENTIFY:
    {
        if (setup.value != IDENTIFICATION_VALUE)
            return false;
        Answer(SerialBlock(GetSerial(), IDENTIFICATION_BYTES, 4, SERIAL_CHARACTERS), setup, data, transferred);
        return true;
    }
    case REQ_START:
    {
        // Repeating the same start while streaming leaves the stream alone. A changed selection
        // can alter the sub-frame's size and, through the analog input count, its rate, so the
        // stream has to begin again.
        const bool restart = !m_sampling || m_channelWord != setup.value || m_analogSelection != setup.index;
        m_channelWord = setup.value;
        m_analogSelection = setup.index;
        m_sampling = true;
        if (restart || !IsStreamingLocked())
            RestartStreamLocked();
        return true;
    }
    case REQ_TIMER:
    {
        // While streaming, a new word changes the rate and leaves the sub-frame layout as it is.
        // Otherwise this may be the second half of start plus timer, and RestartStreamLocked
        // decides.
        const bool wasStreaming = IsStreamingLocked();
        m_timerWord = setup.index;
        m_timerSet = true;
        if (wasStreaming)
        {
            m_streamRate = RateFromTimer(m_timerWord, AnalogInputsLocked());
            ChangeRateLocked(m_streamRate);
        }
        else
            RestartStreamLocked();
        return true;
    }
    case REQ_STOP:
        // The timer word stays set, so a later start can stream without a new timer request.
        m_sampling = false;
        StopStreamLocked();
        return true;
    case REQ_SYNC_MODE:
        m_syncMode = setup.value;
        return true;
    case REQ_DIGITAL_OUT:
        m_digitalOutputs = setup.value & 0xFF;
        return true;
    case REQ_OUTPUT_OFF:
        m_outputRunning = false;
        return true;
    case REQ_FIRE:
        m_outputRunning = setup.value != 0;
        return true;
    case REQ_CUSTOM_ANNOUNCE:
    case REQ_CUSTOM_END:
        return true;
    case REQ_INPUT_MODE:
        m_lowPassIndex = setup.value;
        m_gainHighPass = setup.index;
        return true;
    case REQ_SYNC_DRIVE:
        // Bit 1 says whether the line is driven, bit 0 at which level: 3 drives it high, 2 drives
        // it low, and 0 or 1 releases it, which GetSyncOutputLevel reports as -1.
        m_syncDriven = (setup.value & 2) != 0;
        m_syncLevel = (setup.value & 1) != 0;
        return true;
    case REQ_SYNC_READ:
        // The input line is what the cable brings, never the recorder's own output.
        if (setup.length > 0)
            data[0] = m_syncInput ? 1 : 0;
        return true;
    default:
        return false; // codes 10, 12 and above 14 are not part of this family
    }
}

bool CSimulatedClassicRecorder::OnBulkWrite(const uint8_t* data, uint32_t length)
{
    // A 64-byte parameter block loads the stimulator and fires it when its
    // fire flag (byte 38) is set; a 1024-byte custom block needs request 9.
    if (length == m_parameterBlock.size())
    {
        std::memcpy(m_parameterBlock.data(), data, length);
        m_haveParameterBlock = true;
        // The flag works both ways: a block with byte 38 at 0 stops an output that is running.
        // Blocks of other lengths are accepted and change nothing.
        m_outputRunning = data[38] != 0;
    }
    return true;
}

void CSimulatedClassicRecorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // The recorder's own 1 Hz sine and square at a whole rate come from one turn of
    // words; a test's source, the test connections and other rates word by word.
    uint64_t n = 0;
    // StepsOfTurn stands last because it fills n, the sub-frames in one turn; n is used further
    // down only when this whole condition holds.
    const bool plainSignal = !m_analogSource && m_bench.Get() != EUsbTestConnection::InputsGrounded &&
                             m_bench.Get() != EUsbTestConnection::TestCable &&
                             CSimulatedSine::StepsOfTurn(1, m_streamRate, n);
    if (!plainSignal)
    {
        CSimulatedUsbRecorder::FillSubFrames(first, count, out);
        return;
    }
    const double* sines = m_sines.Turn(n);
    const uint16_t* analog =
        m_analogWords.Get(n, 0, [&](uint64_t k) { return AnalogWordOfSine(sines[k]); });
    const size_t bytes = StreamSubFrameBytesLocked();
    const bool hasAnalog = AnalogInputsLocked() != 0;
    const bool hasOutput = (m_channelWord & 1) != 0;
    const bool hasDigital = (m_channelWord & 2) != 0;
    // Read once for the whole block, since the held lock keeps the stimulator's state from
    // changing between its sub-frames.
    const uint16_t output = OutputWordLocked();
    // Starting at the place of `first` in the turn lets consecutive blocks join without a jump in
    // phase.
    uint64_t k = CSimulatedSine::StepOf(first, 1, n);
    for (uint64_t j = 0; j < count; ++j, out += bytes)
    {
        uint8_t* at = out;
        if (hasAnalog)
        {
            PutWord(at, analog[k]);
            at += 2;
        }
        if (hasOutput)
        {
            PutWord(at, output);
            at += 2;
        }
        // With an odd n the middle step counts as high: for n = 5, steps 0, 1 and 2 are 1, and
        // steps 3 and 4 are 0.
        if (hasDigital)
            PutWord(at, 2 * k < n ? 1 : 0);
        if (++k == n)
            k = 0;
    }
}

void CSimulatedClassicRecorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    // Analog input 0, then output 0 when recorded, then digital input 0.
    size_t at = 0;
    if (AnalogInputsLocked())
    {
        // A test's own source goes before the bench, and the bench before the sine. Grounded
        // inputs cycle through 32767, 32768 and 32769. The test cable takes its pulse height from
        // byte 12 of the parameter block, which is 0 until a block arrives and then stands for
        // 0.32 mV.
        uint16_t analog = 0;
        if (m_analogSource)
            analog = m_analogSource(index, m_gainHighPass);
        else if (m_bench.Get() == EUsbTestConnection::InputsGrounded)
            analog = static_cast<uint16_t>(32768 + static_cast<int>(index % 3) - 1);
        else if (m_bench.Get() == EUsbTestConnection::TestCable)
            analog = TestCableWord(index, m_gainHighPass, m_parameterBlock[12], m_streamRate);
        else
            analog = AnalogWord(index, m_streamRate);
        PutWord(out + at, analog);
        at += 2;
    }
    if (m_channelWord & 1)
    {
        PutWord(out + at, OutputWordLocked());
        at += 2;
    }
    if (m_channelWord & 2)
        PutWord(out + at, DigitalWord(index, m_streamRate));
}
