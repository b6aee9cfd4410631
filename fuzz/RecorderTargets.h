#pragma once
// Shared by the targets of the recorders' replies and data streams: a recorder
// on the USB transport whose answers to vendor requests and whose bulk data are
// the input (the peer's bytes), driven through the program's own road:
// discovery, the driver's identification, the set-up of a recording with some
// inputs on, the start, reads of the frames the stream brings, the stop.
//
// Input: byte 0 chooses the product among the family's, byte 1 the analog
// inputs that record (bit k: input k), byte 2 the rate (an index into the
// standard rates), bytes 3 and 4 the length of the replies (little-endian);
// then the replies (each vendor read takes the next bytes), then the stream.
#include "devices/mu5/kymMU5Device.h"
#include "platform/usb/UsbBackend.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vgf::fuzz
{
// What a session chooses besides the recorder's bytes.
struct CRecorderChoice
{
    uint8_t inputs = 1;
    uint8_t speed = 0;
};

// One recording session against the back end in place: discovery, set-up,
// start, reads until `delivered` says the stream has come (it is asked between
// short waits, at most a few seconds), reads of what came, stop.
void RunRecorderSession(const std::shared_ptr<CUsbBackend>& backend, CRecorderChoice choice,
                        const std::function<bool()>& delivered);

// A recorder of product `productId` made of bytes: vendor reads take the
// replies in order, bulk reads the stream; writes succeed.
std::shared_ptr<CUsbBackend> InputBackend(uint16_t productId, const std::string& replies, const std::string& stream);

// The recorder families, each one target: the target's name and the simulated
// recorders (as VGF_SIMULATED_USB names them) whose products byte 0 chooses.
struct CRecorderFamily
{
    std::string target;
    std::vector<std::string> simulated;
};
const std::vector<CRecorderFamily>& RecorderFamilies();
// The product ids of the simulated recorders, in order.
std::vector<uint16_t> ProductIdsOf(const std::vector<std::string>& simulated);

// The target of the family named `target`.
int RecorderTarget(const std::string& target, const uint8_t* data, size_t size);

// The input of a session in the layout above (for the seeds, which are recorded
// from the simulated recorders).
std::string RecorderInput(size_t productIndex, CRecorderChoice choice, const std::string& replies,
                          const std::string& stream);
// The stimulator recorders' host: no waits (the drivers' waits are a real
// recorder's time), no key held, every question given one answer, nothing shown.
class CQuietMu5Host : public IMu5Host
{
public:
    explicit CQuietMu5Host(EAnswer answer) : m_answer(answer) {}
    bool IsKeyHeld(EKey) override { return false; }
    void Wait(int) override {}
    void ProgressOpen(const wxString&, const wxString&, int, bool) override {}
    bool ProgressUpdate(int, const wxString&) override { return true; }
    void ProgressClose() override {}
    EAnswer AskYesNoCancel(const wxString&, const wxString&) override { return m_answer; }
    void ShowMessage(const wxString&, const wxString&) override {}
    void LogMessage(const wxString&) override {}

private:
    EAnswer m_answer;
};
} // namespace vgf::fuzz
