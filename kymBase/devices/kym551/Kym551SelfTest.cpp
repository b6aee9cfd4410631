// The KYM551's bio-channel offset calibration and its interactive hardware
// test (members of CKym551Device). Both read short bursts synchronously from
// the transport while no recording runs; both are bounded, stop at a cancel
// request, show their progress in the test report and report a failure
// rather than a pass when a burst comes short or a measurement misses.
#include "devices/kym551/Kym551Device.h"

#include <algorithm>
#include <cmath>

#include <wx/intl.h>
#include <wx/utils.h>

#include "devices/kym366/ClassicProtocol.h"

namespace {

constexpr uint32_t KYM551_BURST_BYTES = 2048;
constexpr uint16_t KYM551_BURST_TIMER = 0xFF3A; // two inputs at 1000 scans/s
constexpr uint16_t KYM551_TEN_INPUT_TIMER = 0xFF42;
constexpr uint16_t KYM551_ALL_INPUTS = 1023;
constexpr uint16_t KYM551_BURST_STOP_VALUE = 21;
constexpr uint16_t KYM551_BURST_STOP_INDEX = 1;
constexpr int KYM551_UNSET_OFFSET = 46;
constexpr int KYM551_STAGE_STEPS = 19;
constexpr uint32_t KYM551_NOISE_BYTES = 202240;
constexpr uint32_t KYM551_IO_BYTES = 22272;
constexpr size_t KYM551_WORK_BYTES = 0xFFFFF;

struct Kym551Stage
{
    uint16_t value;
    const char* label;
    uint16_t slot1;
    uint16_t slot2;
    int copy1; // -1: not copied
    int copy2;
};

const Kym551Stage KYM551_STAGES[] = {
    {188, "3.3Hz Offset: old: %d, %d", 6, 14, 3, 11},
    {156, "DC Offset: old: %d, %d", 2, 10, -1, -1},
    {124, "0.3Hz Offset: old: %d, %d", 5, 13, 1, 9},
    {60, "0.03Hz Offset: old: %d, %d", 4, 12, 0, 8},
};

uint16_t Kym551Word(const std::vector<uint8_t>& buffer, size_t word)
{
    return CClassicProtocol::LittleEndianWord(buffer.data() + 2 * word);
}

// Raw counts to millivolts: bio inputs over ±1000 mV, the others over ±10 V.
double Kym551MilliVolts(double raw, bool bio)
{
    return bio ? raw * 2000.0 / 65536.0 - 1000.0 : raw * 20000.0 / 65536.0 - 10000.0;
}

int64_t Kym551IntegerMilliVolts(uint16_t raw, bool bio)
{
    return bio ? ((static_cast<int64_t>(raw) * 2000) >> 16) - 1000 : ((static_cast<int64_t>(raw) * 20000) >> 16) - 10000;
}

} // namespace

void CKym551Device::AppendReport(const wxString& text)
{
    SetTestReport(GetTestReport() + text);
}

uint32_t CKym551Device::ReadBurst(uint32_t count, uint8_t* buffer)
{
    // The stream may come in short packets: they are joined until the count
    // is there, the pipe fails (its time-out) or three reads in a row bring nothing.
    std::array<uint8_t, 512> chunk{};
    uint32_t total = 0;
    int idle = 0;
    while (total < count && idle < 3 && !Cancelled())
    {
        const uint32_t want = count - total >= 512 ? 512 : 128;
        uint32_t got = 0;
        const bool ok = m_usb.UsbDataReadPackets(want, chunk.data(), got);
        const uint32_t n = std::min(got, count - total);
        std::copy(chunk.begin(), chunk.begin() + n, buffer + total);
        total += n;
        if (!ok)
            break;
        idle = got == 0 ? idle + 1 : 0;
    }
    return total;
}

