// End-to-end recordings without hardware: the acquisition module finds a
// simulated KYM366 (or replays a playback file), the data module records in
// chart mode through its worker, and after the stop the block's buffer files
// hold exactly the samples the recorder produced, converted by the driver's
// channels. The recorder's clock and the playback pacing are stepped by the
// test, so a 10 s recording takes well under a second of wall time.
#include "acquisition/AcquisitionModule.h"
#include "acquisition/DemoPlaybackFile.h"
#include "acquisition/PlaybackDevice.h"
#include "channels/DataChannel.h"
#include "foundation/SampleStore.h"
#include "datamodule/DataModule.h"
#include "devices/kym366/Kym366Device.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "data/BlockMembers.h"
#include "support/IndependentZipReader.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include "support/SimulatedUsb.h"
#include "DemoPlaybackModule.h"
#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/filename.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace DataModuleRecordingTestFile
{

namespace {

using namespace recording_oracle;
constexpr double SPEED = 1000.0;

class DataModuleRecordingTest : public CSimulatedRecorderTest
{
protected:
    DataModuleRecordingTest() : CSimulatedRecorderTest("E2E") {}

    void SetUp() override
    {
        CSimulatedRecorderTest::SetUp();
        if (m_module)
            m_module->Bind(wxEVT_WORKER_ENDED, [this](wxCommandEvent&) { ++m_worker_ended; });
    }

    wxString BlockFolder(int block) const
    {
        return m_module->GetBlockFilesFolder() + wxFileName::GetPathSeparator() + wxString::Format("blk%d", block);
    }

    void ExpectBufferFilesHold(int frames)
    {
        int oversampling = 0;
        const ExpectedFrames expected =
            ConvertSubFrames(*m_recorder, m_module->GetAcquisitionSettings(), frames, oversampling);
        EXPECT_GT(oversampling, 0);
        const wxString folder = BlockFolder(0);
        ExpectSameSamples(ReadBufferFile(folder, ANALOG), expected.analog, "analog input");
        ExpectSameSamples(ReadBufferFile(folder, OUTPUT), expected.output, "output");
        ExpectSameSamples(ReadBufferFile(folder, DIGITAL), expected.digital, "digital input");
        // After the stop the block itself holds them too.
        ASSERT_FALSE(m_module->GetBlockList().empty());
        ExpectBlockHolds(m_module->GetBlockList().front(), *m_recorder, m_module->GetAcquisitionSettings(), frames);
    }

    int m_worker_ended = 0;
};

} // namespace

TEST_F(DataModuleRecordingTest, RecordsTenSecondsOfTheSimulatedRecorderExactly)
{
    ASSERT_EQ(Start(), 0);
    EXPECT_TRUE(m_module->IsAcquiring());
    ASSERT_TRUE(RecordUntil(10000));
    EXPECT_EQ(m_module->Stop(), 0);
    EXPECT_FALSE(m_module->IsAcquiring());
    EXPECT_EQ(m_module->GetThread(), nullptr);
    EXPECT_EQ(m_module->GetLastError(), 0);
    EXPECT_EQ(m_recorder->GetDroppedSubFrames(), 0u);

    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    COnlineBlock& block = m_module->GetBlockList().back();
    EXPECT_EQ(block.GetPointCount(), 10000);
    EXPECT_EQ(m_module->GetAcquisitionSettings().m_num_points, 10000);
    EXPECT_DOUBLE_EQ(m_module->GetTotalTime(), 10.0);
    ExpectBufferFilesHold(10000);
    // The block's samples are the ones read back from its files.
    const CDataChannel* analog = block.FindDataChannel(ANALOG);
    ASSERT_NE(analog, nullptr);
    EXPECT_EQ(analog->GetSampleCount(), 10000);
}

TEST_F(DataModuleRecordingTest, MarksAskedForWhileRecordingLandAtTheirSamples)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(1000));
    EXPECT_EQ(m_module->AddMarkAt(wxT("first"), -1, 250, 0), 0);
    ASSERT_TRUE(RecordUntil(2000));
    EXPECT_EQ(m_module->AddMarkAt(wxT("second"), ANALOG, 1500, 0), 0);
    // A delay (a negative position: milliseconds from now) beyond any sample number
    // makes no mark.
    EXPECT_EQ(m_module->AddMarkAt(wxT("never"), -1, INT32_MIN, 0), vgf::ERR_INVALID_MARK);
    ASSERT_TRUE(RecordUntil(3000));
    EXPECT_EQ(m_module->Stop(), 0);

    const CMarkList& marks = m_module->GetBlockList().back().GetMarks();
    std::vector<std::pair<wxString, int>> found;
    for (const CMark& mark : marks)
        found.emplace_back(mark.GetMarkValue(), mark.GetDatapointIndex());
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].first, wxT("first"));
    EXPECT_EQ(found[0].second, 250);
    EXPECT_EQ(found[1].first, wxT("second"));
    EXPECT_EQ(found[1].second, 1500);
    // The marks file of the block folder has them too.
    EXPECT_TRUE(wxFileName::FileExists(BlockFolder(0) + wxFileName::GetPathSeparator() + wxT("marks.txt")));
}

