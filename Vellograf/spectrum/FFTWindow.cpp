#include "spectrum/FFTWindow.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymChGraph.h"
#include "charts/KymFFTChart.h"
#include "data/ExportParameters.h"
#include "data/Matlab.h"
#include "document/VgfDocument.h"
#include "foundation/Folders.h"
#include "spectrum/SpectrumAxis.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cmath>

namespace
{
const char* const RESOLUTION_TEXTS[6] = {"10 Hz", "1 Hz", "0.1 Hz", "0.01 Hz", "0.001 Hz", "0.0001 Hz"};
// Live spectra are recomputed ten times a second at most.
constexpr int LIVE_INTERVAL_MS = 100;

// Writes a text file through a temporary file beside the target, renamed over it
// when everything was written: a failed export keeps the old file.
template <typename Body>
int WriteTextAtomically(const wxString& path, Body body)
{
    wxLogNull quiet;
    wxTempFileOutputStream file(path);
    if (!file.IsOk())
        return CFFTWindow::EXPORT_FAILED;
    {
        wxTextOutputStream text(file, wxEOL_DOS, wxConvUTF8);
        body(text);
        text.Flush();
    }
    if (!file.IsOk() || !file.Commit())
        return CFFTWindow::EXPORT_FAILED;
    return CFFTWindow::EXPORT_OK;
}
}   // namespace

CFFTWindow::CFFTWindow(wxWindow* parent, wxWindowID id, CVgfDocument* doc, const wxPoint& pos, const wxSize& size,
                       long style)
    : wxPanel(parent, id, pos, size, style, wxT("panel")), m_doc(doc), m_live_timer(this)
{
    m_fft_columns = spectrum::DefaultColumns();
    CreateControls();
    Bind(wxEVT_IDLE, &CFFTWindow::OnIdle, this);
    Bind(wxEVT_TIMER, &CFFTWindow::OnLiveTimer, this);
    Bind(wxEVT_BUTTON, &CFFTWindow::OnZoomIn, this, ID_ZOOM_IN);
    Bind(wxEVT_BUTTON, &CFFTWindow::OnAutoScale, this, ID_AUTOSCALE);
    Bind(wxEVT_BUTTON, &CFFTWindow::OnZoomOut, this, ID_ZOOM_OUT);
    Bind(wxEVT_BUTTON, &CFFTWindow::OnHalfDisplayTime, this, ID_HALF_SPAN);
    Bind(wxEVT_BUTTON, &CFFTWindow::OnZoomBetweenCursors, this, ID_ZOOM_CURSORS);
    Bind(wxEVT_BUTTON, &CFFTWindow::OnDoubleDisplayTime, this, ID_DOUBLE_SPAN);
    Bind(wxEVT_BUTTON, &CFFTWindow::OnResetCursors, this, ID_RESET_CURSORS);
    Bind(wxEVT_SCROLL_TOP, &CFFTWindow::OnBinScroll, this, ID_BIN_SCROLL);
    Bind(wxEVT_SCROLL_BOTTOM, &CFFTWindow::OnBinScroll, this, ID_BIN_SCROLL);
    Bind(wxEVT_SCROLL_LINEUP, &CFFTWindow::OnBinScroll, this, ID_BIN_SCROLL);
    Bind(wxEVT_SCROLL_LINEDOWN, &CFFTWindow::OnBinScroll, this, ID_BIN_SCROLL);
    Bind(wxEVT_SCROLL_PAGEUP, &CFFTWindow::OnBinScroll, this, ID_BIN_SCROLL);
    Bind(wxEVT_SCROLL_PAGEDOWN, &CFFTWindow::OnBinScroll, this, ID_BIN_SCROLL);
    Bind(wxEVT_SCROLL_THUMBTRACK, &CFFTWindow::OnBinScroll, this, ID_BIN_SCROLL);
    Bind(wxEVT_SCROLL_THUMBRELEASE, &CFFTWindow::OnBinScroll, this, ID_BIN_SCROLL);
    Bind(wxEVT_SCROLL_CHANGED, &CFFTWindow::OnBinScroll, this, ID_BIN_SCROLL);
    Bind(wxEVT_COMBOBOX, &CFFTWindow::OnResolution, this, ID_RESOLUTION);
    Bind(wxEVT_CHECKBOX, &CFFTWindow::OnNormalize, this, ID_NORMALIZE);
    Bind(wxEVT_CHART_CURSOR_MOVED, &CFFTWindow::OnSpectrumValuesChanged, this, ID_CHART);
    Bind(wxEVT_CHART_CURSOR_MOVED, &CFFTWindow::OnTimeCursorsMoved, this, ID_TIME_CHART);
    Bind(wxEVT_MENU, &CFFTWindow::OnCopyGraph, this, ID_COPY_GRAPH);
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) {
        wxMenu menu;
        menu.Append(ID_COPY_GRAPH, _("Copy Graph"));
        PopupMenu(&menu);
    });
}