bool CKym551Device::ReadBioBurst(std::vector<uint8_t>& burst)
{
    burst.assign(KYM551_BURST_BYTES, 0);
    Request(REQ_OUTPUT_LEVEL, OUTPUT1_OFF_LEVEL, 0);
    Request(REQ_START, 0, 3);
    Request(REQ_TIMER, 0, KYM551_BURST_TIMER);
    Request(REQ_SYNC_MODE, 0, 0);
    const uint32_t received = ReadBurst(KYM551_BURST_BYTES, burst.data());
    // Sampling is stopped whether or not the burst came whole.
    Request(REQ_STOP, KYM551_BURST_STOP_VALUE, KYM551_BURST_STOP_INDEX);
    Request(REQ_OUTPUT_LEVEL, OUTPUT1_OFF_LEVEL, 0);
    return received >= KYM551_BURST_BYTES;
}

int CKym551Device::AdjustBioOffsets(int& offset1, int& offset2)
{
    if (Cancelled())
        return -1;
    std::vector<uint8_t> burst;
    if (!ReadBioBurst(burst))
    {
        AppendReport(_("\t Offset burst came short: offsets unchanged\n"));
        return 100;
    }
    double sum1 = 0;
    double sum2 = 0;
    for (size_t w = 100; w < 500; w += 2)
    {
        sum1 += Kym551Word(burst, w);
        sum2 += Kym551Word(burst, w + 1);
    }
    const OffsetStep step = AdjustOffsets(sum1 / 200.0, sum2 / 200.0, offset1, offset2);
    AppendReport(wxString::Format(wxS("\t Mean = %0.3f, %0.3f, new %d, %d\t delta %d, %d\n"),
                                  static_cast<double>(step.percent1), static_cast<double>(step.percent2), step.offset1,
                                  step.offset2, step.step1, step.step2));
    const int change = std::abs(step.offset2 - offset2) + std::abs(step.offset1 - offset1);
    offset1 = step.offset1;
    offset2 = step.offset2;
    return change;
}

int CKym551Device::SetBioOffsets()
{
    std::array<uint8_t, 32> stored{};
    // Without the stored offsets there is nothing to adjust from: nothing is stored.
    if (!RequestWithLength(REQ_READ_OFFSETS, 0, 0, 32, stored.data()))
        return vgf::ERR_SENDING_COMMAND;
    int offset1 = stored[0];
    int offset2 = stored[1];
    Request(REQ_LOW_PASS, 913, 10);
    Request(REQ_GAIN_STAGE, 253, 0);
    Request(REQ_LOW_PASS, 913, 10 + CHANNEL2_INDEX);
    Request(REQ_GAIN_STAGE, 253, CHANNEL2_INDEX);
    const int change = AdjustBioOffsets(offset1, offset2);
    if (change == 100 || change < 0)
        return vgf::ERR_INSUFFICIENT_DATA;
    Request(REQ_STORE_OFFSET, static_cast<uint16_t>(offset2 * 256 + offset1), 0);
    wxMilliSleep(25);
    return vgf::RESULT_OK;
}

