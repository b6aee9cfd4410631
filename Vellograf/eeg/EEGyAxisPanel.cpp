/*
 * Keeps the row labels in a cached bitmap and copies it to the screen at each paint. UpdateLabels
 * rebuilds it: it takes the client size, fits the font to a row and lets DrawLabels fill the
 * bitmap. It runs on size events, and from OnPaint when the stored size differs from the client
 * size.
 */
#include "eeg/EEGyAxisPanel.h"

#include "eeg/MontageChannelData.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <cmath>

wxIMPLEMENT_DYNAMIC_CLASS(CEEGyAxisPanel, wxPanel);

wxBEGIN_EVENT_TABLE(CEEGyAxisPanel, wxPanel)
    EVT_PAINT(CEEGyAxisPanel::OnPaint)
    EVT_SIZE(CEEGyAxisPanel::OnSize)
wxEND_EVENT_TABLE()

int FitFontToText(wxWindow* window, const wxString& text, int maxWidth, int maxHeight, wxSize& extent)
{
    if (text.empty())
        return -1;
    // A size no screen needs: the search ends here even for a huge strip.
    constexpr int LARGEST_TRIED = 400;
    wxFont font = window->GetFont();
    // The DC only measures text, so one pixel is enough.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    int fitted = 0;
    for (int size = 1; size <= LARGEST_TRIED; ++size)
    {
        font.SetPointSize(size);
        dc.SetFont(font);
        wxCoord w = 0, h = 0, descent = 0;
        dc.GetTextExtent(text, &w, &h, &descent);
        // Stops at the first size that fails: if 9 points fit and 10 are too wide, the result is
        // 9. If even 1 point fails, extent stays untouched.
        if (w > maxWidth || h + descent > maxHeight)
            break;
        fitted = size;
        extent = wxSize(w, h);
    }
    if (fitted > 0)
    {
        // The loop may have left the font at the size that failed.
        font.SetPointSize(fitted);
        window->SetFont(font);
    }
    return fitted;
}

CEEGyAxisPanel::CEEGyAxisPanel() = default;

CEEGyAxisPanel::CEEGyAxisPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : m_w(size.x), m_h(size.y)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxPanel::Create(parent, id, pos, size, style, wxT("panel"));
}

CEEGyAxisPanel::~CEEGyAxisPanel() = default;

void CEEGyAxisPanel::SetMontageChannels(const std::vector<CMontageChannelData>& channels)
{
    if (&channels != &m_channels)
        m_channels = channels;
    // No client height is -1, so the next OnPaint rebuilds the labels even at an unchanged size.
    // Until then the getters still describe the montage before.
    m_h = -1;
    Refresh(true);
}

void CEEGyAxisPanel::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PrepareDC(dc);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxSize size = GetClientSize();
    if (size.x != m_w || size.y != m_h)
        UpdateLabels();
    if (m_image.IsOk())
        dc.DrawBitmap(m_image, 0, 0);
}

void CEEGyAxisPanel::OnSize(wxSizeEvent& event)
{
    UpdateLabels();
    event.Skip();
}

void CEEGyAxisPanel::UpdateLabels()
{
    const wxSize size = GetClientSize();
    m_w = size.x;
    m_h = size.y;
    m_count = static_cast<int>(m_channels.size());
    // An empty montage shows an empty strip, not the labels of the one before.
    if (m_count < 1)
    {
        m_row_height = 0;
        m_image = wxBitmap();
        Refresh(true);
        return;
    }
    m_row_height = m_h / m_count;
    wxSize extent;
    // With more rows than pixels the row height is 0, no size fits and the font stays as it was.
    FitFontToText(this, wxT("FP1 - FP2"), m_w, m_row_height, extent);
    if (m_w <= 0 || m_h <= 0)
    {
        m_image = wxBitmap();
        return;
    }
    if (!m_image.IsOk() || m_image.GetWidth() != m_w || m_image.GetHeight() != m_h)
        m_image = wxBitmap(m_w, m_h);
    {
        // The inner block ends the DC's life, which deselects the bitmap before OnPaint draws it.
        wxMemoryDC dc(m_image);
        DrawLabels(dc);
    }
    // When called from OnPaint this asks for one more paint, but the stored size now matches, so
    // that paint does not rebuild again.
    Refresh(true);
}

void CEEGyAxisPanel::DrawLabels(wxDC& dc)
{
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    dc.SetFont(GetFont());
    dc.SetTextForeground(GetForegroundColour());
    // The fractional step keeps rounding from adding up: 30 rows in 200 pixels have a whole row
    // height of 6, yet the last row starts at 193, not at 29 * 6 = 174.
    const float step = static_cast<float>(m_h) / static_cast<float>(m_count);
    for (int i = 0; i < m_count; ++i)
    {
        const CMontageChannelData& trace = m_channels[static_cast<size_t>(i)];
        const wxString label = trace.m_active_electrode + wxT("-") + trace.m_reference_electrode;
        wxCoord tw = 0, th = 0;
        dc.GetTextExtent(label, &tw, &th);
        const int y = static_cast<int>(std::floor(static_cast<float>(i) * step)) + (m_row_height - th) / 2;
        dc.DrawText(label, 0, y);
    }
}
