// Saving the document's containers. Every container is written complete into a
// temporary file in the target's folder, flushed to the disk and only then
// renamed over the target, so that a failed write, a full disk or a kill in the
// middle of a save leaves the previous file as it was.
#include "document/VgfDocument.h"

#include "data/BlockMembers.h"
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
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
wxString SaveErrorText(const wxString& path)
{
    return _("Error Saving the Data file") + ":\n" + path + "\n" + _("Please try again.");
}

// The file being saved. Every few megabytes written, the kernel is asked to start
// writing them to the disk (without waiting), so that the disk works while the
// members are deflated and the final fsync finds most of the file written.
class CWritebackFileStream : public wxFFileOutputStream
{
public:
    explicit CWritebackFileStream(const wxString& path) : wxFFileOutputStream(path, "wb")
    {
        // The zip layer writes in small pieces: one system call per megabyte, not per page.
        if (IsOk())
            std::setvbuf(GetFile()->fp(), nullptr, _IOFBF, WRITE_BUFFER);
    }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        const size_t written = wxFFileOutputStream::OnSysWrite(buffer, size);
        m_unsynced += written;
        if (m_unsynced >= WRITEBACK_STEP)
        {
            m_unsynced = 0;
            FILE* fp = GetFile()->fp();
            // A failure here only loses the head start: the fsync at the end decides.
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
        return written;
    }

private:
    static constexpr size_t WRITE_BUFFER = size_t{1} << 20;
    static constexpr size_t WRITEBACK_STEP = size_t{8} << 20;
    size_t m_unsynced = 0;
    off_t m_synced_to = 0;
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
    // What a save of this file that was killed half-way left behind goes first.
    CSavingFile::RemoveStale(path);
    const wxString temporary = CSavingFile::PathFor(path);
    bool ok = false;
    {
        // The result and the message say what failed; the streams' own log lines
        // would only repeat it.
        wxLogNull quiet;
        CWritebackFileStream file(temporary);
        if (file.IsOk())
        {
            ok = fill(file);
            // On the disk before the rename, so that the new name never names a
            // file whose content is still in the cache when the machine stops.
            FILE* fp = file.GetFile()->fp();
            ok = ok && file.IsOk() && std::fflush(fp) == 0 && (!durable || ::fsync(::fileno(fp)) == 0);
            ok = file.Close() && ok;
        }
        if (ok)
            ok = wxRenameFile(temporary, path, true);
        if (!ok && wxFileName::FileExists(temporary))
            wxRemoveFile(temporary);
    }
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
            WriteDiagnosticLog(wxT("CVgfDocument::StoreRecoveryMembers: ") + SaveErrorText(path) + wxT("\n"));
    }
}

bool CVgfDocument::WriteDisplayedRange(wxZipOutputStream& zip, uint32_t& crcTotal)
{
    const double start = std::max(m_document_keys.displayStart, 0.0);
    return m_data_module.WriteBlocksInRange(zip, crcTotal, start, m_dspl_time) == vgf::RESULT_OK;
}

int CVgfDocument::ExportDataFile(const wxString& path)
{
    wxBusyCursor busy;
    m_last_file_error.clear();
    const bool saved = !m_data_module.IsAcquiring() && SaveAtomically(path, [&](wxOutputStream& out) {
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        return WriteContainer(zip, EContainerUse::EXPORTED_DATA_FILE, true);
    });
    m_data_module.AddRecentFile(path);
    if (!saved)
        return FailFile(vgf::ERR_SAVING_DATA_FILE, SaveErrorText(path));
    return vgf::RESULT_OK;
}

int CVgfDocument::SaveFile(const wxString& path, bool settingsOnly, bool withSequences)
{
    wxBusyCursor busy;
    m_last_file_error.clear();
    const EContainerUse use = settingsOnly ? EContainerUse::SETTINGS_FILE : EContainerUse::DATA_FILE;
    const bool saved = !m_data_module.IsAcquiring() && SaveAtomically(path, [&](wxOutputStream& out) {
        wxZipOutputStream zip(out, -1, wxConvUTF8);
        return WriteContainer(zip, use, withSequences);
    });
    m_data_module.AddRecentFile(path);
    if (!saved)
        return FailFile(vgf::ERR_SAVING_DATA_FILE, SaveErrorText(path));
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
