/*
 * Builds and drives the sweep display: a row of function columns, the charts, a time axis with its
 * scroll bar and a row of sweep columns, stacked in one panel. View switches and cursor moves only
 * set a dirty flag; the idle handler later calls Redraw, which has the document recompute the
 * graph and then refreshes charts, time labels and scroll bar. UpdateFnGrid is the second refresh
 * path: it lays the function columns out and passes their position and first visible column to the
 * charts. The function menu and the display scroll bar change the document first and then run one
 * of these two paths.
 */
#include "scope/ScopeWindow.h"
#include "shared/FrameServices.h"

#include "charts/ChartEvents.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/DiagnosticLog.h"
#include "mainwin/MainChartPanel.h"
#include "shared/AppResources.h"
#include "shared/ColumnHeaderColours.h"
#include "shared/DialogScale.h"
#include "shared/FnColumnHeader.h"
#include "shared/FnValueStrip.h"
#include "shared/KymBitmapButton.h"
#include "shared/KymGrid.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <cstdint>

wxIMPLEMENT_DYNAMIC_CLASS(CScopeWindow, wxPanel);

// The grids' label events are absent here: both grids send the same event types, so CreateControls
// binds them on each grid object instead. The function range shares one handler, which tells the
// choices apart by the event's id.
wxBEGIN_EVENT_TABLE(CScopeWindow, wxPanel)
    EVT_BUTTON(CScopeWindow::ID_MANAGER_BUTTON, CScopeWindow::OnSweepManagerButton)
    EVT_BUTTON(CScopeWindow::ID_MODE_BUTTON, CScopeWindow::OnModeButton)
    EVT_IDLE(CScopeWindow::OnIdle)
    EVT_MENU_RANGE(CScopeWindow::ID_FIRST_FN, CScopeWindow::ID_LAST_FN, CScopeWindow::OnAddReplaceFn)
    EVT_MENU(CScopeWindow::ID_DELETE_FN, CScopeWindow::OnDeleteFn)
    EVT_COMMAND_SCROLL(CScopeWindow::ID_DISPLAY_SCROLL, CScopeWindow::OnDisplayScroll)
    EVT_COMMAND_SCROLL(CScopeWindow::ID_FN_SCROLL, CScopeWindow::OnFnScroll)
    EVT_MENU(CScopeWindow::ID_DELETE_ITEM, CScopeWindow::OnDeleteItem)
    EVT_MENU(CScopeWindow::ID_EDIT_TITLE, CScopeWindow::OnEditTitle)
    EVT_MENU(CScopeWindow::ID_CREATE_GROUP, CScopeWindow::OnCreateGroup)
    EVT_COMMAND_SCROLL(CScopeWindow::ID_SWEEP_SCROLL, CScopeWindow::OnSweepScroll)
    EVT_COMBOBOX(CScopeWindow::ID_SWEEP_CHOICE, CScopeWindow::OnSweepChoice)
    EVT_MENU(CScopeWindow::ID_SWEEP_MANAGER, CScopeWindow::OnSweepManager)
wxEND_EVENT_TABLE()

namespace
{
const wxColour HEADER_PLAIN(200, 255, 200);
const wxColour HEADER_HIGHLIGHT(100, 255, 100);

CVgfDocument* ScopeApplicationDocument()
{
    // Tests run under a plain application object: no document there.
    return IApplicationDocument::Get();
}

// A 16 by 16 grey picture of the sweep manager: three sweeps filed into a tree.
wxBitmap SweepManagerPicture()
{
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(wxColour(192, 192, 192)));
    dc.Clear();
    dc.SetPen(wxPen(wxColour(64, 64, 64)));
    dc.DrawLine(3, 3, 3, 13);
    // For y = 4 the branch runs at height 4 and the sweep goes through (7,4), (9,2), (11,5) and
    // (14,3). For y = 12 the lowest point is 13, still inside the 16 pixels.
    for (int y : {4, 8, 12})
    {
        dc.DrawLine(3, y, 6, y);
        dc.DrawLine(7, y, 9, y - 2);
        dc.DrawLine(9, y - 2, 11, y + 1);
        dc.DrawLine(11, y + 1, 14, y - 1);
    }
    // Releases the bitmap before it is handed out; while selected into one DC it must not be
    // selected into another.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
} // namespace

CScopeWindow::CScopeWindow()
{
    Init();
}

