// Title and value lines for the journal and AutoFind: every field followed by
// the separator, titles and values in the same columns.
#include "document/VgfDocument.h"

#include "shared/MainWinChView.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/log.h>

#include <optional>

namespace VgfDocumentTextsTestFile
{

namespace
{
// Builds the input for the table of cases. The values hold one row per channel and one column per
// function name, so 2.5 is the Mean of B and 4 its Max. No number repeats, so mixing up channels
// and functions changes the text and fails the comparison.
CVgfDocument::ValueTextInput TwoChannels(bool oneRow)
{
    CVgfDocument::ValueTextInput in;
    in.titles = {wxT("A"), wxT("B")};
    in.value_texts = {wxT("a=1"), wxT("b=2")};
    in.values = {{wxT("1.5"), wxT("3")}, {wxT("2.5"), wxT("4")}};
    in.fn_names = {wxT("Mean"), wxT("Max")};
    in.fft_values = {wxT("0.1"), wxT("0.2")};
    in.separator = wxT("\t");
    in.one_row = oneRow;
    return in;
}
} // namespace

TEST(VgfDocumentTextsTest, TitleAndValueLinesLineUp)
{
    // The kind picks the layout. For kind 1 with wide set, the first title line repeats each
    // channel once per function (A A B B), the second repeats the functions for each channel (Mean
    // Max Mean Max), and the values run in the same order: 1.5 3 2.5 4.
    struct Case
    {
        const char* what;
        int kind;
        bool wide;
        bool oneRow;
        const char* titles;
        const char* values;
    } cases[] = {
        {"journal, analysis window", 1, false, false, "Title\tMean\tMax\t\r\n", "A\t1.5\t3\t\r\nB\t2.5\t4\t\r\n"},
        {"AutoFind, analysis window", 1, true, false, "A\tA\tB\tB\t\r\nMean\tMax\tMean\tMax\t\r\n",
         "1.5\t3\t2.5\t4\t\r\n"},
        {"one-row option, scope window", 2, false, true, "A\tA\tB\tB\t\r\nMean\tMax\tMean\tMax\t\r\n",
         "A\t1.5\t3\tB\t2.5\t4\t\r\n"},
        {"main window", 0, false, false, "A\tB\t\r\n", "A\ta=1\r\nB\tb=2\r\n"},
        {"main window, one line", 0, true, false, "A\tB\t\r\n", "A\ta=1\tB\tb=2\t\r\n"},
        {"XY window", 3, false, false, "Mean\tMax\t\r\n", ""},
        {"XY window, wide", 3, true, false, "Mean\tMax\tMean\tMax\t\r\nMean\tMax\tMean\tMax\t\r\n", ""},
        {"FFT window", 4, false, false, "Mean\tMax\t\r\n", "0.1\t0.2\t\r\n"},
    };
    for (const Case& c : cases)
    {
        const CVgfDocument::ValueTextInput in = TwoChannels(c.oneRow);
        // All cases share these two checks, so the text in what tells which one failed; EXPECT
        // lets the remaining cases still run.
        EXPECT_EQ(CVgfDocument::ComposeTitlesText(c.kind, c.wide, in), wxString(c.titles)) << c.what;
        EXPECT_EQ(CVgfDocument::ComposeFnValuesText(c.kind, c.wide, in), wxString(c.values)) << c.what;
    }
}

TEST(VgfDocumentTextsTest, WithoutChannelsTheValuesAreEmpty)
{
    CVgfDocument::ValueTextInput in = TwoChannels(true);
    // The function names and FFT values stay filled, so the empty result comes from the missing
    // channels alone. Not even a line end is expected.
    in.titles.clear();
    in.value_texts.clear();
    in.values.clear();
    EXPECT_EQ(CVgfDocument::ComposeFnValuesText(1, true, in), wxString());
    EXPECT_EQ(CVgfDocument::ComposeFnValuesText(0, true, in), wxString());
}

TEST(VgfDocumentTextsTest, FollowTheCurrentViewAndTheChosenSeparator)
{
    CTempDir dir;
    wxLogNull quiet;
    // Set before doc exists, so that Initialize already runs with this folder. Locals are
    // destroyed in reverse order: doc goes first, then the variable, then the directory.
    CScopedEnv env("VGF_WORKING_FOLDER", (dir.Path() / "work").string());
    CVgfDocument doc;
    doc.Initialize();
    CDataModule& module = doc.GetDataModule();
    ASSERT_EQ(module.Reset(), 0);
    // Two analog inputs in use, with display channels.
    CAcquisitionSettings& settings = module.GetAcquisitionSettings();
    settings.GetAnalogUnitsSettings().resize(2);
    settings.m_analog_used = 0x3;
    ASSERT_EQ(module.OnAcquisitionSettingsChanged(false), 0);
    doc.GetViews();
    std::vector<CDisplayChannel*> channels = module.GetDisplayChannelList();
    ASSERT_GE(channels.size(), 2u);

    CMainWinChView& view = doc.GetCurrentView();
    view.m_chart_channels.clear();
    // The two channels are entered in reverse, so the expected text proves that the order comes
    // from the view and not from the module's list. Entry 250 must leave no empty field between
    // them.
    view.m_chart_channels.emplace_back(channels[1]->GetMappedIndex());
    view.m_chart_channels.emplace_back(250); // a channel that no longer exists
    view.m_chart_channels.emplace_back(channels[0]->GetMappedIndex());
    module.GetDisplaySettings().m_data_separator = 3; // "; "
    module.GetDisplaySettings().m_startup_option3 = false;

    const wxString expected = channels[1]->GetTitle() + wxT("; ") + channels[0]->GetTitle() + wxT("; \r\n");
    EXPECT_EQ(doc.GetTitlesText(0, false), expected);

    // The menu channel: empty at -1 and for a number without a channel.
    EXPECT_EQ(doc.GetMenuChannelFnValuesText(1), wxString());
    doc.SetMenuChannel(250);
    EXPECT_EQ(doc.GetMenuChannelFnValuesText(1), wxString());
    doc.SetMenuChannel(channels[0]->GetMappedIndex());
    // No function values follow the title in either form; argument 1 adds the line end and 0 does
    // not.
    EXPECT_EQ(doc.GetMenuChannelFnValuesText(0), channels[0]->GetTitle() + wxT("; "));
    EXPECT_EQ(doc.GetMenuChannelFnValuesText(1), channels[0]->GetTitle() + wxT("; \r\n"));
}

}  // namespace VgfDocumentTextsTestFile
