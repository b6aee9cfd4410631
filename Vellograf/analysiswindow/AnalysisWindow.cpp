/*
 * Builds the panel that shows a document's current view, either as separate channel charts or as
 * one overlaid chart, and keeps its function grid, scroll bars, time labels and mark labels in
 * step. Many changes only set m_dirty; OnIdle then calls RefreshDisplay once, which redraws the
 * visible view and places the labels. Column changes go through UpdateFnGrid, which passes the
 * first visible column on to the charts and may widen columns to their values. ActivateWindow has
 * to run before marks can appear, because it fetches the document's mark list.
 */
#include "analysiswindow/AnalysisWindow.h"

#include "analysiswindow/AWindowParametersSetupDialog.h"
#include "analysiswindow/AwinMultiChart.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymChGraph.h"
#include "charts/KymMultiChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "mainwin/ChannelTitleStrip.h"
#include "mainwin/MainChartPanel.h"
#include "shared/MainWinChView.h"
#include "mainwin/MarksBar.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"
#include "shared/FnColumnHeader.h"
#include "shared/FnValueStrip.h"
#include "shared/ClickText.h"
#include "shared/KymGrid.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/laywin.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CAnalysisWindow, wxPanel);

wxBEGIN_EVENT_TABLE(CAnalysisWindow, wxPanel)
    EVT_BUTTON(CAnalysisWindow::ID_MODE_BUTTON, CAnalysisWindow::OnModeButton)
    EVT_IDLE(CAnalysisWindow::OnIdle)
    EVT_MENU_RANGE(CAnalysisWindow::ID_FIRST_FN, CAnalysisWindow::ID_LAST_FN, CAnalysisWindow::OnFnMenu)
    EVT_MENU(CAnalysisWindow::ID_DELETE_FN, CAnalysisWindow::OnDeleteFn)
    EVT_COMMAND_SCROLL(CAnalysisWindow::ID_TIME_SCROLL, CAnalysisWindow::OnTimeScroll)
    EVT_COMMAND_SCROLL(CAnalysisWindow::ID_FN_SCROLL, CAnalysisWindow::OnFnScrollBar)
    EVT_MENU(CAnalysisWindow::ID_PARAMETERS, CAnalysisWindow::OnParameters)
    EVT_SIZE(CAnalysisWindow::OnSize)
wxEND_EVENT_TABLE()

namespace
{
constexpr int ICON_SIZE = 32;
const wxColour ICON_BACKGROUND(236, 236, 236);
const wxColour ICON_NAVY(0, 0, 128);
const wxColour ICON_DARK_RED(139, 0, 0);

// A square wave and a triangle wave, each across the icon: in two bands (top
// and bottom) or both in one band over the whole height.
wxBitmap WavesIcon(bool overlaid)
{
    wxBitmap bitmap(ICON_SIZE, ICON_SIZE, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(ICON_BACKGROUND));
    dc.Clear();
    // Overlaid, both waves run from 6 to 25 and cross each other; separate, the square wave keeps
    // to 3 to 13 and the triangle wave to 18 to 28, so they never touch.
    const int squareTop = overlaid ? 6 : 3;
    const int squareBottom = overlaid ? 25 : 13;
    const int triangleTop = overlaid ? 6 : 18;
    const int triangleBottom = overlaid ? 25 : 28;
    dc.SetPen(wxPen(ICON_NAVY, 2));
    const wxPoint square[] = {{2, squareBottom},  {2, squareTop},     {9, squareTop},     {9, squareBottom},
                              {16, squareBottom}, {16, squareTop},    {23, squareTop},    {23, squareBottom},
                              {29, squareBottom}};
    dc.DrawLines(static_cast<int>(std::size(square)), square);
    dc.SetPen(wxPen(ICON_DARK_RED, 2));
    const wxPoint triangle[] = {{2, triangleBottom},  {8, triangleTop},  {15, triangleBottom},
                                {22, triangleTop},    {29, triangleBottom}};
    dc.DrawLines(static_cast<int>(std::size(triangle)), triangle);
    // The bitmap is released from the DC before it is handed out, since a bitmap still selected
    // into one DC cannot be selected into another.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace

wxBitmap CAnalysisWindow::SeparateIcon()
{
    return WavesIcon(false);
}

wxBitmap CAnalysisWindow::OverlaidIcon()
{
    return WavesIcon(true);
}

CAnalysisWindow::CAnalysisWindow()
{
    Init();
}

CAnalysisWindow::CAnalysisWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 CVgfDocument* document)
{
    Init();
    // Set after Init and before Create: Create falls back to the application's document when this
    // is null, and CreateControls passes the pointer on to both chart views.
    m_doc = document;
    Create(parent, id, pos, size, style);
}

bool CAnalysisWindow::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    if (!m_doc)
        m_doc = AppResources::ApplicationDocument();
    CreateControls();
    // Size events before this point find the controls half built: the grid waits.
    m_controls_built = true;
    Centre(wxBOTH);
    return true;
}

