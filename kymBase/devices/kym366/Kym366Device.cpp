/*
 * Runs one recorder from identification to the end of a recording by sending vendor requests and
 * bulk stimulus blocks over USB. Initialisation opens it, reads its serial text, fills the channel
 * tables, quiets it and closes it again. For a recording, PreStartSetup must come before
 * StartAcquisition: it computes and keeps the channel, input and timer words and the byte rate,
 * which the reader start and RestartSweep use later. The output methods share a cache of the last
 * stimulus sent, so an unchanged one is fired again without a new transfer; whatever stops the
 * outputs has to clear that cache.
 */
#include "devices/kym366/Kym366Device.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "channels/DacChannelSettings.h"

namespace {

// The five filter modes of the analog input.
struct Kym366Mode
{
    const char* name;
    // In thousandths of a hertz, so that 0.05 Hz can be held as the integer 50; the low-pass
    // corner beside it is in whole hertz.
    int highPassMilliHz;
    int lowPassHz;
    int gainCode;
    int hardwareCode;
    // Has to agree with what RangeOfGain returns for gainCode, because SetInputMode later sets the
    // limits from that function: code 4 is 12.5 in both places.
    float range;
    float displayLimit;
};

// The position in this table is the mode number given to the channel, and mode 0 is chosen at
// initialisation. The names are only marked for translation here; the lookup happens when the
// modes are added, in the language then active.
const Kym366Mode MODES[] = {
    {wxTRANSLATE("ECG1 0.5-30Hz 10mV"), 500, 30, 4, 155, 12.5f, 20.0f},
    {wxTRANSLATE("ECG2 0.05-150Hz 10mV"), 50, 150, 4, 153, 12.5f, 20.0f},
    {wxTRANSLATE("EMG 5-10kHz 10mV"), 5000, 10000, 4, 155, 12.5f, 20.0f},
    {wxTRANSLATE("EEG 0.5-30Hz 5mV"), 500, 30, 5, 163, 5.0f, 10.0f},
    {wxTRANSLATE("ERG 0.5-2kHz 2.5mV"), 500, 2000, 6, 163, 2.5f, 10.0f},
};

// Converter of the modes: linear, with the channel's low-pass.
constexpr int LINEAR_WITH_LOW_PASS = 3;
// Raw 0 stands for the negative end of a range and 65535 for the positive end, so zero signal lies
// near the middle of the raw scale.
constexpr float RAW_TOP = 65535.0f;

} // namespace

CKym366Device::CKym366Device() : CDevice(-1)
{
}

// The result of the initialisation is not available from a constructor. Because the call is made
// during construction, it runs this class's version even when a derived object is being built.
CKym366Device::CKym366Device(int deviceIndex) : CDevice(deviceIndex)
{
    InitializeDevice();
}

CKym366Device::CKym366Device(int deviceIndex, int model) : CDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    // A simulated device: the model's tables, never any USB traffic.
    CommonInitialization(model);
    // A model other than MODEL_KYM366 gets the common values but no channels, and is marked with
    // -1.
    m_model = model == MODEL_KYM366 ? model : -1;
}

// Stores the index and the name used in log lines, and does no identification, so a class built on
// this one can run its own.
CKym366Device::CKym366Device(int deviceIndex, const wxString& className) : CDevice(deviceIndex)
{
    m_class_name = className;
}

CKym366Device::CKym366Device(const CKym366Device& other) : CDevice(other)
{
}

CKym366Device& CKym366Device::operator=(const CKym366Device& other)
{
    CDevice::operator=(other);
    return *this;
}

CKym366Device::~CKym366Device() = default;

// ---------------------------------------------------------------------------
// Tables and identification

float CKym366Device::RangeOfGain(int gainCode) const
{
    // Half the input span in mV: code 4 means -12.5 to +12.5 mV. Codes outside 1 to 6 take the
    // widest range, 250.
    switch (gainCode)
    {
    case 1: return 125.0f;
    case 2: return 50.0f;
    case 3: return 25.0f;
    case 4: return 12.5f;
    case 5: return 5.0f;
    case 6: return 2.5f;
    default: return 250.0f;
    }
}

