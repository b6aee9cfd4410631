/*
 * Opens and identifies a recorder and carries single vendor requests and output commands to it.
 * OpenAndIdentify learns what differs between families from the ModelChannels and BuildTables
 * overrides. Digital outputs end in Request, which overwrites the reply of the request before it.
 */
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
        return RefuseModel();
    BuildTables(m_model);
    if (stopFirst)
        Stop();
    wxMilliSleep(10);
    std::array<uint8_t, CClassicProtocol::IDENTIFY_LENGTH> block{};
    // Read directly and not through Request, because the information block has its own length and
    // m_reply_length may still be 0 here.
    if (!m_usb.UsbVendorCmdRead(0, IDENTIFY_VALUE, 0, CClassicProtocol::IDENTIFY_LENGTH, block.data()))
        return AbandonIdentification();
    const ClassicIdentification id = CClassicProtocol::ParseIdentification(block.data(), block.size(), false);
    SetSerial(id.serial);
    m_firmware_version = id.firmware;
    return vgf::RESULT_OK;
}

int CTenVoltRecorderDevice::SendDigitalOutputs(int bits, uint8_t request)
{
    return SendDigitalOutputsWith(bits, 0xFF, m_digital_output_state,
                                  [this, request](uint16_t state) { return Request(request, state, 0); });
}

int CTenVoltRecorderDevice::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    // The digital part is applied whatever the steps returned; the caller gets the result of the
    // steps.
    const int stepped = StepOutputs(command, MAX_OUTPUTS);
    CClassicProtocol::ApplyDigitalOutputCommand(*this, command, m_first_digital_output, m_digital_output_state);
    return stepped;
}
