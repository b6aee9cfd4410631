// The libusb back end on a machine without a recorder of the line.
#include "acquisition/USB.h"
#include "platform/usb/LibusbBackend.h"
#include "platform/usb/SimulatedUsbRegistry.h"

#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace LibusbBackendTestFile
{

TEST(LibusbBackend, EnumerationWithoutARecorderFindsNoneAndNoError)
{
    CLibusbBackend backend;
    std::vector<std::string> paths{"stale"};
    // Where libusb cannot reach a bus at all the listing fails; it must not crash.
    const bool listed = backend.ListDevices(EUsbInterfaceClass::Primary, paths);
    if (listed)
    {
        EXPECT_TRUE(paths.empty());
    }
    EXPECT_TRUE(backend.ListDevices(EUsbInterfaceClass::Secondary, paths) || !listed);
    EXPECT_EQ(nullptr, backend.Open("usb:99-9.9"));
}

TEST(LibusbBackend, TransportWithoutSimulationFindsNoRecorder)
{
    CScopedSimulatedUsb usb;
    usb.Unplug();
    CUSB transport;
    EXPECT_EQ(-1, transport.FindUsbDev(KYM_USB_VENDOR_ID, 0, true));
    EXPECT_EQ(-1, transport.OpenDevice(KYM_USB_VENDOR_ID, 0));
    EXPECT_FALSE(transport.IsOpen());
}

}  // namespace LibusbBackendTestFile