CScopeWindow::CScopeWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           CVgfDocument* document)
{
    Init();
    // Set before Create, which looks up the application's document only when none was given.
    m_doc = document;
    Create(parent, id, pos, size, style);
}

bool CScopeWindow::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    wxPanel::Create(parent, id, pos, size, style, wxT("panel"));
    // Has to precede CreateControls, because the chart panel receives the pointer in its
    // constructor. It can still be null afterwards, so methods that use the document test it
    // first.
    if (!m_doc)
        m_doc = ScopeApplicationDocument();
    CreateControls();
    Centre(wxBOTH);
    return true;
}

CScopeWindow::~CScopeWindow() = default;

void CScopeWindow::Init()
{
    m_dirty = false;
    // Columns count from 0, so -1 means that none has been clicked.
    m_clicked_index = -1;
    m_first_fn_col = 0;
    m_first_sweep_col = 0;
    m_average_chosen = false;
    m_group_mode = false;
    m_highlighted_group = 0;
    m_restore_entry = 0;
    // Separate from m_average_chosen: this flag goes to the chart panel, the other to the document
    // when it computes the graph.
    m_show_average = true;
    m_popup_index = -1;
}

// The rows appear from top to bottom in the order they are added. UpdateFnGrid comes last because
// it needs both the grid and the chart panel.
void CScopeWindow::CreateControls()
{
    auto scaled = [](int pixels) { return ScaledPixels(pixels); };
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);

    auto* fnRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(fnRow, 0, wxEXPAND);
    m_fn_scroll = new wxScrollBar(this, ID_FN_SCROLL, wxDefaultPosition, wxSize(scaled(30), -1), wxSB_HORIZONTAL,
                                  wxDefaultValidator, wxT("scrollBar"));
    m_fn_scroll->SetScrollbar(0, 1, 100, 1);
    fnRow->Add(m_fn_scroll, 0, wxALIGN_CENTER_VERTICAL);
    m_sweep_choice = new wxComboBox(this, ID_SWEEP_CHOICE, wxEmptyString, wxDefaultPosition,
                                    wxSize(scaled(90), scaled(20)), 0, nullptr, wxCB_READONLY, wxDefaultValidator,
                                    wxT("comboBox"));
    fnRow->Add(m_sweep_choice, 0, wxALIGN_CENTER_VERTICAL);
    m_fn_grid = new kymGrid(this, ID_FN_GRID, wxDefaultPosition, wxSize(-1, scaled(20)), wxWANTS_CHARS,
                            wxT("wxSheet"));
    // A grid without rows serves as a bare header, which is why clicks on it arrive as label
    // events.
    m_fn_grid->CreateGrid(0, 1);
    m_fn_grid->EnableEditing(false);
    m_fn_grid->SetColLabelSize(scaled(19));
    m_fn_grid->SetRowLabelSize(1);
    // Lets a column shrink to width 0; wxGrid otherwise refuses sizes below its own minimum.
    m_fn_grid->SetColMinimalAcceptableWidth(0);
    // The scroll bar beside it pages over the columns.
    m_fn_grid->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    fnRow->Add(m_fn_grid, 1, wxALIGN_CENTER_VERTICAL);

    m_chart_panel = new CMainChartPanel(2, this, ID_CHART_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                        m_doc);
    // The one row with a proportion, so the charts take up all height the other rows leave.
    top->Add(m_chart_panel, 1, wxEXPAND);

    auto* timeRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(timeRow, 0, wxEXPAND);
    m_mode_button = new wxButton(this, ID_MODE_BUTTON, _("Sweep \n Mode"), wxDefaultPosition, wxSize(scaled(50), -1),
                                 wxBU_EXACTFIT, wxDefaultValidator, wxT("button"));
    timeRow->Add(m_mode_button, 0, wxALIGN_CENTER_VERTICAL);
    auto* labels = new wxBoxSizer(wxVERTICAL);
    timeRow->Add(labels, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    m_spacer_panel = new wxPanel(this, ID_SPACER, wxDefaultPosition, wxSize(-1, 1), wxTAB_TRAVERSAL, wxT("panel"));
    labels->Add(m_spacer_panel, 0, wxEXPAND);
    auto* texts = new wxBoxSizer(wxHORIZONTAL);
    labels->Add(texts, 0, wxEXPAND);
    // The first entry is a gap at the left and is not stored. The others have consecutive ids, so
    // id minus ID_FIRST_TIME_LABEL is the index: ID_FIRST_TIME_LABEL + 3 goes to m_time_labels[3].
    // The two entries with proportion 1 share the spare width.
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
        auto* text = new wxStaticText(this, place.id, wxEmptyString, wxDefaultPosition, wxSize(scaled(place.width), -1),
                                      place.align | wxST_NO_AUTORESIZE, wxT("staticText"));
        texts->Add(text, place.proportion, wxALIGN_CENTER_VERTICAL);
        if (place.id != wxID_STATIC)
            m_time_labels[static_cast<size_t>(place.id - ID_FIRST_TIME_LABEL)] = text;
    }
    m_display_scroll = new wxScrollBar(this, ID_DISPLAY_SCROLL, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    // Placeholder values until Redraw sets position, thumb and range from the document.
    m_display_scroll->SetScrollbar(0, 1, 100, 1);
    labels->Add(m_display_scroll, 0, wxEXPAND);

    auto* sweepRow = new wxBoxSizer(wxHORIZONTAL);
    top->Add(sweepRow, 0, wxEXPAND);
    m_manager_button = new kymBitmapButton(this, ID_MANAGER_BUTTON, SweepManagerPicture(), wxDefaultPosition,
                                           wxSize(scaled(16), scaled(16)), 5);
    m_manager_button->SetToolTip(_("Sweep Manager"));
    sweepRow->Add(m_manager_button, 0, wxALIGN_CENTER_VERTICAL);
    m_sweep_scroll = new wxScrollBar(this, ID_SWEEP_SCROLL, wxDefaultPosition, wxSize(scaled(40), scaled(16)),
                                     wxSB_HORIZONTAL);
    m_sweep_scroll->SetScrollbar(0, 1, 100, 1);
    sweepRow->Add(m_sweep_scroll, 0, wxALIGN_CENTER_VERTICAL);
    m_sweep_grid = new kymGrid(this, ID_SWEEP_GRID, wxDefaultPosition, wxSize(-1, scaled(16)), wxWANTS_CHARS,
                               wxT("wxSheet"));
    m_sweep_grid->CreateGrid(0, 0);
    m_sweep_grid->EnableEditing(false);
    m_sweep_grid->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    m_header_colours = new CColumnHeaderColours(HEADER_PLAIN, HEADER_HIGHLIGHT);
    // The grid's table takes ownership of the provider and deletes it; m_header_colours is only
    // for access and must not be deleted here.
    m_sweep_grid->GetTable()->SetAttrProvider(m_header_colours);
    sweepRow->Add(m_sweep_grid, 1, wxALIGN_CENTER_VERTICAL);

    m_fn_grid->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CScopeWindow::OnFnGridClick, this);
    m_fn_grid->Bind(wxEVT_GRID_COL_SIZE, &CScopeWindow::OnFnColumnSize, this);
    m_sweep_grid->Bind(wxEVT_GRID_LABEL_RIGHT_CLICK, &CScopeWindow::OnSweepGridRightClick, this);
    m_sweep_grid->Bind(wxEVT_GRID_LABEL_LEFT_CLICK, &CScopeWindow::OnSweepGridLeftClick, this);
    // The charts' mouse notification: function values follow the cursors.
    Bind(wxEVT_CHART_CURSOR_MOVED, &CScopeWindow::OnChartNotify, this);

    WriteDiagnosticLog(wxT("CScopeWindow::OnFileChanged entered\t"));
    UpdateFnGrid();
    WriteDiagnosticLog(wxT("exit\n"));
}

