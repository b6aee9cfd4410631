#pragma once
// The running frame on a document of counting sweeps: block b's channel 0 holds
// 1000 b + i at sample i, 10 s at 100 Hz each, recorded in a scope mode so that
// every block is a sweep of the main window's sweep grid.
#include "ScriptedFrameFixture.h"
#include "datamodule/DataModule.h"
#include "kymBase/datamodule/CountingBlocks.h"
#include "kymBase/datamodule/RecordingOracle.h"

class CSweepDocumentFixture : public CScriptedFrameFixture
{
protected:
    void AddCountingSweeps(int count)
    {
        AppendCountingBlocks(Module(), m_dir, count);
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        recording_oracle::SelectThreeChannels(settings, 100.0);
        settings.m_acquisition_mode = 1; // a scope mode: each block is a sweep
        m_doc->SetAcquisitionSettings(settings, false, true);
        Module().UpdateBlockList();
        m_frame->OnFileChanged();
    }
};
