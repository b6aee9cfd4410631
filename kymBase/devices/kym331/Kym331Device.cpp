/*
 * Sets up, starts, reads and stops the recorder with letter requests, and describes both outputs
 * in one 64-byte block. InitializeDevice identifies the recorder, fills the channel tables and
 * closes the transport. StartAcquisition sends the input list, the recording word, the timer and
 * the output block before the start request, then stores the scan list that ReadData converts by.
 * The two timer words it keeps are shared state, since Stop, StopSweep and RestartSweep send them
 * again through SendStoredTimer. StopOutputs touches the outputs alone, while Stop also stops the
 * transport and drops the read buffer.
 */
#include "devices/kym331/Kym331Device.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "channels/OutputTimeSteps.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym331/LetterProtocol.h"
#include "devices/kym366/ClassicProtocol.h"

namespace
{

constexpr uint16_t KYM331_RECORD_OUTPUTS = 3;
constexpr uint16_t KYM331_RECORD_DIGITAL = 0x400;
constexpr uint16_t KYM331_RECORDING_FLAG = 256;
constexpr int64_t KYM331_COUNT_LIMIT = 0xFFFFFF;

// A time in counts of the given clock, whole counts only; a time that is not a
// number or negative is 0, one beyond the 24 bits of a count is held at the
// largest count instead of wrapping to a short one.
int64_t Kym331Counts(double seconds, double perSecond)
{
    // Callers that have already multiplied by the clock pass 1.0, so one step is one count and
    // just the whole-number and range rules apply.
    const double counts = OutputTimeSteps(seconds, 1.0 / perSecond);
    // The negated test is what catches NaN: `counts <= 0.0` would be false for it and let it reach
    // the integer cast.
    if (!(counts > 0.0))
        return 0;
    return counts >= static_cast<double>(KYM331_COUNT_LIMIT) ? KYM331_COUNT_LIMIT : static_cast<int64_t>(counts);
}

float Kym331Clamp(float value, float low, float high)
{
    // NaN is the one value unequal to itself. It becomes 0 V here because LevelCode331 would turn
    // it into code 0, the -10 V end.
    if (!(value == value))
        return 0.0f;
    // std::clamp needs its lower bound first, so limits given in reverse order are swapped.
    return std::clamp(value, std::min(low, high), std::max(low, high));
}

void Kym331PutLevel(uint8_t* p, float volts)
{
    // Low byte first: 0 V is code 0x800 and is sent as 0x00, 0x08.
    const uint16_t code = CLetterProtocol::LevelCode331(volts);
    p[0] = static_cast<uint8_t>(code & 0xFF);
    p[1] = static_cast<uint8_t>(code >> 8);
}

// The 21 bytes of one output.
void Kym331OutputFields(const CDacChannelSettings& s, bool fired, bool doubleStepWidth, uint8_t* p)
{
    const DacOutputCapabilities& cap = s.m_capabilities;
    const bool step = s.m_mode == CDacChannelSettings::MODE_STEP;
    const bool pulse = s.m_mode == CDacChannelSettings::MODE_PULSE;
    // An output that is not fired keeps its timing and holding level in the block but gets an
    // amplitude of 0 V.
    const float a = fired ? Kym331Clamp(s.m_amplitude, cap.minAmplitude, cap.maxAmplitude) : 0.0f;
    float e = s.m_bipolar ? -a : a;
    // In step mode this field carries the increment, shifted so that the level code's own +10 V
    // offset cancels out. An increment of 2 V becomes -8 V and code 409; -2 V becomes 8.01 V and
    // code 3688, which is 408 below 4096.
    if (step)
        e = s.m_step_increment >= 0.0f ? s.m_step_increment - 10.0f : s.m_step_increment + 10.01f;
    const float holding = Kym331Clamp(s.m_holding_level, cap.minAmplitude, cap.maxAmplitude);

    // Each delay is sent 0.1 s longer than set, so a delay of zero still gives about 2000 counts.
    CLetterProtocol::Count24(Kym331Counts(static_cast<double>(s.m_delay) + 0.1, 20000.0), p);
    CLetterProtocol::Count24(Kym331Counts(pulse ? s.m_off_time * 20000.0f : s.m_inter_train * 20000.0f, 1.0), p + 3);
    // The width counts at 10000 a second, half the rate of the other times: 0.5 s is 5000 here but
    // 10000 as an off time. The doubling for steps is limited again because it comes after the
    // first limit.
    int64_t width = Kym331Counts(s.m_pulse_width * 10000.0f, 1.0);
    if (step && doubleStepWidth)
        width = std::min<int64_t>(width * 2, KYM331_COUNT_LIMIT);
    CLetterProtocol::Count24(width, p + 6);
    CLetterProtocol::Count24(Kym331Counts(s.m_off_time * 20000.0f, 1.0), p + 9);
    Kym331PutLevel(p + 12, holding);
    Kym331PutLevel(p + 14, a);
    Kym331PutLevel(p + 16, e);
    // A step sends one more than the pulse count when there is an off time and two more when there
    // is none. The field is a single byte, so the capability limit of 250 gives at most 252 and
    // does not wrap.
    int32_t n = s.m_pulse_count;
    if (step)
        n += s.m_off_time > 0.0f ? 1 : 2;
    p[18] = static_cast<uint8_t>(n & 0xFF);
    p[19] = static_cast<uint8_t>(s.m_train_count & 0xFF);
    p[20] = !step ? 9 : (s.m_off_time > 0.0f ? 10 : 12);
}

} // namespace

