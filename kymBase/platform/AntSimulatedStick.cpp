#include "platform/AntSimulatedStick.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
constexpr double SIM_PI = 3.14159265358979323846;
constexpr auto SIM_PAGE_PERIOD = std::chrono::milliseconds(250);
constexpr uint8_t SIM_ANT_PLUS_FREQUENCY = 57;
constexpr uint8_t SIM_HEART_RATE_TYPE = 120;
constexpr uint8_t SIM_BIKE_POWER_TYPE = 11;
constexpr uint8_t SIM_MUSCLE_OXYGEN_TYPE = 31;
constexpr uint8_t SIM_RESPONSE_WRONG_STATE = 0x15;
constexpr double SIM_HEART_EPOCH = 10.0;         // s of the sensor's clock before the open
constexpr int SIM_HEART_BACKGROUND_EVERY = 65;   // pages per block that ends in four background pages

std::string AntTrimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> AntSplit(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(separator, start);
        if (end == std::string::npos)
            end = text.size();
        parts.push_back(AntTrimmed(text.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

unsigned AntParseSensors(const std::string& text)
{
    unsigned sensors = 0;
    for (const std::string& name : AntSplit(text, '+'))
    {
        if (name == "hr")
            sensors |= CAntSimulatedStick::SENSOR_HEART_RATE;
        else if (name == "power")
            sensors |= CAntSimulatedStick::SENSOR_BIKE_POWER;
        else if (name == "moxy")
            sensors |= CAntSimulatedStick::SENSOR_MUSCLE_OXYGEN;
    }
    return sensors;
}

unsigned AntSensorOfType(uint8_t deviceType)
{
    switch (deviceType)
    {
    case SIM_HEART_RATE_TYPE: return CAntSimulatedStick::SENSOR_HEART_RATE;
    case SIM_BIKE_POWER_TYPE: return CAntSimulatedStick::SENSOR_BIKE_POWER;
    case SIM_MUSCLE_OXYGEN_TYPE: return CAntSimulatedStick::SENSOR_MUSCLE_OXYGEN;
    default: return 0;
    }
}
} // namespace

CAntSimulatedStick* CAntSimulatedStick::FromEnvironment()
{
    static std::unique_ptr<CAntSimulatedStick> sticks = []() -> std::unique_ptr<CAntSimulatedStick> {
        const char* value = std::getenv(SIMULATED_ANT_VARIABLE);
        const std::string text = value ? AntTrimmed(value) : std::string();
        if (text.empty())
            return nullptr;
        auto made = std::make_unique<CAntSimulatedStick>(text);
        return made->m_sticks.empty() ? nullptr : std::move(made);
    }();
    return sticks.get();
}

CAntSimulatedStick::CAntSimulatedStick(const std::string& text) : m_hr_previous_beat(m_heart.BeatTime(-1))
{
    int position = 0;
    for (const std::string& entry : AntSplit(text, ';'))
    {
        const size_t colon = entry.find(':');
        if (AntTrimmed(entry.substr(0, colon)) != "stick")
            continue;
        Stick stick;
        stick.port = position++;
        if (colon != std::string::npos)
            for (const std::string& option : AntSplit(entry.substr(colon + 1), ','))
            {
                const size_t equals = option.find('=');
                if (equals == std::string::npos)
                    continue;
                const std::string key = AntTrimmed(option.substr(0, equals));
                const std::string value = AntTrimmed(option.substr(equals + 1));
                if (key == "port")
                    stick.port = std::atoi(value.c_str());
                else if (key == "sensors")
                    stick.sensors = value == "none" ? 0u : AntParseSensors(value);
            }
        m_sticks.push_back(stick);
    }
}

CAntSimulatedStick::~CAntSimulatedStick() = default;

bool CAntSimulatedStick::Open(uint8_t usbDevice, uint32_t /*baud*/)
{
    std::lock_guard lock(m_mutex);
    for (size_t i = 0; i < m_sticks.size(); ++i)
    {
        if (m_sticks[i].port != usbDevice || !m_sticks[i].attached)
            continue;
        m_open_stick = static_cast<int>(i);
        m_detached = false;
        m_key_set = false;
        m_channels = {};
        m_out.clear();
        m_opened_at = std::chrono::steady_clock::now();
        // The subject's heart is measured from the open on: beat 0 falls there.
        m_hr_next_beat = 1;
        m_hr_last_beat = 0.0;
        m_hr_previous_beat = m_heart.BeatTime(-1);
        m_page_number = 0;
        m_opens.fetch_add(1);
        return true;
    }
    return false;
}

void CAntSimulatedStick::Close()
{
    std::lock_guard lock(m_mutex);
    m_open_stick = -1;
    m_channels = {};
    m_out.clear();
    m_changed.notify_all();
}

bool CAntSimulatedStick::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open_stick >= 0 && !m_detached;
}

bool CAntSimulatedStick::Write(const uint8_t* data, size_t size)
{
    std::lock_guard lock(m_mutex);
    if (m_open_stick < 0 || m_detached || m_writes_fail)
        return false;
    m_parser.Feed(data, size, [this](const ant::Message& message) { Take(message); });
    m_changed.notify_all();
    return true;
}

void CAntSimulatedStick::QueueLocked(uint8_t id, const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes = ant::Frame(id, data, size);
    m_out.insert(m_out.end(), bytes.begin(), bytes.end());
}

void CAntSimulatedStick::Queue(uint8_t id, std::initializer_list<uint8_t> data)
{
    QueueLocked(id, data.begin(), data.size());
}

void CAntSimulatedStick::Take(const ant::Message& message)
{
    m_command_ids.push_back(message.id);
    const std::vector<uint8_t>& d = message.data;
    const uint8_t channel = d.empty() ? 0 : d[0];
    const bool valid = channel < m_channels.size();
    auto respond = [&](uint8_t code) { Queue(ant::MSG_CHANNEL_EVENT, {channel, message.id, code}); };
    switch (message.id)
    {
    case ant::MSG_RESET_SYSTEM:
        m_resets.fetch_add(1);
        m_channels = {};
        m_key_set = false;
        Queue(ant::MSG_STARTUP, {0x20});
        break;
    case ant::MSG_NETWORK_KEY:
        m_key_set = d.size() >= 9 && channel == 0;
        respond(ant::RESPONSE_NO_ERROR);
        break;
    case ant::MSG_ASSIGN_CHANNEL:
        if (!valid || d.size() < 3 || m_channels[channel].open)
        {
            respond(SIM_RESPONSE_WRONG_STATE);
            break;
        }
        m_channels[channel].assigned = true;
        m_channels[channel].network = d[2];
        respond(ant::RESPONSE_NO_ERROR);
        break;
    case ant::MSG_CHANNEL_ID:
        if (valid && d.size() >= 5)
            m_channels[channel].device_type = d[3];
        respond(valid ? ant::RESPONSE_NO_ERROR : SIM_RESPONSE_WRONG_STATE);
        break;
    case ant::MSG_SEARCH_TIMEOUT:
        if (valid && d.size() >= 2)
            m_channels[channel].search_timeout = d[1];
        respond(valid ? ant::RESPONSE_NO_ERROR : SIM_RESPONSE_WRONG_STATE);
        break;
    case ant::MSG_RF_FREQUENCY:
        if (valid && d.size() >= 2)
            m_channels[channel].frequency = d[1];
        respond(valid ? ant::RESPONSE_NO_ERROR : SIM_RESPONSE_WRONG_STATE);
        break;
    case ant::MSG_OPEN_CHANNEL:
        if (!valid || !m_channels[channel].assigned || m_channels[channel].open)
        {
            respond(SIM_RESPONSE_WRONG_STATE);
            break;
        }
        m_channels[channel].open = true;
        m_next_page[channel] = std::chrono::steady_clock::now() + SIM_PAGE_PERIOD;
        respond(ant::RESPONSE_NO_ERROR);
        break;
    case ant::MSG_CLOSE_CHANNEL:
        if (!valid || !m_channels[channel].open)
        {
            respond(SIM_RESPONSE_WRONG_STATE);
            break;
        }
        m_channels[channel].open = false;
        respond(ant::RESPONSE_NO_ERROR);
        Queue(ant::MSG_CHANNEL_EVENT, {channel, ant::EVENT_MESSAGE_ID, ant::EVENT_CHANNEL_CLOSED});
        break;
    default:
        break;
    }
}

std::array<uint8_t, 8> CAntSimulatedStick::NextPage(int /*channel*/, uint8_t deviceType)
{
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_opened_at).count();
    std::array<uint8_t, 8> page{};
    if (deviceType == SIM_HEART_RATE_TYPE)
        page = NextHeartRatePage(t);
    else if (deviceType == SIM_BIKE_POWER_TYPE)
    {
        const int power = static_cast<int>(std::lround(200.0 + 50.0 * std::sin(2.0 * SIM_PI * t / 15.0)));
        const int cadence = static_cast<int>(std::lround(85.0 + 5.0 * std::sin(2.0 * SIM_PI * t / 25.0)));
        ++m_power_events;
        m_accumulated_power = static_cast<uint16_t>(m_accumulated_power + power);
        page = {0x10, m_power_events, 0xFF, static_cast<uint8_t>(cadence),
                static_cast<uint8_t>(m_accumulated_power & 0xFF), static_cast<uint8_t>(m_accumulated_power >> 8),
                static_cast<uint8_t>(power & 0xFF), static_cast<uint8_t>(power >> 8)};
    }
    else if (deviceType == SIM_MUSCLE_OXYGEN_TYPE)
    {
        const uint16_t smo2 = static_cast<uint16_t>(std::lround(650.0 + 50.0 * std::sin(2.0 * SIM_PI * t / 30.0)));
        const uint16_t totalHb = static_cast<uint16_t>(std::lround(1250.0 + 40.0 * std::sin(2.0 * SIM_PI * t / 40.0)));
        ++m_moxy_events;
        page = {0x01,
                m_moxy_events,
                0x00,
                0x00,
                static_cast<uint8_t>(totalHb & 0xFF),
                static_cast<uint8_t>(((totalHb >> 8) & 0x0F) | ((m_previous_smo2 & 0x0F) << 4)),
                static_cast<uint8_t>(((m_previous_smo2 >> 4) & 0x3F) | ((smo2 & 0x03) << 6)),
                static_cast<uint8_t>(smo2 >> 2)};
        m_previous_smo2 = smo2;
    }
    return page;
}

