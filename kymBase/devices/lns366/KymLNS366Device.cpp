/*
 * Runs a recorder over USB vendor requests, from identification to scaled samples, and plays one
 * analog output from a segment table loaded into the recorder. InitializeDevice identifies the
 * recorder and closes the port again. PreStartSetup then works out the start words, loads the
 * output and sends the start, clock and arm requests; StartAcquisition begins reading and ReadData
 * converts the raw words. The start words stay in members because RestartSweep sends them again.
 * SendDacParameters skips the upload while the cached table and its four words still match, so a
 * path that makes the recorder's table stale has to call ClearCache.
 */
#include "devices/lns366/KymLNS366Device.h"

#include <algorithm>
#include <bit>

#include <wx/intl.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym366/ClassicProtocol.h"

namespace {

constexpr int LNS366_ANALOG_INPUTS = 4;
// Zero-based, so this is the fourth analog input.
constexpr int LNS366_FLOW_INPUT = 3;
constexpr double LNS366_RAW_TOP = 65535.0;
constexpr double LNS366_OUTPUT_RAW_TOP = 4095.0;
// Keeps the low 12 bits of a recorded output word; ReadData applies its upper byte, 0x0F, to the
// word's high byte.
constexpr uint16_t LNS366_OUTPUT_CODE_MASK = 0x0FFF;

} // namespace

CKymLNS366Device::CKymLNS366Device(int deviceIndex) : CDevice(deviceIndex)
{
    // A virtual call made in a constructor runs this class's version, so an override in a derived
    // class would not take part here.
    InitializeDevice();
}

// With an index of 0 or more the model argument is ignored, since the code read from USB decides.
CKymLNS366Device::CKymLNS366Device(int deviceIndex, int model) : CDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    // Any other model code ends as -1, with the defaults reset but no channels set up by
    // CommonInitialization.
    m_model = model == MODEL_LNS366 ? model : -1;
}

// The start words and the table cache of the new object begin at their in-class defaults, so its
// first load of a playable program sends the table whatever the source had loaded.
CKymLNS366Device::CKymLNS366Device(const CKymLNS366Device& other) : CDevice(other)
{
}

CKymLNS366Device& CKymLNS366Device::operator=(const CKymLNS366Device& other)
{
    CDevice::operator=(other);
    return *this;
}

CKymLNS366Device::~CKymLNS366Device() = default;

