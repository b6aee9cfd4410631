#pragma once
// The set-up dialog of the temperature transducer function: the source signal
// with two pairs of cursors, the temperature that the transducer's table gives
// for the mean between each pair, and the true temperature the user enters for
// each place. OK stores the straight-line correction (slope, offset) applied to
// the raw signal before the table lookup, so that the two places read as
// entered, and the temperature units.
#include "channelfunctions/DisplaySnapshot.h"
#include "shared/SetupDialogBase.h"

#include <array>
#include <vector>

class CkymBaseChart;
class CDisplayChannel;
class wxChoice;
struct CFnSetupCall;

class CTransducerCalDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CTransducerCalDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10484;
    static constexpr int ID_CHART = 10002;
    static constexpr int ID_UNITS = 10550;
    static constexpr int ID_MEASURED_LEFT = 10485;
    static constexpr int ID_ENTERED_LEFT = 10486;
    static constexpr int ID_MEASURED_RIGHT = 10487;
    static constexpr int ID_ENTERED_RIGHT = 10488;
    static constexpr int UNITS_CELSIUS = 0;
    static constexpr int UNITS_FAHRENHEIT = 1;

    // Entries 0 to 50 degrees C, rising with temperature.
    using Table = std::array<double, 51>;

    CTransducerCalDialog() = default;
    explicit CTransducerCalDialog(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                                  const wxSize& size = wxSize(400, 300), long style = STYLE_TABBING);
    bool Create(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                const wxSize& size = wxSize(400, 300), long style = STYLE_TABBING);
    static wxString DefaultTitle();
    static bool ShowToolTips() { return true; }

    // Takes the transducer's table and the units from the definition, copies the
    // channel's displayed samples and places the cursors at 1/10, 3/10, 6/10 and
    // 8/10 of them. Without a channel only the table and units are taken.
    void SetCompChSettingsToDialog(const CCompChannelSettings& definition, const CDisplayChannel* channel);
    void GetCompChSettingsFromDialog(CCompChannelSettings& definition);
    static int Edit(CFnSetupCall& call);

    // The table's temperature of a value: whole degrees plus truncated
    // hundredths, the end segments extended beyond the table; in degrees F when
    // asked.
    static double ValueToTemperature(const Table& table, double value, bool fahrenheit);
    // The table's value at a temperature in degrees C (end segments extended).
    static double TemperatureToValue(const Table& table, double celsius);
    // The table of a transducer model (0 MV-366, 1 MV-566; others MV-366).
    static const Table& TableOf(int model);

    // Means between the cursor pairs into the measured temperatures.
    void UpdateMeans();
    void SetCursorPositions(const std::vector<float>& positions) { m_cursor_positions = positions; }
    const std::vector<float>& GetCursorPositions() const { return m_cursor_positions; }
    CkymBaseChart* GetChart() const { return m_chart; }
    wxChoice* GetUnitsChoice() const { return m_units_choice; }
    CSpinDouble* GetMeasured(bool right) const { return right ? m_measured_right : m_measured_left; }
    CSpinDouble* GetEntered(bool right) const { return right ? m_entered_right : m_entered_left; }

protected:
    void CreateControls() override;

private:
    void OnCursorsMoved(wxCommandEvent& event);
    void OnUnitsSelected(wxCommandEvent& event);
    double MeanBetween(float a, float b) const;
    // The four cursors in order, each within 1 .. samples - 1.
    std::vector<float> SortedCursors() const;

    CkymBaseChart* m_chart = nullptr;
    wxChoice* m_units_choice = nullptr;
    CSpinDouble* m_measured_left = nullptr;
    CSpinDouble* m_measured_right = nullptr;
    CSpinDouble* m_entered_left = nullptr;
    CSpinDouble* m_entered_right = nullptr;
    CDisplaySnapshot m_samples;
    std::vector<float> m_cursor_positions;
    int m_units = UNITS_CELSIUS;
    const Table* m_table = nullptr;
};
