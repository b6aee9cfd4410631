#pragma once
// Texts from devices and files shown inside an HTML page: every character
// that HTML gives a meaning (& < > " ') becomes its entity, and line breaks
// become <br>, so that such a text is shown as written and can add no markup,
// link or picture to the page.
#include <wx/string.h>

wxString EscapeHtml(const wxString& text);

// Whether a link would run a script when followed ("javascript:", "vbscript:").
// Browsers ignore blanks and control characters inside the scheme, so
// "java\tscript:" counts as well.
bool IsScriptLink(const wxString& url);
