// The pressure-volume loop window as the user reaches it: opened from the frame's
// "PVLoop Calculations Dialog" command on a recording of a synthetic loop (1 kHz, a
// beat every 200 samples: isovolumic contraction at EDV, ejection over a hump to
// 110 mmHg, isovolumic relaxation at ESV, filling; beat j shrunk as in an
// occlusion), the beats, the cells, the fits' text, the units, the graphs and the
// record stored on close read back.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <wx/filename.h>
#include <wx/ffile.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "OneChannelRecording.h"
#include "shared/ResultsSheet.h"
#include "analysis/pvloop/PVLoopCalcDialog.h"
#include "channels/DisplayState.h"
#include "charts/AxisPanel.h"
#include "charts/XYDataChart.h"
#include "computed/ExprParser.h"
#include "datamodule/DataModule.h"
#include "document/VgfDocument.h"
#include "frame/MainFrame.h"

namespace PVLoopCalcDialogTestFile
{
namespace
{
constexpr int RATE = 1000;
constexpr int PERIOD = 200;
constexpr int BEATS = 6;
constexpr int LEAD = 160; // the block starts in the filling phase
constexpr int SAMPLES = BEATS * PERIOD + LEAD;
constexpr int PV_COMMAND = 11135;

// Beat sample k of 200 and the beat's shrink factor (1 at the first beat).
void Loop(int k, double f, double& p, double& v)
{
    const double edv = 150.0 * f, esv = 100.0 * f;
    if (k < 20)
    {
        v = edv;
        p = 10.0 + 70.0 * f * k / 20.0;
    }
    else if (k < 80)
    {
        v = edv - (edv - esv) * (k - 20) / 59.0;
        p = f * (k <= 50 ? 80.0 + 30.0 * (k - 20) / 30.0 : 110.0 - 20.0 * (k - 50) / 29.0);
    }
    else if (k < 110)
    {
        v = esv;
        p = 5.0 + 85.0 * f * std::exp(-(k - 80) / 6.0);
    }
    else
    {
        v = esv + (edv - esv) * (k - 110) / 90.0;
        p = 5.0 + 5.0 * (k - 110) / 90.0;
    }
}

float Wave(int i, bool pressure)
{
    const int t = i + PERIOD - LEAD + 110;
    const double f = 1.0 - 0.04 * (t / PERIOD);
    double p = 0.0, v = 0.0;
    Loop(t % PERIOD, f, p, v);
    return static_cast<float>(pressure ? p : v);
}

class PVLoopCalcDialogTest : public COneChannelRecordingFixture
{
protected:
    void RecordLoops()
    {
        Record({{"Pressure", 120.0, 0.0, true, [](int i) { return Wave(i, true); }},
                {"Volume", 160.0, 60.0, true, [](int i) { return Wave(i, false); }}},
               RATE, SAMPLES);
    }

