// A recording killed outright (SIGKILL) is recovered at the next start: the log
// still reads "running", the buffer folder is packed into the crash data file,
// and opening that file gives back every sample that had reached the buffer
// files - a torn end of a buffer file costs only the torn bytes.
//
// The recording runs in a child process: this test binary started again with a
// filter that selects only CrashRecordingChild, which does nothing unless
// VGF_CRASH_CHILD is set.
#include "document/VgfDocument.h"

#include "acquisition/AcquisitionSettings.h"
#include "channels/DisplayState.h"
#include "data/OnlineBlock.h"
#include "data/SweepGroup.h"
#include "foundation/Extended80.h"
#include "kymBase/datamodule/BlockSeamCheck.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "support/CrashDataFiles.h"
#include "support/IndependentZipReader.h"
#include "support/ScopedEnv.h"
#include "support/SimulatedUsb.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/log.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <map>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace CrashRecordingTestFile
{

namespace
{
namespace fs = std::filesystem;
using namespace recording_oracle;

constexpr const char* CHILD_VARIABLE = "VGF_CRASH_CHILD";
constexpr const char* READY_VARIABLE = "VGF_CRASH_READY";
// Set: the child records two seconds and stops (the data module then leaves the
// acquisition settings in the buffer folder) before the recording that is killed.
constexpr const char* STOP_FIRST_VARIABLE = "VGF_CRASH_STOP_FIRST";
// Set to N > 0: the killed recording's blocks are full at N samples, and it goes on
// in new blocks (the child then handles the data module's events as it records).
constexpr const char* SEAM_LIMIT_VARIABLE = "VGF_CRASH_SEAM_LIMIT";
// Set to a file's path: the child records until its disk is full (the recording
// says so) and five seconds more, then writes there what the simulated recorder
// sampled on each of the three channels, as the block holds it, before it is ready.
constexpr const char* FILL_DISK_VARIABLE = "VGF_CRASH_FILL_DISK";
// Set to a file's path: the child starts after a killed run, recovers it ("Recover
// Data"), saves the recovered document there, starts a new document (File > New)
// and then makes the recording that is killed.
constexpr const char* RECOVER_INTO_VARIABLE = "VGF_CRASH_RECOVER_INTO";
constexpr int HEADER = CDataChannel::BUFFER_FILE_HEADER_SIZE;

class CAnsweringUi : public IVgfDocumentUi
{
public:
    ERecoverAnswer answer = ERecoverAnswer::Yes;
    int action = 0;
    std::vector<wxString> messages;
    // Answers to "pack them into another folder now?": the folder chosen, none to
    // keep them for the next start.
    wxString elsewhere;
    std::vector<wxString> asked_elsewhere;
    int asked_recover = 0;

    ERecoverAnswer AskTryRecoverData() override
    {
        ++asked_recover;
        return answer;
    }
    wxString ChooseWorkingFolder(const wxString&) override { return {}; }
    bool UpdateRecoveryProgress(int, const wxString&) override { return true; }
    void EndRecoveryProgress() override {}
    int ChooseRecoveryAction(int) override { return action; }
    void ShowMessage(const wxString& text) override { messages.push_back(text); }
    bool AskPackElsewhere(const wxString& text) override
    {
        asked_elsewhere.push_back(text);
        // Asked once more after a folder failed too: kept then.
        return !elsewhere.empty() && asked_elsewhere.size() == 1;
    }
    wxString ChooseCrashDataFolder(const wxString&) override { return elsewhere; }
};

// The buffer files of a block folder: name -> the unscaled values of its whole samples.
std::map<std::string, std::vector<double>> ReadBufferFolder(const fs::path& folder)
{
    std::map<std::string, std::vector<double>> files;
    for (const auto& entry : fs::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if (name.size() != 9 || name.rfind("CH", 0) != 0 || entry.path().extension() != ".dat")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<double> values;
        for (size_t at = HEADER; at + EXTENDED80_SIZE <= bytes.size(); at += EXTENDED80_SIZE)
            values.push_back(Extended80ToDouble(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
        files[name] = std::move(values);
    }
    return files;
}

// The buffer files of a block folder that end inside a sample.
std::set<std::string> FilesEndingInsideASample(const fs::path& folder)
{
    std::set<std::string> cut;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".dat" &&
            (entry.file_size() < static_cast<uintmax_t>(HEADER) || (entry.file_size() - HEADER) % EXTENDED80_SIZE != 0))
            cut.insert(entry.path().filename().string());
    return cut;
}

// Every buffer file of the folder has at least one whole flushed buffer.
bool BuffersFlushed(const fs::path& folder, size_t files)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return false;
    size_t flushed = 0;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().extension() == ".dat" && entry.file_size(ec) > static_cast<uintmax_t>(HEADER))
            ++flushed;
    return flushed >= files;
}

} // namespace

