// Readouts and display controls of the main recording window: speed label,
// display width, time format, cursor readout and meter, time-axis labels, the
// display scroll bar, the update step and the reactions to settings, file and
// view changes.
#include "mainwin/ProMainWindow.h"

#include "analysis/bloodpressure/BPBarPanel.h"
#include "analysis/metabolic/MetabolicBarPanel.h"
#include "analysis/osb/OSBBarPanel.h"
#include "analysis/pvloop/PVLoopBarPanel.h"
#include "mainwin/MarksBar.h"

#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "erg/ERGStimulatorPanel.h"
#include "foundation/DiagnosticLog.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/MultiButton.h"
#include "mainwin/StimToolBarPanel.h"

#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include <cmath>

const wxArrayString& CProMainWindow::GetTimeFormatTable()
{
    static const wxArrayString table = [] {
        wxArrayString names;
        names.Add(_("Time of File"));
        names.Add(_("Time of Block"));
        names.Add(_("Time of Day"));
        return names;
    }();
    return table;
}

wxArrayString CProMainWindow::GetReadoutFormatNames()
{
    wxArrayString names;
    names.Add(_("Time2-Time1 = T2-T1"));
    names.Add(_("T2-T1"));
    names.Add(_("Time1"));
    names.Add(_("Time2"));
    return names;
}

// Below one sample per second the label shows seconds per sample instead.
wxString CProMainWindow::FormatSpeedText(float rate)
{
    if (rate < 1.0f && rate > 0.0f)
        return wxString::Format(wxT("%s: %d %s"), _("Speed"), static_cast<int>(1.0f / rate), _("sec/s"));
    return wxString::Format(wxT("%s: %d %s"), _("Speed"), static_cast<int>(rate), _("s/sec"));
}

void CProMainWindow::SetSpeedLabel(float rate)
{
    m_speed_label->SetLabel(FormatSpeedText(rate));
    Layout();
    Refresh();
}

void CProMainWindow::SetDisplayTimeLabel(bool layout)
{
    if (!m_doc)
        return;
    const double applied = m_doc->GetDataModule().GetDisplayWidth();
    // A NaN on either side counts as a change.
    if (!(applied == m_last_display_width))
        m_display_time_box->ChangeValue(m_doc->GetDisplayTimeText());
    m_last_display_width = applied;
    if (layout)
    {
        Layout();
        Refresh();
    }
}

namespace
{
// The number at the start of a text (in the user's locale) and what follows it;
// false when the text does not begin with a number.
bool LeadingNumber(const wxString& text, double& value, wxString& rest)
{
    constexpr size_t MAX_NUMBER_LENGTH = 64;
    wxString number = wxString(text).Trim(true).Trim(false);
    const wxString whole = number;
    number.Truncate(MAX_NUMBER_LENGTH);
    while (!number.empty() && !number.ToDouble(&value))
        number.RemoveLast();
    if (number.empty())
        return false;
    rest = whole.Mid(number.length()).Trim(true).Trim(false);
    return true;
}
}

// "h:m:s", "m:s" or plain seconds. The box shows widths below one second in
// milliseconds ("500.00 ms"); such a text keeps its unit, so that Enter on the
// box as shown does not make the width a thousand times larger.
double CProMainWindow::ParseDisplayTime(const wxString& text)
{
    const wxString trimmed = wxString(text).Trim(true).Trim(false);
    double value = 0.0;
    wxString rest;
    if (!trimmed.Contains(wxT(":")))
    {
        if (!LeadingNumber(trimmed, value, rest))
            return 0.0;
        return rest == _("ms") ? value / 1000.0 : value;
    }
    wxArrayString tokens = wxSplit(trimmed, ':', '\0');
    size_t next = 0;
    long hours = 0;
    long minutes = 0;
    if (tokens.size() > 2)
        tokens[next++].Trim(true).Trim(false).ToLong(&hours);
    if (tokens.size() - next > 1)
        tokens[next++].Trim(true).Trim(false).ToLong(&minutes);
    double seconds = 0.0;
    if (next < tokens.size() && !LeadingNumber(tokens[next], seconds, rest))
        seconds = 0.0;
    return static_cast<double>(hours) * 3600.0 + static_cast<double>(minutes) * 60.0 + seconds;
}

