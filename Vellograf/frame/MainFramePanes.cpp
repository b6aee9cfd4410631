// The frame's small display panes: the meters with the cursor time meter, the
// stimulus image display, the eye-tracking display, the IMU orientation
// display and the closed-chamber pane. Each is a docked pane, hidden until its
// command shows it.
#include "frame/MainFrame.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "datamodule/DataModule.h"
#include "displays/EyeTrackingDisplay.h"
#include "displays/IMUDisplayGC.h"
#include "displays/ImageDisplay.h"
#include "displays/VoltText.h"
#include "eeg/EEGDisplay.h"
#include "eeg/KymEEGHeadImpedanceView.h"
#include "document/VgfDocument.h"
#include "analysis/metabolic/MetabolicClosedSystem.h"
#include "shared/MainWinChView.h"
#include "mainwin/ProMainWindow.h"

#include <wx/aui/aui.h>
#include <wx/gdicmn.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

#include <algorithm>

namespace
{
constexpr int CMD_EYE_TRACKING_PANE = 11096;
constexpr int CMD_IMU_PANE = 11155;
constexpr int CMD_TIME_METER_PANE = 11253;
constexpr int CMD_CHAMBER_PANE = 11156;
constexpr int WIN_IMAGE_DISPLAY = 11203;
constexpr int WIN_EYE_TRACKING_DISPLAY = 11206;
constexpr int WIN_IMU_DISPLAY = 11201;
}

namespace
{
// A docked pane, hidden until its command shows it.
void AddHiddenPane(wxAuiManager& manager, wxWindow* window, const wxString& name, const wxString& caption,
                   int direction, const wxSize& best)
{
    manager.AddPane(window, wxAuiPaneInfo()
                                .Name(name)
                                .Caption(caption)
                                .Direction(direction)
                                .BestSize(best)
                                .MinSize(wxSize(80, 30))
                                .Hide());
}
}

