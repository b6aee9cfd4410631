// The periodic set-up dialog: the detection band in percent of the source's
// displayed range or in its units, its level lines on the preview, the source
// list, the two ways in, the extra parameters, and the rate the channel then
// computes on a recorded wave. Expected values are worked out by hand from the
// threshold model (upper = T + W/2, lower = T - W/2; p % of [bottom, top] is
// bottom + R p / 100) and, for the rate, from the wave's period.
#include "channelfunctions/PeriodicSetupDlg.h"

#include "../frame/DialogAnswers.h"
#include "RateSetupRecording.h"
#include "SourceChannelSettings.h"
#include "SpinDoubleActions.h"
#include "analysis/CompChannelSettings.h"
#include "channels/ChannelUnitsSettings.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "computed/KymOnlineGenericFn.h"
#include "DiagnosticLines.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <array>
#include <cmath>

namespace PeriodicSetupDlgTestFile
{
using D = CPeriodicSetupDlg;
using namespace setup_harness;

// Returns a function that fills in a definition, so a table row or the fixture can hold the record
// before any dialog exists. p1 and p2 are the upper and lower level in the source's units, p3 and
// p4 the threshold and tolerance in percent. The records here with -1 for p3 open in units, those
// with a positive p3 as percentages.
auto Band(double p1, double p2, double p3, double p4, int sub = 0, int source = 0)
{
    // Captures by value, because the returned function runs after Band has returned and its
    // arguments are gone.
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 1;
        d.m_functionOption = sub;
        // Both source slots start on the same channel. The dialog's source list changes slot 1
        // alone, so a test can see afterwards which slot was written.
        d.m_sourceChannels[0] = source;
        d.m_sourceChannels[1] = source;
        d.m_parameters[0] = p1;
        d.m_parameters[1] = p2;
        d.m_parameters[2] = p3;
        d.m_parameters[3] = p4;
    };
}
// Starts from a default definition, so whatever the given function does not set keeps its default.
CCompChannelSettings Definition(const std::function<void(CCompChannelSettings&)>& make)
{
    CCompChannelSettings d;
    make(d);
    return d;
}

// Searches below this dialog only, so another open dialog with the same ids does not interfere;
// reassigning the pointer from Open has two alive for a moment. The cast gives null for an absent
// id or another kind of control, so the id must be that of a spin.
CSpinDouble* Spin(D& dialog, int id)
{
    return dynamic_cast<CSpinDouble*>(wxWindow::FindWindowById(id, &dialog));
}
// The id must be that of a static text, since the result of the cast is dereferenced at once.
wxString Label(D& dialog, int id)
{
    return dynamic_cast<wxStaticText*>(wxWindow::FindWindowById(id, &dialog))->GetLabel();
}
// What the chart does while the user drags its lines.
void Drag(D& dialog, float first, float second)
{
    // The positions go into the chart before the event is sent, because the event itself carries
    // none. They run from -1 at the bottom of the displayed range to 1 at its top: 60 % is 2 x 0.6
    // - 1 = 0.2.
    dialog.GetChart()->m_cursor_pos[0] = first;
    dialog.GetChart()->m_cursor_pos[1] = second;
    wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
    // The handler has finished when this call returns, so a test can check the spins and lines
    // directly after it.
    dialog.GetChart()->ProcessWindowEvent(moved);
}
void Pick(D& dialog, int id)
{
    auto* radio = dynamic_cast<wxRadioButton*>(wxWindow::FindWindowById(id, &dialog));
    // SetValue changes the button without sending an event, so the event of a real click is built
    // and sent by hand.
    radio->SetValue(true);
    wxCommandEvent picked(wxEVT_RADIOBUTTON, id);
    picked.SetInt(1);
    radio->ProcessWindowEvent(picked);
}
// The line is a position in the list and not a channel number; the two differ once a channel is
// left out or a computed channel is listed.
void ChooseSource(D& dialog, int line)
{
    dialog.GetSourceList()->SetSelection(line);
    wxCommandEvent chosen(wxEVT_COMBOBOX, D::ID_SOURCE);
    chosen.SetInt(line);
    dialog.GetSourceList()->ProcessWindowEvent(chosen);
}
// Compares the cursors by index. On opening, cursor 0 is the upper level, but a drag that crosses
// the lines leaves it the lower one, so such a case passes the smaller value first. The margin
// covers the float rounding of the positions.
void ExpectLines(D& dialog, float upper, float lower)
{
    EXPECT_NEAR(dialog.GetChart()->m_cursor_pos[0], upper, 1e-5);
    EXPECT_NEAR(dialog.GetChart()->m_cursor_pos[1], lower, 1e-5);
}

