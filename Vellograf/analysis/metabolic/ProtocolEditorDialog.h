#pragma once
// Edits the data module's list of exercise-test protocols on a copy: one
// protocol at a time, its stages in a table. Built-in protocols are read-only;
// Duplicate makes an editable copy, which can be renamed and deleted. The list
// goes back to the data module only through GetSettings.
#include "metabolic/Protocol.h"

#include <wx/dialog.h>

#include <vector>

class CVgfDocument;
class kymGrid;
class wxButton;
class wxChoice;
class wxComboBox;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxStaticText;
class wxTextCtrl;

class CMetabolicProtocolEditorDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CMetabolicProtocolEditorDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_PROTOCOL_COMBO = 10001,
        ID_DUPLICATE = 10002,
        ID_DELETE = 10003,
        ID_RENAME = 10004,
        ID_BASELINE = 10005,
        ID_STAGE_TABLE = 10006,
        ID_EQUIPMENT = 10007,
        ID_RECOVERY = 10008,
        ID_RECOVERY_LABEL = 10009,
        ID_SPEED_UNITS = 10010,
        ID_SPEED_UNITS_LABEL = 10011,
        ID_MESSAGE = 10012
    };
    static constexpr int STAGE_ROWS = 100;

    CMetabolicProtocolEditorDialog() = default;
    CMetabolicProtocolEditorDialog(wxWindow* parent, wxWindowID id, const wxString& caption,
                                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                                   long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

    void SetSettings(CVgfDocument* doc, int* index);
    void GetSettings(CVgfDocument* doc, int* index);

    void ShowCurrentProtocol();
    void SaveCurrentProtocol();
    void SetEquipmentColumns(int equipment);

    void OnProtocolSelected(wxCommandEvent& event);
    void OnDuplicate(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnRename(wxCommandEvent& event);
    void OnEquipmentSelected(wxCommandEvent& event);

    const std::vector<CMetabolicProtocol>& GetProtocols() const { return m_protocols; }
    int GetCurrentIndex() const { return m_cur_protocol_index; }
    kymGrid* GetStageTable() const { return m_stage_table; }
    wxComboBox* GetProtocolCombo() const { return m_protocol_combo; }
    wxChoice* GetEquipmentChoice() const { return m_equipment_choice; }
    wxTextCtrl* GetMessageField() const { return m_message_textctrl; }
    wxButton* GetDeleteButton() const { return m_delete_button; }
    wxStaticText* GetRecoveryLabel() const { return m_recovery_label; }

protected:
    // The questions the buttons ask, apart so that a test can answer them.
    // True with the entered text on OK.
    virtual bool AskProtocolName(const wxString& caption, const wxString& initial, wxString& name);
    // wxYES, wxNO or wxCANCEL.
    virtual int AskDelete(const wxString& question);

private:
    void CreateControls();
    // Widens the dialog to what its rows need now, never narrows it.
    void GrowToFit();
    bool IndexValid(int index) const { return index >= 0 && static_cast<size_t>(index) < m_protocols.size(); }

    std::vector<CMetabolicProtocol> m_protocols;
    int m_cur_protocol_index = 0;
    wxComboBox* m_protocol_combo = nullptr;
    wxTextCtrl* m_message_textctrl = nullptr;
    wxButton* m_delete_button = nullptr;
    wxButton* m_rename_button = nullptr;
    wxChoice* m_equipment_choice = nullptr;
    wxChoice* m_speed_units_choice = nullptr;
    wxStaticText* m_speed_units_label = nullptr;
    wxSpinCtrl* m_baseline_spin = nullptr;
    wxStaticText* m_recovery_label = nullptr;
    wxSpinCtrlDouble* m_recovery_spin = nullptr;
    kymGrid* m_stage_table = nullptr;
};