    CPVLoopCalculationsDialog* Open()
    {
        Command(PV_COMMAND);
        auto* dialog = dynamic_cast<CPVLoopCalculationsDialog*>(m_frame->GetAnalysisDialog(0));
        if (!dialog)
            return nullptr;
        Idle();
        // Where the window proposed another volume, the user picks this one.
        if (dialog->m_volume_ch_combo->GetValue() != "Volume")
        {
            dialog->m_volume_ch_combo->SetSelection(1);
            wxCommandEvent chosen(wxEVT_COMBOBOX, CPVLoopCalculationsDialog::ID_VOLUME_CHANNEL);
            dialog->OnChChanged(chosen);
        }
        dialog->m_data_chart->SetCursorPositions(0.0f, static_cast<float>(SAMPLES - 1));
        dialog->m_recalc_requested = true;
        Idle();
        return dialog;
    }
};
} // namespace

TEST_F(PVLoopCalcDialogTest, OpenedFromTheMenuShowsTheBeatsAndTheFits)
{
    RecordLoops();
    CPVLoopCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetId(), 11028);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->m_pressure_ch_combo->GetValue(), "Pressure");
    EXPECT_EQ(dialog->m_volume_ch_combo->GetValue(), "Volume");
    // The settings page shows its labels as written (an "&" is no mnemonic).
    wxWindow* settings = dialog->FindWindow(CPVLoopCalculationsDialog::ID_SETTINGS_PAGE);
    ASSERT_NE(settings, nullptr);
    bool p0v0 = false;
    for (wxWindow* child : settings->GetChildren())
        if (auto* label = dynamic_cast<wxControl*>(child))
            p0v0 = p0v0 || label->GetLabelText() == "Get P0 & V0 from:";
    EXPECT_TRUE(p0v0);
    // An empty record proposes no ECG where no channel is titled as one (not the
    // pressure again).
    EXPECT_EQ(dialog->m_ecg_ch_combo->GetValue(), "None");

    // Troughs at 160, 360, .. 1160: five beats strictly inside 0 .. 1359.
    ASSERT_EQ(dialog->m_row_count, 5);
    EXPECT_EQ(dialog->m_row_list->GetCount(), 5u);
    for (unsigned j = 0; j < 5; ++j)
        EXPECT_TRUE(dialog->m_row_list->IsChecked(j));
    CResultsSheet& sheet = *dialog->m_results_sheet;
    const int hr = SheetColumn(sheet, " HR "), edv = SheetColumn(sheet, " EDV "), esp = SheetColumn(sheet, " ESP ");
    const int pmax = SheetColumn(sheet, "Pmax");
    ASSERT_GE(hr, 0);
    ASSERT_GE(edv, 0);
    ASSERT_GE(esp, 0);
    ASSERT_GE(pmax, 0);
    EXPECT_EQ(sheet.GetCellText(0, hr), "bpm");
    EXPECT_EQ(sheet.GetCellText(0, edv), "uL");
    for (int j = 0; j < 5; ++j)
    {
        // A row runs from a trough (in the filling of recording beat j + 1) through
        // the contraction and ejection of beat j + 2, which set Pmax and EDV.
        const double f = 1.0 - 0.04 * (j + 2);
        EXPECT_EQ(sheet.GetCellText(1 + j, hr), "300") << j;
        EXPECT_EQ(sheet.GetCellText(1 + j, pmax), wxString::Format("%.3f", 110.0 * f)) << j;
        EXPECT_NEAR(std::stod(sheet.GetCellText(1 + j, edv).ToStdString()), 150.0 * f, 1.5) << j;
    }

    // The fits' text: the ESPVR through the shrinking beats, the EDPVR, Emax.
    const wxString text = dialog->m_results_text->GetValue();
    EXPECT_NE(text.Find("ESPVR:\n  Equation: \tP = "), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("EDPVR"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("PRSW (mmHg):"), wxNOT_FOUND) << text;
    EXPECT_TRUE(text.EndsWith(" msec after ED\n")) << text;
    // The relation's compiled text is what the energetics evaluated: PVA is filled.
    const int pva = SheetColumn(sheet, "  PVA  ");
    ASSERT_GE(pva, 0);
    EXPECT_FALSE(sheet.GetCellText(1, pva).empty());

    // Every graph draws from the same update.
    for (int g = 0; g < CPVLoopCalculationsDialog::GRAPH_COUNT; ++g)
    {
        wxCommandEvent show(wxEVT_MENU, CPVLoopCalculationsDialog::ID_SHOW_GRAPH_FIRST + g);
        dialog->OnShowGraph(show);
        EXPECT_EQ(dialog->m_current_graph, g);
    }
    EXPECT_FALSE(dialog->m_loop_points.empty());
    EXPECT_EQ(dialog->m_selected_loop_points.size(), static_cast<size_t>(PERIOD));

    // Cursors around one beat (troughs 160 and 360): its row alone, under the units
    // row and above the six statistics rows.
    dialog->m_data_chart->SetCursorPositions(100.0f, 500.0f);
    dialog->m_recalc_requested = true;
    Idle();
    EXPECT_EQ(dialog->m_row_count, 1);
    EXPECT_EQ(sheet.GetNumberRows(), 1 + 1 + 6);
    EXPECT_EQ(sheet.GetCellText(1, hr), "300");
}

