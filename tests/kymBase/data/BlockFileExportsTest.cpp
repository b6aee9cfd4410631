// Block exports to delimited text, DADiSP series files and MAT-files. Expected rows
// are spelled out here from the fixture's samples; the MAT-files are read back by
// libmatio and by SciPy.
#include "data/Block.h"
#include "foundation/ResultCodes.h"

#include "data/ExportParameters.h"
#include "data/Matlab.h"
#include "foundation/CheckedFile.h"
#include "support/CommaLocale.h"
#include "support/ExportBlock.h"
#include "support/FillingDisk.h"
#include "support/IndependentReaders.h"
#include "support/IndependentZipReader.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/sstream.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <csignal>
#include <sys/resource.h>

namespace BlockFileExportsTestFile
{

namespace
{
// 100 Hz, 10 samples: A holds i, B holds 10 i.
CExportBlock TwoChannels(int n = 10)
{
    std::vector<float> a, b;
    for (int i = 0; i < n; ++i)
    {
        a.push_back(static_cast<float>(i));
        b.push_back(static_cast<float>(10 * i));
    }
    return CExportBlock(100.0, {{"A", "mV", a}, {"B", "mmHg", b}});
}

std::string ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(BlockFileExportsTest, TextRows)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    struct Case
    {
        const char* what;
        bool titles, time;
        int32_t mode, count;
        bool missing;
        std::string expected;
        bool missingFirst = false; // the channel without samples stands before the others
    };
    const std::vector<Case> cases = {
        {"titles, time and a mark", true, true, ExportParameters::VALUE_AT, 4, false,
         "Time, A, B\r\n0, 0, 0, go\r\n0.04, 4, 40\r\n0.08, 8, 80\r\n"},
        // Count 3 over 10 samples: four rows, the last the mean of one sample.
        {"means of three", false, true, ExportParameters::MEAN_VALUE, 3, false,
         "0, 1, 10, go\r\n0.03, 4, 40\r\n0.06, 7, 70\r\n0.09, 9, 90\r\n"},
        {"maxima, no time", false, false, ExportParameters::MAX_VALUE, 5, false, "4, 40, go\r\n9, 90\r\n"},
        {"minima", false, false, ExportParameters::MIN_VALUE, 5, false, "0, 0, go\r\n5, 50\r\n"},
        // A channel that has no samples in the block (off while it was recorded):
        // its cells stay empty, a 0 would read as a measured value.
        {"a channel without samples", true, false, ExportParameters::VALUE_AT, 5, true,
         "A, B, Gone\r\n0, 0, , go\r\n5, 50, \r\n"},
        {"a channel without samples, in the first column", false, false, ExportParameters::MEAN_VALUE, 5, true,
         ", 2, 20, go\r\n, 7, 70\r\n", true},
    };
    for (const Case& c : cases)
    {
        CExportBlock f = TwoChannels();
        if (c.missing)
            f.AddMissingChannel(7, "Gone");
        if (c.missingFirst)
            std::rotate(f.channels.rbegin(), f.channels.rbegin() + 1, f.channels.rend());
        f.block.AddMark("go", 2, -1);
        ExportParameters options;
        options.include_titles = c.titles;
        options.include_time = c.time;
        options.export_type = c.mode;
        options.every_points = c.count;
        wxString text;
        wxStringOutputStream out(&text);
        double start = 0.0, duration = 60.0;
        EXPECT_EQ(f.block.ExportText(out, ", ", f.channels, start, duration, options), 0) << c.what;
        EXPECT_EQ(text.utf8_string(), c.expected) << c.what;
        EXPECT_DOUBLE_EQ(duration, 59.9) << c.what;
    }
}

TEST(BlockFileExportsTest, TheWindowCarriesOverToTheNextBlock)
{
    // 2.5 s into a 10-s block at 100 Hz with 20 s to go: samples 250 to 999, then
    // 12.5 s remain and the next block starts at its sample 0.
    std::vector<float> ramp;
    for (int i = 0; i < 1000; ++i)
        ramp.push_back(static_cast<float>(i));
    CExportBlock f(100.0, {{"A", "V", ramp}});
    ExportParameters options;
    options.include_titles = false;
    wxString text;
    wxStringOutputStream out(&text);
    double start = 2.5, duration = 20.0;
    ASSERT_EQ(f.block.ExportText(out, "\t", f.channels, start, duration, options), 0);
    EXPECT_DOUBLE_EQ(duration, 12.5);
    EXPECT_EQ(start, 0.0);
    const std::string s = text.utf8_string();
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 750);
    EXPECT_EQ(s.substr(0, 11), "2.5\t250\r\n2.");
    // An empty window writes nothing and leaves the window as it was.
    start = 10.0;
    duration = 5.0;
    text.clear();
    EXPECT_EQ(f.block.ExportText(out, "\t", f.channels, start, duration, options), 0);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(start, 10.0);
    EXPECT_EQ(duration, 5.0);
}

