/*
 * Runs the sampling cycle for its derived recorders. StartAcquisition() turns the enabled channels
 * and the rate into two request words, sends them, lists the channels of a scan and starts the USB
 * transport; ReadData() then takes scans by that list. The two words are kept so that
 * RestartSweep() can send them again, which means a start must come first. Derived classes decide
 * whether a refused start counts and how outputs are cleared.
 */
#include "devices/oju966/OjuFamilyDevice.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/utils.h>

#include "devices/kym331/LetterProtocol.h"
#include "devices/kym366/ClassicProtocol.h"

bool COjuFamilyDevice::SamplingWords(uint16_t inputMask, bool digital, int inputs, int oversampling, float rate,
                                     uint16_t& value, uint16_t& reload, int& conversions)
{
    const float e = static_cast<float>(inputs) * static_cast<float>(oversampling) * rate;
    // 2147483520 is the largest float below 2^31; converting a larger one to int would be
    // undefined. A rate that is not a number fails the comparison and gives 0, which is refused
    // below.
    conversions = e >= 1.0f ? (e >= 2147483520.0f ? 2147483520 : static_cast<int>(e)) : 0;
    if (conversions < 1)
        return false;
    const uint16_t d = static_cast<uint16_t>((inputMask & 0xF) | (digital ? 0x10 : 0));
    // At 400 conversions the timer count is 24000000 / 400 = 60000, giving reload 5536. At 100 it
    // would be 240000, too large for 16 bits, so the low-rate branch counts tenfold: 24000000 /
    // 1000 = 24000, reload 41536, with the flag added to the value.
    if (conversions >= 400)
    {
        value = d;
        reload = static_cast<uint16_t>(static_cast<int64_t>(65536.0 - 24000000.0 / conversions));
    }
    else
    {
        value = static_cast<uint16_t>(d + LOW_RATE_FLAG);
        const float tenfold = static_cast<float>(conversions) * 10.0f;
        reload = static_cast<uint16_t>(static_cast<int64_t>(65536.0 - 24000000.0 / static_cast<double>(tenfold)));
    }
    return true;
}

bool COjuFamilyDevice::Request(uint8_t code, uint16_t value, uint16_t index, uint16_t length)
{
    return m_usb.UsbVendorCmdRead(code, value, index, length, m_block.data());
}

bool COjuFamilyDevice::Identify()
{
    // Zeroed so that bytes a short reply leaves unwritten do not come from an earlier request, as
    // Request() uses this one buffer for its replies.
    m_block.fill(0);
    if (!Request(REQ_IDENTIFY, IDENTIFY_VALUE, 0, IDENTIFY_LENGTH))
        return false;
    const ClassicIdentification id = CClassicProtocol::ParseIdentification(m_block.data(), m_block.size(), false);
    SetSerial(id.serial);
    m_firmware_version = id.firmware;
    return true;
}

int COjuFamilyDevice::StartAcquisition(int)
{
    Log(wxString(ClassName()) + wxS("::StartAcquisition() entered\n"));
    const int check = CheckDevice();
    if (check != 0)
        return check;
    int conversions = 0;
    // A recording of the digital word alone, or without a rate, has no timer
    // reload: refused with a clear result, nothing sent.
    if (!SamplingWords(static_cast<uint16_t>(m_analog_mask & 0xF), (m_din_mask & 1u) != 0, m_active_analog_count,
                       m_oversampling, m_rate, m_sampling_code, m_timer_reload, conversions))
    {
        Log(wxString(ClassName()) + wxS("::StartAcquisition: no analog input or no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    // The request stands first in the condition so that it is sent even when its failure is let
    // pass.
    if (!Request(REQ_START, m_sampling_code, m_timer_reload) && StartMustSucceed())
        return vgf::ERR_SENDING_COMMAND;
    // The conversions count analog words alone, so the byte rate below is scaled up by the scan
    // length. Four inputs plus the digital word at 4000 conversions give 4000 x 2 x 5 / 4 = 10000
    // bytes per second.
    CLetterProtocol::ScanChannels(m_active_analog, m_active_outputs, m_active_dins, m_scan_channels);
    // Every word of a sub-frame streams: the analog ones and the digital one.
    const int64_t bytes = static_cast<int64_t>(conversions) * m_bytes_per_sample *
                          static_cast<int64_t>(m_scan_channels.size()) / std::max(m_active_analog_count, 1);
    return m_usb.StartRecordingDataFromDevice(static_cast<int>(bytes), 0);
}

int COjuFamilyDevice::ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                               const std::atomic<bool>* runFlag)
{
    if (mark)
        mark->Clear();
    // The list dates from the last start; if its length no longer matches the active channels,
    // scans would be split wrongly.
    if (m_scan_channels.size() != static_cast<size_t>(m_active_total))
    {
        frames = 0;
        return vgf::ERR_NO_CHANNELS_SELECTED;
    }
    return CLetterProtocol::ReadScans(m_usb, m_read_buffer, m_scan_channels, m_scan_channels.size(), 0, m_oversampling,
                                      values, capacity, frames, nullptr, runFlag);
}

int COjuFamilyDevice::StopSweep()
{
    return StopSweepWith([this] { Request(REQ_STOP, STOP_VALUE, STOP_INDEX); });
}

int COjuFamilyDevice::RestartSweep(int)
{
    // Sends the stored words, so a rate changed since StartAcquisition() has no effect on them
    // here.
    return RestartSweepWith([this] { return Request(REQ_START, m_sampling_code, m_timer_reload); });
}

int COjuFamilyDevice::Stop()
{
    Log(wxString(ClassName()) + wxS("::Stop() entered\n"));
    m_usb.Stop();
    wxMilliSleep(100);
    if (m_usb.IsOpen())
    {
        if (ClearDigitalOutputs() != vgf::RESULT_OK)
            return vgf::ERR_SENDING_COMMAND;
        if (!Request(REQ_STOP, STOP_VALUE, STOP_INDEX))
            return vgf::ERR_SENDING_COMMAND;
    }
    // clear() alone keeps the capacity; shrink_to_fit() asks for the memory to be released.
    m_read_buffer.clear();
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

int COjuFamilyDevice::TestHardware(int, int, int)
{
    // There is nothing these recorders can measure of themselves: no test is
    // reported as passed.
    SetTestReport(_("This recorder has no hardware test."));
    return vgf::ERR_FUNCTION_NOT_SUPPORTED;
}
