#pragma once
// Packs a folder with all its sub-folders into an open zip stream (the crash
// report carries the previous run's files this way).
//
// Member names are relative to the folder being packed ("a.txt", "s/", "s/c.txt"),
// never absolute paths of this machine. Symbolic links are not followed (neither to
// files nor to folders), so nothing outside the folder gets in and a link loop
// cannot recurse; sockets, pipes and devices are skipped too.
#include <wx/string.h>

#include <cstdint>
#include <functional>

class wxZipOutputStream;

// Called with the running step count before each entry; false cancels the walk
// (a progress dialog's Cancel button).
using CArchiveProgress = std::function<bool(int32_t step)>;

class CFolderArchive
{
public:
    // Deeper nesting than this is not a working folder but a damaged tree.
    static constexpr int32_t MAX_DEPTH = 64;

    // Writes every file of `folder` as an entry (dated by its modification time)
    // and every sub-folder as a directory entry followed by its contents. The
    // optional progress is stepped once for the folder and once per entry; the
    // count goes into a sub-folder by value and the outer walk continues from its
    // own count. A file that cannot be opened is skipped. True when the walk
    // finished; false when the folder cannot be opened, an entry cannot be
    // written, or the progress cancelled (a cancel inside a sub-folder also ends
    // the outer walk).
    static bool AddFolderToZip(wxZipOutputStream& zip, const wxString& folder, const CArchiveProgress& progress = {},
                               int32_t step = 0);
};
