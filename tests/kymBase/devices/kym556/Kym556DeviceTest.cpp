// The 556 and 553 drivers against their simulated recorders: the pure rules
// (front-end codes, firmware numbers, barometer arithmetic, self-test lines),
// identification with its golden request sequence, the calibration block, the
// channel tables of every model, a recording through discovery checked
// against the words the recorder sent, stop and sweeps, the sync probe.
#include "acquisition/AcquisitionModule.h"
#include "devices/kym556/Kym553Device.h"
#include "devices/kym556/Kym556Device.h"
#include "devices/ostra/OstraDev.h"
#include "devices/ostra/OstraHelper.h"
#include "platform/usb/SimulatedKym55xRecorder.h"

#include "support/PulseTrainSettings.h"
#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Kym556DeviceTestFile
{

namespace {

class Kym55xDeviceTest : public CRecorderDriverTest
{
protected:
    CSimulatedKym55xRecorder& Recorder() { return RecorderAt<CSimulatedKym55xRecorder>(0); }
};

void Put16(std::array<uint8_t, 64>& block, size_t at, uint16_t word)
{
    block[at] = static_cast<uint8_t>(word & 0xFF);
    block[at + 1] = static_cast<uint8_t>(word >> 8);
}

} // namespace

TEST(Kym55xRulesTest, FrontEndCodesFirmwareNumbersAndSerials)
{
    const struct
    {
        unsigned divider;
        uint8_t code;
    } codes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {10, 3}, {11, 4}, {20, 4}, {21, 5}, {40, 5},
                 {41, 6}, {200, 6}};
    for (const auto& c : codes)
        EXPECT_EQ(c.code, CKym55xDevice::FrontEndCode(c.divider)) << c.divider;

    const struct
    {
        const char* serial;
        int firmware;
    } serials[] = {{"2021B55N123F12", 12}, {"2021B55N123Fab", 0}, {"2021F3B55N1F9", 9}, {"17abc", 17},
                   {"", 0},                {"F99999999999999", 2147483647}}; // saturates, never wraps
    for (const auto& s : serials)
        EXPECT_EQ(s.firmware, CKym55xDevice::FirmwareFromSerial(wxString::FromUTF8(s.serial))) << s.serial;

    // 15 characters from byte 2, every other byte; a zero ends the text.
    uint8_t block[64] = {};
    const char* text = "ABCDEFGHIJKLMNOPQ";
    for (size_t i = 0; i < 17; ++i)
        block[2 + 2 * i] = static_cast<uint8_t>(text[i]);
    EXPECT_EQ(wxS("ABCDEFGHIJKLMNO"), CKym55xDevice::SerialFromIdentity(block, 64));
    block[8] = 0;
    EXPECT_EQ(wxS("ABC"), CKym55xDevice::SerialFromIdentity(block, 64));
    // Bytes a recorder should never send: a control character or the ':' of a
    // name:serial text becomes '_', a byte above 127 is its Latin-1 character.
    block[2] = 0x07;
    block[4] = ':';
    block[6] = 0xFE;
    EXPECT_EQ(wxString::FromUTF8("__\xC3\xBE"), CKym55xDevice::SerialFromIdentity(block, 64));
}

TEST(Kym55xRulesTest, BarometerKindsAndCoefficients)
{
    // Coefficients: high byte first, signed; scaled by 1/8, 2^-13, 2^-14, 2^-24.
    const uint8_t coefficientReply[16] = {0xAA, 0x00, 0x10, 0x20, 0x00, 0xFF, 0xFE, 0x40, 0x00};
    const auto c = CKym55xDevice::BarometerCoefficients(coefficientReply);
    EXPECT_DOUBLE_EQ(16 * 0.125, c[0]);
    EXPECT_DOUBLE_EQ(8192.0 / 8192.0, c[1]);
    EXPECT_DOUBLE_EQ(-2.0 / 16384.0, c[2]);
    EXPECT_DOUBLE_EQ(16384.0 / 16777216.0, c[3]);

    int mmHg = -1;
    double p = 0, t = 0;
    // Kind 0: P = 51697 / 64, T = 1600 / 64 = 25.
    const uint8_t kind0[8] = {0xC9, 0xF1, 0x06, 0x40, 0, 0, 0, 0};
    ASSERT_TRUE(CKym55xDevice::BarometerReading(kind0, c, mmHg, p, t));
    const double P = 51697.0 / 64.0, T = 25.0;
    const double kPa = (2.0 + (1.0 + 16384.0 / 16777216.0 * T) * P - 2.0 / 16384.0 * T) * 65.0 / 1023.0 + 50.0;
    EXPECT_EQ(static_cast<int>(kPa * 7.50061683), mmHg);
    EXPECT_DOUBLE_EQ(P, p);
    EXPECT_DOUBLE_EQ(T, t);
    // Kinds 1 and 2: 0x62F340 x 0.0625 = 405300, x 0.25 / 1000 = 101.325 kPa;
    // x 7.50061561303 = 759.99988, so 759 mmHg.
    for (uint8_t kind : {1, 2})
    {
        const uint8_t reply[8] = {0x62, 0xF3, 0x40, 0, 0, 0, 0, kind};
        ASSERT_TRUE(CKym55xDevice::BarometerReading(reply, c, mmHg, p, t));
        EXPECT_EQ(759, mmHg);
        EXPECT_DOUBLE_EQ(405300.0, p);
    }
    const uint8_t kind3[8] = {0x62, 0xF3, 0x40, 0, 0, 0, 0, 3};
    mmHg = 123;
    EXPECT_FALSE(CKym55xDevice::BarometerReading(kind3, c, mmHg, p, t));
    EXPECT_EQ(123, mmHg);
}

TEST(Kym55xRulesTest, SelfTestLines)
{
    const uint8_t spi2[8] = {0, 0, 0, 0, 0, 0, 0, 5};
    EXPECT_EQ(wxS("Digital Input, Output Test PASSED\n Sync Test PASSED\n Barometric Pressure Sensor Test PASSED\n "
                  "Polar Port Test PASSED\n UART1 Test PASSED\n UART2 Test PASSED\n SPI1 Test PASSED\n "
                  "SPI2 Test FAILED: Error: 5\n"),
              CKym55xDevice::SelfTestLines(spi2));
    const uint8_t all[8] = {0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0xAB};
    EXPECT_EQ(wxS("Digital Input, Output Test FAILED:  Error: 1\nSync Test FAILED: Error: 2\n"
                  "Barometric Pressure Sensor Test FAILED: Error: 3\nPolar Port Test FAILED: Error: 4\n"
                  "UART1 Test FAILED: Error: 5\nUART2 Test FAILED: Error: 6\nSPI Test FAILED: Error: 7\n"
                  "SPI2 Test FAILED: Error: ab\n"),
              CKym55xDevice::SelfTestLines(all));
}

