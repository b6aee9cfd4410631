// Layout and commands of the stacked channel charts.
#include "mainwin/MainChartPanel.h"
#include "mainwin/ChannelBar.h"

#include "shared/AppResources.h"
#include "shared/FrameServices.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/KymChGraph.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "shared/MainWinChView.h"

#include <wx/dcmemory.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CMainChartPanel, wxPanel);

// Menu commands climb from the charts and bars to this panel, as command events do. The ranges
// include both ends, hence the "- 1" after a count. Further handlers are bound in Init.
wxBEGIN_EVENT_TABLE(CMainChartPanel, wxPanel)
    EVT_SIZE(CMainChartPanel::OnSize)
    EVT_SASH_DRAGGED_RANGE(CMainChartPanel::FIRST_SASH_ID, CMainChartPanel::LAST_SASH_ID,
                           CMainChartPanel::OnSashDragged)
    EVT_MENU(CMainChartPanel::ID_HIDE, CMainChartPanel::OnChartMenu)
    EVT_MENU(CMainChartPanel::ID_MINIMIZE, CMainChartPanel::OnChartMenu)
    EVT_MENU(CMainChartPanel::ID_RESTORE_SIZE, CMainChartPanel::OnChartMenu)
    EVT_MENU(CMainChartPanel::ID_INVERT, CMainChartPanel::OnChartMenu)
    EVT_MENU(AppResources::ID_SETUP_FUNCTION, CMainChartPanel::OnSetupFunction)
    EVT_MENU(CMainChartPanel::ID_FUNCTION_BUTTON, CMainChartPanel::OnButtonMenu)
    EVT_MENU(CMainChartPanel::ID_UNITS_BUTTON, CMainChartPanel::OnButtonMenu)
    EVT_MENU_RANGE(CChartMenus::ID_SET_SCALE, CChartMenus::ID_ZOOM_OUT, CMainChartPanel::OnScaleCommand)
    EVT_MENU(CChartMenus::ID_COPY_GRAPH, CMainChartPanel::OnChannelCommand)
    EVT_MENU(CChartMenus::ID_DELETE, CMainChartPanel::OnChannelCommand)
    EVT_MENU(CChartMenus::ID_TITLE, CMainChartPanel::OnChannelCommand)
    EVT_MENU(CChartMenus::ID_COLOUR, CMainChartPanel::OnChannelCommand)
    EVT_MENU_RANGE(CChartMenus::ID_FIRST_CHART_FUNCTION,
                   CChartMenus::ID_FIRST_CHART_FUNCTION + static_cast<int>(CMeasurementLists::CHART_FUNCTION_COUNT) - 1,
                   CMainChartPanel::OnValueKind)
    EVT_MENU_RANGE(CChartMenus::ID_FIRST_OPTION, CChartMenus::ID_LAST_OPTION, CMainChartPanel::OnInputOption)
    EVT_MENU(CChartMenus::ID_PLAY_AUDIO, CMainChartPanel::OnAudioCommand)
    EVT_MENU(CChartMenus::ID_EXPORT_WAV, CMainChartPanel::OnAudioCommand)
    EVT_MENU(CChartMenus::ID_ADD_METER, CMainChartPanel::OnLaterCommand)
    EVT_MENU(CChartMenus::ID_INPUT_MANAGER, CMainChartPanel::OnInputManager)
    EVT_MENU_RANGE(CMainChartPanel::FIRST_FUNCTION_COMMAND, CMainChartPanel::LAST_FUNCTION_COMMAND,
                   CMainChartPanel::OnAddFunction)
    EVT_MENU_RANGE(AppResources::ID_PV_LOOP_TOOLBAR, AppResources::ID_LAST_FUNCTION_COMMAND,
                   CMainChartPanel::OnAddFunction)
wxEND_EVENT_TABLE()

