/*
 * Keeps one block's channels, artifacts and marks together and answers lookups on them. The
 * analog, output and digital channels live in stores owned by the block, and m_channels holds
 * plain pointers into those stores, so code that adds, removes or moves channels has to rebuild
 * the pointers before the next lookup. Computed channels stay outside that list and are searched
 * after it. The artifact list is kept in ascending order of start by the methods here that change
 * it.
 */
#include "data/Block.h"

#include <algorithm>
#include <cmath>

// The other constructors delegate here first, so both arrays hold defined values before anything
// is copied or moved in.
CBlock::CBlock()
{
    m_decimation.fill(1);
    m_delays.fill(0);
}

CBlock::CBlock(int32_t number) : CBlock() { m_block_number = number; }

CBlock::CBlock(const CBlock& other) : CBlock() { CopyCommon(other); }

CBlock& CBlock::operator=(const CBlock& other)
{
    if (this != &other)
        CopyCommon(other);
    return *this;
}

CBlock::CBlock(CBlock&& other) noexcept : CBlock() { MoveFrom(other); }

CBlock& CBlock::operator=(CBlock&& other) noexcept
{
    if (this != &other)
        MoveFrom(other);
    return *this;
}

CBlock::~CBlock() = default;

// An unknown kind gives -1, which a caller has to rule out before using the result as a channel
// number.
int32_t FirstChannelNumberOfKind(int32_t kind)
{
    switch (kind)
    {
    case CHANNEL_KIND_ANALOG: return 0;
    case CHANNEL_KIND_OUTPUT: return CAcquisitionSettings::FIRST_OUTPUT_CHANNEL;
    case CHANNEL_KIND_DIGITAL: return CAcquisitionSettings::FIRST_DIGITAL_INPUT_CHANNEL;
    case CHANNEL_KIND_COMPUTED: return CAcquisitionSettings::FIRST_COMPUTED_CHANNEL;
    default: return -1;
    }
}

// Takes over settings, folders, device layout and calculation state, but not the channel stores,
// artifacts, marks, gaze data, video or timing fields. A copy-constructed block therefore starts
// without channels, while an assigned one keeps those it had.
void CBlock::CopyCommon(const CBlock& other)
{
    m_settling_count = other.m_settling_count;
    m_block_number = other.m_block_number;
    m_working_folder = other.m_working_folder;
    m_archived_channels = other.m_archived_channels;
    m_archived_folder = other.m_archived_folder;
    m_acquisition_settings = other.m_acquisition_settings;
    m_device_channel_counts = other.m_device_channel_counts;
    m_device_frame_order = other.m_device_frame_order;
    m_calc_state = other.m_calc_state;
    m_decimation = other.m_decimation;
    m_delays = other.m_delays;
    // Results and change flags belong to calculations made on the other block's data, so they
    // start afresh here.
    m_last_calc_result = 0;
    m_changed_channels.fill(0);
    // The table pointed into this block's own stores as they were; nothing is registered now.
    m_channel_data.fill(nullptr);
    RebuildChannelPointers();
}