// ---------------------------------------------------------------- without a document

TEST(PeriodicSetupDlg, ExtraParametersAndTheAveragingRow)
{
    struct Row
    {
        const char* name;
        // In order: averaging time, artifact removal, lowest rate, highest rate, compensation. A
        // stored list may be shorter, which is what the rows vary.
        std::vector<double> extra;
        int sub;
        bool averaging;        // the row shown
        double average, lowest, highest;
        bool artifact, compensate;
    };
    // The flag and the two rates count only when the fourth value is there: {3, 1, 40} shows
    // artifact removal off and both rates at 0, although a 1 and a 40 are stored. A NaN flag
    // compares unequal to 0, so it reads as on.
    const Row rows[] = {
        {"five values, Count shows the averaging", {2.75, 1, 40, 180, 1}, 11, true, 2.75, 40, 180, true, true},
        {"four values: no compensation", {3, 1, 40, 180}, 0, false, 3, 40, 180, true, false},
        {"three values: no artifact removal, rates at 0", {3, 1, 40}, 0, false, 3, 0, 0, false, false},
        {"none", {}, 1, false, 0, 0, 0, false, false},
        {"a NaN enables", {0, std::nan(""), 10, 20, 0}, 0, false, 0, 10, 20, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CCompChannelSettings d = Definition(Band(3, 1, 50, 20, row.sub));
        d.m_extraParameters = row.extra;
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d, "mV", 10.0f, 0.0f, nullptr, 0);
        EXPECT_EQ(dialog.IsAveragingShown(), row.averaging);
        EXPECT_DOUBLE_EQ(Spin(dialog, D::ID_AVERAGE)->GetValue(), row.average);
        EXPECT_DOUBLE_EQ(Spin(dialog, D::ID_LOWEST_RATE)->GetValue(), row.lowest);
        EXPECT_DOUBLE_EQ(Spin(dialog, D::ID_HIGHEST_RATE)->GetValue(), row.highest);
        auto* artifact = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(D::ID_ARTIFACT, &dialog));
        auto* compensate = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(D::ID_COMPENSATE, &dialog));
        EXPECT_EQ(artifact->GetValue(), row.artifact);
        EXPECT_EQ(compensate->GetValue(), row.compensate);
        // The write-back always has five values, the averaging time cut to whole seconds.
        CCompChannelSettings back = d;
        dialog.GetCompChSettingsFromDialog(back);
        // A 2.75 comes back as 2, and {3, 1, 40} comes back as {3, 0, 0, 0, 0}: what was not shown
        // is written as 0, and a NaN flag becomes a plain 1.
        EXPECT_EQ(back.m_extraParameters,
                  (std::vector<double>{std::trunc(row.average), row.artifact ? 1.0 : 0.0, row.lowest, row.highest,
                                       row.compensate ? 1.0 : 0.0}));
    }
}

