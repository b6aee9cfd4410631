#include "macros/GasSwitcherPorts.h"

#include "foundation/ResultCodes.h"

#include <algorithm>

void CGasSwitcherPorts::SetUnitFinder(UnitFinder finder)
{
    m_finder = std::move(finder);
    m_writer = nullptr;
    m_units = 0;
}

int CGasSwitcherPorts::FindUnits()
{
    m_writer = nullptr;
    m_units = m_finder ? std::clamp(m_finder(m_writer), 0, MAX_UNITS) : 0;
    if (!m_writer)
        m_units = 0;
    return m_units;
}

int CGasSwitcherPorts::SetPorts(int32_t on, int32_t off)
{
    m_word = (m_word | static_cast<uint32_t>(on)) & ~static_cast<uint32_t>(off);
    if (m_units == 0 && FindUnits() == 0)
        return vgf::ERR_NO_DEVICE;
    bool written = true;
    for (int unit = 0; unit < m_units; ++unit)
        written = m_writer(unit, static_cast<uint8_t>(m_word >> (8 * unit))) && written;
    // A unit that was unplugged is looked up again, and the word sent once more
    // to the units found then.
    if (!written)
    {
        if (FindUnits() == 0)
            return vgf::ERR_NO_DEVICE;
        for (int unit = 0; unit < m_units; ++unit)
            m_writer(unit, static_cast<uint8_t>(m_word >> (8 * unit)));
    }
    return vgf::RESULT_OK;
}
