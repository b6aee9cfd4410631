/*
 * Plays the part of a USB recorder: vendor requests and bulk blocks change its state, and the
 * stream is computed from that state, sub-frame by sub-frame. The start request supplies the input
 * mask and the extra words, the timer request the rate, and the stream runs once both have come.
 * Output 1 and output 2 are kept as tracks over time, which requests and blocks replace by a held
 * level or a program; streamed words sample those tracks at the sub-frame's time. FillSubFrame
 * defines a sub-frame word by word, and FillSubFrames must yield the same bytes column by column.
 * Methods ending in Locked expect m_mutex to be held already.
 */
#include "platform/usb/SimulatedKym551Recorder.h"

#include "platform/usb/SimulatedPulseBlock.h"
#include "platform/usb/SimulatedSine.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

enum : uint8_t
{
    K551_REQ_IDENTIFY = 0,
    K551_REQ_START = 1,
    K551_REQ_TIMER = 2,
    K551_REQ_STOP = 3,
    K551_REQ_SYNC_MODE = 4,
    K551_REQ_DIGITAL_OUT = 5,
    K551_REQ_OUTPUT_LEVEL = 6,
    K551_REQ_FIRE = 7,
    K551_REQ_CUSTOM_ANNOUNCE = 8,
    K551_REQ_CUSTOM_END = 9,
    K551_REQ_READ_OFFSETS = 10,
    K551_REQ_LOW_PASS = 11,
    K551_REQ_GAIN_STAGE = 12,
    K551_REQ_SYNC_READ = 13,
    K551_REQ_SYNC_DRIVE = 14,
    K551_REQ_STORE_OFFSET = 15,
};

constexpr uint16_t K551_IDENTIFICATION_VALUE = 0x0BF0;
constexpr size_t K551_IDENTIFICATION_BYTES = 64;
constexpr int K551_UNSET_OFFSET = 46;
// On firmware 0 and 1 this is the one gain stage at which the stored offset acts; see
// AppliedOffsetLocked.
constexpr uint16_t K551_QUICK_STAGE = 253;
constexpr size_t K551_CUSTOM_BYTES = 1024;
// The current stimulator's time step.
constexpr double K551_CURRENT_TICK = 0.00002;

uint32_t K551Field24(const uint8_t* b)
{
    // Low byte first. The largest value, 0xFFFFFF, still fits a signed int, so the shifts cannot
    // overflow before the cast.
    return static_cast<uint32_t>(b[0] | (b[1] << 8) | (b[2] << 16));
}

// The current output's block: after its delay, each train's pulses a width
// apart by the time off, the last one followed by the gap to the next train.
// The levels are the delivering flag (1 while a pulse delivers).
CSimulatedOutputProgram K551CurrentProgram(const uint8_t* b)
{
    // Block layout, low bytes first: pulses at 1, trains at 3, then 24-bit tick counts for the
    // delay at 7, the gap at 10, the width at 13 and the time off at 16. With 3 pulses, width 10,
    // time off 40 and gap 500, a train is 10 on and 40 off twice, then 10 on and 500 off. A width
    // of 10 ticks is 200 microseconds.
    CSimulatedOutputProgram program(K551_CURRENT_TICK);
    const uint64_t pulses = static_cast<uint64_t>(b[1] | (b[2] << 8));
    const uint64_t trains = static_cast<uint64_t>(b[3] | (b[4] << 8));
    program.SetDelay(K551Field24(b + 7), 0.0);
    // The count is unsigned, so without this test zero pulses would wrap pulses - 1 to a huge
    // repeat count. A train without pulses is just its gap.
    if (pulses > 0)
    {
        program.AddGroup(pulses - 1);
        program.AddSegment(1.0, K551Field24(b + 13));
        program.AddSegment(0.0, K551Field24(b + 16));
        program.AddEntry(1.0, K551Field24(b + 13));
    }
    program.AddEntry(0.0, K551Field24(b + 10));
    // A train count of zero still plays one train.
    program.SetRepeats(trains > 0 ? trains : 1);
    program.SetEndLevel(0.0);
    return program;
}

