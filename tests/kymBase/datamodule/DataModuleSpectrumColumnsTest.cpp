// The spectrum window's column commands on the data module's FFT column list:
// replace, append and delete, with the group and parameter read from the
// command id and the label from the parameter lists as written out here.
#include "datamodule/DataModule.h"

#include <gtest/gtest.h>

#include <vector>

namespace DataModuleSpectrumColumnsTestFile
{

namespace
{
struct Column
{
    int group, parameter, width;
    const char* label;
};

TEST(DataModuleSpectrumColumns, CommandsReplaceAppendAndDelete)
{
    struct Step
    {
        int command, column;
        bool changed;
        // The list afterwards: group, parameter, width, label.
        std::vector<Column> after;
    };
    const std::vector<Step> steps = {
        // An empty list: any column index appends.
        {21524, -1, true, {{0, 0, 70, "Power1"}}},
        {21725, 7, true, {{0, 0, 70, "Power1"}, {1, 0, 70, "Power between Cursors"}}},
        {21531, 5, true, {{0, 0, 70, "Power1"}, {1, 0, 70, "Power between Cursors"}, {0, 7, 70, " Min Power"}}},
        // Column 1 replaced by "Max Power" (21524 + 6).
        {21530, 1, true, {{0, 0, 70, "Power1"}, {0, 6, 70, "Max Power"}, {0, 7, 70, " Min Power"}}},
        {21538, 0, true, {{0, 14, 70, "Dispersion"}, {0, 6, 70, "Max Power"}, {0, 7, 70, " Min Power"}}},
        {21533, 2, true, {{0, 14, 70, "Dispersion"}, {0, 6, 70, "Max Power"}, {0, 9, 70, " MaxP-MinP"}}},
        // Ids that name no parameter leave the list as it is.
        {21539, 0, false, {{0, 14, 70, "Dispersion"}, {0, 6, 70, "Max Power"}, {0, 9, 70, " MaxP-MinP"}}},
        {21726, 0, false, {{0, 14, 70, "Dispersion"}, {0, 6, 70, "Max Power"}, {0, 9, 70, " MaxP-MinP"}}},
        {21523, 0, false, {{0, 14, 70, "Dispersion"}, {0, 6, 70, "Max Power"}, {0, 9, 70, " MaxP-MinP"}}},
        {22227, 0, false, {{0, 14, 70, "Dispersion"}, {0, 6, 70, "Max Power"}, {0, 9, 70, " MaxP-MinP"}}},
        // Delete: the middle column, then an index past the end (nothing).
        {-1, 1, true, {{0, 14, 70, "Dispersion"}, {0, 9, 70, " MaxP-MinP"}}},
        {-1, 2, false, {{0, 14, 70, "Dispersion"}, {0, 9, 70, " MaxP-MinP"}}},
        {-1, -1, false, {{0, 14, 70, "Dispersion"}, {0, 9, 70, " MaxP-MinP"}}},
        {-1, 0, true, {{0, 9, 70, " MaxP-MinP"}}},
        {-1, 0, true, {}},
    };
    CDataModule module;
    module.GetFFTWinFns().clear();
    for (size_t i = 0; i < steps.size(); ++i)
    {
        const Step& step = steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i << ": " << step.command << ", " << step.column);
        EXPECT_EQ(module.LookupRangeLabel(step.command, step.column), step.changed);
        const std::vector<FnColumnInfo>& list = module.GetFFTWinFns();
        ASSERT_EQ(list.size(), step.after.size());
        for (size_t c = 0; c < list.size(); ++c)
        {
            EXPECT_EQ(list[c].fn_group, step.after[c].group) << "column " << c;
            EXPECT_EQ(list[c].fn_index, step.after[c].parameter) << "column " << c;
            EXPECT_EQ(list[c].col_width, step.after[c].width) << "column " << c;
            EXPECT_EQ(list[c].col_label, wxString(step.after[c].label)) << "column " << c;
        }
    }
}
}   // namespace

}  // namespace DataModuleSpectrumColumnsTestFile
