// Heart-rate variability of the ECG analysis window: the R-R series of the screened
// beats, its report on the "HRV" page and the export of the intervals.
#include "analysis/ecg/ECGCalculationsDialog.h"

#include <algorithm>

#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "analysis/ECGTextExports.h"
#include "document/VgfDocument.h"

void CECGcalculationsdialog::OnCalculateHRV(wxCommandEvent&)
{
    CalculateHRV();
    m_hrv_report_text->SetValue(m_hrv_report);
}

void CECGcalculationsdialog::CalculateHRV()
{
    // The beats in use: without the two summary rows, and only those with a window.
    const int records = m_groups.RealCycleCount();
    m_cycle_count = std::min(records, static_cast<int>(m_groups.m_waveforms.size()));
    // Each block's beats are a stretch of their own: the last of one block and the
    // first of the next are no R-R interval, however close the blocks were recorded.
    std::vector<HRVBeat> beats;
    beats.reserve(static_cast<size_t>(std::max(m_cycle_count, 0)));
    int seams = 0;
    for (int i = 0; i < m_cycle_count; ++i)
    {
        const ECGBeatRecord& cycle = m_groups.m_cycles[static_cast<size_t>(i)];
        beats.push_back({cycle.m_status >= 1, cycle.m_time, cycle.m_rr_gap, cycle.m_rr_unknown, cycle.m_block_number});
        seams += i > 0 && beats[static_cast<size_t>(i) - 1].stretch != cycle.m_block_number ? 1 : 0;
    }
    std::vector<size_t> starts, runs;
    std::vector<double> rr = CHeartRateVariability::BuildRRIntervals(beats, &starts, &runs);
    if (rr.empty())
        return; // the report keeps what it showed
    const int halfWidth = m_detrend_spin->GetValue();
    m_calc_data.m_parameters.resize(std::max<size_t>(m_calc_data.m_parameters.size(), ECGSetting::ECG_SETTING_COUNT), 0.0);
    m_calc_data.m_parameters[ECGSetting::DetrendRRFactor] = halfWidth;
    if (m_hrv.Calculate(std::move(rr), halfWidth, std::move(runs)) != CHeartRateVariability::EOutcome::Done)
        return;
    m_y2_max = m_hrv.m_max_rr;
    m_y2_min = m_hrv.m_min_rr;
    m_hrv_report = m_hrv.Report() + ExtremesSource(m_hrv.GetRRIntervals(), starts);
    // What the series leaves out, each on a line of its own.
    const auto note = [this](int count, const wxString& text) {
        if (count > 0)
            m_hrv_report << wxS("\n") << wxString::Format(text, count);
    };
    const int gaps = m_groups.GapCount();
    note(gaps, wxPLURAL("The R-R interval across %d gap without detected beats is left out (see Outliers).",
                        "The R-R intervals across %d gaps without detected beats are left out (see Outliers).", gaps));
    note(seams, wxPLURAL("No R-R interval runs over the %d block seam: each block's beats are a series of their own.",
                         "No R-R interval runs over the %d block seams: each block's beats are a series of their own.",
                         seams));
}

wxString CECGcalculationsdialog::ExtremesSource(const std::vector<double>& rr, const std::vector<size_t>& starts) const
{
    // HR Max and HR Min are one interval each: a false beat (noise taken for an
    // R wave) shows there first. Named by its cycle, the user finds it in the
    // results and may untick it.
    if (rr.empty() || rr.size() != starts.size())
        return wxString();
    const auto [lo, hi] = std::minmax_element(rr.begin(), rr.end());
    auto line = [&](const wxString& what, std::vector<double>::const_iterator at) {
        const size_t start = starts[static_cast<size_t>(at - rr.begin())];
        if (start >= m_groups.m_cycles.size())
            return wxString();
        const ECGBeatRecord& c = m_groups.m_cycles[start];
        // The beat's time as the table's time column shows it, on the same base.
        const double seconds = m_sample_rate > 0.0f ? c.m_block_start + c.m_r_index / m_sample_rate : c.m_time;
        return wxString::Format(_("%s: the R-R of %.2f ms from cycle# B%d:%d at %s (%s) to the next"), what, *at,
                                c.m_block_number + 1, c.m_beat_number, FormatTimeCell(seconds), TimeColumnBase()) +
               wxS("\n");
    };
    return wxS("\n") + line(_("HR Max"), lo) + line(_("HR Min"), hi);
}

void CECGcalculationsdialog::OnExportRRIntervals(wxCommandEvent&)
{
    // Nothing calculated: say so instead of writing an empty file.
    if (m_hrv.GetRRIntervals().empty())
    {
        wxMessageBox(_("There are no R-R intervals to export: press \"Calculate HRV Parameters\" first."),
                     _("Message"), wxOK | wxCENTRE, this);
        return;
    }
    const wxString document = m_document ? m_document->GetFileName() : wxString();
    const wxString channel = m_channel_combo->GetSelection() != wxNOT_FOUND
                                 ? m_channel_combo->GetString(m_channel_combo->GetSelection())
                                 : wxString();
    SFileRequest request;
    request.save = true;
    request.message = _("Choose a file");
    request.default_name = document + "_" + channel + "_RR.csv";
    request.wildcard = _("Comma Separated Text File (*.csv)|*.csv");
    const SFileChoice choice = ChooseFile(request);
    if (!choice.ok || choice.path.empty())
        return;
    wxString error;
    if (!WriteRRIntervalFile(choice.path, m_hrv.GetRRIntervals(), error))
    {
        ReportExportResult(false, choice.path, error);
        return;
    }
    wxMessageBox(_("File Exported"), _("Message"), wxOK | wxCENTRE, this);
}
