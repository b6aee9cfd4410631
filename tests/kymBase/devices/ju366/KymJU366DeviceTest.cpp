// The gas-analyser recorders against their simulated recorder: the conversion
// rules (barometer, gas wire values, stabilisation count, pump speeds),
// identification with its sensor checks and warnings, the channel tables, the
// set-up, sweep and stop requests, the warm-up wait, the two-step calibration
// (completed, bad calibration reported, failed reads, a calibration that never
// ends, the abort button), the status text and device report, and a recording
// through discovery checked against the words the recorder sent.
#include "acquisition/AcquisitionModule.h"
#include "devices/ju366/KymJU366Device.h"
#include "platform/usb/SimulatedGasAnalyserRecorder.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace KymJU366DeviceTestFile
{

namespace {

// Answers questions from a script, records messages and the progress window.
class CGasUserInterface : public IDeviceUserInterface
{
public:
    bool AskYesNo(const wxString& text, const wxString&) override
    {
        m_questions.push_back(text);
        return m_answer;
    }
    void ShowMessage(const wxString& text, const wxString&) override { m_messages.push_back(text); }
    bool ShowHtmlMessage(const wxString&, const wxString&) override { return false; }
    void BeginProgress(const wxString&, const wxString& message, int range) override
    {
        if (m_on_begin)
            m_on_begin(message);
        ++m_windows;
        m_ranges.push_back(range);
        m_texts.push_back(message);
        m_open = true;
    }
    bool UpdateProgress(int value, const wxString& message) override
    {
        EXPECT_TRUE(m_open);
        m_values.push_back(value);
        m_texts.push_back(message);
        return m_abort_after < 0 || static_cast<int>(m_values.size()) < m_abort_after;
    }
    void EndProgress() override { m_open = false; }
    bool IsShiftDown() override { return m_shift; }

    std::function<void(const wxString&)> m_on_begin;
    bool m_answer = true;
    bool m_shift = false;
    int m_abort_after = -1; // the update of this number (from 1) reports the abort button
    bool m_open = false;
    int m_windows = 0;
    std::vector<int> m_ranges;
    std::vector<int> m_values;
    std::vector<wxString> m_texts;
    std::vector<wxString> m_questions;
    std::vector<wxString> m_messages;
};

bool Contains(const std::vector<wxString>& texts, const wxString& part)
{
    for (const wxString& t : texts)
        if (t.Contains(part))
            return true;
    return false;
}

class KymJU366DeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { CDevice::SetUserInterface(&m_ui); }
    void TearDown() override { CDevice::SetUserInterface(nullptr); }
    CSimulatedGasAnalyserRecorder& Recorder() { return RecorderAt<CSimulatedGasAnalyserRecorder>(0); }
    CGasUserInterface m_ui;
};

} // namespace

TEST(GasAnalyserRulesTest, ConversionsAndPumpSpeeds)
{
    // mmHg = truncate(hPa x 7.500617 / 10).
    const struct
    {
        uint16_t hpa;
        int mmHg;
    } pressures[] = {{1013, 759}, {1000, 750}, {950, 712}, {0, 0}, {1, 0}, {2, 1}, {65535, 49155}};
    for (const auto& p : pressures)
        EXPECT_EQ(p.mmHg, CKymJU366Device::PressureMmHg(p.hpa)) << p.hpa;

    EXPECT_EQ(320, CKymJU366Device::O2WireValue(16.0f));
    EXPECT_EQ(254, CKymJU366Device::O2WireValue(12.7f));
    EXPECT_EQ(322, CKymJU366Device::O2WireValue(16.1f));
    EXPECT_EQ(0, CKymJU366Device::O2WireValue(-3.0f));
    EXPECT_EQ(400, CKymJU366Device::CO2WireValue(4.0f));
    EXPECT_EQ(450, CKymJU366Device::CO2WireValue(4.5f));

    EXPECT_EQ(60, CKymJU366Device::StabilisationCount(0x0BB8));
    EXPECT_EQ(300, CKymJU366Device::StabilisationCount(15000));
    EXPECT_EQ(1310, CKymJU366Device::StabilisationCount(65535));
    EXPECT_EQ(0, CKymJU366Device::StabilisationCount(49));

    const struct
    {
        bool pump135FZ;
        int limit;
        int stored;
        int speed;
        int result;
        int sent;
    } speeds[] = {
        {false, 200, 720, 0, 720, 4000}, {false, 200, 720, 80, 720, -1},   {false, 200, 720, 5000, 720, -1},
        {false, 200, 720, -1, 720, 720}, {false, 200, 720, 81, 81, 81},    {false, 200, 720, 4999, 4999, 4999},
        {true, 200, 100, 10, 50, 50},    {true, 200, 100, 250, 200, 200},  {true, 400, 100, 250, 250, 250},
        {true, 400, 100, 450, 400, 400}, {true, 200, 100, 0, 100, 0},      {true, 200, 120, -1, 120, 120},
    };
    for (const auto& c : speeds)
    {
        int sent = -2;
        EXPECT_EQ(c.result, CKymJU366Device::PumpSpeedRule(c.pump135FZ, c.limit, c.stored, c.speed, sent))
            << c.speed;
        EXPECT_EQ(c.sent, sent) << c.speed;
    }
}

