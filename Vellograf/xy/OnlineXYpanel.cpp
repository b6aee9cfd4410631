/*
 * Plots one channel of a document against another, with an axis for each, two channel lists and a
 * sheet whose labels switch segments on and off. The document's current view holds the chosen pair
 * of channel numbers; OnViewChanged copies it into the panel, looks up the display channels and
 * hands them to the chart. UpdateGraph repeats the lookup, brings the axes up to date and then
 * redraws, in that order because the chart's grid follows the axis ticks. A click on the sheet
 * flips a segment in the chart and the colour of its label together.
 */
#include "xy/OnlineXYpanel.h"

#include "channels/DisplayChannel.h"
#include "channels/DisplaySettings.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/KymOnlineXYChart.h"
#include "document/VgfDocument.h"
#include "shared/UiScale.h"
#include "shared/DialogScale.h"
#include "shared/MainWinChView.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/grid.h>
#include <wx/scrolbar.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <algorithm>
#include <map>

namespace
{

// A column label on a coloured ground, drawn as the default label otherwise.
class CColouredColumnHeader : public wxGridColumnHeaderRendererDefault
{
public:
    explicit CColouredColumnHeader(const wxColour& colour) : m_colour(colour) {}
    void DrawBorder(const wxGrid& grid, wxDC& dc, wxRect& rect) const override
    {
        // The ground is filled before the default border is drawn; the other way round it would
        // cover the border lines.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(m_colour));
        dc.DrawRectangle(rect);
        wxGridColumnHeaderRendererDefault::DrawBorder(grid, dc, rect);
    }

private:
    wxColour m_colour;
};

// Gives the labels of the shown segments their colour; the sheet's table owns it.
class CSegmentLabelColours : public wxGridCellAttrProvider
{
public:
    CSegmentLabelColours() : m_shown(COnlineXYpanel::SHOWN_SEGMENT_COLOUR) {}
    const wxGridColumnHeaderRenderer& GetColumnHeaderRenderer(int col) override
    {
        if (IsHighlighted(col))
            return m_shown;
        return wxGridCellAttrProvider::GetColumnHeaderRenderer(col);
    }
    // A column past the end of the vector counts as not highlighted, so the vector may be shorter
    // than the sheet.
    bool IsHighlighted(int col) const
    {
        return col >= 0 && static_cast<size_t>(col) < m_highlighted.size() && m_highlighted[static_cast<size_t>(col)];
    }
    void SetHighlighted(int col, bool on)
    {
        if (col < 0)
            return;
        // Grows on demand, with the columns in between off: setting column 3 in an empty vector
        // makes four entries, of which 0 to 2 are 0.
        if (static_cast<size_t>(col) >= m_highlighted.size())
            m_highlighted.resize(static_cast<size_t>(col) + 1, 0);
        m_highlighted[static_cast<size_t>(col)] = on ? 1 : 0;
    }
    void Resize(size_t count) { m_highlighted.resize(count, 0); }

private:
    CColouredColumnHeader m_shown;
    std::vector<char> m_highlighted;
};

// Null when there is no sheet, no table or a provider of another type, so callers test the result
// before they use it.
CSegmentLabelColours* LabelColours(wxGrid* sheet)
{
    wxGridTableBase* table = sheet ? sheet->GetTable() : nullptr;
    return table ? dynamic_cast<CSegmentLabelColours*>(table->GetAttrProvider()) : nullptr;
}
}   // namespace

const wxColour COnlineXYpanel::SHOWN_SEGMENT_COLOUR(100, 255, 100);

