// The words of the classic recorder protocol, its identification block and
// the conversion of sample frames, on plain values and byte buffers.
#include "devices/kym366/ClassicProtocol.h"
#include "channels/DacChannelSettings.h"

#include <gtest/gtest.h>

#include <array>

namespace ClassicProtocolTestFile
{

namespace {

std::array<uint8_t, 64> Block(const char* serial)
{
    std::array<uint8_t, 64> block{};
    for (size_t i = 0; serial[i] && i < 13; ++i)
        block[4 + 2 * i] = static_cast<uint8_t>(serial[i]);
    return block;
}

} // namespace

TEST(ClassicProtocolTest, LowPassIndex)
{
    const struct
    {
        double corner;
        bool step;
        uint16_t index;
    } cases[] = {{30, false, 3},   {150, false, 11}, {10000, false, 29}, {25000, false, 0xFFFF},
                 {2000, false, 21}, {1, false, 0},   {50, false, 5},     {50, true, 6},
                 {300, true, 14},  {300, false, 13}, {20000, false, 30}, {40, true, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(c.index, CClassicProtocol::LowPassIndex(c.corner, c.step)) << c.corner << " " << c.step;
}

TEST(ClassicProtocolTest, HighPassCodeAndGainWord)
{
    EXPECT_EQ(0x00, CClassicProtocol::HighPassCode(50, 55, 2021, true));
    EXPECT_EQ(0x20, CClassicProtocol::HighPassCode(500, 55, 2021, true));
    EXPECT_EQ(0x60, CClassicProtocol::HighPassCode(5000, 55, 2021, true));
    EXPECT_EQ(0xA0, CClassicProtocol::HighPassCode(30000, 55, 2021, true));
    EXPECT_EQ(0xE0, CClassicProtocol::HighPassCode(100000, 55, 2021, true));
    EXPECT_EQ(0x00, CClassicProtocol::HighPassCode(0, 55, 2021, true));
    // 2000 mHz: read as 500 on old boards, as 5000 on KYM366 from 2019.
    EXPECT_EQ(0x20, CClassicProtocol::HighPassCode(2000, 49, 2021, true));
    EXPECT_EQ(0x60, CClassicProtocol::HighPassCode(2000, 50, 2019, true));
    EXPECT_EQ(0xE0, CClassicProtocol::HighPassCode(2000, 50, 2019, false));
    EXPECT_EQ(0xE0, CClassicProtocol::HighPassCode(2000, 50, 2018, true));

    EXPECT_EQ(0x34, CClassicProtocol::GainHighPassWord(4, 0x20));
    EXPECT_EQ(0x14, CClassicProtocol::GainHighPassWord(4, 0x00));
    EXPECT_EQ(0x74, CClassicProtocol::GainHighPassWord(4, 0x60));
    EXPECT_EQ(0x38, CClassicProtocol::GainHighPassWord(5, 0x20));
    EXPECT_EQ(0x3C, CClassicProtocol::GainHighPassWord(6, 0x20));
}

TEST(ClassicProtocolTest, TimerAndSyncWords)
{
    uint16_t word = 0;
    ASSERT_TRUE(CClassicProtocol::TimerWord(1, 10000, word));
    EXPECT_EQ(0xFFED, word);
    ASSERT_TRUE(CClassicProtocol::TimerWord(1, 1000, word));
    EXPECT_EQ(static_cast<uint16_t>(1 - 200), word);
    // No rate: no word, rather than a division by zero.
    EXPECT_FALSE(CClassicProtocol::TimerWord(1, 0, word));

    EXPECT_EQ(0, CClassicProtocol::SyncModeWord(false, true, 1));
    EXPECT_EQ(1, CClassicProtocol::SyncModeWord(true, true, 1));
    EXPECT_EQ(0, CClassicProtocol::SyncModeWord(true, true, 0));
    EXPECT_EQ(3, CClassicProtocol::SyncModeWord(true, false, 2));
    EXPECT_EQ(2, CClassicProtocol::SyncModeWord(true, false, 3));
    EXPECT_EQ(0, CClassicProtocol::SyncModeWord(true, false, 1));
}

TEST(ClassicProtocolTest, Identification)
{
    auto block = Block("2021B55N123F5");
    ClassicIdentification id = CClassicProtocol::ParseIdentification(block.data(), block.size(), true);
    EXPECT_EQ(wxS("2021B55N123F5"), id.serial);
    EXPECT_EQ(55, id.board);
    EXPECT_EQ(2021, id.year);
    EXPECT_EQ(5, id.firmware);

    // The year only where the family reads it; a zero ends the text early.
    block = Block("2018B7N1F12");
    id = CClassicProtocol::ParseIdentification(block.data(), block.size(), false);
    EXPECT_EQ(wxS("2018B7N1F12"), id.serial);
    EXPECT_EQ(7, id.board);
    EXPECT_EQ(0, id.year);
    EXPECT_EQ(12, id.firmware);

    // No digits: 0. Bytes other than 4, 6, ... 28 are not read.
    block = Block("ABCDEFGHIJKLM");
    block[5] = 'X';
    block[30] = '9';
    id = CClassicProtocol::ParseIdentification(block.data(), block.size(), true);
    EXPECT_EQ(wxS("ABCDEFGHIJKLM"), id.serial);
    EXPECT_EQ(0, id.board);
    EXPECT_EQ(0, id.firmware);

    // Characters that would break a settings line or the name:serial text.
    block = Block("20\r1B5:N\n1F3");
    id = CClassicProtocol::ParseIdentification(block.data(), block.size(), true);
    EXPECT_EQ(wxS("20_1B5_N_1F3"), id.serial);
    EXPECT_EQ(3, id.firmware);

    // A short block is read only as far as it goes.
    id = CClassicProtocol::ParseIdentification(block.data(), 8, true);
    EXPECT_EQ(wxS("20"), id.serial);
    EXPECT_EQ(0, CClassicProtocol::ParseIdentification(nullptr, 0, true).serial.length());
    EXPECT_EQ(0x7FFFFFFF, CClassicProtocol::LeadingNumber(wxS("99999999999")));
}

TEST(ClassicProtocolTest, ConvertFramesAveragesTakesMaximumAndGathersBits)
{
    // Analog: raw code = value; output: raw code = value; both identity modes.
    CHardwareChannel analog;
    analog.SetModeCount(1, 0);
    analog.AppendMode(ChannelModeInfo{65535, 0, 65535, 65535, 0, 0, 1, wxS("u"), wxS("m"), 0});
    CDacChannel output;
    output.SetModeCount(1, 0);
    output.AppendMode(ChannelModeInfo{65535, 0, 65535, 65535, 0, 0, 1, wxS("u"), wxS("m"), 0});
    CDigInputChannel digital;
    std::vector<CHardwareChannel*> analogList{&analog};
    std::vector<CDigInputChannel*> digitalList{&digital};

    // Two samples of S = 2 sub-frames, each (analog, output, digital).
    const uint16_t words[] = {100, 5, 0x0001, 300, 9, 0x0100, 1000, 2, 0, 2000, 1, 0x8000};
    std::vector<uint8_t> bytes;
    for (uint16_t w : words)
    {
        bytes.push_back(static_cast<uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<uint8_t>(w >> 8));
    }
    float values[6] = {};
    ASSERT_EQ(6u, CClassicProtocol::ConvertFrames(bytes.data(), 2, 2, analogList, &output, digitalList, values));
    EXPECT_NEAR(200.0f, values[0], 1e-3);
    EXPECT_NEAR(9.0f, values[1], 1e-3);
    EXPECT_EQ(0x0101, static_cast<int>(values[2]));
    EXPECT_NEAR(1500.0f, values[3], 1e-3);
    EXPECT_NEAR(2.0f, values[4], 1e-3);
    EXPECT_EQ(0x8000, static_cast<int>(values[5]));
}

TEST(ClassicProtocolTest, PulseParameterBlock)
{
    CDacChannelSettings settings;
    settings.m_capabilities.timeBase = 0.00004f; // 40 us
    settings.m_time_resolution = 0;
    settings.m_mode = CDacChannelSettings::MODE_PULSE;
    settings.m_pulse_width = 0.002f;
    settings.m_off_time = 0.01f;
    settings.m_inter_train = 0.5f;
    settings.m_amplitude = 2.5f;
    settings.m_stop_amplitude = 4.5f;
    settings.m_pulse_count = 1;
    settings.m_train_count = 3;
    settings.m_delay = 0.0f;

    uint8_t block[64];
    ASSERT_TRUE(CClassicProtocol::BuildParameterBlock(settings, 1, block));
    auto word = [&](int at) { return block[at] | (block[at + 1] << 8); };
    EXPECT_EQ(0, block[0]);
    EXPECT_EQ(50, word(1));       // 2 ms in 40 us ticks
    EXPECT_EQ(250, word(3));      // 10 ms
    EXPECT_EQ(12500, word(9));    // 0.5 s
    EXPECT_EQ(49151, word(12));   // +2.5 V
    EXPECT_EQ(32767, word(15));   // 0 V off level
    EXPECT_EQ(0, word(17));       // one pulse: no step
    EXPECT_EQ(32767, word(23));
    EXPECT_EQ(32767, word(25));
    EXPECT_EQ(3, word(27));       // pulse waveform: train count, then 1
    EXPECT_EQ(1, word(29));
    EXPECT_EQ(0, word(31));
    EXPECT_EQ(8, word(35));       // ceil(40 us x 200000)
    EXPECT_EQ(0, block[37]);
    EXPECT_EQ(1, block[38]);
    for (int i = 39; i < 64; ++i)
        EXPECT_EQ(0, block[i]) << i;

    // A step protocol carries its increment; a triangle the negated one.
    settings.m_mode = 4;
    settings.m_pulse_count = 5;
    ASSERT_TRUE(CClassicProtocol::BuildParameterBlock(settings, 0, block));
    EXPECT_FLOAT_EQ(0.5f, settings.m_step_increment);
    const int code = static_cast<int>(0.5 * 256 * 65535 / 10);
    EXPECT_EQ(code & 0xFFFFFF, block[17] | (block[18] << 8) | (block[19] << 16));
    EXPECT_EQ(5, word(27));
    EXPECT_EQ(3, word(29));
    settings.m_mode = CClassicProtocol::MODE_TRIANGLE;
    ASSERT_TRUE(CClassicProtocol::BuildParameterBlock(settings, 0, block));
    EXPECT_EQ((-code) & 0xFFFFFF, block[20] | (block[21] << 8) | (block[22] << 16));
    EXPECT_EQ(8, block[37]);

    // No time base: no block, rather than a division by zero.
    settings.m_capabilities.timeBase = 0.0f;
    EXPECT_FALSE(CClassicProtocol::BuildParameterBlock(settings, 0, block));
}

TEST(ClassicProtocolTest, CustomEntries)
{
    CDacChannelSettings settings;
    settings.m_capabilities.timeBase = 0.00004f;
    settings.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
    // Times in ms: negative gives 0, far beyond 65535 ticks gives 65535; the odd last number is not sent.
    settings.m_custom_points = {-1.0f, 0.0f, 100000.0f, 5.0f, 7.0f};
    std::vector<uint8_t> entries;
    uint16_t count = 0, divider = 0, last = 0;
    ASSERT_TRUE(CClassicProtocol::BuildCustomEntries(settings, entries, count, divider, last));
    ASSERT_EQ(8u, entries.size());
    EXPECT_EQ(0x8002, count);
    EXPECT_EQ(0, entries[0] | (entries[1] << 8));
    EXPECT_EQ(65535, entries[4] | (entries[5] << 8));
    EXPECT_EQ(65535, last);

    settings.m_mode = CDacChannelSettings::MODE_CUSTOM_VOLTAGE;
    settings.m_custom_points = {-5.0f, 0.0f, 9.0f};
    ASSERT_TRUE(CClassicProtocol::BuildCustomEntries(settings, entries, count, divider, last));
    EXPECT_EQ(3, count);
    ASSERT_EQ(6u, entries.size());
    EXPECT_EQ(0, entries[0] | (entries[1] << 8));
    EXPECT_EQ(32767, entries[2] | (entries[3] << 8));
    EXPECT_EQ(65535, entries[4] | (entries[5] << 8)); // above +5 V: the top code

    settings.m_custom_points = {1.0f};
    EXPECT_FALSE(CClassicProtocol::BuildCustomEntries(settings, entries, count, divider, last));
}

TEST(ClassicProtocolTest, DigitalOutputStateOfACommand)
{
    const struct
    {
        uint32_t set;
        uint32_t keep;
        int firstBit;
        uint16_t state;
        bool sends;
        uint16_t next;
    } cases[] = {
        {0, 0xFFFFFFFFu, 0, 0x05, false, 0},      // nothing set, all kept: left alone
        {0x100, 0xFFFFFFFFu, 8, 0x00, true, 0x01}, // the device's first bit is bit 8
        {0x300, 0xFFFFFFFFu, 40, 0x00, true, 0x03}, // 40 is taken modulo 32
        {0x01, 0xFFFFFFFEu, 0, 0x06, true, 0x06},  // bit 0 set but not kept
        {0x01, 0xFFFFFFFFu, 0, 0x06, true, 0x07},
        {0, 0, 0, 0xFF, true, 0x00},               // nothing kept: all cleared
        {0, 0xFFFFFFF0u, 0, 0xFF, true, 0xF0},
        {0xFFFF0000u, 0xFFFFFFFFu, 16, 0x00, true, 0xFFFF},
    };
    for (const auto& c : cases)
    {
        uint16_t next = 0xABCD;
        EXPECT_EQ(c.sends, CClassicProtocol::DigitalOutputState(c.set, c.keep, c.firstBit, c.state, next))
            << std::hex << c.set << " " << c.keep;
        if (c.sends)
            EXPECT_EQ(c.next, next) << std::hex << c.set << " " << c.keep;
    }
}

}  // namespace ClassicProtocolTestFile
