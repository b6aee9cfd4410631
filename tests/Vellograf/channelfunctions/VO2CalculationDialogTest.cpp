// The VO2/VCO2 set-up through the dispatcher on a recording: an O2 channel
// displayed over 15 .. 21 % (R = 6) and a volume channel. Expected band edges are
// worked by hand: in percent, edges = 15 + 6 T / 100 +- 6 W / 200.
#include "channelfunctions/VO2CalculationDialog.h"

#include "../frame/DialogAnswers.h"
#include "RecordedChannelsFixture.h"
#include "SourceChannelSettings.h"
#include "charts/ChartEvents.h"
#include "charts/KymBaseChart.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <array>
#include <cmath>
#include <functional>

namespace VO2CalculationDialogTestFile
{
using D = CVO2CalculationDialog;

// Drives the set-up through AppResources::OnFnSetup with no user present: Run queues a callback
// that works the open dialog and returns the button it closes with. The cases then compare what
// the dispatcher has left in the settings.
class VO2CalculationDialogTest : public CRecordedChannelsFixture
{
protected:
    void SetUp() override
    {
        // The test runner calls only this override, so the base set-up has to be called by hand,
        // before Record and Module() are used.
        CRecordedChannelsFixture::SetUp();
        // The top comes before the bottom. The O2 signal swings over 16 .. 20 only, inside the
        // displayed 15 .. 21, so a band taken from the data would show up as wrong: 20 % would be
        // 0.8 wide instead of 1.2.
        Record({{"O2", 21.0, 15.0, true, [](int i) { return static_cast<float>(18.0 + 2.0 * std::sin(i * 0.05)); }},
                {"Volume", 3.0, 0.0, true, [](int i) { return static_cast<float>(1.5 + std::sin(i * 0.05)); }}},
               100, 2000);
        m_settings = Module().GetAcquisitionSettings();
        // This channel and one after it, which is never offered.
        m_settings.GetCompChannelSettings().resize(2);
        // Resized together with the channel list, since both are indexed by the computed channel.
        m_settings.GetComputedUnitsSettings().resize(2);
        m_settings.GetComputedUnitsSettings()[1].SetTitle("Later");
    }

    // Opens the set-up of computed channel 0 with `stored`; `user` acts in the
    // open dialog, which then ends with `button`.
    CCompChannelSettings Run(std::function<void(CCompChannelSettings&)> stored, std::function<void(D&)> user,
                             int button)
    {
        // Works on a copy, so that what one case stores does not reach the next and m_settings
        // stays as SetUp left it.
        CAcquisitionSettings settings = m_settings;
        CCompChannelSettings& d = settings.GetCompChannelSettings()[0];
        d.m_functionType = 4;
        d.m_functionOption = 3;
        d.m_sourceChannels[0] = 0;
        d.m_sourceChannels[1] = 1;
        // Runs after the defaults above, so that a case can replace them; the label cases put
        // sub-type 4 over the 3 this way.
        stored(d);
        CDialogAnswers answers;
        // Has to be queued before OnFnSetup, which opens the dialog and comes back only when it
        // has ended. The locals captured by reference outlive that call.
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* vo2 = dynamic_cast<D*>(dialog);
            if (!vo2)
            {
                // ADD_FAILURE, because the fatal ASSERT macros return without a value and cannot
                // be used in a lambda that returns int. The casts keep the deduced return types
                // alike: button is an int, wxID_CANCEL an enumerator.
                ADD_FAILURE() << "not the set-up dialog: " << dialog->GetTitle() << " / " << dialog->GetName();
                return static_cast<int>(wxID_CANCEL);
            }
            // Read while the dialog is still open and before the user's part can change anything
            // in it.
            offered = source_channels::Items(*vo2->GetGasList());
            if (user)
                user(*vo2);
            return button;
        });
        // 128 stands for computed channel 0, the entry that d refers to.
        AppResources::OnFnSetup(&settings, 128, m_frame, m_doc.get());
        // Run returns a value, so ASSERT_EQ cannot be used here either; the check for an empty
        // list protects the access to the first title.
        EXPECT_EQ(answers.titles.size(), 1u);
        if (!answers.titles.empty())
            EXPECT_EQ(answers.titles[0], wxS("Metabolic Calculation Dialog"));
        return settings.GetCompChannelSettings()[0];
    }

    // p1 and p2 are the upper and the lower edge, p3 and p4 the threshold and the tolerance in
    // percent. -1 for both percentages marks a band given by its edges; 0 still counts as percent.
    static void Band(CCompChannelSettings& d, double p1, double p2, double p3, double p4)
    {
        d.m_parameters[0] = p1;
        d.m_parameters[1] = p2;
        d.m_parameters[2] = p3;
        d.m_parameters[3] = p4;
    }
    static void Pick(wxRadioButton* radio)
    {
        // In wxWidgets SetValue sends no event, so the conversion between the modes starts only
        // with the event sent below.
        radio->SetValue(true);
        wxCommandEvent event(wxEVT_RADIOBUTTON, radio->GetId());
        event.SetEventObject(radio);
        radio->ProcessWindowEvent(event);
    }

    CAcquisitionSettings m_settings;
    // Entries of the gas list, written by the callback in Run so that they can be compared after
    // the dialog is gone.
    std::vector<wxString> offered;
};

