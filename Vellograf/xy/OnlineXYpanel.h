#pragma once
// The docked "XY" pane: one channel against another (Y over X, point by point)
// for what the recording window displays, with an axis beside and below the
// graph, the two channel lists ("Graph of" Y "vs." X), the "Show Vector" switch
// and a one-row sheet whose column labels switch each block's part of the loop
// on and off.
//
// The pane keeps no samples: the chart reads the display buffers (and, while
// recording, the online rings) of the two display channels on the GUI thread, as
// the recording window's charts do. The channel pair belongs to the current view.
#include <wx/panel.h>

#include <cstdint>

#include <vector>

class CDisplayChannel;
class CkymOnlineXYChart;
class CMainWinChView;
class CAxisPanel;
class CVgfDocument;
class wxCheckBox;
class wxComboBox;
class wxGrid;
class wxGridEvent;
class wxScrollBar;
class wxBoxSizer;

class COnlineXYpanel : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(COnlineXYpanel);

public:
    enum
    {
        ID_INNER_PANEL = 17254,
        ID_Y_AXIS = 17256,
        ID_CHART = 17257,
        ID_X_AXIS = 17258,
        ID_Y_LIST = 14488,
        ID_X_LIST = 14489,
        ID_SHOW_VECTOR = 14490,
        ID_SEGMENT_SCROLL = 14491,
        ID_SEGMENT_SHEET = 14492
    };
    // Label colour of a block whose part of the loop is shown.
    static const wxColour SHOWN_SEGMENT_COLOUR;

    COnlineXYpanel();
    COnlineXYpanel(wxWindow* parent, wxWindowID id, CVgfDocument* doc, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0);
    bool Create(wxWindow* parent, wxWindowID id, CVgfDocument* doc, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0);
    ~COnlineXYpanel() override;

    void CreateControls();
    void UpdateChannelChoices();
    void OnViewChanged();
    void UpdateGraph();
    void UpdateAxes();
    void UpdateSegmentSheet();
    void ToggleSegment(int column);

    // ---- State for the frame and tests ----
    int GetXChannel() const { return m_x_channel; }
    int GetYChannel() const { return m_y_channel; }
    CDisplayChannel* GetXDisplayChannel() const { return m_x_display; }
    CDisplayChannel* GetYDisplayChannel() const { return m_y_display; }
    CkymOnlineXYChart* GetChart() const { return m_chart; }
    CAxisPanel* GetXAxis() const { return m_x_axis; }
    CAxisPanel* GetYAxis() const { return m_y_axis; }
    wxComboBox* GetXList() const { return m_x_list; }
    wxComboBox* GetYList() const { return m_y_list; }
    wxCheckBox* GetVectorBox() const { return m_vector_box; }
    wxGrid* GetSegmentSheet() const { return m_segment_sheet; }
    wxScrollBar* GetSegmentScroll() const { return m_segment_scroll; }
    // Whether the segment column's label has the shown colour.
    bool IsSegmentLabelHighlighted(int column) const;
    // How often the graph was redrawn by UpdateGraph or a toggle.
    int GetGraphUpdateCount() const { return m_graph_updates; }

    // Handlers (public so that tests can drive them as the toolkit does).
    void OnXChannelSelected(wxCommandEvent& event);
    void OnYChannelSelected(wxCommandEvent& event);
    void OnShowVector(wxCommandEvent& event);
    void OnSheetClick(wxGridEvent& event);
    // The scroll bar beside the sheet: its position is the column at the sheet's
    // left edge.
    void OnSegmentScroll(wxScrollEvent& event);

private:
    // The document's current view, or none while the document has no views.
    CMainWinChView* CurrentView() const;
    bool BothChannelsFound() const { return m_x_display && m_y_display; }
    // The display channels of the pair's numbers, or none.
    void FindDisplayChannels();
    void RedrawChart();
    // The scroll bar over the sheet's columns: one step a column, the thumb as
    // many as the sheet shows whole.
    void UpdateSegmentScroll();
    // Selects the entry whose stored channel number equals channel; false when
    // no entry holds it (the selection is left as it was).
    static bool SelectChannel(wxComboBox* list, int channel);
    static int ChannelOfSelection(const wxComboBox* list);
    // A choice in one of the lists: the member and the view's half of the pair
    // take the chosen channel.
    void TakeChosenChannel(const wxComboBox* list, int& member, int32_t CMainWinChView::*pairField);

    CVgfDocument* m_doc = nullptr;
    int m_x_channel = -1;
    int m_y_channel = -1;
    CDisplayChannel* m_x_display = nullptr;
    CDisplayChannel* m_y_display = nullptr;

    wxPanel* m_inner = nullptr;
    CAxisPanel* m_x_axis = nullptr;
    CAxisPanel* m_y_axis = nullptr;
    CkymOnlineXYChart* m_chart = nullptr;
    wxComboBox* m_y_list = nullptr;
    wxComboBox* m_x_list = nullptr;
    wxCheckBox* m_vector_box = nullptr;
    wxScrollBar* m_segment_scroll = nullptr;
    wxGrid* m_segment_sheet = nullptr;
    wxBoxSizer* m_segment_row = nullptr;
    int m_graph_updates = 0;

    wxDECLARE_EVENT_TABLE();
};
