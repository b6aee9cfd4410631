// The EDF+ writer's 16-bit samples against the plain formula, worked here from the
// header the file states: digital = round((value - physical minimum) / step) - 32767
// within the digital range, step = (physical maximum - minimum) / 65534, a value
// that is not a number written as zero. Random samples of every size of step,
// values on and next to half steps, infinities and values that are not numbers
// (also below a range of positive samples), on every path the processor offers.
#include "data/EDFWriter.h"

#include "foundation/CpuFeatures.h"
#include "support/FileBytes.h"
#include "support/TempDir.h"

#include <edflib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace EDFWriterTestFile
{

namespace
{
double Field(const std::string& bytes, size_t at, size_t width) { return std::stod(bytes.substr(at, width)); }
} // namespace

TEST(EDFWriterTest, SamplesAreTheNearestStepOfTheStatedScale)
{
    // 1000 Hz, 10 records of one second.
    constexpr int N = 10000;
    std::vector<float> samples;
    uint32_t noise = 2024;
    for (int i = 0; i < N; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        samples.push_back(static_cast<float>(static_cast<int32_t>(noise >> 8) % 2000000 - 1000000) / 1000.0f);
    }
    samples[0] = -1000.0f;
    samples[1] = 1000.0f;
    samples[2] = std::numeric_limits<float>::quiet_NaN();
    samples[3] = std::numeric_limits<float>::infinity();
    samples[4] = -std::numeric_limits<float>::infinity();
    samples[5] = 0.0f;
    samples[6] = -0.0f;
    // The scale spans the finite samples only: -1000 and 1000 are the ends.
    samples[7] = std::numeric_limits<float>::quiet_NaN();
    samples[N - 1] = std::numeric_limits<float>::infinity();
    // Values on half steps of the scale (the quotient ends in .5 as near as a float comes).
    const double step = 2000.0 / 65534.0;
    for (int k = 0; k < 2000; ++k)
        samples[static_cast<size_t>(100 + k)] = static_cast<float>(-1000.0 + (k * 31 + 0.5) * step);

    // A second signal of positive samples only, with values that are not numbers:
    // written as zero, below its scale.
    std::vector<float> positive(N);
    for (int i = 0; i < N; ++i)
        positive[static_cast<size_t>(i)] = i % 7 == 3 ? std::numeric_limits<float>::quiet_NaN()
                                                      : 5.0f + static_cast<float>(i % 1000) * 0.01f;

    for (const bool baseline : {false, true})
    {
        SCOPED_TRACE(baseline ? "baseline" : "widest vectors");
        vgf::LimitToBaselineVectors(baseline);
        CEDFWriter::SLayout layout;
        ASSERT_TRUE(CEDFWriter::ChooseLayout(N, 1000.0, 2, layout));
        CEDFWriter writer(layout, wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
        writer.AddSignal({"A", "uV", samples.data(), N});
        writer.AddSignal({"B", "uV", positive.data(), N});
        CTempDir dir;
        const auto path = dir.Path() / "a.edf";
        ASSERT_EQ(writer.Write(wxString::FromUTF8(path.string())), 0);

        const std::string bytes = test_files::ReadFile(path);
        constexpr size_t SIGNALS = 3; // the samples and the annotations
        const size_t headerBytes = static_cast<size_t>(Field(bytes, 184, 8));
        ASSERT_EQ(headerBytes, 256 * (SIGNALS + 1));
        const size_t countsAt = 256 + SIGNALS * (16 + 80 + 8 + 8 + 8 + 8 + 8 + 80);
        const auto perRecord = static_cast<size_t>(Field(bytes, countsAt, 8));
        const auto annotations = static_cast<size_t>(Field(bytes, countsAt + 16, 8));
        ASSERT_EQ(perRecord, 1000u);
        for (size_t signal = 0; signal < 2; ++signal)
        {
            const std::vector<float>& values = signal == 0 ? samples : positive;
            const double low = Field(bytes, 256 + SIGNALS * (16 + 80 + 8) + 8 * signal, 8);
            const double high = Field(bytes, 256 + SIGNALS * (16 + 80 + 8 + 8) + 8 * signal, 8);
            if (signal == 0)
            {
                EXPECT_EQ(low, -1000.0);
                EXPECT_EQ(high, 1000.0);
            }
            else
                EXPECT_GE(low, 4.99);
            const double stated = (high - low) / 65534.0;
            int wrong = 0;
            for (size_t i = 0; i < N && wrong < 10; ++i)
            {
                const size_t record = i / perRecord;
                const size_t at = headerBytes + record * 2 * (2 * perRecord + annotations) + 2 * (signal * perRecord) +
                                  2 * (i % perRecord);
                const auto digital =
                    static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(bytes[at])) |
                                         static_cast<uint16_t>(static_cast<unsigned char>(bytes[at + 1])) << 8);
                const double v = std::isnan(values[i]) ? 0.0 : static_cast<double>(values[i]);
                const double expected = std::clamp(std::round((v - low) / stated) - 32767.0, -32767.0, 32767.0);
                if (digital != static_cast<int16_t>(expected))
                {
                    ADD_FAILURE() << "signal " << signal << " sample " << i << " (" << values[i] << "): " << digital
                                  << " instead of " << expected;
                    ++wrong;
                }
            }
        }
    }
    vgf::LimitToBaselineVectors(false);
}

