#pragma once
// A simulated serial device: the master side of a pseudo-terminal. The code
// under test opens the slave side (SlavePath) as its serial port; the test
// plays the device on the master side, writing what the device sends and
// reading what it receives.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

class CPseudoTerminal
{
public:
    CPseudoTerminal()
    {
        char name[256] = {};
        int slave = -1;
        if (openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return;
        m_slave_path = name;
        // Raw from the start, so that nothing written before the port is
        // opened comes back as an echo.
        termios tio{};
        tcgetattr(slave, &tio);
        cfmakeraw(&tio);
        tcsetattr(slave, TCSANOW, &tio);
        close(slave);
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~CPseudoTerminal() { CloseMaster(); }
    CPseudoTerminal(const CPseudoTerminal&) = delete;
    CPseudoTerminal& operator=(const CPseudoTerminal&) = delete;

    bool IsOpen() const { return m_master >= 0; }
    const std::string& SlavePath() const { return m_slave_path; }

    // The device sends the bytes; false when they could not all go out within a minute.
    bool Send(const std::string& bytes)
    {
        size_t sent = 0;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (sent < bytes.size() && std::chrono::steady_clock::now() < end && !m_hung_up.load())
        {
            const ssize_t count = write(m_master, bytes.data() + sent, bytes.size() - sent);
            if (count > 0)
                sent += static_cast<size_t>(count);
            else
            {
                pollfd out{m_master, POLLOUT, 0};
                poll(&out, 1, 100);
            }
        }
        return sent == bytes.size();
    }

    // What the device received, waiting until count bytes came (at most a minute).
    std::string Receive(size_t count)
    {
        std::string received;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (received.size() < count && std::chrono::steady_clock::now() < end && !m_hung_up.load())
        {
            char buffer[4096];
            const ssize_t got = read(m_master, buffer, std::min(sizeof buffer, count - received.size()));
            if (got > 0)
                received.append(buffer, static_cast<size_t>(got));
            else
            {
                pollfd in{m_master, POLLIN, 0};
                poll(&in, 1, 100);
            }
        }
        return received;
    }

    // From any thread: a Send or Receive under way on another thread gives up
    // within 100 ms, and later ones at once; the caller closes the master once
    // that thread is done with it (closing under it would hand a reused
    // descriptor to its next write).
    void HangUp() { m_hung_up.store(true); }

    // The device goes away: the port's other end closes (on the thread that
    // sends and receives, or once it is done).
    void CloseMaster()
    {
        if (m_master >= 0)
            close(m_master);
        m_master = -1;
    }

private:
    int m_master = -1;
    std::atomic<bool> m_hung_up{false};
    std::string m_slave_path;
};

// Waits until the condition holds, at most a minute; the last answer.
template <typename Condition>
bool WaitUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return condition();
}