// 400 s at 1 kHz, more than the display's 300 000 points hold: shown from 50 s for
// 300 s. The loops above stretched to beats of 180 to 260 ms (a seeded generator), each
// shrunk by a factor between 0.85 and 1 that wanders by up to 0.005 from beat to beat,
// under noise of SD 0.1 on pressure and volume; no trough (the start of filling, 110/200 into a beat) lies within 150 ms, and no beat
// starts within 50 ms, of the selection's ends (100 s and 300 s). A 2 ms artifact of
// 2000 mmHg at 60 s lies on the chart but outside the selection: its slope, were the
// thresholds taken from all that is shown, would hide every beat. Expected: a row for
// every beat that contracts in the selection, its Pmax and EDV the beat's, its rate
// from the troughs put in.
TEST_F(PVLoopCalcDialogTest, SelectionOfALongRecordingFromTheBlocksSamples)
{
    constexpr int LONG_SAMPLES = 400 * RATE;
    std::mt19937 random(4242);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<float> noise(0.0f, 0.1f);
    std::vector<int> starts, lengths;
    std::vector<double> shrink;
    for (int t = 0; t < LONG_SAMPLES - 300;)
    {
        const int length = 180 + static_cast<int>(80 * unit(random));
        const int trough = t + length * 110 / 200;
        const bool near = std::abs(trough - 100 * RATE) < 150 || std::abs(trough - 300 * RATE) < 150 ||
                          std::abs(t - 100 * RATE) < 50 || std::abs(t - 300 * RATE) < 50 ||
                          std::abs(trough - 60 * RATE) < 150;
        if (near)
        {
            t += 100;
            continue;
        }
        starts.push_back(t);
        lengths.push_back(length);
        // The heart shrinks and recovers slowly, beat to beat.
        const double last = shrink.empty() ? 0.95 : shrink.back();
        shrink.push_back(std::clamp(last + 0.01 * (unit(random) - 0.5), 0.85, 1.0));
        t += length;
    }
    std::vector<float> pressure(LONG_SAMPLES, 5.0f), volume(LONG_SAMPLES, 100.0f);
    for (size_t b = 0; b < starts.size(); ++b)
        for (int q = 0; q < lengths[b] && starts[b] + q < LONG_SAMPLES; ++q)
        {
            double p = 0.0, v = 0.0;
            Loop(q * PERIOD / lengths[b], shrink[b], p, v);
            pressure[static_cast<size_t>(starts[b] + q)] = static_cast<float>(p);
            volume[static_cast<size_t>(starts[b] + q)] = static_cast<float>(v);
        }
    for (size_t i = 0; i < pressure.size(); ++i)
    {
        pressure[i] += noise(random);
        volume[i] += noise(random);
    }
    pressure[60 * RATE] = pressure[60 * RATE + 1] = 2000.0f;
    Record({{"Pressure", 120.0, 0.0, true, [&](int i) { return pressure[static_cast<size_t>(i)]; }},
            {"Volume", 160.0, 60.0, true, [&](int i) { return volume[static_cast<size_t>(i)]; }}},
           RATE, LONG_SAMPLES);
    m_doc->SetDisplayStartTime(50.0);
    m_doc->SetDisplayTime(300.0);
    ASSERT_EQ(DisplayState().m_num_data_points, 300000);
    ASSERT_NEAR(m_doc->GetDisplayStartTime(), 50.0, 1e-9);
    CPVLoopCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->m_data_chart->SetCursorPositions(50.0f * RATE, 250.0f * RATE);
    dialog->m_recalc_requested = true;
    Idle();

    // A row runs from the lowest pressure before a contraction to the lowest after it:
    // one row for each beat that contracts in the selection, the first starting where
    // the selection does. Row k > 1 runs from the trough of beat k - 1 to that of beat k.
    std::vector<size_t> contracting;
    for (size_t b = 0; b < starts.size(); ++b)
        if (starts[b] > 100 * RATE && starts[b] < 300 * RATE)
            contracting.push_back(b);
    ASSERT_GT(contracting.size(), 700u);
    ASSERT_EQ(dialog->m_row_count, static_cast<int>(contracting.size()));
    CResultsSheet& sheet = *dialog->m_results_sheet;
    const int hr = SheetColumn(sheet, " HR "), edv = SheetColumn(sheet, " EDV "), pmax = SheetColumn(sheet, "Pmax");
    ASSERT_GE(hr, 0);
    ASSERT_GE(edv, 0);
    ASSERT_GE(pmax, 0);
    auto trough = [&](size_t b) { return starts[b] + lengths[b] * 110 / 200; };
    double rates = 0.0, expectedRates = 0.0;
    int counted = 0;
    for (size_t j = 0; j < contracting.size(); ++j)
    {
        SCOPED_TRACE(j);
        const size_t b = contracting[j];
        const int row = static_cast<int>(j) + 1;
        double value = 0.0;
        ASSERT_TRUE(sheet.GetCellText(row, pmax).ToCDouble(&value));
        EXPECT_NEAR(value, 110.0 * shrink[b], 0.5);
        ASSERT_TRUE(sheet.GetCellText(row, edv).ToCDouble(&value));
        EXPECT_NEAR(value, 150.0 * shrink[b], 2.0);
        if (j == 0 || trough(b) > 300 * RATE)
            continue;
        ASSERT_TRUE(sheet.GetCellText(row, hr).ToCDouble(&value));
        rates += value;
        expectedRates += 60000.0 / (trough(b) - trough(b - 1));
        ++counted;
    }
    // A trough lies in the noise of a slow filling, up to ten samples either way: each
    // rate moves by a few per cent, their mean hardly.
    ASSERT_GT(counted, 0);
    EXPECT_NEAR(rates / counted, expectedRates / counted, 1.0);
}

