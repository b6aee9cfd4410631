// EDF+ and BDF+ files as other programs write them, laid out byte by byte by a
// few lines of Python from the EDF+ standard, imported by the data module and
// compared with what MNE reads from the same file: the samples and the rate, the
// labels and units with their "°" and "µ" (Latin-1 bytes or UTF-8), the start of
// the recording, and the annotations, which become marks at the samples of their
// onsets with their texts (a duration kept in the text). The block exported again
// as EDF carries them, as MNE reads that file, and that file imports with them.
#include "datamodule/DataModule.h"

#include "channels/DisplayChannel.h"
#include "support/EdfOfOtherWriters.h"
#include "support/EdfPlusByHand.h"
#include "support/IndependentReaders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace DataModuleEDFOtherWritersTestFile
{

namespace
{
using edf_by_hand::SFile;
using edf_by_hand::SSignal;
using edf_by_hand::STal;

std::vector<double> Wave(int count, double rate, double (*f)(double))
{
    std::vector<double> values;
    for (int i = 0; i < count; ++i)
        values.push_back(f(i / rate));
    return values;
}

// A test signal generator's eleven signals at 100 a second for 300 s, two of them
// in degrees written as the Latin-1 byte 0xB0, and eleven annotations before 300 s
// (one at its very end) and one after.
SFile ElevenSignals()
{
    constexpr int N = 30000;
    constexpr double RATE = 100.0;
    static double (*const shapes[])(double) = {
        [](double t) { return std::fmod(t, 1.0) < 0.5 ? 800.0 : -800.0; },
        [](double t) { return std::fmod(t, 2.0) * 900.0 - 900.0; },
        [](double t) { return std::fmod(t, 1.0) < 0.1 ? 950.0 : 0.0; },
        [](double t) { return std::sin(t * 7919.0) * std::cos(t * 104729.0) * 700.0; },
        [](double t) { return 900.0 * std::sin(2 * M_PI * 1.0 * t); },
        [](double t) { return 900.0 * std::sin(2 * M_PI * 8.0 * t); },
        [](double t) { return 900.0 * std::sin(2 * M_PI * 8.5 * t); },
        [](double t) { return 170.0 * std::sin(2 * M_PI * 15.0 * t); },
        [](double t) { return 170.0 * std::sin(2 * M_PI * 17.0 * t) + 10.0; },
        [](double t) { return 900.0 * std::sin(2 * M_PI * 23.0 * t); },
        [](double t) { return 900.0 * std::sin(2 * M_PI * 0.1 * t); },
    };
    const char* const labels[] = {"squarewave", "ramp",      "pulse",      "noise",      "sine 1 Hz", "sine 8 Hz",
                                  "sine 8.5 Hz", "sine 15 Hz", "sine 17 Hz", "sine 23 Hz", "sine 0.1 Hz"};
    SFile file;
    file.patient = "X F 02-MAY-1951 Hal\xF6_Kr\xFCger";
    file.recording = "Startdate 01-JAN-1994 X X test_generator";
    file.date = "01.01.94";
    file.time = "00.00.00";
    for (size_t s = 0; s < 11; ++s)
    {
        const bool degrees = s == 7 || s == 8;
        file.signals.push_back({labels[s], degrees ? "\xB0" : "uV", degrees ? "thermocouple" : "", 100,
                                degrees ? "-180" : "-1000", degrees ? "180" : "1000", Wave(N, RATE, shapes[s])});
    }
    file.tals = {
        {0, "+0", "", {"RECORD START"}},
        {1, "+1.5", "2", {"Lights off"}},
        {12, "+12.345", "", {"Stimulus 5 \xC2\xB5" "A"}},
        {33, "+33.3333", "", {"Aufwachen \xC3\xBC"}},
        {60, "+60", "10", {"Apnea"}},
        {120, "+120.5", "", {"Arousal", "Snoring"}},
        {150, "+150.004", "0.5", {"Short"}},
        {199, "+199.995", "", {"Before 200"}},
        {250, "+250.25", "", {"Beep"}},
        {299, "+300", "", {"REC STOP"}},
        {299, "+305", "", {"After the end"}},
    };
    return file;
}

// BDF+ in UTF-8: a label cut by its field in the middle of a character, units
// with "µ" and "°", a first record 0.25 s after the start time, and the year after
// 2084 given by EDF+'s "Startdate" ("yy" in the date field).
SFile Utf8Bdf()
{
    constexpr int N = 256 * 8;
    SFile file;
    file.bdf = true;
    file.patient = "X M 01-JAN-2050 J\xC3\xB8rgen";
    file.recording = "Startdate 02-MAR-2090 X X X";
    file.date = "02.03.yy";
    file.time = "10.20.30";
    file.firstOnset = "0.25";
    file.signals = {
        {"Atemfluss Nase \xC3", "l/s", "", 256, "-2", "2", Wave(N, 256.0, [](double t) { return std::sin(t * 3.0); })},
        {"Flu\xC3\x9F", "\xC2\xB5V", "", 256, "-500", "500",
         Wave(N, 256.0, [](double t) { return 400.0 * std::cos(t * 50.0); })},
        {"Temperatur", "\xC2\xB0" "C", "Thermistor \xC2\xB0", 256, "20", "45",
         Wave(N, 256.0, [](double t) { return 36.5 + std::sin(t); })},
    };
    file.tals = {{0, "+0.75", "0.5", {"Stimulus \xC2\xB5"}}, {3, "+3.25", "", {"Ende"}}};
    return file;
}

// Latin-1 "µV" in records of half a second, one annotation before the recording.
SFile Latin1HalfSeconds()
{
    constexpr int N = 500 * 6;
    SFile file;
    file.duration = "0.5";
    file.date = "31.12.84";
    file.time = "23.59.59";
    file.signals = {{"EMG \xB5", "\xB5V", "", 250, "-3000", "3000",
                     Wave(N, 500.0, [](double t) { return 2500.0 * std::sin(t * 300.0); })}};
    file.tals = {{0, "-1.5", "", {"Before"}}, {4, "+2", "", {"Two"}}};
    return file;
}

wxDateTime Local(int year, int month, int day, int hour, int minute, int second, int ms)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1), year,
                      static_cast<wxDateTime::wxDateTime_t>(hour), static_cast<wxDateTime::wxDateTime_t>(minute),
                      static_cast<wxDateTime::wxDateTime_t>(second), static_cast<wxDateTime::wxDateTime_t>(ms));
}

