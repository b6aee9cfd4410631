#pragma once
// The QV-MU-556 (model 22): ten analog inputs (spirometer, pressure, BNC,
// QXH1, DO2, temperature, two EM inputs), two sensor ports, two voltage
// stimulators, a current stimulator, a digital-output programme, one digital
// input and an on-board barometer.
#include "devices/kym556/Kym55xDevice.h"

class CKym556Device : public CKym55xDevice
{
public:
    // Opens the recorder at the index and identifies it.
    explicit CKym556Device(int deviceIndex);
    // A negative index makes a simulated device of the model (tables only).
    CKym556Device(int deviceIndex, int model);
};
