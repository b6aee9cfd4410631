// The stimulus-response dialog driven as a user would: its lists and fields, what
// Calculate returns (only what was stored), removing with the question answered,
// the measurement's enabled fields, and templates saved, loaded and refused.
#include "analysis/StimulusResponseDialog.h"

#include "../frame/DialogAnswers.h"

#include "shared/AnalysisCommandUi.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/listbox.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace StimulusResponseDialogTestFile
{

namespace
{
using Dlg = CStimulusResponseDialog;

// Looks only inside the given dialog, so two dialogs with the same ids can be open together. A
// control that is absent and one of another class both come back as null. EXPECT_NE records that
// and goes on, and the tests use the pointer at once, so the id must exist with class T.
template <class T>
T* Find(wxWindow* dialog, int id)
{
    auto* window = dynamic_cast<T*>(wxWindow::FindWindowById(id, dialog));
    EXPECT_NE(window, nullptr) << id;
    return window;
}

// Picks an entry of a list or choice and sends the event its handler waits for.
template <class T>
void Pick(wxWindow* dialog, int id, int entry, wxEventType type)
{
    // wxWidgets sends no event for a selection made by code, so the dialog would not notice
    // SetSelection alone. The entry is set first and the event sent after, so a handler finds the
    // new selection both in the control and in the event's integer.
    T* control = Find<T>(dialog, id);
    control->SetSelection(entry);
    wxCommandEvent event(type, id);
    event.SetEventObject(control);
    event.SetInt(entry);
    control->ProcessWindowEvent(event);
}

// Changes the field only. Whether the text reaches the settings depends on a later Save click or
// on choosing another entry.
void Type(wxWindow* dialog, int id, const wxString& text)
{
    Find<wxTextCtrl>(dialog, id)->SetValue(text);
}

// Joins the entries with "|" so that one comparison checks number, order and text: A, B and C give
// "A|B|C", an empty list gives "". It takes the base class wxItemContainer, so list boxes, choices
// and combo boxes all fit.
wxString Entries(wxItemContainer* list)
{
    wxString all;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        all << (i ? "|" : "") << list->GetString(i);
    return all;
}

// Channel number to title. The map sorts by number, so the entries run 0, 1, 130 although they are
// written the other way round. Positions therefore differ from channel numbers: behind a leading
// "None", Rate is entry 3 but channel 130.
const std::map<int, wxString> TITLES = {{130, "Rate"}, {1, "Key"}, {0, "Ch 1"}};

// Gives each test a new dialog that is never run modally: the tests press its buttons through
// Click and read the result from GetSettings.
class StimulusResponseDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_dialog = new Dlg(nullptr, Dlg::ID_DIALOG, "Stimulus Response Dialog", wxDefaultPosition, wxSize(500, 500),
                           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL);
    }
    // The dialog is a top-level wxWidgets window, so it is given up with Destroy, which lets
    // pending events finish, and not with delete.
    void TearDown() override { m_dialog->Destroy(); }
    void Click(int id) { ClickButton(m_dialog, id); }
    // Stimuli A, B, C and responses rA, rB, rC. The differing names show which list and which
    // entry a control is displaying; everything else keeps its default.
    CStimRespMeasurementSettings Three() const
    {
        CStimRespMeasurementSettings s;
        for (const char* name : {"A", "B", "C"})
        {
            CStimRespStimulus stimulus;
            stimulus.m_name = name;
            s.m_stimuli.push_back(stimulus);
            CStimRespResponse response;
            response.m_name = wxString("r") + name;
            s.m_responses.push_back(response);
        }
        return s;
    }

    Dlg* m_dialog = nullptr;
    CTempDir m_dir;
};
} // namespace

