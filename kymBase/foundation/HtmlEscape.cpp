/*
 * Builds the escaped text in one pass over the characters, and tests a link by the text before its
 * first colon.
 */
#include "foundation/HtmlEscape.h"

wxString EscapeHtml(const wxString& text)
{
    wxString out;
    // An eighth more than the input leaves room for a few entities, so ordinary text rarely makes
    // the string grow.
    out.reserve(text.length() + text.length() / 8);
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        switch (c.GetValue())
        {
        case '&':
            out += wxT("&amp;");
            break;
        case '<':
            out += wxT("&lt;");
            break;
        case '>':
            out += wxT("&gt;");
            break;
        case '"':
            out += wxT("&quot;");
            break;
        case '\'':
            out += wxT("&#39;");
            break;
        // A CR directly before LF writes nothing and leaves the break to the LF: "a\r\nb" gives
        // one <br>, "a\rb" also one.
        case '\r':
            if (it + 1 == text.end() || *(it + 1) != '\n')
                out += wxT("<br>");
            break;
        case '\n':
            out += wxT("<br>");
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

bool IsScriptLink(const wxString& url)
{
    wxString scheme;
    for (wxString::const_iterator it = url.begin(); it != url.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == wxT(':'))
            break;
        if (c.GetValue() <= 0x20)
            continue;
        // Lower case makes "JavaScript:" match too.
        scheme += wxString(c).Lower();
    }
    return scheme == wxT("javascript") || scheme == wxT("vbscript");
}