void CKym331Device::BuildOutputBlock(const CDacChannelSettings& output1, const CDacChannelSettings& output2,
                                     uint32_t fireMask, uint8_t* block)
{
    // The caller's buffer must hold all 64 bytes. Output 1 fills bytes 0 to 20, output 2 bytes 21
    // to 41, byte 42 is fixed, and the rest stay zero.
    std::fill(block, block + OUTPUT_BLOCK_BYTES, uint8_t{0});
    Kym331OutputFields(output1, (fireMask & 1u) != 0, true, block);
    Kym331OutputFields(output2, (fireMask & 2u) != 0, false, block + 21);
    block[42] = 3;
}

CKym331Device::CKym331Device(int deviceIndex) : CDevice(deviceIndex)
{
    InitializeDevice();
}

CKym331Device::CKym331Device(int deviceIndex, int model) : CDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    // CommonInitialization leaves the tables alone for an unknown model, and -1 then marks the
    // device as having none.
    m_model = IsKym331Model(model) ? model : -1;
}

void CKym331Device::CommonInitialization(int model)
{
    m_sync_family = 0;
    if (!IsKym331Model(model))
        return;

    SetDeviceName(wxS("KYM331"));
    m_max_rate = 100000.0f;
    m_max_rate_is_aggregate = true;
    m_single_base_rate = 10000.0f;
    m_min_hw_rate = 1000.0f;
    m_num_digital_inputs = 4;
    m_num_digital_outputs = 8;
    m_bytes_per_sample = 2;

    m_analog_channels.assign(CHANNEL_CODES.size(), CAnalogInChannel());
    for (CAnalogInChannel& input : m_analog_channels)
    {
        input.SetModeCount(1, 0);
        ChannelModeInfo info{10.0f, -10.0f, 10.0, 65535.0, -10.0, 0.0, 1, wxString(), wxString(), 0};
        input.AddMode(info, _("Volts"), _("Record"), -1, -1, 0, 0);
        input.SetMode(0);
    }

    DacOutputCapabilities capabilities;
    capabilities.maxDelay = 1500.0f;
    capabilities.minAmplitude = -10.0f;
    capabilities.maxAmplitude = 10.0f;
    capabilities.amplitudeResolution = 0.01f;
    capabilities.segmentLimit = 250;
    capabilities.timeBase = 0.0001f;
    capabilities.maxWidth = 6.0f;
    capabilities.maxWidthMode1 = 6.0f;
    capabilities.maxRepetitions = 250;
    capabilities.maxInterTrain = 1500.0f;
    capabilities.segmentMemory = 0;
    capabilities.offeredModes = 31;
    capabilities.flags = 0;
    m_output_channels.assign(2, CDacChannel());
    for (CDacChannel& output : m_output_channels)
    {
        output.SetModeCount(1, 0);
        // Recorded outputs are scaled over 4096 codes, the same 12-bit scale LevelCode331 uses,
        // whereas the inputs above use 65535.
        ChannelModeInfo info{10.0f, -10.0f, 10.0, 4096.0, -10.0, 0.0, 1, wxString(), wxString(), 0};
        output.AddMode(info, _("Volts"), _("Record"), -1, -1, 0, 0);
        output.SetMode(0);
        output.SetOutputCapabilities(capabilities);
    }
    m_din_channels.resize(1);
}

// Sends the words as last stored, so whoever changes the rate or the channel count must update
// both members first.
bool CKym331Device::SendStoredTimer()
{
    return CLetterProtocol::Read(m_usb, CLetterProtocol::REQ_TIMER, m_timer_divisor_word, m_channel_count_word, m_reply);
}

