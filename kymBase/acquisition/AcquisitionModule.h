#pragma once
// The acquisition devices of the run and the one place through which the rest
// of the program talks to them. It finds the connected recorders (probing the
// USB recorders one interface index after the other and building the driver of
// each model), or creates simulated devices of chosen models; it orders the
// devices by their sync cabling (sync master first, then the slaves, then the
// enabled external sensors); it fills the acquisition settings from the
// devices; and it forwards each device operation either to the primary device
// (the first found) or to every device of the ordered list, stopping at the
// first failure.
//
// Threads: everything runs on the GUI thread except ReadData,
// ReadDataMultiple, the output and sweep forwarders and Stop, which the
// acquisition worker calls while recording. There is no lock: the data module
// never searches or creates devices while the worker runs, and a search
// deletes the previous devices, so nobody keeps device pointers across one.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "acquisition/Device.h"

class CAcquisitionSettings;
class CDacChannelSettings;
class wxStatusBar;

// The drivers the factory knows, one per hardware family. A family whose
// driver is not part of the program yet is listed all the same: a recorder of
// that family is recognised but no device is made for it.
enum class EDeviceDriver
{
    Kym539,
    Kym331,
    PO2,
    Kym769,
    OJU,
    Kym9xx,
    Kym551,
    Kym366,
    ECG35,
    Kym556,
    LNS366,
    K7W,
    Kym553,
    EEG,
    Kym366P,
    Kym566P,
    JU366,
    JU566,
    DurvanelPleck,
    NivoECG,
    PelkoAcq,
    PelkoStim,
    Tallo,
    MU5,
    File,
    PPG,
    VeskWireless,
    DolvexErgMain,
    Brenvik,
    AnalogDiscovery,
};

// One row of the device factory: the driver of a model code and the sync kind
// noted for it during a search (SYNC_KIND_UNCHANGED keeps the previous one).
struct DeviceFactoryRow
{
    static constexpr int SYNC_KIND_UNCHANGED = -1;

    int model;
    EDeviceDriver driver;
    int syncKind;
};

class CAcquisitionModule
{
public:
    // Device indexes of the external ANT+ sensors; bit (index - 10000) of the
    // sensor mask enables each.
    static constexpr int HEART_RATE_SENSOR_INDEX = 10000;
    static constexpr int BIKE_POWER_SENSOR_INDEX = 10001;
    static constexpr int MUSCLE_OXYGEN_SENSOR_INDEX = 10010;
    static constexpr int SENSOR_COUNT = 3;
    // Model code of the playback device.
    static constexpr int PLAYBACK_MODEL = 50;
    // Barometric pressure answered without a device, mmHg.
    static constexpr int DEFAULT_PRESSURE = 760;

    CAcquisitionModule();
    ~CAcquisitionModule();
    CAcquisitionModule(const CAcquisitionModule&) = delete;
    CAcquisitionModule& operator=(const CAcquisitionModule&) = delete;

    // ---- Search and creation ----
    // Searches the hardware and rebuilds the ordered list: 0, or 23 when a
    // device could not be allocated.
    int FindDevices(int sensorMask);
    // Replaces all devices by one simulated device per model code, in order;
    // the playback device (code 50) reports its chosen file in playbackFile.
    // 0, or 23.
    int CreateDummyDevice(const std::vector<int>& codes, wxString& playbackFile);
    // Tests: replaces all devices by the one given (no sync ordering), as a
    // simulated device is added. 0.
    int AdoptDeviceForTesting(std::unique_ptr<CDevice> device);
    // Rebuilds the ordered list from the found devices named ("name:identifier")
    // in the texts: 0, or 7 when none was named.
    int SelectDevices(const wxArrayString& texts);
    // Orders the found devices into the ordered list by their sync cabling.
    void ReorderDevices(bool warn);
    // Takes the sensors off the ordered list, stores the mask, adds the enabled
    // sensors again; 0.
    int RemoveInternalDevices(int sensorMask);
    // The set-up of external device n (0 heart rate, 1 bicycle power, 10
    // muscle oxygen) with its on switch (in and out): 0; 11 when the device's
    // driver is not part of the program, and for every other n (nothing to set up).
    int SetupExternalDevice(int n, bool& enabled);
    void AddExternalSensors();
    // Asks every device whether it is still there; searches again when not. 0.
    int CheckDevices();

    // ---- Settings ----
    int GetDeviceAcquisitionSettings(CAcquisitionSettings& settings);
    void SetDacSettings(std::vector<CDacChannelSettings>& outputSettings);
    void UpdateDacSettings(std::vector<CDacChannelSettings>& outputSettings);
    // 7 without a primary device or when it is simulated.
    int DeviceSetup(CAcquisitionSettings& settings, int framesPerRead);