TEST_F(KymJU366DeviceTest, IdentificationSensorChecksAndTables)
{
    Plug("ju366:serial=VESK2020F12,clock=manual");
    CKymJU366Device vesk(0);
    EXPECT_EQ(32, vesk.GetModel());
    EXPECT_EQ(wxS("Kymra Vesk"), vesk.GetDeviceName());
    EXPECT_EQ(wxS("VESK2020F12"), vesk.GetSerial());
    EXPECT_EQ(12, vesk.GetFirmwareVersion());
    EXPECT_TRUE(vesk.IsPump135FZ()); // reply byte 0 is 21
    EXPECT_EQ(100, vesk.GetPumpSpeed());
    EXPECT_FALSE(vesk.GetUsb().IsOpen());
    ExpectRequests(Recorder().GetRequestLog(),
                   {{0, 0x0BF0, 0, 64}, {1, 0, 0, 64}, {7, 100, 0, 8}, {8, 0, 11, 8}, {7, 100, 0, 8}});
    EXPECT_EQ(wxS("<b>QV-Vesk </b><br>Serial Number: VESK2020F12<br>Pump : 135FZ<br>Pump Speed:100<br>"
                  "Oxygen Sensor Status: 0 <br>"),
              vesk.GetDescription());
    wxString nameSerial;
    vesk.GetDeviceNameSN(nameSerial);
    EXPECT_EQ(vesk.GetDescription(), nameSerial);

    ASSERT_EQ(7u, vesk.GetAnalogChannels().size());
    const char* names[] = {"Flow", "O2", "CO2", "EM1", "Te", "P", "Ti"};
    const char* units[] = {"cmH2O", "%O2", "%CO2", "#", "\xC3\x82\xC2\xB0" "C", "mmHg", "DegC"};
    const int modes[] = {1, 2, 2, 1, 1, 1, 1};
    for (int i = 0; i < 7; ++i)
    {
        CAnalogInChannel* channel = vesk.GetAnalogChannel(i);
        EXPECT_EQ(wxString::FromUTF8(names[i]), channel->GetName()) << i;
        EXPECT_EQ(wxString::FromUTF8(units[i]), channel->GetModeUnits()) << i;
        int count = 0;
        channel->GetModeCount(count);
        EXPECT_EQ(modes[i], count) << i;
    }
    // Each chart opens on a range that holds what its channel reads: O2 room air
    // (20.9 %) and expired air (about 15 %) in each of its modes, the probe a body's
    // 37 degrees, the barometer the simulated 1013 hPa (759.8 mmHg), the inside
    // temperature the simulated 30 degrees.
    struct Held
    {
        int channel;
        float low, high; // what it reads
    };
    for (const Held& h : {Held{1, 15.0f, 20.9f}, Held{4, 37.0f, 37.0f}, Held{5, 759.8f, 759.8f}, Held{6, 30.0f, 30.0f}})
    {
        CAnalogInChannel* channel = vesk.GetAnalogChannel(h.channel);
        int count = 0;
        channel->GetModeCount(count);
        for (int m = 0; m < count; ++m)
        {
            ASSERT_EQ(0, channel->SetMode(m));
            float top = 0.0f;
            float bottom = 0.0f;
            channel->GetModeRange(top, bottom);
            EXPECT_GT(top, h.high) << "channel " << h.channel << " mode " << m;
            EXPECT_LT(bottom, h.low) << "channel " << h.channel << " mode " << m;
        }
        ASSERT_EQ(0, channel->SetMode(0));
    }
    EXPECT_EQ(3u, wxString::FromUTF8("\xC3\x82\xC2\xB0" "C").length());
    EXPECT_TRUE(vesk.GetDigitalInputChannels().empty());
    EXPECT_TRUE(vesk.GetOutputChannels().empty());

    // The twin checks its sensors and reads its CO2 sensor and barometer.
    Plug("ju566:serial=PRO2021N7,clock=manual");
    Recorder().SetPumpTypeCode(0);
    Recorder().SetStatusFlags(0x84, 0x04);
    CKymJU566Device pro(0);
    EXPECT_EQ(33, pro.GetModel());
    EXPECT_EQ(wxS("Kymra VeskPro"), pro.GetDeviceName());
    EXPECT_FALSE(pro.IsPump135FZ());
    EXPECT_EQ(720, pro.GetPumpSpeed());
    ExpectRequests(Recorder().GetRequestLog(), {{0, 0x0BF0, 0, 64},
                                                {1, 0, 0, 64},
                                                {12, 0, 0, 16},
                                                {8, 0, 11, 8},
                                                {9, 0, 3, 8},
                                                {7, 720, 0, 8},
                                                {8, 0, 11, 8},
                                                {9, 0, 3, 8},
                                                {7, 720, 0, 8}});
    EXPECT_EQ(0xA0, pro.GetSensorBlock()[0]);
    EXPECT_EQ(0xAF, pro.GetSensorBlock()[15]);
    bool valid = false;
    EXPECT_EQ(759, pro.GetBarometricPressure(valid)); // 1013 hPa
    EXPECT_TRUE(valid);
    // O2 error shown twice (sensor check and common check), the CO2 error once.
    int o2Boxes = 0;
    for (const wxString& m : m_ui.m_messages)
        o2Boxes += m == wxS("Warning: Code 84: Oxygen Sensor Error !!!") ? 1 : 0;
    EXPECT_EQ(2, o2Boxes);
    EXPECT_TRUE(Contains(m_ui.m_messages, wxS("Warning: Code 5: CO2 Sensor Error !!!"))); // warm, with the error bit
    const wxString status = pro.GetDescription();
    EXPECT_TRUE(status.StartsWith(wxS("<b>QV-VeskPro </b><br>Serial Number: PRO2021N7<br>Pump : V200<br>")));
    EXPECT_TRUE(status.Contains(wxS("Barometric Pressure:759<br>Oxygen Sensor Status: 132 <br>"
                                    "Warning: Oxygen sensor error !!!  <br>Warning: Oxygen sensor bad calibration !!!<br>"
                                    "CO2 sensor status: 5 <br>Warning: CO2 sensor error !!!  <br>")))
        << status;

    // Another model, and a recorder that does not identify itself.
    CKymJU366Device other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    Plug("ju366:clock=manual");
    Recorder().FailNextRequests(1, 0);
    CKymJU366Device silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    EXPECT_FALSE(silent.GetUsb().IsOpen());

    // Simulated devices: tables without any request.
    Recorder().ClearRequestLog();
    CKymJU366Device turbine(-1, 54);
    EXPECT_EQ(54, turbine.GetModel());
    EXPECT_EQ(wxS("count"), turbine.GetAnalogChannel(0)->GetModeUnits());
    CKymJU566Device five(-1, 60);
    EXPECT_EQ(60, five.GetModel());
    EXPECT_EQ(wxS("Kymra Vesk 5 Pro"), five.GetDeviceName());
    EXPECT_EQ(wxS("PHR"), five.GetAnalogChannel(3)->GetName());
    int flowModes = 0;
    five.GetAnalogChannel(0)->GetModeCount(flowModes);
    EXPECT_EQ(2, flowModes);
    EXPECT_EQ(-1, CKymJU566Device(-1, 32).GetModel());
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
}

