#pragma once
// The document container: one zip archive that holds a data file (".kymdata"),
// a settings file (".kymset"), an exported data file, or a sequence file
// (".kymseq"). Fixed here in one place: the member names and their order for
// each use, the member kind the data module writes or reads for each member, the
// document keys at the head of "Views.txt", the integrity comment (the sum modulo
// 2^32 of the CRC-32 of every member, in decimal), and the checks every member
// name from a file passes before it is used.
//
// The names themselves come from SharedConstants, the data module's kinds from
// SettingsMemberKind, the block members and their checks from CBlockMembers.
#include "datamodule/SettingsMemberKind.h"
#include "foundation/ArchiveComment.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

class CZipMemberStream;
class wxCLocaleTextInputStream;
class wxCLocaleTextOutputStream;
class wxOutputStream;
class wxZipOutputStream;

// What the container is written as.
enum class EContainerUse : int32_t
{
    DATA_FILE = 0,      // the whole document with every block
    SETTINGS_FILE,      // no blocks, no journal table, no audit trail
    EXPORTED_DATA_FILE, // the displayed range, renumbered from block 0
    SEQUENCE_FILE       // only "out_seq.txt", no comment
};

// The members of the container, in the order the data-file writer puts them in.
enum class EContainerMember : int32_t
{
    INFO = 0,         // "info.txt", kind 4
    VIEWS,            // "Views.txt": document keys, views, then kind 0, then the text-import block
    IMPORT,           // "import.txt": written and read by the document
    ACQ_SETTINGS,     // "acq_setting.txt", kind 1
    JOURNAL,          // "journal.xml", kind 5
    JOURNAL_TABLE,    // "jrnl_table.txt", kind 10
    AUDIT,            // "audit.txt", kind 7
    SEQUENCES,        // "out_seq.txt", kind 3
    ERG,              // "erg_setting.txt", kind 9, always empty
    EEG,              // "eeg_montage.txt", kind 11
    BLOCKS,           // "blk<N>/..." members, kind 2 (CBlockMembers)
    MEDIA,            // "Media/<file>": the document's media folder, raw bytes
    METABOLIC,        // "metabolic_protocol.txt", kind 12
    MACROS,           // "macro.txt", kind 13
    EVENTS,           // "event.txt", kind 14
    MACRO_FILES,      // "MacroFile/<file>": the document's macro-file folder, raw bytes
    MET_GRAPH,        // "met_graphdata.txt", kind 15
    GAZEPOINT,        // "gazepoint_set.txt", kind 16
    PLAYBACK,         // "playback.txt", kind 8: read, never written
    UNKNOWN           // a safe name no reader knows (a later version's member)
};

// One row of the member table.
struct CContainerMemberInfo
{
    EContainerMember member;
    const wxString* name; // fixed member name, or the folder name for MEDIA/MACRO_FILES; "blk" for BLOCKS
    int32_t kind;         // SettingsMemberKind for the data module, -1 when the document writes it
    bool inDataFile;      // SEQUENCES only when asked (see GetMemberOrder)
    bool inSettingsFile;
    bool inExportedFile;
};

// A member name read from an archive, checked and classified.
struct CMemberName
{
    EContainerMember member = EContainerMember::UNKNOWN;
    int32_t kind = -1;  // the data module's kind to read it with, -1 for document members / unknown
    wxString fileName;  // MEDIA / MACRO_FILES: the plain file name inside the folder
    bool refused = false; // unsafe or malformed: the reader must not use the member (nor its bytes)
};

// The document keys at the head of "Views.txt".
struct CDocumentKeys
{
    static constexpr uint32_t TOOLBAR_ALWAYS_VISIBLE = 0x3C000; // bits 14..17 set on every read
    static constexpr uint32_t DEFAULT_VOLTMETER_PANEL_SIZE = 300;
    static constexpr int32_t MAX_VIEWS = 1000; // a larger view count is a damaged file
    // Bits of toolbarVisible, the layout flags word.
    static constexpr uint32_t LAYOUT_STIM_TOOLS = 0x1;
    static constexpr uint32_t LAYOUT_METERS = 0x2;
    static constexpr uint32_t LAYOUT_XY = 0x4;
    static constexpr uint32_t LAYOUT_PV_LOOP = 0x8;
    static constexpr uint32_t LAYOUT_VALUE_GRIDS_HIDDEN = 0x10;
    static constexpr uint32_t LAYOUT_EEG_MONTAGE = 0x40;
    static constexpr uint32_t LAYOUT_IMAGE = 0x80;
    static constexpr uint32_t LAYOUT_MEDIA = 0x100;
    static constexpr uint32_t LAYOUT_EYE_TRACKING = 0x200;
    static constexpr uint32_t LAYOUT_IMU = 0x2000;
    static constexpr uint32_t LAYOUT_MAIN_TOOLBAR = 0x4000;
    static constexpr uint32_t LAYOUT_VIEWS_TOOLBAR = 0x8000;
    static constexpr uint32_t LAYOUT_MACRO_TOOLBAR = 0x20000;
    static constexpr uint32_t LAYOUT_CHAMBER = 0x40000;

