// The RER set-up through the dispatcher: what a stored definition shows, how the
// RER type relabels and hides rows, and what OK (or Cancel) stores. The channel
// lists of computed channel 2 (SourceChannelSettings.h): ECG I (0), ECG II (1),
// Pressure (3), Stim (65), Trigger (96), Calc A (128), Calc B (129).
#include "channelfunctions/RERDialog.h"

#include "../frame/DialogAnswers.h"
#include "SourceChannelSettings.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/stattext.h>

#include <array>
#include <functional>

namespace RERDialogTestFile
{
using D = CRERDialog;

// Type 4 with option 5 is the definition that the dispatcher answers with this dialog. The closure
// holds its own copies of p, ch1 and ch2, so a row of the case table can keep it and run it later,
// when the settings are made.
auto Rer(std::array<double, 4> p, int ch1, int ch2)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 4;
        d.m_functionOption = 5;
        for (int k = 0; k < 4; ++k)
            d.m_parameters[k] = p[static_cast<size_t>(k)];
        d.m_sourceChannels[0] = ch1;
        d.m_sourceChannels[1] = ch2;
    };
}

// Chooses a line as a user would. SetSelection alone sends no event, so the dialog would keep its
// old labels and rows; the event built here makes it react. ProcessWindowEvent handles it at once,
// so the new state can be checked as soon as this returns.
void Choose(wxComboBox* list, int line)
{
    list->SetSelection(line);
    wxCommandEvent event(wxEVT_COMBOBOX, list->GetId());
    event.SetEventObject(list);
    event.SetInt(line);
    list->ProcessWindowEvent(event);
}

// What the open dialog shows.
struct Shown
{
    // Line selected in the type list, or -1 when the stored third parameter is no type.
    int type;
    const char* first;
    const char* second;
    // Each flag covers the field and its label, which must be shown or hidden together.
    bool flowRate, deltaTime;
};

// Runs twice for a case, on opening and after the user's changes. IsShown gives each window's own
// flag, so a hidden row is told apart without the dialog being on the screen.
void ExpectShown(D& d, const Shown& s)
{
    EXPECT_EQ(d.GetTypeList()->GetSelection(), s.type);
    // No type selected shows no type's name.
    if (s.type < 0)
        EXPECT_EQ(d.GetTypeList()->GetValue(), wxString());
    EXPECT_EQ(d.GetFirstLabel()->GetLabel(), wxString(s.first));
    EXPECT_EQ(d.GetSecondLabel()->GetLabel(), wxString(s.second));
    EXPECT_EQ(d.GetFlowRate()->IsShown(), s.flowRate);
    EXPECT_EQ(d.FindWindow(D::ID_FLOW_RATE_LABEL)->IsShown(), s.flowRate);
    EXPECT_EQ(d.GetDeltaTime()->IsShown(), s.deltaTime);
    EXPECT_EQ(d.FindWindow(D::ID_DELTA_TIME_LABEL)->IsShown(), s.deltaTime);
}

