// The metabolic analysis window as the user reaches it: the frame's metabolic
// command on a recording of O2, CO2, cumulative volume, heart rate and power
// (10 samples/s, 600 s, mixing chamber; the recorder has four inputs, so no power), "Calculate", the results table with its
// zone colours, the threshold graph, the web report with hostile subject texts,
// and the settings stored under the kind they were loaded from.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "OneChannelRecording.h"
#include "Vellograf/frame/DialogAnswers.h"
#include "shared/ResultsSheet.h"
#include "analysis/metabolic/MetabolicCalculationsDialog.h"
#include "shared/DefaultApplication.h"
#include "charts/AxisPanel.h"
#include "charts/ChartEvents.h"
#include "charts/XYDataChart.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"

namespace MetabolicCalculationsDialogTestFile
{
namespace
{
constexpr int RATE = 10;
constexpr int SAMPLES = 6000;
constexpr int METABOLIC_COMMAND = 11138;

double Seconds(int i) { return i / static_cast<double>(RATE); }

class MetabolicCalculationsDialogTest : public CRecordedChannelsFixture
{
protected:
    void RecordTest()
    {
        // Expired O2 falls and CO2 rises with the load; the volume meter counts up
        // from 20 l/min; heart rate 90 + t/6 bpm.
        Record({{"O2", 0, 0, true, [](int i) { return static_cast<float>(17.0 - 2.0 * Seconds(i) / 600.0); }},
                {"CO2", 0, 0, true, [](int i) { return static_cast<float>(3.0 + 2.5 * Seconds(i) / 600.0); }},
                {"Volume", 0, 0, true,
                 [](int i) {
                     const double t = Seconds(i) / 60.0;
                     return static_cast<float>(20.0 * t + 5.0 * t * t / 10.0 * 6.0 / 6.0);
                 }},
                {"HR", 0, 0, true, [](int i) { return static_cast<float>(90.0 + Seconds(i) / 6.0); }}},
               RATE, SAMPLES);
        Module().SetWorkingFolder(wxString::FromUTF8(m_folder.string()));
    }

    CMetabolicCalculationsDialog* Open()
    {
        CMetabolicCalculationsDialog::SetMessageSink([this](const wxString& text) { m_messages.push_back(text); });
        Command(METABOLIC_COMMAND);
        Idle();
        return dynamic_cast<CMetabolicCalculationsDialog*>(m_frame->GetAnalysisDialog(4));
    }

    static void Choose(wxComboBox* combo, const wxString& title)
    {
        combo->SetSelection(combo->FindString(title));
    }

    void Calculate(CMetabolicCalculationsDialog* dialog)
    {
        auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(CMetabolicCalculationsDialog::ID_CALCULATE));
        ASSERT_NE(button, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, CMetabolicCalculationsDialog::ID_CALCULATE);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        Idle();
    }

    void SetUp() override
    {
        CRecordedChannelsFixture::SetUp();
        m_folder = std::filesystem::temp_directory_path() /
                   ("metabolic_window_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        default_application::SetWatchedStarter({});
        CMetabolicCalculationsDialog::SetFolderQuestion({});
        CMetabolicCalculationsDialog::SetMessageSink({});
        CMetabolicCalculationsDialog::SetColourChooser({});
        CCalculationsDialogBase::SetFileChooser({});
        CRecordedChannelsFixture::TearDown();
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;
    std::vector<wxString> m_messages;
};
} // namespace

TEST_F(MetabolicCalculationsDialogTest, CalculateFillsTheTableWithZonesAndFindsTheThreshold)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetId(), 11032);
    EXPECT_TRUE(dialog->IsShown());
    // The display setting holds 0: the mixing chamber.
    EXPECT_FALSE(dialog->BreathByBreath());
    EXPECT_EQ(dialog->m_notebook->GetPageCount(), 5u);
    EXPECT_FALSE(dialog->m_report_view_panel->IsShown());
    EXPECT_FALSE(dialog->m_report_editor_panel->IsShown());
    // The AT row waits for the first calculation.
    EXPECT_FALSE(dialog->m_calculate_at_button->IsShown());
    // Mixing chamber: respiratory rate offered, analyzer flow hidden.
    EXPECT_TRUE(dialog->m_channel_choices[5]->IsShown());
    EXPECT_FALSE(dialog->m_analyzer_flow_spin->IsShown());
    EXPECT_EQ(dialog->m_height_units_choice->GetValue(), wxS("Height (cm)"));
    EXPECT_EQ(dialog->m_zone_header_text->GetLabel(), wxS("% of max Heart Rate"));
    // Age 30: maximum heart rate int(207 - 21) = 186, and the worked zones.
    EXPECT_EQ(dialog->m_max_hr_spin->GetValue(), 186);
    EXPECT_EQ(dialog->m_zone_range_text[0]->GetLabel(), wxS("93 to 111"));
    EXPECT_EQ(dialog->m_zone_range_text[4]->GetLabel(), wxS("167 to 186"));

    Choose(dialog->m_channel_choices[0], "O2");
    Choose(dialog->m_channel_choices[1], "CO2");
    Choose(dialog->m_channel_choices[2], "Volume");
    Choose(dialog->m_channel_choices[3], "HR");
    Calculate(dialog);

    // 600 s in periods of 30 s: 20 rows.
    ASSERT_EQ(dialog->m_row_count, 20);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    EXPECT_EQ(sheet.GetColLabel(SheetColumn(sheet, wxS("Lactate"))), wxS("Lactate"));
    const int hrCol = SheetColumn(sheet, wxS(" HR "));
    ASSERT_GE(hrCol, 0);
    // Row k holds the mean heart rate of samples 300k to 300k + 299: 90 + (30k + 14.95) / 6.
    for (int k : {0, 7, 19})
    {
        const double expected = 90.0 + (30.0 * k + 14.95) / 6.0;
        EXPECT_EQ(sheet.GetCellValue(1 + k, hrCol), wxString::Format("%.0f", expected)) << k;
    }
    // Lactate -1 (no mark gave one) shows blank.
    EXPECT_EQ(sheet.GetCellValue(1, SheetColumn(sheet, wxS("Lactate"))), wxString());
    // Row 0 (92.5 bpm) lies below zone 1 (93); row 1 (97.5) in zone 1, painted blue.
    EXPECT_EQ(dialog->m_zones.row_zone[0], -1);
    EXPECT_EQ(dialog->m_zones.row_zone[1], 0);
    EXPECT_EQ(sheet.GetCellBackgroundColour(2, 0), wxColour(0, 0, 255));
    EXPECT_TRUE(dialog->m_calculate_at_button->IsShown());
    EXPECT_FALSE(dialog->m_has_watts);

