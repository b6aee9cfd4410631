#pragma once
// The real frame with its recording window over a document that records from
// the simulated KYM366, the application's event routing attached, and the file
// dialogs answered by the test.
#include "../document/RecordedDocumentFixture.h"
#include "../frame/ScriptedFileUi.h"
#include "ChartTracePicture.h"
#include "app/VellografApp.h"
#include "channels/DisplayChannel.h"
#include "charts/KymChGraph.h"
#include "frame/MainFrame.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "mainwin/ProMainWindow.h"

#include <wx/image.h>
#include <wx/menu.h>
#include <set>

#include <wx/app.h>
#include <wx/utils.h>

#include <functional>

class CFrameDocumentFixture : public CRecordedDocumentFixture
{
protected:
    void MakeFrame(const wxSize& size)
    {
        m_frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, size, wxDEFAULT_FRAME_STYLE,
                                 m_doc.get());
        m_frame->SetFileCommandUi(&m_file_ui);
        m_router.SetFrame(m_frame);
        m_router.SetDocument(m_doc.get());
        m_router.Attach(*wxTheApp);
        m_frame->Show();
    }
    // The frame at the size the recording-window tests use; its recording window.
    CProMainWindow* MakeRecordingWindowFrame()
    {
        wxInitAllImageHandlers();
        MakeFrame(wxSize(1000, 700));
        return m_frame->GetProMainWindow();
    }
    void TearDown() override
    {
        if (m_doc)
            m_doc->Stop();
        Pump([] { return false; }, 20);
        if (m_frame)
        {
            m_router.Detach(*wxTheApp);
            m_frame->Destroy();
            wxTheApp->ProcessIdle();
        }
        CRecordedDocumentFixture::TearDown();
    }

    // Runs the GUI loop's work (posted events, then idle handlers such as the
    // window's redraw) until the condition holds; bounded by default at about
    // a minute, which a heavily loaded machine needs now and then.
    static bool Pump(const std::function<bool()>& condition, int rounds = 6000)
    {
        for (int i = 0; i < rounds; ++i)
        {
            wxTheApp->Yield(true);
            wxTheApp->ProcessPendingEvents();
            wxTheApp->ProcessIdle();
            if (condition())
                return true;
            wxMilliSleep(10);
        }
        return condition();
    }

    // What the charts show of the channel (ChartTracePicture.h).
    STraceRows TraceRowsOfChannel(int channel_index) { return ::TraceRowsOfChannel(*m_frame, *m_doc, channel_index); }

    // The frame's command, as its menu item sends it.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
    }
    // Whether the menu bar's item shows its check mark (after the frame's UI update).
    bool MenuChecked(int id)
    {
        m_frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        wxMenuItem* item = m_frame->GetMenuBar()->FindItem(id);
        return item && item->IsChecked();
    }

    // The chart slot of the current view that shows the channel; -1 when none does.
    int SlotOf(int channel)
    {
        const auto& list = m_doc->GetCurrentView().m_chart_channels;
        for (size_t slot = 0; slot < list.size(); ++slot)
            if (list[slot].m_display_channel && list[slot].m_display_channel->GetMappedIndex() == channel)
                return static_cast<int>(slot);
        return -1;
    }

    // A view of its own with a chart for every display channel (the default
    // view is rebuilt from the channels in use whenever the settings change).
    void ShowEveryChannel()
    {
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);
        // As the document's channel commands do: the default view (and so the
        // new view copied from it) lists the recorded channels as meters.
        m_doc->OnAcquisitionSettingsChanged();
        ASSERT_EQ(m_doc->CreateNewView(), 0);
        auto& charts = m_doc->GetCurrentView().m_chart_channels;
        charts.clear();
        for (CDisplayChannel* channel : Module().GetDisplayChannelList())
            charts.emplace_back(channel->GetMappedIndex());
        m_doc->ResolveViewChannels();
        m_frame->OnFileChanged();
    }

    CScriptedFileUi m_file_ui;
    CAppEventRouter m_router;
    CMainFrame* m_frame = nullptr;
};