TEST_F(DataModuleRecordingTest, AMarkRequestIsNeverOverwrittenWhileTheSlotIsFull)
{
    // Previewing: the worker leaves the user's request in its slot, so a second
    // request must be refused rather than replace the first.
    double width = 10.0;
    ASSERT_EQ(m_module->Start(0, width, false, wxString()), 0);
    ASSERT_TRUE(RecordUntil(500));
    EXPECT_EQ(m_module->AddMarkAt(wxT("kept"), -1, 100, 0), 0);
    EXPECT_NE(m_module->AddMarkAt(wxT("refused"), -1, 200, 0), 0);
    // Switching the preview to recording lets the worker take the pending request.
    // The worker takes requests at a step that brings samples.
    m_module->RequestStartRecording();
    m_recorder->AdvanceClock(100'000);
    ASSERT_TRUE(WaitFor([&] { return (m_module->GetRecordState() & RECORD_TO_FILE) != 0; }));
    // The preview's samples are dropped at the switch; the recording counts anew.
    m_recorder->AdvanceClock(1'000'000);
    ASSERT_TRUE(WaitFor([&] { return m_module->GetRecordedPointCount() >= 500; }));
    ASSERT_TRUE(WaitFor([&] { return m_module->GetBlockList().back().GetMarkCountLocked() == 1; }));
    EXPECT_EQ(m_module->Stop(), 0);
    const CMarkList& marks = m_module->GetBlockList().back().GetMarks();
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks.front().GetMarkValue(), wxT("kept"));
}

TEST_F(DataModuleRecordingTest, ADisconnectEndsTheRecordingWithError17AndKeepsTheSamples)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(3000));
    m_recorder->Disconnect();
    const CDataModuleThread* worker = m_module->GetThread();
    ASSERT_NE(worker, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !worker->IsRunning(); }));
    EXPECT_EQ(m_module->GetEndCode(), 17);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(m_worker_ended, 1);
    // The user interface runs the stop after the worker's event.
    m_module->Stop();
    EXPECT_EQ(m_module->GetLastError(), 17);
    EXPECT_EQ(m_module->GetBlockList().back().GetPointCount(), 3000);
    ExpectBufferFilesHold(3000);
}

TEST_F(DataModuleRecordingTest, AShortReadIsNotRecordedAsData)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(1000));
    m_recorder->ShortenNextRead(3); // splits a sub-frame
    ASSERT_TRUE(RecordUntil(1500));
    m_recorder->ShortenNextRead(0); // a read that brings nothing
    ASSERT_TRUE(RecordUntil(2000));
    m_recorder->ShortenNextRead(7);
    ASSERT_TRUE(RecordUntil(3000));
    EXPECT_EQ(m_module->Stop(), 0);
    EXPECT_EQ(m_module->GetLastError(), 0);
    EXPECT_EQ(m_module->GetBlockList().back().GetPointCount(), 3000);
    ExpectBufferFilesHold(3000);
}

