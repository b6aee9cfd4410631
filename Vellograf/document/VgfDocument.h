#pragma once
// The document: owns the data module for the whole run, chooses the working
// folder, keeps the diagnostic log and detects an unclean end of the previous
// run, offering to recover the data that run recorded.
#include "datamodule/DataModule.h"
#include "document/DocumentContainer.h"
#include "metabolic/Subject.h"
#include "platform/FolderLock.h"
#include "platform/SleepInhibitor.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class wxInputStream;
class wxOutputStream;
class wxZipInputStream;
class wxZipOutputStream;

// The questions and reports of the document's start-up. The application
// answers them with dialogs (CVgfDocumentDialogs); tests answer them directly.
class IVgfDocumentUi
{
public:
    virtual ~IVgfDocumentUi() = default;
    // "Try to recover Data?" with Yes, No and Cancel: true only for Yes.
    virtual bool AskTryRecoverData() = 0;
    // "Are you sure you want to set preferences to Factory Defaults?" with Yes
    // and No: true only for Yes. Without an answer nothing is reset.
    virtual bool AskSetFactoryDefaults() { return false; }
    // The language chooser over the given entries: the index picked, -1 when
    // cancelled.
    virtual int ChooseLanguage(const wxArrayString& /*names*/) { return -1; }
    // True while the key that asks for a factory reset at start-up (Ctrl) is down.
    virtual bool IsFactoryResetKeyDown() { return false; }
    // The folder chooser "Choose directory to Store Buffer Files", starting at
    // the given folder; empty when cancelled.
    virtual wxString ChooseWorkingFolder(const wxString& start) = 0;
    // Progress of collecting the crash data (0 to 100) with the file being
    // added; false when the user aborted.
    virtual bool UpdateRecoveryProgress(int percent, const wxString& message) = 0;
    // The collection ended; the progress display goes away.
    virtual void EndRecoveryProgress() = 0;
    // The recover-or-reset choice after an unclean end: 0 "Recover Data",
    // 1 "Load default settings", 2 "Load last used settings", 3 "Reset to
    // Factory Default"; -1 for Cancel (treated as 2).
    virtual int ChooseRecoveryAction() = 0;
    // A message for the user (start-up errors, files missing from the crash data).
    virtual void ShowMessage(const wxString& text) = 0;
};

// What the collection of the crash data found.
struct CrashRecoveryReport
{
    bool asked = false;          // the user was asked whether to recover
    bool accepted = false;       // ... and said Yes
    bool aborted = false;        // the user stopped the collection
    int files_added = 0;
    // Files of "cur_file" that are not in the crash data file (unreadable, or
    // not reached before the user stopped), relative to the working folder.
    std::vector<wxString> missing;
    // When the crash data file could not be written, the buffer folder is
    // moved here instead of being emptied by the start of the data module.
    wxString kept_folder;
};

// What the application does after the recover-or-reset choice.
enum class CrashChoiceResult
{
    Continue,          // start-up goes on with the first document
    OpenCrashData,     // open GetCrashDataPath() instead of the first document
    EndProgram,        // a confirmed factory reset: OnInit returns false
};

class CVgfDocument
{
public:
    // Names of the files the document keeps in the working folder.
    static const wxString LOG_FILE;               // "kymra.log"
    static const wxString CURRENT_SETTINGS_FILE;  // "cur_set.kymset"
    static const wxString PREFERENCE_FILE;        // "vellograf.ini"
    static const wxString CRASH_INFO_FILE;        // "crash_info.txt"
    static const wxString CRASH_SETTINGS_FILE;    // "crash_setting.kymset"
    static const wxString CRASH_DATA_FILE;        // "crash_data.kymdata"
    // The buffer folder of the interrupted run, kept when it could not be packed.
    static const wxString CRASH_BUFFER_FOLDER;    // "crash_cur_file"
    static const wxString ANALYSIS_FOLDER;        // "Analysis"
    static const wxString INSTANCE_FOLDER_PREFIX; // "instance"
    static constexpr int MAX_ANALYSIS_INSTANCES = 100;
    // First number of the log while a run is going on, and after a clean end.
    static constexpr int LOG_RUNNING = 2;
    static constexpr int LOG_CLEAN_END = 0;

