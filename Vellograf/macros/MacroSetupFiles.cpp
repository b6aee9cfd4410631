// The file commands of the macro page: new, rename, delete, import and export
// of macros, and the resource files of the document's macro file folder.
#include "macros/MacroSetupDialog.h"

#include "document/VgfDocument.h"
#include "foundation/SharedConstants.h"
#include "macros/MacroFiles.h"
#include "macros/MacroStepEditors.h"
#include "macros/MacroStepList.h"

#include <wx/button.h>
#include <wx/choicdlg.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

namespace
{
// Handles the page's macro and resource file buttons. The macro handlers keep m_macros, the
// entries of the macro choice and m_current_macro in step, then have the page show the result.
// Before another macro becomes current, the step in the panel is stored, so that its edit lands in
// the macro it belongs to. The resource handlers go through ImportResources and DeleteResources,
// which work in the macro file folder of m_doc and have the document read its file lists again.
void ShowMessage(wxWindow* parent, const wxString& text)
{
    wxMessageBox(text, wxT("Message"), wxOK | wxCENTRE, parent);
}
}   // namespace

// Stores the pending step edit before asking, so it is kept even if the name dialog is cancelled.
// Returns false on cancel, with no macro added.
bool CMacroSetupDialog::AskNewMacro()
{
    if (CheckMacroList())
        UpdateSelectedStep();
    wxTextEntryDialog dialog(this, _("Name of Macro"), _("Create New Sequence Dialog"), _("Macro"),
                             wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    CMacroVector macro;
    macro.m_name = dialog.GetValue();
    macro.m_steps.clear();
    m_macros.push_back(std::move(macro));
    // The name is read from the list because the local macro has been moved from.
    m_macro_choice->Append(m_macros.back().m_name);
    // The new index comes from the choice, so its entries must match m_macros one to one: with
    // three macros before, the count is now 4 and the index 3.
    m_current_macro = static_cast<int>(m_macro_choice->GetCount()) - 1;
    m_macro_choice->SetSelection(m_current_macro);
    ShowMacro(0);
    return true;
}

void CMacroSetupDialog::OnNewClick(wxCommandEvent&)
{
    AskNewMacro();
}

void CMacroSetupDialog::OnRenameClick(wxCommandEvent&)
{
    if (!CheckMacroList())
        return;
    UpdateSelectedStep();
    // A reference into m_macros: nothing may add or erase macros until its last use below.
    // CurrentMacro is not tested for null here, as CheckMacroList has already been asked.
    CMacroVector& macro = *CurrentMacro();
    wxTextEntryDialog dialog(this, _("Rename Macro"), _("Create New Sequence Dialog"), macro.m_name,
                             wxOK | wxCANCEL | wxCENTRE);
    if (dialog.ShowModal() != wxID_OK)
        return;
    // The name is held by the macro, by its entry in the choice and by the label above the steps,
    // so the three change together. The macro keeps its position, and m_current_macro stays valid.
    macro.m_name = dialog.GetValue();
    m_macro_choice->SetString(static_cast<unsigned>(m_current_macro), macro.m_name);
    m_macro_choice->SetSelection(m_current_macro);
    m_macro_name->SetLabel(macro.m_name);
}

void CMacroSetupDialog::OnDeleteClick(wxCommandEvent&)
{
    CMacroVector* macro = CurrentMacro();
    if (!macro)
        return;
    const wxString question = _("Delete Macro") + wxString::Format(wxT(" %s?"), macro->m_name);
    if (wxMessageBox(question, question, wxYES_NO | wxCANCEL | wxICON_QUESTION | wxCENTRE, this) != wxYES)
        return;
    // The macro before the deleted one becomes current: deleting index 2 of 4 leaves 1. Deleting
    // index 0 of 3 gives -1, which is raised to 0. Deleting the last macro left keeps -1, meaning
    // no current macro. The step panel is not stored from here on, since m_current_macro no longer
    // means the macro that was edited.
    m_macros.erase(m_macros.begin() + m_current_macro);
    --m_current_macro;
    if (m_current_macro < 0 && !m_macros.empty())
        m_current_macro = 0;
    // The choice is rebuilt from m_macros so that its positions are again indexes into the list.
    m_macro_choice->Clear();
    for (const CMacroVector& one : m_macros)
        m_macro_choice->Append(one.m_name);
    if (!m_macros.empty())
        m_macro_choice->SetSelection(m_current_macro);
    else
    {
        m_step_list->Clear();
        m_macro_name->SetLabel(_("Macro Name"));
    }
    ShowMacro(0);
}

void CMacroSetupDialog::OnExportClick(wxCommandEvent&)
{
    CMacroVector* macro = CurrentMacro();
    if (!macro)
        return;
    // The macro as the panels show it now: an edit not yet stored would be missed.
    UpdateSelectedStep();
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, macro->m_name, MACRO_FILE_FILTER,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    wxString path = dialog.GetPath();
    // The extension is added only where the name has none: "trial" becomes "trial.kymseq", while
    // "trial.v2" stays as it is because "v2" counts as an extension.
    if (wxFileName(path).GetExt().empty())
        path += wxT(".kymseq");
    if (WriteMacroFile(path, *macro))
        ShowMessage(this, _("Macro") + wxT(" ") + _("File Exported"));
    else
        wxMessageBox(wxString::Format(_("The macro could not be written to \"%s\". Nothing was exported."), path),
                     _("Error"), wxOK | wxICON_ERROR | wxCENTRE, this);
}

void CMacroSetupDialog::OnImportClick(wxCommandEvent&)
{
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, _("Import Vellograf Macro"), MACRO_FILE_FILTER,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    CMacroVector macro;
    wxString problem;
    // The file is read into a local macro before the page changes, so a failed import leaves the
    // list and selection alone. An empty problem means a file without steps; otherwise the text
    // says what is damaged.
    if (!ReadMacroFile(dialog.GetPath(), macro, problem))
    {
        const wxString text =
            problem.empty()
                ? wxString::Format(_("\"%s\" holds no macro with steps. Nothing was imported."), dialog.GetPath())
                : wxString::Format(_("\"%s\" is damaged: %s. Nothing was imported."), dialog.GetPath(), problem);
        wxMessageBox(text, _("Error"), wxOK | wxICON_ERROR | wxCENTRE, this);
        return;
    }
    // Must come before m_current_macro moves to the imported macro, or the edit would be stored
    // against the wrong one.
    if (CheckMacroList())
        UpdateSelectedStep();
    macro.m_name = wxGetTextFromUser(_("Imported Macro"), _("Macro Name"), macro.m_name, this);
    m_macros.push_back(std::move(macro));
    // Index and step are set first because FillMacroComboBox takes no arguments and has to find
    // them in the members.
    m_current_macro = static_cast<int>(m_macros.size()) - 1;
    m_selected_step = 0;
    FillMacroComboBox();
}

void CMacroSetupDialog::OnManageMediaClick(wxCommandEvent&)
{
    RunMacroMediaManager(this);
    // The lists are read again before the test below, so that it sees what the media manager left
    // behind.
    RefreshFileLists();
    if (!CVgfDocument::GetMediaFileList().empty())
        ShowMessage(this, _("Imported Media Files are now available under Image & Media Operation"));
}

void CMacroSetupDialog::RefreshFileLists()
{
    // Without a document there is nothing to reload, but the buttons can still be set, as the
    // lists come from static functions.
    if (m_doc)
        m_doc->LoadMediaFileLists();
    EnableDeleteButtons();
}

void CMacroSetupDialog::EnableDeleteButtons()
{
    m_delete_sheet_button->Enable(!CVgfDocument::GetSpreadsheetFileList().empty());
    m_delete_stimulator_button->Enable(!CVgfDocument::GetStimulusFileList().empty());
}

void CMacroSetupDialog::ImportResources(const wxString& message, const wxString& wildcard, const wxString& closing)
{
    wxFileDialog dialog(this, message, wxEmptyString, wxEmptyString, wildcard, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Without a document the file dialog is never shown, since the null test comes first.
    if (!m_doc || dialog.ShowModal() != wxID_OK)
    {
        EnableDeleteButtons();
        return;
    }
    const wxString folder = m_doc->GetMacroFilePath();
    if (!wxFileName::DirExists(folder))
    {
        // Silences the toolkit's own error message for this block. A folder that could not be made
        // is reported in the loop below, by file name.
        wxLogNull quiet;
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
    wxArrayString paths;
    dialog.GetPaths(paths);
    int imported = 0;
    for (const wxString& path : paths)
    {
        if (!wxFileName::FileExists(path))
            continue;
        const wxString name = wxFileName(path).GetFullName();
        if (!wxFileName::DirExists(folder))
        {
            ShowMessage(this, _("Error!: Unable to copy the file") + wxT(": ") + name);
            continue;
        }
        if (wxFileName::Exists(wxFileName(folder, name).GetFullPath()))
            ShowMessage(this, _("Replacing existing file with new version"));
        // A failed copy is reported with its reason and the loop goes on, so one bad file does not
        // stop the rest. Only real copies count towards the closing message.
        const EMacroResourceCopy result = CopyMacroResource(path, folder);
        if (result == EMacroResourceCopy::COPIED)
            ++imported;
        else
            ShowMessage(this, _("Error!: Unable to copy the file") + wxT(": ") + name + wxT(" (") +
                                  MacroResourceCopyProblem(result) + wxT(")"));
    }
    if (imported > 0 && !closing.empty())
        ShowMessage(this, closing);
    RefreshFileLists();
}

// Takes the function that returns the list, not the list itself, so that the names are fetched
// after the reload below.
void CMacroSetupDialog::DeleteResources(const wxString& message, const wxArrayString& (*list)())
{
    if (!m_doc)
        return;
    m_doc->LoadMediaFileLists();
    const wxString folder = m_doc->GetMacroFilePath();
    // A copy, so the indexes returned by the dialog keep meaning the same names even if the
    // document's list is reloaded.
    const wxArrayString choices = list();
    wxMultiChoiceDialog dialog(this, message, _("Delete Macro files"), choices);
    dialog.SetSize(wxSize(200, 150));
    dialog.Centre();
    if (dialog.ShowModal() == wxID_OK)
    {
        wxString failed;
        for (int chosen : dialog.GetSelections())
        {
            if (chosen < 0 || static_cast<size_t>(chosen) >= choices.size())
                continue;
            const wxString& name = choices[static_cast<size_t>(chosen)];
            // A file that is already gone is not a failure: the existence test comes first and the
            // delete is skipped. Real failures are gathered and shown in one message after the
            // loop.
            if (wxFileName::Exists(wxFileName(folder, name).GetFullPath()) && !DeleteMacroResource(folder, name))
                failed << wxT("\n") << name;
        }
        if (!failed.empty())
            ShowMessage(this, _("These files could not be deleted:") + failed);
    }
    m_doc->LoadMediaFileLists();
}

void CMacroSetupDialog::OnImportSheetClick(wxCommandEvent&)
{
    ImportResources(_("Import Macro Sheet file"), wxT("*.csv"),
                    _("Imported file are now available under Spreadsheet."));
}

void CMacroSetupDialog::OnImportStimulatorClick(wxCommandEvent&)
{
    // The empty closing text makes a successful stimulator import end without a message.
    ImportResources(_("Import Stimulator Settings"), wxT("*.kymstim"), wxString());
}

void CMacroSetupDialog::OnDeleteSheetClick(wxCommandEvent&)
{
    DeleteResources(_("Select the Macro files to delete"), &CVgfDocument::GetSpreadsheetFileList);
}

void CMacroSetupDialog::OnDeleteStimulatorClick(wxCommandEvent&)
{
    DeleteResources(_("Select the Macro files to Delete"), &CVgfDocument::GetStimulusFileList);
}
