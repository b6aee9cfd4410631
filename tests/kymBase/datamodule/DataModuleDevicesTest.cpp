// Hardware search and device information of the data module with the simulated
// KYM366 and with no recorder plugged in.
#include "datamodule/DataModule.h"

#include "acquisition/AcquisitionModule.h"
#include "channels/DisplayState.h"
#include "support/SimulatedUsb.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace DataModuleDevicesTestFile
{

namespace
{
// The search runs first and the device query second; the checks after the query compare the texts
// it returned with what the acquisition and display settings hold.
TEST(DataModuleDevicesTest, FindsTheSimulatedRecorderAndRecordsIt)
{
    // Declared before the module, so the simulated recorder is plugged in before the search and is
    // destroyed only after the module.
    CScopedSimulatedUsb usb("kym366:serial=2021B55E2E7F5,clock=manual");
    CDataModule module;
    int count = -1;
    wxArrayString names;
    wxArrayString messages;
    ASSERT_EQ(module.FindDevices(count, 0, names, messages), 0);
    // These are assertions that stop the test, because the lines below index the first name, the
    // first message and found device 0.
    ASSERT_EQ(count, 1);
    ASSERT_EQ(names.size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(names[0].Contains(wxS(":"))) << names[0];
    EXPECT_TRUE(messages[0].EndsWith(wxS(":") + module.GetAcquisitionModule().GetFoundDevice(0)->GetDeviceID()));
    EXPECT_GT(module.GetAcquisitionSettings().m_speed, 0.0);

    wxString deviceNames;
    wxString ids;
    wxString firmware;
    ASSERT_EQ(module.GetDeviceInfo(deviceNames, ids, firmware), 0);
    EXPECT_FALSE(deviceNames.empty());
    EXPECT_EQ(module.GetAcquisitionSettings().m_device_names, deviceNames);
    EXPECT_EQ(module.GetAcquisitionSettings().m_device_ids, ids);
    EXPECT_EQ(module.GetDisplaySettings().m_last_used_hardware, deviceNames);
    // front() on an empty vector is undefined, so an empty history has to end the test here.
    ASSERT_FALSE(module.GetDisplaySettings().m_device_history.empty());
    EXPECT_EQ(module.GetDisplaySettings().m_device_history.front(), module.GetAcquisitionModule().GetPrimaryModel());

    // The KYM366's model has no settings-file code of its own.
    wxString code;
    wxString family;
    // An empty code is a valid answer, and the family is still filled in beside it.
    EXPECT_EQ(module.GetHardwareCode(code, family), wxString());
    EXPECT_EQ(family, wxS("QVMU"));
}

// The first analog input's displayed range (top, bottom).
std::pair<double, double> FirstInputRange(CDataModule& module)
{
    const std::vector<CChannelUnitsSettings>& inputs = module.GetAcquisitionSettings().m_ain_settings;
    // Without inputs front() would be undefined; the 0, 0 returned instead equals none of the
    // ranges expected by the callers, so a missing input fails their comparison.
    if (inputs.empty())
        return {0.0, 0.0};
    return {inputs.front().GetTop(), inputs.front().GetBottom()};
}

TEST(DataModuleDevicesTest, AFoundRecordersInputsAreShownAtTheirModesDisplayLimits)
{
    // Display limits of each recorder's first input mode, from its mode table:
    // the KYM366's ECG1 mode +-20 mV, the two microvolt amplifiers +-200 uV.
    struct Case
    {
        const char* plugged;
        double top;
        double bottom;
    };
    const Case cases[] = {
        {"kym366:serial=2021B55R001F5,clock=manual", 20.0, -20.0},
        {"kym366p:serial=2021B55R002F5,clock=manual", 200.0, -200.0},
        {"qv366j:serial=2021B55R003F5,clock=manual", 200.0, -200.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plugged);
        // Each case gets its own simulated recorder and its own module, so no range set in one
        // case can carry over to the next.
        CScopedSimulatedUsb usb(c.plugged);
        CDataModule module;
        int count = 0;
        wxArrayString names;
        wxArrayString messages;
        ASSERT_EQ(module.FindDevices(count, 0, names, messages), 0);
        ASSERT_EQ(count, 1);
        // The pair is compared exactly, without a tolerance: for the first case top must be 20.0
        // and bottom -20.0, in that order.
        EXPECT_EQ(FirstInputRange(module), std::make_pair(c.top, c.bottom));
    }
}

TEST(DataModuleDevicesTest, AnotherSearchKeepsTheUsersRangeAndANewAmplifierBringsItsOwn)
{
    CScopedSimulatedUsb usb("kym366:serial=2021B55R004F5,clock=manual");
    CDataModule module;
    int count = 0;
    wxArrayString names;
    wxArrayString messages;
    ASSERT_EQ(module.FindDevices(count, 0, names, messages), 0);
    ASSERT_FALSE(module.GetAcquisitionSettings().m_ain_settings.empty());
    // A reference into the module's own settings, so the two setters change what the next search
    // starts from. It is used only before that search; afterwards the range is read afresh through
    // FirstInputRange.
    CChannelUnitsSettings& input = module.GetAcquisitionSettings().m_ain_settings.front();
    // 3 and -1 differ from the mode's 20 and -20 and are not symmetric, so both a reset and a swap
    // of the limits would show.
    input.SetTop(3.0);
    input.SetBottom(-1.0);

    // The same recorder found again: the user's range stays.
    ASSERT_EQ(module.FindDevices(count, 0, names, messages), 0);
    EXPECT_EQ(FirstInputRange(module), std::make_pair(3.0, -1.0));

    // The KYM366 swapped for the microvolt amplifier: its input mode's +-200 uV.
    usb.Plug("kym366p:serial=2021B55R005F5,clock=manual");
    ASSERT_EQ(module.FindDevices(count, 0, names, messages), 0);
    ASSERT_EQ(count, 1);
    // The same module held 3 and -1 until this search, so the result shows that a change of
    // amplifier replaces a range the user has set.
    EXPECT_EQ(FirstInputRange(module), std::make_pair(200.0, -200.0));
}

TEST(DataModuleDevicesTest, AModuleGoneLeavesNoMarkListBehindInTheDisplay)
{
    CScopedSimulatedUsb usb("kym366:serial=2021B55E2E8F5,clock=manual");
    {
        // The inner scope ends the module's life before the display state, which outlives it, is
        // looked at.
        CDataModule module;
        int count = 0;
        wxArrayString names;
        wxArrayString messages;
        // A search applies the settings, which links the module's marks to the display.
        ASSERT_EQ(module.FindDevices(count, 0, names, messages), 0);
    }
    // The marks are read through this access object, which stays alive until the test ends.
    CSweepMarkAccess access = DisplayState().LockSweepsAndMarks();
    EXPECT_EQ(access.Marks(), nullptr);
}

TEST(DataModuleDevicesTest, NoRecorderIsASearchThatFoundNothing)
{
    // A text that names no known family plugs in no recorder (and keeps libusb out).
    CScopedSimulatedUsb usb("nothing");
    CDataModule module;
    // A value set beforehand shows whether the failed device query below overwrites it.
    module.GetDisplaySettings().SetLastUsedHardware(wxS("earlier"));
    const double speed = module.GetAcquisitionSettings().m_speed;
    // Starting from -1 proves that the 0 checked below was written by the search.
    int count = -1;
    wxArrayString names;
    wxArrayString messages;
    EXPECT_EQ(module.FindDevices(count, 0, names, messages), 0);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(module.GetAcquisitionSettings().m_speed, speed);

    wxString deviceNames;
    wxString ids;
    wxString firmware;
    // Finding nothing is a success for the search but an error code here. The device names still
    // become "None", while the last used hardware keeps its earlier value.
    EXPECT_EQ(module.GetDeviceInfo(deviceNames, ids, firmware), vgf::ERR_NO_DEVICE);
    EXPECT_EQ(module.GetAcquisitionSettings().m_device_names, wxS("None"));
    EXPECT_EQ(module.GetDisplaySettings().m_last_used_hardware, wxS("earlier"));
    int setup = -1;
    module.GetHardwareSetup(setup);
    EXPECT_EQ(setup, 0);
}

TEST(DataModuleDevicesTest, HardwareCodesOfTheModels)
{
    struct Case
    {
        int model;
        const char* code;
        const char* family;
    };
    // Code and family are looked up separately: 12 and 1000 share both, 1500 and 1501 have them
    // swapped, and 7 and -1 give an empty code with a family all the same.
    const Case cases[] = {
        {3, "539", "539"},         {12, "OMY528", "QVMU"},   {1000, "OMY528", "QVMU"}, {16, "551", "539"},
        {36, "QVECG35", "QVBIO"},  {19, "QVBIO", "QVMU"},    {22, "QVMU", "QVMU"},     {23, "JZ366", "539"},
        {205, "QVSU", "QVMU"},     {34, "QVGSR", "QVK7W"},   {49, "SU2", "QVSU"},      {60, "QVVesk5", "QVMU"},
        {61, "ERG", "ERG"},        {1001, "ELVIS", "539"},   {1500, "UQT", "UQTVUI"},  {1501, "UQTVUI", "UQT"},
        {7, "", "QVMU"},           {-1, "", "QVMU"},
    };
    for (const Case& c : cases)
    {
        // For models 7 and -1 the old text must be replaced by an empty one, which a string empty
        // from the start could not show.
        wxString code = wxS("stale");
        wxString family;
        CDataModule::HardwareCodeOfModel(c.model, code, family);
        EXPECT_EQ(code, wxString::FromUTF8(c.code)) << c.model;
        EXPECT_EQ(family, wxString::FromUTF8(c.family)) << c.model;
    }
}
} // namespace

}  // namespace DataModuleDevicesTestFile
