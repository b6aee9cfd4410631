// A serial device's bytes (a pseudo-terminal plays it) taken into the port's
// ring and out of it as lines, as raw bytes and as the monitor's text. The
// ring is small, so that lines wrap around its end and fill it.
// Input: byte 0 the piece the device sends at a time (1 to 256), byte 1 how
// many raw bytes are taken after each line (0 to 255), byte 2 where in the ring
// the stream starts; then the stream.
#include "FuzzSupport.h"

#include "platform/serial/Serial.h"
#include "platform/serial/SerialText.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace
{
constexpr uint32_t RING_BYTES = 512;

struct CTerminal
{
    int master = -1;
    std::string slave;
    CTerminal()
    {
        char name[256] = {};
        int fd = -1;
        if (openpty(&master, &fd, name, nullptr, nullptr) != 0)
            vgf::fuzz::Fail("no pseudo-terminal");
        termios tio{};
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
        close(fd);
        slave = name;
    }
};

// Takes what the port holds until `count` bytes have arrived in all (the
// terminal hands written bytes on a little later) or the ring is full.
void TakeUntil(CSerial& serial, uint64_t count)
{
    for (int attempt = 0; attempt < 20000 && serial.GetBytesReceived() < count; ++attempt)
    {
        serial.ReadIntoBuffer();
        if (serial.GetBytesReceived() < count)
        {
            if (serial.GetBytesAvailable() >= RING_BYTES)
                return; // full: the rest waits in the terminal
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    static CTerminal terminal;
    if (size >= 3)
    {
        CSerial serial(RING_BYTES);
        if (serial.OpenPath(wxString::FromUTF8(terminal.slave), 115200, 0) != 1)
            vgf::fuzz::Fail("the pseudo-terminal did not open");
        serial.PurgeRx();
        serial.SetStreamCountsForTesting(uint64_t{data[2]} * 7);
        const uint64_t base = serial.GetBytesReceived();
        const size_t piece = size_t{data[0]} + 1;
        const int raw = data[1];
        uint64_t sent = 0;
        wxString line;
        std::vector<uint8_t> bytes(256);
        for (size_t at = 3; at < size && !serial.IsPortLost(); at += piece)
        {
            const size_t n = std::min(piece, size - at);
            size_t done = 0;
            while (done < n)
            {
                const ssize_t count = write(terminal.master, data + at + done, n - done);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0)
                    vgf::fuzz::Fail("the pseudo-terminal took no bytes: " +
                                    std::string(count < 0 ? std::strerror(errno) : "none written") + " after " +
                                    std::to_string(sent + done) + " of this input's bytes");
                done += static_cast<size_t>(count);
            }
            sent += n;
            TakeUntil(serial, base + sent);
            while (serial.ReadLine(line) > 0)
            {
                if (serial.ReadBuffer(bytes.data(), raw) == CSerial::RESULT_OK)
                {
                    const size_t whole = WholeCharacterBytes(bytes.data(), static_cast<size_t>(raw));
                    DecodeSerialText(bytes.data(), whole);
                }
            }
            // A ring that one line fills is emptied as the monitor does.
            if (serial.GetBytesAvailable() >= RING_BYTES)
            {
                const int waiting = static_cast<int>(serial.GetBytesAvailable());
                std::vector<uint8_t> all(static_cast<size_t>(waiting));
                if (serial.ReadBuffer(all.data(), waiting) != CSerial::RESULT_OK)
                    vgf::fuzz::Fail("the bytes waiting could not be read");
                TakeUntil(serial, base + sent);
            }
            if (!serial.IsRingGuardIntact())
                vgf::fuzz::Fail("the ring's guard was overwritten");
            if (serial.GetBytesConsumed() > serial.GetBytesReceived())
                vgf::fuzz::Fail("more bytes taken than received");
        }
        serial.Close();
        // Nothing of this input is left for the next.
        char rest[4096];
        fcntl(terminal.master, F_SETFL, fcntl(terminal.master, F_GETFL) | O_NONBLOCK);
        while (read(terminal.master, rest, sizeof rest) > 0)
        {
        }
        fcntl(terminal.master, F_SETFL, fcntl(terminal.master, F_GETFL) & ~O_NONBLOCK);
    }
    vgf::fuzz::AfterCall();
    return 0;
}