// The custom waveform: each level of an untimed table one tick, each entry of
// a timed table its ticks, then the final level.
CSimulatedOutputProgram K551CustomProgram(const std::vector<uint8_t>& block, uint16_t announced, uint16_t divider,
                                          uint16_t final)
{
    // The divider counts steps of 5 microseconds, so 20 makes a tick of 100 microseconds; zero is
    // taken as 1, which keeps the tick above zero.
    CSimulatedOutputProgram program(divider > 0 ? divider / 200000.0 : 1.0 / 200000.0);
    // The top bit marks a timed table and the other 15 bits count its entries: 0x8003 is three
    // entries of four bytes, each a word of ticks and then a word of level.
    const bool timed = (announced & 0x8000) != 0;
    const size_t count = announced & 0x7FFF;
    const size_t entry = timed ? 4 : 2;
    // Stops before an entry that would not fit whole, whatever count was announced: 1024 bytes
    // hold 512 untimed or 256 timed entries. An empty block adds no entry and leaves just the
    // final level.
    for (size_t k = 0; k < count && (k + 1) * entry <= block.size(); ++k)
    {
        const uint8_t* e = block.data() + k * entry;
        if (timed)
            program.AddEntry(e[2] | (e[3] << 8), static_cast<uint64_t>(e[0] | (e[1] << 8)));
        else
            program.AddEntry(e[0] | (e[1] << 8), 1);
    }
    program.SetEndLevel(final);
    return program;
}

void K551PutWord(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value & 0xFF);
    out[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t K551Raw(double raw)
{
    // Rounds first and clamps after, so a signal beyond the range sticks at 0 or 65535 instead of
    // wrapping to the other end.
    return static_cast<uint16_t>(std::clamp<long>(std::lround(raw), 0, 65535));
}

// The measured slot of channel 1 for a calibration stage code; -1 for none.
int K551StageSlot(uint16_t stage)
{
    // The slots returned are all 2 or more, which OffsetErrorLocked relies on when it turns -1
    // into 2.
    switch (stage)
    {
    case 188: return 6;
    case 156: return 2;
    case 124: return 5;
    case 60: return 4;
    default: return -1;
    }
}

int K551FirmwareOf(const std::string& serial)
{
    // The digits after the last F are the firmware number: a serial ending in F103 gives 103. No
    // F, or no digit after it, gives 0.
    const size_t f = serial.rfind('F');
    if (f == std::string::npos)
        return 0;
    // The bound on value is tested before each multiplication, so at most six digits are taken and
    // the int cannot overflow.
    int value = 0;
    for (size_t i = f + 1; i < serial.size() && std::isdigit(static_cast<unsigned char>(serial[i])) && value < 100000; ++i)
        value = value * 10 + (serial[i] - '0');
    return value;
}

} // namespace

CSimulatedKym551Recorder::CSimulatedKym551Recorder(std::string family, std::string serial)
    : CSimulatedUsbRecorder(std::move(family), PRODUCT_KYM551,
                            serial.size() > SERIAL_CHARACTERS ? serial.substr(0, SERIAL_CHARACTERS) : serial, IN_PIPE,
                            OUT_PIPE)
{
    // Read from the serial as handed to the base class, already cut to SERIAL_CHARACTERS, so an F
    // beyond the cut does not count. The number decides how m_offsets is used: up to 1, one entry
    // per channel; above that, entry slot + 8 * channel.
    m_firmware = K551FirmwareOf(GetSerial());
    m_offsets.fill(K551_UNSET_OFFSET);
    if (m_firmware <= 1)
        m_offsets[1] = K551_UNSET_OFFSET + 1; // "." and "/": never set
}