// The same 2, 97 and 0.1 are changed when the dialog opens on a document, so the limits belong to
// that path and not to the spins.
TEST(PeriodicSetupDlg, SourceFixedPathShowsPercentagesUnlimited)
{
    struct Row
    {
        const char* name;
        double p3, p4;
        const char* threshold;
        const char* tolerance;
    };
    // The threshold spin runs 1 to 99 and the tolerance 0 to 40 on this path.
    const Row rows[] = {
        {"2 stays 2", 2, 10, "2", "10"},
        {"97 stays 97", 97, 10, "97", "10"},
        {"a tolerance of 0.1 stays 0.1", 50, 0.1, "50", "0.1"},
        {"held to the spins' ranges", 0.5, 55, "1", "40"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        D dialog(nullptr);
        // The record's levels are 0 and 0, so the numbers shown can only come from its
        // percentages. The range is passed as top, then bottom.
        dialog.SetCompChSettingsToDialog(Definition(Band(0, 0, row.p3, row.p4)), "mV", 10.0f, 0.0f, nullptr, 0);
        // The text is compared and not the value, so the number of decimals shown is checked too:
        // 50 must not read 50.0.
        EXPECT_EQ(ShownText(Spin(dialog, D::ID_THRESHOLD)), row.threshold);
        EXPECT_EQ(ShownText(Spin(dialog, D::ID_TOLERANCE)), row.tolerance);
        EXPECT_TRUE(dialog.IsPercentMode());
        EXPECT_EQ(Label(dialog, D::ID_THRESHOLD_UNIT), "Percentage of data viewed in graph");
        EXPECT_FALSE(dialog.GetSourceList()->IsShown());
        EXPECT_FALSE(dialog.IsPreviewShown());
    }
}

// A percentage band is stored as levels and percentages together; a band in units stores its
// levels and -1 for both percentages.
TEST(PeriodicSetupDlg, OkStoresTheLevelsOfTheModeShown)
{
    // Range 0 to 10 (R = 10).
    struct Row
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        int control;
        Action action;
        // Upper level, lower level, threshold in percent, tolerance in percent, in the order of
        // the record's parameters.
        std::array<double, 4> expected;
    };
    // 75 % with 4 % of the range 0 to 10 is 7.5 +- 0.2, so 7.7 and 7.3. Levels 3 and 1 open as
    // threshold 2 with tolerance 2; typing 6 over the threshold keeps the tolerance and gives 6 +-
    // 1, so 7 and 5.
    const Row rows[] = {
        {"percent 20 with 10: levels 2 +- 0.5", Band(0, 0, 20, 10), D::ID_THRESHOLD, TypeNumber("20"),
         {2.5, 1.5, 20, 10}},
        {"percent typed 75 with 4", Band(0, 0, 20, 10), D::ID_THRESHOLD, TypeNumber("75"), {7.7, 7.3, 75, 4}},
        {"absolute 3 and 1: -1 and -1 are written", Band(3, 1, -1, -1), D::ID_TOLERANCE, TypeNumber("2"),
         {3, 1, -1, -1}},
        {"absolute typed threshold 6", Band(3, 1, -1, -1), D::ID_THRESHOLD, TypeNumber("6"), {7, 5, -1, -1}},
        {"absolute whatever percentages the record held", Band(3, 1, -1, -7), D::ID_TOLERANCE, TypeNumber("2"),
         {3, 1, -1, -1}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CCompChannelSettings d = Definition(row.stored);
        D dialog(nullptr);
        dialog.SetCompChSettingsToDialog(d, "mV", 10.0f, 0.0f, nullptr, 0);
        ASSERT_TRUE(row.action(wxWindow::FindWindowById(row.control, &dialog)));
        // A row has room for one action, so the second field of this case is typed here. The name
        // is compared as a std::string, since == on two char pointers would compare addresses.
        if (row.name == std::string("percent typed 75 with 4"))
            ASSERT_TRUE(TypeNumber("4")(Spin(dialog, D::ID_TOLERANCE)));
        dialog.GetCompChSettingsFromDialog(d);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(d.m_parameters[k], row.expected[static_cast<size_t>(k)], 1e-6) << "param" << k + 1;
        EXPECT_EQ(d.m_sourceChannels[1], 0) << "the source stays on this path";
    }
}

TEST(PeriodicSetupDlg, SourceListOffersTheChannelsBeforeThisOne)
{
    CAcquisitionSettings settings = source_channels::Make(Band(0, 0, 50, 20, 0, 3));
    D dialog(nullptr);
    // The last argument is the index of the computed channel being set up. With 2, the list ends
    // at the computed channels 0 and 1, so a channel cannot be made its own source.
    dialog.SetSourceChannels(settings, nullptr, 2);
    EXPECT_EQ(source_channels::Items(*dialog.GetSourceList()),
              (std::vector<wxString>{"ECG I", "ECG II", "Pressure", "Stim", "Trigger", "Calc A", "Calc B"}));
    EXPECT_EQ(dialog.GetSourceList()->GetSelection(), 2);
    EXPECT_FALSE(dialog.IsPreviewShown()) << "no document, no display";
    // Chosen by the user: ch2 follows; typed text naming none keeps it.
    ChooseSource(dialog, 5);
    CCompChannelSettings back = settings.GetCompChannelSettings()[2];
    dialog.GetCompChSettingsFromDialog(back);
    EXPECT_EQ(back.m_sourceChannels[1], 128);
    EXPECT_EQ(back.m_sourceChannels[0], 3) << "ch1 is not this dialog's";
    source_channels::TypeOver(dialog.GetSourceList());
    // A fresh copy of the definition puts the stored 3 back, so the next check is not met by the
    // 128 written before.
    back = settings.GetCompChannelSettings()[2];
    dialog.GetCompChSettingsFromDialog(back);
    EXPECT_EQ(back.m_sourceChannels[1], 3);
}

// ---------------------------------------------------------------- on a document

class PeriodicSetupDlgTest : public CRateSetupRecordingFixture
{
protected:
    // Channel 0 over 0 to 10, channel 1 over -5 to 15; a sine of 1.25 Hz at 100 Hz
    // (80 samples a period) on channel 0.
    void SetUp() override
    {
        // The base fixture has to be set up first, since the recording and its displays are made
        // on what it provides.
        CRateSetupRecordingFixture::SetUp();
        // 1000 samples are 10 s, or 12.5 periods of the sine. It runs between 1 and 9 mV and peaks
        // at sample 20, a quarter period in, which the preview checks use. The two ranges differ
        // in height and bottom, so a level worked out on the wrong one shows.
        Record(100, 1000,
               {{"Pulse", "mV", 10.0, 0.0, [](int i) { return static_cast<float>(5.0 + 4.0 * std::sin(2 * M_PI * i / 80.0)); }},
                {"Flow", "L/s", 15.0, -5.0, [](int i) { return static_cast<float>(i % 50); }}});
        // Asserted here because the tests rely on both displays for the preview and the ranges.
        ASSERT_NE(Display(0), nullptr);
        ASSERT_NE(Display(1), nullptr);
    }
    // Kept as a member so that a test can take the channel's definition from it after Open. Each
    // call of Open replaces it.
    CAcquisitionSettings m_settings;
    // Opens the dialog by the document path, on computed channel 0 with the stored band. The
    // caller owns the dialog.
    std::unique_ptr<D> Open(const std::function<void(CCompChannelSettings&)>& stored)
    {
        m_settings = WithComputed({Definition(stored)});
        auto dialog = std::make_unique<D>(m_frame);
        dialog->SetSourceChannels(m_settings, m_doc.get(), 0);
        return dialog;
    }
};

TEST_F(PeriodicSetupDlgTest, AbsoluteBandShowsInTheSourceUnitsWithItsLines)
{
    auto dialog = Open(Band(3, 1, -1, -1));
    EXPECT_FALSE(dialog->IsPercentMode());
    // Levels 3 and 1 have their middle at 2 and lie 2 apart.
    EXPECT_DOUBLE_EQ(Spin(*dialog, D::ID_THRESHOLD)->GetValue(), 2.0);
    EXPECT_DOUBLE_EQ(Spin(*dialog, D::ID_TOLERANCE)->GetValue(), 2.0);
    EXPECT_EQ(Label(*dialog, D::ID_THRESHOLD_UNIT), "mV");
    EXPECT_EQ(Label(*dialog, D::ID_TOLERANCE_UNIT), "mV");
    EXPECT_TRUE(dialog->IsPreviewShown());
    // 20 % +- 10 %.
    ExpectLines(*dialog, -0.4f, -0.8f);
    // The preview is the source's display on the chart's scale.
    ASSERT_EQ(dialog->GetPreview().size(), 1000u);
    // Sample 20 is the peak, 9 mV, so 0.9 of the range. The preview runs from 0 to 1, unlike the
    // lines, which run from -1 to 1.
    EXPECT_NEAR(dialog->GetPreview()[20], (5.0 + 4.0) / 10.0, 1e-6);

    // Another source: percentage mode with the band carried over, 20 and 20, and
    // OK's levels for the new range (-5 to 15: -1 +- 2).
    ChooseSource(*dialog, 1);
    EXPECT_TRUE(dialog->IsPercentMode());
    // 2 mV is 20 % of 0 to 10, and so is the tolerance of 2 mV. The percentages are kept and the
    // levels move: on -5 to 15 the threshold is -5 + 20 x 0.2 = -1 and the tolerance 4, giving 1
    // and -3.
    EXPECT_DOUBLE_EQ(Spin(*dialog, D::ID_THRESHOLD)->GetValue(), 20.0);
    EXPECT_DOUBLE_EQ(Spin(*dialog, D::ID_TOLERANCE)->GetValue(), 20.0);
    EXPECT_EQ(Label(*dialog, D::ID_THRESHOLD_UNIT), "Percentage of data viewed in graph");
    CCompChannelSettings back = m_settings.GetCompChannelSettings()[0];
    dialog->GetCompChSettingsFromDialog(back);
    EXPECT_EQ(back.m_sourceChannels[1], 1);
    EXPECT_NEAR(back.m_parameters[0], 1.0, 1e-6);
    EXPECT_NEAR(back.m_parameters[1], -3.0, 1e-6);
    EXPECT_EQ(back.m_parameters[2], 20.0);
    EXPECT_EQ(back.m_parameters[3], 20.0);
}

TEST_F(PeriodicSetupDlgTest, PercentagesFromTheDocumentAreLimited)
{
    struct Row
    {
        double p3, p4, shownT, shownW;
    };
    // The first three rows are changed on opening; the last one, 5 with 0.2, passes as it is.
    const Row rows[] = {{2, 10, 5, 10}, {97, 10, 95, 10}, {50, 0.1, 50, 0.2}, {5, 0.2, 5, 0.2}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.p3);
        auto dialog = Open(Band(0, 0, row.p3, row.p4));
        EXPECT_TRUE(dialog->IsPercentMode());
        EXPECT_DOUBLE_EQ(Spin(*dialog, D::ID_THRESHOLD)->GetValue(), row.shownT);
        EXPECT_DOUBLE_EQ(Spin(*dialog, D::ID_TOLERANCE)->GetValue(), row.shownW);
        // The lines follow the percentages shown, not those stored: 2 with 10 is shown as 5 with
        // 10, so they stand at 10 % and 0 %, which is -0.8 and -1.
        ExpectLines(*dialog, D::PercentToLine(row.shownT + row.shownW / 2), D::PercentToLine(row.shownT - row.shownW / 2));
    }
}

