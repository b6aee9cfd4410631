#pragma once
// A main frame on a real document in a temporary working folder, its file dialogs
// answered by the test's script and what it logs kept instead of shown.
#include "frame/MainFrame.h"

#include "ScriptedFileUi.h"
#include "Vellograf/document/TempDocumentFixture.h"
#include "support/CapturingLog.h"

#include <wx/app.h>

class CScriptedFrameFixture : public CTempDocumentFixture
{
protected:
    void SetUp() override
    {
        CTempDocumentFixture::SetUp();
        m_old_log = wxLog::SetActiveTarget(&m_log);
        MakeFrame();
    }
    void TearDown() override
    {
        if (m_frame && !wxTheApp->IsScheduledForDestruction(m_frame))
            m_frame->Destroy();
        wxTheApp->ProcessIdle();
        m_frame = nullptr;
        wxLog::SetActiveTarget(m_old_log);
        CTempDocumentFixture::TearDown();
    }
    void MakeFrame()
    {
        m_frame = new CMainFrame(nullptr, ID_MAIN_FRAME, PRODUCT_NAME, wxDefaultPosition, wxSize(800, 600),
                                 wxDEFAULT_FRAME_STYLE, m_doc.get());
        m_frame->SetFileCommandUi(&m_ui_script);
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(m_frame);
        m_frame->ProcessWindowEvent(event);
    }

    CCapturingLog m_log;
    wxLog* m_old_log = nullptr;
    CScriptedFileUi m_ui_script;
    CMainFrame* m_frame = nullptr;
};
