// The timed EMG set-up dialog: what it shows for a stored definition and what
// OK writes back, the MVC group by sub-type, and the preview over a displayed
// trace, whose result is checked against windowed sums done here.
#include "channelfunctions/RootMeanSquareDialog.h"

#include "SetupDialogHarness.h"
#include "SpinDoubleActions.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "channels/DisplayChannel.h"
#include "charts/KymBaseChart.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cmath>
#include <numbers>

namespace RootMeanSquareDialogTestFile
{
using D = CRootMeanSquareDialog;
using namespace setup_harness;

void NewTimedEmg(CCompChannelSettings& d)
{
    // What a newly added timed EMG channel carries.
    d.m_functionType = 25;
    d.m_parameters[0] = 100;
    d.m_parameters[1] = 1;
}

TEST(RootMeanSquareDialog, ShowsTheStoredDefinitionAndWritesTheFourValuesBack)
{
    const auto make = [] { return new D(nullptr); };
    struct Row
    {
        std::string name;
        std::function<void(CCompChannelSettings&)> stored;
        int control;
        wxString shown;
    };
    const std::vector<Row> fill = {
        {"new channel: 100 ms window", NewTimedEmg, D::ID_WINDOW, "100"},
        {"new channel: first second as zero", NewTimedEmg, D::ID_ZERO, "1"},
        {"new channel: no moving average", NewTimedEmg, D::ID_POINTS, "0"},
        {"new channel: MVC 0", NewTimedEmg, D::ID_MVC, "0"},
        {"7.9 points show as 7", [](CCompChannelSettings& d) { d.m_parameters[2] = 7.9; }, D::ID_POINTS, "7"},
        {"window 2.5 ms", [](CCompChannelSettings& d) { d.m_parameters[0] = 2.5; }, D::ID_WINDOW, "2.5"},
        {"MVC 0.125", [](CCompChannelSettings& d) { d.m_parameters[3] = 0.125; }, D::ID_MVC, "0.125"},
        {"MVC below the range shows -1", [](CCompChannelSettings& d) { d.m_parameters[3] = -5; }, D::ID_MVC, "-1"},
    };
    for (const Row& row : fill)
    {
        SCOPED_TRACE(row.name);
        CAcquisitionSettings settings = MakeSettings(3, 1, row.stored);
        std::unique_ptr<D> dialog(make());
        dialog->SetSettings(settings, 1);
        wxWindow* control = wxWindow::FindWindowById(row.control, dialog.get());
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ShownText(control), row.shown);
        dialog->Destroy();
        dialog.release();
    }

    const auto seven = [](CCompChannelSettings& d) {
        NewTimedEmg(d);
        d.m_parameters[2] = 7.9;
        d.m_parameters[3] = 3.5;
    };
    RunReadBack<D>(
        {
            {"points 7.9 stored back as 7", seven, D::ID_POINTS, Spin(7), Param(2), 7.0},
            {"untouched window stays", seven, D::ID_POINTS, Spin(7), Param(0), 100.0},
            {"untouched zero period stays", seven, D::ID_POINTS, Spin(7), Param(1), 1.0},
            {"untouched MVC stays", seven, D::ID_POINTS, Spin(7), Param(3), 3.5},
            {"typed window", seven, D::ID_WINDOW, TypeNumber("250.5"), Param(0), 250.5},
            {"typed zero period", seven, D::ID_ZERO, TypeNumber("0.25"), Param(1), 0.25},
            {"typed MVC", seven, D::ID_MVC, TypeNumber("0.8"), Param(3), 0.8},
            {"text that is no number keeps the value", seven, D::ID_WINDOW, TypeNumber("abc"), Param(0), 100.0},
            {"window above the range is held to it", seven, D::ID_WINDOW, TypeNumber("5e6"), Param(0), 1e6},
            {"points", seven, D::ID_POINTS, Spin(25), Param(2), 25.0},
        },
        make);
}

TEST(RootMeanSquareDialog, MvcGroupOnlyForTheMvcSubTypeAndOkKeepsItsValueElsewhere)
{
    const struct
    {
        int sub;
        bool shown;
    } rows[] = {{0, false}, {1, false}, {2, false}, {4, true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.sub);
        CCompChannelSettings d;
        NewTimedEmg(d);
        d.m_functionOption = row.sub;
        d.m_parameters[3] = 42.5;
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d, nullptr);
        wxWindow* button = wxWindow::FindWindowById(D::ID_MVC_BUTTON, &dialog);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsShown(), row.shown);
        EXPECT_EQ(wxWindow::FindWindowById(D::ID_MVC, &dialog)->IsShown(), row.shown);
        // No source channel: no preview.
        EXPECT_FALSE(wxWindow::FindWindowById(D::ID_PREVIEW, &dialog)->IsShown());
        EXPECT_FALSE(wxWindow::FindWindowById(D::ID_CHART, &dialog)->IsShown());
        EXPECT_FALSE(button->IsEnabled());
        CCompChannelSettings back = d;
        back.m_parameters[3] = 0;
        dialog.GetCompChSettingsFromDialog(back);
        EXPECT_EQ(back.m_parameters[3], 42.5);
    }
}

