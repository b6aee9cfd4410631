// Saving the document's containers. Every container is written complete into a
// temporary file in the target's folder, flushed to the disk and only then
// renamed over the target, so that a failed write, a full disk or a kill in the
// middle of a save leaves the previous file as it was.
#include "document/VgfDocument.h"

#include "data/BlockMembers.h"
#include "foundation/CheckedFileOutputStream.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"
#include "foundation/SavingFile.h"
#include "foundation/SharedConstants.h"
#include "foundation/Folders.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace
{
wxString SaveErrorText(const wxString& path, const wxString& why = wxString())
{
    wxString text = _("Error Saving the Data file") + ":\n" + path + "\n";
    if (!why.empty())
        text += why + "\n";
    return text + _("Please try again.");
}

bool IsNoRoom(int error) { return error == ENOSPC || error == EDQUOT; }

// The file being saved. Every few megabytes written, the kernel is asked to start
// writing them to the disk (without waiting), so that the disk works while the
// members are deflated and the final fsync finds most of the file written.
//
// When the disk is full, the bytes written so far are given back to the file
// system at once and the rest of the save is only counted, so that the message
// can say how large the file would have been.
class CWritebackFileStream : public CCheckedFileOutputStream
{
public:
    CWritebackFileStream(const wxString& path, std::optional<uint64_t> room)
        : CCheckedFileOutputStream(path, "wb"), m_room(room)
    {
        // The zip layer writes in small pieces: one system call per megabyte, not per page.
        if (File().IsOpened())
            std::setvbuf(File().GetHandle(), nullptr, _IOFBF, WRITE_BUFFER);
    }

    bool IsDiskFull() const { return IsNoRoom(GetError()); }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        if (!HasFailed() && m_room && m_written + size > *m_room)
        {
            // The disk of the given size fills within this write.
            const size_t allowed = static_cast<size_t>(*m_room - std::min(*m_room, m_written));
            CCheckedFileOutputStream::OnSysWrite(buffer, allowed);
            m_written += allowed;
            File().SetWriteFailure(ENOSPC);
            OnFailure();
            CCheckedFileOutputStream::OnSysWrite(static_cast<const char*>(buffer) + allowed, size - allowed);
            return size;
        }
        const size_t taken = CCheckedFileOutputStream::OnSysWrite(buffer, size);
        if (HasFailed())
            return taken;
        m_written += size;
        m_unsynced += size;
        if (m_unsynced >= WRITEBACK_STEP)
        {
            m_unsynced = 0;
            // A failure here only loses the head start: the fsync at the end decides.
            FILE* fp = File().GetHandle();
            if (std::fflush(fp) == 0)
            {
                const off_t end = ::ftello(fp);
                if (end > m_synced_to)
                {
                    ::sync_file_range(::fileno(fp), m_synced_to, end - m_synced_to, SYNC_FILE_RANGE_WRITE);
                    m_synced_to = end;
                }
            }
        }
        return taken;
    }

    // The other programs on this disk (a recording among them) get its room back
    // now; the rest of the save is only counted.
    void OnFailure() override
    {
        if (IsDiskFull() && File().IsOpened())
            (void)::ftruncate(::fileno(File().GetHandle()), 0);
    }

private:
    static constexpr size_t WRITE_BUFFER = size_t{1} << 20;
    static constexpr size_t WRITEBACK_STEP = size_t{8} << 20;
    std::optional<uint64_t> m_room; // a disk of this size, for tests
    size_t m_unsynced = 0;
    off_t m_synced_to = 0;
    uint64_t m_written = 0;
};

} // namespace

wxString CVgfDocument::GetMediaFolderPath() const
{
    return JoinPath(m_data_module.GetBlockFilesFolder(), MEDIA_FOLDER);
}

wxString CVgfDocument::GetMacroFilePath() const
{
    return JoinPath(m_data_module.GetBlockFilesFolder(), MACRO_FILE);
}

int CVgfDocument::FailFile(int code, const wxString& text)
{
    m_last_file_error = text;
    if (m_caller_reports > 0)
        WriteDiagnosticLog(text + wxT("\n"));
    else
        ReportMessage(text);
    return code;
}

