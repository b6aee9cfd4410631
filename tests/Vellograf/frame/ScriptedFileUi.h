#pragma once
// Answers the frame's save question and file dialogs from the test's script
// and counts them; no real dialog ever opens.
#include "frame/FileCommandUi.h"

class CScriptedFileUi : public IFileCommandUi
{
public:
    ESaveAnswer answer = ESaveAnswer::No;
    wxString open_path;   // empty: the Open dialog is cancelled
    wxString save_path;   // empty: the Save As dialog is cancelled
    int save_filter = 0;
    int questions = 0;
    int open_dialogs = 0;
    int save_dialogs = 0;
    wxString default_name;
    wxString save_folder;                // what the last Save As or Export dialog was given
    wxString open_folder, open_filter;   // what the last Open dialog was given

    ESaveAnswer AskSaveChanges(wxWindow*) override
    {
        ++questions;
        return answer;
    }
    wxString ChooseFileToOpen(wxWindow*, const wxString& folder, const wxString& filter) override
    {
        ++open_dialogs;
        open_folder = folder;
        open_filter = filter;
        return open_path;
    }
    wxString ChooseFileToSave(wxWindow*, const wxString& folder, const wxString& name, const wxString&,
                              int& filter_index) override
    {
        ++save_dialogs;
        save_folder = folder;
        default_name = name;
        filter_index = save_filter;
        return save_path;
    }
    // The Export dialog: what it was given is kept, the answer is the Save As one.
    wxString export_message;
    int export_first_filter = -1;
    wxString ChooseFileToExport(wxWindow* parent, const wxString& message, const wxString& folder,
                                const wxString& name, const wxString& filter, int& filter_index) override
    {
        export_message = message;
        export_first_filter = filter_index;
        return ChooseFileToSave(parent, folder, name, filter, filter_index);
    }
};