wxString Utf8(const std::string& text) { return wxString::FromUTF8(text); }

// MNE's start as it prints it, "YYYY-MM-DDTHH:MM:SS".
wxDateTime MneStart(const std::string& text)
{
    wxDateTime start;
    wxString::const_iterator end;
    start.ParseFormat(Utf8(text), "%Y-%m-%dT%H:%M:%S", &end);
    return start;
}
} // namespace

TEST(DataModuleEDFOtherWritersTest, SamplesTextsStartAndAnnotationsAreThoseMneReads)
{
    struct Case
    {
        const char* what;
        SFile file;
        std::vector<std::string> labels, units; // as the user should see them (UTF-8)
        bool mneTexts;     // MNE reads the header texts as Latin-1: equal where the file's are Latin-1
        wxDateTime start;  // of the first sample
        double firstOnset; // of the first record, after the header's start time
        std::vector<std::string> notes; // what the import says, in part
    };
    const std::vector<Case> cases = {
        {"eleven signals of a test generator, degrees in Latin-1",
         ElevenSignals(),
         {"squarewave", "ramp", "pulse", "noise", "sine 1 Hz", "sine 8 Hz", "sine 8.5 Hz", "sine 15 Hz", "sine 17 Hz",
          "sine 23 Hz", "sine 0.1 Hz"},
         {"uV", "uV", "uV", "uV", "uV", "uV", "uV", "\xC2\xB0", "\xC2\xB0", "uV", "uV"},
         true,
         Local(1994, 1, 1, 0, 0, 0, 0),
         0.0,
         {"1 annotation of the file lies outside its recorded samples (0 s to 300 s) and was not made a mark: "
          "\"After the end\" at 305 s."}},
        {"BDF+ in UTF-8 after 2084",
         Utf8Bdf(),
         {"Atemfluss Nase", "Flu\xC3\x9F", "Temperatur"},
         {"l/s", "\xC2\xB5V", "\xC2\xB0" "C"},
         false,
         Local(2090, 3, 2, 10, 20, 30, 250),
         0.25,
         {}},
        {"Latin-1 micro in records of half a second, 2084",
         Latin1HalfSeconds(),
         {"EMG \xC2\xB5"},
         {"\xC2\xB5V"},
         true,
         Local(2084, 12, 31, 23, 59, 59, 0),
         0.0,
         {"1 annotation of the file lies outside its recorded samples (0 s to 6 s) and was not made a mark: "
          "\"Before\" at -1.5 s."}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        const auto path = dir.Path() / (c.file.bdf ? "other.bdf" : "other.edf");
        std::string error;
        ASSERT_TRUE(edf_by_hand::Write(path, c.file, dir.Path() / "py", error)) << error;
        SMneFile mne;
        ASSERT_TRUE(ReadWithMne(path.string(), mne, error)) << error;

        CDataModule module;
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.GetAcquisitionSettings().m_ain_settings.assign(2, CChannelUnitsSettings());
        module.GetAcquisitionSettings().m_num_analog_inputs = 2;
        int32_t result = -1;
        wxString reason;
        ASSERT_TRUE(module.ImportEDFFile(wxString::FromUTF8(path.string()), &result, &reason)) << reason;
        COnlineBlock& block = module.GetBlockList().back();

        // Samples and rate.
        EXPECT_EQ(block.GetRate(), mne.rate);
        ASSERT_EQ(block.GetPointCount(), mne.samples);
        ASSERT_EQ(mne.values.size(), c.labels.size());
        for (size_t ch = 0; ch < c.labels.size(); ++ch)
        {
            const CDataChannel* channel = block.FindDataChannel(static_cast<int32_t>(ch));
            ASSERT_NE(channel, nullptr);
            int wrong = 0;
            for (int32_t i = 0; i < block.GetPointCount() && wrong < 3; ++i)
            {
                const double expected = mne.values[ch][static_cast<size_t>(i)];
                if (std::abs(channel->GetSample(i) - expected) > 1e-6 * (std::abs(expected) + 1.0))
                {
                    ++wrong;
                    ADD_FAILURE() << "channel " << ch << " sample " << i << ": " << channel->GetSample(i)
                                  << " where MNE reads " << expected;
                }
            }
        }
        // Labels and units, in the channel settings the charts show them from.
        const std::vector<CChannelUnitsSettings>& inputs = module.GetAcquisitionSettings().m_ain_settings;
        ASSERT_GE(inputs.size(), c.labels.size());
        for (size_t ch = 0; ch < c.labels.size(); ++ch)
        {
            EXPECT_EQ(inputs[ch].GetTitle(), Utf8(c.labels[ch])) << ch;
            EXPECT_EQ(inputs[ch].GetUnits(), Utf8(c.units[ch])) << ch;
            if (c.mneTexts)
            {
                EXPECT_EQ(inputs[ch].GetTitle(), Utf8(mne.labels[ch])) << ch;
                EXPECT_EQ(inputs[ch].GetUnits(), Utf8(mne.units[ch])) << ch;
            }
        }
        // The start: MNE's (whole seconds) and the first record's onset.
        const wxDateTime mneStart = MneStart(mne.start);
        ASSERT_TRUE(mneStart.IsValid()) << mne.start;
        EXPECT_EQ(block.GetStartTime(), c.start) << block.GetStartTime().FormatISOCombined().utf8_string();
        EXPECT_EQ(block.GetStartTime(), mneStart + wxTimeSpan::Milliseconds(std::lround(c.firstOnset * 1000)));

        // Each annotation MNE reads inside the recording is a mark at the sample of its
        // onset (one at the very end on the last sample), a duration in its text as
        // the file writes it.
        std::map<std::string, std::string> durations;
        for (const STal& tal : c.file.tals)
            for (const std::string& text : tal.texts)
                durations[text] = tal.duration;
        std::vector<std::pair<int64_t, wxString>> expected;
        for (const SMneAnnotation& a : mne.annotations)
        {
            const int64_t sample = std::min<int64_t>(std::llround(a.onset * mne.rate), mne.samples - 1);
            if (sample < 0 || a.onset * mne.rate > mne.samples + 0.5)
                continue;
            wxString text = Utf8(a.text);
            if (a.duration > 0.0)
                text += " (duration " + Utf8(durations[a.text]) + " s)";
            expected.emplace_back(sample, text);
        }
        std::vector<std::pair<int64_t, wxString>> marks;
        for (const CMark& mark : block.GetMarks())
            marks.emplace_back(mark.GetDatapointIndex(), mark.GetMarkValue());
        std::sort(expected.begin(), expected.end());
        std::sort(marks.begin(), marks.end());
        EXPECT_EQ(marks, expected);
        ASSERT_FALSE(marks.empty());
        for (const std::string& note : c.notes)
        {
            const std::vector<wxString>& notes = module.GetLastImportNotes();
            EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const wxString& n) { return n.Contains(Utf8(note)); }))
                << note << (notes.empty() ? "" : " in " + notes.front().utf8_string());
        }

        // Exported again, as File > Export does: MNE reads the marks back as
        // annotations, and the start.
        std::vector<std::unique_ptr<CDisplayChannel>> displays;
        std::vector<CDisplayChannel*> channels;
        for (size_t ch = 0; ch < c.labels.size(); ++ch)
        {
            displays.push_back(std::make_unique<CDisplayChannel>(
                static_cast<uint32_t>(ch), 0, &block.GetAcquisitionSettings().m_ain_settings[ch]));
            channels.push_back(displays.back().get());
        }
        const auto again = dir.Path() / "again.edf";
        double from = 0.0, left = 1e9;
        ASSERT_EQ(block.ExportEDF(wxString::FromUTF8(again.string()), channels, from, left), 0);
        SMneFile back;
        ASSERT_TRUE(ReadWithMne(again.string(), back, error)) << error;
        EXPECT_EQ(back.start, block.GetStartTime().Format("%Y-%m-%dT%H:%M:%S").utf8_string());
        for (const auto& [sample, text] : expected)
        {
            const auto found = std::find_if(back.annotations.begin(), back.annotations.end(), [&](const SMneAnnotation& a) {
                return Utf8(a.text) == text && std::abs(a.onset - sample / mne.rate) < 0.5 / mne.rate;
            });
            EXPECT_NE(found, back.annotations.end()) << text.utf8_string() << " at sample " << sample;
        }
        // And imported again: the same marks (the export's own "Block starts" none of them).
        CDataModule second;
        second.SetWorkingFolder(wxString::FromUTF8((dir.Path() / "second").string()));
        ASSERT_TRUE(second.ImportEDFFile(wxString::FromUTF8(again.string()), &result, &reason)) << reason;
        std::vector<std::pair<int64_t, wxString>> again_marks;
        for (const CMark& mark : second.GetBlockList().back().GetMarks())
            again_marks.emplace_back(mark.GetDatapointIndex(), mark.GetMarkValue());
        std::sort(again_marks.begin(), again_marks.end());
        EXPECT_EQ(again_marks, marks);
    }
}

