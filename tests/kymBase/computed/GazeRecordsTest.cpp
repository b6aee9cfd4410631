// The tracker's data records read into samples and capture lines, and the
// per-image statistics with their CSV rows. Expected texts are written out by hand.
#include "computed/GazePointData.h"
#include "computed/GazeRecords.h"

#include <wx/file.h>
#include <wx/filename.h>
#include <wx/mstream.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <limits>
#include <sstream>
#include <string>

#include "GazeSettingsGuard.h"

namespace GazeRecordsTestFile
{
// Feeds tracker text to ParseRecords and hand-made samples to BuildImageList, then compares
// counts, stored values and written bytes with fixed expectations. The parsing tests start from
// GOOD, one complete record, and damage it through Replace; the capture tests collect their lines
// in a string stream, and the CSV tests read a memory stream back through Bytes. The display
// settings are shared by the whole program, so a test that changes them first creates a
// CGazeSettingsGuard and keeps it until it returns.
const char* const GOOD =
    "<REC TIME=\"12.5\" FPOGX=\"0.25\" FPOGY=\"0.5\" FPOGS=\"1.0\" FPOGD=\"0.75\" FPOGID=\"7\" FPOGV=\"1\" "
    "LPOGX=\"0.3\" LPOGY=\"0.3\" LPOGV=\"1\" RPOGX=\"0.4\" RPOGY=\"0.4\" RPOGV=\"1\" "
    "BPOGX=\"0.125\" BPOGY=\"0.375\" BPOGV=\"1\" BKID=\"2\" BKDUR=\"0.1\" BKPMIN=\"12\" "
    "LPD=\"5.1\" LPS=\"0.9\" LPV=\"1\" RPD=\"4\" RPS=\"1\" RPV=\"0\" USER=\"IMAGE:10:20:a&amp;b.png\" />\r\n";

// Changes the first occurrence only, in its own copy of the text. A pattern that is not found
// fails the running test and gives the text back unchanged, so a damaged-record case cannot
// quietly run on an undamaged record after GOOD is edited.
std::string Replace(std::string s, const std::string& from, const std::string& to)
{
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

// A record with one missing, repeated or unreadable field adds no sample at all, and a refusal
// does not stop the parse: a good record after a bad one is still kept. Text without a REC element
// counts as neither kept nor refused.
TEST(GazeRecordParsing, RecordsAreKeptOrRefusedWhole)
{
    struct SCase
    {
        const char* what;
        std::string text;
        int kept, refused;
        const char* error;   // a word the first refusal names
    };
    const std::string good = GOOD;
    const SCase cases[] = {
        {"good", good, 1, 0, ""},
        {"two records", good + good, 2, 0, ""},
        {"no record", "<ACK ID=\"ENABLE_SEND_DATA\" STATE=\"1\" />", 0, 0, ""},
        {"missing FPOGD", Replace(good, "FPOGD=\"0.75\" ", ""), 0, 1, "FPOGD"},
        {"missing USER", Replace(good, " USER=\"IMAGE:10:20:a&amp;b.png\"", ""), 0, 1, "USER"},
        {"missing RPV, then a good one", Replace(good, "RPV=\"0\" ", "") + good, 1, 1, "RPV"},
        {"unclosed quote", Replace(good, "TIME=\"12.5\"", "TIME=\"12.5"), 0, 1, ""},
        {"cut short", good.substr(0, 60), 0, 1, ""},
        // The tracker's lines come one record each: the value left open does
        // not run on into the next line's record.
        {"cut inside a value, then a good line", good.substr(0, good.find("LPD=\"5.1") + 7) + "\r\n" + good, 1, 1,
         ""},
        {"a line end inside a value", Replace(good, "a&amp;b", "a\r\nb"), 0, 1, ""},
        {"not a number", Replace(good, "FPOGX=\"0.25\"", "FPOGX=\"0,25\""), 0, 1, "FPOGX"},
        {"duplicate", Replace(good, "FPOGX=\"0.25\"", "FPOGX=\"0.25\" FPOGX=\"0.3\""), 0, 1, "FPOGX"},
        {"other element", "<RECORDS A=\"1\"/>" + good, 1, 0, ""},
    };
    for (const SCase& c : cases)
    {
        // A fresh object for each case, since samples collect in m_samples and the size check
        // below compares with this case's count alone.
        CGazePointData data;
        // The stream has to be there and working for a record to count as kept; with a null or
        // failed one the record is counted as dropped instead, as the next test shows.
        std::ostringstream capture;
        const auto report = data.ParseRecords(wxString::FromUTF8(c.text), &capture);
        EXPECT_EQ(report.kept, c.kept) << c.what;
        EXPECT_EQ(report.refused, c.refused) << c.what;
        EXPECT_EQ(data.m_samples.size(), static_cast<size_t>(c.kept)) << c.what;
        EXPECT_TRUE(report.first_error.Contains(c.error)) << c.what << ": " << report.first_error;
        // Set for every case, including those where nothing was kept: it tells that text arrived,
        // not that a sample was stored.
        EXPECT_TRUE(data.m_new_data) << c.what;
    }
}

TEST(GazeRecordParsing, ValuesAndCaptureLine)
{
    CGazePointData data;
    // The third argument is the width: it scales the horizontal gaze fraction to pixels below.
    data.SetScreen(0, 0, 1920, 1080);
    std::ostringstream capture;
    data.ParseRecords(GOOD, &capture);
    ASSERT_EQ(data.m_samples.size(), 1u);
    const CGazeSample& s = data.m_samples[0];
    EXPECT_FLOAT_EQ(s.m_time, 12.5f);
    EXPECT_FLOAT_EQ(s.m_left_pupil, 4.59f);   // 5.1 x 0.9, valid
    EXPECT_FLOAT_EQ(s.m_right_pupil, 0.0f);   // not valid
    // The position comes from BPOGX. FPOGX would give 0.25 x 1920 = 480 and LPOGX 0.3 x 1920 =
    // 576, so the three sources in GOOD can be told apart.
    EXPECT_FLOAT_EQ(s.m_screen_x, 240.0f);    // 0.125 of 1920
    // The escaped ampersand of the record is decoded before the text is stored, and the capture
    // line holds the decoded form too.
    EXPECT_EQ(s.m_user_data, wxString("IMAGE:10:20:a&b.png"));
    // Version 2 reads no left, right or blink values; the capture line has none.
    EXPECT_EQ(capture.str(),
              "12.5^0.25000^0.50000^1.00000^0.75000^7^1^0.12500^0.37500^1^IMAGE:10:20:a&b.png^4.590^0.000^\n");

    // Closed capture file: parsed, not kept, still new data.
    CGazePointData closed;
    const auto report = closed.ParseRecords(GOOD, nullptr);
    EXPECT_EQ(report.dropped, 1);
    EXPECT_TRUE(closed.m_samples.empty());
    EXPECT_TRUE(closed.m_new_data);
    std::ostringstream failed;
    // The stream is broken before the parse, so this checks that a failed stream is treated like a
    // null one and no sample is stored without its capture line.
    failed.setstate(std::ios::badbit);
    // The report counts one call: this second parse on the same object gives 1 again, not 2.
    EXPECT_EQ(closed.ParseRecords(GOOD, &failed).dropped, 1);
    EXPECT_TRUE(closed.m_samples.empty());
}

TEST(GazeRecordParsing, HugeTexts)
{
    std::string many;
    for (int i = 0; i < 20000; ++i)
        many += GOOD;
    CGazePointData data;
    std::ostringstream capture;
    // All 20000 records arrive in a single call, so the parser must go through one text of several
    // megabytes without losing a record.
    EXPECT_EQ(data.ParseRecords(wxString::FromUTF8(many), &capture).kept, 20000);

    // A megabyte-long user text with carets and a line end stays one capture line
    // (the tracker escapes a line end; a raw one ends the record's line).
    const std::string longUser(1000000, 'x');
    CGazePointData one;
    std::ostringstream line;
    // The user text brings two carets and escaped line ends. Both characters have a meaning in the
    // capture format, where a caret closes a field and a line end closes the line, so neither may
    // reach the output raw.
    one.ParseRecords(wxString::FromUTF8(Replace(GOOD, "IMAGE:10:20:a&amp;b.png", longUser + "^&#10;^&#13;&#10;")),
                     &line);
    ASSERT_EQ(one.m_samples.size(), 1u);
    const std::string written = line.str();
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1);
    // One caret for each of the 13 fields. The two from the user text would make it 15 if they
    // were written as they are.
    EXPECT_EQ(std::count(written.begin(), written.end(), '^'), 13);

    // A "<REC" at the very end, and one with a quote never closed over a long text.
    CGazePointData tail;
    // The complete record before the cut one is not counted here; only the unfinished tail is
    // refused.
    EXPECT_EQ(tail.ParseRecords(wxString(GOOD) + "<REC", &capture).refused, 1);
    EXPECT_EQ(tail.ParseRecords("<REC TIME=\"" + wxString(longUser), &capture).refused, 1);
}

TEST(GazeCaptureFile, HeadLinesExactly)
{
    // Must come before the settings are changed: the scaling, duration, circle size and filter
    // lines expected below rely on the defaults it puts in place.
    CGazeSettingsGuard guard;
    CGazePointData data;
    // The left edge is cut toward zero when written: -10.7 becomes -10, where rounding down or to
    // the nearest would give -11. The size line also puts the height before the width.
    data.SetScreen(-10.7f, 0.0f, 1920.0f, 1080.0f);
    // A caret inside a name would split the field, so it is written as %5E.
    data.m_tracker_name = "GP3^HD";
    CGazePointData::DisplaySettings().time_offset = 0.5f;
    // Only the second of the four areas is set. The file still gets four area lines in index
    // order, so a reader can tell areas apart by position.
    CGazePointData::DisplaySettings().aoi[1] = {CGazeAreaOfInterest::SHAPE_CIRCLE, 100.0f, 50.5f, 20.0f, 0.0f};
    std::ostringstream out;
    data.WriteCaptureHeader(out);
    EXPECT_EQ(out.str(), "BEGIN_GAZEPOINT_SETTINGS \n"
                         "SCREENSIZE^-10^0^1080^1920^\n"
                         "EYETRACKERNAME^GP3%5EHD^\n"
                         "EYETRACKER_SERIALNUMBER^^\n"
                         "EYETRACKER_API^^\n"
                         "EYETRACKER_COMPANY^^\n"
                         "USEREYETRACKERSETTING_DSPLY_SCALING^25^\n"
                         "USEREYETRACKERSETTING_GAZE_DURATION^3^\n"
                         "USEREYETRACKERSETTING_CIRCLE_SIZE^30^\n"
                         "USEREYETRACKERSETTING_OUTLIER_FILTER^0^\n"
                         "USEREYETRACKERSETTING_TIME_OFFSET^0.5^\n"
                         "USEREYETRACKERSETTING_AOI^0^0^0^0^0^\n"
                         "USEREYETRACKERSETTING_AOI^1^100^50.5^20^0^\n"
                         "USEREYETRACKERSETTING_AOI^0^0^0^0^0^\n"
                         "USEREYETRACKERSETTING_AOI^0^0^0^0^0^\n"
                         "END_GAZEPOINT_SETTINGS \n"
                         "BEGIN_GAZEPOINTv2_DATA \n");
    std::ostringstream failed;
    // With a stream that has already failed, the header must write nothing and leave the failure
    // visible to the caller.
    failed.setstate(std::ios::failbit);
    data.WriteCaptureHeader(failed);
    EXPECT_TRUE(failed.str().empty());
    EXPECT_TRUE(failed.fail());
}

std::string Bytes(const wxMemoryOutputStream& m)
{
    // The string gets its full size first because CopyTo fills an existing buffer. Taking the
    // length from the stream keeps every byte, so line ends are compared exactly.
    std::string s(m.GetLength(), '\0');
    m.CopyTo(s.data(), s.size());
    return s;
}

// Two lines, the title and 21 column names. Each name is followed by a comma, the last one too,
// and the rows end in the same way. The uneven spaces and letter case are part of the expected
// bytes.
const char* const HEADER =
    "Eyetracking Data Export from Vellograf\r\n"
    "Image,Start Time, Stop Time, Gaze Distance, Max Fixation Duration, Max Velocity, Mean Velocity,Xpos,YPos,"
    "Mean Left Pupil Diameter,Max Left Pupil Diameter,Mean Right Pupil Diameter,Max Right Pupil Diameter,"
    "Time to AOI1,Time in AOI1,Time to AOI2,Time in AOI2,Time to AOI3,Time in AOI3,Time to AOI4,Time in AOI4,\r\n";

TEST(GazeImageCsv, ExactBytesAndQuotedNames)
{
    wxMemoryOutputStream m;
    ASSERT_TRUE(GazePointImageStats::WriteCsvHeader(m));
    // A default object has both indexes at -1, which at 100 samples per second is written as -1 /
    // 100 = -0.0100.
    GazePointImageStats empty;
    ASSERT_TRUE(empty.WriteCsvRow(m, 100.0));
    GazePointImageStats named;
    // A comma or quote in the name makes the field quoted, with inner quotes doubled; otherwise
    // the name would spill into the next columns.
    named.m_imageName = "a,\"b\".png";
    // Times are index / rate: 250 / 100 = 2.5000 and 1001 / 100 = 10.0100.
    named.m_startIndex = 250;
    named.m_stopIndex = 1001;
    // NaN is written as an empty field, which keeps it apart from a measured 0.000 and leaves the
    // later columns in place.
    named.m_meanVelocity = std::numeric_limits<float>::quiet_NaN();   // a mean over nothing
    ASSERT_TRUE(named.WriteCsvRow(m, 100.0));
    EXPECT_EQ(Bytes(m), std::string(HEADER) +
                            "No-Image,-0.0100,-0.0100,0.0,0.000,0.000,0.000,0.000,0.000,0.0,0.0,0.0,0.0,"
                            "-1.000,0.000,-1.000,0.000,-1.000,0.000,-1.000,0.000,\r\n"
                            "\"a,\"\"b\"\".png\",2.5000,10.0100,0.0,0.000,0.000,,0.000,0.000,0.0,0.0,0.0,0.0,"
                            "-1.000,0.000,-1.000,0.000,-1.000,0.000,-1.000,0.000,\r\n");
}

TEST(GazeImageCsv, CommaDecimalLocaleStillWritesPoints)
{
    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    GazePointImageStats s;
    s.m_imageName = "x";
    s.m_x = 1.5f;
    wxMemoryOutputStream m;
    // The rate 8 gives index times with decimals, -1 / 8 = -0.1250. A decimal comma here would add
    // a column to the row.
    s.WriteCsvRow(m, 8.0);
    GazePointSample sample;
    // Time is written with six significant digits, so 1234.5678 becomes 1234.57, while the gaze
    // fractions get five decimals.
    sample.TIME = 1234.5678f;
    sample.FPOGX = 0.5f;
    std::ostringstream line;
    sample.WriteCaptureLine(line);
    CGazePointData data;
    std::ostringstream parsed;
    // Reading must not follow the locale either: a number parser that expects a comma would stop
    // at the point and read 12.5 as 12.
    const auto report = data.ParseRecords(GOOD, &parsed);
    // Restored before any check, since the ASSERT below leaves the test at once on failure and
    // later tests would then run in the German locale.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(Bytes(m), "x,-0.1250,-0.1250,0.0,0.000,0.000,0.000,1.500,0.000,0.0,0.0,0.0,0.0,"
                        "-1.000,0.000,-1.000,0.000,-1.000,0.000,-1.000,0.000,\r\n");
    EXPECT_EQ(line.str(), "1234.57^0.50000^0.00000^0.00000^0.00000^0^0^0.00000^0.00000^0^^0.000^0.000^\n");
    EXPECT_EQ(report.kept, 1);
    ASSERT_EQ(data.m_samples.size(), 1u);
    EXPECT_FLOAT_EQ(data.m_samples[0].m_time, 12.5f);
}

