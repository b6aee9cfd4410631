/*
 * Stores an output's pass as groups of segments and tells, for a tick after the start, which level
 * plays and until when. Groups and segments are only appended: a group refers to its segments by
 * index and gets its start tick from the group before it, so a group must be complete before the
 * next is added. LevelAt goes through the delay, the pass, the group, the iteration and the
 * segment in that order. Tick counts stop at FOREVER instead of wrapping.
 */
#include "platform/usb/SimulatedOutputProgram.h"

#include <algorithm>
#include <cmath>

namespace {

// Counts of a recorder's fields multiply to more than any stream lasts: held there.
uint64_t SimOutSaturatingProduct(uint64_t a, uint64_t b)
{
    // Compares by division, since the product itself could already have wrapped; a of 0 is
    // excluded first to keep the division valid.
    if (a != 0 && b > CSimulatedOutputProgram::FOREVER / a)
        return CSimulatedOutputProgram::FOREVER;
    return a * b;
}

uint64_t SimOutSaturatingSum(uint64_t a, uint64_t b)
{
    return b > CSimulatedOutputProgram::FOREVER - a ? CSimulatedOutputProgram::FOREVER : a + b;
}

} // namespace

CSimulatedOutputProgram CSimulatedOutputProgram::Constant(double level)
{
    CSimulatedOutputProgram program;
    program.SetEndLevel(level);
    program.SetRepeats(1);
    return program;
}

// A tick length that is zero, negative or not a number becomes one second.
CSimulatedOutputProgram::CSimulatedOutputProgram(double tickSeconds) : m_tick(tickSeconds > 0.0 ? tickSeconds : 1.0)
{
}

void CSimulatedOutputProgram::SetDelay(uint64_t ticks, double level)
{
    m_delay = ticks;
    m_delayLevel = level;
}

uint64_t CSimulatedOutputProgram::GroupTicks(const Group& group) const
{
    return SimOutSaturatingProduct(group.iterations, group.iterationTicks);
}

void CSimulatedOutputProgram::AddGroup(uint64_t iterations)
{
    Group group;
    group.first = m_segments.size();
    group.iterations = iterations;
    if (!m_groups.empty())
        group.start = SimOutSaturatingSum(m_groups.back().start, GroupTicks(m_groups.back()));
    m_groups.push_back(group);
}

void CSimulatedOutputProgram::AddSegment(double level, uint64_t ticks, double increment)
{
    if (m_groups.empty())
        AddGroup(1);
    m_segments.push_back({level, ticks, increment});
    Group& group = m_groups.back();
    ++group.count;
    group.iterationTicks = SimOutSaturatingSum(group.iterationTicks, ticks);
}

void CSimulatedOutputProgram::AddEntry(double level, uint64_t ticks)
{
    AddGroup(1);
    AddSegment(level, ticks);
}

void CSimulatedOutputProgram::AddLevelCountTable(const uint8_t* bytes, size_t size, size_t entries)
{
    // A trailing partial entry is dropped: 10 bytes hold two entries, however many are asked for.
    for (size_t k = 0; k < entries && 4 * k + 4 <= size; ++k)
    {
        const uint8_t* e = bytes + 4 * k;
        AddEntry(e[0] | (e[1] << 8), static_cast<uint64_t>(e[2] | (e[3] << 8)));
    }
}

uint64_t CSimulatedOutputProgram::GetPassTicks() const
{
    return m_groups.empty() ? 0 : SimOutSaturatingSum(m_groups.back().start, GroupTicks(m_groups.back()));
}

double CSimulatedOutputProgram::LevelAt(uint64_t tick, uint64_t& until) const
{
    if (tick < m_delay)
    {
        until = m_delay;
        return m_delayLevel;
    }
    const uint64_t pass = GetPassTicks();
    const uint64_t q = tick - m_delay;
    // An empty pass must be caught before the division. With 0 repeats the end level is never
    // reached unless the pass is empty.
    if (pass == 0 || (m_repeats != 0 && q / pass >= m_repeats))
    {
        until = FOREVER;
        return m_end;
    }
    const uint64_t r = q % pass;
    // The last group that starts at or before r (groups of no length are passed over).
    auto it = std::upper_bound(m_groups.begin(), m_groups.end(), r,
                               [](uint64_t value, const Group& g) { return value < g.start; });
    const Group& group = *(it - 1);
    if (group.iterationTicks == 0)
    {
        until = tick + 1;
        return m_end;
    }
    const uint64_t within = r - group.start;
    // With segments of 3 ticks (level 100, increment 10) and 2 ticks, tick 11 of the group is in
    // iteration 2 with 1 tick left over: level 120 for 2 more ticks.
    const uint64_t iteration = within / group.iterationTicks;
    uint64_t rest = within % group.iterationTicks;
    for (size_t s = group.first; s < group.first + group.count; ++s)
    {
        const Segment& segment = m_segments[s];
        if (rest < segment.ticks)
        {
            until = SimOutSaturatingSum(tick, segment.ticks - rest);
            return segment.level + static_cast<double>(iteration) * segment.increment;
        }
        rest -= segment.ticks;
    }
    until = tick + 1; // not reached: the segments fill the iteration
    return m_end;
}

uint16_t CSimulatedOutputProgram::Word(double level)
{
    // Not a number would pass through the clamp, and its conversion to an integer is undefined.
    if (!(level == level))
        return 0;
    // The small addition keeps a whole code that rounding left just below itself, such as
    // 4.9999999999, from reading as 4.
    return static_cast<uint16_t>(std::clamp(std::floor(level + 1e-9), 0.0, 65535.0));
}
