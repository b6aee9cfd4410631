// The low-disk warning's levels: told once each as the room falls, the lowest
// crossed level only when the room falls past several at once, nothing while the
// room is unknown, and told again only once the room has grown well above a level.
#include "datamodule/DiskRoomWatch.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace DiskRoomWatchTestFile
{

TEST(DiskRoomWatch, TellsOncePerLevelAsTheRoomFalls)
{
    // 1 MB a second: the levels are 1800 MB (30 min) and 300 MB (5 min); told
    // again above 3600 MB and 600 MB.
    constexpr double RATE = 1e6;
    struct Step
    {
        std::optional<uint64_t> room;
        const char* minutes; // in the text told; null: nothing told
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"falling past each level", {{4000e6, nullptr}, {1799e6, "29 minutes"}, {1500e6, nullptr}, {299e6, "4 minutes"},
                                     {100e6, nullptr}, {0, nullptr}}},
        // The room grew past twice the lower level: falling below it again is told again.
        {"past both at once", {{250e6, "4 minutes"}, {200e6, nullptr}, {1000e6, nullptr}, {100e6, "1 minute"}}},
        {"room unknown", {{std::nullopt, nullptr}, {1000e6, "16 minutes"}, {std::nullopt, nullptr}}},
        {"room freed well above a level", {{1000e6, "16 minutes"}, {3000e6, nullptr}, {1000e6, nullptr},
                                           {3600e6, nullptr}, {1200e6, "20 minutes"}}},
        {"freed above the lower level only", {{200e6, "3 minutes"}, {700e6, nullptr}, {250e6, "4 minutes"}}},
        // Under a minute the seconds are told (23 MB at 1 MB a second), not "0 minutes".
        {"less than a minute left", {{23e6, "23 seconds"}, {10e6, nullptr}}},
        {"one second left", {{1.5e6, "1 second"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDiskRoomWatch watch;
        watch.Start("/recording/blk0", RATE);
        for (const Step& step : c.steps)
        {
            const wxString text = watch.Check([&](const wxString& folder) {
                EXPECT_EQ(folder, "/recording/blk0");
                return step.room;
            });
            if (step.minutes == nullptr)
                EXPECT_TRUE(text.empty()) << text;
            else
            {
                EXPECT_TRUE(text.Contains(wxString("room for about ") + step.minutes + " more")) << text;
                EXPECT_TRUE(text.Contains("/recording/blk0")) << text;
            }
        }
    }
}

// The stores' files take the disk only above the room they leave to the buffer
// files: buffer files at 1 MB a second, stores at 0.4 MB more, 500 MB of reserve.
// 2000 MB hold (2000 - 500) / 1.4 + 500 / 1 = 1571 s; below the reserve the
// buffer files alone count (400 MB: 400 s); without a reserve the stores make no
// files there at all.
TEST(DiskRoomWatch, TheStoresCountOnlyWhereTheyMakeFiles)
{
    struct Case
    {
        const char* name;
        std::optional<uint64_t> reserve;
        uint64_t room;
        double seconds;
        const char* told;
    };
    const Case cases[] = {
        {"above the reserve", 500'000'000, 2'000'000'000, 1571.428571, "26 minutes more at this recording's 84.0 MB"},
        {"at the reserve", 500'000'000, 500'000'000, 500.0, "8 minutes more at this recording's 60.0 MB"},
        {"below the reserve", 500'000'000, 400'000'000, 400.0, "6 minutes more at this recording's 60.0 MB"},
        {"no files at all", std::nullopt, 1'700'000'000, 1700.0, "28 minutes more at this recording's 60.0 MB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDiskRoomWatch watch;
        watch.Start("/recording/blk0", 1e6, 0.4e6, c.reserve);
        EXPECT_NEAR(watch.SecondsLeft(c.room), c.seconds, 1e-3);
        const wxString text = watch.Check([&](const wxString&) { return std::optional<uint64_t>(c.room); });
        EXPECT_TRUE(text.Contains(c.told)) << text;
    }
}

TEST(DiskRoomWatch, NothingWithoutARateOrASource)
{
    CDiskRoomWatch watch;
    const CDiskRoomWatch::RoomSource empty = [](const wxString&) { return std::optional<uint64_t>(0); };
    EXPECT_TRUE(watch.Check(empty).empty()) << "not started";
    watch.Start("/recording/blk0", 0.0);
    EXPECT_TRUE(watch.Check(empty).empty()) << "no data rate";
    watch.Start("/recording/blk0", 1e6);
    EXPECT_TRUE(watch.Check(CDiskRoomWatch::RoomSource()).empty()) << "no source";
    EXPECT_FALSE(watch.Check(empty).empty());
}

// 7 buffer files (10-byte samples) and 7 stores (4-byte samples) at 100 kHz:
// 9.8 MB a second, 35.28 GB an hour.
TEST(DiskRoomWatch, BytesPerSecondCountEveryFileOfTheRecording)
{
    EXPECT_DOUBLE_EQ(CDiskRoomWatch::RecordingBytesPerSecond(100000.0, 7, 7), 9.8e6);
    EXPECT_DOUBLE_EQ(CDiskRoomWatch::RecordingBytesPerSecond(1000.0, 16, 17), 16 * 10000.0 + 17 * 4000.0);
}

} // namespace DiskRoomWatchTestFile