TEST(BlockFileExportsTest, DADiSPHeaderCountsTheRowsAndSeriesWritten)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    CTempDir dir;
    struct Case
    {
        const char* what;
        bool time;
        std::string expected;
    };
    const std::string tail = "COMMENT \tExported from Korrin\nDATA\n";
    const std::vector<Case> cases = {
        // Means of 3 over 10 samples: four rows, so NUM_SAMPS says 4.
        {"with time", true,
         "VERSION \t NEXT \n SERIES \tTime,\tLeft_Arm,\tB\nFILE_TYPE \t ASCII \n STORAGE_MODE \t INTERLACED \n "
         "NUM_SERIES \t 3 \n NUM_COLUMNS \t 3 \n NUM_SAMPS \t 4 \n RATE \t 100 \n VERT_UNITS \tsec,\tmV,\tmm_Hg\n" +
             tail + "0\t1\t10\n0.03\t4\t40\n0.06\t7\t70\n0.09\t9\t90\n"},
        // Without the time column the header names and counts only the channels.
        {"without time", false,
         "VERSION \t NEXT \n SERIES \tLeft_Arm,\tB\nFILE_TYPE \t ASCII \n STORAGE_MODE \t INTERLACED \n "
         "NUM_SERIES \t 2 \n NUM_COLUMNS \t 2 \n NUM_SAMPS \t 4 \n RATE \t 100 \n VERT_UNITS \tmV,\tmm_Hg\n" +
             tail + "1\t10\n4\t40\n7\t70\n9\t90\n"},
    };
    for (const Case& c : cases)
    {
        CExportBlock f = TwoChannels();
        f.channels[0]->SetTitle("Left Arm");
        f.block.GetAcquisitionSettings().m_ain_settings[1].SetUnits("mm Hg");
        f.displays[1]->OnChannelSettingsChanged();
        const auto path = dir.Path() / "out.dat";
        double start = 0.0, duration = 60.0;
        ASSERT_EQ(f.block.ExportDADiSP(wxString::FromUTF8(path.string()), f.channels, start, duration,
                                       ExportParameters::MEAN_VALUE, 3, true, c.time),
                  0)
            << c.what;
        EXPECT_EQ(ReadAll(path), c.expected) << c.what;
    }
    // A file that cannot be created.
    CExportBlock f = TwoChannels();
    double start = 0.0, duration = 60.0;
    EXPECT_EQ(f.block.ExportDADiSP(wxString::FromUTF8((dir.Path() / "no" / "x.dat").string()), f.channels, start,
                                   duration, 0, 1, true, true),
              15);
}

