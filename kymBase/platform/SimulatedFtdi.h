#pragma once
// Simulated FTDI devices behind the D2XX interface, chosen by the environment
// variable VGF_SIMULATED_FTDI:
//
//   VGF_SIMULATED_FTDI="wt1;wt1:serial=QVWT100007;ftdi"
//
// Entries are separated by ';', each a kind optionally followed by ':' and
// "serial=TEXT": `wt1` is a digital-output unit (default serial "QVWT1" and
// its position among the wt1 entries as five digits, "QVWT100001"), `ftdi`
// other FTDI equipment (default "FTSIM" and five digits); `erg` is the ERG
// stimulator board, which its own link makes (devices/erg/SimulatedERGBoard.h). While the variable
// names any, the program uses these devices in place of the D2XX library. A
// unit puts every byte written to it on its eight pins and says so in the
// diagnostic log.
#include "platform/FtdiD2xx.h"

#include <string>
#include <vector>

constexpr const char* SIMULATED_FTDI_VARIABLE = "VGF_SIMULATED_FTDI";

// One entry of the variable's text: its kind and what follows the ':'.
struct SimulatedFtdiEntry
{
    std::string kind;
    std::string option;
};
std::vector<SimulatedFtdiEntry> SplitSimulatedFtdiEntries(const std::string& text);
// The variable's text, trimmed (empty when unset).
std::string SimulatedFtdiText();

class CSimulatedFtdi : public IFtdiD2xx
{
public:
    struct Unit
    {
        std::string serial;
        bool attached = true;
        bool open = false;
        uint32_t baud = 0;
        uint8_t mask = 0;
        uint8_t mode = 0;
        uint8_t pins = 0;
        std::vector<uint8_t> written; // every byte put on the pins
        int failing_writes = 0;       // the next writes that fail with an I/O error
        int failing_recoveries = 0;   // the next recovery calls that fail
        uint32_t reported_written = 1; // what a successful one-byte write reports
        int opens = 0;
    };

    // The devices of the variable's text; null when it names none. The same
    // text keeps the same devices.
    static CSimulatedFtdi* FromEnvironment();
    // The devices of one text (the variable's grammar); unknown kinds are skipped.
    explicit CSimulatedFtdi(const std::string& text = std::string());

    // Test hooks.
    Unit& AddUnit(const std::string& serial);
    std::vector<Unit>& Units() { return m_units; }
    bool m_present = true;
    bool m_count_fails = false;
    bool m_serial_fails_once = false; // the first serial read fails once per device
    int m_vid_pid_calls = 0;
    int m_count_calls = 0;

    bool IsPresent() const override { return m_present; }
    uint32_t CountDevices(uint32_t& count) override;
    uint32_t SerialByIndex(uint32_t index, char* buffer, size_t capacity) override;
    uint32_t SetVidPid(uint32_t vendor, uint32_t product) override;
    uint32_t OpenByIndex(uint32_t index, Handle& handle) override;
    uint32_t SetBaudRate(Handle handle, uint32_t baud) override;
    uint32_t SetBitMode(Handle handle, uint8_t mask, uint8_t mode) override;
    uint32_t Write(Handle handle, const void* data, uint32_t size, uint32_t& written) override;
    uint32_t Recover(Handle handle, int which) override;
    uint32_t Close(Handle handle) override;

private:
    // An open, attached unit of the handle, else null.
    Unit* Opened(Handle handle);
    // The attached units in list order (the library lists only those).
    std::vector<size_t> Listed() const;

    std::vector<Unit> m_units;
    std::vector<bool> m_serial_failed;
};
