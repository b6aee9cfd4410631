// The recording block driven directly with synthetic sample batches: set-up and
// buffer files, chart recording, start delay, trigger with pre-trigger, record
// time, scope sweeps with averaging, marks and events. No threads are involved.
#include "data/OnlineBlock.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/SampleStore.h"
#include "data/BlockMembers.h"
#include "support/IndependentZipReader.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <sys/resource.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <csignal>
#include <filesystem>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

namespace OnlineBlockTestFile
{

namespace
{
constexpr int32_t RING = 64;

// Raw value of channel c in frame f of the test signal.
float Signal(int32_t f, int32_t c) { return static_cast<float>(f * 10 + c); }

// Hands every queued event to its handler, as the event loop would.
void DeliverEvents()
{
    if (wxAppConsole* app = wxAppConsole::GetInstance())
        app->ProcessPendingEvents();
}

class OnlineBlockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetDisplayState();
        m_settings.m_speed = 1000.0;
        UseAnalogChannels(2);
        m_settings.m_start_mode = 0;
        m_settings.m_stop_time = 0.0f;
        m_folder = wxString::FromUTF8((m_dir.Path() / "blk0").string());
    }
    void TearDown() override
    {
        m_block.EndRecording(m_displays);
        ResetDisplayState();
        g_macro_wait_event = -1;
    }

    void UseAnalogChannels(int32_t n)
    {
        m_settings.m_analog_used = (uint64_t{1} << n) - 1;
        m_settings.m_dac_used = 0;
        m_settings.m_din_used = 0;
        m_settings.m_ain_settings.resize(static_cast<size_t>(n));
        m_width = n;
    }

    int32_t Setup(int32_t mode = RECORD_MODE_CHART, int32_t ring = RING)
    {
        return m_block.SetupChannels(m_settings, m_folder, 0, m_displays, m_record, ring, &m_status, mode);
    }

    // Frames [first, first + count) of the test signal, frame after frame.
    std::vector<float> Frames(int32_t first, int32_t count) const
    {
        std::vector<float> batch;
        for (int32_t f = first; f < first + count; ++f)
            for (int32_t c = 0; c < m_width; ++c)
                batch.push_back(Signal(f, c));
        return batch;
    }

    uint32_t Chart(const std::vector<float>& batch)
    {
        return m_block.AddChartData(batch.data(), static_cast<int32_t>(batch.size()) / m_width, m_count, m_record, 0);
    }

    // The samples of a channel's buffer file, read back as a channel reads them.
    std::vector<float> FileSamples(int32_t channel) const
    {
        CDataChannel reader(channel);
        int counter = 0;
        EXPECT_EQ(reader.ReadChannelFile(m_folder, counter), vgf::RESULT_OK);
        return {reader.GetSamples().begin(), reader.GetSamples().end()};
    }

    std::vector<float> Stored(int32_t channel)
    {
        const CDataChannel* data = m_block.FindDataChannel(channel);
        EXPECT_NE(data, nullptr);
        return data ? std::vector<float>(data->GetSamples().begin(), data->GetSamples().end()) : std::vector<float>{};
    }

    static std::vector<float> Column(int32_t first, int32_t count, int32_t c)
    {
        std::vector<float> v;
        for (int32_t f = first; f < first + count; ++f)
            v.push_back(Signal(f, c));
        return v;
    }

    CTempDir m_dir;
    wxString m_folder;
    CAcquisitionSettings m_settings;
    COnlineBlock m_block;
    std::vector<CDisplayChannel> m_displays;
    CRecordState m_record{RECORD_ACQUIRING};
    wxEvtHandler m_status;
    int32_t m_count = -1;
    int32_t m_width = 0;
    std::vector<wxString> m_texts;
};

TEST_F(OnlineBlockTest, SetupCreatesTheBlockFolderAndItsFiles)
{
    m_settings.m_start_text = "Title";
    ASSERT_EQ(Setup(RECORD_MODE_CHART), vgf::RESULT_OK);
    for (const char* name : {"marks.txt", "blk_setting.txt", "CH000.dat", "CH001.dat"})
        EXPECT_TRUE(wxFileName::FileExists(wxFileName(m_folder, name).GetFullPath())) << name;
    EXPECT_EQ(m_block.GetRealCount(), 2);
    EXPECT_EQ(m_block.GetComputedCount(), 0);
    EXPECT_EQ(m_block.GetEventCount(), 0);
    EXPECT_EQ(m_block.GetSweepSampleCount(), -1);
    EXPECT_EQ(m_record.load(), RECORD_ACQUIRING); // no delay, no trigger
    ASSERT_NE(m_block.GetDisplayRing(1), nullptr);
    EXPECT_EQ(m_block.GetDisplayRing(1)->size(), static_cast<size_t>(RING + 10));
    EXPECT_TRUE(m_block.GetMarks().empty()); // a chart start title makes no mark

    // Averaged scope: three regions per ring; the start title becomes a kind-5 mark at 5.
    ASSERT_EQ(Setup(RECORD_MODE_AVERAGED_SCOPE), vgf::RESULT_OK);
    EXPECT_EQ(m_block.GetDisplayRing(0)->size(), static_cast<size_t>(3 * RING + 10));
    EXPECT_EQ(m_block.GetSweepSampleCount(), 0);
    ASSERT_EQ(m_block.GetMarks().size(), 1u);
    EXPECT_EQ(m_block.GetMarks().front().GetMarkValue(), "Title");
    EXPECT_EQ(m_block.GetMarks().front().GetDatapointIndex(), 5);
    EXPECT_EQ(m_block.GetMarks().front().GetKind(), MARK_KIND_EVENT);
}

TEST_F(OnlineBlockTest, DisplaysKeepTheirTraceAndBindToTheRings)
{
    CChannelUnitsSettings units;
    m_displays.emplace_back(1, DISPLAY_KIND_ANALOG, &units);
    for (float v : {7.0f, 8.0f, 9.0f})
        m_displays.back().AppendValue(v);
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    const CDisplayRing& ring = *m_block.GetDisplayRing(1);
    EXPECT_EQ(ring[RING - 1], 9.0f); // the old trace ends where the ring region ends
    EXPECT_EQ(ring[RING - 3], 7.0f);

    m_block.AttachDisplayChannels(RING, m_displays);
    EXPECT_EQ(m_displays.back().GetOnlineBuffer(), &ring);
    EXPECT_EQ(m_displays.back().GetOnlineBufferRef(), &m_block.FindDataChannel(1)->GetSamples());
    m_block.EndRecording(m_displays);
    EXPECT_EQ(m_displays.back().GetOnlineBuffer(), nullptr);
    EXPECT_EQ(m_block.GetDisplayRing(1), nullptr);
}

