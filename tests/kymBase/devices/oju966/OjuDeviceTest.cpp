// The OJU966 / 969 and PO2-366 drivers against their simulated recorder: the
// sampling code and timer reload of request 82, the zero-offset measurement
// (accepted, refused, cut short), identification, recordings found through
// discovery checked against the words the recorder sent, stop sequences,
// digital outputs and a recording of the digital word alone.
#include "acquisition/AcquisitionModule.h"
#include "devices/oju966/OJUDevice.h"
#include "devices/oju966/PO2Device.h"
#include "platform/usb/SimulatedOju966Recorder.h"

#include "support/RecorderDriverFixture.h"
#include "kymBase/devices/kym331/LetterRequests.h"

#include <gtest/gtest.h>

namespace OjuDeviceTestFile
{

namespace
{

// Each test starts from a freshly plugged recorder whose clock is manual: sample data arrive while
// a CClockStepper moves that clock. A test that builds a device without a stepper therefore relies
// on the offset measurement being refused or its block not coming.
class OjuDeviceTest : public CRecorderDriverTest
{
protected:
    void SetUp() override { Plug("oju966:serial=2021B55N042F7,clock=manual"); }
    CSimulatedOju966Recorder& Recorder() { return RecorderAt<CSimulatedOju966Recorder>(0); }
};

// The zero offset the measurement gives for the recorder's offset word of input k.
double MeasuredOffset(int k)
{
    // The recorder's word rises by 64 per input, so mixed-up inputs show as wrong offsets. Input 0
    // gives -20 x 32832 / 65536 = -10.0195, input 3 gives -20 x 33024 / 65536 = -10.0781.
    return -20.0 * (32768.0 + 64.0 * (k + 1)) / 65536.0;
}

} // namespace

TEST(OjuWordsTest, SamplingCodeAndTimerReload)
{
    // Conversions per second are inputs x oversampling x rate, and the digital word adds bit 0x10
    // to the mask without counting as a conversion. In the fourth row 2 x 10 x 100 = 2000, so the
    // reload is 65536 - 12000 = 53536. At 100 conversions 24000000 / 100 = 240000 would not fit 16
    // bits, hence the tenfold step: 2400000 / 100 = 24000. In the last row 65536 - 6015.04 =
    // 59520.96 is cut to 59520; rounding the quotient first would give 59521.
    const struct
    {
        uint16_t mask;
        bool digital;
        int inputs;
        int oversampling;
        float rate;
        uint16_t value;
        uint16_t reload;
        int conversions;
    } cases[] = {
        {0xF, true, 4, 1, 1000.0f, 0x1F, 59536, 4000},  // 65536 - 24000000 / 4000
        {0x1, false, 1, 1, 100.0f, 0x0A01, 41536, 100}, // below 400: tenfold, 2560 added
        {0x3, false, 2, 1, 1000.0f, 0x3, 53536, 2000},  {0x5, true, 2, 10, 100.0f, 0x15, 53536, 2000},
        {0x1, false, 1, 1, 399.0f, 0x0A01, 59520, 399}, // 65536 - 6015.04
    };
    for (const auto& c : cases)
    {
        uint16_t value = 0;
        uint16_t reload = 0;
        int conversions = 0;
        ASSERT_TRUE(COjuFamilyDevice::SamplingWords(c.mask, c.digital, c.inputs, c.oversampling, c.rate, value, reload,
                                                    conversions));
        EXPECT_EQ(c.value, value) << c.rate;
        EXPECT_EQ(c.reload, reload) << c.rate;
        EXPECT_EQ(c.conversions, conversions) << c.rate;
    }
    // The digital word alone, or no rate: no reload (nothing divided by zero).
    uint16_t value = 0;
    uint16_t reload = 0;
    int conversions = 0;
    EXPECT_FALSE(COjuFamilyDevice::SamplingWords(0, true, 0, 1, 1000.0f, value, reload, conversions));
    EXPECT_FALSE(COjuFamilyDevice::SamplingWords(1, false, 1, 1, 0.0f, value, reload, conversions));

    // A measurement block of mean 32768 gives -10.0; other means -20 x mean / 65536.
    std::vector<uint8_t> block(512, 0);
    // 256 words make 64 sub-frames of four inputs, each input holding its own constant, so the
    // expected means are exact.
    for (size_t w = 0; w < 256; ++w)
    {
        const uint16_t word = w % 4 == 0 ? 32768 : (w % 4 == 1 ? 0 : (w % 4 == 2 ? 65535 : 16384));
        // Words are little-endian, low byte first.
        block[2 * w] = static_cast<uint8_t>(word & 0xFF);
        block[2 * w + 1] = static_cast<uint8_t>(word >> 8);
    }
    // Sub-frames 0 to 4 are not counted.
    block[0] = block[1] = 0xFF;
    // The spoiled first word proves the skipping: counted among 64 sub-frames, it would lift the
    // mean of input 0 by about 512 and its offset would be -10.156 instead of -10.0.
    const std::array<float, 4> offsets = COJUDevice::OffsetsOfBlock(block.data());
    EXPECT_FLOAT_EQ(-10.0f, offsets[0]);
    EXPECT_FLOAT_EQ(0.0f, offsets[1]);
    EXPECT_NEAR(-20.0 * 65535 / 65536, offsets[2], 1e-5);
    EXPECT_FLOAT_EQ(-5.0f, offsets[3]);
}

TEST_F(OjuDeviceTest, IdentificationMeasuresTheZeroOffsets)
{
    // Declared outside the block so that the device outlives the stepper. The constructor itself
    // takes the measurement, so the clock has to move while it runs.
    std::unique_ptr<COJUDevice> device;
    {
        CClockStepper stepper(Recorder(), 100000);
        device = std::make_unique<COJUDevice>(0);
    }
    EXPECT_EQ(10, device->GetModel());
    EXPECT_EQ(wxS("OJU966"), device->GetDeviceName());
    EXPECT_EQ(wxS("2021B55N042F7"), device->GetSerial());
    EXPECT_EQ(7, device->GetFirmwareVersion());
    EXPECT_TRUE(device->GetUsb().IsOpen());
    // Request, value, index and length, in the order sent. 85 with 1 switches the measurement on,
    // 82 samples all four inputs without the digital word, 80 stops the sampling and 85 with 0
    // switches the measurement off again. Identification by 84 comes last, after the recorder is
    // back in its normal state.
    ExpectRequests(Recorder().GetRequestLog(),
                   {{85, 1, 255, 1}, {82, 15, 41536, 0}, {80, 21, 1, 0}, {85, 0, 255, 1}, {84, 0x0BF0, 0, 64}});
    EXPECT_FALSE(Recorder().IsMeasuringOffsets());
    ASSERT_EQ(4u, device->GetAnalogChannels().size());
    EXPECT_EQ(1u, device->GetDigitalInputChannels().size());
    EXPECT_TRUE(device->GetOutputChannels().empty());
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(MeasuredOffset(k), device->GetZeroOffsets()[static_cast<size_t>(k)], 1e-5) << k;
        // The offset is the value at raw 0; +10 V stays at 65535.
        EXPECT_NEAR(MeasuredOffset(k), device->GetAnalogChannel(k)->RawToUnits(0), 1e-5) << k;
        EXPECT_NEAR(10.0, device->GetAnalogChannel(k)->RawToUnits(65535), 1e-5) << k;
        EXPECT_EQ(wxS("Record"), device->GetAnalogChannel(k)->GetModeName());
        EXPECT_EQ(wxS("Volts"), device->GetAnalogChannel(k)->GetModeUnits());
    }

