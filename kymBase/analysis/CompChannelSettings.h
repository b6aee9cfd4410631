#pragma once
// The definition of one computed channel: which function computes it (function type
// and sub-type), from which source channels, with which parameters, plus the texts
// and references some functions need. The acquisition settings keep one per
// computed channel and store them, one text block each, inside their settings
// block; every computed channel holds its own copy.
//
// Text block of one definition (C-locale numbers, CR LF):
//     FUNCTION: <type>: <sub-type>: <function name>: <expression>:
//     RAW_DATA_CH: <s1>: <s2>: <s3>: <s4>:
//     PARAMETERS: <rate>: <p1>: <p2>: <p3>: <p4>:
//     EXTRA_PARAM: <x0>: <x1>: ...            (only with extra parameters)
//     MARK_STRING:<mark string>               (only when not empty)
//   END_COMP_CHANNEL_SETTING
#include <cstdint>
#include <span>
#include <vector>

#include <wx/string.h>

class wxInputStream;
class wxOutputStream;
class wxCLocaleTextInputStream;
class CChannelUnitsSettings;
class CKymOnlineCalcData;

class CCompChannelSettings
{
public:
    static constexpr int PARAMETER_COUNT = 4;
    static constexpr int SOURCE_COUNT = 4;
    // Channel numbers of the per-block channel tables run from 0 to 255.
    static constexpr int32_t CHANNEL_COUNT = 256;
    // Most extra parameters a file may give one definition.
    static constexpr size_t MAX_EXTRA_PARAMETERS = 65536;
    // Function type of the smoothing function (a CKymFilter set up from the record
    // gives a moving average or Savitzky-Golay coefficients for it).
    static constexpr int32_t FUNCTION_SMOOTHING = 8;

    CCompChannelSettings();
    virtual ~CCompChannelSettings();
    CCompChannelSettings(const CCompChannelSettings&) = default;
    CCompChannelSettings& operator=(const CCompChannelSettings&) = default;

    // Parameters 1 to 4; out-of-range numbers give 0 / are ignored.
    double GetParameter(int n) const;
    void SetParameter(int n, double value);
    // Source channel 1 to 4 (-1 for none or an out-of-range n).
    int32_t GetSource(int n) const;
    static bool IsChannelNumber(int32_t channel) { return channel >= 0 && channel < CHANNEL_COUNT; }

    // Writes the definition's text block. Line ends in the texts become blanks, and
    // so do colons in the function name (it stands between colons); an expression may
    // keep its colons, the reader takes everything up to the line's last colon.
    bool WriteSettings(wxOutputStream& stream) const;
    // Reads one definition's block into the record. The mark string and extra
    // parameters are cleared first; every other field keeps its value when its line
    // is missing (a list is read into one record, so a block inherits the lines the
    // block before it had). True at the block's end line or the end of the stream;
    // false at "COMP_CH_SETTINGS_END" (consumed) or at a line of the enclosing block
    // (left for its reader). Only a line's key (its text before the first colon)
    // decides what it is, so a text holding a key changes nothing. Source channels
    // outside 0..255 are read as -1 (none).
    bool ReadSettings(wxCLocaleTextInputStream& text);
    bool ReadSettings(wxInputStream& stream);

    // Appends the human-readable description (settings report); returns true.
    bool AppendDescription(wxString& text) const;

    // True when a recomputation is needed: sources, type, sub-type, parameters (NaN
    // differs), expression, extra parameters or mark string differ, or a source of
    // this definition is set in `changed` (256 bits by channel number, 64 per word).
    // The sample rate, function name, references and barometric pressure do not count.
    bool DiffersFrom(const CCompChannelSettings& other, std::span<const uint64_t> changed) const;

    // Copy of online calculation record `number` (counted from 1) of the referenced
    // list, with its sampling rate set to the definition's. 0, or
    // vgf::ERR_CHANNEL_INFO_UNAVAILABLE when there is no list or no such record
    // (`out` is then untouched).
    int32_t GetOnlineCalcData(int number, CKymOnlineCalcData& out) const;

    // Context handed over just before each block recalculation: the settings'
    // barometric pressure and the data module's online calculation records.
    void SetCalculationContext(double barometricPressure, std::vector<CKymOnlineCalcData*>* calcData)
    {
        m_contextBarometricPressure = barometricPressure;
        m_contextCalcData = calcData;
    }

    // Every field equal (NaN never is).
    bool operator==(const CCompChannelSettings& other) const = default;

    // ---- fields
    int32_t m_sourceChannels[SOURCE_COUNT] = {-1, -1, -1, -1};
    double m_samplingRate = 100.0;
    double m_parameters[PARAMETER_COUNT] = {0.0, 0.0, 0.0, 0.0};
    int32_t m_functionType = 0;    // selects the function family
    int32_t m_functionOption = 0;  // sub-type within the family
    std::vector<double> m_extraParameters;
    wxString m_expression = wxS("A");
    wxString m_channelName = wxS("Raw"); // the function name shown to the user (channel title)
    wxString m_markString;
    // Units settings of the sources (not owned; null for none), set whenever the
    // acquisition settings change; their displayed range turns percentages into levels.
    CChannelUnitsSettings* m_sourceUnits[SOURCE_COUNT] = {nullptr, nullptr, nullptr, nullptr};
    // Online calculation records (not owned), set before functions are built.
    std::vector<CKymOnlineCalcData*>* m_contextCalcData = nullptr;
    // Barometric pressure in mmHg for a recomputation; below 1 means none.
    double m_contextBarometricPressure = -1.0;
    wxString m_units;
};
