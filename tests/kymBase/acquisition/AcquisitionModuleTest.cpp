// The acquisition module: discovery of simulated recorders plugged in through
// the USB back end (none, one, two with and without sync cabling, a family
// without a driver), the simulated devices and the playback device, device
// selection, the recording road through the module (set-up, start, read,
// stop) and the answers without a device.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/AcquisitionSettings.h"
#include "acquisition/DemoPlaybackFile.h"
#include "acquisition/PlaybackDevice.h"
#include "devices/kym366/Kym366Device.h"
#include "platform/usb/SimulatedClassicRecorder.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "DeviceTestDoubles.h"

#include "support/TempDir.h"

#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

namespace AcquisitionModuleTestFile
{

namespace
{

// CHandle::ControlTransfer picks the sync line traffic out by these two request codes; other
// requests pass through it unchanged.
constexpr uint8_t REQUEST_SYNC_READ = 13;
constexpr uint8_t REQUEST_SYNC_DRIVE = 14;

// The simulated recorders with cables from one recorder's Sync Out to another's
// Sync In. An input without a cable reads inactive.
class CCabledBackend : public CUsbBackend, public std::enable_shared_from_this<CCabledBackend>
{
public:
    // cables: Sync In of the recorder at the key's plug position <- Sync Out of the value's.
    CCabledBackend(std::shared_ptr<CSimulatedUsbBackend> inner, std::map<size_t, size_t> cables)
        : m_inner(std::move(inner)), m_cables(std::move(cables))
    {
    }

    bool ListDevices(EUsbInterfaceClass interfaceClass, std::vector<std::string>& paths) override
    {
        return m_inner->ListDevices(interfaceClass, paths);
    }

    // The place of the path in the Primary list is the plug position, the number by which the
    // cables and the line states are keyed. A path missing from that list gets the plain inner
    // handle, without cabling, and a failed open is passed on as null.
    std::unique_ptr<CUsbDeviceHandle> Open(const std::string& path) override
    {
        std::vector<std::string> paths;
        m_inner->ListDevices(EUsbInterfaceClass::Primary, paths);
        const auto it = std::find(paths.begin(), paths.end(), path);
        std::unique_ptr<CUsbDeviceHandle> handle = m_inner->Open(path);
        if (!handle || it == paths.end())
            return handle;
        // The handle keeps a plain reference to this back end and uses its lines and mutex, so the
        // back end has to outlive the handles it gives out.
        return std::make_unique<CHandle>(*this, static_cast<size_t>(it - paths.begin()), std::move(handle));
    }

private:
    // What a recorder last put on its Sync Out. Both flags start false, so a recorder that has
    // sent no drive request leaves its line inactive.
    struct Line
    {
        bool driven = false;
        bool level = false;
    };