CFFTWindow::~CFFTWindow()
{
    m_live_timer.Stop();
}

void CFFTWindow::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_splitter = new wxSplitterWindow(this, 17271, wxDefaultPosition, wxSize(100, 100),
                                      wxSP_3DBORDER | wxSP_3DSASH | wxSP_LIVE_UPDATE | wxNO_BORDER);
    m_splitter->SetMinimumPaneSize(40);
    top->Add(m_splitter, 1, wxEXPAND | wxALL, 1);

    // Upper pane: the analysed channel's trace with the time cursors.
    auto* upper = new wxPanel(m_splitter, 17272, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL,
                              wxT("panel"));
    auto* upperSizer = new wxBoxSizer(wxVERTICAL);
    upper->SetSizer(upperSizer);
    m_snap_check = new wxCheckBox(upper, ID_SNAP, _("SnapToGrid"));
    m_snap_check->SetValue(true);
    upperSizer->Add(m_snap_check, 0, wxLEFT | wxTOP, 5);
    m_time_panel = new CkymChGraph(upper, ID_TIME_CHART, wxDefaultPosition, wxSize(-1, 100));
    upperSizer->Add(m_time_panel, 1, wxEXPAND | wxALL, 5);

    // Lower pane: tool row, values sheet, axes, chart and bin scroll bar.
    m_spectrum_pane = new wxPanel(m_splitter, ID_SPECTRUM_PANE, wxDefaultPosition, wxDefaultSize,
                                  wxSUNKEN_BORDER | wxTAB_TRAVERSAL, wxT("panel"));
    auto* lower = new wxBoxSizer(wxVERTICAL);
    m_spectrum_pane->SetSizer(lower);
    m_tool_sizer = new wxBoxSizer(wxHORIZONTAL);
    lower->Add(m_tool_sizer, 0, wxEXPAND);
    m_title = new wxStaticText(m_spectrum_pane, ID_TITLE, _("Power Spectrum of Channel 1"));
    m_tool_sizer->Add(m_title, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    const struct
    {
        int id;
        const char* label;
        const char* tip;
    } tools[] = {{ID_ZOOM_IN, "+", "Zoom In"},
                 {ID_AUTOSCALE, "A", "AutoScale"},
                 {ID_ZOOM_OUT, "-", "Zoom Out"},
                 {ID_HALF_SPAN, "1/2", "Half Display time"},
                 {ID_ZOOM_CURSORS, "|<>|", "Zoom between Cursors"},
                 {ID_DOUBLE_SPAN, "x2", "Double Display Time"},
                 {ID_RESET_CURSORS, "||", ""}};
    for (const auto& tool : tools)
    {
        auto* button = new wxButton(m_spectrum_pane, tool.id, tool.label, wxDefaultPosition, wxDefaultSize,
                                    wxBU_EXACTFIT, wxDefaultValidator, wxT("button"));
        if (*tool.tip)
            button->SetToolTip(wxGetTranslation(tool.tip));
        m_tool_sizer->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);
    }
    m_tool_sizer->Add(new wxStaticText(m_spectrum_pane, wxID_STATIC, _("Frequency Resolution =")), 0,
                      wxALIGN_CENTER_VERTICAL | wxALL, 5);
    wxArrayString choices;
    for (const char* text : RESOLUTION_TEXTS)
        choices.Add(wxGetTranslation(text));
    m_resolution = new wxComboBox(m_spectrum_pane, ID_RESOLUTION, _("1 Hz"), wxDefaultPosition, wxDefaultSize,
                                  choices, wxCB_READONLY, wxDefaultValidator, wxT("comboBox"));
    m_resolution->SetSelection(1);
    m_tool_sizer->Add(m_resolution, 0, wxALIGN_CENTER_VERTICAL);
    m_normalize_check = new wxCheckBox(m_spectrum_pane, ID_NORMALIZE, _("Normalize"));
    m_tool_sizer->Add(m_normalize_check, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);

    m_fft_sheet = new wxGrid(m_spectrum_pane, ID_SHEET, wxDefaultPosition, wxSize(-1, 55));
    m_fft_sheet->CreateGrid(1, 1);
    m_fft_sheet->EnableEditing(false);
    m_fft_sheet->SetRowLabelSize(1);
    m_fft_sheet->SetColLabelSize(19);
    lower->Add(m_fft_sheet, 0, wxEXPAND);

    auto* chartRow = new wxBoxSizer(wxHORIZONTAL);
    m_power_axis = new CSpectrumAxis(m_spectrum_pane, ID_POWER_AXIS, true, wxSize(65, -1));
    chartRow->Add(m_power_axis, 0, wxEXPAND);
    m_chart = new CkymFFTChart(m_spectrum_pane, ID_CHART, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    chartRow->Add(m_chart, 1, wxEXPAND);
    lower->Add(chartRow, 1, wxEXPAND | wxALL, 5);

    auto* axisRow = new wxBoxSizer(wxHORIZONTAL);
    m_bin_scroll = new wxScrollBar(m_spectrum_pane, ID_BIN_SCROLL, wxDefaultPosition, wxSize(65, -1), wxSB_HORIZONTAL,
                                   wxDefaultValidator, wxT("scrollBar"));
    m_bin_scroll->SetScrollbar(0, 1, 100, 1);
    axisRow->Add(m_bin_scroll, 0, wxALIGN_CENTER_VERTICAL);
    m_freq_axis = new CSpectrumAxis(m_spectrum_pane, ID_FREQ_AXIS, false, wxSize(-1, 35));
    axisRow->Add(m_freq_axis, 1);
    lower->Add(axisRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 5);
    // The chart's grid follows the axes' ticks.
    m_chart->m_x_axis = m_freq_axis;
    m_chart->m_y_axis = m_power_axis;
    m_chart->SetSpectrum(nullptr, &m_spectrum);

    m_splitter->SplitHorizontally(upper, m_spectrum_pane, 150);
    RebuildSpectrumTable();
}

