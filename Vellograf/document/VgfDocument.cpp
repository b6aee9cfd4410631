// The document's construction and start-up: working folder, analysis-only
// instance folder, diagnostic log, crash detection and crash-data collection.
#include "document/VgfDocument.h"

#include "data/BlockPrefetch.h"
#include "foundation/CheckedFile.h"

#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "foundation/FolderArchive.h"
#include "foundation/Folders.h"
#include "foundation/ResultCodes.h"
#include "foundation/SavingFile.h"
#include "foundation/SharedConstants.h"
#include "foundation/Version.h"
#include "platform/SystemText.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/platinfo.h>
#include <wx/utils.h>
#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

const wxString CVgfDocument::LOG_FILE = wxT("kymra.log");
const wxString CVgfDocument::CURRENT_SETTINGS_FILE = wxT("cur_set.kymset");
const wxString CVgfDocument::PREFERENCE_FILE = wxT("vellograf.ini");
const wxString CVgfDocument::CRASH_INFO_FILE = wxT("crash_info.txt");
const wxString CVgfDocument::CRASH_SETTINGS_FILE = wxT("crash_setting.kymset");
const wxString CVgfDocument::CRASH_DATA_FILE = wxT("crash_data.kymdata");
const wxString CVgfDocument::CRASH_BUFFER_FOLDER = wxT("crash_cur_file");
const wxString CVgfDocument::CRASH_KEPT_FOLDER = wxT("crash_kept_files");
const wxString CVgfDocument::ANALYSIS_FOLDER = wxT("Analysis");
const wxString CVgfDocument::INSTANCE_FOLDER_PREFIX = wxT("instance");

namespace {

constexpr int FOLDER_PERMISSIONS = 0777;
const wxString PROGRAM_FOLDER_NAME = wxT("Vellograf");

std::filesystem::path NativePath(const wxString& text)
{
    return std::filesystem::path(text.utf8_string());
}

// The folder exists, or is made one level deep.
bool EnsureFolder(const wxString& folder)
{
    wxLogNull quiet;   // callers report failures in their own words
    return wxDirExists(folder) || (!folder.empty() && wxMkdir(folder, FOLDER_PERMISSIONS));
}

// The per-user base folder (the XDG base directory) is made when missing, as
// the base-directory rules allow; the program's own folder below it is one level.
bool MakeProgramFolder(const wxString& folder)
{
    const wxString base = wxPathOnly(folder);
    if (!base.empty() && !wxDirExists(base))
    {
        wxLogNull quiet;
        wxFileName::Mkdir(base, 0700, wxPATH_MKDIR_FULL);
    }
    return EnsureFolder(folder);
}

// Replaces the file's content through a temporary file beside it, so that a
// crash in the middle never leaves an empty log (which would read as a clean end).
bool ReplaceFileContent(const wxString& path, const std::string& content)
{
    const wxString failure = CCheckedFile::ReplaceWhole(path, content);
    if (!failure.empty())
        WriteDiagnosticLog(failure + wxT("\n"));
    return failure.empty();
}

} // namespace

CVgfDocument::CVgfDocument()
{
    Reset();
}

CVgfDocument::~CVgfDocument()
{
    Shutdown();
}

void CVgfDocument::Shutdown()
{
    if (m_shut_down)
        return;
    m_shut_down = true;
    m_data_module.SetRecoveryStore({});
    m_prefetch.reset();
    m_data_module.SetProgressWindows({}, {});
    // Only a document that started its log has a working folder to store into.
    if (!m_log_path.empty())
    {
        if (!m_data_module.IsAcquiring())
            SaveWorkingSettings();
        // Whatever the members write while they go down is not part of this
        // run's log: the log must read "0" alone after a clean end.
        if (GetDiagnosticLogPath() == m_log_path)
            SetDiagnosticLogPath(wxString());
        if (m_keep_for_recovery)
            ReplaceFileContent(m_log_path, std::to_string(LOG_KEPT_FOR_RECOVERY));
        else
            MarkLogCleanEnd(m_log_path);
    }
    if (g_current_subject.load(std::memory_order_acquire) == &m_subject)
        g_current_subject.store(nullptr, std::memory_order_release);
}

void CVgfDocument::Reset()
{
    // The views, the display-time state, the document keys and the text-import
    // parameters; the data module and the folders are reset by the callers that
    // need it.
    ResetViewsAndDisplay();
    m_text_import.SetDefaults();
}

// ---------------------------------------------------------------------------
// Folders

