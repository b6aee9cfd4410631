/*
 * Binds one view to a chart and an axis panel and runs the menu commands on the channel the chart
 * hands back. SetView stores the view and Rebind passes it to both children; the channel returned
 * by the chart lands in m_current_channel, and while that is null Redraw, the menu and the channel
 * commands do nothing. A command that changes something ends in Rebind and then Redraw. The
 * children exist only once Create has run, so Create has to come before SetView or GetBitmap.
 */
#include "analysiswindow/AwinMultiChart.h"

#include "channels/ChartMenus.h"
#include "channels/DisplayChannel.h"
#include "charts/ChartEvents.h"
#include "charts/KymMultiChart.h"
#include "document/VgfDocument.h"
#include "shared/MainWinChView.h"
#include "charts/MultiYAxisPanel.h"
#include "shared/AppResources.h"
#include "shared/DialogScale.h"

#include <wx/clipbrd.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/textdlg.h>

#include <algorithm>

wxIMPLEMENT_DYNAMIC_CLASS(CAwinMultiChart, wxPanel);

// The range entry sends each menu id from ID_SET_SCALE to ID_ZOOM_OUT to the default case of
// OnChannelCommand, so the scale ids have to stay between those two.
wxBEGIN_EVENT_TABLE(CAwinMultiChart, wxPanel)
    EVT_COMMAND(CAwinMultiChart::ID_CHART, wxEVT_CHART_VERTICAL_DRAG, CAwinMultiChart::OnChartChanged)
    EVT_CONTEXT_MENU(CAwinMultiChart::OnContextMenu)
    EVT_MENU(CChartMenus::ID_COPY_GRAPH, CAwinMultiChart::OnCopyGraph)
    EVT_MENU(CChartMenus::ID_INVERT, CAwinMultiChart::OnChannelCommand)
    EVT_MENU(CChartMenus::ID_TITLE, CAwinMultiChart::OnChannelCommand)
    EVT_MENU(CChartMenus::ID_COLOUR, CAwinMultiChart::OnChannelCommand)
    EVT_MENU_RANGE(CChartMenus::ID_SET_SCALE, CChartMenus::ID_ZOOM_OUT, CAwinMultiChart::OnChannelCommand)
wxEND_EVENT_TABLE()

CAwinMultiChart::CAwinMultiChart()
{
    Init();
}

CAwinMultiChart::CAwinMultiChart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 CVgfDocument* document)
{
    // Init leaves m_doc alone. The document is set before Create, which falls back to the
    // application's only when it finds null.
    Init();
    m_doc = document;
    Create(parent, id, pos, size, style);
}

bool CAwinMultiChart::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    if (!m_doc)
        m_doc = AppResources::ApplicationDocument();
    CreateControls();
    if (GetSizer())
    {
        GetSizer()->Fit(this);
        GetSizer()->SetSizeHints(this);
    }
    Centre(wxBOTH);
    return true;
}

void CAwinMultiChart::Init()
{
    m_axis_panel = nullptr;
    m_chart = nullptr;
    m_current_channel = nullptr;
    m_view = nullptr;
}

void CAwinMultiChart::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 1, wxEXPAND | wxLEFT | wxTOP, 1);
    // The axis panel keeps its width and the chart takes the rest. At a scale factor of 1 the
    // width is 55 * 1 + 5 = 60 pixels, at 2 it is 115.
    m_axis_panel = new CMultiYAxisPanel(this, ID_AXIS_PANEL, wxDefaultPosition,
                                        wxSize(static_cast<int>(AXIS_WIDTH * ui_scale_factor + 5), -1),
                                        wxTAB_TRAVERSAL);
    m_axis_panel->SetHelpText(_("Click here to Set Scale"));
    m_axis_panel->SetToolTip(_("Scale"));
    row->Add(m_axis_panel, 0, wxEXPAND);
    m_chart = new CKymMultiChart(this, ID_CHART, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    m_chart->SetBackgroundColour(wxColour(255, 255, 255));
    // The chart's grid follows the axis ticks of the bound view.
    m_chart->m_multi_y_axis = m_axis_panel;
    row->Add(m_chart, 1, wxEXPAND);
}

void CAwinMultiChart::SetView(CMainWinChView* view)
{
    m_view = view;
    Rebind();
}

void CAwinMultiChart::Rebind()
{
    m_current_channel = m_chart->SetView(m_view);
    m_axis_panel->SetView(m_view);
}

void CAwinMultiChart::Redraw()
{
    if (!m_current_channel)
        return;
    m_chart->Redraw();
    m_axis_panel->Refresh();
}