    // The zone basis switches at once: "% of AT", bounds from the heart rate at the
    // threshold (or, without one, 50 to 100 % of the maximum).
    dialog->m_zone_basis_choice->SetSelection(1);
    wxCommandEvent basis(wxEVT_COMBOBOX, CMetabolicCalculationsDialog::ID_ZONE_BASIS);
    dialog->GetEventHandler()->ProcessEvent(basis);
    EXPECT_EQ(dialog->m_zone_header_text->GetLabel(), wxS("% of AT"));
    const int reference = dialog->m_at.hr_at_at >= 1 ? dialog->m_at.hr_at_at : 186;
    EXPECT_EQ(dialog->m_zones.low_hr[0], reference * 50 / 100);
    EXPECT_EQ(dialog->m_zones.high_hr[4], reference);
    EXPECT_TRUE(dialog->m_zones_changed);
    Idle();
    EXPECT_FALSE(dialog->m_zones_changed);

    // The threshold graph from the graph menu: the AT marker and its label first.
    wxCommandEvent pick(wxEVT_MENU, CMetabolicCalculationsDialog::ID_GRAPH_FIRST + 1);
    dialog->GetEventHandler()->ProcessEvent(pick);
    EXPECT_EQ(dialog->m_current_graph, 1);
    const auto& markers = dialog->m_xy_graph->GetCursorEntries();
    ASSERT_GE(markers.size(), 2u);
    EXPECT_EQ(markers[0].m_label, wxS("AT"));
    // Every graph kind draws without a fault; without energy data the watts graphs
    // say so and leave the graph as it was.
    for (int kind = 0; kind < CMetabolicCalculationsDialog::GRAPH_KINDS; ++kind)
    {
        m_messages.clear();
        const int before = dialog->m_current_graph;
        wxCommandEvent graph(wxEVT_MENU, CMetabolicCalculationsDialog::ID_GRAPH_FIRST + kind);
        dialog->GetEventHandler()->ProcessEvent(graph);
        if (kind >= 6 && kind <= 10)
        {
            EXPECT_EQ(m_messages, std::vector<wxString>{wxS("No Energy Channel Selected.")}) << kind;
            EXPECT_EQ(dialog->m_current_graph, kind) << "the kind is kept for the next update";
            (void)before;
        }
        else if (kind != CMetabolicCalculationsDialog::GRAPH_TV_VE)
        {
            EXPECT_TRUE(m_messages.empty()) << kind;
            EXPECT_EQ(dialog->m_current_graph, kind);
        }
    }
}

// Each run takes the display preferences' grid subdivision as it is then into
// the graph's axes, and the graph's own axis settings (which pass 5) keep it.
TEST_F(MetabolicCalculationsDialogTest, EachRunTakesTheDisplayGridSubdivision)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog->m_channel_choices[0], "O2");
    Choose(dialog->m_channel_choices[1], "CO2");
    Choose(dialog->m_channel_choices[2], "Volume");
    Choose(dialog->m_channel_choices[3], "HR");
    for (CAxisPanel* axis : {dialog->m_x_axis_panel, dialog->m_y_axis_panel})
        EXPECT_FALSE(axis->AreMinorDivisionsLocked());
    for (int divisions : {3, 4})
    {
        Module().GetDisplaySettings().m_minor_divisions = divisions;
        ASSERT_NO_FATAL_FAILURE(Calculate(dialog));
        ASSERT_GT(dialog->m_row_count, 0);
        for (CAxisPanel* axis : {dialog->m_x_axis_panel, dialog->m_y_axis_panel})
        {
            EXPECT_TRUE(axis->AreMinorDivisionsLocked()) << divisions;
            EXPECT_EQ(axis->GetMinorDivisions(), divisions);
        }
    }
}

TEST_F(MetabolicCalculationsDialogTest, WebReportEscapesTheSubjectAndSavesItsImages)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog->m_channel_choices[3], "HR");
    Calculate(dialog);
    ASSERT_GT(dialog->m_row_count, 0);
    dialog->m_name_text->ChangeValue(wxS("<script>alert('x')</script>"));
    dialog->m_address_text->ChangeValue(wxS("Lab <b>1</b>\nMain Street"));
    const std::filesystem::path html = m_folder / "out" / "report.html";
    std::filesystem::create_directories(html.parent_path());
    // A folder of the page's name that the user keeps: asked, and kept on "No".
    std::filesystem::create_directories(m_folder / "out" / "report_files");
    std::ofstream(m_folder / "out" / "report_files" / "mine.txt") << "keep";
    int asked = 0;
    CMetabolicCalculationsDialog::SetFolderQuestion([&](const wxString&) { return ++asked, false; });
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest& r) {
        EXPECT_EQ(r.wildcard, wxS("Results as webpage(*.html)|*.html"));
        return CCalculationsDialogBase::SFileChoice{true, wxString::FromUTF8(html.string()), 0};
    });
    std::vector<wxString> urls;
    default_application::SetWatchedStarter(
        [&](const std::vector<wxString>& arguments, default_application::Ended ended) {
            urls.push_back(arguments.back());
            ended(0);
        });
    wxCommandEvent click(wxEVT_BUTTON, CMetabolicCalculationsDialog::ID_CREATE_AND_SAVE_REPORT);
    dialog->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "out" / "report_files" / "mine.txt"));
    EXPECT_TRUE(urls.empty());
    EXPECT_FALSE(std::filesystem::exists(html));
    // The user is told why nothing was saved.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].Contains(wxS("was not written by this program"))) << m_messages[0];
    m_messages.clear();

    // "Yes": the folder is replaced and the page handed to the opener.
    CMetabolicCalculationsDialog::SetFolderQuestion([&](const wxString&) { return ++asked, true; });
    dialog->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], wxString::FromUTF8(html.string()));
    std::ifstream in(html);
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos) << page.substr(0, 2000);
    EXPECT_NE(page.find("<td>Lab &lt;b&gt;1&lt;/b&gt;<br>Main Street</td>"), std::string::npos);
    EXPECT_NE(page.find("src='report_files/metabolic.jpg'"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(m_folder / "out" / "report_files" / "metabolic.jpg"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "out" / "report_files" / "vco2_vo2.jpg"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "out" / "report_files" / "mine.txt"));
    // Default sections: the watts graphs 11 to 15 are off; the graph is the time graph again.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "out" / "report_files" / "ve_watts.jpg"));
    // TV against VE is a breath-by-breath graph: left out of a mixing-chamber report.
    EXPECT_FALSE(std::filesystem::exists(m_folder / "out" / "report_files" / "tv_ve.jpg"));
    EXPECT_TRUE(std::filesystem::exists(m_folder / "out" / "report_files" / "fat_hr.jpg"));
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_EQ(dialog->m_current_graph, 0);
}

