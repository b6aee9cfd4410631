// The name tables of macro steps and their editor: their entries and ends, the
// stimulator names that follow the devices' outputs, and the help pages.
#include "macros/MacroTables.h"

#include "kymBase/macros/MacroSteps.h"

#include <gtest/gtest.h>

namespace MacroTablesTestFile
{

// Plain subscripts pin names to their positions, so inserting or reordering an entry shows up
// here. MacroTableEntry is the lookup for an index that may lie outside: 20 is one past the last
// parameter name, and both it and -1 give an empty text.
TEST(MacroTables, EntriesAndEnds)
{
    EXPECT_EQ(g_macroOperationNames[0], wxT("equals"));
    EXPECT_EQ(g_macroOperationNames[3], wxT("Column #"));
    EXPECT_EQ(g_macroColourNames[5], wxT("Light Grey"));
    EXPECT_EQ(g_macroColourNames[8], wxT("Spreadsheet"));
    EXPECT_EQ(g_macroDisplayNames[1], wxT("MU-NIVO"));
    EXPECT_EQ(g_macroComparisonSigns[2], wxT("<"));
    EXPECT_EQ(g_macroStepKindNames[6], wxT("Image & Media"));
    EXPECT_EQ(g_macroStepKindNames[15], wxT("Send LSL Message"));
    EXPECT_EQ(g_macroStimParameterNames[2], wxT("Load from File"));
    EXPECT_EQ(g_macroStimParameterNames[14], wxT("S1S2 period"));
    EXPECT_EQ(g_macroStimParameterNames[19], wxT("Calibrate Stim"));
    EXPECT_EQ(MacroTableEntry(g_macroStimParameterNames, 20), wxT(""));
    EXPECT_EQ(MacroTableEntry(g_macroStimParameterNames, -1), wxT(""));
    EXPECT_EQ(g_macroWindowNames[3], wxT("FFT Window"));
    // The stimulator table has 32 slots, 0 to 31, so 32 is the first index outside.
    EXPECT_EQ(MacroTableEntry(g_stimulatorNames, 32), wxT(""));
}

// The names and their count are globals, so each call of SetMacroStimulatorNames builds on what
// the one before left, and the order of the steps matters.
TEST(MacroTables, StimulatorNamesFollowTheOutputsFound)
{
    // The names as at start-up (the devices of other tests rename them).
    const CStartupStimulatorNames startup;
    EXPECT_EQ(g_stimulatorNames[0], wxT("Stim 1"));
    EXPECT_EQ(g_stimulatorNames[31], wxT("Stim 32"));
    EXPECT_EQ(g_numStimulators, 4);

    SetMacroStimulatorNames(wxArrayString());   // no outputs: nothing changes
    EXPECT_EQ(g_numStimulators, 4);
    wxArrayString titles;
    titles.Add(wxT("Pulse A"));
    titles.Add(wxT(""));   // an output without a title keeps its name
    titles.Add(wxT("Iso"));
    SetMacroStimulatorNames(titles);
    // The untitled output still counts, so three titles give a count of 3. Slot 3 lies behind the
    // titles and keeps its earlier name instead of being cleared.
    EXPECT_EQ(g_numStimulators, 3);
    EXPECT_EQ(g_stimulatorNames[0], wxT("Pulse A"));
    EXPECT_EQ(g_stimulatorNames[1], wxT("Stim 2"));
    EXPECT_EQ(g_stimulatorNames[2], wxT("Iso"));
    EXPECT_EQ(g_stimulatorNames[3], wxT("Stim 4"));
    wxArrayString many;
    for (int i = 0; i < 40; ++i)
        many.Add(wxString::Format(wxT("Out %d"), i));
    SetMacroStimulatorNames(many);   // only 32 have names
    // Of 40 titles the first 32 are taken and the count stops there too, so a loop up to
    // g_numStimulators stays inside the table.
    EXPECT_EQ(g_numStimulators, 32);
    EXPECT_EQ(g_stimulatorNames[31], wxT("Out 31"));
}

// MacroHelpPage falls back to the general page for a kind it does not know, as -1 and 16 show at
// the end.
TEST(MacroTables, HelpPagesAreWholePagesOfTheirKinds)
{
    for (int kind = 0; kind < MACRO_KIND_COUNT; ++kind)
    {
        const wxString& page = MacroHelpPage(kind);
        EXPECT_TRUE(page.StartsWith(wxT("<html><body>"))) << kind;
        EXPECT_TRUE(page.EndsWith(wxT("</body></html>"))) << kind;
        // A kind without a page of its own would get the general page, which may pass the two
        // checks above; this comparison catches it.
        EXPECT_NE(page, g_macroPageHelp) << kind;
    }
    EXPECT_EQ(MacroHelpPage(2),
              wxT("<html><body>Choose the stimulator. Then choose the stimulator parameter you want to change.<br> A "
                  "complete stimulator setting can be loaded from a file. <br>The stimulator parameter can be set to "
                  "a value or incremented by or decremented by a value.</body></html>"));
    EXPECT_EQ(MacroHelpPage(15), wxT("<html><body>Send LSL Message:<br>Create a LSL stream and send messages</body></html>"));
    EXPECT_TRUE(MacroHelpPage(0).Contains(wxT("Place a mark in the record.")));
    EXPECT_TRUE(MacroHelpPage(1).Contains(wxT("<b>HH:MM:SS.msec</b>")));
    EXPECT_EQ(MacroHelpPage(-1), g_macroPageHelp);
    EXPECT_EQ(MacroHelpPage(16), g_macroPageHelp);
    EXPECT_TRUE(g_macroPageHelp.Contains(wxT("\"Add Operation to Macro\"")));
}

}  // namespace MacroTablesTestFile