int CKym551Device::CalibrateBioOffsets()
{
    if (m_firmware_version <= 1)
        return vgf::RESULT_OK;
    SetTestReport(wxS("Setting Bio Channel Offsets \n "));
    std::array<uint8_t, 32> stored{};
    RequestWithLength(REQ_READ_OFFSETS, 0, 0, 32, stored.data());
    Request(REQ_LOW_PASS, 913, 10);
    wxMilliSleep(10);
    Request(REQ_LOW_PASS, 913, 10 + CHANNEL2_INDEX);
    wxMilliSleep(10);
    for (uint16_t slot = 0; slot < 16; ++slot)
    {
        Request(REQ_STORE_OFFSET, KYM551_UNSET_OFFSET, slot);
        wxMilliSleep(25);
    }

    int result = vgf::RESULT_OK;
    for (size_t s = 0; s < std::size(KYM551_STAGES); ++s)
    {
        const Kym551Stage& stage = KYM551_STAGES[s];
        const bool last = s + 1 == std::size(KYM551_STAGES);
        int o1 = KYM551_UNSET_OFFSET;
        int o2 = KYM551_UNSET_OFFSET;
        bool settled = false;
        for (int step = 0; step < KYM551_STAGE_STEPS && !settled; ++step)
        {
            Request(REQ_GAIN_STAGE, stage.value, 0);
            Request(REQ_GAIN_STAGE, stage.value, CHANNEL2_INDEX);
            SetTestReport(wxString::Format(wxString::FromUTF8(stage.label), o1, o2));
            const int change = AdjustBioOffsets(o1, o2);
            if (change < 0)
            {
                AppendReport(_("Bio Channel Offsets: cancelled\n"));
                m_cancel.store(false, std::memory_order_release);
                return vgf::ERR_NOT_CONFIRMED;
            }
            // A burst that came short will not come whole by repeating it.
            if (change == 100)
            {
                AppendReport(_("Bio Channel Offsets: FAILED, no data from the recorder\n"));
                return vgf::ERR_INSUFFICIENT_DATA;
            }
            Request(REQ_STORE_OFFSET, static_cast<uint16_t>(o1), stage.slot1);
            wxMilliSleep(25);
            Request(REQ_STORE_OFFSET, static_cast<uint16_t>(o2), stage.slot2);
            wxMilliSleep(last ? 1000 : 25);
            settled = change < 1;
        }
        if (stage.copy1 >= 0)
        {
            Request(REQ_STORE_OFFSET, static_cast<uint16_t>(o1), static_cast<uint16_t>(stage.copy1));
            wxMilliSleep(25);
            Request(REQ_STORE_OFFSET, static_cast<uint16_t>(o2), static_cast<uint16_t>(stage.copy2));
            wxMilliSleep(25);
        }
        if (!settled)
        {
            AppendReport(wxString::Format(_("%s did not settle in %d steps: FAILED\n"),
                                          wxString::FromUTF8(stage.label).BeforeFirst(':'), KYM551_STAGE_STEPS));
            result = vgf::ERR_NO_DATA_RECORDED;
        }
    }
    AppendReport(result == vgf::RESULT_OK ? _("Bio Channel Offsets: set\n") : _("Bio Channel Offsets: FAILED\n"));
    return result;
}

// ---------------------------------------------------------------------------
// Hardware test

bool CKym551Device::NoiseAttempt(std::vector<uint8_t>& work, bool& complete)
{
    Request(REQ_LOW_PASS, 958, 9);
    Request(REQ_GAIN_STAGE, 133, 0);
    Request(REQ_LOW_PASS, 958, 9 + CHANNEL2_INDEX);
    Request(REQ_GAIN_STAGE, 133, CHANNEL2_INDEX);
    Request(REQ_START, 0, KYM551_ALL_INPUTS);
    Request(REQ_TIMER, 0, KYM551_TEN_INPUT_TIMER);
    Request(REQ_SYNC_MODE, 0, 0);
    SetTestReport(wxS("Analog Input: Offset Noise Test: Values are in mV\n"));
    const uint32_t received = ReadBurst(KYM551_NOISE_BYTES, work.data());
    Request(REQ_STOP, KYM551_BURST_STOP_VALUE, KYM551_BURST_STOP_INDEX);
    complete = received >= KYM551_NOISE_BYTES;
    if (!complete)
    {
        // Nothing measured is nothing passed.
        AppendReport(wxString::Format(_("Short read: %u of %u bytes: FAILED\n"), received, KYM551_NOISE_BYTES));
        wxMilliSleep(100);
        return false;
    }

    constexpr size_t first = 20;
    constexpr size_t scans = 10000;
    wxString table = wxS("Channel\tMean\tMax\tMin\tMax-Min\tStdDev\n");
    bool passed = true;
    for (size_t input = 0; input < ANALOG_CHANNELS; ++input)
    {
        const bool bio = input < BIO_CHANNELS;
        double sum = 0;
        uint16_t largest = 0;
        uint16_t smallest = 0xFFFF;
        for (size_t scan = first; scan < first + scans; ++scan)
        {
            const uint16_t raw = Kym551Word(work, scan * ANALOG_CHANNELS + input);
            sum += raw;
            largest = std::max(largest, raw);
            smallest = std::min(smallest, raw);
        }
        const double mean = Kym551MilliVolts(sum / scans, bio);
        double squares = 0;
        for (size_t scan = first; scan < first + scans; ++scan)
        {
            const double d =
                static_cast<double>(Kym551IntegerMilliVolts(Kym551Word(work, scan * ANALOG_CHANNELS + input), bio)) -
                mean;
            squares += d * d;
        }
        const double max = Kym551MilliVolts(largest, bio);
        const double min = Kym551MilliVolts(smallest, bio);
        const bool ok = max - min < 2.0;
        passed = passed && ok;
        table += wxString::Format(ok ? wxS("%d\t%g\t%g\t%g\t%g\t%g : PASSED\n") : wxS("%d\t%g\t%g\t%g\t%g\t%g: FAILED\n"),
                                  static_cast<int>(input + 1), mean, max, min, max - min, std::sqrt(squares / scans));
    }
    SetTestReport(table);
    wxMilliSleep(100);
    return passed;
}

