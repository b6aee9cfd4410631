#pragma once
// What a simulated recorder's output plays once it is started: a delay at its
// delay level, then a pass played a number of times (0: until something else
// is played), then its end level for good. A pass is a run of groups; a group
// plays its few segments a number of times, each time with their levels moved
// on by their increments, so that a train of thousands of pulses is one group
// and a recorder's table entry a group of one segment played once.
//
// Levels are the output's raw codes as its monitor reads them back (a code
// between two whole codes reads as the one below); times are whole ticks of
// the output's own clock.
#include <cstdint>
#include <vector>

class CSimulatedOutputProgram
{
public:
    static constexpr uint64_t FOREVER = UINT64_MAX;

    // A level held from the start on.
    static CSimulatedOutputProgram Constant(double level);

    explicit CSimulatedOutputProgram(double tickSeconds = 1.0);

    double GetTickSeconds() const { return m_tick; }
    void SetDelay(uint64_t ticks, double level);
    // Starts a group played `iterations` times; the segments added next are its.
    void AddGroup(uint64_t iterations);
    // A segment of the current group (a group played once when there is none).
    void AddSegment(double level, uint64_t ticks, double increment = 0.0);
    // A group of one segment played once: one entry of a recorder's table.
    void AddEntry(double level, uint64_t ticks);
    // `entries` entries of the segment tables most recorders take: a 16-bit
    // level, then its 16-bit count of ticks, little-endian; as many as the
    // bytes hold.
    void AddLevelCountTable(const uint8_t* bytes, size_t size, size_t entries);
    // How often the pass is played; 0 plays it until the output is given
    // something else.
    void SetRepeats(uint64_t passes) { m_repeats = passes; }
    void SetEndLevel(double level) { m_end = level; }

    // The ticks of one pass.
    uint64_t GetPassTicks() const;
    // The level `tick` ticks after the start, and the tick from which another
    // may follow (FOREVER when it never changes again).
    double LevelAt(uint64_t tick, uint64_t& until) const;

    // The word of a level: the code below it, held within 16 bits.
    static uint16_t Word(double level);

private:
    struct Segment
    {
        double level = 0.0;
        uint64_t ticks = 0;
        double increment = 0.0;
    };
    struct Group
    {
        size_t first = 0; // its first segment
        size_t count = 0;
        uint64_t iterations = 0;
        uint64_t iterationTicks = 0;
        uint64_t start = 0; // ticks into the pass
    };
    uint64_t GroupTicks(const Group& group) const;

    double m_tick = 1.0;
    uint64_t m_delay = 0;
    double m_delayLevel = 0.0;
    std::vector<Segment> m_segments;
    std::vector<Group> m_groups;
    uint64_t m_repeats = 1;
    double m_end = 0.0;
};
