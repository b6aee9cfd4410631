// The eye-tracking set-ups: the area and image filter of the area-of-interest
// channel and the eye of the pupil-diameter channel, each read back on OK with
// the change toggle flipped; a stored number past the items selects nothing new.
#include "channelfunctions/EyeTrackingSetupDialogs.h"

#include "SetupDialogHarness.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/textctrl.h>

namespace EyeTrackingSetupDialogsTestFile
{
using namespace setup_harness;

namespace
{
// The dialog comes from new because a wxWidgets top-level window goes away through Destroy(),
// which the filter test below calls itself.
CEyeTrackingAOISetupDlg* MakeAoi()
{
    return new CEyeTrackingAOISetupDlg(nullptr);
}
CEyeTrackingPupilDiaSetupDlg* MakePupil()
{
    return new CEyeTrackingPupilDiaSetupDlg(nullptr);
}
// Sets the function type alone. Parameters and filter text keep their defaults, so the rows that
// use it show what the dialog does with a channel nobody has set up yet.
void NewChannel(CCompChannelSettings& d)
{
    d.m_functionType = 23;
}
} // namespace

TEST(EyeTrackingSetupDialogs, AreaOfInterestReadBack)
{
    // Param(2) is the change toggle. OK writes 0 when the stored value was not zero and 1 when it
    // was, so 0.5 counts as set and becomes 0.
    const std::vector<ReadBackCase> table = {
        {"new channel: AOI#1", NewChannel, CEyeTrackingAOISetupDlg::ID_AOI, Select(0), Param(0), 0},
        {"new channel: toggle 0 -> 1", NewChannel, CEyeTrackingAOISetupDlg::ID_AOI, Select(0), Param(2), 1},
        {"toggle 1 -> 0", [](CCompChannelSettings& d) { d.m_parameters[2] = 1; }, CEyeTrackingAOISetupDlg::ID_AOI,
         Select(1), Param(2), 0},
        {"toggle 0.5 -> 0", [](CCompChannelSettings& d) { d.m_parameters[2] = 0.5; },
         CEyeTrackingAOISetupDlg::ID_AOI, Select(1), Param(2), 0},
        {"AOI#4", NewChannel, CEyeTrackingAOISetupDlg::ID_AOI, Select(3), Param(0), 3},
        {"image-name mode", NewChannel, CEyeTrackingAOISetupDlg::ID_MODE, Select(1), Param(1), 1},
    };
    RunReadBack<CEyeTrackingAOISetupDlg>(table, MakeAoi);

    // The stored area is a double, cut down to a whole item number: 2.7 selects item 2, not 3. A 9
    // matches no item, and the choice stays on item 0.
    const std::vector<FillCase> fills = {
        {"stored area 2", [](CCompChannelSettings& d) { d.m_parameters[0] = 2.7; }, CEyeTrackingAOISetupDlg::ID_AOI,
         "2"},
        {"area 9 from a damaged file", [](CCompChannelSettings& d) { d.m_parameters[0] = 9; },
         CEyeTrackingAOISetupDlg::ID_AOI, "0"},
        {"stored filter", [](CCompChannelSettings& d) { d.m_expression = "face"; },
         CEyeTrackingAOISetupDlg::ID_IMAGE_NAME, "face"},
    };
    RunFill<CEyeTrackingAOISetupDlg>(fills, MakeAoi);
}

// Image-name mode only decides whether the text box is visible. The filter text is stored in both
// modes, so switching to all images and back does not lose it.
TEST(EyeTrackingSetupDialogs, TheFilterIsKeptWhateverTheMode)
{
    CAcquisitionSettings settings = MakeSettings(2, 1, [](CCompChannelSettings& d) {
        d.m_parameters[1] = 1;
        d.m_expression = "cat";
    });
    auto* dialog = MakeAoi();
    dialog->SetSettings(settings, 1);
    EXPECT_TRUE(dialog->GetImageNameText()->IsShown());
    // The user goes back to all images: the box goes, its text stays.
    dialog->GetModeChoice()->SetSelection(0);
    // SetSelection sends no event in wxWidgets, so the choice event is sent by hand. Without it
    // the handler that hides the text box would not run.
    wxCommandEvent event(wxEVT_CHOICE, CEyeTrackingAOISetupDlg::ID_MODE);
    dialog->GetModeChoice()->ProcessWindowEvent(event);
    EXPECT_FALSE(dialog->GetImageNameText()->IsShown());
    dialog->GetSettings(settings);
    const CCompChannelSettings& d = settings.GetCompChannelSettings()[1];
    EXPECT_EQ(d.m_parameters[1], 0.0);
    EXPECT_EQ(d.m_expression, "cat");
    // Two OKs in a row flip the toggle there and back.
    dialog->GetSettings(settings);
    // The toggle started at 0, so the first GetSettings made it 1 and the second brings it back to
    // 0.
    EXPECT_EQ(settings.GetCompChannelSettings()[1].m_parameters[2], 0.0);
    // Destroy() rather than delete, since wxWidgets may hold back the deletion of a top-level
    // window until its pending events are done.
    dialog->Destroy();
}

TEST(EyeTrackingSetupDialogs, PupilDiameterReadBack)
{
    // The eye is stored in parameter 0 as the item number itself, so the third item, the mean, is
    // 2. The toggle sits in parameter 2, as in the area-of-interest channel.
    const std::vector<ReadBackCase> table = {
        {"new channel: left eye", NewChannel, CEyeTrackingPupilDiaSetupDlg::ID_EYE, Select(0), Param(0), 0},
        {"new channel: toggle", NewChannel, CEyeTrackingPupilDiaSetupDlg::ID_EYE, Select(0), Param(2), 1},
        {"mean of both", NewChannel, CEyeTrackingPupilDiaSetupDlg::ID_EYE, Select(2), Param(0), 2},
        {"toggle back", [](CCompChannelSettings& d) { d.m_parameters[2] = 1; }, CEyeTrackingPupilDiaSetupDlg::ID_EYE,
         Select(1), Param(2), 0},
    };
    RunReadBack<CEyeTrackingPupilDiaSetupDlg>(table, MakePupil);
    const std::vector<FillCase> fills = {
        {"a new channel opens on the left eye", NewChannel, CEyeTrackingPupilDiaSetupDlg::ID_EYE, "0"},
        {"stored mean", [](CCompChannelSettings& d) { d.m_parameters[0] = 2; }, CEyeTrackingPupilDiaSetupDlg::ID_EYE,
         "2"},
    };
    RunFill<CEyeTrackingPupilDiaSetupDlg>(fills, MakePupil);
}
} // namespace EyeTrackingSetupDialogsTestFile