bool CVgfDocument::SaveAtomically(const wxString& path, const std::function<bool(wxOutputStream&)>& fill, bool durable)
{
    m_save_failure.clear();
    // What a save of this file that was killed half-way left behind goes first.
    CSavingFile::RemoveStale(path);
    const wxString temporary = CSavingFile::PathFor(path);
    // Known before the first byte: a save that dies leaves its partial file in
    // a folder the next start cleans, even when the recent-files list could not be written.
    const wxString mark = CSavingFile::MarkSave(path);
    const wxString folder = wxFileName(temporary).GetPath();
    const std::optional<uint64_t> room_before = m_disk_room_for_testing ? m_disk_room_for_testing : FreeDiskRoom(folder);
    bool ok = false;
    {
        // The result and the message say what failed; the streams' own log lines
        // would only repeat it.
        wxLogNull quiet;
        errno = 0;
        CWritebackFileStream file(temporary, m_disk_room_for_testing);
        int error = errno;
        if (file.IsOk())
        {
            ok = fill(file);
            // On the disk before the rename, so that the new name never names a
            // file whose content is still in the cache when the machine stops.
            ok = file.Finish(durable) && ok;
        }
        error = file.GetError() != 0 ? file.GetError() : error;
        if (ok)
        {
            errno = 0;
            ok = wxRenameFile(temporary, path, true);
            error = ok ? 0 : errno;
        }
        if (!ok && wxFileName::FileExists(temporary))
            wxRemoveFile(temporary);
        if (!ok && file.IsDiskFull())
        {
            // Room for the whole file was missing; the old file kept its own.
            const uint64_t needed = file.GetHandedBytes();
            const uint64_t room = room_before.value_or(0);
            m_save_failure = wxString::Format(_("The disk is full: the file needs %s, %s were free in %s."),
                                              DiskRoomText(needed), DiskRoomText(room), folder);
            if (needed > room)
                m_save_failure += wxT(" ") + wxString::Format(_("%s more room is needed."), DiskRoomText(needed - room));
        }
        else if (!ok && file.GetError() != 0)
            m_save_failure = file.GetErrorText();
        else if (!ok && error != 0)
            m_save_failure = wxSysErrorMsgStr(error);
    }
    CSavingFile::UnmarkSave(mark);
    return ok;
}

bool CVgfDocument::WriteViewsHead(wxOutputStream& stream, EContainerUse use)
{
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    m_document_keys.fileTimeMode = m_data_module.GetTimeMode();
    m_document_keys.currentView = m_current_view;
    CDocumentKeys keys = m_document_keys;
    const bool exported = use == EContainerUse::EXPORTED_DATA_FILE;
    if (exported)
        keys.displayStart = 0.0; // the exported range begins at 0
    // An exported file leaves the meter panel's size to the document it is opened in.
    keys.Write(out, static_cast<int32_t>(m_main_window_view.size()), !exported);
    if (WriteViews(stream) != vgf::RESULT_OK)
        return false;
    out << CDocumentContainer::END_MAIN_VIEWS << "\n";
    return stream.IsOk();
}

bool CVgfDocument::WriteTextImportBlock(wxOutputStream& stream) const
{
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    return m_text_import.Write(out) == vgf::RESULT_OK && stream.IsOk();
}

bool CVgfDocument::WriteContainer(wxZipOutputStream& zip, EContainerUse use, bool withSequences)
{
    CContainerWriter writer(zip);
    for (const EContainerMember member : CDocumentContainer::GetMemberOrder(use, withSequences))
    {
        // The sequences go into a data file or a settings container only when asked.
        if (member == EContainerMember::SEQUENCES && use != EContainerUse::SEQUENCE_FILE && !withSequences)
            continue;
        const CContainerMemberInfo& info = CDocumentContainer::GetInfo(member);
        bool ok = true;
        switch (member)
        {
        case EContainerMember::BLOCKS:
        {
            if (use == EContainerUse::EXPORTED_DATA_FILE)
            {
                ok = WriteDisplayedRange(writer.Zip(), writer.CrcTotal());
                break;
            }
            std::vector<CBlock*> blocks;
            for (COnlineBlock& block : m_data_module.GetBlockList())
                blocks.push_back(&block);
            ok = CBlockMembers::WriteBlocks(writer.Zip(), blocks, writer.CrcTotal()) == vgf::RESULT_OK;
            break;
        }
        case EContainerMember::MEDIA:
            ok = writer.WriteFolderMembers(member, GetMediaFolderPath());
            break;
        case EContainerMember::MACRO_FILES:
            ok = writer.WriteFolderMembers(member, GetMacroFilePath());
            break;
        case EContainerMember::ERG:
            ok = writer.WriteMember(*info.name, nullptr, 0);
            break;
        default:
            ok = writer.BeginMember(*info.name) && WriteMemberText(member, writer.Stream(), writer.CrcTotal(), use) &&
                 writer.EndMember();
            break;
        }
        if (!ok)
            return false;
    }
    return writer.Finish(use);
}

bool CVgfDocument::WriteMemberText(EContainerMember member, wxOutputStream& stream, uint32_t& crcTotal,
                                   EContainerUse use)
{
    switch (member)
    {
    case EContainerMember::VIEWS:
        // The copy of the text-import block after the settings body is not
        // read back ("import.txt" is); an exported file has none.
        return WriteViewsHead(stream, use) &&
               m_data_module.WriteSettingsFile(stream, crcTotal, SETTINGS_MEMBER_VIEWS) == vgf::RESULT_OK &&
               (use == EContainerUse::EXPORTED_DATA_FILE || WriteTextImportBlock(stream));
    case EContainerMember::IMPORT:
        return WriteTextImportBlock(stream);
    default:
        return m_data_module.WriteSettingsFile(stream, crcTotal, CDocumentContainer::GetInfo(member).kind) ==
               vgf::RESULT_OK;
    }
}

