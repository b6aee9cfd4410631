// Reading EDF recordings: the files are laid out byte by byte here, from the EDF
// header layout (256 bytes, then 256 bytes per signal, then data records of 16-bit
// little-endian samples), so nothing of the reader's library makes the fixtures.
#include "data/EDFFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace EDFFileTestFile
{

namespace
{
struct SignalSpec
{
    std::string label, unit;
    int perRecord;
};

// `text` left-aligned in a field of `width` blanks.
std::string Field(const std::string& text, size_t width)
{
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}

// A plain EDF file of `records` data records of `duration` (as written in the header),
// digital range -1000..1000 mapped to -100..100 (0.1 per step); sample i of signal s
// holds the digital value s * 100 + i % 500.
std::string EdfBytes(const std::vector<SignalSpec>& signals, int records, const std::string& duration)
{
    const size_t ns = signals.size();
    std::string h = Field("0", 8) + Field("X X X X", 80) + Field("Startdate 01-JAN-2024 X X X", 80) +
                    "01.01.24" + "10.00.00" + Field(std::to_string(256 * (ns + 1)), 8) + Field("", 44) +
                    Field(std::to_string(records), 8) + Field(duration, 8) + Field(std::to_string(ns), 4);
    auto each = [&](auto value, size_t width) {
        for (const SignalSpec& s : signals)
            h += Field(value(s), width);
    };
    each([](const SignalSpec& s) { return s.label; }, 16);
    each([](const SignalSpec&) { return std::string(); }, 80);
    each([](const SignalSpec& s) { return s.unit; }, 8);
    each([](const SignalSpec&) { return std::string("-100"); }, 8);
    each([](const SignalSpec&) { return std::string("100"); }, 8);
    each([](const SignalSpec&) { return std::string("-1000"); }, 8);
    each([](const SignalSpec&) { return std::string("1000"); }, 8);
    each([](const SignalSpec&) { return std::string(); }, 80);
    each([](const SignalSpec& s) { return std::to_string(s.perRecord); }, 8);
    each([](const SignalSpec&) { return std::string(); }, 32);
    EXPECT_EQ(h.size(), 256 * (ns + 1));
    std::vector<int> next(ns, 0);
    for (int r = 0; r < records; ++r)
        for (size_t s = 0; s < ns; ++s)
            for (int k = 0; k < signals[s].perRecord; ++k)
            {
                const int value = static_cast<int>(s) * 100 + next[s]++ % 500;
                h += static_cast<char>(value & 0xff);
                h += static_cast<char>((value >> 8) & 0xff);
            }
    return h;
}

wxString WriteFile(const CTempDir& dir, const std::string& name, const std::string& bytes)
{
    const auto path = dir.Path() / std::filesystem::u8path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    const std::u8string text = path.u8string();
    return wxString::FromUTF8(reinterpret_cast<const char*>(text.c_str()));
}
} // namespace

TEST(EDFFileTest, AnswersForEachSignal)
{
    struct Case
    {
        std::vector<SignalSpec> signals;
        int records;
        std::string duration;
        std::vector<int> rates;
        std::vector<int64_t> counts;
        int64_t largest;
    };
    const std::vector<Case> cases = {
        {{{"ECG", "mV", 256}}, 2, "1", {256}, {512}, 512},
        {{{"Pressure", "mmHg", 125}}, 4, "0.5", {250}, {500}, 500},
        {{{"A", "uV", 2}, {"Flow rate", "l/s", 3}}, 500, "1", {2, 3}, {1000, 1500}, 1500},
        {{{"Slow", "degC", 1}}, 3, "3", {0}, {3}, 3},  // a third of a sample per second rounds to 0
        {{{"Slow", "degC", 2}}, 3, "3", {1}, {6}, 6},  // two thirds round to 1
    };
    CTempDir dir;
    for (const Case& c : cases)
    {
        const wxString path = WriteFile(dir, "rec.edf", EdfBytes(c.signals, c.records, c.duration));
        CEDFFile edf;
        ASSERT_EQ(edf.Open(path), 0) << c.duration;
        ASSERT_EQ(edf.GetSignalCount(), static_cast<int>(c.signals.size()));
        for (size_t s = 0; s < c.signals.size(); ++s)
        {
            const int i = static_cast<int>(s);
            EXPECT_EQ(edf.GetLabel(i), c.signals[s].label);
            EXPECT_EQ(edf.GetPhysicalDimension(i), c.signals[s].unit);
            EXPECT_EQ(edf.GetSampleRate(i), c.rates[s]) << c.signals[s].label;
            EXPECT_EQ(edf.GetSamplesInFile(i), c.counts[s]);
            std::vector<double> samples(static_cast<size_t>(c.counts[s]) + 10, -999.0);
            ASSERT_EQ(edf.ReadPhysicalSamples(i, static_cast<int>(samples.size()), samples.data()), c.counts[s]);
            // Digital d is 0.1 d physical.
            for (int64_t k : {int64_t{0}, int64_t{1}, c.counts[s] - 1})
                EXPECT_NEAR(samples[static_cast<size_t>(k)], (i * 100 + k % 500) * 0.1, 1e-9) << k;
        }
        EXPECT_EQ(edf.GetSamplesInFile(-1), c.largest);
        EXPECT_EQ(edf.GetSampleRate(static_cast<int>(c.signals.size())), 1) << "past the last signal";
        edf.Close();
        EXPECT_EQ(edf.GetSignalCount(), -1);
    }
}

TEST(EDFFileTest, ClosedOrUnreadableAnswersAsClosed)
{
    CTempDir dir;
    const std::string good = EdfBytes({{"ECG", "mV", 10}}, 2, "1");
    std::string badCount = good;
    badCount.replace(252, 4, Field("x", 4)); // the signal count is not a number
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.edf", ""},
        {"text.edf", "this is not a recording\n"},
        {"short.edf", good.substr(0, 300)},
        {"badcount.edf", badCount},
    };
    std::vector<wxString> paths = {"", WriteFile(dir, "x", "").BeforeLast('/') + "/missing.edf"};
    for (const auto& [name, bytes] : files)
        paths.push_back(WriteFile(dir, name, bytes));
    for (const wxString& path : paths)
    {
        CEDFFile edf;
        if (!path.empty())
            EXPECT_EQ(edf.Open(path), -1) << path;
        double buffer[4] = {};
        EXPECT_FALSE(edf.IsOpen()) << path;
        EXPECT_EQ(edf.GetSignalCount(), -1) << path;
        EXPECT_EQ(edf.GetSampleRate(0), 1) << path;
        EXPECT_EQ(edf.GetSamplesInFile(0), -1) << path;
        EXPECT_EQ(edf.GetSamplesInFile(-1), -1) << path;
        EXPECT_EQ(edf.GetLabel(0), "") << path;
        EXPECT_EQ(edf.GetPhysicalDimension(0), "") << path;
        EXPECT_EQ(edf.ReadPhysicalSamples(0, 4, buffer), -1) << path;
        edf.Close(); // closing a closed wrapper does nothing
    }
}