void CMainFrame::CreateDisplayPanes()
{
    m_meter_panel = new wxPanel(this, wxID_ANY);
    auto* meters = new wxBoxSizer(wxVERTICAL);
    for (int k = 0; k < METER_COUNT; ++k)
    {
        auto* meter = new kymVoltText(m_meter_panel, ID_FIRST_METER + k, wxT("0.000 "), wxDefaultPosition,
                                      wxSize(160, 40));
        meter->SetBackgroundColour(*wxWHITE);
        meter->Hide();
        meters->Add(meter, 1, wxEXPAND | wxALL, 1);
        m_meters[static_cast<size_t>(k)] = meter;
    }
    m_meter_panel->SetSizer(meters);
    kymVoltText::s_edit_command_id = ID_FIRST_METER;
    AddHiddenPane(m_aui_manager, m_meter_panel, wxT("Meters"), _("Meter"), wxAUI_DOCK_RIGHT, wxSize(180, 300));

    m_time_meter = new kymVoltText(this, ID_TIME_METER, wxT("Time 2 - Time 1 = time in msec"), wxDefaultPosition,
                                   wxSize(300, 30));
    m_time_meter->SetBackgroundColour(*wxWHITE);
    m_time_meter->m_mode = kymVoltText::MODE_FIXED_TEXT;
    AddHiddenPane(m_aui_manager, m_time_meter, wxT("TimeMeter"), _("Time"), wxAUI_DOCK_BOTTOM, wxSize(300, 40));

    m_image_display = new kymImageDisplay(this, WIN_IMAGE_DISPLAY, wxNullBitmap, wxDefaultPosition,
                                          wxSize(320, 240), wxTAB_TRAVERSAL, m_doc);
    // A blank shown during a recording is noted in it; offline the note would go
    // to the cursor and change the saved data at every repaint.
    m_image_display->SetMarkSink([this](const wxString& text, int channel, int position, int kind) {
        if (m_doc && IsAcquiring())
            m_doc->AddMarkAt(text, channel, position, kind);
    });
    AddHiddenPane(m_aui_manager, m_image_display, wxT("Image"), _("Image Window"), wxAUI_DOCK_RIGHT, wxSize(320, 240));

    m_eye_display = new CkymEyeTrackingDisplay(m_doc, this, WIN_EYE_TRACKING_DISPLAY, wxNullBitmap,
                                               wxDefaultPosition, wxSize(400, 300));
    AddHiddenPane(m_aui_manager, m_eye_display, wxT("EyeTracking"), _("Eye Tracking"), wxAUI_DOCK_RIGHT, wxSize(400, 300));

    m_imu_display = new CkymIMUDisplayGC(this, WIN_IMU_DISPLAY, wxDefaultPosition, wxSize(300, 300), wxBORDER_NONE,
                                         m_doc);
    AddHiddenPane(m_aui_manager, m_imu_display, wxT("IMU"), _("Accelerometer Display"), wxAUI_DOCK_RIGHT, wxSize(300, 300));
    // The EEG and chamber panes, seldom used, are made at their first use.
    BindEEGDisplayCommand();
    m_chamber_pending = true;

    m_impedance_view = new CKymEEGHeadImpedanceView(this, ID_EEG_IMPEDANCE_VIEW, wxDefaultPosition, wxDefaultSize, 0);
    AddHiddenPane(m_aui_manager, m_impedance_view, wxT("EEGImpedance"), _("EEG Impedances"), wxAUI_DOCK_RIGHT,
                  wxSize(300, 380));

    Bind(wxEVT_MENU, &CMainFrame::OnDisplayPaneCommand, this, ID_METER_PANEL);
    Bind(wxEVT_BUTTON, &CMainFrame::OnDisplayPaneCommand, this, ID_METER_PANEL);
    for (int id : {CMD_IMAGE_PANE, CMD_EYE_TRACKING_PANE, CMD_IMU_PANE, ID_EEG_IMPEDANCE_PANE, CMD_CHAMBER_PANE})
        Bind(wxEVT_MENU, &CMainFrame::OnDisplayPaneCommand, this, id);
    Bind(wxEVT_MENU, &CMainFrame::OnShowTimeMeter, this, CMD_TIME_METER_PANE);
    for (int id : {ID_METER_PANEL, CMD_IMU_PANE, CMD_TIME_METER_PANE, ID_EEG_IMPEDANCE_PANE})
        Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateDisplayPane, this, id);
    BindVideoCommands();
}

void CMainFrame::CreateChamberPane()
{
    m_chamber_pending = false;
    m_chamber_panel = new CMetabolicClosedSystem(this, CMetabolicClosedSystem::ID_PANE, wxDefaultPosition,
                                                 wxDefaultSize, 0);
    m_chamber_panel->SetDocument(m_doc);
    m_chamber_panel->SetGasCalibrationRunner([this](int set) { ApplyGasCalibration(set); });
    m_aui_manager.AddPane(m_chamber_panel, wxAuiPaneInfo()
                                               .Name(wxT("RARA System"))
                                               .Caption(_("RARA System"))
                                               .Left()
                                               .Layer(0)
                                               .BestSize(wxSize(400, -1))
                                               // Narrower, the results table loses its columns.
                                               .MinSize(wxSize(400, 200))
                                               .FloatingSize(wxSize(400, 500))
                                               .MinimizeButton(true)
                                               .MaximizeButton(true)
                                               .PaneBorder(false)
                                               .Floatable(true)
                                               .Hide());
    m_aui_manager.Update();
}

CMetabolicClosedSystem* CMainFrame::GetChamberPanel()
{
    if (m_chamber_pending)
        CreateChamberPane();
    return m_chamber_panel;
}