TEST_F(StimulusResponseDialogTest, EmptySettingsAndTheChannelChoices)
{
    m_dialog->SetSettings(TITLES, CStimRespMeasurementSettings());
    EXPECT_EQ(Find<wxListBox>(m_dialog, Dlg::ID_STIMULUS_LIST)->GetCount(), 0u);
    EXPECT_EQ(Find<wxListBox>(m_dialog, Dlg::ID_RESPONSE_LIST)->GetCount(), 0u);
    EXPECT_TRUE(Find<wxTextCtrl>(m_dialog, Dlg::ID_STIMULUS_NAME)->IsEmpty());
    EXPECT_EQ(Find<wxComboBox>(m_dialog, Dlg::ID_MARKER_CHANNEL)->GetValue(), "None");
    // Ascending channel numbers; only two choices start with "None".
    EXPECT_EQ(Entries(Find<wxChoice>(m_dialog, Dlg::ID_CORRECT_RESPONSE_CHANNEL)), "None|Ch 1|Key|Rate");
    EXPECT_EQ(Entries(Find<wxComboBox>(m_dialog, Dlg::ID_MARKER_CHANNEL)), "None|Ch 1|Key|Rate");
    EXPECT_EQ(Entries(Find<wxChoice>(m_dialog, Dlg::ID_RESPONSE_CHANNEL)), "Ch 1|Key|Rate");
    // Save and Remove with nothing there do nothing.
    CDialogAnswers answers;
    for (int id : {Dlg::ID_SAVE_STIMULUS, Dlg::ID_REMOVE_STIMULUS, Dlg::ID_SAVE_RESPONSE, Dlg::ID_REMOVE_RESPONSE})
        Click(id);
    // A confirmation would have left its caption here, so an empty list shows that Remove did not
    // even ask.
    EXPECT_TRUE(answers.titles.empty());
    EXPECT_EQ(m_dialog->GetSettings(), CStimRespMeasurementSettings());
}

TEST_F(StimulusResponseDialogTest, AddEditAndCalculateReturnOnlyWhatWasStored)
{
    m_dialog->SetSettings(TITLES, CStimRespMeasurementSettings());
    Click(Dlg::ID_ADD_STIMULUS);
    auto* list = Find<wxListBox>(m_dialog, Dlg::ID_STIMULUS_LIST);
    EXPECT_EQ(Entries(list), "Stimulus");
    EXPECT_EQ(list->GetSelection(), 0);
    // A new stimulus starts with the mask "*" and no correct response channel.
    EXPECT_EQ(Find<wxTextCtrl>(m_dialog, Dlg::ID_MASK)->GetValue(), "*");
    EXPECT_EQ(Find<wxChoice>(m_dialog, Dlg::ID_CORRECT_RESPONSE_CHANNEL)->GetStringSelection(), "None");

    // Typed but not stored: Calculate returns the old name.
    Type(m_dialog, Dlg::ID_STIMULUS_NAME, "Tone");
    // SetValue changed the field, but the stored stimulus still has the name it was added with.
    EXPECT_EQ(m_dialog->GetSettings().m_stimuli.at(0).m_name, "Stimulus");
    Type(m_dialog, Dlg::ID_MASK, "S?");
    // The entries are None, Ch 1, Key, Rate, so position 2 is Key.
    Pick<wxChoice>(m_dialog, Dlg::ID_CORRECT_RESPONSE_CHANNEL, 2, wxEVT_CHOICE); // Key, channel 1
    Click(Dlg::ID_SAVE_STIMULUS);
    EXPECT_EQ(Entries(list), "Tone");

    // A response: Response Time on Key with its threshold, window -0.5 .. 1.5 s.
    Click(Dlg::ID_ADD_RESPONSE);
    EXPECT_EQ(Entries(Find<wxListBox>(m_dialog, Dlg::ID_RESPONSE_LIST)), "Response");
    Type(m_dialog, Dlg::ID_RESPONSE_NAME, "RT");
    // Position 5 is the kind compared with STIM_RESP_RESPONSE_TIME below.
    Pick<wxChoice>(m_dialog, Dlg::ID_MEASUREMENT, 5, wxEVT_CHOICE);
    // This choice has no "None" in front, so Key is at 1 here and at 2 in the stimulus's choice.
    Pick<wxChoice>(m_dialog, Dlg::ID_RESPONSE_CHANNEL, 1, wxEVT_CHOICE);
    Find<wxSpinCtrlDouble>(m_dialog, Dlg::ID_RESPONSE_THRESHOLD)->SetValue(0.25);
    Find<wxSpinCtrlDouble>(m_dialog, Dlg::ID_FROM)->SetValue(-0.5);
    Find<wxSpinCtrlDouble>(m_dialog, Dlg::ID_TO)->SetValue(1.5);
    Click(Dlg::ID_SAVE_RESPONSE);
    // Repositioning on Rate from 2.5 over 20 ms: taken from the controls without Save.
    auto* marker = Find<wxComboBox>(m_dialog, Dlg::ID_MARKER_CHANNEL);
    // No event is sent for this selection. GetSettings has to read the combo box itself, and entry
    // 3 (Rate) must come back as channel 130, not as 3.
    marker->SetSelection(3);
    Find<wxSpinCtrlDouble>(m_dialog, Dlg::ID_REPOSITION_THRESHOLD)->SetValue(2.5);
    Find<wxSpinCtrlDouble>(m_dialog, Dlg::ID_MAX_OFFSET)->SetValue(20.0);

    const CStimRespMeasurementSettings got = m_dialog->GetSettings();
    // Stops the test here if the size is wrong, because the next lines index the vector.
    ASSERT_EQ(got.m_stimuli.size(), 1u);
    EXPECT_EQ(got.m_stimuli[0].m_name, "Tone");
    EXPECT_EQ(got.m_stimuli[0].m_mark_mask, "S?");
    EXPECT_EQ(got.m_stimuli[0].m_correct_response_channel, 1);
    ASSERT_EQ(got.m_responses.size(), 1u);
    EXPECT_EQ(got.m_responses[0].m_name, "RT");
    EXPECT_EQ(got.m_responses[0].m_kind, STIM_RESP_RESPONSE_TIME);
    EXPECT_EQ(got.m_responses[0].m_channel, 1);
    EXPECT_DOUBLE_EQ(got.m_responses[0].m_threshold, 0.25);
    EXPECT_DOUBLE_EQ(got.m_responses[0].m_from, -0.5);
    EXPECT_DOUBLE_EQ(got.m_responses[0].m_to, 1.5);
    EXPECT_EQ(got.m_reposition_channel, 130);
    EXPECT_DOUBLE_EQ(got.m_reposition_threshold, 2.5);
    EXPECT_DOUBLE_EQ(got.m_max_offset, 20.0);

    // Choosing another entry stores the shown one first; "None" is no channel.
    Click(Dlg::ID_ADD_STIMULUS);
    // No Save click follows: the Pick below is what stores "Light" in the second entry before it
    // shows the first.
    Type(m_dialog, Dlg::ID_STIMULUS_NAME, "Light");
    Pick<wxListBox>(m_dialog, Dlg::ID_STIMULUS_LIST, 0, wxEVT_LISTBOX);
    EXPECT_EQ(Entries(list), "Tone|Light");
    EXPECT_EQ(Find<wxTextCtrl>(m_dialog, Dlg::ID_STIMULUS_NAME)->GetValue(), "Tone");
    marker->SetSelection(0);
    EXPECT_EQ(m_dialog->GetSettings().m_reposition_channel, -1);
    // A typed title that is no channel's is no channel too.
    marker->SetValue("Ch 9");
    EXPECT_EQ(m_dialog->GetSettings().m_reposition_channel, -1);
}

