// Detection and calculation commands over the recorded data: AutoFind (the find
// repeated over the recording, one line of values per hit), automatic marking of
// peaks, the advanced calculations of a channel, the flow-head and gas
// calibrations and the stimulus-response export. The dialogs belong to the
// analysis modules; the frame orders the calls and puts the results in place.
#include "shared/AnalysisCommandUi.h"
#include "foundation/CheckedFile.h"
#include "frame/AutoFindProgress.h"
#include "analysis/FindDialog.h"
#include "frame/MainFrame.h"
#include "calibration/GasChannelsDialog.h"
#include "frame/MaxRespAutoMarkDlg.h"

#include "analysis/PeakAnalysisSettings.h"
#include "analysis/StimRespMeasurementSettings.h"
#include "analysis/metabolic/MetabolicClosedSystem.h"
#include "acquisition/AcquisitionModule.h"
#include "devices/ju366/KymJU366Device.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/ErrorTexts.h"
#include "foundation/Folders.h"
#include "spectrum/FFTWindow.h"

#include <algorithm>

#include <wx/strconv.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

namespace
{
constexpr int CALCULATION_GAS_SET = 11;         // the online calculation whose gases are calibrated
constexpr int32_t CALCULATION_CSV_SEPARATOR = 2; // ", "

// A CSV target is told by ".csv" anywhere after the name's first character, as
// typed (a name in capitals keeps the user's separator).
bool CalculationIsCsvPath(const wxString& path)
{
    const size_t at = path.find(wxS(".csv"));
    return at != wxString::npos && at > 0;
}
} // namespace

EAnalysisDialogResult IAnalysisCommandUi::RunAutoFindDialog(wxWindow* parent, CVgfDocument& doc,
                                                             SAutoFindTarget& target)
{
    CFindDialog dialog(parent, 10000, _("Find Dialog"), wxDefaultPosition, wxSize(700, 600),
                       wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxFULL_REPAINT_ON_RESIZE);
    dialog.m_show_repeat = 1;
    dialog.ReadSettingsFromDocument(&doc);
    if (dialog.ShowModal() != wxID_OK)
        return EAnalysisDialogResult::Cancel;
    dialog.SaveSettingsToDocument(&doc);
    target.export_to_file = dialog.m_export_to_file;
    target.path = dialog.m_export_path;
    return EAnalysisDialogResult::Ok;
}