    // Refused (255): nominal offsets, identification still succeeds.
    Plug("oju966:clock=manual");
    // Has to be set before the constructor runs, since the measurement is made there.
    Recorder().RefuseOffsetMeasurement(true);
    COJUDevice refused(0);
    EXPECT_EQ(10, refused.GetModel());
    // After a refusal there is nothing to undo: no 82, no 80 and no closing 85 are sent, and
    // identification follows at once.
    ExpectRequests(Recorder().GetRequestLog(), {{85, 1, 255, 1}, {84, 0x0BF0, 0, 64}});
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_FLOAT_EQ(-10.0f, refused.GetZeroOffsets()[static_cast<size_t>(k)]);
        EXPECT_NEAR(-10.0, refused.GetAnalogChannel(k)->RawToUnits(0), 1e-5);
    }

    // A short packet ends a read early: the rest of the block is gathered and measured.
    Plug("oju969:clock=manual");
    // 100 bytes are twelve and a half sub-frames of four words. The rest must be appended right
    // behind them: taken as the start of a new block, it would be shifted by two inputs and each
    // offset would belong to another input.
    Recorder().ShortenNextRead(100);
    std::unique_ptr<COJUDevice> shortRead;
    {
        CClockStepper stepper(Recorder(), 100000);
        shortRead = std::make_unique<COJUDevice>(0);
    }
    EXPECT_EQ(11, shortRead->GetModel());
    EXPECT_EQ(wxS("969"), shortRead->GetDeviceName());
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(MeasuredOffset(k), shortRead->GetZeroOffsets()[static_cast<size_t>(k)], 1e-5) << k;
    // A block that does not come: nominal offsets rather than ones from a partial block.
    Plug("oju966:clock=manual");
    Recorder().ShortenNextRead(0);
    COJUDevice empty(0);
    EXPECT_EQ(10, empty.GetModel());
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(-10.0f, empty.GetZeroOffsets()[static_cast<size_t>(k)]) << k;
    // The missing block is an error of the measurement, reported as 20, but not of the
    // identification: the constructor met the same lack of data and still set model 10.
    EXPECT_EQ(20, empty.MeasureOffsets()); // nothing arrives on the stopped clock

    // Another model: 7 and "None"; request 84 refused: 13.
    Plug("kym331:clock=manual");
    COJUDevice other(0);
    EXPECT_EQ(-1, other.GetModel());
    EXPECT_EQ(wxS("None"), other.GetDeviceName());
    Plug("oju966:clock=manual");
    // With the measurement refused no block is awaited, so the constructor gets to request 84
    // without a stepper.
    Recorder().RefuseOffsetMeasurement(true);
    Recorder().FailNextRequests(1, 84);
    COJUDevice silent(0);
    EXPECT_EQ(-1, silent.GetModel());
    // A failed identification leaves the port closed, while a successful one leaves it open.
    EXPECT_FALSE(silent.GetUsb().IsOpen());

    // Simulated forms: tables only.
    EXPECT_EQ(wxS("969"), COJUDevice(-1, 11).GetDeviceName());
    EXPECT_EQ(201, COJUDevice(-1, 201).GetModel());
    // 6 is the model of the oximeter, which has its own class, so this one does not accept it.
    EXPECT_EQ(-1, COJUDevice(-1, 6).GetModel());
}

