// Loading a document container. The file comes from outside and is not trusted:
// the whole archive is read and checked before anything of the open document
// changes - every member name classified (no "..", absolute paths, nested or
// unknown block members), sizes and counts bounded, the CRC-32 total compared
// with the comment, every settings member parsed into a copy of the data
// module's state and the blocks loaded into a staging folder. Only a sound file
// replaces the document; a bad one leaves it as it was, with a clear message.
#include "document/VgfDocument.h"

#include "data/BlockMembers.h"
#include "data/BlockPrefetch.h"
#include "data/MemberText.h"
#include "foundation/CheckedFile.h"
#include "foundation/CLocaleTextInputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"
#include "foundation/SharedConstants.h"
#include "foundation/Folders.h"
#include "macros/EventMacros.h"

#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Media and macro files: pictures, sounds, videos and stimulus tables a person
// attaches to a document; a thousand of them is far beyond any real one.
constexpr size_t MAX_FOLDER_FILES = 1000;
// Media and macro files are streamed to a staging folder until the file is
// known to be sound; these bound what they may put on the disk.
constexpr uint64_t MAX_FOLDER_MEMBER_BYTES = uint64_t{256} << 20;
constexpr uint64_t MAX_FOLDER_BYTES_TOTAL = uint64_t{1} << 30;
// The settings texts are held in memory until every one was read: each is
// bounded by CMemberText::MAX_MEMBER_BYTES, all of them together by this.
constexpr uint64_t MAX_TEXT_BYTES_TOTAL = uint64_t{256} << 20;
constexpr size_t MEMBER_COPY_CHUNK = 65536;

// Why a file is refused, said once the zip layer's own complaints are no longer silenced.
struct CRefusal
{
    int code;
    wxString text;
};

struct CFolderFile
{
    EContainerMember folder;
    wxString name;
    wxString staged; // where its bytes wait, in the staging folder
};

// What the check of a container found, ready to be taken over.
struct CScannedContainer
{
    std::vector<std::pair<int, std::string>> settings; // data module members, in archive order
    std::string viewsHead;                               // document keys and views of "Views.txt"
    std::string importBlock;                             // "import.txt"
    bool views = false;
    bool acqSettings = false;
    bool playback = false;
    bool unknown = false;
    std::vector<CFolderFile> folderFiles;
};

// Splits "Views.txt" after the line "END_MAIN_VIEWS": the head is the
// document's, the rest the data module's settings body, without the copy of the
// text-import block that follows its "END_FILE" (the block is read from
// "import.txt"). False without that line.
bool SplitViews(const std::string& bytes, std::string& head, std::string& body)
{
    const std::string marker = CDocumentContainer::END_MAIN_VIEWS.Strip(wxString::trailing).utf8_string();
    const size_t at = bytes.find(marker);
    if (at == std::string::npos)
        return false;
    const size_t lineEnd = bytes.find('\n', at);
    const size_t split = lineEnd == std::string::npos ? bytes.size() : lineEnd + 1;
    head = bytes.substr(0, at);
    body = bytes.substr(split);
    const size_t end = body.rfind("END_FILE");
    const size_t copy = end == std::string::npos ? end : body.find("\nBEGIN_TEXT_IMPORT_PARAMETERS", end);
    if (copy != std::string::npos)
        body.resize(copy + 1);
    return true;
}