// Resets the start words and the cache for any model, but fills the channel lists and rate limits
// only for MODEL_LNS366. Both cases return RESULT_OK, so the result does not tell whether the
// model was accepted.
int CKymLNS366Device::CommonInitialization(int model)
{
    m_sync_family = 0;
    m_bytes_per_second = 100;
    m_timer_word = 1;
    m_start_index = 10;
    ClearCache();
    if (model != MODEL_LNS366)
        return vgf::RESULT_OK;

    m_model = MODEL_LNS366;
    SetDeviceName(wxS("JZ-366"));
    m_num_digital_inputs = 4;
    m_num_digital_outputs = 4;
    m_bytes_per_sample = 2;

    m_analog_channels.assign(LNS366_ANALOG_INPUTS, CAnalogInChannel());
    for (int i = 0; i < LNS366_ANALOG_INPUTS; ++i)
    {
        CAnalogInChannel& input = m_analog_channels[static_cast<size_t>(i)];
        const bool flow = i == LNS366_FLOW_INPUT;
        input.SetModeCount(1, 0);
        // Pairs +5 with raw 65535 and -5 with raw 0. The flow input shares this scale and differs
        // only in its unit and name.
        ChannelModeInfo info{5.0f, -5.0f, 5.0, LNS366_RAW_TOP, -5.0, 0.0, 1, wxString(), wxString(), 0};
        input.AddMode(info, flow ? wxString(wxS("L/s")) : _("Volts"), _("Record"), -1, -1, 0, 0);
        input.SetName(flow ? wxString(wxS("Flow")) : wxString::Format(wxS("Input %d"), i + 1));
        input.SetMode(0);
    }

    m_output_channels.assign(1, CDacChannel());
    CDacChannel& output = m_output_channels.front();
    output.SetModeCount(1, 0);
    // Same span as the inputs but over 12 bits, which is why ReadData has to strip the upper four
    // bits before the word is scaled.
    ChannelModeInfo record{5.0f, -5.0f, 5.0, LNS366_OUTPUT_RAW_TOP, -5.0, 0.0, 1, wxString(), wxString(), 0};
    output.AddMode(record, _("Volts"), _("Record"), -1, -1, 0, 0);
    DacOutputCapabilities capabilities;
    capabilities.maxDelay = 0.6f;
    capabilities.minAmplitude = -5.0f;
    capabilities.maxAmplitude = 5.0f;
    capabilities.amplitudeResolution = 0.001f;
    capabilities.segmentLimit = 100;
    capabilities.timeBase = 0.0001f;
    capabilities.maxWidth = 0.6f;
    capabilities.maxWidthMode1 = 0.6f;
    capabilities.maxRepetitions = 250;
    capabilities.maxInterTrain = 0.6f;
    // This is the table's full 256 slots; a program may fill at most 255 of them, because its
    // count has to fit the upper byte of the end request's index.
    capabilities.segmentMemory = static_cast<int32_t>(CLns366Protocol::TABLE_SEGMENTS);
    capabilities.offeredModes = 0x21F;
    capabilities.flags = 0x6E03;
    output.SetOutputCapabilities(capabilities);

    m_din_channels.assign(1, CDigInputChannel());

    m_max_rate = 20000.0f;
    m_max_rate_is_aggregate = false;
    m_single_base_rate = 1000.0f;
    // Equals the slowest entry of the clock table.
    m_min_hw_rate = 1000.0f;
    return vgf::RESULT_OK;
}

// Sends one vendor request as an 8-byte read. The reply lands in m_scratch and is not looked at;
// callers learn only whether the transfer worked.
bool CKymLNS366Device::Request(uint8_t code, uint16_t value, uint16_t index)
{
    m_scratch.fill(0);
    return m_usb.UsbVendorCmdRead(code, value, index, CLns366Protocol::REQUEST_LENGTH, m_scratch.data());
}

// After this the next playable program is written in full even if it equals the last one.
void CKymLNS366Device::ClearCache()
{
    m_table_cache.fill(0);
    m_words_cache.fill(0);
    m_cache_valid = false;
}

// Samples per second and channel before averaging, the figure the clock table is searched for. A
// rate of 5000 with an oversampling of 4 gives 20000.
int CKymLNS366Device::SubFrameRate() const
{
    return static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
}

