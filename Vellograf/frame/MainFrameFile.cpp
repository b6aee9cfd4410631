// The frame's file commands: New, Open, Save, Save As, the recent files and
// closing with unsaved data. The document reads and writes; the frame chooses
// the file, keeps the paths the title and later saves use, and never lets a
// command replace unsaved data the user did not agree to give up.
#include "frame/MainFrame.h"
#include "analysiswindow/AnalysisWindow.h"
#include "scope/ScopeWindow.h"
#include "frame/AppBlockEditHost.h"

#include "datamodule/DataModule.h"
#include "eeg/EEGDisplay.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ErrorTexts.h"
#include "mainwin/ProMainWindow.h"

#include <wx/aui/auibar.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/richtext/richtextbuffer.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

const wxString CMainFrame::EDITION_TEXT = wxT("Vellograf");

namespace
{
void Diagnose(const wxString& text)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(text);
}

// The toolkit's save chooser shows the default name with the chosen entry's
// extension and selects only the part before it, so a whole name typed over
// the selection ends in the extension twice ("run.kymdata.kymdata"): the
// repeated one goes.
wxString WithoutRepeatedExtension(const wxString& path)
{
    wxFileName file(path);
    const wxFileName inner(file.GetName());
    if (!file.HasExt() || !inner.HasExt() || inner.GetName().empty() ||
        !inner.GetExt().IsSameAs(file.GetExt(), false))
        return path;
    file.SetName(inner.GetName());
    return file.GetFullPath();
}

