#include "EEGTestFixture.h"

#include "eeg/EEGHeadDisplayDialog.h"
#include "eeg/EEGSettings.h"

#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace EEGHeadDisplayDialogTestFile
{

class EEGHeadDisplayDialogTest : public CEEGTestBase
{
protected:
    // The user picks a kind in the choice.
    static void Choose(CEEGHeadDisplayDialog& dialog, int kind)
    {
        dialog.GetKindChoice()->SetSelection(kind);
        wxCommandEvent event(wxEVT_CHOICE, CEEGHeadDisplayDialog::ID_KIND);
        event.SetInt(kind);
        event.SetEventObject(dialog.GetKindChoice());
        dialog.GetKindChoice()->GetEventHandler()->ProcessEvent(event);
    }
};

// The kinds, the window grid and its column headers as the user sees them.
TEST_F(EEGHeadDisplayDialogTest, KindDecidesGridAndHeaders)
{
    CEEGHeadDisplayDialog dialog(m_frame);
    EXPECT_EQ(dialog.GetTitle(), "EEGHeadDisplayDialog");
    ASSERT_EQ(dialog.GetKindChoice()->GetCount(), 4u);
    EXPECT_EQ(dialog.GetKindChoice()->GetString(1), "Mean Amplitude");
    EXPECT_EQ(dialog.GetKindChoice()->GetString(3), "Custom Power");
    EXPECT_EQ(dialog.GetStartHeader()->GetLabel(), "Start (msec)");
    EXPECT_EQ(dialog.GetStopHeader()->GetLabel(), "Stop (msec)");

    dialog.SetSettings(CEEGBandLimits{});
    EXPECT_EQ(dialog.GetKindChoice()->GetSelection(), 0);
    EXPECT_FALSE(dialog.IsWindowGridShown());
    EXPECT_EQ(dialog.GetStartHeader()->GetLabel(), "Start (msec)");

    struct Case
    {
        int kind;
        bool grid;
        const char* start;
        const char* stop;
    };
    const Case cases[] = {{1, true, "Start(ms)", "Stop(ms)"},
                          {2, true, "Start(ms)", "Stop(ms)"},
                          {3, true, "Start(Hz)", "Stop(Hz)"},
                          {0, false, "Start(Hz)", "Stop(Hz)"}};
    // The dialog fits what it shows: the grid's rows add height, and without
    // them no empty space is left below the choice.
    const int without = dialog.GetSize().y;
    Choose(dialog, 1);
    const int with = dialog.GetSize().y;
    EXPECT_GT(with, without + 4 * dialog.GetStart(0)->GetSize().y);
    Choose(dialog, 0);
    EXPECT_EQ(dialog.GetSize().y, without);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        Choose(dialog, c.kind);
        EXPECT_EQ(dialog.IsWindowGridShown(), c.grid);
        EXPECT_EQ(dialog.GetStart(3)->IsShown(), c.grid);
        EXPECT_EQ(dialog.GetStartHeader()->GetLabel(), c.start);
        EXPECT_EQ(dialog.GetStopHeader()->GetLabel(), c.stop);
    }
}

// Limits of the spin controls: the first start at most 10000, the rest 100000;
// rows 1 to 3 step by 0.1, row 4 by 1; none below 0.
TEST_F(EEGHeadDisplayDialogTest, SpinLimits)
{
    CEEGHeadDisplayDialog dialog(m_frame);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog.GetStart(i)->GetMax(), i == 0 ? 10000.0 : 100000.0);
        EXPECT_EQ(dialog.GetStop(i)->GetMax(), 100000.0);
        EXPECT_EQ(dialog.GetStart(i)->GetMin(), 0.0);
        EXPECT_DOUBLE_EQ(dialog.GetStart(i)->GetIncrement(), i == 3 ? 1.0 : 0.1);
        EXPECT_DOUBLE_EQ(dialog.GetStop(i)->GetIncrement(), i == 3 ? 1.0 : 0.1);
        EXPECT_EQ(dialog.GetStart(i)->GetId(), 10002 + 2 * i);
        EXPECT_EQ(dialog.GetStop(i)->GetId(), 10003 + 2 * i);
    }
    dialog.GetStart(0)->SetValue(20000.0);
    EXPECT_EQ(dialog.GetStart(0)->GetValue(), 10000.0);
}

// Values go in and come out; only GetSettings (the owner's step after OK) changes
// the program's display kind.
TEST_F(EEGHeadDisplayDialogTest, SettingsRoundTrip)
{
    CEEGBandLimits limits;
    limits.m_start = {1.5f, 4.0f, 8.0f, 13.0f};
    limits.m_stop = {3.5f, 7.0f, 12.0f, 30.0f};
    g_eeg_display_kind = EEG_DISPLAY_KIND_CUSTOM_POWER;
    CEEGHeadDisplayDialog dialog(m_frame);
    dialog.SetSettings(limits);
    EXPECT_EQ(dialog.GetKindChoice()->GetSelection(), 3);
    EXPECT_TRUE(dialog.IsWindowGridShown());
    EXPECT_DOUBLE_EQ(dialog.GetStart(0)->GetValue(), 1.5);
    EXPECT_DOUBLE_EQ(dialog.GetStop(3)->GetValue(), 30.0);

    Choose(dialog, EEG_DISPLAY_KIND_MEAN);
    dialog.GetStop(1)->SetValue(250.0);
    EXPECT_EQ(g_eeg_display_kind, EEG_DISPLAY_KIND_CUSTOM_POWER);
    CEEGBandLimits out;
    dialog.GetSettings(out);
    EXPECT_EQ(g_eeg_display_kind, EEG_DISPLAY_KIND_MEAN);
    EXPECT_FLOAT_EQ(out.m_start[2], 8.0f);
    EXPECT_FLOAT_EQ(out.m_stop[1], 250.0f);
    EXPECT_FLOAT_EQ(out.m_stop[3], 30.0f);
}

}  // namespace EEGHeadDisplayDialogTestFile
