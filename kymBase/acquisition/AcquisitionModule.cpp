/*
 * Searches for attached recorders, creates a driver for each and runs them together as one set.
 * m_found_devices owns the drivers; m_devices borrows those in use, in sync chain order with the
 * external sensors at the end, and m_primary_device borrows the first one found. A search, a list
 * of simulated models or a selection fills these lists, after which settings, setup, start, reads
 * and stop pass along m_devices or go to the primary alone. Most calls that need a device return
 * ERR_NO_DEVICE while there is no primary. Starting walks the list from back to front, so the head
 * of a sync chain starts after the devices behind it.
 */
#include "acquisition/AcquisitionModule.h"

#include <algorithm>
#include <new>

#include <wx/intl.h>
#include <wx/statusbr.h>

#include "acquisition/AcquisitionSettings.h"
#include "acquisition/DriverRegistry.h"
#include "channels/DacChannelSettings.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"

namespace
{
// Both values are written by StartAcquisition with release order and read by static getters with
// acquire order, so another thread can read them without holding the module. They stay 0 until the
// first start and keep their last value after a stop.
std::atomic<int> g_published_sensor_mask{0};
std::atomic<int> g_published_frames_per_read{0};

// Interface indexes probed at most in one search (the transport lists far fewer).
constexpr int MAX_PROBES = 256;

// A row with this kind leaves the kind noted from an earlier device: model 16 followed by 52 still
// ends the search with 2, while 16 followed by 3 ends it with 0.
constexpr int UNCHANGED = DeviceFactoryRow::SYNC_KIND_UNCHANGED;

// Model codes as the USB probe reports them, the driver of each and the sync
// kind noted for it.
constexpr DeviceFactoryRow FACTORY_TABLE[] = {
    {3, EDeviceDriver::Kym539, 0},         {5, EDeviceDriver::Kym539, 0},
    {4, EDeviceDriver::Kym331, 0},         {200, EDeviceDriver::Kym331, 0},
    {6, EDeviceDriver::PO2, 0},            {7, EDeviceDriver::Kym769, 1},
    {8, EDeviceDriver::Kym769, 1},         {9, EDeviceDriver::Kym769, 1},
    {202, EDeviceDriver::Kym769, 1},       {203, EDeviceDriver::Kym769, 1},
    {204, EDeviceDriver::Kym769, 1},       {206, EDeviceDriver::Kym769, 1},
    {10, EDeviceDriver::OJU, 0},           {11, EDeviceDriver::OJU, 0},
    {201, EDeviceDriver::OJU, 0},          {12, EDeviceDriver::Kym9xx, 0},
    {13, EDeviceDriver::Kym9xx, 0},        {14, EDeviceDriver::Kym9xx, 0},
    {15, EDeviceDriver::Kym9xx, 0},        {52, EDeviceDriver::Kym9xx, UNCHANGED},
    {53, EDeviceDriver::Kym9xx, UNCHANGED}, {16, EDeviceDriver::Kym551, 2},
    {17, EDeviceDriver::Kym366, 2},        {18, EDeviceDriver::ECG35, 2},
    {19, EDeviceDriver::ECG35, 2},         {20, EDeviceDriver::ECG35, 2},
    {22, EDeviceDriver::Kym556, 2},        {23, EDeviceDriver::LNS366, 0},
    {24, EDeviceDriver::K7W, 2},           {25, EDeviceDriver::K7W, 2},
    {26, EDeviceDriver::K7W, 2},           {27, EDeviceDriver::K7W, 2},
    {34, EDeviceDriver::K7W, 2},           {36, EDeviceDriver::K7W, 2},
    {28, EDeviceDriver::Kym553, 2},        {58, EDeviceDriver::Kym553, 2},
    {205, EDeviceDriver::Kym553, 2},       {29, EDeviceDriver::EEG, 2},
    {30, EDeviceDriver::Kym366P, 0},       {31, EDeviceDriver::Kym566P, 0},
    {32, EDeviceDriver::JU366, 0},         {54, EDeviceDriver::JU366, 0},
    {59, EDeviceDriver::JU366, 0},         {33, EDeviceDriver::JU566, 0},
    {60, EDeviceDriver::JU566, 0},         {35, EDeviceDriver::DurvanelPleck, 0},
    {37, EDeviceDriver::NivoECG, 0},       {38, EDeviceDriver::NivoECG, 0},
    {39, EDeviceDriver::NivoECG, 0},       {40, EDeviceDriver::NivoECG, 0},
    {41, EDeviceDriver::NivoECG, 0},       {42, EDeviceDriver::NivoECG, 0},
    {43, EDeviceDriver::PelkoAcq, 2},      {44, EDeviceDriver::PelkoStim, 2},
    {46, EDeviceDriver::Tallo, 0},         {62, EDeviceDriver::Tallo, 0},
    {47, EDeviceDriver::MU5, 2},           {48, EDeviceDriver::MU5, 2},
    {49, EDeviceDriver::MU5, 2},           {10000, EDeviceDriver::MU5, 2},
    {10001, EDeviceDriver::MU5, 2},        {10002, EDeviceDriver::MU5, 2},
    {50, EDeviceDriver::File, 0},          {51, EDeviceDriver::PPG, 0},
    {56, EDeviceDriver::VeskWireless, 0},  {61, EDeviceDriver::DolvexErgMain, 2},
    {10003, EDeviceDriver::DolvexErgMain, 2}, {500, EDeviceDriver::Brenvik, 0},
};

// Model codes the simulated-device choice does not offer.
bool IsHiddenSimulatedModel(int model)
{
    // These four codes are in the factory table, so a search can still create their drivers; only
    // CreateDummyDevice passes them over.
    return model >= 10000 && model <= 10003;
}

void Log(const wxString& line)
{
    WriteDiagnosticLog(line);
}

// A message the user sees (through the devices' user interface) and the log keeps.
void TellUser(const wxString& text)
{
    Log(text + wxS("\n"));
    // Without a user interface set, as in a run with no windows, the text reaches the log alone.
    if (IDeviceUserInterface* ui = CDevice::GetUserInterface())
        ui->ShowMessage(text, _("Message"));
}

void ShowStatus(wxStatusBar* statusBar, const wxString& text)
{
    if (statusBar)
        statusBar->SetStatusText(text, 0);
}
} // namespace