TEST_F(VO2CalculationDialogTest, StoresTheBandChannelsAndSubject)
{
    struct Case
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        std::function<void(D&)> user;
        int button;
        // Upper edge, lower edge, threshold and tolerance in percent, compared to 1e-4 because
        // values such as 33.3333 are rounded here.
        std::array<double, 4> p;
        // Compared exactly and with its length: {70} after Cancel shows that the second value was
        // not filled in.
        std::vector<double> extra;
    };
    const Case cases[] = {
        // 15 + 3 +- 0.6.
        {"percent 50 / 20", [](CCompChannelSettings& d) { Band(d, 0, 0, 50, 20); },
         [](D& d) {
             // The stored edges of 0 play no part in percent mode; OK derives them from the band
             // 40 .. 60 %.
             EXPECT_TRUE(d.IsPercentMode());
             EXPECT_DOUBLE_EQ(d.GetThreshold()->GetValue(), 50);
             EXPECT_DOUBLE_EQ(d.GetTolerance()->GetValue(), 20);
             // Lines at (50 +- 10 - 50) / 50.
             EXPECT_NEAR(d.GetChart()->m_cursor_pos[0], 0.2, 1e-6);
             EXPECT_NEAR(d.GetChart()->m_cursor_pos[1], -0.2, 1e-6);
             EXPECT_EQ(d.FindWindow(D::ID_THRESHOLD_UNIT)->GetLabel(), "Percentage of data viewed in graph");
         },
         wxID_OK, {18.6, 17.4, 50, 20}, {100, 21}},
        {"absolute 19 / 17 kept exactly", [](CCompChannelSettings& d) { Band(d, 19, 17, -1, -1); },
         [](D& d) {
             // Threshold (19 + 17) / 2 and tolerance 19 - 17. OK works out no percentages in this
             // mode: the pair of -1 comes back as stored.
             EXPECT_FALSE(d.IsPercentMode());
             EXPECT_DOUBLE_EQ(d.GetThreshold()->GetValue(), 18);
             EXPECT_DOUBLE_EQ(d.GetTolerance()->GetValue(), 2);
         },
         wxID_OK, {19, 17, -1, -1}, {100, 21}},
        // (18 - 15) x 100 / 6 = 50, 2 x 100 / 6 = 33.3333; and back to 18 and 2.
        {"absolute to percent and back", [](CCompChannelSettings& d) { Band(d, 19, 17, -1, -1); },
         [](D& d) {
             Pick(d.GetPercentButton());
             EXPECT_NEAR(d.GetThreshold()->GetValue(), 50, 1e-4);
             EXPECT_NEAR(d.GetTolerance()->GetValue(), 33.3333, 1e-3);
             Pick(d.GetAbsoluteButton());
             EXPECT_NEAR(d.GetThreshold()->GetValue(), 18, 1e-4);
             EXPECT_NEAR(d.GetTolerance()->GetValue(), 2, 1e-4);
             // Ending in percent mode makes OK store the percentages too, and the edges follow
             // from them: 18 +- 6 x 33.3333 / 200 gives 19 and 17.
             Pick(d.GetPercentButton());
         },
         wxID_OK, {19, 17, 50, 33.3333}, {100, 21}},
        // Lines dragged to -0.6 (20 %) and +0.2 (60 %), the lower one first: T 40, W 40,
        // edges 15 + 2.4 +- 1.2.
        {"lines dragged, lower first", [](CCompChannelSettings& d) { Band(d, 0, 0, 50, 20); },
         [](D& d) {
             // A height h is 50 + 50 h percent. The first parameter still gets the upper edge
             // although the first line is now the lower one.
             d.GetChart()->SetCursorPositions(-0.6f, 0.2f);
             wxCommandEvent moved(wxEVT_CHART_CURSOR_MOVED, D::ID_CHART);
             d.GetChart()->ProcessWindowEvent(moved);
         },
         wxID_OK, {18.6, 16.2, 40, 40}, {100, 21}},
        {"weight and inhaled O2 typed", [](CCompChannelSettings& d) {
             // A tolerance of 0 is a band of no width: both edges fall on 18.
             Band(d, 0, 0, 50, 0);
             d.m_extraParameters = {70, 20.93};
         },
         [](D& d) {
             EXPECT_DOUBLE_EQ(d.GetWeight()->GetValue(), 70);
             EXPECT_DOUBLE_EQ(d.GetInhaled()->GetValue(), 20.93);
             d.GetWeight()->SetValue(82.5);
             d.GetInhaled()->SetValue(20.9);
         },
         wxID_OK, {18, 18, 50, 0}, {82.5, 20.9}},
        {"Cancel stores nothing, not even the derived edges", [](CCompChannelSettings& d) {
             Band(d, 0, 0, 50, 20);
             d.m_extraParameters = {70};
         },
         [](D& d) { d.GetWeight()->SetValue(90); }, wxID_CANCEL, {0, 0, 50, 20}, {70}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CCompChannelSettings d = Run(c.stored, c.user, c.button);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(d.m_parameters[k], c.p[static_cast<size_t>(k)], 1e-4) << "param" << k + 1;
        EXPECT_EQ(d.m_extraParameters, c.extra);
        EXPECT_EQ(d.m_sourceChannels[0], 0);
        EXPECT_EQ(d.m_sourceChannels[1], 1);
        EXPECT_EQ(offered, (std::vector<wxString>{"O2", "Volume"}));
    }
}

