#include "platform/usb/SimulatedUsbRecorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

uint64_t SteadyMicroseconds()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// A waiting read looks at its stop flag at least this often; a streaming read on
// the wall clock, which sleeps until its bytes are due, at least this often.
constexpr auto WAIT_SLICE = std::chrono::milliseconds(5);
constexpr auto STREAM_WAIT_SLICE = std::chrono::milliseconds(50);

} // namespace

CSimulatedUsbRecorder::CSimulatedUsbRecorder(std::string family, uint16_t productId, std::string serial,
                                             uint8_t inPipe, uint8_t outPipe)
    : m_family(std::move(family)), m_serial(std::move(serial)), m_productId(productId), m_inPipe(inPipe),
      m_outPipe(outPipe), m_realStart(SteadyMicroseconds())
{
}

CSimulatedUsbRecorder::~CSimulatedUsbRecorder() = default;

UsbDeviceDescriptor CSimulatedUsbRecorder::GetDescriptor() const
{
    UsbDeviceDescriptor d;
    d.length = 18;
    d.descriptorType = 1;
    d.bcdUsb = 0x0200;
    d.maxPacketSize0 = 64;
    d.vendorId = KYM_USB_VENDOR_ID;
    d.productId = m_productId;
    d.bcdDevice = 0x0100;
    d.configurationCount = 1;
    return d;
}

void CSimulatedUsbRecorder::SetManualClock(bool manual)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (manual == m_manualClock)
        return;
    // The clock keeps its reading across the switch, so sampled sub-frames stay sampled.
    const uint64_t now = ClockLocked();
    m_manualClock = manual;
    if (manual)
        m_manualMicroseconds = now;
    else
        m_realStart = SteadyMicroseconds() - now;
}

bool CSimulatedUsbRecorder::IsManualClock() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_manualClock;
}

void CSimulatedUsbRecorder::AdvanceClock(uint64_t microseconds)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_manualClock)
            return;
        m_manualMicroseconds += microseconds;
        ++m_clockMoves;
    }
    m_dataChanged.notify_all();
}

bool CSimulatedUsbRecorder::AdvanceClockForWaitingRead(uint64_t microseconds)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_manualClock || m_waitingReads == 0 || m_clockMovesSeen != m_clockMoves)
            return false;
        m_manualMicroseconds += microseconds;
        ++m_clockMoves;
    }
    m_dataChanged.notify_all();
    return true;
}

uint64_t CSimulatedUsbRecorder::GetClockMicroseconds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return ClockLocked();
}

uint64_t CSimulatedUsbRecorder::ClockLocked() const
{
    return m_manualClock ? m_manualMicroseconds : SteadyMicroseconds() - m_realStart;
}

void CSimulatedUsbRecorder::FailNextRequests(int count, int request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failRequests = std::max(0, count);
    m_failRequestCode = request;
}

void CSimulatedUsbRecorder::ShortenNextRead(uint32_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_shortenRead = true;
    m_shortReadBytes = bytes;
}

void CSimulatedUsbRecorder::FailNextBulkWrites(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failBulkWrites = std::max(0, count);
}

void CSimulatedUsbRecorder::Disconnect()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connected = false;
        StopStreamLocked();
    }
    m_dataChanged.notify_all();
}

void CSimulatedUsbRecorder::Reconnect()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connected = true;
}

bool CSimulatedUsbRecorder::IsConnected() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected;
}

std::vector<UsbSetupPacket> CSimulatedUsbRecorder::GetRequestLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requestLog;
}

void CSimulatedUsbRecorder::ClearRequestLog()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requestLog.clear();
    m_bulkWrites.clear();
}

std::vector<std::vector<uint8_t>> CSimulatedUsbRecorder::GetBulkWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bulkWrites;
}

bool CSimulatedUsbRecorder::IsStreaming() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streaming;
}

double CSimulatedUsbRecorder::GetSubFrameRate() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_streaming ? m_rate : 0.0;
}

uint32_t CSimulatedUsbRecorder::GetSubFrameBytes() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_subFrameBytes;
}

