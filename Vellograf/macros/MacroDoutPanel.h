#pragma once
// The step panel of Digital Output steps: which of the eight digital outputs
// to turn on and which to turn off (bit n of each mask for output n).
#include "macros/MacroStepPanelFrame.h"

#include <array>

class wxCheckBox;

class CMacroDoutPanel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroDoutPanel);

    enum
    {
        ID_ON_FIRST = 10025,
        ID_OFF_FIRST = 10033
    };
    static constexpr int OUTPUT_COUNT = 8;

    // Box n for output n.
    std::array<wxCheckBox*, OUTPUT_COUNT> m_on_boxes;
    std::array<wxCheckBox*, OUTPUT_COUNT> m_off_boxes;
};