// ---------------------------------------------------------------------------
// Factory

const DeviceFactoryRow* CAcquisitionModule::LookUpModel(int model)
{
    // No code occurs twice in the table, so the order of rows does not matter; a second row for a
    // code would never be reached. The pointer returned refers to static data and stays valid.
    for (const DeviceFactoryRow& row : FACTORY_TABLE)
        if (row.model == model)
            return &row;
    return nullptr;
}

bool CAcquisitionModule::IsDriverAvailable(EDeviceDriver driver) { return FindDriver(driver) != nullptr; }

// Hands ownership to the caller. Null has two causes, a family without a registered driver and a
// maker that gives no device, and callers treat both as "nothing to add".
std::unique_ptr<CDevice> CAcquisitionModule::CreateDriver(EDeviceDriver driver, int deviceIndex)
{
    const CDriverMakers* makers = FindDriver(driver);
    // Null: the family's driver is not part of the program yet.
    return makers ? makers->make(deviceIndex) : nullptr;
}

std::unique_ptr<CDevice> CAcquisitionModule::CreateSimulatedDriver(EDeviceDriver driver, int model)
{
    const CDriverMakers* makers = FindDriver(driver);
    if (!makers)
        return nullptr;
    // The simulated form takes the index of a device that was never found.
    return makers->makeSimulated(CDevice().GetDeviceIndex(), model);
}

std::unique_ptr<CDevice> CAcquisitionModule::CreateExternalSensor(int deviceIndex)
{
    const CExternalSensorMakers* makers = FindExternalSensor(deviceIndex);
    // An entry may exist without a maker function; its slot then stays null, and
    // AddExternalSensors and SetupExternalDevice both test for that.
    return makers && makers->make ? makers->make() : nullptr;
}

// ---------------------------------------------------------------------------
// Lifetime

CAcquisitionModule::CAcquisitionModule()
{
    // The sensors are created once and live as long as the module. ClearDevices leaves them alone,
    // so a new search can list the same objects again. Slots 0, 1 and 2 stand for mask bits 0, 1
    // and 10.
    m_external_sensors[0] = CreateExternalSensor(HEART_RATE_SENSOR_INDEX);
    m_external_sensors[1] = CreateExternalSensor(BIKE_POWER_SENSOR_INDEX);
    m_external_sensors[2] = CreateExternalSensor(MUSCLE_OXYGEN_SENSOR_INDEX);
}

CAcquisitionModule::~CAcquisitionModule()
{
    // The borrowed pointers go before the drivers they point to, so no list ever holds a pointer
    // to a destroyed device.
    m_devices.clear();
    m_polled_devices.clear();
    m_primary_device = nullptr;
    m_found_devices.clear();
}

// Destroys the found drivers, which makes each CDevice pointer handed out by GetFoundDevice
// invalid. The sensor objects, the sensor mask and m_primary_model are kept. The reserve can
// throw, so the search and the simulated creation call this inside their try blocks.
void CAcquisitionModule::ClearDevices(size_t reserve)
{
    m_primary_device = nullptr;
    m_devices.clear();
    m_polled_devices.clear();
    m_found_devices.clear();
    m_device_count = 0;
    m_found_devices.reserve(reserve);
}

// The index counts devices in the order they were found, which differs from the order of m_devices
// once a sync chain has been sorted.
CDevice* CAcquisitionModule::GetFoundDevice(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_found_devices.size()))
        return nullptr;
    return m_found_devices[static_cast<size_t>(index)].get();
}

int CAcquisitionModule::GetEnabledDeviceCount() const
{
    // External sensors are in this list too, so an enabled sensor counts like a recorder.
    return static_cast<int>(std::count_if(m_devices.begin(), m_devices.end(),
                                          [](const CDevice* d) { return d->IsEnabled(); }));
}

int CAcquisitionModule::GetPublishedSensorMask()
{
    return g_published_sensor_mask.load(std::memory_order_acquire);
}

