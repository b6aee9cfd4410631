/*
 * Provides the common body of the analysis windows: nested splitters with data chart, settings,
 * graph and results table, plus the buttons below them. Binding copies the document's stored
 * record for one analysis kind into m_calc_data, the working copy, and StoreSettings writes it
 * back on OK, on closing or on a repeated binding. Handlers mostly set request flags, and OnIdle
 * does the recalculation, the graph and the table in that order. Derived windows supply the
 * analysis by replacing the hooks that are empty or minimal here. The helpers towards the end
 * build settings controls and translate between chart positions, seconds and sample indices.
 */
#include "analysis/CalculationsDialogBase.h"

#include "analysis/OfflineCalculationsOptionsDialog.h"
#include "shared/ResultsSheet.h"
#include "analysis/ResultsStatistics.h"
#include "analysis/ResultUnits.h"
#include "analysis/TextLineReader.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/HtmlEscape.h"
#include "charts/MultiYAxisPanel.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"
#include "shared/FrameServices.h"
#include "shared/HtmlDialog.h"
#include "wx/ToolkitLeastSize.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr long SPLITTER_STYLE = wxSP_3DSASH | wxSP_3DBORDER | wxSP_LIVE_UPDATE;

// The 16 x 16 picture of the graph-menu button: three menu lines.
wxBitmap GraphMenuPicture()
{
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(*wxBLACK_BRUSH);
    // Three bars two pixels high fill rows 3-4, 7-8 and 11-12, and columns 2 to 13, of the 16 x 16
    // picture.
    for (int y : {3, 7, 11})
        dc.DrawRectangle(2, y, 12, 2);
    // The bitmap has to leave the device context before it is used elsewhere; while selected it
    // still belongs to the context.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CCalculationsDialogBase, wxDialog);

wxBEGIN_EVENT_TABLE(CCalculationsDialogBase, wxDialog)
    EVT_CLOSE(CCalculationsDialogBase::OnClose)
    EVT_BUTTON(ID_LOAD_TEMPLATE, CCalculationsDialogBase::OnLoadTemplate)
    EVT_BUTTON(ID_SAVE_TEMPLATE, CCalculationsDialogBase::OnSaveTemplate)
    EVT_BUTTON(ID_SYNC, CCalculationsDialogBase::OnSync)
    EVT_MENU(ID_TABLE_SELECT_ALL, CCalculationsDialogBase::OnTableSelectAll)
    EVT_MENU(ID_TABLE_AUTOSIZE, CCalculationsDialogBase::OnTableAutoSize)
    EVT_GRID_CMD_CELL_RIGHT_CLICK(ID_RESULTS_SHEET, CCalculationsDialogBase::OnTableRightClick)
    EVT_MENU(ID_TABLE_COPY_SELECTION, CCalculationsDialogBase::OnTableCopySelection)
    EVT_GRID_CMD_LABEL_LEFT_CLICK(ID_RESULTS_SHEET, CCalculationsDialogBase::OnTableLabelLeftDown)
    EVT_SPLITTER_SASH_POS_CHANGED(ID_SETTINGS_SPLITTER, CCalculationsDialogBase::OnSplitterSashChanged)
    EVT_SPLITTER_SASH_POS_CHANGED(ID_MAIN_SPLITTER, CCalculationsDialogBase::OnSplitterSashChanged)
    EVT_SPLITTER_SASH_POS_CHANGED(ID_RESULTS_SPLITTER, CCalculationsDialogBase::OnSplitterSashChanged)
    EVT_COMMAND(ID_DATA_CHART, wxEVT_CHART_CURSOR_MOVED, CCalculationsDialogBase::OnCursorsMoved)
    EVT_BUTTON(ID_COPY, CCalculationsDialogBase::OnCopyTable)
    EVT_BUTTON(ID_EXPORT, CCalculationsDialogBase::OnExport)
    EVT_BUTTON(ID_ALGORITHMS, CCalculationsDialogBase::ShowAlgorithms)
    EVT_BUTTON(ID_TABLE_OPTIONS, CCalculationsDialogBase::OnTableOptions)
    EVT_IDLE(CCalculationsDialogBase::OnIdle)
    EVT_BUTTON(ID_GRAPH_MENU_BUTTON, CCalculationsDialogBase::OnGraphMenu)
    EVT_MENU(ID_SET_X_SCALE, CCalculationsDialogBase::SetXAxisScale)
    EVT_MENU(ID_SET_Y_SCALE, CCalculationsDialogBase::SetYAxisScale)
    EVT_MENU(ID_AUTOSCALE_X, CCalculationsDialogBase::AutoScaleX)
    EVT_MENU(ID_AUTOSCALE_Y, CCalculationsDialogBase::AutoScaleY)
    EVT_COMMAND(ID_Y_AXIS, wxEVT_AXIS_AUTOSCALE, CCalculationsDialogBase::OnAxisAutoScale)
    EVT_COMMAND(ID_X_AXIS, wxEVT_AXIS_AUTOSCALE, CCalculationsDialogBase::OnAxisAutoScale)
    EVT_COMMAND(ID_Y_AXIS, wxEVT_AXIS_RANGE_CHANGED, CCalculationsDialogBase::OnAxisRangeChanged)
    EVT_COMMAND(ID_X_AXIS, wxEVT_AXIS_RANGE_CHANGED, CCalculationsDialogBase::OnAxisRangeChanged)
    EVT_GRID_CMD_SELECT_CELL(ID_RESULTS_SHEET, CCalculationsDialogBase::OnTableCellSelected)
    EVT_GRID_CMD_CELL_LEFT_DCLICK(ID_COLOUR_SHEET, CCalculationsDialogBase::OnColourTableDoubleClick)
    EVT_MENU(ID_COPY_GRAPH, CCalculationsDialogBase::OnCopyGraph)
    EVT_MENU(ID_EXPORT_AVERAGE_DATA, CCalculationsDialogBase::OnExportAverageData)
    EVT_CONTEXT_MENU(CCalculationsDialogBase::OnContextMenu)
    EVT_LISTBOX_DCLICK(ID_ROW_LIST, CCalculationsDialogBase::OnRowListSelect)
    EVT_LISTBOX(ID_ROW_LIST, CCalculationsDialogBase::OnRowListSelect)
    EVT_CHECKLISTBOX(ID_ROW_LIST, CCalculationsDialogBase::OnRowListCheck)
wxEND_EVENT_TABLE()

// ---- construction

CCalculationsDialogBase::CCalculationsDialogBase()
{
    // No window exists yet after this constructor. Create makes it, and flags such as
    // m_show_data_panel can be changed in between.
    Init();
}

CCalculationsDialogBase::CCalculationsDialogBase(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                 const wxPoint& pos, const wxSize& size, long style)
{
    // Must come before CreateBaseControls, which reads the show flags set here.
    Init();
    // Command events of the dialog's controls stop at the dialog instead of climbing on to the
    // parent frame.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, ScaledDialogSize(size), style, wxS("dialog"));
    // While this constructor runs, CreateControls resolves to the empty version of this class. A
    // derived window that wants its own settings controls built has to go through the default
    // constructor and Create.
    CreateBaseControls();
}

bool CCalculationsDialogBase::Create(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                     const wxSize& size, long style)
{
    // Init is not called again, so flags changed since construction hold. The size is used as
    // given here, while the full constructor passes it through ScaledDialogSize.
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxS("dialog"));
    CreateBaseControls();
    return true;
}