bool RemoveTree(const wxString& folder)
{
    return !wxFileName::DirExists(folder) || wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// Removes the staging folder whichever way the load ends.
struct CStagingFolder
{
    explicit CStagingFolder(const wxString& path) : path(path) { RemoveTree(path); }
    ~CStagingFolder() { RemoveTree(path); }
    CStagingFolder(const CStagingFolder&) = delete;
    CStagingFolder& operator=(const CStagingFolder&) = delete;
    const wxString path;
};

enum class ECopy
{
    OK,
    DAMAGED,   // a read error, or data not matching its CRC-32
    TOO_LARGE, // beyond `limit`
    NO_ROOM    // the file cannot be written (no room on the disk, say)
};

// Streams the rest of a member into a new file at path, at most `limit` bytes
// (adding to `total`); nothing is held beyond one chunk. The file is removed
// unless the copy succeeded.
ECopy CopyMemberToFile(wxInputStream& in, const wxString& path, uint64_t limit, uint64_t& total)
{
    ECopy outcome = ECopy::OK;
    {
        CCheckedFile file(path, "wb");
        if (!file.IsOpened())
            return ECopy::NO_ROOM;
        std::vector<char> buffer(MEMBER_COPY_CHUNK);
        uint64_t copied = 0;
        while (outcome == ECopy::OK)
        {
            in.Read(buffer.data(), buffer.size());
            const size_t n = in.LastRead();
            copied += n;
            total += n;
            if (copied > limit)
                outcome = ECopy::TOO_LARGE;
            else if (n > 0 && !file.Write(buffer.data(), n))
                outcome = ECopy::NO_ROOM;
            if (n == 0 || !in.IsOk())
                break;
        }
        const wxStreamError error = in.GetLastError();
        if (outcome == ECopy::OK && error != wxSTREAM_NO_ERROR && error != wxSTREAM_EOF)
            outcome = ECopy::DAMAGED;
        if (!file.Close() && outcome == ECopy::OK)
            outcome = ECopy::NO_ROOM;
    }
    if (outcome != ECopy::OK)
        wxRemoveFile(path);
    return outcome;
}

// The room an open takes in the working folder: the files of the block folders
// (all block members but the channel files, which are read from the archive
// where they stay) and the media and macro files, each in whole units of the
// disk, and the block folders and the one they are staged in, each as much as
// a folder takes there. From the archive's directory; 0 when it cannot be read.
uint64_t WorkingFolderRoomOf(const wxString& path, uint64_t unit, uint64_t folderRoom)
{
    wxLogNull quiet;
    wxFFileInputStream file(path, "rb");
    if (!file.IsOk())
        return 0;
    wxZipInputStream zip(file);
    const wxString translatedMedia = wxGetTranslation(MEDIA_FOLDER);
    const auto whole = [unit](uint64_t bytes) { return (bytes + unit - 1) / unit * unit; };
    uint64_t room = 0;
    std::set<int32_t> blocks;
    for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
    {
        const wxString name = entry->GetInternalName();
        const EContainerMember member = CDocumentContainer::ClassifyMemberName(name, translatedMedia).member;
        int32_t block = 0, channel = -1;
        CBlockMembers::EMember kind = CBlockMembers::MEMBER_NONE;
        wxString inFolder;
        bool written = member == EContainerMember::MEDIA || member == EContainerMember::MACRO_FILES;
        if (member == EContainerMember::BLOCKS && CBlockMembers::ParseMemberName(name, block, kind, inFolder, channel))
        {
            written = kind != CBlockMembers::MEMBER_CHANNEL;
            blocks.insert(block);
        }
        if (written && entry->GetSize() > 0)
            room += whole(static_cast<uint64_t>(entry->GetSize()));
    }
    return room + folderRoom * (blocks.size() + 1);
}

// An open refused because the working folder could not take the file's blocks:
// what failed first, then the file, the folder, the system's words and, when its
// disk is full, the room the open needs there against the room there was.
wxString WorkingFolderRefusal(const wxString& path, const wxString& folder, const wxString& failure, int error,
                              std::optional<uint64_t> room)
{
    const bool full = error == ENOSPC || error == EDQUOT;
    wxString text = (full ? _("The file could not be opened: the working folder is full.")
                          : _("The file could not be opened: the working folder cannot be written.")) +
                    "\n" + path + "\n" + wxString::Format(_("Working folder: %s"), folder) + "\n";
    if (!failure.empty())
        text += failure + "\n";
    if (full && room)
    {
        const uint64_t needed = WorkingFolderRoomOf(path, DiskBlockSize(folder).value_or(4096), FolderRoom(folder));
        text += wxString::Format(_("Opening the file needs %s there, %s were free."), DiskRoomText(needed),
                                 DiskRoomText(*room));
        if (needed > *room)
            text += " " + wxString::Format(_("%s more room is needed."), DiskRoomText(needed - *room));
        text += "\n";
    }
    return text;
}
} // namespace

