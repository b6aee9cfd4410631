// Online calculations while recording: the data module hands its switched-on sets
// to the recording block, whose worker runs them after the computed channels of
// each sample, and the result row the windows read fills as beats complete.
#include "channels/ChannelUnitsSettings.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "computed/KymOnlineGenericCalcFn.h"
#include "datamodule/DataModule.h"
#include "datamodule/ExperimentSettings.h"
#include "foundation/ResultCodes.h"

#include "RecordingOracle.h"
#include "SimulatedRecorderFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace DataModuleOnlineCalcTestFile
{

namespace {

using namespace recording_oracle;

class DataModuleOnlineCalcTest : public CSimulatedRecorderTest
{
protected:
    DataModuleOnlineCalcTest() : CSimulatedRecorderTest("OLC") {}

    CKymOnlineCalcData& Set(int number) { return *m_module->GetOnlineCalcList().at(static_cast<size_t>(number) - 1); }
};

} // namespace

// The simulated KYM366 gives a 1 Hz sine on analog input 0, and every start
// restarts its stream. A first block of 1.5 s gives the converted top and bottom
// of the sine (from the recorded samples, not from the calculation); in a second
// block blood-pressure set 1 watches it with absolute thresholds a quarter of the
// amplitude above and below the middle, one beat per row.
TEST_F(DataModuleOnlineCalcTest, ARecordingFillsTheBloodPressureRow)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(1500));
    ASSERT_EQ(m_module->Stop(), 0);
    ASSERT_FALSE(m_module->GetBlockList().empty());
    const std::vector<float> samples = BlockSamples(m_module->GetBlockList().back(), ANALOG);
    ASSERT_EQ(samples.size(), 1500u);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    const double top = *high;
    const double bottom = *low;
    const double middle = (top + bottom) / 2.0;
    const double quarter = (top - bottom) / 4.0;
    ASSERT_GT(quarter, 0.0);
    // The first sample above the upper threshold after one below the lower.
    int firstCrossing = -1;
    bool below = false;
    for (size_t i = 0; i < samples.size() && firstCrossing < 0; ++i)
    {
        if (below && samples[i] > middle + quarter)
            firstCrossing = static_cast<int>(i);
        below = below || samples[i] < middle - quarter;
    }
    ASSERT_GT(firstCrossing, 0);

    CKymOnlineCalcData& bp = Set(2);
    bp.m_kind = CKymOnlineCalcData::KIND_BP_FIRST;
    bp.m_channels = {ANALOG};
    bp.m_parameters = {0.0, middle + quarter, middle - quarter};
    bp.m_window = 1;
    bp.m_switched_on = 1;
    const uint32_t before = bp.GetResultVersion();
    CKymOnlineCalcData& other = Set(3); // switched off: stays untouched
    other.m_kind = CKymOnlineCalcData::KIND_BP_FIRST + 1;
    other.m_channels = {ANALOG};
    other.m_parameters = {0.0, middle + quarter, middle - quarter};
    const uint32_t otherBefore = other.GetResultVersion();

    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(5000));
    // Rows appear while the recording runs.
    EXPECT_TRUE(WaitFor([&] { return bp.GetResultVersion() >= before + 3; }));
    EXPECT_EQ(m_module->Stop(), 0);

    // The sine first falls below the lower threshold, then crosses the upper one
    // once per second: three beats complete in 5 s.
    EXPECT_EQ(bp.GetResultVersion(), before + 3);
    EXPECT_EQ(other.GetResultVersion(), otherBefore);
    std::vector<double> row;
    ASSERT_EQ(bp.ReadResults(row), 17u);
    EXPECT_EQ(row[0], 3.0);
    // The third beat ends at the fourth crossing, three periods after the first.
    EXPECT_DOUBLE_EQ(row[1], (firstCrossing + 3000) / 1000.0);
    EXPECT_DOUBLE_EQ(row[2], 60.0); // 1000 samples between crossings at 1000 per second
    EXPECT_NEAR(row[5], 1000.0, 2.0);
    EXPECT_NEAR(row[8], top, 1e-4 * (top - bottom));
    EXPECT_NEAR(row[9], bottom, 1e-4 * (top - bottom));
    EXPECT_NEAR(row[13], (2.0 * bottom + top) / 3.0, 1e-4 * (top - bottom));
    EXPECT_NEAR(row[16], top - bottom, 2e-4 * (top - bottom));
    EXPECT_NEAR(row[12], middle, 0.01 * (top - bottom)); // a whole sine period averages to its middle
    EXPECT_EQ(row[6], 0.0);
    EXPECT_EQ(row[7], 0.0);
}

