// The frame's tool bars, status line and centre pane.
#include "frame/MainFrame.h"
#include "analysiswindow/AnalysisWindow.h"
#include "scope/ScopeWindow.h"
#include "mainwin/MainChartPanel.h"
#include "mainwin/ProMainWindow.h"
#include "spectrum/FFTWindow.h"
#include "document/VgfDocument.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <utility>

namespace
{
constexpr int STATUS_FIELD_COUNT = 4;
constexpr int STATUS_WIDTHS[STATUS_FIELD_COUNT] = {-2, -1, -1, 50};
constexpr int GAUGE_FIELD = 2;

int IconEdge()
{
    return ui_scale_factor > 2.0f ? 64 : 32;
}

wxBitmap ArtIcon(const wxArtID& id)
{
    const int edge = IconEdge();
    return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(edge, edge));
}

// A tool without a picture (text-only tools).
wxBitmap TransparentImage()
{
    wxImage image(1, 1);
    image.SetAlpha();
    image.SetAlpha(0, 0, 0);
    return wxBitmap(image);
}

// The record (red disc), preview (green triangle) and stop (dark square) images.
wxBitmap DrawRecordImage(EToolImage kind, int edge)
{
    wxBitmap bitmap(edge, edge);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(*wxTRANSPARENT_PEN);
    const int margin = edge / 5;
    switch (kind)
    {
    case EToolImage::Record:
        dc.SetBrush(wxBrush(wxColour(210, 30, 30)));
        dc.DrawCircle(edge / 2, edge / 2, edge / 2 - margin);
        break;
    case EToolImage::Preview:
    {
        dc.SetBrush(wxBrush(wxColour(30, 160, 60)));
        const wxPoint triangle[] = {{margin, margin}, {edge - margin, edge / 2}, {margin, edge - margin}};
        dc.DrawPolygon(3, triangle);
        break;
    }
    case EToolImage::Stop:
        dc.SetBrush(wxBrush(wxColour(60, 60, 60)));
        dc.DrawRectangle(margin, margin, edge - 2 * margin, edge - 2 * margin);
        break;
    }
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

struct SToolRow
{
    int id;            // 0: separator
    const char* label;
    const char* short_help;
    wxArtID icon;
};

const SToolRow MAIN_TOOLS_HEAD[] = {
    {ID_FILE_NEW, "New", "New File", wxART_NEW},
    {ID_FILE_OPEN, "Open", "Open File", wxART_FILE_OPEN},
    {ID_FILE_SAVE, "Save", "Save File", wxART_FILE_SAVE},
    {0, nullptr, nullptr, wxArtID()},
    {ID_SHOW_MAIN_WINDOW, "Main", "Main Window", wxART_GO_HOME},
    {ID_SHOW_ANALYSIS, "Analysis", "Analysis", wxART_FIND},
    {ID_SHOW_FFT, "FFT", "FFT (Spectrum)", wxART_LIST_VIEW},
    {0, nullptr, nullptr, wxArtID()},
    {11092, "XY", "XY View", wxART_REPORT_VIEW},
    {ID_FIND_HARDWARE, "Find Hardware", "Find Hardware", wxART_HARDDISK},
    {ID_TOGGLE_JOURNAL, "Journal", "Journal", wxART_NORMAL_FILE},
    {ID_METER_PANEL, "Meter", "Meter", wxART_TIP},
    {0, nullptr, nullptr, wxArtID()},
    {ID_MARKS_DIALOG, "Marks", "Marks", wxART_ADD_BOOKMARK},
    {ID_STIMULATOR_PANEL, "Stimulator", "Stimulator Preferences", wxART_EXECUTABLE_FILE},
    {0, nullptr, nullptr, wxArtID()},
    {ID_HALF_DISPLAY_TIME, "Half Display", "Half Display time", wxART_GO_BACK},
    {ID_ZOOM_BETWEEN_CURSORS, "Zoom", "Zoom between Cursors", wxART_PLUS},
    {ID_DOUBLE_DISPLAY_TIME, "Double Display", "Double Display Time", wxART_GO_FORWARD},
    {11064, "AutoScale All Channels", "AutoScale All Channels", wxART_FULL_SCREEN},
    {ID_DUAL_CURSORS, "Dual Cursors", "2 Cursors", wxART_GO_UP},
    {ID_SINGLE_CURSOR, "Single Cursor", "1 Cursor", wxART_GO_DOWN},
    {0, nullptr, nullptr, wxArtID()},
};
}

