// The macro an experiment event runs is found by its name once it has one: deleting,
// moving or renaming macros never makes an event run another macro than the one it
// was given.
#include "macros/EventMacros.h"

#include "MacroSteps.h"

#include <gtest/gtest.h>

#include <vector>

namespace EventMacrosTestFile
{

namespace
{
CEvent RunsMacro(int32_t action, const wxString& name = wxString())
{
    CEvent event;
    event.SetAction(action);
    event.SetMacroName(name);
    return event;
}
}   // namespace

TEST(EventMacrosTest, FindsTheMacroByNameThenByPosition)
{
    const std::vector<CMacroVector> macros = {Macro(L"Rest", {}), Macro(L"Stim", {}), Macro(L"Rest", {}),
                                              Macro(L"Wash, out", {})};
    const struct
    {
        int32_t action;
        const char* name;
        int expected;
    } rows[] = {
        {1, "Stim", 1},
        {0, "Stim", 1},          // moved: found by its name
        {2, "Rest", 2},          // a shared name: the one at the position
        {3, "Rest", 0},          // ... or the first
        {1, "Gone", -1},         // deleted: nothing, not the macro now at 1
        {0, "Wash  out", 3},     // names compare as the event line holds them
        {2, "", 2},              // no name (older files): by position
        {4, "", -1},
        {-1, "Stim", -1},        // actions that run no macro
        {10000, "Stim", -1},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FindEventMacro(row.action, row.name, macros), row.expected) << row.action << " " << row.name;
}

// The macro page deletes the first macro: the events take the names of the old list,
// then the positions of the new one; an event whose macro is gone keeps its name and
// runs nothing.
TEST(EventMacrosTest, EventsFollowTheirMacrosWhenTheListChanges)
{
    const std::vector<CMacroVector> before = {Macro(L"A", {}), Macro(L"B", {}), Macro(L"C", {})};
    const std::vector<CMacroVector> after = {Macro(L"B", {}), Macro(L"C", {})};
    std::vector<CEvent> events = {RunsMacro(0), RunsMacro(1), RunsMacro(2), RunsMacro(EVENT_ACTION_NONE),
                                  RunsMacro(10003), RunsMacro(7)};
    EXPECT_EQ(LinkEventMacros(events, before), 1);   // position 7 holds nothing
    EXPECT_EQ(events[0].GetMacroName(), "A");
    EXPECT_EQ(events[2].GetMacroName(), "C");
    EXPECT_TRUE(events[3].GetMacroName().empty());
    EXPECT_TRUE(events[4].GetMacroName().empty());

    EXPECT_EQ(LinkEventMacros(events, after), 2);
    EXPECT_EQ(events[0].GetAction(), 0);   // A is gone: name and position stay...
    EXPECT_EQ(FindEventMacro(events[0].GetAction(), events[0].GetMacroName(), after), -1);   // ...and run nothing
    EXPECT_EQ(events[1].GetAction(), 0);   // B moved up
    EXPECT_EQ(events[2].GetAction(), 1);   // C moved up
    EXPECT_EQ(events[4].GetAction(), 10003);
}

}  // namespace EventMacrosTestFile