TEST(GazeImageCsv, FailuresAreNotSuccess)
{
    wxMemoryOutputStream m;
    // Puts the stream in an error state, so the header and the row must both report failure
    // through their return values.
    m.Reset(wxSTREAM_WRITE_ERROR);
    EXPECT_FALSE(GazePointImageStats::WriteCsvHeader(m));
    EXPECT_FALSE(GazePointImageStats().WriteCsvRow(m, 100.0));
    wxString error;
    EXPECT_FALSE(ExportGazeImageStats("/nonexistent-folder/x/gaze.csv", {GazePointImageStats()}, 100.0, error));
    EXPECT_FALSE(error.empty());

    // CreateTempFileName also creates the file, so this export writes over an existing one.
    const wxString path = wxFileName::CreateTempFileName("gazecsv");
    ASSERT_TRUE(ExportGazeImageStats(path, {GazePointImageStats()}, 100.0, error)) << error;
    wxFile file(path);
    wxString text;
    file.ReadAll(&text);
    EXPECT_TRUE(text.StartsWith(HEADER));
    EXPECT_TRUE(text.EndsWith(",0.000,\r\n"));
    wxRemoveFile(path);
}

// Screen 100 x 100 at origin 0, rate 100/s, block start unset (no lead, no offset):
// A: (10,10) t1.0, (40,50) t1.5, (40,50) t2.0 "COLOR:red" -> distance 50, speeds
// 100 and 0 (mean 50), mean position (30, 36.667), left pupils 3 and 5 (mean 4,
// max 5), no right pupil; AOI 1 (35..45, 45..55) first hit at 0.5 s, held 0.5 s
// (the segment's last sample holds nothing). B: one invalid sample at t3.0. A again at t4.0.
TEST(GazeImageList, SegmentsAndStatistics)
{
    // The ASSERT below can end the test early; the destructor puts the settings back in that case
    // too.
    CGazeSettingsGuard guard;
    CGazePointData data;
    data.SetScreen(0, 0, 100, 100);
    CGazePointData::DisplaySettings().aoi[0] = {CGazeAreaOfInterest::SHAPE_RECTANGLE, 35.0f, 45.0f, 45.0f, 55.0f};
    // Positions are given as fractions of the screen, so on the 100 x 100 screen 0.4 is pixel 40.
    auto add = [&](float t, float x, float y, const char* user, float left, bool valid = true) {
        CGazeSample s;
        s.m_time = t;
        s.m_x = x;
        s.m_y = y;
        s.m_user_data = user;
        s.m_left_pupil = left;
        s.m_gaze_valid = valid;
        data.m_samples.push_back(s);
    };
    add(1.0f, 0.1f, 0.1f, "IMAGE:0:0:A", 3.0f);
    add(1.5f, 0.4f, 0.5f, "IMAGE:0:0:A", 5.0f);
    // A user text that names no image does not end the segment: this sample still belongs to A and
    // sets its stop time, 2.0 - 1.0 = 1.0000.
    add(2.0f, 0.4f, 0.5f, "COLOR:red", 0.0f);
    add(3.0f, 0.2f, 0.2f, "IMAGE:0:0:B", 0.0f, false);
    // Returning to A opens a third entry instead of extending the first. Entries follow viewing
    // order, and a name may occur more than once.
    add(4.0f, 0.2f, 0.2f, "IMAGE:0:0:A", 0.0f);
    data.BuildImageList(100.0, wxDateTime());
    ASSERT_EQ(data.m_images.size(), 3u);
    wxMemoryOutputStream m;
    for (const auto& image : data.m_images)
        image.WriteCsvRow(m, 100.0);
    // Times count from the first sample, so B at 3.0 reads 2.0000. A segment without a pair of
    // valid samples has distance 0.0 but empty speeds, B without a valid position also has empty
    // means, and pupils never above 0 leave their columns empty. An area never hit reads -1.000
    // and 0.000.
    EXPECT_EQ(Bytes(m), "A,0.0000,1.0000,50.0,0.000,100.000,50.000,30.000,36.667,4.0,5.0,,,"
                        "0.500,0.500,-1.000,0.000,-1.000,0.000,-1.000,0.000,\r\n"
                        "B,2.0000,2.0000,0.0,0.000,,,,,,,,,-1.000,0.000,-1.000,0.000,-1.000,0.000,-1.000,0.000,\r\n"
                        "A,3.0000,3.0000,0.0,0.000,,,20.000,20.000,,,,,"
                        "-1.000,0.000,-1.000,0.000,-1.000,0.000,-1.000,0.000,\r\n");
}

