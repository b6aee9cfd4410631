#include "devices/erg/ERGBoardLink.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <chrono>
#include <thread>

const char* const CERGBoardLink::OPEN_ERROR_TEXT = "Error!!!: Unable to connect to the ERG Stimulation board.\n";

namespace {
// An answer longer than this many rounds of the buffer is dropped unread.
constexpr int MAX_DRAIN_ROUNDS = 64;
}  // namespace

const char* ERGLinkResultText(ERGLinkResult result)
{
    switch (result)
    {
    case ERGLinkResult::Ok: return "ok";
    case ERGLinkResult::NotOpen: return "the ERG board is not open";
    case ERGLinkResult::OpenFailed: return "the ERG board cannot be opened";
    case ERGLinkResult::ConfigureFailed: return "the ERG board's line settings were refused";
    case ERGLinkResult::StatusFailed: return "the ERG board's status cannot be read";
    case ERGLinkResult::QueueNotDrained: return "the ERG board's transmit queue does not drain";
    case ERGLinkResult::WriteFailed: return "writing to the ERG board failed";
    case ERGLinkResult::ShortWrite: return "the ERG board took only part of a message";
    case ERGLinkResult::ReadFailed: return "reading the ERG board's answer failed";
    case ERGLinkResult::ReplyDamaged: return "the ERG board's answer is damaged";
    case ERGLinkResult::BadMessage: return "no message to send to the ERG board";
    }
    return "unknown ERG board result";
}

