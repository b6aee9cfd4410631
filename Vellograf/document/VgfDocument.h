#pragma once
// The document: owns the data module for the whole run, chooses the working
// folder, keeps the diagnostic log and detects an unclean end of the previous
// run, offering to recover the data that run recorded.
#include "datamodule/DataModule.h"
#include "document/DocumentContainer.h"
#include "shared/MainWinChView.h"
#include "data/TextImportParameters.h"
#include "metabolic/Subject.h"
#include "platform/FolderLock.h"
#include "platform/SleepInhibitor.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <optional>
#include <memory>
#include <vector>

struct ExportParameters;
struct ExportReport;
class CBlockPrefetch;
class wxInputStream;
class wxOutputStream;
class wxZipInputStream;
class wxZipOutputStream;
class wxMenu;
class wxScrollBar;
class wxScrollEvent;

// The answer to "Try to recover Data?".
enum class ERecoverAnswer
{
    Yes,
    No,
    Cancel
};

// The questions and reports of the document's start-up. The application
// answers them with dialogs (CVgfDocumentDialogs); tests answer them directly.
class IVgfDocumentUi
{
public:
    virtual ~IVgfDocumentUi() = default;
    // "Try to recover Data?" with Yes, No and Cancel. Asked once the data of the
    // interrupted run are packed: the answer decides only whether they are
    // opened now, never whether they are kept.
    virtual ERecoverAnswer AskTryRecoverData() = 0;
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
    // Factory Default"; -1 for Cancel (treated as 2). `preselected` is the
    // entry selected when the choice opens.
    virtual int ChooseRecoveryAction(int preselected) = 0;
    // A message for the user (start-up errors, files missing from the crash data).
    virtual void ShowMessage(const wxString& text) = 0;
    // The buffer files of the interrupted run could not be packed (the text says
    // why and where they are kept): true to pack them into another folder now,
    // false to keep them for the next start.
    virtual bool AskPackElsewhere(const wxString& text)
    {
        ShowMessage(text);
        return false;
    }
    // The folder chooser for that other folder, starting at the given one; empty
    // when cancelled.
    virtual wxString ChooseCrashDataFolder(const wxString& /*start*/) { return {}; }
};

// What the collection of the crash data found.
struct CrashRecoveryReport
{
    bool asked = false;          // the user was asked whether to recover
    // The answer (Yes when nobody was asked): whether the data are offered for opening.
    ERecoverAnswer answer = ERecoverAnswer::Yes;
    bool aborted = false;        // the user stopped the collection
    int files_added = 0;
    // Files of "cur_file" that are not in the crash data file (unreadable, or
    // not reached before the user stopped), relative to the working folder.
    std::vector<wxString> missing;
    // Buffer files whose torn end (a sample or header cut short by the crash)
    // could not be taken, relative to the working folder; their whole samples are
    // in the crash data file.
    std::vector<wxString> partial;
    // When the crash data file could not be written, the buffer folder is
    // moved here instead of being emptied by the start of the data module (and
    // offered again at the next start); when it lacks files, here after packing.
    wxString kept_folder;
    // The folder that was packed (the buffer folder, or one an earlier start kept).
    wxString packed_from;
    // Why the crash data file could not be written: the system's reason and, for
    // a full disk, the sizes. Empty when it was written or the user stopped it.
    wxString pack_failure;
    // Folders of interrupted runs kept to be offered at the next start.
    std::vector<wxString> kept_for_next_start;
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
    // The crash data file of earlier versions, which every recovery wrote over;
    // each recovery now writes a file of its own (NewCrashPath), named after it.
    static const wxString CRASH_DATA_FILE;        // "crash_data.kymdata"
    // The buffer folder of an interrupted run that could not be packed: the next
    // start offers it again (more of them: "crash_cur_file.2", ".3", oldest first).
    static const wxString CRASH_BUFFER_FOLDER;    // "crash_cur_file"
    // The buffer folder of a packed run whose crash data file lacks some of its
    // files; each such recovery keeps its own ("crash_kept_files_<date>_<time>").
    static const wxString CRASH_KEPT_FOLDER;      // "crash_kept_files"
    static const wxString ANALYSIS_FOLDER;        // "Analysis"
    static const wxString INSTANCE_FOLDER_PREFIX; // "instance"
    static constexpr int MAX_ANALYSIS_INSTANCES = 100;
    // First number of the log while a run is going on, and after a clean end.
    static constexpr int LOG_RUNNING = 2;
    static constexpr int LOG_CLEAN_END = 0;
    // After an end the system asked for that left unsaved data for the recovery:
    // not clean (the next start recovers), but not a crash to report either.
    static constexpr int LOG_KEPT_FOR_RECOVERY = 1;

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
    // The end of a run that the system asked for (a termination signal), when
    // nobody is there to answer a question: a recording stops (its buffer files
    // complete) and, when the document holds unsaved data, they stay in the
    // working folder with the log left as after an unclean end, so that the next
    // start offers to recover them; without unsaved data the run ends cleanly.
    // Then Shutdown. True when unsaved data were kept for the recovery.
    bool EndForTermination();
    bool IsShutDown() const { return m_shut_down; }
    // Writes the members a saved file holds beside the blocks (views with the
    // sweep groups, events, ...) into the buffer folder, where the crash
    // recovery finds them, while nothing records. The data module calls it after
    // each change of the document (Initialize installs it).
    void StoreRecoveryMembers();

    // Working folder, analysis-only instance folder, log file, crash check,
    // then the data module. Called once at start-up (and again by a factory
    // reset, which does not repeat the crash check). Problems are reported
    // through the UI and never stop the start-up.
    void Initialize();

