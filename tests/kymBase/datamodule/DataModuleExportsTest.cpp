// The data module's exports of a stretch of the recording across blocks, and its
// EDF import. Files are read back plainly (text) or with libbiosig (EDF); the EDF
// input is written through EDFlib here.
#include "datamodule/DataModule.h"

#include "support/IndependentReaders.h"
#include "support/IndependentSignals.h"
#include "support/SmallDisk.h"
#include "support/TempDir.h"

#include <edflib.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <iterator>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace DataModuleExportsTestFile
{

namespace
{
std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names of the files in the folder and below it, sorted.
std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

size_t Lines(const std::string& s) { return static_cast<size_t>(std::count(s.begin(), s.end(), '\n')); }

// A data module with `count` blocks of 10 s at 100 Hz (or blocks of the sizes
// given at the rate given); block b's channel 0 holds 1000 b + i at sample i. One
// display channel shows channel 0.
struct ExportFixture
{
    CTempDir dir;
    CDataModule module;
    std::unique_ptr<CDisplayChannel> display;
    std::vector<CDisplayChannel*> channels;

    explicit ExportFixture(int count) : ExportFixture(std::vector<int>(static_cast<size_t>(count), 1000), 100.0) {}
    ExportFixture(const std::vector<int>& sizes, double rate)
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.GetAcquisitionSettings().m_ain_settings.assign(1, CChannelUnitsSettings());
        module.GetAcquisitionSettings().m_ain_settings[0].SetTitle("Force");
        for (int b = 0; b < static_cast<int>(sizes.size()); ++b)
        {
            const int n = sizes[static_cast<size_t>(b)];
            COnlineBlock& block = module.GetBlockList().emplace_back();
            CAcquisitionSettings s = module.GetAcquisitionSettings();
            s.m_analog_used = 1;
            s.SetSpeed(rate);
            s.SetPointCount(n);
            s.SetStartTime(wxDateTime(1, wxDateTime::Jan, 2024, 10, static_cast<wxDateTime::wxDateTime_t>(b), 0));
            block.GetAcquisitionSettings() = s;
            block.SetBlockNumber(b);
            block.CreateChannels();
            CSampleStore& samples = block.FindDataChannel(0)->GetSamplesForWriting();
            for (int i = 0; i < n; ++i)
                samples.push_back(static_cast<float>(1000 * b + i));
        }
        module.GetAcquisitionSettings().SetSpeed(rate);
        module.UpdateTimeAxis();
        display = std::make_unique<CDisplayChannel>(0, 0, &module.GetAcquisitionSettings().m_ain_settings[0]);
        channels.push_back(display.get());
    }
    wxString Path(const std::string& name) const { return wxString::FromUTF8((dir.Path() / name).string()); }
};
} // namespace

TEST(DataModuleExportsTest, TextFilesPerBlockFollowTheRange)
{
    struct Case
    {
        const char* what;
        double start, duration;
        bool separate;
        int blocks;
        // Expected files and their row counts (a title line each).
        std::vector<std::pair<std::string, size_t>> files;
    };
    const std::vector<Case> cases = {
        // From the middle of block 2 to the middle of block 4 (of 4).
        {"middle of 2 to middle of 4", 15.0, 20.0, true, 3, {{"run1.txt", 501}, {"run2.txt", 1001}, {"run3.txt", 501}}},
        // Inside one block: one file under the chosen name, without a number.
        {"inside one block", 12.0, 3.0, true, 1, {{"run.txt", 301}}},
        // Everything into one file: one title line per block.
        {"one file", 0.0, -1.0, false, 4, {{"run.txt", 4004}}},
        // Duration below 0 means all of it, whatever the start.
        {"all from 3", 3.0, -1.0, true, 4, {{"run1.txt", 1001}, {"run4.txt", 1001}}},
    };
    for (const Case& c : cases)
    {
        ExportFixture f(4);
        ExportParameters options;
        options.separate_files = c.separate;
        int count = 0;
        double start = c.start, duration = c.duration;
        EXPECT_EQ(f.module.Export(f.Path("run.txt"), count, f.channels, start, duration, options), 0) << c.what;
        EXPECT_EQ(count, c.blocks) << c.what;
        for (const auto& [name, lines] : c.files)
            EXPECT_EQ(Lines(ReadAll(f.dir.Path() / name)), lines) << c.what << " " << name;
    }
    // The first row of block 2 from 5 s on is its sample 500: 1000 + 500.
    ExportFixture f(4);
    ExportParameters options;
    options.separate_files = true;
    int count = 0;
    double start = 15.0, duration = 20.0;
    ASSERT_EQ(f.module.Export(f.Path("run.txt"), count, f.channels, start, duration, options), 0);
    EXPECT_EQ(ReadAll(f.dir.Path() / "run1.txt").substr(0, 21), "Time\tForce\r\n5\t1500\r\n5");
}

