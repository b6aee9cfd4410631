// The input-mode dialogs of the two amplifier families: what each shows for a
// mode (value lists, unit, what is pinned), what it stores back, and the mode
// list commands with the answers a user gives to their prompts. Expected lists
// and codes are the amplifier tables typed in by hand.
#include "../frame/DialogAnswers.h"
#include "channels/ChannelUnitsSettings.h"
#include "inputmodes/InputManager551Bio.h"
#include "inputmodes/InputManagerKQW.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>

#include <memory>
#include <vector>

namespace InputManagerDialogTestFile
{

namespace
{
CChannelMode Mode(const wxString& name, int gain, int highPass, int lowPass, int converter, int hardware = 155)
{
    CChannelMode mode;
    mode.m_name = name;
    mode.m_gainCode = gain;
    mode.m_parameter1 = highPass;
    mode.m_parameter2 = lowPass;
    mode.m_parameter3 = 1;
    mode.m_converterCode = converter;
    mode.m_hardwareCode = hardware;
    return mode;
}

std::vector<wxString> Entries(const wxComboBox& combo)
{
    std::vector<wxString> entries;
    for (unsigned i = 0; i < combo.GetCount(); ++i)
        entries.push_back(combo.GetString(i));
    return entries;
}

wxString Selected(const wxComboBox& combo)
{
    const int at = combo.GetSelection();
    return at == wxNOT_FOUND ? wxString("<none>") : combo.GetString(static_cast<unsigned>(at));
}

void Select(wxComboBox& combo, const wxString& text)
{
    const int at = combo.FindString(text, true);
    ASSERT_NE(at, wxNOT_FOUND) << text;
    combo.SetSelection(at);
    wxCommandEvent event(wxEVT_COMBOBOX, combo.GetId());
    event.SetEventObject(&combo);
    event.SetInt(at);
    combo.GetEventHandler()->ProcessEvent(event);
}

std::unique_ptr<CInputManager551Bio> Bio(const std::vector<CChannelMode>& modes, int current, int kind)
{
    auto dialog = std::make_unique<CInputManager551Bio>(nullptr, CInputManagerFrame::ID_INPUT_MANAGER,
                                                        "Input Manager", wxDefaultPosition, wxSize(400, 300),
                                                        wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    dialog->SetInputModes(modes, current, kind);
    return dialog;
}

std::unique_ptr<CInputManagerKQW> Kqw(const std::vector<CChannelMode>& modes, int current)
{
    auto dialog = std::make_unique<CInputManagerKQW>(nullptr, CInputManagerFrame::ID_INPUT_MANAGER, "Input Manager",
                                                     wxDefaultPosition, wxSize(400, 300),
                                                     wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    dialog->SetInputModes(modes, current, 4);
    return dialog;
}

// A list whose last entry lies past every kind's fixed modes.
std::vector<CChannelMode> ListEndingWith(const CChannelMode& last, int before)
{
    std::vector<CChannelMode> modes(static_cast<size_t>(before), Mode("fixed", 0, 500, 30, 3));
    modes.push_back(last);
    return modes;
}
} // namespace

// An editable mode under each amplifier kind: the offered lists, the unit and
// what is selected for the stored gain, high-pass and low-pass.
TEST(InputManagerDialogTest, EachKindOffersItsTables)
{
    struct Case
    {
        int kind;
        CChannelMode mode;
        int fixed;
        std::vector<wxString> highPass;
        size_t lowPassCount;
        wxString firstLowPass, lastLowPass;
        std::vector<wxString> gains;
        wxString unit;
        wxString selectedHighPass, selectedLowPass, selectedGain;
    };
    const std::vector<Case> cases = {
        {3, Mode("m", 4, 500, 30, 3), 5, {"0.05", "0.5", "5", "30", "100"}, 31, "5", "20000",
         {"250", "125", "50", "25", "12.5", "5", "2.5"}, "mV", "0.5", "30", "12.5"},
        // Kind 7: one cut-off only; a high-pass code not in the table shows the first entry.
        {7, Mode("m", 1, 0, 2000, 7), 1, {"0.05", "0.5", "5", "30", "100"}, 1, "2000", "2000",
         {"50000", "25000", "10000", "5000", "2500", "1000", "500"}, wxString::FromUTF8("µV"), "0.05", "2000", "25000"},
        {5, Mode("m", 3, 10000, 150, 5), 3, {"0.5", "5", "10", "100"}, 5, "5", "10000",
         {"100", "200", "500", "1000"}, "", "10", "150", "1000"},
        {6, Mode("m", 0, 0, 25, 6), 0, {"0"}, 5, "5", "10000", {"1", "2", "5", "10"}, "Volts", "0", "25", "1"},
        // Kind 2 with a high-pass filter, and without one (DC): two gain tables.
        {2, Mode("m", 1, 30, 50, 2), 4, {"DC", "0.03", "0.3", "3"}, 30, "10", "20000",
         {"1000", "250", "125", "50", "25", "10", "5", "2.5"}, "mV", "0.03", "50", "250"},
        {2, Mode("m", 1, 0, 50, 2), 4, {"DC", "0.03", "0.3", "3"}, 30, "10", "20000",
         {"1000", "500", "200", "100", "50", "20", "10"}, "mV", "DC", "50", "500"},
        // Kind 0 (no hardware channel) is the bio amplifier; a cut-off not in the list selects none.
        {0, Mode("m", 9, 300, 55, 0), 4, {"DC", "0.03", "0.3", "3"}, 30, "10", "20000",
         {"1000", "250", "125", "50", "25", "10", "5", "2.5"}, "mV", "0.3", "<none>", "<none>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        auto dialog = Bio(ListEndingWith(c.mode, 5), 5, c.kind);
        EXPECT_EQ(dialog->GetFixedModeCount(), c.fixed);
        EXPECT_EQ(Entries(*dialog->GetHighPassCombo()), c.highPass);
        const std::vector<wxString> lowPass = Entries(*dialog->GetLowPassCombo());
        ASSERT_EQ(lowPass.size(), c.lowPassCount);
        EXPECT_EQ(lowPass.front(), c.firstLowPass);
        EXPECT_EQ(lowPass.back(), c.lastLowPass);
        EXPECT_EQ(Entries(*dialog->GetGainCombo()), c.gains);
        EXPECT_EQ(dialog->GetUnitText(), c.unit);
        EXPECT_EQ(Selected(*dialog->GetHighPassCombo()), c.selectedHighPass);
        EXPECT_EQ(Selected(*dialog->GetLowPassCombo()), c.selectedLowPass);
        EXPECT_EQ(Selected(*dialog->GetGainCombo()), c.selectedGain);
    }
}

// Every entry of the three lists is shown whole: the room a list leaves for
// its text (its width less what GTK needs around an empty text) holds the
// entry's text, so that "1000" never reads "100(". Under each kind, with the
// bio amplifier's DC gains as well.
TEST(InputManagerDialogTest, EveryEntryFitsItsList)
{
    for (int kind : {2, 3, 5, 6, 7})
    {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        auto dialog = Bio(ListEndingWith(Mode("m", 0, kind == 2 ? 30 : 500, 50, kind), 5), 5, kind);
        dialog->Show();
        for (int i = 0; i < 3; ++i)
            wxYield();
        auto check = [](wxComboBox& list) {
            const int room = list.GetSize().x - list.GetSizeFromTextSize(0).x;
            for (const wxString& entry : Entries(list))
                EXPECT_GE(room, list.GetTextExtent(entry).x) << entry;
        };
        check(*dialog->GetHighPassCombo());
        check(*dialog->GetLowPassCombo());
        check(*dialog->GetGainCombo());
        if (kind == 2)
        {
            Select(*dialog->GetHighPassCombo(), "DC");
            ASSERT_EQ(Entries(*dialog->GetGainCombo()).front(), "1000");
            check(*dialog->GetGainCombo());
        }
    }
}

// What the user changes and what then stands in the mode: gain position,
// high-pass code in mHz, low-pass in Hz, flag 0; name, converter and hardware
// codes as they were.
TEST(InputManagerDialogTest, BioAmplifierStoresPositionsAndCodes)
{
    struct Case
    {
        const char* what;
        int kind;
        CChannelMode mode;
        int index; // of the mode in the list (fixed below the kind's count)
        wxString highPass, lowPass, gain; // choices made, empty for none
        int gainCode, highPassCode, lowPassCutoff;
        std::vector<wxString> gainsShown;
    };
    const std::vector<Case> cases = {
        {"a cut-off to DC keeps the gain position: 250 becomes 500", 2, Mode("m", 1, 30, 50, 2), 5, "DC", "", "", 1,
         0, 50, {"1000", "500", "200", "100", "50", "20", "10"}},
        {"position 7 (2.5) has no place in the DC list: stored as 0", 2, Mode("m", 7, 30, 50, 2), 5, "DC", "", "", 0,
         0, 50, {"1000", "500", "200", "100", "50", "20", "10"}},
        {"every choice of a KYM366 channel", 3, Mode("m", 4, 500, 30, 3), 5, "30", "2000", "2.5", 6, 30000, 2000,
         {"250", "125", "50", "25", "12.5", "5", "2.5"}},
        {"an unlisted cut-off left alone is stored as 1000", 3, Mode("m", 4, 500, 33, 3), 5, "", "", "", 4, 500,
         1000, {"250", "125", "50", "25", "12.5", "5", "2.5"}},
        {"a fixed mode offers only its values", 3, Mode("m", 5, 5000, 30, 3), 2, "", "", "", 5, 5000, 30, {"5"}},
        {"a fixed mode's high-pass chosen again lists every gain and takes the first", 3, Mode("m", 5, 5000, 30, 3),
         2, "5", "", "", 0, 5000, 30, {"250", "125", "50", "25", "12.5", "5", "2.5"}},
        {"a fixed mode whose high-pass no table holds keeps it", 3, Mode("m", 5, 777, 30, 3), 2, "", "", "", 5, 777,
         30, {"5"}},
        {"a fixed mode whose gain lies past the table keeps it", 3, Mode("m", 12, 500, 30, 3), 2, "", "", "", 12, 500,
         30, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<CChannelMode> modes(6, Mode("other", 0, 50, 100, c.kind));
        modes[static_cast<size_t>(c.index)] = c.mode;
        auto dialog = Bio(modes, c.index, c.kind);
        if (!c.highPass.empty())
            Select(*dialog->GetHighPassCombo(), c.highPass);
        if (!c.lowPass.empty())
            Select(*dialog->GetLowPassCombo(), c.lowPass);
        if (!c.gain.empty())
            Select(*dialog->GetGainCombo(), c.gain);
        EXPECT_EQ(Entries(*dialog->GetGainCombo()), c.gainsShown);
        CChannelUnitsSettings units;
        dialog->GetInputModes(units, units);
        ASSERT_EQ(units.GetModes().size(), 6u);
        const CChannelMode& stored = units.GetModes()[static_cast<size_t>(c.index)];
        EXPECT_EQ(stored.m_gainCode, c.gainCode);
        EXPECT_EQ(stored.m_parameter1, c.highPassCode);
        EXPECT_EQ(stored.m_parameter2, c.lowPassCutoff);
        EXPECT_EQ(stored.m_parameter3, 0);
        EXPECT_EQ(stored.m_hardwareCode, 155);
        EXPECT_EQ(stored.m_converterCode, c.kind);
        EXPECT_EQ(units.GetModeIndex(), c.index);
    }
}

// The bio-potential amplifiers: range position, its configuration word, the
// filters typed in Hz and stored in mHz and Hz.
TEST(InputManagerDialogTest, KqwStoresRangeWordAndFilters)
{
    struct Case
    {
        const char* what;
        CChannelMode mode;
        int index;
        wxString range; // chosen, empty for none
        double highPassHz; // typed, negative for none
        int lowPassHz;     // typed, negative for none
        std::vector<wxString> ranges;
        double shownHighPass;
        int shownLowPass;
        int gainCode, hardwareCode, highPassCode, lowPassCutoff, flag;
    };
    const std::vector<wxString> all = {"12 mV", "25 mV", "50 mV", "100 mV", "200 mV",
                                       "400 mV", "800 mV", "1200 mV", "2400 mV"};
    const std::vector<Case> cases = {
        {"2400 mV and 0.5 Hz", Mode("m", 0, 30, 100, 4, 0), 21, "2400 mV", 0.5, 1000, all, 0.03, 100, 8, 2064, 500,
         1000, 0},
        {"400 mV and 3 Hz", Mode("m", 0, 30, 100, 4, 0), 21, "400 mV", 3.0, -1, all, 0.03, 100, 5, 2048, 3000, 100,
         0},
        {"2.01 Hz stored again stays 2010 mHz", Mode("m", 1, 2010, 100, 4, 0), 21, "", -1, -1, all, 2.01, 100, 1,
         1376, 2010, 100, 0},
        {"unset filters show 0 Hz and 10000 Hz", Mode("m", 3, -1, -1, 4, 0), 21, "", -1, -1, all, 0.0, 10000, 3,
         1888, 0, 10000, 0},
        {"a fixed mode is pinned and gets its range's word", Mode("m", 2, 500, 150, 4, 7), 3, "", 9.0, 9, {"50 mV"},
         0.5, 150, 2, 1632, 500, 150, 0},
        {"another converter is left exactly as it was", Mode("m", 2, 500, 150, 3, 7), 21, "", -1, -1, all, -1, -1, 2,
         7, 500, 150, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<CChannelMode> modes(22, Mode("amp", 0, 50, 100, 4, 0x460));
        modes[static_cast<size_t>(c.index)] = c.mode;
        auto dialog = Kqw(modes, c.index);
        const bool editable = c.mode.m_converterCode == 4;
        EXPECT_EQ(dialog->GetGainCombo()->IsShown(), editable);
        if (editable)
        {
            EXPECT_EQ(Entries(*dialog->GetGainCombo()), c.ranges);
            EXPECT_NEAR(dialog->GetHighPassSpin()->GetValue(), c.shownHighPass, 1e-9);
            EXPECT_EQ(dialog->GetLowPassSpin()->GetValue(), c.shownLowPass);
            EXPECT_EQ(dialog->GetHighPassSpin()->GetTextValue(), wxString::Format("%.3f", c.shownHighPass));
        }
        if (!c.range.empty())
            Select(*dialog->GetGainCombo(), c.range);
        if (c.highPassHz >= 0)
            dialog->GetHighPassSpin()->SetValue(c.highPassHz);
        if (c.lowPassHz >= 0)
            dialog->GetLowPassSpin()->SetValue(c.lowPassHz);
        CChannelUnitsSettings units;
        dialog->GetInputModes(units, units);
        const CChannelMode& stored = units.GetModes()[static_cast<size_t>(c.index)];
        EXPECT_EQ(stored.m_gainCode, c.gainCode);
        EXPECT_EQ(stored.m_hardwareCode, c.hardwareCode);
        EXPECT_EQ(stored.m_parameter1, c.highPassCode);
        EXPECT_EQ(stored.m_parameter2, c.lowPassCutoff);
        EXPECT_EQ(stored.m_parameter3, c.flag);
        EXPECT_EQ(stored.m_name, "m");
    }
}

// The mode list commands with the user's answers to their prompts, and what OK
// hands to the channel: its modes, its option names and its current mode.
TEST(InputManagerDialogTest, ModeListCommandsAndTheirAnswers)
{
    using A = CDialogAnswers;
    struct Case
    {
        const char* what;
        std::vector<A::Answer> answers;
        std::function<void(CInputManager551Bio&)> act;
        std::vector<wxString> options; // the channel's option names after OK
        int current;
        std::vector<wxString> messages;
    };
    auto click = [](int id) { return [id](CInputManager551Bio& d) { ClickButton(&d, id); }; };
    const std::vector<Case> cases = {
        {"New copies the stored mode under the typed name",
         {A::EnterText("  Wide ECG")}, click(CInputManagerFrame::ID_NEW),
         {"Off", "ECG1", "ECG2", "EEG", "Wide ECG"}, 3, {}},
        {"New cancelled adds nothing", {A::Reply(wxID_CANCEL)}, click(CInputManagerFrame::ID_NEW),
         {"Off", "ECG1", "ECG2", "EEG"}, 1, {}},
        {"Rename to a name", {A::EnterText("Chest")}, click(CInputManagerFrame::ID_RENAME),
         {"Off", "ECG1", "Chest", "EEG"}, 1, {}},
        {"Rename cancelled keeps the name", {A::Reply(wxID_CANCEL)}, click(CInputManagerFrame::ID_RENAME),
         {"Off", "ECG1", "ECG2", "EEG"}, 1, {}},
        {"Rename to blanks is refused and says why", {A::EnterText("   ")}, click(CInputManagerFrame::ID_RENAME),
         {"Off", "ECG1", "ECG2", "EEG"}, 1, {"An input mode needs a name: nothing was changed."}},
        {"Delete answered Yes", {A::Reply(wxID_YES)}, click(CInputManagerFrame::ID_DELETE), {"Off", "ECG1", "EEG"}, 0,
         {"Are you sure you want to delete ECG2?"}},
        {"Delete answered No", {A::Reply(wxID_NO)}, click(CInputManagerFrame::ID_DELETE),
         {"Off", "ECG1", "ECG2", "EEG"}, 1, {"Are you sure you want to delete ECG2?"}},
        {"Deleting the first mode makes the next one current", {A::Reply(wxID_YES)},
         [](CInputManager551Bio& d) {
             Select(*d.GetModeCombo(), "ECG1");
             ClickButton(&d, CInputManagerFrame::ID_DELETE);
         },
         {"Off", "ECG2", "EEG"}, 0, {"Are you sure you want to delete ECG1?"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CDialogAnswers answers;
        for (const A::Answer& answer : c.answers)
            answers.answers.push_back(answer);
        auto dialog = Bio({Mode("ECG1", 4, 500, 30, 3), Mode("ECG2", 4, 50, 150, 3), Mode("EEG", 5, 500, 30, 3)}, 1,
                          3);
        c.act(*dialog);
        CChannelUnitsSettings units;
        dialog->GetInputModes(units, units);
        std::vector<wxString> options(units.GetOptionNames().begin(), units.GetOptionNames().end());
        EXPECT_EQ(options, c.options);
        EXPECT_EQ(units.GetModeIndex(), c.current);
        EXPECT_EQ(answers.messages, c.messages);
    }
    // The new mode is the stored one: a change not saved stays with the old mode.
    CDialogAnswers answers;
    answers.answers.push_back(A::EnterText("Copy"));
    auto dialog = Bio({Mode("ECG1", 0, 0, 25, 6), Mode("ECG2", 1, 0, 150, 6)}, 1, 6);
    Select(*dialog->GetLowPassCombo(), "2000");
    ClickButton(dialog.get(), CInputManagerFrame::ID_NEW);
    CChannelUnitsSettings units;
    dialog->GetInputModes(units, units);
    ASSERT_EQ(units.GetModes().size(), 3u);
    EXPECT_EQ(units.GetModes()[2].m_parameter2, 150);
    EXPECT_EQ(units.GetModes()[2].m_gainCode, 1);
}

// A list emptied by Delete hands "Off" alone back; New then has nothing to copy and says so.
TEST(InputManagerDialogTest, EmptyListOffersNothingToCopy)
{
    CDialogAnswers answers;
    answers.answers.push_back(CDialogAnswers::Reply(wxID_YES));
    auto dialog = Bio({Mode("ECG1", 4, 500, 30, 3)}, 0, 3);
    ClickButton(dialog.get(), CInputManagerFrame::ID_DELETE);
    ClickButton(dialog.get(), CInputManagerFrame::ID_NEW);
    EXPECT_EQ(answers.titles, (std::vector<wxString>{"Delete Input Mode", "Create Input Mode"}));
    ASSERT_EQ(answers.messages.size(), 2u);
    EXPECT_EQ(answers.messages[1], "Choose the input mode the new one starts from: there is none to copy.");
    CChannelUnitsSettings units;
    dialog->GetInputModes(units, units);
    EXPECT_TRUE(units.GetModes().empty());
    EXPECT_EQ(units.GetModeIndex(), -1);
    EXPECT_EQ(units.GetOptionNames().size(), 1u);
}

} // namespace InputManagerDialogTestFile
