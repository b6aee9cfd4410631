/*
 * Runs a 24-input EEG recorder whose front end is described by one register block.
 * CommonInitialization builds the channels and the default block; PreStartSetup derives the rate
 * and mask words, lets ConfigureLeadOff write the block, then arms the stream. RestartSweep
 * repeats the arming from those stored words, so it depends on an earlier PreStartSetup.
 * TestHardware uses the same members for its own captures, compares each reported input's spread
 * with limits and puts the setup block back at the end.
 */
#include "devices/bioamp/kymEEGDevice.h"

#include <algorithm>
#include <array>
#include <bit>

#include <wx/intl.h>
#include <wx/utils.h>

#include "channels/ElectrodePositions.h"
#include "foundation/ResultCodes.h"

namespace {

// The largest positive 24-bit code, moved into the upper three bytes of a 32-bit word. Half of it
// reads 93.75 mV in a voltage mode, half of 187.5.
constexpr double EEG_FULL_SCALE = 2147483392.0; // 8388607 x 256
constexpr int EEG_LEAD_OFF_CONVERTER = 103;
constexpr int EEG_HIGHEST_RATE = 500;

// Scales: {top, bottom, units at raw high, raw high, units at raw low, raw low, gain, units, name, code}.
const ChannelModeInfo EEG_VOLTAGE{180, -180, 187.5, EEG_FULL_SCALE, 0, 0, 1, {}, {}, 0};
// A raw reading of 1000000 is 1 kohm, so 5000000 reads 5 kohm. The code 1 in the last field is
// what ConfigureLeadOff looks for on channel 1.
const ChannelModeInfo EEG_LEAD_OFF{180, -180, 1, 1000000, 0, 0, 1, {}, {}, 1};
const ChannelModeInfo EEG_SKIN{180, -180, 833.3330078125, EEG_FULL_SCALE, 0, 0, 1, {}, {}, 1};
// This scale runs downwards: the raw value 2147483647 reads 0 and the much lower 13135766 reads 1.
const ChannelModeInfo EEG_LEVEL{25, -25, 1, 13135766, 0, 2147483647, 1, {}, {}, 1};
const ChannelModeInfo EEG_EM{180, -180, 2, EEG_FULL_SCALE, 0, 0, 1, {}, {}, 0};

const char* const EEG_NAMES[CkymEEGDevice::CHANNELS] = {
    "FP1", "FP2", "F7", "F3", "Fz", "F4", "F8", "T3", "C3", "Cz", "C4", "T4",
    "T5",  "P3",  "Pz", "P4", "T6", "O1", "O2", "Oz", "B1", "B2", "GSR", "EM"};

// Same order as EEG_NAMES. The letter tells the converter and the digit its input; the lead-off
// test compares that last digit, so each label must end in it.
const char* const EEG_LABELS[CkymEEGDevice::CHANNELS] = {
    "C1", "C2", "B3", "C3", "A3", "C4", "B4", "B5", "C5", "A2", "C6", "B6",
    "B7", "C7", "A4", "C8", "B8", "B1", "B2", "A5", "A6", "A7", "A8", "A1"};

// Covers bytes 1 to 31 only, so byte 0 keeps what it held; CommonInitialization zeroes the whole
// block before calling this.
void EegDefaultRegisters(CkymBioAmpDevice::SetupBlock& block)
{
    block[1] = 0x95;
    block[2] = 0xC2;
    block[3] = 0x65;
    block[4] = 0x00;
    for (size_t i = 5; i <= 12; ++i)
        block[i] = 0x60;
    for (size_t i = 13; i <= 19; ++i)
        block[i] = 0x00;
    block[20] = 0x0F;
    for (size_t i = 21; i <= 31; ++i)
        block[i] = 0x00;
}

} // namespace

// Counts inputs from 1, as the test report does: 3 gives "B3". A number outside 1 to 24 gives an
// empty string, not a null pointer, so callers can turn the result into text directly.
const char* CkymEEGDevice::ConverterLabel(int input)
{
    return input >= 1 && input <= static_cast<int>(CHANNELS) ? EEG_LABELS[input - 1] : "";
}

CkymEEGDevice::CkymEEGDevice(int deviceIndex) : CkymBioAmpDevice(deviceIndex)
{
    InitializeDevice();
}

CkymEEGDevice::CkymEEGDevice(int deviceIndex, int model) : CkymBioAmpDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    m_model = MODEL_EEG;
}