int CAcquisitionModule::GetPublishedFramesPerRead()
{
    return g_published_frames_per_read.load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------
// Search and creation

int CAcquisitionModule::FindDevices(int sensorMask)
{
    Log(wxS("CAcquisitionModule::FindDevices() entered\n"));
    try
    {
        ClearDevices(2);
        // The Analog Discovery comes first; its maker gives no device when the
        // WaveForms runtime cannot enumerate.
        if (std::unique_ptr<CDevice> scope = CreateDriver(EDeviceDriver::AnalogDiscovery, 0))
        {
            m_found_devices.push_back(std::move(scope));
            ++m_device_count;
        }

        // Takes the kind of the last created device whose row has one; any value but 0 lets
        // ReorderDevices warn about several masters.
        int noteSyncKind = 0;
        int probeIndex = 0;
        // Each round continues one past the larger of the probed and the reported index. If probe
        // 2 finds a device at index 4, the next probe is 5; if the transport reports 1, it is 3.
        // The index therefore rises every round, and the same device cannot be met forever.
        for (int probes = 0; probes < MAX_PROBES; ++probes)
        {
            int model = -1;
            int deviceIndex = -1;
            {
                // The inner block destroys the probe object before a driver is created for the
                // same device index, so the two never exist together.
                CDevice probe;
                model = probe.FindDevice(probeIndex);
                deviceIndex = probe.GetDeviceIndex();
            }
            if (model < 0)
                break;
            const DeviceFactoryRow* row = LookUpModel(model);
            // An unknown model ends the whole search, while a known model without a driver is only
            // logged and passed over. What was found before is kept in both cases.
            if (!row)
            {
                Log(wxString::Format(wxS("CAcquisitionModule::FindDevices() model %d unknown, search ends\n"), model));
                break;
            }
            std::unique_ptr<CDevice> device = CreateDriver(row->driver, deviceIndex);
            if (device)
            {
                m_found_devices.push_back(std::move(device));
                ++m_device_count;
                if (row->syncKind != UNCHANGED)
                    noteSyncKind = row->syncKind;
            }
            else
                Log(wxString::Format(wxS("CAcquisitionModule::FindDevices() no driver for model %d\n"), model));
            // Always move on, even when the transport reports an index behind the probe.
            probeIndex = std::max(deviceIndex, probeIndex) + 1;
        }

        if (!m_found_devices.empty())
        {
            // The first device found becomes the primary, so the Analog Discovery takes that place
            // when present. Sorting the chain changes m_devices but not the primary.
            m_primary_device = m_found_devices.front().get();
            m_primary_model = m_primary_device->GetModel();
            // One device needs no sync probing. With several, ReorderDevices drives and reads
            // their sync lines to work out the order.
            if (m_found_devices.size() == 1)
                m_devices.push_back(m_primary_device);
            else
                ReorderDevices(noteSyncKind != 0);
        }
    }
    catch (const std::bad_alloc&)
    {
        return vgf::ERR_INSUFFICIENT_MEMORY;
    }
    // The mask has to be stored first because AddExternalSensors reads it from the member. The
    // sensors are added even when no recorder was found; m_devices may then hold entries while
    // m_primary_device is null.
    m_external_sensor_mask = sensorMask;
    AddExternalSensors();
    return vgf::RESULT_OK;
}

int CAcquisitionModule::CreateDummyDevice(const std::vector<int>& codes, wxString& playbackFile)
{
    // Stays empty unless one of the codes belongs to the File driver; with several of those, the
    // last one's file name is returned.
    playbackFile.clear();
    try
    {
        ClearDevices(codes.size());
        for (int code : codes)
        {
            const DeviceFactoryRow* row = LookUpModel(code);
            // Unlike the search, an unknown code here does not end the loop: the remaining codes
            // are still tried.
            if (!row || IsHiddenSimulatedModel(code))
                continue;
            std::unique_ptr<CDevice> device = CreateSimulatedDriver(row->driver, code);
            if (!device)
            {
                Log(wxString::Format(wxS("CAcquisitionModule::CreateDummyDevice() no driver for model %d\n"), code));
                continue;
            }
            // The plain pointer is taken before the move, which leaves device null.
            CDevice* added = device.get();
            m_found_devices.push_back(std::move(device));
            ++m_device_count;
            m_devices.push_back(added);
            if (row->driver == EDeviceDriver::File)
                playbackFile = added->GetFileName();
            // The model is the requested code, not one asked of the driver, and it comes from the
            // first code that gave a device. For codes 999 and 16, with a driver for 16, it is 16.
            if (m_found_devices.size() == 1)
                m_primary_model = code;
        }
    }
    catch (const std::bad_alloc&)
    {
        Log(wxS("CAcquisitionModule::CreateDummyDevice() Error Insufficient memory Exit\n"));
        return vgf::ERR_INSUFFICIENT_MEMORY;
    }
    if (!m_found_devices.empty())
    {
        // The devices keep the order of the codes, with no sync probing. The sensors follow the
        // mask stored by an earlier call, as this method takes none.
        m_primary_device = m_found_devices.front().get();
        AddExternalSensors();
    }
    return vgf::RESULT_OK;
}

int CAcquisitionModule::AdoptDeviceForTesting(std::unique_ptr<CDevice> device)
{
    // A null device is accepted and leaves the module empty, with the same result as success.
    // Otherwise the pointers are stored before the move gives ownership to m_found_devices.
    ClearDevices(1);
    if (!device)
        return vgf::RESULT_OK;
    m_primary_model = device->GetModel();
    m_primary_device = device.get();
    m_devices.push_back(device.get());
    m_found_devices.push_back(std::move(device));
    m_device_count = 1;
    AddExternalSensors();
    return vgf::RESULT_OK;
}

int CAcquisitionModule::SelectDevices(const wxArrayString& texts)
{
    // Only the borrowed pointers are dropped; the found drivers stay alive, so a selection can be
    // made again without a new search.
    m_primary_device = nullptr;
    m_devices.clear();
    for (const wxString& text : texts)
    {
        for (const std::unique_ptr<CDevice>& device : m_found_devices)
        {
            // The texts are the search's name-and-serial texts, while a device
            // in a sync chain adds its index to its identifier: either names it.
            // A device is used once, whatever the texts repeat.
            const wxString key = device->GetDeviceName() + wxS(":") + device->GetDeviceID();
            const wxString nameSerial = device->GetDeviceName() + wxS(":") + device->GetSerial();
            // An empty identifier would make the key just "name:", which every text for that kind
            // of device contains, hence the test. The key is looked for inside the text, while the
            // name and serial must equal all of it.
            const bool named = text == nameSerial || (!device->GetDeviceID().empty() && text.Contains(key));
            if (named && std::find(m_devices.begin(), m_devices.end(), device.get()) == m_devices.end())
            {
                // One text takes one device. If two devices share a name and serial and the text
                // is given twice, the first text takes the first device and the second text,
                // finding that one already listed, goes on to the other.
                m_devices.push_back(device.get());
                break;
            }
        }
    }
    // After a selection that names nothing, the primary is null as well, so later calls return
    // ERR_NO_DEVICE until another selection or search succeeds.
    if (m_devices.empty())
        return vgf::ERR_NO_DEVICE;
    // This is the first device found, whichever ones the texts chose and in whatever order.
    m_primary_device = m_found_devices.front().get();
    AddExternalSensors();
    return vgf::RESULT_OK;
}

int CAcquisitionModule::ProbeSyncPass(int firstPosition)
{
    // Only devices without a position take part. Those placed by an earlier pass are no longer
    // driven, so a device directly behind one of them now sees an input that does not change and
    // shows up as the next head.
    std::vector<CDevice*> pass;
    for (const std::unique_ptr<CDevice>& device : m_found_devices)
        if (device->GetSyncPosition() == -1)
            pass.push_back(device.get());

    std::vector<uint16_t> flags(pass.size(), 0);
    // Collects one bit per reading: 1 before anything is driven, 2 after low and 4 after high. An
    // input that follows another device's output ends as 4 or 5; one that never changes ends as 0
    // or 7, depending on its resting level.
    auto readAll = [&](uint16_t bit) {
        for (size_t i = 0; i < pass.size(); ++i)
            if (pass[i]->ProbeSync(0, 1, 1))
                flags[i] |= bit;
    };
    // Every output is set before any input is read, because it is not yet known which device feeds
    // which.
    auto driveAll = [&](int level) {
        for (CDevice* device : pass)
            device->ProbeSync(level, 1, 0);
    };
    for (CDevice* device : pass)
    {
        device->SetSyncPosition(-1);
        device->SetSyncFlags(0);
    }
    readAll(1);
    driveAll(0);
    readAll(2);
    driveAll(1);
    readAll(4);

    // A device whose Sync In did not follow the others' Sync Out is at the
    // head of what is left of the chain.
    int placed = 0;
    for (size_t i = 0; i < pass.size(); ++i)
    {
        pass[i]->SetSyncFlags(flags[i]);
        // Several heads found in one pass get consecutive positions: two heads in the first pass
        // become 0 and 1. Devices whose input followed keep -1 and wait for the next pass.
        if (flags[i] == 0 || flags[i] == 7)
            pass[i]->SetSyncPosition(firstPosition + placed++);
    }
    return placed;
}

void CAcquisitionModule::ReorderDevices(bool warn)
{
    m_devices.clear();
    if (m_found_devices.empty())
        return;
    // The family comparison only decides whether the user is warned about several masters; it has
    // no effect on the order.
    const int family = m_found_devices.front()->GetSyncFamily();
    bool sameFamily = true;
    for (const std::unique_ptr<CDevice>& device : m_found_devices)
    {
        device->SetSyncPosition(-1);
        sameFamily = sameFamily && device->GetSyncFamily() == family;
    }

    const size_t count = m_found_devices.size();
    // In a chain A to B to C, this pass drives all three and finds only A's input steady, so A
    // gets 0. The next drives B and C, finds B steady and gives it 1. C still has -1 and is placed
    // below as the one left over, so n devices need n - 1 passes, up to the three made here.
    const int masters = ProbeSyncPass(0);
    if (count > 2)
        ProbeSyncPass(1);
    if (count > 3)
        ProbeSyncPass(2);

    // Appends the devices of one position as middle links, neither first nor last, with sync mode
    // 2. Among devices of equal position the found order decides.
    auto addAt = [&](int position) {
        for (const std::unique_ptr<CDevice>& device : m_found_devices)
        {
            if (device->GetSyncPosition() != position)
                continue;
            device->SetFirstDevice(false);
            device->SetLastDevice(false);
            device->SetSyncMode(2);
            m_devices.push_back(device.get());
        }
    };

    // Exactly one head means that the devices form one chain, which can be listed from its head to
    // its end.
    if (masters == 1)
    {
        for (const std::unique_ptr<CDevice>& device : m_found_devices)
        {
            if (device->GetSyncPosition() == 0)
            {
                device->SetFirstDevice(true);
                device->SetLastDevice(false);
                m_devices.push_back(device.get());
            }
        }
        if (count >= 3)
            addAt(1);
        if (count >= 4)
            addAt(2);
        // The position after those the passes handed out: 1 for two devices, 2 for three and 3 for
        // four or more. It goes to the device that is still unplaced, which becomes the end of the
        // chain.
        int next = count >= 4 ? 3 : (count >= 3 ? 2 : 1);
        for (const std::unique_ptr<CDevice>& device : m_found_devices)
        {
            if (device->GetSyncPosition() != -1)
                continue;
            device->SetSyncPosition(next++);
            device->SetSyncMode(2);
            device->SetFirstDevice(false);
            device->SetLastDevice(true);
            m_devices.push_back(device.get());
        }
        return;
    }

    if (masters > 1)
    {
        if (warn && sameFamily)
            TellUser(_("Multiple Master devices found. Please Check the Sync In and Sync Out Connections."));
        // Several heads mean no common chain, so the devices are listed as found and get sync mode
        // 0 below, each running without the others' sync signal.
        for (const std::unique_ptr<CDevice>& device : m_found_devices)
            m_devices.push_back(device.get());
    }
    else
        Log(wxS("CAcquisitionModule::ReorderDevices() no sync master: every Sync In follows a Sync Out\n"));

    for (CDevice* device : m_devices)
    {
        device->SetSyncMode(0);
        device->SetFirstDevice(false);
        device->SetLastDevice(false);
    }
    if (!m_devices.empty())
    {
        // With a single entry in the list, that device is both first and last.
        m_devices.front()->SetFirstDevice(true);
        m_devices.back()->SetLastDevice(true);
    }
}

void CAcquisitionModule::AddExternalSensors()
{
    m_polled_devices.clear();
    // Bit numbers in the mask, in slot order, which are also the offsets from the first sensor's
    // device index. A mask of 1025 is 1 + 1024, bits 0 and 10, and adds slots 0 and 2.
    static constexpr int BITS[SENSOR_COUNT] = {0, 1, 10};
    for (int i = 0; i < SENSOR_COUNT; ++i)
    {
        if (!(m_external_sensor_mask & (1 << BITS[i])))
            continue;
        const CExternalSensorMakers* makers = FindExternalSensor(HEART_RATE_SENSOR_INDEX + BITS[i]);
        // A sensor whose entry has no availability test counts as available. Nothing here looks
        // for sensors already in m_devices, so callers must have cleared the list or taken them
        // off, or a sensor would be listed twice.
        if (m_external_sensors[i] && (!makers || !makers->available || makers->available()))
            m_devices.push_back(m_external_sensors[i].get());
        else
            Log(wxString::Format(wxS("CAcquisitionModule::AddExternalSensors() sensor %d not available\n"),
                                 10000 + BITS[i]));
    }
}

int CAcquisitionModule::RemoveInternalDevices(int sensorMask)
{
    // Compares addresses with the sensor slots, so a recorder is never mistaken for a sensor;
    // empty slots are skipped.
    auto isSensor = [this](const CDevice* device) {
        for (const std::unique_ptr<CDevice>& sensor : m_external_sensors)
            if (sensor && sensor.get() == device)
                return true;
        return false;
    };
    // Takes only the sensors off and leaves the recorders in place, so the sensor choice can
    // change without a new search. Stopping at the first recorder from the back is enough because
    // sensors are always appended last.
    while (!m_devices.empty() && isSensor(m_devices.back()))
        m_devices.pop_back();
    m_external_sensor_mask = sensorMask;
    AddExternalSensors();
    return vgf::RESULT_OK;
}

int CAcquisitionModule::SetupExternalDevice(int n, bool& enabled)
{
    // The slots of the ANT+ sensors: device indexes 10000 plus n.
    if (n != 0 && n != 1 && n != 10)
        return vgf::ERR_FUNCTION_NOT_SUPPORTED;
    // Slot 2 belongs to n = 10, so n cannot be used as the index itself.
    CDevice* sensor = m_external_sensors[n == 0 ? 0 : n == 1 ? 1 : 2].get();
    const CExternalSensorMakers* makers = FindExternalSensor(HEART_RATE_SENSOR_INDEX + n);
    // A sensor without a setup function gives the same result as an unknown n, and enabled is left
    // as the caller set it.
    if (!sensor || !makers || !makers->setup)
        return vgf::ERR_FUNCTION_NOT_SUPPORTED;
    return makers->setup(*sensor, enabled);
}

int CAcquisitionModule::CheckDevices()
{
    for (CDevice* device : m_devices)
    {
        if (device->CheckDevice() != 0)
        {
            // The search clears m_devices, the very list this loop walks, so the break has to
            // follow at once. It also destroys the old drivers: callers must fetch device pointers
            // again after this call.
            FindDevices(m_external_sensor_mask);
            break;
        }
    }
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Settings

int CAcquisitionModule::GetDeviceAcquisitionSettings(CAcquisitionSettings& settings)
{
    if (!m_primary_device || m_devices.empty())
        return vgf::ERR_NO_DEVICE;
    // The end flags are set anew from the present list, since a selection or a change of sensors
    // may have given it another first or last entry.
    for (CDevice* device : m_devices)
    {
        device->SetFirstDevice(false);
        device->SetLastDevice(false);
    }
    m_devices.front()->SetFirstDevice(true);
    m_devices.back()->SetLastDevice(true);
    int result = vgf::RESULT_OK;
    for (CDevice* device : m_devices)
    {
        result = device->GetDeviceAcquisitionSettings(settings);
        if (result != vgf::RESULT_OK)
            break;
    }
    // The outputs are handed over in a second loop, so each device receives the list as it stands
    // after all the reads. This also happens when a read failed, and the failure is still
    // returned.
    for (CDevice* device : m_devices)
        device->SetDacSettings(settings.m_output_settings);
    return result;
}

void CAcquisitionModule::SetDacSettings(std::vector<CDacChannelSettings>& outputSettings)
{
    if (!m_primary_device)
        return;
    for (CDevice* device : m_devices)
        device->SetDacSettings(outputSettings);
}

// Runs in the other direction from SetDacSettings: the devices write their values into the
// caller's list. Without a primary device the list is left as it was.
void CAcquisitionModule::UpdateDacSettings(std::vector<CDacChannelSettings>& outputSettings)
{
    if (!m_primary_device)
        return;
    for (CDevice* device : m_devices)
        device->GetDacSettings(outputSettings);
}

int CAcquisitionModule::DeviceSetup(CAcquisitionSettings& settings, int framesPerRead)
{
    // A primary with a negative index stands for absent hardware, the same test as in
    // IsHardwareAbsent, and cannot be set up.
    if (!m_primary_device || m_primary_device->GetDeviceIndex() < 0)
        return vgf::ERR_NO_DEVICE;
    // Cleared once ahead of the loop, because all devices are set up with the same settings
    // object.
    settings.ClearDeviceNameSN();
    const int count = static_cast<int>(m_devices.size());
    for (CDevice* device : m_devices)
    {
        // The count covers everything listed, external sensors and disabled devices included. The
        // first failure ends the loop, and devices set up before it stay that way.
        const int result = device->DeviceSetup(settings, framesPerRead, count);
        if (result != vgf::RESULT_OK)
            return result;
    }
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Recording

int CAcquisitionModule::StartAcquisition(int startOutputs, wxStatusBar* statusBar, int& pressure, int sensorMask)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    // Published before any device is prepared, so whatever begins to run during the start already
    // reads the new mask.
    g_published_sensor_mask.store(sensorMask, std::memory_order_release);

    int result = vgf::RESULT_OK;
    // All enabled devices are prepared before the first one is started. A failure ends this loop
    // through its condition, and the start below is then skipped.
    for (auto it = m_devices.rbegin(); it != m_devices.rend() && result == vgf::RESULT_OK; ++it)
        if ((*it)->IsEnabled())
            result = (*it)->PreStartSetup(statusBar);

    bool valid = false;
    pressure = m_primary_device->GetBarometricPressure(valid);
    ShowStatus(statusBar, _("Acquisition Module: PreStart Setup Completed."));

    if (result == vgf::RESULT_OK)
    {
        // The iterator is declared outside the loop because the clean-up after a failure needs to
        // know where the start ended. For a list A, B, C where C starts and B fails, it rests on
        // B; the clean-up then runs from C up to but not including B, and A was never touched.
        auto it = m_devices.rbegin();
        for (; it != m_devices.rend(); ++it)
        {
            if (!(*it)->IsEnabled())
                continue;
            result = (*it)->StartDevice(startOutputs);
            if (result != vgf::RESULT_OK)
                break;
        }
        // A failed start leaves no recorder streaming: the ones already
        // started (those after the failed one) are stopped again.
        if (result != vgf::RESULT_OK)
            for (auto started = m_devices.rbegin(); started != it; ++started)
                if ((*started)->IsEnabled())
                    (*started)->Stop();
    }

    // Read only after the devices have had their chance to start, and published whether or not
    // that succeeded.
    g_published_frames_per_read.store(m_primary_device->GetFramesPerRead(), std::memory_order_release);
    if (result == vgf::RESULT_OK)
        ShowStatus(statusBar, _("Acquisition Module: Recording Started."));
    return result;
}

int CAcquisitionModule::ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                                 const std::atomic<bool>* runFlag)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    // Reads the primary device alone; ReadDataMultiple is the one that covers the whole list.
    return m_primary_device->ReadData(values, capacity, frames, mark, runFlag);
}

