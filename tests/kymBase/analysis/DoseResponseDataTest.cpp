/*
 * Checks the text block of a dose-response record and the zip files that hold a list of such
 * blocks. Sample and SAMPLE_TEXT are the same record in two forms, and Written and Read lead from
 * one to the other, so a change of format has to touch both. Single fields that do not read fall
 * back to reset values and the read still succeeds. A broken trace or an overlong line refuses the
 * whole read, and the caller's record or list must then stay as it was. The file tests work in a
 * temporary folder and build odd archives with WriteZip.
 */
#include <gtest/gtest.h>

#include "analysis/DoseResponseData.h"
#include "analysis/TextLineReader.h"
#include "kymBase/analysis/RecordText.h"
#include "support/CommaLocale.h"
#include "support/TempDir.h"

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <memory>

namespace DoseResponseDataTestFile
{

namespace {

// The texts, the rate and the selection differ from the defaults, so a field lost on the way shows
// up as a difference. The fractions are exact in binary, which lets the records be compared for
// equality after a trip through text.
CDoseResponseData Sample()
{
    CDoseResponseData d;
    d.m_trace = {0.0, 1.5, -0.25};
    d.m_start_sample = 120;
    d.m_concentration = 3.0;
    d.m_baseline = 0.5;
    d.m_response = 1.25;
    d.m_compound_name = wxS("ACh");
    d.m_compound_units = wxS("nM");
    d.m_response_units = wxS("mN");
    d.m_sampling_rate = 1000.0;
    d.m_maximum = 2.0;
    d.m_minimum = -1.0;
    d.m_selected = 0;
    // The arguments run day, month, year, hour, minute, second, millisecond: 5 March 2024,
    // 14:07:09.007.
    d.m_start_time = wxDateTime(5, wxDateTime::Mar, 2024, 14, 7, 9, 7);
    d.m_mark_texts = {wxS("ACh 3 nM")};
    d.m_mark_positions = {-5, 12};
    return d;
}

// The expected bytes, including CRLF line ends and 16 decimals. The parameter line goes by
// position: concentration, baseline, response, sampling rate, start sample, selection, maximum,
// minimum.
const std::string SAMPLE_TEXT =
    "BEGIN_DOSERESPONSE_DATA\r\n"
    "  DRDATA_PARAM^ 3.0000000000000000^ 0.5000000000000000^ 1.2500000000000000^ 1000.0000000000000000^ 120^ 0^ "
    "2.0000000000000000^ -1.0000000000000000^ \r\n"
    "  DRDATA_CMPD_NAME^ ACh^ \r\n"
    "  DRDATA_CMPD_UNITS^ nM^ \r\n"
    "  DRDATA_RESPONSE_UNITS^ mN^ \r\n"
    "DRDATA_STARTTIME^ 2024-03-05^14:07:09^007\r\n"
    "DRDATA_BEGIN_MARK_STRING^\r\n"
    "ACh 3 nM\r\n"
    "DRDATA_END_MARK_STRING^\r\n"
    "DRDATA_BEGIN_MARK_INT^ -5^ 12^ \r\n"
    "DRDATA_BEGIN_DATA_VECTOR^\r\n"
    "0.0000000000000000\r\n"
    "1.5000000000000000\r\n"
    "-0.2500000000000000\r\n"
    "DRDATA_END_DATA_VECTOR^\r\n"
    "END_DOSERESPONSE_DATA\r\n";

// A failed write is reported from inside the callback, and the bytes are returned for comparison
// all the same.
std::string Written(const CDoseResponseData& d)
{
    return WrittenBytes([&](wxOutputStream& out) { EXPECT_TRUE(d.WriteFile(out)); });
}

bool Read(const std::string& text, CDoseResponseData& d, wxString* error = nullptr)
{
    CBytesStream stream(text);
    return d.ReadFile(stream, error);
}

std::vector<wxString> MemberNames(const wxString& path)
{
    std::vector<wxString> names;
    wxFileInputStream file(path);
    wxZipInputStream zip(file);
    // GetNextEntry hands over ownership of each entry, so the unique_ptr frees it; null marks the
    // end of the archive.
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        names.push_back(entry->GetInternalName());
    return names;
}

// A zip archive with the given members, written by the toolkit's zip stream.
void WriteZip(const std::filesystem::path& path, const std::vector<std::pair<std::string, std::string>>& members)
{
    wxFileOutputStream file(path.string());
    // Writes through the file stream, which is declared first so that it is destroyed last.
    wxZipOutputStream zip(file);
    for (const auto& [name, bytes] : members)
    {
        zip.PutNextEntry(name);
        zip.Write(bytes.data(), bytes.size());
    }
    // Writes the archive's central directory, without which the zip would be incomplete.
    zip.Close();
}

} // namespace

TEST(DoseResponseDataTest, WritesAndReadsTheBlockInAnyLocale)
{
    // Under a decimal comma, locale-dependent formatting would write 1,5 and parsing would stop at
    // the point of 1.5. The block must use points in both directions.
    CScopedCommaLocale comma;
    VGF_REQUIRE_COMMA_LOCALE(comma);
    EXPECT_EQ(Written(Sample()), SAMPLE_TEXT);
    CDoseResponseData back;
    ASSERT_TRUE(Read(SAMPLE_TEXT, back));
    EXPECT_EQ(back, Sample());
    // The milliseconds are a separate field of the time line, padded to 007, so they are checked
    // on their own.
    EXPECT_EQ(back.m_start_time.GetMillisecond(), 7);
}

TEST(DoseResponseDataTest, Defaults)
{
    // Taken before the record is built: the default start time is the moment of construction and
    // so cannot be earlier.
    const wxDateTime before = wxDateTime::UNow();
    const CDoseResponseData d;
    EXPECT_TRUE(d.m_trace.empty());
    EXPECT_EQ(d.m_compound_name, wxS("drug"));
    EXPECT_EQ(d.m_compound_units, wxS("uM"));
    EXPECT_EQ(d.m_response_units, wxS("N"));
    EXPECT_EQ(d.m_sampling_rate, 100.0);
    EXPECT_EQ(d.m_selected, 1);
    EXPECT_EQ(d.m_trace_colour, wxColour(0, 0, 255));
    EXPECT_EQ(d.m_second_colour, wxColour(192, 192, 192));
    EXPECT_FALSE(d.m_start_time.IsEarlierThan(before));
}

TEST(DoseResponseDataTest, ReadsTolerantly)
{
    struct Case
    {
        const char* what;
        // A function and not a string, so that it runs inside the loop, where its own checks are
        // reported with the name of the case.
        std::function<std::string()> text;
        std::function<void(const CDoseResponseData&)> check;
    };
    const Case cases[] = {
        {"no marks: the mark line stands alone and reads back empty",
         [] {
             CDoseResponseData d = Sample();
             d.m_mark_positions.clear();
             const std::string text = Written(d);
             EXPECT_NE(text.find("\r\nDRDATA_BEGIN_MARK_INT^ \r\n"), std::string::npos);
             return text;
         },
         [](const CDoseResponseData& d) { EXPECT_TRUE(d.m_mark_positions.empty()); }},
        {"an invalid start time writes no line and reads back as the time of reading",
         [] {
             CDoseResponseData d = Sample();
             d.m_start_time = wxDateTime();
             const std::string text = Written(d);
             EXPECT_EQ(text.find("DRDATA_STARTTIME"), std::string::npos);
             return text;
         },
         [](const CDoseResponseData& d) {
             EXPECT_TRUE(d.m_start_time.IsValid());
             // The record held Sample's date in 2024 before the read, so the wide limit of an hour
             // is enough to tell a fresh time from one left over.
             EXPECT_LE(std::abs((wxDateTime::UNow() - d.m_start_time).GetSeconds().ToLong()), 3600);
         }},
        {"a member without the opening line gives a reset record",
         [] { return std::string("DRDATA_PARAM^ 1^ 2^ \r\n"); },
         [](const CDoseResponseData& d) {
             // The record held 3.0 and ACh before, so these defaults prove a reset and not merely
             // that nothing was read.
             EXPECT_EQ(d.m_concentration, 0.0);
             EXPECT_EQ(d.m_compound_name, wxS("drug"));
         }},
        {"parameters that do not read give 0; integers keep their values",
         [] { return std::string("BEGIN_DOSERESPONSE_DATA\r\n  DRDATA_PARAM^ x^ 2^ 3^ 1,5^ y^ -^ 4^ \r\n"); },
         [](const CDoseResponseData& d) {
             // By position, x gives concentration 0, and 1,5 gives rate 0, because a comma is not
             // a decimal point. The start sample and selection get y and a lone minus sign and
             // keep the reset values 0 and 1, not Sample's 120 and 0. The minimum is absent from
             // the line and stays 0.
             EXPECT_EQ(d.m_concentration, 0.0);
             EXPECT_EQ(d.m_baseline, 2.0);
             EXPECT_EQ(d.m_sampling_rate, 0.0);
             EXPECT_EQ(d.m_start_sample, 0);
             EXPECT_EQ(d.m_selected, 1);
             EXPECT_EQ(d.m_maximum, 4.0);
             EXPECT_EQ(d.m_minimum, 0.0);
         }},
        {"a key inside a compound name is not the line's key",
         [] {
             return std::string("BEGIN_DOSERESPONSE_DATA\r\n  DRDATA_CMPD_NAME^ DRDATA_BEGIN_DATA_VECTOR^ \r\n"
                                "  DRDATA_CMPD_UNITS^ mM^ \r\nEND_DOSERESPONSE_DATA\r\n");
         },
         [](const CDoseResponseData& d) {
             // The name is a key itself, yet no trace begins: only the key that opens a line
             // counts, and the units line after it is still read.
             EXPECT_EQ(d.m_compound_name, wxS("DRDATA_BEGIN_DATA_VECTOR"));
             EXPECT_EQ(d.m_compound_units, wxS("mM"));
             EXPECT_TRUE(d.m_trace.empty());
         }},
        {"mark positions that do not read are skipped; a start time that does not read keeps the reset",
         [] {
             return std::string("BEGIN_DOSERESPONSE_DATA\r\nDRDATA_BEGIN_MARK_INT^ 3^ x^ 2.5^ -7^ \r\n"
                                "DRDATA_STARTTIME^ 2024-13-45^25:00:00^000\r\n");
         },
         [](const CDoseResponseData& d) {
             // 2.5 is skipped as a whole and not cut to 2; the positions around it keep their
             // order.
             EXPECT_EQ(d.m_mark_positions, (std::vector<int32_t>{3, -7}));
             EXPECT_NE(d.m_start_time.GetYear(), 2024);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts from a filled record, so anything the read fails to reset is visible to the
        // check.
        CDoseResponseData d = Sample();
        ASSERT_TRUE(Read(c.text(), d));
        c.check(d);
    }
}

TEST(DoseResponseDataTest, RefusesDamagedBlocksWithoutChange)
{
    // Opens the trace, so the line that follows is read as a sample.
    const std::string head = "BEGIN_DOSERESPONSE_DATA\r\nDRDATA_BEGIN_DATA_VECTOR^\r\n";
    // In turn: a word among the samples, an empty line between two samples, a line one byte over
    // the limit, and a mark line over it. The long sample consists of digits, so its length is
    // what gets it refused.
    const std::string cases[] = {
        head + "1.0\r\nnot a number\r\n",
        head + "1.0\r\n\r\n2.0\r\n",
        head + std::string(CTextLineReader::MAX_LINE_BYTES + 1, '1') + "\r\n",
        "BEGIN_DOSERESPONSE_DATA\r\nDRDATA_BEGIN_MARK_INT^ " + std::string(CTextLineReader::MAX_LINE_BYTES, '^') +
            "\r\n",
    };
    for (const std::string& text : cases)
    {
        CDoseResponseData d = Sample();
        wxString error;
        EXPECT_FALSE(Read(text, d, &error));
        EXPECT_NE(error.Find(wxS("damaged")), wxNOT_FOUND) << error;
        // The first two cases contain a good sample, 1.0, before the bad line; it must not reach
        // the caller's record.
        EXPECT_EQ(d, Sample());
    }
}

TEST(DoseResponseDataTest, DataFiles)
{
    CTempDir dir;
    const wxString path = (dir.Path() / "doses.kymdrd").string();
    // The records are made to differ, so a wrong order would show, and the third carries a long
    // trace of 5000 samples.
    std::vector<CDoseResponseData> records(3, Sample());
    records[1].m_concentration = 10.0;
    records[2].m_trace.assign(5000, 0.125);
    wxString error;
    ASSERT_TRUE(CDoseResponseData::WriteDataFile(path, records, error)) << error;
    // Members are numbered from 1 in list order.
    EXPECT_EQ(MemberNames(path), (std::vector<wxString>{wxS("drdata,1"), wxS("drdata,2"), wxS("drdata,3")}));

    // Holds one default record beforehand, so the records read start at index 1.
    std::vector<CDoseResponseData> loaded(1);
    ASSERT_TRUE(CDoseResponseData::ReadDataFile(path, loaded, error)) << error;
    ASSERT_EQ(loaded.size(), 4u); // appended to what the list held
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(loaded[i + 1], records[i]) << i;

    // Other members are passed over; a member without the block gives a reset record.
    WriteZip(dir.Path() / "mixed.kymdrd",
             {{"notes.txt", "hello"}, {"drdata,1", SAMPLE_TEXT}, {"old drdata", "nothing here\r\n"}});
    loaded.clear();
    ASSERT_TRUE(CDoseResponseData::ReadDataFile((dir.Path() / "mixed.kymdrd").string(), loaded, error)) << error;
    // Two of the three members count as records: notes.txt is passed over, while old drdata is
    // read although its name does not begin with drdata.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], Sample());
    EXPECT_EQ(loaded[1].m_compound_name, wxS("drug"));

    // A file with no record member reads as empty.
    WriteZip(dir.Path() / "none.kymdrd", {{"notes.txt", "hello"}});
    loaded.clear();
    EXPECT_TRUE(CDoseResponseData::ReadDataFile((dir.Path() / "none.kymdrd").string(), loaded, error));
    EXPECT_TRUE(loaded.empty());

    // Damaged, foreign and missing files leave the list as it was.
    WriteZip(dir.Path() / "damaged.kymdrd",
             {{"drdata,1", SAMPLE_TEXT}, {"drdata,2", "BEGIN_DOSERESPONSE_DATA\r\nDRDATA_BEGIN_DATA_VECTOR^\r\nx\r\n"}});
    WriteBytesFile(dir.Path() / "foreign.kymdrd", "BEGIN_DOSERESPONSE_DATA\r\n");
    // The first 300 bytes of a good archive: it begins as a zip, but its end, with the central
    // directory, is gone.
    WriteBytesFile(dir.Path() / "cut.kymdrd", ReadBytesFile(dir.Path() / "doses.kymdrd").substr(0, 300));
    for (const char* name : {"damaged.kymdrd", "foreign.kymdrd", "cut.kymdrd", "missing.kymdrd"})
    {
        SCOPED_TRACE(name);
        // The first member of damaged.kymdrd reads well, so an unchanged list also proves that
        // records read before the failure are not kept.
        std::vector<CDoseResponseData> kept(2, Sample());
        EXPECT_FALSE(CDoseResponseData::ReadDataFile((dir.Path() / name).string(), kept, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(kept, std::vector<CDoseResponseData>(2, Sample()));
    }

    // A save that cannot be completed (the target is a folder) leaves the
    // target as it was and no temporary file behind.
    std::filesystem::create_directory(dir.Path() / "blocked.kymdrd");
    // The file inside keeps the folder from being empty, and its content shows afterwards whether
    // the failed save touched it.
    WriteBytesFile(dir.Path() / "blocked.kymdrd" / "inside", "kept");
    // Counts the entries directly in the folder, the default iterator being the end. The same
    // count after the failed save means that no temporary file was left.
    const auto before = std::distance(std::filesystem::directory_iterator(dir.Path()), {});
    EXPECT_FALSE(CDoseResponseData::WriteDataFile((dir.Path() / "blocked.kymdrd").string(), records, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadBytesFile(dir.Path() / "blocked.kymdrd" / "inside"), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), before);
}

}  // namespace DoseResponseDataTestFile
