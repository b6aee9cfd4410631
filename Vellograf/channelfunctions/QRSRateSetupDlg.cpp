/*
 * Sets the threshold band of a QRS rate channel on a preview of the detector's output. With a
 * document, SetSourceChannels leads to UpdateGraph, which runs the chosen detector over the
 * displayed ECG; SetCompChSettingsToDialog instead takes ready samples and their range. Both end
 * in DeriveBand, which turns the stored upper and lower levels into the middle and width held by
 * the two spin fields. Cursor drags and typed values then keep fields and lines together, and
 * GetCompChSettingsFromDialog turns middle and width back into two levels.
 */
#include "channelfunctions/QRSRateSetupDlg.h"

#include "acquisition/AcquisitionSettings.h"
#include "analysis/BeatDetector.h"
#include "analysis/QrsDetector.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/DefinitionLogLine.h"
#include "channelfunctions/FnSetupRegistry.h"
#include "channels/DisplayChannel.h"
#include "channels/DisplayState.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "computed/KymOnlineMOBD_ECGData.h"
#include "document/VgfDocument.h"

#include <algorithm>
#include <cmath>

#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>

wxIMPLEMENT_DYNAMIC_CLASS(CQRSRateSetupDlg, wxDialog);

wxBEGIN_EVENT_TABLE(CQRSRateSetupDlg, wxDialog)
    EVT_COMMAND(CQRSRateSetupDlg::ID_CHART, wxEVT_CHART_CURSOR_MOVED, CQRSRateSetupDlg::OnCursorsMoved)
    EVT_SPINCTRLDOUBLE(CQRSRateSetupDlg::ID_THRESHOLD, CQRSRateSetupDlg::OnThresholdChanged)
    EVT_SPINCTRLDOUBLE(CQRSRateSetupDlg::ID_TOLERANCE, CQRSRateSetupDlg::OnThresholdChanged)
    EVT_CHECKBOX(CQRSRateSetupDlg::ID_QRS_DETECTOR, CQRSRateSetupDlg::OnDetectorChosen)
wxEND_EVENT_TABLE()

CQRSRateSetupDlg::CQRSRateSetupDlg() : CRateSetupDlgBase(IdsOf<CQRSRateSetupDlg>(2.0, 1.0)) {}

CQRSRateSetupDlg::CQRSRateSetupDlg(wxWindow* parent, wxWindowID id, const wxString& caption, const wxPoint& pos,
                                   const wxSize& size, long style)
    : CRateSetupDlgBase(IdsOf<CQRSRateSetupDlg>(2.0, 1.0))
{
    CreateRateDialog(parent, id, caption.empty() ? _("QRS Rate Setup") : caption, pos, size, style);
}

void CQRSRateSetupDlg::CreateControls()
{
    // The base class builds its controls first, so that the sizer is there to take the check box
    // as its second item.
    CRateSetupDlgBase::CreateControls();
    m_qrs_detector = new wxCheckBox(this, ID_QRS_DETECTOR,
                                    _("QRS detector with an adaptive threshold (its output is 1 at the threshold)"));
    // Ticked for now; both ways of filling the dialog set it from the definition.
    m_qrs_detector->SetValue(true);
    if (wxSizer* top = GetSizer())
        top->Insert(1, m_qrs_detector, 0, wxALL, 5);
}

void CQRSRateSetupDlg::OnDetectorChosen(wxCommandEvent&)
{
    // The two detectors' outputs have nothing in common: a band set on one means
    // nothing on the other, so the QRS detector's own band comes with it.
    if (m_qrs_detector->GetValue())
    {
        m_threshold->SetValue((CQrsDetector::UPPER_THRESHOLD + CQrsDetector::LOWER_THRESHOLD) / 2.0);
        m_tolerance->SetValue(CQrsDetector::UPPER_THRESHOLD - CQrsDetector::LOWER_THRESHOLD);
    }
    // UpdateGraph dereferences m_settings and indexes the list without checks, so both are tested
    // here. Without settings the preview stays as it is.
    if (m_settings && m_index >= 0 && static_cast<size_t>(m_index) < m_settings->GetCompChannelSettings().size())
        UpdateGraph();
}