int CKym331Device::InitializeDevice()
{
    Log(wxS("CKym331Device::InitializeDevice() entered\n"));
    // Stop below already sends these two words, so they are reset before it runs.
    m_channel_count_word = 1;
    m_timer_divisor_word = 1;
    m_firmware_version = 0;
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    if (!IsKym331Model(m_model))
        return RefuseModel();
    // m_model must be set by now: Stop clears the digital outputs through SetDigitalOutputs, which
    // refuses an unknown model.
    Stop();
    CommonInitialization(m_model);
    wxMilliSleep(10);
    if (!CLetterProtocol::Read(m_usb, CLetterProtocol::REQ_IDENTIFY, CLetterProtocol::IDENTIFY_VALUE, 0, m_reply))
        return AbandonIdentification();
    m_firmware_version = m_reply[4];
    SetSerial(wxString::Format(wxS("%d-%d-%d"), m_reply[5] + 2000, m_reply[6], m_reply[7]));
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

int CKym331Device::CheckDevice()
{
    // The recorder is not asked again: its requests reopen the transport.
    return vgf::RESULT_OK;
}

int CKym331Device::StartAcquisition(int startArgument)
{
    Log(wxS("CKym331Device::StartAcquisition() entered\n"));
    const int check = CheckDevice();
    if (check != 0)
        return check;
    // A rate below one conversion per second has no divisor: refused before
    // anything is sent.
    const int c = CLetterProtocol::ConversionRate(m_oversampling, m_rate);
    uint16_t divisor = 0;
    const uint16_t count = CLetterProtocol::CompactChannelList(CHANNEL_CODES, m_analog_mask & 0xFF, m_channel_list);
    // The count covers the enabled inputs, not recorded outputs or the digital word. With 10000
    // conversions a second and 4 inputs the divisor is 100000 / 10000 - 4 + 1 = 7.
    if (!CLetterProtocol::TimerDivisor(c, count, divisor))
    {
        Log(wxS("CKym331Device::StartAcquisition: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    // Assigned afresh at each start, so the recording flag added below cannot pile up: 3 inputs
    // with a recorded output always give 259.
    m_channel_count_word = count;
    const auto& list = m_channel_list;
    if (!CLetterProtocol::Read(m_usb, CLetterProtocol::REQ_LIST_LOW, CLetterProtocol::Word(list[0], list[1]),
                               CLetterProtocol::Word(list[2], list[3]), m_reply) ||
        !CLetterProtocol::Read(m_usb, CLetterProtocol::REQ_LIST_HIGH, CLetterProtocol::Word(list[4], list[5]),
                               CLetterProtocol::Word(list[6], list[7]), m_reply))
        return vgf::ERR_SENDING_COMMAND;
    const uint16_t recording = static_cast<uint16_t>((m_output_mask & KYM331_RECORD_OUTPUTS) |
                                                     ((m_din_mask & 1u) ? KYM331_RECORD_DIGITAL : 0));
    if (!CLetterProtocol::Read(m_usb, CLetterProtocol::REQ_RECORDING, recording, 0, m_reply))
        return vgf::ERR_SENDING_COMMAND;
    m_timer_divisor_word = divisor;
    if (recording != 0)
        m_channel_count_word = static_cast<uint16_t>(m_channel_count_word + KYM331_RECORDING_FLAG);
    SendStoredTimer();
    // This call and StartDacs send nothing while the transport is closed, so they have to follow
    // the read requests above.
    SetDigitalOutputs(0);
    StartDacs(static_cast<uint32_t>(startArgument), true, true);
    if (!CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_START, CLetterProtocol::START_VALUE,
                                CLetterProtocol::START_INDEX))
        return vgf::ERR_SENDING_COMMAND;

    // ReadData relies on this order: it takes the number of active inputs as the position of the
    // first output word.
    CLetterProtocol::ScanChannels(m_active_analog, m_active_outputs, m_active_dins, m_scan_channels);
    // The reader's chunks follow the bytes that really stream: every word of a
    // sub-frame at the conversion rate.
    const int bytesPerSecond = static_cast<int>(m_scan_channels.size()) * m_bytes_per_sample * c;
    // The conversion rate already includes oversampling, so 3 channels at 10000 conversions make
    // 60000 bytes a second.
    return m_usb.StartRecordingDataFromDevice(bytesPerSecond, 0);
}

int CKym331Device::ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                            const std::atomic<bool>* runFlag)
{
    // The scan list dates from the last start. If the number of active channels has changed since,
    // the words could no longer be matched to the caller's columns.
    if (m_scan_channels.size() != static_cast<size_t>(m_active_total))
    {
        frames = 0;
        return vgf::ERR_NO_CHANNELS_SELECTED;
    }
    return CLetterProtocol::ReadScans(m_usb, m_read_buffer, m_scan_channels, m_active_analog.size(),
                                      m_active_outputs.size(), m_oversampling, values, capacity, frames, mark, runFlag);
}

int CKym331Device::StopSweep()
{
    return StopSweepWith([this] { SendStoredTimer(); });
}

int CKym331Device::RestartSweep(int value)
{
    // Outputs that did not start would leave the sweep without its stimulus:
    // the sampling is not started then, and their result is the restart's.
    return RestartSweepWith([this, value]() -> int {
        // The value is the fire mask, as in StartAcquisition; the start request itself is not
        // repeated.
        const int outputs = StartDacs(static_cast<uint32_t>(value), true, true);
        if (outputs != vgf::RESULT_OK)
            return outputs;
        return SendStoredTimer() ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
    });
}

int CKym331Device::StopOutputs()
{
    Log(wxS("CKym331Device::StopOutputs() entered\n"));
    // Both outputs go to 0 V; the recording (and its reader) goes on.
    m_start_outputs = 0;
    if (!m_usb.IsOpen())
        return vgf::RESULT_OK;
    // Both results are taken before they are combined, so a failed first write does not keep
    // output 2 from being set to 0 V.
    const bool first = CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_OUTPUT1, CLetterProtocol::ZERO_VOLT_CODE, 0);
    const bool second = CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_OUTPUT2, CLetterProtocol::ZERO_VOLT_CODE, 0);
    return first && second ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
}

