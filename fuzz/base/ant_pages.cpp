// The ANT stick's byte stream (ANT serial messages carrying the sensors' ANT+
// pages) through the serial ANT library's receive thread, each broadcast
// decoded as the heart-rate, power and muscle-oxygen devices decode it.
// Input: byte 0 the length of each read the stick answers (1 to 256), then the
// stream; after it the stick is gone.
#include "FuzzSupport.h"

#include "devices/ant/AntPlusPages.h"
#include "platform/AntLibrary.h"
#include "platform/AntSerialLibrary.h"
#include "platform/AntTransport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
class CInputStick : public IAntTransport
{
public:
    CInputStick(const uint8_t* data, size_t size, size_t piece) : m_data(data), m_size(size), m_piece(piece) {}
    bool Open(uint8_t, uint32_t) override { return true; }
    void Close() override {}
    bool Write(const uint8_t*, size_t) override { return true; }
    int Read(uint8_t* buffer, size_t capacity, int) override
    {
        if (m_at >= m_size)
        {
            m_gone.store(true, std::memory_order_release);
            return -1;
        }
        const size_t n = std::min({m_piece, capacity, m_size - m_at});
        std::memcpy(buffer, m_data + m_at, n);
        m_at += n;
        return static_cast<int>(n);
    }
    void Nap(uint32_t) override {}
    bool Gone() const { return m_gone.load(std::memory_order_acquire); }

private:
    const uint8_t* m_data;
    size_t m_size, m_piece, m_at = 0;
    std::atomic<bool> m_gone{false};
};

// The library's message buffers, one per channel and one for responses, each
// with a guard behind it that no copy may reach.
constexpr size_t GUARD = 16;
uint8_t g_buffers[ANT_CHANNEL_COUNT + 1][ANT_MESSAGE_BUFFER_SIZE + GUARD];
std::atomic<int64_t> g_sum{0};

bool OnChannel(uint8_t channel, uint8_t event)
{
    if (channel >= ANT_CHANNEL_COUNT)
        vgf::fuzz::Fail("an event for a channel the stick does not have");
    if (event != ANT_EVENT_RX_BROADCAST)
        return true;
    const uint8_t* message = g_buffers[channel];
    float power = 0, cadence = 0;
    int32_t smo2 = 0, totalHb = 0;
    int64_t value = antplus::HeartRateOf(message);
    if (antplus::DecodePowerPage(message, power, cadence))
        value += static_cast<int64_t>(power + cadence);
    if (antplus::DecodeMuscleOxygenPage(message, smo2, totalHb))
        value += smo2 + totalHb;
    g_sum.fetch_add(value, std::memory_order_relaxed);
    return true;
}

bool OnResponse(uint8_t, uint8_t)
{
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size > 0)
    {
        std::memset(g_buffers, 0, sizeof g_buffers);
        CInputStick stick(data + 1, size - 1, size_t{data[0]} + 1);
        {
            CAntSerialLibrary library(stick);
            for (uint8_t channel = 0; channel < ANT_CHANNEL_COUNT; ++channel)
                library.AssignChannelEventFunction(channel, OnChannel, g_buffers[channel]);
            library.AssignResponseFunction(OnResponse, g_buffers[ANT_CHANNEL_COUNT]);
            if (!library.Init(0, 57600, 1, 0))
                vgf::fuzz::Fail("the library did not open the stick");
            while (!stick.Gone())
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            library.Close();
        }
        for (const auto& buffer : g_buffers)
            for (size_t i = ANT_MESSAGE_BUFFER_SIZE; i < sizeof buffer; ++i)
                if (buffer[i] != 0)
                    vgf::fuzz::Fail("a message was copied past the library's buffer");
    }
    vgf::fuzz::AfterCall();
    return 0;
}
