/*
 * Sets up a two-channel recorder, pulse and oxygen saturation, on top of the sampling cycle of
 * COjuFamilyDevice. InitializeDevice() opens the device, builds fixed channel tables and reads the
 * identification; no offsets are measured. Requests to change outputs succeed without sending
 * anything.
 */
#include "devices/oju966/PO2Device.h"

#include <wx/intl.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"

CPO2Device::CPO2Device(int deviceIndex) : COjuFamilyDevice(deviceIndex)
{
    InitializeDevice();
}

CPO2Device::CPO2Device(int deviceIndex, int model) : COjuFamilyDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        // The model argument is ignored here, because the code comes from the opened device.
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    m_model = model == MODEL_PO2 ? model : -1;
}

void CPO2Device::CommonInitialization(int model)
{
    m_sync_family = 0;
    if (model != MODEL_PO2)
        return;

    SetDeviceName(wxS("PO2-366"));
    m_max_rate = 1000.0f;
    m_max_rate_is_aggregate = false;
    m_single_base_rate = 1000.0f;
    m_min_hw_rate = 400.0f;
    m_num_digital_inputs = 0;
    m_num_digital_outputs = 0;
    m_bytes_per_sample = 2;
    m_analog_channels.assign(2, CAnalogInChannel());
    CAnalogInChannel& pulse = m_analog_channels[0];
    pulse.SetModeCount(1, 0);
    // With no measurement to draw on, the value at raw count 0 is fixed at -10.0.
    ChannelModeInfo pulseInfo{10.0f, -10.0f, 10.0, 65535.0, -10.0, 0.0, 1, wxString(), wxString(), 0};
    pulse.AddMode(pulseInfo, _("Volts"), _("Pulse"), -1, -1, 0, 0);
    pulse.SetMode(0);
    // The recorder sends the saturation as a percentage: word 97 is 97 %.
    CAnalogInChannel& saturation = m_analog_channels[1];
    saturation.SetModeCount(1, 0);
    // The two equal figures of 100.0 and the zero offset keep word and percentage the same;
    // changing one alone would rescale the reading.
    ChannelModeInfo saturationInfo{101.0f, 0.0f, 100.0, 100.0, 0.0, 0.0, 1, wxString(), wxString(), 0};
    saturation.AddMode(saturationInfo, wxS("% ") + _("SpO2"), _("SpO2"), -1, -1, 0, 0);
    saturation.SetMode(0);
    m_din_channels.clear();
    m_output_channels.clear();
}

int CPO2Device::InitializeDevice()
{
    Log(wxS("CPO2Device::InitializeDevice() entered\n"));
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    if (m_model != MODEL_PO2)
        return RefuseModel();
    CommonInitialization(m_model);
    wxMilliSleep(10);
    if (!Identify())
        return AbandonIdentification();
    // Closed after a successful identification, so Stop() skips its requests unless the device has
    // been opened again.
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

int CPO2Device::StopOutputs()
{
    return vgf::RESULT_OK; // nothing to switch off
}

int CPO2Device::SetDigitalOutputs(int)
{
    return vgf::RESULT_OK;
}
