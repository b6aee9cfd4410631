#pragma once
// The set-up dialog of the template-match function: the user cuts a template
// out of the source channel between two cursors, and keeps a high and a low
// limit curve around it, either at a fixed distance (the tolerance) or shaped
// with the mouse on the template graph (the whole curve moved, or a Gaussian
// bump of so many points under the pointer). The function outputs the largest
// of the last N samples while each lies between the limits of its position.
#include "channelfunctions/DisplaySnapshot.h"
#include "channelfunctions/RecordedRegionReader.h"
#include "shared/SetupDialogBase.h"

#include <deque>
#include <vector>

class CkymBaseChart;
class CDisplayChannel;
class wxButton;
class wxComboBox;
class wxSpinCtrl;
class wxSpinCtrlDouble;
class wxSpinDoubleEvent;
class wxStaticBoxSizer;
struct CFnSetupCall;

class CTemplateDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CTemplateDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 17412;
    static constexpr int ID_DATA_GRAPH = 16996;
    static constexpr int ID_CREATE = 17413;
    static constexpr int ID_HIGH_BOX = 17414;
    static constexpr int ID_LOW_BOX = 17415;
    static constexpr int ID_TOLERANCE_MODE = 17416;
    static constexpr int ID_TOLERANCE = 17417;
    static constexpr int ID_HIGH_MODE = 17418;
    static constexpr int ID_HIGH_POINTS = 17419;
    static constexpr int ID_LOW_MODE = 17420;
    static constexpr int ID_LOW_POINTS = 17421;
    static constexpr int ID_TEMPLATE_GRAPH = 17422;

    // Tolerance list lines.
    static constexpr int TOLERANCE_FIXED = 0;
    static constexpr int TOLERANCE_VARIABLE = 1;
    // Limit list lines.
    static constexpr int LIMIT_LOCK = 0;
    static constexpr int LIMIT_BLOCK_MOVE = 1;
    static constexpr int LIMIT_FREEHAND = 2;
    static constexpr int LIMIT_RESET = 3;

    CTemplateDialog() = default;
    explicit CTemplateDialog(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                             const wxSize& size = wxSize(700, 400), long style = STYLE_RESIZABLE);
    bool Create(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                const wxSize& size = wxSize(700, 400), long style = STYLE_RESIZABLE);
    static wxString DefaultTitle();
    static bool ShowToolTips() { return true; }

    // Shows the stored template and limits; with a channel, its displayed trace
    // with the display's cursor pair, ready to cut a new template.
    void SetCompChSettingsToDialog(const CCompChannelSettings& definition, const CDisplayChannel* channel);
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition) const;
    // The recorded samples a new template is cut from (else the displayed ones).
    void SetRecordedReader(RecordedRegionReader reader) { m_reader = std::move(reader); }
    static int Edit(CFnSetupCall& call);

    // The template from the samples between the data graph's cursors.
    void CreateTemplate();
    // The limit curves moved by a drag of `step` (fraction of the graph's height,
    // upward positive) at template point `x`, as the limit lists say.
    void DragCurves(float x, float step);

    int GetNumPoints() const { return m_num_pts_in_template; }
    const std::vector<float>& GetTemplate() const { return m_template; }
    const std::vector<float>& GetHighOffsets() const { return m_high_offsets; }
    const std::vector<float>& GetLowOffsets() const { return m_low_offsets; }
    // The range the graph and the tolerance are scaled to: the channel's displayed
    // range, or, where that is empty, one around the template.
    void GetRange(double& bottom, double& top) const;
    // The preview's curves (0 template, 1 high, 2 low) on the 0..1 scale of the
    // range: every point, or for a template of more than two points per pixel
    // column the lowest and highest point of each column, in their order.
    const std::deque<float>& GetSeries(int k) const { return k == 0 ? m_template_series : k == 1 ? m_high_series : m_low_series; }
    CkymBaseChart* GetDataGraph() const { return m_data_graph; }
    CkymBaseChart* GetTemplateGraph() const { return m_template_graph; }
    wxComboBox* GetToleranceList() const { return m_tolerance_list; }
    wxSpinCtrlDouble* GetToleranceControl() const { return m_tolerance; }
    wxComboBox* GetLimitList(bool high) const { return high ? m_high_list : m_low_list; }
    wxSpinCtrl* GetPointsControl(bool high) const { return high ? m_high_points : m_low_points; }
    wxButton* GetCreateButton() const { return m_create_button; }

protected:
    void CreateControls() override;

private:
    void OnToleranceModeSelected(wxCommandEvent& event);
    void OnToleranceChanged(wxSpinDoubleEvent& event);
    void OnHighLimitModeSelected(wxCommandEvent& event);
    void OnLowLimitModeSelected(wxCommandEvent& event);
    void OnTemplateGraphDrag(wxCommandEvent& event);
    void OnCreateTemplate(wxCommandEvent& event);

    void UpdateToleranceMode();
    void SyncLimitModes();
    void LimitModeSelected(bool high);
    void ApplyTolerance(double tolerance);
    void UpdateToleranceRange();
    void UpdateTemplateGraph();
    // Pixel columns of the template graph (at least 100).
    size_t PreviewColumns() const;

    CkymBaseChart* m_data_graph = nullptr;
    CkymBaseChart* m_template_graph = nullptr;
    wxButton* m_create_button = nullptr;
    wxComboBox* m_tolerance_list = nullptr;
    wxSpinCtrlDouble* m_tolerance = nullptr;
    wxComboBox* m_high_list = nullptr;
    wxComboBox* m_low_list = nullptr;
    wxSpinCtrl* m_high_points = nullptr;
    wxSpinCtrl* m_low_points = nullptr;
    wxStaticBoxSizer* m_high_box = nullptr;
    wxStaticBoxSizer* m_low_box = nullptr;

    CDisplaySnapshot m_samples;
    RecordedRegionReader m_reader;
    int m_num_pts_in_template = 0;
    std::vector<float> m_template;
    std::vector<float> m_high_offsets;
    std::vector<float> m_low_offsets;
    // The channel's displayed range; empty (top <= bottom) when it has none.
    double m_top = 0.0;
    double m_bottom = 0.0;
    int m_tolerance_mode = TOLERANCE_FIXED;
    std::deque<float> m_template_series;
    std::deque<float> m_high_series;
    std::deque<float> m_low_series;
};
