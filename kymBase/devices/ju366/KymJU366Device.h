#pragma once
// The gas-analyser recorders: the QV-Vesk family (CKymJU366Device, model codes
// 32, 54 and 59) and its twin with a carbon-dioxide sensor of its own
// (CKymJU566Device, 33 and 60). Seven built-in inputs (flow, O2, CO2, an event
// marker, a temperature probe, barometric pressure, the analyser's internal
// temperature) as signed 16-bit words, a sample pump, and the analyser's own
// sensor calibration that the driver leads the user through.
//
// Requests (all device-to-host vendor requests with a reply buffer):
//   0 identify, 1 pump type, 2 channel mask halves, 3 divisor and outputs,
//   4 stop, 5 start sampling, 6 pump on/off, 7 pump speed, 8 O2 sensor
//   (status read, calibrations), 9 CO2 sensor, 12 sensor block.
//
// The calibration and the warm-up wait run on the GUI thread behind the device
// user interface's progress window; every wait is bounded, the abort button
// ends it, and a failed read or a sensor that reports a bad calibration is
// reported as such, never as a completed calibration.
#include <array>
#include <cstdint>
#include <vector>

#include "acquisition/Device.h"

class CKymJU366Device : public CDevice
{
public:
    enum Request : uint8_t
    {
        REQ_IDENTIFY = 0,
        REQ_PUMP_TYPE = 1,
        REQ_CHANNELS = 2,
        REQ_DIVISOR = 3,
        REQ_STOP = 4,
        REQ_START = 5,
        REQ_PUMP = 6,
        REQ_PUMP_SPEED = 7,
        REQ_O2 = 8,
        REQ_CO2 = 9,
        REQ_SENSOR_BLOCK = 12,
    };
    // Indices of the O2 and CO2 requests.
    static constexpr uint16_t O2_STATUS = 11;
    static constexpr uint16_t O2_GAS = 6;
    static constexpr uint16_t O2_ROOM_AIR = 7;
    static constexpr uint16_t O2_RESET = 10;
    static constexpr uint16_t CO2_STATUS = 3;
    static constexpr uint16_t CO2_GAS = 2;
    static constexpr uint16_t CO2_ROOM_AIR = 1;
    static constexpr uint16_t ROOM_AIR_O2_VALUE = 418; // 20.9 % x 20
    static constexpr uint16_t STOP_VALUE = 0x7FFF;
    static constexpr uint16_t REQUEST_LENGTH = 8;
    static constexpr uint16_t IDENTIFY_LENGTH = 64;
    static constexpr uint16_t SENSOR_BLOCK_LENGTH = 16;
    static constexpr int BUILT_IN_CHANNELS = 7;
    static constexpr uint8_t PUMP_135FZ_CODE = 21;

    // Status bits.
    static constexpr uint8_t O2_SENSOR_ERROR = 0x04;
    static constexpr uint8_t CALIBRATION_RUNNING = 0x08;
    static constexpr uint8_t O2_BAD_CALIBRATION_PRO = 0x20;
    static constexpr uint8_t O2_BAD_CALIBRATION = 0x80;
    static constexpr uint8_t CO2_WARM = 0x01;
    static constexpr uint8_t CO2_FIRST_PHASE = 0x02;
    static constexpr uint8_t CO2_SENSOR_ERROR = 0x04;
    static constexpr uint8_t CO2_BAD_CALIBRATION = 0x20;
    static constexpr uint8_t CO2_BAD_COMMAND = 0x40;

    // Bounds of the waits. A status read that fails this many times in a row
    // ends the wait as a failure; a calibration that does not finish within
    // its passes (one a second) is reported as not finished.
    static constexpr int MAX_FAILED_READS = 3;
    static constexpr int MAX_SETTLING_PASSES = 10;
    static constexpr int MAX_CALIBRATION_PASSES = 180;
    static constexpr int MAX_WARMUP_PASSES = 3900; // 65 minutes
    static constexpr int CALIBRATION_RANGE = 1000;
    static constexpr int WARMUP_RANGE = 400;

    // Results of the calibration besides 0 (ran, or declined) and the warm-up failure.
    static constexpr int CALIBRATION_ABORTED = 250;
    static constexpr int CALIBRATION_READ_FAILED = 17;
    static constexpr int CALIBRATION_BAD = 74;
    static constexpr int CALIBRATION_GAS_OUT_OF_RANGE = 75;
    // What the sensors measure, in percent: a calibration gas outside it
    // cannot be what the analyser sees.
    static constexpr float O2_RANGE_MAX = 100.0f;
    static constexpr float CO2_RANGE_MAX = 10.0f;
    // Whether a calibration gas lies within the sensors' ranges; otherwise
    // `why` says which value is wrong.
    static bool IsCalibrationGasInRange(float o2Percent, float co2Percent, wxString* why = nullptr);
    // Whether a model code is one of this family's analysers (plain or Pro).
    static bool IsGasAnalyserModel(int model);

    // The degree-Celsius units text of the temperature probe, as the recorders name it.
    static wxString DegreeCelsiusUnits();

    // mmHg from the barometer's hPa reading (truncated).
    static int PressureMmHg(uint16_t hectoPascal);
    // Wire values of the calibration gas: O2 % x 20 and CO2 % x 100, truncated in single precision.
    static uint16_t O2WireValue(float percent);
    static uint16_t CO2WireValue(float percent);
    // The stabilisation count of a CO2 status reply's counter: (n x 20) / 1000.
    static int StabilisationCount(uint16_t counter);
    // The stored pump speed after a speed request, and the value sent (-1: nothing).
    static int PumpSpeedRule(bool pump135FZ, int upperLimit, int stored, int speed, int& sent);