CAnalysisWindow::~CAnalysisWindow() = default;

void CAnalysisWindow::Init()
{
    m_selected_fn_col = -1;
    m_fn_scroll_start_pos = 0;
    m_show_channel_charts = true;
    m_dirty = 0;
    m_num_mark_labels = 0;
    m_mark_labels.fill(nullptr);
    m_time_labels.fill(nullptr);
}

void CAnalysisWindow::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* fnRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(fnRow, 0, wxEXPAND);
    m_fn_scrollbar = new wxScrollBar(this, ID_FN_SCROLL, wxDefaultPosition, wxSize(ScaledPixels(113), -1),
                                     wxSB_HORIZONTAL, wxDefaultValidator, wxT("scrollBar"));
    // A placeholder range; UpdateFnGrid puts in the real column count and thumb.
    m_fn_scrollbar->SetScrollbar(0, 1, 100, 1);
    fnRow->Add(m_fn_scrollbar, 0, wxALIGN_CENTER_VERTICAL);
    m_fn_grid = new kymGrid(this, ID_FN_GRID, wxDefaultPosition, wxSize(-1, ScaledPixels(20)), wxWANTS_CHARS,
                            wxT("wxSheet"));
    m_fn_grid->CreateGrid(0, 1);
    m_fn_grid->EnableEditing(false);
    m_fn_grid->SetColLabelSize(ScaledPixels(19));
    m_fn_grid->SetRowLabelSize(1);
    m_fn_grid->SetColMinimalAcceptableWidth(0);
    // The scroll bar beside it moves over the columns, a whole column at a time.
    m_fn_grid->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    fnRow->Add(m_fn_grid, 1);

    m_chart_panel =
        new CMainChartPanel(1, this, ID_CHART_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, m_doc);
    top->Add(m_chart_panel, 1, wxEXPAND);

    // Both views sit in the sizer with the same proportion. A hidden window takes no room there,
    // so whichever one is shown fills the middle of the panel.
    m_multi_chart = new CAwinMultiChart(this, ID_MULTI_CHART, wxDefaultPosition, wxSize(400, 300), 0, m_doc);
    top->Add(m_multi_chart, 1, wxEXPAND);
    m_multi_chart->Hide();

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    top->Add(bottom, 0, wxEXPAND);
    m_mode_button = new wxBitmapButton(this, ID_MODE_BUTTON, SeparateIcon());
    m_mode_button->SetBitmapPressed(OverlaidIcon());
    m_mode_button->SetToolTip(_("Channel charts or all channels in one chart"));
    bottom->Add(m_mode_button, 0, wxALIGN_CENTER_VERTICAL);
    auto* column = new wxBoxSizer(wxVERTICAL);
    bottom->Add(column, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_mark_strip = new wxPanel(this, ID_MARK_STRIP, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxT("panel"));
    m_mark_strip->SetMinSize(wxSize(-1, 15));
    column->Add(m_mark_strip, 0, wxEXPAND);
    auto* texts = new wxBoxSizer(wxHORIZONTAL);
    column->Add(texts, 0, wxEXPAND);
    // One spacer followed by the five time labels. The spacer is recognised by wxID_STATIC; the
    // others find their array slot from their id, so ID_FIRST_TIME_LABEL + 2 lands in slot 2. The
    // two labels with proportion 1 share the spare width, which keeps the middle label centred
    // between the outer ones.
    const struct
    {
        int id;
        int width;
        long align;
        int proportion;
    } places[] = {{wxID_STATIC, 20, wxALIGN_LEFT, 0},
                  {ID_FIRST_TIME_LABEL, 90, wxALIGN_LEFT, 0},
                  {ID_FIRST_TIME_LABEL + 1, 90, wxALIGN_CENTRE_HORIZONTAL, 1},
                  {ID_FIRST_TIME_LABEL + 2, 180, wxALIGN_CENTRE_HORIZONTAL, 0},
                  {ID_FIRST_TIME_LABEL + 3, 90, wxALIGN_CENTRE_HORIZONTAL, 1},
                  {ID_FIRST_TIME_LABEL + 4, 90, wxALIGN_RIGHT, 0}};
    for (const auto& place : places)
    {
        auto* text = new wxStaticText(this, place.id, wxEmptyString, wxDefaultPosition,
                                      wxSize(ScaledPixels(place.width), -1), place.align | wxST_NO_AUTORESIZE,
                                      wxT("staticText"));
        texts->Add(text, place.proportion, wxALIGN_CENTER_VERTICAL);
        if (place.id != wxID_STATIC)
            m_time_labels[static_cast<size_t>(place.id - ID_FIRST_TIME_LABEL)] = text;
        else
            m_time_spacer = text;
    }
    m_time_scrollbar =
        new wxScrollBar(this, ID_TIME_SCROLL, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL, wxDefaultValidator,
                        wxT("scrollBar"));
    m_time_scrollbar->SetScrollbar(0, 1, 100, 1);
    column->Add(m_time_scrollbar, 0, wxEXPAND);

    m_fn_grid->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CAnalysisWindow::OnFnGridLabelClick, this);
    m_fn_grid->Bind(wxEVT_GRID_COL_SIZE, &CAnalysisWindow::OnFnColumnSize, this);
    // Every chart's cursor drag reaches the window on its way up.
    Bind(wxEVT_CHART_CURSOR_MOVED, &CAnalysisWindow::OnChartCursorMoved, this);
}