TEST_F(OnlineBlockTest, SetupFailuresLeaveNoFileOpen)
{
    wxLogNull quiet; // the toolkit's own reports of the failed file operations
    std::vector<wxString> messages;
    m_status.Bind(BLOCK_EVT_MESSAGE, [&](wxCommandEvent& e) { messages.push_back(e.GetString()); });
    // A parent that does not exist: the folder cannot be made.
    const wxString deep = wxString::FromUTF8((m_dir.Path() / "missing" / "blk0").string());
    EXPECT_EQ(m_block.SetupChannels(m_settings, deep, 0, m_displays, m_record, RING, nullptr, 0),
              vgf::ERR_CREATING_FOLDER);

    // A folder entry in the way of a buffer file, then of the settings file.
    for (const char* blocker : {"CH001.dat", "blk_setting.txt"})
    {
        std::filesystem::remove_all(m_dir.Path() / "blk0");
        std::filesystem::create_directories(m_dir.Path() / "blk0" / blocker);
        EXPECT_EQ(Setup(), vgf::ERR_BUFFER_FILE_WRITE) << blocker;
        for (CDataChannel* channel : m_block.GetChannels())
            EXPECT_FALSE(channel->HasBufferFile()) << blocker;
        EXPECT_EQ(m_block.GetRealCount(), 0);
    }
    DeliverEvents();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].StartsWith("COnlineBlock::SetupChannels: Error creating temporary Block Settings file at: "));
}

TEST_F(OnlineBlockTest, ChartModeRecordsEverySampleIntoTheBufferFiles)
{
    m_settings.m_ain_settings[1].SetSlope(2.0);
    m_settings.m_ain_settings[1].SetOffset(1.0);
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);

    EXPECT_EQ(m_block.AddChartData(nullptr, 0, m_count, m_record, 0), 0u); // an empty batch changes nothing
    EXPECT_EQ(m_count, 0);
    EXPECT_EQ(Chart(Frames(0, 50)), 50u);
    EXPECT_EQ(Chart(Frames(50, 30)), 80u - RING); // the ring wraps
    EXPECT_EQ(m_count, 80);
    EXPECT_FLOAT_EQ(m_block.GetCurrentValue(0), Signal(79, 0));
    EXPECT_FLOAT_EQ(m_block.GetCurrentValue(1), Signal(79, 1) * 2 + 1);
    EXPECT_FLOAT_EQ((*m_block.GetDisplayRing(0))[5], Signal(69, 0)); // position 5 after the wrap

    EXPECT_EQ(m_block.EndRecording(m_displays), vgf::RESULT_OK);
    EXPECT_EQ(m_block.GetPointCount(), 80);
    EXPECT_EQ(FileSamples(0), Column(0, 80, 0));
    // The file holds the raw values; the store the scaled ones.
    std::vector<float> raw1 = Column(0, 80, 1);
    EXPECT_EQ(FileSamples(1), raw1);
    std::vector<float> scaled1;
    for (float v : raw1)
        scaled1.push_back(v * 2 + 1);
    EXPECT_EQ(Stored(1), scaled1);
}

// Wide frames in long batches, recorded channel by channel in runs: every sample
// reaches its file, its store and its place in the ring, across run ends, ring wraps
// and batch ends, with zeros, subnormals and infinities among the values.
TEST_F(OnlineBlockTest, WideFramesInLongBatchesReachFileStoreAndRing)
{
    struct Case
    {
        int32_t channels;
        std::vector<int32_t> batches;
    };
    const Case cases[] = {
        {9, {1500, 7, 1024, 333}},
        {40, {1500, 101, 103, 2049}},
        {3, {2000, 9}},
    };
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float inf = std::numeric_limits<float>::infinity();
    // Channel 2 is all zeros; channel 3 has subnormals, infinities and negative zeros.
    auto value = [&](int32_t f, int32_t c) {
        if (c == 2)
            return 0.0f;
        if (c == 3 && f % 37 == 0)
            return tiny * static_cast<float>(f % 5 + 1);
        if (c == 3 && f % 53 == 0)
            return f % 2 ? inf : -inf;
        if (c == 3 && f % 41 == 0)
            return -0.0f;
        return static_cast<float>(f) * 0.25f - static_cast<float>(c);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels");
        COnlineBlock block;
        std::vector<CDisplayChannel> displays;
        CRecordState record{RECORD_ACQUIRING | RECORD_TO_FILE};
        UseAnalogChannels(c.channels);
        m_settings.m_ain_settings[1].SetSlope(2.0);
        m_settings.m_ain_settings[1].SetOffset(1.0);
        const wxString folder = wxString::FromUTF8((m_dir.Path() / ("wide" + std::to_string(c.channels))).string());
        ASSERT_EQ(block.SetupChannels(m_settings, folder, 0, displays, record, RING, &m_status, RECORD_MODE_CHART),
                  vgf::RESULT_OK);
        int32_t frames = 0, count = 0;
        for (int32_t n : c.batches)
        {
            std::vector<float> batch;
            for (int32_t f = frames; f < frames + n; ++f)
                for (int32_t ch = 0; ch < c.channels; ++ch)
                    batch.push_back(value(f, ch));
            frames += n;
            EXPECT_EQ(block.AddChartData(batch.data(), n, count, record, 0), static_cast<uint32_t>(frames % RING));
            EXPECT_EQ(count, frames);
        }
        auto scaled = [](int32_t ch, float v) { return ch == 1 ? static_cast<float>(v * 2.0 + 1.0) : v; };
        for (int32_t ch = 0; ch < c.channels; ++ch)
        {
            EXPECT_EQ(block.GetCurrentValue(ch), scaled(ch, value(frames - 1, ch))) << "channel " << ch;
            const CDisplayRing& ring = *block.GetDisplayRing(ch);
            for (int32_t f = frames - RING; f < frames; ++f)
                ASSERT_EQ(ring[static_cast<size_t>(f % RING)], scaled(ch, value(f, ch))) << "channel " << ch << " frame " << f;
        }
        std::vector<std::vector<float>> stored(static_cast<size_t>(c.channels));
        for (int32_t ch = 0; ch < c.channels; ++ch)
        {
            const CDataChannel* data = block.FindDataChannel(ch);
            ASSERT_NE(data, nullptr);
            stored[static_cast<size_t>(ch)].assign(data->GetSamples().begin(), data->GetSamples().end());
        }
        EXPECT_EQ(block.EndRecording(displays), vgf::RESULT_OK);
        for (int32_t ch = 0; ch < c.channels; ++ch)
        {
            std::vector<float> raw, expected;
            for (int32_t f = 0; f < frames; ++f)
            {
                raw.push_back(value(f, ch));
                expected.push_back(scaled(ch, value(f, ch)));
            }
            EXPECT_EQ(stored[static_cast<size_t>(ch)], expected) << "store of channel " << ch;
            CDataChannel reader(ch);
            int counter = 0;
            ASSERT_EQ(reader.ReadChannelFile(folder, counter), vgf::RESULT_OK);
            EXPECT_EQ(std::vector<float>(reader.GetSamples().begin(), reader.GetSamples().end()), raw)
                << "file of channel " << ch;
        }
    }
}