CCalculationsDialogBase::~CCalculationsDialogBase()
{
    // The frame keeps the window for reuse; a window that goes anyway (its
    // parent closing) must not stay behind in the frame's slot.
    wxWindow* parent = GetParent();
    if (!parent || parent->IsBeingDeleted())
        return;   // the frame is going too
    if (IFrameServices* frame = GetMainFrame())
    {
        // The window id carries the slot: id ANALYSIS_DIALOG_BASE_ID + 2 means slot 2. The slot is
        // cleared only while it still points to this window, so a newer window of the same kind
        // keeps its place.
        const int slot = GetId() - ANALYSIS_DIALOG_BASE_ID;
        if (frame->GetAnalysisDialog(slot) == this)
            frame->ClearPanelPointer(slot);
    }
}

void CCalculationsDialogBase::Init()
{
    // The three table pointers stay null until SetParameterTables gives them arrays.
    m_column_labels = nullptr;
    m_parameter_titles = nullptr;
    m_parameter_decimals = nullptr;
    m_parameter_count = 31;
    m_show_template_buttons = true;
    m_show_sync_button = false;
    m_show_table_options_button = true;
    m_show_data_panel = true;
    m_hide_results_table = false;
    m_x_max = m_y_max = 1.0;
    m_x_min = m_y_min = 0.0;
    m_analysis_name = _("PVLoop Data");
    // Negative times mean that no selection has been made. A binding to a document replaces them
    // with the displayed range, and OnSync does nothing while the end is not above zero.
    m_selection_start = -1.0;
    m_selection_end = -1.0;
    m_axis_panel_width = ScaledPixels(60);
    m_auto_size_passes = 2;
    m_time_format = 0;
    m_header_row_count = 0;
}