wxBitmap CAwinMultiChart::GetBitmap()
{
    const wxSize size = GetClientSize();
    // A bitmap needs at least one pixel each way, so an empty client area of 0 x 0 gives a 1 x 1
    // picture.
    wxBitmap bitmap(std::max(1, size.x), std::max(1, size.y), 24);
    wxMemoryDC dc(bitmap);
    // A new bitmap's pixels are undefined; clearing fills the strips no child covers, such as the
    // one-pixel border at the left and top.
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxBitmap axes = m_axis_panel->Render();
    if (axes.IsOk())
        dc.DrawBitmap(axes, m_axis_panel->GetPosition());
    const wxSize chartSize = m_chart->GetSize();
    const wxBitmap chart = m_chart->RenderBitmap(chartSize.x, chartSize.y);
    if (chart.IsOk())
        dc.DrawBitmap(chart, m_chart->GetPosition());
    // The bitmap has to leave the device context before it is handed out, since one still selected
    // can't be used freely elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

void CAwinMultiChart::OnChartChanged(wxCommandEvent& event)
{
    if (m_current_channel)
    {
        m_chart->Redraw();
        m_axis_panel->Refresh(true);
        Layout();
    }
    event.Skip();
}

std::unique_ptr<wxMenu> CAwinMultiChart::BuildContextMenu() const
{
    if (!m_current_channel)
        return nullptr;
    auto menu = std::make_unique<wxMenu>();
    AppResources::AppendEntries(*menu, CChartMenus::JournalMenu());
    menu->AppendSeparator();
    AppResources::BuildChannelMenu(*menu, m_current_channel->GetKind(), false, m_current_channel->IsInverted(), false,
                                   true, nullptr);
    // One chart holds every channel of the view: sizes, hiding, deleting and the
    // units belong to the charts of the channel view and are not offered here.
    for (int id : {CChartMenus::ID_HIDE, CChartMenus::ID_MINIMIZE, CChartMenus::ID_RESTORE_SIZE,
                   CChartMenus::ID_DELETE, CChartMenus::ID_UNITS_MENU})
        if (menu->FindItem(id))
            menu->Destroy(id);
    return menu;
}

void CAwinMultiChart::OnContextMenu(wxContextMenuEvent&)
{
    std::unique_ptr<wxMenu> menu = BuildContextMenu();
    // A menu exists only with a bound channel, so m_current_channel isn't null below.
    if (!menu)
        return;
    // The frame's journal command for one channel takes the channel of the menu.
    if (m_doc)
        m_doc->SetMenuChannel(m_current_channel->GetMappedIndex());
    // The menu is destroyed when this handler returns, so the hook must not keep the reference.
    // PopupMenu returns only after the menu has closed.
    if (m_menu_popup_hook)
        m_menu_popup_hook(*menu);
    else
        PopupMenu(menu.get());
}

void CAwinMultiChart::OnCopyGraph(wxCommandEvent&)
{
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it isn't deleted here.
    wxTheClipboard->SetData(new wxBitmapDataObject(GetBitmap()));
    wxTheClipboard->Close();
}

void CAwinMultiChart::OnChannelCommand(wxCommandEvent& event)
{
    CDisplayChannel* channel = m_current_channel;
    if (!channel)
        return;
    // A case that changes the channel breaks out to the rebinding at the end; one that changes
    // nothing returns.
    switch (event.GetId())
    {
    case CChartMenus::ID_INVERT:
        if (m_doc)
        {
            const int mapped = channel->GetMappedIndex();
            // The bases are tried from kind 3 down and the first one not above the index wins: an
            // index below base 3 but at or above base 2 gives kind 2. Below all three it stays 0.
            int kind = 0;
            for (int k = 3; k > 0 && kind == 0; --k)
                if (mapped >= CVgfDocument::ChannelKindBase(k))
                    kind = k;
            m_doc->InvertChannel(kind, mapped);
        }
        channel->Invert();
        break;
    case CChartMenus::ID_TITLE:
    {
        wxTextEntryDialog dialog(this, _("Title"), _("Channel Title"), channel->GetTitle());
        if (dialog.ShowModal() != wxID_OK)
            return;
        channel->SetTitle(dialog.GetValue());
        break;
    }
    case CChartMenus::ID_COLOUR:
    {
        const wxColour chosen = AppResources::ChooseColour(this, channel->GetColour());
        if (chosen == channel->GetColour())
            return;
        channel->SetColour(chosen);
        break;
    }
    default:
        if (!AppResources::ApplyScaleCommand(this, *channel, event.GetId()))
            return;
        break;
    }
    // Channel and axes again: the range, colour or title may have changed.
    Rebind();
    Redraw();
}