// ---- operations of the frame

void CAnalysisWindow::ActivateWindow()
{
    // The mark list is fetched nowhere else, so UpdateMarkLabels shows no labels until the window
    // has been activated once.
    if (m_doc)
        m_mark_list = &m_doc->GetMarkList();
    OnViewChanged();
    // On the first activation the column list is still null while OnViewChanged runs, so nothing
    // is widened there; this call fetches the list and widens the columns.
    UpdateFnGrid();
}

void CAnalysisWindow::OnViewChanged()
{
    DisplayState().ShowTwoCursors();
    m_chart_panel->ChangeView();
    // A document without views gives the overlaid chart a null view, since there is no current one
    // to refer to.
    m_multi_chart->SetView(m_doc && !m_doc->GetViews().empty() ? &m_doc->GetCurrentView() : nullptr);
    UpdateFnValues();
    m_dirty = 1;
}

void CAnalysisWindow::UpdateFnGrid()
{
    if (!m_doc)
        return;
    m_fn_columns = &m_doc->GetFnColumns();
    const int n = static_cast<int>(m_fn_columns->size());
    // Comes before the grid is measured, because it can move the grid and so change the width that
    // decides how many columns fit.
    AlignFnGridWithCells();
    {
        wxGridUpdateLocker lock(m_fn_grid);
        // The columns keep their stored widths: the charts' value cells line up with them.
        fn_header::SetColumns(m_fn_grid, *m_fn_columns, CFnValueStrip::MIN_COLUMN_WIDTH, false);
        m_fn_grid->SetColLabelSize(ScaledPixels(19));
        m_fn_grid->SetRowLabelSize(1);
        m_fn_grid->SetColMinimalAcceptableWidth(0);
        m_fn_scroll_start_pos = m_fn_scrollbar->GetThumbPosition();
        // Adds up the row label and the columns 0 to n, that is, one column past the document's n
        // functions. The same n + 1 is the scroll bar's range. The sum is taken before the loop
        // below collapses the leading columns.
        int right = m_fn_grid->GetRowLabelSize();
        for (int i = 0; i <= n; ++i)
            right += m_fn_grid->GetColSize(i);
        const int width = m_fn_grid->GetClientSize().x;
        int thumb = n + 1;
        if (right > width)
        {
            // The thumb may stand beyond the last column after columns were deleted, so the start
            // is brought back into 0 to n. Scrolling itself is done by giving each column before
            // the start a width of 0.
            m_fn_scroll_start_pos = std::clamp(m_fn_scroll_start_pos, 0, n);
            for (int i = 0; i < m_fn_scroll_start_pos; ++i)
            {
                m_fn_grid->SetColMinimalWidth(i, 0);
                m_fn_grid->SetColSize(i, 0);
            }
            // The thumb covers the share of the columns that fits: with n = 9, a total width of
            // 1000 and 400 visible, it is 10 * 400 / 1000 = 4 of 10 units. At least 1 keeps it
            // usable in a very narrow grid.
            thumb = std::max(1, (n + 1) * width / right);
        }
        else
            m_fn_scroll_start_pos = 0;
        // When everything fits, the thumb is as long as the range and the bar has nowhere to move.
        m_fn_scrollbar->SetScrollbar(m_fn_scroll_start_pos, thumb, n + 1, thumb);
    }
    m_fn_scrollbar->Show();
    // The charts receive the first visible column, not the number of columns, so that their cells
    // start at the same column as the grid.
    m_chart_panel->SetNumFnColumns(m_fn_scroll_start_pos);
    // A column just added shows its values whole at once, not after the next
    // cursor move.
    if (m_show_channel_charts && !m_widening)
    {
        // WidenColumnsToValues calls UpdateFnGrid again when a column grew. The flag stops that
        // inner call from widening once more, which bounds the recursion.
        m_widening = true;
        WidenColumnsToValues();
        m_widening = false;
    }
    Refresh(true);
    WriteDiagnosticLog(wxString::Format(wxT("CAnalysisWindow::UpdateFnGrid exited: numcolumn = %d, "
                                            "m_fn_scroll_start_pos= %d\n"),
                                        n, m_fn_scroll_start_pos));
}

