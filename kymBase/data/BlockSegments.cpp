// The block's metabolic segment and spike analyses: its channels, rate and marks
// handed to the detection engine.
#include "analysis/AutoMarkCalculation.h"
#include "analysis/OfflineCalcData.h"
#include "analysis/SegmentMarks.h"
#include "analysis/SpikeClassWindow.h"
#include "data/Block.h"

namespace
{
// The block's marks as the segment calculation reads them.
class CBlockSegmentMarks : public ISegmentMarks
{
public:
    explicit CBlockSegmentMarks(const CMarkList& marks)
    {
        m_marks.reserve(marks.size());
        for (const CMark& mark : marks)
            m_marks.push_back(&mark);
    }
    size_t GetMarkCount() const override { return m_marks.size(); }
    bool AppendLabelIfInRange(size_t k, int32_t from, int32_t to, wxString& label) const override
    {
        return m_marks[k]->AppendLabelIfInRange(from, to, label, " ");
    }
    double GetLactateValue(size_t k) const override { return m_marks[k]->GetLactateValue(); }
    double GetPowerValue(size_t k) const override { return m_marks[k]->GetPowerValue(); }

private:
    std::vector<const CMark*> m_marks;
};

const CSampleStore NO_SAMPLES;
} // namespace

int32_t CBlock::CalculateSegments(const COfflineCalcData& record, std::vector<std::vector<double>>& results,
                                  std::vector<wxString>& labels, int32_t breathByBreath,
                                  IAutoMarkProgress* status) const
{
    auto channelAt = [&](size_t position) -> const CDataChannel* {
        const int32_t number = position < record.m_channels.size() ? record.m_channels[position] : 0;
        return IsChannelNumber(number) ? FindDataChannel(number) : nullptr;
    };
    auto samplesAt = [&](size_t position) -> const CSampleStore& {
        const CDataChannel* channel = channelAt(position);
        return channel ? channel->GetSamples() : NO_SAMPLES;
    };
    const CDataChannel* o2 = channelAt(0);
    const CDataChannel* co2 = channelAt(1);
    const CDataChannel* volume = channelAt(2);
    if (!o2 || !co2 || !volume)
        return vgf::RESULT_OK;
    const CBlockSegmentMarks marks(m_marks);
    return CAutoMarkCalculation().CalculateSegments(
        record, o2->GetSamples(), co2->GetSamples(), volume->GetSamples(), samplesAt(3), samplesAt(4), samplesAt(8),
        samplesAt(10), samplesAt(11), results, labels, static_cast<float>(GetRate()), breathByBreath, status, marks);
}

int32_t CBlock::FindSpikes(int32_t channel, std::vector<int32_t>& positions, std::vector<SpikeRecord>& records,
                           std::vector<CSampleStore>& waveforms, int32_t start, int32_t end,
                           const std::vector<double>& parameters, IAutoMarkProgress* status,
                           double timeOffset) const
{
    const CDataChannel* data = IsChannelNumber(channel) ? FindDataChannel(channel) : nullptr;
    if (!data)
        return vgf::RESULT_OK;
    return CAutoMarkCalculation().FindSpikes(data->GetSamples(), positions, records, waveforms,
                                             static_cast<float>(GetRate()), start, end, parameters, status,
                                             timeOffset);
}