void CMainFrame::CreateStatusLine()
{
    // A text longer than its field ends in "..." and shows whole as the field's
    // tip (a block seam's or a file's message is longer than the first field).
    m_status_bar = CreateStatusBar(STATUS_FIELD_COUNT, wxSTB_DEFAULT_STYLE, 0, wxT("status_line"));
    wxRect field;
    m_status_bar->GetFieldRect(GAUGE_FIELD, field);
    m_status_gauge = new wxGauge(m_status_bar, ID_STATUS_GAUGE, 0, field.GetPosition(), field.GetSize(),
                                 wxGA_HORIZONTAL | wxGA_SMOOTH, wxDefaultValidator, wxT("gauge"));
    m_status_bar->SetStatusWidths(STATUS_FIELD_COUNT, STATUS_WIDTHS);
    m_status_gauge->SetRange(100);
}

// Keeps the gauge over its field and the tool bars inside the frame whatever
// the frame's size.
void CMainFrame::OnFrameSize(wxSizeEvent& event)
{
    if (m_status_bar && m_status_gauge)
    {
        wxRect field;
        if (m_status_bar->GetFieldRect(GAUGE_FIELD, field))
            m_status_gauge->SetSize(field);
    }
    // After the docking manager has laid the new size out.
    if (m_main_toolbar)
        CallAfter([this] { FitToolBarPanes(true); });
    event.Skip();
}

// The three bars share the top row. When the frame is narrower than all their
// tools, the main bar gives up the width the others need and shows what does
// not fit behind its overflow button; each bar keeps at least its overflow
// button and first tool.
void CMainFrame::FitToolBarPanes(bool update)
{
    if (!m_main_toolbar || !m_views_toolbar || !m_macro_toolbar)
        return;
    const int available = GetClientSize().GetWidth();
    int others = 0;
    for (auto [bar, width] : {std::pair{m_views_toolbar, m_views_tool_bar_width},
                              std::pair{m_macro_toolbar, m_macro_tool_bar_width}})
        if (const wxAuiPaneInfo& pane = m_aui_manager.GetPane(bar); pane.IsOk() && pane.IsShown())
            others += width;
    const int least = std::min(m_main_tool_bar_width, 3 * m_tool_bar_height);
    const int main_width = std::clamp(available - others, least, m_main_tool_bar_width);
    wxAuiPaneInfo& main = m_aui_manager.GetPane(m_main_toolbar);
    if (!main.IsOk() || main.best_size == wxSize(main_width, m_tool_bar_height))
        return;
    main.BestSize(main_width, m_tool_bar_height);
    // In a row of tool bars the docking manager keeps each bar's pixel offset
    // and only ever pushes bars further right: the offsets follow the widths.
    m_aui_manager.GetPane(m_views_toolbar)
        .BestSize(m_views_tool_bar_width, m_tool_bar_height)
        .Position(main.dock_pos + main_width);
    m_aui_manager.GetPane(m_macro_toolbar)
        .BestSize(m_macro_tool_bar_width, m_tool_bar_height)
        .Position(main.dock_pos + main_width + m_views_tool_bar_width);
    if (update)
        m_aui_manager.Update();
}

void CMainFrame::CreateToolImages()
{
    const int edge = ui_scale_factor > 2.0f ? 64 : 40;
    m_tool_images[static_cast<int>(EToolImage::Record)] = DrawRecordImage(EToolImage::Record, edge);
    m_tool_images[static_cast<int>(EToolImage::Preview)] = DrawRecordImage(EToolImage::Preview, edge);
    m_tool_images[static_cast<int>(EToolImage::Stop)] = DrawRecordImage(EToolImage::Stop, edge);
}