// A blood-pressure bar nobody set up proposes what to watch: the first shown
// channel in mmHg, else one titled as a pressure, else the first input; its
// beats at 50 % of that channel's displayed range and back below 40 %. What
// the user confirmed stays, and nothing changes while recording.
TEST_F(DataModuleOnlineCalcTest, AnUnsetBloodPressureBarProposesThePressureChannel)
{
    struct Computed
    {
        const char* title;
        const char* units;
    };
    struct Case
    {
        const char* what;
        std::vector<Computed> computed; // channels 128, 129, ...
        int chosen;
    };
    const Case cases[] = {
        {"a channel in mmHg", {{"Flow", "L/s"}, {"Arterial", "mmHg"}}, 129},
        {"units come before titles", {{"Left Ventricular Pressure", "V"}, {"Aorta", "mmHg"}}, 129},
        {"a title that says pressure", {{"Flow", "L/s"}, {"LV pressure", "V"}}, 129},
        {"a title BP", {{"BP", "V"}}, 128},
        {"no pressure: the first input", {{"Flow", "L/s"}, {"bpm count", "bpm"}}, ANALOG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CAcquisitionSettings& settings = m_module->GetAcquisitionSettings();
        settings.GetCompChannelSettings().clear();
        settings.GetComputedUnitsSettings().clear();
        for (const Computed& computed : c.computed)
        {
            settings.m_displayed.set(128 + settings.GetCompChannelSettings().size());
            CCompChannelSettings definition;
            definition.m_functionType = 6;
            definition.m_expression = wxS("A");
            settings.GetCompChannelSettings().push_back(definition);
            CChannelUnitsSettings units;
            units.SetTitle(wxString::FromUTF8(computed.title));
            units.SetUnits(wxString::FromUTF8(computed.units));
            units.SetTop(160.0);
            units.SetBottom(40.0);
            settings.GetComputedUnitsSettings().push_back(units);
        }
        ASSERT_EQ(m_module->OnAcquisitionSettingsChanged(false), 0);
        CKymOnlineCalcData& bp = Set(4); // bar 3
        bp.Reset();
        ASSERT_TRUE(m_module->ProposeBPCalculation(2));
        EXPECT_EQ(bp.m_kind, CKymOnlineCalcData::KIND_BP_FIRST + 2);
        EXPECT_EQ(bp.m_channels, std::vector<int32_t>{c.chosen});
        EXPECT_EQ(bp.m_parameters, (std::vector<double>{1.0, 50.0, 40.0}));
        EXPECT_EQ(bp.m_window, 1);
        ASSERT_NE(bp.m_rangeSettings1, nullptr);
        EXPECT_EQ(bp.m_rangeSettings1, settings.GetChannelSettings(c.chosen));
    }

    // The demo's pressure shown from 40 to 160 mmHg: thresholds 100 and 88,
    // between its diastolic 80 and its systolic 120.
    CKymOnlineCalcData& bp = Set(4);
    CKymCycleThresholds thresholds;
    thresholds.Setup(bp);
    thresholds.Update(bp, 160.0, 40.0);
    EXPECT_DOUBLE_EQ(thresholds.upper, 100.0);
    EXPECT_DOUBLE_EQ(thresholds.lower, 88.0);

    // A proposal is proposed again; a set-up the user confirmed is kept.
    EXPECT_TRUE(m_module->ProposeBPCalculation(2));
    bp.m_proposed = false;
    bp.m_channels = {ANALOG};
    EXPECT_FALSE(m_module->ProposeBPCalculation(2));
    EXPECT_EQ(bp.m_channels, std::vector<int32_t>{ANALOG});
    EXPECT_FALSE(m_module->ProposeBPCalculation(8)) << "there are eight bars";
    // So is the set-up a settings file gives, even one saved from a proposal.
    ASSERT_TRUE(m_module->ProposeBPCalculation(1));
    const CExperimentSettings saved = m_module->CaptureExperimentSettings();
    m_module->ApplyExperimentSettings(saved);
    EXPECT_FALSE(Set(3).m_proposed);
    EXPECT_FALSE(m_module->ProposeBPCalculation(1));

    // Not while recording: the worker reads the record.
    bp.Reset();
    ASSERT_EQ(Start(), 0);
    EXPECT_FALSE(m_module->ProposeBPCalculation(2));
    EXPECT_EQ(bp.m_kind, 0);
}

TEST_F(DataModuleOnlineCalcTest, ParameterChangesReachTheSetsAndBadOnesAreRefused)
{
    CKymOnlineCalcData& bp = Set(2);
    bp.m_parameters = {0.0, 10.0, 5.0};
    EXPECT_EQ(m_module->SetOnlineCalcParameter(2, 1, 12.5), 0);
    EXPECT_EQ(bp.m_parameters, (std::vector<double>{0.0, 12.5, 5.0}));
    EXPECT_EQ(m_module->SetOnlineCalcParameter(2, 3, 1.0), vgf::ERR_CHANNEL_INFO_UNAVAILABLE);
    EXPECT_EQ(m_module->SetOnlineCalcParameter(2, -1, 1.0), vgf::ERR_CHANNEL_INFO_UNAVAILABLE);
    EXPECT_EQ(m_module->SetOnlineCalcParameter(0, 0, 1.0), vgf::ERR_CHANNEL_INFO_UNAVAILABLE);
    EXPECT_EQ(m_module->SetOnlineCalcParameter(99, 0, 1.0), vgf::ERR_CHANNEL_INFO_UNAVAILABLE);
    EXPECT_EQ(m_module->OnlineCalcRangeChanged(99), vgf::ERR_CHANNEL_INFO_UNAVAILABLE);
    EXPECT_EQ(bp.m_parameters, (std::vector<double>{0.0, 12.5, 5.0}));

    // While recording the change waits for the worker, which applies it between samples.
    bp.m_kind = CKymOnlineCalcData::KIND_BP_FIRST;
    bp.m_channels = {ANALOG};
    bp.m_switched_on = 1;
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(200));
    EXPECT_EQ(m_module->SetOnlineCalcParameter(2, 2, 7.0), 0);
    ASSERT_TRUE(RecordUntil(400));
    EXPECT_EQ(m_module->Stop(), 0);
    EXPECT_EQ(bp.m_parameters, (std::vector<double>{0.0, 12.5, 7.0}));
}

