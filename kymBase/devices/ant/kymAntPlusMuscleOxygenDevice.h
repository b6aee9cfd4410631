#pragma once
// The ANT+ muscle-oxygen monitor (ANT+ device type 31) on ANT channel 2:
// "SmO2", %, and "THg", g/dl, from the main data page.
#include "devices/ant/kymAntPlusDevice.h"

class CkymAntPlusMuscleOxygenDevice : public CkymAntPlusDeviceOf<CkymAntPlusMuscleOxygenDevice>
{
public:
    static constexpr int DEVICE_INDEX = 10010;
    static const AntPlusDeviceSpec SPEC;

    CkymAntPlusMuscleOxygenDevice();

    float HeldValue(int channel) const override;
    // Steps of 0.1 % and of 0.01 g/dl; -1 while nothing has been received.
    int32_t GetSmO2() const { return m_smo2.load(std::memory_order_acquire); }
    int32_t GetTotalHb() const { return m_total_hb.load(std::memory_order_acquire); }

    void Decode(const uint8_t* message);
    void ForgetValues() override;

private:
    std::atomic<int32_t> m_smo2{-1};
    std::atomic<int32_t> m_total_hb{-1};
};