    CVgfDocument();
    virtual ~CVgfDocument();
    CVgfDocument(const CVgfDocument&) = delete;
    CVgfDocument& operator=(const CVgfDocument&) = delete;

    // Start values of an empty document (display-time state, views).
    void Reset();

    // End of the run: detaches the progress outputs, stores the working
    // settings and marks the log as cleanly ended. Called by the application
    // while the toolkit is still up; the destructor calls it when nobody did.
    void Shutdown();

    // Working folder, analysis-only instance folder, log file, crash check,
    // then the data module. Called once at start-up (and again by a factory
    // reset, which does not repeat the crash check). Problems are reported
    // through the UI and never stop the start-up.
    void Initialize();

    // Collects the files of the interrupted run: copies of the log and the
    // current settings, and (unless the user declines) "cur_file" zipped into
    // the crash data file. Files that could not be collected are listed in
    // the report and shown to the user. Always true.
    bool RecoverFromCrash(bool no_question);
    // Writes its log line once when no crash was detected.
    void SaveIfCrashed();
    // Carries out the recover-or-reset choice (asked through the UI).
    CrashChoiceResult RunCrashRecoveryChoice();

    // The per-user folder the working folder is normally in: the local data
    // folder of the program ($VGF_WORKING_FOLDER overrides it), else the
    // roaming one. Neither is created here.
    static wxString GetLocalAppFolder();
    static wxString GetRoamingAppFolder();
    // The first decimal number of the log file; 0 when missing or unreadable.
    static int ReadLogState(const wxString& log_path);
    // Rewrites the log with the start banner ("2" first). False when it cannot be written.
    static bool WriteLogBanner(const wxString& log_path);
    // Rewrites the log as "0". False when it cannot be written.
    static bool MarkLogCleanEnd(const wxString& log_path);

    // The UI that answers the document's questions; not owned. None: the
    // answers of an unattended run (crash data packed, last used settings
    // kept, no folder chooser) and messages to the toolkit's log.
    void SetUi(IVgfDocumentUi* ui) { m_ui = ui; }
    IVgfDocumentUi* GetUi() const { return m_ui; }

    CDataModule& GetDataModule() { return m_data_module; }
    const CDataModule& GetDataModule() const { return m_data_module; }
    const wxString& GetWorkingFolder() const { return m_working_folder; }
    bool IsAnalysisOnly() const { return m_analysis_only; }
    void SetAnalysisOnly(bool on) { m_analysis_only = on; }
    int GetInstanceNumber() const { return m_instance_number; }
    bool IsCrashed() const { return m_crashed; }
    bool IsCrashCheckDone() const { return m_crash_check_done; }
    const wxString& GetCrashDataPath() const { return m_crash_data_path; }
    const CrashRecoveryReport& GetCrashRecoveryReport() const { return m_crash_report; }
    bool IsNoHardware() const { return m_no_hardware; }
    void SetNoHardware(bool on) { m_no_hardware = on; }
    CSubject& GetSubject() { return m_subject; }

    // ---------------------------------------------------------------------
    // Default settings, factory defaults and language.
    // (implemented in VgfDocumentDefaults.cpp)

    // Throws the working settings of the experiment away: the working-settings
    // files and the media and macro folders of "cur_file" go, the document and
    // the data module are reset and the settings are stored again. 0, or
    // vgf::ERR_RECORDING_MUST_STOP while recording (nothing changed).
    int CreateDefaultSettings();
    // Asks first; on Yes the display preferences go back to their factory
    // values and the working folder is emptied, except the files of a crash
    // (they may still be recovered), this run's log and the folders of
    // analysis-only instances still running. True when confirmed and done.
    bool SetFactoryDefaults();
    // The language number to use (the numbers of the settings files, see
    // LanguageToToolkit), stored in the display settings. chosen_now is set when
    // no language had been stored; show_chooser asks the user.
    int GetLanguage(bool& chosen_now, bool show_chooser);
    // The same with the system language given as a stored language number.
    int GetLanguage(bool& chosen_now, bool show_chooser, int system_language);
    void SetConfiguration();

