#pragma once
// The KYM551 recorder (model code 16): two bio-amplifier channels with
// switchable filters and gains, eight further ±10 V inputs, a voltage
// stimulator (output 1, ±10 V), a current stimulator (output 2, 0 to 20 mA)
// whose state comes back in a status word of the data stream, eight digital
// inputs and eight digital outputs. It speaks the classic vendor-request
// protocol with requests of its own for the bio-channel filters (11, 12) and
// their stored input offsets (10, 15).
//
// The stimulator codes are built by pure functions (the static members below)
// so that every field can be checked without a recorder. Levels are limited
// to the output's range before they are coded: a level never wraps round to
// the opposite rail, and output 2 never gets a current outside 0 to 20 mA.
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "acquisition/Device.h"

class CKym551Device : public CDevice
{
public:
    static constexpr int MODEL_KYM551 = 16;
    static constexpr int SYNC_FAMILY = 2;
    static constexpr int BIO_CHANNELS = 2;
    static constexpr int ANALOG_CHANNELS = 10;

    enum Request : uint8_t
    {
        REQ_IDENTIFY = 0,
        REQ_START = 1,
        REQ_TIMER = 2,
        REQ_STOP = 3,
        REQ_SYNC_MODE = 4,
        REQ_DIGITAL_OUT = 5,
        REQ_OUTPUT_LEVEL = 6,
        REQ_FIRE = 7,
        REQ_CUSTOM_ANNOUNCE = 8,
        REQ_CUSTOM_END = 9,
        REQ_READ_OFFSETS = 10,
        REQ_LOW_PASS = 11,
        REQ_GAIN_STAGE = 12,
        REQ_SYNC_READ = 13,
        REQ_SYNC_DRIVE = 14,
        REQ_STORE_OFFSET = 15,
    };
    static constexpr uint16_t STOP_VALUE = 0x7FFF;
    static constexpr uint16_t OUTPUT1_OFF_LEVEL = 0x7FFF; // 0 V
    static constexpr uint16_t CHANNEL2_INDEX = 0x100;
    static constexpr size_t PARAMETER_BLOCK_BYTES = 64;
    static constexpr size_t OUTPUT1_COMPARE_BYTES = 39;
    static constexpr size_t OUTPUT2_COMPARE_BYTES = 19;
    static constexpr size_t CUSTOM_BLOCK_BYTES = 1024;
    static constexpr size_t MAX_CUSTOM_VALUES = 512;
    // The recorder's segment table holds 256 entries; longer waveforms are cut.
    static constexpr size_t MAX_CUSTOM_ENTRIES = 256;
    static constexpr size_t MAX_S123_PULSES = 125;
    // Status word of output 2.
    static constexpr uint16_t STATUS_IN_COMPLIANCE = 1u << 8;
    static constexpr uint16_t STATUS_DELIVERING = 1u << 9;

    // ---- Codes (pure functions) ----
    // Level code of a voltage over ±10 V (0 is -10 V, 0x7FFF 0 V, 65535 +10 V),
    // the voltage first limited to [low, high].
    static uint16_t LevelCode(float volts, float low = -10.0f, float high = 10.0f);
    // 24-bit code of a step increment (two's complement for a fall).
    static uint32_t IncrementCode(float volts);
    // Output 1's time step in seconds: the time-unit scale times the time resolution.
    static float VoltageTick(const CDacChannelSettings& settings);
    // The 64-byte block of output 1 for the block protocols. Sets the settings'
    // step increment first. False when the settings give no time step.
    static bool BuildVoltageBlock(CDacChannelSettings& settings, int firmware, int fire, uint8_t* block);
    // A custom waveform of output 1 as the recorder takes it.
    struct CustomWaveform
    {
        std::vector<uint8_t> entries; // 2 bytes per entry (Custom_Voltage) or 4
        uint16_t announceValue = 0;   // entry count, + 0x8000 for timed entries
        uint16_t announceIndex = 0;   // clock divider
        uint16_t finalLevel = 0;      // level code held after the waveform
        bool operator==(const CustomWaveform&) const = default;
    };
    // The entries of the first `values` points (cut to 256 entries). False when
    // the settings give no time step.
    static bool BuildCustomWaveform(const CDacChannelSettings& settings, size_t values, CustomWaveform& out);
    // The 64-byte block of output 2. False (and nothing built) when the
    // amplitude is not a number within the output's range: such a current is
    // refused, never sent.
    static bool BuildCurrentBlock(const CDacChannelSettings& settings, bool disabled, uint8_t* block);
    // Request 11 of a low-pass corner in Hz: the divisor (value) and the filter
    // code (the index's low byte). False for a corner of 0 or less.
    static bool LowPassRequest(int lowPassHz, uint16_t& value, uint16_t& code);
    // Request 12's value and the input's full range in mV of a bio mode.
    static uint8_t GainStageValue(int highPassMilliHz, int gainCode, bool recordedWithC, float& range);
    // One offset adjustment from the means of the two bio channels (raw counts):
    // the new offsets (0..255) and the steps taken; p1 and p2 in percent of full scale.
    struct OffsetStep
    {
        int offset1 = 0;
        int offset2 = 0;
        int step1 = 0;
        int step2 = 0;
        float percent1 = 0;
        float percent2 = 0;
    };
    static OffsetStep AdjustOffsets(double mean1, double mean2, int offset1, int offset2);
    // The nibbles of the low byte swapped (how request 5 carries the outputs).
    static uint16_t SwapNibbles(int bits);

