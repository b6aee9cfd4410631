#pragma once
// The mode tables of the 16-bit bio-amplifier recorders (K7W family and its
// reduced GSR driver) and their self-test plans: the scales (raw 0 to 65535),
// names, filters, options, converters and hardware codes of every range.
#include <cstddef>

#include "channels/ChannelModeInfo.h"
#include "devices/bioamp/kymBioAmpDevice.h"

// One mode of a bio-amplifier table: its scale record, units, name (and an
// untranslated suffix), the two filter parameters, the option and the converter.
struct BioAmpModeRow
{
    const char* name;
    const char* suffix;     // appended after the translated name; null for none
    const char* units;      // UTF-8
    bool translateUnits;    // "#" and "°C" are used as they stand
    ChannelModeInfo scale;
    int p1;
    int p2;
    int option;
    int converter;
};

struct BioAmpTable
{
    const BioAmpModeRow* rows;
    size_t count;
};

class CBioAmpTables
{
public:
    // K7W channels 2 to 4 use the first 18 bio rows; the GSR driver the first 16.
    static constexpr size_t BIO_ROWS_K7W = 18;
    static constexpr size_t BIO_ROWS_GSR = 16;
    static constexpr size_t ECG35V2_ROWS_GSR = 11;
    static constexpr size_t SKIN_ROWS_GSR = 6;

    static BioAmpTable BioRows();
    static BioAmpTable Ecg35v2Rows();
    static BioAmpTable Ecg8Rows();
    // The skin-conductance channel: the K7W form (gsrForm false) or the QV-GSR form.
    static BioAmpTable SkinRows(bool gsrForm);

    // The 24-bit recorders (Durvanel Pleck, Brenvik): channel 1's respiration
    // mode, the Pleck's six bio-potential modes, the Brenvik's eight, and the
    // Brenvik's channel 4 (inverted ranges and the "OV-556" level).
    static BioAmpTable WideRespirationRows();
    static BioAmpTable PleckBioRows();
    static BioAmpTable BrenvikBioRows();
    static BioAmpTable BrenvikChannel4Rows();
    // The self-test of the 24-bit recorders: four inputs of 32-bit words.
    static CkymBioAmpDevice::SelfTestPlan WideSelfTestPlan(const wxString& title);

    // The self-test of a 16-bit model: its title and the inputs it reports.
    // withEcg8: the K7W driver knows the QV-ECG8 (model 36); the GSR driver does not.
    static CkymBioAmpDevice::SelfTestPlan FamilySelfTestPlan(int model, bool withEcg8);
};
