/*
 * Runs a recorder whose single output plays a table of level-and-duration segments, using short
 * control requests and one bulk upload. A start sends the input mode, channel list and timer
 * words, starts the output if asked, sends the start request, then starts the reader and discards
 * its first two sub-frames. StartSampling leaves its count and divisor words in members because
 * StopSweep sends them again. The last uploaded table is remembered so that an unchanged stimulus
 * is started without a new upload; the paths that put a fixed level on the output forget it.
 */
#include "devices/kym539/Kym539Device.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>
#include <wx/utils.h>

#include "channels/ChannelModeInfo.h"
#include "channels/DacChannelSettings.h"
#include "devices/kym331/LetterProtocol.h"

namespace
{

constexpr uint16_t KYM539_STOP_TIMER = 100;
constexpr uint16_t KYM539_STOP_COUNT = 1;
// Lies above the low byte, so adding it to the channel count marks the output as recorded without
// disturbing the count: three inputs with the output give 3 + 256 = 259.
constexpr uint16_t KYM539_OUTPUT_RECORDED = 256;
// With a 10 ms sleep before each try, StartAcquisition waits about one second for the first data
// before it gives up.
constexpr int KYM539_DRAIN_TRIES = 99;

// The texts are only marked for translation here and are looked up when a mode is added, so the
// language must be set before a device object is built. The limits are plus and minus range, and
// hardwareCode must stay within 0 to 3 because SendInputMode packs two of them into two bits each.
struct Kym539Mode
{
    const char* name;
    const char* units;
    float range;
    int hardwareCode;
};

const Kym539Mode KYM539_BNC = {wxTRANSLATE("BNC"), wxTRANSLATE("Volts"), 5.0f, 3};
const Kym539Mode KYM539_BIO_MODES[] = {
    {wxTRANSLATE("0.3-35Hz"), wxTRANSLATE("mV"), 0.005f, 2},
    {wxTRANSLATE("0.03-150Hz"), wxTRANSLATE("mV"), 0.005f, 1},
    {wxTRANSLATE("3-10KHz"), wxTRANSLATE("mV"), 0.005f, 0},
};
const Kym539Mode KYM539_QXH1 = {wxTRANSLATE("QXH1"), wxTRANSLATE("Volts"), 5.0f, 0};

void Kym539AddMode(CHardwareChannel& channel, const Kym539Mode& mode)
{
    // The range is the single-precision value, in the descriptor's doubles too.
    const double range = static_cast<double>(mode.range);
    // Two calibration points are given: raw 65535 stands for +range and raw 0 for -range. In the 5
    // V mode one count is therefore 10 V / 65535, about 0.15 mV.
    ChannelModeInfo info{mode.range, -mode.range, range,      65535.0,    -range,
                         0.0,        1,           wxString(), wxString(), mode.hardwareCode};
    channel.AddMode(info, wxGetTranslation(mode.units), wxGetTranslation(mode.name), -1, -1, 0, 0);
}

float Kym539Clamp(float value, float low, float high)
{
    // NaN is the one value unequal to itself. It becomes 0 here because std::clamp would pass it
    // on to the level code; the limits are sorted below because std::clamp is undefined when the
    // low one exceeds the high one.
    if (!(value == value))
        return 0.0f;
    return std::clamp(value, std::min(low, high), std::max(low, high));
}

float Kym539Time(float seconds)
{
    // The comparison is false for NaN as well as for negative times, so both become 0.
    return seconds > 0.0f ? seconds : 0.0f;
}

// Whole segments of a time (at most the table).
int Kym539Whole(float seconds)
{
    const float n = Kym539Time(seconds) / CKym539Device::FULL_SEGMENT;
    // Truncates, so 1.5 s / 0.65535 s = 2.29 gives 2. The cap keeps the cast within int for huge
    // times, and 64 is still more than the 32 table entries, so the fit tests in BuildSegments
    // refuse such a pulse.
    return n >= 64.0f ? 64 : static_cast<int>(n);
}

} // namespace