namespace
{
// The result may be null, which is why BindCurrentView and OnSize test m_doc before they use it.
CVgfDocument* ApplicationDocument()
{
    // Tests run under a plain application object: no document there.
    return IApplicationDocument::Get();
}
// A click into a chart (or the panel) gives it the keyboard: the characters
// typed then belong to the window around it (the recording window's mark box),
// as they would without the click. Key events do not climb on their own.
void PassCharacterUp(wxKeyEvent& event)
{
    // Both calls are needed: the first lets the event travel to the parent windows, the second
    // marks it as unhandled, without which it would end here.
    event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
    event.Skip();
}
} // namespace

CMainChartPanel::CMainChartPanel()
{
    Init();
}

// Creates the window in one step. The kind is set before any slot is made, because CreateSlot
// reads it: kind 0 gets channel bars, kind 2 the sweep overlay.
CMainChartPanel::CMainChartPanel(int kind, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                 const wxSize& size, long style, CVgfDocument* document)
{
    Init();
    m_kind = kind;
    wxPanel::Create(parent, id, pos, size, style, wxT("panel"));
    m_doc = document ? document : ApplicationDocument();
    CreateControls();
    Centre(wxBOTH);
}

// Second step after the default constructor. When the window cannot be created it returns false
// before a document is taken or any control is made.
bool CMainChartPanel::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    m_doc = ApplicationDocument();
    CreateControls();
    Centre(wxBOTH);
    return true;
}

CMainChartPanel::~CMainChartPanel() = default;

// Prepares the slot arrays and binds the handlers that are not in the event table. Run it once per
// object: another call would bind the handlers again and forget the slots already made.
void CMainChartPanel::Init()
{
    m_sash.fill(nullptr);
    m_charts.fill(nullptr);
    m_axes.fill(nullptr);
    m_strips.fill(nullptr);
    m_value_strips.fill(nullptr);
    m_heights.fill(INITIAL_SLOT_HEIGHT);
    m_created = 0;
    BindArtifactCommands();
    BindUnitsCommands();
    Bind(wxEVT_CHAR, &PassCharacterUp);
    Bind(wxEVT_MENU, &CMainChartPanel::OnNormalizationAddPoint, this, CChartMenus::ID_NORMALIZATION_ADD_POINT);
    Bind(wxEVT_MENU, &CMainChartPanel::OnNormalizationCalculate, this, CChartMenus::ID_NORMALIZATION_CALCULATE);
}

// The count is saved and reset first because CreateSlot counts m_created up again. Right after
// Init it is 0, so nothing is made here; the slots then come from ChangeView or ReserveCharts.
void CMainChartPanel::CreateControls()
{
    const int count = m_created;
    m_created = 0;
    for (int i = 0; i < count; ++i)
        CreateSlot(i);
}

// Makes one slot: a sash window with the chart, its axis and its values inside. Slots must be made
// in rising order, since m_created = slot + 1 declares all lower ones present. The ids are a base
// plus the slot number, and the event handlers subtract the base to find the slot again.
void CMainChartPanel::CreateSlot(int slot)
{
    auto* sash = new wxSashLayoutWindow(this, FIRST_SASH_ID + slot, wxDefaultPosition, wxSize(100, 40),
                                        wxSW_3D | wxCLIP_CHILDREN, wxT("layoutWindow"));
    sash->SetSashVisible(wxSASH_BOTTOM, true);
    auto* chart = new CkymChGraph(sash, FIRST_CHART_ID + slot);
    chart->SetBindsModuleChannels(true);
    // The scope window lays several sweeps over one another.
    chart->SetSweepOverlay(m_kind == 2);
    // Hands the chart its own cursor count and mode back and changes only the online flag, so a
    // chart made during a recording starts in the right mode.
    chart->SetCursorMode(chart->GetCursorCount(), 1, chart->GetCursorMode(), CkymBaseChart::IsOnline());
    // The chart under the mouse becomes the current chart for the menu commands.
    chart->Bind(wxEVT_LEFT_DOWN, &CMainChartPanel::OnChartClick, this);
    chart->Bind(wxEVT_RIGHT_DOWN, &CMainChartPanel::OnChartClick, this);
    chart->Bind(wxEVT_CONTEXT_MENU, &CMainChartPanel::OnChartContextMenu, this);
    chart->Bind(wxEVT_CHAR, &PassCharacterUp);
    sash->Bind(wxEVT_CHAR, &PassCharacterUp);
    sash->Bind(wxEVT_PAINT, &CMainChartPanel::OnSashPaint, this);
    m_sash[slot] = sash;
    m_charts[slot] = chart;
    // The axis must be made before the next line binds a handler to it.
    CreateSlotAxis(slot);
    m_axes[slot]->Bind(wxEVT_CHAR, &PassCharacterUp);
    CreateSlotValues(slot);
    if (m_kind == 0)
        CreateSlotBar(slot);
    // Set last, so that GetChart and GetSashWindow give out a slot only when all its parts exist.
    m_created = slot + 1;
}