// Each getter holds the mutex while its result is formed, so a caller must not hold it already.
// The name argument carries its own parameter list. at() throws for a channel or slot out of
// range, including a negative one, which the cast turns into a huge index.
#define K551_GETTER(type, name, expr)                                                                                  \
    type CSimulatedKym551Recorder::name const                                                                          \
    {                                                                                                                  \
        std::lock_guard<std::mutex> lock(m_mutex);                                                                     \
        return expr;                                                                                                   \
    }

K551_GETTER(bool, IsSampling(), m_sampling)
K551_GETTER(uint16_t, GetStartValue(), m_startValue)
K551_GETTER(uint16_t, GetStartIndex(), m_startIndex)
K551_GETTER(uint16_t, GetDelayWord(), m_delayWord)
K551_GETTER(uint16_t, GetSyncMode(), m_syncMode)
K551_GETTER(uint16_t, GetDigitalOutputs(), m_digitalOutputs)
K551_GETTER(uint16_t, GetLowPass(int channel), m_lowPass.at(static_cast<size_t>(channel)))
K551_GETTER(uint16_t, GetGainStage(int channel), m_gainStage.at(static_cast<size_t>(channel)))
K551_GETTER(uint16_t, GetOutput1Level(), m_output1Level)
K551_GETTER(bool, IsOutput1Running(), m_output1Running)
K551_GETTER(bool, IsOutput2Delivering(), m_output2Delivering)
K551_GETTER(int, GetStoredOffset(int slot), m_offsets.at(static_cast<size_t>(slot)))

#undef K551_GETTER

void CSimulatedKym551Recorder::SetInputs(Inputs inputs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // InputsLocked maps these connections back, with None standing for Signal; the two mappings
    // must stay in step.
    m_bench.Fix(inputs == Inputs::Grounded  ? EUsbTestConnection::InputsGrounded
                : inputs == Inputs::Fixture ? EUsbTestConnection::TestCable
                                            : EUsbTestConnection::None);
}

void CSimulatedKym551Recorder::OnTestConnection(EUsbTestConnection connection)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bench.Follow(connection);
}

bool CSimulatedKym551Recorder::SetTestInputs(const std::string& option)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bench.SetFromOption(option);
}

EUsbTestConnection CSimulatedKym551Recorder::GetTestConnection() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bench.Get();
}

CSimulatedKym551Recorder::Inputs CSimulatedKym551Recorder::InputsLocked() const
{
    switch (m_bench.Get())
    {
    case EUsbTestConnection::InputsGrounded: return Inputs::Grounded;
    case EUsbTestConnection::TestCable: return Inputs::Fixture;
    // A gas analyser's sample line is nothing on the KYM551's inputs.
    case EUsbTestConnection::None:
    case EUsbTestConnection::SampleRoomAir:
    case EUsbTestConnection::SampleCalibrationGas: break;
    }
    return Inputs::Signal;
}

void CSimulatedKym551Recorder::SetCurrentInCompliance(bool inCompliance)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_inCompliance = inCompliance;
}

void CSimulatedKym551Recorder::SetSyncInput(bool active)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_syncInput = active;
}

int CSimulatedKym551Recorder::IdealOffset(int channel, int slot, int firmware)
{
    // Up to firmware 1 the slot plays no part. Above it, each pair of channel and slot has its own
    // ideal value, 40 plus its index in m_offsets: channel 1, slot 5 gives 53. An offset stored
    // under the wrong slot therefore shows up as an error in the measured words.
    if (firmware <= 1)
        return channel == 0 ? 40 : 52;
    return 40 + slot + 8 * channel;
}

uint16_t CSimulatedKym551Recorder::SignalWordOfSine(double sine)
{
    // Mid-scale is 32768, so a sine from -1 to 1 spans 28768 to 36768 and leaves room for an
    // offset error before K551Raw clamps.
    return static_cast<uint16_t>(32768 + CSimulatedSine::RoundHalfAway(4000.0 * sine));
}

