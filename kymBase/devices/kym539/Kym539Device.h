#pragma once
// The KYM539 (model code 3) and its smaller twin KYM339 (model code 5): four
// analog inputs, inputs 1 and 2 with a BNC mode and three biopotential filter
// bands (on the KYM339 only input 1), one +-5 V output driven by a table of up
// to 32 level-and-duration segments, no digital lines. The letter requests of
// the KYM331 with the input-mode request 'N' and the segment start 'P'; the
// table goes out as 128 bytes on the bulk pipe.
#include <array>
#include <cstdint>
#include <vector>

#include "acquisition/Device.h"

class CDacChannelSettings;

class CKym539Device : public CDevice
{
public:
    static constexpr int MODEL_KYM539 = 3;
    static constexpr int MODEL_KYM339 = 5;
    static constexpr size_t SEGMENTS = 32;
    static constexpr size_t TABLE_BYTES = 128;
    static constexpr float FULL_SEGMENT = 0.65535f;
    static constexpr std::array<uint8_t, 4> CHANNEL_CODES = {0x97, 0xD7, 0xA7, 0xE7};

    static bool IsKym539Model(int model) { return model == MODEL_KYM539 || model == MODEL_KYM339; }

    struct Segment
    {
        float level;    // volts
        float duration; // seconds
    };
    // The segment table of a waveform and its segment count. Levels are held
    // to the output's range. A Train or Step with more pulses than the table
    // holds has its pulse count lowered in the settings. False when a pulse
    // does not fit the table (nothing is to be sent).
    static bool BuildSegments(CDacChannelSettings& settings, std::array<Segment, SEGMENTS>& table, int& count);
    // The 128 bytes of a table: per segment the level code, then the duration
    // code (0 for a whole 0.65535 s, else duration x 100000 + 257, at most 65535).
    static void EncodeTable(const std::array<Segment, SEGMENTS>& table, uint8_t* bytes);
    static uint16_t DurationCode(float seconds);

    explicit CKym539Device(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    CKym539Device(int deviceIndex, int model);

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
    // Request 'N' with the hardware codes of inputs 1 and 2: 0; 22 when one
    // has no valid mode (nothing sent); 9 when 'N' fails.
    int SetInputMode();

    uint16_t GetChannelCountWord() const { return m_channel_count_word; }
    uint16_t GetTimerDivisorWord() const { return m_timer_divisor_word; }

private:
    int SendInputMode();
    int StartSampling(int startArgument);

    uint16_t m_channel_count_word = 1;
    uint16_t m_timer_divisor_word = 21;
    int m_conversion_rate = 0;
    // The last segment table written; empty after the output was stopped.
    std::vector<uint8_t> m_sent_table;
    std::array<uint8_t, 8> m_reply{};
    std::vector<CHardwareChannel*> m_scan_channels;
};
