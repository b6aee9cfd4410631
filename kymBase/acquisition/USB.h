#pragma once
// The transport of one USB recorder: finds it among the present recorders,
// opens it, identifies the model from its product id, sends vendor requests on
// the caller's thread, writes and reads bulk data, and while recording has a
// reader thread of its own (CUSBThread) stream the bulk input into a 16 MiB
// receive ring from which the driver takes whole frames.
//
// Threads: the driver's thread (GUI or acquisition worker) and the reader meet
// without a lock. The reader alone advances the received count and fills ring
// bytes beyond the read side; the driver alone advances the consumed count.
// Both counts are 64-bit and only grow (until a pause resets them), so ring
// positions are the counts modulo the ring size and nothing overflows. The
// reader never overwrites bytes the driver has not read: when it would, the
// recording ends with an overrun error instead of losing data silently.
// Errors of the reader reach the GUI as a queued USB_EVT_ERROR event; the
// reader makes no toolkit GUI call.
#include "foundation/SampleStore.h"
#include "platform/usb/UsbBackend.h"

#include <wx/event.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CUSBThread;

// Posted to the transport (id -1) when its reader ends with an error; the
// transport does not handle it, so it reaches the application object.
wxDECLARE_EVENT(USB_EVT_ERROR, wxCommandEvent);

// One row of the product table: product id -> model code and its bulk pipes.
struct UsbProductRow
{
    uint16_t productId;
    int model;
    uint8_t inPipe;
    uint8_t outPipe;
};

class CUSB : public wxEvtHandler
{
public:
    // The receive ring: 2^24 bytes used cyclically plus a guard that stays zero.
    static constexpr uint32_t RING_BYTES = 1u << 24;
    static constexpr uint32_t RING_GUARD_BYTES = 127;
    // Bytes checked at Stop: the last ring byte and the guard after it.
    static constexpr uint32_t GUARD_CHECK_BYTES = 100;

    // Result codes.
    static constexpr int RESULT_OK = 0;
    static constexpr int ERROR_USB = 17;          // failed bulk read or write of the reader
    static constexpr int ERROR_NOT_ENOUGH_DATA = 20;
    static constexpr int ERROR_NO_MEMORY = 23;

    CUSB();
    // A copy is a fresh, closed transport; so is the target of an assignment.
    CUSB(const CUSB& other);
    CUSB& operator=(const CUSB& other);
    ~CUSB() override;

    // Sets every member to its start value (the arrays are emptied, not freed).
    void Init();

    // Path of the recorder at the index among the present recorders of the
    // interface class; false when there is none.
    bool GetDevicePath(EUsbInterfaceClass interfaceClass, int index, std::string& path);
    // Finds the recorder at the index and identifies its model; -1 when there
    // is none, another vendor id, or a product id not in the table. With keep
    // open the recorder stays open for transfers.
    int FindUsbDev(uint16_t vendorId, int index, bool keepOpen);
    // Opens the recorder at the index when none is open and sets both pipe
    // time-outs; returns the model code (-1 none).
    int OpenDevice(uint16_t vendorId, int index);
    bool CloseUsbDev();
    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }
    // Tells the back end what the user connected for a hardware test of the
    // recorder last found (open or not); nothing without one.
    void NoteTestConnection(EUsbTestConnection connection);

    // Vendor requests, on the caller's thread, one at a time.
    bool UsbVendorCmdRead(uint8_t request, uint16_t value, uint16_t index, uint16_t length, uint8_t* buffer);
    bool UsbVendorCmdWrite(uint8_t request, uint16_t value, uint16_t index, uint16_t length, const uint8_t* data);
    // Like UsbVendorCmdRead with the caller's transferred count; false when no
    // count variable is given and the length is not zero.
    bool UsbVendorCmdTransfer(uint8_t request, uint16_t value, uint16_t index, uint16_t length, uint8_t* data,
                              uint32_t* transferred);

    // Bulk write to the OUT pipe, at least GetMinWriteLen() bytes (the block is
    // padded with zeros). While the reader runs the write is queued to it; a
    // write that cannot be queued because the previous one is still waiting
    // after about 100 ms is refused with false.
    bool UsbDataWritePipe(uint32_t count, const uint8_t* data);
    // Waits until a write queued to the reader has gone out, at most about the
    // given time: true when nothing is queued (any more), false when the write
    // still waits or the reader ended without sending it. A recorder that takes
    // a block only between two requests needs the block out before the second.
    bool WaitForQueuedWrite(int milliseconds);
    // A block that the requests after it act on (a stimulator fired after its
    // parameters): written, then, while the reader runs, waited for until it
    // has gone out, at most a read's pipe time-out and a second. False when it
    // was not written or did not go out.
    bool UsbDataWritePipeSent(uint32_t count, const uint8_t* data);
    // Synchronous bulk reads; only while no reader runs (false otherwise, and
    // nothing is read). A read that brings fewer bytes than asked is false.
    bool UsbDataReadPipe(uint32_t count, uint8_t* buffer);
    bool UsbDataReadPipeFrom(uint32_t count, uint8_t* buffer, uint8_t pipe);
    // Whole packets (512 bytes when the minimum write length is 512, else 128)
    // until count / packet packets have been read; received gets the bytes
    // that arrived, the buffer beyond them is left as it was.
    bool UsbDataReadPackets(uint32_t count, uint8_t* buffer, uint32_t& received);

    // Starts the reader: 0, or 23 when the ring or the thread cannot be had.
    // The first startOffset bytes of the stream are dropped.
    int StartRecordingDataFromDevice(int bytesPerSecond, uint32_t startOffset);
    int PauseReading();
    void ResetBuffer();
    // Bytes received and not yet read (0 while the dropped head is arriving).
    int64_t GetBytesAvailable() const;
    // Copies count bytes out of the ring: 0, or 20 when fewer are waiting (nothing copied).
    int ReadBuffer(uint8_t* destination, uint32_t count);
    // Ends the reader and waits for it; the recorder stays open and the ring
    // allocated until the destructor.
    int Stop();

    // Bytes one bulk read of the reader asks for at a data rate.
    static uint16_t ChooseReadChunk(int bytesPerSecond, uint16_t minWriteLen);
    // The product table; null when the product id is not in it.
    static const UsbProductRow* LookUpProduct(uint16_t productId);
    // Frames per read of the last start (chunk / frame bytes), program-wide.
    static int GetPublishedFramesPerRead();

    // Accessors for drivers.
    int GetModel() const { return m_model.load(std::memory_order_acquire); }
    int GetDeviceIndex() const { return m_device_index.load(std::memory_order_acquire); }
    int GetError() const { return m_error.load(std::memory_order_acquire); }
    bool IsOverrun() const { return m_overrun.load(std::memory_order_acquire); }
    bool IsRunning() const { return m_running.load(std::memory_order_acquire); }
    bool IsThreadDone() const { return m_thread_done.load(std::memory_order_acquire); }
    bool IsPaused() const { return m_paused.load(std::memory_order_acquire); }
    uint16_t GetChunk() const { return m_chunk; }
    uint16_t GetMinWriteLen() const { return m_min_write_len; }
    void SetMinWriteLen(uint16_t length) { m_min_write_len = length; }
    bool GetDriverFlag() const { return m_driver_flag; }
    void SetDriverFlag(bool flag) { m_driver_flag = flag; }
    int GetFrameBytes() const { return m_frame_bytes; }
    void SetFrameBytes(int bytes) { m_frame_bytes = bytes; }
    uint8_t GetInPipe() const { return m_in_pipe; }
    uint8_t GetOutPipe() const { return m_out_pipe; }
    uint32_t GetPending() const { return m_pending.load(std::memory_order_acquire); }
    uint64_t GetReceived() const { return m_received.load(std::memory_order_acquire); }
    uint64_t GetConsumed() const { return m_consumed.load(std::memory_order_acquire); }
    // Kept for drivers.
    int64_t m_counter_a = 0;
    int64_t m_counter_b = 0;

    // True when the guard after the ring is still all zero (or no ring yet).
    bool IsRingGuardIntact() const;

    // Tests start both stream counts at a given value (as if that many bytes
    // had passed), to cross large count boundaries without streaming them.
    // Only while no reader runs.
    void SetStreamCountsForTesting(uint64_t count);