TEST_F(KymJU366DeviceTest, StatusTextAndDeviceReport)
{
    CKymJU366Device vesk(-1, 32);
    // A new device holds no pressure: no barometer line.
    wxString report;
    EXPECT_EQ(0, vesk.GetDeviceReport(report));
    EXPECT_EQ(wxS("Pump : V200<br>Pump Speed:720<br>Oxygen Sensor Status: 0 <br>"), report);

    CKymJU566Device five(-1, 60);
    wxString text = five.GetStatusHtml(wxS("X"));
    EXPECT_EQ(wxS("XPump Speed:720<br>Barometric Pressure:-1<br>Oxygen Sensor Status: 0 <br>CO2 sensor status: 0 <br>"),
              text);
    CKymJU566Device pro(-1, 33);
    EXPECT_TRUE(pro.GetStatusHtml(wxString()).StartsWith(wxS("Pump : V200<br>")));
    report.clear();
    EXPECT_EQ(0, pro.GetDeviceReport(report));
    EXPECT_EQ(wxS("Pump : V200\nPump Speed:720\nBarometric Pressure:-1\nOxygen Sensor Status: 0 \nCO2 sensor status: 0 \n"),
              report);
}

TEST_F(KymJU366DeviceTest, WarmupWaitsBoundedAndCancellable)
{
    Plug("ju566:clock=manual");
    CKymJU566Device pro(0);
    pro.SetSecondMilliseconds(0);
    ASSERT_EQ(33, pro.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0));

    // Warm at the first read: no window.
    EXPECT_TRUE(pro.WaitForWarmup());
    EXPECT_EQ(0, m_ui.m_windows);

    // Two reads of the first phase left after the first read, then two of
    // stabilisation (counter 3000, 6000: counts 60, 120), then warm.
    Recorder().SetWarmup(3, 2, 3000);
    EXPECT_TRUE(pro.WaitForWarmup());
    EXPECT_EQ(1, m_ui.m_windows);
    EXPECT_EQ(std::vector<int>({1, 2, 60, 120, 120}), m_ui.m_values);
    EXPECT_EQ(400, m_ui.m_ranges.at(0));
    EXPECT_TRUE(Contains(m_ui.m_texts, wxS("Warmup: Waiting For Gas Analyzer to Warmup...\n Code = 2")));
    EXPECT_TRUE(Contains(m_ui.m_texts, wxS("Extended Warmup: Waiting For Gas Analyzer to Stabilize...\n Code 0 Count = 60 out of 300")));
    EXPECT_FALSE(m_ui.m_open);

    // The first phase wraps from 390 to 0; the count shows whole beyond 300.
    m_ui = CGasUserInterface();
    Recorder().SetWarmup(400, 2, 16000);
    EXPECT_TRUE(pro.WaitForWarmup());
    ASSERT_GE(m_ui.m_values.size(), 394u);
    EXPECT_EQ(390, m_ui.m_values[389]);
    EXPECT_EQ(0, m_ui.m_values[390]);
    EXPECT_EQ(300, m_ui.m_values[399]);
    EXPECT_TRUE(Contains(m_ui.m_texts, wxS("Count = 320 out of 300")));

    // The abort button ends it; so do status reads that keep failing.
    m_ui = CGasUserInterface();
    m_ui.m_abort_after = 2;
    Recorder().SetWarmup(50, 0, 0);
    EXPECT_FALSE(pro.WaitForWarmup());
    EXPECT_EQ(2u, m_ui.m_values.size());
    EXPECT_FALSE(m_ui.m_open);
    EXPECT_TRUE(pro.GetLastFailure().Contains(wxS("aborted")));

    m_ui = CGasUserInterface();
    Recorder().SetWarmup(50, 0, 0);
    Recorder().FailNextRequests(1000, 9);
    EXPECT_FALSE(pro.WaitForWarmup());
    EXPECT_TRUE(pro.GetLastFailure().Contains(wxS("does not answer")));
    EXPECT_FALSE(m_ui.m_open);
    Recorder().FailNextRequests(0);

    // A sensor that never warms up is given up after the limit.
    m_ui = CGasUserInterface();
    Recorder().SetWarmup(100000, 0, 0);
    EXPECT_FALSE(pro.WaitForWarmup());
    EXPECT_EQ(static_cast<size_t>(CKymJU366Device::MAX_WARMUP_PASSES), m_ui.m_values.size());
    EXPECT_TRUE(pro.GetLastFailure().Contains(wxS("did not warm up")));

    // The calibration stops at a failed warm-up: -10, no calibration request.
    m_ui = CGasUserInterface();
    m_ui.m_abort_after = 1;
    Recorder().SetWarmup(10, 0, 0);
    Recorder().ClearRequestLog();
    EXPECT_EQ(-10, pro.CalibrateGasAnalyzer(16.0f, 4.0f));
    EXPECT_EQ(0u, CountRequests(Recorder().GetRequestLog(), {8, 418, 7, 8}));
    EXPECT_FALSE(Contains(m_ui.m_messages, wxS("Completed")));

    // The older recorder has no warm-up.
    CKymJU366Device vesk(-1, 32);
    EXPECT_TRUE(vesk.WaitForWarmup());
}