    class CHandle : public CUsbDeviceHandle
    {
    public:
        CHandle(CCabledBackend& owner, size_t position, std::unique_ptr<CUsbDeviceHandle> inner)
            : m_owner(owner), m_position(position), m_inner(std::move(inner))
        {
        }
        bool GetDeviceDescriptor(UsbDeviceDescriptor& d) override { return m_inner->GetDeviceDescriptor(d); }
        bool SetPipeTimeout(uint8_t pipe, uint32_t ms) override { return m_inner->SetPipeTimeout(pipe, ms); }
        // The cabling is laid over the inner recorder's answers here: a drive request is noted as
        // the state of this recorder's own line, and a read request is answered from the line at
        // the other end of its cable.
        bool ControlTransfer(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override
        {
            // The inner recorder gets the request first, so its request log stays complete and its
            // own answer to a sync read is in the buffer before the cabled one replaces it. The
            // mutex is taken after this call and is not held during the inner transfer.
            const bool ok = m_inner->ControlTransfer(setup, data, transferred);
            std::lock_guard<std::mutex> lock(m_owner.m_mutex);
            // Bit 1 of the value says whether the line is driven, bit 0 its level: 3 is driven and
            // high, 2 driven and low, and 1 leaves the line undriven, which reads as inactive in
            // spite of the level bit.
            if (setup.request == REQUEST_SYNC_DRIVE)
                m_owner.m_lines[m_position] = {(setup.value & 2) != 0, (setup.value & 1) != 0};
            // A read without a buffer or with length 0 has no room for the answer byte, so nothing
            // is written then.
            if (setup.request == REQUEST_SYNC_READ && setup.length > 0 && data)
            {
                // The cable is looked up by the reader's position, since the map runs from Sync In
                // to Sync Out. With {1, 0}, recorder 1 reads the line of recorder 0, while
                // recorder 0 finds no cable and reads 0.
                const auto cable = m_owner.m_cables.find(m_position);
                bool active = false;
                if (cable != m_owner.m_cables.end())
                {
                    // operator[] adds an undriven line for a source that has not driven yet, so
                    // this lookup can change the map and needs the lock as much as the drive
                    // branch does.
                    const Line& source = m_owner.m_lines[cable->second];
                    active = source.driven && source.level;
                }
                // One byte is replaced; the transferred count and the result stay those of the
                // inner transfer.
                data[0] = active ? 1 : 0;
            }
            return ok;
        }
        bool ReadPipe(uint8_t pipe, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                      const std::atomic<bool>* keepRunning) override
        {
            return m_inner->ReadPipe(pipe, buffer, length, transferred, keepRunning);
        }
        bool WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length, uint32_t& transferred) override
        {
            return m_inner->WritePipe(pipe, data, length, transferred);
        }
        bool ResetPipe(uint8_t pipe) override { return m_inner->ResetPipe(pipe); }

    private:
        CCabledBackend& m_owner;
        // Fixed when the handle is opened; a handle goes on using this position whatever is listed
        // later.
        size_t m_position;
        std::unique_ptr<CUsbDeviceHandle> m_inner;
    };

    std::shared_ptr<CSimulatedUsbBackend> m_inner;
    std::map<size_t, size_t> m_cables;
    // Guards m_lines, which the handles of different recorders read and write. m_cables is not
    // changed after the constructor and is read without needing it.
    std::mutex m_mutex;
    std::map<size_t, Line> m_lines;
};

// Tests plug in recorders through Plug or PlugNothing and then let a module look for them. The
// user interface, the file chooser and the back end override are set outside the fixture object,
// so they must be taken back after each test.
class AcquisitionModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CDevice::SetUserInterface(&m_ui);
    }

    void TearDown() override
    {
        // These settings hold pointers to objects of one test: m_ui goes with the fixture, and a
        // chooser is a local of the test body that is already gone by now. Left in place, they
        // would dangle in the next test.
        CDevice::SetUserInterface(nullptr);
        CKymFileDevice::SetFileChooser(nullptr);
        SetUsbBackendOverride(nullptr);
    }

    // Plugs in the recorders of the text; with cables, their sync lines are wired.
    void Plug(const std::string& text, std::map<size_t, size_t> cables = {})
    {
        auto backend = m_usb.Plug(text);
        ASSERT_TRUE(backend);
        // Taken anew at each Plug, so index 0 is the first recorder of the latest text, not of an
        // earlier one in the same test.
        m_recorders = m_usb.Recorders();
        SetUsbBackendOverride(std::make_shared<CCabledBackend>(backend, std::move(cables)));
    }

    // An override stays in place here too: a simulated back end without recorders, against which
    // the discovery runs and finds nothing.
    void PlugNothing()
    {
        m_usb.Unplug();
        SetUsbBackendOverride(std::make_shared<CSimulatedUsbBackend>());
    }

    // Collects the messages meant for the user, so that a test can check both their text and that
    // there were none.
    CMessageRecorder m_ui;
    std::vector<std::shared_ptr<CSimulatedUsbRecorder>> m_recorders;

private:
    CScopedSimulatedUsb m_usb;
};

} // namespace

