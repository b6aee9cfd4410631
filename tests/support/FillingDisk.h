#pragma once
// An output stream standing for a disk that fills up: it takes `room` bytes
// (and keeps them), then reports a write error.
#include <wx/stream.h>

#include <algorithm>
#include <string>

class CFillingDisk : public wxOutputStream
{
public:
    explicit CFillingDisk(size_t room) : m_room(room) {}
    size_t taken = 0;
    std::string bytes;

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        const size_t n = std::min(size, m_room - taken);
        bytes.append(static_cast<const char*>(buffer), n);
        taken += n;
        if (n < size)
            m_lasterror = wxSTREAM_WRITE_ERROR;
        return n;
    }

private:
    size_t m_room;
};
