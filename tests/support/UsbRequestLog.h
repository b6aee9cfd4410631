#pragma once
// Checks of the vendor requests a simulated recorder received, and a wait on a
// condition with a generous limit, shared by the recorder drivers' tests.
#include "platform/usb/UsbBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Polls the condition every millisecond; false when it does not hold within the limit.
inline bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 60000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One expected device-to-host vendor request.
struct Req
{
    uint8_t request;
    uint16_t value;
    uint16_t index;
    uint16_t length;
};

inline bool operator==(const UsbSetupPacket& a, const Req& b)
{
    return a.requestType == USB_REQUEST_TYPE_VENDOR_IN && a.request == b.request && a.value == b.value &&
           a.index == b.index && a.length == b.length;
}

inline std::string Describe(const std::vector<UsbSetupPacket>& log)
{
    std::string text;
    for (const auto& p : log)
        text += "{" + std::to_string(p.requestType) + " " + std::to_string(p.request) + " " +
                std::to_string(p.value) + " " + std::to_string(p.index) + " " + std::to_string(p.length) + "} ";
    return text;
}

inline void ExpectRequests(const std::vector<UsbSetupPacket>& log, const std::vector<Req>& expected)
{
    ASSERT_EQ(expected.size(), log.size()) << Describe(log);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(log[i] == expected[i]) << "request " << i << ": " << Describe(log);
}

// How many times the request was sent (the length not compared).
inline size_t CountRequests(const std::vector<UsbSetupPacket>& log, const Req& r)
{
    size_t n = 0;
    for (const auto& p : log)
        n += p.request == r.request && p.value == r.value && p.index == r.index ? 1 : 0;
    return n;
}