// The opener starts whether a browser is there or not: what the user is told
// follows how it ended (xdg-open ends with 3 when it finds no browser), once it
// has ended.
TEST_F(MetabolicCalculationsDialogTest, AReportNoBrowserCouldOpenIsSaidSoWhenTheOpenerFails)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Calculate(dialog);
    ASSERT_GT(dialog->m_row_count, 0);
    const std::filesystem::path html = m_folder / "report.html";
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest&) {
        return CCalculationsDialogBase::SFileChoice{true, wxString::FromUTF8(html.string()), 0};
    });
    std::vector<default_application::Ended> running;
    default_application::SetWatchedStarter(
        [&](const std::vector<wxString>& arguments, default_application::Ended ended) {
            EXPECT_EQ(arguments, (std::vector<wxString>{"xdg-open", wxString::FromUTF8(html.string())}));
            running.push_back(std::move(ended));
        });
    const wxString told = wxS("The report was saved as ") + wxString::FromUTF8(html.string()) +
                          wxS("; no web browser could be opened.");
    for (int code : {3, 0, -1})
    {
        SCOPED_TRACE(code);
        m_messages.clear();
        running.clear();
        wxCommandEvent click(wxEVT_BUTTON, CMetabolicCalculationsDialog::ID_CREATE_AND_SAVE_REPORT);
        dialog->GetEventHandler()->ProcessEvent(click);
        ASSERT_EQ(running.size(), 1u);
        EXPECT_TRUE(std::filesystem::exists(html));
        EXPECT_TRUE(m_messages.empty()) << "nothing is said while the opener runs";
        running[0](code);
        EXPECT_EQ(m_messages, code == 0 ? std::vector<wxString>{} : std::vector<wxString>{told});
    }
}

TEST_F(MetabolicCalculationsDialogTest, SettingsStoredUnderTheKindTheyCameFrom)
{
    RecordTest();
    // Breath by breath: loaded from kind 3, stored under kind 3; kind 4 untouched.
    const COfflineCalcData before4 = Module().GetOfflineCalcData(4);
    auto* dialog = new CMetabolicCalculationsDialog(m_frame, 1, 11032, wxS("Metabolic"));
    EXPECT_TRUE(dialog->BreathByBreath());
    EXPECT_FALSE(dialog->m_channel_choices[5]->IsShown());
    EXPECT_TRUE(dialog->m_analyzer_flow_spin->IsShown());
    dialog->UpdateDialogWithData(m_doc.get());
    EXPECT_EQ(dialog->m_parameter_count, 23);
    dialog->m_average_spin->SetValue(45);
    dialog->Validate();
    EXPECT_EQ(Module().GetOfflineCalcData(3).GetParameter(CMetabolicCalculationsDialog::P_AVERAGE), 45.0);
    EXPECT_EQ(Module().GetOfflineCalcData(4), before4);
    dialog->Destroy();
}
} // namespace MetabolicCalculationsDialogTestFile

namespace MetabolicCalculationsDialogTestFile
{
TEST_F(MetabolicCalculationsDialogTest, ReportPageFromTheTemplate)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Calculate(dialog);
    // A never-saved template holds all 26 markers.
    EXPECT_TRUE(dialog->m_report_text->GetValue().StartsWith(wxS("\n[MT-Your Logo]\n\n[MT-Date]\n")));
    // Text around the markers is shown as written; a marker twice gets its block twice.
    dialog->m_report_text->ChangeValue(
        wxS("<script>x</script>[MT-Normative Data] and [MT-Normative Data][MT-Graph: VE vs Watts][MT-Nope]"));
    wxCommandEvent click(wxEVT_BUTTON, CMetabolicCalculationsDialog::ID_CREATE_REPORT);
    dialog->GetEventHandler()->ProcessEvent(click);
    const wxString& page = dialog->m_report_page_html;
    EXPECT_EQ(page.Find(wxS("<script>")), wxNOT_FOUND);
    EXPECT_NE(page.Find(wxS("&lt;script&gt;x&lt;/script&gt;")), wxNOT_FOUND);
    int panels = 0;
    for (size_t at = page.find(wxS("Normative data for VO2max")); at != wxString::npos;
         at = page.find(wxS("Normative data for VO2max"), at + 1))
        ++panels;
    EXPECT_EQ(panels, 2);
    // Without watts the watts graph's marker goes; an unknown marker stays as text.
    EXPECT_EQ(page.Find(wxS("VE vs Watts")), wxNOT_FOUND);
    EXPECT_NE(page.Find(wxS("[MT-Nope]")), wxNOT_FOUND);
    EXPECT_TRUE(page.EndsWith(wxS("</body>\n</html>\n")));

    // A template without markers draws no graph and writes no picture.
    const wxString images = dialog->m_report_images_folder;
    wxRemoveFile(images + wxFileName::GetPathSeparator() + wxS("vco2_vo2.jpg"));
    dialog->m_report_text->ChangeValue(wxS("plain"));
    dialog->GetEventHandler()->ProcessEvent(click);
    EXPECT_NE(dialog->m_report_page_html.Find(wxS("<body>\nplain</body>")), wxNOT_FOUND);
    EXPECT_FALSE(wxFileExists(images + wxFileName::GetPathSeparator() + wxS("vco2_vo2.jpg")));
}
} // namespace MetabolicCalculationsDialogTestFile

