// The online calculation stores fetched by kind and the result lines built from
// them; the expected texts are typed from the published name tables and
// formatted by hand.
#include "analysis/OfflineCalcData.h"
#include "analysis/KymOnlineCalcData.h"
#include "datamodule/DataModule.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace DataModuleResultLinesTestFile
{

namespace
{
// Prepares a store for one result line. A header value of 1 asks for the names ahead of the next
// row, 2 means they have been written, and 0 means the store is off.
void FillRow(CKymOnlineCalcData& store, std::vector<double> values, std::vector<int32_t> selected, int header)
{
    store.m_results = std::move(values);
    // Publishing comes after the assignment, so the values published are the ones just set.
    store.PublishResults();
    store.m_selectedResults = std::move(selected);
    store.m_switched_on = header;
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the line ends as they are on disk, since the tests compare the whole text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
} // namespace

TEST(DataModuleResultLinesTest, StoresByKind)
{
    CDataModule m;
    const std::vector<CKymOnlineCalcData*> list = m.GetOnlineCalcList();
    // An ASSERT, because the cases below index the list up to entry 12.
    ASSERT_EQ(list.size(), 13u);
    struct Case
    {
        int kind;
        size_t entry;   // position in the list: PV loop, BP 1..8, cart, chamber, OSB, closed chamber
    };
    // Kinds count from 1, so kind k is entry k - 1: kind 5 gives entry 4. Kinds outside 1 to 13,
    // such as 0, 14 and -3, fall back to entry 0. Kind 11 is tested apart, because fetching it
    // also changes the store's channels.
    const Case cases[] = {{1, 0},  {2, 1},  {5, 4},  {9, 8},  {10, 9}, {12, 11},
                          {13, 12}, {0, 0}, {14, 0}, {-3, 0}, {1000, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The pointers must match: the fetch hands out the module's own store, so what a caller
        // sets in it stays in the module.
        EXPECT_EQ(m.GetOnlineCalcData(c.kind), list[c.entry]);
    }
    // The mixing-chamber store takes the channels of the mixing-chamber analysis record.
    COfflineCalcData analysis;
    analysis.m_analysis_type = 4;
    analysis.m_channels = {3, 7, 9};
    ASSERT_TRUE(m.SetOfflineCalcData(analysis));
    // A different channel list goes in first, so the check below passes only if the fetch itself
    // replaces it.
    list[10]->m_channels = {1};
    EXPECT_EQ(m.GetOnlineCalcData(11), list[10]);
    EXPECT_EQ(list[10]->m_channels, (std::vector<int32_t>{3, 7, 9}));
}

TEST(DataModuleResultLinesTest, HeaderOnceThenValues)
{
    struct Case
    {
        const char* name;
        // Chooses the text written after each field, the last one included: 0 is four spaces, 1 a
        // tab, 2 a comma, 3 a semicolon and 4 a colon, the last three followed by a space.
        int separator;
        std::function<wxString(CDataModule&)> line;
        std::function<CKymOnlineCalcData&(CDataModule&)> store;
        std::vector<double> values;
        // Indexes into both the name table and the values, printed in the order given: {2, 0, 6}
        // gives 1.5, 0.0 and 0.85.
        std::vector<int32_t> selected;
        const char* header;
        const char* row;
    };
    // The explicit reference return is needed: without it the inner lambda would return a copy,
    // and the settings would not reach the module's store.
    auto store = [](int kind) { return [kind](CDataModule& m) -> CKymOnlineCalcData& { return *m.GetOnlineCalcData(kind); }; };
    const Case cases[] = {
        {"metabolic cart", 2, [](CDataModule& m) { return m.GetMetabolicCartResultsLine(); }, store(10),
         {0.0, 12.5, 1.5, 0.0, 0.0, 0.0, 0.85}, {2, 0, 6},
         "Abs.VO2, Sel,   RER  , \n", "1.500000, 0.000000, 0.850000, \n"},
        {"metabolic cart, last names", 1, [](CDataModule& m) { return m.GetMetabolicCartResultsLine(); }, store(10),
         std::vector<double>(23, 2.0), {17, 18, 22}, "%Fat\t%Carbs\tMark\t\n", "2.000000\t2.000000\t2.000000\t\n"},
        {"mixing chamber", 0, [](CDataModule& m) { return m.GetMixingChamberResultsLine(); }, store(11),
         {0, 0, 0, 0, 0, 0, 0, -0.25, 3.0}, {7, 8}, "  REE   " "    " "  METS " "    \n", "-0.250000    3.000000    \n"},
        {"OSB", 3, [](CDataModule& m) { return m.GetOSBResultsLine(); }, store(12), {1, 2, 72, 833.3333333},
         {0, 2, 3}, "#; Heart Rate; RR (msec); \n", "1.000000; 72.000000; 833.333333; \n"},
        {"pressure-volume loop", 4, [](CDataModule& m) { return m.GetPVLoopResultsLine(); }, store(1),
         {0, 61.5, 420, 118.25, 0.000125}, {1, 2, 3, 4}, "Time:  HR :  ESP :  EDP : \n",
         "61.5: 420: 118.25: 0.000125: \n"},
        {"no selected parameter", 1, [](CDataModule& m) { return m.GetOSBResultsLine(); }, store(12), {1, 2}, {},
         "\n", "\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CDataModule m;
        m.GetDisplaySettings().m_data_separator = c.separator;
        FillRow(c.store(m), c.values, c.selected, 1);
        const wxString header = wxString::FromUTF8(c.header);
        // Asking for the line has a side effect: it moves the flag from 1 to 2, which is why the
        // same call below gives the row alone.
        EXPECT_EQ(c.line(m), header + wxString::FromUTF8(c.row));
        EXPECT_EQ(c.store(m).m_switched_on, 2);
        EXPECT_EQ(c.line(m), wxString::FromUTF8(c.row));
        // A store that is off writes no header.
        c.store(m).m_switched_on = 0;
        EXPECT_EQ(c.line(m), wxString::FromUTF8(c.row));
    }
}

TEST(DataModuleResultLinesTest, PressureVolumeLoopFileModeAppendsToTheResultsFile)
{
    CTempDir dir;
    const std::string path = (dir.Path() / "pv results.txt").string();
    CDataModule m;
    m.GetDisplaySettings().m_data_separator = 1;   // tab, which file mode does not use
    CKymOnlineCalcData& pv = *m.GetOnlineCalcData(1);
    FillRow(pv, {0, 72, 0.5}, {1, 2}, 1);
    pv.m_exportMode = CKymOnlineCalcData::EXPORT_FILE;
    pv.m_exportFile = wxString::FromUTF8(path).ToStdWstring();
    EXPECT_EQ(m.GetPVLoopResultsLine(), wxString());
    // Header and row both go to the file with commas, whatever the separator setting, and the
    // caller gets an empty string.
    EXPECT_EQ(ReadAll(path), "Time,  HR , \n72, 0.5, \n");
    pv.m_results = {0, 80, 0.25};
    pv.PublishResults();
    EXPECT_EQ(m.GetPVLoopResultsLine(), wxString());
    // The first call left the flag at 2, so the second row is appended without another header.
    EXPECT_EQ(ReadAll(path), "Time,  HR , \n72, 0.5, \n80, 0.25, \n");
    // A file that cannot be opened loses the line quietly.
    pv.m_exportFile = (dir.Path() / "no such folder" / "r.txt").wstring();
    EXPECT_EQ(m.GetPVLoopResultsLine(), wxString());
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "no such folder"));
}

TEST(DataModuleResultLinesTest, NameTablesHoldTheirNamesAsWritten)
{
    struct Case
    {
        const std::vector<wxString>& names;
        size_t count;
        size_t index;
        const char* name;
    };
    const Case cases[] = {
        {CDataModule::GetMetabolicCartNames(), 23, 1, " Time "},
        {CDataModule::GetMetabolicCartNames(), 23, 16, " HR "},
        {CDataModule::GetMixingChamberNames(), 22, 7, "  REE   "},
        {CDataModule::GetMixingChamberNames(), 22, 9, "%Fat"},
        {CDataModule::GetMixingChamberNames(), 22, 21, "Mark"},
        {CDataModule::GetOSBNames(), 10, 9, "HRV High"},
        {CDataModule::GetPVLoopNames(), 31, 0, " "},
        {CDataModule::GetPVLoopNames(), 31, 13, " SV  "},
        {CDataModule::GetPVLoopNames(), 31, 30, "P@dV/dt min"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The size is checked before the index is used; the largest index, 30, needs all 31 names.
        ASSERT_EQ(c.names.size(), c.count);
        EXPECT_EQ(c.names[c.index], wxString::FromUTF8(c.name));
    }
}

}  // namespace DataModuleResultLinesTestFile
