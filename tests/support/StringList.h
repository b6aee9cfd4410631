#pragma once
// A toolkit string array written as a list: Strings({"a", "b"}).
#include <wx/arrstr.h>

#include <initializer_list>

inline wxArrayString Strings(std::initializer_list<wxString> items)
{
    wxArrayString strings;
    for (const wxString& item : items)
        strings.Add(item);
    return strings;
}
