#pragma once
// The shared driver of the QV-MU-556 (model 22) and the 553 recorders
// (QV-SU-171 28, Stenvar 171 205, QV-SU-89 58): one USB protocol of vendor
// requests, a 16-bit sample stream at 200000 / divider sub-frames per second,
// three stimulator outputs and a digital-output programme, sensor ports for
// plug-in modules and a built-in interface self-test. CKym556Device and
// CKym553Device are this driver with their own model set; where the two
// recorders differ the driver asks Is556().
//
// Vendor requests (all device-to-host, request type 0xC0, 8-byte replies
// unless said):
//   0 identity (64), 2 channel enable, 3 sampling set-up, 4 stop, 5 start,
//   6 read sync, 7 drive sync, 8 front-end configuration, 9 digital outputs,
//   10 barometer (556), 11 barometer coefficients (16), 13 run self-test,
//   14 self-test result (64), 15 output level, 16 start outputs, 17 init,
//   18 calibration block (64), 100 module command, 101 module codes,
//   104 / 105 announce / end an output block (bulk write between).
#include <array>
#include <cstdint>
#include <vector>

#include "acquisition/Device.h"
#include "channels/DacChannelSettings.h"

class CKym55xDevice : public CDevice
{
public:
    enum Request : uint8_t
    {
        REQ_IDENTIFY = 0,
        REQ_CHANNEL_ENABLE = 2,
        REQ_SAMPLING = 3,
        REQ_STOP = 4,
        REQ_START = 5,
        REQ_SYNC_READ = 6,
        REQ_SYNC_DRIVE = 7,
        REQ_FRONT_END = 8,
        REQ_DIGITAL_OUT = 9,
        REQ_BAROMETER = 10,
        REQ_BARO_COEFFICIENTS = 11,
        REQ_SELF_TEST_RUN = 13,
        REQ_SELF_TEST_RESULT = 14,
        REQ_OUTPUT_LEVEL = 15,
        REQ_START_OUTPUTS = 16,
        REQ_INIT = 17,
        REQ_CALIBRATION = 18,
        REQ_MODULE_COMMAND = 100,
        REQ_BLOCK_ANNOUNCE = 104,
        REQ_BLOCK_END = 105,
    };
    static constexpr int MODEL_556 = 22;
    static constexpr int MODEL_SU171 = 28;
    static constexpr int MODEL_SU89 = 58;
    static constexpr int MODEL_STENVAR171 = 205;
    static constexpr uint16_t IDENTIFY_VALUE = 0x0BF0;
    static constexpr uint16_t BLOCK_BYTES = 64;
    static constexpr uint16_t REPLY_BYTES = 8;
    static constexpr int TIMER_CLOCK = 200000;
    static constexpr uint32_t DRAIN_BYTES = 128;
    static constexpr size_t CAL_ENTRIES = 10;
    static constexpr size_t TABLE_ENTRIES = 2240;
    static constexpr size_t OUTPUTS = 4;
    static constexpr size_t HEADER_WORDS = 8;
    static constexpr uint16_t IDLE_LEVEL = 0x7FFF;
    static constexpr uint16_t STOP_VALUE = 0x7FFF;

    // One entry of an output table: level (DAC code or line pattern) and its
    // duration in ticks.
    struct TableEntry
    {
        uint16_t level = IDLE_LEVEL;
        uint16_t count = 1;
    };
    using OutputHeader = std::array<uint16_t, HEADER_WORDS>;
    using OutputTable = std::array<TableEntry, TABLE_ENTRIES>;

    // ---- Pure rules (checked without a recorder) ----
    // The decimal number at the start of the text after the last 'F' (of the
    // whole serial without one); 0 when none. Never overflows.
    static int FirmwareFromSerial(const wxString& serial);
    // The 15-character serial at bytes 2, 4, ... 30 of the identity block.
    static wxString SerialFromIdentity(const uint8_t* block, size_t length);
    // Front-end rate code of a sampling divider.
    static uint8_t FrontEndCode(unsigned divider);
    // The four coefficients from the 16-byte reply of request 11.
    static std::array<double, 4> BarometerCoefficients(const uint8_t* reply);
    // mmHg of a barometer reply (request 10) of kind 0, 1 or 2; false for
    // another kind (nothing to take). rawPressure and rawTemperature get what
    // the recorder keeps of the reading.
    static bool BarometerReading(const uint8_t* reply, const std::array<double, 4>& c, int& mmHg,
                                 double& rawPressure, double& rawTemperature);
    // The eight lines of the self-test result bytes.
    static wxString SelfTestLines(const uint8_t* result);
    // The model name of a model code ("" for a code outside the family).
    static wxString ModelName(int model);
    static bool Is556Model(int model) { return model == MODEL_556; }
    static bool Is553Model(int model)
    {
        return model == MODEL_SU171 || model == MODEL_SU89 || model == MODEL_STENVAR171;
    }

    ~CKym55xDevice() override;

    int GetPumpSpeed() override;
    int CalibrateGasAnalyzer() override;
    int SetPumpState(int state) override;
    int SetPumpSpeed(double speed, int mode) override;
    int ChangeOutputCommand(const CSequenceMessage::Command& command) override;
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
    int TestHardware(int a, int b, int c) override;
    int GetDeviceReport(wxString& report) override;
    int StartAcquisition(int startArgument) override;
    int InitializeDevice() override;