int CAcquisitionModule::ReadDataMultiple(float* values, int count, std::vector<int>& frames, CDeviceMark* mark,
                                         const std::atomic<bool>* runFlag)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    // Each enabled device gets its own block of count floats in values, and its own entry in
    // frames. With count 1000, the third enabled device writes from element 2000. The caller's
    // buffer must therefore hold count times the number from GetEnabledDeviceCount.
    int remembered = vgf::RESULT_OK;
    size_t i = 0;
    for (CDevice* device : m_devices)
    {
        if (!device->IsEnabled())
            continue;
        // The vector grows on demand but is never shortened, so entries beyond the enabled devices
        // may remain from an earlier, larger set.
        if (frames.size() <= i)
            frames.resize(i + 1, 0);
        const int result = device->ReadData(values + i * static_cast<size_t>(count), count, frames[i], mark, runFlag);
        if (result != vgf::RESULT_OK)
        {
            // A failure of the first enabled device ends the read at once. A later one's is
            // remembered while the others are still read, and the last such failure is returned.
            // The block number advances even after a failure, so the devices that follow keep
            // their places.
            if (i == 0)
                return result;
            remembered = result;
        }
        ++i;
    }
    return remembered;
}

int CAcquisitionModule::Stop()
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    // Disabled devices are stopped as well, and one device's result does not keep the others from
    // being stopped.
    for (auto it = m_devices.rbegin(); it != m_devices.rend(); ++it)
        (*it)->Stop();
    return vgf::RESULT_OK;
}