TEST_F(OnlineBlockTest, LongBatchesRecordEveryFrameOnceAcrossPauseAndStop)
{
    // Batches of 1500 frames; a record time of 4.1 s at 1000 frames per second ends
    // inside the third. Channel 1 is scaled; channel 0's display pauses over the
    // second batch (its samples are held, then appended in order).
    m_settings.m_ain_settings[1].SetSlope(2.0);
    m_settings.m_ain_settings[1].SetOffset(1.0);
    m_settings.m_stop_time = 4.1f;
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);

    EXPECT_EQ(Chart(Frames(0, 1500)), static_cast<uint32_t>(1500 % RING));
    EXPECT_EQ(m_count, 1500);
    EXPECT_FLOAT_EQ(m_block.GetCurrentValue(1), Signal(1499, 1) * 2 + 1);
    m_block.FindDataChannel(0)->PauseLiveDisplay();
    EXPECT_EQ(Chart(Frames(1500, 1500)), static_cast<uint32_t>(3000 % RING));
    EXPECT_EQ(Stored(0).size(), 1500u) << "held while paused";
    m_block.FindDataChannel(0)->ResumeLiveDisplay();
    EXPECT_EQ(Chart(Frames(3000, 1500)), static_cast<uint32_t>(4100 % RING + RING));
    EXPECT_EQ(m_count, 4100);
    EXPECT_NE(m_record.load() & RECORD_COMPLETE, 0);
    EXPECT_FLOAT_EQ(m_block.GetCurrentValue(0), Signal(4099, 0));
    // The ring holds the newest RING frames, each at its frame number modulo RING.
    const CDisplayRing& ring = *m_block.GetDisplayRing(1);
    for (int32_t f = 4100 - RING; f < 4100; ++f)
        EXPECT_FLOAT_EQ(ring[static_cast<size_t>(f % RING)], Signal(f, 1) * 2 + 1) << f;

    EXPECT_EQ(m_block.EndRecording(m_displays), vgf::RESULT_OK);
    EXPECT_EQ(FileSamples(0), Column(0, 4100, 0));
    EXPECT_EQ(FileSamples(1), Column(0, 4100, 1));
    EXPECT_EQ(Stored(0), Column(0, 4100, 0));
    std::vector<float> scaled1;
    for (float v : Column(0, 4100, 1))
        scaled1.push_back(v * 2 + 1);
    EXPECT_EQ(Stored(1), scaled1);
}

// Scrolling back over a long recording: the stores of a recording that outgrew
// memory keep their samples in files of the recording's folder, and their pages
// are given back while it runs. After the stop the chart's read of the first
// stretch and of one in the middle gives the recorded signal exactly.
TEST_F(OnlineBlockTest, ALongRecordingReadsBackFromItsStartAfterItsPagesWereGivenBack)
{
    // The files' room rule is tested with the stores; here any disk with room will do.
    CSampleStore::SetDiskReserveForTesting(0);
    struct CReserveBack
    {
        ~CReserveBack() { CSampleStore::SetDiskReserveForTesting(std::nullopt); }
    } reserveBack;
    constexpr int32_t BATCH = 100000;
    constexpr int32_t FRAMES = 50 * BATCH; // 20 MB per channel: beyond what stays in memory
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    for (int32_t first = 0; first < FRAMES; first += BATCH)
    {
        Chart(Frames(first, BATCH));
        // As the trimmer does every second while a recording runs.
        CSampleStore::TrimResident();
    }
    ASSERT_EQ(m_count, FRAMES);
    EXPECT_EQ(m_block.EndRecording(m_displays), vgf::RESULT_OK);
    for (int32_t c = 0; c < 2; ++c)
    {
        const CDataChannel* data = m_block.FindDataChannel(c);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(data->GetSamples().IsFileBacked()) << c;
        EXPECT_EQ(data->GetSampleCount(), FRAMES) << c;
    }
    CSampleStore::TrimResident();

    CChannelUnitsSettings units;
    std::vector<CDisplayChannel> traces;
    traces.emplace_back(0, DISPLAY_KIND_ANALOG, &units);
    traces.emplace_back(1, DISPLAY_KIND_ANALOG, &units);
    CMarkList marks;
    struct Stretch
    {
        double start; // seconds at 1000 samples per second
        int32_t count;
    };
    for (const Stretch& stretch : {Stretch{0.0, 250}, Stretch{2500.0, 500}, Stretch{4999.5, 500}})
    {
        SCOPED_TRACE(stretch.start);
        for (CDisplayChannel& t : traces)
            t.ResetDisplayBuffer(0, 1);
        double start = stretch.start;
        double remaining = stretch.count / 1000.0;
        int32_t position = 0;
        EXPECT_EQ(m_block.FillDisplayChannels(start, remaining, 1000.0f, traces, marks, position), 0);
        const auto first = static_cast<int32_t>(stretch.start * 1000.0);
        for (int32_t c = 0; c < 2; ++c)
        {
            const auto& shown = traces[static_cast<size_t>(c)].GetDisplayBuffer();
            ASSERT_EQ(shown.size(), static_cast<size_t>(stretch.count)) << c;
            for (int32_t i = 0; i < stretch.count; ++i)
                ASSERT_EQ(shown[static_cast<size_t>(i)], Signal(first + i, c)) << "channel " << c << " sample " << first + i;
        }
    }
}

// The samples of a buffer file as it lies on disk, decoded here: a 128-byte header,
// then one 80-bit extended value per sample, big-endian (reversed here into the
// processor's own long double); a trailing partial sample is left out.
std::vector<float> RawBufferFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> values;
    for (size_t at = 128; at + 10 <= bytes.size(); at += 10)
    {
        unsigned char little[sizeof(long double)] = {};
        for (size_t i = 0; i < 10; ++i)
            little[i] = static_cast<unsigned char>(bytes[at + 9 - i]);
        long double v = 0;
        std::memcpy(&v, little, sizeof v);
        values.push_back(static_cast<float>(v));
    }
    return values;
}

