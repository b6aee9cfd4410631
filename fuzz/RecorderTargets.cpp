/*
 * Runs the program's recorder drivers against a USB device whose answers are cut from the fuzz
 * input. RecorderTarget splits the input into a product, a choice of settings, replies and a
 * stream, and RunRecorderSession takes them through discovery, set-up, start, reading and stop.
 * One CInputRecorder holds the bytes and the read positions; the back end, its handles and the
 * test for a delivered stream share it, and a mutex guards it because the transport reads on its
 * own thread. RecorderInput writes the layout that RecorderTarget takes apart.
 */
#include "RecorderTargets.h"

#include "FuzzSupport.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/AcquisitionSettings.h"
#include "acquisition/Device.h"
#include "acquisition/USB.h"
#include "data/TextImportParameters.h"
#include "devices/mu5/kymMU5Device.h"
#include "platform/usb/SimulatedBioAmpRecorder.h"
#include "platform/usb/SimulatedUsbBackend.h"
#include "platform/usb/SimulatedUsbRegistry.h"

#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

// Waits of the drivers (for a recorder to settle after a request) cost a real
// recorder's time; a recorder made of bytes needs none, and the fuzzer's time
// goes to parsing. Only the fuzzing programs link this.
void wxMilliSleep(unsigned long)
{
}

namespace vgf::fuzz
{
namespace
{
// A stream of 10000 bytes therefore arrives in at least three reads: 4096, 4096 and 1808.
constexpr uint16_t READ_PIECE = 4096; // at most this much per bulk read

// The recorder made of the input: vendor reads take the replies in order, bulk
// reads the stream; writes succeed; whatever runs out fails from then on.
class CInputRecorder
{
public:
    CInputRecorder(uint16_t productId, std::string replies, std::string stream)
        : m_product(productId), m_replies(std::move(replies)), m_stream(std::move(stream))
    {
    }
    uint16_t Product() const { return m_product; }
    // A request for more than is left succeeds with a short count: with 3 bytes left, a request
    // for 8 gets 3 and the next one fails. A request for no bytes succeeds even at the end.
    bool Reply(uint8_t* data, uint32_t length, uint32_t& transferred)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_reply_at >= m_replies.size() && length > 0)
            return false;
        transferred = static_cast<uint32_t>(std::min<size_t>(length, m_replies.size() - m_reply_at));
        std::memcpy(data, m_replies.data() + m_reply_at, transferred);
        m_reply_at += transferred;
        return true;
    }
    // Same scheme as Reply with its own position, except that at the end of the stream a read of
    // length zero fails too.
    bool Read(uint8_t* buffer, uint32_t length, uint32_t& transferred)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stream_at >= m_stream.size())
            return false;
        transferred = static_cast<uint32_t>(std::min<size_t>({length, READ_PIECE, m_stream.size() - m_stream_at}));
        std::memcpy(buffer, m_stream.data() + m_stream_at, transferred);
        m_stream_at += transferred;
        return true;
    }
    // True once the last byte has been handed to the transport, which says nothing about whether a
    // driver has decoded it. An empty stream counts as delivered from the start.
    bool StreamDelivered()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_stream_at >= m_stream.size();
    }

private:
    const uint16_t m_product;
    std::mutex m_mutex;
    // Constant after construction; only the two positions below change, and only under the lock.
    const std::string m_replies, m_stream;
    size_t m_reply_at = 0, m_stream_at = 0;
};

// Handles hold no position of their own, so a driver that closes and reopens the device goes on
// where the last handle stopped.
class CInputHandle : public CUsbDeviceHandle
{
public:
    explicit CInputHandle(std::shared_ptr<CInputRecorder> recorder) : m_recorder(std::move(recorder)) {}
    bool GetDeviceDescriptor(UsbDeviceDescriptor& descriptor) override
    {
        // Cleared first, so that fields not set here read as zero. 18 and 1 are the length and
        // type the USB standard gives a device descriptor.
        descriptor = UsbDeviceDescriptor{};
        descriptor.length = 18;
        descriptor.descriptorType = 1;
        descriptor.vendorId = KYM_USB_VENDOR_ID;
        descriptor.productId = m_recorder->Product();
        return true;
    }
    bool SetPipeTimeout(uint8_t, uint32_t) override { return true; }
    bool ControlTransfer(const UsbSetupPacket& setup, uint8_t* data, uint32_t& transferred) override
    {
        transferred = 0;
        // The top bit of the request type marks a transfer towards the host. Without it the
        // request is a write, which reports its full length as sent and uses up no reply bytes.
        if ((setup.requestType & 0x80) == 0)
        {
            transferred = setup.length;
            return true;
        }
        return m_recorder->Reply(data, setup.length, transferred);
    }
    bool ReadPipe(uint8_t, uint8_t* buffer, uint32_t length, uint32_t& transferred,
                  const std::atomic<bool>* keepRunning) override
    {
        transferred = 0;
        // Tested before the read, so a stopped reader consumes no more of the stream. A null flag
        // means the read cannot be called off.
        if (keepRunning && !keepRunning->load())
            return false;
        return m_recorder->Read(buffer, length, transferred);
    }
    bool WritePipe(uint8_t, const uint8_t*, uint32_t length, uint32_t& transferred) override
    {
        transferred = length;
        return true;
    }
    bool ResetPipe(uint8_t) override { return true; }

private:
    std::shared_ptr<CInputRecorder> m_recorder;
};

