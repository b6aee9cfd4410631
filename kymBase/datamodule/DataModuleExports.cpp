// The data module's exports of a stretch of the recording and its EDF/BDF import.
#include "datamodule/DataModule.h"

#include "data/EDFFile.h"
#include "data/ExportParameters.h"
#include "data/Matlab.h"
#include "data/TextImportParameters.h"
#include "data/TextImportStream.h"
#include "foundation/CheckedFile.h"
#include "foundation/CheckedFileOutputStream.h"
#include "foundation/Folders.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace
{
// Block file n of an export: the base name followed by n, then the extension.
wxString NumberedFile(const wxString& path, int n)
{
    // The number is appended without a separator: rec.edf with n = 2 becomes rec2.edf, and
    // rec1.edf becomes rec12.edf in the same folder.
    wxFileName name(path);
    name.SetName(name.GetName() + wxString::Format("%d", n));
    return name.GetFullPath();
}

// NONE stands for an extension that no test recognizes. Both exports then return RESULT_OK with an
// empty report and write no file.
enum class EFormat
{
    NONE,
    TEXT,
    MATLAB,
    DADISP,
    EDF,
    BDF,
    SIMULATION
};

// Picks the format by searching the lower-cased extension for a piece of text, so "XLSX" counts as
// text just as "xls" does. The tests run from top to bottom and the first match wins, so their
// order matters for an extension that contains two of the pieces.
EFormat FormatOf(const wxString& path)
{
    const wxString ext = wxFileName(path).GetExt().Lower();
    if (ext.Contains("txt") || ext.Contains("xls"))
        return EFormat::TEXT;
    if (ext.Contains("mat"))
        return EFormat::MATLAB;
    if (ext.Contains("dat"))
        return EFormat::DADISP;
    if (ext.Contains("edf"))
        return EFormat::EDF;
    if (ext.Contains("bdf"))
        return EFormat::BDF;
    if (ext.Contains("kymsim"))
        return EFormat::SIMULATION;
    return EFormat::NONE;
}

// The errno of the latest write of a checked file on this thread that failed
// since the last call (for the writers below the block's exports); 0 when none.
int LastWriteError()
{
    return CCheckedFile::TakeLastFailureDetails().error;
}

// A failed export's file and the system's reason, when the system gave one.
void KeepWriteFailure(ExportReport& report, const wxString& file, int error)
{
    // Without an errno the report's failure fields stay as they are, and the caller has just the
    // result code to go by.
    if (error == 0)
        return;
    report.failed_file = file;
    report.failure = wxSysErrorMsgStr(error);
}
} // namespace

// Finds the blocks a time range covers by adding up the block durations. Start and duration are
// read and may be rewritten; offset and blockCount are results. With three blocks of 10 s, start
// 15 and duration 10, the second block is returned with offset 5 and blockCount 2, because the end
// at 25 s lies in the third block.
std::list<COnlineBlock>::iterator CDataModule::ExportedBlocks(double& start, double& duration, double& offset,
                                                              int& blockCount)
{
    blockCount = 0;
    // A negative duration asks for the whole recording. The replaced values go back to the caller
    // through the references.
    if (duration < 0.0)
    {
        start = 0.0;
        duration = m_total_time;
    }
    // The blocks the range covers: from the one holding the start to the one holding its end.
    auto first = m_block_list.begin();
    offset = 0.0;
    double blockStart = 0.0;
    bool found = false;
    for (auto it = m_block_list.begin(); it != m_block_list.end(); ++it)
    {
        const double end = blockStart + it->GetDurationSeconds();
        // A start exactly on a seam belongs to the later block: with blocks of 10 s, start 10
        // gives the second block and offset 0.
        if (!found && start >= blockStart && start < end)
        {
            first = it;
            offset = start - blockStart;
            found = true;
        }
        if (found)
        {
            ++blockCount;
            // An end exactly on a seam belongs to the earlier block: start 0 and duration 10 count
            // one block of 10 s, not two. A range running past the recording never meets this
            // test, so the blocks up to the last are counted.
            if (start + duration > blockStart && start + duration <= end)
                break;
        }
        blockStart = end;
    }
    // A start before 0 or at or past the end of the recording falls back to the first block alone,
    // from its beginning. For an empty list the count is 0 and the iterator is end(), so callers
    // must check one of them before dereferencing.
    if (!found)
    {
        first = m_block_list.begin();
        offset = 0.0;
        blockCount = m_block_list.empty() ? 0 : 1;
    }
    return first;
}