TEST_F(KymJU366DeviceTest, CalibrationCompletesOnlyWhenTheAnalyserSaysSo)
{
    Plug("ju366:clock=manual");
    CKymJU366Device vesk(0);
    vesk.SetSecondMilliseconds(0);
    ASSERT_EQ(32, vesk.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0));
    Recorder().SetCalibration(2, 0, 0);
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, vesk.CalibrateGasAnalyzer(16.0f, 4.0f));
    EXPECT_TRUE(Contains(m_ui.m_messages, wxS("Hardware Gas Analyzer Calibration Completed.")));
    const auto log = Recorder().GetRequestLog();
    // Pump on, settling (stable: two reads), room air at 20.9 %, its wait (two
    // busy reads and the one that ends it), pump off; the gas: pump off, ten
    // settling reads, 16 % as 320, its wait.
    ExpectRequests(log, {{6, 1, 0, 8},  {6, 1, 0, 8},  {8, 0, 11, 8}, {8, 0, 11, 8}, {8, 418, 7, 8},
                         {8, 0, 11, 8}, {8, 0, 11, 8}, {8, 0, 11, 8}, {6, 0, 0, 8},  {6, 0, 0, 8},
                         {8, 0, 11, 8}, {8, 0, 11, 8}, {8, 0, 11, 8}, {8, 0, 11, 8}, {8, 0, 11, 8},
                         {8, 0, 11, 8}, {8, 0, 11, 8}, {8, 0, 11, 8}, {8, 0, 11, 8}, {8, 0, 11, 8},
                         {8, 320, 6, 8}, {8, 0, 11, 8}, {8, 0, 11, 8}, {8, 0, 11, 8}});
    EXPECT_FALSE(Recorder().IsPumpOn());
    // Room air reads 20.9 %, the gas (which the simulated analyser then samples) 16 %.
    EXPECT_TRUE(Contains(m_ui.m_texts, wxS("Precal :  O2 = 20.9,  Time (sec) = 0")));
    EXPECT_TRUE(Contains(m_ui.m_texts, wxS("Precal : O2 = 16,  Time (sec) = 0")));
    EXPECT_TRUE(Contains(m_ui.m_texts, wxS("Calibrating :  O2 = 16,  Time (sec) = 0")));
    // Room-air progress: passes 1, 2, then 3, then on from there; the gas: 1..10, 0, then 1, 2, 3.
    EXPECT_EQ(std::vector<int>({1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 1, 2, 3}), m_ui.m_values);
    EXPECT_EQ(1000, m_ui.m_ranges.at(0));

    // The user declines: nothing is sent.
    m_ui = CGasUserInterface();
    m_ui.m_answer = false;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, vesk.CalibrateGasAnalyzer(16.0f, 4.0f));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());

    // Shift held: the reset is offered and sent on Yes.
    m_ui = CGasUserInterface();
    m_ui.m_shift = true;
    m_ui.m_answer = true;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, vesk.CalibrateGasAnalyzer(16.1f, 0.0f));
    EXPECT_TRUE(Recorder().GetRequestLog().at(0) == Req({8, 0, 10, 8}));
    EXPECT_EQ(1u, CountRequests(Recorder().GetRequestLog(), {8, 322, 6, 8}));
    EXPECT_EQ(wxS("Reset Hardware Cal?"), m_ui.m_questions.at(0));
}

