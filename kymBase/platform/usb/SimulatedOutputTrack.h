#pragma once
// What one output of a simulated recorder plays over time, on the recorder's
// clock: its idle level until it is first given a program, then each program
// from the moment it was given on. The programs given before stay, so that the
// sub-frames sampled before a change but handed to the host after it still
// show what the output played when they were sampled.
#include "platform/usb/SimulatedOutputProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// The code of a 16-bit input spanning low .. high over 0 .. 65535 that reads
// `volts`: how an input wired to an output sees it (beyond its span it clips).
inline uint16_t SimulatedInputCode(double volts, double low, double high)
{
    return CSimulatedOutputProgram::Word((volts - low) / (high - low) * 65535.0 + 0.5);
}

class CSimulatedOutputTrack
{
public:
    explicit CSimulatedOutputTrack(double idleLevel = 0.0);

    // From `startMicroseconds` on the output plays the program.
    void Play(double startMicroseconds, CSimulatedOutputProgram program);
    // From `startMicroseconds` on the output holds the level.
    void Hold(double startMicroseconds, double level);
    // Back to the idle level for all time (a recorder that is identified afresh).
    void Reset(double idleLevel);

    double LevelAt(double microseconds) const;
    uint16_t WordAt(double microseconds) const { return CSimulatedOutputProgram::Word(LevelAt(microseconds)); }
    // put(j, word) for the sub-frames j = 0 .. count - 1 sampled at first + j x
    // spacing microseconds.
    template <typename Put>
    void ForEachWord(double first, double spacing, uint64_t count, Put put) const;

private:
    struct Entry
    {
        double start = 0.0;
        CSimulatedOutputProgram program;
    };
    size_t EntryAt(double microseconds) const;
    static uint64_t TickOf(const Entry& entry, double microseconds);
    // About how many sub-frames `spacing` apart fall within `span` (never
    // negative, held within the count of any stream).
    static uint64_t EstimateSubFrames(double span, double spacing)
    {
        const double n = span / spacing;
        return n > 0.0 ? (n < 1e18 ? static_cast<uint64_t>(n) : uint64_t{1} << 60) : 0;
    }

    // By start; the first holds from the beginning of time.
    std::vector<Entry> m_entries;
};

template <typename Put>
void CSimulatedOutputTrack::ForEachWord(double first, double spacing, uint64_t count, Put put) const
{
    size_t e = EntryAt(first);
    uint64_t j = 0;
    while (j < count)
    {
        const Entry& entry = m_entries[e];
        const double t = first + static_cast<double>(j) * spacing;
        uint64_t until = 0;
        const uint64_t tick = TickOf(entry, t);
        const uint16_t word = CSimulatedOutputProgram::Word(entry.program.LevelAt(tick, until));
        // The sub-frames up to the next change (the end of the tick run, or the
        // next programme's start) take the word without asking again; the run's
        // last sub-frame is found by the same rounding as each sub-frame's tick.
        uint64_t end = count;
        if (until != CSimulatedOutputProgram::FOREVER && std::isfinite(entry.start) && spacing > 0.0)
        {
            const double change = entry.start + static_cast<double>(until) * entry.program.GetTickSeconds() * 1e6;
            end = std::min<uint64_t>(count, j + 1 + EstimateSubFrames(change - t, spacing));
            while (end > j + 1 && TickOf(entry, first + static_cast<double>(end - 1) * spacing) >= until)
                --end;
            while (end < count && TickOf(entry, first + static_cast<double>(end) * spacing) < until)
                ++end;
        }
        if (e + 1 < m_entries.size() && spacing > 0.0)
        {
            const double next = m_entries[e + 1].start;
            uint64_t bound = std::min<uint64_t>(count, j + 1 + EstimateSubFrames(next - t, spacing));
            while (bound > j + 1 && first + static_cast<double>(bound - 1) * spacing >= next)
                --bound;
            while (bound < count && first + static_cast<double>(bound) * spacing < next)
                ++bound;
            end = std::min(end, bound);
        }
        for (; j < end; ++j)
            put(j, word);
        while (e + 1 < m_entries.size() && j < count && m_entries[e + 1].start <= first + static_cast<double>(j) * spacing)
            ++e;
    }
}
