#pragma once
// The one interface the USB transport talks to. Two back ends implement it:
// libusb-1.0 for recorders on the bus, and simulated recorders that speak their
// family's protocol for tests and for a start without hardware.
//
// The operations mirror what a recorder transport needs: list the present
// recorders of an interface class, open one by its path, read its device
// descriptor, set pipe time-outs, vendor control transfers, bulk reads and
// writes, and clearing a halted pipe. All results are plain bool: false is a
// failed transfer, and the transport turns it into its own result codes.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The vendor id that every recorder of the hardware line carries.
constexpr uint16_t KYM_USB_VENDOR_ID = 0x2BB7;

// Default bulk pipes of a recorder; the product table changes them per model.
constexpr uint8_t USB_DEFAULT_IN_PIPE = 0x81;
constexpr uint8_t USB_DEFAULT_OUT_PIPE = 0x03;

// Control-transfer request types of the recorders' vendor requests.
constexpr uint8_t USB_REQUEST_TYPE_VENDOR_IN = 0xC0;  // device to host
constexpr uint8_t USB_REQUEST_TYPE_VENDOR_OUT = 0x40; // host to device

// Time-out of both bulk pipes whenever a recorder is opened for use.
constexpr uint32_t USB_PIPE_TIMEOUT_MS = 5000;

// Recorders are listed by device-interface class, the primary one first, then
// the secondary one. On Linux both come down to the line's vendor id: the
// primary class lists every recorder carrying it, the secondary lists none, so
// that a recorder is found once.
enum class EUsbInterfaceClass
{
    Primary,
    Secondary,
};

// The setup packet of one control transfer.
struct UsbSetupPacket
{
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
};

// The fields of the 18-byte standard device descriptor that discovery reads.
struct UsbDeviceDescriptor
{
    uint8_t length = 0;
    uint8_t descriptorType = 0;
    uint16_t bcdUsb = 0;
    uint8_t deviceClass = 0;
    uint8_t deviceSubClass = 0;
    uint8_t deviceProtocol = 0;
    uint8_t maxPacketSize0 = 0;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t bcdDevice = 0;
    uint8_t manufacturerIndex = 0;
    uint8_t productIndex = 0;
    uint8_t serialNumberIndex = 0;
    uint8_t configurationCount = 0;

    // Parses the descriptor from its 18 wire bytes (little-endian words).
    static UsbDeviceDescriptor FromBytes(const uint8_t (&bytes)[18]);
    // The 18 wire bytes of the descriptor.
    void ToBytes(uint8_t (&bytes)[18]) const;
};

// One opened recorder. Transfers may be issued from two threads at once (the
// transport's reader does bulk reads and queued writes while the driver's
// thread sends vendor requests); implementations are safe for that.
class CUsbDeviceHandle
{
public:
    virtual ~CUsbDeviceHandle() = default;

    virtual bool GetDeviceDescriptor(UsbDeviceDescriptor& descriptor) = 0;
    virtual bool SetPipeTimeout(uint8_t pipe, uint32_t milliseconds) = 0;
    // Performs the control transfer; data holds setup.length bytes (read into
    // for device-to-host requests). transferred receives the bytes moved.
    virtual bool ControlTransfer(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) = 0;
    // Reads up to length bytes from a bulk IN pipe within the pipe's time-out.
    // Succeeds with fewer bytes (even none) when the recorder sent a short
    // packet. When keepRunning is given and turns false, the read gives up
    // early and fails; that is how a stopping reader is woken.
    virtual bool ReadPipe(uint8_t pipe, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                          const std::atomic<bool>* keepRunning = nullptr) = 0;
    virtual bool WritePipe(uint8_t pipe, const uint8_t* data, uint32_t length, uint32_t& transferred) = 0;
    // Clears a halted pipe (and drops what was queued on it).
    virtual bool ResetPipe(uint8_t pipe) = 0;
};

// What a recorder's hardware test or a gas calibration asked the user to
// connect, once the user answered that it is connected; None when the test
// or the calibration is over. A recorder on the bus sees the cables and tubes
// themselves; a simulated one takes this as the user's hands on its inputs.
enum class EUsbTestConnection
{
    None,
    InputsGrounded,       // grounding or shorting plugs on the inputs
    TestCable,            // the test cable or fixture looping outputs to inputs
    SampleRoomAir,        // a gas analyser's sample line open to the room
    SampleCalibrationGas  // its sample line on the calibration gas
};

class CUsbBackend
{
public:
    virtual ~CUsbBackend() = default;

    // Paths of the present recorders that expose the interface class, in a
    // stable order (the order gives the device index). False when the listing
    // itself failed; an empty list with true when there is simply none.
    virtual bool ListDevices(EUsbInterfaceClass interfaceClass, std::vector<std::string>& paths) = 0;
    // Opens the recorder at the path for transfers; null when that fails.
    virtual std::unique_ptr<CUsbDeviceHandle> Open(const std::string& path) = 0;
    // The user connected (or, with None, took away) what a hardware test asked
    // for on the recorder at the path. Real recorders need no word of it.
    virtual void NoteTestConnection(const std::string& path, EUsbTestConnection connection)
    {
        (void)path;
        (void)connection;
    }
};

// The back end the transport uses: the simulated recorders while the
// environment variable VGF_SIMULATED_USB names any (see SimulatedUsbRegistry.h),
// otherwise libusb. Read again at every call, so a test may set the variable
// before its discovery. Safe from any thread.
std::shared_ptr<CUsbBackend> GetUsbBackend();

// Tests may put a back end of their own in place of the choice above; null
// restores it.
void SetUsbBackendOverride(std::shared_ptr<CUsbBackend> backend);
