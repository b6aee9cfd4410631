// Two-point gas calibration through the document on a recording of the
// simulated KYM366: analog input 0 stands for the O2 channel and the digital
// input for the CO2 channel of the mixing-chamber set. The calibration must
// move both regions onto their reference values in every block, warn only
// where the device calls for it, and refuse points that give no line.
#include "RecordedDocumentFixture.h"

#include "channels/DisplayState.h"
#include "data/Block.h"

#include <cmath>
#include <vector>

namespace VgfDocumentGasCalibrationTestFile
{

namespace
{
using Doc = CVgfDocument;
using namespace recording_oracle;

// Set numbers count from 1, so this set is element 10 of the online calculation list.
constexpr int MIXING_CHAMBER_SET = 11;
constexpr int O2_CHANNEL = ANALOG;
constexpr int CO2_CHANNEL = DIGITAL;

// Regions of the display (one second at 1000 samples per second).
constexpr int ROOM_START = 20;
// Both regions are ranges of sample indices in the filled display, 380 samples wide and kept
// apart, so the mean of one region takes in nothing of the other.
constexpr int ROOM_END = 400;
constexpr int GAS_START = 600;
constexpr int GAS_END = 980;

// Stands in for the operator: it hands back the prepared points, answers the range question as
// told and counts each call, so a test can tell a step that was skipped from one that ran without
// effect.
class CScriptedGasUi : public Doc::IGasCalibrationUi
{
public:
    bool ok = true;
    // True means redo: the calibration just worked out is dropped and the check list is shown
    // instead.
    bool answer_yes = false;
    Doc::GasCalibrationPoints points;
    int dialogs = 0;
    int questions = 0;
    int check_lists = 0;
    // Null until the dialog has run. Only the addresses matter here: they show that the dialog was
    // given the display's own channel objects, O2 first.
    CDisplayChannel* o2 = nullptr;
    CDisplayChannel* co2 = nullptr;

    bool RunCalibrationDialog(wxWindow*, CDisplayChannel& o2Channel, CDisplayChannel& co2Channel,
                              Doc::GasCalibrationPoints& out) override
    {
        ++dialogs;
        o2 = &o2Channel;
        co2 = &co2Channel;
        // The points are handed over even when ok is false, so in the cancelled case nothing but
        // the return value can stop the calibration.
        out = points;
        return ok;
    }
    bool AskRedoOutOfRange() override
    {
        ++questions;
        return answer_yes;
    }
    void ShowGasCheckList(wxWindow*) override { ++check_lists; }
};

// Each test starts from one recorded block, a filled display and a gas set that names the two
// channels. The references are derived from the means measured in that block, so no test depends
// on the levels the simulation happens to give.
class VgfDocumentGasCalibrationTest : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        // The calibration moves the cursors in this state, which is reached without going through
        // the document; it is reset before and after each test so that no cursor position carries
        // over.
        ResetDisplayState();
        RecordOneBlock();
        // The display must be filled before the means below are taken, because O2() and CO2() look
        // up display channels.
        Fill();
        SetChannels({O2_CHANNEL, CO2_CHANNEL});
        m_doc->SetGasCalibrationUi(&m_gas_ui);

        // Reference changes as large as the measured ones: within the normal range.
        m_room_o2 = O2().GetMeanBetween(ROOM_START, ROOM_END);
        m_gas_o2 = O2().GetMeanBetween(GAS_START, GAS_END);
        m_room_co2 = CO2().GetMeanBetween(ROOM_START, ROOM_END);
        m_gas_co2 = CO2().GetMeanBetween(GAS_START, GAS_END);
        // Equal means would give no line at all. A fatal failure here also keeps the test body
        // from running on useless points.
        ASSERT_NE(m_room_o2, m_gas_o2);
        ASSERT_NE(m_room_co2, m_gas_co2);
        Doc::GasCalibrationPoints& p = m_gas_ui.points;
        p.room_start = ROOM_START;
        p.room_end = ROOM_END;
        p.gas_start = GAS_START;
        p.gas_end = GAS_END;
        p.o2_room = 20.93;
        // O2 changes by as many percent as its reading does, a check value of 100 where 20 is the
        // limit.
        p.o2_gas = 20.93 + (m_gas_o2 - m_room_o2);
        p.co2_room = 0.04;
        // The CO2 references lie twice as far apart as the readings, so the calibration has to
        // double the displayed change; leaving CO2 alone would not pass.
        p.co2_gas = 0.04 + 2.0 * (m_gas_co2 - m_room_co2);
        // Copies of the samples taken before any calibration, the yardstick for
        // ExpectBlocksUnchanged().
        m_before_o2 = BlockSamples(Module().GetBlockList().front(), ANALOG);
        m_before_co2 = BlockSamples(Module().GetBlockList().front(), CO2_CHANNEL);
    }
    void TearDown() override
    {
        CRecordedDocumentFixture::TearDown();
        ResetDisplayState();
    }

