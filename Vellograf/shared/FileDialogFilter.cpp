/*
 * Splits the filter at its bars and rewrites only every second piece, the patterns, letter by
 * letter.
 */
#include "shared/FileDialogFilter.h"

#include <wx/tokenzr.h>

wxString AnyCaseFilter(const wxString& filter)
{
    wxString result;
    // Empty pieces are kept, as dropping one would swap texts and patterns from there on.
    wxStringTokenizer parts(filter, wxT("|"), wxTOKEN_RET_EMPTY_ALL);
    for (size_t index = 0; parts.HasMoreTokens(); ++index)
    {
        const wxString part = parts.GetNextToken();
        if (index > 0)
            result << wxT('|');
        if (index % 2 == 0)
        {
            result << part;
            continue;
        }
        for (const wxUniChar c : part)
        {
            const wxString lower = wxString(c).Lower();
            const wxString upper = wxString(c).Upper();
            // Characters without case pass through: *.mp3 becomes *.[mM][pP]3.
            if (lower != upper)
                result << wxT('[') << lower << upper << wxT(']');
            else
                result << c;
        }
    }
    return result;
}
