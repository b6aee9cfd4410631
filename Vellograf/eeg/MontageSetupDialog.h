#pragma once
// The montage editor: browse the montage list, duplicate any montage into a new
// user montage, rename user montages and edit their electrode pairs in a
// two-column sheet, set the Y-axis range of any montage, and choose the channel
// that the electrode name "Ref" stands for. It works on a copy of the list;
// nothing changes until the caller takes the result after OK.
#include "eeg/EEGMontage.h"

#include <wx/arrstr.h>
#include <wx/dialog.h>

#include <vector>

class CVgfDocument;
class wxButton;
class wxChoice;
class wxComboBox;
class wxGrid;
class wxSpinCtrlDouble;
class wxStaticText;

class CMontageSetupDialog : public wxDialog
{
public:
    enum
    {
        ID_DIALOG = 10000,
        ID_MONTAGE = 10001,
        ID_RENAME = 10002,
        ID_DUPLICATE = 10003,
        ID_RANGE = 10005,
        ID_UNITS = 10006,
        ID_SHEET = 10007,
        ID_REFERENCE = 10008,
    };
    // Rows shown for a user montage with fewer traces, ready to be filled.
    static constexpr int USER_ROWS = 20;

    CMontageSetupDialog();
    // The size is multiplied by the user-interface scale factor.
    CMontageSetupDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                        const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                        long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos, const wxSize& size,
                long style);
    void CreateControls();
    // "Montage Setup Dialog", each word translated.
    static wxString DefaultTitle();

    // Fills the dialog with a copy of the list; an index outside it shows the first.
    void SetSettings(const CEEGMontageList& montages, int current, CVgfDocument* document);
    // After OK: stores the edits, sets g_eeg_reference_channel (-1 for the Cz
    // channel or no choice) and hands back the edited list and the current index.
    void GetSettings(CEEGMontageList& montages, int& current);

    // Runs the editor modally on the list and index given; on OK they take the
    // edits and the data module takes the list (binding it) and the index. True
    // on OK; on Cancel nothing changes anywhere.
    static bool EditMontages(wxWindow* parent, CVgfDocument& document, CEEGMontageList& montages, int& current);

    // The controls, for those who drive the dialog.
    wxComboBox* GetMontageBox() const { return m_montage_box; }
    wxButton* GetRenameButton() const { return m_rename; }
    wxChoice* GetReferenceChoice() const { return m_reference; }
    wxSpinCtrlDouble* GetRangeControl() const { return m_range; }
    wxGrid* GetSheet() const { return m_sheet; }
    const wxArrayString& GetElectrodeChoices() const { return m_electrodes; }
    int GetCurrentIndex() const { return m_current; }
    const CEEGMontageList& GetMontages() const { return m_montages; }

    void UpdateSheet();
    void SaveCurrentMontage();

private:
    void Init();
    void OnMontageSelected(wxCommandEvent& event);
    void OnRename(wxCommandEvent& event);
    void OnDuplicate(wxCommandEvent& event);
    bool HasCurrent() const { return m_current >= 0 && static_cast<size_t>(m_current) < m_montages.size(); }

    CEEGMontageList m_montages;
    int m_current = 0;
    CVgfDocument* m_document = nullptr;
    int m_cz_channel = -1;
    int m_reference_channel = -1;
    wxArrayString m_electrodes;
    std::vector<int> m_reference_numbers; // channel number of each reference choice item

    wxComboBox* m_montage_box = nullptr;
    wxButton* m_rename = nullptr;
    wxChoice* m_reference = nullptr;
    wxSpinCtrlDouble* m_range = nullptr;
    wxStaticText* m_units = nullptr;
    wxGrid* m_sheet = nullptr;

    wxDECLARE_DYNAMIC_CLASS(CMontageSetupDialog);
    wxDECLARE_EVENT_TABLE();
};
