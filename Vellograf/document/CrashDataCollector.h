#pragma once
// Packs the buffer folder ("cur_file") of a run that ended uncleanly into a data
// file the document opens like any other: the document members of a settings
// container, then the folder's block folders renumbered from "blk0" with their
// settings first, then its media and macro files. Member names are those of a
// data file (relative to the buffer folder, no directory entries).
//
// A recording killed in the middle leaves its block settings with the point count
// of the start and may leave a torn last sample at the end of a buffer file: every
// whole sample on disk is taken (the block's point count is raised to match) and
// the torn bytes are left out and reported. A block of an opened data file keeps
// its channel files in that file (its folder lists them): they are copied from
// there, checked, while the file still holds them.
#include "foundation/FolderArchive.h"

#include <wx/string.h>

#include <set>
#include <string>
#include <vector>

class wxOutputStream;

class CCrashDataCollector
{
public:
    struct CResult
    {
        bool complete = false;       // every member written and the archive closed
        bool cancelled = false;      // the progress said stop
        // Files of the buffer folder now in the archive (relative, "/" separators).
        std::set<wxString> packed;
        // Buffer files whose torn end (or whole file, when even the header is
        // incomplete) could not be taken.
        std::vector<wxString> partial;
        // Channel files of a block of an opened data file that stayed in that file
        // and could not be copied from it (it is gone, changed or damaged).
        std::vector<wxString> missing;
    };

    // settingsContainer: the bytes of a settings container (".kymset"); its
    // document members ("Views.txt", "acq_setting.txt", ...) open the archive.
    static CResult Write(wxOutputStream& out, const wxString& bufferFolder, const std::string& settingsContainer,
                         const CArchiveProgress& progress = {});

    // True when the bytes are a readable container holding "Views.txt" and
    // "acq_setting.txt".
    static bool IsUsableSettingsContainer(const std::string& settingsContainer);
};