// Blocks whose durations do not add up exactly in binary (7001 and 8245 samples at
// 250 Hz, as a recording of the demonstration file gives): the time left for the
// second block falls a rounding error short of it, and each export still writes
// every block to its last sample, as the EDF export does. The text files are
// counted line by line; the MAT-file is read by SciPy.
TEST(DataModuleExportsTest, EveryBlockExportsToItsLastSample)
{
    const std::vector<int> sizes = {7001, 8245};
    constexpr double RATE = 250.0;
    struct Case
    {
        const char* what;
        double start, duration;
    };
    // The whole recording, and from 10 s to its end as a range.
    const Case cases[] = {{"whole", 0.0, -1.0}, {"to the end", 10.0, (7001.0 + 8245.0) / RATE - 10.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExportFixture f(sizes, RATE);
        ExportParameters options;
        options.separate_files = true;
        for (const char* name : {"run.txt", "run.dat"})
        {
            int count = 0;
            double start = c.start, duration = c.duration;
            ASSERT_EQ(f.module.Export(f.Path(name), count, f.channels, start, duration, options), 0) << name;
            ASSERT_EQ(count, 2) << name;
        }
        const std::string second = ReadAll(f.dir.Path() / "run2.txt");
        EXPECT_EQ(Lines(second), 8245u + 1u) << "a title line and a row per sample";
        EXPECT_TRUE(second.ends_with("\r\n32.976\t9244\r\n")) << second.substr(second.size() - 40);
        EXPECT_EQ(Lines(ReadAll(f.dir.Path() / "run1.txt")), 7001u - (c.start > 0.0 ? 2500u : 0u) + 1u);
        const std::string dadisp = ReadAll(f.dir.Path() / "run2.dat");
        EXPECT_NE(dadisp.find("NUM_SAMPS \t 8245 \n"), std::string::npos);
        EXPECT_TRUE(dadisp.ends_with("\n32.976\t9244\n"));

        int count = 0;
        double start = c.start, duration = c.duration;
        ASSERT_EQ(f.module.Export(f.Path("run.mat"), count, f.channels, start, duration, options), 0);
        std::string error;
        const auto read = independent_signals::RunPython(
            "import scipy.io\n"
            "d = scipy.io.loadmat(args[0])\n"
            "save(0, [d['b1'].shape[0], d['b2'].shape[0], d['b2'].shape[1]])\n"
            "save(1, d['b2'][-1])\n",
            {}, {(f.dir.Path() / "run.mat").string()}, 2, f.dir.Path() / "python", error);
        ASSERT_EQ(read.size(), 2u) << error;
        EXPECT_EQ(read[0], (std::vector<double>{c.start > 0.0 ? 4501.0 : 7001.0, 8245.0, 2.0}));
        EXPECT_EQ(read[1], (std::vector<double>{8244.0 / RATE, 9244.0}));
    }
}

TEST(DataModuleExportsTest, FormatsAndFailures)
{
    // The files found in the folder afterwards are the ones the export reports, in
    // the order written.
    struct Case
    {
        const char* what;
        std::string name;
        int blocks;
        bool separate;
        int expected;
        std::vector<std::string> files;
    };
    const std::vector<Case> cases = {
        {"an extension no writer knows", "x.csv", 2, false, 0, {}},
        {"a MAT-file that cannot be created", "no/x.mat", 2, false, 15, {}},
        {"a text file that cannot be created", "no/x.txt", 2, false, 15, {}},
        {"MAT", "x.mat", 2, false, 0, {"x.mat"}},
        {"DADiSP per block", "x.dat", 2, false, 0, {"x1.dat", "x2.dat"}},
        {"EDF per block", "x.edf", 2, false, 0, {"x1.edf", "x2.edf"}},
        {"EDF of the one block", "x.edf", 1, false, 0, {"x.edf"}},
        {"text in one file", "x.txt", 2, false, 0, {"x.txt"}},
        {"text per block", "x.txt", 3, true, 0, {"x1.txt", "x2.txt", "x3.txt"}},
    };
    for (const Case& c : cases)
    {
        ExportFixture f(c.blocks);
        ExportParameters options;
        options.separate_files = c.separate;
        int count = 0;
        double start = 0.0, duration = -1.0;
        EXPECT_EQ(f.module.Export(f.Path(c.name), count, f.channels, start, duration, options), c.expected) << c.what;
        const std::vector<std::string> files = FilesIn(f.dir.Path());
        EXPECT_EQ(files, c.files) << c.what;
        std::vector<std::string> reported;
        for (const wxString& file : f.module.GetLastExportReport().files)
        {
            reported.push_back(wxFileName(file).GetFullName().utf8_string());
            EXPECT_EQ(file, f.Path(reported.back())) << c.what;
        }
        EXPECT_EQ(reported, c.files) << c.what;
    }
    // A block without samples gives no EDF file, and none is reported.
    ExportFixture empty(1);
    empty.module.GetBlockList().front().SetPointCount(0);
    int blocks = 0;
    double from = 0.0, length = 5.0;
    EXPECT_EQ(empty.module.Export(empty.Path("e.edf"), blocks, empty.channels, from, length, ExportParameters()), 0);
    EXPECT_FALSE(std::filesystem::exists(empty.dir.Path() / "e.edf"));
    EXPECT_TRUE(empty.module.GetLastExportReport().files.empty());
#if VGF_HAVE_BIOSIG
    ExportFixture f(2);
    int count = 0;
    double start = 0.0, duration = -1.0;
    ASSERT_EQ(f.module.Export(f.Path("x.edf"), count, f.channels, start, duration, ExportParameters()), 0);
    SBiosigFile file;
    std::string error;
    ASSERT_TRUE(ReadWithBiosig((f.dir.Path() / "x2.edf").string(), file, error)) << error;
    ASSERT_EQ(file.samples.size(), 1u);
    ASSERT_EQ(file.samples[0].size(), 1000u);
    EXPECT_NEAR(file.samples[0][999], 1999.0, 0.05);
    EXPECT_EQ(file.labels[0], "Force");
#endif
}

namespace
{
void WriteEdf(const std::filesystem::path& path, const std::vector<std::string>& labels, int rate)
{
    const int handle = edfopen_file_writeonly(path.string().c_str(), EDFLIB_FILETYPE_EDFPLUS,
                                              static_cast<int>(labels.size()));
    ASSERT_GE(handle, 0);
    for (size_t s = 0; s < labels.size(); ++s)
    {
        const int sig = static_cast<int>(s);
        edf_set_samplefrequency(handle, sig, rate);
        edf_set_physical_maximum(handle, sig, 1000.0);
        edf_set_physical_minimum(handle, sig, -1000.0);
        edf_set_digital_maximum(handle, sig, 32767);
        edf_set_digital_minimum(handle, sig, -32768);
        edf_set_label(handle, sig, labels[s].c_str());
        edf_set_physical_dimension(handle, sig, "uV");
    }
    std::vector<double> buffer(static_cast<size_t>(rate), 12.5);
    for (int r = 0; r < 2; ++r)
        for (size_t s = 0; s < labels.size(); ++s)
            ASSERT_EQ(edfwrite_physical_samples(handle, buffer.data()), 0);
    ASSERT_EQ(edfclose_file(handle), 0);
}
} // namespace

// A disk that fills up in the middle of an export (the file-size limit makes every
// write beyond it fail, as a full disk would): the export says so, the user's old
// file of that name stays as it was, and no part of the new one is left beside it.
TEST(DataModuleExportsTest, AWriteFailingMidwayKeepsTheOldFile)
{
    struct Case
    {
        const char* what;
        std::string name;
        bool separate;
        std::vector<std::string> targets; // the files the export would write
    };
    const std::vector<Case> cases = {
        {"MAT", "x.mat", false, {"x.mat"}},
        {"EDF per block", "x.edf", false, {"x1.edf", "x2.edf", "x3.edf", "x4.edf"}},
        {"text in one file", "x.txt", false, {"x.txt"}},
        {"text per block", "x.txt", true, {"x1.txt", "x2.txt", "x3.txt", "x4.txt"}},
        {"DADiSP per block", "x.dat", false, {"x1.dat", "x2.dat", "x3.dat", "x4.dat"}},
    };
    // Each block's file is larger than the limit, but its first bytes are not.
    constexpr rlim_t LIMIT = 2048;
    for (const Case& c : cases)
    {
        ExportFixture f(4);
        for (const std::string& target : c.targets)
            std::ofstream(f.dir.Path() / target, std::ios::binary) << "old " << target;
        ExportParameters options;
        options.separate_files = c.separate;
        int count = 0;
        double start = 0.0, duration = -1.0;
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = LIMIT;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int result = f.module.Export(f.Path(c.name), count, f.channels, start, duration, options);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_EQ(result, 15) << c.what;
        EXPECT_TRUE(f.module.GetLastExportReport().files.empty()) << c.what;
        const std::vector<std::string> files = FilesIn(f.dir.Path());
        EXPECT_EQ(files, c.targets) << c.what;
        for (const std::string& target : c.targets)
            EXPECT_EQ(ReadAll(f.dir.Path() / target), "old " + target) << c.what;
    }
}

// An export onto a disk that really fills (a small tmpfs; where none can be
// mounted, the file-size limit): the report names the file the export was
// writing when the disk refused it and the system's reason, and lists the block
// files written whole before it, which are there; nothing else is left.
TEST(DataModuleExportsTest, AnExportThatFillsTheDiskNamesTheFileAndTheReason)
{
    struct Case
    {
        const char* what;
        std::string name;
        bool separate;
        std::string first; // the file written first
    };
    const std::vector<Case> cases = {
        {"EDF per block", "x.edf", false, "x1.edf"},
        {"MAT", "x.mat", false, "x.mat"},
        {"text in one file", "x.txt", false, "x.txt"},
        {"text per block", "x.txt", true, "x1.txt"},
        {"DADiSP per block", "x.dat", false, "x1.dat"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExportFixture f(3);
        // Two pages: an EDF file of a block (768 header bytes, 10 records of 100
        // samples and their annotation lists: under 4 KiB) takes one of them;
        // the other tables are larger than the whole disk. A file-size limit
        // stops every file alike: below an EDF file's size.
        std::optional<CSmallDisk> small;
        small.emplace(8192);
        if (!small->IsMounted())
        {
            small.reset();
            small.emplace(2048);
        }
        CSmallDisk& disk = *small;
        ASSERT_TRUE(disk.Ready());
        const std::filesystem::path folder = disk.Str();
        ExportParameters options;
        options.separate_files = c.separate;
        int count = 0;
        double start = 0.0, duration = -1.0;
        const wxString target = wxString::FromUTF8((folder / c.name).string());
        EXPECT_EQ(f.module.Export(target, count, f.channels, start, duration, options), vgf::ERR_OPEN_FILE_WRITE);
        disk.Lift();
        const ExportReport& report = f.module.GetLastExportReport();
        const std::string reason = std::strerror(disk.IsMounted() ? ENOSPC : EFBIG);
        EXPECT_EQ(report.failure.utf8_string(), reason);
        std::vector<std::string> written;
        for (const wxString& file : report.files)
            written.push_back(wxFileName(file).GetFullName().utf8_string());
        // The files on the disk are those reported, and the one that failed comes next.
        EXPECT_EQ(FilesIn(folder), written);
        const std::string next = written.empty() ? c.first : "x" + std::to_string(written.size() + 1) + ".edf";
        EXPECT_EQ(wxFileName(report.failed_file).GetFullName().utf8_string(), next);
        EXPECT_EQ(wxFileName(report.failed_file).GetPath(), wxString::FromUTF8(folder.string()));
        if (c.name == "x.edf" && disk.IsMounted())
            EXPECT_EQ(written, (std::vector<std::string>{"x1.edf", "x2.edf"}));
    }
}

TEST(DataModuleExportsTest, EDFImportSetsUpTheInputsFromTheSignals)
{
    struct Case
    {
        const char* what;
        int rate;
        double speed;
    };
    // The block takes the file's rate, whatever it is.
    for (const Case& c : std::vector<Case>{{"256", 256, 256.0}, {"360", 360, 360.0}, {"1000", 1000, 1000.0}})
    {
        ExportFixture f(1);
        f.module.GetAcquisitionSettings().m_ain_settings.assign(8, CChannelUnitsSettings());
        f.module.GetAcquisitionSettings().m_num_analog_inputs = 8;
        for (auto& input : f.module.GetAcquisitionSettings().m_ain_settings)
            input.SetModeIndex(0);
        const auto path = f.dir.Path() / "three.edf";
        WriteEdf(path, {"Fp1", "Fp2", "Cz"}, c.rate);
        int32_t result = -1;
        ASSERT_TRUE(f.module.ImportEDFFile(wxString::FromUTF8(path.string()), &result)) << c.what;
        EXPECT_EQ(result, 0);
        const CAcquisitionSettings& s = f.module.GetAcquisitionSettings();
        EXPECT_EQ(s.GetSpeed(), c.speed) << c.what;
        for (int k = 0; k < 8; ++k)
        {
            const CChannelUnitsSettings& input = s.m_ain_settings[static_cast<size_t>(k)];
            EXPECT_EQ(input.GetModeIndex(), k < 3 ? 0 : -1) << c.what << " input " << k;
            EXPECT_EQ(s.IsAnalogChannelUsed(k), k < 3) << c.what << " input " << k;
        }
        EXPECT_EQ(s.m_ain_settings[2].GetTitle(), "Cz");
        EXPECT_EQ(s.m_ain_settings[2].GetUnits(), "uV");
        ASSERT_EQ(f.module.GetBlockList().size(), 2u);
        const COnlineBlock& block = f.module.GetBlockList().back();
        EXPECT_EQ(block.GetRate(), c.speed);
        EXPECT_NEAR(block.FindDataChannel(2)->GetSample(10), 12.5, 0.05);
        EXPECT_TRUE(std::filesystem::exists(f.dir.Path() / "cur_file" / "blk1" / "CH002.dat")) << c.what;
    }
}

TEST(DataModuleExportsTest, AFailedEDFImportChangesNothing)
{
    ExportFixture f(1);
    const auto path = f.dir.Path() / "bad.edf";
    WriteEdf(path, {"A"}, 100);
    std::string bytes = ReadAll(path);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The header's length, as its field gives it: a file cut there and 7 bytes on holds no whole record.
    const size_t header = static_cast<size_t>(std::stoi(bytes.substr(184, 8)));
    for (const Case& c : std::vector<Case>{{"not a file of the format", "hello"},
                                           {"cut short before a whole record", bytes.substr(0, header + 7)},
                                           {"empty", ""}})
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        const double speed = f.module.GetAcquisitionSettings().GetSpeed();
        const wxString title = f.module.GetAcquisitionSettings().m_ain_settings[0].GetTitle();
        int32_t result = 0;
        EXPECT_FALSE(f.module.ImportEDFFile(wxString::FromUTF8(path.string()), &result)) << c.what;
        EXPECT_EQ(result, 16) << c.what;
        EXPECT_EQ(f.module.GetBlockList().size(), 1u) << c.what;
        EXPECT_EQ(f.module.GetAcquisitionSettings().GetSpeed(), speed) << c.what;
        EXPECT_EQ(f.module.GetAcquisitionSettings().m_ain_settings[0].GetTitle(), title) << c.what;
    }
}

TEST(DataModuleExportsTest, ScopeSweepsGoToNumberedFiles)
{
    // Selection 1, 0, 1: two files numbered 1 and 2, the second holding the third sweep.
    ExportFixture f(3);
    int count = 0;
    ASSERT_EQ(f.module.ExportScopeData(f.Path("sweep.txt"), count, f.channels, 0.0, 0.05, {1, 0, 1}, ExportParameters()), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ReadAll(f.dir.Path() / "sweep1.txt"), "Time\tForce\r\n0\t0\r\n0.01\t1\r\n0.02\t2\r\n0.03\t3\r\n0.04\t4\r\n");
    EXPECT_EQ(ReadAll(f.dir.Path() / "sweep2.txt").substr(0, 20), "Time\tForce\r\n0\t2000\r\n");
    EXPECT_FALSE(std::filesystem::exists(f.dir.Path() / "sweep3.txt"));
    EXPECT_EQ(f.module.ExportScopeData(f.Path("sweep.csv"), count, f.channels, 0.0, 0.05, {1, 1, 1}, ExportParameters()), 0);
#if VGF_HAVE_MATIO
    ASSERT_EQ(f.module.ExportScopeData(f.Path("sweeps.mat"), count, f.channels, 0.0, 0.05, {1, 0, 1}, ExportParameters()), 0);
    std::vector<SMatVariable> vars;
    std::string error;
    ASSERT_TRUE(ReadWithMatio((f.dir.Path() / "sweeps.mat").string(), vars, error)) << error;
    ASSERT_EQ(vars.size(), 3u);
    EXPECT_EQ(vars[0].values, std::vector<double>{2.0});
    EXPECT_EQ(vars[2].name, "b2");
    EXPECT_EQ(vars[2].values[5], 2000.0);
#endif
}

// Before an EDF export the channels whose recorded steps 16 bits would merge are
// named (with the block where the export has several); a ".bdf" name writes BDF+,
// which keeps them, and the EDF+ export says what it lost. Block 2 holds codes of
// 0.03125 a step over some 200,000 of them; block 1 whole numbers over 1000.
TEST(DataModuleExportsTest, EdfExportsSayTheStepsSixteenBitsLoseAndBdfKeepsThem)
{
    ExportFixture f(2);
    CSampleStore& samples = std::next(f.module.GetBlockList().begin())->FindDataChannel(0)->GetSamplesForWriting();
    std::vector<int> codes;
    for (int i = 0; i < 1000; ++i)
        codes.push_back(static_cast<int>(std::lround(100000.0 * std::sin(i * 0.0063))) + (i * 7919) % 13 - 6);
    codes[0] = -100000;
    codes[1] = 100000;
    for (int i = 0; i < 1000; ++i)
        samples[static_cast<size_t>(i)] = static_cast<float>(codes[static_cast<size_t>(i)] * 0.03125);

    const std::vector<wxString> edf = f.module.EDFExportLosses(f.channels, 0.0, -1.0, false);
    ASSERT_EQ(edf.size(), 1u);
    EXPECT_TRUE(edf[0].StartsWith("Block 2: \"Force\" moves in steps of 0.03125 ")) << edf[0];
    const auto [low, high] = std::minmax_element(codes.begin(), codes.end());
    EXPECT_TRUE(edf[0].Contains(wxString::Format(" %d of them", *high - *low))) << edf[0];
    EXPECT_TRUE(edf[0].Contains("up to 1.5 of its steps")) << edf[0];
    EXPECT_TRUE(f.module.EDFExportLosses(f.channels, 0.0, -1.0, true).empty());
    // The first block alone loses nothing.
    EXPECT_TRUE(f.module.EDFExportLosses(f.channels, 0.0, 5.0, false).empty());

    int count = 0;
    double start = 0.0, duration = -1.0;
    ASSERT_EQ(f.module.Export(f.Path("x.bdf"), count, f.channels, start, duration, ExportParameters()), 0);
    ASSERT_EQ(f.module.GetLastExportReport().files.size(), 2u);
    EXPECT_TRUE(f.module.GetLastExportReport().notes.empty());
    edf_hdr_struct header{};
    const std::string bdf = (f.dir.Path() / "x2.bdf").string();
    ASSERT_EQ(edfopen_file_readonly(bdf.c_str(), &header, EDFLIB_DO_NOT_READ_ANNOTATIONS), 0);
    EXPECT_EQ(header.filetype, EDFLIB_FILETYPE_BDFPLUS);
    std::vector<double> values(1000);
    ASSERT_EQ(edfread_physical_samples(header.handle, 0, 1000, values.data()), 1000);
    edfclose_file(header.handle);
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(std::lround(values[static_cast<size_t>(i)] / 0.03125), codes[static_cast<size_t>(i)]) << i;

    start = 0.0;
    duration = -1.0;
    ASSERT_EQ(f.module.Export(f.Path("x.edf"), count, f.channels, start, duration, ExportParameters()), 0);
    const std::vector<wxString>& notes = f.module.GetLastExportReport().notes;
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes[0].StartsWith("x2.edf: \"Force\" moves in steps of 0.03125 ")) << notes[0];
}

