// Protocol mode names and the offered-mode mask.
#include "channels/StimulatorModes.h"

#include <wx/intl.h>

const wxString StimulatorModeNames[STIMULATOR_MODE_COUNT] = {
    _("Off"),        _("Pulse"),          _("Train"),       _("Constant"),           _("Step"),
    _("Ramp"),       _("Triangle"),       _("Custom_Voltage"), _("HV Train mA"),     _("Custom_Time_Voltage"),
    _("S1-S2-S3"),   _("Analog Channel"), _("Differential"), _("SineWave"),          _("SquareWave"),
    _("Burst Pacing"), _("Audio"),        _("Simulator"),   _("HV Tissue"),          _("Analog Ch. TTL out"),
    _("Heater")};

// Code 2 gives "Train"; codes -1 and 21 give an empty string, because the range test comes before
// the array is indexed.
wxString GetStimulatorModeName(int code)
{
    return code >= 0 && code < STIMULATOR_MODE_COUNT ? StimulatorModeNames[code] : wxString();
}

bool OffersStimulatorMode(uint32_t offeredModes, int code)
{
    // The range test must come first, since shifting a 32-bit value by a negative count or by 32
    // or more is undefined. The shift binds tighter than the final &, so the masked word moves
    // right by the code and its lowest bit is the answer: with offered modes 0x5, codes 0 and 2
    // are offered and code 1 is not.
    return code >= 0 && code < STIMULATOR_MODE_COUNT && ((offeredModes & STIMULATOR_MODE_MASK) >> code & 1u) != 0;
}

std::vector<StimulatorMode> ListStimulatorModes(uint32_t offeredModes)
{
    std::vector<StimulatorMode> codes;
    for (int code = 0; code < STIMULATOR_MODE_COUNT; ++code)
        if (OffersStimulatorMode(offeredModes, code))
            codes.push_back(code);
    return codes;
}
