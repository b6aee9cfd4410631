/*
 * Provides what recorder drivers share: identity, channel bookkeeping, and default results for the
 * operations a driver replaces. GetDeviceAcquisitionSettings goes over the devices from first to
 * last, and each adds its channels to running totals in the settings, which gives every channel a
 * local index in its device and a global one in the settings. DeviceSetup then turns the global
 * selection bits into local masks and lists of active channels, and fixes oversampling, rate and
 * read buffer before StartDevice begins the acquisition. The user interface pointer and the output
 * count are shared by all devices and are therefore atomic.
 */
#include "acquisition/Device.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <wx/intl.h>
#include <wx/utils.h>

#include "acquisition/AcquisitionSettings.h"
#include "channels/DacChannelSettings.h"
#include "channels/Mark.h"
#include "foundation/DiagnosticLog.h"

// SetTestReport queues this event, with the report text as its string.
wxDEFINE_EVENT(DEVICE_EVT_HARDWARE_NAME, wxCommandEvent);

namespace {

// The pointer is stored and handed out but never deleted here, so the object must stay alive for
// as long as it is registered.
std::atomic<IDeviceUserInterface*> s_user_interface{nullptr};
// Outputs of all devices up to the last one filled in; the stimulator controls read it.
std::atomic<int> s_output_channel_count{4};

// Largest frames-per-read a set-up accepts: far above any chunk / frame ratio,
// low enough that the read buffer stays a few MiB.
constexpr int MAX_FRAMES_PER_READ = 1 << 16;

bool TestBit64(uint64_t bits, int index)
{
    // Shifting by a negative count or by 64 and more is undefined in C++, so the range is tested
    // before the shift. An index outside the mask counts as not selected.
    return index >= 0 && index < 64 && ((bits >> index) & 1u) != 0;
}

bool TestBit32(uint32_t bits, int index)
{
    return index >= 0 && index < 32 && ((bits >> index) & 1u) != 0;
}

// Clears the bits from `from` up to and including `last`.
template <typename T> void ClearBitsFrom(T& bits, int from, int last)
{
    // T{1} makes the shift as wide as the mask, which the 64-bit masks need, and `last` must stay
    // below that width. Clearing from 6 to 7 turns 0xFF into 0x3F; a start above `last` clears
    // nothing.
    for (int b = std::max(from, 0); b <= last; ++b)
        bits &= static_cast<T>(~(T{1} << b));
}

wxString NumberedTitle(const wxString& text, int number)
{
    return wxString::Format(wxS("%s %d"), text, number);
}

// Two mode lists offer the same modes: names and units in the same order (the
// calibration points move with every set-up of the recorder's gain).
bool SameModeNames(const std::vector<CChannelMode>& a, const std::vector<CChannelMode>& b)
{
    // This form of std::equal takes both ends and returns false for lists of different length, so
    // no separate size test is needed.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CChannelMode& x, const CChannelMode& y) {
        return x.m_name.Strip(wxString::both) == y.m_name.Strip(wxString::both) && x.m_units == y.m_units;
    });
}

