// The frame's side of macros: the macro tool bar and its commands, the record
// and stop commands that tools and macro steps share, the macro timer, and the
// host through which the runner reaches the document, the devices and the
// windows.
#include "frame/MainFrame.h"

#include "datamodule/DataModule.h"
#include "devices/wt1/kymWT1Device.h"
#include "displays/ImageDisplay.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "macros/EventMacros.h"
#include "macros/MacroRunner.h"
#include "macros/MacroTrust.h"
#include "mainwin/ProMainWindow.h"
#include "platform/ScriptRunner.h"
#include "prefs/PrefDialog.h"
#include "shared/HtmlMsgDialog.h"
#include "spectrum/FFTWindow.h"

#include "acquisition/AcquisitionModule.h"

#include <wx/aui/auibar.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/mediactrl.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

namespace
{
constexpr int ID_MACRO_FIRST = ID_MACRO_OFF + 1;   // 13628: macro 0
constexpr int MAX_MACRO_TOOLS = 100;
constexpr int ID_MACRO_MESSAGE = 11157;

// The runner's requests carried out by the frame, the document and the data module.
class CFrameMacroHost : public IMacroHost
{
public:
    explicit CFrameMacroHost(CMainFrame& frame) : m_frame(frame), m_timer(&frame, ID_MACRO_TIMER) {}
    ~CFrameMacroHost() override { m_timer.Stop(); }