EAnalysisDialogResult IAnalysisCommandUi::RunPeakAutoMarkDialog(wxWindow* parent, CVgfDocument& doc,
                                                                 CPeakAnalysisSettings& settings)
{
    CMaxRespAutoMarkDlg dialog(parent, CMaxRespAutoMarkDlg::ID_DIALOG, _("Peak Analysis AutoMark Dialog"),
                               wxDefaultPosition, wxSize(400, 300),
                               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    {
        wxBusyCursor busy;
        dialog.UpdateDialogWithData(doc);
    }
    if (dialog.ShowModal() != wxID_OK)
        return EAnalysisDialogResult::Cancel;
    dialog.GetSettings(settings);
    return EAnalysisDialogResult::Ok;
}

// Without a journal the rows wait until one is set.
void CMainFrame::AddJournalText(const wxString& text)
{
    if (IJournal* journal = GetJournal())
        journal->AddTextToTable(text);
    else
        m_journal_results << text;
}

uint32_t CMainFrame::GetAdvancedCalcMask(int mode) const
{
    return mode >= 0 && mode < static_cast<int>(m_adv_calc_masks.size()) ? m_adv_calc_masks[static_cast<size_t>(mode)]
                                                                          : 0u;
}

CAutoFindProgress* CMainFrame::GetAutoFindProgress()
{
    if (!m_autofind_progress)
        m_autofind_progress = std::make_unique<CAutoFindProgress>(this);
    return m_autofind_progress.get();
}

void CMainFrame::OnAutoFind(wxCommandEvent&)
{
    wxLogDebug("CMainFrame::OnAutoFind enter ");
    if (!m_doc || !(m_doc->GetDataModule().GetTotalTime() > 0.0))
        return;
    if (RefuseWhileAcquiring())
        return;
    SAutoFindTarget target;
    const EAnalysisDialogResult answer = AnalysisUi().RunAutoFindDialog(this, *m_doc, target);
    if (answer == EAnalysisDialogResult::Missing)
        ShowNotAvailable(_("The find dialog"));
    if (answer != EAnalysisDialogResult::Ok)
        return;

    SetStatusText(_("Starting AutoFind"), 0);
    wxBusyCursor busy;
    CDataModule& module = m_doc->GetDataModule();
    // The marks as they were: a cancelled run puts them back.
    std::vector<CMarkList> marksBefore;
    marksBefore.reserve(module.GetBlockList().size());
    for (const COnlineBlock& block : module.GetBlockList())
        marksBefore.push_back(block.GetMarks());
    CDisplaySettings& display = module.GetDisplaySettings();
    const int32_t separator = display.m_data_separator;
    CCheckedFile file;
    const wxString titles = [&] {
        // Every text of a CSV run is comma-separated, the title line too.
        if (target.export_to_file && CalculationIsCsvPath(target.path))
            display.m_data_separator = CALCULATION_CSV_SEPARATOR;
        return m_doc->GetTitlesText(m_current_window, true);
    }();
    bool written = true;
    if (target.export_to_file)
    {
        // A file that does not open gets nothing, and the run still shows its
        // regions; the user is told at the end.
        written = file.Open(target.path, "a") && file.Write(titles, wxConvUTF8);
    }
    else
        AddJournalText(titles);

    CAutoFindProgress& progress = *GetAutoFindProgress();
    progress.Start();
    // Each region's display fill would name its blocks on the status line,
    // painted at once; the line shows the run's count instead.
    m_doc->SetProgressWindows({}, {});
    const double total = module.GetTotalTime();
    int cycle = 0;
    bool cancelled = false;
    while (m_doc->FindAndShow(true) == 0)
    {
        ++cycle;
        // The status bar paints at once: a run of many short regions shows
        // its count a few times a second, and its last count at the end.
        if (progress.IsStatusDue())
            SetStatusText(CAutoFindProgress::Message(cycle), 0);
        if (m_current_window == ACTIVE_FFT && m_fft_window)
        {
            m_fft_window->CalculateSpectrum();
            m_fft_window->UpdateSpectrumValues();
        }
        const wxString line = m_doc->GetFnValuesText(m_current_window, true);
        if (!target.export_to_file)
            AddJournalText(line);
        else if (file.IsOpened() && written)
            written = file.Write(line, wxConvUTF8);
        if (!progress.Update(cycle, module.GetFindHitEnd(), total))
        {
            cancelled = true;
            break;
        }
    }
    progress.End();
    HandOverProgressWindows();
    if (cycle > 0)
        SetStatusText(CAutoFindProgress::Message(cycle), 0);
    written = file.Close() && written;
    if (cancelled)
    {
        // The run's indexes of the marks go before the marks are put back.
        module.CloseFindRun();
        auto saved = marksBefore.begin();
        for (COnlineBlock& block : module.GetBlockList())
            if (saved != marksBefore.end())
                block.GetMarks() = std::move(*saved++);
        SetStatusText(_("AutoFind cancelled"), 0);
    }
    module.FinishFindRun();
    // The marks the run placed (or took back) reach the mark list and the labels.
    m_doc->RebuildBlockTimes();
    RedrawActiveWindow(false);
    Refresh();
    display.m_data_separator = separator;
    if (target.export_to_file && !written)
        wxLogError(_("The AutoFind values could not be written to %s.\n%s"), target.path, file.GetErrorText());
}

void CMainFrame::OnAutoMarkPeakAnalysis(wxCommandEvent&)
{
    wxLogDebug("CMainFrame::OnAutoMarkPeakAnalysis enter ");
    if (!m_doc || RefuseWhileAcquiring() || !m_doc->HasData(true))
        return;
    CPeakAnalysisSettings settings;
    const EAnalysisDialogResult answer = AnalysisUi().RunPeakAutoMarkDialog(this, *m_doc, settings);
    if (answer == EAnalysisDialogResult::Missing)
    {
        ShowNotAvailable(_("The peak AutoMark dialog"));
        return;
    }
    if (answer == EAnalysisDialogResult::Ok)
    {
        wxBusyCursor busy;
        wxString results;
        const int code = m_doc->GetDataModule().AutoMarkPeaks(settings, results);
        if (code != 0)
            wxLogMessage("%s", GetErrorText(code).Trim());
        if (!results.empty())
            AddJournalText(results);
    }
    RedrawActiveWindow(false);
}

void CMainFrame::RunAdvancedCalculation(int mode)
{
    if (!m_doc)
        return;
    const int context = m_doc->GetMenuChannel();
    CDisplayChannel* channel = context >= 0 ? m_doc->FindDsplChannelByMappedIndex(context) : nullptr;
    if (!channel)
        return;
    uint32_t mask = GetAdvancedCalcMask(mode);
    wxString results;
    const wxString& separator = GetDataSeparator(m_doc->GetDataModule().GetDisplaySettings().m_data_separator);
    // One title for all four modes.
    const EAnalysisDialogResult answer = AnalysisUi().RunAdvancedCalculationDialog(
        this, _("Spirometry Calculations"), *channel, mode, mask, separator, results);
    if (answer == EAnalysisDialogResult::Missing)
        ShowNotAvailable(_("The advanced calculations dialog"));
    if (answer != EAnalysisDialogResult::Ok)
        return;
    AddJournalText(results);
    m_adv_calc_masks[static_cast<size_t>(mode)] = mask;
}

void CMainFrame::OnCalcSpiroData(wxCommandEvent&)
{
    wxLogDebug("CMainFrame::OnCalcSpiroData enter: ");
    RunAdvancedCalculation(0);
}

void CMainFrame::OnCalcECGData(wxCommandEvent&)
{
    wxLogDebug("CMainFrame::OnCalcECGData enter: ");
    RunAdvancedCalculation(1);
}

void CMainFrame::OnCalcBPData(wxCommandEvent&)
{
    wxLogDebug("CMainFrame::OnCalcBPData enter: ");
    RunAdvancedCalculation(2);
}

void CMainFrame::OnCalcPeakData(wxCommandEvent&)
{
    wxLogDebug("CMainFrame::OnCalcPeakData enter: ");
    RunAdvancedCalculation(3);
}

void CMainFrame::OnFlowHeadCalibration(wxCommandEvent&)
{
    if (!m_doc || RefuseWhileAcquiring())
        return;
    if (AnalysisUi().RunFlowHeadCalibration(this, *m_doc) == EAnalysisDialogResult::Missing)
        ShowNotAvailable(_("The flow head calibration dialog"));
}

void CMainFrame::OnCalibrateGases(wxCommandEvent&)
{
    RunGasCalibration(CALCULATION_GAS_SET);
}

void CMainFrame::RunGasCalibration(int set)
{
    if (!m_doc)
        return;
    // With a gas analyser there and its channels chosen, the stretches can be
    // recorded first, step by step, as the chamber's quick calibration does.
    CDisplayChannel* o2 = nullptr;
    CDisplayChannel* co2 = nullptr;
    CDataModule& module = m_doc->GetDataModule();
    CAcquisitionModule& acquisition = module.GetAcquisitionModule();
    if (set == CALCULATION_GAS_SET && !module.IsAcquiring() && acquisition.GetDeviceCount() > 0
        && CKymJU366Device::IsGasAnalyserModel(acquisition.GetPrimaryModel())
        && m_doc->FindGasCalibrationChannels(set, o2, co2))
    {
        const int answer =
            wxMessageBox(_("The calibration reads a stretch of room air and a stretch of calibration gas from the "
                           "recording. Record both now, step by step?\n\nNo: calibrate from the stretches in the "
                           "recording shown."),
                         _("Gas Calibration"), wxYES_NO | wxCANCEL | wxICON_QUESTION, this);
        if (answer == wxCANCEL)
            return;
        if (answer == wxYES)
        {
            if (CMetabolicClosedSystem* guide = GetChamberPanel())
            {
                guide->StartQuickCalibration(set);
                return;
            }
        }
    }
    ApplyGasCalibration(set);
}

void CMainFrame::ApplyGasCalibration(int set)
{
    if (!m_doc)
        return;
    RedrawActiveWindow(false);
    CVgfDocument::GasCalibrationOutcome outcome;
    int code = m_doc->CalibrateGases(set, this, &outcome);
    // Without its channels chosen, the mixing chamber's are offered here.
    if (code == vgf::ERR_CHANNEL_INFO_UNAVAILABLE && set == CALCULATION_GAS_SET)
    {
        const int chosen = ChooseGasCalibrationChannels(set);
        if (chosen == 0)
            return;
        if (chosen > 0)
            code = m_doc->CalibrateGases(set, this, &outcome);
    }
    // Once applied, the code is the recording device's answer, which the
    // calibration of the recorded channels does not depend on.
    if (!outcome.applied)
    {
        if (code == CDataModule::ERR_NOT_AVAILABLE)
            ShowNotAvailable(_("The gas calibration dialog"));
        else if (code == vgf::ERR_CHANNEL_INFO_UNAVAILABLE)
            wxLogMessage(set == CALCULATION_GAS_SET
                             ? _("The gas calibration needs the O2 and CO2 channels of the mixing-chamber calculation. "
                                 "Choose them first: Advanced > Metabolic > Online Mixing Chamber shows the "
                                 "mixing-chamber bar above the charts; the small triangle button at its left offers "
                                 "\"Setup\", and on the \"Settings\" page of that set-up pick the \"CO2 Channel\" "
                                 "and the \"O2 Channel\", then OK.")
                             : _("The gas calibration needs display channels for the O2 and CO2 channels chosen in "
                                 "the RARA System pane."));
        else if (code == vgf::ERR_CALIBRATION_FIT || code == vgf::ERR_CALIBRATION_INSUFFICIENT_DATA)
            wxLogMessage(_("The gas calibration was not applied: the room air and the calibration gas stretches read "
                           "the same for O2 or CO2. Put each pair of cursors on its own stretch."));
        else if (code != 0)
            wxLogMessage("%s", GetErrorText(code).Trim());
    }
    RedrawActiveWindow(false);
}

int CMainFrame::ChooseGasCalibrationChannels(int set)
{
    std::vector<std::pair<int32_t, wxString>> channels;
    int32_t o2 = -1;
    int32_t co2 = -1;
    for (const CDisplayChannel& channel : m_doc->GetDataModule().GetDisplayChannels())
    {
        const wxString title = channel.GetTitle();
        const int32_t number = channel.GetMappedIndex();
        channels.emplace_back(number, title);
        // A title or units naming the gas proposes the channel.
        const wxString named = (title + wxS(" ") + channel.GetUnitsText()).Upper();
        if (co2 < 0 && named.Contains(wxS("CO2")))
            co2 = number;
        else if (o2 < 0 && named.Contains(wxS("O2")) && !named.Contains(wxS("CO2")))
            o2 = number;
    }
    if (channels.size() < 2)
        return -1;
    if (const CKymOnlineCalcData* record = m_doc->GetDataModule().FindOnlineCalcSet(set);
        record && record->m_channels.size() >= 2)
    {
        auto shown = [&](int32_t n) {
            return std::any_of(channels.begin(), channels.end(), [n](const auto& c) { return c.first == n; });
        };
        if (shown(record->m_channels[0]))
            o2 = record->m_channels[0];
        if (shown(record->m_channels[1]))
            co2 = record->m_channels[1];
    }
    // Nothing named or chosen: the first two channels, which the user changes.
    for (const auto& channel : channels)
        if (o2 < 0 && channel.first != co2)
            o2 = channel.first;
        else if (co2 < 0 && channel.first != o2)
            co2 = channel.first;
    CGasChannelsDialog dialog(this, channels, o2, co2);
    if (dialog.ShowModal() != wxID_OK)
        return 0;
    return m_doc->SetGasCalibrationChannels(set, dialog.GetO2Channel(), dialog.GetCO2Channel()) == vgf::RESULT_OK
               ? 1
               : -1;
}

void CMainFrame::OnStimulusResponse(wxCommandEvent&)
{
    if (!m_doc || RefuseWhileAcquiring())
        return;
    std::map<int, wxString> titles;
    m_doc->GetChannelTitleMap(titles);
    CDataModule& module = m_doc->GetDataModule();
    CStimRespMeasurementSettings edited = module.GetStimRespSettings();
    const EAnalysisDialogResult answer = AnalysisUi().RunStimulusResponseDialog(this, titles, edited);
    if (answer == EAnalysisDialogResult::Missing)
        ShowNotAvailable(_("The stimulus-response dialog"));
    if (answer != EAnalysisDialogResult::Ok)
        return;
    const wxString path = AnalysisUi().ChooseStimulusResponseFile(this);
    if (path.empty())
        return;
    const wxFileName chosen(path);
    if (!m_doc->HasData(true))
        return;
    // The module keeps the settings and names every file it could not write.
    if (module.ExportStimulusResponses(chosen.GetPath(), chosen.GetName(), edited) != 0)
        return;
    OpenHelperFile(chosen.GetPath());
}
