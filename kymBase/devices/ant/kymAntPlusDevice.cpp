/*
 * Runs an ANT+ sensor as a recording device that has no sample clock of its own. PreStartSetup
 * fetches the network key and opens the channel on the shared stick, and RestartSweep opens it
 * again with that same key. Received pages update held values in the derived class, which ReadData
 * copies into as many samples as the caller asks for. Stop closes the channel before it gives up
 * the stick. The host and the user interface may both be absent, and the code checks for that.
 */
#include "devices/ant/kymAntPlusDevice.h"

#include <algorithm>

#include <wx/intl.h>

#include "devices/ant/AntPlusSession.h"
#include "foundation/DiagnosticLog.h"
#include "platform/AntLibrary.h"

namespace
{
std::atomic<IAntPlusHost*> s_ant_plus_host{nullptr};

void TellAntPlusUser(const wxString& text)
{
    WriteDiagnosticLog(text + wxS("\n"));
    // Without a user interface the text still reaches the diagnostic log.
    if (IDeviceUserInterface* ui = CDevice::GetUserInterface())
        ui->ShowMessage(text, _("Message"));
}
} // namespace

CkymAntPlusDevice::CkymAntPlusDevice(const AntPlusDeviceSpec& spec) : CDevice(spec.device_index), m_spec(spec)
{
}

CkymAntPlusDevice::~CkymAntPlusDevice()
{
    // The derived part is already destroyed here. CloseChannel may still be called, because it
    // uses m_spec and the session and no virtual function of this class.
    if (m_holds_stick)
    {
        bool closed = false;
        CloseChannel(closed);
    }
}

void CkymAntPlusDevice::SetHost(IAntPlusHost* host)
{
    s_ant_plus_host.store(host, std::memory_order_release);
}

IAntPlusHost* CkymAntPlusDevice::GetHost()
{
    return s_ant_plus_host.load(std::memory_order_acquire);
}

bool CkymAntPlusDevice::HasNetworkKey()
{
    AntNetworkKey key{};
    IAntPlusHost* host = GetHost();
    // The key goes into a local that is dropped, so asking does not change the key a recording
    // uses. Without a host the answer is false.
    return host && host->GetNetworkKey(key);
}

void CkymAntPlusDevice::LogEntered(const char* operation) const
{
    Log(wxString::Format(wxS("%s::%s() entered\n"), m_spec.log_name, operation));
}

void CkymAntPlusDevice::CommonInitialization()
{
    m_usb_port = 0;
    m_model = m_spec.model;
    m_din_channels.clear();
    m_num_digital_inputs = 0;
    m_num_digital_outputs = 0;
    m_bytes_per_sample = 2;
    m_name = m_spec.name;

    // channel_count must not exceed 2, the size of the spec's channels array that the loop reads.
    m_analog_channels.resize(static_cast<size_t>(m_spec.channel_count));
    for (int i = 0; i < m_spec.channel_count; ++i)
    {
        const AntPlusChannelSpec& spec = m_spec.channels[i];
        CAnalogInChannel& channel = m_analog_channels[static_cast<size_t>(i)];
        channel.SetModeCount(1, 0);
        const wxString units = spec.translate_units ? wxGetTranslation(spec.units) : wxString(spec.units);
        const ChannelModeInfo info{spec.top, spec.bottom, spec.scale, 1.0, 0.0, 0.0, 1, units, spec.mode, 0};
        channel.AddMode(info, units, spec.mode, -1, -1, 0, 0);
        channel.SetName(spec.name);
    }

    m_output_channels.clear();
    m_max_rate = 100000.0f;
    m_max_rate_is_aggregate = false;
    // The first base rate serves a device recording alone, the second one in a
    // chain, which is where these devices always are (after the recorder): one
    // held value per sample, no oversampling.
    m_single_base_rate = 10000.0f;
    m_min_hw_rate = 0.1f;
}

bool CkymAntPlusDevice::OpenAntChannel()
{
    if (m_usb_port < 0)
        m_usb_port = 0;
    // Comes before the key check, so even an open that fails leaves these devices at "nothing
    // received" and not at values from an earlier recording.
    if (m_spec.forgets_values_on_open)
        ForgetValues();

    // Between sweeps (on the acquisition worker) the key of the recording's start serves.
    if (!m_has_key)
        return false;
    const AntNetworkKey key = m_key;

    CAntPlusSession& session = CAntPlusSession::Instance();
    IAntLibrary& library = session.Library();
    const uint8_t channel = m_spec.ant_channel;
    if (m_holds_stick)
    {
        // Only this device's channel starts again; the others go on receiving.
        library.CloseChannel(channel);
    }
    else
    {
        if (!session.Acquire(m_usb_port))
            return false;
        m_holds_stick = true;
    }
    // Registered before the channel opens, so that the first page already finds its function.
    RegisterWith(library, true);
    // The order matters: the channel must be assigned before its ID, timeout and frequency can be
    // set, and it opens last. The chain stops at the first call that fails.
    const bool sent = library.SetNetworkKey(0, key.data()) && library.AssignChannel(channel, RECEIVE_CHANNEL, 0) &&
                      library.SetChannelId(channel, 0, m_spec.ant_device_type, 0) &&
                      library.SetChannelSearchTimeout(channel, SEARCH_TIMEOUT) &&
                      library.SetChannelRFFreq(channel, ANT_PLUS_FREQUENCY) && library.OpenChannel(channel);
    if (!sent)
    {
        // Also gives up the hold, even one kept from an earlier open, so a failed restart leaves
        // this device without the stick.
        bool closed = false;
        CloseChannel(closed);
        return false;
    }
    return true;
}