// A disk that fills while recording (a small tmpfs, or where none can be mounted
// the process's file-size limit): the user is told when it happens, in a message
// and a status text, the recording goes on in the stores and keeps every sample,
// the files hold exactly their first samples (nothing after a gap), the stop says
// so in one paragraph naming the folder and the reason, and a save onto another
// disk writes every sample.
TEST_F(OnlineBlockTest, ADiskThatFillsLosesNoSampleAndIsToldWhenItHappens)
{
    CSmallDisk disk(256 * 1024);
    ASSERT_TRUE(disk.Ready());
    m_folder = wxString::FromUTF8(disk.Str() + "/blk0");
    std::vector<wxString> messages, statuses;
    m_status.Bind(BLOCK_EVT_MESSAGE, [&](wxCommandEvent& e) { messages.push_back(e.GetString()); });
    m_status.Bind(BLOCK_EVT_STATUS_TEXT, [&](wxCommandEvent& e) { statuses.push_back(e.GetString()); });
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    DeliverEvents();
    statuses.clear();
    constexpr int32_t FRAMES = 40000; // 400 000 bytes a file
    constexpr int32_t STEP = 1000;
    int32_t failedAt = -1;
    for (int32_t first = 0; first < FRAMES; first += STEP)
    {
        Chart(Frames(first, STEP));
        const bool written = m_block.FlushBufferFiles();
        DeliverEvents();
        if (!written && failedAt < 0)
        {
            failedAt = first + STEP;
            // Told now, while the recording goes on.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_TRUE(messages[0].Contains("cannot be written")) << messages[0];
            EXPECT_TRUE(messages[0].Contains("goes on in memory and keeps every sample")) << messages[0];
            EXPECT_TRUE(messages[0].Contains(disk.IsMounted() ? "No space left on device" : "File too large"))
                << messages[0];
            // What a crash would leave from here on is said in the same message.
            EXPECT_TRUE(messages[0].Contains("only what the buffer files hold for the recovery: the first "))
                << messages[0];
            ASSERT_EQ(statuses.size(), 1u);
            EXPECT_TRUE(statuses[0].StartsWith("Recording in memory")) << statuses[0];
        }
    }
    ASSERT_GT(failedAt, 0) << "the disk never filled";
    EXPECT_LT(failedAt, FRAMES);
    EXPECT_EQ(messages.size(), 1u) << "told once";
    const int32_t result = m_block.EndRecording(m_displays);
    EXPECT_EQ(result, vgf::ERR_OPEN_FILE_WRITE);
    DeliverEvents();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].StartsWith("Not every sample of the recording could be written to its buffer files in " +
                                       m_folder))
        << messages[1];
    EXPECT_TRUE(messages[1].Contains("keeps every sample in memory")) << messages[1];
    EXPECT_FALSE(messages[1].Contains("\n")) << messages[1];

    // The stop says what a crash would leave: the samples every buffer file holds,
    // counted from the files themselves, at 1000 a second.
    size_t held = SIZE_MAX;
    for (int32_t c = 0; c < 2; ++c)
        held = std::min(held, RawBufferFile(disk.Str() + "/blk0/" + wxString::Format("CH%03d.dat", c).ToStdString()).size());
    const wxString recoverable =
        wxString::Format("the first %.1f s of the recording (%zu samples per channel)", held / 1000.0, held);
    EXPECT_TRUE(messages[1].Contains(recoverable)) << messages[1] << "\n" << recoverable;

    for (int32_t c = 0; c < 2; ++c)
    {
        SCOPED_TRACE(c);
        EXPECT_EQ(Stored(c), Column(0, FRAMES, c));
        const CDataChannel* channel = m_block.FindDataChannel(c);
        ASSERT_NE(channel, nullptr);
        EXPECT_TRUE(channel->IsBufferFileIncomplete());
        EXPECT_TRUE(channel->SavesFromStore());
        const std::vector<float> onDisk = RawBufferFile(disk.Str() + "/blk0/" + wxString::Format("CH%03d.dat", c).ToStdString());
        EXPECT_LT(onDisk.size(), static_cast<size_t>(FRAMES));
        EXPECT_EQ(onDisk, Column(0, static_cast<int32_t>(onDisk.size()), c)) << "the file's samples are its first";
    }

    // Saved onto another disk: every sample, read by an independent zip reader.
    disk.Lift();
    const std::filesystem::path saved = m_dir.Path() / "saved.zip";
    {
        wxFFileOutputStream file(saved.string());
        wxZipOutputStream zip(file);
        uint32_t crc = 0;
        std::vector<CBlock*> blocks{&m_block};
        ASSERT_EQ(CBlockMembers::WriteBlocks(zip, blocks, crc), vgf::RESULT_OK);
        ASSERT_TRUE(zip.Close());
    }
    const independent_zip::CArchive archive = independent_zip::ReadWithPython(saved, m_dir.Path() / "scratch");
    ASSERT_TRUE(archive.read) << archive.error;
    for (int32_t c = 0; c < 2; ++c)
    {
        const std::string name = "blk0/" + wxString::Format("CH%03d.dat", c).ToStdString();
        const auto member = std::find_if(archive.members.begin(), archive.members.end(),
                                         [&](const auto& m) { return m.name == name; });
        ASSERT_NE(member, archive.members.end()) << name;
        const std::filesystem::path out = m_dir.Path() / ("member" + std::to_string(c));
        std::ofstream(out, std::ios::binary) << member->bytes;
        EXPECT_EQ(member->bytes.size(), 128u + 10u * FRAMES) << name;
        EXPECT_EQ(RawBufferFile(out.string()), Column(0, FRAMES, c)) << name;
    }
}

TEST_F(OnlineBlockTest, ComputedChannelsFollowEveryFrameWithoutABufferFile)
{
    // No computed-channel function is available yet: the channel shows 0, display only.
    m_settings.m_comp_channels.resize(1);
    m_settings.m_comp_settings.resize(1);
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    EXPECT_EQ(m_block.GetComputedCount(), 1);
    EXPECT_EQ(m_block.GetChannelNumbers()[2], CAcquisitionSettings::FIRST_COMPUTED_CHANNEL);
    ASSERT_NE(m_block.GetDisplayRing(128), nullptr);
    Chart(Frames(0, 3));
    EXPECT_EQ(Stored(128), (std::vector<float>{0, 0, 0}));
    m_block.EndRecording(m_displays);
    EXPECT_FALSE(wxFileName::FileExists(wxFileName(m_folder, "CH128.dat").GetFullPath()));
    EXPECT_EQ(FileSamples(0), Column(0, 3, 0));
}

TEST_F(OnlineBlockTest, BeatDetectorChannelIsComputedWhileRecording)
{
    // The adaptive beat detector on analog channel 1; its values worked by hand (the
    // same sequence as the computed-channel test: 10000 x the four steps before each
    // sample plus 0.75 x the previous output, a step above the sum of steps skipped).
    m_settings.m_comp_channels.resize(1);
    m_settings.m_comp_settings.resize(1);
    m_settings.m_comp_channels[0].m_functionType = 11;
    m_settings.m_comp_channels[0].m_functionOption = 8;
    m_settings.m_comp_channels[0].m_sourceChannels[0] = 1;
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    const std::vector<float> ecg = {10, 11, 13, 16, 20, 25, 31, 1000, 38};
    std::vector<float> batch;
    for (float v : ecg)
    {
        batch.push_back(-v); // channel 0, not read
        batch.push_back(v);
    }
    Chart(batch);
    EXPECT_EQ(Stored(128), (std::vector<float>{0, 0, 0, 0, 600000, 690000, 1717500, 1717500, 4888125}));
}

TEST_F(OnlineBlockTest, PreviewWritesNothingUntilRecordingStarts)
{
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    Chart(Frames(0, 10));
    EXPECT_EQ(Stored(0).size(), 10u);
    m_block.StartRecording(); // preview samples dropped
    m_record |= RECORD_TO_FILE;
    EXPECT_EQ(m_count, 10);
    EXPECT_EQ(m_block.GetPointCount(), 0);
    Chart(Frames(10, 4));
    m_block.EndRecording(m_displays);
    EXPECT_EQ(FileSamples(0), Column(10, 4, 0));
    EXPECT_EQ(Stored(0), Column(10, 4, 0));
}

TEST_F(OnlineBlockTest, StartDelayShowsThenDropsTheDelayedFrames)
{
    m_settings.m_start_delay_samples = 5;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    EXPECT_EQ(m_record.load(), RECORD_ACQUIRING | RECORD_START_DELAY);

    Chart(Frames(0, 4));
    EXPECT_EQ(m_count, 4);
    EXPECT_EQ(m_record.load() & RECORD_TO_FILE, 0);
    Chart(Frames(4, 4)); // the delay ends with frame 4
    EXPECT_EQ(m_record.load(), RECORD_ACQUIRING | RECORD_TO_FILE);
    EXPECT_EQ(m_count, 3);
    m_block.EndRecording(m_displays);
    EXPECT_EQ(FileSamples(1), Column(5, 3, 1));
    EXPECT_EQ(Stored(1), Column(5, 3, 1));
}

