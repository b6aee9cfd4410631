/*
 * Sets up and self-tests the two-mode amplifier of the family, reusing the base device's request,
 * identification and table-building code. A device index of 0 or more leads to identification over
 * USB, while a negative one only fills the model tables. The hardware test is a fixed sequence: a
 * noise measurement with shorted inputs, then high-pass and gain measurements with the stimulator
 * wired to the input. Its stages share one sample buffer, which TestHardware sizes before the
 * first capture and empties at the end, and one report text that they replace or extend. Sample
 * positions in the test count from the start of a capture, so the order and delays of the start
 * requests belong to the measurement.
 */
#include "devices/kym366/Kym366PDevice.h"

#include <algorithm>
#include <limits>

#include <wx/intl.h>
#include <wx/utils.h>

#include "analysis/BiquadFilter.h"
#include "channels/ChannelModeInfo.h"

namespace {

constexpr float KYM366P_RAW_TOP = 65535.0f;
// Converter of the modes: linear, with the channel's low-pass.
constexpr int KYM366P_LINEAR_WITH_LOW_PASS = 7;

struct Kym366PMode
{
    const char* name;
    int highPassMilliHz;
    int lowPassHz;
};

// wxTRANSLATE only marks the names for the message catalogue. The lookup happens in
// CommonInitialization, so the names follow the language active at that moment.
const Kym366PMode KYM366P_MODES[] = {
    {wxTRANSLATE("Zebrafish"), 500, 2000},
    {wxTRANSLATE("DC-2kHz"), 0, 2000},
};
constexpr int KYM366P_MODE_ROOM = 5;

// The captures of the test: low-pass index 21 (2000 Hz) and 10000 samples/s.
constexpr uint16_t TEST_LOW_PASS = 21;
// At 10000 samples/s one sample lasts 0.1 ms, so sample 2000 lies 200 ms into a capture. The index
// windows below hold only for this rate.
constexpr uint16_t TEST_TIMER = 0xFFED;
constexpr size_t CAPTURE_SAMPLES = CKym366PDevice::CAPTURE_BYTES / 2;

// Running mean and extremes of a series. Until Finish is called, mean holds the sum: after adding
// 1, 2 and 6 it is 9, and Finish turns it into 3. Finish must run once, after the last Add,
// because a second call would divide again.
struct Stats
{
    double mean = 0;
    // The infinities make the first added value both maximum and minimum, whatever its sign.
    double max = -std::numeric_limits<double>::infinity();
    double min = std::numeric_limits<double>::infinity();
    int count = 0;

    void Add(double v)
    {
        mean += v;
        max = std::max(max, v);
        min = std::min(min, v);
        ++count;
    }
    void Finish() { mean = count > 0 ? mean / count : 0.0; }
};

// Codes in microvolts (noise) and millivolts (filters) as the test shows them.
double MicroVolts(double raw) { return raw * 1000.0 / 65536.0 - 500.0; }
// Mid-scale code 32768 gives 0 here and in MicroVolts. The full code span is 100 mV here and 1000
// uV there, so each function fits only captures made at the matching gain.
double MilliVolts(double raw) { return raw * 100.0 / 65536.0 - 50.0; }

} // namespace

// The initializer lists 44 bytes and the language sets the other 20 to zero. The block is shared
// and constant, so a caller that needs another value changes a copy, as GainStage does.
const std::array<uint8_t, 64>& CKym366PDevice::TestBlock()
{
    static const std::array<uint8_t, 64> block = {
        0x00, 0x7D, 0x00, 0x7D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x41, 0x80, 0x00,
        0xFF, 0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x7F, 0xFF, 0x7F, 0x01, 0x00, 0x01,
        0x00, 0x32, 0x00, 0xFF, 0x7F, 0x20, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
    return block;
}

// The base constructor used here touches no USB. Identification runs in this body because a
// virtual call made during the base constructor would reach the base version instead.
CKym366PDevice::CKym366PDevice(int deviceIndex) : CKym366Device(deviceIndex, wxS("CKym366PDevice"))
{
    InitializeDevice();
}

CKym366PDevice::CKym366PDevice(int deviceIndex, int model) : CKym366Device(deviceIndex, wxS("CKym366PDevice"))
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    // Any other model number gets the common values but no channel tables, and is marked with -1.
    m_model = model == MODEL_KYM366P ? model : -1;
}

