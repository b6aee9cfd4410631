#include "prefs/PrefDialog.h"
#include "shared/DialogParent.h"

#include "acquisition/AcquisitionModule.h"
#include "charts/KymBaseChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "macros/MacroSetupDialog.h"
#include "macros/MacroVector.h"
#include "prefs/ChPrefPanel.h"
#include "prefs/DsplPrefPanel.h"
#include "prefs/EventPref.h"
#include "prefs/HardwareSetupPanel.h"
#include "prefs/StimPrefPanel.h"
#include "prefs/ViewEditPanel.h"
#include "shared/DialogScale.h"

#include <wx/filedlg.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>

wxIMPLEMENT_DYNAMIC_CLASS(CPrefDialog, wxDialog);

wxBEGIN_EVENT_TABLE(CPrefDialog, wxDialog)
    EVT_NOTEBOOK_PAGE_CHANGED(CPrefDialog::ID_NOTEBOOK, CPrefDialog::OnPageChanged)
    EVT_BUTTON(CPrefDialog::ID_IMPORT, CPrefDialog::OnImportPreferences)
    EVT_BUTTON(CPrefDialog::ID_EXPORT, CPrefDialog::OnExportPreferences)
wxEND_EVENT_TABLE()

namespace
{
constexpr int ID_CH_PREF_PAGE = 16571;
constexpr int ID_DSPL_PREF_PAGE = 16572;
constexpr int ID_HARDWARE_PAGE = 16576;
constexpr int MACRO_PAGE_WIDTH = 1140;

// The pages in the order the notebook shows them. A page without a maker is
// one this program does not have yet; its bit is dropped from the mask.
struct SPage
{
    int bit;
    const char* title;
    const char* log_tag;
};
constexpr SPage PAGE_ORDER[] = {
    {CPrefDialog::PAGE_CHANNEL, wxTRANSLATE("Channel"), "Ch_pref"},
    {CPrefDialog::PAGE_STIMULATOR, wxTRANSLATE("Stimulator"), "stim_pref"},
    {CPrefDialog::PAGE_VIEWS, wxTRANSLATE("Views"), "view_pref"},
    {CPrefDialog::PAGE_MACRO, wxTRANSLATE("Macro"), "macro_pref"},
    {CPrefDialog::PAGE_OPTIONS, wxTRANSLATE("Options"), "user_pref"},
    {CPrefDialog::PAGE_EVENTS, wxTRANSLATE("Events"), "event_pref"},
    {CPrefDialog::PAGE_HARDWARE, wxTRANSLATE("Hardware"), "hardware_pref"},
};

wxString PreferencesFilter()
{
    return _("Kymra Preferences") + wxT(" (*.kympref)|*.kympref");
}

void LogSection(const wxString& method, const char* section)
{
    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(wxT("CPrefDialog::") + method + wxT(" : ") + section + wxT(" exited\n"));
}

void ShowPlain(const wxString& text, const wxString& caption, long icon = 0)
{
    wxMessageBox(text, caption, wxOK | wxCENTRE | icon, DialogParent());
}
}   // namespace

CPrefDialog::CPrefDialog()
{
    Init();
}

CPrefDialog::CPrefDialog(wxWindow* parent, int page_mask, const CAcquisitionSettings& settings, wxWindowID id,
                         const wxString& title, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    m_page_mask = page_mask;
    m_acquisition_settings = settings;
    Create(parent, id, title, pos, ScaledDialogSize(size), style);
}

void CPrefDialog::Init()
{
    m_dspl_pref_panel = nullptr;
    m_ch_pref_panel = nullptr;
    m_hardware_setup_panel = nullptr;
    m_view_edit_panel = nullptr;
    m_event_pref = nullptr;
    m_macro_page = nullptr;
    m_stim_pref_panel = nullptr;
    m_notebook = nullptr;
    m_views_stored = false;
}

bool CPrefDialog::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
{
    Init();
    SetExtraStyle(GetExtraStyle() | wxWS_EX_BLOCK_EVENTS);
    if (!wxDialog::Create(parent, id, title, pos, size, style, wxT("dialog")))
        return false;
    CreateControls();
    // The macro page's widest step panel (Text) beside the operations list and
    // the step list needs more than the dialog's usual width.
    if (m_macro_page && GetSize().GetWidth() < ScaledPixels(MACRO_PAGE_WIDTH))
        SetSize(wxSize(ScaledPixels(MACRO_PAGE_WIDTH), GetSize().GetHeight()));
    Centre(wxBOTH);
    return true;
}