// Builds the window from the outside in: the main splitter puts the data chart above the lower
// pane, the results splitter puts the work panel above the table, and the settings splitter puts
// settings left of the graph. The three flags read along the way (data panel, hidden table,
// buttons) must therefore be set beforehand.
void CCalculationsDialogBase::CreateBaseControls()
{
    auto* top_sizer = new wxBoxSizer(wxVERTICAL);
    SetSizer(top_sizer);
    // Null also tells the code further down that there is no data pane to split off.
    m_main_splitter = nullptr;
    m_axis_panel_width = ScaledPixels(60);

    wxPanel* data_pane = nullptr;
    wxPanel* lower_pane = nullptr;
    if (m_show_data_panel)
    {
        m_main_splitter = new wxSplitterWindow(this, ID_MAIN_SPLITTER, wxDefaultPosition, wxDefaultSize,
                                               SPLITTER_STYLE, wxS("splitter"));
        data_pane = new wxPanel(m_main_splitter, ID_DATA_PANE, wxDefaultPosition,
                                wxSize(ScaledPixels(700), ScaledPixels(100)), wxTAB_TRAVERSAL, wxS("panel"));
        auto* data_sizer = new wxBoxSizer(wxVERTICAL);
        data_pane->SetSizer(data_sizer);
        m_data_chart = new CkymBaseChart(data_pane, ID_DATA_CHART, wxDefaultPosition,
                                         wxSize(ScaledPixels(700), ScaledPixels(80)), wxSUNKEN_BORDER);
        data_sizer->Add(m_data_chart, 1, wxEXPAND | wxALL, 2);
        auto* hint = new wxStaticText(data_pane, ID_HINT, _("Using the 2 cursors, select a region to analyse"),
                                      wxDefaultPosition, wxDefaultSize, 0, wxS("staticText"));
        data_sizer->Add(hint, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 2);
        lower_pane = new wxPanel(m_main_splitter, ID_LOWER_PANE, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL, wxS("panel"));
    }
    else
    {
        // Without a data panel the lower pane is a direct child of the dialog and goes straight
        // into the top sizer, and m_data_chart is not created; later code tests that pointer for
        // this reason.
        lower_pane = new wxPanel(this, ID_LOWER_PANE, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                                 wxS("panel"));
        top_sizer->Add(lower_pane, 1, wxEXPAND, 2);
    }

    auto* lower_sizer = new wxBoxSizer(wxVERTICAL);
    lower_pane->SetSizer(lower_sizer);
    m_results_splitter = new wxSplitterWindow(lower_pane, ID_RESULTS_SPLITTER, wxDefaultPosition, wxDefaultSize,
                                              SPLITTER_STYLE, wxS("splitter"));
    m_work_panel = new wxPanel(m_results_splitter, ID_WORK_PANE, wxDefaultPosition, wxDefaultSize,
                               wxTAB_TRAVERSAL, wxS("panel"));
    auto* work_sizer = new wxBoxSizer(wxVERTICAL);
    m_work_panel->SetSizer(work_sizer);
    m_settings_splitter = new wxSplitterWindow(m_work_panel, ID_SETTINGS_SPLITTER, wxDefaultPosition,
                                               wxDefaultSize, SPLITTER_STYLE, wxS("splitter"));
    m_settings_panel = new wxPanel(m_settings_splitter, ID_SETTINGS_PANE, wxDefaultPosition, wxDefaultSize,
                                   wxSUNKEN_BORDER | wxTAB_TRAVERSAL, wxS("panel"));
    // Called when m_settings_panel exists but the graph panel, axes, chart and results sheet do
    // not. An override may fill the settings panel and must leave the others alone.
    CreateControls();
    m_graph_panel = new wxPanel(m_settings_splitter, ID_GRAPH_PANE, wxDefaultPosition, wxDefaultSize,
                                wxSUNKEN_BORDER | wxTAB_TRAVERSAL, wxS("panel"));
    auto* graph_sizer = new wxBoxSizer(wxHORIZONTAL);
    m_graph_panel->SetSizer(graph_sizer);

    auto* left_column = new wxBoxSizer(wxVERTICAL);
    graph_sizer->Add(left_column, 0, wxEXPAND | wxALL, 0);
    m_y_axis_panel = new CAxisPanel(m_graph_panel, ID_Y_AXIS, wxDefaultPosition, wxSize(m_axis_panel_width, -1));
    left_column->Add(m_y_axis_panel, 1, wxALL, 0);
    // Shares the left column with the single axis panel. It starts hidden, and a sizer gives
    // hidden windows no room, so the single axis gets the full height until a window swaps the
    // two.
    m_multi_y_axis_panel = new CMultiYAxisPanel(m_graph_panel, ID_MULTI_Y_AXIS, wxDefaultPosition,
                                                wxSize(m_axis_panel_width, -1));
    left_column->Add(m_multi_y_axis_panel, 1, wxALL, 0);
    m_multi_y_axis_panel->Hide();
    // The button is 20 pixels narrower than the axis column, which leaves the 10 pixel border on
    // both sides: a column of 60 gives a button of 40. The lower bound of 16 is the picture's own
    // size.
    const int side = std::max(m_axis_panel_width - 20, 16);
    m_graph_menu_button = new wxBitmapButton(m_graph_panel, ID_GRAPH_MENU_BUTTON, GraphMenuPicture(),
                                             wxDefaultPosition, wxSize(side, side), wxBU_AUTODRAW,
                                             wxDefaultValidator, wxS("button"));
    m_graph_menu_button->SetToolTip(_("Graph menu"));
    left_column->Add(m_graph_menu_button, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 10);

    auto* right_column = new wxBoxSizer(wxVERTICAL);
    graph_sizer->Add(right_column, 1, wxEXPAND | wxALL, 0);
    m_xy_graph = new CXYDataChart(m_graph_panel, ID_XY_GRAPH, wxDefaultPosition, wxSize(250, 250), wxBORDER_NONE);
    // No cursors on the graph; the shared online flag stays as it is.
    m_xy_graph->SetCursorMode(0, 0, 1, CkymBaseChart::IsOnline());
    m_xy_graph->m_graph_style = 6;
    right_column->Add(m_xy_graph, 1, wxEXPAND | wxALL, 0);
    m_x_axis_panel = new CAxisPanel(m_graph_panel, ID_X_AXIS, wxDefaultPosition, wxSize(-1, m_axis_panel_width));
    right_column->Add(m_x_axis_panel, 0, wxEXPAND | wxALL, 0);
    // The axis panels are made after the chart's construction on the x side, so the chart learns
    // of both here rather than through its constructor.
    m_xy_graph->m_x_axis = m_x_axis_panel;
    m_xy_graph->m_y_axis = m_y_axis_panel;

    m_settings_splitter->SplitVertically(m_settings_panel, m_graph_panel);
    work_sizer->Add(m_settings_splitter, 1, wxEXPAND, 5);
    // Extra width is shared equally by settings and graph when the window is resized.
    m_settings_splitter->SetSashGravity(0.5);

    // With one pane the splitter shows no sash, and no results sheet is created.
    if (m_hide_results_table)
        m_results_splitter->Initialize(m_work_panel);
    else
    {
        m_results_sheet = new CResultsSheet(m_results_splitter, ID_RESULTS_SHEET, wxDefaultPosition,
                                            wxSize(-1, ScaledPixels(100)), wxSUNKEN_BORDER | wxWANTS_CHARS);
        m_results_splitter->SplitHorizontally(m_work_panel, m_results_sheet);
        // With gravity 1.0 the upper pane takes the whole height change, so the table keeps its
        // height when the window grows.
        m_results_splitter->SetSashGravity(1.0);
    }
    lower_sizer->Add(m_results_splitter, 1, wxEXPAND, 2);

    if (m_main_splitter)
    {
        m_main_splitter->SplitHorizontally(data_pane, lower_pane, 100);
        top_sizer->Add(m_main_splitter, 1, wxEXPAND, 2);
        // Gravity 0.0 is the reverse: the data pane keeps its height and the lower pane takes the
        // change.
        m_main_splitter->SetSashGravity(0.0);
    }
    m_results_splitter->SetSashPosition(400);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    top_sizer->Add(buttons, 0, wxEXPAND, 5);
    // The buttons are children of the dialog itself, and their ids lead through the event table to
    // the handlers. The button is returned so that the table options one can be kept in a member.
    auto add_button = [&](int id, const wxString& label) {
        auto* button = new wxButton(this, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                    wxS("button"));
        buttons->Add(button, 0, wxALL, 5);
        return button;
    };
    add_button(ID_COPY, _("Copy"));
    add_button(ID_EXPORT, _("Export"));
    add_button(ID_ALGORITHMS, _("Algorithms"));
    if (m_show_table_options_button)
        m_table_options_button = add_button(ID_TABLE_OPTIONS, _("Table Options"));
    if (m_show_template_buttons)
    {
        add_button(ID_LOAD_TEMPLATE, _("Load Template"));
        add_button(ID_SAVE_TEMPLATE, _("Save Template"));
    }
    if (m_show_sync_button)
        add_button(ID_SYNC, _("Sync"));
    // There is no handler for OK here: wxDialog answers wxID_OK by calling Validate, which stores
    // the settings, and then ends or hides the dialog.
    auto* ok_sizer = new wxStdDialogButtonSizer;
    ok_sizer->AddButton(new wxButton(this, wxID_OK, _("&OK"), wxDefaultPosition, wxDefaultSize, 0,
                                     wxDefaultValidator, wxS("button")));
    buttons->Add(ok_sizer, 1, wxEXPAND | wxALL, 5);
    ok_sizer->Realize();
}

