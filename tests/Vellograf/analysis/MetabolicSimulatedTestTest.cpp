// A breath-by-breath metabolic test as a user runs it on the simulated
// QV-VeskPro (stepped clock, the protocol ten times faster): the gases in
// their unfiltered modes, a volume channel (the standard integral of the flow,
// zeroed over the first 5 s, in litres through the flow head's 0.5 L/s per
// cmH2O), 100 s recorded through the document, Advanced > Metabolic > Offline
// Calculations breath by breath, Calculate, Calculate AT, and the web report.
// The table's VO2, VCO2, RER and VE are checked against the exchange the
// simulated subject is stated to breathe, worked by hand
// (ExerciseTestPhysiology.h); the threshold against the two lines through it;
// the report's graphs against their pictures: each JPEG holds points or
// traces across its plotting area.
#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/image.h>
#include <wx/spinctrl.h>

#include <filesystem>
#include <iterator>
#include <set>

#include "../mainwin/FrameDocumentFixture.h"
#include "OneChannelRecording.h"
#include "analysis/CalculationsDialogBase.h"
#include "shared/ResultsSheet.h"
#include "analysis/metabolic/MetabolicCalculationsDialog.h"
#include "shared/DefaultApplication.h"
#include "analysis/CompChannelSettings.h"
#include "computed/ComputedChannelDefaults.h"
#include "platform/usb/SimulatedBreathing.h"
#include "platform/usb/SimulatedGasAnalyserRecorder.h"
#include "support/ExerciseTestPhysiology.h"
#include "charts/XYDataChart.h"

