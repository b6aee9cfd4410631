#pragma once
// The ANT+ bicycle power meter (ANT+ device type 11) on ANT channel 1: "Pwr",
// W, and "Cd", rpm, from the standard power-only page. The last power and
// cadence stay over a stop and a new start until a new page arrives.
#include "devices/ant/kymAntPlusDevice.h"

class CkymAntPlusBikePowerDevice : public CkymAntPlusDeviceOf<CkymAntPlusBikePowerDevice>
{
public:
    static constexpr int DEVICE_INDEX = 10001;
    static const AntPlusDeviceSpec SPEC;

    CkymAntPlusBikePowerDevice();

    float HeldValue(int channel) const override;
    // W and rpm; -1 while nothing has been received.
    float GetPower() const { return m_power.load(std::memory_order_acquire); }
    float GetCadence() const { return m_cadence.load(std::memory_order_acquire); }

    void Decode(const uint8_t* message);
    void ForgetValues() override;

private:
    std::atomic<float> m_power{-1.0f};
    std::atomic<float> m_cadence{-1.0f};
};
