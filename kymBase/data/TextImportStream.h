#pragma once
// The text file of an import, opened for reading through a buffer. A file that
// cannot be opened logs nothing: the import's result code says so.
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/wfstream.h>

#include <memory>

class CTextImportStream
{
public:
    explicit CTextImportStream(const wxString& path)
    {
        wxLogNull quiet;
        m_file = std::make_unique<wxFFileInputStream>(path, "rb");
        if (m_file->IsOk())
            m_buffered = std::make_unique<wxBufferedInputStream>(*m_file);
    }
    bool IsOk() const { return m_buffered != nullptr; }
    wxInputStream& Get() { return *m_buffered; }

private:
    std::unique_ptr<wxFFileInputStream> m_file;
    std::unique_ptr<wxBufferedInputStream> m_buffered;
};