// Starting values that identification may correct afterwards. With the sent flag off and the cache
// cleared, the next recording sends its stimulus in full.
void CKym366Device::CommonValues()
{
    m_filter_step = true;
    m_parameters_sent = false;
    ClearBlockCache();
    m_sync_family = SYNC_FAMILY;
    m_timer_word = 1;
    m_bytes_per_second = 100;
}

void CKym366Device::NameAndDigitalInput(const wxString& name)
{
    SetDeviceName(name);
    m_num_digital_inputs = 1;
    m_num_digital_outputs = 0;
    m_bytes_per_sample = 2;
    m_din_channels.assign(1, CDigInputChannel());
}

// Assigning the channel lists replaces the channels, so earlier modes and output settings are lost
// and references to old channels become invalid. For any other model the function ends after the
// common values.
void CKym366Device::CommonInitialization(int model)
{
    CommonValues();
    if (model != MODEL_KYM366)
        return;

    NameAndDigitalInput(wxS("KYM366"));
    m_analog_channels.assign(1, CAnalogInChannel());
    CAnalogInChannel& input = m_analog_channels.front();
    input.SetModeCount(static_cast<int>(std::size(MODES)), 0);
    for (const Kym366Mode& mode : MODES)
    {
        ChannelModeInfo info{mode.displayLimit, -mode.displayLimit, mode.range, RAW_TOP, -mode.range, 0.0,
                             mode.gainCode, wxString(), wxString(), mode.hardwareCode};
        input.AddMode(info, _("mV"), wxGetTranslation(mode.name), mode.highPassMilliHz, mode.lowPassHz, 0,
                      LINEAR_WITH_LOW_PASS);
    }
    input.SetMode(0);
    AddOutputAndRates();
}

void CKym366Device::AddOutputAndRates()
{
    m_output_channels.assign(1, CDacChannel());
    CDacChannel& output = m_output_channels.front();
    output.SetModeCount(1, 0);
    // Recorded output words use the scale of the stimulus level codes: 0 is -5 V and 65535 is +5
    // V.
    ChannelModeInfo record{5.0f, -5.0f, 5.0, RAW_TOP, -5.0, 0.0, 1, wxString(), wxString(), 0};
    output.AddMode(record, _("Volts"), _("Record"), -1, -1, 0, 0);
    DacOutputCapabilities capabilities;
    capabilities.maxDelay = 0.6f;
    capabilities.minAmplitude = -5.0f;
    capabilities.maxAmplitude = 5.0f;
    capabilities.amplitudeResolution = 0.001f;
    capabilities.segmentLimit = 65000;
    // The base tick of the stimulus, 40 µs, in seconds. The block builders derive both the tick
    // counts and the clock divider from it, so a change here alters every time they send.
    capabilities.timeBase = 0.00004f;
    capabilities.maxWidth = 1.2f;
    capabilities.maxWidthMode1 = 1.2f;
    capabilities.maxRepetitions = 30000;
    capabilities.maxInterTrain = 0.6f;
    capabilities.segmentMemory = 0;
    capabilities.offeredModes = 127;
    capabilities.flags = 879;
    output.SetOutputCapabilities(capabilities);

    m_max_rate = 200000.0f;
    m_max_rate_is_aggregate = true;
    m_single_base_rate = 10000.0f;
    m_min_hw_rate = 100.0f;
}

bool CKym366Device::RequestWithLength(uint8_t code, uint16_t value, uint16_t index, uint16_t length, uint8_t* reply)
{
    return m_usb.UsbVendorCmdRead(code, value, index, length, reply);
}

// The reply length is 0 until identification has found a firmware number above 2, and 8 from then
// on. The identification and synchronisation requests need their own lengths and go through
// RequestWithLength.
bool CKym366Device::Request(uint8_t code, uint16_t value, uint16_t index)
{
    // Replies of the ordinary requests are read and ignored.
    return RequestWithLength(code, value, index, m_reply_length, m_scratch.data());
}

