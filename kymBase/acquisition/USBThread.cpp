#include "acquisition/USBThread.h"

#include "acquisition/USB.h"

CUSBThread::CUSBThread(CUSB& usb, std::shared_ptr<CUsbDeviceHandle> handle, uint8_t inPipe, uint8_t outPipe)
    : wxThread(wxTHREAD_JOINABLE), m_usb(usb), m_handle(std::move(handle)), m_in_pipe(inPipe), m_out_pipe(outPipe)
{
}

wxThread::ExitCode CUSBThread::Entry()
{
    // Named for profilers and the per-thread times of the benchmarks.
    SetNameForCurrent(READER_THREAD_NAME);
    m_looping.store(true, std::memory_order_release);
    const int code = m_usb.ReaderLoop(m_handle, m_in_pipe, m_out_pipe);
    m_looping.store(false, std::memory_order_release);
    // Last: once this has run, Stop may destroy the thread and the transport.
    m_usb.ReaderFinished(code);
    return nullptr;
}
