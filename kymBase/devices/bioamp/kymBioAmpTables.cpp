#include "devices/bioamp/kymBioAmpTables.h"

#include <wx/intl.h>

namespace {

// Scales of the 16-bit front end: {top, bottom, units at raw high, raw high,
// units at raw low, raw low, gain index, units, name, hardware code}.
const ChannelModeInfo K7W_MV2400{2400, -2400, 2400, 65535, -2400, 0, 8, {}, {}, 0x0810};
const ChannelModeInfo K7W_MV1200{1200, -1200, 1200, 65535, -1200, 0, 7, {}, {}, 0x0820};
const ChannelModeInfo K7W_MV800{800, -800, 800, 65535, -800, 0, 6, {}, {}, 0x0830};
const ChannelModeInfo K7W_MV400{400, -400, 400, 65535, -400, 0, 5, {}, {}, 0x0800};
const ChannelModeInfo K7W_MV200{200, -200, 200, 65535, -200, 0, 4, {}, {}, 0x0860};
const ChannelModeInfo K7W_MV100{100, -100, 100, 65535, -100, 0, 3, {}, {}, 0x0760};
const ChannelModeInfo K7W_MV50{50, -50, 50, 65535, -50, 0, 2, {}, {}, 0x0660};
const ChannelModeInfo K7W_MV25{25, -25, 25, 65535, -25, 0, 1, {}, {}, 0x0560};
const ChannelModeInfo K7W_MV12{12.5f, -12.5f, 12.5, 65535, -12.5, 0, 0, {}, {}, 0x0460};
const ChannelModeInfo K7W_IMPEDANCE{25, -25, 10000, 48900, 0, 47000, 1, {}, {}, 0x0560};
const ChannelModeInfo K7W_LEVEL{25, -25, 1, 32917, 0, 65535, 1, {}, {}, 0x0810};
const ChannelModeInfo K7W_SIGNED_LEVEL{25, -25, 25, 65535, -25, 0, 1, {}, {}, 0x0560};
const ChannelModeInfo K7W_RESPIRATION{1200, -1200, 1200, 65535, -1200, 0, 1, {}, {}, 0x0810};
const ChannelModeInfo K7W_CONDUCTANCE_A{50, 0, 1, 1, 0, 0, 1, {}, {}, 0x100000 + 0x0B10};
const ChannelModeInfo K7W_CONDUCTANCE_B{50, 0, 1, 1, 0, 0, 1, {}, {}, 0x100000 + 0x0B30};
const ChannelModeInfo K7W_CONDUCTANCE_C{50, 0, 1, 4, 0, 0, 1, {}, {}, 0x100000 + 0x0B60};
const ChannelModeInfo K7W_TEMPERATURE{1200, -1200, -642.4154052734375, 1, -644, 0, 1, {}, {}, 0x100000 + 0x0B10};

constexpr const char* K7W_DEGREES = "\xC2\xB0" "C";

const BioAmpModeRow K7W_BIO_ROWS[] = {
    {wxTRANSLATE("0.5-30Hz 25mV"), nullptr, "mV", true, K7W_MV25, 500, 30, 0, 4},
    {wxTRANSLATE("0.1-150Hz 25mV"), nullptr, "mV", true, K7W_MV25, 100, 150, 0, 4},
    {wxTRANSLATE("5-10kHz 25mV"), nullptr, "mV", true, K7W_MV25, 5000, 10000, 0, 4},
    {wxTRANSLATE("100-10kHz 25mV"), nullptr, "mV", true, K7W_MV25, 100000, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 12mV"), nullptr, "mV", true, K7W_MV12, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 25mV"), nullptr, "mV", true, K7W_MV25, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 50mV"), nullptr, "mV", true, K7W_MV50, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 100mV"), nullptr, "mV", true, K7W_MV100, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 200mV"), nullptr, "mV", true, K7W_MV200, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 400mV"), nullptr, "mV", true, K7W_MV400, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 800mV"), nullptr, "mV", true, K7W_MV800, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 1200mV"), nullptr, "mV", true, K7W_MV1200, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 2400mV"), nullptr, "mV", true, K7W_MV2400, 0, 10000, 0, 4},
    {wxTRANSLATE("ECG"), nullptr, "mV", true, K7W_MV25, 500, 30, 1, 4},
    {wxTRANSLATE("MV-BIO ohm"), nullptr, "ohm", true, K7W_IMPEDANCE, 0, 10, 2, 105},
    {wxTRANSLATE("OV-BIO"), nullptr, "#", false, K7W_LEVEL, 0, 10000, 2, 105},
    {wxTRANSLATE("WH-BIO"), nullptr, "ohm", true, K7W_IMPEDANCE, 0, 1000, 2, 105},
    {wxTRANSLATE("SV-BIO"), nullptr, "#", false, K7W_SIGNED_LEVEL, 0, 3, 0, 107},
    {wxTRANSLATE("EMG 25mV"), nullptr, "mV", true, K7W_MV25, 100000, 10000, 2, 4},
};

