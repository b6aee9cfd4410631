/*
 * Shows the power spectrum of one channel beside its trace, with a row of computed values, and
 * exports or copies the result. A channel, resolution, cursor or normalising change ends in
 * CalculateSpectrum, which fills m_spectrum; the chart, the values row and the exports work from
 * that vector. Zoom is kept as fractions of the frequency span (m_x_start, m_x_end) and as a power
 * range, and ApplyZoom turns both into chart range, axes and scroll bar. Most handlers only set
 * m_refresh_pending or m_redraw_pending, and OnIdle then does the full or the lighter repaint
 * once. A timer repeats the calculation while a recording runs. The display channel and the column
 * lists belong to the document, so ActivateWindow or UpdateChannels has to run before there is
 * anything to analyse.
 */
#include "spectrum/FFTWindow.h"
#include "shared/FnColumnHeader.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymChGraph.h"
#include "charts/KymFFTChart.h"
#include "analysis/TextLineReader.h"
#include "data/ExportParameters.h"
#include "data/Matlab.h"
#include "document/VgfDocument.h"
#include "foundation/CheckedFile.h"
#include "foundation/Folders.h"
#include "foundation/TruncateToInt.h"
#include "shared/UiScale.h"
#include "shared/AppResources.h"
#include "shared/KymBitmapButton.h"
#include "shared/KymGrid.h"
#include "spectrum/SpectrumAxis.h"
#include "xy/XYwinChart.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/txtstrm.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
// The position in this list is the combo box selection, which SetResolution uses as the index into
// RESOLUTION_SECONDS. Both tables must keep the same order and length, or a text would select
// another segment length.
const char* const RESOLUTION_TEXTS[6] = {"10 Hz", "1 Hz", "0.1 Hz", "0.01 Hz", "0.001 Hz", "0.0001 Hz"};
// Live spectra are recomputed ten times a second at most.
constexpr int LIVE_INTERVAL_MS = 100;
// The nine kinds of scroll event of one scroll bar.
const wxEventTypeTag<wxScrollEvent> SCROLL_EVENTS[] = {
    wxEVT_SCROLL_TOP,          wxEVT_SCROLL_BOTTOM,     wxEVT_SCROLL_LINEUP,
    wxEVT_SCROLL_LINEDOWN,     wxEVT_SCROLL_PAGEUP,     wxEVT_SCROLL_PAGEDOWN,
    wxEVT_SCROLL_THUMBTRACK,   wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};

// A size at the user-interface scale, truncated.
int Scaled(int pixels)
{
    // The cast cuts the fraction: 19 pixels at a scale of 1.25 are 23.75 and become 23.
    return static_cast<int>(pixels * ui_scale_factor);
}

std::vector<FnColumnInfo> DefaultFFTColumns()
{
    // Converts the spectrum module's column description to the one the grids and the document use;
    // UpdateSpectrumValues converts the other way before it calculates.
    std::vector<FnColumnInfo> columns;
    for (const CSpectrumColumn& c : spectrum::DefaultColumns())
        columns.push_back({c.m_group, c.m_parameter, c.m_width, c.m_label});
    return columns;
}

// A sheet as the window uses it: no editing, a thin row label, nothing below
// the toolkit's smallest sizes.
void SetUpSheet(kymGrid* sheet, int rows)
{
    // The single column is only a start, as SetColumns lays out the real ones later. The function
    // header is created with no rows and so has labels alone; the values sheet gets one row for
    // its results.
    sheet->CreateGrid(rows, 1);
    sheet->EnableEditing(false);
    sheet->SetRowMinimalAcceptableHeight(0);
    sheet->SetColMinimalAcceptableWidth(0);
    sheet->SetColLabelSize(Scaled(19));
    sheet->SetRowLabelSize(1);
}

// Writes a text file through a temporary file beside the target, renamed over it
// when everything was written: a failed export keeps the old file, and `failure`
// says why.
template <typename Body>
int WriteTextAtomically(const wxString& path, Body body, wxString& failure)
{
    // The body writes "\n", which the text stream turns into CR LF and encodes as UTF-8. The flush
    // comes before the IsOk test so that a failure on the last buffered bytes still counts as a
    // failed export.
    const bool written = SaveFileAtomically(
        path,
        [&](wxOutputStream& file) {
            wxTextOutputStream text(file, wxEOL_DOS, wxConvUTF8);
            body(text);
            text.Flush();
            return file.IsOk();
        },
        &failure);
    return written ? CFFTWindow::EXPORT_OK : CFFTWindow::EXPORT_FAILED;
}
}   // namespace

CFFTWindow::CFFTWindow(wxWindow* parent, wxWindowID id, CVgfDocument* doc, const wxPoint& pos, const wxSize& size,
                       long style)
    : wxPanel(parent, id, pos, size, style, wxT("panel")), m_doc(doc), m_live_timer(this)
{
    // Has to precede CreateControls, which ends by building the values sheet: without a document
    // FFTColumns returns this list, and it would still be empty.
    m_own_fft_columns = DefaultFFTColumns();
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
    // All kinds are bound because OnBinScroll tells a one-line step from a thumb position by the
    // event type.
    for (const auto& type : SCROLL_EVENTS)
    {
        Bind(type, &CFFTWindow::OnBinScroll, this, ID_BIN_SCROLL);
        Bind(type, &CFFTWindow::OnFnGridColumnScroll, this, ID_FN_SCROLL);
        Bind(type, &CFFTWindow::OnTimeScroll, this, ID_TIME_SCROLL);
    }
    // The two grids exist only after CreateControls, so these bindings cannot move above it.
    BindColumnClicks(m_fft_sheet, &CFFTWindow::OnFFTColumnClick);
    BindColumnClicks(m_fn_header, &CFFTWindow::OnFnColumnClick);
    m_fn_header->Bind(wxEVT_GRID_COL_SIZE, &CFFTWindow::OnFnColumnSize, this);
    // How many header columns fit depends on the header's width: counted again
    // once a new size has been laid out.
    m_fn_header->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        CallAfter([this] { RebuildFunctionHeader(); });
    });
    // One handler serves a whole range of menu ids: the id itself names the parameter, and
    // OnAddFFTFn passes it on as it is.
    Bind(wxEVT_MENU, &CFFTWindow::OnAddFFTFn, this, ID_FIRST_FFT_FN, ID_LAST_FFT_FN);
    Bind(wxEVT_MENU, &CFFTWindow::OnDeleteFFTFn, this, ID_DELETE_FFT_FN);
    Bind(wxEVT_MENU, &CFFTWindow::OnDeleteFn, this, ID_DELETE_FN);
    Bind(wxEVT_MENU, &CFFTWindow::OnAddFn, this, ID_FIRST_FN, ID_LAST_FN);
    Bind(wxEVT_COMBOBOX, &CFFTWindow::OnResolution, this, ID_RESOLUTION);
    Bind(wxEVT_CHECKBOX, &CFFTWindow::OnNormalize, this, ID_NORMALIZE);
    Bind(wxEVT_CHART_CURSOR_MOVED, &CFFTWindow::OnSpectrumValuesChanged, this, ID_CHART);
    // The panel's graph and channel choice send these from inside the panel.
    Bind(wxEVT_CHART_CURSOR_MOVED, &CFFTWindow::OnTimeCursorsMoved, this, CXYwinChart::ID_GRAPH);
    // The graph reports the end of a cursor drag as a button event, while the moves during the
    // drag arrive as cursor events.
    Bind(wxEVT_BUTTON, &CFFTWindow::OnTimeCursorsDone, this, CXYwinChart::ID_GRAPH);
    Bind(wxEVT_COMBOBOX, &CFFTWindow::OnChannelChoice, this, CXYwinChart::ID_CHANNEL_CHOICE);
    Bind(wxEVT_MENU, &CFFTWindow::OnCopyGraph, this, ID_COPY_GRAPH);
    // The temporary owner of the menu lives until the full expression ends, so the menu outlasts
    // PopupMenu, which returns only after the menu has closed.
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent&) { PopupMenu(BuildWindowMenu().get()); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PopupMenu(BuildWindowMenu().get()); }, ID_MENU_BUTTON);
}

