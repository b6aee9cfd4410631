#include "devices/dwf/RARizaDevice.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <wx/intl.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym366/ClassicProtocol.h"

namespace
{
wxString NarrowText(const char* text)
{
    wxString converted = wxString::FromUTF8(text);
    return converted.empty() && text[0] != '\0' ? wxString::From8BitData(text) : converted;
}

// The digital lines driven as outputs.
constexpr uint32_t OUTPUT_LINES = 0xFF;
} // namespace

const std::array<CRARizaDevice::ModeRow, CRARizaDevice::MODES>& CRARizaDevice::ModeTable()
{
    static const std::array<ModeRow, MODES> table = {{
        {"5V DC-10 Hz", 5, 5.0f, 10},
        {"5V DC-100 Hz", 5, 5.0f, 100},
        {"5V DC-1000 Hz", 5, 5.0f, 1000},
        {"5V DC-10000 Hz", 5, 5.0f, 10000},
        {"50V DC-10 Hz", 50, 10.0f, 10},
        {"50V DC-100 Hz", 50, 10.0f, 100},
        {"50V DC-1000 Hz", 50, 10.0f, 1000},
        {"50V DC-10000 Hz", 50, 10.0f, 10000},
    }};
    return table;
}

CRARizaDevice::CRARizaDevice(int deviceType) : CRARizaDevice(deviceType, Dwf()) {}

CRARizaDevice::CRARizaDevice(int deviceType, IDwf& dwf) : CDevice(deviceType), m_dwf(dwf) {}

CRARizaDevice::CRARizaDevice(int deviceIndex, int /*model*/) : CDevice(deviceIndex), m_dwf(Dwf())
{
    BuildEmulatedTables();
}

CRARizaDevice::~CRARizaDevice()
{
    if (m_hdwf != 0)
    {
        m_dwf.DeviceClose(m_hdwf);
        m_hdwf = 0;
    }
}

wxString CRARizaDevice::LastError()
{
    char text[IDwf::ERROR_TEXT_LENGTH] = {};
    m_dwf.LastErrorMessage(text, sizeof text);
    return NarrowText(text);
}

// ---------------------------------------------------------------------------
// Search

void CRARizaDevice::BuildInputModes()
{
    for (CAnalogInChannel& input : m_analog_channels)
    {
        input.SetModeCount(4, 0);
        for (const ModeRow& row : ModeTable())
        {
            ChannelModeInfo info{row.limit, -row.limit, 1.0, 1.0, 0.0, 0.0, 1, wxString(), wxString(), row.range};
            input.AddMode(info, wxS("Volts"), wxGetTranslation(row.name), 0, row.corner, 0, 101);
        }
    }
}

void CRARizaDevice::BuildOutputChannel()
{
    m_output_channels.resize(1);
    CDacChannel& output = m_output_channels.front();
    output.SetModeCount(1, 0);
    ChannelModeInfo info{m_output_range_max, m_output_range_min, 1.0, 1.0, 0.0, 0.0, 1, wxString(), wxString(), 0};
    output.AddMode(info, _("Volts"), _("Record"), -1, -1, 0, 0);
    DacOutputCapabilities capabilities;
    capabilities.maxDelay = 0.6f;
    capabilities.minAmplitude = -10.0f;
    capabilities.maxAmplitude = 10.0f;
    capabilities.amplitudeResolution = 0.001f;
    capabilities.segmentLimit = 100;
    capabilities.timeBase = 0.0001f;
    capabilities.maxWidth = 10.0f;
    capabilities.maxWidthMode1 = 10.0f;
    capabilities.maxRepetitions = 100;
    capabilities.maxInterTrain = 1.2f;
    capabilities.segmentMemory = -1000;
    capabilities.offeredModes = OFFERED_OUTPUT_MODES;
    capabilities.flags = 0;
    output.SetOutputCapabilities(capabilities);
}

void CRARizaDevice::BuildEmulatedTables()
{
    m_model = MODEL_DISCOVERY;
    SetSerial(wxS("None"));
    SetDeviceName(wxS("Emulated Analog Discovery"));
    m_max_rate = 100000.0f;
    m_single_base_rate = 1000.0f;
    m_min_hw_rate = 200.0f;
    m_max_rate_is_aggregate = true;
    m_num_digital_inputs = 8;
    m_num_digital_outputs = 8;
    m_bytes_per_sample = 2;
    m_din_channels.resize(1);
    m_output_channels.clear();
    m_analog_channels.assign(INPUT_BUFFERS, CAnalogInChannel());
    BuildInputModes();
}