TEST_F(StimulusResponseDialogTest, TheMeasurementEnablesItsFields)
{
    m_dialog->SetSettings(TITLES, Three());
    auto* threshold = Find<wxSpinCtrlDouble>(m_dialog, Dlg::ID_RESPONSE_THRESHOLD);
    auto* label = Find<wxStaticText>(m_dialog, Dlg::ID_RESPONSE_THRESHOLD_LABEL);
    auto* channel = Find<wxChoice>(m_dialog, Dlg::ID_RESPONSE_CHANNEL);
    EXPECT_TRUE(threshold->IsEnabled()); // nothing is disabled when built
    struct Case
    {
        int kind;
        bool threshold, channel;
    };
    // The order makes fields go off and on again: 5 to 6 disables the channel, 6 to 0 enables it
    // and disables the threshold, and 3 must leave both as 0 did. A handler that only ever
    // disabled fields would fail at 0.
    for (const Case& c : {Case{5, true, true}, Case{6, true, false}, Case{0, false, true}, Case{3, false, true}})
    {
        Pick<wxChoice>(m_dialog, Dlg::ID_MEASUREMENT, c.kind, wxEVT_CHOICE);
        EXPECT_EQ(threshold->IsEnabled(), c.threshold) << c.kind;
        // The label has to be grey or active together with its spin control.
        EXPECT_EQ(label->IsEnabled(), c.threshold) << c.kind;
        EXPECT_EQ(channel->IsEnabled(), c.channel) << c.kind;
    }
}