CFFTWindow::~CFFTWindow()
{
    // No tick may reach OnLiveTimer once the members it uses are being destroyed.
    m_live_timer.Stop();
}

void CFFTWindow::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    // The splitter is the only item of the window's sizer; its two panes each carry a sizer of
    // their own, and FitSash reads both minimum sizes.
    m_splitter = new wxSplitterWindow(this, 17271, wxDefaultPosition, wxSize(100, 100),
                                      wxSP_3DBORDER | wxSP_3DSASH | wxSP_LIVE_UPDATE | wxNO_BORDER);
    // FitSash keeps to this same limit when it computes a position itself.
    m_splitter->SetMinimumPaneSize(40);
    top->Add(m_splitter, 1, wxEXPAND | wxALL, 1);

    // Upper pane: the analysed channel's trace with the time cursors.
    auto* upper = new wxPanel(m_splitter, 17272, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL,
                              wxT("panel"));
    auto* upperSizer = new wxBoxSizer(wxVERTICAL);
    upper->SetSizer(upperSizer);
    // Snap check, column scroll bar and the function-name header.
    auto* headerRow = new wxBoxSizer(wxHORIZONTAL);
    upperSizer->Add(headerRow, 0, wxEXPAND | wxALL, 5);
    m_snap_check = new wxCheckBox(upper, ID_SNAP, _("SnapToGrid"));
    // At least 100 pixels, never narrower than its label needs.
    m_snap_check->SetMinSize(wxSize(std::max(Scaled(100), m_snap_check->GetBestSize().x), -1));
    // Snapping starts switched on. The box has no handler: CalculateSpectrum and OnTimeCursorsDone
    // read it when they run, so a click on it takes effect with the next calculation.
    m_snap_check->SetValue(true);
    headerRow->Add(m_snap_check, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);
    m_fn_scroll = new wxScrollBar(upper, ID_FN_SCROLL, wxDefaultPosition, wxSize(Scaled(70), -1), wxSB_HORIZONTAL,
                                  wxDefaultValidator, wxT("scrollBar"));
    m_fn_scroll->SetScrollbar(0, 1, 100, 1);
    headerRow->Add(m_fn_scroll, 0, wxALIGN_CENTER_VERTICAL | wxTOP | wxBOTTOM, 2);
    m_fn_header = new kymGrid(upper, ID_FN_HEADER, wxDefaultPosition, wxSize(-1, Scaled(20)), wxWANTS_CHARS,
                              wxT("wxSheet"));
    SetUpSheet(m_fn_header, 0);
    // The column scroll bar beside it does the scrolling.
    m_fn_header->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    headerRow->Add(m_fn_header, 1, wxALIGN_CENTER_VERTICAL);

    // Shows the trace of the analysed channel and owns the time cursors. Its minimum height enters
    // the upper sizer, and FitSash takes it out again to find the rows that cannot shrink.
    m_time_panel = new CXYwinChart(upper, ID_TIME_CHART, wxDefaultPosition, wxSize(-1, Scaled(100)),
                                   wxTAB_TRAVERSAL, _("FFT"));
    m_time_panel->SetDocument(m_doc);
    // Shown by the first activation, so that it binds no channel before then.
    m_time_panel->Hide();
    upperSizer->Add(m_time_panel, 1, wxEXPAND | wxALL, 5);

    // Five time labels under the trace: its left edge, quarter, middle, three
    // quarters and right edge. The stretching second and fourth labels centre
    // their texts on the quarter points between their fixed neighbours.
    auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
    upperSizer->Add(timeRow, 0, wxEXPAND);
    timeRow->Add(new wxStaticText(upper, wxID_STATIC, wxEmptyString), 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Width before scaling, text alignment and sizer proportion of each label. A proportion of 0
    // keeps the width and 1 takes a share of the spare room, so the middle label stays centred
    // under the trace.
    const struct
    {
        int width;
        long align;
        int proportion;
    } timeLabels[TIME_LABEL_COUNT] = {{90, wxALIGN_LEFT, 0},
                                      {90, wxALIGN_CENTER_HORIZONTAL, 1},
                                      {180, wxALIGN_CENTER_HORIZONTAL, 0},
                                      {90, wxALIGN_CENTER_HORIZONTAL, 1},
                                      {90, wxALIGN_RIGHT, 0}};
    for (int i = 0; i < TIME_LABEL_COUNT; ++i)
    {
        // Without automatic resizing a label keeps its width when RefreshAll sets a new text, so
        // the five positions do not wander with the length of the times. The alignment flag is
        // read again by GetWindowBitmap.
        auto* label = new wxStaticText(upper, ID_FIRST_TIME_LABEL + i, wxEmptyString, wxDefaultPosition,
                                       wxSize(Scaled(timeLabels[i].width), -1),
                                       timeLabels[i].align | wxST_NO_AUTORESIZE, wxT("staticText"));
        m_time_labels[static_cast<size_t>(i)] = label;
        timeRow->Add(label, timeLabels[i].proportion, wxALIGN_CENTER_VERTICAL);
    }
    m_time_scroll = new wxScrollBar(upper, ID_TIME_SCROLL, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                    wxDefaultValidator, wxT("scrollBar"));
    // Start values only; the document sets range and thumb at each RefreshAll.
    m_time_scroll->SetScrollbar(0, 1, 100, 1);
    upperSizer->Add(m_time_scroll, 0, wxEXPAND);

    // Lower pane: tool row, values sheet, axes, chart and bin scroll bar.
    m_spectrum_pane = new wxPanel(m_splitter, ID_SPECTRUM_PANE, wxDefaultPosition, wxDefaultSize,
                                  wxSUNKEN_BORDER | wxTAB_TRAVERSAL, wxT("panel"));
    auto* lower = new wxBoxSizer(wxVERTICAL);
    m_spectrum_pane->SetSizer(lower);
    m_tool_sizer = new wxBoxSizer(wxHORIZONTAL);
    lower->Add(m_tool_sizer, 0, wxEXPAND);
    // The window menu's button; its picture is scaled with the user interface.
    const int menuSize = ui_scale_factor > 1.2f ? Scaled(16) : 16;
    // Up to a scale of 1.2 the picture stays at 16 pixels; at 1.5 it is 24. Button and picture
    // take the same size.
    m_tool_sizer->Add(new kymBitmapButton(m_spectrum_pane, ID_MENU_BUTTON,
                                          wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_MENU, wxSize(menuSize, menuSize)),
                                          wxDefaultPosition, wxSize(menuSize, menuSize)),
                      0, wxALIGN_CENTER_VERTICAL);
    m_title = new wxStaticText(m_spectrum_pane, ID_TITLE, _("Power Spectrum of Channel 1"));
    m_tool_sizer->Add(m_title, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    // Id, face and tool tip of each button in display order. The ids are the ones bound in the
    // constructor, so a new button needs an entry here and a binding there.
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
    // Read-only, so the selection is an index into the choices; entry 1 is the "1 Hz" shown at the
    // start.
    m_resolution = new wxComboBox(m_spectrum_pane, ID_RESOLUTION, _("1 Hz"), wxDefaultPosition, wxDefaultSize,
                                  choices, wxCB_READONLY, wxDefaultValidator, wxT("comboBox"));
    m_resolution->SetSelection(1);
    m_tool_sizer->Add(m_resolution, 0, wxALIGN_CENTER_VERTICAL);
    m_normalize_check = new wxCheckBox(m_spectrum_pane, ID_NORMALIZE, _("Normalize"));
    m_tool_sizer->Add(m_normalize_check, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 10);
    // CalculateSpectrum writes here how many samples of the selection went into the spectrum; it
    // is blank while recording.
    m_segments_text = new wxStaticText(m_spectrum_pane, wxID_STATIC, wxEmptyString);
    m_tool_sizer->Add(m_segments_text, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);

    m_fft_sheet = new kymGrid(m_spectrum_pane, ID_SHEET, wxDefaultPosition, wxSize(-1, Scaled(55)), wxWANTS_CHARS,
                              wxT("wxSheet"));
    SetUpSheet(m_fft_sheet, 1);
    lower->Add(m_fft_sheet, 0, wxEXPAND);

    auto* chartRow = new wxBoxSizer(wxHORIZONTAL);
    m_power_axis = new CSpectrumAxis(m_spectrum_pane, ID_POWER_AXIS, true, wxSize(65, -1));
    chartRow->Add(m_power_axis, 0, wxEXPAND);
    m_chart = new CkymFFTChart(m_spectrum_pane, ID_CHART, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    chartRow->Add(m_chart, 1, wxEXPAND);
    lower->Add(chartRow, 1, wxEXPAND | wxALL, 5);

    auto* axisRow = new wxBoxSizer(wxHORIZONTAL);
    // As wide as the power axis above it, so that the frequency axis beside it starts under the
    // left edge of the chart and its ticks line up with the bins.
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
    // The chart gets the address of the member vector, not a copy, and no channel yet;
    // UpdateChannels calls this again with the channel.
    m_chart->SetSpectrum(nullptr, &m_spectrum);

    // The position wanted, as opposed to the one the window has room for; FitSash starts from it
    // each time.
    m_sash_chosen = Scaled(260);
    m_splitter->SplitHorizontally(upper, m_spectrum_pane, m_sash_chosen);
    // Where the user puts the sash is where it goes back to once the window has
    // the room again. The splitter also says "changed" when a resize moved the
    // sash: only a drag (which says "changing" first) is the user's choice.
    m_splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [this](wxSplitterEvent& event) {
        event.Skip();
        m_sash_dragged = true;
    });
    m_splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, [this](wxSplitterEvent& event) {
        event.Skip();
        if (m_sash_dragged)
            m_sash_chosen = event.GetSashPosition();
        m_sash_dragged = false;
    });
    m_splitter->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // Deferred until the splitter has handled the size event itself, since FitSash reads the
        // client size and sash position that result from it.
        CallAfter([this] { FitSash(); });
    });
    // These two come last because they reach for other controls: the header passes its first
    // column to the trace panel, and the values sheet asks the chart for its cursors.
    RebuildFunctionHeader();
    RebuildSpectrumTable();
}