// Null without a view. The list belongs to the view, so the methods ask for it afresh instead of
// keeping the pointer.
std::vector<Dspl_Channel_info>* CMainChartPanel::BoundList() const
{
    return m_view ? &m_view->m_chart_channels : nullptr;
}

// Entries beyond MAX_CHARTS are not counted; without a view the result is 0.
int CMainChartPanel::GetBoundCount() const
{
    const auto* list = BoundList();
    return list ? static_cast<int>(std::min<size_t>(list->size(), MAX_CHARTS)) : 0;
}

// Checks against MAX_CHARTS and not m_created, because Init fills the heights of all slots: one
// that is not yet made reports INITIAL_SLOT_HEIGHT.
int CMainChartPanel::GetSlotHeight(int slot) const
{
    return slot >= 0 && slot < MAX_CHARTS ? m_heights[slot] : 0;
}

CkymChGraph* CMainChartPanel::GetChart(int slot) const
{
    return slot >= 0 && slot < m_created ? m_charts[slot] : nullptr;
}

wxSashLayoutWindow* CMainChartPanel::GetSashWindow(int slot) const
{
    return slot >= 0 && slot < m_created ? m_sash[slot] : nullptr;
}

// Tests for an empty view list first, since GetCurrentView is dereferenced as an object and cannot
// stand for "none". Without a document m_view is left unchanged.
void CMainChartPanel::BindCurrentView()
{
    if (!m_doc)
        return;
    m_view = m_doc->GetViews().empty() ? nullptr : &m_doc->GetCurrentView();
}

// Brings the slots in line with the current view: makes the missing ones, gives each chart its
// channels, empties the surplus ones and lays everything out. Slots are not destroyed when a view
// has fewer charts; they wait for the next larger one.
void CMainChartPanel::ChangeView()
{
    WriteDiagnosticLog(wxT("CMainChartPanel::ChangeView() entered \n"));
    BindCurrentView();
    auto* list = BoundList();
    if (list)
    {
        // Entries beyond the slots are not shown.
        const int n = GetBoundCount();
        while (m_created < n)
            CreateSlot(m_created);
        WriteDiagnosticLog(wxT("CMainChartPanel::ChangeView():p_current_view1 \n"));
        bool resolved = false;
        for (int i = 0; i < n; ++i)
        {
            Dspl_Channel_info& entry = (*list)[i];
            // An entry is unbound when it names a channel number (0 or more) but holds no display
            // channel for it. The document is asked to resolve them at most once per call, even if
            // some entries stay unbound.
            const bool unbound = (!entry.m_display_channel && entry.m_channel >= 0) ||
                                 (!entry.m_second_display_channel && entry.m_second_channel >= 0);
            if (unbound && !resolved)
            {
                m_doc->ResolveViewChannels();
                resolved = true;
            }
            m_charts[i]->SetDisplayChannels(entry.m_display_channel, entry.m_second_display_channel);
            UpdateSlotAxis(i);
            UpdateSlotStrip(i);
            m_sash[i]->SetSashVisible(wxSASH_BOTTOM, true);
        }
        WriteDiagnosticLog(wxT("CMainChartPanel::ChangeView():p_current_view2 \n"));
        // The last chart has no neighbour below to trade height with, so its sash is switched off.
        // The loop above switches every sash on first, because a chart that was last before may
        // now have another under it.
        if (n > 0)
            m_sash[n - 1]->SetSashVisible(wxSASH_BOTTOM, false);
        // Surplus slots drop their channels, so they do not go on pointing at those of the former
        // view.
        for (int i = n; i < m_created; ++i)
        {
            m_charts[i]->SetDisplayChannels(nullptr, nullptr);
            UpdateSlotAxis(i);
            UpdateSlotStrip(i);
        }
    }
    WriteDiagnosticLog(wxT("CMainChartPanel::ChangeView():OnCursorsChange \n"));
    WriteDiagnosticLog(wxT("CMainChartPanel::ChangeView():ResizeChannels \n"));
    // Comes after the sashes are switched, because the layout subtracts a visible sash from the
    // chart's height.
    ResizeChannels();
    WriteDiagnosticLog(wxT("CMainChartPanel::ChangeView(): Exit \n"));
}