CERGBoardLink::CERGBoardLink(IFtdiD2xx& d2xx)
    : m_d2xx(d2xx), m_pause([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
}

CERGBoardLink::~CERGBoardLink()
{
    Close();
}

ERGLinkResult CERGBoardLink::Open(FtdiStatus* open_status)
{
    Close();
    IFtdiD2xx::Handle handle = nullptr;
    const FtdiStatus status = m_d2xx.OpenByDescription(DESCRIPTION, handle);
    if (open_status)
        *open_status = status;
    if (status != FTDI_OK || handle == nullptr)
        return ERGLinkResult::OpenFailed;
    m_handle = handle;
    if (m_d2xx.SetBaudRate(m_handle, BAUD_RATE) != FTDI_OK ||
        m_d2xx.SetDataCharacteristics(m_handle, FTDI_BITS_8, FTDI_STOP_BITS_1, FTDI_PARITY_MARK) != FTDI_OK ||
        m_d2xx.SetTimeouts(m_handle, READ_TIMEOUT_MS, WRITE_TIMEOUT_MS) != FTDI_OK)
    {
        Close();
        return ERGLinkResult::ConfigureFailed;
    }
    return ERGLinkResult::Ok;
}

void CERGBoardLink::Close()
{
    if (m_handle)
        m_d2xx.Close(m_handle);
    m_handle = nullptr;
}

ERGSendReport CERGBoardLink::SendPacket(const ERGBoardMessage& message)
{
    ERGSendReport report;
    if (!m_handle)
    {
        report.result = ERGLinkResult::NotOpen;
        return report;
    }
    if (message.size < 2 || message.size > message.bytes.size())
    {
        report.result = ERGLinkResult::BadMessage;
        return report;
    }

    uint32_t rx = 0, tx = 0, events = 0;
    report.status = m_d2xx.GetStatus(m_handle, rx, tx, events);
    for (int query = 1; report.status == FTDI_OK && tx > 0 && query < STATUS_QUERIES; ++query)
        report.status = m_d2xx.GetStatus(m_handle, rx, tx, events);
    if (report.status != FTDI_OK)
    {
        report.result = ERGLinkResult::StatusFailed;
        return report;
    }
    if (tx > MAX_WAITING_TX)
    {
        report.result = ERGLinkResult::QueueNotDrained;
        return report;
    }

    // The start byte alone with mark parity, then the rest with space parity;
    // without its start byte the rest would be no message, so a failed first
    // write ends here.
    const uint32_t rest = static_cast<uint32_t>(message.size - 1);
    const struct
    {
        FtdiParity parity;
        const uint8_t* data;
        uint32_t size;
    } parts[2] = {{FTDI_PARITY_MARK, message.bytes.data(), 1}, {FTDI_PARITY_SPACE, message.bytes.data() + 1, rest}};
    for (const auto& part : parts)
    {
        report.status = m_d2xx.SetDataCharacteristics(m_handle, FTDI_BITS_8, FTDI_STOP_BITS_1, part.parity);
        if (report.status != FTDI_OK)
        {
            report.result = ERGLinkResult::ConfigureFailed;
            return report;
        }
        uint32_t written = 0;
        report.status = m_d2xx.Write(m_handle, part.data, part.size, written);
        if (report.status != FTDI_OK)
        {
            report.result = ERGLinkResult::WriteFailed;
            return report;
        }
        if (written != part.size)
        {
            report.result = ERGLinkResult::ShortWrite;
            return report;
        }
    }

    m_pause(REPLY_PAUSE_MS);
    ReadReply(report);
    return report;
}

void CERGBoardLink::ReadReply(ERGSendReport& report)
{
    uint32_t rx = 0, tx = 0, events = 0;
    report.status = m_d2xx.GetStatus(m_handle, rx, tx, events);
    if (report.status != FTDI_OK)
    {
        report.result = ERGLinkResult::StatusFailed;
        return;
    }
    if (rx == 0)
        return;  // the board need not answer

    uint8_t reply[REPLY_BUFFER_SIZE];
    uint8_t dropped[REPLY_BUFFER_SIZE];
    size_t kept = 0;
    for (int round = 0; rx > 0 && round < MAX_DRAIN_ROUNDS; ++round)
    {
        // What does not fit after the first answer is read and dropped.
        uint8_t* into = kept < REPLY_BUFFER_SIZE ? reply + kept : dropped;
        const uint32_t room = static_cast<uint32_t>(kept < REPLY_BUFFER_SIZE ? REPLY_BUFFER_SIZE - kept : REPLY_BUFFER_SIZE);
        const uint32_t want = std::min(rx, room);
        uint32_t got = 0;
        report.status = m_d2xx.Read(m_handle, into, want, got);
        if (report.status != FTDI_OK)
        {
            report.result = ERGLinkResult::ReadFailed;
            return;
        }
        got = std::min(got, want);  // a device that claims more has not written more
        if (kept < REPLY_BUFFER_SIZE)
            kept += got;
        report.reply_size += got;
        if (got == 0)
            break;
        report.status = m_d2xx.GetStatus(m_handle, rx, tx, events);
        if (report.status != FTDI_OK)
        {
            report.result = ERGLinkResult::StatusFailed;
            return;
        }
    }

    ERGFrame frame;
    report.reply_error = report.reply_size > kept ? ERGFrameError::Long : ParseERGBoardFrame(reply, kept, frame);
    if (report.reply_error != ERGFrameError::None)
        report.result = ERGLinkResult::ReplyDamaged;
}

ERGExchangeReport CERGBoardLink::Exchange(const std::vector<ERGBoardMessage>& messages)
{
    FtdiStatus open_status = FTDI_OK;
    const ERGLinkResult opened = Open(&open_status);
    if (opened != ERGLinkResult::Ok)
    {
        wxLogMessage("%s", wxGetTranslation(OPEN_ERROR_TEXT));
        ERGExchangeReport exchange;
        exchange.result = opened;
        exchange.open_status = open_status;
        return exchange;
    }
    ERGExchangeReport exchange = SendMessages(messages);
    exchange.open_status = open_status;
    Close();
    return exchange;
}

ERGExchangeReport CERGBoardLink::SendMessages(const std::vector<ERGBoardMessage>& messages)
{
    ERGExchangeReport exchange;
    for (const ERGBoardMessage& message : messages)
    {
        const ERGSendReport report = SendPacket(message);
        exchange.results.push_back(report.result);
        if (report.Ok())
            ++exchange.sent;
        else
        {
            ++exchange.failed;
            if (exchange.result == ERGLinkResult::Ok)
                exchange.result = report.result;
        }
    }
    return exchange;
}
