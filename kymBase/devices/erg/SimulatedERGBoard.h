#pragma once
// A simulated ERG stimulator board behind the D2XX calls: one device described
// "ERG" that takes messages only on the board's line (57600 baud, 8 data bits,
// 1 stop bit, a start byte sent with mark parity and the rest with space
// parity), keeps the value of each register it accepted and answers each
// accepted message by sending it back. Faults can be set for tests: no board,
// a failing call, a queue that never drains, an answer damaged or replaced.
#include "devices/erg/ERGBoardMessage.h"
#include "platform/FtdiD2xx.h"

#include <deque>
#include <memory>
#include <string>
#include <map>
#include <optional>
#include <vector>

class CSimulatedERGBoard : public IFtdiD2xx
{
public:
    enum class ReplyFault
    {
        None,
        Truncate,   // the answer loses its last byte
        FlipCrc,    // the CRC's low byte is inverted
        WrongSize,  // the length byte claims 2 on a 1-byte register, or 1 on a 2-byte one
        Garbage,    // the answer is replaced by replacement_reply
    };

    // Set-up and faults (before or between calls).
    bool present = true;               // false: as if the D2XX library were not there
    bool attached = true;
    bool log_frames = false;           // each accepted message goes to the diagnostic log
    int other_devices = 0;             // further FTDI devices that are not the board
    FtdiStatus fail_open = FTDI_OK;
    FtdiStatus fail_status = FTDI_OK;  // every status query answers this
    FtdiStatus fail_write = FTDI_OK;   // every write answers this
    bool short_write = false;          // writes take one byte less
    uint32_t stuck_tx = 0;             // bytes the status always shows waiting to be sent
    ReplyFault reply_fault = ReplyFault::None;
    std::vector<uint8_t> replacement_reply;

    // What the board saw.
    std::map<uint8_t, uint16_t> registers;  // register code → last accepted value
    std::vector<ERGFrame> accepted;
    std::vector<ERGFrameError> refused;
    int opens = 0;
    int closes = 0;
    bool IsOpen() const { return m_open; }
    std::optional<uint16_t> Value(ERGRegister reg, int channel) const;

    bool IsPresent() const override { return present; }
    uint32_t CountDevices(uint32_t& count) override;
    uint32_t OpenByDescription(const char* description, Handle& handle) override;
    uint32_t SetBaudRate(Handle handle, uint32_t baud) override;
    uint32_t SetDataCharacteristics(Handle handle, FtdiWordLength word_length, FtdiStopBits stop_bits,
                                      FtdiParity parity) override;
    uint32_t SetTimeouts(Handle handle, uint32_t read_ms, uint32_t write_ms) override;
    uint32_t GetStatus(Handle handle, uint32_t& rx, uint32_t& tx, uint32_t& events) override;
    uint32_t Write(Handle handle, const void* data, uint32_t size, uint32_t& written) override;
    uint32_t Read(Handle handle, void* buffer, uint32_t size, uint32_t& read) override;
    uint32_t Close(Handle handle) override;

    // The board a user chooses with an "erg" entry of VGF_SIMULATED_FTDI
    // ("erg:detached" plugs it out); the other entries count as further FTDI
    // devices. Null while the variable has no such entry. The same text keeps
    // the same board.
    static CSimulatedERGBoard* FromEnvironment();
    // The board of one text of that grammar (null without an "erg" entry).
    static std::unique_ptr<CSimulatedERGBoard> FromText(const std::string& text);

    // The one handle the board hands out (any address that is not null).
    static Handle BoardHandle() { return reinterpret_cast<Handle>(static_cast<uintptr_t>(0xE26)); }

private:
    bool Valid(Handle handle) const { return m_open && handle == BoardHandle(); }
    void Receive(uint8_t byte);
    void FinishFrame();
    void Answer(const ERGFrame& frame);

    bool m_open = false;
    uint32_t m_baud = 9600;
    FtdiWordLength m_word_length = FTDI_BITS_8;
    FtdiStopBits m_stop_bits = FTDI_STOP_BITS_1;
    FtdiParity m_parity = FTDI_PARITY_NONE;
    std::vector<uint8_t> m_frame;  // the message being received
    std::deque<uint8_t> m_rx;      // the answer waiting to be read
};
