#include "devices/kym769/TenVoltRecorderDevice.h"

#include <wx/intl.h>
#include <wx/utils.h>

bool CTenVoltRecorderDevice::Request(uint8_t code, uint16_t value, uint16_t index)
{
    m_reply.fill(0);
    return m_usb.UsbVendorCmdRead(code, value, index, m_reply_length, m_reply.data());
}

int CTenVoltRecorderDevice::OpenAndIdentify(const wxString& className, bool stopFirst)
{
    Log(className + wxS("::InitializeDevice() entered\n"));
    m_usb.CloseUsbDev();
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    if (ModelChannels(m_model) == 0)
    {
        m_model = -1;
        SetDeviceName(_("None"));
        m_usb.CloseUsbDev();
        return vgf::ERR_NO_DEVICE;
    }
    BuildTables(m_model);
    if (stopFirst)
        Stop();
    wxMilliSleep(10);
    std::array<uint8_t, CClassicProtocol::IDENTIFY_LENGTH> block{};
    if (!m_usb.UsbVendorCmdRead(0, IDENTIFY_VALUE, 0, CClassicProtocol::IDENTIFY_LENGTH, block.data()))
    {
        Stop();
        wxMilliSleep(2);
        m_usb.CloseUsbDev();
        wxMilliSleep(2);
        m_model = -1;
        return vgf::ERR_RESTART_HARDWARE;
    }
    const ClassicIdentification id = CClassicProtocol::ParseIdentification(block.data(), block.size(), false);
    SetSerial(id.serial);
    m_firmware_version = id.firmware;
    return vgf::RESULT_OK;
}

int CTenVoltRecorderDevice::SendDigitalOutputs(int bits, uint8_t request)
{
    if (!m_usb.IsOpen())
        return vgf::ERR_DEVICE_NOT_OPENED;
    m_digital_output_state = static_cast<uint16_t>(bits & 0xFF);
    return Request(request, m_digital_output_state, 0) ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
}

int CTenVoltRecorderDevice::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    uint32_t fire = 0;
    uint32_t stop = 0;
    for (size_t i = 0; i < m_output_channels.size() && i < MAX_OUTPUTS; ++i)
    {
        const int g = m_first_output + static_cast<int>(i);
        if (g < 0 || g >= CSequenceMessage::PARAMETER_COUNT)
            continue;
        const int32_t step = command.parameters[static_cast<size_t>(g)];
        if (step == 0)
            continue;
        const int r = m_output_channels[i].StepParameters(static_cast<uint32_t>(step));
        if (r > 0)
            fire |= 1u << i;
        else if (r < 0)
            stop |= 1u << i;
    }
    if (fire != 0)
        StartDacs(fire, true, false);
    if (stop != 0)
        StopDacs(stop);
    uint16_t state = 0;
    if (CClassicProtocol::DigitalOutputState(static_cast<uint32_t>(command.outputValue),
                                             static_cast<uint32_t>(command.keptBits), m_first_digital_output,
                                             m_digital_output_state, state))
        SetDigitalOutputs(state);
    return vgf::RESULT_OK;
}
