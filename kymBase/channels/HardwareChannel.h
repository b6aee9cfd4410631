#pragma once
// One input channel of a recorder: its modes (ranges, sensor types), the units
// converter of the current mode, its anti-aliasing low-pass and the running sum
// from which the acquisition core takes one averaged output sample at a time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "analysis/BiquadFilter.h"
#include "channels/ChannelModeInfo.h"

class CKymHardwareChUnitsConverter;

// A filter the device itself can switch in: its selector value and its name
// (at most 100 UTF-16 characters, zero-terminated, as the drivers' tables hold it).
struct HardwareFilterRecord
{
    static constexpr int NAME_LENGTH = 100;

    uint16_t value = 0;
    char16_t name[NAME_LENGTH + 1] = {};

    HardwareFilterRecord() = default;
    HardwareFilterRecord(uint16_t v, const wxString& text);

    void SetName(const wxString& text);
    wxString GetName() const;
};

class CHardwareChannel
{
public:
    // Result for a mode index outside the mode list.
    static constexpr int ERR_INVALID_MODE = 22;

    CHardwareChannel();
    CHardwareChannel(const CHardwareChannel& other);
    CHardwareChannel& operator=(const CHardwareChannel& other);

    // The sample path. Each raw word passes the converter of the current mode and
    // the anti-aliasing filter and is added to the running sum.
    virtual double TakeAverage();
    virtual int AddSample(const uint16_t& raw);
    virtual int AddSample(const uint32_t& raw);
    virtual int AddSample(const int16_t& raw);
    virtual int AddSample(const int32_t& raw);
    virtual ~CHardwareChannel();

    int AddFloatSample(const float& raw);

    // The batch form of AddSample and TakeAverage, for the words of one channel in a
    // buffer of interleaved little-endian 16-bit words: `samples` results of
    // `subFrames` words each, the words `strideBytes` apart; result i goes to
    // out[i * outStride]. The same values, bit for bit, as word by word; the
    // converter is resolved once per call and a pass-through filter does no
    // arithmetic. Subclasses with their own sample path override it.
    virtual void AddWordsAndTake(const uint8_t* words, size_t strideBytes, int samples, int subFrames, float* out,
                                 size_t outStride);
    // Most words one batch step converts at a time (its scratch lives on the stack).
    static constexpr size_t BATCH_WORDS = 512;
    static uint16_t LittleEndianWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

    // Building the mode list (drivers).
    int SetModeCount(int modes, int filters);
    int AddMode(ChannelModeInfo info, const wxString& units, const wxString& name, int p1, int p2,
                int p3, int code);
    int AppendMode(const ChannelModeInfo& info);
    int AddHardwareFilter(const HardwareFilterRecord& filter);
    void SetName(const wxString& name) { m_name = name; }
    void SetElectrodePosition(float x, float y, float z)
    {
        m_electrode_position[0] = x;
        m_electrode_position[1] = y;
        m_electrode_position[2] = z;
    }
    const float* GetElectrodePosition() const { return m_electrode_position; }
    const wxString& GetName() const { return m_name; }
    int SetSampling(float oversampling, float outputRate, int mode);

    // Choosing and changing modes.
    int SetMode(int index);
    int ApplyMode(float& slope, float& offset);
    int SetModeLimits(int index, float unitsHigh, float rawHigh, float unitsLow, float rawLow);
    int SetModeScale(const CChannelMode& mode, float k);
    int SetModeHardwareCode(int index, int code, bool select);
    void SetModeConverterType(int code);
    int SetModes(const std::vector<CChannelMode>& modes);
    void Reset();

    // Reading modes.
    int GetMode() const { return m_mode_index; }
    // -1 gives the current mode (lowering the mode index to the last mode when it
    // lies beyond the list); null when there is no such mode.
    CChannelMode* GetModeAt(int index);
    int GetModeCount(int& n) const;
    int GetModeHardwareCode(int& code) const;
    int GetModeRange(float& top, float& bottom) const;
    int GetModeParameters(int& p1, int& p2, int& gainCode, int& p3) const;
    int GetModeConverterType() const;
    wxString GetModeName() const;
    wxString GetModeUnits() const;
    float RawToUnits(uint32_t raw) const;
    int GetHardwareFilterCount(int& n) const;
    int GetCounts(int& modes, int& filters, int& value) const;
    int GetHardwareFilterNames(wxArrayString& names, int& n) const;

    // Options for the units settings: merges or rebuilds the option names and the
    // mode list of a units-settings record from this channel.
    int FillOptions(wxArrayString& names, int& optionType, std::vector<CChannelMode>& modes);

    // Builds the converter of the current mode and narrows the anti-aliasing filter
    // to the bandwidth the mode asks for.
    void CreateConverter();

    float GetSlope() const { return m_slope; }
    float GetOffset() const { return m_offset; }
    float GetRate() const { return m_rate; }
    float GetOutputRate() const { return m_output_rate; }
    float GetCutoffFraction() const { return m_cutoff_fraction; }
    int GetSettlingCount() const { return m_settling_count; }
    int GetHardwareFilterIndex() const { return m_hw_filter_index; }
    bool HasConverter() const { return m_converter != nullptr; }
    const CKymHardwareChUnitsConverter* GetConverter() const { return m_converter.get(); }
    const CBiquadFilter& GetFilter() const { return m_filter; }
    const std::vector<CChannelMode>& GetModes() const { return m_modes; }
    const std::vector<CChannelMode>& GetDefaultModes() const { return m_default_modes; }
    const std::vector<HardwareFilterRecord>& GetHardwareFilters() const { return m_hw_filters; }

protected:
    bool IsValidMode(int index) const { return index >= 0 && index < static_cast<int>(m_modes.size()); }
    // The current mode, or null when the mode index lies outside the list.
    const CChannelMode* CurrentMode() const
    {
        return IsValidMode(m_mode_index) ? &m_modes[static_cast<size_t>(m_mode_index)] : nullptr;
    }
    // Forgets what the last run left in the sample path; SetSampling calls it, as
    // each recording's set-up runs SetSampling on every channel it records.
    // Subclasses that keep another running value clear theirs as well.
    virtual void StartRun();
    // Converter, filter and sum for one raw value already widened to float.
    void AddConverted(float raw);
    // The converter of the current mode over n words `strideBytes` apart, widened to
    // double; without a converter, slope x raw + offset with the given pair.
    void ConvertWords(const uint8_t* words, size_t strideBytes, size_t n, double* out, float slope,
                      float offset) const;

    int32_t m_value = 1;
    float m_slope = 1.0f;
    float m_offset = 0.0f;
    double m_sum = 0.0;
    int32_t m_count = 0;
    int32_t m_mode_index = 0;
    int32_t m_hw_filter_index = 0;
    float m_rate = 1000.0f;
    float m_cutoff_fraction = 1.0f;
    float m_output_rate = 1000.0f;
    std::vector<CChannelMode> m_modes;
    std::vector<CChannelMode> m_default_modes;
    std::vector<HardwareFilterRecord> m_hw_filters;
    CBiquadFilter m_filter;
    std::unique_ptr<CKymHardwareChUnitsConverter> m_converter;
    wxString m_name = wxS("-");
    // Electrode site on a unit head sphere (x nose, y left ear, z vertex); 1000 each: none.
    float m_electrode_position[3] = {1000.0f, 1000.0f, 1000.0f};
    int32_t m_settling_count = 0;
};
