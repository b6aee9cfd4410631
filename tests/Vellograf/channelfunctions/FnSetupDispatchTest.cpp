// The channel-function set-up dispatcher without a document (as the preferences
// page calls it): for each function type and sub-type, what the user sees, and
// what is written to the definition. Expected outcomes come from the table of
// which function opens which set-up.
#include "shared/AppResources.h"

#include "../frame/DialogAnswers.h"
#include "acquisition/AcquisitionSettings.h"
#include "analysis/CompChannelSettings.h"
#include "channelfunctions/FnSetupRegistry.h"

#include <gtest/gtest.h>
#include <wx/log.h>
#include <wx/spinctrl.h>

namespace FnSetupDispatchTestFile
{
namespace
{
// Keeps the texts of logged messages.
class CLogKeeper : public wxLog
{
public:
    // Messages in order of arrival, whatever their level, because DoLogTextAtLevel ignores the
    // level it is given.
    std::vector<wxString> texts;
    // SetActiveTarget returns the target it replaces. That one is kept so the destructor can put
    // it back.
    CLogKeeper() { m_old = wxLog::SetActiveTarget(this); }
    // Without this wxLog would go on writing to an object that has left its scope. Keepers must
    // therefore end in the reverse order of their creation.
    ~CLogKeeper() override { wxLog::SetActiveTarget(m_old); }

protected:
    void DoLogTextAtLevel(wxLogLevel, const wxString& msg) override { texts.push_back(msg); }

private:
    wxLog* m_old = nullptr;
};

// Two computed channels, with the function under test in the second, so a test can also see
// whether the first was touched. The units list gets the same length as the channel list. The
// channel's rate of 1.0 differs from the recording speed of 250, which makes an update of the rate
// visible.
CAcquisitionSettings Settings(int32_t type, int32_t sub)
{
    CAcquisitionSettings settings;
    settings.SetSpeed(250.0);
    settings.GetCompChannelSettings().resize(2);
    settings.GetComputedUnitsSettings().resize(2);
    CCompChannelSettings& d = settings.GetCompChannelSettings()[1];
    d.m_functionType = type;
    d.m_functionOption = sub;
    d.m_samplingRate = 1.0;
    return settings;
}

wxString Later(const char* title)
{
    return CFnSetupRegistry::LaterMessage(title);
}
} // namespace

TEST(FnSetupDispatch, EachFunctionOpensItsSetupOrSaysWhyNot)
{
    struct Case
    {
        int32_t type, sub;
        wxString title;   // of the one dialog shown; empty: none
        wxString message; // of that dialog when it is a message box
        bool not_yet;     // "Not Yet Implemented" logged
    };
    const wxString raw = wxS("Raw Data Channel is not available.");
    // The sub-type can matter as much as the type. For type 7, sub-types 0 and 3 open the filter
    // dialog, 1 the notch dialog and 2 the window filter. Rows with an empty title and false
    // expect silence: no dialog and no "Not Yet Implemented" either.
    const Case cases[] = {
        {14, 0, "Digital Inputs", "", false},
        {14, 6, "Digital Inputs", "", false},
        {6, 0, "Channel Math Setup Dialog", "", false},
        {15, 3, "Cross Time Channel Setup Dialog", "", false},
        {17, 7, "Wall Stress Dialog", "", false},
        {17, 5, "Wall Stress Dialog", "", false},
        {17, 0, "PVLoop Volume Simple Calibration", "", false},
        {17, 1, "PVLoop Volume Simple Calibration", "", false},
        // The online calculations live in the document's data module.
        {100, 0, "Message", "The online calculations are set up from the channel menu of the main window.", false},
        {101, 3, "Message", "The online calculations are set up from the channel menu of the main window.", false},
        {25, 11, "EMG Frequency Analysis Dialog", "", false},
        {25, -1, "EMG Frequency Analysis Dialog", "", false},
        {25, 5, "EMG Frequency Analysis Dialog", "", false},
        {25, 10, "EMG Frequency Ratio Dialog", "", false},
        {25, 2, "Timed EMG Analysis Dialog", "", false},
        {25, 3, "ThresholdDialog", "", false},
        {25, 4, "Timed EMG Analysis Dialog", "", false},
        {2, 1, "Integral Setup", "", false},
        {7, 0, "Filter Setup Dialog", "", false},
        {7, 1, "Notch Filter Dialog", "", false},
        {7, 3, "Filter Setup Dialog", "", false},
        {8, 0, "Smoothing Dialog", "", false},
        {7, 2, "Window Filter Dialog", "", false},
        {11, -1, "Cardiac Setup", "", false},
        {11, 4, "Cardiac Setup", "", false},
        {11, 9, "QRS Rate Setup", "", false},
        {22, 1, "Mu5_spo2", "", false},
        {1, 0, "Periodic Setup", "", false},
        {1, 16, "Periodic Setup", "", false},
        {10, 0, "Power Setup Dialog", "", false},
        {20, 0, "Sonometry Dialog", "", false},
        {24, 0, "BioFeedback Setup Dialog", "", false},
        {24, 2, "Baseline Setup Dialog", "", false},
        // Without a document there is no raw display channel.
        {5, 0, "Message", raw, false},
        {9, 0, "Message", raw, false},
        {16, 0, "Message", raw, false},
        {4, 0, "Message", raw, false},
        {11, 5, "Message", raw, false},
        {21, 0, "", "", false},
        {4, 3, "", "", false},
        // Nothing to set up.
        {3, 0, "", "", false},
        {11, 8, "", "", false},
        {12, 0, "", "", false},
        {19, 0, "", "", false},
        {21, 2, "", "", false},
        // No such function.
        {0, 0, "", "", true},
        {26, 0, "", "", true},
        {99, 0, "", "", true},
        {104, 0, "", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(wxString::Format("type %d sub-type %d", c.type, c.sub).ToStdString());
        CAcquisitionSettings settings = Settings(c.type, c.sub);
        // Both helpers must exist before the dispatcher runs, as they record what it shows and
        // logs. Fresh ones for each row keep the counts below at one.
        CDialogAnswers answers;
        CLogKeeper log;
        // Computed channels are numbered from 128, so 129 is index 1, the channel Settings() fills
        // in.
        AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
        // Has the active target deliver what it may still hold before the texts are read.
        wxLog::FlushActive();
        if (c.title.empty())
            EXPECT_TRUE(answers.titles.empty());
        else
        {
            // An assertion, not an expectation, because titles[0] may not be read from an empty
            // list. A failure here ends the whole test, so the later rows do not run.
            ASSERT_EQ(answers.titles.size(), 1u);
            EXPECT_EQ(answers.titles[0], c.title);
            // Rows that open a real dialog leave the message empty, and for them the message list
            // is not checked.
            if (!c.message.empty())
            {
                ASSERT_EQ(answers.messages.size(), 1u);
                EXPECT_EQ(answers.messages[0], c.message);
            }
        }
        // Only the end of each text is compared, since wxLog puts a time stamp in front of the
        // message. Other logged messages do not disturb the result.
        const bool logged = std::any_of(log.texts.begin(), log.texts.end(),
                                        [](const wxString& t) { return t.EndsWith(wxS("Not Yet Implemented")); });
        EXPECT_EQ(logged, c.not_yet);
        // Every call, even one that opens nothing, takes the recording speed.
        EXPECT_EQ(settings.GetCompChannelSettings()[1].m_samplingRate, 250.0);
        // Settings() gave channel 0 no rate, so it must still equal that of a default definition.
        // The dispatcher may update only the channel it was called for.
        EXPECT_EQ(settings.GetCompChannelSettings()[0].m_samplingRate, CCompChannelSettings().m_samplingRate);
    }
}

TEST(FnSetupDispatch, DigitalInputDialogWritesBackOnlyOnOK)
{
    for (const int button : {wxID_OK, wxID_CANCEL})
    {
        CAcquisitionSettings settings = Settings(14, 0);
        CDialogAnswers answers;
        // The answer runs while the dialog is open, and its return value stands for the button
        // pressed. The tick is made in both passes, so the Cancel pass shows that an edit is
        // dropped.
        answers.answers.push_back([button](wxDialog* dialog) {
            // The user ticks input line 2 (mask 4).
            auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowById(17309 + 2, dialog));
            // If no such check box is found nothing is ticked, and the OK pass fails on its
            // expected 4 instead of crashing on a null pointer.
            if (box)
                box->Set3StateValue(wxCHK_CHECKED);
            return button;
        });
        AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
        EXPECT_EQ(settings.GetCompChannelSettings()[1].m_parameters[0], button == wxID_OK ? 4.0 : 0.0);
    }
}

TEST(FnSetupDispatch, TimeShiftPromptInWholeMilliseconds)
{
    struct Case
    {
        // In seconds, as is the expected value; shown and typed are in milliseconds.
        double stored;
        int shown;
        int typed;   // into the prompt's number box
        int button;
        double expected;
    };
    // The prompt cuts towards zero: 12.5 ms shows as 12 and -1.9 ms as -1, not -2. On OK the typed
    // number is divided by 1000, so -250 becomes -0.25. Cancel keeps the stored 2.0 although 5 was
    // typed.
    const Case cases[] = {
        {0.0125, 12, -250, wxID_OK, -0.25},
        {-0.0019, -1, 100000, wxID_OK, 100.0},
        {2.0, 2000, 5, wxID_CANCEL, 2.0},
    };
    for (const Case& c : cases)
    {
        CAcquisitionSettings settings = Settings(18, 0);
        settings.GetCompChannelSettings()[1].m_parameters[0] = c.stored;
        CDialogAnswers answers;
        int shown = 0;
        // Capturing by reference works because the answer is called inside OnFnSetup, while c and
        // shown are still alive.
        answers.answers.push_back([&](wxDialog* dialog) {
            // The number box is found by its type among the dialog's direct children, so no
            // control id is needed.
            for (wxWindow* child : dialog->GetChildren())
                if (auto* spin = dynamic_cast<wxSpinCtrl*>(child))
                {
                    // Read before SetValue below overwrites it, or the test would see its own
                    // typed number.
                    shown = spin->GetValue();
                    spin->SetValue(c.typed);
                }
            return c.button;
        });
        AppResources::OnFnSetup(&settings, 129, nullptr, nullptr);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], wxS("Time Shift Channel Dialog"));
        EXPECT_EQ(shown, c.shown);
        EXPECT_DOUBLE_EQ(settings.GetCompChannelSettings()[1].m_parameters[0], c.expected);
    }
}

TEST(FnSetupDispatch, ChannelOutsideTheComputedListChangesNothing)
{
    // With two computed channels the valid numbers are 128 and 129. 127 is one below, 130 one
    // above, and -5 is negative.
    for (const int channel : {127, 130, -5})
    {
        CAcquisitionSettings settings = Settings(14, 0);
        CDialogAnswers answers;
        CLogKeeper log;
        AppResources::OnFnSetup(&settings, channel, nullptr, nullptr);
        wxLog::FlushActive();
        EXPECT_TRUE(answers.titles.empty());
        // The rate stays at the 1.0 from Settings(): a bad number is turned away before the
        // recording speed is taken over, unlike a valid channel whose function opens nothing.
        EXPECT_EQ(settings.GetCompChannelSettings()[1].m_samplingRate, 1.0);
        // The refusal shows no dialog but must leave some trace in the log; the wording is left
        // open.
        EXPECT_FALSE(log.texts.empty());
    }
}
} // namespace FnSetupDispatchTestFile
