// EDF+ export of a block, read back by libbiosig, and EDF/BDF import of files that
// EDFlib wrote here directly (not through the block's exporter). Expected values
// are the fixture's samples and the worked numbers of the format.
#include "data/Block.h"

#include "data/EDFFile.h"
#include "support/ExportBlock.h"
#include "support/IndependentReaders.h"
#include "support/TempDir.h"

#include <edflib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
std::vector<float> Series(int n, float (*f)(int))
{
    std::vector<float> out;
    for (int i = 0; i < n; ++i)
        out.push_back(f(i));
    return out;
}

wxString Wx(const std::filesystem::path& p) { return wxString::FromUTF8(p.string()); }

std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(BlockEDFTest, ExportReadByAnIndependentReader)
{
#if !VGF_HAVE_BIOSIG
    GTEST_SKIP() << "libbiosig is not installed";
#endif
    struct Case
    {
        const char* what;
        double rate;
        std::vector<SExportColumn> columns;
        std::vector<std::pair<const char*, int32_t>> marks;
        // Expected: samples per channel in the file, the onsets (s) and texts of the annotations.
        size_t fileSamples;
        std::vector<std::pair<double, std::string>> annotations;
    };
    std::vector<std::pair<const char*, int32_t>> many;
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i < 150; ++i)
        names.push_back("m" + std::to_string(i));
    for (int i = 0; i < 150; ++i)
        many.emplace_back(names[static_cast<size_t>(i)].c_str(), i / 5);
    std::vector<std::pair<double, std::string>> manyOut = {{0.0, "Block starts"}};
    for (int i = 0; i < 150; ++i)
        manyOut.emplace_back((i / 5) / 10.0, names[static_cast<size_t>(i)]);

    const std::vector<Case> cases = {
        // 10.5 s at 100 Hz: 10 full records and an eleventh of 50 samples and 50 zeros;
        // the mark at sample 250 lies at 2.5 s; the mark at u is not written. Values
        // reach far beyond any displayed range (-500 .. 1490), and a flat channel
        // still gets a range.
        {"10.5 s at 100 Hz",
         100.0,
         {{"Left Arm", "mV", Series(1050, [](int i) { return static_cast<float>((i % 200) * 10 - 500); })},
          {"Flat", "mmHg", Series(1050, [](int) { return 3.0f; })}},
         {{"stim", 250}, {"late", 1049}, {"after", 1050}},
         1100,
         {{0.0, "Block starts"}, {2.5, "stim"}, {10.49, "late"}}},
        // Below 1 Hz: one sample per record, records of 2 s.
        {"0.5 Hz",
         0.5,
         {{"Temp", "K", Series(7, [](int i) { return 36.0f + 0.1f * static_cast<float>(i); })}},
         {{"meal", 3}},
         7,
         {{0.0, "Block starts"}, {6.0, "meal"}}},
        // 2.5 Hz: records of 2 s with 5 samples each; 12 samples make 3 records.
        {"2.5 Hz",
         2.5,
         {{"Slow", "V", Series(12, [](int i) { return static_cast<float>(i); })}},
         {{"half", 5}},
         15,
         {{0.0, "Block starts"}, {2.0, "half"}}},
        // 150 marks in 3 s need more than one annotation signal.
        {"more marks than records", 10.0, {{"X", "V", Series(30, [](int i) { return static_cast<float>(i); })}},
         many, 30, manyOut},
    };
    CTempDir dir;
    for (const Case& c : cases)
    {
        CExportBlock f(c.rate, c.columns);
        for (const auto& [text, index] : c.marks)
            f.block.AddMark(text, index, -1);
        const auto path = dir.Path() / "out.edf";
        double start = 0.0, duration = 100.0;
        ASSERT_EQ(f.block.ExportEDF(Wx(path), f.channels, start, duration), 0) << c.what;
        const double seconds = static_cast<double>(c.columns[0].samples.size()) / c.rate;
        EXPECT_DOUBLE_EQ(duration, 100.0 - seconds) << c.what;
        EXPECT_EQ(start, 0.0);

        SBiosigFile file;
        std::string error;
        ASSERT_TRUE(ReadWithBiosig(path.string(), file, error)) << c.what << ": " << error;
        ASSERT_EQ(file.labels.size(), c.columns.size()) << c.what;
        for (size_t ch = 0; ch < c.columns.size(); ++ch)
        {
            const SExportColumn& column = c.columns[ch];
            EXPECT_EQ(file.labels[ch], column.title.utf8_string()) << c.what;
            EXPECT_EQ(file.units[ch], column.units.utf8_string()) << c.what;
            EXPECT_NEAR(file.rates[ch], c.rate, 1e-9) << c.what;
            ASSERT_EQ(file.samples[ch].size(), c.fileSamples) << c.what;
            // One step of the 16-bit scale over the samples' range (zeros included, as
            // padding), and a little more for the rounding of the header's texts; a flat
            // channel gets a range of a few units around its value.
            const auto [low, high] = std::minmax_element(column.samples.begin(), column.samples.end());
            const double range = std::max({static_cast<double>(*high), 0.0}) - std::min({static_cast<double>(*low), 0.0});
            const double step = std::max(range, 8.0) / 65534.0 * 1.01;
            for (size_t i = 0; i < c.fileSamples; ++i)
            {
                const double expected = i < column.samples.size() ? column.samples[i] : 0.0;
                ASSERT_NEAR(file.samples[ch][i], expected, step) << c.what << " channel " << ch << " sample " << i;
            }
        }
        ASSERT_EQ(file.events.size(), c.annotations.size()) << c.what;
        for (size_t e = 0; e < c.annotations.size(); ++e)
        {
            EXPECT_NEAR(file.events[e].onset, c.annotations[e].first, 1e-3) << c.what << " " << e;
            EXPECT_EQ(file.events[e].text, c.annotations[e].second) << c.what << " " << e;
        }
        // The start date and time fields of the header (bytes 168 to 183), as the format lays them out.
        EXPECT_EQ(ReadAll(path).substr(168, 16), "01.01.2410.00.00") << c.what;
    }
}