// The scroll bar before the grid is as wide as the charts' title strips are before
// their cells, so that each value stands under its column's name.
void CAnalysisWindow::AlignFnGridWithCells()
{
    const CChannelTitleStrip* strip = m_chart_panel->GetTitleStrip(0);
    if (!strip || !m_chart_panel->IsShown() || !strip->IsShownOnScreen())
        return;
    // Measured in screen coordinates, because the title text and the grid have different parents.
    // If the cells begin at 150 and the grid at 120, the offset is 30 and a bar 113 wide becomes
    // 143, which pushes the grid 30 to the right.
    const int cells = strip->GetTitleText()->GetScreenRect().GetRight() + 1;
    const int offset = cells - m_fn_grid->GetScreenPosition().x;
    const int width = m_fn_scrollbar->GetSize().x + offset;
    // With the grid already in line there is no new layout; a width of zero or less could not be
    // given to the bar.
    if (offset == 0 || width <= 0)
        return;
    m_fn_scrollbar->SetMinSize(wxSize(width, -1));
    m_fn_scrollbar->SetSize(wxSize(width, m_fn_scrollbar->GetSize().y));
    Layout();
}

void CAnalysisWindow::UpdateFnValues()
{
    // Only the shown view recomputes; a cursor drag repaints the charts from what
    // they hold (OnChartCursorMoved) and costs the values, not a reload of the display.
    if (m_show_channel_charts)
    {
        m_chart_panel->UpdateFnValues();
        WidenColumnsToValues();
    }
    else
        m_multi_chart->UpdateFnValues();
}

