#include "acquisition/USB.h"

#include "acquisition/USBThread.h"
#include "foundation/DiagnosticLog.h"
#include "platform/HighPriorityThread.h"

#include <wx/log.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <new>

#include <sys/mman.h>
#include <thread>

wxDEFINE_EVENT(USB_EVT_ERROR, wxCommandEvent);

namespace {

constexpr uint32_t RING_MASK = CUSB::RING_BYTES - 1;
constexpr uint32_t PENDING_WRITE = 1u << 0;   // a bulk write is queued for the reader
constexpr uint32_t PENDING_REQUEST = 1u << 1; // reserved: a vendor request some callers wait for

std::atomic<int> g_framesPerRead{0};

// Product ids of the hardware line and their models. Later recorder families add their rows here.
constexpr UsbProductRow PRODUCT_TABLE[] = {
    {0x0109, 17, 0x81, 0x02}, // KYM366
    {0x0114, 30, 0x81, 0x02}, // KYM366P
    {0x0115, 31, 0x81, 0x02}, // QV-366J
    {0x0110, 16, 0x81, 0x02}, // KYM551
    // 0x0207 to 0x0209 are the MU5 family's (QV-SU2T and the firmware-download ids).
    {0x0217, 7, 0x81, 0x02},   // KYM769
    {0x0218, 8, 0x81, 0x02},   // KYM761
    {0x0219, 9, 0x81, 0x02},   // KYM738
    {0x02CA, 202, 0x81, 0x02}, // Quorbel9_59M
    {0x02CB, 203, 0x81, 0x02}, // Quorbel1_59M
    {0x02CC, 204, 0x81, 0x02}, // Quorbel38_59M
    {0x02CE, 206, 0x81, 0x02}, // HALVEK 9366
    {0x020C, 12, 0x81, 0x02},  // KYM961
    {0x020D, 13, 0x81, 0x02},  // KYM938
    {0x020E, 14, 0x81, 0x02},  // KYM975
    {0x020F, 15, 0x81, 0x02},  // KYM926
    {0x0234, 52, 0x81, 0x02},  // KYM261
    {0x0235, 53, 0x81, 0x02},  // KYM238
    {0x0304, 4, 0x81, 0x02},  // KYM331
    {0x0303, 3, 0x81, 0x02},  // KYM539
    {0x0305, 5, 0x81, 0x02},  // KYM339
    {0x030A, 10, 0x81, 0x02}, // OJU966
    {0x030B, 11, 0x81, 0x02}, // 969
    {0x0306, 6, 0x81, 0x02},  // PO2-366 pulse oximeter
    {0x0130, 24, 0x81, 0x02}, // QV-K7W
    {0x0131, 25, 0x81, 0x02}, // QV-ECG35v2
    {0x0132, 26, 0x81, 0x02}, // QV-BIO1v2
    {0x0133, 27, 0x81, 0x02}, // QV-BIO9v2
    {0x0134, 34, 0x81, 0x02}, // QV-GSR
    {0x0135, 36, 0x81, 0x02}, // QV-ECG8
    {0x0136, 18, 0x81, 0x02}, // QV-ECG35
    {0x0137, 19, 0x81, 0x02}, // QV-BIO1
    {0x0138, 20, 0x81, 0x02}, // QV-BIO9
    {0x0139, 29, 0x81, 0x02}, // QV-EEG
    {0x013A, 35, 0x81, 0x02}, // Durvanel Pleck
    {0x013B, 500, 0x81, 0x02}, // Brenvik
    {0x0556, 22, 0x81, 0x02}, // QV-MU-556
    {0x0553, 28, 0x81, 0x02}, // QV-SU-171
    {0x0589, 58, 0x81, 0x02}, // QV-SU-89
    {0x0571, 205, 0x81, 0x02}, // Stenvar 171
    {0x0A17, 23, 0x81, 0x02}, // JZ-366 (LNS366)
    {0x0A51, 51, 0x81, 0x02}, // QV-NIBP blood-pressure sensor
    {0x0A20, 32, 0x81, 0x02}, // QV-Vesk
    {0x0A36, 54, 0x81, 0x02}, // QV-Vesk, turbine flow
    {0x0A3B, 59, 0x81, 0x02}, // QV-Vesk 5
    {0x0A21, 33, 0x81, 0x02}, // QV-VeskPro
    {0x0A3C, 60, 0x81, 0x02}, // QV-Vesk 5 Pro
    {0x0203, 47, 0x81, 0x02}, // QV-MU-NIVO
    {0x0205, 48, 0x81, 0x02}, // QV-SU2
    {0x0208, 49, 0x81, 0x02}, // QV-SU2T
    {0x0206, 10000, 0x81, 0x02}, // QV-MU-NIVO waiting for firmware
    {0x0207, 10001, 0x81, 0x02}, // QV-SU2 waiting for firmware
    {0x0209, 10002, 0x81, 0x02}, // QV-SU2T waiting for firmware
};

// A product id in two rows would give every recorder of the second row the first
// row's model, and so another family's driver.
constexpr bool ProductIdsAreUnique()
{
    for (size_t i = 0; i < std::size(PRODUCT_TABLE); ++i)
        for (size_t j = i + 1; j < std::size(PRODUCT_TABLE); ++j)
            if (PRODUCT_TABLE[i].productId == PRODUCT_TABLE[j].productId)
                return false;
    return true;
}
static_assert(ProductIdsAreUnique(), "a product id in two rows of the product table");

void SleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Polls until the condition holds or about the given time has passed; true when it holds.
template <typename Condition>
bool WaitFor(Condition condition, int milliseconds)
{
    for (int waited = 0; !condition(); ++waited)
    {
        if (waited >= milliseconds)
            return false;
        SleepMs(1);
    }
    return true;
}

} // namespace

