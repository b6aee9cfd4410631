#pragma once
// A fixture for a recorder driver's tests against simulated recorders: plugs
// them in, sets a lone device up for one recording, starts it and steps the
// recorder's manual clock until the transport holds the bytes.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/AcquisitionSettings.h"
#include "acquisition/Device.h"
#include "foundation/ResultCodes.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include "support/SimulatedUsb.h"
#include "support/UsbRequestLog.h"
#include "support/WaitingReadStepper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Steps a recorder's manual clock by 2 s whenever a read waits for samples, so
// that synchronous reads (captures, a drain) find what they wait for.
class CClockStepper : public CWaitingReadStepper
{
public:
    explicit CClockStepper(CSimulatedUsbRecorder& recorder, uint64_t stepMicroseconds = 2000000)
        : CWaitingReadStepper(recorder, stepMicroseconds, std::chrono::milliseconds(1))
    {
    }
};

class CRecorderDriverTest : public ::testing::Test
{
protected:
    void Plug(const std::string& text)
    {
        ASSERT_TRUE(m_usb.Plug(text));
        m_recorders = m_usb.Recorders();
    }

    template <class Recorder>
    Recorder& RecorderAt(size_t index)
    {
        return static_cast<Recorder&>(*m_recorders.at(index));
    }

    // Settings for a lone device with analog input 0 in the given mode and,
    // where the device has them, output 0 and digital input 0 recorded.
    void Configure(CDevice& device, double speed, int mode, bool output, bool digital)
    {
        device.SetFirstDevice(true);
        device.SetLastDevice(true);
        ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(m_settings));
        m_settings.m_ain_settings.at(0).SetModeIndex(mode);
        if (!m_settings.m_dac_settings.empty())
            m_settings.m_dac_settings.at(0).SetModeIndex(output ? 0 : -1);
        if (!m_settings.m_din_settings.empty())
            m_settings.m_din_settings.at(0).SetModeIndex(digital ? 0 : -1);
        m_settings.UpdateChannelMasks(false);
        m_settings.m_speed = speed;
        ASSERT_EQ(0, device.DeviceSetup(m_settings, 4096, 1));
    }

    void StartRecording(CDevice& device)
    {
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
        ASSERT_EQ(0, device.StartDevice(0));
    }

    // Steps the clock of recorder 0 and waits until the transport holds the bytes.
    void Deliver(CDevice& device, uint64_t microseconds, int64_t bytes)
    {
        m_recorders.at(0)->AdvanceClock(microseconds);
        ASSERT_TRUE(WaitUntil([&] { return device.GetUsb().GetBytesAvailable() >= bytes; }))
            << device.GetUsb().GetBytesAvailable();
    }

    // Reads through the recording module, stepping recorder 0's clock 10 ms (or the
    // given step) at a time, until `frames` frames of `width` values have come (every
    // read succeeding or waiting for data), `bufferValues` values a read at the most;
    // `all` holds them.
    void ReadThroughModule(CAcquisitionModule& module, int width, size_t frames, std::vector<float>& all,
                           size_t bufferValues = 4096, uint64_t stepMicroseconds = 10000)
    {
        std::vector<float> values(bufferValues);
        ASSERT_TRUE(WaitUntil([&] {
            m_recorders.at(0)->AdvanceClock(stepMicroseconds);
            int got = 0;
            const int r = module.ReadData(values.data(), static_cast<int>(values.size()), got, nullptr, nullptr);
            EXPECT_TRUE(r == 0 || r == vgf::WARN_WAITING_FOR_DATA) << r;
            all.insert(all.end(), values.begin(), values.begin() + width * got);
            return all.size() >= frames * static_cast<size_t>(width);
        }));
    }

    // Recorder 0 unplugged while the device records: a read ends in a failure and
    // delivers nothing. The device is then stopped and closed as identification leaves it.
    void ExpectUnplugEndsTheReads(CDevice& device, std::vector<float>& values, std::atomic<bool>& run)
    {
        m_recorders.at(0)->Disconnect();
        m_recorders.at(0)->AdvanceClock(50000);
        int frames = 0;
        int result = 0;
        ASSERT_TRUE(WaitUntil([&] {
            frames = 10;
            result = device.ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, &run);
            return result != 0 && result != vgf::WARN_WAITING_FOR_DATA;
        }));
        EXPECT_EQ(0, frames);
        EXPECT_TRUE(result == vgf::ERR_HARDWARE_COMMUNICATION || result == vgf::ERR_RECORDING_MUST_STOP) << result;
        device.Stop();
        device.GetUsb().CloseUsbDev();
    }

    // Another model plugged at the device's index: the set-up refuses it (7) before
    // any request reaches the recorder.
    void ExpectAnotherModelRefused(CDevice& device, const std::string& plug)
    {
        ASSERT_NO_FATAL_FAILURE(Plug(plug));
        m_recorders.at(0)->ClearRequestLog();
        EXPECT_EQ(7, device.PreStartSetup(nullptr));
        EXPECT_EQ(7, device.StartAcquisition(0));
        EXPECT_TRUE(m_recorders.at(0)->GetRequestLog().empty());
    }

    CAcquisitionSettings m_settings;
    std::vector<std::shared_ptr<CSimulatedUsbRecorder>> m_recorders;

private:
    CScopedSimulatedUsb m_usb;
};