int CRARizaDevice::FindDevice()
{
    Log(wxS("CRARizaDevice::FindDevice entered\n"));
    m_emulated = true;
    m_output_range_min = -10.0f;
    m_output_range_max = 10.0f;
    m_max_rate = MAX_UNIT_RATE;
    m_single_base_rate = 1000.0f;
    m_min_hw_rate = 1000.0f;
    m_max_rate_is_aggregate = true;
    m_num_digital_inputs = 8;
    m_num_digital_outputs = 8;
    m_din_channels.resize(1);
    m_model = -1;

    int count = -1;
    for (int attempt = 0; attempt < ENUMERATION_ATTEMPTS && count < 1; ++attempt)
    {
        if (!m_dwf.Enumerate(IDwf::ENUM_ALL, count))
        {
            Log(wxString::Format(wxS("CRARizaDevice:FDwfEnum: %s\n"), LastError()));
            return -1;
        }
        if (count < 1)
        {
            m_dwf.DeviceCloseAll();
            wxMilliSleep(100);
        }
    }
    Log(wxString::Format(wxS("CRARizaDevice:Found %d devices:\n"), count));

    int inputs = 0;
    for (int i = 0; i < count && m_model < 0; ++i)
    {
        char name[IDwf::TEXT_LENGTH + 1] = {};
        char serial[IDwf::TEXT_LENGTH + 1] = {};
        m_dwf.EnumDeviceName(i, name, sizeof name);
        m_dwf.EnumSerial(i, serial, sizeof serial);
        Log(wxString::Format(wxS("\nDevice: %d name: %s %s\n"), i + 1, NarrowText(name), NarrowText(serial)));
        bool busy = false;
        if (!m_dwf.EnumDeviceIsOpened(i, busy) || busy)
            continue;
        if (!m_dwf.DeviceOpen(i, m_hdwf))
        {
            m_hdwf = 0;
            Log(wxString::Format(wxS("FDwfDeviceOpen: %s\n"), LastError()));
            continue;
        }
        double maxHz = 0.0;
        m_dwf.AnalogInChannelCount(m_hdwf, inputs);
        m_dwf.AnalogInFrequencyInfo(m_hdwf, maxHz);
        Log(wxString::Format(wxS("number of analog input channels: %d maximum freq.: %.0f Hz\n"), inputs, maxHz));
        m_model = std::strstr(name + (name[0] != '\0' ? 1 : 0), "Max") != nullptr ? MODEL_DISCOVERY_MAX
                                                                                  : MODEL_DISCOVERY;
        SetDeviceName(NarrowText(name));
        SetSerial(NarrowText(serial));
        m_max_rate = std::min(static_cast<float>(maxHz), MAX_UNIT_RATE);

        // Every input to the 5 V range; the supplies on at +5 V and -5 V; the
        // settings take effect at the configure calls; lines 0 to 7 are outputs.
        m_dwf.AnalogInChannelRangeSet(m_hdwf, IDwf::ALL_CHANNELS, 5.0);
        m_dwf.AnalogIOChannelNodeSet(m_hdwf, 0, 0, 1.0);
        m_dwf.AnalogIOChannelNodeSet(m_hdwf, 0, 1, 5.0);
        m_dwf.AnalogIOChannelNodeSet(m_hdwf, 0, 2, 0.5);
        m_dwf.AnalogIOChannelNodeSet(m_hdwf, 1, 0, 1.0);
        m_dwf.AnalogIOChannelNodeSet(m_hdwf, 1, 1, -5.0);
        m_dwf.AnalogIOChannelNodeSet(m_hdwf, 1, 2, -0.5);
        m_dwf.AnalogIOEnableSet(m_hdwf, true);
        m_dwf.DeviceAutoConfigureSet(m_hdwf, 0);
        bool on = false;
        m_dwf.AnalogIOEnableStatus(m_hdwf, on);
        if (!on)
        {
            m_dwf.AnalogIOEnableSet(m_hdwf, false);
            m_dwf.AnalogIOEnableSet(m_hdwf, true);
        }
        m_dwf.DigitalIOOutputEnableSet(m_hdwf, OUTPUT_LINES);
    }
    if (m_model >= 0)
        m_emulated = false;

    if (m_emulated)
    {
        BuildEmulatedTables();
    }
    else
    {
        // Two buffers: an input beyond the second cannot be read.
        m_analog_channels.assign(static_cast<size_t>(std::clamp(inputs, 0, INPUT_BUFFERS)), CAnalogInChannel());
        BuildInputModes();
        BuildOutputChannel();
    }
    m_bytes_per_sample = 2;
    return m_model;
}