namespace MetabolicSimulatedTestTestFile
{
namespace
{
constexpr int METABOLIC_COMMAND = 11138;
constexpr double RATE = 100.0;
constexpr double SCALE = 10.0;
constexpr int SECONDS = 100;
constexpr int VOLUME = 128; // the first computed channel

class MetabolicSimulatedTestTest : public CFrameDocumentFixture
{
protected:
    void SetUp() override
    {
        CFrameDocumentFixture::SetUp();
        m_folder = std::filesystem::temp_directory_path() / ("metabolic_simulated_" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        m_usb = std::make_unique<CScopedSimulatedUsb>("ju566:serial=2026QVPRO0001,clock=manual,timescale=10");
        ASSERT_EQ(m_usb->Recorders().size(), 1u);
        wxArrayString lines;
        ASSERT_EQ(m_doc->FindHardware(lines, 1), 1);

        CAcquisitionSettings settings = m_doc->GetAcquisitionSettings();
        settings.SetSpeed(RATE);
        ASSERT_GE(settings.m_ain_settings.size(), 3u);
        // Breath by breath wants the gases unfiltered: "O2" and "CO2", not "... Filtered".
        for (size_t i : {size_t{1}, size_t{2}})
            settings.m_ain_settings[i].SetModeIndex(1);
        settings.m_ain_settings[0].SetModeIndex(0);
        CChannelUnitsSettings units;
        CCompChannelSettings integral =
            settings.MakeCompChannelSettings(CComputedChannelDefaults::GetCommandBase(2), 0, units);
        ASSERT_EQ(integral.m_functionType, 2);
        integral.SetParameter(3, 5.0);
        units.SetTitle(wxS("Volume"));
        units.SetSlope(CSimulatedGasAnalyserRecorder::HEAD_LITRES_PER_CMH2O);
        units.SetOffset(0.0);
        units.SetUnits(wxS("Liters"));
        settings.GetCompChannelSettings().push_back(integral);
        settings.GetComputedUnitsSettings().resize(settings.GetCompChannelSettings().size() - 1);
        settings.GetComputedUnitsSettings().push_back(units);
        settings.m_displayed.set(VOLUME);
        settings.UpdateChannelMasks(false);
        m_doc->SetAcquisitionSettings(settings, false, true);
        ASSERT_EQ(Module().OnAcquisitionSettingsChanged(false), 0);

        ASSERT_EQ(m_doc->Start(RECORD_TO_FILE, wxString()), 0);
        for (int s = 0; s < SECONDS; ++s)
        {
            m_usb->Recorders().front()->AdvanceClock(1000 * 1000);
            ASSERT_TRUE(Pump([&] { return Module().GetRecordedPointCount() >= (s + 1) * RATE; }));
        }
        ASSERT_EQ(m_doc->Stop(), 0);
        ASSERT_TRUE(Pump([&] { return !Module().IsAcquiring(); }));
        m_doc->SetDisplayStartTime(0.0);
        ASSERT_EQ(m_doc->SetDisplayTime(SECONDS), 0);
        Module().GetDisplaySettings().m_metabolic_analysis_type = 1;
        Module().SetWorkingFolder(wxString::FromUTF8(m_folder.string()));
        MakeFrame(wxSize(1200, 800));
    }
    void TearDown() override
    {
        default_application::SetWatchedStarter({});
        CMetabolicCalculationsDialog::SetMessageSink({});
        CCalculationsDialogBase::SetFileChooser({});
        CFrameDocumentFixture::TearDown();
        std::filesystem::remove_all(m_folder);
    }

    void Click(wxWindow* window, int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(window->FindWindow(id));
        window->GetEventHandler()->ProcessEvent(click);
        Pump([] { return false; }, 20);
    }

    // How many 20-pixel stretches across a graph's plotting area (right of
    // its value axis, above its time axis) hold a point or a trace: a pixel
    // that is dark or of a strong colour (the grid is light grey, the ground white).
    static int DataStretches(const std::filesystem::path& jpeg)
    {
        wxImage image;
        if (!image.LoadFile(wxString::FromUTF8(jpeg.string()), wxBITMAP_TYPE_JPEG))
            return 0;
        std::set<int> stretches;
        for (int x = 70; x < image.GetWidth() - 5; ++x)
            for (int y = 5; y < image.GetHeight() - 60; ++y)
            {
                const int r = image.GetRed(x, y), g = image.GetGreen(x, y), b = image.GetBlue(x, y);
                if (std::max({r, g, b}) < 110 || std::max({r, g, b}) - std::min({r, g, b}) > 120)
                {
                    stretches.insert(x / 20);
                    break;
                }
            }
        return static_cast<int>(stretches.size());
    }

    std::filesystem::path m_folder;
    std::vector<wxString> m_messages;
};
} // namespace

TEST_F(MetabolicSimulatedTestTest, BreathByBreathTestGivesTheBreathedExchangeAndAReportWithGraphs)
{
    // The volume channel holds litres: a resting breath of about half a litre.
    const COnlineBlock& block = Module().GetBlockList().back();
    const CDataChannel* volume = block.FindDataChannel(VOLUME);
    ASSERT_NE(volume, nullptr);
    ASSERT_GE(volume->GetSamples().size(), static_cast<size_t>(SECONDS * RATE) - 1);
    const auto& v = volume->GetSamples();
    const auto [lo, hi] = std::minmax_element(v.begin() + 1500, v.begin() + 3000);
    EXPECT_GT(*hi - *lo, 0.35f);
    EXPECT_LT(*hi - *lo, 0.9f);

    CMetabolicCalculationsDialog::SetMessageSink([this](const wxString& text) { m_messages.push_back(text); });
    Command(METABOLIC_COMMAND);
    Pump([] { return false; }, 20);
    auto* dialog = dynamic_cast<CMetabolicCalculationsDialog*>(m_frame->GetAnalysisDialog(4));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->BreathByBreath());
    // The channels come from their titles.
    EXPECT_EQ(dialog->m_channel_choices[0]->GetValue(), wxS("O2"));
    EXPECT_EQ(dialog->m_channel_choices[1]->GetValue(), wxS("CO2"));
    EXPECT_EQ(dialog->m_channel_choices[2]->GetValue(), wxS("Volume"));
    dialog->m_average_spin->SetValue(5);
    const double weight = dialog->m_weight_spin->GetValue();
    // The analyser's pump is what the window assumes.
    EXPECT_DOUBLE_EQ(dialog->m_analyzer_flow_spin->GetValue(), CSimulatedGasAnalyserRecorder::SAMPLE_FLOW_ML_PER_MIN);
    Click(dialog, CMetabolicCalculationsDialog::ID_CALCULATE);
    // 17 periods of 5 s from the CO2's first rise at 13.81 s to 98.81 s, each row
    // at the mean middle of its breaths: the times numpy gives for the breaths
    // between the CO2 peaks of the same recording, in the whole seconds the
    // table shows.
    const char* times[] = {"00:18", "00:22", "00:27", "00:32", "00:37", "00:41", "00:46", "00:50", "00:56",
                           "01:00", "01:05", "01:10", "01:15", "01:20", "01:26", "01:30", "01:35"};
    ASSERT_EQ(dialog->m_row_count, static_cast<int>(std::size(times)));