int CKymLNS366Device::InitializeDevice()
{
    Log(wxS("CKymLNS366Device::InitializeDevice() entered\n"));
    // Closing first lets the method run again on a device that is already open.
    m_usb.CloseUsbDev();
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    if (m_model != MODEL_LNS366)
        return RefuseModel();
    CommonInitialization(MODEL_LNS366);
    wxMilliSleep(10);
    std::array<uint8_t, CLns366Protocol::IDENTIFY_LENGTH> block{};
    if (!m_usb.UsbVendorCmdRead(CLns366Protocol::REQ_IDENTIFY, CLns366Protocol::IDENTIFY_VALUE, 0,
                                CLns366Protocol::IDENTIFY_LENGTH, block.data()))
    {
        return AbandonIdentification();
    }
    const ClassicIdentification id = CClassicProtocol::ParseIdentification(block.data(), block.size(), false);
    SetSerial(id.serial);
    m_firmware_version = id.firmware;
    m_analog_mask = 0xFF;
    m_output_mask = 0;
    // Has to go out before the port is closed below. It leaves the output at zero until a program
    // is loaded.
    Request(CLns366Protocol::REQ_OUTPUT_ZERO, CLns366Protocol::STOP_VALUE, 0);
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

// Prepares a recording in a fixed order: device check, clock lookup, start words, output table,
// then the start, clock and arm requests. The lookup comes before the division by the rate further
// down, so a rate of 0 has already been refused there.
int CKymLNS366Device::PreStartSetup(wxStatusBar* statusBar)
{
    Log(wxS("CKymLNS366Device::PreStartSetup() entered\n"));
    m_digital_output_state = 0;
    if (statusBar)
        statusBar->SetStatusText(_("Setting up hardware channels."), 0);
    const int check = CheckDevice();
    if (check != 0)
        return check;

    const int rate = SubFrameRate();
    uint16_t code = 0;
    uint16_t divider = 0;
    // A rate the clock table does not hold would be sampled at 1000 per second
    // while the recording counted another rate: refuse it before anything starts.
    if (rate < 1 || !CLns366Protocol::Clock(rate, code, divider))
    {
        Log(wxString::Format(wxS("CKymLNS366Device::PreStartSetup: no clock for %d samples per second\n"), rate));
        return rate < 1 ? vgf::ERR_DIVISION_BY_ZERO : vgf::ERR_NO_SAMPLING_RATE;
    }
    m_start_index = CLns366Protocol::StartIndexWord(m_analog_mask, m_output_mask, m_din_mask);
    m_start_value = 0;
    const int enabled = std::popcount(m_analog_mask);
    // Enabled inputs minus the clock ticks per sub-frame, wrapped to 16 bits. Four inputs at 10000
    // per second give 4 - 20 = -16, stored as 0xFFF0.
    m_timer_word = static_cast<uint16_t>(enabled - CLns366Protocol::CLOCK_TICKS_PER_SECOND / rate);

    // The output is loaded, and its fire request sent, before the start request goes out.
    SendDacParameters(0, 1, true);

    // Only the analog inputs are counted. Four inputs of 2 bytes at 10000 per second make 80000.
    m_bytes_per_second = enabled * m_bytes_per_sample * rate;
    Request(CLns366Protocol::REQ_START, m_start_value, m_start_index);
    // The dividers reach 200 at most, so they stay in the low byte below the flag: 20000 per
    // second sends value 0x880A with index 3.
    Request(CLns366Protocol::REQ_CLOCK, static_cast<uint16_t>(CLns366Protocol::CLOCK_FLAG + divider), code);
    Request(CLns366Protocol::REQ_ARM, 0, 0);
    return vgf::RESULT_OK;
}

// Relies on PreStartSetup having set the byte rate; until then it is still the default of 100.
int CKymLNS366Device::StartAcquisition(int)
{
    Log(wxS("CKymLNS366Device::StartAcquisition() entered\n"));
    return CheckAndStartReading(m_bytes_per_second);
}

// Takes whole frames from the USB buffer, cleans the recorded output word in place and then scales
// everything into values. A frame holds one word per active channel for each sub-frame: 5 channels
// at an oversampling of 4 take 5 * 2 * 4 = 40 bytes.
int CKymLNS366Device::ReadData(float* values, int capacity, int& frames, CDeviceMark*,
                               const std::atomic<bool>* runFlag)
{
    const int words = m_active_total;
    const int subFrames = std::max(m_oversampling, 1);
    const int frameBytes = words * 2 * subFrames;
    int take = 0;
    const int result = CClassicProtocol::TakeWantedFrames(m_usb, m_read_buffer, frameBytes, words, true, capacity,
                                                          frames, runFlag, take);
    if (result != vgf::RESULT_OK)
        return result;
    CDacChannel* output = m_active_outputs.empty() ? nullptr : m_active_outputs.front();
    if (output)
    {
        // The output word's upper four bits are not part of its code.
        const size_t at = m_active_analog.size();
        // Every sub-frame carries its own output word, placed right after the analog words, so the
        // masking runs over sub-frames and not frames.
        const size_t subFrameCount = static_cast<size_t>(take) * static_cast<size_t>(subFrames);
        for (size_t i = 0; i < subFrameCount; ++i)
        {
            uint8_t* word = reinterpret_cast<uint8_t*>(m_read_buffer.data()) + 2 * (i * words + at);
            // Words arrive low byte first, so word[1] is the high byte: 0x37FF becomes 0x07FF,
            // code 2047.
            word[1] &= static_cast<uint8_t>(LNS366_OUTPUT_CODE_MASK >> 8);
        }
    }
    CClassicProtocol::ConvertFrames(reinterpret_cast<const uint8_t*>(m_read_buffer.data()), take, subFrames,
                                    m_active_analog, output, m_active_dins, values);
    frames = take;
    return vgf::RESULT_OK;
}

int CKymLNS366Device::StopSweep()
{
    return StopSweepWith([this] { Request(CLns366Protocol::REQ_STOP, CLns366Protocol::STOP_VALUE, 0); });
}

int CKymLNS366Device::RestartSweep(int)
{
    // Repeats the start request alone, with the words of the last PreStartSetup; the clock and arm
    // requests are not sent again.
    return RestartSweepWith([this] { return Request(CLns366Protocol::REQ_START, m_start_value, m_start_index); });
}

// Stops the USB stream first, waits 100 ms and only then sends the stop request. A failed request
// returns at once, with the cache and the read buffer left as they were.
int CKymLNS366Device::Stop()
{
    Log(wxS("CKymLNS366Device::Stop() entered\n"));
    m_usb.Stop();
    wxMilliSleep(100);
    if (m_usb.IsOpen() && !Request(CLns366Protocol::REQ_STOP, CLns366Protocol::STOP_VALUE, 0))
        return vgf::ERR_SENDING_COMMAND;
    ClearCache();
    m_read_buffer.clear();
    // clear() alone would keep the buffer's capacity allocated.
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

// Returns 1 when the stop request went through and 0 otherwise, not one of the result codes. The
// cache is dropped even with the port closed.
int CKymLNS366Device::StopOutputs()
{
    ClearCache();
    if (!m_usb.IsOpen())
        return 0;
    return Request(CLns366Protocol::REQ_STOP, CLns366Protocol::STOP_VALUE, 0) ? 1 : 0;
}

// Only bit 0 of the mask selects an output here. SendDacParameters does not use the load flag: its
// cache comparison decides whether the table is written.
int CKymLNS366Device::StartDacs(uint32_t mask, bool fire, bool load)
{
    if (m_usb.IsOpen())
    {
        if (mask & 1u)
            SendDacParameters(0, fire ? 1 : 0, load);
        Log(wxString::Format(wxS("CKymLNS366Device::StartDacs: dac_fire = %d \n"), static_cast<int>(mask)));
    }
    return vgf::RESULT_OK;
}

int CKymLNS366Device::StopDacs(uint32_t mask)
{
    // A stopped output goes to 0 V; the table must be loaded again to play.
    if (m_usb.IsOpen() && (mask & 1u))
    {
        Request(CLns366Protocol::REQ_OUTPUT_ZERO, CLns366Protocol::STOP_VALUE, 0);
        ClearCache();
    }
    return vgf::RESULT_OK;
}

bool CKymLNS366Device::ProbeSync(int, int, int)
{
    return false;
}

int CKymLNS366Device::SetDigitalOutputs(int bits)
{
    return SendDigitalOutputsWith(bits, 0xFF, m_digital_output_state, [this](uint16_t state) {
        return Request(CLns366Protocol::REQ_DIGITAL_OUT, state, 0);
    });
}

// Output numbers in a change count across devices, so the device's first number is subtracted:
// with a first output of 2, change 2 is local output 0. A change for an output outside this device
// is ignored and still returns RESULT_OK.
int CKymLNS366Device::ChangeOutputSetting(const OutputParamChange& change)
{
    const int local = change.output - m_first_output;
    if (m_first_output < 0 || local < 0 || local >= static_cast<int>(m_output_channels.size()))
        return vgf::RESULT_OK;
    CDacChannelSettings& settings = m_output_channels[static_cast<size_t>(local)].GetSettings();
    const int start = settings.ApplyParamChange(change);
    // A negative result of the change, or an output switched off, zeroes the output instead of
    // playing it.
    if (start < 0 || settings.m_mode == CDacChannelSettings::MODE_OFF)
        return StopDacs(1);
    return StartDacs(1, true, true);
}

int CKymLNS366Device::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    const int stepped = StepOutputs(command, 1);
    // The digital outputs are handled as well, but the caller gets only the result of the analog
    // step.
    CClassicProtocol::ApplyDigitalOutputCommand(*this, command, m_first_digital_output, m_digital_output_state);
    return stepped;
}

// Brings the recorder's table in line with the settings and fires it on request. An absent or
// switched-off output gets the zero request instead, even when fire is set.
int CKymLNS366Device::SendDacParameters(int output, int fire, bool)
{
    Log(wxS("CKymLNS366Device::SendDacParameters \n"));
    if (m_output_channels.empty() || output != 0)
    {
        Request(CLns366Protocol::REQ_OUTPUT_ZERO, CLns366Protocol::STOP_VALUE, 0);
        return vgf::RESULT_OK;
    }
    CDacChannelSettings& settings = m_output_channels.front().GetSettings();
    if (settings.m_mode == CDacChannelSettings::MODE_OFF)
    {
        Request(CLns366Protocol::REQ_OUTPUT_ZERO, CLns366Protocol::STOP_VALUE, 0);
        return vgf::RESULT_OK;
    }
    // One tick length serves the program, the table, the delay and the fire value; mixing two
    // would play wrong durations.
    const float tickMs = CLns366Protocol::TickMs(settings.m_time_resolution);
    const uint16_t refire = CLns366Protocol::RefireValue(tickMs);
    const Lns366Program program = CLns366Protocol::BuildProgram(settings, tickMs);
    if (program.shortened)
        Log(wxS("CKymLNS366Device::SendDacParameters: the protocol is longer than the segment table; cut to 255 "
                "segments\n"));
    // Reached by a custom protocol without a complete time and level pair, or by a mode that
    // BuildProgram has no case for.
    if (program.segments.empty())
    {
        if (fire)
            Request(CLns366Protocol::REQ_FIRE, refire, 1);
        return vgf::RESULT_OK;
    }
    const CLns366Protocol::Table table = CLns366Protocol::EncodeTable(program.segments, tickMs);
    // Announce value and index, then end value and index. Level codes stay below 0x1000, so
    // joining the flag with | or + gives the same word. Three segments with a repeat of 5 give 3 *
    // 256 + 5 = 773, and the largest case, 255 and 255, just fits at 65535.
    const std::array<uint16_t, 4> words = {
        static_cast<uint16_t>(CLns366Protocol::LevelCode(settings.m_delay_level) | CLns366Protocol::LEVEL_FLAG),
        CLns366Protocol::Ticks(settings.m_delay, tickMs),
        static_cast<uint16_t>(CLns366Protocol::LevelCode(settings.m_holding_level) + CLns366Protocol::LEVEL_FLAG),
        static_cast<uint16_t>(program.segments.size() * 256 + program.repeat),
    };
    // The delay, its level and the repeat count travel with the announce and
    // end requests, not in the table: a change of them alone is a new load too.
    if (m_cache_valid && table == m_table_cache && words == m_words_cache)
    {
        if (fire)
            Request(CLns366Protocol::REQ_FIRE, refire, 1);
        return vgf::RESULT_OK;
    }
    Request(CLns366Protocol::REQ_TABLE_ANNOUNCE, words[0], words[1]);
    // The recorder takes the table only between the announce and the end
    // request: while recording the write is queued to the reader, so the end
    // request waits until the table has gone out.
    if (!m_usb.UsbDataWritePipeSent(static_cast<uint32_t>(table.size()), table.data()))
    {
        Log(wxS("CKymLNS366Device::SendDacParameters: Error Sending Dac Parameters\n"));
        return vgf::ERR_STIM_BLOCK_WRITE;
    }
    // Remembered only after the write succeeded, so a table that failed to go out is not taken for
    // a loaded one.
    m_table_cache = table;
    m_words_cache = words;
    m_cache_valid = true;
    Request(CLns366Protocol::REQ_TABLE_END, words[2], words[3]);
    // Firing comes after the end request, when the new table is complete.
    if (fire)
        Request(CLns366Protocol::REQ_FIRE, refire, 1);
    return vgf::RESULT_OK;
}
