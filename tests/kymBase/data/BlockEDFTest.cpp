// EDF+ export of a block, read back by libbiosig, and EDF/BDF import of files that
// EDFlib wrote here directly (not through the block's exporter). Expected values
// are the fixture's samples and the worked numbers of the format.
#include "data/Block.h"

#include "data/BandLimitedResampler.h"
#include "data/EDFFile.h"
#include "data/ExportParameters.h"
#include "foundation/CpuFeatures.h"
#include "support/CommaLocale.h"
#include "support/ExportBlock.h"
#include "support/IndependentReaders.h"
#include "support/TempDir.h"

#include <edflib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace BlockEDFTestFile
{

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

// The annotations a reader gives, as onsets (s) and texts: the expected ones, in time
// order (readers may order annotations of one time as they like).
void ExpectAnnotations(std::vector<std::pair<double, std::string>> read,
                       std::vector<std::pair<double, std::string>> expected, double tolerance, const char* what)
{
    std::sort(read.begin(), read.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(read.size(), expected.size()) << what;
    for (size_t e = 0; e < expected.size(); ++e)
    {
        EXPECT_NEAR(read[e].first, expected[e].first, tolerance) << what << " " << e;
        EXPECT_EQ(read[e].second, expected[e].second) << what << " " << e;
    }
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
    // 64 marks in the one record of 1 s: mark m at sample m % 10. (No text is the
    // start of another: libbiosig would take "m1" for an "m10" read before it.)
    static std::vector<std::string> crowdedNames;
    crowdedNames.clear();
    for (int m = 0; m < 64; ++m)
        crowdedNames.push_back(wxString::Format("c%02d", m).ToStdString());
    std::vector<std::pair<const char*, int32_t>> crowded;
    std::vector<std::pair<double, std::string>> crowdedOut = {{0.0, "Block starts"}};
    for (int m = 0; m < 64; ++m)
    {
        crowded.emplace_back(crowdedNames[static_cast<size_t>(m)].c_str(), m % 10);
        crowdedOut.emplace_back((m % 10) / 10.0, crowdedNames[static_cast<size_t>(m)]);
    }

    const std::vector<Case> cases = {
        // 10.5 s at 100 Hz: records of 1.05 s hold the samples without zeros after them;
        // the mark at sample 250 lies at 2.5 s; the mark at u is not written. Values
        // reach far beyond any displayed range (-500 .. 1490), and a flat channel
        // still gets a range.
        {"10.5 s at 100 Hz",
         100.0,
         {{"Left Arm", "mV", Series(1050, [](int i) { return static_cast<float>((i % 200) * 10 - 500); })},
          {"Flat", "mmHg", Series(1050, [](int) { return 3.0f; })}},
         {{"stim", 250}, {"late", 1049}, {"after", 1050}},
         1050,
         {{0.0, "Block starts"}, {2.5, "stim"}, {10.49, "late"}}},
        // Below 1 Hz: one sample per record, records of 2 s.
        {"0.5 Hz",
         0.5,
         {{"Temp", "K", Series(7, [](int i) { return 36.0f + 0.1f * static_cast<float>(i); })}},
         {{"meal", 3}},
         7,
         {{0.0, "Block starts"}, {6.0, "meal"}}},
        // 2.5 Hz: 12 samples make 2 records of 2.4 s (6 samples each), not 3 of 2 s.
        {"2.5 Hz",
         2.5,
         {{"Slow", "V", Series(12, [](int i) { return static_cast<float>(i); })}},
         {{"half", 5}},
         12,
         {{0.0, "Block starts"}, {2.0, "half"}}},
        // 150 marks in 3 s need more than one annotation signal.
        {"more marks than records", 10.0, {{"X", "V", Series(30, [](int i) { return static_cast<float>(i); })}},
         many, 30, manyOut},
        // Once refused: EDFlib's 64 annotation slots a record could not hold them with "Block starts".
        {"64 marks in one record", 10.0, {{"X", "V", Series(10, [](int i) { return static_cast<float>(i); })}},
         crowded, 10, crowdedOut},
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
            // Half a step of the 16-bit scale over the samples' range (each sample is the
            // nearest step), and a little more for the rounding of the header's texts; a
            // flat channel gets a range of a few units around its value.
            const auto [low, high] = std::minmax_element(column.samples.begin(), column.samples.end());
            const double range = std::max({static_cast<double>(*high), 0.0}) - std::min({static_cast<double>(*low), 0.0});
            const double step = 0.5 * std::max(range, 8.0) / 65534.0 * 1.01;
            for (size_t i = 0; i < c.fileSamples; ++i)
            {
                const double expected = i < column.samples.size() ? column.samples[i] : 0.0;
                ASSERT_NEAR(file.samples[ch][i], expected, step) << c.what << " channel " << ch << " sample " << i;
            }
        }
        std::vector<std::pair<double, std::string>> read;
        for (const SBiosigEvent& e : file.events)
            read.emplace_back(e.onset, e.text);
        ExpectAnnotations(read, c.annotations, 1e-3, c.what);
        // The start date and time fields of the header (bytes 168 to 183), as the format lays them out.
        EXPECT_EQ(ReadAll(path).substr(168, 16), "01.01.2410.00.00") << c.what;
    }
}

namespace
{
// A field of every signal in an EDF header, as the format lays it out: after the
// 256 bytes of the file's own fields, each field for all signals in turn.
std::vector<std::string> SignalField(const std::string& bytes, const std::string& name)
{
    static const std::vector<std::pair<std::string, size_t>> fields = {
        {"label", 16},   {"transducer", 80}, {"dimension", 8}, {"physical minimum", 8},
        {"physical maximum", 8}, {"digital minimum", 8}, {"digital maximum", 8}, {"prefiltering", 80},
        {"samples", 8},  {"reserved", 32}};
    const size_t ns = static_cast<size_t>(std::stoi(bytes.substr(252, 4)));
    size_t at = 256;
    for (const auto& [field, width] : fields)
    {
        if (field == name)
        {
            std::vector<std::string> out;
            for (size_t s = 0; s < ns; ++s)
            {
                std::string text = bytes.substr(at + s * width, width);
                out.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
            }
            return out;
        }
        at += width * ns;
    }
    return {};
}

double Wave(int i) { return 3.3 * std::sin(i * 0.0123) + 0.001 * (i % 7); }
} // namespace

TEST(BlockEDFTest, ReadersSeeWholeMarksNearestValuesStandardUnitsAndTheRecordedLength)
{
    const bool mne = std::system("/usr/bin/python3 -c 'import mne' >/dev/null 2>&1") == 0;
#if !VGF_HAVE_BIOSIG
    if (!mne)
        GTEST_SKIP() << "neither libbiosig nor MNE is installed";
#endif
    const std::string longText =
        "Bolus of 2 ml saline given through the left jugular catheter while the animal breathed on its own, "
        "pressure settled after about forty seconds";
    struct Case
    {
        const char* what;
        double rate;
        int samples;
        std::vector<const char*> units;      // the channels' units as the program names them
        std::vector<std::string> edfUnits;   // as the file must state them
        std::vector<std::pair<std::string, int>> marks;
        // What readers see: samples per channel, and zeros after the recorded ones.
        int64_t fileSamples;
        std::string recordingNote; // the end of the header's recording field
    };
    const std::vector<Case> cases = {
        // 8.81 s: records of 0.881 s hold the samples exactly.
        {"8.81 s at 1000 Hz", 1000.0, 8810, {"Volt", "mV"}, {"V", "mV"},
         {{longText, 1234}, {"Str\xC3\xB6me \xC2\xB5-Welle \xE2\x9C\x93", 4000}, {"late", 8809}}, 8810, ""},
        // 6101 samples (a prime) at 100 Hz: no record length between 0.1 s and 60 s divides
        // them, so 99 zeros fill the 62nd second, and the file says so.
        {"61.01 s at 100 Hz", 100.0, 6101, {"\xC2\xB5V", "\xC2\xB0" "C"}, {"uV", "degC"},
         {{longText, 6100}}, 6200, "Recorded 61.01 s, zero-filled to 62 s"},
        // Units a reader knows by EDF's spelling, and one it has none for.
        {"units", 10.0, 20, {"Volts", "DegC", "%", "mmHg", "ohm", "kohm", "L/s"},
         {"V", "degC", "%", "mmHg", "Ohm", "kOhm", "L/s"}, {}, 20, ""},
    };
    CTempDir dir;
    for (const Case& c : cases)
    {
        std::vector<SExportColumn> columns;
        for (size_t ch = 0; ch < c.units.size(); ++ch)
        {
            std::vector<float> values;
            for (int i = 0; i < c.samples; ++i)
                values.push_back(static_cast<float>(Wave(i) * static_cast<double>(ch + 1)));
            columns.push_back({wxString::Format("Ch%zu", ch), wxString::FromUTF8(c.units[ch]), values});
        }
        CExportBlock f(c.rate, columns);
        std::vector<std::pair<double, std::string>> expected = {{0.0, "Block starts"}};
        for (const auto& [text, index] : c.marks)
        {
            f.block.AddMark(wxString::FromUTF8(text), index, -1);
            expected.emplace_back(index / c.rate, text);
        }
        if (c.fileSamples > c.samples)
            expected.emplace_back(c.samples / c.rate, "Block ends, zeros follow");
        const auto path = dir.Path() / "marks.edf";
        double start = 0.0, duration = 1000.0;
        ExportReport report;
        {
            // Written under a comma-decimal locale, read back under the C locale.
            CScopedCommaLocale comma;
            ASSERT_TRUE(comma.IsActive());
            ASSERT_EQ(f.block.ExportEDF(Wx(path), f.channels, start, duration, &report), 0) << c.what;
        }
        ASSERT_EQ(report.files.size(), 1u) << c.what;
        EXPECT_EQ(report.notes.size(), c.fileSamples > c.samples ? 1u : 0u) << c.what;
        if (!report.notes.empty())
            EXPECT_TRUE(report.notes[0].Contains("61.01 s") && report.notes[0].Contains("62 s")) << report.notes[0];

        // The header as the format lays it out: the units, and the scale each sample is read with.
        const std::string bytes = ReadAll(path);
        std::vector<std::string> dimensions = c.edfUnits;
        dimensions.push_back(""); // the annotation signal's
        EXPECT_EQ(SignalField(bytes, "dimension"), dimensions) << c.what;
        const std::string recording = bytes.substr(88, 80);
        if (c.recordingNote.empty())
            EXPECT_EQ(recording.find("zero"), std::string::npos) << c.what << ": " << recording;
        else
            EXPECT_NE(recording.find(c.recordingNote), std::string::npos) << c.what << ": " << recording;
        const auto lows = SignalField(bytes, "physical minimum");
        const auto highs = SignalField(bytes, "physical maximum");
        std::vector<double> halfSteps;
        for (size_t ch = 0; ch < columns.size(); ++ch)
            halfSteps.push_back(0.5 * (std::stod(highs[ch]) - std::stod(lows[ch])) / 65534.0 * (1.0 + 1e-9));
        auto expectedAt = [&](size_t ch, size_t i) {
            return i < columns[ch].samples.size() ? static_cast<double>(columns[ch].samples[i]) : 0.0;
        };

        if (mne)
        {
            SMneFile file;
            std::string error;
            ASSERT_TRUE(ReadWithMne(path.string(), file, error)) << c.what << ": " << error;
            EXPECT_DOUBLE_EQ(file.rate, c.rate) << c.what;
            EXPECT_EQ(file.samples, c.fileSamples) << c.what;
            ASSERT_EQ(file.values.size(), columns.size()) << c.what;
            // MNE reads electrical units as volts.
            const std::map<std::string, double> volts = {{"V", 1.0}, {"mV", 1e-3}, {"uV", 1e-6}};
            for (size_t ch = 0; ch < columns.size(); ++ch)
                if (volts.count(c.edfUnits[ch]) != 0)
                    EXPECT_EQ(file.scales[ch], volts.at(c.edfUnits[ch])) << c.what << " " << c.edfUnits[ch];
            for (size_t ch = 0; ch < columns.size(); ++ch)
                for (size_t i = 0; i < static_cast<size_t>(c.fileSamples); ++i)
                    ASSERT_NEAR(file.values[ch][i], expectedAt(ch, i), halfSteps[ch])
                        << c.what << " MNE channel " << ch << " sample " << i;
            std::vector<std::pair<double, std::string>> read;
            for (const SMneAnnotation& a : file.annotations)
                read.emplace_back(a.onset, a.text);
            ExpectAnnotations(read, expected, 1e-7, c.what);
        }
#if VGF_HAVE_BIOSIG
        SBiosigFile file;
        std::string error;
        ASSERT_TRUE(ReadWithBiosig(path.string(), file, error)) << c.what << ": " << error;
        ASSERT_EQ(file.samples.size(), columns.size()) << c.what;
        // libbiosig has no code of its own for degC and L/s (it says "?").
        for (size_t ch = 0; ch < columns.size(); ++ch)
            if (c.edfUnits[ch] != "degC" && c.edfUnits[ch] != "L/s")
                EXPECT_EQ(file.units[ch], c.edfUnits[ch]) << c.what;
        for (size_t ch = 0; ch < columns.size(); ++ch)
        {
            EXPECT_NEAR(file.rates[ch], c.rate, 1e-9) << c.what;
            ASSERT_EQ(file.samples[ch].size(), static_cast<size_t>(c.fileSamples)) << c.what;
            for (size_t i = 0; i < file.samples[ch].size(); ++i)
                ASSERT_NEAR(file.samples[ch][i], expectedAt(ch, i), halfSteps[ch])
                    << c.what << " libbiosig channel " << ch << " sample " << i;
        }
        std::vector<std::pair<double, std::string>> read;
        for (const SBiosigEvent& e : file.events)
            read.emplace_back(e.onset, e.text);
        ExpectAnnotations(read, expected, 1e-3, c.what);
#endif
    }
}

TEST(BlockEDFTest, AnExportedFileImportsBackWhole)
{
    // Records of 0.881 s (8.81 s at 1000 Hz) through the program's own EDF import.
    std::vector<float> values;
    for (int i = 0; i < 8810; ++i)
        values.push_back(static_cast<float>(Wave(i)));
    CExportBlock f(1000.0, {{"Pressure", "mmHg", values}});
    CTempDir dir;
    const auto path = dir.Path() / "round.edf";
    double start = 0.0, duration = 100.0;
    ASSERT_EQ(f.block.ExportEDF(Wx(path), f.channels, start, duration), 0);

    CEDFFile file;
    ASSERT_EQ(file.Open(Wx(path)), 0);
    ASSERT_EQ(file.GetSignalCount(), 1);
    EXPECT_EQ(file.GetSampleRate(0), 1000);
    EXPECT_EQ(file.GetSamplesInFile(0), 8810);
    EXPECT_EQ(file.GetLabel(0).Strip(wxString::both), "Pressure");
    EXPECT_EQ(file.GetPhysicalDimension(0).Strip(wxString::both), "mmHg");
    CAcquisitionSettings s;
    s.m_ain_settings.assign(1, CChannelUnitsSettings());
    s.m_analog_used = 1;
    s.SetSpeed(1000.0);
    CBlock block(0);
    ASSERT_EQ(block.ImportEDFFile(s, file, Wx(dir.Path() / "blk0")), 0);
    ASSERT_EQ(block.GetPointCount(), 8810);
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const double halfStep = 0.5 * (*high - *low) / 65534.0 * 1.01;
    for (int32_t i = 0; i < 8810; ++i)
        ASSERT_NEAR(block.FindDataChannel(0)->GetSample(i), values[static_cast<size_t>(i)], halfStep) << i;
}

// An export of several megabytes, written in many pieces converted side by side:
// every sample of every signal, read back by EDFlib, is the nearest 16-bit step of
// the scale the header states (worked here from EDFlib's header fields), in order;
// a channel that ends early and one without samples continue with zeros. On every
// path the processor offers.
TEST(BlockEDFTest, LongExportsReadBackWholeInOrder)
{
    constexpr int N = 600000; // 10 minutes at 1 kHz: 4.8 MB of samples
    constexpr int SHORT = 412345;
    std::vector<float> a(N), b(N), c(SHORT);
    for (int i = 0; i < N; ++i)
    {
        a[static_cast<size_t>(i)] = static_cast<float>(i % 4099) * 0.25f - 300.0f;
        b[static_cast<size_t>(i)] = static_cast<float>(Wave(i));
    }
    for (int i = 0; i < SHORT; ++i)
        c[static_cast<size_t>(i)] = static_cast<float>((int64_t{i} * 7919) % 20001 - 10000);
    CExportBlock f(1000.0, {{"A", "mV", a}, {"B", "mV", b}, {"C", "uV", c}}, N);
    f.AddMissingChannel(9, "Gone");
    const std::vector<const std::vector<float>*> columns = {&a, &b, &c, nullptr};
    for (const bool baseline : {false, true})
    {
        SCOPED_TRACE(baseline ? "baseline" : "widest vectors");
        vgf::LimitToBaselineVectors(baseline);
        CTempDir dir;
        const auto path = dir.Path() / "long.edf";
        double start = 0.0, duration = 1000.0;
        ASSERT_EQ(f.block.ExportEDF(Wx(path), f.channels, start, duration), 0);
        ASSERT_GT(std::filesystem::file_size(path), uintmax_t{4} << 20);
        edf_hdr_struct header{};
        ASSERT_EQ(edfopen_file_readonly(path.string().c_str(), &header, EDFLIB_DO_NOT_READ_ANNOTATIONS), 0);
        ASSERT_EQ(header.edfsignals, 4);
        std::vector<int> digital(N);
        for (int s = 0; s < 4; ++s)
        {
            ASSERT_EQ(edfread_digital_samples(header.handle, s, N, digital.data()), N);
            const double low = header.signalparam[s].phys_min, high = header.signalparam[s].phys_max;
            const double step = (high - low) / 65534.0;
            int wrong = 0;
            for (int i = 0; i < N && wrong < 5; ++i)
            {
                const std::vector<float>* column = columns[static_cast<size_t>(s)];
                const double v =
                    column != nullptr && i < static_cast<int>(column->size()) ? (*column)[static_cast<size_t>(i)] : 0.0;
                const double expected = std::clamp(std::round((v - low) / step) - 32767.0, -32767.0, 32767.0);
                if (digital[static_cast<size_t>(i)] != static_cast<int>(expected))
                {
                    ADD_FAILURE() << "signal " << s << " sample " << i << ": " << digital[static_cast<size_t>(i)]
                                  << " instead of " << expected;
                    ++wrong;
                }
            }
        }
        edfclose_file(header.handle);
    }
    vgf::LimitToBaselineVectors(false);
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
    std::vector<wxString> notes;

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
        return block.ImportEDFFile(s, file, Wx(dir.Path() / "blk0"), {}, {}, &notes);
    }
};
} // namespace