std::array<uint8_t, 8> CAntSimulatedStick::NextHeartRatePage(double t)
{
    while (m_heart.BeatTime(m_hr_next_beat) <= t)
    {
        m_hr_previous_beat = m_hr_last_beat;
        m_hr_last_beat = m_heart.BeatTime(m_hr_next_beat);
        ++m_hr_next_beat;
        ++m_hr_count;
    }
    // Event times count 1/1024 s from the sensor's own start, a while before
    // the stick was opened, so that the beat before the first stays positive.
    const auto eventTime = [](double seconds) {
        return static_cast<uint16_t>(std::llround((SIM_HEART_EPOCH + seconds) * 1024.0) & 0xFFFF);
    };
    const uint16_t last = eventTime(m_hr_last_beat);
    const uint16_t previous = eventTime(m_hr_previous_beat);
    const uint16_t interval = static_cast<uint16_t>(last - previous);
    const int rate = static_cast<int>(std::lround(60.0 * 1024.0 / std::max<int>(interval, 1)));
    const uint8_t computed = static_cast<uint8_t>(std::clamp(rate, 0, 255));

    const int index = m_page_number++;
    const bool toggle = (index / 4) % 2 != 0;
    const int inBlock = index % SIM_HEART_BACKGROUND_EVERY;
    std::array<uint8_t, 8> page{};
    if (inBlock >= SIM_HEART_BACKGROUND_EVERY - 4)
    {
        // Background pages in turn: operating time (2 s steps), maker and
        // serial number, versions and model.
        const int background = 1 + (index / SIM_HEART_BACKGROUND_EVERY) % 3;
        const auto operating = static_cast<uint32_t>((SIM_HEART_EPOCH + t) / 2.0);
        if (background == 1)
            page = {0x01, static_cast<uint8_t>(operating & 0xFF), static_cast<uint8_t>((operating >> 8) & 0xFF),
                    static_cast<uint8_t>((operating >> 16) & 0xFF), 0, 0, 0, 0};
        else if (background == 2)
            page = {0x02, 0xFF, 0x34, 0x12, 0, 0, 0, 0};
        else
            page = {0x03, 0x01, 0x01, 0x01, 0, 0, 0, 0};
    }
    else
        page = {0x04, 0xFF, static_cast<uint8_t>(previous & 0xFF), static_cast<uint8_t>(previous >> 8), 0, 0, 0, 0};
    if (toggle)
        page[0] |= 0x80;
    page[4] = static_cast<uint8_t>(last & 0xFF);
    page[5] = static_cast<uint8_t>(last >> 8);
    page[6] = m_hr_count;
    page[7] = computed;
    return page;
}