// The real dialogs.
class CDialogFileUi : public IFileCommandUi
{
public:
    ESaveAnswer AskSaveChanges(wxWindow* parent) override
    {
        wxMessageDialog dialog(parent, _("Would you like to Save the Current File?"), _("Save File"),
                               wxYES_NO | wxCANCEL | wxICON_QUESTION);
        switch (dialog.ShowModal())
        {
        case wxID_YES:
            return ESaveAnswer::Yes;
        case wxID_NO:
            return ESaveAnswer::No;
        default:
            return ESaveAnswer::Cancel;
        }
    }
    wxString ChooseFileToOpen(wxWindow* parent, const wxString& folder, const wxString& filter) override
    {
        wxFileDialog dialog(parent, _("Choose a file"), folder, wxEmptyString, filter,
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
        return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
    }
    wxString ChooseFileToSave(wxWindow* parent, const wxString& folder, const wxString& default_name,
                              const wxString& filter, int& filter_index) override
    {
        wxFileDialog dialog(parent, _("Choose a file"), folder, default_name, filter,
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
        if (dialog.ShowModal() != wxID_OK)
            return {};
        filter_index = dialog.GetFilterIndex();
        return WithoutRepeatedExtension(dialog.GetPath());
    }
    wxString ChooseFileToExport(wxWindow* parent, const wxString& message, const wxString& folder,
                                const wxString& default_name, const wxString& filter, int& filter_index) override
    {
        wxFileDialog dialog(parent, message, folder, wxEmptyString, filter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT,
                            wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
        dialog.SetFilterIndex(filter_index);
        // Named after the entry is chosen, so that the name shows that entry's extension
        // rather than the first entry's.
        dialog.SetFilename(default_name);
        if (dialog.ShowModal() != wxID_OK)
            return {};
        filter_index = dialog.GetFilterIndex();
        // The whole path: a folder typed into the name field is kept (the caller
        // replaces the extension).
        return WithoutRepeatedExtension(dialog.GetPath());
    }
};

// No one to ask: the question is answered No, with a note, and dialogs are cancelled.
class CUnattendedFileUi : public IFileCommandUi
{
public:
    ESaveAnswer AskSaveChanges(wxWindow*) override
    {
        wxLogMessage(_("Unattended run: the unsaved changes of the document were not saved."));
        return ESaveAnswer::No;
    }
    wxString ChooseFileToOpen(wxWindow*, const wxString&, const wxString&) override { return {}; }
    wxString ChooseFileToSave(wxWindow*, const wxString&, const wxString&, const wxString&, int&) override
    {
        return {};
    }
    int AskImportQuestion(wxWindow*, const wxString&, const wxString& caption, long) override
    {
        wxLogMessage(_("Unattended run: %s was cancelled; nothing was imported."), caption);
        return wxID_CANCEL;
    }
    bool ChooseImportSignals(wxWindow*, const wxString& path, const std::vector<SEDFSignalSummary>&, int,
                             std::vector<int>&) override
    {
        wxLogMessage(_("Unattended run: the choice of the signals of %s was cancelled; nothing was imported."), path);
        return false;
    }
    void ShowFileRefused(wxWindow*, const wxString& message, const wxString& caption) override
    {
        wxLogError("%s: %s", caption, message);
    }
};

// The Save As entries: the document's two kinds, then the journal's formats
// that have a writer now.
struct SSaveAsEntry
{
    const char* description;
    const char* extension;
};
const SSaveAsEntry SAVE_AS_ENTRIES[] = {{"Vellograf Data file", "kymdata"},
                                       {"Settings file", "kymset"},
                                       {"Journal as OpenOffice Doc", "odt"},
                                       {"Journal as webpage", "html"},
                                       {"Journal as XML", "xml"}};

bool HasJournalWriter(const wxString& extension)
{
    for (wxList::compatibility_iterator node = wxRichTextBuffer::GetHandlers().GetFirst(); node;
         node = node->GetNext())
    {
        const auto* handler = static_cast<const wxRichTextFileHandler*>(node->GetData());
        if (handler->CanSave() && handler->GetExtension().Lower() == extension)
            return true;
    }
    return false;
}

std::vector<SSaveAsEntry> SaveAsEntries()
{
    std::vector<SSaveAsEntry> entries;
    for (const SSaveAsEntry& entry : SAVE_AS_ENTRIES)
    {
        const wxString ext(entry.extension);
        if (ext == wxT("kymdata") || ext == wxT("kymset") || HasJournalWriter(ext))
            entries.push_back(entry);
    }
    return entries;
}

// A file that is there and writable, or a new file (the next part of a
// multiple-chart recording) in a writable folder.
bool IsWritableTarget(const wxString& path)
{
    if (path.empty())
        return false;
    if (wxFileName::FileExists(path))
        return wxFileName::IsFileWritable(path);
    const wxString folder = wxFileName(path).GetPath();
    return wxFileName::DirExists(folder) && wxFileName::IsDirWritable(folder);
}
}

void IFileCommandUi::ShowFileRefused(wxWindow* parent, const wxString& message, const wxString& caption)
{
    wxMessageDialog dialog(parent, message, caption, wxOK | wxICON_ERROR);
    dialog.ShowModal();
}

EFileKind FileKindOfPath(const wxString& path)
{
    const wxString ext = wxFileName(path).GetExt();
    static const std::pair<const char*, EFileKind> ORDER[] = {
        {"kymdata", EFileKind::Data},     {"kymset", EFileKind::Settings}, {"kymply", EFileKind::Playback},
        {"kymseq", EFileKind::Sequence},  {"kyd", EFileKind::Version1},    {"edf", EFileKind::Edf},
    };
    for (const auto& [text, kind] : ORDER)
    {
        if (ext.Contains(text))
            return kind;
    }
    return EFileKind::None;
}

wxString CMainFrame::GetOpenFilter()
{
    // The first entry shows every kind Open takes, the demonstration's playback file too.
    return _("Vellograf files") + wxT(" (*.kymdata; *.kymset; *.kymply)|*.kymdata;*.kymset;*.kymply|") +
           _("Vellograf Data file") + wxT(" (*.kymdata)|*.kymdata|") + _("Settings file") +
           wxT(" (*.kymset)|*.kymset|") + _("Kymra PlayBack file (*.kymply)|*.kymply");
}

wxString CMainFrame::GetFileDialogFolder() const
{
    // Not the folder the program was started from, which says nothing of the
    // user's files: the folder last chosen, else the open file's, else the most
    // recent data file's, else the user's documents.
    const auto usable = [](const wxString& folder) { return !folder.empty() && wxFileName::DirExists(folder); };
    if (usable(m_data_folder))
        return m_data_folder;
    if (const wxString current = wxFileName(m_file_path).GetPath(); usable(current))
        return current;
    if (m_doc)
        if (const wxString recent = wxFileName(m_doc->GetDataModule().GetRecentFile(0)).GetPath(); usable(recent))
            return recent;
    if (const wxString documents = wxStandardPaths::Get().GetDocumentsDir(); usable(documents))
        return documents;
    return wxGetHomeDir();
}

wxString CMainFrame::GetExportDialogFolder() const
{
    return !m_export_folder.empty() && wxFileName::DirExists(m_export_folder) ? m_export_folder
                                                                              : GetFileDialogFolder();
}

wxString CMainFrame::GetSaveAsFilter()
{
    wxString filter;
    for (const SSaveAsEntry& entry : SaveAsEntries())
    {
        if (!filter.empty())
            filter << wxT("|");
        filter << wxGetTranslation(entry.description) << wxString::Format(wxT(" (*.%s)|*.%s"), entry.extension,
                                                                          entry.extension);
    }
    return filter;
}

IFileCommandUi& CMainFrame::FileUi()
{
    if (m_file_ui)
        return *m_file_ui;
    if (!m_dialog_file_ui)
        m_dialog_file_ui = std::make_unique<CDialogFileUi>();
    return *m_dialog_file_ui;
}

void CMainFrame::UseUnattendedFileUi()
{
    m_dialog_file_ui = std::make_unique<CUnattendedFileUi>();
    m_unattended_messages = true;
    if (m_block_edit_host)
        m_block_edit_host->SetUnattended(true);
}

void CMainFrame::BindFileCommands()
{
    // The tools of child windows repeat these ids as buttons.
    Bind(wxEVT_MENU, &CMainFrame::OnFileNew, this, ID_FILE_NEW);
    Bind(wxEVT_BUTTON, &CMainFrame::OnFileNew, this, ID_FILE_NEW);
    Bind(wxEVT_MENU, &CMainFrame::OnFileOpen, this, ID_FILE_OPEN);
    Bind(wxEVT_BUTTON, &CMainFrame::OnFileOpen, this, ID_FILE_OPEN);
    Bind(wxEVT_MENU, &CMainFrame::OnSaveFileCommand, this, ID_FILE_SAVE);
    Bind(wxEVT_BUTTON, &CMainFrame::OnSaveFileCommand, this, ID_FILE_SAVE);
    Bind(wxEVT_MENU, &CMainFrame::OnSaveFileAsCommand, this, ID_FILE_SAVE_AS);
    Bind(wxEVT_MENU, &CMainFrame::OnRecentFile, this, ID_RECENT_FILE_FIRST, ID_RECENT_FILE_LAST);
    Bind(wxEVT_TIMER, &CMainFrame::OnPlaybackTimer, this, ID_PLAYBACK_TIMER);
}

// ---- commands

void CMainFrame::OnFileNew(wxCommandEvent&)
{
    StartNewFile();
}

bool CMainFrame::StartNewFile()
{
    if (!SaveIfModified(false))
        return false;
    SwitchtoMainWindow();
    OpenNewFile(true);
    return true;
}

void CMainFrame::OnFileOpen(wxCommandEvent&)
{
    Diagnose(wxT("CMainFrame::OnFileOpen enter: \n"));
    if (!SaveIfModified(false))
        return;
    const wxString path = FileUi().ChooseFileToOpen(this, GetFileDialogFolder(), GetOpenFilter());
    if (path.empty())
        return;
    SwitchtoMainWindow();
    m_data_folder = wxFileName(path).GetPath();
    const bool answered = m_replace_answered;
    m_replace_answered = true;
    OpenFile(path);
    m_replace_answered = answered;
}

void CMainFrame::OnSaveFileCommand(wxCommandEvent&)
{
    SaveFile();
}

void CMainFrame::OnSaveFileAsCommand(wxCommandEvent&)
{
    SaveFileAs(true);
}

// A recent file replaces the open document like Open does, so it asks first too.
void CMainFrame::OnRecentFile(wxCommandEvent& event)
{
    if (!m_doc)
        return;
    const wxString path = m_doc->GetDataModule().GetRecentFile(event.GetId() - ID_RECENT_FILE_FIRST);
    if (path.empty())
        return;
    if (!SaveIfModified(false))
        return;
    const bool answered = m_replace_answered;
    m_replace_answered = true;
    OpenFile(path);
    m_replace_answered = answered;
}

void CMainFrame::EndForTermination(bool close)
{
    m_ending_for_termination = true;
    if (m_doc && !m_doc->IsShutDown())
    {
        StoreDocumentJournal();
        m_doc->EndForTermination();
    }
    if (close)
        Close(true);
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    if (m_doc && !m_ending_for_termination)
    {
        m_doc->Stop();
        if (m_doc->GetDataModule().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT)
        {
            const ESaveAnswer answer = FileUi().AskSaveChanges(this);
            // Data the user wanted saved but that were not: the frame stays open.
            const bool keep_open = answer == ESaveAnswer::Cancel || (answer == ESaveAnswer::Yes && !SaveFile());
            if (keep_open && event.CanVeto())
            {
                event.Veto();
                return;
            }
        }
    }
    event.Skip();
}

// ---- opening

bool CMainFrame::SaveIfModified(bool no_prompt)
{
    if (m_replace_answered || !m_doc || !(m_doc->GetDataModule().GetModifiedFlags() & CDataModule::MODIFIED_DOCUMENT))
        return true;
    if (no_prompt)
        return SaveFile();
    switch (FileUi().AskSaveChanges(this))
    {
    case ESaveAnswer::Yes:
        return SaveFile();
    case ESaveAnswer::No:
        return true;
    case ESaveAnswer::Cancel:
        break;
    }
    return false;
}

void CMainFrame::OpenNewFile(bool keep_settings, bool show)
{
    Diagnose(wxT("CMainFrame::OpenNewFile enter \n"));
    m_file_path.clear();
    if (m_doc)
        m_doc->NewFile(keep_settings);
    LoadDocumentJournal();
    if (show)
        OnFileChanged();
}

bool CMainFrame::OpenFile(const wxString& path)
{
    if (path.empty() || !wxFileName::FileExists(path) || !m_doc)
        return false;
    const wxString name = wxFileName(path).GetFullName();
    wxString status = wxT("Loading File: ") + name + wxT("\n");
    SetStatusText(status, 0);
    Diagnose(wxT("CMainFrame:: OpenFile : ") + status);

    const EFileKind kind = FileKindOfPath(path);
    const wxString extension = wxFileName(path).GetExt().Lower();
    // Another program's recording is imported, as File > Import does; a file of
    // no kind the program opens is said to be one, not passed over in silence.
    if (kind == EFileKind::Edf || extension.Contains(wxT("edf")) || extension.Contains(wxT("bdf")))
    {
        ImportRecordingFile(path);
        return true;
    }
    if (kind == EFileKind::None)
    {
        SetStatusText(name + wxT(": ") + _("not opened"), 0);
        ShowFileRefused(path, vgf::ERR_OPEN_FILE_READ,
                        wxString::Format(_("%s is not a file Vellograf opens: it opens its data (.kymdata), settings "
                                           "(.kymset), playback (.kymply) and macro (.kymseq) files. Text, EDF and BDF "
                                           "recordings come in through File > Import."),
                                         path),
                        _("Open File"));
        return true;
    }
    int result = -1;
    bool refused = false;
    wxString reason;
    {
        // The refusal is said once, below, in the document's words.
        CVgfDocument::CCallerReports said_here(*m_doc);
        switch (kind)
        {
        case EFileKind::Data:
            result = m_doc->LoadFile(path, nullptr, true, false);
            if (result == 0)
                m_file_path = path;
            else
            {
                reason = m_doc->GetLastFileError();
                // The document refused the file before changing anything: what was
                // open stays open, with its paths.
                refused = true;
                Diagnose(wxT("Error! Loading data file:") + path + wxT("\n"));
            }
            break;
        case EFileKind::Settings:
        case EFileKind::Playback:
            // A playback file plays on the playback device: opening one chooses it.
            result = kind == EFileKind::Playback ? m_doc->UsePlaybackDevice(path) : 0;
            if (result == 0)
            {
                result = m_doc->LoadFile(path, nullptr, true, false);
                reason = m_doc->GetLastFileError();
            }
            if (result == 0)
            {
                m_settings_name = path;
                m_settings_path = path;
                m_file_path.clear();
            }
            else
            {
                refused = true;
                Diagnose(wxT("Error! Loading settings file:") + path + wxT("\n"));
            }
            break;
        case EFileKind::Sequence:
            result = m_doc->LoadFile(path, nullptr, true, false);
            reason = m_doc->GetLastFileError();
            refused = result != 0;
            break;
        case EFileKind::Version1:
        {
            wxString converted = path;
            if (OpenVersion1File(converted) == 0)
            {
                result = m_doc->LoadFile(converted, nullptr, true, false);
                if (result == 0)
                    m_file_path = converted;
                reason = m_doc->GetLastFileError();
                refused = result != 0;
            }
            break;
        }
        case EFileKind::Edf:
        case EFileKind::None:
            break;
        }
    }
    if (result == 0)
    {
        LoadDocumentJournal();
        status = _("Loaded File") + wxT(": ") + name;
        Diagnose(status);
        SetStatusText(status, 0);
    }
    // Before the refusal's dialog, which lets the windows paint: they show the
    // document as it is now.
    OnFileChanged();
    if (refused)
    {
        SetStatusText(name + wxT(": ") + _("not opened"), 0);
        ShowFileRefused(path, result, reason, _("Open File"));
    }
    Diagnose(wxT("CMainFrame::OpenFile exit \n"));
    return true;
}

bool CMainFrame::OpenRecoveredFile(const wxString& path)
{
    // The user's folder, not the working folder the recovery's file lies in (a
    // factory reset empties that one): where Save asks first.
    const wxString users_folder = GetFileDialogFolder();
    const bool tried = OpenFile(path);
    if (!tried || m_file_path != path || !m_doc)
        return tried;
    // The recovery's file stays as the recovery wrote it: the recording is the
    // user's to save where they choose.
    m_file_path.clear();
    m_data_folder = users_folder;
    m_doc->GetDataModule().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
    UpdateTitle();
    return true;
}

void CMainFrame::ShowFileRefused(const wxString& path, int result, const wxString& reason, const wxString& caption)
{
    wxString text = reason;
    if (text.empty())
    {
        text = _("Error! Loading file:") + wxT(" ") + path;
        if (result > 0)
            text += wxT("\n") + GetErrorText(result);
    }
    FileUi().ShowFileRefused(this, text, caption);
}

// ---- saving

bool CMainFrame::SaveFile()
{
    ++m_counts.final_saves;
    if (!m_doc)
        return false;
    Diagnose(wxT("CMainFrame::SaveFile enter: \n") + m_file_path + wxT(" \n"));
    if (!IsWritableTarget(m_file_path))
        return SaveFileAs(false);
    SaveViewPerspective();
    int result = 0;
    {
        wxBusyCursor busy;
        result = SaveDocumentFile(m_file_path, false, false);
    }
    if (result != 0)
        return false;
    SetStatusText(_("Saved File: ") + m_file_path, 0);
    return true;
}

bool CMainFrame::SaveFileAs(bool store_layout)
{
    if (!m_doc)
        return false;
    if (store_layout)
        SaveViewPerspective();
    wxString default_name = wxFileName(m_file_path).GetName();
    if (m_file_path.empty())
        default_name = _("Untitled");
    int filter_index = 0;
    wxString path =
        FileUi().ChooseFileToSave(this, GetFileDialogFolder(), default_name, GetSaveAsFilter(), filter_index);
    bool written = false;
    if (!path.empty())
    {
        wxFileName file(path);
        m_data_folder = file.GetPath();
        const std::vector<SSaveAsEntry> entries = SaveAsEntries();
        if (!file.HasExt() && filter_index >= 0 && filter_index < static_cast<int>(entries.size()))
        {
            file.SetExt(entries[static_cast<size_t>(filter_index)].extension);
            path = file.GetFullPath();
        }
        Diagnose(wxT("CMainFrame::SaveFileAs enter: ") + path);
        wxBusyCursor busy;
        const wxString ext = file.GetExt();
        if (ext.Contains(wxT("kymdata")) || ext.Contains(wxT("kymset")))
        {
            // The settings alone do not hold the recording: the document stays unsaved.
            const bool settings_only = !ext.Contains(wxT("kymdata"));
            wxString failures;
            {
                // Said once, below: the file the user asked for first, then the
                // working settings (which a full disk may refuse too).
                CVgfDocument::CCallerReports said_here(*m_doc);
                written = SaveDocumentFile(path, settings_only, true) == 0;
                if (!written)
                    failures = m_doc->GetLastFileError();
                if (m_doc->SaveWorkingSettings() != 0)
                    failures += (failures.empty() ? wxString() : wxString(wxT("\n\n"))) + m_doc->GetLastFileError();
            }
            if (written && !settings_only)
                m_file_path = path;
            if (!failures.empty())
                m_doc->ReportMessage(failures);
        }
        else if (ext.Contains(wxT("kymseq")))
            written = m_doc->SaveSequenceFile(path) == 0;
        else if (ext.Contains(wxT("odt")) || ext.Contains(wxT("html")) || ext.Contains(wxT("xml")))
        {
            // The journal alone, in the format of the extension; the document
            // stays unsaved.
            if (IJournal* journal = GetJournal())
                written = journal->SaveJournalFile(path) == 0;
            else
                ShowNotAvailable(_("Saving the journal"));
        }
        else
            wxLogMessage(_("Nothing was saved: \"%s\" is not a kind of file Vellograf writes."), file.GetFullName());
        if (written)
            SetStatusText(_("Saved File: ") + file.GetFullName(), 0);
        Diagnose(wxT("\nCMainFrame::SaveFileAs exit \n"));
    }
    UpdateRecentFilesMenu();
    UpdateTitle();
    return written;
}

void CMainFrame::BeginMultipleChartRecording()
{
    m_file_at_record_start = m_file_path;
    m_multiple_chart_counter = 0;
}

// The next part starts in an empty document only after this part is saved; a
// part that could not be saved stays in the document and is saved with the next.
bool CMainFrame::SaveMultipleChartFile()
{
    ++m_counts.multiple_chart_saves;
    if (!m_doc)
        return false;
    Diagnose(wxT("CMainFrame::SaveMultipleChartFile enter: \n") + m_file_path + wxT(" \n"));
    if (m_file_path.empty() || m_file_at_record_start.empty())
    {
        wxLogWarning(_("The part of the multiple chart recording was not saved: the recording has no file name. It stays in the document."));
        return false;
    }
    SaveViewPerspective();
    if (SaveDocumentFile(m_file_path, false, false) != 0)
        return false;
    SetStatusText(_("Saved File: ") + m_file_path, 0);
    ++m_multiple_chart_counter;
    wxFileName next(m_file_at_record_start);
    next.SetName(next.GetName() + wxString::Format(wxT("_%d"), m_multiple_chart_counter));
    m_file_path = next.GetFullPath();
    {
        wxBusyCursor busy;
        m_doc->NewFile(false);
    }
    UpdateTitle();
    return true;
}

// ---- what the windows show of the file

void CMainFrame::OnFileChanged()
{
    Diagnose(wxT("CMainFrame::OnFileChanged enter \n"));
    if (m_pro_main_window)
        m_pro_main_window->OnAcqSettingsChanged();
    // Another file brings its own layout, even one written as the last.
    ViewChanged(true);
    if (m_pro_main_window)
        m_pro_main_window->OnFileChanged(true);
    if (m_scope_window)
        m_scope_window->OnFileChanged();
    if (m_analysis_window)
        m_analysis_window->OnFileChanged();
    if (IsEEGDisplayShown())
        m_eeg_display->UpdateFromDocument(m_doc);
    CloseAnalysisDialogs();
    ResetVideoForNewFile();
    UpdateTitle();
    EnableMenuItems();
    UpdateRecentFilesMenu();
    UpdateExperimentMenu();
    if (m_main_toolbar)
        m_aui_manager.GetPane(m_main_toolbar).Show();
    if (m_views_toolbar)
        m_aui_manager.GetPane(m_views_toolbar).Show();
    if (m_macro_toolbar)
        m_aui_manager.GetPane(m_macro_toolbar).Show(m_macro_toolbar->GetToolCount() > 0);
    FitToolBarPanes(false);
    if (m_doc)
        m_doc->GetDocumentKeys().toolbarVisible &= ~(0x100u | 0x800u);
    UpdateViewToolBar();
    m_aui_manager.Update();
    Diagnose(wxT("CMainFrame::OnFileChanged exit \n"));
}

void CMainFrame::UpdateTitle()
{
    Diagnose(wxT("CMainFrame::UpdateTitle enter \n"));
    wxString title = m_file_path.empty() ? _("Untitled") : wxFileName(m_file_path).GetName();
    wxString devices;
    if (m_doc)
    {
        m_doc->SetFilePath(m_file_path);
        wxString ids, firmware;
        if (m_doc->GetDataModule().GetDeviceInfo(devices, ids, firmware) != 0)
            devices.clear();
    }
    // Each device name comes with a blank after it. Where nothing is there the
    // title says so in words, and without a settings file it has no part for it.
    devices.Trim();
    title << wxT(" - ") << (devices.empty() ? _("no recorder") : devices);
    if (!m_settings_name.empty())
        title << wxT(" - ") << wxFileName(m_settings_name).GetName();
    title << wxT(" - ") << EDITION_TEXT;
    SetTitle(title);
}

void CMainFrame::UpdateRecentFilesMenu()
{
    if (!m_recent_files_menu)
        return;
    while (m_recent_files_menu->GetMenuItemCount() > 0)
        m_recent_files_menu->Destroy(m_recent_files_menu->FindItemByPosition(0));
    if (!m_doc)
        return;
    for (int n = 0; n < CDataModule::MAX_RECENT_FILES; ++n)
    {
        const wxString path = m_doc->GetDataModule().GetRecentFile(n);
        if (!path.empty())
            m_recent_files_menu->Append(ID_RECENT_FILE_FIRST + n, path);
    }
}
