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
    // Keeps pointers into the given list, so the list must outlive this object and must not change
    // while it is in use.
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

// Stands in for an optional channel the block lacks. It lives as long as the program, so
// references to it stay valid.
const CSampleStore NO_SAMPLES;
} // namespace

// Looks up the channels by their position in record.m_channels and passes their samples to the
// calculation, which fills results and labels.
int32_t CBlock::AnalyzeSegments(const COfflineCalcData& record, std::vector<std::vector<double>>& results,
                                std::vector<wxString>& labels, int32_t breathByBreath, IAutoMarkProgress* status)
{
    auto storeAt = [&](size_t position) -> const CSampleStore* {
        // A position past the end of the list asks for channel 0: with five entries, position 8
        // does so.
        return ChannelStore(position < record.m_channels.size() ? record.m_channels[position] : 0);
    };
    auto samplesAt = [&](size_t position) -> const CSampleStore& {
        const CSampleStore* store = storeAt(position);
        return store ? *store : NO_SAMPLES;
    };
    const CSampleStore* o2 = storeAt(0);
    const CSampleStore* co2 = storeAt(1);
    const CSampleStore* volume = storeAt(2);
    // The first three channels are required. Without one of them the call still returns RESULT_OK,
    // with results and labels untouched.
    if (!o2 || !co2 || !volume)
        return vgf::RESULT_OK;
    const CBlockSegmentMarks marks(m_marks);
    // The remaining channels are optional and arrive as empty stores when missing. The argument
    // order has to match CalculateSegments, since the stores all have the same type and a swap
    // would compile.
    return CAutoMarkCalculation().CalculateSegments(record, *o2, *co2, *volume, samplesAt(3), samplesAt(4),
                                                    samplesAt(8), samplesAt(10), samplesAt(11), results, labels,
                                                    static_cast<float>(GetRate()), breathByBreath, status, marks);
}

int32_t CBlock::AnalyzeSpikes(int32_t channel, std::vector<int32_t>& positions, std::vector<SpikeRecord>& records,
                              std::vector<CSampleStore>& waveforms, int32_t start, int32_t end,
                              const std::vector<double>& parameters, IAutoMarkProgress* status, double timeOffset)
{
    const CSampleStore* data = ChannelStore(channel);
    // RESULT_OK here does not mean that a search was made; the output vectors keep what the caller
    // had in them.
    if (!data)
        return vgf::RESULT_OK;
    return CAutoMarkCalculation().FindSpikes(*data, positions, records, waveforms, static_cast<float>(GetRate()),
                                             start, end, parameters, status, timeOffset);
}