// Where annotations land, worked by hand for 10 s at 50 a second (samples 0 to
// 499), the first record 0.5 s after the start time: onsets count from the first
// record; half a sample (0.75 s: 12.5) rounds up; one at the end of the last
// sample's interval (10.5 s) is the last sample; the export's own "Block starts"
// at the first record's onset is no mark (the export writes it again), the same
// text later is; one before the recording and one far after it are said, not marked.
TEST(DataModuleEDFOtherWritersTest, AnnotationsLandOnTheSampleOfTheirOnset)
{
    SFile file;
    file.firstOnset = "0.5";
    std::vector<double> values(500);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<double>(i % 100) - 50.0;
    file.signals = {{"X", "mV", "", 50, "-100", "100", values}};
    file.tals = {{0, "+0.5", "", {"Block starts"}},
                 {0, "+0.52", "", {"next to the first sample"}},
                 {0, "+0.75", "", {"half a sample"}},
                 {2, "+2.5", "", {"Block starts"}},
                 {3, "+4", "1.25", {"with a duration"}},
                 {9, "+10.5", "", {"stop"}},
                 {0, "-3", "", {"before"}},
                 {9, "+99999999999999999999999999", "", {"far"}}};
    CTempDir dir;
    const auto path = dir.Path() / "where.edf";
    std::string error;
    ASSERT_TRUE(edf_by_hand::Write(path, file, dir.Path() / "py", error)) << error;
    CDataModule module;
    module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    int32_t result = -1;
    wxString reason;
    ASSERT_TRUE(module.ImportEDFFile(wxString::FromUTF8(path.string()), &result, &reason)) << reason;
    const COnlineBlock& block = module.GetBlockList().back();
    ASSERT_EQ(block.GetPointCount(), 500);
    std::vector<std::pair<int64_t, wxString>> marks;
    for (const CMark& mark : block.GetMarks())
        marks.emplace_back(mark.GetDatapointIndex(), mark.GetMarkValue());
    const std::vector<std::pair<int64_t, wxString>> expected = {
        {1, "next to the first sample"}, {13, "half a sample"}, {100, "Block starts"},
        {175, "with a duration (duration 1.25 s)"}, {499, "stop"}};
    EXPECT_EQ(marks, expected);
    EXPECT_EQ(module.GetLastImportNotes(),
              std::vector<wxString>{"2 annotations of the file lie outside its recorded samples (0 s to 10 s) and were "
                                    "not made marks: \"before\" at -3.5 s, \"far\" at 1e+26 s."});
}

}  // namespace DataModuleEDFOtherWritersTestFile

