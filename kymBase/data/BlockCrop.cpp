// Cropping a block to one stretch of its samples, and copying a block's contents
// for the split that "Delete data between Cursors" makes of it.
#include "data/Block.h"

#include "data/MemberStaging.h"
#include "foundation/ParallelFor.h"
#include "foundation/SharedConstants.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include <algorithm>
#include <cmath>

namespace
{
// Samples of a time in seconds, truncated toward zero and kept within 0..limit.
int32_t SampleOf(double seconds, double rate, int32_t limit)
{
    const double index = std::trunc(seconds * rate);
    if (!std::isfinite(index) || index <= 0.0)
        return 0;
    return index >= static_cast<double>(limit) ? limit : static_cast<int32_t>(index);
}
} // namespace

void CBlock::AssignFrom(const CBlock& other)
{
    m_block_number = other.m_block_number;
    m_acquisition_settings = other.m_acquisition_settings;
    m_analog_channels = other.m_analog_channels;
    m_dac_channels = other.m_dac_channels;
    m_din_channels = other.m_din_channels;
    if (&other != this)
    {
        m_marks = other.m_marks;
        m_working_folder = other.m_working_folder;
    }
    m_device_channel_counts = other.m_device_channel_counts;
    m_calc_state = other.m_calc_state;
    RebuildChannelList();
}

int32_t CBlock::Crop(const CProgressGauge& gauge, const CStatusText& status, int32_t kind, double start,
                     double duration, const wxString& suffix)
{
    if (status)
        status(_("Calculating Data to be deleted"));
    if (gauge)
        gauge(0);

    const double rate = GetRate();
    const int32_t count = std::max(GetPointCount(), 0);
    int32_t first = 0;
    int32_t last = count;
    switch (kind)
    {
    case CROP_DELETE_BEFORE: first = SampleOf(start, rate, count); break;
    case CROP_DELETE_AFTER: last = SampleOf(start + duration, rate, count); break;
    case CROP_KEEP_BETWEEN:
        first = SampleOf(start, rate, count);
        last = SampleOf(start + duration, rate, count);
        break;
    default: return vgf::RESULT_OK;
    }
    last = std::max(first, last);

    // The old folder is kept as it is; the cropped block gets a folder of its own.
    const wxString folder = m_working_folder + suffix;
    if (!wxDirExists(folder) && !wxMkdir(folder, wxS_DIR_DEFAULT))
        return vgf::ERR_CREATING_FOLDER;

    // The new contents, built beside the block so that a failed write changes nothing.
    // A block without a start time (an import that had none) keeps none.
    CAcquisitionSettings settings = m_acquisition_settings;
    settings.SetPointCount(last - first);
    const double advance = static_cast<double>(first) / rate;
    if (std::isfinite(advance) && advance > 0.0 && settings.GetStartTime().IsValid())
    {
        const double whole = std::trunc(advance);
        const auto ms = static_cast<int64_t>(whole) * 1000 + static_cast<int64_t>((advance - whole) * 1000.0);
        settings.SetStartTime(settings.GetStartTime() + wxTimeSpan::Milliseconds(ms));
    }
    SortMarks(m_marks);
    CMarkList marks;
    for (const CMark& mark : m_marks)
    {
        // Marks outside the kept stretch go with the samples they belonged to.
        const int32_t index = mark.GetDatapointIndex();
        if (index < first || index >= last)
            continue;
        marks.push_back(mark);
        marks.back().SetDatapointIndex(index - first);
    }
    CArtifactList artifacts = m_artifacts;
    ClipArtifacts(artifacts, first, last);

    CMemberStaging staging(folder);
    staging.WriteFile(BLK_SETTING_FILE, [&](wxOutputStream& out) {
        return settings.WriteSettings(out, -1.0, 0, 0) == vgf::RESULT_OK;
    });
    if (gauge)
        gauge(5);
    staging.WriteText(MARKS_FILE, [&](wxCLocaleTextOutputStream& out) { WriteMarks(out, marks, 0, 1); });
    if (gauge)
        gauge(6);
    staging.WriteText(ARTIFACTS_FILE, [&](wxCLocaleTextOutputStream& out) { WriteArtifacts(out, artifacts, 0, 1); });
    if (status)
        status(_("Saving Cropped Data"));
    if (gauge)
        gauge(10);
    // The samples are written from memory as buffer files, also for a block that came
    // from an older text data member: the block reads either form.
    // Each channel writes its own file; they are written side by side.
    std::vector<wxString> paths;
    for (CDataChannel* channel : m_channels)
    {
        const wxString name = CDataChannel::BufferFileName(channel->GetChannelIndex());
        staging.Adopt(name);
        paths.push_back(wxFileName(staging.GetStagingFolder(), name).GetFullPath());
    }
    std::vector<int> results(m_channels.size(), vgf::RESULT_OK);
    if (staging.Ok())
        ParallelFor(m_channels.size(),
                    [&](size_t i) { results[i] = m_channels[i]->WriteRangeToFile(first, last, paths[i]); });
    if (std::any_of(results.begin(), results.end(), [](int r) { return r != vgf::RESULT_OK; }))
        staging.Fail();
    if (!staging.Commit())
        return vgf::ERR_OPEN_FILE_WRITE;

    m_working_folder = folder;
    m_acquisition_settings.SetPointCount(last - first);
    m_acquisition_settings.SetStartTime(settings.GetStartTime());
    m_marks.swap(marks);
    m_artifacts.swap(artifacts);
    for (CDataChannel* channel : m_channels)
        channel->CropToRange(first, last);
    for (CComputedDataChannel& channel : m_computed_channels)
        channel.CropToRange(first, last);
    if (status)
        status(_("Loading Cropped Data"));
    if (gauge)
        gauge(90);
    return vgf::RESULT_OK;
}