bool CKym539Device::BuildSegments(CDacChannelSettings& s, std::array<Segment, SEGMENTS>& table, int& count)
{
    const DacOutputCapabilities& cap = s.m_capabilities;
    const float lo = cap.minAmplitude;
    const float hi = cap.maxAmplitude;
    const float a = Kym539Clamp(s.m_amplitude, lo, hi);
    const float h = Kym539Clamp(s.m_holding_level, lo, hi);
    const float f = Kym539Clamp(s.m_time_off_level, lo, hi);
    const float w = Kym539Time(s.m_pulse_width);
    const float t = Kym539Time(s.m_off_time);
    // Entries that no case below overwrites keep the holding level for a whole segment. A mode
    // without a case of its own therefore yields one segment at the holding level.
    table.fill(Segment{h, FULL_SEGMENT});
    count = 1;
    int n = 0;
    auto put = [&](float level, float duration)
    {
        // Segments past the 32nd are dropped and n stops at 32, so no caller can write outside the
        // table. Clamping here also covers derived levels, such as the negated phase of a bipolar
        // pulse or a step.
        if (n < static_cast<int>(SEGMENTS))
            table[static_cast<size_t>(n++)] = Segment{Kym539Clamp(level, lo, hi), duration};
    };
    auto putWhole = [&](int times, float level)
    {
        for (int i = 0; i < times; ++i)
            put(level, FULL_SEGMENT);
    };

    switch (s.m_mode)
    {
    case CDacChannelSettings::MODE_PULSE:
    {
        const int nW = Kym539Whole(w);
        const int nT = Kym539Whole(t);
        if (!s.m_bipolar)
        {
            // The pulse needs its whole segments plus a remainder, and so does the time off, hence
            // the 2. A width of 1.5 s and a time off of 1 s give 2 whole segments and 0.1893 s at
            // the amplitude, 1 whole segment at the time-off level and 0.34465 s at the holding
            // level: 5 entries.
            if (nW + nT + 2 >= static_cast<int>(SEGMENTS))
                return false;
            putWhole(nW, a);
            put(a, w - static_cast<float>(nW) * FULL_SEGMENT);
        }
        else
        {
            const int half = nW / 2;
            if (nT + 2 * (half + 1) >= static_cast<int>(SEGMENTS))
                return false;
            // Each phase lasts half the width. For 2 s, nW is 3 and half is 1, so each phase is
            // one whole segment plus 1 - 0.65535 = 0.34465 s. The closing holding segment comes on
            // top of the tested sum, which can bring the table to exactly 32 entries.
            const float rest = w / 2.0f - static_cast<float>(half) * FULL_SEGMENT;
            putWhole(half, a);
            put(a, rest);
            putWhole(half, -a);
            put(-a, rest);
        }
        putWhole(nT, f);
        put(h, t - static_cast<float>(nT) * FULL_SEGMENT);
        count = n;
        break;
    }
    case CDacChannelSettings::MODE_TRAIN:
    case CDacChannelSettings::MODE_STEP:
    {
        const int most = s.m_bipolar ? 7 : 15;
        // The caller's settings change here, so the lowered count is what they hold afterwards.
        // With a time off, 15 plain pulses take 30 entries and 7 bipolar ones take 21, which
        // leaves room for the pause between trains.
        if (s.m_pulse_count > most)
            s.m_pulse_count = most;
        const int pulses = std::max(s.m_pulse_count, 0);
        // No pulse, no step between pulses.
        const float step = pulses > 0 ? (s.m_stop_amplitude - a) / static_cast<float>(pulses) : 0.0f;
        // Each pulse is followed by its time off: the pulses of a train stand apart.
        for (int k = 0; k < pulses; ++k)
        {
            const float level = a + static_cast<float>(k) * step;
            if (s.m_bipolar)
            {
                put(level, w / 2.0f);
                put(-level, w / 2.0f);
            }
            else
                put(level, w);
            if (t > 0.0f)
                put(f, t);
        }
        const float g = Kym539Time(s.m_inter_train);
        const int nG = Kym539Whole(g);
        // A pause that does not fit is replaced by the holding entries already in the table, and
        // all 32 are played. Fifteen pulses with a time off use 30 entries; a 1 s pause has one
        // whole segment, 1 + 30 reaches 31, and the pause becomes the two remaining entries,
        // 1.3107 s.
        if (nG + n >= 31)
            count = static_cast<int>(SEGMENTS);
        else
        {
            putWhole(nG, h);
            put(h, g - static_cast<float>(nG) * FULL_SEGMENT);
            count = n;
        }
        break;
    }
    case CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE:
    {
        // The custom table holds (time in ms, level) pairs.
        const size_t pairs = std::min(s.m_custom_points.size() / 2, SEGMENTS);
        // A time above 655.35 ms is held to one whole segment instead of being split, so pair k
        // stays table entry k. A last value without a partner is ignored.
        for (size_t k = 0; k < pairs; ++k)
            put(s.m_custom_points[2 * k + 1], std::min(Kym539Time(s.m_custom_points[2 * k] / 1000.0f), FULL_SEGMENT));
        count = static_cast<int>(pairs);
        break;
    }
    default: break;
    }
    return true;
}

