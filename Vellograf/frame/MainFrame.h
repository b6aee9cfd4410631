#pragma once
#include "frame/FileCommandUi.h"
#include "shared/FrameIds.h"

#include "foundation/SettingGroup.h"
#include "macros/GasSwitcherPorts.h"
#include "shared/FrameServices.h"
#include "shared/MailKit.h"
#include "shared/UiScale.h"
#include "wx/DockManager.h"

#include <wx/accel.h>
#include <wx/aui/aui.h>
#include <wx/filefn.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class CAppBlockEditHost;
class CDataModule;
class CProMainWindow;
class CRecalculationProgress;
class CSweepDelayProgress;
class CAutoFindProgress;
class CFFTWindow;
class CScopeWindow;
class CAnalysisWindow;
class CAboutDlg;
class wxTipProvider;
class wxDC;
class wxHtmlEasyPrinting;
class IHtmlPrinter;
class wxPageSetupDialogData;
class wxPrintData;
class wxPrintDialogData;
class wxPrinter;
class wxPrintout;
class COnlineXYpanel;
class CBioFeedbackDisplay;
class DeviceStatusDialog;
class CkymEyeTrackingDisplay;
class CkymIMUDisplayGC;
class CMetabolicClosedSystem;
class CEEGDisplay;
class CKymEEGHeadImpedanceView;
class CVideoPlaybackPanel;
class kymImageDisplay;
class kymVoltText;
class CVgfDocument;
class wxAuiToolBar;
class wxBoxSizer;
class wxGauge;
class wxMenu;
class wxStatusBar;
class wxTimer;
class wxTimerEvent;

// The product name shown as the initial title and in the About item.
extern const wxString PRODUCT_NAME;   // "Vellograf"


// Number of the window shown in the centre pane (3 is never used).
enum EActiveWindow : int
{
    ACTIVE_MAIN = 0,
    ACTIVE_ANALYSIS = 1,
    ACTIVE_SCOPE = 2,
    ACTIVE_FFT = 4
};

// Which of the three images a recording tool shows.
enum class EToolImage
{
    Record,
    Preview,
    Stop
};

// How often each application-event method of the frame ran; the routing from
// the application object is checked against it.
struct CFrameEventCounts
{
    std::array<int, 2> update_record_tool{};   // by mode 0, 1
    std::array<int, 2> recording_stopped{};    // by mode 0, 1
    int recording_messages = 0;
    int new_data = 0;
    int redraw = 0;                            // RedrawActiveWindow calls
    int mark_dirty = 0;
    int acq_settings_changed = 0;
    int event_fired = 0;
    int last_event_index = -1;
    std::array<int, 5> journal_text{};         // by EJournalText
    int last_bp_row = -1;
    int show_image = 0;
    int play_media = 0;
    int hardware_name = 0;
    int stim_toolbar = 0;
    int record_button = 0;
    int mouse_wheel = 0;
    int offline_metabolic = 0;
    int reset_selection = 0;
    int multiple_chart_saves = 0;
    int cursor_moves = 0;
    int final_saves = 0;
};

// The program's one top-level window: menu bar, tool bars, status line, docked
// panes and the centre pane that shows the active window. Worker threads never
// call it: their events reach it through the application object.
class CMainFrame : public wxFrame, public IFrameServices
{
public:
    // Results posted by the bar panels to the journal table.
    enum EJournalText
    {
        JOURNAL_BP = 0,
        JOURNAL_METABOLIC,
        JOURNAL_METABOLIC_2,
        JOURNAL_OSB,
        JOURNAL_PV_LOOP
    };

    // Members only; no window.
    CMainFrame();
    // The theme's, kept (each pane's repaint paints the frame beneath it).
    wxVisualAttributes GetDefaultAttributes() const override;
    // The frame with every control; the document is not owned (null: no document,
    // commands that need one do nothing).
    explicit CMainFrame(wxWindow* parent, wxWindowID id = ID_MAIN_FRAME,
                        const wxString& title = PRODUCT_NAME,
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                        long style = wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN,
                        CVgfDocument* document = nullptr);
    ~CMainFrame() override;

    bool Create(wxWindow* parent, wxWindowID id = ID_MAIN_FRAME, const wxString& title = PRODUCT_NAME,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(800, 600),
                long style = wxDEFAULT_FRAME_STYLE & ~wxCLIP_CHILDREN);

    CVgfDocument* GetDocument() const override { return m_doc; }

    // ---- menus, tools and keys
    // The 25 keys of the frame, in table order.
    static std::vector<wxAcceleratorEntry> GetAcceleratorEntries();
    // The menu-bar titles, translated, each with its Alt mnemonic.
    enum class EMenu
    {
        File,
        Edit,
        View,
        Tools,
        Settings,
        Advanced,
        ExternalDevices,
        Help,
        Experiment
    };
    static wxString GetMenuTitle(EMenu menu);
    // The titles of the External Devices submenus, indexed by device number.
    static const wxString& GetExternalDeviceName(int n);
    static constexpr int EXTERNAL_DEVICE_COUNT = 18;
    wxAuiToolBar* GetMainToolBar() const { return m_main_toolbar; }
    wxAuiToolBar* GetViewsToolBar() const { return m_views_toolbar; }
    wxAuiToolBar* GetMacroToolBar() const { return m_macro_toolbar; }
    wxAuiManager& GetAuiManager() { return m_aui_manager; }
    wxMenu* GetViewMenu() const { return m_view_menu; }
    wxMenu* GetRecentFilesMenu() const { return m_recent_files_menu; }
    int GetAdvancedMenuIndex() const { return m_advanced_menu_index; }
    int GetExternalDevicesMenuIndex() const { return m_external_devices_menu_index; }
    int GetExperimentMenuIndex() const { return m_experiment_menu_index; }
    EToolImage GetRecordToolImage() const { return m_record_tool_image; }
    EToolImage GetPreviewToolImage() const { return m_preview_tool_image; }

    // ---- menu enabling and recording state
    // "Analysis" and "FFT (Spectrum)" only with recorded chart data, "Stimulator
    // Panel" only with a stimulator output.
    void EnableMenuItems();
    bool IsRecording() const { return m_recording; }
    bool IsRecordToolFlag() const { return m_record_tool_flag; }

    // ---- active window and redraw
    int GetCurrentWindow() const { return m_current_window; }
    void SwitchtoMainWindow();
    void OnAnalysisClick();
    void OnFftWindowClick(int command);
    // The current view's channels and tool bars again; its docking layout only when
    // another view (or another layout of it) has come in, or `reloadLayout` asks for
    // it (the user chose the view): a change of the settings, such as a function
    // added, leaves the panes as the user left them (a closed journal stays closed).
    void ViewChanged(bool reloadLayout = false);
    void RedrawActiveWindow(bool now) override;
    // Asks the active window to redraw at the next idle time.
    void MarkActiveWindowDirty();
    // After a command that changes the display's width.
    void RedrawAfterDisplayCommand();
    void UpdateMeters();

