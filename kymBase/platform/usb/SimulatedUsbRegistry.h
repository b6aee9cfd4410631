#pragma once
// Which simulated recorders are plugged in, chosen by the environment variable
// VGF_SIMULATED_USB:
//
//   VGF_SIMULATED_USB="kym366:serial=2021B55N123F5;kym366p:firmware=3,clock=manual"
//
// Entries are separated by ';'. Each is a family name, optionally followed by
// ':' and options "key=value" separated by ','. Blanks around names and values
// are ignored. Options:
//   serial=TEXT          the serial text the recorder reports (a family may cut
//                        it to what its identification holds); default: made
//                        up from the entry's position, e.g. "2020B60N001F5"
//   firmware=N           firmware number put into the default serial (default 5)
//   clock=real|manual    real (default): sub-frames follow the wall clock;
//                        manual: time moves only when a test steps it
//   model=N              the model code of a family with several (kym769: 7, 8,
//                        9, 202, 203, 204, 206; kym9xx: 12, 13, 14, 15, 52, 53)
//   inputs=follow|signal|grounded|cable
//                        kym551, kym366p (and kym366): what a hardware test
//                        finds on the inputs (SimulatedTestBench.h); follow
//                        (default) takes what the user confirms to the test's
//                        prompts, the others stay as given
//   polls=N              qvnibp: the "finished?" questions a blood-pressure
//                        calibration takes (default 30, about 3 s)
// The families are those the constructor registers (the README lists them with
// their models). Unknown families and options are skipped with a line in the diagnostic log; at most 16 recorders
// are plugged in. Unset or empty: no simulated recorder, and the transport uses
// libusb.
//
// While the variable keeps its text, discovery sees the same recorders (with
// their state); a new text plugs in a new set.
#include "platform/usb/SimulatedUsbBackend.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr const char* SIMULATED_USB_VARIABLE = "VGF_SIMULATED_USB";

// One entry of the variable.
struct SimulatedRecorderSpec
{
    std::string family;
    std::map<std::string, std::string> options;
    size_t position = 0; // 0-based among the accepted entries
};

class CSimulatedUsbRegistry
{
public:
    // Makes the recorder of one entry; null when its options cannot make one.
    using Factory = std::function<std::shared_ptr<CSimulatedUsbRecorder>(const SimulatedRecorderSpec&)>;

    static constexpr size_t MAX_RECORDERS = 16;
    static constexpr size_t MAX_TEXT = 4096;

    static CSimulatedUsbRegistry& Instance();

    // A later family adds its simulator here (the classic family is built in).
    void RegisterFamily(const std::string& name, Factory factory);
    bool HasFamily(const std::string& name) const;

    // The back end for the variable's current text; null when it is unset or empty.
    std::shared_ptr<CSimulatedUsbBackend> CurrentBackend();
    // The back end for a given text; the same text gives the same back end.
    std::shared_ptr<CSimulatedUsbBackend> BackendFor(const std::string& text);

    // Unplugs the current set: the next look-up plugs in new recorders even
    // for the same text (tests start each case from fresh recorders).
    void ForgetBackend();

    // Splits the text into entries; what cannot be used is described in problems.
    std::vector<SimulatedRecorderSpec> Parse(const std::string& text, std::vector<std::string>* problems) const;

    // The serial made up for an entry without one.
    static std::string DefaultSerial(size_t position, int firmware);

private:
    CSimulatedUsbRegistry();

    mutable std::mutex m_mutex;
    std::map<std::string, Factory> m_families;
    std::string m_text;
    std::shared_ptr<CSimulatedUsbBackend> m_backend;
};