bool CKym551Device::InputOutputPass(std::vector<uint8_t>& work, std::array<bool, 11>& passed)
{
    constexpr size_t words = ANALOG_CHANNELS + 1;
    constexpr size_t first = 20;
    constexpr size_t scans = 500;
    SetTestReport(wxS("Analog I/O Test: Values shown  Error values\n "
                      "Value\tCh1\tCh2\tCh3\tCh4\tCh5\tCh6\tCh7\tCh8\tCh9\tCh10\n"));
    Request(REQ_OUTPUT_LEVEL, 0x3FFF, 0);
    wxMilliSleep(100);
    int pattern = 1;
    bool measured = false;
    for (float t = -5.0f; t < 5.5f; t += 0.5f)
    {
        if (Cancelled())
            return measured;
        const int u = pattern <= 128 ? pattern : 0;
        const double tolerance = static_cast<int>(std::fabs(10.0f * t));
        Request(REQ_DIGITAL_OUT, SwapNibbles(u), 0);
        Request(REQ_START, 2, KYM551_ALL_INPUTS);
        Request(REQ_TIMER, 0, KYM551_TEN_INPUT_TIMER);
        Request(REQ_SYNC_MODE, 0, 0);
        std::fill(work.begin(), work.begin() + KYM551_IO_BYTES, uint8_t{0});
        const uint32_t received = ReadBurst(KYM551_IO_BYTES, work.data());
        wxString line = wxString::Format(wxS("\n%g:\t"), 2.0 * t);
        if (received < (first + scans) * words * 2)
        {
            // What did not arrive was not measured: every input of the step fails.
            passed.fill(false);
            line += wxString::Format(_("short read: %u of %u bytes: FAILED"), received, KYM551_IO_BYTES);
        }
        else
        {
            measured = true;
            std::array<double, words> mean{};
            for (size_t scan = first; scan < first + scans; ++scan)
                for (size_t w = 0; w < words; ++w)
                    mean[w] += Kym551Word(work, scan * words + w);
            for (double& m : mean)
                m /= scans;
            const int d = Kym551Word(work, (first + scans - 1) * words + ANALOG_CHANNELS) & 0xFF;
            for (size_t input = 0; input < ANALOG_CHANNELS; ++input)
            {
                const bool bio = input < BIO_CHANNELS;
                const double v = bio ? Kym551MilliVolts(mean[input], true) * 10.0 / 9.0
                                     : Kym551MilliVolts(mean[input], false);
                const double expected = input == 0 ? 200.0 * t : input == 1 ? -200.0 * t : 2000.0 * t;
                const double error = v - expected;
                line += wxString::Format(bio ? wxS("%.2f:\t") : wxS("%.2f\t"), error);
                if (std::fabs(error) > tolerance + (bio ? 100.0 : 50.0))
                    passed[input] = false;
            }
            if (d != ExpectedLoopback(static_cast<uint8_t>(u)))
                passed[ANALOG_CHANNELS] = false;
            line += wxString::Format(wxS("%d:%d\t"), u, d);
        }
        AppendReport(line);
        Request(REQ_STOP, KYM551_BURST_STOP_VALUE, KYM551_BURST_STOP_INDEX);
        const float next = t + 0.5f;
        Request(REQ_OUTPUT_LEVEL,
                static_cast<uint16_t>(std::min<int64_t>(65535, static_cast<int64_t>((next + 10.0f) * 65536.0 / 20.0))),
                0);
        wxMilliSleep(100);
        pattern = u * 2;
    }
    wxString result = wxS("\nRESULT:\t");
    for (bool ok : passed)
        result += ok ? wxS("PASS\t") : wxS("FAIL\t");
    result += wxS("\n");
    result += passed[ANALOG_CHANNELS] ? wxS("Digital Input Output Tests: PASS\n")
                                      : wxS("Digital Input Output Tests: Failed\n");
    AppendReport(result);
    wxMilliSleep(100);
    return measured;
}

