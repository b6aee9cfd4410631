/*
 * Plays the board's side of the D2XX calls in memory. Write hands its bytes one by one to Receive,
 * which gathers a frame under the current line settings; FinishFrame checks it and stores the
 * value, and Answer queues the echo that GetStatus counts and Read hands out. All of this happens
 * inside Write, so the answer is waiting when it returns. Opening and closing empty the frame and
 * the queue, while registers and counters outlast them.
 */
#include "devices/erg/SimulatedERGBoard.h"

#include "foundation/DiagnosticLog.h"
#include "platform/SimulatedFtdi.h"

#include <wx/string.h>

#include <cstring>

std::unique_ptr<CSimulatedERGBoard> CSimulatedERGBoard::FromText(const std::string& text)
{
    std::unique_ptr<CSimulatedERGBoard> board;
    int others = 0;
    for (const SimulatedFtdiEntry& entry : SplitSimulatedFtdiEntries(text))
    {
        if (entry.kind != "erg")
        {
            ++others;
            continue;
        }
        // Each "erg" entry starts a new board, so the last one decides whether it is attached. The
        // other entries are counted on both sides of it, which is why the total is stored after
        // the loop.
        board = std::make_unique<CSimulatedERGBoard>();
        board->log_frames = true;
        board->attached = entry.option != "detached";
    }
    if (board)
        board->other_devices = others;
    return board;
}

CSimulatedERGBoard* CSimulatedERGBoard::FromEnvironment()
{
    static std::string text;
    static std::unique_ptr<CSimulatedERGBoard> board;
    const std::string now = SimulatedFtdiText();
    // The board keeps its registers and counters between calls until the text changes; then it
    // starts afresh.
    if (now != text)
    {
        text = now;
        board = FromText(now);
    }
    return board.get();
}

std::optional<uint16_t> CSimulatedERGBoard::Value(ERGRegister reg, int channel) const
{
    // A channel outside 0 to 3 gives code 0, which FinishFrame never stores, so the result is
    // nullopt.
    const auto it = registers.find(ERGRegisterCode(reg, channel));
    if (it == registers.end())
        return std::nullopt;
    return it->second;
}

uint32_t CSimulatedERGBoard::CountDevices(uint32_t& count)
{
    count = static_cast<uint32_t>(other_devices + (attached ? 1 : 0));
    return FTDI_OK;
}

uint32_t CSimulatedERGBoard::OpenByDescription(const char* description, Handle& handle)
{
    handle = 0;
    if (fail_open != FTDI_OK)
        return fail_open;
    if (!attached || !description || std::strcmp(description, "ERG") != 0)
        return FTDI_DEVICE_NOT_FOUND;
    if (m_open)
        return FTDI_DEVICE_NOT_OPENED;  // one user at a time
    m_open = true;
    ++opens;
    // A new session starts at 9600 baud without parity, so Receive ignores every byte until the
    // caller has set the line.
    m_baud = 9600;
    m_parity = FTDI_PARITY_NONE;
    m_frame.clear();
    m_rx.clear();
    handle = BoardHandle();
    return FTDI_OK;
}

uint32_t CSimulatedERGBoard::SetBaudRate(Handle handle, uint32_t baud)
{
    if (!Valid(handle))
        return FTDI_INVALID_HANDLE;
    m_baud = baud;
    return FTDI_OK;
}

uint32_t CSimulatedERGBoard::SetDataCharacteristics(Handle handle, FtdiWordLength word_length,
                                                      FtdiStopBits stop_bits, FtdiParity parity)
{
    if (!Valid(handle))
        return FTDI_INVALID_HANDLE;
    m_word_length = word_length;
    m_stop_bits = stop_bits;
    // The parity in force when a byte is written tells Receive whether it begins a message, so the
    // sender must switch parity between the start byte and the rest.
    m_parity = parity;
    return FTDI_OK;
}

uint32_t CSimulatedERGBoard::SetTimeouts(Handle handle, uint32_t, uint32_t)
{
    return Valid(handle) ? FTDI_OK : FTDI_INVALID_HANDLE;
}

uint32_t CSimulatedERGBoard::GetStatus(Handle handle, uint32_t& rx, uint32_t& tx, uint32_t& events)
{
    if (!Valid(handle))
        return FTDI_INVALID_HANDLE;
    if (fail_status != FTDI_OK)
        return fail_status;
    rx = static_cast<uint32_t>(m_rx.size());
    tx = stuck_tx;
    events = 0;
    return FTDI_OK;
}

uint32_t CSimulatedERGBoard::Write(Handle handle, const void* bytes, uint32_t size, uint32_t& written)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    written = 0;
    if (!Valid(handle))
        return FTDI_INVALID_HANDLE;
    if (fail_write != FTDI_OK)
        return fail_write;
    // A short write still returns FTDI_OK and shows only in written: 6 bytes give 5, and a lone
    // start byte gives 0.
    const uint32_t taken = short_write && size > 0 ? size - 1 : size;
    for (uint32_t i = 0; i < taken; ++i)
        Receive(data[i]);
    written = taken;
    return FTDI_OK;
}

