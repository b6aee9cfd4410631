// The autocorrelation set-up dialog: the template it stores for marked regions of
// the displayed trace, first without a recording behind the display (values
// turned back from the normalised display samples), then for a display that
// shows the recording thinned four times, where the template must hold the
// recorded samples at the recording's rate.
#include "channelfunctions/AutoCorellationDialog.h"

#include "analysis/CompChannelSettings.h"
#include "charts/KymBaseChart.h"
#include "data/OnlineBlock.h"
#include "data/RecordedStretch.h"
#include "foundation/DiagnosticLog.h"
#include "support/OneChannelBlock.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>

#include <cmath>
#include <numbers>

namespace AutoCorellationDialogTestFile
{
using D = CAutoCorellationDialog;

TEST(AutoCorellationDialog, TemplateFromTheMarkedDisplaySamples)
{
    struct Row
    {
        const char* name;
        int32_t count;
        float first, second; // marker positions; negative: left where they start
        float bottom, top;
        size_t before;       // values in the list before
        size_t expectedCount;
        int32_t expectedFirst; // sample of the first value
    };
    const Row table[] = {
        {"markers where they start: 30 % and 60 %", 1000, -1, -1, 0, 1, 0, 300, 300},
        {"markers at 10.9 and 20.2", 1000, 10.9f, 20.2f, 0, 1, 0, 10, 10},
        {"markers the other way round", 1000, 20.2f, 10.9f, 0, 1, 0, 10, 10},
        {"both markers on one sample", 1000, 40.3f, 40.7f, 0, 1, 7, 0, 40},
        {"20 samples replace 50 values", 1000, 100, 120, -1, 1, 50, 20, 100},
        {"marker past the end", 100, 90, 150, -1, 1, 0, 10, 90},
        {"display range -1 to 1", 1000, 0, 4, -1, 1, 0, 4, 0},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.name);
        // Sample i of the display is i / count of the range: 0 bottom, 1 top.
        std::vector<float> samples(static_cast<size_t>(row.count));
        for (int32_t i = 0; i < row.count; ++i)
            samples[static_cast<size_t>(i)] = static_cast<float>(i) / static_cast<float>(row.count);
        CCompChannelSettings definition;
        definition.m_extraParameters.assign(row.before, 9.0);
        definition.m_parameters[0] = 3.0;
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(definition, samples.data(), row.count, row.top - row.bottom, row.bottom);
        if (row.first >= 0)
            dialog.GetChart()->SetCursorPositions(row.first, row.second);
        ASSERT_TRUE(dialog.GetCompChSettingsFromDialog(definition));
        ASSERT_EQ(definition.m_extraParameters.size(), row.expectedCount);
        for (size_t k = 0; k < row.expectedCount; ++k)
        {
            const double v = static_cast<double>(row.expectedFirst + static_cast<int32_t>(k)) / row.count;
            EXPECT_NEAR(definition.m_extraParameters[k], v * (row.top - row.bottom) + row.bottom, 1e-6) << k;
        }
        EXPECT_EQ(definition.m_parameters[0], 3.0);
    }
    // A quarter of the range -1..1 above the bottom is -0.5.
    const float quarter = 0.25f;
    CCompChannelSettings definition;
    D dialog(nullptr);
    dialog.SetCompChSettingsToDialog(definition, &quarter, 1, 2.0f, -1.0f);
    dialog.GetChart()->SetCursorPositions(0, 1);
    ASSERT_TRUE(dialog.GetCompChSettingsFromDialog(definition));
    EXPECT_EQ(definition.m_extraParameters, std::vector<double>{-0.5});
}

TEST(AutoCorellationDialog, NoSamplesHidesTheChartAndKeepsTheTemplate)
{
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "diag.log").string());
    SetDiagnosticLogPath(path);
    CCompChannelSettings definition;
    definition.m_extraParameters = {1.0, 2.0};
    {
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(definition, nullptr, 0, 1.0f, 0.0f);
        EXPECT_FALSE(dialog.GetChart()->IsShown());
        EXPECT_TRUE(dialog.GetCompChSettingsFromDialog(definition));
    }
    SetDiagnosticLogPath(wxEmptyString);
    EXPECT_EQ(definition.m_extraParameters, (std::vector<double>{1.0, 2.0}));
    wxString text;
    wxFFile(path).ReadAll(&text);
    EXPECT_EQ(text, "CAutoCorellationDialog::GetCompChSettingsFromDialog: m_num_points = 0\n");
}

TEST(AutoCorellationDialog, ThinnedDisplayGivesTheTemplateAtTheRecordingRate)
{
    // 4 s recorded at 1000/s, a sine of 250 samples a period; the display shows
    // every fourth sample (250 points a second), normalised to -1..1.
    constexpr int RECORDED = 4000;
    constexpr int SHOWN = 1000;
    auto signal = [](int k) { return static_cast<float>(std::sin(2.0 * std::numbers::pi * k / 250.0)); };
    std::vector<float> recorded(RECORDED);
    for (int k = 0; k < RECORDED; ++k)
        recorded[static_cast<size_t>(k)] = signal(k);
    std::list<COnlineBlock> blocks;
    FillOneChannelBlock(blocks.emplace_back(), 1000.0, recorded);
    std::vector<float> display(SHOWN);
    for (int p = 0; p < SHOWN; ++p)
        display[static_cast<size_t>(p)] = (signal(4 * p) + 1.0f) / 2.0f;

    struct Row
    {
        const char* name;
        float first, second;
        bool readable;
        size_t count;
        int firstSample;
    };
    const Row table[] = {
        // Display points 300 and 600 are 1.2 s and 2.4 s: samples 1200 to 2399.
        {"markers where they start", -1, -1, true, 1200, 1200},
        {"markers at 10.9 and 20.2: points 10 to 19", 10.9f, 20.2f, true, 40, 40},
        {"recording not readable", -1, -1, false, 2, 0},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.name);
        CCompChannelSettings definition;
        definition.m_extraParameters = {7.0, 8.0};
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(definition, display.data(), SHOWN, 2.0f, -1.0f);
        dialog.SetRecordedReader([&](int32_t first, int32_t end, std::vector<double>& values) {
            CRecordedStretch stretch;
            if (!row.readable || ReadRecordedStretch(blocks, 0, 0.0, 250.0, first, end, stretch) != 0)
                return false;
            values.assign(stretch.samples.begin(), stretch.samples.end());
            return true;
        });
        if (row.first >= 0)
            dialog.GetChart()->SetCursorPositions(row.first, row.second);
        EXPECT_EQ(dialog.GetCompChSettingsFromDialog(definition), row.readable);
        ASSERT_EQ(definition.m_extraParameters.size(), row.count);
        if (!row.readable)
        {
            EXPECT_EQ(definition.m_extraParameters, (std::vector<double>{7.0, 8.0}));
            continue;
        }
        for (size_t k = 0; k < row.count; ++k)
            ASSERT_EQ(definition.m_extraParameters[k], signal(row.firstSample + static_cast<int>(k))) << k;
    }
}
} // namespace AutoCorellationDialogTestFile