CUSB::CUSB()
{
    Init();
}

CUSB::CUSB(const CUSB&) : wxEvtHandler()
{
    Init();
}

CUSB& CUSB::operator=(const CUSB& other)
{
    if (this != &other)
    {
        if (m_thread)
            Stop();
        CloseUsbDev();
        Init();
    }
    return *this;
}

CUSB::~CUSB()
{
    if (m_thread)
        Stop();
    const bool wasOpen = Handle() != nullptr;
    CloseUsbDev();
    if (wasOpen)
        SleepMs(10);
    m_open.store(false, std::memory_order_release);
    CSampleStore().swap(m_ring);
    std::vector<uint8_t>().swap(m_write_data);
}

void CUSB::Init()
{
    m_running.store(false);
    m_thread_done.store(true);
    m_min_write_len = 64;
    m_driver_flag = false;
    m_model = -1;
    m_device_index = -1;
    m_vendor_id = KYM_USB_VENDOR_ID;
    m_ring.clear();
    m_write_data.clear();
    m_error.store(0);
    m_overrun.store(false);
    m_counter_a = 0;
    m_counter_b = 0;
    m_frame_bytes = 0;
    m_pending.store(0);
    m_in_pipe = USB_DEFAULT_IN_PIPE;
    m_out_pipe = USB_DEFAULT_OUT_PIPE;
    m_received.store(0);
    m_consumed.store(0);
    m_count_base = 0;
    m_chunk = 128;
    m_paused.store(false);
    m_pause_seen.store(false);
    m_keep_reading.store(false);
    m_open.store(false);
    std::lock_guard<std::mutex> lock(m_handle_mutex);
    m_handle.reset();
}

std::shared_ptr<CUsbDeviceHandle> CUSB::Handle() const
{
    std::lock_guard<std::mutex> lock(m_handle_mutex);
    return m_handle;
}

bool CUSB::GetDevicePath(EUsbInterfaceClass interfaceClass, int index, std::string& path)
{
    return DevicePath(*GetUsbBackend(), interfaceClass, index, path);
}

bool CUSB::DevicePath(CUsbBackend& backend, EUsbInterfaceClass interfaceClass, int index, std::string& path)
{
    std::vector<std::string> paths;
    if (!backend.ListDevices(interfaceClass, paths))
    {
        // Told once: discovery asks for every index, and the cause does not change.
        static std::atomic<bool> told{false};
        WriteDiagnosticLog("Error retrieving device information set for given GUID\n");
        if (!told.exchange(true))
            wxLogMessage("Error retrieving device information set for given GUID\n");
        return false;
    }
    if (index < 0 || static_cast<size_t>(index) >= paths.size())
        return false;
    path = paths[static_cast<size_t>(index)];
    return true;
}

