#pragma once
// The scripted frame over a document of four sweeps (block b's channel 0 holds
// 1000 b + i at sample i, 10 s at 100 Hz each) in a scope mode, so that the
// main window shows its sweep grid.
#include "ScriptedFrameFixture.h"
#include "mainwin/ProMainWindow.h"

#include "datamodule/DataModule.h"
#include "kymBase/datamodule/CountingBlocks.h"
#include "kymBase/datamodule/RecordingOracle.h"

class CFourSweepsFrameFixture : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        AppendCountingBlocks(Module(), m_dir, 4);
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        recording_oracle::SelectThreeChannels(settings, 100.0);
        settings.m_acquisition_mode = 1; // a scope mode: each block is a sweep
        m_doc->SetAcquisitionSettings(settings, false, true);
        Module().UpdateBlockList();
        m_frame->OnFileChanged();
        m_window = m_frame->GetProMainWindow();
        ASSERT_NE(m_window, nullptr);
        m_window->UpdateSweepGrid();
    }

    CProMainWindow* m_window = nullptr;
};