uint16_t CSimulatedKym551Recorder::SignalWord(int input, uint64_t subFrame, double rate)
{
    if (rate <= 0)
        return 32768;
    return SignalWordOfSine(CSimulatedSine::Wave(subFrame, static_cast<uint64_t>(input + 1), 1, rate));
}

uint8_t CSimulatedKym551Recorder::SignalDigital(uint64_t subFrame, double rate)
{
    if (rate <= 0)
        return 0;
    // Two counts a second; at a whole rate in integers.
    uint64_t steps = 0;
    // At 1000 sub-frames a second, sub-frame 1700 gives 2 * 1700 / 1000 = 3. The byte wraps after
    // 256 counts, which is 128 seconds. FillSubFrames keeps the same count as quotient and
    // remainder, so the two must change together.
    if (CSimulatedSine::StepsOfTurn(1, rate, steps))
        return static_cast<uint8_t>((2 * subFrame / steps) & 0xFF);
    return static_cast<uint8_t>(static_cast<uint64_t>(2.0 * static_cast<double>(subFrame) / rate) & 0xFF);
}

double CSimulatedKym551Recorder::RateFromDelay(uint16_t delayWord, int analogInputs)
{
    // The host sends n - 200000 / r in 16 bits.
    const int ticks = analogInputs - static_cast<int16_t>(delayWord);
    // The cast restores the sign: four inputs at 1000 per second arrive as 4 - 200 = -196, sent as
    // 0xFF3C, and 4 + 196 gives back 200 ticks. Zero or negative ticks give rate 0, for which the
    // signal functions return fixed values instead of dividing.
    return ticks > 0 ? TIMER_CLOCK / ticks : 0.0;
}

int CSimulatedKym551Recorder::AnalogInputsLocked() const
{
    // The low ten bits of the start index are the input mask; higher bits are ignored.
    return std::popcount(static_cast<unsigned>(m_startIndex & 0x3FF));
}

uint32_t CSimulatedKym551Recorder::SubFrameBytesLocked() const
{
    // Bit 0 of the start value adds output 1's word and bit 1 the status word: index 0x005 with
    // value 3 makes four words, 8 bytes. This must match what FillSubFrame and FillSubFrames
    // write, since buffers are sized from it.
    const int words = AnalogInputsLocked() + ((m_startValue & 1) ? 1 : 0) + ((m_startValue & 2) ? 1 : 0);
    return static_cast<uint32_t>(words) * 2;
}

void CSimulatedKym551Recorder::RestartStreamLocked()
{
    // Called for both the start and the timer request, so they may come in either order; until
    // both have come there is no stream. A mask and value that select no word stop it too.
    if (!m_sampling || !m_timerSet || SubFrameBytesLocked() == 0)
    {
        StopStreamLocked();
        return;
    }
    // Worked out anew at each restart because the number of inputs enters into it. The signal
    // words read m_streamRate as well, so it is set before the stream starts.
    m_streamRate = RateFromDelay(m_delayWord, AnalogInputsLocked());
    StartStreamLocked(m_streamRate, SubFrameBytesLocked());
}

int CSimulatedKym551Recorder::AppliedOffsetLocked(int channel) const
{
    const uint16_t stage = m_gainStage[static_cast<size_t>(channel)];
    // Old firmware uses the stored offset at the quick stage alone. Newer firmware picks it by
    // stage: stage 124 on channel 1 is slot 5, entry 13. Elsewhere the ideal value is returned, so
    // that the error comes out as zero.
    if (m_firmware <= 1)
        return stage == K551_QUICK_STAGE ? m_offsets[static_cast<size_t>(channel)] : IdealOffset(channel, 0, m_firmware);
    const int slot = K551StageSlot(stage);
    if (slot < 0)
        return IdealOffset(channel, 2, m_firmware); // the recording stages: a calibrated input
    return m_offsets[static_cast<size_t>(slot + 8 * channel)];
}

