// A recording longer than a block holds goes on by itself in the next blocks of
// the document while the simulated recorder streams on: every sample of every
// block is the simulator's word at its place in the stream (the check the
// recording benchmarks run, so a sample lost or repeated at a seam breaks it),
// each block starts at the moment of its first sample, a record time counts the
// whole run, and a seam whose block cannot be made stops the run with every
// sample of the full block kept.
#include "acquisition/AcquisitionModule.h"
#include "channels/DacChannelSettings.h"
#include "channels/DataChannel.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedKym769Recorder.h"

#include "BlockSeamCheck.h"
#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace BlockSeamTestFile
{

namespace
{
using namespace block_seam;

class BlockSeamTest : public CSimulatedRecorderTest
{
protected:
    BlockSeamTest() : CSimulatedRecorderTest("SEAM", "kym9xx", "model=13,") {}

    void SetUp() override
    {
        CSimulatedRecorderTest::SetUp();
        if (HasFatalFailure())
            return;
        UseEventDrivenRuns();
        TurnOnSeamChannels(m_module->GetAcquisitionSettings());
        // What the application's event router does with these events.
        m_module->Bind(wxEVT_BLOCK_FULL, [this](wxCommandEvent&) {
            ++m_seams;
            if (m_at_seam)
                std::exchange(m_at_seam, nullptr)();
            m_module->OnRecordingBlockFull();
        });
        m_module->Bind(wxEVT_PART_ACQUIRED, [this](wxCommandEvent&) {
            int next = 0;
            m_module->OnPartMultipleSweepAcquired(next);
        });
        m_module->Bind(wxEVT_RECORDING_STOPPED, [this](wxCommandEvent&) { ++m_stopped; });
        m_module->Bind(BLOCK_EVT_MESSAGE, [this](wxCommandEvent& e) { m_messages.push_back(e.GetString()); });
        m_module->SetProgressWindows([this](const wxString& text) { m_status.push_back(text); }, [](int) {});
    }

    int m_seams = 0;
    int m_stopped = 0;
    // Runs once at the next seam, after the full block's worker has ended and
    // before the next block's starts: what a user does in that moment.
    std::function<void()> m_at_seam;
    std::vector<wxString> m_messages;
    std::vector<wxString> m_status; // the status line's texts, in order
};

} // namespace

TEST_F(BlockSeamTest, TheRecordingGoesOnInNewBlocksWithEverySampleOnce)
{
    struct Case
    {
        const char* name;
        double speed;
        int32_t limit;       // samples per channel a block holds
        int ms;              // of the recorder's clock
        float recordTime;    // seconds, 0: none
        std::vector<int64_t> blocks;
    };
    // A second of the clock is one batch of a second's frames: a limit of 300 ends
    // blocks inside a batch and inside the frames a full block left; 2500 ends
    // them inside a batch too, one block to a few batches. At 3125 per second a
    // block of 2502 samples lasts 800.64 ms: the starts of the later blocks count
    // from the run's start (800, 1601, 2401 ms), not from the rounded start before.
    const Case cases[] = {
        {"three seams, blocks of a few batches", 1000.0, 2500, 8000, 0.0f, {2500, 2500, 2500, 500}},
        {"blocks shorter than one batch", 1000.0, 300, 2000, 0.0f, {300, 300, 300, 300, 300, 300, 200}},
        {"a record time of the whole run", 1000.0, 300, 3000, 0.75f, {300, 300, 150}},
        {"blocks of no whole milliseconds", 3125.0, 2502, 3000, 0.0f, {2502, 2502, 2502, 1869}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_module->GetAcquisitionSettings().m_stop_time = c.recordTime;
        m_module->GetAcquisitionSettings().m_speed = c.speed;
        m_module->SetBlockSampleLimitForTesting(c.limit);
        m_seams = m_stopped = 0;
        m_messages.clear();
        m_status.clear();
        ASSERT_EQ(m_module->Reset(), 0);
        ASSERT_EQ(Start(), 0);
        const double rate = m_module->GetBlockList().back().GetRate();
        ASSERT_EQ(rate, c.speed);
        ASSERT_TRUE(RecordRun(*m_module, {m_recorder}, c.ms, rate));
        if (c.recordTime > 0.0f)
            ASSERT_TRUE(PumpUntil([&] { return !m_module->IsAcquiring(); })) << "the record time ends the run";
        EXPECT_EQ(m_stopped, c.recordTime > 0.0f ? 1 : 0) << "a seam is no stop";
        EXPECT_EQ(m_module->Stop(), 0);
        Pump();
        EXPECT_EQ(m_seams, static_cast<int>(c.blocks.size()) - 1);
        // The user is told on the status line, nothing waits for an answer.
        EXPECT_TRUE(m_messages.empty()) << m_messages.front();
        std::vector<wxString> told;
        for (const wxString& text : m_status)
            if (text.StartsWith("The recording goes on in block"))
                told.push_back(text);
        ASSERT_EQ(told.size(), c.blocks.size() - 1);
        for (size_t k = 0; k < told.size(); ++k)
            EXPECT_TRUE(told[k].StartsWith(wxString::Format("The recording goes on in block %d, no sample lost: "
                                                            "block %d is full (a block holds at most %d samples",
                                                            static_cast<int>(k + 2), static_cast<int>(k + 1), c.limit)))
                << told[k];
        EXPECT_EQ(m_recorder->GetDroppedSubFrames(), 0u);
        ExpectBlocksHoldTheStream(m_module->GetBlockList(), c.blocks, rate, "after the stop");
        // Each block has its own buffer folder, as a recording made by Record has.
        for (size_t k = 0; k < c.blocks.size(); ++k)
            EXPECT_TRUE(wxFileName::DirExists(m_module->GetBlockFilesFolder() + wxFileName::GetPathSeparator() +
                                              wxString::Format("blk%d", static_cast<int>(k))))
                << k;
    }
}

// An output start or stop the user asks for while a seam is made reaches the
// recorder from the next block's worker. The KYM9xx takes a new programme as a
// 64-byte bulk block whose byte 37 is the fire value (1: fire at once), and a
// stop as its request 6 (output off).
TEST_F(BlockSeamTest, AnOutputRequestMadeAtTheSeamReachesTheRecorder)
{
    struct Case
    {
        const char* name;
        std::function<void(CDataModule&)> request;
        std::function<bool(const CSimulatedUsbRecorder&, size_t bulkBefore)> arrived;
    };
    const auto fired = [](const CSimulatedUsbRecorder& recorder, size_t bulkBefore) {
        const std::vector<std::vector<uint8_t>> writes = recorder.GetBulkWrites();
        for (size_t i = bulkBefore; i < writes.size(); ++i)
            if (writes[i].size() == 64 && writes[i][37] == 1)
                return true;
        return false;
    };
    const auto turnedOff = [](const CSimulatedUsbRecorder& recorder, size_t) {
        for (const UsbSetupPacket& p : recorder.GetRequestLog())
            if (p.request == 6)
                return true;
        return false;
    };
    const Case cases[] = {
        {"an Apply with a start of the output",
         [](CDataModule& module) {
             std::vector<CDacChannelSettings> table = module.GetDacSettings(true);
             ASSERT_FALSE(table.empty());
             table[0].m_mode = CDacChannelSettings::MODE_TRAIN;
             table[0].m_amplitude = 2.0f;
             table[0].m_pulse_width = 0.001f;
             table[0].m_entry_flags = 1;
             table[0].m_frequency = 100.0f;
             table[0].m_pulse_count = 3;
             EXPECT_EQ(module.SetOutputSettings(table, 1, true), 0);
         },
         fired},
        {"a stop of the output", [](CDataModule& module) { module.RequestStopDacs(1); }, turnedOff},
    };
    wxLogNull quiet;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_module->GetAcquisitionSettings().m_speed = 1000.0;
        m_module->SetBlockSampleLimitForTesting(300);
        m_seams = 0;
        ASSERT_EQ(m_module->Reset(), 0);
        ASSERT_EQ(Start(), 0);
        m_recorder->ClearRequestLog();
        const size_t bulkBefore = m_recorder->GetBulkWrites().size();
        bool requested = false;
        m_at_seam = [&] {
            requested = true;
            c.request(*m_module);
            EXPECT_TRUE(m_module->HasPendingOutputRequests()) << "the ended worker took nothing";
        };
        const bool ok = recording_oracle::WaitFor([&] {
            m_recorder->AdvanceClock(10 * 1000);
            Pump();
            return m_seams >= 1 && c.arrived(*m_recorder, bulkBefore);
        });
        m_at_seam = nullptr;
        EXPECT_TRUE(requested);
        EXPECT_TRUE(ok) << "the recorder never received the request";
        EXPECT_TRUE(m_module->IsAcquiring()) << "the recording went on";
        EXPECT_FALSE(m_module->HasPendingOutputRequests());
        EXPECT_EQ(m_module->Stop(), 0);
        Pump();
    }
}

TEST_F(BlockSeamTest, ASeamThatCannotMakeItsBlockStopsWithTheFullBlockKept)
{
    m_module->SetBlockSampleLimitForTesting(300);
    ASSERT_EQ(Start(), 0);
    // The next block's folder cannot be made: a file stands where it would go.
    const wxString next = m_module->GetBlockFilesFolder() + wxFileName::GetPathSeparator() + wxT("blk1");
    {
        wxFFile file(next, "w");
        ASSERT_TRUE(file.IsOpened());
    }
    const double rate = m_module->GetBlockList().back().GetRate();
    wxLogNull quiet;
    ASSERT_TRUE(RecordRun(*m_module, {m_recorder}, 1000, rate));
    ASSERT_TRUE(PumpUntil([&] { return !m_module->IsAcquiring() && m_stopped == 1; }));
    EXPECT_EQ(m_seams, 1);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith("Block 1 is full, and the recording could not go on")) << m_messages[0];
    EXPECT_TRUE(m_messages[0].Contains("it stopped. Everything recorded is kept.")) << m_messages[0];
    ExpectBlocksHoldTheStream(m_module->GetBlockList(), {300}, rate, "stopped at the seam");
    EXPECT_EQ(m_module->GetAcquisitionModule().GetPrimaryDevice() != nullptr &&
                  m_recorder->IsStreaming(),
              false)
        << "the recorder is stopped with the run";
}

} // namespace BlockSeamTestFile

