/*
 * Drives a recorder family with 8 to 50 inputs and one stimulator output. InitializeDevice
 * identifies the model, fills the tables and closes the transport again. PreStartSetup checks
 * masks and rate, derives the start, delay and throughput words, and sends them; StartAcquisition
 * and RestartSweep rely on those stored words. The output's settings become a block in BuildBlock,
 * and SendDacParameters sends it or, if it matches the stored one, just a fire request. Whatever
 * stops the output must therefore clear that store, or the next start would skip the block.
 */
#include "devices/kym9xx/Kym9xxDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <wx/intl.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym366/ClassicProtocol.h"
#include "devices/kym769/TenVoltOutputCodes.h"

namespace {

struct Kym9xxModel
{
    int code;
    const char* name;
    int inputs;
};

const Kym9xxModel KYM9XX_MODELS[] = {
    {12, "KYM961", 8}, {13, "KYM938", 16}, {14, "KYM975", 32}, {15, "KYM926", 50}, {52, "KYM261", 8}, {53, "KYM238", 16},
};

constexpr int32_t KYM9XX_MODE_TRIANGLE = 6;
constexpr int KYM9XX_TIMER_CLOCK = 200000;

// Gives a pointer into the static table, or null for a code that is not in it; both callers test
// for null.
const Kym9xxModel* Kym9xxLookUp(int model)
{
    for (const Kym9xxModel& m : KYM9XX_MODELS)
        if (m.code == model)
            return &m;
    return nullptr;
}

} // namespace

int CKym9xxDevice::InputCount(int model)
{
    const Kym9xxModel* m = Kym9xxLookUp(model);
    return m ? m->inputs : 0;
}

bool CKym9xxDevice::InterSampleDelay(int enabledInputs, int conversionRate, uint16_t& word)
{
    // Above 200000 per second no timer tick is left between conversions.
    if (conversionRate < 1 || conversionRate > KYM9XX_TIMER_CLOCK)
        return false;
    // The ticks to wait go out as a negative number in 16 bits: 8 inputs at 1000 conversions per
    // second give 8 - 200 = -192, sent as 65344. On a refused rate the caller's word stays
    // untouched.
    word = static_cast<uint16_t>(enabledInputs - KYM9XX_TIMER_CLOCK / conversionRate);
    return true;
}

CKym9xxDevice::CKym9xxDevice() : CTenVoltRecorderDevice(-1)
{
}

CKym9xxDevice::CKym9xxDevice(int deviceIndex) : CTenVoltRecorderDevice(deviceIndex)
{
    // Called here and not in a base constructor, where the overrides of ModelChannels and
    // BuildTables could not be reached yet.
    InitializeDevice();
}

CKym9xxDevice::CKym9xxDevice(int deviceIndex, int model) : CTenVoltRecorderDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    // CommonInitialization does not set the model, so it is set here; an unknown code leaves -1.
    m_model = InputCount(model) > 0 ? model : -1;
}

CKym9xxDevice::CKym9xxDevice(const CKym9xxDevice& other) : CTenVoltRecorderDevice(other)
{
}

CKym9xxDevice& CKym9xxDevice::operator=(const CKym9xxDevice& other)
{
    CDevice::operator=(other);
    return *this;
}

CKym9xxDevice::~CKym9xxDevice() = default;

// ---------------------------------------------------------------------------
// Tables and identification

