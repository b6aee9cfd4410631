#pragma once
// Two-point calibration of a gas analyser's O2 and CO2 channels: the user puts
// one pair of cursors on a stretch of room air and one on a stretch of the
// calibration gas and enters both gases' percentages in each. The document
// computes and applies the calibration from what the dialog returns.
#include "document/VgfDocument.h"

#include <wx/dialog.h>
#include <wx/intl.h>

#include <deque>

class CDisplayChannel;
class CkymBaseChart;
class wxTextCtrl;

class CGasUnitsCalDialog : public wxDialog
{
    wxDECLARE_DYNAMIC_CLASS(CGasUnitsCalDialog);

public:
    static constexpr int ID_DIALOG = 10484;
    static constexpr int ID_CHART = 10002;
    static constexpr int ID_ROOM_O2 = 10654;
    static constexpr int ID_GAS_O2 = 10000;
    static constexpr int ID_ROOM_CO2 = 10005;
    static constexpr int ID_GAS_CO2 = 10001;
    // Marks an automatic calibration run places at the two stretches.
    static constexpr int MARK_ROOM_AIR = 990;
    static constexpr int MARK_CAL_GAS = 991;
    static constexpr long STYLE = wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX;

    CGasUnitsCalDialog() { Init(); }
    CGasUnitsCalDialog(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Gas Calibration Dialog"),
                       const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300),
                       long style = STYLE);
    bool Create(wxWindow* parent, wxWindowID id = ID_DIALOG, const wxString& caption = _("Gas Calibration Dialog"),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 300), long style = STYLE);
    void Init();

    // Fills the chart with both traces and puts the cursors around the marks
    // of the two stretches (a fifth and three quarters of the display without
    // them); sets the traces' displayed ranges so that both stretches show.
    // Nothing without both traces.
    void SetChannelData(CDisplayChannel* o2, CDisplayChannel* co2);
    // The two stretches (the two leftmost cursors bound room air, whatever
    // their labels) and the four entries; false when an entry is not a number.
    bool GetCalibrationPoints(CVgfDocument::GasCalibrationPoints& points) const;
    // OK is refused, with a message naming the entry, while an entry is not a
    // number or a gas's two entries are equal.
    bool Validate() override;

    CkymBaseChart* GetChart() const { return m_chart; }
    wxTextCtrl* GetRoomO2Ctrl() const { return m_room_o2; }
    wxTextCtrl* GetGasO2Ctrl() const { return m_gas_o2; }
    wxTextCtrl* GetRoomCO2Ctrl() const { return m_room_co2; }
    wxTextCtrl* GetGasCO2Ctrl() const { return m_gas_co2; }

private:
    void CreateControls();

    CDisplayChannel* m_o2 = nullptr;
    CDisplayChannel* m_co2 = nullptr;
    // What the chart draws: both traces and the two stretch markers.
    std::deque<float> m_series[4];

    CkymBaseChart* m_chart = nullptr;
    wxTextCtrl* m_room_o2 = nullptr;
    wxTextCtrl* m_gas_o2 = nullptr;
    wxTextCtrl* m_room_co2 = nullptr;
    wxTextCtrl* m_gas_co2 = nullptr;
};
