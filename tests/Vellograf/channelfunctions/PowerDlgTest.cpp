// The band-power set-up dialog: the fields' ranges and the axis labels from the
// sampling rate, the band snapped to the resolution, ordered and at least one
// step wide, the preview mask and its cursors, what OK and Cancel store, a stored
// resolution outside the four held to them, and the band power the channel then
// computes against numpy (tests/fixtures/powerdialog: the signal and the windows
// are described there). Expected edges are worked out by hand from the rules.
#include "channelfunctions/PowerDlg.h"

#include "../frame/DialogAnswers.h"
#include "DiagnosticLines.h"
#include "SetupDialogHarness.h"
#include "analysis/CompChannelSettings.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "computed/ComputedDataChannel.h"
#include "kymBase/analysis/SignalReferences.h"
#include "kymBase/computed/RecomputeJobTable.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

#include <cmath>
#include <limits>

namespace PowerDlgTestFile
{
using D = CPowerDlg;
using namespace setup_harness;

// The high edge comes before the low one in the record. Parameter 2 gets 77, a value the dialog
// has no use for, so a test can see that it is left alone. The resolution is the line of the list,
// 0 to 3 for 10, 1, 0.1 and 0.01 Hz.
CCompChannelSettings Stored(double rate, double high, double low, double resolution)
{
    CCompChannelSettings d;
    d.m_functionType = 10;
    d.m_samplingRate = rate;
    d.m_parameters[0] = high;
    d.m_parameters[1] = low;
    d.m_parameters[2] = 77.0;
    d.m_parameters[3] = resolution;
    return d;
}

// Gives null when the id is absent or belongs to a control of another type, so T must match the
// control.
template <class T>
T* Control(D& dialog, int id)
{
    return dynamic_cast<T*>(wxWindow::FindWindowById(id, &dialog));
}

// What the user does: picks a resolution, types an edge.
void ChooseResolution(D& dialog, int line)
{
    auto* list = Control<wxComboBox>(dialog, D::ID_RESOLUTION);
    // SetSelection sends no event, so the event of the user's choice is sent by hand for the
    // dialog to react.
    list->SetSelection(line);
    wxCommandEvent chosen(wxEVT_COMBOBOX, D::ID_RESOLUTION);
    chosen.SetInt(line);
    list->ProcessWindowEvent(chosen);
}
// Returns void because a fatal assertion needs it. A failure ends this helper and not the calling
// test.
void TypeEdge(D& dialog, int id, double value)
{
    ASSERT_TRUE(SpinDouble(value)(wxWindow::FindWindowById(id, &dialog)));
}
// Reads the field and not the band. The two can differ, since a field stops at the Nyquist
// frequency and the high edge may lie one step above it.
double Shown(D& dialog, int id)
{
    return Control<wxSpinCtrlDouble>(dialog, id)->GetValue();
}
wxString Text(D& dialog, int id)
{
    return Control<wxStaticText>(dialog, id)->GetLabel();
}

TEST(PowerDlg, RangesAxisAndPreviewFollowTheSamplingRate)
{
    D dialog(nullptr);
    // 1000 Hz gives a Nyquist frequency of 500 Hz, the upper limit of both fields and the right
    // end of the axis.
    dialog.SetCompChSettingsToDialog(Stored(1000.0, 100.0, 0.0, 1.0));
    auto* low = Control<wxSpinCtrlDouble>(dialog, D::ID_LOW);
    auto* high = Control<wxSpinCtrlDouble>(dialog, D::ID_HIGH);
    EXPECT_EQ(low->GetMin(), 0.0);
    EXPECT_EQ(low->GetMax(), 500.0);
    // The high field starts just above 0, as a band from 0 to 0 Hz would be empty.
    EXPECT_EQ(high->GetMin(), 0.001);
    EXPECT_EQ(high->GetMax(), 500.0);
    EXPECT_EQ(Text(dialog, D::ID_AXIS_LEFT), "0");
    EXPECT_EQ(Text(dialog, D::ID_AXIS_MIDDLE), "250");
    EXPECT_EQ(Text(dialog, D::ID_AXIS_RIGHT), "500");
    // Ten points for each hertz up to 500 Hz.
    EXPECT_EQ(dialog.GetChart()->GetNumPoints(), 5000);
    EXPECT_EQ(dialog.GetChart()->m_graph_style, 1);
    // The band 0 to 100 Hz: points 0 to 999 pass, the rest not; the cursors at its edges.
    const std::vector<float>& mask = dialog.GetPreview();
    // The buffer may be longer than the points drawn, so its size is checked as a lower bound.
    ASSERT_GE(mask.size(), 5000u);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(mask[static_cast<size_t>(i)], i < 1000 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(dialog.GetChart()->m_cursor_pos[0], 0.0f);
    // The second cursor stands on the first point that no longer passes: 100 Hz x 10.
    EXPECT_EQ(dialog.GetChart()->m_cursor_pos[1], 1000.0f);
    EXPECT_EQ(Text(dialog, D::ID_WINDOW_TEXT), "Corresponds to 1 s Window");
}

// Edges are cut down to a multiple of the resolution and not rounded: at 10 Hz, 37.8 becomes 30.
// The order and the width of one step are then restored where needed.
TEST(PowerDlg, EdgesSnapToTheResolutionInOrderAndAtLeastOneStepWide)
{
    struct Row
    {
        const char* name;
        std::function<void(D&)> user;
        double low, high;      // the band afterwards
        // Differs from the high edge in the one case where the band ends above what the field can
        // show.
        double shownHigh;      // what the high field shows
        int resolution;
        const char* text;
    };
    // A finer resolution does not bring back what a coarser one cut off: after 12.5 has become 10,
    // choosing 0.01 Hz leaves 10. Equal edges are parted by raising the high one, so at 100 Hz it
    // goes to 101 while its field stays at 100.
    const Row rows[] = {
        {"10 Hz: 12.5 to 37.8 gives 10 to 30",
         [](D& d) {
             // The resolution is chosen before the edges are typed, so each edge is cut to tens as
             // it is entered.
             ChooseResolution(d, 0);
             TypeEdge(d, D::ID_LOW, 12.5);
             TypeEdge(d, D::ID_HIGH, 37.8);
         },
         10.0, 30.0, 30.0, 0, "Corresponds to 0.1 s Window"},
        {"then 0.01 Hz keeps 10 to 30",
         [](D& d) {
             ChooseResolution(d, 0);
             TypeEdge(d, D::ID_LOW, 12.5);
             TypeEdge(d, D::ID_HIGH, 37.8);
             ChooseResolution(d, 3);
         },
         10.0, 30.0, 30.0, 3, "Corresponds to 100 s Window"},
        {"a low edge above the high one swaps them",
         [](D& d) {
             // The low edge typed next, 45, is above this one, so the two change places and 30
             // becomes the low edge.
             TypeEdge(d, D::ID_HIGH, 30.0);
             TypeEdge(d, D::ID_LOW, 45.0);
         },
         30.0, 45.0, 45.0, 1, "Corresponds to 1 s Window"},
        {"equal edges of 20 Hz at 1 Hz give 20 to 21",
         [](D& d) {
             TypeEdge(d, D::ID_LOW, 20.0);
             TypeEdge(d, D::ID_HIGH, 20.0);
         },
         20.0, 21.0, 21.0, 1, "Corresponds to 1 s Window"},
        {"a low edge at the Nyquist frequency: the band runs one step above it",
         [](D& d) {
             TypeEdge(d, D::ID_HIGH, 100.0);
             TypeEdge(d, D::ID_LOW, 100.0);
         },
         100.0, 101.0, 100.0, 1, "Corresponds to 1 s Window"},
        {"0.1 Hz: 3.37 to 7.93 gives 3.3 to 7.9",
         [](D& d) {
             ChooseResolution(d, 2);
             TypeEdge(d, D::ID_LOW, 3.37);
             TypeEdge(d, D::ID_HIGH, 7.93);
         },
         3.3, 7.9, 7.9, 2, "Corresponds to 10 s Window"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        D dialog(nullptr);
        // Each row starts from 5 to 60 Hz at 1 Hz and 200 Hz sampling, so the Nyquist frequency is
        // 100 Hz and the chart has 1000 points.
        dialog.SetCompChSettingsToDialog(Stored(200.0, 60.0, 5.0, 1.0));
        row.user(dialog);
        EXPECT_NEAR(dialog.GetLowEdge(), row.low, 1e-5);
        EXPECT_NEAR(dialog.GetHighEdge(), row.high, 1e-5);
        EXPECT_NEAR(Shown(dialog, D::ID_LOW), std::min(row.low, 100.0), 1e-5);
        EXPECT_NEAR(Shown(dialog, D::ID_HIGH), row.shownHigh, 1e-5);
        EXPECT_EQ(Text(dialog, D::ID_WINDOW_TEXT), row.text);
        // The mask passes [10 low, 10 high) of 1000 points, and the cursors stand there.
        const int a = static_cast<int>(row.low * 10 + 1e-6), b = static_cast<int>(row.high * 10 + 1e-6);
        // The small addition in a and b keeps an edge such as 3.3, which has no exact binary form,
        // from being cut to point 32. For the band up to 101 Hz the second cursor is at 1010,
        // beyond the last point.
        EXPECT_EQ(dialog.GetChart()->m_cursor_pos[0], static_cast<float>(a));
        EXPECT_EQ(dialog.GetChart()->m_cursor_pos[1], static_cast<float>(b));
        const std::vector<float>& mask = dialog.GetPreview();
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(mask[static_cast<size_t>(i)], i >= a && i < b ? 1.0f : 0.0f) << i;
        // The record written to has other edges and another resolution than the dialog, so the
        // values checked must come from the dialog.
        CCompChannelSettings back = Stored(200.0, 0, 0, 0);
        dialog.GetCompChSettingsFromDialog(back);
        EXPECT_NEAR(back.m_parameters[0], row.high, 1e-5);
        EXPECT_NEAR(back.m_parameters[1], row.low, 1e-5);
        EXPECT_EQ(back.m_parameters[2], 77.0) << "the window length is the computation's";
        EXPECT_EQ(back.m_parameters[3], row.resolution);
        EXPECT_EQ(back.m_samplingRate, 200.0);
    }
}

// Dragged positions are divided by ten and then cut to the resolution like typed edges.
TEST(PowerDlg, DraggingTheCursorsSetsTheEdgesAtTenPointsPerHertz)
{
    struct Row
    {
        const char* name;
        float first, second; // the cursors where the drag left them, in points
        int resolution;
        double low, high;
    };
    // Point 353 is 35.3 Hz, cut to 35 at 1 Hz and to 30 at 10 Hz. When the lines cross, the
    // smaller position gives the low edge, so 612 and 205 become 20 and 61.
    const Row rows[] = {
        {"1 Hz: 353 and 447 give 35 to 44", 353.0f, 447.0f, 1, 35.0, 44.0},
        {"the first dragged past the second: the lower is the low edge", 612.0f, 205.0f, 1, 20.0, 61.0},
        {"10 Hz: the edges snap to tens", 353.0f, 447.0f, 0, 30.0, 40.0},
        {"0.01 Hz: 123.4567 points is 12.346 Hz, held to 12.34", 123.4567f, 300.0f, 3, 12.34, 30.0},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(Stored(200.0, 60.0, 5.0, row.resolution));
        // Both positions are set before the event is sent, because the event carries none.
        dialog.GetChart()->m_cursor_pos[0] = row.first;
        dialog.GetChart()->m_cursor_pos[1] = row.second;
        wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
        dialog.GetChart()->ProcessWindowEvent(moved);
        EXPECT_NEAR(dialog.GetLowEdge(), row.low, 1e-5);
        EXPECT_NEAR(dialog.GetHighEdge(), row.high, 1e-5);
        // The cursor is put back on a whole point: 12.34 Hz is 123.4 points and stands at 123. The
        // small addition again guards against an edge stored slightly too low.
        EXPECT_EQ(dialog.GetChart()->m_cursor_pos[0], std::trunc(static_cast<float>(row.low * 10 + 1e-6)));
    }
}

TEST(PowerDlg, StoredResolutionOutsideTheFourIsHeldToThem)
{
    struct Row
    {
        double stored;
        int shown;
        const char* text;
    };
    const Row rows[] = {
        {7.0, 3, "Corresponds to 100 s Window"},
        {-2.0, 0, "Corresponds to 0.1 s Window"},
        {2.9, 2, "Corresponds to 10 s Window"},
        {std::numeric_limits<double>::quiet_NaN(), 0, "Corresponds to 0.1 s Window"},
        {1e300, 3, "Corresponds to 100 s Window"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.stored);
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(Stored(200.0, 60.0, 10.0, row.stored));
        EXPECT_EQ(Control<wxComboBox>(dialog, D::ID_RESOLUTION)->GetSelection(), row.shown);
        EXPECT_EQ(Text(dialog, D::ID_WINDOW_TEXT), row.text);
        CCompChannelSettings back;
        dialog.GetCompChSettingsFromDialog(back);
        // OK stores the line shown, so a stored 7 becomes 3.
        EXPECT_EQ(back.m_parameters[3], row.shown);
    }
    // The list takes no typed text, so it always names one of the four.
    D dialog(nullptr);
    // A writable combo box could hold text that matches no line and would then have no selection.
    EXPECT_TRUE(Control<wxComboBox>(dialog, D::ID_RESOLUTION)->HasFlag(wxCB_READONLY));
    // A sampling rate that is no number leaves a band from 0 Hz only.
    dialog.SetCompChSettingsToDialog(Stored(std::numeric_limits<double>::quiet_NaN(), 60.0, 10.0, 1.0));
    // With no usable rate the Nyquist frequency is 0 and the chart gets no points, instead of a
    // count worked out from NaN.
    EXPECT_EQ(dialog.GetNyquist(), 0.0);
    EXPECT_EQ(dialog.GetChart()->GetNumPoints(), 0);
}

// Opened from the dispatcher: Cancel stores nothing, OK the band and the resolution
// and its log line.
TEST(PowerDlg, DispatcherStoresOnlyOnOK)
{
    for (const int button : {wxID_CANCEL, wxID_OK})
    {
        CAcquisitionSettings settings;
        settings.SetSpeed(400.0);
        // The definitions carry a rate of 1 Hz while the recording has 400, which shows whether
        // the dispatcher brings the rate up to date.
        settings.GetCompChannelSettings().assign(2, Stored(1.0, 60.0, 5.0, 1.0));
        // The computed channels' units are kept in a list of their own, which is given the same
        // length as the definitions.
        settings.GetComputedUnitsSettings().resize(2);
        // Both definitions are equal copies at this point, so this one also serves to check that
        // the other stays untouched.
        const CCompChannelSettings before = settings.GetCompChannelSettings()[1];
        CDialogAnswers answers;
        // Captures the button by value and returns it as the dialog's result. The edits are made
        // for both buttons, so Cancel has something to discard.
        answers.answers.push_back([button](wxDialog* shown) {
            auto* dialog = dynamic_cast<D*>(shown);
            EXPECT_NE(dialog, nullptr);
            if (dialog)
            {
                EXPECT_EQ(dialog->GetId(), D::ID_DIALOG);
                ChooseResolution(*dialog, 2);
                TypeEdge(*dialog, D::ID_LOW, 8.25);
            }
            return button;
        });
        // 129 is the second computed channel, index 1, as computed channels count from 128.
        const wxString text = DiagnosticLinesOf([&] { AppResources::OnFnSetup(&settings, 129, nullptr, nullptr); });
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Power Setup Dialog");
        const CCompChannelSettings& after = settings.GetCompChannelSettings()[1];
        // Holds for both buttons: the rate comes from the settings before the dialog is answered,
        // so Cancel does not undo it.
        EXPECT_EQ(after.m_samplingRate, 400.0);
        EXPECT_EQ(after.m_parameters[0], 60.0);
        // 8.25 is cut to 8.2 at a resolution of 0.1 Hz; after Cancel the stored 5 is still there.
        EXPECT_NEAR(after.m_parameters[1], button == wxID_OK ? 8.2 : 5.0, 1e-6);
        EXPECT_EQ(after.m_parameters[2], 77.0);
        EXPECT_EQ(after.m_parameters[3], button == wxID_OK ? 2.0 : 1.0);
        EXPECT_EQ(settings.GetCompChannelSettings()[0], before);
        // The line is written while the values are read from the dialog, which does not happen on
        // Cancel.
        EXPECT_EQ(text, button == wxID_OK ? "CPowerDlg::GetCompChSettingsFromDialog: param1 = 60.000000 param2 = "
                                            "8.200000 param3 = 77.000000 param4 = 2.000000\n"
                                          : "");
    }
}

// Run-length view of a held output: each window's value once, in order.
std::vector<double> Runs(const CSampleStore& out)
{
    // Widening a float to double is exact, so the cast back in the loop compares the same value.
    // Two neighbouring windows with equal values would merge into one run.
    std::vector<double> runs;
    for (float v : out)
        if (runs.empty() || static_cast<float>(runs.back()) != v)
            runs.push_back(v);
    return runs;
}

TEST(PowerDlg, ChannelSetUpInTheDialogComputesNumpysBandPower)
{
    const CSignalReferences refs("powerdialog/references.txt");
    CSampleStore signal(2000, 0.0f);
    // Three sines at 10, 40 and 73 Hz, one or none of them inside each band tested. The amplitude
    // grows steadily from 1 to nearly 1.5, so successive windows have different powers and Runs
    // can tell them apart.
    for (int i = 0; i < 2000; ++i)
        signal[static_cast<size_t>(i)] =
            static_cast<float>((std::sin(2 * M_PI * 10 * i / 200.0) + 0.5 * std::sin(2 * M_PI * 40 * i / 200.0 + 0.3) +
                                0.2 * std::sin(2 * M_PI * 73 * i / 200.0)) *
                               (1.0 + 0.5 * i / 2000.0));
    struct Row
    {
        const char* key;
        std::function<void(D&)> user;
    };
    // The keys name the window in samples and the band after snapping: 1 Hz at 200 Hz sampling is
    // a window of 200, 10 Hz one of 20. So 8 to 12.6 is looked up as 8 to 12, and the points 353
    // and 447 as 35 to 44.
    const Row rows[] = {
        {"power.200.8.12",
         [](D& d) {
             ChooseResolution(d, 1);
             TypeEdge(d, D::ID_LOW, 8.0);
             TypeEdge(d, D::ID_HIGH, 12.6);
         }},
        {"power.20.10.30",
         [](D& d) {
             ChooseResolution(d, 0);
             TypeEdge(d, D::ID_LOW, 12.5);
             TypeEdge(d, D::ID_HIGH, 37.8);
         }},
        {"power.200.35.44",
         [](D& d) {
             ChooseResolution(d, 1);
             d.GetChart()->m_cursor_pos[0] = 353.0f;
             d.GetChart()->m_cursor_pos[1] = 447.0f;
             wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
             d.GetChart()->ProcessWindowEvent(moved);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.key);
        // Starts with the whole range at 0.1 Hz, so a row that failed to set its resolution or its
        // edges would not match its reference.
        CCompChannelSettings d = Stored(200.0, 100.0, 0.0, 2.0);
        d.m_sourceChannels[0] = 0;
        {
            // The dialog lives in a block of its own: it writes the band into the definition and
            // is gone before the channel computes.
            D dialog(nullptr);
            dialog.SetCompChSettingsToDialog(d);
            row.user(dialog);
            dialog.GetCompChSettingsFromDialog(d);
        }
        CRecomputeJobTable block;
        block.settings.SetSpeed(200.0);
        // The table holds a pointer to the signal, under the number of the definition's source, so
        // the signal must outlive the job.
        block.table[0] = &signal;
        CComputedDataChannel channel(128);
        // 0 is success. The job covers all 2000 samples, 10 s of signal.
        ASSERT_EQ(block.RunJob(channel, d, 2000, true), 0);
        const std::vector<double> got = Runs(channel.GetSamples());
        const std::vector<double>& expected = refs[row.key];
        ASSERT_FALSE(expected.empty());
        // The channel centres each window on its samples: the first half window
        // (window / 2 samples, window / 2 / hop = 2 hops) holds the first value
        // that covers it, so the values of the windows before it are not seen.
        const size_t hidden = 2;
        // The sizes are compared first, which keeps the index k + hidden inside the reference list
        // in the loop below. It would also fail if Runs had merged two windows.
        ASSERT_EQ(got.size() + hidden, expected.size());
        // The margin is relative for values above 1 and absolute below, so a power near 0 is not
        // held to an impossible precision.
        for (size_t k = 0; k < got.size(); ++k)
            ASSERT_NEAR(got[k], expected[k + hidden], 1e-5 * std::max(1.0, expected[k + hidden])) << k;
    }
}
} // namespace PowerDlgTestFile
