// The journal line of one display channel: its units and the export separator, and
// in the analysis, scope and XY windows the analysis columns' values between the
// cursors. Values are worked by hand from the samples below.
#include "datamodule/DataModule.h"

#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace DataModuleJournalTextTestFile
{

TEST(DataModuleJournalText, UnitsThenTheColumnsBetweenTheCursorsByWindowKind)
{
    ResetDisplayState();
    CTempDir dir;
    {
        CDataModule module;
        module.SetWorkingFolder(wxString::FromUTF8(dir.Str()));
        module.GetDisplaySettings().m_data_separator = 3; // "; "
        module.GetAwinFns() = {FnColumnInfo{0, 6, 70, wxT("Max")}, FnColumnInfo{0, 11, 70, wxT("Unit")}};
        CChannelUnitsSettings units;
        units.SetUnits(wxT("mmHg"));
        CDisplayChannel& trace = module.GetDisplayChannels().emplace_back(0u, DISPLAY_KIND_ANALOG, &units);
        trace.SetMappedIndex(4);
        trace.ResetDisplayBuffer(9, 1);
        for (float v : {80.f, 90.f, 120.f, 110.f, 95.f, 85.f, 80.f, 100.f, 125.f})
            trace.AppendValue(v);
        DisplayState().m_value_format = wxT("%.1f");
        DisplayState().m_cursor1 = 3;
        DisplayState().m_cursor2 = 5;

        struct Row
        {
            int mapped, kind;
            const char* expected;
        };
        // Between positions 3 and 5 (110, 95, 85) the largest is 110.0.
        const Row rows[] = {
            {4, 0, "mmHg; "},
            {4, 4, "mmHg; "},
            {4, 1, "mmHg; 110.0; mmHg; \n"},
            {4, 2, "mmHg; 110.0; mmHg; \n"},
            {4, 3, "mmHg; 110.0; mmHg; \n"},
            {5, 1, ""}, // no such channel
        };
        for (const Row& r : rows)
            EXPECT_EQ(module.GetChannelJournalText(r.mapped, r.kind), wxString(r.expected)) << r.mapped << "/" << r.kind;

        // Without analysis columns the line holds the units only.
        module.GetAwinFns().clear();
        EXPECT_EQ(module.GetChannelJournalText(4, 1), wxString("mmHg; \n"));
    }
    ResetDisplayState();
}

}  // namespace DataModuleJournalTextTestFile
