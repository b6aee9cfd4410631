// The main recording window's construction, layout, event table, idle redraw
// cycle and destruction, and the small operations the frame calls.
#include "mainwin/ProMainWindow.h"

#include "analysis/metabolic/MetabolicBarPanel.h"
#include "analysis/osb/OSBBarPanel.h"
#include "analysis/pvloop/PVLoopBarPanel.h"
#include "charts/ChartEvents.h"
#include "document/VgfDocument.h"
#include "shared/FrameServices.h"
#include "shared/UiScale.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/MarksBar.h"
#include "mainwin/MultiButton.h"
#include "mainwin/RemoteServer.h"
#include "mainwin/RemoteServerDocumentSink.h"
#include "mainwin/StimToolBarPanel.h"

#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/generic/dragimgg.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>

// Builds the recording panel from top to bottom in one vertical sizer and redraws its charts from
// idle time. The main constructor resets the state, settles which document to use, creates the
// native panel, then the controls, and binds further handlers once the controls exist. Handlers
// that make the picture stale mostly just raise m_redraw_needed, with m_forced_redraw beside it
// for a forced draw; OnIdle reads both and calls DrawGraph. The document is borrowed and may be
// null, so methods here test it before using it, while the window owns the marks bar, the remote
// server and the server's sink.
wxIMPLEMENT_DYNAMIC_CLASS(CProMainWindow, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CProMainWindow, wxPanel)
    EVT_BUTTON(11972, CProMainWindow::OnConsumed)
    EVT_COMBOBOX(11971, CProMainWindow::OnConsumed)
    EVT_TEXT_ENTER(11971, CProMainWindow::OnConsumed)
    EVT_BUTTON(11970, CProMainWindow::OnConsumed)
    EVT_BUTTON(11969, CProMainWindow::OnConsumed)
    EVT_TEXT_ENTER(CProMainWindow::ID_DISPLAY_TIME_BOX, CProMainWindow::OnDisplayTimeEnter)
    EVT_BUTTON(CProMainWindow::ID_TIME_FORMAT_BUTTON, CProMainWindow::OnTimeFormatButton)
    EVT_MENU_RANGE(CProMainWindow::ID_TIME_FORMAT_FIRST, CProMainWindow::ID_TIME_FORMAT_FIRST + 2,
                   CProMainWindow::OnTimeFormatChosen)
    EVT_MENU_RANGE(CProMainWindow::ID_READOUT_FIRST, CProMainWindow::ID_READOUT_FIRST + 3,
                   CProMainWindow::OnReadoutChosen)
    EVT_BUTTON(CProMainWindow::ID_AUTO_SCALE, CProMainWindow::OnAutoScale)
    EVT_BUTTON(CProMainWindow::ID_RECORD_PICTURE, CProMainWindow::OnConsumed)
    EVT_BUTTON(CProMainWindow::ID_RECORD_BUTTON, CProMainWindow::OnStartCommand)
    EVT_BUTTON(CProMainWindow::ID_PREVIEW_BUTTON, CProMainWindow::OnPreviewCommand)
    EVT_BUTTON(CProMainWindow::ID_CONSUMED_BUTTON, CProMainWindow::OnConsumed)
    EVT_MENU(CProMainWindow::ID_VIEW_CHANGED_MENU, CProMainWindow::OnViewChangedCommand)
    EVT_BUTTON(CStimToolBarPanel::ID_APPLY, CProMainWindow::OnStimApply)
    EVT_MENU(CStimToolBarPanel::ID_STOP, CProMainWindow::OnStimStop)
    EVT_MENU(CStimToolBarPanel::ID_APPLY_ALL, CProMainWindow::OnStimApplyAll)
    EVT_MENU(CStimToolBarPanel::ID_STOP_ALL, CProMainWindow::OnStimStopAll)
    EVT_MENU(CStimToolBarPanel::ID_APPLY_NOW, CProMainWindow::OnStimApplyNow)
    EVT_MENU(CStimToolBarPanel::ID_APPLY_ALL_NOW, CProMainWindow::OnStimApplyAllNow)
    EVT_MENU(CStimToolBarPanel::ID_EDIT, CProMainWindow::OnStimEdit)
    EVT_CHOICE(CProMainWindow::ID_TIME_FORMAT_BUTTON, CProMainWindow::OnViewChangedCommand)
    EVT_COMMAND_SCROLL(CProMainWindow::ID_DISPLAY_SCROLL, CProMainWindow::OnDisplayScroll)
    EVT_MENU_RANGE(CVgfDocument::PRESET_MENU_FIRST, CVgfDocument::PRESET_MENU_FIRST + 10,
                   CProMainWindow::OnPresetChosen)
    EVT_BUTTON(CProMainWindow::ID_MARK_BUTTON, CProMainWindow::OnMarkCommand)
    EVT_TEXT_ENTER(CProMainWindow::ID_MARK_TEXT, CProMainWindow::OnMarkCommand)
    EVT_BUTTON(CProMainWindow::ID_MARK_CHANNEL_BUTTON, CProMainWindow::OnMarkChannelButton)
    EVT_MENU_RANGE(CMarksBar::ID_CHANNEL_ALL, CMarksBar::ID_LAST_CHANNEL, CProMainWindow::OnMarkChannelChosen)
    EVT_IDLE(CProMainWindow::OnIdle)
    EVT_COMMAND_SCROLL(CProMainWindow::ID_SWEEP_SCROLL, CProMainWindow::OnSweepScroll)
    EVT_COMBOBOX(CProMainWindow::ID_MARK_TEXT, CProMainWindow::OnConsumed)
    EVT_BUTTON(CProMainWindow::ID_DISPLAY_TIME_BUTTON, CProMainWindow::OnDisplayTimeButton)
    EVT_MENU(CVgfDocument::PRESET_MENU_MANAGE, CProMainWindow::OnManagePresets)
    EVT_BUTTON(CProMainWindow::ID_T2T1_BUTTON, CProMainWindow::OnT2T1Button)
    EVT_MENU(11231, CProMainWindow::OnConsumed)
    EVT_MENU(11216, CProMainWindow::OnConsumed)
    EVT_MENU(CProMainWindow::ID_RELAYOUT_1, CProMainWindow::OnRelayout)
    EVT_MENU(CProMainWindow::ID_RELAYOUT_2, CProMainWindow::OnRelayout)
    EVT_SPLITTER_SASH_POS_CHANGED(CProMainWindow::ID_SPLITTER, CProMainWindow::OnSashChanged)
    EVT_MENU_RANGE(CProMainWindow::ID_REDRAW_FIRST, CProMainWindow::ID_REDRAW_LAST, CProMainWindow::OnRedrawCommand)
