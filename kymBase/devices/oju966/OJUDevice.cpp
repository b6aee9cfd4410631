/*
 * Brings a four-input recorder into service over USB and switches its digital outputs.
 * InitializeDevice() opens the device, measures the zero offsets, builds the channel tables and
 * then reads the identification. The tables copy m_offsets, so a measurement made after them would
 * not reach the channels. Sampling is inherited from COjuFamilyDevice.
 */
#include "devices/oju966/OJUDevice.h"

#include <algorithm>
#include <vector>

#include <wx/intl.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "devices/kym366/ClassicProtocol.h"

// Reads words 20 to 79, so the block must hold at least 160 bytes. A mean of 32768 gives 32768 x
// -20 / 65536 = -10, the nominal offset.
std::array<float, 4> COJUDevice::OffsetsOfBlock(const uint8_t* block)
{
    std::array<float, 4> sums{};
    for (int frame = 5; frame < 20; ++frame)
        for (int i = 0; i < 4; ++i)
            sums[static_cast<size_t>(i)] +=
                static_cast<float>(CClassicProtocol::LittleEndianWord(block + 2 * (4 * frame + i)));
    std::array<float, 4> offsets{};
    for (size_t i = 0; i < 4; ++i)
        offsets[i] = (sums[i] / 15.0f) * -20.0f * (1.0f / 65536.0f);
    return offsets;
}

COJUDevice::COJUDevice(int deviceIndex) : COjuFamilyDevice(deviceIndex)
{
    InitializeDevice();
}

COJUDevice::COJUDevice(int deviceIndex, int model) : COjuFamilyDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    m_model = IsOjuModel(model) ? model : -1;
}

void COJUDevice::CommonInitialization(int model)
{
    // The firmware version is cleared here and filled in by Identify(), which therefore has to run
    // later.
    m_sync_family = 0;
    m_firmware_version = 0;
    if (!IsOjuModel(model))
        return;

    SetDeviceName(model == MODEL_969 ? wxS("969") : wxS("OJU966"));
    m_max_rate = 10000.0f;
    m_max_rate_is_aggregate = false;
    m_single_base_rate = 1000.0f;
    m_min_hw_rate = 1000.0f;
    m_num_digital_inputs = 4;
    m_num_digital_outputs = 4;
    m_bytes_per_sample = 2;
    m_analog_channels.assign(4, CAnalogInChannel());
    for (size_t i = 0; i < m_analog_channels.size(); ++i)
    {
        // The measured offset is the value at raw count 0.
        m_analog_channels[i].SetModeCount(1, 0);
        ChannelModeInfo info{10.0f, -10.0f, 10.0, 65535.0, m_offsets[i], 0.0, 1, wxS("Volts"), wxS("Record"), 0};
        m_analog_channels[i].AppendMode(info);
    }
    m_din_channels.resize(1);
    m_output_channels.clear();
}

int COJUDevice::MeasureOffsets()
{
    m_offsets.fill(NOMINAL_OFFSET);
    m_block.fill(0);
    // 255 marks the byte as unanswered: a request that reports success without delivering a byte
    // still fails the test for 0.
    m_block[0] = 255;
    if (!Request(REQ_OFFSET_MODE, 1, 255, 1) || m_block[0] != 0)
        return vgf::ERR_SENDING_COMMAND;
    wxMilliSleep(10);
    // By the arithmetic of SamplingWords(), 15 selects the four inputs without the digital word,
    // and 41536 = 65536 - 24000000 / 1000 means 1000 conversions per second. A digital word would
    // break the four-word stride of OffsetsOfBlock().
    Request(REQ_START, 15, 41536);
    // Short packets end a transfer early: the block is gathered over a few
    // reads, and only a whole block is measured.
    std::vector<uint8_t> block(MEASUREMENT_BYTES, 0);
    std::vector<uint8_t> part(MEASUREMENT_BYTES, 0);
    uint32_t total = 0;
    for (int tries = 0; tries < MEASUREMENT_READS && total < MEASUREMENT_BYTES; ++tries)
    {
        uint32_t received = 0;
        const bool read = m_usb.UsbDataReadPackets(MEASUREMENT_BYTES, part.data(), received);
        // Cuts any surplus: with 500 bytes held and 64 received, 12 are taken. Bytes that came
        // with a failed read still count, since the loop breaks after the copy.
        const uint32_t take = std::min(received, MEASUREMENT_BYTES - total);
        std::copy(part.begin(), part.begin() + take, block.begin() + total);
        total += take;
        if (!read || received == 0)
            break;
    }
    const bool whole = total == MEASUREMENT_BYTES;
    if (whole)
        m_offsets = OffsetsOfBlock(block.data());
    else
        Log(wxS("COJUDevice::MeasureOffsets: the measurement block did not arrive whole\n"));
    wxMilliSleep(10);
    // Reached with or without a whole block, so a failed measurement also asks the recorder to
    // stop sampling and leave offset mode.
    Request(REQ_STOP, STOP_VALUE, STOP_INDEX);
    Request(REQ_OFFSET_MODE, 0, 255, 1);
    return whole ? vgf::RESULT_OK : vgf::ERR_INSUFFICIENT_DATA;
}

int COJUDevice::InitializeDevice()
{
    Log(wxS("COJUDevice::InitializeDevice() entered\n"));
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    if (!IsOjuModel(m_model))
        return RefuseModel();
    // A failure here does not end initialization: the nominal offsets go into the tables instead.
    MeasureOffsets();
    CommonInitialization(m_model);
    wxMilliSleep(10);
    if (!Identify())
        return AbandonIdentification();
    return vgf::RESULT_OK;
}

int COJUDevice::ClearDigitalOutputs()
{
    if (SetDigitalOutputs(0) != vgf::RESULT_OK)
        return vgf::ERR_SENDING_COMMAND;
    wxMilliSleep(100);
    return vgf::RESULT_OK;
}

int COJUDevice::StopOutputs()
{
    // The digital lines are this recorder's only outputs; sampling goes on.
    if (!m_usb.IsOpen())
        return vgf::RESULT_OK;
    return SetDigitalOutputs(0);
}

int COJUDevice::SetDigitalOutputs(int bits)
{
    // The mask 0xF covers the four output lines. ChangeOutputCommand() works on the same
    // m_digital_output_state, so both routes share one record of the lines.
    return SendDigitalOutputsWith(bits, 0xF, m_digital_output_state,
                                  [this](uint16_t state) { return Request(REQ_DIGITAL_OUT, state, 0); });
}

int COJUDevice::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    CClassicProtocol::ApplyDigitalOutputCommand(*this, command, m_first_digital_output, m_digital_output_state);
    return vgf::RESULT_OK;
}
