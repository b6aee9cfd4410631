// The auxiliary members of the experiment container: sequences and output
// states, events and preset marks, EEG montages with the ERP values, macros,
// metabolic protocols, the online metabolic graph and the eye-tracking
// settings. Readers go through the settings reader, so a damaged member
// changes nothing.
#include "datamodule/DataModule.h"

#include "data/BlockMembers.h"
#include "datamodule/SettingsMemberKind.h"
#include "foundation/CLocaleTextOutputStream.h"
#include "foundation/DiagnosticLog.h"
#include "foundation/ResultCodes.h"

#include <wx/zipstrm.h>

namespace {

using Writer = void (CExperimentSettings::*)(wxCLocaleTextOutputStream&) const;

// The member pointer picks which part of the settings is written, so all the writers share one
// text format: DOS line ends and UTF-8. The text wrapper lives only for this call and does not own
// the stream, which stays open for the caller.
void WriteWith(const CExperimentSettings& settings, wxOutputStream& stream, Writer write)
{
    wxCLocaleTextOutputStream out(stream, wxEOL_DOS, wxConvUTF8);
    (settings.*write)(out);
}

// The checked writers: nothing is written to a stream that is not good.
int CheckedWrite(const CExperimentSettings& settings, wxOutputStream& stream, Writer write, int error,
                 const char* logText)
{
    // Nothing has been written when the error returns. Each caller supplies its own error code and
    // log text.
    if (!stream.IsOk())
    {
        if (IsDiagnosticLogOn())
            WriteDiagnosticLog(logText);
        return error;
    }
    WriteWith(settings, stream, write);
    return vgf::RESULT_OK;
}

} // namespace

// The captured settings are a temporary that lives until the whole call has returned, so the
// reference passed down stays valid while the text is written.
int CDataModule::WriteSequenceFile(wxOutputStream& stream)
{
    return CheckedWrite(CaptureExperimentSettings(), stream, &CExperimentSettings::WriteSequences,
                        vgf::ERR_SEQUENCE_FILE_CREATE, "COnlineBlock::WriteSequenceFile: Error creating file\n");
}

int CDataModule::WriteEventFile(wxOutputStream& stream)
{
    return CheckedWrite(CaptureExperimentSettings(), stream, &CExperimentSettings::WriteEvents,
                        vgf::ERR_SEQUENCE_FILE_CREATE, "COnlineBlock::WriteSequenceFile: Error creating file\n");
}

// Reports a bad stream with the buffer file's write error, not with the code the sequence and
// event writers use.
int CDataModule::WriteGenPrefFile(wxOutputStream& stream)
{
    return CheckedWrite(CaptureExperimentSettings(), stream, &CExperimentSettings::WriteGenPref,
                        vgf::ERR_BUFFER_FILE_WRITE, "COnlineBlock::WriteGenPrefFile: Error creating file\n");
}

// Goes past the stream check: the result is RESULT_OK whatever state the stream is in, so a caller
// that must know asks the stream itself.
int CDataModule::WriteEEGSettings(wxOutputStream& stream)
{
    WriteWith(CaptureExperimentSettings(), stream, &CExperimentSettings::WriteEEG);
    return vgf::RESULT_OK;
}

int CDataModule::WriteMacros(wxOutputStream& stream)
{
    WriteWith(CaptureExperimentSettings(), stream, &CExperimentSettings::WriteMacros);
    return vgf::RESULT_OK;
}

// Replaces the whole list, so protocols added since are dropped and references to old entries
// become invalid. The count has to be taken from the fresh list straight away, while it holds
// nothing but built-in protocols.
void CDataModule::ResetProtocols()
{
    m_protocols = CreateBuiltInProtocols();
    m_builtin_protocol_count = m_protocols.size();
}

int CDataModule::WriteMetabolicProtocols(wxOutputStream& stream)
{
    WriteWith(CaptureExperimentSettings(), stream, &CExperimentSettings::WriteMetabolicProtocols);
    return vgf::RESULT_OK;
}

// Written through the settings writer by member kind, not through a captured copy, and its result
// is passed on.
int CDataModule::WriteOnlineGraphSetup(wxOutputStream& stream)
{
    // The writer needs a size counter; this one starts at 0 and is dropped, as the caller has no
    // total to add to.
    uint32_t total = 0;
    return WriteSettingsFile(stream, total, SETTINGS_MEMBER_MET_GRAPH);
}

