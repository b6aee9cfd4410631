// The display width while recording and reviewing, and the time-axis labels of
// the live window. The recording runs from a simulated KYM366 on a stepped clock,
// so the worker moves the live window only when the test advances the clock.
// Also what stopping a preview or a recording leaves changed in the document.
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "channels/ValueFormatting.h"
#include "datamodule/DataModule.h"
#include "platform/usb/SimulatedUsbRegistry.h"
#include "support/SimulatedUsb.h"
#include "support/TempDir.h"
#include "RecordingOracle.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <memory>
#include <string>
#include <vector>

namespace DataModuleDisplayTimeTestFile
{

namespace
{
using namespace recording_oracle;

constexpr double SPEED = 1000.0;
constexpr int ONLINE_BUFFER = 20000;

// Waits until the worker has taken every sample the recorder produced so far:
// the count reaches `want` and stays there.
bool WaitForSettledCount(const CDataModule& module, int want)
{
    if (!WaitFor([&] { return module.GetRecordedPointCount() >= want; }))
        return false;
    int32_t last = -1;
    return WaitFor([&] {
        const int32_t now = module.GetRecordedPointCount();
        const bool settled = now == last;
        last = now;
        wxMilliSleep(20);
        return settled;
    });
}

class DataModuleDisplayTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int run = 0;
        m_usb = std::make_unique<CScopedSimulatedUsb>("kym366:serial=2021B55D7T" + std::to_string(++run) +
                                                      "F5,clock=manual");
        m_recorder = CSimulatedUsbRegistry::Instance().CurrentBackend()->GetRecorders().at(0);
        ResetDisplayState();
        m_module = std::make_unique<CDataModule>();
        m_module->SetWorkingFolder(wxString::FromUTF8(m_dir.Str()));
        ASSERT_EQ(m_module->FindDevices(0), 0);
        SelectThreeChannels(m_module->GetAcquisitionSettings(), SPEED);
        m_module->GetDisplaySettings().m_max_online_display_length = ONLINE_BUFFER;
        ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
    }

    void TearDown() override
    {
        if (m_module && m_module->IsAcquiring())
            m_module->Stop(false);
    }

    void Record(int seconds, int& total)
    {
        m_recorder->AdvanceClock(static_cast<uint64_t>(seconds) * 1000 * 1000);
        total += seconds * static_cast<int>(SPEED);
        ASSERT_TRUE(WaitForSettledCount(*m_module, total));
    }

    CTempDir m_dir;
    std::unique_ptr<CScopedSimulatedUsb> m_usb;
    std::shared_ptr<CSimulatedUsbRecorder> m_recorder;
    std::unique_ptr<CDataModule> m_module;
};

TEST_F(DataModuleDisplayTimeTest, WidthChangedWhileRecordingResizesTheLiveWindowAtTheNewestSample)
{
    double width = 10.0;
    ASSERT_EQ(m_module->Start(RECORD_TO_FILE, width, false, wxString()), 0);
    int total = 0;
    Record(3, total);

    CDisplayState& state = DisplayState();
    ASSERT_EQ(state.GetOnlineWindow().m_count, 10000);
    const int32_t newest = state.GetOnlineWindow().NewestPosition();

    // Width asked, width applied, display points: wider than the online buffer
    // allows is cut to it; narrower than ten samples is widened to them.
    struct Row
    {
        double asked;
        double applied;
        int points;
    };
    const Row rows[] = {{60.0, 20.0, ONLINE_BUFFER}, {2.0, 2.0, 2000}, {0.001, 0.01, 10}, {5.0, 5.0, 5000},
                        {20.0, 20.0, ONLINE_BUFFER}, {2.0, 2.0, 2000}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.asked);
        double start = 1.5;
        double span = row.asked;
        float rate = 0.0f;
        ASSERT_EQ(m_module->SetDisplayTime(start, span, rate), 0);
        EXPECT_DOUBLE_EQ(span, row.applied);
        EXPECT_DOUBLE_EQ(start, 1.5); // the live window has no start of its own
        EXPECT_FLOAT_EQ(rate, static_cast<float>(SPEED));
        EXPECT_EQ(static_cast<int>(m_module->GetDisplayPoints()), row.points);
        EXPECT_DOUBLE_EQ(m_module->GetDisplayWidth(), row.applied);
        EXPECT_EQ(state.m_num_data_points, row.points);
        // Before the worker takes another step the window already has the new
        // length and still ends at the newest sample.
        const COnlineWindow window = state.GetOnlineWindow();
        EXPECT_EQ(window.m_count, row.points);
        EXPECT_EQ(window.NewestPosition(), newest);
    }

    // The worker follows with the new length: the live window holds exactly the
    // newest 2000 samples the block recorded.
    Record(2, total);
    const COnlineWindow window = state.GetOnlineWindow();
    ASSERT_EQ(window.m_count, 2000);
    std::vector<CDisplayChannel*> channels = m_module->GetDisplayChannelList();
    ASSERT_FALSE(channels.empty());
    std::vector<float> shown;
    channels.front()->ReadOnlineValues(window.m_start, window.m_count, window.m_size, shown);

    ASSERT_EQ(m_module->Stop(false), 0);
    const std::vector<float> recorded = BlockSamples(m_module->GetBlockList().front(), ANALOG);
    ASSERT_EQ(recorded.size(), static_cast<size_t>(total));
    const std::vector<float> newestRecorded(recorded.end() - 2000, recorded.end());
    ExpectSameSamples(shown, newestRecorded, "live window after the width change");
}

