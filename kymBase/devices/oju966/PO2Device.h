#pragma once
// The PO2-366 pulse oximeter (model code 6): the pulse signal (+-10 V) and
// the oxygen saturation, delivered by the recorder as a ready percentage. No
// outputs, no digital inputs; requests 80, 82 and 84 of the OJU966.
#include "devices/oju966/OjuFamilyDevice.h"

class CPO2Device : public COjuFamilyDevice
{
public:
    static constexpr int MODEL_PO2 = 6;

    explicit CPO2Device(int deviceIndex);
    // A negative index makes a simulated device (tables only, no USB).
    CPO2Device(int deviceIndex, int model);

    int InitializeDevice() override;
    int StopOutputs() override;
    int SetDigitalOutputs(int bits) override;

    void CommonInitialization(int model);

protected:
    const wchar_t* ClassName() const override { return L"CPO2Device"; }
    bool StartMustSucceed() const override { return false; }
};