class CInputBackend : public CUsbBackend
{
public:
    explicit CInputBackend(std::shared_ptr<CInputRecorder> recorder) : m_recorder(std::move(recorder)) {}
    // Other interface classes get an empty list and still succeed: no device there, rather than a
    // failed search.
    bool ListDevices(EUsbInterfaceClass interfaceClass, std::vector<std::string>& paths) override
    {
        paths.clear();
        if (interfaceClass == EUsbInterfaceClass::Primary)
            paths.push_back("input:0");
        return true;
    }
    std::unique_ptr<CUsbDeviceHandle> Open(const std::string& path) override
    {
        return path == "input:0" ? std::make_unique<CInputHandle>(m_recorder) : nullptr;
    }

private:
    std::shared_ptr<CInputRecorder> m_recorder;
};

// Puts a back end in place for one session and takes it away again.
class CBackendInPlace
{
public:
    explicit CBackendInPlace(std::shared_ptr<CUsbBackend> backend)
    {
        // Static, because the driver is given a bare pointer to it. It answers No to every
        // question, so no session waits for a person.
        static CQuietMu5Host host(IMu5Host::EAnswer::No);
        CkymMU5Device::SetHost(&host);
        SetUsbBackendOverride(std::move(backend));
    }
    ~CBackendInPlace()
    {
        SetUsbBackendOverride(nullptr);
        CkymMU5Device::SetHost(nullptr);
    }
    CBackendInPlace(const CBackendInPlace&) = delete;
    CBackendInPlace& operator=(const CBackendInPlace&) = delete;
};
} // namespace

std::shared_ptr<CUsbBackend> InputBackend(uint16_t productId, const std::string& replies, const std::string& stream)
{
    return std::make_shared<CInputBackend>(std::make_shared<CInputRecorder>(productId, replies, stream));
}

