// Setters of the data module: calibration over the cursors' block, cursor
// times, the live window while acquiring, colours, remembered paths. Expected
// values are worked out by hand in the comments.
#include "channels/DisplayState.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "CountingBlocks.h"
#include "RecordingOracle.h"
#include "platform/SimulatedFtdi.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/utils.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace DataModuleSettersTestFile
{

namespace
{
// Blocks of 10 s at 100 Hz, one analog channel; block b holds 1000 b + i at sample i.
struct SetterBlocks
{
    CTempDir dir;
    CDataModule module;

    explicit SetterBlocks(int count)
    {
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        AppendCountingBlocks(module, dir, count);
        CAcquisitionSettings& s = module.GetAcquisitionSettings();
        s.SetSpeed(100.0);
        s.m_ain_settings.assign(1, CChannelUnitsSettings());
        module.OnAcquisitionSettingsChanged(false);   // display rate 100 samples/s, display start 0
    }
    COnlineBlock& Block(int b) { return *std::next(module.GetBlockList().begin(), b); }
    float Sample(int b, int i) { return Block(b).FindDataChannel(0)->GetSample(i); }
};
} // namespace

TEST(DataModuleSettersTest, BaselineUsesTheCursorsOffsetsInEveryBlock)
{
    wxLogNull quiet;
    // Cursors 100 and 40 in either order: 0.4 s to 1.0 s of the first block,
    // samples 40..99 whose mean is (40 + 99) / 2 = 69.5 in block 0 and
    // 1069.5 in block 1. A baseline of 0 moves sample 40 to 40 - 69.5 = -29.5
    // in block 0 and sample 99 to 1099 - 1069.5 = 29.5 in block 1.
    for (auto [c1, c2] : {std::pair{100, 40}, std::pair{40, 100}})
    {
        SetterBlocks f(2);
        ASSERT_EQ(f.module.GetCurrentMaxSpeed(), 100.0f);
        EXPECT_EQ(f.module.SetBaselineForAllSweeps(0, c1, c2, 0.0, 0), 0);
        EXPECT_NEAR(f.Sample(0, 40), -29.5, 1e-3);
        EXPECT_NEAR(f.Sample(1, 99), 29.5, 1e-3);
    }
}

TEST(DataModuleSettersTest, BaselineRefusals)
{
    wxLogNull quiet;
    struct Case
    {
        int index, c1, c2, result;
    };
    // 950 and 1050: 9.5 s in block 0 and 0.5 s in block 1; 5000: beyond the 20 s recorded.
    for (const Case& c : {Case{0, 950, 1050, 77}, Case{0, 10, 5000, 77}, Case{-1, 10, 20, 22}, Case{0, -1, 20, 39}})
    {
        SetterBlocks f(2);
        EXPECT_EQ(f.module.SetBaselineForAllSweeps(c.index, c.c1, c.c2, 0.0, 0), c.result) << c.c1 << " " << c.c2;
        EXPECT_EQ(f.Sample(0, 40), 40.0f);
        EXPECT_EQ(f.Sample(1, 40), 1040.0f);
    }
}

TEST(DataModuleSettersTest, CalibrationReachesTheCursorsBlockAndTheNextBlocksOnlyWhenAsked)
{
    wxLogNull quiet;
    CChannelUnitsSettings units;
    units.SetSlope(2.0);
    units.SetOffset(5.0);
    struct Case
    {
        bool all, next;
        std::array<bool, 3> changed;
    };
    for (const Case& c : {Case{false, false, {false, false, true}}, Case{false, true, {false, false, true}},
                          Case{true, false, {true, true, true}}})
    {
        SetterBlocks f(3);
        // 2050 and 2100: 20.5 s and 21 s, both in the third block.
        EXPECT_EQ(f.module.SetCalibrationFunction(units, 0, 0, 2050, 2100, c.all, c.next), 0);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(f.Block(b).GetAcquisitionSettings().m_ain_settings[0].GetSlope() == 2.0, c.changed[b]) << b;
        EXPECT_EQ(f.module.GetAcquisitionSettings().m_ain_settings[0].GetSlope() == 2.0, c.next);
    }
    SetterBlocks f(1);
    EXPECT_EQ(f.module.SetCalibrationFunction(units, 0, -1, 0, 0, true, true), 22);
    EXPECT_EQ(f.module.SetCalibrationFunction(units, 0, 0, -1, 10, false, true), 39);
    EXPECT_EQ(f.module.SetCalibrationFunction(units, 0, 5, 0, 10, true, true), 22);
}

TEST(DataModuleSettersTest, CursorTimesBecomeTruncatedDisplayPositions)
{
    wxLogNull quiet;
    ResetDisplayState();
    SetterBlocks f(1);
    DisplayState().m_num_data_points = 1000;   // the cursors stay inside a 1000-point display
    // 1.25 s and 2.5 s at 100 samples/s from display start 0: 125 and 250;
    // 0.019 s is 1.9 samples, truncated to 1.
    EXPECT_EQ(f.module.SetCursorTimes(1.25, 2.5), 0);
    int32_t a = -1, b = -1;
    DisplayState().GetCursorIndexRange(&a, &b);
    EXPECT_EQ(a, 125);
    EXPECT_EQ(b, 250);
    f.module.SetCursorTimes(0.019, 2.5);
    DisplayState().GetCursorIndexRange(&a, &b);
    EXPECT_EQ(a, 1);
}

TEST(DataModuleSettersTest, StockStimulusColours)
{
    CDataModule module;
    const struct
    {
        int index;
        unsigned char r, g, b;
    } table[] = {{0, 0, 0, 0},       {1, 0, 0, 255},     {2, 0, 255, 255}, {3, 0, 255, 0},
                 {4, 255, 255, 0},   {5, 192, 192, 192}, {6, 255, 0, 0},   {7, 255, 255, 255}};
    for (const auto& row : table)
    {
        EXPECT_TRUE(module.SetStimulusColour(row.index));
        EXPECT_EQ(module.GetStimulusColour(), wxColour(row.r, row.g, row.b)) << row.index;
    }
    EXPECT_FALSE(module.SetStimulusColour(8));
    EXPECT_EQ(module.GetStimulusColour(), wxColour(255, 255, 255));
    // Without a recorder there is no device to light.
    EXPECT_EQ(module.ApplyColourToDevice(), 7);
}

TEST(DataModuleSettersTest, SettingsFilePathKeepsTheDocumentsOwnCopyOut)
{
    CDataModule module;
    module.SetWorkingFolder(wxS("/home/u/.local/share/Vellograf"));
    module.GetAcquisitionSettings().m_settings_name = wxS("old.kymset");
    module.SetLastSettingPath(wxS("/old"));
    module.SetSettingsFilePath(wxS("/home/u/.local/share/Vellograf/cur_set.kymset"));
    EXPECT_EQ(module.GetAcquisitionSettings().m_settings_name, wxS("old.kymset"));
    EXPECT_EQ(module.GetLastSettingPath(), wxS("/old"));
    module.SetSettingsFilePath(wxS("/data/lab/rat.kymset"));
    EXPECT_EQ(module.GetAcquisitionSettings().m_settings_name, wxS("/data/lab/rat.kymset"));
    EXPECT_EQ(module.GetLastSettingPath(), wxS("/data/lab"));
}

TEST(DataModuleSettersTest, SavedScopeSpanKeepsTheWindowsMiddleWhileAcquiring)
{
    wxLogNull quiet;
    CTempDir dir;
    CDataModule module;
    module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    module.GetAcquisitionSettings().SetSpeed(1000.0);
    module.SetOnlineBufferLength(20000);
    module.GetSavedDisplayTimes() = {2.0, 60.0};
    std::atomic<bool> release{false};
    module.SetStepOverrideForTesting([&](CDataModule&) {
        wxMilliSleep(5);
        return release.load() ? 49 : -3;
    });
    ASSERT_EQ(module.RunWorkerForTesting(RECORD_ACQUIRING | RECORD_TO_FILE), 0);
    ASSERT_TRUE(module.IsAcquiring());
    // Window 10 s to 14 s, saved span 2 s: 12 - 1 = 11 s to 13 s.
    int block = 0;
    double start = 10.0, span = 4.0;
    float rate = 0.0f;
    EXPECT_EQ(module.ApplySavedScopeDisplayTime(0, block, start, span, rate), 0);
    EXPECT_DOUBLE_EQ(start, 11.0);
    EXPECT_DOUBLE_EQ(span, 2.0);
    EXPECT_EQ(rate, 1000.0f);
    // 60 s at 1000 samples/s is more than the 20000-sample online buffer: 20 s.
    start = 0.0;
    EXPECT_EQ(module.ApplySavedScopeDisplayTime(1, block, start, span, rate), 0);
    EXPECT_DOUBLE_EQ(span, 20.0);
    EXPECT_DOUBLE_EQ(module.GetDisplayPoints(), 20000.0);
    // An index outside the list changes nothing.
    start = 3.0;
    EXPECT_EQ(module.ApplySavedScopeDisplayTime(2, block, start, span, rate), 0);
    EXPECT_DOUBLE_EQ(start, 3.0);
    EXPECT_DOUBLE_EQ(span, 20.0);
    // Setters that change what the worker reads refuse while it runs.
    EXPECT_EQ(module.SetAcquisitionSettings(CAcquisitionSettings(), false), 49);
    EXPECT_EQ(module.SetOnlineCalcData(CKymOnlineCalcData(), 1), 49);
    release = true;
    module.Stop(false);
}

TEST(DataModuleSettersTest, InputModeOfAnAnalogChannel)
{
    wxLogNull quiet;
    CDataModule module;
    CAcquisitionSettings& s = module.GetAcquisitionSettings();
    s.m_ain_settings.assign(2, CChannelUnitsSettings());
    s.m_ain_settings[1].SetModes({CChannelMode(), CChannelMode()}, false);
    struct Case
    {
        int channel, mode, result, index;
    };
    // Channel 1 has two modes (0 and 1); channel 2 does not exist. A refused
    // change keeps the mode of before.
    for (const Case& c : {Case{1, 1, 0, 1}, Case{1, 2, 43, 1}, Case{2, 0, 43, 1}, Case{-1, 0, 43, 1},
                          Case{1, -2, 43, 1}, Case{1, 0, 0, 0}})
    {
        EXPECT_EQ(module.SetInputMode(c.channel, c.mode), c.result) << c.channel << " " << c.mode;
        EXPECT_EQ(s.m_ain_settings[1].GetModeIndex(), c.index) << c.channel << " " << c.mode;
    }
}

TEST(DataModuleSettersTest, TimeAxisOriginIsTodayPlusTheMilliseconds)
{
    // 1 h 2 min 3.456 s after midnight.
    CDataModule::SetTimeAxisOrigin(3723456);
    const wxDateTime& t = CDataModule::GetTimeAxisOrigin();
    const wxDateTime today = wxDateTime::Today();
    EXPECT_EQ(t.GetDay(), today.GetDay());
    EXPECT_EQ(t.GetHour(), 1);
    EXPECT_EQ(t.GetMinute(), 2);
    EXPECT_EQ(t.GetSecond(), 3);
    EXPECT_EQ(t.GetMillisecond(), 456);
}

TEST(DataModuleSettersTest, ThemeExportedAndImportedBack)
{
    wxLogNull quiet;
    CTempDir dir;
    CDataModule module;
    const wxString path = wxString::FromUTF8((dir.Path() / "dark.theme").string());
    module.GetDisplaySettings().m_grid_x_divisions = 5;
    module.GetDisplaySettings().m_graph_background = wxColour(10, 20, 30);
    ASSERT_EQ(module.ExportTheme(path), 0);
    module.GetDisplaySettings().m_grid_x_divisions = 9;
    module.GetDisplaySettings().m_graph_background = wxColour(1, 2, 3);
    // A missing file changes nothing.
    module.ImportTheme(wxString::FromUTF8((dir.Path() / "none.theme").string()));
    EXPECT_EQ(module.GetDisplaySettings().m_grid_x_divisions, 9);
    module.ImportTheme(path);
    EXPECT_EQ(module.GetDisplaySettings().m_grid_x_divisions, 5);
    EXPECT_EQ(module.GetDisplaySettings().m_graph_background, wxColour(10, 20, 30));
    // A folder that does not exist: nothing is written, and the result says so.
    EXPECT_NE(module.ExportTheme(wxString::FromUTF8((dir.Path() / "no" / "x.theme").string())), 0);
}

TEST(DataModuleSettersTest, DisplaySpanShowsOneWholeBlock)
{
    wxLogNull quiet;
    CTempDir dir;
    CDataModule module;
    module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
    // Blocks of 10 s, 5 s and 10 s at 100 samples/s.
    AppendCountingBlock(module, dir, 0, 1000);
    AppendCountingBlock(module, dir, 1, 500);
    AppendCountingBlock(module, dir, 2, 1000);
    recording_oracle::SelectThreeChannels(module.GetAcquisitionSettings(), 100.0);
    module.OnAcquisitionSettingsChanged(false);
    module.UpdateBlockList();
    struct Case
    {
        int block;
        double start, span;
        bool modified;   // the span differs from the one shown before
    };
    // The span before the first case is the default 10 s.
    for (const Case& c : {Case{1, 10.0, 5.0, true}, Case{2, 15.0, 10.0, true}, Case{0, 0.0, 10.0, false}})
    {
        module.ClearModifiedFlags(~0);
        int block = c.block;
        double start = 3.0, span = 3.0;
        float rate = 0.0f;
        EXPECT_EQ(module.SetDisplaySpan(block, start, span, rate), 0);
        EXPECT_DOUBLE_EQ(start, c.start) << c.block;
        EXPECT_DOUBLE_EQ(span, c.span) << c.block;
        EXPECT_EQ(rate, 100.0f);
        EXPECT_DOUBLE_EQ(module.GetDisplayTime(), c.span);
        EXPECT_EQ((module.GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT) != 0, c.modified) << c.block;
    }
}

TEST(DataModuleSettersTest, DeviceSetupAndHardwareSetupWithoutARecorder)
{
    wxLogNull quiet;
    CDataModule module;
    wxArrayString names;
    names.Add(wxS("KYM366:none"));
    // No recorder of that name was found: 7, as the acquisition module answers.
    EXPECT_EQ(module.SetupDevice(names), 7);
    EXPECT_EQ(module.SetHardwareSetup(5), 0);
    EXPECT_EQ(module.GetHardwareSetupValue(), 5);
    // No FTDI library here: no digital-output unit is found.
    EXPECT_EQ(module.SetDigitalOutputs(1, 0), 7);
}

TEST(DataModuleSettersTest, WhileAcquiringCalibrationWaitsForTheNextBlockAndBaselineDoesNothing)
{
    wxLogNull quiet;
    SetterBlocks f(2);
    std::atomic<bool> release{false};
    f.module.SetStepOverrideForTesting([&](CDataModule&) {
        wxMilliSleep(5);
        return release.load() ? 49 : -3;
    });
    ASSERT_EQ(f.module.RunWorkerForTesting(RECORD_ACQUIRING | RECORD_TO_FILE), 0);
    ASSERT_TRUE(f.module.IsAcquiring());
    CChannelUnitsSettings units;
    units.SetSlope(3.0);
    // nextBlock false: the settings still take the units; no recorded block changes.
    EXPECT_EQ(f.module.SetCalibrationFunction(units, 0, 0, 10, 20, true, false), 0);
    EXPECT_EQ(f.module.GetAcquisitionSettings().m_ain_settings[0].GetSlope(), 3.0);
    for (int b = 0; b < 2; ++b)
        EXPECT_NE(f.Block(b).GetAcquisitionSettings().m_ain_settings[0].GetSlope(), 3.0);
    EXPECT_EQ(f.module.SetBaselineForAllSweeps(0, 40, 100, 0.0, 0), 0);
    EXPECT_EQ(f.Sample(0, 40), 40.0f);
    release = true;
    f.module.Stop(false);
}

}  // namespace DataModuleSettersTestFile

namespace DataModuleSettersDigitalOutputFile
{
// The macros' digital-output steps reach the simulated FTDI units that the
// variable names, through the data module's one unit object.
TEST(DataModuleSettersTest, DigitalOutputsReachTheSimulatedUnits)
{
    wxLogNull quiet;
    CScopedEnv units(SIMULATED_FTDI_VARIABLE, "wt1:serial=QVWT100002;wt1:serial=QVWT100001");
    CDataModule module;
    CSimulatedFtdi* ftdi = CSimulatedFtdi::FromEnvironment();
    ASSERT_NE(ftdi, nullptr);
    EXPECT_EQ(module.SetUnitDigitalOutputs(0x0381, 0x0001), 0);
    EXPECT_EQ(ftdi->Units()[1].pins, 0x80); // unit 1: bits 0-7
    EXPECT_EQ(ftdi->Units()[0].pins, 0x03); // unit 2: bits 8-15
    ftdi->Units()[0].attached = false;
    ftdi->Units()[1].attached = false;
    EXPECT_EQ(module.SetUnitDigitalOutputs(0x1, 0), 17);
    EXPECT_EQ(module.SetUnitDigitalOutputs(0x1, 0), 7);
}
} // namespace DataModuleSettersDigitalOutputFile
