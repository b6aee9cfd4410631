#pragma once
// The dialogs that the frame's analysis, calculation and detection commands
// open. They belong to the analysis modules; until a module supplies its own,
// the base class answers "missing" and the frame tells the user that the window
// is not available. Tests answer them directly.
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <map>

class wxWindow;
class CVgfDocument;
class CDisplayChannel;
class COfflineCalcData;
class CPeakAnalysisSettings;
class CStimRespMeasurementSettings;

// How a modal dialog of these commands ended.
enum class EAnalysisDialogResult
{
    Ok,
    Cancel,
    Missing   // the dialog is not built: nothing was shown
};

// Where an AutoFind run sends its lines (chosen in the find dialog).
struct SAutoFindTarget
{
    bool export_to_file = false;
    wxString path;
};

class IAnalysisCommandUi
{
public:
    virtual ~IAnalysisCommandUi() = default;

    // A new modeless analysis dialog of the kind, a child of `parent` with the
    // window id, title, size and style given; null when the kind has none yet.
    // metabolicType is read by the metabolic kinds only.
    // By default the window registered for the kind (analysis/AnalysisDialogRegistry.h).
    virtual wxWindow* CreateAnalysisDialog(wxWindow* parent, int kind, int id, const wxString& title,
                                           const wxSize& size, long style, int metabolicType);
    // Binds an open analysis dialog to the document's present state.
    virtual void BindAnalysisDialog(wxWindow* dialog, int kind, CVgfDocument& doc);
    // The modal ERG dialog; on Ok `record` holds its parameters.
    virtual EAnalysisDialogResult RunErgDialog(wxWindow* /*parent*/, const wxString& /*title*/, CVgfDocument& /*doc*/,
                                               COfflineCalcData& /*record*/)
    {
        return EAnalysisDialogResult::Missing;
    }
    // The find dialog in AutoFind mode: reads the document's find settings and on
    // Ok has saved the edited ones to it; `target` receives the export choice.
    virtual EAnalysisDialogResult RunAutoFindDialog(wxWindow* parent, CVgfDocument& doc, SAutoFindTarget& target);
    // The peak AutoMark dialog over the document's marks; on Ok `settings` holds
    // the request.
    virtual EAnalysisDialogResult RunPeakAutoMarkDialog(wxWindow* parent, CVgfDocument& doc,
                                                        CPeakAnalysisSettings& settings);
    // The advanced calculations of one channel in a mode (0 spirometry, 1 ECG,
    // 2 blood pressure, 3 peak analysis): on Ok the results as text joined by
    // the separator, and the parameter mask the user left selected
    // (analysis/AdvancedCalculationsDialog.cpp).
    virtual EAnalysisDialogResult RunAdvancedCalculationDialog(wxWindow* parent, const wxString& title,
                                                               CDisplayChannel& channel, int mode, uint32_t& mask,
                                                               const wxString& separator, wxString& results);
    // The flow-head calibration dialog; it saves its own results.
    virtual EAnalysisDialogResult RunFlowHeadCalibration(wxWindow* parent, CVgfDocument& doc);
    // The stimulus-response dialog over the channel titles; on Ok `settings` holds
    // the edited settings (analysis/StimulusResponseDialog.cpp).
    virtual EAnalysisDialogResult RunStimulusResponseDialog(wxWindow* parent, const std::map<int, wxString>& titles,
                                                            CStimRespMeasurementSettings& settings);
    // The save-file chooser of the stimulus-response export: the full path,
    // empty when cancelled.
    virtual wxString ChooseStimulusResponseFile(wxWindow* parent);
};
