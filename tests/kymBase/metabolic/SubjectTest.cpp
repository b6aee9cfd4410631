/*
 * Pins down the text format of a CSubject record and the rules for reading it back. Most tests
 * start from the fixed record built by HandWritten, pass it through WriteFile into memory and back
 * through ReadFile, and compare either the exact bytes or the whole record with operator==. The
 * file-based tests go through SaveFile and LoadFile, where the error text and the untouched record
 * after a refusal matter as much as the loaded values. The last test leaves files aside and checks
 * unit conversion and Reset. Each test builds its own records and temporary folder, so none
 * depends on another having run.
 */
#include "metabolic/Subject.h"

#include "support/CommaLocale.h"
#include "support/FileBytes.h"
#include "support/FillingDisk.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include <string>

namespace SubjectTestFile
{

namespace
{
// The string is sized to the stream first because CopyTo fills an existing buffer and does not
// grow it. The bytes may include any value, so the length comes from the stream and not from a
// terminator.
std::string Bytes(const wxMemoryOutputStream& m)
{
    std::string s(m.GetSize(), '\0');
    m.CopyTo(s.data(), s.size());
    return s;
}

// Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
// returns a value. After a failed write the caller still gets the bytes written so far, so a
// comparison in the test may fail as well.
std::string Written(const CSubject& s)
{
    wxMemoryOutputStream m;
    EXPECT_TRUE(s.WriteFile(m));
    return Bytes(m);
}

// thisTest is the start time of the test being analysed; the default, an invalid wxDateTime,
// stands for none. The result of ReadFile is passed on through found and is otherwise dropped, so
// a caller that leaves found out must check the contents. The stream reads straight from bytes,
// which therefore has to outlive it.
CSubject Read(const std::string& bytes, const wxDateTime& thisTest = wxDateTime(), bool* found = nullptr)
{
    wxMemoryInputStream in(bytes.data(), bytes.size());
    CSubject s;
    const bool ok = s.ReadFile(in, thisTest);
    if (found)
        *found = ok;
    return s;
}

// The month is taken as the wxDateTime enum because that enum counts from 0, so a plain 3 would
// mean April. The casts narrow int to the 16-bit type of the constructor.
wxDateTime At(int year, wxDateTime::Month month, int day, int h, int m, int s, int ms = 0)
{
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), month, year, static_cast<wxDateTime::wxDateTime_t>(h),
                      static_cast<wxDateTime::wxDateTime_t>(m), static_cast<wxDateTime::wxDateTime_t>(s),
                      static_cast<wxDateTime::wxDateTime_t>(ms));
}

// A subject with one earlier test and a table whose entries are their index's low byte.
CSubject HandWritten()
{
    // m_current_test is left as constructed, with no start time. It is still written as a second
    // timed block, but without a STARTTIME line, and the reader then leaves that block out.
    CSubject s;
    s.m_name = wxS("Ann Lee");
    s.m_age = 40;
    s.m_sex = 1;
    s.m_weight = 150;
    s.m_weight_units = 1;
    s.m_height = 180;
    s.m_height_units = 0;
    s.m_max_hr = 185;
    SubjectTimedData t;
    // Within one line of the file the numbers of this test differ from each other, so two swapped
    // fields change the output. The fractions are sums of powers of two (20.125, 0.875), so they
    // print exactly with 16 decimals.
    t.m_start_time = At(2026, wxDateTime::Mar, 4, 10, 15, 30);
    t.m_age = 39;
    t.m_height = 180;
    t.m_weight = 68.5;
    t.m_vo2_at_at = 30.25;
    t.m_max_hr = 180;
    t.m_hr_at_threshold = 150;
    t.m_hr_at_base = 120;
    t.m_vo2_max = 45.5;
    t.m_vo2_at_base = 20.125;
    t.m_vco2_max = 50.75;
    t.m_vco2_at_threshold = 33;
    t.m_vco2_at_base = 18.5;
    t.m_mean_rer = 0.875;
    t.m_mean_ree = 1500;
    t.m_mean_mets = 9.5;
    t.m_mean_ve = 80.25;
    t.m_hr_rec1 = 140;
    t.m_hr_rec2 = 110;
    s.m_history.push_back(t);
    s.m_bp_systolic = {120, 118, 115};
    s.m_bp_diastolic = {80, 78, 75};
    // The index is reduced to one byte: entry 255 holds 255 and entry 256 holds 0 again, so the
    // second half of the table repeats the first.
    for (size_t i = 0; i < CSubject::BP_TABLE_SIZE; ++i)
        s.m_bp_table[i] = static_cast<uint8_t>(i % 256);
    return s;
}
} // namespace