// The physical range the header states spans the finite samples: a value that is
// not a number or an infinity anywhere (first, in the middle, among the last few
// samples past a multiple of sixteen) leaves it alone, and a signal without a
// finite sample gets the flat range of zero. Ends worked by hand.
TEST(EDFWriterTest, TheStatedRangeSpansTheFiniteSamples)
{
    constexpr int N = 10000;
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    struct SCase
    {
        const char* name;
        int64_t count; // the samples the signal has; zeros after them
        std::vector<std::pair<int, float>> set; // on top of 1.5 everywhere
        const char* low;
        const char* high;
    };
    const std::vector<SCase> cases = {
        {"plain", N, {{17, -2.25f}, {9000, 3.75f}}, "-2.25", "3.75"},
        {"ends first and last", N, {{0, -7.5f}, {N - 1, 8.125f}}, "-7.5", "8.125"},
        {"not numbers", N, {{0, NaN}, {5, -2.5f}, {6, NaN}, {4001, 4.5f}, {N - 1, NaN}}, "-2.5", "4.5"},
        {"infinities", N, {{3, INF}, {10, -4.0f}, {11, -INF}, {500, 6.0f}}, "-4", "6"},
        {"ends in the last few", N - 5, {{N - 6, 9.5f}, {N - 7, NaN}, {N - 8, -0.5f}}, "-0.5", "9.5"},
        {"only not numbers", N, {{-1, NaN}}, "-1", "1"},
        {"only infinities", N, {{-1, INF}}, "-1", "1"},
    };
    for (const bool baseline : {false, true})
    {
        vgf::LimitToBaselineVectors(baseline);
        CEDFWriter::SLayout layout;
        ASSERT_TRUE(CEDFWriter::ChooseLayout(N, 1000.0, cases.size(), layout));
        CEDFWriter writer(layout, wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
        std::vector<std::vector<float>> signals;
        for (const SCase& c : cases)
        {
            std::vector<float> values(N, 1.5f);
            for (const auto& [at, value] : c.set)
                if (at < 0)
                    std::fill(values.begin(), values.end(), value);
                else
                    values[static_cast<size_t>(at)] = value;
            signals.push_back(std::move(values));
        }
        for (size_t k = 0; k < cases.size(); ++k)
            writer.AddSignal({cases[k].name, "uV", signals[k].data(), cases[k].count});
        CTempDir dir;
        const auto path = dir.Path() / "range.edf";
        ASSERT_EQ(writer.Write(wxString::FromUTF8(path.string())), 0);
        const std::string bytes = test_files::ReadFile(path);
        const size_t total = cases.size() + 1; // and the annotations
        for (size_t k = 0; k < cases.size(); ++k)
        {
            SCOPED_TRACE(std::string(cases[k].name) + (baseline ? ", baseline" : ""));
            const auto text = [&](size_t at) {
                std::string field = bytes.substr(at, 8);
                field.erase(field.find_last_not_of(' ') + 1);
                return field;
            };
            EXPECT_EQ(text(256 + total * (16 + 80 + 8) + 8 * k), cases[k].low);
            EXPECT_EQ(text(256 + total * (16 + 80 + 8 + 8) + 8 * k), cases[k].high);
        }
    }
    vgf::LimitToBaselineVectors(false);
}

// The identification fields in EDF+'s form (EDF+ specification, 2.1.3.3 and
// 2.1.3.2: items between single blanks, unknown items "X", blanks inside an item
// as "_"); the worked examples are the specification's own where it gives them.
TEST(EDFWriterTest, IdentityFieldsTakeTheEdfPlusForm)
{
    struct Patient
    {
        const char* what;
        const char* given;
        const char* field;
    };
    const Patient patients[] = {
        {"none", "", "X X X X"},
        {"the specification's example", "MCH-0234567 F 02-MAY-1951 Haagse_Harry",
         "MCH-0234567 F 02-MAY-1951 Haagse_Harry"},
        {"all unknown, with more items", "X X X X Ward_7 bed_2", "X X X X Ward_7 bed_2"},
        {"blanks around it", "  MCH-0234567 M X Haagse_Harry  ", "MCH-0234567 M X Haagse_Harry"},
        {"a plain EDF's free text", "John Doe 1980", "X X X X John_Doe_1980"},
        {"a sex EDF+ does not know", "MCH-0234567 Q 02-MAY-1951 Harry", "X X X X MCH-0234567_Q_02-MAY-1951_Harry"},
        {"a birthdate not in EDF+'s form", "7 F 1951-05-02 Harry", "X X X X 7_F_1951-05-02_Harry"},
        {"letters beyond ASCII", "X F X M\xC3\xBCller", "X F X Mueller"},
    };
    for (const Patient& p : patients)
        EXPECT_EQ(CEDFWriter::PatientField(wxString::FromUTF8(p.given)), p.field) << p.what;

    struct Recording
    {
        const char* what;
        const char* startdate;
        const char* given;
        const char* note;
        const char* field;
    };
    const Recording recordings[] = {
        {"none", "04-MAR-2024", "", "", "Startdate 04-MAR-2024 X X X"},
        {"the specification's example, its date the block's", "04-MAR-2024",
         "Startdate 02-MAR-2002 PSG-1234/2002 NN Telemetry03", "",
         "Startdate 04-MAR-2024 PSG-1234/2002 NN Telemetry03"},
        {"more items", "04-MAR-2024", "Startdate X X X X free_text here", "",
         "Startdate 04-MAR-2024 X X X free_text here"},
        {"an unknown start", "X", "Startdate 02-MAR-2002 A B C", "", "Startdate X A B C"},
        {"a plain EDF's free text", "04-MAR-2024", "Lab 3 run 2", "", "Startdate 04-MAR-2024 X X X Lab_3_run_2"},
        {"too few items", "04-MAR-2024", "Startdate 02-MAR-2002 X", "",
         "Startdate 04-MAR-2024 X X X Startdate_02-MAR-2002_X"},
        {"and a note", "04-MAR-2024", "Startdate 02-MAR-2002 A B C", "Recorded 1 s",
         "Startdate 04-MAR-2024 A B C Recorded 1 s"},
    };
    for (const Recording& r : recordings)
        EXPECT_EQ(CEDFWriter::RecordingField(r.startdate, wxString::FromUTF8(r.given), r.note), r.field) << r.what;

    // Fields that grow beyond their 80 characters (a plain EDF's patient text after
    // the four unknown items, a degree sign spelled "deg") are cut, and said.
    const std::string patient(76, 'p');
    const std::string transducer = std::string(78, 't') + "\xC2\xB0";
    std::vector<float> samples(100, 1.0f);
    samples[1] = 2.0f;
    CEDFWriter::SLayout layout;
    ASSERT_TRUE(CEDFWriter::ChooseLayout(100, 100.0, 1, layout));
    CEDFWriter writer(layout, wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0));
    writer.SetIdentity(wxString::FromUTF8(patient), wxString());
    writer.AddSignal({"T", "degC", samples.data(), 100, wxString::FromUTF8(transducer), wxS("LP:1Hz")});
    EXPECT_EQ(writer.CutFields(), (std::vector<wxString>{"patient identification", "transducer of signal 1"}));
    CTempDir dir;
    const auto path = dir.Path() / "cut.edf";
    ASSERT_EQ(writer.Write(wxString::FromUTF8(path.string())), 0);
    const std::string bytes = test_files::ReadFile(path);
    EXPECT_EQ(bytes.substr(8, 80), ("X X X X " + patient).substr(0, 80));
    EXPECT_EQ(bytes.substr(256 + 2 * 16, 80), (std::string(78, 't') + "deg").substr(0, 80));
}