int CUSB::FindUsbDev(uint16_t vendorId, int index, bool keepOpen)
{
    WriteDiagnosticLog("USB:FindUsbDev \n");
    m_model = -1;
    CloseUsbDev();
    m_vendor_id = vendorId;

    const std::shared_ptr<CUsbBackend> backend = GetUsbBackend();
    std::string path;
    if (!DevicePath(*backend, EUsbInterfaceClass::Primary, index, path) &&
        !DevicePath(*backend, EUsbInterfaceClass::Secondary, index, path))
        return -1;
    std::shared_ptr<CUsbDeviceHandle> handle = backend->Open(path);
    if (!handle)
        return -1;

    UsbDeviceDescriptor descriptor;
    if (handle->GetDeviceDescriptor(descriptor) && descriptor.vendorId == vendorId)
    {
        m_in_pipe = USB_DEFAULT_IN_PIPE;
        m_out_pipe = USB_DEFAULT_OUT_PIPE;
        if (const UsbProductRow* row = LookUpProduct(descriptor.productId))
        {
            m_model = row->model;
            m_in_pipe = row->inPipe;
            m_out_pipe = row->outPipe;
        }
    }
    if (m_model > 0)
    {
        m_device_index = index;
        if (keepOpen)
        {
            std::lock_guard<std::mutex> lock(m_handle_mutex);
            m_handle = std::move(handle);
            m_open.store(true, std::memory_order_release);
        }
    }
    // Otherwise the handle closes here: nothing stays open for a recorder not used.
    return m_model;
}

void CUSB::NoteTestConnection(EUsbTestConnection connection)
{
    const int index = GetDeviceIndex();
    if (index < 0)
        return;
    const std::shared_ptr<CUsbBackend> backend = GetUsbBackend();
    std::string path;
    if (DevicePath(*backend, EUsbInterfaceClass::Primary, index, path) ||
        DevicePath(*backend, EUsbInterfaceClass::Secondary, index, path))
        backend->NoteTestConnection(path, connection);
}

int CUSB::OpenDevice(uint16_t vendorId, int index)
{
    WriteDiagnosticLog("USB:Open Device \n");
    if (!Handle())
    {
        FindUsbDev(vendorId, index, true);
        SetPipeTimeouts();
    }
    return m_model;
}

void CUSB::SetPipeTimeouts()
{
    if (auto handle = Handle())
    {
        handle->SetPipeTimeout(m_in_pipe, USB_PIPE_TIMEOUT_MS);
        handle->SetPipeTimeout(m_out_pipe, USB_PIPE_TIMEOUT_MS);
    }
}

bool CUSB::CloseUsbDev()
{
    std::shared_ptr<CUsbDeviceHandle> closing;
    {
        std::lock_guard<std::mutex> lock(m_handle_mutex);
        closing.swap(m_handle);
        m_open.store(false, std::memory_order_release);
    }
    // A running reader keeps its own reference; the recorder closes when it ends.
    if (closing)
        WriteDiagnosticLog("USB:CloseUsbDev: p_dev \n");
    return true;
}

void CUSB::WaitWhilePending(uint32_t bit, int milliseconds)
{
    WaitFor([&] { return (m_pending.load(std::memory_order_acquire) & bit) == 0; }, milliseconds);
}

bool CUSB::ControlTransfer(const UsbSetupPacket& setup, uint8_t* data, uint32_t* transferred)
{
    std::lock_guard<std::mutex> lock(m_control_mutex);
    if (!IsOpen() && !IsRunning())
    {
        WriteDiagnosticLog("USB:Open Device \n");
        if (!Handle())
        {
            const int known = m_model;
            FindUsbDev(m_vendor_id, m_device_index, true);
            SetPipeTimeouts();
            if (m_model != known)
            {
                // Another recorder answers at this index: never talk to it in
                // this one's name. The model stays the known one, so every
                // later request is refused the same way.
                CloseUsbDev();
                m_model = known;
            }
        }
    }
    const std::shared_ptr<CUsbDeviceHandle> handle = Handle();
    if (!IsOpen() || !handle)
        return false;
    uint32_t moved = 0;
    const bool ok = handle->ControlTransfer(setup, data, moved);
    if (transferred)
        *transferred = moved;
    m_pending.fetch_and(~PENDING_REQUEST, std::memory_order_acq_rel);
    return ok;
}