namespace BlockSeamTestFile
{
// Two recorders read together (inputs 0 to 2 of each): the frames a full block
// could not take lie in each recorder's own stretch of the read, and each goes
// on in the new block.
TEST(BlockSeamTwoRecorders, BothRecordersGoOnInTheNewBlocks)
{
    CScopedSimulatedUsb usb("kym9xx:model=13,serial=2021B55SEAMA1F5,clock=manual;"
                            "kym9xx:model=13,serial=2021B55SEAMB1F5,clock=manual");
    ASSERT_EQ(usb.Recorders().size(), 2u);
    CTempDir dir;
    CDataModule module;
    module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    ASSERT_EQ(module.FindDevices(0), 0);
    ASSERT_EQ(module.GetAcquisitionModule().GetDeviceCount(), 2);
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();
    settings.m_acquisition_mode = CDataModule::MODE_CHART;
    settings.m_speed = 1000.0;
    settings.m_stop_mode = 0;
    settings.m_stop_time = 0.0f;
    for (int c = 0; c < 40; ++c)
        settings.SetChannelOption(c, c % CSimulatedKym9xxRecorder::InputsOf(MODEL) < INPUTS ? 1 : 0);
    settings.UpdateChannelMasks(false);
    module.SetWorkerSleepForTesting([](int) { wxMilliSleep(1); });
    module.SetBlockSampleLimitForTesting(700);
    module.Bind(wxEVT_BLOCK_FULL, [&](wxCommandEvent&) { module.OnRecordingBlockFull(); });
    double width = 10.0;
    ASSERT_EQ(module.Start(RECORD_TO_FILE, width, false, wxString()), 0);
    // Two seconds of both clocks, half a second a step: blocks of 700, 700 and 600.
    ASSERT_TRUE(RecordRun(module, usb.Recorders(), 2000, 1000.0, 500));
    EXPECT_EQ(module.Stop(), 0);
    ExpectBlocksHoldTheStream(module.GetBlockList(), {700, 700, 600}, 1000.0, "two recorders", 2 * INPUTS);
}
} // namespace BlockSeamTestFile

