#pragma once
// The scripted frame over a document of four counting sweeps (see
// SweepDocumentFixture.h), with the main window's sweep grid filled.
#include "SweepDocumentFixture.h"

class CFourSweepsFrameFixture : public CSweepDocumentFixture
{
protected:
    void SetUp() override
    {
        CSweepDocumentFixture::SetUp();
        AddCountingSweeps(4);
        m_window = m_frame->GetProMainWindow();
        ASSERT_NE(m_window, nullptr);
        m_window->UpdateSweepGrid();
    }

    CProMainWindow* m_window = nullptr;
};
