#pragma once
// Stands in for the program's HTML printer while it lives: keeps each page and
// base path handed to it, prints nothing, and puts the earlier printer back.
#include "shared/HtmlPrinter.h"

#include <wx/string.h>

#include <vector>

class CHtmlPrintRecorder : public IHtmlPrinter
{
public:
    CHtmlPrintRecorder() : m_before(IHtmlPrinter::Get()) { IHtmlPrinter::Set(this); }
    ~CHtmlPrintRecorder() override { IHtmlPrinter::Set(m_before); }
    CHtmlPrintRecorder(const CHtmlPrintRecorder&) = delete;
    CHtmlPrintRecorder& operator=(const CHtmlPrintRecorder&) = delete;
    bool PrintHtml(const wxString& html, const wxString& basePath) override
    {
        pages.push_back(html);
        bases.push_back(basePath);
        return true;
    }
    std::vector<wxString> pages, bases;

private:
    IHtmlPrinter* m_before;
};