void CkymAntPlusDevice::CloseChannel(bool& closed)
{
    CAntPlusSession& session = CAntPlusSession::Instance();
    // The channel is closed before the hold goes, because releasing the last hold closes the whole
    // stick.
    closed = session.Library().CloseChannel(m_spec.ant_channel);
    m_holds_stick = false;
    session.Release();
}

int CkymAntPlusDevice::Stop()
{
    LogEntered("Stop");
    // Makes a second stop harmless: without a hold there is no channel to close and no count to
    // lower.
    if (!m_holds_stick)
        return vgf::RESULT_OK;
    bool closed = false;
    CloseChannel(closed);
    return closed ? vgf::RESULT_OK : vgf::ERR_HARDWARE_COMMUNICATION;
}

int CkymAntPlusDevice::RestartSweep(int)
{
    // A channel that did not open again receives nothing: the sweep would
    // record stale held values as if they were measured.
    return OpenAntChannel() ? vgf::RESULT_OK : vgf::ERR_HARDWARE_COMMUNICATION;
}

int CkymAntPlusDevice::PreStartSetup(wxStatusBar*)
{
    LogEntered("PreStartSetup");
    // Written at every start, because the port may have been changed since the mode was set up.
    if (m_spec.port_in_mode && !m_analog_channels.empty())
        m_analog_channels[0].SetModeHardwareCode(0, m_usb_port, false);
    IAntPlusHost* host = GetHost();
    // The key is taken afresh for each recording. OpenAntChannel relies on m_has_key and does not
    // ask the host itself.
    m_has_key = host && host->GetNetworkKey(m_key);
    if (!m_has_key)
    {
        TellAntPlusUser(wxString::Format(_("%s: no ANT+ network key has been entered. Enter it in the device's Setup "
                                    "under External Devices."),
                                  wxGetTranslation(m_spec.label)));
        return vgf::ERR_NO_DEVICE;
    }
    if (!OpenAntChannel())
    {
        TellAntPlusUser(wxGetTranslation(m_spec.connect_failure));
        return vgf::ERR_HARDWARE_COMMUNICATION;
    }
    return vgf::RESULT_OK;
}

int CkymAntPlusDevice::ReadData(float* values, int capacity, int& frames, CDeviceMark*, const std::atomic<bool>*)
{
    // frames carries the request in and the result out. It is zeroed at once, so the early return
    // reports no samples.
    const int wanted = frames;
    frames = 0;
    const int channels = static_cast<int>(m_active_analog.size());
    if (wanted <= 0 || channels == 0 || values == nullptr)
        return vgf::RESULT_OK;
    // With 100 samples wanted, room for 150 values and two channels, 75 samples are written.
    const int count = std::min(wanted, capacity / channels);
    int index[2] = {0, 1};
    // The distance from the start of m_analog_channels gives the channel's number. If only the
    // second channel is recorded, index[0] becomes 1, so HeldValue is asked for the right
    // quantity.
    for (int k = 0; k < channels && k < 2; ++k)
        index[k] = static_cast<int>(m_active_analog[static_cast<size_t>(k)] - m_analog_channels.data());
    // An oversampling of 0 counts as 1, so that each average has at least one sample behind it.
    const int repetitions = std::max(m_oversampling, 1);
    float* out = values;
    for (int s = 0; s < count; ++s)
    {
        for (int r = 0; r < repetitions; ++r)
            for (int k = 0; k < channels; ++k)
            {
                // Read afresh each time: a page that arrives meanwhile counts from here on.
                const float held = HeldValue(index[k]);
                m_active_analog[static_cast<size_t>(k)]->AddFloatSample(held);
            }
        for (int k = 0; k < channels; ++k)
            *out++ = static_cast<float>(m_active_analog[static_cast<size_t>(k)]->TakeAverage());
    }
    frames = count;
    return vgf::RESULT_OK;
}

int CkymAntPlusDevice::StartAcquisition(int)
{
    LogEntered("StartAcquisition");
    return vgf::RESULT_OK;
}

int CkymAntPlusDevice::InitializeDevice()
{
    LogEntered("InitializeDevice");
    // CommonInitialization sets the port to 0, so the user's choice is carried across it.
    const int port = m_usb_port;
    CommonInitialization();
    m_usb_port = port;
    return vgf::ERR_NO_DEVICE;
}

void CkymAntPlusDevice::DeviceSetup(bool& enabled)
{
    IAntPlusHost* host = GetHost();
    if (!host)
        return;
    // The dialog works on copies, so a cancelled edit changes neither the port nor the switch.
    int port = m_usb_port;
    bool on = enabled;
    if (host->EditDevice(wxGetTranslation(m_spec.label), port, on))
    {
        m_usb_port = port;
        enabled = on;
    }
}
