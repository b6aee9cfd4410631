#pragma once
// One display channel as a channel graph with a Y axis beside it and a top bar
// above it: the menu button, the channel's title in its colour, the channel
// choice and a one-row strip with the channel's function values between the
// graph's two cursors. A host (the spectrum window) picks the channel, sets the
// cursor range, redraws and takes the panel's picture.
//
// GUI thread only. The display channel belongs to the data module; the panel
// holds it only while it is shown.
#include "shared/FnValueStrip.h"

#include <wx/bitmap.h>
#include <wx/panel.h>

#include <functional>
#include <map>

class CAxisPanel;
class CDisplayChannel;
class CkymChGraph;
class CVgfDocument;
class kymBitmapButton;
class wxBoxSizer;
class wxComboBox;
class wxStaticText;

class CXYwinChart : public wxPanel
{
    wxDECLARE_DYNAMIC_CLASS(CXYwinChart);

public:
    enum
    {
        ID_TOP_BAR = 17266,
        ID_MENU_BUTTON = 13958,
        ID_TITLE = 17267,
        ID_CHANNEL_CHOICE = 17268,
        ID_VALUE_STRIP = 13824,
        ID_AXIS = 17269,
        ID_GRAPH = 13971,
        ID_ADD_DATA_TO_JOURNAL = 11108,
        ID_ADD_TITLE_TO_JOURNAL = 11110
    };

    CXYwinChart();
    CXYwinChart(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL, const wxString& title = wxEmptyString);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL);

    // The document whose function columns the strip shows (none: no columns).
    void SetDocument(CVgfDocument* doc) { m_doc = doc; }

    void ChangeChannel(CDisplayChannel* channel);
    void SetChannelChoices(const std::map<int, wxString>& titles, int current);
    void SetXRange(int first, int second);
    void SetFnGridStart(int first);
    void UpdateFnValues();
    void Redraw();
    void RedrawAxis();
    void UpdateChannelColour();
    wxBitmap GetChartBitmap();

    // ---- State for the host and tests ----
    int GetSelectedChannel() const { return m_selected_channel; }
    CDisplayChannel* GetChannel() const { return m_channel; }
    static int GetFnGridStart() { return s_fn_first_col; }
    // Back to the first column; for tests.
    static void ResetFnGridStart() { s_fn_first_col = 0; }
    int GetStripHeight() const { return m_strip_height; }
    wxPanel* GetTopBar() const { return m_top_bar; }
    kymBitmapButton* GetMenuButton() const { return m_menu_button; }
    wxStaticText* GetTitleLabel() const { return m_title; }
    wxComboBox* GetChannelChoice() const { return m_channel_choice; }
    CFnValueStrip* GetValueStrip() const { return m_value_strip; }
    CAxisPanel* GetAxis() const { return m_axis; }
    CkymChGraph* GetGraph() const { return m_graph; }
    // The 16 by 16 drop-down icon, resampled to 16 x scale when the scale is above 1.2.
    static wxBitmap MenuIcon(double scale);

    // Handlers (public so that tests can drive them as the toolkit does).
    void ShowMenu(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnChartDrag(wxCommandEvent& event);
    void OnChannelChoice(wxCommandEvent& event);
    void OnCopyGraph(wxCommandEvent& event);
    void OnAddChannelDataToJournal(wxCommandEvent& event);
    void OnZoomIn(wxCommandEvent& event);
    void OnAutoScale(wxCommandEvent& event);
    void OnZoomOut(wxCommandEvent& event);
    void OnSetScale(wxCommandEvent& event);
    void OnPreferredScale(wxCommandEvent& event);
    void OnColour(wxCommandEvent& event);
    void OnAxisScaleChanged(wxCommandEvent& event);

    // The popup menu as ShowMenu builds it (none without a channel); tests read it.
    wxMenu* BuildMenu() const;

private:
    void CreateControls();
    // With a channel: changes its displayed range, then the axis and graph follow.
    void Rescale(const std::function<void(CDisplayChannel&)>& change);
    // The axis from the channel's title and displayed range.
    void SetAxisFromChannel();

    CVgfDocument* m_doc = nullptr;
    wxPanel* m_top_bar = nullptr;
    kymBitmapButton* m_menu_button = nullptr;
    wxStaticText* m_title = nullptr;
    wxComboBox* m_channel_choice = nullptr;
    CFnValueStrip* m_value_strip = nullptr;
    CAxisPanel* m_axis = nullptr;
    CkymChGraph* m_graph = nullptr;
    int m_selected_channel = 0;
    CDisplayChannel* m_channel = nullptr;
    int m_strip_height = 16;

    static int s_fn_first_col;

    wxDECLARE_EVENT_TABLE();
};