uint16_t CKym539Device::DurationCode(float seconds)
{
    // The exact comparison works because whole segments are stored with this very constant.
    // Computed like the others, 0.65535 s would give 65792, which does not fit 16 bits. For
    // comparison, 0.1 s gives 10000 + 257 = 10257, and from about 0.65278 s upwards the longest
    // code is used.
    if (seconds == FULL_SEGMENT)
        return 0;
    // A remainder just short of a whole segment would not fit 16 bits: it is
    // held at the longest code rather than wrapping to a short one.
    const float code = Kym539Time(seconds) * 100000.0f + 257.0f;
    return code >= 65535.0f ? 65535 : static_cast<uint16_t>(code);
}

void CKym539Device::EncodeTable(const std::array<Segment, SEGMENTS>& table, uint8_t* bytes)
{
    // The whole table is written whatever the segment count, so the buffer must hold TABLE_BYTES:
    // 32 entries of 4 bytes. Words go low byte first; a duration code of 10257 (0x2811) becomes
    // 0x11, 0x28.
    for (const Segment& segment : table)
    {
        const uint16_t level = CLetterProtocol::LevelCode539(segment.level);
        const uint16_t duration = DurationCode(segment.duration);
        *bytes++ = static_cast<uint8_t>(level & 0xFF);
        *bytes++ = static_cast<uint8_t>(level >> 8);
        *bytes++ = static_cast<uint8_t>(duration & 0xFF);
        *bytes++ = static_cast<uint8_t>(duration >> 8);
    }
}

CKym539Device::CKym539Device(int deviceIndex) : CDevice(deviceIndex)
{
    // A virtual call made in a constructor runs this class's version, even while a derived object
    // is being built. The result is not passed on.
    InitializeDevice();
}

CKym539Device::CKym539Device(int deviceIndex, int model) : CDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    // Set after the tables, which an unknown model does not get; such a simulated device ends up
    // with model -1.
    m_model = IsKym539Model(model) ? model : -1;
}

