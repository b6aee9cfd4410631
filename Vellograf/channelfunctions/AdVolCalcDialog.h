#pragma once
// The set-up of the admittance catheter's channel functions (function 17):
// "Admittance Volume" (sub-type 2), "Blood Conductance" (3) and "Muscle
// Conductance" (4). Page "Settings" chooses the magnitude and phase channels
// (and, for volume, the pressure channel), the species, sigma/epsilon and, for
// volume, the stroke-volume calibration; page "Catheter Calibration" holds the
// catheter's six calibration points (magnitude, phase), preset per species.
// What the settings mean is in computed/AdmittanceVolume.h.
//
// GUI thread only. Nothing is written before OK. A channel list without a chosen
// entry keeps the stored channel; OK of a volume set-up whose calibration gives
// no field factor is refused with the reason (the channel would have no value).
#include "shared/SetupDialogBase.h"

#include <map>

class CGridAdapter;
class CSpinDouble;
class wxComboBox;
class wxNotebook;
class wxStaticText;
struct CFnSetupCall;

class CAdVolCalcDialog : public CSetupDialogBase
{
    wxDECLARE_DYNAMIC_CLASS(CAdVolCalcDialog);
    wxDECLARE_EVENT_TABLE();

public:
    enum
    {
        ID_DIALOG = 10489,
        ID_PRESSURE = 10490,
        ID_MAGNITUDE = 10491,
        ID_PHASE = 10492,
        ID_SIGMA_EPSILON = 10493,
        ID_BLOOD_RESISTIVITY = 10494,
        ID_GB_ES = 10495,
        ID_GB_ED = 10496,
        ID_SEGMENT_LENGTH = 10497,
        ID_STROKE_VOLUME = 10499,
        ID_NOTEBOOK = 10500,
        ID_SETTINGS_PAGE = 10501,
        ID_CALIBRATION_PAGE = 10502,
        ID_CALIBRATION_SHEET = 10503,
        ID_SPECIES = 10504,
        ID_GB_ED_UNIT = 10505,
        ID_GB_ES_UNIT = 10506,
        ID_STROKE_VOLUME_UNIT = 10507,
    };
    static constexpr int SPECIES_RODENT = 0;
    static constexpr int SPECIES_LARGE_ANIMAL = 1;
    static constexpr int ROWS = 6;

    // Dynamic creation: sub-type 2, no window and no controls.
    CAdVolCalcDialog();
    CAdVolCalcDialog(wxWindow* parent, int subType, wxWindowID id = ID_DIALOG, const wxString& title = DefaultTitle(),
                     const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxSize(400, 500),
                     long style = STYLE_TABBING);
    void Init();
    // "Admittance Volume Calculation Dialog", translated in its two parts.
    static wxString DefaultTitle();

    // Fills the dialog from computed channel index (number - 128).
    void SetCompChSettingsToDialog(CAcquisitionSettings& settings, int index);
    // Writes the dialog back into that channel's definition and units.
    void GetCompChSettingsFromDialog(CAcquisitionSettings& settings);
    void SetSettings(CAcquisitionSettings& settings, int index) override { SetCompChSettingsToDialog(settings, index); }
    void GetSettings(CAcquisitionSettings& settings) override { GetCompChSettingsFromDialog(settings); }

    // The species preset into the table and the unit labels.
    void ApplySpeciesDefaults();
    void OnSpeciesSelected(wxCommandEvent& event);
    // OK only with a volume calibration that gives a field factor.
    void OnOk(wxCommandEvent& event);
    // Why the entries give no volume ("" when they do, and always for the conductances).
    wxString CheckEntries();

    // The whole exchange for the dispatcher (function 17, sub-types 2 to 4).
    static int Edit(CFnSetupCall& call);

    int GetSubType() const { return m_sub_type; }
    wxComboBox* GetPressureList() const { return m_pressure; }
    wxComboBox* GetMagnitudeList() const { return m_magnitude; }
    wxComboBox* GetPhaseList() const { return m_phase; }
    wxComboBox* GetSpeciesList() const { return m_species; }
    CSpinDouble* GetSigmaEpsilon() const { return m_sigma_epsilon; }
    CSpinDouble* GetBloodResistivity() const { return m_blood_resistivity; }
    CSpinDouble* GetGbEd() const { return m_gb_ed; }
    CSpinDouble* GetGbEs() const { return m_gb_es; }
    CSpinDouble* GetSegmentLength() const { return m_segment_length; }
    CSpinDouble* GetStrokeVolume() const { return m_stroke_volume; }
    CGridAdapter* GetSheet() const { return m_sheet; }

protected:
    void CreateControls() override;

private:
    // The definition as OK would store it (fields this dialog does not own kept).
    void WriteTo(CCompChannelSettings& definition);
    void SetSegmentLengthSteps();

    int m_sub_type = 2;
    wxNotebook* m_notebook = nullptr;
    wxComboBox* m_pressure = nullptr;
    wxComboBox* m_magnitude = nullptr;
    wxComboBox* m_phase = nullptr;
    wxComboBox* m_species = nullptr;
    CSpinDouble* m_sigma_epsilon = nullptr;
    CSpinDouble* m_blood_resistivity = nullptr;
    CSpinDouble* m_gb_ed = nullptr;
    CSpinDouble* m_gb_es = nullptr;
    CSpinDouble* m_segment_length = nullptr;
    CSpinDouble* m_stroke_volume = nullptr;
    wxStaticText* m_gb_ed_unit = nullptr;
    wxStaticText* m_gb_es_unit = nullptr;
    wxStaticText* m_stroke_volume_unit = nullptr;
    CGridAdapter* m_sheet = nullptr;
    CChannelListFiller m_pressure_channels;
    CChannelListFiller m_magnitude_channels;
    CChannelListFiller m_phase_channels;
    CAcquisitionSettings* m_settings = nullptr;
};