wxEND_EVENT_TABLE()
// clang-format on

namespace
{
// The cast drops the fraction: 15 pixels at a factor of 1.25 give 18.75 and so 18. The factor is
// shared by the whole program and has to be set before the first call, which CreateControls sees
// to.
int Scaled(int pixels)
{
    return static_cast<int>(pixels * ui_scale_factor);
}

// Pass real lengths here, not the -1 that means "default" in a wxSize: at a factor of 2 it would
// become -2 and lose that meaning. Callers that want one default side scale the other one alone,
// as in wxSize(Scaled(55), -1).
wxSize Scaled(int w, int h)
{
    return wxSize(Scaled(w), Scaled(h));
}

// The two 48 x 48 pictures of the record picture button: A a green disc, B a
// red one, each on a light ground.
wxBitmap MakeRecordPicture(const wxColour& colour)
{
    wxBitmap bitmap(48, 48, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(*wxGREY_PEN);
    // Centre 24 and radius 18 let the disc reach from 6 to 42, which leaves a margin of about 6
    // pixels on each side of the 48.
    dc.DrawCircle(24, 24, 18);
    // The bitmap has to leave the memory DC before it is handed out, as a bitmap still selected
    // into a DC can't be used freely elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
}

// For creation by class name through wxWidgets' dynamic class information. It makes no native
// window and no controls, and leaves the document and the control pointers null.
CProMainWindow::CProMainWindow()
{
    InitMembers();
}

CProMainWindow::CProMainWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               CVgfDocument* document)
{
    InitMembers();
    m_doc = document;
    // The application's document may be null too. The window is then still built, but without a
    // marks bar, because CMarksBar takes its document by reference.
    if (!m_doc)
        m_doc = IApplicationDocument::Get();
    if (m_doc)
        m_marks_bar = std::make_unique<CMarksBar>(*m_doc);
    // The document must be settled by now, since CreateControls hands m_doc to the bars and the
    // chart panel. wxWANTS_CHARS is added to whatever style the caller gives, so that the panel is
    // also offered keys that dialog navigation would otherwise take.
    wxPanel::Create(parent, id, pos, size, style | wxWANTS_CHARS, wxT("panel"));
    CreateControls();
    // A cursor moved in any of the charts updates the readouts.
    Bind(wxEVT_CHART_CURSOR_MOVED, &CProMainWindow::OnCursorsChanged, this);
    BindMarksBar();
    BindSweepGrid();
    // Bound after CreateControls for a reason: FitTopBar tests m_top_sizer alone, and CreateTopBar
    // sets that before m_t2t1_button exists. A size event handled in between would go through a
    // null button.
    Bind(wxEVT_SIZE, &CProMainWindow::OnWindowSize, this);
    Centre(wxBOTH);
}

// Shared by both constructors and run before any control exists, so it may touch plain values but
// no windows. m_redraw_needed starts true so that the first idle event draws the charts; -1 in the
// sweep indexes stands for none.
void CProMainWindow::InitMembers()
{
    m_recording_state = STATE_IDLE;
    m_record_flag = true;
    m_display_paused = false;
    m_redraw_needed = true;
    m_forced_redraw = false;
    m_last_display_width = -1.0;
    m_restart_countdown = -1;
    m_restart_start = wxDateTime();
    m_first_visible_sweep = 0;
    m_selected_sweep = -1;
    m_context_sweep = -1;
    m_mark_channel_index = -1;
    m_mark_label_count = 0;
}

// Client sockets and the server go before the panel's children.
CProMainWindow::~CProMainWindow()
{
    // The server was built on a reference to the sink, so it has to go first; the other order
    // would leave it with a dangling reference for a moment. Doing this in the body also ends both
    // while the controls that the status callback can reach still exist.
    m_server.reset();
    m_server_sink.reset();
}

void CProMainWindow::CreateControls()
{
    // Comes before the Create calls because they pass their sizes through Scaled. If the DPI is
    // reported as 0, the factor keeps the value it had.
    if (const int dpi = GetDPI().GetHeight(); dpi > 0)
        ui_scale_factor = ScaleFactorForDpi(dpi);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(sizer);
    // The order of these four calls is the order of the rows on the screen, as each appends to the
    // same vertical sizer.
    CreateToolPanels(sizer);
    CreateTopBar(sizer);
    CreateChartArea(sizer);
    CreateBottomBar(sizer);

    // The mark box gets the focus, so text typed right after the window opens goes into a mark.
    m_mark_text->SetFocus();
    // Replaces the text the label was created with. The 10 seconds given to the document below
    // match the "10" the display time box starts with.
    SetSpeedLabel(100.0f);
    if (m_doc)
        m_doc->SetDisplayTime(10.0);
    SetDisplayTimeLabel(true);
}

// A sizer gives hidden windows and 0 x 0 spacers no room, so the bars cost no height until shown,
// yet their order from top to bottom is fixed here. The document is passed on even when it is
// null.
void CProMainWindow::CreateToolPanels(wxBoxSizer* sizer)
{
    // The stimulator bar and the eight blood-pressure bars are many controls
    // that most recordings never show: each is made when first needed
    // (GetStimToolbarPanel, GetBPBar), in the place kept for it here. The
    // stimulator bar is as wide as the window, so that a long row can wrap.
    m_stim_toolbar_place = sizer->Add(0, 0, 0, wxEXPAND | wxALL, 0);
    m_pv_loop_bar = new CPVLoopBarPanel(this, ID_PV_LOOP_BAR, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_pv_loop_bar->SetDocument(m_doc);
    m_pv_loop_bar->Hide();
    sizer->Add(m_pv_loop_bar, 0, wxEXPAND | wxALL, 0);
    // The loop variable is a reference to the stored pointer, so each new spacer item lands in
    // m_bp_bar_places. The sizer owns these items; the array just remembers where a bar made later
    // belongs.
    for (wxSizerItem*& place : m_bp_bar_places)
        place = sizer->Add(0, 0, 0, wxEXPAND | wxALL, 0);
    // One id for each entry of m_metabolic_bars, in the same order. The loop below runs over that
    // array's size, so a longer array needs more ids here or the index runs past the end.
    const int metabolicIds[2] = {ID_METABOLIC_BAR, ID_METABOLIC_BAR_2};
    for (size_t i = 0; i < m_metabolic_bars.size(); ++i)
    {
        // The kind follows from the position: bar 0 is KIND_BREATHS and bar 1 the kind numbered
        // one higher. Reordering the kinds would therefore swap the bars.
        auto* bar = new CMetabolicBarPanel(this, CMetabolicBarPanel::KIND_BREATHS + static_cast<int>(i),
                                           metabolicIds[i], wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        bar->SetDocument(m_doc);
        bar->Hide();
        sizer->Add(bar, 0, wxEXPAND | wxALL, 0);
        m_metabolic_bars[i] = bar;
    }
    m_osb_bar = new COSBBarPanel(this, ID_OSB_BAR, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_osb_bar->SetDocument(m_doc);
    m_osb_bar->Hide();
    sizer->Add(m_osb_bar, 0, wxEXPAND | wxALL, 0);
}

void CProMainWindow::CreateTopBar(wxBoxSizer* sizer)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // Kept because FitTopBar asks this row for its minimum width whenever the window changes size.
    m_top_sizer = top;
    sizer->Add(top, 0, wxEXPAND | wxALL, 0);

    m_speed_label = new wxStaticText(this, ID_SPEED_LABEL, wxT("Speed: 200 s/sec"), wxDefaultPosition,
                                     wxDefaultSize, 0, wxT("staticText"));
    top->Add(m_speed_label, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);

    m_display_time_button = new CMultiButton(this, ID_DISPLAY_TIME_BUTTON, _("Display Time:"), wxDefaultPosition,
                                             Scaled(100, 20));
    top->Add(m_display_time_button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);

    // Without wxTE_PROCESS_ENTER the Enter key would send no wxEVT_TEXT_ENTER, and
    // OnDisplayTimeEnter would not run. The mark box below needs the style for OnMarkCommand in
    // the same way.
    m_display_time_box = new wxTextCtrl(this, ID_DISPLAY_TIME_BOX, wxT("10"), wxDefaultPosition, Scaled(100, 20),
                                        wxTE_MULTILINE | wxTE_PROCESS_ENTER, wxDefaultValidator, wxT("text"));
    top->Add(m_display_time_box, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);

    m_mark_button = new CMultiButton(this, ID_MARK_BUTTON, _("Mark"), wxDefaultPosition, Scaled(70, 20),
                                     CMultiButton::MULTIBUTTON_DROPDOWN);
    top->Add(m_mark_button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT, 5);

    m_mark_text = new wxComboBox(this, ID_MARK_TEXT, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                 wxCB_DROPDOWN | wxTE_PROCESS_ENTER, wxDefaultValidator, wxT("comboBox"));
    // The box has the row's only stretch factor and takes the spare width. This minimum counts in
    // the row's CalcMin, which is how FitTopBar comes to reserve room for it.
    m_mark_text->SetMinSize(wxSize(Scaled(MARK_BOX_MIN_WIDTH), -1));
    top->Add(m_mark_text, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 0);

    // The fixed size keeps the rest of the row still when the label changes from "ALL" to another
    // channel.
    m_mark_channel_button = new CMultiButton(this, ID_MARK_CHANNEL_BUTTON, wxT("ALL"), wxDefaultPosition,
                                             Scaled(40, 20), CMultiButton::MULTIBUTTON_FIXED_SIZE);
    top->Add(m_mark_channel_button, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 5);

    // Not of fixed size, so its natural width follows the read-out's text, and FitTopBar has to
    // measure it afresh at each call.
    m_t2t1_button = new CMultiButton(this, ID_T2T1_BUTTON, _("T2 -T1 = 0.0000000 sec"), wxDefaultPosition,
                                     Scaled(250, 20));
    top->Add(m_t2t1_button, 0, wxLEFT | wxRIGHT, 2);

    m_record_button = new wxButton(this, ID_RECORD_BUTTON, _("Record"), wxDefaultPosition, wxDefaultSize, 0,
                                   wxDefaultValidator, wxT("button"));
    top->Add(m_record_button, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 5);
    m_record_button->Hide();
}

void CProMainWindow::CreateChartArea(wxBoxSizer* sizer)
{
    m_splitter = new wxSplitterWindow(this, ID_SPLITTER, wxDefaultPosition, wxSize(100, 100),
                                      wxSP_3D | wxSP_LIVE_UPDATE, wxT("splitter"));
    m_chart_host = new wxPanel(m_splitter, ID_CHART_HOST, wxDefaultPosition, wxDefaultSize, 0, wxT("panel"));
    auto* host_sizer = new wxBoxSizer(wxVERTICAL);
    m_chart_host->SetSizer(host_sizer);

    m_chart_panel = new CMainChartPanel(0, m_chart_host, ID_CHART_PANEL, wxDefaultPosition, wxDefaultSize,
                                        wxTAB_TRAVERSAL | wxWANTS_CHARS, m_doc);
    // The charts take all the spare height of the host; the strip row below them has factor 0 and
    // keeps its own height.
    host_sizer->Add(m_chart_panel, 1, wxEXPAND, 5);

    auto* strip_row = new wxBoxSizer(wxHORIZONTAL);
    host_sizer->Add(strip_row, 0, wxEXPAND, 0);
    m_record_pictures[0] = MakeRecordPicture(wxColour(0, 170, 0));
    m_record_pictures[1] = MakeRecordPicture(wxColour(220, 0, 0));
    m_record_picture = new wxBitmapButton(m_chart_host, ID_RECORD_PICTURE, m_record_pictures[0], wxDefaultPosition,
                                          wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, wxT("button"));
    m_record_picture->SetBitmapPressed(m_record_pictures[1]);
    strip_row->Add(m_record_picture, 0, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    m_record_picture->Hide();

    auto* strip_column = new wxBoxSizer(wxVERTICAL);
    strip_row->Add(strip_column, 1, wxALIGN_CENTER_VERTICAL | wxALL, 0);
    m_mark_strip = new wxPanel(m_chart_host, ID_MARK_STRIP, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                               wxT("panel"));
    // The minimum height reserves the row for mark labels even while the strip is empty, as its
    // sizer holds nothing at this point.
    m_mark_strip->SetMinSize(wxSize(-1, Scaled(15)));
    m_mark_strip->SetSizer(new wxBoxSizer(wxHORIZONTAL));
    strip_column->Add(m_mark_strip, 0, 0, 0);

    auto* axis_row = new wxBoxSizer(wxHORIZONTAL);
    strip_column->Add(axis_row, 0, wxEXPAND, 0);
    // The spacer keeps the row's height; the five labels are placed under the
    // samples whose times they show (PlaceTimeAxisLabels), not in the sizer.
    m_axis_spacer = new wxStaticText(m_chart_host, wxID_STATIC, wxT(" "), wxDefaultPosition, wxSize(Scaled(55), -1),
                                     wxST_NO_AUTORESIZE | wxALIGN_LEFT, wxT("staticText"));
    axis_row->Add(m_axis_spacer, 0, wxALIGN_CENTER_VERTICAL, 0);
    // The ids run on from ID_TIME_AXIS_FIRST, 13845 to 13849. The next number is ID_MARK_STRIP, so
    // a sixth label would need new ids. The labels are children of the host because they are
    // positioned in its coordinates.
    for (int i = 0; i < TIME_AXIS_LABEL_COUNT; ++i)
        m_time_axis_labels[static_cast<size_t>(i)] = new wxStaticText(
            m_chart_host, ID_TIME_AXIS_FIRST + i, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, wxT("staticText"));
    // Both rows of labels stand under samples of the charts: a new width or a
    // new place of the charts moves them (once the host's sizer has laid out).
    m_chart_host->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // This handler runs before the panel's own size handling, so a direct call would still
        // find the charts at their old place. CallAfter puts the work off until the current event
        // is done.
        CallAfter(&CProMainWindow::PlaceLabelsUnderCharts);
    });

    // Split once with a placeholder so the splitter knows both sides, then keep
    // only the charts.
    m_placeholder = new wxPanel(m_splitter, ID_PLACEHOLDER, wxDefaultPosition, wxDefaultSize,
                                wxBORDER_RAISED | wxTAB_TRAVERSAL, wxT("panel"));
    m_placeholder->Hide();
    m_splitter->SplitVertically(m_placeholder, m_chart_host, Scaled(300));
    // The argument matters: Unsplit without one removes the right pane, which here is the chart
    // host.
    m_splitter->Unsplit(m_placeholder);
    sizer->Add(m_splitter, 1, wxEXPAND, 0);
    // With gravity 0 a change of the splitter's width goes to the right pane, so the left pane
    // would keep its width if the window were split again.
    m_splitter->SetSashGravity(0.0);
    m_splitter->SetSashInvisible(true);
}

void CProMainWindow::CreateBottomBar(wxBoxSizer* sizer)
{
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(bottom, 0, wxEXPAND, 0);

    m_time_format_button = new CMultiButton(this, ID_TIME_FORMAT_BUTTON, _("Time of Block"));
    bottom->Add(m_time_format_button, 0, wxALIGN_BOTTOM | wxLEFT | wxRIGHT, 2);

    m_display_scroll = new wxScrollBar(this, ID_DISPLAY_SCROLL, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL,
                                       wxDefaultValidator, wxT("scrollBar"));
    // The arguments are position, thumb, range and page. With a thumb of 1 the positions run from
    // 0 to 10000 - 1 = 9999; the sweep bar below runs from 0 to 99 in the same way.
    m_display_scroll->SetScrollbar(0, 1, 10000, 1);
    bottom->Add(m_display_scroll, 1, wxALIGN_CENTER_VERTICAL, 5);

    m_sweep_scroll = new wxScrollBar(this, ID_SWEEP_SCROLL, wxDefaultPosition, Scaled(40, 16), wxSB_HORIZONTAL,
                                     wxDefaultValidator, wxT("scrollBar"));
    m_sweep_scroll->SetScrollbar(0, 1, 100, 1);
    bottom->Add(m_sweep_scroll, 0, wxALIGN_CENTER_VERTICAL, 0);
    m_sweep_scroll->Hide();

    m_sweep_grid = new wxGrid(this, ID_SWEEP_GRID, wxDefaultPosition, wxSize(-1, Scaled(16)), wxWANTS_CHARS,
                              wxT("wxSheet"));
    // One row and no columns yet. CreateGrid has to come before other use of the grid's cells.
    // When shown, the grid shares the row's spare width equally with the display scroll bar, as
    // both have factor 1.
    m_sweep_grid->CreateGrid(1, 0);
    bottom->Add(m_sweep_grid, 1, wxLEFT, 0);
    m_sweep_grid->Hide();
}

void CProMainWindow::OnWindowSize(wxSizeEvent& event)
{
    // Must come before the panel lays itself out, which happens in the default handling that Skip
    // lets through. That layout then uses the width just set; without Skip the rows would not
    // follow the new size.
    FitTopBar();
    event.Skip();
}

// Takes from the cursor read-out what the row lacks, down to T2T1_MIN_WIDTH. With a natural width
// of 250, a row minimum of 900 and a client width of 820, the excess is 80 and the button gets
// 170. At 700 the excess is 200, and the 50 left is raised to 100 at a scale of 1. It just sets
// the minimum, so the caller has to see that a layout follows.
void CProMainWindow::FitTopBar()
{
    if (!m_top_sizer)
        return;
    // Drops the limit of the previous call first. Otherwise CalcMin would count the narrowed
    // button, and it could not grow back when the window widens.
    m_t2t1_button->SetMinSize(wxDefaultSize);
    const int natural = m_t2t1_button->GetBestSize().x;
    const int excess = m_top_sizer->CalcMin().x - GetClientSize().x;
    if (excess > 0)
        m_t2t1_button->SetMinSize(wxSize(std::max(Scaled(T2T1_MIN_WIDTH), natural - excess), -1));
}

// ---- small operations of the frame

void CProMainWindow::Redraw(bool now)
{
    // Draws before returning, for callers that need the picture at once, and without force. The
    // other path merges requests: several calls before the next idle event lead to one draw.
    if (now)
    {
        DrawGraph(false);
        return;
    }
    m_redraw_needed = true;
    // Idle events follow other events, so without this a request made while the queue is quiet
    // would wait for the next mouse move or key.
    wxWakeUpIdle();
}

// The document resumes first, then the view is brought up to date, and last the state of
// acquisition decides how the charts go on. While data come in, the chart panel enters its
// recording mode; otherwise a forced draw is left to the next idle event.
void CProMainWindow::ResumeDisplay()
{
    if (!m_doc)
        return;
    m_doc->OnResumeDisplay();
    OnViewChanged();
    if (m_doc->GetDataModule().IsAcquiring())
        m_chart_panel->EnterRecordingMode();
    else
    {
        m_redraw_needed = true;
        m_forced_redraw = true;
    }
}

wxBitmap CProMainWindow::GetWindowBitmap()
{
    // Refresh just marks the window as stale; Update paints it at once, so the copy below doesn't
    // pick up old pixels.
    Refresh();
    Update();
    const wxSize size = GetClientSize();
    // A bitmap of zero width or height is invalid, so an empty client area still gives one of 1 x
    // 1. The block below ends the memory DC, and with it its hold on the bitmap, before the
    // return.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    {
        wxMemoryDC mem(bitmap);
        wxClientDC client(this);
        mem.Blit(0, 0, size.x, size.y, &client, 0, 0);
        wxBitmap charts;
        m_chart_panel->GetChartsBitmap(charts);
        if (charts.IsOk())
        {
            // The chart panel sits inside the host and the splitter, so its own position is
            // relative to the host. The difference of screen positions gives its place in this
            // window: (310, 240) less (300, 120) is (10, 120). If no chart bitmap comes back, the
            // pixels copied from the screen remain.
            const wxPoint at = m_chart_panel->GetScreenPosition() - GetScreenPosition();
            mem.DrawBitmap(charts, at.x, at.y);
        }
    }
    return bitmap;
}

void CProMainWindow::SetMediaMarkerShown(bool shown)
{
    m_chart_panel->SetMediaMarkerShown(shown);
}

// The chart panel rebuilds titles with its view.
void CProMainWindow::UpdateChannelTitles()
{
    m_chart_panel->ChangeView();
}

void CProMainWindow::StartServer()
{
    if (!m_doc)
        return;
    if (!m_server)
    {
        // Made on the first call and kept; a later call reuses both and calls Start again with the
        // port then in the settings. The sink comes first because the server is built on it. Its
        // callback captures this window, which is sound because the window owns the sink.
        m_server_sink = std::make_unique<CRemoteServerDocumentSink>(*m_doc);
        m_server_sink->SetStatusFunction([this](const wxString& text) { ShowStatusText(text); });
        m_server = std::make_unique<CRemoteServer>(*m_server_sink);
    }
    m_server->Start(m_doc->GetDataModule().GetDisplaySettings().m_socket_server_port);
}

// Writes to the second field, index 1, which exists only when the bar has at least two. Without a
// wxFrame at the top, a status bar or that field, the text is dropped silently.
void CProMainWindow::ShowStatusText(const wxString& text)
{
    auto* frame = dynamic_cast<wxFrame*>(wxGetTopLevelParent(this));
    if (!frame)
        return;
    wxStatusBar* bar = frame->GetStatusBar();
    if (bar && bar->GetFieldsCount() > 1)
        bar->SetStatusText(text, 1);
}

// ---- events of this Part

void CProMainWindow::OnConsumed(wxCommandEvent&)
{
}

void CProMainWindow::OnRelayout(wxCommandEvent&)
{
    Layout();
}

void CProMainWindow::OnSashChanged(wxSplitterEvent&)
{
    m_redraw_needed = true;
}

// All the ids from ID_REDRAW_FIRST to ID_REDRAW_LAST end here and have the same effect as
// Redraw(false).
void CProMainWindow::OnRedrawCommand(wxCommandEvent&)
{
    m_redraw_needed = true;
    wxWakeUpIdle();
}

void CProMainWindow::OnIdle(wxIdleEvent& event)
{
    // The flags are not cleared here: as long as m_redraw_needed stays set, each idle event draws
    // again. The countdown is tested whether or not a draw took place, so it advances on idle
    // events and needs no timer in this handler.
    if (m_redraw_needed)
        DrawGraph(m_forced_redraw);
    TestRestartCountdown(wxDateTime::Now());
    event.Skip();
}