    void StartMacroTimer(int ms) override { m_timer.StartOnce(std::max(1, ms)); }
    void StopMacroTimer() override { m_timer.Stop(); }
    bool IsMacroTimerRunning() const override { return m_timer.IsRunning(); }
    bool IsAcquiring() const override { return Doc() && Doc()->GetDataModule().IsAcquiring(); }
    void StartRecordingCommand() override { m_frame.StartRecordingCommand(); }
    void StopRecordingCommand() override { m_frame.StopRecordingCommand(); }
    wxString GetCurrentFileName() const override { return m_frame.GetFilePath(); }
    void SaveDocument(const wxString& path) override
    {
        m_frame.SaveFileFromMacro(path);
    }
    void NewFile() override
    {
        if (m_frame.GetCurrentWindow() != ACTIVE_MAIN)
            m_frame.SwitchtoMainWindow();
        m_frame.OpenNewFile(true);
    }
    void OpenFile(const wxString& path) override
    {
        if (m_frame.GetCurrentWindow() != ACTIVE_MAIN)
            m_frame.SwitchtoMainWindow();
        m_frame.OpenFile(path);
    }
    bool SaveScreenshot(const wxString& path) override
    {
        const wxBitmap picture = m_frame.GetActiveWindowBitmap();
        if (!picture.IsOk())
            return false;
        if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
            wxImage::AddHandler(new wxJPEGHandler);
        // Written beside the target and renamed over it, so that a failed save
        // leaves no empty or partial picture under the name.
        const wxString temp = path + wxT(".tmp");
        wxLogNull quiet;   // no message of its own, as a failed image save has none
        if (picture.ConvertToImage().SaveFile(temp, wxBITMAP_TYPE_JPEG) && wxRenameFile(temp, path, true))
            return true;
        wxRemoveFile(temp);
        return false;
    }
    std::vector<wxString> GetMacroFileRoots() const override
    {
        std::vector<wxString> roots;
        if (!m_frame.GetFilePath().empty())
            roots.push_back(wxFileName(m_frame.GetFilePath()).GetPath());
        if (!m_frame.GetDataFolder().empty())
            roots.push_back(m_frame.GetDataFolder());
        if (Doc() && !Doc()->GetWorkingFolder().empty())
            roots.push_back(Doc()->GetWorkingFolder());
        return roots;
    }
    wxString GetMacroFileFolder() const override { return Doc() ? Doc()->GetMacroFilePath() : wxString(); }
    wxString GetMediaFolder() const override { return Doc() ? Doc()->GetMediaFolderPath() : wxString(); }
    void SetPumpSpeed(int speed) override
    {
        if (Doc())
            Doc()->GetDataModule().GetAcquisitionModule().SetPumpSpeed(speed, IsAcquiring() ? 1 : 0);
    }
    void ApplyOutputChanges(OutputParamChangeList& changes) override
    {
        if (!Doc())
            return;
        Doc()->GetDataModule().ChangeOutputSettings(changes);
        m_frame.UpdateMainWindowStimToolbar();
    }
    // Taken by the acquisition worker at its next step; without a running
    // acquisition there is nothing to start.
    void RequestStartOutputs(uint32_t mask) override
    {
        if (Doc())
            Doc()->GetDataModule().RequestStartDacs(static_cast<int>(mask));
    }
    bool LoadOutputSettingsFile(int output, const wxString& path) override
    {
        if (!Doc())
            return false;
        const bool loaded = Doc()->GetDataModule().LoadOutputSettingsFile(output, path) != nullptr;
        m_frame.UpdateMainWindowStimToolbar();
        return loaded;
    }
    void SetDigitalOutputs(int32_t on, int32_t off) override
    {
        if (!Doc())
            return;
        const int result = Doc()->GetDataModule().SetUnitDigitalOutputs(on, off);
        if (result == CkymWT1Device::ERR_NO_DEVICE)
            ReportMacroProblem(_("No digital-output unit was found: its outputs were not set."));
        else if (result != 0)
            ReportMacroProblem(_("The digital-output unit did not take the new outputs."));
    }
    void SetGasSwitcherPorts(int32_t on, int32_t off) override
    {
        if (m_frame.GetGasSwitcher().SetPorts(on, off) != 0)
            ReportMacroProblem(_("The gas port switcher was not found: its ports were not switched."));
    }
    void SetView(int index) override
    {
        if (Doc() && Doc()->SetCurrentView(index) == 0)
        {
            // The views tool bar presses the new view's tool, as choosing it there does.
            m_frame.UpdateViewToolBar();
            m_frame.ViewChanged(true);
        }
    }
    void SetWindow(int window) override
    {
        switch (window)
        {
        case 0: m_frame.SwitchtoMainWindow(); break;
        case 1: m_frame.OnAnalysisClick(); break;
        case 2: m_frame.ShowXYPane(true); break;
        case 3: m_frame.OnFftWindowClick(window); break;
        default: break;
        }
    }
    void MarkRecord(const wxString& text) override
    {
        if (Doc())
            Doc()->AddMarkAt(text, -1, -1, 0);
        m_frame.RedrawActiveWindow(false);
    }
    void AddSheetMark(const wxString& text) override
    {
        if (Doc() && IsAcquiring())
            Doc()->AddMarkAt(text, -1, -1, 2003);
        m_frame.RedrawActiveWindow(false);
    }
    void ShowMacroText(const MacroTextStyle& style) override
    {
        kymImageDisplay* display = m_frame.GetImageDisplay();
        if (!display)
            return;
        m_frame.ShowDisplayPane(CMD_IMAGE_PANE, true);
        DisplayTextSettings settings;
        settings.text = style.text;
        settings.point_size = style.pointSize < 0 ? -1.0f : style.pointSize;
        settings.flags = style.italic ? wxFONTFLAG_ITALIC : 0;
        settings.weight = style.weight;
        settings.angle = style.angle;
        settings.text_colour = style.textColour;
        settings.background_colour = style.background;
        display->SetSettings(settings);
    }
    void ShowMacroColour(const wxColour& colour, bool on_device) override
    {
        if (!Doc())
            return;
        CDataModule& data = Doc()->GetDataModule();
        data.SetStimulusColourValue(colour);
        if (on_device)
        {
            if (data.ApplyColourToDevice() != 0)
                NotAvailable(_("The colour light of the device"));
            return;
        }
        kymImageDisplay* display = m_frame.GetImageDisplay();
        if (!display)
            return;
        m_frame.ShowDisplayPane(CMD_IMAGE_PANE, true);
        // Only the colour: no picture, no text, the colour as background.
        DisplayTextSettings settings;
        settings.background_colour = data.SendColorUserData().GetAsString(wxC2S_HTML_SYNTAX);
        settings.text_colour = settings.background_colour;
        display->SetSettings(settings);
        display->Update();
    }
    int PlayMediaFile(const wxString& path) override
    {
        if (!Doc())
            return 0;
        const bool was = wxLog::EnableLogging(false);
        Doc()->GetDataModule().SetMediaPath(path);
        const bool image = Doc()->GetDataModule().PlayMediaFile(wxFileName(path).GetFullName());
        if (!image)
            Doc()->GetDataModule().SetMediaPath(wxString());
        wxLog::EnableLogging(was);
        if (image)
            m_frame.ShowMacroImage(true);
        return image ? 1 : 0;
    }
    void ShowMacroMessage(const wxString& html) override { m_frame.ShowMacroMessage(html); }
    bool IsMacroMessageShown() const override
    {
        return m_frame.GetMacroMessageDialog() && m_frame.GetMacroMessageDialog()->IsShown();
    }
    void OpenWebAddress(const wxString& address) override { wxLaunchDefaultBrowser(address); }
    bool StartProgram(const std::vector<wxString>& argv) override
    {
        if (argv.empty() || CScriptRunner::CheckProgram(argv[0]) != CScriptRunner::STARTED)
        {
            ReportMacroProblem(wxString::Format(_("The macro did not start \"%s\": it is no program."),
                                                argv.empty() ? wxString() : argv[0]));
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const pid_t child = CScriptRunner::SpawnInOwnGroup(argv, actions);
        posix_spawn_file_actions_destroy(&actions);
        if (child < 0)
            ReportMacroProblem(wxString::Format(_("The macro could not start \"%s\"."), argv[0]));
        return child >= 0;
    }
    void TypeText(const wxString& text, bool press_enter) override
    {
        wxUIActionSimulator simulator;
        if (!text.empty())
            simulator.Text(text.utf8_str());
        if (press_enter)
            simulator.Char(WXK_RETURN);
    }
    bool ConfirmMacroFile(const wxString& summary) override { return m_frame.ConfirmMacroFile(summary); }
    void PressOffTool() override
    {
        if (wxAuiToolBar* bar = m_frame.GetMacroToolBar())
        {
            if (bar->FindTool(ID_MACRO_OFF))
            {
                bar->ToggleTool(ID_MACRO_OFF, true);
                bar->Refresh();
            }
        }
    }
    void ReportMacroProblem(const wxString& text) override { wxLogMessage(wxT("%s"), text); }

private:
    CVgfDocument* Doc() const { return m_frame.GetDocument(); }
    void NotAvailable(const wxString& what) { wxLogMessage(_("%s is not available yet."), what); }

    CMainFrame& m_frame;
    wxTimer m_timer;
};
}   // namespace

CMacroRunner& CMainFrame::GetMacroRunner()
{
    if (!m_macro_runner)
    {
        m_macro_host = std::make_shared<CFrameMacroHost>(*this);
        m_macro_runner = std::make_shared<CMacroRunner>(*m_macro_host);
        // The user's own working folder, also for a second instance that
        // works in "Analysis/instanceN" below it: one answer serves both.
        const wxString working = m_doc ? m_doc->GetDataModule().GetWorkingFolder() : wxString();
        wxFileName folder = wxFileName::DirName(working);
        if (m_doc && m_doc->IsAnalysisOnly() && folder.GetDirCount() > 2)
        {
            folder.RemoveLastDir();
            folder.RemoveLastDir();
        }
        folder.SetFullName(CMacroTrustStore::FILE_NAME);
        // Without a working folder nothing is remembered (never the current folder).
        m_macro_trust = std::make_shared<CMacroTrustStore>(working.empty() ? wxString() : folder.GetFullPath());
        m_macro_runner->SetTrustStore(m_macro_trust.get());
    }
    return *m_macro_runner;
}

void CMainFrame::BindMacroCommands()
{
    Bind(wxEVT_MENU, &CMainFrame::OnEditMacro, this, ID_EDIT_MACRO);
    Bind(wxEVT_MENU, &CMainFrame::OnMacroTool, this, ID_MACRO_OFF, ID_MACRO_OFF + MAX_MACRO_TOOLS);
    Bind(wxEVT_TIMER, &CMainFrame::OnMacroTimer, this, ID_MACRO_TIMER);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { PollDevices(); }, ID_DEVICE_POLL_TIMER);
    GetMacroRunner();
}

