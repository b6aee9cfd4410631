#pragma once
// The block members of a data file as a whole: which member names a reader
// accepts, the archive comment that carries the CRC total of the block members,
// and the loading of every block of an archive such that a damaged or hostile
// file changes nothing already loaded.
//
// Member names: "blk<N>/<member>" with N a decimal block number (no sign, no
// leading zeros, below MAX_BLOCKS) and <member> one of "blk_setting.txt",
// "marks.txt", "artifacts.txt", "data.txt", "CH%03d.dat", "vgvideo.mp4",
// "videocapture.txt", "gazepoint.txt". Anything else under "blk" (other folders, "..", absolute
// or drive paths, backslashes, unknown names) is refused.
#include "data/ArchiveFile.h"
#include "data/Block.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class wxInputStream;
class wxZipOutputStream;

// The outcome of loading the blocks of an archive: a result code of the shared
// error table and, on failure, which member or check failed.
struct CBlockLoadResult
{
    int32_t code = 0;
    wxString detail;
    // When a file of the block folders could not be written (a full disk, say):
    // what failed in the system's words, naming the file, and its errno.
    wxString writeFailure;
    int writeError = 0;
    bool Ok() const { return code == 0; }
};

// The loading of every block of an archive (CBlockMembers::LoadBlocks) in three
// parts, so that the part that takes the time may run on another thread while the
// calling thread goes on: Begin reads and checks everything but the channel files
// and makes the blocks with their settings and channels (which hold toolkit
// objects that must stay on the calling thread); InflateChannels inflates the
// channel files into those channels on worker threads, touching only what this
// load made; Finish checks the outcome, moves the staged block folders into place
// and hands the blocks out. Begin and Finish run on one thread; InflateChannels
// between them on any (or not at all when Begin failed). Whatever Finish did not
// hand out goes with the load.
class CBlockLoad
{
public:
    CBlockLoad(const wxString& path, const wxString& blockRoot, const CProgressGauge& gauge = {},
               const CStatusText& status = {}, bool checkComment = true);
    ~CBlockLoad();
    CBlockLoad(const CBlockLoad&) = delete;
    CBlockLoad& operator=(const CBlockLoad&) = delete;

    // False when the archive failed a check (Finish says which).
    bool Begin();
    void InflateChannels();
    // After Begin: the most channel members any one block has.
    size_t MostChannelsOfABlock() const;
    CBlockLoadResult Finish(std::vector<std::unique_ptr<CBlock>>& blocks);

private:
    struct CChannelMember;
    const wxString m_path;
    const wxString m_root;
    const CProgressGauge m_gauge;
    const CStatusText m_status;
    const bool m_check_comment;
    wxString m_staging;
    std::vector<std::unique_ptr<CBlock>> m_loaded;
    std::vector<CChannelMember> m_channels;
    std::shared_ptr<const CArchiveFile> m_archive; // what the blocks keep
    CBlockLoadResult m_failure;
    int32_t m_inflated = 0;
    size_t m_inflate_failed = 0;
};

class CBlockMembers
{
public:
    // More blocks than this is not a recording but a damaged or hostile file.
    static constexpr int32_t MAX_BLOCKS = 10000;
    // More members than this is not a recording either: a long experiment has
    // some hundred blocks of a few text members and a channel file per recorded
    // channel (a thousand blocks of 32 channels stay below it). Each member costs
    // a reader a file in its staging folder, so this also bounds the files written.
    static constexpr size_t MAX_MEMBERS = 50000;
    // Text members (settings, marks, artifacts, video reference) larger than this are refused.
    static constexpr uint64_t MAX_TEXT_MEMBER_BYTES = 64u * 1024u * 1024u;

    enum EMember : int32_t
    {
        MEMBER_NONE = -1,
        MEMBER_SETTINGS = 0,
        MEMBER_MARKS,
        MEMBER_ARTIFACTS,
        MEMBER_DATA_TEXT,
        MEMBER_CHANNEL,
        MEMBER_VIDEO,
        MEMBER_VIDEO_CAPTURE,
        MEMBER_GAZEPOINT
    };

    // Splits a zip member name (internal form, '/' separators) into block number,
    // member kind and file name; for a channel file also its channel number. False
    // for any name the reader must not use.
    static bool ParseMemberName(const wxString& name, int32_t& block, EMember& kind, wxString& file,
                                int32_t& channel);
    // True for names in the block area ("blk" followed by a digit): the reader must
    // either accept them or refuse the archive.
    static bool IsBlockMemberName(const wxString& name);

    // The prefix of block n: "blk%d" and the path separator.
    static wxString Prefix(int32_t block);
    // The archive comment: the CRC total in decimal.
    static wxString FormatComment(uint32_t crc);
    // False when the comment is not exactly a decimal 32-bit number equal to crc.
    static bool CheckComment(const wxString& comment, uint32_t crc);

    // Writes every block's members (block n under Prefix(n)), adding to crc.
    static int32_t WriteBlocks(wxZipOutputStream& zip, std::vector<CBlock*> const& blocks, uint32_t& crc,
                               const CStatusText& status = {});
    // Saves the blocks as a data file holding only block members, atomically (a
    // temporary file beside the target, renamed over it when complete).
    static int32_t SaveBlocks(const wxString& path, const std::vector<CBlock*>& blocks,
                              const CStatusText& status = {});

    // Loads every block of the archive. The members are first extracted below a
    // staging folder inside blockRoot and checked (names, block numbers in order
    // without gaps, settings first, counts, channel files, the CRC total against the
    // comment); only when everything holds are the staged folders moved to
    // blockRoot/blk<N> and the new blocks handed out in `blocks` (replaced whole).
    // On failure `blocks` and blockRoot's block folders are left as they were.
    // Members outside the block area are skipped (the document reads them).
    // checkComment false: the caller compares the comment with the CRC total of
    // the whole archive itself (a document container carries more than blocks).
    static CBlockLoadResult LoadBlocks(const wxString& path, const wxString& blockRoot,
                                       std::vector<std::unique_ptr<CBlock>>& blocks,
                                       const CProgressGauge& gauge = {}, const CStatusText& status = {},
                                       bool checkComment = true);

    // The file LoadBlocks leaves in a block folder whose channel files stay members
    // of the opened data file instead of files of the folder (CBlock::
    // SetArchivedChannel): the data file's path and, for each such channel file,
    // its name, CRC-32 and length. A crash recovery packs the block folders; it
    // copies these channel files from the data file when that still holds them.
    static const wxString ARCHIVED_CHANNELS_FILE; // "archived_channels.txt"
    struct CArchivedChannelFile
    {
        wxString name; // "CH%03d.dat"
        uint32_t crc = 0;
        uint64_t size = 0;
    };
    struct CArchivedChannels
    {
        wxString archive; // absolute path
        std::vector<CArchivedChannelFile> files;
    };
    static bool WriteArchivedChannels(const wxString& folder, const CArchivedChannels& list);
    // False when the folder has no such file or it does not read as one.
    static bool ReadArchivedChannels(const wxString& folder, CArchivedChannels& list);
    // For each listed file, in order, the member of list.archive that holds it: a
    // channel member of that name, CRC-32 and length (in whichever block a later
    // save put it); an empty one when the archive is gone or no longer holds it.
    static std::vector<CArchivedMember> FindArchivedChannels(const CArchivedChannels& list);
};