TEST_F(OjuDeviceTest, RecordingThroughDiscoveryMatchesTheSentWords)
{
    CAcquisitionModule module;
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, module.FindDevices(0));
    }
    auto* device = dynamic_cast<COJUDevice*>(module.GetPrimaryDevice());
    ASSERT_NE(nullptr, device);
    // Inputs 1, 2 and 4 and the digital word at 1000/s: e = 3000.
    ConfigureLetterDevice(*device, m_settings, 1000, 0b1011, 0, true);
    // The expected reload and the comparison below rest on this: with oversampling 1, sample s is
    // exactly sub-frame s of the recorder.
    ASSERT_EQ(1, device->GetOversampling());
    Recorder().ClearRequestLog();
    const int words = 4;
    const size_t samples = 3000;
    std::vector<float> all;
    CDeviceMark mark;
    // A stale mark is planted so that the -1 checked later can come only from ReadData overwriting
    // it.
    mark.Set(5, wxS("old"));
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device->PreStartSetup(nullptr));
        ASSERT_EQ(0, device->StartDevice(0));
        // PreStartSetup sends nothing of its own; the single request is the start. Its value 0x1B
        // is the mask 0b1011 with the digital bit 0x10.
        ExpectRequests(Recorder().GetRequestLog(), {{82, 0x1B, 57536, 0}}); // 65536 - 24000000 / 3000
        std::atomic<bool> run{true};
        std::vector<float> values(1000 * words);
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                // n goes in as the samples wanted and comes back as the samples delivered, so it
                // is set anew for each call and decides how much is kept, also when the result is
                // -3.
                int n = 1000;
                const int result = device->ReadData(values.data(), 1000 * words, n, &mark, &run);
                EXPECT_TRUE(result == 0 || result == -3) << result;
                all.insert(all.end(), values.begin(), values.begin() + n * words);
                return all.size() >= samples * words;
            }));
    }
    EXPECT_EQ(-1, mark.GetPosition()); // always -1 from these recorders
    // Column j of the data is not input j: input 3 (counted from 1) is off and takes no room in
    // the sub-frame, so the third column needs the offset of index 3.
    const int inputs[3] = {0, 1, 3};
    for (size_t s = 0; s < samples; ++s)
    {
        const std::vector<uint8_t> frame = Recorder().GetSubFrame(s);
        ASSERT_EQ(8u, frame.size());
        const float* v = &all[s * words];
        for (int j = 0; j < 3; ++j)
        {
            const double offset = MeasuredOffset(inputs[j]);
            // The scale runs from the measured offset at raw 0 to 10 V at 65535. For input 0, raw
            // 32768 gives -10.0195 + 32768 x 20.0195 / 65535 = -0.0096 V.
            ASSERT_NEAR(offset + WordAt(frame, static_cast<size_t>(j)) * (10.0 - offset) / 65535.0, v[j], 1e-4)
                << s << " " << j;
        }
        // The digital word comes last and is passed on unscaled.
        ASSERT_EQ(static_cast<float>(WordAt(frame, 3)), v[3]) << s;
    }

    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->SetDigitalOutputs(0x3A));
    // There are four lines, so 0x3A is cut to its low four bits, and the stored state matches what
    // was sent.
    EXPECT_EQ(0xA, device->GetDigitalOutputState());
    EXPECT_EQ(0xA, Recorder().GetDigitalOutputs());
    CSequenceMessage::Command command;
    command.outputValue = 0x5;
    // All bits set keeps each line already on: 0xA combined with 0x5 gives 0xF.
    command.keptBits = -1;
    EXPECT_EQ(0, device->ChangeOutputCommand(command));
    EXPECT_EQ(0xF, Recorder().GetDigitalOutputs());
    // Outputs off: the digital lines at 0; sampling goes on.
    EXPECT_EQ(0, device->StopOutputs());
    EXPECT_TRUE(Recorder().IsStreaming());
    EXPECT_EQ(0, device->StopSweep());
    EXPECT_EQ(0, device->RestartSweep(0));
    EXPECT_EQ(0, device->Stop());
    // RestartSweep repeats the value and reload of the first start. Stop sets the digital lines to
    // 0 before it ends the sampling.
    ExpectRequests(Recorder().GetRequestLog(), {{83, 0xA, 0, 0},
                                                {83, 0xF, 0, 0},
                                                {83, 0, 0, 0},
                                                {80, 21, 1, 0},
                                                {82, 0x1B, 57536, 0},
                                                {83, 0, 0, 0},
                                                {80, 21, 1, 0}});
    EXPECT_FALSE(Recorder().IsStreaming());
}

