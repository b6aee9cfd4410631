// The meter set-up dialog: an entry's fields shown and returned, a channel no
// longer enabled replaced by the first one, the limits row shown only for
// "Number with Limits" and inside the dialog when shown, limits stored as typed
// in either order, and the opener that copies the entry back only after OK with
// the chosen channel's title.
#include "displays/AddVoltmeterDialog.h"

#include "../channelfunctions/RateSetupRecording.h"
#include "../frame/DialogAnswers.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/choice.h>
#include <wx/utils.h>
#include <wx/spinctrl.h>

#include <cfloat>
#include <cmath>

namespace AddVoltmeterDialogTestFile
{
using D = CAddVoltmeterDialog;

// The map is ordered by channel number, which fixes the order in the channel box. Position and
// number differ: Pressure is at position 1 but is channel 3. ECG comes first and so is the
// fallback for a channel that is not listed.
const std::map<int, wxString> TITLES = {{0, "ECG"}, {3, "Pressure"}, {96, "Trigger"}, {128, "Rate"}};

// The size factor is the same for every entry; the round trip checks that the dialog hands it back
// unchanged.
Dspl_Channel_info Entry(int channel, int calculation, int window, int kind, float high, float low)
{
    Dspl_Channel_info entry(channel);
    entry.m_meter_function = calculation;
    entry.m_meter_window = window;
    entry.m_meter_alarm_mode = kind;
    entry.m_high_limit = high;
    entry.m_low_limit = low;
    entry.m_size_factor = 0.5f;
    return entry;
}

void ChooseKind(D& dialog, int kind)
{
    // SetSelection changes the box without sending an event, so the event a user's choice would
    // cause is built and processed by hand. Without it the limits row would not react.
    dialog.m_display_choice->SetSelection(kind);
    wxCommandEvent chosen(wxEVT_CHOICE, D::ID_DISPLAY);
    chosen.SetInt(kind);
    dialog.m_display_choice->ProcessWindowEvent(chosen);
}

// Keeps the order of the box, so comparing the result checks positions as well as texts. Positions
// matter because calculation and kind are stored as indexes.
std::vector<wxString> Items(const wxChoice& choice)
{
    std::vector<wxString> items;
    for (unsigned k = 0; k < choice.GetCount(); ++k)
        items.push_back(choice.GetString(k));
    return items;
}

TEST(AddVoltmeterDialog, EntryShownAndReturned)
{
    struct Row
    {
        const char* name;
        Dspl_Channel_info stored;
        const char* channel; // shown
        const char* calculation;
        const char* kind;
        bool limits; // row shown
        double upper, lower; // shown
        int storedChannel;
    };
    // Each row pairs a stored entry with what the dialog should show and return. Channel 7 is not
    // in TITLES and becomes channel 0, ECG. NAN limits are shown as 100000 and -1000000 and come
    // back as those numbers, not as NAN.
    const Row rows[] = {
        {"a new entry", Dspl_Channel_info(), "ECG", "V2-V1", "Number", false, 100000, -1000000, 0},
        {"Pressure, Mean, with limits", Entry(3, 5, 12, 3, 7.5f, -5.0f), "Pressure", "Mean", "Number with Limits",
         true, 7.5, -5, 3},
        {"a computed channel, Max-Min, Ch Color Bar", Entry(128, 6, 0, 2, 1.0f, 0.0f), "Rate", "Max-Min",
         "Ch Color Bar", false, 1, 0, 128},
        {"a channel no longer enabled: the first", Entry(7, 1, 3, 1, 2.0f, 1.0f), "ECG", "V1", "BGYR Color Bar", false,
         2, 1, 0},
        {"limits that are no numbers: the fields' ends", Entry(96, 3, 0, 3, NAN, NAN), "Trigger", "Max",
         "Number with Limits", true, 100000, -1000000, 96},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        // A new dialog for each row, so no selection or limit is carried over from the one before.
        D dialog(nullptr, D::ID_DIALOG, "Add Meter Dialog");
        dialog.SetSettings(row.stored, TITLES);
        EXPECT_EQ(Items(*dialog.m_channel_choice), (std::vector<wxString>{"ECG", "Pressure", "Trigger", "Rate"}));
        EXPECT_EQ(Items(*dialog.m_calculation_choice),
                  (std::vector<wxString>{"V2-V1", "V1", "V2", "Max", "Min", "Mean", "Max-Min"}));
        EXPECT_EQ(Items(*dialog.m_display_choice),
                  (std::vector<wxString>{"Number", "BGYR Color Bar", "Ch Color Bar", "Number with Limits"}));
        EXPECT_EQ(dialog.m_channel_choice->GetStringSelection(), row.channel);
        EXPECT_EQ(dialog.m_calculation_choice->GetStringSelection(), row.calculation);
        EXPECT_EQ(dialog.m_display_choice->GetStringSelection(), row.kind);
        EXPECT_EQ(dialog.m_average_ctrl->GetValue(), row.stored.m_meter_window);
        // IsShown reports the control's own flag, so it can be checked although this test never
        // shows the dialog itself.
        EXPECT_EQ(dialog.m_lower_limit_ctrl->IsShown(), row.limits);
        EXPECT_EQ(dialog.m_upper_limit_ctrl->IsShown(), row.limits);
        EXPECT_DOUBLE_EQ(dialog.m_upper_limit_ctrl->GetValue(), row.upper);
        EXPECT_DOUBLE_EQ(dialog.m_lower_limit_ctrl->GetValue(), row.lower);
        wxString title;
        const Dspl_Channel_info back = dialog.GetSettings(title);
        EXPECT_EQ(back.m_channel, row.storedChannel);
        EXPECT_EQ(title, row.channel);
        // A negative stored calculation is shown as the first item, V2-V1, and comes back as its
        // index 0.
        EXPECT_EQ(back.m_meter_function, std::max(row.stored.m_meter_function, 0));
        EXPECT_EQ(back.m_meter_window, row.stored.m_meter_window);
        EXPECT_EQ(back.m_meter_alarm_mode, row.stored.m_meter_alarm_mode);
        // Compared with the values shown, not the stored ones, since limits that are no numbers
        // are replaced on the way in.
        EXPECT_FLOAT_EQ(back.m_high_limit, static_cast<float>(row.upper));
        EXPECT_FLOAT_EQ(back.m_low_limit, static_cast<float>(row.lower));
        EXPECT_EQ(back.m_size_factor, row.stored.m_size_factor) << "the other fields stay";
    }
}

// Choosing "Number with Limits" shows the row, inside the dialog; another kind
// hides it. The limits keep their values either way and are stored as typed,
// an upper one below the lower one too.
TEST(AddVoltmeterDialog, LimitsRowFollowsTheDisplayKind)
{
    D dialog(nullptr, D::ID_DIALOG, "Add Meter Dialog");
    dialog.SetSettings(Entry(0, 0, 0, 0, 10.0f, 0.0f), TITLES);
    EXPECT_FALSE(dialog.m_upper_limit_ctrl->IsShown());
    // On the screen, at the size it takes there.
    dialog.Show();
    // Showing and resizing take effect through window events that may arrive late. Twenty rounds
    // of event handling with 5 ms pauses allow at least 100 ms for them before sizes are read.
    auto settle = [] {
        for (int i = 0; i < 20; ++i)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
    };
    settle();
    // Taken after settling, so that it is the real size on the screen and a fair base for the
    // growth check.
    const wxSize before = dialog.GetSize();
    ChooseKind(dialog, 3);
    settle();
    EXPECT_TRUE(dialog.m_lower_limit_ctrl->IsShown());
    EXPECT_TRUE(dialog.m_upper_limit_ctrl->IsShown());
    EXPECT_GE(dialog.GetSize().y, before.y) << "the dialog only grows";
    // The shown row has room of its own: it and the buttons inside the dialog, at
    // their full heights, clear of each other.
    const wxRect client(dialog.GetClientSize());
    for (int button : {wxID_OK, wxID_CANCEL})
    {
        // The search is limited to this dialog, because wxID_OK and wxID_CANCEL are ids that other
        // windows may use too.
        const wxRect rect = wxWindow::FindWindowById(button, &dialog)->GetRect();
        EXPECT_TRUE(client.Contains(rect)) << "button " << button;
        // A button squeezed to fit would pass the check above, so its height is also held against
        // the height it asks for.
        EXPECT_GE(rect.height, wxWindow::FindWindowById(button, &dialog)->GetBestSize().y);
        for (wxWindow* field : {static_cast<wxWindow*>(dialog.m_lower_limit_ctrl),
                                static_cast<wxWindow*>(dialog.m_upper_limit_ctrl)})
        {
            EXPECT_TRUE(client.Contains(field->GetRect())) << "the shown row fits the dialog";
            EXPECT_FALSE(field->GetRect().Intersects(rect));
        }
    }
    // The upper limit is put below the lower one to show that the dialog neither swaps nor
    // corrects them.
    dialog.m_upper_limit_ctrl->SetValue(-2.5);
    dialog.m_lower_limit_ctrl->SetValue(3.25);
    const wxSize grown = dialog.GetSize();
    ChooseKind(dialog, 1);
    settle();
    EXPECT_FALSE(dialog.m_upper_limit_ctrl->IsShown());
    EXPECT_EQ(dialog.GetSize(), grown) << "hiding the row keeps the size";
    wxString title;
    // The row is hidden by now, yet both limits are still read from its fields.
    const Dspl_Channel_info back = dialog.GetSettings(title);
    EXPECT_EQ(back.m_meter_alarm_mode, 1);
    EXPECT_FLOAT_EQ(back.m_high_limit, -2.5f);
    EXPECT_FLOAT_EQ(back.m_low_limit, 3.25f);
}

class AddVoltmeterDialogTest : public CRateSetupRecordingFixture
{
protected:
    void SetUp() override
    {
        CRateSetupRecordingFixture::SetUp();
        // Two channels, numbered 0 and 1 by their order here. The signals are constant zero
        // because the test looks only at titles and channel numbers.
        Record(100, 100, {{"ECG", "mV", 1, -1, [](int) { return 0.0f; }},
                          {"Pressure", "mmHg", 200, 0, [](int) { return 0.0f; }}});
    }
};

// The opener offers the document's enabled channels and copies the entry back,
// with the chosen channel's title, only after OK.
TEST_F(AddVoltmeterDialogTest, OpenerCopiesTheEntryOnlyAfterOK)
{
    for (const int button : {wxID_CANCEL, wxID_OK})
    {
        SCOPED_TRACE(button == wxID_OK ? "OK" : "Cancel");
        // Calculation 2 and window 4 differ from the 5 and 30 chosen below, so either outcome can
        // be told from the other.
        Dspl_Channel_info meter = Entry(0, 2, 4, 0, 5.0f, 1.0f);
        wxString title = "before";
        CDialogAnswers answers;
        // Answers the dialog in place of a user. The same changes are made for both buttons, so
        // after Cancel an unchanged entry shows that they were dropped.
        answers.answers.push_back([button](wxDialog* shown) {
            auto* dialog = dynamic_cast<D*>(shown);
            EXPECT_NE(dialog, nullptr);
            // EXPECT_NE does not stop the function, so the null pointer has to be kept out here;
            // an ASSERT cannot be used in a lambda that returns a value.
            if (dialog)
            {
                EXPECT_EQ(dialog->GetId(), D::ID_DIALOG);
                EXPECT_EQ(Items(*dialog->m_channel_choice), (std::vector<wxString>{"ECG", "Pressure"}));
                dialog->m_channel_choice->SetSelection(1);
                // Index 5 is Mean in the calculation box, and the same index is expected in the
                // entry after OK.
                dialog->m_calculation_choice->SetSelection(5);
                dialog->m_average_ctrl->SetValue(30);
            }
            return button;
        });
        const bool done = AppResources::ShowAddMeterDialog(m_frame, meter, title);
        // Must stop the test on failure, as titles[0] is read next. It also shows that exactly one
        // dialog was opened.
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Add Meter Dialog");
        EXPECT_EQ(done, button == wxID_OK);
        EXPECT_EQ(meter.m_channel, button == wxID_OK ? 1 : 0);
        EXPECT_EQ(meter.m_meter_function, button == wxID_OK ? 5 : 2);
        EXPECT_EQ(meter.m_meter_window, button == wxID_OK ? 30 : 4);
        EXPECT_EQ(title, button == wxID_OK ? "Pressure" : "before");
    }
}
} // namespace AddVoltmeterDialogTestFile
