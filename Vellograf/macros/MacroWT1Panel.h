#pragma once
// The step panel of Gas Switcher steps: ports 0 to 7 of switcher units 1 to 4,
// to turn on and to turn off; box and bit 8 x (unit - 1) + port.
#include "macros/MacroStepPanelFrame.h"

#include <array>

class wxCheckBox;

class CMacroWT1Panel : public wxPanel
{
    VGF_DECLARE_MACRO_STEP_PANEL(CMacroWT1Panel);

    enum
    {
        ID_ON_FIRST = 10025,
        ID_OFF_FIRST = 10058
    };
    static constexpr int UNIT_COUNT = 4;
    static constexpr int PORT_COUNT = 8;
    static constexpr int BOX_COUNT = UNIT_COUNT * PORT_COUNT;

    std::array<wxCheckBox*, BOX_COUNT> m_on_boxes;
    std::array<wxCheckBox*, BOX_COUNT> m_off_boxes;
};