void CMainFrame::CreateToolBars()
{
    // Tools that do not fit a narrow frame are reached through the bars'
    // overflow button.
    m_main_toolbar = new wxAuiToolBar(this, ID_MAIN_TOOLBAR, wxDefaultPosition, wxDefaultSize,
                                      wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_OVERFLOW);
    for (const SToolRow& row : MAIN_TOOLS_HEAD)
    {
        if (row.id == 0)
            m_main_toolbar->AddSeparator();
        else
            m_main_toolbar->AddTool(row.id, wxGetTranslation(row.label), ArtIcon(row.icon), wxGetTranslation(row.short_help));
    }
    m_main_toolbar->AddSpacer(5);
    m_main_toolbar->AddTool(ID_PREVIEW_TOOL, _("Preview"), m_tool_images[static_cast<int>(EToolImage::Preview)],
                            _("Preview"));
    m_main_toolbar->AddSpacer(5);
    m_main_toolbar->AddTool(ID_RECORD_TOOL, _("Record"), m_tool_images[static_cast<int>(EToolImage::Record)],
                            _("Record"));
    m_main_toolbar->Realize();

    const long labelled = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_OVERFLOW | wxAUI_TB_HORZ_TEXT | wxAUI_TB_TEXT;
    m_views_toolbar = new wxAuiToolBar(this, ID_VIEWS_TOOLBAR, wxDefaultPosition, wxDefaultSize, labelled);
    m_views_toolbar->AddTool(ID_VIEWS_MENU, wxEmptyString, ArtIcon(wxART_HELP_SIDE_PANEL), _("Views"));
    m_views_toolbar->AddTool(ID_FIRST_VIEW, _("Default View"), TransparentImage(), wxEmptyString, wxITEM_RADIO);
    m_views_toolbar->Realize();

    m_macro_toolbar = new wxAuiToolBar(this, ID_MACRO_TOOLBAR, wxDefaultPosition, wxDefaultSize, labelled);
    m_macro_toolbar->AddTool(ID_EDIT_MACRO, wxEmptyString, ArtIcon(wxART_EXECUTABLE_FILE), _("Macro"));
    m_macro_toolbar->AddTool(ID_MACRO_OFF, _("Off"), TransparentImage(), wxEmptyString, wxITEM_RADIO);
    m_macro_toolbar->Realize();
}

// The analysis button is a tool at the end of the main bar while the Options page
// gives it an analysis to open; with none the bar keeps its usual tools.
void CMainFrame::ShowAnalysisButtonTool()
{
    if (!m_main_toolbar)
        return;
    const wxString help = AnalysisButtonHelp();
    const wxAuiToolBarItem* tool = m_main_toolbar->FindTool(ID_ANALYSIS_BUTTON_TOOL);
    // The tool's tip is never empty: no tool and no tip, or the same tip, is as it should be.
    if ((tool ? tool->GetShortHelp() : wxString()) == help)
        return;
    if (tool)
    {
        m_main_toolbar->DeleteTool(ID_ANALYSIS_BUTTON_TOOL);
        const int last = m_main_toolbar->GetToolCount() - 1;
        if (last >= 0 && m_main_toolbar->FindToolByIndex(last)->GetKind() == wxITEM_SEPARATOR)
            m_main_toolbar->DeleteByIndex(last);
    }
    if (!help.empty())
    {
        m_main_toolbar->AddSeparator();
        m_main_toolbar->AddTool(ID_ANALYSIS_BUTTON_TOOL, _("Advanced Analysis"), ArtIcon(wxART_FIND_AND_REPLACE), help);
    }
    m_main_toolbar->Realize();
    // All the tools' width: the bar's own minimum follows the room it was given.
    m_main_tool_bar_width = m_main_toolbar->GetHintSize(wxAUI_DOCK_TOP).GetWidth();
    FitToolBarPanes(true);
}