TEST(Kym55xTablesTest, SimulatedModelsBuildTheirTables)
{
    CKym556Device mu(-1, 22);
    EXPECT_EQ(22, mu.GetModel());
    EXPECT_EQ(wxS("QV-MU"), mu.GetDeviceName());
    ASSERT_EQ(10u, mu.GetAnalogChannels().size());
    ASSERT_EQ(4u, mu.GetOutputChannels().size());
    EXPECT_EQ(1u, mu.GetDigitalInputChannels().size());
    const int modeCounts556[] = {3, 1, 1, 1, 4, 4, 1, 5, 1, 1};
    for (size_t i = 0; i < 10; ++i)
    {
        int n = 0;
        mu.GetAnalogChannels()[i].GetModeCount(n);
        EXPECT_EQ(modeCounts556[i], n) << i;
    }
    EXPECT_EQ(wxS("DO2"), mu.GetAnalogChannels()[6].GetName());
    EXPECT_EQ(wxS("EM1"), mu.GetAnalogChannels()[8].GetName());
    // Channel 8: the last two modes read raw counts (1 at 1, 0 at 0).
    CAnalogInChannel& temperature = mu.GetAnalogChannels()[7];
    ASSERT_EQ(0, temperature.SetMode(3));
    EXPECT_FLOAT_EQ(1234.0f, temperature.RawToUnits(1234));
    ASSERT_EQ(0, temperature.SetMode(4));
    EXPECT_FLOAT_EQ(77.0f, temperature.RawToUnits(77));
    int code = -1;
    ASSERT_EQ(0, temperature.SetMode(2));
    temperature.GetModeHardwareCode(code);
    EXPECT_EQ(4, code);
    EXPECT_EQ(100, temperature.GetModeConverterType());
    // Pressure: 760 mmHg at 13895, 860 at 19283 (default calibration).
    EXPECT_NEAR(810.0, mu.GetAnalogChannels()[1].RawToUnits((13895 + 19283) / 2), 0.01);
    // BNC: -10 V at 0, +10 V at 65535.
    EXPECT_NEAR(-10.0, mu.GetAnalogChannels()[2].RawToUnits(0), 1e-4);
    EXPECT_NEAR(10.0, mu.GetAnalogChannels()[2].RawToUnits(65535), 1e-4);
    EXPECT_EQ(wxS("S1"), mu.GetOutputChannels()[0].GetName());
    EXPECT_EQ(wxS("HVS"), mu.GetOutputChannels()[2].GetName());
    EXPECT_EQ(wxS("Dout"), mu.GetOutputChannels()[3].GetName());
    EXPECT_FLOAT_EQ(20.0f, mu.GetOutputChannels()[2].GetOutputCapabilities().maxAmplitude);
    EXPECT_EQ(0x72700u, mu.GetOutputChannels()[2].GetOutputCapabilities().flags);
    EXPECT_EQ(0xEE1F, mu.GetOutputChannels()[0].GetOutputCapabilities().offeredModes);
    EXPECT_EQ(0xFE1F, mu.GetOutputChannels()[1].GetOutputCapabilities().offeredModes);
    EXPECT_EQ(256, mu.GetOutputChannels()[3].GetOutputCapabilities().segmentMemory);
    EXPECT_FLOAT_EQ(100000.0f, mu.GetMaxRate());
    EXPECT_EQ(10, mu.GetRestartIndex());

    const struct
    {
        int model;
        const char* name;
        float hvsMax;
        float hvsStep;
        uint32_t hvsFlags;
    } models553[] = {{28, "QV-SU-171", 1.0f, 0.0025f, 0x72700},
                     {205, "Stenvar 171", 1.0f, 0.0025f, 0x72700},
                     {58, "QV-SU-89", 20.0f, 0.0025f, 0x70300}};
    for (const auto& m : models553)
    {
        CKym553Device su(-1, m.model);
        EXPECT_EQ(m.model, su.GetModel());
        EXPECT_EQ(wxString::FromUTF8(m.name), su.GetDeviceName());
        ASSERT_EQ(4u, su.GetOutputChannels().size());
        const DacOutputCapabilities& hvs = su.GetOutputChannels()[2].GetOutputCapabilities();
        EXPECT_FLOAT_EQ(m.hvsMax, hvs.maxAmplitude) << m.model;
        EXPECT_FLOAT_EQ(m.hvsStep, hvs.amplitudeResolution) << m.model;
        EXPECT_EQ(m.hvsFlags, hvs.flags) << m.model;
        const int modeCounts553[] = {3, 3, 3, 3, 4, 4, 4, 4, 1, 1};
        for (size_t i = 0; i < 10; ++i)
        {
            int n = 0;
            su.GetAnalogChannels()[i].GetModeCount(n);
            EXPECT_EQ(modeCounts553[i], n) << i;
        }
    }
    // A model outside the family builds nothing.
    CKym553Device none(-1, 22);
    EXPECT_EQ(-1, none.GetModel());
    EXPECT_TRUE(none.GetAnalogChannels().empty());
}

TEST_F(Kym55xDeviceTest, The556IdentifiesReadsItsCalibrationAndBarometer)
{
    Plug("kym556:serial=2021B55N123F12,clock=manual");
    CKym556Device device(0);
    ASSERT_EQ(22, device.GetModel());
    EXPECT_EQ(wxS("2021B55N123F12"), device.GetSerial());
    EXPECT_EQ(12, device.GetFirmwareVersion());
    EXPECT_EQ(wxS("QV-MU"), device.GetDeviceName());
    EXPECT_EQ(wxS("<b>QV-MU-556 </b><br>Serial Number: 2021B55N123F12<br>"), device.GetDescription());
    EXPECT_FALSE(device.GetUsb().IsOpen());
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {0, 0x0BF0, 0, 64},
                                                   {11, 0, 0, 16},
                                                   {10, 0, 0, 8},
                                                   {17, 9, 0, 8},
                                                   {101, 0, 0, 8},
                                                   {18, 0, 0, 64},
                                                   {8, 0x0800, 0x0F87, 8}, // divider 1, Spirometer code 0
                                               });
    // The recorder's calibration: pairs 0 to 6 taken whole, entry 7 within limits.
    EXPECT_EQ(2000, device.GetCalX1(0));
    EXPECT_EQ(60000, device.GetCalX2(0));
    EXPECT_EQ(2006, device.GetCalX1(6));
    EXPECT_EQ(50000, device.GetCalX1(7));
    EXPECT_EQ(39000, device.GetCalX2(7));
    EXPECT_FLOAT_EQ(760.0f, device.GetCalY1(1)); // y values never come from the recorder
    EXPECT_EQ(0x8010, device.GetStimCalZero(0));
    EXPECT_EQ(0xBFE0, device.GetStimCalSpan(1));
    EXPECT_DOUBLE_EQ((0xC020 - 0x8010) / 16384.0, device.GetDacGain(0));
    EXPECT_DOUBLE_EQ(0x8010 - (0xC020 - 0x8010) / 16384.0 * 32768.0, device.GetDacOffset(0));
    // Pressure channel built from the recorder's entry 1 (x 2001 -> 760, 59999 -> 860).
    EXPECT_NEAR(760.0, device.GetAnalogChannels()[1].RawToUnits(2001), 1e-3);
    // Barometer kind 0 with c1 = 1: P = 51697 / 64.
    const double kPa = 51697.0 / 64.0 * 65.0 / 1023.0 + 50.0;
    bool valid = false;
    EXPECT_EQ(static_cast<int>(kPa * 7.50061683), device.GetBarometricPressure(valid));
    EXPECT_TRUE(valid);
    // Firmware 12: the full waveform length.
    EXPECT_EQ(2240, device.GetOutputChannels()[0].GetOutputCapabilities().segmentMemory);

    // Old firmware: 400 points on the first three outputs; kind-3 barometer leaves the value.
    Plug("kym556:serial=2021B55N123Fxy,clock=manual");
    Recorder().SetBarometerReply({1, 2, 3, 0, 0, 0, 0, 3});
    CKym556Device old(0);
    EXPECT_EQ(0, old.GetFirmwareVersion());
    for (size_t o = 0; o < 3; ++o)
        EXPECT_EQ(400, old.GetOutputChannels()[o].GetOutputCapabilities().segmentMemory);
    EXPECT_EQ(256, old.GetOutputChannels()[3].GetOutputCapabilities().segmentMemory);
    EXPECT_EQ(-1, old.GetRawBarometricPressure());
}