    // Reads the first second of the recording into the display channels. Call it again after a
    // calibration, before taking means, so that they come from the stored samples.
    void Fill()
    {
        double start = 0.0;
        double span = 1.0;
        ASSERT_EQ(Module().FillDisplayChannels(start, span), 0);
    }
    void SetChannels(const std::vector<int32_t>& channels)
    {
        // The list is indexed from 0 and the set numbers from 1. This always writes to the
        // mixing-chamber set, also in cases that then ask for another set.
        Module().GetOnlineCalcList()[MIXING_CHAMBER_SET - 1]->m_channels = channels;
    }
    // The lookup result is used directly, so a display channel for this number has to exist.
    CDisplayChannel& O2() { return *Module().FindDsplChannelByMappedIndex(O2_CHANNEL); }
    CDisplayChannel& CO2() { return *Module().FindDsplChannelByMappedIndex(CO2_CHANNEL); }
    // In these tests this setting decides whether an out-of-range result raises the question to
    // the operator or is applied without one.
    void SetPlugInSensors(int enabled) { Module().GetAcquisitionModule().GetPrimaryDevice()->SetOstraEnabled(enabled); }

    // Compares the samples exactly, without a tolerance, so even a rewrite that only rounds
    // differently counts as a change.
    void ExpectBlocksUnchanged()
    {
        const CBlock& block = Module().GetBlockList().front();
        EXPECT_EQ(BlockSamples(block, ANALOG), m_before_o2);
        EXPECT_EQ(BlockSamples(block, CO2_CHANNEL), m_before_co2);
    }

    CScriptedGasUi m_gas_ui;
    double m_room_o2 = 0, m_gas_o2 = 0, m_room_co2 = 0, m_gas_co2 = 0;
    std::vector<float> m_before_o2, m_before_co2;
};
} // namespace

TEST_F(VgfDocumentGasCalibrationTest, BothRegionsReadTheirReferencesAfterTheCalibration)
{
    Doc::GasCalibrationOutcome outcome;
    // The KYM366 computes no gas values itself: its answer says so, after the
    // blocks and settings took the calibration.
    EXPECT_EQ(m_doc->CalibrateGases(MIXING_CHAMBER_SET, nullptr, &outcome), CDataModule::ERR_NOT_AVAILABLE);
    EXPECT_TRUE(outcome.applied);
    EXPECT_FALSE(outcome.out_of_range);
    EXPECT_FALSE(outcome.warned);
    EXPECT_EQ(outcome.device_result, CDataModule::ERR_NOT_AVAILABLE);
    EXPECT_EQ(m_gas_ui.dialogs, 1);
    // Compared by address: a copy of the channel with equal values would fail.
    EXPECT_EQ(m_gas_ui.o2, &O2());
    EXPECT_EQ(m_gas_ui.co2, &CO2());

    // The stored samples now read the references in both regions.
    Fill();
    const Doc::GasCalibrationPoints& p = m_gas_ui.points;
    // The O2 line passes 0.05 above the room-air value entered.
    EXPECT_NEAR(O2().GetMeanBetween(ROOM_START, ROOM_END), p.o2_room + 0.05, 1e-3);
    // Only the room-air end of the O2 line is raised by 0.05; the gas end has to meet its
    // reference as entered.
    EXPECT_NEAR(O2().GetMeanBetween(GAS_START, GAS_END), p.o2_gas, 1e-3);
    EXPECT_NEAR(CO2().GetMeanBetween(ROOM_START, ROOM_END), p.co2_room, 1e-3);
    EXPECT_NEAR(CO2().GetMeanBetween(GAS_START, GAS_END), p.co2_gas, 1e-3);

    // Units, range and the next recording's settings.
    EXPECT_EQ(O2().GetUnitsText(), "%O2");
    EXPECT_EQ(CO2().GetUnitsText(), "%CO2");
    // These settings are held apart from the recorded block, so they need their own check: correct
    // samples alone would not show that the next recording starts calibrated.
    const CChannelUnitsSettings& o2Next = Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[0];
    EXPECT_EQ(o2Next.GetUnits(), "%O2");
    EXPECT_DOUBLE_EQ(o2Next.GetBottom(), 10.0);
    EXPECT_DOUBLE_EQ(o2Next.GetTop(), 22.0);
    const CChannelUnitsSettings& co2Next = Module().GetAcquisitionSettings().GetDigitalInputUnitsSettings()[0];
    EXPECT_EQ(co2Next.GetUnits(), "%CO2");
    EXPECT_DOUBLE_EQ(co2Next.GetBottom(), -0.5);
    EXPECT_DOUBLE_EQ(co2Next.GetTop(), 6.0);

    // The cursors stand on the calibration-gas region.
    int32_t c1 = -1, c2 = -1;
    // Both indices start at -1, so a call that leaves them unset cannot pass for the region.
    DisplayState().GetCursorIndexRange(&c1, &c2);
    EXPECT_EQ(c1, GAS_START);
    EXPECT_EQ(c2, GAS_END);
}