// Hands over the channel stores and everything else, unlike CopyCommon. The acquisition settings
// are copied, so the source keeps its rate and point count while its channels are gone.
void CBlock::MoveFrom(CBlock& other) noexcept
{
    m_acquisition_settings = other.m_acquisition_settings;
    m_din_channels = std::move(other.m_din_channels);
    m_dac_channels = std::move(other.m_dac_channels);
    m_analog_channels = std::move(other.m_analog_channels);
    m_computed_channels = std::move(other.m_computed_channels);
    m_changed_channels = other.m_changed_channels;
    m_artifacts = std::move(other.m_artifacts);
    m_marks = std::move(other.m_marks);
    m_block_number = other.m_block_number;
    m_decimation = other.m_decimation;
    m_delays = other.m_delays;
    m_working_folder = std::move(other.m_working_folder);
    m_archived_channels = std::move(other.m_archived_channels);
    m_archived_folder = std::move(other.m_archived_folder);
    m_device_channel_counts = std::move(other.m_device_channel_counts);
    m_device_frame_order = std::move(other.m_device_frame_order);
    m_gaze_data = std::move(other.m_gaze_data);
    m_video_capture = std::move(other.m_video_capture);
    m_settling_count = other.m_settling_count;
    m_calc_state = std::move(other.m_calc_state);
    m_time_offset = other.m_time_offset;
    m_last_calc_result = other.m_last_calc_result;
    m_duration = other.m_duration;
    m_video_document_offset = other.m_video_document_offset;
    m_start_time = other.m_start_time;
    m_video_delay = other.m_video_delay;
    m_video_offset = other.m_video_offset;
    // Moving a vector keeps its elements where they are, but the table of this block
    // must not point into the other's: re-register on the next recalculation.
    m_channel_data.fill(nullptr);
    // The source's tables still hold addresses of channels that this block now owns; both are
    // reset so that the source cannot reach them.
    other.m_channel_data.fill(nullptr);
    RebuildChannelPointers();
    other.RebuildChannelPointers();
}

// The order analog, output, digital matters twice: IsChannelListCurrent compares against it, and a
// lookup returns the first channel with a matching number. The pointers hold only until a store
// grows, shrinks or is replaced.
void CBlock::RebuildChannelPointers()
{
    m_channels.clear();
    m_channels.reserve(m_analog_channels.size() + m_dac_channels.size() + m_din_channels.size());
    for (auto* group : {&m_analog_channels, &m_dac_channels, &m_din_channels})
        for (CDataChannel& channel : *group)
            m_channels.push_back(&channel);
}

// Compares addresses without following them, so it can be asked even after the stores have
// changed.
bool CBlock::IsChannelListCurrent() const
{
    size_t k = 0;
    for (const auto* group : {&m_analog_channels, &m_dac_channels, &m_din_channels})
        for (const CDataChannel& channel : *group)
            if (k >= m_channels.size() || m_channels[k++] != &channel)
                return false;
    // Catches pointers left over at the end: with three in the list and two channels in the
    // stores, k stops at 2.
    return k == m_channels.size();
}

double CBlock::GetRate() const { return m_acquisition_settings.GetSpeed(); }

int32_t CBlock::GetPointCount() const { return m_acquisition_settings.GetPointCount(); }

void CBlock::SetPointCount(int32_t count) { m_acquisition_settings.SetPointCount(count); }

wxDateTime CBlock::GetStartTime() const { return m_acquisition_settings.GetStartTime(); }

double CBlock::GetDurationSeconds() const
{
    const double rate = GetRate();
    // Written as a negated comparison so that a rate that is not a number is turned away along
    // with zero and negative ones. 1000 points at a rate of 250 give 4 seconds.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return 0.0;
    return GetPointCount() / rate;
}

bool CBlock::IsChannelChanged(int32_t channel) const
{
    // One bit per channel in 64-bit words: channel 70 is bit 6 of word 1. The range check comes
    // first because it guards the array index.
    return IsChannelNumber(channel) && ((m_changed_channels[channel / 64] >> (channel % 64)) & 1u) != 0;
}

CDataChannel* CBlock::FindDataChannel(int32_t channel)
{
    // Casting the const away is allowed because this overload runs on a non-const block; both
    // overloads thus share one search.
    return const_cast<CDataChannel*>(static_cast<const CBlock*>(this)->FindDataChannel(channel));
}

const CDataChannel* CBlock::FindDataChannel(int32_t channel) const
{
    if (!IsChannelNumber(channel))
        return nullptr;
    for (const CDataChannel* data : m_channels)
        if (data->GetChannelIndex() == channel)
            return data;
    for (const CComputedDataChannel& data : m_computed_channels)
        if (data.GetChannelIndex() == channel)
            return &data;
    return nullptr;
}