wxWindow* CMainFrame::DisplayPaneFor(int command) const
{
    switch (command)
    {
    case ID_METER_PANEL:
        return m_meter_panel;
    case CMD_TIME_METER_PANE:
        return m_time_meter;
    case CMD_IMAGE_PANE:
        return m_image_display;
    case CMD_EYE_TRACKING_PANE:
        return m_eye_display;
    case CMD_IMU_PANE:
        return m_imu_display;
    case ID_EEG_IMPEDANCE_PANE:
        return m_impedance_view;
    case CMD_CHAMBER_PANE:
        return m_chamber_panel;
    default:
        return nullptr;
    }
}

bool CMainFrame::IsPaneShown(const wxWindow* window) const
{
    if (!window)
        return false;
    const wxAuiPaneInfo& pane = const_cast<CDockManager&>(m_aui_manager).GetPane(const_cast<wxWindow*>(window));
    return pane.IsOk() && pane.IsShown();
}

bool CMainFrame::IsDisplayPaneShown(int command)
{
    return IsPaneShown(DisplayPaneFor(command));
}

void CMainFrame::ShowDisplayPane(int command, bool show)
{
    if (show && command == CMD_CHAMBER_PANE)
        GetChamberPanel();
    wxWindow* window = DisplayPaneFor(command);
    if (!window)
        return;
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(window);
    if (!pane.IsOk())
        return;
    if (show && command == CMD_IMU_PANE && !pane.IsShown())
        m_imu_display->Setup(false, m_recording);
    if (show && command == ID_EEG_IMPEDANCE_PANE)
        m_impedance_view->SetChannels(m_doc && !m_doc->GetViews().empty() ? &m_doc->GetCurrentView() : nullptr);
    pane.Show(show);
    // The chamber pane lists the channels of the moment each time it is shown.
    if (show && command == CMD_CHAMBER_PANE)
        m_chamber_panel->UpdateChannelChoices();
    // The current view remembers whether its meters are shown.
    if (command == ID_METER_PANEL && m_doc && !m_doc->GetViews().empty())
    {
        m_meter_panel_shown = show;
        uint32_t& mask = m_doc->GetCurrentView().m_shown_panels;
        mask = show ? (mask | CMainWinChView::PANEL_METERS) : (mask & ~CMainWinChView::PANEL_METERS);
    }
    m_aui_manager.Update();
    StoreLayoutFlags();
    if (show)
        UpdateDisplayPanes(true);
}

void CMainFrame::OnDisplayPaneCommand(wxCommandEvent& event)
{
    const int command = event.GetId();
    // The image and eye-tracking windows are opened by their commands; the
    // others switch on and off.
    const bool open_only = command == CMD_IMAGE_PANE || command == CMD_EYE_TRACKING_PANE || command == CMD_CHAMBER_PANE;
    ShowDisplayPane(command, open_only || !IsDisplayPaneShown(command));
}

// "Add Meter" of the T2-T1 read-out: the time meter floats beside the pointer,
// where the user just asked for it, and the recording window writes its
// read-out there too.
void CMainFrame::OnShowTimeMeter(wxCommandEvent&)
{
    wxAuiPaneInfo& pane = m_aui_manager.GetPane(m_time_meter);
    if (!pane.IsOk())
        return;
    const wxPoint mouse = wxGetMousePosition();
    pane.Float().FloatingPosition(mouse.x - 200, mouse.y - 50).Show();
    if (m_pro_main_window)
        m_pro_main_window->SetTimeMeter(m_time_meter);
    m_aui_manager.Update();
    UpdateMeters();
}

void CMainFrame::OnUpdateDisplayPane(wxUpdateUIEvent& event)
{
    // The impedance pane's command is also a plain item of the analysis menu.
    if (event.IsCheckable())
        event.Check(IsDisplayPaneShown(event.GetId()));
}