wxString CVgfDocument::GetLocalAppFolder()
{
    wxString folder;
    if (wxGetEnv(wxT("VGF_WORKING_FOLDER"), &folder) && wxIsAbsolutePath(folder))
    {
        while (folder.length() > 1 && folder.EndsWith(wxT("/")))
            folder.RemoveLast();
        return folder;
    }
    return CDataModule::GetDefaultWorkingFolder();
}

wxString CVgfDocument::GetRoamingAppFolder()
{
    wxString base;
    if (!(wxGetEnv(wxT("XDG_CONFIG_HOME"), &base) && wxIsAbsolutePath(base)))
        base = JoinPath(wxGetHomeDir(), wxT(".config"));
    return JoinPath(base, PROGRAM_FOLDER_NAME);
}

void CVgfDocument::ReportMessage(const wxString& text)
{
    WriteDiagnosticLog(text + wxT("\n"));
    if (m_ui)
        m_ui->ShowMessage(text);
    else
        wxLogMessage("%s", text);
}

void CVgfDocument::ChooseWorkingFolder()
{
    wxString folder = GetLocalAppFolder();
    if (!MakeProgramFolder(folder))
    {
        folder = GetRoamingAppFolder();
        if (!MakeProgramFolder(folder))
            ReportMessage(GetErrorText(vgf::ERR_CREATING_APP_FOLDER) + folder);
    }
    if (!IsFolderWritable(folder) && m_ui)
    {
        const wxString chosen = m_ui->ChooseWorkingFolder(folder);
        if (!chosen.empty() && wxDirExists(chosen))
            folder = chosen;
    }
    m_working_folder = folder;
}

bool CVgfDocument::MakeAnalysisInstanceFolder()
{
    const wxString user_folder = m_working_folder;
    m_instance_number = 1;
    const wxString analysis = JoinPath(user_folder, ANALYSIS_FOLDER);
    if (!EnsureFolder(analysis))
    {
        ReportMessage(GetErrorText(vgf::ERR_CREATING_APP_FOLDER) + analysis);
        return false;
    }
    bool found = false;
    for (int i = 0; i < MAX_ANALYSIS_INSTANCES && !found; ++i)
    {
        const wxString candidate = JoinPath(analysis, INSTANCE_FOLDER_PREFIX + wxString::Format(wxT("%d"), i));
        if (wxDirExists(candidate))
            continue;
        wxLogNull quiet;
        // Making the folder is the claim: of two instances starting together
        // only one can make it.
        if (!wxMkdir(candidate, FOLDER_PERMISSIONS))
            continue;
        m_working_folder = candidate;
        m_instance_number = i + 1;
        m_instance_lock.Acquire(candidate);
        found = true;
    }
    if (!found)
    {
        ReportMessage(GetErrorText(vgf::ERR_CREATING_APP_FOLDER) + analysis);
        return false;
    }
    wxLogNull quiet;
    const wxString preferences = JoinPath(user_folder, PREFERENCE_FILE);
    if (wxFileExists(preferences))
        wxCopyFile(preferences, JoinPath(m_working_folder, PREFERENCE_FILE), true);
    return true;
}

// The folders of earlier analysis-only runs go; a folder whose instance is
// still running (it holds the folder's lock) stays.
void CVgfDocument::RemoveOldAnalysisFolders()
{
    const wxString analysis = JoinPath(m_working_folder, ANALYSIS_FOLDER);
    bool kept = false;
    DeleteFolderContents(analysis, [&](const wxString& name) {
        const wxString path = JoinPath(analysis, name);
        std::error_code ec;
        if (!std::filesystem::is_directory(std::filesystem::symlink_status(NativePath(path), ec)) ||
            !CFolderLock::IsHeldElsewhere(path))
            return false;
        WriteDiagnosticLog(wxT("Analysis instance folder in use, kept: ") + path + wxT("\n"));
        kept = true;
        return true;
    });
    if (!kept)
        DeleteDirectoryTree(analysis);
}

// ---------------------------------------------------------------------------
// Log file

int CVgfDocument::ReadLogState(const wxString& log_path)
{
    std::ifstream in(NativePath(log_path), std::ios::binary);
    if (!in)
        return 0;
    char buffer[32] = {};
    in.read(buffer, sizeof(buffer) - 1);
    const std::string text(buffer, static_cast<size_t>(in.gcount()));
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+'))
        negative = text[pos++] == '-';
    int value = 0;
    int digits = 0;
    // At most 9 digits: no overflow, and a damaged log still reads as unclean.
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) && digits < 9)
    {
        value = value * 10 + (text[pos++] - '0');
        ++digits;
    }
    return negative ? -value : value;
}