// Makes slots ahead of need and hides them until ResizeChannels finds entries for them. With 2
// slots present and 5 asked for, slots 2, 3 and 4 are added; a smaller number changes nothing.
void CMainChartPanel::ReserveCharts(size_t charts)
{
    const int n = static_cast<int>(std::min<size_t>(charts, MAX_CHARTS));
    while (m_created < n)
    {
        CreateSlot(m_created);
        m_sash[m_created - 1]->Hide();
    }
}

// Divides the panel's height: each chart gets MIN_CHART_HEIGHT plus its share of the rest, by size
// factor. With 400 pixels to share, factors 1, 1 and 2 add 100, 100 and 200.
void CMainChartPanel::ResizeChannels()
{
    int width = 0;
    int height = 0;
    GetClientSize(&width, &height);
    auto* list = BoundList();
    if (list)
    {
        const int n = GetBoundCount();
        // ChangeView makes the missing slots and calls this method again; that inner call finds
        // enough of them, so the recursion ends.
        if (m_created < n)
            ChangeView();
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
        {
            m_sash[i]->Show();
            sum += std::max(0.0f, (*list)[i].m_size_factor);
        }
        for (int i = n; i < m_created; ++i)
            m_sash[i]->Hide();
        // Negative when the panel is too low for all the minimums; charts with a share then fall
        // below the minimum height.
        const float freeHeight = static_cast<float>(height - MIN_CHART_HEIGHT * n);
        int y = 0;
        for (int i = 0; i < n; ++i)
        {
            // Every factor 0 (all charts minimised) leaves each chart at the minimum.
            const float share = sum > 0.0f ? std::max(0.0f, (*list)[i].m_size_factor) / sum : 0.0f;
            // The fraction is cut off, so a few pixels may stay free under the last chart.
            const int h = static_cast<int>(share * freeHeight + MIN_CHART_HEIGHT);
            m_heights[i] = h;
            wxSashLayoutWindow* sash = m_sash[i];
            sash->SetSize(0, y, width, h);
            // Size the chart now rather than at the sash window's own size event,
            // so a layout is complete when this returns.
            int cw = 0;
            int ch = 0;
            sash->GetClientSize(&cw, &ch);
            // The chart goes inside the sash window's border, and a visible sash takes its own
            // strip at the bottom. Sizes are kept at 1 or more, even in a tiny panel.
            const int border = sash->GetExtraBorderSize();
            if (sash->GetSashVisible(wxSASH_BOTTOM))
                ch -= sash->GetDefaultBorderSize();
            PlaceSlot(i, border, border, std::max(1, cw - 2 * border), std::max(1, ch - 2 * border));
            y += h;
        }
    }
    Update();
    Refresh();
}

// Equal factors give every chart the same height. Entries beyond the slots are reset too, though
// they are not shown.
void CMainChartPanel::ResetChannelSizes()
{
    if (auto* list = BoundList())
        for (auto& entry : *list)
            entry.m_size_factor = 1.0f;
    ResizeChannels();
    Refresh();
}

// The factor is a weight against the other charts, not a height. With three charts at 1, setting
// one to 0 leaves it the minimum and gives the others half of the free height each. A slot outside
// the view is ignored.
void CMainChartPanel::SetEntrySize(int slot, float factor)
{
    auto* list = BoundList();
    if (!list || slot < 0 || slot >= GetBoundCount())
        return;
    (*list)[slot].m_size_factor = factor;
    ResizeChannels();
    Refresh();
}

