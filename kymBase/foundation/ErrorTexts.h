#pragma once
// Texts of the result codes: 0 success, positive errors, negative warnings.
#include <wx/string.h>

// The translated text of any code; unknown codes give "InValid Error Code\n"
// (zero and positive) or "Invalid Warning Code\n" (negative). Looked up at
// every call, so a change of language shows in the next text.
wxString GetErrorText(int code);
