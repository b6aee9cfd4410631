#pragma once
// Messages of the ERG stimulator board's serial link: start byte 0xFB, register,
// data length n (1 or 2), n data bytes (low byte first), CRC-16/XMODEM over all
// of that, high byte first. The start byte goes out with mark parity, the rest
// with space parity, which is how the board finds the start of a message.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

struct ERGStimSetting;

// Board channels; LED slot s of the stimulus record is board channel s + 1, NIR
// (slot 3) is channel 0.
enum ERGBoardChannel : int
{
    ERG_BOARD_NIR = 0,
    ERG_BOARD_WHITE = 1,
    ERG_BOARD_GREEN = 2,
    ERG_BOARD_UV = 3,
    ERG_BOARD_CHANNEL_COUNT = 4,
};

enum class ERGRegister : int
{
    FlashIntensity,   // 1 data byte
    FlashDuration,    // 2 data bytes, ms
    FlashDelay,       // 2 data bytes, ms
    ContinuousLevel,  // 1 data byte
};

constexpr uint8_t ERG_START_BYTE = 0xFB;
constexpr size_t ERG_MAX_MESSAGE_SIZE = 7;

struct ERGBoardMessage
{
    std::array<uint8_t, ERG_MAX_MESSAGE_SIZE> bytes{};
    size_t size = 0;  // with the CRC
};

// Why a received frame was refused.
enum class ERGFrameError : int
{
    None = 0,
    Short,         // fewer bytes than its length byte asks for
    BadStart,      // first byte is not 0xFB
    BadDataSize,   // length byte not 1 or 2, or not the register's size
    UnknownRegister,
    Long,          // more bytes than one frame
    BadCrc,
};
const char* ERGFrameErrorText(ERGFrameError error);

struct ERGFrame
{
    uint8_t code = 0;
    int channel = -1;
    ERGRegister reg = ERGRegister::FlashIntensity;
    uint16_t value = 0;
};

uint16_t ERGBoardCrc(const uint8_t* data, size_t size);

// The register code of reg on a board channel (0 to 3), or 0 for another channel.
uint8_t ERGRegisterCode(ERGRegister reg, int channel);
// The register and channel of a code; false for a code the board does not know.
bool ERGRegisterFromCode(uint8_t code, ERGRegister& reg, int& channel);
// 1 or 2.
size_t ERGRegisterDataSize(ERGRegister reg);

// A record value as the board takes it: truncated toward zero, then the low 8 or
// 16 bits. NaN gives 0 and values beyond the 64-bit range are held to it first,
// so no value is undefined.
uint16_t ERGBoardValue(double value, ERGRegister reg);

// The framed message with its CRC; channel 0 to 3 (a channel beyond gives an
// empty message).
ERGBoardMessage MakeERGBoardMessage(ERGRegister reg, int channel, double value);

// Checks a whole frame (exactly size bytes) and decodes it.
ERGFrameError ParseERGBoardFrame(const uint8_t* data, size_t size, ERGFrame& frame);

// The messages of each operation, in the order they are sent.
// "Apply": channels White, Green, UV: intensity (0 when the LED is off), duration,
// delay, continuous level = background level.
std::vector<ERGBoardMessage> ERGStimParamMessages(const ERGStimSetting& setting);
// Aiming or adaptation light of board channel 1 to 3: intensity 0, duration 0, level.
std::vector<ERGBoardMessage> ERGAimingMessages(int channel, int level);
// NIR: intensity 0, duration 0, level when nir_state is 2 (on), else 0.
std::vector<ERGBoardMessage> ERGNirMessages(int32_t nir_state, int level);
// Continuous level 0 on White, Green and UV; NIR keeps its light.
std::vector<ERGBoardMessage> ERGBackgroundOffMessages();
