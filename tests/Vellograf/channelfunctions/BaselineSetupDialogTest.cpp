// The baseline set-up dialog: the stored main and reference channels and seconds
// shown after filling, what the user's choices store, and the dispatcher road.
// Positions and channel numbers of the lists are listed in SourceChannelSettings.h.
#include "channelfunctions/BaselineSetupDialog.h"

#include "../frame/DialogAnswers.h"
#include "SetupDialogHarness.h"
#include "SourceChannelSettings.h"
#include "shared/AppResources.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/spinctrl.h>

namespace BaselineSetupDialogTestFile
{
using D = CBaselineSetupDialog;
using source_channels::Items;

// The returned lambda copies its three arguments, so a table row can hold it and apply it later to
// a fresh record. Source channel 2 and parameter 1 get values that the expectations of the
// read-back test never mention: its rows change only the first two channels and the first
// parameter.
auto Stored(int32_t main, int32_t reference, double seconds)
{
    return [=](CCompChannelSettings& d) {
        d.m_functionType = 24;
        d.m_functionOption = 2;
        d.m_sourceChannels[0] = main;
        d.m_sourceChannels[1] = reference;
        d.m_sourceChannels[2] = 7;
        d.m_parameters[0] = seconds;
        d.m_parameters[1] = 0.5;
    };
}

TEST(BaselineSetupDialog, ListsOfferOnlyTheChannelsBeforeThisOne)
{
    const std::vector<wxString> inputs = {"ECG I", "ECG II", "Pressure", "Stim", "Trigger"};
    // Index 0 has no computed channel before it, so only the five inputs may appear. Index 3 adds
    // Calc A to Calc C, indexes 0 to 2, but not itself.
    for (const int index : {0, 3})
    {
        SCOPED_TRACE(index);
        CAcquisitionSettings settings = source_channels::Make(Stored(0, -1, 60), index);
        D dialog(nullptr);
        dialog.SetSettings(settings, index);
        std::vector<wxString> expected = inputs;
        if (index == 3)
            expected.insert(expected.end(), {"Calc A", "Calc B", "Calc C"});
        EXPECT_EQ(Items(*dialog.GetMainList()), expected);
        // The reference list is the main list with one line put in front, so every channel stands
        // one line lower there. The vector is changed in place, which is why the main list has to
        // be compared first.
        expected.insert(expected.begin(), "None");
        EXPECT_EQ(Items(*dialog.GetReferenceList()), expected);
    }
}

TEST(BaselineSetupDialog, FillShowsStoredChannelsAndWholeSeconds)
{
    struct Row
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        int main, reference, seconds;
    };
    const Row table[] = {
        {"pressure, no reference, 0 s (not the initial 60)", Stored(3, -1, 0), 2, 0, 0},
        {"same channel twice: one line lower in the reference list", Stored(65, 65, 10), 3, 4, 10},
        {"earlier computed channel", Stored(129, 128, 5), 6, 6, 5},
        {"itself and a later channel are not listed", Stored(130, 131, 5), -1, 0, 5},
        {"reference no longer in use shows None", Stored(0, 2, 5), 0, 0, 5},
        {"fractional seconds truncated", Stored(0, -1, 2.7), 0, 0, 2},
        {"beyond the spin range", Stored(0, -1, 250000), 0, 0, 100000},
        {"negative seconds", Stored(0, -1, -3), 0, 0, 0},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.name);
        CAcquisitionSettings settings = source_channels::Make(row.stored);
        D dialog(nullptr);
        // The dialog is filled for index 2, which is channel 130. That is what makes 128 and 129
        // earlier channels, 130 the channel itself and 131 a later one in the table.
        dialog.SetSettings(settings, 2);
        EXPECT_EQ(dialog.GetMainList()->GetSelection(), row.main);
        EXPECT_EQ(dialog.GetReferenceList()->GetSelection(), row.reference);
        EXPECT_EQ(dialog.GetSecondsSpin()->GetValue(), row.seconds);
    }
}

