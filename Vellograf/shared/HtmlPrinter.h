#pragma once
// The program's one HTML printer, as the marks list and the HTML pages of the
// analysis dialogs reach it: the main frame puts its printer in place for the
// whole run; tests put a recorder there. Pages go out as given, so a caller
// escapes every text that comes from a file or a user (EscapeHtml).
#include <wx/string.h>

#include <memory>

class wxHtmlEasyPrinting;

class IHtmlPrinter
{
public:
    virtual ~IHtmlPrinter() = default;
    // Shows the print dialog, then prints the page; false when nothing was
    // printed (the user cancelled or the printer failed).
    virtual bool PrintHtml(const wxString& html, const wxString& basePath) = 0;

    // The printer in place; null while there is none (no main frame).
    static IHtmlPrinter* Get();
    // Puts a printer in place (null takes it away); the caller keeps it alive.
    static void Set(IHtmlPrinter* printer);
};

// The toolkit's easy printing behind the interface; the object stays the caller's.
std::unique_ptr<IHtmlPrinter> MakeEasyHtmlPrinter(wxHtmlEasyPrinting& printing);