TEST_F(OjuDeviceTest, DigitalWordAloneAndFailedRequests)
{
    std::unique_ptr<COJUDevice> device;
    {
        CClockStepper stepper(Recorder(), 100000);
        device = std::make_unique<COJUDevice>(0);
    }
    // The digital word alone has no conversion rate: refused, nothing sent.
    ConfigureLetterDevice(*device, m_settings, 1000, 0, 0, true);
    Recorder().ClearRequestLog();
    EXPECT_EQ(1, device->StartDevice(0));
    EXPECT_TRUE(Recorder().GetRequestLog().empty());
    // A failed 82: 9.
    ConfigureLetterDevice(*device, m_settings, 1000, 1, 0, false);
    Recorder().FailNextRequests(1, 82);
    EXPECT_EQ(9, device->StartDevice(0));
    // A failed 80 in Stop: 9, the buffer kept.
    Recorder().FailNextRequests(1, 80);
    EXPECT_EQ(9, device->Stop());
    // The buffer exists although the start failed, so a caller whose start returned 9 still has to
    // call Stop until it succeeds to release it.
    EXPECT_GT(device->GetReadBufferBytes(), 0u);
    EXPECT_EQ(0, device->Stop());
    EXPECT_EQ(0u, device->GetReadBufferBytes());
    device->GetUsb().CloseUsbDev();
    // A closed port gives 8, distinct from the 9 of a request that fails on an open one.
    EXPECT_EQ(8, device->SetDigitalOutputs(1));
}