float CFFTWindow::Rate() const
{
    return DisplayState().m_sampling_rate;
}

float CFFTWindow::BinCountF() const
{
    return Rate() * m_fft_seconds * 0.5f;
}

// ---- Activation, channel and calculation ----

void CFFTWindow::ActivateWindow()
{
    wxLogDebug("CFFTWindow::ActivateWindow entered");
    m_x_start = 0.0f;
    m_x_end = 1.0f;
    m_power_min = 0.0f;
    m_power_max = 1.0f;
    m_time_panel->Show();
    UpdateChannels();
    RebuildSpectrumTable();
    if (!m_live_timer.IsRunning())
        m_live_timer.Start(LIVE_INTERVAL_MS);
    wxLogDebug("CFFTWindow::ActivateWindow exited");
}

void CFFTWindow::UpdateChannels()
{
    m_channel = nullptr;
    if (m_doc)
    {
        std::vector<CDisplayChannel>& channels = m_doc->GetDataModule().GetDisplayChannels();
        if (m_fft_ch < 0)
            m_channel = channels.empty() ? nullptr : &channels.front();
        else
            m_channel = m_doc->FindDsplChannelByMappedIndex(m_fft_ch);
    }
    m_time_panel->SetDisplayChannel(m_channel);
    m_chart->SetSpectrum(m_channel, &m_spectrum);
    if (m_channel)
    {
        m_title->SetLabel(wxString::Format(_("Power Spectrum of %s"), m_channel->GetTitle()));
        m_tool_sizer->Layout();
        CalculateSpectrum();
    }
    m_refresh_pending = true;
}

