#include "macros/EventMacros.h"

int FindEventMacro(int32_t action, const wxString& macroName, const std::vector<wxString>& macroNames)
{
    if (action < 0 || action > EVENT_ACTION_LAST_MACRO)
        return -1;
    const auto count = static_cast<int32_t>(macroNames.size());
    if (macroName.empty())
        return action < count ? action : -1;
    // Names are kept as the event line can hold them.
    const auto named = [&](int32_t i) { return CEvent::CleanName(macroNames[static_cast<size_t>(i)]) == macroName; };
    if (action < count && named(action))
        return action;
    for (int32_t i = 0; i < count; ++i)
        if (named(i))
            return i;
    return -1;
}

int FindEventMacro(int32_t action, const wxString& macroName, const std::vector<CMacroVector>& macros)
{
    std::vector<wxString> names;
    names.reserve(macros.size());
    for (const CMacroVector& macro : macros)
        names.push_back(macro.m_name);
    return FindEventMacro(action, macroName, names);
}

int LinkEventMacros(std::vector<CEvent>& events, const std::vector<CMacroVector>& macros)
{
    int missing = 0;
    for (CEvent& event : events)
    {
        if (!event.RunsMacro())
            continue;
        const int32_t action = event.GetAction();
        if (event.GetMacroName().empty())
        {
            if (static_cast<size_t>(action) < macros.size())
                event.SetMacroName(macros[static_cast<size_t>(action)].m_name);
            else
                ++missing;
            continue;
        }
        const int found = FindEventMacro(action, event.GetMacroName(), macros);
        if (found < 0)
            ++missing;
        else
            event.SetAction(found);
    }
    return missing;
}
