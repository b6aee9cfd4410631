#pragma once
// The wire protocol of the classic single-channel recorders (KYM366 and its
// amplifier twin): the vendor request codes, the words their arguments are
// built from, the identification block, and the conversion of sample frames
// into per-channel samples. Pure functions on values and byte buffers, so that
// every rule can be checked without a recorder.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "channels/DacChannel.h"
#include "channels/DigInputChannel.h"
#include "channels/SequenceMessage.h"
#include "foundation/ResultCodes.h"

// The serial text and the numbers read from it.
struct ClassicIdentification
{
    wxString serial;
    int board = 0;    // between the last 'B' and the last 'N'
    int year = 0;     // the first four characters
    int firmware = 0; // after the last 'F'
};

class CDacChannelSettings;
class CDevice;
class CUSB;

class CClassicProtocol
{
public:
    // Vendor request codes (all device-to-host, request type 0xC0).
    enum Request : uint8_t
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

    static constexpr uint16_t IDENTIFY_VALUE = 0x0BF0;
    static constexpr uint16_t IDENTIFY_LENGTH = 64;
    static constexpr uint16_t SYNC_REPLY_LENGTH = 8;
    // Request 3 while a recording is set up or ended, and while merely quieting.
    static constexpr uint16_t STOP_RECORDING_VALUE = 0x8000;
    static constexpr uint16_t STOP_RECORDING_INDEX = 0x8000;
    static constexpr uint16_t QUIET_VALUE = 0x7FFF;
    static constexpr uint16_t QUIET_INDEX = 0;
    static constexpr uint16_t OUTPUT_OFF_VALUE = 0x7FFF;
    // Reply length once the firmware number is above 2.
    static constexpr uint16_t REPLY_LENGTH_NEW_FIRMWARE = 8;
    static constexpr int TIMER_CLOCK = 200000;
    static constexpr uint16_t NO_LOW_PASS = 0xFFFF;
    static constexpr size_t SERIAL_CHARACTERS = 13;

    // Reads the serial text from an identification block (bytes 4, 6, ... 28,
    // low byte of each little-endian unit; a zero ends it early). Characters
    // that could break a text line or field (control characters, ':') become
    // '_'. withYear: the year is read from the first four characters.
    static ClassicIdentification ParseIdentification(const uint8_t* block, size_t length, bool withYear);
    // The same with the serial text at bytes firstByte, firstByte + 2, ... (the
    // QV-366J holds 14 characters from byte 2).
    static ClassicIdentification ParseIdentificationAt(const uint8_t* block, size_t length, size_t firstByte,
                                                       size_t characters, bool withYear);
    // The leading decimal digits of a text as a number; 0 when none (bounded,
    // never overflows).
    static int LeadingNumber(const wxString& text);

    // n - (200000 / subFrameRate) in 16 bits; false when the rate is below 1
    // (no timer word exists for it).
    static bool TimerWord(int analogInputs, int subFrameRate, uint16_t& word);
    // Position of the first low-pass table entry not below the corner; 0xFFFF
    // above the last. With the filter step, index 5 becomes 6 and 13 becomes 14.
    static uint16_t LowPassIndex(double cornerHz, bool filterStep);
    // High-pass code of a corner in mHz, after the board and year rules for
    // 2000 mHz (yearRule: the KYM366's rule for 2019 and later).
    static uint16_t HighPassCode(int cornerMilliHz, int board, int year, bool yearRule);
    static uint16_t GainHighPassWord(int gainCode, uint16_t highPassCode);
    // The synchronisation mode sent with request 4.
    static uint16_t SyncModeWord(bool syncEnabled, bool master, int role);
    // The digital output state after an output command: (set | state) & keep,
    // both words first moved down by the device's first digital-output bit
    // (modulo 32), in 16 bits. False when the command leaves the outputs alone
    // (nothing to set and every bit kept).
    static bool DigitalOutputState(uint32_t setBits, uint32_t keepBits, int firstBit, uint16_t state,
                                   uint16_t& next);
    // The digital half of an output command: the next state goes to the
    // device's SetDigitalOutputs, unless the command leaves the outputs alone.
    static void ApplyDigitalOutputCommand(CDevice& device, const CSequenceMessage::Command& command, int firstBit,
                                          uint16_t state);

