/*
 * Configures a family of recorders that differ in name, input count, a few setup registers and
 * mode tables, and serves two drivers from one builder. Each driver's CommonInitialization calls
 * BuildTables, the full driver with reduced false and CkymGSRDevice with true. Starting and
 * testing then go to shared base routines with the driver's own rules and the stored model.
 */
#include "devices/bioamp/kymK7WDevice.h"

#include <wx/intl.h>

#include "devices/bioamp/kymBioAmpTables.h"
#include "foundation/ResultCodes.h"

CkymK7WDevice::CkymK7WDevice(int deviceIndex) : CkymBioAmpDevice(deviceIndex)
{
    InitializeDevice();
}

CkymK7WDevice::CkymK7WDevice(int deviceIndex, int model) : CkymBioAmpDevice(deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    // Without hardware the caller's code picks the tables and is stored unchanged, because no
    // identification sets it.
    CommonInitialization(model);
    m_model = model;
}

bool CkymK7WDevice::AcceptsModel(int model) const
{
    return model == MODEL_K7W || model == MODEL_ECG35V2 || model == MODEL_BIO1V2 || model == MODEL_BIO9V2 ||
           model == MODEL_GSR || model == MODEL_ECG8;
}

// Takes the first count rows, so a caller offers a shorter list by passing a smaller count, and
// the order of a table's rows matters. The first mode is left selected.
void CkymK7WDevice::FillModes(CHardwareChannel& channel, const BioAmpModeRow* rows, size_t count)
{
    channel.SetModeCount(static_cast<int>(count), 0);
    for (size_t i = 0; i < count; ++i)
    {
        const BioAmpModeRow& row = rows[i];
        // A row with an empty name shows only its suffix, if it has one. The empty text is not
        // looked up, because gettext catalogues keep their header under the empty id.
        wxString name = row.name[0] ? wxGetTranslation(row.name) : wxString();
        if (row.suffix)
            name += row.suffix;
        // The units are UTF-8 text in both cases; the flag only decides whether the decoded text
        // is also looked up.
        const wxString units = row.translateUnits ? wxGetTranslation(wxString::FromUTF8(row.units))
                                                  : wxString::FromUTF8(row.units);
        channel.AddMode(row.scale, units, name, row.p1, row.p2, row.option, row.converter);
    }
    channel.SetMode(0);
}

int CkymK7WDevice::CommonInitialization(int model)
{
    BuildTables(model, false);
    return vgf::RESULT_OK;
}