const BioAmpModeRow K7W_ECG35V2_ROWS[] = {
    {wxTRANSLATE("0.5-30Hz 25mV"), nullptr, "mV", true, K7W_MV25, 500, 30, 0, 4},
    {wxTRANSLATE("0.1-150Hz 25mV"), nullptr, "mV", true, K7W_MV25, 100, 150, 0, 4},
    {wxTRANSLATE("DC-10kHz 12mV"), nullptr, "mV", true, K7W_MV12, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 25mV"), nullptr, "mV", true, K7W_MV25, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 50mV"), nullptr, "mV", true, K7W_MV50, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 100mV"), nullptr, "mV", true, K7W_MV100, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 200mV"), nullptr, "mV", true, K7W_MV200, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 400mV"), nullptr, "mV", true, K7W_MV400, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 800mV"), nullptr, "mV", true, K7W_MV800, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 1200mV"), nullptr, "mV", true, K7W_MV1200, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 2400mV"), nullptr, "mV", true, K7W_MV2400, 0, 10000, 0, 4},
    {wxTRANSLATE("Human ECG"), nullptr, "mV", true, K7W_MV25, 500, 30, 1, 4},
    {wxTRANSLATE("0.5-150Hz 25mV"), nullptr, "mV", true, K7W_MV25, 500, 150, 0, 4},
    {wxTRANSLATE("1-150Hz 25mV"), nullptr, "mV", true, K7W_MV25, 1000, 150, 0, 4},
    {wxTRANSLATE("0.5-300Hz 25mV"), nullptr, "mV", true, K7W_MV25, 500, 300, 0, 4},
    {wxTRANSLATE("1-300Hz 25mV"), nullptr, "mV", true, K7W_MV25, 1000, 300, 0, 4},
};