// A signal at the block's rate keeps every sample (within the writer's step, which
// truncates: 0.31 over +-10000 in 16 bits); one of another rate is converted and
// said, naming the signal and both rates.
TEST(BlockEDFTest, SignalsAtTheBlockRateKeepEverySample)
{
    struct Case
    {
        const char* what;
        std::vector<int> rates;
        double blockRate;
        int type;
        int32_t points;
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"256", {256}, 256.0, EDFLIB_FILETYPE_EDFPLUS, 512, {}},
        {"360", {360}, 360.0, EDFLIB_FILETYPE_EDFPLUS, 720, {}},
        {"equal rates, two signals", {100, 100}, 100.0, EDFLIB_FILETYPE_EDFPLUS, 200, {}},
        {"24-bit samples at 360", {360}, 360.0, EDFLIB_FILETYPE_BDFPLUS, 720, {}},
        {"a slower second signal", {360, 90}, 360.0, EDFLIB_FILETYPE_EDFPLUS, 720,
         // The band kept: 95 % of the 45 Hz the slower rate holds, within half a step of EDF's 16 bits.
         {"Signal 2 (\"Sig 1\") was sampled at 90 samples/s; it was converted to the block's 360 samples/s by "
          "band-limited sinc interpolation (the band up to 42.75 Hz kept within half a step of 16 bits)."}},
    };
    for (const Case& c : cases)
    {
        ImportFixture f;
        ASSERT_EQ(f.Import(c.rates, c.blockRate, c.type), 0) << c.what;
        EXPECT_EQ(f.block.GetPointCount(), c.points) << c.what;
        EXPECT_EQ(f.block.GetRate(), c.blockRate) << c.what;
        std::vector<std::string> notes;
        for (const wxString& note : f.notes)
            notes.push_back(note.utf8_string());
        EXPECT_EQ(notes, c.notes) << c.what;
        for (size_t s = 0; s < c.rates.size(); ++s)
        {
            const CDataChannel* channel = f.block.FindDataChannel(static_cast<int32_t>(s));
            ASSERT_NE(channel, nullptr);
            ASSERT_EQ(channel->GetSampleCount(), c.points) << c.what;
            if (c.rates[s] != c.blockRate)
                continue; // the converted signal's values: BandLimitedResamplerTest, and below
            for (int i = 0; i < c.points; ++i)
                ASSERT_NEAR(channel->GetSample(i), static_cast<double>(s) * 1000.0 + i / 4, 0.31)
                    << c.what << " sample " << i;
        }
        // The block folder holds the block as a recording leaves it.
        for (const char* name : {"marks.txt", "blk_setting.txt", "CH000.dat"})
            EXPECT_TRUE(std::filesystem::exists(f.dir.Path() / "blk0" / name)) << c.what << " " << name;
    }
}