TEST_F(KymJU366DeviceTest, CalibrationGasReachesTheAnalyserThroughTheModuleOnlyWithinItsRanges)
{
    Plug("ju366:clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    auto* vesk = dynamic_cast<CKymJU366Device*>(module.GetPrimaryDevice());
    ASSERT_NE(nullptr, vesk);
    vesk->SetSecondMilliseconds(0);
    Recorder().SetCalibration(2, 0, 0);

    // Values outside the sensors' ranges (O2 0 to 100 %, CO2 0 to 10 %): not a
    // request reaches the analyser, and the message names the wrong gas.
    const struct
    {
        float o2;
        float co2;
        const char* named;
    } refused[] = {
        {150.0f, 5.0f, "O2 of 150 %"}, {-1.0f, 5.0f, "O2 of -1 %"},   {16.0f, 12.5f, "CO2 of 12.5 %"},
        {16.0f, -0.5f, "CO2 of -0.5 %"}, {NAN, 5.0f, "O2"},          {16.0f, NAN, "CO2"},
    };
    for (const auto& c : refused)
    {
        m_ui = CGasUserInterface();
        Recorder().ClearRequestLog();
        EXPECT_EQ(CKymJU366Device::CALIBRATION_GAS_OUT_OF_RANGE, module.CalibrateGasAnalyzer(c.o2, c.co2)) << c.named;
        EXPECT_TRUE(Recorder().GetRequestLog().empty()) << c.named;
        EXPECT_TRUE(m_ui.m_questions.empty()) << c.named;
        EXPECT_TRUE(Contains(m_ui.m_messages, wxString::FromUTF8(c.named))) << c.named;
        EXPECT_TRUE(vesk->GetLastFailure().Contains(wxString::FromUTF8(c.named))) << c.named;
    }

    // At the edges of the ranges and within them the gas is sent: O2 % x 20 with index 6.
    const struct
    {
        float o2;
        float co2;
        uint16_t wire;
    } sent[] = {{12.0f, 5.0f, 240}, {20.9f, 0.0f, 418}, {100.0f, 10.0f, 2000}, {0.0f, 4.0f, 0}};
    for (const auto& c : sent)
    {
        m_ui = CGasUserInterface();
        Recorder().ClearRequestLog();
        EXPECT_EQ(0, module.CalibrateGasAnalyzer(c.o2, c.co2)) << c.o2;
        EXPECT_EQ(1u, CountRequests(Recorder().GetRequestLog(), {8, c.wire, 6, 8})) << c.o2;
    }

    // Without a device nothing is sent and 0 comes back.
    CAcquisitionModule none;
    EXPECT_EQ(0, none.CalibrateGasAnalyzer(150.0f, 5.0f));
}

TEST_F(KymJU366DeviceTest, CalibrationFailuresAreReportedNotCompleted)
{
    Plug("ju366:clock=manual");
    CKymJU366Device vesk(0);
    vesk.SetSecondMilliseconds(0);
    ASSERT_EQ(32, vesk.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0));
    const struct
    {
        const char* what;
        int busyReads;
        uint8_t o2Outcome;
        int failRequests;
        int abortAfter;
        int result;
        const char* reason;
    } cases[] = {
        {"bad calibration bit", 2, 0x80, 0, -1, 74, "bad calibration (code 80)"},
        {"never finishes", 1000000, 0, 0, -1, 74, "did not finish"},
        {"status reads fail", 2, 0, 1000, -1, 17, "does not answer"},
        {"abort button", 2, 0, 0, 3, 250, "aborted"},
    };
    for (const auto& c : cases)
    {
        m_ui = CGasUserInterface();
        m_ui.m_abort_after = c.abortAfter;
        Recorder().SetCalibration(c.busyReads, c.o2Outcome, 0);
        Recorder().FailNextRequests(c.failRequests, 8);
        EXPECT_EQ(c.result, vesk.CalibrateGasAnalyzer(16.0f, 4.0f)) << c.what;
        EXPECT_FALSE(Contains(m_ui.m_messages, wxS("Completed"))) << c.what;
        EXPECT_TRUE(Contains(m_ui.m_messages, wxS("Calibration Failed"))) << c.what;
        EXPECT_TRUE(vesk.GetLastFailure().Contains(c.reason)) << c.what << ": " << vesk.GetLastFailure();
        EXPECT_FALSE(m_ui.m_open) << c.what;
        EXPECT_LE(m_ui.m_values.size(), static_cast<size_t>(CKymJU366Device::MAX_CALIBRATION_PASSES + 12)) << c.what;
        EXPECT_FALSE(Recorder().IsPumpOn()) << c.what;
        Recorder().FailNextRequests(0);
        // The room-air step failed: no gas was asked for.
        EXPECT_TRUE(m_ui.m_questions.size() == 1) << c.what;
    }
    // The bad calibration stays visible in the status text.
    m_ui = CGasUserInterface();
    Recorder().SetCalibration(1, 0x80, 0);
    EXPECT_EQ(74, vesk.CalibrateGasAnalyzer(16.0f, 4.0f));
    EXPECT_TRUE(vesk.GetStatusHtml(wxString()).Contains(wxS("Warning: Oxygen sensor bad calibration !!!<br>")));
}

