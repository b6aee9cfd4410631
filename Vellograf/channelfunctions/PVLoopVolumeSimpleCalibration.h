#pragma once
// The set-up of the computed channel that turns a pressure-volume catheter's
// volume signal (function 17, sub-type 0) or conductance signal (sub-type 1)
// into calibrated volume: alpha, in conductance mode the blood's resistivity (or
// conductivity) and the electrode length, and the parallel volume (conductance),
// typed or measured from recorded data with the saline-bolus calibration. The
// channel's samples become source x factor - parallel value, where the factor is
// 1 / alpha (volume) or length x rho' x length x 0.00001 / alpha (conductance).
//
// GUI thread only. Nothing is written before OK: the measurement works on a copy
// of the settings, and OK refuses an alpha of 0 (and a conductivity of 0), which
// would give no finite factor.
#include <wx/dialog.h>

#include <array>
#include <functional>
#include <optional>

class CAcquisitionSettings;
class CCompChannelSettings;
class CDisplayChannel;
class CSpinDouble;
class wxChoice;
class wxStaticText;
struct CFnSetupCall;

class CPVLoopVolumeSimpleCalibration : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CPVLoopVolumeSimpleCalibration);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10000,
        ID_CALCULATE = 10001,
        ID_PICTURE = 10002,
        ID_ALPHA = 10003,
        ID_RHO_LABEL = 10004,
        ID_RHO = 10005,
        ID_RHO_UNIT = 10006,
        ID_LENGTH_LABEL = 10007,
        ID_LENGTH = 10008,
        ID_PARALLEL_LABEL = 10009,
        ID_PARALLEL = 10010,
        ID_PARALLEL_UNITS = 10011,
    };
    static constexpr int MODE_VOLUME = 0;
    static constexpr int MODE_CONDUCTANCE = 1;
    // Rho units.
    static constexpr int UNIT_OHM_CM = 0;
    static constexpr int UNIT_MICROSIEMENS = 1;
    static constexpr int UNIT_MILLISIEMENS = 2;
    static constexpr int PICTURE_WIDTH = 275;
    static constexpr int PICTURE_HEIGHT = 135;

    CPVLoopVolumeSimpleCalibration();
    CPVLoopVolumeSimpleCalibration(wxWindow* parent, int mode, wxWindowID id = ID_DIALOG,
                                   const wxString& caption = DefaultTitle(), const wxPoint& pos = wxDefaultPosition,
                                   const wxSize& size = wxSize(400, 300),
                                   long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = DefaultTitle(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    void Init();
    void CreateControls();
    // "PVLoop Volume Simple Calibration", translated.
    static wxString DefaultTitle();
    static bool ShowToolTips() { return true; }

    void SetSettings(CAcquisitionSettings& settings, int index);
    // Writes the entries (and the channels a measurement chose) into the computed
    // channel; nothing when they give no finite factor (CheckEntries).
    void GetSettings(CAcquisitionSettings& settings);
    // Why the entries give no finite factor ("" when they do).
    wxString CheckEntries() const;

    // The whole exchange for the dispatcher (function 17, sub-types 0 and 1).
    static int EditFromCall(CFnSetupCall& call);

    // The measurement: the saline-bolus calibration on a copy of the settings;
    // its result fills the parallel value, and the two channels it chose are
    // kept for OK.
    void OnCalculateButtonClick(wxCommandEvent& event);
    // OK only with entries that give a finite factor; otherwise the user is told.
    void OnOk(wxCommandEvent& event);

    // Where the calibration finds display channels (tests); by default the
    // program's document.
    void SetDisplayFinder(std::function<CDisplayChannel*(int)> find) { m_find_display = std::move(find); }

    int GetMode() const { return m_mode; }
    CSpinDouble* GetAlpha() const { return m_alpha; }
    CSpinDouble* GetRho() const { return m_rho; }
    CSpinDouble* GetLength() const { return m_length; }
    CSpinDouble* GetParallel() const { return m_parallel; }
    wxChoice* GetRhoUnit() const { return m_rho_unit; }
    // The channels (source, pressure) a measurement chose, kept for OK.
    const std::optional<std::array<int, 2>>& GetMeasuredChannels() const { return m_measured_channels; }

    // The built-in picture of the conductance catheter.
    static wxBitmap CatheterPicture();

private:
    // Steps 1 to 3 of the fill, from a definition.
    void FillFrom(const CCompChannelSettings& definition);
    // The entries into a definition.
    void WriteTo(CCompChannelSettings& definition) const;
    // Rho after its unit's conversion.
    double ConvertedRho() const;

    CSpinDouble* m_alpha = nullptr;
    CSpinDouble* m_rho = nullptr;
    wxChoice* m_rho_unit = nullptr;
    CSpinDouble* m_length = nullptr;
    CSpinDouble* m_parallel = nullptr;

    int m_mode = MODE_VOLUME;
    int m_index = -1;
    CAcquisitionSettings* m_settings = nullptr;
    std::optional<std::array<int, 2>> m_measured_channels;
    std::function<CDisplayChannel*(int)> m_find_display;
};