TEST_F(OnlineBlockTest, TriggerWithoutPreTriggerStartsTheFilesAfterTheTriggerFrame)
{
    // Positive edge on channel 0: below 1, then above 5.
    m_settings.m_start_mode = START_MODE_CONDITION;
    m_settings.m_trigger_channel = 0;
    m_settings.m_trigger_condition = EVENT_TYPE_POSITIVE_EDGE;
    m_settings.m_trigger_high = 5.0f;
    m_settings.m_trigger_low = 1.0f;
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    EXPECT_EQ(m_record.load(), RECORD_ACQUIRING | RECORD_TO_FILE | RECORD_REARM_TRIGGER | RECORD_WAIT_TRIGGER);
    EXPECT_EQ(m_block.GetPreTriggerBufferLength(), 0u);

    std::vector<float> batch = {0, 0, 0, 0, 0, 0, 10, 0, 11, 0, 12, 0}; // edge in frame 3
    m_block.AddChartData(batch.data(), 6, m_count, m_record, 0);
    EXPECT_EQ(m_record.load() & RECORD_WAIT_TRIGGER, 0);
    EXPECT_EQ(m_count, 2);
    m_block.EndRecording(m_displays);
    EXPECT_EQ(FileSamples(0), (std::vector<float>{11, 12}));
    EXPECT_EQ(Stored(0), (std::vector<float>{0, 0, 0, 10, 11, 12})); // shown while waiting
}

TEST_F(OnlineBlockTest, PreTriggerFramesAreKeptOldestFirst)
{
    // In-window trigger that holds from the start: it is first tested at frame P.
    m_settings.m_start_mode = 3;
    m_settings.m_trigger_channel = 0;
    m_settings.m_trigger_condition = EVENT_TYPE_IN_WINDOW;
    m_settings.m_trigger_high = 1e6f;
    m_settings.m_trigger_low = -1e6f;
    m_settings.m_pretrigger_ms = 4.0f; // 4 frames at 1000 per second
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    EXPECT_EQ(m_block.GetPreTriggerSamples(), 4);
    EXPECT_EQ(m_block.GetPreTriggerBufferLength(), 8u);

    Chart(Frames(0, 3));
    EXPECT_NE(m_record.load() & RECORD_WAIT_TRIGGER, 0);
    Chart(Frames(3, 6)); // fires at frame 4; frames 5 to 8 follow in the same batch
    EXPECT_EQ(m_record.load() & RECORD_WAIT_TRIGGER, 0);
    EXPECT_EQ(m_count, 4);
    EXPECT_EQ(m_block.GetRingPosition(), 4u); // the live display restarted at the trigger
    m_block.EndRecording(m_displays);
    EXPECT_EQ(FileSamples(1), Column(1, 8, 1)); // frames 1-4 remembered, then 5-8
    EXPECT_EQ(Stored(0), Column(1, 8, 0));
}

TEST_F(OnlineBlockTest, DeviceTriggerFiresOnlyWithTheDeviceSignal)
{
    m_settings.m_start_mode = START_MODE_DEVICE_TRIGGER;
    m_settings.m_pretrigger_ms = 2.0f;
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    std::vector<float> batch = Frames(0, 5);
    m_block.AddChartData(batch.data(), 5, m_count, m_record, 0);
    EXPECT_NE(m_record.load() & RECORD_WAIT_TRIGGER, 0);
    batch = Frames(5, 3);
    m_block.AddChartData(batch.data(), 3, m_count, m_record, 1); // fires at frame 5
    EXPECT_EQ(m_count, 2);
    m_block.EndRecording(m_displays);
    EXPECT_EQ(FileSamples(0), Column(4, 4, 0));

    m_status.Bind(BLOCK_EVT_STATUS_TEXT, [&](wxCommandEvent& e) { m_texts.push_back(e.GetString()); });
    DeliverEvents();
    EXPECT_NE(std::find(m_texts.begin(), m_texts.end(), "Trigger Received"), m_texts.end());
}

TEST_F(OnlineBlockTest, RecordTimeStopsAtTheExactSample)
{
    struct Case
    {
        float seconds;
        double rate;
        int32_t delay; // frames of start delay before recording
        int32_t expected;
    };
    // 0.0104 s x 1000 = 10.4: stops at 10, the count it reports.
    for (const Case& c : {Case{0.01f, 1000.0, 0, 10}, Case{0.0104f, 1000.0, 0, 10}, Case{0.0035f, 2000.0, 3, 7}})
    {
        SCOPED_TRACE(c.seconds);
        m_settings.m_stop_time = c.seconds;
        m_settings.m_speed = c.rate;
        m_settings.m_start_delay_samples = c.delay;
        m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
        ASSERT_EQ(Setup(), vgf::RESULT_OK);
        const uint32_t at = Chart(Frames(0, 40));
        EXPECT_EQ(m_count, c.expected);
        EXPECT_EQ(at, static_cast<uint32_t>(c.delay + c.expected + RING));
        EXPECT_NE(m_record.load() & RECORD_COMPLETE, 0);
        m_block.EndRecording(m_displays);
        EXPECT_EQ(FileSamples(0), Column(c.delay, c.expected, 0));
    }
}

// A block counts its samples in 32 bits. Reaching the most it holds ends the
// block as a record time would, keeping every sample up to it, and says how many
// frames of the last batch it took and left for the next block (the data module
// tells the user); frames in runs (plain recording) and frame by frame (a computed
// channel) stop at the same sample, in the middle of a batch or at its start.
TEST_F(OnlineBlockTest, SampleLimitEndsTheBlockWithEverySampleKept)
{
    struct Case
    {
        const char* name;
        bool computed;
        std::vector<int32_t> batches; // frames handed over, one batch after another
        int32_t limit;
        int32_t taken, left; // of the last batch handed over
    };
    const Case cases[] = {
        {"in runs, inside a batch", false, {60, 60}, 100, 40, 20},
        {"in runs, at a batch's start", false, {50, 50, 30}, 100, 0, 30},
        {"frame by frame, inside a batch", true, {70, 70}, 100, 30, 40},
        {"frame by frame, at a batch's start", true, {100, 10}, 100, 0, 10},
    };
    std::vector<wxString> messages;
    m_status.Bind(BLOCK_EVT_MESSAGE, [&](wxCommandEvent& e) { messages.push_back(e.GetString()); });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_settings.m_comp_channels.resize(c.computed ? 1 : 0);
        m_settings.m_comp_settings.resize(c.computed ? 1 : 0);
        m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
        ASSERT_EQ(Setup(), vgf::RESULT_OK);
        m_block.SetSampleLimitForTesting(c.limit);
        messages.clear();
        int32_t first = 0;
        uint32_t at = 0;
        for (int32_t frames : c.batches)
        {
            if ((m_record.load() & RECORD_COMPLETE) != 0)
                break;
            at = Chart(Frames(first, frames));
            first += frames;
        }
        EXPECT_NE(m_record.load() & RECORD_COMPLETE, 0);
        EXPECT_TRUE(m_block.ReachedSampleLimit());
        EXPECT_EQ(m_block.GetLimitFramesTaken(), c.taken);
        EXPECT_EQ(m_block.GetLimitFramesLeft(), c.left);
        EXPECT_EQ(m_count, c.limit);
        EXPECT_EQ(at, static_cast<uint32_t>(c.limit % RING + RING)) << "the ring position and the end";
        EXPECT_FLOAT_EQ(m_block.GetCurrentValue(1), Signal(c.limit - 1, 1));
        DeliverEvents();
        EXPECT_TRUE(messages.empty()) << messages[0];

        EXPECT_EQ(m_block.EndRecording(m_displays), vgf::RESULT_OK);
        EXPECT_EQ(m_block.GetPointCount(), c.limit);
        for (int32_t ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ(FileSamples(ch), Column(0, c.limit, ch)) << ch;
            EXPECT_EQ(Stored(ch), Column(0, c.limit, ch)) << ch;
        }
    }
}