// The bytes as the layout gives them, typed out by hand.
TEST(Subject, WritesTheSubjectBlockByteForByte)
{
    // The count 512 is spelled out instead of using BP_TABLE_SIZE, so a change of the table size
    // shows up here as a change of the file format.
    std::string table = "BP_CALIBRATION_TABLE:";
    for (int i = 0; i < 512; ++i)
        table += std::to_string(i % 256) + ":";
    // The history comes first and the current test last; the latter has no STARTTIME line because
    // its start time isn't set. In CALCULATIONS the oxygen values run threshold, maximum, base,
    // while heart rate and carbon dioxide run maximum, threshold, base. The pressures are
    // interleaved as systolic:diastolic pairs.
    const std::string expected =
        "BEGIN_SUBJECT_METABOLIC_DATA:\r\n"
        "NAME: Ann Lee\r\n"
        "AGE: 40\r\n"
        "SEX: 1\r\n"
        "WEIGHT: 1: 150.0000000000000000\r\n"
        "HEIGHT: 0: 180.0000000000000000\r\n"
        "MAXHR: 185\r\n"
        "METABOLIC_SUBJECT_TIMED_DATA_BEGIN\r\n"
        "STARTTIME^2026-03-04^10:15:30\r\n"
        "AGE_HT_WT^39^180.0000000000000000^68.5000000000000000^\r\n"
        "CALCULATIONS^180^150^120^30.2500000000000000^45.5000000000000000^20.1250000000000000^"
        "50.7500000000000000^33.0000000000000000^18.5000000000000000^0.8750000000000000^"
        "1500.0000000000000000^9.5000000000000000^80.2500000000000000^140^110^\r\n"
        "METABOLIC_SUBJECT_TIMED_DATA_END\r\n"
        "METABOLIC_SUBJECT_TIMED_DATA_BEGIN\r\n"
        "AGE_HT_WT^0^0.0000000000000000^0.0000000000000000^\r\n"
        "CALCULATIONS^0^0^0^0.0000000000000000^0.0000000000000000^0.0000000000000000^"
        "0.0000000000000000^0.0000000000000000^0.0000000000000000^0.0000000000000000^"
        "0.0000000000000000^0.0000000000000000^0.0000000000000000^0^0^\r\n"
        "METABOLIC_SUBJECT_TIMED_DATA_END\r\n"
        "BP_CALIBRATION_VALUES:120:80:118:78:115:75:\r\n" +
        table + "\r\n" + "END_SUBJECT_METABOLIC_DATA:\r\n";
    EXPECT_EQ(Written(HandWritten()), expected);
}

