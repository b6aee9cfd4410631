/*
 * Shows one display channel as a graph with its Y axis and a top bar, and turns menu, axis and
 * drag input into changes of that channel's range or colour. The channel itself holds the
 * displayed range: a change is written there first, then RedrawAxis reads it back into the axis
 * and redraws the graph. ChangeChannel sets the channel, and with none set most commands return
 * without effect. Picking an entry in the channel list only records its number and passes the
 * event on, so the host has to call ChangeChannel. The function value strip takes its columns from
 * SetFnGridStart and its values from UpdateFnValues.
 */
#include "xy/XYwinChart.h"

#include "shared/FnValueStrip.h"

#include "channels/DisplayChannel.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "charts/KymChGraph.h"
#include "document/VgfDocument.h"
#include "shared/UiScale.h"
#include "shared/DialogScale.h"
#include "shared/AppResources.h"
#include "shared/KymBitmapButton.h"

#include <wx/clipbrd.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <functional>

// Shared by all panels of this class: a start column set through one panel is the one another uses
// at its next UpdateFnValues.
int CXYwinChart::s_fn_first_col = 0;

wxIMPLEMENT_DYNAMIC_CLASS(CXYwinChart, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(CXYwinChart, wxPanel)
    EVT_BUTTON(CXYwinChart::ID_MENU_BUTTON, CXYwinChart::ShowMenu)
    EVT_CONTEXT_MENU(CXYwinChart::OnContextMenu)
    EVT_COMBOBOX(CXYwinChart::ID_CHANNEL_CHOICE, CXYwinChart::OnChannelChoice)
    EVT_MENU(AppResources::ID_COPY_GRAPH, CXYwinChart::OnCopyGraph)
    EVT_MENU(CXYwinChart::ID_ADD_DATA_TO_JOURNAL, CXYwinChart::OnAddChannelDataToJournal)
    EVT_MENU(AppResources::ID_ZOOM_IN, CXYwinChart::OnZoomIn)
    EVT_MENU(AppResources::ID_AUTOSCALE, CXYwinChart::OnAutoScale)
    EVT_MENU(AppResources::ID_ZOOM_OUT, CXYwinChart::OnZoomOut)
    EVT_MENU(AppResources::ID_SET_SCALE, CXYwinChart::OnSetScale)
    EVT_MENU(AppResources::ID_PREFERRED_SCALE, CXYwinChart::OnPreferredScale)
    EVT_MENU(AppResources::ID_COLOUR, CXYwinChart::OnColour)
wxEND_EVENT_TABLE()
// clang-format on

CXYwinChart::CXYwinChart() = default;

// The title goes in after Create because the label exists only once CreateControls has run; a
// panel made by Create alone keeps "X Axis".
CXYwinChart::CXYwinChart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& title)
{
    Create(parent, id, pos, size, style);
    m_title->SetLabel(title);
}

bool CXYwinChart::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    CreateControls();
    // These events come from the child windows and are told apart by child id, so the ids given in
    // CreateControls must match the ones bound here.
    Bind(wxEVT_CHART_VERTICAL_DRAG, &CXYwinChart::OnChartDrag, this, ID_GRAPH);
    Bind(wxEVT_AXIS_AUTOSCALE, &CXYwinChart::OnAutoScale, this, ID_AXIS);
    Bind(wxEVT_AXIS_RANGE_CHANGED, &CXYwinChart::OnAxisScaleChanged, this, ID_AXIS);
    Centre(wxBOTH);
    return true;
}

wxBitmap CXYwinChart::MenuIcon(double scale)
{
    wxBitmap icon(16, 16, 24);
    {
        // The inner block ends the DC's life, which releases the bitmap before it is converted or
        // returned; a bitmap still selected into a DC must not be used elsewhere.
        wxMemoryDC dc(icon);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        const wxColour grey(128, 128, 128);
        dc.SetPen(wxPen(grey));
        dc.SetBrush(wxBrush(grey));
        // A triangle pointing down, centred.
        const wxPoint corners[3] = {wxPoint(3, 5), wxPoint(12, 5), wxPoint(7, 10)};
        dc.DrawPolygon(3, corners);
    }
    if (scale > 1.2)
    {
        // The side is truncated to whole pixels: a scale of 1.5 gives 24, 1.3 gives 20 (from
        // 20.8), while 1.2 still returns the plain 16 pixel icon.
        const int side = static_cast<int>(16 * scale);
        return wxBitmap(icon.ConvertToImage().Rescale(side, side, wxIMAGE_QUALITY_HIGH));
    }
    return icon;
}