void CFFTWindow::FitSash()
{
    // Before the first layout the splitter has no height, and a position computed then would be
    // meaningless.
    const int height = m_splitter->GetClientSize().y;
    if (height <= 0 || !m_splitter->IsSplit())
        return;
    // Fixed rows: above, the header, the trace panel's own bar and the time
    // labels; below, the tools, values and frequency axis. The trace and the
    // spectrum chart share the rest.
    const int room = height - m_splitter->GetSashSize();
    // The trace panel's minimum height is replaced by that of its top bar, which leaves only the
    // rows that cannot shrink.
    const int upperRows = m_time_panel->GetParent()->GetSizer()->GetMinSize().y - m_time_panel->GetMinSize().y +
                          m_time_panel->GetTopBar()->GetBestSize().y;
    const int lowerRows = m_spectrum_pane->GetSizer()->GetMinSize().y;
    const int trace = Scaled(60), chart = Scaled(100);
    const int position = m_splitter->GetSashPosition();
    // The chosen position is held between the smallest trace and the smallest chart. With a room
    // of 600, 80 and 150 for the fixed rows and a scale of 1, the limits are 140 and 350, so 260
    // stays. The inner maximum keeps the upper limit from falling below the lower one, which
    // std::clamp does not allow.
    int wanted = std::clamp(m_sash_chosen, upperRows + trace, std::max(upperRows + trace, room - lowerRows - chart));
    // A window too short for both gives the chart two thirds of what is left.
    if (room < upperRows + trace + lowerRows + chart)
        wanted = upperRows + std::max(room - upperRows - lowerRows, 0) / 3;
    // Applies to the short window too: with a room of 300 and the same rows, 70 pixels are left, a
    // third of them is 23, and the sash goes to 103.
    wanted = std::max(wanted, m_splitter->GetMinimumPaneSize());
    // Moves the sash only on a real difference. m_sash_chosen is not touched, so a window that
    // grows again gets the user's position back.
    if (wanted != position)
        m_splitter->SetSashPosition(wanted);
}

float CFFTWindow::Rate() const
{
    // Read from the shared display state at every call, so a changed sampling rate takes effect
    // without being copied here.
    return DisplayState().m_sampling_rate;
}

float CFFTWindow::BinCountF() const
{
    // Half the samples of one segment, the bins from 0 to half the sampling rate: 1000 samples a
    // second over 1 s give 500. It stays a float and may hold a fraction.
    return Rate() * m_fft_seconds * 0.5f;
}

// ---- Activation, channel and calculation ----

void CFFTWindow::ActivateWindow()
{
    wxLogDebug("CFFTWindow::ActivateWindow entered");
    // Each activation starts again at the full frequency span. The power range is only a start
    // value, which UpdateChannels replaces once a spectrum could be calculated.
    m_x_start = 0.0f;
    m_x_end = 1.0f;
    m_power_min = 0.0f;
    m_power_max = 1.0f;
    // Has to come before FitSash: a sizer leaves hidden windows out of its minimum size, while
    // FitSash subtracts the panel's height from it.
    m_time_panel->Show();
    m_time_panel->GetParent()->Layout();
    UpdateChannels();
    FitSash();
    if (m_doc)
    {
        // The choice box is filled after UpdateChannels, when the panel is already bound to its
        // channel.
        std::map<int, wxString> titles;
        m_doc->GetChannelTitleMap(titles);
        m_time_panel->SetChannelChoices(titles, m_fft_ch);
    }
    // A document without spectrum columns (a new one) starts with the usual
    // eight, so the window opens with values to read.
    if (FFTColumns().empty())
        FFTColumns() = DefaultFFTColumns();
    RebuildFunctionHeader();
    RebuildSpectrumTable();
    // The window can be activated repeatedly; a timer already running is left alone.
    if (!m_live_timer.IsRunning())
        m_live_timer.Start(LIVE_INTERVAL_MS);
    wxLogDebug("CFFTWindow::ActivateWindow exited");
}