// The entry holds the channel's mode table. A file keeps the modes of only
// some channels; the others keep the option list they were recorded with
// ("Off" and the mode names), which names the same table.
bool HoldsModeTable(const CChannelUnitsSettings& entry, const CHardwareChannel& channel)
{
    // An entry with modes of its own is judged by those alone. Otherwise option i + 1 is compared
    // with mode i, because option 0 is "Off": the options "Off", "ECG", "EEG" match a channel with
    // the modes "ECG" and "EEG". A channel without modes never matches.
    const std::vector<CChannelMode>& modes = channel.GetModes();
    if (!entry.GetModes().empty())
        return SameModeNames(entry.GetModes(), modes);
    const wxArrayString& options = entry.GetOptionNames();
    if (modes.empty() || options.size() != modes.size() + 1)
        return false;
    for (size_t i = 0; i < modes.size(); ++i)
        if (options[i + 1].Strip(wxString::both) != modes[i].m_name.Strip(wxString::both))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// CDeviceMark

void CDeviceMark::Set(int position, const wxString& text)
{
    m_position = position;
    m_text = CMark::CleanText(text);
}

void CDeviceMark::Clear()
{
    m_position = -1;
    m_text.clear();
}

// ---------------------------------------------------------------------------
// Construction and identity

CDevice::CDevice() : CDevice(-1)
{
}

CDevice::CDevice(int deviceIndex)
    : m_serial(_("None")), m_name(_("None")), m_device_index(deviceIndex)
{
}

// The event handler base is built afresh, so event bindings and queued events stay with the
// source. The USB transport, the channel tables and the recording state are not taken over either.
CDevice::CDevice(const CDevice& other) : wxEvtHandler()
{
    CopyIdentity(other);
}

CDevice& CDevice::operator=(const CDevice& other)
{
    if (this != &other)
        CopyIdentity(other);
    return *this;
}

// Both copy operations rest on this list, so a new member that belongs to the identity has to be
// added here. The active lists must stay out of it: they hold pointers into the channel tables of
// their own device.
void CDevice::CopyIdentity(const CDevice& other)
{
    m_max_rate = other.m_max_rate;
    m_single_base_rate = other.m_single_base_rate;
    m_min_hw_rate = other.m_min_hw_rate;
    m_max_rate_is_aggregate = other.m_max_rate_is_aggregate;
    m_name = other.m_name;
    m_serial = other.m_serial;
    m_model = other.m_model;
    m_device_index = other.m_device_index;
    m_sync_position = other.m_sync_position;
    m_first_analog = other.m_first_analog;
    m_first_output = other.m_first_output;
    m_first_din = other.m_first_din;
    m_first_digital_output = other.m_first_digital_output;
    m_is_first = other.m_is_first;
    m_is_last = other.m_is_last;
    m_sync_enabled = other.m_sync_enabled;
    m_sync_mode = other.m_sync_mode;
    m_requested_speed = other.m_requested_speed;
    m_barometric_pressure = other.m_barometric_pressure;
    m_ostra_enabled = other.m_ostra_enabled;
    m_driver_flag_a = other.m_driver_flag_a;
    m_driver_flag_b = other.m_driver_flag_b;
    m_pump_speed = other.m_pump_speed;
    m_device_value = other.m_device_value;
    m_hardware_setup = other.m_hardware_setup;
    m_name_sn_cache = other.m_name_sn_cache;
}

CDevice::~CDevice()
{
    // The transport's own destructor ends a reader that still runs.
    m_usb.CloseUsbDev();
}

void CDevice::SetSerial(const wxString& serial)
{
    m_serial = serial;
    // GetDeviceNameSN builds its text only when the cache is empty, so without this it would go on
    // returning the old serial.
    m_name_sn_cache.clear();
}

wxString CDevice::GetDeviceID() const
{
    if (m_serial.empty())
        return wxString();
    // Under synchronisation the index is appended, which keeps the IDs of devices apart: serial
    // "123" at index 1 gives "123_1".
    if (m_sync_mode != 0)
        return m_serial + wxString::Format(wxS("_%d"), m_device_index);
    return m_serial;
}

int CDevice::GetBarometricPressure(bool& valid) const
{
    // Both limits are valid values. A reading of 399 gives 760 with `valid` false, so the caller
    // gets a usable number either way and can still tell that it was not measured.
    valid = m_barometric_pressure >= 400 && m_barometric_pressure <= 1000;
    return valid ? m_barometric_pressure : 760;
}

CAnalogInChannel* CDevice::GetAnalogChannel(int index)
{
    if (index < 0 || index >= static_cast<int>(m_analog_channels.size()))
        return nullptr;
    // The address points into a vector and holds only until the channel table is resized or
    // rebuilt.
    return &m_analog_channels[static_cast<size_t>(index)];
}

uint32_t CDevice::GetFirstDigitalInputBits()
{
    return m_din_channels.empty() ? 0 : m_din_channels.front().TakeBits();
}

void CDevice::SetFirstDevice(bool first)
{
    m_is_first = first;
    // SetLastDevice looks at m_is_first, so for a lone device this call has to come first; the
    // mode then goes from 1 to 0.
    if (first)
        m_sync_mode = 1;
}

void CDevice::SetLastDevice(bool last)
{
    m_is_last = last;
    if (!last)
        return;
    // A device that is both first and last has no partner, so its mode becomes 0. The last one of
    // a group moves from mode 2 to 3, and other modes stay as they are.
    if (m_is_first)
        m_sync_mode = 0;
    else if (m_sync_mode == 2)
        m_sync_mode = 3;
}

int CDevice::GetReadFrameBytes() const
{
    // One frame as the recorder sends it, before oversampled values are combined: 2 bytes per
    // sample, oversampling 4 and 3 active channels make 24 bytes.
    return m_bytes_per_sample * m_oversampling * m_active_total;
}

void CDevice::SetUserInterface(IDeviceUserInterface* ui)
{
    // The release store pairs with the acquire load in GetUserInterface, so a thread that sees the
    // pointer also sees the finished object behind it.
    s_user_interface.store(ui, std::memory_order_release);
}

IDeviceUserInterface* CDevice::GetUserInterface()
{
    return s_user_interface.load(std::memory_order_acquire);
}

int CDevice::GetOutputChannelCount()
{
    return s_output_channel_count.load(std::memory_order_acquire);
}

bool CDevice::AskUser(const wxString& text, const wxString& caption)
{
    IDeviceUserInterface* ui = GetUserInterface();
    // With no user interface registered the answer is false, the same as a "no" from the user.
    return ui && ui->AskYesNo(text, caption);
}

int CDevice::CheckAndStartReading(int bytesPerSecond, uint32_t startOffset)
{
    // CheckDevice opens the device and leaves it open on success, which the start of reading
    // depends on. On failure it has closed the device again and no reading starts.
    const int check = CheckDevice();
    if (check != 0)
        return check;
    return m_usb.StartRecordingDataFromDevice(bytesPerSecond, startOffset);
}

int CDevice::StepOutputs(const CSequenceMessage::Command& command, size_t outputs)
{
    uint32_t fire = 0;
    uint32_t stop = 0;
    for (size_t i = 0; i < m_output_channels.size() && i < outputs; ++i)
    {
        // The command is indexed by global output, the masks by local output. With m_first_output
        // 2, a flag word in parameters[3] steps local output 1 and can set bit 1 of a mask. An
        // output whose flag word is 0 is not stepped.
        const int global = m_first_output + static_cast<int>(i);
        if (global < 0 || global >= CSequenceMessage::PARAMETER_COUNT)
            continue;
        const int32_t flags = command.parameters[static_cast<size_t>(global)];
        if (flags == 0)
            continue;
        // The sign of the result decides: positive starts the output, negative stops it, and 0
        // leaves it as it is. No output can land in both masks.
        const int r = m_output_channels[i].StepParameters(static_cast<uint32_t>(flags));
        if (r > 0)
            fire |= 1u << i;
        else if (r < 0)
            stop |= 1u << i;
    }
    // Both are tried; the first failure is the result, so a protocol that never
    // reached the outputs is not reported as stepped.
    int result = vgf::RESULT_OK;
    if (fire != 0)
        result = StartDacs(fire, true, false);
    if (stop != 0)
    {
        const int stopped = StopDacs(stop);
        if (result == vgf::RESULT_OK)
            result = stopped;
    }
    return result;
}

int CDevice::RefuseModel()
{
    // CheckDevice accepts only a model of 0 or more, so -1 keeps a refused device from being
    // started later.
    m_model = -1;
    SetDeviceName(_("None"));
    m_usb.CloseUsbDev();
    return vgf::ERR_NO_DEVICE;
}

int CDevice::AbandonIdentification()
{
    // The stop goes out while the device is still open, hence before the close. Its result is not
    // looked at, as the identification is given up in either case.
    Stop();
    wxMilliSleep(2);
    m_usb.CloseUsbDev();
    wxMilliSleep(2);
    m_model = -1;
    return vgf::ERR_RESTART_HARDWARE;
}

bool CDevice::PauseReadingForStop()
{
    // False tells the caller that no device is open and that nothing was paused.
    if (!m_usb.IsOpen())
        return false;
    m_usb.PauseReading();
    wxMilliSleep(1);
    return true;
}

void CDevice::Log(const wxString& line)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(line);
}

