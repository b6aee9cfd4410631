// The simulated sensor-module dialog: one list per port, what each list shows,
// the type codes chosen, and a simulated 556 built with the modules chosen.
#include "app/DeviceDialogs.h"
#include "app/OstraModuleDialog.h"

#include "devices/kym556/Kym556Device.h"
#include "devices/ostra/OstraDev.h"
#include "devices/ostra/OstraHelper.h"

#include <gtest/gtest.h>
#include <wx/choice.h>

namespace OstraModuleDialogTestFile
{

namespace {

// Answers the module question as a user would through the dialog.
class CDialogChooser : public IOstraModuleChooser
{
public:
    bool ChooseModules(int ports, std::vector<int>& typeCodes) override
    {
        COstraModuleDialog dialog(nullptr, ports);
        m_lists = static_cast<int>(dialog.GetTypeCodes().size());
        dialog.SetTypeCode(1, 123);
        m_shown = dialog.GetPortChoice(1)->GetStringSelection();
        typeCodes = dialog.GetTypeCodes();
        return true;
    }
    int m_lists = 0;
    wxString m_shown;
};

} // namespace

TEST(OstraModuleDialogTest, ListsPerPortAndTheChosenCodes)
{
    COstraModuleDialog dialog(nullptr, 4);
    ASSERT_NE(nullptr, dialog.GetPortChoice(3));
    EXPECT_EQ(nullptr, dialog.GetPortChoice(4));
    EXPECT_EQ(wxS("None"), dialog.GetPortChoice(0)->GetStringSelection());
    EXPECT_NE(wxNOT_FOUND, dialog.GetPortChoice(0)->FindString(wxS("PPG")));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0}), dialog.GetTypeCodes());
    EXPECT_TRUE(dialog.SetTypeCode(0, 105));
    EXPECT_TRUE(dialog.SetTypeCode(3, 123));
    EXPECT_FALSE(dialog.SetTypeCode(2, 999));
    EXPECT_FALSE(dialog.SetTypeCode(4, 123));
    EXPECT_EQ(wxS("Gas-105"), dialog.GetPortChoice(0)->GetStringSelection());
    EXPECT_EQ((std::vector<int>{105, 0, 0, 123}), dialog.GetTypeCodes());

    // Nobody to ask (an unattended run): no modules.
    CDeviceDialogs unattended(true);
    std::vector<int> codes;
    EXPECT_FALSE(unattended.ChooseModules(2, codes));
    EXPECT_TRUE(codes.empty());
}

TEST(OstraModuleDialogTest, ASimulatedRecorderTakesTheChosenModules)
{
    CDialogChooser chooser;
    COstraHelper::SetChooser(&chooser);
    CKym556Device device(-1, 22);
    COstraHelper::SetChooser(nullptr);
    EXPECT_EQ(2, chooser.m_lists);
    EXPECT_EQ(wxS("PPG"), chooser.m_shown);
    ASSERT_EQ(1u, device.GetModules().size());
    EXPECT_EQ(1, device.GetModules()[0]->GetPort());
    EXPECT_EQ(wxS("QV-MU & PPG"), device.GetDeviceName());
}

}  // namespace OstraModuleDialogTestFile