const BioAmpModeRow K7W_ECG8_ROWS[] = {
    {wxTRANSLATE("Human ECG"), nullptr, "mV", true, K7W_MV25, 500, 30, 1, 4},
    {wxTRANSLATE("Rodent ECG"), nullptr, "mV", true, K7W_MV25, 1000, 150, 0, 4},
    {wxTRANSLATE("DC-10kHz 25mV"), nullptr, "mV", true, K7W_MV25, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 50mV"), nullptr, "mV", true, K7W_MV50, 0, 10000, 0, 4},
    {wxTRANSLATE("DC-10kHz 100mV"), nullptr, "mV", true, K7W_MV100, 0, 10000, 0, 4},
};

const BioAmpModeRow K7W_SKIN_ROWS[] = {
    {wxTRANSLATE("GSR"), nullptr, "uS", true, K7W_CONDUCTANCE_A, -1, 8, 0, 102},
    {wxTRANSLATE("Resp"), " 0.01 - 10", "mV", true, K7W_RESPIRATION, 10, 10, 1, 102},
    {wxTRANSLATE("Resp"), " 0.02-10", "mV", true, K7W_RESPIRATION, 20, 10, 1, 102},
    {wxTRANSLATE("Resp"), " 0.05-10", "mV", true, K7W_RESPIRATION, 50, 10, 1, 102},
    {wxTRANSLATE("Resp"), " 0.1-10", "mV", true, K7W_RESPIRATION, 100, 10, 1, 102},
    {wxTRANSLATE("MV-BIO"), nullptr, K7W_DEGREES, false, K7W_TEMPERATURE, -1, 8, 2, 104},
    {wxTRANSLATE("WH-BIO"), nullptr, "ohm", true, K7W_IMPEDANCE, 0, 1000, 2, 105},
    {wxTRANSLATE("ZV-BIO_5k"), nullptr, "uS", true, K7W_CONDUCTANCE_B, 0, 1000, 0, 108},
    {wxTRANSLATE("ZV-BIO_20k"), nullptr, "uS", true, K7W_CONDUCTANCE_C, 0, 1000, 0, 108},
};

const BioAmpModeRow K7W_GSR_SKIN_ROWS[] = {
    {wxTRANSLATE("GSR"), nullptr, "uS", true, K7W_CONDUCTANCE_A, -1, 8, 0, 102},
    {wxTRANSLATE("Resp1 "), nullptr, "mV", true, K7W_RESPIRATION, 10, 10, 1, 102},
    {wxTRANSLATE("Resp2"), nullptr, "mV", true, K7W_RESPIRATION, 20, 10, 1, 102},
    {wxTRANSLATE("Resp3"), nullptr, "mV", true, K7W_RESPIRATION, 50, 10, 1, 102},
    {wxTRANSLATE("Resp4"), nullptr, "mV", true, K7W_RESPIRATION, 100, 10, 1, 102},
    {wxTRANSLATE("MV-BIO"), nullptr, K7W_DEGREES, false, K7W_TEMPERATURE, -1, 8, 2, 104},
    {wxTRANSLATE("WH-BIO"), nullptr, "ohm", true, K7W_IMPEDANCE, 0, 1000, 2, 105},
    {wxTRANSLATE("ZV-BIO"), nullptr, "uS", true, K7W_CONDUCTANCE_B, 0, 1000, 0, 108},
    {wxTRANSLATE("ZV-BIO"), nullptr, "uS", true, K7W_CONDUCTANCE_C, 0, 1000, 0, 108},
};

// The 24-bit recorders: raw 0 to 16777215.
const ChannelModeInfo WIDE_MV2400{2400, -2400, 2400, 16777215, -2400, 0, 8, {}, {}, 0x10};
const ChannelModeInfo WIDE_MV1200{1200, -1200, 1200, 16777215, -1200, 0, 7, {}, {}, 0x20};
const ChannelModeInfo WIDE_MV800{800, -800, 800, 16777215, -800, 0, 6, {}, {}, 0x30};
const ChannelModeInfo WIDE_MV400{400, -400, 400, 16777215, -400, 0, 5, {}, {}, 0x00};
const ChannelModeInfo WIDE_MV200{200, -200, 200, 16777215, -200, 0, 4, {}, {}, 0x60};
const ChannelModeInfo WIDE_RESPIRATION{1200, -1200, 1, 8388610, 0, 8388608, 1, {}, {}, 0x10};
const ChannelModeInfo WIDE_INV2400{2400, -2400, -2400, 16777215, 2400, 0, 8, {}, {}, 0x10};
const ChannelModeInfo WIDE_INV1200{1200, -1200, -1200, 16777215, 1200, 0, 7, {}, {}, 0x20};
const ChannelModeInfo WIDE_INV800{800, -800, -800, 16777215, 800, 0, 6, {}, {}, 0x30};
const ChannelModeInfo WIDE_INV400{400, -400, -400, 16777215, 400, 0, 5, {}, {}, 0x00};
const ChannelModeInfo WIDE_INV200{200, -200, -200, 16777215, 200, 0, 4, {}, {}, 0x60};
const ChannelModeInfo WIDE_LEVEL{25, -25, 1, 8388608, 0, 9109504, 1, {}, {}, 0x810};

// Range names ("200mV" ...) and "#" are used as they stand.
const BioAmpModeRow WIDE_RESPIRATION_ROWS[] = {
    {wxTRANSLATE("Respiration"), nullptr, "#", false, WIDE_RESPIRATION, 100, 30, 0, 107},
};

const BioAmpModeRow PLECK_BIO_ROWS[] = {
    {wxTRANSLATE("ECG"), nullptr, "mV", true, WIDE_MV200, 700, 250, 1, 101},
    {"", "200mV", "mV", true, WIDE_MV200, 0, 10000, 0, 0},
    {"", "400mV", "mV", true, WIDE_MV400, 0, 10000, 0, 0},
    {"", "800mV", "mV", true, WIDE_MV800, 0, 10000, 0, 0},
    {"", "1200mV", "mV", true, WIDE_MV1200, 0, 10000, 0, 0},
    {"", "2400mV", "mV", true, WIDE_MV2400, 0, 10000, 0, 0},
};

const BioAmpModeRow BRENVIK_BIO_ROWS[] = {
    {wxTRANSLATE("ECG"), nullptr, "mV", true, WIDE_MV200, 700, 25, 1, 101},
    {wxTRANSLATE("EMG"), nullptr, "mV", true, WIDE_MV200, 7000, 500, 0, 101},
    {wxTRANSLATE("EOG"), nullptr, "mV", true, WIDE_MV200, 0, 35, 0, 101},
    {"", "200mV", "mV", true, WIDE_MV200, 0, 10000, 0, 0},
    {"", "400mV", "mV", true, WIDE_MV400, 0, 10000, 0, 0},
    {"", "800mV", "mV", true, WIDE_MV800, 0, 10000, 0, 0},
    {"", "1200mV", "mV", true, WIDE_MV1200, 0, 10000, 0, 0},
    {"", "2400mV", "mV", true, WIDE_MV2400, 0, 10000, 0, 0},
};

const BioAmpModeRow BRENVIK_CHANNEL4_ROWS[] = {
    {"", "200mV", "mV", true, WIDE_INV200, 0, 10000, 0, 0},
    {"", "400mV", "mV", true, WIDE_INV400, 0, 10000, 0, 0},
    {"", "800mV", "mV", true, WIDE_INV800, 0, 10000, 0, 0},
    {"", "1200mV", "mV", true, WIDE_INV1200, 0, 10000, 0, 0},
    {"", "2400mV", "mV", true, WIDE_INV2400, 0, 10000, 0, 0},
    {wxTRANSLATE("OV-556"), nullptr, "#", false, WIDE_LEVEL, 0, 10000, 2, 106},
};

} // namespace

