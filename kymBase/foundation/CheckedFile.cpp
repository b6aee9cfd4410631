/*
 * Writes files through the C library's buffered calls and remembers the first failure of each
 * object, with a copy of its text and errno for the calling thread. Failures found by the file
 * calls reach Keep; once one is kept, writes, flushes, syncs and seeks do nothing more, while
 * Close still releases the handle. A caller may therefore ignore the single results and ask once
 * after Close. The replacing functions build on this: they fill a temporary file, close it, and
 * rename it over the target only when no failure was kept.
 */
#include "foundation/CheckedFile.h"

#include "foundation/SavingFile.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/strconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>

namespace
{
// Overwritten by each newly kept failure on this thread, whichever object it came from, and
// emptied by TakeLastFailureDetails.
thread_local wxString t_last_failure;
thread_local int t_last_error = 0;

std::mutex g_full_folder_lock;
wxString g_full_folder;

bool IsInFullFolder(const wxString& path)
{
    // The added "/" keeps siblings out: with "/tmp/a" set, "/tmp/a/x" matches and "/tmp/ab/x" does
    // not.
    std::lock_guard<std::mutex> lock(g_full_folder_lock);
    return !g_full_folder.empty() && path.StartsWith(g_full_folder + "/");
}

// The file's descriptor made to write to /dev/full: the same ENOSPC from the kernel.
void MakeFull(FILE* file)
{
    // Only the descriptor beneath the FILE is exchanged, so buffering, fflush and fclose run as
    // usual and meet ENOSPC there. Where /dev/full cannot be opened, the file stays an ordinary
    // one.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (full < 0)
        return;
    (void)::dup3(full, ::fileno(file), O_CLOEXEC);
    ::close(full);
}

// errno after a failed call, EIO where the library set none.
int LastError()
{
    return errno != 0 ? errno : EIO;
}
} // namespace

CCheckedFile::CCheckedFile(const wxString& path, const char* mode)
{
    Open(path, mode);
}

CCheckedFile::~CCheckedFile()
{
    Close();
}

bool CCheckedFile::Open(const wxString& path, const char* mode)
{
    // Comes before m_path and m_error change, so a failing close is reported under the old path;
    // after the reset it survives only as the thread's last failure.
    Close();
    m_path = path;
    m_error = 0;
    // Cleared so that LastError cannot report a stale code from an earlier call.
    errno = 0;
    m_file = std::fopen(path.fn_str(), mode);
    if (!m_file)
    {
        Keep(OPENING, LastError());
        return false;
    }
    if (std::strpbrk(mode, "wa+") && IsInFullFolder(path))
        MakeFull(m_file);
    return true;
}

void CCheckedFile::SetFullFolderForTesting(const wxString& folder)
{
    std::lock_guard<std::mutex> lock(g_full_folder_lock);
    g_full_folder = folder;
}

void CCheckedFile::Keep(EStep step, int error)
{
    // The first failure wins: after a write fails with ENOSPC, an EIO from the later fclose
    // changes nothing.
    if (m_error != 0)
        return;
    m_error = error != 0 ? error : EIO;
    m_failed_step = step;
    // GetErrorText reads m_error and m_failed_step, so both must be set by now.
    t_last_failure = GetErrorText();
    t_last_error = m_error;
}

wxString CCheckedFile::TakeLastFailure()
{
    return TakeLastFailureDetails().text;
}

CCheckedFile::CFailure CCheckedFile::TakeLastFailureDetails()
{
    CFailure failure;
    failure.text.swap(t_last_failure);
    failure.error = std::exchange(t_last_error, 0);
    return failure;
}

bool CCheckedFile::Write(const void* data, size_t size)
{
    // A file never opened, or already closed, gets EBADF; after a failed Open the reason of the
    // opening stays.
    if (!m_file && m_error == 0)
        Keep(WRITING, EBADF);
    if (m_error != 0)
        return false;
    // Tested after the kept failure, so an empty write still answers false on a failed file; the
    // null data of an empty view never reaches fwrite.
    if (size == 0)
        return true;
    errno = 0;
    if (std::fwrite(data, 1, size, m_file) != size)
    {
        Keep(WRITING, LastError());
        return false;
    }
    return true;
}

bool CCheckedFile::Write(const wxString& text, const wxMBConv& conv)
{
    const wxScopedCharBuffer bytes = text.mb_str(conv);
    if (!bytes && !text.empty())
    {
        // The text has characters the encoding cannot hold.
        Keep(WRITING, EILSEQ);
        return false;
    }
    return Write(bytes.data(), bytes.length());
}