    // Converts `samples` samples of S sub-frames each from little-endian words
    // (sub-frame order: analog inputs, the recorded output, digital inputs) and
    // appends per sample: each analog mean, the output's largest value, each
    // digital input's gathered bits. Returns the values written.
    // No allocation: runs on the acquisition worker for every read.
    template <typename AnalogChannel>
    static size_t ConvertFrames(const uint8_t* bytes, int samples, int subFrames,
                                const std::vector<AnalogChannel*>& analog, CDacChannel* output,
                                const std::vector<CDigInputChannel*>& digital, float* values)
    {
        if (samples <= 0)
            return 0;
        const size_t words = analog.size() + (output ? 1 : 0) + digital.size();
        const size_t stride = 2 * words;
        const size_t frameBytes = stride * static_cast<size_t>(std::max(subFrames, 0));
        // Each channel's state is its own, so a channel can take a whole slice of
        // samples at once; slices short enough that the bytes stay in cache.
        for (int first = 0; first < samples; first += SLICE_SAMPLES)
        {
            const int n = std::min(SLICE_SAMPLES, samples - first);
            const uint8_t* slice = bytes + static_cast<size_t>(first) * frameBytes;
            float* out = values + static_cast<size_t>(first) * words;
            size_t j = 0;
            auto take = [&](CHardwareChannel* channel) {
                channel->AddWordsAndTake(slice + 2 * j, stride, n, subFrames, out + j, words);
                ++j;
            };
            for (AnalogChannel* channel : analog)
                take(channel);
            if (output)
                take(output);
            for (CDigInputChannel* channel : digital)
                take(channel);
        }
        return static_cast<size_t>(samples) * words;
    }
    static constexpr int SLICE_SAMPLES = 2048;

    // The reading half of a frame parser: waits (10 ms steps, while *runFlag is
    // set and the reader runs) for `wanted` whole frames, or takes what is there
    // when wanted is below 1, bounded by the value capacity (words per frame)
    // and the buffer, and copies them from the transport's ring into the
    // buffer. 0 with taken > 0; otherwise the reason nothing was taken: -3
    // nothing yet, 49 the reader has stopped, the transport's error (17), 19
    // no room for one frame in the values, 30 none in the buffer.
    static constexpr int READ_WAIT_MS = 10;
    static int TakeFrames(CUSB& usb, std::vector<uint16_t>& buffer, int frameBytes, int words, int capacity,
                          int wanted, const std::atomic<bool>* runFlag, int& taken);

    // The start of every driver's read: takes the number wanted from `frames`
    // and clears it (the driver sets it once the frames are converted); 14
    // when the active channels do not make up the frame (channelsMatch
    // false); otherwise as TakeFrames.
    static int TakeWantedFrames(CUSB& usb, std::vector<uint16_t>& buffer, int frameBytes, int words,
                                bool channelsMatch, int capacity, int& frames, const std::atomic<bool>* runFlag,
                                int& taken);
    // A whole read of the classic frame (analog inputs, at most one recorded
    // output, digital inputs; 16-bit words, S sub-frames per sample): takes
    // the frames and converts them into `values`. Results as TakeFrames.
    template <typename AnalogChannel>
    static int ReadClassicFrames(CUSB& usb, std::vector<uint16_t>& buffer, int subFrames,
                                 const std::vector<AnalogChannel*>& analog, const std::vector<CDacChannel*>& outputs,
                                 const std::vector<CDigInputChannel*>& digital, int words, float* values,
                                 int capacity, int& frames, const std::atomic<bool>* runFlag)
    {
        subFrames = std::max(subFrames, 1);
        int take = 0;
        const int result = TakeWantedFrames(usb, buffer, words * 2 * subFrames, words, true, capacity, frames,
                                            runFlag, take);
        if (result != vgf::RESULT_OK)
            return result;
        CDacChannel* output = outputs.empty() ? nullptr : outputs.front();
        ConvertFrames(reinterpret_cast<const uint8_t*>(buffer.data()), take, subFrames, analog, output, digital,
                      values);
        frames = take;
        return vgf::RESULT_OK;
    }

    static uint16_t LittleEndianWord(const uint8_t* p) { return CHardwareChannel::LittleEndianWord(p); }

    static const std::vector<int>& LowPassTable();
    // "µV" through the translation catalog (the amplifiers' input units).
    static wxString MicroVoltUnits();

    // ---- Stimulator blocks (bulk OUT) ----
    static constexpr size_t PARAMETER_BLOCK_BYTES = 64;
    static constexpr size_t PARAMETER_COMPARE_BYTES = 39; // bytes 0 to 38
    static constexpr size_t CUSTOM_BLOCK_BYTES = 1024;
    static constexpr size_t MAX_CUSTOM_VALUES = 512;
    static constexpr int32_t MODE_TRIANGLE = 6;

    // Builds the 64-byte parameter block of a (non-custom) waveform. Sets the
    // settings' step increment first, as the block carries it. False when the
    // settings give no time step (nothing to count ticks in).
    static bool BuildParameterBlock(CDacChannelSettings& settings, int fire, uint8_t* block);
    // The entries of a custom waveform (2 bytes per value, or 4 per time-value
    // pair), the announcement's value count, its clock divider and the level
    // code of the last value. False when fewer than 2 values or no time step.
    static bool BuildCustomEntries(const CDacChannelSettings& settings, std::vector<uint8_t>& entries,
                                   uint16_t& count, uint16_t& clockDivider, uint16_t& lastLevel);
    // Level code of a voltage: 0 is -5 V, 65535 is +5 V.
    static uint16_t LevelCode(float volts);
};