wxIMPLEMENT_DYNAMIC_CLASS(COnlineXYpanel, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(COnlineXYpanel, wxPanel)
    EVT_COMBOBOX(COnlineXYpanel::ID_X_LIST, COnlineXYpanel::OnXChannelSelected)
    EVT_COMBOBOX(COnlineXYpanel::ID_Y_LIST, COnlineXYpanel::OnYChannelSelected)
    EVT_CHECKBOX(COnlineXYpanel::ID_SHOW_VECTOR, COnlineXYpanel::OnShowVector)
    EVT_GRID_CMD_LABEL_LEFT_CLICK(COnlineXYpanel::ID_SEGMENT_SHEET, COnlineXYpanel::OnSheetClick)
    EVT_GRID_CMD_CELL_LEFT_CLICK(COnlineXYpanel::ID_SEGMENT_SHEET, COnlineXYpanel::OnSheetClick)
wxEND_EVENT_TABLE()
// clang-format on

COnlineXYpanel::COnlineXYpanel() = default;

COnlineXYpanel::COnlineXYpanel(wxWindow* parent, wxWindowID id, CVgfDocument* doc, const wxPoint& pos,
                               const wxSize& size, long style)
{
    Create(parent, id, doc, pos, size, style);
}

// Second half of two-step creation: an object made by the default constructor has no window or
// controls until this runs. When the base window can't be created it returns false before a
// control is made.
bool COnlineXYpanel::Create(wxWindow* parent, wxWindowID id, CVgfDocument* doc, const wxPoint& pos,
                            const wxSize& size, long style)
{
    if (!wxPanel::Create(parent, id, pos, size, style, wxT("panel")))
        return false;
    // Set before CreateControls, whose last step already reads the document through OnViewChanged.
    m_doc = doc;
    CreateControls();
    if (GetSizer())
    {
        GetSizer()->Fit(this);
        // The fitted size becomes the minimum, so a parent's sizer won't squeeze the controls
        // below it.
        SetMinSize(GetSize());
    }
    Centre(wxBOTH);
    return true;
}

COnlineXYpanel::~COnlineXYpanel() = default;

// The controls are children of m_inner, and the nested sizers belong to the sizer they are added
// to, so the panel deletes none of them itself.
void COnlineXYpanel::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    SetSizer(top);
    m_inner = new wxPanel(this, ID_INNER_PANEL, wxDefaultPosition, wxDefaultSize, wxSUNKEN_BORDER | wxTAB_TRAVERSAL,
                          wxT("panel"));
    top->Add(m_inner, 1, wxEXPAND);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    m_inner->SetSizer(rows);

    auto* graphRow = new wxBoxSizer(wxHORIZONTAL);
    m_y_axis = new CAxisPanel(m_inner, ID_Y_AXIS, wxDefaultPosition, wxSize(ScaledPixels(55), -1));
    graphRow->Add(m_y_axis, 0, wxEXPAND);
    m_chart = new CkymOnlineXYChart(m_inner, ID_CHART, wxDefaultPosition, wxSize(ScaledPixels(150), ScaledPixels(150)));
    // Stays hidden until OnViewChanged finds a view and shows it.
    m_chart->Hide();
    graphRow->Add(m_chart, 1, wxEXPAND);
    rows->Add(graphRow, 1, wxEXPAND);

    auto* axisRow = new wxBoxSizer(wxHORIZONTAL);
    m_x_axis = new CAxisPanel(m_inner, ID_X_AXIS);
    // Room for the numbers and, under them, the channel's title.
    const int axisHeight = std::max(ScaledPixels(35), 2 * m_x_axis->GetCharHeight() + 8);
    m_x_axis->SetMinSize(wxSize(-1, axisHeight));
    // An empty text as wide as the vertical axis, which makes the horizontal axis start under the
    // chart's left edge.
    axisRow->Add(new wxStaticText(m_inner, wxID_STATIC, wxEmptyString, wxDefaultPosition,
                                  wxSize(ScaledPixels(55), axisHeight)),
                 0);
    axisRow->Add(m_x_axis, 1, wxEXPAND);
    rows->Add(axisRow, 0, wxEXPAND);

    auto* controls = new wxBoxSizer(wxHORIZONTAL);
    controls->Add(new wxStaticText(m_inner, wxID_STATIC, _("Graph of") + wxT(" ")), 0, wxALIGN_CENTER_VERTICAL);
    m_y_list = new wxComboBox(m_inner, ID_Y_LIST, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                              wxCB_READONLY | wxCB_DROPDOWN);
    controls->Add(m_y_list, 0, wxALIGN_CENTER_VERTICAL);
    controls->Add(new wxStaticText(m_inner, wxID_STATIC, wxT(" ") + _("vs.") + wxT(" ")), 0, wxALIGN_CENTER_VERTICAL);
    m_x_list = new wxComboBox(m_inner, ID_X_LIST, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                              wxCB_READONLY | wxCB_DROPDOWN);
    controls->Add(m_x_list, 0, wxALIGN_CENTER_VERTICAL);
    m_vector_box = new wxCheckBox(m_inner, ID_SHOW_VECTOR, _("Show Vector"));
    m_vector_box->SetValue(false);
    controls->Add(m_vector_box, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rows->Add(controls, 0, wxALIGN_CENTER_HORIZONTAL);

    m_segment_row = new wxBoxSizer(wxHORIZONTAL);
    m_segment_scroll = new wxScrollBar(m_inner, ID_SEGMENT_SCROLL, wxDefaultPosition, wxSize(ScaledPixels(40), ScaledPixels(16)),
                                       wxSB_HORIZONTAL);
    // Placeholder values; UpdateSegmentScroll sets real ones once the sheet has more than one
    // column.
    m_segment_scroll->SetScrollbar(0, 1, 100, 1);
    // Never below what the toolkit needs to draw a scroll bar at all.
    const wxSize needed = m_segment_scroll->GetBestSize();
    m_segment_scroll->SetMinSize(wxSize(std::max(ScaledPixels(40), needed.x), std::max(ScaledPixels(16), needed.y)));
    m_segment_row->Add(m_segment_scroll, 0, wxALIGN_CENTER_VERTICAL);
    m_segment_sheet = new wxGrid(m_inner, ID_SEGMENT_SHEET, wxDefaultPosition, wxSize(-1, ScaledPixels(16)));
    // No rows: the column labels are all the sheet shows.
    m_segment_sheet->CreateGrid(0, 1);
    // Must follow CreateGrid, which makes the table that takes the provider.
    m_segment_sheet->GetTable()->SetAttrProvider(new CSegmentLabelColours);
    m_segment_sheet->EnableEditing(false);
    m_segment_sheet->SetColLabelSize(ScaledPixels(16));
    m_segment_sheet->SetDefaultRowSize(ScaledPixels(16));
    m_segment_sheet->SetRowLabelSize(1);
    m_segment_sheet->SetColMinimalAcceptableWidth(0);
    m_segment_sheet->SetColLabelValue(0, wxEmptyString);
    // The scroll bar beside the sheet scrolls it, a pixel per unit so that a column
    // can start at the left edge; the sheet's own bars would cover its one row.
    m_segment_sheet->ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER);
    m_segment_sheet->SetScrollLineX(1);
    for (const auto& type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        m_segment_scroll->Bind(type, &COnlineXYpanel::OnSegmentScroll, this);
    m_segment_sheet->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipping lets the grid handle its own resize; the bar is updated afterwards, through
        // CallAfter, when the label window has its new width.
        event.Skip();
        CallAfter(&COnlineXYpanel::UpdateSegmentScroll);
    });
    m_segment_row->Add(m_segment_sheet, 1, wxEXPAND);
    rows->Add(m_segment_row, 0, wxEXPAND);

    // The chart's grid follows the ticks of both axes.
    m_chart->m_x_axis = m_x_axis;
    m_chart->m_y_axis = m_y_axis;
    // Comes last because it uses the lists, the chart and the sheet made above.
    OnViewChanged();
}

