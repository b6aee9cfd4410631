// Enters every recorder family's driver into the acquisition module's registry
// while the program loads. The build links this floor whole, so these
// registrations run in every program that links the base library.
#include "acquisition/DriverRegistry.h"

#include "devices/bioamp/kymDurvanelPleckDevice.h"
#include "devices/dwf/RARizaDevice.h"
#include "devices/bioamp/kymECG35Device.h"
#include "devices/bioamp/kymEEGDevice.h"
#include "devices/bioamp/kymK7WDevice.h"
#include "devices/ju366/KymJU366Device.h"
#include "devices/kym331/Kym331Device.h"
#include "devices/kym366/Kym366Device.h"
#include "devices/kym366/Kym366PDevice.h"
#include "devices/kym539/Kym539Device.h"
#include "devices/kym551/Kym551Device.h"
#include "devices/kym556/Kym553Device.h"
#include "devices/kym556/Kym556Device.h"
#include "devices/kym769/Kym769Device.h"
#include "devices/kym9xx/Kym9xxDevice.h"
#include "devices/lns366/KymLNS366Device.h"
#include "devices/mu5/kymMU5Device.h"
#include "devices/oju966/OJUDevice.h"
#include "devices/oju966/PO2Device.h"
#include "devices/ppg/kymPPGDevice.h"
#include "devices/qv366j/Kym566PDevice.h"

namespace
{
// The registrations run as the initializer of this constant, so they need no call from elsewhere.
// The lambda is invoked on the spot, and its result exists only to give the constant a value.
const bool g_recorder_drivers_registered = [] {
    // Each call pairs a driver key with the class whose makers serve it. Nothing here checks that
    // the two belong together, so a swapped class would still build and the key would then make
    // the wrong device.
    RegisterDriver(EDeviceDriver::Kym366, DriverMakersOf<CKym366Device>());
    RegisterDriver(EDeviceDriver::Kym366P, DriverMakersOf<CKym366PDevice>());
    RegisterDriver(EDeviceDriver::Kym566P, DriverMakersOf<CKym566PDevice>());
    RegisterDriver(EDeviceDriver::Kym551, DriverMakersOf<CKym551Device>());
    RegisterDriver(EDeviceDriver::Kym769, DriverMakersOf<CKym769Device>());
    RegisterDriver(EDeviceDriver::Kym9xx, DriverMakersOf<CKym9xxDevice>());
    RegisterDriver(EDeviceDriver::Kym331, DriverMakersOf<CKym331Device>());
    RegisterDriver(EDeviceDriver::Kym539, DriverMakersOf<CKym539Device>());
    RegisterDriver(EDeviceDriver::OJU, DriverMakersOf<COJUDevice>());
    RegisterDriver(EDeviceDriver::PO2, DriverMakersOf<CPO2Device>());
    RegisterDriver(EDeviceDriver::K7W, DriverMakersOf<CkymK7WDevice>());
    RegisterDriver(EDeviceDriver::ECG35, DriverMakersOf<CkymECG35Device>());
    RegisterDriver(EDeviceDriver::EEG, DriverMakersOf<CkymEEGDevice>());
    RegisterDriver(EDeviceDriver::DurvanelPleck, DriverMakersOf<CkymDurvanelPleckDevice>());
    // No include above carries this class's name; its declaration arrives through one of the
    // listed headers, so dropping an include that looks unneeded can break this line.
    RegisterDriver(EDeviceDriver::Brenvik, DriverMakersOf<CkymBrenvikDevice>());
    RegisterDriver(EDeviceDriver::Kym556, DriverMakersOf<CKym556Device>());
    RegisterDriver(EDeviceDriver::Kym553, DriverMakersOf<CKym553Device>());
    RegisterDriver(EDeviceDriver::LNS366, DriverMakersOf<CKymLNS366Device>());
    RegisterDriver(EDeviceDriver::JU366, DriverMakersOf<CKymJU366Device>());
    // Like the Brenvik class, this one is declared by a header named after something else.
    RegisterDriver(EDeviceDriver::JU566, DriverMakersOf<CKymJU566Device>());
    RegisterDriver(EDeviceDriver::MU5, DriverMakersOf<CkymMU5Device>());
    RegisterDriver(EDeviceDriver::PPG, DriverMakersOf<CkymPPGDevice>());
    // Made with its device type; kept only when its runtime could enumerate.
    RegisterDriver(EDeviceDriver::AnalogDiscovery,
                   {[](int deviceType) -> std::unique_ptr<CDevice> {
                        // This maker replaces the ordinary one because it must look for the device
                        // before handing it out; the simulated maker is still taken from
                        // DriverMakersOf.
                        auto device = std::make_unique<CRARizaDevice>(deviceType);
                        // A negative result yields a null pointer, and the device just made is
                        // destroyed on return. The move is required: the conditional expression
                        // would otherwise copy the unique_ptr, which cannot be copied.
                        return device->FindDevice() < 0 ? nullptr : std::move(device);
                    },
                    DriverMakersOf<CRARizaDevice>().makeSimulated});
    return true;
}();
} // namespace
