#include "devices/kym556/Kym553Device.h"

CKym553Device::CKym553Device(int deviceIndex) : CKym55xDevice(deviceIndex, false)
{
    Construct(deviceIndex, MODEL_SU171);
}

CKym553Device::CKym553Device(int deviceIndex, int model) : CKym55xDevice(deviceIndex, false)
{
    Construct(deviceIndex, model);
}