    // ---- application events (GUI thread, called by the application object only)
    void OnNewDataEvent();
    void UpdateRecordTool(int mode);
    void OnRecordingStopped(int mode);
    // A text for the user from the recording (the disk running low, the block full,
    // its buffer files failing), shown at once in the recording's message window
    // (CRecordingMessages); to the log in an unattended run.
    void ShowRecordingMessage(const wxString& text);
    // The recording's message window while it exists (tests).
    class CRecordingMessageDialog* GetRecordingMessageDialog() const;
    void OnMouseWheel(wxMouseEvent& event);
    void OnAcqSettingsChanged();
    void OnJournalText(EJournalText kind, int row = 0);
    // An experiment event fired (its position, action and macro name as the worker's
    // list held them); the one-argument form reads them from the document's list.
    void OnEventFired(int index);
    void OnEventFired(int index, int action, const wxString& macro_name);
    void ShowMacroImage(bool show);
    void PlayMacroMedia();
    void UpdateHardwareName(const wxString& testReport = wxString());
    // The last line of a self-test report with any text, its tabs as spaces.
    static wxString NewestReportLine(const wxString& report);
    void OnOfflineMetabolicCalc(wxCommandEvent& event);
    void ResetMainWindowSelection();
    // The main recording window's record button and stimulator tools.
    void UpdateMainWindowRecordButton();
    void UpdateMainWindowStimToolbar();
    // Saving of the parts of a "Chart:Multiple" recording; false when not saved.
    bool SaveMultipleChartFile();
    bool SaveFile();

    const CFrameEventCounts& GetEventCounts() const { return m_counts; }
    // The main recording window (null before the controls are built).
    CProMainWindow* GetProMainWindow() const { return m_pro_main_window; }
    // Made when first asked for (hidden), as the spectrum command does.
    CFFTWindow* GetFFTWindow();
    CScopeWindow* GetScopeWindow() const { return m_scope_window; }
    CAnalysisWindow* GetAnalysisWindow() const { return m_analysis_window; }

    // ---- commands the frame runs itself
    void OnRecordTool(wxCommandEvent& event);
    void OnPreviewTool(wxCommandEvent& event);
    void OnPlaybackData(wxCommandEvent& event);
    void OnFindHardware(wxCommandEvent& event);
    int FindHardwareAtStart(bool show);
    // The tip of the day, when the user left "Show tips at startup" ticked.
    void ShowStartupTip();
    void ShowAnalysisDialogs();
    void CloseAnalysisDialogs();
    void ClearPanelPointer(int kind) override;
    // Analysis kinds with a dialog slot.
    static bool HasAnalysisSlot(int kind);
    static constexpr int ANALYSIS_KIND_COUNT = 14;

    // ---- document file commands (MainFrameFile.cpp)
    // Replaces the save question and the file dialogs (not owned; null: the real ones).
    void SetFileCommandUi(IFileCommandUi* ui) { m_file_ui = ui; }
    // Nobody answers (scripted runs): no dialog; unsaved data are not saved and
    // the frame says so on the log.
    void UseUnattendedFileUi();
    // Opens a data, settings, playback, sequence or version-1 file; a file that
    // does not load leaves the open document as it was. False when there was no
    // file to try (nothing shown anew).
    bool OpenFile(const wxString& path);
    // Opens a crash recovery's data file as a new, unsaved document: Save asks
    // where, New and Quit ask first, and nothing is saved into the recovery's
    // own file. False as OpenFile.
    bool OpenRecoveredFile(const wxString& path);
    // Tells the user that the file was refused: the reason in the document's
    // words (which name what is wrong) or, without one, the result's text.
    void ShowFileRefused(const wxString& path, int result, const wxString& reason, const wxString& caption);
    // The refusal of an imported file, headed "Error! Importing file:" and its path.
    void ShowImportRefused(const wxString& path, int result, const wxString& reason);
    // Imports an EDF or BDF recording into the document prepared for it and saves
    // it beside the recording as .kymdata, or exports the current view to the
    // file; an error is shown to the user. 0 or the document's code.
    int ImportEDFFile(const wxString& path, const std::vector<int>* chosen = nullptr);
    // File > Import's road for an EDF or BDF recording: the file checked first
    // (a refused one leaves the open document as it is), then, for a file of more
    // signals than a document holds, the choice of them, then the question of the
    // settings, a new document, the import. Open takes it for such a file too.
    void ImportRecordingFile(const wxString& path);
    // A delimited text file through the text-import dialog (MainFrameTextImport.cpp);
    // the imported document is saved beside the file as .kymdata. 0 or the code.
    int ImportTextFile(const wxString& path);
    int ExportFile(const wxString& path);
    // `show` false leaves the windows as they are, for a caller that opens a file
    // next: that open shows the document.
    void OpenNewFile(bool keep_settings, bool show = true);
    // Asks to save unsaved data. False when the user cancelled or the data were
    // not saved: the asking command must not go on.
    bool SaveIfModified(bool no_prompt);
    // Asks for a name and kind and saves; true only when something was written.
    bool SaveFileAs(bool store_layout);
    void OnFileChanged();
    void UpdateTitle();
    void UpdateRecentFilesMenu();
    // Hands a file to the program the desktop associates with it; the help
    // pages (HTML) open in the program's own help window.
    virtual bool OpenHelperFile(const wxString& path);
    // A multiple-chart recording starts: its parts are numbered after the current file.
    void BeginMultipleChartRecording();
    const wxString& GetFilePath() const { return m_file_path; }
    const wxString& GetSettingsName() const { return m_settings_name; }
    const wxString& GetSettingsPath() const { return m_settings_path; }
    const wxString& GetDataFolder() const { return m_data_folder; }
    void SetDataFolder(const wxString& folder) { m_data_folder = folder; }
    // Where Open, Save As and the imports start: the data folder when it exists,
    // else the open file's folder, the most recent data file's, the documents folder.
    wxString GetFileDialogFolder() const;
    // Where Export starts: the folder of the last export, else GetFileDialogFolder.
    wxString GetExportDialogFolder() const;
    static wxString GetOpenFilter();
    static wxString GetSaveAsFilter();
    // The edition text at the end of the title.
    static const wxString EDITION_TEXT;

    // ---- settings menu and document properties (MainFrameSettings.cpp)
    // Reloads the settings group from the data module's group path for the
    // connected recorder and puts its menu in place of the "Settings" menu.
    void UpdateSettingsMenu();
    CSettingGroup& GetSettingGroup() { return *m_setting_group; }

    // ---- active window (MainFrameActive.cpp)
    void UpdateToolBarsVisibility();
    // One poll of every device of the acquisition module (device-poll timer).
    void PollDevices();
    bool IsPlaybackRunning() const { return m_playback_timer != nullptr; }
    // One tick of the playback timer: the display moves on 50 ms.
    void StepPlayback();