void CProMainWindow::ApplyTypedDisplayTime(const wxString& text)
{
    if (!m_doc)
        return;
    // A value not above 0 keeps the width and only re-applies the display.
    m_doc->SetDisplayTime(ParseDisplayTime(text));
    DrawGraph(false);
}

void CProMainWindow::OnDisplayTimeEnter(wxCommandEvent&)
{
    ApplyTypedDisplayTime(m_display_time_box->GetValue());
}

void CProMainWindow::OnDisplayTimeButton(wxCommandEvent&)
{
    if (!m_doc)
        return;
    std::unique_ptr<wxMenu> menu(m_doc->GetDisplayTimeMenu());
    PopupMenu(menu.get());
}

void CProMainWindow::OnPresetChosen(wxCommandEvent& event)
{
    if (!m_doc)
        return;
    m_doc->SetPresetDisplayTime(event.GetId() - CVgfDocument::PRESET_MENU_FIRST);
    m_redraw_needed = true;
    wxWakeUpIdle();
}

void CProMainWindow::OnManagePresets(wxCommandEvent&)
{
    if (m_doc)
        m_doc->EditPresetDisplayTimes();
}

void CProMainWindow::OnTimeFormatButton(wxCommandEvent&)
{
    const wxArrayString& names = GetTimeFormatTable();
    wxMenu menu;
    for (int i = 0; i < 3; ++i)
        menu.Append(ID_TIME_FORMAT_FIRST + i, names[static_cast<size_t>(i)]);
    PopupMenu(&menu);
}

void CProMainWindow::OnTimeFormatChosen(wxCommandEvent& event)
{
    SelectTimeFormat(event.GetId() - ID_TIME_FORMAT_FIRST);
}

void CProMainWindow::SelectTimeFormat(int mode)
{
    if (!m_doc || mode < 0 || mode > 2)
        return;
    m_doc->GetDataModule().SetTimeMode(mode);
    m_time_format_button->SetLabel(GetTimeFormatTable()[static_cast<size_t>(mode)]);
    wxString label;
    wxString value;
    m_t2t1_button->SetLabel(m_doc->GetCursorReadout(label, value));
    FillTimeAxisLabels();
    m_redraw_needed = true;
}

void CProMainWindow::OnT2T1Button(wxCommandEvent&)
{
    const wxArrayString names = GetReadoutFormatNames();
    wxMenu menu;
    for (size_t i = 0; i < names.size(); ++i)
        menu.Append(ID_READOUT_FIRST + static_cast<int>(i), names[i]);
    menu.Append(ID_ADD_METER, _("Add Meter"));
    PopupMenu(&menu);
}

void CProMainWindow::OnReadoutChosen(wxCommandEvent& event)
{
    SelectReadoutFormat(event.GetId() - ID_READOUT_FIRST);
}

void CProMainWindow::SelectReadoutFormat(int format)
{
    if (!m_doc || format < 0 || format > 3)
        return;
    m_doc->GetDataModule().SetReadoutKind(format);
    wxString label;
    wxString value;
    m_t2t1_button->SetLabel(m_doc->GetCursorReadout(label, value));
}

void CProMainWindow::SetCursorMode(int cursors)
{
    m_chart_panel->SetCursorType(cursors, m_recording_state != STATE_IDLE);
    if (m_recording_state != STATE_IDLE || !m_doc)
        return;
    wxString label;
    wxString value;
    m_t2t1_button->SetLabel(m_doc->GetCursorReadout(label, value));
}

void CProMainWindow::FillTimeAxisLabels()
{
    if (!m_doc)
        return;
    wxArrayString labels;
    m_doc->GetDataModule().GetTimeAxisLabels(labels);
    for (size_t i = 0; i < m_time_axis_labels.size(); ++i)
        m_time_axis_labels[i]->SetLabel(i < labels.size() ? labels[i] : wxString());
    PlaceTimeAxisLabels();
}

