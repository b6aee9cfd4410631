#pragma once
// A simulated QV-NIBP blood-pressure sensor. It keeps every reference block
// ('6', 64 bytes) and table block ('8', index 0 to 7) it is sent, reports
// itself ready (request 2) once it has a reference block, and after the start
// command ('7', 16 bytes) runs a calibration of a set number of polls: each
// "finished?" question (request 4) counts one poll; the progress (request 3)
// is 0 during the first half of the polls and then 50 + 10 x (poll - half),
// at most 100. Its calibration table (request 5, index 0 to 7, 64 bytes each)
// is fixed: byte j of the 512 is (7 j + 3) mod 256. It streams nothing. A
// faulty sensor refuses the start command, or answers no question at all.
#include "platform/usb/SimulatedUsbRecorder.h"

#include <array>
#include <vector>

class CSimulatedQvNibpSensor : public CSimulatedUsbRecorder
{
public:
    static constexpr uint16_t PRODUCT_QV_NIBP = 0x0A51;
    static constexpr uint8_t IN_PIPE = 0x81;
    static constexpr uint8_t OUT_PIPE = 0x02;
    static constexpr int DEFAULT_POLLS = 30;
    static constexpr size_t BLOCK_BYTES = 64;
    static constexpr size_t TABLE_BLOCKS = 8;

    using Block = std::array<uint8_t, BLOCK_BYTES>;

    enum class EFault
    {
        None,
        RefuseStart, // the start command fails
        Silent,      // every question fails
    };

    // polls: the "finished?" questions the calibration takes (at least 1).
    CSimulatedQvNibpSensor(std::string family, std::string serial, int polls = DEFAULT_POLLS);

    // The table byte j the sensor hands back.
    static uint8_t TableByte(size_t j);

    std::vector<Block> GetReferenceBlocks() const;
    // The '8' blocks in the order sent, with the index each carried.
    std::vector<std::pair<uint16_t, Block>> GetTableBlocks() const;
    int GetStartCommands() const;
    int GetFinishedQuestions() const;
    int GetProgressQuestions() const;
    int GetReadyQuestions() const;
    int GetTableReads() const;
    // Not ready until this many ready questions have been answered "no".
    void SetReadyAfter(int questions);
    void SetFault(EFault fault);

protected:
    bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override;
    void FillSubFrame(uint64_t index, uint8_t* out) const override;

private:
    bool TakeBlock(const UsbSetupPacket& setup, const uint8_t* data, uint32_t& transferred, size_t length) const;

    int m_polls;
    int m_readyAfter = 0;
    EFault m_fault = EFault::None;
    std::vector<Block> m_references;
    std::vector<std::pair<uint16_t, Block>> m_tables;
    bool m_calibrating = false;
    int m_poll = 0;
    int m_starts = 0;
    int m_finishedQuestions = 0;
    int m_progressQuestions = 0;
    int m_readyQuestions = 0;
    int m_tableReads = 0;
};
