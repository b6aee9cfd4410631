#pragma once
// The editor of the user's scripts: the programs hung into the Advanced menu,
// each with its parameters and the export that comes before it.
#include "datamodule/DataModule.h"

#include <wx/dialog.h>

#include <vector>

class wxChoice;
class wxListBox;
class wxSpinCtrl;
class wxTextCtrl;

class CScriptingSetupDialog : public wxDialog
{
public:
    CScriptingSetupDialog(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                          const wxSize& size, long style);

    void SetScripts(const std::vector<CDataModule::ScriptInfo>& scripts);
    // The entries as edited, including the one being edited.
    std::vector<CDataModule::ScriptInfo> GetScripts();

    // The export modes' names, in the order of their numbers.
    static wxArrayString ExportModeNames();

    // For the tests: the controls the user types into.
    wxListBox* GetList() const { return m_list; }
    wxTextCtrl* GetMenuTextCtrl() const { return m_menu_text; }
    wxTextCtrl* GetProgramCtrl() const { return m_program; }
    wxTextCtrl* GetParametersCtrl() const { return m_parameters; }
    wxChoice* GetExportModeCtrl() const { return m_export_mode; }
    wxSpinCtrl* GetPointsCtrl() const { return m_points; }
    wxTextCtrl* GetExportFileCtrl() const { return m_export_file; }
    void AddEntry();
    void RemoveEntry();
    void SelectEntry(int index);

private:
    void StoreFields();
    void ShowFields();
    void OnBrowseProgram();
    void OnBrowseExportFile();

    std::vector<CDataModule::ScriptInfo> m_scripts;
    int m_current = -1;
    wxListBox* m_list = nullptr;
    wxTextCtrl* m_menu_text = nullptr;
    wxTextCtrl* m_program = nullptr;
    wxTextCtrl* m_parameters = nullptr;
    wxChoice* m_export_mode = nullptr;
    wxSpinCtrl* m_points = nullptr;
    wxTextCtrl* m_export_file = nullptr;
};
