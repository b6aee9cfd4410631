// The data module's row exports: segments after marks, stimulus responses per
// stimulus, RR intervals and eye-tracking data. Each file is written beside its
// target and renamed over it only when it was written whole; appending copies the
// old contents into the new file first, so a failed export leaves the old file.
#include "datamodule/DataModule.h"

#include "analysis/StimRespMeasurementSettings.h"
#include "data/ExportParameters.h"
#include "data/SegmentExportData.h"
#include "datamodule/BlockEditHost.h"
#include "foundation/CheckedFileOutputStream.h"
#include "foundation/ErrorTexts.h"
#include "foundation/ResultCodes.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/wfstream.h>

#include <functional>

namespace
{
// Writes `target` through `write` on a temporary file; with `append` the old
// contents come first. RESULT_OK, ERR_OPEN_FILE_WRITE, or the writer's code (the
// target then stays as it was).
int WriteReplacing(const wxString& target, bool append, const std::function<int(wxOutputStream&)>& write)
{
    CReplacedFile file(target);
    CCheckedFileOutputStream stream(file.GetTemporaryPath(), "wb");
    if (!stream.IsOk())
        return vgf::ERR_OPEN_FILE_WRITE;
    if (append && wxFileName::FileExists(target))
    {
        wxFFileInputStream old(target, "rb");
        if (!old.IsOk())
            return vgf::ERR_OPEN_FILE_WRITE;
        stream.Write(old);
        if (!stream.IsOk() || (old.GetLastError() != wxSTREAM_NO_ERROR && old.GetLastError() != wxSTREAM_EOF))
            return vgf::ERR_OPEN_FILE_WRITE;
    }
    const int result = write(stream);
    if (result != vgf::RESULT_OK)
        return result;
    if (!stream.Close() || !file.Commit())
        return vgf::ERR_OPEN_FILE_WRITE;
    return vgf::RESULT_OK;
}

const wxString APPEND_QUESTION = wxS("Press Yes to append to the existing file.\n Press No to overwrite the existing file.");

enum class EAppend
{
    NEW_FILE,
    APPEND,
    OVERWRITE,
    CANCEL,
    NOBODY_TO_ASK
};

// Only a file that exists is asked about: a new one is simply written.
EAppend AskAppend(CBlockEditHost* host, const wxString& path)
{
    if (!wxFileName::FileExists(path))
        return EAppend::NEW_FILE;
    if (host == nullptr)
        return EAppend::NOBODY_TO_ASK;
    switch (host->AskYesNoCancel(wxGetTranslation(APPEND_QUESTION), _("Append File")))
    {
    case CBlockEditHost::YES:
        return EAppend::APPEND;
    case CBlockEditHost::NO:
        return EAppend::OVERWRITE;
    default:
        return EAppend::CANCEL;
    }
}
} // namespace

int CDataModule::ExportSegments(const wxString& path, const CSegmentExportData& data)
{
    m_segment_export = data;
    const EAppend answer = AskAppend(m_block_edit_host, path);
    if (answer == EAppend::NOBODY_TO_ASK)
        return vgf::ERR_NOT_CONFIRMED;
    if (answer == EAppend::CANCEL)
        return vgf::RESULT_OK;
    const int result = WriteReplacing(path, answer == EAppend::APPEND, [&](wxOutputStream& stream) {
        for (COnlineBlock& block : m_block_list)
            if (const int32_t code = block.ExportSegments(stream, data); code != vgf::RESULT_OK)
                return static_cast<int>(code);
        return static_cast<int>(vgf::RESULT_OK);
    });
    if (result == vgf::RESULT_OK && m_block_edit_host != nullptr)
        m_block_edit_host->ShowMessage(_("Exported Segment Data to file."), _("Segment Export"));
    return result;
}

// The blocks hold no eye-tracking samples until the eye-tracking devices record
// them: nothing can be written, and saying so is better than an empty success.
int CDataModule::ExportEyeTracking(const wxString& path)
{
    (void)path;
    return vgf::ERR_FUNCTION_NOT_SUPPORTED;
}