// A column narrower than a value it shows ("29.820 sec" in a Time1 cell cut to
// "9.820 se") grows to it, in the grid and in every chart's cells, which keep
// lining up; a width the user dragged or a file stored stays.
void CAnalysisWindow::WidenColumnsToValues()
{
    if (!m_doc || !m_fn_columns)
        return;
    bool widened = false;
    for (int slot = 0; slot < m_chart_panel->GetCreatedCount(); ++slot)
    {
        const CFnValueStrip* strip = m_chart_panel->GetValueStrip(slot);
        // Strips that are not on screen have no say in the widths.
        if (!strip || !strip->IsShownOnScreen())
            continue;
        // A strip can hold a different number of columns than the document's list at this moment,
        // so the smaller count limits both lookups.
        const int n = std::min(strip->GetNumberCols(), static_cast<int>(m_fn_columns->size()));
        for (int col = m_fn_scroll_start_pos; col < n; ++col)
        {
            FnColumnInfo& column = (*m_fn_columns)[static_cast<size_t>(col)];
            const int needed = strip->GetNeededWidth(col);
            // Columns only grow here, and each strip is compared with the width reached so far.
            // The widest need wins: a column of 60 with needs of 74, 70 and 81 ends at 81.
            if (column.fit_to_values && needed > column.col_width)
            {
                column.col_width = needed;
                widened = true;
            }
        }
    }
    // The grid takes the widths, and with them every chart's cells and values.
    if (widened)
        UpdateFnGrid();
}

void CAnalysisWindow::Redraw(bool now)
{
    if (now)
    {
        RefreshDisplay();
        return;
    }
    m_dirty = 1;
    // Without this wake-up the redraw could wait until some other event arrives, as idle events
    // follow other activity.
    wxWakeUpIdle();
}

void CAnalysisWindow::RefreshDisplay()
{
    // Cleared before the work, so that a change marked during the redraw is kept for the next idle
    // time.
    m_dirty = 0;
    if (!m_doc)
        return;
    ++m_refreshes;
    m_doc->SetDisplayTime(-1.0);
    if (m_show_channel_charts)
    {
        // The redraw measured the values anew: a display moved on to longer
        // times ("21.300 sec" after "1.300 sec") may want wider columns.
        m_chart_panel->RedrawCharts();
        WidenColumnsToValues();
    }
    else
        m_multi_chart->Redraw();
    wxArrayString labels;
    m_doc->GetDataModule().GetTimeAxisLabels(labels);
    // Slots without a text from the data module are blanked: three texts leave the last two labels
    // empty instead of showing old times.
    for (size_t i = 0; i < m_time_labels.size(); ++i)
        m_time_labels[i]->SetLabel(i < labels.size() ? labels[i] : wxString());
    m_doc->SetScrollBar(*m_time_scrollbar);
    // Done once in the window's life. CallAfter delays the second setting until the event now
    // being handled is finished.
    if (!m_time_bar_set_again)
    {
        m_time_bar_set_again = true;
        CallAfter(&CAnalysisWindow::SetTimeScrollBarAgain);
    }
    AlignTimeLabels();
    // Comes after AlignTimeLabels, whose Layout may move the controls; the mark labels are placed
    // by hand from those positions and no sizer corrects them later.
    UpdateMarkLabels();
}