bool CFFTWindow::CalculateSpectrum()
{
    if (!m_channel)
        return false;
    bool ok = false;
    if (CkymBaseChart::IsOnline())
    {
        // While recording the newest whole segments of the live window are read as
        // the live charts read them; waiting for a full segment is no error.
        ok = m_channel->CalculateOnlineFFT(m_spectrum, m_fft_seconds, m_normalize_check->GetValue());
        ++m_live_updates;
    }
    else
    {
        ok = m_channel->CalculateFFT(m_spectrum, m_fft_seconds, m_snap_check->GetValue(), true,
                                     m_normalize_check->GetValue());
        if (!ok)
            wxLogMessage(_("Insufficient data in selection to calculate spectrum at requested resolution"));
    }
    m_redraw_pending = true;
    return ok;
}

void CFFTWindow::SetResolution(int choice)
{
    if (choice >= 0 && choice < static_cast<int>(std::size(RESOLUTION_SECONDS)))
    {
        m_fft_seconds = RESOLUTION_SECONDS[choice];
        m_resolution->SetSelection(choice);
    }
    CalculateSpectrum();
}

void CFFTWindow::OnResolution(wxCommandEvent&)
{
    SetResolution(m_resolution->GetSelection());
}

void CFFTWindow::OnNormalize(wxCommandEvent& event)
{
    CalculateSpectrum();
    OnAutoScale(event);
}

// ---- Values sheet ----

void CFFTWindow::RebuildSpectrumTable()
{
    const int c = static_cast<int>(m_fft_columns.size());
    wxGridUpdateLocker lock(m_fft_sheet);
    const int have = m_fft_sheet->GetNumberCols();
    if (have < c + 1)
        m_fft_sheet->AppendCols(c + 1 - have);
    else if (have > c + 1)
        m_fft_sheet->DeleteCols(0, have - c - 1);
    for (int i = 0; i < c; ++i)
    {
        m_fft_sheet->SetColMinimalWidth(i, 70);
        m_fft_sheet->SetColSize(i, std::max(m_fft_columns[static_cast<size_t>(i)].m_width, 70));
        m_fft_sheet->SetColLabelValue(i, m_fft_columns[static_cast<size_t>(i)].m_label);
        // A label wider than its column is shown whole.
        if (m_fft_sheet->GetColSize(i) < m_fft_sheet->GetTextExtent(m_fft_columns[static_cast<size_t>(i)].m_label).x + 8)
            m_fft_sheet->AutoSizeColLabelSize(i);
    }
    m_fft_sheet->SetColLabelValue(c, _("Add Function"));
    m_fft_sheet->AutoSizeColLabelSize(c);
    UpdateSpectrumValues();
}

void CFFTWindow::UpdateSpectrumValues()
{
    int a = -1, b = -1;
    m_chart->GetCursorBins(a, b);
    const int precision = m_doc ? m_doc->GetDataModule().GetDisplaySettings().m_data_precision : 3;
    const std::vector<wxString> texts =
        spectrum::CalculatePowerSpectrum(m_fft_columns, a, b, m_spectrum, Rate(), precision, m_channel != nullptr);
    for (size_t i = 0; i < texts.size() && static_cast<int>(i) < m_fft_sheet->GetNumberCols(); ++i)
    {
        const int column = static_cast<int>(i);
        m_fft_sheet->SetCellValue(0, column, texts[i]);
        // A value wider than its column widens it, so that no digit is cut off.
        const int needed = m_fft_sheet->GetTextExtent(texts[i]).x + 8;
        if (m_fft_sheet->GetColSize(column) < needed)
            m_fft_sheet->SetColSize(column, needed);
    }
}

void CFFTWindow::OnSpectrumValuesChanged(wxCommandEvent&)
{
    UpdateSpectrumValues();
}

void CFFTWindow::OnTimeCursorsMoved(wxCommandEvent&)
{
    if (!m_channel)
        return;
    // A drag sends many moves: the new selection is analysed once, at the next
    // idle time.
    m_recalculate_pending = true;
    m_refresh_pending = true;
}

// ---- Zoom, axes and deferred refresh ----