void CFFTWindow::UpdateChannels()
{
    // m_channel is borrowed from the document and never deleted here. It may point straight into
    // the document's vector of channels, so this method must run again after that vector has
    // changed.
    m_channel = nullptr;
    if (m_doc)
    {
        std::vector<CDisplayChannel>& channels = m_doc->GetDataModule().GetDisplayChannels();
        // A negative number means that no channel was chosen and takes the first one, if there is
        // one.
        if (m_fft_ch < 0)
            m_channel = channels.empty() ? nullptr : &channels.front();
        else
            m_channel = m_doc->FindDsplChannelByMappedIndex(m_fft_ch);
    }
    // Also called with null, so that trace and chart let go of the former channel.
    m_time_panel->ChangeChannel(m_channel);
    m_chart->SetSpectrum(m_channel, &m_spectrum);
    if (m_channel)
    {
        UpdateChannelTitles();
        // A new channel's powers may lie anywhere: the range follows them, so the
        // spectrum does not open off the chart.
        if (CalculateSpectrum())
            FitPowerRange();
    }
    m_refresh_pending = true;
}

void CFFTWindow::UpdateChannelTitles()
{
    if (!m_channel)
        return;
    // Only the label and the axis are renewed; the spectrum does not depend on the title.
    m_title->SetLabel(wxString::Format(_("Power Spectrum of %s"), m_channel->GetTitle()));
    // The new title has another width, and the controls to its right have to move along.
    m_tool_sizer->Layout();
    m_time_panel->RedrawAxis();
}

bool CFFTWindow::CalculateSpectrum()
{
    if (!m_channel)
        return false;
    // The result tells whether a spectrum could be made. UpdateChannels fits the power range only
    // on success; other callers ignore it.
    bool ok = false;
    if (CkymBaseChart::IsOnline())
    {
        // While recording the newest whole segments of the live window are read as
        // the live charts read them; waiting for a full segment is no error.
        ok = m_channel->CalculateOnlineFFT(m_spectrum, m_fft_seconds, m_normalize_check->GetValue());
        ++m_live_updates;
        // Tested first so that the label is not set and repainted on every live tick.
        if (!m_segments_text->GetLabel().empty())
            m_segments_text->SetLabel(wxEmptyString);
    }
    else
    {
        spectrum::CSegmentUse use;
        // Analyses the selected samples. The snap box, the normalising box and the segment length
        // go in; `use` comes back with the counts for the text below.
        ok = m_channel->CalculateFFT(m_spectrum, m_fft_seconds, m_snap_check->GetValue(), true,
                                     m_normalize_check->GetValue(), &use);
        if (!ok)
            wxLogMessage(_("Insufficient data in selection to calculate spectrum at requested resolution"));
        // Samples per segment: at 1000 samples a second a resolution that needs 10 s gives 10000.
        const int n = TruncateToInt32(m_fft_seconds * Rate());
        wxString said;
        if (use.m_whole > 0)
        {
            // Reads like "3 segments of 1000 samples, the last 200 samples left out". The count is
            // capped only for choosing the plural form, whose argument is unsigned; the number
            // printed is the full one.
            said = wxString::Format(wxPLURAL("%lld segment of %d samples", "%lld segments of %d samples",
                                             static_cast<unsigned>(std::min<int64_t>(use.m_whole, 1000000))),
                                    static_cast<long long>(use.m_whole), n);
            if (use.m_left_out > 0)
                said += wxString::Format(wxPLURAL(", the last %lld sample left out",
                                                  ", the last %lld samples left out",
                                                  static_cast<unsigned>(std::min<int64_t>(use.m_left_out, 1000000))),
                                         static_cast<long long>(use.m_left_out));
        }
        else if (use.m_padded > 0)
            said = wxString::Format(_("%lld of %d samples, power scaled for the zeros"),
                                    static_cast<long long>(use.m_padded), n);
        // Set even when the text is empty, so that a failed analysis does not leave the counts of
        // the one before.
        m_segments_text->SetLabel(said);
        m_tool_sizer->Layout();
    }
    // Set on failure too: values, axes and chart are brought up to date at the next idle time in
    // either case.
    m_redraw_pending = true;
    return ok;
}

void CFFTWindow::SetResolution(int choice)
{
    // An index outside the table, such as the -1 of a combo box without selection, leaves the
    // resolution as it is; the spectrum is still calculated again.
    if (choice >= 0 && choice < static_cast<int>(std::size(RESOLUTION_SECONDS)))
    {
        // Segment length and combo box are set together, because callers other than the combo box
        // may come through here.
        m_fft_seconds = RESOLUTION_SECONDS[choice];
        m_resolution->SetSelection(choice);
    }
    CalculateSpectrum();
}

void CFFTWindow::OnResolution(wxCommandEvent&)
{
    SetResolution(m_resolution->GetSelection());
}

void CFFTWindow::OnNormalize(wxCommandEvent&)
{
    // Normalising changes the size of the powers, so the old power range would no longer suit
    // them. The calculation has to come first, since the range is taken from its result.
    CalculateSpectrum();
    FitPowerRange();
}

// ---- Values sheet ----

std::vector<FnColumnInfo>& CFFTWindow::FFTColumns()
{
    // Returns a reference to the live list: whoever changes it changes the document's columns
    // directly. The window's own list serves only when there is no document.
    return m_doc ? m_doc->GetDataModule().GetFFTWinFns() : m_own_fft_columns;
}

std::vector<FnColumnInfo>& CFFTWindow::FnColumns()
{
    return m_doc ? m_doc->GetFnColumns() : m_own_fn_columns;
}

void CFFTWindow::SetColumns(kymGrid* sheet, const std::vector<FnColumnInfo>& columns)
{
    fn_header::SetColumns(sheet, columns, Scaled(70));
}

void CFFTWindow::RebuildSpectrumTable()
{
    {
        // The lock holds back painting while columns are replaced and ends with its block, before
        // the values are written.
        wxGridUpdateLocker lock(m_fft_sheet);
        SetColumns(m_fft_sheet, FFTColumns());
    }
    UpdateSpectrumValues();
}

void CFFTWindow::RebuildFunctionHeader()
{
    // Counts only the defined columns; the sheet itself also shows an "Add Function" column.
    const int c = static_cast<int>(FnColumns().size());
    wxGridUpdateLocker lock(m_fn_header);
    SetColumns(m_fn_header, FnColumns());

    // The first visible column is remembered, because OnFnColumnSize has to pass the same one to
    // the trace panel again.
    m_fn_first_col = fn_header::FoldScrolledColumns(m_fn_header, m_fn_scroll, c);
    // The trace's value strip shows the same columns from the same first one.
    m_time_panel->SetFnGridStart(m_fn_first_col);
    Refresh();
}

// The handlers bound here do not skip the event, so a press opens the menu and the grid neither
// selects the cell nor moves its cursor.
void CFFTWindow::BindColumnClicks(kymGrid* grid, void (CFFTWindow::*handler)(wxGridEvent&))
{
    // A press on a column's label or on its cell opens the column menu, with
    // either button.
    for (const auto& type : {wxEVT_GRID_LABEL_LEFT_CLICK, wxEVT_GRID_LABEL_RIGHT_CLICK, wxEVT_GRID_CELL_LEFT_CLICK,
                             wxEVT_GRID_CELL_RIGHT_CLICK})
        grid->Bind(type, handler, this);
}