TEST_F(PeriodicSetupDlgTest, DraggedLinesSetTheBandBetweenOneAnd99Percent)
{
    struct Row
    {
        const char* name;
        bool percent;
        float first, second;
        double threshold, tolerance; // the spins afterwards
        // Upper is where cursor 0 is expected and lower where cursor 1 is; in the rows with
        // crossed lines the first value is the smaller.
        float upper, lower;          // where the lines are put back
    };
    // Range 0 to 10.
    const Row rows[] = {
        {"percent: 60 % and 20 %", true, 0.2f, -0.6f, 40, 40, 0.2f, -0.6f},
        {"percent: to the very bottom and the top, 1 and 99", true, -1.3f, 1.2f, 50, 98, -0.98f, 0.98f},
        {"percent: the first line dragged below the second stays the one dragged", true, -0.6f, 0.2f, 40, 40, -0.6f,
         0.2f},
        {"percent: both at the bottom", true, -1.0f, -1.0f, 1, 0, -0.98f, -0.98f},
        {"absolute: 60 % and 20 % of 0 to 10", false, 0.2f, -0.6f, 4, 4, 0.2f, -0.6f},
        {"absolute: the top is 99 %", false, 1.0f, 0.5f, 8.7, 2.4, 0.98f, 0.5f},
    };
    // Each row opens its own dialog, so no drag starts from the band of the one before. In units,
    // 1.0 is held to 99 %, so 9.9 mV, and 0.5 is 7.5 mV: the threshold is 8.7 and the tolerance
    // 2.4.
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto dialog = Open(row.percent ? Band(0, 0, 50, 20) : Band(6, 4, -1, -1));
        Drag(*dialog, row.first, row.second);
        EXPECT_NEAR(Spin(*dialog, D::ID_THRESHOLD)->GetValue(), row.threshold, 1e-5);
        EXPECT_NEAR(Spin(*dialog, D::ID_TOLERANCE)->GetValue(), row.tolerance, 1e-5);
        ExpectLines(*dialog, row.upper, row.lower);
    }
    // Typing moves the lines: percent 30 with 10 is 35 % and 25 %.
    auto dialog = Open(Band(0, 0, 50, 20));
    ASSERT_TRUE(TypeNumber("30")(Spin(*dialog, D::ID_THRESHOLD)));
    ASSERT_TRUE(TypeNumber("10")(Spin(*dialog, D::ID_TOLERANCE)));
    ExpectLines(*dialog, -0.3f, -0.5f);
}

