/*
 * Keeps one program-wide pointer to an HTML printer and fits wxHtmlEasyPrinting to that interface.
 * The pointer is not owned, so a printer must be taken away with Set(nullptr) before it is
 * destroyed.
 */
#include "shared/HtmlPrinter.h"

#include <wx/html/htmprint.h>

namespace
{
IHtmlPrinter*& CurrentPrinter()
{
    static IHtmlPrinter* printer = nullptr;
    return printer;
}

class CEasyHtmlPrinter : public IHtmlPrinter
{
public:
    explicit CEasyHtmlPrinter(wxHtmlEasyPrinting& printing) : m_printing(printing) {}
    bool PrintHtml(const wxString& html, const wxString& basePath) override
    {
        return m_printing.PrintText(html, basePath);
    }

private:
    // Held by reference, so it must outlive this object.
    wxHtmlEasyPrinting& m_printing;
};
} // namespace

IHtmlPrinter* IHtmlPrinter::Get()
{
    return CurrentPrinter();
}

void IHtmlPrinter::Set(IHtmlPrinter* printer)
{
    CurrentPrinter() = printer;
}

std::unique_ptr<IHtmlPrinter> MakeEasyHtmlPrinter(wxHtmlEasyPrinting& printing)
{
    return std::make_unique<CEasyHtmlPrinter>(printing);
}