void RunRecorderSession(const std::shared_ptr<CUsbBackend>& backend, CRecorderChoice choice,
                        const std::function<bool()>& delivered)
{
    // Declared before the module and so destroyed after it: on every return path the module is
    // torn down while the back end and host are still in place.
    const CBackendInPlace inPlace(backend);
    CAcquisitionModule acquisition;
    if (acquisition.FindDevices(0) != 0)
        return;
    CAcquisitionSettings settings;
    if (acquisition.GetDeviceAcquisitionSettings(settings) != 0)
        return;
    std::vector<CChannelUnitsSettings>& inputs = settings.GetAnalogUnitsSettings();
    // The choice has one bit for each of the first eight inputs; 5 (binary 101) gives inputs 0 and
    // 2 mode 0. The rest, and those from the ninth on, get -1. The bound on k also keeps the shift
    // within the byte.
    for (size_t k = 0; k < inputs.size(); ++k)
        inputs[k].SetModeIndex(k < 8 && (choice.inputs >> k) & 1 ? 0 : -1);
    settings.UpdateChannelMasks(false);
    // The remainder makes every byte value a valid index into the table.
    settings.SetSpeed(SPEED_TABLE[choice.speed % SPEED_TABLE.size()]);
    constexpr int FRAMES_PER_READ = 64;
    if (acquisition.DeviceSetup(settings, FRAMES_PER_READ) != 0)
        return;
    int pressure = 0;
    const bool started = acquisition.StartAcquisition(0, nullptr, pressure, 0) == 0;
    if (started)
    {
        // Real waits (the drivers' own are gone) while the transport's reader takes the stream.
        CUSB& usb = acquisition.GetPrimaryDevice()->GetUsb();
        // At most 2000 waits of a millisecond or a little more. The loop ends early when the
        // stream is delivered, and also when the transport has stopped or its thread is done, as
        // more bytes would then never be taken.
        for (int wait = 0; wait < 2000 && !delivered() && usb.IsRunning() && !usb.IsThreadDone(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<float> values(size_t{1} << 16);
        // Bounded, so that a driver that keeps reporting frames cannot hold the session; an error
        // or a read without frames ends it sooner.
        for (int read = 0; read < 256; ++read)
        {
            int frames = 0;
            CDeviceMark mark;
            if (acquisition.ReadData(values.data(), static_cast<int>(values.size()), frames, &mark, nullptr) != 0 ||
                frames <= 0)
                break;
        }
    }
    // Reached after a failed start as well, so whatever the start had already set going is stopped
    // too.
    acquisition.Stop();
}

const std::vector<CRecorderFamily>& RecorderFamilies()
{
    // The order inside a family matters: byte 0 of an input indexes the ids gathered in this
    // order, so inserting a recorder changes which product existing inputs choose.
    static const std::vector<CRecorderFamily> families = {
        {"recorder_kym366", {"kym366", "kym366p"}},
        {"recorder_qv366j", {"qv366j"}},
        {"recorder_kym551", {"kym551"}},
        {"recorder_kym769", {"kym769", "kym769:model=8", "kym769:model=202"}},
        {"recorder_kym9xx", {"kym9xx", "kym9xx:model=52"}},
        {"recorder_letter", {"kym331", "kym539", "kym339"}},
        {"recorder_oju966", {"oju966", "oju969", "po2366"}},
        {"recorder_bioamp", CSimulatedBioAmpRecorder::FamilyNames()},
        {"recorder_kym55x", {"kym556", "kym553"}},
        {"recorder_lns366", {"lns366"}},
        {"recorder_gas_analyser", {"ju366", "ju566"}},
        {"recorder_mu5", {"mu5", "mu5su2", "mu5dfu"}},
    };
    return families;
}

// Asks the simulated recorders themselves for their ids. Repeated ids are kept, and a name that
// yields no back end adds none.
std::vector<uint16_t> ProductIdsOf(const std::vector<std::string>& simulated)
{
    std::vector<uint16_t> ids;
    for (const std::string& spec : simulated)
    {
        setenv(SIMULATED_USB_VARIABLE, spec.c_str(), 1);
        // The registry holds on to its back end, so it must drop the old one before the changed
        // variable can take effect.
        CSimulatedUsbRegistry::Instance().ForgetBackend();
        if (const auto backend = CSimulatedUsbRegistry::Instance().CurrentBackend())
            for (const auto& recorder : backend->GetRecorders())
                ids.push_back(recorder->GetProductId());
    }
    // The variable belongs to the whole process; removing it and forgetting the back end leaves no
    // simulated recorder behind for the sessions. A value set before the call is lost.
    unsetenv(SIMULATED_USB_VARIABLE);
    CSimulatedUsbRegistry::Instance().ForgetBackend();
    return ids;
}

int RecorderTarget(const std::string& target, const uint8_t* data, size_t size)
{
    Init();
    // Found once per target (the replay runs every target in one process).
    static std::map<std::string, std::vector<uint16_t>> known;
    if (!known.count(target))
    {
        const auto& families = RecorderFamilies();
        const auto family = std::find_if(families.begin(), families.end(),
                                         [&](const CRecorderFamily& f) { return f.target == target; });
        // Fail does not return, so the iterator is valid below.
        if (family == families.end())
            Fail("no recorder family " + target);
        known[target] = ProductIdsOf(family->simulated);
    }
    const std::vector<uint16_t>& productIds = known[target];
    // The header takes five bytes; anything shorter is passed over without a session.
    if (size < 5 || productIds.empty())
        return 0;
    // With three products, byte 7 chooses index 1.
    const uint16_t product = productIds[data[0] % productIds.size()];
    const CRecorderChoice choice{data[1], data[2]};
    // Bytes 0x2C and 0x01 ask for 300 reply bytes. If only 100 follow the header, all of them
    // become replies and the stream is empty.
    const size_t replyBytes = std::min<size_t>(data[3] | size_t{data[4]} << 8, size - 5);
    const std::string replies(reinterpret_cast<const char*>(data) + 5, replyBytes);
    const std::string stream(reinterpret_cast<const char*>(data) + 5 + replyBytes, size - 5 - replyBytes);
    // Built here instead of through InputBackend, because the test for the delivered stream needs
    // the recorder itself.
    auto recorder = std::make_shared<CInputRecorder>(product, replies, stream);
    RunRecorderSession(std::make_shared<CInputBackend>(recorder), choice,
                       [&] { return recorder->StreamDelivered(); });
    AfterCall();
    return 0;
}

// The inverse of the split in RecorderTarget. The index is cut to one byte, so only values up to
// 255 survive unchanged.
std::string RecorderInput(size_t productIndex, CRecorderChoice choice, const std::string& replies,
                          const std::string& stream)
{
    // The length field has two bytes. Replies beyond 65535 bytes are dropped, not moved into the
    // stream, where they would be read as bulk data.
    const size_t replyBytes = std::min<size_t>(replies.size(), 0xFFFF);
    std::string input;
    input += static_cast<char>(productIndex);
    input += static_cast<char>(choice.inputs);
    input += static_cast<char>(choice.speed);
    input += static_cast<char>(replyBytes & 0xFF);
    input += static_cast<char>(replyBytes >> 8);
    input += replies.substr(0, replyBytes);
    input += stream;
    return input;
}
} // namespace vgf::fuzz