void CDevice::SetTestReport(const wxString& text)
{
    m_test_report = text;
    // AddPendingEvent queues the event on this object, so its handlers run later from the event
    // loop and not inside this call.
    wxCommandEvent event(DEVICE_EVT_HARDWARE_NAME);
    event.SetString(text);
    AddPendingEvent(event);
}

float CDevice::StandardRateAtOrBelow(float rate)
{
    static const float rates[] = {1,     2,     5,      10,     20,     50,     100,     200,     500,     1000,
                                  2000,  5000,  10000,  20000,  50000,  100000, 200000,  500000,  1000000, 2000000};
    // The search runs down from the largest rate, so the table must stay in ascending order. A
    // rate of 250 gives 200. Below the smallest entry the result is 1, which is then above the
    // rate asked for.
    for (int i = static_cast<int>(std::size(rates)) - 1; i >= 0; --i)
        if (rates[i] <= rate)
            return rates[i];
    return rates[0];
}

// ---------------------------------------------------------------------------
// The device operations' base behaviour

int CDevice::UpdateFirmware() { return vgf::RESULT_OK; }
int CDevice::ReadStimulatorControls() { return vgf::RESULT_OK; }

int CDevice::GetDeviceNameSN(wxString& nameSerial)
{
    // The text is joined once and kept until the cache is cleared. It is returned even when the
    // serial is empty, but then together with an error, so callers have to look at the result.
    if (m_name_sn_cache.empty())
        m_name_sn_cache = m_name + wxS(":") + m_serial;
    nameSerial = m_name_sn_cache;
    return m_serial.empty() ? vgf::ERR_IDENTIFYING_DEVICE : vgf::RESULT_OK;
}

int CDevice::GetPumpSpeed() { return m_pump_speed; }
// This result lets a caller tell a feature the device lacks from one that was carried out. The
// defaults that return RESULT_OK instead let a sequence of calls go on as if nothing needed doing.
int CDevice::GetStimulatorCalibration(int) { return vgf::ERR_FUNCTION_NOT_SUPPORTED; }
int CDevice::UpdatePeripheralFirmware() { return vgf::ERR_FUNCTION_NOT_SUPPORTED; }
int CDevice::UpdateHostFirmware() { return vgf::ERR_FUNCTION_NOT_SUPPORTED; }
int CDevice::ResetWirelessConnection() { return vgf::ERR_FUNCTION_NOT_SUPPORTED; }
int CDevice::SetColour(int) { return vgf::ERR_FUNCTION_NOT_SUPPORTED; }
int CDevice::CalibrateGasAnalyzer() { return vgf::RESULT_OK; }
int CDevice::CalibrateGasAnalyzer(float, float) { return CalibrateGasAnalyzer(); }
int CDevice::CalibrateSensor() { return vgf::RESULT_OK; }
bool CDevice::WaitForWarmup() { return false; }
int CDevice::SetPumpState(int) { return vgf::RESULT_OK; }
int CDevice::SetPumpSpeed(double, int) { return vgf::RESULT_OK; }
int CDevice::ChangeOutputSetting(const OutputParamChange&) { return vgf::RESULT_OK; }
int CDevice::ChangeOutputCommand(const CSequenceMessage::Command&) { return vgf::RESULT_OK; }

int CDevice::ApplyOutputChanges(const OutputParamChangeList& changes)
{
    // A change of one of this device's outputs goes into the settings that output
    // plays; the driver sends them with its next parameter transfer. Changes of
    // other devices' outputs are not this device's business.
    if (m_first_output < 0)
        return vgf::RESULT_OK;
    // The change carries a global output number. With m_first_output 4 and two outputs, changes
    // for outputs 4 and 5 are taken as local 0 and 1, and 6 is passed over.
    const int count = static_cast<int>(m_output_channels.size());
    for (const OutputParamChange& change : changes)
        if (change.output >= m_first_output && change.output < m_first_output + count)
            m_output_channels[static_cast<size_t>(change.output - m_first_output)].GetSettings().ApplyParamChange(
                change);
    return vgf::RESULT_OK;
}