void CPrefDialog::CreateControls()
{
    wxString log = wxT("CPrefDialog::CreateControls entered\t");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);

    if (m_acquisition_settings.m_num_outputs < 1)
        m_page_mask &= ~PAGE_STIMULATOR;
    m_page_mask &= AVAILABLE_PAGES;

    m_notebook = new wxNotebook(this, ID_NOTEBOOK, wxDefaultPosition, wxDefaultSize, wxNB_TOP);
    for (const SPage& page : PAGE_ORDER)
    {
        wxWindow* window = nullptr;
        if (HasPage(page.bit))
        {
            switch (page.bit)
            {
            case PAGE_CHANNEL:
                window = m_ch_pref_panel = new CChPrefPanel(m_notebook, ID_CH_PREF_PAGE, wxDefaultPosition,
                                                            wxDefaultSize, wxTAB_TRAVERSAL);
                break;
            case PAGE_VIEWS:
                window = m_view_edit_panel = new CViewEditPanel(m_notebook, CViewEditPanel::ID_VIEW_EDIT_PANEL,
                                                                wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
                break;
            case PAGE_OPTIONS:
                window = m_dspl_pref_panel = new CDsplPrefPanel(m_notebook, ID_DSPL_PREF_PAGE, wxDefaultPosition,
                                                                wxDefaultSize, wxTAB_TRAVERSAL);
                break;
            case PAGE_HARDWARE:
                window = m_hardware_setup_panel = new CHardwareSetupPanel(
                    m_notebook, ID_HARDWARE_PAGE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
                break;
            case PAGE_EVENTS:
                window = m_event_pref = new CEventPref(m_notebook, CEventPref::ID_EVENT_PREF, wxDefaultPosition,
                                                       wxDefaultSize, wxTAB_TRAVERSAL);
                break;
            case PAGE_MACRO:
                window = m_macro_page = new CMacroSetupDialog(m_notebook, CMacroSetupDialog::ID_MACRO_SETUP,
                                                              wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
                break;
            case PAGE_STIMULATOR:
                window = m_stim_pref_panel = new CStimPrefPanel(m_notebook, CStimPrefPanel::ID_STIM_PREF_PANEL,
                                                                wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
                break;
            default: break;
            }
        }
        if (window)
            m_notebook->AddPage(window, wxGetTranslation(page.title), false);
        log << page.log_tag << wxT("\t");
    }
    sizer->Add(m_notebook, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxStdDialogButtonSizer();
    buttons->AddButton(new wxButton(this, wxID_OK, _("&OK")));
    buttons->AddButton(new wxButton(this, wxID_CANCEL, _("&Cancel")));
    buttons->Realize();
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

    if (IsDiagnosticLogOn())
        WriteDiagnosticLog(log + wxT("exit\n"));
}

void CPrefDialog::ReadSettingsFromDocument(CVgfDocument& doc)
{
    WriteDiagnosticLog(wxT("CPrefDialog::ReadSettingsFromDocument entered\n"));
    const wxString method = wxT("ReadSettingsFromDocument");
    const double display_width = doc.GetDisplayTime();
    m_display_settings = doc.GetDataModule().GetDisplaySettings();
    wxString ids, firmware;
    if (doc.GetDataModule().GetAcquisitionModule().GetDeviceNames(m_recorder_name, ids, firmware) != 0)
        m_recorder_name.clear();
    m_recorder_name.Trim();

    if (HasPage(PAGE_CHANNEL))
        m_ch_pref_panel->ReadSettingsFromDocument(m_acquisition_settings, static_cast<float>(display_width),
                                                  m_display_settings);
    LogSection(method, "CHANNEL_PREFERENCES");
    if (HasPage(PAGE_OPTIONS))
        m_dspl_pref_panel->SetSettings(m_display_settings);
    LogSection(method, "USER_PREFERENCES");
    if (HasPage(PAGE_MACRO))
        m_macro_page->ReadSettingsFromDocument(doc);
    LogSection(method, "MACRO_PREFERENCES");
    if (HasPage(PAGE_STIMULATOR))
    {
        // Bit 30 of the hardware set-up word offers gain and offset in the analog modes.
        int setup = 0;
        doc.GetDataModule().GetHardwareSetup(setup);
        m_stim_pref_panel->ReadSettingsFromDocument(m_acquisition_settings,
                                                    (static_cast<uint32_t>(setup) & (1u << 30)) != 0);
        m_stim_pref_panel->UpdateControls();
    }
    LogSection(method, "STIMULATOR_PREFERENCES");
    if (HasPage(PAGE_VIEWS))
        m_view_edit_panel->SetSettings(m_acquisition_settings, doc.GetViews(), doc.GetCurrentViewIndex());
    LogSection(method, "VIEW_PREFERENCES");
    LogSection(method, "OUTPUT_SEQ_PREFERENCES");
    if (HasPage(PAGE_EVENTS))
    {
        // The "Run macro" actions offer the macros as they are when the page shows
        // an event: the macro page's list while it is open beside, else the
        // document's.
        std::vector<wxString> macros;
        for (const CMacroVector& macro : ReadMacroList(doc.GetDataModule().GetMacros()))
            macros.push_back(macro.m_name);
        CMacroSetupDialog* macro_page = m_macro_page;
        auto names = [macros, macro_page] {
            if (!macro_page)
                return macros;
            std::vector<wxString> now;
            for (const wxString& name : macro_page->GetMacroNames())
                now.push_back(name);
            return now;
        };
        std::vector<CDisplayChannel*> displays;
        doc.GetDisplayChannelList(displays);
        m_event_pref->ReadSettingsFromDocument(doc.GetDataModule().GetEvents(), names, m_acquisition_settings,
                                               displays);
    }
    LogSection(method, "EVENTS_PREFERENCES");
    LogSection(method, "STIMULATOR_PREFERENCES");
    if (HasPage(PAGE_HARDWARE))
        m_hardware_setup_panel->ReadSettingsFromDocument(doc);
    Layout();
    if (HasPage(PAGE_CHANNEL))
        m_ch_pref_panel->LayoutBars();
}

void CPrefDialog::SaveSettingsToDocument(CVgfDocument& doc)
{
    WriteDiagnosticLog(wxT("CPrefDialog::SaveSettingsToDocument entered\n"));
    const wxString method = wxT("SaveSettingsToDocument");
    double display_width = doc.GetDisplayTime();
    const double width_before = display_width;

    // The views are stored before the acquisition settings are applied, which
    // links them to the display channels again. The document keeps its current
    // view where the list still has it.
    if (HasPage(PAGE_VIEWS))
    {
        std::vector<CMainWinChView> views = m_view_edit_panel->GetSettings();
        const int current = doc.GetCurrentViewIndex();
        const int count = static_cast<int>(views.size());
        doc.TakeViews(std::move(views), current >= 0 && current < count ? current : 0);
        doc.GetDataModule().SetModifiedFlags(CDataModule::MODIFIED_DOCUMENT);
        m_views_stored = true;
    }
    LogSection(method, "VIEW_PREFERENCES");
    if (HasPage(PAGE_CHANNEL))
        m_ch_pref_panel->SaveSettingsToDocument(display_width);
    LogSection(method, "CHANNEL_PREFERENCES");
    if (HasPage(PAGE_OPTIONS))
        m_dspl_pref_panel->GetSettings(m_display_settings);
    LogSection(method, "USER_PREFERENCES");
    if (HasPage(PAGE_MACRO))
        m_macro_page->SaveSettingsToDocument(doc);
    LogSection(method, "MACRO_PREFERENCES");
    if (HasPage(PAGE_STIMULATOR))
        m_stim_pref_panel->SaveSettingsToDocument(m_acquisition_settings);
    LogSection(method, "STIMULATOR_PREFERENCES");
    LogSection(method, "OUTPUT_SEQ_PREFERENCES");
    if (HasPage(PAGE_EVENTS))
    {
        // A recording that runs takes the new list over at its next step. The
        // events that run a macro follow it to its place in the new list.
        std::vector<CEvent> events = m_event_pref->SaveSettingsToDocument();
        if (m_macro_page)
            m_macro_page->LinkEvents(events);
        doc.GetDataModule().SetEvents(std::move(events));
        m_acquisition_settings.m_options_flag = m_event_pref->IsAdvanced();
        // While recording the settings below are taken over only in part: the
        // page's mode is kept by itself (the worker does not read it).
        if (doc.GetDataModule().IsAcquiring())
            doc.GetDataModule().GetAcquisitionSettings().m_options_flag = m_acquisition_settings.m_options_flag;
    }
    LogSection(method, "EVENTS_PREFERENCES");
    // The hardware page writes to the device before the new acquisition settings
    // reach the data module.
    if (HasPage(PAGE_HARDWARE))
        m_hardware_setup_panel->SaveSettingsToDocument(doc);

    // The macro page alone changes no settings: applying them again would
    // rebuild the views (and, while recording, touch the running channels) for nothing.
    if ((m_page_mask & ~PAGE_MACRO) == 0)
    {
        WriteDiagnosticLog(wxT("CPrefDialog::SaveSettingsToDocument exited\n"));
        return;
    }
    if (display_width != width_before)
        doc.SetDisplayTime(display_width);
    doc.GetDataModule().GetDisplaySettings() = m_display_settings;
    LogSection(method, "SetDisplaySettings");
    doc.SetAcquisitionSettings(m_acquisition_settings, true, true);
    WriteDiagnosticLog(wxT("CPrefDialog::SaveSettingsToDocument exited\n"));
    // The charts' program-wide copy.
    CkymBaseChart::SharedSettings() = m_display_settings;
}

bool CPrefDialog::Validate()
{
    if (!wxDialog::Validate())
        return false;
    // A speed the recorder cannot do with the inputs chosen would be lowered when
    // the recording starts: refused here, with the reason, and nothing is stored.
    const wxString refusal = HasPage(PAGE_CHANNEL) ? m_ch_pref_panel->SpeedRefusal(m_recorder_name) : wxString();
    if (refusal.empty())
        return true;
    SelectPage(PAGE_CHANNEL);
    wxMessageBox(refusal, _("Speed"), wxOK | wxCENTRE | wxICON_WARNING, this);
    return false;
}

void CPrefDialog::SelectPage(int page)
{
    wxWindow* window = nullptr;
    switch (page)
    {
    case PAGE_CHANNEL: window = m_ch_pref_panel; break;
    case PAGE_VIEWS: window = m_view_edit_panel; break;
    case PAGE_OPTIONS: window = m_dspl_pref_panel; break;
    case PAGE_HARDWARE: window = m_hardware_setup_panel; break;
    case PAGE_EVENTS: window = m_event_pref; break;
    case PAGE_MACRO: window = m_macro_page; break;
    case PAGE_STIMULATOR: window = m_stim_pref_panel; break;
    default: break;
    }
    const int index = window ? m_notebook->FindPage(window) : wxNOT_FOUND;
    if (index != wxNOT_FOUND)
        m_notebook->SetSelection(static_cast<size_t>(index));
}

void CPrefDialog::OnPageChanged(wxBookCtrlEvent& event)
{
    // The events page shows the stored event again, its actions following the
    // macros as they are now; the stimulator page lays out its preview again.
    if (m_event_pref)
        m_event_pref->RefreshEvents();
    if (m_stim_pref_panel && event.GetSelection() >= 0 &&
        m_notebook->GetPage(static_cast<size_t>(event.GetSelection())) == m_stim_pref_panel)
        m_stim_pref_panel->UpdateControls();
    event.Skip();
}

bool CPrefDialog::EditStimulators(wxWindow* parent, CVgfDocument& doc)
{
    CPrefDialog dialog(parent, PAGE_STIMULATOR, doc.GetAcquisitionSettings());
    if (!dialog.GetStimPrefPanel())
    {
        wxLogMessage(_("The recorder has no stimulator outputs to edit."));
        return false;
    }
    dialog.ReadSettingsFromDocument(doc);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    dialog.SaveSettingsToDocument(doc);
    return true;
}

wxString CPrefDialog::ChoosePreferencesFile(bool save)
{
    const long style = save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxFileDialog dialog(this, _("Choose a file"), wxEmptyString, save ? _("Vellograf-Preferences") : wxString(),
                        PreferencesFilter(), style, wxDefaultPosition, wxDefaultSize, wxT("filedlg"));
    return dialog.ShowModal() == wxID_OK ? dialog.GetPath() : wxString();
}

void CPrefDialog::OnExportPreferences(wxCommandEvent&)
{
    // The file carries the page's foreground colour; the program's stays as it was
    // until OK.
    const wxColour in_use = GetProgramForegroundColour();
    if (HasPage(PAGE_OPTIONS))
        m_dspl_pref_panel->GetSettings(m_display_settings);
    const wxString path = ChoosePreferencesFile(true);
    if (!path.empty())
    {
        if (m_display_settings.ExportPreferences(path) == 0)
            ShowPlain(_("File Saved") + wxT(": ") + path, wxT("Message"));
        else
            ShowPlain(wxString::Format(_("Unable to save the preferences file %s"), path), _("Error"),
                      wxICON_ERROR);
    }
    SetProgramForegroundColour(in_use);
}

void CPrefDialog::OnImportPreferences(wxCommandEvent&)
{
    const wxString path = ChoosePreferencesFile(false);
    if (path.empty())
        return;
    // Reading the file sets the program's foreground colour; it is taken back at
    // once, and the page shows the file's colour until OK applies it.
    const wxColour in_use = GetProgramForegroundColour();
    CDisplaySettings imported(m_display_settings);
    const int32_t result = imported.ImportPreferences(path);
    const wxColour file_foreground = GetProgramForegroundColour();
    SetProgramForegroundColour(in_use);
    if (result != 0)
    {
        ShowPlain(wxString::Format(_("Unable to import the preferences file %s: it cannot be read or holds no "
                                     "complete display settings. Nothing was changed."),
                                   path),
                  _("Error"), wxICON_ERROR);
        return;
    }
    m_display_settings = imported;
    if (HasPage(PAGE_OPTIONS))
    {
        m_dspl_pref_panel->SetSettings(m_display_settings);
        m_dspl_pref_panel->ShowForeground(file_foreground);
    }
    ShowPlain(_("Preferences Imported") + wxT(": ") + path, wxT("Message"));
}
