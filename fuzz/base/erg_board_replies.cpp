// The ERG stimulator board's answers to the messages the program sends it,
// read through the board's serial link.
// Input: answers one after the other, each a length byte n and n bytes; the
// board tells all n bytes waiting at once, and hands them in reads of at most
// the first byte's low nibble + 1 bytes (the first byte is not an answer).
#include "FuzzSupport.h"

#include "devices/erg/ERGBoardLink.h"
#include "devices/erg/ERGBoardMessage.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
class CInputBoard : public IFtdiD2xx
{
public:
    CInputBoard(const uint8_t* data, size_t size, uint32_t piece) : m_data(data), m_size(size), m_piece(piece) {}
    uint32_t CountDevices(uint32_t& count) override
    {
        count = 1;
        return FTDI_OK;
    }
    uint32_t OpenByDescription(const char*, Handle& handle) override
    {
        handle = this;
        return FTDI_OK;
    }
    uint32_t SetBaudRate(Handle, uint32_t) override { return FTDI_OK; }
    uint32_t SetDataCharacteristics(Handle, FtdiWordLength, FtdiStopBits, FtdiParity) override { return FTDI_OK; }
    uint32_t SetTimeouts(Handle, uint32_t, uint32_t) override { return FTDI_OK; }
    uint32_t GetStatus(Handle, uint32_t& rx, uint32_t& tx, uint32_t& events) override
    {
        tx = events = 0;
        rx = static_cast<uint32_t>(m_waiting);
        return FTDI_OK;
    }
    uint32_t Write(Handle, const void*, uint32_t size, uint32_t& written) override
    {
        written = size;
        // A whole message sent: the board's next answer waits.
        if (size > 1 && m_at < m_size)
        {
            const size_t n = m_data[m_at++];
            m_answer = m_at;
            m_waiting = std::min(n, m_size - m_at);
            m_at += m_waiting;
        }
        return FTDI_OK;
    }
    uint32_t Read(Handle, void* buffer, uint32_t size, uint32_t& read) override
    {
        read = std::min({size, m_piece, static_cast<uint32_t>(m_waiting)});
        std::memcpy(buffer, m_data + m_answer, read);
        m_answer += read;
        m_waiting -= read;
        return FTDI_OK;
    }
    uint32_t Close(Handle) override { return FTDI_OK; }
    bool Done() const { return m_at >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size, m_at = 0, m_answer = 0, m_waiting = 0;
    uint32_t m_piece;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vgf::fuzz::Init();
    if (size > 0)
    {
        CInputBoard board(data + 1, size - 1, (data[0] & 0x0F) + 1u);
        CERGBoardLink link(board);
        link.SetPause([](int) {});
        std::vector<ERGBoardMessage> messages = ERGBackgroundOffMessages();
        for (int channel = 0; channel < 4; ++channel)
            for (const ERGBoardMessage& m : ERGAimingMessages(channel, 5 + channel))
                messages.push_back(m);
        for (int round = 0; round < 64 && !board.Done(); ++round)
        {
            const ERGExchangeReport report = link.Exchange(messages);
            if (report.results.size() != messages.size())
                vgf::fuzz::Fail("an exchange did not report every message");
        }
        // The frame reader alone, over the whole input.
        ERGFrame frame;
        ParseERGBoardFrame(data, size, frame);
    }
    vgf::fuzz::AfterCall();
    return 0;
}