TEST_F(AcquisitionModuleTest, NoRecorderLeavesTheModuleEmpty)
{
    PlugNothing();
    CAcquisitionModule module;
    // Finding nothing is not an error: the result is 0, and the emptiness shows in the count and
    // the null primary device.
    EXPECT_EQ(0, module.FindDevices(0));
    EXPECT_EQ(0, module.GetDeviceCount());
    EXPECT_EQ(nullptr, module.GetPrimaryDevice());
    EXPECT_TRUE(module.GetDevices().empty());
    EXPECT_TRUE(module.IsHardwareAbsent());

    // Every forwarder answers its value without touching a device.
    int pressure = 0;
    float values[4];
    int frames = 0;
    std::vector<int> perDevice;
    // One entry, so that the size check after ApplyOutputChanges can tell a list left alone from
    // one that was emptied.
    OutputParamChangeList changes(1);
    // 7 is the usual answer without a device. The exceptions below are 0 from
    // ReadStimulatorControls, -1 from SetPumpSpeed and false from WaitForWarmup.
    EXPECT_EQ(7, module.StartAcquisition(0, nullptr, pressure, 0));
    EXPECT_EQ(7, module.ReadData(values, 4, frames, nullptr, nullptr));
    EXPECT_EQ(7, module.ReadDataMultiple(values, 4, perDevice, nullptr, nullptr));
    EXPECT_EQ(7, module.Stop());
    EXPECT_EQ(7, module.StartDacs(1, true, false));
    EXPECT_EQ(7, module.StopDacs(1));
    EXPECT_EQ(7, module.RestartSweep(0));
    EXPECT_EQ(7, module.StopSweep());
    EXPECT_EQ(7, module.ApplyOutputChanges(changes));
    EXPECT_EQ(1u, changes.size());
    EXPECT_EQ(7, module.SetOutputLevel(1, 1.0f, 0));
    EXPECT_EQ(7, module.UpdateFirmware());
    EXPECT_EQ(0, module.ReadStimulatorControls());
    EXPECT_EQ(-1, module.SetPumpSpeed(1.0, 0));
    EXPECT_FALSE(module.WaitForWarmup());
    EXPECT_EQ(7, module.TestHardware(0, 0, 0));
    EXPECT_EQ(7, module.GetOstraEnabled());
    CAcquisitionSettings settings;
    EXPECT_EQ(7, module.GetDeviceAcquisitionSettings(settings));
    EXPECT_EQ(7, module.DeviceSetup(settings, 10));

    // Starts as true so that the check proves the call clears it. The pressure is still a usable
    // number, 760, and a caller has to look at the flag to know that it was not measured.
    bool valid = true;
    EXPECT_EQ(760, module.GetBarometricPressure(valid));
    EXPECT_FALSE(valid);
    wxString names, ids, firmware;
    // The names are filled with "None" although the result is 7, so the text can be shown without
    // looking at the result.
    EXPECT_EQ(7, module.GetDeviceNames(names, ids, firmware));
    EXPECT_EQ(wxS("None"), names);
    EXPECT_EQ(wxS("None"), module.GetPrimaryDeviceName());
    wxString text;
    EXPECT_EQ(7, module.GetDeviceFileName(0, text));
    EXPECT_EQ(7, module.TakeDeviceMessage(text));
}

