/*
 * Provides the basic behaviour of a module on a numbered port of a USB host: its name, its
 * description and its stop command. Optional operations answer with fixed results, and
 * StopModule() is the one method here that talks to the host.
 */
#include "devices/ostra/OstraDev.h"

#include <array>

#include "acquisition/USB.h"
#include "foundation/ResultCodes.h"

COstraDev::COstraDev(int typeCode, int port, CUSB* host)
    : m_type_code(typeCode), m_port(port), m_host(host), m_name(NameOfType(typeCode))
{
}

COstraDev::~COstraDev() = default;

void COstraDev::SetBarometricPressure(int mmHg)
{
    m_barometric_flag = 1;
    m_barometric_pressure = mmHg;
}

wxString COstraDev::NameOfType(int typeCode)
{
    // Codes outside the listed ranges fall through to the general name: 106 gives Gas-106, but 107
    // gives Module-107.
    if ((typeCode >= 105 && typeCode <= 106) || (typeCode >= 124 && typeCode <= 127))
        return wxString::Format(wxS("Gas-%d"), typeCode);
    if (typeCode == 123)
        return wxS("PPG");
    if (typeCode >= 111 && typeCode <= 122)
        return wxString::Format(wxS("NIVO-%d"), typeCode);
    return wxString::Format(wxS("Module-%d"), typeCode);
}

void COstraDev::AppendDeviceInfo(wxString& text, bool plain) const
{
    // Ports count from 0 inside and from 1 in the text, so port 0 with type 125 reads "Port 1:
    // Gas-125 (type 125)".
    const wxString line = wxString::Format(wxS("Port %d: %s (type %d)"), m_port + 1, m_name, m_type_code);
    text += plain ? line + wxS("\n") : line + wxS("<br>");
}

int COstraDev::SetPumpSpeed(double, uint8_t)
{
    return -1;
}

int COstraDev::SetPumpState(int)
{
    return vgf::ERR_FUNCTION_NOT_SUPPORTED;
}

int COstraDev::HardwareCalibration(double, double)
{
    return vgf::ERR_FUNCTION_NOT_SUPPORTED;
}

int COstraDev::ConfigureChannels(std::vector<CAnalogInChannel>&, std::vector<CDacChannel>&)
{
    return vgf::RESULT_OK;
}

int COstraDev::PreStartSetup(int, int, std::vector<CAnalogInChannel>&, std::vector<CDacChannel>&, uint32_t, uint32_t)
{
    return vgf::RESULT_OK;
}

int COstraDev::StopModule()
{
    if (!m_host)
        return vgf::ERR_DEVICE_NOT_OPENED;
    // Sized to the 8 bytes requested below. The content is dropped; success of the transfer alone
    // decides the result.
    std::array<uint8_t, 8> reply{};
    return m_host->UsbVendorCmdRead(REQ_MODULE_COMMAND, COMMAND_STOP, static_cast<uint16_t>(m_port), 8,
                                    reply.data())
               ? vgf::RESULT_OK
               : vgf::ERR_SENDING_COMMAND;
}
