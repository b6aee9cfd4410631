// The block's video reference as the text of its member "videocapture.txt", and
// the offset correction that moves the video on the time line.
#include "data/VideoCaptureData.h"
#include "MemberTextHelpers.h"

#include <gtest/gtest.h>

#include <string>

namespace VideoCaptureDataTestFile
{
namespace
{
std::string Written(const CVideoCaptureData& video)
{
    return WriteMemberText([&](wxCLocaleTextOutputStream& out) { video.WriteSettings(out); });
}

// The record comes in by value, so the caller's object stays as it was and whatever the text does
// not mention keeps the values passed in. A failing read is reported by the EXPECT without
// stopping the test, and the record is returned all the same.
CVideoCaptureData ReadInto(CVideoCaptureData video, const std::string& text)
{
    ReadMemberText(text, [&](wxCLocaleTextInputStream& in) { EXPECT_EQ(video.ReadSettings(in), 0); });
    return video;
}
}

TEST(VideoCaptureDataTest, TextOfTheMemberLineByLine)
{
    CVideoCaptureData empty;
    // With no start time set the STARTTIME line is left out altogether, while the offset line is
    // written even for 0. The end line has a blank before its CR LF, which the begin line has not.
    EXPECT_EQ(Written(empty), "BEGIN_VIDEOCAPTURE_DATA_SETTINGS\r\n"
                              "VIDEOCAPTURE_TIME_OFFSET^0.0000000000000000^\r\n"
                              "END_VIDEOCAPTURE_DATA_SETTINGS \r\n");

    CVideoCaptureData video;
    // Month, day, hour, minute, second and millisecond are all single digits, so the expected text
    // shows the zero padding: 9:05:03 and 4 ms become 09:05:03^004.
    video.m_start_time = wxDateTime(1, wxDateTime::Feb, 2020, 9, 5, 3, 4);
    video.m_time_offset = -0.25f;
    const std::string text = Written(video);
    EXPECT_EQ(text, "BEGIN_VIDEOCAPTURE_DATA_SETTINGS\r\n"
                    "STARTTIME^2020-02-01^09:05:03^004\r\n"
                    "VIDEOCAPTURE_TIME_OFFSET^-0.2500000000000000^\r\n"
                    "END_VIDEOCAPTURE_DATA_SETTINGS \r\n");
    const CVideoCaptureData back = ReadInto(CVideoCaptureData(), text);
    EXPECT_EQ(back.m_start_time, video.m_start_time);
    EXPECT_EQ(back.m_start_time.GetMillisecond(), 4);
    // Exact comparison works because -0.25 is a power of two in binary, so neither the 16 decimals
    // nor the way back rounds it.
    EXPECT_EQ(back.m_time_offset, -0.25f);
    EXPECT_TRUE(back.m_settings_read);
}

TEST(VideoCaptureDataTest, ReaderCases)
{
    // This start occurs in none of the texts below, so a case that expects it proves that the
    // reader left the start alone.
    const wxDateTime kept(3, wxDateTime::Mar, 2021, 8, 0, 0, 0);
    const struct
    {
        const char* name;
        std::string text;
        wxDateTime expected;
        float offset;
    } cases[] = {
        {"lines after the end are not read",
         "BEGIN_VIDEOCAPTURE_DATA_SETTINGS\r\nVIDEOCAPTURE_TIME_OFFSET^1.5^\r\nEND_VIDEOCAPTURE_DATA_SETTINGS \r\n"
         "VIDEOCAPTURE_TIME_OFFSET^9^\r\nSTARTTIME^2022-01-01^00:00:00^000\r\n",
         kept, 1.5f},
        {"a line naming both keys is a start line",
         "STARTTIME^2021-03-04^14:05:09^027^VIDEOCAPTURE_TIME_OFFSET\r\n",
         wxDateTime(4, wxDateTime::Mar, 2021, 14, 5, 9, 27), 0.5f},
        {"missing lines keep what the record held", "BEGIN_VIDEOCAPTURE_DATA_SETTINGS\r\n\r\nOTHER^1\r\n",
         kept, 0.5f},
        {"an offset that is no number reads as 0", "VIDEOCAPTURE_TIME_OFFSET^abc^\r\n", kept, 0.0f},
        {"a date that does not parse leaves the start", "STARTTIME^2021-13-45^10:00:00^000\r\n", kept, 0.5f},
        {"milliseconds that are no number add nothing", "STARTTIME^2021-03-04^14:05:09^x\r\n",
         wxDateTime(4, wxDateTime::Mar, 2021, 14, 5, 9, 0), 0.5f},
        {"LF and CR line ends, no end line", "STARTTIME^2019-12-31^23:59:59^999\rVIDEOCAPTURE_TIME_OFFSET^-2e-1^\n",
         wxDateTime(31, wxDateTime::Dec, 2019, 23, 59, 59, 999), -0.2f},
    };
    for (const auto& c : cases)
    {
        CVideoCaptureData video;
        video.m_start_time = kept;
        // The preset differs from 0, which tells an offset that was read as 0 ("abc") from one
        // that was not touched (still 0.5).
        video.m_time_offset = 0.5f;
        const CVideoCaptureData read = ReadInto(video, c.text);
        EXPECT_EQ(read.m_start_time, c.expected) << c.name;
        // The comparison tolerates rounding because -0.2, unlike 1.5 or 0.5, has no exact binary
        // form.
        EXPECT_FLOAT_EQ(read.m_time_offset, c.offset) << c.name;
    }
}

TEST(VideoCaptureDataTest, SetTimeOffsetMovesTheDerivedStarts)
{
    CVideoCaptureData video;
    video.m_start_time = wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0, 0);
    video.m_time_offset = 0.5f;
    // The numbers fit together: delay 3.0 plus offset 0.5 gives the start in the block, 3.5, and
    // the time line start lies 10 beyond that.
    video.m_start_delay = 3.0;
    video.m_block_video_start = 3.5f;
    video.m_timeline_start = 13.5f;
    // Going from 0.5 to 2.0 moves both derived starts by the difference, 1.5: 3.5 becomes 5.0 and
    // 13.5 becomes 15.0. Adding the whole new offset instead would give 5.5 and 15.5.
    EXPECT_EQ(video.SetTimeOffset(2.0f), 0);
    EXPECT_EQ(video.m_time_offset, 2.0f);
    EXPECT_EQ(video.m_block_video_start, 5.0f);
    EXPECT_EQ(video.m_timeline_start, 15.0f);
    // The delay and the recorded start time are what the derived starts rest on, so a correction
    // of the offset must leave them alone.
    EXPECT_EQ(video.m_start_delay, 3.0);
    EXPECT_EQ(video.m_start_time, wxDateTime(1, wxDateTime::Jan, 2024, 10, 0, 0, 0));
    // The stored text carries the new offset.
    EXPECT_NE(Written(video).find("VIDEOCAPTURE_TIME_OFFSET^2.0000000000000000^\r\n"), std::string::npos);
}
} // namespace VideoCaptureDataTestFile
