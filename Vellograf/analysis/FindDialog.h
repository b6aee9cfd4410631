#pragma once
// The find settings dialog behind Find and Auto Find: how the two cursors move
// to the next region (by time steps, to a mark, or by a rule per cursor), the
// marks added at the found positions and, for Auto Find, how often the search
// repeats. It edits a copy of the document's find settings; the copy goes back
// only when the caller stores it after "Find".
#include "analysis/FindCalculation.h"

#include <wx/dialog.h>

#include <functional>

class CVgfDocument;
class wxCheckBox;
class wxChoice;
class wxComboBox;
class wxPanel;
class wxRadioButton;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxStaticBoxSizer;
class wxTextCtrl;

class CFindDialog : public wxDialog
{
public:
    enum EMode
    {
        MODE_TIME = 0,
        MODE_MARK = 1,
        MODE_ADVANCED = 2
    };
    static constexpr int ID_MODE = 10035;
    static constexpr int ID_TIME_SELECT = 10037;
    static constexpr int ID_TIME_SELECT_UNIT = 10038;
    static constexpr int ID_TIME_EVERY = 10039;
    static constexpr int ID_TIME_EVERY_UNIT = 10040;
    static constexpr int ID_MARK_TEXT = 10042;
    static constexpr int ID_MARK_BEFORE = 10044;
    static constexpr int ID_MARK_AFTER = 10045;
    static constexpr int ID_CURSOR1_RULE = 10001;
    static constexpr int ID_CURSOR1_OFFSET = 10002;
    static constexpr int ID_CURSOR1_CHANNEL = 10004;
    static constexpr int ID_CURSOR1_MARK = 10006;
    static constexpr int ID_CURSOR1_HIGH = 10008;
    static constexpr int ID_CURSOR1_LOW = 10010;
    static constexpr int ID_ADD_MARK1 = 10031;
    static constexpr int ID_ADD_MARK1_TEXT = 10032;
    static constexpr int ID_CURSOR2_RULE = 10012;
    static constexpr int ID_CURSOR2_OFFSET = 10013;
    static constexpr int ID_CURSOR2_CHANNEL = 10015;
    static constexpr int ID_CURSOR2_MARK = 10017;
    static constexpr int ID_CURSOR2_HIGH = 10019;
    static constexpr int ID_CURSOR2_LOW = 10021;
    static constexpr int ID_ADD_MARK2 = 10033;
    static constexpr int ID_ADD_MARK2_TEXT = 10034;
    static constexpr int ID_REPEAT_PANEL = 10046;
    static constexpr int ID_REPEAT_MODE = 10026;
    static constexpr int ID_REPEAT_COUNT = 10027;
    static constexpr int ID_EXPORT_JOURNAL = 10047;
    static constexpr int ID_EXPORT_FILE = 10048;
    static constexpr int ID_EXPORT_PATH = 10049;
    static constexpr int ID_EXPORT_BROWSE = 10050;

    CFindDialog();
    CFindDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);

    void ReadSettingsFromDocument(CVgfDocument* document);
    void SaveSettingsToDocument(CVgfDocument* document);
    // Controls from the copy, and the copy from the controls.
    void SetSettings();
    void GetSettings();
    const CFindCalculation& GetFindCalculation() const { return m_find_calculation; }

    // The find settings file of "Save" and "Load": saved under the name with
    // the extension "kymfind"; a file of another extension is not loaded, and
    // a file that does not read leaves the settings as they were. Failures are
    // shown; true when done.
    bool SaveSettingsFile(const wxString& path);
    bool LoadSettingsFile(const wxString& path);

    // Shows the panels of a find mode, as choosing it does.
    void SelectFindMode(int mode);

    // Set by the caller before ReadSettingsFromDocument: 0 for Find, 1 for Auto Find.
    int m_show_repeat = 0;
    bool m_export_to_file = false;
    wxString m_export_path;
    // Chooses Auto Find's export file (title, file offered; empty when
    // cancelled). Unset: the toolkit's file dialog, which stands in for the
    // user only when shown.
    std::function<wxString(const wxString&, const wxString&)> m_choose_export_file;

private:
    void CreateControls();
    // Turns the simple panels of the current mode into the cursor rules
    // (reading), or the rules into the panels (Advanced).
    void ConvertFindMode(bool reading);
    // The Time and Mark panels from the cursors' offsets.
    void ShowRulesOnPanels();
    void ShowFindModePanels();
    void UpdateCursorControls(int cursor);
    // The cursor's threshold boxes take the chosen channel's shown range.
    void SetupCursorChannel(int cursor);
    void OnChannelSelected(wxCommandEvent& event);
    void Relayout();
    void OnFindModeSelected(wxCommandEvent& event);
    void OnRuleSelected(wxCommandEvent& event);
    void OnAddMarkChecked(wxCommandEvent& event);
    void OnRepeatUntilSelected(wxCommandEvent& event);
    // Auto Find's target: the journal, or a file chosen with Browse.
    void OnExportTarget(wxCommandEvent& event);
    void OnExportBrowse(wxCommandEvent& event);
    void ShowExportTarget();
    void OnSave(wxCommandEvent& event);
    void OnLoad(wxCommandEvent& event);

    struct CursorControls
    {
        wxComboBox* rule = nullptr;
        wxSpinCtrlDouble* offset = nullptr;
        wxWindow* channel_label = nullptr;
        wxComboBox* channel = nullptr;
        wxWindow* mark_label = nullptr;
        wxTextCtrl* mark = nullptr;
        wxWindow* high_label = nullptr;
        wxSpinCtrlDouble* high = nullptr;
        wxWindow* low_label = nullptr;
        wxSpinCtrlDouble* low = nullptr;
        wxCheckBox* add_mark = nullptr;
        wxTextCtrl* add_mark_text = nullptr;
    };
    CursorControls BuildCursorPanel(wxPanel* panel, int first_id, const wxString& position_label,
                                    const wxString& first_rule, int add_mark_id, const wxString& add_mark_label);

    CFindCalculation m_find_calculation;
    CVgfDocument* m_doc = nullptr;

    wxChoice* m_mode = nullptr;
    wxPanel* m_time_panel = nullptr;
    wxSpinCtrlDouble* m_time_select = nullptr;
    wxChoice* m_time_select_unit = nullptr;
    wxSpinCtrlDouble* m_time_every = nullptr;
    wxChoice* m_time_every_unit = nullptr;
    wxPanel* m_mark_panel = nullptr;
    wxTextCtrl* m_mark_text = nullptr;
    wxSpinCtrlDouble* m_mark_before = nullptr;
    wxSpinCtrlDouble* m_mark_after = nullptr;
    wxStaticBoxSizer* m_cursor1_box = nullptr;
    wxStaticBoxSizer* m_cursor2_box = nullptr;
    CursorControls m_cursor1;
    CursorControls m_cursor2;
    wxPanel* m_repeat_panel = nullptr;
    wxComboBox* m_repeat_mode = nullptr;
    wxSpinCtrl* m_repeat_count = nullptr;
    wxRadioButton* m_export_journal = nullptr;
    wxRadioButton* m_export_file = nullptr;
    wxTextCtrl* m_export_path_text = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CFindDialog);
};