// The child: records from the simulated recorder until it is killed.
TEST(CrashRecordingChild, RecordsUntilKilled)
{
    const char* child = std::getenv(CHILD_VARIABLE);
    const char* ready = std::getenv(READY_VARIABLE);
    if (child == nullptr || std::string(child) != "1" || ready == nullptr)
        GTEST_SKIP() << "runs only as the child of CrashRecordingTest";

    CScopedSimulatedUsb usb(std::getenv(SIMULATED_USB_VARIABLE));
    ASSERT_EQ(usb.Recorders().size(), 1u);
    CAnsweringUi ui;
    auto* doc = new CVgfDocument();   // never destroyed: the process is killed
    doc->SetUi(&ui);
    doc->Initialize();
    const char* recoverInto = std::getenv(RECOVER_INTO_VARIABLE);
    if (recoverInto != nullptr && *recoverInto != '\0')
    {
        ASSERT_TRUE(doc->IsCrashed());
        ui.action = 0;
        ASSERT_EQ(doc->RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
        ASSERT_EQ(doc->LoadFile(doc->GetCrashDataPath(), nullptr, true, false), 0) << doc->GetLastFileError();
        ASSERT_EQ(doc->SaveFile(wxString::FromUTF8(recoverInto), false, true), 0) << doc->GetLastFileError();
        doc->NewFile(false);
    }
    wxArrayString lines;
    ASSERT_EQ(doc->FindHardware(lines, 1), 1);
    CDataModule& module = doc->GetDataModule();
    SelectThreeChannels(module.GetAcquisitionSettings(), 1000.0);
    const char* seamText = std::getenv(SEAM_LIMIT_VARIABLE);
    const int seamLimit = seamText != nullptr ? std::atoi(seamText) : 0;
    if (seamLimit > 0)
    {
        module.SetBlockSampleLimitForTesting(seamLimit);
        module.Bind(wxEVT_BLOCK_FULL, [&module](wxCommandEvent&) { module.OnRecordingBlockFull(); });
    }
    const char* expectedFile = std::getenv(FILL_DISK_VARIABLE);
    const bool fill = expectedFile != nullptr && *expectedFile != '\0';
    bool diskFull = false;
    module.Bind(BLOCK_EVT_MESSAGE, [&diskFull](wxCommandEvent& e) {
        diskFull = diskFull || e.GetString().Contains("cannot be written");
    });
    // The current run's frames count from its first block on.
    size_t firstOfRun = 0;
    const auto record = [&](int seconds) {
        for (int second = 1; second <= seconds; ++second)
        {
            usb.Recorders().front()->AdvanceClock(1000 * 1000);
            ASSERT_TRUE(WaitFor(
                [&] {
                    if (seamLimit > 0 || fill)
                        wxTheApp->ProcessPendingEvents();
                    return block_seam::RunFrames(module, firstOfRun) >= second * 1000;
                },
                60000));
        }
    };
    const char* stopFirst = std::getenv(STOP_FIRST_VARIABLE);
    const bool stopped = stopFirst != nullptr && std::string(stopFirst) == "1";
    if (stopped)
    {
        ASSERT_EQ(doc->Start(RECORD_TO_FILE, wxString()), 0);
        ASSERT_NO_FATAL_FAILURE(record(2));
        ASSERT_EQ(doc->Stop(), 0);
    }
    firstOfRun = module.GetBlockList().size();
    ASSERT_EQ(doc->Start(RECORD_TO_FILE, wxString()), 0);

    // Enough seconds that every buffer file has written whole buffers, plus a
    // part that is still in memory when the process dies.
    const fs::path buffers = fs::path(doc->GetWorkingFolder().utf8_string()) / "cur_file";
    ASSERT_NO_FATAL_FAILURE(record(9));
    // The parent reads every block of the run from the disk: each has written.
    ASSERT_TRUE(WaitFor(
        [&] {
            if (seamLimit > 0)
                wxTheApp->ProcessPendingEvents();
            for (size_t k = firstOfRun; k < module.GetBlockList().size(); ++k)
                if (!BuffersFlushed(buffers / ("blk" + std::to_string(k)), 3))
                    return false;
            return true;
        },
        60000));
    if (fill)
    {
        // Second by second until the recording says its disk is full, then five
        // seconds on in memory; each second taken before the next is sampled, so
        // that the recorder's own buffer drops nothing.
        int seconds = 9;
        const auto oneMore = [&] {
            usb.Recorders().front()->AdvanceClock(1000 * 1000);
            ++seconds;
            ASSERT_TRUE(WaitFor(
                [&] {
                    wxTheApp->ProcessPendingEvents();
                    return block_seam::RunFrames(module, firstOfRun) >= static_cast<int64_t>(seconds) * 1000;
                },
                60000));
        };
        while (!diskFull && seconds < 3600)
            ASSERT_NO_FATAL_FAILURE(oneMore());
        ASSERT_TRUE(diskFull) << "the disk never filled";
        for (int k = 0; k < 5; ++k)
            ASSERT_NO_FATAL_FAILURE(oneMore());
        int oversampling = 0;
        const ExpectedFrames sampled =
            ConvertSubFrames(*usb.Recorders().front(), module.GetAcquisitionSettings(),
                             block_seam::RunFrames(module, firstOfRun), oversampling);
        std::ofstream out(expectedFile, std::ios::binary);
        for (const std::vector<float>* values : {&sampled.analog, &sampled.output, &sampled.digital})
        {
            const uint64_t count = values->size();
            out.write(reinterpret_cast<const char*>(&count), sizeof count);
            out.write(reinterpret_cast<const char*>(values->data()), static_cast<std::streamsize>(count * sizeof(float)));
        }
    }
    std::ofstream(ready) << "ready";
    // Recording goes on, a second of samples each millisecond so that the worker
    // keeps writing, and the kill can land inside the writing of a file (bounded:
    // a slow parent must not fill the disk).
    for (int n = 0; n < 2000; ++n)
    {
        usb.Recorders().front()->AdvanceClock(1000 * 1000);
        wxMilliSleep(1);
    }
    for (int n = 0; n < 600; ++n)
        wxMilliSleep(100);
    _exit(3);   // not killed: the parent has gone
}

namespace
{
// Runs the child recording in the working folder `work` and kills it once its
// buffer files hold whole buffers (with `expected`: once its disk is full, the
// recorder's samples written there).
void RecordAndKill(const fs::path& work, bool stopFirst, int seamLimit = 0, const fs::path& expected = {},
                   const fs::path& recoverInto = {})
{
    const fs::path ready = (expected.empty() ? work : expected).parent_path() / "ready";
    fs::remove(ready);
    fs::create_directories(work);
    pid_t pid = -1;
    {
        CScopedEnv child(CHILD_VARIABLE, "1");
        CScopedEnv readyFile(READY_VARIABLE, ready.string());
        CScopedEnv folder("VGF_WORKING_FOLDER", work.string());
        CScopedEnv stop(STOP_FIRST_VARIABLE, stopFirst ? "1" : "0");
        CScopedEnv seams(SEAM_LIMIT_VARIABLE, std::to_string(seamLimit));
        CScopedEnv fill(FILL_DISK_VARIABLE, expected.string());
        CScopedEnv recover(RECOVER_INTO_VARIABLE, recoverInto.string());
        CScopedEnv recorder(SIMULATED_USB_VARIABLE, "kym366:serial=2021D77E2EC1F5,clock=manual");
        // The child runs its one test whatever share of the tests this process runs.
        CScopedEnv oneShard("GTEST_TOTAL_SHARDS", "1");
        CScopedEnv firstShard("GTEST_SHARD_INDEX", "0");
        std::string exe = "/proc/self/exe";
        std::string filter = "--gtest_filter=CrashRecordingChild.RecordsUntilKilled";
        char* argv[] = {exe.data(), filter.data(), nullptr};
        ASSERT_EQ(posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ), 0);
    }
    int status = 0;
    const bool started = WaitFor([&] { return fs::exists(ready) || waitpid(pid, &status, WNOHANG) == pid; }, 600000);
    const bool alive = started && fs::exists(ready);
    kill(pid, SIGKILL);
    if (alive)
        waitpid(pid, &status, 0);
    ASSERT_TRUE(alive) << "the child did not start its recording";
    ASSERT_TRUE(WIFSIGNALED(status));
}

// The block holds every whole sample of the buffer files it was packed from. The
// worker writes the channel files one after the other, so a kill can leave some a
// flush behind the others: the block runs to its longest channel and the shorter
// ones end in zeros.
void ExpectBlockHoldsBufferFiles(const CBlock& block, const std::map<std::string, std::vector<double>>& onDisk)
{
    size_t longest = 0;
    for (const auto& [name, values] : onDisk)
        longest = std::max(longest, values.size());
    EXPECT_EQ(block.GetPointCount(), static_cast<int32_t>(longest));
    ASSERT_EQ(block.GetChannels().size(), onDisk.size());
    for (const CDataChannel* channel : block.GetChannels())
    {
        const std::string name = CDataChannel::BufferFileName(channel->GetChannelIndex()).utf8_string();
        SCOPED_TRACE(name);
        ASSERT_TRUE(onDisk.count(name));
        const std::vector<double>& raw = onDisk.at(name);
        ASSERT_EQ(channel->GetSampleCount(), static_cast<int>(longest));
        int wrong = 0;
        for (size_t i = 0; i < raw.size(); ++i)
        {
            const auto expected = static_cast<float>(raw[i] * channel->GetSlope() + channel->GetOffset());
            wrong += channel->GetSample(static_cast<int>(i)) == expected ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
        int padding = 0;
        for (size_t i = raw.size(); i < longest; ++i)
            padding += channel->GetSample(static_cast<int>(i)) == 0.0f ? 0 : 1;
        EXPECT_EQ(padding, 0) << "beyond the file's " << raw.size() << " samples";
    }
}

// A document started on the working folder of a killed run, the way the next
// start of the program meets it; the folder stays the working folder while it lives.
struct CStartAfterKill
{
    explicit CStartAfterKill(const fs::path& work, const std::function<void(CAnsweringUi&)>& before = {})
        : folder("VGF_WORKING_FOLDER", work.string())
    {
        if (before)
            before(ui);
        doc.SetUi(&ui);
        doc.Initialize();
    }
    CScopedEnv folder;
    CAnsweringUi ui;
    CVgfDocument doc;
};

std::string ReadFileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One member of a zip archive, read with the toolkit's plain zip reader.
std::string ArchiveMember(const fs::path& archive, const wxString& member)
{
    wxFFileInputStream file(wxString::FromUTF8(archive.string()));
    wxZipInputStream zip(file);
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        if (entry->GetInternalName() != member)
            continue;
        std::string bytes;
        char buffer[4096];
        while (zip.Read(buffer, sizeof buffer).LastRead() > 0)
            bytes.append(buffer, zip.LastRead());
        return bytes;
    }
    return {};
}

} // namespace

