#pragma once
// What the analysis-window tests share: a view of its own that charts every analog
// channel of the recording (the default view is rebuilt from the recorder's
// channels whenever the settings change), and the event loop's idle time.
#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"
#include "shared/MainWinChView.h"

#include <wx/app.h>

// The number of channels the view charts, or -1 when no view could be made.
inline int ChartEveryAnalogChannel(CVgfDocument& doc, CMainFrame& frame)
{
    if (doc.CreateNewView() != 0)
        return -1;
    auto& charts = doc.GetCurrentView().m_chart_channels;
    charts.clear();
    for (CDisplayChannel* channel : doc.GetDataModule().GetDisplayChannelList())
        if (channel->GetKind() == DISPLAY_KIND_ANALOG)
            charts.emplace_back(channel->GetMappedIndex());
    doc.ResolveViewChannels();
    frame.OnFileChanged();
    return static_cast<int>(doc.GetCurrentView().m_chart_channels.size());
}

inline void RunIdle(int passes = 5)
{
    for (int i = 0; i < passes; ++i)
    {
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
    }
}
