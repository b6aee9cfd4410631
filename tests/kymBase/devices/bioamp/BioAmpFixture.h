#pragma once
// A fixture for the bio-amplifier drivers' tests: the simulated recorder,
// per-input mode choices, a recording read until enough values arrived, and
// the words the recorder sent.
#include "acquisition/AcquisitionModule.h"
#include "devices/bioamp/kymBioAmpDevice.h"
#include "platform/usb/SimulatedBioAmpRecorder.h"

#include "support/RecorderDriverFixture.h"

#include <gtest/gtest.h>

#include <thread>

class CBioAmpTest : public CRecorderDriverTest
{
protected:
    CSimulatedBioAmpRecorder& Recorder() { return RecorderAt<CSimulatedBioAmpRecorder>(0); }

    // A lone device with input i in mode modes[i] (-1: not recorded).
    void ConfigureModes(CDevice& device, double speed, const std::vector<int>& modes)
    {
        device.SetFirstDevice(true);
        device.SetLastDevice(true);
        ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(m_settings));
        for (size_t i = 0; i < m_settings.m_ain_settings.size() && i < device.GetAnalogChannels().size(); ++i)
            m_settings.m_ain_settings.at(i).SetModeIndex(i < modes.size() ? modes[i] : -1);
        m_settings.UpdateChannelMasks(false);
        m_settings.m_speed = speed;
        ASSERT_EQ(0, device.DeviceSetup(m_settings, 4096, 1));
    }

    void SetUpRecording(CDevice& device)
    {
        CClockStepper stepper(Recorder(), 100000);
        ASSERT_EQ(0, device.PreStartSetup(nullptr));
    }

    // Sets up, starts and reads until `count` frames of `inputs` values arrived.
    std::vector<float> Record(CDevice& device, int inputs, size_t count)
    {
        std::vector<float> all;
        CClockStepper stepper(Recorder(), 100000);
        EXPECT_EQ(0, device.PreStartSetup(nullptr));
        EXPECT_EQ(0, device.StartDevice(0));
        std::atomic<bool> run{true};
        std::vector<float> values(static_cast<size_t>(inputs) * 300);
        EXPECT_TRUE(WaitUntil([&] {
            int frames = 300;
            const int result = device.ReadData(values.data(), static_cast<int>(values.size()), frames, nullptr, &run);
            EXPECT_TRUE(result == 0 || result == -3) << result;
            if (result == 0)
                all.insert(all.end(), values.begin(), values.begin() + inputs * frames);
            return all.size() >= count * static_cast<size_t>(inputs);
        }));
        return all;
    }

    // The word at stream position p of sub-frame i as the recorder sent it.
    uint32_t SentWord(uint64_t i, size_t p)
    {
        const size_t w = static_cast<size_t>(Recorder().WordBytes());
        const std::vector<uint8_t> bytes = Recorder().GetSubFrame(i);
        uint32_t word = 0;
        for (size_t k = 0; k < w && (p * w + k) < bytes.size(); ++k)
            word |= static_cast<uint32_t>(bytes[p * w + k]) << (8 * k);
        return word;
    }

    // Runs the self-test with the clock stepped in large strides (each read
    // finds all its bytes at once).
    void RunSelfTest(CDevice& device)
    {
        CClockStepper stepper(Recorder(), 20000000);
        EXPECT_EQ(0, device.TestHardware(0, 0, 0));
    }

    // Runs the self-test while the recorder goes silent once the first setup
    // block has arrived: every read after that fails at once.
    void RunSilentSelfTest(CDevice& device)
    {
        std::atomic<bool> done{false};
        std::thread unplug([&] {
            WaitUntil([&] { return done.load() || !Recorder().GetBulkWrites().empty(); });
            Recorder().Disconnect();
        });
        Recorder().ClearRequestLog();
        EXPECT_EQ(0, device.TestHardware(0, 0, 0));
        done = true;
        unplug.join();
    }

    static size_t Occurrences(const wxString& text, const wxString& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != wxString::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
};

inline int ModeCount(CDevice& device, int channel)
{
    int n = 0;
    device.GetAnalogChannel(channel)->GetModeCount(n);
    return n;
}