// The block that takes over from a full one records from its first frame on
// whatever the start settings say (no start delay, no trigger to wait for), starts
// where the full block's samples end, counts a record time over both, and its
// display rings begin with what the full block's showed, so that the live chart
// goes on.
TEST_F(OnlineBlockTest, ABlockThatTakesOverGoesOnWhereTheFullOneEnded)
{
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    m_block.SetSampleLimitForTesting(100);
    Chart(Frames(0, 60));
    Chart(Frames(60, 60));
    ASSERT_TRUE(m_block.ReachedSampleLimit());
    const COnlineBlock::CLiveTraces traces = m_block.CopyLiveTraces();
    ASSERT_EQ(traces.size(), 2u);
    for (int32_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ(traces[static_cast<size_t>(c)].first, c);
        EXPECT_EQ(traces[static_cast<size_t>(c)].second, Column(100 - RING, RING, c)) << "the ring's last frames";
    }
    ASSERT_EQ(m_block.EndRecording(m_displays), vgf::RESULT_OK);

    // The run's settings: a trigger, a start delay and a record time of 0.15 s.
    m_settings.m_start_mode = START_MODE_CONDITION;
    m_settings.m_start_delay_samples = 5;
    m_settings.m_stop_time = 0.15f;
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    COnlineBlock next;
    const wxString folder = wxString::FromUTF8((m_dir.Path() / "blk1").string());
    ASSERT_EQ(next.SetupChannels(m_settings, folder, 0, m_displays, m_record, RING, &m_status, RECORD_MODE_CHART),
              vgf::RESULT_OK);
    ASSERT_TRUE(next.ContinueRun(m_block, 100, traces, m_record));
    EXPECT_EQ(m_record.load(), RECORD_ACQUIRING | RECORD_TO_FILE) << "recording at once";
    EXPECT_EQ(next.GetRunFramesBefore(), 100);
    EXPECT_EQ(next.GetRunSamplesBefore(), 100);
    EXPECT_EQ((next.GetStartTime() - m_block.GetStartTime()).GetMilliseconds(), 100);
    EXPECT_EQ(next.GetRingFilled(), RING);
    for (int32_t c = 0; c < 2; ++c)
    {
        const CDisplayRing* ring = next.GetDisplayRing(c);
        ASSERT_NE(ring, nullptr);
        EXPECT_EQ(std::vector<float>(ring->begin(), ring->begin() + RING), Column(100 - RING, RING, c)) << c;
    }

    // 0.15 s at 1000 per second is 150 frames of the run: 50 of them in this block.
    const std::vector<float> batch = Frames(100, 80);
    next.AddChartData(batch.data(), 80, m_count, m_record, 0);
    EXPECT_EQ(m_count, 50);
    EXPECT_NE(m_record.load() & RECORD_COMPLETE, 0);
    EXPECT_FALSE(next.ReachedSampleLimit());
    // The first frames recorded follow the trace at the ring's start.
    EXPECT_FLOAT_EQ(LoadRingSample((*next.GetDisplayRing(1))[0]), Signal(100, 1));
    ASSERT_EQ(next.EndRecording(m_displays), vgf::RESULT_OK);
    for (int32_t c = 0; c < 2; ++c)
    {
        const CDataChannel* data = next.FindDataChannel(c);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(std::vector<float>(data->GetSamples().begin(), data->GetSamples().end()), Column(100, 50, c)) << c;
    }
}

// The text at the real limit: 2^31 - 1 samples are 5 h 57 min 54.8 s at 100 kHz,
// 596 h 31 min 23.6 s at 1 kHz; it names the full block and the next (from 1).
TEST(OnlineBlockSampleLimit, TextGivesTheLimitInSamplesAndTime)
{
    const wxString fast = COnlineBlock::SampleLimitText(CDataChannel::MAX_SAMPLE_COUNT, 100000.0, 2);
    EXPECT_TRUE(fast.Contains("at most 2147483647 samples per channel")) << fast;
    EXPECT_TRUE(fast.Contains("5 h 57 min 54 s at 100000 samples per second")) << fast;
    EXPECT_TRUE(fast.StartsWith("The recording goes on in block 2")) << fast;
    EXPECT_TRUE(fast.Contains("block 1 is full")) << fast;
    const wxString slow = COnlineBlock::SampleLimitText(CDataChannel::MAX_SAMPLE_COUNT, 1000.0, 5);
    EXPECT_TRUE(slow.Contains("596 h 31 min 23 s at 1000 samples per second")) << slow;
    EXPECT_TRUE(slow.StartsWith("The recording goes on in block 5")) << slow;
    EXPECT_TRUE(slow.Contains("block 4 is full")) << slow;
}

TEST_F(OnlineBlockTest, AveragedScopeSweepsGiveTheExactAverage)
{
    UseAnalogChannels(1);
    m_settings.m_stop_time = 0.008f; // sweeps of 8 samples
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(RECORD_MODE_AVERAGED_SCOPE, 16), vgf::RESULT_OK);

    const std::vector<std::vector<float>> sweeps = {{0, 1, 2, 3, 4, 5, 6, 7},
                                                    {2, 5, 8, 11, 14, 17, 20, 23},
                                                    {1, 0, 1, 0, 1, 0, 1, 0}};
    std::vector<float> sum(8, 0.0f);
    for (size_t s = 0; s < sweeps.size(); ++s)
    {
        SCOPED_TRACE(s);
        // Each further sweep starts afresh, as the data module restarts it.
        m_block.SetupTrigger(m_record);
        m_record &= ~RECORD_COMPLETE;
        std::vector<float> batch = sweeps[s];
        batch.push_back(99); // never used: the sweep ends first
        const uint32_t at = m_block.AddScopeData(batch.data(), 9, m_count, m_record, 0);
        EXPECT_EQ(at, 8u + 16u);
        EXPECT_EQ(m_count, 8);
        EXPECT_NE(m_record.load() & RECORD_COMPLETE, 0);
        std::vector<float> expected;
        for (size_t i = 0; i < 8; ++i)
        {
            sum[i] += sweeps[s][i];
            expected.push_back(sum[i] / static_cast<float>(s + 1));
        }
        EXPECT_EQ(Stored(0), expected);
        EXPECT_EQ(std::vector<float>(m_block.GetDisplayRing(0)->begin(), m_block.GetDisplayRing(0)->begin() + 8),
                  expected);
    }
    EXPECT_EQ(m_block.GetSweepSampleCount(), 8);
    m_block.EndRecording(m_displays);
    EXPECT_EQ(m_block.GetPointCount(), 8);
    const std::vector<float> file = FileSamples(0); // only the latest average
    ASSERT_EQ(file.size(), 8u);
    EXPECT_FLOAT_EQ(file[1], 2.0f);
    EXPECT_FLOAT_EQ(file[7], 10.0f);
}