// The list of views is tested first because GetCurrentView returns a reference and can't report
// that there is none. Callers take null as nothing to show.
CMainWinChView* COnlineXYpanel::CurrentView() const
{
    if (!m_doc || m_doc->GetViews().empty())
        return nullptr;
    return &m_doc->GetCurrentView();
}

// Compares the channel numbers kept as client data, not the titles. SetSelection sends no event,
// so the selection handlers don't run from here. When the number is not listed, the old selection
// stays and the result is false.
bool COnlineXYpanel::SelectChannel(wxComboBox* list, int channel)
{
    for (unsigned i = 0; i < list->GetCount(); ++i)
    {
        if (static_cast<int>(reinterpret_cast<wxIntPtr>(list->GetClientData(i))) == channel)
        {
            list->SetSelection(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

// Gives -1 when nothing is selected, which FindDisplayChannels treats as no channel.
int COnlineXYpanel::ChannelOfSelection(const wxComboBox* list)
{
    const int selection = list->GetSelection();
    if (selection < 0 || static_cast<unsigned>(selection) >= list->GetCount())
        return -1;
    return static_cast<int>(reinterpret_cast<wxIntPtr>(list->GetClientData(static_cast<unsigned>(selection))));
}

void COnlineXYpanel::UpdateChannelChoices()
{
    m_y_list->Clear();
    m_x_list->Clear();
    std::map<int, wxString> titles;
    if (m_doc)
        m_doc->GetChannelTitleMap(titles);
    for (const auto& [number, title] : titles)
    {
        // The number itself is stored in the pointer, not an address: channel 3 is kept as the
        // value 3 and read back by ChannelOfSelection. Nothing is allocated, so Clear has nothing
        // to free.
        void* data = reinterpret_cast<void*>(static_cast<wxIntPtr>(number));
        const int y = m_y_list->Append(title, data);
        if (number == m_y_channel)
            m_y_list->SetSelection(y);
        const int x = m_x_list->Append(title, data);
        if (number == m_x_channel)
            m_x_list->SetSelection(x);
    }
    OnViewChanged();
    Layout();
    Refresh();
    // OnViewChanged neither sets the axes nor calls RedrawChart, so both are done here, with the
    // axes first.
    if (CurrentView() && BothChannelsFound())
    {
        UpdateAxes();
        RedrawChart();
    }
}

// Makes the panel follow the current view. The steps depend on each other: the numbers are read
// first, the display channels are found from them, and the chart and the segment sheet need those
// channels. Without a view it returns at once and leaves the controls as they were.
void COnlineXYpanel::OnViewChanged()
{
    CMainWinChView* view = CurrentView();
    if (!view)
        return;
    m_inner->Show();
    m_chart->Show();
    m_x_channel = view->m_xy_channel_x;
    m_y_channel = view->m_xy_channel_y;
    SelectChannel(m_x_list, m_x_channel);
    SelectChannel(m_y_list, m_y_channel);
    FindDisplayChannels();
    m_chart->SetDisplayChannels(m_y_display, m_x_display);
    UpdateSegmentSheet();
    // Laid out only when seen: at construction the pane has no size of its own yet.
    if (IsShownOnScreen())
        m_inner->Layout();
}

void COnlineXYpanel::FindDisplayChannels()
{
    // A negative number would find the first channel: an unchosen pair shows nothing.
    m_x_display = m_doc && m_x_channel >= 0 ? m_doc->FindDsplChannelByMappedIndex(m_x_channel) : nullptr;
    m_y_display = m_doc && m_y_channel >= 0 ? m_doc->FindDsplChannelByMappedIndex(m_y_channel) : nullptr;
}

void COnlineXYpanel::UpdateGraph()
{
    if (!CurrentView())
        return;
    // The data module rebuilds its display channels when the settings change;
    // the pair is looked up again so that the chart never draws from the old ones.
    CDisplayChannel* x = m_x_display;
    CDisplayChannel* y = m_y_display;
    FindDisplayChannels();
    // The old pointers are only compared, never followed, since the channels they point to may be
    // gone by now.
    if (x != m_x_display || y != m_y_display)
        m_chart->SetDisplayChannels(m_y_display, m_x_display);
    // With a channel missing, the chart has already been given the new pair, but nothing is
    // redrawn.
    if (!BothChannelsFound())
        return;
    UpdateAxes();
    RedrawChart();
}

// This class asks for a redraw only through here, so the counter matches its calls to Redraw.
void COnlineXYpanel::RedrawChart()
{
    ++m_graph_updates;
    m_chart->Redraw();
}

void COnlineXYpanel::UpdateAxes()
{
    // The lambda below uses its channel without a null test and relies on this one.
    if (!BothChannelsFound())
        return;
    // At least one division, even when the shared setting is 0 or negative.
    const int divisions = std::max(1, CkymBaseChart::SharedSettings().m_minor_divisions);
    const auto set = [divisions](CAxisPanel* axis, const CDisplayChannel* channel, int mode) {
        const wxString title = wxString::Format("%s (%s)", channel->GetTitle(), channel->GetUnitsText());
        // The limits are compared exactly below, which works because they are handed over
        // unrounded. The preferred limits are compared too, so an axis that was given another
        // range gets the channel's back.
        const double top = channel->GetYMax();
        const double bottom = channel->GetYMin();
        // Each redraw of a live recording comes here: the axis is laid out again
        // only when something it shows has changed.
        if (axis->GetStep() > 0.0 && axis->GetTitle() == title && axis->GetMaximum() == top &&
            axis->GetMinimum() == bottom && axis->GetPreferredMaximum() == top &&
            axis->GetPreferredMinimum() == bottom && axis->GetMinorDivisions() == divisions)
            return;
        axis->SetAxis(title, top, bottom, mode, divisions, false, wxT("%g"), *wxBLACK);
    };
    set(m_y_axis, m_y_display, CAxisPanel::AXIS_VERTICAL);
    set(m_x_axis, m_x_display, CAxisPanel::AXIS_HORIZONTAL);
}

void COnlineXYpanel::UpdateSegmentSheet()
{
    if (!BothChannelsFound())
        return;
    const std::vector<int32_t> ends = DisplayState().GetSweepEnds();
    // The ends separate the segments, so there is one segment more than ends: two ends give three
    // columns.
    const size_t count = ends.size() + 1;
    m_segment_row->Show(true);
    if (count == 1)
        return;
    const wxArrayString& titles = m_doc->GetDataModule().GetBlockTitles();
    // Holds back repainting until the method returns, so the sheet isn't drawn with half its
    // columns changed.
    wxGridUpdateLocker lock(m_segment_sheet);
    // Columns are added or removed only at the end. With 5 present and 3 needed, DeleteCols(3, 2)
    // removes columns 3 and 4.
    const int have = m_segment_sheet->GetNumberCols();
    if (have < static_cast<int>(count))
        m_segment_sheet->AppendCols(static_cast<int>(count) - have);
    else if (have > static_cast<int>(count))
        m_segment_sheet->DeleteCols(static_cast<int>(count), have - static_cast<int>(count));
    m_segment_sheet->SetColLabelSize(ScaledPixels(16));
    m_segment_sheet->SetDefaultRowSize(ScaledPixels(16));
    m_segment_sheet->SetRowLabelSize(1);
    m_segment_sheet->SetColMinimalAcceptableWidth(0);
    CSegmentLabelColours* colours = LabelColours(m_segment_sheet);
    // Drops every highlight; the loop further down colours only the columns that have a title.
    if (colours)
        colours->Resize(0);
    // Blanks the labels first, or columns beyond the last title would show old titles or the
    // grid's default letters.
    for (size_t i = 0; i < count; ++i)
        m_segment_sheet->SetColLabelValue(static_cast<int>(i), wxEmptyString);
    // Resizing keeps the flags already there and adds new segments as visible. The loop then turns
    // each titled segment on, so one that the user had hidden is shown again after the sheet is
    // refilled.
    m_chart->m_segment_visible.resize(count, 1);
    for (size_t i = 0; i < count && i < titles.size(); ++i)
    {
        m_segment_sheet->SetColLabelValue(static_cast<int>(i), titles[i]);
        if (colours)
            colours->SetHighlighted(static_cast<int>(i), true);
        m_chart->m_segment_visible[i] = 1;
    }
    m_segment_sheet->ForceRefresh();
    // The bar's range is the number of columns, which may have changed above.
    UpdateSegmentScroll();
}

namespace
{
// Where column c of the sheet starts, in its unscrolled pixels (its columns keep
// their order).
int ColumnLeft(const wxGrid& sheet, int c)
{
    // With widths 80, 60 and 70, column 2 starts at 140.
    int left = 0;
    for (int k = 0; k < c; ++k)
        left += sheet.GetColSize(k);
    return left;
}

// The sheet's columns seen whole from the first that starts at or after its left
// edge; `left` is that edge in the sheet's unscrolled pixels.
void WholeColumnsSeen(const wxGrid& sheet, int left, int& first, int& whole)
{
    // Take widths 80, 60 and 70 and a window 140 wide. With the left edge at 50, column 0 is cut
    // off, so first is 1; column 1 ends at 140, within 190, but column 2 ends at 210, so whole is
    // 1. With the edge at 80, the limit is 220 and whole is 2.
    const int columns = sheet.GetNumberCols();
    const int width = sheet.GetGridColLabelWindow()->GetClientSize().x;
    first = 0;
    int x = 0;
    // Leaves x at the start of column first, from which the next loop goes on adding.
    while (first < columns && x < left)
        x += sheet.GetColSize(first++);
    whole = 0;
    for (int c = first; c < columns && x + sheet.GetColSize(c) <= left + width; ++c)
    {
        x += sheet.GetColSize(c);
        ++whole;
    }
}
}   // namespace

// Sets the bar from what the sheet shows. The bar counts in columns while the sheet scrolls in
// pixels, so the two are converted here and in OnSegmentScroll.
void COnlineXYpanel::UpdateSegmentScroll()
{
    const int columns = m_segment_sheet->GetNumberCols();
    // Before the first display of several parts the bar stays as it was made.
    if (columns <= 1)
        return;
    int first = 0;
    int whole = 0;
    WholeColumnsSeen(*m_segment_sheet, m_segment_sheet->CalcUnscrolledPosition(wxPoint(0, 0)).x, first, whole);
    // A column wider than the window gives 0 whole columns, but the thumb and the page need at
    // least 1.
    whole = std::max(1, whole);
    // Keeps the thumb inside the range: with 5 columns and 2 seen whole, the position is at most
    // 3.
    m_segment_scroll->SetScrollbar(std::min(first, columns - whole), whole, columns, whole);
}

// Moves the sheet so that a column starts at its left edge. It works from the bar's absolute
// position, so several events for one movement do no harm.
void COnlineXYpanel::OnSegmentScroll(wxScrollEvent& event)
{
    const int columns = m_segment_sheet->GetNumberCols();
    if (columns <= 0)
        return;
    // Not past the column from which the rest fits whole.
    const int width = m_segment_sheet->GetGridColLabelWindow()->GetClientSize().x;
    // Walks back from the last column while the columns still fit together. Widths 80, 60 and 70
    // in a window of 140: 70 + 60 = 130 fits, a further 80 doesn't, so last is 1 and a position of
    // 2 is taken back to 1.
    int last = columns - 1;
    for (int rest = m_segment_sheet->GetColSize(last);
         last > 0 && rest + m_segment_sheet->GetColSize(last - 1) <= width; --last)
        rest += m_segment_sheet->GetColSize(last - 1);
    const int column = std::clamp(event.GetPosition(), 0, last);
    // The column's pixel offset serves directly as the scroll position because a scroll unit is
    // one pixel; -1 leaves the vertical position alone.
    m_segment_sheet->Scroll(ColumnLeft(*m_segment_sheet, column), -1);
    // Puts the thumb where the sheet really ended up, which may differ from the position asked
    // for.
    UpdateSegmentScroll();
}

void COnlineXYpanel::ToggleSegment(int column)
{
    if (column < 0 || column >= m_segment_sheet->GetNumberCols())
        return;
    // The chart's flag decides the new state, and the label colour is set from it rather than
    // flipped by itself.
    const bool shown = m_chart->IsSegmentVisible(column);
    m_chart->SetSegmentVisible(column, !shown);
    if (CSegmentLabelColours* colours = LabelColours(m_segment_sheet))
        colours->SetHighlighted(column, !shown);
    // Only the label window needs repainting, as the colour is drawn nowhere else in the sheet.
    m_segment_sheet->GetGridColLabelWindow()->Refresh();
    if (CurrentView() && BothChannelsFound())
    {
        UpdateAxes();
        RedrawChart();
    }
}

bool COnlineXYpanel::IsSegmentLabelHighlighted(int column) const
{
    const CSegmentLabelColours* colours = LabelColours(m_segment_sheet);
    return colours && colours->IsHighlighted(column);
}

// Shared by both lists; the member pointer says which half of the view's pair to write.
void COnlineXYpanel::TakeChosenChannel(const wxComboBox* list, int& member, int32_t CMainWinChView::*pairField)
{
    member = ChannelOfSelection(list);
    // The view must be written before OnViewChanged, which reads the pair back from it and would
    // otherwise replace the new choice with the old one.
    if (CMainWinChView* view = CurrentView())
        view->*pairField = member;
    OnViewChanged();
    UpdateAxes();
}

void COnlineXYpanel::OnXChannelSelected(wxCommandEvent&)
{
    TakeChosenChannel(m_x_list, m_x_channel, &CMainWinChView::m_xy_channel_x);
}

void COnlineXYpanel::OnYChannelSelected(wxCommandEvent&)
{
    TakeChosenChannel(m_y_list, m_y_channel, &CMainWinChView::m_xy_channel_y);
}

void COnlineXYpanel::OnShowVector(wxCommandEvent&)
{
    m_chart->ShowAngles(m_vector_box->GetValue());
}

// Serves clicks on labels and on cells. A click that belongs to no column gives -1, which
// ToggleSegment ignores. The event isn't skipped, so the grid doesn't go on to select the column.
void COnlineXYpanel::OnSheetClick(wxGridEvent& event)
{
    ToggleSegment(event.GetCol());
}