int CKym331Device::Stop()
{
    Log(wxS("CKym331Device::Stop() entered\n"));
    m_usb.Stop();
    wxMilliSleep(100);
    if (m_usb.IsOpen())
    {
        // The timer words are still those of the last start, because nothing in Stop resets them.
        SendStoredTimer();
        wxMilliSleep(5);
        CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_OUTPUT1, CLetterProtocol::ZERO_VOLT_CODE, 0);
        CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_OUTPUT2, CLetterProtocol::ZERO_VOLT_CODE, 0);
        SetDigitalOutputs(0);
    }
    m_start_outputs = 0;
    m_read_buffer.clear();
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

int CKym331Device::StartDacs(uint32_t mask, bool, bool)
{
    // A closed transport is no error here: nothing is sent and the call succeeds.
    if (!m_usb.IsOpen() || m_output_channels.size() < 2)
        return vgf::RESULT_OK;
    // Reading the settings refreshes their derived values (pulses, trains, step).
    const CDacChannelSettings& first = m_output_channels[0].GetSettings();
    const CDacChannelSettings& second = m_output_channels[1].GetSettings();
    std::array<uint8_t, OUTPUT_BLOCK_BYTES> block{};
    // The block always describes both outputs, so a mask of 0 still rewrites their timing and
    // holding levels, with amplitudes of 0 V.
    BuildOutputBlock(first, second, mask, block.data());
    Log(wxString::Format(wxS("CKym331Device::StartDacs: dac_fire = %d \n"), static_cast<int>(mask)));
    return m_usb.UsbDataWritePipe(static_cast<uint32_t>(block.size()), block.data()) ? vgf::RESULT_OK
                                                                                     : vgf::ERR_STIM_BLOCK_WRITE;
}

int CKym331Device::StopDacs(uint32_t mask)
{
    if (mask & 1u)
        CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_OUTPUT1, CLetterProtocol::ZERO_VOLT_CODE, 0);
    if (mask & 2u)
        CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_OUTPUT2, CLetterProtocol::ZERO_VOLT_CODE, 0);
    return vgf::RESULT_OK;
}

int CKym331Device::SetDigitalOutputs(int bits)
{
    if (!m_usb.IsOpen() || !IsKym331Model(m_model))
        return vgf::ERR_DEVICE_NOT_OPENED;
    // The state is kept even if the write fails; ChangeOutputCommand hands it on as the current
    // digital word.
    m_digital_output_state = static_cast<uint16_t>(bits & 0xFFFF);
    return CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_DIGITAL_OUT, m_digital_output_state,
                                  m_digital_output_flag ? 1 : 0)
               ? vgf::RESULT_OK
               : vgf::ERR_SENDING_COMMAND;
}

int CKym331Device::TestHardware(int, int, int)
{
    // There is nothing this recorder can measure of itself: no test is
    // reported as passed.
    SetTestReport(_("This recorder has no hardware test."));
    return vgf::ERR_FUNCTION_NOT_SUPPORTED;
}

int CKym331Device::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    // The digital part runs whatever the outputs return, and the result reports the outputs alone.
    const int stepped = StepOutputs(command, 2);
    CClassicProtocol::ApplyDigitalOutputCommand(*this, command, m_first_digital_output, m_digital_output_state);
    return stepped;
}
