/*
 * Prints a text as pages of fixed-pitch lines. The constructor splits the text into lines once;
 * OnPreparePrinting then has Measure turn margin, font and line height into printer pixels and
 * count the pages. The page queries and OnPrintPage use those results, so they are meaningful only
 * after the preparation.
 */
#include "frame/TextPrintout.h"

#include <wx/dc.h>
#include <wx/intl.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int TAB_WIDTH = 8;
constexpr double FONT_POINTS = 9.0;
// Two points more than the font, as space between the lines.
constexpr double LINE_POINTS = 11.0;
constexpr int HEADER_LINES = 2;   // the title, then a blank line
}   // namespace

CTextPrintout::CTextPrintout(const wxString& title, const wxString& text, int margin_mm)
    : wxPrintout(title), m_title(title), m_lines(PrintedLines(text)), m_margin_mm(margin_mm)
{
}

std::vector<wxString> CTextPrintout::PrintedLines(const wxString& text)
{
    std::vector<wxString> lines;
    wxString normal = text;
    normal.Replace(wxS("\r\n"), wxS("\n"));
    // The null escape character turns off wxSplit's default, the backslash, which would join a
    // line ending in one to the next.
    for (const wxString& line : wxSplit(normal, '\n', '\0'))
    {
        wxString out;
        for (wxUniChar c : line)
        {
            // Fills up to the next multiple of eight: after 3 characters a tab gives 5 spaces,
            // after 8 it gives 8.
            if (c == '\t')
                out.append(static_cast<size_t>(TAB_WIDTH - out.length() % TAB_WIDTH), ' ');
            else
                out += c;
        }
        lines.push_back(out);
    }
    // Trailing blank lines would only add empty pages. A text of nothing else leaves no lines.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

void CTextPrintout::Measure()
{
    int ppi_x = 0, ppi_y = 0;
    GetPPIPrinter(&ppi_x, &ppi_y);
    // Without a usable resolution one pixel counts as one point, and no size becomes zero.
    if (ppi_y <= 0)
        ppi_y = 72;
    int width = 0, height = 0;
    GetPageSizePixels(&width, &height);
    m_margin = static_cast<int>(std::lround(m_margin_mm * ppi_y / 25.4));
    m_line_height = std::max(1, static_cast<int>(std::lround(LINE_POINTS * ppi_y / 72.0)));
    m_font = wxFont(wxFontInfo().Family(wxFONTFAMILY_TELETYPE));
    m_font.SetPixelSize(wxSize(0, std::max(1, static_cast<int>(std::lround(FONT_POINTS * ppi_y / 72.0)))));
    const int usable = height - 2 * m_margin;
    // A page 7000 pixels high then has 6528 usable, room for 70 lines, 68 without the header. The
    // minimum of 1 keeps the division below valid on a tiny page.
    m_lines_per_page = std::max(1, usable / m_line_height - HEADER_LINES);
    const int lines = static_cast<int>(m_lines.size());
    // Rounds up: 140 lines at 68 a page make 3 pages. An empty text still prints one page with its
    // title.
    m_pages = std::max(1, (lines + m_lines_per_page - 1) / m_lines_per_page);
}

void CTextPrintout::OnPreparePrinting()
{
    Measure();
}

bool CTextPrintout::HasPage(int page)
{
    return page >= 1 && page <= m_pages;
}

void CTextPrintout::GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo)
{
    *minPage = 1;
    *maxPage = m_pages;
    *pageFrom = 1;
    *pageTo = m_pages;
}

bool CTextPrintout::OnPrintPage(int page)
{
    wxDC* dc = GetDC();
    if (!dc || !dc->IsOk() || !HasPage(page))
        return false;
    int width = 0, height = 0;
    GetPageSizePixels(&width, &height);
    // One unit is one device pixel, the measure in which Measure computed everything.
    dc->SetUserScale(1.0, 1.0);
    dc->SetDeviceOrigin(0, 0);
    dc->SetFont(m_font);
    dc->SetTextForeground(*wxBLACK);
    dc->SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxRect area(m_margin, m_margin, std::max(1, width - 2 * m_margin), std::max(1, height - 2 * m_margin));
    // Cuts long lines at the margin until the function returns.
    wxDCClipper clip(*dc, area);
    int y = m_margin;
    wxString heading = m_title;
    if (m_pages > 1)
        heading += wxString::Format(_("  (page %d of %d)"), page, m_pages);
    dc->DrawText(heading, m_margin, y);
    y += HEADER_LINES * m_line_height;
    // Pages count from 1: with 68 lines a page, page 2 starts at index 68.
    const size_t first = static_cast<size_t>(page - 1) * static_cast<size_t>(m_lines_per_page);
    const size_t last = std::min(m_lines.size(), first + static_cast<size_t>(m_lines_per_page));
    for (size_t i = first; i < last; ++i, y += m_line_height)
        dc->DrawText(m_lines[i], m_margin, y);
    return true;
}