// Asks each block in the range what an EDF or BDF file could not hold, without writing one. The
// range goes through the same ExportedBlocks as in Export, so "Block 2" here is the block that
// Export writes to file 2. Start and duration are copies, so the caller's values stay unchanged.
std::vector<wxString> CDataModule::EDFExportLosses(const std::vector<CDisplayChannel*>& channels, double start,
                                                   double duration, bool bdf)
{
    double offset = 0.0;
    int blockCount = 0;
    auto it = ExportedBlocks(start, duration, offset, blockCount);
    std::vector<wxString> losses;
    for (int n = 1; n <= blockCount && it != m_block_list.end(); ++n, ++it)
    {
        // The samples the export will write: the computed channels as it recomputes them.
        it->CalculateComputedChannels(m_acq_settings, m_status_sink);
        // With several blocks the text carries the block number, so the search for duplicates
        // merges repeats within one block while the same loss in two blocks is listed twice.
        for (const wxString& loss : it->EDFStepLosses(channels, bdf))
        {
            const wxString text = blockCount > 1 ? wxString::Format(_("Block %d: %s"), n, loss) : loss;
            if (std::find(losses.begin(), losses.end(), text) == losses.end())
                losses.push_back(text);
        }
    }
    return losses;
}

// Writes the range block by block and records the outcome in m_last_export, which is reset first.
// Text goes to one file, or to one per block if the parameters ask for it; MATLAB goes to one file
// for all blocks; the other formats get a file per block. The first failing block ends the loop,
// and its code is returned.
int CDataModule::Export(const wxString& path, int& blockCount, const std::vector<CDisplayChannel*>& channels,
                        double& start, double& duration, const ExportParameters& parameters)
{
    m_last_export = ExportReport();
    double offset = 0.0;
    auto first = ExportedBlocks(start, duration, offset, blockCount);
    const wxString ext = wxFileName(path).GetExt().Lower();
    // An xls file is written with tabs whatever separator the display settings name.
    const wxString separator = ext.Contains("xls") ? wxString("\t") : GetDataSeparator(m_display_settings.m_data_separator);
    const EFormat format = FormatOf(path);
    // An empty recording is not an error here: the call succeeds with blockCount 0 and no files in
    // the report.
    if (format == EFormat::NONE || blockCount == 0)
        return vgf::RESULT_OK;
    // A range within one block keeps the caller's file name; numbers are added from two blocks on.
    const bool numbered = blockCount != 1;
    // This is also true for MATLAB, although its blocks share one file. Code that needs the
    // per-block file name therefore has to exclude MATLAB as well, as the assignment of the
    // writing variable does.
    const bool separate = format != EFormat::TEXT || (parameters.separate_files && numbered);

    int result = vgf::RESULT_OK;
    // Declared before the two streams so that it is destroyed after them: on an early return the
    // stream on the temporary path goes first.
    std::unique_ptr<CReplacedFile> shared;
    std::unique_ptr<CCheckedFileOutputStream> text;
    std::unique_ptr<CCheckedFile> mat;
    // The file being written and the errno of its failure, for the message.
    wxString writing = path;
    int error = 0;
    if (format == EFormat::TEXT && !separate)
    {
        // The text is written to a temporary path, and Commit follows only after all blocks are
        // written and Close has succeeded.
        shared = std::make_unique<CReplacedFile>(path);
        text = std::make_unique<CCheckedFileOutputStream>(shared->GetTemporaryPath(), "wb");
        if (!text->IsOk())
        {
            KeepWriteFailure(m_last_export, path, text->GetError());
            return vgf::ERR_OPEN_FILE_WRITE;
        }
    }
    else if (format == EFormat::MATLAB)
    {
        shared = std::make_unique<CReplacedFile>(path);
        mat = std::make_unique<CCheckedFile>(shared->GetTemporaryPath(), "wb");
        // The header needs the number of blocks before the first one is written. A failure here
        // sets the result, which skips the loop but still reaches the Close below.
        if (!mat->IsOpened() || !CMatlab().WriteHeader(*mat, blockCount))
            result = vgf::ERR_OPEN_FILE_WRITE;
    }
    // One counter serves the whole MATLAB file; it is handed to each block in turn and not reset
    // between them.
    int32_t markCounter = 0;
    auto it = first;
    // The same offset and duration variables go to each block in turn, and the loop ends once
    // duration is no longer above 0, even if blockCount would allow more.
    for (int n = 1; n <= blockCount && it != m_block_list.end() && result == vgf::RESULT_OK && duration > 0.0;
         ++n, ++it)
    {
        COnlineBlock& block = *it;
        block.CalculateComputedChannels(m_acq_settings, m_status_sink);
        const wxString file = numbered ? NumberedFile(path, n) : path;
        if (separate && format != EFormat::MATLAB)
            writing = file;
        // What the recomputation may have kept is not this export's.
        LastWriteError();
        switch (format)
        {
        case EFormat::TEXT:
            if (separate)
            {
                // One replaced file per block. The stream is declared second and so is destroyed
                // before its target.
                CReplacedFile target(file);
                CCheckedFileOutputStream stream(target.GetTemporaryPath(), "wb");
                if (!stream.IsOk())
                    result = vgf::ERR_OPEN_FILE_WRITE;
                else
                    result = block.ExportText(stream, separator, channels, offset, duration, parameters);
                // Close comes before Commit because a write error may show only when the last
                // buffered data goes out; the short circuit then leaves the target uncommitted.
                if (result == vgf::RESULT_OK && (!stream.Close() || !target.Commit()))
                    result = vgf::ERR_OPEN_FILE_WRITE;
                // A file is listed once it is committed. If block 3 fails after two good ones, the
                // report still names the first two files.
                if (result == vgf::RESULT_OK)
                    m_last_export.files.push_back(file);
                else
                    error = stream.GetError();
            }
            else
                result = block.ExportText(*text, separator, channels, offset, duration, parameters);
            break;
        case EFormat::MATLAB:
            // The number passed is the block's place within this export, counted from 1, not its
            // own block number.
            result = block.ExportMatlab(*mat, channels, offset, duration, n, markCounter, parameters.export_type,
                                        parameters.every_points);
            break;
        case EFormat::DADISP:
            result = block.ExportDADiSP(file, channels, offset, duration, parameters.export_type,
                                        parameters.every_points, parameters.include_titles, parameters.include_time);
            if (result == vgf::RESULT_OK)
                m_last_export.files.push_back(file);
            break;
        case EFormat::EDF:
        case EFormat::BDF:
            // The report itself is handed on, so no file name is added here as it is for text and
            // DADiSP.
            result = block.ExportEDF(file, channels, offset, duration, &m_last_export, format == EFormat::BDF);
            break;
        case EFormat::SIMULATION:
            // The simulator file takes the two chosen traces (indices into the channel
            // list). The list itself, not copies: a display channel made anew resets
            // the shared display state, the window the document shows.
            result = block.ExportSimulationFile(file, channels, offset, duration, parameters.sim_channel_1,
                                                parameters.sim_channel_2, &m_last_export);
            break;
        default: break;
        }
        // The block's own writers keep their failure on this thread.
        if (result != vgf::RESULT_OK && error == 0 &&
            (format == EFormat::DADISP || format == EFormat::EDF || format == EFormat::BDF ||
             format == EFormat::SIMULATION))
            error = LastWriteError();
    }
    // A file of all blocks tells its first failure itself.
    if (text != nullptr && (!text->Close() || (result == vgf::RESULT_OK && !shared->Commit())))
        result = vgf::ERR_OPEN_FILE_WRITE;
    else if (text != nullptr && result == vgf::RESULT_OK)
        m_last_export.files.push_back(path);
    // Read after Close, so that an error raised by the last flush is included.
    if (text != nullptr)
        error = text->GetError();
    if (mat != nullptr)
    {
        // Close runs even when a block has failed, and its outcome is kept apart so that an
        // earlier error code is not overwritten. Commit needs both a good result and a good Close.
        const bool closed = mat->Close();
        if (result == vgf::RESULT_OK && (!closed || !shared->Commit()))
            result = vgf::ERR_OPEN_FILE_WRITE;
        else if (result == vgf::RESULT_OK)
            m_last_export.files.push_back(path);
        error = mat->GetError();
    }
    if (result != vgf::RESULT_OK)
        KeepWriteFailure(m_last_export, writing, error);
    // Start comes back as the offset the loop worked with, which began as seconds into the first
    // exported block. A caller that still needs the time on the recording must keep its own copy.
    start = offset;
    return result;
}