// The cases run in order on the same recording, and a calibration applied in one is the present
// calibration of the next.
TEST_F(VgfDocumentGasCalibrationTest, OutOfRangeWarnsWithPlugInSensorsAndARedoAppliesNothing)
{
    struct Case
    {
        int plug_in;
        bool yes;
        bool warned;
        bool applied;
    } cases[] = {{0, true, false, true}, {1, true, true, false}, {1, false, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plug_in * 10 + c.yes);
        SetPlugInSensors(c.plug_in);
        m_gas_ui.answer_yes = c.yes;
        m_gas_ui.questions = m_gas_ui.check_lists = 0;
        // O2 references 100 times the raw change: far outside the normal range.
        m_gas_ui.points.o2_gas = m_gas_ui.points.o2_room + 100.0 * (m_gas_o2 - m_room_o2);
        const std::vector<float> before = BlockSamples(Module().GetBlockList().front(), ANALOG);
        const double slopeBefore = Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[0].GetSlope();
        Doc::GasCalibrationOutcome outcome;
        // A redo returns RESULT_OK although nothing was applied; only outcome.applied tells the
        // two apart.
        EXPECT_EQ(m_doc->CalibrateGases(MIXING_CHAMBER_SET, nullptr, &outcome),
                  c.applied ? CDataModule::ERR_NOT_AVAILABLE : vgf::RESULT_OK);
        EXPECT_TRUE(outcome.out_of_range);
        EXPECT_EQ(outcome.warned, c.warned);
        // Redo: the check list, and the old calibration stays everywhere.
        EXPECT_EQ(outcome.check_list_shown, !c.applied);
        EXPECT_EQ(m_gas_ui.questions, c.warned ? 1 : 0);
        EXPECT_EQ(m_gas_ui.check_lists, c.applied ? 0 : 1);
        EXPECT_EQ(outcome.applied, c.applied);
        Fill();
        if (c.applied)
        {
            EXPECT_NEAR(O2().GetMeanBetween(GAS_START, GAS_END), m_gas_ui.points.o2_gas, 1e-2);
            EXPECT_NE(BlockSamples(Module().GetBlockList().front(), ANALOG), before);
        }
        else
        {
            EXPECT_EQ(BlockSamples(Module().GetBlockList().front(), ANALOG), before);
            EXPECT_EQ(Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[0].GetSlope(), slopeBefore);
        }
        // The next case starts from this calibration.
        m_room_o2 = O2().GetMeanBetween(ROOM_START, ROOM_END);
        m_gas_o2 = O2().GetMeanBetween(GAS_START, GAS_END);
    }
}