int CSimulatedKym551Recorder::OffsetErrorLocked(int channel) const
{
    const uint16_t stage = m_gainStage[static_cast<size_t>(channel)];
    // Taking at least 2 turns the -1 of a recording stage into the slot AppliedOffsetLocked
    // assumes there, so the two cancel. On newer firmware, channel 0 at stage 60 is slot 4 with
    // ideal 44; a stored 46 gives an error of 2 * OFFSET_COUNTS_PER_UNIT.
    const int slot = m_firmware <= 1 ? 0 : std::max(K551StageSlot(stage), 2);
    return (AppliedOffsetLocked(channel) - IdealOffset(channel, slot, m_firmware)) * OFFSET_COUNTS_PER_UNIT;
}

uint16_t CSimulatedKym551Recorder::InputWordLocked(int input, uint64_t index) const
{
    // Inputs 0 and 1 are the ones with a gain stage and stored offsets; the others carry no offset
    // error.
    const double error = input < 2 ? OffsetErrorLocked(input) : 0.0;
    switch (InputsLocked())
    {
    // The index term runs -1, 0, 1, a ripple that cancels over any three successive sub-frames, so
    // their mean is mid-scale plus the offset error unless a word is clamped.
    case Inputs::Grounded: return K551Raw(32768.0 + error + static_cast<double>(index % 3) - 1.0);
    case Inputs::Fixture:
    {
        const double level = m_output1Track.WordAt(SubFrameMicrosecondsLocked(index));
        // Output 1's codes span -10 V to 10 V, and the half places the voltage in the middle of
        // its code.
        const double volts = (level + 0.5) * 20.0 / 65536.0 - 10.0;
        if (input == 0 || input == 1)
        {
            // Inputs 0 and 1 see 180 mV per volt with opposite signs, on a scale of -1000 to 1000
            // mV. At 1 V and no offset error they read 38666 and 26870. Beyond about 5.6 V either
            // way the word clamps.
            const double mv = (input == 0 ? 180.0 : -180.0) * volts;
            return K551Raw((mv + 1000.0) * 65536.0 / 2000.0 + error);
        }
        // The other inputs see twice the voltage on a 10 V scale: 1 V reads 39322, and beyond 5 V
        // either way the word clamps.
        return K551Raw((2.0 * volts + 10.0) * 65536.0 / 20.0);
    }
    case Inputs::Signal:
    default:
        // Input 10 is wired to output 1: both span +-10 V over the same codes.
        if (input == LOOPBACK_INPUT)
            return m_output1Track.WordAt(SubFrameMicrosecondsLocked(index));
        return K551Raw(SignalWord(input, index, m_streamRate) + error);
    }
}

uint16_t CSimulatedKym551Recorder::StatusWordLocked(uint64_t index) const
{
    // The low byte holds the digital lines, bits 8 and 9 the current output's flags; with grounded
    // inputs the lines read zero. On the fixture, a request value of 0x01 is kept as 0x10 in
    // m_digitalOutputs and read back as 0x80.
    uint8_t lines = 0;
    const Inputs inputs = InputsLocked();
    if (inputs == Inputs::Fixture)
    {
        // The fixture crosses the lines: each nibble reversed, the nibbles swapped.
        for (int bit = 0; bit < 8; ++bit)
            if (m_digitalOutputs & (1u << bit))
                lines |= static_cast<uint8_t>(1u << (bit < 4 ? 3 - bit : 11 - bit));
    }
    else if (inputs == Inputs::Signal)
        lines = SignalDigital(index, m_streamRate);
    return static_cast<uint16_t>(lines | CurrentFlagsLocked(m_output2Track.WordAt(SubFrameMicrosecondsLocked(index))));
}