void CMainFrame::TakeDocumentMacros()
{
    if (!m_doc)
        return;
    std::vector<CMacroVector> macros = ReadMacroList(m_doc->GetDataModule().GetMacros());
    if (MacroListFingerprint(macros) != GetMacroRunner().GetFingerprint() || macros != GetMacroRunner().GetMacros())
        GetMacroRunner().SetMacros(std::move(macros));
}

void CMainFrame::StartMacro(int n)
{
    TakeDocumentMacros();
    GetMacroRunner().StartMacro(n);
}

void CMainFrame::RunMacroSteps()
{
    GetMacroRunner().RunMacroSteps();
}

void CMainFrame::StopMacro(bool press_off)
{
    GetMacroRunner().StopMacro(press_off);
}

void CMainFrame::LoadMacroSheets()
{
    GetMacroRunner().LoadMacroSheets(m_doc ? m_doc->GetMacroFilePath() : wxString());
}

void CMainFrame::OnMacroTimer(wxTimerEvent&)
{
    GetMacroRunner().OnMacroTimer();
}

void CMainFrame::OnMacroTool(wxCommandEvent& event)
{
    LoadMacroSheets();
    StartMacro(event.GetId() - ID_MACRO_FIRST);
}

void CMainFrame::UpdateMacroToolBar()
{
    if (!m_macro_toolbar)
        return;
    WriteDiagnosticLog(wxT("CMainFrame::UpdateMacroToolBar entered\n"));
    TakeDocumentMacros();
    const std::vector<CMacroVector>& macros = GetMacroRunner().GetMacros();
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(m_macro_toolbar);
    if (pane.IsOk())
        pane.Fixed().Resizable();
    int k = static_cast<int>(m_macro_toolbar->GetToolCount()) - 2;
    const int n = std::min(static_cast<int>(macros.size()), MAX_MACRO_TOOLS);
    if (n > 0 && k < 0)
    {
        m_macro_toolbar->AddTool(ID_MACRO_OFF, _("Off"), m_macro_toolbar->GetToolBitmap(ID_EDIT_MACRO),
                                 wxEmptyString, wxITEM_RADIO);
        k = 0;
    }
    for (int j = 0; j < std::min(k, n); ++j)
    {
        m_macro_toolbar->SetToolLabel(ID_MACRO_FIRST + j, macros[static_cast<size_t>(j)].m_name);
    }
    for (int j = std::max(k, 0); j < n; ++j)
        m_macro_toolbar->AddTool(ID_MACRO_FIRST + j, macros[static_cast<size_t>(j)].m_name,
                                 m_macro_toolbar->GetToolBitmap(ID_MACRO_OFF), wxEmptyString, wxITEM_RADIO);
    for (int i = n; i <= k; ++i)
        m_macro_toolbar->DeleteTool(ID_MACRO_FIRST + i);
    // A list that became empty leaves only the "Macro" tool; the Off tool the
    // bar was built with stays while there never were macro tools.
    if (n == 0 && k > 0 && m_macro_toolbar->GetToolCount() == 2)
        m_macro_toolbar->DeleteTool(ID_MACRO_OFF);
    m_macro_toolbar->Realize();
    // The pane's gripper and border come on top of the tools' own width.
    m_macro_tool_bar_width = m_macro_toolbar->GetBestSize().GetWidth() + m_tool_bar_height / 2;
    if (pane.IsOk())
    {
        pane.BestSize(m_macro_tool_bar_width, m_tool_bar_height).Fixed();
        // The row of tool bars is laid out again for the new width.
        if (wxAuiPaneInfo& main = m_aui_manager.GetPane(m_main_toolbar); main.IsOk())
            main.best_size = wxDefaultSize;
        FitToolBarPanes(false);
    }
    m_aui_manager.Update();
    // Whether the bar shows at all is the document's layout choice, not a
    // consequence of having macros.
    PlaceMacroToolBar();
    m_aui_manager.Update();
}