    // Removes the partial files that saves killed half-way left (".<name>.saving-"
    // and the id of a process that is gone) from the folders this program knows:
    // the working folder and the folders of the recent files. How many went.
    int RemoveStaleSavingFiles();

    // Collects the files of the interrupted run: copies of the log and the
    // current settings, and its buffer files packed into the crash data file
    // (before the data module empties that folder, whatever the user will
    // answer). The buffer files an earlier start kept because it could not pack
    // them come first: a recording in "cur_file" then waits for the next start,
    // and an empty "cur_file" is never packed in their place. When the crash
    // data file cannot be written (the disk full: the sizes are said) the
    // buffer files are kept for the next start, or packed into another folder
    // the user chooses. Files that could not be collected are listed in the
    // report and shown to the user. Unless no_question is set, "Try to recover
    // Data?" is asked later, by RunCrashRecoveryChoice, when the main frame
    // exists. Always true.
    bool RecoverFromCrash(bool no_question);
    // The folders an earlier start kept because it could not pack them, oldest first.
    std::vector<wxString> PendingBufferFolders() const;
    // A path in `folder` that no file or folder takes: `base` (a name such as
    // CRASH_DATA_FILE, with or without an extension) with the date and time of
    // now before its extension ("crash_data_2025-03-04_10-15-30.kymdata"), and
    // "_2", "_3", ... after them when that is taken. A recovery never writes
    // over an earlier one's file.
    static wxString NewCrashPath(const wxString& folder, const wxString& base);
    // Whether a working-folder entry is the output of a crash recovery (a crash
    // data file or a folder of files kept aside), of this version or an earlier one.
    static bool IsRecoveryOutputName(const wxString& name);
    // The same files from the running program, for a bug report: copies of the
    // current log and settings, and the document written as the crash data file
    // (the path is emptied when that fails). True when the data were written.
    bool CollectCurrentRunCrashFiles();
    // Writes its log line once when no crash was detected.
    void SaveIfCrashed();
    // After an unclean end: asks "Try to recover Data?" (when data were packed
    // and the question is due), then the recover-or-reset choice, with "Recover
    // Data" selected after Yes and "Load last used settings" otherwise, and
    // carries the choice out. "Recover Data" opens the packed data whatever the
    // first answer was. Where the crash data file is kept is said to the user.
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
    // The unclean end was a termination that kept unsaved data (LOG_KEPT_FOR_RECOVERY).
    bool WasEndedForRecovery() const { return m_ended_for_recovery; }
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
    // The names of the recorded blocks, one per block in block order.
    wxArrayString GetSweepList();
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
private:
    int MakePlaybackDevice(wxString& file);
public:
    // The playback choice of an opened playback file: the playback device
    // becomes the master (a simulated device, made as if the user had chosen
    // the file in its own dialog) unless it is already, and takes the file.
    // The caller then loads the file. 0, or the acquisition module's error;
    // refused while an acquisition runs.
    int UsePlaybackDevice(const wxString& path);
    // Without a recorder the playback device can stand in: its own dialog asks
    // for the file to play (file: the one chosen). 0 with a file; without one
    // the search's stand-in comes back and the result is 7.
    int ChoosePlaybackDevice(wxString& file);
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
    // Starts loading the blocks of the data file `path` on a thread of its own for
    // the LoadFile of that file that is to come (a file named on the command line
    // is read while the main window is built). That LoadFile takes them when the
    // file is unchanged since, and loads it itself otherwise; LoadFile of another
    // file leaves them. DropPrefetch (or Shutdown) drops them when nothing took them.
    void PrefetchFile(const wxString& path);
    void DropPrefetch();
    // Called by that LoadFile before it waits for the blocks, with the number of
    // charts the file's current view shows (for a file without views, the
    // channels of its largest block, which the default view shows): the windows
    // can make them meanwhile. Nothing of the document has changed yet, and the
    // file may still be refused.
    void SetBlocksWaitHook(std::function<void(size_t charts)> hook) { m_blocks_wait = std::move(hook); }

    // Text of the last failed save or load; empty after a success.
    const wxString& GetLastFileError() const { return m_last_file_error; }
    // Shows a message through the UI (the toolkit's log without one), and
    // writes it to the diagnostic log.
    void ReportMessage(const wxString& text);
    // Saves then see a disk with this many bytes free and fail past them as on a
    // full disk (nothing: the real disk).
    void SetDiskRoomForTesting(std::optional<uint64_t> bytes) { m_disk_room_for_testing = bytes; }
    // While one lives, a failed save, load or import keeps its text in
    // GetLastFileError() (and the diagnostic log) without showing it: the
    // caller says it once, in its own message.
    class CCallerReports
    {
    public:
        explicit CCallerReports(CVgfDocument& document) : m_document(document) { ++m_document.m_caller_reports; }
        ~CCallerReports() { --m_document.m_caller_reports; }
        CCallerReports(const CCallerReports&) = delete;
        CCallerReports& operator=(const CCallerReports&) = delete;

