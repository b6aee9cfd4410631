#pragma once
// The wire rules of the JZ-366 flow and voltage recorder (model code 23): its
// vendor requests, the clock table, the start-request index word, and the
// segment table that loads its analog output (256 segments of a 12-bit level
// and a tick count). Pure functions, so that every rule is checked without a
// recorder.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CDacChannelSettings;

// One level held for a duration (seconds).
struct Lns366Segment
{
    float level = 0.0f;
    float duration = 1.0f;
};

// The segments of one output protocol and the repeat byte sent with them.
struct Lns366Program
{
    std::vector<Lns366Segment> segments;
    uint8_t repeat = 0;
    bool shortened = false; // more segments than the recorder holds were asked for
};

class CLns366Protocol
{
public:
    static constexpr int MODEL = 23;

    enum Request : uint8_t
    {
        REQ_IDENTIFY = 0,
        REQ_START = 1,
        REQ_CLOCK = 2,
        REQ_STOP = 3,
        REQ_ARM = 4,
        REQ_DIGITAL_OUT = 5,
        REQ_OUTPUT_ZERO = 6,
        REQ_FIRE = 7,
        REQ_TABLE_ANNOUNCE = 8,
        REQ_TABLE_END = 9,
    };

    static constexpr uint16_t IDENTIFY_VALUE = 0x0BF0;
    static constexpr uint16_t IDENTIFY_LENGTH = 64;
    static constexpr uint16_t REQUEST_LENGTH = 8;
    static constexpr uint16_t STOP_VALUE = 0x3800;
    static constexpr uint16_t LEVEL_FLAG = 0x3000;
    static constexpr uint16_t CLOCK_FLAG = 0x8800;
    static constexpr int CLOCK_TICKS_PER_SECOND = 200000;
    static constexpr uint16_t MAX_LEVEL_CODE = 4095;
    static constexpr size_t TABLE_SEGMENTS = 256;
    static constexpr size_t TABLE_BYTES = 4 * TABLE_SEGMENTS;
    // The end-of-table request carries count x 256 + repeat in 16 bits, so a
    // program of more than 255 segments cannot be announced.
    static constexpr size_t MAX_PROGRAM_SEGMENTS = 255;

    using Table = std::array<uint8_t, TABLE_BYTES>;

    // Clock code and divider of a sub-frame rate. False for a rate the
    // recorder's table does not hold (the code and divider of 1000 per second
    // are still given).
    static bool Clock(int subFrameRate, uint16_t& code, uint16_t& divider);
    // Channel-enable mask in 16 bits, 0x10 when the output is recorded, 0x20
    // when the digital input is.
    static uint16_t StartIndexWord(uint64_t analogMask, uint32_t outputMask, uint32_t digitalMask);

    // 12-bit code of a level: 0 is -5 V, 4095 is +5 V; levels outside the
    // output's range take the nearer end, never the opposite one.
    static uint16_t LevelCode(float volts);
    // Ticks of a duration at a tick of tickMs milliseconds; 65535 above that
    // or for a negative (or undefined) duration.
    static uint16_t Ticks(float seconds, float tickMs);
    // Tick in milliseconds of a time-unit code.
    static float TickMs(int timeUnitCode);
    // The refire request's value: -(integer part of tickMs x 4000) in 16 bits.
    static uint16_t RefireValue(float tickMs);

    // The segments of the settings' protocol. Writes back what the recorder
    // plays (the pulse count cut or raised, a single pulse's counts).
    static Lns366Program BuildProgram(CDacChannelSettings& settings, float tickMs);
    // All 256 segments, the program's first; the rest 0 V for 1 s.
    static Table EncodeTable(const std::vector<Lns366Segment>& segments, float tickMs);
};