TEST_F(DataModuleRecordingTest, ARingOverrunIsAnErrorOfTheRecording)
{
    // The worker stops reading while the recorder keeps streaming: once the
    // transport's ring would have to overwrite unread data the recording ends
    // with an error, and the samples taken before stay recorded.
    std::atomic<bool> stalled{false};
    m_module->SetStepOverrideForTesting([&](CDataModule& module) { return stalled ? -3 : module.ChartStep(); });
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(1000));
    stalled = true;
    CDevice* device = m_module->GetAcquisitionModule().GetPrimaryDevice();
    ASSERT_NE(device, nullptr);
    const uint64_t ringBytes = CUSB::RING_BYTES;
    // Feed the ring in pieces the recorder's own buffer holds, letting the reader take each.
    for (int i = 0; i < 400 && !device->GetUsb().IsOverrun(); ++i)
    {
        const uint64_t before = device->GetUsb().GetReceived();
        m_recorder->AdvanceClock(10'000'000); // 10 s
        ASSERT_TRUE(WaitFor([&] {
            return device->GetUsb().IsOverrun() || device->GetUsb().GetReceived() > before;
        }));
        ASSERT_TRUE(WaitFor([&] { return device->GetUsb().IsOverrun() || m_recorder->GetSubFramesSampled() * 6 <= device->GetUsb().GetReceived() + 4096; }));
        (void)ringBytes;
    }
    ASSERT_TRUE(device->GetUsb().IsOverrun());
    stalled = false;
    const CDataModuleThread* worker = m_module->GetThread();
    ASSERT_TRUE(WaitFor([&] { return !worker->IsRunning(); }));
    EXPECT_GT(m_module->GetEndCode(), 0);
    m_module->Stop();
    EXPECT_NE(m_module->GetLastError(), 0);
    EXPECT_GE(m_module->GetBlockList().back().GetPointCount(), 1000);
}

// The disk of the buffer folder running low: the worker looks at its room with
// each flush (once a recorded second) and the user is told once as it falls below
// 30 minutes of this recording, once more below 5 minutes. Three channels at
// 1000 samples per second fill 3 x 1000 x 10 = 30 000 bytes a second of buffer
// files (80 bits a sample); the stores (32 bits a sample) would take 12 000 more,
// but their files never take a disk's last 256 MB, and this one holds less.
TEST_F(DataModuleRecordingTest, TheUserIsToldOncePerLevelAsTheDiskRunsLow)
{
    std::atomic<uint64_t> room{100'000'000}; // 55 minutes
    std::atomic<int> asked{0};
    wxString askedFolder;
    std::mutex askedLock;
    m_module->SetDiskRoomSourceForTesting([&](const wxString& folder) {
        std::lock_guard<std::mutex> lock(askedLock);
        askedFolder = folder;
        ++asked;
        return std::optional<uint64_t>(room.load());
    });
    std::vector<wxString> messages;
    m_module->Bind(BLOCK_EVT_MESSAGE, [&](wxCommandEvent& e) { messages.push_back(e.GetString()); });
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(3000));
    ASSERT_TRUE(WaitFor([&] { return asked.load() >= 2; }));
    Pump();
    EXPECT_TRUE(messages.empty());

    room = 50'000'000; // 27.8 minutes
    ASSERT_TRUE(RecordUntil(6000));
    ASSERT_TRUE(PumpUntil([&] { return messages.size() >= 1; }));
    ASSERT_TRUE(RecordUntil(9000));
    room = 8'000'000; // 4.44 minutes
    ASSERT_TRUE(RecordUntil(12000));
    ASSERT_TRUE(PumpUntil([&] { return messages.size() >= 2; }));
    room = 5'000'000; // below both levels, both told
    ASSERT_TRUE(RecordUntil(15000));
    EXPECT_EQ(m_module->Stop(), 0);
    Pump();

    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].Contains("50.0 MB are free, room for about 27 minutes more")) << messages[0];
    EXPECT_TRUE(messages[1].Contains("8.0 MB are free, room for about 4 minutes more")) << messages[1];
    EXPECT_TRUE(messages[1].Contains("1.8 MB a minute")) << messages[1];
    {
        std::lock_guard<std::mutex> lock(askedLock);
        EXPECT_EQ(askedFolder, BlockFolder(0));
        EXPECT_TRUE(messages[0].Contains(BlockFolder(0)));
    }
    // The recording itself went on untouched.
    EXPECT_EQ(m_module->GetBlockList().back().GetPointCount(), 15000);
    ExpectBufferFilesHold(15000);
}

