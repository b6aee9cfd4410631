#pragma once
// File-dialog filters whose patterns match names in any case: the toolkit's
// GTK dialog matches "*.kymstim" case-sensitively and would hide "A.KYMSTIM",
// a name a file copied from another system may carry.
#include <wx/string.h>

// The filter ("text|pattern|text|pattern...") with every letter of its patterns
// turned into a class of its two cases ("*.ab" -> "*.[aA][bB]"); the texts
// shown to the user stay. Only for dialogs that open files: a save dialog
// appends the filter's extension to a name typed without one.
wxString AnyCaseFilter(const wxString& filter);