TEST(CrashRecordingTest, KilledRecordingIsRecoveredWithEverySampleOnDisk)
{
    CTempDir dir;
    const fs::path work = dir.Path() / "work";
    ASSERT_NO_FATAL_FAILURE(RecordAndKill(work, false));

    EXPECT_EQ(CVgfDocument::ReadLogState(wxString::FromUTF8((work / "kymra.log").string())), CVgfDocument::LOG_RUNNING);
    const fs::path blockFolder = work / "cur_file" / "blk0";
    const auto onDisk = ReadBufferFolder(blockFolder);
    ASSERT_EQ(onDisk.size(), 3u);
    size_t shortest = SIZE_MAX;
    for (const auto& [name, values] : onDisk)
        shortest = std::min(shortest, values.size());
    ASSERT_GT(shortest, 0u);
    // The kill may land inside the write of a buffer, which the kernel can end at
    // a page boundary, in the middle of a sample. The worker writes the channel
    // files one after the other, so at most the one file being written is cut.
    const std::set<std::string> cutByKill = FilesEndingInsideASample(blockFolder);
    ASSERT_LE(cutByKill.size(), 1u) << *cutByKill.begin() << " and others end inside a sample";
    // A crash tore the last sample of a file the kill left whole as well.
    std::string torn;
    for (const auto& [name, values] : onDisk)
        if (torn.empty() && cutByKill.count(name) == 0)
            torn = name;
    ASSERT_FALSE(torn.empty());
    std::ofstream(blockFolder / torn, std::ios::binary | std::ios::app).write("\x3f\xff\x80\x00", 4);
    std::set<std::string> cut = cutByKill;
    cut.insert(torn);

    CStartAfterKill start(work);
    CVgfDocument& doc = start.doc;
    const CAnsweringUi& ui = start.ui;
    ASSERT_TRUE(doc.IsCrashed());
    const CrashRecoveryReport& report = doc.GetCrashRecoveryReport();
    EXPECT_FALSE(report.asked) << "asked only by the recover-or-reset step";
    EXPECT_TRUE(report.missing.empty()) << report.missing.front();
    std::set<std::string> reported;
    for (const wxString& name : report.partial)
        reported.insert(name.utf8_string());
    std::set<std::string> expected;
    for (const std::string& name : cut)
        expected.insert("cur_file/blk0/" + name);
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(report.partial.size(), cut.size()) << "each file is reported once";
    ASSERT_FALSE(ui.messages.empty());
    for (const std::string& name : cut)
        EXPECT_TRUE(ui.messages.back().Contains(name)) << name;
    EXPECT_TRUE(fs::exists(work / "crash_info.txt"));

    ASSERT_EQ(doc.RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
    bool mismatch = true;
    ASSERT_EQ(doc.LoadFile(doc.GetCrashDataPath(), &mismatch, true, false), 0) << doc.GetLastFileError();
    EXPECT_FALSE(mismatch);

    auto& blocks = doc.GetDataModule().GetBlockList();
    ASSERT_EQ(blocks.size(), 1u);
    ExpectBlockHoldsBufferFiles(blocks.front(), onDisk);
}

// A run that recorded, stopped and was killed during its next recording: every
// answer to "Try to recover Data?" keeps both recordings in the crash data file,
// nothing is reported missing (the acquisition settings the stop left in the
// buffer folder are packed, in place of the older ones), the buffer folder is not
// moved aside, and "Recover Data" opens both blocks with every sample on disk.
TEST(CrashRecordingTest, EveryAnswerKeepsTheKilledRunWithNothingMissing)
{
    CTempDir dir;
    const fs::path killed = dir.Path() / "killed" / "work";
    ASSERT_NO_FATAL_FAILURE(RecordAndKill(killed, true));
    const fs::path acquisition = killed / "cur_file" / "acq_setting.txt";
    ASSERT_TRUE(fs::exists(acquisition)) << "the stop leaves the acquisition settings in the buffer folder";
    const std::string acquisitionBytes = ReadFileBytes(acquisition);
    const auto first = ReadBufferFolder(killed / "cur_file" / "blk0");
    const auto second = ReadBufferFolder(killed / "cur_file" / "blk1");
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 3u);

    int n = 0;
    for (const ERecoverAnswer answer : {ERecoverAnswer::Yes, ERecoverAnswer::No, ERecoverAnswer::Cancel})
    {
        SCOPED_TRACE(static_cast<int>(answer));
        // Each answer starts from the same killed run.
        const fs::path work = dir.Path() / ("answer" + std::to_string(n++)) / "work";
        fs::create_directories(work.parent_path());
        fs::copy(killed, work, fs::copy_options::recursive);
        CScopedEnv folder("VGF_WORKING_FOLDER", work.string());
        CAnsweringUi ui;
        ui.answer = answer;
        ui.action = 0;
        CVgfDocument doc;
        doc.SetUi(&ui);
        doc.Initialize();
        ASSERT_TRUE(doc.IsCrashed());
        const CrashRecoveryReport& report = doc.GetCrashRecoveryReport();
        EXPECT_TRUE(report.missing.empty()) << report.missing.front();
        EXPECT_TRUE(report.kept_folder.empty());
        EXPECT_FALSE(fs::exists(work / "crash_cur_file"));
        const std::vector<fs::path> files = CrashDataFiles(work);
        ASSERT_EQ(files.size(), 1u);
        const fs::path packed = files.front();
        ASSERT_EQ(doc.GetCrashDataPath(), wxString::FromUTF8(packed.string()));
        EXPECT_EQ(ArchiveMember(packed, "acq_setting.txt"), acquisitionBytes);

        ASSERT_EQ(doc.RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
        EXPECT_EQ(report.answer, answer);
        ASSERT_EQ(doc.LoadFile(doc.GetCrashDataPath(), nullptr, true, false), 0) << doc.GetLastFileError();
        auto& blocks = doc.GetDataModule().GetBlockList();
        ASSERT_EQ(blocks.size(), 2u);
        ExpectBlockHoldsBufferFiles(blocks.front(), first);
        ExpectBlockHoldsBufferFiles(blocks.back(), second);
    }
}

// A run that went on across block seams and was killed: each block has its own
// buffer folder, the blocks that filled hold exactly the samples a block holds,
// and the recovered file opens with every block, each with every sample its
// buffer files hold.
TEST(CrashRecordingTest, AKilledRunAcrossBlockSeamsIsRecoveredWithEveryBlock)
{
    constexpr size_t LIMIT = 4000; // nine recorded seconds fill two blocks
    CTempDir dir;
    const fs::path work = dir.Path() / "work";
    ASSERT_NO_FATAL_FAILURE(RecordAndKill(work, false, static_cast<int>(LIMIT)));
    std::vector<std::map<std::string, std::vector<double>>> onDisk;
    for (int k = 0; fs::is_directory(work / "cur_file" / ("blk" + std::to_string(k))); ++k)
        onDisk.push_back(ReadBufferFolder(work / "cur_file" / ("blk" + std::to_string(k))));
    ASSERT_GE(onDisk.size(), 3u);
    for (size_t k = 0; k < 2; ++k)
    {
        ASSERT_EQ(onDisk[k].size(), 3u) << k;
        for (const auto& [name, values] : onDisk[k])
            EXPECT_EQ(values.size(), LIMIT) << "blk" << k << "/" << name;
    }

    CStartAfterKill start(work);
    CVgfDocument& doc = start.doc;
    ASSERT_TRUE(doc.IsCrashed());
    EXPECT_TRUE(doc.GetCrashRecoveryReport().missing.empty()) << doc.GetCrashRecoveryReport().missing.front();
    ASSERT_EQ(doc.RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
    ASSERT_EQ(doc.LoadFile(doc.GetCrashDataPath(), nullptr, true, false), 0) << doc.GetLastFileError();
    const auto& blocks = doc.GetDataModule().GetBlockList();
    ASSERT_EQ(blocks.size(), onDisk.size());
    size_t k = 0;
    for (const COnlineBlock& block : blocks)
    {
        SCOPED_TRACE(testing::Message() << "block " << k);
        ExpectBlockHoldsBufferFiles(block, onDisk[k++]);
    }
}

// The road of a user after a crash: the next start recovers the killed recording
// A, the user saves it (Ctrl+S asks where), starts a new document, records B and
// the program is killed again. The start after that packs B into a crash data
// file of its own: A's stays as it was, and A (its crash data file and the file
// the user saved) and B each open with every sample their buffer files held.
TEST(CrashRecordingTest, ARecordingAfterARecoveryIsKeptBesideTheRecoveredOne)
{
    CTempDir dir;
    const fs::path work = dir.Path() / "work";
    ASSERT_NO_FATAL_FAILURE(RecordAndKill(work, false));
    const auto first = ReadBufferFolder(work / "cur_file" / "blk0");
    ASSERT_EQ(first.size(), 3u);

    // B records, stops and records again (two blocks): the simulated recorder
    // samples the same signal each run, and B must not pass for A.
    const fs::path saved = dir.Path() / "saved A.kymdata";
    ASSERT_NO_FATAL_FAILURE(RecordAndKill(work, true, 0, {}, saved));
    std::vector<std::map<std::string, std::vector<double>>> second;
    for (const char* block : {"blk0", "blk1"})
    {
        second.push_back(ReadBufferFolder(work / "cur_file" / block));
        ASSERT_EQ(second.back().size(), 3u) << block;
    }
    const std::vector<fs::path> before = CrashDataFiles(work);
    ASSERT_EQ(before.size(), 1u) << "the recovery of A";
    const fs::path recoveredA = before.front();
    const std::string bytesA = ReadFileBytes(recoveredA);

    CStartAfterKill start(work);
    ASSERT_TRUE(start.doc.IsCrashed());
    const std::vector<fs::path> after = CrashDataFiles(work);
    ASSERT_EQ(after.size(), 2u);
    const fs::path recoveredB = start.doc.GetCrashDataPath().utf8_string();
    EXPECT_NE(recoveredB, recoveredA);
    EXPECT_EQ(ReadFileBytes(recoveredA), bytesA) << "the recovery of B wrote over that of A";

    const struct
    {
        const char* name;
        fs::path file;
        std::vector<std::map<std::string, std::vector<double>>> blocks;
    } opened[] = {{"A as recovered", recoveredA, {first}}, {"A as the user saved it", saved, {first}},
                  {"B as recovered", recoveredB, second}};
    for (const auto& o : opened)
    {
        SCOPED_TRACE(o.name);
        CScopedEnv reading("VGF_WORKING_FOLDER", (dir.Path() / "reader").string());
        CVgfDocument reader;
        reader.Initialize();
        ASSERT_EQ(reader.LoadFile(wxString::FromUTF8(o.file.string()), nullptr, true, false), 0)
            << reader.GetLastFileError();
        auto& blocks = reader.GetDataModule().GetBlockList();
        ASSERT_EQ(blocks.size(), o.blocks.size());
        size_t k = 0;
        for (const COnlineBlock& block : blocks)
            ExpectBlockHoldsBufferFiles(block, o.blocks[k++]);
    }
}

namespace
{
// Every file below a folder: its path relative to the folder and its bytes.
std::map<std::string, std::string> FolderBytes(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
        {
            std::ifstream in(entry.path(), std::ios::binary);
            files[fs::relative(entry.path(), folder).generic_string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    return files;
}

// What the child wrote: the recorder's samples of each channel as the block holds them.
std::vector<std::vector<float>> ReadSampled(const fs::path& path)
{
    std::vector<std::vector<float>> channels;
    std::ifstream in(path, std::ios::binary);
    uint64_t count = 0;
    while (in.read(reinterpret_cast<char*>(&count), sizeof count))
    {
        std::vector<float> values(count);
        in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * sizeof(float)));
        channels.push_back(std::move(values));
    }
    return channels;
}
} // namespace

// A recording whose disk filled, killed (SIGKILL) while it went on in memory. The
// next start finds the disk still full: it says so with the sizes, keeps the
// buffer files, byte for byte, where the next start finds them ("crash_cur_file"),
// and offers no empty recovery. Then either the user packs them into another
// folder at that start, or the disk grows and the start after it packs them
// (not the empty buffer folder of the start before). "Recover Data" opens every
// sample the buffer files hold, each the one the simulated recorder sampled. On a
// disk that really fills (a tmpfs; where none can be mounted, the file-size limit
// of the processes stands for it).
TEST(CrashRecordingTest, ACrashAfterTheDiskFilledIsRecoveredWithEverySampleItsBufferFilesHold)
{
    constexpr uint64_t DISK = 2 << 20;
    for (const bool elsewhere : {true, false})
    {
        SCOPED_TRACE(elsewhere ? "packed into another folder" : "packed once the disk has grown");
        CTempDir dir;
        CSmallDisk disk(DISK);
        ASSERT_TRUE(disk.Ready());
        const fs::path work = fs::path(disk.Str()) / "work";
        const fs::path sampledFile = dir.Path() / "sampled.bin";
        ASSERT_NO_FATAL_FAILURE(RecordAndKill(work, false, 0, sampledFile));
        disk.Lift();
        const std::vector<std::vector<float>> sampled = ReadSampled(sampledFile);
        ASSERT_EQ(sampled.size(), 3u);
        if (disk.IsMounted())
            EXPECT_LT(disk.Free(), uint64_t{64} << 10) << "the disk is full";
        const auto onDisk = ReadBufferFolder(work / "cur_file" / "blk0");
        ASSERT_EQ(onDisk.size(), 3u);
        size_t held = 0;
        for (const auto& [name, values] : onDisk)
            held = std::max(held, values.size());
        ASSERT_GT(held, 10000u);
        ASSERT_GT(sampled[0].size(), held) << "the recording went on in memory after the disk filled";
        const auto killed = FolderBytes(work / "cur_file");

        // The next start on the full disk (the file-size limit keeps this process
        // from writing a crash data file where it stands for the disk).
        if (!disk.IsMounted())
            disk.LimitAgain(64 << 10);
        {
            CStartAfterKill start(work);
            ASSERT_TRUE(start.doc.IsCrashed());
            const CrashRecoveryReport& report = start.doc.GetCrashRecoveryReport();
            EXPECT_TRUE(start.doc.GetCrashDataPath().empty());
            const fs::path kept = work / "crash_cur_file";
            EXPECT_EQ(report.kept_folder, wxString::FromUTF8(kept.string()));
            ASSERT_EQ(start.ui.asked_elsewhere.size(), 1u);
            const wxString said = start.ui.asked_elsewhere[0];
            if (disk.IsMounted())
            {
                EXPECT_TRUE(said.Contains("the disk of " + work.string() + " is full (the crash data file needs "))
                    << said;
                EXPECT_TRUE(said.Contains(" were free)")) << said;
            }
            EXPECT_TRUE(said.Contains(kept.string() + " and offered again at the next start")) << said;
            EXPECT_EQ(FolderBytes(kept), killed) << "kept byte for byte";
            EXPECT_EQ(start.doc.RunCrashRecoveryChoice(), CrashChoiceResult::Continue);
            EXPECT_EQ(start.ui.asked_recover, 0) << "nothing empty is offered";
        }
        ASSERT_TRUE(fs::exists(work / "crash_cur_file"));

        if (elsewhere)
            fs::create_directories(dir.Path() / "elsewhere");
        else
            ASSERT_TRUE(disk.Grow(DISK * 4));
        CStartAfterKill next(work, [&](CAnsweringUi& ui) {
            if (elsewhere)
                ui.elsewhere = wxString::FromUTF8((dir.Path() / "elsewhere").string());
        });
        ASSERT_TRUE(next.doc.IsCrashed());
        const std::vector<fs::path> files = CrashDataFiles(elsewhere ? dir.Path() / "elsewhere" : work);
        ASSERT_EQ(files.size(), 1u);
        const fs::path packed = files.front();
        ASSERT_EQ(next.doc.GetCrashDataPath(), wxString::FromUTF8(packed.string()));
        EXPECT_FALSE(fs::exists(work / "crash_cur_file")) << "packed, not kept any longer";
        EXPECT_EQ(next.doc.GetCrashRecoveryReport().packed_from, wxString::FromUTF8((work / "crash_cur_file").string()));
        ASSERT_EQ(next.doc.RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
        EXPECT_EQ(next.ui.asked_recover, 1);
        ASSERT_EQ(next.doc.LoadFile(next.doc.GetCrashDataPath(), nullptr, true, false), 0) << next.doc.GetLastFileError();
        const auto& blocks = next.doc.GetDataModule().GetBlockList();
        ASSERT_EQ(blocks.size(), 1u);
        ExpectBlockHoldsBufferFiles(blocks.front(), onDisk);
        // The document as it recorded: its channels and rate, not those the settings
        // stored before the recording began.
        const CAcquisitionSettings& settings = next.doc.GetDataModule().GetAcquisitionSettings();
        EXPECT_EQ(settings.m_speed, 1000.0f);
        EXPECT_EQ(settings.m_analog_used, 1u);
        EXPECT_EQ(settings.m_dac_used, 1u);
        EXPECT_EQ(settings.m_din_used, 1u);
        for (const auto& [number, index] : {std::pair{ANALOG, 0}, std::pair{OUTPUT, 1}, std::pair{DIGITAL, 2}})
        {
            SCOPED_TRACE(number);
            const std::string name = CDataChannel::BufferFileName(number).utf8_string();
            ASSERT_TRUE(onDisk.count(name));
            const size_t n = onDisk.at(name).size();
            const std::vector<float> recovered = BlockSamples(blocks.front(), number);
            ASSERT_GE(recovered.size(), n);
            ExpectSameSamples(std::vector<float>(recovered.begin(), recovered.begin() + static_cast<std::ptrdiff_t>(n)),
                              std::vector<float>(sampled[index].begin(), sampled[index].begin() + static_cast<std::ptrdiff_t>(n)),
                              "as the recorder sampled them");
        }
    }
}

// What the user did with a stopped recording before the run ended uncleanly is
// recovered with its samples: the sweep group the scope run made, a group the
// user made, a view the user added and a mark placed on the stored recording.
TEST(CrashRecordingTest, GroupsViewsAndMarksMadeAfterTheRecordingAreRecovered)
{
    CTempDir dir;
    const fs::path work = dir.Path() / "work";
    CScopedEnv folder("VGF_WORKING_FOLDER", work.string());
    CScopedSimulatedUsb usb("kym366:serial=2021D77E2EC2F5,clock=manual");
    ASSERT_EQ(usb.Recorders().size(), 1u);
    // The run that ends uncleanly: never shut down, its log still reads "running".
    auto interrupted = std::make_unique<CVgfDocument>();
    interrupted->Initialize();
    wxArrayString lines;
    ASSERT_EQ(interrupted->FindHardware(lines, 1), 1);
    CDataModule& module = interrupted->GetDataModule();
    SelectThreeChannels(module.GetAcquisitionSettings(), 1000.0);
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();
    settings.m_acquisition_mode = CDataModule::MODE_SCOPE_MULTIPLE;
    settings.m_start_mode = START_MODE_AT_ONCE;
    settings.m_stop_time = 1.0f;
    settings.m_num_sweeps = 1;
    // What the application does when a sweep is complete: here it ends the run.
    bool stopped = false;
    module.Bind(wxEVT_PART_ACQUIRED, [&](wxCommandEvent&) {
        int parts = 0;
        module.OnPartMultipleSweepAcquired(parts);
    });
    module.Bind(wxEVT_RECORDING_STOPPED, [&](wxCommandEvent&) { stopped = true; });
    ASSERT_EQ(interrupted->Start(RECORD_TO_FILE, wxString()), 0);
    usb.Recorders().front()->AdvanceClock(2 * 1000 * 1000);
    ASSERT_TRUE(WaitFor([&] {
        wxTheApp->ProcessPendingEvents();
        return stopped;
    }));
    ASSERT_EQ(module.GetBlockList().size(), 1u);

    std::vector<CSweepGroup> groups;
    interrupted->GetSweepGroups(groups);
    ASSERT_EQ(groups.size(), 1u) << "the scope run makes its group";
    CSweepGroup kept(wxT("Kept"));
    kept.AddSweep(0);
    groups.push_back(kept);
    interrupted->SetSweepGroups(groups);
    ASSERT_EQ(interrupted->CreateNewView(), 0);
    const wxString view = interrupted->GetViews().back().m_name;
    interrupted->SetDisplayStartTime(0.0);
    ASSERT_EQ(interrupted->SetDisplayTime(2.0), 0);
    // A channel's title as the chart's menu changes it.
    ASSERT_FALSE(module.GetDisplayChannels().empty());
    module.GetDisplayChannels().front().SetTitle(wxT("Left ventricle"));
    module.NoteDocumentChange();
    DisplayState().m_cursor1 = 700;
    ASSERT_EQ(interrupted->AddOfflineMark(wxT("after the stop"), -1), 0);
    const int32_t marked = module.GetBlockList().front().GetMarks().front().GetDatapointIndex();

    CAnsweringUi ui;
    CVgfDocument next;
    next.SetUi(&ui);
    next.Initialize();
    ASSERT_TRUE(next.IsCrashed());
    interrupted.reset();
    ASSERT_EQ(next.RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
    ASSERT_EQ(next.LoadFile(next.GetCrashDataPath(), nullptr, true, false), 0) << next.GetLastFileError();

    std::vector<CSweepGroup> recovered;
    next.GetSweepGroups(recovered);
    ASSERT_EQ(recovered.size(), 2u);
    EXPECT_EQ(recovered[0].GetGroupName(), groups[0].GetGroupName());
    EXPECT_EQ(recovered[0].GetSweeps(), std::set<int32_t>{0});
    EXPECT_EQ(recovered[1].GetGroupName(), "Kept");
    EXPECT_EQ(recovered[1].GetSweeps(), std::set<int32_t>{0});
    ASSERT_FALSE(next.GetDataModule().GetDisplayChannels().empty());
    EXPECT_EQ(next.GetDataModule().GetDisplayChannels().front().GetTitle(), "Left ventricle");
    ASSERT_EQ(next.GetViews().size(), 2u);
    EXPECT_EQ(next.GetViews().back().m_name, view);
    auto& blocks = next.GetDataModule().GetBlockList();
    ASSERT_EQ(blocks.size(), 1u);
    ASSERT_EQ(blocks.front().GetMarks().size(), 1u);
    EXPECT_EQ(blocks.front().GetMarks().front().GetMarkValue(), "after the stop");
    EXPECT_EQ(blocks.front().GetMarks().front().GetDatapointIndex(), marked);
}

// A block folder the document cannot hold (no settings) does not spoil the
// others: they are packed under consecutive numbers and open, and the whole
// buffer folder is kept aside so that the unusable files are not lost either;
// what was packed is not offered again at the next start.
TEST(CrashRecordingTest, UnusableBlockIsKeptAsideAndTheOthersOpen)
{
    CTempDir dir;
    const fs::path work = dir.Path() / "work";
    const fs::path buffer = work / "cur_file";
    fs::create_directories(buffer / "blk0");
    fs::create_directories(buffer / "blk2");
    std::ofstream(work / "kymra.log") << "2\n";
    std::ofstream(buffer / "blk0" / "CH000.dat", std::ios::binary) << std::string(HEADER + 20, '\0');

    CAcquisitionSettings settings;
    settings.SetSpeed(1000.0);
    settings.m_ain_settings.resize(1);
    settings.SetChannelOption(0, 1);
    settings.UpdateChannelMasks(false);
    {
        wxFFileOutputStream out(wxString::FromUTF8((buffer / "blk2" / "blk_setting.txt").string()));
        ASSERT_EQ(settings.WriteSettings(out, -1.0, 0, 0), 0);
    }
    std::vector<double> values;
    {
        std::string bytes(HEADER, '\0');
        bytes[0] = 1;
        for (int i = 0; i < 50; ++i)
        {
            values.push_back(i * 3.0 - 20.0);
            const auto sample = DoubleToExtended80(values.back());
            bytes.append(reinterpret_cast<const char*>(sample.data()), sample.size());
        }
        std::ofstream(buffer / "blk2" / "CH000.dat", std::ios::binary) << bytes;
    }

    CScopedEnv folder("VGF_WORKING_FOLDER", work.string());
    CAnsweringUi ui;
    CVgfDocument doc;
    doc.SetUi(&ui);
    doc.Initialize();
    const CrashRecoveryReport& report = doc.GetCrashRecoveryReport();
    ASSERT_EQ(report.missing.size(), 1u);
    EXPECT_EQ(report.missing.front(), "cur_file/blk0/CH000.dat");
    EXPECT_EQ(report.files_added, 2);
    // Kept aside in a folder of this recovery's own, in the working folder.
    const fs::path aside = report.kept_folder.utf8_string();
    EXPECT_EQ(aside.parent_path(), work);
    EXPECT_EQ(aside.filename().string().rfind("crash_kept_files_", 0), 0u) << aside;
    EXPECT_TRUE(fs::exists(aside / "blk0" / "CH000.dat"));
    EXPECT_FALSE(fs::exists(work / "crash_cur_file"));

    ASSERT_EQ(doc.RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
    ASSERT_EQ(doc.LoadFile(doc.GetCrashDataPath(), nullptr, true, false), 0) << doc.GetLastFileError();
    auto& blocks = doc.GetDataModule().GetBlockList();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks.front().GetPointCount(), 50);
    ASSERT_EQ(blocks.front().GetChannels().size(), 1u);
    const CDataChannel* channel = blocks.front().GetChannels().front();
    EXPECT_EQ(CDataChannel::BufferFileName(channel->GetChannelIndex()), "CH000.dat");
    ASSERT_EQ(channel->GetSampleCount(), 50);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(channel->GetSample(i), static_cast<float>(values[i] * channel->GetSlope() + channel->GetOffset()));

    doc.Shutdown();
    CVgfDocument next;
    next.SetUi(&ui);
    next.Initialize();
    EXPECT_FALSE(next.IsCrashed()) << "packed once, not offered again";
    EXPECT_TRUE(fs::exists(aside / "blk0" / "CH000.dat"));

    // A later crash with a block of its own that cannot be packed keeps that one
    // beside the first, which stays as it was.
    const fs::path first_crash_file = doc.GetCrashDataPath().utf8_string();
    const std::string first_crash_bytes = ReadFileBytes(first_crash_file);
    next.Shutdown();
    std::ofstream(work / "kymra.log") << "2\n";
    fs::create_directories(buffer / "blk0");
    std::ofstream(buffer / "blk0" / "CH003.dat", std::ios::binary) << std::string(HEADER + 30, '\0');
    CVgfDocument later;
    later.SetUi(&ui);
    later.Initialize();
    ASSERT_TRUE(later.IsCrashed());
    const fs::path second_aside = later.GetCrashRecoveryReport().kept_folder.utf8_string();
    EXPECT_NE(second_aside, aside);
    EXPECT_TRUE(fs::exists(second_aside / "blk0" / "CH003.dat"));
    EXPECT_TRUE(fs::exists(aside / "blk0" / "CH000.dat")) << "an earlier recovery's files were removed";
    EXPECT_NE(later.GetCrashDataPath().utf8_string(), first_crash_file.string());
    EXPECT_EQ(ReadFileBytes(first_crash_file), first_crash_bytes);
}

namespace
{
// A data file of one block of three channels (each its own counts) saved by a
// document of its own working folder; the counts come back.
std::vector<std::vector<double>> MakeDataFile(const fs::path& work, const fs::path& file, int seed)
{
    constexpr int CHANNELS = 3, SAMPLES = 20000;
    std::vector<std::vector<double>> values(CHANNELS);
    CScopedEnv folder("VGF_WORKING_FOLDER", work.string());
    CVgfDocument maker;
    maker.Initialize();
    CDataModule& module = maker.GetDataModule();
    const fs::path recorded = work / "recorded" / "blk0";
    fs::create_directories(recorded);
    for (int c = 0; c < CHANNELS; ++c)
    {
        std::string bytes(HEADER, '\0');
        bytes[0] = 1;
        for (int i = 0; i < SAMPLES; ++i)
        {
            values[c].push_back(static_cast<double>((i * 7919 + c * 104729 + seed) % 65536) - 32768.0);
            const auto sample = DoubleToExtended80(values[c].back());
            bytes.append(reinterpret_cast<const char*>(sample.data()), sample.size());
        }
        std::ofstream(recorded / CDataChannel::BufferFileName(c).utf8_string(), std::ios::binary) << bytes;
    }
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();
    settings.m_ain_settings.assign(CHANNELS, CChannelUnitsSettings());
    for (CChannelUnitsSettings& units : settings.m_ain_settings)
        units.SetModeIndex(0);
    settings.m_dac_settings.clear();
    settings.m_din_settings.clear();
    settings.m_analog_used = (uint64_t{1} << CHANNELS) - 1;
    settings.m_dac_used = 0;
    settings.m_din_used = 0;
    settings.SetSpeed(1000.0);
    settings.SetPointCount(SAMPLES);
    module.GetBlockList().clear();
    CBlock& block = module.GetBlockList().emplace_back();
    block.GetAcquisitionSettings() = settings;
    block.CreateChannels();
    block.SetWorkingFolder(wxString::FromUTF8(recorded.string()));
    EXPECT_EQ(maker.SaveFile(wxString::FromUTF8(file.string()), false, true), 0) << maker.GetLastFileError();
    return values;
}
} // namespace

// A run that had opened a data file and ended uncleanly: the open left the
// block's channel files in that file (none in the buffer folder), and the
// recovery copies them from there, so that the crash data file holds every
// sample (and any zip reader accepts it). When the data file no longer holds
// them as they were (replaced since), they are named as missing and the buffer
// folder is kept aside.
TEST(CrashRecordingTest, AnOpenedFileIsRecoveredWithTheChannelFilesItHolds)
{
    CTempDir dir;
    const fs::path file = dir.Path() / "opened.kymdata";
    const std::vector<std::vector<double>> values = MakeDataFile(dir.Path() / "maker", file, 0);
    for (const bool replaced : {false, true})
    {
        SCOPED_TRACE(replaced ? "replaced since" : "as opened");
        const fs::path work = dir.Path() / (replaced ? "replaced" : "work");
        CScopedEnv folder("VGF_WORKING_FOLDER", work.string());
        // The run that opened the file; it is not shut down (its log still reads
        // "running") until the next run has recovered.
        auto interrupted = std::make_unique<CVgfDocument>();
        interrupted->Initialize();
        ASSERT_EQ(interrupted->LoadFile(wxString::FromUTF8(file.string()), nullptr, true, false), 0)
            << interrupted->GetLastFileError();
        ASSERT_EQ(interrupted->GetDataModule().GetBlockList().size(), 1u);
        EXPECT_FALSE(fs::exists(work / "cur_file" / "blk0" / "CH000.dat")) << "the open writes no channel file";
        if (replaced)
        {
            const fs::path other = dir.Path() / "other.kymdata";
            MakeDataFile(dir.Path() / "other", other, 17);
            fs::rename(other, file);
        }

        CAnsweringUi ui;
        CVgfDocument next;
        next.SetUi(&ui);
        next.Initialize();
        ASSERT_TRUE(next.IsCrashed());
        const CrashRecoveryReport& report = next.GetCrashRecoveryReport();
        const std::vector<fs::path> files = CrashDataFiles(work);
        ASSERT_EQ(files.size(), 1u);
        const fs::path packed = files.front();
        ASSERT_EQ(next.GetCrashDataPath(), wxString::FromUTF8(packed.string()));
        if (replaced)
        {
            const std::vector<wxString> expected = {"cur_file/blk0/CH000.dat", "cur_file/blk0/CH001.dat",
                                                    "cur_file/blk0/CH002.dat"};
            EXPECT_EQ(report.missing, expected);
            EXPECT_TRUE(fs::exists(fs::path(report.kept_folder.utf8_string()) / "blk0" / "blk_setting.txt"));
            ASSERT_FALSE(ui.messages.empty());
            EXPECT_TRUE(ui.messages.front().Contains("CH001.dat")) << ui.messages.front();
            interrupted.reset();
            continue;
        }
        EXPECT_TRUE(report.missing.empty()) << report.missing.front();
        EXPECT_TRUE(report.kept_folder.empty());
        std::string said;
        EXPECT_TRUE(independent_zip::TestWithUnzip(packed, said)) << said;
        interrupted.reset();

        ASSERT_EQ(next.RunCrashRecoveryChoice(), CrashChoiceResult::OpenCrashData);
        ASSERT_EQ(next.LoadFile(next.GetCrashDataPath(), nullptr, true, false), 0) << next.GetLastFileError();
        auto& blocks = next.GetDataModule().GetBlockList();
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks.front().GetPointCount(), static_cast<int32_t>(values[0].size()));
        ASSERT_EQ(blocks.front().GetChannels().size(), values.size());
        for (const CDataChannel* channel : blocks.front().GetChannels())
        {
            const std::vector<double>& raw = values[static_cast<size_t>(channel->GetChannelIndex())];
            ASSERT_EQ(channel->GetSampleCount(), static_cast<int>(raw.size()));
            int wrong = 0;
            for (size_t i = 0; i < raw.size(); ++i)
                wrong += channel->GetSample(static_cast<int>(i)) ==
                                 static_cast<float>(raw[i] * channel->GetSlope() + channel->GetOffset())
                             ? 0
                             : 1;
            EXPECT_EQ(wrong, 0) << channel->GetChannelIndex();
        }
    }
}

}  // namespace CrashRecordingTestFile
