// The capture client's steps and the recorder's graph on a library that only
// notes what it is asked for: arguments the client refuses before the library is
// asked, the shared encoder factories made once a run, the mode values of the
// compressed types and the encoders, and the recordings that make no session.
#include "videocapture/CaptureClient.h"
#include "videocapture/Recorder.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace CaptureRecorderTestFile
{

// Every object the fake hands out points at this tag; the client only passes
// them back and tests them for null.
int g_tag = 0;

template <class T>
std::shared_ptr<T> Handle(const std::shared_ptr<int>& owner)
{
    return std::shared_ptr<T>(owner, reinterpret_cast<T*>(&g_tag));
}

class CNotingSession : public ICaptureSession
{
public:
    explicit CNotingSession(std::vector<std::string>& calls) : m_calls(calls) {}
    int32_t Start(int64_t position) override
    {
        m_calls.push_back("start " + std::to_string(position));
        return CAPTURE_OK;
    }
    int32_t Stop() override
    {
        m_calls.push_back("stop");
        return CAPTURE_OK;
    }
    int32_t Close() override
    {
        m_calls.push_back("close");
        return CAPTURE_OK;
    }
    std::wstring GetLastError() const override { return {}; }

private:
    std::vector<std::string>& m_calls;
};

class CNotingLibrary : public ICaptureLibrary
{
public:
    std::vector<std::string> calls;
    std::map<std::string, int> counts;
    bool aacFactory = true;
    size_t fileNodes = 0;   // 0: one per type
    std::vector<uint32_t> compressedModes;
    std::vector<uint32_t> encoderModes;
    std::vector<size_t> sessionSources;

    int32_t GetSourceDescription(std::wstring& xml) override
    {
        Note("description");
        xml.clear();
        return CAPTURE_OK;
    }
    int32_t GetSourceOutputMediaType(const std::wstring&, uint32_t stream, uint32_t, CaptureMediaTypePtr& out) override
    {
        Note("media type " + std::to_string(stream));
        out = std::make_shared<CCaptureMediaType>();
        return CAPTURE_OK;
    }
    int32_t CreateSourceNode(const std::wstring&, uint32_t, uint32_t, const CaptureNodePtr&, CaptureNodePtr& out) override
    {
        Note("source node");
        out = Handle<CCaptureNode>(m_owner);
        return CAPTURE_OK;
    }
    int32_t CreateWindowOutputNode(const CaptureWindowPtr&, CaptureNodePtr& out) override
    {
        Note("window node");
        out = Handle<CCaptureNode>(m_owner);
        return CAPTURE_OK;
    }
    int32_t CreateFileOutputNodes(const std::vector<CaptureMediaTypePtr>& compressed, const std::wstring&,
                                  std::vector<CaptureNodePtr>& out) override
    {
        Note("file nodes");
        out.assign(fileNodes == 0 ? compressed.size() : fileNodes, Handle<CCaptureNode>(m_owner));
        return CAPTURE_OK;
    }
    int32_t CreateEncoderFactory(ECaptureEncoder encoder, CaptureEncoderFactoryPtr& out) override
    {
        Note(encoder == ECaptureEncoder::H264 ? "h264 factory" : "aac factory");
        if (encoder == ECaptureEncoder::AAC && !aacFactory)
            return CAPTURE_E_FAIL;
        out = Handle<CCaptureEncoderFactory>(m_owner);
        return CAPTURE_OK;
    }
    int32_t CreateCompressedMediaType(const CaptureEncoderFactoryPtr&, const CaptureMediaTypePtr&, uint32_t mode,
                                      uint32_t, CaptureMediaTypePtr& out) override
    {
        Note("compressed type");
        compressedModes.push_back(mode);
        out = std::make_shared<CCaptureMediaType>();
        return CAPTURE_OK;
    }
    int32_t CreateEncoderNode(const CaptureEncoderFactoryPtr&, const CaptureMediaTypePtr&, uint32_t mode, uint32_t,
                              const CaptureNodePtr&, CaptureNodePtr& out) override
    {
        Note("encoder node");
        encoderModes.push_back(mode);
        out = Handle<CCaptureNode>(m_owner);
        return CAPTURE_OK;
    }
    int32_t CreateSpreaderNode(const std::vector<CaptureNodePtr>& downstream, CaptureNodePtr& out) override
    {
        Note("spreader " + std::to_string(downstream.size()));
        out = Handle<CCaptureNode>(m_owner);
        return CAPTURE_OK;
    }
    int32_t CreateSession(const std::vector<CaptureNodePtr>& sources, CaptureSessionPtr& out) override
    {
        Note("session");
        sessionSources.push_back(sources.size());
        out = std::make_shared<CNotingSession>(calls);
        return CAPTURE_OK;
    }
    std::wstring GetLastError() const override { return {}; }

private:
    void Note(const std::string& call)
    {
        calls.push_back(call);
        ++counts[call];
    }
    std::shared_ptr<int> m_owner = std::make_shared<int>(0);
};

class CaptureRecorderTest : public ::testing::Test
{
protected:
    // The factories are the run's: each test starts as a new run would.
    void SetUp() override { SharedEncoderFactories() = {}; }
    void TearDown() override { SharedEncoderFactories() = {}; }

    std::shared_ptr<CNotingLibrary> m_library = std::make_shared<CNotingLibrary>();
    CaptureWindowPtr m_window = std::make_shared<CCaptureFrameSlot>();
};

TEST_F(CaptureRecorderTest, MissingArgumentsAreRefusedBeforeTheLibraryIsAsked)
{
    CaptureMediaTypePtr type;
    CaptureNodePtr node;
    const CaptureNodePtr downstream = Handle<CCaptureNode>(std::make_shared<int>(0));
    std::vector<CaptureNodePtr> nodes;
    CaptureSessionPtr session;
    ICaptureLibrary* control = m_library.get();
    struct Case
    {
        const char* what;
        std::function<int32_t()> call;
    };
    const Case cases[] = {
        {"media type of an empty link", [&] { return QuerySourceMediaType(control, L"", 0, 0, &type); }},
        {"media type without a place for it", [&] { return QuerySourceMediaType(control, L"cam", 0, 0, nullptr); }},
        {"source node of an empty link", [&] { return BuildSourceNode(control, L"", 0, 0, downstream, &node); }},
        {"source node without a downstream node", [&] { return BuildSourceNode(control, L"cam", 0, 0, nullptr, &node); }},
        {"file nodes for no type", [&] { return BuildFileSinkNodes(control, {}, L"f.mp4", &nodes); }},
        {"session of no source", [&] { return BuildSession(control, {}, &session); }},
        {"spreader with one consumer", [&] { return BuildSpreaderNode(control, nullptr, nullptr, &node); }},
        {"compressed type without a factory", [&] {
             return BuildCompressedMediaType(control, nullptr, std::make_shared<CCaptureMediaType>(), &type);
         }},
        {"encoder without a downstream node", [&] {
             return BuildEncoderNode(control, nullptr, std::make_shared<CCaptureMediaType>(), 50, nullptr, &node);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), CAPTURE_E_FAIL);
    }
    EXPECT_TRUE(m_library->calls.empty()) << "the library was asked";
    EXPECT_EQ(OpenEncoderFactories(nullptr), -1);
}

TEST_F(CaptureRecorderTest, TheFileSinkGivesExactlyOneNodePerTypeInOrder)
{
    m_library->fileNodes = 5;
    std::vector<CaptureNodePtr> nodes;
    const std::vector<CaptureMediaTypePtr> types = {std::make_shared<CCaptureMediaType>(),
                                                    std::make_shared<CCaptureMediaType>()};
    EXPECT_EQ(BuildFileSinkNodes(m_library.get(), types, L"f.mp4", &nodes), CAPTURE_OK);
    EXPECT_EQ(nodes.size(), 2u);
}

TEST_F(CaptureRecorderTest, TheEncoderFactoriesAreMadeOnceARun)
{
    Recorder first;
    first.Initialize(L"cam", 1, L"", 0, m_library);
    Recorder second;
    second.Initialize(L"cam", 1, L"", 0, m_library);
    EXPECT_EQ(m_library->counts["h264 factory"], 1);
    EXPECT_EQ(m_library->counts["aac factory"], 1);
    // Also when the first attempt failed.
    SharedEncoderFactories() = {};
    auto failing = std::make_shared<CNotingLibrary>();
    failing->aacFactory = false;
    Recorder third;
    third.Initialize(L"cam", 1, L"mic", 0, failing);
    Recorder fourth;
    fourth.Initialize(L"cam", 1, L"mic", 0, failing);
    EXPECT_EQ(failing->counts["aac factory"], 1);
    EXPECT_TRUE(SharedEncoderFactories().attempted);
    EXPECT_EQ(SharedEncoderFactories().aac, nullptr);
}

TEST_F(CaptureRecorderTest, ARecordingCompressesAtFiftyAndEncodesAtTheCallersValues)
{
    Recorder recorder;
    recorder.Initialize(L"cam", 1, L"mic", 0, m_library);
    recorder.StartRecording(m_window, L"f.mp4", 37, 41);
    ASSERT_TRUE(recorder.IsRunning()) << wxString(recorder.GetLastError());
    EXPECT_EQ(m_library->compressedModes, (std::vector<uint32_t>{50, 50}));
    EXPECT_EQ(m_library->encoderModes, (std::vector<uint32_t>{37, 41}));
    EXPECT_EQ(m_library->counts["spreader 2"], 1) << "the camera feeds the encoder and the window";
    EXPECT_EQ(m_library->sessionSources, std::vector<size_t>{2}) << "camera and microphone";
    // A preview asked for while recording ends the recording first.
    m_library->calls.clear();
    recorder.StartPreview(m_window);
    ASSERT_GE(m_library->calls.size(), 2u);
    EXPECT_EQ(m_library->calls[0], "stop");
    EXPECT_EQ(m_library->calls[1], "close");
    EXPECT_TRUE(recorder.IsRunning());
    recorder.Stop();
    EXPECT_FALSE(recorder.IsRunning());
    // Stopping an idle recorder asks nothing.
    m_library->calls.clear();
    recorder.Stop();
    EXPECT_TRUE(m_library->calls.empty());
}

TEST_F(CaptureRecorderTest, RecordingsThatCannotBeBuiltMakeNoSession)
{
    struct Case
    {
        const char* what;
        bool aac;
        size_t fileNodes;
        std::wstring audio;
    };
    const Case cases[] = {
        {"sound without an AAC encoder", false, 0, L"mic"},
        {"a file sink with fewer nodes than types", true, 1, L"mic"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SharedEncoderFactories() = {};
        auto library = std::make_shared<CNotingLibrary>();
        library->aacFactory = c.aac;
        library->fileNodes = c.fileNodes;
        Recorder recorder;
        recorder.Initialize(L"cam", 1, c.audio, 0, library);
        recorder.StartRecording(m_window, L"f.mp4", 50, 50);
        EXPECT_FALSE(recorder.IsRunning());
        EXPECT_EQ(library->counts["session"], 0);
        EXPECT_FALSE(recorder.GetLastError().empty()) << "the reason is kept";
    }
}

} // namespace CaptureRecorderTestFile
