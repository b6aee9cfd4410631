/*
 * Drives USB output units through the FTDI library so that one 32-bit word appears on their pins.
 * A search lists the attached devices, takes those whose serial holds the model text, opens them
 * and sorts them by number. Each output request runs that search if no unit is on record, updates
 * the remembered word and hands every unit its byte. A write that fails is repaired on the spot or
 * ends in the unit being closed, after which all units are closed and searched for again.
 * m_found_index ties this together: NOT_FOUND is what lets a new search start.
 */
#include "devices/wt1/kymWT1Device.h"

#include "foundation/DiagnosticLog.h"

#include <wx/string.h>

#include <chrono>
#include <thread>

namespace {
constexpr uint32_t LIST_SERIAL_CAPACITY = 64;
constexpr uint32_t BAUD = 115200;
// Bit mask for SetBitMode with one bit per pin; a set bit makes that pin an output.
constexpr uint8_t ALL_OUTPUTS = 0xFF;
constexpr uint8_t ASYNC_BIT_BANG = 1;
constexpr uint32_t FTDI_VENDOR = 0x0403;
constexpr uint32_t FTDI_PRODUCT = 0x6001;
const char* const MODEL_TEXT = "QVWT1";

// Reads the last five characters as a decimal number: "QVWT100012" ends in "00012" and gives 12.
// Five digits reach at most 99999, so UNNUMBERED (100000) sorts behind every real number. A
// shorter serial or any non-digit among the five gives UNNUMBERED.
uint32_t UnitNumber(const std::string& serial)
{
    if (serial.size() < 5)
        return CkymWT1Device::UNNUMBERED;
    uint32_t number = 0;
    for (size_t i = serial.size() - 5; i < serial.size(); ++i)
    {
        if (serial[i] < '0' || serial[i] > '9')
            return CkymWT1Device::UNNUMBERED;
        number = number * 10 + static_cast<uint32_t>(serial[i] - '0');
    }
    return number;
}
} // namespace

CkymWT1Device::CkymWT1Device() : CkymWT1Device(FtdiD2xx()) {}

CkymWT1Device::CkymWT1Device(IFtdiD2xx& library) : m_library(library)
{
    WriteDiagnosticLog(wxT("CkymWT1Device::InitializeDevice() entered\n"));
    FindDeviceIfNeeded();
}

CkymWT1Device::~CkymWT1Device()
{
    Close();
}

std::vector<std::string> CkymWT1Device::GetSortedSerials() const
{
    std::vector<std::string> serials;
    for (const WT1UnitInfo* unit : m_sorted_units)
        serials.push_back(unit->m_serial);
    return serials;
}

// If only the baud rate or bit mode fails, the handle stays in the record, so Close() still
// releases it and WriteValue still tries it.
uint32_t CkymWT1Device::SetUpUnit(WT1UnitInfo& unit)
{
    uint32_t status = m_library.OpenByIndex(unit.m_index, unit.m_handle);
    if (status != 0)
    {
        unit.m_handle = nullptr;
        return status;
    }
    status = m_library.SetBaudRate(unit.m_handle, BAUD);
    if (status == 0)
        status = m_library.SetBitMode(unit.m_handle, ALL_OUTPUTS, ASYNC_BIT_BANG);
    return status;
}

int CkymWT1Device::FindDeviceIfNeeded()
{
    WriteDiagnosticLog(wxT("CkymWT1Device::FindDeviceIfNeeded\n"));
    // Tested before the attempt counter, so an absent library uses up no searches.
    if (!m_library.IsPresent())
        return ERR_NO_DEVICE;
    if (m_found_index != NOT_FOUND)
        return 0;
    // Ten searches in a row found nothing: the units stay unreachable, and the
    // request says so rather than claiming the outputs were set.
    if (m_search_attempts >= MAX_SEARCHES)
        return ERR_NO_DEVICE;
    // Counted before anything can fail and set back to 0 as soon as a unit is taken. Close() does
    // not reset it, so ten fruitless searches in a row end the searching for this object.
    ++m_search_attempts;
    m_found_index = NOT_FOUND;
    m_unit_count = 0;
    m_sorted_units.clear();

    uint32_t count = 0;
    if (m_library.CountDevices(count) != 0 || count == 0)
        return ERR_NO_DEVICE;

    uint32_t status = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        char text[LIST_SERIAL_CAPACITY];
        status = m_library.SerialByIndex(i, text, sizeof text);
        if (status != 0)
        {
            status = m_library.SetVidPid(FTDI_VENDOR, FTDI_PRODUCT);
            if (status == 0)
                status = m_library.SerialByIndex(i, text, sizeof text);
            continue;
        }
        const std::string serial(text);
        if (serial.find(MODEL_TEXT) == std::string::npos)
            continue; // other FTDI equipment of the computer
        if (m_unit_count >= MAX_UNITS)
        {
            WriteDiagnosticLog(wxString::Format("CkymWT1Device: unit %s left alone, %d units are in use\n",
                                                wxString::FromUTF8(serial), MAX_UNITS));
            continue;
        }
        WT1UnitInfo& unit = m_units[static_cast<size_t>(m_unit_count)];
        unit.m_index = i;
        unit.m_serial = serial;
        unit.m_number = UnitNumber(serial);
        ++m_unit_count;
        // Ends up as the list index of the last unit taken, but is only ever compared with
        // NOT_FOUND.
        m_found_index = static_cast<int>(i);
        m_search_attempts = 0;
    }

    // A unit that cannot be opened keeps a null handle yet stays in the sorted list, so the units
    // after it keep their place in the output word.
    for (int u = 0; u < m_unit_count; ++u)
    {
        status = SetUpUnit(m_units[static_cast<size_t>(u)]);
        if (status == 0)
            m_search_attempts = 0;
    }

    // The pointers lead into the fixed array m_units, so they stay valid as long as the object;
    // only a new search changes which units they stand for.
    for (int u = 0; u < m_unit_count; ++u)
        m_sorted_units.push_back(&m_units[static_cast<size_t>(u)]);
    // Neighbours exchanged: equal numbers keep record order.
    for (size_t pass = 0; pass + 1 < m_sorted_units.size(); ++pass)
        for (size_t j = 0; j + 1 < m_sorted_units.size() - pass; ++j)
            if (m_sorted_units[j]->m_number > m_sorted_units[j + 1]->m_number)
                std::swap(m_sorted_units[j], m_sorted_units[j + 1]);
    // Only other FTDI equipment is attached: no output can be set.
    if (m_unit_count == 0)
        return ERR_NO_DEVICE;
    return static_cast<int>(status);
}

