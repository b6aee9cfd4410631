#pragma once
// The macro page: the document's macros, each a name and its steps, edited on
// a copy that goes back to the document only with OK. A step is chosen by its
// kind and given its parameter lists as the step table of its kind reads them;
// a macro can also be imported from and exported to a macro file (".kymseq").
// Kinds with a step panel are edited through it; the others through raw fields.
#include "macros/MacroVector.h"

#include <wx/dialog.h>

#include <array>
#include <vector>

class wxButton;
class wxCheckBox;
class wxChoice;
class wxHtmlWindow;
class wxListBox;
class wxPanel;
class wxSizer;
class wxTextCtrl;

class CMacroEditDialog : public wxDialog
{
public:
    static constexpr int ID_DIALOG = 13875;
    CMacroEditDialog(wxWindow* parent, std::vector<CMacroVector> macros);

    const std::vector<CMacroVector>& GetMacros() const { return m_macros; }

    // A macro file: one macro block, UTF-8, CR LF. Import gives false (and no
    // macro) for a file without a readable block; export writes atomically.
    static bool ImportMacroFile(const wxString& path, CMacroVector& macro);
    static bool ExportMacroFile(const wxString& path, const CMacroVector& macro);

    // The commands of the page's buttons, also for tests.
    void AddMacro(const wxString& name);
    void DeleteMacro();
    void SelectMacro(int index);
    // The step of the editor fields, appended after the selected step.
    void AddStepFromFields();
    void ReplaceStepFromFields();
    void DeleteStep();
    void MoveStep(int by);
    void SelectStep(int index);
    // Fields of the step editor: the step panel of the step's kind, or the raw
    // fields for a kind without one.
    void SetStepFields(const CMacroObject& step);
    CMacroObject GetStepFromFields() const;
    // The names of the document's views, for the General panel's Set View.
    void SetViewNames(const wxArrayString& names);
    // The step panel of a kind, null for a kind without one.
    wxPanel* GetStepPanel(int kind) const;

    wxListBox* GetMacroList() const { return m_macro_list; }
    wxListBox* GetStepList() const { return m_step_list; }
    wxTextCtrl* GetNameText() const { return m_name; }
    wxChoice* GetKindChoice() const { return m_kind; }
    wxTextCtrl* GetIntegersText() const { return m_ints; }
    wxTextCtrl* GetTextsText() const { return m_texts; }
    // The help page shown: that of the step kind in the editor, the page's own
    // help while no step is loaded.
    const wxString& GetHelpPage() const { return m_help_page; }

private:
    void CreateControls();
    void RefreshMacroList();
    void RefreshStepList();
    void ShowHelp(int kind);
    CMacroVector* CurrentMacro();
    void OnImport();
    void OnExport();
    void OnKindChosen();
    void ReadRawFields(CMacroObject& step) const;
    // Shows the panel of the kind (or the raw fields) and lays the page out.
    void ShowStepEditor(int kind);
    template <class Action>
    bool WithStepPanel(int kind, Action action) const;

    std::vector<CMacroVector> m_macros;
    int m_current = -1;
    int m_step = -1;
    wxListBox* m_macro_list = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxListBox* m_step_list = nullptr;
    wxChoice* m_kind = nullptr;
    wxTextCtrl* m_ints = nullptr;
    wxTextCtrl* m_reals = nullptr;
    wxTextCtrl* m_texts = nullptr;
    wxCheckBox* m_add_mark = nullptr;
    wxTextCtrl* m_mark_text = nullptr;
    std::vector<wxWindow*> m_raw_fields;
    std::array<wxPanel*, MACRO_KIND_COUNT> m_step_panels{};
    wxHtmlWindow* m_help = nullptr;
    wxString m_help_page;
};