// Every refusal must come before the first write: samples, units and the next recording's slope
// are all checked after each case.
TEST_F(VgfDocumentGasCalibrationTest, UnusablePointsAreRefusedAndTheOldCalibrationStays)
{
    struct Case
    {
        const char* what;
        void (*change)(Doc::GasCalibrationPoints&);
        int result;
    } cases[] = {
        {"same region twice: equal readings",
         [](Doc::GasCalibrationPoints& p) {
             // With the gas region laid over the room region both means are equal, and a line
             // through two equal readings has no slope.
             p.gas_start = p.room_start;
             p.gas_end = p.room_end;
         },
         vgf::ERR_CALIBRATION_FIT},
        {"equal CO2 references", [](Doc::GasCalibrationPoints& p) { p.co2_gas = p.co2_room; },
         vgf::ERR_CALIBRATION_FIT},
        {"reference not a number", [](Doc::GasCalibrationPoints& p) { p.o2_gas = std::nan(""); },
         vgf::ERR_CALIBRATION_FIT},
        {"room region missing", [](Doc::GasCalibrationPoints& p) { p.room_start = -1; },
         vgf::ERR_CALIBRATION_INSUFFICIENT_DATA},
        {"gas region empty", [](Doc::GasCalibrationPoints& p) { p.gas_end = p.gas_start; },
         vgf::ERR_CALIBRATION_INSUFFICIENT_DATA},
    };
    // Each change edits the points in place, so every case starts again from this copy and carries
    // one defect only.
    const Doc::GasCalibrationPoints good = m_gas_ui.points;
    // With the sensors on, a range question would be possible; the count of 0 below shows that the
    // points are refused before it.
    SetPlugInSensors(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_gas_ui.points = good;
        c.change(m_gas_ui.points);
        Doc::GasCalibrationOutcome outcome;
        EXPECT_EQ(m_doc->CalibrateGases(MIXING_CHAMBER_SET, nullptr, &outcome), c.result);
        EXPECT_FALSE(outcome.applied);
        EXPECT_EQ(m_gas_ui.questions, 0);
        ExpectBlocksUnchanged();
        // The blocks were just found equal to these copies, so finite copies mean finite blocks.
        for (const std::vector<float>* samples : {&m_before_o2, &m_before_co2})
            for (float v : *samples)
                ASSERT_TRUE(std::isfinite(v));
        EXPECT_NE(O2().GetUnitsText(), "%O2");
        EXPECT_EQ(Module().GetAcquisitionSettings().GetAnalogUnitsSettings()[0].GetSlope(), 1.0);
    }
}

// Each case takes away one thing the calibration needs. Cancelling the dialog is no error and
// returns RESULT_OK.
TEST_F(VgfDocumentGasCalibrationTest, MissingSetChannelDialogOrRecordingChangesNothing)
{
    struct Case
    {
        const char* what;
        int set;
        std::vector<int32_t> channels;
        bool dialog_ok;
        bool with_ui;
        int result;
    } cases[] = {
        {"one channel only", MIXING_CHAMBER_SET, {O2_CHANNEL}, true, true, vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"no display channel", MIXING_CHAMBER_SET, {O2_CHANNEL, 200}, true, true, vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"negative channel number", MIXING_CHAMBER_SET, {-1, CO2_CHANNEL}, true, true,
         vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"set 0", 0, {O2_CHANNEL, CO2_CHANNEL}, true, true, vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"set beyond the list", 14, {O2_CHANNEL, CO2_CHANNEL}, true, true, vgf::ERR_CHANNEL_INFO_UNAVAILABLE},
        {"dialog cancelled", MIXING_CHAMBER_SET, {O2_CHANNEL, CO2_CHANNEL}, false, true, vgf::RESULT_OK},
        {"no calibration dialog", MIXING_CHAMBER_SET, {O2_CHANNEL, CO2_CHANNEL}, true, false, CDataModule::ERR_NOT_AVAILABLE},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetChannels(c.channels);
        m_gas_ui.ok = c.dialog_ok;
        // Without a dialog the result is ERR_NOT_AVAILABLE, the same code a finished calibration
        // gives on this device, so the check of outcome.applied is what shows that nothing
        // happened.
        m_doc->SetGasCalibrationUi(c.with_ui ? &m_gas_ui : nullptr);
        Doc::GasCalibrationOutcome outcome;
        EXPECT_EQ(m_doc->CalibrateGases(c.set, nullptr, &outcome), c.result);
        EXPECT_FALSE(outcome.applied);
        ExpectBlocksUnchanged();
    }

    // While recording the blocks belong to the worker: refused before the dialog.
    SetChannels({O2_CHANNEL, CO2_CHANNEL});
    // The last case left the document without a dialog. It is set again so that a dialog count of
    // 0 can only come from the refusal.
    m_doc->SetGasCalibrationUi(&m_gas_ui);
    m_gas_ui.ok = true;
    m_gas_ui.dialogs = 0;
    StartRecording();
    EXPECT_EQ(m_doc->CalibrateGases(MIXING_CHAMBER_SET, nullptr), vgf::ERR_RECORDING_MUST_STOP);
    EXPECT_EQ(m_gas_ui.dialogs, 0);
    RecordOneSecond();
    ASSERT_EQ(m_doc->Stop(), 0);
    // The first block is still the one recorded in SetUp(), so the earlier copies remain valid for
    // this comparison.
    ExpectBlocksUnchanged();
}

