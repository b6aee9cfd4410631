#pragma once
// A scripted main frame whose program events reach it through the application's
// router, as in the running program; without a journal the frame keeps the
// result lines it is given, where the test reads them.
#include "ScriptedFrameFixture.h"
#include "app/VellografApp.h"

#include <wx/app.h>

class CRoutedFrameFixture : public CScriptedFrameFixture
{
protected:
    void SetUp() override
    {
        CScriptedFrameFixture::SetUp();
        m_frame->SetJournal(nullptr);
        m_router.SetFrame(m_frame);
        m_router.Attach(*wxTheApp);
    }
    void TearDown() override
    {
        m_router.Detach(*wxTheApp);
        CScriptedFrameFixture::TearDown();
    }

    CAppEventRouter m_router;
};