TEST_F(PVLoopCalcDialogTest, VolumeUnitChangesOnlyTheTexts)
{
    RecordLoops();
    CPVLoopCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    CResultsSheet& sheet = *dialog->m_results_sheet;
    const int co = SheetColumn(sheet, " CO  "), sw = SheetColumn(sheet, " SW  "), edv = SheetColumn(sheet, " EDV ");
    ASSERT_GE(co, 0);
    ASSERT_GE(sw, 0);
    const wxString before = sheet.GetCellText(1, edv);
    struct Row
    {
        int item;
        const char* co;
        const char* sw;
        const char* edv;
    };
    for (const Row& r : {Row{1, "mL/min", "Joule", "mL"}, Row{0, "ul/min", "mJoules", "uL"}})
    {
        dialog->m_volume_units_combo->SetSelection(r.item);
        wxCommandEvent changed(wxEVT_COMBOBOX, CPVLoopCalculationsDialog::ID_VOLUME_UNITS);
        dialog->OnUnitsChanged(changed);
        Idle();
        EXPECT_EQ(sheet.GetCellText(0, co), r.co);
        EXPECT_EQ(sheet.GetCellText(0, sw), r.sw);
        EXPECT_EQ(sheet.GetCellText(0, edv), r.edv);
        EXPECT_EQ(sheet.GetCellText(1, edv), before);
        EXPECT_EQ(dialog->m_calc_data.GetParameter(7), r.item);
    }
}

// A new record proposes a channel of each kind asked for, whatever their order: the
// pressure in mmHg (or titled as a pressure, where none is in mmHg), not the ECG
// recorded first; a volume; the ECG by its title. A volume channel that names its
// unit is read in it, and the units row says so (every value is in the channel's own
// unit and 0.000133 turns mmHg x L into kJ); one in Volt keeps the choice of units.
TEST_F(PVLoopCalcDialogTest, ANewRecordProposesAChannelOfEachKindInItsOwnUnit)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> titles, units; // ECG first, then the two others
        const char *pressure, *volume, *ecg, *unit, *edv, *co, *sw;
        bool choosable; // the volume's unit is the user's to choose
    };
    const Case cases[] = {
        {"the demonstration's channels", {"ECG", "Blood Pressure", "Respiration"}, {"mV", "mmHg", "L"},
         "Blood Pressure", "Respiration", "ECG", "L", "L", "L/min", "kJoule", false},
        {"a catheter in mL", {"ECG", "LVV", "LVP"}, {"mV", "mL", "mmHg"}, "LVP", "LVV", "ECG", "mL", "mL", "mL/min",
         "Joule", false},
        {"a pressure titled as one", {"Lead II", "Ventricular Pressure", "Volume"}, {"mV", "V", "V"},
         "Ventricular Pressure", "Volume", "None", "uL", "uL", "ul/min", "mJoules", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Module().GetBlockList().clear();
        COfflineCalcData none;
        none.m_analysis_type = 0;
        Module().SetOfflineCalcData(none);
        const bool pressureSecond = std::string(c.pressure) == c.titles[1];
        std::vector<Channel> channels = {
            {c.titles[0], 0.0, 0.0, true, [](int i) { return static_cast<float>(std::sin(i * 0.03)); }, c.units[0]}};
        for (int k = 1; k <= 2; ++k)
        {
            const bool isPressure = (k == 1) == pressureSecond;
            channels.push_back({c.titles[static_cast<size_t>(k)], isPressure ? 120.0 : 160.0, isPressure ? 0.0 : 60.0,
                                true, [isPressure](int i) { return Wave(i, isPressure); }, c.units[static_cast<size_t>(k)]});
        }
        Record(channels, RATE, SAMPLES);
        Command(PV_COMMAND);
        auto* dialog = dynamic_cast<CPVLoopCalculationsDialog*>(m_frame->GetAnalysisDialog(0));
        ASSERT_NE(dialog, nullptr);
        dialog->m_data_chart->SetCursorPositions(0.0f, static_cast<float>(SAMPLES - 1));
        dialog->m_recalc_requested = true;
        Idle();
        EXPECT_EQ(dialog->m_pressure_ch_combo->GetValue(), c.pressure);
        EXPECT_EQ(dialog->m_volume_ch_combo->GetValue(), c.volume);
        EXPECT_EQ(dialog->m_ecg_ch_combo->GetValue(), c.ecg);
        EXPECT_EQ(dialog->m_volume_units_combo->GetValue(), c.unit);
        EXPECT_EQ(dialog->m_volume_units_combo->IsEnabled(), c.choosable);
        ASSERT_EQ(dialog->m_row_count, 5);
        CResultsSheet& sheet = *dialog->m_results_sheet;
        EXPECT_EQ(sheet.GetCellText(0, SheetColumn(sheet, " EDV ")), c.edv);
        EXPECT_EQ(sheet.GetCellText(0, SheetColumn(sheet, " CO  ")), c.co);
        EXPECT_EQ(sheet.GetCellText(0, SheetColumn(sheet, " SW  ")), c.sw);
        EXPECT_EQ(sheet.GetCellText(0, SheetColumn(sheet, " ESP ")), "mmHg");
        // The volumes as recorded: the first row's EDV is the recording's, 150 x 0.92.
        EXPECT_NEAR(std::stod(sheet.GetCellText(1, SheetColumn(sheet, " EDV ")).ToStdString()), 138.0, 1.5);
        dialog->Close(true);
        Idle();
    }
}