TEST_F(Kym55xDeviceTest, CalibrationBlockRules)
{
    Plug("kym556:clock=manual");
    std::array<uint8_t, 64> block{};
    block[0] = 'Y';
    Put16(block, 15, 900); // entry 0: x1 below 1001 stays, x2 taken
    Put16(block, 17, 5000);
    Put16(block, 19, 3000); // entry 1: exactly 1000 apart, nothing taken
    Put16(block, 21, 4000);
    Put16(block, 43, 50000); // entry 7: 3000 apart, falls back
    Put16(block, 45, 47000);
    Put16(block, 48, 0x8000);
    Put16(block, 50, 0xC000);
    Put16(block, 52, 0x8000);
    Put16(block, 54, 0xC000);
    Recorder().SetCalibrationBlock(block);
    CKym556Device device(0);
    EXPECT_EQ(32768, device.GetCalX1(0));
    EXPECT_EQ(5000, device.GetCalX2(0));
    EXPECT_EQ(13895, device.GetCalX1(1));
    EXPECT_EQ(19283, device.GetCalX2(1));
    EXPECT_EQ(47889, device.GetCalX1(7));
    EXPECT_EQ(40385, device.GetCalX2(7));
    EXPECT_DOUBLE_EQ(1.0, device.GetDacGain(0));
    EXPECT_DOUBLE_EQ(0.0, device.GetDacOffset(1));

    // Without the marker the defaults stay.
    block[0] = 'N';
    Recorder().SetCalibrationBlock(block);
    CKym556Device unmarked(0);
    EXPECT_EQ(32768, unmarked.GetCalX1(0));
    EXPECT_EQ(58982, unmarked.GetCalX2(0));
    EXPECT_EQ(0x8000, unmarked.GetStimCalZero(0));
}

TEST_F(Kym55xDeviceTest, The553IdentifiesAndRefusesOtherRecorders)
{
    Plug("kym553:serial=2021B55N7F5,clock=manual");
    CKym553Device device(0);
    ASSERT_EQ(28, device.GetModel());
    EXPECT_EQ(wxS("QV-SU-171"), device.GetDeviceName());
    EXPECT_EQ(wxS("<b>QV-SU-171</b><br>Serial Number : 2021B55N7F5<br>"), device.GetDescription());
    ExpectRequests(Recorder().GetRequestLog(), {
                                                   {0, 0x0BF0, 0, 64},
                                                   {11, 0, 0, 16},
                                                   {17, 9, 0, 8},
                                                   {101, 0, 0, 8},
                                                   {18, 0, 0, 64},
                                                   {8, 0x0800, 0x0F87, 8},
                                               });
    // All eight pairs from the block (entry 7 at 43 / 45 as well).
    EXPECT_EQ(2003, device.GetCalX1(3));
    EXPECT_EQ(50000, device.GetCalX1(7));
    EXPECT_EQ(39000, device.GetCalX2(7));
    EXPECT_FLOAT_EQ(-10.0f, device.GetCalY1(7));
    for (size_t o = 0; o < 3; ++o)
        EXPECT_EQ(200, device.GetOutputChannels()[o].GetOutputCapabilities().segmentMemory);

    // Another family at the index: 7, "None"; a 556 is not a 553 either.
    Plug("qv366j:clock=manual");
    CKym553Device other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    Plug("kym556:clock=manual");
    CKym553Device mu(0);
    EXPECT_EQ(-1, mu.GetModel());
    // An unreadable identity: 13, the tables built all the same, the transport closed.
    Plug("kym553:clock=manual");
    Recorder().FailNextRequests(1, 0);
    CKym553Device silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    EXPECT_EQ(10u, silent.GetAnalogChannels().size());
    EXPECT_FALSE(silent.GetUsb().IsOpen());
}

TEST_F(Kym55xDeviceTest, ModulesOnThePortsAreFoundAndNamed)
{
    Plug("kym553:clock=manual");
    Recorder().SetModuleCodes({105, 0, 0, 0, 123, 0, 0, 0});
    CKym553Device device(0);
    ASSERT_EQ(2u, device.GetModules().size());
    EXPECT_EQ(0, device.GetModules()[0]->GetPort());
    EXPECT_EQ(2, device.GetModules()[1]->GetPort());
    EXPECT_EQ(1, device.GetGasKind());
    EXPECT_TRUE(device.GetPpgFlag());
    EXPECT_EQ(wxS("QV-SU-171 & Gas-105 & PPG"), device.GetDeviceName());
    EXPECT_NE(wxNOT_FOUND, device.GetDescription().Find(wxS("<li>Port 3: PPG</li>")));
    // The plain module records have no pump: no speed, no answer.
    EXPECT_EQ(-1, device.GetPumpSpeed());
    EXPECT_EQ(-1, device.SetPumpSpeed(10.0, 1));
    wxString report;
    EXPECT_EQ(0, device.GetDeviceReport(report));
    EXPECT_NE(wxNOT_FOUND, report.Find(wxS("Channel 1, Y1 = -10, Y2 = 10, X1 = 2000, X2 = 60000\n")));
    EXPECT_NE(wxNOT_FOUND, report.Find(wxS("Channel 10, Y1 = 0, Y2 = 0, X1 = 0, X2 = 0\n")));
    EXPECT_NE(wxNOT_FOUND, report.Find(wxS("Port 3: PPG (type 123)\n")));
}