TEST_F(DataModuleDisplayTimeTest, LiveTimeAxisCountsBackFromTheNewestRecordedSample)
{
    double width = 10.0;
    ASSERT_EQ(m_module->Start(RECORD_TO_FILE, width, false, wxString()), 0);
    int total = 0;
    Record(3, total);
    wxArrayString labels;
    m_module->GetTimeAxisLabels(labels);
    ASSERT_EQ(labels.size(), 5u);
    // 3 s recorded in a 10 s window: the first 7 s of the window lie before the start.
    EXPECT_EQ(labels[0], "-7.000 sec");
    EXPECT_EQ(labels[1], "-4.500 sec");
    EXPECT_EQ(labels[2], "-2.000 sec");
    EXPECT_EQ(labels[3], "500 ms");
    EXPECT_EQ(labels[4], "3.000 sec");
}

TEST(DataModuleTimeAxisLabelsTest, LiveLabelsForRecordedTimeAndWidth)
{
    struct Row
    {
        double recorded;
        double width;
        int mode;
        std::vector<const char*> labels;
    };
    const double rate = 1000.0;
    const Row rows[] = {
        {10.0, 10.0, TIME_MODE_FILE, {"0", "2.500 sec", "5.000 sec", "7.500 sec", "10.000 sec"}},
        {0.0, 10.0, TIME_MODE_FILE, {"-10.000 sec", "-7.500 sec", "-5.000 sec", "-2.500 sec", "0"}},
        {3.0, 10.0, TIME_MODE_BLOCK, {"-7.000 sec", "-4.500 sec", "-2.000 sec", "500 ms", "3.000 sec"}},
        {0.2, 0.4, TIME_MODE_FILE, {"-200 ms", "-100 ms", "0", "100 ms", "200 ms"}},
        {100.0, 120.0, TIME_MODE_FILE, {"-20.000 sec", "10.000 sec", "40.000 sec", "1:10.000", "1:40.000"}},
        {30.0, 180.0, TIME_MODE_FILE, {"-2:30.000", "-1:45.000", "-60.000 sec", "-15.000 sec", "30.000 sec"}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.recorded << " s in " << row.width << " s");
        wxArrayString labels;
        CDataModule::FormatLiveTimeAxisLabels(row.recorded, row.width * rate, rate, wxDateTime(), row.mode, 3, labels);
        ASSERT_EQ(labels.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(labels[i].Strip(wxString::both), wxString(row.labels[i])) << i;
    }

    // Times of day before the start are simply earlier times of day.
    const wxDateTime origin(1, wxDateTime::Jan, 2026, 12, 0, 0);
    wxArrayString labels;
    CDataModule::FormatLiveTimeAxisLabels(3.0, 10000.0, rate, origin, TIME_MODE_DAY, 3, labels);
    ASSERT_EQ(labels.size(), 5u);
    EXPECT_EQ(labels[0], wxDateTime(1, wxDateTime::Jan, 2026, 11, 59, 53).Format(wxS("%X")));
    EXPECT_EQ(labels[4], wxDateTime(1, wxDateTime::Jan, 2026, 12, 0, 3).Format(wxS("%X")));
}

TEST_F(DataModuleDisplayTimeTest, ReviewWidthChangeMarksTheDocumentOnlyWhenTheWidthChanges)
{
    int redraws = 0;
    m_module->Bind(wxEVT_REDRAW, [&](wxCommandEvent&) { ++redraws; });
    double start = 0.0;
    double span = 4.0;
    float rate = 0.0f;
    ASSERT_EQ(m_module->SetDisplayTime(start, span, rate), 0);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_NE(m_module->GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    EXPECT_EQ(redraws, 1);
    EXPECT_GT(rate, 0.0f);

    m_module->ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    double again = span;
    ASSERT_EQ(m_module->SetDisplayTime(start, again, rate), 0);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_DOUBLE_EQ(again, span);
    EXPECT_EQ(m_module->GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT, 0);
    EXPECT_EQ(redraws, 1);
}

// A preview shows samples and keeps none: stopping it leaves nothing to save (the
// frame asks to save a changed document when it closes). A recording of the same
// length is a change.
TEST_F(DataModuleDisplayTimeTest, AStoppedPreviewLeavesTheDocumentUnchangedAndAStoppedRecordingDoesNot)
{
    for (const int mode : {0, static_cast<int>(RECORD_TO_FILE)})
    {
        SCOPED_TRACE(mode == 0 ? "preview" : "recording");
        m_module->ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        const size_t blocks = m_module->GetBlockList().size();
        double width = 10.0;
        ASSERT_EQ(m_module->Start(mode, width, false, wxString()), 0);
        int total = 0;
        Record(2, total);
        ASSERT_EQ(m_module->Stop(true), 0);
        wxAppConsole::GetInstance()->ProcessPendingEvents();
        const bool changed = (m_module->GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT) != 0;
        EXPECT_EQ(changed, mode != 0);
        EXPECT_EQ(m_module->GetBlockList().size(), mode == 0 ? blocks : blocks + 1);
    }
}

} // namespace

}  // namespace DataModuleDisplayTimeTestFile