// The display preferences ask for 3 minor intervals per label step: the loop
// graph's axes keep 3 through the window's own axis settings (which pass 5) and
// through the user's zooms, each of which the graph redraws.
TEST_F(PVLoopCalcDialogTest, TheAxesKeepThePreferredTickSubdivisionWhenZooming)
{
    RecordLoops();
    Module().GetDisplaySettings().m_minor_divisions = 3;
    CPVLoopCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    CAxisPanel* x = dialog->m_x_axis_panel;
    CAxisPanel* y = dialog->m_y_axis_panel;
    for (CAxisPanel* axis : {x, y})
    {
        EXPECT_TRUE(axis->AreMinorDivisionsLocked());
        EXPECT_EQ(axis->GetMinorDivisions(), 3);
    }
    const struct
    {
        const char* what;
        CAxisPanel* axis;
        void (CAxisPanel::*action)();
        double spanFactor;   // of the axis's span before
    } zooms[] = {
        {"zoom into the pressure axis", y, &CAxisPanel::ZoomIn, 0.5},
        {"zoom out of the volume axis", x, &CAxisPanel::ZoomOut, 1.5},
        {"zoom into the volume axis", x, &CAxisPanel::ZoomIn, 0.5},
    };
    for (const auto& z : zooms)
    {
        SCOPED_TRACE(z.what);
        const double span = z.axis->GetMaximum() - z.axis->GetMinimum();
        ASSERT_GT(span, 0.0);
        (z.axis->*z.action)();
        Idle();
        EXPECT_NEAR(z.axis->GetMaximum() - z.axis->GetMinimum(), span * z.spanFactor, 1e-9 * span);
        for (CAxisPanel* axis : {x, y})
        {
            EXPECT_EQ(axis->GetMinorDivisions(), 3);
            const std::vector<double>& labels = axis->GetLabelPositions();
            const std::vector<double>& minor = axis->GetMinorTicks();
            // Three minor intervals between two labels.
            if (labels.size() >= 2 && minor.size() >= 2)
                EXPECT_NEAR((labels[1] - labels[0]) / (minor[1] - minor[0]), 3.0, 1e-6);
        }
    }
}

// A selection of one beat, as the window opens on a main window showing one cycle:
// its row and its loop on the graph, also after the graph menu's "View PVLoops".
// Troughs at 160 and 360: the beat's contraction and ejection are those of recording
// beat 2 (f 0.92): isovolumic contraction at its EDV 138 from 10 to
// 10 + 70 x 0.92 x 19 / 20 = 71.18 mmHg, relaxation at its ESV 92 from
// 5 + 85 x 0.92 = 83.2 down to 5 + 78.2 exp(-29 / 6) = 5.62 mmHg: two upright
// red lines (the selected loop's colour) in the picture at those volumes.
TEST_F(PVLoopCalcDialogTest, OneBeatIsDrawnAsItsLoop)
{
    RecordLoops();
    CPVLoopCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    dialog->m_data_chart->SetCursorPositions(100.0f, 500.0f);
    dialog->m_recalc_requested = true;
    Idle();
    ASSERT_EQ(dialog->m_row_count, 1);
    ASSERT_EQ(dialog->m_colour_sheet_colours[CPVLoopCalculationsDialog::COLOUR_SELECTED_LOOP], *wxRED);
    for (int pass = 0; pass < 2; ++pass)
    {
        SCOPED_TRACE(pass == 0 ? "as calculated" : "View PVLoops");
        if (pass == 1)
        {
            wxCommandEvent show(wxEVT_MENU, CPVLoopCalculationsDialog::ID_SHOW_GRAPH_FIRST);
            dialog->OnShowGraph(show);
        }
        EXPECT_EQ(dialog->m_loop_points.size(), static_cast<size_t>(PERIOD));
        EXPECT_EQ(dialog->m_selected_loop_points.size(), static_cast<size_t>(PERIOD));
        constexpr int W = 400, H = 300;
        const wxImage image = dialog->m_xy_graph->RenderBitmap(W, H).ConvertToImage();
        ASSERT_TRUE(image.IsOk());
        // The red pixels (a thin line's edges come out pink) near a volume's column.
        auto redNear = [&](double volume) {
            const int at = static_cast<int>(std::lround((volume - dialog->m_x_min) / (dialog->m_x_max - dialog->m_x_min) * W));
            int most = 0;
            for (int x = std::max(at - 2, 0); x <= std::min(at + 2, W - 1); ++x)
            {
                int count = 0;
                for (int y = 0; y < H; ++y)
                    if (image.GetRed(x, y) > 200 && image.GetRed(x, y) - image.GetGreen(x, y) > 60 &&
                        image.GetRed(x, y) - image.GetBlue(x, y) > 60)
                        ++count;
                most = std::max(most, count);
            }
            return most;
        };
        const double pixelsPerMmHg = H / (dialog->m_y_max - dialog->m_y_min);
        EXPECT_GE(redNear(138.0), 0.8 * (71.18 - 10.0) * pixelsPerMmHg);
        EXPECT_GE(redNear(92.0), 0.8 * (83.2 - 5.62) * pixelsPerMmHg);
        // Between them only the ejection and filling cross a column.
        EXPECT_LT(redNear(115.0), 10);
    }
}