int CkymEEGDevice::CommonInitialization(int)
{
    SetDeviceValues(BIO_SYNC_FAMILY, 4, 500.0f, 500.0f, 500.0f, false);
    m_high_code_flag = false;
    m_setup_block = {};
    EegDefaultRegisters(m_setup_block);
    m_stop_pause_ms = 10;
    SetDeviceName(wxS("QV-EEG"));
    ResetAnalogChannels(CHANNELS);
    // Remembered modes refer to the previous set of channels and must not be restored onto the new
    // one.
    m_modes_before_lead_off.clear();
    const wxString mv = _("mV");
    const wxString kohm = _("kohm");
    for (size_t i = 0; i < CHANNELS; ++i)
    {
        CAnalogInChannel& channel = m_analog_channels[i];
        // Lead-off has to stay the third mode of these inputs, because LEAD_OFF_MODE is the index
        // 2. GSR gets two modes and EM one, so that index does not exist for them.
        if (i < 22)
        {
            channel.SetModeCount(3, 0);
            channel.AddMode(EEG_VOLTAGE, mv, _("DC-250Hz"), 0, 25000, 0, 101);
            channel.AddMode(EEG_VOLTAGE, mv, _("0.5-30Hz"), 500, 30, 0, 114);
            channel.AddMode(EEG_LEAD_OFF, kohm, i == 0 ? _("Lead OFF All Channels") : _("Lead OFF"), 0, 10000, 0,
                            EEG_LEAD_OFF_CONVERTER);
        }
        else if (i == 22)
        {
            channel.SetModeCount(2, 0);
            channel.AddMode(EEG_SKIN, kohm, _("GSR"), 0, 10, 0, 114);
            channel.AddMode(EEG_LEVEL, wxS("#"), _("OV-BIO"), 0, 10000, 0, 105);
        }
        else
        {
            channel.SetModeCount(1, 0);
            channel.AddMode(EEG_EM, _("V"), _("EM"), 0, 10000, 0, 101);
        }
        channel.SetMode(0);
        channel.SetName(EEG_NAMES[i]);
        // Only as many inputs as the electrode table has sites are given a position.
        if (i < static_cast<size_t>(electrodes::TEN_TWENTY_SITES))
        {
            const std::array<float, 3>& p = electrodes::TenTwentyPosition(static_cast<int>(i));
            channel.SetElectrodePosition(p[0], p[1], p[2]);
        }
    }
    return vgf::RESULT_OK;
}

void CkymEEGDevice::ResetSetupBlock()
{
    EegDefaultRegisters(m_setup_block);
}

int CkymEEGDevice::ConfigureLeadOff()
{
    // Starting from the defaults each time keeps the excitation registers of an earlier lead-off
    // choice out of a normal recording.
    ResetSetupBlock();
    int code = 0;
    // With no channels the code stays 0, which takes the path without excitation, where the loop
    // then has nothing to do.
    if (!m_analog_channels.empty())
        m_analog_channels[0].GetModeHardwareCode(code);
    if (code != 0)
    {
        m_setup_block[4] = 0x0A;
        for (size_t i = 5; i <= 12; ++i)
            m_setup_block[i] = 0x10;
        // Byte 15 has one bit per converter input, as the single-bit steps of the self-test show;
        // 0xFF selects all eight.
        m_setup_block[15] = 0xFF;
        m_setup_block[16] = 0xFF;
        const int mode = m_analog_channels[0].GetMode();
        // Modes are stored only on the first entry into lead-off. A further call while still in
        // lead-off would otherwise store mode 2 for the EEG inputs and lose the modes they should
        // return to.
        if (m_modes_before_lead_off.empty())
            for (size_t i = 1; i < m_analog_channels.size(); ++i)
                m_modes_before_lead_off.push_back(m_analog_channels[i].GetMode());
        // Inputs with fewer modes (GSR, EM) refuse the index and keep theirs.
        for (size_t i = 1; i < m_analog_channels.size(); ++i)
            m_analog_channels[i].SetMode(mode);
    }
    else
    {
        // Without the excitation a lead-off reading means nothing: every
        // input still reading lead-off gets back the mode it had before
        // (its first mode when it never had another).
        for (size_t i = 1; i < m_analog_channels.size(); ++i)
        {
            CAnalogInChannel& channel = m_analog_channels[i];
            // An input whose mode was changed during lead-off no longer has this converter type
            // and keeps the newer choice.
            if (channel.GetModeConverterType() != EEG_LEAD_OFF_CONVERTER)
                continue;
            // Channel index 0 is not stored, so the entries are shifted by one: channel index 3
            // finds its mode in entry 2.
            const size_t k = i - 1;
            int before = k < m_modes_before_lead_off.size() ? m_modes_before_lead_off[k] : 0;
            // An input that was on lead-off even before channel 1 switched would go straight back
            // to it, so it falls to its first mode instead.
            if (before == LEAD_OFF_MODE)
                before = 0;
            channel.SetMode(before);
        }
        m_modes_before_lead_off.clear();
    }
    return WriteSetupBlock();
}

