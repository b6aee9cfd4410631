/*
 * Drives bio-amplifiers with eight or four inputs, from building their tables to starting the
 * stream and running the self-test. CommonInitialization prepares the setup block and channels in
 * memory; PreStartSetup later writes that block, waits for it to settle and sends the arm, rate
 * and sync-role requests. The divider and byte rate it stores both come from one converter rate,
 * so they describe the same stream.
 */
#include "devices/bioamp/kymECG35Device.h"

#include <bit>

#include <wx/intl.h>
#include <wx/utils.h>

#include "foundation/ResultCodes.h"

namespace {

// r x 400 / 65535 - 200 mV on every input; the modes differ in their filters.
const ChannelModeInfo ECG35_SCALE{200, -200, 200, 65535, -200, 0, 1, {}, {}, 0};

// p1 is the lower corner in thousandths of a hertz and p2 the upper corner in hertz: 0.5-25Hz is
// stored as 500 and 25. Record carries -1 in both places instead of corners.
struct Ecg35Mode
{
    // Only marked for translation here; the lookup happens in CommonInitialization, because a
    // static table is built before a locale is loaded.
    const char* name;
    int p1;
    int p2;
    int converter;
};

const Ecg35Mode ECG35_MODES[] = {
    {wxTRANSLATE("0.5-25Hz"), 500, 25, 101},
    {wxTRANSLATE("0.1-25Hz"), 100, 25, 101},
    {wxTRANSLATE("0.1-150Hz"), 100, 150, 101},
    {wxTRANSLATE("Record"), -1, -1, 0},
};

} // namespace

CkymECG35Device::CkymECG35Device(int deviceIndex) : CkymBioAmpDevice(deviceIndex)
{
    // Must precede InitializeDevice, so that requests sent during identification already go
    // without a data stage.
    m_reply_length = 0;
    InitializeDevice();
}

CkymECG35Device::CkymECG35Device(int deviceIndex, int model) : CkymBioAmpDevice(deviceIndex)
{
    m_reply_length = 0;
    if (deviceIndex >= 0)
    {
        InitializeDevice();
        return;
    }
    CommonInitialization(model);
    // Codes other than the two BIO models become QV-ECG35, matching the branch
    // CommonInitialization takes for them.
    m_model = model == MODEL_BIO1 || model == MODEL_BIO9 ? model : MODEL_ECG35;
}

bool CkymECG35Device::AcceptsModel(int model) const
{
    return model == MODEL_ECG35 || model == MODEL_BIO1 || model == MODEL_BIO9;
}

// Combinations without a role of their own give 0, such as a first recorder in mode 2 or a later
// one in mode 1.
uint16_t CkymECG35Device::SyncRole(bool syncEnabled, bool first, int syncMode)
{
    if (!syncEnabled)
        return 0;
    if (first)
        return syncMode == 1 ? 1 : 0;
    if (syncMode == 2)
        return 3;
    return syncMode == 3 ? 2 : 0;
}

int CkymECG35Device::CommonInitialization(int model)
{
    SetDeviceValues(BIO_SYNC_FAMILY, 2, 100000.0f, 1000.0f, 1000.0f, true);
    m_restart_index = 10;
    // One register earlier than the K7W's block.
    m_setup_block = {};
    m_setup_block[0] = 0x43;
    m_setup_block[1] = 0x23;
    m_setup_block[2] = 0xCE;
    m_setup_block[3] = 0x03;
    for (size_t i = 4; i <= 11; ++i)
        m_setup_block[i] = 0x60;
    m_setup_block[12] = 0x03;
    m_setup_block[13] = 0x03;
    m_setup_block[19] = 0x0F;
    m_setup_block[23] = 0x08;
    m_setup_block[24] = 0xD1;
    size_t channels = 8;
    if (model == MODEL_BIO1 || model == MODEL_BIO9)
    {
        SetDeviceName(model == MODEL_BIO1 ? wxS("QV-BIO1") : wxS("QV-BIO9"));
        channels = model == MODEL_BIO1 ? 8 : 4;
        // Overrides three of the defaults written above for the BIO models, so it has to come
        // after them.
        m_setup_block[12] = m_setup_block[13] = 0;
        m_setup_block[3] = 0x02;
    }
    else
        SetDeviceName(wxS("QV-ECG35"));
    ResetAnalogChannels(channels);
    for (CAnalogInChannel& channel : m_analog_channels)
    {
        channel.SetModeCount(static_cast<int>(std::size(ECG35_MODES)), 0);
        for (const Ecg35Mode& mode : ECG35_MODES)
            channel.AddMode(ECG35_SCALE, _("mV"), wxGetTranslation(mode.name), mode.p1, mode.p2, 0, mode.converter);
        channel.SetMode(0);
    }
    return vgf::RESULT_OK;
}

