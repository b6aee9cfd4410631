// Block-wise eye-tracking channels run through the recomputation pass on hand-made
// gaze data. Times are exact in binary so that the sample indexes are worked by hand:
// at 8 samples/s with the gaze data starting 0.5 s after the block, gaze time 100.0
// falls on sample (100.0 - 99.5) x 8 = 4, 100.25 on 6, 100.5 on 8 and 101.0 on 12.
#include "acquisition/AcquisitionSettings.h"
#include "computed/BlockRecompute.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedDataChannel.h"
#include "computed/GazePointData.h"
#include "computed/RecomputeRoutineFamilies.h"
#include "channels/Mark.h"

#include "RecomputeJobTable.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "GazeSettingsGuard.h"

namespace GazeRecomputeRoutinesTestFile
{

namespace gaze_routines_test
{
constexpr size_t N = 16;

struct CGazeFixture : CRecomputeJobTable
{
    CGazeSettingsGuard guard;
    CComputedDataChannel channel{128};
    CCompChannelSettings definition;

    CGazeFixture(int32_t sub, double p1, double p2 = 0.0)
    {
        settings.SetSpeed(8.0);
        const wxDateTime start(17, wxDateTime::Dec, 2026, 9, 0, 0);
        settings.SetStartTime(start);
        gaze.m_start_time = start + wxTimeSpan::Milliseconds(500);
        definition.m_functionType = 23;
        definition.m_functionOption = sub;
        definition.m_sourceChannels[0] = -1;
        definition.SetParameter(1, p1);
        definition.SetParameter(2, p2);
    }
    void Add(float time, float screenX, float screenY, float left, float right)
    {
        CGazeSample s;
        s.m_time = time;
        s.m_screen_x = screenX;
        s.m_screen_y = screenY;
        s.m_left_pupil = left;
        s.m_right_pupil = right;
        gaze.m_samples.push_back(s);
    }
    void AddLook(float time, float x, float y, const wxString& text)
    {
        CGazeSample s;
        s.m_time = time;
        s.m_x = x;
        s.m_y = y;
        s.m_user_data = text;
        gaze.m_samples.push_back(s);
    }
    std::vector<float> Run()
    {
        EXPECT_EQ(RunJob(channel, definition, static_cast<int32_t>(N), true), 0);
        return {channel.GetSamples().begin(), channel.GetSamples().end()};
    }
};

// Runs of values: {value, count}, ... up to N samples.
std::vector<float> Steps(std::initializer_list<std::pair<float, size_t>> runs)
{
    std::vector<float> out;
    for (const auto& [value, count] : runs)
        out.insert(out.end(), count, value);
    out.resize(N, 0.0f);
    return out;
}
} // namespace gaze_routines_test
using namespace gaze_routines_test;

TEST(GazeRecomputeRoutines, FamilyOwnsTheThreeEyeTrackingSubTypes)
{
    for (int32_t sub : {0, 1, 2})
        EXPECT_TRUE(static_cast<bool>(FindRecomputeRoutine(23, sub))) << sub;
    EXPECT_FALSE(static_cast<bool>(FindPhysiologyRecomputeRoutine(23, 3)));
}

TEST(GazeRecomputeRoutines, PupilDiameterHoldsEachGazeSampleUpToItsPlace)
{
    struct Row
    {
        double choice;
        float offset;
        std::vector<float> expected;
    };
    // Left pupils 3, 4, 5, 6; right 2, 2, 3, 3. The first gaze sample only sets the clock.
    const Row rows[] = {
        {0, 0.0f, Steps({{4, 6}, {5, 2}, {6, 4}})},
        {1, 0.0f, Steps({{2, 6}, {3, 2}, {3, 4}})},
        {2, 0.0f, Steps({{3, 6}, {4, 2}, {4.5f, 4}})}, // (4+2)/2, (5+3)/2, (6+3)/2
        {7, 0.0f, Steps({})},                          // no choice: the first value, 0, holds
        // A user offset of 0.25 s moves every gaze sample 2 samples later: 8, 10, 14.
        {0, 0.25f, Steps({{4, 8}, {5, 2}, {6, 4}})},
    };
    for (const Row& r : rows)
    {
        CGazeFixture f(2, r.choice);
        CGazePointData::DisplaySettings().time_offset = r.offset;
        f.Add(100.0f, 0, 0, 3, 2);
        f.Add(100.25f, 0, 0, 4, 2);
        f.Add(100.5f, 0, 0, 5, 3);
        f.Add(101.0f, 0, 0, 6, 3);
        EXPECT_EQ(f.Run(), r.expected) << r.choice << " " << r.offset;
    }
}

TEST(GazeRecomputeRoutines, GazeSampleNotBeyondTheFillingPositionWritesNothing)
{
    CGazeFixture f(2, 0);
    f.Add(100.0f, 0, 0, 3, 0);
    f.Add(100.5f, 0, 0, 4, 0);  // sample 8
    f.Add(100.25f, 0, 0, 5, 0); // sample 6: already filled
    f.Add(101.0f, 0, 0, 6, 0);  // sample 12
    EXPECT_EQ(f.Run(), Steps({{4, 8}, {6, 4}}));
}

TEST(GazeRecomputeRoutines, GazeSpeedOnTheScreenPosition)
{
    CGazeFixture f(0, 0);
    f.Add(100.0f, 0, 0, 0, 0);
    f.Add(100.25f, 3, 4, 0, 0); // 5 units in 0.25 s: 20
    f.Add(100.5f, 3, 4, 0, 0);  // still: 0
    f.Add(101.0f, 6, 8, 0, 0);  // 5 units in 0.5 s: 10
    EXPECT_EQ(f.Run(), Steps({{20, 6}, {0, 2}, {10, 4}}));
}

TEST(GazeRecomputeRoutines, NoGazeSamplesLeaveTheChannelAsSized)
{
    for (int32_t sub : {0, 1, 2})
    {
        CGazeFixture f(sub, 0);
        CGazePointData::DisplaySettings().aoi[0] = {CGazeAreaOfInterest::SHAPE_RECTANGLE, 0, 0, 10, 10};
        EXPECT_EQ(f.Run(), std::vector<float>(N, 0.0f)) << sub;
    }
}

TEST(GazeRecomputeRoutines, AreaOfInterestHits)
{
    struct Row
    {
        const char* what;
        double area, mode;
        const char* filter;
        float originX, originY;
        std::vector<float> expected;
    };
    // Screen 100 x 100. Gaze (normalized) 0.3, 0.3 at sample 6 and 0.5, 0.5 at sample 8
    // and 12; with the image at 30 - originX, 40 - originY = 20, 20 these are 10, 10
    // and 30, 30 on the image.
    const Row rows[] = {
        {"rectangle 0..20 holds 10,10 only", 0, 0, "", 10, 20, Steps({{0, 6}, {1, 2}, {0, 4}})},
        {"circle at 30,30 radius 5 holds 30,30 only", 1, 0, "", 10, 20, Steps({{0, 8}, {1, 4}})},
        {"filtered to 'other': 10,10 is not evaluated", 0, 1, "other", 10, 20, Steps({})},
        {"filtered to 'other': 30,30 is", 1, 1, "other", 10, 20, Steps({{0, 8}, {1, 4}})},
        {"filtered to an absent name", 1, 1, "absent", 10, 20, Steps({})},
        {"another mode evaluates nothing", 3, 2, "", 10, 20, Steps({})},
        {"a large rectangle", 3, 0, "", 10, 20, Steps({{0, 6}, {1, 6}})},
        {"image at -20,-20: no hit", 3, 0, "", 50, 60, Steps({})},
        {"image at -20,40: hits", 3, 0, "", 50, 0, Steps({{0, 6}, {1, 6}})},
        {"an area without a shape", 2, 0, "", 10, 20, Steps({})},
        {"no fifth area", 4, 0, "", 10, 20, Steps({})},
        {"no area -1", -1, 0, "", 10, 20, Steps({})},
    };
    for (const Row& r : rows)
    {
        CGazeFixture f(1, r.area, r.mode);
        f.definition.m_expression = r.filter;
        f.gaze.m_screen_width = 100;
        f.gaze.m_screen_height = 100;
        f.gaze.m_origin_x = r.originX;
        f.gaze.m_origin_y = r.originY;
        CGazePointData::DisplaySettings().aoi[0] = {CGazeAreaOfInterest::SHAPE_RECTANGLE, 0, 0, 20, 20};
        CGazePointData::DisplaySettings().aoi[1] = {CGazeAreaOfInterest::SHAPE_CIRCLE, 30, 30, 5, 0};
        CGazePointData::DisplaySettings().aoi[3] = {CGazeAreaOfInterest::SHAPE_RECTANGLE, -100, -100, 100, 100};
        // The first gaze sample is never evaluated, so its image text is not taken;
        // before any image the gaze hits nothing.
        f.AddLook(100.0f, 0.3f, 0.3f, "IMAGE:30:40");
        f.AddLook(100.25f, 0.3f, 0.3f, "start");
        f.AddLook(100.5f, 0.3f, 0.3f, "IMAGE:30:40");
        f.AddLook(101.0f, 0.5f, 0.5f, "IMAGE:30:40 other");
        EXPECT_EQ(f.Run(), r.expected) << r.what;
    }
}

}  // namespace GazeRecomputeRoutinesTestFile