TEST_F(OnlineBlockTest, ScopeSweepWithPreTriggerAndReArming)
{
    UseAnalogChannels(1);
    m_settings.m_start_mode = 3;
    m_settings.m_trigger_channel = 0;
    m_settings.m_trigger_condition = EVENT_TYPE_POSITIVE_EDGE;
    m_settings.m_trigger_high = 5.0f;
    m_settings.m_trigger_low = 1.0f;
    m_settings.m_pretrigger_ms = 2.0f;
    m_settings.m_stop_time = 0.005f; // 5 samples, 2 of them before the trigger
    ASSERT_EQ(Setup(RECORD_MODE_SCOPE, 32), vgf::RESULT_OK);

    std::vector<float> batch = {0, 0, 0, 0, 8, 9, 10, 11, 12, 13};
    m_block.AddScopeData(batch.data(), 10, m_count, m_record, 0);
    EXPECT_EQ(m_record.load() & (RECORD_COMPLETE | RECORD_WAIT_TRIGGER), RECORD_COMPLETE | RECORD_WAIT_TRIGGER);
    // The trigger frame and the one before it, then three more.
    EXPECT_EQ(Stored(0), (std::vector<float>{0, 8, 9, 10, 11}));
    EXPECT_EQ(m_block.GetSweepSampleCount(), 0); // a preview takes no sweep count
}

TEST_F(OnlineBlockTest, SeveralDevicesGiveTheFrameOrder)
{
    UseAnalogChannels(4);
    m_settings.m_analog_device_ends.set(2);
    m_settings.m_analog_device_ends.set(4);
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    ASSERT_EQ(m_block.GetDeviceChannelCounts(), (std::vector<int32_t>{2, 2}));

    // Each device's stretch holds its own frames; 3 frames, stride 8.
    const int32_t stride = 8;
    std::vector<float> batch(2 * stride, -1.0f);
    for (int32_t f = 0; f < 3; ++f)
        for (int32_t k = 0; k < 2; ++k)
        {
            batch[static_cast<size_t>(f * 2 + k)] = Signal(f, k);
            batch[static_cast<size_t>(stride + f * 2 + k)] = Signal(f, 2 + k);
        }
    EXPECT_EQ(m_block.AddChartDataMulti(batch.data(), stride, 3, m_count, m_record, 0), 3u);
    // A frame count beyond the stretches is cut to what they hold (4 frames of 2).
    EXPECT_EQ(m_block.AddChartDataMulti(batch.data(), stride, 100, m_count, m_record, 0), 7u);
    m_block.EndRecording(m_displays);
    for (int32_t c = 0; c < 4; ++c)
    {
        const std::vector<float> file = FileSamples(c);
        ASSERT_EQ(file.size(), 7u);
        EXPECT_EQ(std::vector<float>(file.begin(), file.begin() + 3), Column(0, 3, c)) << c;
    }
}

