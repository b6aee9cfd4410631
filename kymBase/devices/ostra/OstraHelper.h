#pragma once
// Finds and makes the plug-in sensor modules on a host recorder's ports, and
// holds the program-wide flag that a wireless ECG module raises when it
// configures its channels (read by the stimulator recorders at identification
// and set-up; nothing clears it).
//
// Simulated hosts let the user pick simulated modules per port through a
// chooser the application installs (a dialog); without one no module is made.
#include <atomic>
#include <vector>

#include <wx/string.h>

class COstraDev;
class CUSB;

// What the application offers to choose simulated modules: the type code for
// each of `ports` ports (0 = empty port). False when the user cancelled.
class IOstraModuleChooser
{
public:
    virtual ~IOstraModuleChooser() = default;
    virtual bool ChooseModules(int ports, std::vector<int>& typeCodes) = 0;
};

class COstraHelper
{
public:
    static constexpr uint8_t REQ_MODULE_CODES = 101;
    static constexpr int MAX_PORTS = 4;

    // The module type codes a chooser may offer (0 first: no module).
    static const std::vector<int>& KnownTypeCodes();

    // Deletes the modules in the list; 7 without a transport; otherwise asks the
    // host for its module codes (request 101, 8 bytes), makes the module of the
    // code in byte 2 p for each port p (none for 0) and reports the gas-module
    // kind (1 for 105, 106, 124, 125; 2 for 126, 127) and the PPG flag (123). 0,
    // or 9 when the host does not answer (the list stays empty then).
    static int DetectDevices(std::vector<COstraDev*>& modules, CUSB* host, int ports, int& gasKind,
                             bool& ppgFlag);
    // Makes the modules the user chooses for a simulated host's ports. flag: the
    // modules are made without a host transport when false.
    static void CreateDummyDevice(std::vector<COstraDev*>& modules, int ports, bool flag);
    // Deletes every module of the list and empties it.
    static void DeleteModules(std::vector<COstraDev*>& modules);
    // The pump speed of the first gas module of the list; -1 when none.
    static int GetPumpSpeed(const std::vector<COstraDev*>& modules);
    // An HTML list of the modules (names escaped); empty when there is none.
    static wxString GetDeviceListHtml(const std::vector<COstraDev*>& modules);
    // The gas kind and PPG flag of a type code.
    static int GasKindOf(int typeCode);
    static bool IsPpg(int typeCode) { return typeCode == 123; }

    static void SetChooser(IOstraModuleChooser* chooser);
    static IOstraModuleChooser* GetChooser();

    // The wireless ECG module flag.
    static bool IsWirelessEcgFlagSet();
    static void SetWirelessEcgFlag();
    // For tests only: the flag as it was at start.
    static void ClearWirelessEcgFlagForTesting();

private:
    static std::atomic<bool> s_wireless_ecg;
    static std::atomic<IOstraModuleChooser*> s_chooser;
};
