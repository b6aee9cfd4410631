#pragma once
// The set-up dialog of the metabolic energy estimation: the equipment (power
// entered directly, a bicycle ergometer or a treadmill), the revolution
// sensor's channel and the distance per revolution, where the resistance or
// inclination comes from (a channel, or the stage table), and the table of
// exercise stages (duration in minutes and value).
#include "shared/SetupDialogBase.h"

#include <vector>

class CGridAdapter;
class wxChoice;
class wxSpinCtrl;
class wxSpinEvent;
class wxStaticText;

class CEnergyEstimationDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CEnergyEstimationDialog);
    wxDECLARE_EVENT_TABLE();

public:
    static constexpr int ID_DIALOG = 10431;
    static constexpr int ID_STAGE_COUNT = 10432;
    static constexpr int ID_STAGE_TABLE = 10433;
    static constexpr int ID_EQUIPMENT = 10434;
    static constexpr int ID_REVOLUTION_LABEL = 10435;
    static constexpr int ID_REVOLUTION_CHANNEL = 10436;
    static constexpr int ID_DISTANCE_LABEL = 10437;
    static constexpr int ID_DISTANCE = 10438;
    static constexpr int ID_RESISTANCE_LABEL = 10439;
    static constexpr int ID_RESISTANCE_SOURCE = 10440;
    static constexpr int ID_UNIT = 10441;
    static constexpr int ID_STAGE_COUNT_LABEL = 10442;
    // Equipment list items.
    static constexpr int ESTIMATED_POWER = 0;
    static constexpr int ERGOMETER = 1;
    static constexpr int TREADMILL = 2;
    // Rows the stage table has at least.
    static constexpr int MIN_STAGES = 20;

    CEnergyEstimationDialog();
    explicit CEnergyEstimationDialog(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                                     const wxSize& size = wxSize(450, 500), long style = STYLE_TABBING);
    bool Create(wxWindow* parent, int id = ID_DIALOG, const wxString& title = DefaultTitle(),
                const wxSize& size = wxSize(450, 500), long style = STYLE_TABBING);
    static wxString DefaultTitle();

    void SetSettings(CAcquisitionSettings& settings, int index) override;
    void GetSettings(CAcquisitionSettings& settings) override;
    static int Edit(wxWindow* parent, CAcquisitionSettings& settings, int index);

    // Shows the controls the selected equipment needs and names the value
    // column and the unit after it.
    void UpdateEquipmentControls();
    // The first table cell that holds text but no number, as "row, column"
    // counted from 1; false when every cell is empty or a number.
    bool FindUnreadableCell(int& row, int& col) const;

    CGridAdapter* GetStageTable() const { return m_stage_table; }
    wxChoice* GetEquipmentList() const { return m_equipment; }
    wxChoice* GetRevolutionList() const { return m_revolution_list; }
    wxChoice* GetResistanceList() const { return m_resistance_list; }
    wxChoice* GetUnitList() const { return m_unit_list; }
    wxSpinCtrl* GetStageCount() const { return m_stage_count; }
    CSpinDouble* GetDistance() const { return m_distance; }

protected:
    void CreateControls() override;

private:
    void OnStageCountChanged(wxSpinEvent& event);
    void OnEquipmentSelected(wxCommandEvent& event);
    void OnResistanceSourceSelected(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    wxChoice* m_equipment = nullptr;
    wxStaticText* m_revolution_label = nullptr;
    wxChoice* m_revolution_list = nullptr;
    wxStaticText* m_distance_label = nullptr;
    CSpinDouble* m_distance = nullptr;
    wxStaticText* m_resistance_label = nullptr;
    wxChoice* m_resistance_list = nullptr;
    wxChoice* m_unit_list = nullptr;
    wxStaticText* m_stage_count_label = nullptr;
    wxSpinCtrl* m_stage_count = nullptr;
    CGridAdapter* m_stage_table = nullptr;

    int m_row_count = 0;
    // Channel number of each line of the two channel lists; the resistance
    // list's first line is "Manual" (-1).
    std::vector<int> m_revolution_channels;
    std::vector<int> m_resistance_channels;
    // What the definition held, kept where a list has no selection.
    int m_stored_ch1 = -1;
    double m_stored_equipment = 0.0;
    double m_stored_unit = 0.0;
};