// ---- operations of the frame

void CScopeWindow::ActivateWindow()
{
    if (m_doc)
        m_doc->GetSweepGroups(m_groups);
    UpdateSweepGrid();
    UpdateFnGrid();
    m_chart_panel->ChangeView();
    // The charts are set up at once, but the sweep data is drawn at the next idle event.
    m_dirty = true;
    m_popup_index = -1;
}

void CScopeWindow::OnFileChanged()
{
    WriteDiagnosticLog(wxT("CScopeWindow::OnFileChanged entered\t"));
    // Hidden, the window lays its function grid out when it is activated.
    if (IsShown())
        UpdateFnGrid();
    WriteDiagnosticLog(wxT("exit\n"));
}

void CScopeWindow::ChangeView()
{
    m_chart_panel->ChangeView();
    m_dirty = true;
}

void CScopeWindow::UpdateChannelTitles()
{
    // Repaints the charts only; the document's graph is not recomputed, so the dirty flag stays as
    // it is.
    m_chart_panel->RedrawCharts();
}

// With now set, the redraw happens even while the window is hidden, since Redraw does not check
// that. Otherwise several requests before the next idle event merge into one redraw.
void CScopeWindow::RedrawWindow(bool now)
{
    if (now)
    {
        Redraw();
        return;
    }
    m_dirty = true;
    // Idle events come only after other events, so without this a request could wait until the
    // next user input.
    wxWakeUpIdle();
}

