#pragma once
// What the bio-amplifier recorders (K7W family, ECG35, EEG, GSR, Durvanel
// Pleck, Brenvik) have in common: a few vendor requests (0 identity, 1 arm, 2
// information, 3 stop, 4 sync role, 5 sync probe; 7 the rate on the EEG), a
// 64-byte setup block written through the bulk pipe before each recording, 128
// bytes to drop after arming, and a stream of 16- or 32-bit words, one per
// enabled input and converter sample. Each recorder's driver derives from this
// and gives its tables, its set-up and its self-test.
#include <array>
#include <cstdint>
#include <vector>

#include "acquisition/Device.h"

class CkymBioAmpDevice : public CDevice
{
public:
    enum Request : uint8_t
    {
        REQ_IDENTIFY = 0,
        REQ_ARM = 1,
        REQ_INFO = 2,
        REQ_STOP = 3,
        REQ_SYNC_ROLE = 4,
        REQ_SYNC_PROBE = 5,
        REQ_RATE = 7,
        REQ_SYNC_READ = 13,
        REQ_SYNC_DRIVE = 14,
    };
    static constexpr size_t SETUP_BLOCK_BYTES = 65;
    static constexpr uint32_t SETUP_SENT_BYTES = 64;
    static constexpr uint16_t IDENTIFY_VALUE = 0x0BF0;
    static constexpr uint16_t IDENTIFY_LENGTH = 64;
    static constexpr uint16_t REPLY_LENGTH = 8;
    static constexpr uint16_t STOP_VALUE = 0x7FFF;
    static constexpr int CONVERTER_CLOCK = 200000;
    static constexpr uint32_t DISCARD_BYTES = 128;
    static constexpr int BIO_SYNC_FAMILY = 2;

    using SetupBlock = std::array<uint8_t, SETUP_BLOCK_BYTES>;

    // Byte 1 of the block for a converter rate A: 0xC1 above 8000 ... 0xC6 at 500 and below.
    static uint8_t DataRateCode(int converterRate);
    // 200000 / A; false when A is below 1 (no divider exists for it).
    static bool RateDivider(int converterRate, uint16_t& divider);
    // The family's default block: 64 register bytes plus one spare.
    static SetupBlock DefaultSetupBlock();

    const SetupBlock& GetSetupBlock() const { return m_setup_block; }
    SetupBlock& SetupBlockForTest() { return m_setup_block; }
    uint16_t GetRateDivider() const { return m_rate_divider; }
    uint16_t GetRestartValue() const { return m_restart_value; }
    uint16_t GetRestartIndex() const { return m_restart_index; }
    int GetBytesPerSecond() const { return m_bytes_per_second; }
    bool GetHighCodeFlag() const { return m_high_code_flag; }
    int GetBytesPerValue() const { return m_bytes_per_sample; }
    bool IsRateShared() const { return m_max_rate_is_aggregate; }
    // The two converter-rate floors: the first (used alone in a chain) and the
    // second (used by a lone recorder unless the first gives 100 or more).
    float GetFirstRateFloor() const { return m_min_hw_rate; }
    float GetSecondRateFloor() const { return m_single_base_rate; }
    // A = integer part of (O x sampling rate).
    int ConverterRate() const;

    int ChangeOutputSetting(const OutputParamChange& change) override;
    int SetDigitalOutputs(int bits) override;
    int Stop() override;
    int StopOutputs() override;
    int StartDacs(uint32_t mask, bool fire, bool custom) override;
    int StopDacs(uint32_t mask) override;
    int RestartSweep(int value) override;
    int StopSweep() override;
    bool ProbeSync(int level, int drive, int release) override;
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override;
    int StartAcquisition(int startArgument) override;
    int InitializeDevice() override;

    // Writes the first 64 bytes of the setup block through the bulk pipe and
    // waits for the front end to take it. 0.
    int WriteSetupBlock();
    virtual int CommonInitialization(int model) = 0;