TEST_F(StimulusResponseDialogTest, RemovingAsksAndSelectsTheEntryBefore)
{
    m_dialog->SetSettings(TITLES, Three());
    auto* list = Find<wxListBox>(m_dialog, Dlg::ID_STIMULUS_LIST);
    CDialogAnswers answers;
    // No keeps the entry.
    answers.answers = {CDialogAnswers::Reply(wxID_NO)};
    Pick<wxListBox>(m_dialog, Dlg::ID_STIMULUS_LIST, 1, wxEVT_LISTBOX);
    Click(Dlg::ID_REMOVE_STIMULUS);
    EXPECT_EQ(Entries(list), "A|B|C");
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_EQ(answers.messages[0], "Are you sure you want to delete B?");
    EXPECT_EQ(answers.titles[0], "Delete Stimulus");
    // The second of three: the first is selected and shown.
    answers.answers = {CDialogAnswers::Reply(wxID_YES)};
    // After the No, B is still the selected entry, so Remove can be pressed again without another
    // Pick.
    Click(Dlg::ID_REMOVE_STIMULUS);
    EXPECT_EQ(Entries(list), "A|C");
    // Removing entry i selects i - 1, but never less than 0: here 1 gives 0, and below 0 gives 0
    // again while entries remain.
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_EQ(Find<wxTextCtrl>(m_dialog, Dlg::ID_STIMULUS_NAME)->GetValue(), "A");
    // The first: the new first.
    answers.answers = {CDialogAnswers::Reply(wxID_YES)};
    Click(Dlg::ID_REMOVE_STIMULUS);
    EXPECT_EQ(Entries(list), "C");
    EXPECT_EQ(Find<wxTextCtrl>(m_dialog, Dlg::ID_STIMULUS_NAME)->GetValue(), "C");
    // The only one: an empty list.
    answers.answers = {CDialogAnswers::Reply(wxID_YES)};
    Click(Dlg::ID_REMOVE_STIMULUS);
    EXPECT_EQ(list->GetCount(), 0u);
    EXPECT_TRUE(m_dialog->GetSettings().m_stimuli.empty());
    // Responses ask with their own caption.
    answers.answers = {CDialogAnswers::Reply(wxID_YES)};
    Pick<wxListBox>(m_dialog, Dlg::ID_RESPONSE_LIST, 2, wxEVT_LISTBOX);
    Click(Dlg::ID_REMOVE_RESPONSE);
    // The captions pile up over the whole test, so the newest one is at the back.
    EXPECT_EQ(answers.titles.back(), "Delete Response");
    EXPECT_EQ(Entries(Find<wxListBox>(m_dialog, Dlg::ID_RESPONSE_LIST)), "rA|rB");
    // The last of three was removed: entry 2 gives 1, which is rB.
    EXPECT_EQ(Find<wxTextCtrl>(m_dialog, Dlg::ID_RESPONSE_NAME)->GetValue(), "rB");
}