// The earlier tests come back in order; this test's summary joins them only
// when the file is read while another test is analysed.
TEST(Subject, RoundTripsUnderACommaDecimalLocale)
{
    // Declared before any record is written, so that the writes and reads below all happen while
    // it exists.
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    CSubject original = HandWritten();
    // 72.9 has no exact binary form. The 16 decimals written are enough for the same float to come
    // back, which is why the check below can use EXPECT_EQ; the same goes for the double 0.1.
    original.m_height = 72.9f;
    // Copied from the earlier test but given its own start time, since the reader drops a second
    // block with the same one.
    original.m_current_test = original.m_history[0];
    original.m_current_test.m_start_time = At(2026, wxDateTime::May, 6, 8, 0, 5);
    original.m_current_test.m_mean_rer = 0.1;
    const std::string bytes = Written(original);
    // The name holds no comma, so one could only come from a number formatted with the locale's
    // decimal sign.
    EXPECT_EQ(bytes.find(','), std::string::npos);

    // history counts the tests expected after reading: the earlier one plus, unless its start time
    // equals reading, the one that was current when the file was written. The file stores whole
    // seconds, so 08:00:05.700 has to match the stored 08:00:05.
    struct Case
    {
        const char* what;
        wxDateTime reading;
        size_t history;
    } cases[] = {{"no test analysed", wxDateTime(), 2},
                 {"another test", At(2026, wxDateTime::Jun, 1, 9, 0, 0), 2},
                 {"this very test, milliseconds ignored", At(2026, wxDateTime::May, 6, 8, 0, 5, 700), 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool found = false;
        const CSubject back = Read(bytes, c.reading, &found);
        EXPECT_TRUE(found);
        CSubject expected = original;
        expected.m_current_test = SubjectTimedData();
        expected.m_history.resize(1);
        if (c.history == 2)
            expected.m_history.push_back(original.m_current_test);
        EXPECT_TRUE(back == expected);
        // Fatal, because the checks below index the second entry.
        ASSERT_EQ(back.m_history.size(), c.history);
        EXPECT_EQ(back.m_height, 72.9f);
        EXPECT_EQ(back.m_name, wxS("Ann Lee"));
        if (c.history == 2)
            EXPECT_EQ(back.m_history[1].m_mean_rer, 0.1);
        // Written again, the record gives the same bytes as the file it came from
        // (apart from the current test, which a reader never takes).
        CSubject again = back;
        again.m_current_test = original.m_current_test;
        // The former current test is now in the history as well as in m_current_test. Left there,
        // it would be written twice, giving three timed blocks instead of two.
        if (c.history == 2)
            again.m_history.pop_back();
        EXPECT_EQ(Written(again), bytes);
    }
}

// A name holding a marker or a key is only a name: nothing after it is lost.
TEST(Subject, AHostileNameCannotDropWhatFollows)
{
    // Each CR and each LF in a name is written as one space, so "x\r\n" comes back as x and two
    // spaces. Otherwise the rest of the name would begin a line of its own and be taken for a key.
    // Markers within the NAME line need no change, since a key counts only at the start of a line.
    struct Case
    {
        wxString name;
        wxString readBack;
    } cases[] = {{wxS("END_SUBJECT_METABOLIC_DATA:"), wxS("END_SUBJECT_METABOLIC_DATA:")},
                 {wxS("METABOLIC_SUBJECT_TIMED_DATA_BEGIN"), wxS("METABOLIC_SUBJECT_TIMED_DATA_BEGIN")},
                 {wxS("MAXHR: 3 BP_CALIBRATION_TABLE:9:9"), wxS("MAXHR: 3 BP_CALIBRATION_TABLE:9:9")},
                 {wxS("Lab: room 3"), wxS("Lab: room 3")},
                 {wxS("x\r\nEND_SUBJECT_METABOLIC_DATA:"), wxS("x  END_SUBJECT_METABOLIC_DATA:")},
                 {wxS("x\nAGE: 99"), wxS("x AGE: 99")}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.ToStdString());
        CSubject s = HandWritten();
        s.m_name = c.name;
        const CSubject back = Read(Written(s));
        EXPECT_EQ(back.m_name, c.readBack);
        CSubject expected = s;
        expected.m_name = c.readBack;
        EXPECT_TRUE(back == expected);
    }
}

// A write that stops partway must return false wherever it stops.
TEST(Subject, AFailedWriteIsReported)
{
    // The full record is 2795 bytes. Taken as bytes, the limits fall at the very start, in the
    // NAME line, in the second timed block and in the calibration table, so the failure is met at
    // different stages of the writing.
    for (size_t room : {0u, 40u, 700u, 2000u})
    {
        SCOPED_TRACE(room);
        CFillingDisk disk(room);
        EXPECT_FALSE(HandWritten().WriteFile(disk));
    }
    CTempDir dir;
    wxString error;
    // The parent folder doesn't exist, so the file can't be created; the message has to name the
    // path.
    const std::string missing = (dir.Path() / "no-such-folder" / "a.kymsub").string();
    EXPECT_FALSE(HandWritten().SaveFile(missing, error));
    EXPECT_NE(error.Find(wxString(missing)), wxNOT_FOUND);
}