// Percentage thresholds over a displayed range: a range change announced while
// recording reaches the running calculation through the worker, and beats that the
// new thresholds no longer see write no rows.
TEST_F(DataModuleOnlineCalcTest, ARangeChangeWhileRecordingMovesTheThresholds)
{
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(1200));
    ASSERT_EQ(m_module->Stop(), 0);
    const std::vector<float> samples = BlockSamples(m_module->GetBlockList().back(), ANALOG);
    ASSERT_EQ(samples.size(), 1200u);
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());

    CChannelUnitsSettings shown;
    shown.SetTop(*high);
    shown.SetBottom(*low);
    CKymOnlineCalcData& bp = Set(2);
    bp.m_kind = CKymOnlineCalcData::KIND_BP_FIRST;
    bp.m_channels = {ANALOG};
    bp.m_parameters = {1.0, 75.0, 25.0}; // three quarters and one quarter of the range
    bp.m_window = 1;
    bp.m_switched_on = 1;
    bp.m_rangeSettings1 = &shown;
    const uint32_t before = bp.GetResultVersion();

    // Crossings once per second from about 1.09 s: the one near 2.09 s ends a beat.
    ASSERT_EQ(Start(), 0);
    ASSERT_TRUE(RecordUntil(2500, 100));
    EXPECT_EQ(bp.GetResultVersion(), before + 1);
    // Shown four times as wide: the upper threshold lies above the whole sine.
    shown.SetTop(*high + 3.0 * (*high - *low));
    EXPECT_EQ(m_module->OnlineCalcRangeChanged(2), 0);
    ASSERT_TRUE(RecordUntil(5000, 100));
    EXPECT_EQ(m_module->Stop(), 0);
    EXPECT_EQ(bp.GetResultVersion(), before + 1);
    bp.m_rangeSettings1 = nullptr;
}

}  // namespace DataModuleOnlineCalcTestFile
