#pragma once
// The eye-tracker set-up: whether eye tracking is on, where the tracker listens,
// how the eye-tracking window shows gaze data, the time offset, and the four
// areas of interest. It edits the program's one eye-tracker settings record and
// the enabled flag its opener passes in; it talks to no tracker and reads no file.
// Calling order: construct, SetSettings, ShowModal, on OK GetSettings.
#include "computed/GazePointData.h"

#include <wx/dialog.h>

#include <array>

class CDataModule;
class CEyeTrackerSession;
class wxCheckBox;
class wxChoice;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
class wxBoxSizer;

class CEyeTrackingSetupDialog : public wxDialog
{
public:
    enum
    {
        ID_ENABLE = 10001,
        ID_GAZE_DURATION = 10004,
        ID_OUTLIER_FILTER = 10005,
        ID_TIME_OFFSET = 10006,
        ID_DISPLAY_SCALING = 10007,
        ID_FIXATION_SIZE = 10008,
        ID_HEATMAP_MAX = 10009,
        ID_SHOW_AOI = 10010,
        ID_SHOW_FIXATIONS = 10011,
        ID_SHOW_HEATMAP = 10012,
        ID_AOI_LABEL = 10013,    // + row
        ID_AOI_SHAPE = 10017,    // + row
        ID_COORD_LABEL = 10021,  // + 8 * pair + row
        ID_COORD_FIELD = 10025,  // + 8 * pair + row
        ID_HELP_DIALOG = 10050,
        ID_TRACKER_HOST = 10053,
        ID_TRACKER_PORT = 10054
    };
    static constexpr int AOI_ROWS = CGazePointData::AREA_COUNT;

    CEyeTrackingSetupDialog();
    // The size is multiplied by the user-interface scale factor.
    CEyeTrackingSetupDialog(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = DefaultTitle(),
                            const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                            long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    // Two-step creation: the size is used as given.
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxString& caption = DefaultTitle(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    ~CEyeTrackingSetupDialog() override;

    // "Eye Tracking Setup Dialog", translated.
    static wxString DefaultTitle();
    // The help page, translated as one text.
    static wxString HelpPage();

    int SetSettings(const UserEyeTrackerSetting& settings, bool enabled);
    // Stores every control's value and sets the record's changed flag.
    int GetSettings(UserEyeTrackerSetting& settings, bool& enabled) const;

    void UpdateAOIRow(int row);

    // The controls, for the opener's tests.
    wxCheckBox* GetEnableBox() const { return m_enable; }
    wxSpinCtrl* GetSpin(int id) const;
    wxChoice* GetShapeChoice(int row) const { return m_shape[static_cast<size_t>(row)]; }
    wxTextCtrl* GetCoordField(int row, int pair) const { return m_coord_field[static_cast<size_t>(pair)][static_cast<size_t>(row)]; }
    wxStaticText* GetCoordLabel(int row, int pair) const { return m_coord_label[static_cast<size_t>(pair)][static_cast<size_t>(row)]; }
    wxTextCtrl* GetHostField() const { return m_host; }
    wxSpinCtrl* GetPortField() const { return m_port; }

private:
    void Init();
    void CreateControls();
    void OnHelp(wxCommandEvent& event);
    void OnAOIShapeSelected(wxCommandEvent& event);

    wxCheckBox* m_enable = nullptr;
    wxTextCtrl* m_host = nullptr;
    wxSpinCtrl* m_port = nullptr;
    wxSpinCtrl* m_gaze_duration = nullptr;
    wxSpinCtrl* m_outlier_filter = nullptr;
    wxSpinCtrl* m_time_offset = nullptr;
    wxSpinCtrl* m_display_scaling = nullptr;
    wxSpinCtrl* m_fixation_size = nullptr;
    wxSpinCtrl* m_heatmap_max = nullptr;
    wxCheckBox* m_show_fixations = nullptr;
    wxCheckBox* m_show_heatmap = nullptr;
    wxCheckBox* m_show_aoi = nullptr;
    std::array<wxBoxSizer*, AOI_ROWS> m_row_sizer{};
    std::array<wxStaticText*, AOI_ROWS> m_row_label{};
    std::array<wxChoice*, AOI_ROWS> m_shape{};
    std::array<std::array<wxStaticText*, AOI_ROWS>, 4> m_coord_label{};
    std::array<std::array<wxTextCtrl*, AOI_ROWS>, 4> m_coord_field{};

    wxDECLARE_DYNAMIC_CLASS(CEyeTrackingSetupDialog);
    wxDECLARE_EVENT_TABLE();
};

// The eye tracker's switch among the external devices (its Enable and Setup items).
constexpr int EYE_TRACKER_DEVICE = 4;
// The frame's command that opens the eye-tracking window, on the tracker's menu too.
constexpr int ID_EYE_TRACKING_WINDOW = 11096;

// Shows the set-up over the program's settings and the eye tracker's switch; after
// OK takes both back (the switch waits while a recording runs) and points the
// session at the tracker's address. True when the user pressed OK.
bool ShowEyeTrackerSetup(wxWindow* parent, CDataModule& module);
