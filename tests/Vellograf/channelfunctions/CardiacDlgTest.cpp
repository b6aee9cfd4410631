// The cardiac leads set-up dialog: both lead lists hold the same channels, the
// stored leads show selected, the user's choices store channel numbers, a lead
// left without a selection keeps its channel, and the diagnostic log lines. List
// positions and channel numbers are those of SourceChannelSettings.h.
#include "channelfunctions/CardiacDlg.h"

#include "../frame/DialogAnswers.h"
#include "SetupDialogHarness.h"
#include "SourceChannelSettings.h"
#include "foundation/DiagnosticLog.h"
#include "shared/AppResources.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/ffile.h>

namespace CardiacDlgTestFile
{
using D = CCardiacDlg;
using source_channels::Items;

auto Stored(int32_t lead1, int32_t lead2, int32_t sub = 0)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 11;
        d.m_functionOption = sub;
        d.m_sourceChannels[0] = lead1;
        d.m_sourceChannels[1] = lead2;
        d.m_sourceChannels[2] = lead1;
        d.m_parameters[0] = 250.0;
    };
}

TEST(CardiacDlg, BothListsHoldTheChannelsBeforeThisOne)
{
    const std::vector<wxString> inputs = {"ECG I", "ECG II", "Pressure", "Stim", "Trigger"};
    {
        D dialog(nullptr);
        // Before filling the lists show their prompts.
        EXPECT_EQ(dialog.GetLeadIList()->GetValue(), "Choose Lead I Channel Name");
        EXPECT_EQ(dialog.GetLeadIIList()->GetValue(), "Choose Lead II Channel Name");
    }
    // For index 0 no computed channel comes before, so the lists end with the inputs. Index 2 adds
    // Calc A and Calc B but not the channel itself.
    for (const int index : {0, 2})
    {
        SCOPED_TRACE(index);
        CAcquisitionSettings settings = source_channels::Make(Stored(0, 1), index);
        D dialog(nullptr);
        dialog.SetSettings(settings, index);
        std::vector<wxString> expected = inputs;
        if (index == 2)
            expected.insert(expected.end(), {"Calc A", "Calc B"});
        // Neither list has a line for no channel, so a channel has the same position in both, and
        // one expected list serves for the two.
        EXPECT_EQ(Items(*dialog.GetLeadIList()), expected);
        EXPECT_EQ(Items(*dialog.GetLeadIIList()), expected);
    }
}

TEST(CardiacDlg, FillSelectsTheStoredLeads)
{
    struct Row
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        int lead1, lead2;
        const char* text1;
        const char* text2;
    };
    const Row table[] = {
        {"both leads the channel the function was added on", Stored(3, 3), 2, 2, "Pressure", "Pressure"},
        {"two inputs", Stored(0, 1), 0, 1, "ECG I", "ECG II"},
        {"digital input and earlier computed channel", Stored(96, 129), 4, 6, "Trigger", "Calc B"},
        {"itself and an input that is off", Stored(130, 2), -1, -1, "", ""},
        {"none stored", Stored(-1, -1), -1, -1, "", ""},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.name);
        CAcquisitionSettings settings = source_channels::Make(row.stored);
        D dialog(nullptr);
        // Filling for index 2 makes the channel itself number 130, which is why a stored 130 finds
        // no line.
        dialog.SetSettings(settings, 2);
        EXPECT_EQ(dialog.GetLeadIList()->GetSelection(), row.lead1);
        EXPECT_EQ(dialog.GetLeadIIList()->GetSelection(), row.lead2);
        // The text is checked beside the position because these are combo boxes: the text can be
        // something that matches no line, as the prompts do.
        EXPECT_EQ(dialog.GetLeadIList()->GetValue(), row.text1);
        EXPECT_EQ(dialog.GetLeadIIList()->GetValue(), row.text2);
    }
}

TEST(CardiacDlg, ReadBackStoresTheChosenLeads)
{
    using namespace source_channels;
    using setup_harness::Action;
    using setup_harness::Select;
    struct Row
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        int control;
        Action action;
        int32_t lead1, lead2;
    };
    const Row table[] = {
        {"lead I: output", Stored(0, 1), D::ID_LEAD_I, Select(3), 65, 1},
        {"lead II: earlier computed channel", Stored(0, 1), D::ID_LEAD_II, Select(5), 0, 128},
        {"the same channel for both", Stored(0, 1), D::ID_LEAD_II, Select(0), 0, 0},
        {"unchanged", Stored(3, 96), D::ID_LEAD_I, Untouched, 3, 96},
        // No selection must not turn into channel 0: the stored channel stays.
        {"unlisted leads kept", Stored(131, 2), D::ID_LEAD_I, Untouched, 131, 2},
        {"typing into lead I keeps its channel", Stored(3, 1), D::ID_LEAD_I, TypeOver, 3, 1},
        {"typing into lead II keeps its channel", Stored(3, 1), D::ID_LEAD_II, TypeOver, 3, 1},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.name);
        // Only the two leads are set here. The option, the third source channel and the parameter
        // are expected as they were stored.
        ExpectReadBack<D>(row.stored, row.control, row.action, [&row](CCompChannelSettings& d) {
            d.m_sourceChannels[0] = row.lead1;
            d.m_sourceChannels[1] = row.lead2;
        });
    }
}

TEST(CardiacDlg, OKLogsTheIndexAndTheLeadsCancelNothing)
{
    CTempDir dir;
    const wxString path = wxString::FromUTF8((dir.Path() / "diag.log").string());
    SetDiagnosticLogPath(path);
    // Cancel runs first and both runs write to the same log. The exact comparison at the end
    // therefore allows one entry in total, the one from OK; an entry from Cancel would stand
    // before it.
    for (const int button : {wxID_CANCEL, wxID_OK})
    {
        // The option is 3 here. It does not appear in the expected log text, which holds only the
        // index and the two leads.
        CAcquisitionSettings settings = source_channels::Make(Stored(0, 1, 3));
        CDialogAnswers answers;
        answers.answers.push_back(CDialogAnswers::Reply(button));
        AppResources::OnFnSetup(&settings, 130, nullptr, nullptr);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Cardiac Setup");
    }
    // Logging is turned away from the file before it is read and before the temporary directory
    // goes out of scope.
    SetDiagnosticLogPath(wxEmptyString);
    wxString text;
    wxFFile(path).ReadAll(&text);
    // The text is compared character by character, including the blank before each line end and
    // the tab. The index is the position among the computed channels, 2 for channel 130, not the
    // channel number.
    EXPECT_EQ(text, "CCardiacDlg::GetSettings: m_cur_ch_index = 2 \n\t: ch1 = 0 ch2 = 1 \n");
}
} // namespace CardiacDlgTestFile
