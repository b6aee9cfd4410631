#pragma once
// The editor of the user's commands at the end of the Advanced menu: each entry
// names a program, its parameters and an export of the displayed data that comes
// before it. The dialog works on a copy of the list; the opener takes it back
// after OK. Typed values reach an entry only through Add, Update, Up or Down.
#include "datamodule/ScriptingInfo.h"

#include <wx/dialog.h>
#include <wx/intl.h>

#include <vector>

class wxComboBox;
class wxFilePickerCtrl;
class wxListBox;
class wxSpinCtrl;
class wxTextCtrl;

class CScriptingSetupDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CScriptingSetupDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10000;
    static constexpr int ID_LIST = 10001;
    static constexpr int ID_NEW = 10002;
    static constexpr int ID_ADD = 10003;
    static constexpr int ID_UP = 10004;
    static constexpr int ID_DOWN = 10005;
    static constexpr int ID_DELETE = 10006;
    static constexpr int ID_UPDATE = 10007;
    static constexpr int ID_MENU_TEXT = 10008;
    static constexpr int ID_PROGRAM = 10010;
    static constexpr int ID_EXPORT_FILE = 10011;
    static constexpr int ID_PARAMETERS = 10013;
    static constexpr int ID_EXPORT_MODE = 10015;
    static constexpr int ID_POINTS = 10016;

    CScriptingSetupDialog() { Init(); }
    CScriptingSetupDialog(wxWindow* parent, wxWindowID id = ID_DIALOG,
                          const wxString& caption = _("Scripting") + wxT(" ") + _("Setup Dialog"),
                          const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                          long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG,
                const wxString& caption = _("Scripting") + wxT(" ") + _("Setup Dialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);

    void SetScripts(std::vector<ScriptingInfo> scripts);
    // The working copy, as Add, Update, Delete, Up and Down left it.
    const std::vector<ScriptingInfo>& GetScripts() const { return m_scripts; }

    // The export list's items, in the order of the export modes.
    static wxArrayString ExportModeNames();

    wxListBox* GetList() const { return m_list; }
    wxTextCtrl* GetMenuTextCtrl() const { return m_menu_text; }
    wxFilePickerCtrl* GetProgramPicker() const { return m_program; }
    wxTextCtrl* GetParametersCtrl() const { return m_parameters; }
    wxComboBox* GetExportModeCtrl() const { return m_export_mode; }
    wxSpinCtrl* GetPointsCtrl() const { return m_points; }
    wxFilePickerCtrl* GetExportFilePicker() const { return m_export_file; }

private:
    void Init();
    void CreateControls();
    void ShowScript(int index);
    void RefreshScriptList();
    void ReadControls(ScriptingInfo& script) const;
    void StoreSelectedScript();

    void OnScriptSelected(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnAdd(wxCommandEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUp(wxCommandEvent& event);
    void OnDown(wxCommandEvent& event);

    std::vector<ScriptingInfo> m_scripts;
    wxListBox* m_list = nullptr;
    wxTextCtrl* m_menu_text = nullptr;
    wxFilePickerCtrl* m_program = nullptr;
    wxFilePickerCtrl* m_export_file = nullptr;
    wxComboBox* m_export_mode = nullptr;
    wxTextCtrl* m_parameters = nullptr;
    wxSpinCtrl* m_points = nullptr;
};