    private:
        CVgfDocument& m_document;
    };
    // The document keys of "Views.txt" (display start, toolbar bits, ...).
    CDocumentKeys& GetDocumentKeys() { return m_document_keys; }
    const CDocumentKeys& GetDocumentKeys() const { return m_document_keys; }
    // Display width taken from the acquisition settings member of the last load.
    double GetDisplayTime() const { return m_dspl_time; }
    // The folders whose plain files travel in the container as "Media/..." and
    // "MacroFile/...": inside the block-data folder of the working folder.
    wxString GetMediaFolderPath() const;
    wxString GetMacroFilePath() const;

private:
    // Writes the members of a use into an open zip stream (SaveFile's body).
    bool WriteContainer(wxZipOutputStream& zip, EContainerUse use, bool withSequences);
    // The head of "Views.txt" (keys, views, "END_MAIN_VIEWS ").
    bool WriteViewsHead(wxOutputStream& stream, EContainerUse use);
    // The text-import parameters block ("import.txt" and the copy in "Views.txt").
    bool WriteTextImportBlock(wxOutputStream& stream) const;
    // The block members of the displayed range, numbered from 0.
    bool WriteDisplayedRange(wxZipOutputStream& zip, uint32_t& crcTotal);
    // The text of a member that is written as a stream (all but the blocks, the
    // folders and the empty ERG member).
    bool WriteMemberText(EContainerMember member, wxOutputStream& stream, uint32_t& crcTotal, EContainerUse use);
    // Writes through a temporary file beside `path` and renames it over `path`;
    // durable: on the disk before the rename.
    bool SaveAtomically(const wxString& path, const std::function<bool(wxOutputStream&)>& fill, bool durable = true);
    int FailFile(int code, const wxString& text);
    // The target of a data-file save goes into the recent files (and their file)
    // before the save begins.
    void KnowFolderOfSave(const wxString& path);

    CDocumentKeys m_document_keys;
    double m_undo_start_time = 0.0;
    double m_dspl_time = CDataModule::DEFAULT_DISPLAY_TIME;
    wxString m_last_file_error;
    // Why the last SaveAtomically failed, as the user reads it (empty: not known).
    wxString m_save_failure;
    std::optional<uint64_t> m_disk_room_for_testing;
    int m_caller_reports = 0;

public:
    // ---------------------------------------------------------------------
    // End of saving and loading

    // ---------------------------------------------------------------------
    // Views and display time
    // Views of the main recording window (VgfDocumentViews.cpp). View 0 is the
    // default view, rebuilt from the channels in use; the others are the
    // user's. Every change of the list marks the document modified.

    // The view list; an empty list is first rebuilt from the device settings.
    std::vector<CMainWinChView>& GetViews();
    wxArrayString GetViewNames() const;
    // The current view (an invalid index is first repaired to 0; an empty list
    // is rebuilt). No channels are resolved here.
    CMainWinChView& GetCurrentView();
    int GetCurrentViewIndex() const { return m_current_view; }
    // Selects a view and resolves its channels: 0, or ERR_NO_VALID_VIEW when
    // there is no view; an index out of range selects the default view.
    int SetCurrentView(int index);
    // Appends a copy of the default view ("View <n>") and selects it; 0.
    int CreateNewView();
    // Appends a copy of the current view and selects it; 0.
    int DuplicateView();
    // Asks, then deletes the current view and selects the one before it: 0
    // (also when refused or out of range), ERR_DELETE_DEFAULT_VIEW for view 0.
    int DeleteCurrentView();
    // Links the current view's entries to the display channels and applies its
    // display-time rule: 0, or ERR_NO_VALID_VIEW.
    int ResolveViewChannels();
    // Rebuilds the default view from the channels in use, gives the current
    // user view the channels that are new, and re-links every view.
    void OnAcquisitionSettingsChanged();
    bool IsDefaultViewCurrent() const;
    // The question before a view is deleted (true: delete). Unset, a yes/no
    // message box asks.
    void SetDeleteViewQuestion(std::function<bool()> ask) { m_ask_delete_view = std::move(ask); }
    // The acquisition mode as last copied from the data module.
    int GetAcquisitionModeCopy() const { return m_acquisition_mode; }
    static bool IsScopeMode(int mode) { return mode >= 1 && mode <= 3; }
    // The view blocks of "Views.txt" (after "NUM_VIEWS"): writes every view;
    // reads count blocks into `views` (nothing is taken): 0 or ERR_OPEN_FILE_READ.
    int WriteViews(wxOutputStream& stream) const;
    static int ReadViews(wxInputStream& stream, int32_t count, std::vector<CMainWinChView>& views);
    // Takes views read from a file (the index is repaired on its next use).
    void TakeViews(std::vector<CMainWinChView> views, int32_t currentView);

    // Display time, paging and scrolling (VgfDocumentDisplay.cpp). Times are
    // seconds from the start of the recording; the start never goes below 0
    // and, with a recording, not past its end less the width.

    double GetDisplayStartTime() const { return m_document_keys.displayStart; }
    void SetDisplayStartTime(double start) { m_document_keys.displayStart = start; }
    double GetUndoStartTime() const { return m_undo_start_time; }
    double GetUndoDisplayTime() const { return m_undo_dspl_time; }
    double GetPreferedDisplayTime() const { return m_prefered_display_time; }
    void SetPreferedDisplayTime(double width) { m_prefered_display_time = width; }
    float GetDisplaySpeed() const { return m_speed; }
    int32_t GetScrollPosition() const { return m_scroll_position; }
    int32_t GetSweepIndex() const { return m_sweep_index; }
    double GetStartTimeInBlock() const { return m_start_time_in_blk; }
    double GetBlockStartTime() const { return m_blk_start_time; }
    double GetSweepDisplayTime() const { return m_sweep_dspl_time; }
    double GetSweepLength() const { return m_sweep_length; }

