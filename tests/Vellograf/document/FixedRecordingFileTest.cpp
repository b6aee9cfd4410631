// The data file of a fixed recording (the simulated KYM366 on a stepped clock,
// one second on three channels, one mark) holds the same bytes, member by member
// and in the same order, as the file kept in tests/fixtures/document: a change
// that moves code about must not change what is written. The only bytes allowed
// to differ are those that tell the wall clock (the zip entries' dates, and the
// recording's start time and the audit trail's times in the text members, and
// the comment that sums the members' checksums), and the user's name in the audit
// trail; the comparison blanks them on both sides.
//
// The fixture was written by this test on the code of its day, with
// VGF_WRITE_FIXED_RECORDING=<path> set; a deliberate change of the file format
// writes it again the same way.
#include "document/VgfDocument.h"

#include "support/IndependentZipReader.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"
#include "support/TestPaths.h"
#include "ChartSecondRecording.h"
#include "TempDocumentFixture.h"

#include <gtest/gtest.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

namespace FixedRecordingFileTestFile
{
namespace fs = std::filesystem;

// What depends on the moment and the machine, blanked so that two saves made at
// different moments by different users compare equal while every other byte still
// counts: dates and times as the text members write them ("2026-12-18    01:50:52
// 149", "Fri Dec 18 01:50:52 2026") and the user's name in the audit trail.
std::string WithoutClock(const std::string& bytes)
{
    static const std::regex stamps(
        R"(\d{4}-\d{2}-\d{2}\s+\d{2}:\d{2}:\d{2}(\s+\d{1,3}\b)?|)"
        R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ \d]\d \d{2}:\d{2}:\d{2} \d{4})");
    std::string text = std::regex_replace(bytes, stamps, "<time>");
    const std::string user = wxGetUserId().ToStdString();
    for (size_t at; !user.empty() && (at = text.find(user + "<time>")) != std::string::npos;)
        text.replace(at, user.size(), "<user>");
    return text;
}

// A document in a temporary working folder with the recorder plugged in first,
// its serial fixed (it is written into the file).
class FixedRecordingFileTest : public CRecorderDocumentFixture
{
protected:
    FixedRecordingFileTest() : CRecorderDocumentFixture("kym366:serial=2021F1BED0F5,clock=manual") {}
};

TEST_F(FixedRecordingFileTest, SavedFileHoldsTheFixtureBytes)
{
    ASSERT_NO_FATAL_FAILURE(RecordOneChartSecond(Module(), *m_usb->Recorders().front()));
    static_cast<CBlock&>(Module().GetBlockList().front()).AddMark("Drug A", 250, 0);
    Module().UpdateBlockList();

    const fs::path file = m_dir.Path() / "fixed.kymdata";
    ASSERT_EQ(m_doc->SaveFile(file.string(), false, true), 0) << m_doc->GetLastFileError();
    if (const char* out = std::getenv("VGF_WRITE_FIXED_RECORDING"))
        fs::copy_file(file, out, fs::copy_options::overwrite_existing);

    const fs::path fixture = fs::path(FixturesFolder()) / "document" / "fixed_recording.kymdata";
    ASSERT_TRUE(fs::exists(fixture)) << fixture;
    const independent_zip::CArchive expected = independent_zip::ReadWithPython(fixture, m_dir.Path() / "expected");
    const independent_zip::CArchive actual = independent_zip::ReadWithPython(file, m_dir.Path() / "actual");
    ASSERT_TRUE(expected.read) << expected.error;
    ASSERT_TRUE(actual.read) << actual.error;

    ASSERT_EQ(actual.members.size(), expected.members.size());
    for (size_t i = 0; i < expected.members.size(); ++i)
    {
        const independent_zip::CMember& want = expected.members[i];
        const independent_zip::CMember& got = actual.members[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.name, want.name);
        EXPECT_EQ(got.method, want.method);
        EXPECT_EQ(got.flags, want.flags);
        EXPECT_EQ(WithoutClock(got.bytes), WithoutClock(want.bytes));
    }
    // The comment is the sum of the members' CRC-32s, which the times change.
    EXPECT_EQ(actual.comment, std::to_string(actual.crcTotal));
    EXPECT_EQ(expected.comment, std::to_string(expected.crcTotal));
}

} // namespace FixedRecordingFileTestFile