TEST(BlockFileExportsTest, MatFileReadByIndependentReaders)
{
#if !VGF_HAVE_MATIO
    GTEST_SKIP() << "libmatio is not installed";
#endif
    CTempDir dir;
    const auto path = dir.Path() / "out.mat";
    CCheckedFile file(wxString::FromUTF8(path.string()), "wb");
    ASSERT_TRUE(file.IsOpened());
    const CMatlab writer;
    // 300 blocks: more than a byte holds.
    ASSERT_TRUE(writer.WriteHeader(file, 300));
    CExportBlock f = TwoChannels();
    f.AddMissingChannel(9, "Gone");
    f.block.AddMark("go", 2, -1);
    f.block.AddMark(wxString::FromUTF8("Zürich"), 7, -1);
    int32_t counter = 1234;
    double start = 0.0, duration = 60.0;
    // Means of 3 over 10 samples: three rows (the trailing group of one is left out).
    ASSERT_EQ(f.block.ExportMatlab(file, f.channels, start, duration, 2, counter, ExportParameters::MEAN_VALUE, 3), 0);
    EXPECT_EQ(counter, 1236);
    ASSERT_TRUE(file.Close());

    std::vector<SMatVariable> vars;
    std::string error;
    ASSERT_TRUE(ReadWithMatio(path.string(), vars, error)) << error;
    ASSERT_EQ(vars.size(), 4u);
    EXPECT_EQ(vars[0].name, "n");
    EXPECT_EQ(vars[0].values, std::vector<double>{300.0});
    EXPECT_EQ(vars[1].name, "b2");
    EXPECT_EQ(vars[1].dims, (std::vector<size_t>{3, 4}));
    // The channel without samples holds MATLAB's missing value, NaN, in every row.
    const std::vector<double> expected = {0, 0.03, 0.06, 1, 4, 7, 10, 40, 70};
    ASSERT_EQ(vars[1].values.size(), 12u);
    EXPECT_EQ(std::vector<double>(vars[1].values.begin(), vars[1].values.begin() + 9), expected);
    for (size_t r = 9; r < 12; ++r)
        EXPECT_TRUE(std::isnan(vars[1].values[r])) << r;
    EXPECT_EQ(vars[2].name, "m234");
    EXPECT_DOUBLE_EQ(vars[2].time, 0.02);
    EXPECT_EQ(vars[2].text, u"go");
    EXPECT_EQ(vars[3].name, "m235");
    EXPECT_DOUBLE_EQ(vars[3].time, 0.07);
    EXPECT_EQ(vars[3].text, u"Zürich");

    // SciPy, a second reader, sees the same.
    const std::string script = "import scipy.io as s; d = s.loadmat('" + path.string() +
                               "'); print(int(d['n'][0][0]), d['b2'].shape, d['b2'][2][1], d['b2'][1][3], "
                               "d['m234']['value'][0][0][0], d['m234']['time'][0][0][0][0])";
    FILE* pipe = popen(("PYTHONIOENCODING=utf-8 /usr/bin/python3 -c \"" + script + "\" 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512] = {};
    const std::string got = std::fgets(line, sizeof line, pipe) ? line : "";
    pclose(pipe);
    if (got.find("No module named") != std::string::npos)
        GTEST_SKIP() << "SciPy is not installed";
    EXPECT_EQ(got, "300 (3, 4) 7.0 nan go 0.02\n");
}

// The text export of the block's channels with their times, `every` samples a
// row, tab-separated, with or without the titles.
std::string RowsExported(CExportBlock& f, int every, bool titles = false)
{
    ExportParameters options;
    options.include_titles = titles;
    options.every_points = every;
    options.export_type = ExportParameters::VALUE_AT;
    wxString text;
    wxStringOutputStream out(&text);
    double start = 0.0, duration = 1000.0;
    EXPECT_EQ(f.block.ExportText(out, "\t", f.channels, start, duration, options), 0);
    return text.utf8_string();
}

// A recording as it comes: five channels at 1 kHz for 40 s (several pieces made
// side by side), with many digits, both signs, values that need an exponent, zeros
// of both signs, missing samples (NaN) and infinities. The exported text, titles
// and all, is byte for byte what Python's "%g" makes of the same float samples.
TEST(BlockFileExportsTest, ARecordingExportsAsPythonFormatsItsSamples)
{
    constexpr int ROWS = 40000;
    constexpr double RATE = 1000.0;
    const char* const names[] = {"ECG", "BP", "Tiny", "Big", "Gaps"};
    std::vector<std::vector<float>> samples(5);
    for (int i = 0; i < ROWS; ++i)
    {
        const double t = i / RATE;
        samples[0].push_back(static_cast<float>(1.2 * std::sin(2 * M_PI * 1.1 * t) + 0.05 * std::sin(2 * M_PI * 50 * t) - 0.3));
        samples[1].push_back(static_cast<float>(80.0 + 40.0 * std::sin(2 * M_PI * 0.9 * t + 0.3)));
        samples[2].push_back(i % 1000 == 0 ? (i % 2000 == 0 ? 0.0f : -0.0f)
                                           : static_cast<float>(3.7e-5 * std::sin(0.01 * i)));
        samples[3].push_back(static_cast<float>(999000.0 + 0.25 * i));
        samples[4].push_back(i % 997 == 0 ? std::numeric_limits<float>::quiet_NaN()
                             : i == 12345 ? std::numeric_limits<float>::infinity()
                             : i == 23456 ? -std::numeric_limits<float>::infinity()
                                          : static_cast<float>(-2.5e-3 * (i % 401) + 0.5));
    }
    std::vector<SExportColumn> columns;
    for (size_t c = 0; c < 5; ++c)
        columns.push_back({names[c], "V", samples[c]});
    CExportBlock f(RATE, columns);
    const std::string exported = RowsExported(f, 1, true);

    CTempDir dir;
    {
        std::ofstream raw(dir.Path() / "samples.f32", std::ios::binary);
        for (const std::vector<float>& channel : samples)
            raw.write(reinterpret_cast<const char*>(channel.data()), static_cast<std::streamsize>(channel.size() * 4));
    }
    {
        std::ofstream script(dir.Path() / "expected.py");
        script << "import array, sys\n"
                  "rows, rate, names = 40000, 1000.0, ['ECG', 'BP', 'Tiny', 'Big', 'Gaps']\n"
                  "a = array.array('f'); a.frombytes(open(sys.argv[1], 'rb').read())\n"
                  "out = ['\\t'.join(['Time'] + names) + '\\r\\n']\n"
                  "for i in range(rows):\n"
                  "    out.append('\\t'.join(['%g' % (i / rate)] + ['%g' % a[c * rows + i] for c in range(5)]) + '\\r\\n')\n"
                  "open(sys.argv[2], 'w', newline='').write(''.join(out))\n";
    }
    int status = -1;
    const std::string said = independent_zip::CommandOutput(
        "/usr/bin/python3 " + independent_zip::Quoted(dir.Path() / "expected.py") + " " +
            independent_zip::Quoted(dir.Path() / "samples.f32") + " " +
            independent_zip::Quoted(dir.Path() / "expected.txt") + " 2>&1",
        status);
    ASSERT_EQ(status, 0) << said;
    const std::string expected = ReadAll(dir.Path() / "expected.txt");
    ASSERT_EQ(exported.size(), expected.size());
    const auto differ = std::mismatch(exported.begin(), exported.end(), expected.begin());
    EXPECT_TRUE(differ.first == exported.end())
        << "from byte " << (differ.first - exported.begin()) << ": \""
        << exported.substr(static_cast<size_t>(differ.first - exported.begin()), 60) << "\" instead of \""
        << expected.substr(static_cast<size_t>(differ.second - expected.begin()), 60) << "\"";
    // The samples the text must carry are there.
    EXPECT_NE(exported.find("\tnan\r\n"), std::string::npos);
    EXPECT_NE(exported.find("\t-inf"), std::string::npos);
    EXPECT_NE(exported.find("e+06"), std::string::npos);
    EXPECT_NE(exported.find("e-05"), std::string::npos);
    EXPECT_NE(exported.find("\t-0\t"), std::string::npos);
}

// Recordings of many channels, some of which end early (empty cells after their
// last sample), exported row by row: each row as printf's "%g" (in the C locale) writes
// the time and every channel's sample, the separator between them. Eight channels
// that hold a block's rows are gathered together, the others one by one; the row
// count is no multiple of eight.
TEST(BlockFileExportsTest, ManyChannelsExportAsPrintfFormatsThem)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    const auto printf = [&](double value) {
        const locale_t before = uselocale(c);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%g", value);
        uselocale(before);
        return std::string(buffer);
    };
    constexpr int ROWS = 1003;
    constexpr double RATE = 1000.0;
    const struct
    {
        int channels;
        int shortChannel; // ends after 700 samples (not the first: the block is as long as it); -1: none
    } cases[] = {{8, -1}, {19, 3}, {17, 16}, {24, -1}, {9, 1}};
    for (const auto& k : cases)
    {
        std::vector<SExportColumn> columns;
        uint32_t noise = 7u + static_cast<uint32_t>(k.channels);
        for (int ch = 0; ch < k.channels; ++ch)
        {
            SExportColumn column{wxString::Format("C%d", ch), "V", {}};
            for (int i = 0; i < (ch == k.shortChannel ? 700 : ROWS); ++i)
            {
                noise = noise * 1664525u + 1013904223u;
                const double scale = std::pow(10.0, static_cast<int>(noise >> 28) - 6);
                column.samples.push_back(
                    static_cast<float>(scale * (static_cast<double>(noise >> 8 & 0xFFFF) - 32768.0)));
            }
            columns.push_back(column);
        }
        CExportBlock f(RATE, columns);
        std::string expected;
        for (int i = 0; i < ROWS; ++i)
        {
            expected += printf(i / RATE);
            for (const SExportColumn& column : columns)
                expected += "\t" + (i < static_cast<int>(column.samples.size())
                                        ? printf(column.samples[static_cast<size_t>(i)])
                                        : std::string());
            expected += "\r\n";
        }
        const std::string exported = RowsExported(f, 1);
        const auto differ = std::mismatch(exported.begin(), exported.end(), expected.begin(), expected.end());
        EXPECT_EQ(exported, expected) << k.channels << " channels, " << exported.size() << " bytes instead of " << expected.size() << ", from byte " << (differ.first - exported.begin())
                                      << ": \"" << exported.substr(static_cast<size_t>(differ.first - exported.begin()), 60)
                                      << "\"";
    }
    freelocale(c);
}

TEST(BlockFileExportsTest, MatrixSizesFollowTheNameLength)
{
    // Byte counts of the layout worked by hand: a 2 x 1 matrix named "abc" is a
    // matrix tag (8) plus 48 + 3 + 5 filler + 16 data bytes.
    CTempDir dir;
    const auto path = dir.Path() / "m.mat";
    CCheckedFile file(wxString::FromUTF8(path.string()), "wb");
    ASSERT_TRUE(file.IsOpened());
    const double values[2] = {1.5, -2.0};
    EXPECT_EQ(CMatlab().WriteDoubleMatrix(file, "abc", 2, 1, values), 2);
    file.Close();
    const std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 8u + 48 + 3 + 5 + 16);
    EXPECT_EQ(bytes.substr(48, 8), std::string("abc01234"));
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 72u);
}