uint64_t CSimulatedUsbRecorder::GetSubFramesSampled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return SampledLocked();
}

int CSimulatedUsbRecorder::GetWaitingReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waitingReads;
}

bool CSimulatedUsbRecorder::GetStreamedBytes(uint64_t& streamed) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    streamed = m_streamedBytes;
    return m_partial.empty() && (!m_streaming || m_subFrameBytes == 0 || m_next >= SampledLocked());
}

uint64_t CSimulatedUsbRecorder::GetDroppedSubFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

std::vector<uint8_t> CSimulatedUsbRecorder::GetSubFrame(uint64_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<uint8_t> bytes(m_subFrameBytes);
    if (!bytes.empty())
        FillSubFrame(index, bytes.data());
    return bytes;
}

void CSimulatedUsbRecorder::RenderSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_subFrameBytes > 0 && count > 0)
        FillSubFrames(first, count, out);
}

void CSimulatedUsbRecorder::FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const
{
    for (uint64_t i = 0; i < count; ++i, out += m_subFrameBytes)
        FillSubFrame(first + i, out);
}

void CSimulatedUsbRecorder::StartStreamLocked(double subFramesPerSecond, uint32_t subFrameBytes)
{
    m_streaming = subFramesPerSecond > 0 && subFrameBytes > 0;
    m_rate = m_streaming ? subFramesPerSecond : 0.0;
    if (m_streaming)
        m_timingRate = m_rate;
    m_subFrameBytes = subFrameBytes;
    m_epochStart = ClockLocked();
    m_epochFirst = 0;
    m_next = 0;
    m_dropped = 0;
    m_partial.clear();
    m_dataChanged.notify_all();
}

void CSimulatedUsbRecorder::ChangeRateLocked(double subFramesPerSecond)
{
    if (!m_streaming)
        return;
    const uint64_t sampled = SampledLocked();
    m_epochFirst = sampled;
    m_epochStart = ClockLocked();
    m_rate = subFramesPerSecond > 0 ? subFramesPerSecond : 0.0;
    if (m_rate > 0)
        m_timingRate = m_rate;
    m_dataChanged.notify_all();
}

void CSimulatedUsbRecorder::StopStreamLocked()
{
    // What the recorder had buffered is gone with the stop.
    m_streaming = false;
    m_rate = 0;
    m_partial.clear();
    m_dataChanged.notify_all();
}

uint64_t CSimulatedUsbRecorder::SampledLocked() const
{
    if (!m_streaming)
        return m_next;
    const uint64_t elapsed = ClockLocked() - m_epochStart;
    // Whole sub-frames only: sub-frame k is sampled at time k / rate.
    const double inEpoch = std::floor(static_cast<double>(elapsed) * m_rate / 1e6);
    return m_epochFirst + static_cast<uint64_t>(inEpoch);
}

double CSimulatedUsbRecorder::SubFrameMicrosecondsLocked(uint64_t index) const
{
    if (!(m_timingRate > 0))
        return static_cast<double>(m_epochStart);
    return static_cast<double>(m_epochStart) +
           (static_cast<double>(index) - static_cast<double>(m_epochFirst)) * 1e6 / m_timingRate;
}

double CSimulatedUsbRecorder::SubFrameSpacingMicrosecondsLocked() const
{
    return m_timingRate > 0 ? 1e6 / m_timingRate : 0.0;
}

double CSimulatedUsbRecorder::ChangeMicrosecondsLocked() const
{
    if (m_streaming && m_rate > 0)
        return SubFrameMicrosecondsLocked(SampledLocked());
    return static_cast<double>(ClockLocked());
}

void CSimulatedUsbRecorder::SendBeforeStreamLocked(const std::vector<uint8_t>& bytes)
{
    m_partial.insert(m_partial.begin(), bytes.begin(), bytes.end());
    m_dataChanged.notify_all();
}

