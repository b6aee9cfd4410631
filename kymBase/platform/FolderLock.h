#pragma once
// An advisory lock on a folder, held by this process while the object lives:
// a lock file in the folder locked with flock(). Another process can ask
// whether some process holds it; the lock ends with the process, also when
// the process is killed, so a lock file left behind by a dead run (or one that
// names a process number since given to another process) holds nothing.
#include <wx/string.h>

class CFolderLock
{
public:
    static const wxString LOCK_FILE_NAME;   // ".vgf-lock"

    CFolderLock() = default;
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Takes the lock of the folder (releasing any held before): its lock file
    // `fileName`. False when the lock file cannot be made or another process
    // holds the lock.
    bool Acquire(const wxString& folder, const wxString& fileName = LOCK_FILE_NAME);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // True when another process holds the folder's lock now.
    static bool IsHeldElsewhere(const wxString& folder, const wxString& fileName = LOCK_FILE_NAME);

private:
    int m_fd = -1;
    wxString m_folder;
};