void CScopeWindow::OnArrowKey(int step)
{
    m_chart_panel->StepCursors(step);
    m_dirty = true;
}

void CScopeWindow::OnChartNotify(wxCommandEvent& event)
{
    // The values follow the cursor immediately, while the costlier full redraw is left to idle
    // time and runs once for a burst of moves.
    m_chart_panel->UpdateFnValues();
    m_dirty = true;
    event.Skip();
}

int CScopeWindow::Export(const wxString& path, int* sweepCount, ExportParameters options)
{
    // The options are passed by value, so the caller's copy keeps its setting.
    options.separate_files = false;
    if (sweepCount)
        *sweepCount = 0;
    if (!m_doc)
        return vgf::ERR_GENERIC;
    // The sweeps shown: the current one and every flagged one.
    std::vector<int> sweeps;
    // The list comes out ascending and without duplicates: with flags 0, 1, 0, 1 and current sweep
    // 2 it is 1, 2, 3. A current index outside m_selected adds nothing.
    const int current = CurrentSweep();
    for (size_t i = 0; i < m_selected.size(); ++i)
        if (m_selected[i] != 0 || static_cast<int>(i) == current)
            sweeps.push_back(static_cast<int>(i));
    // The document reads an empty list as every sweep.
    if (sweeps.empty())
        return vgf::ERR_NO_DATA_RECORDED;
    const int result = m_doc->ExportScopeData(path, sweepCount, sweeps, options);
    if (result == vgf::RESULT_OK)
        wxLogMessage("%s", _("Data Exported."));
    return result;
}

wxBitmap CScopeWindow::GetWindowBitmap()
{
    const wxSize size = GetClientSize();
    // A bitmap of size 0 would be invalid, hence at least 1 by 1.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    {
        wxMemoryDC memory(bitmap);
        wxClientDC client(this);
        memory.Blit(0, 0, size.x, size.y, &client, 0, 0);
        wxBitmap charts;
        // The charts supply their own picture, drawn over the copied client area at the panel's
        // position.
        m_chart_panel->GetChartsBitmap(charts);
        if (charts.IsOk())
            memory.DrawBitmap(charts, m_chart_panel->GetPosition(), false);
    }
    return bitmap;
}

// ---- redraw

void CScopeWindow::Redraw()
{
    // Cleared before the document test, so that a window without a document does not come back
    // here on each idle event.
    m_dirty = false;
    if (!m_doc)
        return;
    ++m_redraws;
    // Must come before RedrawCharts, which would otherwise show the previous selection.
    m_doc->UpdateScopeDisplayGraph(m_selected, m_average_chosen);
    m_chart_panel->SetShowAverage(m_show_average);
    m_chart_panel->RedrawCharts();
    wxArrayString labels;
    m_doc->GetDataModule().GetTimeAxisLabels(labels);
    // Stops at the shorter list; labels without a new text keep their old one.
    for (size_t i = 0; i < m_time_labels.size() && i < labels.size(); ++i)
        m_time_labels[i]->SetLabel(labels[i]);
    const double length = m_doc->GetSweepLength();
    // Scroll units, at most 10000. With length 50 and speed 1000 the product 50000 is cut to
    // 10000, so k is 200; a display time of 10 gives a thumb of 2000 and a start of 5 gives
    // position 1000. A length of 0 gives k = 0 instead of a division by zero.
    const double range = std::min(10000.0, std::max(0.0, length * m_doc->GetDisplaySpeed()));
    const double k = length > 0.0 ? range / length : 0.0;
    const int thumb = static_cast<int>(k * m_doc->GetDisplayTime());
    m_display_scroll->SetScrollbar(static_cast<int>(k * m_doc->GetStartTimeInBlock()), thumb, static_cast<int>(range),
                                   thumb);
    m_display_scroll->Refresh();
}