void CXYwinChart::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_top_bar = new wxPanel(this, ID_TOP_BAR, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxT("panel"));
    m_top_bar->SetBackgroundColour(wxColour(200, 200, 255));
    top->Add(m_top_bar, 0, wxEXPAND);

    auto* bar = new wxBoxSizer(wxHORIZONTAL);
    m_top_bar->SetSizer(bar);
    const int iconSide = ScaledPixels(16);
    m_menu_button = new kymBitmapButton(m_top_bar, ID_MENU_BUTTON, MenuIcon(ui_scale_factor), wxDefaultPosition,
                                        wxSize(iconSide, iconSide));
    bar->Add(m_menu_button, 0, wxALIGN_CENTER_VERTICAL);
    m_title = new wxStaticText(m_top_bar, ID_TITLE, _("X Axis"), wxDefaultPosition, wxSize(ScaledPixels(50), ScaledPixels(16)));
    bar->Add(m_title, 0, wxALIGN_CENTER_VERTICAL);
    // A placeholder entry, which SetChannelChoices clears when it fills the list.
    const wxString first = _("Channel 1");
    m_channel_choice = new wxComboBox(m_top_bar, ID_CHANNEL_CHOICE, wxEmptyString, wxDefaultPosition,
                                      wxSize(ScaledPixels(160), -1), 1, &first, wxCB_READONLY);
    bar->Add(m_channel_choice, 0, wxALIGN_CENTER_VERTICAL);
    // Measured from the finished combo box, whose height the toolkit chose (-1 above), so that the
    // strip created next matches it.
    m_strip_height = m_channel_choice->GetSize().GetHeight();

    m_value_strip = new CFnValueStrip(m_top_bar, ID_VALUE_STRIP, m_strip_height);
    bar->Add(m_value_strip, 1, wxALIGN_CENTER_VERTICAL);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    top->Add(row, 1, wxEXPAND | wxLEFT | wxTOP, 1);
    m_axis = new CAxisPanel(this, ID_AXIS, wxDefaultPosition, wxSize(ScaledPixels(55), -1));
    m_axis->EnableScaleMenu(true);
    row->Add(m_axis, 0, wxEXPAND);
    m_graph = new CkymChGraph(this, ID_GRAPH, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    row->Add(m_graph, 1, wxEXPAND);
    // The graph's grid follows the axis ticks.
    m_graph->m_x_axis = nullptr;
    m_graph->m_y_axis = m_axis;
    // The end of a cursor drag reaches the host as a click of the graph, which the
    // spectrum window answers with its cursor snap.
    auto dragEnded = [this](wxMouseEvent& event) {
        // Lets the graph's own handling of the mouse event go on after this handler.
        event.Skip();
        // Leaving the window counts as the end of a drag only while the left button is held;
        // merely moving the pointer across the graph posts nothing.
        if (event.GetEventType() == wxEVT_LEFT_UP || event.LeftIsDown())
        {
            wxCommandEvent done(wxEVT_BUTTON, ID_GRAPH);
            done.SetEventObject(m_graph);
            // Posted rather than processed at once, so the host sees it after the current mouse
            // event has been fully handled.
            wxPostEvent(this, done);
        }
    };
    m_graph->Bind(wxEVT_LEFT_UP, dragEnded);
    m_graph->Bind(wxEVT_LEAVE_WINDOW, dragEnded);
}

// ---- Channel and range ----

void CXYwinChart::ChangeChannel(CDisplayChannel* channel)
{
    // A hidden panel binds nothing: its host may change the channel list meanwhile.
    m_channel = IsShown() ? channel : nullptr;
    // These calls come before the early return so that a null channel also detaches the graph from
    // the previous one. The title, bar colour and axis then stay as they were until a channel is
    // set again.
    m_graph->Show(m_channel != nullptr);
    m_graph->SetDisplayChannels(m_channel, nullptr);
    m_graph->SetCursorMode(2, 1, 1, false);
    if (!m_channel)
        return;
    m_title->SetForegroundColour(m_channel->GetColour());
    AppResources::SetChannelTypeColour(m_top_bar, m_channel);
    SetAxisFromChannel();
    m_graph->Redraw();
    Layout();
    Refresh();
}

