// Block-wise digital-input, event-line, workload and online-calculation-result routines.
#include "channels/UnitsConverter.h"
#include "analysis/CompChannelSettings.h"
#include "analysis/KymOnlineCalcData.h"
#include "computed/KymOnlineCardioCalcs.h"
#include "computed/KymOnlineDigitalInputFunctions.h"
#include "computed/KymOnlineMetabolicCalcs.h"
#include "computed/KymOnlineSignalFunctions.h"
#include "computed/PhysiologyRecomputeRoutines.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace physiology_recompute
{

int32_t RecalcDigitalInput(CComputedChannelJob& job)
{
    // The live decoding of the bit pattern.
    return MapSource1(job, [](CCompChannelSettings& d) {
        // One decoder is built from the definition and captured by value, so the returned function
        // carries it along instead of building one for each sample.
        return [selection = CKymOnlineDigitalInputData(d)](float x) { return selection.Decode(x); };
    });
}

// A single pass looks for edges of activity. Each rise that closes a cycle (rise, fall, next rise)
// computes the option's value from those three positions, and m holds it until the next such rise.
int32_t RecalcDigitalTiming(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* x = c.Source(1);
    if (x == nullptr)
        return 0;
    CCompChannelSettings definition = c.definition;
    const CKymOnlineDigitalInputData selection(definition);
    const int32_t sub = c.definition.m_functionOption;
    const double rate = c.rate;
    // A rise of 0 doubles as "none seen yet", which works because a rise is accepted only at i >
    // 0.
    int64_t rise = 0, fall = 0, first = -1;
    int64_t window = TruncToInt32(c.definition.GetParameter(4) * rate);
    float m = 0.0f;
    bool wasActive = false;
    const size_t n = std::min(c.n, x->size());
    for (size_t k = 0; k < n; ++k)
    {
        const int64_t i = static_cast<int64_t>(k);
        --window;
        const bool active = selection.IsActive(selection.Decode((*x)[k]));
        if (!active && wasActive)
            fall = i;
        else if (active && !wasActive && i > 0)
        {
            if (rise > 0 && fall > rise)
            {
                if (first < 0)
                    first = i;
                // With rate 100, rise 100, fall 130 and i 150, options 1 to 5 give 2 cycles per
                // second, 0.5 s period, 0.3 s active, 0.2 s inactive and 60 percent active.
                switch (sub)
                {
                case 1: m = static_cast<float>(rate) / static_cast<float>(i - rise); break;
                case 2: m = static_cast<float>((i - rise) / rate); break;
                case 3: m = static_cast<float>((fall - rise) / rate); break;
                case 4: m = static_cast<float>((i - fall) / rate); break;
                case 5: m = static_cast<float>((fall - rise) * 100.0 / static_cast<double>(i - rise)); break;
                case 6:
                    m += 1.0f;
                    // The window runs down with every sample but is looked at only when a cycle
                    // closes, so the count stands until then; the closing cycle restarts it at 0
                    // and is not counted itself.
                    if (window < 0)
                    {
                        window = TruncToInt32(c.definition.GetParameter(2) * rate);
                        m = 0.0f;
                    }
                    break;
                default: break;
                }
            }
            // Must come after the switch, which still needs the previous rise: this edge ends one
            // cycle and begins the next.
            rise = i;
        }
        wasActive = active;
        c.out[k] = m;
    }
    if (first < 0)
    {
        c.out.clear(); // no whole cycle: the channel is absent for its dependants
        return 0;
    }
    // Samples before the first whole cycle have no value of their own and take the first one: with
    // first = 150, samples 0 to 149 get the value at 150.
    std::fill_n(c.out.begin(), first, c.out[static_cast<size_t>(first)]);
    return 0;
}

int32_t RecalcEventMarker(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* x = c.Source(1);
    if (x == nullptr)
        return 0;
    const int32_t sub = c.definition.m_functionOption;
    // Options 0, 1, 2 and 3 select masks 8, 4, 2 and 1. Another option gives mask 0, so the line
    // never becomes active and the output is zero.
    const int32_t bit = sub >= 0 && sub <= 3 ? (8 >> sub) : 0;
    // A line counts only when it stays active for a twentieth of a second.
    const int64_t shortest = TruncToInt32(c.rate / 20.0);
    int64_t begin = -1;
    const size_t n = std::min(c.n, x->size());
    for (size_t k = 0; k < n; ++k)
    {
        const int64_t i = static_cast<int64_t>(k);
        c.out[k] = 0.0f;
        const bool active = (DecodeEventMarkerLevel((*x)[k]) & bit) != 0;
        if (active && begin < 0)
            begin = i;
        else if (!active && begin >= 0)
        {
            // A run is written backwards once its length is known; i is the first inactive sample
            // and stays 0. At rate 1000 the limit is 50, so a run from 200 to a fall at 250 is
            // kept and one falling at 249 is dropped.
            if (i - begin >= shortest)
                std::fill(c.out.begin() + begin, c.out.begin() + i, 1.0f);
            begin = -1;
        }
    }
    return 0;
}

int32_t RecalcWorkload(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const CSampleStore* x = c.Source(1);
    if (x == nullptr)
        return 0;
    const int32_t mode = TruncToInt32(c.definition.GetParameter(3));
    if (mode < 0 || mode > 2)
        return 0;
    const double k = c.definition.GetParameter(2);
    const size_t n = std::min(c.n, x->size());
    // Mode 0 outputs the level itself and takes it from the table below even when a second source
    // is set.
    if (c.definition.GetSource(2) >= 0 && mode != 0)
    {
        // The second source gives the level sample by sample; without its samples
        // there is nothing to scale, and the store keeps its zeros.
        const CSampleStore* level = c.Source(2);
        if (level == nullptr)
            return 0;
        for (size_t i = 0, e = std::min(n, level->size()); i < e; ++i)
        {
            const double l = (*level)[i];
            const double s = (*x)[i];
            c.out[i] = static_cast<float>(mode == 1 ? l * k * 6.0 * s : std::sin(l * 3.14159 / 180.0) * k * s);
        }
        return 0;
    }
    const std::vector<double>& extra = c.definition.m_extraParameters;
    size_t i = 0;
    // The table holds pairs of duration in minutes and level. Each pair continues at the sample
    // where the previous one ended, and an unpaired last value is ignored.
    for (size_t j = 0; j + 1 < extra.size() && i < n; j += 2)
    {
        const int64_t length = TruncToInt32(static_cast<float>(extra[j]) * c.rate * 60.0);
        const double level = extra[j + 1];
        // A negative length must become 0 before the unsigned cast, or it would wrap to a huge
        // count. At rate 100, half a minute covers 3000 samples.
        const size_t end = std::min(n, i + static_cast<size_t>(std::max<int64_t>(length, 0)));
        for (; i < end; ++i)
        {
            const double s = (*x)[i];
            c.out[i] = static_cast<float>(mode == 0   ? level
                                          : mode == 1 ? s * level * k * 6.0
                                                      : s * std::sin(level * 3.14159 / 180.0) * k);
        }
    }
    // Samples after the last table entry have no level and become 0.
    std::fill(c.out.begin() + static_cast<std::ptrdiff_t>(i), c.out.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    return 0;
}

namespace
{
// Feeds the calculation sample by sample, in order, up to the shortest input. `record` must be the
// object the calculation was built on, because the results are read from it after each step.
template <class TCalculation>
void RunCalculation(TCalculation& calculation, const CKymOnlineCalcData& record, const CRoutineContext& c,
                    const std::array<const CSampleStore*, 3>& inputs, size_t inputCount, size_t index)
{
    size_t n = c.n;
    for (size_t k = 0; k < inputCount; ++k)
        n = std::min(n, inputs[k]->size());
    std::array<float, CKymOnlineGenericCalcFn::FRAME_SIZE> frame{};
    for (size_t i = 0; i < n; ++i)
    {
        for (size_t k = 0; k < inputCount; ++k)
            frame[k] = (*inputs[k])[i];
        calculation.Calculate(frame.data());
        c.out[i] = index < record.m_results.size() ? static_cast<float>(record.m_results[index]) : 0.0f;
    }
}
} // namespace

int32_t RecalcCalculationResult(CComputedChannelJob& job)
{
    const CRoutineContext c(job);
    const int32_t type = c.definition.m_functionType;
    const int32_t sub = c.definition.m_functionOption;
    int record = 0;
    size_t needed = 0;
    int32_t highest = -1;
    // Each type fixes the record to fetch, how many input channels it needs and the highest result
    // index the option may name.
    switch (type)
    {
    case 100: record = 1, needed = 2, highest = 19; break;
    case 101: record = 2, needed = 1, highest = 16; break;
    case 102: record = 10, needed = 3, highest = 12; break;
    case 103: record = 11, needed = 3, highest = 20; break;
    default: return 0;
    }
    // A local record, so renumbering its channels below leaves the definition's own channel
    // numbers alone.
    CKymOnlineCalcData copy;
    if (c.definition.GetOnlineCalcData(record, copy) != 0 || copy.m_channels.size() < needed || sub < 0 || sub > highest)
        return 0; // an unsuitable record leaves the store as the pass sized it
    std::array<const CSampleStore*, 3> inputs{};
    for (size_t k = 0; k < needed; ++k)
    {
        const int32_t channel = copy.m_channels[k];
        inputs[k] = channel >= 0 && static_cast<size_t>(channel) < job.table.size() ? job.table[static_cast<size_t>(channel)] : nullptr;
        if (inputs[k] == nullptr)
            return 0;
        // The calculation reads its inputs from the first places of the frame.
        copy.m_channels[k] = static_cast<int32_t>(k);
    }
    const size_t index = static_cast<size_t>(sub);
    if (type == 100)
    {
        // Built only after the channels were renumbered, so that the record agrees with the frame
        // RunCalculation fills.
        CKymOnlinePVLoopCalc calculation(copy);
        RunCalculation(calculation, copy, c, inputs, needed, index);
    }
    else if (type == 101)
    {
        CKymOnlineBPCalc calculation(copy);
        RunCalculation(calculation, copy, c, inputs, needed, index);
    }
    else if (type == 102)
    {
        CKymOnlineMBCartCalc calculation(copy);
        RunCalculation(calculation, copy, c, inputs, needed, index);
    }
    else
    {
        const double pressure = c.definition.m_contextBarometricPressure;
        // A pressure below 1, such as an unset 0, is replaced by 760; 745 would be used as it is.
        CKymOnlineMixingChamberCalc calculation(copy, pressure >= 1.0 ? pressure : 760.0);
        RunCalculation(calculation, copy, c, inputs, needed, index);
    }
    return 0;
}
} // namespace physiology_recompute
