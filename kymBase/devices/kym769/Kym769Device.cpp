#include "devices/kym769/Kym769Device.h"

#include <algorithm>
#include <bit>

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "channels/OutputTimeSteps.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym366/ClassicProtocol.h"
#include "devices/kym769/TenVoltOutputCodes.h"

namespace {

struct Kym769Model
{
    int code;
    const char* name;
    int channels;
};

const Kym769Model KYM769_MODELS[] = {
    {7, "KYM769", 4},          {8, "KYM761", 8},          {9, "KYM738", 16},         {202, "Quorbel9_59M", 4},
    {203, "Quorbel1_59M", 8},  {204, "Quorbel38_59M", 16}, {206, "HALVEK 9366", 4},
};

constexpr int KYM769_GAIN_MODEL = 206;

struct Kym769GainMode
{
    const char* name;
    int hardwareCode;
};

const Kym769GainMode KYM769_GAIN_MODES[] = {
    {wxTRANSLATE("Gain x1"), 0x60},    {wxTRANSLATE("Gain x10"), 0xA0},  {wxTRANSLATE("Gain x100"), 0xE0},
    {wxTRANSLATE("Gain x1000"), 0xC0}, {wxTRANSLATE("Bit2 x100"), 0xE2}, {wxTRANSLATE("Bit3 x100"), 0xE4},
    {wxTRANSLATE("Bit4 x100"), 0xE8},
};

constexpr int32_t KYM769_MODE_TRIANGLE = 6;

const Kym769Model* Kym769LookUp(int model)
{
    for (const Kym769Model& m : KYM769_MODELS)
        if (m.code == model)
            return &m;
    return nullptr;
}

uint16_t Kym769FullMask(int channels)
{
    return channels >= 16 ? 0xFFFF : static_cast<uint16_t>((1u << channels) - 1u);
}

void Kym769Status(wxStatusBar* statusBar, const wxString& text)
{
    if (statusBar)
        statusBar->SetStatusText(text, 0);
}

} // namespace

int CKym769Device::ChannelCount(int model)
{
    const Kym769Model* m = Kym769LookUp(model);
    return m ? m->channels : 0;
}

bool CKym769Device::ComputeRateWords(int c, RateWords& words)
{
    // Beyond 100000 per second the divisor would be 0 and the timer run slowest.
    if (c < 1 || c > 100000)
        return false;
    words.divisor = static_cast<uint16_t>(100000 / c);
    words.extraOversampling = 1;
    if (c < 10)
        words.rateCode = 120;
    else if (c == 10)
        words = {words.divisor, 0, 40, 20};
    else if (c == 20)
        words = {words.divisor, 0, 40, 10};
    else if (c == 50)
        words = {words.divisor, 0, 40, 4};
    else if (c == 100 || c == 200)
        words.rateCode = 40;
    else if (c == 500)
        words.rateCode = 32;
    else if (c == 1000)
        words.rateCode = 24;
    else if (c == 2000)
        words.rateCode = 16;
    else
        words.rateCode = 8;
    const uint16_t twice = static_cast<uint16_t>(2 * words.divisor - 1);
    words.reload = static_cast<uint16_t>(twice / static_cast<unsigned>(words.extraOversampling));
    return true;
}

CKym769Device::CKym769Device() : CTenVoltRecorderDevice(-1)
{
}

CKym769Device::CKym769Device(int deviceIndex) : CTenVoltRecorderDevice(deviceIndex)
{
    InitializeDevice();
}

CKym769Device::CKym769Device(int deviceIndex, int model) : CTenVoltRecorderDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    m_model = ChannelCount(model) > 0 ? model : -1;
}

CKym769Device::CKym769Device(const CKym769Device& other) : CTenVoltRecorderDevice(other)
{
}

CKym769Device& CKym769Device::operator=(const CKym769Device& other)
{
    CDevice::operator=(other);
    return *this;
}

CKym769Device::~CKym769Device() = default;

// ---------------------------------------------------------------------------
// Tables and identification