TEST(VgfDocumentGasCalibrationLineTest, TwoPointLineThroughThePresentCalibration)
{
    struct Case
    {
        double present_slope, present_offset;
        double o2_room_reading, o2_gas_reading;
        int result;
        double slope, offset; // expected O2 line (raw -> percent)
    } cases[] = {
        // Raw readings 1 and 2 for 20.93 (drawn through 20.98) and 16 percent.
        {1.0, 0.0, 1.0, 2.0, vgf::RESULT_OK, -4.98, 25.96},
        // The same raw values seen through slope 2, offset 1.
        {2.0, 1.0, 3.0, 5.0, vgf::RESULT_OK, -4.98, 25.96},
        // Equal readings, and a present slope of 0 that hides the raw values.
        {1.0, 0.0, 1.5, 1.5, vgf::ERR_CALIBRATION_FIT, 0, 0},
        {0.0, 1.0, 1.0, 2.0, vgf::ERR_CALIBRATION_FIT, 0, 0},
        {1.0, 0.0, 1.0, HUGE_VAL, vgf::ERR_CALIBRATION_FIT, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.present_slope + c.o2_gas_reading);
        Doc::GasCalibrationPoints points;
        points.o2_room = 20.93;
        points.o2_gas = 16.0;
        // CO2 reads 0 and 5 for references of 0 and 5, so its line is slope 1, offset 0, with
        // nothing added at the room-air end as there is for O2.
        points.co2_room = 0.0;
        points.co2_gas = 5.0;
        CChannelUnitsSettings o2;
        o2.SetSlope(c.present_slope);
        o2.SetOffset(c.present_offset);
        o2.SetUnits("V");
        CChannelUnitsSettings co2;
        // Starts at the value not expected, so the check at the end passes only if the call writes
        // it.
        bool outOfRange = true;
        EXPECT_EQ(Doc::ComputeGasCalibration(points, c.o2_room_reading, c.o2_gas_reading, 0.0, 5.0, o2, co2,
                                             outOfRange),
                  c.result);
        // On a refusal the caller's settings stay as they were passed in, units included.
        if (c.result != vgf::RESULT_OK)
        {
            EXPECT_EQ(o2.GetSlope(), c.present_slope);
            EXPECT_EQ(o2.GetUnits(), "V");
            EXPECT_EQ(co2.GetSlope(), 1.0);
            continue;
        }
        EXPECT_NEAR(o2.GetSlope(), c.slope, 1e-12);
        EXPECT_NEAR(o2.GetOffset(), c.offset, 1e-12);
        EXPECT_NEAR(co2.GetSlope(), 1.0, 1e-12);
        EXPECT_NEAR(co2.GetOffset(), 0.0, 1e-12);
        // O2 changed 1 (or 2) against 4.93 and CO2 5 against 5: both in range.
        EXPECT_FALSE(outOfRange);
    }
}

TEST(VgfDocumentGasCalibrationLineTest, RangeCheckTakesTheRawChangePerPercentAgainst20)
{
    // Raw O2 readings 1 and 2 seen through slope 4: the raw change is 1 per
    // 5 percent (a check value of exactly 20) or per 5.01 percent (19.96);
    // the 0.05 added to the room-air O2 line takes no part in the check.
    const struct
    {
        double o2_gas;
        bool out_of_range;
    } cases[] = {{15.5, false}, {15.49, true}, {25.5, false}, {25.51, true}};
    // If the 0.05 took part, 15.5 would be 5.05 percent from room air and give 19.8, out of range,
    // while 25.51 would be 4.96 percent away and give 20.16, in range. The rising cases also show
    // that the direction of the change does not matter.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.o2_gas);
        Doc::GasCalibrationPoints points;
        points.o2_room = 20.5;
        points.o2_gas = c.o2_gas;
        points.co2_room = 0.0;
        points.co2_gas = 5.0;
        CChannelUnitsSettings o2;
        // Judged by the displayed change of 4 instead of the raw change of 1, the check value
        // would be about 80 and no case would be out of range.
        o2.SetSlope(4.0);
        CChannelUnitsSettings co2;
        bool outOfRange = !c.out_of_range;
        // Being out of range is not a failure: the line is still computed and the flag leaves the
        // decision to the caller.
        ASSERT_EQ(Doc::ComputeGasCalibration(points, 4.0, 8.0, 0.0, 5.0, o2, co2, outOfRange), vgf::RESULT_OK);
        EXPECT_EQ(outOfRange, c.out_of_range);
    }
}

}  // namespace VgfDocumentGasCalibrationTestFile