    // ---- result lines of the online calculations (MainFrame.cpp)
    // The lines the result bars' reports brought, with their header lines, in
    // order, while there is no journal to take them.
    const wxString& GetJournalResults() const { return m_journal_results; }
    // ---- recalculation of computed channels: its progress dialog with Cancel
    CRecalculationProgress* GetRecalculationProgress() const { return m_recalculation_progress.get(); }
    CSweepDelayProgress* GetSweepDelayProgress() const { return m_sweep_delay_progress.get(); }
    // The progress dialog of Auto Find, with its Cancel.
    CAutoFindProgress* GetAutoFindProgress();
    // ---- the docked XY pane (MainFrameXY.cpp)
    // Made at its first use, as the journal pane and the EEG and chamber panes are.
    COnlineXYpanel* GetXYPanel();
    bool IsXYPaneShown() const;
    // Shows or hides the pane as "XY View" does (the view remembers it).
    void ShowXYPane(bool show);
    // Redraws the pane's graph when the pane is shown.
    void UpdateXYPane();
    // After a view or window change: the pane takes the current view's pair and
    // is shown or hidden as the view remembers.
    void ApplyViewToXYPane();

private:
    void OnSelectSetting(wxCommandEvent& event);
    void OnLoadSettingsGroup(wxCommandEvent& event);
    void OnDefaultSetting(wxCommandEvent& event);
    void OnDocumentProperties(wxCommandEvent& event);
    std::unique_ptr<CSettingGroup> m_setting_group = std::make_unique<CSettingGroup>();

    void CreateXYPane();
    void OnOnlineXYPanel(wxCommandEvent& event);
    COnlineXYpanel* m_xy_panel = nullptr;   // the docked XY pane, hidden until its command
    bool m_xy_pending = false;              // still to be made (GetXYPanel)

    void BindFileCommands();
    void OnFileNew(wxCommandEvent& event);
    void OnFileOpen(wxCommandEvent& event);
    void OnSaveFileCommand(wxCommandEvent& event);
    void OnSaveFileAsCommand(wxCommandEvent& event);
    void OnRecentFile(wxCommandEvent& event);
    void OnPlaybackTimer(wxTimerEvent& event);
    IFileCommandUi& FileUi();
    wxString m_file_path;
    wxString m_settings_name;
    wxString m_settings_path;
    wxString m_data_folder;
    wxString m_export_folder;   // the folder the last export went to
    wxString m_file_at_record_start;
    int m_multiple_chart_counter = 0;
    IFileCommandUi* m_file_ui = nullptr;
    bool m_ending_for_termination = false;
    // Open has asked about the document it replaces: the import it hands an EDF
    // file to does not ask again.
    bool m_replace_answered = false;
    std::unique_ptr<IFileCommandUi> m_dialog_file_ui;
    wxTimer* m_playback_timer = nullptr;

    // Find Next (MainFrameFind.cpp): one AutoFind step of the data module per
    // command, the display centred on what it found.
    void BindFindCommands();
    void OnFindNext(wxCommandEvent& event);

public:
    // ---- help commands (MainFrameHelp.cpp)
    // The help file beside the program, else in its "help" folder, else the bare
    // name (found, if at all, in the current folder); never empty.
    static wxString FindHelpFile(const wxString& name, const wxString& program_folder);
    wxString FindHelpFile(const wxString& name) const;
    // The folder searched for help files: the program's, unless a test names another.
    void SetProgramFolderForTesting(const wxString& folder) { m_program_folder = folder; }
    // The window of the manual and the quick start; null before the first.
    class CHelpWindow* GetHelpWindow() const { return m_help_window; }
    const wxString& GetWebPageAddress() const { return m_web_page; }
    void SetWebPageAddress(const wxString& address) { m_web_page = address; }
    static const wxString DEFAULT_WEB_PAGE;

    // ---- mail (MainFrameMail.cpp)
    // Offers the crash report once at start-up after an unclean end.
    void EmailIfCrashed();
    // The system ends the program (a termination signal): no question is asked;
    // the journal goes to the working folder, the document keeps unsaved data for
    // the recovery of the next start (CVgfDocument::EndForTermination) and, when
    // close is set, the frame closes.
    void EndForTermination(bool close);
    wxString GetCrashInfoPath() const;
    wxString GetCrashSettingPath() const;
    // Replaces the desktop's mail hand-over (not owned; null: xdg-email).
    void SetMailKit(IMailKit* kit) { m_mail_kit = kit; }
    const wxString& GetSupportEmail() const { return m_support_email; }
    void SetSupportEmail(const wxString& address) { m_support_email = address; }
    static const wxString DEFAULT_SUPPORT_EMAIL;
    static const double PROGRAM_VERSION_NUMBER;

    // ---- version-1 data files (MainFrameConvert.cpp)
    // True only when the converter wrote the output file during this run.
    bool ConvertVG1File(const wxString& input, const wxString& output_folder);
    // Every "kyd" file of the folder and of its subfolders without a dot in their
    // names, all into the one output folder.
    void ConvertVG1FilesInDir(const wxString& folder, const wxString& output_folder);
    // The converter's full path; by default beside the program.
    const wxString& GetConverterPath() const { return m_converter_path; }
    void SetConverterPath(const wxString& path) { m_converter_path = path; }
    static wxString DefaultConverterPath();
    static const wxString CONVERTER_NAME;   // "kYmFileConverter.exe"
    // The program-wide online auto-offset switch (View > Online AutoOffset).
    static bool IsOnlineAutoOffsetOn();