TEST(BlockFileExportsTest, SingleMatricesPadTheirDataAndReadBack)
{
#if !VGF_HAVE_MATIO
    GTEST_SKIP() << "libmatio is not installed";
#endif
    // Three floats are 12 data bytes, padded to 16: a matrix tag (8) plus 48 + 2 + 6
    // filler + 16, then the header's 128 + 56 bytes before it.
    CTempDir dir;
    const auto path = dir.Path() / "f.mat";
    CCheckedFile file(wxString::FromUTF8(path.string()), "wb");
    ASSERT_TRUE(file.IsOpened());
    const CMatlab writer;
    ASSERT_TRUE(writer.WriteHeader(file, 1));
    const float values[3] = {0.5f, -1.25f, 3.0f};
    EXPECT_EQ(writer.WriteFloatMatrix(file, "ch", 3, 1, values), 3);
    ASSERT_TRUE(file.Close());
    const std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 128u + 56 + 8 + 48 + 2 + 6 + 16);
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("0123"));

    std::vector<SMatVariable> vars;
    std::string error;
    ASSERT_TRUE(ReadWithMatio(path.string(), vars, error)) << error;
    ASSERT_EQ(vars.size(), 2u);
    EXPECT_EQ(vars[1].name, "ch");
    EXPECT_EQ(vars[1].classType, 7);
    EXPECT_EQ(vars[1].dims, (std::vector<size_t>{3, 1}));
    EXPECT_EQ(vars[1].values, (std::vector<double>{0.5, -1.25, 3.0}));
}