void CAntSimulatedStick::SendDuePages(std::chrono::steady_clock::time_point now)
{
    if (!m_automatic || !m_key_set || m_open_stick < 0)
        return;
    for (size_t c = 0; c < m_channels.size(); ++c)
    {
        const Channel& channel = m_channels[c];
        if (!SendsPages(c) || now < m_next_page[c])
            continue;
        m_next_page[c] += SIM_PAGE_PERIOD;
        if (m_next_page[c] < now)
            m_next_page[c] = now + SIM_PAGE_PERIOD; // after a long pause the sensor does not catch up
        const std::array<uint8_t, 8> page = NextPage(static_cast<int>(c), channel.device_type);
        uint8_t data[9] = {static_cast<uint8_t>(c)};
        std::copy(page.begin(), page.end(), data + 1);
        QueueLocked(ant::MSG_BROADCAST_DATA, data, sizeof data);
    }
}

bool CAntSimulatedStick::SendsPages(size_t c) const
{
    if (!m_automatic || !m_key_set || m_open_stick < 0 || m_detached)
        return false;
    const Channel& channel = m_channels[c];
    const unsigned inReach = m_sticks[static_cast<size_t>(m_open_stick)].sensors;
    return channel.open && channel.frequency == SIM_ANT_PLUS_FREQUENCY && channel.network == 0 &&
           (AntSensorOfType(channel.device_type) & inReach) != 0;
}