// Three records of 1 s at 100 a second written by EDFlib, damaged as a writer that
// stopped early leaves them, or as a reader can make nothing of: the whole records
// the file holds are imported, each sample as written, and what was not read is
// said; a file without a whole record is refused before anything is read.
TEST(BlockEDFTest, DamagedFilesImportTheirWholeRecordsOrAreRefused)
{
    CTempDir dir;
    const auto good = dir.Path() / "good.edf";
    WriteEdflibFile(good, EDFLIB_FILETYPE_EDFPLUS, {100}, 3);
    const std::string bytes = ReadAll(good);
    struct Case
    {
        const char* what;
        std::string bytes;
        int32_t points;     // -1: refused when opened
        const char* note;   // the first words of what the import says
    };
    std::string bigCount = bytes;
    bigCount.replace(236, 8, "99999999"); // the number of data records
    const std::vector<Case> cases = {
        {"cut in the middle of a record", bytes.substr(0, bytes.size() - 50), 200,
         "The header announces 3 data records (the header field \"number of data records\", bytes 237 to 244), but "
         "the file holds 2 whole ones and "},
        {"a header promising more records than the file holds", bigCount, 300,
         "The header announces 99999999 data records"},
        {"only the header", bytes.substr(0, 512), -1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto path = dir.Path() / "bad.edf";
        std::ofstream(path, std::ios::binary) << c.bytes;
        CEDFFile file;
        if (c.points < 0)
        {
            EXPECT_NE(file.Open(Wx(path)), 0);
            continue;
        }
        ASSERT_EQ(file.Open(Wx(path)), 0) << file.GetOpenError();
        CBlock block(0);
        CAcquisitionSettings s;
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        s.m_analog_used = 1;
        s.SetSpeed(100.0);
        std::vector<wxString> notes;
        ASSERT_EQ(block.ImportEDFFile(s, file, Wx(dir.Path() / "blk0"), {}, {}, &notes), 0);
        ASSERT_EQ(block.GetPointCount(), c.points);
        // Sample i is i / 4 (within the writer's step of 0.31).
        for (int32_t i = 0; i < c.points; ++i)
            ASSERT_NEAR(block.FindDataChannel(0)->GetSample(i), i / 4, 0.31) << i;
        ASSERT_FALSE(notes.empty());
        EXPECT_TRUE(notes.front().StartsWith(c.note)) << notes.front();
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
        {"24-bit, equal rate and slower ones", EDFLIB_FILETYPE_BDFPLUS, {100000, 50000, 1000}, 30, 100000.0},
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
            for (int64_t k = 0; k < count; k += 997)
            {
                const int64_t d = dmin + (k * 7919 + static_cast<int64_t>(sig) * 131) % (int64_t{dmax} - dmin + 1);
                const double physical = static_cast<double>(d - dmin) * (800.0 + static_cast<double>(sig)) /
                                            (static_cast<double>(dmax) - dmin) -
                                        300.0;
                ASSERT_NEAR(library[static_cast<size_t>(k)], physical, 1e-9 * 800.0) << c.what;
            }
            // A signal at the block rate gives sample i. One at another rate is the whole
            // signal in order, converted as a whole: what the converter makes of
            // EDFlib's own reading (the conversion itself is checked against scipy in
            // BandLimitedResamplerTest).
            std::vector<float> expected(library.begin(), library.end());
            if (c.rates[sig] != c.blockRate)
            {
                const std::vector<float> in = expected;
                ASSERT_TRUE(CBandLimitedResampler(c.rates[sig], c.blockRate, bdf ? 24 : 16)
                                .Convert(in.data(), in.size(), static_cast<size_t>(points), expected));
            }
            int mismatches = 0;
            for (int32_t i = 0; i < points && mismatches < 5; ++i)
                if (channel->GetSample(i) != expected[static_cast<size_t>(i)])
                {
                    ++mismatches;
                    ADD_FAILURE() << c.what << " signal " << sig << " sample " << i << ": " << channel->GetSample(i)
                                  << " instead of " << expected[static_cast<size_t>(i)];
                }
        }
        edfclose_file(header.handle);
    }
}

}  // namespace BlockEDFTestFile