    // Stored language numbers: 1 nothing chosen yet, 44 Chinese, 57 to 72
    // English and its regions, 79 French, 88 German, 111 Japanese, 154
    // Portuguese (Brazilian), 179 Spanish. They stay as the settings files
    // hold them whatever the toolkit's own enumeration does.
    static constexpr int LANGUAGE_NOT_CHOSEN = 1;
    static constexpr int LANGUAGE_ENGLISH = 57;
    static constexpr int LANGUAGE_ENGLISH_US = 59;
    static constexpr int LANGUAGE_CHINESE = 44;
    static constexpr int LANGUAGE_FRENCH = 79;
    static constexpr int LANGUAGE_GERMAN = 88;
    static constexpr int LANGUAGE_JAPANESE = 111;
    static constexpr int LANGUAGE_PORTUGUESE_BRAZILIAN = 154;
    static constexpr int LANGUAGE_SPANISH = 179;
    // Stored number -> toolkit language (a wxLanguage value); an unknown
    // number gives the toolkit's English (U.S.).
    static int LanguageToToolkit(int stored);
    // Toolkit language -> stored number; a language without a number gives
    // LANGUAGE_ENGLISH.
    static int LanguageFromToolkit(int toolkit_language);
    // The entries of the language chooser, in order, and their numbers.
    static constexpr int LANGUAGE_CHOICE_COUNT = 7;
    static const int LANGUAGE_CHOICES[LANGUAGE_CHOICE_COUNT];
    static wxArrayString GetLanguageChoiceNames();


    // Recording through the document and event routing.

    // Searches the connected devices: one line per device found goes into
    // lines, update is passed on to the data module (callers pass 1), the third
    // argument has no effect. Without a device a simulated one takes the
    // master's place (m_no_hardware is then set). Several devices keep the
    // order in which they were found. Returns the number of devices found.
    int FindHardware(wxArrayString& lines, int update = 1, int unused = 0);
    // Whether a recording may start; with explain, a recording refused for
    // lack of hardware says why through the toolkit's log.
    bool IsRecordingEnabled(bool explain);
    // Keeps the machine awake, then starts the data module (display width
    // m_dspl_time). On 7 or 9 the hardware is searched again and, when exactly
    // one device is found, the start is tried once more after 100 ms. The
    // keep-awake request stays until Stop, also when the start failed.
    // The data module's result (0 success).
    int Start(int mode, wxString name);
    // Ends the keep-awake request, then stops the data module (closing the
    // recorded block); its result.
    int Stop();
    CSleepInhibitor& GetSleepInhibitor() { return m_sleep_inhibitor; }
    // The pause before the retry of a start (100 ms; tests may shorten it).
    void SetStartRetryDelayMs(int ms) { m_start_retry_delay_ms = ms; }
    // Starts that were tried once more after a fresh search (for tests and diagnostics).
    int GetStartRetryCount() const { return m_start_retry_count; }

    // Saving and loading
    // (implemented in VgfDocumentSave.cpp and VgfDocumentLoad.cpp)
    //
    // Every failure comes back as a result code with its text in
    // GetLastFileError(), shown to the user through the UI's ShowMessage (the
    // toolkit's log without a UI).

    // Writes the data file (settingsOnly: the settings container) atomically: a
    // temporary file in the target's folder, flushed, then renamed over the
    // target. 0, or vgf::ERR_SAVING_DATA_FILE after the message; the previous file
    // and the document's modified flag are then as they were. The path goes to
    // the recent-files list either way.
    int SaveFile(const wxString& path, bool settingsOnly, bool withSequences);
    // SaveFile(working folder + "cur_set.kymset", true, true).
    int SaveWorkingSettings();
    // A data file of the displayed range only (display start for the display
    // width, block folders renumbered from 0, display start written as 0),
    // atomically: 0, or vgf::ERR_SAVING_DATA_FILE after the message. The
    // document's modified flag is left alone.
    int ExportDataFile(const wxString& path);
    // A container holding only "out_seq.txt", no comment, written atomically:
    // 0 or vgf::ERR_SAVING_DATA_FILE (no message).
    int SaveSequenceFile(const wxString& path);