// The centre pane holds the active window: the main recording window, and in
// its place later the analysis, scope and spectrum windows.
void CMainFrame::CreateCentrePane()
{
    m_main_panel = new wxPanel(this, ID_MAIN_PANEL, wxDefaultPosition, wxDefaultSize, wxBORDER_STATIC,
                               wxT("panel"));
    m_main_sizer = new wxBoxSizer(wxHORIZONTAL);
    m_main_panel->SetSizer(m_main_sizer);
    m_pro_main_window = new CProMainWindow(m_main_panel, ID_MAIN_WINDOW, wxDefaultPosition, wxDefaultSize, 0, m_doc);
    m_main_window = m_pro_main_window;
    // The display is filled anew at the window's own idle time: the panes that
    // read it (XY, biofeedback, meters) follow once it is drawn. While recording
    // they follow every redraw already.
    m_pro_main_window->SetChartsDrawnHandler([this] {
        if (!m_recording)
            UpdateMeters();
    });
    m_main_sizer->Add(m_main_window, 1, wxEXPAND);
    // An open that waits for a file read ahead makes the file's charts meanwhile.
    if (m_doc)
        m_doc->SetBlocksWaitHook([this](size_t charts) { m_pro_main_window->GetChartPanel()->ReserveCharts(charts); });
    m_scope_window = new CScopeWindow(m_main_panel, ID_SCOPE_WINDOW, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, m_doc);
    m_scope_window->Hide();
    m_main_sizer->Add(m_scope_window, 1, wxEXPAND);
    m_analysis_window = new CAnalysisWindow(m_main_panel, ID_ANALYSIS_WINDOW, wxDefaultPosition, wxDefaultSize, 0, m_doc);
    m_analysis_window->Hide();
    m_main_sizer->Add(m_analysis_window, 1, wxEXPAND);
    m_current_window = ACTIVE_MAIN;
}

CFFTWindow* CMainFrame::GetFFTWindow()
{
    // Built at its first use: few sessions open it, and its controls are a
    // noticeable part of building the frame.
    if (!m_fft_window && m_main_panel && m_main_sizer)
    {
        m_fft_window = new CFFTWindow(m_main_panel, ID_FFT_WINDOW, m_doc);
        m_fft_window->Hide();
        // In its place beside the recording window, as if made with it.
        m_main_sizer->Insert(1, m_fft_window, 1, wxEXPAND);
        if (m_main_window)
            m_fft_window->MoveAfterInTabOrder(m_main_window);
    }
    return m_fft_window;
}

void CMainFrame::AddToolBarPanes()
{
    m_aui_manager.AddPane(m_main_toolbar, wxAuiPaneInfo()
                                              .Name(_("Main Toolbar"))
                                              .Caption(_("Toolbar"))
                                              .ToolbarPane()
                                              .Top()
                                              .Row(1)
                                              .Position(1)
                                              .Fixed());
    m_aui_manager.AddPane(m_views_toolbar,
                          wxAuiPaneInfo().Name(wxT("Views")).Caption(_("Views Toolbar")).ToolbarPane().Top().Row(1).Position(2));
    m_aui_manager.AddPane(m_macro_toolbar,
                          wxAuiPaneInfo().Name(_("Macro bar")).Caption(_("Macro bar")).ToolbarPane().Top().Row(1).Position(3));
    m_aui_manager.AddPane(m_main_panel, wxAuiPaneInfo().Name(wxT("Main")).CentrePane().PaneBorder(false));
}

void CMainFrame::SetToolImage(int tool_id, EToolImage image)
{
    if (tool_id == ID_RECORD_TOOL)
        m_record_tool_image = image;
    else if (tool_id == ID_PREVIEW_TOOL)
        m_preview_tool_image = image;
    if (m_main_toolbar)
    {
        m_main_toolbar->SetToolBitmap(tool_id, m_tool_images[static_cast<int>(image)]);
        m_main_toolbar->Refresh(false);
    }
}