TEST_F(VO2CalculationDialogTest, LabelsFollowTheGas)
{
    struct Case
    {
        int sub;
        const char* channel;
        const char* inhaled;
    };
    const Case cases[] = {{3, "O2 Channel", "O2 Conc. in Inhaled Air"},
                          {4, "CO2 Channel", "CO2 Conc. in Inhaled Air"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sub);
        const CCompChannelSettings d = Run(
            [&](CCompChannelSettings& s) { s.m_functionOption = c.sub; },
            [&](D& dialog) {
                EXPECT_EQ(dialog.GetGasLabel()->GetLabel(), c.channel);
                EXPECT_EQ(dialog.GetInhaledLabel()->GetLabel(), c.inhaled);
                // Fewer than two extra values: 100 kg and 21 %, whatever the gas.
                EXPECT_DOUBLE_EQ(dialog.GetWeight()->GetValue(), 100);
                EXPECT_DOUBLE_EQ(dialog.GetInhaled()->GetValue(), 21);
                // Choosing another volume channel changes nothing until OK.
                dialog.GetVolumeList()->SetSelection(0);
                // Entry 0 of the volume list is the O2 channel, so after OK both sources are
                // channel 0.
                wxCommandEvent chosen(wxEVT_COMBOBOX, D::ID_VOLUME_CHANNEL);
                dialog.GetVolumeList()->ProcessWindowEvent(chosen);
            },
            wxID_OK);
        EXPECT_EQ(d.m_sourceChannels[1], 0);
        // The values shown by default are stored by OK even when nobody has typed them.
        EXPECT_EQ(d.m_extraParameters, (std::vector<double>{100, 21}));
    }
}
TEST_F(VO2CalculationDialogTest, AnotherSubTypeShowsTheOxygenLabels)
{
    // Only sub-types 3 and 4 reach this dialog through the dispatcher; filled
    // directly, any other shows the oxygen texts.
    CAcquisitionSettings settings = m_settings;
    CCompChannelSettings& d = settings.GetCompChannelSettings()[0];
    d.m_functionType = 4;
    d.m_functionOption = 7;
    D dialog(m_frame);
    // Index 0 is the entry changed through d, so the sub-type has to be set before this call.
    dialog.SetSettings(m_doc.get(), settings, 0);
    EXPECT_EQ(dialog.GetGasLabel()->GetLabel(), "O2 Channel");
    EXPECT_EQ(dialog.GetInhaledLabel()->GetLabel(), "O2 Conc. in Inhaled Air");
    // A stored band of 0 % is percent mode; the displayed range lets the modes switch.
    EXPECT_TRUE(dialog.IsPercentMode());
    EXPECT_TRUE(dialog.GetAbsoluteButton()->IsEnabled());
}
} // namespace VO2CalculationDialogTestFile