    // width > 0 becomes the display width; then the span is applied to the
    // display channels (clamped to the recording). The data module's result.
    int SetDisplayTime(double width);
    void SetPreferedDisplayTime();
    void OnDisplayDouble();
    void OnDisplayHalf();
    void OnDisplayUndo();
    // The span between the two display cursors; nothing when they do not enclose one.
    void OnDisplayZoom();
    void OnScopeDisplayDouble();
    // Freeze and resume the live display: WARN_NO_RECORDING when not
    // acquiring; while acquiring the data module cannot freeze it yet
    // (CDataModule::ERR_NOT_AVAILABLE).
    int OnPauseDisplay();
    int OnResumeDisplay();
    // start += n x width / 10; 0.
    int ScrollDisplay(int n);
    // What the scroll bar shows.
    struct ScrollBarSettings
    {
        int position = 0;
        int thumb = 0;
        int range = 0;
        int page = 0;
    };
    ScrollBarSettings GetScrollBarSettings() const;
    void SetScrollBar(wxScrollBar& bar) const;
    double GetScrollRange() const;
    void OnScroll(wxScrollEvent& event);
    // The scroll event's effect: line up/down move by a fifth of the width,
    // every other type takes the position.
    void ScrollTo(wxEventType type, int position);
    wxString GetDisplayTimeText() const;
    wxString GetDisplayTimeLabel() const;
    std::vector<double> GetPresetDisplayTimes();
    // The preset menu: ids PRESET_MENU_FIRST.. (at most 10), then "Manage..."
    // (PRESET_MENU_MANAGE). The caller owns it.
    static constexpr int PRESET_MENU_FIRST = 13942;
    static constexpr int PRESET_MENU_COUNT = 10;
    static constexpr int PRESET_MENU_MANAGE = 13953;
    wxMenu* GetDisplayTimeMenu();
    // The preset editor, given a copy of the list: true with the edited list
    // when confirmed. Unset, the display-time dialog edits it (SetupDisplayTimes).
    using PresetEditor = std::function<bool(std::vector<double>& times)>;
    void SetPresetEditor(PresetEditor editor) { m_preset_editor = std::move(editor); }
    int EditPresetDisplayTimes();
    // Runs the display-time dialog on the list; true with the edited list on OK.
    bool SetupDisplayTimes(std::vector<double>& times);
    void SetPresetDisplayTime(int index);
    // Moves the display into a block; keepBlockWidth (Ctrl held) shows the
    // whole block from its start.
    void SetCurrentBlock(int sweepIndex);
    void SetCurrentBlock(int sweepIndex, bool keepBlockWidth);
    void SetCurrentBlockIndex(int index) { m_sweep_index = index; }
    // The scope display: the current sweep with the flagged sweeps laid over it
    // (their average alone with `average`), from the start time within the sweep.
    // The current sweep index is kept inside the sweeps; returns the sweep length.
    double UpdateScopeDisplayGraph(const std::vector<int32_t>& selection, bool average);
    void SetStartTimeInSweep(double seconds);
    // A sweep's new title (the block's): the data module's result.
    int SetSweepTitle(int index, const wxString& title);
    int RestoreBlockDisplay();
    bool IsScopeAcquisition();

private:
    // The span start..start+width applied to the display channels (clamped to
    // the recording); the speed follows the data module. Its result.
    int ApplySpan(double& start, double& width);
    // Appends the view as "View <n>" and selects it.
    int AppendViewCopy(CMainWinChView view);
    void SaveUndo();
    void PlaceCursorsAtThirds();
    void ClampStart();
    void ResetViewsAndDisplay();

    std::vector<CMainWinChView> m_main_window_view;
    int32_t m_current_view = 0;
    int32_t m_acquisition_mode = 0;
    std::function<bool()> m_ask_delete_view;
    PresetEditor m_preset_editor;
    double m_undo_dspl_time = CDataModule::DEFAULT_DISPLAY_TIME;
    double m_prefered_display_time = CDataModule::DEFAULT_DISPLAY_TIME;
    float m_speed = 200.0f;
    double m_sweep_dspl_time = -1.0;
    double m_start_time_in_blk = 0.0;
    double m_blk_start_time = 0.0;
    double m_sweep_length = 0.0;
    int32_t m_scroll_position = 0;
    int32_t m_sweep_index = -1;

public:

    // ---------------------------------------------------------------------
    // New document, import, export, folders and media lists
    // New document, text import, exports and settings hand-over
    // (implemented in VgfDocumentNew.cpp)