int CRARizaDevice::InitializeDevice() { return m_model; }

int CRARizaDevice::CheckDevice()
{
    // The emulated device is there until a recording needs a module.
    if (m_hdwf == 0)
        return vgf::RESULT_OK;
    int inputs = 0;
    return m_dwf.AnalogInChannelCount(m_hdwf, inputs) ? vgf::RESULT_OK : vgf::ERR_NO_DEVICE;
}

int CRARizaDevice::EnsureOpen()
{
    if (m_hdwf != 0)
        return vgf::RESULT_OK;
    if (m_dwf.DeviceOpen(IDwf::OPEN_FIRST_AVAILABLE, m_hdwf))
        return vgf::RESULT_OK;
    m_hdwf = 0;
    Log(wxString::Format(wxS("Device open failed\n\t%s"), LastError()));
    return vgf::ERR_NO_DEVICE;
}

// ---------------------------------------------------------------------------
// Recording

int CRARizaDevice::ApplyAnalogOutput(int output)
{
    if (output < 0 || output >= static_cast<int>(m_output_channels.size()))
        return vgf::RESULT_OK;
    const CDacChannelSettings& s = m_output_channels[static_cast<size_t>(output)].GetSettings();
    constexpr int channel = 0;
    constexpr int node = IDwf::NODE_CARRIER;
    if (s.m_mode == CDacChannelSettings::MODE_OFF)
    {
        m_dwf.AnalogOutNodeEnableSet(m_hdwf, channel, node, false);
        return vgf::RESULT_OK;
    }
    const float onTime = s.m_pulse_width;
    const float offTime = s.m_off_time;
    const float period = onTime + offTime;
    const bool pulses = s.m_mode == CDacChannelSettings::MODE_PULSE || s.m_mode == CDacChannelSettings::MODE_TRAIN;
    if (pulses && !(period > 0.0f))
    {
        // No pulse period: nothing is put out rather than an endless frequency.
        Log(wxS("CRARizaDevice::ApplyAnalogOutput: pulse without a period, output off\n"));
        m_dwf.AnalogOutNodeEnableSet(m_hdwf, channel, node, false);
        return vgf::RESULT_OK;
    }
    m_dwf.AnalogOutNodeEnableSet(m_hdwf, channel, node, true);
    m_dwf.AnalogOutIdleSet(m_hdwf, channel, IDwf::IDLE_OFFSET);
    m_dwf.AnalogOutTriggerSourceSet(m_hdwf, channel, IDwf::TRIGGER_ANALOG_IN);
    // A level or a sine runs for the whole recording: the runtime keeps the wait,
    // run and repeat of an earlier pulse, which would cut them short.
    auto runForEver = [&] {
        m_dwf.AnalogOutWaitSet(m_hdwf, channel, 0.0);
        m_dwf.AnalogOutRunSet(m_hdwf, channel, 0.0);
        m_dwf.AnalogOutRepeatSet(m_hdwf, channel, 0);
    };
    switch (s.m_mode)
    {
    case CDacChannelSettings::MODE_CONSTANT:
        m_dwf.AnalogOutNodeFunctionSet(m_hdwf, channel, node, IDwf::FUNCTION_DC);
        m_dwf.AnalogOutNodeOffsetSet(m_hdwf, channel, node, s.m_amplitude);
        runForEver();
        break;
    case CDacChannelSettings::MODE_PULSE:
    case CDacChannelSettings::MODE_TRAIN:
    {
        int pulseCount = s.m_pulse_count;
        int repeat = s.m_train_count;
        if (pulseCount == 0 || repeat == 0)
        {
            pulseCount = 1;
            repeat = 100;
        }
        if (s.m_mode == CDacChannelSettings::MODE_PULSE)
            repeat = 1;
        const float frequency = 1.0f / period;
        const float symmetry = onTime * 100.0f / period;
        const float run = period * static_cast<float>(pulseCount) - offTime * 0.5f;
        m_dwf.AnalogOutNodeFunctionSet(m_hdwf, channel, node, IDwf::FUNCTION_PULSE);
        m_dwf.AnalogOutNodeFrequencySet(m_hdwf, channel, node, frequency);
        m_dwf.AnalogOutNodeAmplitudeSet(m_hdwf, channel, node, s.m_amplitude);
        m_dwf.AnalogOutNodeOffsetSet(m_hdwf, channel, node, 0.0);
        m_dwf.AnalogOutNodePhaseSet(m_hdwf, channel, node, 0.0);
        m_dwf.AnalogOutNodeSymmetrySet(m_hdwf, channel, node, symmetry);
        m_dwf.AnalogOutWaitSet(m_hdwf, channel, s.m_delay);
        m_dwf.AnalogOutRunSet(m_hdwf, channel, run);
        m_dwf.AnalogOutRepeatSet(m_hdwf, channel, repeat);
        break;
    }
    case MODE_SINE_WAVE:
        m_dwf.AnalogOutNodeFunctionSet(m_hdwf, channel, node, IDwf::FUNCTION_SINE);
        m_dwf.AnalogOutNodeFrequencySet(m_hdwf, channel, node, s.m_frequency);
        m_dwf.AnalogOutNodeAmplitudeSet(m_hdwf, channel, node, s.m_amplitude);
        m_dwf.AnalogOutNodeOffsetSet(m_hdwf, channel, node, s.m_stop_amplitude);
        runForEver();
        break;
    default:
        break;
    }
    return vgf::RESULT_OK;
}

