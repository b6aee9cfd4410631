#include "data/ZipMemberStream.h"

#include "data/DeflatedMember.h"
#include "foundation/Crc32.h"

#include <wx/datetime.h>
#include <wx/zipstrm.h>

#include <new>

CZipMemberStream::CZipMemberStream(wxZipOutputStream& zip, size_t memoryLimit) : m_zip(zip), m_limit(memoryLimit)
{
}

CZipMemberStream::~CZipMemberStream()
{
    // A member left open goes in as it is, so the archive stays whole.
    uint32_t ignored = 0;
    if (m_open)
        End(ignored);
}

bool CZipMemberStream::Begin(const wxString& name)
{
    bool ok = true;
    uint32_t ignored = 0;
    if (m_open)
        ok = End(ignored);
    m_name = name;
    m_time = CDeflatedMember::Now();
    m_buffer.clear();
    m_crc = 0;
    m_streaming = false;
    m_failed = false;
    m_open = true;
    m_lasterror = wxSTREAM_NO_ERROR;
    return ok && m_zip.IsOk();
}

void CZipMemberStream::Expect(uint64_t bytes)
{
    if (m_open && !m_streaming && bytes <= m_limit)
    {
        try
        {
            m_buffer.reserve(static_cast<size_t>(bytes));
        }
        catch (const std::bad_alloc&)
        {
            // Grown as the bytes come, or streamed.
        }
    }
}

void CZipMemberStream::Abandon()
{
    if (m_open && m_streaming)
        CloseStreamed();
    m_open = false;
    std::vector<char>().swap(m_buffer);
}

bool CZipMemberStream::StartStreaming()
{
    wxDateTime time;
    time.SetFromDOS(m_time);
    // The level holds for the entry the zip stream opens next; it is set back
    // once this entry is closed.
    m_zip_level = m_zip.GetLevel();
    m_zip.SetLevel(STREAMING_LEVEL);
    m_streaming = true;
    if (!m_zip.PutNextEntry(m_name, time) || !m_zip.IsOk())
        return false;
    if (!m_buffer.empty())
    {
        m_zip.Write(m_buffer.data(), m_buffer.size());
        if (!m_zip.IsOk() || m_zip.LastWrite() != m_buffer.size())
            return false;
        m_crc = Crc32(m_crc, m_buffer.data(), m_buffer.size());
    }
    std::vector<char>().swap(m_buffer);
    return true;
}

bool CZipMemberStream::CloseStreamed()
{
    const bool ok = m_zip.CloseEntry() && m_zip.IsOk();
    m_zip.SetLevel(m_zip_level);
    m_streaming = false;
    return ok;
}

size_t CZipMemberStream::OnSysWrite(const void* buffer, size_t size)
{
    if (!m_open || m_failed)
    {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    if (!m_streaming && m_buffer.size() + size > m_limit && !StartStreaming())
        m_failed = true;
    if (!m_failed && m_streaming)
    {
        m_zip.Write(buffer, size);
        const size_t written = m_zip.LastWrite();
        // Only the bytes that reached the member count.
        m_crc = Crc32(m_crc, buffer, written);
        m_failed = written != size || !m_zip.IsOk();
    }
    else if (!m_failed)
    {
        try
        {
            const auto* bytes = static_cast<const char*>(buffer);
            m_buffer.insert(m_buffer.end(), bytes, bytes + size);
        }
        catch (const std::bad_alloc&)
        {
            m_failed = true;
        }
    }
    if (m_failed)
    {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
    return size;
}

bool CZipMemberStream::End(uint32_t& crcTotal)
{
    if (!m_open)
        return false;
    m_open = false;
    bool ok = !m_failed && m_zip.IsOk();
    if (ok && m_streaming)
        ok = CloseStreamed();
    else if (ok)
    {
        CDeflatedMember member;
        ok = member.Make(m_name, m_buffer.data(), m_buffer.size(), m_time);
        if (ok)
        {
            std::vector<char>().swap(m_buffer); // the raw bytes are no longer needed
            m_crc = member.GetCrc();
            ok = member.CopyInto(m_zip);
        }
        else
            // Out of memory for the deflated copy: the streaming writer needs none.
            ok = StartStreaming() && CloseStreamed();
    }
    if (m_streaming)
        CloseStreamed(); // after a failure: the zip stream's level comes back all the same
    std::vector<char>().swap(m_buffer);
    if (ok)
        crcTotal += m_crc;
    else
        m_lasterror = wxSTREAM_WRITE_ERROR;
    return ok;
}

bool CZipMemberStream::WriteWhole(wxZipOutputStream& zip, const wxString& name, const void* data, size_t size,
                                  uint32_t& crcTotal)
{
    if (!zip.IsOk())
        return false;
    CDeflatedMember member;
    if (size <= DEFAULT_MEMORY_LIMIT && member.Make(name, data, size, CDeflatedMember::Now()))
    {
        if (!member.CopyInto(zip))
            return false;
        crcTotal += member.GetCrc();
        return true;
    }
    // Too large (or no memory) for a deflated copy beside the bytes: streamed.
    CZipMemberStream stream(zip);
    if (!stream.Begin(name) || !stream.StartStreaming())
    {
        stream.Abandon();
        return false;
    }
    stream.Write(data, size);
    if (!stream.IsOk() || stream.LastWrite() != size)
    {
        stream.Abandon();
        return false;
    }
    return stream.End(crcTotal);
}