int CDevice::CheckDevice()
{
    const int model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    // Equality alone is not enough: a device never identified has model -1, and a failed open that
    // also gave -1 would pass as a match.
    if (model == m_model && model >= 0)
        return vgf::RESULT_OK;
    Log(wxS("CDevice::CheckDevice() if model != m_model\n"));
    m_usb.CloseUsbDev();
    return vgf::ERR_NO_DEVICE;
}

// ERR_BASE_CLASS_CALLED marks an operation without a general default: a driver has to supply its
// own version for the call to succeed.
int CDevice::SetDigitalOutputs(int) { return vgf::ERR_BASE_CLASS_CALLED; }
int CDevice::Stop() { return vgf::ERR_BASE_CLASS_CALLED; }
int CDevice::StopOutputs() { return vgf::ERR_BASE_CLASS_CALLED; }
int CDevice::StartDacs(uint32_t, bool, bool) { return vgf::RESULT_OK; }
int CDevice::StopDacs(uint32_t) { return vgf::RESULT_OK; }
int CDevice::RestartSweep(int) { return vgf::ERR_BASE_CLASS_CALLED; }
int CDevice::StopSweep() { return vgf::ERR_BASE_CLASS_CALLED; }
bool CDevice::ProbeSync(int, int, int) { return false; }
int CDevice::PreStartSetup(wxStatusBar*) { return vgf::RESULT_OK; }

int CDevice::ReadData(float*, int, int& frames, CDeviceMark*, const std::atomic<bool>*)
{
    // The count is cleared along with the error, so a caller that goes by the number of frames
    // finds no samples.
    frames = 0;
    return vgf::ERR_BASE_CLASS_CALLED;
}

wxString CDevice::GetFileName() { return wxString(); }
int CDevice::LoadPlaybackFile(wxInputStream&, const wxString&) { return vgf::RESULT_OK; }
int CDevice::TestHardware(int, int, int) { return vgf::RESULT_OK; }
int CDevice::PollDevice() { return vgf::RESULT_OK; }

int CDevice::SetUpdateRate(int periodMs)
{
    m_update_divisor = 1;
    if (m_update_base < 1 || periodMs < 1)
        return vgf::RESULT_OK; // no base or no period: nothing to divide by
    // With m_update_base 50 the base period is 20 ms, so a period of 5 ms gives the divisor 4, and
    // 20 ms or longer leaves it at 1. The division drops fractions: 15 ms also gives 1. A base
    // above 1000 makes the base period 0, and the divisor stays 1.
    const int basePeriod = 1000 / m_update_base;
    if (periodMs < basePeriod)
        m_update_divisor = basePeriod / periodMs;
    return vgf::RESULT_OK;
}

int CDevice::GetDeviceReport(wxString&) { return vgf::RESULT_OK; }

int CDevice::SetCalibrationValues(double, double, double, int)
{
    // Plug-in sensor modules are not part of this version: none is ever listed.
    return vgf::RESULT_OK;
}

int CDevice::SetGasCalibrationValues(float, float, float, float)
{
    // No recorder family of this version computes gas values itself.
    return vgf::ERR_BASE_CLASS_CALLED;
}

int CDevice::StartAcquisition(int) { return vgf::ERR_BASE_CLASS_CALLED; }
int CDevice::InitializeDevice() { return vgf::ERR_NO_DEVICE; }

// ---------------------------------------------------------------------------
// Operations of the acquisition module

int CDevice::FindDevice(int index)
{
    Log(wxS("CDevice::FindDevice() entered\n"));
    m_model = m_usb.FindUsbDev(KYM_USB_VENDOR_ID, index, false);
    // The index is read before the transport is closed. CheckDevice later opens the device by this
    // index and compares its model with the one found here.
    m_device_index = m_usb.GetDeviceIndex();
    m_usb.CloseUsbDev();
    return m_model;
}

int CDevice::GetFramesPerRead() const
{
    const int frameBytes = m_usb.GetFrameBytes();
    const int chunk = m_usb.GetChunk();
    // Only whole frames count: a chunk of 512 bytes and frames of 24 bytes give 21, plus the extra
    // frames. A frame size of 0, as when no channel is active, must not reach the division.
    return (frameBytes > 0 ? chunk / frameBytes : 0) + m_extra_read_frames;
}

int CDevice::StartDevice(int startArgument)
{
    // The counters are reset for a disabled device too. Such a device reports success without
    // starting, so that one idle recorder does not stop the others in a group.
    m_setup_count = 1;
    m_run_counter = 0;
    m_sync_flags = 0;
    return m_enabled ? StartAcquisition(startArgument) : vgf::RESULT_OK;
}

void CDevice::GetDacSettings(std::vector<CDacChannelSettings>& list)
{
    if (m_first_output < 0)
        return;
    // The list is shared by all devices and indexed by global output. It is only ever grown:
    // m_first_output 4 with two outputs needs six entries, and those of other devices are left
    // alone.
    const size_t end = static_cast<size_t>(m_first_output) + m_output_channels.size();
    if (list.size() < end)
        list.resize(end);
    for (size_t i = 0; i < m_output_channels.size(); ++i)
        list[static_cast<size_t>(m_first_output) + i] = m_output_channels[i].GetSettings();
}