TEST_F(AcquisitionModuleTest, OneRecorderIsTheWholeOrderedList)
{
    Plug("kym366:serial=2021B55N123F5,clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(1, module.GetDeviceCount());
    // The cast checks the class as well as the presence: a device made by another driver would
    // give null here.
    auto* device = dynamic_cast<CKym366Device*>(module.GetPrimaryDevice());
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(0, device->GetDeviceIndex());
    EXPECT_EQ(17, device->GetModel());
    EXPECT_EQ(17, module.GetPrimaryModel());
    EXPECT_FALSE(module.IsHardwareAbsent());
    ASSERT_EQ(1u, module.GetDevices().size());
    EXPECT_EQ(device, module.GetDevices()[0]);
    // No sync probing with one recorder.
    for (const UsbSetupPacket& request : m_recorders[0]->GetRequestLog())
        EXPECT_NE(REQUEST_SYNC_READ, request.request);

    CAcquisitionSettings settings;
    ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
    // A recorder alone is both ends of the chain, and its sync mode is 0, where a cabled pair gets
    // 1 for the master and 3 for the slave.
    EXPECT_TRUE(device->IsFirst());
    EXPECT_TRUE(device->IsLast());
    EXPECT_EQ(0, device->GetSyncMode());
    // A check with the recorder still plugged in must not drop it from the module.
    EXPECT_EQ(0, module.CheckDevices());
    EXPECT_EQ(1, module.GetDeviceCount());
}

TEST_F(AcquisitionModuleTest, TwoRecordersAreOrderedByTheirSyncCabling)
{
    struct Case
    {
        const char* name;
        std::map<size_t, size_t> cables; // Sync In <- Sync Out, by plug position
        // The master is the recorder whose Sync In stays inactive. With {1, 0}, recorder 1 sees
        // the output of recorder 0, while nothing is cabled to the input of 0, so 0 is the master.
        size_t master;                   // plug position of the expected master
    };
    const Case cases[] = {
        {"first drives second", {{1, 0}}, 0},
        {"second drives first", {{0, 1}}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Plug("kym366:serial=2021B55N001F5;kym366:serial=2021B55N002F5", c.cables);
        // Made anew in each pass, so that no device or order from the row before can make this one
        // succeed.
        CAcquisitionModule module;
        ASSERT_EQ(0, module.FindDevices(0));
        ASSERT_EQ(2, module.GetDeviceCount());
        // GetFoundDevice counts in discovery order, which is the plug order, while GetDevices
        // follows the sync chain. The device index goes with discovery, whichever recorder is the
        // master.
        CDevice* first = module.GetFoundDevice(0);
        CDevice* second = module.GetFoundDevice(1);
        EXPECT_EQ(0, first->GetDeviceIndex());
        EXPECT_EQ(1, second->GetDeviceIndex());
        // The primary device is the first found, whichever is the master.
        EXPECT_EQ(first, module.GetPrimaryDevice());

        // In the second row the master is the recorder found second, so GetDevices gives second,
        // first, though the primary device is still first.
        CDevice* master = c.master == 0 ? first : second;
        CDevice* slave = c.master == 0 ? second : first;
        ASSERT_EQ(2u, module.GetDevices().size());
        EXPECT_EQ(master, module.GetDevices()[0]);
        EXPECT_EQ(slave, module.GetDevices()[1]);
        EXPECT_EQ(0, master->GetSyncPosition());
        EXPECT_EQ(1, master->GetSyncMode());
        EXPECT_EQ(3, slave->GetSyncMode());
        // A proper chain raises no message, unlike two recorders without cables.
        EXPECT_TRUE(m_ui.m_messages.empty());
    }
}

TEST_F(AcquisitionModuleTest, UncabledRecordersAreBothMastersInDiscoveryOrder)
{
    Plug("kym366:serial=2021B55N001F5;kym366:serial=2021B55N002F5");
    CAcquisitionModule module;
    // Without cables both inputs read inactive, so both recorders count as masters. The search
    // still answers 0 and keeps them; the user learns of it through the one message.
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(2u, module.GetDevices().size());
    EXPECT_EQ(module.GetFoundDevice(0), module.GetDevices()[0]);
    EXPECT_EQ(module.GetFoundDevice(1), module.GetDevices()[1]);
    ASSERT_EQ(1u, m_ui.m_messages.size());
    EXPECT_EQ(wxS("Multiple Master devices found. Please Check the Sync In and Sync Out Connections."),
              m_ui.m_messages[0]);
    // First and last follow the place in the ordered list, not the sync cabling, which is absent
    // here.
    EXPECT_TRUE(module.GetDevices()[0]->IsFirst());
    EXPECT_FALSE(module.GetDevices()[0]->IsLast());
    EXPECT_TRUE(module.GetDevices()[1]->IsLast());

    // A ring of cables leaves no master: the ordered list stays without recorders.
    Plug("kym366:serial=2021B55N001F5;kym366:serial=2021B55N002F5", {{0, 1}, {1, 0}});
    ASSERT_EQ(0, module.FindDevices(0));
    // The same module searches again and has 2 devices, not 4, so the new search replaces what was
    // found before.
    EXPECT_EQ(2, module.GetDeviceCount());
    EXPECT_NE(nullptr, module.GetPrimaryDevice());
    EXPECT_TRUE(module.GetDevices().empty());

    // Selecting by name and identifier rebuilds the ordered list.
    Plug("kym366:serial=2021B55N001F5;kym366:serial=2021B55N002F5");
    ASSERT_EQ(0, module.FindDevices(0));
    CDevice* second = module.GetFoundDevice(1);
    wxArrayString texts;
    // The name and identifier stand between other words, to show that a device is recognised by
    // "name:identifier" inside a longer text.
    texts.Add(wxS("x ") + second->GetDeviceName() + wxS(":") + second->GetDeviceID() + wxS(" y"));
    ASSERT_EQ(0, module.SelectDevices(texts));
    ASSERT_EQ(1u, module.GetDevices().size());
    EXPECT_EQ(second, module.GetDevices()[0]);
    // Selection narrows the ordered list alone: the primary device is still the first found, even
    // though it was not selected.
    EXPECT_EQ(module.GetFoundDevice(0), module.GetPrimaryDevice());
    texts.Clear();
    texts.Add(wxS("nothing:known"));
    // A text that matches no device answers 7 and leaves the module without a primary device, so a
    // caller cannot go on with the former one.
    EXPECT_EQ(7, module.SelectDevices(texts));
    EXPECT_EQ(nullptr, module.GetPrimaryDevice());
}

TEST_F(AcquisitionModuleTest, EveryRecorderWithADriverIsOpenedAndOthersArePassedOver)
{
    // The KYM366P (model 30) is found before the KYM366 and opened by its own
    // driver; a model the program has no driver for is recognised but made
    // into no device.
    Plug("kym366p:serial=2021B55N009F5;kym366:serial=2021B55N001F5");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(2, module.GetDeviceCount());
    EXPECT_EQ(30, module.GetFoundDevice(0)->GetModel());
    EXPECT_EQ(wxS("KYM366P"), module.GetFoundDevice(0)->GetDeviceName());
    EXPECT_EQ(17, module.GetFoundDevice(1)->GetModel());
    // Asserted, not just expected, because the next line dereferences the entry.
    ASSERT_NE(nullptr, CAcquisitionModule::LookUpModel(30));
    EXPECT_TRUE(CAcquisitionModule::IsDriverAvailable(CAcquisitionModule::LookUpModel(30)->driver));
    ASSERT_NE(nullptr, CAcquisitionModule::LookUpModel(43));
    EXPECT_FALSE(CAcquisitionModule::IsDriverAvailable(CAcquisitionModule::LookUpModel(43)->driver));
    // A null entry is a different case from model 43: that one is in the table but has no driver,
    // while 21 and 45 are not in the table at all.
    EXPECT_EQ(nullptr, CAcquisitionModule::LookUpModel(21));
    EXPECT_EQ(nullptr, CAcquisitionModule::LookUpModel(45));

    // The QV-366J is found and opened by its driver too.
    Plug("qv366j:serial=2021B55N1234F5");
    CAcquisitionModule amplifier;
    ASSERT_EQ(0, amplifier.FindDevices(0));
    ASSERT_EQ(1, amplifier.GetDeviceCount());
    EXPECT_EQ(31, amplifier.GetPrimaryModel());
    EXPECT_EQ(wxS("QV-366J"), amplifier.GetPrimaryDevice()->GetDeviceName());

    // Their simulated forms build the tables without any USB.
    CAcquisitionModule simulated;
    wxString playback;
    ASSERT_EQ(0, simulated.CreateDummyDevice({30, 31}, playback));
    ASSERT_EQ(2, simulated.GetDeviceCount());
    EXPECT_EQ(wxS("KYM366P"), simulated.GetFoundDevice(0)->GetDeviceName());
    EXPECT_EQ(wxS("QV-366J"), simulated.GetFoundDevice(1)->GetDeviceName());
    EXPECT_EQ(31, simulated.GetFoundDevice(1)->GetModel());
    // Simulated recorders have a negative index, which tells them from recorders found on USB,
    // whose indexes count from 0.
    EXPECT_LT(simulated.GetFoundDevice(1)->GetDeviceIndex(), 0);
}

TEST_F(AcquisitionModuleTest, SimulatedDevicesAndThePlaybackDevice)
{
    PlugNothing();
    CTempDir dir;
    const wxString path = wxString::FromUTF8(dir.Str() + "/demo.kymply");
    // Nothing is written at this path: making the playback device takes the chooser's answer, and
    // the file is not needed until it is loaded.
    CFixedChooser chooser(path);
    // The chooser is registered by address and is declared before the module, so it outlives the
    // module that asks it.
    CKymFileDevice::SetFileChooser(&chooser);

    CAcquisitionModule module;
    wxString playback;
    // Four codes make two devices: 17 gives the simulated recorder and 50 the playback device.
    // 10000 and 999 add nothing and leave no gap, so the playback device is found at position 1.
    ASSERT_EQ(0, module.CreateDummyDevice({17, 10000, 999, 50}, playback));
    EXPECT_EQ(path, playback);
    ASSERT_EQ(2, module.GetDeviceCount());
    auto* simulated = dynamic_cast<CKym366Device*>(module.GetFoundDevice(0));
    auto* file = dynamic_cast<CKymFileDevice*>(module.GetFoundDevice(1));
    ASSERT_NE(nullptr, simulated);
    ASSERT_NE(nullptr, file);
    EXPECT_LT(simulated->GetDeviceIndex(), 0);
    EXPECT_EQ(0, file->GetDeviceIndex());
    EXPECT_EQ(17, module.GetPrimaryModel());
    EXPECT_EQ(2u, module.GetDevices().size());
    // With a simulated recorder in the list the hardware counts as absent, and DeviceSetup refuses
    // with 7 although there are two devices.
    EXPECT_TRUE(module.IsHardwareAbsent());
    CAcquisitionSettings settings;
    EXPECT_EQ(7, module.DeviceSetup(settings, 10));
    wxString name;
    EXPECT_EQ(0, module.GetDeviceFileName(1, name));
    EXPECT_EQ(path, name);

    // Codes without a device make nothing.
    ASSERT_EQ(0, module.CreateDummyDevice({10001, 45}, playback));
    // The two earlier devices are gone and the path in playback has been cleared, so the call
    // starts afresh even when it makes nothing, and that is still answered with 0.
    EXPECT_EQ(0, module.GetDeviceCount());
    EXPECT_EQ(nullptr, module.GetPrimaryDevice());
    EXPECT_TRUE(playback.empty());
}

TEST_F(AcquisitionModuleTest, PlaybackRecordsThroughTheModule)
{
    PlugNothing();
    CTempDir dir;
    const wxString path = wxString::FromUTF8(dir.Str() + "/demo.kymply");
    // The file has to exist before LoadPlaybackContainer reads it below.
    ASSERT_EQ(0, WriteDemoPlaybackFile(path));
    CFixedChooser chooser(path);
    CKymFileDevice::SetFileChooser(&chooser);

    CAcquisitionModule module;
    wxString playback;
    ASSERT_EQ(0, module.CreateDummyDevice({50, 50}, playback));
    ASSERT_EQ(2, module.GetDeviceCount());
    std::vector<CKymFileDevice*> files;
    for (int i = 0; i < 2; ++i)
    {
        files.push_back(dynamic_cast<CKymFileDevice*>(module.GetFoundDevice(i)));
        ASSERT_NE(nullptr, files.back());
        ASSERT_EQ(0, files.back()->LoadPlaybackContainer(playback));
        // With manual pacing, frames fall due by StepPacing and not by the clock, so the exact
        // frame counts below do not depend on the speed of the machine.
        files.back()->SetManualPacing(true);
    }
    // Playback devices alone do not count as absent hardware, unlike the list with a simulated
    // recorder, so the set-up and start below are let through.
    EXPECT_FALSE(module.IsHardwareAbsent());

    CAcquisitionSettings settings;
    ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
    // The speed of the file itself, at which the devices play it without oversampling, as the
    // factor 1 below confirms.
    settings.SetSpeed(DemoPlaybackLayout::SPEED);
    settings.SetAnalogChannelBits(0x3F); // three channels of each device
    ASSERT_EQ(0, module.DeviceSetup(settings, 50));
    ASSERT_EQ(2, module.GetEnabledDeviceCount());
    for (CKymFileDevice* file : files)
    {
        EXPECT_EQ(3, file->GetActiveAnalogCount());
        EXPECT_EQ(1, file->GetOversampling());
    }

    int pressure = 0;
    ASSERT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0));
    EXPECT_EQ(760, pressure);
    EXPECT_TRUE(files[0]->IsPlaying());
    EXPECT_TRUE(files[1]->IsPlaying());

    // Both devices deliver the file's frames, each into its own stretch.
    const std::vector<float> expected = MakeDemoPlaybackSamples();
    // Room for one device in floats: 10 frames of 3 channels are 30. The second device's values
    // start at index 30 of the shared buffer.
    const int stretch = 30;
    std::vector<float> values(2 * stretch);
    std::vector<int> frames(2, 0);
    files[0]->StepPacing(4);
    files[1]->StepPacing(4);
    ASSERT_EQ(0, module.ReadDataMultiple(values.data(), stretch, frames, nullptr, nullptr));
    ASSERT_EQ(10, frames[0]);
    ASSERT_EQ(10, frames[1]);
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 30, values.begin()));
    EXPECT_TRUE(std::equal(expected.begin(), expected.begin() + 30, values.begin() + stretch));

    // The second device failing: both are read, its result is answered.
    files[0]->StepPacing(1);
    // Stopping the outputs behind the module's back makes the next read of this device fail with
    // 49.
    files[1]->StopOutputs();
    // Cleared so that the 2 expected below must come from this read and not from the one before.
    frames = {0, 0};
    EXPECT_EQ(49, module.ReadDataMultiple(values.data(), stretch, frames, nullptr, nullptr));
    EXPECT_EQ(2, frames[0]);
    // Four steps gave 10 frames and the fifth gives 2, 12 in all: the pacing comes to 2.5 frames a
    // step, and the half frame is held back until it is whole.
    EXPECT_EQ(12, files[0]->GetFramesDelivered());

    // The first failing: answered at once, the second is not read.
    files[0]->StopOutputs();
    // Remembered before the call, since an unchanged count afterwards is the proof that the second
    // device was not read.
    const int64_t secondBefore = files[1]->GetFramesDelivered();
    frames = {0, 0};
    EXPECT_EQ(49, module.ReadDataMultiple(values.data(), stretch, frames, nullptr, nullptr));
    EXPECT_EQ(secondBefore, files[1]->GetFramesDelivered());

    // Stop answers 0 even though the outputs of both devices were stopped before.
    EXPECT_EQ(0, module.Stop());
    EXPECT_FALSE(files[0]->IsPlaying());
    EXPECT_FALSE(files[1]->IsPlaying());
}