// A column's menu: Delete on a defined column, then the parameters. On the
// "Add Function" column a chosen parameter is appended.
std::unique_ptr<wxMenu> CFFTWindow::BuildColumnMenu(int col, size_t defined, int deleteId,
                                                    void (*parameters)(wxMenu&))
{
    // m_clicked_col goes along because the menu's commands carry only an id; the add and delete
    // handlers read the column from that member.
    return fn_header::ColumnMenu(col, defined, deleteId, m_clicked_col, parameters);
}

std::unique_ptr<wxMenu> CFFTWindow::BuildFFTColumnMenu(int col)
{
    // Differs from the function header's menu in the list, the delete id and the parameters
    // offered. The separate ids let each command reach the handler of its own list.
    return BuildColumnMenu(col, FFTColumns().size(), ID_DELETE_FFT_FN, &AppResources::BuildFFTParametersMenu);
}

std::unique_ptr<wxMenu> CFFTWindow::BuildWindowMenu()
{
    // The caller owns the menu and must keep it until PopupMenu has returned.
    auto menu = std::make_unique<wxMenu>();
    // The journal commands are the main frame's; they travel up to it.
    menu->Append(ID_ADD_TITLE_TO_JOURNAL, _("Add Title to Journal \tCtrl+T"));
    menu->Append(ID_ADD_DATA_TO_JOURNAL, _("Add All Data to Journal \tCtrl+D"));
    menu->Append(ID_COPY_GRAPH, _("Copy Graph"));
    menu->AppendSeparator();
    return menu;
}

std::unique_ptr<wxMenu> CFFTWindow::BuildFnColumnMenu(int col)
{
    return BuildColumnMenu(col, FnColumns().size(), ID_DELETE_FN, &AppResources::BuildParametersMenu);
}

void CFFTWindow::OnFFTColumnClick(wxGridEvent& event)
{
    // No menu opens when the builder returns null. Otherwise the pointer holds the menu to the end
    // of the if statement, past the whole popup.
    if (std::unique_ptr<wxMenu> menu = BuildFFTColumnMenu(event.GetCol()))
        PopupMenu(menu.get());
}

void CFFTWindow::OnFnColumnClick(wxGridEvent& event)
{
    if (std::unique_ptr<wxMenu> menu = BuildFnColumnMenu(event.GetCol()))
        PopupMenu(menu.get());
}

void CFFTWindow::OnAddFFTFn(wxCommandEvent& event)
{
    // The menu id goes in as the parameter and m_clicked_col as the place. The sheet is then
    // rebuilt with its values, since a new column has no text yet.
    CDataModule::LookupRangeLabel(FFTColumns(), event.GetId(), m_clicked_col);
    RebuildSpectrumTable();
}

void CFFTWindow::OnDeleteFFTFn(wxCommandEvent&)
{
    // Here -1 takes the place of a parameter id and asks for the column's removal.
    CDataModule::LookupRangeLabel(FFTColumns(), -1, m_clicked_col);
    RebuildSpectrumTable();
}

void CFFTWindow::OnAddFn(wxCommandEvent& event)
{
    // A document does the change itself. Without one, a click on a defined column replaces it and
    // any other position appends: with two columns, 0 and 1 replace, while 2, the "Add Function"
    // column, adds a third.
    if (m_doc)
        m_doc->AddReplaceAwinFn(event.GetId(), m_clicked_col);
    else if (m_clicked_col >= 0 && m_clicked_col < static_cast<int>(m_own_fn_columns.size()))
        m_own_fn_columns[static_cast<size_t>(m_clicked_col)] = CDataModule::FunctionColumn(event.GetId(), true);
    else
        m_own_fn_columns.push_back(CDataModule::FunctionColumn(event.GetId(), true));
    RebuildFunctionHeader();
}

void CFFTWindow::OnDeleteFn(wxCommandEvent&)
{
    // Works on either list. The position is checked because it may be -1 or lie on the "Add
    // Function" column, and erase accepts neither.
    std::vector<FnColumnInfo>& columns = FnColumns();
    if (m_clicked_col >= 0 && m_clicked_col < static_cast<int>(columns.size()))
        columns.erase(columns.begin() + m_clicked_col);
    RebuildFunctionHeader();
}

void CFFTWindow::OnFnColumnSize(wxGridSizeEvent& event)
{
    // Also makes the resized column the one that later commands refer to. The "Add Function"
    // column has no entry in the list, so its width is not stored.
    m_clicked_col = event.GetRowOrCol();
    std::vector<FnColumnInfo>& columns = FnColumns();
    // The width goes into the document's list, so it is kept with the document.
    if (m_clicked_col >= 0 && m_clicked_col < static_cast<int>(columns.size()))
        columns[static_cast<size_t>(m_clicked_col)].col_width = m_fn_header->GetColSize(m_clicked_col);
    // Same first column as before; the call makes the trace's value strip take over the new width.
    m_time_panel->SetFnGridStart(m_fn_first_col);
}

void CFFTWindow::OnFnGridColumnScroll(wxScrollEvent&)
{
    // The event is not read, because the rebuild is handed the scroll bar itself.
    RebuildFunctionHeader();
}

void CFFTWindow::OnTimeScroll(wxScrollEvent& event)
{
    // The document moves the displayed part; the full refresh follows at once and not at idle
    // time, so the trace keeps up with a dragged thumb.
    if (m_doc)
        m_doc->OnScroll(event);
    RefreshAll();
}