int CkymEEGDevice::PreStartSetup(wxStatusBar*)
{
    Log(wxS("CkymEEGDevice::PreStartSetup() entered\n"));
    m_digital_output_state = 0;
    const int check = CheckDevice();
    if (check != 0)
        return check;
    // The cap comes before the divider and the byte rate are derived, so that both describe the
    // same stream: a converter rate of 1000 is treated as 500.
    const int converterRate = std::min(ConverterRate(), EEG_HIGHEST_RATE);
    uint16_t divider = 0;
    if (!RateDivider(converterRate, divider))
        return vgf::ERR_DIVISION_BY_ZERO;
    m_rate_divider = divider;
    // Settles the channel modes and writes the block before arming, so that the stream starts with
    // registers that match the modes.
    ConfigureLeadOff();
    // Splits the 24-bit mask into two request words: 0xC00001 becomes index 0x0001 and value
    // 0x00C0.
    m_restart_index = static_cast<uint16_t>(m_analog_mask & 0xFFFF);
    m_restart_value = static_cast<uint16_t>((m_analog_mask >> 16) & 0xFFFF);
    // All 24 inputs at 4 bytes and 500 samples per second give 24 x 4 x 500 = 48000.
    m_bytes_per_second = std::popcount(m_analog_mask) * m_bytes_per_sample * converterRate;
    Request(REQ_ARM, m_restart_value, m_restart_index);
    Request(REQ_RATE, m_rate_divider, 0);
    DiscardAfterArm();
    Request(REQ_SYNC_ROLE, SyncRoleWord(), 0);
    return vgf::RESULT_OK;
}

