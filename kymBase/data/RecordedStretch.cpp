#include "data/RecordedStretch.h"

#include "data/OnlineBlock.h"
#include "foundation/ResultCodes.h"

#include <algorithm>
#include <cmath>

namespace
{
// The sample at `seconds` into a block: the one that began at or before it. A
// position that falls a hair short of a sample boundary through rounding counts
// as on it, so that a display at the block's own rate maps point k to sample k.
int64_t SampleAt(double seconds, double rate)
{
    const double x = seconds * rate;
    return static_cast<int64_t>(std::floor(x + 1e-6 * std::max(1.0, std::fabs(x))));
}
} // namespace

int32_t ReadRecordedStretch(const std::list<COnlineBlock>& blocks, int32_t channel, double displayStart,
                            double displayRate, int32_t firstPoint, int32_t endPoint, CRecordedStretch& out)
{
    out = CRecordedStretch{};
    if (!(displayRate > 0.0) || !std::isfinite(displayRate) || !std::isfinite(displayStart))
        return vgf::ERR_NO_SAMPLING_RATE;
    if (firstPoint > endPoint)
        std::swap(firstPoint, endPoint);
    const double from = displayStart + firstPoint / displayRate;
    const double to = displayStart + endPoint / displayRate;
    if (from < 0.0)
        return vgf::ERR_NO_DATA_RECORDED;

    double blockStart = 0.0;
    int index = 0;
    for (const COnlineBlock& block : blocks)
    {
        const double duration = block.GetDurationSeconds();
        if (from < blockStart + duration)
        {
            const double rate = block.GetRate();
            if (!(rate > 0.0) || !std::isfinite(rate))
                return vgf::ERR_NO_SAMPLING_RATE;
            const CDataChannel* data = block.FindDataChannel(channel);
            if (data == nullptr || data->GetSampleCount() == 0)
                return vgf::ERR_INVALID_CHANNEL;
            const CSampleStore& store = data->GetSamples();
            const int64_t count = std::min<int64_t>(block.GetPointCount(), static_cast<int64_t>(store.size()));
            const int64_t first = std::clamp<int64_t>(SampleAt(from - blockStart, rate), 0, count);
            const int64_t end = std::clamp<int64_t>(SampleAt(to - blockStart, rate), first, count);
            out.block = index;
            out.first = first;
            out.rate = rate;
            out.samples.assign(store.begin() + first, store.begin() + end);
            return vgf::RESULT_OK;
        }
        blockStart += duration;
        ++index;
    }
    return vgf::ERR_NO_DATA_RECORDED;
}