void CMainFrame::OnEditMacro(wxCommandEvent&)
{
    WriteDiagnosticLog(wxT("CMainFrame::OnEditMacro entered\n"));
    if (!m_doc)
        return;
    // The preferences with only the macro page; the page's OK hands the list
    // (and the events that follow their macros by name) to the document.
    m_pref_start_page = 0;
    if (RunPreferencesDialog(CPrefDialog::PAGE_MACRO) && m_macro_toolbar)
        UpdateMacroToolBar();
}

void CMainFrame::SaveFileFromMacro(const wxString& path)
{
    if (!m_doc)
        return;
    m_file_path = path;
    if (SaveDocumentFile(path, false, false) != 0)
        wxLogError(_("The macro could not save \"%s\": %s"), path, m_doc->GetDataModule().GetLastErrorText());
    UpdateTitle();
}

bool CMainFrame::ConfirmMacroFile(const wxString& text)
{
    if (m_macro_confirmer)
        return m_macro_confirmer(text);
    if (wxGetEnv(wxT("VGF_UNATTENDED"), nullptr))
    {
        wxLogMessage(_("A macro that acts on the computer was not run: nobody is there to confirm its file."));
        return false;
    }
    wxString names;
    for (const CMacroVector& macro : GetMacroRunner().GetMacros())
        names << wxT("\n  ") << macro.m_name;
    wxMessageDialog box(this, text + wxT("\n\n") + _("Macros of this file:") + names + wxT("\n\n") +
                                  _("Allow these macros to run? You will not be asked again for this file."),
                        _("Message"), wxYES_NO | wxNO_DEFAULT | wxICON_WARNING);
    return box.ShowModal() == wxID_YES;
}