    CResultsSheet& sheet = *dialog->m_results_sheet;
    // The headers as the sheet shows them, padded.
    const int timeColumn = SheetColumn(sheet, wxS(" Time "));
    ASSERT_GE(timeColumn, 0);
    for (int row = 1; row <= dialog->m_row_count; ++row)
        EXPECT_EQ(sheet.GetCellValue(row, timeColumn), times[row - 1]) << row;
    const int vo2Column = SheetColumn(sheet, wxS("Abs.VO2"));
    const int vco2Column = SheetColumn(sheet, wxS("Abs.VCO2"));
    const int rerColumn = SheetColumn(sheet, wxS("  RER  "));
    const int veColumn = SheetColumn(sheet, wxS("VE"));
    ASSERT_TRUE(timeColumn >= 0 && vo2Column >= 0 && vco2Column >= 0 && rerColumn >= 0 && veColumn >= 0);
    double peakVo2 = 0.0, peakRer = 0.0;
    int checked = 0;
    // Row 0 holds the units; the first period is checked as the others.
    for (int row = 1; row <= dialog->m_row_count; ++row)
    {
        int minutes = 0, seconds = 0;
        ASSERT_EQ(std::sscanf(sheet.GetCellValue(row, timeColumn).utf8_str(), "%d:%d", &minutes, &seconds), 2)
            << sheet.GetCellValue(row, timeColumn);
        const double t = 60.0 * minutes + seconds - CSimulatedBreathing::TRANSPORT_DELAY;
        const double protocol = (t - CSimulatedBreathing::QUIET_SECONDS) * SCALE;
        if (protocol > 880.0)
            continue; // the last periods reach the end of the ramp
        SCOPED_TRACE(protocol);
        const double vo2 = exercise_test::Vo2(protocol);
        const double vco2 = exercise_test::Vco2(protocol);
        double value = 0.0;
        ASSERT_TRUE(sheet.GetCellValue(row, vo2Column).ToCDouble(&value));
        // The table shows whole seconds: half a second is 5 s of protocol.
        EXPECT_NEAR(value, vo2, std::max(0.08, 0.1 * vo2));
        peakVo2 = std::max(peakVo2, value);
        ASSERT_TRUE(sheet.GetCellValue(row, vco2Column).ToCDouble(&value));
        EXPECT_NEAR(value, vco2, std::max(0.08, 0.1 * vco2));
        ASSERT_TRUE(sheet.GetCellValue(row, rerColumn).ToCDouble(&value));
        EXPECT_NEAR(value, vco2 / vo2, 0.06);
        peakRer = std::max(peakRer, value);
        ASSERT_TRUE(sheet.GetCellValue(row, veColumn).ToCDouble(&value));
        const double ve = CSimulatedBreathing::StateAt(protocol).ve;
        // VE in BTPS: the window corrects the measured litres by 1.2104 without a barometer.
        EXPECT_NEAR(value, 1.2104 * ve, 0.12 * 1.2104 * ve);
        ++checked;
    }
    EXPECT_GE(checked, 10);
    EXPECT_GT(peakVo2, 2.8);
    EXPECT_GT(peakRer, 1.05);

    Click(dialog, CMetabolicCalculationsDialog::ID_CALCULATE_AT);
    // Rel.VO2 at the threshold, in L/min: the two lines through the stated
    // exchange over the fifths of the range cross near 2.1 L/min.
    EXPECT_NEAR(dialog->m_at.at_x * weight / 1000.0, 2.11, 0.3);

