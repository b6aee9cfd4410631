// The QV-NIBP blood-pressure sensor's answers (identification, the ready,
// finished and progress bytes of a calibration, the calibration table) through
// the sensor's calibration and the set-up before a recording, for a subject
// with reference pressures.
// Input: the answers of the vendor reads in order (each read takes the next
// bytes); the sensor stops answering where the input ends.
#include "FuzzSupport.h"
#include "RecorderTargets.h"

#include "devices/ppg/kymPPGDevice.h"
#include "metabolic/Subject.h"
#include "platform/usb/UsbBackend.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    static const uint16_t product = vgf::fuzz::ProductIdsOf({"qvnibp"}).at(0);
    static const bool hooks = [] {
        CkymPPGDevice::SetClock([] { return wxDateTime(7, wxDateTime::Mar, 2026, 14, 5, 9); });
        CkymPPGDevice::SetPause([](int) {});
        return true;
    }();
    (void)hooks;
    {
        CSubject subject;
        subject.m_bp_systolic = {123, 140, 150};
        subject.m_bp_diastolic = {81, 90, 95};
        CSubject* previous = g_current_subject.exchange(&subject);
        SetUsbBackendOverride(
            vgf::fuzz::InputBackend(product, std::string(reinterpret_cast<const char*>(data), size), std::string()));
        {
            CkymPPGDevice device(0);
            device.CalibrateSensor();
            device.PreStartSetup(nullptr);
        }
        SetUsbBackendOverride(nullptr);
        g_current_subject.store(previous);
    }
    vgf::fuzz::AfterCall();
    return 0;
}