// A display channel of 1 kHz samples over the range bottom..top.
struct Trace
{
    CChannelUnitsSettings units;
    CDisplayChannel channel;
    std::vector<float> x;

    Trace(const std::vector<float>& samples, double top, double bottom)
        : channel(0, DISPLAY_KIND_ANALOG, &units), x(samples)
    {
        units.SetTop(top);
        units.SetBottom(bottom);
        channel.ResetDisplayBuffer(static_cast<int>(x.size()), 1);
        for (float v : x)
            channel.AppendValue(v);
    }
};

// Windowed measures done here, over the w samples centred on sample i (an even
// window reaches one sample further ahead).
double WindowRms(const std::vector<float>& x, size_t i, size_t w)
{
    double sum = 0;
    for (size_t k = i - (w - 1) / 2; k < i - (w - 1) / 2 + w; ++k)
        sum += static_cast<double>(x[k]) * x[k];
    return std::sqrt(sum / static_cast<double>(w));
}
double WindowArv(const std::vector<float>& x, size_t i, size_t w)
{
    double sum = 0;
    for (size_t k = i - (w - 1) / 2; k < i - (w - 1) / 2 + w; ++k)
        sum += std::fabs(x[k]);
    return sum / static_cast<double>(w);
}

TEST(RootMeanSquareDialog, PreviewRunsTheChannelsCalculationOverTheDisplayedSamples)
{
    // 4 s of a 50 Hz sine of amplitude 2 at 1 kHz, plus 0.5 offset the zero
    // period removes; the first second is quiet at the offset.
    const size_t n = 4000;
    std::vector<float> x(n);
    std::vector<float> centred(n);
    for (size_t i = 0; i < n; ++i)
    {
        const double s = i < 1000 ? 0.0 : 2.0 * std::sin(2.0 * std::numbers::pi * 50.0 * i / 1000.0);
        centred[i] = static_cast<float>(s);
        x[i] = static_cast<float>(s + 0.5);
    }
    Trace trace(x, 4.0, -4.0);
    for (const int sub : {0, 1, 4})
    {
        SCOPED_TRACE(sub);
        CCompChannelSettings d;
        d.m_functionType = 25;
        d.m_functionOption = sub;
        d.m_samplingRate = 1000;
        d.m_parameters[0] = 100; // 100 samples: five whole periods
        d.m_parameters[1] = 1;
        d.m_parameters[3] = 7;
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d, &trace.channel);
        EXPECT_TRUE(wxWindow::FindWindowById(D::ID_PREVIEW, &dialog)->IsShown());
        dialog.Preview();
        const CSampleStore& result = dialog.GetResult();
        ASSERT_EQ(result.size(), n);
        for (const size_t i : {1500u, 2222u, 3000u, 3899u})
        {
            const double expected = sub == 1 ? WindowArv(centred, i, 100) : WindowRms(centred, i, 100);
            EXPECT_NEAR(result[i], expected, 1e-4) << i;
        }
        // Whole periods of a sine of amplitude 2: RMS sqrt(2) exactly.
        if (sub != 1)
            EXPECT_NEAR(dialog.GetPreviewMaximum(), std::sqrt(2.0), 1e-4);
        // Both series: source in the lower half over -4..4, result in the upper.
        ASSERT_EQ(dialog.GetSourceSeries().size(), n);
        ASSERT_EQ(dialog.GetResultSeries().size(), n);
        EXPECT_NEAR(dialog.GetSourceSeries()[0], (0.5 + 4.0) * 0.5 / 8.0, 1e-6);
        EXPECT_NEAR(dialog.GetSourceSeries()[1005], (x[1005] + 4.0) * 0.5 / 8.0, 1e-6);
        const float lo = dialog.GetPreviewMinimum();
        const float hi = dialog.GetPreviewMaximum();
        EXPECT_NEAR(dialog.GetResultSeries()[2000], (result[2000] - lo) * 0.5 / (hi - lo) + 0.5, 1e-6);
        EXPECT_EQ(dialog.GetChart()->GetSeriesColours().size(), 2u);

        // The channel's definition is untouched by the preview.
        EXPECT_EQ(d.m_parameters[3], 7.0);
    }
}

