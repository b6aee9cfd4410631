#pragma once
// What the periodic-rate and the heart-rate set-up dialogs share: a detection
// band, a threshold T with a tolerance W around it (upper level T + W/2, lower
// level T - W/2), typed into two spin controls or set by dragging two level
// lines over a preview of the signal; the averaging time; the window of valid
// rates for artifact removal; and the compensation for missing or extra beats.
//
// Percent of a range [bottom, top], R = top - bottom: p % stands for the level
// bottom + R p / 100 and for the width R p / 100. A level line at height c (-1 at
// the chart's bottom, +1 at its top) stands at p = (c + 1) x 50.
#include "shared/SetupDialogBase.h"
#include "foundation/SampleStore.h"

#include <deque>

#include <wx/colour.h>

class CVgfDocument;
class CkymBaseChart;
class wxBoxSizer;
class wxCheckBox;
class wxStaticText;

class CRateSetupDlgBase : public CSetupDialogBase
{
public:
    // The dialog's own control ids.
    struct Ids
    {
        int threshold, threshold_unit, tolerance, tolerance_unit, average, chart;
        int artifact, lowest_rate, rate_label, highest_rate, compensate;
        double first_threshold, first_tolerance; // the spins' values at creation
    };
    // The ids of a dialog class that names them as the two dialogs do.
    template <class Dialog>
    static Ids IdsOf(double firstThreshold, double firstTolerance)
    {
        return {Dialog::ID_THRESHOLD,   Dialog::ID_THRESHOLD_UNIT, Dialog::ID_TOLERANCE,    Dialog::ID_TOLERANCE_UNIT,
                Dialog::ID_AVERAGE,     Dialog::ID_CHART,          Dialog::ID_ARTIFACT,     Dialog::ID_LOWEST_RATE,
                Dialog::ID_RATE_LABEL,  Dialog::ID_HIGHEST_RATE,   Dialog::ID_COMPENSATE,   firstThreshold,
                firstTolerance};
    }
    // Range of the level spins where no displayed range bounds them.
    static constexpr double LEVEL_LIMIT = 1000000.0;
    // The preview draws at most this many columns, each as its lowest and highest
    // value: a long display holds millions of samples, far more than a chart has pixels.
    static constexpr size_t CHART_COLUMNS = 2048;
    // The function sub-type whose averaging row is shown ("Count").
    static constexpr int SUB_TYPE_COUNT = 11;

    // A line at height c as a percentage of the chart's height, 1 at the least and
    // 99 at the most; and the way back.
    static double LineToPercent(float height);
    static float PercentToLine(double percent);

    CkymBaseChart* GetChart() const { return m_chart; }
    // Whether the preview chart is shown.
    bool IsPreviewShown() const;
    bool IsAveragingShown() const;
    float GetRangeTop() const { return m_top; }
    float GetRangeBottom() const { return m_bottom; }
    // The drawn preview, 0..1 of the chart's height, one value per sample given.
    const CSampleStore& GetPreview() const { return m_preview; }

    // Fills from the definition with the units text and range given, and a preview
    // of the samples given (0..1 of the range; null with count 0 for none).
    virtual void SetCompChSettingsToDialog(const CCompChannelSettings& definition, wxString units, float top,
                                           float bottom, const float* samples, int count) = 0;
    virtual void GetCompChSettingsFromDialog(CCompChannelSettings& definition) = 0;
    // The harness's way in: the computed channel's own units and range, no preview.
    void SetSettings(CAcquisitionSettings& settings, int index) override;

protected:
    explicit CRateSetupDlgBase(const Ids& ids) : m_ids(ids) {}
    // The window with its controls: the size scaled, fitted, centred.
    void CreateRateDialog(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                          const wxSize& size, long style);

    void CreateControls() override;
    // Rows of the derived dialogs: above the settings row, and at the top of the
    // settings column.
    virtual void AddSourceRow(wxBoxSizer* top) { (void)top; }
    virtual void AddModeButtons(wxBoxSizer* column) { (void)column; }

    // The extra parameters into the controls, as far as the list goes; the
    // averaging row shows only for the "Count" function.
    void TakeExtraParameters(const CCompChannelSettings& definition);
    // The five extra parameters from the controls, replacing the list.
    void PutExtraParameters(CCompChannelSettings& definition) const;

    // SetCompChSettingsToDialog with the units text and displayed range of
    // computed channel `index`'s own units settings (empty and 0 to 0 without
    // them) and no preview.
    void FillFromOwnUnits(CAcquisitionSettings& settings, int index, const CCompChannelSettings& definition);
    void TransferToControls(const CCompChannelSettings& definition) override;
    void TransferFromControls(CCompChannelSettings& definition) override;

    // Whether [bottom, top] has a height that percentages can be taken of.
    bool HasRange() const;
    float Range() const { return m_top - m_bottom; }
    double LevelToPercent(double level) const;
    double WidthToPercent(double width) const;
    double PercentToLevel(double percent) const;
    double PercentToWidth(double percent) const;

    // The spins in the signal's units: the threshold over [bottom, top], the
    // tolerance over [0, R], each widened to hold the value given so that no
    // stored level is cut by opening the dialog; without a range they span
    // +-LEVEL_LIMIT. Steps R / 1000; both unit labels read the units text.
    void UseLevelSpins(double threshold, double tolerance);
    // The spins in percent over the ranges given; both unit labels read
    // "Percentage of data viewed in graph".
    void UsePercentSpins(double thresholdLow, double thresholdHigh, double toleranceLow, double toleranceHigh);
    void SetUnitLabels(const wxString& text);

    // Shows the values (0..1 of the height, one per sample) with two horizontal
    // level lines; no values hides the chart.
    void ShowPreview(const float* normalized, size_t count, const wxColour& colour);
    void HidePreview();
    // The lines for the band (T %, W %), kept inside the chart: the first line is
    // the upper one, except after a drag that left it below the second.
    void PlaceLines(double thresholdPercent, double tolerancePercent);
    // The lines at the band the threshold and tolerance fields hold (in percent
    // or in levels), while the preview is shown; nothing without a range in levels.
    void PlaceLinesFromFields(bool percent);
    // The band the lines were dragged to: T % midway, W % their distance. Each line
    // stays the one the user holds: the order of the two is kept for PlaceLines, so
    // that a line dragged across (or off) the other does not swap with it.
    void DraggedBand(double& thresholdPercent, double& tolerancePercent);
    // The window fitted to its controls again.
    void Refit();

    CSpinDouble* m_threshold = nullptr;
    CSpinDouble* m_tolerance = nullptr;
    CSpinDouble* m_average = nullptr;
    CSpinDouble* m_lowest_rate = nullptr;
    CSpinDouble* m_highest_rate = nullptr;
    wxStaticText* m_threshold_unit = nullptr;
    wxStaticText* m_tolerance_unit = nullptr;
    wxBoxSizer* m_average_row = nullptr;
    CkymBaseChart* m_chart = nullptr;
    wxCheckBox* m_artifact = nullptr;
    wxCheckBox* m_compensate = nullptr;
    CAcquisitionSettings* m_settings = nullptr;
    CVgfDocument* m_document = nullptr;
    wxString m_units;
    float m_top = 0.0f;
    float m_bottom = 0.0f;

private:
    Ids m_ids;
    bool m_first_is_upper = true;
    CSampleStore m_preview;
    std::deque<float> m_series; // what the chart draws of the preview
};
