/*
 * Passes a wxOutputStream's writes and seeks to a CCheckedFile while keeping a shadow position and
 * end of its own. As long as nothing has failed, the real file answers for position and length.
 * After a failure the shadow values answer instead, so a writer above can go on seeking and
 * telling consistently although its bytes are dropped. Close or Finish then gives the true result.
 */
#include "foundation/CheckedFileOutputStream.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <sys/stat.h>

CCheckedFileOutputStream::CCheckedFileOutputStream(const wxString& path, const char* mode) : m_file(path, mode)
{
    // When appending, the shadow values start at the position Tell reports, with -1 taken as 0;
    // otherwise they start at 0.
    if (!m_file.IsOpened())
        m_lasterror = wxSTREAM_WRITE_ERROR;
    else if (std::string_view(mode).find('a') != std::string_view::npos)
        m_position = m_end = static_cast<uint64_t>(std::max<int64_t>(0, m_file.Tell()));
}

CCheckedFileOutputStream::~CCheckedFileOutputStream()
{
    m_file.Close();
}

bool CCheckedFileOutputStream::IsOk() const
{
    return wxOutputStream::IsOk() && m_file.IsOpened();
}

bool CCheckedFileOutputStream::IsSeekable() const
{
    // Asks the open descriptor, not the path, so a pipe or a device such as /dev/full answers
    // false.
    struct stat status{};
    return m_file.IsOpened() && ::fstat(::fileno(m_file.GetHandle()), &status) == 0 && S_ISREG(status.st_mode);
}

wxFileOffset CCheckedFileOutputStream::GetLength() const
{
    if (HasFailed())
        return static_cast<wxFileOffset>(m_end);
    if (!IsSeekable())
        return wxInvalidOffset;
    struct stat status{};
    // What is still in the library's buffer counts too.
    if (!m_file.Flush() || ::fstat(::fileno(m_file.GetHandle()), &status) != 0)
        return wxInvalidOffset;
    return static_cast<wxFileOffset>(status.st_size);
}

bool CCheckedFileOutputStream::Close()
{
    const bool closed = m_file.Close();
    // The result covers the time since opening, so a write dropped long before shows up as a
    // stream error here.
    m_lasterror = closed ? wxSTREAM_NO_ERROR : wxSTREAM_WRITE_ERROR;
    return closed;
}

bool CCheckedFileOutputStream::Finish(bool durable)
{
    // The results can be ignored: a failure is kept in m_file, and Close returns it.
    if (durable)
        m_file.Sync();
    else
        m_file.Flush();
    return Close();
}

void CCheckedFileOutputStream::Advance(size_t size)
{
    m_handed += size;
    m_position += size;
    // Writing over earlier bytes leaves the end alone: with position 40 and end 100, ten bytes
    // give position 50 and end 100.
    m_end = std::max(m_end, m_position);
}

size_t CCheckedFileOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    // Done before any check, so dropped bytes count too.
    Advance(size);
    m_lasterror = m_file.IsOpened() ? wxSTREAM_NO_ERROR : wxSTREAM_WRITE_ERROR;
    if (!m_file.IsOpened())
        return 0;
    if (!HasFailed() && !m_file.Write(buffer, size) && !m_failure_told)
    {
        m_failure_told = true;
        OnFailure();
    }
    return size;
}

wxFileOffset CCheckedFileOutputStream::OnSysSeek(wxFileOffset pos, wxSeekMode mode)
{
    m_lasterror = wxSTREAM_NO_ERROR;
    if (!HasFailed())
    {
        const int whence = mode == wxFromStart ? SEEK_SET : mode == wxFromCurrent ? SEEK_CUR : SEEK_END;
        // A seek hands the library's buffer to the kernel: a full disk may show here.
        if (m_file.Seek(pos, whence))
        {
            const int64_t at = m_file.Tell();
            if (at >= 0)
                m_position = static_cast<uint64_t>(at);
            return at;
        }
        if (!m_failure_told)
        {
            m_failure_told = true;
            OnFailure();
        }
    }
    // The seek is worked out on the shadow values: with an end of 100, -20 from the end gives 80.
    // A target before the start becomes 0. m_end stays until a later write passes it.
    const wxFileOffset base = mode == wxFromStart     ? 0
                              : mode == wxFromCurrent ? static_cast<wxFileOffset>(m_position)
                                                      : static_cast<wxFileOffset>(m_end);
    m_position = static_cast<uint64_t>(std::max<wxFileOffset>(0, base + pos));
    return static_cast<wxFileOffset>(m_position);
}

wxFileOffset CCheckedFileOutputStream::OnSysTell() const
{
    if (HasFailed())
        return static_cast<wxFileOffset>(m_position);
    const int64_t at = m_file.Tell();
    return at < 0 ? static_cast<wxFileOffset>(m_position) : at;
}
