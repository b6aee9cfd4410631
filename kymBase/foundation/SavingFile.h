#pragma once
// The hidden file a save writes beside its target before renaming it over the
// target: ".<name>.saving-<process id>". A save that is killed half-way leaves
// it behind; the next save of the same target, and the program's start in the
// folders it knows, remove the leftovers of processes that are gone, and
// nothing else.
#include <wx/string.h>

#include <utility>
#include <vector>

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

    // The folder that holds the marks of saves under way (the working folder);
    // empty: saves are not marked.
    static void SetMarkFolder(const wxString& folder);
    // Records, before a save writes its first byte, the folder of its target:
    // a symbolic link ".saving-folder-<process id>-<n>" in the mark folder
    // whose text is that folder, made in one step and needing no data block on
    // most file systems, so that a full disk or a recent-files list that cannot
    // be written still leaves the folder known. The mark's path, empty when
    // none was made (no mark folder, the target's folder is the mark folder,
    // or the link failed: then the diagnostic log says why).
    static wxString MarkSave(const wxString& target);
    // Removes a mark when its save has ended, whatever its outcome.
    static void UnmarkSave(const wxString& mark);
    // The marks (path, folder) in the mark folder of saves whose process is
    // gone: their folders may hold partial files.
    static std::vector<std::pair<wxString, wxString>> MarksOfEndedSaves();
};