// One image on a 640 x 480 screen at 250 samples/s, the fourth sample without a
// gaze position; expected values from numpy over the same float32 inputs: distance
// and speeds over the three pairs of valid neighbours, means over valid samples,
// pupils over those above 0, AOI 1 a circle at (320, 240) of radius 20 that holds
// the first two samples for 0.02 + 0.03 s.
TEST(GazeImageList, StatisticsAgainstNumpy)
{
    CGazeSettingsGuard guard;
    CGazePointData data;
    data.SetScreen(0, 0, 640, 480);
    CGazePointData::DisplaySettings().aoi[0] = {CGazeAreaOfInterest::SHAPE_CIRCLE, 320.0f, 240.0f, 20.0f, 0.0f};
    const float t[] = {10.0f, 10.02f, 10.05f, 10.09f, 10.10f, 10.16f};
    const float x[] = {0.5f, 0.52f, 0.55f, 0.40f, 0.41f, 0.60f};
    const float y[] = {0.5f, 0.49f, 0.47f, 0.30f, 0.31f, 0.33f};
    // The invalid fourth sample breaks the chain: no step is taken from the third to the fifth.
    // The steps left are 13.67, 21.47 and 121.98 pixels, which add to 157.12.
    const bool valid[] = {true, true, true, false, true, true};
    const float left[] = {3.2f, 3.4f, 0.0f, 3.9f, 4.1f, 0.0f};
    const float right[] = {2.0f, 2.5f, 2.7f, 0.0f, 0.0f, 3.1f};
    const float fixation[] = {0.1f, 0.12f, 0.35f, 0.0f, 0.05f, 0.2f};
    for (size_t k = 0; k < 6; ++k)
    {
        CGazeSample s;
        s.m_time = t[k];
        s.m_x = x[k];
        s.m_y = y[k];
        s.m_gaze_valid = valid[k];
        s.m_left_pupil = left[k];
        s.m_right_pupil = right[k];
        s.m_fixation_duration = fixation[k];
        // Only the first sample names an image, so all six must end up in one entry.
        s.m_user_data = k == 0 ? "IMAGE:0:0:S" : "";
        data.m_samples.push_back(s);
    }
    data.BuildImageList(250.0, wxDateTime());
    ASSERT_EQ(data.m_images.size(), 1u);
    const GazePointImageStats& s = data.m_images[0];
    EXPECT_EQ(s.m_startIndex, 0);
    // The exact times would give 0.16 x 250 = 40. The float difference falls just short of it, so
    // a change from truncation to rounding shows up here.
    EXPECT_EQ(s.m_stopIndex, 39);   // 0.15999985 s of float32 times, truncated
    EXPECT_NEAR(s.m_gazeDistance, 157.1150422194856, 1e-3);
    EXPECT_NEAR(s.m_maxFixationDuration, 0.35, 1e-6);
    // The last step, 121.98 pixels in 0.06 s. The mean below averages the three speeds, about 683,
    // 716 and 2033, and is not the whole distance over the whole time.
    EXPECT_NEAR(s.m_maxVelocity, 2032.9910394854485, 2e-3);
    EXPECT_NEAR(s.m_meanVelocity, 1144.0146110461799, 1e-3);
    // Five valid positions: their x fractions add to 2.58, and 2.58 / 5 x 640 = 330.24.
    EXPECT_NEAR(s.m_x, 330.2400016784668, 1e-3);
    EXPECT_NEAR(s.m_y, 201.60000228881836, 1e-3);
    // (3.2 + 3.4 + 3.9 + 4.1) / 4. The 3.9 belongs to the sample without a gaze position: a pupil
    // counts by its own value, not by the validity of the gaze.
    EXPECT_NEAR(s.m_meanLeftPupil, 3.65, 1e-5);
    EXPECT_NEAR(s.m_maxLeftPupil, 4.1, 1e-5);
    EXPECT_NEAR(s.m_meanRightPupil, 2.575, 1e-5);
    EXPECT_NEAR(s.m_maxRightPupil, 3.1, 1e-5);
    EXPECT_NEAR(s.m_timeToAoi[0], 0.0, 1e-6);
    // Each sample holds its area until the next sample's time. The second lies 13.7 pixels from
    // the centre and counts; the third, about 35 away, does not.
    EXPECT_NEAR(s.m_timeInAoi[0], 0.05, 1e-5);
    // Keeps "not reached" apart from the 0.0 of area 1, which was hit by the very first sample.
    EXPECT_EQ(s.m_timeToAoi[1], -1.0f);   // no area there
}
} // namespace GazeRecordsTestFile