void CVgfDocument::StoreRecoveryMembers()
{
    const wxString folder = m_data_module.GetBlockFilesFolder();
    if (m_data_module.IsAcquiring() || folder.empty() || !wxFileName::DirExists(folder))
        return;
    // The members a crash recovery takes from the buffer folder in place of
    // those of the last stored settings (the acquisition settings in place of
    // the last recording's: they hold the channels' titles, colours and ranges);
    // the others are there already (audit, blocks, media, macro files), have no
    // content (ERG) or are not read from there (import).
    for (const EContainerMember member : CDocumentContainer::GetMemberOrder(EContainerUse::DATA_FILE, false))
    {
        switch (member)
        {
        case EContainerMember::INFO:
        case EContainerMember::VIEWS:
        case EContainerMember::ACQ_SETTINGS:
        case EContainerMember::EEG:
        case EContainerMember::METABOLIC:
        case EContainerMember::MACROS:
        case EContainerMember::EVENTS:
        case EContainerMember::MET_GRAPH:
        case EContainerMember::GAZEPOINT:
            break;
        default:
            continue;
        }
        const wxString path = JoinPath(folder, *CDocumentContainer::GetInfo(member).name);
        uint32_t crc = 0;
        // A kill of the program is what this is for, not a power cut: no flush to the disk.
        if (!SaveAtomically(
                path, [&](wxOutputStream& out) { return WriteMemberText(member, out, crc, EContainerUse::DATA_FILE); },
                false))
            WriteDiagnosticLog(wxT("CVgfDocument::StoreRecoveryMembers: ") + SaveErrorText(path, m_save_failure) + wxT("\n"));
    }
}

bool CVgfDocument::WriteDisplayedRange(wxZipOutputStream& zip, uint32_t& crcTotal)
{
    const double start = std::max(m_document_keys.displayStart, 0.0);
    return m_data_module.WriteBlocksInRange(zip, crcTotal, start, m_dspl_time) == vgf::RESULT_OK;
}

void CVgfDocument::KnowFolderOfSave(const wxString& path)
{
    const size_t known = m_data_module.GetFileHistory().size();
    const wxString first = known > 0 ? m_data_module.GetRecentFile(0) : wxString();
    m_data_module.AddRecentFile(path);
    // On the disk before the save begins: a save killed half-way leaves its
    // partial file in a folder the next start then knows and cleans.
    if (m_data_module.GetFileHistory().size() != known || m_data_module.GetRecentFile(0) != first)
        m_data_module.WritePreferenceFile();
}

int CVgfDocument::ExportDataFile(const wxString& path)
{
    wxBusyCursor busy;
    m_last_file_error.clear();
    KnowFolderOfSave(path);
    const bool saved = !m_data_module.IsAcquiring() && SaveAtomically(path, [&](wxOutputStream& out) {
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        return WriteContainer(zip, EContainerUse::EXPORTED_DATA_FILE, true);
    });
    if (!saved)
        return FailFile(vgf::ERR_SAVING_DATA_FILE, SaveErrorText(path, m_save_failure));
    return vgf::RESULT_OK;
}

int CVgfDocument::SaveFile(const wxString& path, bool settingsOnly, bool withSequences)
{
    wxBusyCursor busy;
    m_last_file_error.clear();
    const EContainerUse use = settingsOnly ? EContainerUse::SETTINGS_FILE : EContainerUse::DATA_FILE;
    KnowFolderOfSave(path);
    const bool saved = !m_data_module.IsAcquiring() && SaveAtomically(path, [&](wxOutputStream& out) {
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        return WriteContainer(zip, use, withSequences);
    });
    if (!saved)
    {
        // The working settings are the program's own copy: a data file saved just
        // before is not what failed, and the user needs to know which did.
        if (settingsOnly && path == JoinPath(m_working_folder, CURRENT_SETTINGS_FILE))
            return FailFile(vgf::ERR_SAVING_DATA_FILE,
                            _("The working settings could not be written") + ":\n" + path +
                                (m_save_failure.empty() ? wxString() : "\n" + m_save_failure));
        return FailFile(vgf::ERR_SAVING_DATA_FILE, SaveErrorText(path, m_save_failure));
    }
    // Only a data file that is on the disk under its name holds the recording.
    if (!settingsOnly)
        m_data_module.ClearModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    return vgf::RESULT_OK;
}

int CVgfDocument::SaveWorkingSettings()
{
    return SaveFile(JoinPath(m_working_folder, CURRENT_SETTINGS_FILE), true, true);
}

int CVgfDocument::SaveSequenceFile(const wxString& path)
{
    wxBusyCursor busy;
    const bool saved = SaveAtomically(path, [&](wxOutputStream& out) {
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        return WriteContainer(zip, EContainerUse::SEQUENCE_FILE, true);
    });
    return saved ? vgf::RESULT_OK : vgf::ERR_SAVING_DATA_FILE;
}