    explicit CKymJU366Device(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    CKymJU366Device(int deviceIndex, int model);
    ~CKymJU366Device() override;

    int CalibrateGasAnalyzer() override;
    bool WaitForWarmup() override;
    int SetPumpState(int state) override;
    int SetPumpSpeed(double speed, int mode) override;
    int ChangeOutputSetting(const OutputParamChange& change) override;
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
    int SetCalibrationValues(double a, double b, double c, int mode) override;
    int StartAcquisition(int startArgument) override;
    int InitializeDevice() override;

    int CommonInitialization(int model, bool simulated);
    int SetInputMode();
    // The calibration with the gas the user connects (O2 and CO2 in percent).
    // Values outside the sensors' ranges are refused before anything is sent
    // (CALIBRATION_GAS_OUT_OF_RANGE, the reason in GetLastFailure).
    int CalibrateGasAnalyzer(float o2Percent, float co2Percent) override;
    void SetCalibrationGas(float o2Percent, float co2Percent);
    int CalibrateRoomAir();
    int CalibrateWithGas(float o2Percent, float co2Percent);
    virtual wxString GetStatusHtml(const wxString& text) const;

    // The length of the driver's one-second pauses (tests shorten them).
    void SetSecondMilliseconds(int ms) { m_second_ms = ms; }

    bool IsPump135FZ() const { return m_pump_135fz; }
    uint8_t GetO2Status() const { return m_o2_status; }
    uint8_t GetCO2Status() const { return m_co2_status; }
    int GetBuiltInChannelCount() const { return m_built_in_count; }
    uint16_t GetDivisor() const { return m_divisor; }
    int GetBytesPerSecond() const { return m_bytes_per_second; }
    const wxString& GetDescription() const { return m_description; }
    const std::vector<float>& GetO2Readings() const { return m_o2_readings; }
    const std::vector<float>& GetCO2Readings() const { return m_co2_readings; }
    // What the last calibration or warm-up wait ended with, for the user.
    const wxString& GetLastFailure() const { return m_last_failure; }

protected:
    // For the twin: its class name in log lines and its model codes.
    CKymJU366Device(int deviceIndex, const wxString& className);
    virtual bool AcceptsModel(int model) const;
    virtual bool IsPro() const { return false; }
    // The twin's sensor checks during identification; none here.
    virtual int CheckSensors() { return vgf::RESULT_OK; }

    bool Request(uint8_t code, uint16_t value, uint16_t index, uint16_t length = REQUEST_LENGTH);
    // Status reads: false when the request failed (the stored byte is kept).
    bool ReadO2Status(float& percent, bool keepProBit);
    bool ReadCO2Status(float& percent);
    void WarnO2(bool proBits, bool box);
    void Pause(int ms) const;
    int Seconds(int ms) const { return ms * m_second_ms / 1000; }
    // One calibration step: settling, the step's requests, then the wait
    // while the analyser calibrates. 0, or the reason it did not finish.
    int RunStep(bool roomAir, float o2Percent, float co2Percent);
    // The step's hooks, which the twin gives its CO2 sensor: one reading
    // (false when a read failed), its text, the settling test, the
    // calibration requests, and whether a sensor still calibrates or reports
    // a bad calibration.
    virtual bool TakeReading(float& co2, float& o2);
    virtual wxString ReadingText(const wxString& prefix, float co2, float o2, int seconds) const;
    virtual bool Settled(float co2Change, float o2Change) const;
    virtual void SendCalibration(bool roomAir, float o2Percent, float co2Percent);
    virtual bool IsCalibrating() const;
    virtual wxString BadCalibration() const;

    wxString m_class_name = wxS("CKymJU366Device");
    bool m_pump_135fz = false;
    uint8_t m_o2_status = 0;
    uint8_t m_co2_status = 0;
    int m_built_in_count = 0;
    uint16_t m_restart_word = 10;
    uint16_t m_mask_low = 0;
    uint16_t m_mask_high = 0;
    uint16_t m_divisor = 1;
    uint16_t m_output_word = 0;
    int m_bytes_per_second = 100;
    int m_input_mode = 1;
    std::vector<float> m_o2_readings;
    std::vector<float> m_co2_readings;
    std::array<uint8_t, SENSOR_BLOCK_LENGTH> m_sensor_block{};
    wxString m_description;
    wxString m_last_failure;
    float m_gas_o2 = 16.0f;
    float m_gas_co2 = 4.0f;
    int m_second_ms = 1000;
    std::array<uint8_t, IDENTIFY_LENGTH> m_reply{};
};

class CKymJU566Device : public CKymJU366Device
{
public:
    explicit CKymJU566Device(int deviceIndex);
    CKymJU566Device(int deviceIndex, int model);

    wxString GetStatusHtml(const wxString& text) const override;
    int CheckSensors() override;
    const std::array<uint8_t, SENSOR_BLOCK_LENGTH>& GetSensorBlock() const { return m_sensor_block; }

protected:
    bool AcceptsModel(int model) const override;
    bool IsPro() const override { return true; }

    bool TakeReading(float& co2, float& o2) override;
    wxString ReadingText(const wxString& prefix, float co2, float o2, int seconds) const override;
    bool Settled(float co2Change, float o2Change) const override;
    void SendCalibration(bool roomAir, float o2Percent, float co2Percent) override;
    bool IsCalibrating() const override;
    wxString BadCalibration() const override;
};
