// Analysis runs over the blocks that the walks of DataModuleBlockAnalyses.cpp do not
// cover: electroretinogram sweeps, the metabolic block under the display, the closed
// chamber, automatic peak marking, event-related epochs and dose-response records,
// and the blood-pressure result line for the journal.
#include "datamodule/DataModule.h"

#include "analysis/AutoMarkProgress.h"
#include "analysis/BPParameters.h"
#include "analysis/ChamberGasResult.h"
#include "analysis/DoseResponseData.h"
#include "analysis/ERGSweepSummary.h"
#include "analysis/ERPGroupData.h"
#include "analysis/PeakAnalysisSettings.h"
#include "foundation/CFormat.h"
#include "foundation/Folders.h"

#include <wx/intl.h>

// The one reference variable is captured for the whole run, so each block's pass gets it as the
// passes before left it; the blocks must therefore be visited in list order. The result is 0
// whatever happened, and the number of sweeps reaches only the status text.
int CDataModule::AnalyzeSweeps(const COfflineCalcData& settings, std::vector<CSampleStore>& signals,
                               IAutoMarkProgress* progress, std::vector<CERGSweepSummary>& summaries)
{
    // Each sweep's time counts from the one before; the first from the recording's start.
    wxDateTime reference = m_start_time;
    const int sweeps = ForEachBlockAnalyzed(
        progress, [&](COnlineBlock& block) { block.SummarizeERGSweep(settings, reference, signals, summaries); },
        _("Analyzing Sweep: %d"));
    // A document in which no block was analysed ends without a closing message.
    if (progress && sweeps > 0)
        progress->ShowStatus(wxString::Format(_("Finished Analyzing %d Sweeps."), sweeps));
    return 0;
}

// Finds the block whose span [before, before + duration) holds t, with its start, its end and the
// offset into it. For blocks of 10 s and 5 s, t = 12 fails 12 < 10, then passes 12 - 10 = 2 < 5
// and gives {second block, 10, 15, 2}. At t = 15, the recording's end, the result is the empty
// one, so callers must test the block pointer. A negative t falls to the first block with a
// length, with a negative offset.
CDataModule::AxisBlock CDataModule::BlockAtAxisTime(double t)
{
    double before = 0.0;
    for (COnlineBlock& block : m_block_list)
    {
        const double duration = block.GetDurationSeconds();
        if (t - before < duration)
            return {&block, before, before + duration, t - before};
        before += duration;
    }
    return {};
}

int CDataModule::AnalyzeMetabolicBlock(const COfflineCalcData& settings, std::vector<std::vector<double>>& results,
                                       std::vector<wxString>& labels, wxDateTime& blockStart, int32_t option,
                                       IAutoMarkProgress* status)
{
    // The middle of the display decides, not its left edge: a display from 100 s that is 60 s wide
    // asks for the block at 130 s.
    const AxisBlock at = BlockAtAxisTime(m_display_start + m_display_width / 2.0);
    // The worker writes the channels of the block being recorded.
    if (at.block == nullptr || (at.block == m_recording_block && IsAcquiring()))
        return 0;
    // Set only once a block is accepted; on the early return of 0 the caller's blockStart, results
    // and labels are as they were passed in.
    blockStart = at.block->GetStartTime();
    return at.block->AnalyzeSegments(settings, results, labels, option, status);
}

int CDataModule::AnalyzeClosedChamberBlocks(std::vector<CChamberGasResult>& results)
{
    // The channel list is copied once, so every block is measured with the same channels even if
    // the settings change during the run.
    const std::vector<int32_t> channels = m_rara_calc.m_channels;
    ForEachBlockAnalyzed(
        nullptr, [&](COnlineBlock& block) { block.MeasureChamberGas(channels, results); }, {}, m_status_sink);
    return 0;
}

