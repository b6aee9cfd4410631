// The FIR filter set-up dialog: what it shows for a stored definition, how a
// change of cutoff or window raises the order and redraws the response, what OK
// stores, the response plot against scipy.signal (tests/fixtures/filterdialog),
// and the dispatcher road.
#include "channelfunctions/FilterDlg.h"

#include "../frame/DialogAnswers.h"
#include "SetupDialogHarness.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "foundation/DiagnosticLog.h"
#include "kymBase/analysis/SignalReferences.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/filename.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textfile.h>

namespace FilterDlgTestFile
{
using namespace setup_harness;
using D = CFilterDlg;

// A filter channel at `rate` samples per second: high cutoff, low cutoff, taps, window.
auto Stored(double high, double low, double taps, double window, double rate = 1000.0)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 7;
        d.m_functionOption = 0;
        d.m_sourceChannels[0] = 0;
        d.m_samplingRate = rate;
        d.m_parameters[0] = high;
        d.m_parameters[1] = low;
        d.m_parameters[2] = taps;
        d.m_parameters[3] = window;
    };
}

// The defaults a new filter channel gets at 1000 samples per second.
const auto NEW_FILTER = Stored(500, 0, 51, 0);

wxString Label(wxDialog& dialog, int id)
{
    return dynamic_cast<wxStaticText*>(wxWindow::FindWindowById(id, &dialog))->GetLabel();
}

TEST(FilterDlg, FillShowsTheDefinition)
{
    const std::vector<FillCase> table = {
        {"new filter: low cutoff", NEW_FILTER, D::ID_LOW, "0.000"},
        {"new filter: high cutoff", NEW_FILTER, D::ID_HIGH, "500.000"},
        {"new filter: order", NEW_FILTER, D::ID_ORDER, "51"},
        {"new filter: Hamming", NEW_FILTER, D::ID_WINDOW, "0"},
        {"Blackman-Harris", Stored(100, 0, 51, 5), D::ID_WINDOW, "5"},
        {"window 6 is none", Stored(100, 0, 51, 6), D::ID_WINDOW, "-1"},
        {"three decimals", Stored(100, 12.34567, 201, 0), D::ID_LOW, "12.346"},
        {"high cutoff beyond Nyquist held to it", Stored(900, 0, 51, 0), D::ID_HIGH, "500.000"},
        {"order raised to span the low cutoff", Stored(500, 10, 51, 0), D::ID_ORDER, "101"},
        {"order raised at 250 samples/s", Stored(125, 2, 51, 0, 250), D::ID_ORDER, "126"},
    };
    RunFill<D>(table, [] { return new D(nullptr); });

    CAcquisitionSettings settings = MakeSettings(3, 1, NEW_FILTER);
    D dialog(nullptr);
    dialog.SetSettings(settings, 1);
    EXPECT_EQ(Label(dialog, D::ID_AXIS_LEFT), "0");
    EXPECT_EQ(Label(dialog, D::ID_AXIS_MIDDLE), "250");
    EXPECT_EQ(Label(dialog, D::ID_AXIS_RIGHT), "500");
    EXPECT_EQ(dialog.GetChart()->m_graph_style, 1);
    // The whole band 0 to 500 Hz lies between the range markers.
    ASSERT_EQ(dialog.GetResponse().size(), 512u);
    EXPECT_EQ(dialog.GetChart()->m_cursor_pos[0], 0.0f);
    EXPECT_EQ(dialog.GetChart()->m_cursor_pos[1], 512.0f);
}

TEST(FilterDlg, UserChangesStoreWhatIsShown)
{
    const Action untouched = [](wxWindow*) { return true; };
    const std::vector<ReadBackCase> table = {
        {"low cutoff 10 Hz", NEW_FILTER, D::ID_LOW, SpinDouble(10), Param(1), 10},
        // 1000 / 10 + 1: one period of the low cutoff.
        {"low cutoff 10 Hz raises the order", NEW_FILTER, D::ID_LOW, SpinDouble(10), Param(2), 101},
        // 1000 / 500 + 1 = 3 is below 51.
        {"high cutoff alone keeps the order", NEW_FILTER, D::ID_HIGH, SpinDouble(500), Param(2), 51},
        {"high cutoff 40 Hz raises it to 26", Stored(500, 0, 5, 0), D::ID_HIGH, SpinDouble(40), Param(2), 26},
        {"the order is never lowered", Stored(500, 0, 301, 0), D::ID_LOW, SpinDouble(100), Param(2), 301},
        {"high cutoff 100 Hz", NEW_FILTER, D::ID_HIGH, SpinDouble(100), Param(0), 100},
        {"Blackman window", NEW_FILTER, D::ID_WINDOW, Select(4), Param(3), 4},
        {"an even order is stored as typed", NEW_FILTER, D::ID_ORDER, SpinDouble(100), Param(2), 100},
        {"a stored cutoff keeps three decimals", Stored(100, 12.34567, 201, 0), D::ID_WINDOW, untouched, Param(1),
         12.346},
        {"low cutoff beyond Nyquist held to it", NEW_FILTER, D::ID_LOW, SpinDouble(800), Param(1), 500},
    };
    RunReadBack<D>(table, [] { return new D(nullptr); });
}

