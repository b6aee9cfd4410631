// Advanced > Metabolic > "Add Lactate Data...": the typed values become
// lactate marks of the recording, which the metabolic analysis reads back; the
// lactate entry table: minutes and seconds become seconds, rows without a
// lactate or a positive time are left out, a later row of the same time wins,
// and the rows come back in ascending time; both windows of the chamber and
// lactate work can be made by their class names.
#include "Vellograf/analysis/OneChannelRecording.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "analysis/metabolic/AddLactateDataDialog.h"
#include "analysis/metabolic/MetabolicClosedSystem.h"
#include "channels/Mark.h"
#include "data/OnlineBlock.h"

#include <gtest/gtest.h>

#include <wx/grid.h>

#include <clocale>
#include <memory>
#include <string>

namespace AddLactateDataDialogTestFile
{
namespace
{
struct SRow
{
    const char* minutes;
    const char* seconds;
    const char* lactate;
};

std::map<float, double> Read(const std::vector<SRow>& rows)
{
    CAddLactateDataDialog dialog(nullptr);
    wxGrid* grid = dialog.GetGrid();
    EXPECT_EQ(grid->GetNumberRows(), 10);
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const int row = static_cast<int>(r);
        grid->SetCellValue(row, 0, rows[r].minutes);
        grid->SetCellValue(row, 1, rows[r].seconds);
        grid->SetCellValue(row, 2, rows[r].lactate);
    }
    return dialog.GetLactateData();
}
} // namespace

TEST(AddLactateDataDialogTest, RowsBecomeSecondsToLactate)
{
    struct SCase
    {
        const char* what;
        std::vector<SRow> rows;
        std::map<float, double> expected;
    };
    const SCase cases[] = {
        {"minutes and seconds", {{"1", "30", "2.5"}}, {{90.0f, 2.5}}},
        {"seconds only", {{"", "45", "1.8"}}, {{45.0f, 1.8}}},
        {"no time", {{"0", "0", "3.0"}}, {}},
        {"no lactate", {{"2", "0", "0"}}, {}},
        {"empty lactate", {{"2", "0", ""}}, {}},
        {"letters", {{"2", "0", "abc"}}, {}},
        {"negative lactate", {{"2", "0", "-1.5"}}, {}},
        {"same time, later row wins", {{"1", "0", "2.0"}, {"0", "60", "2.4"}}, {{60.0f, 2.4}}},
        {"out of order", {{"10", "0", "8.1"}, {"2", "0", "1.2"}, {"5", "15", "3.3"}},
         {{120.0f, 1.2}, {315.0f, 3.3}, {600.0f, 8.1}}},
        {"trailing text", {{"3 min", "5s", "4.2 mmol"}}, {{185.0f, 4.2}}},
        {"fractions of a minute", {{"1.5", "", "2"}}, {{90.0f, 2.0}}},
        {"inf", {{"inf", "", "2"}, {"1", "", "nan"}}, {}},
    };
    for (const SCase& c : cases)
    {
        const std::map<float, double> got = Read(c.rows);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        auto e = c.expected.begin();
        for (const auto& [time, value] : got)
        {
            EXPECT_EQ(time, e->first) << c.what;
            EXPECT_DOUBLE_EQ(value, e->second) << c.what;
            ++e;
        }
    }
}

// The decimal mark is the user's: under a comma locale "2,5" is two and a half.
TEST(AddLactateDataDialogTest, CommaLocaleReadsCommaDecimals)
{
    const std::string old = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no de_DE.UTF-8 locale";
    const std::map<float, double> got = Read({{"1", "30", "2,5"}});
    std::setlocale(LC_NUMERIC, old.c_str());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_DOUBLE_EQ(got.at(90.0f), 2.5);
}

