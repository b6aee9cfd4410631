#pragma once
// The KYM769 family (model codes 7, 8, 9 and the partner models 202, 203, 204,
// 206): 4, 8 or 16 channels, each an input of ±10 V sampled as 32-bit words
// (bit 0 a trigger flag) and a ±10 V stimulator output; eight digital output
// lines, no digital input. Its vendor requests share only the identification
// (request 0) with the classic recorders:
//   1 channel availability, 3 stop outputs, 5 fire outputs, 7 digital outputs,
//   9 timer reload and channel-off mask (starts sampling), 10 stop sampling,
//   11 input mode and word count, 12 read the sync line, 13 drive it.
// Each output's parameters travel as a 64-byte bulk block, sent only when bytes
// 0-45 differ from the last block that went out for that output.
#include <array>
#include <cstdint>

#include "devices/kym769/TenVoltRecorderDevice.h"

class CKym769Device : public CTenVoltRecorderDevice
{
public:
    enum RequestCode : uint8_t
    {
        REQ_IDENTIFY = 0,
        REQ_AVAILABILITY = 1,
        REQ_STOP_OUTPUTS = 3,
        REQ_FIRE = 5,
        REQ_DIGITAL_OUT = 7,
        REQ_TIMER = 9,
        REQ_STOP_SAMPLING = 10,
        REQ_INPUT_MODE = 11,
        REQ_SYNC_READ = 12,
        REQ_SYNC_DRIVE = 13,
    };
    static constexpr uint16_t REPLY_LENGTH = 8;
    static constexpr size_t BLOCK_BYTES = 64;
    static constexpr size_t COMPARED_BYTES = 46;
    static constexpr int BYTES_PER_WORD = 4;
    static constexpr int SYNC_FAMILY = 1;
    // Raw counts of the inputs' calibration points (+10 V and -10 V).
    static constexpr double RAW_PLUS_10V = 805306368.0;
    static constexpr double RAW_MINUS_10V = 268435456.0;

    // Number of channels of a model of the family; 0 for any other code.
    static int ChannelCount(int model);
    // The rate words of a conversion rate c (sub-frames per second, at least 1):
    // timer divisor 100000 / c, rate code, extra oversampling e, timer reload
    // ((2 x divisor - 1) in 16 bits) / e. False for a rate below 1 or above
    // 100000, which no divisor gives.
    struct RateWords
    {
        uint16_t divisor = 1;
        uint16_t reload = 2;
        uint16_t rateCode = 8;
        int extraOversampling = 1;
    };
    static bool ComputeRateWords(int conversionRate, RateWords& words);

    CKym769Device();
    explicit CKym769Device(int deviceIndex);
    // A negative index makes a simulated device: the model's tables only.
    CKym769Device(int deviceIndex, int model);
    CKym769Device(const CKym769Device& other);
    CKym769Device& operator=(const CKym769Device& other);
    ~CKym769Device() override;

    int SetDigitalOutputs(int bits) override;
    int Stop() override;
    int StopOutputs() override;
    int StartDacs(uint32_t mask, bool fire, bool custom) override;
    int StopDacs(uint32_t mask) override;
    int RestartSweep(int value) override;
    int StopSweep() override;
    bool ProbeSync(int level, int drive, int readOnly) override;
    int PreStartSetup(wxStatusBar* statusBar) override;
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override;
    int StartAcquisition(int startArgument) override;
    int InitializeDevice() override;

    void CommonInitialization(int model);
    // Builds the block of one output (live, or parked at 0 V) and sends it when
    // it differs from the last one sent: 0; 31 when the bulk write fails; 43 for
    // an output index out of range.
    int SendDacParameters(int output, bool channelCode, bool parked);
    // The 64-byte block of an output without sending it; false for an index out
    // of range.
    bool BuildBlock(int output, bool channelCode, bool parked, std::array<uint8_t, BLOCK_BYTES>& block);

    bool GetInputModeFlag() const { return m_input_mode_flag; }
    uint16_t GetTimerDivisor() const { return m_timer_divisor; }
    uint16_t GetTimerReload() const { return m_timer_reload; }
    uint16_t GetRateCode() const { return m_rate_code; }
    uint16_t GetChannelOffMask() const { return m_channel_off_mask; }
    uint16_t GetAvailabilityMask() const { return m_availability; }
    int GetBytesPerSecond() const { return m_bytes_per_second; }

protected:
    void BuildTables(int model) override { CommonInitialization(model); }
    int ModelChannels(int model) const override { return ChannelCount(model); }

private:
    void ClearBlockStore();

    bool m_input_mode_flag = true;
    uint16_t m_timer_divisor = 1;
    uint16_t m_timer_reload = 2;
    uint16_t m_rate_code = 8;
    uint16_t m_channel_off_mask = 10;
    uint16_t m_availability = 0;
    int m_bytes_per_second = 100;
    std::array<std::array<uint8_t, COMPARED_BYTES>, MAX_OUTPUTS> m_block_store{};
    std::array<bool, MAX_OUTPUTS> m_block_stored{};
};