uint64_t CSimulatedUsbRecorder::AvailableBytesLocked()
{
    if (!m_streaming || m_subFrameBytes == 0)
        return m_partial.size();
    const uint64_t sampled = SampledLocked();
    const uint64_t capacity = std::max<uint64_t>(1, FIFO_BYTES / m_subFrameBytes);
    if (sampled > m_next + capacity)
    {
        m_dropped += sampled - capacity - m_next;
        m_next = sampled - capacity;
    }
    return m_partial.size() + (sampled - m_next) * m_subFrameBytes;
}

std::chrono::steady_clock::time_point CSimulatedUsbRecorder::DueLocked(uint32_t length)
{
    // The sub-frame that completes `length` bytes is sampled at its index over the
    // rate after the start of the current rate, on the recorder's clock (the wall
    // clock less the recorder's start).
    const uint64_t available = AvailableBytesLocked();
    const uint64_t missing = length > available ? length - available : 0;
    const uint64_t last = SampledLocked() + (missing + m_subFrameBytes - 1) / m_subFrameBytes;
    const double inEpoch = static_cast<double>(last - std::min(last, m_epochFirst)) * 1e6 / m_rate;
    const auto clock = m_epochStart + static_cast<uint64_t>(std::ceil(inEpoch)) + m_realStart;
    return std::chrono::steady_clock::time_point(std::chrono::microseconds(clock));
}

uint32_t CSimulatedUsbRecorder::DeliverLocked(uint8_t* buffer, uint32_t length)
{
    uint32_t done = 0;
    const uint32_t fromPartial = static_cast<uint32_t>(std::min<size_t>(length, m_partial.size()));
    if (fromPartial)
    {
        std::memcpy(buffer, m_partial.data(), fromPartial);
        m_partial.erase(m_partial.begin(), m_partial.begin() + fromPartial);
        done = fromPartial;
    }
    if (!m_streaming || m_subFrameBytes == 0)
        return done;
    const uint64_t sampled = SampledLocked();
    // The whole sub-frames that fit, in one run.
    const uint64_t whole = std::min<uint64_t>(sampled - std::min(m_next, sampled), (length - done) / m_subFrameBytes);
    if (whole > 0)
    {
        FillSubFrames(m_next, whole, buffer + done);
        m_next += whole;
        done += static_cast<uint32_t>(whole * m_subFrameBytes);
    }
    while (done < length && m_next < sampled)
    {
        const uint32_t room = length - done;
        if (room >= m_subFrameBytes)
        {
            FillSubFrame(m_next++, buffer + done);
            done += m_subFrameBytes;
        }
        else
        {
            // The read splits this sub-frame: the rest goes out with the next read.
            m_partial.resize(m_subFrameBytes);
            FillSubFrame(m_next++, m_partial.data());
            std::memcpy(buffer + done, m_partial.data(), room);
            m_partial.erase(m_partial.begin(), m_partial.begin() + room);
            done += room;
        }
    }
    return done;
}

bool CSimulatedUsbRecorder::Control(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    transferred = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requestLog.push_back(setup);
    if (!m_connected)
        return false;
    if (m_failRequests > 0 && (m_failRequestCode < 0 || m_failRequestCode == setup.request))
    {
        --m_failRequests;
        return false;
    }
    return OnVendorRequest(setup, data, transferred);
}

