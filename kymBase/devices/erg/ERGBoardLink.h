#pragma once
// The serial link to the ERG stimulator board through the D2XX calls: opens the
// device "ERG", sets the line (57600 baud, 8 bits, 1 stop bit, timeouts 5 s read
// and 1 s write), sends framed messages and empties the board's answers.
// Runs on the GUI thread; each message blocks for its 20 ms pause.
#include "devices/erg/ERGBoardMessage.h"
#include "platform/FtdiD2xx.h"

#include <functional>
#include <vector>

enum class ERGLinkResult : int
{
    Ok = 0,
    NotOpen,           // no device open on this link
    OpenFailed,
    ConfigureFailed,   // a line setting was refused
    StatusFailed,      // a status query failed
    QueueNotDrained,   // more than 3 bytes still waiting to be sent
    WriteFailed,
    ShortWrite,        // the device took fewer bytes than sent
    ReadFailed,
    ReplyDamaged,      // the answer is no well-formed message (see reply_error)
    BadMessage,        // nothing to send
};
const char* ERGLinkResultText(ERGLinkResult result);

struct ERGSendReport
{
    ERGLinkResult result = ERGLinkResult::Ok;
    FtdiStatus status = FTDI_OK;        // of the last D2XX call
    ERGFrameError reply_error = ERGFrameError::None;
    size_t reply_size = 0;              // bytes of answer read (all of it, also past the buffer)
    bool Ok() const { return result == ERGLinkResult::Ok; }
};

struct ERGExchangeReport
{
    ERGLinkResult result = ERGLinkResult::Ok;  // the first failure
    FtdiStatus open_status = FTDI_OK;
    int sent = 0;                               // messages sent and answered soundly
    int failed = 0;
    std::vector<ERGLinkResult> results;         // one per message, in order (none when the open failed)
    bool Ok() const { return result == ERGLinkResult::Ok && failed == 0; }
};

class CERGBoardLink
{
public:
    static constexpr const char* DESCRIPTION = "ERG";
    static constexpr uint32_t BAUD_RATE = 57600;
    static constexpr uint32_t READ_TIMEOUT_MS = 5000;
    static constexpr uint32_t WRITE_TIMEOUT_MS = 1000;
    static constexpr size_t REPLY_BUFFER_SIZE = 512;
    static constexpr int STATUS_QUERIES = 2000;      // while bytes wait to be sent
    static constexpr uint32_t MAX_WAITING_TX = 3;
    static constexpr int REPLY_PAUSE_MS = 20;
    // The text logged when the board cannot be opened (a catalogue key).
    static const char* const OPEN_ERROR_TEXT;

    explicit CERGBoardLink(IFtdiD2xx& d2xx);
    ~CERGBoardLink();
    CERGBoardLink(const CERGBoardLink&) = delete;
    CERGBoardLink& operator=(const CERGBoardLink&) = delete;

    // Opens the board and sets the line. open_status gets the open's own status.
    ERGLinkResult Open(FtdiStatus* open_status = nullptr);
    void Close();
    bool IsOpen() const { return m_handle != nullptr; }

    // Sends one framed message (start byte with mark parity, the rest with space
    // parity) once the transmit queue has drained, then reads the answer.
    ERGSendReport SendPacket(const ERGBoardMessage& message);

    // Open, send every message (a failed one does not stop the next), close. A
    // failed open is logged with OPEN_ERROR_TEXT and nothing is sent.
    ERGExchangeReport Exchange(const std::vector<ERGBoardMessage>& messages);
    // Every message on the open link, a failed one not stopping the next.
    ERGExchangeReport SendMessages(const std::vector<ERGBoardMessage>& messages);

    // The pause after each message; tests may replace it.
    void SetPause(std::function<void(int ms)> pause) { m_pause = std::move(pause); }

private:
    void ReadReply(ERGSendReport& report);

    IFtdiD2xx& m_d2xx;
    IFtdiD2xx::Handle m_handle = nullptr;
    std::function<void(int ms)> m_pause;
};