    // ---- The family's self-test plan ----
    struct SelfTestPlan
    {
        wxString title;               // first line of the report
        bool serialLine = true;       // "SN \t<id> \n " after the title
        int inputs = 4;               // inputs reported
        int wordsPerFrame = 8;        // words of one frame in the read
        int wordBytes = 2;            // 2: unsigned 16-bit words; 4: unsigned 32-bit
        double fullScale = 65536.0;   // raw codes over the 400 mV span
        uint16_t armIndex = 0xFF;     // inputs enabled for the test
        uint16_t testDivider = 200;   // request 1 value (ECG35: 0, rate in request 2)
        bool rateInRequest2 = false;  // ECG35: request 2 (value 0, index 56) each attempt
        uint16_t request2Index = 56;
        uint16_t replyLength = REPLY_LENGTH;
        uint32_t readBytes = 89600;
        int skipFrames = 100;
        int analyseFrames = 5000;
        size_t firstInputByte = 5;    // the eight channel-setting bytes
        size_t testSignalByte = 2;
        double shortedSpan = 0.025;
        bool shortedMeanLimit = true; // mean strictly between -1 and 1
        double signalLow = 1.95;
        double signalHigh = 2.05;
        bool model24Rules = false;    // input 1 of the K7W: a skin-conductance input
        bool phaseFlagsSticky = false; // ECG35: a failed row fails its phase for good
        bool shortedRowsWithColon = false; // ECG35: ": PASSED" rows in both phases
    };

protected:
    explicit CkymBioAmpDevice(int deviceIndex);

    // How a recorder identifies itself and what InitializeDevice sends around it.
    struct IdentifyStyle
    {
        size_t serialFirstByte = 4;
        size_t serialCharacters = 13;
        bool stopBeforeIdentify = true; // request 3 value 0, then 100 ms
        bool readInfoAfter = true;      // request 2 (64 bytes) at the end
    };
    virtual bool AcceptsModel(int model) const = 0;
    virtual IdentifyStyle GetIdentifyStyle() const { return {}; }
    // Sends the sync probe with its value word (0 when released); the
    // recorder's answer is in reply byte 0. False when the request failed.
    virtual bool SendSyncProbe(uint16_t value, bool release);
    // Words of the stream are signed (the EEG's 24-bit codes in 32-bit words).
    virtual bool SignedWords() const { return false; }

    // The K7W-style channel bytes of PreStartSetup: hardware codes into bytes
    // 5.. and 26.., byte 34 from channel 1; bit i of bytes 13 and 14 for option
    // 2 (when optionBits); bit i of bytes 15 and 16 and byte 4 = 0x13 for the
    // given impedance converter (0: none).
    struct ChannelCodeRules
    {
        bool optionBits = true;
        int impedanceConverter = 105;
    };
    // The set-up common to the K7W-style drivers: check, rate, channel bytes,
    // block, restart words, byte rate, request 1, the discarded read, request 4.
    int PreStartCommon(const ChannelCodeRules& rules);
    void ApplyChannelCodes(const ChannelCodeRules& rules);
    // The sync mode word of request 4 (0 with sync disabled).
    uint16_t SyncRoleWord() const;

    // A device-to-host request; length -1: the driver's usual reply length.
    bool Request(uint8_t code, uint16_t value, uint16_t index, int length = -1);
    const uint8_t* Reply() const { return m_reply.data(); }
    void DiscardAfterArm();
    // Common device-level values: family number, W, rates and their floors.
    void SetDeviceValues(int syncFamily, int bytesPerValue, float maxRate, float firstFloor, float secondFloor,
                         bool rateShared);
    void ResetAnalogChannels(size_t count);

    // Runs the shorted-input and test-signal phases and leaves the verdict in
    // the report. A read that brings fewer bytes than asked fails its attempt
    // (a silent recorder never passes).
    void RunFamilySelfTest(const SelfTestPlan& plan);
    // Reads one capture into the work buffer and stops the recorder; false,
    // with the reason in shortLine, when fewer bytes came than asked.
    bool CaptureForTest(uint32_t bytes, wxString& shortLine, int replyLength = -1);
    void Post(const wxString& text);
    void AppendReport(const wxString& text);

    struct InputStats
    {
        double mean = 0, max = 0, min = 0, stddev = 0;
    };
    // Per input: mean, max, min and standard deviation of raw x 400 / fullScale - 200.
    static std::vector<InputStats> FamilyStatistics(const uint8_t* bytes, int wordsPerFrame, int wordBytes,
                                                    double fullScale, int skipFrames, int analyseFrames, int inputs);

    SetupBlock m_setup_block{};
    uint16_t m_rate_divider = 1;
    uint16_t m_restart_value = 0;
    uint16_t m_restart_index = 10;
    int m_bytes_per_second = 100;
    bool m_high_code_flag = false;
    uint16_t m_digital_output_state = 0;
    int m_stop_pause_ms = 100;
    uint16_t m_reply_length = REPLY_LENGTH; // 0 on the ECG35: no data stage
    std::array<uint8_t, IDENTIFY_LENGTH> m_reply{};
    std::vector<uint8_t> m_test_buffer;
};