namespace MetabolicCalculationsDialogTestFile
{
// Room air and a still volume: every quantity is constant, every range has zero
// width; the graphs get no point at infinity and the threshold none.
TEST_F(MetabolicCalculationsDialogTest, ConstantRowsDrawNoPointAtInfinity)
{
    Record({{"O2", 0, 0, true, [](int) { return 20.9f; }},
            {"CO2", 0, 0, true, [](int) { return 0.04f; }},
            {"Volume", 0, 0, true, [](int) { return 0.0f; }},
            {"HR", 0, 0, true, [](int) { return 120.0f; }}},
           RATE, SAMPLES);
    Module().SetWorkingFolder(wxString::FromUTF8(m_folder.string()));
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Calculate(dialog);
    ASSERT_EQ(dialog->m_row_count, 20);
    // No oxygen uptake: no RER and no fuel split, not 0 and 100 %.
    CResultsSheet& sheet = *dialog->m_results_sheet;
    for (const wxString& column : {wxString(wxS("  RER  ")), wxString(wxS("Fat%")), wxString(wxS("Carbs%"))})
    {
        const int col = SheetColumn(sheet, column);
        ASSERT_GE(col, 0) << column;
        EXPECT_EQ(sheet.GetCellValue(2, col), wxString()) << column;
    }
    EXPECT_EQ(dialog->m_at.at_x, 0.0);
    EXPECT_EQ(dialog->m_hr_at_at_text->GetLabel(), wxString());
    for (int kind = 0; kind < CMetabolicCalculationsDialog::GRAPH_KINDS; ++kind)
    {
        wxCommandEvent graph(wxEVT_MENU, CMetabolicCalculationsDialog::ID_GRAPH_FIRST + kind);
        dialog->GetEventHandler()->ProcessEvent(graph);
        for (const ChartPointList* series : dialog->m_graph_series)
            for (const ChartPoint& p : *series)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "graph " << kind;
        for (const ChartCursorEntry& marker : dialog->m_xy_graph->GetCursorEntries())
            ASSERT_TRUE(std::isfinite(marker.m_fraction)) << "graph " << kind;
    }
}
// Save Subject writes the Settings page's subject with this test's summary;
// read back while this same test is analysed the summary stays out of the
// history, read for another test it joins it. Load Subject fills the page and
// the heart-rate rule; a failed save or a file without a subject says so.
TEST_F(MetabolicCalculationsDialogTest, SubjectFilesFromTheSettingsPage)
{
    RecordTest();
    m_doc->GetSubject().m_name = wxS("From the document");
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->m_subject.m_name, wxS("From the document"));
    // The blocks made here carry no time of day: this test starts at a fixed one.
    const wxDateTime start(6, wxDateTime::May, 2026, 8, 0, 5);
    dialog->m_test_date = start;
    Choose(dialog->m_channel_choices[0], "O2");
    Choose(dialog->m_channel_choices[1], "CO2");
    Choose(dialog->m_channel_choices[2], "Volume");
    Choose(dialog->m_channel_choices[3], "HR");
    Calculate(dialog);
    ASSERT_GT(dialog->m_row_count, 0);
    dialog->m_name_text->ChangeValue(wxS("Ann Lee"));
    dialog->m_age_spin->SetValue(40);
    dialog->m_weight_units_choice->SetSelection(1);
    dialog->m_weight_spin->SetValue(150);
    dialog->m_max_hr_spin->SetValue(0);

    wxString path = wxString::FromUTF8((m_folder / "ann").string());
    std::vector<CCalculationsDialogBase::SFileRequest> requests;
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest& r) {
        requests.push_back(r);
        return CCalculationsDialogBase::SFileChoice{true, path, 0};
    });
    auto click = [&](int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        dialog->GetEventHandler()->ProcessEvent(event);
    };
    click(CMetabolicCalculationsDialog::ID_SAVE_SUBJECT);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].save);
    EXPECT_EQ(requests[0].message, wxS("Subject Data"));
    EXPECT_EQ(requests[0].wildcard, wxS("Kymra Subject file (*.kymsub)|*.kymsub"));
    EXPECT_EQ(requests[0].default_name, wxS("Ann Lee"));
    const wxString file = path + wxS(".kymsub");
    ASSERT_TRUE(wxFileName::FileExists(file));
    EXPECT_TRUE(m_messages.empty());

    CSubject other;
    wxString error;
    ASSERT_TRUE(other.LoadFile(file, start + wxTimeSpan::Hour(), error)) << error;
    ASSERT_EQ(other.m_history.size(), 1u);
    EXPECT_EQ(other.m_name, wxS("Ann Lee"));
    EXPECT_EQ(other.m_weight, 150.0f);
    EXPECT_EQ(other.m_weight_units, 1);
    EXPECT_TRUE(other.m_history[0].SameStartTime(start));
    EXPECT_NEAR(other.m_history[0].m_weight, 150 / 2.2, 1e-9);
    EXPECT_EQ(other.m_history[0].m_age, 40);
    EXPECT_EQ(other.m_history[0].m_max_hr, dialog->m_max_hr);
    EXPECT_GT(other.m_history[0].m_vo2_max, 0.0);

    // Loaded back while this test is analysed: no history entry of its own.
    dialog->m_name_text->ChangeValue(wxS("Someone"));
    dialog->m_age_spin->SetValue(20);
    path = file;
    click(CMetabolicCalculationsDialog::ID_LOAD_SUBJECT);
    EXPECT_EQ(dialog->m_name_text->GetValue(), wxS("Ann Lee"));
    EXPECT_EQ(dialog->m_age_spin->GetValue(), 40);
    EXPECT_EQ(dialog->m_weight_spin->GetValue(), 150);
    EXPECT_TRUE(dialog->m_subject.m_history.empty());
    // The file's maximum of 0 read as 220 - 40.
    EXPECT_EQ(dialog->m_max_hr_spin->GetValue(), 180);

    // Cancelled, the page keeps its subject; the heart-rate rule still runs.
    CCalculationsDialogBase::SetFileChooser(
        [&](wxWindow*, const CCalculationsDialogBase::SFileRequest&) { return CCalculationsDialogBase::SFileChoice{}; });
    click(CMetabolicCalculationsDialog::ID_LOAD_SUBJECT);
    EXPECT_EQ(dialog->m_name_text->GetValue(), wxS("Ann Lee"));
    EXPECT_EQ(dialog->m_max_hr_spin->GetValue(), static_cast<int>(207 - 0.7 * 40));

    // A save into a folder that is not there, and a file without a subject, are told.
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest&) {
        return CCalculationsDialogBase::SFileChoice{true, path, 0};
    });
    path = wxString::FromUTF8((m_folder / "missing" / "x.kymsub").string());
    click(CMetabolicCalculationsDialog::ID_SAVE_SUBJECT);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].StartsWith(wxS("Could not write the subject file"))) << m_messages[0];
    path = wxString::FromUTF8((m_folder / "notes.kymsub").string());
    std::ofstream(m_folder / "notes.kymsub") << "NAME: x\n";
    click(CMetabolicCalculationsDialog::ID_LOAD_SUBJECT);
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_TRUE(m_messages[1].Contains(wxS("holds no subject data"))) << m_messages[1];
    EXPECT_EQ(dialog->m_name_text->GetValue(), wxS("Ann Lee"));
}
} // namespace MetabolicCalculationsDialogTestFile

namespace MetabolicCalculationsDialogTestFile
{
namespace
{
int32_t ChoiceChannel(wxComboBox* combo)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(combo->GetClientData(combo->GetSelection())));
}
} // namespace