TEST_F(Kym55xDeviceTest, RecordsThroughDiscoveryEndToEnd)
{
    Plug("kym556:serial=2021B55N123F12,clock=manual");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(1, module.GetDeviceCount());
    auto* device = dynamic_cast<CKym556Device*>(module.GetPrimaryDevice());
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(22, module.GetPrimaryModel());

    // Input 1 in its "ADC" mode (raw counts), output S1 and the digital input,
    // 1000 samples/s: both floors at 1000, so one sub-frame per sample.
    Configure(*device, 1000, 2, true, true);
    ASSERT_EQ(1, device->GetOversampling());
    // S1 starts with the sampling (the start word's bit 0): ten pulses of 2 V,
    // 5 ms wide at 20 Hz, so that its words change.
    SetPulseTrain(device->GetOutputChannels()[0].GetSettings(), CDacChannelSettings::MODE_TRAIN, 2.0f, 0.005f, 20.0f,
                  10);
    std::vector<float> all;
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device->PreStartSetup(nullptr));
        EXPECT_EQ(200, device->GetRateDivider());
        EXPECT_EQ(1, Recorder().GetChannelGroup(0));
        EXPECT_EQ(1, Recorder().GetChannelGroup(16));
        EXPECT_EQ(1, Recorder().GetChannelGroup(32));
        EXPECT_EQ(200, Recorder().GetDivider()); // sent as 199
        ASSERT_EQ(0, device->StartDevice(0));
        std::atomic<bool> run{true};
        std::vector<float> values(300);
        ASSERT_TRUE(WaitUntil([&] {
            int frames = 100;
            const int result = device->ReadData(values.data(), 300, frames, nullptr, &run);
            EXPECT_TRUE(result == 0 || result == -3) << result;
            all.insert(all.end(), values.begin(), values.begin() + 3 * frames);
            return all.size() >= 3 * 200;
        }));
    }
    // Independently from the recorder's words (the start request began the
    // stream afresh, so sample s is sub-frame s): the raw count, the output in
    // volts (7.5 V at span 0xC020, 0 at zero 0x8010) and the digital low byte.
    for (size_t s = 0; s < 200; ++s)
    {
        const std::vector<uint8_t> sub = Recorder().GetSubFrame(s);
        ASSERT_EQ(6u, sub.size());
        const int raw = sub[0] | (sub[1] << 8);
        const int out = sub[2] | (sub[3] << 8);
        ASSERT_NEAR(raw, all[3 * s], 1e-2) << s;
        ASSERT_NEAR(7.5 * (out - 0x8010) / (0xC020 - 0x8010), all[3 * s + 1], 1e-3) << s;
        ASSERT_EQ(static_cast<float>(sub[4]), all[3 * s + 2]) << s;
    }
    // By hand: the pulses start one 50 us tick after the start (a delay of 0
    // is sent as one tick), so samples 1 to 5 of each 50 show 2 V: code
    // 1.0009765625 x (17 x 65535 / 30 + 16) = 37156, 7.5 x 4372 / 16400 V.
    EXPECT_NEAR(7.5 * 4372 / 16400, all[3 * 3 + 1], 1e-3);
    EXPECT_NEAR(7.5 * 4372 / 16400, all[3 * 55 + 1], 1e-3);
    EXPECT_NEAR(0.0, all[3 * 6 + 1], 1e-3);

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->StopSweep());
    EXPECT_EQ(0, device->RestartSweep(0));
    EXPECT_EQ(0, device->Stop());
    // The restart repeats the last enable request's value as its index (the
    // digital-input group, 1), with the value nobody sets (0).
    ExpectRequests(Recorder().GetRequestLog(),
                   {{4, 0x7FFF, 0, 8}, {2, 0, 1, 8}, {4, 0x7FFF, 0, 8}, {15, 0x8010, 0x300, 8}, {15, 0x7FF0, 0x301, 8}});
    EXPECT_FALSE(Recorder().IsStreaming());
    EXPECT_FALSE(device->GetUsb().IsOpen());
}

TEST_F(Kym55xDeviceTest, RateZeroIsRefusedAndSyncProbe)
{
    Plug("kym553:clock=manual");
    CKym553Device device(0);
    Configure(device, 1000, 0, false, false);
    // The hardware rate 0 has no divider: refused before any sampling request.
    device.GetUsb().CloseUsbDev();
    CAcquisitionSettings zero = m_settings;
    zero.m_speed = 0;
    ASSERT_EQ(0, device.DeviceSetup(zero, 4096, 1));
    Recorder().ClearRequestLog();
    EXPECT_EQ(1, device.PreStartSetup(nullptr));
    EXPECT_EQ(0u, CountRequests(Recorder().GetRequestLog(), {3, 0, 0, 0}));
    EXPECT_EQ(0u, Recorder().GetRequestLog().size() > 0 ? CountRequests(Recorder().GetRequestLog(), {5, 0, 0, 0}) : 0u);
    EXPECT_FALSE(Recorder().IsStreaming());

    Recorder().ClearRequestLog();
    Recorder().SetSyncSeen(true);
    EXPECT_TRUE(device.ProbeSync(1, 1, 1)); // probe only: request 6 with 0
    EXPECT_TRUE(device.ProbeSync(1, 1, 0));
    Recorder().SetSyncSeen(false);
    EXPECT_FALSE(device.ProbeSync(0, 0, 0));
    ExpectRequests(Recorder().GetRequestLog(),
                   {{6, 0, 0, 8}, {7, 3, 0, 8}, {6, 3, 0, 8}, {7, 0, 0, 8}, {6, 0, 0, 8}});
}

TEST_F(Kym55xDeviceTest, The553SetUpSendsItsGoldenSequence)
{
    Plug("kym553:serial=2021B55N7F12,clock=manual");
    CKym553Device device(0);
    // 50 samples/s: the second floor gives 1000 / 50 = 20, the first floor
    // 10000 / 50 = 200 (100 or more) replaces it: 10000 sub-frames per second.
    Configure(device, 50, 0, false, false);
    EXPECT_EQ(200, device.GetOversampling());
    Recorder().ClearRequestLog();
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
    }
    const std::vector<UsbSetupPacket> log = Recorder().GetRequestLog();
    // Enables: groups 0 to 3 (firmware above 9), outputs, digital input.
    std::vector<Req> enables = {{2, 1, 0, 8}, {2, 0, 1, 8}, {2, 0, 2, 8}, {2, 0, 3, 8}, {2, 0, 16, 8}, {2, 0, 32, 8}};
    ASSERT_GE(log.size(), enables.size());
    for (size_t i = 0; i < enables.size(); ++i)
        EXPECT_TRUE(log[i] == enables[i]) << i << Describe(log);
    // Divider 20: value 19, start word 0x80 (no output on, bit 3 not set by the 553).
    EXPECT_EQ(2u, CountRequests(log, {3, 19, 0x80, 8}));
    EXPECT_EQ(1u, CountRequests(log, {5, 0, 19, 8}));
    EXPECT_EQ(0x80, Recorder().GetStartWord());
    // Front end: divider 20 gives code 4.
    EXPECT_EQ(0x0804, Recorder().GetFrontEndValue());
    EXPECT_EQ(0x0F87, Recorder().GetFrontEndIndex());
    EXPECT_EQ(0, device.Stop());
}

// ---------------------------------------------------------------------------
// Outputs

namespace {

class Kym55xOutputTest : public Kym55xDeviceTest
{
protected:
    // A found 556 (or 553) with its transport open for the output requests.
    template <class Device>
    std::unique_ptr<Device> Open(const std::string& text)
    {
        Plug(text);
        auto device = std::make_unique<Device>(0);
        EXPECT_GE(device->GetUsb().OpenDevice(KYM_USB_VENDOR_ID, 0), 0);
        Recorder().ClearRequestLog();
        return device;
    }

    static uint16_t HeaderWord(const std::vector<uint8_t>& block, size_t w)
    {
        return static_cast<uint16_t>(block.at(2 * w) | (block.at(2 * w + 1) << 8));
    }
    // Entry i of a captured table: level and count.
    static std::pair<uint16_t, uint16_t> Entry(const std::vector<uint8_t>& table, size_t i)
    {
        return {HeaderWord(table, 2 * i), HeaderWord(table, 2 * i + 1)};
    }
};

// The nominal code of a value on a +-15 V output, as a 16-bit converter spans
// its range, before any calibration: (x + 15) x 65535 / 30.
double NominalCode(double x)
{
    return (x + 15.0) * 65535.0 / 30.0;
}

} // namespace

TEST_F(Kym55xOutputTest, LevelCodes)
{
    auto device = Open<CKym556Device>("kym556:clock=manual,serial=2021B55N1F12");
    // Recorder's calibration of S1: gain (0xC020 - 0x8010) / 2^14, offset
    // 0x8010 - gain x 32768; the code is gain x (nominal + offset).
    const double gain = (0xC020 - 0x8010) / 16384.0;
    const double offset = 0x8010 - gain * 32768.0;
    for (double x : {-15.0, -7.5, 0.0, 1.25, 7.5, 14.0})
    {
        const double expected = std::clamp(gain * (NominalCode(x) + offset), 0.0, 65535.0);
        EXPECT_EQ(static_cast<uint16_t>(expected), device->LevelCode(0, x)) << x;
    }
    EXPECT_EQ(65535, device->LevelCode(0, 20.0)); // clamped
    // HVS: 400 codes over 0 to 20 mA.
    EXPECT_EQ(200, device->LevelCode(2, 10.0));
    EXPECT_EQ(0, device->LevelCode(2, -1.0));

    CKym556Device simulated(-1, 22); // default calibration: gain 1, offset 0
    EXPECT_EQ(32767, simulated.LevelCode(0, 0.0));
    EXPECT_EQ(0, simulated.LevelCode(1, -15.0));
    EXPECT_EQ(65535, simulated.LevelCode(1, 15.0));
    CKym553Device su(-1, 28); // HVS of 0 to 1 mA
    EXPECT_EQ(100, su.LevelCode(2, 0.25));
}

