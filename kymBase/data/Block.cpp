#include "data/Block.h"

#include <algorithm>
#include <cmath>

CBlock::CBlock() { m_decimation.fill(1); }

CBlock::CBlock(int32_t number) : CBlock() { m_block_number = number; }

CBlock::CBlock(const CBlock& other) : CBlock() { CopyTemplate(other); }

CBlock& CBlock::operator=(const CBlock& other)
{
    if (this != &other)
        CopyTemplate(other);
    return *this;
}

CBlock::~CBlock() = default;

void CBlock::CopyTemplate(const CBlock& other)
{
    m_settling_count = other.m_settling_count;
    m_block_number = other.m_block_number;
    m_working_folder = other.m_working_folder;
    m_acquisition_settings = other.m_acquisition_settings;
    m_device_channel_counts = other.m_device_channel_counts;
    m_calc_state = other.m_calc_state;
    m_decimation = other.m_decimation;
    m_last_calc_result = 0;
    m_changed_channels.fill(0);
    RebuildChannelPointers();
}

void CBlock::RebuildChannelPointers()
{
    m_channels.clear();
    m_channels.reserve(m_analog_channels.size() + m_dac_channels.size() + m_din_channels.size());
    for (auto* group : {&m_analog_channels, &m_dac_channels, &m_din_channels})
        for (CDataChannel& channel : *group)
            m_channels.push_back(&channel);
}

double CBlock::GetRate() const { return m_acquisition_settings.GetSpeed(); }

int32_t CBlock::GetPointCount() const { return m_acquisition_settings.GetPointCount(); }

void CBlock::SetPointCount(int32_t count) { m_acquisition_settings.SetPointCount(count); }

wxDateTime CBlock::GetStartTime() const { return m_acquisition_settings.GetStartTime(); }

bool CBlock::IsChannelChanged(int32_t channel) const
{
    return IsChannelNumber(channel) && ((m_changed_channels[channel / 64] >> (channel % 64)) & 1u) != 0;
}

CDataChannel* CBlock::FindDataChannel(int32_t channel)
{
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

void CBlock::RebuildChannelList()
{
    m_computed_channels.clear();
    // The table pointed into stores that may just have moved or gone.
    m_channel_data.fill(nullptr);
    m_changed_channels.fill(0);
    m_last_calc_result = 0;
    RebuildChannelPointers();
    if (m_channels.empty())
        return;
    int32_t shortest = INT32_MAX;
    for (const CDataChannel* channel : m_channels)
        shortest = std::min(shortest, channel->GetSampleCount());
    if (shortest < GetPointCount())
        SetPointCount(shortest);
}

bool CBlock::SecondsToSample(double seconds, int32_t& sample) const
{
    const double index = std::trunc(seconds * GetRate());
    if (!std::isfinite(index) || index < 0.0 || index > static_cast<double>(INT32_MAX))
        return false;
    sample = static_cast<int32_t>(index);
    return true;
}

// ---------------------------------------------------------------- artifacts

void CBlock::AddArtifact(int32_t start, int32_t end, int32_t channel)
{
    if (end < 0)
        end = GetPointCount();
    const CArtifact added = CArtifact::FromSigned(start, end, channel);
    std::erase_if(m_artifacts, [&](const CArtifact& a) {
        return a.m_channel == channel && a.m_start > added.m_start && a.m_end <= added.m_end;
    });
    m_artifacts.push_back(added);
    SortArtifacts(m_artifacts);
}

void CBlock::RemoveArtifactAt(int32_t sample, int32_t channel)
{
    const uint64_t s = WidenArtifactIndex(sample);
    std::erase_if(m_artifacts,
                  [&](const CArtifact& a) { return a.m_channel == channel && a.m_start <= s && s <= a.m_end; });
}

bool CBlock::HasArtifactWithin(int32_t first, int32_t last, int32_t channel) const
{
    const uint64_t f = WidenArtifactIndex(first);
    const uint64_t l = WidenArtifactIndex(last);
    return std::any_of(m_artifacts.begin(), m_artifacts.end(), [&](const CArtifact& a) {
        return a.m_start > f && a.m_end <= l && (a.m_channel == channel || a.m_channel == -1);
    });
}

int32_t CBlock::AddArtifactsOutsideRange(float upper, float lower, int32_t channel)
{
    // Read through the channel itself rather than the computed-channel table, whose
    // pointers are only as fresh as the last calculation pass.
    const CDataChannel* data = FindDataChannel(channel);
    if (data == nullptr || data->GetSampleCount() == 0)
        return vgf::RESULT_OK;
    const CSampleStore& samples = data->GetSamples();
    const auto count = static_cast<int32_t>(samples.size());
    bool open = false;
    int32_t runStart = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const float v = samples[i];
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
    if (open)
        m_artifacts.push_back(CArtifact::FromSigned(runStart, count - 1, channel));
    SortArtifacts(m_artifacts);
    return vgf::RESULT_OK;
}

void CBlock::ArtifactsFromMarks()
{
    m_artifacts.clear();
    bool pending = false;
    int32_t start = 0;
    for (const CMark& mark : m_marks)
    {
        if (mark.GetKind() == MARK_KIND_RANGE_START)
        {
            pending = true;
            start = mark.GetIndex();
        }
        else if (mark.GetKind() == MARK_KIND_RANGE_END && pending)
        {
            m_artifacts.push_back(CArtifact::FromSigned(start, mark.GetIndex(), mark.GetChannel()));
            pending = false;
        }
    }
    SortArtifacts(m_artifacts);
}
