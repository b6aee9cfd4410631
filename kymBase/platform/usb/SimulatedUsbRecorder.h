#pragma once
// The common frame of a simulated recorder: its USB identity, a clock that
// runs with the wall clock or is stepped by a test, a stream of sub-frames at
// the rate its family's protocol set up, injectable faults, and a record of
// what the host sent. A family's simulator derives from it, answers the vendor
// requests of its protocol and fills the bytes of each sub-frame.
//
// Every public operation is safe from any thread; the family hooks run with
// the recorder's lock held.
#include "platform/usb/SimulatedOutputTrack.h"
#include "platform/usb/SimulatedSine.h"
#include "platform/usb/UsbBackend.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class CSimulatedUsbRecorder
{
public:
    CSimulatedUsbRecorder(std::string family, uint16_t productId, std::string serial, uint8_t inPipe, uint8_t outPipe);
    virtual ~CSimulatedUsbRecorder();
    CSimulatedUsbRecorder(const CSimulatedUsbRecorder&) = delete;
    CSimulatedUsbRecorder& operator=(const CSimulatedUsbRecorder&) = delete;

    const std::string& GetFamily() const { return m_family; }
    const std::string& GetSerial() const { return m_serial; }
    uint16_t GetProductId() const { return m_productId; }
    uint8_t GetInPipe() const { return m_inPipe; }
    uint8_t GetOutPipe() const { return m_outPipe; }
    UsbDeviceDescriptor GetDescriptor() const;

    // Clock. With the manual clock, time moves only by AdvanceClock, so a test
    // decides exactly how many sub-frames have been sampled.
    void SetManualClock(bool manual);
    bool IsManualClock() const;
    void AdvanceClock(uint64_t microseconds);
    uint64_t GetClockMicroseconds() const;
    // Advances the manual clock when a read waits and has looked at the clock
    // since it was last moved; false (the clock kept) otherwise. A test that
    // steps the clock for waiting reads thus gives each look one step: a read
    // that was woken but has not run yet (a busy machine) gets no more, so the
    // recorder's buffer cannot overflow behind its back.
    bool AdvanceClockForWaitingRead(uint64_t microseconds);

    // Faults. A failed request makes its control transfer fail; request -1
    // matches any code. A shortened read returns at most the given bytes (0
    // gives a read that succeeds with nothing); the rest of the stream stays
    // for the next read. A disconnected recorder fails every transfer, wakes a
    // waiting read with a failure and is no longer listed.
    void FailNextRequests(int count, int request = -1);
    void ShortenNextRead(uint32_t bytes);
    void FailNextBulkWrites(int count);
    void Disconnect();
    void Reconnect();
    bool IsConnected() const;

    // What the host sent, in order.
    std::vector<UsbSetupPacket> GetRequestLog() const;
    void ClearRequestLog();
    std::vector<std::vector<uint8_t>> GetBulkWrites() const;

    // Stream state.
    bool IsStreaming() const;
    double GetSubFrameRate() const;
    uint32_t GetSubFrameBytes() const;
    // Sub-frames sampled so far by the clock (delivered or waiting).
    uint64_t GetSubFramesSampled() const;
    // Sub-frames lost because the recorder's buffer was full (nobody read).
    uint64_t GetDroppedSubFrames() const;
    // The bytes of sub-frame i of the current stream as the recorder sends it.
    std::vector<uint8_t> GetSubFrame(uint64_t index) const;
    // The bytes of `count` sub-frames from `first` on, back to back at `out`
    // (count x GetSubFrameBytes() bytes), as the recorder sends them.
    void RenderSubFrames(uint64_t first, uint64_t count, uint8_t* out) const;
    // Bulk reads waiting now for bytes the recorder has not sampled yet.
    int GetWaitingReads() const;
    // Bytes handed to streaming reads (those with a run flag: a transport's
    // reader thread) since the recorder was made; true when every byte sampled
    // so far has gone out to a read.
    bool GetStreamedBytes(uint64_t& streamed) const;

    // What the user connected for a hardware test (the back end passes it on).
    // The families whose tests measure their inputs follow it; others ignore it.
    virtual void OnTestConnection(EUsbTestConnection connection) { (void)connection; }
    // The entry option inputs=... (SimulatedTestBench.h); false for a family
    // whose test does not measure its inputs, or an unknown value.
    virtual bool SetTestInputs(const std::string& option)
    {
        (void)option;
        return false;
    }

    // Bus side, used by the simulated device handle.
    bool Control(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred);
    bool ReadBulk(uint8_t pipe, uint8_t* buffer, uint32_t length, uint32_t timeoutMs, uint32_t& transferred,
                  const std::atomic<bool>* keepRunning);
    bool WriteBulk(uint8_t pipe, const uint8_t* data, uint32_t length, uint32_t& transferred);
    bool ClearHalt(uint8_t pipe);

    // The recorder's own buffer: sampled sub-frames beyond this many bytes that
    // nobody read are dropped, as a recorder's FIFO would.
    static constexpr uint64_t FIFO_BYTES = 1u << 20;

protected:
    // Answers a vendor request of the family's protocol; false fails the transfer.
    virtual bool OnVendorRequest(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) = 0;
    // Takes a bulk block from the host; false fails the transfer.
    virtual bool OnBulkWrite(const uint8_t* data, uint32_t length);
    // Writes the GetSubFrameBytes() bytes of sub-frame i of the current stream.
    virtual void FillSubFrame(uint64_t index, uint8_t* out) const = 0;
    // Sub-frames first..first+count-1 back to back: FillSubFrame for each unless a
    // family fills a run more cheaply (a read asks for thousands at a time).
    virtual void FillSubFrames(uint64_t first, uint64_t count, uint8_t* out) const;

    // For the family, with the lock held. Starting resets the sub-frame count
    // to 0; a rate change keeps counting from the sub-frames already sampled.
    void StartStreamLocked(double subFramesPerSecond, uint32_t subFrameBytes);
    void ChangeRateLocked(double subFramesPerSecond);
    void StopStreamLocked();
    bool IsStreamingLocked() const { return m_streaming; }
    // The bytes of each sub-frame of the current stream (FillSubFrames' stride).
    uint32_t StreamSubFrameBytesLocked() const { return m_subFrameBytes; }
    // Bytes the recorder sends before any further sub-frame (a header, a
    // block the host is to drop).
    void SendBeforeStreamLocked(const std::vector<uint8_t>& bytes);
    // On the recorder's clock, in microseconds: when sub-frame `index` of the
    // latest stream is sampled (also once it has stopped), the spacing of its
    // sub-frames, and the moment from which a change the host makes now shows
    // (the next sub-frame to be sampled while streaming; now otherwise).
    double SubFrameMicrosecondsLocked(uint64_t index) const;
    double SubFrameSpacingMicrosecondsLocked() const;
    double ChangeMicrosecondsLocked() const;
    // What the track plays at sub-frames first .. first + count - 1 of the
    // stream, each word through `convert`, down a column of 16-bit words
    // `stride` bytes apart from `column`.
    template <typename Convert>
    void FillTrackColumnLocked(const CSimulatedOutputTrack& track, uint64_t first, uint64_t count, uint8_t* column,
                               size_t stride, Convert convert) const
    {
        track.ForEachWord(SubFrameMicrosecondsLocked(first), SubFrameSpacingMicrosecondsLocked(), count,
                          [&](uint64_t j, uint16_t word) { simulated_columns::Put16(column + j * stride, convert(word)); });
    }
    void FillTrackColumnLocked(const CSimulatedOutputTrack& track, uint64_t first, uint64_t count, uint8_t* column,
                               size_t stride) const
    {
        FillTrackColumnLocked(track, first, count, column, stride, [](uint16_t word) { return word; });
    }

    // The common start of a device-to-host vendor request: false for another
    // request type or a missing buffer; otherwise the reply is zeroed and
    // counted whole.
    static bool BeginVendorIn(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred);
    // An identification block of `size` bytes holding the serial text one
    // character per 16-bit unit from `firstByte` (low byte used, at most
    // `characters`); the zero after a shorter text ends it.
    static std::vector<uint8_t> SerialBlock(const std::string& serial, size_t size, size_t firstByte,
                                            size_t characters);
    // Copies as much of the block as the request asks for into the reply.
    static void Answer(const std::vector<uint8_t>& block, const UsbSetupPacket& setup, uint8_t* data,
                       uint32_t& transferred);

    mutable std::mutex m_mutex;

private:
    uint64_t ClockLocked() const;
    uint64_t SampledLocked() const;
    uint64_t AvailableBytesLocked();
    uint32_t DeliverLocked(uint8_t* buffer, uint32_t length);
    // When `length` bytes will be there for a read, on the steady clock (wall clock only).
    std::chrono::steady_clock::time_point DueLocked(uint32_t length);

    const std::string m_family;
    const std::string m_serial;
    const uint16_t m_productId;
    const uint8_t m_inPipe;
    const uint8_t m_outPipe;

    std::condition_variable m_dataChanged;
    bool m_manualClock = false;
    uint64_t m_manualMicroseconds = 0;
    uint64_t m_realStart = 0; // steady-clock microseconds at construction
    uint64_t m_clockMoves = 0;      // manual clock advances so far
    uint64_t m_clockMovesSeen = 0;  // of those, what the latest waiting read had seen

    bool m_connected = true;
    int m_failRequests = 0;
    int m_failRequestCode = -1;
    bool m_shortenRead = false;
    uint32_t m_shortReadBytes = 0;
    int m_failBulkWrites = 0;

    std::vector<UsbSetupPacket> m_requestLog;
    std::vector<std::vector<uint8_t>> m_bulkWrites;

    bool m_streaming = false;
    double m_rate = 0;
    double m_timingRate = 0;        // the latest stream's rate, kept after a stop
    uint32_t m_subFrameBytes = 0;
    uint64_t m_epochStart = 0;      // clock at the start of the current rate
    uint64_t m_epochFirst = 0;      // sub-frames sampled before the current rate
    uint64_t m_next = 0;            // next sub-frame not yet handed to the host
    uint64_t m_dropped = 0;
    int m_waitingReads = 0;
    uint64_t m_streamedBytes = 0;
    std::vector<uint8_t> m_partial; // rest of a sub-frame that a read split
};