void CScopeWindow::OnIdle(wxIdleEvent& event)
{
    // A hidden window keeps its flag and is drawn at the first idle event after it is shown.
    if (m_dirty && IsShown())
        Redraw();
    event.Skip();
}

void CScopeWindow::OnDisplayScroll(wxScrollEvent& event)
{
    if (!m_doc)
        return;
    const double length = m_doc->GetSweepLength();
    // The same formula as in Redraw and to be changed only together with it: position 1000 with k
    // = 200 has to lead back to time 5.
    const double range = std::min(10000.0, std::max(0.0, length * m_doc->GetDisplaySpeed()));
    if (range <= 0.0 || length <= 0.0)
        return;
    const double k = range / length;
    m_doc->SetStartTimeInSweep(event.GetPosition() / k);
    // Drawn directly rather than at idle, so the charts follow the thumb while it is dragged.
    Redraw();
}

// ---- function columns

void CScopeWindow::UpdateFnGrid()
{
    if (!m_doc)
        return;
    // Points at the document's own list, not a copy, and is fetched anew on each update;
    // OnFnColumnSize passes the same list on to store widths.
    m_fn_columns = &m_doc->GetFnColumns();
    const int n = static_cast<int>(m_fn_columns->size());
    {
        // Holds back the grid's repainting until the block ends, so the intermediate widths do not
        // flicker.
        wxGridUpdateLocker lock(m_fn_grid);
        // The columns keep their stored widths: the charts' rows of values line up with them.
        fn_header::SetColumns(m_fn_grid, *m_fn_columns, CFnValueStrip::MIN_COLUMN_WIDTH, false);
        m_first_fn_col = fn_header::FoldScrolledColumns(m_fn_grid, m_fn_scroll, n);
    }
    m_fn_scroll->Show();
    // The charts' rows of values line up under the header row and hide the same columns.
    Layout();
    // Both positions are valid only after Layout. With the grid at x = 124 and the chart panel at
    // x = 0, the value rows start 124 pixels in.
    m_chart_panel->SetValueStripLeft(m_fn_grid->GetPosition().x - m_chart_panel->GetPosition().x);
    m_chart_panel->SetNumFnColumns(m_first_fn_col);
    Refresh();
}

std::unique_ptr<wxMenu> CScopeWindow::BuildFnColumnMenu(int col)
{
    return fn_header::ColumnMenu(col, m_fn_columns ? m_fn_columns->size() : 0, ID_DELETE_FN, m_clicked_index);
}

void CScopeWindow::OnFnGridClick(wxGridEvent& event)
{
    // An empty pointer means no menu for this column. The pointer keeps the menu alive until PopUp
    // returns.
    if (std::unique_ptr<wxMenu> menu = BuildFnColumnMenu(event.GetCol()))
        PopUp(*menu);
}

void CScopeWindow::OnAddReplaceFn(wxCommandEvent& event)
{
    // The menu id itself names the function, and m_clicked_index the column it applies to.
    if (m_doc)
        m_doc->AddReplaceAwinFn(event.GetId(), m_clicked_index);
    UpdateFnGrid();
}

void CScopeWindow::OnDeleteFn(wxCommandEvent&)
{
    // Takes the same call as adding, with -1 in place of a function id to ask for removal.
    if (m_doc)
        m_doc->AddReplaceAwinFn(-1, m_clicked_index);
    UpdateFnGrid();
}

void CScopeWindow::OnFnColumnSize(wxGridSizeEvent& event)
{
    // Overwrites the column remembered from the last click.
    m_clicked_index = event.GetRowOrCol();
    // The charts' rows of values take the new width at once.
    if (m_fn_columns && fn_header::StoreColumnWidth(*m_fn_grid, *m_fn_columns, m_clicked_index))
        m_chart_panel->SetNumFnColumns(m_first_fn_col);
}

void CScopeWindow::OnFnScroll(wxScrollEvent&)
{
    // The event's position is not needed: UpdateFnGrid hands the scroll bar itself to the folding
    // step.
    UpdateFnGrid();
}

void CScopeWindow::PopUp(wxMenu& menu)
{
    // When a hook is set it receives the menu instead, and nothing is shown on screen by this
    // method.
    if (m_menu_popup_hook)
        m_menu_popup_hook(menu);
    else
        PopupMenu(&menu);
}