int CAcquisitionModule::StartDacs(uint32_t mask, bool fire, bool custom)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    for (CDevice* device : m_devices)
    {
        if (!device->IsEnabled())
            continue;
        // The first failure ends the loop; outputs already started on earlier devices keep running
        // until StopDacs is called.
        const int result = device->StartDacsGlobal(mask, fire, custom);
        if (result != vgf::RESULT_OK)
            return result;
    }
    return vgf::RESULT_OK;
}

int CAcquisitionModule::StopDacs(uint32_t mask)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    // Unlike the start, this also reaches disabled devices, so outputs begun before a device was
    // disabled are stopped too.
    for (CDevice* device : m_devices)
    {
        const int result = device->StopDacsGlobal(mask);
        if (result != vgf::RESULT_OK)
            return result;
    }
    return vgf::RESULT_OK;
}

int CAcquisitionModule::RestartSweep(unsigned value)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    for (CDevice* device : m_devices)
    {
        const int result = device->RestartSweep(static_cast<int>(value));
        if (result != vgf::RESULT_OK)
            return result;
    }
    return vgf::RESULT_OK;
}

int CAcquisitionModule::StopSweep()
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    for (CDevice* device : m_devices)
    {
        const int result = device->StopSweep();
        if (result != vgf::RESULT_OK)
            return result;
    }
    return vgf::RESULT_OK;
}