// Gives the chart above the sash a new height and takes the difference from the charts below;
// those above keep theirs. A negative height means the sash left its range and shrinks the chart
// to the minimum. The result is stored as size factors, because ResizeChannels lays out from those
// alone.
void CMainChartPanel::DragSash(int slot, int dragHeight)
{
    auto* list = BoundList();
    if (list && slot >= 0 && slot < m_created - 1 && slot < GetBoundCount() - 1)
    {
        const int n = GetBoundCount();
        int height = 0;
        GetClientSize(nullptr, &height);
        int newHeight = MIN_CHART_HEIGHT;
        if (dragHeight >= 0)
            newHeight = std::max(MIN_CHART_HEIGHT, std::min(dragHeight, height - MIN_CHART_HEIGHT * n));
        const int old = m_sash[slot]->GetSize().GetHeight();
        m_heights[slot] = newHeight;
        int d = newHeight - old;
        for (int j = slot + 1; j < m_created && j < n; ++j)
        {
            // g is what this chart can give up. If the drag takes d = 50 and the next two charts
            // have 30 and 100 to spare, the first drops to the minimum, d becomes 20 and the
            // second keeps 80. A negative d makes the first chart below grow by that amount.
            const int g = m_sash[j]->GetSize().GetHeight() - MIN_CHART_HEIGHT;
            if (d < g)
            {
                m_heights[j] = g - d + MIN_CHART_HEIGHT;
                break;
            }
            d -= g;
            m_heights[j] = MIN_CHART_HEIGHT;
        }
        // Turns heights back into factors that add up to 1: with 30, 80 and 90 pixels above the
        // minimum they become 0.15, 0.4 and 0.45.
        float sum = 0.0f;
        for (int i = 0; i < n; ++i)
            sum += static_cast<float>(m_heights[i] - MIN_CHART_HEIGHT);
        for (int i = 0; i < n; ++i)
        {
            // Every chart at its minimum: they all stay there.
            (*list)[i].m_size_factor =
                sum > 0.0f ? static_cast<float>(m_heights[i] - MIN_CHART_HEIGHT) / sum : 0.0f;
        }
    }
    // Runs for a refused slot as well, so the windows always end up matching the stored factors.
    ResizeChannels();
    for (int i = 0; i < m_created; ++i)
        m_charts[i]->Redraw();
    Refresh();
}

// Returns 0 and fills both results when the point lies on a chart, else HIT_NO_CHART with channel
// -1 and height 0. The point is in this panel's coordinates.
int CMainChartPanel::HitTestChart(const wxPoint& point, int& channel, double& relativeHeight) const
{
    channel = -1;
    relativeHeight = 0.0;
    const int n = std::min(GetBoundCount(), m_created);
    for (int i = 0; i < n; ++i)
    {
        wxRect rect = m_sash[i]->GetRect();
        // The rectangle is moved, not shrunk: a sash window at y = 100 and 200 high is hit from
        // 116 to 315. Where two overlap, the upper chart wins because it is tried first.
        rect.y += 16;
        if (!rect.Contains(point))
            continue;
        const CkymChGraph* chart = m_charts[i];
        const CDisplayChannel* display = chart->GetDisplayChannel();
        // The number comes from the display channel the chart holds; the entry's own number serves
        // only when it holds none.
        channel = display ? display->GetMappedIndex() : (*BoundList())[i].m_channel;
        const int graphHeight = chart->GetSize().GetHeight();
        if (graphHeight > 0)
        {
            // Subtracts both positions, as the chart's is relative to its sash window. With the
            // chart's top at 120 and a height of 150, a point at 195 gives 0.5; points above the
            // chart give 0.
            const double y = point.y - m_sash[i]->GetPosition().y - chart->GetPosition().y;
            relativeHeight = std::max(0.0, y / graphHeight);
        }
        return 0;
    }
    return HIT_NO_CHART;
}