TEST_F(KymJU366DeviceTest, TwinCalibratesBothSensorsAndKeepsTheReadings)
{
    Plug("ju566:clock=manual");
    CKymJU566Device pro(0);
    pro.SetSecondMilliseconds(0);
    ASSERT_EQ(33, pro.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0));
    Recorder().SetCalibration(2, 0, 0);
    Recorder().ClearRequestLog();
    // The simulated analyser's sample line follows the steps: room air, then
    // (after "Connect the Calibration Gas") the gas, then the subject again.
    std::vector<std::pair<wxString, CSimulatedGasAnalyserRecorder::EGasLine>> lines;
    m_ui.m_on_begin = [&](const wxString& message) { lines.emplace_back(message, Recorder().GetGasLine()); };
    EXPECT_EQ(0, pro.CalibrateGasAnalyzer(16.0f, 4.5f));
    m_ui.m_on_begin = {};
    using Line = CSimulatedGasAnalyserRecorder::EGasLine;
    EXPECT_EQ(lines, (std::vector<std::pair<wxString, Line>>{{wxS("Sampling Room Air..."), Line::RoomAir},
                                                             {wxS("Sampling Calibration Gas..."),
                                                              Line::CalibrationGas}}));
    EXPECT_EQ(Recorder().GetGasLine(), Line::Subject);
    // The gas named is the cylinder's.
    float calO2 = 0.0f, calCO2 = 0.0f;
    Recorder().GetCalibrationGas(calO2, calCO2);
    EXPECT_FLOAT_EQ(calO2, 16.0f);
    EXPECT_FLOAT_EQ(calCO2, 4.5f);
    const auto log = Recorder().GetRequestLog();
    EXPECT_EQ(1u, CountRequests(log, {9, 0, 1, 8}));
    EXPECT_EQ(1u, CountRequests(log, {8, 418, 7, 8}));
    EXPECT_EQ(1u, CountRequests(log, {9, 450, 2, 8}));
    EXPECT_EQ(1u, CountRequests(log, {8, 320, 6, 8}));
    // No pump switching around the warm-up: the steps switch it themselves.
    EXPECT_TRUE(log.at(0) == Req({9, 0, 3, 8}));
    // Readings: room air 2 settling + 3 waiting, the gas 10 + 3.
    EXPECT_EQ(18u, pro.GetCO2Readings().size());
    EXPECT_EQ(18u, pro.GetO2Readings().size());
    EXPECT_FLOAT_EQ(0.04f, pro.GetCO2Readings().front());
    EXPECT_FLOAT_EQ(20.9f, pro.GetO2Readings().front());
    EXPECT_TRUE(Contains(m_ui.m_texts, wxS("Precal : Co2 = 0.04, O2 = 20.9,  Time (sec) = 0")));
    EXPECT_TRUE(Contains(m_ui.m_texts, wxS("Calibrating : Co2 = 0.04, O2 = 20.9,  Time (sec) = 0")));
    // On the gas its sensors read the gas.
    EXPECT_FLOAT_EQ(4.5f, pro.GetCO2Readings().back());
    EXPECT_FLOAT_EQ(16.0f, pro.GetO2Readings().back());
    EXPECT_TRUE(Contains(m_ui.m_texts, wxS("Co2 = 4.5, O2 = 16,")));
    EXPECT_TRUE(Contains(m_ui.m_messages, wxS("Hardware Gas Analyzer Calibration Completed.")));

    // A bad CO2 calibration fails the step.
    m_ui = CGasUserInterface();
    Recorder().SetCalibration(1, 0, 0x20);
    EXPECT_EQ(74, pro.CalibrateGasAnalyzer(16.0f, 4.5f));
    EXPECT_TRUE(pro.GetLastFailure().Contains(wxS("CO2 sensor reports a bad calibration (code 21)")))
        << pro.GetLastFailure();
}