TEST(Subject, SavesAndLoadsAFileAndKeepsTheRecordOnABadFile)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "ann.kymsub").string();
    // A file already stands at the path, so the save has to replace its contents and not merely
    // create it.
    test_files::WriteFile(path, "old");
    wxString error;
    ASSERT_TRUE(HandWritten().SaveFile(path, error)) << error;
    EXPECT_EQ(test_files::ReadFile(path), Written(HandWritten()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1); // no temporary left

    CSubject loaded;
    // Set before loading to show that LoadFile leaves the current test alone: the start time is
    // still there afterwards.
    loaded.m_current_test.m_start_time = At(2026, wxDateTime::Jan, 2, 3, 4, 5);
    ASSERT_TRUE(loaded.LoadFile(path, wxDateTime(), error));
    EXPECT_EQ(loaded.m_name, wxS("Ann Lee"));
    EXPECT_EQ(loaded.m_history.size(), 1u);
    EXPECT_TRUE(loaded.m_current_test.SameStartTime(At(2026, wxDateTime::Jan, 2, 3, 4, 5)));

    const std::string other = (dir.Path() / "notes.kymsub").string();
    // The keys are valid, but there is no BEGIN_SUBJECT_METABOLIC_DATA line, and that alone makes
    // the load fail.
    test_files::WriteFile(other, "NAME: Bob\r\nAGE: 3\r\n");
    const CSubject before = loaded;
    // Emptied first, so that a message found afterwards comes from this call.
    error.clear();
    EXPECT_FALSE(loaded.LoadFile(other, wxDateTime(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(loaded == before);
    error.clear();
    EXPECT_FALSE(loaded.LoadFile((dir.Path() / "absent.kymsub").string(), wxDateTime(), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(loaded == before);
}

// Load Subject of a damaged or hostile file: refused with the reason (and the
// line) in the message, the record unchanged. A file beyond 8 MB is refused
// before it is read, a line beyond 16384 characters and a test beyond 10000
// when met, and a number field that holds something else names the field.
TEST(Subject, LoadRefusesHostileFilesWithTheReasonAndKeepsTheRecord)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "hostile.kymsub").string();
    const std::string begin = "BEGIN_SUBJECT_METABOLIC_DATA:\r\n";
    const std::string end = "END_SUBJECT_METABOLIC_DATA:\r\n";
    // A block with no fields still counts towards the limit on tests. At 70 bytes each, 10001 of
    // them take about 700 KB, far below 8 MB, so the count is what stops the load.
    const std::string emptyTest = "METABOLIC_SUBJECT_TIMED_DATA_BEGIN\r\nMETABOLIC_SUBJECT_TIMED_DATA_END\r\n";
    auto tests = [&](size_t count) {
        std::string all;
        all.reserve(count * emptyTest.size());
        for (size_t i = 0; i < count; ++i)
            all += emptyTest;
        return all;
    };
    auto timed = [](const std::string& ageHtWt, const std::string& calculations) {
        return "METABOLIC_SUBJECT_TIMED_DATA_BEGIN\r\nSTARTTIME^2026-03-04^10:15:30\r\nAGE_HT_WT^" + ageHtWt +
               "\r\nCALCULATIONS^" + calculations + "\r\nMETABOLIC_SUBJECT_TIMED_DATA_END\r\n";
    };
    const std::string calculations = "170^1^2^3^4^5^6^7^8^9^10^11^12^13^14^";
    struct Row
    {
        const char* what;
        std::string bytes;
        std::string error; // after the path; "" when it loads
    };
    // The limits are tried on both sides. "NAME: " is 6 characters, so 16379 more make 16385 and
    // 16378 make 16384; the line end isn't counted. The 50 MB line breaks both the size and the
    // length limit, and the size is reported because it is checked first. 1e300 is a valid double
    // but too large for the float that holds the height.
    const Row rows[] = {
        {"one line of 50 MB", begin + "NAME: " + std::string(50u << 20, 'x') + "\r\n" + end,
         " is not a subject file: it is larger than 8 MB."},
        {"a line of 16385 characters", begin + "NAME: " + std::string(16379, 'x') + "\r\n" + end,
         " cannot be loaded: line 2 is longer than 16384 characters."},
        {"a line of 16384 characters", begin + "NAME: " + std::string(16378, 'x') + "\r\n" + end, ""},
        {"10001 tests", begin + tests(10001) + end, " cannot be loaded: it holds more than 10000 tests."},
        {"10000 tests", begin + tests(10000) + end, ""},
        {"age nan", begin + "NAME: Ann\r\nAGE: nan\r\n" + end,
         " cannot be loaded: the age on line 3 is not a number: \"nan\"."},
        {"weight nan", begin + "AGE: 40\r\nWEIGHT: 1: nan\r\n" + end,
         " cannot be loaded: the weight on line 3 is not a number: \"nan\"."},
        {"height inf", begin + "HEIGHT: 0: inf\r\n" + end,
         " cannot be loaded: the height on line 2 is not a number: \"inf\"."},
        {"height 1e300", begin + "HEIGHT: 0: 1e300\r\n" + end,
         " cannot be loaded: the height on line 2 is not a number: \"1e300\"."},
        {"maximum heart rate 180x", begin + "MAXHR: 180x\r\n" + end,
         " cannot be loaded: the maximum heart rate on line 2 is not a number: \"180x\"."},
        {"test's height nan", begin + timed("33^nan^70^", calculations) + end,
         " cannot be loaded: the test's height on line 4 is not a number: \"nan\"."},
        {"mean VE abc", begin + timed("33^170^70^", "170^1^2^3^4^5^6^7^8^9^10^11^abc^13^14^") + end,
         " cannot be loaded: the mean VE on line 5 is not a number: \"abc\"."},
        {"table entry", begin + "BP_CALIBRATION_TABLE:1:2:-:\r\n" + end,
         " cannot be loaded: the blood-pressure calibration table entry on line 2 is not a number: \"-\"."},
        {"empty fields read as 0", begin + "AGE: \r\nWEIGHT: 1: \r\n" + timed("^^^", "^^") + end, ""},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        test_files::WriteFile(path, row.bytes);
        CSubject loaded;
        // A name unlike the default makes the comparison below notice a record that was reset as
        // well as one that was partly loaded.
        loaded.m_name = wxS("Kept");
        const CSubject before = loaded;
        wxString error;
        const bool ok = loaded.LoadFile(path, wxDateTime(), error);
        if (row.error.empty())
        {
            EXPECT_TRUE(ok) << error;
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(error.ToStdString(), path + row.error);
        EXPECT_TRUE(loaded == before);
    }
}

// Hand-made files for the reader's rules.
TEST(Subject, ReaderRules)
{
    const std::string begin = "BEGIN_SUBJECT_METABOLIC_DATA:\r\n";
    const std::string end = "END_SUBJECT_METABOLIC_DATA:\r\n";
    // maxHr tells the blocks apart in the checks. The numbers 1 to 14 that follow equal their
    // position after it, so a value read from the wrong column is noticed: the mean VE must be 12.
    auto block = [](const std::string& start, const std::string& ageHtWt, int maxHr) {
        std::string b = "METABOLIC_SUBJECT_TIMED_DATA_BEGIN\r\n";
        if (!start.empty())
            b += "STARTTIME^" + start + "\r\n";
        b += "AGE_HT_WT^" + ageHtWt + "\r\n";
        b += "CALCULATIONS^" + std::to_string(maxHr) + "^1^2^3^4^5^6^7^8^9^10^11^12^13^14^\r\n";
        return b + "METABOLIC_SUBJECT_TIMED_DATA_END\r\n";
    };
    {
        SCOPED_TRACE("no subject block: reset values, maximum heart rate 195");
        // Starts as true so that the false checked below must have been stored by Read.
        bool found = true;
        const CSubject s = Read("NAME: Bob\r\n", wxDateTime(), &found);
        EXPECT_FALSE(found);
        EXPECT_EQ(s.m_age, 25);
        // Reset leaves the maximum at -1, and the reader replaces it with 220 minus age: 220 - 25
        // = 195.
        EXPECT_EQ(s.m_max_hr, 195);
        EXPECT_EQ(s.m_weight, 200.0f);
        EXPECT_EQ(s.m_bp_systolic[2], 117);
        EXPECT_EQ(s.m_bp_diastolic[2], 63);
    }
    {
        SCOPED_TRACE("stored maximum 0 with age 40 reads 180; LF line ends; unknown lines ignored");
        // A stored 0 counts as no maximum, so it becomes 220 - 40 = 180. AGE: 50 comes after the
        // end marker and must not replace 40.
        const CSubject s = Read("junk\nBEGIN_SUBJECT_METABOLIC_DATA:\nAGE: 40\nMAXHR: 0\nCOLOUR: red\n"
                                "END_SUBJECT_METABOLIC_DATA:\nAGE: 50\n");
        EXPECT_EQ(s.m_age, 40);
        EXPECT_EQ(s.m_max_hr, 180);
    }
    {
        SCOPED_TRACE("age, height, weight 0, 0.5, 0; duplicate start time; block without start time");
        // Of the four blocks two remain. The one with 160 repeats the start time of the first and
        // is dropped, so the earlier block wins; the one with 150 has no start time. That leaves
        // 170 and 140, in file order.
        const CSubject s = Read(begin + "AGE: 30\r\n" + block("2026-03-04^10:15:30", "0^0.5^0^", 170) +
                                block("2026-03-04^10:15:30", "33^170^70^", 160) + block("", "33^170^70^", 150) +
                                block("2026-03-05^11:00:00", "34^171^71^", 140) + end);
        ASSERT_EQ(s.m_history.size(), 2u);
        EXPECT_EQ(s.m_history[0].m_age, 0);
        // Height and weight below 1 are raised to 1, here from 0.5 and 0, while an age of 0 stays.
        EXPECT_EQ(s.m_history[0].m_height, 1.0);
        EXPECT_EQ(s.m_history[0].m_weight, 1.0);
        EXPECT_EQ(s.m_history[0].m_max_hr, 170);
        EXPECT_EQ(s.m_history[0].m_vo2_at_at, 3.0);
        EXPECT_EQ(s.m_history[0].m_mean_ve, 12.0);
        EXPECT_EQ(s.m_history[0].m_hr_rec2, 14);
        EXPECT_TRUE(s.m_history[0].SameStartTime(At(2026, wxDateTime::Mar, 4, 10, 15, 30)));
        EXPECT_EQ(s.m_history[1].m_max_hr, 140);
        // The ages inside the timed blocks belong to those tests and leave the subject's own age
        // as it was.
        EXPECT_EQ(s.m_age, 30);
    }
    {
        SCOPED_TRACE("table entry 300 is 44; short calibration lines set what they hold");
        // Table entries keep their low byte: 300 - 256 = 44. Entries the line doesn't reach stay
        // 0, and the second systolic value keeps its reset value, 114.
        const CSubject s = Read(begin + "BP_CALIBRATION_VALUES:100:60:\r\nBP_CALIBRATION_TABLE:300:7:\r\n" + end);
        EXPECT_EQ(s.m_bp_table[0], 44);
        EXPECT_EQ(s.m_bp_table[1], 7);
        EXPECT_EQ(s.m_bp_table[2], 0);
        EXPECT_EQ(s.m_bp_systolic[0], 100);
        EXPECT_EQ(s.m_bp_diastolic[0], 60);
        EXPECT_EQ(s.m_bp_systolic[1], 114);
    }
    {
        SCOPED_TRACE("a text that only contains a key is not that key");
        // Keys are matched from the start of the line. If END were found inside the second line,
        // reading would stop there and AGE: 41 would be missed.
        const CSubject s = Read(begin + "MYAGE: 70\r\nX END_SUBJECT_METABOLIC_DATA:\r\nAGE: 41\r\n" + end);
        EXPECT_EQ(s.m_age, 41);
    }
}

// Units 1 mean pounds and inches, units 0 centimetres for the height. UpdateMetricValues puts the
// converted values into m_current_test and can be called again after a change.
TEST(Subject, MetricValuesAndReset)
{
    CSubject s;
    s.m_weight = 150;
    s.m_weight_units = 1;
    s.m_height = 180;
    s.m_height_units = 0;
    s.UpdateMetricValues();
    // 150 / 2.2 = 68.1818. The tolerance is tight enough to tell 2.2 from the finer factor
    // 2.20462, which would give about 68.04.
    EXPECT_NEAR(s.m_current_test.m_weight, 68.181818181818, 1e-9);
    EXPECT_EQ(s.m_current_test.m_height, 180.0);
    s.m_height = 70;
    s.m_height_units = 1;
    s.UpdateMetricValues();
    // 70 in × 2.54 = 177.8 cm.
    EXPECT_NEAR(s.m_current_test.m_height, 177.8, 1e-9);

    // Reset clears the history and the current test's values but keeps that test's start time, so
    // the record still knows which test it belongs to.
    s.m_current_test.m_start_time = At(2026, wxDateTime::Jan, 2, 3, 4, 5);
    s.m_history.push_back(SubjectTimedData());
    s.Reset();
    EXPECT_TRUE(s.m_history.empty());
    EXPECT_EQ(s.m_current_test.m_weight, 0.0);
    EXPECT_TRUE(s.m_current_test.SameStartTime(At(2026, wxDateTime::Jan, 2, 3, 4, 5)));
    EXPECT_EQ(s.m_max_hr, -1);
    EXPECT_EQ(s.m_height_units, 1);
}

} // namespace SubjectTestFile