void CMainChartPanel::GetChartsBitmap(wxBitmap& bitmap)
{
    const wxSize size = GetClientSize();
    bitmap = wxBitmap(std::max(1, size.x), std::max(1, size.y), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // With a view only its charts are drawn, without one every slot made so far.
    const int n = BoundList() ? std::min(GetBoundCount(), m_created) : m_created;
    for (int i = 0; i < n; ++i)
        DrawSlot(dc, i, m_sash[i]->GetPosition());
    dc.SelectObject(wxNullBitmap);
}

void CMainChartPanel::RedrawCharts()
{
    // Only the charts change: repainting the panel behind them as well would
    // have every chart painted again on each new-data event. Each axis follows
    // its channel's range, however that changed (auto-scale, a new recording).
    for (int i = 0; i < m_created; ++i)
        if (m_sash[i]->IsShown())
        {
            // The grid lies at the axis's ticks: it is drawn again only when they moved.
            if (UpdateSlotAxis(i))
                m_charts[i]->Redraw();
            else
                m_charts[i]->RedrawData();
        }
    UpdateFnValues();
}

// Repeats each chart's own cursor settings with the recording flag set. The bar test is needed
// because only panels of kind 0 are given bars.
void CMainChartPanel::EnterRecordingMode()
{
    for (int i = 0; i < m_created; ++i)
    {
        m_charts[i]->SetCursorMode(m_charts[i]->GetCursorCount(), 1, m_charts[i]->GetCursorMode(), true);
        if (m_bars[i])
            m_bars[i]->SetRecording(true);
    }
    // The bars show the live values from the start, not the stopped ones until the first new data.
    UpdateFnValues();
}

void CMainChartPanel::LeaveRecordingMode()
{
    for (int i = 0; i < m_created; ++i)
    {
        if (m_bars[i])
            m_bars[i]->SetRecording(false);
        m_charts[i]->SetCursorMode(m_charts[i]->GetCursorCount(), 1, m_charts[i]->GetCursorMode(), false);
        m_charts[i]->Redraw();
    }
    Refresh();
}

void CMainChartPanel::RestoreChartModes()
{
    // The charts draw the shared cursor pair: two cursors again, outside a recording.
    if (!IsRecording())
        DisplayState().ShowTwoCursors();
    for (int i = 0; i < m_created; ++i)
        m_charts[i]->Redraw();
}

// ChangeView must come first: it gives the charts their current channels, which RedrawCharts then
// draws.
void CMainChartPanel::OnFileChanged()
{
    WriteDiagnosticLog(wxT("CMainChartPanel::OnFileChanged enter\t"));
    ChangeView();
    RedrawCharts();
    WriteDiagnosticLog(wxT("OFC exited\n"));
}

// The cursor mode is kept in the display state and not in a single chart, so all charts are drawn
// again.
void CMainChartPanel::SetCursorType(int type, bool recording)
{
    DisplayState().SetCursorMode(type, recording);
    RedrawCharts();
}

// The setting is made on the chart class and so holds for all charts; a panel that has no slot yet
// leaves it alone.
void CMainChartPanel::SetMediaMarkerShown(bool shown)
{
    if (m_created > 0)
        CkymBaseChart::ShowMediaLine(shown);
}

void CMainChartPanel::SetShowAverage(bool shown)
{
    if (m_created > 0)
        CkymBaseChart::ShowAverage(shown);
}

bool CMainChartPanel::IsValueGridShown() const
{
    return s_channel_bars_shown;
}

// A negative value toggles, 0 hides and a positive one shows the bars. Returns the new state.
bool CMainChartPanel::ShowValueGrids(int value)
{
    s_channel_bars_shown = value < 0 ? !s_channel_bars_shown : value > 0;
    ApplyChannelBars();
    return s_channel_bars_shown;
}

void CMainChartPanel::SetValueGridsShown(bool shown)
{
    s_channel_bars_shown = shown;
    ApplyChannelBars();
}

void CMainChartPanel::MoveCursors(int step)
{
    DisplayState().MoveCursors(step);
    RefreshCursors();
}

// Repaints without erasing the background and without a Redraw call, which is enough when only the
// cursors moved.
void CMainChartPanel::RefreshCursors()
{
    for (int i = 0; i < m_created; ++i)
        m_charts[i]->Refresh(false);
}

void CMainChartPanel::GetCursorIndexRange(int32_t& start, int32_t& end) const
{
    DisplayState().GetCursorIndexRange(&start, &end);
}

// Fetches the view again before the layout, since the document's current one may have changed
// since the last call.
void CMainChartPanel::OnSize(wxSizeEvent& event)
{
    if (m_doc)
    {
        BindCurrentView();
        ResizeChannels();
    }
    event.Skip();
}

void CMainChartPanel::OnSashDragged(wxSashEvent& event)
{
    const int slot = event.GetId() - FIRST_SASH_ID;
    const bool outOfRange = event.GetDragStatus() == wxSASH_STATUS_OUT_OF_RANGE;
    // -1 stands for a drag out of range, which DragSash turns into the minimum height.
    DragSash(slot, outOfRange ? -1 : event.GetDragRect().height);
    event.Skip();
}

void CMainChartPanel::OnChartClick(wxMouseEvent& event)
{
    auto* chart = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (chart)
        m_current_slot = chart->GetId() - FIRST_CHART_ID;
    // Without Skip the chart itself would not get the click.
    event.Skip();
}

void CMainChartPanel::OnSashPaint(wxPaintEvent& event)
{
    // Each repaint of a chart or of its strip's cells (ten a second while
    // recording, each scroll step) exposes the sash window beneath them too. Its own
    // drawing (borders and the sash) lies outside its children, so when they cover
    // all that is exposed there is nothing to draw (and GTK wants no paint DC for a
    // paint that draws nothing).
    const auto* sash = dynamic_cast<wxWindow*>(event.GetEventObject());
    const int slot = sash ? sash->GetId() - FIRST_SASH_ID : -1;
    if (slot >= 0 && slot < m_created && m_sash[slot] == sash)
    {
        wxRegion exposed(sash->GetUpdateRegion());
        for (const wxWindow* child : sash->GetChildren())
            if (child->IsShown() && !exposed.IsEmpty())
                exposed.Subtract(child->GetRect());
        // Returning without Skip ends the event here, so the sash window's own paint handler does
        // not run.
        if (exposed.IsEmpty())
            return;
    }
    event.Skip();
}

// Acts on the chart last clicked. The slot is checked again because the view may have fewer charts
// than at the time of the click.
void CMainChartPanel::OnChartMenu(wxCommandEvent& event)
{
    auto* list = BoundList();
    if (!list || m_current_slot < 0 || m_current_slot >= GetBoundCount())
        return;
    Dspl_Channel_info& entry = (*list)[m_current_slot];
    switch (event.GetId())
    {
    case ID_MINIMIZE:
        SetEntrySize(m_current_slot, 0.0f);
        break;
    case ID_RESTORE_SIZE:
        // Factor 1 is the weight ResetChannelSizes gives, so the chart is again equal to others
        // that have not been resized.
        SetEntrySize(m_current_slot, 1.0f);
        break;
    case ID_HIDE:
        if (m_doc && entry.m_channel >= 0)
        {
            m_doc->HideChannel(entry.m_channel);
            // The view has changed, so the remaining channels are spread over the slots anew.
            ChangeView();
            Refresh();
        }
        break;
    case ID_INVERT:
        if (m_doc && entry.m_display_channel)
        {
            const int channel = entry.m_channel;
            // Picks the kind from the channel number: up to 64 is 0, 65 to 95 is 1, 96 to 127 is
            // 2, from 128 on is 3. Channel 70 gives 1 and channel 100 gives 2.
            const int kind = channel >= 128 ? 3 : channel >= 96 ? 2 : channel >= 65 ? 1 : 0;
            m_doc->InvertChannel(kind, channel);
            // The document and the channel on display are both told, then only this chart is
            // redrawn.
            entry.m_display_channel->Invert();
            m_charts[m_current_slot]->Redraw();
        }
        break;
    default:
        break;
    }
}