int CAcquisitionModule::ChangeOutputSetting(const OutputParamChange& change)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    for (CDevice* device : m_devices)
    {
        const int result = device->ChangeOutputSetting(change);
        if (result != vgf::RESULT_OK)
            return result;
    }
    return vgf::RESULT_OK;
}

int CAcquisitionModule::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    // Every recorder takes its part of the command even when another's fails.
    int result = vgf::RESULT_OK;
    for (CDevice* device : m_devices)
    {
        const int stepped = device->ChangeOutputCommand(command);
        // Keeps the first failure and ignores later results: if the second and third device fail,
        // the second's code is returned.
        if (result == vgf::RESULT_OK)
            result = stepped;
    }
    return result;
}

int CAcquisitionModule::ApplyOutputChanges(OutputParamChangeList& changes)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    int result = vgf::RESULT_OK;
    for (CDevice* device : m_devices)
    {
        result = device->ApplyOutputChanges(changes);
        if (result != vgf::RESULT_OK)
            break;
    }
    // The batch is used up even when a device refused it, so the same changes are not sent again
    // with the next batch. Without a primary device the method returns earlier and the list stays
    // filled.
    changes.clear();
    return result;
}

int CAcquisitionModule::SetOutputLevel(int mask, float level, int option)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    // Goes from the end of the list to its head, like start and stop. A failure leaves the devices
    // nearer the head at their old level.
    for (auto it = m_devices.rbegin(); it != m_devices.rend(); ++it)
    {
        const int result = (*it)->SetDacLevel(mask, level, option);
        if (result != vgf::RESULT_OK)
            return result;
    }
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Forwarders to the primary device