TEST(EDFFileTest, OpensPathsWithNonAsciiNamesAndReopens)
{
    CTempDir dir;
    const wxString first = WriteFile(dir, "Messung \xc3\xa4\xc3\xb6.edf", EdfBytes({{"A", "mV", 5}}, 1, "1"));
    const wxString second = WriteFile(dir, "b.edf", EdfBytes({{"B", "V", 7}, {"C", "V", 7}}, 1, "1"));
    CEDFFile edf;
    ASSERT_EQ(edf.Open(first), 0);
    EXPECT_EQ(edf.GetLabel(0), "A");
    // Opening another file closes the first: the library would refuse a file open twice.
    ASSERT_EQ(edf.Open(second), 0);
    EXPECT_EQ(edf.GetSignalCount(), 2);
    ASSERT_EQ(edf.Open(first), 0);
    EXPECT_EQ(edf.GetSignalCount(), 1);
}

TEST(EDFFileTest, ReadsAllSignalsRecordByRecord)
{
    struct Case
    {
        const char* what;
        std::vector<SignalSpec> signals;
        int records;
        // Samples (signal, index) overwritten with a digital value, and the physical value
        // expected there: the header declares digital values of -1000..1000 for
        // -100..100, and one outside goes through the same scale (0.1 a step), as
        // other readers take it.
        std::vector<std::tuple<int, int, int, double>> patches;
        // Per signal: how many digital values lie outside -1000..1000, the lowest and the highest.
        std::vector<std::tuple<int64_t, int32_t, int32_t>> outside;
    };
    const std::vector<Case> cases = {
        {"one signal", {{"ECG", "mV", 256}}, 2, {}, {{0, 0, 0}}},
        {"signals of different lengths",
         {{"A", "uV", 2}, {"Flow rate", "l/s", 3}, {"C", "V", 7}},
         5,
         {},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"digital values outside the header's range",
         {{"A", "uV", 4}, {"B", "uV", 3}},
         3,
         {{0, 1, 2000, 200.0},
          {0, 6, -32768, -3276.8},
          {1, 8, 32767, 3276.7},
          {1, 2, -1001, -100.1},
          {1, 3, -999, -99.9},
          {0, 9, 1000, 100.0}},
         {{2, -32768, 2000}, {2, -1001, 32767}}},
    };
    CTempDir dir;
    for (const Case& c : cases)
    {
        std::string bytes = EdfBytes(c.signals, c.records, "1");
        int64_t recordBytes = 0;
        for (const SignalSpec& s : c.signals)
            recordBytes += 2 * s.perRecord;
        const auto headerBytes = static_cast<int64_t>(256 * (c.signals.size() + 1));
        // Where sample k of signal s lies: its record, then the signals before it in the record.
        auto at = [&](int s, int k) {
            int64_t before = 0;
            for (int t = 0; t < s; ++t)
                before += 2 * c.signals[static_cast<size_t>(t)].perRecord;
            const int per = c.signals[static_cast<size_t>(s)].perRecord;
            return static_cast<size_t>(headerBytes + k / per * recordBytes + before + 2 * (k % per));
        };
        for (const auto& [s, k, digital, physical] : c.patches)
        {
            bytes[at(s, k)] = static_cast<char>(digital & 0xff);
            bytes[at(s, k) + 1] = static_cast<char>((digital >> 8) & 0xff);
        }
        CEDFFile edf;
        ASSERT_EQ(edf.Open(WriteFile(dir, "rec.edf", bytes)), 0) << c.what;
        ASSERT_TRUE(edf.HasRecordLayout()) << c.what;
        EXPECT_EQ(edf.GetRecordCount(), c.records) << c.what;
        EXPECT_EQ(edf.GetRecordBytes(), recordBytes) << c.what;
        std::vector<unsigned char> records(static_cast<size_t>(recordBytes * c.records));
        ASSERT_TRUE(edf.ReadRecords(0, c.records, records.data())) << c.what;
        EXPECT_FALSE(edf.ReadRecords(1, c.records, records.data())) << c.what << ": one record past the end";
        for (size_t s = 0; s < c.signals.size(); ++s)
        {
            const int i = static_cast<int>(s);
            const int per = c.signals[s].perRecord;
            ASSERT_EQ(edf.GetSamplesPerRecord(i), per);
            std::vector<double> mine(static_cast<size_t>(per * c.records));
            SEDFOutside outside;
            for (int r = 0; r < c.records; ++r)
                edf.PhysicalSamples(i, records.data() + r * recordBytes, mine.data() + r * per, outside);
            const auto [count, lowest, highest] = c.outside[s];
            EXPECT_EQ(outside.count, count) << c.what << " signal " << s;
            if (count > 0)
            {
                EXPECT_EQ(outside.lowest, lowest) << c.what << " signal " << s;
                EXPECT_EQ(outside.highest, highest) << c.what << " signal " << s;
            }
            std::vector<double> library(mine.size());
            ASSERT_EQ(edf.ReadPhysicalSamples(i, static_cast<int>(library.size()), library.data()),
                      static_cast<int>(library.size()));
            for (size_t k = 0; k < mine.size(); ++k)
            {
                double expected = (i * 100 + static_cast<int>(k) % 500) * 0.1;
                for (const auto& [ps, pk, digital, physical] : c.patches)
                    if (ps == i && pk == static_cast<int>(k))
                        expected = physical;
                EXPECT_NEAR(mine[k], expected, 1e-9) << c.what << " signal " << s << " sample " << k;
                // The same double as the library's own reading, not only close to it.
                EXPECT_EQ(mine[k], library[k]) << c.what << " signal " << s << " sample " << k;
            }
        }
    }
}