// ---- binding and storing

IFrameServices* CCalculationsDialogBase::GetMainFrame() const
{
    // Null when the window has no parent or the parent does not offer the frame services, so
    // callers test the result.
    return dynamic_cast<IFrameServices*>(GetParent());
}

// Ties the window to a document and one analysis kind: saves pending settings, takes the stored
// record, sets title and number format, rebuilds the table columns and takes the displayed range
// as selection. With a null document the window shows an untitled name and keeps the record and
// selection it had.
bool CCalculationsDialogBase::UpdateBaseDialogWithData(CVgfDocument* document, int kind)
{
    wxLogDebug("CCalculationsDialogBase::UpdateBaseDialogWithData entered");
    // Opened again while it still stands open (or was only hidden for a
    // recording): what the user set in it goes to the document first, or the
    // binding would bring back the settings of its last closing; unless
    // another part of the program changed them since (a gas calibration).
    if (m_document && m_document == document && !m_closed_by_user &&
        document->GetDataModule().GetOfflineCalcData(kind) == m_bound_record)
        StoreSettings();
    // Cleared after the test above has used it. From here on Show works again, which it refuses
    // after the user has closed the window.
    m_closed_by_user = false;
    m_document = document;
    m_file_path = document ? document->GetFilePath() : wxString();
    wxString name;
    // Keeps the bare name, without folder or extension: "/data/run7.vgf" becomes "run7".
    wxFileName::SplitPath(m_file_path, nullptr, &name, nullptr);
    // A document not saved yet is named as the frame names it.
    SetTitle(m_title_prefix + wxS(" : ") + (name.empty() ? _("Untitled") : name));
    m_analysis_kind = kind;
    // Builds a printf format from the document's precision: 3 gives "%.3f", and 20 is limited to
    // "%.15f". Three decimals serve when there is no document.
    const int precision = document ? document->GetDataModule().GetDisplaySettings().m_data_precision : 3;
    m_number_format = wxString::Format(wxS("%%.%df"), std::clamp(precision, 0, 15));
    if (document)
        m_calc_data = document->GetDataModule().GetOfflineCalcData(kind);
    // Copied before the next line sets the kind, so that it equals the module's own record. The
    // next binding compares the two to learn whether another part of the program changed the
    // record meanwhile.
    m_bound_record = m_calc_data;
    m_calc_data.m_analysis_type = kind;
    // Runs after the kind, number format and record are set, so an override finds the new values
    // in place.
    OnUpdateTableColumns();
    if (document)
    {
        // A display that starts at 10 s and shows 5 s gives a selection from 10 to 15.
        m_selection_start = document->GetDisplayStartTime();
        m_selection_end = m_selection_start + document->GetDisplayTime();
    }
    return true;
}

bool CCalculationsDialogBase::UpdateDialogWithData(CVgfDocument* document)
{
    // The kind comes from the window id. An id outside the range of analysis types falls back to
    // the kind of the last binding.
    const int kind = GetId() - ANALYSIS_DIALOG_BASE_ID;
    UpdateBaseDialogWithData(document, kind >= 0 && kind < OFFLINE_ANALYSIS_TYPE_COUNT ? kind : m_analysis_kind);
    // Comes second, because m_calc_data must hold the document's record before controls are filled
    // from it.
    LoadParameterData();
    return true;
}

void CCalculationsDialogBase::StoreSettings()
{
    // Lets the derived window move its control values into m_calc_data before that is copied. It
    // runs even without a document, in which case the values stay in the window.
    SaveParameterData();
    const int kind = GetId() - ANALYSIS_DIALOG_BASE_ID;
    if (!m_document || kind < 0 || kind >= OFFLINE_ANALYSIS_TYPE_COUNT)
        return;
    // Works on a copy, so the kind taken from the window id does not alter m_calc_data.
    COfflineCalcData record = m_calc_data;
    record.m_analysis_type = kind;
    m_document->GetDataModule().SetOfflineCalcData(record);
    // Read back instead of assigned from the copy, so that the comparison on the next binding is
    // with exactly what the module returns.
    m_bound_record = m_document->GetDataModule().GetOfflineCalcData(kind);
}

bool CCalculationsDialogBase::Validate()
{
    // Reached through the OK button. It checks nothing and lets the dialog close; its use is to
    // store the settings and mark the window as closed by the user, as OnClose does for the title
    // bar.
    StoreSettings();
    m_closed_by_user = true;
    return true;
}

bool CCalculationsDialogBase::Show(bool show)
{
    // The frame shows its analysis windows again after each recording: one the
    // user closed stays closed until its command binds it again.
    if (show && m_closed_by_user)
        return false;
    // Before the first showing the controls get the room GTK needs to draw
    // them: spin boxes their least width, and the notebook pages a layout at
    // least at their best size instead of their stand-in one (GTK's first
    // sizing of the window gives each control the size of its last layout).
    if (show && !IsShown())
    {
        // A new layout is needed only when some control's least size was changed.
        if (KeepToolkitLeastSizes(this))
            Layout();
        LayOutPagesAtBestSize(this);
    }
    return wxDialog::Show(show);
}