TEST(FilterDlg, DraggingTheMarkersSetsTheCutoffs)
{
    CAcquisitionSettings settings = MakeSettings(3, 1, NEW_FILTER);
    D dialog(nullptr);
    dialog.SetSettings(settings, 1);
    CkymBaseChart* chart = dialog.GetChart();
    // Markers at points 51.2 and 256 of 512: 50 Hz and 250 Hz.
    chart->m_cursor_pos[0] = 51.2f;
    chart->m_cursor_pos[1] = 256.0f;
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
    moved.SetEventObject(chart);
    chart->ProcessWindowEvent(moved);
    auto* low = dynamic_cast<wxSpinCtrlDouble*>(wxWindow::FindWindowById(D::ID_LOW, &dialog));
    auto* high = dynamic_cast<wxSpinCtrlDouble*>(wxWindow::FindWindowById(D::ID_HIGH, &dialog));
    EXPECT_EQ(low->GetTextValue(), "50.000");
    EXPECT_EQ(high->GetTextValue(), "250.000");
    EXPECT_EQ(dialog.GetWorkingDefinition().m_parameters[2], 51.0);
    dialog.GetSettings(settings);
    EXPECT_DOUBLE_EQ(settings.GetCompChannelSettings()[1].m_parameters[1], 50.0);
    EXPECT_DOUBLE_EQ(settings.GetCompChannelSettings()[1].m_parameters[0], 250.0);
    // The markers follow the new cutoffs.
    EXPECT_EQ(chart->m_cursor_pos[0], 51.0f);
    EXPECT_EQ(chart->m_cursor_pos[1], 256.0f);

    // Dragging one marker leaves the other cutoff as it was, though its marker
    // sits on the point below it (12.346 Hz is point 12.64).
    CAcquisitionSettings other = MakeSettings(3, 1, Stored(500, 12.346, 101, 0));
    D second(nullptr);
    second.SetSettings(other, 1);
    ASSERT_EQ(second.GetChart()->m_cursor_pos[0], 12.0f);
    second.GetChart()->m_cursor_pos[1] = 256.0f;
    wxCommandEvent dragged(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
    second.GetChart()->ProcessWindowEvent(dragged);
    second.GetSettings(other);
    EXPECT_DOUBLE_EQ(other.GetCompChannelSettings()[1].m_parameters[1], 12.346);
    EXPECT_DOUBLE_EQ(other.GetCompChannelSettings()[1].m_parameters[0], 250.0);
}

// The plot after the user set each design up, against scipy.signal.freqz of the
// same design (make_plots.py).
TEST(FilterDlg, ResponsePlotMatchesScipy)
{
    const CSignalReferences plots("filterdialog/plots.txt");
    ASSERT_TRUE(plots.IsLoaded());
    struct Design
    {
        const char* kind;
        int window;
        double low, high, taps;
    };
    const Design designs[] = {
        {"lowpass", 0, 0, 100, 51},
        {"highpass", 4, 10, 500, 101},
        {"bandpass", 3, 50, 150, 61},
        {"bandstop", 5, 150, 50, 61},
    };
    for (const Design& design : designs)
    {
        SCOPED_TRACE(design.kind);
        // The user starts from a new filter and sets the design up in the controls.
        CAcquisitionSettings settings = MakeSettings(3, 1, NEW_FILTER);
        D dialog(nullptr);
        dialog.SetSettings(settings, 1);
        ASSERT_TRUE(Select(design.window)(wxWindow::FindWindowById(D::ID_WINDOW, &dialog)));
        wxCommandEvent selected(wxEVT_COMBOBOX, D::ID_WINDOW);
        dialog.ProcessWindowEvent(selected);
        ASSERT_TRUE(SpinDouble(design.taps)(wxWindow::FindWindowById(D::ID_ORDER, &dialog)));
        ASSERT_TRUE(SpinDouble(design.high)(wxWindow::FindWindowById(D::ID_HIGH, &dialog)));
        ASSERT_TRUE(SpinDouble(design.low)(wxWindow::FindWindowById(D::ID_LOW, &dialog)));
        EXPECT_EQ(dialog.GetWorkingDefinition().m_parameters[2], design.taps);

        const std::vector<double>& expected = plots[std::string("plot.") + design.kind];
        ASSERT_EQ(expected.size(), 512u);
        ASSERT_EQ(dialog.GetChart()->GetNumPoints(), 512);
        const std::vector<float>& shown = dialog.GetResponse();
        ASSERT_EQ(shown.size(), 512u);
        for (size_t k = 0; k < expected.size(); ++k)
        {
            // Deep in a stop band (below -130 dB) only the side of the plot's floor counts.
            if (expected[k] < -0.4)
                EXPECT_LT(shown[k], -0.3) << k;
            else
                EXPECT_NEAR(shown[k], expected[k], 2e-5) << k;
        }
    }
}

TEST(FilterDlg, DispatcherOpensItAndWritesBackOnlyOnOK)
{
    const wxString log = wxFileName::CreateTempFileName(wxS("filterlog"));
    SetDiagnosticLogPath(log);
    for (const int button : {wxID_OK, wxID_CANCEL})
    {
        CAcquisitionSettings settings = MakeSettings(2, 1, Stored(900, 0, 51, 0));
        settings.SetSpeed(1000.0);
        CDialogAnswers answers;
        answers.answers.push_back([button](wxDialog* dialog) {
            SpinDouble(10)(wxWindow::FindWindowById(D::ID_LOW, dialog));
            return button;
        });
        AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Filter Setup Dialog");
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[1];
        EXPECT_EQ(d.m_parameters[1], button == wxID_OK ? 10.0 : 0.0);
        EXPECT_EQ(d.m_parameters[2], button == wxID_OK ? 101.0 : 51.0);
        EXPECT_EQ(d.m_parameters[0], button == wxID_OK ? 500.0 : 900.0);
    }
    SetDiagnosticLogPath(wxString());
    wxTextFile file(log);
    ASSERT_TRUE(file.Open());
    ASSERT_EQ(file.GetLineCount(), 1u);
    EXPECT_EQ(file.GetFirstLine(), "CFilterDlg::GetCompChSettingsFromDialog: param1 = 500.000000 param2 = 10.000000 "
                                   "param3 = 101.000000 param4 = 0.000000");
    file.Close();
    wxRemoveFile(log);
}
} // namespace FilterDlgTestFile

