// Recording control of the main recording window: Record, Preview and Stop,
// the recording state and its labels, the restart of a recording that ended by
// itself, and the error box.
#include "mainwin/ProMainWindow.h"

#include "acquisition/AcquisitionModule.h"
#include "acquisition/Device.h"
#include "analysis/KymOnlineCalcData.h"
#include "analysis/bloodpressure/BPBarPanel.h"
#include "analysis/metabolic/MetabolicBarPanel.h"
#include "analysis/osb/OSBBarPanel.h"
#include "analysis/pvloop/PVLoopBarPanel.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "erg/ERGStimulatorPanel.h"
#include "foundation/ErrorTexts.h"
#include "mainwin/MainChartPanel.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/statusbr.h>

namespace
{
// Model code of the wireless recorder: its link needs longer to come back.
constexpr int WIRELESS_MODEL = 56;
constexpr int RESTART_SECONDS = 1;
constexpr int WIRELESS_RESTART_SECONDS = 3;
}

// The shown state of each bar panel switches its online calculation: record 0
// the PV loop, 1-8 the blood-pressure bars, 9 the metabolic bar of kind 10, 10
// the mixing-chamber bar while shown, 11 the OSB bar; 12 stays as it is.
void CProMainWindow::CopyOnlineCalcSwitches()
{
    if (!m_doc)
        return;
    const auto& list = m_doc->GetDataModule().GetOnlineCalcList();
    // A bar not made yet (the blood-pressure bars are made when first shown) is hidden.
    auto set = [&](size_t record, const wxWindow* bar) {
        if (record < list.size() && list[record])
            list[record]->m_switched_on = bar && bar->IsShown() ? 1 : 0;
    };
    set(0, m_pv_loop_bar);
    if (m_pv_loop_bar && m_pv_loop_bar->IsShown() && m_doc->GetDataModule().ProposePVLoopCalculation())
        m_pv_loop_bar->ShowSetupDialog(true);
    for (size_t i = 0; i < m_bp_bars.size(); ++i)
    {
        set(1 + i, m_bp_bars[i]);
        // The channels may have changed since the bar proposed its set-up.
        if (m_bp_bars[i] && m_bp_bars[i]->IsShown() &&
            m_doc->GetDataModule().ProposeBPCalculation(static_cast<int>(i)))
            static_cast<CBPBarPanel*>(m_bp_bars[i])->OnCalculationSetup(true);
    }
    set(9, m_metabolic_bars[0]);
    // A shown bar switches it on; a hidden one leaves it as it was.
    if (m_metabolic_bars[1] && m_metabolic_bars[1]->IsShown())
        set(10, m_metabolic_bars[1]);
    set(11, m_osb_bar);
}

void CProMainWindow::OnStartCommand(wxCommandEvent& event)
{
    OnStart(event);
}

void CProMainWindow::OnPreviewCommand(wxCommandEvent&)
{
    OnPreviewButton();
}

void CProMainWindow::OnStart(wxCommandEvent&)
{
    if (!m_doc || !m_doc->IsRecordingEnabled(true))
        return;
    StartServer();
    m_restart_countdown = -1;
    CopyOnlineCalcSwitches();
    if (m_recording_state == STATE_PENDING)
        return;
    const wxString previous_label = m_record_button->GetLabel();
    m_record_button->SetLabel(_("Wait"));
    m_record_button->Update();
    const int previous_state = m_recording_state;
    m_recording_state = STATE_PENDING;
    if (previous_state == STATE_IDLE)
        GiveErgRecordToRecording();
    const int result = previous_state != STATE_IDLE ? m_doc->Stop()
                                                    : m_doc->Start(m_record_flag ? START_RECORD : START_PREVIEW,
                                                                   wxString());
    if (result != 0)
    {
        m_recording_state = previous_state;
        m_record_button->SetLabel(previous_label);
        ShowErrorDialog(result);
    }
    m_mark_text->SetFocus();
}

void CProMainWindow::StartRecording(bool record)
{
    m_record_flag = record;
    StartServer();
    m_restart_countdown = -1;
    CopyOnlineCalcSwitches();
    if (m_recording_state == STATE_PENDING || !m_doc)
        return;
    m_recording_state = STATE_PENDING;
    const int result = m_doc->Start(START_PREVIEW + (record ? 1 : 0), m_mark_text->GetValue());
    if (result != 0)
        ShowErrorDialog(result);
    // A failed start leaves the window idle; a started one counts as running
    // until the started notification says which.
    m_recording_state = m_doc->GetDataModule().GetRecordState();
    m_mark_text->SetFocus();
}

int CProMainWindow::StopRecording(bool record)
{
    m_record_flag = record;
    m_recording_state = STATE_PENDING;
    return m_doc ? m_doc->Stop() : 0;
}

int CProMainWindow::OnPreviewButton()
{
    m_recording_state = STATE_PENDING;
    return m_doc ? m_doc->Start(START_PREVIEW, wxString()) : 0;
}

void CProMainWindow::OnRecordingStarted(bool record)
{
    m_recording_state = record ? STATE_RECORDING : STATE_PREVIEW;
    m_record_button->SetLabel(_("Stop"));
    m_display_scroll->Disable();
    m_mark_text->SetFocus();
    UpdateRecordButton(record);
    m_chart_panel->EnterRecordingMode();
    if (IsERGStimPanelShown())
        GetErgStimulatorPanel()->OnRecordingStarted(record);
}