void CKym539Device::CommonInitialization(int model)
{
    // These words are reset before the model test, so StopSweep has defined values to send even if
    // StartSampling has not run.
    m_channel_count_word = 1;
    m_timer_divisor_word = 21;
    m_sync_family = 0;
    if (!IsKym539Model(model))
        return;

    SetDeviceName(model == MODEL_KYM539 ? wxS("KYM539") : wxS("KYM339"));
    m_max_rate = model == MODEL_KYM539 ? 100000.0f : 10000.0f;
    m_max_rate_is_aggregate = true;
    m_single_base_rate = 1000.0f;
    m_min_hw_rate = 1000.0f;
    m_num_digital_inputs = 0;
    m_num_digital_outputs = 0;
    m_bytes_per_sample = 2;

    m_analog_channels.assign(4, CAnalogInChannel());
    for (size_t i = 0; i < m_analog_channels.size(); ++i)
    {
        CAnalogInChannel& input = m_analog_channels[i];
        const bool amplifier = i == 0 || (i == 1 && model == MODEL_KYM539);
        // Four places are BNC plus the three filter bands added below.
        input.SetModeCount(amplifier ? 4 : 1, 0);
        if (i < 2)
        {
            Kym539AddMode(input, KYM539_BNC);
            if (amplifier)
                for (const Kym539Mode& mode : KYM539_BIO_MODES)
                    Kym539AddMode(input, mode);
        }
        else
            Kym539AddMode(input, KYM539_QXH1);
        input.SetMode(0);
    }

    m_output_channels.assign(1, CDacChannel());
    CDacChannel& output = m_output_channels.front();
    output.SetModeCount(1, 0);
    // Raw 4096 is +5 V and raw 0 is -5 V, so 0 V lies at 2048 and one count is about 2.44 mV.
    ChannelModeInfo record{5.0f, -5.0f, 5.0, 4096.0, -5.0, 0.0, 1, wxString(), wxString(), 0};
    output.AddMode(record, _("Volts"), _("Record"), -1, -1, 0, 0);
    output.SetMode(0);
    DacOutputCapabilities capabilities;
    capabilities.maxDelay = 0.65f;
    capabilities.minAmplitude = -5.0f;
    capabilities.maxAmplitude = 5.0f;
    capabilities.amplitudeResolution = 0.01f;
    capabilities.segmentLimit = 15;
    capabilities.timeBase = 0.00001f;
    capabilities.maxWidth = 0.65f;
    capabilities.maxWidthMode1 = 6.5f;
    capabilities.maxRepetitions = 250;
    capabilities.maxInterTrain = 0.65f;
    capabilities.segmentMemory = static_cast<int32_t>(SEGMENTS);
    capabilities.offeredModes = 543;
    capabilities.flags = 6;
    output.SetOutputCapabilities(capabilities);
    m_din_channels.clear();
}

int CKym539Device::InitializeDevice()
{
    Log(wxS("CKym539Device::InitializeDevice() entered\n"));
    m_model = m_usb.OpenDevice(KYM_USB_VENDOR_ID, m_device_index);
    m_firmware_version = 0;
    if (!IsKym539Model(m_model))
        return RefuseModel();
    CommonInitialization(m_model);
    // Puts the recorder into a known state before it is asked who it is: the reader is stopped and
    // the output set to 0 V. This must follow OpenDevice, since Stop skips its requests on a
    // closed transport.
    Stop();
    wxMilliSleep(10);
    if (!CLetterProtocol::Read(m_usb, CLetterProtocol::REQ_IDENTIFY, CLetterProtocol::IDENTIFY_VALUE, 0, m_reply))
        return AbandonIdentification();
    m_firmware_version = m_reply[4];
    SetSerial(wxString::Format(wxS("%d-%d-%d"), m_reply[5] + 2000, m_reply[6], m_reply[7]));
    return vgf::RESULT_OK;
}

int CKym539Device::CheckDevice()
{
    // The model is not asked again; the transport stays open from identification.
    return vgf::RESULT_OK;
}

int CKym539Device::SendInputMode()
{
    int h1 = 0;
    int h2 = 0;
    if (m_analog_channels.size() < 2)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    // Input 2 is asked only when input 1 has a valid mode, and nothing is sent unless both codes
    // are known.
    int result = m_analog_channels[0].GetModeHardwareCode(h1);
    if (result == 0)
        result = m_analog_channels[1].GetModeHardwareCode(h2);
    if (result != 0)
        return result;
    // Input 2 occupies bits 2 and 3, input 1 bits 0 and 1. Input 1 at 0.3-35Hz (code 2) with input
    // 2 at BNC (code 3) gives 3 * 4 + 2 = 14.
    return CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_INPUT_MODE, 0, static_cast<uint16_t>((h2 * 4) | h1))
               ? vgf::RESULT_OK
               : vgf::ERR_SENDING_COMMAND;
}

