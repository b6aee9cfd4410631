/*
 * Turns register settings into framed bytes for the stimulator board and received frames back into
 * settings. One code table serves both directions, so a frame built by MakeERGBoardMessage decodes
 * in ParseERGBoardFrame to the same register, channel and reduced value. The functions at the end
 * gather such messages into one list per operation, in sending order. No function keeps state
 * between calls.
 */
#include "devices/erg/ERGBoardMessage.h"

#include "acquisition/ERGStimSetting.h"

#include <cmath>

namespace {
// Codes by register (rows in ERGRegister order) and board channel (NIR, White,
// Green, UV).
constexpr uint8_t REGISTER_CODES[4][ERG_BOARD_CHANNEL_COUNT] = {
    {0x32, 0x30, 0x34, 0x36},  // "2" "0" "4" "6"
    {0x51, 0x4F, 0x53, 0x55},  // "Q" "O" "S" "U"
    {0x50, 0x4E, 0x52, 0x54},  // "P" "N" "R" "T"
    {0x4B, 0x4A, 0x4C, 0x4D},  // "K" "J" "L" "M"
};
}  // namespace

const char* ERGFrameErrorText(ERGFrameError error)
{
    switch (error)
    {
    case ERGFrameError::None: return "no error";
    case ERGFrameError::Short: return "frame too short";
    case ERGFrameError::BadStart: return "frame does not begin with the start byte";
    case ERGFrameError::BadDataSize: return "frame's data length is wrong for its register";
    case ERGFrameError::UnknownRegister: return "frame names an unknown register";
    case ERGFrameError::Long: return "frame too long";
    case ERGFrameError::BadCrc: return "frame's CRC does not match";
    }
    return "unknown frame error";
}