int CRARizaDevice::PreStartSetup(wxStatusBar*)
{
    const int open = EnsureOpen();
    if (open != vgf::RESULT_OK)
        return open;
    if (m_oversampling > SAMPLE_BUFFER)
        return vgf::ERR_SAMPLING_RATE_TOO_LOW; // not one recorded point fits the buffers
    for (size_t i = 0; i < m_analog_channels.size() && i < INPUT_BUFFERS; ++i)
    {
        int code = 5;
        m_analog_channels[i].GetModeHardwareCode(code);
        m_dwf.AnalogInChannelRangeSet(m_hdwf, static_cast<int>(i), static_cast<double>(code));
    }
    ApplyAnalogOutput(0);
    int inputs = 0;
    m_dwf.AnalogInChannelCount(m_hdwf, inputs);
    // The runtime's count is the module's word, bounded by the mask's width: a
    // count of 2^31 - 1 held the start for minutes.
    for (int i = 0; i < std::min(inputs, 64); ++i)
        m_dwf.AnalogInChannelEnableSet(m_hdwf, i, ((m_analog_mask >> i) & 1u) != 0);
    const float frequency = static_cast<float>(m_oversampling) * m_rate;
    m_dwf.AnalogInFrequencySet(m_hdwf, static_cast<double>(static_cast<int>(frequency)));
    m_dwf.AnalogInAcquisitionModeSet(m_hdwf, IDwf::ACQUISITION_RECORD);
    m_dwf.AnalogInRecordLengthSet(m_hdwf, 0.0);
    return vgf::RESULT_OK;
}

int CRARizaDevice::StartAcquisition(int)
{
    Log(wxS("CRARizaDevice::StartAcquisition entered\n"));
    m_unreported_losses = 0;
    if (m_start_outputs != 0)
        m_dwf.AnalogOutConfigure(m_hdwf, 0, true);
    if (!m_dwf.AnalogInConfigure(m_hdwf, false, true))
    {
        Log(wxString::Format(wxS("CRARizaDevice::StartAcquisition: %s\n"), LastError()));
        return vgf::ERR_HARDWARE_COMMUNICATION;
    }
    return vgf::RESULT_OK;
}