// A recording onto a disk that fills (a small tmpfs, or the process's file-size
// limit where none can be mounted): the user is told while it records, the status
// line says it, the stop keeps every sample taken (the block is not cut to what its
// buffer files hold), and a save onto another disk writes them all. Three channels
// at 1000 samples per second fill 30 000 bytes of buffer files a second.
TEST_F(DataModuleRecordingTest, ADiskThatFillsWhileRecordingKeepsEverySampleTaken)
{
    CSmallDisk disk(512 * 1024);
    ASSERT_TRUE(disk.Ready());
    m_module->SetWorkingFolder(wxString::FromUTF8(disk.Str()));
    std::vector<wxString> messages;
    m_module->Bind(BLOCK_EVT_MESSAGE, [&](wxCommandEvent& e) { messages.push_back(e.GetString()); });
    std::mutex statusLock;
    std::vector<wxString> statuses;
    m_module->SetProgressWindows(
        [&](const wxString& text) {
            std::lock_guard<std::mutex> lock(statusLock);
            statuses.push_back(text);
        },
        {});
    auto toldInMemory = [&] {
        std::lock_guard<std::mutex> lock(statusLock);
        return std::any_of(statuses.begin(), statuses.end(),
                           [](const wxString& t) { return t.StartsWith("Recording in memory"); });
    };
    ASSERT_EQ(Start(), 0);
    int recorded = 0;
    while (messages.empty() && recorded < 60000)
    {
        recorded += 5000;
        ASSERT_TRUE(RecordUntil(recorded));
        Pump();
    }
    ASSERT_TRUE(PumpUntil([&] { return !messages.empty() && toldInMemory(); }));
    EXPECT_TRUE(m_module->IsAcquiring()) << "told while recording";
    EXPECT_LT(recorded, 60000);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Contains("goes on in memory and keeps every sample")) << messages[0];
    EXPECT_TRUE(messages[0].Contains(BlockFolder(0))) << messages[0];

    const int total = recorded + 10000;
    ASSERT_TRUE(RecordUntil(total));
    m_module->Stop();
    Pump();
    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    COnlineBlock& block = m_module->GetBlockList().front();
    EXPECT_EQ(block.GetPointCount(), total);
    ExpectBlockHolds(block, *m_recorder, m_module->GetAcquisitionSettings(), total);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].Contains("keeps every sample in memory")) << messages[1];

    // Saved onto another disk, every sample of every channel is in the file.
    disk.Lift();
    const wxString saved = wxString::FromUTF8((m_dir.Path() / "saved.vgf").string());
    ASSERT_EQ(CBlockMembers::SaveBlocks(saved, {&block}), 0);
    const independent_zip::CArchive archive =
        independent_zip::ReadWithPython(saved.ToStdString(), m_dir.Path() / "scratch");
    ASSERT_TRUE(archive.read) << archive.error;
    const std::filesystem::path members = m_dir.Path() / "members";
    std::filesystem::create_directories(members);
    for (const auto& member : archive.members)
        if (member.name.rfind("blk0/CH", 0) == 0)
            std::ofstream(members / member.name.substr(5), std::ios::binary) << member.bytes;
    int oversampling = 0;
    const ExpectedFrames expected =
        ConvertSubFrames(*m_recorder, m_module->GetAcquisitionSettings(), total, oversampling);
    const wxString folder = wxString::FromUTF8(members.string());
    ExpectSameSamples(ReadBufferFile(folder, ANALOG), expected.analog, "analog input saved");
    ExpectSameSamples(ReadBufferFile(folder, OUTPUT), expected.output, "output saved");
    ExpectSameSamples(ReadBufferFile(folder, DIGITAL), expected.digital, "digital input saved");
}

