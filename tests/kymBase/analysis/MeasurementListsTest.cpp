// The constant measurement lists, checked entry by entry against the lists as
// the documentation of the stored settings gives them: positions are stored in
// settings files, so every name must stand at its place, blanks included.
#include <gtest/gtest.h>

#include "analysis/MeasurementLists.h"

#include <string>
#include <vector>

namespace MeasurementListsTestFile
{

using Lists = CMeasurementLists;
using EList = CMeasurementLists::EList;

// Turns wxString names into UTF-8 std::string so a whole list can be compared with literals in one
// EXPECT_EQ. Order, blanks and empty entries are kept, so one moved, missing or extra name fails
// the comparison.
std::vector<std::string> Strings(const std::vector<wxString>& names)
{
    std::vector<std::string> out;
    for (const wxString& n : names)
        out.push_back(n.utf8_string());
    return out;
}

TEST(MeasurementListsTest, EveryCategoryInFullAndInOrder)
{
    struct Case
    {
        EList list;
        int category;
        const char* label;
        std::vector<std::string> names;
        // Command id of the category's entry at position 0. Later entries count up from it, so in
        // the first case "Max" at position 6 has id 20116 + 6 = 20122.
        int firstId;
    };
    // Leading and doubled blanks, as in " Baseline" or "Time  at Cursor2", are part of the
    // expected text and must not be tidied. Parameters and ParameterHelp share their ids and have
    // equally long categories, so one position picks both a name and its help text.
    const std::vector<Case> cases = {
        {EList::Parameters, 0, "General",
         {"Value1", "Value2", "Time1", "Time2", "V2-V1", "T2-T1", "Max", "Min", "Mean", "Max-Min", "Mark", "Unit",
          "RMS", "StdDev", "Events-#Zero Crossings", "Time @ Max", "Time @ Min", "Max-Baseline", "Min-Baseline",
          "Tmax-T1", "Tmin-T1", " Baseline"},
         20116},
        {EList::Parameters, 1, "Derivative", {"dV1/dt", "dV2/dt", "Max dV/dt", "Min dV/dt", "Mean dV/dt"}, 20217},
        {EList::Parameters, 2, "Integral(Area)",
         {"Area", "Abs. Area", "Int", "Abs Int", "Area-Cursors", "Abs. Area-Cursors"}, 20317},
        {EList::Parameters, 3, "NIBP", {"Systolic(V1)", "Mean(V2)", "Diastolic((3*V2-V1)/2)"}, 20417},
        {EList::ParameterHelp, 0, "General",
         {"Value at Cursor1", "Value at Cursor2", "Time at Cursor1", "Time at Cursor2",
          "Value at Cursor2-Value at Cursor1", "Time  at Cursor2-Time at Cursor1", "Maximum value", "Minimum value",
          "Mean value", "Max-Min", "Mark", "Unit", "RMS", "StdDev", "Events-#Zero Crossings", "Time @ Max",
          "Time @ Min", "Max-Baseline", "Min-Baseline", "Tmax-T1", "Tmin-T1", " Baseline"},
         20116},
        {EList::ParameterHelp, 1, "Derivative",
         {"Derivative at Cursor1", "Derivative at Cursor2", "Max Derivative", "Min Derivative", "Mean Derivative"},
         20217},
        {EList::ParameterHelp, 2, "Integral(Area)",
         {"Area wrt Baseline", "Abs. Area wrt Baseline", "Int-Area wrt Zero", "Abs Int-Abs Area wrt Zero",
          "Area wrt Cursors", "Abs. Area wrt Cursors"},
         20317},
        {EList::ParameterHelp, 3, "NIBP", {"Systolic(V1)", "Mean(V2)", "Diastolic((3*V2-V1)/2)"}, 20417},
        {EList::Spectrum, 0, "General",
         {"Power1", "Power2", "Freq1", "Freq2", "P2-P1", "F2-F1", "Max Power", " Min Power", "Mean Power",
          " MaxP-MinP", "Freq at Max Power", "Freq at Min Power", "Mean Freq.", "Median Freq.", "Dispersion"},
         21524},
        {EList::Spectrum, 1, "Integral(Area)", {"Power between Cursors"}, 21725},
        {EList::XY, 0, "General",
         {"Y1", "Y2", "X1", "X2", "Y2-Y1", "X2-X1", "MaxY", " MinY", "MeanY", " MaxY-MinY", "MaxX", "MinX", "MeanX",
          "MaxX-MinX", "Length"},
         20820},
        {EList::XY, 1, "Derivative", {" dy1/dx1", "dy2/dx2", "Max dy/dx", "Min dy/dx", "Mean dy/dx"}, 20921},
        {EList::XY, 2, "Integral(Area)", {"Area wrt Ymin", "Area wrt zero", "Area wrt Y1", "Area Loop"}, 21021},
    };
    for (const Case& c : cases)
    {
        const Lists::CCategory& category = Lists::Category(c.list, c.category);
        EXPECT_EQ(category.label, c.label) << c.label;
        EXPECT_EQ(Strings(category.names), c.names) << c.label;
        // CommandBases is indexed by the same category number as Category, so the two tables must
        // keep the same order.
        EXPECT_EQ(Lists::CommandBases(c.list)[c.category], c.firstId) << c.label;
    }
    // The counts catch a category added at the end of a list, which the cases above would not look
    // at.
    EXPECT_EQ(Lists::CategoryCount(EList::Parameters), 4);
    EXPECT_EQ(Lists::CategoryCount(EList::ParameterHelp), 4);
    EXPECT_EQ(Lists::CategoryCount(EList::Spectrum), 2);
    EXPECT_EQ(Lists::CategoryCount(EList::XY), 3);
    // Outside a list: an empty category, never a neighbour's.
    EXPECT_TRUE(Lists::Category(EList::Spectrum, 2).names.empty());
    // A negative category is covered as well as one past the end, and its label must be empty too.
    EXPECT_TRUE(Lists::Category(EList::Parameters, -1).label.empty());
}

TEST(MeasurementListsTest, SingleEntryListsInOrder)
{
    EXPECT_EQ(Strings(Lists::ChartFunctions()),
              (std::vector<std::string>{"V2-V1", "V1", "V2", "Max", "Min", "Mean", "Max-Min"}));
    EXPECT_EQ(Strings(Lists::CrossTimeMeasures()),
              (std::vector<std::string>{"Mean", "Maximum", "Minimum", "Time to Max", "Time to Min", "Peak Max",
                                        "Time to Peak"}));
    // A stored value kind outside the list shows as the first.
    EXPECT_EQ(Lists::ChartFunction(6), "Max-Min");
    // The list has seven entries, so 6 is the last valid kind and 7 is the first one beyond it.
    // Both 7 and -1 fall back to entry 0, "V2-V1".
    EXPECT_EQ(Lists::ChartFunction(7), "V2-V1");
    EXPECT_EQ(Lists::ChartFunction(-1), "V2-V1");
}

TEST(MeasurementListsTest, CommandIdsMapBackToCategoryAndPosition)
{
    struct Case
    {
        EList list;
        int id;
        // When this is false, the category and position in the row are only fillers and are not
        // compared.
        bool found;
        int category;
        int position;
    };
    // An id belongs to the last category whose base is not above it, and the position is the id
    // minus that base: 20219 - 20217 = 2 in category 1. The position is not limited to the names
    // present, so 20216 is still category 0 at position 100. The last Parameters category reaches
    // up to 20817, position 400; 20818 is refused, as are ids below the first base.
    const std::vector<Case> cases = {
        {EList::Parameters, 20116, true, 0, 0},  {EList::Parameters, 20122, true, 0, 6},
        {EList::Parameters, 20219, true, 1, 2},  {EList::Parameters, 20317, true, 2, 0},
        {EList::Parameters, 20419, true, 3, 2},  {EList::Parameters, 20216, true, 0, 100},
        {EList::Parameters, 20817, true, 3, 400}, {EList::Parameters, 20818, false, 0, 0},
        {EList::Parameters, 20115, false, 0, 0}, {EList::Parameters, 20114, false, 0, 0},
        {EList::Spectrum, 21524, true, 0, 0},    {EList::Spectrum, 21530, true, 0, 6},
        {EList::Spectrum, 21725, true, 1, 0},    {EList::Spectrum, 22226, false, 0, 0},
        {EList::Spectrum, 21523, false, 0, 0},   {EList::XY, 20820, true, 0, 0},
        {EList::XY, 20923, true, 1, 2},          {EList::XY, 21024, true, 2, 3},
        {EList::XY, 21522, false, 0, 0},         {EList::XY, 20819, false, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starting from -7, a value no case expects, shows when a successful lookup leaves an
        // output unset; starting from 0 would hide that for the first category or position.
        int32_t category = -7, position = -7;
        EXPECT_EQ(Lists::FromCommand(c.list, c.id, category, position), c.found) << c.id;
        if (c.found)
        {
            EXPECT_EQ(category, c.category) << c.id;
            EXPECT_EQ(position, c.position) << c.id;
        }
    }
}

TEST(MeasurementListsTest, SplitKeepsBlanksAndDropsTheLastDelimiter)
{
    struct Case
    {
        const char* text;
        const char* label;
        std::vector<std::string> names;
    };
    // The text before the first semicolon is the label, and after it both comma and semicolon
    // separate names. One delimiter at the very end adds no empty name, while two in a row do:
    // "A;b,,c" gives "b", "" and "c". The blank in " c" survives.
    const std::vector<Case> cases = {
        {"A;b,c,", "A", {"b", "c"}},
        {"A;b, c", "A", {"b", " c"}},
        {"A;b,,c", "A", {"b", "", "c"}},
        {"Single", "Single", {}},
        {"A;", "A", {}},
        {"A;b;c", "A", {"b", "c"}},
    };
    for (const Case& c : cases)
    {
        // Both outputs start with old content, so Split has to replace them. "Single" and "A;"
        // would otherwise leave "stale" among the names.
        wxString label = "stale";
        std::vector<wxString> names = {"stale"};
        Lists::Split(c.text, label, names);
        EXPECT_EQ(label, c.label) << c.text;
        EXPECT_EQ(Strings(names), c.names) << c.text;
    }
}

} // namespace MeasurementListsTestFile
