#pragma once
// One entry of the output-state catalogue: an action that macros and the user
// interface can trigger (an output line, a stimulator action, a message, a
// mark ...). The catalogue is keyed by kind * 1000 + index.
#include <wx/string.h>

#include <cstdint>
#include <map>

// Kinds of an output state; 0 to 31 are the output (stimulator) channel numbers.
enum OutputStateKind : int32_t
{
    OUTPUT_STATE_RECORDING_CONTROL = 32,
    OUTPUT_STATE_DIGITAL_LINE_ON = 33,
    OUTPUT_STATE_DIGITAL_LINE_OFF = 34,
    OUTPUT_STATE_MARK = 35,
    OUTPUT_STATE_MESSAGE = 36,
    OUTPUT_STATE_SOUND = 41,
    OUTPUT_STATE_APPLICATION = 42,
    OUTPUT_STATE_MEDIA = 43,
    OUTPUT_STATE_COLOUR = 44,
    OUTPUT_STATE_WAIT_FOR_EVENT = 48,
    OUTPUT_STATE_GAZE_MESSAGES = 49,
};

struct COutputState
{
    int32_t m_kind = -1;
    int32_t m_index = 0;
    wxString m_name;
    wxString m_value;  // for the sound states the sound file name
    int32_t m_aux = -2;

    bool IsValid() const { return m_kind >= 0 && m_index >= 0; }
    int32_t Key() const { return m_kind * 1000 + m_index; }
    bool operator==(const COutputState&) const = default;
};

using COutputStateMap = std::map<int32_t, COutputState>;

// Replaces the map's content with the built-in catalogue (1013 states).
void BuildDefaultOutputStates(COutputStateMap& states);