// The stores' files give the disk's last room to the buffer files. A document
// whose block holds a channel of more than 4 Mi samples (as a long recording does)
// keeps them in a file on the disk of the working folder; a recording onto that
// disk (a tmpfs) fills it. Once the disk is down to its reserve the store's file
// goes, although nothing grows that store, and the recording's buffer files take
// the whole room the disk had: every byte that was free when it started and every
// byte the store's file held. Both blocks keep every sample. Where no disk can be
// mounted (the file-size limit stands for it), the buffer files' failure sends the
// store's file away. The disk's reserve is set small for the test: 4 MiB.
TEST_F(DataModuleRecordingTest, TheStoresFilesGiveTheirRoomToTheBufferFilesOfADiskThatFills)
{
    constexpr uint64_t MIB = uint64_t{1} << 20;
    constexpr uint64_t RESERVE = 4 * MIB;
    CSmallDisk disk(40 * MIB);
    ASSERT_TRUE(disk.Ready());
    disk.Lift();
    CSampleStore::SetDiskReserveForTesting(RESERVE);
    struct CRestore
    {
        ~CRestore() { CSampleStore::SetDiskReserveForTesting(std::nullopt); }
    } restore;
    m_module->SetWorkingFolder(wxString::FromUTF8(disk.Str()));
    std::vector<wxString> messages;
    m_module->Bind(BLOCK_EVT_MESSAGE, [&](wxCommandEvent& e) { messages.push_back(e.GetString()); });

    constexpr int FIRST = 2000;
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(FIRST));
    EXPECT_EQ(m_module->Stop(), 0);
    Pump();
    ASSERT_EQ(m_module->GetBlockList().size(), 1u);
    CDataChannel* longChannel = m_module->GetBlockList().front().FindDataChannel(ANALOG);
    ASSERT_NE(longChannel, nullptr);
    std::vector<float> longSamples = ChannelSamples(*longChannel);
    CSampleStore& store = longChannel->GetSamplesForWriting();
    for (size_t i = store.size(); i < CSampleStore::SPILL_SAMPLES + 10; ++i)
    {
        longSamples.push_back(static_cast<float>(i % 1000) * 0.25f);
        store.push_back(longSamples.back());
    }
    ASSERT_TRUE(store.IsFileBacked());
    const uint64_t held = CSampleStore::SpillBytes();
    ASSERT_GE(held, CSampleStore::SPILL_BYTES);
    const uint64_t freeAtStart = disk.Free();
    if (disk.IsMounted())
        ASSERT_GT(freeAtStart, RESERVE + 8 * MIB);
    else
        disk.LimitAgain(4 * MIB);

    ASSERT_EQ(Start(), 0);
    int second = 0;
    uint64_t heldAtFailure = UINT64_MAX;
    while (messages.empty() && second < 10'000'000)
    {
        ASSERT_TRUE(RecordUntil(second += 10'000, 10'000));
        Pump();
        if (!messages.empty())
            heldAtFailure = CSampleStore::SpillBytes();
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Contains("cannot be written")) << messages[0];
    ASSERT_TRUE(PumpUntil([] { return CSampleStore::SpillBytes() == 0; }));
    EXPECT_FALSE(m_module->GetBlockList().front().FindDataChannel(ANALOG)->GetSamples().IsFileBacked());
    if (disk.IsMounted())
    {
        EXPECT_EQ(heldAtFailure, 0u) << "the store's file still held room when the buffer files failed";
        uint64_t written = 0;
        for (const auto& entry : std::filesystem::directory_iterator(BlockFolder(1).utf8_string()))
            if (entry.path().extension() == ".dat")
                written += entry.file_size();
        EXPECT_GE(written + MIB, freeAtStart + held) << "the buffer files got the disk's whole room";
    }
    ASSERT_TRUE(RecordUntil(second += 1000));
    EXPECT_EQ(m_module->Stop(), vgf::ERR_OPEN_FILE_WRITE) << "the buffer files are not whole";
    Pump();
    ASSERT_EQ(m_module->GetBlockList().size(), 2u);
    const CDataChannel* kept = m_module->GetBlockList().front().FindDataChannel(ANALOG);
    ExpectSameSamples(ChannelSamples(*kept), longSamples, "the long channel, moved into memory");
    ExpectBlockHolds(m_module->GetBlockList().back(), *m_recorder, m_module->GetAcquisitionSettings(), second);
}

TEST(DataModulePlaybackTest, RecordsThePlaybackFileExactly)
{
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "demo.kymply").string());
    CDataModule module;
    CKymFileDevice* device = SetUpDemoPlayback(module, path, wxString::FromUTF8(dir.Str()));
    ASSERT_NE(device, nullptr);
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();

    double width = 10.0;
    ASSERT_EQ(module.Start(RECORD_TO_FILE, width, false, wxString()), 0);
    const int frames = 10 * DemoPlaybackLayout::SPEED;
    // Release 10 s of frames tick by tick and let the worker take them.
    const int ticksPerSecond = 1000 / std::max(1, device->GetTickMs());
    for (int second = 1; second <= 10; ++second)
    {
        device->StepPacing(ticksPerSecond);
        const int want = std::min<int>(frames, static_cast<int>(device->GetFramesReady()));
        ASSERT_TRUE(WaitFor([&] { return module.GetRecordedPointCount() >= want; }));
    }
    ASSERT_TRUE(WaitFor([&] { return module.GetRecordedPointCount() >= frames; }));
    EXPECT_EQ(module.Stop(), 0);
    const int recorded = module.GetBlockList().back().GetPointCount();
    ASSERT_GE(recorded, frames);

    // The file's frames, through the playback device's channels (one mode each).
    const std::vector<float> samples = MakeDemoPlaybackSamples();
    const wxString folder = module.GetBlockFilesFolder() + wxFileName::GetPathSeparator() + wxT("blk0");
    for (int c = 0; c < DemoPlaybackLayout::CHANNELS; ++c)
    {
        const std::vector<float> values = ReadBufferFile(folder, c);
        ASSERT_EQ(static_cast<int>(values.size()), recorded) << "channel " << c;
        CKymFileDevice oracle(-1, CKymFileDevice::MODEL_CODE);
        ASSERT_EQ(oracle.LoadPlaybackContainer(path), 0);
        CAcquisitionSettings copy = settings;
        ASSERT_EQ(oracle.DeviceSetup(copy, 1024, 1), 0);
        auto& channel = oracle.GetAnalogChannels().at(static_cast<size_t>(c));
        std::vector<float> expected;
        for (int f = 0; f < recorded; ++f)
        {
            const float raw = samples[static_cast<size_t>(f % DemoPlaybackLayout::FRAMES) * DemoPlaybackLayout::CHANNELS +
                                      static_cast<size_t>(c)];
            channel.AddFloatSample(raw);
            expected.push_back(static_cast<float>(channel.TakeAverage()));
        }
        ExpectSameSamples(values, expected, "playback channel");
    }
}

