#pragma once
// The electroretinogram stimulus record: seven groups of four 32-bit values. Per
// light (0 White, 1 Green, 2 UV, 3 NIR): on state, flash strength, flash duration
// (ms), delay (ms), background level; then species, stimulus type, a word the
// stimulator panel does not edit, eye; then spot size, heater temperature, delay
// between sweeps (s) and number of sweeps. It travels with the acquisition
// settings as the BEGIN_ERG_STIM_SETTING block, which carries neither the unedited
// word nor the two sweep values.
//
// Least form: the record and its text block; the stimulator panel comes later.
#include <cstdint>

class wxInputStream;
class wxOutputStream;
class wxCLocaleTextInputStream;

struct ERGStimSetting
{
    static constexpr int LIGHT_COUNT = 4;
    static constexpr int32_t BLOCK_VERSION = 3;

    int32_t m_on[LIGHT_COUNT] = {0, 0, 0, 0};            // group 0 (NIR uses 2 for on)
    float m_amplitude[LIGHT_COUNT] = {0, 0, 0, 0};       // group 1, flash strength
    float m_width_ms[LIGHT_COUNT] = {0, 0, 0, 0};        // group 2
    float m_delay_ms[LIGHT_COUNT] = {0, 0, 0, 0};        // group 3
    int32_t m_background[LIGHT_COUNT] = {0, 0, 0, 0};    // group 4
    int32_t m_species = 0;                               // group 5: 0 mouse, 1 rat
    int32_t m_type = 0;                                  //          0 Ganzfeld, 1 focal
    int32_t m_reserved = 1;                              //          not edited, not in the block
    int32_t m_eye = 0;                                   //          0 right (OD), 1 left (OS)
    int32_t m_spot_size = 0;                             // group 6: 0 to 4
    int32_t m_heater_temp = 20;                          //          degrees C
    float m_sweep_delay = 0.0f;                          //          seconds, not in the block
    int32_t m_num_sweeps = 0;                            //          not in the block

    // Writes BEGIN_ERG_STIM_SETTING ... END_ERG_STIM_SETTING; false when the stream
    // cannot be written.
    bool WriteSetting(wxOutputStream& stream) const;
    // Reads the block that starts at the next line: true when its end line was
    // read; false when the stream ended first, or at another block's end line
    // (left in the stream for that block's reader). Missing lines keep their values.
    bool ReadSetting(wxInputStream& stream);
    bool ReadSetting(wxCLocaleTextInputStream& text);

    bool operator==(const ERGStimSetting& other) const;
};