TEST_F(PVLoopCalcDialogTest, NoCheckedBeatAndClosingStoreTheRecord)
{
    RecordLoops();
    CPVLoopCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // Unchecking every beat: the fits have no points; nothing divides by zero and
    // the rows stay.
    for (unsigned j = 0; j < dialog->m_row_list->GetCount(); ++j)
        dialog->m_row_list->Check(j, false);
    dialog->m_graph_update_requested = true;
    Idle();
    EXPECT_EQ(dialog->m_row_count, 5);
    for (const ChartPoint& p : dialog->m_loop_points)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));

    // "None" as ECG: stored as -1, no ECG samples.
    dialog->m_ecg_ch_combo->SetSelection(0);
    wxCommandEvent none(wxEVT_COMBOBOX, CPVLoopCalculationsDialog::ID_ECG_CHANNEL);
    dialog->OnChChanged(none);
    EXPECT_TRUE(dialog->m_ecg_samples.empty());
    EXPECT_EQ(dialog->m_ecg_max, 0.0);
    dialog->m_cycle_sensitivity_spin->SetValue(7);
    dialog->m_recalc_requested = true;
    Idle();
    dialog->Close();
    EXPECT_FALSE(dialog->IsShown());
    const COfflineCalcData stored = m_doc->GetDataModule().GetOfflineCalcData(0);
    ASSERT_EQ(stored.m_parameters.size(), 9u);
    EXPECT_EQ(stored.m_parameters[0], 5.0); // Tau fit limit
    EXPECT_EQ(stored.m_parameters[4], 7.0); // sensitivity
    ASSERT_GE(stored.m_channels.size(), 5u);
    EXPECT_EQ(stored.m_channels[1], 1);  // the volume chosen
    EXPECT_EQ(stored.m_channels[3], -1); // ECG "None"
    ASSERT_EQ(stored.m_text_parameters.size(), 6u);
    EXPECT_EQ(stored.m_text_parameters[0], "#FF0000");

    // Opened again, the same window shows the stored settings.
    Command(PV_COMMAND);
    Idle();
    EXPECT_EQ(m_frame->GetAnalysisDialog(0), dialog);
    EXPECT_EQ(dialog->m_cycle_sensitivity_spin->GetValue(), 7);
}
TEST_F(PVLoopCalcDialogTest, ExportsAndTheReportHeader)
{
    RecordLoops();
    CPVLoopCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const wxString path = wxFileName::CreateTempFileName(wxS("pvexport")) + ".csv";
    CCalculationsDialogBase::SFileRequest asked;
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest& r) {
        asked = r;
        return CCalculationsDialogBase::SFileChoice{true, path, 1};
    });
    auto read = [&path] {
        wxFFile f(path, "rb");
        wxString text;
        f.ReadAll(&text, wxConvUTF8);
        return text;
    };
    // The average loop, comma separated: three header lines, 1001 points, the
    // last equal to the first, an empty line; CR LF throughout.
    wxCommandEvent average(wxEVT_MENU, CPVLoopCalculationsDialog::ID_EXPORT_AVERAGE_LOOP);
    dialog->OnExportAverageLoop(average);
    EXPECT_EQ(asked.default_name, "Avg_PVLOOP_Data");
    wxString text = read();
    EXPECT_TRUE(text.StartsWith("Average PV Loop Export \r\nSampling Speed: 1000\r\nPressure , Volume\r\n")) << text.Left(80);
    EXPECT_TRUE(text.EndsWith("\r\n\r\n"));
    wxArrayString lines = wxSplit(text, '\n');
    ASSERT_EQ(lines.size(), 3u + 1001u + 2u);
    EXPECT_EQ(lines[3], lines[3 + 1000]);
    EXPECT_EQ(text.Find('\t'), wxNOT_FOUND);
    // The loops of the checked beats: one line per sample of the five beats.
    wxCommandEvent loops(wxEVT_MENU, CPVLoopCalculationsDialog::ID_EXPORT_SELECTED_LOOPS);
    dialog->OnExportSelectedLoops(loops);
    EXPECT_EQ(wxSplit(read(), '\n').size(), 3u + 5u * PERIOD + 2u);
    CCalculationsDialogBase::SetFileChooser(nullptr);
    wxRemoveFile(path);

    // "Copy" puts the report header between the title and the table.
    wxString copied;
    CCalculationsDialogBase::SetClipboardSink([&copied](const wxString* t, const wxBitmap*) {
        if (t)
            copied = *t;
        return true;
    });
    wxCommandEvent copy(wxEVT_BUTTON, CCalculationsDialogBase::ID_COPY);
    dialog->OnCopyTable(copy);
    CCalculationsDialogBase::SetClipboardSink(nullptr);
    EXPECT_NE(copied.Find("\t\t***\t Pressure Volume Analysis Report\t***\n"), wxNOT_FOUND) << copied.Left(200);
    EXPECT_NE(copied.Find("Pressure Channel: \tPressure\n"), wxNOT_FOUND);
    EXPECT_NE(copied.Find("Tau: Fit upto \t5 \tmmHg above EDP \n"), wxNOT_FOUND);
    EXPECT_NE(copied.Find("Start Time: \t"), wxNOT_FOUND);
}
// A recording started on 2026-12-30 at 19:19:05.000, shown from 0.25 s: the selection
// from the shown sample 100 starts 0.25 s + 100 ms after the recording began, at
// 19:19:05.350, whichever time the axis shows.
TEST_F(PVLoopCalcDialogTest, SelectionStartIsWhenItsFirstSampleWasRecorded)
{
    RecordLoops();
    const wxDateTime started(30, wxDateTime::Dec, 2026, 19, 19, 5, 0);
    Module().GetBlockList().front().GetAcquisitionSettings().SetStartTime(started);
    Module().UpdateBlockList();
    m_doc->SetDisplayStartTime(0.25);
    ASSERT_EQ(m_doc->SetDisplayTime(1.0), 0);
    m_frame->OnFileChanged();
    ASSERT_NEAR(Module().GetDisplayStart(), 0.25, 1e-9);
    CPVLoopCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        Module().SetTimeMode(mode);
        dialog->m_data_chart->SetCursorPositions(100.0f, 900.0f);
        dialog->m_recalc_requested = true;
        Idle();
        const wxString results = dialog->m_results_text->GetValue();
        EXPECT_NE(results.Find("Selection Start: 2026-12-30    19:19:05.350\n"), wxNOT_FOUND) << results.Left(300);
        EXPECT_NE(results.Find("Selection Stop: 2026-12-30    19:19:06.150\n"), wxNOT_FOUND) << results.Left(300);
        EXPECT_NE(dialog->m_text_before_table.Find("Start Time: \t19:19:05.350\n"), wxNOT_FOUND)
            << dialog->m_text_before_table;
        EXPECT_NE(dialog->m_text_before_table.Find("Stop Time: \t19:19:06.150\n"), wxNOT_FOUND)
            << dialog->m_text_before_table;
    }
}

