#include "platform/usb/SimulatedOutputTrack.h"

#include <algorithm>

namespace {

// Programs given long ago can no longer be asked for; the oldest go beyond this many.
constexpr size_t SIMTRACK_KEPT_PROGRAMS = 64;

} // namespace

CSimulatedOutputTrack::CSimulatedOutputTrack(double idleLevel)
{
    Reset(idleLevel);
}

void CSimulatedOutputTrack::Reset(double idleLevel)
{
    m_entries.clear();
    m_entries.push_back({-std::numeric_limits<double>::infinity(), CSimulatedOutputProgram::Constant(idleLevel)});
}

void CSimulatedOutputTrack::Play(double startMicroseconds, CSimulatedOutputProgram program)
{
    // A program given for the same moment or an earlier one replaces what was
    // to follow it.
    while (m_entries.size() > 1 && m_entries.back().start >= startMicroseconds)
        m_entries.pop_back();
    if (m_entries.size() == 1 && m_entries.front().start >= startMicroseconds)
        m_entries.clear();
    m_entries.push_back({startMicroseconds, std::move(program)});
    if (m_entries.size() > SIMTRACK_KEPT_PROGRAMS)
    {
        m_entries.erase(m_entries.begin(), m_entries.end() - SIMTRACK_KEPT_PROGRAMS);
        m_entries.front().start = -std::numeric_limits<double>::infinity();
    }
}

void CSimulatedOutputTrack::Hold(double startMicroseconds, double level)
{
    Play(startMicroseconds, CSimulatedOutputProgram::Constant(level));
}

size_t CSimulatedOutputTrack::EntryAt(double microseconds) const
{
    auto it = std::upper_bound(m_entries.begin(), m_entries.end(), microseconds,
                               [](double t, const Entry& entry) { return t < entry.start; });
    return it == m_entries.begin() ? 0 : static_cast<size_t>(it - m_entries.begin()) - 1;
}

uint64_t CSimulatedOutputTrack::TickOf(const Entry& entry, double microseconds)
{
    if (!std::isfinite(entry.start))
        return 0;
    // A sub-frame that falls on a tick's start shows that tick, whatever the
    // rounding of the two clocks' quotients.
    const double ticks = (microseconds - entry.start) / (entry.program.GetTickSeconds() * 1e6);
    if (!(ticks > 0.0))
        return 0;
    if (ticks >= 1.8e19)
        return CSimulatedOutputProgram::FOREVER - 1;
    return static_cast<uint64_t>(std::floor(ticks + 1e-6));
}

double CSimulatedOutputTrack::LevelAt(double microseconds) const
{
    const Entry& entry = m_entries[EntryAt(microseconds)];
    uint64_t until = 0;
    return entry.program.LevelAt(TickOf(entry, microseconds), until);
}