    // Empties the document and reloads the working settings "cur_set.kymset";
    // they are written first when asked or when missing. A failed reload is
    // tried once more after writing the settings anew. The result of the last
    // LoadFile (0 on success).
    int NewFile(bool saveCurrentSettings);
    // Sets up the channels from the parameters (titles, units, the block rate) and
    // has the data module import the file they name: as new blocks, or as further
    // channels of the last block in the append-channels mode. A missing, unreadable
    // or binary file, no column, titles or units missing, rates below 1 or more
    // columns than channels left are refused before anything changes; a failed
    // import puts the settings back. Then the code with the text in
    // GetLastFileError (shown); 0 after the import.
    int Import(CTextImportParameters parameters);
    // The parameters of the last import (saved with the document).
    CTextImportParameters& GetTextImportParameters() { return m_text_import; }
    // File > Import and File > Export (VgfDocumentImportExport.cpp).
    // Appends an EDF or BDF recording as a new block and takes its channels into the
    // settings: the signals chosen (the file's indexes from 0), or as many of the
    // first as a document holds. 0; otherwise the code, with the reason in
    // GetLastFileError, and the document as it was.
    int ImportRecording(const wxString& path, const std::vector<int>* chosen = nullptr);
    // Whether ImportRecording would take the file as its header describes it: 0, or
    // the code with the reason in GetLastFileError (the words ImportRecording uses);
    // the document is not touched. `signals` receives the file's data signals.
    int CheckRecordingImport(const wxString& path, std::vector<SEDFSignalSummary>* signals = nullptr);
    // The current view's channels over the whole recording in the format of the
    // name's extension (txt, xls, mat, dat, edf), through the data module's export.
    // 0; otherwise the code with the reason in GetLastFileError (an old file of that
    // name stays). blockCount: blocks exported.
    int ExportRecording(const wxString& path, int* blockCount);
    // The same with the export dialog's options (kymsim names a simulator file of the
    // two chosen traces); displayedRangeOnly limits it to the displayed time span.
    int ExportRecording(const wxString& path, int* blockCount, bool displayedRangeOnly,
                        const ExportParameters& options);
    // Before an EDF export of what ExportRecording would write: the channels whose
    // recorded steps (a 24-bit recorder's or file's) 16-bit EDF+ would not keep
    // apart, one text each (CDataModule::EDFExportLosses); empty when none.
    std::vector<wxString> EDFExportLosses(bool displayedRangeOnly);
    // The sweeps of a scope recording (selection: sweep numbers from 0, empty for
    // all) over the displayed span of each sweep, through the data module's scope
    // export (one file per sweep for tables). count: sweeps written. 0,
    // vgf::ERR_NO_CHANNELS_SELECTED, vgf::ERR_NO_DATA_RECORDED (no sweep chosen) or
    // the data module's code.
    int ExportScopeData(const wxString& path, int* count, const std::vector<int>& selection);
    int ExportScopeData(const wxString& path, int* count, const std::vector<int>& selection,
                        const ExportParameters& options);
    // The message of a failed export of `path` that the data module reported so.
    static wxString ExportFailureText(const wxString& path, int result, const ExportReport& report);
    // Hands the settings to the data module and applies them; keepDisplayTime
    // makes the present display width the preferred one. While recording only the
    // computed channels' definitions and units are taken (the rest belongs to the
    // running acquisition); a failure is logged as an error.
    void SetAcquisitionSettings(const CAcquisitionSettings& settings, bool keepDisplayTime, bool applyFlag);

    // Document folders, media lists and small services
    // (implemented in VgfDocumentFolders.cpp)

    // The document's full file path as the frame last set it; empty before.
    wxString GetFilePath() const { return m_file_path; }
    void SetFilePath(const wxString& path) { m_file_path = path; }
    // The name part of the file path: no folder, no extension.
    wxString GetFileName() const;
    // "stim_settings" in the working folder, created when missing (empty when it
    // cannot be made).
    wxString GetStimSettingsFolder() const;
    // Refills the three name lists from the media and macro-file folders:
    // plain files only (no sub-folders, hidden files or links leaving the folder).
    void LoadMediaFileLists();
    static const wxArrayString& GetMediaFileList();
    static const wxArrayString& GetSpreadsheetFileList();
    static const wxArrayString& GetStimulusFileList();
    // The full path of a file of the media (or macro-file) folder named by a
    // name found in a file or a macro: empty when the name is not a plain file
    // name, or the file is not in that folder. Never searches anywhere else.
    wxString ResolveMediaFile(const wxString& name) const;
    wxString ResolveMacroFile(const wxString& name) const;
    // Whether a name may be a file of the media or macro-file folder: one plain
    // visible name that stays inside the folder and travels in the saved file.
    static bool IsFolderFileName(const wxString& name);
    // True when the document holds recorded time; otherwise false, after
    // "Warning!!!. No data recorded in file." when warn is set.
    bool HasData(bool warn);
    // Centres the display on the moment `time` seconds after the document's
    // start and puts the cursors at 0.33 and 0.66 of the display. Always 0.
    int GoToTime(int time);
    // Lets the user edit the scripting-menu entries: the editor gets a copy
    // and returns true for OK, and only then does the data module take the
    // edited list. Without an editor of its own (tests give one) the document
    // opens the scripting set-up dialog.
    using ScriptEditor = std::function<bool(std::vector<ScriptingInfo>&)>;
    void SetScriptEditor(ScriptEditor editor) { m_script_editor = std::move(editor); }
    bool ManageScripts();
    static bool EditScriptsInDialog(std::vector<ScriptingInfo>& scripts);

private:
    std::vector<CDisplayChannel*> CollectExportChannels();
    CTextImportParameters m_text_import;
    wxString m_file_path;
    ScriptEditor m_script_editor;

public:

    // ---------------------------------------------------------------------
    // Channel operations, marks, find and value texts
    // (implemented in VgfDocumentChannels.cpp, VgfDocumentMarks.cpp, VgfDocumentTexts.cpp)

    // Channel operations. Questions that affect every view go to the channel
    // question (yes/no, no parent); No leaves the document unchanged.
    using YesNoQuestion = std::function<bool(const wxString& text, const wxString& caption)>;
    void SetChannelQuestion(YesNoQuestion ask) { m_channel_question = std::move(ask); }
    // The offset dialog: filled with the mean between the cursors; false when
    // cancelled, else the target value, "Apply units to the next recorded block"
    // and the radio choice 0 to 3.
    using OffsetDialog = std::function<bool(double mean, double& value, bool& nextBlock, int& choice)>;
    void SetOffsetDialog(OffsetDialog dialog) { m_offset_dialog = std::move(dialog); }

