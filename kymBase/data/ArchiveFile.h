#pragma once
// An archive kept open for reading members of it later, from any thread.
//
// An open decodes each channel member into its channel's samples; the archive
// already holds those bytes, so they are not written into the block folder as
// well. The descriptor stays open for as long as a block refers to the archive:
// the kernel keeps an open file's contents even after the file is replaced
// (a later save renames its new file over it) or removed, so the members read
// later are the bytes that were checked at the open.
#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class wxZipEntry;

class CArchiveFile
{
public:
    // The archive at `path` opened for reading; null when it does not open.
    // `mapped`: its bytes mapped too (see Mapped), while this object lives.
    static std::shared_ptr<const CArchiveFile> Open(const wxString& path, bool mapped = false);
    // The same file (not the name: the same contents) opened again, unmapped.
    std::shared_ptr<const CArchiveFile> Reopened() const;
    ~CArchiveFile();
    CArchiveFile(const CArchiveFile&) = delete;
    CArchiveFile& operator=(const CArchiveFile&) = delete;

    // `n` bytes at `offset`; false when the file ends before them or a read fails.
    // Safe from several threads at once (each read says where it reads).
    bool ReadAt(uint64_t offset, void* into, size_t n) const;
    // Asks the kernel to read `n` bytes at `offset` ahead of the reads that follow.
    void WillNeed(uint64_t offset, uint64_t n) const;
    // The file's length in bytes; -1 when unknown.
    int64_t Length() const;
    // True while the file is as it was when opened: the same length and no write
    // since (its modification time; a rename or removal leaves the contents alone). A member read then was checked by
    // its CRC-32 when it was inflated.
    bool Unchanged() const;
    // The whole file mapped read-only (its pages are the page cache's, nothing is
    // copied), or null when it was not mapped.
    const uint8_t* Mapped() const { return m_mapped; }

private:
    explicit CArchiveFile(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor = -1;
    int64_t m_opened_length = -1;
    int64_t m_opened_modified = -1; // nanoseconds
    const uint8_t* m_mapped = nullptr;
    size_t m_mapped_length = 0;
};

// One member of an open archive standing in for a channel file of a block folder.
struct CArchivedMember
{
    std::shared_ptr<const CArchiveFile> archive;
    std::shared_ptr<const wxZipEntry> entry; // the member as the archive's directory gives it
};
