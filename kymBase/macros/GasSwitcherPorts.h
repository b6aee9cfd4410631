#pragma once
// The ports of the gas port switcher units: up to four units of eight ports;
// port p of unit u is bit 8u + p of one 32-bit port word, and each unit is
// sent its own byte of that word.
#include <cstdint>
#include <functional>

class CGasSwitcherPorts
{
public:
    static constexpr int MAX_UNITS = 4;
    // Sends one unit (0-based) its eight port bits; false when the write failed.
    using UnitWriter = std::function<bool(int unit, uint8_t ports)>;
    // Looks the units up: how many were found (0 to MAX_UNITS) and the writer
    // that reaches them.
    using UnitFinder = std::function<int(UnitWriter& writer)>;

    // Without a finder no unit is ever found.
    void SetUnitFinder(UnitFinder finder);
    // The port word becomes (word | on) & ~off and each unit found is sent its
    // byte; the units are looked up when none is known, and again after a
    // failed write. 0, or vgf::ERR_NO_DEVICE when no unit is found (the word
    // is kept for the next call).
    int SetPorts(int32_t on, int32_t off);
    uint32_t GetPortWord() const { return m_word; }
    int GetUnitCount() const { return m_units; }

private:
    int FindUnits();

    UnitFinder m_finder;
    UnitWriter m_writer;
    int m_units = 0;
    uint32_t m_word = 0;
};
