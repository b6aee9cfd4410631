#pragma once
// Input-channel modes: the descriptor a driver fills for each range or sensor
// type of a channel, and the mode record that channels and units settings hold
// and that the settings file stores as one CHANNEL_MODE_SETTING_v2 line.
#include <cstdint>
#include <wx/string.h>

class wxOutputStream;

// Plain descriptor; drivers build it on the stack with brace initialisation,
// e.g. {400, 0, 1.0, 1.0, 0.0, 0.0, 1, "mV", "Pulse", 0}.
struct ChannelModeInfo
{
    float m_top;           // upper end of the range, in units
    float m_bottom;        // lower end of the range, in units
    double m_unitsHigh;    // units that m_rawHigh stands for
    double m_rawHigh;
    double m_unitsLow;     // units that m_rawLow stands for
    double m_rawLow;
    int32_t m_gainCode;    // the device's gain or range selector
    wxString m_units;
    wxString m_name;
    int32_t m_hardwareCode; // sent to the device to select the mode
};

class CChannelMode
{
public:
    // Default mode used when no driver supplied one: +-10 Volts over 16 bits, "BNC".
    CChannelMode();
    // Calibration points are narrowed to 32-bit floats; parameters and converter code default.
    explicit CChannelMode(const ChannelModeInfo& info);
    CChannelMode(float top, float bottom, float unitsHigh, float rawHigh, float unitsLow, float rawLow,
                 int gainCode, const wxString& units, const wxString& name, int hardwareCode);
    CChannelMode(const CChannelMode&) = default;
    CChannelMode& operator=(const CChannelMode&) = default;
    virtual ~CChannelMode();

    bool operator==(const CChannelMode&) const = default;

    // p1 and p2 are truncated toward zero (clamped to the 32-bit range).
    void SetParameters(float p1, float p2, int p3);

    // Writes the mode as one CR LF terminated CHANNEL_MODE_SETTING_v2 line. Always true.
    bool WriteSetting(wxOutputStream& out) const;
    // Parses one mode line (either version); fields without a token keep their value.
    // Returns true when the line held at least the name.
    bool ReadSetting(wxString line);

    float m_top = 10.0f;
    float m_bottom = -10.0f;
    float m_unitsHigh = 10.0f;
    float m_rawHigh = 65535.0f;
    float m_unitsLow = -10.0f;
    float m_rawLow = 0.0f;
    int32_t m_gainCode = 1;
    wxString m_units;
    wxString m_name;
    int32_t m_hardwareCode = 0;  // written unsigned
    int32_t m_parameter1 = -1;   // filter frequency (meaning set by the converter code)
    int32_t m_parameter2 = -1;   // bandwidth or notch harmonic switch
    int32_t m_parameter3 = 0;    // filter option or thermistor table; written unsigned
    int32_t m_converterCode = 0; // selects the units converter; 0 = slope and offset only
};
