// The MU5 peripheral controller's firmware image (a file of the firmware
// folder) sent to a simulated MU5 recorder by the update, the user answering Yes.
#include "FuzzSupport.h"
#include "RecorderTargets.h"

#include "acquisition/AcquisitionModule.h"
#include "devices/mu5/kymMU5Device.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "platform/usb/UsbBackend.h"

#include <cstdlib>

// Builds one simulated recorder on the first run and keeps it for the whole process; each run then
// writes its input as the firmware file and starts the update on that same device.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    static vgf::fuzz::CQuietMu5Host host(IMu5Host::EAnswer::Yes);
    // Runs once: the variable is set before the registry drops its backend, and the host is in
    // place before the device search.
    static CAcquisitionModule* acquisition = [] {
        setenv(SIMULATED_USB_VARIABLE, "mu5", 1);
        CSimulatedUsbRegistry::Instance().ForgetBackend();
        SetUsbBackendOverride(CSimulatedUsbRegistry::Instance().CurrentBackend());
        CkymMU5Device::SetHost(&host);
        auto* module = new CAcquisitionModule;
        if (module->FindDevices(0) != 0 || !dynamic_cast<CkymMU5Device*>(module->GetPrimaryDevice()))
            vgf::fuzz::Fail("the simulated MU5 was not found");
        return module;
    }();
    {
        vgf::fuzz::CFuzzFolder& folder = vgf::fuzz::CFuzzFolder::Get();
        folder.WriteInput("MU5_PERuC_V15.bin", data, size);
        CkymMU5Device::SetFirmwareFolderForTesting(wxString::FromUTF8(folder.Input().string()));
        // The unchecked cast rests on the dynamic_cast made once at set-up.
        static_cast<CkymMU5Device*>(acquisition->GetPrimaryDevice())->updateM451Firmware();
    }
    vgf::fuzz::AfterCall();
    return 0;
}