void CFFTWindow::ApplyZoom()
{
    m_x_start = std::max(m_x_start, 0.0f);
    m_x_end = std::min(m_x_end, 1.0f);
    m_power_min = std::max(m_power_min, 0.0f);
    if (m_channel)
    {
        const float f = BinCountF();
        if (f > 0.0f)
        {
            // Snapped down to whole bins; the small allowance keeps a span that
            // already ends on a bin from losing it to rounding of the fraction.
            m_x_end = static_cast<float>(static_cast<int>(f * m_x_end + 1e-3f)) / f;
            m_x_start = static_cast<float>(static_cast<int>(f * m_x_start + 1e-3f)) / f;
        }
        m_chart->SetRange(m_x_start, m_x_end, m_power_min, m_power_max);
        const int thumb = static_cast<int>((m_x_end - m_x_start) * f);
        m_bin_scroll->SetScrollbar(static_cast<int>(f * m_x_start), thumb, static_cast<int>(f), thumb);
        m_bin_scroll->Refresh();
    }
    UpdateAxes();
    UpdateSpectrumValues();
    m_redraw_pending = false;
}

void CFFTWindow::UpdateAxes()
{
    if (!m_channel)
        return;
    const wxColour foreground = *wxBLACK;
    m_power_axis->SetAxis(_("Power"), m_power_min, m_power_max, foreground);
    const double nyquist = Rate() / 2.0;
    m_freq_axis->SetAxis(_("Frequency (Hz)"), nyquist * m_x_start, nyquist * m_x_end, foreground);
    m_chart->Refresh();
}

void CFFTWindow::RefreshAll()
{
    ++m_refreshes;
    if (m_recalculate_pending)
    {
        m_recalculate_pending = false;
        CalculateSpectrum();
    }
    m_time_panel->Redraw();
    ApplyZoom();
    m_refresh_pending = false;
}

void CFFTWindow::OnIdle(wxIdleEvent& event)
{
    if (m_refresh_pending)
        RefreshAll();
    else if (m_redraw_pending)
        ApplyZoom();
    event.Skip();
}

void CFFTWindow::RedrawWindow(bool now)
{
    if (now)
    {
        RefreshAll();
        return;
    }
    m_refresh_pending = true;
    wxWakeUpIdle();
}

void CFFTWindow::ScrollDisplay(int tenths)
{
    if (m_doc)
        m_doc->ScrollDisplay(tenths);
    m_refresh_pending = true;
}

// Live: the spectrum follows the recording at most ten times a second; the first
// paint after the recording analyses the recorded selection again.
void CFFTWindow::OnLiveTimer(wxTimerEvent&)
{
    const bool live = CkymBaseChart::IsOnline();
    if (!IsShownOnScreen() || !m_channel || (!live && !m_was_live))
    {
        m_was_live = live && m_channel;
        return;
    }
    m_was_live = live;
    CalculateSpectrum();
    if (live && m_power_max <= m_power_min + 0.0f)
        m_power_max = m_power_min + 1.0f;
    if (live)
    {
        wxCommandEvent none;
        OnAutoScale(none);
    }
    m_refresh_pending = true;
}

void CFFTWindow::OnHalfDisplayTime(wxCommandEvent&)
{
    m_x_end = m_x_start + (m_x_end - m_x_start) / 2.0f;
    m_redraw_pending = true;
}

void CFFTWindow::OnDoubleDisplayTime(wxCommandEvent&)
{
    const float w = 2.0f * (m_x_end - m_x_start);
    m_x_end = m_x_start + w;
    if (m_x_end > 1.0f)
    {
        m_x_end = 1.0f;
        m_x_start = std::max(1.0f - w, 0.0f);
    }
    m_redraw_pending = true;
}

void CFFTWindow::OnZoomBetweenCursors(wxCommandEvent&)
{
    const int n = static_cast<int>(m_spectrum.size());
    int a = -1, b = -1;
    m_chart->GetCursorBins(a, b);
    if (n <= 0 || a < 0 || b <= a)
        return;
    m_x_start = static_cast<float>(a) / n;
    m_x_end = static_cast<float>(std::min(b, n)) / n;
    m_redraw_pending = true;
}

void CFFTWindow::OnResetCursors(wxCommandEvent&)
{
    m_chart->SetCursorBins(-1, -1);
    m_redraw_pending = true;
}