bool CUSB::UsbVendorCmdRead(uint8_t request, uint16_t value, uint16_t index, uint16_t length, uint8_t* buffer)
{
    if (length > 0 && !buffer)
        return false;
    WaitWhilePending(PENDING_REQUEST, 10000);
    const UsbSetupPacket setup{USB_REQUEST_TYPE_VENDOR_IN, request, value, index, length};
    return ControlTransfer(setup, buffer, nullptr);
}

bool CUSB::UsbVendorCmdWrite(uint8_t request, uint16_t value, uint16_t index, uint16_t length, const uint8_t* data)
{
    if (length > 0 && !data)
        return false;
    if (IsDiagnosticLogOn())
    {
        wxString line = wxString::Format("CUSB::UsbVendorCmdWrite:bCmd = %d wValue = %d wIndex = %d wLen = %d\n",
                                         request, value, index, length);
        for (uint16_t i = 0; i < length; ++i)
            line += wxString::Format("%d ", data[i]);
        WriteDiagnosticLog(line + "\n");
    }
    // The payload goes out from a copy: the transfer takes a writable buffer.
    std::vector<uint8_t> payload(data, data + length);
    const UsbSetupPacket setup{USB_REQUEST_TYPE_VENDOR_OUT, request, value, index, length};
    return ControlTransfer(setup, payload.data(), nullptr);
}

bool CUSB::UsbVendorCmdTransfer(uint8_t request, uint16_t value, uint16_t index, uint16_t length, uint8_t* data,
                                uint32_t* transferred)
{
    if (!transferred && length != 0)
        return false;
    if (length > 0 && !data)
        return false;
    WaitWhilePending(PENDING_REQUEST, 10000);
    const UsbSetupPacket setup{USB_REQUEST_TYPE_VENDOR_IN, request, value, index, length};
    return ControlTransfer(setup, data, transferred);
}

bool CUSB::UsbDataWritePipe(uint32_t count, const uint8_t* data)
{
    if (count > 0 && !data)
        return false;
    // Never shorter than the minimum: the caller's bytes, then zeros.
    const uint32_t length = std::max<uint32_t>(count, m_min_write_len);
    std::vector<uint8_t> block(length, 0);
    if (count)
        std::memcpy(block.data(), data, count);
    wxString line = wxString::Format("CUSB::UsbDataWritePipe:cData = %d \n", static_cast<int>(length));

    const std::shared_ptr<CUsbDeviceHandle> handle = Handle();
    if (!IsOpen() || !handle)
        return false;
    if (!IsRunning())
        WaitFor([&] { return IsThreadDone(); }, 1000);

    if (IsThreadDone())
    {
        WriteDiagnosticLog(line + ": Thread Stopped. \n");
        uint32_t sent = 0;
        if (!handle->WritePipe(m_out_pipe, block.data(), length, sent) || sent != length)
        {
            handle->ResetPipe(m_out_pipe);
            return false;
        }
        return true;
    }

    WriteDiagnosticLog(line + ": Thread Running. \n");
    // The reader sends a queued block between two reads; on a loaded machine that
    // can take longer than a tenth of a second, and a stimulator block refused
    // then is a protocol the outputs never get.
    if (!WaitFor([&] { return (m_pending.load(std::memory_order_acquire) & PENDING_WRITE) == 0; }, 1000))
    {
        // The reader has not sent the previous block yet: this one is not sent.
        WriteDiagnosticLog("CUSB::UsbDataWritePipe: previous block still queued, block refused\n");
        return false;
    }
    m_write_data.swap(block);
    m_pending.fetch_or(PENDING_WRITE, std::memory_order_acq_rel);
    return true;
}

bool CUSB::UsbDataWritePipeSent(uint32_t count, const uint8_t* data)
{
    // While recording the reader sends a queued block between two of its reads,
    // and one read lasts at most the pipe time-out.
    return UsbDataWritePipe(count, data) && WaitForQueuedWrite(static_cast<int>(USB_PIPE_TIMEOUT_MS) + 1000);
}