TEST(RERDialog, ShowsAndStoresTheDefinition)
{
    struct Case
    {
        const char* name;
        // In order of use: stored fills the definition, opened is checked, user acts (nullptr for
        // no change), after is checked, button closes the dialog, and ch1, ch2 and p are what the
        // definition must then hold.
        std::function<void(CCompChannelSettings&)> stored;
        Shown opened;
        std::function<void(D&)> user;
        Shown after;
        int button;
        int ch1, ch2;
        std::array<double, 4> p;
    };
    const Case cases[] = {
        {"a new channel: no type, every row, delta time shown as 1", Rer({10, 50, 8, 0}, 0, 0),
         {-1, "VO2 Channel", "VCO2 Channel", true, true}, nullptr, {-1, "VO2 Channel", "VCO2 Channel", true, true},
         wxID_OK, 0, 0, {10, 50, -1, 1}},
        {"2.9 is the open chamber", Rer({5, 40, 2.9, 3}, 1, 3), {2, "O2 Channel", "CO2 Channel", false, false},
         nullptr, {2, "O2 Channel", "CO2 Channel", false, false}, wxID_OK, 1, 3, {5, 40, 2, 3}},
        {"3 is no type and changes no row", Rer({5, 40, 3, 3}, 1, 3), {-1, "VO2 Channel", "VCO2 Channel", true, true},
         nullptr, {-1, "VO2 Channel", "VCO2 Channel", true, true}, wxID_OK, 1, 3, {5, 40, -1, 3}},
        {"the closed chamber chosen, with channels and times", Rer({10, 50, 8, 0}, 0, 0),
         {-1, "VO2 Channel", "VCO2 Channel", true, true},
         [](D& d) {
             Choose(d.GetTypeList(), D::TYPE_CLOSED_CHAMBER);
             d.GetFirstList()->SetSelection(2);  // Pressure (3)
             d.GetSecondList()->SetSelection(6); // Calc B (129)
             d.GetAverage()->SetValue(30);
             d.GetDeltaTime()->SetValue(2.5);
             d.GetFlowRate()->SetValue(75); // hidden, stored all the same
         },
         {1, "O2 Channel", "CO2 Channel", false, true}, wxID_OK, 3, 129, {30, 75, 1, 2.5}},
        {"closed, then open, then from VO2 and VCO2", Rer({10, 50, 8, 0}, 0, 0),
         {-1, "VO2 Channel", "VCO2 Channel", true, true},
         [](D& d) {
             // Three choices in a row show that each type sets the rows afresh: the delta time
             // shown for the closed chamber must go again for the open one, and the first label
             // must return to VO2 at the end.
             Choose(d.GetTypeList(), D::TYPE_CLOSED_CHAMBER);
             Choose(d.GetTypeList(), D::TYPE_OPEN_CHAMBER);
             EXPECT_EQ(d.GetFirstLabel()->GetLabel(), "O2 Channel");
             EXPECT_FALSE(d.GetDeltaTime()->IsShown());
             Choose(d.GetTypeList(), D::TYPE_FROM_VO2_VCO2);
         },
         {0, "VO2 Channel", "VCO2 Channel", false, false}, wxID_OK, 0, 0, {10, 50, 0, 1}},
        {"values beyond the fields are shown clamped", Rer({2000, -5, 0, 0.5}, 96, 65),
         {0, "VO2 Channel", "VCO2 Channel", false, false}, nullptr, {0, "VO2 Channel", "VCO2 Channel", false, false},
         wxID_OK, 96, 65, {1000, 0, 0, 1}},
        {"a channel not offered (this one) keeps what was stored", Rer({10, 50, 0, 1}, 130, 131),
         {0, "VO2 Channel", "VCO2 Channel", false, false}, nullptr, {0, "VO2 Channel", "VCO2 Channel", false, false},
         wxID_OK, 130, 131, {10, 50, 0, 1}},
        {"Cancel stores nothing", Rer({10, 50, 8, 0}, 0, 0), {-1, "VO2 Channel", "VCO2 Channel", true, true},
         [](D& d) {
             // Changes are made before Cancel so that any leak into the settings would show. The
             // definition must keep even its 8 and 0, which OK would have turned into -1 and 1.
             Choose(d.GetTypeList(), D::TYPE_CLOSED_CHAMBER);
             d.GetAverage()->SetValue(30);
         },
         {1, "O2 Channel", "CO2 Channel", false, true}, wxID_CANCEL, 0, 0, {10, 50, 8, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = source_channels::Make(c.stored);
        CDialogAnswers answers;
        std::vector<wxString> offered;
        // Runs inside OnFnSetup below, while the dialog is open, so capturing the loop's locals by
        // reference is sound.
        answers.answers.push_back([&](wxDialog* dialog) {
            auto* d = dynamic_cast<D*>(dialog);
            // With another dialog, offered stays empty and the comparison of the channel list
            // fails.
            if (!d)
                return static_cast<int>(wxID_ABORT);
            offered = source_channels::Items(*d->GetFirstList());
            ExpectShown(*d, c.opened);
            if (c.user)
                c.user(*d);
            ExpectShown(*d, c.after);
            return c.button;
        });
        // Channel 130 is computed channel 2, counted from 128, hence index 2 when the result is
        // read.
        AppResources::OnFnSetup(&settings, 130, nullptr, nullptr);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], wxS("RER Calculation Dialog"));
        // Only the channels before this one are offered.
        EXPECT_EQ(offered, (std::vector<wxString>{"ECG I", "ECG II", "Pressure", "Stim", "Trigger", "Calc A",
                                                  "Calc B"}));
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[2];
        EXPECT_EQ(d.m_sourceChannels[0], c.ch1);
        EXPECT_EQ(d.m_sourceChannels[1], c.ch2);
        for (int k = 0; k < 4; ++k)
            EXPECT_DOUBLE_EQ(d.m_parameters[k], c.p[static_cast<size_t>(k)]) << "param" << k + 1;
        // Neither button may change which function the channel computes.
        EXPECT_EQ(d.m_functionType, 4);
        EXPECT_EQ(d.m_functionOption, 5);
    }
}

TEST(RERDialog, TheFirstComputedChannelOffersOnlyRecordedChannels)
{
    // The definition is put at computed channel 0, which is channel 128, so no computed channel
    // comes before it.
    CAcquisitionSettings settings = source_channels::Make(Rer({10, 50, 0, 1}, 0, 1), 0);
    CDialogAnswers answers;
    std::vector<wxString> offered;
    answers.answers.push_back([&](wxDialog* dialog) {
        // Reads the second list, where the test above reads the first; both have to leave out this
        // channel and later ones.
        if (auto* d = dynamic_cast<D*>(dialog))
            offered = source_channels::Items(*d->GetSecondList());
        return static_cast<int>(wxID_CANCEL);
    });
    AppResources::OnFnSetup(&settings, 128, nullptr, nullptr);
    EXPECT_EQ(offered, (std::vector<wxString>{"ECG I", "ECG II", "Pressure", "Stim", "Trigger"}));
}
} // namespace RERDialogTestFile