// A header the library refuses: the reason names the field at fault, by the
// format's own names and places (fixed fields in bytes 1 to 256, then each
// signal field for every signal in turn: label 16 bytes, transducer 80,
// dimension 8, physical minimum and maximum 8 each, digital minimum and maximum
// 8 each, prefiltering 80, samples per record 8, reserved 32), the bytes of a
// signal's field worked out here from that layout for two signals. A BDF header
// differs in its version ("\xFF" "BIOSEMI") and its 24-bit digital range.
TEST(EDFFileTest, ARefusedHeaderNamesTheFieldAtFault)
{
    const std::vector<SignalSpec> two = {{"ECG", "mV", 4}, {"Resp", "l/s", 2}};
    const std::string edf = EdfBytes(two, 3, "1");
    const size_t header = 256 * 3;
    // BDF: the same header with its version, and three bytes a sample.
    std::string bdf = edf.substr(0, header);
    bdf.replace(0, 8, std::string("\xFF") + "BIOSEMI");
    bdf += std::string(3 * 6 * 3, '\0');
    const auto field = [](size_t before, size_t signal, size_t width) { return 256 + 2 * before + signal * width; };
    const size_t digitalMaximum = 16 + 80 + 8 + 8 + 8 + 8;
    struct Case
    {
        const char* what;
        const std::string* file;
        size_t offset;
        std::string text;
        const char* expected; // empty: the file opens
    };
    const Case cases[] = {
        // 256 + 2 x 128 (label to digital minimum of both signals) + 8: bytes 521 to 528.
        {"EDF digital maximum beyond 16 bits", &edf, field(digitalMaximum, 1, 8), "40000   ",
         "The header field \"digital maximum\" of signal 2 (\"Resp\", bytes 521 to 528) holds \"40000\": it lies "
         "outside -32768 to 32767."},
        {"BDF digital maximum of 24 bits", &bdf, field(digitalMaximum, 1, 8), "40000   ", ""},
        {"BDF digital maximum beyond 24 bits", &bdf, field(digitalMaximum, 0, 8), "8388608 ",
         "\"digital maximum\" of signal 1 (\"ECG\", bytes 513 to 520)"},
        {"digital maximum below the minimum", &edf, field(digitalMaximum, 0, 8), "-1001   ",
         "is not above the digital minimum"},
        // 256 + 2 x 104 + 8.
        {"physical minimum that is no number", &edf, field(16 + 80 + 8, 1, 8), "low     ",
         "\"physical minimum\" of signal 2 (\"Resp\", bytes 473 to 480) holds \"low\": it is not a number."},
        // 256 + 2 x 112 + 8.
        {"a decimal comma in the physical maximum", &edf, field(16 + 80 + 8 + 8, 1, 8), "100,5   ",
         "\"physical maximum\" of signal 2 (\"Resp\", bytes 489 to 496) holds \"100,5\": it is not a number (it is "
         "written with a decimal comma, where EDF writes a point)."},
        {"a decimal comma in the record duration", &edf, 244, "0,5     ",
         "\"duration of a data record\" (bytes 245 to 252) holds \"0,5\": it is not a number of seconds (it is "
         "written with a decimal comma"},
        {"a zero byte inside a number", &edf, field(16 + 80 + 8 * 5 + 80, 0, 8), std::string("4\0" "1     ", 8),
         "\"number of samples in each data record\" of signal 1 (\"ECG\", bytes 689 to 696)"},
        {"zero bytes after numbers", &edf, field(16 + 80 + 8 * 5 + 80, 1, 8), std::string("2\0\0\0\0\0\0\0", 8), ""},
        {"bytes in the header", &edf, 184, "256     ", "\"number of bytes in the header\" (bytes 185 to 192)"},
        {"start time", &edf, 176, "10:00:00", "\"start time\" (bytes 177 to 184)"},
        {"EDF+ without its annotation signal", &edf, 192, "EDF+C", "no signal is labelled \"EDF Annotations\""},
        {"EDF+D without its annotation signal", &edf, 192, "EDF+D", "no signal is labelled \"EDF Annotations\""},
        {"a control character in the recording field", &edf, 100, "\t", "\"recording identification\""},
        {"no records", &edf, 236, "0       ",
         "\"number of data records\" (bytes 237 to 244) holds \"0\": it is neither -1 (a file still being written) "
         "nor above 0."},
    };
    CTempDir dir;
    for (const Case& c : cases)
    {
        std::string bytes = *c.file;
        bytes.replace(c.offset, c.text.size(), c.text);
        CEDFFile file;
        const int opened = file.Open(WriteFile(dir, "in.edf", bytes));
        if (*c.expected == '\0')
        {
            EXPECT_EQ(opened, 0) << c.what << ": " << file.GetOpenError();
            EXPECT_TRUE(file.GetOpenError().empty()) << c.what;
            continue;
        }
        EXPECT_EQ(opened, -1) << c.what;
        EXPECT_TRUE(file.GetOpenError().Contains(c.expected)) << c.what << ": " << file.GetOpenError();
    }
}