void CKym9xxDevice::CommonInitialization(int model)
{
    // These resets come before the look-up, so an unknown code still forgets the last block and
    // the sent flag, while the name and the channels stay as they were.
    m_sync_family = 0;
    m_delay_word = 1;
    m_bytes_per_second = 100;
    m_parameters_sent = false;
    m_start_index = 10;
    ClearBlockStore();
    const Kym9xxModel* m = Kym9xxLookUp(model);
    if (!m)
        return;

    SetDeviceName(wxString::FromUTF8(m->name));
    m_max_rate = 100000.0f;
    m_max_rate_is_aggregate = true;
    m_single_base_rate = 1000.0f;
    m_min_hw_rate = 1000.0f;
    m_num_digital_inputs = 4;
    m_num_digital_outputs = 4;
    m_bytes_per_sample = 2;

    const ChannelModeInfo info{10.0f, -10.0f, 10.0, 65535.0, -10.0, 0.0, 1, wxString(), wxString(), 0};
    // Assigning replaces the whole list, so a second initialization does not add to the channels
    // of the first.
    m_analog_channels.assign(static_cast<size_t>(m->inputs), CAnalogInChannel());
    for (CAnalogInChannel& input : m_analog_channels)
    {
        input.SetModeCount(1, 0);
        input.AddMode(info, _("Volts"), _("Record"), -1, -1, 0, 0);
        input.SetMode(0);
    }
    // The last pair is 0 and 32767, the 0 V code of CTenVoltOutputCodes, where the inputs have -10
    // and 0.
    const ChannelModeInfo record{10.0f, -10.0f, 10.0, 65535.0, 0.0, 32767.0, 1, wxString(), wxString(), 0};
    m_output_channels.assign(1, CDacChannel());
    CDacChannel& output = m_output_channels.front();
    output.SetModeCount(1, 0);
    output.AddMode(record, _("Volts"), _("Record"), -1, -1, 0, 0);
    output.SetMode(0);
    output.SetOutputCapabilities(CTenVoltOutputCodes::Capabilities(1.2f, -256, 0x7F6F));
    // Without the clear, the resize would keep an existing channel with its old settings.
    m_din_channels.clear();
    m_din_channels.resize(1);
}

void CKym9xxDevice::ClearBlockStore()
{
    std::fill(m_block_store.begin(), m_block_store.begin() + COMPARED_BYTES, uint8_t{0});
    // This flag alone makes the next SendDacParameters send a full block.
    m_block_stored = false;
}