// Saved as an occlusion run, loaded back, drawn on the loop graph and chosen as the
// source of V0: the fits then go through the run's V0.
TEST_F(PVLoopCalcDialogTest, OcclusionRunSavedLoadedAndChosen)
{
    RecordLoops();
    CPVLoopCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    const wxString dir = wxFileName::CreateTempFileName(wxS("pvocc"));
    wxRemoveFile(dir);
    ASSERT_TRUE(wxFileName::Mkdir(dir));
    const wxString typed = dir + wxS("/run1.txt"), saved = dir + wxS("/run1.kymocc");
    wxString chosen = typed;
    CCalculationsDialogBase::SetFileChooser([&](wxWindow*, const CCalculationsDialogBase::SFileRequest&) {
        return CCalculationsDialogBase::SFileChoice{true, chosen, 0};
    });
    const double v0 = dialog->m_analysis.m_v0_intercept;
    wxCommandEvent save(wxEVT_BUTTON, CPVLoopCalculationsDialog::ID_SAVE_OCCLUSION);
    dialog->OnSaveOcclusionData(save);
    ASSERT_TRUE(wxFileExists(saved)); // the extension replaced
    EXPECT_FALSE(wxFileExists(typed));

    chosen = saved;
    wxCommandEvent load(wxEVT_BUTTON, CPVLoopCalculationsDialog::ID_LOAD_OCCLUSION);
    dialog->OnLoadOcclusionData(load);
    ASSERT_EQ(dialog->m_occlusion_runs.size(), 1u);
    EXPECT_EQ(dialog->m_occlusion_runs[0].m_name, "run1");
    EXPECT_EQ(dialog->m_occlusion_runs[0].m_raw_x.size(), 5u * PERIOD);
    EXPECT_EQ(dialog->m_occlusion_runs[0].m_average_x.size(), 1001u);
    ASSERT_EQ(dialog->m_p0v0_source_combo->GetCount(), 2u);
    EXPECT_EQ(dialog->m_p0v0_source_combo->GetSelection(), 0);
    ASSERT_EQ(dialog->m_show_on_graph_list->GetCount(), 13u);
    EXPECT_EQ(dialog->m_show_on_graph_list->GetString(9), "run1:Loops");
    EXPECT_EQ(dialog->m_colour_sheet_colours.size(), 7u);
    CCalculationsDialogBase::SetFileChooser(nullptr);

    // Its loops and ESPVR drawn with the loop graph.
    dialog->m_show_on_graph_list->Check(9);
    dialog->m_show_on_graph_list->Check(10);
    dialog->m_graph_update_requested = true;
    Idle();
    ASSERT_EQ(dialog->m_occlusion_series.size(), 2u);
    EXPECT_EQ(dialog->m_occlusion_series[0].size(), 5u * PERIOD);
    EXPECT_FALSE(dialog->m_occlusion_series[1].empty());

    // Chosen as the source: V0 from the run, the ESPVR through it.
    dialog->m_p0v0_source_combo->SetSelection(1);
    wxCommandEvent source(wxEVT_COMBOBOX, CPVLoopCalculationsDialog::ID_P0V0_SOURCE);
    dialog->OnP0V0SourceChanged(source);
    EXPECT_TRUE(dialog->m_p0v0_from_file);
    EXPECT_NEAR(dialog->m_analysis.m_v0_intercept, v0, 1e-12);
    Idle();
    const wxString text = dialog->m_results_text->GetValue();
    EXPECT_NE(text.Find(wxString::Format("Intercept(V0) = \t%.3f\n\t", v0)), wxNOT_FOUND) << text;
    wxFileName::Rmdir(dir, wxPATH_RMDIR_RECURSIVE);
}
TEST_F(PVLoopCalcDialogTest, DoubleClickSelectsTheLoopAndElastanceRange)
{
    RecordLoops();
    CPVLoopCalculationsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    // A point of the loop of row 3 (block samples 760 .. 959): sample 880 is in its
    // ejection (72 mmHg at 113 uL), more than 1 % of the spans from every other beat.
    const double v = dialog->m_volume_samples[880], p = dialog->m_pressure_samples[880];
    dialog->m_xy_graph->m_dclick_x =
        static_cast<float>((v - dialog->m_x_min) / (dialog->m_x_max - dialog->m_x_min));
    dialog->m_xy_graph->m_dclick_y =
        static_cast<float>((p - dialog->m_y_min) / (dialog->m_y_max - dialog->m_y_min));
    wxCommandEvent click(wxEVT_COMMAND_MENU_SELECTED, CCalculationsDialogBase::ID_XY_GRAPH);
    dialog->OnLoopDoubleClicked(click);
    EXPECT_EQ(dialog->m_row_list->GetSelection(), 3);
    // Far from every loop: nothing changes.
    dialog->m_xy_graph->m_dclick_x = 0.999f;
    dialog->m_xy_graph->m_dclick_y = 0.999f;
    dialog->OnLoopDoubleClicked(click);
    EXPECT_EQ(dialog->m_row_list->GetSelection(), 3);

    // The E(t) range by its autoscale: Emax 37.2 and Emin 14.9 give 40 to 10,
    // 3.72 a maximum of 3.8, 0.372 one of 0.4.
    struct Row
    {
        double emax, emin, max, min;
    };
    for (const Row& r : {Row{37.2, 14.9, 40.0, 10.0}, Row{3.72, 0.5, 3.8, 0.0}, Row{0.372, 0.1, 0.4, 0.0}})
    {
        dialog->m_elastance.emax = r.emax;
        dialog->m_elastance.emin = r.emin;
        dialog->m_elastance.slopes = {r.emin, std::nan(""), r.emax};
        dialog->DrawElastanceGraph();
        EXPECT_NEAR(dialog->m_et_y_max, r.max, 1e-12) << r.emax;
        EXPECT_NEAR(dialog->m_et_y_min, r.min, 1e-12) << r.emax;
        EXPECT_EQ(dialog->m_et_graph_points.size(), 2u);
    }
}
} // namespace PVLoopCalcDialogTestFile
