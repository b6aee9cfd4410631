#include "devices/kym556/Kym556Device.h"

CKym556Device::CKym556Device(int deviceIndex) : CKym55xDevice(deviceIndex, true)
{
    Construct(deviceIndex, MODEL_556);
}

CKym556Device::CKym556Device(int deviceIndex, int model) : CKym55xDevice(deviceIndex, true)
{
    Construct(deviceIndex, model);
}