// Keeps pointers to the settings and the document, so both must outlive the dialog's use of them.
// An index outside the list returns before the controls are touched.
void CQRSRateSetupDlg::SetSourceChannels(CAcquisitionSettings& settings, CVgfDocument* document, int index)
{
    m_settings = &settings;
    m_document = document;
    m_index = index;
    auto& list = settings.GetCompChannelSettings();
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    TakeExtraParameters(list[static_cast<size_t>(index)]);
    // Must come before UpdateGraph, which picks the detector by the check box and not by the
    // definition.
    m_qrs_detector->SetValue(CKymOnlineMOBD_ECGData::UsesQrsDetector(list[static_cast<size_t>(index)]));
    UpdateGraph();
}

// Expects m_settings to be set and m_index to be valid. A missing document or ECG channel hides
// the preview, yet the band is still taken from the definition.
void CQRSRateSetupDlg::UpdateGraph()
{
    const CCompChannelSettings& d = m_settings->GetCompChannelSettings()[static_cast<size_t>(m_index)];
    CDisplayChannel* ecg = m_document ? m_document->FindDsplChannelByMappedIndex(d.m_sourceChannels[0]) : nullptr;
    m_detector_output.clear();
    if (ecg)
    {
        // Never reads past the channel: 5000 displayed points with 3200 samples in the channel
        // give 3200.
        const int n = std::clamp(DisplayState().m_num_data_points, 0, ecg->GetCount());
        m_detector_output.assign(static_cast<size_t>(n), 0.0f);
        m_top = 0.0f;
        m_bottom = 0.0f;
        // A detector of its own, from zero: the running function's is not touched.
        if (m_qrs_detector->GetValue())
        {
            // Values far above the threshold (an artefact) would squeeze the beats flat:
            // the preview shows the QRS detector up to three times its threshold.
            std::vector<float> samples(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                samples[static_cast<size_t>(i)] = ecg->GetValueAt(i);
            CQrsDetectorSettings settings = CKymOnlineMOBD_ECGData::QrsSettings(d);
            // The samples come from the display, so the display's sampling rate applies; the
            // definition's rate stands in when that one is not positive.
            settings.rate = DisplayState().m_sampling_rate > 0.0f ? DisplayState().m_sampling_rate : d.m_samplingRate;
            CQrsDetector detector(settings);
            // Learn goes through the whole stretch before Trace runs over the same samples.
            detector.Learn(samples.data(), samples.size());
            constexpr float TOP = 3.0f;
            // In line with the samples: the detector gives each value a few samples late.
            const std::vector<double> values = detector.Trace(samples.data(), samples.size());
            // An output of 7.5 is drawn at 3 and one of -0.2 at 0.
            for (int i = 0; i < n; ++i)
                m_detector_output[static_cast<size_t>(i)] =
                    std::clamp(static_cast<float>(values[static_cast<size_t>(i)]), 0.0f, TOP);
            // The top is fixed, not the highest value found, so the threshold of 1 lies at a third
            // of the height for any signal.
            m_top = TOP;
        }
        else
        {
            // This detector carries its state from sample to sample, so the samples must go in
            // order. The top starts at 0 and follows the highest output; a NaN fails the
            // comparison and does not raise it.
            CBeatDetector detector;
            for (int i = 0; i < n; ++i)
            {
                const float y = static_cast<float>(UpdateBeatDetector(detector, ecg->GetValueAt(i)));
                m_detector_output[static_cast<size_t>(i)] = y;
                if (y > m_top)
                    m_top = y;
            }
        }
        // A detector never above 0 (a flat stretch) gives nothing to scale to or to
        // take percentages of: no preview then.
        if (m_top > 0.0f && std::isfinite(m_top))
        {
            // Dividing by the top puts the highest output at 1: with a top of 8, an output of 2 is
            // drawn at 0.25. m_detector_output keeps the unscaled values.
            std::vector<float> scaled(m_detector_output.size());
            std::transform(m_detector_output.begin(), m_detector_output.end(), scaled.begin(),
                           [this](float y) { return y / m_top; });
            ShowPreview(scaled.data(), scaled.size(), ecg->GetColour());
        }
        else
            HidePreview();
    }
    else
        HidePreview();
    // Comes after the preview is shown or hidden, because DeriveBand places the lines only on a
    // shown preview and by the range set above.
    DeriveBand(d);
    Refit();
}

// Parameter 0 is the upper level and parameter 1 the lower: 2.5 and 1.5 give a middle of 2 and a
// width of 1. The spins get these even when there is no preview to draw lines on.
void CQRSRateSetupDlg::DeriveBand(const CCompChannelSettings& d)
{
    const float t = static_cast<float>((d.m_parameters[0] + d.m_parameters[1]) / 2.0);
    const float w = static_cast<float>(d.m_parameters[0] - d.m_parameters[1]);
    UseLevelSpins(t, w);
    if (IsPreviewShown() && HasRange())
        PlaceLines(LevelToPercent(t), WidthToPercent(w));
}

// The range is stored before HasRange is asked and before DeriveBand works out percentages. The
// samples go to ShowPreview as they come, so the caller has to scale them, whereas UpdateGraph
// does its own scaling.
void CQRSRateSetupDlg::SetCompChSettingsToDialog(const CCompChannelSettings& d, wxString units, float top,
                                                 float bottom, const float* samples, int count)
{
    m_units = std::move(units);
    m_top = top;
    m_bottom = bottom;
    TakeExtraParameters(d);
    m_qrs_detector->SetValue(CKymOnlineMOBD_ECGData::UsesQrsDetector(d));
    if (count > 0 && samples && HasRange())
        ShowPreview(samples, static_cast<size_t>(count), wxColour(200, 100, 100));
    else
        HidePreview();
    DeriveBand(d);
    Refit();
}

void CQRSRateSetupDlg::GetCompChSettingsFromDialog(CCompChannelSettings& d)
{
    const double t = m_threshold->GetValue();
    const double w = m_tolerance->GetValue();
    // The reverse of DeriveBand: a threshold of 2 and a width of 1 are stored as 2.5 and 1.5.
    d.m_parameters[0] = t + w * 0.5;
    d.m_parameters[1] = t - w * 0.5;
    // Reset before the two calls below, so that whatever they write into the definition stands.
    d.m_parameters[2] = -1.0;
    d.m_parameters[3] = -1.0;
    PutExtraParameters(d);
    CKymOnlineMOBD_ECGData::ChooseDetector(d, m_qrs_detector->GetValue());
    LogDefinitionReadBack(wxS("CQRSRateSetupDlg"), d);
}

// DraggedBand gives middle and width in percent of the preview. The fields get them as levels,
// while PlaceLines takes the percentages directly.
void CQRSRateSetupDlg::OnCursorsMoved(wxCommandEvent&)
{
    if (!HasRange())
        return;
    double t = 0.0, w = 0.0;
    DraggedBand(t, w);
    m_threshold->SetValue(PercentToLevel(t));
    m_tolerance->SetValue(PercentToWidth(w));
    PlaceLines(t, w);
}

// Serves both spin fields, as either one moves the lines. Without a preview or a range the typed
// values simply stay in the fields.
void CQRSRateSetupDlg::OnThresholdChanged(wxSpinDoubleEvent&)
{
    if (IsPreviewShown() && HasRange())
        PlaceLines(LevelToPercent(m_threshold->GetValue()), WidthToPercent(m_tolerance->GetValue()));
}

// The definition is written only after OK; any other result leaves it as it was. The result goes
// back to the caller.
int CQRSRateSetupDlg::Edit(CFnSetupCall& call)
{
    CQRSRateSetupDlg dialog(call.parent, ID_DIALOG, call.title);
    if (call.document)
        dialog.SetSourceChannels(call.settings, call.document, call.index);
    else
    {
        dialog.FillFromOwnUnits(call.settings, call.index, call.definition);
    }
    const int result = dialog.ShowModal();
    if (result == wxID_OK)
        dialog.GetCompChSettingsFromDialog(call.definition);
    return result;
}