// Records as a writer that stopped, or one still writing, leaves them: three
// records of 12 bytes (4 + 2 samples of 2 bytes) after a header of 768 bytes.
// The whole records are read, each sample as written; what is left is said. A
// file without one whole record is refused, naming the count its header gives.
TEST(EDFFileTest, WholeRecordsAreReadAndWhatIsLeftIsSaid)
{
    const std::string edf = EdfBytes({{"ECG", "mV", 4}, {"Resp", "l/s", 2}}, 3, "1");
    ASSERT_EQ(edf.size(), 768u + 36u);
    struct Case
    {
        const char* what;
        std::string records; // the field as written
        int bytes;           // the file's length against the three records': less or more
        int64_t read;        // records read, -1: refused
        std::vector<std::string> notes; // or the refusal
    };
    const Case cases[] = {
        {"as announced", "3", 0, 3, {}},
        {"a last record cut short", "3", -5, 2,
         {"The header announces 3 data records (the header field \"number of data records\", bytes 237 to 244), but "
          "the file holds 2 whole ones and 7 bytes of the next, which was cut short and left out: 2 s were imported."}},
        {"a record missing", "3", -12, 2,
         {"The header announces 3 data records (the header field \"number of data records\", bytes 237 to 244), but "
          "the file holds 2 whole ones: 2 s were imported."}},
        {"bytes after the records", "3", 5, 3,
         {"The file holds 5 bytes after the 3 data records its header announces; they were not read."}},
        {"a record more than announced", "2", 0, 2,
         {"The file holds 12 bytes after the 2 data records its header announces; they were not read."}},
        {"still being written", "-1", 0, 3,
         {"The header gives the number of data records as -1 (a file still being written): 3 whole records (3 s) were "
          "counted from the file's size."}},
        {"still being written, in the middle of a record", "-1", -5, 2,
         {"The header gives the number of data records as -1 (a file still being written): 2 whole records (2 s) were "
          "counted from the file's size. The 7 bytes after them, a last record of 12 bytes cut short, were left out."}},
        {"no whole record", "3", -30, -1,
         {"The file holds 6 bytes after its header of 768 bytes: less than one whole data record of 12 bytes (the "
          "header field \"number of data records\", bytes 237 to 244, holds \"3\")."}},
    };
    CTempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = edf;
        bytes.replace(236, 8, Field(c.records, 8));
        if (c.bytes < 0)
            bytes.resize(bytes.size() - static_cast<size_t>(-c.bytes));
        else if (c.records == "2")
            ; // the third record stays as it is, unannounced
        else
            bytes += std::string(static_cast<size_t>(c.bytes), '\x55');
        CEDFFile file;
        const int opened = file.Open(WriteFile(dir, "in.edf", bytes));
        if (c.read < 0)
        {
            EXPECT_EQ(opened, -1);
            EXPECT_EQ(file.GetOpenError(), c.notes.front());
            continue;
        }
        ASSERT_EQ(opened, 0) << file.GetOpenError();
        EXPECT_EQ(file.GetRecordCount(), c.read);
        std::vector<std::string> notes;
        for (const wxString& note : file.GetReadingNotes())
            notes.push_back(note.utf8_string());
        EXPECT_EQ(notes, c.notes);
        // Sample k of signal s is digital s * 100 + k, 0.1 a step.
        for (int s = 0; s < 2; ++s)
        {
            const int64_t count = c.read * (s == 0 ? 4 : 2);
            ASSERT_EQ(file.GetSamplesInFile(s), count);
            std::vector<double> samples(static_cast<size_t>(count) + 3);
            ASSERT_EQ(file.ReadPhysicalSamples(s, static_cast<int>(samples.size()), samples.data()), count);
            for (int64_t k = 0; k < count; ++k)
                EXPECT_NEAR(samples[static_cast<size_t>(k)], (s * 100 + k) * 0.1, 1e-9) << s << " " << k;
        }
    }
}

}  // namespace EDFFileTestFile