namespace DataModuleEDFOtherWritersTestFile
{
namespace
{
namespace habits = edf_of_other_writers;

// Digital sample i of signal s: a saw over much of the 16-bit range, its own for each signal.
std::vector<double> Saw(int s, int n)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
        values.push_back(static_cast<double>((s * 977 + i * 131) % 60001 - 30000));
    return values;
}

// Status words as a Biosemi recorder writes them: trigger codes in the low 16
// bits, the recorder's own bits above (which make the 24-bit word negative).
std::vector<double> StatusWords(int n, int every)
{
    std::vector<double> values;
    for (int i = 0; i < n; ++i)
    {
        const int code = (i / every) % 4 == 1 ? 1 + (i / every) % 7 : 0;
        values.push_back(static_cast<double>(code | 0x1F0000) - 8388608.0 * 2 * ((code | 0x1F0000) >= 8388608));
    }
    return values;
}

habits::SSignal Plain(const std::string& label, int perRecord, int records, int s)
{
    return {label, "uV", "", perRecord, "-3000", "3000", "", "", Saw(s, perRecord * records)};
}

// A Biosemi BDF of 64 + 8 electrodes and its Status, 64 samples a second for 4 s.
habits::SFile Biosemi(int statusRate)
{
    habits::SFile file;
    file.bdf = true;
    file.reserved = "24BIT";
    file.records_written = 4;
    std::vector<std::string> labels;
    for (const char* bank : {"A", "B"})
        for (int k = 1; k <= 32; ++k)
            labels.push_back(bank + std::to_string(k));
    for (int k = 1; k <= 8; ++k)
        labels.push_back("EXG" + std::to_string(k));
    for (size_t s = 0; s < labels.size(); ++s)
    {
        habits::SSignal signal = Plain(labels[s], 64, 4, static_cast<int>(s));
        signal.physicalMin = "-262144";
        signal.physicalMax = "262143";
        file.signals.push_back(signal);
    }
    file.signals.push_back({"Status", "Boolean", "Triggers and Status", statusRate, "-8388608", "8388607", "", "",
                            StatusWords(statusRate * 4, 5)});
    return file;
}

// A file of `n` signals at 10 a second for 3 s.
habits::SFile Many(int n)
{
    habits::SFile file;
    file.records_written = 3;
    for (int s = 0; s < n; ++s)
        file.signals.push_back(Plain("S" + std::to_string(s + 1), 10, 3, s));
    return file;
}

habits::SFile Two(int records)
{
    habits::SFile file;
    file.records_written = records;
    file.signals = {Plain("Fp1", 50, records, 0), Plain("Fp2", 50, records, 1)};
    return file;
}

std::vector<int> Range(int from, int to)
{
    std::vector<int> out;
    for (int s = from; s < to; ++s)
        out.push_back(s);
    return out;
}

// "65 ("B1"), 66 ("B2"), ..." for the file's signals `signals` (from 0).
std::string Named(const habits::SFile& file, const std::vector<int>& signals)
{
    std::string out;
    for (const int s : signals)
        out += (out.empty() ? "" : ", ") + std::to_string(s + 1) + " (\"" +
               file.signals[static_cast<size_t>(s)].label + "\")";
    return out;
}
} // namespace