int CAnalysisWindow::GraphLeft() const
{
    // Each position is relative to the window's own parent, so they are added up along the chain:
    // a panel at 0, a sash window at 2 and a chart at 148 put the graphs at 150. While no channel
    // chart exists, the panel's left edge stands in.
    if (!m_show_channel_charts)
        return m_multi_chart->GetPosition().x + m_multi_chart->GetChart()->GetPosition().x;
    int left = m_chart_panel->GetPosition().x;
    if (m_chart_panel->GetCreatedCount() > 0)
        left += m_chart_panel->GetSashWindow(0)->GetPosition().x + m_chart_panel->GetChart(0)->GetPosition().x;
    return left;
}

// The first time label starts where the graphs start.
void CAnalysisWindow::AlignTimeLabels()
{
    // With the graphs starting at 150 and the spacer at 45, the spacer becomes 105 wide. Graphs
    // that start left of the spacer give 0. An unchanged width returns early, which spares a
    // Layout on every redraw.
    const int width = std::max(0, GraphLeft() - m_time_spacer->GetPosition().x);
    if (width == m_time_spacer->GetSize().x)
        return;
    m_time_spacer->SetMinSize(wxSize(width, -1));
    m_time_spacer->SetSize(wxSize(width, -1));
    Layout();
}

void CAnalysisWindow::UpdateMarkLabels()
{
    int shown = 0;
    if (m_doc && m_mark_list)
    {
        // The number of samples across the display: a display time of 2 at a maximum speed of 1000
        // gives 2000. Without a positive number the loop below stops at its first mark.
        const double points = m_doc->GetDisplayTime() * m_doc->GetDataModule().GetCurrentMaxSpeed();
        const wxPoint strip = m_mark_strip->GetPosition();
        // Each label stands under its mark's sample, the graphs running from their
        // left edge to the chart panel's right edge.
        const int left = GraphLeft();
        const int right = m_chart_panel->GetPosition().x + m_chart_panel->GetClientSize().x;
        // The acquisition worker adds marks under the display state's lock.
        CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
        for (const CMark& mark : *m_mark_list)
        {
            wxString text;
            if (!(points > 0.0) || shown >= MAX_MARK_LABELS)
                break;
            // Only visible marks with a negative position and some text get a label.
            // GetDisplayText fills the text while it is being tested, so it has to come before the
            // label is set.
            if (!(mark.GetPosition() < 0.0) || mark.GetDisplayText(text) <= 0 || !mark.IsVisible())
                continue;
            // Labels are made on demand and then reused. As shown never exceeds m_num_mark_labels,
            // each new one goes right behind the existing ones: with three present, a fourth mark
            // creates slot 3. They are children of this window, which destroys them.
            if (shown == m_num_mark_labels)
            {
                m_mark_labels[static_cast<size_t>(shown)] =
                    new wxStaticText(this, ID_FIRST_MARK_LABEL + shown, text, wxDefaultPosition, wxDefaultSize, 0,
                                     wxT("staticText"));
                ++m_num_mark_labels;
            }
            wxStaticText* label = m_mark_labels[static_cast<size_t>(shown)];
            label->SetLabel(text);
            label->SetSize(label->GetBestSize());
            // The right edge is passed before the left one; swapping them would mirror the labels.
            const double x = CMarksBar::HostXOfSample(mark.GetDisplayIndex(), points, right, left, 0);
            label->Move(static_cast<int>(x), strip.y);
            label->Show();
            // The label and the mark strip are siblings in the same place, so the label has to be
            // lifted above the strip.
            label->Raise();
            ++shown;
        }
    }
    // Hides the labels left over from a round with more marks; without a document or mark list
    // that is all of them.
    for (int i = shown; i < m_num_mark_labels; ++i)
        m_mark_labels[static_cast<size_t>(i)]->Hide();
}

int CAnalysisWindow::GetShownMarkLabelCount() const
{
    int shown = 0;
    for (int i = 0; i < m_num_mark_labels; ++i)
        shown += m_mark_labels[static_cast<size_t>(i)]->IsShown() ? 1 : 0;
    return shown;
}

