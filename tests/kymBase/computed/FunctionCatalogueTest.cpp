// The channel-function catalogue behind the Add Function menu: how entries read
// into a label and sub-type names, and which function a menu command selects.
// Expected names, counts and ids are those of the catalogue as published to
// users (typed here by hand, not taken from the code).
#include "computed/ComputedChannelDefaults.h"
#include "computed/FunctionCatalogue.h"

#include <gtest/gtest.h>

namespace FunctionCatalogueTestFile
{
// Split writes its results into the label and the names. The table checks chosen entries closely,
// then the second loop checks the name count of every type.
TEST(FunctionCatalogue, EntriesReadIntoLabelAndNames)
{
    struct Case
    {
        int32_t type;
        const char* label;
        size_t count;
        std::vector<std::pair<size_t, const char*>> names; // position, name
    };
    // The leading blanks in " Delta P-P" and " Remove Outliers" are expected, so a Split that
    // trimmed names would fail here. A type without sub-types has a label and no names.
    const Case cases[] = {
        {1, "Periodic", 17, {{0, "Rate"}, {12, " Delta P-P"}, {16, "Envelop"}}},
        {20, "Sonomicrometry", 2, {{0, "Volume"}, {1, " Remove Outliers"}}},
        {11, "Cardiac", 10, {{8, "QRS detector"}, {9, "Rate"}}},
        {14, "DigitalInput", 7, {{0, "Raw"}, {6, "Count"}}},
        {24, "BioFeedback", 1, {{0, "Score"}}},
        {6, "Channel Math", 0, {}},
        {18, "TimeShift Channel", 0, {}},
        {15, "CrossTimeChannelCalculation", 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        wxString label;
        std::vector<wxString> names;
        CFunctionCatalogue::Split(CFunctionCatalogue::GetEntry(c.type), label, names);
        EXPECT_EQ(label, c.label);
        // This has to stop the test on a mismatch, because the loop below indexes names by
        // position.
        ASSERT_EQ(names.size(), c.count);
        for (const auto& [k, name] : c.names)
            EXPECT_EQ(names[k], name);
    }
    // The stored counts decide submenus; they must agree with the entries.
    const int32_t counts[] = {0, 17, 4, 0, 10, 0, 0, 3, 0, 0, 0, 10, 17, 0, 7, 0, 0, 6, 0, 5, 2, 3, 3, 3, 1, 11};
    // The counts table is indexed by type id and holds 26 values, for 0 to 25, so it must grow
    // together with SIZE.
    for (int32_t t = 0; t < CFunctionCatalogue::SIZE; ++t)
    {
        wxString label;
        std::vector<wxString> names;
        CFunctionCatalogue::Split(CFunctionCatalogue::GetEntry(t), label, names);
        EXPECT_EQ(CFunctionCatalogue::GetNameCount(t), counts[t]) << t;
        EXPECT_EQ(names.size(), static_cast<size_t>(counts[t])) << t;
    }
    // Ids just outside the range on both sides give an empty entry.
    EXPECT_TRUE(CFunctionCatalogue::GetEntry(26).empty());
    EXPECT_TRUE(CFunctionCatalogue::GetEntry(-1).empty());
}

TEST(FunctionCatalogue, DelimitersReadAlike)
{
    struct Case
    {
        const char* entry;
        const char* label;
        std::vector<const char*> names;
    };
    // An empty piece between two delimiters stays as a name, so later names keep their positions:
    // "A;b,,c" gives b, an empty name and c. A delimiter at the very end adds no name.
    const Case cases[] = {
        {"A;b,c", "A", {"b", "c"}},
        {"A,b;c", "A", {"b", "c"}},
        {"A;b,,c", "A", {"b", "", "c"}},
        {"A;b,", "A", {"b"}},
        {"Single", "Single", {}},
    };
    for (const Case& c : cases)
    {
        wxString label;
        std::vector<wxString> names;
        CFunctionCatalogue::Split(c.entry, label, names);
        EXPECT_EQ(label, c.label) << c.entry;
        ASSERT_EQ(names.size(), c.names.size()) << c.entry;
        for (size_t k = 0; k < names.size(); ++k)
            EXPECT_EQ(names[k], c.names[k]) << c.entry;
    }
}

TEST(FunctionCatalogue, MenuCommandsSelectTypeAndSubType)
{
    struct Case
    {
        int32_t command, type, sub;
    };
    // A catalogue command is its type's base plus the sub-type: 20049 - 20041 = 8 for type 11.
    // Command 20113 lies just past the last one, 20112, and gives type -1.
    const Case cases[] = {
        {20049, 11, 8},  {20101, 24, 0}, {20022, 3, 0},    {20013, 1, 12},   {20034, 6, 0},
        {20112, 25, 10}, {22228, 100, 2}, {22299, 103, 20}, {22249, 101, 2}, {20113, -1, 0},
    };
    for (const Case& c : cases)
    {
        // No row expects type 0, so a decode that left the type unset would fail.
        int32_t type = 0, sub = 0;
        CComputedChannelDefaults::DecodeCommand(c.command, type, sub);
        EXPECT_EQ(type, c.type) << c.command;
        EXPECT_EQ(sub, c.sub) << c.command;
    }
    // Each base is the previous one plus that type's name count, or plus one if it has no names:
    // 20001 + 17 = 20018, then 20022 + 1 = 20023.
    const int32_t bases[] = {20000, 20001, 20018, 20022, 20023, 20033, 20034, 20035, 20038, 20039,
                             20040, 20041, 20051, 20068, 20069, 20076, 20077, 20078, 20084, 20085,
                             20090, 20092, 20095, 20098, 20101, 20102, 20113};
    // Index 26 is the end of the last type's range, 20102 + 11 = 20113; only 27 is refused.
    for (int32_t t = 0; t < 27; ++t)
        EXPECT_EQ(CComputedChannelDefaults::GetCommandBase(t), bases[t]) << t;
    EXPECT_EQ(CComputedChannelDefaults::GetCommandBase(27), -1);
    // The online result submenus: PV loop items from 22228, 18 of them.
    const auto& bars = CFunctionCatalogue::GetToolbars();
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0].items.size(), 18u);
    EXPECT_EQ(bars[0].items.front(), "Heart Rate (HR)");
    EXPECT_EQ(bars[1].items.size(), 15u);
    // Names at fixed positions catch a shifted list, which the sizes alone would miss.
    EXPECT_EQ(bars[1].items[1], "Systolic Duration");
    EXPECT_EQ(bars[1].items[10], "P1:Mean Pressure");
    EXPECT_EQ(bars[2].items.size(), 19u);
    EXPECT_EQ(bars[2].items[7], "%Fat");
    EXPECT_EQ(bars[2].items.back(), "SMO2");
}
} // namespace FunctionCatalogueTestFile