// On success the recorder stays open for the caller's next requests. The tables are filled before
// the identification values are stored, so the common defaults cannot overwrite what was read.
int CKym366Device::OpenAndIdentify(int expectedModel, bool withYear)
{
    m_usb.CloseUsbDev();
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    // Goes back to 0 because the recorder opened now may have older firmware than the one
    // identified before.
    m_reply_length = 0;
    if (m_model != expectedModel)
        return RefuseModel();
    CommonInitialization(expectedModel);
    wxMilliSleep(10);

    // Zero-filled so that a short reply ends the serial text at the first byte not received.
    std::array<uint8_t, CClassicProtocol::IDENTIFY_LENGTH> block{};
    if (!RequestWithLength(CClassicProtocol::REQ_IDENTIFY, CClassicProtocol::IDENTIFY_VALUE, 0,
                           CClassicProtocol::IDENTIFY_LENGTH, block.data()))
    {
        return AbandonIdentification();
    }
    const ClassicIdentification id = CClassicProtocol::ParseIdentification(block.data(), block.size(), withYear);
    SetSerial(id.serial);
    m_board = id.board;
    m_year = id.year;
    m_firmware_version = id.firmware;
    if (m_firmware_version > 2)
        m_reply_length = CClassicProtocol::REPLY_LENGTH_NEW_FIRMWARE;
    m_analog_mask = 0xFF;
    m_output_mask = 0;
    return vgf::RESULT_OK;
}

