#pragma once
// What the electroretinogram analysis keeps of one sweep (one block) besides its
// samples: when and which sweep it was, its marks, and the light stimulus that
// produced it, per LED in LED order 0 to 3.
#include <wx/string.h>

#include <array>
#include <cstdint>

struct CERGSweepSummary
{
    static constexpr int LED_COUNT = 4;
    // LED values that give no log intensity (no light).
    static constexpr double NO_INTENSITY = -1000.0;

    double m_seconds = 0.0;      // from the previous sweep's start (the reference)
    int32_t m_block_number = 0;
    uint16_t m_sweep_group = 0;  // upper half of the sweep identifier
    uint16_t m_sweep_index = 0;  // lower half
    bool m_set = false;
    wxString m_mark_texts;       // every mark's text followed by "; "
    std::array<float, LED_COUNT> m_delay{};      // third LED value / 10
    std::array<double, LED_COUNT> m_step{};      // step count as a log intensity step
    std::array<double, LED_COUNT> m_log_intensity{};
    std::array<float, LED_COUNT> m_width{};      // second LED value / 10
    int32_t m_species = 0;
    float m_pulse_delay = 0.0f;  // of the first output in pulse mode
    float m_pulse_count = 1.0f;
    float m_pulse_period = 0.0f;
    float m_sweep_delay = 0.0f;
    int32_t m_eye = 0;
    float m_spot_size = 0.0f;
};