void CKym366PDevice::CommonInitialization(int model)
{
    CommonValues();
    // This amplifier has no filter step.
    m_filter_step = false;
    if (model != MODEL_KYM366P)
        return;

    NameAndDigitalInput(wxS("KYM366P"));

    // assign replaces the channel list, so a repeated initialization does not add a second input.
    m_analog_channels.assign(1, CAnalogInChannel());
    CAnalogInChannel& input = m_analog_channels.front();
    input.SetModeCount(KYM366P_MODE_ROOM, 0);
    for (const Kym366PMode& mode : KYM366P_MODES)
    {
        ChannelModeInfo info{200.0f, -200.0f, 500.0, KYM366P_RAW_TOP, -500.0, 0.0, 6, wxString(), wxString(), 163};
        input.AddMode(info, CClassicProtocol::MicroVoltUnits(), wxGetTranslation(mode.name), mode.highPassMilliHz, mode.lowPassHz, 0,
                      KYM366P_LINEAR_WITH_LOW_PASS);
    }
    input.SetMode(0);
    AddOutputAndRates();
}

// Code 0 and codes above 6 share the widest range, 50000 uV, through the default case.
float CKym366PDevice::RangeOfGain(int gainCode) const
{
    // Microvolts.
    switch (gainCode)
    {
    case 1: return 25000.0f;
    case 2: return 10000.0f;
    case 3: return 5000.0f;
    case 4: return 2500.0f;
    case 5: return 1000.0f;
    case 6: return 500.0f;
    default: return 50000.0f;
    }
}

