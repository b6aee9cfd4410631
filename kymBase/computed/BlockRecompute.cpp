#include "computed/BlockRecompute.h"

#include "acquisition/AcquisitionSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "analysis/CompChannelSettings.h"
#include "computed/KymOnlineGenericFn.h"
#include "computed/ComputedDataChannel.h"
#include "computed/RecomputeContext.h"
#include "computed/RecomputeRoutineFamilies.h"

#include <algorithm>

namespace
{
void MarkChanged(std::span<uint64_t> bits, int32_t channel)
{
    if (channel < 0)
        return;
    const auto word = static_cast<size_t>(channel) / 64;
    if (word < bits.size())
        bits[word] |= uint64_t{1} << (channel % 64);
}

// The channel's result in the table: its store when that holds samples, else none.
void Publish(CComputedChannelJob& job)
{
    const int32_t number = job.channel.GetChannelIndex();
    if (number < 0 || static_cast<size_t>(number) >= job.table.size())
        return;
    CSampleStore& store = job.channel.GetSamplesForWriting();
    job.table[static_cast<size_t>(number)] = store.empty() ? nullptr : &store;
}

// out[i] = in[i] x slope + offset for n samples; in and out do not overlap.
void ScaleInto(const float* __restrict in, size_t n, float* __restrict out, double slope, double offset)
{
    if (slope == 1.0 && offset == 0.0)
    {
        std::copy_n(in, n, out); // (float)(s x 1 + 0) is s
        return;
    }
    for (size_t i = 0; i < n; ++i)
        out[i] = static_cast<float>(in[i] * slope + offset);
}

void Scale(CSampleStore& store, double slope, double offset)
{
    if (slope == 1.0 && offset == 0.0)
        return;
    for (float& s : store)
        s = static_cast<float>(s * slope + offset);
}
} // namespace

namespace recompute
{
EDispatch Classify(int32_t type, int32_t sub)
{
    if (type == FUNCTION_RAW_COPY)
        return EDispatch::RawCopy;
    if (type == FUNCTION_EYE_TRACKING)
        return sub >= 0 && sub <= 2 ? EDispatch::Routine : EDispatch::KeepSamples;
    if (type == FUNCTION_BASELINE_SCORE)
        return sub == 0 || sub == 2 ? EDispatch::Routine : EDispatch::KeepSamples;
    if (type == 21)
        return sub <= 2 ? EDispatch::Routine : EDispatch::Unlisted;
    if ((type >= 1 && type <= 22) || type == 25 || (type >= 100 && type <= 103))
        return EDispatch::Routine;
    return EDispatch::Unlisted;
}

void UpdateThresholds(CCompChannelSettings& definition, std::span<CSampleStore* const> table)
{
    if (definition.m_functionType != FUNCTION_PERIODIC || definition.m_sourceUnits[1] == nullptr)
        return;
    const double level = definition.GetParameter(3);
    const double width = definition.GetParameter(4);
    if (level > -1.0 && width > -1.0)
    {
        // Level and hysteresis width are percentages of source 2's displayed range.
        const CChannelUnitsSettings& units = *definition.m_sourceUnits[1];
        const CDisplayedThresholds t = ThresholdsInRange(units.GetTop(), units.GetBottom(), level, width);
        definition.SetParameter(1, t.upper);
        definition.SetParameter(2, t.lower);
    }
    auto present = [&](int32_t channel) {
        return channel >= 0 && static_cast<size_t>(channel) < table.size() && table[static_cast<size_t>(channel)] != nullptr;
    };
    int32_t& source1 = definition.m_sourceChannels[0];
    const int32_t source2 = definition.m_sourceChannels[1];
    if (source1 != -1 && !present(source1) && present(source2))
        source1 = source2;
}
} // namespace recompute

int32_t RecalculateComputedChannel(CComputedChannelJob& job, bool force)
{
    using namespace recompute;
    CCompChannelSettings& definition = job.definition;
    CComputedDataChannel& channel = job.channel;
    CSampleStore& store = channel.GetSamplesForWriting();
    const int32_t number = channel.GetChannelIndex();
    const int32_t type = definition.m_functionType;
    int32_t result = vgf::RESULT_OK;

    UpdateThresholds(definition, job.table);
    const bool due = force || !channel.GetComputedDefinition().has_value() ||
                     channel.GetComputedDefinition()->DiffersFrom(definition, job.changed);
    if (!due)
    {
        Publish(job);
        return result;
    }

    const int32_t source1 = definition.m_sourceChannels[0];
    CCompChannelSettings own = definition;
    own.m_samplingRate = job.settings.GetSpeed();
    channel.SetComputedDefinition(own);

    // Null when absent or empty.
    const CSampleStore* input = CRecomputeContext::Store(job, source1);
    if (type != FUNCTION_EYE_TRACKING && input == nullptr)
    {
        // Samples that go away count as a change, so that channels computed from this
        // one do not keep results of data that no longer exists.
        if (!store.empty())
            MarkChanged(job.changed, number);
        store.clear();
        Publish(job);
        return result;
    }
    if (source1 >= 0 && number >= 0 && static_cast<size_t>(std::max(source1, number)) < job.delays.size())
        job.delays[static_cast<size_t>(number)] = job.delays[static_cast<size_t>(source1)];

    size_t n = static_cast<size_t>(std::max(job.largest_count, 0));
    if (type != FUNCTION_EYE_TRACKING)
        n = std::min(n, input->size());
    const EDispatch dispatch = Classify(type, definition.m_functionOption);
    // A copy from another channel writes every sample, copied and scaled in one pass;
    // the routines find zeros where nothing was before.
    const bool copy = dispatch == EDispatch::RawCopy && input != &store;
    if (copy)
        store.ResizeForOverwrite(n);
    else
        store.resize(n, 0.0f);

    const CRecomputeRoutine routine =
        dispatch == EDispatch::Routine || dispatch == EDispatch::Unlisted
            ? FindRecomputeRoutine(type, definition.m_functionOption)
            : CRecomputeRoutine{};
    // A raw copy that is its own source finds its samples in place (scaled below).
    if (copy)
        ScaleInto(input->data(), n, store.data(), channel.GetSlope(), channel.GetOffset());
    else if (routine)
        result = routine(job);
    else if (dispatch == EDispatch::Routine)
        result = COMPUTED_FUNCTION_NOT_AVAILABLE; // listed, but its routine is not part of this build
    else if (dispatch == EDispatch::Unlisted)
        store.clear(); // no function of that type: an empty channel, not an error

    if (result > 0)
        store.clear();
    if (!copy)
        Scale(store, channel.GetSlope(), channel.GetOffset());
    MarkChanged(job.changed, number);
    Publish(job);
    return result;
}