int CKym9xxDevice::InitializeDevice()
{
    // The reply length depends on the firmware number, which is not known until identification is
    // done; a repeated initialization must not start with the longer length of the last one.
    m_reply_length = 0;
    const int identified = OpenAndIdentify(wxS("CKym9xxDevice"), false);
    if (identified != vgf::RESULT_OK)
        return identified;
    if (m_firmware_version > 1)
        m_reply_length = REPLY_LENGTH_NEW_FIRMWARE;
    // The first eight inputs exist on each model in the table, so this default passes the input
    // check of PreStartSetup.
    m_analog_mask = 0xFF;
    m_output_mask = 0;
    // Has to go out before the transport is closed on the next line.
    Request(REQ_OUTPUT_OFF, STOP_VALUE, 0);
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Recording

int CKym9xxDevice::PreStartSetup(wxStatusBar* statusBar)
{
    Log(wxS("CKym9xxDevice::PreStartSetup() entered\n"));
    m_digital_output_state = 0;
    if (statusBar)
        statusBar->SetStatusText(_("Setting up hardware channels."), 0);
    const int check = CheckDevice();
    if (check != 0)
        return check;

    // An input the model does not have could not be selected: the recorder would
    // send fewer words per frame than the channels expect.
    const int inputs = InputCount(m_model);
    // Shifting the model's own inputs out leaves a rest if a higher bit is set: with 8 inputs,
    // 0x1FF >> 8 is 1 and is refused, 0xFF >> 8 is 0 and passes.
    if (inputs < 64 && (m_analog_mask >> inputs) != 0)
    {
        Log(wxS("CKym9xxDevice::PreStartSetup: an input the recorder does not have is enabled\n"));
        return vgf::ERR_INVALID_CHANNEL;
    }
    const int k = std::popcount(m_analog_mask);
    // Conversions per second count the oversampling: 4 sub-frames at 1000 samples per second give
    // 4000. The fraction is dropped, so a product below 1 becomes 0 and is refused below.
    const int c = static_cast<int>(static_cast<float>(m_oversampling) * m_rate);
    uint16_t delay = 0;
    if (!InterSampleDelay(k, c, delay))
    {
        Log(wxS("CKym9xxDevice::PreStartSetup: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    // The low 16 bits of the mask travel with the start request, which is why the group loop below
    // begins at group 1.
    m_start_index = static_cast<uint16_t>(m_analog_mask & 0xFFFF);
    // Bit 0 stands for the output and bit 1 for the digital input, so both together give 3. The
    // word is kept because RestartSweep sends it again.
    m_start_value = static_cast<uint16_t>((m_output_mask & 1u) + ((m_din_mask & 1u) ? 2u : 0u));
    m_delay_word = delay;
    // A programme the recorder refused: the recording does not start without its stimulus.
    if (!m_parameters_sent && SendDacParameters(0, 1, true) == vgf::ERR_STIM_BLOCK_WRITE)
        return vgf::ERR_STIM_BLOCK_WRITE;
    // The transport's chunk follows the analog words; a recording of the
    // digital input or the output alone still streams its own words.
    m_bytes_per_second = (k > 0 ? k : std::max(m_active_total, 1)) * 2 * c;
    // Every group, the empty ones too: the recorder keeps a group's selection.
    for (int group = 1; group * SELECTABLE_INPUTS < inputs; ++group)
        Request(REQ_SELECT_GROUP, static_cast<uint16_t>(group),
                static_cast<uint16_t>((m_analog_mask >> (group * SELECTABLE_INPUTS)) & 0xFFFF));
    Request(REQ_START, m_start_value, m_start_index);
    Request(REQ_TIMER, 0, m_delay_word);
    Request(REQ_SYNC_MODE, 0, 0);
    return vgf::RESULT_OK;
}

int CKym9xxDevice::StartAcquisition(int)
{
    Log(wxS("CKym9xxDevice::StartAcquisition() entered\n"));
    // PreStartSetup must have run, since it computes this figure: 8 inputs at 4000 conversions per
    // second make 8 x 2 x 4000 = 64000 bytes. Before that it is the placeholder 100.
    return CheckAndStartReading(m_bytes_per_second);
}

// The mark parameter is unnamed, so nothing is written to it.
int CKym9xxDevice::ReadData(float* values, int capacity, int& frames, CDeviceMark*,
                            const std::atomic<bool>* runFlag)
{
    // W words per sub-frame, S sub-frames per sample; a device without active
    // channels has no frame to read.
    return CClassicProtocol::ReadClassicFrames(m_usb, m_read_buffer, m_oversampling, m_active_analog,
                                               m_active_outputs, m_active_dins, m_active_total, values, capacity,
                                               frames, runFlag);
}

int CKym9xxDevice::RestartSweep(int)
{
    // Repeats the start request with the words PreStartSetup stored; timer, group selection and
    // sync mode are not sent again.
    return RestartSweepWith([this] { return Request(REQ_START, m_start_value, m_start_index); });
}

int CKym9xxDevice::StopSweep()
{
    return StopSweepWith([this] { Request(REQ_STOP, STOP_VALUE, 0); });
}

int CKym9xxDevice::StopOutputs()
{
    // Cleared even when the transport is closed, so the next programme goes out in full.
    ClearBlockStore();
    if (!m_usb.IsOpen())
        return 0;
    // Here 1 means the request was accepted and 0 that it was refused or not sent, unlike the
    // result codes of Stop and StopDacs.
    return Request(REQ_STOP, STOP_VALUE, 0) ? 1 : 0;
}

int CKym9xxDevice::Stop()
{
    Log(wxS("CKym9xxDevice::Stop() entered\n"));
    m_usb.Stop();
    wxMilliSleep(100);
    if (m_usb.IsOpen())
    {
        if (!Request(REQ_STOP, STOP_VALUE, 0))
            return vgf::ERR_SENDING_COMMAND;
        ProbeSync(0, 0, 0);
    }
    ClearBlockStore();
    m_read_buffer.clear();
    // Clearing alone keeps the capacity; this asks for the memory back.
    m_read_buffer.shrink_to_fit();
    // Makes the next PreStartSetup load the output's programme again.
    m_parameters_sent = false;
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// The output, digital outputs and synchronisation

bool CKym9xxDevice::BuildBlock(int output, int fireValue, std::array<uint8_t, BLOCK_BYTES>& block)
{
    if (output != 0 || m_output_channels.empty())
        return false;
    using Codes = CTenVoltOutputCodes;
    // The output's own settings, derived afresh and held to its capability.
    CDacChannelSettings& s = m_output_channels.front().GetSettings();
    block.fill(0);
    const float t = static_cast<float>(s.GetUnitScale()) * s.m_capabilities.timeBase;
    const int32_t pulses = s.m_step_count;
    const int32_t trains = s.m_repetitions;
    // Spreads the span over the gaps between pulses: 5 pulses from 1 V to 3 V step by 2 / 4 = 0.5
    // V. A single pulse has no gap, and the test avoids the division by zero. The result is also
    // written back to the settings.
    s.m_step_increment = pulses > 1 ? (s.m_stop_amplitude - s.m_amplitude) / static_cast<float>(pulses - 1) : 0.0f;
    const float increment = s.m_step_increment;
    const bool off = s.m_mode == CDacChannelSettings::MODE_OFF;
    const bool pulse = s.m_mode == CDacChannelSettings::MODE_PULSE;
    const bool triangle = s.m_mode == KYM9XX_MODE_TRIANGLE;
    // Time in whole steps of t, cut off and held at 65535: 1 ms at 40 us gives 25. A step of zero
    // or less yields 0 instead of a division by zero.
    auto ticks = [&](float seconds) { return t > 0.0f ? Codes::Count(static_cast<float>(seconds / t)) : uint16_t{0}; };
    auto level = [&](float volts) { return off ? Codes::ZERO_VOLT_CODE : Codes::Level(volts); };

    // A width shorter than one step is raised to 1, so the pulse never gets a zero length.
    Codes::Put16(block.data() + 0, std::max<uint16_t>(ticks(s.m_pulse_width), 1));
    const uint16_t timeOff = ticks(s.m_off_time);
    Codes::Put16(block.data() + 2, timeOff);
    const uint16_t interTrain = ticks(s.m_inter_train);
    Codes::Put16(block.data() + 8, pulse ? std::max<uint16_t>(interTrain, 1) : interTrain);
    const uint16_t delay = ticks(s.m_delay);
    if (delay == 0)
        Codes::Put16(block.data() + 11, level(s.m_amplitude));
    else
    {
        // With a delay the recorder adds one step before the first pulse.
        const float amplitude = std::clamp(s.m_amplitude, Codes::LOWEST_VOLTS, Codes::HIGHEST_VOLTS);
        const float x = amplitude + 10.0f - increment;
        // Starting one step early can fall below -10 V. The code then wraps on purpose, so that
        // the recorder's added step wraps it back: -10 V with a 1 V step gives x = -1 and code
        // 62260, and 3276 more is 65536, which is 0 in 16 bits, the code of -10 V.
        const int64_t code = x > 0.0f ? std::min<int64_t>(Codes::Truncate(x * 65535.0 / 20.0), 65535)
                                      : Codes::Truncate((x + 20.0) * 65536.0 / 20.0 + 1.0);
        Codes::Put16(block.data() + 11, static_cast<uint32_t>(code & 0xFFFF));
    }
    Codes::Put16(block.data() + 14, level(s.m_time_off_level));
    Codes::Put24(block.data() + 16, Codes::Step(increment));
    // A triangle gets the negated step as its second slope; other modes repeat the first one.
    Codes::Put24(block.data() + 19, triangle ? Codes::Step(-increment) : Codes::Step(increment));
    Codes::Put16(block.data() + 22, level(s.m_holding_level));
    Codes::Put16(block.data() + 24, level(s.m_holding_level));
    // In pulse mode the repetitions take the place of the pulse count and the train count is 1: 3
    // repetitions give 3 and 1, while 5 steps repeated twice in another mode give 5 and 2.
    Codes::Put16(block.data() + 26, Codes::Count(pulse ? trains : pulses));
    Codes::Put16(block.data() + 28, Codes::Count(pulse ? 1 : trains));
    Codes::Put16(block.data() + 30, delay);
    Codes::Put16(block.data() + 32, level(s.m_delay_level));
    // Rounded up because 0.00004f lies just below 40 us: at a unit scale of 1 the product is about
    // 7.9999998, which truncation alone would turn into 7 instead of 8.
    Codes::Put16(block.data() + 34, Codes::Count(std::ceil(static_cast<double>(t) * 200000.0)));
    block[36] = triangle ? 8 : (s.m_off_time >= t ? 0 : 3);
    block[37] = static_cast<uint8_t>(fireValue & 0xFF);
    return true;
}

int CKym9xxDevice::SendDacParameters(int output, int fireValue, bool custom)
{
    Log(wxS("CKym9xxDevice::SendDacParameters \n"));
    if (output != 0 || m_output_channels.empty())
        return vgf::ERR_INVALID_CHANNEL;
    CDacChannelSettings& s = m_output_channels.front().GetSettings();
    // Tells PreStartSetup that the programme need not be loaded again; Stop and
    // CommonInitialization reset it.
    m_parameters_sent = true;
    const uint16_t fire = static_cast<uint16_t>(fireValue & 0xFF);
    // Switching off does not return here: the block is still built and compared, so the recorder
    // also gets the settings of the off state.
    if (s.m_mode == CDacChannelSettings::MODE_OFF)
        Request(REQ_OUTPUT_OFF, STOP_VALUE, 0);
    else if (s.m_mode == MODE_CUSTOM)
    {
        // The family plays no custom waveform of its own: a refire only.
        if (!custom)
            Request(REQ_FIRE, fire, 0);
        return vgf::RESULT_OK;
    }
    std::array<uint8_t, BLOCK_BYTES> block{};
    BuildBlock(0, fireValue, block);
    // An unchanged programme is already in the recorder, so a fire request replaces the bulk
    // write.
    if (m_block_stored && std::equal(block.begin(), block.begin() + COMPARED_BYTES, m_block_store.begin()))
    {
        Request(REQ_FIRE, fire, 0);
        return vgf::RESULT_OK;
    }
    if (!m_usb.UsbDataWritePipeSent(static_cast<uint32_t>(block.size()), block.data()))
    {
        Log(wxS("CKym9xxDevice::SendDacParameters: Error Sending Dac Parameters\n"));
        return vgf::ERR_STIM_BLOCK_WRITE;
    }
    // Stored after the write has succeeded, so a failed write never passes for the programme the
    // recorder holds.
    m_block_store = block;
    m_block_stored = true;
    return vgf::RESULT_OK;
}

int CKym9xxDevice::StartDacs(uint32_t mask, bool fire, bool custom)
{
    // The block fires the output: a refused one starts nothing, and is the result.
    int result = vgf::RESULT_OK;
    if (m_usb.IsOpen())
    {
        // The fire flag becomes 1 or 0 and reaches the recorder in byte 37 of the block or as the
        // value of the fire request. With the transport closed nothing is sent and the result
        // stays RESULT_OK.
        SendOutputProgrammes(mask, 1, result, [&](int n) { return SendDacParameters(n, fire ? 1 : 0, custom); });
        Log(wxString::Format(wxS("CKym9xxDevice::StartDacs: dac_fire = %d \n"), static_cast<int>(mask)));
    }
    return result;
}

int CKym9xxDevice::StopDacs(uint32_t mask)
{
    // A stop of the output turns it off: it must not go on stimulating.
    if (!m_usb.IsOpen() || !(mask & 1u))
        return vgf::RESULT_OK;
    // Without this, a later start with the same settings would send a fire request in place of the
    // block.
    ClearBlockStore();
    return Request(REQ_OUTPUT_OFF, STOP_VALUE, 0) ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
}

int CKym9xxDevice::SetDigitalOutputs(int bits)
{
    return SendDigitalOutputs(bits, REQ_DIGITAL_OUT);
}

// The arguments are ignored and the answer is false whatever CheckDevice finds, in line with the
// sync family 0 set in CommonInitialization.
bool CKym9xxDevice::ProbeSync(int, int, int)
{
    CheckDevice();
    return false;
}
