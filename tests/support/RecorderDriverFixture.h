#pragma once
// A fixture for a recorder driver's tests against simulated recorders: plugs
// them in, sets a lone device up for one recording, starts it and steps the
// recorder's manual clock until the transport holds the bytes.
#include "acquisition/AcquisitionSettings.h"
#include "acquisition/Device.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include "support/SimulatedUsb.h"
#include "support/UsbRequestLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Steps a recorder's manual clock whenever a read waits for samples, so that
// synchronous reads (captures, a drain) find what they wait for.
class CClockStepper
{
public:
    explicit CClockStepper(CSimulatedUsbRecorder& recorder, uint64_t stepMicroseconds = 2000000)
        : m_recorder(recorder)
    {
        m_thread = std::thread([this, stepMicroseconds] {
            while (!m_stop.load())
            {
                if (m_recorder.GetWaitingReads() > 0)
                    m_recorder.AdvanceClock(stepMicroseconds);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~CClockStepper()
    {
        m_stop = true;
        m_thread.join();
    }
    CClockStepper(const CClockStepper&) = delete;
    CClockStepper& operator=(const CClockStepper&) = delete;

private:
    CSimulatedUsbRecorder& m_recorder;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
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

    CAcquisitionSettings m_settings;
    std::vector<std::shared_ptr<CSimulatedUsbRecorder>> m_recorders;

private:
    CScopedSimulatedUsb m_usb;
};