TEST_F(PeriodicSetupDlgTest, SwitchingModesConvertsAndLeavesTheLines)
{
    auto dialog = Open(Band(0, 0, 20, 10));
    // 20 % with 10 % gives lines at 25 % and 15 %.
    ExpectLines(*dialog, -0.5f, -0.7f);
    Pick(*dialog, D::ID_USE_ABSOLUTE);
    EXPECT_NEAR(Spin(*dialog, D::ID_THRESHOLD)->GetValue(), 2.0, 1e-6);
    EXPECT_NEAR(Spin(*dialog, D::ID_TOLERANCE)->GetValue(), 1.0, 1e-6);
    EXPECT_EQ(Label(*dialog, D::ID_TOLERANCE_UNIT), "mV");
    ExpectLines(*dialog, -0.5f, -0.7f);
    CCompChannelSettings back;
    dialog->GetCompChSettingsFromDialog(back);
    EXPECT_NEAR(back.m_parameters[0], 2.5, 1e-6);
    EXPECT_NEAR(back.m_parameters[1], 1.5, 1e-6);
    EXPECT_EQ(back.m_parameters[2], -1.0);
    EXPECT_EQ(back.m_parameters[3], -1.0);
    Pick(*dialog, D::ID_USE_PERCENT);
    // The margin is wider than for the first conversion, as the values have gone to units and
    // back.
    EXPECT_NEAR(Spin(*dialog, D::ID_THRESHOLD)->GetValue(), 20.0, 1e-4);
    EXPECT_NEAR(Spin(*dialog, D::ID_TOLERANCE)->GetValue(), 10.0, 1e-4);
    ExpectLines(*dialog, -0.5f, -0.7f);
}