TEST(BlockFileExportsTest, NumbersAsPrintfG)
{
    CScopedCommaLocale guard;
    VGF_REQUIRE_COMMA_LOCALE(guard);
    // What printf's %g writes for each value, spelled out.
    const std::vector<std::pair<float, std::string>> cases = {
        {1e6f, "1e+06"}, {1e-4f, "0.0001"}, {1e-5f, "1e-05"}, {123456.7f, "123457"}, {-2.5f, "-2.5"}, {0.0f, "0"}};
    std::vector<float> values;
    std::string expected;
    for (const auto& [value, text] : cases)
    {
        values.push_back(value);
        expected += text + "\r\n";
    }
    CExportBlock f(100.0, {{"A", "V", values}});
    ExportParameters options;
    options.include_titles = false;
    options.include_time = false;
    wxString text;
    wxStringOutputStream out(&text);
    double start = 0.0, duration = 10.0;
    ASSERT_EQ(f.block.ExportText(out, "\t", f.channels, start, duration, options), 0);
    EXPECT_EQ(text.utf8_string(), expected);
}


// A long export, written in pieces side by side, is the text a row-by-row printf
// gives: every row in order, marks after their row's values (also at the first
// and last row of a piece), with one row and with several samples per row; a
// channel that ends early (within a piece) continues with empty cells.
TEST(BlockFileExportsTest, LongTextExportsAsPrintfWritesThemRowByRow)
{
    constexpr int ROWS = 150001;
    constexpr int SHORT = 70001;
    std::vector<float> a, b, c;
    for (int i = 0; i < ROWS; ++i)
    {
        a.push_back(static_cast<float>(i % 977) * 0.37f - 150.0f);
        b.push_back(static_cast<float>((i * 31) % 65536) - 32768.0f);
    }
    for (int i = 0; i < SHORT; ++i)
        c.push_back(static_cast<float>(i) * 1e-3f + 0.5f);
    CExportBlock f(1000.0, {{"A", "V", a}, {"B", "mV", b}, {"C", "V", c}}, ROWS);
    const std::vector<int32_t> markRows = {0, 32767, 32768, 65535, 65536, 65536, 149999, ROWS - 1};
    for (size_t m = 0; m < markRows.size(); ++m)
        f.block.AddMark(wxString::Format("m%zu", m), markRows[m], -1);
    for (const int every : {1, 3})
    {
        SCOPED_TRACE("every " + std::to_string(every));
        const std::string text = RowsExported(f, every);
        std::string expected;
        char number[64];
        for (int row = 0; row < ROWS; row += every)
        {
            std::snprintf(number, sizeof number, "%g\t%g\t%g\t", row / 1000.0,
                          static_cast<double>(a[static_cast<size_t>(row)]),
                          static_cast<double>(b[static_cast<size_t>(row)]));
            expected += number;
            if (row < SHORT)
            {
                std::snprintf(number, sizeof number, "%g", static_cast<double>(c[static_cast<size_t>(row)]));
                expected += number;
            }
            for (size_t m = 0; m < markRows.size(); ++m)
                if (markRows[m] >= row && markRows[m] < row + every)
                    expected += "\tm" + std::to_string(m);
            expected += "\r\n";
        }
        EXPECT_TRUE(text == expected);
    }
}

