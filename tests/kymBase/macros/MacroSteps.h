#pragma once
// Steps and macros written out in tests: kind, int, real and text parameters.
#include "macros/MacroTables.h"
#include "macros/MacroVector.h"

#include <utility>
#include <vector>

inline CMacroObject Step(int kind, std::vector<int32_t> ints, std::vector<float> reals = {},
                         std::vector<wxString> texts = {})
{
    CMacroObject s(kind);
    s.m_intParams = std::move(ints);
    s.m_floatParams = std::move(reals);
    s.m_stringParams = std::move(texts);
    return s;
}

inline CMacroVector Macro(const wchar_t* name, std::vector<CMacroObject> steps)
{
    CMacroVector m;
    m.m_name = name;
    m.m_steps = std::move(steps);
    return m;
}

// The stimulator names as at start-up for one test (other tests and the data
// module's devices rename them), put back afterwards.
class CStartupStimulatorNames
{
public:
    CStartupStimulatorNames() : m_count(g_numStimulators)
    {
        for (size_t i = 0; i < MACRO_STIMULATOR_COUNT; ++i)
            m_names[i] = g_stimulatorNames[i];
        ResetMacroStimulatorNames();
    }
    ~CStartupStimulatorNames()
    {
        for (size_t i = 0; i < MACRO_STIMULATOR_COUNT; ++i)
            g_stimulatorNames[i] = m_names[i];
        g_numStimulators = m_count;
    }
    CStartupStimulatorNames(const CStartupStimulatorNames&) = delete;
    CStartupStimulatorNames& operator=(const CStartupStimulatorNames&) = delete;

private:
    wxString m_names[MACRO_STIMULATOR_COUNT];
    int m_count;
};
