#pragma once
// The hidden file a save writes beside its target before renaming it over the
// target: ".<name>.saving-<process id>". A save that is killed half-way leaves
// it behind; the next save of the same target, and the program's start in the
// folders it knows, remove the leftovers of processes that are gone, and
// nothing else.
#include <wx/string.h>

class CSavingFile
{
public:
    // The temporary path this process writes the target through.
    static wxString PathFor(const wxString& target);
    static wxString PathFor(const wxString& target, unsigned long processId);

    // Removes, from the target's folder, the files named exactly like the
    // target's temporary file of another process (".<name>.saving-" and decimal
    // digits) that are regular files of this user and whose process is not a
    // live process of this program. Returns how many were removed.
    static int RemoveStale(const wxString& target);
    // The same for the partial files of every target in a folder (".<name>.saving-"
    // and digits, the name not empty): what saves killed half-way left there.
    static int RemoveStaleInFolder(const wxString& folder);

    // Whether a process with this id runs now with this program's name. A
    // process of another user whose name cannot be read counts as one.
    static bool IsLiveProcessOfOurs(unsigned long processId);
};
