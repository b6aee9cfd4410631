#pragma once
// Simulated ANT USB sticks with ANT+ sensors in reach, behind the byte link
// the ANT library uses, chosen by the environment variable VGF_SIMULATED_ANT:
//
//   VGF_SIMULATED_ANT="stick"
//   VGF_SIMULATED_ANT="stick:port=1,sensors=hr+power"
//
// Entries are separated by ';', each "stick" optionally followed by ':' and
// comma-separated options: port=N (the USB device number it answers at;
// default its place among the entries), sensors=... (those in reach, joined
// by '+': hr heart rate, power bicycle power and cadence, moxy muscle oxygen,
// none; default all three). The stick speaks the ANT serial messages: it
// answers every command, keeps the channels' configuration, and while a
// receive channel is open on the ANT+ frequency (57) with a network key set
// and a sensor of its device type in reach, sends that sensor's main data
// page four times a second (heart rate 120, bike power 11, muscle oxygen 31).
// Any network key is taken: the simulation cannot know the ANT+ one.
//
// The heart-rate sensor measures CSimulatedHeart from the moment the stick is
// opened: its pages carry the time of the last beat and of the one before it
// (page 4, with the background pages 1 to 3 in blocks of four every 65 pages,
// as the profile has them), the beat count, and the rate of the last R-R
// interval, so that the rate and the beat times of every page agree.
#include "platform/AntTransport.h"
#include "platform/AntMessage.h"
#include "platform/SimulatedHeart.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

constexpr const char* SIMULATED_ANT_VARIABLE = "VGF_SIMULATED_ANT";

class CAntSimulatedStick : public IAntTransport
{
public:
    enum ESensor : unsigned
    {
        SENSOR_HEART_RATE = 1,
        SENSOR_BIKE_POWER = 2,
        SENSOR_MUSCLE_OXYGEN = 4,
        SENSOR_ALL = 7,
    };
    struct Stick
    {
        int port = 0;
        unsigned sensors = SENSOR_ALL;
        bool attached = true;
    };
    struct Channel
    {
        bool assigned = false;
        bool open = false;
        uint8_t network = 0;
        uint8_t device_type = 0;
        uint8_t frequency = 66;
        uint8_t search_timeout = 0;
    };

    // The sticks of the variable's text; null when it names none.
    static CAntSimulatedStick* FromEnvironment();
    // The sticks of one text (the variable's grammar); unknown entries are skipped.
    explicit CAntSimulatedStick(const std::string& text = "stick");
    ~CAntSimulatedStick() override;

    bool Open(uint8_t usbDevice, uint32_t baud) override;
    void Close() override;
    bool Write(const uint8_t* data, size_t size) override;
    int Read(uint8_t* buffer, size_t capacity, int timeoutMs) override;
    void Nap(uint32_t milliseconds) override;

    // ---- Test hooks (any thread) ----
    std::vector<Stick>& Sticks() { return m_sticks; }
    // Off: only injected pages are sent.
    void SetAutomaticPages(bool on);
    // Naps return at once.
    void SetInstantNaps(bool on) { m_instant_naps = on; }
    // Queues one broadcast page on a channel; false when the channel is not open.
    bool InjectPage(uint8_t channel, const std::array<uint8_t, 8>& page);
    // Writes fail from now on (the stick stops taking commands).
    void SetWritesFail(bool fail);
    // Pulls the open stick out: reads answer -1 until it is opened again.
    void Detach();
    Channel GetChannel(uint8_t channel) const;
    bool HasNetworkKey() const;
    int GetOpenCount() const { return m_opens.load(); }
    int GetResetCount() const { return m_resets.load(); }
    bool IsOpen() const;
    // Ids of the commands taken since the stick was made, in order.
    std::vector<uint8_t> GetCommandIds() const;
    // The heart-rate sensor's next page as it would send it `seconds` after
    // the open (times only forward), without waiting for the clock.
    std::array<uint8_t, 8> HeartRatePageAt(double seconds);

private:
    void Take(const ant::Message& message);
    void Queue(uint8_t id, std::initializer_list<uint8_t> data);
    void QueueLocked(uint8_t id, const uint8_t* data, size_t size);
    // The pages that fell due by now, queued.
    void SendDuePages(std::chrono::steady_clock::time_point now);
    // Whether channel c gets a sensor's pages now.
    bool SendsPages(size_t c) const;
    std::array<uint8_t, 8> NextPage(int channel, uint8_t deviceType);
    std::array<uint8_t, 8> NextHeartRatePage(double t);

    std::vector<Stick> m_sticks;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_open_stick = -1;       // index into m_sticks
    bool m_detached = false;
    bool m_automatic = true;
    bool m_writes_fail = false;
    std::atomic<bool> m_instant_naps{false};
    bool m_key_set = false;
    std::array<Channel, 8> m_channels{};
    std::array<std::chrono::steady_clock::time_point, 8> m_next_page{};
    std::deque<uint8_t> m_out;
    std::vector<uint8_t> m_command_ids;
    ant::CMessageParser m_parser;
    std::chrono::steady_clock::time_point m_opened_at;
    std::atomic<int> m_opens{0};
    std::atomic<int> m_resets{0};
    // State of the simulated sensors' pages.
    CSimulatedHeart m_heart;
    long long m_hr_next_beat = 1;  // the first beat not yet passed (beat 0 falls at the open)
    double m_hr_last_beat = 0.0;   // seconds after the open
    double m_hr_previous_beat = 0.0;
    uint8_t m_hr_count = 0;
    uint8_t m_power_events = 0;
    uint16_t m_accumulated_power = 0;
    uint8_t m_moxy_events = 0;
    uint16_t m_previous_smo2 = 0;
    int m_page_number = 0;
};
