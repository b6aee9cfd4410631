#pragma once
// The user-facing description of one channel: title, units, the user's calibration
// (slope and offset), displayed range, colour, option list with the chosen option,
// the modes copied from the hardware channel and the normalisation values. Stored in
// the settings file as one channel block "    GENERAL: " ... "    END_CHANNEL_SETTING".
#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/colour.h>
#include <wx/string.h>

#include "channels/ChannelModeInfo.h"

class wxInputStream;
class wxOutputStream;
class CHardwareChannel;

class CChannelUnitsSettings
{
public:
    // Option lists read from a file are bounded by this; channels offer "Off" and a
    // handful of modes, never thousands.
    static constexpr long MAX_OPTION_COUNT = 1024;
    // The normalisation parameters list holds exactly this many values when not empty.
    static constexpr size_t NORMALIZATION_PARAMETER_COUNT = 5;

    CChannelUnitsSettings();
    CChannelUnitsSettings(const CChannelUnitsSettings& other);
    CChannelUnitsSettings& operator=(const CChannelUnitsSettings& other);
    virtual ~CChannelUnitsSettings();

    void SetDefaults();
    void SetErgDefaults();

    // The title when set, else the default title.
    wxString GetTitle() const;
    void SetTitle(const wxString& title) { m_title = title; }
    // The title the user gave (empty when the default title is used).
    const wxString& GetUserTitle() const { return m_title; }

    wxString GetDescription() const;
    void Invert();
    // A new calibration with its units text; the displayed range is carried over
    // into the new units (top kept above bottom) when both calibrations have a
    // slope, and stays as it was otherwise.
    void RescaleRange(double slope, double offset, const wxString& units);
    void SetModes(const std::vector<CChannelMode>& modes, bool apply);
    int AttachHardwareChannel(CHardwareChannel* channel);
    // Sets the displayed range to the display limits of the chosen mode (of the
    // attached channel's current mode when no mode is chosen), in the record's
    // own units. False, and the range unchanged, when there is no such mode or
    // its limits enclose no range.
    bool TakeModeRange();

    // Writes the channel block. Colons in the title become blanks in the record too.
    bool WriteSetting(wxOutputStream& stream);
    // The same for a record that cannot change: only the text written has blanks.
    bool WriteSetting(wxOutputStream& stream) const;
    // Reads one channel block: true when a block was read (or the stream ended),
    // false at the end of the list (a line whose key ends the calibration list).
    bool ReadSetting(wxInputStream& stream);

    // Accessors.
    double GetSlope() const { return m_slope; }
    void SetSlope(double slope) { m_slope = slope; }
    double GetOffset() const { return m_offset; }
    void SetOffset(double offset) { m_offset = offset; }
    const wxString& GetUnits() const { return m_units; }
    void SetUnits(const wxString& units) { m_units = units; }
    const wxString& GetHardwareUnits() const { return m_hardware_units; }
    void SetHardwareUnits(const wxString& units) { m_hardware_units = units; }
    // The units of the hardware channel's current mode, as the recording gives
    // them. The units shown follow them while the user has given none of their
    // own: while they are the hardware units, or the untouched "Volt" of a
    // record made before they followed (slope 1, offset 0).
    void TakeHardwareUnits(const wxString& units);
    const wxString& GetDefaultTitle() const { return m_default_title; }
    void SetDefaultTitle(const wxString& title) { m_default_title = title; }
    double GetTop() const { return m_top; }
    // A range end that changes is a range someone chose: the range no longer
    // waits for the channel's first values.
    void SetTop(double top)
    {
        m_range_from_data = m_range_from_data && top == m_top;
        m_top = top;
    }
    double GetBottom() const { return m_bottom; }
    void SetBottom(double bottom)
    {
        m_range_from_data = m_range_from_data && bottom == m_bottom;
        m_bottom = bottom;
    }
    // A new channel whose values nobody can foresee (a derivative, a count)
    // takes its range from its first values; not stored in the settings file.
    bool IsRangeFromData() const { return m_range_from_data; }
    void SetRangeFromData(bool wanted) { m_range_from_data = wanted; }
    const wxColour& GetColour() const { return m_colour; }
    void SetColour(const wxColour& colour) { m_colour = colour; }
    const wxArrayString& GetOptionNames() const { return m_option_names; }
    void SetOptionNames(const wxArrayString& names) { m_option_names = names; }
    int GetOptionType() const { return m_option_type; }
    void SetOptionType(int type) { m_option_type = type; }
    // The chosen option less one: -1 is "Off", 0 the first mode.
    int GetModeIndex() const { return m_mode_index; }
    void SetModeIndex(int index) { m_mode_index = index; }
    bool IsOff() const { return m_mode_index == -1; }
    const std::vector<CChannelMode>& GetModes() const { return m_modes; }
    CHardwareChannel* GetHardwareChannel() const { return m_hardware_channel; }
    int GetChartFunctionIndex() const { return m_chart_function_index; }
    void SetChartFunctionIndex(int index) { m_chart_function_index = index; }
    const std::vector<float>& GetNormalizationMicrometer() const { return m_norm_micrometer; }
    void SetNormalizationMicrometer(const std::vector<float>& v) { m_norm_micrometer = v; }
    const std::vector<float>& GetNormalizationForce() const { return m_norm_force; }
    void SetNormalizationForce(const std::vector<float>& v) { m_norm_force = v; }
    const std::vector<float>& GetNormalizationParameters() const { return m_norm_parameters; }
    // Keeps the list at exactly five values when it is not empty (missing ones are 0).
    void SetNormalizationParameters(const std::vector<float>& v);
    const wxString& GetLabel() const { return m_label; }
    void SetLabel(const wxString& label) { m_label = label; }

private:
    int32_t m_chart_function_index = 0;
    double m_slope = 1.0;
    double m_offset = 0.0;
    wxString m_units;
    wxString m_hardware_units;
    wxString m_default_title;
    double m_top = 5.0;
    double m_bottom = -5.0;
    wxColour m_colour;
    wxArrayString m_option_names;
    int32_t m_option_type = 0;
    int32_t m_mode_index = -1;
    std::vector<CChannelMode> m_modes;
    CHardwareChannel* m_hardware_channel = nullptr;
    std::vector<float> m_norm_micrometer;
    std::vector<float> m_norm_force;
    std::vector<float> m_norm_parameters;
    wxString m_title;
    wxString m_label;
    bool m_range_from_data = false;
};
