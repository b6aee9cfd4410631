#pragma once
// The back end of the simulated recorders: lists the connected ones as the
// present devices of the primary interface class, in the order they were
// plugged in, and opens a handle that forwards every transfer to its recorder.
#include "platform/usb/SimulatedUsbRecorder.h"
#include "platform/usb/UsbBackend.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CSimulatedUsbBackend : public CUsbBackend
{
public:
    CSimulatedUsbBackend() = default;

    void Plug(std::shared_ptr<CSimulatedUsbRecorder> recorder);
    std::vector<std::shared_ptr<CSimulatedUsbRecorder>> GetRecorders() const;
    // The recorder with this serial text, or null.
    std::shared_ptr<CSimulatedUsbRecorder> FindRecorder(const std::string& serial) const;

    bool ListDevices(EUsbInterfaceClass interfaceClass, std::vector<std::string>& paths) override;
    std::unique_ptr<CUsbDeviceHandle> Open(const std::string& path) override;
    void NoteTestConnection(const std::string& path, EUsbTestConnection connection) override;

    // The path under which the recorder at a plug position is listed.
    static std::string PathOf(size_t position, const CSimulatedUsbRecorder& recorder);

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<CSimulatedUsbRecorder>> m_recorders;
};