// Binding chooses the channels by their titles; the settings record keeps the
// subject's sex and units with the channels, the weight in kg and the zones from
// entry 7, and binding again shows what was saved.
TEST_F(MetabolicCalculationsDialogTest, ChannelsByTitleAndTheSettingsRecord)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // "HR" names no rate: the heart-rate choice stays on "None".
    EXPECT_EQ(dialog->m_channel_choices[0]->GetValue(), wxS("O2"));
    EXPECT_EQ(dialog->m_channel_choices[1]->GetValue(), wxS("CO2"));
    EXPECT_EQ(dialog->m_channel_choices[2]->GetValue(), wxS("Volume"));
    EXPECT_EQ(dialog->m_channel_choices[3]->GetValue(), wxS("None"));

    dialog->m_weight_units_choice->SetSelection(1);
    dialog->m_weight_spin->SetValue(176);
    dialog->m_height_units_choice->SetSelection(1);
    dialog->m_height_spin->SetValue(70);
    dialog->m_sex_choice->SetSelection(1);
    dialog->m_age_spin->SetValue(40);
    Choose(dialog->m_channel_choices[7], "HR");
    const int32_t hr = ChoiceChannel(dialog->m_channel_choices[7]);
    dialog->m_zone_low_spin[2]->SetValue(65);
    dialog->Validate();
    COfflineCalcData record = Module().GetOfflineCalcData(4);
    ASSERT_EQ(record.m_channels.size(), 12u);
    ASSERT_EQ(record.m_parameters.size(), 22u);
    EXPECT_EQ(record.m_channels[3], -1) << "None is stored as -1";
    EXPECT_EQ(record.m_channels[4], -1);
    EXPECT_EQ(record.m_channels[5], 1) << "female";
    EXPECT_EQ(record.m_channels[6], 1) << "lbs";
    EXPECT_EQ(record.m_channels[7], 1) << "in";
    EXPECT_EQ(record.m_channels[11], hr);
    EXPECT_NEAR(record.m_parameters[3], 80.0, 1e-9) << "176 lbs / 2.2";
    EXPECT_EQ(record.m_parameters[4], 70.0) << "the height in the unit chosen";
    EXPECT_EQ(record.m_parameters[5], 40.0);
    EXPECT_EQ(record.m_parameters[11], 65.0) << "zone 3 lower bound";
    EXPECT_EQ(record.m_parameters[12], 80.0) << "zone 3 upper bound";
    EXPECT_EQ(record.m_parameters[18], dialog->m_max_hr_spin->GetValue());

    dialog->m_weight_spin->SetValue(100);
    dialog->m_weight_units_choice->SetSelection(0);
    dialog->UpdateDialogWithData(m_doc.get());
    EXPECT_EQ(dialog->m_weight_units_choice->GetSelection(), 1);
    EXPECT_EQ(dialog->m_weight_spin->GetValue(), 176);
    EXPECT_EQ(dialog->m_sex_choice->GetSelection(), 1);
    EXPECT_EQ(dialog->m_channel_choices[7]->GetValue(), wxS("HR"));
    EXPECT_EQ(dialog->m_channel_choices[3]->GetValue(), wxS("None"));
    EXPECT_EQ(dialog->m_zone_low_spin[2]->GetValue(), 65);

    // Age 45 with no stored maximum: int(207 - 31.5) = 175; zone entries of 0 keep
    // the default zones.
    record.m_parameters.assign(16, 0.0);
    record.m_parameters[5] = 45;
    Module().SetOfflineCalcData(record);
    dialog->UpdateDialogWithData(m_doc.get());
    EXPECT_EQ(dialog->m_max_hr_spin->GetValue(), 175);
    EXPECT_EQ(dialog->m_zone_low_spin[0]->GetValue(), 50);
    EXPECT_EQ(dialog->m_zone_high_spin[4]->GetValue(), 100);
}

// "Calculate": the ventilation alone in BTPS in the mixing chamber; the first
// period unticked; the peak row and the heart-rate axis from the rows; and no
// rows leave an empty list.
TEST_F(MetabolicCalculationsDialogTest, CalculateRowsTicksAndDerivedValues)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog->m_channel_choices[3], "HR");
    Calculate(dialog);
    ASSERT_EQ(dialog->m_row_count, 20);
    // The engine's own rows: VE times the factor, calories and FeCO2 as computed.
    std::vector<std::vector<double>> raw;
    std::vector<wxString> labels;
    wxDateTime start;
    Module().AnalyzeMetabolicBlock(dialog->m_calc_data, raw, labels, start, 0, nullptr);
    ASSERT_EQ(raw.size(), 20u);
    EXPECT_EQ(dialog->m_stpd_to_btps, 1.2104);
    for (size_t r : {size_t(0), size_t(9)})
    {
        EXPECT_DOUBLE_EQ(dialog->m_results[r][14], raw[r][14] * 1.2104) << r;
        EXPECT_DOUBLE_EQ(dialog->m_results[r][11], raw[r][11]) << r;
        EXPECT_DOUBLE_EQ(dialog->m_results[r][13], raw[r][13]) << r;
    }
    // A second "Calculate" gives the same rows (no second BTPS correction).
    const std::vector<std::vector<double>> first = dialog->m_results;
    Calculate(dialog);
    // Blank (NaN) cells count as equal.
    auto same = [](const std::vector<std::vector<double>>& a, const std::vector<std::vector<double>>& b) {
        if (a.size() != b.size())
            return false;
        for (size_t r = 0; r < a.size(); ++r)
            if (a[r].size() != b[r].size() ||
                !std::equal(a[r].begin(), a[r].end(), b[r].begin(),
                            [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); }))
                return false;
        return true;
    };
    EXPECT_TRUE(same(dialog->m_results, first));
    CResultsSheet& sheet = *dialog->m_results_sheet;
    EXPECT_EQ(sheet.GetCellValue(1, 0), wxS("No"));
    EXPECT_EQ(sheet.GetCellValue(2, 0), wxS("Yes"));
    EXPECT_FALSE(dialog->m_row_list->IsChecked(0));
    EXPECT_TRUE(dialog->m_row_list->IsChecked(1));
    EXPECT_EQ(dialog->m_row_list->GetSelection(), 0);
    EXPECT_TRUE(dialog->m_results_text->GetValue().StartsWith(wxS("Max VO2 = ")));
    EXPECT_NE(dialog->m_calculations_html.Find(
                  wxString::Format(wxS("Maximum Heart Rate</td><td>%d</td><td>beats per min"), dialog->m_max_hr)),
              wxNOT_FOUND);

    // Rel.VO2 peaks at row 10, Rel.VCO2 at row 12: the peak row is 12; the lowest
    // heart rate 87 gives the axis 70.
    std::vector<std::vector<double>> rows(15, std::vector<double>(22, 0.0));
    for (size_t r = 0; r < rows.size(); ++r)
    {
        rows[r][4] = r == 10 ? 50.0 : 10.0 + static_cast<double>(r);
        rows[r][5] = r == 12 ? 60.0 : 10.0 + static_cast<double>(r);
        rows[r][16] = 87.0 + static_cast<double>(r);
    }
    dialog->m_results = rows;
    dialog->Recalculate();
    EXPECT_EQ(dialog->m_graph_row_limit, 12);
    EXPECT_EQ(dialog->m_min_hr_value, 70);
    EXPECT_EQ(dialog->m_max_hr, 101);

    dialog->m_results.clear();
    dialog->Recalculate();
    EXPECT_EQ(dialog->m_min_hr_value, 990);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 0u);
    EXPECT_EQ(dialog->m_row_list->GetSelection(), wxNOT_FOUND);
    // Nothing measured: the summary is blank, not zero.
    for (const char* name : {"Maximum Heart Rate", "VO2 max", "VCO2 at Threshold", "Heartrate at aerobic base",
                             "Mean RER", "One Minute Recovery Heartrate"})
        EXPECT_TRUE(dialog->m_calculations_html.Contains(wxS("<tr><td>") + wxString(name) + wxS("</td><td></td>")) ||
                    dialog->m_calculations_html.Contains(wxS("<tr><td>") + wxString(name) + wxS("</td><td> </td>")))
            << name;
}

