#pragma once
// The running frame on a document of counting sweeps: block b's channel 0 holds
// 1000 b + i at sample i, 10 s at 100 Hz each, recorded in a scope mode so that
// every block is a sweep of the main window's sweep grid.
#include "ScriptedFrameFixture.h"

#include <wx/app.h>
#include <wx/utils.h>

#include <functional>

#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "mainwin/ProMainWindow.h"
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
    // A chart recording of two blocks of `points` samples at `rate` (block b's
    // channel 0 holds 1000 b + i at sample i), begun at 9:00:00 and 9:00:10;
    // `adjust` changes the settings before they are applied.
    void RecordTwoChartBlocks(double rate, int points,
                              const std::function<void(CAcquisitionSettings&)>& adjust = {})
    {
        for (int b = 0; b < 2; ++b)
        {
            CAcquisitionSettings& block = AppendCountingBlock(Module(), m_dir, b, points).GetAcquisitionSettings();
            block.SetSpeed(rate);
            // One block after the other, as recorded.
            block.SetStartTime(wxDateTime(1, wxDateTime::Mar, 2024, 9, 0, 10 * b, 0));
        }
        CAcquisitionSettings settings = Module().GetAcquisitionSettings();
        if (adjust)
            adjust(settings);
        recording_oracle::SelectThreeChannels(settings, rate);
        settings.m_acquisition_mode = 0;
        m_doc->SetAcquisitionSettings(settings, false, true);
        Module().UpdateBlockList();
        m_frame->OnFileChanged();
    }
    // The frame shown with `seconds` of the recording on show from its start.
    void ShowFromStart(double seconds)
    {
        m_frame->Show();
        m_doc->SetDisplayStartTime(0.0);
        ASSERT_EQ(m_doc->SetDisplayTime(seconds), 0);
        m_frame->GetProMainWindow()->Redraw(true);
    }
    // The toolkit delivers the frame's new size later, and the docking manager
    // then sizes the main window: asks again (up to a minute) until `done`.
    void ResizeFrameAndWait(const wxSize& size, const std::function<bool()>& done)
    {
        m_frame->SetSize(size);
        for (int i = 0; i < 600 && !done(); ++i)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(100);
            m_frame->SendSizeEvent();
        }
        for (int i = 0; i < 10; ++i)
            wxTheApp->Yield(true);
    }
    // The current view charts analog channel 0, which the blocks hold.
    void ChartChannelZero()
    {
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.assign(1, Dspl_Channel_info(0));
        for (CDisplayChannel& display : Module().GetDisplayChannels())
            if (display.GetNumber() == 0)
                charts[0].m_display_channel = &display;
        m_frame->GetProMainWindow()->GetChartPanel()->ChangeView();
    }
};