    // Builds the channel tables of a model code (simulate: default calibration
    // and simulated modules first). 0.
    int CommonInitialization(int model, bool simulate);
    void SetDefaultCalibration();
    void ReadCalibrationBlock();
    void ReadBarometricPressure();
    // Request 8 from the divider and the first input's hardware code. 0.
    int SetInputMode();
    // Compiles and sends one output's programme; 0, 31 when a bulk write fails,
    // 22 when the output does not exist.
    int SendDacParameters(int output, int value, bool setup, bool start);
    int SendDOUTParameters(bool setup, bool start);
    // The level code of a value on output 0, 1 or 2.
    uint16_t LevelCode(int output, double value) const;

    // ---- Read-outs ----
    bool Is556() const { return m_is556; }
    uint16_t GetRateDivider() const { return m_rate_divider; }
    int GetBytesPerSecond() const { return m_bytes_per_second; }
    uint16_t GetRestartIndex() const { return m_restart_index; }
    uint16_t GetStartWord() const { return m_start_word; }
    uint16_t GetDigitalOutputState() const { return m_digital_output_state; }
    const std::array<uint8_t, 4>& GetFrontEndConfig() const { return m_frontend_config; }
    uint16_t GetCalX1(size_t k) const { return m_cal_x1.at(k); }
    uint16_t GetCalX2(size_t k) const { return m_cal_x2.at(k); }
    float GetCalY1(size_t k) const { return m_cal_y1.at(k); }
    float GetCalY2(size_t k) const { return m_cal_y2.at(k); }
    uint16_t GetStimCalZero(size_t output) const { return m_stim_cal_zero.at(output); }
    uint16_t GetStimCalSpan(size_t output) const { return m_stim_cal_span.at(output); }
    double GetDacGain(size_t output) const { return m_dac_gain.at(output); }
    double GetDacOffset(size_t output) const { return m_dac_offset.at(output); }
    const std::array<double, 4>& GetBarometerCoefficients() const { return m_baro_coeff; }
    int GetRawBarometricPressure() const { return m_barometric_pressure; }
    const OutputHeader& GetOutputHeader(size_t output) const { return m_output_headers.at(output); }
    const OutputTable& GetOutputTable(size_t output) const { return m_output_points.at(output); }
    const std::vector<COstraDev*>& GetModules() const { return m_ostra_modules; }
    int GetGasKind() const { return m_gas_kind; }
    bool GetPpgFlag() const { return m_ppg_flag; }
    const wxString& GetDescription() const { return m_description; }
    CDacChannelSettings& GetDoutSettings() { return m_dout_settings; }

    // Whether the Tab key is held (the wireless modules' sleep command at
    // identification); the application installs the real probe.
    using KeyProbe = bool (*)();
    static void SetTabHeldProbe(KeyProbe probe);

protected:
    CKym55xDevice(int deviceIndex, bool is556);
    // The module records belong to one driver: no copies.
    CKym55xDevice(const CKym55xDevice&) = delete;
    CKym55xDevice& operator=(const CKym55xDevice&) = delete;
    // The simulated form of a model (negative index) or the found recorder.
    void Construct(int deviceIndex, int model);

private:
    bool Request(uint8_t code, uint16_t value, uint16_t index);
    bool RequestInto(uint8_t code, uint16_t value, uint16_t index, uint16_t length, uint8_t* reply);
    void WaitWhileRequestPending(int sleepMs);
    void WaitWhileWritePending(int sleepMs);
    void ResetOutputTables();
    void BuildTables(int model);
    int TransferOutput(size_t output, uint16_t headerIndex, uint16_t tableIndex, size_t entries, bool slowLast);
    double TickSeconds(const CDacChannelSettings& s) const;
    int LevelPattern(int byte) const;
    void SendWirelessSleep();
    size_t ActiveWords() const;

    bool m_is556;
    std::array<uint16_t, CAL_ENTRIES> m_cal_x1{};
    std::array<uint16_t, CAL_ENTRIES> m_cal_x2{};
    std::array<float, CAL_ENTRIES> m_cal_y1{};
    std::array<float, CAL_ENTRIES> m_cal_y2{};
    std::array<uint16_t, 2> m_stim_cal_zero{0x8000, 0x8000};
    std::array<uint16_t, 2> m_stim_cal_span{0xC000, 0xC000};
    std::array<double, 2> m_dac_gain{1.0, 1.0};
    std::array<double, 2> m_dac_offset{0.0, 0.0};
    std::array<uint8_t, BLOCK_BYTES> m_cal_block{};
    std::array<uint8_t, 4> m_frontend_config{};
    std::array<double, 4> m_baro_coeff{};
    double m_baro_raw_pressure = 0.0;
    double m_baro_raw_temperature = 0.0;
    uint16_t m_restart_value = 0;
    uint16_t m_restart_index = 10;
    uint16_t m_rate_divider = 1;
    int m_bytes_per_second = 100;
    uint16_t m_start_word = 0;
    uint16_t m_digital_output_state = 0;
    int m_gas_kind = 0;
    bool m_ppg_flag = false;
    wxString m_description;
    std::array<OutputHeader, OUTPUTS> m_output_headers{};
    std::vector<OutputTable> m_output_points;
    CDacChannelSettings m_dout_settings;
    std::array<uint8_t, BLOCK_BYTES> m_reply{};
};
