/*
 * Sets up, starts and tests two four-input recorders, the second class derived from the first. The
 * public constructors identify a connected recorder or, given a negative index, build the tables
 * without one. Each CommonInitialization calls WideDeviceValues for what the two share and then
 * fills the channels that differ. Starting and testing are handed to shared base routines with
 * each recorder's own rules and title.
 */
#include "devices/bioamp/kymDurvanelPleckDevice.h"

#include "devices/bioamp/kymK7WDevice.h"
#include "foundation/ResultCodes.h"

CkymDurvanelPleckDevice::CkymDurvanelPleckDevice(int deviceIndex) : CkymBioAmpDevice(deviceIndex)
{
    InitializeDevice();
}

CkymDurvanelPleckDevice::CkymDurvanelPleckDevice(int deviceIndex, int model) : CkymBioAmpDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    // A negative index means no hardware: the tables are built directly and the model is set by
    // hand, since no identification has run.
    CommonInitialization(model);
    m_model = MODEL_DURVANEL_PLECK;
}

// Fills only channel 1, so each caller must still fill channels 2 to 4. It replaces the whole
// setup block, so a caller's own register bytes must be written after this call.
void CkymDurvanelPleckDevice::WideDeviceValues(const wxString& name)
{
    SetDeviceValues(0, 4, 1000.0f, 1000.0f, 4000.0f, false);
    m_restart_index = 10;
    m_setup_block = DefaultSetupBlock();
    m_setup_block[22] = 0xF2;
    m_setup_block[23] = 0x20;
    SetDeviceName(name);
    ResetAnalogChannels(4);
    const BioAmpTable respiration = CBioAmpTables::WideRespirationRows();
    CkymK7WDevice::FillModes(m_analog_channels[0], respiration.rows, respiration.count);
}

int CkymDurvanelPleckDevice::CommonInitialization(int)
{
    WideDeviceValues(wxS("Durvanel Pleck"));
    m_setup_block[24] = 0x0A;
    m_setup_block[25] = 0xE3;
    const BioAmpTable bio = CBioAmpTables::PleckBioRows();
    for (size_t i = 1; i < 4; ++i)
        CkymK7WDevice::FillModes(m_analog_channels[i], bio.rows, bio.count);
    return vgf::RESULT_OK;
}

int CkymDurvanelPleckDevice::PreStartSetup(wxStatusBar*)
{
    Log(wxS("CkymDurvanelPleckDevice::PreStartSetup() entered\n"));
    return PreStartCommon(ChannelCodeRules{false, 0});
}

bool CkymDurvanelPleckDevice::ProbeSync(int, int, int)
{
    return false;
}

int CkymDurvanelPleckDevice::TestHardware(int, int, int)
{
    if (CheckDevice() != 0)
        return vgf::RESULT_OK;
    RunFamilySelfTest(CBioAmpTables::WideSelfTestPlan(wxS("Testing Durvanel Pleck \n ")));
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------

CkymBrenvikDevice::CkymBrenvikDevice(int deviceIndex) : CkymDurvanelPleckDevice(Bare{}, deviceIndex)
{
    // Identification waits for this body because virtual calls made inside a base constructor
    // would reach the Durvanel Pleck's AcceptsModel and tables, not the Brenvik's.
    InitializeDevice();
}

CkymBrenvikDevice::CkymBrenvikDevice(int deviceIndex, int model) : CkymDurvanelPleckDevice(Bare{}, deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    m_model = MODEL_BRENVIK;
}

int CkymBrenvikDevice::CommonInitialization(int)
{
    WideDeviceValues(wxS("Brenvik"));
    const BioAmpTable bio = CBioAmpTables::BrenvikBioRows();
    for (size_t i = 1; i < 3; ++i)
        CkymK7WDevice::FillModes(m_analog_channels[i], bio.rows, bio.count);
    // Index 3 is channel 4, which has its own table; the loop above stops at index 2.
    const BioAmpTable last = CBioAmpTables::BrenvikChannel4Rows();
    CkymK7WDevice::FillModes(m_analog_channels[3], last.rows, last.count);
    return vgf::RESULT_OK;
}

int CkymBrenvikDevice::PreStartSetup(wxStatusBar*)
{
    Log(wxS("CkymBrenvikDevice::PreStartSetup() entered\n"));
    return PreStartCommon(ChannelCodeRules{false, 106});
}

int CkymBrenvikDevice::TestHardware(int, int, int)
{
    if (CheckDevice() != 0)
        return vgf::RESULT_OK;
    RunFamilySelfTest(CBioAmpTables::WideSelfTestPlan(wxS("Testing Brenvik \n ")));
    return vgf::RESULT_OK;
}