bool CUSB::WaitForQueuedWrite(int milliseconds)
{
    const auto queued = [this] { return (m_pending.load(std::memory_order_acquire) & PENDING_WRITE) != 0; };
    WaitFor([&] { return !queued() || IsThreadDone(); }, milliseconds);
    return !queued();
}

bool CUSB::ReadSync(uint8_t pipe, uint32_t count, uint8_t* buffer, uint32_t& received)
{
    received = 0;
    const std::shared_ptr<CUsbDeviceHandle> handle = Handle();
    if (!IsOpen() || !handle || (count > 0 && !buffer))
        return false;
    // The reader owns the IN pipe while it runs: nothing is read here, and the
    // caller's buffer must not be taken for data.
    if (IsRunning() || !IsThreadDone())
        return false;
    uint32_t got = 0;
    if (!handle->ReadPipe(pipe, buffer, count, got))
    {
        WriteDiagnosticLog("Error Reading Data from USB\n");
        handle->ResetPipe(pipe);
        CloseUsbDev();
        return false;
    }
    received = got;
    return true;
}

bool CUSB::UsbDataReadPipe(uint32_t count, uint8_t* buffer)
{
    return UsbDataReadPipeFrom(count, buffer, m_in_pipe);
}

bool CUSB::UsbDataReadPipeFrom(uint32_t count, uint8_t* buffer, uint8_t pipe)
{
    uint32_t received = 0;
    if (!ReadSync(pipe, count, buffer, received))
        return false;
    if (received != count)
    {
        // A short read is no block of data: the rest of the buffer holds nothing new.
        WriteDiagnosticLog(wxString::Format("CUSB::UsbDataReadPipe: %u of %u bytes arrived\n", received, count));
        return false;
    }
    return true;
}

bool CUSB::UsbDataReadPackets(uint32_t count, uint8_t* buffer, uint32_t& received)
{
    received = 0;
    const uint32_t packet = m_min_write_len == 512 ? 512 : 128;
    const uint32_t packets = count / packet;
    uint32_t total = 0;
    for (uint32_t i = 0; i < packets; ++i)
    {
        // A short packet ends its transfer; the next one continues right after it.
        uint32_t got = 0;
        if (!ReadSync(m_in_pipe, packet, buffer + total, got))
        {
            received = total;
            return false;
        }
        total += got;
    }
    received = total;
    return true;
}

uint16_t CUSB::ChooseReadChunk(int bytesPerSecond, uint16_t minWriteLen)
{
    const int quotient = bytesPerSecond / 12800;
    if (minWriteLen >= 512 && quotient <= 2)
        return 512;
    if (quotient <= 1)
        return 128;
    if (quotient == 2)
        return 256;
    if (quotient <= 4)
        return 512;
    if (quotient <= 8)
        return 1024;
    if (quotient <= 16)
        return 2048;
    if (quotient <= 32)
        return 4096;
    return 8192;
}

const UsbProductRow* CUSB::LookUpProduct(uint16_t productId)
{
    for (const UsbProductRow& row : PRODUCT_TABLE)
        if (row.productId == productId)
            return &row;
    return nullptr;
}

int CUSB::GetPublishedFramesPerRead()
{
    return g_framesPerRead.load(std::memory_order_acquire);
}