bool CVgfDocument::WriteLogBanner(const wxString& log_path)
{
    // From the kernel directly: the toolkit's queries (its free memory too) start a
    // dozen programs for their answers.
    const vgf::SSystemText system = vgf::QuerySystemText();
    const int major = std::max(system.major, 0);
    const int minor = std::max(system.minor, 0);
    const wxOperatingSystemId os =
        system.name.empty() ? wxOS_UNKNOWN : wxPlatformInfo::GetOperatingSystemId(wxString::FromUTF8(system.name));
    const double free_gb = system.availableMemory < 0
                               ? 0.0
                               : static_cast<double>(system.availableMemory / 1048576) / 1024.0;
    wxString banner;
    banner.Printf(wxT("%d\n*****Vellograf: v %s: CVgfDocument::Created() *****\n OS ID = %d, version = %d.%d\n Free Mem = %g GB \n"),
                  LOG_RUNNING, wxString::FromAscii(vgf::VERSION_TEXT), static_cast<int>(os), major, minor, free_gb);
    banner += wxT("Operating System : ") + wxString::FromUTF8(system.description) + wxT("\n");
    return ReplaceFileContent(log_path, banner.utf8_string());
}

bool CVgfDocument::MarkLogCleanEnd(const wxString& log_path)
{
    return ReplaceFileContent(log_path, std::to_string(LOG_CLEAN_END));
}

// ---------------------------------------------------------------------------
// Start-up

bool CVgfDocument::EndForTermination()
{
    Stop();
    const bool unsaved = (m_data_module.GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT) != 0 &&
                         m_data_module.GetTotalTime() > 0.0 && !m_log_path.empty();
    if (unsaved)
    {
        WriteDiagnosticLog(wxT("CVgfDocument::EndForTermination: the unsaved data stay for the recovery\n"));
        StoreRecoveryMembers();
        m_keep_for_recovery = true;
    }
    Shutdown();
    return unsaved;
}

void CVgfDocument::Initialize()
{
    m_shut_down = false;
    m_keep_for_recovery = false;
    Reset();
    ChooseWorkingFolder();

    if (m_analysis_only)
    {
        if (!MakeAnalysisInstanceFolder())
            return;
    }
    else
    {
        m_instance_number = 0;
        RemoveOldAnalysisFolders();
    }

    m_log_path = JoinPath(m_working_folder, LOG_FILE);
    SetDiagnosticLogPath(m_log_path);

    if (!m_crash_check_done && !m_crashed)
    {
        m_crash_check_done = true;
        const int state = ReadLogState(m_log_path);
        // The buffer files of an earlier interrupted run that could not be packed
        // then (a full disk) are offered again, whatever the last run's end.
        if (m_instance_number == 0 && (state != LOG_CLEAN_END || !PendingBufferFolders().empty()))
        {
            m_crashed = true;
            m_unclean_log = state != LOG_CLEAN_END;
            // Only a run that ended uncleanly itself has a crash to report.
            m_ended_for_recovery = state == LOG_KEPT_FOR_RECOVERY || !m_unclean_log;
            RecoverFromCrash(false);
        }
    }

    WriteLogBanner(m_log_path);
    m_data_module.Initialize(m_working_folder);
    m_data_module.SetRecoveryStore([this] { StoreRecoveryMembers(); });
    CSavingFile::SetMarkFolder(m_working_folder);
    RemoveStaleSavingFiles();
    // Ctrl held at start-up asks for a factory reset; asked only after the
    // crash check, so that the files of an unclean end are saved first. The
    // data module then makes its folders again.
    if (!m_analysis_only && m_ui && m_ui->IsFactoryResetKeyDown() && SetFactoryDefaults())
        m_data_module.Initialize(m_working_folder);
    g_current_subject.store(&m_subject, std::memory_order_release);
}

int CVgfDocument::RemoveStaleSavingFiles()
{
    std::set<wxString> folders{m_working_folder};
    for (const wxString& file : m_data_module.GetFileHistory())
        folders.insert(wxFileName(file).GetPath());
    // The folders of saves that ended with their process, also those the
    // recent-files list never heard of.
    const std::vector<std::pair<wxString, wxString>> marks = CSavingFile::MarksOfEndedSaves();
    for (const auto& [mark, folder] : marks)
        folders.insert(folder);
    int removed = 0;
    for (const wxString& folder : folders)
        if (!folder.empty())
            removed += CSavingFile::RemoveStaleInFolder(folder);
    for (const auto& [mark, folder] : marks)
        CSavingFile::UnmarkSave(mark);
    if (removed > 0)
        WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument: %d partial files of killed saves removed\n"), removed));
    return removed;
}