int CAcquisitionModule::UpdateFirmware()
{
    return m_primary_device ? m_primary_device->UpdateFirmware() : vgf::ERR_NO_DEVICE;
}

int CAcquisitionModule::ReadStimulatorControls()
{
    // Some forwarders, like this one, give 0 when there is no device instead of ERR_NO_DEVICE. A
    // caller that has to tell the two apart can ask IsHardwareAbsent first.
    return m_primary_device ? m_primary_device->ReadStimulatorControls() : 0;
}

int CAcquisitionModule::GetPumpSpeed()
{
    return m_primary_device ? m_primary_device->GetPumpSpeed() : 0;
}

int CAcquisitionModule::GetStimulatorCalibration(int value)
{
    return m_primary_device ? m_primary_device->GetStimulatorCalibration(value) : vgf::ERR_NO_DEVICE;
}

int CAcquisitionModule::UpdatePeripheralFirmware()
{
    return m_primary_device ? m_primary_device->UpdatePeripheralFirmware() : vgf::ERR_NO_DEVICE;
}

int CAcquisitionModule::UpdateHostFirmware()
{
    return m_primary_device ? m_primary_device->UpdateHostFirmware() : vgf::ERR_NO_DEVICE;
}

int CAcquisitionModule::ResetWirelessConnection()
{
    return m_primary_device ? m_primary_device->ResetWirelessConnection() : vgf::ERR_NO_DEVICE;
}

int CAcquisitionModule::SetColour(int colour)
{
    return m_primary_device ? m_primary_device->SetColour(colour) : vgf::ERR_NO_DEVICE;
}

int CAcquisitionModule::CalibrateGasAnalyzer()
{
    return m_primary_device ? m_primary_device->CalibrateGasAnalyzer() : 0;
}

int CAcquisitionModule::CalibrateGasAnalyzer(float o2Percent, float co2Percent)
{
    return m_primary_device ? m_primary_device->CalibrateGasAnalyzer(o2Percent, co2Percent) : 0;
}

int CAcquisitionModule::CalibrateSensor()
{
    return m_primary_device ? m_primary_device->CalibrateSensor() : 0;
}

bool CAcquisitionModule::WaitForWarmup()
{
    return m_primary_device ? m_primary_device->WaitForWarmup() : false;
}

int CAcquisitionModule::SetPumpState(int state)
{
    return m_primary_device ? m_primary_device->SetPumpState(state) : 0;
}

void CAcquisitionModule::NoteSampleLine(EUsbTestConnection connection)
{
    // The note stays with the USB object until TestHardware ends and sets it back to None.
    if (m_primary_device)
        m_primary_device->GetUsb().NoteTestConnection(connection);
}

int CAcquisitionModule::SetPumpSpeed(double speed, int mode)
{
    // Without a device the result is -1, not the 0 that SetPumpState gives.
    return m_primary_device ? m_primary_device->SetPumpSpeed(speed, mode) : -1;
}

int CAcquisitionModule::TestHardware(int a, int b, int c)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    const int result = m_primary_device->TestHardware(a, b, c);
    // The test is over: what it had the user connect comes off the inputs.
    m_primary_device->GetUsb().NoteTestConnection(EUsbTestConnection::None);
    return result;
}

int CAcquisitionModule::LoadPlaybackFile(wxInputStream& stream, const wxString& memberName)
{
    return m_primary_device ? m_primary_device->LoadPlaybackFile(stream, memberName) : vgf::ERR_NO_DEVICE;
}