TEST_F(StimulusResponseDialogTest, TemplatesSavedLoadedAndRefused)
{
    // The values below differ from one another and are spread over several entries, so a field
    // lost or put into the wrong entry by saving or loading breaks the comparison with s.
    CStimRespMeasurementSettings s = Three();
    s.m_stimuli[1].m_mark_mask = "B*";
    s.m_stimuli[1].m_correct_response_channel = 130;
    s.m_stimuli[0].m_correct_response_channel = 77; // no such channel: shown as "None"
    s.m_responses[2].m_kind = STIM_RESP_TIME_TO_MIN;
    s.m_responses[2].m_channel = 1;
    s.m_reposition_channel = 1;
    s.m_reposition_threshold = 0.5;
    s.m_max_offset = 12.5;
    m_dialog->SetSettings(TITLES, s);
    const wxString path = wxString::FromUTF8((m_dir.Path() / "mine.kymsrt").string());
    CDialogAnswers answers;
    answers.answers = {CDialogAnswers::ChooseFile(path)};
    Click(Dlg::ID_SAVE_TEMPLATE);
    ASSERT_TRUE(std::filesystem::exists(m_dir.Path() / "mine.kymsrt"));

    // Loaded into a fresh dialog: the same lists and values, first entries selected.
    Dlg* other = new Dlg(nullptr, Dlg::ID_DIALOG, "Stimulus Response Dialog", wxDefaultPosition, wxSize(500, 500),
                         wxCAPTION | wxRESIZE_BORDER);
    // The channel titles are handed over here; with them the loaded channel 1 can be shown as
    // "Key" and 130 as "Rate".
    other->SetSettings(TITLES, CStimRespMeasurementSettings());
    answers.answers = {CDialogAnswers::ChooseFile(path)};
    ClickButton(other, Dlg::ID_LOAD_TEMPLATE);
    // Equal even in channel 77: showing an entry does not write it back, so the unknown number
    // survives saving and loading until the entry is left.
    EXPECT_EQ(other->GetSettings(), s);
    EXPECT_EQ(Entries(Find<wxListBox>(other, Dlg::ID_STIMULUS_LIST)), "A|B|C");
    EXPECT_EQ(Find<wxListBox>(other, Dlg::ID_STIMULUS_LIST)->GetSelection(), 0);
    EXPECT_EQ(Find<wxComboBox>(other, Dlg::ID_MARKER_CHANNEL)->GetValue(), "Key");
    EXPECT_EQ(Find<wxChoice>(other, Dlg::ID_CORRECT_RESPONSE_CHANNEL)->GetStringSelection(), "None");
    // Moves off the first entry, which stores it, and shows the second with its channel 130.
    Pick<wxListBox>(other, Dlg::ID_STIMULUS_LIST, 1, wxEVT_LISTBOX);
    EXPECT_EQ(Find<wxChoice>(other, Dlg::ID_CORRECT_RESPONSE_CHANNEL)->GetStringSelection(), "Rate");
    // Leaving the first entry stored it as shown: the unknown channel became none.
    const CStimRespMeasurementSettings shown = other->GetSettings();
    EXPECT_EQ(shown.m_stimuli[0].m_correct_response_channel, -1);

    // A damaged template says so and keeps the dialog's values.
    {
        // The block closes the stream, so the text is on disk before the dialog reads it. Binary
        // mode keeps the line end exactly as written.
        std::ofstream damaged(m_dir.Path() / "damaged.kymsrt", std::ios::binary);
        // The literal is cut after \x1D because a hex escape takes every hex digit that follows:
        // "\x1D1" would be read as one escape 1D1 instead of the separator and the digit 1.
        damaged << "BEGIN_StimRespMeasurementSettings:\x1D" "1\x1D" "x\x1D" "0\x1D\r\n";
    }
    // Emptied so that the count and index 0 below speak of this load alone.
    answers.messages.clear();
    // Two answers, used in order: the file chooser first, then the message about the template.
    answers.answers = {CDialogAnswers::ChooseFile(wxString::FromUTF8((m_dir.Path() / "damaged.kymsrt").string())),
                       CDialogAnswers::Reply(wxID_OK)};
    ClickButton(other, Dlg::ID_LOAD_TEMPLATE);
    ASSERT_EQ(answers.messages.size(), 1u);
    EXPECT_NE(answers.messages[0].Find("cannot be used"), wxNOT_FOUND) << answers.messages[0];
    EXPECT_NE(answers.messages[0].Find("The dialog keeps its values."), wxNOT_FOUND);
    // Compared with shown and not with s, since the first stimulus's channel has changed from 77
    // to -1 by now.
    EXPECT_EQ(other->GetSettings(), shown);
    EXPECT_EQ(Entries(Find<wxListBox>(other, Dlg::ID_STIMULUS_LIST)), "A|B|C");
    // TearDown destroys only m_dialog, so this second dialog has to be destroyed here.
    other->Destroy();
}

// The frame's road: the dialog run modally, answered by a user who adds a stimulus
// and presses Calculate; the edited settings come back.
TEST_F(StimulusResponseDialogTest, CalculateReturnsTheEditedSettings)
{
    CDialogAnswers answers;
    wxString title;
    // Runs while the dialog is up, and its return value is the dialog's result. A window of
    // another class is cancelled, which then fails the check for Ok.
    answers.answers.push_back([&](wxDialog* shown) {
        auto* dialog = dynamic_cast<Dlg*>(shown);
        if (!dialog)
            return static_cast<int>(wxID_CANCEL);
        title = dialog->GetTitle();
        ClickButton(dialog, Dlg::ID_ADD_STIMULUS);
        Type(dialog, Dlg::ID_STIMULUS_NAME, "Tone");
        // Without this click the result would still carry the name "Stimulus".
        ClickButton(dialog, Dlg::ID_SAVE_STIMULUS);
        return static_cast<int>(wxID_OK);
    });
    IAnalysisCommandUi ui;
    CStimRespMeasurementSettings settings;
    // The settings go in and come back through the same variable, so it is read again after the
    // call.
    EXPECT_EQ(ui.RunStimulusResponseDialog(nullptr, TITLES, settings), EAnalysisDialogResult::Ok);
    EXPECT_EQ(title, "Stimulus Response Dialog");
    ASSERT_EQ(settings.m_stimuli.size(), 1u);
    EXPECT_EQ(settings.m_stimuli[0].m_name, "Tone");
    // Cancel leaves the settings as they were.
    answers.answers.push_back(CDialogAnswers::Reply(wxID_CANCEL));
    // Copied before the second run, because that run gets the same variable and could change it.
    const CStimRespMeasurementSettings before = settings;
    EXPECT_EQ(ui.RunStimulusResponseDialog(nullptr, TITLES, settings), EAnalysisDialogResult::Cancel);
    EXPECT_EQ(settings, before);
}

} // namespace StimulusResponseDialogTestFile
