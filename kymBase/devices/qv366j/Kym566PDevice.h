#pragma once
// The QV-366J: a single-channel microvolt amplifier with an impedance mode
// (model code 31). One analog input of signed 16-bit words, no stimulator
// output, no digital input, a digital output byte, and a synchronisation mode
// at set-up (it answers no synchronisation probe). Its vendor requests have the
// classic shape with numbers of their own:
//   0 identify, 2 select channels and start, 3 timer, 4 stop, 5 sync mode,
//   6 input mode (impedance drive word, hardware code), 8 digital outputs.
#include <array>
#include <cstdint>

#include "acquisition/Device.h"

class CKym566PDevice : public CDevice
{
public:
    static constexpr int MODEL_QV366J = 31;

    enum Request : uint8_t
    {
        REQ_IDENTIFY = 0,
        REQ_START = 2,
        REQ_TIMER = 3,
        REQ_STOP = 4,
        REQ_SYNC_MODE = 5,
        REQ_INPUT_MODE = 6,
        REQ_DIGITAL_OUT = 8,
    };
    static constexpr size_t SERIAL_CHARACTERS = 14;
    static constexpr size_t SERIAL_FIRST_BYTE = 2;
    static constexpr uint16_t IMPEDANCE_CODE = 1;
    static constexpr uint32_t DRAIN_BYTES = 128;

    // 200000 / subFrameRate - n + 1 in 16 bits; false when the rate is below 1.
    static bool TimerWord(int analogInputs, int subFrameRate, uint16_t& word);
    // 100000 / (timer word x 5) in 16 bits; 0 for a timer word of 0.
    static uint16_t ImpedanceDriveWord(uint16_t timerWord);

    // Opens the recorder at the index and identifies it.
    explicit CKym566PDevice(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    CKym566PDevice(int deviceIndex, int model);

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
    int StartAcquisition(int startArgument) override;
    int InitializeDevice() override;

    void CommonInitialization(int model);
    // Request 6 with the current mode's hardware code (and the impedance drive
    // word in the impedance mode). 0; 22 when the input has no valid mode
    // (nothing is sent then).
    int SetInputMode();

    int GetBoardNumber() const { return m_board; }
    uint16_t GetReplyLength() const { return m_reply_length; }
    uint16_t GetTimerWord() const { return m_timer_word; }
    int GetBytesPerSecond() const { return m_bytes_per_second; }
    uint16_t GetDigitalOutputState() const { return m_digital_output_state; }

private:
    bool Request(uint8_t code, uint16_t value, uint16_t index);
    int SubFrameRate() const;

    uint16_t m_reply_length = 0;
    uint16_t m_channel_word = 0;
    uint16_t m_analog_selection = 0;
    uint16_t m_timer_word = 1;
    int m_bytes_per_second = 100;
    uint16_t m_digital_output_state = 0;
    int m_board = 0;
    std::array<uint8_t, 64> m_scratch{};
};