// Identifies the recorder, then puts it in a quiet state: recording stopped, output off, and the
// current mode's filters and gain sent. If identification fails, its code is returned and none of
// these requests goes out.
int CKym366PDevice::InitializeDevice()
{
    Log(m_class_name + wxS("::InitializeDevice() entered\n"));
    const int identified = OpenAndIdentify(MODEL_KYM366P, false);
    if (identified != vgf::RESULT_OK)
        return identified;
    Request(CClassicProtocol::REQ_STOP, CClassicProtocol::QUIET_VALUE, CClassicProtocol::QUIET_INDEX);
    Request(CClassicProtocol::REQ_OUTPUT_OFF, CClassicProtocol::OUTPUT_OFF_VALUE, 0);
    SetInputMode();
    // The connection is not kept after identification. OpenAndIdentify closes and reopens the
    // transport itself, so this method can be called again.
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------
// Hardware test

void CKym366PDevice::Append(const wxString& text)
{
    // SetTestReport replaces the whole text, so appending has to read the old report back first.
    SetTestReport(GetTestReport() + text);
}

// Reads the two bytes at 2 * i with no range check. The buffer must already be sized by
// TestHardware; the highest index the stages use is 6999.
uint16_t CKym366PDevice::Sample(size_t i) const
{
    return CClassicProtocol::LittleEndianWord(m_test_buffer.data() + 2 * i);
}

// Records one capture into the test buffer with the given input word, after loading the stimulator
// block if asked. Returns true only when all CAPTURE_BYTES arrived. After a short read the rest of
// the buffer may still hold an earlier capture, so callers must combine their verdict with this
// result.
bool CKym366PDevice::Capture(uint16_t inputWord, bool writeBlock, const std::array<uint8_t, 64>& block)
{
    if (writeBlock)
        m_usb.UsbDataWritePipe(static_cast<uint32_t>(block.size()), block.data());
    Request(CClassicProtocol::REQ_INPUT_MODE, TEST_LOW_PASS, inputWord);
    Request(CClassicProtocol::REQ_START, 0, 1);
    wxMilliSleep(25);
    Request(CClassicProtocol::REQ_TIMER, 0, TEST_TIMER);
    wxMilliSleep(25);
    Request(CClassicProtocol::REQ_SYNC_MODE, 0, 0);
    wxMilliSleep(125);
    uint32_t received = 0;
    m_usb.UsbDataReadPackets(CAPTURE_BYTES, m_test_buffer.data(), received);
    // Recording is stopped after a short read too, so the next capture starts from a stopped
    // device.
    Request(CClassicProtocol::REQ_STOP, CClassicProtocol::STOP_RECORDING_VALUE, CClassicProtocol::STOP_RECORDING_INDEX);
    return received >= CAPTURE_BYTES;
}

// Makes one capture with the output switched off and judges its noise at three bandwidths. The
// result goes to rows, not to the report, which shows only a progress line meanwhile; the caller
// publishes the rows.
bool CKym366PDevice::NoiseAttempt(wxString& rows)
{
    Request(CClassicProtocol::REQ_OUTPUT_OFF, CClassicProtocol::OUTPUT_OFF_VALUE, 0);
    wxMilliSleep(25);
    Request(CClassicProtocol::REQ_INPUT_MODE, TEST_LOW_PASS, 0x3C);
    Request(CClassicProtocol::REQ_START, 0, 1);
    wxMilliSleep(25);
    Request(CClassicProtocol::REQ_TIMER, 0, TEST_TIMER);
    wxMilliSleep(25);
    Request(CClassicProtocol::REQ_OUTPUT_OFF, CClassicProtocol::OUTPUT_OFF_VALUE, 0);
    wxMilliSleep(25);
    Request(CClassicProtocol::REQ_SYNC_MODE, 0, 0);
    SetTestReport(wxS("Testing \tInput shorted Noise \n "));
    wxMilliSleep(100);
    uint32_t received = 0;
    m_usb.UsbDataReadPackets(CAPTURE_BYTES, m_test_buffer.data(), received);
    Request(CClassicProtocol::REQ_STOP, CClassicProtocol::STOP_RECORDING_VALUE, CClassicProtocol::STOP_RECORDING_INDEX);
    const bool complete = received >= CAPTURE_BYTES;

    CBiquadFilter fast;
    CBiquadFilter slow;
    fast.Design(0.1, 10000.0, 0, 0);
    slow.Design(0.02, 10000.0, 0, 0);
    // The first 2000 samples only settle the two filters, and their outputs are dropped. Without
    // this the start-up transient would widen the max-min figures.
    for (size_t i = 0; i < 2000; ++i)
    {
        fast.Filter(Sample(i));
        slow.Filter(Sample(i));
    }
    Stats raw;
    Stats fastStats;
    Stats slowStats;
    // The next 5000 samples, half a second, are measured. The filters work on raw codes and their
    // output is converted afterwards, so all three rows share one scale.
    for (size_t i = 2000; i < 7000; ++i)
    {
        const double x = Sample(i);
        raw.Add(MicroVolts(x));
        fastStats.Add(MicroVolts(fast.Filter(x)));
        slowStats.Add(MicroVolts(slow.Filter(x)));
    }
    struct Row
    {
        const char* format;
        Stats* stats;
        double limit;
        const char* failure;
    };
    const Row table[] = {
        {"10K sampling\t%g\t%g\t%g\t%g\t ", &raw, 10.0, "FAILED\t mean < 20; Diff < 10\n"},
        {"1K sampling\t%g\t%g\t%g\t%g\t ", &fastStats, 6.0, "FAILED\t mean < 20; Diff < 6\n"},
        {"200 sampling\t%g\t%g\t%g\t%g\t ", &slowStats, 4.0, "FAILED\t mean < 20; Diff < 4\n"},
    };
    // Starting from complete makes a short read fail the attempt even if the figures look good.
    bool passed = complete;
    rows = wxS("All values in uV\nSpeed\tMean\tMax\tMin\tMax-Min\n");
    for (const Row& row : table)
    {
        Stats& s = *row.stats;
        s.Finish();
        const double difference = s.max - s.min;
        rows += wxString::Format(row.format, s.mean, s.max, s.min, difference);
        const bool ok = complete && difference < row.limit && s.mean > -20.0 && s.mean < 20.0;
        rows += ok ? wxString(wxS("PASSED\n")) : wxString(row.failure);
        passed = passed && ok;
    }
    if (!complete)
        rows += wxString::Format(_("Short read: %u of %u bytes\n"), received, CAPTURE_BYTES);
    return passed;
}

// Captures the stimulator signal once per high-pass setting and checks its height and its decay.
// It starts a new report and appends a line per row. A failed row does not end the loop, so the
// report covers every filter.
bool CKym366PDevice::HighPassStage()
{
    SetTestReport(wxS("\nTesting \tHigh Pass Filters \n Values in mV\nFilter\tFilter Droop\tMax\tMin\tMax-Min\n"));
    wxMilliSleep(100);
    struct Row
    {
        const char* format;
        uint16_t word;
        int windowLast;
        bool droopInSamples;
        int recoveryFrom;
        double diffLow, diffHigh, droopLow, droopHigh;
        const char* failure;
    };
    // The low five bits of each word are 0x04, so only the upper three, the filter setting, change
    // between rows. The gain stays the one MilliVolts expects.
    const Row table[] = {
        {"0.05Hz\t%g\t%g\t%g\t%g\t ", 0x04, 2499, false, 0, 18, 22, 14, 18, "FAILED\t Filter droop 14-18; Diff 18-22\n"},
        {"0.5Hz\t%g\t%g\t%g\t%g\t ", 0x24, 2099, false, 0, 18, 22, 3, 5, "FAILED\t Filter droop 3-5; Diff 18-22\n"},
        {"5Hz\t%g\t%g\t%g\t%g\t ", 0x64, 2099, true, 2100, 18, 22, 300, 500,
         "FAILED\t Filter droop 300-500; Diff 18-22\n"},
        {"30Hz\t%g\t%g\t%g\t%g\t ", 0xA4, 2009, true, 2000, 16, 22, 50, 100,
         "FAILED\t Filter droop 50-100; Diff 16-22\n"},
        {"100Hz\t%g\t%g\t%g\t%g\t ", 0xE4, 2009, true, 2000, 11, 15, 10, 50,
         "FAILED\t Filter droop 10-50; Diff 11-15\n"},
    };
    bool passed = true;
    for (const Row& row : table)
    {
        const bool complete = Capture(row.word, true, TestBlock());
        uint16_t rawMax = 0;
        uint16_t rawMin = 0xFFFF;
        for (int i = 1500; i <= row.windowLast; ++i)
        {
            rawMax = std::max(rawMax, Sample(static_cast<size_t>(i)));
            rawMin = std::min(rawMin, Sample(static_cast<size_t>(i)));
        }
        const double maximum = MilliVolts(rawMax);
        const double minimum = MilliVolts(rawMin);
        const double difference = maximum - minimum;
        double droop = 0;
        // Slow filters are judged by level: the window's maximum minus the mean of samples 5000 to
        // 5999, in mV. Fast ones are judged by time, as a number of samples counted from sample
        // 2000.
        if (!row.droopInSamples)
        {
            Stats tail;
            for (size_t i = 5000; i < 6000; ++i)
                tail.Add(MilliVolts(Sample(i)));
            tail.Finish();
            droop = maximum - tail.mean;
        }
        else
        {
            // Samples until the signal comes back to the window's maximum.
            int index = row.recoveryFrom;
            // If the window already ends at its maximum there is nothing to search, and the droop
            // is recoveryFrom - 2000: 100 for the 5Hz row and 0 for the faster ones, all below
            // their limits.
            if (Sample(static_cast<size_t>(row.windowLast)) < rawMax)
            {
                // Stays at 6000 if the signal never returns, giving a droop of 4000, which no row
                // accepts. A return first seen at sample 2399 gives index 2400 and a droop of 400,
                // inside the 5Hz limits of 300 to 500.
                index = 6000;
                for (int i = row.recoveryFrom; i < 6000; ++i)
                    if (Sample(static_cast<size_t>(i)) >= rawMax)
                    {
                        index = i + 1;
                        break;
                    }
            }
            droop = index - 2000;
        }
        // The limits are exclusive: a difference of exactly 18 fails a row whose lower limit is
        // 18.
        const bool ok = complete && difference > row.diffLow && difference < row.diffHigh && droop > row.droopLow &&
                        droop < row.droopHigh;
        wxString text = wxString::Format(row.format, droop, maximum, minimum, difference);
        text += ok ? wxString(wxS("PASSED\n")) : wxString(row.failure);
        if (!complete)
            text += _("Short read\n");
        Append(text);
        passed = passed && ok;
    }
    return passed;
}

bool CKym366PDevice::GainStage()
{
    struct Row
    {
        const char* format;
        uint16_t word;
        double range;
        uint8_t level;
        double low, high;
    };
    const Row table[] = {
        {"25mV\t2.0\t%g\t ", 0x08, 50, 6, 1.9, 2.3},  {"10mV\t2.0\t%g\t ", 0x0C, 20, 6, 1.9, 2.3},
        {"5mV\t2.0\t%g\t ", 0x10, 10, 6, 1.9, 2.3},   {"2.5mV\t2.0\t%g\t ", 0x14, 5, 6, 1.9, 2.3},
        {"1mV\t0.6\t%g\t ", 0x18, 2, 1, 0.4, 0.8},    {"0.5mV\t0.6\t%g\t ", 0x1C, 1, 1, 0.4, 0.8},
    };
    std::array<uint8_t, 64> block = TestBlock();
    bool passed = true;
    for (size_t r = 0; r < std::size(table); ++r)
    {
        const Row& row = table[r];
        // The two most sensitive ranges use level 1 in place of 6, with about 0.6 mV expected in
        // place of 2.0 mV.
        block[12] = row.level;
        const bool complete = Capture(row.word, true, block);
        uint16_t rawMax = 0;
        uint16_t rawMin = 0xFFFF;
        for (size_t i = 1700; i <= 2499; ++i)
        {
            rawMax = std::max(rawMax, Sample(i));
            rawMin = std::min(rawMin, Sample(i));
        }
        // The range is the full span in mV, twice the label: 50 for 25mV. A height of 2621 codes
        // there gives 2621 * 50 / 65536, about 2.0 mV.
        const double output = rawMax >= rawMin ? (rawMax - rawMin) * row.range / 65536.0 : 0.0;
        const bool ok = complete && output > row.low && output < row.high;
        // The first row starts a new report with the heading, and later rows extend it.
        wxString text = r == 0 ? wxString(wxS("\nTesting \tGain Stages\n Values in mV\nRange\tInput\t Output\n"))
                               : GetTestReport();
        text += wxString::Format(row.format, output);
        text += ok ? wxS("PASSED\n") : wxS("FAILED\n");
        if (!complete)
            text += _("Short read\n");
        SetTestReport(text);
        passed = passed && ok;
        if (r + 1 < std::size(table))
            wxMilliSleep(1000);
    }
    return passed;
}

// Runs the interactive test; the three arguments are ignored. The return value is RESULT_OK on
// every path, including a NO from the user, so the verdict is found only in the report.
int CKym366PDevice::TestHardware(int, int, int)
{
    if (CheckDevice() != 0)
        return vgf::RESULT_OK;
    Request(CClassicProtocol::REQ_INPUT_MODE, TEST_LOW_PASS, 0x7C);
    if (!AskUser(_("Plug the shorting BNC plugs into +ve and -ve inputs.\n and press YES to Test Hardware\n NO to quit "
                   "the Testing."),
                 _("Testing QV-366P")))
        return vgf::RESULT_OK;
    m_usb.NoteTestConnection(EUsbTestConnection::InputsGrounded);
    SetTestReport(wxS("Testing \tQV366P \n SN \t") + GetDeviceID() + wxS(" \n "));
    wxMilliSleep(100);
    // Must come before the first capture, since the reads write into this buffer and Sample does
    // not check its size.
    m_test_buffer.assign(TEST_BUFFER_BYTES, 0);
    Request(CClassicProtocol::REQ_STOP, CClassicProtocol::STOP_RECORDING_VALUE, CClassicProtocol::STOP_RECORDING_INDEX);
    wxMilliSleep(25);

    // A noisy attempt gets one more chance; the second attempt's verdicts count.
    bool noisePassed = false;
    for (int attempt = 0; attempt < 2 && !noisePassed; ++attempt)
    {
        wxString rows;
        noisePassed = NoiseAttempt(rows);
        SetTestReport(rows);
        wxMilliSleep(200);
    }

    if (!AskUser(_("Connect the +ve stim to the +ve input and the -ve stim to the -ve input.\n and press YES to Test "
                   "Hardware\n NO to quit the Testing."),
                 _("Testing QV-366P")))
    {
        m_test_buffer = {};
        return vgf::RESULT_OK;
    }
    m_usb.NoteTestConnection(EUsbTestConnection::TestCable);
    // Both stages run whatever the noise result was, and the three verdicts are combined only in
    // the final line.
    const bool highPassPassed = HighPassStage();
    const bool gainPassed = GainStage();
    Append(noisePassed && highPassPassed && gainPassed ? wxS("Congratulations!!!! Device Passed Test\n")
                                                       : wxS("Device Failed Test\n"));
    m_test_buffer = {};
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}