void CCalculationsDialogBase::OnClose(wxCloseEvent& event)
{
    // Comes before Hide or Destroy, while the controls still exist for SaveParameterData to read.
    StoreSettings();
    m_closed_by_user = true;
    // The frame reuses this window on its next command of the kind.
    if (event.CanVeto())
        Hide();
    else
        Destroy();
}

// ---- deferred work

void CCalculationsDialogBase::OnIdle(wxIdleEvent& event)
{
    // The calculation goes first, so a graph or table request it raises is met in the same idle
    // pass. This flag and the graph's are not reset here: the called methods have to clear them,
    // or they would run again on the next pass.
    if (m_recalc_requested)
        Recalculate();
    if (m_graph_update_requested)
        UpdateGraph();
    // The time column follows the main window's time mode when the user changes it.
    if (m_document && m_time_parameter >= 0 && m_filled_time_mode >= 0 &&
        m_document->GetDataModule().GetTimeMode() != m_filled_time_mode)
        m_table_update_requested = true;
    if (m_table_update_requested)
    {
        // Cleared before the call, so a request raised while the table is being filled survives
        // until the next idle pass.
        m_table_update_requested = false;
        UpdateResultsTable();
    }
    event.Skip();
}

void CCalculationsDialogBase::OnCursorsMoved(wxCommandEvent&)
{
    // Dragging a cursor sends many events. Setting a flag joins them: ten moves before the next
    // idle pass cost one recalculation.
    m_recalc_requested = true;
}

void CCalculationsDialogBase::OnGraphOptionChanged(wxCommandEvent&)
{
    m_graph_update_requested = true;
}

void CCalculationsDialogBase::OnRowListSelect(wxCommandEvent& event)
{
    // Serves single and double clicks on the row list. Skip lets the list carry on with its own
    // handling of the click.
    OnRowSelected(event);
    event.Skip();
}

void CCalculationsDialogBase::OnRowListCheck(wxCommandEvent& event)
{
    OnRowSelected(event);
}

void CCalculationsDialogBase::OnRowSelected(wxCommandEvent&)
{
    // By default a changed row asks for a new graph but no new calculation. A window whose rows
    // affect the results replaces this.
    m_graph_update_requested = true;
}

void CCalculationsDialogBase::OnContextMenu(wxContextMenuEvent& event)
{
    // A right click on the graph opens the same menu as the graph button, by way of a made-up
    // button event. Its event object is the dialog, so an OnGraphMenu override must not take it
    // for the button.
    if (event.GetId() == ID_XY_GRAPH)
    {
        wxCommandEvent command(wxEVT_BUTTON, ID_GRAPH_MENU_BUTTON);
        command.SetEventObject(this);
        OnGraphMenu(command);
    }
}

void CCalculationsDialogBase::OnSplitterSashChanged(wxSplitterEvent& event)
{
    // Serves the three splitters. Moving a sash can change the room of the graph panel, so the
    // axes and chart in it are laid out and painted again.
    if (m_graph_panel)
    {
        m_graph_panel->Layout();
        m_graph_panel->Refresh();
    }
    if (m_graph_menu_button)
        m_graph_menu_button->Refresh();
    event.Skip();
}

void CCalculationsDialogBase::OnAxisAutoScale(wxCommandEvent& event)
{
    // The event table connects just the two axis ids here, so an id other than ID_Y_AXIS means the
    // x axis.
    if (event.GetId() == ID_Y_AXIS)
        AutoScaleY(event);
    else
        AutoScaleX(event);
}

void CCalculationsDialogBase::OnAxisRangeChanged(wxCommandEvent& event)
{
    if (event.GetId() == ID_Y_AXIS)
        OnYAxisScaleChanged(event);
    else
        OnXAxisScaleChanged(event);
}

void CCalculationsDialogBase::ShowYScaleGraphMenu()
{
    // The choices come back as menu events through the event table, to OnCopyGraph, SetYAxisScale
    // and AutoScaleY.
    wxMenu menu;
    menu.Append(ID_COPY_GRAPH, _("Copy Graph"));
    menu.Append(ID_SET_Y_SCALE, _("Set Y axis Scale"));
    menu.AppendCheckItem(ID_AUTOSCALE_Y, _("AutoScale the Y axis"));
    AppResources::PopupMenu(*this, menu);
}

void CCalculationsDialogBase::AskForYAxisRange()
{
    // Entering a range fixes the axis, so autoscaling ends. If AskForRange returns false the
    // autoscale setting stays as it was, and the graph is redrawn in either case.
    if (AppResources::AskForRange(this, _("Set Scale Dialog"), m_y_max, m_y_min))
        m_autoscale_y = false;
    m_graph_update_requested = true;
}

void CCalculationsDialogBase::TakeChannelYRange(const CDisplayChannel* channel)
{
    m_autoscale_y = true;
    // With no channel bound there is no displayed range to take: the range stays.
    if (channel)
    {
        m_y_max = channel->GetYMax();
        m_y_min = channel->GetYMin();
    }
    m_graph_update_requested = true;
}

void CCalculationsDialogBase::TakeYAxisPanelRange()
{
    // The counterpart for a range set on the axis panel itself: the graph takes over the panel's
    // limits, and autoscaling is switched off so that they last.
    m_autoscale_y = false;
    m_y_max = m_y_axis_panel->GetMaximum();
    m_y_min = m_y_axis_panel->GetMinimum();
    m_graph_update_requested = true;
}

// ---- operations the derived windows replace