int CRARizaDevice::ReadData(float* values, int capacity, int& frames, CDeviceMark* mark, const std::atomic<bool>*)
{
    const int wanted = frames;
    frames = 0;
    int state = 0;
    if (!m_dwf.AnalogInStatus(m_hdwf, true, state))
        return vgf::ERR_HARDWARE_COMMUNICATION;
    int available = 0, lost = 0, corrupt = 0;
    if (!m_dwf.AnalogInStatusRecord(m_hdwf, available, lost, corrupt))
        return vgf::ERR_HARDWARE_COMMUNICATION;
    // A gap in the record is shown where it is, not passed over.
    // Summed wide: two counts near the top of an int overflowed it.
    m_unreported_losses += static_cast<int64_t>(std::max(lost, 0)) + std::max(corrupt, 0);
    const int k = std::max(m_oversampling, 1);
    if (available < k)
        return vgf::WARN_WAITING_FOR_DATA;

    // Whole frames that fit the buffers, the caller's array and the request.
    const int frameValues = m_active_total;
    int count = std::min(available, SAMPLE_BUFFER) / k;
    if (frameValues > 0)
        count = std::min(count, std::max(capacity, 0) / frameValues);
    if (wanted > 0)
        count = std::min(count, wanted);
    if (count <= 0)
        return frameValues > 0 && capacity < frameValues ? vgf::ERR_ARRAY_TOO_SMALL : vgf::WARN_WAITING_FOR_DATA;
    const int raw = count * k;

    for (int input = 0; input < INPUT_BUFFERS; ++input)
        if (((m_analog_mask >> input) & 1u) != 0 &&
            !m_dwf.AnalogInStatusData(m_hdwf, input, m_sample_buffer[static_cast<size_t>(input)].data(), raw))
        {
            Log(wxString::Format(wxS("CRARizaDevice::ReadData: %s\n"), LastError()));
            return vgf::ERR_HARDWARE_COMMUNICATION;
        }
    uint32_t word = 0;
    if (!m_dwf.DigitalIOStatus(m_hdwf) || !m_dwf.DigitalIOInputStatus(m_hdwf, word))
        return vgf::ERR_HARDWARE_COMMUNICATION;
    const float digital = static_cast<float>(word);

    // Each recorded input reads the buffer of its own input.
    const CAnalogInChannel* first = m_analog_channels.data();
    float* out = values;
    for (int f = 0; f < count; ++f)
    {
        for (int s = 0; s < k; ++s)
        {
            const size_t j = static_cast<size_t>(f * k + s);
            for (CAnalogInChannel* channel : m_active_analog)
            {
                const float sample = static_cast<float>(m_sample_buffer[static_cast<size_t>(channel - first)][j]);
                channel->AddFloatSample(sample);
            }
        }
        for (CAnalogInChannel* channel : m_active_analog)
            *out++ = static_cast<float>(channel->TakeAverage());
        // The module cannot read its output back: a recorded output holds 0.
        for (size_t o = 0; o < m_active_outputs.size(); ++o)
            *out++ = 0.0f;
        for (size_t d = 0; d < m_active_dins.size(); ++d)
            *out++ = digital;
    }
    frames = count;
    if (m_unreported_losses > 0 && mark)
    {
        Log(wxString::Format(wxS("CRARizaDevice::ReadData: %lld samples lost\n"),
                             static_cast<long long>(m_unreported_losses)));
        mark->Set(0, wxString::Format(_("Samples lost: %lld"), static_cast<long long>(m_unreported_losses)));
        m_unreported_losses = 0;
    }
    return vgf::RESULT_OK;
}

int CRARizaDevice::Stop()
{
    Log(wxS("CRARizaDevice::Stop entered\n"));
    if (m_hdwf == 0)
        return vgf::RESULT_OK; // nothing was started
    const bool output = m_dwf.AnalogOutConfigure(m_hdwf, 0, false) || m_output_channels.empty();
    const bool input = m_dwf.AnalogInConfigure(m_hdwf, false, false);
    if (output && input)
        return vgf::RESULT_OK;
    Log(wxString::Format(wxS("CRARizaDevice::Stop: %s\n"), LastError()));
    return vgf::ERR_HARDWARE_COMMUNICATION;
}

int CRARizaDevice::RestartSweep(int) { return vgf::RESULT_OK; }

int CRARizaDevice::StopSweep() { return vgf::RESULT_OK; }

int CRARizaDevice::SetDigitalOutputs(int bits)
{
    if (m_hdwf == 0)
        return vgf::ERR_DEVICE_NOT_OPENED;
    m_digital_output_state = static_cast<uint16_t>(bits & 0xFFFF);
    const bool enabled = m_dwf.DigitalIOOutputEnableSet(m_hdwf, OUTPUT_LINES);
    const bool written = m_dwf.DigitalIOOutputSet(m_hdwf, m_digital_output_state);
    return enabled && written ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
}

int CRARizaDevice::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    CClassicProtocol::ApplyDigitalOutputCommand(*this, command, m_first_digital_output, m_digital_output_state);
    return vgf::RESULT_OK;
}
