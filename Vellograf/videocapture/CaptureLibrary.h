#pragma once
// The capture library: cameras, microphones and the graph that takes their
// pictures and sound into a window and a file. The operations are the ones the
// source lists and the recorder need, each returning a result code (negative
// is a failure); the objects they hand out are shared handles that release
// what they hold when the last one goes.
#include <cstdint>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr int32_t CAPTURE_OK = 0;
constexpr int32_t CAPTURE_E_FAIL = static_cast<int32_t>(0x80004005u);
constexpr int32_t CAPTURE_E_INVALIDARG = static_cast<int32_t>(0x80070057u);
constexpr int32_t CAPTURE_E_NOTFOUND = static_cast<int32_t>(0x80070490u);

inline bool CaptureFailed(int32_t result) { return result < 0; }

// One media type: the caps text of the pipeline it stands for.
struct CCaptureMediaType
{
    bool video = true;
    bool compressed = false;
    std::string caps;
};
using CaptureMediaTypePtr = std::shared_ptr<CCaptureMediaType>;

// The picture a preview window shows: the capture puts its newest frame here
// (RGB, on the capture's own thread) and the window takes it on the GUI thread.
class CCaptureFrameSlot
{
public:
    void Put(const uint8_t* rgb, int width, int height, size_t stride);
    // True with the frame when one came since the last Take.
    bool Take(std::vector<uint8_t>& rgb, int& width, int& height);
    uint64_t GetFrameCount() const { return m_count.load(std::memory_order_acquire); }

private:
    std::mutex m_mutex; // held only to copy one frame in or out
    std::vector<uint8_t> m_rgb;
    int m_width = 0;
    int m_height = 0;
    bool m_new = false;
    std::atomic<uint64_t> m_count{0};
};
using CaptureWindowPtr = std::shared_ptr<CCaptureFrameSlot>;

// A node of a capture graph; what it is only the library knows.
class CCaptureNode;
using CaptureNodePtr = std::shared_ptr<CCaptureNode>;

enum class ECaptureEncoder
{
    H264,
    AAC
};

class CCaptureEncoderFactory;
using CaptureEncoderFactoryPtr = std::shared_ptr<CCaptureEncoderFactory>;

class ICaptureSession
{
public:
    virtual ~ICaptureSession() = default;
    virtual int32_t Start(int64_t startPosition) = 0;
    // Ends the capture so that a file being written is complete.
    virtual int32_t Stop() = 0;
    virtual int32_t Close() = 0;
    // What went wrong while running; empty while all is well.
    virtual std::wstring GetLastError() const = 0;
};
using CaptureSessionPtr = std::shared_ptr<ICaptureSession>;

class ICaptureLibrary
{
public:
    virtual ~ICaptureLibrary() = default;

    // Sources: every camera and microphone as one XML text.
    virtual int32_t GetSourceDescription(std::wstring& xml) = 0;
    virtual int32_t GetSourceOutputMediaType(const std::wstring& link, uint32_t stream, uint32_t mediaType,
                                             CaptureMediaTypePtr& out) = 0;
    virtual int32_t CreateSourceNode(const std::wstring& link, uint32_t stream, uint32_t mediaType,
                                     const CaptureNodePtr& downstream, CaptureNodePtr& out) = 0;

    // Sinks: a window shows the picture; a file takes one stream per compressed type.
    virtual int32_t CreateWindowOutputNode(const CaptureWindowPtr& window, CaptureNodePtr& out) = 0;
    virtual int32_t CreateFileOutputNodes(const std::vector<CaptureMediaTypePtr>& compressed,
                                          const std::wstring& file, std::vector<CaptureNodePtr>& out) = 0;

    // Encoders.
    virtual int32_t CreateEncoderFactory(ECaptureEncoder encoder, CaptureEncoderFactoryPtr& out) = 0;
    virtual int32_t CreateCompressedMediaType(const CaptureEncoderFactoryPtr& factory,
                                              const CaptureMediaTypePtr& uncompressed, uint32_t modeValue,
                                              uint32_t index, CaptureMediaTypePtr& out) = 0;
    virtual int32_t CreateEncoderNode(const CaptureEncoderFactoryPtr& factory, const CaptureMediaTypePtr& uncompressed,
                                      uint32_t modeValue, uint32_t index, const CaptureNodePtr& downstream,
                                      CaptureNodePtr& out) = 0;

    // One stream to several consumers.
    virtual int32_t CreateSpreaderNode(const std::vector<CaptureNodePtr>& downstream, CaptureNodePtr& out) = 0;

    // A session runs the graph that begins at the source nodes.
    virtual int32_t CreateSession(const std::vector<CaptureNodePtr>& sources, CaptureSessionPtr& out) = 0;

    // Why the last session could not be made; empty when it could.
    virtual std::wstring GetLastError() const = 0;
};
using CaptureLibraryPtr = std::shared_ptr<ICaptureLibrary>;

// The library of this program (GStreamer); null, with the reason in `error`,
// when it cannot be started.
CaptureLibraryPtr OpenCaptureLibrary(std::wstring* error = nullptr);

// The links of the sources every machine has: a moving test picture and a test tone.
extern const wchar_t* const CAPTURE_TEST_PATTERN_LINK;
extern const wchar_t* const CAPTURE_TEST_TONE_LINK;
