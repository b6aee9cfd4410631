#pragma once
// The program-wide EEG settings that the montage code, the EEG views and the
// data module share. Plain globals: the montage code runs on the user-interface
// thread only.
#include <array>
#include <cstdint>

// Channel number (analog inputs from 0, outputs from 65, digital inputs from 96,
// computed channels from 128) of the display channel that the electrode name
// "Ref" stands for; -1: none.
extern int32_t g_eeg_reference_channel;
// What the band-value table and the head maps show: 0 power in the four fixed
// bands, 1 mean amplitude and 2 max-min amplitude in four time windows, 3 power
// in four bands of the user's choice.
extern int32_t g_eeg_display_kind;
// Values shown as percent change from their baseline.
extern bool g_eeg_percent_change;

constexpr int32_t EEG_DISPLAY_KIND_POWER = 0;
constexpr int32_t EEG_DISPLAY_KIND_MEAN = 1;
constexpr int32_t EEG_DISPLAY_KIND_MAX_MIN = 2;
constexpr int32_t EEG_DISPLAY_KIND_CUSTOM_POWER = 3;
constexpr int32_t EEG_DISPLAY_KIND_COUNT = 4;

// The four windows (milliseconds after the first cursor for the amplitude kinds)
// or bands (hertz for custom power) of the display kinds 1 to 3: window i runs
// from m_start[i] to m_stop[i]. Saved with g_eeg_display_kind in the data
// module's ERP topographic block.
struct CEEGBandLimits
{
    static constexpr int COUNT = 4;
    std::array<float, COUNT> m_start{100.0f, 200.0f, 300.0f, 400.0f};
    std::array<float, COUNT> m_stop{200.0f, 300.0f, 400.0f, 500.0f};

    bool operator==(const CEEGBandLimits&) const = default;
};

// Back to the start values (reference none, kind 0, percent change off).
void ResetEEGSettings();