void CFFTWindow::UpdateSpectrumValues()
{
    // Bins under the chart's two cursors; -1 stands for a cursor that is not set, as after
    // OnResetCursors.
    int a = -1, b = -1;
    m_chart->GetCursorBins(a, b);
    // Three is the precision used without a document.
    const int precision = m_doc ? m_doc->GetDataModule().GetDisplaySettings().m_data_precision : 3;
    std::vector<CSpectrumColumn> columns;
    for (const FnColumnInfo& fn : FFTColumns())
        columns.push_back({fn.fn_group, fn.fn_index, fn.col_width, fn.col_label});
    // Gives one text per column in the same order. The last argument tells whether a channel is
    // bound.
    const std::vector<wxString> texts =
        spectrum::CalculatePowerSpectrum(columns, a, b, m_spectrum, Rate(), precision, m_channel != nullptr);
    // Bounded by both counts, as the sheet may have more columns than there are texts.
    for (size_t i = 0; i < texts.size() && static_cast<int>(i) < m_fft_sheet->GetNumberCols(); ++i)
    {
        const int column = static_cast<int>(i);
        // Eight pixels more than the text, for the space at the cell's edges. Columns only grow
        // here; the next rebuild of the table puts them back to the listed widths.
        m_fft_sheet->SetCellOrLabelValue(wxGridCellCoords(0, column), texts[i]);
        // A value wider than its column widens it, so that no digit is cut off.
        const int needed = m_fft_sheet->GetTextExtent(texts[i]).x + 8;
        if (m_fft_sheet->GetColSize(column) < needed)
            m_fft_sheet->SetColSize(column, needed);
    }
    // The journal's values line reads the same texts.
    if (m_doc)
    {
        // The list is emptied first, so that it always matches the present columns, even after one
        // was deleted.
        wxArrayString& results = m_doc->GetDataModule().GetFFTResults();
        results.clear();
        for (const wxString& text : texts)
            results.Add(text);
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
    // A drag sends many moves: the selection is analysed once, when the drag ends.
    m_cursors_moved = true;
    // The trace and its labels still follow the drag; only the analysis waits for
    // OnTimeCursorsDone.
    m_refresh_pending = true;
}

void CFFTWindow::OnTimeCursorsDone(wxCommandEvent&)
{
    // A button event without a move before it, such as a plain click, does not start a new
    // analysis.
    if (!m_cursors_moved)
        return;
    m_refresh_pending = true;
    m_cursors_moved = false;
    // Samples in one segment, held between 0 and 2 to the power of 30. SnapToWholeSegments refuses
    // a length of zero.
    m_window_samples = std::clamp(TruncateToInt32(Rate() * m_fft_seconds), 0, 1 << 30);
    CDisplayState& state = DisplayState();
    // Snapping needs more data than one segment; with less, the selection stays as drawn and is
    // analysed as it is.
    if (m_channel && m_snap_check->GetValue() && state.m_num_data_points > m_window_samples)
    {
        // Both start at -1, so that the test below rejects them if no range is filled in.
        int32_t first = -1, second = -1;
        state.GetCursorIndexRange(&first, &second);
        // Only the time panel's cursors show the whole segments: the shared pair is
        // the main window's selection (and its T2-T1 read-out) and stays as it is.
        if (first >= 0 && SnapToWholeSegments(first, second, m_window_samples, state.m_num_data_points))
            m_time_panel->SetXRange(first, second);
    }
    // Runs whether or not the cursors were snapped, since the selection has changed in either
    // case.
    CalculateSpectrum();
}

bool CFFTWindow::SnapToWholeSegments(int32_t& first, int32_t& second, int32_t segment, int32_t length)
{
    // Rounds a selection to whole segments, in place, and returns false without a change when that
    // is impossible. The demand that length exceeds segment guarantees below that a segment pushed
    // back from the end still starts at 0 or later.
    if (segment <= 0 || length <= segment || first < 0 || second < first)
        return false;
    const int32_t whole = (second - first) / segment;
    const int32_t rest = (second - first) % segment;
    if (whole == 0)
    {
        // A selection shorter than one segment grows to one. With segments of 1000 in 10000
        // samples, 9500 to 9700 would end at 10500, so it becomes 8999 to 9999.
        second = first + segment;
        if (second >= length)
        {
            second = length - 1;
            first = second - segment;
        }
        return true;
    }
    // Rounded down first: 200 to 2600 holds two segments and 400 samples more, so it ends at 2200.
    second = first + segment * whole;
    // A rest above half a segment rounds up if the data reach that far: 200 to 2900 becomes 200 to
    // 3200, but 8200 to 9900 falls back to 9200, because 10200 lies past the end. The sum is made
    // in 64 bits so that it cannot overflow near the top of the int32 range.
    if (rest > segment / 2 && static_cast<int64_t>(first) + static_cast<int64_t>(segment) * (whole + 1) < length)
        second = first + segment * (whole + 1);
    return true;
}

void CFFTWindow::OnChannelChoice(wxCommandEvent&)
{
    // The panel stored the chosen channel's number before passing the event on.
    SetFFTChannel(m_time_panel->GetSelectedChannel());
    // Looks the channel up by the number just stored, so the two calls cannot change places.
    UpdateChannels();
}

// ---- Zoom, axes and deferred refresh ----

void CFFTWindow::ApplyZoom()
{
    // The zoom and scroll handlers may leave values outside the limits; they are corrected here,
    // before anything is drawn from them.
    m_x_start = std::max(m_x_start, 0.0f);
    m_x_end = std::min(m_x_end, 1.0f);
    m_power_min = std::max(m_power_min, 0.0f);
    if (m_channel)
    {
        // Bins in the full span. Zero means no sampling rate or segment length is known, and then
        // the fractions cannot be rounded to bins.
        const float f = BinCountF();
        if (f > 0.0f)
        {
            // Snapped down to whole bins; the small allowance keeps a span that
            // already ends on a bin from losing it to rounding of the fraction.
            m_x_end = static_cast<float>(static_cast<int>(f * m_x_end + 1e-3f)) / f;
            // With 500 bins a start of 0.3333 is bin 166.65 and becomes 166/500, or 0.332. The
            // chart, the axis and the scroll bar all use the rounded fractions.
            m_x_start = static_cast<float>(static_cast<int>(f * m_x_start + 1e-3f)) / f;
        }
        m_chart->SetRange(m_x_start, m_x_end, m_power_min, m_power_max);
        const int thumb = static_cast<int>((m_x_end - m_x_start) * f);
        // The scroll bar counts in bins: 0.25 to 0.75 of 500 bins gives position 125, thumb 250
        // and range 500. OnBinScroll divides by the same bin count to get the fraction back.
        m_bin_scroll->SetScrollbar(static_cast<int>(f * m_x_start), thumb, static_cast<int>(f), thumb);
        m_bin_scroll->Refresh();
    }
    UpdateAxes();
    // The cursor values are written last; nothing after this point needs painting, so the flag is
    // cleared.
    UpdateSpectrumValues();
    m_redraw_pending = false;
}

void CFFTWindow::UpdateAxes()
{
    if (!m_channel)
        return;
    const wxColour foreground = *wxBLACK;
    m_power_axis->SetAxis(_("Power"), m_power_min, m_power_max, foreground);
    // The fractions refer to the span from 0 to half the sampling rate: at 1000 samples a second,
    // 0.25 to 0.5 is labelled 125 to 250 Hz.
    const double nyquist = Rate() / 2.0;
    m_freq_axis->SetAxis(_("Frequency (Hz)"), nyquist * m_x_start, nyquist * m_x_end, foreground);
    m_chart->Refresh();
}

void CFFTWindow::RefreshAll()
{
    ++m_refreshes;
    m_time_panel->Redraw();
    if (m_doc)
    {
        wxArrayString times;
        m_doc->GetDataModule().GetTimeAxisLabels(times);
        // Labels for which the document has no time are emptied, so no old time stays behind.
        for (size_t i = 0; i < m_time_labels.size(); ++i)
            m_time_labels[i]->SetLabel(i < times.size() ? times[i] : wxString());
    }
    // The full refresh contains the lighter one, which also clears m_redraw_pending.
    ApplyZoom();
    if (m_doc)
        m_doc->SetScrollBar(*m_time_scroll);
    // Cleared at the end, so that a request raised by the calls above does not start another
    // round.
    m_refresh_pending = false;
}

void CFFTWindow::OnIdle(wxIdleEvent& event)
{
    // One repaint answers any number of requests made since the last idle time. A full refresh
    // already includes the zoom, hence only one of the two runs.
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
    // Idle events come only after other events; without this call a request made in a quiet
    // program would wait for the next mouse move or key.
    wxWakeUpIdle();
}

void CFFTWindow::ScrollDisplay(int tenths)
{
    // Only marks the window afterwards, so several scroll steps in a row share one refresh.
    if (m_doc)
        m_doc->ScrollDisplay(tenths);
    m_refresh_pending = true;
}

// Live: the spectrum follows the recording at most ten times a second; the first
// paint after the recording analyses the recorded selection again.
void CFFTWindow::OnLiveTimer(wxTimerEvent&)
{
    // m_was_live remembers the previous tick. For a visible window the first tick after a
    // recording finds live false and m_was_live true, calculates once more from the selection, and
    // clears the flag; later ticks return early.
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
    // While recording the range follows the powers; the closing calculation keeps the range last
    // shown.
    if (live)
        FitPowerRange();
    m_refresh_pending = true;
}

void CFFTWindow::OnHalfDisplayTime(wxCommandEvent&)
{
    // The left edge stays: 0.5 to 1.0 becomes 0.5 to 0.75.
    m_x_end = m_x_start + (m_x_end - m_x_start) / 2.0f;
    m_redraw_pending = true;
}

void CFFTWindow::OnDoubleDisplayTime(wxCommandEvent&)
{
    // The span grows to the right first. If that passes the end, it is placed against it: 0.75 to
    // 1.0 becomes 0.5 to 1.0. A doubled span wider than everything ends as 0 to 1.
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
    // Both cursors must be set and the second must lie to the right of the first; anything else
    // would give an empty or reversed span.
    if (n <= 0 || a < 0 || b <= a)
        return;
    // Bins become fractions of the spectrum's size: cursors at 125 and 250 of 500 show 0.25 to
    // 0.5.
    m_x_start = static_cast<float>(a) / n;
    m_x_end = static_cast<float>(std::min(b, n)) / n;
    m_redraw_pending = true;
}

void CFFTWindow::OnResetCursors(wxCommandEvent&)
{
    // -1 marks a cursor as not set. The redraw that follows renews the values, which depend on
    // both cursors.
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
    // Kept before the start moves, as scrolling must not change the zoom.
    const float w = m_x_end - m_x_start;
    const wxEventType type = event.GetEventType();
    // An arrow moves by one bin, 1/f of the span. Other events carry the thumb position in bins,
    // the unit in which ApplyZoom set up the bar.
    if (type == wxEVT_SCROLL_LINEUP)
        m_x_start = std::max(m_x_start - 1.0f / f, 0.0f);
    else if (type == wxEVT_SCROLL_LINEDOWN)
        m_x_start += 1.0f / f;
    else
        m_x_start = static_cast<float>(event.GetPosition()) / f;
    m_x_end = m_x_start + w;
    if (m_x_end > 1.0f)
    {
        // Stops at the right end with the width unchanged: with 500 bins, a width of 0.25 and
        // position 400, the span would be 0.8 to 1.05 and becomes 0.75 to 1.0.
        m_x_end = 1.0f;
        m_x_start = 1.0f - w;
    }
    // Applied at once instead of at idle time, so that the chart follows the thumb.
    ApplyZoom();
}

void CFFTWindow::OnZoomIn(wxCommandEvent&)
{
    // Halves the range about its middle: 0 to 8 becomes 2 to 6.
    const float c = (m_power_max + m_power_min) / 2.0f;
    const float q = (m_power_max - m_power_min) / 4.0f;
    m_power_min = c - q;
    m_power_max = c + q;
    m_redraw_pending = true;
}

void CFFTWindow::OnZoomOut(wxCommandEvent&)
{
    // Doubles the range about its middle: 4 to 8 becomes 2 to 10. A lower edge below zero is
    // raised to zero in ApplyZoom.
    const float c = (m_power_max + m_power_min) / 2.0f;
    const float d = m_power_max - m_power_min;
    m_power_min = c - d;
    m_power_max = c + d;
    if (!m_spectrum.empty())
    {
        const auto [low, high] = std::minmax_element(m_spectrum.begin(), m_spectrum.end());
        // The upper edge goes no further than 10 percent above the highest power, so zooming out
        // cannot shrink the spectrum to a line at the bottom.
        m_power_max = std::min(m_power_max, static_cast<float>(1.1 * *high));
        m_power_min = std::min(m_power_min, static_cast<float>(0.8 * *low));
    }
    m_redraw_pending = true;
}

void CFFTWindow::OnAutoScale(wxCommandEvent&)
{
    FitPowerRange();
}

void CFFTWindow::FitPowerRange()
{
    const int n = static_cast<int>(m_spectrum.size());
    // Only the bins shown count: with 500 bins and 0.25 to 0.75 these are 125 to 374. The clamps
    // keep both iterators inside the vector.
    const int first = std::clamp(static_cast<int>(static_cast<float>(n) * m_x_start), 0, n);
    const int end = std::clamp(static_cast<int>(static_cast<float>(n) * m_x_end), 0, n);
    // An empty span keeps the range.
    if (end > first)
    {
        const auto [low, high] = std::minmax_element(m_spectrum.begin() + first, m_spectrum.begin() + end);
        // Leaves a margin around the powers: values from 1 to 10 give a range from 0.8 to 11.
        m_power_max = static_cast<float>(1.1 * *high);
        m_power_min = static_cast<float>(0.8 * *low);
        // A spectrum of zeros would give a range without height; it becomes 0 to 1.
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
    // Refresh only asks for a repaint; Update carries it out before the pictures are taken.
    Update();
    // A pane without any area still gives one pixel, as a bitmap needs a size above zero.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // A bitmap can be selected into one device context at a time; it is released here because the
    // callers select it into their own.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxBitmap CFFTWindow::GetSpectrumPaneBitmap()
{
    wxBitmap bitmap = FreshBlankPicture(m_spectrum_pane->GetClientSize());
    wxMemoryDC dc(bitmap);
    // Each drawn child paints its own offscreen picture into place.
    auto place = [&](wxWindow* w, const wxBitmap& picture) {
        // Positions are relative to the pane, which is also the origin of the picture, so they
        // serve unchanged.
        const wxPoint at = w->GetPosition();
        dc.DrawBitmap(picture, at.x, at.y, false);
    };
    place(m_chart, m_chart->GetBitmap());
    place(m_power_axis, m_power_axis->Render());
    wxPoint axisAt = m_freq_axis->GetPosition();
    dc.DrawBitmap(m_freq_axis->Render(), axisAt.x, axisAt.y, false);
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(m_title->GetLabel(), m_title->GetPosition());
    DrawSheet(dc, m_fft_sheet, m_fft_sheet->GetPosition());
    // Released before the return, so that the caller can draw or copy the finished picture.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The sheet's column labels and cell texts as the user reads them, clipped to
// the sheet; `at` is the sheet's top left corner in the picture.
void CFFTWindow::DrawSheet(wxDC& dc, kymGrid* sheet, const wxPoint& at)
{
    // The clipping ends when the method returns and does not affect what the caller draws next.
    wxDCClipper clip(dc, wxRect(at, sheet->GetSize()));
    dc.SetFont(sheet->GetLabelFont());
    dc.SetTextForeground(*wxBLACK);
    const int left = at.x + sheet->GetRowLabelSize();
    const int labelHeight = sheet->GetColLabelSize();
    int x = left;
    for (int col = 0; col < sheet->GetNumberCols(); ++col)
    {
        // A column of width zero is hidden on the screen and takes no room in the picture either.
        const int width = sheet->GetColSize(col);
        if (width <= 0)
            continue;
        const wxString label = sheet->GetColLabelValue(col);
        const wxSize extent = dc.GetTextExtent(label);
        // Centred in its column: a label of 40 pixels in a column of 70 starts 15 pixels in.
        dc.DrawText(label, x + (width - extent.x) / 2, at.y + (labelHeight - extent.y) / 2);
        for (int row = 0; row < sheet->GetNumberRows(); ++row)
            dc.DrawText(sheet->GetCellValue(row, col), x + 2,
                        at.y + labelHeight + row * sheet->GetRowSize(row) + 2);
        x += width;
    }
}

wxBitmap CFFTWindow::GetWindowBitmap()
{
    wxBitmap bitmap = FreshBlankPicture(GetClientSize());
    wxMemoryDC dc(bitmap);
    // The trace panel is not a direct child, so its own position would refer to the upper pane;
    // the difference of screen positions refers to this window.
    const wxPoint timeAt = m_time_panel->GetScreenPosition() - GetScreenPosition();
    dc.DrawBitmap(m_time_panel->GetChartBitmap(), timeAt.x, timeAt.y, false);
    DrawSheet(dc, m_fn_header, m_fn_header->GetScreenPosition() - GetScreenPosition());
    // The time labels, each aligned in its own rectangle as on the screen.
    dc.SetTextForeground(*wxBLACK);
    for (wxStaticText* label : m_time_labels)
    {
        dc.SetFont(label->GetFont());
        const wxRect box(label->GetScreenPosition() - GetScreenPosition(), label->GetSize());
        const wxSize extent = dc.GetTextExtent(label->GetLabel());
        // Centred unless one of the two tests below finds another alignment.
        int x = box.x + (box.width - extent.x) / 2;
        // GetRight is the last pixel inside the box, hence the added one. wxALIGN_LEFT is zero and
        // cannot be tested, so left alignment is what remains when neither flag is set.
        if (label->HasFlag(wxALIGN_RIGHT))
            x = box.GetRight() + 1 - extent.x;
        else if (!label->HasFlag(wxALIGN_CENTER_HORIZONTAL))
            x = box.x;
        dc.DrawText(label->GetLabel(), x, box.y + (box.height - extent.y) / 2);
    }
    const wxPoint paneAt = m_spectrum_pane->GetScreenPosition() - GetScreenPosition();
    // The lower pane paints its picture in a context of its own and is then set in as one piece.
    dc.DrawBitmap(GetSpectrumPaneBitmap(), paneAt.x, paneAt.y, false);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CFFTWindow::OnCopyGraph(wxCommandEvent&)
{
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes over the data object, so it is not deleted here. Each successful Open
    // needs its Close, or other programs could not use the clipboard.
    wxTheClipboard->SetData(new wxBitmapDataObject(GetSpectrumPaneBitmap()));
    wxTheClipboard->Close();
}

// ---- Exports ----

int CFFTWindow::Export(const wxString& path)
{
    // The reason of an earlier export must not be taken for that of this one. Without a channel,
    // or with an unknown extension, the export fails and the text stays empty.
    m_export_failure.clear();
    if (!m_channel)
        return EXPORT_FAILED;
    // Searches from the end: "run.2.txt" gives "txt". A path without a dot gives an empty
    // extension, which matches no format.
    const int dot = path.Find('.', true);
    const wxString extension = dot == wxNOT_FOUND ? wxString() : path.Mid(static_cast<size_t>(dot) + 1);
    // Searched in this order, case-sensitively; the first piece found decides.
    if (extension.Contains(wxS("txt")))
    {
        // The separator chosen in the document's display settings; number 1 serves without a
        // document.
        const int choice = m_doc ? m_doc->GetDataModule().GetDisplaySettings().m_data_separator : 1;
        return WriteColumns(path, GetDataSeparator(choice));
    }
    if (extension.Contains(wxS("mat")))
        return WriteMatlab(path);
    if (extension.Contains(wxS("dat")))
        return WriteDADiSP(path);
    // Such a file gets the same text columns as "txt", separated by tabs; it is not a binary
    // workbook.
    if (extension.Contains(wxS("xls")))
        return WriteColumns(path, wxS("\t"));
    return EXPORT_FAILED;
}

int CFFTWindow::WriteColumns(const wxString& path, const wxString& separator)
{
    // Values and segment length are copied together, as the frequencies below are right only for
    // the length the spectrum was calculated with.
    const std::vector<double> values = m_spectrum;
    const float seconds = m_fft_seconds;
    return WriteTextAtomically(path, [&](wxTextOutputStream& text) {
        text << _("Frequency (Hz)") << separator << _("FFT") << wxS("\n");
        // One line per bin. Bin i lies at i divided by the segment length: with 10 s, bin 25 is
        // 2.5 Hz.
        for (size_t i = 0; i < values.size(); ++i)
            text << wxString::Format(wxS("%f"), static_cast<double>(static_cast<float>(i) / seconds)) << separator
                 << wxString::Format(wxS("%g"), values[i]) << wxS("\n");
    }, m_export_failure);
}

int CFFTWindow::WriteDADiSP(const wxString& path)
{
    const std::vector<double> values = m_spectrum;
    const float seconds = m_fft_seconds;
    return WriteTextAtomically(path, [&](wxTextOutputStream& text) {
        wxString series = wxS("Frequency,\t") + wxString(_("FFT")) + wxS("\n");
        // The line lists the series names; a translated name may contain blanks, which are
        // replaced so that each name stays one word.
        series.Replace(wxS(" "), wxS("_"));
        // The header announces two interlaced series and the sample count per series, so each data
        // line below must hold exactly one frequency and one power.
        text << wxS("VERSION \t NEXT \n ") << wxS("SERIES \t") << series << wxS("FILE_TYPE \t ASCII \n ")
             << wxS("STORAGE_MODE \t INTERLACED \n ") << wxS("NUM_SERIES \t 2 \n") << wxS("NUM_COLUMNS \t 2\n")
             << wxS("NUM_SAMPS \t ") << wxString::Format(wxS("%zu"), values.size()) << wxS(" \n ")
             << wxS("VERT_UNITS \t") << _("Power") << wxS("\n") << wxS("COMMENT \tExported from ")
             << wxS("VellografZed") << wxS("\n") << wxS("DATA\n");
        for (size_t i = 0; i < values.size(); ++i)
            text << wxString::Format(wxS("%f"), static_cast<double>(static_cast<float>(i) / seconds)) << wxS("\t")
                 << wxString::Format(wxS("%g"), values[i]) << wxS("\n");
    }, m_export_failure);
}

// "n" (1), the selection's samples under the channel's title and the spectrum as
// "FFT", written beside the target and renamed over it: a failed export keeps the
// old file.
int CFFTWindow::WriteMatlab(const wxString& path)
{
    if (!m_channel)
        return EXPORT_FAILED;
    // The end is exclusive: a range from 100 to 400 writes 300 samples, and equal limits write
    // none.
    int32_t start = 0, end = 0;
    DisplayState().GetCursorIndexRange(&start, &end);
    std::vector<float> selection;
    for (int32_t i = start; i < end; ++i)
        selection.push_back(static_cast<float>(m_channel->GetDisplayValue(i)));
    const std::vector<double> spectrumValues = m_spectrum;
    // Keeps the result of the writing itself beside the reason text, since the export counts as
    // done only when both are in order.
    bool made = false;
    m_export_failure = CCheckedFile::ReplaceWith(path, [&](CCheckedFile& file) {
        const CMatlab writer;
        const auto rows = static_cast<int64_t>(selection.size());
        const auto bins = static_cast<int64_t>(spectrumValues.size());
        // The steps run in file order and stop at the first failure. Each matrix must report as
        // many rows as were given to it, so a partly written one counts as failed.
        made = writer.WriteHeader(file, 1) &&
               writer.WriteFloatMatrix(file, m_channel->GetTitle(), rows, 1, selection.data()) == rows &&
               writer.WriteDoubleMatrix(file, _("FFT"), bins, 1, spectrumValues.data()) == bins;
        return made;
    });
    // Without the rename the temporary file goes and the target stays as it was.
    return made && m_export_failure.empty() ? EXPORT_OK : EXPORT_FAILED;
}