TEST_F(AcquisitionModuleTest, SimulatedRecorderStartsReadsAndStops)
{
    // With a manual clock the recorder's time moves by AdvanceClock, so the loop below has to push
    // it on to get data.
    Plug("kym366:serial=2021B55N123F5,clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(1, module.GetDeviceCount());
    CAcquisitionSettings settings;
    ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
    settings.SetSpeed(1000);
    settings.SetAnalogChannelBits(1);
    ASSERT_EQ(0, module.DeviceSetup(settings, 10));
    int pressure = 0;
    ASSERT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0));
    EXPECT_TRUE(m_recorders[0]->IsStreaming());
    // The published value is read through the class, without the module object, and must agree
    // with the primary device once the acquisition has started.
    EXPECT_EQ(module.GetPrimaryDevice()->GetFramesPerRead(), CAcquisitionModule::GetPublishedFramesPerRead());

    std::vector<float> values(4096);
    int total = 0;
    // A limit in real time, so that a recorder that delivers nothing fails the check on total
    // instead of hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (total < 100 && std::chrono::steady_clock::now() < deadline)
    {
        m_recorders[0]->AdvanceClock(10000);
        int frames = 0;
        const int r = module.ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, nullptr);
        // Waiting for data is an ordinary answer while the stream fills. frames starts at 0 in
        // each pass, so an earlier count is not added again.
        ASSERT_TRUE(r == 0 || r == vgf::WARN_WAITING_FOR_DATA) << r;
        total += frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // At least 100 and not exactly 100, because the last read adds its whole batch of frames.
    EXPECT_GE(total, 100);
    EXPECT_EQ(0, module.Stop());
    EXPECT_FALSE(m_recorders[0]->IsStreaming());
}

}  // namespace AcquisitionModuleTestFile
