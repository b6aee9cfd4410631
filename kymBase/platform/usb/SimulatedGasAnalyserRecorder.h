#pragma once
// A simulated gas-analyser recorder (QV-Vesk family): it answers its
// identification (14 serial characters from byte 2), the pump-type request, the
// oxygen and carbon-dioxide sensors' status reads (big-endian readings, the
// barometer in hPa, the warm-up counter), keeps what the set-up requests choose
// (channel mask halves, divisor, pump state and speed) and streams one signed
// 16-bit word per enabled channel and sub-frame from the start request (5)
// until the stop request (4) at 200000 / divisor sub-frames per second.
//
// Two state machines follow the status reads, so that a test decides exactly
// what the driver sees: a calibration request (8 with index 6 or 7, 9 with
// index 1 or 2) keeps the sensor's "calibration running" bit set for a chosen
// number of status reads, then the chosen outcome bits; the CO2 sensor's
// warm-up runs a chosen number of reads in its first phase (bit 1), then of
// extended stabilisation (counter rising), then reports warm (bit 0).
//
// The signal: a subject breathing through the flow head on an exercise test
// (SimulatedBreathing.h), each recording from its start. Channel 0 the flow
// head's pressure (the subject's flow and, at the mouth, the sample pump's;
// HEAD_LITRES_PER_CMH2O litres/s per cmH2O; 13106 codes are
// 20 cmH2O, 29491 codes 12.7 on the small spirometers); 1 the O2 at the sensor
// (percent x 20); 2 the CO2 (percent x 1000); each with a little sensor noise;
// 3 a 1 Hz square of 0 and 1; 4 the probe at 37; 5 the barometer in hPa; 6 the
// inside temperature, 3000. Sub-frame i lies at time i / rate.
//
// The sample line: the subject's breath, unless a calibration had the user
// connect room air or the calibration gas (EUsbTestConnection): then the
// sensors read that gas and the flow head sees no flow until the line is
// given back. The calibration gas holds what the last calibration request
// named (O2 % x 20 with index 6, CO2 % x 100 with index 2), else the entry's
// calgas=O2/CO2 (16 % and 4 % unless given).
#include "platform/usb/SimulatedBreathing.h"
#include "platform/usb/SimulatedUsbRecorder.h"

class CSimulatedGasAnalyserRecorder : public CSimulatedUsbRecorder
{
public:
    static constexpr uint16_t PRODUCT_JU366 = 0x0A20; // model 32
    static constexpr uint16_t PRODUCT_JU566 = 0x0A21; // model 33
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr size_t SERIAL_CHARACTERS = 14;
    static constexpr double CLOCK = 200000.0;

    // Litres/s per cmH2O of the simulated flow head (a linear pneumotachograph).
    static constexpr double HEAD_LITRES_PER_CMH2O = 0.5;
    // What the sample pump draws at the mouthpiece (ml/min): the head sees the
    // subject's flow plus it, as the metabolic window's "analyzer flowrate" takes it.
    static constexpr double SAMPLE_FLOW_ML_PER_MIN = 100.0;
    static constexpr float DEFAULT_CAL_O2 = 16.0f;
    static constexpr float DEFAULT_CAL_CO2 = 4.0f;

    enum class EGasLine
    {
        Subject,
        RoomAir,
        CalibrationGas,
    };

    CSimulatedGasAnalyserRecorder(std::string family, uint16_t productId, std::string serial);

    // The subject and where the analyser samples (before a recording starts).
    void SetBreathing(const CSimulatedBreathing::SOptions& options);
    CSimulatedBreathing::SOptions GetBreathingOptions() const;
    void SetCalibrationGas(float o2Percent, float co2Percent);
    void GetCalibrationGas(float& o2Percent, float& co2Percent) const;
    EGasLine GetGasLine() const;
    void OnTestConnection(EUsbTestConnection connection) override;

    // What the sensors report in their status reads while the line is not on
    // the calibration gas (the stream follows the sample line).
    void SetPumpTypeCode(uint8_t code);
    void SetReadings(float o2Percent, float co2Percent, uint16_t pressureHpa);
    // Status bits reported beside the state machines' (sensor error, bad command ...).
    void SetStatusFlags(uint8_t o2Flags, uint8_t co2Flags);
    // A calibration keeps its running bit for this many status reads, then
    // leaves these bits set (0: a good calibration).
    void SetCalibration(int busyReads, uint8_t o2Outcome, uint8_t co2Outcome);
    // The warm-up: reads in the first phase, then of stabilisation, the
    // counter rising by `counterStep` per read; 0 and 0: warm from the start.
    void SetWarmup(int firstPhaseReads, int stabilisationReads, uint16_t counterStep);

    bool IsSampling() const;
    bool IsPumpOn() const;
    uint16_t GetPumpSpeed() const;
    uint32_t GetChannelMask() const;
    uint16_t GetDivisor() const;
    int GetStatusReads() const;

    // The flow head's words per litre/s.
    static double FlowWordsPerLitre();

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;

private:
    uint8_t O2StatusLocked();
    uint8_t CO2StatusLocked();
    // The word of a channel at sub-frame i of a stream at `rate`.
    int16_t WordLocked(int channel, uint64_t subFrame, double rate) const;

    uint8_t m_pumpType = 21;
    float m_o2 = 20.9f;
    float m_co2 = 0.04f;
    uint16_t m_pressure = 1013;
    uint8_t m_o2Flags = 0;
    uint8_t m_co2Flags = 0;
    int m_busyReads = 2;
    uint8_t m_o2Outcome = 0;
    uint8_t m_co2Outcome = 0;
    int m_o2Busy = 0;
    int m_co2Busy = 0;
    bool m_o2Calibrated = false;
    bool m_co2Calibrated = false;
    int m_warmFirst = 0;
    int m_warmSecond = 0;
    uint16_t m_counterStep = 0;
    uint16_t m_counter = 0;
    int m_statusReads = 0;

    bool m_sampling = false;
    bool m_pumpOn = false;
    uint16_t m_pumpSpeed = 0;
    uint32_t m_mask = 0;
    uint16_t m_divisor = 1;
    double m_streamRate = 0;

    CSimulatedBreathing m_breathing;
    EGasLine m_line = EGasLine::Subject;
    float m_cal_o2 = DEFAULT_CAL_O2;
    float m_cal_co2 = DEFAULT_CAL_CO2;
};
