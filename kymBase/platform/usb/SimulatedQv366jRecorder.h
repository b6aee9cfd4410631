#pragma once
// A simulated QV-366J amplifier: it answers its identification (14 serial
// characters from byte 2), keeps what the set-up requests choose (channels,
// timer, input mode and impedance drive, sync mode, digital outputs) and
// streams one signed 16-bit word per analog input and sub-frame from the start
// request until the stop request, at the rate of its timer word.
//
// The signal is deterministic: in the microvolt modes a 1 Hz sine of 2000
// codes around 0 (about 153 uV); in the impedance mode (hardware code 1) a constant 1000.
// Sub-frame i lies at time i / rate.
#include "platform/usb/SimulatedSine.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>

class CSimulatedQv366jRecorder : public CSimulatedUsbRecorder
{
public:
    static constexpr uint16_t PRODUCT_QV366J = 0x0115;
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr uint16_t IDENTIFICATION_VALUE = 0x0BF0;
    static constexpr size_t IDENTIFICATION_BYTES = 64;
    static constexpr size_t SERIAL_CHARACTERS = 14;
    static constexpr double TIMER_CLOCK = 200000.0;
    static constexpr int16_t IMPEDANCE_WORD = 1000;

    CSimulatedQv366jRecorder(std::string family, std::string serial);

    std::vector<uint8_t> GetIdentificationBlock() const;

    bool IsSampling() const;
    uint16_t GetTimerWord() const;
    uint16_t GetInputCode() const;
    uint16_t GetImpedanceDrive() const;
    uint16_t GetSyncMode() const;
    uint16_t GetDigitalOutputs() const;

    // The word of sub-frame i at a given rate in a mode of the given hardware code.
    static int16_t AnalogWord(uint64_t subFrame, double rate, uint16_t inputCode);
    static int16_t AnalogWordOfSine(double sine);
    // Sub-frame rate of a timer word for n analog inputs; 0 when it gives none.
    static double RateFromTimer(uint16_t timerWord, int analogInputs);

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;
    void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const override;

private:
    int AnalogInputsLocked() const { return (m_analogSelection & 1) ? 1 : 0; }
    void RestartStreamLocked();

    bool m_sampling = false;
    uint16_t m_channelWord = 0;
    uint16_t m_analogSelection = 0;
    bool m_timerSet = false;
    uint16_t m_timerWord = 0;
    uint16_t m_inputCode = 0;
    uint16_t m_impedanceDrive = 0;
    uint16_t m_syncMode = 0;
    uint16_t m_digitalOutputs = 0;
    double m_streamRate = 0;
    // The stream's turn of sines and words, used with the lock held.
    mutable CSimulatedSine m_sines;
    mutable CSimulatedTurnWords<int16_t> m_words;
};
