#pragma once
// A folder on a disk that really fills: a tmpfs of the size asked, mounted there
// where the process may mount one (as root). Elsewhere the process's file-size
// limit stands for it: every file stops at that size and a write beyond it fails
// (EFBIG), as a write to a full disk fails. The limit is the whole process's, so
// a test that goes on to write large files elsewhere lifts it first (Lift); a
// mounted disk stays full until it goes.
#include "support/TempDir.h"

#include <csignal>
#include <cstdint>
#include <string>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>

class CSmallDisk
{
public:
    explicit CSmallDisk(uint64_t bytes)
    {
        const std::string options = "size=" + std::to_string(bytes);
        m_mounted = ::mount("tmpfs", m_dir.Str().c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
        if (m_mounted)
            return;
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        m_limited = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~CSmallDisk()
    {
        Lift();
        if (m_mounted)
            ::umount2(m_dir.Str().c_str(), MNT_DETACH);
    }
    CSmallDisk(const CSmallDisk&) = delete;
    CSmallDisk& operator=(const CSmallDisk&) = delete;

    // Whether writes into the folder do fail once it is full.
    bool Ready() const { return m_mounted || m_limited; }
    bool IsMounted() const { return m_mounted; }
    std::string Str() const { return m_dir.Str(); }
    // The disk's free bytes (the mounted one's; the file-size limit has none).
    uint64_t Free() const
    {
        struct statvfs info{};
        if (::statvfs(m_dir.Str().c_str(), &info) != 0)
            return 0;
        return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
    }
    // The disk grows to `bytes` (a mounted one keeps its files; the file-size
    // limit goes). False when it could not grow.
    bool Grow(uint64_t bytes)
    {
        if (!m_mounted)
        {
            Lift();
            return true;
        }
        const std::string options = "size=" + std::to_string(bytes);
        return ::mount("tmpfs", m_dir.Str().c_str(), "tmpfs", MS_REMOUNT | MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }
    // Where no disk is mounted: every file stops at `bytes` again from now on.
    void LimitAgain(uint64_t bytes)
    {
        if (m_mounted)
            return;
        if (!m_limited)
        {
            getrlimit(RLIMIT_FSIZE, &m_before);
            m_handler = std::signal(SIGXFSZ, SIG_IGN);
        }
        rlimit limited = m_before;
        limited.rlim_cur = bytes;
        m_limited = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    // The file-size limit goes (a mounted disk stays as it is).
    void Lift()
    {
        if (!m_limited)
            return;
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
        m_limited = false;
    }

private:
    CTempDir m_dir;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_before{};
    void (*m_handler)(int) = SIG_DFL;
};