// A source whose displayed range has no height gives no percentages: the modes
// cannot be switched, and the stored levels come back as they were.
TEST_F(PeriodicSetupDlgTest, RangeOfNoHeightKeepsTheStoredLevels)
{
    // Set before Open, so the dialog meets the range without height from the start. A percentage
    // would need a division by that height.
    Display(0)->SetScale(4.0, 4.0);
    auto dialog = Open(Band(30, 10, -1, -1));
    EXPECT_FALSE(dialog->IsPercentMode());
    EXPECT_FALSE(wxWindow::FindWindowById(D::ID_USE_PERCENT, dialog.get())->IsEnabled());
    EXPECT_FALSE(wxWindow::FindWindowById(D::ID_USE_ABSOLUTE, dialog.get())->IsEnabled());
    // The drag must have no effect, since a line position cannot be turned into a level here.
    Drag(*dialog, 0.5f, -0.5f);
    CCompChannelSettings back;
    dialog->GetCompChSettingsFromDialog(back);
    EXPECT_EQ(back.m_parameters[0], 30.0);
    EXPECT_EQ(back.m_parameters[1], 10.0);
    // Levels outside the displayed range are not cut to it either.
    Display(0)->SetScale(10.0, 0.0);
    dialog = Open(Band(30, 10, -1, -1));
    dialog->GetCompChSettingsFromDialog(back);
    EXPECT_EQ(back.m_parameters[0], 30.0);
    EXPECT_EQ(back.m_parameters[1], 10.0);
    // On 0 to 10 the level 30 would be at 300 % and 10 is at 100 %. The lines stop at the top of
    // the chart while the stored levels stay as they were.
    ExpectLines(*dialog, 1.0f, 1.0f);
}