TEST_F(Kym55xOutputTest, SineSquareAndTheirFrequency)
{
    auto device = Open<CKym556Device>("kym556:clock=manual,serial=2021B55N1F12");
    CDacChannelSettings& s = device->GetOutputChannels()[0].GetSettings();
    s.m_mode = 13;
    s.m_entry_flags = 1; // the frequency is the given one
    s.m_frequency = 1.0f;
    s.m_amplitude = 5.0f;
    s.m_holding_level = 0.0f;
    s.m_time_resolution = 0;
    ASSERT_EQ(0, device->SendDacParameters(0, 0, false, false));
    // 1 Hz: 20000 steps of 50 us do not fit 2240; M' = 9, P = 2222.
    const auto& header = device->GetOutputHeader(0);
    EXPECT_EQ(9, header[6]);
    EXPECT_EQ(2222, header[3]);
    EXPECT_EQ(0, header[4]);
    const std::vector<uint8_t> table = Recorder().GetCapturedBlock(1);
    EXPECT_EQ(2222 * 4, Recorder().GetAnnouncedLength(1));
    EXPECT_EQ((2222 * 4 / 64 + 1) * 64u, table.size());
    EXPECT_EQ(64u, Recorder().GetCapturedBlock(0).size());
    EXPECT_EQ(9, HeaderWord(Recorder().GetCapturedBlock(0), 6));
    // A quarter period in: 5 V; every entry one tick.
    const double gain = (0xC020 - 0x8010) / 16384.0;
    const double offset = 0x8010 - gain * 32768.0;
    const auto quarter = Entry(table, 2222 / 4);
    EXPECT_NEAR(gain * (NominalCode(5.0 * std::sin(2 * M_PI * (2222 / 4) / 2222.0)) + offset), quarter.first, 1.0);
    EXPECT_EQ(1, quarter.second);
    ExpectRequests(Recorder().GetRequestLog(), {{104, 16, 0, 8}, {105, 16, 0, 8}, {104, 8888, 1, 8}, {105, 8888, 1, 8}});

    // Square of 10 Hz at 1 ms ticks: two halves of 50 ticks.
    s = device->GetOutputChannels()[1].GetSettings();
    CDacChannelSettings& sq = device->GetOutputChannels()[1].GetSettings();
    sq.m_mode = 14;
    sq.m_entry_flags = 1;
    sq.m_frequency = 10.0f;
    sq.m_amplitude = 2.0f;
    sq.m_holding_level = 1.0f;
    sq.m_time_resolution = 4;
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device->SendDacParameters(1, 0, false, true));
    EXPECT_EQ(2, device->GetOutputHeader(1)[3]);
    EXPECT_EQ(20, device->GetOutputHeader(1)[6]);
    const std::vector<uint8_t> sqTable = Recorder().GetCapturedBlock(257);
    EXPECT_EQ(50, Entry(sqTable, 0).second);
    EXPECT_EQ(device->LevelCode(1, 3.0), Entry(sqTable, 0).first);
    EXPECT_EQ(device->LevelCode(1, -1.0), Entry(sqTable, 1).first);
    EXPECT_EQ(1u, CountRequests(Recorder().GetRequestLog(), {16, 0, 2, 8})); // started

    // Frequency 0: no period, refused, nothing sent.
    sq.m_frequency = 0.0f;
    Recorder().ClearRequestLog();
    EXPECT_EQ(1, device->SendDacParameters(1, 0, false, true));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
}

TEST_F(Kym55xOutputTest, PulsesTrailingTimeAndTableLimits)
{
    auto device = Open<CKym556Device>("kym556:clock=manual,serial=2021B55N1F12");
    // A bipolar pulse of 5 ticks: two entries of 2.
    CDacChannelSettings& p = device->GetOutputChannels()[0].GetSettings();
    p.m_mode = CDacChannelSettings::MODE_PULSE;
    p.m_bipolar = true;
    p.m_pulse_count = 1;
    p.m_pulse_width = 0.00025f;
    p.m_off_time = 0.0f;
    p.m_amplitude = 3.0f;
    p.m_time_resolution = 0;
    ASSERT_EQ(0, device->SendDacParameters(0, 0, false, false));
    const std::vector<uint8_t> bipolar = Recorder().GetCapturedBlock(1);
    EXPECT_EQ(2, Entry(bipolar, 0).second);
    EXPECT_EQ(2, Entry(bipolar, 1).second);
    EXPECT_EQ(device->LevelCode(0, 3.0), Entry(bipolar, 0).first);
    EXPECT_EQ(device->LevelCode(0, -3.0), Entry(bipolar, 1).first);

    // A train with trailing time at 1 ms ticks: the output's limits allow at
    // most 20 x 3.275 s, 65500 ticks, which fits one entry after the pulse.
    CDacChannelSettings& t = device->GetOutputChannels()[1].GetSettings();
    t.m_mode = CDacChannelSettings::MODE_TRAIN;
    t.m_pulse_count = 1;
    t.m_pulse_width = 0.002f;
    t.m_off_time = 0.0f;
    t.m_time_resolution = 4;
    t.m_inter_train = 200.0f;
    ASSERT_EQ(0, device->SendDacParameters(1, 0, false, false));
    const auto& header = device->GetOutputHeader(1);
    ASSERT_EQ(2, header[3]);
    EXPECT_EQ(20, header[6]);
    const std::vector<uint8_t> train = Recorder().GetCapturedBlock(257);
    EXPECT_EQ(2, Entry(train, 0).second);
    EXPECT_EQ(65500, Entry(train, 1).second);

    // A pulse count of 0 on the HVS still gives one pulse, no trailing time.
    CDacChannelSettings& h = device->GetOutputChannels()[2].GetSettings();
    h.m_mode = CDacChannelSettings::MODE_TRAIN;
    h.m_pulse_count = 0;
    h.m_amplitude = 10.3f;
    h.m_pulse_width = 0.001f;
    h.m_off_time = 0.0f;
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device->SendDacParameters(2, 0, false, false));
    EXPECT_EQ(1, device->GetOutputHeader(2)[3]);
    EXPECT_EQ(0, device->GetOutputHeader(2)[4]);
    EXPECT_EQ(200, Recorder().GetOutputLevels().at(2)); // 10.3 x 400 / 20.6

    // A point list of 3000 points fills the 2240 entries and no more: 8960 bytes.
    CDacChannelSettings& l = device->GetOutputChannels()[0].GetSettings();
    l.m_bipolar = false;
    l.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
    l.m_time_resolution = 0;
    l.m_custom_points.clear();
    for (int i = 0; i < 3000; ++i)
    {
        l.m_custom_points.push_back(0.001f);
        l.m_custom_points.push_back(i % 2 ? 1.0f : -1.0f);
    }
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device->SendDacParameters(0, 0, false, false));
    EXPECT_EQ(2240, device->GetOutputHeader(0)[3]);
    EXPECT_EQ(8960u, Recorder().GetCapturedBlock(1).size());
    EXPECT_EQ(8960, Recorder().GetAnnouncedLength(1));
    EXPECT_EQ(20, Entry(Recorder().GetCapturedBlock(1), 2239).second);

    // A point of 100 s at 1 ms ticks: 100000 ticks split as 65535 + 34465.
    l.m_time_resolution = 4;
    l.m_custom_points = {100.0f, 2.0f, 0.003f, 0.0f};
    ASSERT_EQ(0, device->SendDacParameters(0, 0, false, false));
    const std::vector<uint8_t> split = Recorder().GetCapturedBlock(1);
    EXPECT_EQ(65535, Entry(split, 0).second);
    EXPECT_EQ(34465, Entry(split, 1).second);
    EXPECT_EQ(Entry(split, 0).first, Entry(split, 1).first);
    EXPECT_EQ(3, Entry(split, 2).second);

    // A failed bulk write ends the transfer with 31.
    Recorder().FailNextBulkWrites(1);
    EXPECT_EQ(31, device->SendDacParameters(0, 0, false, false));
}

