#pragma once
// An output stream over a CCheckedFile, for writers that need a wxOutputStream
// (zip, text streams): the first failure of a write, the flush or the close is
// kept with its reason, and the file is closed once. Seekable on a regular
// file, as the toolkit's file streams are, so that a zip written through it is
// the same byte for byte.
#include "foundation/CheckedFile.h"

#include <wx/stream.h>

class CCheckedFileOutputStream : public wxOutputStream
{
public:
    CCheckedFileOutputStream(const wxString& path, const char* mode = "wb");
    ~CCheckedFileOutputStream() override;

    bool IsOk() const override;
    bool IsSeekable() const override;
    wxFileOffset GetLength() const override;
    // Flushes and closes the file once; true when nothing failed.
    bool Close() override;
    void Sync() override;

    // Flushed, synced to the disk when durable, and closed; true when nothing failed.
    bool Finish(bool durable);

    CCheckedFile& File() { return m_file; }
    const CCheckedFile& File() const { return m_file; }
    int GetError() const { return m_file.GetError(); }
    wxString GetErrorText() const { return m_file.GetErrorText(); }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override;

private:
    // Tell() is not const: it may keep a failure.
    mutable CCheckedFile m_file;
};