int CAcquisitionModule::GetDeviceReport(wxString& report)
{
    // Without a device the report text stays as the caller passed it, and the result is still
    // RESULT_OK.
    if (m_primary_device)
        m_primary_device->GetDeviceReport(report);
    return vgf::RESULT_OK;
}

int CAcquisitionModule::SetCalibrationValues(double a, double b, double c, int mode)
{
    return m_primary_device ? m_primary_device->SetCalibrationValues(a, b, c, mode) : 0;
}

int CAcquisitionModule::SetGasCalibrationValues(float o2Slope, float o2Offset, float co2Slope, float co2Offset)
{
    return m_primary_device ? m_primary_device->SetGasCalibrationValues(o2Slope, o2Offset, co2Slope, co2Offset) : 0;
}

// ---------------------------------------------------------------------------
// Queries

wxString CAcquisitionModule::GetPrimaryDeviceName() const
{
    // The explicit wxString gives both branches of the conditional the same type.
    return m_primary_device ? m_primary_device->GetDeviceName() : wxString(_("None"));
}

int CAcquisitionModule::GetDeviceNames(wxString& names, wxString& ids, wxString& firmware) const
{
    names.clear();
    ids.clear();
    firmware.clear();
    if (!m_primary_device)
    {
        // The texts say "None" along with the error code, so they can be shown without checking
        // the result.
        names = ids = firmware = _("None");
        return vgf::ERR_NO_DEVICE;
    }
    // One blank after each entry, so that the identifiers and firmware numbers
    // of several devices stay apart like their names.
    for (const CDevice* device : m_devices)
    {
        names << device->GetDeviceName() << wxS(" ");
        ids << device->GetDeviceID() << wxS(" ");
        firmware << wxString::Format(wxS("%d "), device->GetFirmwareVersion());
    }
    return vgf::RESULT_OK;
}

int CAcquisitionModule::GetDeviceInfo(int index, wxString& name, wxString& id, int& value) const
{
    // The index refers to m_devices, the list in use, and so reaches the external sensors at its
    // end. On a bad index the output arguments are left unchanged.
    if (index < 0 || index >= static_cast<int>(m_devices.size()))
        return vgf::ERR_NO_DEVICE;
    const CDevice* device = m_devices[static_cast<size_t>(index)];
    name = device->GetDeviceName();
    id = device->GetDeviceID();
    value = device->GetDeviceValue();
    return vgf::RESULT_OK;
}

int CAcquisitionModule::GetDeviceNameSN(int index, wxString& text) const
{
    if (index < 0 || index >= static_cast<int>(m_devices.size()))
        return vgf::ERR_NO_DEVICE;
    return m_devices[static_cast<size_t>(index)]->GetDeviceNameSN(text);
}

int CAcquisitionModule::GetDeviceFileName(int index, wxString& file) const
{
    // Here the index counts found devices, not those in use: after chain sorting, index 0 may name
    // a different device than it does in GetDeviceInfo. It also works while nothing is selected.
    CDevice* device = GetFoundDevice(index);
    if (!device)
        return vgf::ERR_NO_DEVICE;
    file = device->GetFileName();
    return vgf::RESULT_OK;
}

int CAcquisitionModule::GetBarometricPressure(bool& valid) const
{
    if (!m_primary_device)
    {
        // The default keeps calculations going with a usable number, while valid tells the caller
        // that it was not measured.
        valid = false;
        return DEFAULT_PRESSURE;
    }
    return m_primary_device->GetBarometricPressure(valid);
}

int CAcquisitionModule::GetHardwareSetup() const
{
    return m_primary_device ? m_primary_device->GetHardwareSetup() : 0;
}

void CAcquisitionModule::SetHardwareSetup(int setup)
{
    if (m_primary_device)
        m_primary_device->SetHardwareSetup(setup);
}

uint32_t CAcquisitionModule::GetDigitalInputBits()
{
    return m_primary_device ? m_primary_device->GetFirstDigitalInputBits() : 0;
}

int CAcquisitionModule::GetSyncProbeFlags() const
{
    // Only the low byte is returned. The flags that ProbeSyncPass stores lie between 0 and 7, so
    // they come through whole; a lone device was never probed by it.
    return m_primary_device ? (m_primary_device->GetSyncFlags() & 0xFF) : 0;
}

int CAcquisitionModule::GetOstraEnabled() const
{
    return m_primary_device ? m_primary_device->GetOstraEnabled() : vgf::ERR_NO_DEVICE;
}

bool CAcquisitionModule::GetPrimaryDeviceFlag() const
{
    return m_primary_device ? m_primary_device->GetDriverFlagA() : false;
}

bool CAcquisitionModule::IsHardwareAbsent() const
{
    // True both without any device and with a primary whose index is negative, so a driver object
    // can exist while this says that the hardware is absent.
    return !m_primary_device || m_primary_device->GetDeviceIndex() < 0;
}

int CAcquisitionModule::TakeDeviceMessage(wxString& text)
{
    if (!m_primary_device)
        return vgf::ERR_NO_DEVICE;
    text = m_primary_device->TakeAuxText();
    return vgf::RESULT_OK;
}

int CAcquisitionModule::SetPollRate(int milliseconds)
{
    int result = vgf::RESULT_OK;
    // Works from m_polled_devices alone and does not ask for a primary device; with that list
    // empty, the result is RESULT_OK and no device is touched.
    for (CDevice* device : m_polled_devices)
        result = device->SetUpdateRate(milliseconds);
    return result;
}

int CAcquisitionModule::PollDevices()
{
    int result = vgf::RESULT_OK;
    for (CDevice* device : m_polled_devices)
        result = device->PollDevice();
    return result;
}
