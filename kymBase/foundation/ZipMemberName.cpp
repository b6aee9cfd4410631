#include "foundation/ZipMemberName.h"

#include <wx/arrstr.h>
#include <wx/filename.h>

bool IsSafeZipMemberName(const wxString& name)
{
    if (name.empty() || name.length() > MAX_ZIP_MEMBER_NAME || name[0] == '/' || name.Contains("\\") ||
        name.Contains(":"))
        return false;
    for (const wxUniChar c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    wxString rest = name;
    if (rest.EndsWith("/"))
        rest.RemoveLast();
    for (const wxString& part : wxSplit(rest, '/', '\0'))
        if (part.empty() || part == "." || part == "..")
            return false;
    return true;
}

bool IsSafeZipFileName(const wxString& name) { return !name.Contains("/") && IsSafeZipMemberName(name); }

bool JoinZipMemberPath(const wxString& folder, const wxString& memberName, wxString& path)
{
    if (!IsSafeZipMemberName(memberName) || memberName.EndsWith("/"))
        return false;
    wxString joined = folder;
    if (!joined.empty() && !wxFileName::IsPathSeparator(joined.Last()))
        joined += wxFileName::GetPathSeparator();
    for (const wxString& part : wxSplit(memberName, '/', '\0'))
    {
        if (!joined.empty() && !wxFileName::IsPathSeparator(joined.Last()))
            joined += wxFileName::GetPathSeparator();
        joined += part;
    }
    path = joined;
    return true;
}
