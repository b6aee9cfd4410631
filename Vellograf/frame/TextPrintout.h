#pragma once
// A plain text on printed pages: its title and page number at the top of each
// page, then its lines in a fixed-pitch font with the tabs expanded, so that
// the columns of a tab-separated report stand as on the screen. Lines longer
// than the page are cut at its right margin.
#include <wx/print.h>

#include <vector>

class CTextPrintout : public wxPrintout
{
public:
    CTextPrintout(const wxString& title, const wxString& text, int margin_mm = 10);

    void OnPreparePrinting() override;
    bool HasPage(int page) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;

    int GetPageCount() const { return m_pages; }
    // The lines as printed: tabs expanded to every eighth column.
    static std::vector<wxString> PrintedLines(const wxString& text);

private:
    void Measure();

    wxString m_title;
    std::vector<wxString> m_lines;
    int m_margin_mm;
    int m_pages = 1;
    int m_lines_per_page = 1;
    int m_line_height = 1;   // device pixels
    int m_margin = 0;        // device pixels
    wxFont m_font;
};
