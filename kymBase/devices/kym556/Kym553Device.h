#pragma once
// The 553 recorders: QV-SU-171 (model 28), Stenvar 171 (205) and QV-SU-89
// (58): ten analog inputs (BNC, QXH1, two EM inputs), four sensor ports, two
// voltage stimulators, a current stimulator, a digital-output programme and one
// digital input; no barometer.
#include "devices/kym556/Kym55xDevice.h"

class CKym553Device : public CKym55xDevice
{
public:
    // Opens the recorder at the index and identifies it.
    explicit CKym553Device(int deviceIndex);
    // A negative index makes a simulated device of the model (tables only).
    CKym553Device(int deviceIndex, int model);
};