int CKym539Device::SetInputMode()
{
    Log(wxS("CKym539Device::SetInputMode() entered\n"));
    const int check = CheckDevice();
    if (check != 0)
        return check;
    return SendInputMode();
}

int CKym539Device::StartSampling(int startArgument)
{
    std::array<uint8_t, 4> list{};
    const uint16_t count = CLetterProtocol::CompactChannelList(CHANNEL_CODES, m_analog_mask & 0xF, list);
    uint16_t divisor = 0;
    m_conversion_rate = CLetterProtocol::ConversionRate(m_oversampling, m_rate);
    // The divisor is worked out before the first request, so an impossible rate leaves the
    // recorder untouched.
    if (!CLetterProtocol::TimerDivisor(m_conversion_rate, count, divisor))
        return vgf::ERR_DIVISION_BY_ZERO;
    if (!CLetterProtocol::Read(m_usb, CLetterProtocol::REQ_LIST_LOW, CLetterProtocol::Word(list[0], list[1]),
                               CLetterProtocol::Word(list[2], list[3]), m_reply))
        return vgf::ERR_SENDING_COMMAND;
    // Stored once the channel list has been accepted; StopSweep repeats the timer request with the
    // same pair.
    m_channel_count_word = count;
    m_timer_divisor_word = divisor;
    if (m_output_mask & 1u)
        m_channel_count_word = static_cast<uint16_t>(m_channel_count_word + KYM539_OUTPUT_RECORDED);
    if (!CLetterProtocol::Read(m_usb, CLetterProtocol::REQ_TIMER, m_timer_divisor_word, m_channel_count_word, m_reply))
        return vgf::ERR_SENDING_COMMAND;
    // The output is started before the sampling start request, and its result does not hold the
    // recording back.
    if (startArgument != 0)
        StartDacs(1, true, true);
    // A recorder that did not take its start sends nothing.
    return CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_START, CLetterProtocol::START_VALUE,
                                  CLetterProtocol::START_INDEX)
               ? vgf::RESULT_OK
               : vgf::ERR_SENDING_COMMAND;
}

int CKym539Device::StartAcquisition(int startArgument)
{
    Log(wxS("CKym539Device::StartAcquisition() entered\n"));
    Log(wxS("CKym539Device::SetInputMode() entered\n"));
    const int check = CheckDevice();
    if (check != 0)
        return check;
    // A rate below one conversion per second has no divisor: refused before
    // anything is sent.
    if (CLetterProtocol::ConversionRate(m_oversampling, m_rate) < 1)
    {
        Log(wxS("CKym539Device::StartAcquisition: no sampling rate\n"));
        return vgf::ERR_DIVISION_BY_ZERO;
    }
    const int mode = SendInputMode();
    if (mode != 0)
        return mode;
    if (StartSampling(startArgument) != 0)
        return vgf::ERR_SENDING_COMMAND;

    CLetterProtocol::ScanChannels(m_active_analog, m_active_outputs, m_active_dins, m_scan_channels);
    const int subFrameBytes = static_cast<int>(m_scan_channels.size()) * m_bytes_per_sample;
    // The conversion rate comes from StartSampling and the sub-frame size from ScanChannels, so
    // both must have run. Two inputs and the output at 1000 conversions per second make 3 * 2 *
    // 1000 = 6000 bytes per second.
    const int started = m_usb.StartRecordingDataFromDevice(m_conversion_rate * subFrameBytes, 0);
    wxMilliSleep(1);
    if (started != 0)
    {
        Stop();
        return started;
    }
    // The first two sub-frames are thrown away.
    std::vector<uint8_t> head(static_cast<size_t>(2 * subFrameBytes));
    bool taken = false;
    // With no channel in the scan the buffer is empty, the loop is skipped and the start ends as
    // insufficient data.
    for (int i = 0; i < KYM539_DRAIN_TRIES && !taken && !head.empty(); ++i)
    {
        wxMilliSleep(10);
        taken = m_usb.ReadBuffer(head.data(), static_cast<uint32_t>(head.size())) == 0;
    }
    if (!taken)
    {
        Stop();
        return vgf::ERR_INSUFFICIENT_DATA;
    }
    Log(wxS("CKym539Device::StartAcquisition: Bytes Read\n"));
    return vgf::RESULT_OK;
}

