#pragma once
// Checks of letter requests (reads and writes) a simulated recorder received,
// and the set-up of a lone device with chosen inputs, outputs and digital
// inputs recorded, for the drivers of the letter-request recorders.
#include "acquisition/AcquisitionSettings.h"
#include "acquisition/Device.h"
#include "channels/DacChannelSettings.h"
#include "platform/usb/UsbBackend.h"

#include "support/UsbRequestLog.h"

#include <gtest/gtest.h>

#include <vector>

// One expected request: 'r' a read (8-byte reply, device to host), 'w' a write without data.
struct LetterReq
{
    char kind;
    uint8_t request;
    uint16_t value;
    uint16_t index;
};

inline void ExpectLetterRequests(const std::vector<UsbSetupPacket>& log, const std::vector<LetterReq>& expected)
{
    ASSERT_EQ(expected.size(), log.size()) << Describe(log);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const LetterReq& e = expected[i];
        const uint8_t type = e.kind == 'r' ? USB_REQUEST_TYPE_VENDOR_IN : USB_REQUEST_TYPE_VENDOR_OUT;
        const uint16_t length = e.kind == 'r' ? 8 : 0;
        EXPECT_TRUE(log[i].requestType == type && log[i].request == e.request && log[i].value == e.value &&
                    log[i].index == e.index && log[i].length == length)
            << "request " << i << " ('" << static_cast<char>(e.request) << "'): " << Describe(log);
    }
}

// Sets a lone device up: analog input i in its mode 0 when bit i of the mask
// is set, output k recorded when bit k of outputs is set, digital input 0
// recorded when asked.
inline void ConfigureLetterDevice(CDevice& device, CAcquisitionSettings& settings, double speed, uint32_t inputs,
                                  uint32_t outputs, bool digital)
{
    device.SetFirstDevice(true);
    device.SetLastDevice(true);
    ASSERT_EQ(0, device.GetDeviceAcquisitionSettings(settings));
    for (size_t i = 0; i < settings.m_ain_settings.size(); ++i)
        settings.m_ain_settings[i].SetModeIndex((inputs >> i) & 1u ? 0 : -1);
    for (size_t k = 0; k < settings.m_dac_settings.size(); ++k)
        settings.m_dac_settings[k].SetModeIndex((outputs >> k) & 1u ? 0 : -1);
    for (size_t k = 0; k < settings.m_din_settings.size(); ++k)
        settings.m_din_settings[k].SetModeIndex(digital && k == 0 ? 0 : -1);
    settings.UpdateChannelMasks(false);
    settings.m_speed = speed;
    ASSERT_EQ(0, device.DeviceSetup(settings, 4096, 1));
}

inline uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t word)
{
    return static_cast<uint16_t>(bytes.at(2 * word) | (bytes.at(2 * word + 1) << 8));
}

// A single pulse of 1 V for 0.1 s from 0 V, 0.2 s off, after 0.1 s: a short
// segment table for the output tests.
inline void SetShortPulse(CDacChannelSettings& s)
{
    s.m_mode = CDacChannelSettings::MODE_PULSE;
    s.m_amplitude = 1.0f;
    s.m_holding_level = 0.0f;
    s.m_pulse_width = 0.1f;
    s.m_off_time = 0.2f;
    s.m_delay = 0.1f;
    s.m_pulse_count = 1;
}