bool CSimulatedKym551Recorder::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    // No lock is taken here although Locked methods are called, so the caller must hold m_mutex.
    if (!BeginVendorIn(setup, data, transferred))
        return false;
    switch (setup.request)
    {
    case K551_REQ_IDENTIFY:
        if (setup.value != K551_IDENTIFICATION_VALUE)
            return false;
        Answer(SerialBlock(GetSerial(), K551_IDENTIFICATION_BYTES, 4, SERIAL_CHARACTERS), setup, data, transferred);
        return true;
    case K551_REQ_START:
        // Both words are stored before the restart, which derives the sub-frame size and the rate
        // from them.
        m_startValue = setup.value;
        m_startIndex = setup.index;
        m_sampling = true;
        RestartStreamLocked();
        return true;
    case K551_REQ_TIMER:
        m_delayWord = setup.index;
        m_timerSet = true;
        // The timer word starts the conversions afresh; the conversion the
        // recorder holds as it takes the word goes out first, one sub-frame
        // ahead of the first one timed (the host drops it).
        RestartStreamLocked();
        if (IsStreamingLocked())
        {
            // Built after the restart, so that it has the new rate and the size of the sub-frames
            // that follow it. The words are those of index 0.
            std::vector<uint8_t> held(SubFrameBytesLocked());
            FillSubFrame(0, held.data());
            SendBeforeStreamLocked(held);
        }
        return true;
    case K551_REQ_STOP:
        // Cleared so that a timer word sent after the stop does not start the stream again. The
        // delay word is kept, and a later start request uses it at once.
        m_sampling = false;
        StopStreamLocked();
        return true;
    case K551_REQ_SYNC_MODE:
        m_syncMode = setup.value;
        return true;
    case K551_REQ_DIGITAL_OUT:
        // The lines come with the nibbles of the byte swapped.
        m_digitalOutputs = static_cast<uint16_t>(((setup.value << 4) & 0xF0) | ((setup.value >> 4) & 0x0F));
        return true;
    case K551_REQ_OUTPUT_LEVEL:
        // Setting output 1's level replaces whatever program its track was playing. For output 2
        // the value is ignored: the request just ends the current.
        if (setup.index == 0)
        {
            m_output1Level = setup.value;
            m_output1Running = false;
            m_output1Track.Hold(ChangeMicrosecondsLocked(), setup.value);
        }
        else if (setup.index == 1)
        {
            m_output2Delivering = false;
            m_output2Track.Hold(ChangeMicrosecondsLocked(), 0.0);
        }
        return true;
    case K551_REQ_FIRE:
        if (setup.index == 0)
        {
            // Index 0 fires the pulse block, which must have been loaded by a bulk write before;
            // without one the request is accepted but output 1 does not run.
            m_output1Running = setup.value != 0 && m_haveOutput1Block;
            if (m_output1Running)
                m_output1Track.Play(ChangeMicrosecondsLocked(), CSimulatedPulseBlock::Decode(m_output1Block.data(), 0));
        }
        else if (setup.value == 1)
        {
            m_output1Running = !m_customAnnounced; // a custom waveform loaded and ended
            if (m_output1Running && !m_customBlock.empty())
                m_output1Track.Play(ChangeMicrosecondsLocked(), K551CustomProgram(m_customBlock, m_customValue,
                                                                                  m_customDivider, m_output1Level));
        }
        else
            StartCurrentLocked();
        return true;
    case K551_REQ_CUSTOM_ANNOUNCE:
        // A custom waveform goes announce, bulk write, end. OnBulkWrite takes the table only while
        // this flag is set, and clearing the old block means an end without new data plays the
        // final level alone, not the previous waveform.
        m_customAnnounced = true;
        m_output1Running = false;
        m_customValue = setup.value;
        m_customDivider = setup.index;
        m_customBlock.clear();
        return true;
    case K551_REQ_CUSTOM_END:
        m_customAnnounced = false;
        m_output1Running = true;
        // The index of the end request is the level to rest at. It is stored first because the
        // program below takes it as its end level.
        m_output1Level = setup.index;
        m_output1Track.Play(ChangeMicrosecondsLocked(),
                            K551CustomProgram(m_customBlock, m_customValue, m_customDivider, m_output1Level));
        return true;
    case K551_REQ_READ_OFFSETS:
        // One byte per entry, bounded by the requested length so that a short read does not run
        // past the host's buffer.
        for (size_t i = 0; i < m_offsets.size() && i < setup.length; ++i)
            data[i] = static_cast<uint8_t>(m_offsets[i]);
        return true;
    case K551_REQ_LOW_PASS:
        // Bit 8 of the index selects the channel, here and for the gain stage.
        m_lowPass[(setup.index & 0x100) ? 1 : 0] = setup.value;
        return true;
    case K551_REQ_GAIN_STAGE:
        m_gainStage[(setup.index & 0x100) ? 1 : 0] = setup.value;
        return true;
    case K551_REQ_SYNC_DRIVE:
        return true;
    case K551_REQ_SYNC_READ:
        if (setup.length > 0)
            data[0] = m_syncInput ? 1 : 0;
        return true;
    case K551_REQ_STORE_OFFSET:
        // Old firmware packs both channels into the value: 0x3428 stores 40 for channel 0 and 52
        // for channel 1, their ideal offsets. Newer firmware stores one byte at entry slot + 8 *
        // channel; an index past the end is accepted without effect.
        if (m_firmware <= 1)
        {
            m_offsets[0] = setup.value & 0xFF;
            m_offsets[1] = (setup.value >> 8) & 0xFF;
        }
        else if (setup.index < m_offsets.size())
            m_offsets[setup.index] = setup.value & 0xFF;
        return true;
    default:
        return false;
    }
}