int CKym539Device::ReadData(float* values, int capacity, int& frames, CDeviceMark*, const std::atomic<bool>* runFlag)
{
    // The scan list is built in StartAcquisition. If it does not match the active channel total,
    // the words could not be assigned to channels, so no frames are reported.
    if (m_scan_channels.size() != static_cast<size_t>(m_active_total))
    {
        frames = 0;
        return vgf::ERR_NO_CHANNELS_SELECTED;
    }
    // The output word's bit 15 is cleared; this recorder sets no mark.
    return CLetterProtocol::ReadScans(m_usb, m_read_buffer, m_scan_channels, m_active_analog.size(),
                                      m_active_outputs.size(), m_oversampling, values, capacity, frames, nullptr,
                                      runFlag);
}

int CKym539Device::StopSweep()
{
    if (!m_usb.IsOpen())
        return vgf::RESULT_OK;
    m_usb.PauseReading();
    wxMilliSleep(100);
    const bool sent =
        CLetterProtocol::Read(m_usb, CLetterProtocol::REQ_TIMER, m_timer_divisor_word, m_channel_count_word, m_reply);
    wxMilliSleep(50);
    return sent ? vgf::RESULT_OK : vgf::ERR_SENDING_COMMAND;
}

int CKym539Device::RestartSweep(int value)
{
    // 7 says the recorder is gone; a request it did not take is the
    // sending error, as in the start.
    if (!m_usb.IsOpen())
        return vgf::ERR_NO_DEVICE;
    wxMilliSleep(10);
    const int outputs = StartDacs(static_cast<uint32_t>(value), true, true);
    if (outputs != vgf::RESULT_OK)
        return outputs;
    wxMilliSleep(10);
    const int started = StartSampling(value);
    if (started != vgf::RESULT_OK)
        return started;
    // Reached only after the restart succeeded; the failure paths return with the reader's buffer
    // as it was.
    m_usb.ResetBuffer();
    return vgf::RESULT_OK;
}

int CKym539Device::StopOutputs()
{
    Log(wxS("CKym539Device::StopOutputs() entered\n"));
    // The 0 V request replaces the stimulus, so the next StartDacs must upload its table again.
    m_sent_table.clear();
    // The output goes to 0 V; the recording (and its reader) goes on.
    m_start_outputs = 0;
    if (!m_usb.IsOpen())
        return vgf::RESULT_OK;
    return CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_OUTPUT1, CLetterProtocol::ZERO_VOLT_CODE, 0)
               ? vgf::RESULT_OK
               : vgf::ERR_SENDING_COMMAND;
}

int CKym539Device::Stop()
{
    Log(wxS("CKym539Device::Stop() entered\n"));
    m_sent_table.clear();
    // The reader is stopped and given 100 ms before the control requests go out. The transport is
    // not closed, which CheckDevice relies on.
    m_usb.Stop();
    wxMilliSleep(100);
    if (m_usb.IsOpen())
    {
        CLetterProtocol::Read(m_usb, CLetterProtocol::REQ_TIMER, KYM539_STOP_TIMER, KYM539_STOP_COUNT, m_reply);
        wxMilliSleep(5);
        CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_OUTPUT1, CLetterProtocol::ZERO_VOLT_CODE, 0);
    }
    m_start_outputs = 0;
    m_read_buffer.clear();
    m_read_buffer.shrink_to_fit();
    return vgf::RESULT_OK;
}

