#pragma once
// The strip at the left of the EEG chart that names its rows: for each trace of
// the current montage "active-reference", vertically centred in the trace's row
// (the strip's height divided into equal rows, top to bottom in list order). The
// labels take the largest font at which "FP1 - FP2" fits the strip's width and a
// row; they are drawn into an image once per size or montage change.
#include <wx/bitmap.h>
#include <wx/panel.h>

#include <vector>

class CMontageChannelData;

// Tries the window's font at 1, 2, 3 ... points: a size fits when the text's width
// is at most maxWidth and its height plus descent at most maxHeight. Gives the
// window its font at the largest size that fits and returns how many sizes fit
// (0: the font is unchanged); extent receives the text's size at that font.
// -1 for an empty text.
int FitFontToText(wxWindow* window, const wxString& text, int maxWidth, int maxHeight, wxSize& extent);

class CEEGyAxisPanel : public wxPanel
{
public:
    CEEGyAxisPanel();
    CEEGyAxisPanel(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(55, -1), long style = wxTAB_TRAVERSAL);
    ~CEEGyAxisPanel() override;

    // The panel keeps its own copy; the labels are laid out again at the next
    // paint. The owner calls it with the chart's SetMontage.
    void SetMontageChannels(const std::vector<CMontageChannelData>& channels);

    // Lays the labels out for the current client size and draws them into the
    // label image (the size and paint handlers call it).
    void UpdateLabels();
    const wxBitmap& GetLabelImage() const { return m_image; }
    int GetRowHeight() const { return m_row_height; }
    int GetLabelCount() const { return m_count; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void DrawLabels(wxDC& dc);

    int m_w = 100;
    int m_h = 20;
    std::vector<CMontageChannelData> m_channels;
    int m_count = 0;
    int m_row_height = 0;
    wxBitmap m_image;

    wxDECLARE_DYNAMIC_CLASS(CEEGyAxisPanel);
    wxDECLARE_EVENT_TABLE();
};