TEST(AddLactateDataDialogTest, TableAndWindowsMadeByName)
{
    CAddLactateDataDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_TRUE(dialog.HasExtraStyle(wxWS_EX_BLOCK_EVENTS));
    wxGrid* grid = dialog.GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetId(), 10001);
    EXPECT_EQ(grid->GetNumberCols(), 3);
    EXPECT_EQ(grid->GetColLabelValue(0), "Time(min)");
    EXPECT_EQ(grid->GetColLabelValue(1), "Time(sec)");
    EXPECT_EQ(grid->GetColLabelValue(2), "Lactate (mmol/L)");
    // The lactate heading is wider than the default column: its column widens.
    EXPECT_GE(grid->GetColSize(2), grid->GetTextExtent("Lactate (mmol/L)").GetWidth());
    EXPECT_GE(grid->GetColSize(0), 75);
    EXPECT_NE(dialog.FindWindow(wxID_OK), nullptr);
    EXPECT_NE(dialog.FindWindow(wxID_CANCEL), nullptr);

    for (const char* name : {"CAddLactateDataDialog", "CMetabolicClosedSystem"})
    {
        std::unique_ptr<wxObject> made(wxCreateDynamicObject(name));
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->GetClassInfo()->GetClassName(), wxString(name).wc_str()) << name;
    }
    // Made by name, the dialog has no table until Create builds it.
    CAddLactateDataDialog bare;
    EXPECT_EQ(bare.GetGrid(), nullptr);
    EXPECT_TRUE(bare.GetLactateData().empty());
}
class AddLactateDataCommandTest : public COneChannelRecordingFixture
{
};

// Two values typed at 1:30 and 4:00 of a five-minute test, entered out of
// order: two marks at samples 9000 and 24000 (100 per second), in time order,
// whose lactate the analyses read as typed.
TEST_F(AddLactateDataCommandTest, TypedValuesBecomeLactateMarks)
{
    Record("Flow", 100, 30000, [](int) { return 0.0f; });
    CDialogAnswers dialogs;
    dialogs.answers.push_back([](wxDialog* dialog) {
        auto* entry = dynamic_cast<CAddLactateDataDialog*>(dialog);
        if (!entry)
            return static_cast<int>(wxID_CANCEL);
        wxGrid* grid = entry->GetGrid();
        const char* rows[2][3] = {{"4", "0", "6.25"}, {"1", "30", "2.5"}};
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                grid->SetCellValue(r, c, rows[r][c]);
        return static_cast<int>(wxID_OK);
    });
    Command(CVgfDocument::ID_ADD_LACTATE_DATA);
    ASSERT_EQ(dialogs.titles.size(), 1u);
    const CMarkList& marks = Module().GetBlockList().front().GetMarks();
    ASSERT_EQ(marks.size(), 2u);
    auto mark = marks.begin();
    EXPECT_EQ(mark->GetDatapointIndex(), 9000);
    EXPECT_EQ(mark->GetMarkValue(), "Lactate = 2.5 mmol/L");
    EXPECT_DOUBLE_EQ(mark->GetLactateValue(), 2.5);
    ++mark;
    EXPECT_EQ(mark->GetDatapointIndex(), 24000);
    EXPECT_DOUBLE_EQ(mark->GetLactateValue(), 6.25);

    // A time after the end of the recording cannot be marked: the user is told.
    const size_t logged = m_log.messages.size();
    dialogs.answers.push_back([](wxDialog* dialog) {
        auto* entry = dynamic_cast<CAddLactateDataDialog*>(dialog);
        if (!entry)
            return static_cast<int>(wxID_CANCEL);
        entry->GetGrid()->SetCellValue(0, 0, "6");
        entry->GetGrid()->SetCellValue(0, 2, "9");
        return static_cast<int>(wxID_OK);
    });
    Command(CVgfDocument::ID_ADD_LACTATE_DATA);
    EXPECT_EQ(Module().GetBlockList().front().GetMarks().size(), 2u);
    ASSERT_EQ(m_log.messages.size(), logged + 1);
    EXPECT_TRUE(m_log.messages.back().Contains("1 of the lactate values lie after the end")) << m_log.messages.back();

    // Cancelled, nothing changes.
    dialogs.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    Command(CVgfDocument::ID_ADD_LACTATE_DATA);
    EXPECT_EQ(Module().GetBlockList().front().GetMarks().size(), 2u);
}
} // namespace AddLactateDataDialogTestFile