namespace {

// A playback device that reports marks with its data, as a recorder with a
// mark input does: the mark's position counts frames of the read it comes with.
class CMarkingPlaybackDevice : public CKymFileDevice
{
public:
    CMarkingPlaybackDevice() : CKymFileDevice(0, CKymFileDevice::MODEL_CODE) {}

    int ReadData(float* values, int capacity, int& frames, CDeviceMark* mark,
                 const std::atomic<bool>* runFlag) override
    {
        const int result = CKymFileDevice::ReadData(values, capacity, frames, mark, runFlag);
        if (result == 0 && frames > 0 && mark != nullptr)
        {
            if (m_delivered <= 700 && 700 < m_delivered + frames)
                mark->Set(700 - static_cast<int>(m_delivered), wxT("at 700"));
            else if (m_first_frame_mark < 0 && m_delivered >= 1200)
            {
                // A mark on the very first frame of a read.
                m_first_frame_mark = m_delivered;
                mark->Set(0, wxT("first frame"));
            }
        }
        if (result == 0)
            m_delivered += frames;
        return result;
    }

    int64_t m_delivered = 0;
    std::atomic<int64_t> m_first_frame_mark{-1};
};

} // namespace

TEST(DataModulePlaybackTest, MarksFromTheDeviceLandAtTheirSamples)
{
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "demo.kymply").string());
    ASSERT_EQ(WriteDemoPlaybackFile(path), 0);
    CDataModule module;
    module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    auto owned = std::make_unique<CMarkingPlaybackDevice>();
    CMarkingPlaybackDevice* device = owned.get();
    ASSERT_EQ(device->LoadPlaybackContainer(path), 0);
    device->SetManualPacing(true);
    CAcquisitionModule& acquisition = module.GetAcquisitionModule();
    ASSERT_EQ(acquisition.AdoptDeviceForTesting(std::move(owned)), 0);
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();
    ASSERT_EQ(acquisition.GetDeviceAcquisitionSettings(settings), 0);
    settings.m_speed = DemoPlaybackLayout::SPEED;
    settings.m_acquisition_mode = CDataModule::MODE_CHART;
    settings.SetChannelOption(0, 1);
    settings.UpdateChannelMasks(false);

    double width = 10.0;
    ASSERT_EQ(module.Start(RECORD_TO_FILE, width, false, wxString()), 0);
    const int ticksPerSecond = 1000 / std::max(1, device->GetTickMs());
    for (int second = 1; second <= 8; ++second)
    {
        device->StepPacing(ticksPerSecond);
        const int want = static_cast<int>(device->GetFramesReady());
        ASSERT_TRUE(WaitFor([&] { return module.GetRecordedPointCount() >= want; }));
    }
    EXPECT_EQ(module.Stop(), 0);
    ASSERT_GE(device->m_first_frame_mark.load(), 1200);

    std::vector<std::pair<wxString, int>> found;
    for (const CMark& mark : module.GetBlockList().back().GetMarks())
    {
        EXPECT_EQ(mark.GetKind(), MARK_KIND_DEVICE);
        found.emplace_back(mark.GetMarkValue(), mark.GetDatapointIndex());
    }
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], std::make_pair(wxString(wxT("at 700")), 700));
    EXPECT_EQ(found[1], std::make_pair(wxString(wxT("first frame")), static_cast<int>(device->m_first_frame_mark)));
}

}  // namespace DataModuleRecordingTestFile
