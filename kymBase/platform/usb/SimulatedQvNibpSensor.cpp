/*
 * Acts as the device end of vendor requests. The inherited Control takes m_mutex and passes a
 * request to OnVendorRequest, which deals first with the three that send data in, then with the
 * questions. A reference block must come before the start command, and the calibration then moves
 * on by questions asked, not by time. The getters read the same counters and blocks under that
 * mutex.
 */
#include "platform/usb/SimulatedQvNibpSensor.h"

#include <algorithm>
#include <cstring>

namespace {

enum : uint8_t
{
    NIBP_READY = 2,
    NIBP_PROGRESS = 3,
    NIBP_FINISHED = 4,
    NIBP_TABLE_READ = 5,
    NIBP_REFERENCE = '6',
    NIBP_START = '7',
    NIBP_TABLE_WRITE = '8',
};

constexpr size_t NIBP_START_BYTES = 16;

} // namespace

CSimulatedQvNibpSensor::CSimulatedQvNibpSensor(std::string family, std::string serial, int polls)
    : CSimulatedUsbRecorder(std::move(family), PRODUCT_QV_NIBP, std::move(serial), IN_PIPE, OUT_PIPE),
      m_polls(std::max(polls, 1))
{
}

// Only the low eight bits are kept: j = 36 gives 255, and j = 37 gives 262, which wraps to 6.
uint8_t CSimulatedQvNibpSensor::TableByte(size_t j) { return static_cast<uint8_t>((7 * j + 3) & 0xFF); }

std::vector<CSimulatedQvNibpSensor::Block> CSimulatedQvNibpSensor::GetReferenceBlocks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_references;
}

std::vector<std::pair<uint16_t, CSimulatedQvNibpSensor::Block>> CSimulatedQvNibpSensor::GetTableBlocks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tables;
}

int CSimulatedQvNibpSensor::GetStartCommands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_starts;
}

int CSimulatedQvNibpSensor::GetFinishedQuestions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_finishedQuestions;
}

int CSimulatedQvNibpSensor::GetProgressQuestions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_progressQuestions;
}

int CSimulatedQvNibpSensor::GetReadyQuestions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_readyQuestions;
}

int CSimulatedQvNibpSensor::GetTableReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tableReads;
}

// Compared with all ready questions since construction: with 2, the first two are answered 0 and
// the third 1, given a reference block.
void CSimulatedQvNibpSensor::SetReadyAfter(int questions)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readyAfter = questions;
}

// The length must match exactly, so a caller can copy the full block once this returns true.
bool CSimulatedQvNibpSensor::TakeBlock(const UsbSetupPacket& setup, const uint8_t* data, uint32_t& transferred,
                                       size_t length) const
{
    if (setup.requestType != USB_REQUEST_TYPE_VENDOR_OUT || setup.length != length || !data)
        return false;
    transferred = setup.length;
    return true;
}

void CSimulatedQvNibpSensor::SetFault(EFault fault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fault = fault;
}

// Runs with m_mutex already held by Control, so it must not lock it again or call the getters.
bool CSimulatedQvNibpSensor::OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    switch (setup.request)
    {
    case NIBP_REFERENCE:
    {
        if (!TakeBlock(setup, data, transferred, BLOCK_BYTES))
            return false;
        Block block{};
        std::memcpy(block.data(), data, BLOCK_BYTES);
        m_references.push_back(block);
        return true;
    }
    case NIBP_TABLE_WRITE:
    {
        if (!TakeBlock(setup, data, transferred, BLOCK_BYTES) || setup.index >= TABLE_BLOCKS)
            return false;
        Block block{};
        std::memcpy(block.data(), data, BLOCK_BYTES);
        m_tables.emplace_back(setup.index, block);
        return true;
    }
    case NIBP_START:
        if (m_fault == EFault::RefuseStart || !TakeBlock(setup, data, transferred, NIBP_START_BYTES) ||
            m_references.empty())
            return false;
        ++m_starts;
        m_calibrating = true;
        m_poll = 0;
        return true;
    default: break;
    }

    // The block and start requests have returned by now, so a Silent sensor still takes them.
    // BeginVendorIn checks the direction and zeroes the buffer.
    if (m_fault == EFault::Silent || setup.length != (setup.request == NIBP_TABLE_READ ? BLOCK_BYTES : 1) ||
        !BeginVendorIn(setup, data, transferred))
        return false;
    switch (setup.request)
    {
    case NIBP_READY:
        ++m_readyQuestions;
        data[0] = !m_references.empty() && m_readyQuestions > m_readyAfter ? 1 : 0;
        return true;
    case NIBP_FINISHED:
        ++m_finishedQuestions;
        // With 3 polls, the first two questions after a start answer 0; the third ends the
        // calibration and itself answers 1.
        if (m_calibrating && ++m_poll >= m_polls)
            m_calibrating = false;
        data[0] = m_starts > 0 && !m_calibrating ? 1 : 0;
        return true;
    case NIBP_PROGRESS:
    {
        ++m_progressQuestions;
        const int half = m_polls / 2;
        // For 30 polls half is 15: poll 15 gives 0, poll 16 gives 60, and poll 20 onwards 100.
        data[0] = m_poll <= half ? 0 : static_cast<uint8_t>(std::min(50 + 10 * (m_poll - half), 100));
        return true;
    }
    case NIBP_TABLE_READ:
        if (setup.index >= TABLE_BLOCKS)
            return false;
        ++m_tableReads;
        for (size_t j = 0; j < BLOCK_BYTES; ++j)
            data[j] = TableByte(setup.index * BLOCK_BYTES + j);
        return true;
    default: return false;
    }
}

void CSimulatedQvNibpSensor::FillSubFrame(uint64_t, uint8_t*) const {}