void CDevice::SetDacSettings(std::vector<CDacChannelSettings>& list)
{
    if (m_first_output < 0)
        return;
    for (size_t i = 0; i < m_output_channels.size(); ++i)
    {
        const size_t g = static_cast<size_t>(m_first_output) + i;
        // A list that is too short is not extended here; the outputs beyond its end keep the
        // settings they have.
        if (g >= list.size())
            break;
        m_output_channels[i].SetSettings(list[g]);
    }
}

int CDevice::SetDacLevel(int mask, float level, int flag)
{
    const int count = static_cast<int>(m_output_channels.size());
    uint32_t selected = static_cast<uint32_t>(mask);
    // A 32-bit shift by 32 is undefined, so the mask is cut only for fewer than 32 outputs. With
    // two outputs, 0xFF becomes 0x3, and bits that name no output never reach StartDacs.
    if (count < 32)
        selected &= (uint32_t{1} << count) - 1;
    for (int i = 0; i < count && i < 16; ++i)
    {
        if (!(selected & (uint32_t{1} << i)))
            continue;
        CDacChannelSettings& settings = m_output_channels[static_cast<size_t>(i)].GetSettings();
        settings.SetConstantLevel(level);
        // The limits come after the new level, so that they are applied to it and not to the level
        // before.
        settings.ApplyLimits();
    }
    StartDacs(selected, true, flag != 0);
    return vgf::RESULT_OK;
}

int CDevice::StartDacsGlobal(uint32_t mask, bool fire, bool custom)
{
    // The shift turns global bits into local ones: with m_first_output 4, the mask 0x30 becomes
    // 0x3. Bits of later devices stay set above this device's own, so a driver's StartDacs has to
    // disregard them. Shifting by 32 or more is undefined, so there the driver gets an empty mask.
    if (m_first_output < 0 || m_first_output >= 32)
        return StartDacs(0, fire, custom);
    return StartDacs(mask >> m_first_output, fire, custom);
}

int CDevice::StopDacsGlobal(uint32_t mask)
{
    if (m_first_output < 0 || m_first_output >= 32)
        return StopDacs(0);
    return StopDacs(mask >> m_first_output);
}

bool CDevice::ShowHtmlMessage(const wxString& html, const wxString& title)
{
    IDeviceUserInterface* ui = GetUserInterface();
    if (!ui)
    {
        Log(wxS("CDevice::ShowHtmlMessage: no user interface: ") + title + wxS("\n"));
        return false;
    }
    return ui->ShowHtmlMessage(html, title);
}