int CAntSimulatedStick::Read(uint8_t* buffer, size_t capacity, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;)
    {
        if (m_open_stick < 0 || m_detached)
            return -1;
        const auto now = std::chrono::steady_clock::now();
        SendDuePages(now);
        if (!m_out.empty())
        {
            const size_t n = std::min(capacity, m_out.size());
            std::copy_n(m_out.begin(), n, buffer);
            m_out.erase(m_out.begin(), m_out.begin() + static_cast<std::ptrdiff_t>(n));
            return static_cast<int>(n);
        }
        if (now >= deadline)
            return 0;
        auto wake = deadline;
        for (size_t c = 0; c < m_channels.size(); ++c)
            if (SendsPages(c))
                wake = std::min(wake, m_next_page[c]);
        m_changed.wait_until(lock, wake);
    }
}

void CAntSimulatedStick::Nap(uint32_t milliseconds)
{
    if (!m_instant_naps.load())
        IAntTransport::Nap(milliseconds);
}

void CAntSimulatedStick::SetAutomaticPages(bool on)
{
    std::lock_guard lock(m_mutex);
    m_automatic = on;
    m_changed.notify_all();
}

bool CAntSimulatedStick::InjectPage(uint8_t channel, const std::array<uint8_t, 8>& page)
{
    std::lock_guard lock(m_mutex);
    if (channel >= m_channels.size() || !m_channels[channel].open || m_open_stick < 0)
        return false;
    uint8_t data[9] = {channel};
    std::copy(page.begin(), page.end(), data + 1);
    QueueLocked(ant::MSG_BROADCAST_DATA, data, sizeof data);
    m_changed.notify_all();
    return true;
}

void CAntSimulatedStick::SetWritesFail(bool fail)
{
    std::lock_guard lock(m_mutex);
    m_writes_fail = fail;
}

void CAntSimulatedStick::Detach()
{
    std::lock_guard lock(m_mutex);
    m_detached = true;
    m_changed.notify_all();
}

CAntSimulatedStick::Channel CAntSimulatedStick::GetChannel(uint8_t channel) const
{
    std::lock_guard lock(m_mutex);
    return channel < m_channels.size() ? m_channels[channel] : Channel{};
}

bool CAntSimulatedStick::HasNetworkKey() const
{
    std::lock_guard lock(m_mutex);
    return m_key_set;
}

std::vector<uint8_t> CAntSimulatedStick::GetCommandIds() const
{
    std::lock_guard lock(m_mutex);
    return m_command_ids;
}

std::array<uint8_t, 8> CAntSimulatedStick::HeartRatePageAt(double seconds)
{
    std::lock_guard lock(m_mutex);
    return NextHeartRatePage(seconds);
}
