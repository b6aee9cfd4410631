// File > Import > Batch Import and Import Settings. The batch import reads every
// text file of a folder tree with the layout of the last single import and saves
// each as a data file of its own in an output tree; Import Settings takes the
// acquisition settings of a data or settings file into the open document and
// keeps its recording.
#include "frame/MainFrame.h"

#include "data/BatchImportPlan.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/utils.h>

void CMainFrame::BindBatchImportCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnBatchImport, this, 11070);
    Bind(wxEVT_MENU, &CMainFrame::OnImportSettings, this, 11069);
}

void CMainFrame::OnBatchImport(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnBatchImport enter \n"));
    if (m_doc == nullptr)
        return;
    const CTextImportParameters parameters = m_doc->GetTextImportParameters();
    if (parameters.m_not_preset)
    {
        ShowPlainMessage(_("Please import a single file first so that the import parameters can be preset."),
                         wxT("Message"));
        return;
    }
    const wxString from = ChooseFolder(_("Choose the directory containing Text files"), true);
    if (from.empty())
        return;
    const wxString to = ChooseFolder(_("Choose the directory to save converted files"), false);
    if (to.empty())
        return;
    // Modes 1 and 2 start a new document for every file: unsaved data of the
    // open one are saved first, or the batch does not start.
    const bool new_documents = parameters.m_load_mode == CTextImportParameters::LOAD_DEFAULT_SETTINGS ||
                               parameters.m_load_mode == CTextImportParameters::LOAD_NEW_FILE;
    if (new_documents && !SaveIfModified(false))
        return;
    ImportFilesInDir(from, to);
    SetStatusText(_("Done Importing Files."), 0);
    ShowConversionProgress(0);
    WriteDiagnosticLog(wxT("CMainFrame::OnBatchImport exit \n"));
}

int CMainFrame::ImportFilesInDir(const wxString& folder, const wxString& output_folder)
{
    wxBusyCursor busy;
    int imported = 0;
    for (const SBatchImportFile& file : PlanBatchImport(folder, output_folder))
    {
        if (ImportOneTextFile(file))
            ++imported;
    }
    return imported;
}

bool CMainFrame::ImportOneTextFile(const SBatchImportFile& file)
{
    WriteDiagnosticLog(wxT("CMainFrame::ImportOneTextFile enter \n"));
    CTextImportParameters parameters = m_doc->GetTextImportParameters();
    parameters.m_file_name = file.source;
    SetStatusText(_("Importing file:") + file.source, 0);
    const bool new_document = parameters.m_load_mode == CTextImportParameters::LOAD_DEFAULT_SETTINGS ||
                              parameters.m_load_mode == CTextImportParameters::LOAD_NEW_FILE;
    if (parameters.m_load_mode == CTextImportParameters::LOAD_DEFAULT_SETTINGS)
        m_doc->CreateDefaultSettings();
    if (new_document)
        OpenNewFile(true);
    // The document reads the whole file before it changes: a failure leaves it
    // as it was, and the batch goes on with the next file.
    const int result = m_doc->Import(parameters);
    if (result != vgf::RESULT_OK)
    {
        wxLogError("%s", _("Error! Importing file:") + wxT(" ") + file.source + wxT("\n") + m_doc->GetLastFileError());
        WriteDiagnosticLog(wxT("Error! Importing data file:") + file.source + wxT("\n"));
        return false;
    }
    const wxString folder = wxFileName(file.target_base).GetPath();
    const wxString target = FreeDataFilePath(file.target_base);
    if ((!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) ||
        target.empty())
    {
        wxLogError(_("The data of %s could not be saved: the folder %s cannot be written."), file.source, folder);
        return false;
    }
    // The document states its own reason when the save fails.
    if (SaveDocumentFile(target, false, false) != vgf::RESULT_OK)
        return false;
    if (new_document)
    {
        m_file_path = target;
        UpdateTitle();
    }
    return true;
}

void CMainFrame::OnImportSettings(wxCommandEvent&)
{
    if (m_doc == nullptr)
        return;
    const wxString path = FileUi().ChooseFileToOpen(this, GetFileDialogFolder(),
                                                    _("Vellograf Data file") + wxT(" (*.kymdata)|*.kymdata|") +
                                                        _("Settings file") + wxT(" (*.kymset)|*.kymset"));
    if (path.empty())
        return;
    SwitchtoMainWindow();
    m_data_folder = wxFileName(path).GetPath();
    if (!wxFileName::FileExists(path))
        return;
    CDataModule& module = m_doc->GetDataModule();
    const int modified = module.GetModifiedFlags();
    // The document checks the whole file first and tells what is wrong with a
    // damaged one; the open document then stays as it was.
    int loaded = vgf::RESULT_OK;
    wxString reason;
    {
        CVgfDocument::CCallerReports said_here(*m_doc);
        loaded = m_doc->LoadFile(path, nullptr, false, true);
        reason = m_doc->GetLastFileError();
    }
    if (loaded != vgf::RESULT_OK)
    {
        SetStatusText(_("The settings were not imported."), 0);
        ShowFileRefused(path, loaded, reason, _("Import Settings"));
        return;
    }
    // The load marks the document as just read; its recording stays, and
    // stays as unsaved as it was, so closing still asks to save it.
    module.SetModifiedFlags(modified);
    OnFileChanged();
    SetStatusText(_("Settings imported from") + wxT(" ") + wxFileName(path).GetFullName(), 0);
}