BioAmpTable CBioAmpTables::WideRespirationRows() { return {WIDE_RESPIRATION_ROWS, std::size(WIDE_RESPIRATION_ROWS)}; }
BioAmpTable CBioAmpTables::PleckBioRows() { return {PLECK_BIO_ROWS, std::size(PLECK_BIO_ROWS)}; }
BioAmpTable CBioAmpTables::BrenvikBioRows() { return {BRENVIK_BIO_ROWS, std::size(BRENVIK_BIO_ROWS)}; }
BioAmpTable CBioAmpTables::BrenvikChannel4Rows() { return {BRENVIK_CHANNEL4_ROWS, std::size(BRENVIK_CHANNEL4_ROWS)}; }

CkymBioAmpDevice::SelfTestPlan CBioAmpTables::WideSelfTestPlan(const wxString& title)
{
    // These recorders stream 32-bit words with 24-bit codes: the test reads
    // frames of the four inputs it enables, in their own width and scale.
    CkymBioAmpDevice::SelfTestPlan plan;
    plan.title = title;
    plan.inputs = 4;
    plan.wordsPerFrame = 4;
    plan.wordBytes = 4;
    plan.fullScale = 16777216.0;
    plan.armIndex = 0x0F;
    return plan;
}

BioAmpTable CBioAmpTables::BioRows() { return {K7W_BIO_ROWS, std::size(K7W_BIO_ROWS)}; }
BioAmpTable CBioAmpTables::Ecg35v2Rows() { return {K7W_ECG35V2_ROWS, std::size(K7W_ECG35V2_ROWS)}; }
BioAmpTable CBioAmpTables::Ecg8Rows() { return {K7W_ECG8_ROWS, std::size(K7W_ECG8_ROWS)}; }

BioAmpTable CBioAmpTables::SkinRows(bool gsrForm)
{
    return gsrForm ? BioAmpTable{K7W_GSR_SKIN_ROWS, std::size(K7W_GSR_SKIN_ROWS)}
                   : BioAmpTable{K7W_SKIN_ROWS, std::size(K7W_SKIN_ROWS)};
}

CkymBioAmpDevice::SelfTestPlan CBioAmpTables::FamilySelfTestPlan(int model, bool withEcg8)
{
    CkymBioAmpDevice::SelfTestPlan plan;
    switch (model)
    {
    case 26: plan.title = wxS("Testing QV-BIO1 \n "); plan.inputs = 8; break;
    case 27: plan.title = wxS("Testing QV-BIO9 \n "); plan.inputs = 4; break;
    case 25: plan.title = wxS("Testing QV-ECG35 \n "); plan.inputs = 8; break;
    case 36:
        if (withEcg8)
        {
            plan.title = wxS("Testing QV-ECG8 \n ");
            plan.inputs = 2;
            break;
        }
        [[fallthrough]];
    default: plan.title = wxS("Testing QV-K7W \n "); plan.inputs = 4; break;
    }
    plan.model24Rules = model == 24;
    return plan;
}
