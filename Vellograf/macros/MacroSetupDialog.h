#pragma once
// The "Macro" page of the preferences: the document's macros, each a name and
// an ordered list of steps, edited on a copy that goes back to the document
// only when the dialog is closed with OK. One macro is shown at a time; a step
// is edited in the panel of its kind, chosen from the operations list for a new
// step. The page also keeps macro files (import, export) and the resource files
// of the document's macro folder (spreadsheets, stimulator settings, media).
#include "data/Event.h"
#include "macros/MacroStepEditors.h"
#include "macros/MacroVector.h"

#include <wx/arrstr.h>
#include <wx/panel.h>

#include <array>
#include <memory>
#include <vector>

class CMacroStepList;
class CVgfDocument;
class wxButton;
class wxCheckBox;
class wxComboBox;
class wxHtmlWindow;
class wxListBox;
class wxListEvent;
class wxSizer;
class wxSplitterWindow;
class wxStaticText;
class wxTextCtrl;

class CMacroSetupDialog : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CMacroSetupDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_MACRO_SETUP = 16574,
        ID_MACRO_CHOICE = 10001,
        ID_RENAME = 10002,
        ID_NEW = 10003,
        ID_DELETE = 10004,
        ID_MANAGE_MEDIA = 10006,
        ID_IMPORT_SHEET = 10007,
        ID_DELETE_SHEET = 10008,
        ID_IMPORT_STIMULATOR = 10009,
        ID_DELETE_STIMULATOR = 10010,
        ID_MACRO_NAME = 10011,
        ID_STEP_LIST = 10012,
        ID_ADD = 10015,
        ID_UPDATE = 10016,
        ID_REMOVE = 10017,
        ID_UP = 10018,
        ID_DOWN = 10019,
        ID_ADD_MARK = 10020,
        ID_MARK_TEXT = 10021,
        ID_HELP = 10022,
        ID_STEPS_PANE = 10023,
        ID_EDITOR_PANE = 10024,
        ID_OPERATIONS = 10025,
        ID_SPLITTER = 10026,
        ID_IMPORT = 10027,
        ID_EXPORT = 10028,
        ID_NO_ACTION = 10029
    };

    CMacroSetupDialog();
    CMacroSetupDialog(wxWindow* parent, wxWindowID id = ID_MACRO_SETUP, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    ~CMacroSetupDialog() override;
    bool Create(wxWindow* parent, wxWindowID id = ID_MACRO_SETUP, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);
    void Init();
    void CreateControls();

    // Copies the document's macros, view names and file lists in.
    void ReadSettingsFromDocument(CVgfDocument& doc);
    // Stores the step being edited and hands the copy to the document; the
    // events that run a macro follow it by its name.
    void SaveSettingsToDocument(CVgfDocument& doc);
    // Brings events that run a macro in line with the page's list (by name,
    // names taken from the list as it was read for events without one).
    void LinkEvents(std::vector<CEvent>& events) const;

    // The page's list without a document (what ReadSettingsFromDocument does
    // with the document's list).
    void SetMacros(std::vector<CMacroVector> macros);
    const std::vector<CMacroVector>& GetMacros() const { return m_macros; }
    wxArrayString GetMacroNames() const;
    void SetViewNames(const wxArrayString& names);

    bool CheckMacroList();
    void ShowStepPanel(int kind);
    void SetStepSettings(const CMacroObject& step);
    void GetStepSettings(CMacroObject& step);
    void ShowMacro(int step);
    void ShowSelectedStep();
    void UpdateSelectedStep();
    void FillStepList();
    void FillMacroComboBox();

    int GetCurrentMacroIndex() const { return m_current_macro; }
    int GetSelectedStepIndex() const { return m_selected_step; }
    int GetShownKind() const { return m_shown_kind; }
    const CMacroObject& GetWorkingStep() const { return m_working_step; }
    // The panel of the kind (0 to 15, made if it was not yet), null for any other.
    wxWindow* GetStepPanel(int kind) const;
    wxComboBox* GetMacroChoice() const { return m_macro_choice; }
    CMacroStepList* GetStepList() const { return m_step_list; }
    wxListBox* GetOperationsList() const { return m_operations; }
    wxCheckBox* GetMarkCheckBox() const { return m_add_mark; }
    wxTextCtrl* GetMarkText() const { return m_mark_text; }
    wxStaticText* GetMacroNameLabel() const { return m_macro_name; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    // The page's own button of the id, null for another id.
    wxButton* GetButton(int id) const;
    // The HTML page the help view shows.
    const wxString& GetHelpPage() const { return m_help_page; }

private:
    CMacroVector* CurrentMacro();
    CMacroStepEditor* Editor(int kind) const;
    void ShowHelp(const wxString& page);
    void EnableStepButtons(bool update_remove, bool add);
    void EnableDeleteButtons();
    bool AskNewMacro();
    // Copies the chosen files into the macro file folder; the closing message
    // after at least one copy (empty for none).
    void ImportResources(const wxString& message, const wxString& wildcard, const wxString& closing);
    void DeleteResources(const wxString& message, const wxArrayString& (*list)());
    void RefreshFileLists();

    void OnMacroSelected(wxCommandEvent& event);
    void OnRenameClick(wxCommandEvent& event);
    void OnNewClick(wxCommandEvent& event);
    void OnDeleteClick(wxCommandEvent& event);
    void OnManageMediaClick(wxCommandEvent& event);
    void OnImportSheetClick(wxCommandEvent& event);
    void OnDeleteSheetClick(wxCommandEvent& event);
    void OnImportStimulatorClick(wxCommandEvent& event);
    void OnDeleteStimulatorClick(wxCommandEvent& event);
    void OnStepSelected(wxListEvent& event);
    void OnAddClick(wxCommandEvent& event);
    void OnUpdateClick(wxCommandEvent& event);
    void OnRemoveClick(wxCommandEvent& event);
    void OnUpClick(wxCommandEvent& event);
    void OnDownClick(wxCommandEvent& event);
    void OnOperationSelected(wxCommandEvent& event);
    void OnImportClick(wxCommandEvent& event);
    void OnExportClick(wxCommandEvent& event);
    void OnNoAction(wxCommandEvent& event);

    std::vector<CMacroVector> m_macros;
    // The document's list as read, for events that name a macro only by position.
    std::vector<CMacroVector> m_read_macros;
    int m_current_macro;
    int m_selected_step;
    int m_shown_kind;
    CMacroObject m_working_step;
    wxArrayString m_view_names;
    CVgfDocument* m_doc;
    // Set while the page itself selects a line of the step list.
    bool m_selecting;

    // The editor of each kind, made the first time it is needed.
    mutable std::array<std::unique_ptr<CMacroStepEditor>, MACRO_KIND_COUNT> m_editors;
    wxComboBox* m_macro_choice;
    wxButton* m_new_button;
    wxButton* m_rename_button;
    wxButton* m_delete_button;
    wxButton* m_import_button;
    wxButton* m_export_button;
    wxButton* m_manage_media_button;
    wxButton* m_import_sheet_button;
    wxButton* m_delete_sheet_button;
    wxButton* m_import_stimulator_button;
    wxButton* m_delete_stimulator_button;
    wxSplitterWindow* m_splitter;
    wxPanel* m_editor_pane;
    wxPanel* m_steps_pane;
    wxListBox* m_operations;
    wxSizer* m_step_area;
    wxCheckBox* m_add_mark;
    wxTextCtrl* m_mark_text;
    wxButton* m_update_button;
    wxButton* m_remove_button;
    wxButton* m_add_button;
    wxHtmlWindow* m_help;
    wxString m_help_page;
    wxStaticText* m_macro_name;
    wxButton* m_up_button;
    wxButton* m_down_button;
    CMacroStepList* m_step_list;
};
