#pragma once
// A document recorded from a simulated KYM366 and a borderless frame that hosts
// the window under test, with plain chart colours (a fresh document holds none).
#include "../document/RecordedDocumentFixture.h"

#include "charts/KymBaseChart.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <functional>

class CXYDocumentFixture : public CRecordedDocumentFixture
{
protected:
    void SetUp() override
    {
        CRecordedDocumentFixture::SetUp();
        CDisplaySettings& settings = CkymBaseChart::SharedSettings();
        settings.m_graph_background = *wxWHITE;
        settings.m_grid_colour = wxColour(220, 220, 220);
        settings.m_graph_line_width = 2;
    }
    void TearDown() override
    {
        // Gone before the document, which its windows point into.
        delete m_frame;
        m_frame = nullptr;
        CRecordedDocumentFixture::TearDown();
        CkymBaseChart::ResetSharedState();
    }
    // The frame at the given place, the window filling it, shown.
    void ShowInFrame(const wxPoint& at, const wxSize& size, const std::function<wxWindow*(wxFrame*)>& make)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "xy", at, size, wxBORDER_NONE | wxFRAME_NO_TASKBAR);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(make(m_frame), 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        m_frame->Layout();
    }

    wxFrame* m_frame = nullptr;
};