// Marks the blocks in order with one shared settings object, whose flags carry the state of the
// search from block to block.
int CDataModule::AutoMarkPeaks(CPeakAnalysisSettings& settings, wxString& output)
{
    // The marks go into the blocks, one of which the worker may be writing.
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    // A negative start mark means there is no mark to wait for, so the start condition counts as
    // met from the beginning.
    if (settings.m_start_mark < 0)
        settings.m_flags |= CPeakAnalysisSettings::START_MET;
    uint8_t first = 1;
    // Marks are counted over all blocks before and after the run. The document is flagged as
    // modified only when the totals differ: 12 before and 15 after sets the flag, 12 and 12 does
    // not.
    const size_t marksBefore = [&] {
        size_t n = 0;
        for (const COnlineBlock& block : m_block_list)
            n += block.GetMarks().size();
        return n;
    }();
    size_t marksAfter = 0;
    for (COnlineBlock& block : m_block_list)
    {
        // Tested before each block, so an end condition met in one block keeps the later ones from
        // being marked.
        if (settings.m_flags & CPeakAnalysisSettings::END_MET)
            break;
        // Must come before the marking, which may run on a computed channel.
        block.CalculateComputedChannels(m_acq_settings, m_status_sink);
        block.AutoMarkPeaks(settings, output, m_display_settings, first);
    }
    for (const COnlineBlock& block : m_block_list)
        marksAfter += block.GetMarks().size();
    if (marksAfter != marksBefore)
        SetModifiedFlags(MODIFIED_DOCUMENT);
    RebuildAllMarks();
    return 0;
}

// The same groups go to every block's pass, so the epochs of the whole document are gathered
// together.
int CDataModule::AnalyzeBlocksERP(const COfflineCalcData& settings, std::vector<CERPGroupData>& groups)
{
    ForEachBlockAnalyzed(
        nullptr, [&](COnlineBlock& block) { block.GatherERPEpochs(settings, groups); }, {}, m_status_sink);
    return 0;
}

// Walks the list itself and hands each block the status sink. The same record and results pass
// through all blocks in list order.
int CDataModule::GatherDoseResponseData(std::vector<CDoseResponseData>& results, CDoseResponseData& record,
                                        const COfflineCalcData& settings)
{
    for (COnlineBlock& block : m_block_list)
    {
        if (&block == m_recording_block && IsAcquiring())
            continue;
        block.GatherDoseResponse(results, record, settings, m_status_sink);
    }
    return 0;
}

wxString CDataModule::GetBPResultsLine(wxString& text, int row)
{
    text.clear();
    if (row < 0 || row >= BP_CALC_COUNT)
        return text;
    CKymOnlineCalcData& store = m_bp_calc[row];
    const wxString& separator = GetDataSeparator(m_display_settings.m_data_separator);
    const auto& names = BPParameterShortNames();
    // While recording the worker writes the row: take the last one it published whole.
    std::vector<double> values;
    if (IsAcquiring())
        store.ReadResults(values);
    else
        values = store.m_results;
    // The heading line is written once: state 1 asks for it, and moving to 2 keeps it off the
    // following lines.
    if (store.m_switched_on == 1)
    {
        store.m_switched_on = 2;
        for (int32_t parameter : store.m_selectedResults)
        {
            // An index without a name still gets its separator below, so the headings stay above
            // their values.
            if (parameter >= 0 && static_cast<size_t>(parameter) < names.size())
                text += names[static_cast<size_t>(parameter)];
            text += separator;
        }
        text += "\n";
    }
    for (int32_t parameter : store.m_selectedResults)
    {
        // A selected parameter beyond the results, such as index 7 of 5 values, is written as
        // 0.000000 instead of being dropped, which would shift the later columns. The C locale
        // keeps the decimal mark a point, so it cannot be confused with a comma separator.
        const double value =
            parameter >= 0 && static_cast<size_t>(parameter) < values.size() ? values[static_cast<size_t>(parameter)]
                                                                              : 0.0;
        text += FormatCLocale("%f", value) + separator;
    }
    text += "\n";
    return text;
}
