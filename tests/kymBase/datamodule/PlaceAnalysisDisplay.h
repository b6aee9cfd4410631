#pragma once
// Gives a module whose blocks are in place display channels (three at `rate`) and fills
// the display from `displayStart` seconds; the module's settings become `after`.
#include "datamodule/DataModule.h"

#include "RecordingOracle.h"

#include <gtest/gtest.h>

inline void PlaceAnalysisDisplay(CDataModule& module, double rate, double displayStart, const CAcquisitionSettings& after)
{
    CAcquisitionSettings shown;
    recording_oracle::SelectThreeChannels(shown, rate);
    module.GetAcquisitionSettings() = shown;
    module.OnAcquisitionSettingsChanged(false);
    double start = displayStart;
    double span = 0.1;
    EXPECT_EQ(module.FillDisplayChannels(start, span), 0);
    EXPECT_NEAR(module.GetDisplayStart(), displayStart, 1e-9);
    module.GetAcquisitionSettings() = after;
}