TEST(DataModuleExportsTest, SimulatorFilesOfTheChosenTracePerBlock)
{
    ExportFixture f(2);
    // The channel is in millivolts.
    f.module.GetAcquisitionSettings().m_ain_settings[0].SetUnits("mV");
    f.display->OnChannelSettingsChanged();
    ExportParameters options;
    options.sim_channel_1 = 0;
    options.sim_channel_2 = -1;
    int count = 0;
    double start = 0.0, duration = -1.0;
    ASSERT_EQ(f.module.Export(f.Path("x.kymsim"), count, f.channels, start, duration, options), 0);
    EXPECT_EQ(count, 2);
    for (int b = 0; b < 2; ++b)
    {
        const std::string bytes = ReadAll(f.dir.Path() / ("x" + std::to_string(b + 1) + ".kymsim"));
        ASSERT_EQ(bytes.size(), 32u + 4u * 1000u) << b;
        const auto word = [&](size_t at) {
            uint32_t w = 0;
            for (size_t k = 0; k < 4; ++k)
                w |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + k])) << (8 * k);
            return w;
        };
        EXPECT_EQ(word(0), 100u) << b;
        EXPECT_EQ(word(4), 1u) << b;
        EXPECT_EQ(word(8), 1000u) << b;
        // Millivolts become microvolts, held to the 16-bit range.
        for (int i = 0; i < 1000; ++i)
        {
            const long uv = std::min(32767L, 1000L * (1000L * b + i));
            ASSERT_EQ(static_cast<int16_t>(word(32 + 4 * static_cast<size_t>(i)) & 0xFFFF), uv) << b << " " << i;
        }
    }
    // No trace chosen: nothing written.
    ExportFixture none(1);
    ASSERT_EQ(none.module.Export(none.Path("n.kymsim"), count, none.channels, start, duration, ExportParameters()), 0);
    EXPECT_FALSE(std::filesystem::exists(none.dir.Path() / "n.kymsim"));
}

}  // namespace DataModuleExportsTestFile