// A mark on every row: whatever rows the pieces of a long export start and end
// at, each row's marks follow its own values, once, in order.
TEST(BlockFileExportsTest, AMarkOnEveryRowFollowsItsValues)
{
    constexpr int ROWS = 120000;
    std::vector<float> a;
    for (int i = 0; i < ROWS; ++i)
        a.push_back(static_cast<float>(i % 1013) * 0.25f - 100.0f);
    CExportBlock f(500.0, {{"A", "V", a}});
    for (int row = 0; row < ROWS; ++row)
        f.block.AddMark(wxString::Format("r%d", row), row, -1);
    for (const int every : {1, 7})
    {
        SCOPED_TRACE("every " + std::to_string(every));
        const std::string text = RowsExported(f, every);
        std::string expected;
        char number[64];
        for (int row = 0; row < ROWS; row += every)
        {
            std::snprintf(number, sizeof number, "%g\t%g", row / 500.0, static_cast<double>(a[static_cast<size_t>(row)]));
            expected += number;
            for (int m = row; m < std::min(ROWS, row + every); ++m)
                expected += "\tr" + std::to_string(m);
            expected += "\r\n";
        }
        EXPECT_TRUE(text == expected);
    }
}

// A long text export to a disk that fills up on the way (at the start, and after
// several pieces were written) says so and returns, rather than reporting success.
TEST(BlockFileExportsTest, ATextExportToAFullDiskFails)
{
    constexpr int ROWS = 1000000; // more pieces than are formatted ahead of the writing
    std::vector<float> a(ROWS), b(ROWS);
    for (int i = 0; i < ROWS; ++i)
    {
        a[static_cast<size_t>(i)] = static_cast<float>(i % 977) * 0.37f;
        b[static_cast<size_t>(i)] = static_cast<float>(-i);
    }
    CExportBlock f(1000.0, {{"A", "V", a}, {"B", "V", b}});
    for (const size_t room : {size_t{0}, size_t{100}, size_t{5} << 20})
    {
        SCOPED_TRACE(room);
        CFillingDisk disk(room);
        ExportParameters options;
        options.include_titles = true;
        double start = 0.0, duration = 1000.0;
        EXPECT_EQ(f.block.ExportText(disk, "\t", f.channels, start, duration, options), vgf::ERR_OPEN_FILE_WRITE);
        EXPECT_EQ(disk.taken, room);
    }
}