// The result steers the caller: -1 makes it search anew, while 5 leaves the unit open for the next
// request. A write that succeeds with no byte taken gives 5 without any recovery.
int CkymWT1Device::WriteValue(WT1UnitInfo& unit)
{
    uint32_t written = 0;
    const uint32_t status = unit.m_handle ? m_library.Write(unit.m_handle, &unit.m_out_byte, 1, written)
                                          : IFtdiD2xx::STATUS_IO_ERROR;
    WriteDiagnosticLog(wxString::Format("CkymWT1Device::WriteValue %d Status = %d\n", unit.m_out_byte, status));
    // A write that reports success but took no byte did not set the pins.
    bool done = status == 0 && written == 1;
    if (status != 0)
    {
        if (!unit.m_handle)
            return -1; // never opened or given up before: nothing to recover
        // Step 1 runs only if step 0 failed, and either one succeeding is enough to go on. With
        // both failed, the handle is closed and set to null so that no later call uses it.
        if (m_library.Recover(unit.m_handle, 0) != 0 && m_library.Recover(unit.m_handle, 1) != 0)
        {
            m_library.Recover(unit.m_handle, 2);
            m_library.Close(unit.m_handle);
            unit.m_handle = nullptr;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Speed and pin mode are set again before the byte is repeated, just as in SetUpUnit; the
        // two places must agree.
        if (m_library.SetBaudRate(unit.m_handle, BAUD) == 0 &&
            m_library.SetBitMode(unit.m_handle, ALL_OUTPUTS, ASYNC_BIT_BANG) == 0)
            done = m_library.Write(unit.m_handle, &unit.m_out_byte, 1, written) == 0 && written == 1;
    }
    return done ? 0 : 5;
}

int CkymWT1Device::SetDigitalOutputs(uint32_t set, uint32_t clear)
{
    if (FindDeviceIfNeeded() != 0)
        return ERR_NO_DEVICE;
    // A bit in both masks ends up cleared: with word 0x01, set 0x06 and clear 0x02 the result is
    // 0x05. The word is remembered even if a write then fails, so the next request sends it again
    // in full.
    m_output_bits = (m_output_bits | set) & ~clear;
    bool all_written = true;
    bool given_up = false;
    for (size_t u = 0; u < m_sorted_units.size(); ++u)
    {
        // The cast keeps the low eight bits after the shift: word 0x0A05 gives 0x05 to the first
        // unit and 0x0A to the second.
        m_sorted_units[u]->m_out_byte = static_cast<uint8_t>(m_output_bits >> (8 * u));
        const int result = WriteValue(*m_sorted_units[u]);
        all_written = all_written && result == 0;
        given_up = given_up || result == -1;
    }
    // A unit that is gone, at any position: find and open the units anew, so
    // that the next request reaches those that are still there.
    if (given_up)
    {
        Close();
        FindDeviceIfNeeded();
    }
    return all_written ? 0 : ERR_COMMUNICATING;
}

// Goes on after a failed close so that every unit gets its turn. The unit count, sorted list and
// output word stay as they were; the next search rebuilds the first two.
int CkymWT1Device::Close()
{
    int result = 0;
    for (WT1UnitInfo& unit : m_units)
    {
        if (!unit.m_handle)
            continue;
        const uint32_t status = m_library.Close(unit.m_handle);
        if (status != 0)
        {
            WriteDiagnosticLog(wxString::Format("CkymWT1Device::Close %s Status = %d\n", wxString::FromUTF8(unit.m_serial), status));
            if (result == 0)
                result = static_cast<int>(status);
        }
        // A handle the library refused to close is not offered to it again.
        unit.m_handle = nullptr;
    }
    m_found_index = NOT_FOUND;
    return result;
}
