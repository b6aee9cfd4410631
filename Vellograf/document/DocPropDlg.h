#pragma once
// The document properties: the experiment's general information (editable),
// the acquisition settings in force, the settings of each recorded block and
// the audit trail, chosen in a tree; "Export" writes all of it to a text file.
// OK leaves the edited information for the caller to take (GetSettingInfo).
#include "foundation/AuditTrailEntry.h"
#include "foundation/SettingInfo.h"

#include <wx/dialog.h>
#include <wx/treectrl.h>

#include <functional>
#include <vector>

class CDocSettingPanel;
class CVgfDocument;
class wxGrid;
class wxTextCtrl;

class CDocPropDlg : public wxDialog
{
public:
    static constexpr int ID_DIALOG = 17170;
    static constexpr int ID_TREE = 17171;
    static constexpr int ID_GENERAL_PANEL = 17172;
    static constexpr int ID_SHEET = 17173;
    static constexpr int ID_SETTINGS_TEXT = 17174;
    static constexpr int ID_EXPORT = 17181;
    static constexpr long DEFAULT_STYLE = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER;

    CDocPropDlg();
    // The size is multiplied by the user-interface scale factor. The document
    // is the application's when none is given.
    CDocPropDlg(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Document Properties"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 500),
                long style = DEFAULT_STYLE, CVgfDocument* document = nullptr);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Document Properties"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(600, 500),
                long style = DEFAULT_STYLE, CVgfDocument* document = nullptr);
    void CreateControls();

    CSettingInfo GetSettingInfo() const;
    void FillTree();
    void ShowSettings(int index);
    void ShowGeneral();
    void ShowAuditTrail();
    // Writes the export text to path (replacing a file there): false when it cannot be written.
    bool WriteExport(const wxString& path);

    // Chooses the export file; the default shows the save dialog. Tests answer it.
    std::function<wxString(wxWindow* parent)> m_choose_export_path;

    wxTreeCtrl* m_tree = nullptr;
    CDocSettingPanel* m_general_panel = nullptr;
    wxTextCtrl* m_settings_text = nullptr;
    CVgfDocument* m_document = nullptr;
    wxTreeItemId m_general_item;
    wxTreeItemId m_acquisition_item;
    wxTreeItemId m_audit_item;
    std::vector<wxTreeItemId> m_block_items;
    wxGrid* m_sheet = nullptr;
    const CAuditTrailTable* m_audit_entries = nullptr;

private:
    void OnTreeSelChanged(wxTreeEvent& event);
    void OnExport(wxCommandEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CDocPropDlg);
    wxDECLARE_EVENT_TABLE();
};
