// Lowering a block's sampling rate by a whole factor.
#include "data/Block.h"

#include "data/MemberStaging.h"
#include "foundation/CFormat.h"
#include "foundation/ParallelFor.h"
#include "foundation/SharedConstants.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <cmath>

int32_t CBlock::DownSampleFactor(double rate, float chosen)
{
    // The ratio is formed in single precision, as the rates are offered.
    const float factor = static_cast<float>(rate) / chosen;
    // A rate above the block's own (factor 0) or no rate at all cannot be reached by averaging.
    if (!(chosen > 0.0f) || !std::isfinite(factor) || factor < 1.0f || factor > static_cast<float>(INT32_MAX))
        return 0;
    return static_cast<int32_t>(factor);
}

int32_t CBlock::DownSample(float rate, const CProgressGauge& gauge, const CStatusText& status)
{
    const int32_t F = DownSampleFactor(GetRate(), rate);
    if (F < 1)
        return vgf::ERR_CHANNEL_INFO_UNAVAILABLE;
    // Averaging groups of F samples gives old rate / F, also when the chosen rate does
    // not divide the old one: storing the chosen rate would stretch the time axis.
    const double reduced_rate = GetRate() / F;

    CAcquisitionSettings settings = m_acquisition_settings;
    settings.SetSpeed(reduced_rate);
    settings.SetPointCount(std::max(GetPointCount(), 0) / F);
    SortMarks(m_marks);
    CMarkList marks = m_marks;
    for (CMark& mark : marks)
        if (mark.GetDatapointIndex() >= 0)
            mark.SetDatapointIndex(mark.GetDatapointIndex() / F);
    CArtifactList artifacts = m_artifacts;
    for (CArtifact& a : artifacts)
    {
        // Artifact indices are signed values widened to 64 bits; divide them as such.
        a.m_start = WidenArtifactIndex(static_cast<int32_t>(static_cast<int64_t>(a.m_start) / F));
        a.m_end = WidenArtifactIndex(static_cast<int32_t>(static_cast<int64_t>(a.m_end) / F));
    }

    CMemberStaging staging(m_working_folder);
    staging.WriteFile(BLK_SETTING_FILE, [&](wxOutputStream& out) {
        return settings.WriteSettings(out, -1.0, 0, 0) == vgf::RESULT_OK;
    });
    staging.WriteText(MARKS_FILE, [&](wxCLocaleTextOutputStream& out) { WriteMarks(out, marks, 0, 1); });
    staging.WriteText(ARTIFACTS_FILE, [&](wxCLocaleTextOutputStream& out) { WriteArtifacts(out, artifacts, 0, 1); });
    // Each channel is reduced in a copy that writes its buffer file into the staging
    // folder; the block takes the copies only when every file was written.
    // The channels are reduced side by side; progress is shown on this thread only.
    std::vector<CDataChannel> reduced;
    reduced.reserve(m_channels.size());
    for (size_t i = 0; i < m_channels.size(); ++i)
    {
        staging.Adopt(CDataChannel::BufferFileName(m_channels[i]->GetChannelIndex()));
        reduced.push_back(*m_channels[i]);
    }
    if (status)
        status(wxString::Format(_("Downsampling Block %d: Channel %d"), m_block_number + 1,
                                static_cast<int>(m_channels.size())));
    if (gauge)
        gauge(10);
    std::vector<int> results(reduced.size(), vgf::RESULT_OK);
    if (staging.Ok())
        ParallelFor(reduced.size(),
                    [&](size_t i) { results[i] = reduced[i].DownSampleAndWrite(F, staging.GetStagingFolder()); });
    if (std::any_of(results.begin(), results.end(), [](int r) { return r != vgf::RESULT_OK; }))
        staging.Fail();
    const bool written = staging.Commit();
    if (written)
    {
        // The samples now live in the buffer files; an older text data member would be stale.
        const wxString text = wxFileName(m_working_folder, DATA_TXT_FILE).GetFullPath();
        if (wxFileExists(text))
            wxRemoveFile(text);
        m_acquisition_settings = settings;
        m_marks.swap(marks);
        m_artifacts.swap(artifacts);
        for (size_t i = 0; i < m_channels.size(); ++i)
            m_channels[i]->GetSamplesForWriting().swap(reduced[i].GetSamplesForWriting());
        // Computed channels are recomputed from the reduced sources by the next recalculation.
        m_computed_channels.clear();
        RebuildChannelList();
    }
    if (gauge)
        gauge(100);
    if (written)
        wxLogMessage(_("Block has been downsampled to %s samples per second"), FormatSamplingRate(reduced_rate));
    return written ? vgf::RESULT_OK : vgf::ERR_OPEN_FILE_WRITE;
}
