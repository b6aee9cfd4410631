// The function value cells: each text drawn in the middle of its cell, where the
// toolkit's own measure of the whole text puts it (kerned letters, Latin-1 signs,
// characters beyond Latin-1), and a text wider than its cell cut at the cell's
// edges.
#include "shared/FnValueStrip.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>
#include <string>
#include <vector>

namespace FnValueStripTestFile
{
namespace
{
constexpr int CELL_WIDTH = 160;
constexpr int HEIGHT = 22;

// Columns holding ink darker than the background, within rows [top, bottom).
struct CInk
{
    int left = -1;
    int right = -1;
};

CInk InkColumns(const wxImage& image, int from, int to, int top, int bottom)
{
    CInk ink;
    for (int x = from; x < to; ++x)
        for (int y = top; y < bottom; ++y)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 128)
            {
                if (ink.left < 0)
                    ink.left = x;
                ink.right = x;
                break;
            }
    return ink;
}

class FnValueStripTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxT("values"), wxPoint(20, 20), wxSize(2 * CELL_WIDTH + 40, 80));
        m_strip = new CFnValueStrip(m_frame, wxID_ANY, HEIGHT);
        m_strip->SetSize(0, 0, 2 * CELL_WIDTH + 2, HEIGHT);
        m_strip->SetColumns({FnColumnInfo{0, 0, CELL_WIDTH, wxT("a")}, FnColumnInfo{0, 1, CELL_WIDTH, wxT("b")}},
                            0);
        m_frame->Show();
    }
    void TearDown() override { m_frame->Destroy(); }

    // The strip drawn on white, as the owner's picture draws it.
    wxImage Picture() const
    {
        wxBitmap bitmap(2 * CELL_WIDTH + 2, HEIGHT);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        m_strip->DrawInto(dc, wxPoint(0, 0));
        dc.SelectObject(wxNullBitmap);
        return bitmap.ConvertToImage();
    }

    // Where the toolkit puts the text drawn alone at x, measured whole.
    CInk ReferenceInk(const wxString& text, int& width) const
    {
        wxBitmap bitmap(4 * CELL_WIDTH, HEIGHT);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetFont(m_strip->GetLabelFont());
        dc.SetTextForeground(*wxBLACK);
        int height = 0;
        dc.GetTextExtent(text, &width, &height);
        dc.DrawText(text, 10, 0);
        dc.SelectObject(wxNullBitmap);
        return InkColumns(bitmap.ConvertToImage(), 0, 4 * CELL_WIDTH, 0, HEIGHT);
    }

    wxFrame* m_frame = nullptr;
    CFnValueStrip* m_strip = nullptr;
};

TEST_F(FnValueStripTest, EachTextIsCentredWhereItsWholeMeasurePutsIt)
{
    const std::vector<wxString> texts = {
        wxT("12.345 mV"),          wxT("-0.0012340"),    wxT("Max"),      wxT("WAVE To AV Ty"),
        wxT("T2 -T1 = 0.01 sec"), wxT("37.5 \u00b0C \u00b1 2 \u00b5V"), wxT("\u0394t = 5 ms"), wxT("1"),
        wxT("  7  "),
    };
    for (const wxString& text : texts)
    {
        SCOPED_TRACE(std::string(text.utf8_str()));
        wxArrayString values;
        values.Add(text);
        values.Add(text);
        m_strip->SetValues(values, 0);
        const wxImage picture = Picture();
        int width = 0;
        const CInk reference = ReferenceInk(text, width);
        ASSERT_GE(reference.left, 0);
        ASSERT_LT(width, CELL_WIDTH - 8) << "the text fits its cell";
        // The cells follow the one-pixel row label; a cell's inside starts 2 pixels
        // in: the whole measure centres the text at 2 + (inside - width) / 2, and the
        // ink lies as far from there as from 10 in the reference.
        const int inside = CELL_WIDTH - 4;
        for (int cell = 0; cell < 2; ++cell)
        {
            const int from = m_strip->GetRowLabelSize() + cell * CELL_WIDTH;
            const int expectedLeft = from + 2 + (inside - width) / 2 + (reference.left - 10);
            const CInk ink = InkColumns(picture, from + 1, from + CELL_WIDTH - 1, 2, HEIGHT - 2);
            ASSERT_GE(ink.left, 0) << "cell " << cell << " shows its text";
            EXPECT_NEAR(ink.left, expectedLeft, 1) << "cell " << cell;
            // The same glyphs; the edge pixels over the cell's grey may pass the
            // threshold where they do not over white.
            EXPECT_NEAR(ink.right - ink.left, reference.right - reference.left, 1) << "cell " << cell;
        }
    }
}

TEST_F(FnValueStripTest, ATextWiderThanItsCellIsCutAtTheCellsEdges)
{
    // Widths around the cell's inside: the text is cut just when it is wider.
    wxString text;
    int width = 0;
    for (int n = 1; width <= CELL_WIDTH + 20; ++n)
    {
        text = wxString(wxT('8'), static_cast<size_t>(n));
        ReferenceInk(text, width);
        wxArrayString values;
        values.Add(text);
        values.Add(wxT("x"));
        m_strip->SetValues(values, 0);
        const wxImage picture = Picture();
        // The first cell (after the one-pixel row label) has its inside from 2 pixels
        // in to 3 before its end; the second cell starts right after it, so nothing
        // dark of the first text may be there or in the first cell's own edges.
        const int from = m_strip->GetRowLabelSize();
        const CInk ink = InkColumns(picture, from, from + CELL_WIDTH, 1, HEIGHT - 1);
        SCOPED_TRACE(std::to_string(n) + " digits, " + std::to_string(width) + " px");
        ASSERT_GE(ink.left, 0);
        EXPECT_GE(ink.left, from + 2);
        EXPECT_LE(ink.right, from + CELL_WIDTH - 3);
        const CInk spill = InkColumns(picture, from + CELL_WIDTH, from + CELL_WIDTH + 12, 1, HEIGHT - 1);
        EXPECT_LT(spill.left, 0) << "the first cell's text runs into the second";
    }
}
} // namespace
} // namespace FnValueStripTestFile
