#pragma once
// Definition record of a computed channel (the fields read so far; the full
// record and its text block come with the computed channels).
#include <cstdint>
#include <vector>
#include <wx/string.h>

class CKymOnlineCalcData;

class CCompChannelSettings
{
public:
    static constexpr int PARAMETER_COUNT = 4;
    // Filter kind that asks a CKymFilter for Savitzky-Golay coefficients.
    static constexpr int32_t FILTER_SAVITZKY_GOLAY = 8;

    CCompChannelSettings();
    virtual ~CCompChannelSettings();
    CCompChannelSettings(const CCompChannelSettings&) = default;
    CCompChannelSettings& operator=(const CCompChannelSettings&) = default;

    // Parameters 1 to 4 (the "PARAMETERS" line); out-of-range numbers give 0 / are ignored.
    double GetParameter(int n) const;
    void SetParameter(int n, double value);

    int32_t m_functionType = -1;   // 14 = digital-input functions
    int32_t m_functionOption = -1; // e.g. the digital-input function 0..6
    double m_samplingRate = 100.0;
    double m_parameters[PARAMETER_COUNT] = {0.0, 0.0, 0.0, 0.0};
    int32_t m_filterKind = 0;
    wxString m_channelName;
    wxString m_units;
    // The four channels the function reads, by channel number (-1 none).
    static constexpr int SOURCE_COUNT = 4;
    int32_t m_sourceChannels[SOURCE_COUNT] = {-1, -1, -1, -1};

    // Context handed over just before each block recalculation: the settings'
    // barometric pressure and the data module's online calculation records.
    void SetCalculationContext(double barometricPressure, std::vector<CKymOnlineCalcData*>* calcData)
    {
        m_contextBarometricPressure = barometricPressure;
        m_contextCalcData = calcData;
    }
    double m_contextBarometricPressure = 0.0;
    std::vector<CKymOnlineCalcData*>* m_contextCalcData = nullptr;

    // Same definition (every field): a recalculation recomputes a channel whose
    // definition differs from the one it was last computed from.
    bool operator==(const CCompChannelSettings& other) const = default;
};