TEST_F(KymJU366DeviceTest, SetupSweepsAndStop)
{
    Plug("ju366:clock=manual");
    CKymJU366Device vesk(0);
    Configure(vesk, 100, 1, false, false);
    ASSERT_EQ(10, vesk.GetOversampling());
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, vesk.PreStartSetup(nullptr));
    // One channel at 100 per second, ten sub-frames each: 1000, divisor 200.
    ExpectRequests(Recorder().GetRequestLog(),
                   {{2, 1, 0, 8}, {2, 0, 1, 8}, {3, 199, vesk.GetStartOutputs(), 8}, {7, 100, 0, 8}, {5, 0, 199, 8}});
    EXPECT_EQ(2000, vesk.GetBytesPerSecond());
    EXPECT_EQ(1, vesk.GetBuiltInChannelCount());
    EXPECT_TRUE(Recorder().IsSampling());
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, vesk.StopSweep());
    EXPECT_FALSE(Recorder().IsSampling());
    EXPECT_EQ(0, vesk.RestartSweep(0));
    EXPECT_TRUE(Recorder().IsSampling());
    EXPECT_EQ(1, vesk.StopOutputs());
    ExpectRequests(Recorder().GetRequestLog(),
                   {{4, 0x7FFF, 0, 8}, {2, 1, 0, 8}, {2, 0, 1, 8}, {5, 0, 199, 8}, {4, 0x7FFF, 0, 8}});

    Recorder().FailNextRequests(1, 4);
    EXPECT_EQ(9, vesk.Stop());
    EXPECT_TRUE(vesk.GetUsb().IsOpen());
    EXPECT_EQ(0, vesk.Stop());
    EXPECT_FALSE(vesk.GetUsb().IsOpen());
    EXPECT_EQ(8, vesk.SetDigitalOutputs(1));
    EXPECT_EQ(0, vesk.StopOutputs());

    // The pump requests.
    ASSERT_EQ(32, vesk.GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0));
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, vesk.SetPumpState(1));
    EXPECT_EQ(0, vesk.SetPumpState(2));
    EXPECT_EQ(150, vesk.SetPumpSpeed(150, 0));
    EXPECT_EQ(150, vesk.SetPumpSpeed(0, 0));
    ExpectRequests(Recorder().GetRequestLog(), {{6, 1, 0, 8}, {6, 0, 0, 8}, {7, 150, 0, 8}, {7, 0, 0, 8}});
    EXPECT_EQ(150, vesk.GetPumpSpeed());
}

TEST_F(KymJU366DeviceTest, RecordingThroughDiscoveryMatchesTheSentWords)
{
    Plug("ju366:clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(1, module.GetDeviceCount());
    ASSERT_EQ(32, module.GetPrimaryModel());
    CAcquisitionSettings settings;
    ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings));
    // The highest rate: one sub-frame per sample, each value one word.
    settings.SetSpeed(1000);
    ASSERT_EQ(7u, settings.m_ain_settings.size());
    for (size_t i = 0; i < 7; ++i)
        settings.m_ain_settings[i].SetModeIndex(i == 1 || i == 2 ? 1 : 0); // O2 and CO2 unfiltered
    settings.UpdateChannelMasks(false);
    ASSERT_EQ(0, module.DeviceSetup(settings, 10));
    int pressure = 0;
    ASSERT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0));
    auto& recorder = Recorder();
    ASSERT_TRUE(recorder.IsStreaming());
    EXPECT_DOUBLE_EQ(1000.0, recorder.GetSubFrameRate());
    EXPECT_EQ(0x7Fu, recorder.GetChannelMask());

    constexpr int channels = 7;
    constexpr int samples = 1500;
    std::vector<float> all;
    ASSERT_NO_FATAL_FAILURE(ReadThroughModule(module, channels, samples, all, 7000));
    EXPECT_EQ(0, module.Stop());

    // Each value: the signed word through the channel's calibration.
    const double scale[] = {20.0 / 13106.0, 5.0 / 100.0, 1.0 / 1000.0, 1.0, 1.0, 75.006157 / 100.0, 1.0 / 100.0};
    bool negativeFlow = false;
    for (int s = 0; s < samples; ++s)
        for (int c = 0; c < channels; ++c)
        {
            if (c == 4)
                continue; // the probe's temperature table is the converter's, not this recorder's
            const std::vector<uint8_t> bytes = recorder.GetSubFrame(static_cast<uint64_t>(s));
            ASSERT_EQ(14u, bytes.size());
            const double word = static_cast<int16_t>(bytes[2 * c] | (bytes[2 * c + 1] << 8));
            negativeFlow = negativeFlow || (c == 0 && word < 0);
            ASSERT_NEAR(word * scale[c], all[static_cast<size_t>(s * channels + c)], 2e-3) << s << " " << c;
        }
    EXPECT_TRUE(negativeFlow);
    // 1013 hPa reads about 759.8 mmHg. Before the mouthpiece goes on the sensor
    // reads room air: 20.93 % O2 in codes of 0.05 % (418 or 419), dithered so
    // that the mean comes to it, and 0.04 % CO2.
    EXPECT_NEAR(759.81, all[5], 0.01);
    double o2 = 0.0;
    double co2 = 0.0;
    for (int s = 0; s < samples; ++s)
    {
        const float v = all[static_cast<size_t>(s * channels + 1)];
        ASSERT_TRUE(std::fabs(v - 20.90f) < 1e-4f || std::fabs(v - 20.95f) < 1e-4f) << s << " " << v;
        o2 += v;
        co2 += all[static_cast<size_t>(s * channels + 2)];
    }
    EXPECT_NEAR(20.93, o2 / samples, 0.005);
    EXPECT_NEAR(0.04, co2 / samples, 0.0005);
}