// The labels name the times of the samples at 0, 1/4, 1/2 and 3/4 of the
// display and of its last sample: each stands under its sample, the first
// starting there, the last ending there and the others centred on it.
void CProMainWindow::PlaceTimeAxisLabels()
{
    if (!m_doc)
        return;
    // The data module names the times of its own display points.
    const double points = m_doc->GetDataModule().GetDisplayPoints();
    const int y = m_axis_spacer->GetPosition().y;
    const int strip = m_mark_strip->GetPosition().x;
    const int width = m_chart_host->GetClientSize().GetWidth();
    const double left = GetGraphLeft();
    for (int i = 0; i < TIME_AXIS_LABEL_COUNT; ++i)
    {
        wxStaticText* label = m_time_axis_labels[static_cast<size_t>(i)];
        if (!(points > 0.0) || label->GetLabel().empty())
        {
            label->Hide();
            continue;
        }
        const double sample = i == TIME_AXIS_LABEL_COUNT - 1 ? static_cast<int>(points - 1)
                                                             : static_cast<int>(i * points * 0.25);
        const int x = static_cast<int>(CMarksBar::HostXOfSample(sample, points, width, left, strip));
        const wxSize size = label->GetBestSize();
        int at = x - size.x / 2;
        if (i == 0)
            at = x;
        else if (i == TIME_AXIS_LABEL_COUNT - 1)
            at = x - size.x;
        label->SetSize(at, y, size.x, size.y);
        label->Show();
    }
    // On narrow graphs the middle labels give way: none may cover another.
    constexpr int gap = 4;
    const int lastLeft = m_time_axis_labels.back()->GetPosition().x;
    int right = m_time_axis_labels.front()->GetRect().GetRight();
    for (int i = 1; i < TIME_AXIS_LABEL_COUNT - 1; ++i)
    {
        wxStaticText* label = m_time_axis_labels[static_cast<size_t>(i)];
        if (!label->IsShown())
            continue;
        const wxRect rect = label->GetRect();
        if (rect.x < right + gap || rect.GetRight() + gap > lastLeft)
            label->Hide();
        else
            right = rect.GetRight();
    }
}

void CProMainWindow::PlaceLabelsUnderCharts()
{
    PlaceTimeAxisLabels();
    PlaceMarkLabels();
}

void CProMainWindow::DrawGraph(bool force)
{
    m_redraw_needed = false;
    m_forced_redraw = false;
    if (!m_doc || !IsShown())
        return;
    if (!force && m_doc->SetDisplayTime(-1.0) != 0)
        return;
    const bool running = m_recording_state != STATE_IDLE;
    if (!running || m_display_paused)
    {
        if (!force)
            m_chart_panel->RedrawCharts();
        else
            // Moved cursors: the charts draw them over their pictures; the values follow.
            m_chart_panel->UpdateFnValues();
    }
    else
        m_chart_panel->RedrawCharts();
    wxString label;
    wxString value;
    const wxString readout = m_doc->GetCursorReadout(label, value);
    m_t2t1_button->SetLabel(readout);
    if (m_t2t1_meter)
    {
        m_t2t1_meter->SetLabel(readout);
        m_t2t1_meter->Refresh();
    }
    FillTimeAxisLabels();
    PlaceMarkLabels();
    for (wxPanel* bar : m_bp_bars)
        if (bar && bar->IsShown())
            static_cast<CBPBarPanel*>(bar)->UpdateFnValues();
    if (IsMetabolicPanelShown())
        m_metabolic_bars[0]->UpdateResults();
    if (IsMixingChamberPanelShown())
        m_metabolic_bars[1]->UpdateResults();
    if (m_pv_loop_bar->IsShown())
        m_pv_loop_bar->UpdateResults();
    if (m_osb_bar->IsShown())
        m_osb_bar->UpdateResults();
    if (!running)
    {
        // Without a layout and a repaint of the whole window: every scroll step and
        // zoom then drew each of its controls again. What changed draws itself (the
        // read-out lays its bar out when its size changes).
        SetDisplayTimeLabel(false);
        m_doc->SetScrollBar(*m_display_scroll);
    }
    else if (const double applied = m_doc->GetDataModule().GetDisplayWidth(); !(applied == m_last_display_width))
    {
        m_display_time_box->ChangeValue(m_doc->GetDisplayTimeText());
        m_last_display_width = applied;
    }
    if (m_charts_drawn)
        m_charts_drawn();
}