    const std::filesystem::path html = m_folder / "out" / "ramp.html";
    std::filesystem::create_directories(html.parent_path());
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest&) {
        return CCalculationsDialogBase::SFileChoice{true, wxString::FromUTF8(html.string()), 0};
    });
    std::vector<wxString> urls;
    default_application::SetWatchedStarter(
        [&](const std::vector<wxString>& arguments, default_application::Ended ended) {
            urls.push_back(arguments.back());
            ended(0);
        });
    Click(dialog, CMetabolicCalculationsDialog::ID_CREATE_AND_SAVE_REPORT);
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    for (const char* picture : {"metabolic.jpg", "vco2_vo2.jpg", "ve_vo2.jpg", "ve_vco2.jpg", "tv_ve.jpg"})
    {
        SCOPED_TRACE(picture);
        const std::filesystem::path jpeg = m_folder / "out" / "ramp_files" / picture;
        ASSERT_TRUE(std::filesystem::exists(jpeg));
        // Points or traces across the graph, not a lone point or none.
        EXPECT_GE(DataStretches(jpeg), 8);
    }
}
// The window closed with OK and opened again: its settings as they were, and
// no part of the last run shown (no rows, no threshold row, no points on the
// graph) until Calculate, which then lists the same periods again.
TEST_F(MetabolicSimulatedTestTest, OpenedAgainAfterOkTheWindowShowsNothingOfTheLastRunUntilCalculate)
{
    CMetabolicCalculationsDialog::SetMessageSink([this](const wxString& text) { m_messages.push_back(text); });
    Command(METABOLIC_COMMAND);
    Pump([] { return false; }, 20);
    auto* dialog = dynamic_cast<CMetabolicCalculationsDialog*>(m_frame->GetAnalysisDialog(4));
    ASSERT_NE(dialog, nullptr);
    dialog->m_average_spin->SetValue(5);
    Click(dialog, CMetabolicCalculationsDialog::ID_CALCULATE);
    const int rows = dialog->m_row_count;
    ASSERT_GE(rows, 12);
    Click(dialog, CMetabolicCalculationsDialog::ID_CALCULATE_AT);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    const int timeColumn = SheetColumn(sheet, wxS(" Time "));
    ASSERT_GE(timeColumn, 0);
    const wxString firstTime = sheet.GetCellValue(1, timeColumn);
    // What the graph draws: points in some series.
    auto points = [&] {
        size_t n = 0;
        for (const ChartPointList* series : dialog->m_xy_graph->m_xy_series)
            n += series ? series->size() : 0;
        return n;
    };
    ASSERT_GT(points(), 0u);

    for (int visit = 0; visit < 2; ++visit)
    {
        SCOPED_TRACE(visit);
        Click(dialog, wxID_OK);
        Pump([&] { return !dialog->IsShown(); });
        ASSERT_FALSE(dialog->IsShown());
        Command(METABOLIC_COMMAND);
        Pump([] { return false; }, 20);
        ASSERT_EQ(m_frame->GetAnalysisDialog(4), dialog);
        ASSERT_TRUE(dialog->IsShown());
        EXPECT_EQ(dialog->m_average_spin->GetValue(), 5);
        EXPECT_EQ(dialog->m_row_count, 0);
        EXPECT_EQ(dialog->m_row_list->GetCount(), 0u);
        // No row with a period's time.
        for (int row = 1; row < sheet.GetNumberRows(); ++row)
        {
            int minutes = 0, seconds = 0;
            EXPECT_NE(std::sscanf(sheet.GetCellValue(row, timeColumn).utf8_str(), "%d:%d", &minutes, &seconds), 2)
                << row << ": " << sheet.GetCellValue(row, timeColumn);
        }
        EXPECT_FALSE(dialog->m_calculate_at_button->IsShown());
        EXPECT_EQ(points(), 0u);

        Click(dialog, CMetabolicCalculationsDialog::ID_CALCULATE);
        ASSERT_EQ(dialog->m_row_count, rows);
        ASSERT_GT(sheet.GetNumberRows(), 1);
        EXPECT_EQ(sheet.GetCellValue(1, timeColumn), firstTime);
        EXPECT_TRUE(dialog->m_calculate_at_button->IsShown());
        EXPECT_GT(points(), 0u);
    }
}
} // namespace MetabolicSimulatedTestTestFile
