// The collection of an interrupted run's buffer files into the crash data file.
// The buffer files are the recording itself: they are moved aside rather than
// lost whenever they cannot be packed, and a later start packs them before it
// looks at a newer, perhaps empty, buffer folder.
#include "document/VgfDocument.h"

#include "channels/DataChannel.h"
#include "data/BlockMembers.h"
#include "document/CrashDataCollector.h"
#include "foundation/CheckedFileOutputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/Folders.h"
#include "foundation/SharedConstants.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

struct CVgfDocument::SPackResult
{
    CCrashDataCollector::CResult collected;
    // The crash data file is in place.
    bool written = false;
    // The first failure's errno and text (the system's reason), 0 / empty when none.
    int error = 0;
    wxString error_text;
    // The bytes the crash data file took (would have taken, when it failed).
    uint64_t needed = 0;
    // Free room on its disk before it was written; none when unknown.
    std::optional<uint64_t> free;
};

// Names of their own: the unity build joins this file with others that have
// helpers of the plain names.
namespace
{
constexpr int PACK_PROGRESS_RANGE = 100;

std::filesystem::path CrashPath(const wxString& text)
{
    return std::filesystem::path(text.utf8_string());
}

// Regular files below the folder (links not followed), relative, with "/", and
// their sizes.
std::map<wxString, uint64_t> FilesBelow(const wxString& folder)
{
    std::map<wxString, uint64_t> files;
    std::error_code ec;
    const std::filesystem::path root = CrashPath(folder);
    std::filesystem::recursive_directory_iterator it(root, std::filesystem::directory_options::skip_permission_denied, ec);
    for (; !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    {
        std::error_code sec;
        if (it->is_symlink(sec))
            continue;
        if (it->is_regular_file(sec))
            files.emplace(wxString::FromUTF8(it->path().lexically_relative(root).generic_string()),
                          static_cast<uint64_t>(it->file_size(sec)));
    }
    return files;
}

// The whole content of a file; empty when it cannot be read.
std::string WholeFileText(const wxString& path)
{
    std::ifstream in(CrashPath(path), std::ios::binary);
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

wxString SizeText(uint64_t bytes)
{
    return wxFileName::GetHumanReadableSize(wxULongLong(bytes), wxT("0"), 1, wxSIZE_CONV_SI);
}

bool IsNoRoomError(int error)
{
    return error == ENOSPC || error == EDQUOT;
}

// The number of a pending folder's name ("crash_cur_file" is 1, "crash_cur_file.N"
// is N from 2 on), 0 for any other name.
long PendingNumber(const wxString& name)
{
    const wxString& base = CVgfDocument::CRASH_BUFFER_FOLDER;
    if (name == base)
        return 1;
    wxString rest;
    long number = 0;
    if (name.StartsWith(base + wxT("."), &rest) && rest.ToLong(&number) && number >= 2 &&
        wxString::Format(wxT("%ld"), number) == rest)
        return number;
    return 0;
}

// Whether a buffer folder holds samples of a recording: a channel file of a
// block with more than its header, or one a block of an opened data file left
// in that file.
bool HoldsRecording(const wxString& folder)
{
    std::error_code ec;
    for (const auto& block : std::filesystem::directory_iterator(CrashPath(folder), ec))
    {
        const wxString name = wxString::FromUTF8(block.path().filename().string());
        std::error_code sec;
        if (!name.StartsWith(wxT("blk")) || !block.is_directory(sec))
            continue;
        for (const auto& file : std::filesystem::directory_iterator(block.path(), sec))
        {
            int32_t number = 0, channel = -1;
            CBlockMembers::EMember kind = CBlockMembers::MEMBER_NONE;
            wxString member;
            std::error_code fec;
            if (CBlockMembers::ParseMemberName(wxT("blk0/") + wxString::FromUTF8(file.path().filename().string()),
                                               number, kind, member, channel) &&
                kind == CBlockMembers::MEMBER_CHANNEL && file.is_regular_file(fec) &&
                file.file_size(fec) > static_cast<uintmax_t>(CDataChannel::BUFFER_FILE_HEADER_SIZE))
                return true;
        }
        CBlockMembers::CArchivedChannels list;
        if (CBlockMembers::ReadArchivedChannels(wxString::FromUTF8(block.path().string()), list))
            for (const auto& archived : list.files)
                if (archived.size > static_cast<uint64_t>(CDataChannel::BUFFER_FILE_HEADER_SIZE))
                    return true;
    }
    return false;
}

// The stem and extension of a recovery output's name ("crash_data", "kymdata").
std::pair<wxString, wxString> CrashNameParts(const wxString& base)
{
    const wxFileName name(base);
    return {name.GetName(), name.GetExt()};
}
} // namespace

wxString CVgfDocument::NewCrashPath(const wxString& folder, const wxString& base)
{
    const auto [stem, ext] = CrashNameParts(base);
    const wxString dot = ext.empty() ? wxString() : wxT(".") + ext;
    // Digits and dashes only: the same name in every locale and on every file system.
    const wxString stamp = wxDateTime::Now().Format(wxT("%Y-%m-%d_%H-%M-%S"));
    wxString path = JoinPath(folder, stem + wxT("_") + stamp + dot);
    for (int n = 2; wxFileName::Exists(path); ++n)
        path = JoinPath(folder, wxString::Format(wxT("%s_%s_%d%s"), stem, stamp, n, dot));
    return path;
}

bool CVgfDocument::IsRecoveryOutputName(const wxString& name)
{
    const auto [data_stem, data_ext] = CrashNameParts(CRASH_DATA_FILE);
    const wxFileName file(name);
    return name == CRASH_DATA_FILE || (file.GetExt() == data_ext && name.StartsWith(data_stem + wxT("_"))) ||
           name == CRASH_KEPT_FOLDER || name.StartsWith(CRASH_KEPT_FOLDER + wxT("_"));
}

std::vector<wxString> CVgfDocument::PendingBufferFolders() const
{
    std::map<long, wxString> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(CrashPath(m_working_folder), ec))
    {
        std::error_code sec;
        const wxString name = wxString::FromUTF8(entry.path().filename().string());
        if (const long number = PendingNumber(name); number > 0 && entry.is_directory(sec) && !entry.is_symlink(sec))
            found.emplace(number, JoinPath(m_working_folder, name));
    }
    std::vector<wxString> folders;
    for (const auto& [number, path] : found)
        folders.push_back(path);
    return folders;
}

wxString CVgfDocument::KeepForNextStart(const wxString& folder)
{
    long last = 0;
    for (const wxString& pending : PendingBufferFolders())
        last = std::max(last, PendingNumber(wxFileName(pending).GetFullName()));
    const wxString name =
        last == 0 ? CRASH_BUFFER_FOLDER : wxString::Format(wxT("%s.%ld"), CRASH_BUFFER_FOLDER, last + 1);
    const wxString kept = JoinPath(m_working_folder, name);
    // A rename takes no room: it works on a full disk.
    std::error_code ec;
    std::filesystem::rename(CrashPath(folder), CrashPath(kept), ec);
    if (ec)
    {
        WriteDiagnosticLog(wxT("CVgfDocument: ") + folder + wxT(" could not be kept: ") +
                           wxString::FromUTF8(ec.message()) + wxT("\n"));
        return {};
    }
    return kept;
}

CVgfDocument::SPackResult CVgfDocument::PackBufferFolder(const wxString& source, const wxString& target)
{
    SPackResult result;
    // One name in each folder: a temporary file a killed start left is written
    // over by the next, not left beside the recoveries for ever.
    const wxString temp_path = JoinPath(wxPathOnly(target), CRASH_DATA_FILE + wxT(".tmp"));
    result.free = FreeDiskRoom(wxPathOnly(target));
    {
        wxLogNull quiet;
        // The document members come from the settings the interrupted run
        // started with; without them, from this document's start values.
        std::string settings = WholeFileText(JoinPath(m_working_folder, CRASH_SETTINGS_FILE));
        if (!CCrashDataCollector::IsUsableSettingsContainer(settings))
        {
            wxMemoryOutputStream bytes;
            {
                wxZipOutputStream zip(bytes);
                WriteContainer(zip, EContainerUse::SETTINGS_FILE, true);
            }
            settings.assign(bytes.GetLength(), '\0');
            bytes.CopyTo(settings.data(), settings.size());
        }
        CCheckedFileOutputStream out(temp_path, "wb");
        if (out.IsOk())
        {
            const wxString message = _("Collecting Information about the last crash");
            CArchiveProgress progress = [this, &message](int32_t step) {
                return !m_ui || m_ui->UpdateRecoveryProgress(std::min<int32_t>(step, PACK_PROGRESS_RANGE), message);
            };
            // After a failure (a full disk) the stream counts the rest: the size
            // the file needs is said.
            result.collected = CCrashDataCollector::Write(out, source, settings, progress);
            result.collected.complete = out.Close() && result.collected.complete;
        }
        result.needed = out.GetHandedBytes();
        result.error = out.GetError();
        result.error_text = out.GetErrorText();
    }
    if (m_ui)
        m_ui->EndRecoveryProgress();

    std::error_code ec;
    result.written = result.collected.complete;
    if (result.written)
    {
        std::filesystem::rename(CrashPath(temp_path), CrashPath(target), ec);
        result.written = !ec;
        if (ec)
        {
            result.error = ec.value();
            result.error_text = wxString::FromUTF8(ec.message());
        }
    }
    if (!result.written)
        std::filesystem::remove(CrashPath(temp_path), ec);
    return result;
}

wxString CVgfDocument::PackFailureText(const SPackResult& result, const wxString& target, const wxString& kept) const
{
    wxString text;
    if (IsNoRoomError(result.error))
        text = wxString::Format(_("The last recording could not be packed for its recovery: the disk of %s is full "
                                  "(the crash data file needs %s, %s were free)."),
                                wxPathOnly(target), SizeText(result.needed),
                                result.free ? SizeText(*result.free) : wxString(_("no room")));
    else
        text = wxString::Format(_("The last recording could not be packed for its recovery into %s. %s"), target,
                                !result.error_text.empty() ? result.error_text
                                : result.error != 0
                                    ? wxString::FromUTF8(std::strerror(result.error)) + wxT(".")
                                    : wxString(_("The file could not be written.")));
    if (!kept.empty())
    {
        uint64_t buffer_bytes = 0;
        for (const auto& [name, size] : FilesBelow(kept))
            buffer_bytes += size;
        text += wxT("\n") + wxString::Format(_("Its buffer files (%s) are kept in %s and offered again at the next "
                                               "start: free room on that disk and start again, or pack them into "
                                               "another folder now."),
                                             SizeText(buffer_bytes), kept);
    }
    return text;
}

bool CVgfDocument::RecoverFromCrash(bool no_question)
{
    m_crash_report = CrashRecoveryReport();
    if (m_unclean_log || no_question)
    {
        wxLogNull quiet;   // a missing settings file is no news
        wxCopyFile(JoinPath(m_working_folder, LOG_FILE), JoinPath(m_working_folder, CRASH_INFO_FILE), true);
        wxCopyFile(JoinPath(m_working_folder, CURRENT_SETTINGS_FILE), JoinPath(m_working_folder, CRASH_SETTINGS_FILE), true);
    }
    m_crash_data_path.clear();
    WriteDiagnosticLog(wxT("CVgfDocument::RecoverFromCrash: the previous run ended uncleanly\n"));
    // The data are packed whatever the user will answer: the data module empties
    // "cur_file" when it starts, and only the user's choice may open them.
    m_recover_question_due = !no_question;

    // The buffer files an earlier start kept come first, the oldest; the buffer
    // folder of the run that ended now waits for a later start when it holds a
    // recording too, and is never packed in their place when it holds none.
    const wxString current = JoinPath(m_working_folder, CUR_FILE_FOLDER);
    const std::vector<wxString> pending = PendingBufferFolders();
    const bool current_counts = m_unclean_log || no_question;
    if (pending.empty() && !current_counts)
        return true;
    const wxString source = pending.empty() ? current : pending.front();
    const bool from_pending = !pending.empty();
    m_crash_report.packed_from = source;
    if (from_pending)
        WriteDiagnosticLog(wxT("CVgfDocument::RecoverFromCrash: the buffer files kept in ") + source +
                           wxT(" come first\n"));

    const std::map<wxString, uint64_t> files = FilesBelow(source);
    // A file of its own: an earlier recovery's file may hold a recording that
    // was never saved elsewhere.
    wxString target = NewCrashPath(m_working_folder, CRASH_DATA_FILE);
    SPackResult result = PackBufferFolder(source, target);
    m_crash_report.aborted = result.collected.cancelled;

    // Not written, and not stopped by the user: no file may go. The buffer
    // folder of this start is emptied by the data module, so it is kept under a
    // name of its own; one kept by an earlier start stays where it is. Another
    // folder may take the crash data file now.
    wxString kept = from_pending ? source : wxString();
    if (!result.written && !m_crash_report.aborted)
    {
        if (!from_pending)
            kept = KeepForNextStart(source);
        const wxString failure = PackFailureText(result, target, kept);
        m_crash_report.pack_failure = failure;
        WriteDiagnosticLog(failure + wxT("\n"));
        wxString text = failure;
        while (!kept.empty() && m_ui && m_ui->AskPackElsewhere(text))
        {
            const wxString folder = m_ui->ChooseCrashDataFolder(wxGetHomeDir());
            if (folder.empty())
                break;
            target = NewCrashPath(folder, CRASH_DATA_FILE);
            result = PackBufferFolder(kept, target);
            m_crash_report.aborted = result.collected.cancelled;
            if (result.written || m_crash_report.aborted)
                break;
            text = PackFailureText(result, target, kept);
            m_crash_report.pack_failure = text;
        }
        if (!result.written && !m_crash_report.aborted && (kept.empty() || !m_ui))
            ReportMessage(text);
    }
    // Where the buffer files are now: moved aside when they could not be packed here.
    const wxString folder_now = kept.empty() ? source : kept;
    const wxString prefix = wxFileName(folder_now).GetFullName() + wxT("/");
    if (result.written)
    {
        m_crash_data_path = target;
        m_crash_report.pack_failure.clear();
        WriteDiagnosticLog(wxT("CVgfDocument::RecoverFromCrash: crash data written to ") + m_crash_data_path + wxT("\n"));
    }
    for (const wxString& file : result.written ? result.collected.partial : std::vector<wxString>())
        m_crash_report.partial.push_back(prefix + file);

    // What is not in the archive is lost for the recovery: say which files.
    for (const auto& [file, size] : files)
    {
        if (result.written && result.collected.packed.count(file))
            ++m_crash_report.files_added;
        else
            m_crash_report.missing.push_back(prefix + file);
    }
    for (const wxString& file : result.collected.missing)
        m_crash_report.missing.push_back(prefix + file);

    if (result.written && !m_crash_report.missing.empty())
    {
        // Packed without some of its files (a block it cannot hold): the whole
        // folder stays aside so that those are not lost either, beside what an
        // earlier recovery kept aside.
        const wxString aside = NewCrashPath(m_working_folder, CRASH_KEPT_FOLDER);
        std::error_code ec;
        std::filesystem::rename(CrashPath(folder_now), CrashPath(aside), ec);
        if (!ec)
            m_crash_report.kept_folder = aside;
    }
    else if (result.written && folder_now != current)
        DeleteDirectoryTree(folder_now);   // kept aside before, its samples are in the crash data file now
    else if (!result.written && !kept.empty())
    {
        m_crash_report.kept_folder = kept;
        m_crash_report.kept_for_next_start.push_back(kept);
    }

    // The run that ended now recorded too: its buffer files wait for the next
    // start (RunCrashRecoveryChoice names them with the one recovered now).
    if (from_pending && current_counts && HoldsRecording(current))
    {
        const wxString later = KeepForNextStart(current);
        if (!later.empty())
            m_crash_report.kept_for_next_start.push_back(later);
    }

    if (result.written && (!m_crash_report.missing.empty() || !m_crash_report.partial.empty()))
    {
        wxString text = m_crash_report.missing.empty() ? _("Some files of the last recording were cut short.")
                                                       : _("Some files of the last recording could not be collected.");
        if (!m_crash_report.missing.empty())
            text += wxT("\n") + _("Missing:");
        for (const wxString& name : m_crash_report.missing)
            text += wxT("\n") + name;
        if (!m_crash_report.partial.empty())
        {
            text += wxT("\n") + _("Cut short by the crash or a full disk (their whole samples were recovered):");
            for (const wxString& name : m_crash_report.partial)
                text += wxT("\n") + name;
        }
        if (!m_crash_report.kept_folder.empty())
            text += wxT("\n") + _("The files of the last recording are kept in:") + wxT(" ") + m_crash_report.kept_folder;
        ReportMessage(text);
    }
    else if (m_crash_report.aborted)
    {
        wxString text = _("Crash recovery was stopped before all files were collected.");
        if (!m_crash_report.missing.empty())
            text += wxT("\n") + _("Missing:");
        for (const wxString& name : m_crash_report.missing)
            text += wxT("\n") + name;
        if (!kept.empty())
            text += wxT("\n") + _("The files of the last recording are kept in:") + wxT(" ") + kept;
        ReportMessage(text);
    }
    return true;
}