    // Kind bases of the mapped channel numbers {0, 65, 96, 128}.
    static int ChannelKindBase(int kind);
    int HideChannel(int mappedNumber);
    void InvertChannel(int kind, int mappedNumber);
    // Index within the computed channels: 0, or the data module's result.
    int DeleteChannel(int compIndex);
    // c1, c2: sample positions of the cursors in the display.
    int ApplyOffset(CDisplayChannel* channel, int mappedNumber, int c1, int c2);
    void SetInputMode(int rawChannel, int mode);
    // The default view's channels to the values shown, or (wholeRecord, not while
    // recording) to every value of the record.
    void AutoScaleAllChannels(bool wholeRecord = false);
    // The data module's calibration and baseline over the cursors (see there),
    // then the display refilled.
    int SetCalibrationFunction(const CChannelUnitsSettings& units, int kind, int index, int c1, int c2,
                               bool allBlocks, bool nextBlock);
    int SetBaselineForAllSweeps(int mappedNumber, int c1, int c2, double value, int kind);

    // Plain data-module services.
    CDisplayChannel* FindDsplChannelByMappedIndex(int mappedNumber);
    void GetChannelTitleMap(std::map<int, wxString>& titles);
    CCompChannelSettings& MakeCompChannelSettings(CCompChannelSettings& settings, int functionType, int sourceChannel,
                                                  CChannelUnitsSettings& units);
    std::vector<CDisplayChannel*>& GetDisplayChannelList(std::vector<CDisplayChannel*>& list);
    CAcquisitionSettings& GetAcquisitionSettings();
    float GetSamplingRate() const;
    double GetTotalTime() const;
    std::vector<CDacChannelSettings>& GetDacSettings(bool refresh);
    // Hands a new output table to the data module; the outputs of the mask (-1
    // every output) start with it, while acquiring at the worker's next step.
    void SetOutputSettings(const std::vector<CDacChannelSettings>& outputs, int mask, bool start);
    wxString GetHardwareCode(wxString& code, wxString& family);
    std::vector<FnColumnInfo>& GetFnColumns();
    // A function column chosen by its command id replaces the column at the index
    // or is appended; -1 deletes the column at the index.
    void AddReplaceAwinFn(int command, int column) { m_data_module.AddReplaceAwinFn(command, column); }
    std::vector<CSweepGroup>& GetSweepGroups(std::vector<CSweepGroup>& list);
    // A list that differs from the document's is a change of the document.
    void SetSweepGroups(const std::vector<CSweepGroup>& list);
    void SetProgressWindows(std::function<void(const wxString&)> status, std::function<void(int)> gauge);
    int OnDataEvent() { return 0; }

    // Marks, cursors and find.
    // -1: all channels.
    int AddOfflineMark(const wxString& text, int channel);
    // While recording the mark goes to the acquisition worker at the sample
    // position (negative -(k+1): the newest sample plus k milliseconds); with the
    // display paused, or with nothing recording, it is placed at the first cursor.
    int AddMarkAt(const wxString& text, int channel, int position, int kind);
    // The marks shown below the charts (numbered as the data module numbers
    // them): onto a channel at a height, deleted, back off every channel.
    int SetMarkPosition(int index, int channel, double position);
    int DeleteMark(int index);
    void ResetMarkLocations();
    // The search behind Find, Find Next and AutoFind: a code (0 found, 21, 56,
    // 57, 59) and the found region in seconds. Without one: not available.
    using FindSearch = std::function<int(bool repeat, double& from, double& to)>;
    void SetFindSearch(FindSearch search) { m_find_search = std::move(search); }
    // Runs the search and centres the display and the cursors on what it found.
    int FindAndShow(bool repeat);
    // The display start and width that centre [from, to] in a display of the
    // given width (widened to 1.5 x the region when it does not fit).
    static void CentreRegion(double from, double to, double& start, double& width);
    const std::vector<MarkTimeEntry>& GetMarks(bool rebuild);
    // Takes the rows of GetMarks as the marks dialog edited them back into the
    // blocks (a row without date-time deletes its mark) and rebuilds the list.
    void ApplyMarks(const std::vector<MarkTimeEntry>& rows);
    CMarkList& GetMarkList();
    wxArrayString& GetPresetMarks();
    void RebuildBlockTimes();
    // Puts the two display cursors on times of the recording (seconds). 0.
    int SetCursorTimes(double t1, double t2);
    wxString GetCursorReadout(wxString& label, wxString& value);

    // Value and title texts for the journal and AutoFind. Window kinds: 0 main
    // recording window, 1 analysis, 2 scope, 3 XY, 4 FFT window.
    wxString GetTitlesText(int windowKind, bool wide);
    wxString GetFnValuesText(int windowKind, bool wide);
    wxString GetMenuChannelFnValuesText(int windowKind);
    // What the texts are made of: per channel its title, its function-value
    // text (main window) and its values between the cursors; the function names
    // of the window's list; the FFT value texts; the separator; the one-row option.
    struct ValueTextInput
    {
        std::vector<wxString> titles;
        std::vector<wxString> value_texts;
        std::vector<std::vector<wxString>> values;
        std::vector<wxString> fn_names;
        std::vector<wxString> fft_values;
        wxString separator;
        bool one_row = false;
    };
    static wxString ComposeTitlesText(int windowKind, bool wide, const ValueTextInput& in);
    static wxString ComposeFnValuesText(int windowKind, bool wide, const ValueTextInput& in);
    static const wxString TEXT_LINE_END; // "\r\n"
    int GetMenuChannel() const { return m_menu_channel; }
    void SetMenuChannel(int mappedNumber) { m_menu_channel = mappedNumber; }
    // The IMU display's channel mapping, edited in its setup dialog.
    CIMUSetup& GetIMUSetup() { return m_data_module.GetIMUSetup(); }

private:
    // The display channels of the current view's chart list, in order.
    std::vector<CDisplayChannel*> CurrentViewChannels();
    // The inputs of the texts for the window kind over the given channels.
    ValueTextInput CollectValueTextInput(int windowKind, const std::vector<CDisplayChannel*>& channels);
    // Refills the display after the recorded data changed (not while acquiring).
    void RefreshDisplay();
    // Centres the display on a found region and puts the cursors on its ends.
    void ShowFoundRegion(double from, double to);
    bool AskChannelQuestion(const wxString& text, const wxString& caption);
    YesNoQuestion m_channel_question;
    OffsetDialog m_offset_dialog;
    FindSearch m_find_search;
    int32_t m_menu_channel = -1;

public:

