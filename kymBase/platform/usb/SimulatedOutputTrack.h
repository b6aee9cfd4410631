#pragma once
// What one output of a simulated recorder plays over time, on the recorder's
// clock: its idle level until it is first given a program, then each program
// from the moment it was given on. The programs given before stay, so that the
// sub-frames sampled before a change but handed to the host after it still
// show what the output played when they were sampled.
#include "platform/usb/SimulatedOutputProgram.h"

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

    // By start; the first holds from the beginning of time.
    std::vector<Entry> m_entries;
};

template <typename Put>
void CSimulatedOutputTrack::ForEachWord(double first, double spacing, uint64_t count, Put put) const
{
    size_t e = EntryAt(first);
    // The level holds over a run of ticks: it is looked up again only when a
    // sub-frame falls outside it.
    uint64_t runFrom = 1;
    uint64_t runUntil = 0;
    uint16_t word = 0;
    for (uint64_t j = 0; j < count; ++j)
    {
        const double t = first + static_cast<double>(j) * spacing;
        while (e + 1 < m_entries.size() && m_entries[e + 1].start <= t)
        {
            ++e;
            runFrom = 1;
            runUntil = 0;
        }
        const Entry& entry = m_entries[e];
        const uint64_t tick = TickOf(entry, t);
        if (tick < runFrom || tick >= runUntil)
        {
            word = CSimulatedOutputProgram::Word(entry.program.LevelAt(tick, runUntil));
            runFrom = tick;
        }
        put(j, word);
    }
}