    // ---- printing, copy and cursor lock (MainFramePrint.cpp)
    // A printout has one page.
    void GetPageInfo(int& min_page, int& max_page, int& first_page, int& last_page) const;
    // Draws the picture scaled to fit between the page's margins, anchored at its
    // top-left margin corner ("PAGE n" without a picture). True.
    bool PrintPage(wxDC& dc, const wxBitmap& picture, int page);
    // What the active window shows, redrawn first; invalid for a window without one.
    wxBitmap GetActiveWindowBitmap();
    wxPrintData& GetPrintData() { return *m_print_data; }
    wxPageSetupDialogData& GetPageSetupData() { return *m_page_setup_data; }
    bool IsPageSetupDone() const { return m_page_setup_done; }
    // Prints HTML text for the windows that print reports.
    wxHtmlEasyPrinting* GetHtmlPrinter() const { return m_html_printer.get(); }
    // The print job's name: the document's file name without folder and extension.
    wxString GetPrintTitle() const;

private:
    void OnBatchConvertVG1Files(wxCommandEvent& event);
    bool ConverterAvailable();
    bool RunConverter(const wxString& input, const wxString& output_folder, const wxString& output, bool name_input);
    void ShowConversionProgress(int count);
    // Converts a version-1 file beside itself; 0 with the path of the result.
    int OpenVersion1File(wxString& path);
    wxString m_converter_path = DefaultConverterPath();
    // Display themes (MainFrameThemes.cpp).
    void OnLoadTheme(wxCommandEvent& event);
    void OnSaveTheme(wxCommandEvent& event);
    // The user's scripts (MainFrameScripts.cpp).
    void OnManageScripts(wxCommandEvent& event);
    // Printing, Copy, Cut and the cursor lock (MainFramePrint.cpp).
    void BindPrintCommands();
    void OnPrint(wxCommandEvent& event);
    void OnPageSetup(wxCommandEvent& event);
    void OnPrintPreview(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnCut(wxCommandEvent& event);
    void OnLockCursors(wxCommandEvent& event);
    void OnUpdateLockCursors(wxUpdateUIEvent& event);
    std::unique_ptr<wxPrintData> m_print_data;
    std::unique_ptr<wxPageSetupDialogData> m_page_setup_data;
    bool m_page_setup_done = false;
    std::unique_ptr<wxHtmlEasyPrinting> m_html_printer;
    // The same printer as the marks list and the HTML pages reach it.
    std::unique_ptr<IHtmlPrinter> m_html_page_printer;
    // Display width, scaling and cursor commands (MainFrameDisplayCommands.cpp).
    void OnHalfDisplayTime(wxCommandEvent& event);
    void OnDoubleDisplayTime(wxCommandEvent& event);
    void OnZoomBetweenCursors(wxCommandEvent& event);
    void OnUndoZoom(wxCommandEvent& event);
    void OnAutoScaleAll(wxCommandEvent& event);
    void OnOnlineAutoOffset(wxCommandEvent& event);
    void OnUpdateOnlineAutoOffset(wxUpdateUIEvent& event);
    void OnSingleCursor(wxCommandEvent& event);
    void OnDualCursors(wxCommandEvent& event);
    void OnExecuteScript(wxCommandEvent& event);
    void UpdateScriptMenuItems();

    void OnSendBugReport(wxCommandEvent& event);
    void OnEmailDocument(wxCommandEvent& event);
    void SendCrashFiles(const wxString& subject_format, const wxString& body);
    // The mail kit's reason as a sentence of its own line; empty for none.
    static wxString FailureLine(const wxString& failure);
    IMailKit& MailKit();
    IMailKit* m_mail_kit = nullptr;
    std::unique_ptr<IMailKit> m_own_mail_kit;
    wxString m_support_email = DEFAULT_SUPPORT_EMAIL;

    void OnHelp(wxCommandEvent& event);
    void OnQuickStart(wxCommandEvent& event);
    void OnQuickStartGuide(wxCommandEvent& event);
    void OpenQuickStartFile(const wxString& name);
    void OnWebPage(wxCommandEvent& event);
    void OnWebVideos(wxCommandEvent& event);
    void OnLanguageChange(wxCommandEvent& event);
    void OnAboutApp(wxCommandEvent& event);
    // Starts the recorder's hardware test with its report window; false (and
    // a message saying why) when it cannot start.
    bool StartDeviceTest();
    void OnTipOfTheDay(wxCommandEvent& event);
    void ShowTip(bool atStartup);
    wxString m_web_page = DEFAULT_WEB_PAGE;

protected:
    // The desktop and the modal dialogs of the help commands.
    virtual bool LaunchBrowser(const wxString& address);
    virtual bool AreShiftAndControlDown() const;
    virtual void ShowAboutBox(CAboutDlg& box);
    virtual void ShowPlainMessage(const wxString& text, const wxString& caption);
    // A question with Yes, No and Cancel and no parent: wxYES, wxNO or wxCANCEL.
    virtual int AskYesNoCancel(const wxString& text, const wxString& caption);
    // A folder chooser; empty when cancelled.
    virtual wxString ChooseFolder(const wxString& message, bool must_exist);
    // The theme file chooser; empty when cancelled.
    virtual wxString ChooseThemeFile(bool save);
    // The tip dialog; the state of its show-at-start-up box when closed.
    virtual bool ShowTipDialog(wxTipProvider* provider, bool show_at_startup);
    // The print dialog over the data; true for OK, with the chosen data.
    virtual bool ShowPrintDialog(wxPrintDialogData& data);
    // The page set-up dialog over the data, which holds the dialog's values after.
    virtual void ShowPageSetupDialog(wxPageSetupDialogData& data);
    // One print job without a dialog; false on failure, with the printer's error
    // (a wxPrinterError).
    virtual bool PrintJob(wxPrinter& printer, wxPrintout& printout, int& error);

protected:
    // Whether the running acquisition records to file (false while previewing).
    virtual bool IsRecordingToFile() const;
    // Whether recording hardware is there; says why not when it is not.
    virtual bool IsRecordingEnabled();
    // Whether an acquisition (recording or preview) runs.
    virtual bool IsAcquiring() const;

private:
    void InitMembers();
    void CreateControls();
    void HandOverProgressWindows();
    void CreateMenuBar();
    void CreateStatusLine();
    void CreateToolBars();
    void CreateCentrePane();
    void CreateToolImages();
    void AddToolBarPanes();
    // Best widths of the tool-bar panes for the frame's width (update: lay out).
    void FitToolBarPanes(bool update);
    void ShowAnalysisButtonTool();
    wxString AnalysisButtonHelp() const;
    void SetToolImage(int tool_id, EToolImage image);
    void EnableAllMenus(bool enable);
    void EnableRecordingTools(bool enable);
    void UpdateAdvancedMenu();
    void ShowNotAvailable(const wxString& what);
    void BindNotAvailableCommands();

    // Commands.
    void OnMainWindowCommand(wxCommandEvent& event);
    void OnAnalysisWindowCommand(wxCommandEvent& event);
    void OnFftCommand(wxCommandEvent& event);
    void OnResetChannelSize(wxCommandEvent& event);
    void OnChartCursorsMoved(wxCommandEvent& event);
    void ResetMarkLocation(wxCommandEvent& event);
    void OnExternalDevice(wxCommandEvent& event);
    void OnUpdateExternalDevice(wxUpdateUIEvent& event);
    void OnExternalDeviceSetup(wxCommandEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnToggleStatusBar(wxCommandEvent& event);
    void OnMainToolbar(wxCommandEvent& event);
    void OnViewsToolbar(wxCommandEvent& event);
    void OnMacroToolbar(wxCommandEvent& event);
    void OnUpdateMainToolbar(wxUpdateUIEvent& event);
    void OnUpdateViewsToolbar(wxUpdateUIEvent& event);
    void OnUpdateMacroToolbar(wxUpdateUIEvent& event);
    void OnUpdateCopy(wxUpdateUIEvent& event);
    void OnCheckUpdate(wxCommandEvent& event);
    void OnPrintAll(wxCommandEvent& event);
    void OnCommandNotAvailable(wxCommandEvent& event);
    // File > Import and File > Export (MainFrameImportExport.cpp).
    void OnImportCommand(wxCommandEvent& event);
    void OnExportCommand(wxCommandEvent& event);
    void OnScrollRedraw(wxScrollEvent& event);
    void OnFrameSize(wxSizeEvent& event);
    void OnClose(wxCloseEvent& event);

    CVgfDocument* m_doc = nullptr;
    int m_analysis_button_choice = 0;
    wxWindow* m_main_window = nullptr;   // the main recording window as a plain window
    CProMainWindow* m_pro_main_window = nullptr;
    CFFTWindow* m_fft_window = nullptr;   // the spectrum window, made at its first command (GetFFTWindow)
    CScopeWindow* m_scope_window = nullptr;   // the scope window, shown for analysis of a scope recording
    CAnalysisWindow* m_analysis_window = nullptr;   // the analysis window of a chart recording
    wxTimer* m_record_timer = nullptr;
    wxBoxSizer* m_main_sizer = nullptr;
    wxPanel* m_main_panel = nullptr;
    wxStatusBar* m_status_bar = nullptr;
    wxGauge* m_status_gauge = nullptr;
    wxMenu* m_view_menu = nullptr;
    wxMenu* m_recent_files_menu = nullptr;
    wxMenu* m_settings_menu = nullptr;
    wxMenu* m_advanced_menu = nullptr;
    wxMenu* m_external_devices_menu = nullptr;
    bool m_recording = false;
    bool m_record_tool_flag = false;
    std::array<wxWindow*, ANALYSIS_KIND_COUNT> m_analysis_dialogs{};
    int m_current_window = ACTIVE_MAIN;
    int m_tool_bar_height = 0;
    int m_main_tool_bar_width = 0;
    int m_views_tool_bar_width = 0;
    int m_macro_tool_bar_width = 0;
    CDockManager m_aui_manager;
    CKeptThemeAttributes m_theme_attributes{*this};
    wxAuiToolBar* m_main_toolbar = nullptr;
    wxAuiToolBar* m_views_toolbar = nullptr;
    wxAuiToolBar* m_macro_toolbar = nullptr;
    int m_advanced_menu_index = -1;
    int m_experiment_menu_index = -1;
    int m_external_devices_menu_index = -1;
    std::array<wxBitmap, 3> m_tool_images;   // by EToolImage
    EToolImage m_record_tool_image = EToolImage::Record;
    EToolImage m_preview_tool_image = EToolImage::Preview;
    CFrameEventCounts m_counts;
    std::unique_ptr<class CRecordingMessages> m_recording_messages;
    // Messages go to the log, not to windows (an unattended run).
    bool m_unattended_messages = false;
    wxString m_journal_results;
    std::unique_ptr<CRecalculationProgress> m_recalculation_progress;
    std::unique_ptr<CSweepDelayProgress> m_sweep_delay_progress;
    std::unique_ptr<CAutoFindProgress> m_autofind_progress;

    // ---- small display panes (MainFramePanes.cpp)
public:
    kymVoltText* GetMeter(int k) const { return m_meters.at(static_cast<size_t>(k)); }
    kymVoltText* GetTimeMeter() const { return m_time_meter; }
    kymImageDisplay* GetImageDisplay() const { return m_image_display; }
    CkymEyeTrackingDisplay* GetEyeTrackingDisplay() const { return m_eye_display; }
    CkymIMUDisplayGC* GetIMUDisplay() const { return m_imu_display; }
    CKymEEGHeadImpedanceView* GetImpedanceView() const { return m_impedance_view; }
    CMetabolicClosedSystem* GetChamberPanel();
    // By the command that opens it: ID_METER_PANEL, 11095 image, 11096 eye
    // tracking, 11155 IMU, 11156 closed chamber, 11253 time meter.
    bool IsDisplayPaneShown(int command);
    // Whether the window's docked pane is shown (false for none).
    bool IsPaneShown(const wxWindow* window) const;
    void ShowDisplayPane(int command, bool show);
    // The shown panes follow the data (erase: the redraw's flag).
    void UpdateDisplayPanes(bool erase);
    // The impedance pane's numbers, on each new-data event while it is shown.
    void UpdateImpedancePane();

private:
    void CreateDisplayPanes();
    wxWindow* DisplayPaneFor(int command) const;
    void OnDisplayPaneCommand(wxCommandEvent& event);
    void OnShowTimeMeter(wxCommandEvent& event);
    void OnUpdateDisplayPane(wxUpdateUIEvent& event);
    std::array<kymVoltText*, METER_COUNT> m_meters{};
    kymVoltText* m_time_meter = nullptr;
    wxPanel* m_meter_panel = nullptr;
    kymImageDisplay* m_image_display = nullptr;
    CkymEyeTrackingDisplay* m_eye_display = nullptr;
    CkymIMUDisplayGC* m_imu_display = nullptr;
    CKymEEGHeadImpedanceView* m_impedance_view = nullptr;
    CMetabolicClosedSystem* m_chamber_panel = nullptr;
    bool m_chamber_pending = false; // still to be made (GetChamberPanel)
    void CreateChamberPane();

    // ---- the biofeedback pane (MainFrameBioFeedback.cpp)
public:
    CBioFeedbackDisplay* GetBioFeedbackDisplay() const { return m_biofeedback; }
    bool IsBioFeedbackShown() const;
    // The biofeedback pane's place and options: floating, hidden until opened.
    static wxAuiPaneInfo BioFeedbackPaneInfo();
    // Shows or hides the "Biofeedback" pane.
    void ShowBioFeedback(bool show);
    // The pane's values, live while recording, when it is shown.
    void UpdateBioFeedback();

private:
    void CreateBioFeedbackPane();
    void OnBioFeedbackCalc(wxCommandEvent& event);
    CBioFeedbackDisplay* m_biofeedback = nullptr;
    bool m_biofeedback_placed = false;

    // ---- the device status window (MainFrameDeviceStatus.cpp)
public:
    DeviceStatusDialog* GetDeviceStatusDialog() const { return m_device_status; }
    // Shows the list of the hardware found (it stays, hidden, when closed).
    void ShowDeviceStatus();

private:
    void CreateDeviceStatusDialog();
    DeviceStatusDialog* m_device_status = nullptr;

    // ---- the EEG montage display (MainFrameEEGDisplay.cpp)
public:
    CEEGDisplay* GetEEGDisplay();
    bool IsEEGDisplayShown() const;
    // Shows or hides the EEG montage pane; shown, it takes the document again.
    void ShowEEGDisplay(bool show);

private:
    void BindEEGDisplayCommand();
    void CreateEEGDisplayPane();
    void OnEEGViewMontage(wxCommandEvent& event);
    CEEGDisplay* m_eeg_display = nullptr;
    bool m_eeg_pending = false; // still to be made (GetEEGDisplay)

    // ---- the video playback pane (MainFrameVideo.cpp)
public:
    // Null until the video is first shown.
    CVideoPlaybackPanel* GetVideoPanel() const { return m_video_panel; }
    bool IsVideoShown();

private:
    void BindVideoCommands();
    void OnShowVideo(wxCommandEvent& event);
    void OnVideoOffsetFromCursors(wxCommandEvent& event);
    void OnUpdateVideoOffset(wxUpdateUIEvent& event);
    void OnVideoPaneClosed();
    // On the file-changed notification: the next synchronisation loads the new file's video.
    void ResetVideoForNewFile();
    // After a redraw: the shown video follows the display at the next idle time.
    void FollowDisplayWithVideo();
    CVideoPlaybackPanel* m_video_panel = nullptr;

    // ---- data editing commands (MainFrameDataEditing.cpp)
public:
    // The dialogs and cursors the data module's block, sweep and artifact editing use.
    CAppBlockEditHost* GetBlockEditHost() const { return m_block_edit_host.get(); }

private:
    void BindDataEditingCommands();
    void ReleaseBlockEditHost();
    void RunBlockEdit(const wchar_t* log_line, int (CDataModule::*edit)(), bool view_changed);
    // Command 11160: the eye-tracking data to a CSV file (MainFrameImportExport.cpp).
    void OnExportEyeTracking(wxCommandEvent& event);
    void OnEditBlock(wxCommandEvent& event);
    void CropData(wxCommandEvent& event);
    void OnDownSample(wxCommandEvent& event);
    std::unique_ptr<CAppBlockEditHost> m_block_edit_host;

    // ---- macros (Vellograf/macros/MainFrameMacros.cpp)
public:
    // Starts macro n of the document's list; a negative n stops (the Off tool).
    void StartMacro(int n);
    void RunMacroSteps();
    void StopMacro(bool press_off);
    // Rebuilds the macro tools from the document's macro list.
    void UpdateMacroToolBar();
    // Reads the sheets of the document's macro folder again.
    void LoadMacroSheets();
    // The record and stop commands of the Record tool and of macro steps.
    void StartRecordingCommand();
    void StopRecordingCommand();
    class CMacroRunner& GetMacroRunner();
    // Answers the question whether a received macro file may act on the
    // computer (tests; null: a question box, "no" when nobody can answer).
    using MacroConfirmer = bool (*)(const wxString& text);
    void SetMacroConfirmer(MacroConfirmer confirmer) { m_macro_confirmer = confirmer; }
    bool ConfirmMacroFile(const wxString& text);
    class CHtmlMsgDialog* GetMacroMessageDialog() const { return m_macro_message; }
    // The window of the last hardware test's report; null before the first test.
    class CDeviceTestReportDialog* GetTestReportDialog() const { return m_test_report; }
    // Prints a titled plain text (a report) through the print dialog; copies
    // and failures as for the printed view.
    void PrintText(const wxString& title, const wxString& text);
    void ShowMacroMessage(const wxString& html);
    // The Save File step: the document saved under the path, which becomes the current file.
    void SaveFileFromMacro(const wxString& path);

private:
    void BindMacroCommands();
    void OnMacroTool(wxCommandEvent& event);
    void OnEditMacro(wxCommandEvent& event);
    void OnMacroTimer(wxTimerEvent& event);
    // The document's macro list, when it differs from the runner's.
    void TakeDocumentMacros();
    // Shared pointers: their deleters are fixed where they are made, so this
    // header needs none of their classes.
    std::shared_ptr<class IMacroHost> m_macro_host;
    std::shared_ptr<CMacroRunner> m_macro_runner;
    std::shared_ptr<class CMacroTrustStore> m_macro_trust;
    MacroConfirmer m_macro_confirmer = nullptr;
    CHtmlMsgDialog* m_macro_message = nullptr;
    CDeviceTestReportDialog* m_test_report = nullptr;   // owned by the toolkit as a child
    CHelpWindow* m_help_window = nullptr;              // owned by the toolkit as a child
    wxString m_program_folder;
    // Shows the print dialog over the data, then prints the copies it asks
    // for, each a job of its own, of the printout `make` gives; a failed one
    // stops the rest with a message, and the print data keep the choices when
    // all were printed.
    void PrintWithDialog(wxPrintDialogData dialogData, const std::function<std::unique_ptr<wxPrintout>()>& make);
    wxTimer* m_macro_timer = nullptr;


    // ---- analysis launchers, calculation and detection commands
    // (MainFrameAnalysis.cpp, MainFrameCalculation.cpp)
public:
    // Replaces the analysis modules' dialogs (not owned; null: the modules' own).
    void SetAnalysisCommandUi(class IAnalysisCommandUi* ui) { m_analysis_ui = ui; }
    // The open modeless analysis dialog of a kind; null when none is open.
    wxWindow* GetAnalysisDialog(int kind) const override;
    int GetAnalysisButtonChoice() const { return m_analysis_button_choice; }
    // Opens (or shows again) the analysis dialog of a kind on the current
    // document; metabolicType is used when the metabolic dialog is built.
    void LaunchAnalysis(int kind, int metabolicType = 0);
    // The advanced calculations' remembered parameter masks, by mode 0 to 3.
    uint32_t GetAdvancedCalcMask(int mode) const;
    void OnOfflinePVLoopCalc(wxCommandEvent& event);
    void OnOfflineBPCalc(wxCommandEvent& event);
    void OnOfflineECGCalc(wxCommandEvent& event);
    void OnOfflineMixingChamberCalc(wxCommandEvent& event);
    void OnOfflineDRCalc(wxCommandEvent& event);
    void OnOfflineCACalc(wxCommandEvent& event);
    void OnOfflineActionPotentialCalc(wxCommandEvent& event);
    void OnOfflineERGCalc(wxCommandEvent& event);
    void OnOfflineRespiratoryCalc(wxCommandEvent& event);
    void OnOfflineERPCalc(wxCommandEvent& event);
    void OnOfflineLymphaticContractionsCalc(wxCommandEvent& event);
    void OnOfflineSpikeCalc(wxCommandEvent& event);
    void OnAnalysisButton(wxCommandEvent& event);
    void OnAutoFind(wxCommandEvent& event);
    void OnAutoMarkPeakAnalysis(wxCommandEvent& event);
    void OnCalcSpiroData(wxCommandEvent& event);
    void OnCalcECGData(wxCommandEvent& event);
    void OnCalcBPData(wxCommandEvent& event);
    void OnCalcPeakData(wxCommandEvent& event);
    void OnFlowHeadCalibration(wxCommandEvent& event);
    void OnCalibrateGases(wxCommandEvent& event);
    void OnAddLactateData(wxCommandEvent& event);
public:
    // The document's gas calibration of the online calculation set's O2 and
    // CO2 channels, with a message when it was not applied.
    // The gas calibration of a set: for the mixing chamber's, with a gas
    // analyser there, first the offer to record the stretches step by step.
    void RunGasCalibration(int set);
    // The calibration dialog on the recording shown, and what it ended with.
    void ApplyGasCalibration(int set);
    // Offers the shown channels as the set's O2 and CO2 channel: 1 chosen, 0
    // cancelled, -1 with fewer than two channels to offer.
    int ChooseGasCalibrationChannels(int set);
private:
    void OnStimulusResponse(wxCommandEvent& event);

private:
    void BindAnalysisCommands();
    IAnalysisCommandUi& AnalysisUi();
    // False, after saying why, while an acquisition runs.
    bool RefuseWhileAcquiring();
    void RunAdvancedCalculation(int mode);
    void AddJournalText(const wxString& text);
    IAnalysisCommandUi* m_analysis_ui = nullptr;
    std::shared_ptr<IAnalysisCommandUi> m_own_analysis_ui;
    std::array<uint32_t, 4> m_adv_calc_masks{};
    // ---- experiment menu, chosen settings and configuration commands (MainFrameExperiments.cpp)
public:
    // Shows the "Experiment" menu as the last menu while an experiment runs,
    // removes it otherwise.
    void UpdateExperimentMenu();
    bool IsExperiment() const { return m_experiment; }
    // The settings file chosen in the menu, before its hardware variant was looked for.
    const wxString& GetLastChosenSetting() const { return m_last_chosen_setting; }
    // Whether a file lying beside a setting may go to the desktop's viewer: a
    // document of a known kind inside the folder, never a settings, group or
    // data file of ours, a program or a link out of the folder.
    static bool IsViewableSettingDocument(const wxString& path, const wxString& folder);

private:
    void OnExperimentDocument(wxCommandEvent& event);
    void OnSetConfiguration(wxCommandEvent& event);
    void OnResetFactoryDefault(wxCommandEvent& event);
    // Hands the files of the folder that pick chooses by name to the viewer,
    // in name order; how many went.
    int OpenSettingDocuments(const wxString& folder, const std::function<bool(const wxString& name)>& pick);
    bool m_experiment = false;
    wxString m_last_chosen_setting;
    // Where "Load Group..." starts: the process's folder when the frame was made.
    wxString m_start_folder = wxGetCwd();
    // Find, go to time and the marks commands
public:
    void OnFind(wxCommandEvent& event);
    void OnGoToTime(wxCommandEvent& event);
    void OnAddMark(wxCommandEvent& event);
    void OnHideImageMarks(wxCommandEvent& event);
    void OnPresetMark(wxCommandEvent& event);
    // The marks dialog: the marks of every block and the preset texts.
    void OnMarks(wxCommandEvent& event);

private:
    void BindMarksCommands();
    // ---- journal entries, edit and key routing, preferences, subject and
    // stimulator panel (MainFrameJournal.cpp, MainFramePreferences.cpp)
public:
    // What the frame needs of the journal pane (shared/FrameServices.h).
    using IJournal = ::IJournal;
    // The journal pane (not owned; null: no journal, its commands say so).
    // Result lines that waited for a journal go to it.
    void SetJournal(IJournal* journal);
    // The frame's journal pane is made at the first use that needs it (with the
    // document's journal files in it); until then the files hold its content.
    IJournal* GetJournal();
    // The document's journal files into the journal, and back before a save.
    void LoadDocumentJournal();
    void StoreDocumentJournal();
    // Stores the journal, then writes the document (CVgfDocument::SaveFile).
    int SaveDocumentFile(const wxString& path, bool settingsOnly, bool withSequences);
    // A delimited text to the journal table; false when there is no journal.
    bool AddTextToJournal(const wxString& text) override;
    int GetJournalTableColumns() override;
    bool SetJournalTableColumns(int columns) override;
    // The rows of Add Meter Titles (titles, meter functions, units) and of Add
    // Meter Data, every cell followed by the separator; empty without a document.
    std::vector<wxString> GetMeterTitleRows();
    wxString GetMeterDataRow();
    // The preference pages for a hardware set-up word: every page when bits 8 to
    // 15 are set, else all but Hardware.
    static int PreferencePageMask(int hardware_setup);
    static constexpr int PREF_PAGES_ALL = 255;
    static constexpr int PREF_PAGES_NO_HARDWARE = 191;
    // The stimulator count of the acquisition settings.
    int GetStimulatorCount() const;
    // Left (-) or right step of the arrow keys for the modifiers held.
    static int ArrowStep(bool left, bool shift, bool control);

protected:
    // wxMOD_SHIFT and wxMOD_CONTROL as held now.
    virtual int GetKeyModifiers() const;
    // The preferences dialog with the page mask: true for OK (stored).
    virtual bool RunPreferencesDialog(int page_mask);
    // Edit > Preferences, opened on a page (its mask bit; 0 the first page).
    void OpenPreferences(int start_page);
    void OnEditView(wxCommandEvent& event);
    int m_pref_start_page = 0;

private:
    void BindJournalCommands();
    void AddEntryToJournal(const wxString& text);
    void OnAddAllDataToJournal(wxCommandEvent& event);
    void OnAddTitleToJournal(wxCommandEvent& event);
    void OnAddChannelDataToJournal(wxCommandEvent& event);
    void OnAddImageToJournal(wxCommandEvent& event);
    void OnAddMeterDataToJournal(wxCommandEvent& event);
    void OnAddMeterTitlesToJournal(wxCommandEvent& event);
    void OnAddSpectrumTitleToJournal(wxCommandEvent& event);
    void OnAddSpectrumDataToJournal(wxCommandEvent& event);
    void OnEEGTableToJournal(wxCommandEvent& event);
    void OnToggleJournal(wxCommandEvent& event);
    void OnPrintJournal(wxCommandEvent& event);
    void CreateJournalPane();
    // Copy and Cut while the journal's editor or table has the focus: done
    // there, and true.
    bool RouteClipboardToJournal(wxCommandEvent& event, bool cut);
    void OnJrnlEdit(wxCommandEvent& event);
    void OnUpdateJrnlEdit(wxUpdateUIEvent& event);
    void OnArrowLeft(wxCommandEvent& event);
    void OnArrowRight(wxCommandEvent& event);
    void OnArrowKey(wxCommandEvent& event, bool left);
    void OnReturnKey(wxCommandEvent& event);
    void OnChartShortcut(wxCommandEvent& event);
    void BindPreferenceCommands();
    void OnPreferences(wxCommandEvent& event);
    void OnStimPreferences(wxCommandEvent& event);
    void OnSubjectDialog(wxCommandEvent& event);
    void OnVideoCaptureSetup(wxCommandEvent& event);
    // Video recorded beside the data (made with the frame's commands).
    std::unique_ptr<class CVideoCaptureRun> m_video_capture;
    std::unique_ptr<class CEyeTrackerSession> m_eye_tracker_session;

public:
    CVideoCaptureRun* GetVideoCapture() const { return m_video_capture.get(); }

private:
    // The view, document and layout text that ViewChanged loaded last.
    int m_layout_view = -1;
    const void* m_layout_document = nullptr;
    wxString m_layout_perspective;
    IJournal* m_journal = nullptr;
    // The journal pane is still to be made (GetJournal).
    bool m_journal_pending = false;
    // Segment and RR-interval exports (MainFrameSegmentExport.cpp).
    void BindSegmentExportCommands();
    // Advanced > EEG > Edit Montages: the montage editor on the data module's list.
    void BindMontageCommands();
    void OnEditMontages(wxCommandEvent& event);
    void OnExportSegments(wxCommandEvent& event);
    void OnExportRRIntervals(wxCommandEvent& event);
    // ---- views and docked panels (MainFrameViews.cpp)
public:
    // The views tool bar mirrors the document's views; the current one is pressed.
    void UpdateViewToolBar();
    // The shown panels and the docking layout go into the current view.
    void SaveViewPerspective();
    void PlaceMacroToolBar();
    // Asks for the current view's new name; the tool bar follows.
    void RenameView();
    // A meter for the channel in the current view (never in the default view).
    void EditView(int channel);
    // The views pop-up of the "Views" tool, as it would show now.
    std::unique_ptr<wxMenu> BuildViewsMenu();
    // Panes and tool bars from the document's layout flags word, and back.
    void ApplyLayoutFlags();
    void StoreLayoutFlags();
    // The meter panel and the XY pane as the current view wants them.
    void UpdateVoltmeterVisibility();
    bool IsMeterPanelShown() const { return m_meter_panel_shown; }

protected:
    // The view-name dialog over the initial text; false when cancelled.
    virtual bool AskViewName(wxString& name);

private:
    void BindViewCommands();
    // False when the default view must stay as it is; may switch to a copy of it.
    bool ApplyDefaultViewRule();
    void OnViewsMenu(wxCommandEvent& event);
    void OnSetView(wxCommandEvent& event);
    void OnSaveView(wxCommandEvent& event);
    void OnDeleteView(wxCommandEvent& event);
    void OnNewView(wxCommandEvent& event);
    void OnDuplicateView(wxCommandEvent& event);
    void OnRenameView(wxCommandEvent& event);
    void OnViewButton(wxCommandEvent& event);
    void OnToggleChannelBar(wxCommandEvent& event);
    void OnUpdateBarItem(wxUpdateUIEvent& event);
    void OnPaneClose(wxAuiManagerEvent& event);
    void OnPVLoopPanel(wxCommandEvent& event);
    void OnBPPanel(wxCommandEvent& event);
    void OnMetabolicPanel(wxCommandEvent& event);
    void OnMixingChamberPanel(wxCommandEvent& event);
    void OnERGStimulationPanel(wxCommandEvent& event);
    void OnOSBPanel(wxCommandEvent& event);
    // A view's stored docking layout, without updating the screen; panes it
    // leaves in a state that cannot be laid out keep theirs.
    void LoadViewPerspective(const wxString& perspective);
    bool m_meter_panel_shown = false;

    wxDECLARE_CLASS(CMainFrame);
    // ---- batch import and settings import (MainFrameBatchImport.cpp)
public:
    // Imports every text file of the folder tree into data files of the output
    // tree; the number of files imported.
    int ImportFilesInDir(const wxString& folder, const wxString& output_folder);

private:
    void BindBatchImportCommands();
    void OnBatchImport(wxCommandEvent& event);
    void OnImportSettings(wxCommandEvent& event);
    bool ImportOneTextFile(const struct SBatchImportFile& file);

    // ---- macro gas port and media steps (Vellograf/macros/MainFrameMacros.cpp)
public:
    CGasSwitcherPorts& GetGasSwitcher() { return m_gas_switcher; }
    // The floating media display pane that plays the video and sound files of
    // macros and that View > Media Window shows (null until one of them needed
    // it; null too when the toolkit has no player).
    class wxMediaCtrl* GetMacroMediaPlayer() const { return m_macro_media; }
    bool IsMediaPaneShown() const;
    // A media file the player cannot load goes to the desktop's default
    // application: only an existing file with the extension mp4, avi, mp3 or wmv,
    // as one argument of xdg-open (no shell). False when it was not handed over.
    static bool OpenMediaWithDefaultApplication(const wxString& path);

private:
    wxMediaCtrl* MacroMediaPlayer();
    // View > Media Window.
    void OnMediaWindow(wxCommandEvent& event);
    CGasSwitcherPorts m_gas_switcher;
    wxMediaCtrl* m_macro_media = nullptr;

    // ---- new documents of the import commands and saving what they imported
public:
    // File > New and Settings > Default Settings; false when the user cancelled
    // the save question or no new document was made.
    bool StartNewFile();
    bool StartDefaultSettingsFile();

private:
    // The windows start afresh on the imported data, which are saved under the
    // file path: a new document never over an existing file (under the first
    // free name beside it instead), the open file only when the user agreed
    // (save_into_open_file).
    void FinishImport(bool new_document, bool save_into_open_file);
    // "<name>_2.<ext>", "<name>_3.<ext>" ... beside `taken`: the first that does
    // not exist; empty when none below 1000 is free.
    static wxString FreeImportFileName(const wxString& taken);
    // ---- File > Export (Vellograf/frame/MainFrameImportExport.cpp)
private:
    // The document's export with the options; a failure is shown. Its result.
    int ExportRecordingWithOptions(const wxString& path, bool displayedOnly, const struct ExportParameters& options);
    // The file an EDF export writes: the path, or the same name as ".bdf" when the
    // user takes BDF+ for channels whose steps EDF+ would merge; empty when the user
    // cancels.
    wxString ChooseEdfOrBdf(const wxString& path, bool displayedOnly);
    // The active window's picture in the format, written atomically; false (shown) when it failed.
    bool ExportActiveWindowPicture(const wxString& path, wxBitmapType type);
    // Says that the scope window's sweeps were not exported to `path`, and why.
    void ReportSweepExportFailure(const wxString& path);
    // ---- starting a loaded macro media file (Vellograf/macros/MainFrameMacros.cpp)
public:
    // Tests stand in for the toolkit's player when it starts playing a loaded file.
    using MediaStarter = bool (*)(wxMediaCtrl&);
    void SetMediaStarterForTesting(MediaStarter starter) { m_media_starter = starter; }
private:
    void OnMediaLoaded(class wxMediaEvent& event);
    static bool StartMediaPlayer(wxMediaCtrl& player);
    MediaStarter m_media_starter = &CMainFrame::StartMediaPlayer;

    wxDECLARE_EVENT_TABLE();
};