int CkymEEGDevice::RestartSweep(int)
{
    if (m_usb.IsOpen())
    {
        Request(REQ_ARM, m_restart_value, m_restart_index);
        Request(REQ_RATE, m_rate_divider, 0);
        m_usb.ResetBuffer();
        // Every start by request 7 is answered with the 128 bytes that set-up
        // drops from the pipe; here the reader has them, so they are dropped
        // from the ring (this thread is its only consumer). Kept, they would
        // shift every word of the sweep by a frame and a third.
        std::array<uint8_t, DISCARD_BYTES> dropped{};
        for (int waited = 0; waited < 1000 && m_usb.GetBytesAvailable() < DISCARD_BYTES && m_usb.IsRunning(); ++waited)
            wxMilliSleep(1);
        // The wait also ends after about a second or when the reader stops, so the count is
        // checked again before anything is taken.
        if (m_usb.GetBytesAvailable() >= DISCARD_BYTES)
            m_usb.ReadBuffer(dropped.data(), DISCARD_BYTES);
    }
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Self-test

std::vector<CkymEEGDevice::EegStats> CkymEEGDevice::Statistics(int skip, int count, double scale) const
{
    // The count must be above 0, since it divides the sum, and m_test_buffer must hold skip +
    // count frames of 24 x 4 = 96 bytes.
    std::vector<EegStats> stats(CHANNELS);
    auto word = [&](int frame, size_t input) {
        const uint8_t* p = m_test_buffer.data() + (static_cast<size_t>(frame) * CHANNELS + input) * 4;
        // Bytes arrive least significant first. They are joined as unsigned and only then read as
        // signed, so FF FF FF FF gives -1.
        return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                    (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    };
    for (size_t k = 0; k < CHANNELS; ++k)
    {
        double sum = 0;
        // Both extremes start from the first analysed frame rather than from 0, so an input that
        // stays wholly above or below zero still gets its true range.
        int32_t high = word(skip, k);
        int32_t low = high;
        for (int f = skip; f < skip + count; ++f)
        {
            const int32_t w = word(f, k);
            sum += w;
            high = std::max(high, w);
            low = std::min(low, w);
        }
        stats[k].mean = sum / count * scale;
        stats[k].max = high * scale;
        stats[k].min = low * scale;
    }
    return stats;
}

// Sends role 0, so the test runs without sync whatever the settings are. The flag places the
// discard before or after the role request: the shorted-input phase uses the first order, the
// signal and lead-off phases the second.
void CkymEEGDevice::ArmForTest(bool discardBeforeRole)
{
    Request(REQ_ARM, m_restart_value, m_restart_index);
    Request(REQ_RATE, m_rate_divider, 0);
    if (discardBeforeRole)
        DiscardAfterArm();
    Request(REQ_SYNC_ROLE, 0, 0);
    if (!discardBeforeRole)
        DiscardAfterArm();
}

// Shorted inputs, internal signal and lead-off run in this order, each phase writing the registers
// it needs. The result is RESULT_OK even when a phase fails; the verdict is in the report.
int CkymEEGDevice::TestHardware(int, int, int)
{
    if (CheckDevice() != 0)
        return vgf::RESULT_OK;
    m_test_buffer.assign(TEST_BUFFER_BYTES, 0);
    // The phases overwrite registers freely; this copy is the base of the lead-off phase and is
    // put back at the end.
    const SetupBlock saved = m_setup_block;
    const double microvolts = 187500.0 / EEG_FULL_SCALE;
    const double millivolts = 187.5 / EEG_FULL_SCALE;
    // A frame is 96 bytes. The long phases analyse 50 + 5000 frames, or 484800 bytes, and the
    // lead-off phase 50 + 1000, or 100800, so each read must stay at least that large.
    constexpr uint32_t LONG_READ = 486400;
    constexpr uint32_t LEAD_OFF_READ = 121600;
    // Input 24 (EM) is captured with the others but neither reported nor judged.
    constexpr int REPORTED = 23;
    const wxString passedLine = wxS(" ********************  TEST PASSED    *****************\n");

    auto writeAndSettle = [&] {
        m_usb.UsbDataWritePipe(SETUP_SENT_BYTES, m_setup_block.data());
        wxMilliSleep(1000);
    };
    // The arm requests in the phase's order, the capture and the stop. A
    // capture that comes back short fails its attempt: a silent recorder must
    // never pass.
    auto capture = [&](uint32_t bytes, bool discardBeforeRole, wxString& shortLine, const wxString& status) {
        ArmForTest(discardBeforeRole);
        Post(status);
        return CaptureForTest(bytes, shortLine);
    };

    for (size_t i = 5; i <= 12; ++i)
        m_setup_block[i] = 0x61;
    writeAndSettle();
    m_rate_divider = 400;
    Post(wxS("Testing QV-EEG \n "));
    // Index 0xFFFF and value 0x00FF together form the mask 0xFFFFFF. All 24 inputs must stream,
    // because Statistics assumes 24 words in a frame.
    m_restart_index = 0xFFFF;
    m_restart_value = 0x00FF;

    // Shorted inputs: noise.
    bool shortedPass = false;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        // Each attempt starts afresh, so a good second attempt makes up for a bad first one.
        shortedPass = true;
        wxString shortLine;
        if (capture(LONG_READ, true, shortLine, wxS("Testing Input shorted Noise :  This test takes 10 seconds.\n ")))
        {
            const auto stats = Statistics(50, 5000, microvolts);
            wxString text = wxS("Max-Min value should be less than 3uV. \n");
            text += wxS("All values in uV\nChannel\tADC_Ch\tMax\tMin\tMax-Min\n");
            for (int n = 1; n <= REPORTED; ++n)
            {
                const EegStats& s = stats[static_cast<size_t>(n - 1)];
                const double span = s.max - s.min;
                // Only highest minus lowest is judged, so a constant offset does not fail an
                // input: -10 to -8 uV is a span of 2 and passes.
                const bool ok = span < 3.0;
                text += wxString::Format(ok ? "%d\t%s\t%g\t%g\t%g \t\t PASSED\n" : "%d\t%s\t%g\t%g\t%g\t\t\t FAILED diff > 3\n",
                                         n, ConverterLabel(n), s.max, s.min, span);
                shortedPass = shortedPass && ok;
            }
            if (shortedPass)
                text += passedLine;
            Post(text);
        }
        else
        {
            shortedPass = false;
            Post(shortLine);
        }
        if (shortedPass)
            break;
    }

    // Internal test signal: 3.75 mV peak to peak on every input.
    m_setup_block[2] = 0xD0;
    for (size_t i = 5; i <= 12; ++i)
        m_setup_block[i] = 0x65;
    writeAndSettle();
    Post(wxS("Testing Input using internal test signal :  This test takes 10 seconds.\n "));
    bool signalPass = false;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        signalPass = true;
        wxString shortLine;
        if (capture(LONG_READ, false, shortLine, wxS("Starting... :  This test takes 10 seconds.\n ")))
        {
            const auto stats = Statistics(50, 5000, millivolts);
            wxString text = wxS("Max-Min value expected = 3.75 mV\n");
            text += wxS("All values in mV\nChannel\tADC_Ch\tMean\tMax\tMin\tMax-Min\n");
            for (int n = 1; n <= REPORTED; ++n)
            {
                const EegStats& s = stats[static_cast<size_t>(n - 1)];
                const double span = s.max - s.min;
                // The window is 3.75 mV plus or minus 0.1, ends excluded, so a missing signal with
                // a span near 0 fails as well as one that is too large.
                const bool ok = span > 3.65 && span < 3.85;
                text += wxString::Format(ok ? "%d\t%s\t%g\t%g\t%g\t%g \t\t PASSED\n"
                                            : "%d\t%s\t%g\t%g\t%g\t%g\t\t\t FAILED : diff < 3.65 || diff > 3.85\n",
                                         n, ConverterLabel(n), s.mean, s.max, s.min, span);
                signalPass = signalPass && ok;
            }
            if (signalPass)
                text += passedLine;
            Post(text);
        }
        else
        {
            signalPass = false;
            Post(shortLine);
        }
        if (signalPass)
            break;
    }

    // Lead-off excitation on one converter input at a time.
    m_setup_block = saved;
    m_setup_block[1] = 0x95;
    m_setup_block[2] = 0xC2;
    m_setup_block[3] = 0x65;
    m_setup_block[4] = 0x01;
    for (size_t i = 5; i <= 12; ++i)
        m_setup_block[i] = 0x60;
    m_setup_block[16] = 0x00;
    Post(wxS("Testing Input using Lead OFF signal \n "));
    bool leadOffPass = true;
    for (int k = 1; k <= 8; ++k)
    {
        // One bit per step: k = 3 writes 0x04, and the inputs expected to respond are those
        // labelled B3, C3 and A3, reported as channels 3, 4 and 5.
        m_setup_block[15] = static_cast<uint8_t>(1u << (k - 1));
        writeAndSettle();
        for (int attempt = 1; attempt <= 2; ++attempt)
        {
            wxString shortLine;
            const wxString status = wxString::Format(wxS("Testing Channel %d.  Count = "), k) +
                                    wxString::Format(wxS("%d"), attempt);
            bool stagePass = leadOffPass;
            if (capture(LEAD_OFF_READ, false, shortLine, status))
            {
                const auto stats = Statistics(50, 1000, microvolts);
                wxString text = GetTestReport() + wxS("All values in uV\nChannel\tADC_Ch\tMean\tMax\tMin\tMax-Min\n");
                const wxUniChar digit = static_cast<char>('0' + k);
                for (int n = 1; n <= REPORTED; ++n)
                {
                    const EegStats& s = stats[static_cast<size_t>(n - 1)];
                    const double span = s.max - s.min;
                    const wxString label = ConverterLabel(n);
                    // The label's digit decides the limit. An excited input must show between 55
                    // and 75 uV while the others stay below 4, so a signal on the wrong input
                    // fails too. Last() needs at least one character, hence the test for an empty
                    // label.
                    const bool excited = !label.empty() && label.Last() == digit;
                    const bool ok = excited ? span > 55.0 && span < 75.0 : span < 4.0;
                    const char* format = ok ? "%d\t%s\t%g\t%g\t%g\t%g \t\t PASSED\n"
                                         : excited ? "%d\t%s\t%g\t%g\t%g\t%g\t\t\t FAILED: diff < 55 || diff > 75\n"
                                                   : "%d\t%s\t%g\t%g\t%g\t%g\t\t\t FAILED : diff >= 4 \n";
                    text += wxString::Format(format, n, label, s.mean, s.max, s.min, span);
                    if (!ok)
                        leadOffPass = false;
                }
                stagePass = leadOffPass;
                if (stagePass)
                    text += passedLine;
                Post(text);
            }
            else
            {
                leadOffPass = false;
                stagePass = false;
                Post(GetTestReport() + shortLine);
            }
            if (stagePass)
                break;
        }
    }

    AppendReport(shortedPass && signalPass && leadOffPass ? wxS("Congratulations!!!! Device Passed Test\n")
                                                          : wxS("Device Failed Test\n"));
    m_usb.CloseUsbDev();
    // The device is closed by now, so only the image in memory is restored; PreStartSetup writes
    // the registers again before a recording.
    m_setup_block = saved;
    m_test_buffer = {};
    return vgf::RESULT_OK;
}
