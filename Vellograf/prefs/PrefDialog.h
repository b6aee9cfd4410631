#pragma once
// The "Preferences Dialog": one notebook whose pages edit copies of the document's
// acquisition settings and of the display settings. The caller picks the pages
// with a mask, fills the dialog, shows it modally and, only after OK, has it write
// everything back in a fixed order that ends by applying the acquisition settings.
#include "acquisition/AcquisitionSettings.h"
#include "channels/DisplaySettings.h"

#include <wx/dialog.h>

class CChPrefPanel;
class CDsplPrefPanel;
class CEventPref;
class CHardwareSetupPanel;
class CMacroSetupDialog;
class CStimPrefPanel;
class CViewEditPanel;
class CVgfDocument;
class wxNotebook;
class wxBookCtrlEvent;

class CPrefDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CPrefDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_PREF_DIALOG = 13875,
        ID_NOTEBOOK = 16570,
        ID_IMPORT = 16602,
        ID_EXPORT = 16603
    };
    // Page bits of the mask (2 is not used).
    enum EPage
    {
        PAGE_CHANNEL = 1,
        PAGE_STIMULATOR = 4,
        PAGE_OPTIONS = 8,
        PAGE_MACRO = 16,
        PAGE_EVENTS = 32,
        PAGE_HARDWARE = 64,
        PAGE_VIEWS = 128,
    };
    // Every page: a mask may ask for any of them.
    static constexpr int AVAILABLE_PAGES =
        PAGE_CHANNEL | PAGE_STIMULATOR | PAGE_VIEWS | PAGE_MACRO | PAGE_OPTIONS | PAGE_EVENTS | PAGE_HARDWARE;

    CPrefDialog();
    CPrefDialog(wxWindow* parent, int page_mask, const CAcquisitionSettings& settings,
                wxWindowID id = ID_PREF_DIALOG, const wxString& title = wxT("Preferences Dialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(900, 700),
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos, const wxSize& size,
                long style);

    // Fills the pages from the document (before the dialog is shown).
    void ReadSettingsFromDocument(CVgfDocument& doc);
    // Writes the pages back into the document; only after OK.
    void SaveSettingsToDocument(CVgfDocument& doc);

    // The dialog with only the "Stimulator" page (the stimulator panel's "Edit..."):
    // filled from the document, shown, and on OK written back. False when there is
    // no output to edit or the user cancels.
    static bool EditStimulators(wxWindow* parent, CVgfDocument& doc);

    // OK's check: a speed on the Channel page that the recorder cannot record
    // with the inputs chosen is refused, its reason shown; the dialog stays open.
    bool Validate() override;
    // Shows the page of the mask bit when the dialog has it.
    void SelectPage(int page);
    int GetPageMask() const { return m_page_mask; }
    bool HasPage(int page) const { return (m_page_mask & page) != 0; }
    wxNotebook* GetNotebook() const { return m_notebook; }
    CDsplPrefPanel* GetDsplPrefPanel() const { return m_dspl_pref_panel; }
    CChPrefPanel* GetChPrefPanel() const { return m_ch_pref_panel; }
    CViewEditPanel* GetViewEditPanel() const { return m_view_edit_panel; }
    CEventPref* GetEventPref() const { return m_event_pref; }
    CMacroSetupDialog* GetMacroPage() const { return m_macro_page; }
    CStimPrefPanel* GetStimPrefPanel() const { return m_stim_pref_panel; }
    // Whether SaveSettingsToDocument replaced the document's views.
    bool ViewsStored() const { return m_views_stored; }
    const CAcquisitionSettings& GetAcquisitionSettings() const { return m_acquisition_settings; }
    const CDisplaySettings& GetDisplaySettings() const { return m_display_settings; }

protected:
    // The preferences file to write (save) or read; empty when the user cancels.
    virtual wxString ChoosePreferencesFile(bool save);

private:
    void Init();
    void CreateControls();
    void OnPageChanged(wxBookCtrlEvent& event);
    void OnImportPreferences(wxCommandEvent& event);
    void OnExportPreferences(wxCommandEvent& event);

    int m_page_mask = 0;
    CDsplPrefPanel* m_dspl_pref_panel = nullptr;
    CChPrefPanel* m_ch_pref_panel = nullptr;
    CHardwareSetupPanel* m_hardware_setup_panel = nullptr;
    CViewEditPanel* m_view_edit_panel = nullptr;
    CEventPref* m_event_pref = nullptr;
    CMacroSetupDialog* m_macro_page = nullptr;
    CStimPrefPanel* m_stim_pref_panel = nullptr;
    bool m_views_stored = false;
    // The connected recorders, as a refusal of the Channel page names them.
    wxString m_recorder_name;
    CAcquisitionSettings m_acquisition_settings;
    CDisplaySettings m_display_settings;
    wxNotebook* m_notebook = nullptr;
};