// Exports the same stretch of each selected block, with start counted from the beginning of that
// block rather than of the recording. Selection holds one entry per block in list order, and a
// nonzero entry takes the block. The first failure ends the export.
int CDataModule::ExportScopeData(const wxString& path, int& sweepCount, const std::vector<CDisplayChannel*>& channels,
                                 double start, double duration, const std::vector<int>& selection,
                                 const ExportParameters& parameters)
{
    sweepCount = 0;
    m_last_export = ExportReport();
    const wxString ext = wxFileName(path).GetExt().Lower();
    // A narrower choice than FormatOf: edf, bdf and kymsim end as NONE here, and the call returns
    // RESULT_OK with no sweep written.
    const EFormat format = ext.Contains("txt") || ext.Contains("xls") ? EFormat::TEXT
                           : ext.Contains("mat")                      ? EFormat::MATLAB
                           : ext.Contains("dat")                      ? EFormat::DADISP
                                                                      : EFormat::NONE;
    if (format == EFormat::NONE)
        return vgf::RESULT_OK;
    const wxString separator = ext.Contains("xls") ? wxString("\t") : GetDataSeparator(m_display_settings.m_data_separator);
    // The pointers refer to elements of a std::list and stay valid as long as those blocks are not
    // removed.
    std::vector<COnlineBlock*> sweeps;
    size_t index = 0;
    // Blocks beyond the end of a short selection are left out. With four blocks and the selection
    // {1, 0, 1}, the first and third are taken.
    for (COnlineBlock& block : m_block_list)
        if (index < selection.size() && selection[index++] != 0)
            sweeps.push_back(&block);
    std::unique_ptr<CReplacedFile> shared;
    std::unique_ptr<CCheckedFile> mat;
    int result = vgf::RESULT_OK;
    wxString writing = path;
    int error = 0;
    if (format == EFormat::MATLAB)
    {
        shared = std::make_unique<CReplacedFile>(path);
        mat = std::make_unique<CCheckedFile>(shared->GetTemporaryPath(), "wb");
        // "n" says how many sweeps follow.
        if (!mat->IsOpened() || !CMatlab().WriteHeader(*mat, static_cast<int32_t>(sweeps.size())))
            result = vgf::ERR_OPEN_FILE_WRITE;
    }
    int32_t markCounter = 0;
    // With nothing selected the loop does not run, but a MATLAB file is still completed, with a
    // header that announces 0 sweeps.
    for (size_t n = 1; n <= sweeps.size() && result == vgf::RESULT_OK; ++n)
    {
        COnlineBlock& block = *sweeps[n - 1];
        // Fresh copies for each sweep, so that every sweep starts from the same window. Export
        // instead carries one pair of variables from block to block.
        double from = start;
        double left = duration;
        // Counted before the sweep is written, so the count includes one whose export fails.
        ++sweepCount;
        block.CalculateComputedChannels(m_acq_settings, m_status_sink);
        // Numbered by place among the selected sweeps, even when there is just one: for the
        // selection {1, 0, 1} the third block goes to run2.txt.
        const wxString file = NumberedFile(path, static_cast<int>(n));
        if (format != EFormat::MATLAB)
            writing = file;
        LastWriteError();
        if (format == EFormat::TEXT)
        {
            CReplacedFile target(file);
            CCheckedFileOutputStream stream(target.GetTemporaryPath(), "wb");
            result = stream.IsOk() ? block.ExportText(stream, separator, channels, from, left, parameters)
                                   : vgf::ERR_OPEN_FILE_WRITE;
            if (result == vgf::RESULT_OK && (!stream.Close() || !target.Commit()))
                result = vgf::ERR_OPEN_FILE_WRITE;
            if (result == vgf::RESULT_OK)
                m_last_export.files.push_back(file);
            else
                error = stream.GetError();
        }
        else if (format == EFormat::DADISP)
        {
            result = block.ExportDADiSP(file, channels, from, left, parameters.export_type, parameters.every_points,
                                        parameters.include_titles, parameters.include_time);
            if (result == vgf::RESULT_OK)
                m_last_export.files.push_back(file);
            else
                error = LastWriteError();
        }
        else
            result = block.ExportMatlab(*mat, channels, from, left, static_cast<int32_t>(n), markCounter,
                                        parameters.export_type, parameters.every_points);
    }
    if (mat != nullptr)
    {
        const bool closed = mat->Close();
        if (result == vgf::RESULT_OK && (!closed || !shared->Commit()))
            result = vgf::ERR_OPEN_FILE_WRITE;
        else if (result == vgf::RESULT_OK)
            m_last_export.files.push_back(path);
        error = mat->GetError();
    }
    if (result != vgf::RESULT_OK)
        KeepWriteFailure(m_last_export, writing, error);
    return result;
}

