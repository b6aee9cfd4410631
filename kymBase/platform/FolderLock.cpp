#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

const wxString CFolderLock::LOCK_FILE_NAME = wxT(".vgf-lock");

namespace {
wxString LockFilePath(const wxString& folder, const wxString& fileName)
{
    return folder + wxT("/") + fileName;
}
}

CFolderLock::~CFolderLock()
{
    Release();
}

bool CFolderLock::Acquire(const wxString& folder, const wxString& fileName)
{
    Release();
    const int fd = ::open(LockFilePath(folder, fileName).fn_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_folder = folder;
    return true;
}

void CFolderLock::Release()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_folder.clear();
}

bool CFolderLock::IsHeldElsewhere(const wxString& folder, const wxString& fileName)
{
    const int fd = ::open(LockFilePath(folder, fileName).fn_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;   // no lock file: nobody ever locked it
    // flock() locks belong to the open file: our own descriptor conflicts
    // with every other one, including this process's own lock.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    if (!held)
        ::flock(fd, LOCK_UN);
    ::close(fd);
    return held;
}