TEST_F(Kym55xOutputTest, ConstantsStopsAndDigitalOutputs)
{
    auto device = Open<CKym556Device>("kym556:clock=manual,serial=2021B55N1F12");
    CDacChannelSettings& c = device->GetOutputChannels()[0].GetSettings();
    c.m_mode = CDacChannelSettings::MODE_CONSTANT;
    c.m_amplitude = 2.0f;
    ASSERT_EQ(0, device->SendDacParameters(0, 0, false, false));
    ExpectRequests(Recorder().GetRequestLog(), {{15, device->LevelCode(0, 2.0), 0, 8}});
    CDacChannelSettings& hc = device->GetOutputChannels()[2].GetSettings();
    hc.m_mode = CDacChannelSettings::MODE_CONSTANT;
    hc.m_amplitude = 5.15f;
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device->SendDacParameters(2, 0, false, false));
    ExpectRequests(Recorder().GetRequestLog(), {{15, 100, 2, 8}}); // 5.15 x 400 / 20.6

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->SetDigitalOutputs(0x12));
    EXPECT_EQ(0x21, Recorder().GetDigitalOutputs()); // halves swapped
    EXPECT_EQ(0x12, device->GetDigitalOutputState());
    CDacChannelSettings& d = device->GetOutputChannels()[3].GetSettings();
    d.m_mode = CDacChannelSettings::MODE_CONSTANT;
    d.m_amplitude = 0x34;
    EXPECT_EQ(0, device->SendDacParameters(3, 0, false, false));
    EXPECT_EQ(0x43, Recorder().GetDigitalOutputs());

    // Digital Off on the 556: lines cleared, then its default programme of ten
    // 0.1 s points (100 ticks of 1 ms) loaded and started.
    d.m_mode = CDacChannelSettings::MODE_OFF;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->StartDacs(8, false, false));
    const std::vector<UsbSetupPacket> log = Recorder().GetRequestLog();
    EXPECT_EQ(1u, CountRequests(log, {9, 0, 0, 8}));
    EXPECT_EQ(1u, CountRequests(log, {16, 0, 8, 8}));
    EXPECT_EQ(10, device->GetOutputHeader(3)[3]);
    EXPECT_EQ(100, Entry(Recorder().GetCapturedBlock(3), 9).second);
    EXPECT_EQ(40, Recorder().GetAnnouncedLength(3));

    // A digital point list: StartDacs with mask 8 loads it but starts nothing.
    d.m_mode = CDacChannelSettings::MODE_CUSTOM_TIME_VOLTAGE;
    d.m_time_resolution = 4;
    d.m_custom_points = {0.005f, 0x12, 0.010f, 0xF0};
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->StartDacs(8, false, false));
    EXPECT_EQ(0u, CountRequests(Recorder().GetRequestLog(), {16, 0, 8, 8}));
    const std::vector<uint8_t> dtable = Recorder().GetCapturedBlock(3);
    EXPECT_EQ(0x21, Entry(dtable, 0).first);
    EXPECT_EQ(5, Entry(dtable, 0).second);
    EXPECT_EQ(0x0F, Entry(dtable, 1).first);

    // Stops: fixed levels on S1 and S2, the HVS at amplitude 0 (restored), lines cleared.
    hc.m_mode = CDacChannelSettings::MODE_TRAIN;
    hc.m_amplitude = 4.0f;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->StopDacs(15));
    const std::vector<UsbSetupPacket> stops = Recorder().GetRequestLog();
    EXPECT_TRUE(stops.at(0) == (Req{15, 0x7FFF, 0, 8}));
    EXPECT_TRUE(stops.at(1) == (Req{15, 0x7FFF, 1, 8}));
    EXPECT_TRUE(stops.at(2) == (Req{15, 0, 2, 8}));
    EXPECT_TRUE(stops.back() == (Req{9, 0, 0, 8}));
    EXPECT_FLOAT_EQ(4.0f, device->GetOutputChannels()[2].GetSettings().m_amplitude);

    // Output commands: a stop flag on S2 stops it; digital bits are set with
    // their halves swapped.
    CDacChannelSettings& s2 = device->GetOutputChannels()[1].GetSettings();
    s2.m_mode = CDacChannelSettings::MODE_TRAIN;
    CSequenceMessage::Command command;
    command.parameters[static_cast<size_t>(device->GetFirstOutput() + 1)] = 2; // stop
    command.outputValue = 0x5A;
    command.keptBits = -1;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->ChangeOutputCommand(command));
    ExpectRequests(Recorder().GetRequestLog(), {{15, 0x7FFF, 1, 8}, {9, 0xA5, 0, 8}});

    device->GetUsb().CloseUsbDev();
    EXPECT_EQ(8, device->SetDigitalOutputs(1));
}

TEST_F(Kym55xOutputTest, The553SendsItsDigitalProgrammeUnswapped)
{
    auto device = Open<CKym553Device>("kym553:clock=manual,serial=2021B55N1F12");
    CDacChannelSettings& d = device->GetOutputChannels()[3].GetSettings();
    d.m_mode = CDacChannelSettings::MODE_CONSTANT;
    d.m_amplitude = 0x34;
    EXPECT_EQ(0, device->SendDacParameters(3, 0, false, false));
    EXPECT_EQ(0x34, Recorder().GetDigitalOutputs());
    EXPECT_EQ(0, device->SetDigitalOutputs(0x34));
    EXPECT_EQ(0x43, Recorder().GetDigitalOutputs());
    // Off: the lines cleared, no programme.
    d.m_mode = CDacChannelSettings::MODE_OFF;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->SendDacParameters(3, 0, false, false));
    ExpectRequests(Recorder().GetRequestLog(), {{9, 0, 0, 8}});
    // HVS amplitude: A x 400 / 1.03.
    CDacChannelSettings& h = device->GetOutputChannels()[2].GetSettings();
    h.m_mode = CDacChannelSettings::MODE_CONSTANT;
    h.m_amplitude = 0.25f;
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->SendDacParameters(2, 0, false, false));
    ExpectRequests(Recorder().GetRequestLog(), {{15, 97, 2, 8}}); // 97.09
}

// ---------------------------------------------------------------------------
// Self-test

