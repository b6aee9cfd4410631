#include "foundation/CheckedFileOutputStream.h"

#include <cstdio>
#include <sys/stat.h>

CCheckedFileOutputStream::CCheckedFileOutputStream(const wxString& path, const char* mode) : m_file(path, mode)
{
    if (!m_file.IsOpened())
        m_lasterror = wxSTREAM_WRITE_ERROR;
}

CCheckedFileOutputStream::~CCheckedFileOutputStream()
{
    m_file.Close();
}

bool CCheckedFileOutputStream::IsOk() const
{
    return wxOutputStream::IsOk() && m_file.IsOk() && m_file.IsOpened();
}

bool CCheckedFileOutputStream::IsSeekable() const
{
    struct stat status{};
    return m_file.IsOpened() && ::fstat(::fileno(m_file.GetHandle()), &status) == 0 && S_ISREG(status.st_mode);
}

wxFileOffset CCheckedFileOutputStream::GetLength() const
{
    if (!IsSeekable())
        return wxInvalidOffset;
    // What is still in the library's buffer counts too.
    const int64_t at = m_file.Tell();
    if (at < 0 || !m_file.Seek(0, SEEK_END))
        return wxInvalidOffset;
    const int64_t end = m_file.Tell();
    m_file.Seek(at, SEEK_SET);
    return end;
}

bool CCheckedFileOutputStream::Close()
{
    const bool closed = m_file.Close();
    if (!closed)
        m_lasterror = wxSTREAM_WRITE_ERROR;
    return closed;
}

void CCheckedFileOutputStream::Sync()
{
    wxOutputStream::Sync();
    if (!m_file.Flush())
        m_lasterror = wxSTREAM_WRITE_ERROR;
}

bool CCheckedFileOutputStream::Finish(bool durable)
{
    if (durable)
        m_file.Sync();
    else
        m_file.Flush();
    return Close();
}

size_t CCheckedFileOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    if (!m_file.Write(buffer, size))
    {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    m_lasterror = wxSTREAM_NO_ERROR;
    return size;
}

wxFileOffset CCheckedFileOutputStream::OnSysSeek(wxFileOffset pos, wxSeekMode mode)
{
    const int whence = mode == wxFromStart ? SEEK_SET : mode == wxFromCurrent ? SEEK_CUR : SEEK_END;
    if (!m_file.Seek(pos, whence))
    {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return wxInvalidOffset;
    }
    return m_file.Tell();
}

wxFileOffset CCheckedFileOutputStream::OnSysTell() const
{
    const int64_t at = m_file.Tell();
    return at < 0 ? wxInvalidOffset : at;
}