TEST_F(OjuDeviceTest, PulseOximeterRecordsPulseAndSaturation)
{
    Plug("po2366:serial=2019B12N007F3,clock=manual");
    CAcquisitionModule module;
    // No stepper is needed here, as the oximeter has no zero offsets to measure during
    // identification.
    ASSERT_EQ(0, module.FindDevices(0));
    auto* device = dynamic_cast<CPO2Device*>(module.GetPrimaryDevice());
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(6, device->GetModel());
    EXPECT_EQ(wxS("PO2-366"), device->GetDeviceName());
    EXPECT_EQ(wxS("2019B12N007F3"), device->GetSerial());
    EXPECT_EQ(3, device->GetFirmwareVersion());
    EXPECT_FALSE(device->GetUsb().IsOpen()); // closed after identification
    ASSERT_EQ(2u, device->GetAnalogChannels().size());
    EXPECT_TRUE(device->GetDigitalInputChannels().empty());
    EXPECT_TRUE(device->GetOutputChannels().empty());
    EXPECT_EQ(wxS("Pulse"), device->GetAnalogChannel(0)->GetModeName());
    EXPECT_EQ(wxS("% SpO2"), device->GetAnalogChannel(1)->GetModeUnits());
    // Saturation arrives as a percentage already and is passed on one to one, whereas the pulse
    // wave is spread over -10 to 10 V.
    EXPECT_FLOAT_EQ(97.0f, device->GetAnalogChannel(1)->RawToUnits(97));
    EXPECT_FLOAT_EQ(-10.0f, device->GetAnalogChannel(0)->RawToUnits(0));
    EXPECT_FLOAT_EQ(10.0f, device->GetAnalogChannel(0)->RawToUnits(65535));

    ConfigureLetterDevice(*device, m_settings, 1000, 0b11, 0, false);
    ASSERT_EQ(1, device->GetOversampling());
    Recorder().ClearRequestLog();
    const size_t samples = 4000;
    std::vector<float> all;
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device->StartDevice(0));
        // Two inputs at 1000/s are 2000 conversions: 65536 - 24000000 / 2000 = 53536.
        ExpectRequests(Recorder().GetRequestLog(), {{82, 0x3, 53536, 0}});
        std::atomic<bool> run{true};
        std::vector<float> values(2000);
        ASSERT_TRUE(WaitUntil(
            [&]
            {
                int n = 1000;
                const int result = device->ReadData(values.data(), 2000, n, nullptr, &run);
                EXPECT_TRUE(result == 0 || result == -3) << result;
                all.insert(all.end(), values.begin(), values.begin() + n * 2);
                return all.size() >= samples * 2;
            }));
    }
    bool sawChange = false;
    for (size_t s = 0; s < samples; ++s)
    {
        const std::vector<uint8_t> frame = Recorder().GetSubFrame(s);
        ASSERT_EQ(4u, frame.size());
        ASSERT_NEAR(-10.0 + 20.0 * WordAt(frame, 0) / 65535.0, all[2 * s], 1e-4) << s;
        ASSERT_NEAR(WordAt(frame, 1), all[2 * s + 1], 1e-3) << s;
        // Compares with the saturation of the first sample, so that a channel stuck at one value
        // does not pass.
        sawChange = sawChange || all[2 * s + 1] != all[1];
    }
    EXPECT_TRUE(sawChange);
    EXPECT_GE(all[1], 96.0f);
    EXPECT_LE(all[1], 98.0f);
    Recorder().ClearRequestLog();
    EXPECT_EQ(0, device->StopOutputs());
    // Accepted with 0 but not sent: the oximeter has no outputs, and the log below holds just the
    // 80 of Stop.
    EXPECT_EQ(0, device->SetDigitalOutputs(0xF));
    EXPECT_EQ(0, device->Stop());
    ExpectRequests(Recorder().GetRequestLog(), {{80, 21, 1, 0}});
    // A failed 82 is let pass by the oximeter.
    Recorder().FailNextRequests(1, 82);
    EXPECT_EQ(0, device->StartDevice(0));
    EXPECT_EQ(0, device->Stop());
}

}  // namespace OjuDeviceTestFile