    // ---- Recording (on the ordered list; enabled devices where stated) ----
    int StartAcquisition(int startOutputs, wxStatusBar* statusBar, int& pressure, int sensorMask);
    // The primary device's read; 7 without one.
    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark, const std::atomic<bool>* runFlag);
    // Each enabled device reads into values + i * count (i counting enabled
    // devices); frames[i] in/out per device (frames must hold one entry per
    // enabled device). The first device's failure is returned at once; later
    // failures are remembered and the last returned after all have been read.
    int ReadDataMultiple(float* values, int count, std::vector<int>& frames, CDeviceMark* mark,
                         const std::atomic<bool>* runFlag);
    // Stops every device, last first, whatever they answer; 7 without a device.
    int Stop();
    int StartDacs(uint32_t mask, bool fire, bool custom);
    int StopDacs(uint32_t mask);
    int RestartSweep(unsigned value);
    int StopSweep();
    int ChangeOutputSetting(const OutputParamChange& change);
    // Hands the output command to every device (each takes its own outputs and bits).
    int ChangeOutputCommand(const CSequenceMessage::Command& command);
    // Empties the list afterwards (except when there is no device).
    int ApplyOutputChanges(OutputParamChangeList& changes);
    int SetOutputLevel(int mask, float level, int option);

    // ---- Forwarders to the primary device ----
    int UpdateFirmware();
    int ReadStimulatorControls();
    int GetPumpSpeed();
    int GetStimulatorCalibration(int value);
    int UpdatePeripheralFirmware();
    int UpdateHostFirmware();
    int ResetWirelessConnection();
    int SetColour(int colour);
    int CalibrateGasAnalyzer();
    // The calibration gas's O2 and CO2 in percent to the primary device; 0
    // without one.
    int CalibrateGasAnalyzer(float o2Percent, float co2Percent);
    int CalibrateSensor();
    // Whether the primary device can calibrate a blood-pressure sensor; false
    // without one.
    bool SupportsBPCalibration() const { return GetPrimaryDeviceFlag(); }
    // The primary device's sensor calibration; 0 without a primary device.
    int CalibrateBPSensor() { return CalibrateSensor(); }
    bool WaitForWarmup();
    int SetPumpState(int state);
    // The user connected a gas analyser's sample line to what a calibration
    // asked for (None: back to the subject); a simulated analyser follows it.
    void NoteSampleLine(EUsbTestConnection connection);
    int SetPumpSpeed(double speed, int mode);
    int TestHardware(int a, int b, int c);
    // Hands a playback file's member to the primary device; 7 without one.
    int LoadPlaybackFile(wxInputStream& stream, const wxString& memberName);
    int GetDeviceReport(wxString& report);
    int SetCalibrationValues(double a, double b, double c, int mode);
    // The primary device's gas calibration; 0 without a primary device.
    int SetGasCalibrationValues(float o2Slope, float o2Offset, float co2Slope, float co2Offset);

    // ---- Queries ----
    int GetPrimaryModel() const { return m_primary_model; }
    int GetDeviceCount() const { return static_cast<int>(m_found_devices.size()); }
    wxString GetPrimaryDeviceName() const;
    int GetDeviceNames(wxString& names, wxString& ids, wxString& firmware) const;
    int GetDeviceInfo(int index, wxString& name, wxString& id, int& value) const;
    int GetDeviceNameSN(int index, wxString& text) const;
    int GetDeviceFileName(int index, wxString& file) const;
    int GetBarometricPressure(bool& valid) const;
    int GetHardwareSetup() const;
    void SetHardwareSetup(int setup);
    uint32_t GetDigitalInputBits();
    int GetSyncProbeFlags() const;
    int GetOstraEnabled() const;
    bool GetPrimaryDeviceFlag() const;
    bool IsHardwareAbsent() const;
    int TakeDeviceMessage(wxString& text);
    bool HasPolledDevices() const { return !m_polled_devices.empty(); }
    int SetPollRate(int milliseconds);
    int PollDevices();
    int GetExternalSensorMask() const { return m_external_sensor_mask; }

    // Hooks kept for callers; they do nothing.
    int OnBlockSetUp() { return 0; }
    bool OnBeforeWorkerStart() { return false; }
    void OnWindowAttached() {}

    // Devices: the primary one (null without), the ordered list and the found
    // list (for the data module, its windows and tests; never across a search).
    CDevice* GetPrimaryDevice() const { return m_primary_device; }
    const std::vector<CDevice*>& GetDevices() const { return m_devices; }
    CDevice* GetFoundDevice(int index) const;
    // Number of enabled devices of the ordered list.
    int GetEnabledDeviceCount() const;

    // Program-wide values published by StartAcquisition and read without a
    // lock: the external-sensor mask (the ANT+ drivers' pre-start set-up) and
    // the primary device's frames per read (added to marks placed at "now").
    static int GetPublishedSensorMask();
    static int GetPublishedFramesPerRead();

    // The factory row of a model code; null when no row lists it (the search
    // ends there).
    static const DeviceFactoryRow* LookUpModel(int model);
    // Whether the program has the driver of a family.
    static bool IsDriverAvailable(EDeviceDriver driver);

private:
    // The driver for a recorder found at a device index, or the simulated
    // device of a model (negative index). Null when the family has no driver
    // in the program; allocation failures throw std::bad_alloc.
    static std::unique_ptr<CDevice> CreateDriver(EDeviceDriver driver, int deviceIndex);
    static std::unique_ptr<CDevice> CreateSimulatedDriver(EDeviceDriver driver, int model);
    // The external sensor of a slot, null while its driver is not part of the program.
    static std::unique_ptr<CDevice> CreateExternalSensor(int deviceIndex);
    void ClearDevices(size_t reserve);
    // One probe pass over the unplaced devices; answers how many got a position.
    int ProbeSyncPass(int firstPosition);

    int m_primary_model = -1;
    std::vector<std::unique_ptr<CDevice>> m_found_devices;
    int m_device_count = 0;
    CDevice* m_primary_device = nullptr;
    std::vector<CDevice*> m_devices;
    std::vector<CDevice*> m_polled_devices;
    // The three ANT+ sensors (heart rate, bike power, muscle oxygen); a slot is
    // empty while its driver is not part of the program.
    std::unique_ptr<CDevice> m_external_sensors[SENSOR_COUNT];
    int m_external_sensor_mask = 0;
};