void CMainFrame::ShowMacroMessage(const wxString& html)
{
    if (m_macro_message)
        m_macro_message->Destroy();
    m_macro_message = new CHtmlMsgDialog(this, ID_MACRO_MESSAGE, _("Message"), wxDefaultPosition, wxSize(500, 400),
                                         CHtmlMsgDialog::DEFAULT_STYLE);
    m_macro_message->SetPage(html);
    if (m_macro_message->m_gauge)
        m_macro_message->m_gauge->Hide();
    if (m_macro_message->m_cancel_button)
        m_macro_message->m_cancel_button->Hide();
    m_macro_message->Layout();
    m_macro_message->Show();
}

void CMainFrame::StartRecordingCommand()
{
    if (!IsRecordingEnabled())
        return;
    SwitchtoMainWindow();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    m_record_tool_flag = true;
    if (m_pro_main_window)
        m_pro_main_window->StartRecording(true);
    if (m_doc && m_doc->GetDataModule().GetAcquisitionModule().HasPolledDevices())
    {
        delete m_record_timer;
        m_record_timer = new wxTimer(this, ID_DEVICE_POLL_TIMER);
        const double rate = m_doc->GetDataModule().GetAcquisitionSettings().m_speed;
        const int period = rate > 0 ? std::max(100, static_cast<int>(1000.0 / rate)) : 100;
        m_record_timer->Start(period);
    }
    if (GetMacroRunner().IsHalted())
        GetMacroRunner().OnRecordingStarted();
}

void CMainFrame::StopRecordingCommand()
{
    SwitchtoMainWindow();
    if (IsRecordingToFile())
    {
        m_record_tool_flag = false;
        if (m_pro_main_window)
            m_pro_main_window->StopRecording(true);
        else if (m_doc)
            m_doc->Stop();
    }
    else if (m_pro_main_window)
        m_pro_main_window->StartRecording(true);
    if (m_record_timer)
    {
        m_record_timer->Stop();
        delete m_record_timer;
        m_record_timer = nullptr;
    }
}

void CMainFrame::OnEventFired(int index)
{
    const std::vector<CEvent>* events = m_doc ? &m_doc->GetDataModule().GetEvents() : nullptr;
    if (events && index >= 0 && static_cast<size_t>(index) < events->size())
    {
        const CEvent& event = (*events)[static_cast<size_t>(index)];
        OnEventFired(index, event.GetAction(), event.GetMacroName());
    }
    else
        OnEventFired(index, EVENT_ACTION_NONE, wxString());
}

void CMainFrame::OnEventFired(int index, int action, const wxString& macro_name)
{
    ++m_counts.event_fired;
    m_counts.last_event_index = index;
    if (index < 0 || !m_doc)
        return;
    if (GetMacroRunner().OnEventFired(index))
        return;
    if (action < 0 || action > EVENT_ACTION_LAST_MACRO)
        return;
    // By name: the position the event was given may now hold another macro. The
    // runner still asks before a macro of an unconfirmed file acts on the computer.
    TakeDocumentMacros();
    const int macro = FindEventMacro(action, macro_name, GetMacroRunner().GetMacros());
    if (macro < 0)
    {
        wxLogMessage(_("An event did not run the macro \"%s\": the document has no such macro any more."),
                     macro_name.empty() ? wxString::Format(wxT("%d"), action + 1) : macro_name);
        return;
    }
    StartMacro(macro);
}

void CMainFrame::ShowMacroImage(bool from_runner)
{
    ++m_counts.show_image;
    if (!m_image_display || !m_doc)
        return;
    CDataModule& data = m_doc->GetDataModule();
    const wxSize size = m_image_display->GetClientSize();
    // Marks the record with a pending image name and tells the eye tracker.
    data.TakeMediaImage(size.x + 8, size.y + 26);
    const wxImage& image = data.GetStimulusImage();
    if (!image.IsOk())
        return;
    if (!from_runner && !data.IsAcquiring())
    {
        m_image_display->SetImage(wxBitmap(image, 24));
        m_image_display->Refresh();
        return;
    }
    ShowDisplayPane(CMD_IMAGE_PANE, true);
    m_image_display->SetImage(wxBitmap(image, 24));
    m_image_display->Refresh();
}