uint16_t ERGBoardCrc(const uint8_t* data, size_t size)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < size; ++i)
    {
        // Each byte enters at the high end, most significant bit first. The single byte 0x01 gives
        // 0x0100, seven shifts take it to 0x8000, and the eighth drops the top bit and leaves
        // 0x1021.
        crc ^= static_cast<uint16_t>(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

uint8_t ERGRegisterCode(ERGRegister reg, int channel)
{
    // No table entry is 0, so 0 can stand for "no code"; MakeERGBoardMessage relies on that.
    if (channel < 0 || channel >= ERG_BOARD_CHANNEL_COUNT)
        return 0;
    return REGISTER_CODES[static_cast<int>(reg)][channel];
}

bool ERGRegisterFromCode(uint8_t code, ERGRegister& reg, int& channel)
{
    // The codes all differ, so at most one entry matches. reg and channel stay untouched when none
    // does.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < ERG_BOARD_CHANNEL_COUNT; ++c)
            if (REGISTER_CODES[r][c] == code)
            {
                reg = static_cast<ERGRegister>(r);
                channel = c;
                return true;
            }
    return false;
}

size_t ERGRegisterDataSize(ERGRegister reg)
{
    return reg == ERGRegister::FlashDuration || reg == ERGRegister::FlashDelay ? 2 : 1;
}

uint16_t ERGBoardValue(double value, ERGRegister reg)
{
    int64_t whole = 0;
    // Converting NaN or a double outside the int64_t range is undefined in C++, so these cases are
    // caught before the cast.
    if (std::isnan(value))
        whole = 0;
    else if (value >= 9.2e18)
        whole = INT64_MAX;
    else if (value <= -9.2e18)
        whole = INT64_MIN;
    else
        whole = static_cast<int64_t>(value);  // truncates toward zero
    // The masks cut rather than limit: -1 becomes 0xFF or 0xFFFF, and 300 in a 1-byte register
    // becomes 44.
    const uint64_t bits = static_cast<uint64_t>(whole);
    return static_cast<uint16_t>(ERGRegisterDataSize(reg) == 2 ? bits & 0xFFFF : bits & 0xFF);
}

ERGBoardMessage MakeERGBoardMessage(ERGRegister reg, int channel, double value)
{
    ERGBoardMessage message;
    const uint8_t code = ERGRegisterCode(reg, channel);
    if (!code)
        return message;
    const size_t n = ERGRegisterDataSize(reg);
    const uint16_t bits = ERGBoardValue(value, reg);
    message.bytes[0] = ERG_START_BYTE;
    message.bytes[1] = code;
    message.bytes[2] = static_cast<uint8_t>(n);
    message.bytes[3] = static_cast<uint8_t>(bits & 0xFF);
    if (n == 2)
        message.bytes[4] = static_cast<uint8_t>(bits >> 8);
    // The CRC covers the 3 header bytes and the n data bytes. A FlashDuration of 300 on White
    // gives FB 4F 02 2C 01 and two CRC bytes, which fills the array; a 1-byte register uses 6
    // bytes.
    const uint16_t crc = ERGBoardCrc(message.bytes.data(), 3 + n);
    message.bytes[3 + n] = static_cast<uint8_t>(crc >> 8);
    message.bytes[4 + n] = static_cast<uint8_t>(crc & 0xFF);
    message.size = 5 + n;
    return message;
}

ERGFrameError ParseERGBoardFrame(const uint8_t* data, size_t size, ERGFrame& frame)
{
    if (size == 0 || !data)
        return ERGFrameError::Short;
    if (data[0] != ERG_START_BYTE)
        return ERGFrameError::BadStart;
    // Each size check guards the reads after it: 3 bytes for the length byte at index 2, then 5 +
    // n for the CRC at 3 + n and 4 + n.
    if (size < 3)
        return ERGFrameError::Short;
    const size_t n = data[2];
    if (n != 1 && n != 2)
        return ERGFrameError::BadDataSize;
    if (size < 5 + n)
        return ERGFrameError::Short;
    if (size > 5 + n)
        return ERGFrameError::Long;
    // The CRC is checked before the code, so UnknownRegister and the register's size mismatch are
    // reported only for frames whose CRC matches.
    const uint16_t crc = ERGBoardCrc(data, 3 + n);
    if (data[3 + n] != (crc >> 8) || data[4 + n] != (crc & 0xFF))
        return ERGFrameError::BadCrc;
    ERGFrame decoded;
    decoded.code = data[1];
    if (!ERGRegisterFromCode(decoded.code, decoded.reg, decoded.channel))
        return ERGFrameError::UnknownRegister;
    if (ERGRegisterDataSize(decoded.reg) != n)
        return ERGFrameError::BadDataSize;
    decoded.value = n == 2 ? static_cast<uint16_t>(data[3] | (data[4] << 8)) : data[3];
    // The caller's frame changes only here, once every check has passed.
    frame = decoded;
    return ERGFrameError::None;
}

std::vector<ERGBoardMessage> ERGStimParamMessages(const ERGStimSetting& setting)
{
    // Twelve messages result, four per channel, so White starts at index 0, Green at 4 and UV at
    // 8. An LED that is off still gets its duration, delay and background.
    std::vector<ERGBoardMessage> messages;
    for (int channel = ERG_BOARD_WHITE; channel <= ERG_BOARD_UV; ++channel)
    {
        const int slot = channel - 1;
        const double intensity = setting.m_on[slot] != 0 ? setting.m_amplitude[slot] : 0.0;
        messages.push_back(MakeERGBoardMessage(ERGRegister::FlashIntensity, channel, intensity));
        messages.push_back(MakeERGBoardMessage(ERGRegister::FlashDuration, channel, setting.m_width_ms[slot]));
        messages.push_back(MakeERGBoardMessage(ERGRegister::FlashDelay, channel, setting.m_delay_ms[slot]));
        messages.push_back(MakeERGBoardMessage(ERGRegister::ContinuousLevel, channel, setting.m_background[slot]));
    }
    return messages;
}

std::vector<ERGBoardMessage> ERGAimingMessages(int channel, int level)
{
    if (channel < ERG_BOARD_WHITE || channel > ERG_BOARD_UV)
        return {};
    return {MakeERGBoardMessage(ERGRegister::FlashIntensity, channel, 0),
            MakeERGBoardMessage(ERGRegister::FlashDuration, channel, 0),
            MakeERGBoardMessage(ERGRegister::ContinuousLevel, channel, level)};
}

std::vector<ERGBoardMessage> ERGNirMessages(int32_t nir_state, int level)
{
    return {MakeERGBoardMessage(ERGRegister::FlashIntensity, ERG_BOARD_NIR, 0),
            MakeERGBoardMessage(ERGRegister::FlashDuration, ERG_BOARD_NIR, 0),
            MakeERGBoardMessage(ERGRegister::ContinuousLevel, ERG_BOARD_NIR, nir_state == 2 ? level : 0)};
}

std::vector<ERGBoardMessage> ERGBackgroundOffMessages()
{
    std::vector<ERGBoardMessage> messages;
    // Element k belongs to LED slot k, an order on which CERGStimulatorRoute::TurnOffBackground
    // depends.
    for (int channel = ERG_BOARD_WHITE; channel <= ERG_BOARD_UV; ++channel)
        messages.push_back(MakeERGBoardMessage(ERGRegister::ContinuousLevel, channel, 0));
    return messages;
}
