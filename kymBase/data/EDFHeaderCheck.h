#pragma once
// Says which field of an EDF or BDF header is wrong. The reading library only
// tells that it refused a file; this walks the header as the format lays it out
// (256 bytes, then 256 bytes per signal, field by field) and names the first
// field that breaks the format, so that the user learns what to mend.
#include <wx/string.h>

#include <cstdint>
#include <string>

class CEDFHeaderCheck
{
public:
    // The first fault of the file's header, or, when the header shows none, the
    // library's reason (its error code from opening the file); never empty.
    static wxString Describe(const wxString& path, int libraryError);
    // The first fault of a header held in memory (`fileBytes`: the file's size,
    // for the checks of its length); empty when none is found.
    static wxString FindFault(const std::string& header, int64_t fileBytes);
    // The library's error code in words.
    static wxString LibraryErrorText(int libraryError);
};
