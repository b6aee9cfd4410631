#pragma once
// An advisory lock on a folder, held by this process while the object lives:
// a lock file in the folder locked with flock(). Another process can ask
// whether some process holds it; the lock ends with the process, also when
// the process is killed.
#include <wx/string.h>

class CFolderLock
{
public:
    static const wxString LOCK_FILE_NAME;   // ".vgf-lock"

    CFolderLock() = default;
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    // Takes the lock of the folder (releasing any held before). False when the
    // lock file cannot be made or another process holds the lock.
    bool Acquire(const wxString& folder);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

    // True when another process holds the folder's lock now.
    static bool IsHeldElsewhere(const wxString& folder);

private:
    int m_fd = -1;
    wxString m_folder;
};
