// Discovery of the letter-request recorders and the OJU966 family: every
// simulated family is found by USB discovery and opened by its own driver,
// with the model code and name its product gives; the simulated forms of
// their model codes build the tables without USB; a sweep's restart that the
// letter-request recorders did not take fails.
#include "acquisition/AcquisitionModule.h"
#include "devices/kym331/Kym331Device.h"
#include "devices/kym539/Kym539Device.h"
#include "devices/oju966/OJUDevice.h"
#include "devices/oju966/PO2Device.h"
#include "platform/usb/SimulatedLetterRecorder.h"

#include "support/RecorderDriverFixture.h"
#include "kymBase/devices/kym331/LetterRequests.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include <wx/intl.h>

namespace LetterFamiliesDiscoveryTestFile
{

namespace
{

class LetterFamiliesDiscoveryTest : public CRecorderDriverTest
{
};

} // namespace

TEST_F(LetterFamiliesDiscoveryTest, EachFamilyIsOpenedByItsDriver)
{
    const struct
    {
        const char* family;
        int model;
        const char* name;
        const std::type_info& driver;
        size_t inputs;
        size_t outputs;
        size_t digital;
    } cases[] = {
        {"kym331", 4, "KYM331", typeid(CKym331Device), 8, 2, 1},
        {"kym539", 3, "KYM539", typeid(CKym539Device), 4, 1, 0},
        {"kym339", 5, "KYM339", typeid(CKym539Device), 4, 1, 0},
        {"oju966", 10, "OJU966", typeid(COJUDevice), 4, 0, 1},
        {"oju969", 11, "969", typeid(COJUDevice), 4, 0, 1},
        {"po2366", 6, "PO2-366", typeid(CPO2Device), 2, 0, 0},
    };
    for (const auto& c : cases)
    {
        Plug(std::string(c.family) + ":clock=manual");
        CAcquisitionModule module;
        {
            CClockStepper stepper(*m_recorders.at(0), 100000); // the OJU measures its offsets
            ASSERT_EQ(0, module.FindDevices(0)) << c.family;
        }
        ASSERT_EQ(1, module.GetDeviceCount()) << c.family;
        CDevice* device = module.GetPrimaryDevice();
        ASSERT_NE(nullptr, device);
        EXPECT_EQ(c.driver, typeid(*device)) << c.family;
        EXPECT_EQ(c.model, device->GetModel()) << c.family;
        EXPECT_EQ(wxString(c.name), device->GetDeviceName()) << c.family;
        EXPECT_EQ(c.inputs, device->GetAnalogChannels().size()) << c.family;
        EXPECT_EQ(c.outputs, device->GetOutputChannels().size()) << c.family;
        EXPECT_EQ(c.digital, device->GetDigitalInputChannels().size()) << c.family;
        // None of them has a hardware test: none is reported as passed.
        EXPECT_EQ(11, device->TestHardware(0, 0, 0)) << c.family;
        EXPECT_EQ(_("This recorder has no hardware test."), device->GetTestReport()) << c.family;
        ASSERT_NE(nullptr, CAcquisitionModule::LookUpModel(c.model));
        EXPECT_TRUE(CAcquisitionModule::IsDriverAvailable(CAcquisitionModule::LookUpModel(c.model)->driver));
    }

    // The simulated forms of every model code of these drivers.
    CAcquisitionModule simulated;
    wxString playback;
    ASSERT_EQ(0, simulated.CreateDummyDevice({4, 200, 3, 5, 10, 11, 201, 6}, playback));
    ASSERT_EQ(8, simulated.GetDeviceCount());
    const char* names[] = {"KYM331", "KYM331", "KYM539", "KYM339", "OJU966", "969", "OJU966", "PO2-366"};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(wxString(names[i]), simulated.GetFoundDevice(i)->GetDeviceName()) << i;
        EXPECT_LT(simulated.GetFoundDevice(i)->GetDeviceIndex(), 0) << i;
    }
}

// A restart whose request or output block the recorder did not take must not
// seem to run the next sweep: the restart fails with the sending error, or
// the output block's write error, and a later restart that is taken runs.
// A KYM539 whose transport is closed is no recorder: 7.
TEST_F(LetterFamiliesDiscoveryTest, ARestartTheRecorderDidNotTakeFails)
{
    constexpr int BLOCK = -1; // the output block's bulk write fails
    const struct
    {
        const char* family;
        int failed; // request letter, or BLOCK
        int result;
    } cases[] = {
        {"kym331", 'M', 9}, {"kym331", BLOCK, 31}, {"kym539", 'K', 9},
        {"kym539", 'M', 9}, {"kym539", 'J', 9},    {"kym339", 'J', 9},
        {"kym539", 'P', 9}, // the pulse's start, sent before the sampling's
    };
    for (const auto& c : cases)
    {
        const std::string what = std::string(c.family) + " " + (c.failed == BLOCK ? "block" : std::string(1, char(c.failed)));
        Plug(std::string(c.family) + ":clock=manual");
        auto& recorder = dynamic_cast<CSimulatedLetterRecorder&>(*m_recorders.at(0));
        CAcquisitionModule module;
        ASSERT_EQ(0, module.FindDevices(0)) << what;
        CDevice* device = module.GetPrimaryDevice();
        ASSERT_NE(nullptr, device) << what;
        ASSERT_NO_FATAL_FAILURE(ConfigureLetterDevice(*device, m_settings, 1000, 0b1, 0, false));
        if (std::string(c.family) != "kym331")
        {
            // A pulse goes out as a segment table started by 'P'.
            SetShortPulse(device->GetOutputChannels()[0].GetSettings());
        }
        {
            CClockStepper stepper(recorder, 100000);
            ASSERT_EQ(0, device->PreStartSetup(nullptr)) << what;
            ASSERT_EQ(0, device->StartDevice(0)) << what;
        }
        // The block goes out at once only while the reader is stopped (as after
        // a stop; the transport stays open); a queued block that fails ends the
        // reader, which the reads report.
        const auto stop = [&] { return c.failed == BLOCK ? device->Stop() : module.StopSweep(); };
        ASSERT_EQ(0, stop()) << what;
        if (c.failed == BLOCK)
            recorder.FailNextBulkWrites(1);
        else
            recorder.FailNextRequests(1, c.failed);
        EXPECT_EQ(c.result, module.RestartSweep(0xFFFF)) << what;
        recorder.FailNextRequests(0);
        recorder.FailNextBulkWrites(0);
        ASSERT_EQ(0, stop()) << what;
        recorder.ClearRequestLog();
        EXPECT_EQ(0, module.RestartSweep(0xFFFF)) << what;
        // The KYM331 restarts with its timer request, the others with their start.
        const int last = std::string(c.family) == "kym331" ? 'M' : 'J';
        const std::vector<UsbSetupPacket> log = recorder.GetRequestLog();
        EXPECT_EQ(last, log.empty() ? 0 : log.back().request) << what;
        if (std::string(c.family) == "kym539")
        {
            device->GetUsb().CloseUsbDev();
            EXPECT_EQ(7, module.RestartSweep(0xFFFF)) << what;
        }
        module.Stop();
    }
}

}  // namespace LetterFamiliesDiscoveryTestFile