// Two channels of 300000 rows (several pieces made side by side) and the text a
// row-by-row printf gives of them.
struct SLongTwoChannels
{
    static constexpr int ROWS = 300000;
    std::vector<float> a, b;
    std::string text;
    SLongTwoChannels()
    {
        char number[64];
        for (int i = 0; i < ROWS; ++i)
        {
            a.push_back(static_cast<float>(i % 977) * 0.37f - 150.0f);
            b.push_back(static_cast<float>(i % 3001) * 1e-4f);
            std::snprintf(number, sizeof number, "%g\t%g\t%g\r\n", i / 1000.0, static_cast<double>(a.back()),
                          static_cast<double>(b.back()));
            text += number;
        }
    }
};

// Into a file the export's pieces follow what was written before, and what is
// written after follows them (a text file of many blocks is written that way), so
// the file holds the text in order, byte for byte as printf writes it.
TEST(BlockFileExportsTest, ATextExportIntoAFileFollowsWhatStandsBefore)
{
    const SLongTwoChannels rows;
    CExportBlock f(1000.0, {{"A", "V", rows.a}, {"B", "V", rows.b}});
    CTempDir dir;
    const std::filesystem::path path = dir.Path() / "long.txt";
    for (const int exports : {1, 2})
    {
        SCOPED_TRACE(std::to_string(exports) + " exports");
        {
            wxFFileOutputStream stream(path.string(), "wb");
            ASSERT_TRUE(stream.IsOk());
            ASSERT_TRUE(stream.WriteAll("head\r\n", 6));
            for (int e = 0; e < exports; ++e)
            {
                ExportParameters options;
                options.include_titles = false;
                double start = 0.0, duration = 1000.0;
                ASSERT_EQ(f.block.ExportText(stream, "\t", f.channels, start, duration, options), 0);
            }
            ASSERT_TRUE(stream.WriteAll("tail", 4));
            ASSERT_TRUE(stream.Close());
        }
        std::string expected = "head\r\n";
        for (int e = 0; e < exports; ++e)
            expected += rows.text;
        expected += "tail";
        const std::string written = ReadAll(path);
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
    }
}