bool CSimulatedUsbRecorder::ReadBulk(uint8_t pipe, uint8_t* buffer, uint32_t length, uint32_t timeoutMs,
                                     uint32_t& transferred, const std::atomic<bool>* keepRunning)
{
    transferred = 0;
    // What a streaming read takes is counted under the same lock that hands it out.
    auto deliver = [&](uint32_t n) {
        const uint32_t done = DeliverLocked(buffer, n);
        if (keepRunning != nullptr)
            m_streamedBytes += done;
        return done;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (pipe != m_inPipe)
        return false;
    const uint64_t manualDeadline = m_manualMicroseconds + uint64_t{timeoutMs} * 1000;
    for (;;)
    {
        if (!m_connected)
            return false;
        if (keepRunning && !keepRunning->load(std::memory_order_acquire))
            return false;
        if (m_shortenRead)
        {
            // A short packet: the recorder sends less than was asked, maybe nothing.
            const uint32_t cap = std::min(length, m_shortReadBytes);
            if (cap == 0 || AvailableBytesLocked() > 0)
            {
                m_shortenRead = false;
                transferred = cap ? deliver(cap) : 0;
                return true;
            }
        }
        else if (length == 0 || AvailableBytesLocked() > 0)
        {
            // A read of the driver's own thread (no run flag: a self-test's
            // capture) asks for whole packets. A recorder that goes on sampling
            // fills them, so such a transfer ends when all it asked for has come.
            // So does the reader thread's on the wall clock, as a bulk transfer of
            // a streaming recorder does: it wakes once a read, not for every few
            // sub-frames. On a test's stepped clock it takes whatever is there.
            const bool whole =
                (keepRunning == nullptr || !m_manualClock) && m_streaming && AvailableBytesLocked() < length;
            if (!whole)
            {
                transferred = deliver(length);
                return true;
            }
        }
        const auto now = std::chrono::steady_clock::now();
        // On the manual clock no time passes between steps: a reader that streams
        // (one with a run flag) times out only once the recorder's own clock has
        // gone past its time-out, as a recorder would have filled it by then. A
        // loaded machine between two steps is no silent recorder.
        const bool onRecorderClock = m_manualClock && keepRunning != nullptr;
        const bool timedOut = onRecorderClock ? m_manualMicroseconds >= manualDeadline : now >= deadline;
        if (timedOut)
        {
            // Time-out: what came so far, or a failed transfer when nothing did.
            if (AvailableBytesLocked() == 0)
                return false;
            transferred = deliver(length);
            return true;
        }
        auto until = onRecorderClock ? now + WAIT_SLICE : std::min(deadline, now + WAIT_SLICE);
        // A streaming read on the wall clock sleeps until the bytes it waits for are
        // due (within a longer slice, so that a stop is seen soon).
        if (!m_manualClock && keepRunning != nullptr && m_streaming && m_rate > 0 && m_subFrameBytes > 0)
            until = std::min({deadline, now + STREAM_WAIT_SLICE, DueLocked(length)});
        ++m_waitingReads;
        m_clockMovesSeen = m_clockMoves;
        m_dataChanged.wait_until(lock, until);
        --m_waitingReads;
    }
}

bool CSimulatedUsbRecorder::WriteBulk(uint8_t pipe, const uint8_t* data, uint32_t length, uint32_t& transferred)
{
    transferred = 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_connected || pipe != m_outPipe)
        return false;
    if (m_failBulkWrites > 0)
    {
        --m_failBulkWrites;
        return false;
    }
    m_bulkWrites.emplace_back(data, data + length);
    if (!OnBulkWrite(data, length))
        return false;
    transferred = length;
    return true;
}

bool CSimulatedUsbRecorder::ClearHalt(uint8_t pipe)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connected && (pipe == m_inPipe || pipe == m_outPipe);
}

bool CSimulatedUsbRecorder::OnBulkWrite(const uint8_t*, uint32_t)
{
    return true;
}

bool CSimulatedUsbRecorder::BeginVendorIn(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred)
{
    if (setup.requestType != USB_REQUEST_TYPE_VENDOR_IN)
        return false;
    if (setup.length > 0 && !data)
        return false;
    if (setup.length > 0)
        std::memset(data, 0, setup.length);
    transferred = setup.length;
    return true;
}

std::vector<uint8_t> CSimulatedUsbRecorder::SerialBlock(const std::string& serial, size_t size, size_t firstByte,
                                                        size_t characters)
{
    std::vector<uint8_t> block(size, 0);
    for (size_t i = 0; i < serial.size() && i < characters && firstByte + 2 * i < size; ++i)
        block[firstByte + 2 * i] = static_cast<uint8_t>(serial[i]);
    return block;
}

void CSimulatedUsbRecorder::Answer(const std::vector<uint8_t>& block, const UsbSetupPacket& setup, uint8_t* data,
                                   uint32_t& transferred)
{
    const size_t n = std::min<size_t>(setup.length, block.size());
    if (n > 0)
        std::memcpy(data, block.data(), n);
    transferred = static_cast<uint32_t>(n);
}