int CDataModule::WriteGazePointSettings(wxOutputStream& stream)
{
    uint32_t total = 0;
    return WriteSettingsFile(stream, total, SETTINGS_MEMBER_GAZEPOINT);
}

// The kind is given twice, once as itself and once to look up the member's name; both must be the
// same constant, here and in the readers below.
int CDataModule::ReadSequenceFile(wxInputStream& stream)
{
    return ReadSettingsFile(stream, SETTINGS_MEMBER_SEQUENCES, GetSettingsMemberName(SETTINGS_MEMBER_SEQUENCES), true);
}

int CDataModule::ReadEventFile(wxInputStream& stream)
{
    return ReadSettingsFile(stream, SETTINGS_MEMBER_EVENTS, GetSettingsMemberName(SETTINGS_MEMBER_EVENTS), true);
}

int CDataModule::ReadEEGSettings(wxInputStream& stream)
{
    return ReadSettingsFile(stream, SETTINGS_MEMBER_EEG, GetSettingsMemberName(SETTINGS_MEMBER_EEG), true);
}

int CDataModule::ReadMacros(wxInputStream& stream)
{
    return ReadSettingsFile(stream, SETTINGS_MEMBER_MACROS, GetSettingsMemberName(SETTINGS_MEMBER_MACROS), true);
}

int CDataModule::ReadMetabolicProtocols(wxInputStream& stream)
{
    return ReadSettingsFile(stream, SETTINGS_MEMBER_METABOLIC, GetSettingsMemberName(SETTINGS_MEMBER_METABOLIC),
                            true);
}

int CDataModule::ReadOnlineGraphSetup(wxInputStream& stream)
{
    return ReadSettingsFile(stream, SETTINGS_MEMBER_MET_GRAPH, GetSettingsMemberName(SETTINGS_MEMBER_MET_GRAPH),
                            true);
}

int CDataModule::ReadGazePointSettings(wxInputStream& stream)
{
    return ReadSettingsFile(stream, SETTINGS_MEMBER_GAZEPOINT, GetSettingsMemberName(SETTINGS_MEMBER_GAZEPOINT),
                            true);
}

// Writes the stretch of the recording from start, duration seconds long, one block segment after
// another. With three blocks of 10 s, start 12 and duration 13, it begins 2 s into the second
// block and ends in the third, because the stop at 25 lies in (20, 30]. An empty document or a
// duration of 0 writes nothing and returns RESULT_OK.
int CDataModule::WriteBlocksInRange(wxZipOutputStream& zip, uint32_t& sizeTotal, double start, double duration)
{
    // The block writer shortens a block for a moment: never the one being recorded.
    if (IsAcquiring())
        return vgf::ERR_RECORDING_MUST_STOP;
    // A negative duration asks for the whole recording; the start passed in is then ignored.
    if (duration < 0.0)
    {
        duration = 0.0;
        for (const COnlineBlock& block : m_block_list)
            duration += block.GetDurationSeconds();
        start = 0.0;
    }
    // The first block whose span [begin, end) holds the start; none: the first block.
    auto first = m_block_list.begin();
    double offset = 0.0;
    double begin = 0.0;
    for (double at = 0.0; first != m_block_list.end(); ++first)
    {
        const double end = at + first->GetDurationSeconds();
        // The end is left out of the span, so a start of exactly 10 after a 10 s block opens the
        // next block at offset 0.
        if (start >= at && start < end)
        {
            offset = start - at;
            begin = at;
            break;
        }
        at = end;
    }
    // Also reached with an empty list, where begin() equals end() and the loop below does not run.
    if (first == m_block_list.end())
        first = m_block_list.begin();
    const double stop = start + duration;

    int result = vgf::RESULT_OK;
    double remaining = duration;
    int32_t n = 0;
    for (auto it = first; it != m_block_list.end() && remaining > 0.0; ++it)
    {
        const double end = begin + it->GetDurationSeconds();
        // Prefixes are numbered from 0 in the order written, not by place in the document: a range
        // opening in the third block stores it under Prefix(0). After a failure the loop stops,
        // and segments already written stay in the zip.
        result = it->WriteSegmentToZippedFile(zip, CBlockMembers::Prefix(n++), offset, remaining, sizeTotal);
        // The range ends in this block when (begin, end] holds its end.
        if (result != vgf::RESULT_OK || (stop > begin && stop <= end))
            break;
        // Moved on only after the end test, which needs this block's own begin.
        begin = end;
    }
    return result;
}