int CkymECG35Device::WriteSetupBlockSettled()
{
    m_usb.UsbDataWritePipe(SETUP_SENT_BYTES, m_setup_block.data());
    wxMilliSleep(1000);
    return vgf::RESULT_OK;
}

int CkymECG35Device::PreStartSetup(wxStatusBar*)
{
    Log(wxS("CkymECG35Device::PreStartSetup() entered\n"));
    m_digital_output_state = 0;
    const int check = CheckDevice();
    if (check != 0)
        return check;
    const int converterRate = ConverterRate();
    uint16_t divider = 0;
    // The block and the requests follow only once a divider is found, so a rate without one ends
    // the start before the recorder is reconfigured.
    if (!RateDivider(converterRate, divider))
        return vgf::ERR_DIVISION_BY_ZERO;
    m_setup_block[0] = 0x43;
    // The recorder paces its stream by the rate word of request 2: it is the
    // divider of the converter rate that the byte rate and the time axis
    // assume, so that the samples arrive as fast as they are counted.
    m_rate_divider = divider;
    WriteSetupBlockSettled();
    m_restart_index = static_cast<uint16_t>(m_analog_mask & 0xFFFF);
    m_restart_value = 0;
    // Four enabled inputs of 2 bytes each at 1000 samples per second give 4 x 2 x 1000 = 8000.
    m_bytes_per_second = std::popcount(m_analog_mask) * m_bytes_per_sample * converterRate;
    Request(REQ_ARM, m_restart_value, m_restart_index);
    Request(REQ_INFO, 0, m_rate_divider);
    Request(REQ_SYNC_ROLE, SyncRole(m_sync_enabled, m_is_first, m_sync_mode), 0);
    return vgf::RESULT_OK;
}

bool CkymECG35Device::SendSyncProbe(uint16_t value, bool release)
{
    // This generation drives its sync output (14) and reads its input (13) apart.
    if (!release)
        Request(REQ_SYNC_DRIVE, value, 0, REPLY_LENGTH);
    // Cleared so that a failed read cannot leave an earlier answer looking like the line's present
    // level.
    m_reply[0] = 0;
    return Request(REQ_SYNC_READ, value, 0, REPLY_LENGTH);
}

int CkymECG35Device::TestHardware(int, int, int)
{
    if (CheckDevice() != 0)
        return vgf::RESULT_OK;
    SelfTestPlan plan;
    switch (m_model)
    {
    case MODEL_BIO1: plan.title = wxS("Testing QV-BIO1 \n "); break;
    case MODEL_BIO9: plan.title = wxS("Testing QV-BIO9 \n "); break;
    default: plan.title = wxS("Testing QV-ECG35 \n "); break;
    }
    plan.serialLine = false;
    plan.inputs = m_model == MODEL_BIO9 ? 4 : 8;
    plan.wordsPerFrame = plan.inputs;
    plan.testDivider = 0;
    plan.rateInRequest2 = true;
    plan.request2Index = 56;
    plan.replyLength = 0;
    plan.readBytes = 166400;
    // Skips 160 words whatever the width: 20 frames of eight inputs or 40 of four. With eight
    // 2-byte words in a frame, the skipped and analysed frames take 10020 x 16 = 160320 bytes,
    // which fits in the 166400 read.
    plan.skipFrames = 160 / plan.wordsPerFrame;
    plan.analyseFrames = 10000;
    // Matches the block from CommonInitialization, where the eight input registers occupy bytes 4
    // to 11.
    plan.firstInputByte = 4;
    plan.testSignalByte = 1;
    plan.shortedSpan = 0.02;
    plan.shortedMeanLimit = false;
    plan.signalLow = 1.99;
    plan.signalHigh = 2.01;
    plan.phaseFlagsSticky = true;
    plan.shortedRowsWithColon = true;
    RunFamilySelfTest(plan);
    return vgf::RESULT_OK;
}