// Relies on the first indices that GetDeviceAcquisitionSettings assigned, so that has to run
// before. The devices are set up in order, because names are appended to shared lists and the last
// device clears the selection bits nobody offers.
int CDevice::DeviceSetup(CAcquisitionSettings& settings, int framesPerRead, int deviceCount)
{
    Log(wxS("CDevice::DeviceSetup() entered\n"));

    // 1. Names and IDs.
    settings.m_device_names += m_name;
    settings.m_device_ids += GetDeviceID();
    // In a group every name and ID is followed by a colon, the last one included: two devices give
    // "A:B:", a lone one just "A".
    if (deviceCount >= 2)
    {
        settings.m_device_names += wxS(":");
        settings.m_device_ids += wxS(":");
    }
    // 2.
    settings.m_hardware_setup = static_cast<uint32_t>(m_hardware_setup);

    // 3. Oversampling from the reference rates.
    m_requested_speed = static_cast<float>(settings.m_requested_speed);
    m_setup_count = 1;
    m_oversampling = 1;
    const double speed = settings.m_speed;
    if (speed > 0.0)
    {
        // A lone device oversamples as far as its base rate allows: a base of 1000 and a speed of
        // 300 give 3, the fraction being dropped. In a group only the lowest hardware rate counts,
        // and the factor stays 1 when that rate does not exceed the speed.
        if (m_is_first && m_is_last)
        {
            if (m_single_base_rate > speed)
                m_oversampling = static_cast<int>(std::floor(m_single_base_rate / speed));
            // For a lone device the lowest hardware rate takes over only when its ratio reaches
            // 100: a rate of 100 at speed 0.5 gives 200, while speed 2 gives 50 and leaves the
            // factor from the base rate.
            if (m_min_hw_rate > speed && std::floor(m_min_hw_rate / speed) >= 100)
                m_oversampling = static_cast<int>(std::floor(m_min_hw_rate / speed));
        }
        else if (m_min_hw_rate > speed)
            m_oversampling = static_cast<int>(std::floor(m_min_hw_rate / speed));
    }
    m_oversampling = std::max(m_oversampling, 1);

    // 4. Reset the per-recording channel lists.
    m_active_total = 0;
    m_active_analog_count = 0;
    m_active_output_count = 0;
    m_active_din_count = 0;
    m_analog_mask = 0;
    m_output_mask = 0;
    m_din_mask = 0;
    // These lists hold pointers into the channel tables, so the tables must not be resized between
    // this set-up and the next. They are emptied because the loops below only append.
    m_active_analog.clear();
    m_active_outputs.clear();
    m_active_dins.clear();
    m_start_outputs = static_cast<uint16_t>(settings.m_start_outputs & 0xFFFF);

    const float rate = static_cast<float>(speed);

    // 5. Analog inputs. A channel without a settings entry stays out of the recording.
    for (size_t i = 0; i < m_analog_channels.size(); ++i)
    {
        // The settings are indexed by g, this device's own masks by i. With m_first_analog 8,
        // local input 2 is selected by bit 10 of the settings and sets bit 2 of m_analog_mask.
        const int g = m_first_analog + static_cast<int>(i);
        if (!TestBit64(settings.m_analog_used, g) || g >= static_cast<int>(settings.m_ain_settings.size()))
            continue;
        CAnalogInChannel& channel = m_analog_channels[i];
        CChannelUnitsSettings& entry = settings.m_ain_settings[static_cast<size_t>(g)];
        m_analog_mask |= uint64_t{1} << i;
        channel.SetSampling(static_cast<float>(m_oversampling), rate, entry.GetModeIndex());
        ++m_active_total;
        ++m_active_analog_count;
        m_active_analog.push_back(&channel);
        // An input the recorder names (an EEG lead) keeps its name while recording,
        // as the settings were given it when the recorder was found.
        entry.SetDefaultTitle(channel.GetName() == wxS("-") ? NumberedTitle(_("Raw Ch"), static_cast<int>(i) + 1)
                                                           : channel.GetName());
        entry.TakeHardwareUnits(channel.GetModeUnits());
    }
    // Only the last device may do this: bits above its inputs belong to no device, whereas an
    // earlier one would erase the selection of those that follow.
    if (m_is_last)
        ClearBitsFrom(settings.m_analog_used, m_first_analog + static_cast<int>(m_analog_channels.size()), 63);

    // 6. Outputs.
    for (size_t i = 0; i < m_output_channels.size() && i < 32; ++i)
    {
        const int g = m_first_output + static_cast<int>(i);
        if (!TestBit32(settings.m_dac_used, g) || g >= static_cast<int>(settings.m_dac_settings.size()))
            continue;
        CDacChannel& channel = m_output_channels[i];
        CChannelUnitsSettings& entry = settings.m_dac_settings[static_cast<size_t>(g)];
        m_output_mask |= uint32_t{1} << i;
        channel.SetSampling(static_cast<float>(m_oversampling), rate, entry.GetModeIndex());
        ++m_active_total;
        ++m_active_output_count;
        m_active_outputs.push_back(&channel);
        entry.SetDefaultTitle(NumberedTitle(_("Stim"), static_cast<int>(i) + 1));
        entry.TakeHardwareUnits(channel.GetModeUnits());
    }
    if (m_is_last)
        ClearBitsFrom(settings.m_dac_used, m_first_output + static_cast<int>(m_output_channels.size()), 31);

    // 7. Digital inputs (four bits).
    for (size_t i = 0; i < m_din_channels.size() && i < 32; ++i)
    {
        const int g = m_first_din + static_cast<int>(i);
        if (g > 3 || !TestBit32(settings.m_din_used, g) || g >= static_cast<int>(settings.m_din_settings.size()))
            continue;
        CDigInputChannel& channel = m_din_channels[i];
        CChannelUnitsSettings& entry = settings.m_din_settings[static_cast<size_t>(g)];
        m_din_mask |= uint32_t{1} << i;
        channel.SetSampling(static_cast<float>(m_oversampling), rate, entry.GetModeIndex());
        channel.TakeBits();
        ++m_active_total;
        ++m_active_din_count;
        m_active_dins.push_back(&channel);
        entry.SetDefaultTitle(NumberedTitle(_("Digital Input"), static_cast<int>(i) + 1));
        entry.TakeHardwareUnits(wxS("#"));
    }
    if (m_is_last)
        ClearBitsFrom(settings.m_din_used, m_first_din + static_cast<int>(m_din_channels.size()), 3);

    // 8. Rate limits. Both divisions are by counts that may be 0 (a device with
    //    only outputs or digital inputs active, or none at all).
    float perChannelMax = m_max_rate;
    // An aggregate rate is shared by the active analog inputs: 100000 with four of them leaves
    // 25000 each, and an asked speed of 50000 is then lowered to 25000 below.
    if (m_max_rate_is_aggregate && m_active_analog_count > 0)
        perChannelMax = m_max_rate / static_cast<float>(m_active_analog_count);
    // perChannelMax already has its value, so a new m_max_rate does not alter the limit applied to
    // this recording.
    if (m_active_total > 0 && m_max_rate * static_cast<float>(m_active_total) < RATE_FLOOR_PRODUCT)
        m_max_rate = StandardRateAtOrBelow(RATE_FLOOR_PRODUCT / static_cast<float>(m_active_total));
    if (perChannelMax > 0.0f && perChannelMax < settings.m_speed)
    {
        settings.m_speed = perChannelMax;
        // The channels were set up for the asked rate; their filters and
        // converters must work at the rate the recorder really samples.
        auto resample = [&](auto& channels) {
            // GetMode passes back the mode the channel was given in steps 5 to 7, so only the rate
            // changes.
            for (auto* channel : channels)
                channel->SetSampling(static_cast<float>(m_oversampling), perChannelMax, channel->GetMode());
        };
        resample(m_active_analog);
        resample(m_active_outputs);
        resample(m_active_dins);
    }
    m_rate = static_cast<float>(settings.m_speed);

    // 9. Output capabilities into the output settings.
    for (size_t i = 0; i < m_output_channels.size(); ++i)
    {
        // A negative first index would wrap to a huge number in this cast; the test that follows
        // catches it before g is used as an index.
        const size_t g = static_cast<size_t>(m_first_output) + i;
        if (m_first_output < 0 || g >= settings.m_output_settings.size())
            break;
        m_output_channels[i].SetSettings(settings.m_output_settings[g]);
    }

    // 10.
    m_stop_value = static_cast<int>(settings.m_stop_time);
    m_enabled = true;

    // 11.
    if (m_active_total == 0)
    {
        // In a group an idle device is no error: it is disabled, and StartDevice skips it. Only a
        // lone device without channels ends the set-up, before the read buffer is made.
        m_enabled = false;
        if (deviceCount == 1)
            return vgf::ERR_NO_CHANNELS_SELECTED;
    }

    // 12. Read frame and buffer.
    const int frameBytes = GetReadFrameBytes();
    // GetFramesPerRead divides by this frame size, so its result fits the recording only once the
    // set-up has come this far.
    m_usb.SetFrameBytes(frameBytes);
    const size_t frames = static_cast<size_t>(std::clamp(framesPerRead, 1, MAX_FRAMES_PER_READ));
    const size_t bytes = static_cast<size_t>(frameBytes) * frames + 128;
    // An element takes two bytes, and adding 1 rounds an odd byte count up. Frames of 24 bytes and
    // 100 frames per read need 2400 + 128 = 2528 bytes, hence 1264 elements.
    m_read_buffer.assign((bytes + 1) / 2, 0);
    return vgf::RESULT_OK;
}