// Tells whether a file can be imported, without touching the document. An empty reason means yes.
// The signal list is cleared first and filled only for an importable file, so after a refusal it
// is empty.
bool CDataModule::CheckEDFFile(const wxString& path, wxString* reason, std::vector<SEDFSignalSummary>* signals) const
{
    if (signals != nullptr)
        signals->clear();
    CEDFFile file;
    wxString why = file.Open(path) == 0 ? file.CheckImportable() : file.GetOpenError();
    if (reason != nullptr)
        *reason = why;
    if (why.empty() && signals != nullptr)
        for (int s = 0; s < file.GetSignalCount(); ++s)
            signals->push_back(file.GetSignalSummary(s));
    return why.empty();
}

namespace
{
// Signals named one after the other: 65 ("F1"), 66 ("F2"), ...
wxString NamedSignals(const CEDFFile& file, const std::vector<int>& signals)
{
    // Indices count from 0 and the displayed numbers from 1: index 64 is shown as 65.
    wxString named;
    for (const int s : signals)
        named += (named.empty() ? wxString() : wxString(", ")) +
                 wxString::Format(wxT("%d (\"%s\")"), s + 1, file.GetLabel(s));
    return named;
}
} // namespace

// Turns an EDF or BDF file into one new block at the end of the recording. Settings and block are
// prepared as local copies and stored only after the block import succeeds, so a failure leaves
// the block list and the acquisition settings as they were. The notes of the previous import are
// cleared in either case.
bool CDataModule::ImportEDFFile(const wxString& path, int32_t* result, wxString* reason, const std::vector<int>* chosen)
{
    // The reason is written even when it is empty, so no old text remains in the caller's string.
    // That happens when the block import fails, which yields a code alone.
    auto fail = [&](int32_t code, const wxString& why = wxString()) {
        if (result != nullptr)
            *result = code;
        if (reason != nullptr)
            *reason = why;
        return false;
    };
    m_last_import_notes.clear();
    CEDFFile file;
    if (file.Open(path) != 0)
        return fail(vgf::ERR_OPEN_FILE_READ, file.GetOpenError());
    if (const wxString unusable = file.CheckImportable(); !unusable.empty())
        return fail(vgf::ERR_OPEN_FILE_READ, unusable);
    const int signals = file.GetSignalCount();

    // The signals that become channels: those chosen, in the file's order, or as
    // many as the document holds of those that can be channels.
    std::vector<int> taken;
    // Both branches leave the indices ascending, which the binary search below relies on.
    if (chosen != nullptr)
    {
        taken = *chosen;
        // Duplicates are removed before the count is checked: {5, 2, 5} becomes {2, 5}, so signal
        // index 2 goes to input 0 and index 5 to input 1.
        std::sort(taken.begin(), taken.end());
        taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
        const bool usable = !taken.empty() && static_cast<int>(taken.size()) <= MOST_IMPORTED_SIGNALS &&
                            std::all_of(taken.begin(), taken.end(), [&](int s) { return file.IsImportable(s); });
        if (!usable)
            return fail(vgf::ERR_INVALID_CHANNEL,
                        wxString::Format(_("Choose between 1 and %d of the file's signals of at least one sample a "
                                           "second."),
                                         MOST_IMPORTED_SIGNALS));
    }
    else
        for (int s = 0; s < signals && static_cast<int>(taken.size()) < MOST_IMPORTED_SIGNALS; ++s)
            if (file.IsImportable(s))
                taken.push_back(s);
    // Every signal left out is named, with why.
    std::vector<wxString> notes;
    std::vector<int> unchosen;
    int importable = 0;
    for (int s = 0; s < signals; ++s)
    {
        // A signal that cannot be a channel gets a note of its own. Usable ones that were not
        // taken are collected for one shared note.
        if (!file.IsImportable(s))
            notes.push_back(file.WhyNotImportable(s) + wxT(" ") + _("It was not imported."));
        else if (!std::binary_search(taken.begin(), taken.end(), s))
            unchosen.push_back(s);
        importable += file.IsImportable(s) ? 1 : 0;
    }
    if (!unchosen.empty())
        notes.push_back(wxString::Format(
            wxPLURAL("The file holds %d signals that can be channels; a document holds %d. This one was not "
                     "imported (%s): %s.",
                     "The file holds %d signals that can be channels; a document holds %d. These %zu were not "
                     "imported (%s): %s.",
                     unchosen.size()),
            importable, MOST_IMPORTED_SIGNALS, unchosen.size(),
            chosen != nullptr ? _("not chosen") : _("the first ones fill the document"),
            NamedSignals(file, unchosen)));

    // The settings are prepared on a copy and take effect only with the block. The
    // block takes the highest rate of the signals taken: the signals at that rate
    // keep their samples, and none loses a band it holds.
    CAcquisitionSettings settings = m_acq_settings;
    // The file's signals were recorded by another program, not by the recorder
    // connected now: a document made of them names no recorder.
    if (m_block_list.empty())
        settings.ClearDeviceNameSN();
    // For taken signals at 1, 256 and 512 samples a second the block runs at 512.
    double highest = 0.0;
    for (const int s : taken)
        highest = std::max(highest, file.GetSignalRate(s));
    settings.m_speed = highest;
    std::vector<CChannelUnitsSettings>& inputs = settings.GetAnalogUnitsSettings();
    const auto wanted = static_cast<int>(taken.size());
    // The list grows when needed but is not shrunk; inputs past the taken signals are switched off
    // in the loop below.
    if (static_cast<int>(inputs.size()) < wanted)
        inputs.resize(static_cast<size_t>(wanted));
    settings.m_num_analog_inputs = std::max<int32_t>(settings.m_num_analog_inputs, wanted);
    // One bit per used input: three signals set bits 0, 1 and 2, which gives 7. The 64-bit one
    // keeps the shift defined for inputs beyond the range of an int.
    uint64_t used = 0;
    for (int k = 0; k < static_cast<int>(inputs.size()); ++k)
    {
        CChannelUnitsSettings& input = inputs[static_cast<size_t>(k)];
        if (k < wanted)
        {
            const int s = taken[static_cast<size_t>(k)];
            // The defaults come first, since they would otherwise overwrite the title and units
            // set next; they also drop what an earlier use of this input left behind.
            input.SetDefaults();
            input.SetTitle(file.GetLabel(s));
            input.SetUnits(file.GetPhysicalDimension(s));
            input.SetHardwareUnits(file.GetPhysicalDimension(s));
            input.SetModeIndex(0);
            used |= uint64_t{1} << k;
            settings.m_displayed.set(static_cast<size_t>(k));
        }
        else
        {
            // Mode index -1 marks an input without a signal, against 0 for those taken. The input
            // list may be longer than the display bits, hence the check before the reset.
            input.SetModeIndex(-1);
            if (k < static_cast<int>(settings.m_displayed.size()))
                settings.m_displayed.reset(static_cast<size_t>(k));
        }
    }
    // The channel bits have to be in place before the masks are updated from the settings.
    settings.SetAnalogChannelBits(used);
    settings.UpdateChannelMasks(false);

    COnlineBlock block(m_online_block);
    // Numbers count from 0 and the block is not in the list yet, so a document with three blocks
    // gives the new one number 3 and the folder blk3.
    block.SetBlockNumber(static_cast<int32_t>(m_block_list.size()));
    const wxString folder = JoinPath(GetBlockFilesFolder(), wxString::Format("blk%d", block.GetBlockNumber()));
    std::vector<wxString> blockNotes;
    const int32_t code =
        block.ImportEDFFile(settings, file, folder, m_status_sink, m_progress_sink, &blockNotes, &taken);
    // Closed before the code is looked at, so that success and failure both release the file.
    file.Close();
    if (code != vgf::RESULT_OK)
        return fail(code);
    // What was left out first, then what the block import read and changed.
    notes.insert(notes.end(), blockNotes.begin(), blockNotes.end());
    // From here on the document changes. The time axis is updated last because the new block must
    // already be in the list.
    m_last_import_notes = std::move(notes);
    m_acq_settings = settings;
    m_block_list.push_back(std::move(block));
    UpdateTimeAxis();
    if (result != nullptr)
        *result = vgf::RESULT_OK;
    return true;
}