void CCalculationsDialogBase::CreateControls() {}
// This and the other empty hooks let a derived window leave out what it does not offer, while the
// event table, OnIdle and StoreSettings can call them without a test.
void CCalculationsDialogBase::OnGraphMenu(wxCommandEvent&) {}
void CCalculationsDialogBase::OnChChanged(wxCommandEvent&) {}
void CCalculationsDialogBase::ApplyDisplayGrid()
{
    if (!m_document)
        return;
    // Both axes get the same division count before the charts are redrawn.
    const int divisions = m_document->GetDataModule().GetDisplaySettings().m_minor_divisions;
    for (CAxisPanel* axis : {m_x_axis_panel, m_y_axis_panel})
        if (axis)
            axis->LockMinorDivisions(divisions);
    // Missing in windows built without the data panel.
    if (m_data_chart)
        m_data_chart->Redraw();
    if (m_xy_graph)
        m_xy_graph->Redraw();
}

// OnIdle calls this as long as m_graph_update_requested is set, so an override must clear that
// flag itself.
void CCalculationsDialogBase::UpdateGraph() {}
void CCalculationsDialogBase::SaveParameterData() {}
void CCalculationsDialogBase::SetXAxisScale(wxCommandEvent&) {}
void CCalculationsDialogBase::SetYAxisScale(wxCommandEvent&) {}
void CCalculationsDialogBase::AutoScaleX(wxCommandEvent&) {}
void CCalculationsDialogBase::AutoScaleY(wxCommandEvent&) {}
void CCalculationsDialogBase::OnYAxisScaleChanged(wxCommandEvent&) {}
void CCalculationsDialogBase::OnXAxisScaleChanged(wxCommandEvent&) {}

void CCalculationsDialogBase::Recalculate()
{
    // An override that does not call this version has to clear the flag too, otherwise OnIdle
    // recalculates on each pass.
    m_recalc_requested = false;
}

void CCalculationsDialogBase::LoadParameterData()
{
    // Appears on binding in a window that does not replace this method, since UpdateDialogWithData
    // and BindAndClearResults both call it.
    wxMessageBox(_("Not Yet Implemented\n"), wxS("Message"), wxOK | wxCENTRE, this);
}

bool CCalculationsDialogBase::ExportAverageData(const wxString&, wxString& error)
{
    // The refusal is reported through the error text and the false result; the file name is not
    // looked at and nothing is written.
    error = _("This analysis has no average data to export.");
    return false;
}

void CCalculationsDialogBase::ShowAlgorithms(wxCommandEvent&)
{
    CHtmlDialog dialog(this, ID_ALGORITHMS_DIALOG, _("Html Dialog"), wxDefaultPosition, wxSize(800, 600),
                       CHtmlDialog::DEFAULT_STYLE);
    dialog.SetTitle(_("Algorithms"));
    // The help text is read through its pointer when the button is pressed. A window that set none
    // shows an empty page.
    dialog.SetPage(m_help_page ? *m_help_page : wxString());
    dialog.ShowModal();
}

void CCalculationsDialogBase::OnSync(wxCommandEvent&)
{
    // A start before zero is moved to zero before the width is taken, so a selection from -1 to 4
    // is shown as 0 to 4.
    if (m_selection_start < 0.0)
        m_selection_start = 0.0;
    if (m_selection_end <= 0.0 || !m_document)
        return;
    const double width = m_selection_end - m_selection_start;
    // The middle of the selection minus half its width is its start: 10 to 14 has width 4 and
    // middle 12, so the display starts at 10 and shows 4.
    m_document->SetDisplayStartTime((m_selection_end + m_selection_start) * 0.5 - width * 0.5);
    m_document->SetDisplayTime(width);
    if (IFrameServices* frame = GetMainFrame())
        frame->RedrawActiveWindow(true);
}

void CCalculationsDialogBase::MaximizeOnDisplay()
{
    // Uses the parent's display, so the window opens on the same screen as the frame. A window on
    // no known display falls back to display 0.
    const int index = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    // Placing the window there first makes Maximize fill that display and not the one it was
    // created on.
    SetSize(wxDisplay(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index)).GetClientArea());
    Maximize();
}

