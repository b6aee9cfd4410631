// The closed-chamber pane: shown from Advanced > Metabolic > "Small Animal
// Chamber Panel", its channel guess, the per-block O2 fall, CO2 rise and ratio
// against numpy's least-squares lines, the exported bytes and a refused write.
#include "Vellograf/channelfunctions/RecordedChannelsFixture.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "analysis/KymOnlineCalcData.h"
#include "analysis/metabolic/MetabolicClosedSystem.h"
#include "data/OnlineBlock.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "foundation/CFormat.h"
#include "foundation/SavingFile.h"

#include <gtest/gtest.h>

#include <wx/aui/aui.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/stattext.h>

#include <cmath>

namespace MetabolicClosedSystemTestFile
{
namespace
{
constexpr int CHAMBER_COMMAND = 11156;
constexpr int RATE = 100;

std::string ReadBytes(const wxString& path)
{
    wxFFile file(path, "rb");
    std::string bytes;
    if (!file.IsOpened())
        return bytes;
    char buffer[4096];
    size_t n = 0;
    while ((n = file.Read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

class MetabolicClosedSystemTest : public CRecordedChannelsFixture
{
protected:
    struct SBlock
    {
        int samples;
        std::function<float(int)> o2, co2;
        std::vector<wxString> marks;
        wxDateTime start;
    };

    // Blocks of three analog channels (flow, O2, CO2) at 100 per second.
    void RecordBlocks(const std::vector<SBlock>& blocks)
    {
        CAcquisitionSettings s;
        s.m_ain_settings.assign(3, CChannelUnitsSettings());
        const wxString titles[] = {wxS("Flow"), wxS("O2"), wxS("CO2")};
        for (size_t k = 0; k < 3; ++k)
        {
            s.m_ain_settings[k].SetTitle(titles[k]);
            s.m_displayed.set(k);
        }
        s.m_analog_used = 0x7;
        s.m_speed = RATE;
        int number = 0;
        for (const SBlock& b : blocks)
        {
            s.SetPointCount(b.samples);
            s.SetStartTime(b.start);
            COnlineBlock& block = Module().GetBlockList().emplace_back();
            block.GetAcquisitionSettings() = s;
            block.SetBlockNumber(number++);
            block.CreateChannels();
            const std::function<float(int)> waves[] = {[](int) { return 0.0f; }, b.o2, b.co2};
            for (int k = 0; k < 3; ++k)
            {
                CSampleStore& store = block.FindDataChannel(k)->GetSamplesForWriting();
                for (int i = 0; i < b.samples; ++i)
                    store.push_back(waves[k](i));
            }
            for (const wxString& mark : b.marks)
                static_cast<CBlock&>(block).AddMark(mark, 50, -1);
        }
        Module().UpdateBlockList();
        m_doc->SetAcquisitionSettings(s, false, true);
        m_doc->SetDisplayTime(blocks.front().samples / static_cast<double>(RATE));
        m_frame->OnFileChanged();
    }

    CMetabolicClosedSystem* ShowPane()
    {
        Command(CHAMBER_COMMAND);
        return m_frame->GetChamberPanel();
    }

    static wxString ChoiceChannelText(wxChoice* choice)
    {
        return choice->GetSelection() == wxNOT_FOUND ? wxString() : choice->GetStringSelection();
    }
};

// Samples of a chamber run: O2 falling 0.5 points per minute, CO2 rising 0.4,
// each with a ripple, so the fitted lines are not the generating ones.
float FallingO2(int i)
{
    return static_cast<float>(20.9 - 0.5 * (i / 6000.0) + 0.01 * std::sin(i / 37.0));
}
float RisingCO2(int i)
{
    return static_cast<float>(0.04 + 0.4 * (i / 6000.0) + 0.005 * std::cos(i / 23.0));
}
} // namespace

TEST(MetabolicClosedSystemChannelsTest, GuessesTheChannelsFromTheirTitles)
{
    struct SCase
    {
        const char* what;
        std::map<int, wxString> titles;
        int o2, co2;
    };
    const SCase cases[] = {
        {"plain titles", {{0, wxS("Flow")}, {1, wxS("O2")}, {2, wxS("CO2")}}, 1, 2},
        // A CO2 title is never taken for O2, though it contains "O2".
        {"CO2 first", {{0, wxS("CO2 %")}, {3, wxS("Oxygen")}}, 3, 0},
        {"two O2 titles", {{3, wxS("O2 a")}, {5, wxS("O2 b")}}, 3, 0},
        {"lower case and dioxide", {{1, wxS("carbon dioxide")}, {4, wxS("po2")}, {6, wxS("co2")}}, 4, 1},
        {"oxy", {{2, wxS("oxymeter")}, {7, wxS("Pressure")}}, 2, 0},
        {"nothing", {{0, wxS("ECG")}, {1, wxS("BP")}}, 0, 0},
        {"no channel", {}, 0, 0},
    };
    for (const SCase& c : cases)
    {
        int o2 = -5;
        int co2 = -5;
        CMetabolicClosedSystem::GuessChannels(c.titles, o2, co2);
        EXPECT_EQ(o2, c.o2) << c.what;
        EXPECT_EQ(co2, c.co2) << c.what;
    }
}

TEST(MetabolicClosedSystemExportTest, TextOfAnUnsavedDocumentWithAndWithoutResults)
{
    EXPECT_EQ(CMetabolicClosedSystem::BuildExportText(wxString(), {}),
              wxS("RARA_data\r\nDate, Time, Chamber, RER, \u2206O2, \u2206CO2, Mark\r\n"));
    RARAResult r;
    r.m_start_time = wxDateTime(20, wxDateTime::Dec, 2026, 9, 5, 7);
    r.m_chamber = 3;
    r.m_ratio = 0.8f;
    r.m_o2_fall = 0.5f;
    r.m_co2_rise = 0.4f;
    RARAResult flat = r;
    // A flat O2 line gives no ratio: the field stays empty, never "inf".
    flat.m_o2_fall = 0.0f;
    flat.m_ratio = std::numeric_limits<float>::infinity();
    flat.m_chamber = -1;
    const wxString date = r.m_start_time.Format("%x") + ", " + r.m_start_time.Format("%X");
    EXPECT_EQ(CMetabolicClosedSystem::BuildExportText(wxS("run4"), {r, flat}),
              wxS("run4RARA_data\r\nDate, Time, Chamber, RER, \u2206O2, \u2206CO2, Mark\r\n") + date +
                  wxS(", 3,0.8,0.5,0.4,\r\n") + date + wxS(", -1,,0,0.4,\r\n"));
}

TEST(MetabolicClosedSystemExportTest, GridTextsOfValues)
{
    EXPECT_EQ(CMetabolicClosedSystem::FormatResultValue(0.80094914f, "%.3g"), "0.801");
    EXPECT_EQ(CMetabolicClosedSystem::FormatResultValue(std::numeric_limits<float>::infinity(), "%.3g"), "");
    EXPECT_EQ(CMetabolicClosedSystem::FormatResultValue(std::nanf(""), "%.3g"), "");
}

// The menu shows the docked pane and lists the channels with O2 and CO2 chosen
// from their titles; stored channels win over the titles.
TEST_F(MetabolicClosedSystemTest, MenuShowsThePaneWithTheChannelsChosen)
{
    RecordBlocks({{30000, FallingO2, RisingCO2, {wxS("Chamber 12")}, wxDateTime::Now()}});
    CMetabolicClosedSystem* pane = m_frame->GetChamberPanel();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetId(), 11202);
    const wxAuiPaneInfo& info = m_frame->GetAuiManager().GetPane(pane);
    ASSERT_TRUE(info.IsOk());
    EXPECT_EQ(info.name, "RARA System");
    EXPECT_EQ(info.caption, "RARA System");
    EXPECT_FALSE(info.IsShown());

    ASSERT_EQ(ShowPane(), pane);
    EXPECT_TRUE(m_frame->GetAuiManager().GetPane(pane).IsShown());
    EXPECT_EQ(pane->GetO2Choice()->GetCount(), 3u);
    EXPECT_EQ(ChoiceChannelText(pane->GetO2Choice()), "O2");
    EXPECT_EQ(ChoiceChannelText(pane->GetCO2Choice()), "CO2");
    CKymOnlineCalcData* rara = Module().GetOnlineCalcData(13);
    EXPECT_EQ(rara->m_channels, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(rara->m_parameters.size(), 4u);

    // Stored channels win; one stored entry overrides only O2.
    rara->m_channels = {2, 0};
    pane->UpdateChannelChoices();
    EXPECT_EQ(ChoiceChannelText(pane->GetO2Choice()), "CO2");
    EXPECT_EQ(ChoiceChannelText(pane->GetCO2Choice()), "Flow");
    rara->m_channels = {0};
    pane->UpdateChannelChoices();
    EXPECT_EQ(ChoiceChannelText(pane->GetO2Choice()), "Flow");
    EXPECT_EQ(ChoiceChannelText(pane->GetCO2Choice()), "CO2");

    // The document's layout word remembers the pane, and brings it back.
    const uint32_t CHAMBER_BIT = 0x40000;
    EXPECT_NE(m_doc->GetDocumentKeys().toolbarVisible & CHAMBER_BIT, 0u);
    m_doc->GetDocumentKeys().toolbarVisible &= ~CHAMBER_BIT;
    m_frame->ApplyLayoutFlags();
    EXPECT_FALSE(m_frame->GetAuiManager().GetPane(pane).IsShown());
    m_doc->GetDocumentKeys().toolbarVisible |= CHAMBER_BIT;
    m_frame->ApplyLayoutFlags();
    EXPECT_TRUE(m_frame->GetAuiManager().GetPane(pane).IsShown());

    // Offline the gas line keeps its text.
    const wxString before = pane->GetGasText()->GetLabel();
    pane->UpdatePanel(false);
    EXPECT_EQ(pane->GetGasText()->GetLabel(), before);
}

// Calculate: one row per block with a long enough window. The expected slopes
// are numpy's polyfit over samples 12000 to 17999 (and 12000 to 23999) of the
// same single-precision samples; a block of exactly four minutes gives no row.
TEST_F(MetabolicClosedSystemTest, CalculateFitsEachBlockAndExportWritesTheRows)
{
    const wxDateTime first(20, wxDateTime::Dec, 2026, 9, 0, 0);
    const wxDateTime third(20, wxDateTime::Dec, 2026, 10, 0, 0);
    RecordBlocks({
        {30000, FallingO2, RisingCO2, {wxS("Chamber 12")}, first},
        {24000, FallingO2, RisingCO2, {wxS("Chamber 2")}, first},
        {36000, [](int i) { return static_cast<float>(20.5 - 0.3 * (i / 6000.0)); },
         [](int i) { return static_cast<float>(0.3 + 0.27 * (i / 6000.0)); }, {wxS("Baseline"), wxS("Chamber 4")},
         third},
    });
    CMetabolicClosedSystem* pane = ShowPane();
    ASSERT_NE(pane, nullptr);
    ClickButton(pane, CMetabolicClosedSystem::ID_CALCULATE);

    ASSERT_EQ(pane->GetResults().size(), 2u);
    const RARAResult& a = pane->GetResults()[0];
    EXPECT_NEAR(a.m_o2_fall, 0.49938914366378356, 2e-5);
    EXPECT_NEAR(a.m_co2_rise, 0.39998530655579845, 2e-5);
    EXPECT_NEAR(a.m_ratio, 0.8009491428293658, 4e-5);
    EXPECT_EQ(a.m_chamber, 12);
    const RARAResult& c = pane->GetResults()[1];
    EXPECT_NEAR(c.m_o2_fall, 0.3, 2e-5);
    EXPECT_NEAR(c.m_co2_rise, 0.27, 2e-5);
    EXPECT_NEAR(c.m_ratio, 0.9, 4e-5);
    // "Baseline" reads as 0, which is not negative: it stands.
    EXPECT_EQ(c.m_chamber, 0);

    wxGrid* grid = pane->GetGrid();
    ASSERT_EQ(grid->GetNumberRows(), 2);
    const wxString rows[2][6] = {
        {first.Format("%x") + ", " + first.Format("%X"), " 12", "0.801", "0.499", "0.4", ""},
        {third.Format("%x") + ", " + third.Format("%X"), " 0", "0.9", "0.3", "0.27", ""},
    };
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 6; ++col)
            EXPECT_EQ(grid->GetCellValue(r, col), rows[r][col]) << r << "," << col;
    EXPECT_EQ(grid->GetColLabelValue(3), wxS("\u2206O2/m"));

    // Export to the file chosen: the bytes, then "Data Exported".
    const wxString path = wxString(m_dir.Path().string()) + "/chamber.csv";
    {
        CDialogAnswers dialogs;
        dialogs.answers.push_back(CDialogAnswers::ChooseFile(path));
        dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        ClickButton(pane, CMetabolicClosedSystem::ID_EXPORT);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_EQ(dialogs.messages[0], "Data Exported");
    }
    const std::string expected =
        std::string("RARA_data\r\nDate, Time, Chamber, RER, \xE2\x88\x86O2, \xE2\x88\x86" "CO2, Mark\r\n") +
        (rows[0][0] + ", 12," + FormatCLocale("%g", static_cast<double>(a.m_ratio)) + "," +
         FormatCLocale("%g", static_cast<double>(a.m_o2_fall)) + "," +
         FormatCLocale("%g", static_cast<double>(a.m_co2_rise)) + ",\r\n")
            .utf8_string() +
        (rows[1][0] + ", 0,0.9,0.3,0.27,\r\n").utf8_string();
    EXPECT_EQ(ReadBytes(path), expected);
    // numpy's values to the six digits of "%g".
    EXPECT_NE(ReadBytes(path).find(", 12,0.800949,0.499389,0.399985,\r\n"), std::string::npos) << ReadBytes(path);
}

// A place that cannot be written (a folder stands where the file's temporary
// copy goes, named as every save's partial file; this stops root too): the user is told so, never "Data
// Exported", and the file that was there stays as it was.
TEST_F(MetabolicClosedSystemTest, ExportToAnUnwritablePlaceSaysSoAndKeepsTheOldFile)
{
    RecordBlocks({{30000, FallingO2, RisingCO2, {wxS("Chamber 1")}, wxDateTime::Now()}});
    CMetabolicClosedSystem* pane = ShowPane();
    ClickButton(pane, CMetabolicClosedSystem::ID_CALCULATE);
    ASSERT_EQ(pane->GetResults().size(), 1u);
    const wxString path = wxString(m_dir.Path().string()) + "/old.csv";
    {
        wxFFile old(path, "wb");
        ASSERT_TRUE(old.Write(wxString("kept")));
    }
    ASSERT_TRUE(wxFileName::Mkdir(CSavingFile::PathFor(path)));
    {
        CDialogAnswers dialogs;
        dialogs.answers.push_back(CDialogAnswers::ChooseFile(path));
        dialogs.answers.push_back(CDialogAnswers::Reply(wxID_OK));
        ClickButton(pane, CMetabolicClosedSystem::ID_EXPORT);
        ASSERT_EQ(dialogs.messages.size(), 1u);
        EXPECT_NE(dialogs.messages[0], "Data Exported");
        EXPECT_TRUE(dialogs.messages[0].Contains(path)) << dialogs.messages[0];
    }
    EXPECT_EQ(ReadBytes(path), "kept");
}
} // namespace MetabolicClosedSystemTestFile