bool CSimulatedKym551Recorder::OnBulkWrite(const uint8_t* data, uint32_t length)
{
    // A parameter block comes padded to a whole packet; the custom block is 1024 bytes.
    if (length >= K551_CUSTOM_BYTES && m_customAnnounced)
        m_customBlock.assign(data, data + K551_CUSTOM_BYTES);
    // Shorter writes hold no whole parameter block and are dropped, as is a long one with no
    // waveform announced, yet the transfer still succeeds. From a padded block the first 64 bytes
    // are kept.
    if (length < 64 || length >= K551_CUSTOM_BYTES)
        return true;
    // The first byte names the output. Output 1's block is just stored and waits for the fire
    // request.
    if (data[0] == 1)
    {
        // Output 2's block starts the current stimulator at once.
        std::memcpy(m_output2Block.data(), data, 64);
        StartCurrentLocked();
    }
    else
    {
        std::memcpy(m_output1Block.data(), data, 64);
        m_haveOutput1Block = true;
    }
    return true;
}

void CSimulatedKym551Recorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    // The recorder's own signal at a whole rate: each input's sine from a turn of
    // its words; the test connections and other rates word by word.
    uint64_t n = 0;
    // On success n is the number of sub-frames in one second's turn, on which the integer
    // arithmetic below rests.
    if (InputsLocked() != Inputs::Signal || !CSimulatedSine::StepsOfTurn(1, m_streamRate, n))
    {
        CSimulatedUsbRecorder::FillSubFrames(first, count, out);
        return;
    }
    const double* sines = m_sines.Turn(n);
    const size_t stride = StreamSubFrameBytesLocked();
    const double t0 = SubFrameMicrosecondsLocked(first);
    const double spacing = SubFrameSpacingMicrosecondsLocked();
    // Each selected word is a column: it is written every stride bytes for all sub-frames, then
    // the pointer moves on two bytes. The order of columns has to be that of FillSubFrame.
    uint8_t* column = out;
    for (int input = 0; input < 10; ++input)
    {
        if (!(m_startIndex & (1u << input)))
            continue;
        if (input == LOOPBACK_INPUT)
        {
            FillTrackColumnLocked(m_output1Track, first, count, column, stride);
            column += 2;
            continue;
        }
        const int error = input < 2 ? OffsetErrorLocked(input) : 0;
        // The words depend on both n and the offset error, so both go to Get with the function
        // that makes them. The cast through int64_t gives a negative error a distinct unsigned
        // value.
        const uint16_t* words = m_inputWords[static_cast<size_t>(input)].Get(
            n, static_cast<uint64_t>(static_cast<int64_t>(error)), [&](uint64_t k) {
                return K551Raw(static_cast<double>(SignalWordOfSine(sines[k])) + error);
            });
        // Input k makes k + 1 turns in n sub-frames, so at n = 1000 input 2 takes every third word
        // of the table. The step is reduced modulo n below to stay within a short table: p = 3
        // with n = 2 steps by 1.
        const auto p = static_cast<uint64_t>(input + 1);
        simulated_columns::FillFromTurn16(column, stride, count, words, CSimulatedSine::StepOf(first, p, n), p % n, n);
        column += 2;
    }
    if (m_startValue & 1)
    {
        FillTrackColumnLocked(m_output1Track, first, count, column, stride);
        column += 2;
    }
    if (m_startValue & 2)
    {
        // The status word: the digital lines count twice a second (SignalDigital),
        // the current output's flags follow its pulses.
        uint64_t counts = 2 * first / n;
        // The remainder carries the count's fraction: first = 1700 at n = 1000 starts with count 3
        // and remainder 400, and reaches count 4 at sub-frame 2000 without a division per word.
        // This relies on the callback running once per sub-frame, in order.
        uint64_t rest = 2 * first % n;
        m_output2Track.ForEachWord(t0, spacing, count, [&](uint64_t j, uint16_t delivering) {
            simulated_columns::Put16(column + j * stride,
                                     static_cast<uint16_t>((counts & 0xFF) | CurrentFlagsLocked(delivering)));
            rest += 2;
            // A loop and not a single test, because at n = 1 each sub-frame advances the count by
            // two.
            while (rest >= n)
            {
                rest -= n;
                ++counts;
            }
        });
    }
}