CCalculationsDialogBase::SSettingsPane CCalculationsDialogBase::BuildSettingsPane(int notebookId, int statusId,
                                                                                int calculateId, long statusStyle)
{
    // Lays out m_settings_panel, so it can first be called from CreateControls. The notebook takes
    // the spare height, with the status line below. The returned horizontal sizer stays open for
    // further columns to the right, as AddRowListColumn adds them.
    SSettingsPane parts;
    parts.pane = new wxBoxSizer(wxHORIZONTAL);
    m_settings_panel->SetSizer(parts.pane);
    auto* column = new wxBoxSizer(wxVERTICAL);
    parts.pane->Add(column, 1, wxEXPAND | wxALL, 2);
    parts.notebook = new wxNotebook(m_settings_panel, notebookId);
    column->Add(parts.notebook, 1, wxEXPAND | wxALL, 5);
    parts.status = new wxStaticText(m_settings_panel, statusId, _("Status"), wxDefaultPosition, wxDefaultSize,
                                    statusStyle);
    // wxID_NONE means no Calculate button; the status line then gets the full width to itself.
    if (calculateId == wxID_NONE)
    {
        column->Add(parts.status, 0, wxEXPAND | wxALL, 5);
        return parts;
    }
    auto* calculateRow = new wxBoxSizer(wxHORIZONTAL);
    column->Add(calculateRow, 0, wxEXPAND, 0);
    calculateRow->Add(new wxButton(m_settings_panel, calculateId, _("Calculate")), 0, wxALIGN_CENTER_VERTICAL | wxALL,
                      5);
    calculateRow->Add(parts.status, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    return parts;
}

void CCalculationsDialogBase::ShowStatusLine(wxStaticText* line, const wxString& text)
{
    if (!line)
        return;
    line->SetLabel(text);
    // The full text stays readable as a tooltip where the pane is too small for it.
    line->SetToolTip(text);
    wxWindow* parent = line->GetParent();
    // First one line at a small width, so that the sizer gives the line the width
    // the pane leaves rather than the width of its text; then as many lines as the
    // words need there.
    const int height = line->GetCharHeight();
    const int least = ScaledPixels(60);
    line->SetMinSize(wxSize(least, height + 2));
    if (parent)
        parent->Layout();
    const int width = std::max(line->GetSize().GetWidth(), least);
    // Wraps the words by measuring them, as the control would. With 100 pixels of width, 40 for a
    // word and 5 for a space, two words need 85 and fit, a third would need 130 and starts line
    // two. A paragraph counts as at least one line, even when blank.
    int lines = 0;
    for (const wxString& paragraph : wxSplit(text, '\n'))
    {
        ++lines;
        wxString run;
        for (const wxString& word : wxSplit(paragraph, ' '))
        {
            // A word at the start of a line is accepted without measuring, so one wider than the
            // line takes a single line and is not broken.
            const wxString longer = run.empty() ? word : run + wxS(" ") + word;
            if (!run.empty() && line->GetTextExtent(longer).GetWidth() > width)
            {
                ++lines;
                run = word;
            }
            else
                run = longer;
        }
    }
    // Three lines of 16 pixels ask for 50, with two spare. The lower bound keeps room for one line
    // when nothing was counted.
    line->SetMinSize(wxSize(least, std::max(lines, 1) * height + 2));
    if (parent)
        parent->Layout();
}

void CCalculationsDialogBase::PlaceDataCursors(const CDisplayState& state, int n)
{
    int32_t first = -1, second = -1;
    state.GetCursorIndexRange(&first, &second);
    // Both cursors must lie inside the n samples; if one does not, both are reset to the whole
    // range. With n = 1000, cursors at 200 and 1000 become 0 and 999. With n = 0 both go to 0.
    if (first < 0 || second < 0 || first >= n || second >= n)
    {
        first = 0;
        second = std::max(n - 1, 0);
    }
    if (m_data_chart)
        m_data_chart->SetCursorPositions(static_cast<float>(first), static_cast<float>(second));
}

int CCalculationsDialogBase::ReadChartRange(int32_t channel, int n, CRangeSamples& out)
{
    // Emptied first, so that a failure without a document does not leave samples of an earlier
    // read behind.
    out = CRangeSamples();
    if (!m_document)
        return vgf::ERR_INSUFFICIENT_DATA;
    CDataModule& module = m_document->GetDataModule();
    // A negative n is read as an empty range. The result is a code that RangeErrorText can turn
    // into a message.
    return module.ReadRangeSamples(module.DisplayRangePieces(0.0, std::max(n, 0)), channel, out);
}

wxString CCalculationsDialogBase::RangeErrorText(int code)
{
    if (code == vgf::ERR_SAMPLING_RATE_TOO_LOW)
        return _("The data shown run at different sampling rates: show the blocks of one rate to analyse them.");
    if (code == vgf::ERR_INVALID_CHANNEL)
        return _("A block shown lacks the channel.");
    // An error code without a message of its own is reported as missing data, and success gives an
    // empty text.
    return code == vgf::RESULT_OK ? wxString() : _("No data to analyse.");
}

int32_t CCalculationsDialogBase::RangeIndexOfChartPosition(const CRangeSamples& range, double position) const
{
    if (!m_document)
        return 0;
    // Seconds are the link between the two scales: the chart position becomes a time, and the time
    // becomes an index into the samples read.
    const int64_t index = range.IndexAt(m_document->GetDataModule().DisplayPositionSeconds(position));
    // Capped before narrowing, as a larger 64-bit index would not fit the 32-bit result.
    return static_cast<int32_t>(std::min<int64_t>(index, INT32_MAX));
}

double CCalculationsDialogBase::ChartPositionOfRangeIndex(const CRangeSamples& range, double index) const
{
    // The way back from RangeIndexOfChartPosition, again through seconds. Without a document the
    // index itself is returned as the position.
    return m_document ? m_document->GetDataModule().DisplayPositionOf(range.SecondsOf(index)) : index;
}

wxDateTime CCalculationsDialogBase::RecordedDateTimeOf(const CRangeSamples& range, double index) const
{
    if (!m_document)
        return wxDateTime();
    // The index is turned into a chart position first, because the data module looks up dates by
    // position.
    const wxDateTime recorded = m_document->GetDataModule().DateTimeAtPosition(ChartPositionOfRangeIndex(range, index));
    if (recorded.IsValid())
        return recorded;
    // A block without its start date: the time from the recording's start, on today's clock.
    const double ms = std::floor(range.SecondsOf(index) * 1000.0 + 1e-6);
    // The tiny amount added before the floor makes 289.9999999999 ms count as 290 and not 289.
    // Values that are not finite or exceed 1e15 give an invalid date, which keeps the cast below
    // within 64 bits.
    if (!std::isfinite(ms) || std::fabs(ms) > 1e15)
        return wxDateTime();
    // Today() is midnight, so 1.5 s appears as 00:00:01.500.
    return wxDateTime::Today() + wxTimeSpan::Milliseconds(static_cast<wxLongLong_t>(ms));
}

std::pair<int32_t, int32_t> CCalculationsDialogBase::ChartSelection(const CRangeSamples& range) const
{
    // Without a data chart the whole range is taken, and the second value is then the sample
    // count, one past the last index.
    if (!m_data_chart)
        return {0, static_cast<int32_t>(range.size())};
    // The user can drag one cursor past the other, so the smaller position is made the start.
    const double a = m_data_chart->m_cursor_pos[0], b = m_data_chart->m_cursor_pos[1];
    return {RangeIndexOfChartPosition(range, std::min(a, b)), RangeIndexOfChartPosition(range, std::max(a, b))};
}

// Returns the largest value first, then the smallest, over the samples from first up to but not
// including last.
std::pair<float, float> CCalculationsDialogBase::ExtremesIn(const CSampleStore& values, int32_t first, int32_t last)
{
    // Starting from zero means that zero always lies within the result: samples between 3 and 5
    // give 5 and 0, and an empty range gives 0 and 0.
    float largest = 0.0f, smallest = 0.0f;
    const auto n = static_cast<int32_t>(std::min<size_t>(values.size(), INT32_MAX));
    // The bounds are clipped to the samples there are: first = -2 and last = 4 on three samples
    // read indices 0 to 2. NaN samples lose both comparisons and so leave the result unchanged.
    for (int32_t i = std::max(first, 0); i < std::min(last, n); ++i)
    {
        largest = std::max(largest, values[static_cast<size_t>(i)]);
        smallest = std::min(smallest, values[static_cast<size_t>(i)]);
    }
    return {largest, smallest};
}

void CCalculationsDialogBase::SetParameterTables(int32_t count, const wxString* labels, const wxString* titles,
                                                 const int32_t* decimals)
{
    // Only the pointers are kept, so the arrays must live as long as the window uses them.
    m_parameter_count = count;
    m_column_labels = labels;
    m_parameter_titles = titles;
    m_parameter_decimals = decimals;
}

void CCalculationsDialogBase::SetAnalysisNames(const wxString& name)
{
    // The name "ECG" gives "ECG Data" and "ECG Calculations". The second is put before the
    // document's name in the title, so this must be called before the binding that sets the title.
    m_analysis_name = name + wxS(" ") + _("Data");
    m_title_prefix = name + wxS(" ") + _("Calculations");
}

void CCalculationsDialogBase::SetUnitsOfChannel(const std::vector<wxString>& table,
                                                const std::vector<wxString>& quantity,
                                                const CDisplayChannel* channel)
{
    // Pairs each quantity word with the same channel's units: two words and a channel in mV give
    // two pairs ending in mV. Without a channel the list stays empty and UnitsOfChannels gets the
    // table alone.
    std::vector<std::pair<wxString, wxString>> words;
    if (channel)
        for (const wxString& word : quantity)
            words.emplace_back(word, channel->GetUnitsText());
    SetUnits(UnitsOfChannels(table, words));
}

void CCalculationsDialogBase::AddResultsPage(wxNotebook* notebook, int id)
{
    // The notebook is the parent and so destroys the text control. Windows that do not add this
    // page must leave m_results_text null for the test in BindAndClearResults.
    m_results_text = new wxTextCtrl(notebook, id, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE);
    notebook->AddPage(m_results_text, _("Results"));
}

bool CCalculationsDialogBase::BindAndClearResults(CVgfDocument* document, int kind)
{
    // Here the caller names the kind, whereas UpdateDialogWithData works it out from the window
    // id. The text is cleared last, so anything loading wrote into it goes as well.
    UpdateBaseDialogWithData(document, kind);
    LoadParameterData();
    if (m_results_text)
        m_results_text->Clear();
    return true;
}

wxCheckListBox* CCalculationsDialogBase::AddRowListColumn(wxBoxSizer* pane, const wxString& title, int id, long style,
                                                          bool rule, const wxArrayString& items)
{
    // The rule is a vertical line that separates this column from the one before it.
    if (rule)
        pane->Add(new wxStaticLine(m_settings_panel, wxID_STATIC, wxDefaultPosition, wxDefaultSize, wxLI_VERTICAL), 0,
                  wxEXPAND, 0);
    auto* box = new wxBoxSizer(wxVERTICAL);
    pane->Add(box, 0, wxEXPAND | wxALL, 2);
    box->Add(new wxStaticText(m_settings_panel, wxID_STATIC, title), 0, wxLEFT | wxRIGHT | wxTOP, 5);
    // A list created with ID_ROW_LIST reaches OnRowListSelect and OnRowListCheck through the event
    // table.
    auto* list = new wxCheckListBox(m_settings_panel, id, wxDefaultPosition, wxSize(ScaledPixels(100), -1), items,
                                    style);
    box->Add(list, 1, wxEXPAND, 0);
    return list;
}

int32_t ChannelOfEntry(const wxItemContainer* list, int entry)
{
    // The client data is the channel number itself stored in the pointer, not an address, and must
    // never be dereferenced or freed. The entry has to exist; ChosenChannel makes sure of that
    // before calling.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(list->GetClientData(static_cast<unsigned>(entry))));
}

int32_t ChosenChannel(const wxItemContainer* list, int32_t none)
{
    // A missing list and a list without selection both give the caller's `none` value.
    const int entry = list ? list->GetSelection() : wxNOT_FOUND;
    return entry == wxNOT_FOUND ? none : ChannelOfEntry(list, entry);
}

void FillChannelLists(wxComboBox* first, wxComboBox* second, const std::map<int, wxString>& titles, int32_t channel,
                      int32_t secondChannel, int32_t none)
{
    // Emptied first, so that filling again for another document does not double the entries.
    first->Clear();
    second->Clear();
    // Entry 0 of the second list carries `none` as its number, so ChosenChannel returns the same
    // value for "None" as for no selection.
    second->Append(_("None"), reinterpret_cast<void*>(static_cast<intptr_t>(none)));
    second->SetSelection(0);
    int chosen = wxNOT_FOUND;
    for (const auto& [number, title] : titles)
    {
        // Channel numbers can have gaps, so the entry position does not tell the channel. With
        // channels 0 and 3, channel 3 is entry 1 in the first list and entry 2 in the second,
        // after "None".
        void* data = reinterpret_cast<void*>(static_cast<intptr_t>(number));
        const int item = first->Append(title, data);
        const int secondItem = second->Append(title, data);
        if (number == channel && chosen == wxNOT_FOUND)
            chosen = item;
        // A second channel that is not among the titles leaves "None" selected.
        if (number == secondChannel)
            second->SetSelection(secondItem);
    }
    // A wanted channel that is missing falls back to the first entry. With no titles the first
    // list stays without a selection.
    if (chosen == wxNOT_FOUND && first->GetCount() > 0)
        chosen = 0;
    if (chosen != wxNOT_FOUND)
        first->SetSelection(chosen);
}