    // ---------------------------------------------------------------------
    // Menus built by the document and gas calibration
    // Command ids of the items of the menus the document builds; the frame's
    // event table routes them.
    enum EDocumentMenuId : int
    {
        ID_PVLOOP_ONLINE = 11045,      // "PVLoops" > "Online Calculations"
        ID_BP_ONLINE_TOOLBAR_1 = 11046, // ... to 11053 for toolbar 8
        ID_METABOLIC_ONLINE = 11055,
        ID_MIXING_CHAMBER_ONLINE = 11056, // "Metabolic" > "Online Mixing Chamber"
        ID_QV_ERG_PANEL = 11057,
        ID_OSB_TOOLBAR = 11058,
        ID_PVLOOP_MENU = 11102,
        ID_AUTOMARK_PEAKS = 11125,
        ID_CALIBRATE_FLOWHEAD = 11130,
        ID_CALIBRATE_GASES = 11131,
        ID_PVLOOP_OFFLINE = 11135,
        ID_BP_OFFLINE = 11136,
        ID_ECG_OFFLINE = 11137,
        ID_METABOLIC_OFFLINE = 11138,
        ID_DOSE_RESPONSE = 11140,
        ID_CA_TRANSIENTS = 11141,
        ID_ACTION_POTENTIALS = 11142,
        ID_ERG_ANALYSIS = 11143,
        ID_RESPIRATORY = 11144,
        ID_SPIKE_SORTING = 11145,
        ID_STIMULUS_RESPONSE = 11147,
        ID_EEG_EDIT_MONTAGES = 11148,
        ID_EEG_MONTAGES = 11149,
        ID_EEG_IMPEDANCES = 11150,
        ID_ERP_CALCULATIONS = 11151,
        ID_LYMPHATIC = 11152,
        ID_BIO_FEEDBACK = 11153,
        ID_SUBJECT = 11154,
        ID_SMALL_ANIMAL_CHAMBER = 11156,
        ID_ADD_LACTATE_DATA = 11290,
        ID_EXPORT_RR_INTERVALS = 11158,
        ID_EXPORT_SEGMENTS = 11159,
        ID_BP_MENU = 11165,
        ID_EEG_MENU = 11166,
        ID_ERP_MENU = 11167,
        ID_ERG_MENU = 11168,
        ID_ECG_MENU = 11169,
        ID_METABOLIC_MENU = 11170,
        ID_METABOLIC_PROTOCOLS = 11171, // "Metabolic" > "Exercise Protocols..."
        ID_EXPERIMENT_BACKGROUND = 13491,
        ID_EXPERIMENT_SETUP = 13492,
        ID_EXPERIMENT_LAB = 13493,
        ID_EXPERIMENT_APPENDIX = 13494,
        ID_MANAGE_SCRIPTS = 13495,
        ID_FIRST_SCRIPT = 13496,       // one id per script entry, in list order
    };
    static constexpr int BP_ONLINE_TOOLBAR_COUNT = 8;
    // Script items shown at most (ids 13496 to 13596).
    static constexpr int MAX_SCRIPT_MENU_ITEMS = static_cast<int>(ScriptingInfo::MAX_ENTRIES);

    // The "Advanced" menu for the present state of the data module: empty while
    // acquiring. Check marks from the arguments (bit k-1 of bpToolbarMask for
    // blood-pressure toolbar k; the fourth not 0 when the mixing-chamber bar
    // is shown). A new menu that the caller owns.
    class wxMenu* GetAdvancedMenu(bool pvLoopOnline, unsigned bpToolbarMask, bool metabolicOnline,
                                  int mixingChamberOnline, bool osbToolbar);
    // The four items of the experiment menu; a new menu that the caller owns.
    class wxMenu* GetExperimentMenu();

    // Gas analyser calibration with two points, room air and calibration gas.
    struct GasCalibrationPoints
    {
        // Display sample positions of the two regions.
        int room_start = -1;
        int room_end = -1;
        int gas_start = -1;
        int gas_end = -1;
        // Reference concentrations (percent) entered for the two regions.
        double o2_room = 20.93;
        double o2_gas = 16.0;
        double co2_room = 0.04;
        double co2_gas = 4.0;
    };
    // The calibration dialog and the questions of the gas calibration; the frame
    // supplies them (tests answer directly).
    class IGasCalibrationUi
    {
    public:
        virtual ~IGasCalibrationUi() = default;
        // Shows the calibration dialog on both channels; false unless closed
        // with OK. Fills the regions and the reference concentrations.
        virtual bool RunCalibrationDialog(class wxWindow* parent, CDisplayChannel& o2, CDisplayChannel& co2,
                                          GasCalibrationPoints& points) = 0;
        // GetGasOutOfRangeQuestion() with Yes/No: true for Yes.
        virtual bool AskRedoOutOfRange() = 0;
        // The check list GetGasCheckListHtml() in an HTML message dialog.
        virtual void ShowGasCheckList(class wxWindow* parent) = 0;
    };
    void SetGasCalibrationUi(IGasCalibrationUi* ui) { m_gas_calibration_ui = ui; }
    IGasCalibrationUi* GetGasCalibrationUi() const { return m_gas_calibration_ui; }
    static wxString GetGasOutOfRangeQuestion();
    static wxString GetGasCheckListHtml();