// The graph menu's kinds; the custom graphs' colours; the trends over the
// subject's earlier tests and this one.
TEST_F(MetabolicCalculationsDialogTest, GraphMenuCustomColoursAndTrends)
{
    using D = CMetabolicCalculationsDialog;
    const std::vector<int> chamber = D::GraphMenuKinds(false);
    const std::vector<int> breaths = D::GraphMenuKinds(true);
    EXPECT_EQ(chamber, (std::vector<int>{0, 1, 2, 3, 4, 11, 12, 6, 7, 8, 9, 10, 16, 17, 13, 14, 15}));
    EXPECT_EQ(breaths, (std::vector<int>{0, 1, 2, 3, 4, 5, 11, 12, 6, 7, 8, 9, 10, 16, 17, 13, 14, 15}));
    EXPECT_EQ(D::GraphMenuLabel(D::GRAPH_TIME), wxS("View METABOLIC"));
    EXPECT_EQ(D::GraphMenuLabel(D::GRAPH_FAT_CARBS), wxS("% Fat & % Carb"));

    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const std::vector<wxColour> colours = {wxColour(0, 0, 255), wxColour(255, 0, 0), wxColour(0, 255, 255),
                                           wxColour(0, 255, 0)};
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(dialog->m_custom_y_sheet[1]->GetCellBackgroundColour(r, 1), colours[static_cast<size_t>(r)]) << r;
    Choose(dialog->m_channel_choices[3], "HR");
    Calculate(dialog);

    // Without power the watts graph says so and the table is filled all the same.
    m_messages.clear();
    dialog->m_results_sheet->SetCellValue(1, 0, wxS("stale"));
    wxCommandEvent watts(wxEVT_MENU, D::ID_GRAPH_FIRST + int(D::GRAPH_VE_WATTS));
    dialog->GetEventHandler()->ProcessEvent(watts);
    EXPECT_EQ(m_messages, std::vector<wxString>{wxS("No Energy Channel Selected.")});
    EXPECT_EQ(dialog->m_results_sheet->GetCellValue(1, 0), wxS("No"));

    // The fuel graph marks the Zone1 rows at their own places, whatever graph came
    // before: rows 1 to 3 (97.5 to 107.5 bpm of 93 to 111) of 20.
    for (int kind : {int(D::GRAPH_VCO2_VO2), int(D::GRAPH_FAT_CARBS)})
    {
        wxCommandEvent graph(wxEVT_MENU, D::ID_GRAPH_FIRST + kind);
        dialog->GetEventHandler()->ProcessEvent(graph);
    }
    ASSERT_EQ(dialog->m_zone_points[0].size(), 3u);
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(dialog->m_zone_points[0][k].x, (k + 1) / 20.0, 1e-6) << k;

    SubjectTimedData a, b;
    a.m_start_time = wxDateTime(3, wxDateTime::Feb, 2024, 10, 0, 0);
    a.m_vo2_max = 40;
    a.m_vo2_at_at = 30;
    a.m_vo2_at_base = 20;
    b.m_start_time = wxDateTime(17, wxDateTime::Jun, 2024, 10, 0, 0);
    b.m_vo2_max = 45;
    dialog->m_subject.m_history = {a, b};
    wxCommandEvent trend(wxEVT_MENU, D::ID_GRAPH_FIRST + int(D::GRAPH_TREND_VO2));
    dialog->GetEventHandler()->ProcessEvent(trend);
    EXPECT_EQ(dialog->m_current_graph, D::GRAPH_TREND_VO2);
    EXPECT_EQ(dialog->m_x_max, 9.0);
    const ChartPointList& max = dialog->m_graph_points[0];
    ASSERT_EQ(max.size(), 6u);
    EXPECT_DOUBLE_EQ(max[0].x, 2.0 / 9);
    EXPECT_DOUBLE_EQ(max[0].y, 0.40);
    EXPECT_DOUBLE_EQ(max[3].x, 5.0 / 9);
    EXPECT_DOUBLE_EQ(max[3].y, 0.45);
    EXPECT_DOUBLE_EQ(max[4].x, 6.0 / 9);
    EXPECT_DOUBLE_EQ(max[4].y, dialog->m_max_rel_vo2 / 100.0);
    EXPECT_DOUBLE_EQ(dialog->m_graph_points[1][0].y, 0.30);
    EXPECT_DOUBLE_EQ(dialog->m_graph_points[2][1].y, 0.20);
    EXPECT_EQ(dialog->m_graph_series_styles, (std::vector<int32_t>{14, 14, 14}));
}
} // namespace MetabolicCalculationsDialogTestFile

