#pragma once
// A data module whose recorder is the playback device playing the demonstration file
// at its own rate, every channel on, paced by the test (StepPacing releases frames).
#include "acquisition/AcquisitionModule.h"
#include "acquisition/DemoPlaybackFile.h"
#include "acquisition/PlaybackDevice.h"
#include "datamodule/DataModule.h"
#include "support/TempDir.h"

#include "RecordingOracle.h"

#include <algorithm>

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

// The set-up above in a folder of its own, recording block after block.
struct CDemoPlayback
{
    CTempDir dir;
    CDataModule module;
    CKymFileDevice* device = nullptr;

    CDemoPlayback()
    {
        device = SetUpDemoPlayback(module, wxString::FromUTF8((dir.Path() / "demo.kymply").string()),
                                   wxString::FromUTF8(dir.Str()));
    }
    CAcquisitionSettings& Settings() { return module.GetAcquisitionSettings(); }
    // One block of `seconds` of the file, recorded through the worker: false (with a
    // failed check) when it does not come.
    bool Record(double seconds)
    {
        double width = 10.0;
        if (device == nullptr || module.Start(RECORD_TO_FILE, width, false, wxString()) != 0)
        {
            ADD_FAILURE() << "the recording does not start";
            return false;
        }
        const int frames = static_cast<int>(seconds * DemoPlaybackLayout::SPEED);
        device->StepPacing(static_cast<int>(seconds * 1000 / std::max(1, device->GetTickMs())));
        const bool came = recording_oracle::WaitFor([&] { return module.GetRecordedPointCount() >= frames; });
        EXPECT_TRUE(came) << seconds << " s were not recorded";
        EXPECT_EQ(module.Stop(), 0);
        return came;
    }
};