namespace EDFFileTestFile
{

namespace
{
// An EDF+ file like EdfBytes's, with an annotation signal after the data signals
// whose bytes in record r are tals[r] (zeros after them, `room` bytes in all).
std::string EdfPlusBytes(const std::vector<SignalSpec>& signals, const std::vector<std::string>& tals, size_t room)
{
    std::vector<SignalSpec> all = signals;
    all.push_back({"EDF Annotations", "", static_cast<int>(room / 2)});
    std::string bytes = EdfBytes(all, static_cast<int>(tals.size()), "1");
    bytes.replace(192, 5, "EDF+C");
    const size_t header = 256 * (all.size() + 1);
    size_t recordBytes = 0;
    for (const SignalSpec& s : all)
        recordBytes += 2 * static_cast<size_t>(s.perRecord);
    for (size_t r = 0; r < tals.size(); ++r)
    {
        EXPECT_LE(tals[r].size(), room);
        std::string part = tals[r];
        part.resize(room, '\0');
        bytes.replace(header + r * recordBytes + recordBytes - room, room, part);
    }
    return bytes;
}
} // namespace

// Other programs write "°" and "µ" as Latin-1 bytes or as UTF-8 into labels,
// units, transducers and the identifications: each is read as UTF-8 where its
// bytes are, else as Latin-1. A character cut off by the end of its field is
// dropped. Numbers stay strict, and the refusal names the field.
TEST(EDFFileTest, TextFieldsOfOtherWritersAreReadAndNumbersStayStrict)
{
    const std::string edf = EdfBytes({{"ECG", "mV", 4}, {"Resp", "l/s", 2}}, 3, "1");
    const auto field = [](size_t before, size_t signal, size_t width) { return 256 + 2 * before + signal * width; };
    const size_t label = 0, transducer = 16, unit = 16 + 80, physicalMaximum = 16 + 80 + 8 + 8;
    const size_t samples = 16 + 80 + 8 * 5 + 80;
    struct Case
    {
        const char* what;
        size_t offset;
        std::string bytes;
        // Expected: the label and unit of signal 1, its transducer, the patient field,
        // or the refusal's words.
        const char* label;
        const char* unit;
        const char* transducer;
        const char* patient;
        const char* refusal;
    };
    const Case cases[] = {
        {"a Latin-1 degree in a label", field(label, 0, 16), "Temp \xB0   ", "Temp \xC2\xB0", "mV", "", "X X X X", ""},
        {"UTF-8 in a label", field(label, 0, 16), "Flu\xC3\x9F  ", "Flu\xC3\x9F", "mV", "", "X X X X", ""},
        {"a UTF-8 character cut by the label's end", field(label, 0, 16), "Atemfluss Nase \xC3", "Atemfluss Nase",
         "mV", "", "X X X X", ""},
        {"a Latin-1 letter that could begin UTF-8, not at the end", field(label, 0, 16), "Gr\xC3  ", "Gr\xC3\x83", "mV",
         "", "X X X X", ""},
        {"a Latin-1 micro in a unit", field(unit, 0, 8), "\xB5V      ", "ECG", "\xC2\xB5V", "", "X X X X", ""},
        {"a UTF-8 micro in a unit", field(unit, 0, 8), "\xC2\xB5V     ", "ECG", "\xC2\xB5V", "", "X X X X", ""},
        {"a Latin-1 control code shown as ?", field(unit, 0, 8), "\x85V      ", "ECG", "?V", "", "X X X X", ""},
        {"a transducer in Latin-1", field(transducer, 0, 80), "Thermistor \xB0", "ECG", "mV", "Thermistor \xC2\xB0",
         "X X X X", ""},
        {"a patient in Latin-1", 8, "X F X Hal\xF6", "ECG", "mV", "", "X F X Hal\xC3\xB6", ""},
        {"a patient in UTF-8", 8, "X F X J\xC3\xB8rgen", "ECG", "mV", "", "X F X J\xC3\xB8rgen", ""},
        {"a degree in the physical maximum", field(physicalMaximum, 1, 8), "100\xB0    ", "", "", "", "",
         "\"physical maximum\" of signal 2 (\"Resp\", bytes 489 to 496) holds \"100\xC2\xB0\": it holds a character "
         "that is not printable ASCII"},
        {"a micro in the samples of a record", field(samples, 0, 8), "4\xB5      ", "", "", "", "",
         "\"number of samples in each data record\" of signal 1 (\"ECG\", bytes 689 to 696)"},
        {"a control character in a label", field(label, 1, 16), "Re\x01p", "", "", "", "",
         "\"label\" of signal 2 (\"Re?p\", bytes 273 to 288) holds \"Re?p\": it holds a control character"},
        // Zero bytes, which some writers pad text with, read as blanks.
        {"a label padded with zero bytes", field(label, 0, 16), std::string("ECG\0\0\0\0\0\0\0\0\0\0\0\0\0", 16), "ECG", "mV",
         "", "X X X X", ""},
        {"a unit padded with zero bytes", field(unit, 0, 8), std::string("uV\0\0\0\0\0\0", 8), "ECG", "uV", "",
         "X X X X", ""},
        {"a transducer padded with zero bytes", field(transducer, 0, 80), "AgCl" + std::string(76, '\0'), "ECG", "mV",
         "AgCl", "X X X X", ""},
        {"a patient padded with zero bytes", 8, "P F X Y" + std::string(73, '\0'), "ECG", "mV", "", "P F X Y", ""},
        {"a non-ASCII byte in the number of records", 236, "3\xB0", "", "", "", "",
         "\"number of data records\" (bytes 237 to 244)"},
    };
    CTempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = edf;
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        CEDFFile file;
        const int opened = file.Open(WriteFile(dir, "in.edf", bytes));
        if (*c.refusal != '\0')
        {
            EXPECT_EQ(opened, -1);
            EXPECT_TRUE(file.GetOpenError().Contains(wxString::FromUTF8(c.refusal))) << file.GetOpenError();
            continue;
        }
        ASSERT_EQ(opened, 0) << file.GetOpenError();
        EXPECT_EQ(file.GetLabel(0), wxString::FromUTF8(c.label));
        EXPECT_EQ(file.GetPhysicalDimension(0), wxString::FromUTF8(c.unit));
        EXPECT_EQ(file.GetTransducer(0), wxString::FromUTF8(c.transducer));
        EXPECT_EQ(file.GetPatient(), wxString::FromUTF8(c.patient));
        EXPECT_EQ(file.GetLabel(1), "Resp");
    }
}