// Looks up many numbers in one pass over m_channels instead of one pass per number. Entries of
// found beyond the shorter of the two spans are left untouched, and an invalid number gives null.
void CBlock::FindDataChannels(std::span<const int32_t> channels, std::span<const CDataChannel*> found) const
{
    const size_t n = std::min(channels.size(), found.size());
    std::fill(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), nullptr);
    // Counts the requests still open. A number asked for twice counts twice and is filled in
    // twice, so the early return waits for both.
    size_t missing = 0;
    for (size_t k = 0; k < n; ++k)
        missing += IsChannelNumber(channels[k]);
    // The first channel of the list with each number, as FindDataChannel finds it.
    for (const CDataChannel* data : m_channels)
    {
        if (missing == 0)
            return;
        const int32_t number = data->GetChannelIndex();
        for (size_t k = 0; k < n; ++k)
            if (!found[k] && channels[k] == number && IsChannelNumber(number))
            {
                found[k] = data;
                --missing;
            }
    }
    // The pass above has been through all of m_channels, so what is still open can only be a
    // computed channel or not there at all.
    for (size_t k = 0; k < n && missing > 0; ++k)
        if (!found[k] && IsChannelNumber(channels[k]))
            found[k] = FindDataChannel(channels[k]);
}

// To be called after the channel stores have changed. It discards the computed channels, delays
// and results that rested on the old channels, then fits the point count to the new ones.
void CBlock::RebuildChannelList()
{
    m_computed_channels.clear();
    m_delays.fill(0);
    // The table pointed into stores that may just have moved or gone.
    m_channel_data.fill(nullptr);
    m_changed_channels.fill(0);
    m_last_calc_result = 0;
    RebuildChannelPointers();
    // Without channels there is no length to go by, so the point count stays as it is.
    if (m_channels.empty())
        return;
    int32_t shortest = INT32_MAX;
    for (const CDataChannel* channel : m_channels)
        shortest = std::min(shortest, channel->GetSampleCount());
    // Only ever shortens, so that every listed channel has a sample at each point: with 1000
    // points and channels of 1000, 900 and 950 samples the count becomes 900.
    if (shortest < GetPointCount())
        SetPointCount(shortest);
}

bool CBlock::SecondsToSample(double seconds, int32_t& sample) const
{
    // Truncation goes toward zero: at a rate of 250, 0.999 s gives sample 249, and -0.001 s gives
    // sample 0 rather than a failure.
    const double index = std::trunc(seconds * GetRate());
    // Checked before the cast, since converting a double outside the integer's range is undefined.
    // On failure sample is left unchanged; the point count is not considered here.
    if (!std::isfinite(index) || index < 0.0 || index > static_cast<double>(INT32_MAX))
        return false;
    sample = static_cast<int32_t>(index);
    return true;
}

// ---------------------------------------------------------------- artifacts

void CBlock::AddArtifact(int32_t start, int32_t end, int32_t channel)
{
    // Has to be settled before the indices are widened, which would turn a negative end into a
    // huge one.
    if (end < 0)
        end = GetPointCount();
    const CArtifact added = CArtifact::FromSigned(start, end, channel);
    // Drops what the new stretch covers on the same channel: adding 100..200 removes 120..180, but
    // 90..150 and 100..150 stay, because only a later start counts.
    std::erase_if(m_artifacts, [&](const CArtifact& a) {
        return a.m_channel == channel && a.m_start > added.m_start && a.m_end <= added.m_end;
    });
    m_artifacts.push_back(added);
    SortArtifacts(m_artifacts);
}

void CBlock::RemoveArtifactAt(int32_t sample, int32_t channel)
{
    // Removes whole stretches, without splitting them, and both ends count as inside. The channel
    // has to match exactly, so a stretch for all channels goes only when channel is -1. Erasing
    // keeps the order, so no sorting is needed.
    const uint64_t s = WidenArtifactIndex(sample);
    std::erase_if(m_artifacts,
                  [&](const CArtifact& a) { return a.m_channel == channel && a.m_start <= s && s <= a.m_end; });
}

