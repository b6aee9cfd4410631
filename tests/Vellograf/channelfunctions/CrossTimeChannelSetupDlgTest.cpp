// The cross-time channel set-up dialog: what it shows for a stored channel,
// what OK writes back (fourteen extra parameters: measurement, window start and
// end of A to D, then the crossing "to" value and the offset), the selection
// start by mark or by crossing, and the formula check with the letters A to D.
// The recording of FormulaDialogKit.h offers, for the computed channel with
// index 2 (channel 130), the lines ECG 0, Resp 2, Stim 65, Rate 128, Mean 129;
// the selection-start list has "Mark contains" before them.
#include "FormulaDialogKit.h"
#include "SetupDialogHarness.h"

#include "../frame/DialogAnswers.h"
#include "channelfunctions/CrossTimeChannelSetupDlg.h"
#include "shared/AppResources.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

#include <memory>

namespace CrossTimeChannelSetupDlgTestFile
{
using namespace formula_kit;
using D = CCrossTimeChannelSetupDlg;
using setup_harness::Select;
using setup_harness::Type;

using Dialog = DialogPtr<D>;

// Fixes the dialog type so that the tests can leave out the template argument. The qualified name
// is needed: inside this function a plain Open would find this function and not the template of
// the kit.
Dialog Open(CAcquisitionSettings& settings, int index)
{
    return formula_kit::Open<D>(settings, index);
}

using Stored = std::function<void(CCompChannelSettings&)>;

// A cross-time channel of A=ECG, B=Resp, C=Stim, D=Mean started by input 2's
// crossing; `extra` as given.
Stored CrossTime(std::vector<double> extra, double start = 2)
{
    // Everything is captured by copy, so the lambda can outlive the call and be kept in the case
    // tables.
    return [=](CCompChannelSettings& s) {
        s.m_functionType = 15;
        s.m_sourceChannels[0] = 0;
        s.m_sourceChannels[1] = 2;
        s.m_sourceChannels[2] = 65;
        s.m_sourceChannels[3] = 129;
        s.m_parameters[0] = 2.5; // duration
        s.m_parameters[1] = 0.5; // delay
        // The start is a channel number kept as a double, with -1 standing for the start by mark.
        // It is not a line of the list.
        s.m_parameters[2] = start;
        s.m_parameters[3] = -1.25; // crossing from
        s.m_extraParameters = extra;
        s.m_expression = wxS("A-B");
        s.m_markString = wxS("Dose");
    };
}

// Three values for each letter, then the crossing value: A is at 0 to 2, B at 3 to 5, C at 6 to 8,
// D at 9 to 11, and 4.5 is at 12. Letter k starts at 3 * k. All window times differ, so a value
// shown or stored at the wrong place is noticed. The offset at 13 is absent on purpose.
const std::vector<double> THIRTEEN = {1, 0.1, 0.2, 2, 0.3, 0.4, 3, 0.5, 0.6, 6, 0.7, 0.8, 4.5};

// A CSpinDouble keeps its text in a child control, so it has to be asked for that child. Any other
// control goes to the common helper, which for lists is expected to give the selected line's
// position as text.
wxString ShownText(wxWindow* w)
{
    if (auto* spin = dynamic_cast<CSpinDouble*>(w))
        return spin->GetText()->GetValue();
    return setup_harness::Shown(w);
}

TEST(CrossTimeChannelSetupDlg, ControlsShowTheStoredChannel)
{
    struct Case
    {
        const char* name;
        Stored stored;
        int control;
        wxString shown;
    };
    const std::vector<Case> cases = {
        {"duration", CrossTime({}), D::ID_DURATION, "2.5"},
        {"delay", CrossTime({}), D::ID_DELAY, "0.5"},
        {"crossing from", CrossTime({}), D::ID_FROM, "-1.25"},
        {"start by input 2: after the mark line, ECG, Resp", CrossTime({}), D::ID_START, "2"},
        {"start by mark", CrossTime({}, -1), D::ID_START, "0"},
        {"start by an input switched off: no line", CrossTime({}, 1), D::ID_START, "-1"},
        {"start by the channel itself: no line", CrossTime({}, 130), D::ID_START, "-1"},
        {"A is ECG", CrossTime({}), D::ID_CHANNEL[0], "0"},
        {"D is the computed channel before", CrossTime({}), D::ID_CHANNEL[3], "4"},
        {"mark text", CrossTime({}, -1), D::ID_MARK_TEXT, "Dose"},
        {"formula", CrossTime({}), 17070, "A-B"},
        {"no extras: Mean", CrossTime({}), D::ID_MEASURE[1], "0"},
        {"no extras: window 0", CrossTime({}), D::ID_WINDOW_END[1], "0"},
        {"no extras: crossing to 1", CrossTime({}), D::ID_TO, "1"},
        {"no extras: offset 0", CrossTime({}), D::ID_OFFSET, "0"},
        {"thirteen: B measures Minimum", CrossTime(THIRTEEN), D::ID_MEASURE[1], "2"},
        {"thirteen: D measures Time to Peak", CrossTime(THIRTEEN), D::ID_MEASURE[3], "6"},
        {"thirteen: C window start", CrossTime(THIRTEEN), D::ID_WINDOW_START[2], "0.5"},
        {"thirteen: A window end", CrossTime(THIRTEEN), D::ID_WINDOW_END[0], "0.2"},
        {"thirteen: crossing to", CrossTime(THIRTEEN), D::ID_TO, "4.5"},
        {"thirteen: offset 0", CrossTime(THIRTEEN), D::ID_OFFSET, "0"},
        {"fourteenth is the offset", CrossTime({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -0.75}), D::ID_OFFSET,
         "-0.75"},
        {"measurement 7 is no measurement", CrossTime({7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), D::ID_MEASURE[0],
         "-1"},
        {"measurement 2.9 truncates to Minimum", CrossTime({2.9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         D::ID_MEASURE[0], "2"},
        {"delay beyond 100 shows 100", [](CCompChannelSettings& s) { s.m_parameters[1] = 150; }, D::ID_DELAY,
         "100"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = Recording(2, c.stored);
        Dialog dialog = Open(settings, 2);
        wxWindow* control = wxWindow::FindWindowById(c.control, dialog.get());
        // A wrong id must stop here with the case's name, before the missing control is asked for
        // its text.
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(ShownText(control), c.shown);
    }
}

TEST(CrossTimeChannelSetupDlg, ListsOfferTheChannelsBeforeThisOne)
{
    CAcquisitionSettings settings = Recording(2, CrossTime({}));
    Dialog dialog = Open(settings, 2);
    const std::vector<wxString> channels = {"ECG", "Resp", "Stim", "Rate", "Mean"};
    for (int k = 0; k < D::LETTER_COUNT; ++k)
        EXPECT_EQ(Lines(*dialog->GetChannelList(k)), channels);
    // The start list is the channel list with one line in front. A channel's start line is
    // therefore one higher than its line in the lists for A to D: Stim is 2 there and 3 here.
    std::vector<wxString> start = {"Mark contains"};
    start.insert(start.end(), channels.begin(), channels.end());
    EXPECT_EQ(Lines(*dialog->GetStartList()), start);
    // The order of the lines matters, because the position is the number stored as the
    // measurement: Minimum is 2, Peak Max 5 and Time to Peak 6.
    EXPECT_EQ(Lines(*dialog->GetMeasureList(0)),
              (std::vector<wxString>{"Mean", "Maximum", "Minimum", "Time to Max", "Time to Min", "Peak Max",
                                     "Time to Peak"}));
}

TEST(CrossTimeChannelSetupDlg, OkWritesWhatTheUserChose)
{
    using Edit = std::function<void(wxWindow*)>;
    // Builds an edit that finds the control only when it runs, since the dialog does not exist yet
    // while the table is built. A failed ASSERT leaves just this lambda, not the test around it.
    auto at = [](int id, setup_harness::Action action) -> Edit {
        return [=](wxWindow* dialog) {
            wxWindow* control = wxWindow::FindWindowById(id, dialog);
            ASSERT_NE(control, nullptr);
            ASSERT_TRUE(action(control));
        };
    };
    // ChangeValue replaces the text without sending a text event. The typed number must therefore
    // be picked up from the field when the settings are read, as must the limit that turns 150
    // into 100.
    auto typeSpin = [](int id, const wxString& text) -> Edit {
        return [=](wxWindow* dialog) {
            auto* spin = dynamic_cast<CSpinDouble*>(wxWindow::FindWindowById(id, dialog));
            ASSERT_NE(spin, nullptr);
            spin->GetText()->ChangeValue(text);
        };
    };
    using Read = std::function<double(const CCompChannelSettings&)>;
    auto param = [](int k) -> Read { return [k](const CCompChannelSettings& d) { return d.m_parameters[k]; }; };
    // The checked access of at() throws when the list is shorter than expected, so the case fails
    // clearly and does not read past the end.
    auto extra = [](size_t k) -> Read {
        return [k](const CCompChannelSettings& d) { return d.m_extraParameters.at(k); };
    };
    auto source = [](int k) -> Read {
        return [k](const CCompChannelSettings& d) { return d.m_sourceChannels[k]; };
    };
    // Each case makes one edit and looks at one number through field, so channels, parameters and
    // extras fit in the same table although their types differ.
    struct Case
    {
        const char* name;
        Stored stored;
        Edit edit;
        Read field;
        double expected;
    };
    // The extra indexes are 3 * letter + 0, 1 or 2 for measurement, start and end: C's window end
    // is 3 * 2 + 2 = 8 and D's window start is 3 * 3 + 1 = 10. Channels that the lists do not
    // offer are kept, both for the start, 1, and for B, 131. A measurement without a line is not
    // kept: 7 is stored as -1.
    const std::vector<Case> cases = {
        {"start by mark stores -1", CrossTime({}), at(D::ID_START, Select(0)), param(2), -1},
        {"start by Stim stores 65", CrossTime({}), at(D::ID_START, Select(3)), param(2), 65},
        {"start by an input switched off is kept", CrossTime({}, 1), [](wxWindow*) {}, param(2), 1},
        {"duration typed", CrossTime({}), typeSpin(D::ID_DURATION, "12.25"), param(0), 12.25},
        {"delay typed beyond the range stores 100", CrossTime({}), typeSpin(D::ID_DELAY, "150"), param(1), 100},
        {"crossing from", CrossTime({}), typeSpin(D::ID_FROM, "-3"), param(3), -3},
        {"A to Resp", CrossTime({}), at(D::ID_CHANNEL[0], Select(1)), source(0), 2},
        {"B named a later channel: kept", [](CCompChannelSettings& s) { s.m_sourceChannels[1] = 131; },
         [](wxWindow*) {}, source(1), 131},
        {"B measures Peak Max", CrossTime({}), at(D::ID_MEASURE[1], Select(5)), extra(3), 5},
        {"C window end", CrossTime({}), typeSpin(D::ID_WINDOW_END[2], "12.5"), extra(8), 12.5},
        {"D window start", CrossTime(THIRTEEN), typeSpin(D::ID_WINDOW_START[3], "7"), extra(10), 7},
        {"crossing to", CrossTime(THIRTEEN), typeSpin(D::ID_TO, "-2"), extra(12), -2},
        {"offset", CrossTime(THIRTEEN), typeSpin(D::ID_OFFSET, "0.125"), extra(13), 0.125},
        {"no extras: A measures Mean", CrossTime({}), [](wxWindow*) {}, extra(0), 0},
        {"no extras: crossing to 1", CrossTime({}), [](wxWindow*) {}, extra(12), 1},
        {"measurement 7 stores -1", CrossTime({7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), [](wxWindow*) {}, extra(0),
         -1},
        {"thirteen kept: B window end", CrossTime(THIRTEEN), [](wxWindow*) {}, extra(5), 0.4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = Recording(2, c.stored);
        // This has to be a copy. A reference would follow any change to the neighbouring channel,
        // and the comparison at the end could not fail.
        const CCompChannelSettings neighbour = settings.GetCompChannelSettings()[1];
        Dialog dialog = Open(settings, 2);
        c.edit(dialog.get());
        dialog->GetSettings(settings);
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[2];
        EXPECT_DOUBLE_EQ(c.field(d), c.expected);
        // Checked in every case, so the list must have its full length even when the edit concerns
        // a channel or a parameter, or when nothing was edited.
        EXPECT_EQ(d.m_extraParameters.size(), D::EXTRA_COUNT);
        EXPECT_EQ(settings.GetCompChannelSettings()[1], neighbour);
    }
}

TEST(CrossTimeChannelSetupDlg, ExtraListsOfEveryLengthComeBackAsFourteen)
{
    struct Case
    {
        const char* name;
        std::vector<double> stored, after;
    };
    // Missing values are filled in: 0 everywhere except the crossing value at index 12, which
    // becomes 1. Thirteen values gain only the offset. Of sixteen, the first fourteen stay, so 4
    // becomes the offset, and 5 and 6 are dropped.
    const Case cases[] = {
        {"empty", {}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"thirteen", THIRTEEN, {1, 0.1, 0.2, 2, 0.3, 0.4, 3, 0.5, 0.6, 6, 0.7, 0.8, 4.5, 0}},
        {"sixteen cut", {1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 3, 4, 5, 6}, {1, 1, 2, 1, 1, 2, 1, 1, 2, 1, 1, 2, 3, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = Recording(2, CrossTime(c.stored));
        Dialog dialog = Open(settings, 2);
        dialog->GetSettings(settings);
        EXPECT_EQ(settings.GetCompChannelSettings()[2].m_extraParameters, c.after);
    }
}

TEST(CrossTimeChannelSetupDlg, SelectionStartSwapsMarkTextAndCrossing)
{
    struct Case
    {
        const char* name;
        double stored;
        int chosen; // line chosen afterwards, -1 none
        bool mark, crossing;
    };
    // Channel 1 is switched off and so has no line. With nothing selected, neither the mark text
    // nor the crossing controls are shown. The last two cases change the start after filling and
    // need the list's event handler, while the first three test filling alone.
    const Case cases[] = {
        {"mark stored", -1, -1, true, false},
        {"channel stored", 2, -1, false, true},
        {"channel not offered", 1, -1, false, false},
        {"mark, then a channel chosen", -1, 2, false, true},
        {"channel, then mark chosen", 2, 0, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = Recording(2, CrossTime({}, c.stored));
        Dialog dialog = Open(settings, 2);
        if (c.chosen >= 0)
        {
            // As the user's choice arrives: the list's own selection event.
            dialog->GetStartList()->SetSelection(c.chosen);
            // SetSelection changes the list but sends no event, so without this one the dialog
            // would keep showing the controls of the old start. The event carries the control and
            // the line as a real one would.
            wxCommandEvent chosen(wxEVT_COMBOBOX, D::ID_START);
            chosen.SetEventObject(dialog->GetStartList());
            chosen.SetInt(c.chosen);
            dialog->GetStartList()->ProcessWindowEvent(chosen);
        }
        // IsShown tells whether this control itself is shown or hidden, not whether its parents
        // are, so the check works without the dialog being on the screen.
        EXPECT_EQ(wxWindow::FindWindowById(D::ID_MARK_TEXT, dialog.get())->IsShown(), c.mark);
        for (const int id : {D::ID_FROM, D::ID_TO, D::ID_CROSSES_LABEL, D::ID_TO_LABEL})
            EXPECT_EQ(wxWindow::FindWindowById(id, dialog.get())->IsShown(), c.crossing) << id;
        // The offset belongs to both kinds of start, so it must stay shown in every case, even
        // when no line is selected.
        EXPECT_TRUE(wxWindow::FindWindowById(D::ID_OFFSET, dialog.get())->IsShown());
    }
}

TEST(CrossTimeChannelSetupDlg, KeypadAndCheckWorkWithTheLettersAToD)
{
    // The message ends with the part of the formula that was read before the error, so each
    // failing check appends its own part to this text.
    const wxString error = wxS("Error Parsing Channel Math Function after \n");
    CAcquisitionSettings settings = Recording(2, CrossTime({}));
    Dialog dialog = Open(settings, 2);
    // The field belongs to the dialog, so the pointer may be used only while the dialog exists.
    // Both loops below share it and put their own text in first.
    wxTextCtrl* field = dialog->GetKeypad().GetExpressionField();

    struct KeyCase
    {
        wxString text;
        long from, to;
        int key;
        wxString after;
    };
    // Equal from and to place the caret, and a wider range selects text that the key replaces. In
    // the last case 2 to 3 selects the B of A+B, which gives A+sqrt().
    std::vector<KeyCase> keys = {
        {"", 0, 0, 17022, "A"}, // the "A " button inserts no blank
        {"A+", 2, 2, 17030, "A+B"},
        {"A+", 2, 2, 17040, "A+C"},
        {"A+", 2, 2, 17050, "A+D"},
        {"A+B", 2, 3, 17048, "A+sqrt()"},
    };
    // The keys listed by the kit are each tried on an empty field, where the result must be
    // exactly the key's own text.
    for (const KeyText& k : KeypadTexts())
        keys.push_back({"", 0, 0, k.id, k.text});
    for (const KeyCase& k : keys)
    {
        SCOPED_TRACE(k.key);
        field->ChangeValue(k.text);
        // The selection has to be set after the text, because changing the text moves the
        // insertion point.
        field->SetSelection(k.from, k.to);
        Click(dialog.get(), k.key);
        EXPECT_EQ(field->GetValue(), k.after);
    }

    struct CheckCase
    {
        wxString formula, message;
        long caret;
    };
    // On an error the caret stands where reading stopped, which is the length of the accepted
    // part: A+E stops after A+, at 2, and a lone E stops at 0. A caret of -1 means that the
    // position is not checked. T is refused in the same way as E.
    const CheckCase checks[] = {
        {"(A+B)/(C-D)", "Function OK!", -1},
        {"sqrt(abs(A))*2", "Function OK!", -1},
        // E belongs to channel math only.
        {"E", error, 0},
        {"A+E", error + "A+", 2},
        {"A*T", error + "A*", 2},
    };
    for (const CheckCase& c : checks)
    {
        SCOPED_TRACE(c.formula.ToStdString());
        field->ChangeValue(c.formula);
        // A new set of answers for each formula means that the count below covers this check
        // alone. It must exist before the click, since the message appears during it.
        CDialogAnswers answers;
        Click(dialog.get(), 17072);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], c.message);
        if (c.caret >= 0)
            EXPECT_EQ(field->GetInsertionPoint(), c.caret);
    }
}

TEST(CrossTimeChannelSetupDlg, DispatcherOpensItAndWritesBackOnlyOnOK)
{
    for (const int button : {wxID_OK, wxID_CANCEL})
    {
        CAcquisitionSettings settings = Recording(2, CrossTime(THIRTEEN));
        // Copying all the settings before the dialog opens gives the Cancel branch both the
        // channel and its title to compare with.
        const CAcquisitionSettings before = settings;
        CDialogAnswers answers;
        answers.answers.push_back([button](wxDialog* dialog) {
            // The user starts by mark "Dose 2", measures C's maximum and writes C+D.
            dynamic_cast<wxComboBox*>(wxWindow::FindWindowById(D::ID_START, dialog))->SetSelection(0);
            dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(D::ID_MARK_TEXT, dialog))->ChangeValue("Dose 2");
            dynamic_cast<wxChoice*>(wxWindow::FindWindowById(D::ID_MEASURE[2], dialog))->SetSelection(1);
            // The stored formula A-B has to be cleared first, because the keypad keys insert into
            // the field and would otherwise add to it.
            dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(17070, dialog))->ChangeValue(wxEmptyString);
            // The three keys in this order produce C+D, so the formula reaches the settings by way
            // of the keypad's own handlers.
            for (const int key : {17040, 17063, 17050})
                Click(dialog, key);
            return button;
        });
        AppResources::OnFnSetup(&settings, 130, nullptr, nullptr);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], wxS("Cross Time Channel Setup Dialog"));
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[2];
        if (button == wxID_OK)
        {
            EXPECT_EQ(d.m_expression, wxS("C+D"));
            EXPECT_EQ(d.m_markString, wxS("Dose 2"));
            EXPECT_EQ(d.m_parameters[2], -1.0);
            // Index 6 is the measurement of C, 3 * 2, and 1 is Maximum, the line chosen above.
            EXPECT_EQ(d.m_extraParameters[6], 1.0);
        }
        else
        {
            // Cancel: both records exactly as they were (the dispatcher's rate aside).
            CCompChannelSettings expected = before.GetCompChannelSettings()[2];
            // The dispatcher may set the sampling rate even after Cancel. Taking the rate from the
            // result leaves that one field out of the comparison.
            expected.m_samplingRate = d.m_samplingRate;
            EXPECT_EQ(d, expected);
            // The title is kept in the separate units record, which the comparison of the channel
            // record does not cover.
            EXPECT_EQ(settings.GetComputedUnitsSettings()[2].GetUserTitle(),
                      before.GetComputedUnitsSettings()[2].GetUserTitle());
        }
    }
}
} // namespace CrossTimeChannelSetupDlgTestFile
