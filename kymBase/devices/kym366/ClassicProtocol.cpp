/*
 * Turns settings, filter corners and output commands into the words and byte blocks the recorder
 * takes, and moves recorded frames from the USB reader's ring into a caller's buffer. No state is
 * kept between calls apart from the constant low-pass table. Waveform values go from seconds and
 * volts through the tick and level helpers, then are packed low byte first. When reading,
 * TakeWantedFrames passes the request to TakeFrames, which waits, limits the amount and copies.
 * Two side effects are easy to miss: BuildParameterBlock writes the step increment into the
 * settings, and ApplyDigitalOutputCommand calls the device.
 */
#include "devices/kym366/ClassicProtocol.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/utils.h>
#include <cmath>

#include "acquisition/Device.h"
#include "acquisition/USB.h"
#include "channels/DacChannelSettings.h"
#include "foundation/ResultCodes.h"


namespace {

bool Unsafe(wxUniChar c)
{
    const unsigned v = c.GetValue();
    return v < 0x20 || v == 0x7F || c == wxS(':');
}

} // namespace

// The position of an entry is the code sent to the recorder, so inserting, removing or reordering
// entries changes the meaning of every later index, including the fixed 5 and 13 in LowPassIndex.
const std::vector<int>& CClassicProtocol::LowPassTable()
{
    static const std::vector<int> table = {5,    10,   20,   30,   40,   50,   60,   70,   80,   90,    100,
                                           150,  200,  300,  400,  500,  600,  700,  800,  900,   1000,
                                           2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
    return table;
}

// Reading stops at the first character that is not a digit, so "52N01" gives 52. The sum is 64-bit
// and the limit is tested after each digit, so a long run of digits ends at 0x7FFFFFFF before the
// sum itself can overflow.
int CClassicProtocol::LeadingNumber(const wxString& text)
{
    long long value = 0;
    for (wxUniChar c : text)
    {
        if (c < wxS('0') || c > wxS('9'))
            break;
        value = value * 10 + (c.GetValue() - '0');
        if (value > 0x7FFFFFFF)
            return 0x7FFFFFFF;
    }
    return static_cast<int>(value);
}

ClassicIdentification CClassicProtocol::ParseIdentification(const uint8_t* block, size_t length, bool withYear)
{
    return ParseIdentificationAt(block, length, 4, SERIAL_CHARACTERS, withYear);
}

// With the text "2019B52N01F5" the last 'B' is at 4 and the last 'N' at 7, so the board is 52, the
// firmware 5 and, if asked for, the year 2019. A null block or one that ends early gives a shorter
// text, and numbers whose letter is absent stay 0.
ClassicIdentification CClassicProtocol::ParseIdentificationAt(const uint8_t* block, size_t length, size_t firstByte,
                                                              size_t characters, bool withYear)
{
    ClassicIdentification id;
    for (size_t i = 0; i < characters; ++i)
    {
        const size_t at = firstByte + 2 * i;
        if (!block || at >= length || block[at] == 0)
            break;
        const wxUniChar c(static_cast<unsigned>(block[at]));
        id.serial += Unsafe(c) ? wxUniChar('_') : c;
    }
    const wxString& s = id.serial;
    const int lastB = s.Find('B', true);
    const int lastN = s.Find('N', true);
    if (lastB != wxNOT_FOUND)
    {
        const size_t from = static_cast<size_t>(lastB) + 1;
        const size_t to = lastN == wxNOT_FOUND ? s.length() : static_cast<size_t>(lastN);
        // An 'N' that stands before the last 'B' leaves no text between them, and the board is
        // then 0. The test also keeps the unsigned subtraction from wrapping.
        id.board = to > from ? LeadingNumber(s.Mid(from, to - from)) : 0;
    }
    if (withYear)
        id.year = LeadingNumber(s.Left(4));
    const int lastF = s.Find('F', true);
    if (lastF != wxNOT_FOUND)
        id.firmware = LeadingNumber(s.Mid(static_cast<size_t>(lastF) + 1));
    return id;
}

// The division drops its remainder and the difference is normally negative, so the word is its
// 16-bit wrap: 1 input at 10000 sub-frames per second gives 1 - 20 = -19, sent as 65517. A refused
// rate leaves word untouched.
bool CClassicProtocol::TimerWord(int analogInputs, int subFrameRate, uint16_t& word)
{
    if (subFrameRate < 1)
        return false;
    word = static_cast<uint16_t>(analogInputs - TIMER_CLOCK / subFrameRate);
    return true;
}

uint16_t CClassicProtocol::LowPassIndex(double cornerHz, bool filterStep)
{
    const std::vector<int>& table = LowPassTable();
    for (size_t i = 0; i < table.size(); ++i)
    {
        if (table[i] >= cornerHz)
        {
            // Index 5 is the 50 Hz entry and 13 the 300 Hz one. With the step on, a corner of 45
            // Hz first finds index 5 and returns 6. Both have a following entry, so the increment
            // stays inside the table.
            if (filterStep && (i == 5 || i == 13))
                ++i;
            return static_cast<uint16_t>(i);
        }
    }
    return NO_LOW_PASS;
}

uint16_t CClassicProtocol::HighPassCode(int cornerMilliHz, int board, int year, bool yearRule)
{
    int corner = cornerMilliHz;
    // The 2000 mHz corner is replaced before the lookup, and the board rule comes first: board 40
    // of year 2020 uses 500, not 5000. Other corners pass through unchanged.
    if (corner == 2000)
    {
        if (board < 50)
            corner = 500;
        else if (yearRule && year >= 2019)
            corner = 5000;
    }
    switch (corner)
    {
    case 50: return 0x00;
    case 500: return 0x20;
    case 5000: return 0x60;
    case 30000: return 0xA0;
    case 100000: return 0xE0;
    case 2000: return 0xE0;
    default: return 0x00;
    }
}

// The gain part starts at bit 2 and the high-pass codes use bits 5 to 7. Gain 4 with code 0x20
// gives 0x14 | 0x20 = 0x34. Gain codes 0 to 6 stay below bit 5; 7 would run into the high-pass
// bits.
uint16_t CClassicProtocol::GainHighPassWord(int gainCode, uint16_t highPassCode)
{
    return static_cast<uint16_t>(((gainCode + 1) << 2) | highPassCode);
}

// The role numbers are not the codes sent: for a device that is not the master, role 2 sends 3 and
// role 3 sends 2. A master sends 1 for role 1 and 0 otherwise.
uint16_t CClassicProtocol::SyncModeWord(bool syncEnabled, bool master, int role)
{
    if (!syncEnabled)
        return 0;
    if (master)
        return role == 1 ? 1 : 0;
    if (role == 2)
        return 3;
    if (role == 3)
        return 2;
    return 0;
}

namespace {

// Keeps the low 16 bits without limiting, so a caller that needs a bounded field must clamp first.
// Negative values go out in two's complement.
void Put16(uint8_t* p, int64_t value)
{
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void Put24(uint8_t* p, int64_t value)
{
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    p[2] = static_cast<uint8_t>((value >> 16) & 0xFF);
}

// Integer part of a value far outside any field saturates instead of
// overflowing the conversion.
int64_t Truncate(double value)
{
    // NaN is the one value unequal to itself. It has to be caught here because clamp would let it
    // through to an integer conversion with no defined result.
    if (!(value == value))
        return 0;
    return static_cast<int64_t>(std::clamp(value, -9.0e15, 9.0e15));
}

// The block's time step in seconds. Resolution codes 0 to 3 step by powers of
// ten of the time base; other codes take the settings' own time scale, so
// that no code gives a step of 0.
float BlockTick(const CDacChannelSettings& settings)
{
    const int code = settings.m_time_resolution;
    const float base = settings.m_capabilities.timeBase;
    if (code >= 0 && code <= 3)
        return static_cast<float>(static_cast<int>(std::pow(10.0, code))) * base;
    return static_cast<float>(settings.GetUnitScale()) * base;
}

// A started tick does not count: 2.5 ticks become 2, and a time shorter than one tick becomes 0.
// Fields that must not be 0 are raised to 1 by the caller.
int64_t Ticks(float seconds, float tick)
{
    return Truncate(static_cast<float>(seconds / tick));
}

// Maps -5 V to 0 and +5 V to 65535; 0 V gives 32767.5, cut to 32767. The result is not limited
// here, LevelCode does that.
int64_t Level(float volts)
{
    const float product = (volts + 5.0f) * 65535.0f;
    return Truncate(static_cast<double>(product) / 10.0);
}

// The step has 8 more fractional bits than a level code, so small increments are not lost over
// many pulses. A step of 1 V gives 6553.5 * 256 = 1677696.
int64_t StepCode(float increment)
{
    return Truncate(static_cast<double>(increment) * 256.0 * 65535.0 / 10.0);
}

} // namespace

uint16_t CClassicProtocol::LevelCode(float volts)
{
    return static_cast<uint16_t>(std::clamp<int64_t>(Level(volts), 0, 65535));
}

bool CClassicProtocol::BuildParameterBlock(CDacChannelSettings& settings, int fire, uint8_t* block)
{
    const float tick = BlockTick(settings);
    if (!(tick > 0.0f))
        return false;
    std::fill(block, block + PARAMETER_BLOCK_BYTES, uint8_t{0});

    const int32_t pulses = settings.m_pulse_count;
    // The increment spreads the amplitude range over the gaps between pulses: from 1 V to 3 V in 5
    // pulses is 2 / 4 = 0.5 V. One pulse has no gap, and the test avoids dividing by 0.
    settings.m_step_increment =
        pulses > 1 ? (settings.m_stop_amplitude - settings.m_amplitude) / static_cast<float>(pulses - 1) : 0.0f;
    const float increment = settings.m_step_increment;
    const bool pulse = settings.m_mode == CDacChannelSettings::MODE_PULSE;
    const bool triangle = settings.m_mode == MODE_TRIANGLE;

    Put16(block + 1, std::max<int64_t>(Ticks(settings.m_pulse_width, tick), 1));
    Put16(block + 3, Ticks(settings.m_off_time, tick));
    const int64_t interTrain = Ticks(settings.m_inter_train, tick);
    Put16(block + 9, pulse ? std::max<int64_t>(interTrain, 1) : interTrain);
    const int64_t delay = Ticks(settings.m_delay, tick);
    if (delay == 0)
        Put16(block + 12, Level(settings.m_amplitude));
    else
    {
        // With a delay the start level is one step below the amplitude: 1 V with a 0.5 V step
        // gives 5.5 * 6553.5, cut to 36044. If that falls below -5 V, the second form adds a full
        // 16-bit turn, so a step up from it wraps round to near 0.
        const float a = settings.m_amplitude + 5.0f - increment;
        Put16(block + 12, a > 0.0f ? Truncate(a * 65535.0 / 10.0) : Truncate((a + 10.0) * 65536.0 / 10.0 + 1.0));
    }
    Put16(block + 15, Level(settings.m_time_off_level));
    Put24(block + 17, StepCode(increment));
    Put24(block + 20, triangle ? StepCode(-increment) : StepCode(increment));
    Put16(block + 23, Level(settings.m_holding_level));
    Put16(block + 25, Level(settings.m_holding_level));
    Put16(block + 27, pulse ? settings.m_train_count : pulses);
    Put16(block + 29, pulse ? 1 : settings.m_train_count);
    Put16(block + 31, delay);
    Put16(block + 33, Level(settings.m_delay_level));
    // The tick in periods of a 200 kHz clock, rounded up so that it cannot become 0. A 40 µs tick
    // gives 8.
    Put16(block + 35, Truncate(std::ceil(tick * 200000.0f)));
    block[37] = triangle ? 8 : (Ticks(settings.m_off_time, tick) >= 1 ? 0 : 3);
    // This byte is the last one inside PARAMETER_COMPARE_BYTES, so two blocks that differ only in
    // firing do not compare equal.
    block[38] = static_cast<uint8_t>(fire ? 1 : 0);
    return true;
}

bool CClassicProtocol::BuildCustomEntries(const CDacChannelSettings& settings, std::vector<uint8_t>& entries,
                                          uint16_t& count, uint16_t& clockDivider, uint16_t& lastLevel)
{
    entries.clear();
    const std::vector<float>& points = settings.m_custom_points;
    // The limit makes the entries fit one custom block in both formats: 512 values of 2 bytes, or
    // 256 pairs of 4 bytes, are 1024 bytes.
    const size_t n = std::min(points.size(), MAX_CUSTOM_VALUES);
    if (n < 2)
        return false;
    const double tickMs = settings.GetUnitScale() * settings.m_capabilities.timeBase * 1000.0;
    if (!(tickMs > 0.0))
        return false;
    clockDivider = static_cast<uint16_t>(std::clamp<int64_t>(Truncate(std::ceil(tickMs * 200.0)), 0, 65535));
    auto putLevel = [&](float v) {
        const double code = std::clamp((static_cast<double>(v) + 5.0) * 65535.0 / 10.0, 0.0, 65535.0);
        entries.push_back(static_cast<uint8_t>(static_cast<int>(code) & 0xFF));
        entries.push_back(static_cast<uint8_t>(static_cast<int>(code / 256.0) & 0xFF));
    };
    float last = 0.0f;
    if (settings.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
    {
        const size_t pairs = n / 2; // an odd last number is not sent
        for (size_t k = 0; k < pairs; ++k)
        {
            const int64_t time = std::clamp<int64_t>(Truncate(points[2 * k] / tickMs), 0, 65535);
            entries.push_back(static_cast<uint8_t>(time & 0xFF));
            entries.push_back(static_cast<uint8_t>((time >> 8) & 0xFF));
            putLevel(points[2 * k + 1]);
            last = points[2 * k + 1];
        }
        // The top bit marks time-value pairs, and the rest is the number of pairs: 3 pairs are
        // announced as 0x8003.
        count = static_cast<uint16_t>(pairs | 0x8000u);
    }
    else
    {
        for (size_t k = 0; k < n; ++k)
            putLevel(points[k]);
        last = points[n - 1];
        count = static_cast<uint16_t>(n);
    }
    lastLevel = LevelCode(last);
    return true;
}

bool CClassicProtocol::DigitalOutputState(uint32_t setBits, uint32_t keepBits, int firstBit, uint16_t state,
                                          uint16_t& next)
{
    if (setBits == 0 && keepBits == 0xFFFFFFFFu)
        return false;
    // The remainder of a negative number is negative in C++, and shifting by a negative amount is
    // undefined. Adding 32 and reducing again gives 0 to 31, so -1 becomes 31.
    const int shift = ((firstBit % 32) + 32) % 32;
    // With first bit 8, set bits 0x0100, all bits kept and state 2, the result is (1 | 2) = 3. The
    // mask comes last, so a bit that is both set and not kept ends up cleared.
    next = static_cast<uint16_t>(((setBits >> shift) | state) & (keepBits >> shift));
    return true;
}

void CClassicProtocol::ApplyDigitalOutputCommand(CDevice& device, const CSequenceMessage::Command& command,
                                                 int firstBit, uint16_t state)
{
    uint16_t next = 0;
    if (DigitalOutputState(static_cast<uint32_t>(command.outputValue), static_cast<uint32_t>(command.keptBits),
                           firstBit, state, next))
        device.SetDigitalOutputs(next);
}

wxString CClassicProtocol::MicroVoltUnits()
{
    return wxGetTranslation(wxString::FromUTF8("\xC2\xB5V"));
}

int CClassicProtocol::TakeWantedFrames(CUSB& usb, std::vector<uint16_t>& buffer, int frameBytes, int words,
                                       bool channelsMatch, int capacity, int& frames,
                                       const std::atomic<bool>* runFlag, int& taken)
{
    // The request has to be saved before frames is cleared, since the same variable carries the
    // wanted number in and the delivered number out.
    const int wanted = frames;
    frames = 0;
    taken = 0;
    if (!channelsMatch)
        return vgf::ERR_NO_CHANNELS_SELECTED;
    return TakeFrames(usb, buffer, frameBytes, words, capacity, wanted, runFlag, taken);
}

int CClassicProtocol::TakeFrames(CUSB& usb, std::vector<uint16_t>& buffer, int frameBytes, int words, int capacity,
                                 int wanted, const std::atomic<bool>* runFlag, int& taken)
{
    taken = 0;
    if (words <= 0 || frameBytes <= 0)
        return vgf::ERR_NO_CHANNELS_SELECTED;
    auto available = [&] { return usb.GetBytesAvailable() / frameBytes; };
    // Once the reader has ended (stopped, or failed with error 17), no more
    // data comes: what is in the ring is delivered, then the reason.
    auto noMoreData = [&] {
        if (usb.GetError() != 0)
            return usb.GetError();
        return usb.IsRunning() ? static_cast<int>(vgf::WARN_WAITING_FOR_DATA)
                               : static_cast<int>(vgf::ERR_RECORDING_MUST_STOP);
    };

    int64_t count = available();
    int64_t take = wanted;
    if (take <= 0)
    {
        if (count == 0)
            return noMoreData();
        take = count;
    }
    else
    {
        // Waiting needs a run flag; with a null one the call takes what is there. The flag, the
        // reader and its error are tested in each round, so a stop ends the wait within about one
        // sleep step.
        while (count < take && runFlag && runFlag->load(std::memory_order_acquire) && usb.IsRunning() &&
               usb.GetError() == 0)
        {
            wxMilliSleep(READ_WAIT_MS);
            count = available();
        }
        // Only whole samples that have arrived are delivered; the rest of the
        // request is simply not there yet.
        take = std::min(take, count);
        if (take == 0)
            return noMoreData();
    }

    const int64_t bufferFrames = static_cast<int64_t>(buffer.size() * sizeof(uint16_t)) / frameBytes;
    // The values' capacity counts words, not frames: room for 100 values at 3 words per frame
    // allows 33 frames. What exceeds a limit is not requested from the ring in this call.
    take = std::min({take, static_cast<int64_t>(capacity / words), bufferFrames});
    if (take <= 0)
        return capacity / words <= 0 ? vgf::ERR_ARRAY_TOO_SMALL : vgf::ERR_INSUFFICIENT_MEMORY;

    // A refused copy leaves the buffer as it was: nothing of it is delivered.
    if (usb.ReadBuffer(reinterpret_cast<uint8_t*>(buffer.data()), static_cast<uint32_t>(take * frameBytes)) != 0)
        return vgf::WARN_WAITING_FOR_DATA;
    taken = static_cast<int>(take);
    return vgf::RESULT_OK;
}