TEST(RootMeanSquareDialog, MvcButtonTakesTheLargestRmsOfThePreview)
{
    // Amplitude 1 for 2 s, then 3 (the contraction): the MVC is 3 / sqrt(2).
    const size_t n = 4000;
    std::vector<float> x(n);
    for (size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>((i < 2000 ? 1.0 : 3.0) * std::sin(2.0 * std::numbers::pi * 50.0 * i / 1000.0));
    Trace trace(x, 5.0, -5.0);
    CCompChannelSettings d;
    NewTimedEmg(d);
    d.m_functionOption = 4;
    d.m_samplingRate = 1000;
    d.m_parameters[1] = 0;
    for (const bool previewFirst : {true, false})
    {
        SCOPED_TRACE(previewFirst);
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d, &trace.channel);
        if (previewFirst)
        {
            wxCommandEvent click(wxEVT_BUTTON, D::ID_PREVIEW);
            dialog.ProcessWindowEvent(click);
            ASSERT_TRUE(dialog.HasPreview());
        }
        // Without a preview the button runs it first.
        wxCommandEvent click(wxEVT_BUTTON, D::ID_MVC_BUTTON);
        dialog.ProcessWindowEvent(click);
        CCompChannelSettings back = d;
        dialog.GetCompChSettingsFromDialog(back);
        // The control shows six significant digits.
        EXPECT_NEAR(back.m_parameters[3], 3.0 / std::sqrt(2.0), 1e-5);
    }
}

TEST(RootMeanSquareDialog, EmptyOrFlatDisplayGivesAFiniteDrawing)
{
    CCompChannelSettings d;
    NewTimedEmg(d);
    d.m_samplingRate = 1000;
    d.m_parameters[3] = 9;
    {
        Trace empty({}, 1.0, -1.0);
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d, &empty.channel);
        dialog.Preview();
        EXPECT_TRUE(dialog.GetSourceSeries().empty());
        EXPECT_TRUE(dialog.GetResultSeries().empty());
        EXPECT_EQ(dialog.GetPreviewMaximum(), 0.0f);
        // Nothing displayed: the MVC keeps its value.
        wxCommandEvent click(wxEVT_BUTTON, D::ID_MVC_BUTTON);
        dialog.ProcessWindowEvent(click);
        CCompChannelSettings back = d;
        dialog.GetCompChSettingsFromDialog(back);
        EXPECT_EQ(back.m_parameters[3], 9.0);
    }
    {
        // A flat trace in a range of no height: every value of both series is a
        // finite height of its half.
        Trace flat(std::vector<float>(500, 2.0f), 2.0, 2.0);
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d, &flat.channel);
        dialog.Preview();
        for (float v : dialog.GetSourceSeries())
            EXPECT_TRUE(v >= 0.0f && v <= 0.5f);
        for (float v : dialog.GetResultSeries())
            EXPECT_TRUE(v >= 0.5f && v <= 1.0f);
    }
}

TEST(RootMeanSquareDialog, LongTraceIsDrawnAsLowestAndHighestPerColumn)
{
    // One spike in a long quiet trace must survive the cut-down for the chart.
    const size_t n = 200000;
    std::vector<float> x(n, 0.0f);
    x[123457] = 3.0f;
    Trace trace(x, 4.0, -4.0);
    CCompChannelSettings d;
    NewTimedEmg(d);
    d.m_samplingRate = 1000;
    d.m_parameters[1] = 0;
    D dialog(nullptr);
    dialog.SetCompChSettingsToDialog(d, &trace.channel);
    dialog.Preview();
    ASSERT_EQ(dialog.GetResult().size(), n);
    const auto& source = dialog.GetSourceSeries();
    EXPECT_EQ(source.size(), 2 * D::CHART_COLUMNS);
    EXPECT_NEAR(*std::max_element(source.begin(), source.end()), (3.0 + 4.0) * 0.5 / 8.0, 1e-6);
    const auto& result = dialog.GetResultSeries();
    EXPECT_EQ(result.size(), 2 * D::CHART_COLUMNS);
    EXPECT_FLOAT_EQ(*std::max_element(result.begin(), result.end()), 1.0f);
    // RMS of one spike of 3 in a 100-sample window.
    EXPECT_NEAR(dialog.GetPreviewMaximum(), 3.0 / std::sqrt(100.0), 1e-5);
}
} // namespace RootMeanSquareDialogTestFile
