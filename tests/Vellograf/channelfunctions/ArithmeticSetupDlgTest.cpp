// The channel math set-up dialog: what its eight letter lists, its title, units
// and formula fields show for a stored channel, what OK writes back, the keypad
// and the formula check. The recording of FormulaDialogKit.h offers, for the
// computed channel with index 2 (channel 130), the lines ECG 0, Resp 2, Stim 65,
// Rate 128, Mean 129, in that order; for index 0 only the first three.
#include "FormulaDialogKit.h"
#include "SetupDialogHarness.h"

#include "../frame/DialogAnswers.h"
#include "channelfunctions/ArithmeticSetupDlg.h"
#include "shared/AppResources.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

#include <cstring>
#include <memory>

namespace ArithmeticSetupDlgTestFile
{
using namespace formula_kit;
using D = CArithmeticSetupDlg;
using setup_harness::Select;
using setup_harness::Shown;
using setup_harness::Type;

using Dialog = DialogPtr<D>;

Dialog Open(CAcquisitionSettings& settings, int index)
{
    // The qualified name is needed because this wrapper hides the kit's template of the same name
    // from ordinary lookup.
    return formula_kit::Open<D>(settings, index);
}

// Builds the function that puts a stored state into the computed channel: a to d become the
// sources behind letters A to D, and values becomes the list behind E to H. Left out, values is
// empty, a state that the dialog has to cope with as well.
auto Sources(int a, int b, int c, int d, std::vector<double> values = {})
{
    // Captures by copy, since the case tables keep the returned function and run it long after the
    // arguments of this call are gone.
    return [=](CCompChannelSettings& s) {
        s.m_functionType = 6;
        s.m_sourceChannels[0] = a;
        s.m_sourceChannels[1] = b;
        s.m_sourceChannels[2] = c;
        s.m_sourceChannels[3] = d;
        s.m_extraParameters = values;
    };
}

TEST(ArithmeticSetupDlg, ListsOfferTheChannelsBeforeThisOne)
{
    struct Case
    {
        const char* name;
        int index;
        std::vector<wxString> lines;
    };
    const Case cases[] = {
        {"first computed channel: inputs and output in use only", 0, {"ECG", "Resp", "Stim"}},
        {"third computed channel: also the two before it", 2, {"ECG", "Resp", "Stim", "Rate", "Mean"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = Recording(c.index, Sources(0, 0, 0, 0));
        Dialog dialog = Open(settings, c.index);
        // All the letters have to offer the same lines, although A to D are stored as source
        // channels and E to H in the value list.
        for (int k = 0; k < D::LETTER_COUNT; ++k)
            EXPECT_EQ(Lines(*dialog->GetList(k)), c.lines) << "list " << char('A' + k);
    }
}

TEST(ArithmeticSetupDlg, ListsShowTheStoredChannels)
{
    struct Case
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        int list; // 0 = A ... 7 = H
        // The index of the selected line as text, not the channel number.
        wxString shown;
    };
    const std::vector<Case> cases = {
        {"A is input 2", Sources(2, 0, 0, 0), 0, "1"},
        {"B is the computed channel before", Sources(0, 129, 0, 0), 1, "4"},
        {"C names the channel itself: first line", Sources(0, 0, 130, 0), 2, "0"},
        {"D names a later channel: first line", Sources(0, 0, 0, 131), 3, "0"},
        {"A names an input switched off: first line", Sources(1, 0, 0, 0), 0, "0"},
        {"E from value 0", Sources(0, 0, 0, 0, {65, 0, 129, 2}), 4, "2"},
        {"F from value 1", Sources(0, 0, 0, 0, {65, 0, 129, 2}), 5, "0"},
        {"G from value 2", Sources(0, 0, 0, 0, {65, 0, 129, 2}), 6, "4"},
        {"H from value 3, 2.9 truncated", Sources(0, 0, 0, 0, {65, 0, 129, 2.9}), 7, "1"},
        {"three values: E shows A's channel", Sources(65, 0, 0, 0, {0, 0, 129}), 4, "2"},
        {"three values: H shows A's channel", Sources(65, 0, 0, 0, {0, 0, 129}), 7, "2"},
        {"no values: G shows A's channel", Sources(128, 0, 0, 0), 6, "3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = Recording(2, c.stored);
        Dialog dialog = Open(settings, 2);
        EXPECT_EQ(Shown(wxWindow::FindWindowById(D::ID_LIST[c.list], dialog.get())), c.shown);
    }
}

// The way back, from the selected line to the channel number. One list is changed per case, and
// all eight stored numbers are compared, so a letter written to another letter's place shows up.
TEST(ArithmeticSetupDlg, OkWritesTheChosenChannels)
{
    struct Case
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        int list;
        int line;
        std::vector<int> sources;   // ch1 to ch4 after OK
        std::vector<double> values; // the value list after OK
    };
    const std::vector<Case> cases = {
        {"A to Resp", Sources(0, 65, 129, 2, {0, 2, 65, 128}), 0, 1, {2, 65, 129, 2}, {0, 2, 65, 128}},
        {"D to Mean", Sources(0, 65, 129, 2, {0, 2, 65, 128}), 3, 4, {0, 65, 129, 129}, {0, 2, 65, 128}},
        {"F to Stim", Sources(0, 65, 129, 2, {0, 2, 65, 128}), 5, 2, {0, 65, 129, 2}, {0, 65, 65, 128}},
        {"H to ECG", Sources(0, 65, 129, 2, {0, 2, 65, 128}), 7, 0, {0, 65, 129, 2}, {0, 2, 65, 0}},
        // The channel itself is not offered: the first line is what OK stores.
        {"C named itself", Sources(0, 65, 130, 2, {0, 2, 65, 128}), 1, 2, {0, 65, 0, 2}, {0, 2, 65, 128}},
        {"six values cut to four", Sources(2, 2, 2, 2, {0, 2, 65, 128, 7, 8}), 4, 1, {2, 2, 2, 2}, {2, 2, 65, 128}},
        {"no values: E to H become A's", Sources(65, 0, 0, 0), 0, 0, {0, 0, 0, 0}, {65, 65, 65, 65}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = Recording(2, c.stored);
        // A copy, not a reference: it has to keep the state before OK for the comparison at the
        // end of the loop.
        const CCompChannelSettings neighbour = settings.GetCompChannelSettings()[1];
        Dialog dialog = Open(settings, 2);
        // Stops the test if the line could not be selected, since OK would then write back
        // unchanged lists and the comparisons below would mislead.
        ASSERT_TRUE(Select(c.line)(wxWindow::FindWindowById(D::ID_LIST[c.list], dialog.get())));
        dialog->GetSettings(settings);
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[2];
        EXPECT_EQ(std::vector<int>(d.m_sourceChannels, d.m_sourceChannels + 4), c.sources);
        EXPECT_EQ(d.m_extraParameters, c.values);
        // The computed channel next to the edited one must stay as it was, which catches a write
        // to the wrong index.
        EXPECT_EQ(settings.GetCompChannelSettings()[1], neighbour);
    }
}

TEST(ArithmeticSetupDlg, ListWithoutChannelsKeepsTheStoredOne)
{
    // Nothing is in use before the first computed channel: the lists stay empty,
    // and OK must not turn the stored channels into channel 0.
    CAcquisitionSettings settings = Recording(0, Sources(5, 6, 7, 8, {9, 10, 11, 12}));
    // Together with index 0, which has no computed channel before it, this leaves no source of
    // lines. It has to be done before the dialog opens and fills its lists.
    settings.GetAnalogUnitsSettings() = {Titled(wxS("ECG"), -1)};
    settings.GetOutputUnitsSettings().clear();
    Dialog dialog = Open(settings, 0);
    EXPECT_EQ(dialog->GetList(0)->GetCount(), 0u);
    dialog->GetSettings(settings);
    const CCompChannelSettings& d = settings.GetCompChannelSettings()[0];
    // The eight stored numbers all differ, so a swapped or overwritten one cannot go unnoticed.
    EXPECT_EQ(std::vector<int>(d.m_sourceChannels, d.m_sourceChannels + 4), (std::vector<int>{5, 6, 7, 8}));
    EXPECT_EQ(d.m_extraParameters, (std::vector<double>{9, 10, 11, 12}));
}

// Each case types into one of the three text fields and then checks all the stored texts, so that
// a field read back into the wrong place is found too.
TEST(ArithmeticSetupDlg, TitleUnitsAndFormulaFillAndReadBack)
{
    struct Case
    {
        const char* name;
        wxString user_title, default_title, units, expression; // stored
        int control;
        wxString shown;
        wxString typed;      // into the control before OK
        wxString title_after, user_title_after, units_after, expression_after;
    };
    // OK stores the title field as the user title even if it only showed the default: "Math" with
    // no user title comes back as user title "Math". An emptied field leaves the user title empty,
    // and GetTitle then falls back to the default.
    const Case cases[] = {
        {"user title shown and kept", "Sum", "Math", "mV", "A+B", 17069, "Sum", "Sum", "Sum", "Sum", "mV", "A+B"},
        {"default title shown when none set", "", "Math", "mV", "A+B", 17069, "Math", "Math", "Math", "Math", "mV",
         "A+B"},
        {"cleared title brings the default back", "Sum", "Math", "mV", "A+B", 17069, "Sum", "", "Math", "", "mV",
         "A+B"},
        {"units", "Sum", "Math", "mV", "A+B", 17071, "mV", "mmHg", "Sum", "Sum", "mmHg", "A+B"},
        {"formula", "Sum", "Math", "mV", "A+B", 17070, "A+B", "(A-E)*T", "Sum", "Sum", "mV", "(A-E)*T"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = Recording(2, [&](CCompChannelSettings& d) { d.m_expression = c.expression; });
        // Read again through this reference after OK, so GetSettings has to write into this same
        // element.
        CChannelUnitsSettings& units = settings.GetComputedUnitsSettings()[2];
        units.SetTitle(c.user_title);
        units.SetDefaultTitle(c.default_title);
        units.SetUnits(c.units);
        Dialog dialog = Open(settings, 2);
        wxWindow* control = wxWindow::FindWindowById(c.control, dialog.get());
        EXPECT_EQ(Shown(control), c.shown);
        ASSERT_TRUE(Type(c.typed)(control));
        dialog->GetSettings(settings);
        EXPECT_EQ(units.GetTitle(), c.title_after);
        EXPECT_EQ(units.GetUserTitle(), c.user_title_after);
        EXPECT_EQ(units.GetUnits(), c.units_after);
        EXPECT_EQ(settings.GetCompChannelSettings()[2].m_expression, c.expression_after);
    }
}

TEST(ArithmeticSetupDlg, KeysReplaceTheSelectionAndLeaveTheCaretAfterIt)
{
    struct Case
    {
        const char* name;
        wxString text;
        // Positions between characters: 2 to 3 in "A+B" covers the B, and equal numbers mean a
        // caret without a selection.
        long from, to; // the selection before the key
        int key;
        wxString after;
        long caret;
    };
    // The caret ends behind the whole inserted text, also for a function key: "sin()" put in at
    // position 2 is five characters long, so the caret stands at 7, after the closing parenthesis.
    std::vector<Case> cases = {
        {"sin over the selected B", "A+B", 2, 3, 17036, "A+sin()", 7},
        {"letter at the caret", "A+", 2, 2, 17030, "A+B", 3},
        {"digit inside the text", "A+B", 1, 1, 17061, "A0+B", 2},
        {"T at the end", "A*", 2, 2, 17060, "A*T", 3},
        {"H replaces everything", "A+B", 0, 3, 17058, "H", 1},
    };
    // Every keypad key at the caret of an empty field inserts its text.
    for (const KeyText& k : KeypadTexts())
        cases.push_back({k.text, "", 0, 0, k.id, k.text, static_cast<long>(strlen(k.text))});
    for (const char letter : {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'T'})
    {
        static const int ids[] = {17022, 17030, 17040, 17050, 17052, 17054, 17056, 17058, 17060};
        // The position of the letter in the string picks the id, so both have to keep the same
        // order: T is at position 8 and gets 17060.
        const int id = ids[std::string("ABCDEFGHT").find(letter)];
        cases.push_back({"letter key", "", 0, 0, id, wxString(letter), 1});
    }
    // One dialog serves all the cases, so each of them sets both the text and the selection before
    // its key.
    CAcquisitionSettings settings = Recording(2, Sources(0, 0, 0, 0));
    Dialog dialog = Open(settings, 2);
    wxTextCtrl* field = dialog->GetKeypad().GetExpressionField();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field->ChangeValue(c.text);
        // Has to follow ChangeValue, because replacing the text resets the caret and the
        // selection.
        field->SetSelection(c.from, c.to);
        Click(dialog.get(), c.key);
        EXPECT_EQ(field->GetValue(), c.after);
        EXPECT_EQ(field->GetInsertionPoint(), c.caret);
    }
}

TEST(ArithmeticSetupDlg, CheckShowsWhereTheFormulaIsWrong)
{
    // The accepted part of the formula follows the line break. For "sin()" that is "sin(", with
    // the caret at 4; an error at the first character adds nothing and puts the caret at 0.
    const wxString error = wxS("Error Parsing Channel Math Function after \n");
    struct Case
    {
        const char* name;
        wxString formula;
        wxString message;
        long caret; // -1: not checked
    };
    // Error positions by hand: the index of the first character that cannot
    // stand where it is.
    const Case cases[] = {
        {"all letters, time and functions", "(A+B-C*D)/E+F*G-H+sqrt(abs(T))", "Function OK!", -1},
        {"blanks anywhere", " A +  B ", "Function OK!", -1},
        {"division by the constant 0 is syntax", "A/0", "Function OK!", -1},
        {"operator where an operand belongs", "A+*B", error + "A+", 2},
        {"a letter not offered", "A+X", error + "A+", 2},
        {"lower-case letter", "a+B", error, 0},
        {"a letter after a closing parenthesis", "(A+B)C", error + "(A+B)", 5},
        {"empty call as the key inserts it", "sin()", error + "sin(", 4},
        {"the same with A typed in", "sin(A)", "Function OK!", -1},
    };
    CAcquisitionSettings settings = Recording(2, Sources(0, 0, 0, 0));
    Dialog dialog = Open(settings, 2);
    wxTextCtrl* field = dialog->GetKeypad().GetExpressionField();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        field->ChangeValue(c.formula);
        // New for each case, so that the count below covers the messages of this one click.
        CDialogAnswers answers;
        Click(dialog.get(), 17072);
        ASSERT_EQ(answers.messages.size(), 1u);
        EXPECT_EQ(answers.messages[0], c.message);
        EXPECT_EQ(answers.titles[0], wxString());
        if (c.caret >= 0)
            EXPECT_EQ(field->GetInsertionPoint(), c.caret);
    }
}

TEST(ArithmeticSetupDlg, OkClosesOnlyOnAFormulaThatCompiles)
{
    struct Case
    {
        const char* name;
        wxString formula;
        bool closes;
        size_t messages;
    };
    const Case cases[] = {
        {"good formula", "A-B", true, 0},
        {"bad formula", "A-", false, 1},
        // An empty field says so instead of staying open silently.
        {"empty formula", "", false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAcquisitionSettings settings = Recording(2, Sources(0, 0, 0, 0));
        Dialog dialog = Open(settings, 2);
        // The dialog has to be visible first, since closing is recognised by its being hidden
        // afterwards; one that was never shown would count as closed.
        dialog->Show();
        dialog->GetKeypad().GetExpressionField()->ChangeValue(c.formula);
        CDialogAnswers answers;
        Click(dialog.get(), wxID_OK);
        EXPECT_EQ(!dialog->IsShown(), c.closes);
        EXPECT_EQ(answers.messages.size(), c.messages);
    }
}

// Runs the whole way from the channel number to the stored settings, once with OK and once with
// Cancel. The user's changes are the same both times, so the returned button alone decides whether
// they are kept.
TEST(ArithmeticSetupDlg, DispatcherOpensItAndWritesBackOnlyOnOK)
{
    for (const int button : {wxID_OK, wxID_CANCEL})
    {
        CAcquisitionSettings settings = Recording(2, Sources(0, 0, 0, 0, {0, 0, 0, 0}));
        settings.GetCompChannelSettings()[2].m_expression = wxS("A");
        CDialogAnswers answers;
        // Plays the user while the dialog is open; the button it returns is the dialog's result.
        answers.answers.push_back([button](wxDialog* dialog) {
            // The user binds B to Mean and writes A-B on the keypad.
            dynamic_cast<wxChoice*>(wxWindow::FindWindowById(D::ID_LIST[1], dialog))->SetSelection(4);
            // The stored "A" has to go first, otherwise the three keys would add to it instead of
            // giving "A-B".
            dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowById(17070, dialog))->ChangeValue(wxEmptyString);
            for (const int key : {17022, 17045, 17030})
                Click(dialog, key);
            return button;
        });
        // Takes the channel number, not the index: 130 is the computed channel at index 2.
        AppResources::OnFnSetup(&settings, 130, nullptr, nullptr);
        // Exactly one dialog must have opened; the test stops here otherwise, as there would be no
        // title to read.
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], wxS("Channel Math Setup Dialog"));
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[2];
        // After Cancel the formula is still "A" and B is still bound to channel 0.
        EXPECT_EQ(d.m_expression, button == wxID_OK ? wxS("A-B") : wxS("A"));
        EXPECT_EQ(d.m_sourceChannels[1], button == wxID_OK ? 129 : 0);
    }
}
} // namespace ArithmeticSetupDlgTestFile
