#pragma once
// An output stream that gathers what is written into a byte string. Its storage
// grows geometrically, so that the many small writes of a text writer cost time
// linear in the bytes whatever the allocator does (a memory stream that grows by
// each write's size is copied whole on every write where realloc cannot extend
// in place, as under the address sanitizer).
#include <wx/stream.h>

#include <string>

class CByteOutputStream : public wxOutputStream
{
public:
    const std::string& GetBytes() const { return m_bytes; }
    std::string TakeBytes() { return std::move(m_bytes); }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        m_bytes.append(static_cast<const char*>(buffer), size);
        return size;
    }
    wxFileOffset OnSysTell() const override { return static_cast<wxFileOffset>(m_bytes.size()); }

private:
    std::string m_bytes;
};