void CSimulatedERGBoard::Receive(uint8_t byte)
{
    // Bytes on another line are noise to the board's receiver.
    if (m_baud != 57600 || m_word_length != FTDI_BITS_8 || m_stop_bits != FTDI_STOP_BITS_1)
        return;
    if (m_parity == FTDI_PARITY_MARK)
    {
        // A marked byte begins a message; one left unfinished is refused.
        if (!m_frame.empty())
            refused.push_back(ERGFrameError::Short);
        m_frame.assign(1, byte);
        if (byte != ERG_START_BYTE)
        {
            refused.push_back(ERGFrameError::BadStart);
            m_frame.clear();
        }
        return;
    }
    if (m_parity != FTDI_PARITY_SPACE || m_frame.empty())
        return;  // not within a message
    m_frame.push_back(byte);
    if (m_frame.size() >= 3)
    {
        // The total is known from the third byte on: n = 2 makes 7 bytes. After a bad length the
        // rest of that message is ignored, because an empty m_frame takes only a marked byte.
        const size_t n = m_frame[2];
        if (n != 1 && n != 2)
        {
            refused.push_back(ERGFrameError::BadDataSize);
            m_frame.clear();
        }
        else if (m_frame.size() == 5 + n)
            FinishFrame();
    }
}

void CSimulatedERGBoard::FinishFrame()
{
    ERGFrame frame;
    const ERGFrameError error = ParseERGBoardFrame(m_frame.data(), m_frame.size(), frame);
    m_frame.clear();
    // Receive has already settled the start byte and the total size, so what can fail here is the
    // CRC, the code or the register's own data size. A refused frame changes no register and gets
    // no answer.
    if (error != ERGFrameError::None)
    {
        refused.push_back(error);
        return;
    }
    accepted.push_back(frame);
    registers[frame.code] = frame.value;
    if (log_frames)
        WriteDiagnosticLog(wxString::Format("Simulated ERG board: register '%c' (0x%02X) = %u\n", frame.code, frame.code,
                                            static_cast<unsigned>(frame.value)));
    Answer(frame);
}

void CSimulatedERGBoard::Answer(const ERGFrame& frame)
{
    ERGBoardMessage echo = MakeERGBoardMessage(frame.reg, frame.channel, frame.value);
    std::vector<uint8_t> reply(echo.bytes.begin(), echo.bytes.begin() + echo.size);
    switch (reply_fault)
    {
    case ReplyFault::None: break;
    case ReplyFault::Truncate: reply.pop_back(); break;
    case ReplyFault::FlipCrc: reply.back() ^= 0xFF; break;
    case ReplyFault::WrongSize:
    {
        // The length byte changed and the CRC made to match, so only the size is wrong.
        const size_t n = reply[2];
        // A 1-byte value of 5 becomes length 2 with data 05 00: the resize leaves 5 bytes, the
        // last being the old CRC's high byte until it is zeroed. A 2-byte value loses its high
        // byte.
        reply[2] = static_cast<uint8_t>(n == 1 ? 2 : 1);
        reply.resize(3 + reply[2]);
        if (reply[2] == 2)
            reply[4] = 0;
        const uint16_t crc = ERGBoardCrc(reply.data(), reply.size());
        reply.push_back(static_cast<uint8_t>(crc >> 8));
        reply.push_back(static_cast<uint8_t>(crc & 0xFF));
        break;
    }
    case ReplyFault::Garbage: reply = replacement_reply; break;
    }
    m_rx.insert(m_rx.end(), reply.begin(), reply.end());
}

uint32_t CSimulatedERGBoard::Read(Handle handle, void* bytes, uint32_t size, uint32_t& read)
{
    auto* buffer = static_cast<uint8_t*>(bytes);
    read = 0;
    if (!Valid(handle))
        return FTDI_INVALID_HANDLE;
    if (!buffer && size > 0)
        return FTDI_INVALID_PARAMETER;
    // Read never waits: it returns FTDI_OK with fewer bytes than asked, or none, so the caller
    // must look at read.
    while (read < size && !m_rx.empty())
    {
        buffer[read++] = m_rx.front();
        m_rx.pop_front();
    }
    return FTDI_OK;
}

uint32_t CSimulatedERGBoard::Close(Handle handle)
{
    if (!Valid(handle))
        return FTDI_INVALID_HANDLE;
    // From here on the handle fails Valid, so a second Close is refused and not counted.
    m_open = false;
    ++closes;
    m_frame.clear();
    m_rx.clear();
    return FTDI_OK;
}