void CProMainWindow::OnDisplayScroll(wxScrollEvent& event)
{
    if (m_doc)
        m_doc->OnScroll(event);
    DrawGraph(false);
    event.Skip();
}

void CProMainWindow::OnSweepScroll(wxScrollEvent&)
{
    UpdateSweepGrid();
}

void CProMainWindow::OnAutoScale(wxCommandEvent&)
{
    if (m_doc)
        m_doc->AutoScaleAllChannels();
}

void CProMainWindow::OnViewChangedCommand(wxCommandEvent&)
{
    OnViewChanged();
}

void CProMainWindow::OnViewChanged()
{
    WriteDiagnosticLog(wxT("CProMainWindow::OnViewChanged() entered \n"));
    m_chart_panel->ChangeView();
    WriteDiagnosticLog(wxT("CProMainWindow::OnViewChanged:SetDisplayTimeLabel \n"));
    SetDisplayTimeLabel(true);
    if (m_doc)
        SetSpeedLabel(m_doc->GetSamplingRate());
    WriteDiagnosticLog(wxT("CProMainWindow::OnViewChanged:UpdateSweepGrid \n"));
    UpdateSweepGrid();
    WriteDiagnosticLog(wxT("CProMainWindow::OnViewChanged: after UpdateSweepGrid \n"));
    if (m_doc)
    {
        const int mode = m_doc->GetDataModule().GetTimeMode();
        if (mode >= 0 && mode <= 2)
            m_time_format_button->SetLabel(GetTimeFormatTable()[static_cast<size_t>(mode)]);
    }
    ApplyViewPanels();
    m_axis_spacer->SetMinSize(wxSize(GetGraphLeft(), -1));
    m_chart_host->Layout();
    Layout();
    PlaceLabelsUnderCharts();
    Refresh();
    WriteDiagnosticLog(wxT("CProMainWindow::OnViewChanged() exit \n"));
}

void CProMainWindow::OnAcqSettingsChanged()
{
    WriteDiagnosticLog(wxT("CProMainWindow::OnAcqSettingsChanged() entered \n"));
    if (m_doc)
        m_mark_list = &m_doc->GetMarkList();
    // The stimulator panel follows the outputs whether it is shown or not, and
    // a change of settings does not take a shown panel away.
    const bool stimShown = IsStimToolbarShown();
    FillStimToolbar();
    OnViewChanged();
    if (stimShown && !IsStimToolbarShown())
        ShowToolPanel(m_stim_toolbar_panel, true);
    WriteDiagnosticLog(wxT("CProMainWindow::OnAcqSettingsChanged() : DrawGraph \n"));
    DrawGraph(false);
    StartServer();
    WriteDiagnosticLog(wxT("CProMainWindow::OnAcqSettingsChanged() : exited \n"));
}

void CProMainWindow::OnFileChanged(bool flag)
{
    WriteDiagnosticLog(wxT("CProMainWindow::OnFileChanged entered \n"));
    // A new file brings its own record: the PV-loop bar only rebuilds meanwhile.
    const bool wasBusy = CPVLoopBarPanel::IsSetupBusy();
    if (flag)
        CPVLoopBarPanel::SetSetupBusy(true);
    m_context_sweep = -1;
    UpdatePresetMarkDropdown();
    SetCursorMode(2);
    m_chart_panel->OnFileChanged();
    if (m_doc && IsERGStimPanelShown())
        GetErgStimulatorPanel()->SetStimSettings(m_doc->GetAcquisitionSettings().GetERGStimParameters());
    if (flag)
        CPVLoopBarPanel::SetSetupBusy(wasBusy);
    WriteDiagnosticLog(wxT("CProMainWindow::OnFileChanged exited\n"));
}

void CProMainWindow::OnCursorsChanged(wxCommandEvent& event)
{
    m_redraw_needed = true;
    m_forced_redraw = true;
    event.Skip();
}

void CProMainWindow::OnNewData()
{
    if (!m_display_paused)
        m_redraw_needed = true;
}