bool CCheckedFile::Flush()
{
    // Answers false in both cases. Without an open file no failure is kept here, unlike in Write.
    if (!m_file || m_error != 0)
        return IsOk() && m_file;
    errno = 0;
    if (std::fflush(m_file) != 0)
        Keep(FLUSHING, LastError());
    return IsOk();
}

bool CCheckedFile::Sync()
{
    // fsync covers only what the kernel already holds, so the library's buffer has to go first.
    if (!Flush())
        return false;
    errno = 0;
    if (::fsync(::fileno(m_file)) != 0)
        Keep(SYNCING, LastError());
    return IsOk();
}

bool CCheckedFile::Seek(int64_t offset, int whence)
{
    if (!m_file || m_error != 0)
        return IsOk() && m_file;
    errno = 0;
    if (::fseeko(m_file, static_cast<off_t>(offset), whence) != 0)
        Keep(SEEKING, LastError());
    return IsOk();
}

int64_t CCheckedFile::Tell()
{
    if (!m_file)
        return -1;
    errno = 0;
    const off_t at = ::ftello(m_file);
    if (at < 0)
        Keep(SEEKING, LastError());
    return at;
}

bool CCheckedFile::Close()
{
    if (m_file)
    {
        // The handle is gone after this call whatever it returns: closing it
        // again would free the library's buffer twice.
        FILE* file = m_file;
        m_file = nullptr;
        errno = 0;
        if (std::fclose(file) != 0)
            Keep(CLOSING, LastError());
    }
    return IsOk();
}

wxString CCheckedFile::GetErrorText() const
{
    if (m_error == 0)
        return wxString();
    const wxString reason = wxSysErrorMsgStr(m_error);
    switch (m_failed_step)
    {
    case OPENING:
        return wxString::Format(_("Cannot open %s for writing: %s."), m_path, reason);
    case FLUSHING:
    case SYNCING:
        return wxString::Format(_("Cannot write %s to the disk: %s."), m_path, reason);
    case CLOSING:
        return wxString::Format(_("Cannot finish writing %s: %s."), m_path, reason);
    case WRITING:
    case SEEKING: // a seek hands the buffer to the kernel
    default:
        return wxString::Format(_("Cannot write %s: %s."), m_path, reason);
    }
}

wxString CCheckedFile::WriteWhole(const wxString& path, std::string_view bytes, const char* mode)
{
    CCheckedFile file(path, mode);
    file.Write(bytes);
    // Buffered bytes may fail only at fclose, so the text is asked for after it.
    file.Close();
    return file.GetErrorText();
}

wxString CCheckedFile::ReplaceWhole(const wxString& path, std::string_view bytes, bool durable)
{
    return ReplaceWith(path, [&](CCheckedFile& file) { return file.Write(bytes); }, durable);
}

wxString CCheckedFile::ReplaceWith(const wxString& path, const std::function<bool(CCheckedFile&)>& fill,
                                   bool durable)
{
    const wxString temporary = CSavingFile::PathFor(path);
    // Set before the temporary file is created and taken back after it was renamed or removed, so
    // the mark spans the whole replacement.
    const wxString mark = CSavingFile::MarkSave(path);
    CCheckedFile file(temporary, "wb");
    const bool made = file.IsOpened() && fill(file);
    if (durable)
        file.Sync();
    // Must precede the rename: it hands over the last buffered bytes, and its failure has to be in
    // the text that decides.
    file.Close();
    const wxString failure = FinishReplacing(temporary, path, made, file.GetErrorText());
    CSavingFile::UnmarkSave(mark);
    return failure;
}

wxString CCheckedFile::FinishReplacing(const wxString& temporary, const wxString& path, bool made, wxString failed)
{
    // Named as the user knows it: the temporary file is gone with the failure.
    failed.Replace(temporary, path);
    if (failed.empty() && made)
    {
        errno = 0;
        if (std::rename(temporary.fn_str(), path.fn_str()) != 0)
            failed = wxString::Format(_("Cannot replace %s: %s."), path, wxSysErrorMsgStr(LastError()));
    }
    // Also reached when the rename has just failed. If `fill` gave up without a write failure, the
    // temporary file goes and the returned text is empty.
    if (!failed.empty() || !made)
        ::unlink(temporary.fn_str());
    return failed;
}