int CVgfDocument::LoadFile(const wxString& path, bool* commentMismatch, bool loadJournal, bool settingsOnly)
{
    CDataModule& module = m_data_module;
    m_last_file_error.clear();
    module.WriteAuditTrail(0, _("Load File") + ": " + path);
    if (commentMismatch)
        *commentMismatch = false;
    const wxString refused = _("Error: Opening File for Reading") + ":\n" + path + "\n";
    if (module.IsAcquiring())
        return FailFile(vgf::ERR_RECORDING_MUST_STOP, refused + _("Please stop the recording first."));

    wxBusyCursor busy;
    // Blocks loaded ahead of this very file are this open's, whichever way it ends.
    std::unique_ptr<CBlockPrefetch> prefetch;
    if (!settingsOnly && m_prefetch && m_prefetch->IsOf(path))
        prefetch = std::move(m_prefetch);
    CScannedContainer scan;
    CDocumentKeys keys = settingsOnly ? m_document_keys : CDocumentKeys{};
    // Blocks and folder files wait beside the block-data folder until the file is sound.
    const wxString blockFolder = module.GetBlockFilesFolder();
    const CStagingFolder staging(blockFolder + ".opening");
    const wxString stagedFiles = JoinPath(staging.path, "files");
    // What the working folder's disk had before the open took any of it.
    const std::optional<uint64_t> room = FreeDiskRoom(m_working_folder);
    const auto workingFolderRefusal = [&](const wxString& failure, int error) {
        return CRefusal{vgf::ERR_OPEN_FILE_WRITE, WorkingFolderRefusal(path, m_working_folder, failure, error, room)};
    };
    CCheckedFile::TakeLastFailureDetails();
    const std::optional<CRefusal> refusal = [&]() -> std::optional<CRefusal> {
        wxLogNull quiet; // the zip layer's own complaints: the refusal is said once, below
        wxFFileInputStream file(path, "rb");
        if (!file.IsOk())
            return CRefusal{vgf::ERR_OPEN_FILE_READ, refused + _("The file cannot be opened.")};
        wxZipInputStream zip(file);
        const wxString translatedMedia = wxGetTranslation(MEDIA_FOLDER);
        std::set<wxString> names;
        uint32_t crcTotal = 0;
        size_t count = 0, folderFiles = 0;
        uint64_t folderBytes = 0, textBytes = 0;
        for (std::unique_ptr<wxZipEntry> entry(zip.GetNextEntry()); entry; entry.reset(zip.GetNextEntry()))
        {
            const wxString name = entry->GetInternalName();
            if (++count > CBlockMembers::MAX_MEMBERS)
                return CRefusal{vgf::ERR_OPEN_FILE_READ, refused + _("The file holds too many members.")};
            const CMemberName member = CDocumentContainer::ClassifyMemberName(name, translatedMedia);
            // The stored name must be the checked one: no separator that the zip
            // layer would turn into a folder after the check.
            if (member.refused || entry->GetName(wxPATH_UNIX) != name)
                return CRefusal{vgf::ERR_OPEN_FILE_READ,
                                refused + wxString::Format(_("The member \"%s\" is not allowed."), name)};
            if (!names.insert(name).second)
                return CRefusal{vgf::ERR_OPEN_FILE_READ,
                                refused + wxString::Format(_("The member \"%s\" appears twice."), name)};
            crcTotal += entry->GetCrc();

            // Members that are not used here are still checked: a damaged one is a
            // damaged file all the same. A text member is checked up to the size
            // its reader would take; raw bytes of any size (blocks, media, a later
            // version's member) are checked up to that size too and the rest is
            // passed over, so that a member inflating without end costs no more.
            enum class EUse
            {
                TAKE,
                CHECK_TEXT,
                CHECK_RAW
            };
            EUse use = EUse::TAKE;
            switch (member.member)
            {
            case EContainerMember::BLOCKS:    // read (and checked) by the block loader
                if (!settingsOnly)
                    continue;
                use = EUse::CHECK_RAW;
                break;
            case EContainerMember::ERG:       // always empty
                use = EUse::CHECK_TEXT;
                break;
            case EContainerMember::UNKNOWN:
                // The container has no folders but its own three; an unknown name
                // in a folder may be an absolute path the zip layer made relative.
                if (name.Contains("/"))
                    return CRefusal{vgf::ERR_OPEN_FILE_READ,
                                    refused + wxString::Format(_("The member \"%s\" is not allowed."), name)};
                scan.unknown = true;
                use = EUse::CHECK_RAW;
                break;
            case EContainerMember::INFO:
            case EContainerMember::AUDIT:
            case EContainerMember::IMPORT:
                use = settingsOnly ? EUse::CHECK_TEXT : EUse::TAKE;
                break;
            case EContainerMember::JOURNAL:
            case EContainerMember::JOURNAL_TABLE:
                use = loadJournal && !settingsOnly ? EUse::TAKE : EUse::CHECK_TEXT;
                break;
            case EContainerMember::MEDIA:
                use = settingsOnly ? EUse::CHECK_RAW : EUse::TAKE;
                break;
            default:
                break;
            }
            const wxString damaged = wxString::Format(_("The member \"%s\" is damaged."), name);
            if (use != EUse::TAKE)
            {
                const CMemberText::ESkip checked = CMemberText::Skip(zip, CMemberText::MAX_MEMBER_BYTES);
                if (checked == CMemberText::ESkip::DAMAGED)
                    return CRefusal{vgf::ERR_OPEN_FILE_READ, refused + damaged};
                if (checked == CMemberText::ESkip::TOO_LARGE && use == EUse::CHECK_TEXT)
                    return CRefusal{vgf::ERR_OPEN_FILE_READ,
                                    refused + wxString::Format(_("The member \"%s\" is too large."), name)};
                continue;
            }
            if (member.member == EContainerMember::MEDIA || member.member == EContainerMember::MACRO_FILES)
            {
                if (++folderFiles > MAX_FOLDER_FILES)
                    return CRefusal{vgf::ERR_OPEN_FILE_READ, refused + _("The file holds too many media files.")};
                errno = 0;
                if (folderFiles == 1 && !wxFileName::Mkdir(stagedFiles, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
                {
                    const int error = errno;
                    return workingFolderRefusal(
                        wxString::Format(_("Cannot make the folder %s: %s."), stagedFiles, wxSysErrorMsgStr(error)),
                        error);
                }
                // Streamed to the disk, never held whole; numbered, so that no
                // name from the file is used before it is needed.
                const wxString staged = JoinPath(stagedFiles, wxString::Format("%zu", folderFiles));
                switch (CopyMemberToFile(zip, staged, MAX_FOLDER_MEMBER_BYTES, folderBytes))
                {
                case ECopy::OK:
                    break;
                case ECopy::DAMAGED:
                    return CRefusal{vgf::ERR_OPEN_FILE_READ, refused + damaged};
                case ECopy::TOO_LARGE:
                    return CRefusal{vgf::ERR_OPEN_FILE_READ,
                                    refused + wxString::Format(_("The member \"%s\" is too large."), name)};
                case ECopy::NO_ROOM:
                {
                    const CCheckedFile::CFailure written = CCheckedFile::TakeLastFailureDetails();
                    return workingFolderRefusal(written.text, written.error);
                }
                }
                if (folderBytes > MAX_FOLDER_BYTES_TOTAL)
                    return CRefusal{vgf::ERR_OPEN_FILE_READ, refused + _("The media files are too large.")};
                scan.folderFiles.push_back({member.member, member.fileName, staged});
                continue;
            }
            std::string bytes;
            if (!CMemberText::ReadBytes(zip, bytes, CMemberText::MAX_MEMBER_BYTES) || zip.GetLastError() == wxSTREAM_READ_ERROR)
                return CRefusal{vgf::ERR_OPEN_FILE_READ,
                                refused + wxString::Format(_("The member \"%s\" is damaged or too large."), name)};
            textBytes += bytes.size();
            if (textBytes > MAX_TEXT_BYTES_TOTAL)
                return CRefusal{vgf::ERR_OPEN_FILE_READ, refused + _("The settings texts of the file are too large.")};
            switch (member.member)
            {
            case EContainerMember::VIEWS:
            {
                std::string body;
                if (!SplitViews(bytes, scan.viewsHead, body))
                    return CRefusal{vgf::ERR_OPEN_FILE_READ,
                                    refused + _("The view list of the file has no end: the file is damaged.")};
                scan.views = true;
                scan.settings.emplace_back(SETTINGS_MEMBER_VIEWS, std::move(body));
                break;
            }
            case EContainerMember::IMPORT:
                scan.importBlock = std::move(bytes);
                break;
            default:
                scan.acqSettings = scan.acqSettings || member.member == EContainerMember::ACQ_SETTINGS;
                scan.playback = scan.playback || member.member == EContainerMember::PLAYBACK;
                scan.settings.emplace_back(member.kind, std::move(bytes));
                break;
            }
        }
        if (zip.GetLastError() != wxSTREAM_EOF || count == 0)
            return CRefusal{vgf::ERR_OPEN_FILE_READ,
                            refused + _("The file is not a complete document (not a zip archive, or truncated).")};
        // From the file's bytes: a comment the zip layer cannot decode is damage, not "no comment".
        const ECommentCheck check = CheckArchiveComment(path, crcTotal);
        if (check == ECommentCheck::MISMATCH || check == ECommentCheck::MALFORMED)
        {
            if (commentMismatch)
                *commentMismatch = true;
            return CRefusal{vgf::ERR_OPEN_FILE_READ,
                            refused + _("The checksum of the file does not match its contents: the file is damaged.")};
        }
        return std::nullopt;
    }();
    if (refusal)
        return FailFile(refusal->code, refusal->text);
    // A playback file may hold nothing but its samples.
    if (!scan.playback && (!scan.views || !scan.acqSettings))
        return FailFile(vgf::ERR_OPEN_FILE_READ,
                        refused + _("The file lacks \"Views.txt\" or \"acq_setting.txt\": it is not a document."));

    // The document keys and the views, into copies.
    std::vector<CMainWinChView> views;
    if (scan.views)
    {
        wxMemoryInputStream head(scan.viewsHead.data(), scan.viewsHead.size());
        wxCLocaleTextInputStream in(head, " \t", wxConvUTF8);
        int32_t viewCount = 0;
        if (keys.Read(in, viewCount) != vgf::RESULT_OK)
            return FailFile(vgf::ERR_OPEN_FILE_READ,
                            refused + _("The document keys or the view count of the file are damaged."));
        if (ReadViews(head, viewCount, views) != vgf::RESULT_OK)
            return FailFile(vgf::ERR_OPEN_FILE_READ, refused + _("The views of the file are damaged."));
    }
    // The parameters of the last text import only help the next import: a
    // damaged block is left out (with a warning) rather than the whole file.
    CTextImportParameters textImport;
    bool textImportDamaged = false;
    if (!settingsOnly)
    {
        wxMemoryInputStream bytes(scan.importBlock.data(), scan.importBlock.size());
        wxCLocaleTextInputStream in(bytes, " \t", wxConvUTF8);
        textImportDamaged = textImport.Read(in) != vgf::RESULT_OK;
    }
    // Every settings member parsed, nothing taken yet.
    CSettingsFileResult checked = module.ReadSettingsMembers(scan.settings, settingsOnly, false);
    if (!checked.Ok())
        return FailFile(vgf::ERR_OPEN_FILE_READ, refused + checked.detail);

    // The blocks into the staging folder (or those loaded ahead, in theirs).
    std::vector<std::unique_ptr<CBlock>> blocks;
    wxString blocksFolder = staging.path;
    if (prefetch && m_blocks_wait)
    {
        // A file without views shows its channels in the default view.
        const size_t current = keys.currentView >= 0 && static_cast<size_t>(keys.currentView) < views.size()
                                   ? static_cast<size_t>(keys.currentView)
                                   : 0;
        m_blocks_wait(views.empty() ? prefetch->MostChannelsOfABlock() : views[current].m_chart_channels.size());
    }
    if (prefetch && prefetch->Take(path, blocks))
        blocksFolder = prefetch->GetFolder();
    else if (!settingsOnly)
    {
        const CBlockLoadResult loaded = CBlockMembers::LoadBlocks(path, staging.path, blocks, {}, {}, false);
        // Not the file's fault: the working folder could not take its blocks.
        if (!loaded.Ok() && loaded.writeError != 0)
        {
            const CRefusal folder = workingFolderRefusal(loaded.writeFailure, loaded.writeError);
            return FailFile(folder.code, folder.text);
        }
        if (!loaded.Ok())
            return FailFile(vgf::ERR_OPEN_FILE_READ, refused + loaded.detail);
    }

    // The file is sound: from here on it replaces the document.
    if (!settingsOnly)
    {
        module.ClearWorkingFolder();
        Reset();
        module.Reset();
    }
    checked = module.ReadSettingsMembers(scan.settings, settingsOnly, true);
    if (!settingsOnly)
    {
        // After the settings, whose acquisition member empties the block list.
        module.GetBlockList().clear();
        for (size_t n = 0; n < blocks.size(); ++n)
        {
            const wxString name = wxString::Format("blk%d", static_cast<int>(n));
            const wxString target = JoinPath(blockFolder, name);
            if (!wxRenameFile(JoinPath(blocksFolder, name), target, false))
            {
                checked = CSettingsFileResult::Error(vgf::ERR_DELETING_FOLDER,
                                                     target + _(": the block folder cannot be made"));
                break;
            }
            blocks[n]->MoveWorkingFolder(target);
            // Moved whole: a copy of a block leaves its channels and marks behind.
            static_cast<CBlock&>(module.GetBlockList().emplace_back()) = std::move(*blocks[n]);
        }
    }
    m_document_keys = keys;
    if (!settingsOnly)
        m_text_import = textImport;
    m_undo_start_time = keys.displayStart;
    module.SetTimeMode(keys.fileTimeMode);
    m_dspl_time = module.GetDisplayTime();

    for (const CFolderFile& file : scan.folderFiles)
    {
        const wxString folder = file.folder == EContainerMember::MEDIA ? GetMediaFolderPath() : GetMacroFilePath();
        wxString target;
        if (!wxFileName::DirExists(folder))
            wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL);
        // A file that cannot be moved is skipped; the name was checked, the join checks again.
        if (CDocumentContainer::JoinFolderMemberPath(folder, file.name, target))
            wxRenameFile(file.staged, target, true);
    }

    module.OnDoneReadingFile();
    // The file's events name their macros by position, which fits the file's macros:
    // with the names taken now they follow a macro that is moved or deleted later.
    LinkEventMacros(module.GetEvents(), ReadMacroList(module.GetMacros()));
    TakeViews(std::move(views), keys.currentView);
    OnAcquisitionSettingsChanged();
    module.ClearModifiedFlags(~0);
    module.AddRecentFile(path);
    if (textImportDamaged)
    {
        WriteDiagnosticLog(wxT("CVgfDocument::LoadFile: damaged import.txt left out: ") + path + wxT("\n"));
        ReportMessage(_("The text-import settings stored in the file are damaged; the defaults are used.") + "\n" +
                      path);
    }
    if (module.KeepsOtherRecorderSettings())
        ReportMessage(module.GetOtherRecorderNote());
    if (scan.unknown)
        ReportMessage(_("Warning!!! This File was created by a later version of the software.\n All data in the file "
                        "may not have been loaded.\n Please take care before saving the file."));
    if (!checked.Ok())
        return FailFile(vgf::ERR_OPEN_FILE_READ, refused + checked.detail);
    return vgf::RESULT_OK;
}

void CVgfDocument::PrefetchFile(const wxString& path)
{
    m_prefetch.reset();
    // Beside the block-data folder, which a new document empties.
    m_prefetch = std::make_unique<CBlockPrefetch>(path, m_data_module.GetBlockFilesFolder() + ".prefetch");
}

void CVgfDocument::DropPrefetch() { m_prefetch.reset(); }