void CKym769Device::CommonInitialization(int model)
{
    m_sync_family = SYNC_FAMILY;
    m_reply_length = REPLY_LENGTH;
    m_input_mode_flag = true;
    m_bytes_per_second = 100;
    m_timer_divisor = 1;
    m_timer_reload = 2;
    m_rate_code = 8;
    m_channel_off_mask = 10;
    const Kym769Model* m = Kym769LookUp(model);
    if (!m)
        return;

    SetDeviceName(wxString::FromUTF8(m->name));
    m_max_rate = 5000.0f;
    m_max_rate_is_aggregate = false;
    m_single_base_rate = 1000.0f;
    m_min_hw_rate = 200.0f;
    m_num_digital_inputs = 0;
    m_num_digital_outputs = 8;
    m_bytes_per_sample = BYTES_PER_WORD;
    m_din_channels.clear();

    const size_t n = static_cast<size_t>(m->channels);
    const ChannelModeInfo info{10.0f, -10.0f, 10.0, RAW_PLUS_10V, -10.0, RAW_MINUS_10V, 1, wxString(), wxString(), 0};
    m_analog_channels.assign(n, CAnalogInChannel());
    for (CAnalogInChannel& input : m_analog_channels)
    {
        if (model == KYM769_GAIN_MODEL)
        {
            input.SetModeCount(static_cast<int>(std::size(KYM769_GAIN_MODES)), 0);
            for (const Kym769GainMode& mode : KYM769_GAIN_MODES)
            {
                ChannelModeInfo gain = info;
                gain.m_hardwareCode = mode.hardwareCode;
                input.AddMode(gain, _("Volts"), wxGetTranslation(mode.name), -1, -1, 0, 0);
            }
        }
        else
        {
            input.SetModeCount(1, 0);
            input.AddMode(info, _("Volts"), _("Record"), -1, -1, 0, 0);
        }
        input.SetMode(0);
    }

    const DacOutputCapabilities capabilities = CTenVoltOutputCodes::Capabilities(0.6f, 0, 0x6D7F);
    const ChannelModeInfo record{10.0f, -10.0f, 10.0, 65535.0, 0.0, 32767.0, 1, wxString(), wxString(), 0};
    m_output_channels.assign(n, CDacChannel());
    for (CDacChannel& output : m_output_channels)
    {
        output.SetModeCount(1, 0);
        output.AddMode(record, _("Volts"), _("Record"), -1, -1, 0, 0);
        output.SetMode(0);
        output.SetOutputCapabilities(capabilities);
    }
}

void CKym769Device::ClearBlockStore()
{
    for (auto& row : m_block_store)
        row.fill(0);
    m_block_stored.fill(false);
}