    CKym551Device();
    explicit CKym551Device(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    CKym551Device(int deviceIndex, int model);
    CKym551Device(const CKym551Device& other);
    CKym551Device& operator=(const CKym551Device& other);
    ~CKym551Device() override;

    int ChangeOutputSetting(const OutputParamChange& change) override;
    int ChangeOutputCommand(const CSequenceMessage::Command& command) override;
    int SetDigitalOutputs(int bits) override;
    int Stop() override;
    int StopOutputs() override;
    int StartDacs(uint32_t mask, bool fire, bool load) override;
    int StopDacs(uint32_t mask) override;
    int RestartSweep(int value) override;
    int StopSweep() override;
    bool ProbeSync(int level, int drive, int readOnly) override;
    int PreStartSetup(wxStatusBar* statusBar) override;
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override;
    int TestHardware(int a, int b, int c) override;
    int StartAcquisition(int startArgument) override;
    int InitializeDevice() override;

    void CommonInitialization(int model);
    // Sends the current modes of the two bio channels and scales them.
    int SetInputMode();
    // Loads (and fires) output 0 (voltage) or 1 (current) from its settings.
    int SendDacParameters(int output, int fire, bool load);
    int SendCustomDacParameters(CDacChannelSettings& settings);
    int SendCurrentDacParameters(CDacChannelSettings& settings, int fire, bool load);

    // Bio-channel offsets. One step: the sum of the offsets' changes, 100 when
    // the burst came short (offsets unchanged), -1 when cancelled.
    int AdjustBioOffsets(int& offset1, int& offset2);
    // The quick set-up of firmware 1; 0, or 20 when the burst came short.
    int SetBioOffsets();
    // The staged calibration of firmware 2 and later: 0 when every stage came
    // within 1 % of mid-scale; 20 when a burst came short, 21 when a stage did
    // not settle, 250 when cancelled. The report text says which.
    int CalibrateBioOffsets();
    // Ends a running calibration or self-test at its next step (any thread).
    void CancelSelfTest() { m_cancel.store(true, std::memory_order_release); }

    uint16_t GetRequestLength() const { return m_request_length; }
    uint16_t GetStartValueWord() const { return m_start_value; }
    uint16_t GetStartIndexWord() const { return m_start_index; }
    uint16_t GetDelayWord() const { return m_delay_word; }
    int GetBytesPerSecond() const { return m_bytes_per_second; }
    uint16_t GetDigitalOutputState() const { return m_digital_output_state; }
    float GetOutput2TraceAmplitude() const { return m_trace_amplitude.load(std::memory_order_acquire); }

    // Test-fixture loopback of the digital outputs: the inputs expected for a
    // single output line (0 for none).
    static uint8_t ExpectedLoopback(uint8_t outputs);

private:
    bool Request(uint8_t code, uint16_t value, uint16_t index);
    bool RequestWithLength(uint8_t code, uint16_t value, uint16_t index, uint16_t length, uint8_t* reply);
    int ConversionRate() const;
    void ClearOutput1Cache();
    void ClearOutput2Cache() { m_output2_cache.fill(0); }
    bool Cancelled() const { return m_cancel.load(std::memory_order_acquire); }
    void AppendReport(const wxString& text);
    // Reads count bytes of the stream synchronously; the bytes that came.
    uint32_t ReadBurst(uint32_t count, uint8_t* buffer);
    // The burst of both bio channels at 1000 scans/s; false when short.
    bool ReadBioBurst(std::vector<uint8_t>& burst);
    bool NoiseAttempt(std::vector<uint8_t>& work, bool& complete);
    bool InputOutputPass(std::vector<uint8_t>& work, std::array<bool, 11>& passed);

    uint16_t m_request_length = 0;
    uint16_t m_start_value = 0;
    uint16_t m_start_index = 10;
    uint16_t m_delay_word = 1;
    int m_bytes_per_second = 100;
    uint16_t m_digital_output_state = 0;
    std::atomic<float> m_trace_amplitude{0.0f};
    std::atomic<bool> m_cancel{false};

    // Output 1's last load: the 64-byte block, or a custom waveform with its
    // announcement and final level; compared whole before a load is skipped.
    enum class Output1Load
    {
        None,
        Block,
        Custom
    };
    Output1Load m_output1_kind = Output1Load::None;
    std::array<uint8_t, PARAMETER_BLOCK_BYTES> m_output1_block{};
    CustomWaveform m_output1_custom;
    std::array<uint8_t, PARAMETER_BLOCK_BYTES> m_output2_cache{};
    std::array<uint8_t, 64> m_scratch{};
};
