/*
 * Drives a one-input recorder with short vendor requests for control and a data pipe for samples.
 * Identification learns the firmware and from it the reply length that later requests use.
 * PreStartSetup works out the timer word, byte rate and channel words and programs the recorder;
 * StartAcquisition, ReadData and the sweep calls rely on those values, so set-up has to come
 * first. ReadData averages the oversampled words into one float per channel and frame.
 */
#include "devices/qv366j/Kym566PDevice.h"

#include <algorithm>

#include <wx/intl.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "devices/kym366/ClassicProtocol.h"

namespace {

constexpr int QV_SYNC_FAMILY = 0;
// Equals the number of entries in QV_MODES; a new mode needs both changed.
constexpr int QV_MODE_ROOM = 3;
constexpr int QV_LINEAR = 0;
constexpr int QV_TIMER_CLOCK = 200000;
constexpr int QV_IMPEDANCE_CLOCK = 100000;

struct Qv366jMode
{
    // Holds the untranslated text: wxTRANSLATE only marks it for the catalogue, and the lookup
    // happens when the mode is added.
    const char* name;
    bool impedance;
    int highPassMilliHz;
    // The value sent to the recorder, which is not the table index: Grounded is entry 2 but has
    // code 4.
    int hardwareCode;
};

const Qv366jMode QV_MODES[] = {
    {wxTRANSLATE("Zebrafish"), false, 500, 0},
    {wxTRANSLATE("Impedance"), true, 0, 1},
    {wxTRANSLATE("Grounded"), false, 500, 4},
};

} // namespace

bool CKym566PDevice::TimerWord(int analogInputs, int subFrameRate, uint16_t& word)
{
    // Keeps the division below from dividing by zero; the output word is left untouched on
    // failure.
    if (subFrameRate < 1)
        return false;
    // The division is done in integers. One input at 10000 sub-frames per second gives 200000 /
    // 10000 - 1 + 1 = 20; each further input takes one off.
    word = static_cast<uint16_t>(QV_TIMER_CLOCK / subFrameRate - analogInputs + 1);
    return true;
}

// A timer word of 20 gives 100000 / 100 = 1000, and the initial word of 1 gives 20000.
uint16_t CKym566PDevice::ImpedanceDriveWord(uint16_t timerWord)
{
    // A timer word of 0 (a rate the recorder cannot make) drives nothing.
    return timerWord == 0 ? 0 : static_cast<uint16_t>(QV_IMPEDANCE_CLOCK / (timerWord * 5));
}

CKym566PDevice::CKym566PDevice(int deviceIndex) : CDevice(deviceIndex)
{
    // The virtual call resolves to this class while the constructor runs, not to an override
    // further down.
    InitializeDevice();
}

CKym566PDevice::CKym566PDevice(int deviceIndex, int model) : CDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    // CommonInitialization fills the tables only for the QV-366J, so a simulated device of another
    // model is marked with -1.
    m_model = model == MODEL_QV366J ? model : -1;
}

void CKym566PDevice::CommonInitialization(int model)
{
    m_sync_family = QV_SYNC_FAMILY;
    // Starts at 1, not 0, so an impedance drive word can be worked out before any set-up has run.
    m_timer_word = 1;
    m_bytes_per_second = 100;
    if (model != MODEL_QV366J)
        return;

    SetDeviceName(wxS("QV-366J"));
    m_din_channels.clear();
    m_num_digital_inputs = 0;
    m_bytes_per_sample = 2;
    m_output_channels.clear();

    // Replaces the channel instead of adding to it, so a repeated identification does not pile up
    // modes.
    m_analog_channels.assign(1, CAnalogInChannel());
    CAnalogInChannel& input = m_analog_channels.front();
    input.SetModeCount(QV_MODE_ROOM, 0);
    for (const Qv366jMode& mode : QV_MODES)
    {
        // Signed words: -5000 uV at 65535, 0 at 0; the impedance reads in kOhm.
        ChannelModeInfo info = mode.impedance
                                   ? ChannelModeInfo{200.0f, -200.0f, 0.6228418, 1.0f, 0.6197979, 0.0, 0,
                                                     wxString(), wxString(), mode.hardwareCode}
                                   : ChannelModeInfo{200.0f, -200.0f, -5000.0, 65535.0f, 0.0, 0.0, 0,
                                                     wxString(), wxString(), mode.hardwareCode};
        const wxString units = mode.impedance ? _("Kohm") : CClassicProtocol::MicroVoltUnits();
        input.AddMode(info, units, wxGetTranslation(mode.name), mode.highPassMilliHz, 2000, 0, QV_LINEAR);
    }
    // Entry 0 has hardware code 0, so the SetInputMode call during identification sends no
    // impedance drive.
    input.SetMode(0);

    m_max_rate = 100000.0f;
    m_max_rate_is_aggregate = true;
    m_single_base_rate = 10000.0f;
    m_min_hw_rate = 100.0f;
}