namespace FilterDlgTestFile
{
// A low cutoff that asks for more taps than a filter may have: the channel would
// pass the signal unchanged, and the dialog says so instead of plotting nothing.
TEST(FilterDlg, CutoffBeyondTheLongestFilterIsSaid)
{
    CAcquisitionSettings settings = MakeSettings(3, 1, Stored(50000, 0, 51, 0, 100000));
    D dialog(nullptr);
    dialog.SetSettings(settings, 1);
    wxWindow* warning = wxWindow::FindWindowById(D::ID_NO_FILTER, &dialog);
    ASSERT_NE(warning, nullptr);
    EXPECT_FALSE(warning->IsShown());
    EXPECT_EQ(dialog.GetResponse().size(), 512u);
    // 100000 / 0.001 + 1 taps.
    ASSERT_TRUE(SpinDouble(0.001)(wxWindow::FindWindowById(D::ID_LOW, &dialog)));
    EXPECT_TRUE(warning->IsShown());
    EXPECT_TRUE(dialog.GetResponse().empty());
    EXPECT_EQ(dialog.GetChart()->GetNumPoints(), 0);
    ASSERT_TRUE(SpinDouble(10)(wxWindow::FindWindowById(D::ID_LOW, &dialog)));
    EXPECT_FALSE(warning->IsShown());
    EXPECT_EQ(dialog.GetResponse().size(), 8192u);
}
} // namespace FilterDlgTestFile

namespace FilterDlgTestFile
{
// A window number from a file that is not in the list shows none; OK then asks
// for one and keeps the dialog open, the definition unchanged.
TEST(FilterDlg, OKWithoutAWindowFunctionAsksForOne)
{
    CAcquisitionSettings settings = MakeSettings(2, 1, Stored(100, 0, 51, 9));
    CDialogAnswers answers;
    answers.answers.push_back([](wxDialog* dialog) {
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(dialog);
        dialog->ProcessWindowEvent(ok);
        return static_cast<int>(wxID_CANCEL);
    });
    AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], "Choose a window function.");
    EXPECT_EQ(settings.GetCompChannelSettings()[1].m_parameters[3], 9.0);
}
} // namespace FilterDlgTestFile