// Files with other writers' habits, each read by MNE as well: every signal the
// document can hold becomes a channel (64 of a 73-signal Biosemi BDF or of a
// 139-signal EDF, the others named; those chosen, a Status among them), with the
// samples MNE reads; a status signal keeps its words, held step by step at a
// lower rate; values outside the declared digital range keep their scale and are
// counted; a last record cut short, bytes after the records and a count of -1
// give the whole records, as MNE reads them; zero bytes pad texts and numbers;
// an EDF+D file whose records follow one another reads as one recording; a signal
// of less than one sample a second is named and left out. The notes are worked
// out here from each file's layout.
TEST(DataModuleEDFOtherWritersTest, EverySignalAndValueOfOtherWritersOrTheReason)
{
    struct Case
    {
        const char* what;
        habits::SFile file;
        std::vector<int> chosen;   // none: the import's own choice
        std::vector<int> imported; // the file's signals that become channels, in order
        std::vector<std::string> notes;
        // Signals whose block samples are worked out here rather than read by MNE
        // (MNE keeps 17 bits of a Status word at the file's rate).
        std::vector<int> byHand;
    };
    std::vector<Case> cases;
    {
        Case c{"a 73-signal Biosemi BDF with its Status", Biosemi(64), {}, Range(0, 64), {}, {}};
        c.notes = {"The file holds 73 signals that can be channels; a document holds 64. These 9 were not imported (the "
                   "first ones fill the document): " +
                   Named(c.file, Range(64, 73)) + "."};
        cases.push_back(c);
    }
    {
        std::vector<int> chosen = Range(0, 63);
        chosen.push_back(72);
        Case c{"the same BDF, its Status chosen", Biosemi(64), chosen, chosen, {}, {72}};
        c.notes = {"The file holds 73 signals that can be channels; a document holds 64. These 9 were not imported (not "
                   "chosen): " +
                   Named(c.file, Range(63, 72)) + "."};
        cases.push_back(c);
    }
    {
        Case c{"a 139-signal EDF", Many(139), {}, Range(0, 64), {}, {}};
        c.notes = {"The file holds 139 signals that can be channels; a document holds 64. These 75 were not imported "
                   "(the first ones fill the document): " +
                   Named(c.file, Range(64, 139)) + "."};
        cases.push_back(c);
    }
    {
        Case c{"a 139-signal EDF, its last 64 chosen", Many(139), Range(75, 139), Range(75, 139), {}, {}};
        c.notes = {"The file holds 139 signals that can be channels; a document holds 64. These 75 were not imported "
                   "(not chosen): " +
                   Named(c.file, Range(0, 75)) + "."};
        cases.push_back(c);
    }
    {
        habits::SFile file = Biosemi(16);
        file.signals.erase(file.signals.begin() + 4, file.signals.end() - 1);
        cases.push_back({"a Status at a quarter of the others' rate",
                         file,
                         {},
                         Range(0, 5),
                         {"Signal 5 (\"Status\") was sampled at 16 samples/s; each of its values was held until the "
                          "next at the block's 64 samples/s, so that its status or trigger codes stay as written."},
                         {}});
    }
    {
        // Declared 0 to 100 (digital and physical alike), written from -206 to 50.
        habits::SFile file;
        file.records_written = 4;
        std::vector<double> values;
        for (int i = 0; i < 200; ++i)
            values.push_back(static_cast<double>(i % 2 == 0 ? -206 + (i * 7) % 207 : (i * 13) % 51));
        std::vector<double> outsideValues;
        std::copy_if(values.begin(), values.end(), std::back_inserter(outsideValues),
                     [](double v) { return v < 0 || v > 100; });
        const size_t outside = outsideValues.size();
        const auto [low, high] = std::minmax_element(outsideValues.begin(), outsideValues.end());
        file.signals = {{"EMG", "uV", "", 50, "0", "100", "0", "100", values}};
        cases.push_back({"values outside the digital range",
                         file,
                         {},
                         {0},
                         {"Signal 1 (\"EMG\") holds " + std::to_string(outside) +
                          " samples (of 200) outside the digital range of 0 to 100 that its header declares (0 to 100 "
                          "uV); they were kept through the same scale, from " +
                          std::to_string(static_cast<int>(*low)) + " to " + std::to_string(static_cast<int>(*high)) +
                          " uV."},
                         {}});
    }
    {
        // Records of 2 x 50 samples of 2 bytes: 200 bytes; 30 cut leave 170 of the fourth.
        habits::SFile file = Two(4);
        file.cut = 30;
        cases.push_back({"a last record cut short", file, {}, {0, 1},
                         {"The header announces 4 data records (the header field \"number of data records\", bytes "
                          "237 to 244), but the file holds 3 whole ones and 170 bytes of the next, which was cut short "
                          "and left out: 3 s were imported."},
                         {}});
    }
    {
        habits::SFile file = Two(4);
        file.extra = 7;
        cases.push_back({"bytes after the last record", file, {}, {0, 1},
                         {"The file holds 7 bytes after the 4 data records its header announces; they were not read."},
                         {}});
    }
    {
        habits::SFile file = Two(4);
        file.records = "-1";
        cases.push_back({"a record count of -1", file, {}, {0, 1},
                         {"The header gives the number of data records as -1 (a file still being written): 4 whole "
                          "records (4 s) were counted from the file's size."},
                         {}});
    }
    {
        habits::SFile file = Two(4);
        file.records = "-1";
        file.cut = 30;
        cases.push_back({"a record count of -1, the last record unfinished", file, {}, {0, 1},
                         {"The header gives the number of data records as -1 (a file still being written): 3 whole "
                          "records (3 s) were counted from the file's size. The 170 bytes after them, a last record of "
                          "200 bytes cut short, were left out."},
                         {}});
    }
    {
        habits::SFile file = Two(3);
        file.zeroPadded = true;
        file.signals[1].transducer = "AgAgCl electrode";
        cases.push_back({"text fields padded with zero bytes", file, {}, {0, 1}, {}, {}});
    }
    {
        habits::SFile file = Two(3);
        file.zeroPadded = true;
        file.numbersZeroPadded = true;
        cases.push_back({"numbers padded with zero bytes too", file, {}, {0, 1}, {}, {}});
    }
    {
        habits::SFile file = Two(3);
        file.reserved = "EDF+D";
        file.onsets = {"+0", "+1", "+2"};
        cases.push_back({"an EDF+D whose records follow one another", file, {}, {0, 1}, {}, {}});
    }
    {
        // Records of 2 s: 200 samples of each fast signal, 1 of the slow one.
        habits::SFile file;
        file.duration = "2";
        file.records_written = 3;
        file.signals = {Plain("Fp1", 200, 3, 0), Plain("Temp", 1, 3, 1), Plain("Fp2", 200, 3, 2)};
        file.signals[1].unit = "degC";
        // 256 + 3 x 216 + 8 + 1: the slow signal's samples field.
        cases.push_back({"one signal below one sample a second", file, {}, {0, 2},
                         {"Signal 2 (\"Temp\") has 1 sample in each data record of 2 s (0.5 samples/s): less than one "
                          "sample a second (the header fields \"number of samples in each data record\" of this "
                          "signal, bytes 913 to 920, and \"duration of a data record\", bytes 245 to 252). It was not "
                          "imported."},
                         {}});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        const auto path = dir.Path() / (c.file.bdf ? "other.bdf" : "other.edf");
        std::string error;
        ASSERT_TRUE(habits::Write(path, c.file, dir.Path() / "py", error)) << error;
        SMneFile mne;
        ASSERT_TRUE(ReadWithMne(path.string(), mne, error)) << error;

        CDataModule module;
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        int32_t result = -1;
        wxString reason;
        ASSERT_TRUE(module.ImportEDFFile(wxString::FromUTF8(path.string()), &result, &reason,
                                         c.chosen.empty() ? nullptr : &c.chosen))
            << reason;
        const COnlineBlock& block = module.GetBlockList().back();
        // The rate and length of the fastest signals, as MNE reads them.
        EXPECT_EQ(block.GetRate(), mne.rate);
        ASSERT_EQ(block.GetPointCount(), mne.samples);
        const std::vector<CChannelUnitsSettings>& inputs = module.GetAcquisitionSettings().m_ain_settings;
        ASSERT_GE(inputs.size(), c.imported.size());
        ASSERT_EQ(block.GetChannels().size(), c.imported.size());
        for (size_t ch = 0; ch < c.imported.size(); ++ch)
        {
            const int s = c.imported[ch];
            const habits::SSignal& written = c.file.signals[static_cast<size_t>(s)];
            EXPECT_EQ(inputs[ch].GetTitle(), Utf8(written.label)) << ch;
            EXPECT_EQ(inputs[ch].GetUnits(), Utf8(written.unit)) << ch;
            const CDataChannel* channel = block.FindDataChannel(static_cast<int32_t>(ch));
            ASSERT_NE(channel, nullptr);
            const bool byHand = std::find(c.byHand.begin(), c.byHand.end(), s) != c.byHand.end();
            int wrong = 0;
            for (int32_t i = 0; i < block.GetPointCount() && wrong < 3; ++i)
            {
                // The words as written (their physical range is their digital one).
                const double expected = byHand ? written.digital[static_cast<size_t>(i)]
                                               : mne.values[static_cast<size_t>(s)][static_cast<size_t>(i)];
                if (std::abs(channel->GetSample(i) - expected) > 1e-6 * (std::abs(expected) + 1.0))
                {
                    ++wrong;
                    ADD_FAILURE() << "signal " << s + 1 << " sample " << i << ": " << channel->GetSample(i)
                                  << " where " << (byHand ? "the file has " : "MNE reads ") << expected;
                }
            }
        }
        std::vector<std::string> notes;
        for (const wxString& note : module.GetLastImportNotes())
            notes.push_back(note.utf8_string());
        EXPECT_EQ(notes, c.notes);
    }
}
} // namespace DataModuleEDFOtherWritersTestFile