void CAnalysisWindow::OnFnGridScroll(int step)
{
    if (step == 0)
        return;
    // The step goes to the chart panel in either view; the overlaid chart then has its values
    // computed anew here.
    m_chart_panel->SetFnGridStart(step);
    if (!m_show_channel_charts)
        m_multi_chart->UpdateFnValues();
    m_dirty = 1;
}

void CAnalysisWindow::OnMouseWheel(int step)
{
    if (m_doc)
        m_doc->ScrollDisplay(step);
    m_dirty = 1;
}

void CAnalysisWindow::RestoreChartModes()
{
    // Only the visible view is restored; the hidden one keeps its modes.
    if (m_show_channel_charts)
        m_chart_panel->RestoreChartModes();
    else
        m_multi_chart->RestoreChartModes();
    m_dirty = 1;
}

void CAnalysisWindow::ResetChannelSizes()
{
    m_chart_panel->ResetChannelSizes();
}

void CAnalysisWindow::UpdateChannelTitles()
{
    // Both views are redrawn at once, the hidden one included, so neither keeps old titles.
    m_chart_panel->RedrawCharts();
    m_multi_chart->Redraw();
}

void CAnalysisWindow::OnChartCursorMoved(wxCommandEvent& event)
{
    // The pair is every chart's: all of them show the moved cursor, not only the
    // one it was dragged in.
    if (m_show_channel_charts)
        m_chart_panel->RefreshCursors();
    else
        m_multi_chart->GetChart()->Refresh(false);
    UpdateFnValues();
    event.Skip();
}

wxBitmap CAnalysisWindow::GetWindowBitmap()
{
    // Refresh only requests painting and Update carries it out, so the copy below reads current
    // pixels.
    Refresh();
    Update();
    const wxSize size = GetClientSize();
    // A bitmap needs at least one pixel each way, even if the window has no size yet.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    {
        // The inner block ends the memory DC's life, and so its hold on the bitmap, before the
        // bitmap is returned. The visible view's own picture is laid over the copied pixels at
        // that view's position.
        wxMemoryDC memory(bitmap);
        wxClientDC client(this);
        memory.Blit(0, 0, size.x, size.y, &client, 0, 0);
        if (m_show_channel_charts)
        {
            wxBitmap charts;
            m_chart_panel->GetChartsBitmap(charts);
            if (charts.IsOk())
                memory.DrawBitmap(charts, m_chart_panel->GetPosition(), false);
        }
        else
        {
            const wxBitmap chart = m_multi_chart->GetBitmap();
            if (chart.IsOk())
                memory.DrawBitmap(chart, m_multi_chart->GetPosition(), false);
        }
    }
    return bitmap;
}

// ---- handlers

void CAnalysisWindow::OnModeButton(wxCommandEvent&)
{
    m_show_channel_charts = !m_show_channel_charts;
    m_multi_chart->Show(!m_show_channel_charts);
    m_chart_panel->Show(m_show_channel_charts);
    // The button shows the present mode, and while pressed the mode the click leads to.
    m_mode_button->SetBitmapLabel(m_show_channel_charts ? SeparateIcon() : OverlaidIcon());
    m_mode_button->SetBitmapPressed(m_show_channel_charts ? OverlaidIcon() : SeparateIcon());
    Layout();
    // RefreshDisplay draws only the visible view, so the one just shown may still hold an older
    // display until the next idle redraw.
    m_dirty = 1;
}

void CAnalysisWindow::OnIdle(wxIdleEvent& event)
{
    // A hidden window stays dirty and is drawn at the first idle time after it is shown.
    if (m_dirty && IsShown())
        RefreshDisplay();
    event.Skip();
}