int CKym551Device::TestHardware(int, int, int)
{
    if (CheckDevice() != 0)
        return vgf::RESULT_OK;
    m_cancel.store(false, std::memory_order_release);
    Request(REQ_OUTPUT_LEVEL, 0x8000, 0);
    const wxString caption = wxS("Testing QV551");
    IDeviceUserInterface* ui = GetUserInterface();
    // Nobody to ask is a cancel: nothing is tested and nothing is claimed.
    const int start = ui ? ui->AskYesNoCancel(wxS("Connect the Grounding plugs to the QV551\n and press YES to set "
                                                  "offsets,\n NO to Test Hardware\n CANCEL to quit the Testing."),
                                              caption)
                         : -1;
    if (start < 0)
        return vgf::RESULT_OK;
    // Yes: the grounding plugs are in (the offsets are set on grounded inputs).
    if (start > 0)
        m_usb.NoteTestConnection(EUsbTestConnection::InputsGrounded);
    bool verdict = true;
    bool measured = false;
    wxString calibration;
    if (start > 0)
    {
        const int calibrated = CalibrateBioOffsets();
        measured = m_firmware_version > 1;
        if (calibrated != vgf::RESULT_OK)
        {
            verdict = false;
            calibration = _("Bio Channel Offsets: FAILED\n");
        }
    }
    SetTestReport(wxS("Testing QV551 \n ") + calibration);
    wxMilliSleep(100);
    Request(REQ_OUTPUT_LEVEL, OUTPUT1_OFF_LEVEL, 0);
    std::vector<uint8_t> work(KYM551_WORK_BYTES, 0);

    if (!Cancelled() && AskUser(wxS("Connect the Grounding plugs to the QV551,\n Perform Input Offset Noise Test?"), caption))
    {
        m_usb.NoteTestConnection(EUsbTestConnection::InputsGrounded);
        bool lastFailed = false;
        for (int attempt = 0; attempt < 2 && !Cancelled(); ++attempt)
        {
            bool complete = false;
            const bool passed = NoiseAttempt(work, complete);
            measured = measured || complete;
            lastFailed = !passed;
            if (passed)
                break;
        }
        if (lastFailed)
            verdict = false;
    }

    if (!Cancelled() && AskUser(wxS("Connect the Test Fixture to the QV551,\n Perform Input Output Test?"), caption))
    {
        m_usb.NoteTestConnection(EUsbTestConnection::TestCable);
        SetTestReport(wxS("LV DAC: Value = -10.0 V\n"));
        Request(REQ_OUTPUT_LEVEL, 0, 0);
        wxMilliSleep(2000);
        SetTestReport(wxS("LV DAC: Value = 10.0 V\n"));
        Request(REQ_OUTPUT_LEVEL, 0xFFFF, 0);
        wxMilliSleep(2000);
        std::array<bool, 11> passed;
        passed.fill(true);
        for (int pass = 0; pass < 2 && !Cancelled(); ++pass)
        {
            measured = InputOutputPass(work, passed) || measured;
            if (std::all_of(passed.begin(), passed.end(), [](bool ok) { return ok; }))
                break;
        }
        if (!std::all_of(passed.begin(), passed.end(), [](bool ok) { return ok; }))
            verdict = false;
    }

    Request(REQ_OUTPUT_LEVEL, OUTPUT1_OFF_LEVEL, 0);
    if (Cancelled())
        AppendReport(_("Test cancelled: Device Failed Test\n"));
    else if (!verdict)
        AppendReport(wxS("Device Failed Test\n"));
    else if (!measured)
        AppendReport(_("No test was made: the device is not tested\n"));
    else
        AppendReport(wxS("Congratulations!!!! Device Passed Test\n"));
    m_cancel.store(false, std::memory_order_release);
    m_usb.CloseUsbDev();
    return vgf::RESULT_OK;
}
