#pragma once
// What the letter-request recorders (KYM331, KYM539 and KYM339) and the
// OJU966 / pulse-oximeter recorders have in common: the compacted channel
// list, the timer divisor, the stimulator counts and level codes, and the
// reading of scans (sub-frames of 16-bit words: analog inputs, recorded
// outputs, the digital word) from the transport's ring into values. Pure
// functions on values and buffers where possible, so that every rule can be
// checked without a recorder.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "channels/HardwareChannel.h"

class CDacChannel;
class CDeviceMark;
class CUSB;

class CLetterProtocol
{
public:
    // The letters, as request codes.
    enum Request : uint8_t
    {
        REQ_IDENTIFY = 'H',
        REQ_START = 'J',
        REQ_LIST_LOW = 'K',
        REQ_LIST_HIGH = 'L',
        REQ_TIMER = 'M',
        REQ_INPUT_MODE = 'N',
        REQ_OUTPUT1 = 'O',
        REQ_SEGMENTS = 'P',
        REQ_OUTPUT2 = 'Q',
        REQ_DIGITAL_OUT = 'T',
        REQ_RECORDING = 'U',
    };
    static constexpr uint16_t IDENTIFY_VALUE = 0x0BF0;
    static constexpr uint16_t REPLY_LENGTH = 8;
    static constexpr uint16_t START_VALUE = 21;
    static constexpr uint16_t START_INDEX = 1;
    static constexpr uint16_t ZERO_VOLT_CODE = 0x800;
    // The recorders' conversion clock behind the timer divisor.
    static constexpr int TIMER_CLOCK = 100000;

    // The list of channel codes with the codes of the enabled channels (bit i
    // of the mask = channel i) moved to the front in ascending order; the rest
    // keep their starting bytes. Returns the number of enabled channels.
    template <size_t N>
    static uint16_t CompactChannelList(const std::array<uint8_t, N>& codes, uint64_t mask, std::array<uint8_t, N>& list)
    {
        list = codes;
        uint16_t count = 0;
        for (size_t i = 0; i < N; ++i)
            if (mask & (uint64_t{1} << i))
                list[count++] = codes[i];
        return count;
    }
    static uint16_t Word(uint8_t low, uint8_t high) { return static_cast<uint16_t>(low | (high << 8)); }

    // Conversions per second: truncate(oversampling x per-channel rate) in
    // single precision.
    static int ConversionRate(int oversampling, float rate);
    // 100000 / c - channels + 1 in 16 bits; false when c is below 1 (no
    // divisor exists for it: nothing is divided by zero).
    static bool TimerDivisor(int conversionRate, int channels, uint16_t& word);

    // A count of three bytes: low byte (1 when it is 0), then bits 8-15 + 1 and
    // bits 16-23 + 1, each modulo 256. Negative counts are sent as 0.
    static void Count24(int64_t value, uint8_t* out);
    // The KYM331's level word, truncate((x + 10) x 4096 / 20), held to the
    // output's 12 bits: +10 V and above give 4095, never the opposite rail.
    static uint16_t LevelCode331(float volts);
    // The KYM539's level word, truncate((x + 5) x 409.5), held to 0..4095.
    static uint16_t LevelCode539(float volts);

    // A read request (8-byte reply into `reply`) and a write request without data.
    static bool Read(CUSB& usb, uint8_t letter, uint16_t value, uint16_t index, std::array<uint8_t, 8>& reply);
    static bool Write(CUSB& usb, uint8_t letter, uint16_t value, uint16_t index);

    // The channels of one sub-frame in word order: the enabled inputs, the
    // recorded outputs, the recorded digital inputs.
    template <class Analog, class Output, class Digital>
    static void ScanChannels(const std::vector<Analog*>& analog, const std::vector<Output*>& outputs,
                             const std::vector<Digital*>& digital, std::vector<CHardwareChannel*>& channels)
    {
        channels.clear();
        channels.insert(channels.end(), analog.begin(), analog.end());
        channels.insert(channels.end(), outputs.begin(), outputs.end());
        channels.insert(channels.end(), digital.begin(), digital.end());
    }

    // Reads up to `wanted` scans (below 1: all that are waiting) of `subFrames`
    // sub-frames of `channels.size()` words from the ring into `buffer`, waiting
    // in 10 ms steps while *runFlag is set. Words of the channels at positions
    // [firstOutput, firstOutput + outputs) are output words: their bit 15 is a
    // trigger flag, cleared before conversion; with `mark` given, the first
    // flagged word of the read sets the mark at its scan with the text
    // "Trigger" unless a mark is set already. Then every channel converts its
    // words and appends one value per scan, in channel order. Only scans that
    // arrived are delivered: a read that ends when the run flag clears
    // delivers what is there and reports the reason when nothing is (-3, 49,
    // or the transport's error), never old buffer contents as new.
    static int ReadScans(CUSB& usb, std::vector<uint16_t>& buffer, const std::vector<CHardwareChannel*>& channels,
                         size_t firstOutput, size_t outputs, int subFrames, float* values, int capacity, int& scans,
                         CDeviceMark* mark, const std::atomic<bool>* runFlag);
};
