#pragma once
// One trace of an EEG montage: an active electrode against a reference electrode
// (both by name), the display channels they are bound to, their head positions,
// the values the EEG display computes for the trace and their baselines, and the
// band powers of the displayed data epoch by epoch.
//
// The bound channels are borrowed from the data module's display channel list:
// they are valid only until that list is rebuilt, after which the data module
// binds every montage again. No code may keep them beyond that.
#include <wx/string.h>

#include <array>
#include <cstdint>
#include <vector>

class CDisplayChannel;
class wxCLocaleTextOutputStream;

class CMontageChannelData
{
public:
    static constexpr int VALUE_COUNT = 16; // four per display kind
    static constexpr int BAND_POWER_SIZE = 16;
    // A head position that no electrode has.
    static constexpr float NO_POSITION = 1000.0f;
    using BandPowerEntry = std::array<float, BAND_POWER_SIZE>;

    CMontageChannelData();
    CMontageChannelData(const wxString& active, const wxString& reference);
    CMontageChannelData(const CMontageChannelData&) = default;
    CMontageChannelData& operator=(const CMontageChannelData&) = default;
    virtual ~CMontageChannelData();

    // One channel line of the montage text block: the two names separated by a
    // caret (escaped names are unescaped), each trimmed of blanks, tabs and line
    // ends. Clears both bound channels. True only when both names were present;
    // with one name the active name has already been taken.
    bool ParseLine(const wxString& line);
    // Writes the channel line (escaped names, carets, line end).
    void WriteLine(wxCLocaleTextOutputStream& out) const;

    // Binds the two electrodes to display channels (see BindMontageElectrodes).
    void BindElectrodes(const std::vector<CDisplayChannel*>& channels);
    void BindElectrodes(std::vector<CDisplayChannel>& channels);
    // The reference names an electrode to subtract (not "Gnd", not empty).
    bool WantsReference() const;
    // The trace can be shown: the active electrode is bound, and so is the
    // reference it wants. A pair whose reference the recording lacks shows
    // nothing, never its active electrode alone.
    bool HasTrace() const;
    // "Gnd" (no reference) and "Ref" (the amplifier reference), in any case.
    static bool IsGroundName(const wxString& name);
    static bool IsReferenceName(const wxString& name);
    // The band powers of every whole one-second epoch of the displayed data:
    // alpha, beta, theta and delta, then twelve zeros; an epoch that touches an
    // artifact gives sixteen zeros. Without an active channel nothing changes.
    void ComputeBandPowers();

    wxString GetReferenceElectrode() const { return m_reference_electrode; }
    // Value i (0 to 3) of the current display kind as shown: minus its baseline,
    // or as percent change from it when g_eeg_percent_change is on (the value
    // itself when the baseline is 0). 0 beyond the sixteen values.
    float GetValue(int i) const;
    void SetValue(int i, float value);
    void ClearBaseline();
    // The four current values of the current display kind become their baselines.
    void SetBaseline();

    std::array<float, VALUE_COUNT> m_baseline{};
    std::array<float, VALUE_COUNT> m_values{};
    CDisplayChannel* m_active_channel = nullptr;    // not owned
    CDisplayChannel* m_reference_channel = nullptr; // not owned; null for "Gnd"
    std::array<float, 3> m_active_position{NO_POSITION, NO_POSITION, NO_POSITION};
    std::array<float, 3> m_reference_position{NO_POSITION, NO_POSITION, NO_POSITION};
    wxString m_active_electrode;
    // "Ref": the amplifier reference; "Gnd": no reference (the active electrode alone).
    wxString m_reference_electrode;
    std::vector<BandPowerEntry> m_band_powers;
};
