#pragma once
// What the OJU966 recorder and the PO2-366 pulse oximeter share: requests 80
// to 84, all device to host (80 stop sampling, 82 start sampling with the
// channel code and the timer reload, 83 digital outputs, 84 identification),
// the sampling words, and reading scans of their analog words (and the OJU's
// digital word) from the transport's ring. Neither recorder marks anything.
#include <array>
#include <cstdint>
#include <vector>

#include "acquisition/Device.h"

class COjuFamilyDevice : public CDevice
{
public:
    enum Request : uint8_t
    {
        REQ_STOP = 80,
        REQ_START = 82,
        REQ_DIGITAL_OUT = 83,
        REQ_IDENTIFY = 84,
        REQ_OFFSET_MODE = 85,
    };
    static constexpr uint16_t STOP_VALUE = 21;
    static constexpr uint16_t STOP_INDEX = 1;
    static constexpr uint16_t IDENTIFY_VALUE = 0x0BF0;
    static constexpr uint16_t IDENTIFY_LENGTH = 64;
    static constexpr uint16_t LOW_RATE_FLAG = 2560;

    // The value and timer reload of request 82 for the enabled inputs (bit i =
    // input i), the digital word and n inputs x oversampling x rate
    // conversions per second (e). False when e is below 1 (no input, or no
    // rate): there is no reload for it.
    static bool SamplingWords(uint16_t inputMask, bool digital, int inputs, int oversampling, float rate,
                              uint16_t& value, uint16_t& reload, int& conversions);

    explicit COjuFamilyDevice(int deviceIndex) : CDevice(deviceIndex) {}

    int StartAcquisition(int startArgument) override;
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override;
    int StopSweep() override;
    int RestartSweep(int value) override;
    int Stop() override;
    int TestHardware(int a, int b, int c) override;

    uint16_t GetSamplingCode() const { return m_sampling_code; }
    uint16_t GetTimerReload() const { return m_timer_reload; }

protected:
    bool Request(uint8_t code, uint16_t value, uint16_t index, uint16_t length = 0);
    // The class name of the log lines.
    virtual const wchar_t* ClassName() const = 0;
    // Whether a failed request 82 fails the start (the OJU) or is let pass.
    virtual bool StartMustSucceed() const = 0;
    // Switches the digital outputs off before sampling stops; 0 or 9.
    virtual int ClearDigitalOutputs() { return vgf::RESULT_OK; }
    // Reads the identification block: serial and firmware. False when it failed.
    bool Identify();

    uint16_t m_sampling_code = 0;
    uint16_t m_timer_reload = 0;
    std::array<uint8_t, IDENTIFY_LENGTH> m_block{};
    std::vector<CHardwareChannel*> m_scan_channels;
};
