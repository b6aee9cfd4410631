/*
 * Keeps the record being edited, m_subject, apart from both the controls and the document. A
 * caller creates the dialog, calls LoadSubjectFromDocument, shows it, and after OK calls
 * SaveSubjectToDocument. The document is also held by pointer for the calibration, so it has to
 * stay alive while the dialog is in use.
 */
#pragma once
// The subject data dialog: edits a working copy of the document's subject,
// shows its earlier metabolic tests, and reads and writes subject files. The
// copy goes back into the document only on OK.
#include "metabolic/Subject.h"

#include <wx/datetime.h>
#include <wx/dialog.h>

#include <array>

class CVgfDocument;
class wxButton;
class wxChoice;
class wxGrid;
class wxNotebook;
class wxPanel;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;

class cSubjectDialog : public wxDialog
{
public:
    enum
    {
        ID_SUBJECT_DIALOG = 10000,
        ID_LOAD_SUBJECT = 10001,
        ID_SAVE_SUBJECT = 10002,
        ID_NOTEBOOK = 10003,
        ID_GENERAL_PAGE = 10004,
        ID_NAME_LABEL = 10005,
        ID_NAME = 10006,
        ID_AGE_LABEL = 10007,
        ID_AGE = 10008,
        ID_SEX_LABEL = 10009,
        ID_SEX = 10010,
        ID_HEIGHT_UNITS = 10011,
        ID_HEIGHT = 10012,
        ID_WEIGHT_UNITS = 10013,
        ID_WEIGHT = 10014,
        ID_MAX_HR = 10015,
        ID_BP_PAGE = 10016,
        ID_SYSTOLIC = 10017,
        ID_DIASTOLIC = 10018,
        ID_METABOLIC_PAGE = 10019,
        ID_METABOLIC_TABLE = 10020,
        ID_CALIBRATE_BP = 10021,
    };

    cSubjectDialog();
    cSubjectDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxSize(400, 300),
                   long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300),
                long style = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX | wxTAB_TRAVERSAL);
    ~cSubjectDialog() override;

    void LoadSubjectFromDocument(CVgfDocument& document);
    void SaveSubjectToDocument(CVgfDocument& document);
    void SetSubjectToDialog();
    void GetSubjectFromDialog();

    // As fresh as the last GetSubjectFromDialog; what was typed since then is not in it.
    const CSubject& GetWorkingSubject() const { return m_subject; }
    wxButton* GetCalibrateButton() const { return m_calibrate_button; }
    wxGrid* GetMetabolicTable() const { return m_metabolic_table; }

private:
    void Init();
    void CreateControls();
    void OnLoadSubject(wxCommandEvent& event);
    void OnSaveSubject(wxCommandEvent& event);
    void OnCalibrateBPSensor(wxCommandEvent& event);

    // The child windows belong to their wxWidgets parents, so these pointers are not deleted here.
    wxPanel* m_general_page = nullptr;
    wxTextCtrl* m_name_text = nullptr;
    wxSpinCtrl* m_age_spin = nullptr;
    wxStaticText* m_sex_label = nullptr;
    wxChoice* m_sex_choice = nullptr;
    wxChoice* m_height_units_choice = nullptr;
    wxSpinCtrl* m_height_spin = nullptr;
    wxChoice* m_weight_units_choice = nullptr;
    wxSpinCtrl* m_weight_spin = nullptr;
    wxSpinCtrl* m_max_hr_spin = nullptr;
    wxPanel* m_bp_page = nullptr;
    wxButton* m_calibrate_button = nullptr;
    // Index n is the pair labelled n + 1, and matches m_bp_systolic[n] and m_bp_diastolic[n] of
    // the subject.
    std::array<wxSpinCtrl*, CSubject::BP_PAIRS> m_systolic_spins{};
    std::array<wxSpinCtrl*, CSubject::BP_PAIRS> m_diastolic_spins{};
    wxGrid* m_metabolic_table = nullptr;

    // Also carries the history of earlier tests, which no control edits.
    CSubject m_subject;
    // Passed on when a subject file is read; invalid until LoadSubjectFromDocument has run.
    wxDateTime m_recording_start;
    // Borrowed, and null until LoadSubjectFromDocument. While it is null the calibration handler
    // stops after reading the controls.
    CVgfDocument* m_document = nullptr;

    wxDECLARE_DYNAMIC_CLASS(cSubjectDialog);
    wxDECLARE_EVENT_TABLE();
};
