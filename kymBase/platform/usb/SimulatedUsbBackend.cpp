/*
 * Holds the plugged recorders in one list and hands out handles that share ownership of them.
 * ListDevices makes a path from a connected recorder's place in the list, and Open and
 * NoteTestConnection rebuild the paths to find it again. Recorders are only ever added, so a path
 * stays the same through a disconnect and reconnect. The mutex here guards the list; the recorders
 * lock their own state.
 */
#include "platform/usb/SimulatedUsbBackend.h"

#include <atomic>

namespace {

// Forwards every transfer of one open handle to its recorder.
class CSimulatedUsbDeviceHandle : public CUsbDeviceHandle
{
public:
    // The recorder must not be null, as the methods use it unchecked. Sharing it keeps it alive
    // even if the back end goes first.
    explicit CSimulatedUsbDeviceHandle(std::shared_ptr<CSimulatedUsbRecorder> recorder)
        : m_recorder(std::move(recorder))
    {
    }

    bool GetDeviceDescriptor(UsbDeviceDescriptor& descriptor) override
    {
        if (!m_recorder->IsConnected())
            return false;
        descriptor = m_recorder->GetDescriptor();
        return true;
    }

    // The value is kept even when the recorder is disconnected and the call returns false. A read
    // takes its time-out as it begins, so a change counts from the next read.
    bool SetPipeTimeout(uint8_t pipe, uint32_t milliseconds) override
    {
        if (pipe == m_recorder->GetInPipe())
            m_inTimeout.store(milliseconds);
        else if (pipe == m_recorder->GetOutPipe())
            m_outTimeout.store(milliseconds);
        else
            return false;
        return m_recorder->IsConnected();
    }

    bool ControlTransfer(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override
    {
        return m_recorder->Control(setup, data, transferred);
    }

    bool ReadPipe(uint8_t pipe, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                  const std::atomic<bool>* keepRunning) override
    {
        return m_recorder->ReadBulk(pipe, buffer, length, m_inTimeout.load(), transferred, keepRunning);
    }

    bool WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length, uint32_t& transferred) override
    {
        return m_recorder->WriteBulk(pipe, data, length, transferred);
    }

    bool ResetPipe(uint8_t pipe) override { return m_recorder->ClearHalt(pipe); }

private:
    std::shared_ptr<CSimulatedUsbRecorder> m_recorder;
    // A pipe without a time-out set waits for ever on a real bus; here the
    // transport's own time-out is the default, so nothing hangs.
    std::atomic<uint32_t> m_inTimeout{USB_PIPE_TIMEOUT_MS};
    std::atomic<uint32_t> m_outTimeout{USB_PIPE_TIMEOUT_MS};
};

} // namespace

void CSimulatedUsbBackend::Plug(std::shared_ptr<CSimulatedUsbRecorder> recorder)
{
    if (!recorder)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_recorders.push_back(std::move(recorder));
}

std::vector<std::shared_ptr<CSimulatedUsbRecorder>> CSimulatedUsbBackend::GetRecorders() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recorders;
}

// Disconnected recorders are found too; of several with the same serial, the one plugged first is
// returned.
std::shared_ptr<CSimulatedUsbRecorder> CSimulatedUsbBackend::FindRecorder(const std::string& serial) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& recorder : m_recorders)
        if (recorder->GetSerial() == serial)
            return recorder;
    return nullptr;
}

std::string CSimulatedUsbBackend::PathOf(size_t position, const CSimulatedUsbRecorder& recorder)
{
    // The position keeps recorders of equal family and serial apart, as in sim:0:F:S and
    // sim:1:F:S.
    return "sim:" + std::to_string(position) + ":" + recorder.GetFamily() + ":" + recorder.GetSerial();
}

bool CSimulatedUsbBackend::ListDevices(EUsbInterfaceClass interfaceClass, std::vector<std::string>& paths)
{
    paths.clear();
    if (interfaceClass != EUsbInterfaceClass::Primary)
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    // i counts disconnected recorders too, so the paths of those after them don't shift.
    for (size_t i = 0; i < m_recorders.size(); ++i)
        if (m_recorders[i]->IsConnected())
            paths.push_back(PathOf(i, *m_recorders[i]));
    return true;
}

std::unique_ptr<CUsbDeviceHandle> CSimulatedUsbBackend::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // IsConnected locks the recorder while the list is locked, so a recorder must not call into
    // this class with its own lock held.
    for (size_t i = 0; i < m_recorders.size(); ++i)
        if (PathOf(i, *m_recorders[i]) == path && m_recorders[i]->IsConnected())
            return std::make_unique<CSimulatedUsbDeviceHandle>(m_recorders[i]);
    return nullptr;
}

void CSimulatedUsbBackend::NoteTestConnection(const std::string& path, EUsbTestConnection connection)
{
    std::shared_ptr<CSimulatedUsbRecorder> recorder;
    {
        // Released before OnTestConnection is called, so the recorder's work there doesn't hold up
        // the list. Unlike Open, this also reaches a disconnected recorder.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_recorders.size(); ++i)
            if (PathOf(i, *m_recorders[i]) == path)
                recorder = m_recorders[i];
    }
    if (recorder)
        recorder->OnTestConnection(connection);
}