void CFFTWindow::OnBinScroll(wxScrollEvent& event)
{
    if (!m_channel)
        return;
    const float f = BinCountF();
    if (f <= 0.0f)
        return;
    const float w = m_x_end - m_x_start;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLL_LINEUP)
        m_x_start = std::max(m_x_start - 1.0f / f, 0.0f);
    else if (type == wxEVT_SCROLL_LINEDOWN)
        m_x_start += 1.0f / f;
    else
        m_x_start = static_cast<float>(event.GetPosition()) / f;
    m_x_end = m_x_start + w;
    if (m_x_end > 1.0f)
    {
        m_x_end = 1.0f;
        m_x_start = 1.0f - w;
    }
    ApplyZoom();
}

void CFFTWindow::OnZoomIn(wxCommandEvent&)
{
    const float c = (m_power_max + m_power_min) / 2.0f;
    const float q = (m_power_max - m_power_min) / 4.0f;
    m_power_min = c - q;
    m_power_max = c + q;
    m_redraw_pending = true;
}

void CFFTWindow::OnZoomOut(wxCommandEvent&)
{
    const float c = (m_power_max + m_power_min) / 2.0f;
    const float d = m_power_max - m_power_min;
    m_power_min = c - d;
    m_power_max = c + d;
    if (!m_spectrum.empty())
    {
        const auto [low, high] = std::minmax_element(m_spectrum.begin(), m_spectrum.end());
        m_power_max = std::min(m_power_max, static_cast<float>(1.1 * *high));
        m_power_min = std::min(m_power_min, static_cast<float>(0.8 * *low));
    }
    m_redraw_pending = true;
}

void CFFTWindow::OnAutoScale(wxCommandEvent&)
{
    const int n = static_cast<int>(m_spectrum.size());
    const int first = std::clamp(static_cast<int>(static_cast<float>(n) * m_x_start), 0, n);
    const int end = std::clamp(static_cast<int>(static_cast<float>(n) * m_x_end), 0, n);
    // An empty span keeps the range.
    if (end > first)
    {
        const auto [low, high] = std::minmax_element(m_spectrum.begin() + first, m_spectrum.begin() + end);
        m_power_max = static_cast<float>(1.1 * *high);
        m_power_min = static_cast<float>(0.8 * *low);
        if (!(m_power_max > m_power_min))
            m_power_max = m_power_min + 1.0f;
    }
    m_redraw_pending = true;
}

// ---- Pictures ----