TEST_F(Kym55xDeviceTest, SelfTestReportsEachResultByte)
{
    Plug("kym556:clock=manual");
    CKym556Device device(0);
    const wxString title = wxS("Testing QV-MU-556 \n ");
    const wxString passes = CKym55xDevice::SelfTestLines(std::array<uint8_t, 8>{}.data());
    const struct
    {
        std::array<uint8_t, 8> result;
        uint32_t replyBytes;
        bool failRequest;
        wxString expected;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 5}, 64, false,
         wxS("Digital Input, Output Test PASSED\n Sync Test PASSED\n Barometric Pressure Sensor Test PASSED\n "
             "Polar Port Test PASSED\n UART1 Test PASSED\n UART2 Test PASSED\n SPI1 Test PASSED\n "
             "SPI2 Test FAILED: Error: 5\n")},
        {{}, 64, false, passes},
        // A recorder that sends three bytes: five tests gave no result.
        {{0, 0, 0x11, 0, 0, 0, 0, 0}, 3, false,
         wxS("Digital Input, Output Test PASSED\n Sync Test PASSED\n Barometric Pressure Sensor Test FAILED: "
             "Error: 11\n Polar Port Test FAILED: no result from the recorder\n UART1 Test FAILED: no result from "
             "the recorder\n UART2 Test FAILED: no result from the recorder\n SPI1 Test FAILED: no result from the "
             "recorder\n SPI2 Test FAILED: no result from the recorder\n")},
        // A silent recorder passes nothing, even after a run that failed everything.
        {{}, 64, true,
         wxS("Digital Input, Output Test FAILED: no result from the recorder\n Sync Test FAILED: no result from the "
             "recorder\n Barometric Pressure Sensor Test FAILED: no result from the recorder\n Polar Port Test "
             "FAILED: no result from the recorder\n UART1 Test FAILED: no result from the recorder\n UART2 Test "
             "FAILED: no result from the recorder\n SPI1 Test FAILED: no result from the recorder\n SPI2 Test "
             "FAILED: no result from the recorder\n")},
    };
    // Before the silent case, a run whose bytes all failed: stale bytes must not show.
    for (const auto& c : cases)
    {
        if (c.failRequest)
        {
            Recorder().SetSelfTestResult({1, 1, 1, 1, 1, 1, 1, 1});
            EXPECT_EQ(0, device.TestHardware(0, 0, 0));
            Recorder().FailNextRequests(1, 14);
        }
        else
            Recorder().SetSelfTestResult(c.result, c.replyBytes);
        Recorder().ClearRequestLog();
        EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        EXPECT_EQ(title + c.expected, device.GetTestReport());
        ExpectRequests(Recorder().GetRequestLog(), {{13, 0, 0, 8}, {14, 0, 0, 64}});
        // The title and exactly eight result lines.
        EXPECT_EQ(9u, wxSplit(device.GetTestReport(), '\n', '\0').size() - 1);
    }

    // The 553 names its model.
    Plug("kym553:clock=manual");
    CKym553Device su(0);
    EXPECT_EQ(0, su.TestHardware(0, 0, 0));
    EXPECT_TRUE(su.GetTestReport().StartsWith(wxS("Testing QV-SU-171 \n ")));
}

namespace {

class CMessageLog : public IDeviceUserInterface
{
public:
    bool AskYesNo(const wxString&, const wxString&) override { return false; }
    void ShowMessage(const wxString& text, const wxString& caption) override
    {
        messages.push_back(caption + wxS(": ") + text);
    }
    bool ShowHtmlMessage(const wxString&, const wxString&) override { return false; }
    std::vector<wxString> messages;
};

bool g_tabHeldForTest = false;

} // namespace

TEST_F(Kym55xDeviceTest, TabHeldSendsTheWirelessSleepCommand)
{
    CMessageLog ui;
    CDevice::SetUserInterface(&ui);
    CKym55xDevice::SetTabHeldProbe([] { return g_tabHeldForTest; });
    Plug("kym556:clock=manual");
    Recorder().SetModuleCodes({111, 0, 112, 0, 0, 0, 0, 0});
    const struct
    {
        bool tab;
        bool flag;
        size_t commands;
        const char* message;
    } cases[] = {
        {true, true, 2, "Message: Sleep command sent to both Nivo devices"},
        {false, true, 0, nullptr},
        {true, false, 0, nullptr},
    };
    for (const auto& c : cases)
    {
        g_tabHeldForTest = c.tab;
        if (c.flag)
            COstraHelper::SetWirelessEcgFlag();
        else
            COstraHelper::ClearWirelessEcgFlagForTesting();
        ui.messages.clear();
        Recorder().ClearRequestLog();
        CKym556Device device(0);
        ASSERT_EQ(2u, device.GetModules().size());
        const auto log = Recorder().GetRequestLog();
        EXPECT_EQ(c.commands ? 1u : 0u, CountRequests(log, {100, 10, 0, 8}));
        EXPECT_EQ(c.commands ? 1u : 0u, CountRequests(log, {100, 10, 1, 8}));
        if (c.message)
        {
            ASSERT_EQ(1u, ui.messages.size());
            EXPECT_EQ(wxString::FromUTF8(c.message), ui.messages[0]);
        }
        else
            EXPECT_TRUE(ui.messages.empty());
    }
    COstraHelper::ClearWirelessEcgFlagForTesting();
    CKym55xDevice::SetTabHeldProbe(nullptr);
    CDevice::SetUserInterface(nullptr);
}

TEST_F(Kym55xDeviceTest, SerialTextsAreEscapedInTheDescription)
{
    Plug("kym553:serial=<i>&\"F12,clock=manual");
    CKym553Device device(0);
    EXPECT_EQ(wxS("<i>&\"F12"), device.GetSerial());
    EXPECT_EQ(12, device.GetFirmwareVersion());
    EXPECT_EQ(wxNOT_FOUND, device.GetDescription().Find(wxS("<i>")));
    EXPECT_NE(wxNOT_FOUND, device.GetDescription().Find(wxS("&lt;i&gt;&amp;&quot;F12")));
}

TEST_F(Kym55xOutputTest, PairedStimuliAndBurstPacingTables)
{
    auto device = Open<CKym556Device>("kym556:clock=manual,serial=2021B55N1F12");
    const uint16_t A = device->LevelCode(0, 1.0);
    const uint16_t base = device->LevelCode(0, 0.0);
    using E = std::pair<uint16_t, uint16_t>;
    auto entries = [&](uint16_t index, size_t n) {
        std::vector<E> out;
        const std::vector<uint8_t> table = Recorder().GetCapturedBlock(index);
        for (size_t i = 0; i < n; ++i)
            out.push_back(Entry(table, i));
        return out;
    };

    // S1-S2-S3 at 1 ms ticks: two S1 pulses of 2 ms with 10 ms gaps; the last
    // gap gives way to two S2 pulses 50 ms apart, then one S3 pulse after 30 ms.
    CDacChannelSettings& s = device->GetOutputChannels()[0].GetSettings();
    s.m_mode = CDacChannelSettings::MODE_S1_S2_S3;
    s.m_time_resolution = 4;
    s.m_amplitude = 1.0f;
    s.m_time_off_level = 0.0f;
    s.m_holding_level = 0.0f;
    s.m_pulse_count = 2;
    s.m_pulse_width = 0.002f;
    s.m_off_time = 0.010f;
    s.m_inter_train = 0.0f;
    s.m_extra_interval1 = 50.0f;
    s.m_s2_pulse_count = 2;
    s.m_extra_interval2 = 30.0f;
    s.m_s3_pulse_count = 1;
    ASSERT_EQ(0, device->SendDacParameters(0, 0, false, false));
    EXPECT_EQ(1, device->GetOutputHeader(0)[4]);
    ASSERT_EQ(9, device->GetOutputHeader(0)[3]);
    EXPECT_EQ((std::vector<E>{{A, 2}, {base, 10}, {A, 2}, {base, 50}, {A, 2}, {base, 50}, {A, 2}, {base, 30}, {A, 2}}),
              entries(1, 9));

    // Burst pacing: two bursts of 55 ms; pulses of 2 ms with gaps of 8 ms,
    // then 13 ms (5 ms more): five pulses, then three.
    CDacChannelSettings& b = device->GetOutputChannels()[0].GetSettings();
    b.m_mode = 15;
    b.m_train_count = 2;
    b.m_duration = 0.055f;
    b.m_off_time = 0.008f;
    b.m_extra_interval2 = 5.0f;
    Recorder().ClearRequestLog();
    ASSERT_EQ(0, device->SendDacParameters(0, 0, false, false));
    ASSERT_EQ(16, device->GetOutputHeader(0)[3]);
    std::vector<E> expected;
    for (int i = 0; i < 5; ++i)
        expected.insert(expected.end(), {E{A, 2}, E{base, 8}});
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), {E{A, 2}, E{base, 13}});
    EXPECT_EQ(expected, entries(1, 16));
}

