// The gaze-point block: its exact text, reading it back (both sample layouts,
// damaged and hostile blocks), comma-decimal locales, and the time alignment of
// gaze samples with a block.
#include "computed/GazePointData.h"
#include "computed/GazeRecords.h"
#include "data/Block.h"

#include "support/CommaLocale.h"

#include <wx/mstream.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "GazeSettingsGuard.h"

namespace GazePointDataTestFile
{
std::string Written(const CGazePointData& data, bool settingsOnly)
{
    wxMemoryOutputStream out;
    EXPECT_TRUE(data.WriteSettings(out, settingsOnly));
    const wxStreamBuffer* b = out.GetOutputStreamBuffer();
    return std::string(static_cast<const char*>(b->GetBufferStart()), b->GetIntPosition());
}

void Read(CGazePointData& data, const std::string& text, CGazeDisplaySettings* user)
{
    wxMemoryInputStream in(text.data(), text.size());
    data.ReadSettings(in, user);
}

CGazeSample Sample(float time, float x, float y, const wxString& user)
{
    CGazeSample s;
    s.m_time = time;
    s.m_x = x;
    s.m_y = y;
    s.m_fixation_x = 0.25f;
    s.m_fixation_y = 0.75f;
    s.m_fixation_start = 1.5f;
    s.m_fixation_duration = 0.125f;
    s.m_fixation_number = 7.0f;
    s.m_fixation_valid = true;
    s.m_left_pupil = 4.59f;
    s.m_right_pupil = 0.0f;
    s.m_user_data = user;
    return s;
}

const std::string Z = "0.0000000000000000";

// Written by hand from the block's layout: CR LF, 16 decimals for the settings'
// reals, the sample line's own precisions, escaped texts.
TEST(GazePointBlock, ExactTextOfAWrittenBlock)
{
    CGazeSettingsGuard guard;
    CGazeDisplaySettings& user = CGazePointData::DisplaySettings();
    user.gaze_duration = 2.5f;
    user.time_offset = -0.25f;
    user.show_fixations = false;   // packed 1 + 4 = 5
    user.aoi[1] = {CGazeAreaOfInterest::SHAPE_CIRCLE, 100.0f, 50.5f, 20.0f, 0.0f};
    CGazePointData data;
    data.SetScreen(-10.7f, 0.0f, 1920.0f, 1080.0f);
    data.m_tracker_name = "GP3^HD";
    data.m_tracker_company = "50%";
    data.m_start_time = wxDateTime(19, wxDateTime::Dec, 2026, 21, 30, 5, 42);
    data.m_samples.push_back(Sample(12.3456f, 0.5f, 0.25f, "IMAGE:10:20:a^b.png"));

    const std::string head = "BEGIN_GAZEPOINT_SETTINGS\r\n"
                             "STARTTIME^2026-12-19^21:30:05^042\r\n"
                             "SCREENSIZE^-10^0^1080^1920^\r\n"
                             "EYETRACKERNAME^GP3%5EHD^\r\n"
                             "EYETRACKER_SERIALNUMBER^^\r\n"
                             "EYETRACKER_API^^\r\n"
                             "EYETRACKER_COMPANY^50%25^\r\n"
                             "USEREYETRACKERSETTING_DSPLY_SCALING^25^\r\n"
                             "USEREYETRACKERSETTING_GAZE_DURATION^2.5000000000000000^\r\n"
                             "USEREYETRACKERSETTING_CIRCLE_SIZE^30^\r\n"
                             "USEREYETRACKERSETTING_OUTLIER_FILTER^" + Z + "^\r\n"
                             "USEREYETRACKERSETTING_TIME_OFFSET^-0.2500000000000000^\r\n"
                             "USEREYETRACKERSETTING_HEATMAP_MAX^100^\r\n"
                             "USEREYETRACKERSETTING_BOOL_VARIABLES^5^\r\n"
                             "USEREYETRACKERSETTING_AOI^0^" + Z + "^" + Z + "^" + Z + "^" + Z + "^\r\n"
                             "USEREYETRACKERSETTING_AOI^1^100.0000000000000000^50.5000000000000000^20.0000000000000000^" + Z + "^\r\n"
                             "USEREYETRACKERSETTING_AOI^0^" + Z + "^" + Z + "^" + Z + "^" + Z + "^\r\n"
                             "USEREYETRACKERSETTING_AOI^0^" + Z + "^" + Z + "^" + Z + "^" + Z + "^\r\n"
                             "END_GAZEPOINT_SETTINGS \r\n"
                             "BEGIN_GAZEPOINTv2_DATA \r\n";
    EXPECT_EQ(Written(data, true), head + "END_GAZEPOINT_DATA \r\n");
    EXPECT_EQ(user.packed_flags, 5);
    EXPECT_EQ(Written(data, false), head +
                                        "12.346^0.25000^0.75000^1.500^0.125^7^1^0.5000^0.2500^1^IMAGE:10:20:a%5Eb.png^"
                                        "4.590^0.000^\r\n"
                                        "END_GAZEPOINT_DATA \r\n");

    // Read back: the screen's fractional edge comes back as its integer part,
    // the texts as they were, and the settings into the record given.
    CGazeDisplaySettings read;
    CGazePointData back;
    Read(back, Written(data, true), &read);
    EXPECT_EQ(back.m_origin_x, -10.0f);
    EXPECT_EQ(back.m_screen_width, 1920.0f);
    EXPECT_EQ(back.m_screen_height, 1080.0f);
    EXPECT_EQ(back.m_tracker_name, "GP3^HD");
    EXPECT_EQ(back.m_tracker_company, "50%");
    EXPECT_EQ(back.m_start_time, data.m_start_time);
    EXPECT_TRUE(back.m_samples.empty());
    EXPECT_EQ(back.m_format_version, 2);
    EXPECT_EQ(read.gaze_duration, 2.5f);
    EXPECT_EQ(read.time_offset, -0.25f);
    EXPECT_TRUE(read.show_aoi);
    EXPECT_FALSE(read.show_fixations);
    EXPECT_TRUE(read.show_heatmap);
    EXPECT_EQ(read.aoi[1].m_shape, CGazeAreaOfInterest::SHAPE_CIRCLE);
    EXPECT_EQ(read.aoi[1].m_b, 50.5f);
}

// Texts that hold carets, line ends, percent signs and key names go through a
// write and a read unchanged, and a block's member does not touch the user's record.
TEST(GazePointBlock, HostileTextsRoundTrip)
{
    CGazeSettingsGuard guard;
    const wxString texts[] = {"SCREENSIZE^1^2^3^4^", "END_GAZEPOINT_SETTINGS", "a\r\nEND_GAZEPOINT_DATA \r\nb",
                              "%5E literally", "USEREYETRACKERSETTING_AOI^2^1^1^9^9^"};
    for (const wxString& text : texts)
    {
        CGazePointData data;
        data.SetScreen(0, 0, 800, 600);
        data.m_tracker_name = text;
        data.m_tracker_api = text;
        data.m_samples.push_back(Sample(1.0f, 0.5f, 0.5f, text));
        data.m_samples.push_back(Sample(2.0f, 0.5f, 0.5f, "next"));
        CGazePointData back;
        const CGazeDisplaySettings before = CGazePointData::DisplaySettings();
        Read(back, Written(data, false), nullptr);
        EXPECT_EQ(back.m_tracker_name, text) << text;
        EXPECT_EQ(back.m_tracker_api, text) << text;
        EXPECT_EQ(back.m_screen_width, 800.0f) << text;
        ASSERT_EQ(back.m_samples.size(), 2u) << text;
        EXPECT_EQ(back.m_samples[0].m_user_data, text);
        EXPECT_EQ(back.m_samples[1].m_user_data, "next");
        EXPECT_EQ(CGazePointData::DisplaySettings().aoi[1].m_shape, before.aoi[1].m_shape);
        EXPECT_EQ(CGazePointData::DisplaySettings().scaling, before.scaling);
    }
    // The tracker's address is no document's: a block naming one changes nothing.
    CGazeDisplaySettings read;
    CGazePointData back;
    Read(back, "EYETRACKER_HOST^far.example^\nEYETRACKER_PORT^80^\n", &read);
    EXPECT_EQ(read.tracker_host, "127.0.0.1");
    EXPECT_EQ(read.tracker_port, CGazeDisplaySettings::DEFAULT_TRACKER_PORT);
}

// Hand-written blocks of other writers: the original layout with 22 fields per
// sample, cut-short blocks, lines the reader must pass over.
TEST(GazePointBlock, ReadingHandWrittenBlocks)
{
    CGazeSettingsGuard guard;
    const std::string settings = "BEGIN_GAZEPOINT_SETTINGS\n"
                                 "SCREENSIZE^0^0^1080^1920^\n"
                                 "USEREYETRACKERSETTING_AOI^2^1^2^3^4^\n"
                                 "USEREYETRACKERSETTING_AOI^1^5^6^7^\n"
                                 "USEREYETRACKERSETTING_BOOL_VARIABLES^5^\n"
                                 "USEREYETRACKERSETTING_DSPLY_SCALING^40 percent^\n"
                                 "USEREYETRACKERSETTING_GAZE_DURATION^1e-1^\n"
                                 "SOMETHING_ELSE^1^\n"
                                 "END_GAZEPOINT_SETTINGS \n";
    // TIME FPOGX FPOGY FPOGS FPOGD FPOGID FPOGV LPOGX LPOGY LPOGV RPOGX RPOGY RPOGV
    // BPOGX BPOGY BPOGV BKID BKDUR BKPMIN USER LPD RPD
    const std::string v1line = "5.5^0.1^0.2^5.0^0.5^3^1^0.3^0.4^1^0.6^0.7^1^0.45^0.55^1^2^0.2^12^COLOR:RED^3.5^3.25^\n";
    {
        CGazeDisplaySettings user;
        user.aoi[2] = {CGazeAreaOfInterest::SHAPE_CIRCLE, 9, 9, 9, 9};
        CGazePointData data;
        Read(data, settings + "BEGIN_GAZEPOINT_DATA\n" + v1line + "0^1^1^\n\n-2^0.5^\n" + "END_GAZEPOINT_DATA\n", &user);
        EXPECT_EQ(data.m_format_version, 1);
        ASSERT_EQ(data.m_samples.size(), 1u);   // TIME 0, a blank line and TIME -2 are dropped
        const CGazeSample& s = data.m_samples[0];
        EXPECT_EQ(s.m_time, 5.5f);
        EXPECT_EQ(s.m_fixation_x, 0.1f);
        EXPECT_EQ(s.m_fixation_start, 5.0f);
        EXPECT_EQ(s.m_fixation_number, 3.0f);
        EXPECT_EQ(s.m_x, 0.45f);
        EXPECT_EQ(s.m_y, 0.55f);
        EXPECT_FLOAT_EQ(s.m_screen_x, 0.45f * 1920.0f);
        EXPECT_EQ(s.m_user_data, "COLOR:RED");
        EXPECT_EQ(s.m_left_pupil, 3.5f);
        EXPECT_EQ(s.m_right_pupil, 3.25f);
        // Two AOI lines set areas 1 and 2, the third keeps its own.
        EXPECT_EQ(user.aoi[0].m_shape, CGazeAreaOfInterest::SHAPE_RECTANGLE);
        EXPECT_EQ(user.aoi[0].m_d, 4.0f);
        EXPECT_EQ(user.aoi[1].m_shape, CGazeAreaOfInterest::SHAPE_CIRCLE);
        EXPECT_EQ(user.aoi[1].m_d, 0.0f);   // missing field
        EXPECT_EQ(user.aoi[2].m_a, 9.0f);
        EXPECT_TRUE(user.show_aoi);
        EXPECT_FALSE(user.show_fixations);
        EXPECT_TRUE(user.show_heatmap);
        EXPECT_EQ(user.scaling, 40);
        EXPECT_FLOAT_EQ(user.gaze_duration, 0.1f);
    }
    {
        // The same lines under the reduced header are read in its layout (misread):
        // the eighth field is then taken for BPOGX.
        CGazePointData data;
        Read(data, settings + "BEGIN_GAZEPOINTv2_DATA \n" + v1line, nullptr);
        ASSERT_EQ(data.m_samples.size(), 1u);
        EXPECT_EQ(data.m_format_version, 2);
        EXPECT_EQ(data.m_samples[0].m_x, 0.3f);
        EXPECT_EQ(data.m_samples[0].m_user_data, "0.6");
    }
    {
        // A fifth AOI line changes nothing; hostile numbers are bounded or 0.
        CGazeDisplaySettings user;
        CGazePointData data;
        Read(data,
             "USEREYETRACKERSETTING_AOI^1^1^1^1^1^\nUSEREYETRACKERSETTING_AOI^1^1^1^1^1^\n"
             "USEREYETRACKERSETTING_AOI^1^1^1^1^1^\nUSEREYETRACKERSETTING_AOI^7^nan^1e300^-1^1^\n"
             "USEREYETRACKERSETTING_AOI^2^8^8^8^8^\nUSEREYETRACKERSETTING_DSPLY_SCALING^100000^\n"
             "USEREYETRACKERSETTING_TIME_OFFSET^inf^\n",
             &user);
        EXPECT_EQ(user.aoi[3].m_shape, CGazeAreaOfInterest::SHAPE_NONE);
        EXPECT_EQ(user.aoi[3].m_a, 0.0f);
        EXPECT_EQ(user.aoi[3].m_b, 0.0f);
        EXPECT_EQ(user.aoi[3].m_c, -1.0f);
        EXPECT_EQ(user.aoi[0].m_a, 1.0f);
        EXPECT_EQ(user.scaling, 100);
        EXPECT_EQ(user.time_offset, 0.0f);
        EXPECT_TRUE(data.m_samples.empty());
    }
    {
        // A block cut short in its data keeps the samples read so far; a second
        // read replaces them.
        CGazePointData data;
        Read(data, settings + "BEGIN_GAZEPOINTv2_DATA \n1^0^0^0^0^0^0^0.5^0.5^1^A^0^0^\n2^", nullptr);
        ASSERT_EQ(data.m_samples.size(), 2u);
        EXPECT_EQ(data.m_samples[1].m_time, 2.0f);
        Read(data, settings, nullptr);
        EXPECT_TRUE(data.m_samples.empty());
    }
    {
        // The start time in one field with blanks, and a start time that does not parse.
        CGazePointData data;
        Read(data, "STARTTIME^2026-01-02 03:04:05 250\n", nullptr);
        EXPECT_EQ(data.m_start_time, wxDateTime(2, wxDateTime::Jan, 2026, 3, 4, 5, 250));
        Read(data, "STARTTIME^yesterday^noon^\n", nullptr);
        EXPECT_EQ(data.m_start_time, wxDateTime(2, wxDateTime::Jan, 2026, 3, 4, 5, 250));
    }
}

TEST(GazePointBlock, CommaDecimalLocale)
{
    CScopedCommaLocale locale;
    VGF_REQUIRE_COMMA_LOCALE(locale);
    CGazeSettingsGuard guard;
    CGazeDisplaySettings& user = CGazePointData::DisplaySettings();
    user.outlier_filter = 0.1f;
    user.time_offset = -1.75f;
    user.aoi[3] = {CGazeAreaOfInterest::SHAPE_RECTANGLE, 0.5f, 1.25f, 640.75f, 480.5f};
    CGazePointData data;
    data.SetScreen(0, 0, 1920, 1080);
    data.m_samples.push_back(Sample(3.25f, 0.125f, 0.875f, "COLOR:1,5"));
    const std::string text = Written(data, false);
    EXPECT_NE(text.find("USEREYETRACKERSETTING_TIME_OFFSET^-1.7500000000000000^"), std::string::npos);
    EXPECT_NE(text.find("3.250^0.25000^0.75000^1.500^0.125^7^1^0.1250^0.8750^1^COLOR:1,5^4.590^"), std::string::npos);
    CGazeDisplaySettings read;
    CGazePointData back;
    Read(back, text, &read);
    EXPECT_EQ(read.outlier_filter, 0.1f);
    EXPECT_EQ(read.time_offset, -1.75f);
    EXPECT_EQ(read.aoi[3].m_c, 640.75f);
    ASSERT_EQ(back.m_samples.size(), 1u);
    EXPECT_EQ(back.m_samples[0].m_time, 3.25f);
    EXPECT_EQ(back.m_samples[0].m_y, 0.875f);
    EXPECT_FLOAT_EQ(back.m_samples[0].m_left_pupil, 4.59f);
}

// A capture file (its head and the lines of parsed records) reads back into the
// same samples, within the capture line's precision.
TEST(GazePointBlock, CaptureFileReadsBack)
{
    CGazeSettingsGuard guard;
    CGazePointData live;
    live.SetScreen(0, 0, 1280, 1024);
    std::ostringstream capture;
    live.WriteCaptureHeader(capture);
    const wxString records =
        "<REC TIME=\"1234.5678\" FPOGX=\"0.25\" FPOGY=\"0.5\" FPOGS=\"1230.1\" FPOGD=\"0.3\" FPOGID=\"12\" FPOGV=\"1\" "
        "BPOGX=\"0.4\" BPOGY=\"0.6\" BPOGV=\"1\" LPD=\"5.1\" LPS=\"0.9\" LPV=\"1\" RPD=\"4\" RPS=\"1\" RPV=\"0\" "
        "USER=\"IMAGE:1:2:x^y.png\" />\r\n"
        "<REC TIME=\"1234.6\" FPOGX=\"0.3\" FPOGY=\"0.5\" FPOGS=\"1230.1\" FPOGD=\"0.35\" FPOGID=\"12\" FPOGV=\"0\" "
        "BPOGX=\"0.41\" BPOGY=\"0.61\" BPOGV=\"0\" LPD=\"5\" LPS=\"1\" LPV=\"1\" RPD=\"4\" RPS=\"1\" RPV=\"1\" "
        "USER=\"\" />\r\n";
    ASSERT_EQ(live.ParseRecords(records, &capture).kept, 2);
    for (const bool closed : {false, true})
    {
        CGazePointData back;
        Read(back, capture.str() + (closed ? "END_GAZEPOINT_DATA \n" : ""), nullptr);
        ASSERT_EQ(back.m_samples.size(), 2u);
        EXPECT_NEAR(back.m_samples[0].m_time, 1234.57, 1e-3);   // six significant digits
        EXPECT_FLOAT_EQ(back.m_samples[0].m_x, 0.4f);
        EXPECT_FLOAT_EQ(back.m_samples[0].m_fixation_duration, 0.3f);
        EXPECT_NEAR(back.m_samples[0].m_left_pupil, 4.59, 1e-3);
        EXPECT_EQ(back.m_samples[0].m_user_data, "IMAGE:1:2:x^y.png");
        EXPECT_TRUE(back.m_samples[0].m_gaze_valid);
        EXPECT_FALSE(back.m_samples[1].m_gaze_valid);
        EXPECT_FALSE(back.m_samples[1].m_fixation_valid);
        EXPECT_FLOAT_EQ(back.m_samples[1].m_right_pupil, 4.0f);
        EXPECT_FLOAT_EQ(back.m_samples[1].m_screen_y, 0.61f * 1024.0f);
    }
}

TEST(GazePointBlock, TimeAlignmentAndChanges)
{
    CGazeSettingsGuard guard;
    const wxDateTime blockStart(19, wxDateTime::Dec, 2026, 10, 0, 0);
    CGazePointData data;
    EXPECT_EQ(data.TrackerTimeAtBlockStart(blockStart), 0.0);
    // First TIME 100.0, the gaze data 2.5 s after the block's start, offset 0.5 s:
    // 100 - (2.5 + 0.5) = 97.
    data.m_start_time = blockStart + wxTimeSpan::Milliseconds(2500);
    data.m_samples.push_back(Sample(100.0f, 0, 0, ""));
    CGazePointData::DisplaySettings().time_offset = 0.5f;
    EXPECT_DOUBLE_EQ(data.TrackerTimeAtBlockStart(blockStart), 97.0);

    EXPECT_FALSE(data.TestAndClearChanged());
    CGazePointData::DisplaySettings().changed = true;
    EXPECT_TRUE(data.TestAndClearChanged());
    EXPECT_FALSE(data.TestAndClearChanged());
    data.ParseRecords("no records", nullptr);
    EXPECT_TRUE(data.TestAndClearChanged());
    EXPECT_FALSE(data.TestAndClearChanged());
}

// Making a block (or any gaze record) must not take the user's areas of interest
// or offset away.
TEST(GazePointBlock, ConstructionKeepsTheUsersSettings)
{
    CGazeSettingsGuard guard;
    CGazePointData::DisplaySettings().aoi[2] = {CGazeAreaOfInterest::SHAPE_RECTANGLE, 1, 2, 3, 4};
    CGazePointData::DisplaySettings().time_offset = 0.75f;
    {
        CGazePointData a;
        CBlock block;
        CGazePointData copy(a);
        copy = block.GetGazeData();
    }
    EXPECT_EQ(CGazePointData::DisplaySettings().aoi[2].m_shape, CGazeAreaOfInterest::SHAPE_RECTANGLE);
    EXPECT_EQ(CGazePointData::DisplaySettings().aoi[2].m_d, 4.0f);
    EXPECT_EQ(CGazePointData::DisplaySettings().time_offset, 0.75f);
}
// A copy takes the samples, the screen, the start and the tracker's texts and reads
// in the current layout; the image list and the new-data flag stay its own.
TEST(GazePointBlock, CopiesLeaveTheImageListAndTheNewDataFlag)
{
    CGazePointData source;
    source.m_samples.resize(3);
    source.m_samples[1].m_x = 0.25f;
    source.SetScreen(1, 2, 1920, 1080);
    source.m_start_time = wxDateTime(1, wxDateTime::Feb, 2026, 10, 20, 30);
    source.m_tracker_name = wxS("GP3");
    source.m_new_data = true;
    source.m_format_version = 1;
    source.m_images.resize(2);
    source.m_images[0].m_imageName = wxS("a.png");

    const CGazePointData copy(source);
    EXPECT_EQ(copy.m_samples.size(), 3u);
    EXPECT_EQ(copy.m_samples[1].m_x, 0.25f);
    EXPECT_EQ(copy.Screen(), (std::array<float, 4>{1, 2, 1920, 1080}));
    EXPECT_TRUE(copy.m_start_time.IsEqualTo(source.m_start_time));
    EXPECT_EQ(copy.m_tracker_name, wxS("GP3"));
    EXPECT_TRUE(copy.m_images.empty());
    EXPECT_FALSE(copy.m_new_data);
    EXPECT_EQ(copy.m_format_version, 2);

    CGazePointData assigned;
    assigned.m_images.resize(1);
    assigned.m_images[0].m_imageName = wxS("own.png");
    assigned.m_new_data = true;
    assigned.m_format_version = 1;
    assigned = source;
    EXPECT_EQ(assigned.m_samples.size(), 3u);
    ASSERT_EQ(assigned.m_images.size(), 1u);
    EXPECT_EQ(assigned.m_images[0].m_imageName, wxS("own.png"));
    EXPECT_TRUE(assigned.m_new_data);
    EXPECT_EQ(assigned.m_format_version, 2);
}
} // namespace GazePointDataTestFile
