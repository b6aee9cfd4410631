#pragma once
// A data module whose recorder is the playback device playing the demonstration file
// at its own rate, every channel on, paced by the test (StepPacing releases frames).
#include "acquisition/AcquisitionModule.h"
#include "acquisition/DemoPlaybackFile.h"
#include "acquisition/PlaybackDevice.h"
#include "datamodule/DataModule.h"

#include <gtest/gtest.h>

// Writes the file to `path` and sets up `module` to play it; null (with a failed
// check) when it cannot.
inline CKymFileDevice* SetUpDemoPlayback(CDataModule& module, const wxString& path, const wxString& folder)
{
    EXPECT_EQ(WriteDemoPlaybackFile(path), 0);
    module.SetWorkingFolder(folder);
    wxString playback;
    CAcquisitionModule& acquisition = module.GetAcquisitionModule();
    EXPECT_EQ(acquisition.CreateDummyDevice({CKymFileDevice::MODEL_CODE}, playback), 0);
    auto* device = dynamic_cast<CKymFileDevice*>(acquisition.GetPrimaryDevice());
    if (device == nullptr || device->LoadPlaybackContainer(path) != 0)
    {
        ADD_FAILURE() << "the playback device does not play " << path;
        return nullptr;
    }
    device->SetManualPacing(true);
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();
    EXPECT_EQ(acquisition.GetDeviceAcquisitionSettings(settings), 0);
    settings.m_speed = DemoPlaybackLayout::SPEED;
    settings.m_acquisition_mode = CDataModule::MODE_CHART;
    for (int c = 0; c < DemoPlaybackLayout::CHANNELS; ++c)
        settings.SetChannelOption(c, 1);
    settings.UpdateChannelMasks(false);
    return device;
}