namespace MetabolicCalculationsDialogTestFile
{
// The calculations table on ten rows worked by hand: peak 180 bpm at row 4, so
// with 30 s periods the recoveries are rows 6 and 8 (180 - 150, 180 - 130); the
// means over the ticked rows 1 to 9; the heart rate at the threshold halfway from
// the row before (its heart rate cut first); an earlier test in its own column.
TEST_F(MetabolicCalculationsDialogTest, CalculationsTableWorkedByHand)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog->m_channel_choices[3], "HR");
    dialog->SaveParameterData();
    const double hr[10] = {100, 110, 121.9, 150.6, 180, 170, 150, 140, 130, 120};
    std::vector<std::vector<double>> rows(10, std::vector<double>(22, 0.0));
    for (size_t r = 0; r < rows.size(); ++r)
    {
        const double k = static_cast<double>(r);
        rows[r][2] = 1.0;
        rows[r][4] = 10 + k;
        rows[r][5] = 8 + k;
        rows[r][6] = 0.8 + 0.02 * k;
        rows[r][7] = 1000 + 10 * k;
        rows[r][8] = 3 + 0.1 * k;
        rows[r][14] = 20 + 2 * k;
        rows[r][16] = hr[r];
    }
    SubjectTimedData earlier;
    earlier.m_start_time = wxDateTime(3, wxDateTime::Feb, 2024, 10, 0, 0);
    earlier.m_max_hr = 175;
    earlier.m_hr_rec1 = 25;
    earlier.m_mean_rer = 0.84;
    dialog->m_subject.m_history = {earlier};
    dialog->m_results = rows;
    dialog->Recalculate();
    const wxString& h = dialog->m_calculations_html;
    auto has = [&](const char* text) { return h.Find(wxString::FromUTF8(text)) != wxNOT_FOUND; };
    EXPECT_TRUE(has("<th>2024-02-03</th><th>")) << h;
    EXPECT_TRUE(has("<tr><td>Maximum Heart Rate</td><td>175</td><td>180</td><td>beats per min</td></tr>")) << h;
    EXPECT_TRUE(has("<tr><td>One Minute Recovery Heartrate</td><td>25</td><td>30 </td><td>beats per min")) << h;
    EXPECT_TRUE(has("<tr><td>Two Minute Recovery Heartrate</td><td>0</td><td>50 </td><td>beats per min")) << h;
    // Mixing chamber decimals: RER 2, REE 0, METS 2, VE 1.
    EXPECT_TRUE(has("<tr><td>Mean RER</td><td>0.8</td><td>0.90</td><td></td></tr>")) << h;
    EXPECT_TRUE(has("<tr><td>Mean REE</td><td>0.0</td><td>1050</td>")) << h;
    EXPECT_TRUE(has("<tr><td>Mean METS</td><td>0.0</td><td>3.50</td>")) << h;
    EXPECT_TRUE(has("<tr><td>Mean VE</td><td>0.0</td><td>30.0</td>")) << h;
    const SubjectTimedData& t = dialog->m_subject.m_current_test;
    EXPECT_EQ(t.m_hr_rec1, 30);
    EXPECT_EQ(t.m_hr_rec2, 50);
    EXPECT_DOUBLE_EQ(t.m_mean_rer, 0.90);
    EXPECT_DOUBLE_EQ(t.m_mean_ve, 30.0);

    struct Case
    {
        double at;
        double expected;
    };
    // 12.5: row 3 first passes it, (int(121.9) + 150.6) / 2 = 135.8 -> 135; 5: row 0's own; 0: none.
    for (const Case& c : {Case{12.5, 135}, Case{5.0, 100}, Case{0.0, -1}})
    {
        dialog->m_at.at_x = c.at;
        dialog->UpdateCalculationsTable();
        EXPECT_EQ(dialog->m_hr_at_at_table, c.expected) << c.at;
    }
    // Periods longer than a minute leave no row a minute after the peak: blank, not 0.
    dialog->m_average_spin->SetValue(90);
    dialog->UpdateCalculationsTable();
    EXPECT_TRUE(has("<tr><td>One Minute Recovery Heartrate</td><td>25</td><td> </td><td>beats per min")) << h;
    EXPECT_EQ(dialog->m_subject.m_current_test.m_hr_rec1, 0);
}
} // namespace MetabolicCalculationsDialogTestFile

namespace MetabolicCalculationsDialogTestFile
{
// Every binding empties "metabolic_results" in the working folder and makes its
// "images" again; a folder of that name the program did not write is emptied only
// when the user agrees.
TEST_F(MetabolicCalculationsDialogTest, BindingEmptiesTheResultsFolder)
{
    RecordTest();
    int asked = 0;
    bool agree = true;
    CMetabolicCalculationsDialog::SetFolderQuestion([&](const wxString&) { return ++asked, agree; });
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const std::filesystem::path results = m_folder / "metabolic_results";
    ASSERT_TRUE(std::filesystem::is_directory(results / "images"));
    EXPECT_EQ(dialog->m_report_images_folder, wxString::FromUTF8((results / "images").string()));
    std::ofstream(results / "images" / "old.jpg") << "x";
    dialog->UpdateDialogWithData(m_doc.get());
    EXPECT_FALSE(std::filesystem::exists(results / "images" / "old.jpg"));
    EXPECT_TRUE(std::filesystem::is_directory(results / "images"));
    EXPECT_EQ(asked, 0) << "the program's own folder goes without asking";

    std::filesystem::remove_all(results);
    std::filesystem::create_directories(results);
    std::ofstream(results / "mine.txt") << "the user's";
    agree = false;
    dialog->UpdateDialogWithData(m_doc.get());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(std::filesystem::exists(results / "mine.txt"));
    agree = true;
    dialog->UpdateDialogWithData(m_doc.get());
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(std::filesystem::exists(results / "mine.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(results / "images"));
}
} // namespace MetabolicCalculationsDialogTestFile

namespace MetabolicCalculationsDialogTestFile
{
// A double click on the time graph selects the first ticked row within 1 % of the
// x span: rows end at 29.9 + 30 k s, the axis runs to 599.9 x 21 / 20 = 629.895 s
// (tolerance 6.3 s).
TEST_F(MetabolicCalculationsDialogTest, GraphClickSelectsTheTickedRowUnderIt)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Calculate(dialog);
    ASSERT_EQ(dialog->m_row_count, 20);
    wxCommandEvent time(wxEVT_MENU, CMetabolicCalculationsDialog::ID_GRAPH_FIRST);
    dialog->GetEventHandler()->ProcessEvent(time);
    ASSERT_NEAR(dialog->m_x_max, 629.895, 1e-6);
    auto click = [&](double seconds) {
        dialog->m_xy_graph->m_dclick_x = static_cast<float>(seconds / 629.895);
        wxCommandEvent e(wxEVT_CHART_DOUBLE_CLICK, CMetabolicCalculationsDialog::ID_XY_GRAPH);
        dialog->OnGraphClicked(e);
    };
    click(239.9 + 5.0);
    EXPECT_EQ(dialog->m_row_list->GetSelection(), 7);
    click(239.9 - 8.0);   // beyond the tolerance of row 7 and of row 6 (209.9)
    EXPECT_EQ(dialog->m_row_list->GetSelection(), 7);
    dialog->m_row_list->Check(3, false);
    click(119.9);         // row 3, unticked: skipped
    EXPECT_EQ(dialog->m_row_list->GetSelection(), 7);
    click(149.9 + 2.0);
    EXPECT_EQ(dialog->m_row_list->GetSelection(), 4);
}
} // namespace MetabolicCalculationsDialogTestFile

namespace MetabolicCalculationsDialogTestFile
{
// The four curve colours are shared by both custom graphs: a colour chosen in the
// first table paints the table of the graph drawn last; cancelling keeps it.
TEST_F(MetabolicCalculationsDialogTest, CustomGraphColoursAreShared)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Calculate(dialog);
    wxColour next(12, 34, 56);
    int asked = 0;
    CMetabolicCalculationsDialog::SetColourChooser([&](const wxColour& initial) {
        ++asked;
        return next.IsOk() ? next : initial;
    });
    auto clickColour = [&](int row, int col) {
        wxGridEvent e(CMetabolicCalculationsDialog::ID_CUSTOM_Y_1, wxEVT_GRID_CELL_LEFT_DCLICK,
                      dialog->m_custom_y_sheet[0], row, col);
        dialog->OnCustomYCellClicked(e);
    };
    wxCommandEvent plot2(wxEVT_BUTTON, CMetabolicCalculationsDialog::ID_PLOT_GRAPH_2);
    dialog->GetEventHandler()->ProcessEvent(plot2);
    EXPECT_EQ(dialog->m_current_graph, CMetabolicCalculationsDialog::GRAPH_CUSTOM_2);
    clickColour(2, 1);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialog->m_custom_y_colours[2], wxColour(12, 34, 56));
    EXPECT_EQ(dialog->m_custom_y_sheet[1]->GetCellBackgroundColour(2, 1), wxColour(12, 34, 56));
    EXPECT_EQ(dialog->m_custom_y_sheet[0]->GetCellBackgroundColour(2, 1), wxColour(0, 255, 255));
    EXPECT_TRUE(dialog->m_graph_update_requested);
    // Cancelled: the chooser gives back the row's colour.
    next = wxColour();
    clickColour(0, 1);
    EXPECT_EQ(dialog->m_custom_y_colours[0], wxColour(0, 0, 255));
    // Another column asks nothing.
    clickColour(1, 2);
    EXPECT_EQ(asked, 2);
}
} // namespace MetabolicCalculationsDialogTestFile