bool CBlock::HasArtifactWithin(int32_t first, int32_t last, int32_t channel) const
{
    const uint64_t f = WidenArtifactIndex(first);
    const uint64_t l = WidenArtifactIndex(last);
    // The start has to lie after first, while the end may equal last: within 100..200, 101..200
    // counts and 100..150 does not. A stretch for all channels counts for whichever channel is
    // asked about.
    return std::any_of(m_artifacts.begin(), m_artifacts.end(), [&](const CArtifact& a) {
        return a.m_start > f && a.m_end <= l && (a.m_channel == channel || a.m_channel == -1);
    });
}

int32_t CBlock::AddArtifactsOutsideRange(float upper, float lower, int32_t channel)
{
    // Read through the channel itself rather than the computed-channel table, whose
    // pointers are only as fresh as the last calculation pass.
    const CDataChannel* data = FindDataChannel(channel);
    // A channel that is unknown or empty is not an error; the artifact list stays as it was.
    if (data == nullptr || data->GetSampleCount() == 0)
        return vgf::RESULT_OK;
    const CSampleStore& samples = data->GetSamples();
    const auto count = static_cast<int32_t>(samples.size());
    bool open = false;
    int32_t runStart = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const float v = samples[i];
        // Values equal to a limit are inside. So is a value that is not a number, as both
        // comparisons are false for it, and it ends an open run.
        const bool outside = v > upper || v < lower;
        if (outside && !open)
        {
            open = true;
            runStart = i;
        }
        else if (!outside && open)
        {
            open = false;
            m_artifacts.push_back(CArtifact::FromSigned(runStart, i, channel));
        }
    }
    // A run that lasts to the end of the data meets no inside value to close it, so it is closed
    // at the last sample.
    if (open)
        m_artifacts.push_back(CArtifact::FromSigned(runStart, count - 1, channel));
    // The runs were appended directly, without AddArtifact's removal of covered stretches, so one
    // sort at the end is enough.
    SortArtifacts(m_artifacts);
    return vgf::RESULT_OK;
}

void CBlock::ArtifactsFromMarks()
{
    // The marks replace the whole list, including artifacts added by other means.
    m_artifacts.clear();
    bool pending = false;
    int32_t start = 0;
    for (const CMark& mark : m_marks)
    {
        if (mark.GetKind() == MARK_KIND_RANGE_START)
        {
            // A second start before an end replaces the first: starts at 100 and 150 followed by
            // an end at 300 give 150..300. Marks pair up in list order whatever their channels,
            // and the end mark supplies the artifact's channel.
            pending = true;
            start = mark.GetDatapointIndex();
        }
        else if (mark.GetKind() == MARK_KIND_RANGE_END && pending)
        {
            m_artifacts.push_back(CArtifact::FromSigned(start, mark.GetDatapointIndex(), mark.GetChannel()));
            pending = false;
        }
    }
    SortArtifacts(m_artifacts);
}

// ---------------------------------------------------------------- mark maintenance

void CBlock::ClearMarkChannel(int32_t block, const CMark& mark)
{
    CMarkList::iterator it;
    // The mark passed in serves only for its identifier; the change is made to the mark the lookup
    // finds, and an unknown identifier changes nothing.
    if (FindMarkById(block, mark.GetMarkId(), it) != vgf::RESULT_OK)
        return;
    // Channel first: a mark without channel keeps no position.
    it->SetChannel(-1);
    it->SetPosition(-1.0);
}

int32_t CBlock::SetMarkText(int32_t block, int32_t identifier, const wxString& text)
{
    CMarkList::iterator it;
    const int32_t result = FindMarkById(block, identifier, it);
    // The iterator is used only after a successful lookup; otherwise no text changes and the
    // caller gets the lookup's own result code.
    if (result == vgf::RESULT_OK)
        it->SetText(text);
    return result;
}
