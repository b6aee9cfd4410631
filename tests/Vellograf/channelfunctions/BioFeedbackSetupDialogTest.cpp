// The biofeedback set-up dialog: the four numbers and the rule shown and stored,
// the two colours as 0x00BBGGRR numbers in the extra parameters (worked out by
// hand: green 0x00FF00 = 65280, red 0xFF = 255, blue 0xFF0000 = 16711680, yellow
// 0x00FFFF = 65535), the colour buttons through the colour dialog, and Cancel
// through the dispatcher.
#include "channelfunctions/BioFeedbackSetupDialog.h"

#include "../frame/DialogAnswers.h"
#include "../prefs/ColourChoiceAnswer.h"
#include "SetupDialogHarness.h"
#include "SpinDoubleActions.h"
#include "analysis/CompChannelSettings.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/choice.h>

namespace BioFeedbackSetupDialogTestFile
{
using D = CBioFeedbackSetupDialog;
using namespace setup_harness;

// Builds a whole record from the values a row cares about, so that the same helper can state both
// what is stored and what must be written back. The other fields keep their defaults and therefore
// compare equal unless the dialog changes them.
CCompChannelSettings Score(double tolerance, double range, double period, double rule, std::vector<double> extra)
{
    CCompChannelSettings d;
    d.m_functionType = 24;
    d.m_functionOption = 0;
    d.m_sourceChannels[0] = 3;
    d.m_parameters[0] = tolerance;
    d.m_parameters[1] = range;
    d.m_parameters[2] = period;
    d.m_parameters[3] = rule;
    d.m_extraParameters = std::move(extra);
    return d;
}

// Searching below the given dialog finds the control by its id, so the test reads the text the
// user would see and not a value held by the dialog.
wxString Text(D& dialog, int id)
{
    return ShownText(wxWindow::FindWindowById(id, &dialog));
}
// The position in the list is the rule number itself. A choice without a selection gives -1, which
// the row with rule 5 expects.
int Rule(D& dialog)
{
    return dynamic_cast<wxChoice*>(wxWindow::FindWindowById(D::ID_RULE, &dialog))->GetSelection();
}

TEST(BioFeedbackSetupDialog, NumbersRuleAndColoursGoBackAndForth)
{
    // The three numbers are compared as text, so the rows also fix how they are formatted: 10.0
    // must show as "10" and 2.5 as "2.5".
    struct Row
    {
        const char* name;
        CCompChannelSettings stored;
        const char *tolerance, *range, *period;
        int rule;
        wxColour high, low;
        CCompChannelSettings written; // after OK without changes
    };
    // For 0x12345678 + 0.9 the fraction goes first, then the top byte, leaving 0x345678: red 0x78,
    // green 0x56, blue 0x34. For -1 all bits are set, so the three low bytes give white. Both
    // colours are needed: with one extra value the stored 255 is ignored and green and red come
    // back. A rule of 1.9 is stored as 1, but rule 5, which has no line, is stored unchanged.
    const Row rows[] = {
        {"a new score channel: green and red", Score(0, 0, 0, 0, {}), "0", "0", "0", 0, wxColour(0, 255, 0),
         wxColour(255, 0, 0), Score(0, 0, 0, 0, {65280, 255})},
        {"blue and yellow, Baseline", Score(2.5, 10, 30, 1, {16711680, 65535}), "2.5", "10", "30", 1,
         wxColour(0, 0, 255), wxColour(255, 255, 0), Score(2.5, 10, 30, 1, {16711680, 65535})},
        {"a rule of 1.9 is Baseline", Score(1, 2, 3, 1.9, {255, 65280}), "1", "2", "3", 1, wxColour(255, 0, 0),
         wxColour(0, 255, 0), Score(1, 2, 3, 1, {255, 65280})},
        {"three extra values come back as two", Score(1, 2, 3, 2, {255, 65280, 7}), "1", "2", "3", 2,
         wxColour(255, 0, 0), wxColour(0, 255, 0), Score(1, 2, 3, 2, {255, 65280})},
        {"one extra value: the defaults", Score(1, 2, 3, 0, {255}), "1", "2", "3", 0, wxColour(0, 255, 0),
         wxColour(255, 0, 0), Score(1, 2, 3, 0, {65280, 255})},
        {"values beyond the fields are held to them", Score(5000, -3, 20000, 0, {}), "1000", "0", "10000", 0,
         wxColour(0, 255, 0), wxColour(255, 0, 0), Score(1000, 0, 10000, 0, {65280, 255})},
        {"a colour's integer part, its three low bytes", Score(0, 0, 0, 0, {0x12345678 + 0.9, -1}), "0", "0", "0", 0,
         wxColour(0x78, 0x56, 0x34), wxColour(255, 255, 255), Score(0, 0, 0, 0, {0x345678, 0xFFFFFF})},
        {"a rule the list lacks is kept", Score(0, 0, 0, 5, {}), "0", "0", "0", -1, wxColour(0, 255, 0),
         wxColour(255, 0, 0), Score(0, 0, 0, 5, {65280, 255})},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        D dialog(nullptr);
        dialog.SetSettings(row.stored);
        EXPECT_EQ(Text(dialog, D::ID_TOLERANCE), row.tolerance);
        EXPECT_EQ(Text(dialog, D::ID_RANGE), row.range);
        EXPECT_EQ(Text(dialog, D::ID_PERIOD), row.period);
        EXPECT_EQ(Rule(dialog), row.rule);
        EXPECT_EQ(dialog.GetHighColour(), row.high);
        EXPECT_EQ(dialog.GetLowColour(), row.low);
        // The target starts as a copy of the stored record. Fields the dialog leaves alone thus
        // keep their stored values, and the comparison of whole records also catches a change to a
        // field that no control shows.
        CCompChannelSettings back = row.stored;
        dialog.GetSettings(back);
        EXPECT_EQ(back, row.written);
    }
}

// The colour buttons: a colour chosen in the colour dialog becomes the button's,
// a cancelled colour dialog leaves it; Cancel of the set-up stores nothing.
TEST(BioFeedbackSetupDialog, ColourButtonsAndCancel)
{
    for (const int button : {wxID_OK, wxID_CANCEL})
    {
        SCOPED_TRACE(button == wxID_OK ? "OK" : "Cancel");
        CAcquisitionSettings settings;
        settings.GetCompChannelSettings().assign(1, Score(2.5, 10, 30, 1, {16711680, 65535}));
        // The units list gets one entry as well, so that index 0 exists in both lists.
        settings.GetComputedUnitsSettings().resize(1);
        const CCompChannelSettings before = settings.GetCompChannelSettings()[0];
        CDialogAnswers answers;
        // The list of answers is captured by reference because this answer adds further ones while
        // it runs. The button is copied.
        answers.answers.push_back([button, &answers](wxDialog* shown) {
            auto* dialog = dynamic_cast<D*>(shown);
            // A gtest ASSERT can only be used in a function returning void, and this lambda
            // returns the button. So the check is an EXPECT followed by an explicit way out.
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return static_cast<int>(wxID_CANCEL);
            // High: a colour chosen (white); low: the colour dialog cancelled.
            answers.answers.push_front(PickColour(wxColour(255, 255, 255)));
            // The event is handled before ProcessWindowEvent returns, so the colour dialog opens
            // and closes within the next call. Its answer must already be at the front of the
            // queue by then.
            wxCommandEvent high(wxEVT_BUTTON, D::ID_HIGH_COLOUR);
            wxWindow::FindWindowById(D::ID_HIGH_COLOUR, dialog)->ProcessWindowEvent(high);
            // The second answer is queued only after the first colour dialog is done. Put in front
            // together, the two would be taken in reverse order.
            answers.answers.push_front(CDialogAnswers::Reply(wxID_CANCEL));
            wxCommandEvent low(wxEVT_BUTTON, D::ID_LOW_COLOUR);
            wxWindow::FindWindowById(D::ID_LOW_COLOUR, dialog)->ProcessWindowEvent(low);
            EXPECT_EQ(dialog->GetHighColour(), wxColour(255, 255, 255));
            EXPECT_EQ(dialog->GetLowColour(), wxColour(255, 255, 0));
            return button;
        });
        // Channel 128 is the first computed channel, index 0, the only one these settings hold.
        AppResources::OnFnSetup(&settings, 128, nullptr, nullptr);
        // Only a lower bound is checked, because the set-up opens further dialogs from within. The
        // set-up itself comes first, so its title is at index 0.
        ASSERT_GE(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "BioFeedback Setup Dialog");
        CCompChannelSettings expected = before;
        // White is 0xFFFFFF. The low colour stays yellow, 65535, since its colour dialog was
        // cancelled.
        if (button == wxID_OK)
            expected.m_extraParameters = {0xFFFFFF, 65535};
        // The dispatcher sets the channel's sampling rate to the recording speed whichever button
        // closes the dialog, so this is expected after Cancel too.
        expected.m_samplingRate = settings.GetSpeed();
        EXPECT_EQ(settings.GetCompChannelSettings()[0], expected);
    }
}
} // namespace BioFeedbackSetupDialogTestFile
