#pragma once
// The files of the macro page: macro files (".kymseq", one macro block each)
// and the resource files that steps use while they run (spreadsheets and
// stimulator settings in the document's macro file folder). Files from outside
// are untrusted: a macro file is read within a size bound, and a resource is
// copied only under a plain name into the folder, never through a link.
#include "macros/MacroVector.h"

#include <wx/string.h>

// Macro files larger than this are damaged (a macro of 100 000 steps is far below).
inline constexpr size_t MAX_MACRO_FILE_BYTES = 16u << 20;
// Resource files larger than this are not copied.
inline constexpr size_t MAX_MACRO_RESOURCE_BYTES = 256u << 20;

// Reads the first macro block of the file. False, and the macro unchanged,
// for a file that cannot be read or holds no block with at least one step,
// and for a damaged one: more than CMacroVector::MAX_STEPS steps, a step of
// no known kind or a number that is none. `problem` then says why (empty when
// the file simply holds no macro).
bool ReadMacroFile(const wxString& path, CMacroVector& macro, wxString& problem);
bool ReadMacroFile(const wxString& path, CMacroVector& macro);
// Writes the macro's block (UTF-8, CR LF) atomically; false when nothing was
// written (an old file of that name is then kept).
bool WriteMacroFile(const wxString& path, const CMacroVector& macro);

enum class EMacroResourceCopy
{
    COPIED,
    BAD_NAME,      // not a plain file name the runner can find again
    UNREADABLE,    // the source cannot be read (or is too large)
    LINKED_TARGET, // a file of that name in the folder is not a plain file
    NOT_WRITTEN    // the folder does not take the copy
};
// A name a resource may have in the macro file folder: one plain part, not
// hidden, without separators, drive colons or control characters.
bool IsMacroResourceName(const wxString& name);
// Copies the file into the folder under its own name, replacing a plain file
// of that name atomically (a failed copy keeps the old one).
EMacroResourceCopy CopyMacroResource(const wxString& source, const wxString& folder);
// The reason of a failed copy, for the user.
wxString MacroResourceCopyProblem(EMacroResourceCopy result);
// Deletes the plain file of that name from the folder; false when the name is
// not a resource name, the file is no plain file of the folder, or stays.
bool DeleteMacroResource(const wxString& folder, const wxString& name);
