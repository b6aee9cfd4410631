// The offline analyses that run over the whole document: every block in order, its
// computed channels recalculated first, then the block's own pass.
#include "datamodule/DataModule.h"

#include "analysis/ActionPotentialAnalysis.h"
#include "analysis/AutoMarkProgress.h"
#include "analysis/ECGBeatRecord.h"

#include <wx/intl.h>

namespace
{
// A block's pass gives its rows' times (element `entry`) in seconds into the block;
// the rows of a whole file name their moments on the recording's axis, as a selection's
// rows do, so that each shows its time as the time mode says.
void PlaceBlockRowTimes(std::vector<std::vector<double>>& rows, size_t from, size_t entry, double blockStart)
{
    // Only rows from index `from` on belong to this block; shifting earlier ones would add a
    // second offset to times already placed. In a block that starts at 60 s, a time of 2.5 becomes
    // 62.5. Rows too short to hold the entry are left alone.
    for (size_t j = from; j < rows.size(); ++j)
        if (rows[j].size() > entry)
            rows[j][entry] += blockStart;
}
} // namespace

// The shared walk of the whole-document analyses: it calls the pass on each block in list order
// and returns how many blocks were passed. A skipped block takes no number, so three blocks with
// the last still recording show 1 and 2 and return 2.
int CDataModule::ForEachBlockAnalyzed(IAutoMarkProgress* progress, const std::function<void(COnlineBlock&)>& pass,
                                      const wxString& format, const CStatusText& recalculation)
{
    // A caller's own format must hold exactly one %d, since it is filled with the int number.
    const wxString text = format.empty() ? _("Analyzing Block: %d") : format;
    int number = 1;
    for (COnlineBlock& block : m_block_list)
    {
        // The worker writes the channels of the block being recorded.
        if (&block == m_recording_block && IsAcquiring())
            continue;
        // Shown before the work, so the text names the block now being analysed.
        if (progress)
            progress->ShowStatus(wxString::Format(text, number));
        ++number;
        // Has to precede the pass, which would otherwise read computed channels that no longer
        // match the settings.
        block.CalculateComputedChannels(m_acq_settings, recalculation);
        pass(block);
    }
    // The counter starts at 1 and is raised once for each block, so one less is the count; an
    // empty list gives 0.
    return number - 1;
}

int CDataModule::AnalyzeBlocks(const COfflineCalcData& settings, std::vector<CSampleStore>& traces,
                               std::vector<std::vector<double>>& rows, std::vector<wxString>& markTexts,
                               std::vector<wxString>& labels, IAutoMarkProgress* progress)
{
    ForEachBlockAnalyzed(progress, [&](COnlineBlock& block) {
        // Taken anew for each block, before its pass appends. Rows the caller already had, and
        // those of earlier blocks, lie below it and are not shifted again.
        const size_t before = rows.size();
        block.AnalyzeActionPotentials(settings, traces, rows, markTexts, labels);
        // The block's start is summed over the list itself, so it counts every block in front,
        // whether or not that block was analysed.
        PlaceBlockRowTimes(rows, before, APE_TIME, BlockAxisStart(block));
    });
    return 0;
}

int CDataModule::AnalyzeBlocksCardiac(const COfflineCalcData& settings, std::vector<CSampleStore>& traces,
                                      std::vector<std::vector<double>>& rows, std::vector<wxString>& markTexts,
                                      IAutoMarkProgress* status, const CPressureRange* range,
                                      CBPLeftOut* leftOut)
{
    // front() on an empty list is undefined, so a document without blocks gets an invalid date
    // instead. Every block receives this same date, whatever its own start.
    const wxDateTime documentStart =
        m_block_list.empty() ? wxDateTime() : m_block_list.front().GetStartTime();
    ForEachBlockAnalyzed(status, [&](COnlineBlock& block) {
        const size_t before = rows.size();
        block.AnalyzeBloodPressure(settings, traces, rows, markTexts, status, documentStart, range, leftOut);
        // The time stands in element 1 of these rows, as it does for the lymph rows, and not at
        // APE_TIME.
        PlaceBlockRowTimes(rows, before, 1, BlockAxisStart(block));
    });
    return 0;
}

int CDataModule::AnalyzeBlocksLymph(const COfflineCalcData& settings, std::vector<std::vector<double>>& rows,
                                    std::vector<wxString>& labels, IAutoMarkProgress* progress)
{
    ForEachBlockAnalyzed(progress, [&](COnlineBlock& block) {
        const size_t before = rows.size();
        block.AnalyzeLymphContractions(settings, rows, labels);
        PlaceBlockRowTimes(rows, before, 1, BlockAxisStart(block));
    });
    return 0;
}

// The rows are not moved onto the recording's axis here: they stay as each block's pass gives
// them. The progress object serves both the walk and the pass inside it.
int CDataModule::AnalyzeBlocksSegments(const COfflineCalcData& settings, std::vector<std::vector<double>>& results,
                                       std::vector<wxString>& labels, int32_t breathByBreath,
                                       IAutoMarkProgress* progress)
{
    ForEachBlockAnalyzed(progress, [&](COnlineBlock& block) {
        block.AnalyzeSegments(settings, results, labels, breathByBreath, progress);
    });
    return 0;
}

int CDataModule::AnalyzeBlocksHeartRate(int32_t channel, std::vector<ECGBeatRecord>& records,
                                        std::vector<CSampleStore>& windows, const std::vector<double>& parameters,
                                        IAutoMarkProgress* progress)
{
    const wxDateTime reference = m_block_list.empty() ? wxDateTime() : m_block_list.front().GetStartTime();
    ForEachBlockAnalyzed(progress, [&](COnlineBlock& block) {
        // The boundary is a beat index from NextBeatIndex, not a row count; PlaceBeatsOnAxis takes
        // the same index, so the two calls must stay around the pass that adds the beats.
        const size_t before = NextBeatIndex(records);
        block.AnalyzeHeartRate(channel, records, windows, 0, -1, parameters, reference, progress);
        PlaceBeatsOnAxis(records, before, BlockAxisStart(block));
    });
    return 0;
}

// Unlike the other analyses, the pass itself receives the block's start, so the records need no
// shifting afterwards.
int CDataModule::AnalyzeBlocksSpikes(int32_t channel, std::vector<int32_t>& positions,
                                     std::vector<SpikeRecord>& records, std::vector<CSampleStore>& waveforms,
                                     const std::vector<double>& parameters, IAutoMarkProgress* progress)
{
    // Spike times run on the document's axis: each block starts where the last ended.
    double offset = 0.0;
    ForEachBlockAnalyzed(progress, [&](COnlineBlock& block) {
        block.AnalyzeSpikes(channel, positions, records, waveforms, 0, -1, parameters, progress, offset);
        // Raised only after the pass has used it: with blocks of 10 s and 5 s the passes get 0 and
        // 10, and 15 is left at the end.
        offset += block.GetDurationSeconds();
    });
    return 0;
}