// The recording starts at the header's date and time: "dd.mm.yy" with the years
// 85 to 99 in the 1900s and 00 to 84 in the 2000s, or the year of EDF+'s
// "Startdate dd-MMM-yyyy" in the recording field (which writes "yy" in the date
// after 2084). A date or time that is none is refused by its field.
TEST(EDFFileTest, TheStartIsTheHeadersDateAndTime)
{
    struct Case
    {
        const char* what;
        std::string recording, date, time;
        int year, month, day, hour, minute, second;
        const char* refusal;
    };
    const Case cases[] = {
        {"1994", "Startdate X X X X", "01.01.94", "00.00.00", 1994, 1, 1, 0, 0, 0, ""},
        {"84 is 2084", "X", "31.12.84", "23.59.59", 2084, 12, 31, 23, 59, 59, ""},
        {"85 is 1985", "X", "01.01.85", "12.00.00", 1985, 1, 1, 12, 0, 0, ""},
        {"EDF+ after 2084", "Startdate 02-MAR-2090 X X X", "02.03.yy", "10.20.30", 2090, 3, 2, 10, 20, 30, ""},
        {"EDF+ month in small letters", "Startdate 15-jul-2001 X X X", "15.07.01", "08.09.10", 2001, 7, 15, 8, 9, 10,
         ""},
        {"a leap day", "X", "29.02.96", "00.00.00", 1996, 2, 29, 0, 0, 0, ""},
        {"a day the month has not", "X", "29.02.95", "00.00.00", 0, 0, 0, 0, 0, 0,
         "\"start date\" (bytes 169 to 176) holds \"29.02.95\": it is not a day of the calendar"},
        {"month 13", "X", "01.13.94", "00.00.00", 0, 0, 0, 0, 0, 0, "\"start date\""},
        {"yy without EDF+'s date", "X", "01.01.yy", "00.00.00", 0, 0, 0, 0, 0, 0,
         "\"start date\" (bytes 169 to 176) holds \"01.01.yy\": it is not a date written dd.mm.yy"},
        {"hour 24", "X", "01.01.94", "24.00.00", 0, 0, 0, 0, 0, 0,
         "\"start time\" (bytes 177 to 184) holds \"24.00.00\": it is not a time of the day"},
        // Some writers leave the date at zero; no day is, and the field is named.
        {"a date of zeros", "X", "00.00.00", "00.00.00", 0, 0, 0, 0, 0, 0,
         "\"start date\" (bytes 169 to 176) holds \"00.00.00\": it is not a day of the calendar"},
        {"EDF+'s date in a field padded with zero bytes", "Startdate 02-MAR-2090" + std::string(59, '\0'), "02.03.yy",
         "10.20.30", 2090, 3, 2, 10, 20, 30, ""},
    };
    CTempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = EdfBytes({{"ECG", "mV", 4}}, 2, "1");
        bytes.replace(88, 80, Field(c.recording, 80));
        bytes.replace(168, 8, c.date);
        bytes.replace(176, 8, c.time);
        CEDFFile file;
        const int opened = file.Open(WriteFile(dir, "in.edf", bytes));
        if (*c.refusal != '\0')
        {
            EXPECT_EQ(opened, -1);
            EXPECT_TRUE(file.GetOpenError().Contains(c.refusal)) << file.GetOpenError();
            continue;
        }
        ASSERT_EQ(opened, 0) << file.GetOpenError();
        const wxDateTime expected(static_cast<wxDateTime::wxDateTime_t>(c.day),
                                  static_cast<wxDateTime::Month>(c.month - 1), c.year,
                                  static_cast<wxDateTime::wxDateTime_t>(c.hour),
                                  static_cast<wxDateTime::wxDateTime_t>(c.minute),
                                  static_cast<wxDateTime::wxDateTime_t>(c.second));
        EXPECT_EQ(file.GetStartTime(), expected) << file.GetStartTime().FormatISOCombined();
    }
}