// The steps of a signal's values: the grid of whole multiples its values lie on,
// as a recorder's or a file's codes scaled to the unit make them. Each signal is
// made here from whole codes times a step, so the expected step and the number
// of steps between the ends are known; values worked out of anything else (a
// filter's output, a sine) lie on no grid.
TEST(EDFWriterTest, StepsAreTheGridTheValuesLieOn)
{
    // A random walk of codes: steps of -40 .. 40 codes from sample to sample.
    const auto walk = [](int n, int spread, uint32_t seed) {
        std::vector<int64_t> codes;
        int64_t code = 0;
        for (int i = 0; i < n; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            code += static_cast<int64_t>(seed >> 8) % (2 * spread + 1) - spread;
            codes.push_back(code);
        }
        return codes;
    };
    const auto scaled = [](const std::vector<int64_t>& codes, double step, double offset) {
        std::vector<float> values;
        for (const int64_t c : codes)
            values.push_back(static_cast<float>(offset + static_cast<double>(c) * step));
        return values;
    };
    const auto span = [](const std::vector<int64_t>& codes) {
        const auto [low, high] = std::minmax_element(codes.begin(), codes.end());
        return static_cast<double>(*high - *low);
    };
    struct Case
    {
        const char* what;
        std::vector<float> values;
        double step;   // 0: none
        double levels; // when a step is expected
    };
    // A 24-bit recorder's codes (a BDF file of 0.03125 uV a code) wandering over
    // some hundred thousand codes, for three minutes at 500 a second.
    const std::vector<int64_t> eeg = walk(90000, 40, 7);
    // Codes of a step that no binary fraction is (0.0224 uV, an ADS1299 at gain 24),
    // around an offset.
    const std::vector<int64_t> ads = walk(200000, 30, 11);
    // A 16-bit recorder's codes over its whole range, up and down by a few codes a
    // sample: 0.5 mV a code.
    std::vector<int64_t> sixteen;
    for (int i = 0; i < 70000; ++i)
        sixteen.push_back(std::abs((3 * i + (i % 3 != 0 ? 1 : 0)) % 131068 - 65534) - 32767);
    // Ten million samples: only stretches spread over them are looked at.
    const std::vector<int64_t> hours = walk(10000000, 20, 3);
    // Codes that change by 2 to 4 a sample, never by one: the step is still seen as
    // their common factor.
    std::vector<int64_t> coarse;
    for (int i = 0; i < 5000; ++i)
        coarse.push_back(3 * i + (i % 3 != 0 ? 1 : 0));
    std::vector<float> sine, square, flat(1000, 2.5f), jumps;
    for (int i = 0; i < 20000; ++i)
    {
        sine.push_back(static_cast<float>(std::sin(i * 0.01) * 1.7 + 0.3));
        square.push_back(i % 50 < 25 ? 100.0f : -100.0f);
        jumps.push_back(i % 5000 == 0 ? static_cast<float>(i) : static_cast<float>(i - i % 5000));
    }
    const std::vector<Case> cases = {
        {"24-bit codes of a BDF file", scaled(eeg, 0.03125, 0.0), 0.03125, span(eeg)},
        {"codes of a step no binary fraction is", scaled(ads, 0.0224, -150.0), 0.0224, span(ads)},
        {"16-bit codes", scaled(sixteen, 0.5, 0.0), 0.5, span(sixteen)},
        {"ten million samples", scaled(hours, 0.001, 0.0), 0.001, span(hours)},
        {"codes that never change by one", scaled(coarse, 0.25, 10.0), 0.25, span(coarse)},
        {"a square wave", square, 200.0, 1.0},
        {"a sine", sine, 0.0, 0.0},
        {"flat", flat, 0.0, 0.0},
        {"a few jumps only", jumps, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        const CEDFWriter::SSteps steps =
            CEDFWriter::MeasureSteps(c.values.data(), static_cast<int64_t>(c.values.size()));
        if (c.step == 0.0)
        {
            EXPECT_EQ(steps.step, 0.0) << c.what;
            continue;
        }
        EXPECT_NEAR(steps.step, c.step, c.step * 1e-5) << c.what;
        EXPECT_NEAR(steps.levels, c.levels, c.levels * 1e-5 + 1e-6) << c.what;
    }
}

// A BDF+ file: the BioSemi identification, "BDF+C", 24-bit samples on the range
// -8388607 .. 8388607 (the annotation signal's -8388608 .. 8388607), each the
// nearest step of the scale the header states; a start at 10:00:00.394 keeps
// 10:00:00 in the header and "+0.394" as the first record's time, every record
// and annotation counted from the whole second. The samples are decoded here from
// the bytes; EDFlib reads the file back as BDF+ with the same digital values,
// the start's fraction and the carried identification.
TEST(EDFWriterTest, BdfSamplesAndTheStartsFraction)
{
    constexpr int N = 3000; // 3 s at 1000 Hz
    std::vector<float> a(N);
    uint32_t noise = 99;
    for (int i = 0; i < N; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        a[static_cast<size_t>(i)] = static_cast<float>(static_cast<int32_t>(noise >> 8) % 2000001 - 1000000) * 0.003f;
    }
    a[10] = std::numeric_limits<float>::quiet_NaN();
    CEDFWriter::SLayout layout;
    ASSERT_TRUE(CEDFWriter::ChooseLayout(N, 1000.0, 1, layout));
    wxDateTime start(4, wxDateTime::Mar, 2024, 10, 0, 0, 394);
    CEDFWriter writer(layout, start, CEDFWriter::BDF_SAMPLE_BYTES);
    writer.SetIdentity("MCH-0234567 F 02-MAY-1951 Haagse_Harry", "Startdate 02-MAR-2002 PSG-1234/2002 NN Telemetry03");
    CEDFWriter::SSignal signal{"Fp1", "uV", a.data(), N, "AgAgCl cup electrode", "HP:0.1Hz LP:75Hz"};
    writer.AddSignal(signal);
    writer.AddAnnotation(0, "Block starts");
    writer.AddAnnotation(2500000, "stim"); // 0.25 s after the first sample
    CTempDir dir;
    const auto path = dir.Path() / "a.bdf";
    ASSERT_EQ(writer.Write(wxString::FromUTF8(path.string())), 0);
    EXPECT_TRUE(writer.CutFields().empty());

    const std::string bytes = test_files::ReadFile(path);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\xFF" "BIOSEMI"));
    EXPECT_EQ(bytes.substr(168, 16), "04.03.2410.00.00");
    EXPECT_EQ(bytes.substr(192, 5), "BDF+C");
    constexpr size_t SIGNALS = 2;
    const auto text = [&](size_t at, size_t width) {
        std::string field = bytes.substr(at, width);
        field.erase(field.find_last_not_of(' ') + 1);
        return field;
    };
    EXPECT_EQ(text(256 + 16, 16), "BDF Annotations");
    const size_t digitalAt = 256 + SIGNALS * (16 + 80 + 8 + 8 + 8);
    EXPECT_EQ(text(digitalAt, 8), "-8388607");
    EXPECT_EQ(text(digitalAt + 8, 8), "-8388608");
    EXPECT_EQ(text(digitalAt + 16, 8), "8388607");
    EXPECT_EQ(text(digitalAt + 24, 8), "8388607");
    const size_t headerBytes = 256 * (SIGNALS + 1);
    const size_t countsAt = 256 + SIGNALS * (16 + 80 + 8 + 8 + 8 + 8 + 8 + 80);
    const auto perRecord = static_cast<size_t>(Field(bytes, countsAt, 8));
    const auto annotations = static_cast<size_t>(Field(bytes, countsAt + 8, 8));
    ASSERT_EQ(perRecord, 1000u);
    const size_t recordBytes = 3 * (perRecord + annotations);
    ASSERT_EQ(bytes.size(), headerBytes + 3 * recordBytes);
    const double low = Field(bytes, 256 + SIGNALS * (16 + 80 + 8), 8);
    const double high = Field(bytes, 256 + SIGNALS * (16 + 80 + 8 + 8), 8);
    const double step = (high - low) / 16777214.0;
    int wrong = 0;
    std::vector<int> digital(N);
    for (size_t i = 0; i < N && wrong < 10; ++i)
    {
        const size_t at = headerBytes + (i / perRecord) * recordBytes + 3 * (i % perRecord);
        const auto b = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + k])); };
        const int32_t code = static_cast<int32_t>((b(0) | b(1) << 8 | b(2) << 16) << 8) >> 8;
        digital[i] = code;
        const double v = std::isnan(a[i]) ? 0.0 : static_cast<double>(a[i]);
        const double expected = std::clamp(std::round((v - low) / step) - 8388607.0, -8388607.0, 8388607.0);
        if (code != static_cast<int32_t>(expected))
        {
            ADD_FAILURE() << "sample " << i << " (" << a[i] << "): " << code << " instead of " << expected;
            ++wrong;
        }
    }
    // Each record's time-keeping list from the whole second of the header, and the
    // annotations after it in the first.
    // (The annotations fill the records' lists in order, as they fit.)
    std::vector<std::string> lists;
    for (size_t record = 0; record < 3; ++record)
    {
        const std::string list = bytes.substr(headerBytes + record * recordBytes + 3 * perRecord, 3 * annotations);
        size_t from = 0;
        while (from < list.size() && list[from] != '\0')
        {
            const size_t end = list.find('\0', from);
            lists.push_back(list.substr(from, end - from));
            from = end + 1;
        }
    }
    const std::vector<std::string> expected = {"+0.394\x14\x14", "+0.394\x14" "Block starts\x14", "+1.394\x14\x14",
                                               "+0.644\x14stim\x14", "+2.394\x14\x14"};
    EXPECT_EQ(lists, expected);

    edf_hdr_struct header{};
    ASSERT_EQ(edfopen_file_readonly(path.string().c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS), 0)
        << header.filetype;
    EXPECT_EQ(header.filetype, EDFLIB_FILETYPE_BDFPLUS);
    EXPECT_EQ(header.starttime_subsecond, 3940000);
    EXPECT_EQ(header.starttime_hour, 10);
    EXPECT_EQ(header.starttime_second, 0);
    EXPECT_STREQ(header.patientcode, "MCH-0234567");
    EXPECT_STREQ(header.birthdate, "02 may 1951");
    EXPECT_STREQ(header.patient_name, "Haagse Harry");
    EXPECT_STREQ(header.admincode, "PSG-1234/2002");
    EXPECT_STREQ(header.technician, "NN");
    EXPECT_STREQ(header.equipment, "Telemetry03");
    EXPECT_EQ(header.startdate_year, 2024);
    EXPECT_EQ(std::string(header.signalparam[0].transducer), std::string("AgAgCl cup electrode").append(60, ' '));
    EXPECT_EQ(std::string(header.signalparam[0].prefilter), std::string("HP:0.1Hz LP:75Hz").append(64, ' '));
    std::vector<int> read(N);
    ASSERT_EQ(edfread_digital_samples(header.handle, 0, N, read.data()), N);
    EXPECT_EQ(read, digital);
    ASSERT_EQ(header.annotations_in_file, 2);
    edf_annotation_struct stim{};
    ASSERT_EQ(edf_get_annotation(header.handle, 1, &stim), 0);
    EXPECT_STREQ(stim.annotation, "stim");
    // EDFlib counts an onset from the first sample.
    EXPECT_EQ(stim.onset, 2500000);
    edfclose_file(header.handle);
}

}  // namespace EDFWriterTestFile