// Once the recorder is identified, the requests that quiet it are sent without checking their
// results, so success here means identified, not that each setting was accepted.
int CKym366Device::InitializeDevice()
{
    Log(m_class_name + wxS("::InitializeDevice() entered\n"));
    const int identified = OpenAndIdentify(MODEL_KYM366, true);
    if (identified != vgf::RESULT_OK)
        return identified;
    // Has to follow OpenAndIdentify, which turns the filter step on with the common values and
    // reads the firmware number tested here.
    if (m_firmware_version > 4)
        m_filter_step = false;

    // Quiet the recorder and leave the input in a known filter setting.
    Request(CClassicProtocol::REQ_STOP, CClassicProtocol::QUIET_VALUE, CClassicProtocol::QUIET_INDEX);
    Request(CClassicProtocol::REQ_OUTPUT_OFF, CClassicProtocol::OUTPUT_OFF_VALUE, 0);
    SetInputMode();
    // Overrides the filters SetInputMode has just sent. Index 12 is the 200 Hz low-pass entry, and
    // 0x3C is the word for gain 6 with high-pass code 0x20. The selected mode is sent again by
    // PreStartSetup.
    Request(CClassicProtocol::REQ_INPUT_MODE, 12, 0x3C);
    wxMilliSleep(10);
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

// Sends the current mode's filters and gain, then scales the channel to match. For the first mode,
// 30 Hz gives index 3, and 500 mHz with gain 4 gives the word 0x34 and a range of 12.5.
int CKym366Device::SetInputMode()
{
    Log(m_class_name + wxS("::SetInputMode() entered\n"));
    if (m_analog_channels.empty())
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    CAnalogInChannel& input = m_analog_channels.front();
    int highPass = 0;
    int lowPass = 0;
    int gainCode = 0;
    int third = 0;
    if (input.GetModeParameters(highPass, lowPass, gainCode, third) != 0)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    const uint16_t lowPassIndex = CClassicProtocol::LowPassIndex(lowPass, m_filter_step);
    const uint16_t highPassCode = CClassicProtocol::HighPassCode(highPass, m_board, m_year, UsesYearRule());
    const uint16_t word = CClassicProtocol::GainHighPassWord(gainCode, highPassCode);
    const float range = RangeOfGain(gainCode);

    wxMilliSleep(15);
    if (!Request(CClassicProtocol::REQ_INPUT_MODE, lowPassIndex, word))
    {
        Log(m_class_name + wxS("::SetInputMode : Failed to Set Filter Values. \n"));
        return vgf::ERR_SENDING_COMMAND;
    }
    wxMilliSleep(15);
    // Reached after the request succeeded, so a refused setting leaves the old scale in place. An
    // inverted scale swaps the two ends: raw 0 then reads as +range and 65535 as -range.
    const float top = IsScaleInverted() ? -range : range;
    input.SetModeLimits(-1, top, RAW_TOP, -top, 0.0f);
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Recording

int CKym366Device::SubFrameRate() const
{
    // Oversampling times sample rate, cut to an integer: 4 * 2500 gives 10000. A product below 1
    // becomes 0, which TimerWord refuses.
    return static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
}

// Prepares the recorder in a fixed order: stop, stimulus, input filters, channel selection, timer,
// synchronisation mode, with a pause between steps. A refused stop, stimulus block, channel
// selection or timer ends the setup with an error.
int CKym366Device::PreStartSetup(wxStatusBar*)
{
    Log(m_class_name + wxS("::PreStartSetup() entered\n"));
    m_digital_output_state = 0;
    const int check = CheckDevice();
    if (check != 0)
        return check;

    // Words of this recording. A rate below one sub-frame per second has no
    // timer word: refuse before anything reaches the recorder.
    const uint16_t analogSelection = static_cast<uint16_t>(m_analog_mask & 1u);
    // Bit 0 asks for the recorded output and bit 1 for the digital input, so both together give 3.
    const uint16_t channelWord =
        static_cast<uint16_t>((m_output_mask & 1u) | ((m_din_mask & 1u) ? 2u : 0u));
    uint16_t timerWord = 0;
    if (!CClassicProtocol::TimerWord(m_active_analog_count, SubFrameRate(), timerWord))
    {
        Log(m_class_name + wxS("::PreStartSetup: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }

    if (!Request(CClassicProtocol::REQ_STOP, CClassicProtocol::STOP_RECORDING_VALUE,
                 CClassicProtocol::STOP_RECORDING_INDEX))
    {
        Log(m_class_name + wxS("::PreStartSetup: Failed to Stop Recording\n"));
        return vgf::ERR_SENDING_COMMAND;
    }
    wxMilliSleep(25);

    // Kept as members because RestartSweep sends the channel words again without computing them.
    m_analog_selection = analogSelection;
    m_channel_word = channelWord;
    m_timer_word = timerWord;

    // Skipped when a stimulus was already sent since the last reset of the flag, so it is not sent
    // a second time. Custom waveforms are loaded here as well, since the last argument is true.
    if (!m_parameters_sent)
    {
        for (size_t i = 0; i < m_output_channels.size(); ++i)
        {
            // A programme the recorder refused: the recording does not start without its stimulus.
            if (SendDacParameters(static_cast<int>(i), 1, true) == vgf::ERR_STIM_BLOCK_WRITE)
                return vgf::ERR_STIM_BLOCK_WRITE;
            wxMilliSleep(25);
        }
    }

    m_bytes_per_second = SubFrameRate() * 2 * m_active_analog_count;

    // Needed for each recording because initialisation leaves the recorder with a fixed filter
    // setting instead of the selected mode's.
    SetInputMode();
    wxMilliSleep(25);

    if (!Request(CClassicProtocol::REQ_START, m_channel_word, m_analog_selection))
    {
        Log(m_class_name + wxS("::PreStartSetup: Failed to Setup Hardware Channels\n"));
        return vgf::ERR_SENDING_COMMAND;
    }
    wxMilliSleep(25);

    if (!Request(CClassicProtocol::REQ_TIMER, 0, m_timer_word))
    {
        Log(m_class_name + wxS("::PreStartSetup: Failed to Set InterSample Delay\n"));
        return vgf::ERR_SENDING_COMMAND;
    }

    const uint16_t syncMode = CClassicProtocol::SyncModeWord(m_sync_enabled, m_is_first, m_sync_mode);
    wxMilliSleep(100);
    Request(CClassicProtocol::REQ_SYNC_MODE, syncMode, 0);
    wxMilliSleep(25);
    return vgf::RESULT_OK;
}

// Relies on the byte rate PreStartSetup computed; without that call it would still be the
// placeholder 100 from CommonValues.
int CKym366Device::StartAcquisition(int)
{
    Log(m_class_name + wxS("::StartAcquisition() entered\n"));
    return CheckAndStartReading(m_bytes_per_second);
}

// With 3 active channels and an oversampling of 4, one sample takes 3 * 2 * 4 = 24 bytes, and only
// whole samples are taken from the ring. On an error, frames is 0.
int CKym366Device::ReadData(float* values, int capacity, int& frames, CDeviceMark*,
                            const std::atomic<bool>* runFlag)
{
    // W words per sub-frame, S sub-frames per sample; a device without active
    // channels has no frame to read.
    return CClassicProtocol::ReadClassicFrames(m_usb, m_read_buffer, m_oversampling, m_active_analog,
                                               m_active_outputs, m_active_dins, m_active_total, values, capacity,
                                               frames, runFlag);
}

// Uses the quiet values rather than the stop-recording ones, so the sweep is paused without the
// full stop that Stop sends.
int CKym366Device::StopSweep()
{
    return StopSweepWith([this] {
        Request(CClassicProtocol::REQ_STOP, CClassicProtocol::QUIET_VALUE, CClassicProtocol::QUIET_INDEX);
    });
}

// Repeats the start request alone. The timer and filters are not sent again, so this relies on an
// earlier PreStartSetup.
int CKym366Device::RestartSweep(int)
{
    return RestartSweepWith([this] { return Request(CClassicProtocol::REQ_START, m_channel_word, m_analog_selection); });
}

int CKym366Device::Stop()
{
    Log(m_class_name + wxS("::Stop() entered\n"));
    // The reader is stopped first, with a pause, before the recorder itself is told to stop.
    m_usb.Stop();
    wxMilliSleep(100);
    if (m_usb.IsOpen())
    {
        if (!Request(CClassicProtocol::REQ_STOP, CClassicProtocol::STOP_RECORDING_VALUE,
                     CClassicProtocol::STOP_RECORDING_INDEX))
            return vgf::ERR_SENDING_COMMAND;
        // Drives both synchronisation bits to 0; the level read back is not used.
        ProbeSync(0, 0, 0);
    }
    ClearBlockCache();
    m_read_buffer.clear();
    m_read_buffer.shrink_to_fit();
    // Makes the next PreStartSetup send the stimulus again, which must happen in full since the
    // cache has been cleared too.
    m_parameters_sent = false;
    m_start_outputs = 0;
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Outputs, digital outputs and synchronisation

int CKym366Device::StopOutputs()
{
    // Cleared even when the device is closed, so the next stimulus is transferred in full. The
    // return value is 1 when the stop request was accepted and 0 otherwise, not a result code.
    ClearBlockCache();
    if (!m_usb.IsOpen())
        return 0;
    return Request(CClassicProtocol::REQ_STOP, CClassicProtocol::STOP_RECORDING_VALUE,
                   CClassicProtocol::STOP_RECORDING_INDEX)
               ? 1
               : 0;
}

// On a closed device nothing is sent and the result is still success. With custom false, a custom
// waveform is not loaded, just fired again from what the recorder holds.
int CKym366Device::StartDacs(uint32_t mask, bool fire, bool custom)
{
    // The block fires the output: a refused one starts nothing, and is the result.
    int result = vgf::RESULT_OK;
    if (m_usb.IsOpen())
    {
        SendOutputProgrammes(mask, 1, result, [&](int n) { return SendDacParameters(n, fire ? 1 : 0, custom); });
        Log(m_class_name + wxString::Format(wxS("::StartDacs: dac_fire = %d \n"), static_cast<int>(mask)));
    }
    return result;
}

int CKym366Device::StopDacs(uint32_t mask)
{
    if (m_usb.IsOpen() && (mask & 1u))
    {
        Request(CClassicProtocol::REQ_OUTPUT_OFF, CClassicProtocol::OUTPUT_OFF_VALUE, 0);
        // After switching off, an unchanged stimulus must be transferred again rather than merely
        // fired, so the cached copy is dropped.
        ClearBlockCache();
    }
    return vgf::RESULT_OK;
}

int CKym366Device::SetDigitalOutputs(int bits)
{
    return SendDigitalOutputsWith(bits, 0xFF, m_digital_output_state, [this](uint16_t state) {
        return Request(CClassicProtocol::REQ_DIGITAL_OUT, state, 0);
    });
}

int CKym366Device::ChangeOutputSetting(const OutputParamChange& change)
{
    // Output numbers run across devices: with a first output of 2, number 2 is local output 0. A
    // number belonging to another device is ignored and counts as success.
    const int local = change.output - m_first_output;
    if (m_first_output < 0 || local < 0 || local >= static_cast<int>(m_output_channels.size()))
        return vgf::RESULT_OK;
    CDacChannelSettings& settings = m_output_channels[static_cast<size_t>(local)].GetSettings();
    // The change asks to stop (negative), or to start or go on with new values.
    const int start = settings.ApplyParamChange(change);
    const uint32_t mask = 1u << local;
    if (start < 0 || settings.m_mode == CDacChannelSettings::MODE_OFF)
        return StopDacs(mask);
    return StartDacs(mask, true, false);
}

// The analog outputs are stepped before the digital state is sent, and the return value reports
// the analog step alone.
int CKym366Device::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    const int stepped = StepOutputs(command, 1);
    CClassicProtocol::ApplyDigitalOutputCommand(*this, command, m_first_digital_output, m_digital_output_state);
    return stepped;
}

// Takes one of three routes: an output that is off is switched off, a custom waveform is loaded or
// fired again, and any other mode gets a parameter block. The block is transferred when it differs
// from the cached one; otherwise a short fire request replaces the transfer.
int CKym366Device::SendDacParameters(int output, int fire, bool custom)
{
    Log(m_class_name + wxS("::SendDacParameters \n"));
    if (output < 0 || output >= static_cast<int>(m_output_channels.size()))
        return vgf::ERR_INVALID_CHANNEL;
    CDacChannelSettings& settings = m_output_channels[static_cast<size_t>(output)].GetSettings();
    m_parameters_sent = true;

    if (settings.m_mode == CDacChannelSettings::MODE_OFF)
    {
        Request(CClassicProtocol::REQ_OUTPUT_OFF, CClassicProtocol::OUTPUT_OFF_VALUE, 0);
        return vgf::RESULT_OK;
    }
    if (settings.m_mode == CDacChannelSettings::MODE_CUSTOM_VOLTAGE ||
        settings.m_mode == CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE)
    {
        if (custom)
            return SendCustomDacParameters(output);
        Request(CClassicProtocol::REQ_FIRE, static_cast<uint16_t>(fire), 0);
        return vgf::RESULT_OK;
    }

    std::array<uint8_t, CClassicProtocol::PARAMETER_BLOCK_BYTES> block{};
    if (!CClassicProtocol::BuildParameterBlock(settings, fire, block.data()))
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    // The 39 bytes compared include the fire byte, so a stimulus sent earlier without firing does
    // not match one that should fire, and the whole block is written.
    if (std::equal(block.begin(), block.begin() + CClassicProtocol::PARAMETER_COMPARE_BYTES, m_block_cache.begin()))
    {
        if (!Request(CClassicProtocol::REQ_FIRE, static_cast<uint16_t>(fire), 0))
            Log(m_class_name + wxS("::SendDacParameters: Error Refiring DAC\n"));
        wxMilliSleep(20);
        return vgf::RESULT_OK;
    }
    if (!m_usb.UsbDataWritePipeSent(static_cast<uint32_t>(block.size()), block.data()))
    {
        Log(m_class_name + wxS("::SendDacParameters: Error Sending Dac Parameters\n"));
        return vgf::ERR_STIM_BLOCK_WRITE;
    }
    // Updated after a successful write only, so a refused block is not mistaken for one the
    // recorder holds, and the next attempt transfers it again.
    std::copy(block.begin(), block.end(), m_block_cache.begin());
    wxMilliSleep(100);
    return vgf::RESULT_OK;
}

// Announces the count and clock divider, writes the block, then ends with the level of the last
// value; the order matters because the announcement describes the data that follows. The caller
// must have checked the output number.
int CKym366Device::SendCustomDacParameters(int output)
{
    const CDacChannelSettings& settings = m_output_channels[static_cast<size_t>(output)].GetSettings();
    std::vector<uint8_t> entries;
    uint16_t count = 0;
    uint16_t clockDivider = 0;
    uint16_t lastLevel = 0;
    // Fewer than two values or no time step leaves nothing to play, so the output is switched off
    // and this counts as success.
    if (!CClassicProtocol::BuildCustomEntries(settings, entries, count, clockDivider, lastLevel))
    {
        Request(CClassicProtocol::REQ_OUTPUT_OFF, CClassicProtocol::OUTPUT_OFF_VALUE, 0);
        ClearBlockCache();
        return vgf::RESULT_OK;
    }
    if (std::equal(entries.begin(), entries.end(), m_block_cache.begin()))
    {
        Request(CClassicProtocol::REQ_FIRE, 1, 1);
        return vgf::RESULT_OK;
    }
    Request(CClassicProtocol::REQ_CUSTOM_ANNOUNCE, count, clockDivider);
    // The transfer has a fixed size of 1024 bytes, and zeros fill what the entries leave free.
    // BuildCustomEntries limits the entries to that size, so the copy fits.
    std::array<uint8_t, CClassicProtocol::CUSTOM_BLOCK_BYTES> block{};
    std::copy(entries.begin(), entries.end(), block.begin());
    if (!m_usb.UsbDataWritePipeSent(static_cast<uint32_t>(block.size()), block.data()))
        return vgf::ERR_STIM_BLOCK_WRITE;
    std::copy(entries.begin(), entries.end(), m_block_cache.begin());
    Request(CClassicProtocol::REQ_CUSTOM_END, 1, lastLevel);
    return vgf::RESULT_OK;
}

// Returns whether the first reply byte is nonzero. Bit 0 of the word is the level and bit 1 the
// drive, so both set give 3. With readOnly set, the drive request is skipped and the lines are
// just read.
bool CKym366Device::ProbeSync(int level, int drive, int readOnly)
{
    CheckDevice();
    if (!m_usb.IsOpen())
        return false;
    const uint16_t word = readOnly ? 0 : static_cast<uint16_t>((level ? 1 : 0) + (drive ? 2 : 0));
    if (!readOnly)
        RequestWithLength(CClassicProtocol::REQ_SYNC_DRIVE, word, 0, CClassicProtocol::SYNC_REPLY_LENGTH,
                          m_scratch.data());
    // The scratch buffer also receives the replies of other requests. Clearing the byte first
    // makes a failed read return false instead of an old value.
    m_scratch[0] = 0;
    RequestWithLength(CClassicProtocol::REQ_SYNC_READ, word, 0, CClassicProtocol::SYNC_REPLY_LENGTH,
                      m_scratch.data());
    return m_scratch[0] != 0;
}

// Success is also returned when no device answers or the user declines, and then no report is
// written; the report text tells the cases apart, not the result. After a test the device is
// closed.
int CKym366Device::TestHardware(int, int, int)
{
    if (CheckDevice() != 0)
        return vgf::RESULT_OK;
    if (!AskUser(_("Connect the QV366K Test cable \n and press YES to Test Hardware\n NO to quit the Testing."),
                 _("Testing QV366K")))
        return vgf::RESULT_OK;
    SetTestReport(wxS("Testing QV366K \n "));
    wxMilliSleep(100);
    // The recorder has answered, but no signal is measured: say so rather
    // than report a passed test.
    SetTestReport(GetTestReport() + _("Device responds; no signal test is made for this recorder\n"));
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}