void CSimulatedKym551Recorder::FillSubFrame(uint64_t index, uint8_t* out) const
{
    // Inputs come in ascending order, then output 1's word, then the status word. The buffer must
    // hold SubFrameBytesLocked() bytes.
    size_t at = 0;
    for (int input = 0; input < 10; ++input)
    {
        if (!(m_startIndex & (1u << input)))
            continue;
        K551PutWord(out + at, InputWordLocked(input, index));
        at += 2;
    }
    if (m_startValue & 1)
    {
        K551PutWord(out + at, m_output1Track.WordAt(SubFrameMicrosecondsLocked(index)));
        at += 2;
    }
    if (m_startValue & 2)
        K551PutWord(out + at, StatusWordLocked(index));
}

uint16_t CSimulatedKym551Recorder::CurrentFlagsLocked(uint16_t delivering) const
{
    // Bit 9 tells that a pulse is being delivered and bit 8 that the current is in compliance:
    // 0x300 or 0x200 during a pulse, and zero between pulses whatever m_inCompliance holds.
    if (delivering == 0)
        return 0;
    return static_cast<uint16_t>((1u << 9) | (m_inCompliance ? 1u << 8 : 0u));
}

void CSimulatedKym551Recorder::StartCurrentLocked()
{
    // With bytes 5 and 6 of the block both zero, output 2 is held at zero and no program plays.
    // The flag tells that a program was started, not that a pulse is on at this moment; the status
    // word takes that from the track.
    m_output2Delivering = (m_output2Block[5] | m_output2Block[6]) != 0;
    if (m_output2Delivering)
        m_output2Track.Play(ChangeMicrosecondsLocked(), K551CurrentProgram(m_output2Block.data()));
    else
        m_output2Track.Hold(ChangeMicrosecondsLocked(), 0.0);
}