void CMainFrame::PlayMacroMedia()
{
    ++m_counts.play_media;
    if (!m_doc)
        return;
    CDataModule& data = m_doc->GetDataModule();
    const wxString path = data.GetMediaFile();
    if (path.empty())
        return;
    if (data.IsAcquiring())
        m_doc->AddMarkAt(path, -1, -1, CDataModule::MEDIA_MARK_KIND);
    wxMediaCtrl* player = MacroMediaPlayer();
    if (!player || !wxFileName::FileExists(path) || !player->Load(path))
    {
        if (!OpenMediaWithDefaultApplication(path))
            wxLogMessage(_("The media file \"%s\" could not be played."), path);
        return;
    }
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(player);
    if (pane.IsOk())
    {
        pane.FloatingSize(player->GetBestSize()).Show();
        m_aui_manager.Update();
        StoreLayoutFlags();
    }
}

bool CMainFrame::OpenMediaWithDefaultApplication(const wxString& path)
{
    // The path comes from a macro file: nothing but a media file that exists is
    // handed on, and never through a shell.
    wxFileName name(path);
    const wxString kind = name.GetExt().Lower();
    if (kind != wxS("mp4") && kind != wxS("avi") && kind != wxS("mp3") && kind != wxS("wmv"))
        return false;
    if (!name.FileExists() || !name.MakeAbsolute())
        return false;
    // Absolute, so it cannot be read as an option of xdg-open.
    const wxString full = name.GetFullPath();
    const wxScopedCharBuffer file = full.fn_str();
    const char* arguments[] = {"xdg-open", file.data(), nullptr};
    return wxExecute(arguments, wxEXEC_ASYNC) > 0;
}

wxMediaCtrl* CMainFrame::MacroMediaPlayer()
{
    if (m_macro_media)
        return m_macro_media;
    auto* player = new wxMediaCtrl;
    if (!player->Create(this, ID_MEDIA_CTRL, wxEmptyString, wxDefaultPosition, wxSize(320, 240)))
    {
        delete player;
        return nullptr;
    }
    player->ShowPlayerControls(wxMEDIACTRLPLAYERCONTROLS_DEFAULT);
    // Playback starts once the file is loaded; the player says so asynchronously.
    player->Bind(wxEVT_MEDIA_LOADED, &CMainFrame::OnMediaLoaded, this, ID_MEDIA_CTRL);
    m_aui_manager.AddPane(player, wxAuiPaneInfo()
                                      .Name(wxT("Media"))
                                      .Caption(wxT("Media Display"))
                                      .Left()
                                      .Layer(0)
                                      .BestSize(wxSize(500, -1))
                                      .FloatingSize(wxSize(500, 700))
                                      .PaneBorder(false)
                                      .MinimizeButton(true)
                                      .MaximizeButton(true)
                                      .Float()
                                      .Hide());
    m_macro_media = player;
    return player;
}

bool CMainFrame::IsMediaPaneShown() const
{
    return IsPaneShown(m_macro_media);
}

void CMainFrame::OnMediaWindow(wxCommandEvent&)
{
    wxMediaCtrl* player = MacroMediaPlayer();
    if (!player)
    {
        wxLogMessage(_("The media display cannot be shown: the toolkit found no media player on this system "
                       "(GStreamer)."));
        return;
    }
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(player);
    if (!pane.IsOk())
        return;
    pane.Show();
    m_aui_manager.Update();
    StoreLayoutFlags();
}

bool CMainFrame::StartMediaPlayer(wxMediaCtrl& player)
{
    return player.Play();
}

void CMainFrame::OnMediaLoaded(wxMediaEvent&)
{
    if (!m_doc || !m_macro_media)
        return;
    CDataModule& data = m_doc->GetDataModule();
    const wxString path = data.GetMediaFile();
    if (m_media_starter(*m_macro_media))
    {
        if (data.IsAcquiring())
            m_doc->AddMarkAt(_("Start Playing") + wxT(": ") + wxFileName(path).GetFullName(), -1, -1,
                             CDataModule::MEDIA_MARK_KIND);
        return;
    }
    // Still not handed to another program (see PlayMacroMedia); the record
    // shows which file was meant to play.
    wxLogMessage(_("The media file \"%s\" could not be played."), path);
    if (data.IsAcquiring())
        m_doc->AddMarkAt(path, -1, -1, CDataModule::MEDIA_MARK_KIND);
}
