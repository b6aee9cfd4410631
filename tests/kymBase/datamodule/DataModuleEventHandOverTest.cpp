// New event definitions reach a recording that runs: the events page replaces the
// data module's list while the simulated KYM366 records, many times over, and the
// worker takes each list at the start of a step. The last list marks exactly the
// edges of the signal recorded after it was handed over. Run under ThreadSanitizer
// too: the worker's list and the user-interface thread's never meet.
#include "data/Event.h"
#include "datamodule/DataModule.h"
#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace DataModuleEventHandOverTestFile
{

namespace
{
using namespace recording_oracle;

class DataModuleEventHandOverTest : public CSimulatedRecorderTest
{
protected:
    DataModuleEventHandOverTest() : CSimulatedRecorderTest("EHO") {}
};

CEvent Edge(const wxString& name, int32_t type, double high, double low)
{
    CEvent event(1000.0, ANALOG, type, high, low, true, 50);   // the fixture's rate
    event.SetName(name);
    event.SetMarkRecord(true);
    return event;
}

}   // namespace

TEST_F(DataModuleEventHandOverTest, ListsReplacedWhileRecordingReachTheWorker)
{
    m_module->SetEvents({Edge(wxT("first"), EVENT_TYPE_POSITIVE_EDGE, 0.1, -0.1)});
    ASSERT_EQ(Start(), 0);
    COnlineBlock& block = m_module->GetBlockList().back();

    // Many lists, replaced between steps of the recorder's clock and while the worker
    // takes the frames of a step.
    const std::vector<std::vector<CEvent>> lists = {
        {Edge(wxT("churn-a"), EVENT_TYPE_POSITIVE_EDGE, 0.2, -0.2)},
        {Edge(wxT("churn-b"), EVENT_TYPE_NEGATIVE_EDGE, 0.3, -0.3), Edge(wxT("churn-c"), EVENT_TYPE_IN_WINDOW, 2, 1)},
        {},
    };
    constexpr int REPLACEMENTS = 600;
    for (int k = 0; k < REPLACEMENTS; ++k)
    {
        m_module->SetEvents(lists[static_cast<size_t>(k) % lists.size()]);
        if (k % 20 == 0)
        {
            m_recorder->AdvanceClock(10 * 1000);   // 10 ms more, taken by the worker meanwhile
            m_clock_ms += 10;
        }
    }
    const int sampled = (m_clock_ms - m_block_start_ms) * 1000 / 1000;   // frames at 1000 Hz
    ASSERT_TRUE(WaitFor([&] { return m_module->GetRecordedPointCount() >= sampled; }, 60000));

    // All frames sampled so far are recorded: the last list applies from the next one on.
    const int handedAt = m_module->GetRecordedPointCount();
    const CEvent rising = Edge(wxT("rising"), EVENT_TYPE_POSITIVE_EDGE, 0.1, -0.1);
    const CEvent falling = Edge(wxT("falling"), EVENT_TYPE_NEGATIVE_EDGE, 0.1, -0.1);
    m_module->SetEvents({rising, falling});
    EXPECT_TRUE(block.IsEventListWaiting());
    constexpr int FRAMES = 3500;
    ASSERT_TRUE(RecordUntil(FRAMES));
    EXPECT_FALSE(block.IsEventListWaiting());
    ASSERT_TRUE(WaitFor([&] { return block.GetMarkCountLocked() > 0; }, 60000));
    ASSERT_EQ(m_module->Stop(true), 0);

    int oversampling = 0;
    const std::vector<float> analog =
        ConvertSubFrames(*m_recorder, m_module->GetAcquisitionSettings(), FRAMES, oversampling).analog;
    const int latency = block.GetDeviceLatency();
    std::vector<std::pair<wxString, int>> expected;
    for (int i : Edges(analog, -0.1, 0.1, true, static_cast<size_t>(handedAt)))
        expected.emplace_back(wxT("rising"), i + 1 + latency);
    for (int i : Edges(analog, -0.1, 0.1, false, static_cast<size_t>(handedAt)))
        expected.emplace_back(wxT("falling"), i + 1 + latency);
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    ASSERT_FALSE(expected.empty());

    std::vector<std::pair<wxString, int>> late;
    const std::vector<wxString> known = {wxT("first"), wxT("churn-a"), wxT("churn-b"), wxT("churn-c")};
    for (const CMark& mark : m_module->GetBlockList().back().GetMarks())
    {
        const wxString& name = mark.GetMarkValue();
        if (name == wxT("rising") || name == wxT("falling"))
            late.emplace_back(name, mark.GetDatapointIndex());
        else
        {
            // Marks of the earlier lists: only their own names, and only before the last list.
            EXPECT_NE(std::find(known.begin(), known.end(), name), known.end()) << name;
            EXPECT_LE(mark.GetDatapointIndex(), handedAt + 1 + latency) << name;
        }
    }
    std::sort(late.begin(), late.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(late, expected);
    // The data module keeps the definitions as given; the worker's copies ran.
    ASSERT_EQ(m_module->GetEvents().size(), 2u);
    EXPECT_EQ(m_module->GetEvents()[0].GetSampleCount(), 0);
}

}  // namespace DataModuleEventHandOverTestFile
