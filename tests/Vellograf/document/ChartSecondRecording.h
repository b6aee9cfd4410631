#pragma once
// One second recorded in chart mode from a plugged simulated KYM366 on a stepped
// clock: the three channels of recording_oracle at 1000 samples/s, stopped, one
// block in the document's data module.
#include "datamodule/DataModule.h"
#include "kymBase/datamodule/RecordingOracle.h"
#include "platform/usb/SimulatedUsbRecorder.h"

#include <gtest/gtest.h>

inline void RecordOneChartSecond(CDataModule& module, CSimulatedUsbRecorder& recorder)
{
    using namespace recording_oracle;
    ASSERT_EQ(module.FindDevices(0), 0);
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();
    settings.m_acquisition_mode = CDataModule::MODE_CHART;
    SelectThreeChannels(settings, 1000.0);
    double width = 10.0;
    ASSERT_EQ(module.Start(RECORD_TO_FILE, width, false, wxString()), 0);
    recorder.AdvanceClock(1000 * 1000);
    ASSERT_TRUE(WaitFor([&] { return module.GetRecordedPointCount() >= 1000; }));
    ASSERT_EQ(module.Stop(), 0);
    ASSERT_EQ(module.GetBlockList().size(), 1u);
}