// The window is painted first, so the children's pictures are current; then a
// white 24-bit bitmap of the size.
wxBitmap CFFTWindow::FreshBlankPicture(const wxSize& size)
{
    Refresh();
    Update();
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap CFFTWindow::GetSpectrumPaneBitmap()
{
    wxBitmap bitmap = FreshBlankPicture(m_spectrum_pane->GetClientSize());
    wxMemoryDC dc(bitmap);
    // Each drawn child paints its own offscreen picture into place.
    auto place = [&](wxWindow* w, const wxBitmap& picture) {
        const wxPoint at = w->GetPosition();
        dc.DrawBitmap(picture, at.x, at.y, false);
    };
    place(m_chart, m_chart->GetBitmap());
    place(m_power_axis, m_power_axis->Render());
    wxPoint axisAt = m_freq_axis->GetPosition();
    dc.DrawBitmap(m_freq_axis->Render(), axisAt.x, axisAt.y, false);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(m_title->GetLabel(), m_title->GetPosition());
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap CFFTWindow::GetWindowBitmap()
{
    wxBitmap bitmap = FreshBlankPicture(GetClientSize());
    wxMemoryDC dc(bitmap);
    const wxPoint timeAt = m_time_panel->GetScreenPosition() - GetScreenPosition();
    dc.DrawBitmap(m_time_panel->GetBitmap(), timeAt.x, timeAt.y, false);
    const wxPoint paneAt = m_spectrum_pane->GetScreenPosition() - GetScreenPosition();
    dc.DrawBitmap(GetSpectrumPaneBitmap(), paneAt.x, paneAt.y, false);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CFFTWindow::OnCopyGraph(wxCommandEvent&)
{
    if (!wxTheClipboard->Open())
        return;
    wxTheClipboard->SetData(new wxBitmapDataObject(GetSpectrumPaneBitmap()));
    wxTheClipboard->Close();
}

// ---- Exports ----

int CFFTWindow::Export(const wxString& path)
{
    if (!m_channel)
        return EXPORT_FAILED;
    const int dot = path.Find('.', true);
    const wxString extension = dot == wxNOT_FOUND ? wxString() : path.Mid(static_cast<size_t>(dot) + 1);
    // Searched in this order, case-sensitively; the first piece found decides.
    if (extension.Contains(wxS("txt")))
    {
        const int choice = m_doc ? m_doc->GetDataModule().GetDisplaySettings().m_data_separator : 1;
        return WriteColumns(path, GetDataSeparator(choice));
    }
    if (extension.Contains(wxS("mat")))
        return WriteMatlab(path);
    if (extension.Contains(wxS("dat")))
        return WriteDADiSP(path);
    if (extension.Contains(wxS("xls")))
        return WriteColumns(path, wxS("\t"));
    return EXPORT_FAILED;
}

int CFFTWindow::WriteColumns(const wxString& path, const wxString& separator)
{
    const std::vector<double> values = m_spectrum;
    const float seconds = m_fft_seconds;
    return WriteTextAtomically(path, [&](wxTextOutputStream& text) {
        text << _("Frequency (Hz)") << separator << _("FFT") << wxS("\n");
        for (size_t i = 0; i < values.size(); ++i)
            text << wxString::Format(wxS("%f"), static_cast<double>(static_cast<float>(i) / seconds)) << separator
                 << wxString::Format(wxS("%g"), values[i]) << wxS("\n");
    });
}

int CFFTWindow::WriteDADiSP(const wxString& path)
{
    const std::vector<double> values = m_spectrum;
    const float seconds = m_fft_seconds;
    return WriteTextAtomically(path, [&](wxTextOutputStream& text) {
        wxString series = wxS("Frequency,\t") + wxString(_("FFT")) + wxS("\n");
        series.Replace(wxS(" "), wxS("_"));
        text << wxS("VERSION \t NEXT \n ") << wxS("SERIES \t") << series << wxS("FILE_TYPE \t ASCII \n ")
             << wxS("STORAGE_MODE \t INTERLACED \n ") << wxS("NUM_SERIES \t 2 \n") << wxS("NUM_COLUMNS \t 2\n")
             << wxS("NUM_SAMPS \t ") << wxString::Format(wxS("%zu"), values.size()) << wxS(" \n ")
             << wxS("VERT_UNITS \t") << _("Power") << wxS("\n") << wxS("COMMENT \tExported from ")
             << wxS("VellografZed") << wxS("\n") << wxS("DATA\n");
        for (size_t i = 0; i < values.size(); ++i)
            text << wxString::Format(wxS("%f"), static_cast<double>(static_cast<float>(i) / seconds)) << wxS("\t")
                 << wxString::Format(wxS("%g"), values[i]) << wxS("\n");
    });
}

// "n" (1), the selection's samples under the channel's title and the spectrum as
// "FFT", written beside the target and renamed over it: a failed export keeps the
// old file.
int CFFTWindow::WriteMatlab(const wxString& path)
{
    if (!m_channel)
        return EXPORT_FAILED;
    int32_t start = 0, end = 0;
    DisplayState().GetCursorIndexRange(&start, &end);
    std::vector<float> selection;
    for (int32_t i = start; i < end; ++i)
        selection.push_back(static_cast<float>(m_channel->GetDisplayValue(i)));
    const std::vector<double> spectrumValues = m_spectrum;
    CReplacedFile target(path);
    FILE* file = wxFopen(target.GetTemporaryPath(), wxT("wb"));
    if (file == nullptr)
        return EXPORT_FAILED;
    const CMatlab writer;
    const auto rows = static_cast<int64_t>(selection.size());
    const auto bins = static_cast<int64_t>(spectrumValues.size());
    bool ok = writer.WriteHeader(file, 1);
    ok = ok && writer.WriteFloatMatrix(file, m_channel->GetTitle(), rows, 1, selection.data()) == rows;
    ok = ok && writer.WriteDoubleMatrix(file, _("FFT"), bins, 1, spectrumValues.data()) == bins;
    ok = std::fclose(file) == 0 && ok;
    // Without a commit the temporary file goes and the target stays as it was.
    return ok && target.Commit() ? EXPORT_OK : EXPORT_FAILED;
}
