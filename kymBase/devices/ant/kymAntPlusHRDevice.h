#pragma once
// The ANT+ heart-rate monitor (ANT+ device type 120) on ANT channel 0: one
// channel "HR", bpm, the computed heart rate of every page.
#include "devices/ant/kymAntPlusDevice.h"

class CkymAntPlusHRDevice : public CkymAntPlusDeviceOf<CkymAntPlusHRDevice>
{
public:
    static constexpr int DEVICE_INDEX = 10000;
    static const AntPlusDeviceSpec SPEC;

    CkymAntPlusHRDevice();

    float HeldValue(int channel) const override;
    // bpm; -1 while nothing has been received.
    int32_t GetHeartRate() const { return m_heart_rate.load(std::memory_order_acquire); }

    // On the library's receive thread.
    void Decode(const uint8_t* message);
    void ForgetValues() override { m_heart_rate.store(-1, std::memory_order_release); }

private:
    std::atomic<int32_t> m_heart_rate{-1};
};