// A scope sweep of two devices takes each device's values from its own
// stretch of the batch, as the chart step does.
TEST_F(OnlineBlockTest, AScopeSweepOfTwoDevicesKeepsEachDevicesChannels)
{
    UseAnalogChannels(3);
    m_settings.m_analog_device_ends.set(2);
    m_settings.m_analog_device_ends.set(3);
    m_settings.m_stop_time = 0.004f; // sweeps of 4 samples
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(RECORD_MODE_SCOPE, 16), vgf::RESULT_OK);
    ASSERT_EQ(m_block.GetDeviceChannelCounts(), (std::vector<int32_t>{2, 1}));

    const int32_t stride = 16;
    std::vector<float> batch(2 * stride, -1.0f);
    for (int32_t f = 0; f < 6; ++f)
    {
        batch[static_cast<size_t>(f * 2)] = 10.0f + f;
        batch[static_cast<size_t>(f * 2 + 1)] = 20.0f + f;
        batch[static_cast<size_t>(stride + f)] = 30.0f + f;
    }
    m_block.AddScopeDataMulti(batch.data(), stride, 6, m_count, m_record, 0);
    EXPECT_NE(m_record.load() & RECORD_COMPLETE, 0);
    EXPECT_EQ(Stored(0), (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(Stored(1), (std::vector<float>{20, 21, 22, 23}));
    EXPECT_EQ(Stored(2), (std::vector<float>{30, 31, 32, 33}));
}

TEST_F(OnlineBlockTest, AFirstDeviceOutputStaysApartFromTheNextDeviceInput)
{
    // A recorder with one input and one output, then a sensor with one input:
    // the recorder's frames hold its output before the sensor's input, which
    // the channel list (inputs first) holds before the output.
    UseAnalogChannels(2);
    m_settings.m_dac_used = 1;
    m_settings.m_dac_settings.resize(1);
    m_settings.m_analog_device_ends.set(1);
    m_settings.m_analog_device_ends.set(2);
    m_settings.m_dac_device_ends = uint64_t{1} << 1;
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    ASSERT_EQ(m_block.GetDeviceChannelCounts(), (std::vector<int32_t>{2, 1}));

    const int32_t stride = 8;
    std::vector<float> batch(2 * stride, -1.0f);
    for (int32_t f = 0; f < 3; ++f)
    {
        batch[static_cast<size_t>(f * 2)] = 100.0f + f;     // recorder input
        batch[static_cast<size_t>(f * 2 + 1)] = 200.0f + f; // recorder output
        batch[static_cast<size_t>(stride + f)] = 300.0f + f; // sensor input
    }
    EXPECT_EQ(m_block.AddChartDataMulti(batch.data(), stride, 3, m_count, m_record, 0), 3u);
    m_block.EndRecording(m_displays);
    EXPECT_EQ(FileSamples(0), (std::vector<float>{100, 101, 102}));
    EXPECT_EQ(FileSamples(1), (std::vector<float>{300, 301, 302}));
    EXPECT_EQ(FileSamples(CAcquisitionSettings::FIRST_OUTPUT_CHANNEL), (std::vector<float>{200, 201, 202}));
}

TEST_F(OnlineBlockTest, MarksLandAtTheRequestedSample)
{
    CMarkList shown;
    DisplayState().SetMarkList(&shown);
    m_record = RECORD_ACQUIRING | RECORD_TO_FILE;
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    m_block.SetDeviceLatency(100);
    Chart(Frames(0, 20));

    m_block.AddMark("Stim^S2", -1, 7, true, 0);
    m_block.AddMark("Drug^A1^A2", -1, 9, true, 0);
    m_block.AddMark("Note^X5", -1, 12, true, 0);
    m_block.AddMark("now", 0, -1, true, 0);
    m_block.AddMark("raw", 1, -1, true, MARK_KIND_RAW_SAMPLE);

    struct Expected
    {
        const char* text;
        int32_t index;
        int32_t channel;
    };
    const std::vector<Expected> expected = {{"Stim", 7, 66}, {"Drug", 9, 0},  {"Drug", 10, 1},
                                            {"Note", 12, -1}, {"now", 120, 0}, {"raw", 20, 1}};
    auto check = [&](const CMarkList& marks) {
        ASSERT_EQ(marks.size(), expected.size());
        auto it = marks.begin();
        for (const Expected& e : expected)
        {
            EXPECT_EQ(it->GetMarkValue(), e.text);
            EXPECT_EQ(it->GetDatapointIndex(), e.index) << e.text;
            EXPECT_EQ(it->GetChannel(), e.channel) << e.text;
            ++it;
        }
    };
    check(m_block.GetMarks());
    check(shown);
    // "marks.txt" holds the header and every mark line.
    wxFFileInputStream file(wxFileName(m_folder, "marks.txt").GetFullPath());
    ASSERT_TRUE(file.IsOk());
    wxCLocaleTextInputStream in(file);
    CMarkList read;
    EXPECT_EQ(ReadMarks(in, read, 0), 0);
    check(read);
    DisplayState().SetMarkList(nullptr);
}

TEST(OnlineBlockWithoutFolder, MarkIsKeptWithoutWritingIntoTheCurrentFolder)
{
    CTempDir cwd;
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(cwd.Path());
    {
        COnlineBlock block;
        block.AddMark("Note", -1, 3, true, 0);
        ASSERT_EQ(block.GetMarks().size(), 1u);
        EXPECT_EQ(block.GetMarks().front().GetMarkValue(), "Note");
    }
    std::filesystem::current_path(before);
    EXPECT_FALSE(std::filesystem::exists(cwd.Path() / "marks.txt"));
}

TEST_F(OnlineBlockTest, EventsFireAtTheirSample)
{
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    // Event 0: edge on channel 0 above 35, runs macro 3, marks the record, enables event 1.
    CEvent edge(1000.0, 0, EVENT_TYPE_POSITIVE_EDGE, 35.0, 1.0, true, 60);
    edge.SetAction(3);
    edge.SetMarkRecord(true);
    edge.SetName("Peak");
    edge.SetEnableEvents(0x2);
    // Event 1: in window on channel 1, a parameter action: posts nothing unless a macro waits.
    CEvent window(1000.0, 1, EVENT_TYPE_IN_WINDOW, 1e6, -1e6, false, 50);
    window.SetAction(10000);
    m_block.GetEvents() = {edge, window};

    std::vector<int32_t> fired;
    m_block.Bind(BLOCK_EVT_EVENT_FIRED, [&](wxCommandEvent& e) { fired.push_back(e.GetId()); });

    Chart(Frames(0, 6)); // channel 0: 0, 10, 20, 30, 40, 50: the edge is at frame 4
    DeliverEvents();
    EXPECT_EQ(fired, std::vector<int32_t>{0});
    ASSERT_EQ(m_block.GetMarks().size(), 1u);
    EXPECT_EQ(m_block.GetMarks().front().GetMarkValue(), "Peak");
    EXPECT_EQ(m_block.GetMarks().front().GetDatapointIndex(), 5); // the count after frame 4
    EXPECT_EQ(m_block.GetMarks().front().GetKind(), MARK_KIND_EVENT);
    // Event 1 (armed by event 0 at frame 4) fired at frame 5 with the lower priority.
    EXPECT_EQ(m_block.GetBestEventIndex(), 0);
    EXPECT_EQ(m_block.GetBestEventPriority(), 60);
    EXPECT_EQ(m_block.GetLastEventAction(), 3);
    EXPECT_TRUE(m_block.GetEvents()[1].GetEnabled());

    g_macro_wait_event = 1;
    Chart(Frames(6, 2));
    DeliverEvents();
    EXPECT_EQ(fired, (std::vector<int32_t>{0, 1, 1}));
}
} // namespace

}  // namespace OnlineBlockTestFile

namespace OnlineBlockTestFile
{

// A list handed over while recording is taken at the start of the next batch. An
// event defined as before goes on where it was (channel 0 was below 1 in frames 0..2,
// so it fires on passing 35 at frame 4); a changed one starts afresh and needs to see
// the value below its low threshold again; a new one runs from the batch on. The
// fired event carries the action and macro name of the list it fired from.
TEST_F(OnlineBlockTest, EventListsHandedOverWhileRecording)
{
    ASSERT_EQ(Setup(), vgf::RESULT_OK);
    CEvent kept(1000.0, 0, EVENT_TYPE_POSITIVE_EDGE, 35.0, 1.0, true, 50);
    kept.SetName("kept");
    kept.SetMarkRecord(true);
    kept.SetAction(4);
    kept.SetMacroName("Stimulate");
    CEvent changed(1000.0, 0, EVENT_TYPE_POSITIVE_EDGE, 35.0, 1.0, true, 50);
    changed.SetName("changed");
    changed.SetMarkRecord(true);
    m_block.SetEvents({kept, changed});

    std::vector<std::tuple<int, int, wxString>> fired;
    m_block.Bind(BLOCK_EVT_EVENT_FIRED,
                 [&](wxCommandEvent& e) { fired.emplace_back(e.GetId(), e.GetInt(), e.GetString()); });
    Chart(Frames(0, 3));   // channel 0: 0, 10, 20

    CEvent edited(changed);
    edited.SetHighValue(36.0);
    CEvent added(1000.0, 1, EVENT_TYPE_IN_WINDOW, 52.0, 50.0, true, 50);
    added.SetName("added");
    added.SetMarkRecord(true);
    // Only the last of two lists offered before a batch counts.
    m_block.OfferEvents({changed});
    m_block.OfferEvents({kept, edited, added});
    EXPECT_TRUE(m_block.IsEventListWaiting());
    Chart(Frames(3, 3));   // channel 0: 30, 40, 50; channel 1: 31, 41, 51
    EXPECT_FALSE(m_block.IsEventListWaiting());
    ASSERT_EQ(m_block.GetEventCount(), 3);
    DeliverEvents();

    std::vector<std::pair<wxString, int32_t>> marks;
    for (const CMark& mark : m_block.GetMarks())
        marks.emplace_back(mark.GetMarkValue(), mark.GetDatapointIndex());
    // "kept" at frame 4 (count 5), "added" at frame 5 (51 in 50..52, count 6).
    EXPECT_EQ(marks, (std::vector<std::pair<wxString, int32_t>>{{"kept", 5}, {"added", 6}}));
    EXPECT_EQ(fired, (std::vector<std::tuple<int, int, wxString>>{{0, 4, "Stimulate"}}));
}

}  // namespace OnlineBlockTestFile
