#include "EEGTestFixture.h"

#include "eeg/EEGyAxisPanel.h"
#include "eeg/MontageChannelData.h"

#include <wx/dcmemory.h>

namespace EEGyAxisPanelTestFile
{

class EEGyAxisPanelTest : public CEEGTestBase
{
protected:
    CEEGyAxisPanel* MakePanel(int w, int h)
    {
        auto* panel = new CEEGyAxisPanel(m_host, 10004, wxPoint(0, 0), wxSize(w, h));
        panel->SetSize(w, h);
        panel->SetBackgroundColour(*wxWHITE);
        panel->SetForegroundColour(*wxBLACK);
        return panel;
    }
    static std::vector<CMontageChannelData> Traces(int n, const wxString& reference = wxT("F7"))
    {
        std::vector<CMontageChannelData> traces;
        for (int i = 0; i < n; ++i)
            traces.emplace_back(wxT("FP1"), reference);
        return traces;
    }
    // The first and last rows (y) of the label image that hold ink, between y0 and y1.
    static std::pair<int, int> InkRows(const wxImage& image, int y0, int y1)
    {
        int first = -1, last = -1;
        for (int y = y0; y < y1 && y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                if (image.GetRed(x, y) < 128)
                {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
        return {first, last};
    }
    // The width the toolkit measures for the text at the window's font.
    static wxSize Measure(wxWindow* window, const wxString& text)
    {
        wxBitmap scratch(1, 1);
        wxMemoryDC dc(scratch);
        dc.SetFont(window->GetFont());
        wxCoord w = 0, h = 0, d = 0;
        dc.GetTextExtent(text, &w, &h, &d);
        return wxSize(w, h + d);
    }
};

// 16 traces on a strip 320 pixels high: rows of 20, each label centred in its row.
TEST_F(EEGyAxisPanelTest, LabelsCentredInTheirRows)
{
    CEEGyAxisPanel* panel = MakePanel(55, 320);
    panel->SetMontageChannels(Traces(16));
    panel->UpdateLabels();
    EXPECT_EQ(panel->GetRowHeight(), 20);
    const wxImage image = panel->GetLabelImage().ConvertToImage();
    ASSERT_EQ(image.GetHeight(), 320);
    for (int i = 0; i < 16; ++i)
    {
        SCOPED_TRACE(i);
        const auto [first, last] = InkRows(image, 20 * i, 20 * i + 20);
        ASSERT_GE(first, 0);
        // The ink lies within its row, its middle within 3 pixels of the row's.
        EXPECT_NEAR((first + last) / 2.0, 20 * i + 10, 3.0);
    }
}

// The font grows only while "FP1 - FP2" fits the width and a row: a 55-pixel strip
// keeps small labels however tall its rows; rows too low for any size leave the
// font as it was.
TEST_F(EEGyAxisPanelTest, FontFitsWidthAndRow)
{
    CEEGyAxisPanel* panel = MakePanel(55, 600);
    panel->SetMontageChannels(Traces(2));
    panel->UpdateLabels();
    const wxSize wide = Measure(panel, wxT("FP1 - FP2"));
    EXPECT_LE(wide.x, 55);
    EXPECT_GT(wide.x, 40);   // the largest size that fits, not a small one
    const int fitted = panel->GetFont().GetPointSize();

    panel->SetSize(200, 300);
    panel->SetMontageChannels(Traces(20));   // rows of 15
    panel->UpdateLabels();
    EXPECT_LE(Measure(panel, wxT("FP1 - FP2")).y, 15);
    EXPECT_GT(Measure(panel, wxT("FP1 - FP2")).y, 8);

    const int before = panel->GetFont().GetPointSize();
    panel->SetSize(55, 40);
    panel->SetMontageChannels(Traces(40));   // rows of 1 pixel
    panel->UpdateLabels();
    EXPECT_EQ(panel->GetFont().GetPointSize(), before);
    EXPECT_NE(fitted, 0);

    wxSize extent;
    EXPECT_EQ(FitFontToText(panel, wxEmptyString, 100, 100, extent), -1);
}

// A trace without a reference name reads "FP1-": wider ink than "FP1" alone, and
// an empty montage leaves an empty strip.
TEST_F(EEGyAxisPanelTest, EmptyReferenceAndEmptyMontage)
{
    CEEGyAxisPanel* panel = MakePanel(80, 40);
    panel->SetMontageChannels(Traces(1, wxEmptyString));
    panel->UpdateLabels();
    const wxImage image = panel->GetLabelImage().ConvertToImage();
    int right = -1;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetRed(x, y) < 128)
                right = std::max(right, x);
    EXPECT_GT(right, Measure(panel, wxT("FP1")).x);
    EXPECT_LT(right, Measure(panel, wxT("FP1-F")).x);

    panel->SetMontageChannels({});
    panel->UpdateLabels();
    EXPECT_FALSE(panel->GetLabelImage().IsOk());
    EXPECT_EQ(panel->GetLabelCount(), 0);
}

}  // namespace EEGyAxisPanelTestFile