void CMainFrame::UpdateDisplayPanes(bool erase)
{
    if (m_meter_panel)
        UpdateMeters();
    if (m_imu_display && IsDisplayPaneShown(CMD_IMU_PANE))
        m_imu_display->SetMode(erase, m_recording);
    if (m_eye_display && IsDisplayPaneShown(CMD_EYE_TRACKING_PANE))
        m_eye_display->UpdateDisplay(erase);
    if (m_chamber_panel && IsDisplayPaneShown(CMD_CHAMBER_PANE))
        m_chamber_panel->UpdatePanel(m_recording);
    if (IsEEGDisplayShown())
        m_eeg_display->MarkForUpdate();
}

// The impedance pane's electrodes come from the current view when it is opened,
// and again whenever the data module has rebuilt the channels behind them.
void CMainFrame::UpdateImpedancePane()
{
    if (!m_impedance_view || !IsDisplayPaneShown(ID_EEG_IMPEDANCE_PANE))
        return;
    if (m_impedance_view->IsStale())
        m_impedance_view->SetChannels(m_doc && !m_doc->GetViews().empty() ? &m_doc->GetCurrentView() : nullptr);
    m_impedance_view->UpdateImpedances();
}

// Meter k shows entry k of the current view's meter list (up to 32): the
// entry's function of its channel, in the channel's colour; the time meter
// shows the cursor distance.
void CMainFrame::UpdateMeters()
{
    if (!m_doc)
        return;
    // The XY pane's cursor points and the biofeedback value between the cursors
    // follow the cursors as the meters do.
    UpdateXYPane();
    UpdateBioFeedback();
    // The time meter stands on its own: it is shown without the meter panel.
    if (m_time_meter && IsDisplayPaneShown(CMD_TIME_METER_PANE))
    {
        wxString first, second, difference;
        m_doc->GetDataModule().GetCursorTimeTexts(first, second, difference);
        double seconds = 0.0;
        difference.ToCDouble(&seconds);
        m_time_meter->m_text = wxString::Format(wxT("Time 2 - Time 1 = %.1f msec"), seconds * 1000.0);
        m_time_meter->UpdateText();
    }
    if (!m_meter_panel || !IsDisplayPaneShown(ID_METER_PANEL))
        return;
    CDataModule& data = m_doc->GetDataModule();
    const std::vector<Dspl_Channel_info>* entries =
        m_doc->GetViews().empty() ? nullptr : &m_doc->GetCurrentView().m_meter_channels;
    const size_t count = entries ? std::min(entries->size(), m_meters.size()) : 0;
    const bool online = data.IsAcquiring();
    bool layout = false;
    for (size_t k = 0; k < m_meters.size(); ++k)
    {
        kymVoltText* meter = m_meters[k];
        const bool used = k < count;
        if (meter->IsShown() != used)
        {
            meter->Show(used);
            layout = true;
        }
        if (!used)
            continue;
        const Dspl_Channel_info& entry = (*entries)[k];
        CDisplayChannel* channel = entry.m_channel >= 0 ? entry.m_display_channel : nullptr;
        if (channel == nullptr || channel->GetSettings() == nullptr)
            continue;
        double value = 0.0;
        double position = 0.0;
        const wxString shown = entry.GetMeterReading(online, value, position) + wxT(" ") + channel->GetUnitsText();
        // The alarm colours only while the value is outside the entry's limits.
        int mode = entry.m_meter_alarm_mode;
        if (mode == kymVoltText::MODE_ALARM && value <= entry.m_high_limit && value >= entry.m_low_limit)
            mode = kymVoltText::MODE_TEXT;
        const bool refit = shown.length() != meter->m_text.length() ||
                           meter->GetForegroundColour() != channel->GetColour() || meter->m_mode != mode;
        meter->m_text = shown;
        meter->m_fill = static_cast<float>(position);
        meter->m_mode = mode;
        meter->SetForegroundColour(channel->GetColour());
        const wxString caption = channel->GetFunctionLabel(entry.m_meter_function);
        if (meter->GetToolTipText() != caption)
            meter->SetToolTip(caption);
        if (refit)
            meter->UpdateText();
        else
            meter->Refresh();
    }
    if (layout)
        m_meter_panel->Layout();
}
