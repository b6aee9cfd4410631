#pragma once
// Finding a text in a picture (a rendered bitmap or a screen shot) the way a reader
// would: the text is drawn here, on its own, in the given font and turn, and its
// ink is looked for near where it should stand. Dark on a light background.
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>

#include <algorithm>

struct STextMatch
{
    wxPoint at{-1, -1};   // top-left corner of the best match
    double score = 0.0;   // shared ink over all ink of the two within the text's ink box, 0..1
};

inline bool IsInk(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 140;
}

// The text alone, black on white, level or turned a quarter upward (reading from
// the bottom), in a picture just its size.
inline wxImage DrawTextAlone(const wxString& text, const wxFont& font, bool turned)
{
    wxBitmap probe(1, 1);
    wxMemoryDC measure(probe);
    measure.SetFont(font);
    const wxSize extent = measure.GetTextExtent(text);
    measure.SelectObject(wxNullBitmap);
    const wxSize size = turned ? wxSize(extent.y, extent.x) : extent;
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(font);
    dc.SetTextForeground(*wxBLACK);
    if (turned)
        dc.DrawRotatedText(text, 0, extent.x, 90.0);
    else
        dc.DrawText(text, 0, 0);
    dc.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

// The best place for the text's top-left corner among the corners in `corners`.
inline STextMatch FindText(const wxImage& picture, const wxString& text, const wxFont& font, bool turned,
                           const wxRect& corners)
{
    const wxImage alone = DrawTextAlone(text, font, turned);
    // Only the box of the text's own ink is compared: a neighbour may reach into
    // the empty rows of its extent.
    wxRect ink;
    for (int y = 0; y < alone.GetHeight(); ++y)
        for (int x = 0; x < alone.GetWidth(); ++x)
            if (IsInk(alone, x, y))
                ink = ink.IsEmpty() ? wxRect(x, y, 1, 1) : ink.Union(wxRect(x, y, 1, 1));
    STextMatch best;
    for (int cy = corners.y; cy <= corners.GetBottom(); ++cy)
        for (int cx = corners.x; cx <= corners.GetRight(); ++cx)
        {
            if (cx < 0 || cy < 0 || cx + alone.GetWidth() > picture.GetWidth() ||
                cy + alone.GetHeight() > picture.GetHeight())
                continue;
            int shared = 0;
            int either = 0;
            for (int y = ink.y; y < ink.y + ink.height; ++y)
                for (int x = ink.x; x < ink.x + ink.width; ++x)
                {
                    const bool a = IsInk(alone, x, y);
                    const bool b = IsInk(picture, cx + x, cy + y);
                    shared += a && b;
                    either += a || b;
                }
            const double score = either > 0 ? static_cast<double>(shared) / either : 0.0;
            if (score > best.score)
            {
                best.score = score;
                best.at = wxPoint(cx, cy);
            }
        }
    return best;
}

// The size of the text in the font (level).
inline wxSize TextSize(const wxString& text, const wxFont& font)
{
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(font);
    return dc.GetTextExtent(text);
}

// How far the font reaches below the baseline.
inline int TextDescent(const wxString& text, const wxFont& font)
{
    wxBitmap probe(1, 1);
    wxMemoryDC dc(probe);
    dc.SetFont(font);
    wxCoord descent = 0;
    dc.GetTextExtent(text, nullptr, nullptr, &descent);
    return descent;
}