// Needs a channel: m_channel is used unchecked, so each caller tests it first. The maximum is
// passed before the minimum.
void CXYwinChart::SetAxisFromChannel()
{
    m_axis->SetAxis(m_channel->GetTitle(), m_channel->GetYMax(), m_channel->GetYMin(), CAxisPanel::AXIS_VERTICAL,
                    CkymBaseChart::SharedSettings().m_minor_divisions, false, wxT("%g"), *wxBLACK);
}

void CXYwinChart::SetChannelChoices(const std::map<int, wxString>& titles, int current)
{
    m_channel_choice->Clear();
    for (const auto& [number, title] : titles)
    {
        // The channel number itself is stored in the pointer-sized client data, so there is
        // nothing to free. List position and number differ: with channels 2 and 5 and current 5,
        // position 1 is selected and holds 5. OnChannelChoice casts it back the same way.
        const int at = m_channel_choice->Append(title, reinterpret_cast<void*>(static_cast<wxIntPtr>(number)));
        if (number == current)
            m_channel_choice->SetSelection(at);
    }
    // A negative current shows the first entry, yet the negative number is what GetSelectedChannel
    // returns until the user picks one. A number of zero or more that is not in the map leaves
    // nothing selected.
    if (current < 0 && m_channel_choice->GetCount() > 0)
        m_channel_choice->SetSelection(0);
    m_selected_channel = current;
}

void CXYwinChart::SetXRange(int first, int second)
{
    m_graph->ShowCursorsAt(first, second);
}

// ---- Function values ----

void CXYwinChart::SetFnGridStart(int first)
{
    // Kept even without a channel, so the next call that shows the strip is not needed for the
    // position to be remembered.
    s_fn_first_col = first;
    if (m_channel)
    {
        m_value_strip->Show();
        // Columns are set before UpdateFnValues fills them, and both use the same start column, so
        // each value stands under its own heading.
        m_value_strip->SetColumns(m_doc ? m_doc->GetFnColumns() : std::vector<FnColumnInfo>(), first);
    }
    else
        m_value_strip->Hide();
    m_value_strip->GetGridColLabelWindow()->Refresh();
    UpdateFnValues();
    // Showing or hiding the strip changes what the bar's sizer has to place.
    m_top_bar->Layout();
    Refresh();
}

void CXYwinChart::UpdateFnValues()
{
    if (!m_channel || !m_doc)
        return;
    wxArrayString values;
    m_doc->GetDataModule().UpdateCursorTimes(*m_channel, values);
    m_value_strip->SetValues(values, s_fn_first_col);
}

// ---- Redraws and picture ----

void CXYwinChart::Redraw()
{
    if (!m_channel)
        return;
    m_graph->Redraw();
    UpdateFnValues();
}

void CXYwinChart::RedrawAxis()
{
    if (!m_channel)
        return;
    // The axis goes first because the graph's grid follows its ticks; the other order would draw
    // the grid for the old range.
    SetAxisFromChannel();
    m_graph->Redraw();
    Layout();
}

void CXYwinChart::UpdateChannelColour()
{
    if (!m_channel)
        return;
    m_title->SetForegroundColour(m_channel->GetColour());
    AppResources::SetChannelTypeColour(m_top_bar, m_channel);
    RedrawAxis();
    Refresh();
}

