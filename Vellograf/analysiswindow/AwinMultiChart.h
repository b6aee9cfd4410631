#pragma once
// The analysis window's other way of showing a view: every channel of the view
// drawn over the others in one chart, with their axes side by side at its left.
// Its menu offers the journal commands (handled by the frame) and the channel
// commands of the view's last channel, the one that carries the cursor ticks.
// GUI thread only.
#include <wx/bitmap.h>
#include <wx/panel.h>

#include <functional>
#include <memory>

class CDisplayChannel;
class CKymMultiChart;
class CMainWinChView;
class CMultiYAxisPanel;
class CVgfDocument;
class wxContextMenuEvent;
class wxMenu;

class CAwinMultiChart : public wxPanel
{
public:
    enum
    {
        ID_MULTI_CHART = 13825,
        ID_AXIS_PANEL = 13967,
        ID_CHART = 13971
    };
    static constexpr int AXIS_WIDTH = 55;

    CAwinMultiChart();
    // document null: the application's document.
    CAwinMultiChart(wxWindow* parent, wxWindowID id = ID_MULTI_CHART, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxSize(400, 300), long style = 0, CVgfDocument* document = nullptr);
    bool Create(wxWindow* parent, wxWindowID id = ID_MULTI_CHART, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxSize(400, 300), long style = 0);

    // Binds chart and axes to the view's channels (null: none).
    void SetView(CMainWinChView* view);
    void Redraw();
    // Nothing: the multi-chart has no value cells.
    void UpdateFnValues() {}
    void RestoreChartModes() {}
    // Axes and chart as they show, drawn offscreen.
    wxBitmap GetBitmap();

    // The context menu (null without a bound channel); built here so that tests
    // can read it.
    std::unique_ptr<wxMenu> BuildContextMenu() const;
    // Receives a popped-up menu in place of showing it.
    void SetMenuPopupHook(std::function<void(wxMenu&)> hook) { m_menu_popup_hook = std::move(hook); }

    CDisplayChannel* GetCurrentChannel() const { return m_current_channel; }
    CKymMultiChart* GetChart() const { return m_chart; }
    CMultiYAxisPanel* GetAxisPanel() const { return m_axis_panel; }

private:
    void Init();
    void CreateControls();
    void OnChartChanged(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCopyGraph(wxCommandEvent& event);
    void OnChannelCommand(wxCommandEvent& event);
    void Rebind();

    CMultiYAxisPanel* m_axis_panel = nullptr;
    CKymMultiChart* m_chart = nullptr;
    CDisplayChannel* m_current_channel = nullptr;
    CMainWinChView* m_view = nullptr;
    CVgfDocument* m_doc = nullptr;
    std::function<void(wxMenu&)> m_menu_popup_hook;

    wxDECLARE_DYNAMIC_CLASS(CAwinMultiChart);
    wxDECLARE_EVENT_TABLE();
};