std::unique_ptr<wxMenu> CAnalysisWindow::BuildFnColumnMenu(int col)
{
    // The selected column is set along with the menu, and OnFnMenu and OnDeleteFn later use it to
    // know which column the choice is for. Before the first UpdateFnGrid the column count is 0.
    return fn_header::ColumnMenu(col, m_fn_columns ? m_fn_columns->size() : 0, ID_DELETE_FN, m_selected_fn_col);
}

void CAnalysisWindow::OnFnGridLabelClick(wxGridEvent& event)
{
    // Not passed on: the grid does not select the clicked column.
    if (std::unique_ptr<wxMenu> menu = BuildFnColumnMenu(event.GetCol()))
        PopUp(*menu);
}

void CAnalysisWindow::OnFnMenu(wxCommandEvent& event)
{
    if (m_doc)
        m_doc->AddReplaceAwinFn(event.GetId(), m_selected_fn_col);
    UpdateFnGrid();
}

void CAnalysisWindow::OnDeleteFn(wxCommandEvent&)
{
    // The value -1 in place of a function id removes the selected column; the grid update
    // afterwards brings the scroll position back into range.
    if (m_doc)
        m_doc->AddReplaceAwinFn(-1, m_selected_fn_col);
    UpdateFnGrid();
}

void CAnalysisWindow::OnFnColumnSize(wxGridSizeEvent& event)
{
    m_selected_fn_col = event.GetRowOrCol();
    // The charts' cells follow only when the dragged width was really stored.
    if (m_fn_columns && fn_header::StoreColumnWidth(*m_fn_grid, *m_fn_columns, m_selected_fn_col))
        m_chart_panel->SetNumFnColumns(m_fn_scroll_start_pos);
}

void CAnalysisWindow::OnTimeScroll(wxScrollEvent& event)
{
    if (m_doc)
        m_doc->OnScroll(event);
    // Drawn at once and not at idle time, so the charts follow the thumb while it is dragged.
    RefreshDisplay();
}

void CAnalysisWindow::OnFnScrollBar(wxScrollEvent&)
{
    // The event's own position is not needed, since UpdateFnGrid reads the thumb from the bar.
    UpdateFnGrid();
}

void CAnalysisWindow::OnParameters(wxCommandEvent&)
{
    const wxString title = _("Analysis Window Parameters") + wxS(" ") + _("Setup Dialog");
    CAWindowParametersSetupDialog dialog(this, ID_PARAMETERS_DIALOG, title, wxDefaultPosition, wxSize(400, 300),
                                         CAWindowParametersSetupDialog::STYLE);
    CDisplayState& state = DisplayState();
    dialog.SetSettings(state.m_baseline_time);
    // Cancelling leaves the display state's baseline time as it was; only OK writes the new one
    // into it, and the grid and values are then updated.
    if (dialog.ShowModal() != wxID_OK)
        return;
    dialog.GetSettings(&state.m_baseline_time);
    UpdateFnGrid();
}

void CAnalysisWindow::OnSize(wxSizeEvent& event)
{
    // Laid out first: the grid's new width decides which columns fit.
    if (m_doc && m_controls_built)
    {
        Layout();
        UpdateFnGrid();
        // The mark labels stand under their samples, which moved with the width.
        CallAfter([this] { UpdateMarkLabels(); });
    }
    // The event goes on to the panel's own size handling. The mark labels' update was only queued,
    // so it runs after this handler, with the controls laid out.
    event.Skip();
}

void CAnalysisWindow::SetTimeScrollBarAgain()
{
    if (!m_doc)
        return;
    m_time_scrollbar->SetScrollbar(0, 1, 100, 1);
    m_doc->SetScrollBar(*m_time_scrollbar);
}

void CAnalysisWindow::PopUp(wxMenu& menu)
{
    // The menu still belongs to the caller, which destroys it when this returns, so a hook must
    // not keep the reference. PopupMenu returns only once the menu is closed, and the choice
    // arrives through this window's event table.
    if (m_menu_popup_hook)
        m_menu_popup_hook(menu);
    else
        PopupMenu(&menu);
}