// The panel's parts each paint an offscreen picture; the copy puts them where
// the panel shows them, so it does not depend on reading the screen back.
wxBitmap CXYwinChart::GetChartBitmap()
{
    // Refresh only marks the panel for painting; Update carries it out now, so the parts are
    // painted before their pictures are copied.
    Refresh();
    Update();
    const wxSize size = GetClientSize();
    // A bitmap needs at least one pixel each way, which a panel not yet laid out may lack.
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1), 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // Screen positions are compared because the bar's controls are children of the bar, not of
    // this panel. A control at (120, 80) on screen with the panel at (100, 50) is drawn at (20,
    // 30).
    const auto at = [this](const wxWindow* w) { return w->GetScreenPosition() - GetScreenPosition(); };
    dc.SetBrush(wxBrush(m_top_bar->GetBackgroundColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(wxRect(at(m_top_bar), m_top_bar->GetSize()));
    dc.DrawBitmap(MenuIcon(ui_scale_factor), at(m_menu_button), false);
    dc.SetFont(m_title->GetFont());
    dc.SetTextForeground(m_title->GetForegroundColour());
    dc.DrawText(m_title->GetLabel(), at(m_title));
    dc.SetTextForeground(*wxBLACK);
    dc.DrawText(m_channel_choice->GetValue(), at(m_channel_choice) + wxPoint(4, 2));
    if (m_value_strip->IsShown())
        m_value_strip->DrawInto(dc, at(m_value_strip));
    dc.DrawBitmap(m_axis->Render(), at(m_axis), false);
    if (m_graph->IsShown())
        dc.DrawBitmap(m_graph->GetBitmap(), at(m_graph), false);
    // Releases the bitmap from the DC before it is returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// ---- Menu and commands ----

wxMenu* CXYwinChart::BuildMenu() const
{
    // The caller owns the returned menu and has to delete it.
    if (!m_channel)
        return nullptr;
    auto* menu = new wxMenu;
    menu->Append(ID_ADD_DATA_TO_JOURNAL, _("Add Ch. Data to Journal"));
    menu->Append(ID_ADD_TITLE_TO_JOURNAL, _("Add Title to Journal \tCtrl+T"));
    menu->AppendSeparator();
    AppResources::BuildGraphMenu(*menu, true, m_channel->IsInverted());
    return menu;
}

void CXYwinChart::ShowMenu(wxCommandEvent&)
{
    // PopupMenu returns only after the menu is dismissed, so the menu lives long enough and is
    // then deleted here.
    std::unique_ptr<wxMenu> menu(BuildMenu());
    if (menu)
        PopupMenu(menu.get());
}

void CXYwinChart::OnContextMenu(wxContextMenuEvent&)
{
    wxCommandEvent event;
    ShowMenu(event);
}

void CXYwinChart::OnChartDrag(wxCommandEvent&)
{
    RedrawAxis();
}

void CXYwinChart::OnChannelChoice(wxCommandEvent& event)
{
    const int selection = m_channel_choice->GetSelection();
    // With nothing selected the index is -1 and the earlier channel number stays.
    if (selection >= 0)
        m_selected_channel = static_cast<int>(
            reinterpret_cast<wxIntPtr>(m_channel_choice->GetClientData(static_cast<unsigned>(selection))));
    // The host reads the new number when the event reaches it.
    event.Skip();
}

void CXYwinChart::OnCopyGraph(wxCommandEvent&)
{
    if (!wxTheClipboard->Open())
        return;
    // The clipboard takes ownership of the data object, so it is not deleted here.
    wxTheClipboard->SetData(new wxBitmapDataObject(GetChartBitmap()));
    wxTheClipboard->Close();
}

void CXYwinChart::OnAddChannelDataToJournal(wxCommandEvent& event)
{
    // The frame's command of the same id adds the journal channel's data.
    event.Skip();
}

// The common path of the range commands: the change acts on the channel, and RedrawAxis then shows
// whatever range the channel ended up with.
void CXYwinChart::Rescale(const std::function<void(CDisplayChannel&)>& change)
{
    if (!m_channel)
        return;
    change(*m_channel);
    RedrawAxis();
}

void CXYwinChart::OnZoomIn(wxCommandEvent&)
{
    Rescale([](CDisplayChannel& channel) { channel.ZoomIn(); });
}

// Serves both the menu command and the axis panel's own autoscale event.
void CXYwinChart::OnAutoScale(wxCommandEvent&)
{
    Rescale([](CDisplayChannel& channel) { channel.AutoScale(false); });
}

void CXYwinChart::OnZoomOut(wxCommandEvent&)
{
    Rescale([](CDisplayChannel& channel) { channel.ZoomOut(); });
}

void CXYwinChart::OnSetScale(wxCommandEvent&)
{
    // Redraws only when the dialog reports true, so otherwise the axis is left alone.
    if (m_channel && AppResources::ShowChannelSetScaleDialog(this, m_channel))
        RedrawAxis();
}

void CXYwinChart::OnPreferredScale(wxCommandEvent&)
{
    Rescale([](CDisplayChannel& channel) { channel.SetPreferedScale(); });
}

void CXYwinChart::OnColour(wxCommandEvent&)
{
    if (!m_channel)
        return;
    // The new colour must be in the channel before UpdateChannelColour, which reads it from there
    // for the title.
    m_channel->SetColour(AppResources::ChooseColour(this, m_channel->GetColour()));
    m_graph->SetDisplayChannels(m_channel, nullptr);
    UpdateChannelColour();
}

void CXYwinChart::OnAxisScaleChanged(wxCommandEvent&)
{
    // Here the axis is the source: its limits go into the channel, maximum first, before
    // RedrawAxis sets the axis from the channel again. Without this step the redraw would bring
    // back the old range.
    Rescale([this](CDisplayChannel& channel) { channel.SetScale(m_axis->GetMaximum(), m_axis->GetMinimum()); });
}