TEST(BaselineSetupDialog, ReadBackStoresTheChoice)
{
    using namespace source_channels;
    using setup_harness::Action;
    using setup_harness::Select;
    using setup_harness::Spin;
    struct Row
    {
        const char* name;
        std::function<void(CCompChannelSettings&)> stored;
        int control;
        Action action;
        int32_t main, reference;
        double seconds;
    };
    const Row table[] = {
        {"main channel: trigger", Stored(0, -1, 60), D::ID_MAIN, Select(4), 96, -1, 60},
        {"reference None over a channel", Stored(0, 1, 60), D::ID_REFERENCE, Select(0), 0, -1, 60},
        {"first real reference line", Stored(0, -1, 60), D::ID_REFERENCE, Select(1), 0, 0, 60},
        {"earlier computed channel as reference", Stored(0, -1, 60), D::ID_REFERENCE, Select(7), 0, 129, 60},
        {"seconds", Stored(0, -1, 60), D::ID_SECONDS, Spin(45), 0, -1, 45},
        {"unchanged fractional seconds round down", Stored(3, 65, 2.7), D::ID_SECONDS, Untouched, 3, 65, 2},
        {"unlisted reference stores None", Stored(3, 2, 1), D::ID_SECONDS, Untouched, 3, -1, 1},
        // No selection must not turn into channel 0: the stored channel stays.
        {"unlisted main channel kept", Stored(131, -1, 1), D::ID_SECONDS, Untouched, 131, -1, 1},
        {"typing into the main list keeps the channel", Stored(3, -1, 1), D::ID_MAIN, TypeOver, 3, -1, 1},
        {"typing into the reference keeps the channel", Stored(3, 65, 1), D::ID_REFERENCE, TypeOver, 3, 65, 1},
    };
    for (const Row& row : table)
    {
        SCOPED_TRACE(row.name);
        // The lambda names only the fields that may differ from the stored record: both channels
        // and the seconds. A row with Untouched still sets all three, since reading back can
        // change them, as 2.7 seconds becoming 2.
        ExpectReadBack<D>(row.stored, row.control, row.action, [&row](CCompChannelSettings& d) {
            d.m_sourceChannels[0] = row.main;
            d.m_sourceChannels[1] = row.reference;
            d.m_parameters[0] = row.seconds;
        });
    }
}

TEST(BaselineSetupDialog, DispatcherOpensItAndWritesBackOnlyOnOK)
{
    // Both runs make the same edits in the dialog and differ only in the button, so the Cancel run
    // shows that the edits themselves do not reach the settings.
    for (const int button : {wxID_OK, wxID_CANCEL})
    {
        CAcquisitionSettings settings = source_channels::Make(Stored(0, -1, 60));
        CDialogAnswers answers;
        // The answer has to be queued before the dispatcher is called, because it acts on the
        // dialog while that call is still running. Its return value stands for the button pressed.
        answers.answers.push_back([button](wxDialog* dialog) {
            dynamic_cast<wxComboBox*>(wxWindow::FindWindowById(D::ID_MAIN, dialog))->SetSelection(2);
            dynamic_cast<wxSpinCtrl*>(wxWindow::FindWindowById(D::ID_SECONDS, dialog))->SetValue(3);
            return button;
        });
        // Computed channels are numbered from 128, so 130 opens the set-up of index 2, the record
        // read below.
        AppResources::OnFnSetup(&settings, 130, nullptr, nullptr);
        ASSERT_EQ(answers.titles.size(), 1u);
        EXPECT_EQ(answers.titles[0], "Baseline Setup Dialog");
        const CCompChannelSettings& d = settings.GetCompChannelSettings()[2];
        EXPECT_EQ(d.m_sourceChannels[0], button == wxID_OK ? 3 : 0);
        EXPECT_EQ(d.m_parameters[0], button == wxID_OK ? 3.0 : 60.0);
    }
}
} // namespace BaselineSetupDialogTestFile