void CkymK7WDevice::BuildTables(int model, bool reduced)
{
    SetDeviceValues(BIO_SYNC_FAMILY, 2, 10000.0f, 1000.0f, 1000.0f, false);
    m_restart_index = 10;
    m_setup_block = DefaultSetupBlock();
    const BioAmpTable bio = CBioAmpTables::BioRows();
    // The reduced driver knows no QV-ECG8: that code gets the K7W tables.
    switch (reduced && model == MODEL_ECG8 ? MODEL_K7W : model)
    {
    case MODEL_BIO1V2:
    case MODEL_BIO9V2:
        SetDeviceName(model == MODEL_BIO1V2 ? wxS("QV-BIO1v2") : wxS("QV-BIO9v2"));
        m_setup_block[4] = 0x02;
        // Clears the two registers that the QV-ECG8 and QV-ECG35v2 cases set to 0x03.
        m_setup_block[13] = m_setup_block[14] = 0;
        ResetAnalogChannels(model == MODEL_BIO1V2 ? 8 : 4);
        for (CAnalogInChannel& channel : m_analog_channels)
            FillModes(channel, bio.rows, reduced ? CBioAmpTables::BIO_ROWS_GSR : bio.count);
        break;
    case MODEL_ECG8:
    {
        SetDeviceName(wxS("QV-ECG8"));
        m_setup_block[13] = m_setup_block[14] = 0x03;
        ResetAnalogChannels(2);
        const BioAmpTable ecg8 = CBioAmpTables::Ecg8Rows();
        for (CAnalogInChannel& channel : m_analog_channels)
            FillModes(channel, ecg8.rows, ecg8.count);
        break;
    }
    case MODEL_ECG35V2:
    {
        SetDeviceName(wxS("QV-ECG35v2"));
        m_setup_block[13] = m_setup_block[14] = 0x03;
        ResetAnalogChannels(8);
        const BioAmpTable ecg = CBioAmpTables::Ecg35v2Rows();
        for (CAnalogInChannel& channel : m_analog_channels)
            FillModes(channel, ecg.rows, reduced ? CBioAmpTables::ECG35V2_ROWS_GSR : ecg.count);
        break;
    }
    // Also takes any code without a case of its own: everything here except QV-GSR is built as a
    // QV-K7W.
    default:
        m_setup_block[22] = 0xF2;
        m_setup_block[23] = 0x20;
        // Tests the caller's code, not the mapped one, with the same outcome: a QV-ECG8 code in
        // the reduced driver is not MODEL_GSR and so gets the K7W's four channels.
        if (model == MODEL_GSR)
        {
            SetDeviceName(wxS("QV-GSR"));
            ResetAnalogChannels(1);
            const BioAmpTable skin = CBioAmpTables::SkinRows(true);
            FillModes(m_analog_channels[0], skin.rows, reduced ? CBioAmpTables::SKIN_ROWS_GSR : skin.count);
        }
        else
        {
            SetDeviceName(wxS("QV-K7W"));
            ResetAnalogChannels(4);
            // The reduced driver names channel 1's modes as on the QV-GSR.
            const BioAmpTable skin = CBioAmpTables::SkinRows(reduced);
            FillModes(m_analog_channels[0], skin.rows, reduced ? CBioAmpTables::SKIN_ROWS_GSR : skin.count);
            // Channels 2 to 4 take a row count of their own in the full driver, where the QV-BIO
            // models get the whole table.
            for (size_t i = 1; i < 4; ++i)
                FillModes(m_analog_channels[i], bio.rows,
                          reduced ? CBioAmpTables::BIO_ROWS_GSR : CBioAmpTables::BIO_ROWS_K7W);
        }
        break;
    }
}

int CkymK7WDevice::PreStartSetup(wxStatusBar*)
{
    Log(wxS("CkymK7WDevice::PreStartSetup() entered\n"));
    return PreStartCommon(ChannelCodeRules{true, 105});
}

int CkymK7WDevice::TestHardware(int, int, int)
{
    if (CheckDevice() != 0)
        return vgf::RESULT_OK;
    RunFamilySelfTest(CBioAmpTables::FamilySelfTestPlan(m_model, true));
    return vgf::RESULT_OK;
}

// ---------------------------------------------------------------------------

CkymGSRDevice::CkymGSRDevice(int deviceIndex) : CkymK7WDevice(Bare{}, deviceIndex)
{
    // Called here and not in the base, because during the CkymK7WDevice constructor virtual calls
    // would still reach that class's AcceptsModel and its full tables.
    InitializeDevice();
}

CkymGSRDevice::CkymGSRDevice(int deviceIndex, int model) : CkymK7WDevice(Bare{}, deviceIndex)
{
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    m_model = model;
}

bool CkymGSRDevice::AcceptsModel(int model) const
{
    // Built on the full driver's list, so a model added there is accepted here too and then needs
    // a reduced form in BuildTables.
    return model != MODEL_ECG8 && CkymK7WDevice::AcceptsModel(model);
}

int CkymGSRDevice::CommonInitialization(int model)
{
    BuildTables(model, true);
    return vgf::RESULT_OK;
}

int CkymGSRDevice::PreStartSetup(wxStatusBar*)
{
    Log(wxS("CkymGSRDevice::PreStartSetup() entered\n"));
    // Differs from the K7W's rules in the first flag only.
    return PreStartCommon(ChannelCodeRules{false, 105});
}

int CkymGSRDevice::TestHardware(int, int, int)
{
    if (CheckDevice() != 0)
        return vgf::RESULT_OK;
    // The plan follows m_model, so the model must be settled before a test; the flag is the
    // opposite of the full driver's.
    RunFamilySelfTest(CBioAmpTables::FamilySelfTestPlan(m_model, false));
    return vgf::RESULT_OK;
}