    double displayStart = 0.0;
    uint32_t toolbarVisible = 0;
    uint32_t voltmeterPanelSize = DEFAULT_VOLTMETER_PANEL_SIZE;
    uint32_t spiroExportIndices = 0xFFFFFFFFu;
    uint32_t ecgExportIndices = 0xFFFFFFFFu;
    uint32_t bpExportIndices = 0xFFFFFFFFu;
    uint32_t peakExportIndices = 0xFFFFFFFFu;
    int32_t currentView = 0;
    int32_t fileTimeMode = 0;

    // Writes the keys in their fixed order and "NUM_VIEWS <viewCount>" with CR LF;
    // without withPanelSize the "VOLTMETER_PANEL_SIZE: " line is left out.
    void Write(wxCLocaleTextOutputStream& out, int32_t viewCount, bool withPanelSize = true) const;
    // Reads words until one contains "NUM_VIEWS", taking the value after each key
    // it meets; a missing key leaves its field as it was. On return `viewCount` is
    // the count after "NUM_VIEWS" (0 for a count of zero or less). Result 0; 16 when
    // "NUM_VIEWS" or its count is missing or the count is above MAX_VIEWS (the keys
    // read before stay taken).
    int32_t Read(wxCLocaleTextInputStream& in, int32_t& viewCount);
};

// Writes the members of a container through one zip stream and counts the CRC
// total for the comment. Text and raw members go through Begin/Stream/End (each
// gathered and deflated whole, CZipMemberStream); the block writer uses Zip()
// with CrcTotal() (it counts its own members).
class CContainerWriter
{
public:
    explicit CContainerWriter(wxZipOutputStream& zip);
    ~CContainerWriter();
    CContainerWriter(const CContainerWriter&) = delete;
    CContainerWriter& operator=(const CContainerWriter&) = delete;

    // Opens a member (deflated, dated now); false when the zip stream has failed.
    bool BeginMember(const wxString& name);
    // The stream to write the open member's bytes into (CRC counted).
    wxOutputStream& Stream();
    // Closes the member and adds its CRC to the total; false on a write error.
    bool EndMember();
    // A whole member at once (an empty text gives an empty member).
    bool WriteMember(const wxString& name, const void* data, size_t size);
    // MEDIA or MACRO_FILES: one member "<folder name>/<file name>" per plain file
    // directly in `folder` (no sub-folders, hidden files or symbolic links; files
    // whose names are not safe or that do not open are left out; they are deflated
    // side by side). A folder that does not exist gives no member. False on a
    // write error or a file that fails while it is read.
    bool WriteFolderMembers(EContainerMember which, const wxString& folder);

    wxZipOutputStream& Zip() { return m_zip; }
    uint32_t& CrcTotal() { return m_total; }
    // Sets the comment to the CRC total (unless the use is SEQUENCE_FILE) and
    // closes the zip stream; false when anything failed.
    bool Finish(EContainerUse use);

private:
    wxZipOutputStream& m_zip;
    std::unique_ptr<CZipMemberStream> m_member;
    uint32_t m_total = 0;
    bool m_ok = true;
};

class CDocumentContainer
{
public:
    // Folder names inside the archive are MEDIA_FOLDER and MACRO_FILE (SharedConstants).
    // The line after the view blocks (with its trailing blank).
    static const wxString END_MAIN_VIEWS;           // "END_MAIN_VIEWS "

    // The member table, in the data-file writer's order (PLAYBACK last, read only).
    static const std::vector<CContainerMemberInfo>& GetMemberTable();
    static const CContainerMemberInfo& GetInfo(EContainerMember member);
    // The members a use holds, in writing order (withSequences adds "out_seq.txt"
    // to a data file).
    static std::vector<EContainerMember> GetMemberOrder(EContainerUse use, bool withSequences = false);

    // Checks and classifies a member name as read from an archive (internal form).
    // Names under "Media/" (or "<translatedMedia>/", when given) and "MacroFile/"
    // are folder members whatever else they contain; "blk..." names must pass the
    // block checks; other names must equal a known member exactly. Unsafe names
    // (absolute, "..", backslash, drive, control characters, nested folders under
    // Media or MacroFile, directory entries) come back refused.
    static CMemberName ClassifyMemberName(const wxString& name, const wxString& translatedMedia = wxString());

    // The path of a media or macro member below `folder`: folder + separator +
    // the checked file name. False (path untouched) for any name that is not a
    // plain safe file name; never joins an unchecked name.
    static bool JoinFolderMemberPath(const wxString& folder, const wxString& fileName, wxString& path);

    // The integrity comment: the total as an unsigned decimal number.
    static wxString FormatComment(uint32_t crcTotal);
    static ECommentCheck CheckComment(const wxString& comment, uint32_t crcTotal);
};