private:
    friend class CUSBThread;

    static bool DevicePath(CUsbBackend& backend, EUsbInterfaceClass interfaceClass, int index, std::string& path);
    void SetPipeTimeouts();
    bool ControlTransfer(const UsbSetupPacket& setup, uint8_t* data, uint32_t* transferred);
    bool ReadSync(uint8_t pipe, uint32_t count, uint8_t* buffer, uint32_t& received);
    void WaitWhilePending(uint32_t bit, int milliseconds);
    std::shared_ptr<CUsbDeviceHandle> Handle() const;

    // Reader side (run by CUSBThread).
    int ReaderLoop(const std::shared_ptr<CUsbDeviceHandle>& handle, uint8_t inPipe, uint8_t outPipe);
    void ReaderFinished(int code);

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_thread_done{true};
    uint16_t m_min_write_len = 64;
    bool m_driver_flag = false;
    std::unique_ptr<CUSBThread> m_thread;
    std::atomic<int> m_model{-1};
    std::atomic<int> m_device_index{-1};
    uint16_t m_vendor_id = KYM_USB_VENDOR_ID;
    // The ring's bytes live in a sample store's memory: a mapping of its own that is
    // never zero-filled (the reader writes every byte before the driver reads it) and
    // that goes to the next transport's ring, its pages in place, when this one ends.
    CSampleStore m_ring;
    uint8_t* RingBytes() { return reinterpret_cast<uint8_t*>(m_ring.data()); }
    const uint8_t* RingBytes() const { return reinterpret_cast<const uint8_t*>(m_ring.data()); }
    std::vector<uint8_t> m_write_data;
    std::atomic<int> m_error{0};
    std::atomic<bool> m_overrun{false};
    int m_frame_bytes = 0;
    std::atomic<uint32_t> m_pending{0};
    uint8_t m_in_pipe = USB_DEFAULT_IN_PIPE;
    uint8_t m_out_pipe = USB_DEFAULT_OUT_PIPE;
    std::atomic<uint64_t> m_received{0};
    std::atomic<uint64_t> m_consumed{0};
    uint64_t m_count_base = 0; // stream counts the next start begins at (tests)
    uint16_t m_chunk = 128;
    std::atomic<bool> m_paused{false};
    std::atomic<bool> m_pause_seen{false}; // the reader has reset its side for the pause
    // Running and not paused: a bulk read that waits gives up when this clears,
    // so that a pause or a stop is seen even while the recorder sends nothing.
    std::atomic<bool> m_keep_reading{false};
    std::atomic<bool> m_open{false};

    // The open recorder. Replaced only on the driver's thread; the reader holds
    // its own reference for as long as it runs.
    mutable std::mutex m_handle_mutex;
    std::shared_ptr<CUsbDeviceHandle> m_handle;
    // Vendor requests are sent one at a time, whichever thread calls.
    std::mutex m_control_mutex;
};