// Either adds a file's columns to the last block or turns the file into one or more new blocks.
// The new blocks join the recording together at the end, so an error in a later block adds none of
// them. The notes of the previous import are cleared even if this one fails.
int CDataModule::ImportTextFile(CTextImportParameters parameters)
{
    m_last_import_notes.clear();
    std::vector<wxString> notes;
    // Columns added to a block need one; without any the file becomes a block of its own.
    if (parameters.m_load_mode == CTextImportParameters::LOAD_APPEND_CHANNELS && !m_block_list.empty())
    {
        // Works directly on the last block and the document's own settings, not on copies as the
        // path below does.
        const int32_t result =
            m_block_list.back().ImportAppendFile(m_acq_settings, parameters, m_status_sink, m_progress_sink, &notes);
        if (result != vgf::RESULT_OK)
            return result;
        m_last_import_notes = std::move(notes);
        UpdateTimeAxis();
        return vgf::RESULT_OK;
    }
    CTextImportStream in(parameters.m_file_name);
    if (!in.IsOk())
        return vgf::ERR_OPEN_FILE_READ;
    // The blocks take the rate the parameters give them.
    CAcquisitionSettings settings = m_acq_settings;
    settings.m_speed = parameters.m_standard_speed;
    // Holds the new blocks until the whole file has been read; an early return discards them.
    std::list<COnlineBlock> blocks;
    wxString pending;
    bool more = true;
    wxDateTime start = wxDateTime::Now();
    int64_t samples = 0;
    // One stream is read across all passes. The pending text, the start time and the flag for more
    // data are handed from one block's import to the next.
    while (more)
    {
        COnlineBlock& block = blocks.emplace_back(m_online_block);
        // The new block is already counted in the local list, hence the minus 1: with two blocks
        // in the document the first new one gets 2 + 1 - 1 = 2, the next 3.
        block.SetBlockNumber(static_cast<int32_t>(m_block_list.size() + blocks.size() - 1));
        const wxString folder = JoinPath(GetBlockFilesFolder(), wxString::Format("blk%d", block.GetBlockNumber()));
        std::vector<wxString> blockNotes;
        const int32_t result = block.ImportFile(settings, parameters, folder, m_status_sink, m_progress_sink, in.Get(),
                                                pending, more, start, &blockNotes);
        if (result != vgf::RESULT_OK)
            return result;
        // Summed over the whole file, so a single block without samples is accepted and just a
        // total of 0 is refused.
        samples += block.GetPointCount();
        // Every block of the file is converted alike: said once.
        if (notes.empty())
            notes = std::move(blockNotes);
    }
    // A file without a data line is not a recording.
    if (samples == 0)
        return vgf::ERR_NO_DATA_RECORDED;
    // Of the working copy only the rate is taken over into the document's settings.
    m_acq_settings.m_speed = settings.m_speed;
    // Splicing moves the list nodes without copying a block and leaves the local list empty.
    m_block_list.splice(m_block_list.end(), blocks);
    m_last_import_notes = std::move(notes);
    UpdateTimeAxis();
    return vgf::RESULT_OK;
}