// Annotation lists as the EDF+ standard writes them: an onset with its sign,
// 0x15 and a duration where there is one, 0x14 after it and after each text, and
// a zero byte; the first list of each record keeps the record's time. Lists that
// break the form are counted, not taken; the others around them are.
TEST(EDFFileTest, AnnotationListsGiveOnsetsDurationsAndTexts)
{
    using namespace std::string_literals;
    const std::vector<std::string> tals = {
        "+0.5\x14\x14\0"s "+0.75\x15" "1.25\x14" "A\x14" "B\x14\0"s "+1\x14" "Caf\xC3\xA9\x14\0"s,
        "+1.5\x14\x14" "Start\x14\0"s "+2\x14\xB0" "C\x14\0"s "12\x14x\x14\0"s "+3\x15-1\x14y\x14\0"s
        "+4x\x14z\x14\0"s "-0.25\x14" "early\x14\0"s,
        // The list fills the signal to its end: no zero closes it.
        "+2.5\x14\x14\0"s "+9\x14"s + std::string(110, 'u'),
    };
    CTempDir dir;
    CEDFFile file;
    ASSERT_EQ(file.Open(WriteFile(dir, "tal.edf", EdfPlusBytes({{"ECG", "mV", 4}}, tals, 120))), 0)
        << file.GetOpenError();
    EXPECT_EQ(file.GetSignalCount(), 1);
    EXPECT_TRUE(file.HasAnnotations());
    SEDFAnnotations annotations;
    ASSERT_TRUE(file.ReadAnnotations(annotations));
    ASSERT_TRUE(annotations.first_record_onset.has_value());
    EXPECT_EQ(*annotations.first_record_onset, 0.5);
    struct Expected
    {
        double onset, seconds;
        const char* duration;
        const char* text;
        int64_t record;
    };
    const Expected expected[] = {
        {0.75, 1.25, "1.25", "A", 0}, {0.75, 1.25, "1.25", "B", 0}, {1.0, 0.0, "", "Caf\xC3\xA9", 0},
        {1.5, 0.0, "", "Start", 1},   {2.0, 0.0, "", "\xC2\xB0" "C", 1}, {-0.25, 0.0, "", "early", 1},
    };
    ASSERT_EQ(annotations.items.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
    {
        const SEDFAnnotation& a = annotations.items[i];
        EXPECT_EQ(a.onset, expected[i].onset) << i;
        EXPECT_EQ(a.seconds, expected[i].seconds) << i;
        EXPECT_EQ(a.duration, expected[i].duration) << i;
        EXPECT_EQ(a.text, wxString::FromUTF8(expected[i].text)) << i;
        EXPECT_EQ(a.record, expected[i].record) << i;
    }
    // No sign, a signed duration, a letter in the onset, no zero at the end.
    EXPECT_EQ(annotations.unreadable, 4);
    EXPECT_EQ(annotations.first_unreadable_record, 1);
}

// A record duration the header writes as no plain number of seconds, or one that
// gives less than a sample a second: the refusal says the field, its bytes and the
// figure the file holds.
TEST(EDFFileTest, ARecordDurationIsSaidAsTheFileWritesIt)
{
    CTempDir dir;
    struct Case
    {
        const char* what;
        std::string duration;
        int perRecord;
        const char* refusal; // of the opening, or else of the import's check
    };
    const Case cases[] = {
        {"1e308", "1e308   ", 4,
         "The header field \"duration of a data record\" (bytes 245 to 252) holds \"1e308\": it is not a number of "
         "seconds."},
        // The bytes of the one signal's samples field: 256 + 216 + 1 to 256 + 216 + 8.
        {"a hundred million seconds", "99999999", 4,
         "Signal 1 (\"ECG\") has 4 samples in each data record of 99999999 s (4e-08 samples/s): less than one sample "
         "a second (the header fields \"number of samples in each data record\" of this signal, bytes 473 to 480, and "
         "\"duration of a data record\", bytes 245 to 252)."},
        // Not rounded up to one: the rate it is.
        {"three quarters of a sample a second", "4       ", 3,
         "Signal 1 (\"ECG\") has 3 samples in each data record of 4 s (0.75 samples/s): less than one sample a second "
         "(the header fields \"number of samples in each data record\" of this signal, bytes 473 to 480, and "
         "\"duration of a data record\", bytes 245 to 252)."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string bytes = EdfBytes({{"ECG", "mV", c.perRecord}}, 2, "1");
        bytes.replace(244, 8, c.duration);
        CEDFFile file;
        if (file.Open(WriteFile(dir, "in.edf", bytes)) != 0)
        {
            EXPECT_EQ(file.GetOpenError(), c.refusal);
            continue;
        }
        EXPECT_EQ(file.CheckImportable(), c.refusal);
    }
}

}  // namespace EDFFileTestFile

namespace EDFFileTestFile
{
// An EDF+D file says when each record starts, in the first list of its annotation
// signal. Records that follow one another (to within half a sample of the fastest
// signal: 4 a second here, so 0.125 s) are read as one recording; a gap is named
// with its record and both times, and the file refused before anything is read.
TEST(EDFFileTest, DiscontinuousFilesWhoseRecordsFollowOneAnotherAreRead)
{
    using namespace std::string_literals;
    struct Case
    {
        const char* what;
        std::vector<std::string> onsets; // of records 1, 2, 3, as written
        const char* refusal;
    };
    const Case cases[] = {
        {"contiguous", {"+0", "+1", "+2"}, ""},
        {"contiguous after a start of 0.5 s", {"+0.5", "+1.5", "+2.5"}, ""},
        {"a record a tenth of a sample late", {"+0", "+1", "+2.0125"}, ""},
        {"a gap", {"+0", "+1", "+5"},
         "The file is marked discontinuous (\"EDF+D\" in the header field \"reserved\", bytes 193 to 236), and its "
         "data record 3 starts at 5 s, where the records before it end at 2 s: a recording with gaps cannot be "
         "imported as one block."},
        {"a record a whole sample late", {"+0", "+1.25", "+2.25"},
         "its data record 2 starts at 1.25 s, where the records before it end at 1 s"},
    };
    CTempDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<std::string> tals;
        for (const std::string& onset : c.onsets)
            tals.push_back(onset + "\x14\x14\0"s);
        std::string bytes = EdfPlusBytes({{"ECG", "mV", 4}}, tals, 40);
        bytes.replace(192, 5, "EDF+D");
        CEDFFile file;
        ASSERT_EQ(file.Open(WriteFile(dir, "d.edf", bytes)), 0) << file.GetOpenError();
        const wxString refusal = file.CheckImportable();
        if (*c.refusal == '\0')
            EXPECT_TRUE(refusal.empty()) << refusal;
        else
            EXPECT_TRUE(refusal.Contains(c.refusal)) << refusal;
    }
}
} // namespace EDFFileTestFile
