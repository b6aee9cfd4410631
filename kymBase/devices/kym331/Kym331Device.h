#pragma once
// The KYM331 recorder (model codes 4 and 200): eight analog inputs of +-10 V,
// two stimulator outputs of +-10 V, one digital-input channel and a
// digital-output word. It speaks the letter requests: reads ('H', 'K', 'L',
// 'M', 'U') with an 8-byte reply, writes ('J', 'O', 'Q', 'T') without data,
// and takes the parameters of both outputs as one 64-byte bulk block.
#include <array>
#include <cstdint>
#include <vector>

#include "acquisition/Device.h"

class CDacChannelSettings;

class CKym331Device : public CDevice
{
public:
    static constexpr int MODEL_KYM331 = 4;
    static constexpr int MODEL_KYM331_B = 200;
    static constexpr size_t OUTPUT_BLOCK_BYTES = 64;
    static constexpr std::array<uint8_t, 8> CHANNEL_CODES = {0x87, 0xC7, 0x97, 0xD7, 0xA7, 0xE7, 0xB7, 0xF7};

    static bool IsKym331Model(int model) { return model == MODEL_KYM331 || model == MODEL_KYM331_B; }

    // Builds the 64-byte block of both outputs (bit 0 of the fire mask =
    // output 1, bit 1 = output 2). Amplitudes and levels are held to each
    // output's capability range first; the settings themselves are not changed.
    static void BuildOutputBlock(const CDacChannelSettings& output1, const CDacChannelSettings& output2,
                                 uint32_t fireMask, uint8_t* block);

    explicit CKym331Device(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    CKym331Device(int deviceIndex, int model);

    int InitializeDevice() override;
    int CheckDevice() override;
    int StartAcquisition(int startArgument) override;
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override;
    int StopSweep() override;
    int RestartSweep(int value) override;
    int StopOutputs() override;
    int Stop() override;
    int StartDacs(uint32_t mask, bool fire, bool custom) override;
    int StopDacs(uint32_t mask) override;
    int SetDigitalOutputs(int bits) override;
    int TestHardware(int a, int b, int c) override;
    int ChangeOutputCommand(const CSequenceMessage::Command& command) override;

    void CommonInitialization(int model);

    uint16_t GetChannelCountWord() const { return m_channel_count_word; }
    uint16_t GetTimerDivisorWord() const { return m_timer_divisor_word; }
    uint16_t GetDigitalOutputState() const { return m_digital_output_state; }
    const std::array<uint8_t, 8>& GetChannelList() const { return m_channel_list; }

private:
    bool SendStoredTimer();

    uint16_t m_channel_count_word = 1;
    uint16_t m_timer_divisor_word = 1;
    uint8_t m_digital_output_flag = 0;
    uint16_t m_digital_output_state = 0;
    std::array<uint8_t, 8> m_channel_list = CHANNEL_CODES;
    std::array<uint8_t, 8> m_reply{};
    std::vector<CHardwareChannel*> m_scan_channels;
};