int CUSB::StartRecordingDataFromDevice(int bytesPerSecond, uint32_t startOffset)
{
    WriteDiagnosticLog(wxString::Format("CUSB::StartRecordingDataFromDevice: bytes_per_sec = %d \n", bytesPerSecond));
    // A second start must not leave a first reader running on the same ring.
    if (m_thread)
        Stop();
    m_pending.store(0, std::memory_order_release);
    m_paused.store(false, std::memory_order_release);
    m_error.store(0, std::memory_order_release);
    m_overrun.store(false, std::memory_order_release);

    m_chunk = ChooseReadChunk(bytesPerSecond, m_min_write_len);
    g_framesPerRead.store(m_frame_bytes > 0 ? m_chunk / m_frame_bytes : 0, std::memory_order_release);

    try
    {
        // Left unwritten: a byte is read only after the reader stored it in this run.
        constexpr size_t ringSamples = (RING_BYTES + RING_GUARD_BYTES + sizeof(float) - 1) / sizeof(float);
        // The ring is written round and round: a file behind it would only be
        // written out and read back as the reader comes round again.
        m_ring.KeepInMemory();
        if (m_ring.size() < ringSamples)
            m_ring.ResizeForOverwrite(ringSamples);
    }
    catch (const std::bad_alloc&)
    {
        return ERROR_NO_MEMORY;
    }
    std::memset(RingBytes() + RING_BYTES, 0, RING_GUARD_BYTES);
#ifdef MADV_POPULATE_WRITE
    {
        // The pages are made present here in one call, not faulted in one by one by
        // the reader while the recording runs (a ring taken over has them already).
        // Only a hint: where the system refuses, the reader faults them in as before.
        const auto first = reinterpret_cast<uintptr_t>(RingBytes()) & ~uintptr_t{4095};
        const auto end = reinterpret_cast<uintptr_t>(RingBytes()) + RING_BYTES;
        madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    }
#endif

    const uint64_t base = m_count_base;
    m_count_base = 0;
    m_received.store(base, std::memory_order_release);
    m_consumed.store(base + startOffset, std::memory_order_release);
    m_running.store(true, std::memory_order_release);
    m_keep_reading.store(true, std::memory_order_release);
    m_thread_done.store(false, std::memory_order_release);

    auto thread = std::make_unique<CUSBThread>(*this, IsOpen() ? Handle() : nullptr, m_in_pipe, m_out_pipe);
    if (!RunAtHighestPriority(*thread))
    {
        m_running.store(false, std::memory_order_release);
        m_keep_reading.store(false, std::memory_order_release);
        m_thread_done.store(true, std::memory_order_release);
        return ERROR_NO_MEMORY;
    }
    m_thread = std::move(thread);
    return RESULT_OK;
}

int CUSB::PauseReading()
{
    m_pause_seen.store(false, std::memory_order_release);
    m_paused.store(true, std::memory_order_release);
    m_keep_reading.store(false, std::memory_order_release);
    return 0;
}

void CUSB::ResetBuffer()
{
    WaitWhilePending(PENDING_WRITE | PENDING_REQUEST, 1000);
    const bool readerRuns = !IsThreadDone();
    // The reader must have reset its side for the pause first; otherwise a read
    // that was under way would add bytes of before the pause to the new count.
    if (IsPaused() && readerRuns)
        WaitFor([&] { return m_pause_seen.load(std::memory_order_acquire) || IsThreadDone(); }, 1000);
    if (readerRuns && !IsPaused())
    {
        // Not paused: the ring empties by taking everything received so far.
        m_consumed.store(m_received.load(std::memory_order_acquire), std::memory_order_release);
        return;
    }
    if (IsThreadDone())
        m_received.store(0, std::memory_order_release);
    m_consumed.store(0, std::memory_order_release);
    m_paused.store(false, std::memory_order_release);
    m_keep_reading.store(IsRunning(), std::memory_order_release);
}

int64_t CUSB::GetBytesAvailable() const
{
    const uint64_t received = m_received.load(std::memory_order_acquire);
    const uint64_t consumed = m_consumed.load(std::memory_order_acquire);
    return received > consumed ? static_cast<int64_t>(received - consumed) : 0;
}

int CUSB::ReadBuffer(uint8_t* destination, uint32_t count)
{
    if (count == 0)
        return RESULT_OK;
    const uint64_t received = m_received.load(std::memory_order_acquire);
    const uint64_t consumed = m_consumed.load(std::memory_order_relaxed);
    if (!destination || received < consumed || received - consumed < count || m_ring.empty())
        return ERROR_NOT_ENOUGH_DATA;
    const uint32_t start = static_cast<uint32_t>(consumed & RING_MASK);
    const uint32_t first = std::min(count, RING_BYTES - start);
    std::memcpy(destination, RingBytes() + start, first);
    if (count > first)
        std::memcpy(destination + first, RingBytes(), count - first);
    m_consumed.store(consumed + count, std::memory_order_release);
    return RESULT_OK;
}