bool CKym566PDevice::Request(uint8_t code, uint16_t value, uint16_t index)
{
    // The reply lands in m_scratch and is not looked at; only success counts. The reply length
    // must therefore stay within the 64 bytes of that buffer.
    return m_usb.UsbVendorCmdRead(code, value, index, m_reply_length, m_scratch.data());
}

int CKym566PDevice::SubFrameRate() const
{
    // Truncates toward zero: 4 x 2500 gives 10000, while a product below 1 gives 0, which
    // TimerWord refuses.
    return static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
}

int CKym566PDevice::InitializeDevice()
{
    Log(wxS("CKym566PDevice::InitializeDevice() entered\n"));
    m_usb.CloseUsbDev();
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    // A length from an earlier identification must not survive, since the firmware may differ this
    // time.
    m_reply_length = 0;
    if (m_model != MODEL_QV366J)
        return RefuseModel();
    CommonInitialization(MODEL_QV366J);
    wxMilliSleep(10);
    std::array<uint8_t, CClassicProtocol::IDENTIFY_LENGTH> block{};
    if (!m_usb.UsbVendorCmdRead(REQ_IDENTIFY, CClassicProtocol::IDENTIFY_VALUE, 0, CClassicProtocol::IDENTIFY_LENGTH,
                                block.data()))
    {
        return AbandonIdentification();
    }
    const ClassicIdentification id =
        CClassicProtocol::ParseIdentificationAt(block.data(), block.size(), SERIAL_FIRST_BYTE, SERIAL_CHARACTERS, false);
    SetSerial(id.serial);
    m_board = id.board;
    m_firmware_version = id.firmware;
    // Has to precede the first Request below, which already uses the length. Firmware 2 keeps 0,
    // firmware 3 gets the longer reply.
    if (m_firmware_version > 2)
        m_reply_length = CClassicProtocol::REPLY_LENGTH_NEW_FIRMWARE;
    m_analog_mask = 0xFF;
    m_output_mask = 0;
    Request(REQ_STOP, CClassicProtocol::QUIET_VALUE, CClassicProtocol::QUIET_INDEX);
    SetInputMode();
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

int CKym566PDevice::SetInputMode()
{
    Log(wxS("CKym566PDevice::SetInputMode() entered\n"));
    int code = 0;
    // The empty test comes first because front() on an empty vector is undefined.
    if (m_analog_channels.empty() || m_analog_channels.front().GetModeHardwareCode(code) != 0)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    // The drive depends on m_timer_word, so a new timer word must be stored before this method is
    // called.
    const uint16_t drive = code == IMPEDANCE_CODE ? ImpedanceDriveWord(m_timer_word) : 0;
    Request(REQ_INPUT_MODE, drive, static_cast<uint16_t>(code));
    return vgf::RESULT_OK;
}

int CKym566PDevice::PreStartSetup(wxStatusBar*)
{
    Log(wxS("CKym566PDevice::PreStartSetup() entered\n"));
    m_digital_output_state = 0;
    const int check = CheckDevice();
    if (check != 0)
        return check;
    uint16_t timerWord = 0;
    // Worked out into a local before anything is sent, so an unusable rate leaves both the
    // recorder and the stored timer word unchanged.
    if (!TimerWord(m_active_analog_count, SubFrameRate(), timerWord))
    {
        Log(wxS("CKym566PDevice::PreStartSetup: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    if (!Request(REQ_STOP, CClassicProtocol::STOP_RECORDING_VALUE, CClassicProtocol::STOP_RECORDING_INDEX))
    {
        Log(wxS("CKym566PDevice::PreStartSetup: Failed to Stop Recording\n"));
        return vgf::ERR_SENDING_COMMAND;
    }
    wxMilliSleep(25);
    // There is one input, so only bit 0 of the mask counts: 0xFF becomes 1. This word and the
    // channel word are kept because RestartSweep sends them again.
    m_analog_selection = static_cast<uint16_t>(m_analog_mask & 1u);
    m_channel_word = (m_din_mask & 1u) ? 2 : 0;
    m_timer_word = timerWord;
    // Two bytes per word: 10000 sub-frames per second with one input make 20000 bytes per second.
    m_bytes_per_second = SubFrameRate() * 2 * m_active_analog_count;

    // Comes after the new timer word is stored, because the impedance drive is derived from it.
    SetInputMode();
    wxMilliSleep(25);
    if (!Request(REQ_START, m_channel_word, m_analog_selection))
    {
        Log(wxS("CKym566PDevice::PreStartSetup: Failed to Setup Hardware Channels\n"));
        return vgf::ERR_SENDING_COMMAND;
    }
    wxMilliSleep(25);
    if (!Request(REQ_TIMER, m_timer_word, 0))
    {
        Log(wxS("CKym566PDevice::PreStartSetup: Failed to Set InterSample Delay\n"));
        return vgf::ERR_SENDING_COMMAND;
    }
    // Whatever the pipe held from before is dropped.
    std::array<uint8_t, DRAIN_BYTES> drain{};
    m_usb.UsbDataReadPipe(DRAIN_BYTES, drain.data());

    const uint16_t syncMode = CClassicProtocol::SyncModeWord(m_sync_enabled, m_is_first, m_sync_mode);
    wxMilliSleep(100);
    Request(REQ_SYNC_MODE, syncMode, 0);
    wxMilliSleep(25);
    return vgf::RESULT_OK;
}

int CKym566PDevice::StartAcquisition(int)
{
    Log(wxS("CKym566PDevice::StartAcquisition() entered\n"));
    // Uses the byte rate from PreStartSetup; without a set-up it would still be the initial 100.
    return CheckAndStartReading(m_bytes_per_second);
}

int CKym566PDevice::ReadData(float* values, int capacity, int& frames, CDeviceMark*,
                             const std::atomic<bool>* runFlag)
{
    const int words = m_active_analog_count;
    // An oversampling of 0 counts as 1, so a frame is not zero bytes long for that reason.
    const int subFrames = std::max(m_oversampling, 1);
    const int frameBytes = words * 2 * subFrames;
    // The loops below index m_active_analog by word, so the list and the count have to agree.
    const bool channelsMatch = static_cast<int>(m_active_analog.size()) == words;
    int take = 0;
    const int result = CClassicProtocol::TakeWantedFrames(m_usb, m_read_buffer, frameBytes, words, channelsMatch,
                                                          capacity, frames, runFlag, take);
    // Returns before anything is written to the caller's values.
    if (result != vgf::RESULT_OK)
        return result;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_read_buffer.data());
    for (int sample = 0; sample < take; ++sample)
    {
        // Words lie in the buffer sub-frame by sub-frame, with all channels in each. With one
        // input and an oversampling of 4, a frame is 8 bytes and its four words end as one float.
        for (int s = 0; s < subFrames; ++s)
            for (int w = 0; w < words; ++w)
            {
                // The cast restores the sign: bytes FF FF read as 65535 and become -1.
                const int16_t word = static_cast<int16_t>(CClassicProtocol::LittleEndianWord(bytes));
                m_active_analog[static_cast<size_t>(w)]->AddSample(word);
                bytes += 2;
            }
        for (int w = 0; w < words; ++w)
            *values++ = static_cast<float>(m_active_analog[static_cast<size_t>(w)]->TakeAverage());
    }
    frames = take;
    return vgf::RESULT_OK;
}

int CKym566PDevice::StopSweep()
{
    // Sends the same quiet pair as identification does, not the stop-recording pair that Stop
    // uses.
    return StopSweepWith([this] { Request(REQ_STOP, CClassicProtocol::QUIET_VALUE, CClassicProtocol::QUIET_INDEX); });
}

int CKym566PDevice::RestartSweep(int)
{
    // Only the channel words are sent again; the timer word and input mode are not repeated here.
    return RestartSweepWith([this] { return Request(REQ_START, m_channel_word, m_analog_selection); });
}

int CKym566PDevice::Stop()
{
    Log(wxS("CKym566PDevice::Stop() entered\n"));
    // The USB reading is ended before the recorder itself is told to stop.
    m_usb.Stop();
    wxMilliSleep(100);
    // A closed device gets no request but still has its buffer released below.
    if (m_usb.IsOpen() &&
        !Request(REQ_STOP, CClassicProtocol::STOP_RECORDING_VALUE, CClassicProtocol::STOP_RECORDING_INDEX))
        return vgf::ERR_SENDING_COMMAND;
    m_read_buffer.clear();
    // clear() alone keeps the capacity; this asks the library to give the memory back.
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

int CKym566PDevice::StopOutputs()
{
    if (!m_usb.IsOpen())
        return 0;
    // The answer is a count-like 1 or 0, not a result code: 0 stands for a closed device as well
    // as for a refused request.
    return Request(REQ_STOP, CClassicProtocol::STOP_RECORDING_VALUE, CClassicProtocol::STOP_RECORDING_INDEX) ? 1 : 0;
}

// With no stimulator output there is nothing to start or stop, so these calls report success
// without sending anything.
int CKym566PDevice::StartDacs(uint32_t, bool, bool) { return vgf::RESULT_OK; }
int CKym566PDevice::StopDacs(uint32_t) { return vgf::RESULT_OK; }
bool CKym566PDevice::ProbeSync(int, int, int) { return false; }
int CKym566PDevice::TestHardware(int, int, int) { return vgf::RESULT_OK; }

int CKym566PDevice::SetDigitalOutputs(int bits)
{
    // The mask limits the request to the single output byte. ChangeOutputCommand works with the
    // same state member.
    return SendDigitalOutputsWith(bits, 0xFF, m_digital_output_state,
                                  [this](uint16_t state) { return Request(REQ_DIGITAL_OUT, state, 0); });
}

int CKym566PDevice::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    // No output channel: only the digital bits apply.
    CClassicProtocol::ApplyDigitalOutputCommand(*this, command, m_first_digital_output, m_digital_output_state);
    return vgf::RESULT_OK;
}