TEST_F(Kym55xDeviceTest, ReadingWhatIsBufferedAndAFailedStop)
{
    Plug("kym556:serial=2021B55N123F12,clock=manual");
    CKym556Device device(0);
    Configure(device, 1000, 0, false, false);
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
    }
    // Outputs off: their start bits cleared; bits 3 and 7 set.
    EXPECT_EQ(0x88, Recorder().GetStartWord());
    ASSERT_EQ(0, device.StartDevice(0));
    std::vector<float> values(100);
    std::atomic<bool> run{true};
    int frames = 0;
    EXPECT_EQ(-3, device.ReadData(values.data(), 100, frames, nullptr, &run)); // nothing yet
    EXPECT_EQ(0, frames);
    Recorder().AdvanceClock(5000); // 5 frames at 1000 per second
    ASSERT_TRUE(WaitUntil([&] { return device.GetUsb().GetBytesAvailable() >= 10; }));
    frames = 0;
    ASSERT_EQ(0, device.ReadData(values.data(), 100, frames, nullptr, &run));
    EXPECT_EQ(5, frames);

    // A refused stop request: 9, the transport stays open.
    Recorder().FailNextRequests(1, 4);
    EXPECT_EQ(9, device.Stop());
    EXPECT_TRUE(device.GetUsb().IsOpen());
    EXPECT_EQ(0, device.Stop());
    EXPECT_FALSE(device.GetUsb().IsOpen());
}

TEST_F(Kym55xDeviceTest, DiscoveryAndSimulatedDevicesOfEveryModel)
{
    Plug("kym553:serial=2021B55N7F12;kym556:serial=2021B55N8F12");
    CAcquisitionModule module;
    ASSERT_EQ(0, module.FindDevices(0));
    ASSERT_EQ(2, module.GetDeviceCount());
    EXPECT_NE(nullptr, dynamic_cast<CKym553Device*>(module.GetFoundDevice(0)));
    EXPECT_EQ(wxS("QV-SU-171"), module.GetFoundDevice(0)->GetDeviceName());
    EXPECT_NE(nullptr, dynamic_cast<CKym556Device*>(module.GetFoundDevice(1)));
    EXPECT_EQ(22, module.GetFoundDevice(1)->GetModel());

    CAcquisitionModule simulated;
    wxString playback;
    ASSERT_EQ(0, simulated.CreateDummyDevice({22, 28, 58, 205}, playback));
    ASSERT_EQ(4, simulated.GetDeviceCount());
    const char* names[] = {"QV-MU", "QV-SU-171", "QV-SU-89", "Stenvar 171"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(wxString::FromUTF8(names[i]), simulated.GetFoundDevice(i)->GetDeviceName()) << i;
        EXPECT_LT(simulated.GetFoundDevice(i)->GetDeviceIndex(), 0);
    }
}

TEST_F(Kym55xDeviceTest, TheCurrentOutputAndTheDigitalInputKeepOneWordEach)
{
    // With the HVS output and the digital input both recorded, a frame still
    // holds one word per enabled channel, and the values follow the words.
    Plug("kym553:serial=2021B55N7F12,clock=manual");
    CKym553Device device(0);
    device.SetFirstDevice(true);
    device.SetLastDevice(true);
    ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(m_settings));
    m_settings.m_ain_settings.at(0).SetModeIndex(0);
    for (size_t o = 0; o < 4; ++o)
        m_settings.m_dac_settings.at(o).SetModeIndex(o == 2 ? 0 : -1);
    m_settings.m_din_settings.at(0).SetModeIndex(0);
    m_settings.UpdateChannelMasks(false);
    m_settings.m_speed = 10000;
    // The HVS starts with the sampling: pulses of 0.5 mA, 2 ms wide at 100 Hz.
    m_settings.m_start_outputs = 0x4;
    SetPulseTrain(m_settings.m_output_settings.at(2), CDacChannelSettings::MODE_TRAIN, 0.5f, 0.002f, 100.0f, 5);
    ASSERT_EQ(0, device.DeviceSetup(m_settings, 4096, 1));
    ASSERT_EQ(1, device.GetOversampling());
    ASSERT_EQ(3, device.GetActiveTotal());
    EXPECT_EQ(6, device.GetReadFrameBytes());
    std::vector<float> all;
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
        EXPECT_EQ(4, Recorder().GetChannelGroup(16)); // output 2 only
        EXPECT_EQ(3, Recorder().WordsPerSubFrame());
        ASSERT_EQ(0, device.StartDevice(0));
        std::atomic<bool> run{true};
        std::vector<float> values(300);
        ASSERT_TRUE(WaitUntil([&] {
            int frames = 100;
            const int result = device.ReadData(values.data(), 300, frames, nullptr, &run);
            EXPECT_TRUE(result == 0 || result == -3) << result;
            all.insert(all.end(), values.begin(), values.begin() + 3 * frames);
            return all.size() >= 3 * 500;
        }));
    }
    // BNC: -10 V at 0, +10 V at 65535; HVS: 1 mA at 400 codes; digital: low byte.
    for (size_t s = 1; s < 500; ++s)
    {
        const std::vector<uint8_t> sub = Recorder().GetSubFrame(s);
        ASSERT_EQ(6u, sub.size());
        ASSERT_NEAR(-10.0 + 20.0 * (sub[0] | (sub[1] << 8)) / 65535.0, all[3 * s], 1e-3) << s;
        ASSERT_NEAR((sub[2] | (sub[3] << 8)) / 400.0, all[3 * s + 1], 1e-3) << s;
        ASSERT_EQ(static_cast<float>(sub[4]), all[3 * s + 2]) << s;
    }
    // By hand: 0.5 mA of the 1 mA output is code 200 of 400; the pulses lie
    // 50 us after the start and every 10 ms (100 sub-frames at 10 kHz).
    EXPECT_NEAR(0.5, all[3 * 10 + 1], 1e-3);
    EXPECT_NEAR(0.5, all[3 * 115 + 1], 1e-3);
    EXPECT_NEAR(0.0, all[3 * 30 + 1], 1e-3);
    EXPECT_EQ(0, device.Stop());
}

}  // namespace Kym556DeviceTestFile