TEST(BlockEDFTest, FailedExportsLeaveTheTargetAsItWas)
{
    CTempDir dir;
    struct Case
    {
        const char* what;
        std::filesystem::path path;
        int marks;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {"a folder that does not exist", dir.Path() / "missing" / "x.edf", 0, 15},
        // 1 s of data holds one record: 64 annotation signals give 64 slots, and
        // "Block starts" with 64 marks needs 65.
        {"more marks than 64 annotation signals hold", dir.Path() / "full.edf", 64, 19},
    };
    for (const Case& c : cases)
    {
        if (std::filesystem::exists(c.path.parent_path()))
            std::ofstream(c.path, std::ios::binary) << "old contents";
        CExportBlock f(10.0, {{"X", "V", Series(10, [](int i) { return static_cast<float>(i); })}});
        for (int m = 0; m < c.marks; ++m)
            f.block.AddMark("m", m % 10, -1);
        double start = 0.5, duration = 3.0;
        EXPECT_EQ(f.block.ExportEDF(Wx(c.path), f.channels, start, duration), c.expected) << c.what;
        EXPECT_EQ(start, 0.5) << c.what;
        EXPECT_EQ(duration, 3.0) << c.what;
        if (std::filesystem::exists(c.path.parent_path()))
        {
            EXPECT_EQ(ReadAll(c.path), "old contents") << c.what;
            // Nothing but the target is left in the folder.
            int files = 0;
            for (const auto& entry : std::filesystem::directory_iterator(c.path.parent_path()))
                files += entry.is_regular_file() ? 1 : 0;
            EXPECT_EQ(files, 1) << c.what;
        }
    }
}