void CProMainWindow::OnRecordingStopped(bool ended_by_itself, bool restart_allowed)
{
    ShowStatusText(wxEmptyString);
    if (ended_by_itself && m_recording_state != STATE_PENDING)
    {
        m_record_button->SetLabel(_("Stopping..."));
        const int state_word = m_doc ? m_doc->GetDataModule().GetRecordState() : 0;
        if (m_doc)
            m_doc->Stop();
        m_record_button->SetLabel(_("Record"));
        if (!m_doc || (state_word & DEVICE_TEST_BIT) != 0 || !restart_allowed)
        {
            TellErgPanelRecordingStopped();
            return;
        }
        const CAcquisitionModule& module = m_doc->GetDataModule().GetAcquisitionModule();
        if (module.GetDeviceCount() != 1)
        {
            TellErgPanelRecordingStopped();
            return;
        }
        const CDevice* device = module.GetFoundDevice(0);
        m_restart_countdown =
            device && device->GetModel() == WIRELESS_MODEL ? WIRELESS_RESTART_SECONDS : RESTART_SECONDS;
        m_restart_start = wxDateTime::Now();
        m_record_button->SetLabel(_("ReStarting"));
        return;
    }
    m_recording_state = STATE_IDLE;
    TellErgPanelRecordingStopped();
    if (m_doc)
    {
        m_doc->SetDisplayStartTime(m_doc->GetTotalTime() - m_doc->GetDisplayTime());
        m_doc->SetDisplayTime(-1.0);
    }
    m_chart_panel->LeaveRecordingMode();
    m_selected_sweep = -1;
    m_context_sweep = -1;
    UpdateSweepGrid();
    m_redraw_needed = true;
    wxWakeUpIdle();
    SetCursorMode(2);
}

// Whole seconds of wall-clock time, truncated, must exceed the countdown.
void CProMainWindow::TestRestartCountdown(const wxDateTime& now)
{
    if (m_restart_countdown <= 0 || !m_restart_start.IsValid())
        return;
    const wxLongLong ms = (now - m_restart_start).GetMilliseconds();
    if (ms.GetValue() / 1000 > m_restart_countdown)
    {
        RestartRecording();
        m_restart_countdown = -1;
    }
}

void CProMainWindow::RestartRecording()
{
    m_restart_countdown = -1;
    if (!m_doc)
        return;
    wxArrayString lines;
    if (m_doc->FindHardware(lines, 1, 0) != 1)
        return;
    m_record_button->SetLabel(_("ReStarting"));
    m_record_button->Update();
    const int previous_state = m_recording_state;
    m_recording_state = STATE_PENDING;
    const int result = m_doc->Start(m_record_flag ? START_RECORD : START_PREVIEW, wxString());
    if (result != 0)
    {
        m_recording_state = previous_state;
        m_record_button->SetLabel(_("Record"));
        ShowErrorDialog(result);
    }
    m_mark_text->SetFocus();
}

void CProMainWindow::UpdateRecordButton(bool record)
{
    const bool idle = m_recording_state == STATE_IDLE;
    wxString label;
    if (!idle)
        label = _("Stop");
    else
        label = record ? _("Record") : _("Preview");
    m_record_button->SetLabel(label);
    m_record_button->SetBackgroundColour(record ? wxColour(200, 255, 200) : wxColour(255, 200, 200));
    const wxBitmap& normal = m_record_pictures[record ? 0 : 1];
    const wxBitmap& pressed = m_record_pictures[record ? 1 : 0];
    m_record_picture->SetBitmapLabel(normal);
    m_record_picture->SetBitmapPressed(pressed);
    if (m_doc)
        m_doc->GetDataModule().SetRecordColour(record);
}

void CProMainWindow::ShowErrorDialog(int code)
{
    if (code == 0)
        return;
    wxString text = GetErrorText(code);
    // A blood-pressure sensor alone gives no channels: say which device it is
    // and where it is used, or the user looks for channels that never come.
    if (code == vgf::ERR_NO_CHANNELS_SELECTED && m_doc)
    {
        const CAcquisitionModule& acquisition = m_doc->GetDataModule().GetAcquisitionModule();
        if (acquisition.SupportsBPCalibration())
            text += wxString::Format(_("The %s sensor has no recording channels: it is calibrated from "
                                       "Advanced > Subject..., BP page."),
                                     acquisition.GetPrimaryDeviceName());
    }
    if (code == vgf::WARN_SETTINGS_RECORDER_MISMATCH && m_doc)
        text += m_doc->GetDataModule().GetOtherRecorderNote();
    const wxString title = code < 0 ? _("Warning Dialog") : _("Error Dialog");
    if (m_error_reporter)
    {
        m_error_reporter(code, text, title);
        return;
    }
    wxMessageBox(text, title, wxOK, this);
}

void CProMainWindow::ResetState()
{
    m_recording_state = STATE_IDLE;
    m_record_flag = true;
    m_display_paused = false;
    m_redraw_needed = true;
    m_selected_sweep = -1;
    m_first_visible_sweep = 0;
}
