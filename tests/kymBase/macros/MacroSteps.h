#pragma once
// Steps and macros written out in tests: kind, int, real and text parameters.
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