// The band set in the dialog over the recorded sine: the channel counts one cycle
// every 80 samples, 60 x 100 / 80 = 75 per minute, both with the levels stored
// and with the levels it derives from the percentages and the displayed range.
TEST_F(PeriodicSetupDlgTest, ChannelSetUpInTheDialogCountsTheWavesRate)
{
    auto dialog = Open(Band(0, 0, 50, 20));
    Drag(*dialog, 0.2f, -0.2f); // 60 % and 40 %: 5 +- 1 mV
    // The drag leaves the percentages at 50 and 20 but fills in the levels, which were 0 and 0 in
    // the record.
    CCompChannelSettings d = m_settings.GetCompChannelSettings()[0];
    dialog->GetCompChSettingsFromDialog(d);
    EXPECT_NEAR(d.m_parameters[0], 6.0, 1e-6);
    EXPECT_NEAR(d.m_parameters[1], 4.0, 1e-6);
    // The rate depends on time, so the definition needs the rate of the recording.
    d.m_samplingRate = 100.0;
    CChannelUnitsSettings range;
    range.SetTop(10.0);
    range.SetBottom(0.0);
    // The cast gives both entries the same pointer type, which the braced list needs to be
    // deduced. Without units the function has the stored levels to go by; with them it works out
    // 50 % +- 10 % of 0 to 10, again 6 and 4.
    for (CChannelUnitsSettings* units : {static_cast<CChannelUnitsSettings*>(nullptr), &range})
    {
        SCOPED_TRACE(units ? "levels from the percentages" : "stored levels");
        CCompChannelSettings run = d;
        // The definition holds a plain pointer to the range, which therefore has to outlive the
        // function built from it.
        run.m_sourceUnits[0] = run.m_sourceUnits[1] = units;
        int32_t code = 0;
        std::unique_ptr<CKymOnlineGenericFn> rate = BuildOnlineFunction(run, nullptr, code);
        ASSERT_TRUE(rate);
        std::array<float, CKymOnlineGenericFn::FRAME_SIZE> frame{};
        float last = 0.0f;
        for (float v : m_samples[0])
        {
            // The sample of the first source goes into element 0; the rest of the frame stays 0.
            frame[0] = v;
            last = rate->Calculate(frame.data());
        }
        // The last output is checked, after more than twelve cycles, when the start of the wave no
        // longer matters.
        EXPECT_FLOAT_EQ(last, 75.0f);
    }
}

// The cardiac functions that detect cycles open on their first source's display,
// through the dispatcher with the document: its samples are the preview, and the
// source list is not offered.
TEST_F(PeriodicSetupDlgTest, CardiacFunctionOpensOnItsFirstSourcesDisplay)
{
    CCompChannelSettings hrv = Definition(Band(0, 0, 50, 20, 5, 0));
    hrv.m_functionType = 11;
    // Differs from the first source, so opening on the wrong slot or writing to this one would
    // show.
    hrv.m_sourceChannels[1] = 7;
    CAcquisitionSettings settings = WithComputed({hrv});
    CDialogAnswers answers;
    // The answer is queued before the dialog opens, because the set-up call does not return until
    // the dialog is closed. What it returns is taken as the button pressed.
    answers.answers.push_back([](wxDialog* shown) {
        auto* dialog = dynamic_cast<D*>(shown);
        // A fatal assertion returns void and cannot stand in a function that returns int, so the
        // null case is left by hand with Cancel.
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        EXPECT_FALSE(dialog->GetSourceList()->IsShown());
        EXPECT_TRUE(dialog->IsPreviewShown());
        EXPECT_EQ(dialog->GetPreview().size(), 1000u);
        EXPECT_NEAR(dialog->GetPreview()[20], 0.9, 1e-6);
        EXPECT_EQ(dialog->GetRangeTop(), 10.0f);
        Drag(*dialog, 0.2f, -0.2f);
        return static_cast<int>(wxID_OK);
    });
    // 128 is the first computed channel, index 0 in the settings.
    AppResources::OnFnSetup(&settings, 128, m_frame, m_doc.get());
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Periodic Setup");
    const CCompChannelSettings& after = settings.GetCompChannelSettings()[0];
    // With no source list offered, OK leaves the second slot as it was.
    EXPECT_EQ(after.m_sourceChannels[1], 7);
    EXPECT_NEAR(after.m_parameters[0], 6.0, 1e-6);
    EXPECT_NEAR(after.m_parameters[1], 4.0, 1e-6);
    EXPECT_EQ(after.m_parameters[2], 50.0);
    EXPECT_EQ(after.m_parameters[3], 20.0);
}

TEST_F(PeriodicSetupDlgTest, DiagnosticLineOfTheFourParameters)
{
    auto dialog = Open(Band(3, 1, -1, -1));
    CCompChannelSettings back;
    // The dialog is opened outside the captured call, so the lines compared are those of the
    // write-back alone.
    EXPECT_EQ(DiagnosticLinesOf([&] { dialog->GetCompChSettingsFromDialog(back); }), "CPeriodicSetupDlg::GetCompChSettingsFromDialog: param1 = 3.000000 param2 = 1.000000 param3 = "
                    "-1.000000 param4 = -1.000000\n");
}
} // namespace PeriodicSetupDlgTestFile
