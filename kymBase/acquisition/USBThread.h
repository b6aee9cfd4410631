#pragma once
// The reader of one streaming recorder: a toolkit thread at the highest
// priority that runs the transport's reader loop. It is joinable: the
// transport's Stop wakes a waiting bulk read and waits for the loop to end, so
// the thread never outlives the transport it serves.
#include <wx/thread.h>

#include <atomic>
#include <cstdint>
#include <memory>

class CUSB;
class CUsbDeviceHandle;

class CUSBThread : public wxThread
{
public:
    // The thread's name as the system shows it (at most 15 characters).
    static constexpr const char* READER_THREAD_NAME = "vgf-usb-reader";

    // The handle and pipes are the reader's own for its whole run, whatever
    // the driver's thread does to the transport's open recorder meanwhile.
    CUSBThread(CUSB& usb, std::shared_ptr<CUsbDeviceHandle> handle, uint8_t inPipe, uint8_t outPipe);

    // True while the loop runs.
    bool IsLooping() const { return m_looping.load(std::memory_order_acquire); }

protected:
    ExitCode Entry() override;

private:
    CUSB& m_usb;
    std::shared_ptr<CUsbDeviceHandle> m_handle;
    uint8_t m_in_pipe;
    uint8_t m_out_pipe;
    std::atomic<bool> m_looping{false};
};
