#pragma once
// An output stream over a CCheckedFile, for writers that need a wxOutputStream
// (zip, text streams): the first failure of a write, a seek, the flush or the
// close is kept with its reason, and the file is closed once. Seekable on a
// regular file, as the toolkit's file streams are, so that a zip written
// through it is the same byte for byte.
//
// After a failure the stream takes the rest of the bytes without writing them
// and still tells the writer above that all is well: the toolkit's zip layer
// breaks on a failed write (an assertion, then a crash in its destructor), so
// the failure is told by Close and Finish, which every writer must check.
#include "foundation/CheckedFile.h"

#include <wx/stream.h>

#include <cstdint>

class CCheckedFileOutputStream : public wxOutputStream
{
public:
    CCheckedFileOutputStream(const wxString& path, const char* mode = "wb");
    ~CCheckedFileOutputStream() override;

    // Open and not closed; also after a failure (see above): HasFailed tells.
    bool IsOk() const override;
    bool IsSeekable() const override;
    wxFileOffset GetLength() const override;
    // Closes the file once; true when nothing failed since it was opened.
    bool Close() override;

    // Flushed, synced to the disk when durable, and closed; true when nothing failed.
    bool Finish(bool durable);

    bool HasFailed() const { return !m_file.IsOk(); }
    int GetError() const { return m_file.GetError(); }
    wxString GetErrorText() const { return m_file.GetErrorText(); }
    // Every byte the writer handed over, also those dropped after a failure.
    uint64_t GetHandedBytes() const { return m_handed; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;
    wxFileOffset OnSysSeek(wxFileOffset pos, wxSeekMode mode) override;
    wxFileOffset OnSysTell() const override;

    CCheckedFile& File() { return m_file; }
    const CCheckedFile& File() const { return m_file; }
    // Called once, at the first failure found while writing or seeking.
    virtual void OnFailure() {}

private:
    void Advance(size_t size);

    // Tell() is not const: it may keep a failure.
    mutable CCheckedFile m_file;
    bool m_failure_told = false;
    uint64_t m_handed = 0;
    // Where the file would stand without the failure, for the seeks after it.
    uint64_t m_position = 0;
    uint64_t m_end = 0;
};
