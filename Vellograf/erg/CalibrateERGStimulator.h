#pragma once
// The ERG stimulator's calibration dialog. Calibrating the stimulator needs
// the ERG main unit's calibration procedure, which this version does not
// have: the dialog says so and offers only OK.
#include <wx/dialog.h>

class CVgfDocument;

class CalibrateERGStimulator : public wxDialog
{
public:
    static const char* const NOT_AVAILABLE_TEXT;

    CalibrateERGStimulator(CVgfDocument* document, wxWindow* parent, wxWindowID id, const wxString& title,
                           const wxPoint& pos, const wxSize& size, long style);
};