namespace
{
// An EDF+ or BDF+ file written through EDFlib's writer here: signal s at rates[s]
// samples per 1-s record, `records` records, sample i of signal s = s * 1000 + i / 4.
void WriteEdflibFile(const std::filesystem::path& path, int type, const std::vector<int>& rates, int records)
{
    const int handle = edfopen_file_writeonly(path.string().c_str(), type, static_cast<int>(rates.size()));
    ASSERT_GE(handle, 0);
    const bool bdf = type == EDFLIB_FILETYPE_BDFPLUS;
    for (size_t s = 0; s < rates.size(); ++s)
    {
        const int sig = static_cast<int>(s);
        ASSERT_EQ(edf_set_samplefrequency(handle, sig, rates[s]), 0);
        ASSERT_EQ(edf_set_physical_maximum(handle, sig, 10000.0), 0);
        ASSERT_EQ(edf_set_physical_minimum(handle, sig, -10000.0), 0);
        ASSERT_EQ(edf_set_digital_maximum(handle, sig, bdf ? 8388607 : 32767), 0);
        ASSERT_EQ(edf_set_digital_minimum(handle, sig, bdf ? -8388608 : -32768), 0);
        ASSERT_EQ(edf_set_label(handle, sig, ("Sig " + std::to_string(s)).c_str()), 0);
        ASSERT_EQ(edf_set_physical_dimension(handle, sig, "uV"), 0);
    }
    std::vector<int> next(rates.size(), 0);
    for (int r = 0; r < records; ++r)
        for (size_t s = 0; s < rates.size(); ++s)
        {
            std::vector<double> buffer;
            for (int i = 0; i < rates[s]; ++i, ++next[s])
                buffer.push_back(static_cast<double>(s) * 1000.0 + next[s] / 4);
            ASSERT_EQ(edfwrite_physical_samples(handle, buffer.data()), 0);
        }
    ASSERT_EQ(edfclose_file(handle), 0);
}

struct ImportFixture
{
    CTempDir dir;
    CBlock block{0};
    CEDFFile file;

    int32_t Import(const std::vector<int>& rates, double blockRate, int type = EDFLIB_FILETYPE_EDFPLUS)
    {
        const auto path = dir.Path() / "in.edf";
        WriteEdflibFile(path, type, rates, 2);
        EXPECT_EQ(file.Open(Wx(path)), 0);
        CAcquisitionSettings s;
        s.m_ain_settings.assign(rates.size(), CChannelUnitsSettings());
        for (size_t c = 0; c < rates.size(); ++c)
            s.m_analog_used |= uint64_t{1} << c;
        s.SetSpeed(blockRate);
        return block.ImportEDFFile(s, file, Wx(dir.Path() / "blk0"));
    }
};
} // namespace

TEST(BlockEDFTest, ImportConvertsEachSignalToTheBlockRate)
{
    struct Case
    {
        const char* what;
        std::vector<int> rates;
        double blockRate;
        int type;
        // Per channel: block sample i is emit j = i + lead (the first `lead` emits fall
        // before the first read and are passed over), which carries file sample
        // floor((j + 1) num / den) - 1.
        int num, den, lead;
        int32_t points;
    };
    const std::vector<Case> cases = {
        // 250 Hz into a 500-Hz block: every sample twice.
        {"250 into 500", {250}, 500.0, EDFLIB_FILETYPE_EDFPLUS, 1, 2, 1, 1000},
        // 256 Hz into 500: reduced rates 64 and 125, stretched by 125/64.
        {"256 into 500", {256}, 500.0, EDFLIB_FILETYPE_EDFPLUS, 64, 125, 1, 1000},
        {"equal rates, two signals", {100, 100}, 100.0, EDFLIB_FILETYPE_EDFPLUS, 1, 1, 0, 200},
        {"24-bit samples", {200}, 200.0, EDFLIB_FILETYPE_BDFPLUS, 1, 1, 0, 400},
    };
    for (const Case& c : cases)
    {
        ImportFixture f;
        ASSERT_EQ(f.Import(c.rates, c.blockRate, c.type), 0) << c.what;
        EXPECT_EQ(f.block.GetPointCount(), c.points) << c.what;
        for (size_t s = 0; s < c.rates.size(); ++s)
        {
            const CDataChannel* channel = f.block.FindDataChannel(static_cast<int32_t>(s));
            ASSERT_NE(channel, nullptr);
            ASSERT_GE(channel->GetSampleCount(), c.points) << c.what;
            for (int i = 0; i < c.points; ++i)
            {
                // For 250 into 500 that is i / 2: every sample twice.
                const int source = static_cast<int>((static_cast<int64_t>(i) + c.lead + 1) * c.num / c.den) - 1;
                const double expected = static_cast<double>(s) * 1000.0 + source / 4;
                // 16 bits over +-10000: 0.31 per step (the writer truncates).
                ASSERT_NEAR(channel->GetSample(i), expected, 0.31) << c.what << " sample " << i;
            }
        }
        // The block folder holds the block as a recording leaves it.
        for (const char* name : {"marks.txt", "blk_setting.txt", "CH000.dat"})
            EXPECT_TRUE(std::filesystem::exists(f.dir.Path() / "blk0" / name)) << c.what << " " << name;
    }
}

