#pragma once
// A file written through the C library that keeps the first failure of its
// opening, writes, flushes, sync and close with the system's reason, and that
// closes its handle exactly once: after the first fclose the handle is gone,
// whatever fclose returned (the toolkit's wxFFile keeps it when fclose fails
// and closes it again in its destructor).
#include <wx/string.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string_view>

class wxMBConv;

class CCheckedFile
{
public:
    CCheckedFile() = default;
    // Opens at once; IsOpened and GetErrorText tell how that went.
    CCheckedFile(const wxString& path, const char* mode);
    // Closes a file still open. Its result is lost here: a writer that cares calls Close.
    ~CCheckedFile();
    CCheckedFile(const CCheckedFile&) = delete;
    CCheckedFile& operator=(const CCheckedFile&) = delete;

    // Closes an open file first (its result is kept if it failed), then opens
    // `path` with an fopen mode and forgets the failures of an earlier file.
    bool Open(const wxString& path, const char* mode);
    bool IsOpened() const { return m_file != nullptr; }
    const wxString& GetPath() const { return m_path; }

    // Every byte or none: false when a failure was kept, now or before (nothing
    // more is written after the first failure, so the file has no gaps).
    bool Write(const void* data, size_t size);
    bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
    bool Write(const wxString& text, const wxMBConv& conv);
    // The library's buffer handed to the kernel.
    bool Flush();
    // Flushed and on the disk (fsync), for a file that must survive a power cut.
    bool Sync();
    bool Seek(int64_t offset, int whence);
    // The position, -1 with the failure kept when it cannot be told.
    int64_t Tell();
    // Closes the handle once. True when nothing failed since the file was opened.
    bool Close();

    // Whether nothing failed so far (also true before any Open).
    bool IsOk() const { return m_error == 0; }
    // The errno of the first failure, 0 when none.
    int GetError() const { return m_error; }
    // The first failure for a message: what failed, the file and the system's
    // reason ("Cannot write /a/b: No space left on device."); empty when none.
    wxString GetErrorText() const;
    // The C library's handle while open (for setvbuf, ftruncate); never fclose it.
    FILE* GetHandle() const { return m_file; }
    // Keeps a failure found by the caller (a quota of its own) as if a write had failed.
    void SetWriteFailure(int error) { Keep(WRITING, error); }

    // The whole file `path` made of `bytes`: opened ("wb" or "ab"), written and
    // closed. The failure's text, empty on success.
    static wxString WriteWhole(const wxString& path, std::string_view bytes, const char* mode = "wb");
    // `bytes` written to a temporary file beside `path`, flushed (and synced
    // when durable), closed and renamed over `path`: a failure leaves the old
    // file as it was and no temporary behind. The failure's text (naming `path`),
    // empty on success.
    static wxString ReplaceWhole(const wxString& path, std::string_view bytes, bool durable = false);
    // The same for a file written a piece at a time: `fill` writes into the
    // temporary file and answers false when it could not make the content
    // (nothing replaced then; the text is empty when no write failed).
    static wxString ReplaceWith(const wxString& path, const std::function<bool(CCheckedFile&)>& fill,
                                bool durable = false);
    // The end of a replacement written into `temporary` (CSavingFile::PathFor(path))
    // by the caller: renamed over `path` when it was `made` whole and nothing
    // `failed`, else removed. The failure's text naming `path`, empty on success.
    static wxString FinishReplacing(const wxString& temporary, const wxString& path, bool made, wxString failed);

    // The text of the latest failure of a checked file on the calling thread,
    // cleared by the call: an operation that writes through layers which pass
    // on only a result code takes it to say why (clear it first).
    static wxString TakeLastFailure();
    // The same failure with its errno (0 and an empty text when none), for a
    // message that names another file than the one written (a temporary one).
    struct CFailure
    {
        wxString text;
        int error = 0;
    };
    static CFailure TakeLastFailureDetails();

    // Tests where no small disk can be mounted: a file opened for writing in
    // this folder (empty: none) is created, but the kernel refuses each byte
    // written to it with ENOSPC, as a full disk does.
    static void SetFullFolderForTesting(const wxString& folder);

private:
    enum EStep
    {
        OPENING,
        WRITING,
        FLUSHING,
        SYNCING,
        SEEKING,
        CLOSING
    };
    void Keep(EStep step, int error);

    FILE* m_file = nullptr;
    wxString m_path;
    int m_error = 0;
    EStep m_failed_step = OPENING;
};