// A file that can take no more (the process's file-size limit stands for a full
// disk) fails the export, whether the titles or a piece reaches the limit.
TEST(BlockFileExportsTest, ATextExportIntoAFileThatFillsUpFails)
{
    const SLongTwoChannels rows;
    CExportBlock f(1000.0, {{"A", "V", rows.a}, {"B", "V", rows.b}});
    CTempDir dir;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // Past the limit a write fails with EFBIG instead of ending the process.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (const rlim_t room : {rlim_t{4}, rlim_t{100}, rlim_t{3} << 20})
    {
        SCOPED_TRACE(room);
        const std::filesystem::path path = dir.Path() / ("full" + std::to_string(room) + ".txt");
        int32_t result = 0;
        {
            wxFFileOutputStream stream(path.string(), "wb");
            ASSERT_TRUE(stream.IsOk());
            rlimit limit = before;
            limit.rlim_cur = std::min(room, before.rlim_max);
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
            ExportParameters options;
            options.include_titles = true;
            double start = 0.0, duration = 1000.0;
            result = f.block.ExportText(stream, "\t", f.channels, start, duration, options);
            stream.Close();
            setrlimit(RLIMIT_FSIZE, &before);
        }
        EXPECT_EQ(result, vgf::ERR_OPEN_FILE_WRITE);
        EXPECT_LE(std::filesystem::file_size(path), room);
    }
    std::signal(SIGXFSZ, oldHandler);
}

TEST(BlockFileExportsTest, LongMatricesReadBackWholeByIndependentReader)
{
#if !VGF_HAVE_MATIO
    GTEST_SKIP() << "libmatio is not installed";
#endif
    // Long enough that every column is written in several slices, from an offset
    // into the block; B ends early (zeros after it) and a third channel is missing.
    constexpr int N = 100000;
    std::vector<float> a, b;
    for (int i = 0; i < N; ++i)
        a.push_back(static_cast<float>(i % 1000) - 500.0f);
    for (int i = 0; i < N / 2; ++i)
        b.push_back(0.25f * static_cast<float>(i));
    CExportBlock f(1000.0, {{"A", "mV", a}, {"B", "mV", b}}, N);
    f.AddMissingChannel(7, "Gone");
    struct CCase
    {
        int32_t every;
        int32_t mode;
    };
    for (const CCase c : {CCase{1, ExportParameters::VALUE_AT}, CCase{1, ExportParameters::MEAN_VALUE},
                          CCase{4, ExportParameters::MAX_VALUE}})
    {
        SCOPED_TRACE(c.every);
        CTempDir dir;
        const auto path = dir.Path() / "long.mat";
        CCheckedFile file(wxString::FromUTF8(path.string()), "wb");
        ASSERT_TRUE(file.IsOpened());
        ASSERT_TRUE(CMatlab().WriteHeader(file, 1));
        int32_t counter = 0;
        double start = 10.0, duration = 100.0; // samples 10000 to the end
        ASSERT_EQ(f.block.ExportMatlab(file, f.channels, start, duration, 0, counter, c.mode, c.every), 0);
        ASSERT_TRUE(file.Close());

        std::vector<SMatVariable> vars;
        std::string error;
        ASSERT_TRUE(ReadWithMatio(path.string(), vars, error)) << error;
        ASSERT_EQ(vars.size(), 2u);
        const size_t rows = static_cast<size_t>((N - 10000) / c.every);
        EXPECT_EQ(vars[1].name, "b0");
        ASSERT_EQ(vars[1].dims, (std::vector<size_t>{rows, 4}));
        const std::vector<double>& v = vars[1].values;
        for (size_t r = 0; r < rows; ++r)
        {
            const int first = 10000 + static_cast<int>(r) * c.every;
            // The largest of each group of four is its last sample, in both channels.
            const int at = c.every == 1 ? first : first + c.every - 1;
            const double expectedA = static_cast<double>(at % 1000) - 500.0;
            // Beyond a channel's samples its rows hold NaN, MATLAB's missing value.
            const double expectedB = first < N / 2 ? 0.25 * std::min(at, N / 2 - 1) : NAN;
            ASSERT_DOUBLE_EQ(v[r], 10.0 + static_cast<double>(r * static_cast<size_t>(c.every)) / 1000.0) << r;
            ASSERT_EQ(v[rows + r], expectedA) << r;
            if (std::isnan(expectedB))
                ASSERT_TRUE(std::isnan(v[2 * rows + r])) << r;
            else
                ASSERT_EQ(v[2 * rows + r], expectedB) << r;
            ASSERT_TRUE(std::isnan(v[3 * rows + r])) << r;
        }
    }
}

}  // namespace BlockFileExportsTestFile