TEST(BlockEDFTest, DamagedFilesAreRefusedBeforeAnythingIsRead)
{
    CTempDir dir;
    const auto good = dir.Path() / "good.edf";
    WriteEdflibFile(good, EDFLIB_FILETYPE_EDFPLUS, {100}, 3);
    const std::string bytes = ReadAll(good);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    std::string bigCount = bytes;
    bigCount.replace(236, 8, "99999999");  // the number of data records
    const std::vector<Case> cases = {
        {"cut in the middle of a record", bytes.substr(0, bytes.size() - 50)},
        {"a header promising more records than the file holds", bigCount},
        {"only the header", bytes.substr(0, 512)},
    };
    for (const Case& c : cases)
    {
        const auto path = dir.Path() / "bad.edf";
        std::ofstream(path, std::ios::binary) << c.bytes;
        CEDFFile file;
        // The library refuses it, or the import does before it allocates.
        if (file.Open(Wx(path)) != 0)
            continue;
        CBlock block(0);
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_analog_used = 1;
        s.SetSpeed(100.0);
        EXPECT_NE(block.ImportEDFFile(s, file, Wx(dir.Path() / "blk0")), 0) << c.what;
    }
}

TEST(BlockEDFTest, LongFilesImportAcrossTheirWholeLength)
{
    // Files of several megabytes, so that the import reads them in more than one piece.
    // Digital values sweep the whole range (negative ones included); each block sample
    // must be the float of the physical value EDFlib reads for its file sample, and the
    // physical value is checked against the header's scale computed here.
    struct Case
    {
        const char* what;
        int type;
        std::vector<int> rates;
        int records;
        double blockRate;
    };
    const std::vector<Case> cases = {
        {"24-bit, equal rate and doubled", EDFLIB_FILETYPE_BDFPLUS, {100000, 50000, 1000}, 30, 100000.0},
        {"16-bit, many signals", EDFLIB_FILETYPE_EDFPLUS, {4000, 4000, 4000, 4000, 2000, 2000, 2000, 2000}, 200, 4000.0},
    };
    for (const Case& c : cases)
    {
        CTempDir dir;
        const auto path = dir.Path() / "long.edf";
        const bool bdf = c.type == EDFLIB_FILETYPE_BDFPLUS;
        const int dmax = bdf ? 8388607 : 32767;
        const int dmin = bdf ? -8388608 : -32768;
        {
            const int handle = edfopen_file_writeonly(path.string().c_str(), c.type, static_cast<int>(c.rates.size()));
            ASSERT_GE(handle, 0);
            for (size_t s = 0; s < c.rates.size(); ++s)
            {
                const int sig = static_cast<int>(s);
                ASSERT_EQ(edf_set_samplefrequency(handle, sig, c.rates[s]), 0);
                ASSERT_EQ(edf_set_physical_maximum(handle, sig, 500.0 + sig), 0);
                ASSERT_EQ(edf_set_physical_minimum(handle, sig, -300.0), 0);
                ASSERT_EQ(edf_set_digital_maximum(handle, sig, dmax), 0);
                ASSERT_EQ(edf_set_digital_minimum(handle, sig, dmin), 0);
                ASSERT_EQ(edf_set_label(handle, sig, ("L" + std::to_string(s)).c_str()), 0);
            }
            std::vector<int> digital;
            for (int r = 0; r < c.records; ++r)
                for (size_t s = 0; s < c.rates.size(); ++s)
                {
                    digital.clear();
                    for (int i = 0; i < c.rates[s]; ++i)
                    {
                        const int64_t k = static_cast<int64_t>(r) * c.rates[s] + i;
                        digital.push_back(static_cast<int>(dmin + (k * 7919 + static_cast<int64_t>(s) * 131) %
                                                                      (int64_t{dmax} - dmin + 1)));
                    }
                    ASSERT_EQ(edfwrite_digital_samples(handle, digital.data()), 0);
                }
            ASSERT_EQ(edfclose_file(handle), 0);
        }
        ASSERT_GT(std::filesystem::file_size(path), uintmax_t{9} << 20) << c.what;
        CEDFFile file;
        ASSERT_EQ(file.Open(Wx(path)), 0) << c.what;
        CAcquisitionSettings s;
        s.m_ain_settings.assign(c.rates.size(), CChannelUnitsSettings());
        for (size_t ch = 0; ch < c.rates.size(); ++ch)
            s.m_analog_used |= uint64_t{1} << ch;
        s.SetSpeed(c.blockRate);
        CBlock block(0);
        ASSERT_EQ(block.ImportEDFFile(s, file, Wx(dir.Path() / "blk0")), 0) << c.what;
        const auto points = static_cast<int32_t>(c.records * c.blockRate);
        EXPECT_EQ(block.GetPointCount(), points) << c.what;

        // A second, independent reading of each signal through EDFlib (which opens a
        // file only once at a time).
        file.Close();
        edf_hdr_struct header{};
        ASSERT_EQ(edfopen_file_readonly(path.string().c_str(), &header, EDFLIB_DO_NOT_READ_ANNOTATIONS), 0);
        for (size_t sig = 0; sig < c.rates.size(); ++sig)
        {
            const int64_t count = int64_t{c.rates[sig]} * c.records;
            std::vector<double> library(static_cast<size_t>(count));
            ASSERT_EQ(edfread_physical_samples(header.handle, static_cast<int>(sig), static_cast<int>(count),
                                               library.data()),
                      count);
            const CDataChannel* channel = block.FindDataChannel(static_cast<int32_t>(sig));
            ASSERT_NE(channel, nullptr);
            ASSERT_GE(channel->GetSampleCount(), points) << c.what;
            // A signal at the block rate gives sample i; one at half the rate gives each sample twice.
            const int stretch = static_cast<int>(c.blockRate) / c.rates[sig];
            int mismatches = 0;
            for (int32_t i = 0; i < points && mismatches < 5; ++i)
            {
                const int64_t k = stretch == 1 ? i : i / stretch;
                const int64_t d = dmin + (k * 7919 + static_cast<int64_t>(sig) * 131) % (int64_t{dmax} - dmin + 1);
                const double physical =
                    static_cast<double>(d - dmin) * (800.0 + static_cast<double>(sig)) / (static_cast<double>(dmax) - dmin) - 300.0;
                ASSERT_NEAR(library[static_cast<size_t>(k)], physical, 1e-9 * 800.0) << c.what;
                if (channel->GetSample(i) != static_cast<float>(library[static_cast<size_t>(k)]))
                {
                    ++mismatches;
                    ADD_FAILURE() << c.what << " signal " << sig << " sample " << i << ": " << channel->GetSample(i)
                                  << " instead of " << library[static_cast<size_t>(k)];
                }
            }
        }
        edfclose_file(header.handle);
    }
}