int CKym769Device::InitializeDevice()
{
    ClearBlockStore();
    const int identified = OpenAndIdentify(wxS("CKym769Device"), true);
    if (identified != vgf::RESULT_OK)
        return identified;
    const int channels = ChannelCount(m_model);

    // The reply holds the complement of the channels present; preset to "none
    // missing" so that a short answer reads as a full recorder.
    m_reply.fill(0);
    m_reply[0] = 0xFF;
    m_reply[1] = 0xFF;
    m_usb.UsbVendorCmdRead(REQ_AVAILABILITY, IDENTIFY_VALUE, 0, REPLY_LENGTH, m_reply.data());
    m_availability = static_cast<uint16_t>((~m_reply[0] & 0xFF) | ((~m_reply[1] & 0xFF) << 8));
    if (m_availability != Kym769FullMask(channels))
        wxLogMessage(wxS("Channels available %x"), static_cast<unsigned>(m_availability));
    m_analog_mask = m_availability;
    m_output_mask = m_availability;

    for (int i = 0; i < channels; ++i)
    {
        wxMilliSleep(5);
        SendDacParameters(i, true, false);
    }
    wxMilliSleep(5);
    m_reply.fill(0);
    m_usb.UsbVendorCmdRead(REQ_SYNC_READ, IDENTIFY_VALUE, 0, REPLY_LENGTH, m_reply.data());
    if (m_reply[0] != 0)
        m_input_mode_flag = false;
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Recording

int CKym769Device::PreStartSetup(wxStatusBar* statusBar)
{
    Log(wxS("CKym769Device::PreStartSetup() entered\n"));
    const int check = CheckDevice();
    if (check != 0)
        return check;

    const uint16_t inUse = static_cast<uint16_t>((m_analog_mask & 0xFFFF) | (m_output_mask & 0xFFFF));
    const int conversionRate = static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
    RateWords words;
    // No rate, no timer: refuse before anything reaches the recorder.
    if (!ComputeRateWords(conversionRate, words))
    {
        Log(wxS("CKym769Device::PreStartSetup: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    m_channel_off_mask = static_cast<uint16_t>(~inUse);
    m_timer_divisor = words.divisor;
    m_rate_code = words.rateCode;
    m_timer_reload = words.reload;

    if (words.extraOversampling > 1)
    {
        // The recorder now sends e times as many sub-frames per sample: the read
        // buffer, the transport's frame and the channels' filters are made for
        // the new frame, so that no read runs past the buffer.
        const int oldFrameBytes = GetReadFrameBytes();
        const size_t oldBytes = m_read_buffer.size() * sizeof(uint16_t);
        const size_t frames =
            oldFrameBytes > 0 && oldBytes > 128 ? (oldBytes - 128) / static_cast<size_t>(oldFrameBytes) : 1;
        m_oversampling *= words.extraOversampling;
        const int frameBytes = GetReadFrameBytes();
        m_usb.SetFrameBytes(frameBytes);
        m_read_buffer.assign((static_cast<size_t>(frameBytes) * std::max<size_t>(frames, 1) + 128 + 1) / 2, 0);
        auto resample = [&](auto& channels) {
            for (auto* channel : channels)
                channel->SetSampling(static_cast<float>(m_oversampling), m_rate, channel->GetMode());
        };
        resample(m_active_analog);
        resample(m_active_outputs);
    }

    for (size_t i = 0; i < m_output_channels.size(); ++i)
    {
        if (statusBar)
            Kym769Status(statusBar, wxString::Format(_("Setting up hardware channel %d"), static_cast<int>(i) + 1));
        // A programme the recorder refused: the recording does not start without its stimulus.
        if (SendDacParameters(static_cast<int>(i), true, true) == vgf::ERR_STIM_BLOCK_WRITE)
            return vgf::ERR_STIM_BLOCK_WRITE;
    }

    const int m = std::popcount(m_output_mask & 0xFFFFu) + std::popcount(m_analog_mask & 0xFFFFu);
    m_bytes_per_second = m * BYTES_PER_WORD * conversionRate;
    Request(REQ_INPUT_MODE, m_input_mode_flag ? 0 : 1, static_cast<uint16_t>(m));
    Log(wxS("CKym769Device::SetInputMode() entered\n"));
    Request(REQ_TIMER, m_timer_reload, m_channel_off_mask);
    Kym769Status(statusBar, _("Hardware setup completed."));
    return vgf::RESULT_OK;
}

int CKym769Device::StartAcquisition(int startArgument)
{
    Log(wxS("CKym769Device::StartAcquisition() entered\n"));
    const int check = CheckDevice();
    if (check != 0)
        return check;
    // A programme the recorder refused would leave the recording without its
    // stimulus: the recording does not start, and the refusal is the result.
    if (const int started = StartDacs(startArgument != 0 ? 0xFFFFu : 0u, true, true);
        started == vgf::ERR_STIM_BLOCK_WRITE)
        return started;
    return m_usb.StartRecordingDataFromDevice(m_bytes_per_second, 0);
}

int CKym769Device::ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                            const std::atomic<bool>* runFlag)
{
    const int words = m_active_total;
    const int subFrames = std::max(m_oversampling, 1);
    const int frameBytes = BYTES_PER_WORD * subFrames * words;
    const size_t analogCount = m_active_analog.size();
    const bool channelsMatch = analogCount + m_active_outputs.size() == static_cast<size_t>(words);
    int take = 0;
    const int result = CClassicProtocol::TakeWantedFrames(m_usb, m_read_buffer, frameBytes, words, channelsMatch,
                                                          capacity, frames, runFlag, take);
    if (result != vgf::RESULT_OK)
        return result;

    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(m_read_buffer.data());
    bool marked = mark && mark->IsSet();
    for (int frame = 0; frame < take; ++frame)
    {
        for (int s = 0; s < subFrames; ++s)
        {
            for (size_t w = 0; w < static_cast<size_t>(words); ++w, bytes += BYTES_PER_WORD)
            {
                const uint32_t word = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                                      (static_cast<uint32_t>(bytes[2]) << 16) |
                                      (static_cast<uint32_t>(bytes[3]) << 24);
                if (w < analogCount)
                {
                    m_active_analog[w]->AddSample(word);
                    if ((word & 1u) && !marked && mark)
                    {
                        mark->Set(frame, _("Trigger"));
                        marked = true;
                    }
                }
                else
                    m_active_outputs[w - analogCount]->AddSample(word);
            }
        }
        for (CAnalogInChannel* channel : m_active_analog)
            *values++ = static_cast<float>(channel->TakeAverage());
        for (CDacChannel* channel : m_active_outputs)
            *values++ = static_cast<float>(channel->TakeMaximum());
    }
    frames = take;
    return vgf::RESULT_OK;
}

int CKym769Device::RestartSweep(int)
{
    return RestartSweepWith([this] { return Request(REQ_TIMER, m_timer_reload, m_channel_off_mask); });
}

int CKym769Device::StopSweep()
{
    if (!PauseReadingForStop())
        return vgf::RESULT_OK;
    Request(REQ_STOP_SAMPLING, 0, 0);
    return Request(REQ_STOP_OUTPUTS, 0, 0) ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
}

int CKym769Device::StopOutputs()
{
    if (!m_usb.IsOpen())
        return 0;
    return Request(REQ_STOP_SAMPLING, 0, 0) ? 1 : 0;
}

int CKym769Device::Stop()
{
    Log(wxS("CKym769Device::Stop() entered\n"));
    m_usb.Stop();
    wxMilliSleep(100);
    if (m_usb.IsOpen())
    {
        SetDigitalOutputs(0);
        if (!Request(REQ_STOP_SAMPLING, 0, 0) || !Request(REQ_STOP_OUTPUTS, 0, 0))
            return vgf::ERR_SENDING_COMMAND;
        ProbeSync(0, 0, 0);
    }
    m_read_buffer.clear();
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Outputs, digital outputs and synchronisation

bool CKym769Device::BuildBlock(int output, bool channelCode, bool parked, std::array<uint8_t, BLOCK_BYTES>& block)
{
    if (output < 0 || output >= static_cast<int>(m_output_channels.size()) ||
        output >= static_cast<int>(MAX_OUTPUTS))
        return false;
    // The output's own settings, derived afresh and held to its capability.
    CDacChannelSettings& s = m_output_channels[static_cast<size_t>(output)].GetSettings();
    block.fill(0);
    using Codes = CTenVoltOutputCodes;

    const float scale = static_cast<float>(s.GetUnitScale());
    const float u = static_cast<float>(static_cast<double>(s.m_capabilities.timeBase) * 0.25 * scale);
    const int32_t pulses = s.m_step_count;
    const int32_t trains = s.m_repetitions;
    s.m_step_increment = pulses > 1 ? (s.m_stop_amplitude - s.m_amplitude) / static_cast<float>(pulses - 1) : 0.0f;
    const float increment = s.m_step_increment;
    const bool off = s.m_mode == CDacChannelSettings::MODE_OFF;
    const bool pulse = s.m_mode == CDacChannelSettings::MODE_PULSE;
    const bool triangle = s.m_mode == KYM769_MODE_TRIANGLE;
    auto ticks = [&](double seconds) { return u > 0.0f ? Codes::Count(OutputTimeSteps(seconds, u)) : uint16_t{0}; };
    auto level = [&](float volts) { return parked ? Codes::ZERO_VOLT_CODE : Codes::Level(volts); };

    block[0] = static_cast<uint8_t>(output + (channelCode ? 16 : 0));
    block[1] = 0x2E;
    block[4] = static_cast<uint8_t>(static_cast<int64_t>(scale) & 0xFF);
    const uint16_t width = parked ? 2 : std::max<uint16_t>(ticks(static_cast<double>(s.m_pulse_width) * 0.5), 2);
    const uint16_t timeOff = parked ? 2 : ticks(static_cast<double>(s.m_off_time) * 0.5);
    Codes::Put16(block.data() + 5, width);
    Codes::Put16(block.data() + 7, timeOff);
    uint16_t interTrain = u > 0.0f ? Codes::Count(static_cast<float>(s.m_inter_train / u)) : 0;
    if (pulse && interTrain < 2)
        interTrain = 2;
    Codes::Put16(block.data() + 13, parked ? 2 : interTrain);
    Codes::Put16(block.data() + 15, level(s.m_time_off_level));
    Codes::Put16(block.data() + 18, level(s.m_amplitude));
    Codes::Put24(block.data() + 20, parked ? 0 : Codes::Step(increment));
    Codes::Put24(block.data() + 23, triangle ? Codes::Step(-increment) : (parked ? 0 : Codes::Step(increment)));
    Codes::Put16(block.data() + 26, level(s.m_delay_level));
    Codes::Put16(block.data() + 28, level(s.m_holding_level));
    Codes::Put16(block.data() + 30, level(s.m_holding_level));
    const uint16_t countA = parked ? 1 : Codes::Count(pulse ? trains : pulses);
    const uint16_t countB = parked ? 1 : Codes::Count(pulse ? 1 : trains);
    Codes::Put16(block.data() + 32, countA);
    Codes::Put16(block.data() + 34, countB);
    Codes::Put16(block.data() + 36, u > 0.0f ? Codes::Count(static_cast<float>(s.m_delay / u)) : 0);
    block[38] = block[4];
    Codes::Put16(block.data() + 39, m_timer_divisor);
    block[41] = 0x29;
    block[42] = static_cast<uint8_t>(m_rate_code & 0xFF);

    uint8_t flags = 0;
    if (!off)
        flags |= 0x08;
    if (s.m_bipolar)
        flags |= 0x02;
    if (triangle)
        flags |= 0x05;
    if (pulse && trains == 0)
        flags |= 0x80;
    if (!parked && timeOff == 0)
        flags |= 0x04;
    if (!parked && countB == 0)
        flags |= 0x20;
    block[3] = flags;

    const uint32_t inputs = static_cast<uint32_t>(m_analog_mask & 0xFFFF);
    const uint32_t outputs = m_output_mask & 0xFFFF;
    const uint32_t below = (1u << output) - 1u;
    const int inputCount = std::popcount(inputs);
    if (inputs & (1u << output))
        block[43] = static_cast<uint8_t>(255 - std::popcount(inputs & below));
    if (outputs & (1u << output))
        block[44] = static_cast<uint8_t>(255 - inputCount - std::popcount(outputs & below));
    block[45] = static_cast<uint8_t>(0 - (inputCount + std::popcount(outputs)));
    return true;
}

int CKym769Device::SendDacParameters(int output, bool channelCode, bool parked)
{
    std::array<uint8_t, BLOCK_BYTES> block{};
    if (!BuildBlock(output, channelCode, parked, block))
        return vgf::ERR_INVALID_CHANNEL;
    const size_t row = static_cast<size_t>(output);
    if (m_block_stored[row] && std::equal(block.begin(), block.begin() + COMPARED_BYTES, m_block_store[row].begin()))
        return vgf::RESULT_OK;
    // The fire request (5) acts on the blocks loaded: while recording each block
    // (queued to the reader) must have gone out before it.
    if (!m_usb.UsbDataWritePipeSent(static_cast<uint32_t>(block.size()), block.data()))
    {
        Log(wxS("CKym769Device::SendDacParameters: Error Sending Dac Parameters\n"));
        return vgf::ERR_STIM_BLOCK_WRITE;
    }
    std::copy(block.begin(), block.begin() + COMPARED_BYTES, m_block_store[row].begin());
    m_block_stored[row] = true;
    return vgf::RESULT_OK;
}

int CKym769Device::StartDacs(uint32_t mask, bool, bool)
{
    Log(wxString::Format(wxS("CKym769Device::StartDacs: dac_fire = %d \n"), static_cast<int>(mask)));
    if (!m_usb.IsOpen())
        return vgf::RESULT_OK;
    const size_t n = std::min(m_output_channels.size(), MAX_OUTPUTS);
    const uint32_t all = n >= 16 ? 0xFFFFu : (1u << n) - 1u;
    // A refused programme is the result; its output is not fired (the others are).
    int result = vgf::RESULT_OK;
    const uint16_t g = static_cast<uint16_t>(SendOutputProgrammes(mask & all, static_cast<int>(n), result, [&](int i) {
        return SendDacParameters(i, true, false);
    }));
    if (g == 0 && result != vgf::RESULT_OK)
        return result;
    if (!Request(REQ_FIRE, 1, static_cast<uint16_t>(~g)))
        return vgf::ERR_SENDING_COMMAND;
    return result;
}

int CKym769Device::StopDacs(uint32_t mask)
{
    if (!m_usb.IsOpen())
        return vgf::RESULT_OK;
    const uint16_t word = static_cast<uint16_t>(~mask);
    return Request(REQ_STOP_OUTPUTS, word, word) ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
}

int CKym769Device::SetDigitalOutputs(int bits)
{
    return SendDigitalOutputs(bits, REQ_DIGITAL_OUT);
}

bool CKym769Device::ProbeSync(int level, int drive, int readOnly)
{
    CheckDevice();
    if (!m_usb.IsOpen())
        return false;
    const uint16_t v = static_cast<uint16_t>(level + (drive ? 2 : 0));
    if (!readOnly)
        Request(REQ_SYNC_DRIVE, v, 0);
    Request(REQ_SYNC_READ, readOnly ? 0 : v, 0);
    return m_reply[0] != 0;
}