// The devices have to be passed through from first to last, with their first and last flags
// already set: the first one resets the totals, each later one continues them, and the last one
// clears up what remains.
int CDevice::GetDeviceAcquisitionSettings(CAcquisitionSettings& settings)
{
    const int analogCount = static_cast<int>(m_analog_channels.size());
    const int outputCount = static_cast<int>(m_output_channels.size());

    // 1, 2. Running counts and this device's first indices.
    if (m_is_first)
    {
        m_first_analog = 0;
        m_first_output = 0;
        m_first_din = 0;
        m_first_digital_output = 0;
        settings.m_analog_device_ends.reset();
        settings.m_dac_device_ends = 0;
        settings.m_device_flags = 0;
        settings.m_num_analog_inputs = analogCount;
        settings.m_num_outputs = outputCount;
        settings.m_num_digital_inputs = m_num_digital_inputs;
        settings.m_num_digital_outputs = m_num_digital_outputs;
        settings.m_max_rate = m_max_rate;
        settings.m_rate_is_aggregate = m_max_rate_is_aggregate;
        settings.m_device_flags |= m_num_digital_inputs > 0 ? 2u : 1u;
    }
    else
    {
        // The totals so far are this device's first indices, so they are read before its own
        // counts are added. After a device with 8 analog inputs, one with 4 gets m_first_analog 8
        // and the total becomes 12.
        m_first_digital_output = settings.m_num_digital_outputs;
        m_first_analog = settings.m_num_analog_inputs;
        m_first_output = settings.m_num_outputs;
        settings.m_num_digital_outputs += m_num_digital_outputs;
        settings.m_num_analog_inputs += analogCount;
        settings.m_num_outputs += outputCount;
        // The group offers the rate of its fastest device, and a single device with an aggregate
        // rate is enough to set the flag for all.
        settings.m_max_rate = std::max(settings.m_max_rate, m_max_rate);
        if (m_max_rate_is_aggregate)
            settings.m_rate_is_aggregate = true;
    }

    // 3.
    if (settings.m_num_analog_inputs >= 0 && settings.m_num_analog_inputs < 128)
        settings.m_analog_device_ends.set(static_cast<size_t>(settings.m_num_analog_inputs));
    // The bit number is the running total, one past this device's last output: devices with 2 and
    // then 4 outputs set bits 2 and 6. The analog ends above are marked the same way.
    if (settings.m_num_outputs >= 0 && settings.m_num_outputs < 64)
        settings.m_dac_device_ends |= uint64_t{1} << settings.m_num_outputs;

    // 4.
    settings.AdjustChannelLists(m_is_last);

    // 5. Analog entries named and bound.
    for (int i = 0; i < analogCount; ++i)
    {
        const int g = m_first_analog + i;
        if (g < 0 || g >= static_cast<int>(settings.m_ain_settings.size()))
            break;
        CAnalogInChannel& channel = m_analog_channels[static_cast<size_t>(i)];
        CChannelUnitsSettings& entry = settings.m_ain_settings[static_cast<size_t>(g)];
        // The name "-" stands for an input without a name of its own. Such inputs are numbered
        // across all devices: local input 0 with m_first_analog 8 gets the label "A9".
        if (channel.GetName() == wxS("-"))
        {
            entry.SetDefaultTitle(NumberedTitle(_("Raw Ch"), g + 1));
            entry.SetLabel(wxString::Format(wxS("A%d"), g + 1));
        }
        else
        {
            entry.SetDefaultTitle(channel.GetName());
            entry.SetLabel(channel.GetName());
        }
        // A mode table the entry did not hold (a newly found recorder, or settings
        // made for another one) is shown at its mode's display limits; the same
        // table again keeps the range the user chose.
        const bool sameTable = HoldsModeTable(entry, channel);
        // The tables are compared before this binding, while the entry still holds what it came
        // with; the result then decides about the display range.
        entry.AttachHardwareChannel(&channel);
        if (!sameTable)
            entry.TakeModeRange();
    }

    // 6. The last device switches off what no device offers.
    if (m_is_last)
    {
        const int end = m_first_analog + analogCount;
        for (int g = std::max(end, 0); g < static_cast<int>(settings.m_ain_settings.size()); ++g)
        {
            // The mask has 64 bits, so an entry from 64 on has none to clear, and shifting that
            // far would be undefined. Its mode is switched off all the same.
            if (g < 64)
                settings.m_analog_used &= ~(uint64_t{1} << g);
            settings.m_ain_settings[static_cast<size_t>(g)].SetModeIndex(-1);
        }
        // Selected bits past the end of the list have no entry at all, and only these lead to the
        // warning. With 8 inputs offered and 16 entries, bit 10 was cleared silently above, while
        // bit 20 sets `dropped`. The check has to precede the clearing, which would remove the
        // evidence.
        const int listEnd = static_cast<int>(settings.m_ain_settings.size());
        bool dropped = false;
        for (int b = std::max(listEnd, 0); b < 64; ++b)
            if (TestBit64(settings.m_analog_used, b))
                dropped = true;
        ClearBitsFrom(settings.m_analog_used, listEnd, 63);
        if (dropped)
        {
            const wxString text = wxS("Warning!!! Settings were created for ") + settings.m_device_names +
                                  wxS("\nRecorder detected: ") + m_name +
                                  _("\nUnable to open the settings completely.\nCheck your recorder and Ostra "
                                    "connections.\nThen click Find Hardware icon and reopen the settings");
            // Settings that name no recorder (the program's defaults) were made
            // for none, and settings of this very recorder hold more inputs only
            // after a file's signals were imported: neither is a recorder to
            // check, so the log takes it.
            IDeviceUserInterface* ui = GetUserInterface();
            const wxString madeFor = settings.m_device_names.Strip(wxString::both);
            if (ui && !madeFor.empty() && madeFor != m_name)
                ui->ShowMessage(text, wxS("Message"));
            else
                Log(text + wxS("\n"));
        }
    }

    // 7. Output entries named, bound and given the output's capabilities.
    for (int i = 0; i < outputCount; ++i)
    {
        const int g = m_first_output + i;
        if (g < 0 || g >= settings.m_num_outputs)
            break;
        CDacChannel& channel = m_output_channels[static_cast<size_t>(i)];
        if (g < static_cast<int>(settings.m_dac_settings.size()))
        {
            CChannelUnitsSettings& entry = settings.m_dac_settings[static_cast<size_t>(g)];
            if (channel.GetName() == wxS("-"))
            {
                entry.SetDefaultTitle(NumberedTitle(_("Stim"), g + 1));
                entry.SetLabel(wxString::Format(wxS("S%d"), g + 1));
            }
            else
            {
                entry.SetDefaultTitle(channel.GetName());
                entry.SetLabel(channel.GetName());
            }
            entry.AttachHardwareChannel(&channel);
        }
        // This list is tested separately from the one above, since the two need not have the same
        // length.
        if (g < static_cast<int>(settings.m_output_settings.size()))
        {
            settings.m_output_settings[static_cast<size_t>(g)].m_capabilities = channel.GetOutputCapabilities();
            // The limits follow the capabilities, so that they are applied with the new ones in
            // place.
            settings.m_output_settings[static_cast<size_t>(g)].ApplyLimits();
        }
    }
    // Each device overwrites the count with its own end, so after the last one it covers all
    // outputs. The release store pairs with the acquire load in GetOutputChannelCount.
    s_output_channel_count.store(m_first_output + outputCount, std::memory_order_release);
    if (m_is_last)
    {
        const int end = m_first_output + outputCount;
        for (int g = std::max(end, 0); g < static_cast<int>(settings.m_dac_settings.size()); ++g)
        {
            if (g < 32)
                settings.m_dac_used &= ~(uint32_t{1} << g);
            settings.m_dac_settings[static_cast<size_t>(g)].SetModeIndex(-1);
        }
        // This also clears bits past the end of the list. Unlike the analog inputs, dropped
        // outputs give no warning.
        ClearBitsFrom(settings.m_dac_used, end, 31);
    }

    // 8. Only the first device names digital inputs.
    if (m_is_first && !m_din_channels.empty() && !settings.m_din_settings.empty())
    {
        CChannelUnitsSettings& entry = settings.m_din_settings[0];
        const wxString& shortName = m_din_channels.front().GetName();
        if (shortName == wxS("-"))
        {
            entry.SetDefaultTitle(NumberedTitle(_("Digital Input"), 1));
            entry.SetLabel(wxS("Din"));
        }
        else
        {
            entry.SetDefaultTitle(shortName);
            entry.SetLabel(shortName);
        }
        entry.TakeHardwareUnits(wxS("#"));
        // Entries 1 to 3 are deselected and switched off whatever the settings had chosen, so that
        // entry 0 is the only one of the four left to record.
        for (size_t k = 1; k < 4 && k < settings.m_din_settings.size(); ++k)
        {
            settings.m_din_used &= ~(uint32_t{1} << k);
            settings.m_din_settings[k].SetModeIndex(-1);
        }
    }

    // 9.
    settings.m_hardware_setup = static_cast<uint32_t>(m_hardware_setup);
    return vgf::RESULT_OK;
}
