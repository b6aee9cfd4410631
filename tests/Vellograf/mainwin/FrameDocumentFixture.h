#pragma once
// The real frame with its recording window over a document that records from
// the simulated KYM366, the application's event routing attached, and the file
// dialogs answered by the test.
#include "../document/RecordedDocumentFixture.h"
#include "../frame/ScriptedFileUi.h"
#include "app/VellografApp.h"
#include "frame/MainFrame.h"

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

    CScriptedFileUi m_file_ui;
    CAppEventRouter m_router;
    CMainFrame* m_frame = nullptr;
};