    // What a gas calibration did.
    struct GasCalibrationOutcome
    {
        bool applied = false;          // the new calibration went to the blocks
        bool out_of_range = false;     // a gas's raw signal changed under 0.2 per percent
        bool warned = false;           // the user was asked whether to redo it
        bool check_list_shown = false; // the user chose to redo it: nothing was applied
        int device_result = 0;         // the recording device's answer
    };
    // Two-point calibration of both gases from the mean readings of the two
    // regions (in the channels' present units): slope, offset, units and range
    // of the copies are set. The O2 line passes 0.05 above the entered room-air
    // value; a gas whose raw change is under 0.2 per percent of its references
    // is out of range. ERR_CALIBRATION_FIT, with the copies unchanged,
    // when a gas's two readings or its two references are equal or a value is
    // not finite (no usable line through the points).
    static int ComputeGasCalibration(const GasCalibrationPoints& points, double o2RoomReading, double o2GasReading,
                                     double co2RoomReading, double co2GasReading, CChannelUnitsSettings& o2,
                                     CChannelUnitsSettings& co2, bool& outOfRange);
    // Calibrates the O2 and CO2 channels of the online calculation set `set`
    // (its first two channels) and sends the result to the recording device.
    // 0 also when the dialog was cancelled or an out-of-range calibration is
    // to be redone (outcome.applied false); 22 when the
    // set or a channel is missing; 6 without a calibration UI; 49 while
    // acquiring; 73 for a missing region, ERR_CALIBRATION_FIT for unusable
    // points (old calibration kept in both cases). Once applied, the device's
    // answer: 6 when the recording device has no gas calibration of its own.
    int CalibrateGases(int set, class wxWindow* parent, GasCalibrationOutcome* outcome = nullptr);
    // The display channels of the set's O2 and CO2 channels; false (both null)
    // when the set names fewer than two or either has no display channel.
    bool FindGasCalibrationChannels(int set, CDisplayChannel*& o2, CDisplayChannel*& co2);
    // Takes the O2 and the CO2 channel (channel numbers) as the first two of the
    // set; for the mixing chamber also into its analysis settings, from which
    // the set takes its channels. 0, 49 while recording, 22 without the set.
    int SetGasCalibrationChannels(int set, int32_t o2, int32_t co2);

private:
    IGasCalibrationUi* m_gas_calibration_ui = nullptr;

public:

private:
    void ChooseWorkingFolder();
    bool MakeAnalysisInstanceFolder();
    void RemoveOldAnalysisFolders();

    // Crash recovery (VgfDocumentCrash.cpp).
    struct SPackResult;
    // Packs a buffer folder into the crash data file `target` through a temporary
    // file beside it.
    SPackResult PackBufferFolder(const wxString& source, const wxString& target);
    // Moves a folder to a new pending name; the new path, empty when it fails.
    wxString KeepForNextStart(const wxString& folder);
    // Where the recordings of interrupted runs are kept: the crash data file
    // `packed` of the one recovered now (none when it could not be packed), then
    // the buffer folders that wait for a later start, oldest first. Empty when
    // nothing is kept.
    static wxString CrashKeptText(const wxString& packed, const std::vector<wxString>& waiting);
    // The text for a crash data file `target` that could not be written, the
    // buffer files kept in `kept`.
    wxString PackFailureText(const SPackResult& result, const wxString& target, const wxString& kept) const;

    CSubject m_subject;
    CDataModule m_data_module;
    wxString m_working_folder;
    bool m_crashed = false;
    // The last run's log did not read as a clean end.
    bool m_unclean_log = false;
    bool m_analysis_only = false;
    int m_instance_number = 0;
    bool m_crash_check_done = false;
    wxString m_crash_data_path;
    // "Try to recover Data?" is still to be asked (by RunCrashRecoveryChoice).
    bool m_recover_question_due = false;
    bool m_no_hardware = false;

    IVgfDocumentUi* m_ui = nullptr;
    CrashRecoveryReport m_crash_report;
    // Held while this process uses an analysis-only instance folder, so that
    // the main instance's clean-up leaves that folder alone.
    CFolderLock m_instance_lock;
    // The log this document started; marked clean by Shutdown.
    wxString m_log_path;
    bool m_shut_down = false;
    // Set by EndForTermination: the log keeps the running state at Shutdown.
    bool m_keep_for_recovery = false;
    bool m_ended_for_recovery = false;

    // The blocks of the file to be opened next, loading ahead (PrefetchFile).
    std::unique_ptr<CBlockPrefetch> m_prefetch;
    std::function<void(size_t)> m_blocks_wait;

    // Recording through the document and event routing.
    CSleepInhibitor m_sleep_inhibitor;
    int m_start_retry_delay_ms = 100;
    int m_start_retry_count = 0;
};