int CKym539Device::StartDacs(uint32_t, bool, bool)
{
    // The arguments are unused: there is one output, and the comparison of tables below decides
    // whether an upload is needed.
    if (!m_usb.IsOpen() || m_output_channels.empty())
        return vgf::RESULT_OK;
    CDacChannelSettings& s = m_output_channels.front().GetSettings();
    if (s.m_mode == CDacChannelSettings::MODE_OFF || s.m_mode == CDacChannelSettings::MODE_CONSTANT)
    {
        m_sent_table.clear();
        const float level =
            s.m_mode == CDacChannelSettings::MODE_OFF
                ? 0.0f
                : Kym539Clamp(s.m_amplitude, s.m_capabilities.minAmplitude, s.m_capabilities.maxAmplitude);
        CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_OUTPUT1, CLetterProtocol::LevelCode539(level), 0);
        return vgf::RESULT_OK;
    }
    std::array<Segment, SEGMENTS> table{};
    int count = 1;
    // A pulse that does not fit is logged and nothing is sent, yet the result is OK, so
    // RestartSweep carries on.
    if (!BuildSegments(s, table, count))
    {
        Log(wxS("CKym539Device::StartDacs: the pulse does not fit the segment table\n"));
        return vgf::RESULT_OK;
    }
    std::array<uint8_t, TABLE_BYTES> bytes{};
    EncodeTable(table, bytes.data());
    // An unchanged table (every byte compared) is not written again: 'P'
    // alone starts it once more.
    if (m_sent_table.size() != bytes.size() || !std::equal(bytes.begin(), bytes.end(), m_sent_table.begin()))
    {
        // Forgotten before the write, so that after a failed upload the next call cannot mistake
        // the old table for the one loaded.
        m_sent_table.clear();
        // 'P' starts the table loaded: while recording the table (queued to the
        // reader) must have gone out first.
        if (!m_usb.UsbDataWritePipeSent(static_cast<uint32_t>(bytes.size()), bytes.data()))
            return vgf::ERR_STIM_BLOCK_WRITE;
        m_sent_table.assign(bytes.begin(), bytes.end());
    }
    // The train count goes into the high byte and the segment count into the low byte: 3 trains of
    // 5 segments give 773.
    const uint16_t value = static_cast<uint16_t>(s.m_train_count * 256 + count);
    // Coded like a segment's duration but without the special 0 for a whole segment: no delay
    // gives 257, 0.1 s gives 10257.
    const float delay = Kym539Time(s.m_delay) * 100000.0f + 257.0f;
    const uint16_t index = delay >= 65535.0f ? 65535 : static_cast<uint16_t>(delay);
    return CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_SEGMENTS, value, index) ? vgf::RESULT_OK
                                                                                      : vgf::ERR_SENDING_COMMAND;
}

int CKym539Device::StopDacs(uint32_t)
{
    m_sent_table.clear();
    CLetterProtocol::Write(m_usb, CLetterProtocol::REQ_OUTPUT1, CLetterProtocol::ZERO_VOLT_CODE, 0);
    return vgf::RESULT_OK;
}

int CKym539Device::SetDigitalOutputs(int)
{
    return vgf::ERR_FUNCTION_NOT_SUPPORTED;
}

int CKym539Device::TestHardware(int, int, int)
{
    // There is nothing this recorder can measure of itself: no test is
    // reported as passed.
    SetTestReport(_("This recorder has no hardware test."));
    return vgf::ERR_FUNCTION_NOT_SUPPORTED;
}

int CKym539Device::ChangeOutputCommand(const CSequenceMessage::Command& command)
{
    Log(wxS("CKym539Device::ChangeOutputSetting\n"));
    if (m_output_channels.empty() || m_first_output < 0 || m_first_output >= CSequenceMessage::PARAMETER_COUNT)
        return vgf::RESULT_OK;
    const int32_t flags = command.parameters[static_cast<size_t>(m_first_output)];
    if (flags == 0)
        return vgf::RESULT_OK;
    // The sign of the result decides: positive starts the output with the stepped settings,
    // negative stops it, and 0 leaves it as it is.
    const int r = m_output_channels.front().StepParameters(static_cast<uint32_t>(flags));
    if (r > 0)
        StartDacs(1, true, false);
    else if (r < 0)
        StopDacs(1);
    return vgf::RESULT_OK;
}