// An analyser that refuses its start request, or the channels or the rate set
// before it (the request fails at the transport), must not seem to record: the
// module's start fails with the sending error and nothing streams, for both
// analysers. The same holds for the restart of a sweep, which sends the
// channels and the start again (but not the rate).
TEST_F(KymJU366DeviceTest, RefusedStartRequestFailsTheStart)
{
    for (const char* family : {"ju366:clock=manual", "ju566:clock=manual"})
    for (const int refused : {int(CKymJU366Device::REQ_START), int(CKymJU366Device::REQ_CHANNELS),
                              int(CKymJU366Device::REQ_DIVISOR)})
    {
        SCOPED_TRACE(refused);
        Plug(family);
        CAcquisitionModule module;
        ASSERT_EQ(0, module.FindDevices(0)) << family;
        ASSERT_EQ(1, module.GetDeviceCount()) << family;
        CAcquisitionSettings settings;
        ASSERT_EQ(0, module.GetDeviceAcquisitionSettings(settings)) << family;
        settings.SetSpeed(1000);
        for (size_t i = 0; i < settings.m_ain_settings.size(); ++i)
            settings.m_ain_settings[i].SetModeIndex(i == 1 || i == 2 ? 1 : 0);
        settings.UpdateChannelMasks(false);
        ASSERT_EQ(0, module.DeviceSetup(settings, 10)) << family;
        Recorder().FailNextRequests(1, refused);
        int pressure = 0;
        EXPECT_EQ(vgf::ERR_SENDING_COMMAND, module.StartAcquisition(0, nullptr, pressure, 0)) << family;
        EXPECT_FALSE(Recorder().IsSampling()) << family;
        EXPECT_FALSE(Recorder().IsStreaming()) << family;
        // As the data module does after a failed start; the next start, answered, runs.
        module.Stop();
        EXPECT_EQ(0, module.StartAcquisition(0, nullptr, pressure, 0)) << family;
        EXPECT_TRUE(Recorder().IsSampling()) << family;

        // The restart after a stopped sweep.
        const bool restartSends = refused != int(CKymJU366Device::REQ_DIVISOR);
        ASSERT_EQ(0, module.StopSweep()) << family;
        ASSERT_FALSE(Recorder().IsSampling()) << family;
        Recorder().FailNextRequests(1, refused);
        EXPECT_EQ(restartSends ? vgf::ERR_SENDING_COMMAND : 0, module.RestartSweep(0xFFFF)) << family;
        EXPECT_EQ(!restartSends, Recorder().IsSampling()) << family;
        Recorder().FailNextRequests(0);
        ASSERT_EQ(0, module.StopSweep()) << family;
        EXPECT_EQ(0, module.RestartSweep(0xFFFF)) << family;
        EXPECT_TRUE(Recorder().IsSampling()) << family;
        EXPECT_EQ(0, module.Stop()) << family;
    }
}

TEST_F(KymJU366DeviceTest, ReadsWithoutRateOrAfterTheRunFlagClears)
{
    Plug("ju366:clock=manual");
    CKymJU366Device vesk(0);
    Configure(vesk, 1000, 1, false, false);
    StartRecording(vesk);
    Deliver(vesk, 100000, 200);
    std::atomic<bool> run{true};
    std::vector<float> values(500, -99.0f);
    int frames = 100;
    ASSERT_EQ(0, vesk.ReadData(values.data(), 500, frames, nullptr, &run));
    ASSERT_EQ(100, frames);
    // Cleared run flag and nothing new: nothing delivered, and the reason.
    run = false;
    std::fill(values.begin(), values.end(), -99.0f);
    frames = 20;
    EXPECT_EQ(-3, vesk.ReadData(values.data(), 500, frames, nullptr, &run));
    EXPECT_EQ(0, frames);
    EXPECT_FLOAT_EQ(-99.0f, values[0]);
    // A capacity below one sample's values: nothing read, a clear result.
    Deliver(vesk, 10000, 20);
    frames = 5;
    EXPECT_EQ(19, vesk.ReadData(values.data(), 0, frames, nullptr, &run));
    EXPECT_EQ(0, frames);
    EXPECT_EQ(0, vesk.Stop());
}

TEST_F(KymJU366DeviceTest, SimulatedDevicesOfTheModuleHaveTheirTables)
{
    // The module's simulated devices of the flow recorder and both gas analysers.
    CAcquisitionModule simulated;
    wxString playback;
    ASSERT_EQ(0, simulated.CreateDummyDevice({23, 54, 60}, playback));
    ASSERT_EQ(3, simulated.GetDeviceCount());
    EXPECT_EQ(wxS("JZ-366"), simulated.GetFoundDevice(0)->GetDeviceName());
    EXPECT_EQ(wxS("Kymra Vesk"), simulated.GetFoundDevice(1)->GetDeviceName());
    EXPECT_EQ(wxS("Kymra Vesk 5 Pro"), simulated.GetFoundDevice(2)->GetDeviceName());
    EXPECT_EQ(4u, simulated.GetFoundDevice(0)->GetAnalogChannels().size());
    EXPECT_EQ(7u, simulated.GetFoundDevice(2)->GetAnalogChannels().size());
    for (int model : {23, 32, 54, 59, 33, 60})
    {
        ASSERT_NE(nullptr, CAcquisitionModule::LookUpModel(model)) << model;
        EXPECT_TRUE(CAcquisitionModule::IsDriverAvailable(CAcquisitionModule::LookUpModel(model)->driver)) << model;
    }
}

}  // namespace KymJU366DeviceTestFile
