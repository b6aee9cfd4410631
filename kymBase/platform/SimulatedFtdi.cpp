#include "platform/SimulatedFtdi.h"

#include "foundation/DiagnosticLog.h"

#include <wx/string.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {
std::string Trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Numbered(const char* prefix, int number)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%05d", prefix, number);
    return text;
}

// A handle is the unit's position plus one, so that 0 is never a unit.
IFtdiD2xx::Handle HandleOf(size_t position) { return reinterpret_cast<IFtdiD2xx::Handle>(position + 1); }
} // namespace

CSimulatedFtdi* CSimulatedFtdi::FromEnvironment()
{
    static std::string text;
    static std::unique_ptr<CSimulatedFtdi> devices;
    const std::string now = SimulatedFtdiText();
    if (now.empty())
        return nullptr;
    if (!devices || now != text)
    {
        text = now;
        devices = std::make_unique<CSimulatedFtdi>(now);
    }
    return devices.get();
}

std::vector<SimulatedFtdiEntry> SplitSimulatedFtdiEntries(const std::string& text)
{
    std::vector<SimulatedFtdiEntry> entries;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string entry = Trimmed(text.substr(start, end - start));
        start = end + 1;
        if (entry.empty())
            continue;
        const size_t colon = entry.find(':');
        entries.push_back({Trimmed(entry.substr(0, colon)),
                           colon == std::string::npos ? std::string() : Trimmed(entry.substr(colon + 1))});
    }
    return entries;
}

std::string SimulatedFtdiText()
{
    const char* value = std::getenv(SIMULATED_FTDI_VARIABLE);
    return value ? Trimmed(value) : std::string();
}

CSimulatedFtdi::CSimulatedFtdi(const std::string& text)
{
    int units = 0, others = 0;
    for (const SimulatedFtdiEntry& entry : SplitSimulatedFtdiEntries(text))
    {
        if (entry.kind == "erg")
            continue;  // the ERG stimulator board: its link makes it (CSimulatedERGBoard)
        std::string serial;
        if (entry.option.rfind("serial=", 0) == 0)
            serial = Trimmed(entry.option.substr(7));
        else if (!entry.option.empty())
            WriteDiagnosticLog(wxString::Format("%s: unknown option %s\n", SIMULATED_FTDI_VARIABLE, wxString::FromUTF8(entry.option)));
        if (entry.kind == "wt1")
            AddUnit(serial.empty() ? Numbered("QVWT1", ++units) : serial);
        else if (entry.kind == "ftdi")
            AddUnit(serial.empty() ? Numbered("FTSIM", ++others) : serial);
        else
            WriteDiagnosticLog(wxString::Format("%s: unknown kind %s\n", SIMULATED_FTDI_VARIABLE, wxString::FromUTF8(entry.kind)));
    }
}

CSimulatedFtdi::Unit& CSimulatedFtdi::AddUnit(const std::string& serial)
{
    m_units.emplace_back();
    m_units.back().serial = serial;
    return m_units.back();
}

std::vector<size_t> CSimulatedFtdi::Listed() const
{
    std::vector<size_t> listed;
    for (size_t i = 0; i < m_units.size(); ++i)
        if (m_units[i].attached)
            listed.push_back(i);
    return listed;
}

CSimulatedFtdi::Unit* CSimulatedFtdi::Opened(Handle handle)
{
    const size_t position = reinterpret_cast<uintptr_t>(handle);
    if (position == 0 || position > m_units.size())
        return nullptr;
    Unit& unit = m_units[position - 1];
    return unit.open && unit.attached ? &unit : nullptr;
}

uint32_t CSimulatedFtdi::CountDevices(uint32_t& count)
{
    ++m_count_calls;
    count = 0;
    if (m_count_fails)
        return STATUS_IO_ERROR;
    count = static_cast<uint32_t>(Listed().size());
    return 0;
}

uint32_t CSimulatedFtdi::SerialByIndex(uint32_t index, char* buffer, size_t capacity)
{
    if (capacity == 0)
        return STATUS_NOT_SUPPORTED;
    buffer[0] = '\0';
    const std::vector<size_t> listed = Listed();
    if (index >= listed.size())
        return STATUS_DEVICE_NOT_FOUND;
    m_serial_failed.resize(m_units.size(), false);
    if (m_serial_fails_once && !m_serial_failed[listed[index]])
    {
        m_serial_failed[listed[index]] = true;
        return STATUS_IO_ERROR;
    }
    const std::string& serial = m_units[listed[index]].serial;
    const size_t length = std::min(serial.size(), capacity - 1);
    std::memcpy(buffer, serial.data(), length);
    buffer[length] = '\0';
    return 0;
}

uint32_t CSimulatedFtdi::SetVidPid(uint32_t, uint32_t)
{
    ++m_vid_pid_calls;
    return 0;
}

uint32_t CSimulatedFtdi::OpenByIndex(uint32_t index, Handle& handle)
{
    handle = nullptr;
    const std::vector<size_t> listed = Listed();
    if (index >= listed.size() || m_units[listed[index]].open)
        return STATUS_DEVICE_NOT_FOUND;
    Unit& unit = m_units[listed[index]];
    unit.open = true;
    ++unit.opens;
    handle = HandleOf(listed[index]);
    return 0;
}

uint32_t CSimulatedFtdi::SetBaudRate(Handle handle, uint32_t baud)
{
    Unit* unit = Opened(handle);
    if (!unit)
        return STATUS_IO_ERROR;
    unit->baud = baud;
    return 0;
}

uint32_t CSimulatedFtdi::SetBitMode(Handle handle, uint8_t mask, uint8_t mode)
{
    Unit* unit = Opened(handle);
    if (!unit)
        return STATUS_IO_ERROR;
    unit->mask = mask;
    unit->mode = mode;
    return 0;
}

uint32_t CSimulatedFtdi::Write(Handle handle, const void* data, uint32_t size, uint32_t& written)
{
    written = 0;
    Unit* unit = Opened(handle);
    if (!unit)
        return STATUS_IO_ERROR;
    if (unit->failing_writes > 0)
    {
        --unit->failing_writes;
        return STATUS_IO_ERROR;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const uint32_t taken = std::min(size, unit->reported_written);
    for (uint32_t i = 0; i < taken; ++i)
    {
        unit->written.push_back(bytes[i]);
        // Asynchronous bit-bang drives only the pins set as outputs.
        if (unit->mode == 1)
            unit->pins = static_cast<uint8_t>((unit->pins & ~unit->mask) | (bytes[i] & unit->mask));
    }
    WriteDiagnosticLog(wxString::Format("Simulated FTDI unit %s: pins 0x%02X\n", wxString::FromUTF8(unit->serial), unit->pins));
    written = std::min(unit->reported_written, size);
    return 0;
}

uint32_t CSimulatedFtdi::Recover(Handle handle, int which)
{
    Unit* unit = Opened(handle);
    if (!unit || which < 0 || which > 2)
        return STATUS_IO_ERROR;
    if (unit->failing_recoveries > 0)
    {
        --unit->failing_recoveries;
        return STATUS_IO_ERROR;
    }
    return 0;
}

uint32_t CSimulatedFtdi::Close(Handle handle)
{
    const size_t position = reinterpret_cast<uintptr_t>(handle);
    if (position == 0 || position > m_units.size() || !m_units[position - 1].open)
        return STATUS_IO_ERROR;
    // Even a unit pulled out is let go of by its handle.
    m_units[position - 1].open = false;
    return m_units[position - 1].attached ? 0 : STATUS_IO_ERROR;
}