namespace MetabolicCalculationsDialogTestFile
{
// The AT cursor on the threshold graph sets the threshold to a thousandth of
// Rel.VO2; a move that keeps the thousandth changes nothing; on another graph the
// cursor does nothing.
TEST_F(MetabolicCalculationsDialogTest, AtCursorSetsTheThresholdToAThousandth)
{
    RecordTest();
    CMetabolicCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    Choose(dialog->m_channel_choices[3], "HR");
    Calculate(dialog);
    using D = CMetabolicCalculationsDialog;
    wxCommandEvent pick(wxEVT_MENU, D::ID_GRAPH_FIRST + int(D::GRAPH_VCO2_VO2));
    dialog->GetEventHandler()->ProcessEvent(pick);
    // The x axis spans 0 (the minima start at 0) to the largest Rel.VO2.
    ASSERT_EQ(dialog->m_x_min, 0.0);
    const double span = dialog->m_x_max;
    auto move = [&](float fraction) {
        dialog->m_xy_graph->SetCursorValues(1, {fraction}, 1, {wxS("AT")}, true, {0.1f}, *wxBLUE);
        wxCommandEvent e(wxEVT_CHART_CURSOR_MOVED, D::ID_XY_GRAPH);
        dialog->OnGraphCursorMoved(e);
    };
    move(0.5f);
    EXPECT_DOUBLE_EQ(dialog->m_at.at_x, std::trunc(span * 0.5f * 1000.0) / 1000.0);
    const double at = dialog->m_at.at_x;
    dialog->m_at.hr_at_at = 777;   // would be recomputed by a real change
    move(static_cast<float>((at + 0.0001) / span));
    EXPECT_EQ(dialog->m_at.at_x, at);
    EXPECT_EQ(dialog->m_at.hr_at_at, 777);
    move(0.25f);
    EXPECT_NE(dialog->m_at.hr_at_at, 777);
    // Relative VO2 here climbs with the row: the heart rate is that of the first row at
    // or beyond the new threshold.
    const double threshold = dialog->m_at.at_x;
    int first = -1;
    for (int r = 0; r < dialog->m_graph_row_limit && first < 0; ++r)
        if (dialog->m_results[static_cast<size_t>(r)][4] >= threshold)
            first = r;
    ASSERT_GE(first, 0);
    EXPECT_EQ(dialog->m_at.hr_at_at, static_cast<int>(dialog->m_results[static_cast<size_t>(first)][16]));

    wxCommandEvent other(wxEVT_MENU, D::ID_GRAPH_FIRST + int(D::GRAPH_TIME));
    dialog->GetEventHandler()->ProcessEvent(other);
    move(0.75f);
    EXPECT_EQ(dialog->m_at.at_x, threshold);
}
} // namespace MetabolicCalculationsDialogTestFile

namespace MetabolicCalculationsDialogTestFile
{
// The metabolic window stores its settings its own way; closing it with "&OK"
// or the close box used to leave it to come back over the main window after
// every recording (the frame shows its analysis windows again when one stops).
TEST_F(MetabolicCalculationsDialogTest, AWindowClosedStaysClosedAfterARecordingStops)
{
    RecordTest();
    for (const bool by_close_box : {false, true})
    {
        SCOPED_TRACE(by_close_box ? "close box" : "OK");
        CMetabolicCalculationsDialog* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->IsShown());
        const int average = by_close_box ? 41 : 37;
        dialog->m_average_spin->SetValue(average);
        if (by_close_box)
            dialog->Close();
        else
            ClickButton(dialog, wxID_OK);
        Idle();
        EXPECT_FALSE(dialog->IsShown());
        EXPECT_EQ(Module().GetOfflineCalcData(dialog->AnalysisType()).GetParameter(CMetabolicCalculationsDialog::P_AVERAGE), average);

        for (int stop = 0; stop < 2; ++stop)   // Ctrl+R, Ctrl+R, twice
        {
            m_frame->OnRecordingStopped(0);
            Idle();
            EXPECT_FALSE(dialog->IsShown()) << "after stop " << stop + 1;
        }
        EXPECT_EQ(Open(), dialog) << "the next command shows the same window";
        EXPECT_TRUE(dialog->IsShown());
        EXPECT_EQ(dialog->m_average_spin->GetValue(), average);
    }
}
} // namespace MetabolicCalculationsDialogTestFile