int CDataModule::ExportStimulusResponses(const wxString& folder, const wxString& baseName,
                                         const CStimRespMeasurementSettings& settings)
{
    m_stim_resp_settings = settings;
    if (settings.m_stimuli.empty())
    {
        // Nothing to write is no success either.
        if (m_block_edit_host != nullptr)
            m_block_edit_host->ShowMessage(_("No stimulus is defined: nothing was exported."),
                                           _("Stim Response Export"));
        return vgf::ERR_INSUFFICIENT_DATA;
    }
    // The files not written, each with why; success is said only when this stays empty.
    wxArrayString failed;
    auto report = [&] {
        if (failed.empty())
        {
            if (m_block_edit_host != nullptr)
                m_block_edit_host->ShowMessage(_("Exported Stimulus Response Data to file."),
                                               _("Stim Response Export"));
            return static_cast<int>(vgf::RESULT_OK);
        }
        if (m_block_edit_host != nullptr)
            m_block_edit_host->ShowMessage(_("These stimulus response files were not written:") + wxS("\n") +
                                               wxJoin(failed, '\n', 0),
                                           _("Stim Response Export"));
        return static_cast<int>(vgf::ERR_OPEN_FILE_WRITE);
    };
    for (size_t i = 0; i < settings.m_stimuli.size(); ++i)
    {
        const wxString& name = settings.m_stimuli[i].m_name;
        const wxString file = baseName + wxS("_") + name + wxS(".csv");
        // Names come from templates and settings files too: none may lead out of the folder.
        if (!IsSafeStimulusFileName(name))
        {
            failed.Add(wxString::Format(_("%s: the stimulus name \"%s\" holds a path separator, \"..\" or a "
                                          "control character"),
                                        file, name));
            continue;
        }
        const wxString path = folder + wxFileName::GetPathSeparator() + file;
        const EAppend answer = AskAppend(m_block_edit_host, path);
        if (answer == EAppend::CANCEL || answer == EAppend::NOBODY_TO_ASK)
            return failed.empty() ? static_cast<int>(vgf::RESULT_OK) : report();
        const bool append = answer == EAppend::APPEND;
        const int result = WriteReplacing(path, append, [&](wxOutputStream& stream) {
            bool header = true;
            for (COnlineBlock& block : m_block_list)
            {
                block.CalculateComputedChannels(m_acq_settings, {});
                const int32_t code =
                    block.ExportStimulusResponses(stream, settings, static_cast<int32_t>(i), header);
                if (code != vgf::RESULT_OK)
                    return static_cast<int>(code);
            }
            return static_cast<int>(vgf::RESULT_OK);
        });
        // A file that cannot be written is named and the others are still written.
        if (result != vgf::RESULT_OK)
            failed.Add(path + wxS(": ") + GetErrorText(result).Trim());
    }
    return report();
}

int CDataModule::ExportRRIntervals(double firstThreshold, double secondThreshold, int channel, const wxString& path,
                                   int mode)
{
    return WriteReplacing(path, false, [&](wxOutputStream& stream) {
        // The heading names the unit: the ECG window's own R-R export writes milliseconds.
        static constexpr char HEADING[] = "RR (s)\r\n";
        if (!stream.WriteAll(HEADING, sizeof HEADING - 1))
            return static_cast<int>(vgf::ERR_OPEN_FILE_WRITE);
        const wxFileOffset headed = stream.TellO();
        for (COnlineBlock& block : m_block_list)
        {
            block.CalculateComputedChannels(m_acq_settings, {});
            const int32_t code = block.ExportRRIntervals(firstThreshold, secondThreshold, channel, stream, mode != 0);
            if (code != vgf::RESULT_OK)
                return static_cast<int>(code);
        }
        // A heading alone would pass for a recording without beats: no file, and the
        // caller says that no interval was found (cursors the beats do not cross).
        if (headed != wxInvalidOffset && stream.TellO() == headed)
            return static_cast<int>(vgf::ERR_NOTHING_FOUND);
        return static_cast<int>(vgf::RESULT_OK);
    });
}