bool CVgfDocument::CollectCurrentRunCrashFiles()
{
    {
        wxLogNull quiet;   // a missing settings file is no news
        wxCopyFile(JoinPath(m_working_folder, LOG_FILE), JoinPath(m_working_folder, CRASH_INFO_FILE), true);
        wxCopyFile(JoinPath(m_working_folder, CURRENT_SETTINGS_FILE), JoinPath(m_working_folder, CRASH_SETTINGS_FILE), true);
    }
    // Never over a recovered recording of an earlier run.
    m_crash_data_path = NewCrashPath(m_working_folder, CRASH_DATA_FILE);
    if (SaveFile(m_crash_data_path, false, false) != 0)
        m_crash_data_path.clear();
    return !m_crash_data_path.empty();
}

void CVgfDocument::SaveIfCrashed()
{
    if (m_crash_check_done || m_crashed)
        return;
    m_crash_check_done = true;
    WriteDiagnosticLog(wxT("CVgfDocument::SaveIfCrashed\n"));
}

// ---------------------------------------------------------------------------
// Crash recovery (the collection itself: VgfDocumentCrash.cpp)

CrashChoiceResult CVgfDocument::RunCrashRecoveryChoice()
{
    if (!m_crashed)
        return CrashChoiceResult::Continue;
    const bool packed = !m_crash_data_path.empty() && wxFileExists(m_crash_data_path);
    // Nothing to recover, nothing to ask; without a UI nobody answers.
    if (m_recover_question_due && packed && m_ui)
    {
        m_crash_report.asked = true;
        m_crash_report.answer = m_ui->AskTryRecoverData();
    }
    m_recover_question_due = false;
    const bool offered = packed && m_crash_report.answer == ERecoverAnswer::Yes;
    const int choice = m_ui ? m_ui->ChooseRecoveryAction(offered ? 0 : 2) : -1;
    WriteDiagnosticLog(wxString::Format(wxT("CVgfDocument::RunCrashRecoveryChoice: %d %d\n"),
                                        static_cast<int>(m_crash_report.answer), choice));
    // The buffer folders of interrupted runs that wait for a later start, oldest
    // first: one that could not be packed now, and the later runs'.
    const std::vector<wxString> waiting = PendingBufferFolders();
    CrashChoiceResult result = CrashChoiceResult::Continue;
    switch (choice)
    {
    case 0:
        if (packed)
            result = CrashChoiceResult::OpenCrashData;
        else if (waiting.empty())
            ReportMessage(_("No data of the last run could be recovered."));
        break;
    case 1:
        CreateDefaultSettings();
        break;
    case 3:
        if (SetFactoryDefaults())
            result = CrashChoiceResult::EndProgram;
        break;
    default:
        break;   // the settings loaded at start stay
    }
    // Opened or not, the data of the interrupted runs stay on the disk: say
    // where, the one recovered now first.
    const wxString kept = CrashKeptText(packed ? m_crash_data_path : wxString(), waiting);
    if (!kept.empty())
        ReportMessage(kept);
    return result;
}

wxString CVgfDocument::CrashKeptText(const wxString& packed, const std::vector<wxString>& waiting)
{
    wxString later;
    for (size_t i = 0; i < waiting.size(); ++i)
        later += (i == 0 ? wxString() : i + 1 == waiting.size() ? wxString(_(" and ")) : wxString(wxT(", "))) +
                 waiting[i];
    if (packed.empty())
    {
        if (waiting.empty())
            return {};
        // Kept in place of a crash data file (the disk full, the user's choice):
        // the next start packs it.
        return waiting.size() == 1
                   ? wxString::Format(_("The recording could not be recovered now: its buffer files are kept in %s "
                                        "and are recovered at the next start."),
                                      later)
                   : wxString::Format(_("%d recordings could not be recovered now: their buffer files are kept in %s "
                                        "and are recovered at the next starts, the earliest first."),
                                      static_cast<int>(waiting.size()), later);
    }
    if (waiting.empty())
        return wxString::Format(_("The data of the last run are kept in: %s"), packed);
    if (waiting.size() == 1)
        return wxString::Format(_("Two recordings ended uncleanly. The earlier one is recovered now; its data are "
                                  "kept in: %s\nThe later one is kept in %s and is recovered at the next start."),
                                packed, later);
    return wxString::Format(_("%d recordings ended uncleanly. The earliest is recovered now; its data are kept in: "
                              "%s\nThe later ones are kept in %s and are recovered at the next starts, the earliest "
                              "first."),
                            static_cast<int>(waiting.size() + 1), packed, later);
}