namespace BlockSeamTestFile
{
// A recorder's own marks (a KYM769's trigger flags) land at their frames in the
// block that holds them, also one among the frames a full block could not take.
TEST(BlockSeamDeviceMarks, EachMarkLandsAtItsFrameInTheBlockThatHoldsIt)
{
    CScopedSimulatedUsb usb("kym769:model=9,serial=2021B55SEAMM1F5,clock=manual");
    ASSERT_EQ(usb.Recorders().size(), 1u);
    auto* recorder = dynamic_cast<CSimulatedKym769Recorder*>(usb.Recorders().front().get());
    ASSERT_NE(recorder, nullptr);
    CTempDir dir;
    CDataModule module;
    module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    ASSERT_EQ(module.FindDevices(0), 0);
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();
    settings.m_acquisition_mode = CDataModule::MODE_CHART;
    settings.m_speed = 1000.0;
    settings.m_stop_mode = 0;
    settings.m_stop_time = 0.0f;
    settings.SetChannelOption(0, 1);
    settings.UpdateChannelMasks(false);
    module.SetWorkerSleepForTesting([](int) { wxMilliSleep(1); });
    module.SetBlockSampleLimitForTesting(700);
    module.Bind(wxEVT_BLOCK_FULL, [&](wxCommandEvent&) { module.OnRecordingBlockFull(); });
    // One flag in each half second the clock moves at most (a read reports its first
    // flag only); blocks of 700 frames: frames 0-699, 700-1399, 1400-1999.
    struct Flag
    {
        uint64_t frame;
        size_t block;
        int32_t index;
    };
    const std::vector<std::vector<Flag>> runs = {
        {{250, 0, 250},   // in the block that fills
         {800, 1, 100},   // in the batch that fills it, among the frames left for the next block
         {1200, 1, 500},  // in the second block
         {1600, 2, 200}}, // in the third
        {{650, 0, 650},   // in the batch that fills the block, before its last frame
         {1450, 2, 50}},
    };
    // The recorder's sub-frames per frame (it may sample faster and average).
    const auto perFrame = static_cast<uint64_t>(std::max(1.0, std::round(recorder->GetSubFrameRate() / 1000.0)));
    for (const std::vector<Flag>& flags : runs)
    {
        SCOPED_TRACE(testing::Message() << "the run flagged at frame " << flags.front().frame);
        ASSERT_EQ(module.Reset(), 0);
        std::set<uint64_t> subFrames;
        for (const Flag& f : flags)
            subFrames.insert(f.frame * perFrame);
        recorder->SetTriggerSubFrames(subFrames);
        double width = 10.0;
        ASSERT_EQ(module.Start(RECORD_TO_FILE, width, false, wxString()), 0);
        ASSERT_EQ(module.GetBlockList().back().GetRate(), 1000.0);
        ASSERT_TRUE(RecordRun(module, usb.Recorders(), 2000, 1000.0, 500));
        EXPECT_EQ(module.Stop(), 0);
        const auto& blocks = module.GetBlockList();
        ASSERT_EQ(blocks.size(), 3u);
        std::vector<std::vector<int32_t>> found(blocks.size());
        size_t k = 0;
        for (const COnlineBlock& block : blocks)
        {
            for (const CMark& mark : block.GetMarks())
                if (mark.GetKind() == MARK_KIND_DEVICE)
                    found[k].push_back(mark.GetDatapointIndex());
            ++k;
        }
        std::vector<std::vector<int32_t>> expected(blocks.size());
        for (const Flag& f : flags)
            expected[f.block].push_back(f.index);
        EXPECT_EQ(found, expected);
    }
}
} // namespace BlockSeamTestFile
