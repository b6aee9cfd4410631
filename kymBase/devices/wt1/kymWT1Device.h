#pragma once
// Up to four small FTDI-based USB output units, eight pins each, that together
// make one 32-bit digital output word (bits 8u..8u+7 for the unit at position
// u in ascending order of unit number). Not an acquisition device: the data
// module owns one, forwards the macros' digital-output steps to it and closes
// it when a recording stops. GUI thread only.
#include "platform/FtdiD2xx.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct WT1UnitInfo
{
    uint32_t m_index = 0; // in the library's device list at the search
    IFtdiD2xx::Handle m_handle = nullptr;
    std::string m_serial;
    uint8_t m_out_byte = 0;
    uint32_t m_number = 0;
};

class CkymWT1Device
{
public:
    static constexpr int MAX_UNITS = 4;
    static constexpr int NOT_FOUND = 10000;
    static constexpr int MAX_SEARCHES = 10;
    // Numbers of serials whose last five characters are not digits: after every numbered unit.
    static constexpr uint32_t UNNUMBERED = 100000;

    // Results of SetDigitalOutputs besides 0.
    static constexpr int ERR_NO_DEVICE = 7;
    static constexpr int ERR_COMMUNICATING = 17;

    // The process's library (simulated units when VGF_SIMULATED_FTDI names any).
    CkymWT1Device();
    explicit CkymWT1Device(IFtdiD2xx& library);
    virtual ~CkymWT1Device();
    CkymWT1Device(const CkymWT1Device&) = delete;
    CkymWT1Device& operator=(const CkymWT1Device&) = delete;

    // 0 when nothing had to be done or the units taken were set up; 7 when the
    // library is absent, no device is attached, or the searches are used up;
    // otherwise the status of the last library call.
    int FindDeviceIfNeeded();
    // 0; 7 when no unit could be found; 17 when a unit's byte was not written.
    int SetDigitalOutputs(uint32_t set, uint32_t clear);
    // Closes every open unit; the next request searches again. 0, or the
    // status of the first close that failed.
    int Close();

    uint32_t GetOutputBits() const { return m_output_bits; }
    int GetUnitCount() const { return m_unit_count; }
    // Serial numbers of the taken units in output order.
    std::vector<std::string> GetSortedSerials() const;

private:
    // 0 written, 5 not written, -1 the unit was given up and closed.
    int WriteValue(WT1UnitInfo& unit);
    // Opens one taken unit and sets it to bit-bang on all eight pins.
    uint32_t SetUpUnit(WT1UnitInfo& unit);

    IFtdiD2xx& m_library;
    int m_found_index = NOT_FOUND;
    int m_unit_count = 0;
    int m_search_attempts = 0;
    uint32_t m_output_bits = 0;
    std::array<WT1UnitInfo, MAX_UNITS> m_units;
    std::vector<WT1UnitInfo*> m_sorted_units;
};