    // Reads a container into the document. The whole file is checked first
    // (zip structure, member names, block members, sizes and counts, the
    // CRC-32 total against the comment, every settings member parsed); only a
    // sound file replaces the open document. 0 after a complete read;
    // vgf::ERR_OPEN_FILE_READ (16) when the file cannot be opened or is damaged
    // or hostile, after the message, with the open document untouched. An empty
    // comment is accepted without comparison; a comment that differs from the
    // total sets *commentMismatch and refuses the file. loadJournal takes
    // "journal.xml" and "jrnl_table.txt"; settingsOnly keeps the recording (its
    // blocks, information, text-import parameters, journal, media, audit trail).
    int LoadFile(const wxString& path, bool* commentMismatch, bool loadJournal, bool settingsOnly);

    // Text of the last failed save or load; empty after a success.
    const wxString& GetLastFileError() const { return m_last_file_error; }
    // The document keys of "Views.txt" (display start, toolbar bits, ...).
    CDocumentKeys& GetDocumentKeys() { return m_document_keys; }
    const CDocumentKeys& GetDocumentKeys() const { return m_document_keys; }
    // Display width taken from the acquisition settings member of the last load.
    double GetDisplayTime() const { return m_dspl_time; }
    void SetDisplayTime(double seconds) { m_dspl_time = seconds; }
    // The folders whose plain files travel in the container as "Media/..." and
    // "MacroFile/...": inside the block-data folder of the working folder.
    wxString GetMediaFolderPath() const;
    wxString GetMacroFilePath() const;

private:
    // Writes the members of a use into an open zip stream (SaveFile's body).
    bool WriteContainer(wxZipOutputStream& zip, EContainerUse use, bool withSequences);
    // The head of "Views.txt" (keys, views, "END_MAIN_VIEWS ").
    bool WriteViewsHead(wxOutputStream& stream, EContainerUse use);
    // The block members of the displayed range, numbered from 0.
    bool WriteDisplayedRange(wxZipOutputStream& zip, uint32_t& crcTotal);
    // Writes through a temporary file beside `path` and renames it over `path`.
    bool SaveAtomically(const wxString& path, const std::function<bool(wxOutputStream&)>& fill);
    int FailFile(int code, const wxString& text);

    CDocumentKeys m_document_keys;
    double m_undo_start_time = 0.0;
    double m_dspl_time = CDataModule::DEFAULT_DISPLAY_TIME;
    wxString m_last_file_error;

public:
    // ---------------------------------------------------------------------
    // End of saving and loading

private:
    void ChooseWorkingFolder();
    bool MakeAnalysisInstanceFolder();
    void RemoveOldAnalysisFolders();
    void ReportMessage(const wxString& text);
    bool AskTryRecoverData();

    CSubject m_subject;
    CDataModule m_data_module;
    wxString m_working_folder;
    bool m_crashed = false;
    bool m_analysis_only = false;
    int m_instance_number = 0;
    bool m_crash_check_done = false;
    wxString m_crash_data_path;
    bool m_no_hardware = false;

    IVgfDocumentUi* m_ui = nullptr;
    CrashRecoveryReport m_crash_report;
    // Held while this process uses an analysis-only instance folder, so that
    // the main instance's clean-up leaves that folder alone.
    CFolderLock m_instance_lock;
    // The log this document started; marked clean by Shutdown.
    wxString m_log_path;
    bool m_shut_down = false;

    // Recording through the document and event routing.
    CSleepInhibitor m_sleep_inhibitor;
    int m_start_retry_delay_ms = 100;
    int m_start_retry_count = 0;
};