int CUSB::Stop()
{
    WriteDiagnosticLog("CUSB::Stop() entered\n");
    if (IsPaused() && m_thread)
    {
        m_paused.store(false, std::memory_order_release);
        SleepMs(200);
    }
    m_keep_reading.store(false, std::memory_order_release);
    m_running.store(false, std::memory_order_release);
    SleepMs(10);
    if (m_thread)
    {
        // The reader's bulk read gives up once m_running is clear, so this
        // wait is short; the thread never outlives the transport.
        m_thread->Wait(wxTHREAD_WAIT_BLOCK);
        m_thread.reset();
    }
    if (!m_ring.empty())
    {
        if (!IsRingGuardIntact())
            WriteDiagnosticLog("CUSB::Stop() circular buffer guard overwritten\n");
        else if (IsDiagnosticLogOn())
            WriteDiagnosticLog("CUSB::Stop() circular buffer valid\n");
    }
    m_thread_done.store(true, std::memory_order_release);
    return 0;
}

bool CUSB::IsRingGuardIntact() const
{
    if (m_ring.empty())
        return true;
    const uint8_t* guard = RingBytes() + RING_BYTES;
    return std::all_of(guard, guard + RING_GUARD_BYTES, [](uint8_t b) { return b == 0; });
}

void CUSB::SetStreamCountsForTesting(uint64_t count)
{
    if (m_thread)
        return;
    m_count_base = count;
    m_received.store(count, std::memory_order_release);
    m_consumed.store(count, std::memory_order_release);
}

int CUSB::ReaderLoop(const std::shared_ptr<CUsbDeviceHandle>& handle, uint8_t inPipe, uint8_t outPipe)
{
    if (!handle)
        return 0;
    while (m_running.load(std::memory_order_acquire))
    {
        if (m_pending.load(std::memory_order_acquire) & PENDING_WRITE)
        {
            uint32_t sent = 0;
            const uint32_t length = static_cast<uint32_t>(m_write_data.size());
            if (!handle->WritePipe(outPipe, m_write_data.data(), length, sent) || sent != length)
                return ERROR_USB;
            m_pending.fetch_and(~PENDING_WRITE, std::memory_order_acq_rel);
        }
        if (m_paused.load(std::memory_order_acquire))
        {
            SleepMs(5);
            m_received.store(0, std::memory_order_release);
            m_pause_seen.store(true, std::memory_order_release);
            continue;
        }

        const uint64_t received = m_received.load(std::memory_order_relaxed);
        const uint64_t consumed = m_consumed.load(std::memory_order_acquire);
        const uint64_t unread = received > consumed ? received - consumed : 0;
        const uint64_t room = RING_BYTES - std::min<uint64_t>(unread, RING_BYTES);
        if (room == 0)
        {
            // The driver has not taken the oldest bytes: reading on would
            // overwrite them. The recording ends with an error instead.
            m_overrun.store(true, std::memory_order_release);
            WriteDiagnosticLog("CUSB: receive ring overrun, unread data would be overwritten\n");
            return ERROR_USB;
        }
        const uint32_t position = static_cast<uint32_t>(received & RING_MASK);
        const uint32_t ask = static_cast<uint32_t>(
            std::min<uint64_t>({m_chunk, RING_BYTES - position, room}));
        uint32_t got = 0;
        if (!handle->ReadPipe(inPipe, RingBytes() + position, ask, got, &m_keep_reading))
        {
            if (!m_running.load(std::memory_order_acquire))
                return ERROR_USB; // cut short by the stop: no error of the recording
            if (m_paused.load(std::memory_order_acquire))
                continue; // cut short by a pause, or no data while paused
            handle->ResetPipe(inPipe);
            return ERROR_USB;
        }
        // Only the bytes that arrived count; a read that brought none adds nothing.
        if (got > 0)
            m_received.store(received + std::min(got, ask), std::memory_order_release);
    }
    return 0;
}

void CUSB::ReaderFinished(int code)
{
    if (code != 0 && m_running.load(std::memory_order_acquire))
    {
        m_error.store(code, std::memory_order_release);
        // Queued, never processed here: the GUI thread handles it.
        wxQueueEvent(this, new wxCommandEvent(USB_EVT_ERROR, -1));
    }
    m_running.store(false, std::memory_order_release);
    m_thread_done.store(true, std::memory_order_release);
}
